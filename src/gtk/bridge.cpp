#include "gtk/bridge.hpp"

#include "gtk/file_pickers.hpp"
#include "gtk/gobject_ptr.hpp"

#include <memory>
#include <string>

namespace zavrek::gtk {
namespace {

// The reply and the script context it answers in, held until the service
// answers, which may be after a write on a worker thread.
struct PendingReply {
    ReplyPtr reply;
    ObjectPtr<JSCContext> context;
};

gboolean on_request(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    const auto* services = static_cast<const shell::Services*>(data);
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "Not a request.");
        return TRUE;
    }
    // Every byte, a zero one included, so that a service sees the request
    // whole rather than cut where a C string would end.
    const BytesPtr bytes(jsc_value_to_string_as_bytes(message));
    gsize size = 0;
    const auto* start = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    const std::string text(start != nullptr ? start : "", start != nullptr ? size : 0);
    auto pending = std::make_shared<PendingReply>(PendingReply{
        .reply = ReplyPtr(webkit_script_message_reply_ref(reply)),
        .context = ObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))),
    });
    shell::dispatch(*services, text, [pending](std::string json) {
        const auto value = adopt(jsc_value_new_string(pending->context.get(), json.c_str()));
        webkit_script_message_reply_return_value(pending->reply.get(), value.get());
    });
    return TRUE;
}

} // namespace

void carry_bridge(WebKitUserContentManager* manager, const std::string& origin,
                  const shell::Services* services) {
    add_page_script(manager, origin, shell::bridge_script());
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "zavrekBridge",
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::zavrekBridge",
                     G_CALLBACK(on_request), const_cast<shell::Services*>(services));
}

} // namespace zavrek::gtk
