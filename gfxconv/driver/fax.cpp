// The CCITT bilevel coders: the one-dimensional Group 3 (and modified Huffman)
// decoder, the two-dimensional Group 4 decoder with its uncompressed mode, and the
// one-dimensional Group 3 writer. They serve the raw fax files ("fax", "gp3",
// "gp4") and the CCITT strips of TIFF files. In the image a set bit is black; in
// the code streams every row starts with a white run.
#include "fax.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvtimage.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"

namespace {

// The one-dimensional codes: terminating codes of runs 0 to 63, then the makeup
// codes of 64 to 1728 in steps of 64.
const char* const kWhiteCodes[] = {
    "00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111", "10011", "10100", "00111", "01000",
    "001000", "000011", "110100", "110101", "101010", "101011", "0100111", "0001100", "0001000", "0010111",
    "0000011", "0000100", "0101000", "0101011", "0010011", "0100100", "0011000", "00000010", "00000011",
    "00011010", "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
    "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000", "01011001", "01011010",
    "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
    // 64 ... 1728
    "11011", "10010", "010111", "0110111", "00110110", "00110111", "01100100", "01100101", "01101000",
    "01100111", "011001100", "011001101", "011010010", "011010011", "011010100", "011010101", "011010110",
    "011010111", "011011000", "011011001", "011011010", "011011011", "010011000", "010011001", "010011010",
    "011000", "010011011"};
const char* const kBlackCodes[] = {
    "0000110111", "010", "11", "10", "011", "0011", "0010", "00011", "000101", "000100", "0000100", "0000101",
    "0000111", "00000100", "00000111", "000011000", "0000010111", "0000011000", "0000001000", "00001100111",
    "00001101000", "00001101100", "00000110111", "00000101000", "00000010111", "00000011000", "000011001010",
    "000011001011", "000011001100", "000011001101", "000001101000", "000001101001", "000001101010",
    "000001101011", "000011010010", "000011010011", "000011010100", "000011010101", "000011010110",
    "000011010111", "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101", "000001010010",
    "000001010011", "000000100100", "000000110111", "000000111000", "000000100111", "000000101000",
    "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111",
    // 64 ... 1728
    "0000001111", "000011001000", "000011001001", "000001011011", "000000110011", "000000110100",
    "000000110101", "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
// The extended makeup codes of 1792 to 2560, the same for both colours.
const char* const kExtendedCodes[] = {"00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
                                      "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
                                      "000000011101", "000000011110", "000000011111"};
const char kEol[] = "000000000001";

constexpr uint16_t kInner = 65535, kEolValue = 32000;

int runOf(int i) { return i < 64 ? i : (i - 63) * 64; }

// A code tree: the node reached after a path of bits holds its run, the end of
// line, or kInner.
struct CodeTree {
  struct Node {
    uint16_t value = kInner;
    int32_t child[2] = {-1, -1};
  };
  std::vector<Node> nodes{Node{}};

  void add(const char* code, uint16_t value) {
    int32_t at = 0;
    for (const char* c = code; *c; ++c) {
      const int bit = *c - '0';
      if (nodes[size_t(at)].child[bit] < 0) {
        nodes[size_t(at)].child[bit] = int32_t(nodes.size());
        nodes.emplace_back();
      }
      at = nodes[size_t(at)].child[bit];
    }
    nodes[size_t(at)].value = value;
  }
  // The tree of one colour, with the end of line whose eleventh 0 loops on itself,
  // so that fill zeros before it read as part of it.
  static CodeTree make(const char* const* codes, size_t count) {
    CodeTree t;
    for (size_t i = 0; i < count; i++) t.add(codes[i], uint16_t(runOf(int(i))));
    for (size_t i = 0; i < sizeof kExtendedCodes / sizeof kExtendedCodes[0]; i++)
      t.add(kExtendedCodes[i], uint16_t(1792 + 64 * i));
    t.add(kEol, kEolValue);
    int32_t at = 0;
    for (int i = 0; i < 11; i++) at = t.nodes[size_t(at)].child[0];
    t.nodes[size_t(at)].child[0] = at;
    return t;
  }
};

const CodeTree& whiteTree() {
  static const CodeTree t = CodeTree::make(kWhiteCodes, sizeof kWhiteCodes / sizeof kWhiteCodes[0]);
  return t;
}
const CodeTree& blackTree() {
  static const CodeTree t = CodeTree::make(kBlackCodes, sizeof kBlackCodes / sizeof kBlackCodes[0]);
  return t;
}

// Bits of a byte run in one of the two orders; a record framing (the digit-line
// header's) counts the bytes it takes.
struct BitReader {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  bool lsbFirst = false;
  int mask = 0;  // of the current byte; 0 when the next bit starts a new byte
  uint8_t byte = 0;
  bool records = false;
  long recordLeft = 0;
  bool badRecord = false;

  // -1 at the end of the data.
  int nextByte() {
    if (records && recordLeft <= 0) {
      // Four decimal digits give the next record's length.
      if (size - at < 4) return -1;
      long n = 0;
      for (int i = 0; i < 4; i++) {
        const uint8_t c = data[at + size_t(i)];
        if (c < '0' || c > '9') return badRecord = true, -1;
        n = n * 10 + (c - '0');
      }
      at += 4;
      recordLeft = n;
      if (n == 0) return -1;
    }
    if (at >= size) return -1;
    if (records) recordLeft--;
    return data[at++];
  }
  int bit() {
    if (!mask) {
      const int b = nextByte();
      if (b < 0) return -1;
      byte = uint8_t(b);
      mask = lsbFirst ? 1 : 128;
    }
    const int v = (byte & mask) ? 1 : 0;
    mask = lsbFirst ? (mask << 1) & 0xFF : mask >> 1;
    return v;
  }
  void toByteBoundary() { mask = 0; }
  bool atEnd() const { return !mask && at >= size && (!records || recordLeft <= 0); }
};

// One row of pixels being decoded, a bit a pixel, set for black.
struct RowBits {
  std::vector<uint8_t> bytes;
  int count = 0;
  void reset(int width) {
    bytes.assign(size_t(width + 7) / 8, 0);
    count = 0;
  }
  void faxPutRun(int run, bool black, int limit) {
    const int end = std::min(count + run, limit);
    if (black)
      for (int x = count; x < end; x++) bytes[size_t(x) >> 3] = uint8_t(bytes[size_t(x) >> 3] | (0x80 >> (x & 7)));
    count = std::max(count, end);
  }
};

enum class RowEnd { eol, full, end, bad };

struct G3Decoder {
  BitReader in;
  bool modifiedHuffman = false;
  int width = 0;    // 0 until the first row with pixels gives it
  int longest = 0;  // pixels a row may take
  bool closed = false;  // the rows ended by the page's own mark (the height, an empty row)
  FaxNarrowRows narrow;

  // Decodes one row into row.
  RowEnd faxDecodeRow(RowBits* row) {
    row->reset(longest);
    bool black = false;
    const CodeTree* tree = &whiteTree();
    int32_t node = 0;
    for (;;) {
      const int b = in.bit();
      // The data ends: a row with pixels is whole, the last of its strip.
      if (b < 0) return RowEnd::end;
      node = tree->nodes[size_t(node)].child[b];
      if (node < 0) return RowEnd::bad;
      const uint16_t v = tree->nodes[size_t(node)].value;
      if (v == kInner) continue;
      if (v == kEolValue) return RowEnd::eol;
      row->faxPutRun(v, black, longest);
      node = 0;
      if (v < 64) {
        black = !black;
        tree = black ? &blackTree() : &whiteTree();
        if (modifiedHuffman && width > 0 && row->count >= width) {
          in.toByteBoundary();
          return RowEnd::full;
        }
      }
      if (row->count >= longest) {
        in.toByteBoundary();
        return RowEnd::full;
      }
    }
  }
};

// Decodes rows until the height (when given), an empty row after the first with
// pixels, the end of the data or an error. Rows are packed (width + 7) / 8 bytes
// each into *rows; *width is set from the first row when unknown.
int decodeG3Rows(G3Decoder& d, int height, std::vector<uint8_t>* rows, int* decoded) {
  RowBits row;
  bool started = false;
  *decoded = 0;
  for (;;) {
    if (height > 0 && *decoded >= height) {
      d.closed = true;
      return 0;
    }
    const RowEnd e = d.faxDecodeRow(&row);
    if (e == RowEnd::bad) return kFaxBadCode;
    if (d.in.badRecord) return kGfxShortRead;
    if (row.count == 0) {
      d.closed = started && e != RowEnd::end;
      if (e == RowEnd::end || started) return 0;
      continue;  // the end of line before the first row, or fill
    }
    if (!started) {
      started = true;
      if (d.width <= 0) d.width = row.count;
    }
    if (row.count < d.width && !d.narrow.count++) d.narrow.first = row.count;
    // Rows a lying file would make without end stop where no image could hold them.
    if (!gfxImageFits(d.width, *decoded + 1, 1)) return kGfxNoMemory;
    const size_t n = size_t(d.width + 7) / 8;
    rows->insert(rows->end(), row.bytes.begin(), row.bytes.begin() + std::min(n, row.bytes.size()));
    if (row.bytes.size() < n) rows->resize(rows->size() + n - row.bytes.size(), 0);
    // Bits past the width in the last byte are cleared.
    if (d.width % 8) rows->back() = uint8_t(rows->back() & (0xFF << (8 - d.width % 8)));
    ++*decoded;
    if (e == RowEnd::end) return 0;
  }
}

// A 1-bit image of the rows (bytes of (width + 7) / 8 each), from the conversion
// state's resolution or 75.
int makeImage(GE* ge, CvtState* st, int width, int height, const std::vector<uint8_t>& rows) {
  if (width < 1 || height < 1) return kFaxNoData;
  if (!gfxImageFits(width, height, 1)) return kGfxNoMemory;
  if (st->xRes <= 0) st->xRes = 75;
  if (st->yRes <= 0) st->yRes = st->xRes;
  st->imgWidth = width;
  st->imgHeight = height;
  thing* t = CvtMakeThing(ge, st, 1);
  auto* im = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im || !im->pixels) return kGfxNoMemory;
  const size_t n = size_t(width + 7) / 8;
  for (int y = 0; y < height && size_t(y + 1) * n <= rows.size(); y++)
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), rows.data() + size_t(y) * n,
                std::min(n, size_t(im->rowBytes)));
  return 0;
}

// The bit order of Group 3 data from its first bytes: true for least significant
// first; false with *ok cleared when they tell none.
bool g3BitOrder(const uint8_t* p, size_t n, int compression, int fillOrder, bool* ok) {
  *ok = true;
  if (compression == 2) return fillOrder != 1;
  if (n >= 1 && p[0] != 0) {
    if (compression == 3) return fillOrder == 2;
    *ok = false;
    return false;
  }
  if (n < 2) return false;
  const uint8_t b = p[1];
  if (b == 0x01 || b == 0) return false;
  if (b == 0x80) return true;
  if ((b & 0x0F) == 8) return true;
  if ((b >> 4) == 1) return false;
  *ok = false;
  return false;
}

// ---- Group 4 ------------------------------------------------------------------------

// The mode codes of two-dimensional coding.
enum Mode { kPass = 1, kHorizontal = 2, kVL3, kVL2, kVL1, kV0, kVR1, kVR2, kVR3, kExtension = 10, kUndefined = 11, kEofb = 12 };

const CodeTree& modeTree() {
  static const CodeTree t = [] {
    CodeTree m;
    const struct {
      const char* code;
      uint16_t mode;
    } codes[] = {{"0001", kPass},   {"001", kHorizontal}, {"0000010", kVL3}, {"000010", kVL2},
                 {"010", kVL1},     {"1", kV0},           {"011", kVR1},     {"000011", kVR2},
                 {"0000011", kVR3}, {"0000001111", kExtension}, {"000000000001", kEofb}};
    for (const auto& c : codes) m.add(c.code, c.mode);
    return m;
  }();
  return t;
}

// The codes of uncompressed mode: 1 to 5 pixels ending in a black one, five white
// pixels, and the exits with 0 to 4 white pixels.
const CodeTree& uncompressedTree() {
  static const CodeTree t = [] {
    CodeTree u;
    u.add("1", 2);
    u.add("01", 3);
    u.add("001", 4);
    u.add("0001", 5);
    u.add("00001", 6);
    u.add("000001", 7);
    u.add("0000001", 8);
    u.add("00000001", 9);
    u.add("000000001", 10);
    u.add("0000000001", 11);
    u.add("00000000001", 12);
    return u;
  }();
  return t;
}

struct G4Decoder {
  BitReader in;
  int width = 0;
  std::vector<int> reference;  // the changing elements of the row above, ended by the width thrice

  // The value the bits lead to in the tree; -1 at the end of the data, -2 for a code
  // the tree does not hold.
  int read(const CodeTree& t) {
    int32_t node = 0;
    for (;;) {
      const int b = in.bit();
      if (b < 0) return -1;
      node = t.nodes[size_t(node)].child[b];
      if (node < 0) return -2;
      if (t.nodes[size_t(node)].value != kInner) return t.nodes[size_t(node)].value;
    }
  }
  // A run of one colour: makeup codes and the terminating code that ends it.
  int readRun(bool black) {
    int total = 0;
    for (;;) {
      const int v = read(black ? blackTree() : whiteTree());
      if (v < 0) return v;
      if (v == kEolValue) return -2;
      total += v;
      if (v < 64) return total;
    }
  }

  void setPixels(std::vector<uint8_t>& row, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, width);
    for (int x = from; x < to; x++) row[size_t(x) >> 3] = uint8_t(row[size_t(x) >> 3] | (0x80 >> (x & 7)));
  }

  // One row against the reference; 0, 1 at the end of the block, or an error.
  int row(std::vector<uint8_t>& out) {
    out.assign(size_t(width + 7) / 8, 0);
    int a0 = -1;
    bool black = false;
    size_t b = 0;  // search start in the reference's changing elements
    auto changes = [&](int a0v, bool colour) {
      // b1: the first changing element after a0 whose new colour is opposite to
      // the current colour (even indexes turn black), b2 the next one.
      while (b > 0 && reference[b - 1] > a0v) b--;
      size_t i = b;
      while (reference[i] <= a0v || (i % 2 == 1) != colour) i++;
      b = i;
      return std::pair<int, int>(reference[i], reference[i + 1]);
    };
    while (a0 < width) {
      const int mode = read(modeTree());
      if (mode == -1) return a0 <= 0 ? 1 : kGfxShortRead;
      if (mode == -2) return kFaxUndefinedCode;
      if (mode == kEofb) return 1;
      if (mode > kEofb) return kGfxBadStructure;
      const int start = std::max(a0, 0);
      if (mode == kPass) {
        const auto [b1, b2] = changes(a0, black);
        if (black) setPixels(out, start, b2);
        a0 = b2;
      } else if (mode == kHorizontal) {
        const int r1 = readRun(black), r2 = r1 < 0 ? r1 : readRun(!black);
        if (r1 == -1 || r2 == -1) return kGfxShortRead;
        if (r1 < 0 || r2 < 0) return kFaxUndefinedCode;
        const int a1 = std::min(start + r1, width), a2 = std::min(a1 + r2, width);
        if (black) setPixels(out, start, a1);
        else setPixels(out, a1, a2);
        a0 = a2;
      } else if (mode >= kVL3 && mode <= kVR3) {
        const auto [b1, b2] = changes(a0, black);
        (void)b2;
        const int a1 = std::clamp(b1 + (mode - kV0), 0, width);
        if (black) setPixels(out, start, a1);
        black = !black;
        a0 = a1;
      } else if (mode == kExtension) {
        // Uncompressed pixels up to an exit; the bit after it gives the colour.
        int x = start;
        for (;;) {
          const int u = read(uncompressedTree());
          if (u == -1) return kGfxShortRead;
          if (u < 0) return kFaxUndefinedCode;
          if (u <= 6) {
            x += u - 2;  // white pixels
            setPixels(out, x, x + 1);
            x++;
          } else if (u == 7) {
            x += 5;
          } else {
            x += u - 8;
            const int tag = in.bit();
            if (tag < 0) return kGfxShortRead;
            black = tag == 1;
            break;
          }
          if (x >= width) break;
        }
        a0 = std::min(x, width);
      } else {
        return kFaxUndefinedCode;
      }
    }
    // The row's changing elements become the next reference.
    std::vector<int> next;
    bool was = false;
    for (int i = 0; i < width; i++) {
      const bool on = (out[size_t(i) >> 3] >> (7 - (i & 7))) & 1;
      if (on != was) next.push_back(i), was = on;
    }
    next.insert(next.end(), 3, width);
    reference.swap(next);
    return 0;
  }

  void g4i_initialize() { reference.assign(3, width); }
};

// Decodes rows until the height (when given), the end of the block or an error.
int g4i_decode(G4Decoder& d, int height, std::vector<uint8_t>* rows, int* decoded) {
  std::vector<uint8_t> row;
  *decoded = 0;
  if (!gfxImageFits(d.width, std::max(height, 1), 1)) return kGfxNoMemory;
  while (height <= 0 || *decoded < height) {
    if (!gfxImageFits(d.width, *decoded + 1, 1)) return kGfxNoMemory;
    const int r = d.row(row);
    if (r == 1) return 0;
    if (r) return r;
    rows->insert(rows->end(), row.begin(), row.end());
    ++*decoded;
  }
  return 0;
}

std::string lineAt(const std::vector<uint8_t>& b, size_t* at) {
  std::string s;
  while (*at < b.size() && b[*at] != '\n') s += char(b[(*at)++]);
  if (*at < b.size()) ++*at;
  return s;
}

// ---- Group 3 writing -----------------------------------------------------------------

struct BitWriter {
  FILE* file;
  bool reverse;
  int mask = 0;
  uint8_t byte = 0;
  bool ok = true;
  void putinit() {
    mask = reverse ? 1 : 128;
    byte = 0;
  }
  void putbit(int on) {
    if (on) byte = uint8_t(byte | mask);
    mask = reverse ? (mask << 1) & 0xFF : mask >> 1;
    if (!mask) {
      if (std::fputc(byte, file) == EOF) ok = false;
      putinit();
    }
  }
  void putcode(const char* code) {
    for (const char* c = code; *c; ++c) putbit(*c == '1');
  }
  void puteol() { putcode(kEol); }
  void flushbits() {
    if (mask != (reverse ? 1 : 128) && std::fputc(byte, file) == EOF) ok = false;
    putinit();
  }
  void putspan(int run, bool black) {
    const char* const* codes = black ? kBlackCodes : kWhiteCodes;
    while (run > 2560) {
      putcode(kExtendedCodes[12]);
      run -= 2560;
    }
    if (run >= 64) {
      const int makeup = run / 64 * 64;
      putcode(makeup >= 1792 ? kExtendedCodes[(makeup - 1792) / 64] : codes[63 + makeup / 64]);
      run -= makeup;
    }
    putcode(codes[run]);
  }
};

}  // namespace

int faxDecodeStrips(GE* ge, CvtState* st, const uint8_t* data, size_t size, const FaxStrip* strips, size_t count,
                    int compression, int fillOrder, int width, int height, int* rowsDecoded,
                    FaxNarrowRows* narrow) {
  std::vector<uint8_t> rows;
  int total = 0, status = 0;
  for (size_t s = 0; s < count && total < height && !status; s++) {
    const FaxStrip& strip = strips[s];
    if (strip.offset >= size) break;
    const size_t n = std::min<uint64_t>(strip.length ? strip.length : size - strip.offset, size - strip.offset);
    const uint8_t* p = data + strip.offset;
    const int want = std::min(height - total, strip.rows);
    int decoded = 0;
    std::vector<uint8_t> part;
    if (compression == 4) {
      G4Decoder d;
      d.in = BitReader{p, n, 0, fillOrder != 1};
      d.width = width;
      d.g4i_initialize();
      status = g4i_decode(d, want, &part, &decoded);
    } else {
      bool ok;
      G3Decoder d;
      d.in = BitReader{p, n, 0, g3BitOrder(p, n, compression, fillOrder, &ok)};
      if (!ok) return kFaxBadCode;
      d.modifiedHuffman = compression == 2;
      d.width = width;
      d.longest = width + 350;
      status = decodeG3Rows(d, want, &part, &decoded);
      if (narrow && d.narrow.count) {
        if (!narrow->count) narrow->first = d.narrow.first;
        narrow->count += d.narrow.count;
      }
    }
    rows.insert(rows.end(), part.begin(), part.end());
    total += decoded;
  }
  if (rowsDecoded) *rowsDecoded = total;
  // Group 4 rows stand where they belong whatever came of the strips; Group 3 keeps
  // the rows decoded.
  const int rowsMade = compression == 4 ? height : total;
  if (compression == 4) rows.resize(size_t(height) * size_t(width + 7) / 8, 0);
  if (rowsMade < 1) return status ? status : kFaxNoData;
  const int made = makeImage(ge, st, width, rowsMade, rows);
  return made ? made : status;
}

int faxRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return kGfxCannotOpen;
  // The header (faxHdr): a "CCITT Group" text ended by a zero byte, a digit line,
  // or none.
  size_t at = 0;
  bool records = false;
  if (bytes.empty()) return kGfxShortRead;
  if (bytes[0] == 'C') {
    if (bytes.size() < 11 || std::memcmp(&bytes[1], "CITT Group", 10) != 0) return kFaxBadHeader;
    const auto zero = std::find(bytes.begin() + 11, bytes.end(), uint8_t(0));
    if (zero == bytes.end()) return kFaxBadHeader;
    at = size_t(zero - bytes.begin());  // the zero starts the data
  } else if (bytes[0] >= '0' && bytes[0] <= '4') {
    size_t end = 0;
    bool digits = true;
    while (end < bytes.size() && end < 128 && bytes[end] != '\n') {
      if (bytes[end] < '0' || bytes[end] > '9') digits = false;
      end++;
    }
    if (digits && end < bytes.size() && bytes[end] == '\n') {
      if (bytes[0] != '1') return kFaxBadHeader;
      records = end == 24;
      at = end + 1;
    }
  }
  bool ok;
  G3Decoder d;
  d.in = BitReader{bytes.data() + at, bytes.size() - at, 0, false};
  d.in.records = records;
  // The bit order from the data's first bytes (its first record's when framed).
  const size_t skip = records ? 4 : 0;
  d.in.lsbFirst = g3BitOrder(bytes.data() + at + std::min(skip, bytes.size() - at),
                             bytes.size() - at - std::min(skip, bytes.size() - at), 0, 1, &ok);
  if (!ok) return kFaxBadCode;
  d.width = in->pixWidth > 0 ? in->pixWidth : 0;
  d.longest = d.width > 0 ? d.width + 350 : 8542;
  std::vector<uint8_t> rows;
  int decoded = 0;
  const int status = decodeG3Rows(d, in->pixHeight > 1 ? in->pixHeight : 0, &rows, &decoded);
  if (status && decoded == 0) return status;
  st->xRes = st->yRes = 75;
  const int made = makeImage(ge, st, d.width, decoded, rows);
  if (made) return made;
  in->depth = 1;
  // Data that stop before the end-of-page mark are a cut file.
  if (!status && !d.closed) gfxWarnShortRows(in, decoded, in->pixHeight > 1 ? in->pixHeight : -1);
  if (!status && d.narrow.count) gfxWarnNarrowRows(in, d.narrow.count, decoded, d.width, d.narrow.first);
  return status;
}

int grp4Read(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return kGfxCannotOpen;
  st->xRes = st->yRes = 75;
  int width = in->pixWidth, height = in->pixHeight > 0 ? in->pixHeight : 0;
  size_t at = 0;
  // g4i_read_header: a CALS raster header of 16 records of 128 bytes, or three text
  // lines after "CCITT Grou", or none.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "srcdocid", 8) == 0) {
    if (bytes.size() < 16 * 128) return kGfxShortRead;
    for (int r = 0; r < 16; r++) {
      const std::string record(reinterpret_cast<const char*>(&bytes[size_t(r) * 128]), 128);
      const size_t space = record.find(' ');
      if (record.compare(0, 7, "rpelcnt") == 0 && space != std::string::npos) {
        width = std::atoi(record.c_str() + space + 1);
        const size_t comma = record.find(',');
        if (comma != std::string::npos) height = std::atoi(record.c_str() + comma + 1);
      } else if (record.compare(0, 7, "rdensty") == 0 && space != std::string::npos) {
        const int dpi = std::atoi(record.c_str() + space + 1);
        if (dpi > 0) st->xRes = st->yRes = dpi;
      }
    }
    at = 16 * 128;
  } else if (bytes.size() >= 10 && std::memcmp(bytes.data(), "CCITT Grou", 10) == 0) {
    lineAt(bytes, &at);
    width = std::atoi(lineAt(bytes, &at).c_str());
    height = std::atoi(lineAt(bytes, &at).c_str());
    // A file that ends in its header (its height cut to its first digits) holds no
    // rows.
    if (at >= bytes.size()) return kGfxShortRead;
  }
  if (width <= 0) return kFaxBadHeader;
  if (height < 0) height = 0;
  if (height > 0 && !gfxImageFits(width, height, 1)) return kGfxNoMemory;
  G4Decoder d;
  d.in = BitReader{bytes.data() + at, bytes.size() - at, 0, false};
  d.width = width;
  d.g4i_initialize();
  std::vector<uint8_t> rows;
  int decoded = 0;
  const int status = g4i_decode(d, height, &rows, &decoded);
  if (status && decoded == 0) return status;
  // A height given keeps its rows, the ones not decoded white; without one the
  // image has the rows decoded.
  const int rowsMade = height > 0 ? height : decoded;
  rows.resize(size_t(rowsMade) * size_t(width + 7) / 8, 0);
  const int made = makeImage(ge, st, width, rowsMade, rows);
  if (made) return made;
  in->depth = 1;
  if (!status && decoded < rowsMade) gfxWarnShortRows(in, decoded, rowsMade);
  return status;
}

int grp3Write(GE* ge, GfxState* out, bool reverseBits) {
  thing* t = gfxLastThing(ge);
  auto* im = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im || !im->pixels || im->depth != 1) return 1;
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return 1;
  BitWriter w{f, reverseBits};
  w.putinit();
  w.puteol();
  for (int y = 0; y < im->height; y++) {
    const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    auto blackAt = [&](int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
    // Alternating runs, the first white and maybe empty.
    int x = 0;
    bool black = false;
    while (x < im->width) {
      int end = x;
      while (end < im->width && bool(blackAt(end)) == black) end++;
      w.putspan(end - x, black);
      x = end;
      black = !black;
    }
    w.puteol();
  }
  for (int i = 0; i < 6; i++) w.puteol();
  w.flushbits();
  bool ok = w.ok;
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
