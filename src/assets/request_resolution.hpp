// Turns a request URL for the private origin into a complete response. Shared by
// the desktop shell's private scheme and the development server, so both answer
// every path identically.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavrek {

struct Response {
    int status = 200;
    std::string content_type;
    // Any further headers (Access-Control-Allow-Origin).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the further header `name`, in any letter case; empty when absent.
    std::string_view header(std::string_view name) const;
};

// `url` is the full request URL (e.g. "zavrek://app/locales%2Ffr.json?x=1");
// `origin` is the scheme and host the document is served from (e.g. "zavrek://app"),
// cut from the front of the URL and echoed in Access-Control-Allow-Origin.
Response resolve_request(std::string_view url, std::string_view origin);

} // namespace zavrek
