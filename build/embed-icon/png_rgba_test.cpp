/*
 * Checks the PNG decoder against files built in memory, and once against the real icon.
 * test_pixels supplies repeatable pixels, filter_rows and deflate turn them into image data,
 * valid_parts puts that into a PngParts, and assemble writes the parts out as a file with matching
 * lengths and CRCs. The failure cases change the parts before assembling, or bytes of the finished
 * file, to reach a particular check in the decoder.
 */
#include "png_rgba.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using lumetra::embed_icon::decode_png_rgba;
using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(Bytes& out, const std::string& type, const Bytes& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put_u32(out, static_cast<std::uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
}

Bytes deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The forward filters of the PNG standard, so that the decoder's inverse is checked against them.
Bytes filter_rows(const Bytes& pixels, std::uint32_t width, const std::vector<std::uint8_t>& filters) {
  const std::size_t stride = std::size_t{width} * 4;
  Bytes raw;
  for (std::size_t y = 0; y * stride < pixels.size(); ++y) {
    // The filters repeat down the rows, so {0} covers them all and {4, 3, 2, 1} gives each of four
    // rows its own.
    const std::uint8_t filter = filters[y % filters.size()];
    raw.push_back(filter);
    for (std::size_t i = 0; i < stride; ++i) {
      const int x = pixels[y * stride + i];
      const int a = i >= 4 ? pixels[y * stride + i - 4] : 0;
      const int b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const int c = i >= 4 && y > 0 ? pixels[(y - 1) * stride + i - 4] : 0;
      // A filter number outside 1 to 4 predicts 0 and is still stored, which lets a test write
      // rows of type 5.
      const int predictor =
          filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
      // Wraps at 256: 3 - 10 is stored as 249, and the decoder's 249 + 10 wraps back to 3.
      raw.push_back(static_cast<std::uint8_t>(x - predictor));
    }
  }
  return raw;
}

// The defaults describe a valid 5 x 4 image except for idat, which valid_parts fills. Changing the
// size afterwards does not rebuild idat.
struct PngParts {
  std::uint32_t width = 5;
  std::uint32_t height = 4;
  std::uint8_t bit_depth = 8;
  std::uint8_t colour_type = 6;
  std::uint8_t interlace = 0;
  Bytes idat;  // the zlib stream
  std::size_t idat_pieces = 1;
  std::vector<std::pair<std::string, Bytes>> before_idat;
  std::vector<std::pair<std::string, Bytes>> between_idat;  // after the first piece
  std::vector<std::pair<std::string, Bytes>> after_idat;
};

// CRCs are computed over whatever the parts hold, so a wrong header field gets past the CRC check
// and meets the check meant for it.
Bytes assemble(const PngParts& parts) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put_u32(header, parts.width);
  put_u32(header, parts.height);
  header.insert(header.end(), {parts.bit_depth, parts.colour_type, 0, 0, parts.interlace});
  put_chunk(out, "IHDR", header);
  for (const auto& [type, data] : parts.before_idat) put_chunk(out, type, data);
  // Rounded up, so no more than idat_pieces chunks come out: 82 bytes in 3 pieces give 28, 28 and
  // 26. An empty idat makes piece 0, but the loop then never starts and the file has no IDAT
  // chunk.
  const std::size_t piece = (parts.idat.size() + parts.idat_pieces - 1) / parts.idat_pieces;
  for (std::size_t at = 0; at < parts.idat.size(); at += piece) {
    const auto end = std::min(parts.idat.size(), at + piece);
    put_chunk(out, "IDAT", Bytes(parts.idat.begin() + static_cast<std::ptrdiff_t>(at),
                                 parts.idat.begin() + static_cast<std::ptrdiff_t>(end)));
    if (at == 0)
      for (const auto& [type, data] : parts.between_idat) put_chunk(out, type, data);
  }
  for (const auto& [type, data] : parts.after_idat) put_chunk(out, type, data);
  put_chunk(out, "IEND", {});
  return out;
}

// Pixels that differ from their neighbours in every channel, so each predictor changes the stored bytes.
Bytes test_pixels(std::uint32_t width, std::uint32_t height) {
  Bytes pixels(std::size_t{width} * height * 4);
  // The fixed seed makes each call with the same size return the same pixels, so tests can call
  // again for the expected result.
  std::uint32_t state = 12345;
  for (auto& p : pixels) {
    state = state * 1103515245u + 12345u;
    p = static_cast<std::uint8_t>(state >> 16);
  }
  return pixels;
}

PngParts valid_parts(const std::vector<std::uint8_t>& filters = {0}) {
  PngParts parts;
  parts.idat = deflate(filter_rows(test_pixels(parts.width, parts.height), parts.width, filters));
  return parts;
}

TEST(DecodePngRgba, UndoesEveryFilterType) {
  // With one filter for all rows, each type also meets the first row, where the row above counts
  // as zero; the last case mixes types between rows.
  const std::vector<std::vector<std::uint8_t>> cases{{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1}};
  for (const auto& filters : cases) {
    auto image = decode_png_rgba(assemble(valid_parts(filters)));
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->width, 5u);
    EXPECT_EQ(image->height, 4u);
    EXPECT_EQ(image->pixels, test_pixels(5, 4)) << "first filter " << int{filters.front()};
  }
}

TEST(DecodePngRgba, JoinsSplitImageDataAndSkipsAncillaryChunks) {
  PngParts parts = valid_parts({4});
  parts.idat_pieces = 3;
  // The lower-case first letter marks both extra chunks as ancillary, so the decoder passes over
  // them; their contents are not examined.
  parts.before_idat = {{"tEXt", Bytes{'a', 0, 'b'}}};
  parts.after_idat = {{"tIME", Bytes(7)}};
  auto image = decode_png_rgba(assemble(parts));
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->pixels, test_pixels(5, 4));
}

TEST(DecodePngRgba, RejectsFilesItCannotReadExactly) {
  struct Case {
    std::string name;
    std::function<Bytes()> file;
    std::string error;
  };
  // Each entry spoils a file in one way and gives part of the error it must cause. The GIF entry
  // has 9 bytes, enough for the signature comparison to run. Byte 45 lies in the IDAT data, which
  // starts at 41 (8 for the signature, 25 for IHDR, 8 for length and type), and cutting 5 bytes
  // leaves 7 of IEND's 12. The valid image inflates to 84 bytes, so 10 is short and 200 is long.
  const std::vector<Case> cases{
      {"not a PNG", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}; }, "not a PNG file"},
      {"wrong CRC", [] { auto f = assemble(valid_parts()); f[45] ^= 1; return f; }, "wrong CRC"},
      {"truncated file", [] { auto f = assemble(valid_parts()); f.resize(f.size() - 5); return f; },
       "file ends inside a chunk"},
      {"data after IEND", [] { auto f = assemble(valid_parts()); f.push_back(0); return f; }, "data after IEND"},
      {"RGB pixels", [] { auto p = valid_parts(); p.colour_type = 2; return assemble(p); }, "not 8-bit RGBA"},
      {"16-bit pixels", [] { auto p = valid_parts(); p.bit_depth = 16; return assemble(p); }, "not 8-bit RGBA"},
      {"interlaced", [] { auto p = valid_parts(); p.interlace = 1; return assemble(p); }, "interlaced"},
      {"zero width", [] { auto p = valid_parts(); p.width = 0; return assemble(p); }, "out of range"},
      {"huge height", [] { auto p = valid_parts(); p.height = 1u << 30; return assemble(p); }, "out of range"},
      {"no image data", [] { auto p = valid_parts(); p.idat.clear(); return assemble(p); }, "no IDAT"},
      {"IDAT chunks apart", [] { auto p = valid_parts(); p.idat_pieces = 2; p.between_idat = {{"tEXt", {}}};
                                 return assemble(p); }, "not consecutive"},
      {"unknown critical chunk", [] { auto p = valid_parts(); p.before_idat = {{"ABCD", {}}}; return assemble(p); },
       "unsupported critical chunk ABCD"},
      {"short image data", [] { auto p = valid_parts(); p.idat = deflate(Bytes(10)); return assemble(p); },
       "shorter than the image"},
      {"long image data", [] { auto p = valid_parts(); p.idat = deflate(Bytes(200)); return assemble(p); },
       "longer than the image"},
      {"cut zlib stream", [] { auto p = valid_parts(); p.idat.resize(p.idat.size() / 2); return assemble(p); },
       "truncated"},
      {"not zlib", [] { auto p = valid_parts(); p.idat = Bytes(20, 0xFF); return assemble(p); },
       "not a valid zlib stream"},
      {"unknown filter", [] { auto p = valid_parts(); p.idat = deflate(filter_rows(test_pixels(5, 4), 5, {5}));
                              // The data has the right length, so inflating succeeds and only
                              // unfilter objects.
                              return assemble(p); }, "unknown filter type 5"},
  };
  for (const auto& c : cases) {
    auto image = decode_png_rgba(c.file());
    ASSERT_FALSE(image.has_value()) << c.name;
    // A partial match, because some messages also carry an offset or a size.
    EXPECT_NE(image.error().find(c.error), std::string::npos) << c.name << ": " << image.error();
  }
}

TEST(DecodePngRgba, ReadsTheApplicationIcon) {
  std::ifstream file(LUMETRA_ICON_PNG, std::ios::binary);
  ASSERT_TRUE(file) << LUMETRA_ICON_PNG;
  auto image = decode_png_rgba(Bytes{std::istreambuf_iterator<char>(file), {}});
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->width, 32u);
  EXPECT_EQ(image->height, 32u);
  // 32 * 32 pixels of 4 bytes.
  EXPECT_EQ(image->pixels.size(), 4096u);
}

}  // namespace
