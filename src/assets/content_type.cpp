/*
 * Chooses a MIME type from a file's first bytes, and falls back on the path's extension when they
 * tell nothing. Sniffing runs from fixed byte patterns through containers to HTML, XML and shell
 * scripts, and the first match wins. The extension lookup always answers, with text/html as its
 * last resort, so content_type never comes back empty. Every type returned is a view of a string
 * literal and outlives the path and bytes passed in.
 */
#include "assets/content_type.hpp"

#include "assets/ascii_case.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zavrek {

namespace {

struct Signature {
    std::size_t offset;
    // Written with the sv suffix where the pattern holds a zero byte; a plain literal would be
    // measured only up to that zero.
    std::string_view bytes;
    std::string_view type;
};

using namespace std::string_view_literals;

// Magic numbers at fixed offsets. Kept to prefixes long enough that ordinary
// text cannot carry them by chance.
constexpr std::array fixed_signatures{
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "II*\0"sv, "image/tiff"},
    Signature{0, "MM\0*"sv, "image/tiff"},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    Signature{0, "OggS\0"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/flac"},
    Signature{0, "MThd\0\0\0\6"sv, "audio/midi"},
    Signature{0, "ID3\2"sv, "audio/mpeg"},
    Signature{0, "ID3\3"sv, "audio/mpeg"},
    Signature{0, "ID3\4"sv, "audio/mpeg"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "%!PS-Adobe-"sv, "application/postscript"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "PK\3\4"sv, "application/zip"},
    Signature{0, "PK\5\6"sv, "application/zip"},
    Signature{0, "PK\7\x08"sv, "application/zip"},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"},
    Signature{0,
              "\xFD"
              "7zXZ\0"sv,
              "application/x-xz"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "\0asm"sv, "application/wasm"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"},
    Signature{0, "OTTO\0"sv, "font/otf"},
};

bool has_at(std::string_view bytes, std::size_t offset, std::string_view part) {
    // The length test must come first: substr throws when the offset lies past the end, while here
    // a short input is simply no match.
    return bytes.size() >= offset + part.size() && bytes.substr(offset, part.size()) == part;
}

// The containers whose type is told by a second code inside them.
std::optional<std::string_view> sniff_container(std::string_view bytes) {
    // Bytes 4 to 7 hold the chunk's length, which varies, so the form code is read at 8. An
    // unlisted form falls through and ends as nullopt.
    if (has_at(bytes, 0, "RIFF")) {
        if (has_at(bytes, 8, "WEBP")) {
            return "image/webp";
        }
        if (has_at(bytes, 8, "WAVE")) {
            return "audio/wav";
        }
        if (has_at(bytes, 8, "AVI ")) {
            return "video/x-msvideo";
        }
    }
    // The box length fills bytes 0 to 3, "ftyp" 4 to 7 and the brand 8 to 11, hence the minimum of
    // 12. A brand not listed below counts as plain MP4.
    if (has_at(bytes, 4, "ftyp") && bytes.size() >= 12) {
        const std::string_view brand = bytes.substr(8, 4);
        if (brand == "avif" || brand == "avis") {
            return "image/avif";
        }
        if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") {
            return "image/heif";
        }
        if (brand == "M4A ") {
            return "audio/mp4";
        }
        if (brand == "qt  ") {
            return "video/quicktime";
        }
        return "video/mp4";
    }
    // MPEG audio frame header: a sync word, then a layer other than "reserved".
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF) {
        // Cast because char may be signed, and 0xFB would then compare as a negative number. JPEG
        // also starts with 0xFF, but its 0xD8 is in neither list.
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (second == 0xFB || second == 0xF3 || second == 0xF2) {
            return "audio/mpeg";
        }
        if (second == 0xF1 || second == 0xF9) {
            return "audio/aac";
        }
    }
    // A digit from 1 to 9 gives the block size, and the first block's marker fills bytes 4 to 9,
    // so 10 bytes are needed. The size test also guards the reads of bytes[3].
    if (has_at(bytes, 0, "BZh") && bytes.size() >= 10 && bytes[3] >= '1' && bytes[3] <= '9' &&
        has_at(bytes, 4, "1AY&SY")) {
        return "application/x-bzip2";
    }
    // "BM" alone could open ordinary text, so the reserved bytes 6 to 9 must be zero and the
    // header length at 14 must be a known one. That length is little-endian: 40 is stored as 28 00
    // 00 00 in hex.
    if (has_at(bytes, 0, "BM") && bytes.size() >= 18 && has_at(bytes, 6, "\0\0\0\0"sv)) {
        const auto header_size = static_cast<unsigned char>(bytes[14]);
        if ((header_size == 12 || header_size == 40 || header_size == 56 || header_size == 108 ||
             header_size == 124) &&
            has_at(bytes, 15, "\0\0\0"sv)) {
            return "image/bmp";
        }
    }
    return std::nullopt;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view skip_bom_and_space(std::string_view text) {
    // The byte order mark is dropped once and only at the very start; one that follows white space
    // stays and stops the later matches.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The HTML openings of the WHATWG sniffing rules: a document type, a comment or
// one of a few tags, in any letter case, ended by a space or ">".
bool is_html(std::string_view bytes) {
    static constexpr std::array openings{
        "<!doctype html"sv,
        "<html"sv,
        "<head"sv,
        "<script"sv,
        "<iframe"sv,
        "<h1"sv,
        "<div"sv,
        "<font"sv,
        "<table"sv,
        "<a"sv,
        "<style"sv,
        "<title"sv,
        "<b"sv,
        "<body"sv,
        "<br"sv,
        "<p"sv,
        "<!--"sv,
    };
    const std::string_view text = skip_bom_and_space(bytes);
    return std::any_of(openings.begin(), openings.end(), [&](std::string_view opening) {
        // The closing character keeps short names from matching longer ones: "<body>" fails
        // against "<b" because "o" follows, then matches "<body". Text that ends right after the
        // name does not match.
        return starts_with_ignoring_ascii_case(text, opening) && text.size() > opening.size() &&
               (text[opening.size()] == ' ' || text[opening.size()] == '>');
    });
}

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view first_word(std::string_view text) {
    // Without a separator, find_first_of gives npos and the whole text is the word. Stopping at
    // "\r" lets a script with CRLF line ends still yield "sh".
    return text.substr(0, text.find_first_of(" \t\r\n"));
}

// Only interpreters that are shells: a script for another interpreter (a Node
// script starting "#!/usr/bin/env node", say) keeps the type of its extension.
bool is_shell_script(std::string_view bytes) {
    if (!bytes.starts_with("#!")) {
        return false;
    }
    const std::size_t line_end = bytes.find('\n');
    // The length leaves out the two bytes of "#!": in "#!/bin/sh\n" the newline is at 9, giving
    // the 7 characters of "/bin/sh". With no newline, substr clips npos to the end of the input.
    const std::string_view line =
        skip_blanks(bytes.substr(2, line_end == std::string_view::npos ? line_end : line_end - 2));
    std::string_view program = first_word(line);
    // Must be taken before the folder is cut off program, since its full length marks where the
    // arguments begin.
    const std::string_view arguments = line.substr(program.size());
    if (const auto slash = program.rfind('/'); slash != std::string_view::npos) {
        program.remove_prefix(slash + 1);
    }
    // "#!/usr/bin/env bash" leaves " bash" as arguments, so bash is the program tested. An option
    // after env is taken as the program and matches no shell.
    if (program == "env") {
        program = first_word(skip_blanks(arguments));
    }
    static constexpr std::array shells{"sh"sv, "bash"sv, "dash"sv, "ash"sv, "ksh"sv, "zsh"sv};
    return std::find(shells.begin(), shells.end(), program) != shells.end();
}

} // namespace

std::optional<std::string_view> sniff_signature(std::string_view bytes) {
    for (const auto& signature : fixed_signatures) {
        if (has_at(bytes, signature.offset, signature.bytes)) {
            return signature.type;
        }
    }
    if (auto type = sniff_container(bytes)) {
        return type;
    }
    if (is_html(bytes)) {
        return "text/html";
    }
    if (skip_bom_and_space(bytes).starts_with("<?xml")) {
        return "text/xml";
    }
    if (is_shell_script(bytes)) {
        return "text/x-shellscript";
    }
    return std::nullopt;
}

std::string_view type_from_extension(std::string_view path) {
    struct Extension {
        std::string_view name;
        std::string_view type;
    };
    static constexpr std::array extensions{
        Extension{"css", "text/css"},
        Extension{"less", "text/css"},
        Extension{"sass", "text/css"},
        Extension{"styl", "text/css"},
        Extension{"csv", "text/csv"},
        Extension{"html", "text/html"},
        Extension{"ico", "image/vnd.microsoft.icon"},
        Extension{"js", "text/javascript"},
        Extension{"mjs", "text/javascript"},
        Extension{"json", "application/json"},
        Extension{"jsonld", "application/ld+json"},
        Extension{"mp4", "video/mp4"},
        Extension{"rtf", "application/rtf"},
        Extension{"svg", "image/svg+xml"},
        Extension{"txt", "text/plain"},
        Extension{"bin", "application/octet-stream"},
    };
    // Searches the whole path, folders included. For "/a.js/c" the extension becomes "js/c", which
    // matches nothing and gives text/html, just as a path without a dot does.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return "text/html";
    }
    const std::string_view extension = path.substr(dot + 1);
    for (const auto& known : extensions) {
        // Equal lengths are required because the prefix test alone would let "jsonld" match "js".
        if (extension.size() == known.name.size() &&
            starts_with_ignoring_ascii_case(extension, known.name)) {
            return known.type;
        }
    }
    return "text/html";
}

std::string_view content_type(std::string_view path, std::string_view bytes) {
    // Comes before sniffing because an SVG file often opens with "<?xml" or a comment, which would
    // make it text/xml or text/html.
    if (ends_with_ignoring_ascii_case(path, ".svg")) {
        return type_from_extension(path);
    }
    const auto sniffed = sniff_signature(bytes);
    if (sniffed && *sniffed != "text/plain") {
        return *sniffed;
    }
    // Reached by formats without a signature, such as CSS, JavaScript and JSON.
    return type_from_extension(path);
}

} // namespace zavrek
