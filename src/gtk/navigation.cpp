#include "gtk/navigation.hpp"

#include "shell/navigation.hpp"

namespace zavrek::gtk {
namespace {

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                gpointer data) {
    const auto* origin = static_cast<const std::string*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE; // responses of allowed navigations keep WebKit's handling
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    switch (shell::judge_navigation(uri != nullptr ? uri : "", *origin)) {
    case shell::NavigationVerdict::allow:
        webkit_policy_decision_use(decision);
        break;
    case shell::NavigationVerdict::download:
        webkit_policy_decision_download(decision);
        break;
    case shell::NavigationVerdict::refuse:
        webkit_policy_decision_ignore(decision);
        break;
    }
    return TRUE;
}

} // namespace

void keep_on_origin(WebKitWebView* view, const std::string* origin) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide), const_cast<std::string*>(origin));
    // Leaving "create" unanswered already refuses window.open(); nothing to add.
}

} // namespace zavrek::gtk
