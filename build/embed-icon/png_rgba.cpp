/*
 * Turns the bytes of a PNG into plain RGBA pixels, or into a text saying what is wrong with it.
 * decode_png_rgba first cuts the whole file into chunks and checks their CRCs, then reads the size
 * and format from the header chunk, joins the image data and hands it to inflate_exactly and
 * unfilter. Each stage relies on what the one before has checked: the header fixes the exact
 * inflated size, and that size lets unfilter index rows without further tests.
 */
#include "png_rgba.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ranges>
#include <string_view>

namespace lumetra::embed_icon {
namespace {

constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t bytes_per_pixel = 4;
// Far above any icon, low enough that a corrupt header cannot ask for gigabytes.
constexpr std::uint32_t max_side = 4096;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// Big-endian, as PNG stores its integers: 00 00 01 00 gives 256. The span must hold four bytes;
// widening each byte first keeps the shift by 24 out of signed arithmetic.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Both members point into the file's bytes, so a chunk must not outlive them.
struct Chunk {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

std::expected<std::vector<std::uint8_t>, std::string> inflate_exactly(std::span<const std::uint8_t> stream,
                                                                      std::size_t expected_size) {
  std::vector<std::uint8_t> out(expected_size);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return fail("cannot start zlib");
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call is enough, since all the input and room for the expected output are there. The buffer
  // never grows, so a stream cannot unpack to more than the header announced.
  const int status = inflate(&z, Z_FINISH);
  const std::size_t produced = expected_size - z.avail_out;
  inflateEnd(&z);
  if (status == Z_STREAM_END) {
    if (produced != expected_size) return fail("image data is shorter than the image");
    return out;
  }
  // With Z_FINISH a stream that has not ended reports Z_BUF_ERROR: either the image is full and data is
  // left over, or the input ran out first.
  if (status == Z_BUF_ERROR) return fail(produced == expected_size ? "image data is longer than the image"
                                                                   : "image data is truncated");
  return fail("image data is not a valid zlib stream");
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. With a = 10, b = 20, c = 15
// the target is 15, the distances are 5, 5 and 0, and c wins. The sums need int, as the target can
// lie between -255 and 510.
std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the per-row filters in place; `raw` holds one filter byte before each row.
std::expected<std::vector<std::uint8_t>, std::string> unfilter(std::span<const std::uint8_t> raw,
                                                               std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = std::size_t{width} * bytes_per_pixel;
  std::vector<std::uint8_t> pixels(stride * height);
  const std::vector<std::uint8_t> zero_row(stride);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &pixels[y * stride];
    const std::uint8_t* up = y == 0 ? zero_row.data() : row - stride;
    for (std::size_t i = 0; i < stride; ++i) {
      // a and c are zero for the first pixel of a row. a comes from the bytes already restored in
      // this row, not from the input, so the loop must run left to right.
      const std::uint8_t a = i >= bytes_per_pixel ? row[i - bytes_per_pixel] : 0;
      const std::uint8_t b = up[i];
      const std::uint8_t c = i >= bytes_per_pixel ? up[i - bytes_per_pixel] : 0;
      std::uint8_t predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = static_cast<std::uint8_t>((a + b) / 2); break;
        case 4: predictor = paeth(a, b, c); break;
        default: return fail("row " + std::to_string(y) + " has unknown filter type " + std::to_string(filter));
      }
      // The sum wraps at 256, undoing the encoder's wrapped subtraction: 250 + 10 gives 4.
      row[i] = static_cast<std::uint8_t>(in[i] + predictor);
    }
  }
  return pixels;
}

}  // namespace

std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> file) {
  if (file.size() < signature.size() || !std::equal(signature.begin(), signature.end(), file.begin()))
    return fail("not a PNG file");

  std::vector<Chunk> chunks;
  std::size_t at = signature.size();
  while (true) {
    // The 12 bytes are the length, type and CRC around a chunk's data. at never passes the end of
    // the file, so the subtraction cannot wrap, and comparing length with what remains avoids a
    // sum that could.
    if (file.size() - at < 12) return fail("file ends inside a chunk");
    const std::uint32_t length = read_u32(file.subspan(at, 4));
    if (length > file.size() - at - 12) return fail("file ends inside a chunk");
    const auto type_and_data = file.subspan(at + 4, 4 + std::size_t{length});
    if (crc_of(type_and_data) != read_u32(file.subspan(at + 8 + length, 4)))
      return fail("chunk at offset " + std::to_string(at) + " has a wrong CRC");
    const std::string_view type(reinterpret_cast<const char*>(type_and_data.data()), 4);
    chunks.push_back({type, type_and_data.subspan(4)});
    at += 12 + std::size_t{length};
    if (type == "IEND") break;
  }
  if (at != file.size()) return fail("data after IEND");

  const Chunk& header = chunks.front();
  if (header.type != "IHDR" || header.data.size() != 13) return fail("first chunk is not IHDR");
  RgbaImage image;
  image.width = read_u32(header.data.subspan(0, 4));
  image.height = read_u32(header.data.subspan(4, 4));
  if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side)
    return fail("image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " is out of range");
  const auto format = header.data.subspan(8);
  if (format[0] != 8 || format[1] != 6) return fail("pixels are not 8-bit RGBA (colour type 6)");
  if (format[2] != 0 || format[3] != 0) return fail("unknown compression or filter method");
  if (format[4] != 0) return fail("interlaced images are not supported");

  // IDAT chunks must follow one another; together they form one zlib stream.
  std::vector<std::uint8_t> stream;
  bool image_data_ended = false;
  for (const Chunk& chunk : chunks | std::views::drop(1)) {
    if (chunk.type == "IDAT") {
      if (image_data_ended) return fail("IDAT chunks are not consecutive");
      stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    } else {
      // Chunks before the first image data leave the flag alone; the first other chunk after it
      // sets it, and a later IDAT is then refused.
      if (!stream.empty()) image_data_ended = true;
      // An unknown critical chunk (upper-case first letter) may change how the image reads.
      if (chunk.type != "IEND" && (chunk.type[0] & 0x20) == 0)
        return fail("unsupported critical chunk " + std::string(chunk.type));
    }
  }
  if (stream.empty()) return fail("no IDAT chunk");

  // One filter byte precedes each row: a 5 x 4 image gives (20 + 1) * 4 = 84. max_side keeps the
  // largest case near 67 MB.
  const std::size_t raw_size = (std::size_t{image.width} * bytes_per_pixel + 1) * image.height;
  auto raw = inflate_exactly(stream, raw_size);
  if (!raw) return std::unexpected(raw.error());
  auto pixels = unfilter(*raw, image.width, image.height);
  if (!pixels) return std::unexpected(pixels.error());
  image.pixels = std::move(*pixels);
  return image;
}

}  // namespace lumetra::embed_icon
