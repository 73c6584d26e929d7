#include "win32/missing_runtime.hpp"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

namespace zavrek::win32 {
namespace {

HRESULT CALLBACK on_dialog_event(HWND, UINT event, WPARAM, LPARAM lparam, LONG_PTR) {
    if (event == TDN_HYPERLINK_CLICKED) {
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr,
                      SW_SHOWNORMAL);
    }
    return S_OK;
}

} // namespace

std::wstring missing_runtime_text() {
    const std::wstring page = runtime_download_page;
    return L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it "
           L"from <A HREF=\"" +
           page + L"\">" + page +
           L"</A>\n\nYou may have it installed on another user account, but it is not available "
           L"for this one.";
}

void show_missing_runtime_dialog() {
    const std::wstring text = missing_runtime_text();
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ENABLE_HYPERLINKS;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    config.pfCallback = on_dialog_event;
    TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

} // namespace zavrek::win32
