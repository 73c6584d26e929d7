// Build-time tool: compresses every file of a staged frontend folder into one
// brotli stream each and writes a C++ source holding them as one constant table,
// sorted by key so that lookups can bisect.
//
//   zavrek_asset_packer <folder> <output.cpp> [--verbatim <relative path>]...
//
// --verbatim stores a file's bytes as its stream without compressing them; the
// tests use it to plant a stream that does not decompress.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct PackedFile {
    std::string key;
    std::string stream;
    std::size_t original_size = 0;
};

// Every stream of the store uses a 22-bit window, so that any decoder with a
// 4 MiB window can read it.
constexpr int window_bits = 22;

// Quality 11 gives the smallest streams; the large, already compressed files
// (the JPEG logo) gain nothing from it and would cost seconds of every build.
constexpr int text_quality = 11;
constexpr int large_file_quality = 9;
constexpr std::size_t large_file_size = 512 * 1024;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& bytes) {
    const int quality = bytes.size() >= large_file_size ? large_file_quality : text_quality;
    BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    if (encoder == nullptr) {
        throw std::runtime_error("cannot create a brotli encoder");
    }
    BrotliEncoderSetParameter(encoder, BROTLI_PARAM_QUALITY, quality);
    BrotliEncoderSetParameter(encoder, BROTLI_PARAM_LGWIN, window_bits);
    BrotliEncoderSetParameter(encoder, BROTLI_PARAM_SIZE_HINT,
                              static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), 1u << 30)));

    std::string out;
    std::size_t available_in = bytes.size();
    auto* next_in = reinterpret_cast<const uint8_t*>(bytes.data());
    bool ok = true;
    while (ok) {
        uint8_t chunk[1 << 16];
        std::size_t available_out = sizeof chunk;
        uint8_t* next_out = chunk;
        ok = BrotliEncoderCompressStream(encoder, BROTLI_OPERATION_FINISH, &available_in, &next_in,
                                         &available_out, &next_out, nullptr) == BROTLI_TRUE;
        out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
        if (BrotliEncoderIsFinished(encoder)) {
            break;
        }
    }
    BrotliEncoderDestroyInstance(encoder);
    if (!ok) {
        throw std::runtime_error("brotli compression failed");
    }
    return out;
}

std::vector<PackedFile> pack_folder(const fs::path& folder, const std::set<std::string>& verbatim) {
    std::vector<PackedFile> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) {
            continue;
        }
        const std::string relative = item.path().lexically_relative(folder).generic_string();
        std::string bytes = read_file(item.path());
        PackedFile file;
        file.key = "/" + relative;
        file.original_size = bytes.size();
        file.stream = verbatim.contains(relative) ? std::move(bytes) : compress(bytes);
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(),
              [](const PackedFile& a, const PackedFile& b) { return a.key < b.key; });
    return files;
}

// Octal escapes of a fixed three digits cannot run into the character after
// them, and a string literal compiles far faster than a braced list of numbers.
void write_string_literal(std::ostream& out, const std::string& bytes) {
    constexpr std::size_t line_length = 120;
    std::size_t column = 0;
    out << "\n    \"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (column >= line_length) {
            out << "\"\n    \"";
            column = 0;
        }
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
            out << c;
            column += 1;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out << escape;
            column += 4;
        }
    }
    out << "\"";
}

void write_cpp_string(std::ostream& out, const std::string& text) {
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
            out << c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out << escape;
        }
    }
    out << '"';
}

std::string table_source(const std::vector<PackedFile>& files) {
    std::ostringstream out;
    out << "// Generated by zavrek_asset_packer. Do not edit.\n"
           "#include \"asset_store.hpp\"\n\n"
           "#include <string_view>\n\n"
           "namespace zavrek::assets {\n"
           "namespace {\n\n"
           "using namespace std::string_view_literals;\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        // One byte more than the stream for the literal's terminating zero,
        // which is not part of the entry.
        out << "// " << file.key << ": " << file.original_size << " bytes\n"
            << "const unsigned char stream_" << i << "[" << file.stream.size() + 1 << "] =";
        write_string_literal(out, file.stream);
        out << ";\n\n";
    }
    out << "const Entry table[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out << "    {";
        write_cpp_string(out, files[i].key);
        out << "sv, stream_" << i << ", " << files[i].stream.size() << "},\n";
    }
    out << "};\n\n"
           "} // namespace\n\n"
           "std::span<const Entry> entries() {\n"
           "    return table;\n"
           "}\n\n"
           "} // namespace zavrek::assets\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: zavrek_asset_packer <folder> <output.cpp> [--verbatim <path>]...\n";
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path output = argv[2];
    std::set<std::string> verbatim;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--verbatim" && i + 1 < argc) {
            verbatim.insert(argv[++i]);
        } else {
            std::cerr << "zavrek_asset_packer: unexpected argument " << argv[i] << "\n";
            return 2;
        }
    }

    try {
        if (!fs::is_directory(folder)) {
            throw std::runtime_error(folder.string() + " is not a folder");
        }
        const auto files = pack_folder(folder, verbatim);
        if (files.empty()) {
            throw std::runtime_error(folder.string() + " holds no files");
        }
        for (const auto& name : verbatim) {
            const bool found = std::any_of(files.begin(), files.end(), [&](const PackedFile& f) {
                return f.key == "/" + name;
            });
            if (!found) {
                throw std::runtime_error("--verbatim names no file: " + name);
            }
        }
        const std::string source = table_source(files);

        // Written beside the output and renamed, so that an interrupted build
        // never leaves a half-written table behind.
        const fs::path partial = output.string() + ".partial";
        fs::create_directories(output.parent_path());
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << source;
            if (!out.flush()) {
                throw std::runtime_error("cannot write " + partial.string());
            }
        }
        fs::rename(partial, output);

        std::size_t original = 0;
        std::size_t packed = 0;
        for (const auto& file : files) {
            original += file.original_size;
            packed += file.stream.size();
        }
        std::cout << "zavrek_asset_packer: " << files.size() << " files, " << original
                  << " bytes -> " << packed << " bytes\n";
    } catch (const std::exception& error) {
        std::cerr << "zavrek_asset_packer: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
