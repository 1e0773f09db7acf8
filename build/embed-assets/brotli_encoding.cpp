#include "brotli_encoding.hpp"

#include <brotli/encode.h>

#include <memory>

namespace embed_assets {
namespace {

struct EncoderDeleter {
  void operator()(BrotliEncoderState* state) const { BrotliEncoderDestroyInstance(state); }
};

// Quality 1 (the two-pass fragment compressor) never refers to Brotli's built-in dictionary, which the
// Windows program's decoder leaves out to stay small. The pages grow by a few hundred bytes.
constexpr std::uint32_t quality = 1;
constexpr std::uint32_t window_bits = 22;

}  // namespace

// The streaming encoder, fed without a size hint, keeps the window it is given. The one-shot
// BrotliEncoderCompress does not: it writes an empty file as a stream that declares a 16-bit window.
std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder{
      BrotliEncoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!encoder || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, quality) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, window_bits) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LARGE_WINDOW, BROTLI_FALSE)) {
    return std::unexpected(std::string{"cannot set up the Brotli encoder"});
  }
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
  std::size_t available_in = bytes.size();
  const std::uint8_t* next_in = bytes.data();
  std::size_t written = 0;
  while (!BrotliEncoderIsFinished(encoder.get())) {
    if (written == out.size()) {
      out.resize(out.size() * 2);
    }
    std::size_t available_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in, &next_in,
                                     &available_out, &next_out, nullptr)) {
      return std::unexpected(std::string{"the Brotli encoder failed"});
    }
    written = out.size() - available_out;
  }
  out.resize(written);
  return out;
}

}  // namespace embed_assets
