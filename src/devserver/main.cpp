// Development server: the compiled-in asset store over HTTP on 127.0.0.1, for
// browser tests and for work on the page in an ordinary browser. Every request
// goes through the same resolution as the desktop shell's private scheme.
//
//   zavrek-devserver [--port N]     (N = 0 picks a free port)

#include "assets/request_resolution.hpp"

#include <httplib.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* host = "127.0.0.1";
constexpr int default_port = 8765;

std::optional<int> parse_port(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::optional<int> port_from_arguments(int argc, char** argv) {
    int port = default_port;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<int> parsed;
        if (argument == "--port" && i + 1 < argc) {
            parsed = parse_port(argv[++i]);
        } else if (argument.starts_with("--port=")) {
            parsed = parse_port(argument.substr(7));
        }
        if (!parsed) {
            return std::nullopt;
        }
        port = *parsed;
    }
    return port;
}

// The body goes out through a content provider of known length: httplib
// compresses only plain bodies, so the bytes reach the client exactly as the
// private scheme would give them, with no Content-Encoding added.
void send(const zavrek::Response& answer, httplib::Response& res) {
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) {
        res.set_header(name.c_str(), value);
    }
    const char* type = answer.content_type.c_str();
    if (answer.body.empty()) {
        res.set_content("", type);
        return;
    }
    auto body = std::make_shared<const std::string>(answer.body);
    res.set_content_provider(
        body->size(), type,
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            sink.write(body->data() + offset, length);
            return true;
        });
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The address line is read by scripts and tests: the same bytes on every
    // system, a line feed at its end and no carriage return.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const auto port = port_from_arguments(argc, argv);
    if (!port) {
        std::cerr << "usage: zavrek-devserver [--port N]   (0 <= N <= 65535)\n";
        return 2;
    }

    httplib::Server server;
    int bound = *port;
    if (*port == 0) {
        bound = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, *port)) {
        bound = -1;
    }
    if (bound <= 0) {
        std::cerr << "zavrek-devserver: cannot listen on " << host << ":" << *port << "\n";
        return 1;
    }

    const std::string origin = "http://" + std::string(host) + ":" + std::to_string(bound);
    // Every GET (and HEAD) is answered before routing: the raw request target,
    // with its percent escapes and query, is what the resolution expects.
    server.set_pre_routing_handler([&origin](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        send(zavrek::resolve_request(origin + req.target, origin), res);
        return httplib::Server::HandlerResponse::Handled;
    });

    std::cout << origin << "/" << std::endl;
    if (!server.listen_after_bind()) {
        std::cerr << "zavrek-devserver: the server stopped unexpectedly\n";
        return 1;
    }
    return 0;
}
