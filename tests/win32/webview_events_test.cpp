// The Win32 backend's handling of WebView2's events, against test doubles of
// the WebView2 interfaces it uses: what it answers, refuses and carries.
#include "win32/webview_events.hpp"

#include "../native/fixture_files.hpp"
#include "assets/request_resolution.hpp"
#include "shell/working_case.hpp"
#include "win32/background.hpp"
#include "win32/com.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zavrek;
using win32::narrow;
using win32::widen;

constexpr const char* origin = "http://zavrek.localhost";

// IUnknown for doubles that live on the test's stack.
template <typename Interface> struct Double : Interface {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

LPWSTR task_copy(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

std::string read_stream(IStream* stream) {
    std::string bytes;
    char chunk[4096];
    ULONG count = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &count)) && count > 0) {
        bytes.append(chunk, count);
    }
    return bytes;
}

struct FakeResponse : Double<ICoreWebView2WebResourceResponse> {
    std::string body;
    int status = 0;
    std::wstring reason;
    std::wstring headers;

    HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* value) override {
        *value = status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }
};

struct FakeEnvironment : Double<ICoreWebView2Environment> {
    FakeResponse made;
    int responses_made = 0;

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override {
        ++responses_made;
        made.body = read_stream(content);
        made.status = status;
        made.reason = reason;
        made.headers = headers;
        *response = &made;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return E_NOTIMPL;
    }
};

struct FakeRequest : Double<ICoreWebView2WebResourceRequest> {
    std::wstring uri;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
        *value = task_copy(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
        return E_NOTIMPL;
    }
};

struct FakeResourceArgs : Double<ICoreWebView2WebResourceRequestedEventArgs> {
    FakeRequest request;
    ICoreWebView2WebResourceResponse* response = nullptr;
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override {
        *value = &request;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
        response = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT*) override {
        return E_NOTIMPL;
    }
};

struct FakeNavigationArgs : Double<ICoreWebView2NavigationStartingEventArgs> {
    std::wstring uri;
    std::optional<BOOL> cancel;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
        *value = task_copy(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancel = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64*) override { return E_NOTIMPL; }
};

struct FakeNewWindowArgs : Double<ICoreWebView2NewWindowRequestedEventArgs> {
    std::optional<BOOL> handled;
    bool window_given = false;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
        window_given = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
        return E_NOTIMPL;
    }
};

struct FakeMessageArgs : Double<ICoreWebView2WebMessageReceivedEventArgs> {
    std::wstring source;
    std::optional<std::wstring> text; // none: the page posted JSON, not a string
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
        *value = task_copy(source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        if (!text) {
            *value = nullptr;
            return E_INVALIDARG;
        }
        *value = task_copy(*text);
        return S_OK;
    }
};

const platform::Serve serve_fixture = [](std::string_view url) {
    return resolve_request(url, origin);
};

struct Served {
    std::string path;
    std::string type;
    std::string file; // the fixture file whose bytes form the body
};

TEST(AnswerFromStore, EachRequestIsAnsweredWithTheStoresStatusTypeHeadersAndBody) {
    const std::vector<Served> cases = {
        {"", "text/html", "index.html"},
        {"/", "text/html", "index.html"},
        {"/locales/fr.json?x=1#top", "application/json", "locales/fr.json"},
        {"/locales%2Ffr.json", "application/json", "locales/fr.json"},
        {"/img/pixel.png", "image/png", "img/pixel.png"},
        {"/no/such/file.json", "text/html", "index.html"},
    };
    for (const Served& served : cases) {
        FakeEnvironment environment;
        FakeResourceArgs args;
        args.request.uri = widen(origin + served.path);
        ASSERT_EQ(win32::answer_from_store(&environment, &args, serve_fixture), S_OK);
        EXPECT_EQ(args.response, &environment.made) << served.path;
        EXPECT_EQ(environment.made.status, 200) << served.path;
        EXPECT_EQ(narrow(environment.made.reason), "OK");
        EXPECT_EQ(narrow(environment.made.headers),
                  "Content-Type: " + served.type + "\r\nAccess-Control-Allow-Origin: " + origin)
            << served.path;
        EXPECT_EQ(environment.made.body, zavrek::testing::fixture_file(served.file)) << served.path;
    }
}

TEST(PrivateOrigin, IsAHostOfItsOwnUnderHttp) {
    EXPECT_EQ(platform::private_origin("zavrek", "app"), origin);
}

TEST(HeaderLines, PutTheTypeFirstAndEveryOtherHeaderOnALineOfItsOwn) {
    Response response;
    response.status = 500;
    response.content_type = "text/plain";
    response.headers = {{"Access-Control-Allow-Origin", origin}, {"X-Other", "é"}};
    EXPECT_EQ(narrow(win32::header_lines(response)),
              std::string("Content-Type: text/plain\r\nAccess-Control-Allow-Origin: ") + origin +
                  "\r\nX-Other: é");
}

TEST(KeepNavigationOnOrigin, RefusesEveryNavigationThatLeavesThePrivateOrigin) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://zavrek.localhost/index.html", false},
        {"http://zavrek.localhost/", false},
        {"http://zavrek.localhost", false},
        {"data:text/csv;charset=utf-8,a%2Cb", false},
        {"http://zavrek.localhost.example.com/", true},
        {"https://zavrek.localhost/index.html", true},
        {"https://example.com/", true},
        {"file:///C:/Users/Public/case.json", true},
        {"javascript:alert(1)", true},
    };
    for (const auto& [uri, refused] : cases) {
        FakeNavigationArgs args;
        args.uri = widen(uri);
        ASSERT_EQ(win32::keep_navigation_on_origin(&args, origin), S_OK);
        EXPECT_EQ(args.cancel.has_value() && *args.cancel == TRUE, refused) << uri;
    }
}

TEST(RefuseNewWindow, HandlesTheRequestWithoutGivingAWindow) {
    FakeNewWindowArgs args;
    ASSERT_EQ(win32::refuse_new_window(&args), S_OK);
    EXPECT_EQ(args.handled, std::optional<BOOL>(TRUE));
    EXPECT_FALSE(args.window_given);
}

// Runs the thread's messages until `done` or a few seconds have passed.
void pump_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message{};
    while (!done() && std::chrono::steady_clock::now() < give_up) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

class BridgeMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder = fs::temp_directory_path() / ("zavrek-bridge-" + std::to_string(stamp));
        fs::remove_all(folder);
        kept = std::make_shared<shell::WorkingCase>(
            shell::open_working_case(folder / "org.zavrek.Zavrek" / "working-case.json"));
        services[shell::keep_case_request] =
            shell::keep_case_service(kept, results.in_background());
    }
    void TearDown() override { fs::remove_all(folder); }

    // What the page receives for one message it sends.
    std::vector<std::string> send(const std::wstring& source, std::optional<std::wstring> text) {
        FakeMessageArgs args;
        args.source = source;
        args.text = std::move(text);
        auto posted = std::make_shared<std::vector<std::string>>();
        EXPECT_EQ(win32::carry_web_message(
                      &args, origin, services,
                      [posted](const std::wstring& reply) { posted->push_back(narrow(reply)); }),
                  S_OK);
        pump_until([&] { return !posted->empty() && !shell::writes_pending(*kept); });
        return *posted;
    }

    static std::string read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    win32::BackgroundResults results;
    std::shared_ptr<shell::WorkingCase> kept;
    shell::Services services;
};

TEST_F(BridgeMessages, AKeptCaseIsWrittenOffTheThreadAndItsReplyCarriesTheRequestsNumber) {
    const std::string text = R"({"format":"zavrek-case","patientName":"Zoë"})";
    const auto replies =
        send(L"http://zavrek.localhost/index.html", widen("12\nkeepCase\n" + text));
    EXPECT_EQ(replies, std::vector<std::string>{"12\n{\"written\":true}"});
    EXPECT_EQ(read(kept->file), text);
    EXPECT_EQ(shell::open_working_case(kept->file).latest, text);
}

TEST_F(BridgeMessages, AnExistingCaseFileIsReplacedWholeKeepingItsAttributesAndNothingBeside) {
    fs::create_directories(kept->file.parent_path());
    std::ofstream(kept->file, std::ios::binary) << "older case, longer than the new one";
    ASSERT_TRUE(SetFileAttributesW(kept->file.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    const auto replies = send(L"http://zavrek.localhost/", L"1\nkeepCase\n{\"a\":1}");
    EXPECT_EQ(replies, std::vector<std::string>{"1\n{\"written\":true}"});
    EXPECT_EQ(read(kept->file), "{\"a\":1}");
    EXPECT_EQ(GetFileAttributesW(kept->file.c_str()) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kept->file.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"working-case.json"});
}

TEST_F(BridgeMessages, ARequestNoServiceTakesIsAnsweredWithAnError) {
    EXPECT_EQ(send(L"http://zavrek.localhost/index.html", L"3\nopenCase\n{}"),
              std::vector<std::string>{"3\n{\"error\":\"no such request\"}"});
}

TEST_F(BridgeMessages, MessagesFromElsewhereOrNotOfTheBridgeAreDropped) {
    const std::vector<std::pair<std::wstring, std::optional<std::wstring>>> cases = {
        {L"https://example.com/", L"1\nkeepCase\n{}"},
        {L"http://zavrek.localhost.example.com/", L"1\nkeepCase\n{}"},
        {L"http://zavrek.localhost/", std::nullopt},
        {L"http://zavrek.localhost/", L"keepCase\n{}"},
        {L"http://zavrek.localhost/", L"x1\nkeepCase\n{}"},
        {L"http://zavrek.localhost/", L"\nkeepCase\n{}"},
    };
    for (const auto& [source, text] : cases) {
        FakeMessageArgs args;
        args.source = source;
        args.text = text;
        int posted = 0;
        EXPECT_EQ(win32::carry_web_message(&args, origin, services,
                                           [&posted](const std::wstring&) { ++posted; }),
                  S_OK);
        EXPECT_EQ(posted, 0) << narrow(source) << " " << narrow(text.value_or(L"(json)"));
    }
    EXPECT_FALSE(fs::exists(kept->file));
}

} // namespace
