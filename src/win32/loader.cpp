#include "win32/loader.hpp"

#include "win32/com.hpp"

#include <string>

namespace zavrek::win32 {
namespace {

std::wstring folder_of_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

} // namespace

std::optional<Loader> load_webview2_loader() {
    const std::wstring path = folder_of_executable() + L"WebView2Loader.dll";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        return std::nullopt;
    }
    // The loader stays loaded until the process ends.
    Loader loader{
        .create_environment = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
            GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions"))),
        .available_version = reinterpret_cast<AvailableVersion>(reinterpret_cast<void*>(
            GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString"))),
    };
    if (loader.create_environment == nullptr || loader.available_version == nullptr) {
        return std::nullopt;
    }
    return loader;
}

bool runtime_installed(const Loader& loader) {
    CoString version;
    return SUCCEEDED(loader.available_version(nullptr, version.put())) && !version.view().empty();
}

} // namespace zavrek::win32
