// What the window does with each WebView2 event it handles, as free functions
// of the event's arguments, so that they run against test doubles of those
// interfaces as well as against WebView2's own.
#pragma once

#include "assets/request_resolution.hpp"
#include "platform/web_window.hpp"
#include "shell/bridge.hpp"

#include <WebView2.h>

#include <functional>
#include <string>

namespace zavrek::win32 {

// The response's headers in WebView2's form: "Name: value" lines joined by
// CR LF.
std::wstring header_lines(const Response& response);

// Answers a request to the private origin from the store, through the same
// resolution as every backend: status, type, headers and body as resolved.
HRESULT answer_from_store(ICoreWebView2Environment* environment,
                          ICoreWebView2WebResourceRequestedEventArgs* args,
                          const platform::Serve& serve);

// Cancels every navigation that would leave the private origin (`origin`, as
// "http://host"); data and blob URLs go on to WebView2's own download.
HRESULT keep_navigation_on_origin(ICoreWebView2NavigationStartingEventArgs* args,
                                  const std::string& origin);

// Refuses every new window: the event is handled and no window is given.
HRESULT refuse_new_window(ICoreWebView2NewWindowRequestedEventArgs* args);

// Sends a reply to the page as a web message.
using PostToPage = std::function<void(const std::wstring& message)>;

// Hands a bridge request from a document of the private origin to
// `services`. The page sends "number\nname\npayload" as a string; the reply
// goes back as "number\nreply". Messages from elsewhere, or not strings, are
// dropped.
HRESULT carry_web_message(ICoreWebView2WebMessageReceivedEventArgs* args, const std::string& origin,
                          const shell::Services& services, PostToPage post);

} // namespace zavrek::win32
