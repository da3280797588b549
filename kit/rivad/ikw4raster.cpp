// Raster pictures of the Dedir-format reader: a linked raster file or an image
// object of an embedded graphics document. The rows (hexadecimal or 6-bit text,
// raw, run-length or LZW compressed) are decoded into a temporary file, then
// written as a Sun raster side file (big-endian header, colour map, rows padded
// to 16 bits) that a VIF image object names.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

namespace {

// The 6-bit reader's state: 0, 4 or 2 bits kept from the last character.
int bit6State = 0, bit6Kept = 0;

// Carries one picture from initFiles to closeFiles. It has no destructor, so a path that opened
// the files must end in closeFiles, and code that drops the side file early must set side to null
// first.
struct Img {
  FILE* side = nullptr;
  char sideName[kVdPathMax] = "";
  FILE* work = nullptr;
  char workName[kVdPathMax] = "";
  bool link = false;
  int32_t width = 0, height = 0, depth = 0, compression = 0, encoding = 0;
  long length = 0;
  bool whiteShift = false;  // the map's first and third entries are white
};

// Ikw4Peek gives 26 both for a real byte 26 and at the end of the input; only the position past
// ILast tells them apart.
bool dataEnd() { return Ikw4AtEnd() || (Ikw4Peek() == 26 && IRead > ILast); }

// White space between data characters. A backslash is one of the 6-bit
// characters: at the end of a line it is data, never a continuation.
void skipDataWhite() {
  while (!Done) {
    int c = Ikw4Peek();
    if (c == 26 || !Ikw4Space(c)) break;
    Ikw4Get();
  }
}

// Four characters give three bytes, one byte per call: "1234" has the values 1, 2, 3, 4 and yields
// 4, 32, 196. The bits left over wait in bit6Kept for the next call. Returns -1 at the end of a
// row or of the data.
int readBit6() {
  auto value = [](int* v) {
    skipDataWhite();
    if (dataEnd()) return false;
    *v = Ikw4Get();
    return true;
  };
  int c;
  if (!value(&c)) return -1;
  // A period ends the row and drops the kept bits, so the next row starts on a byte boundary.
  if (c == '.') {
    bit6State = bit6Kept = 0;
    return -1;
  }
  int v = (c - 48) & 63;
  switch (bit6State) {
    case 0: {
      int d;
      if (!value(&d)) return -1;
      int w = (d - 48) & 63;
      bit6Kept = w & 15;
      bit6State = 4;
      return (v << 2) | (w >> 4);
    }
    case 4: {
      int b = ((bit6Kept << 4) | (v >> 2)) & 255;
      bit6Kept = v & 3;
      bit6State = 2;
      return b;
    }
    default: {
      int b = ((bit6Kept << 6) | v) & 255;
      bit6State = 0;
      return b;
    }
  }
}

// Letters count from upper case: "A" is 65 - 55 = 10.
int hexDigit(int c) { return c <= '9' ? c - 48 : c - 55; }

int readHex(const Img& im) {
  Ikw4SkipWhite();
  if (dataEnd()) return -1;
  if (im.link) {
    if (Ikw4At("*END RASTER") || Ikw4At("MASK")) return -1;
    return Ikw4grReadHex();
  }
  if (Ikw4Peek() == '.') {
    Ikw4Get();
    return -1;
  }
  int a = Ikw4Get();
  Ikw4SkipWhite();
  if (dataEnd()) return -1;
  int b = Ikw4Get();
  // The mask keeps even malformed digits within 0 to 255, so a data byte is never mistaken for the
  // -1 that ends a row.
  return (hexDigit(a) * 16 + hexDigit(b)) & 255;
}

int nextByte(Img& im) { return im.encoding == 1 ? readBit6() : readHex(im); }

int nextByteOf(void* ctx) { return nextByte(*static_cast<Img*>(ctx)); }

// Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2. The product is formed in 64
// bits so that it cannot overflow before the division.
int32_t rowBytes(const Img& im) { return int32_t((int64_t(im.width) * im.depth + 7) / 8); }

// Skips the data of a picture that cannot be decoded: up to a line that begins
// with "END PICTURE" or one followed by a line that begins with ".".
void skipData() {
  while (!Ikw4AtEnd()) {
    Ikw4SkipLine();
    Ikw4SkipWhite();
    if (dataEnd() || Ikw4At("END PICTURE") || Ikw4Peek() == '.') break;
  }
}

// Decodes the whole picture into im.work. False means that the work file is not usable and the
// caller has to drop the side file.
bool readData(Img& im) {
  Kw4MapEntry first = Ikw4grGetCurColorMap()[0], third = Ikw4grGetCurColorMap()[2];
  auto white = [](const Kw4MapEntry& e) { return e.red == 255 && e.green == 255 && e.blue == 255; };
  // Must be settled before decoding, because the LZW decoder renumbers pixels by it and
  // writeVifImg shifts the colour map by it.
  im.whiteShift = white(first) && white(third);
  int32_t width = rowBytes(im);
  if (im.compression == 0) {
    std::vector<uint8_t> row;
    for (int32_t r = 0; r < im.height && !dataEnd(); ++r) {
      row.clear();
      for (int b; (b = nextByte(im)) >= 0;) row.push_back(uint8_t(b));
      // A row the document's cut leaves empty has no bytes to write (and no buffer).
      if (!row.empty()) fwrite(row.data(), 1, row.size(), im.work);
    }
    return true;
  }
  if (im.compression == 1) {
    // A row longer than twice its width is cut there: the rest is dropped.
    std::vector<uint8_t> row(size_t(width) * 2 + 2);
    for (int32_t r = 0; r < im.height && !dataEnd(); ++r) {
      int n = 0;
      for (int b; (b = nextByte(im)) >= 0;)
        if (n < int(row.size())) row[size_t(n++)] = uint8_t(b);
      Ikw4extUnpackRLE(row.data(), n, width, im.work);
    }
    return true;
  }
  // LZW data is one stream for the whole picture, not one per row: the first -1 from nextByteOf
  // ends it.
  if (im.compression == 2 && (im.depth == 1 || im.depth == 8))
    return Ikw4extDecodeLZW(nextByteOf, &im, im.work, im.depth, im.whiteShift) == 0;
  skipData();
  return false;
}

// On failure neither file is left open, so the caller only has to pass over the data.
bool initFiles(Img& im) {
  im.side = Ikw4extCreateSide("vdimage", &kwRasterCount, im.sideName);
  if (!im.side) {
    CreateErrMsgFile(3, VdFileOfErrorText("Failed to open external Raster file!\n").c_str(), OutFileName);
    ReportError(3);
    return false;
  }
  im.work = CreateTempFile(im.workName);
  if (!im.work) {
    Ikw4extDropSide(im.side, im.sideName, &kwRasterCount);
    im.side = nullptr;
    CreateErrMsgFile(3, "Failed to open working Raster file!\n", OutFileName);
    ReportError(3);
    return false;
  }
  return true;
}

void closeFiles(Img& im) {
  if (im.side) {
    // With an error pending the side file is removed instead of kept.
    if (ErrType)
      Ikw4extDropSide(im.side, im.sideName, &kwRasterCount);
    else
      fclose(im.side);
  }
  im.side = nullptr;
  if (im.work) DeleteTempFile(im.work, im.workName);
  im.work = nullptr;
}

void writeVifImg(Img& im, const Kw4Point* box, bool hasBox) {
  fflush(im.work);
  // The work file has only been appended to, so its position is the number of decoded bytes. The
  // header needs this length before any pixel is copied.
  long decoded = ftell(im.work);
  if (decoded < 0) decoded = 0;
  int32_t height = im.height;
  // Short 8-bit data lowers the height to the complete rows: for 100 x 50 pixels and 3050 bytes,
  // 3050 / 50 = 61 is below 100, and the height becomes 30.
  if (im.depth == 8 && height > 0 && im.width > 0 && decoded / height < im.width) height = int32_t(decoded / im.width);
  // Rows of the side file are padded to 16 bits.
  int32_t rb = rowBytes(im);
  // Padding needs known row limits, so it is done only when the decoded size is exactly rows times
  // row bytes. Five-byte rows, four of them, grow from 20 to 24 bytes; data of another size is
  // copied as it stands.
  bool pad = (rb & 1) && rb > 0 && decoded == long(rb) * height;
  im.length = pad ? long(rb + 1) * height : decoded;
  bool ok = VdWriteSunHeader(im.side, uint32_t(im.width), uint32_t(height), uint32_t(im.depth), uint32_t(im.length), 1,
                             im.depth != 1 ? 1 : 0, im.depth != 1 ? 768 : 0);
  const Kw4MapEntry* map = Ikw4grGetCurColorMap();
  if (im.depth != 1) {
    // Three planes of 256 bytes: all reds, then all greens, then all blues.
    uint8_t cm[768] = {};
    for (int i = 0; i < 256; ++i) {
      // With whiteShift entry i moves to slot i - 1, the first entry is lost and slot 255 becomes
      // black. This matches the LZW decoder, where pixel 5 becomes 4 and pixel 0 becomes 1, the
      // slot of the third entry, which is white too.
      int slot = im.whiteShift ? i - 1 : i;
      if (slot < 0) continue;
      cm[slot] = map[i].red;
      cm[256 + slot] = map[i].green;
      cm[512 + slot] = map[i].blue;
    }
    if (im.whiteShift) cm[255] = cm[511] = cm[767] = 0;
    ok = ok && fwrite(cm, 1, 768, im.side) == 768;
  }
  // The stream was being written; it must be repositioned before it can be read.
  rewind(im.work);
  bool flip = im.depth == 1 && map[0].pattern == 0;
  std::vector<uint8_t> buf(size_t(pad ? rb + 1 : 65536));
  if (pad) {
    for (int32_t r = 0; r < height && ok; ++r) {
      if (fread(buf.data(), 1, size_t(rb), im.work) != size_t(rb)) break;
      buf[size_t(rb)] = 0;
      // Only the row's own bytes are inverted; the pad byte stays 0.
      if (flip)
        for (int32_t i = 0; i < rb; ++i) buf[size_t(i)] = uint8_t(~buf[size_t(i)]);
      ok = fwrite(buf.data(), 1, size_t(rb + 1), im.side) == size_t(rb + 1);
    }
  } else {
    for (size_t n; ok && (n = fread(buf.data(), 1, buf.size(), im.work)) > 0;) {
      if (flip)
        for (size_t i = 0; i < n; ++i) buf[i] = uint8_t(~buf[i]);
      ok = fwrite(buf.data(), 1, n, im.side) == n;
    }
  }
  // Pushes out buffered bytes so that a failed write is noticed while the file is still open.
  if (fflush(im.side) != 0) ok = false;
  if (!ok) ReportError(VD_ERR_WRITE);
  // This record and the next are answered in reverse order by the last two of the method; an early
  // return between them would leave the group open.
  PutBControl(FRAMPROP, 2);
  PutBControl(GROBJECT, 1);
  PutIControl(PROGSPEC, 0);
  if (im.link) {
    int32_t w = kw4Frame.width, h = kw4Frame.height;
    PutXYControl(GRSIZE, w, h);
    PutXYControl(GRPOINT, 0, 0);
    PutXYControl(GRPOINT, w, 0);
    PutXYControl(GRPOINT, 0, h);
  } else if (hasBox) {
    // The absolute values keep the size positive when the corners run right to left or bottom to
    // top.
    PutXYControl(GRSIZE, std::abs(box[1].x - box[0].x), std::abs(box[2].y - box[0].y));
    PutXYControl(GRPOINT, box[0].x, box[0].y);
    PutXYControl(GRPOINT, box[1].x, box[1].y);
    PutXYControl(GRPOINT, box[3].x, box[3].y);
  }
  // The pixel rectangle is inclusive, hence the - 1, and uses the lowered height.
  PutXYControl(GRPOINT, 0, 0);
  PutXYControl(GRPOINT, im.width - 1, height - 1);
  PutIControl(PROGSPEC, 0);
  PutIControl(PROGSPEC, kwRasterCount);
  Ikw4grWriteLineProps();
  PutXYControl(GRSIZE, im.width, height);
  PutIControl(PROGSPEC, 1);
  PutXYControl(GRSIZE, im.depth, im.length);
  PutSControl(GRFILE, im.sideName);
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
}

// An image object of a graphics document, at its "DATA" line.
void processImg() {
  Kw4Point box[4];
  const Kw4Points* pts = Ikw4grObjPoints(1, nullptr);
  bool hasBox = pts != nullptr;
  Ikw4grPoints(pts, box, 4);
  Ikw4SkipWhite();
  if (Ikw4At("DATA")) {
    // Only the keyword is consumed, so data may follow it on the same line.
    for (int i = 0; i < 4; ++i) Ikw4Get();
  }
  Img im;
  im.width = kwGr.width;
  im.height = kwGr.height;
  im.depth = kwGr.depth;
  im.compression = kwGr.compression;
  im.encoding = kwGr.encoding;
  // The limit of 2^28 bits holds a row to 2^25 bytes, which also bounds the row buffer of the
  // run-length branch.
  if (im.width <= 0 || im.height <= 0 || int64_t(im.width) * im.depth > (int64_t(1) << 28)) {
    skipData();
    return;
  }
  // An image without points writes no records: its data is still read.
  if (!initFiles(im)) {
    skipData();
    return;
  }
  // These variables outlive a picture; bits kept from one that stopped inside a row would shift
  // the first bytes of this one.
  bit6State = bit6Kept = 0;
  // readData stands first so that the input moves past the data even without points.
  if (!readData(im) || !hasBox) {
    Ikw4extDropSide(im.side, im.sideName, &kwRasterCount);
    im.side = nullptr;
    closeFiles(im);
    return;
  }
  writeVifImg(im, box, hasBox);
  closeFiles(im);
}

void procLink(const char* name) {
  if (!name[0]) return;
  char pic[kKw4StrSize] = "";
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == '<' || (c == 26 && Done)) break;
  }
  Ikw4FldReadPic(5, pic);
  Ikw4FldSkipValue();
  Ikw4BackToLastClose();
  // Values of an earlier picture must not leak in: a linked file without WIDTH or HEIGHT then
  // leaves 0 and fails the size test below.
  kwGr.width = kwGr.height = kwGr.depth = kwGr.compression = kwGr.encoding = 0;
  kwGr.colorMap = 0;
  kwColorMaps.clear();
  // While this flag is set, Ikw4GetName reads "END" and the word after it as one name. Each return
  // from here on has to clear it.
  kwSet(KWS_IN_GRAPHIC);
  if (!InitExtProcess(name)) {
    kwClear(KWS_IN_GRAPHIC);
    return;
  }
  bool framed = false;
  if (!Ikw4At("*BEGIN RASTER ")) {
    ResumeInFile();
    char text[kVdPathMax + 40];
    snprintf(text, sizeof text, "%s not found or access denied!", name);
    Ikw4WriteNotice(text);
    kwClear(KWS_IN_GRAPHIC);
    return;
  }
  Ikw4SkipLine();
  while (!Ikw4AtEnd()) {
    Ikw4SkipWhite();
    if (dataEnd()) break;
    long at = Itell();
    Ikw4GetName(0, 0, 0);
    if (strcmp(NameBuf, "WIDTH") == 0) {
      kwGr.width = Ikw4GetInteger();
    } else if (strcmp(NameBuf, "HEIGHT") == 0) {
      kwGr.height = Ikw4GetInteger();
    } else if (strcmp(NameBuf, "DEPTH") == 0) {
      kwGr.depth = Ikw4GetInteger();
    } else if (strcmp(NameBuf, "COLORMAP") == 0) {
      Ikw4grReadColorMap();
    } else if (strcmp(NameBuf, "DATA") == 0) {
      // Ikw4GetName has also consumed the white space after the name and may stand inside the
      // first row. Going back and skipping the line puts the reader at the start of the data.
      Ikw4Seek(at);
      Ikw4SkipLine();
      break;
    } else {
      // At a ">" the name scanner consumes nothing, so one byte is taken here to move on.
      if (Itell() == at) Ikw4Get();
      Ikw4SkipLine();
    }
  }
  Img im;
  // Compression and encoding keep their zeros, so a linked picture is read as uncompressed
  // hexadecimal.
  im.link = true;
  im.width = kwGr.width;
  im.height = kwGr.height;
  im.depth = kwGr.depth;
  // initFiles comes last in the chain, so no file is made for a rejected size.
  if (im.width > 0 && im.height > 0 && int64_t(im.width) * im.depth <= (int64_t(1) << 28) && initFiles(im)) {
    if (readData(im)) {
      // The frame is opened only after the data was decoded; a failed picture leaves no frame
      // records behind.
      PutSControl(FRAMETYP, name[0] ? name : "kv4_Bitmap");
      Ikw4WriteFrameGroup(KWF_RASTER);
      framed = true;
      writeVifImg(im, nullptr, false);
    } else {
      Ikw4extDropSide(im.side, im.sideName, &kwRasterCount);
      im.side = nullptr;
    }
    closeFiles(im);
  }
  // Not earlier: writeVifImg still reads the current colour map.
  kwColorMaps.clear();
  kwClear(KWS_IN_GRAPHIC);
  if (framed) {
    PutBControl(GROUPTYP, 0);
    PutBControl(FRAMETYP, 0);
  }
  ResumeInFile();
}

}  // namespace

// A count byte below 128 is followed by count + 1 literal bytes; a higher one repeats the next
// byte 257 - count times. So 2 65 66 67 gives three different bytes and 254 65 gives 65 three
// times. The result is the width, whatever was written.
int Ikw4extUnpackRLE(const uint8_t* packed, int packedLen, int width, FILE* out) {
  int written = 0, i = 0;
  uint8_t run[256];
  while (written < width && i < packedLen) {
    int n = packed[i++];
    if (n < 128) {
      int k = n + 1;
      // A literal run cut off by the end of the row is shortened to the bytes present.
      if (k > packedLen - i) k = packedLen - i;
      fwrite(packed + i, 1, size_t(k), out);
      i += k;
      written += k;
    } else {
      if (i >= packedLen) break;
      // Ranges from 2 (count 255) to 129 (count 128), so it fits the run buffer.
      int k = 257 - n;
      memset(run, packed[i++], size_t(k));
      fwrite(run, 1, size_t(k), out);
      written += k;
    }
  }
  return width;
}

// Decodes the format of the Unix compress tool. Returns 0 on success and 1 for a bad header or
// code; blocks written before a bad code stay in the output, so the caller must discard it then.
int Ikw4extDecodeLZW(int (*next)(void*), void* ctx, FILE* out, int depth, bool whiteShift) {
  std::vector<uint8_t> in;
  for (int b; (b = next(ctx)) >= 0;) in.push_back(uint8_t(b));
  if (in.size() < 3 || in[0] != 0x1F || in[1] != 0x9D) return 1;
  // The low five bits give the widest code and the top bit says that code 256 clears the table:
  // 0x90 means up to 16 bits with clearing.
  int maxBits = in[2] & 0x1F;
  bool block = (in[2] & 0x80) != 0;
  if (maxBits > 18 || maxBits < 9) return 1;
  // Tables for every code the widths allow, so that no code indexes past them.
  constexpr int kCodes = 1 << 18;
  std::vector<int32_t> prefix(kCodes, 0);
  std::vector<uint8_t> suffix(kCodes, 0), stack(kCodes + 1);
  for (int i = 0; i < 256; ++i) suffix[size_t(i)] = uint8_t(i);
  const long limit = maxBits > 17 ? 32768 : 1L << maxBits;
  // Pixels are translated only on output; the code table keeps the original bytes, which later
  // codes refer to.
  uint8_t map[256];
  for (int b = 0; b < 256; ++b)
    map[b] = uint8_t(depth == 1 ? ~b : whiteShift ? (b > 0 ? b - 1 : 1) : b);
  std::vector<uint8_t> outBuf;
  outBuf.reserve(65536);
  auto emit = [&](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) outBuf.push_back(map[p[i]]);
    if (outBuf.size() >= 65536) {
      fwrite(outBuf.data(), 1, outBuf.size(), out);
      outBuf.clear();
    }
  };
  const uint8_t* data = in.data() + 3;
  const long size = long(in.size()) - 3;
  long base = 0;     // byte offset of the current group run
  int64_t pos = 0;   // bit position from base
  int nBits = 9;
  // At the widest code this is the table size itself, which freeEnt never passes, so the width
  // stops growing.
  auto largest = [&]() { return nBits == maxBits ? limit : (1L << nBits) - 1; };
  long maxCode = largest();
  long freeEnt = block ? 257 : 256;
  long oldCode = -1;
  int finChar = 0;
  // Codes come in groups of eight, nBits bytes long, and a change of width skips the rest of a
  // group. At 9 bits a group is 72 bits: position 27 moves to 72, and 72 stays.
  auto align = [&]() {
    int64_t g = int64_t(nBits) << 3;
    pos = (pos - 1) + (g - (pos - 1 + g) % g);
    base += long(pos >> 3);
    pos = 0;
  };
  for (;;) {
    // First position where a whole code no longer fits: 3 bytes at 9 bits give 24 - 8 = 16, so
    // codes start at 0 and 9 but not at 18.
    int64_t inBits = int64_t(size - base) * 8 - (nBits - 1);
    if (pos >= inBits) break;
    if (freeEnt > maxCode) {
      align();
      if (nBits >= maxBits) break;
      ++nBits;
      maxCode = largest();
      continue;
    }
    long at = base + long(pos >> 3);
    uint32_t word = 0;
    // Codes are stored low bits first. A shift of up to 7 plus 18 bits fits in the 32-bit word;
    // bytes past the end count as 0.
    for (int k = 0; k < 4 && at + k < size; ++k) word |= uint32_t(data[at + k]) << (8 * k);
    long code = long((word >> (pos & 7)) & ((1u << nBits) - 1));
    pos += nBits;
    // The first code must be a plain byte; there is no earlier string to extend, so it adds no
    // table entry.
    if (oldCode == -1) {
      if (code >= 256) return 1;
      finChar = int(code);
      oldCode = code;
      uint8_t c = uint8_t(code);
      emit(&c, 1);
      continue;
    }
    if (code == 256 && block) {
      // 256 and not 257, because oldCode is kept: the next code fills the useless entry 256, and
      // real entries again start at 257.
      freeEnt = 256;
      align();
      nBits = 9;
      maxCode = largest();
      continue;
    }
    long inCode = code;
    size_t sp = stack.size();
    // The code may name the entry about to be made: the previous string plus its own first byte.
    // Codes 65, 257 give "A", then "AA".
    if (code >= freeEnt) {
      if (code > freeEnt) return 1;  // a code past the table
      stack[--sp] = uint8_t(finChar);
      code = oldCode;
    }
    // The chain yields the string last byte first, so the stack is filled from its end and then
    // emitted forwards.
    while (code >= 256) {
      if (sp == 0) return 1;
      stack[--sp] = suffix[size_t(code)];
      code = prefix[size_t(code)];
    }
    finChar = suffix[size_t(code)];
    if (sp == 0) return 1;
    stack[--sp] = uint8_t(finChar);
    emit(stack.data() + sp, stack.size() - sp);
    // The new entry is the previous string plus the first byte of this one; a full table stays as
    // it is.
    if (freeEnt < limit) {
      prefix[size_t(freeEnt)] = int32_t(oldCode);
      suffix[size_t(freeEnt)] = uint8_t(finChar);
      ++freeEnt;
    }
    // The code as it was read; the chain walk has reduced the variable code to a single byte.
    oldCode = inCode;
  }
  if (!outBuf.empty()) fwrite(outBuf.data(), 1, outBuf.size(), out);
  return 0;
}

void Ikw4extProcKvBmp(const char* name) {
  // Tested first, so a link is followed even when the graphic flag is set too; with neither flag
  // nothing is read.
  if (kwIs(KWS_IN_LINK)) {
    procLink(name);
  } else if (kwIs(KWS_IN_GRAPHIC)) {
    // Only 1- and 8-bit images are written; the data of others is passed over.
    if (kwGr.depth == 1 || kwGr.depth == 8)
      processImg();
    else
      skipData();
  }
}
