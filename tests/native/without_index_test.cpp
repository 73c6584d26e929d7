// Linked against a store whose start document does not decompress, so the
// last lookup fails too.
#include "assets/request_resolution.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zavrek::resolve_request;

const std::string origin = "zavrek://app";

// Even a path with no entry ends in 500 rather than 404, because the fallback to the start
// document fails as well. The empty request asks for the bare origin.
TEST(WithoutStartDocument, AnswersAPathWithoutEntryWithAFailure) {
    for (const std::string request : {"", "/", "/index.html", "/missing", "/locales/fr.json"}) {
        const auto response = resolve_request(origin + request, origin);
        EXPECT_EQ(response.status, 500) << request;
        EXPECT_EQ(response.content_type, "text/plain") << request;
        // The content type is a field of its own, so the single header counted here is the one
        // that lets the origin read the failure.
        ASSERT_EQ(response.headers.size(), 1u) << request;
        EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin) << request;
        EXPECT_FALSE(response.body.empty()) << request;
    }
}

TEST(WithoutStartDocument, StillServesTheEntriesThatDecompress) {
    // One unreadable entry must not affect the others in the same store.
    const auto response = resolve_request(origin + "/page.txt", origin);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(response.body, "the only readable entry\n");
}

} // namespace
