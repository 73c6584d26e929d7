#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct TypeCase {
    std::string path;
    std::string bytes;
    std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << c.path << " -> " << c.type;
}

class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, ComesFromSignatureThenExtension) {
    EXPECT_EQ(zavrek::content_type(GetParam().path, GetParam().bytes), GetParam().type);
}

const std::string jpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s;
const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

// The bytes' own signature wins over whatever the path says.
INSTANTIATE_TEST_SUITE_P(
    Signatures, ContentType,
    testing::Values(TypeCase{"img/logo.jpg", jpeg, "image/jpeg"},
                    TypeCase{"locales/fr.json", jpeg, "image/jpeg"},
                    TypeCase{"img/a.png", png, "image/png"},
                    TypeCase{"a.bin", "GIF89a\1\0\1\0"s, "image/gif"},
                    TypeCase{"a.bin", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
                    TypeCase{"a.bin", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
                    TypeCase{"favicon.ico", "\0\0\1\0\1\0\x10\x10"s, "image/vnd.microsoft.icon"},
                    TypeCase{"a.txt", "%PDF-1.7\n"s, "application/pdf"},
                    TypeCase{"a.bin", "PK\3\4\x14\0"s, "application/zip"},
                    TypeCase{"a.js", "\x1F\x8B\x08\0"s, "application/gzip"},
                    TypeCase{"a.css", "wOF2\0\1\0\0"s, "font/woff2"},
                    TypeCase{"a.css", "wOFF\0\1\0\0"s, "font/woff"},
                    TypeCase{"a.bin", "\0\1\0\0\0\x0F\0\x80"s, "font/ttf"},
                    TypeCase{"a.bin", "OTTO\0\x0B\0\x80"s, "font/otf"},
                    TypeCase{"a.bin", "OggS\0\2\0\0"s, "audio/ogg"},
                    TypeCase{"a.bin", "ID3\4\0\0\0\0"s, "audio/mpeg"},
                    TypeCase{"a.bin", "\xFF\xFB\x90\x64"s, "audio/mpeg"},
                    TypeCase{"a.json",
                             "\0\0\0\x18"
                             "ftypmp42\0\0\0\0"s,
                             "video/mp4"},
                    TypeCase{"a.json",
                             "\0\0\0\x1C"
                             "ftypavif\0\0\0\0"s,
                             "image/avif"},
                    TypeCase{"a.json", "<?xml version=\"1.0\"?><a/>", "text/xml"},
                    TypeCase{"run.js", "#!/bin/sh\necho", "text/x-shellscript"},
                    TypeCase{"run", "#! /usr/bin/env bash\n", "text/x-shellscript"},
                    // A script for another interpreter is not a shell script.
                    TypeCase{"tool.mjs", "#!/usr/bin/env node\n", "text/javascript"},
                    TypeCase{"tool.js", "#!", "text/javascript"}));

// HTML is recognised by its opening, in any letter case, after white space or a
// byte-order mark, and only when the tag name ends there.
INSTANTIATE_TEST_SUITE_P(
    Html, ContentType,
    testing::Values(
        TypeCase{"locales/de.json", "<!DOCTYPE html>\r\n<html>", "text/html"},
        TypeCase{"a.css", "<!doctype HTML>", "text/html"},
        TypeCase{"a.txt", " \t\r\n\f<html lang=\"fr\">", "text/html"},
        TypeCase{"a.json", "\xEF\xBB\xBF<HEAD>", "text/html"},
        TypeCase{"a.js", "<script>x()</script>", "text/html"},
        TypeCase{"a.js", "<p>text", "text/html"}, TypeCase{"a.js", "<P class=x>", "text/html"},
        TypeCase{"a.js", "<div>", "text/html"}, TypeCase{"a.js", "<a href=x>", "text/html"},
        TypeCase{"a.js", "<br>", "text/html"}, TypeCase{"a.js", "<!-- note -->", "text/html"},
        TypeCase{"a.js", "<pre>", "text/javascript"}, TypeCase{"a.js", "<abbr>", "text/javascript"},
        TypeCase{"a.js", "<htmlx>", "text/javascript"},
        TypeCase{"a.js", "<html", "text/javascript"},
        TypeCase{"a.js", "x<html>", "text/javascript"},
        TypeCase{"a.css", "<!DOCTYPE svg>", "text/css"}));

// An ".svg" path takes the type of its extension, whatever the bytes.
INSTANTIATE_TEST_SUITE_P(Svg, ContentType,
                         testing::Values(TypeCase{"icon.svg", "<?xml version=\"1.0\"?><svg/>",
                                                  "image/svg+xml"},
                                         TypeCase{"icon.svg", "<html>", "image/svg+xml"},
                                         TypeCase{"icon.svg", png, "image/svg+xml"},
                                         TypeCase{"img/ICON.SVG", "<svg/>", "image/svg+xml"}));

// No signature: the text after the path's last "." decides.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ContentType,
    testing::Values(
        TypeCase{"css/styles.css", "body{}", "text/css"}, TypeCase{"a.less", "", "text/css"},
        TypeCase{"a.sass", "", "text/css"}, TypeCase{"a.styl", "", "text/css"},
        TypeCase{"a.csv", "a,b", "text/csv"}, TypeCase{"index.html", "plain words", "text/html"},
        TypeCase{"a.ico", "x", "image/vnd.microsoft.icon"},
        TypeCase{"js/app.js", "import x from './y.js';", "text/javascript"},
        TypeCase{"a.mjs", "", "text/javascript"},
        TypeCase{"locales/fr.json", "{\"a\":1}", "application/json"},
        TypeCase{"a.jsonld", "{}", "application/ld+json"}, TypeCase{"a.mp4", "x", "video/mp4"},
        TypeCase{"a.rtf", "x", "application/rtf"}, TypeCase{"notes.txt", "plain", "text/plain"},
        TypeCase{"a.bin", "x", "application/octet-stream"},
        TypeCase{"LOCALES/FR.JSON", "{}", "application/json"},
        // Unknown, empty or absent extension: the UI document's type.
        TypeCase{"archive.tar.gz", "x", "text/html"}, TypeCase{"js/app", "x", "text/html"},
        TypeCase{"a.", "x", "text/html"}, TypeCase{"", "", "text/html"},
        TypeCase{"v1.2/readme", "x", "text/html"}, TypeCase{"a.json.bak", "{}", "text/html"},
        TypeCase{"a.xml", "no declaration", "text/html"}));

TEST(SniffSignature, LeavesOrdinaryTextUnrecognised) {
    for (const std::string text :
         {"", "{\"lang\":\"fr\"}", "body { color: red }", "export const x = 1;", "OTTOman",
          "BZh9 text", "ID3 text", "BM text", "<", "<!", "#", "#!/usr/bin/env python3\n"}) {
        EXPECT_EQ(zavrek::sniff_signature(text), std::nullopt) << text;
    }
}

} // namespace
