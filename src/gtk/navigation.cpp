#include "gtk/navigation.hpp"

namespace zavrek::gtk {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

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
    switch (judge_navigation(uri != nullptr ? uri : "", *origin)) {
    case NavigationVerdict::allow:
        webkit_policy_decision_use(decision);
        break;
    case NavigationVerdict::download:
        webkit_policy_decision_download(decision);
        break;
    case NavigationVerdict::refuse:
        webkit_policy_decision_ignore(decision);
        break;
    }
    return TRUE;
}

} // namespace

NavigationVerdict judge_navigation(std::string_view uri, std::string_view origin) {
    if (starts_with_ignoring_case(uri, origin)) {
        const std::string_view rest = uri.substr(origin.size());
        // "zavrek://app.evil.example" shares the prefix but not the origin.
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
            return NavigationVerdict::allow;
        }
    }
    if (starts_with_ignoring_case(uri, "data:") || starts_with_ignoring_case(uri, "blob:")) {
        return NavigationVerdict::download;
    }
    return NavigationVerdict::refuse;
}

void keep_on_origin(WebKitWebView* view, const std::string* origin) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide), const_cast<std::string*>(origin));
    // Leaving "create" unanswered already refuses window.open(); nothing to add.
}

} // namespace zavrek::gtk
