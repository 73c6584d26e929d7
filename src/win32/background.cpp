#include "win32/background.hpp"

#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace zavrek::win32 {
namespace {

constexpr UINT result_message = WM_APP + 1;
constexpr const wchar_t* class_name = L"ZavrekBackgroundResults";

LRESULT CALLBACK results_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == result_message) {
        const std::unique_ptr<std::function<void()>> then(
            reinterpret_cast<std::function<void()>*>(lparam));
        (*then)();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

BackgroundResults::BackgroundResults() {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = results_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = class_name;
    RegisterClassExW(&type); // fails harmlessly when registered already
    window_ = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
}

BackgroundResults::~BackgroundResults() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

shell::InBackground BackgroundResults::in_background() const {
    return [window = window_](std::function<void()> work, std::function<void()> then) {
        std::thread([window, work = std::move(work), then = std::move(then)]() mutable {
            work();
            auto* result = new std::function<void()>(std::move(then));
            if (!PostMessageW(window, result_message, 0, reinterpret_cast<LPARAM>(result))) {
                delete result;
            }
        }).detach();
    };
}

} // namespace zavrek::win32
