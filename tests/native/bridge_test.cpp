#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zavrek::shell::dispatch;
using zavrek::shell::json_string;
using zavrek::shell::read_bridge_request;
using zavrek::shell::Reply;
using zavrek::shell::Services;

TEST(BridgeRequest, IsTheNameUpToTheFirstLineFeedAndThePayloadAfterIt) {
    const auto request = read_bridge_request("keepCase\n{\"a\":\"x\\ny\"}\n");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->name, "keepCase");
    EXPECT_EQ(request->payload, "{\"a\":\"x\\ny\"}\n");
    const auto empty_payload = read_bridge_request("ping\n");
    ASSERT_TRUE(empty_payload);
    EXPECT_EQ(empty_payload->payload, "");
}

TEST(BridgeRequest, WithoutANameIsNone) {
    for (const char* message : {"", "keepCase", "\n{}", "\n"}) {
        EXPECT_FALSE(read_bridge_request(message)) << message;
    }
}

TEST(Dispatch, HandsThePayloadToTheNamedServiceAndItsReplyBack) {
    std::vector<std::string> seen;
    Services services;
    services["echo"] = [&](std::string payload, Reply reply) {
        seen.push_back(payload);
        reply("[" + payload + "]");
    };
    services["other"] = [&](std::string, Reply reply) { reply("\"other\""); };
    std::vector<std::string> replies;
    dispatch(services, "echo\n{\"n\":1}", [&](std::string json) { replies.push_back(json); });
    EXPECT_EQ(seen, std::vector<std::string>{"{\"n\":1}"});
    EXPECT_EQ(replies, std::vector<std::string>{"[{\"n\":1}]"});
}

TEST(Dispatch, AnswersWhatNoServiceTakesWithAnErrorAtOnce) {
    Services services;
    services["echo"] = [](std::string, Reply reply) { reply("{}"); };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Echo\n{}", R"({"error":"no such request"})"},
        {"missing\n{}", R"({"error":"no such request"})"},
        {"no line feed", R"({"error":"not a request"})"},
        {"", R"({"error":"not a request"})"},
    };
    for (const auto& [message, expected] : cases) {
        std::vector<std::string> replies;
        dispatch(services, message, [&](std::string json) { replies.push_back(json); });
        EXPECT_EQ(replies, std::vector<std::string>{expected}) << message;
    }
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
    EXPECT_EQ(json_string(""), "\"\"");
    EXPECT_EQ(json_string("No space left on device."), "\"No space left on device.\"");
    EXPECT_EQ(json_string("a\"b\\c\nd\re\tf"), R"("a\"b\\c\nd\re\tf")");
    EXPECT_EQ(json_string(std::string("\x01\x1f", 2)), R"("\u0001\u001f")");
    EXPECT_EQ(json_string("disque plein, 张三"), "\"disque plein, 张三\"");
}

} // namespace
