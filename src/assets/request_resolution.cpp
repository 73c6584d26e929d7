#include "assets/request_resolution.hpp"

#include "assets/ascii_case.hpp"
#include "assets/asset_key.hpp"
#include "assets/asset_store.hpp"
#include "assets/content_type.hpp"
#include "assets/percent_decoding.hpp"
#include "assets/utf8_decoding.hpp"

#include <optional>

namespace zavrek {

namespace {

// The decoded path of a request URL, before its leading "/" goes.
std::string request_path(std::string_view url, std::string_view origin) {
    url = url.substr(0, url.find_first_of("?#"));
    if (url.starts_with(origin)) {
        url.remove_prefix(origin.size());
    }
    if (url.ends_with('/')) {
        url.remove_suffix(1);
    }
    return replace_invalid_utf8(percent_decode(url));
}

std::optional<std::string> first_entry(const std::string& path) {
    // An entry that does not decompress counts as absent, so the next
    // candidate is tried.
    for (const std::string& candidate :
         {asset_key(path), asset_key(path + ".html"), asset_key(path + "/index.html")}) {
        if (auto body = assets::get(candidate)) {
            return body;
        }
    }
    return assets::get("/index.html");
}

} // namespace

std::string_view Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equal_ignoring_ascii_case(key, name)) {
            return value;
        }
    }
    return {};
}

Response resolve_request(std::string_view url, std::string_view origin) {
    std::string path = request_path(url, origin);
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }

    Response response;
    if (auto body = first_entry(path)) {
        response.status = 200;
        response.content_type = content_type(path, *body);
        response.body = std::move(*body);
    } else {
        response.status = 500;
        response.content_type = "text/plain";
        response.body = "No asset could be served for \"" + path + "\".";
    }
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    return response;
}

} // namespace zavrek
