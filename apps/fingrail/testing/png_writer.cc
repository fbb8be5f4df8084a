/*
 * Encodes RGB pixels as an uncompressed PNG. Each row is prefixed with a no-filter byte. The rows
 * are wrapped in stored deflate blocks, followed by an Adler-32 checksum. The IHDR, IDAT and IEND
 * chunks are each written with a big-endian length and a CRC-32 over the type and data.
 */
#include "apps/fingrail/testing/png_writer.h"

#include <array>

namespace fg::testing {
namespace {

uint32_t Crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  // The CRC-32 is computed one byte at a time from `from` to the end.
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, uint32_t v) {
  // Writes the value big-endian, most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The CRC starts after the length, so it covers only the type and the data.
  const size_t start = out.size();
  out += type;
  out += data;
  Put32(out, Crc32(out, start));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
  std::string raw;
  // `rgb` must hold width*3*height bytes; each row adds one filter byte.
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3, width * 3);
  }
  std::string z = "\x78\x01";
  // The Adler-32 sums are taken over the raw scanlines, filter bytes included.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // Splits the data into stored blocks of at most 65535 bytes. 400x200 gives 240200 bytes: three
  // full blocks and a final one of 43595. With height 0, one empty final block is written, then
  // the loop breaks.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // Only the block that reaches the end is marked final.
    z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    // A stored block's length is followed by its ones' complement.
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    if (raw.empty()) break;
  }
  Put32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header += "\x08\x02";                          // 8 bits, RGB
  header += std::string("\0\0\0", 3);            // deflate, adaptive filters, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace fg::testing
