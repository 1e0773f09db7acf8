#include "core/assets/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shell::detail {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// Text compresses about four to one; starting there means one allocation for a typical page and a
// few doublings at worst.
constexpr std::size_t first_guess_ratio = 4;
constexpr std::size_t smallest_buffer = 1024;

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  const Decoder decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(std::max(smallest_buffer, stream.size() * first_guess_ratio));
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    // Bytes after the end of the stream mean the value is not the one stream it should be; needing
    // more input after all of it was given means the stream is cut short.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
      return std::nullopt;
    }
    out.resize(written);
    return out;
  }
}

}  // namespace shell::detail
