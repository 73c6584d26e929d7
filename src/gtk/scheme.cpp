#include "gtk/scheme.hpp"

#include "gtk/gobject_ptr.hpp"

#include <exception>
#include <string>

namespace zavrek::gtk {
namespace {

void delete_body(gpointer body) {
    delete static_cast<std::string*>(body);
}

void finish(WebKitURISchemeRequest* request, Response response) {
    // The body moves into the stream untouched: no copy of a large asset.
    auto* body = new std::string(std::move(response.body));
    const BytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(), delete_body, body));
    const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto reply = adopt(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));

    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status),
                                          nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!response.content_type.empty()) {
        // WebKit loads by the response's content type, but the page's fetch()
        // reads Content-Type from the headers: both must carry it.
        webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
        soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    }
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
    const auto* serve = static_cast<const platform::Serve*>(data);
    try {
        finish(request, (*serve)(webkit_uri_scheme_request_get_uri(request)));
    } catch (const std::exception& failure) {
        // An exception must not unwind into WebKit; the page sees a failed load.
        const ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, failure.what()));
        webkit_uri_scheme_request_finish_error(request, error.get());
    }
}

} // namespace

void serve_private_scheme(WebKitWebContext* context, const char* scheme,
                          const platform::Serve* serve) {
    webkit_web_context_register_uri_scheme(context, scheme, answer,
                                           const_cast<platform::Serve*>(serve), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

} // namespace zavrek::gtk
