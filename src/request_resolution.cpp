/*
 * Answers a URL of the private origin from the asset store. The URL is reduced to a decoded path,
 * the path is tried under several keys, and the first body found is returned with its content
 * type. A path that matches nothing gets the start document with status 200, so 500 is left for
 * when that cannot be read either.
 */
#include "request_resolution.hpp"

#include "asset_key.hpp"
#include "asset_store.hpp"
#include "content_type.hpp"
#include "percent_decoding.hpp"
#include "utf8_decoding.hpp"

#include <algorithm>
#include <optional>

namespace zavrek {

namespace {

// Folds ASCII letters only. The sizes are compared first, since `std::equal` is given no end for
// `b`.
bool same_header_name(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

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

// For "docs" the order is "docs", "docs.html", "docs/index.html", then the start document.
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

// The first match wins; an absent header and an empty one look the same to the caller.
std::string_view Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_header_name(key, name)) {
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
        // The type is worked out from the body, so this must come before the body is moved away.
        response.headers.emplace_back("Content-Type", std::string(content_type(path, *body)));
        response.body = std::move(*body);
    } else {
        response.status = 500;
        response.headers.emplace_back("Content-Type", "text/plain");
        response.body = "No asset could be served for \"" + path + "\".";
    }
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    return response;
}

} // namespace zavrek
