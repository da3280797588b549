/*
 * Turns Word picture records into PIC structures and holds the byte buffer that picture readers
 * draw from. For Word 97, ReadBlipTable fills g->blips from one pass over the stream, and
 * get_pic_from_blip_table searches that list, reading a record on demand when the pass did not
 * reach it; both go through readStorePic, which parses the header and looks for a blip. For Word
 * 6/95, W6ReadPicHeader checks one record against the stream and leaves the picture data to its
 * caller. gImage is shared by the whole process, so setting a new buffer discards the previous
 * one.
 */
#include "w6pic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "escherrec.h"
#include "w6global.h"

namespace {

// A Word 97 border: two words, the first the width (low byte) and type, the
// second the colour, space and the shadow and frame flags.
void border97(const KvByteReader& p, size_t at, PicBorder* b, uint8_t bit, uint8_t* mask) {
  const uint16_t w1 = p.le16At(at), w2 = p.le16At(at + 2);
  // A zero width and type word leaves the mask bit clear. The second word is taken on its own, so
  // colour or space can be filled in for a side the mask does not name.
  if (w1) {
    *mask |= bit;
    b->width = static_cast<uint8_t>(w1 & 0xFF);
    b->type = static_cast<uint8_t>(w1 >> 8);
  }
  if (w2) {
    b->ico = static_cast<uint8_t>(w2 & 0xFF);
    b->space = static_cast<uint8_t>((w2 >> 8) & 0x1F);
    b->shadow = static_cast<uint8_t>((w2 >> 13) & 1);
    b->frame = static_cast<uint8_t>((w2 >> 14) & 1);
  }
}

// A Word 6 border word: width bits 0-2, type bits 3-4, shadow bit 5, colour bits
// 6-10, space bits 11-15.
void border6(const KvByteReader& p, size_t at, PicBorder* b, uint8_t bit, uint8_t* mask) {
  const uint16_t w = p.le16At(at);
  // One word carries everything here, so zero means no border at all. For example 0x0049 gives
  // width 1, type 1, no shadow, colour 1 and space 0.
  if (!w) return;
  *mask |= bit;
  b->width = static_cast<uint8_t>(w & 7);
  b->type = static_cast<uint8_t>((w >> 3) & 3);
  b->shadow = static_cast<uint8_t>((w >> 5) & 1);
  b->ico = static_cast<uint8_t>((w >> 6) & 0x1F);
  b->space = static_cast<uint8_t>((w >> 11) & 0x1F);
}

// The block is the owned allocation and the cursor the next byte to hand out. The cursor is set
// only once the block exists, so a null cursor means that no buffer is held.
struct ImageBuffer {
  uint8_t* block = nullptr;
  const uint8_t* cursor = nullptr;
  int32_t left = 0;
};
ImageBuffer gImage;

}  // namespace

// The fields are gathered in a local record and moved out at the end, so a false return leaves
// *pic as it was. All offsets are fixed positions within the 58 or 68 bytes checked here.
bool ParsePicHeader(const uint8_t* bytes, size_t n, bool word97, PIC* pic) {
  const uint16_t size = word97 ? kPicHeaderWord97 : kPicHeaderWord6;
  if (!bytes || n < size) return false;
  const KvByteReader p(bytes, size);
  PIC r;
  r.lcb = static_cast<int32_t>(p.le32At(0));
  r.cbHeader = p.le16At(4);
  if (r.cbHeader != size) return false;
  r.mm = p.le16At(6);
  r.xExt = p.le16At(8);
  r.yExt = p.le16At(10);
  r.hMF = p.le16At(12);
  r.dxaGoal = static_cast<int16_t>(p.le16At(28));
  r.dyaGoal = static_cast<int16_t>(p.le16At(30));
  r.mx = p.le16At(32);
  r.my = p.le16At(34);
  r.dxaCropLeft = static_cast<int16_t>(p.le16At(36));
  r.dyaCropTop = static_cast<int16_t>(p.le16At(38));
  r.dxaCropRight = static_cast<int16_t>(p.le16At(40));
  r.dyaCropBottom = static_cast<int16_t>(p.le16At(42));
  const uint8_t flags = p.u8At(44);
  r.brcl = flags & 0x0F;
  r.fFrameEmpty = (flags >> 4) & 1;
  if (word97) {
    r.fBitmap = (flags >> 5) & 1;
    r.fDrawHatch = (flags >> 6) & 1;
    r.fError = (flags >> 7) & 1;
    r.bpp = p.u8At(45);
  }
  // The borders, top, left, bottom and right, then the origin.
  const size_t step = word97 ? 4 : 2;
  // The borders start at byte 46. At 4 bytes each they put the Word 97 origin at 62 and 64; at 2
  // bytes each the Word 6/95 origin is at 54 and 56, which ends that header at exactly 58.
  PicBorder* sides[] = {&r.brcTop, &r.brcLeft, &r.brcBottom, &r.brcRight};
  // The record stores bottom before right, while the mask gives right 4 and bottom 8, so the last
  // two bits are not in ascending order.
  const uint8_t bits[] = {1, 2, 8, 4};
  for (size_t k = 0; k < 4; ++k)
    (word97 ? border97 : border6)(p, 46 + k * step, sides[k], bits[k], &r.borderMask);
  r.dxaOrigin = static_cast<int16_t>(p.le16At(46 + 4 * step));
  r.dyaOrigin = static_cast<int16_t>(p.le16At(48 + 4 * step));
  *pic = std::move(r);
  return true;
}

// Walks the records in one flat loop without recursion: entering a container only means moving
// past its header, so its children are met next. *blip is written only when a blip is found.
bool ReadEscherBlipInfo(const uint8_t* bytes, size_t n, W8Blip* blip) {
  size_t pos = 0;
  bool haveBse = false;
  uint8_t bse[36] = {};
  EscherRecordHeader h;
  while (EscherReadHeader(bytes, n, pos, &h)) {
    const size_t body = pos + kEscherHeaderSize;
    if (h.type >= 0xF000 && h.type <= 0xF005) {
      pos = body;
      continue;
    }
    if (h.type == 0xF007) {
      // A store entry: its 36 bytes, then its name; the blip it holds follows.
      if (h.length < 36) return false;
      std::memcpy(bse, bytes + body, 36);
      haveBse = true;
      // Byte 33 of the entry is the length of the name, capped at what the record holds after its
      // 36 fixed bytes. The position stops there, not at the record's end, so that the embedded
      // blip is the next header read.
      pos = body + 36 + std::min<size_t>(bse[33], h.length - 36);
      continue;
    }
    // The base is the instance value of a blip with a single 16-byte identifier. The fixed part is
    // that identifier plus 34 bytes of metafile header (50), or plus one byte for bitmaps (17).
    uint32_t base = 0;
    size_t fixed = 0;
    switch (h.type) {
      case kBlipEmf: base = 0x3D4, fixed = 50; break;
      case kBlipWmf: base = 0x216, fixed = 50; break;
      case kBlipJpeg: base = 0x46A, fixed = 17; break;
      case kBlipPng: base = 0x6E0, fixed = 17; break;
      case kBlipDib: base = 0x7A8, fixed = 17; break;
      default: pos = body + h.length; continue;
    }
    // A second identifier when the instance is the kind's base plus one.
    if (h.instance == base + 1) fixed += 16;
    // With a second identifier the fixed part is 66 or 33 bytes. This check also keeps the
    // metafile header reads below, and the length subtraction, within the record.
    if (h.length < fixed) return false;
    W8Blip b;
    b.kind = h.type;
    const size_t ids = h.instance == base + 1 ? 32 : 16;
    if (fixed >= 50) {
      // The metafile header after the identifiers: sizes, bounds, saved size, compression.
      const KvByteReader m(bytes + body, h.length);
      b.uncompressedSize = m.le32At(ids);
      // Past the 4-byte size come 16 bytes of bounds and 8 of dimensions. With one identifier the
      // saved size is therefore at 44 and the compression byte at 48, where 254 means not
      // compressed.
      b.savedSize = m.le32At(ids + 4 + 16 + 8);
      b.compressed = m.u8At(ids + 4 + 16 + 8 + 4) != 254;
    }
    // The offset counts from the start of the bytes passed in, so the caller must keep those same
    // bytes to use it.
    b.offset = body + fixed;
    b.length = h.length - fixed;
    b.haveBse = haveBse;
    std::memcpy(b.bse, bse, sizeof bse);
    *blip = b;
    return true;
  }
  return false;
}

namespace {

// Reads the Word 97 PIC at the offset of the current stream, of lcb bytes that
// fit the stream, into the store; false when its header is not a Word 97 one.
bool readStorePic(FilterGlobal* g, uint32_t at, uint32_t lcb) {
  if (lcb < kPicHeaderWord97) return false;
  std::vector<uint8_t> bytes(lcb);
  WFSeek(g, static_cast<long>(at), SEEK_SET);
  WFRead(g, bytes.data(), lcb);
  W8PicEntry e;
  e.offset = at;
  if (!ParsePicHeader(bytes.data(), bytes.size(), true, &e.pic)) return false;
  const uint8_t* data = bytes.data() + e.pic.cbHeader;
  const size_t n = lcb - e.pic.cbHeader;
  // Drawing records are kept only when a blip was found in them, and whole, because the blip's
  // offset counts from their start. The entry is stored even without a blip; haveBlip tells the
  // two apart.
  if (e.pic.mm == 100) {
    e.haveBlip = ReadEscherBlipInfo(data, n, &e.blip);
    if (e.haveBlip) e.pic.data.assign(data, data + n);
  } else if (e.pic.mm != 98 && e.pic.mm != 102) {
    e.pic.data.assign(data, data + n);
  }
  g->blips.push_back(std::move(e));
  return true;
}

}  // namespace

void ReadBlipTable(FilterGlobal* g) {
  g->blips.clear();
  g->reading = "Data";
  const uint32_t size = WFStreamSize(g);
  uint32_t at = 0;
  // Six bytes cover the length and the header size read below. Since a length never passes what is
  // left, the position cannot exceed the size and the unsigned difference cannot wrap; a length of
  // 0 has to stop the scan, or it would never advance.
  while (size - at >= 6) {
    WFSeek(g, static_cast<long>(at), SEEK_SET);
    const uint32_t lcb = WFReadL(g);
    if (lcb < 1 || lcb > size - at) break;
    if (WFReadS(g) == kPicHeaderWord97) readStorePic(g, at, lcb);
    at += lcb;
  }
}

// The pointer leads into g->blips, so it holds only until another entry is added or the table is
// read again. A picture read on demand is added to the list and found there the next time.
const W8PicEntry* get_pic_from_blip_table(FilterGlobal* g, uint32_t fcPic) {
  for (const W8PicEntry& e : g->blips)
    if (e.offset == fcPic) return &e;
  // Pictures need not follow each other without a gap (they may be aligned): one
  // the scan did not reach is read where the text says it is.
  OleHandle* was = W8SetDataStream(g);
  if (!was) return nullptr;
  const W8PicEntry* found = nullptr;
  const uint32_t size = WFStreamSize(g);
  if (fcPic < size && size - fcPic >= kPicHeaderWord97) {
    WFSeek(g, static_cast<long>(fcPic), SEEK_SET);
    const uint32_t lcb = WFReadL(g);
    if (lcb >= 1 && lcb <= size - fcPic && readStorePic(g, fcPic, lcb)) found = &g->blips.back();
  }
  // The stream that was current is put back whether or not the picture was found, since the caller
  // goes on reading from it.
  W8SetCurrentStream(g, was);
  return found;
}

int W6ReadPicHeader(FilterGlobal* g, uint32_t offset, PIC* pic) {
  const uint32_t size = WFStreamSize(g);
  auto bad = [] {
    W6Log("Received bad picture information. Picture not processed.");
    return -1;
  };
  if (offset > size || size - offset < kPicHeaderWord6) return bad();
  WFSeek(g, static_cast<long>(offset), SEEK_SET);
  uint8_t header[kPicHeaderWord6];
  WFRead(g, header, sizeof header);
  const int32_t lcb = static_cast<int32_t>(KvByteReader(header, sizeof header).le32At(0));
  if (lcb < 1 || static_cast<uint32_t>(lcb) > size - offset) return bad();
  // A length below the header's own is refused because W6InsertPicture subtracts cbHeader from lcb
  // as unsigned numbers to size the data.
  if (!ParsePicHeader(header, sizeof header, false, pic) || lcb < pic->cbHeader) return bad();
  return 1;
}

// Copies the bytes into a new block, or leaves its contents unset when given null, for
// set_image_buffer to fill. The old block is freed first, so the bytes must not point into it.
int set_image_buffer_from(const uint8_t* bytes, int32_t size) {
  free_image_buffer();
  if (size < 1) return 0;
  gImage.block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
  if (!gImage.block) return 0;
  if (bytes) std::memcpy(gImage.block, bytes, static_cast<size_t>(size));
  gImage.cursor = gImage.block;
  gImage.left = size;
  return 1;
}

int set_image_buffer(FilterGlobal* g, int32_t size) {
  if (!set_image_buffer_from(nullptr, size)) return 0;
  WFRead(g, gImage.block, static_cast<uint32_t>(size));
  return 1;
}

// Gives 0 past the end or without a buffer, which looks the same as a stored zero byte, so readers
// must track the size themselves.
int WReadImageBuff() {
  if (--gImage.left < 0 || !gImage.cursor) return 0;
  return *gImage.cursor++;
}

void free_image_buffer() {
  // The block is freed, not the cursor, which reading has moved on. The reset makes a second call
  // do nothing.
  if (gImage.cursor) std::free(gImage.block);
  gImage = ImageBuffer{};
}
