#include "shell/bridge.hpp"

#include <cstdio>
#include <utility>

namespace zavrek::shell {

std::optional<BridgeRequest> read_bridge_request(std::string_view message) {
    const std::size_t end_of_name = message.find('\n');
    if (end_of_name == std::string_view::npos || end_of_name == 0) {
        return std::nullopt;
    }
    return BridgeRequest{.name = std::string(message.substr(0, end_of_name)),
                         .payload = std::string(message.substr(end_of_name + 1))};
}

void dispatch(const Services& services, std::string_view message, Reply reply) {
    std::optional<BridgeRequest> request = read_bridge_request(message);
    if (!request) {
        reply(R"({"error":"not a request"})");
        return;
    }
    const auto service = services.find(request->name);
    if (service == services.end()) {
        reply(R"({"error":"no such request"})");
        return;
    }
    service->second(std::move(request->payload), std::move(reply));
}

std::string json_string(std::string_view text) {
    std::string quoted = "\"";
    for (const char character : text) {
        switch (character) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(character) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(character)));
                quoted += escaped;
            } else {
                quoted += character;
            }
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace zavrek::shell
