// The Win32 / WebView2 backend of the platform seam.
#include "platform/web_window.hpp"

#include "shell/bridge.hpp"
#include "shell/working_case.hpp"
#include "win32/background.hpp"
#include "win32/com.hpp"
#include "win32/loader.hpp"
#include "win32/missing_runtime.hpp"
#include "win32/webview_events.hpp"

#include <WebView2.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace zavrek::platform {
namespace {

using win32::Callback;
using win32::ComPtr;
using win32::CoString;
using win32::widen;

using EnvironmentDone = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 HRESULT, ICoreWebView2Environment*>;
using ControllerDone = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                HRESULT, ICoreWebView2Controller*>;
using ScriptAdded = Callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                             IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                             HRESULT, LPCWSTR>;
using ResourceRequested = Callback<ICoreWebView2WebResourceRequestedEventHandler,
                                   IID_ICoreWebView2WebResourceRequestedEventHandler,
                                   ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting = Callback<ICoreWebView2NavigationStartingEventHandler,
                                    IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                    ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested = Callback<ICoreWebView2NewWindowRequestedEventHandler,
                                    IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                    ICoreWebView2NewWindowRequestedEventArgs*>;
using MessageReceived = Callback<ICoreWebView2WebMessageReceivedEventHandler,
                                 IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                 ICoreWebView2WebMessageReceivedEventArgs*>;
using ProcessFailed =
    Callback<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
             ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;

constexpr const wchar_t* window_class = L"ZavrekMainWindow";
constexpr int icon_resource = 32512;
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

struct Shell {
    const WebWindowOptions& options;
    const Serve& serve;
    win32::Loader loader;
    HWND window = nullptr;
    ComPtr<ICoreWebView2Environment> environment{};
    ComPtr<ICoreWebView2Controller> controller{};
    ComPtr<ICoreWebView2> view{};
    shell::Services services{};
    std::shared_ptr<shell::WorkingCase> kept{};
    std::wstring case_script_id{}; // the working case's page script, once added
    std::string failure{};
};

struct ComApartment {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComApartment() = default;
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result)) {
            CoUninitialize();
        }
    }
};

std::string hresult_text(const char* what, HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
    return std::string(what) + " (" + code + ")";
}

// The web view's profile: the identifier's folder inside the user's local
// application-data folder.
std::wstring data_folder(const std::string& app_id) {
    PWSTR base = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base))) {
        folder = base;
    }
    CoTaskMemFree(base);
    return folder + L"\\" + widen(app_id);
}

void fail(Shell& shell, std::string why) {
    if (shell.failure.empty()) {
        shell.failure = std::move(why);
    }
    if (shell.window != nullptr) {
        DestroyWindow(shell.window);
    }
}

void fit_view_to_window(Shell& shell) {
    if (shell.controller) {
        RECT bounds{};
        GetClientRect(shell.window, &bounds);
        shell.controller->put_Bounds(bounds);
    }
}

// Gives documents that start from now on the working case as last kept.
void offer_working_case(Shell& shell, std::function<void()> then) {
    if (!shell.case_script_id.empty()) {
        shell.view->RemoveScriptToExecuteOnDocumentCreated(shell.case_script_id.c_str());
        shell.case_script_id.clear();
    }
    const std::wstring script = widen(shell::working_case_page_script(shell.kept->latest));
    shell.view->AddScriptToExecuteOnDocumentCreated(
        script.c_str(), ScriptAdded::make([&shell, then = std::move(then)](HRESULT, LPCWSTR id) {
                            if (id != nullptr) {
                                shell.case_script_id = id;
                            }
                            then();
                            return S_OK;
                        }).get());
}

void navigate_to_start(Shell& shell) {
    shell.view->Navigate(widen(shell.options.start_url).c_str());
}

void watch_view(Shell& shell) {
    EventRegistrationToken token{};
    ICoreWebView2* view = shell.view.get();
    const std::wstring filter = widen(shell.options.origin) + L"/*";
    view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    view->add_WebResourceRequested(
        ResourceRequested::make([&shell](ICoreWebView2*,
                                         ICoreWebView2WebResourceRequestedEventArgs* args) {
            return win32::answer_from_store(shell.environment.get(), args, shell.serve);
        }).get(),
        &token);
    view->add_NavigationStarting(
        NavigationStarting::make([&shell](ICoreWebView2*,
                                          ICoreWebView2NavigationStartingEventArgs* args) {
            return win32::keep_navigation_on_origin(args, shell.options.origin);
        }).get(),
        &token);
    view->add_NewWindowRequested(
        NewWindowRequested::make([](ICoreWebView2*,
                                    ICoreWebView2NewWindowRequestedEventArgs* args) {
            return win32::refuse_new_window(args);
        }).get(),
        &token);
    view->add_WebMessageReceived(
        MessageReceived::make([&shell](ICoreWebView2*,
                                       ICoreWebView2WebMessageReceivedEventArgs* args) {
            const ComPtr<ICoreWebView2> target = shell.view;
            return win32::carry_web_message(args, shell.options.origin, shell.services,
                                            [target](const std::wstring& reply) {
                                                target->PostWebMessageAsString(reply.c_str());
                                            });
        }).get(),
        &token);
    // A page's process that ends is replaced and the document comes back with
    // the case as last kept; the browser's own process ending ends the program.
    view->add_ProcessFailed(
        ProcessFailed::make([&shell](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            args->get_ProcessFailedKind(&kind);
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                fail(shell, "the web view's process ended");
            } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                       kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
                offer_working_case(shell, [&shell] { navigate_to_start(shell); });
            }
            return S_OK;
        }).get(),
        &token);
}

HRESULT on_controller(Shell& shell, HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || controller == nullptr) {
        fail(shell, hresult_text("the web view could not be created", result));
        return S_OK;
    }
    shell.controller = ComPtr<ICoreWebView2Controller>::share(controller);
    const HRESULT viewed = controller->get_CoreWebView2(shell.view.put());
    if (FAILED(viewed) || !shell.view) {
        fail(shell, hresult_text("the web view could not be created", viewed));
        return S_OK;
    }
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(shell.view->get_Settings(settings.put()))) {
        // Page zoom by keyboard and wheel is off.
        settings->put_IsZoomControlEnabled(FALSE);
    }
    watch_view(shell);
    fit_view_to_window(shell);
    const std::wstring bridge(
        widen(std::string_view(reinterpret_cast<const char*>(shell::bridge_script().data()),
                               shell::bridge_script().size())));
    shell.view->AddScriptToExecuteOnDocumentCreated(bridge.c_str(), nullptr);
    // The first document starts once both scripts are in place.
    offer_working_case(shell, [&shell] { navigate_to_start(shell); });
    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    return S_OK;
}

HRESULT on_environment(Shell& shell, HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || environment == nullptr) {
        fail(shell, hresult_text("the web view could not be created", result));
        return S_OK;
    }
    shell.environment = ComPtr<ICoreWebView2Environment>::share(environment);
    return environment->CreateCoreWebView2Controller(
        shell.window,
        ControllerDone::make([&shell](HRESULT done, ICoreWebView2Controller* controller) {
            return on_controller(shell, done, controller);
        }).get());
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* shell = reinterpret_cast<Shell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (shell != nullptr) {
            fit_view_to_window(*shell);
        }
        return 0;
    case WM_DPICHANGED: {
        // The size the system suggests keeps the client area's logical size.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        if (shell != nullptr) {
            if (shell->controller) {
                shell->controller->Close();
            }
            shell->window = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool register_window_class() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(icon_resource),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    type.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(icon_resource),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = window_class;
    return RegisterClassExW(&type) != 0;
}

// The client area is the configured size in logical pixels, scaled by the
// DPI of the monitor the system placed the window on.
void size_client_area(HWND window, int width, int height) {
    const UINT dpi = GetDpiForWindow(window);
    RECT frame{0, 0, MulDiv(width, static_cast<int>(dpi), 96),
               MulDiv(height, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, window_style, FALSE, 0, dpi);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// WebView2 serves a custom scheme only once it is registered on the
// environment's options; a host of its own under http, whose every request
// the window answers before any leaves the machine, is its private origin.
std::string private_origin(std::string_view scheme, std::string_view) {
    return "http://" + std::string(scheme) + ".localhost";
}

Outcome run_web_window(const WebWindowOptions& options, const Serve& serve, FailStart) {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const ComApartment apartment;
    if (FAILED(apartment.result)) {
        return {.exit_code = 0, .failure = hresult_text("COM could not start", apartment.result)};
    }
    const std::optional<win32::Loader> loader = win32::load_webview2_loader();
    if (!loader || !win32::runtime_installed(*loader)) {
        win32::show_missing_runtime_dialog();
        return {.exit_code = 0, .failure = "the WebView2 runtime could not be found"};
    }

    Shell shell{.options = options, .serve = serve, .loader = *loader};
    const win32::BackgroundResults results;
    const std::wstring folder = data_folder(options.app_id);
    shell.kept = std::make_shared<shell::WorkingCase>(
        shell::open_working_case(std::filesystem::path(folder) / L"working-case.json"));
    shell.services[shell::keep_case_request] =
        shell::keep_case_service(shell.kept, results.in_background());

    if (!register_window_class()) {
        return {.exit_code = 0, .failure = "the window class could not be registered"};
    }
    shell.window = CreateWindowExW(
        0, window_class, widen(options.title).c_str(),
        options.resizable ? window_style : window_style & ~WS_THICKFRAME & ~WS_MAXIMIZEBOX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    if (shell.window == nullptr) {
        return {.exit_code = 0, .failure = "the window could not be created"};
    }
    SetWindowLongPtrW(shell.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&shell));
    size_client_area(shell.window, options.inner_width, options.inner_height);
    ShowWindow(shell.window, SW_SHOWNORMAL);
    UpdateWindow(shell.window);

    const HRESULT started = loader->create_environment(
        nullptr, folder.c_str(), nullptr,
        EnvironmentDone::make([&shell](HRESULT result, ICoreWebView2Environment* environment) {
            return on_environment(shell, result, environment);
        }).get());
    if (FAILED(started)) {
        fail(shell, hresult_text("the web view could not be created", started));
    }

    MSG message{};
    int exit_code = 0;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            exit_code = static_cast<int>(message.wParam);
            break;
        }
        if (got < 0) {
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Every change the page handed over reaches the disk before the end.
    while (shell::writes_pending(*shell.kept) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    shell.view.reset();
    shell.controller.reset();
    shell.environment.reset();
    return {.exit_code = exit_code, .failure = shell.failure};
}

} // namespace zavrek::platform
