// The WebView2 loader, WebView2Loader.dll from the SDK, shipped beside the
// executable and loaded at run time: its static form is built for MSVC's
// run-time and does not link with MinGW-w64. A missing loader is treated as
// a missing runtime.
#pragma once

#include <WebView2.h>

#include <optional>

namespace zavrek::win32 {

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using AvailableVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

struct Loader {
    CreateEnvironment create_environment = nullptr;
    AvailableVersion available_version = nullptr;
};

// The loader beside the executable (never one found elsewhere on the
// search path), or nothing.
std::optional<Loader> load_webview2_loader();

// Whether a WebView2 runtime is installed for this user.
bool runtime_installed(const Loader& loader);

} // namespace zavrek::win32
