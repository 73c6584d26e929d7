#include "shell/navigation.hpp"

#include "assets/ascii_case.hpp"

namespace zavrek::shell {

NavigationVerdict judge_navigation(std::string_view uri, std::string_view origin) {
    if (starts_with_ignoring_ascii_case(uri, origin)) {
        const std::string_view rest = uri.substr(origin.size());
        // "zavrek://app.evil.example" shares the prefix but not the origin.
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
            return NavigationVerdict::allow;
        }
    }
    if (starts_with_ignoring_ascii_case(uri, "data:") ||
        starts_with_ignoring_ascii_case(uri, "blob:")) {
        return NavigationVerdict::download;
    }
    return NavigationVerdict::refuse;
}

} // namespace zavrek::shell
