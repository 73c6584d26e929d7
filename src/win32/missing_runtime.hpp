// What a user sees when the WebView2 runtime is not installed for them.
#pragma once

#include <string>

namespace zavrek::win32 {

// Where the runtime can be downloaded.
inline constexpr const wchar_t* runtime_download_page =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// The dialog's text, its link in the markup a task dialog reads.
std::wstring missing_runtime_text();

// The modal task dialog (title "Error", the error icon, one OK button,
// links enabled); returns once it has been dismissed. A click on the link
// opens the page in the user's browser.
void show_missing_runtime_dialog();

} // namespace zavrek::win32
