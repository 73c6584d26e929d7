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
    std::vector<std::pair<std::string, std::string>>
        headers; // Content-Type, Access-Control-Allow-Origin
    std::string body;

    std::string_view header(std::string_view name) const;
};

// `url` is the full request URL (e.g. "zavrek://app/locales%2Ffr.json?x=1");
// `origin` is the scheme and host the document is served from (e.g. "zavrek://app"),
// cut from the front of the URL and echoed in Access-Control-Allow-Origin.
Response resolve_request(std::string_view url, std::string_view origin);

} // namespace zavrek
