#include "assets/request_resolution.hpp"
#include "fixture_files.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zavrek::resolve_request;
using zavrek::testing::fixture_file;

const std::string origin = "zavrek://app";

struct ResolutionCase {
    std::string request; // appended to the origin
    std::string served;  // fixture file whose bytes form the body
    std::string type;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) {
    *out << '"' << c.request << '"';
}

class RequestResolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(RequestResolution, ServesTheExpectedFile) {
    const auto& [request, served, type] = GetParam();
    const auto response = resolve_request(origin + request, origin);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, fixture_file(served));
    EXPECT_EQ(response.content_type, type);
    ASSERT_EQ(response.headers.size(), 1u);
    EXPECT_EQ(response.headers[0].first, "Access-Control-Allow-Origin");
    EXPECT_EQ(response.headers[0].second, origin);
}

INSTANTIATE_TEST_SUITE_P(
    StartDocument, RequestResolution,
    testing::Values(ResolutionCase{"", "index.html", "text/html"},
                    ResolutionCase{"/", "index.html", "text/html"},
                    ResolutionCase{"/index.html", "index.html", "text/html"},
                    ResolutionCase{"?x=1", "index.html", "text/html"},
                    ResolutionCase{"/#top", "index.html", "text/html"},
                    ResolutionCase{"/index.html?x=1#top", "index.html", "text/html"},
                    ResolutionCase{"/index.html#top?x=1", "index.html", "text/html"},
                    ResolutionCase{"/index.html/", "index.html", "text/html"},
                    ResolutionCase{"/.", "index.html", "text/html"},
                    ResolutionCase{"//", "index.html", "text/html"}));

// The query, fragment, one trailing slash, escapes and separators all lead
// to the same entry.
INSTANTIATE_TEST_SUITE_P(
    Spellings, RequestResolution,
    testing::Values(ResolutionCase{"/locales/fr.json", "locales/fr.json", "application/json"},
                    ResolutionCase{"/locales/fr.json/", "locales/fr.json", "application/json"},
                    ResolutionCase{"/locales/fr.json?lang=en", "locales/fr.json",
                                   "application/json"},
                    ResolutionCase{"/locales%2Ffr.json", "locales/fr.json", "application/json"},
                    ResolutionCase{"/locales%2ffr%2Ejson", "locales/fr.json", "application/json"},
                    ResolutionCase{"/locales%5Cfr.json", "locales/fr.json", "application/json"},
                    ResolutionCase{"\\locales\\fr.json", "locales/fr.json", "application/json"},
                    ResolutionCase{"//locales/./fr.json", "locales/fr.json", "application/json"},
                    // Only one literal trailing slash is removed before decoding; an
                    // escaped one still finds the entry, but the extension read from the
                    // decoded path is "json/", which names no type.
                    ResolutionCase{"/locales/fr.json%2F", "locales/fr.json", "text/html"},
                    ResolutionCase{"/%6Cocales/fr.json", "locales/fr.json", "application/json"},
                    ResolutionCase{"/caf%C3%A9.txt", "caf\xC3\xA9.txt", "text/plain"},
                    ResolutionCase{"/caf\xC3\xA9.txt", "caf\xC3\xA9.txt", "text/plain"}));

// The four lookups in order, a broken stream skipped, and the start document
// for everything else.
INSTANTIATE_TEST_SUITE_P(
    Lookups, RequestResolution,
    testing::Values(ResolutionCase{"/notes", "notes", "text/html"},
                    ResolutionCase{"/notes.html", "notes.html", "text/html"},
                    ResolutionCase{"/page", "page.html", "text/html"},
                    ResolutionCase{"/page/", "page.html", "text/html"},
                    ResolutionCase{"/page/index.html", "page/index.html", "text/html"},
                    ResolutionCase{"/lone", "lone/index.html", "text/html"},
                    ResolutionCase{"/about", "about.html", "text/html"},
                    ResolutionCase{"/broken", "broken/index.html", "text/html"},
                    ResolutionCase{"/broken.html", "index.html", "text/html"},
                    ResolutionCase{"/js/app", "index.html", "text/html"},
                    ResolutionCase{"/locales/de.json", "index.html", "text/html"},
                    ResolutionCase{"/Index.html", "index.html", "text/html"},
                    ResolutionCase{"/notes.TXT", "index.html", "text/html"},
                    ResolutionCase{"/locales/../about.html", "index.html", "text/html"},
                    ResolutionCase{"/caf%E9.txt", "index.html", "text/html"},
                    ResolutionCase{"/index.html%3Fx=1", "index.html", "text/html"},
                    ResolutionCase{"/%", "index.html", "text/html"},
                    ResolutionCase{"/%00", "index.html", "text/html"}));

// Type from the bytes first, from the requested path's extension otherwise.
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, RequestResolution,
    testing::Values(ResolutionCase{"/css/site.css", "css/site.css", "text/css"},
                    ResolutionCase{"/js/app.js", "js/app.js", "text/javascript"},
                    ResolutionCase{"/js/tool.mjs", "js/tool.mjs", "text/javascript"},
                    ResolutionCase{"/img/photo.jpg", "img/photo.jpg", "image/jpeg"},
                    ResolutionCase{"/img/pixel.png", "img/pixel.png", "image/png"},
                    ResolutionCase{"/icon.svg", "icon.svg", "image/svg+xml"},
                    ResolutionCase{"/feed.xml", "feed.xml", "text/xml"},
                    ResolutionCase{"/run.sh", "run.sh", "text/x-shellscript"},
                    ResolutionCase{"/Notes.txt", "Notes.txt", "text/plain"},
                    ResolutionCase{"/disguised.txt", "disguised.txt", "text/html"}));

TEST(RequestResolutionOrigin, IsCutFromTheUrlAndEchoed) {
    const std::string local = "http://127.0.0.1:8765";
    const auto response = resolve_request(local + "/locales%2Ffr.json", local);
    EXPECT_EQ(response.body, fixture_file("locales/fr.json"));
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), local);

    // A URL of another origin is read whole as a path, and finds nothing.
    const auto other = resolve_request("zavrek://other/locales/fr.json", origin);
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.body, fixture_file("index.html"));
}

TEST(ResponseHeader, IsFoundByNameInAnyLetterCase) {
    const auto response = resolve_request(origin + "/css/site.css", origin);
    EXPECT_EQ(response.content_type, "text/css");
    EXPECT_EQ(response.header("ACCESS-CONTROL-ALLOW-ORIGIN"), origin);
    EXPECT_EQ(response.header("Content-Security-Policy"), "");
}

} // namespace
