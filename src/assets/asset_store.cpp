/*
 * Finds a key by bisection in the generated table and decompresses its stream into a new string on
 * every call. Nothing is cached, so repeated requests repeat the work. An absent key and a broken
 * stream both give nullopt, so a caller cannot tell them apart.
 */
#include "assets/asset_store.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace zavrek::assets {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The whole stream must decode, and nothing may follow it: anything else means
// the stored bytes are not what the packer wrote.
std::optional<std::string> decompress(const unsigned char* data, std::size_t size) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }

    std::string out;
    // At least one byte, because doubling an empty buffer would never grow it. A 100-byte stream
    // holding 350 bytes goes through 100, 200 and 400.
    out.resize(std::max<std::size_t>(size, 1));
    std::size_t available_in = size;
    const uint8_t* next_in = data;
    std::size_t total_out = 0;
    for (;;) {
        std::size_t available_out = out.size() - total_out;
        // Worked out afresh each round, since resize may have moved the buffer.
        auto* next_out = reinterpret_cast<uint8_t*>(out.data() + total_out);
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        total_out = out.size() - available_out;
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0) {
                return std::nullopt;
            }
            out.resize(total_out);
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            out.resize(out.size() * 2);
            break;
        // The first call already had the whole stream, so wanting more input means it is cut
        // short.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<std::string> get(std::string_view key) {
    const auto table = entries();
    const auto found = std::lower_bound(
        table.begin(), table.end(), key,
        [](const Entry& entry, std::string_view wanted) { return entry.key < wanted; });
    // lower_bound stops at the first key not less than the wanted one, which may be a different
    // key.
    if (found == table.end() || found->key != key) {
        return std::nullopt;
    }
    return decompress(found->data, found->size);
}

} // namespace zavrek::assets
