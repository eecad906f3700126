/*
 * Reads and writes PNG files without a library. decode walks the chunks after the signature and
 * gathers the header, palette, transparency and all image data. It then inflates the data into
 * filtered rows, unfilters each Adam7 pass (or the single whole-image pass), and scatters the
 * pixels into a premultiplied Bitmap. encode turns pixels into unfiltered straight-alpha RGBA
 * rows, compresses them with its own fixed-Huffman deflate, and wraps them in IHDR, IDAT and IEND
 * chunks with CRCs.
 */
#include "engine/media/PngCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/format/Inflater.h"
#include "engine/render/Pixel.h"

// Index:
//   checksums and bit output
//   decoding: chunks, unfiltering, pixel formats, Adam7
//   encoding: rows, a one-probe LZ77 with the fixed Huffman codes

namespace engine::media {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// ---- checksums and bit output ------------------------------------------

const std::array<uint32_t, 256>& crcTable() {
  // The CRC-32 table that PNG chunks use, built once on the first call.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// Inverting before and after lets a previous result be passed as crc to continue over more bytes.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = crcTable()[(crc ^ p[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// Packs bit fields least significant bit first, as deflate orders them. Up to seven bits wait in
// buffer until flush pads them out.
struct BitWriter {
  std::vector<uint8_t>& out;
  uint32_t buffer = 0;
  int count = 0;
  void put(uint32_t bits, int n) {
    buffer |= bits << count;
    count += n;
    while (count >= 8) {
      out.push_back(uint8_t(buffer));
      buffer >>= 8;
      count -= 8;
    }
  }
  // Huffman codes go most significant bit first.
  void putCode(uint32_t code, int n) {
    // Reverses the n low bits, so code 110 with n 3 is put as 011 and the code's first bit is
    // written first.
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
    put(r, n);
  }
  void flush() {
    if (count > 0) out.push_back(uint8_t(buffer));
    buffer = 0;
    count = 0;
  }
};

// ---- decoding ----------------------------------------------------------

uint8_t paeth(int a, int b, int c) {
  // Picks the neighbour nearest a+b-c, with ties going to a, then b. For example, a 10, b 20, c 15
  // gives p 15 and picks c.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the filters in place, left to right, so row[i - bpp] is already restored when it is used.
// Each row is a filter byte plus rowBytes; neighbours off the edge or above the first row count as
// 0.
bool unfilter(uint8_t* data, size_t rowBytes, uint32_t rows, size_t bpp, std::string& error) {
  const uint8_t* prev = nullptr;
  for (uint32_t y = 0; y < rows; ++y) {
    uint8_t* line = data + size_t(y) * (rowBytes + 1);
    uint8_t filter = line[0];
    uint8_t* row = line + 1;
    for (size_t i = 0; i < rowBytes; ++i) {
      int a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0, c = prev && i >= bpp ? prev[i - bpp] : 0;
      switch (filter) {
      case 0: break;
      case 1: row[i] = uint8_t(row[i] + a); break;
      case 2: row[i] = uint8_t(row[i] + b); break;
      case 3: row[i] = uint8_t(row[i] + ((a + b) >> 1)); break;
      case 4: row[i] = uint8_t(row[i] + paeth(a, b, c)); break;
      default: error = "PNG row has an unknown filter"; return false;
      }
    }
    prev = row;
  }
  return true;
}

struct Header {
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, colorType = 0, interlace = 0;
  int channels() const {
    switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    }
    return 0;
  }
};

// Reads sample i of a row at the header's bit depth, scaled to 0..255
// (palette indices are returned as they are).
uint32_t sample(const uint8_t* row, size_t i, const Header& h) {
  switch (h.depth) {
  // Only the high byte of a 16-bit sample is kept; sample16 gives the full value where a
  // transparency key needs it.
  case 16: return row[i * 2];
  case 8: return row[i];
  default: {
    size_t bit = i * h.depth;
    // Sub-byte samples are packed from the high bits down: at depth 2, sample 1 sits in bits 5-4
    // of byte 0.
    uint32_t v = (row[bit / 8] >> (8 - h.depth - bit % 8)) & ((1u << h.depth) - 1);
    // Grey values stretch to 0..255, so depth 2 value 2 becomes 170; palette indices stay raw.
    return h.colorType == 3 ? v : v * 255 / ((1u << h.depth) - 1);
  }
  }
}

uint32_t sample16(const uint8_t* row, size_t i) { return uint32_t(row[i * 2]) << 8 | row[i * 2 + 1]; }

} // namespace

bool PngCodec::isPng(std::span<const uint8_t> data) {
  return data.size() >= 8 && std::memcmp(data.data(), kSignature, 8) == 0;
}

bool PngCodec::decode(std::span<const uint8_t> file, render::Bitmap& out, std::string& error) {
  if (!isPng(file)) {
    error = "not a PNG file";
    return false;
  }
  Header h;
  std::vector<uint8_t> idat;
  std::array<uint32_t, 256> palette{};
  size_t paletteSize = 0;
  bool hasKey = false;
  uint32_t key[3] = {0, 0, 0};
  size_t pos = 8;
  bool ended = false;
  while (!ended) {
    // pos never passes the end, since each chunk is checked to fit before pos moves past it. 12
    // covers the length, type and CRC fields.
    if (file.size() - pos < 12) {
      error = "PNG data ends inside a chunk";
      return false;
    }
    uint32_t length = be32(&file[pos]);
    // Comparing against what is left keeps a huge declared length from overflowing an addition.
    if (length > file.size() - pos - 12) {
      error = "PNG chunk runs past the end of the data";
      return false;
    }
    const uint8_t* type = &file[pos + 4];
    const uint8_t* body = &file[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length < 13) {
        error = "PNG header is too short";
        return false;
      }
      h.width = be32(body);
      h.height = be32(body + 4);
      h.depth = body[8];
      h.colorType = body[9];
      h.interlace = body[12];
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      // Entries beyond 256 and a trailing partial entry are ignored.
      paletteSize = std::min<size_t>(length / 3, 256);
      for (size_t i = 0; i < paletteSize; ++i) {
        palette[i] = render::pixel::pack(255, body[i * 3], body[i * 3 + 1], body[i * 3 + 2]);
      }
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      // tRNS uses the colour type from an IHDR seen before it. For palettes it sets the alpha byte
      // by index, and other entries keep PLTE's opaque alpha.
      if (h.colorType == 3) {
        for (size_t i = 0; i < std::min<size_t>(length, 256); ++i) palette[i] = (palette[i] & 0xFFFFFF) | uint32_t(body[i]) << 24;
      } else if (h.colorType == 0 && length >= 2) {
        hasKey = true;
        key[0] = key[1] = key[2] = uint32_t(body[0]) << 8 | body[1];
      } else if (h.colorType == 2 && length >= 6) {
        hasKey = true;
        for (int c = 0; c < 3; ++c) key[c] = uint32_t(body[c * 2]) << 8 | body[c * 2 + 1];
      }
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // All IDAT chunks are joined into one zlib stream, capped at 512 MiB in total.
      if (idat.size() + length > (512u << 20)) {
        error = "PNG image data is too large";
        return false;
      }
      idat.insert(idat.end(), body, body + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
    pos += size_t(length) + 12;
  }
  const int channels = h.channels();
  // Depths 8 and 16 are accepted for every colour type, but 1, 2 and 4 only for grey and palette.
  bool depthOk = h.depth == 8 || h.depth == 16 ||
                 ((h.colorType == 0 || h.colorType == 3) && (h.depth == 1 || h.depth == 2 || h.depth == 4));
  if (channels == 0 || !depthOk || (h.colorType == 3 && h.depth == 16) || h.interlace > 1) {
    error = "PNG pixel format is not supported";
    return false;
  }
  // Limits are checked before any row or pixel memory is sized from the header.
  if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide ||
      uint64_t(h.width) * h.height > kMaxPixels) {
    error = "PNG size is out of range";
    return false;
  }
  // bpp is the filter's byte distance to the left pixel, at least 1 for packed pixels. For
  // example, 16-bit RGB gives 48 bits and bpp 6.
  const size_t bitsPerPixel = size_t(channels) * h.depth;
  const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
  auto rowBytesFor = [&](uint32_t w) { return (size_t(w) * bitsPerPixel + 7) / 8; };

  // Adam7 passes, or one pass of the whole image.
  struct Pass { uint32_t x0, y0, dx, dy; };
  // Each pass takes pixels from (x0, y0) every dx columns and dy rows.
  static constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
  const Pass* passes = h.interlace ? kAdam7 : kWhole;
  const int passCount = h.interlace ? 7 : 1;
  size_t expected = 0;
  for (int p = 0; p < passCount; ++p) {
    uint32_t pw = (h.width - passes[p].x0 + passes[p].dx - 1) / passes[p].dx;
    uint32_t ph = (h.height - passes[p].y0 + passes[p].dy - 1) / passes[p].dy;
    // A pass starting past a narrow or short image adds nothing: width 3 skips the second pass, at
    // x0 4. Each pass row costs one extra filter byte.
    if (h.width > passes[p].x0 && h.height > passes[p].y0) expected += (rowBytesFor(pw) + 1) * ph;
  }
  std::vector<uint8_t> raw;
  const char* why = nullptr;
  auto status = format::Inflater::inflateAll(idat, raw, expected, &why);
  if ((status != format::Inflater::Status::Finished && status != format::Inflater::Status::OutputFull) ||
      raw.size() < expected) {
    error = std::string("PNG image data is damaged") + (why && *why ? ": " : "") + (why ? why : "");
    return false;
  }

  out.width = int(h.width);
  out.height = int(h.height);
  out.pixels.assign(size_t(h.width) * h.height, 0);
  bool opaque = true;
  size_t offset = 0;
  for (int p = 0; p < passCount; ++p) {
    const Pass& ps = passes[p];
    if (h.width <= ps.x0 || h.height <= ps.y0) continue;
    uint32_t pw = (h.width - ps.x0 + ps.dx - 1) / ps.dx;
    uint32_t ph = (h.height - ps.y0 + ps.dy - 1) / ps.dy;
    size_t rowBytes = rowBytesFor(pw);
    if (!unfilter(raw.data() + offset, rowBytes, ph, bpp, error)) return false;
    for (uint32_t y = 0; y < ph; ++y) {
      const uint8_t* row = raw.data() + offset + size_t(y) * (rowBytes + 1) + 1;
      // Pass pixel (x, y) lands at (x0 + x*dx, y0 + y*dy); pass 4 pixel (1, 1) goes to (6, 4).
      uint32_t* dst = out.pixels.data() + size_t(ps.y0 + y * ps.dy) * h.width;
      for (uint32_t x = 0; x < pw; ++x) {
        uint32_t r, g, b, a = 255;
        size_t s = size_t(x) * size_t(channels);
        switch (h.colorType) {
        case 0:
          r = g = b = sample(row, s, h);
          // The key is in raw sample units, so packed grey is scaled back first: depth 2 value 170
          // gives 170*3/255 = 2.
          if (hasKey && (h.depth == 16 ? sample16(row, s) : sample(row, s, h) * ((1u << h.depth) - 1) / 255) == key[0]) a = 0;
          break;
        case 2:
          r = sample(row, s, h); g = sample(row, s + 1, h); b = sample(row, s + 2, h);
          if (hasKey && h.depth == 16 && sample16(row, s) == key[0] && sample16(row, s + 1) == key[1] && sample16(row, s + 2) == key[2]) a = 0;
          if (hasKey && h.depth == 8 && r == key[0] && g == key[1] && b == key[2]) a = 0;
          break;
        case 3: {
          uint32_t i = sample(row, s, h);
          // An index past the palette reads as opaque black.
          uint32_t c = i < paletteSize ? palette[i] : 0xFF000000u;
          a = c >> 24; r = (c >> 16) & 255; g = (c >> 8) & 255; b = c & 255;
          break;
        }
        case 4: r = g = b = sample(row, s, h); a = sample(row, s + 1, h); break;
        default: r = sample(row, s, h); g = sample(row, s + 1, h); b = sample(row, s + 2, h); a = sample(row, s + 3, h); break;
        }
        if (a != 255) opaque = false;
        dst[ps.x0 + x * ps.dx] = render::pixel::premultiply({uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)});
      }
    }
    offset += (rowBytes + 1) * ph;
  }
  out.opaque = opaque;
  return true;
}

// ---- encoding ----------------------------------------------------------

namespace {

// Deflate's base values and extra-bit counts for the length symbols and the 30 distance codes.
constexpr uint16_t kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Writes a symbol with deflate's fixed Huffman codes, so 65 becomes 0x71 in 8 bits and 144-255
// take 9 bits.
void putLiteral(BitWriter& w, uint32_t sym) {
  if (sym < 144) w.putCode(0x30 + sym, 8);
  else if (sym < 256) w.putCode(0x190 + sym - 144, 9);
  else if (sym < 280) w.putCode(sym - 256, 7);
  else w.putCode(0xC0 + sym - 280, 8);
}

// One fixed-Huffman block over all of `data`, with a single hash probe
// per position: quick, and plenty for frames with large flat areas.
std::vector<uint8_t> deflateZlib(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  BitWriter w{out};
  w.put(1, 1);  // final block
  w.put(1, 2);  // fixed codes
  constexpr size_t kHashSize = 1 << 15;
  // head holds the latest position seen for each 3-byte hash, or -1 for none.
  std::vector<int64_t> head(kHashSize, -1);
  const size_t n = data.size();
  auto hash = [&](size_t i) { return (uint32_t(data[i]) << 10 ^ uint32_t(data[i + 1]) << 5 ^ data[i + 2]) & (kHashSize - 1); };
  size_t i = 0;
  while (i < n) {
    size_t bestLen = 0, bestDist = 0;
    if (i + 3 <= n) {
      uint32_t hv = hash(i);
      int64_t cand = head[hv];
      head[hv] = int64_t(i);
      // Candidates outside deflate's 32 KiB window are skipped. A hash hit is only a guess, so the
      // bytes are compared.
      if (cand >= 0 && i - size_t(cand) <= 32768) {
        size_t len = 0, limit = std::min<size_t>(258, n - i);
        while (len < limit && data[size_t(cand) + len] == data[i + len]) ++len;
        if (len >= 3) {
          bestLen = len;
          bestDist = i - size_t(cand);
        }
      }
    }
    if (bestLen == 0) {
      putLiteral(w, data[i]);
      ++i;
      continue;
    }
    // Picks the largest base not above the length: 20 gives base 19 at index 12, which is symbol
    // 269 with 2 extra bits holding 1.
    int lc = 28;
    while (kLengthBase[lc] > bestLen) --lc;
    putLiteral(w, 257 + uint32_t(lc));
    w.put(uint32_t(bestLen - kLengthBase[lc]), kLengthExtra[lc]);
    int dc = 29;
    while (kDistBase[dc] > bestDist) --dc;
    // Fixed distance codes are plain 5-bit values: distance 100 gives code 13 (base 97) and 5
    // extra bits holding 3.
    w.putCode(uint32_t(dc), 5);
    w.put(uint32_t(bestDist - kDistBase[dc]), kDistExtra[dc]);
    // Index the skipped positions sparsely to stay fast.
    for (size_t k = i + 1; k < i + bestLen && k + 3 <= n; k += 4) head[hash(k)] = int64_t(k);
    i += bestLen;
  }
  putLiteral(w, 256);
  w.flush();
  // Adler-32 of the uncompressed bytes, appended big-endian as the zlib trailer.
  uint32_t a = 1, b = 0;
  for (uint8_t c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBe32(out, b << 16 | a);
  return out;
}

// The CRC covers the type and body but not the length, so start is taken after the length is
// written.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  putBe32(out, uint32_t(body.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  putBe32(out, crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<uint8_t> PngCodec::encode(int width, int height, const uint32_t* pixels) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(width) * size_t(height) * 4 + size_t(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      render::Rgba c = render::pixel::unpremultiply(pixels[size_t(y) * size_t(width) + size_t(x)]);
      raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
    }
  }
  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> ihdr;
  putBe32(ihdr, uint32_t(width));
  putBe32(ihdr, uint32_t(height));
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods all 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  putChunk(out, "IHDR", ihdr);
  putChunk(out, "IDAT", deflateZlib(raw));
  putChunk(out, "IEND", {});
  return out;
}

} // namespace engine::media
