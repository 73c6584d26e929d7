#include "win32/webview_events.hpp"

#include "shell/navigation.hpp"
#include "win32/com.hpp"

#include <shlwapi.h>

#include <memory>

namespace zavrek::win32 {
namespace {

constexpr const wchar_t* reason_phrase(int status) {
    return status == 200 ? L"OK" : L"Internal Server Error";
}

} // namespace

std::wstring header_lines(const Response& response) {
    std::wstring lines = L"Content-Type: " + widen(response.content_type);
    for (const auto& [name, value] : response.headers) {
        lines += L"\r\n" + widen(name) + L": " + widen(value);
    }
    return lines;
}

HRESULT answer_from_store(ICoreWebView2Environment* environment,
                          ICoreWebView2WebResourceRequestedEventArgs* args,
                          const platform::Serve& serve) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    HRESULT result = args->get_Request(request.put());
    if (FAILED(result)) {
        return result;
    }
    CoString uri;
    result = request->get_Uri(uri.put());
    if (FAILED(result)) {
        return result;
    }
    const Response response = serve(narrow(uri.view()));
    const auto body = ComPtr<IStream>::adopt(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                          static_cast<UINT>(response.body.size())));
    if (!body) {
        return E_OUTOFMEMORY;
    }
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    result = environment->CreateWebResourceResponse(body.get(), response.status,
                                                    reason_phrase(response.status),
                                                    header_lines(response).c_str(), answer.put());
    if (FAILED(result)) {
        return result;
    }
    return args->put_Response(answer.get());
}

HRESULT keep_navigation_on_origin(ICoreWebView2NavigationStartingEventArgs* args,
                                  const std::string& origin) {
    CoString uri;
    const HRESULT result = args->get_Uri(uri.put());
    if (FAILED(result)) {
        return args->put_Cancel(TRUE);
    }
    const shell::NavigationVerdict verdict = shell::judge_navigation(narrow(uri.view()), origin);
    return verdict == shell::NavigationVerdict::refuse ? args->put_Cancel(TRUE) : S_OK;
}

HRESULT refuse_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
    return args->put_Handled(TRUE);
}

HRESULT carry_web_message(ICoreWebView2WebMessageReceivedEventArgs* args, const std::string& origin,
                          const shell::Services& services, PostToPage post) {
    CoString source;
    if (FAILED(args->get_Source(source.put())) ||
        !narrow(source.view()).starts_with(origin + "/")) {
        return S_OK;
    }
    CoString text;
    if (FAILED(args->TryGetWebMessageAsString(text.put()))) {
        return S_OK; // not a string: no request of the bridge
    }
    const std::string message = narrow(text.view());
    const std::size_t end_of_number = message.find('\n');
    if (end_of_number == std::string::npos || end_of_number == 0 ||
        message.find_first_not_of("0123456789") < end_of_number) {
        return S_OK;
    }
    const std::wstring number = widen(message.substr(0, end_of_number));
    shell::dispatch(
        services, std::string_view(message).substr(end_of_number + 1),
        [post = std::move(post), number](std::string json) { post(number + L"\n" + widen(json)); });
    return S_OK;
}

} // namespace zavrek::win32
