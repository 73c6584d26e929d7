// The one way between the page and the shell: the page sends a request (a
// name and a JSON payload), the shell answers it once with a JSON reply. Each
// backend carries the texts (src/gtk/bridge.*, src/win32/bridge.*); what the
// requests do is written here once, behind the names.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zavrek::shell {

// Answers one request with a JSON text. Called once, on the thread that runs
// the window's loop, possibly long after the request (a write that must finish
// first).
using Reply = std::function<void(std::string json)>;

// Serves one request: its JSON payload, and where the answer goes.
using Service = std::function<void(std::string payload, Reply reply)>;

using Services = std::map<std::string, Service, std::less<>>;

struct BridgeRequest {
    std::string name;
    std::string payload; // JSON text, as the page sent it
};

// A request as the page's bridge script sends it: the name, a line feed, and
// the payload. A message without a line feed, or with an empty name, is none.
std::optional<BridgeRequest> read_bridge_request(std::string_view message);

// Hands the request to the service of its name. A message that is no request,
// or names no service, is answered at once with an error reply, so that the
// page never waits on it.
void dispatch(const Services& services, std::string_view message, Reply reply);

// `text` as a JSON string literal, quotes included.
std::string json_string(std::string_view text);

// The page script of the bridge, which defines `window.zavrekShell`; a zero
// byte follows the span. Each backend runs it at the start of every document
// of the private origin, before any service's own script.
std::span<const unsigned char> bridge_script();

} // namespace zavrek::shell
