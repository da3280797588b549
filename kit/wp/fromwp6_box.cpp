// fromwp6: graphics boxes. A box function names its box style packet and
// overrides its values; the box becomes one VIF frame with its anchor, size,
// wrap, border and caption, holding a text box's text or, for contents that
// are not converted, a placeholder call-out. Box numbers are autonumber
// streams, one per kind of box.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wpg2.h"

// Reads a box into a record of its own and writes it out as a frame. Iwp6bProcessBox saves the
// outer box's state in a new level, points curBox and borderBuf at that level, and fills them from
// the style packet first and the box function's own data second, so that the function's values
// win. The content kind then picks the picture, text or placeholder path; the text and placeholder
// paths open the frame with Iwp6gInitVifGraphic and end it with Iwp6gCloseVifGraphic.
// Iwp6bReleaseBoxObjects puts the outer state back. A text or caption read in between can come
// back into Iwp6bProcessBox, so the globals here describe the innermost box.
Wp6GraphicsBox wpg2;

namespace {

// Each record starts zeroed, and zero serves as "not given" for packet IDs, wrapType and
// captionPosition. contentKind 1 is text and 3 a picture; other values lead to the placeholder.
struct Wp6BoxRecord {
  uint8_t anchor;
  char boxName[43];
  uint8_t contentOverrideBits;
  uint32_t positionFlags;
  uint8_t hPosFlags, vPosFlags;
  int32_t width, height;
  uint32_t contentFlags, contentNestedFlags;
  int32_t imagePacketId, textPacketId, textStylePacketId, rotation;
  uint8_t contentKind, contentAlign;
  int32_t captionPacketId, captionPacketId2, captionPacketId3;
  uint8_t captionSide, captionPosition, captionAlign, wrapType, wrapExtra;
  int32_t counterPacketId;
  uint8_t hReference;
  int32_t hOffset;
  uint8_t vReference;
  int32_t vOffset;
  uint8_t autoSize;
  int32_t hyperPacketId;
};
Wp6BoxRecord* curBox;  // the records of the box being read, null outside boxes
// boxNumKind indexes counters and kBoxName. captionHasText is set by Iwp6gStartTextContent when
// caption text begins and read by Iwp6gInitVifGraphic once the caption has been read.
uint8_t boxNumKind, captionHasText;
// The counters are not part of a level: they run on through the whole document, and `defined`
// makes sure a stream's definition goes out before its first number and is not repeated by later
// ones.
struct BoxCounter {
  const char* name;
  bool defined;
  int32_t count;
} counters[6] = {{"figBxNum", false, 0}, {"tblBxNum", false, 0}, {"txtBxNum", false, 0},
                 {"usrBxNum", false, 0}, {"eqnBxNum", false, 0}, {"uknBxNum", false, 0}};
const char* const kBoxName[6] = {"Figure Box", "Table Box", "Text Box", "User Box", "Equation Box", "Unknown Box"};
// Both tables are indexed by contentKind, 0 to 8; Iwp6bProcessSkipBox checks that range before it
// looks a name up.
const char* const kTypeStrs[9] = {"EMPTY", "TEXT", "LINKED TEXT", "IMAGE", "EQUATION",
                                  "PRESENTATION", "VIDEO", "MACRO", "SOUND"};
const char* const kTypeShort[9] = {"EMPTY", "TEXT", "LTEXT", "IMG", "EQ", "PRSNTN", "VID", "MAC", "SND"};

// The box style packet's own prefix IDs and the override's, each with its
// running index.
struct IdList {
  uint16_t id[wp6::kMaxPrefixIds + 1];
  int count, next;
  // IDs carry no tag, so they must be taken in the order in which the flags announce them. An
  // exhausted list gives 0, which the readers treat as no packet.
  int take() { return next < count ? id[next++] : 0; }
} bsIds, fnIds;

// A box's text (a text box's, a caption's, a picture's) may hold further boxes.
// Each box has its own records; the state it shares with the box around it is
// kept here while it is read and put back when it ends. No real document nests
// boxes anywhere near this deep; a damaged one can make a box hold itself.
constexpr int kMaxBoxDepth = 16;
struct BoxLevel {
  Wp6BoxRecord box{};
  Wp6BorderRecord border{};
  Wp6BoxRecord* outerBox;
  Wp6BorderRecord* outerBorder;
  Wp6GraphicsBox outerGraphics;
  uint8_t outerNumKind, outerCaptionHasText;
  IdList outerStyleIds, outerFnIds;
  // Holds just the WP6M_GRAPHIC bit. Closing the inner frame clears that bit in the shared mode
  // flags, so the release has to set it again for the outer box.
  uint32_t outerGraphicMode;
};
// The levels are held by pointer because curBox and borderBuf point into them: the vector may move
// its elements when it grows, but the records stay where they are.
std::vector<std::unique_ptr<BoxLevel>> levels;

// The side files and the target directory live for the run, whichever box they
// were met in.
void keepRunFiles(Wp6GraphicsBox& to, const Wp6GraphicsBox& from) {
  memcpy(to.targetPath, from.targetPath, sizeof to.targetPath);
  to.pathFetched = from.pathFetched;
  to.sideFileCount = from.sideFileCount;
}

// Reads a word string of at most n bytes into `out` (at most `size` - 1 characters).
void wordString(Wp6Stretch& in, char* out, int size, int n) {
  int k = 0;
  for (int i = 0; i + 1 < n; i += 2) {
    int c = in.u16();
    if (c == 0) break;
    if (k < size - 1) out[k++] = char(c < 256 ? c : '?');
  }
  out[k] = 0;
}

// Of the low three bits, 0 gives anchor 2, 2 gives anchor 0 and the rest give 1.
// Iwp6gInitVifGraphic chooses the frame's anchor type and alignment by these values.
uint8_t anchorOf(int a) { return (a & 7) == 0 ? 2 : (a & 7) == 2 ? 0 : 1; }
// Bit 0 takes precedence over bit 1 for the reference. The alignment bits are kept in place, so
// later tests compare hPosFlags with 4, 8 and 12.
void horizontal(Wp6BoxRecord* b, int h) {
  b->hReference = h & 1 ? 1 : h & 2 ? 2 : 0;
  b->hPosFlags = uint8_t(h & 12);
}
void vertical(Wp6BoxRecord* b, int w) {
  b->vReference = w & 1 ? 1 : 0;
  b->vPosFlags = uint8_t(w & 28);
}
// Both branches consume three bytes, a flag byte and a word. An automatic size is stored as 0,
// which the content code later replaces. Only an explicit width clears autoSize: the width is read
// before the height, and an explicit height must not undo an automatic width.
void sizeField(Wp6Stretch& in, Wp6BoxRecord* b, bool isWidth) {
  int flags = in.u8();
  int32_t& v = isWidth ? b->width : b->height;
  if (flags & 1) {
    b->autoSize = 1;
    v = 0;
    in.skip(2);
  } else {
    if (isWidth) b->autoSize = 0;
    v = in.u16();
    (isWidth ? borderBuf->boxWidth : borderBuf->boxHeight) = v;
  }
}
// Bits 0-1 give the position, 2-3 the side and 4-5 the alignment. For example 0x16 gives position
// 5, side 7 and alignment 1; with 0x14 the position is 3, which counts as outside, and the same
// alignment bits give 5.
void captionPlace(Wp6BoxRecord* b, int p) {
  static const uint8_t kPos[4] = {3, 4, 5, 6};
  b->captionPosition = kPos[p & 3];
  b->captionSide = (p & 12) == 4 ? 7 : (p & 12) == 8 ? 9 : 8;
  bool outside = b->captionPosition == 3 || b->captionPosition == 4;
  b->captionAlign = (p & 48) == 16 ? (outside ? 5 : 1) : (p & 48) == 32 ? (outside ? 6 : 2) : (outside ? 4 : 0);
}
// The low four bits are capped at 7, so 8 to 15 give the same wrap as 7. No table entry is 0,
// which lets readStylePacket take a zero wrapType as not yet set. For example 0x12 gives type 7
// with the extra value 8.
void wrapOf(Wp6BoxRecord* b, int w) {
  static const uint8_t kWrap[8] = {5, 6, 7, 3, 4, 4, 2, 3};
  b->wrapType = kWrap[std::min(w & 15, 7)];
  if (w & 16) b->wrapExtra = 8;
}

// The text stretch of a text packet: a count n, the start offset, n lengths.
bool textSpan(int id, long* from, long* end) {
  Wp6Packet* p = id ? Iwp6_RetrievePacketByID(id, pgData.packets) : nullptr;
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) return false;
  Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
  int n = std::min(in.u16(), 64);
  uint32_t at = uint32_t(in.u16()) | uint32_t(in.u16()) << 16;
  // Summed in 64 bits so that large lengths from a damaged file cannot wrap round and pass the
  // file size check.
  uint64_t sum = 0;
  for (int i = 0; i < n; i++) sum += uint32_t(in.u16()) | uint32_t(in.u16()) << 16;
  if (in.over || uint64_t(p->offset) + at + sum > uint64_t(Iwp6FileSize())) return false;
  *from = long(p->offset + at);
  *end = long(p->offset + at + sum);
  return true;
}

// Fills curBox, borderBuf and the picture fields of wpg2 from the style packet. The blocks have a
// fixed order and each starts where the last one ended, so a field that is not wanted must still
// be skipped by its exact size. The caller's file position is put back at the end.
void readStylePacket(int id) {
  Wp6BoxRecord* b = curBox;
  Wp6BorderRecord* r = borderBuf;
  Wp6Packet* p = Iwp6_RetrievePacketByID(id, pgData.packets);
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) {
    ReportError(VD_ERR_READ);
    return;
  }
  long here = Itell();
  Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
  bsIds = {};
  int n = in.u16();
  for (int i = 0; i < n && !in.over; i++) {
    int v = in.u16();
    // IDs past the eleventh are read but not kept, which leaves the position right for the fields
    // after the list.
    if (i < 11) bsIds.id[bsIds.count++] = uint16_t(v);
  }
  in.skip(6);
  boxNumKind = 5;
  // A positive value is the byte length of a name that follows, and such a box is numbered as a
  // user box. Values from 0 down to -4 choose a built-in name, so -2 is "Text Box" with kind 2.
  // Anything lower keeps kind 5, the unknown box.
  int v = in.s16();
  if (v >= 1) {
    wordString(in, b->boxName, sizeof b->boxName, v);
    boxNumKind = 3;
  } else if (v < -4) {
    strcpy(b->boxName, kBoxName[5]);
  } else {
    int i = -v;
    strcpy(b->boxName, kBoxName[i]);
    boxNumKind = uint8_t(i);
    if (i == 0)
      for (int k = 0; k < 4; k++) r->side[k].thick1 = 12, r->side[k].lineType = 7;
    if (i == 1)
      for (int k : {WP6S_TOP, WP6S_BOTTOM}) r->side[k].thick1 = 28, r->side[k].lineType = 7;
    if (i == 2) {
      r->fillPattern = 18, r->fillExtPattern = 5, r->fillMono = 17;
      r->fillFore = 0x81000000u, r->fillBack = 0x88FFFFFFu;
    }
  }
  // Counter.
  in.skip(2);
  if (in.u8() & 1) b->counterPacketId = bsIds.take();
  // Position.
  in.skip(3);
  b->anchor = anchorOf(in.u8());
  horizontal(b, in.u8());
  b->hOffset = in.s16();
  in.skip(2);
  vertical(b, in.u8());
  b->vOffset = in.s16();
  sizeField(in, b, true);
  sizeField(in, b, false);
  // Content.
  long contentAt = in.at;
  int size = in.u16();
  in.u8();
  int t = in.u8();
  b->contentAlign = uint8_t(in.u8());
  if (t == 1) {
    in.skip(2);
    int flags = in.u8();
    if (flags & 1) b->textPacketId = bsIds.take(), b->contentOverrideBits |= 0x40, b->contentKind = 1;
    if (flags & 2) {
      // The ID is taken even when it is not going to be used; otherwise the caption, border and
      // fill below would each get the ID meant for the one before.
      int sid = bsIds.take();
      if (b->contentKind == 1 && !b->textStylePacketId) b->textStylePacketId = sid;
    }
    // The two bits count quarter turns, so 4, 8 and 12 are 90, 180 and 270 degrees.
    int rot = in.u8() & 12;
    b->rotation = rot == 4 ? 90 : rot == 8 ? 180 : rot == 12 ? 270 : 0;
  } else if (t == 3) {
    in.skip(2);
    if (in.u8() & 1) b->imagePacketId = bsIds.take(), b->contentOverrideBits |= 0x40, b->contentKind = 3;
    wpg2.imageWidth = in.u16();
    wpg2.imageHeight = in.u16();
    int f = in.u8();
    wpg2.whiteFills = f >> 1 & 1;
    wpg2.flipV = f >> 6 & 1;
    wpg2.flipH = f >> 7 & 1;
  } else {
    b->contentKind = uint8_t(t);
  }
  in.seek(contentAt + 2 + size);  // the rest of the content block is read over
  // Caption.
  in.skip(2);
  int cf = in.u8();
  // The style supplies just the second and third caption IDs. The caption's text comes from
  // captionPacketId, which readOverride sets, so a style alone does not give a box a caption.
  if (cf & 2) {
    int cid = bsIds.take();
    if (!b->captionPacketId2) b->captionPacketId2 = cid;
  }
  if (cf & 4) {
    int cid = bsIds.take();
    if (!b->captionPacketId3) b->captionPacketId3 = cid;
  }
  int pos = in.u8();
  if (!b->captionPosition) captionPlace(b, pos);
  in.skip(5);
  // Border.
  in.skip(2);
  if (in.u8() & 1) r->borderStyleId = bsIds.take();
  in.skip(2);
  // The border reader gets the address of the running index and takes its IDs from the same list,
  // so the fill's ID below is the one after those.
  Iwp6bReadBorderFields(in, r, uint32_t(in.u16()), bsIds.id, bsIds.count, &bsIds.next);
  // The border packets lie elsewhere in the file, so the place in this packet is kept and sought
  // again before the fill block is read. The fill packet below is handled in the same way.
  long at = in.at;
  Iwp6bBorderStylePacket(r, WP6B_BOX);
  if (!ErrType) Iwp6bBorderLineStylePackets(r, WP6B_BOX);
  in.seek(at);
  // Fill.
  in.skip(2);
  if (in.u8() & 1) {
    int fid = bsIds.take();
    if (!r->fillStyleId) r->fillStyleId = fid;
  }
  in.skip(2);
  uint32_t ff = uint32_t(in.u16());
  if (ff & 0x8000) in.skip(2);
  if (ff & 0x4000) {
    in.skip(2);
    if (in.u16() & 0x8000) {
      // Colours that are already set stay as they are, and the skip of 8 bytes matches the two
      // groups of four read in the other branch.
      if (r->fillFlags & 0x8000) {
        in.skip(8);
      } else {
        int red = in.u8(), g = in.u8(), bl = in.u8();
        in.u8();
        r->fillFore = Iwp6bColour(0x81, red, g, bl);
        r->fillMono = uint8_t(Iwp6sGetMonochrome(red, g, bl, 0));
        red = in.u8(), g = in.u8(), bl = in.u8();
        in.u8();
        r->fillBack = Iwp6bColour(0x88, red, g, bl);
        r->fillFlags |= 0x8000;
      }
    }
  }
  // With neither a fill style nor colours found so far, the first packet of type 0x43 among the
  // IDs not yet taken serves as the fill style.
  if (!r->fillStyleId && !r->fillFlags)
    for (int i = bsIds.next; i < bsIds.count; i++) {
      Wp6Packet* fp = Iwp6_RetrievePacketByID(bsIds.id[i], pgData.packets);
      if (fp && fp->type == 0x43) {
        r->fillStyleId = bsIds.id[i];
        break;
      }
    }
  at = in.at;
  if (!ErrType) Iwp6bFillStylePacket(r, WP6B_BOX);
  in.seek(at);
  // Wrap.
  in.skip(3);
  int w = in.u8();
  if (!b->wrapType) wrapOf(b, w);
  if (in.cut) Iwp6ReportLoss("A box's style is cut short: the box is drawn without the fields it lacks.\n");
  // Done is cleared before the seek because the reading loops stop as soon as they find it set,
  // and reading this packet may have set it.
  Done = 0;
  Iseek(here);
}

// The override data of the box function.
void readOverride(Wp6Stretch& in) {
  Wp6BoxRecord* b = curBox;
  Wp6BorderRecord* r = borderBuf;
  long start = in.at;
  int total = in.u16();
  uint32_t f = uint32_t(in.u16());
  for (int bit = 15; bit >= 8 && !in.over; bit--) {
    if (!(f >> bit & 1)) continue;
    int size = in.u16();
    long blockAt = in.at;
    uint32_t g = uint32_t(in.u16());
    switch (bit) {
      case 15:
        // Settings often come as a mask byte and a value byte. ANDing the two means that a bit
        // counts when it is both marked as changed and switched on.
        if (g & 0x8000 && (in.u8() & in.u8() & 1)) b->counterPacketId = fnIds.take();
        break;
      case 14:
        b->positionFlags = g;
        if (g & 0x8000) in.skip(2);
        if (g & 0x4000) {
          int m = in.u8(), v = in.u8();
          // A mask without any anchor bits leaves the style's anchor alone. Otherwise the masked
          // value is converted, so a value of 0 under a mask of 7 gives anchor 2.
          if (m & 7) b->anchor = anchorOf(m & v & 7);
        }
        if (g & 0x2000) {
          horizontal(b, in.u8());
          b->hOffset = in.s16();
          in.skip(2);
        }
        if (g & 0x1000) {
          vertical(b, in.u8());
          b->vOffset = in.s16();
        }
        if (g & 0x0800) sizeField(in, b, true);
        if (g & 0x0400) sizeField(in, b, false);
        if (g & 0x0200) in.skip(3);
        break;
      case 13:
        b->contentFlags = g;
        if (g & 0x8000) in.skip(2);
        if (g & 0x4000) b->contentKind = uint8_t(in.u8());
        if (g & 0x2000) {
          int inner = in.u16();
          long innerAt = in.at;
          uint32_t gi = b->contentNestedFlags = uint32_t(in.u16());
          // Nested content data for a box that has no kind yet is read as text.
          if (b->contentKind == 0) b->contentKind = 1;
          if (b->contentKind == 3) {
            if (gi & 0x8000 && (in.u8() & in.u8() & 1)) b->imagePacketId = fnIds.take();
            if (gi & 0x4000) {
              wpg2.imageWidth = in.u16();
              wpg2.imageHeight = in.u16();
              b->contentOverrideBits |= 0x40;
            }
          } else if (b->contentKind == 1) {
            if (gi & 0x8000) {
              int m = in.u8() & in.u8();
              if (m & 1) b->textPacketId = fnIds.take();
              if (m & 2) b->textStylePacketId = fnIds.take();
              // This ID has no use here but must be taken, so that the caption's IDs are the next
              // in the list. The branch for other content kinds below does the same.
              if (m & 4) fnIds.take();
            }
            if (gi & 0x4000) {
              int m = in.u8(), v = in.u8();
              // Unlike the style packet, the override yields just two rotations, 90 degrees or
              // none.
              if (m & 6) {
                b->contentOverrideBits |= 0x20;
                b->rotation = (m & v & 6) == 4 ? 90 : 0;
              }
            }
          } else if (gi & 0x8000) {
            in.skip(2);
            fnIds.take();
          }
          in.seek(innerAt + inner);
        }
        if (g & 0x1000) {
          int m = in.u8(), v = in.u8();
          // The alignment consists of two groups of two bits, and a mask that touches one bit
          // replaces its whole group. An alignment of 5 with mask 1 and value 2 becomes 6: the
          // mask widens to 3, the upper group keeps 4 and the lower becomes 2.
          if (m & 3) m |= 3;
          if (m & 12) m |= 12;
          b->contentAlign = uint8_t((b->contentAlign & ~m) | (v & m));
        }
        break;
      case 12:
        if (g & 0x8000) {
          int m = in.u8() & in.u8();
          if (m & 1) b->captionPacketId = fnIds.take();
          if (m & 2) b->captionPacketId2 = fnIds.take();
          if (m & 4) b->captionPacketId3 = fnIds.take();
        }
        if (g & 0x4000) {
          captionPlace(b, in.u8());
          in.skip(2);
        }
        if (g & 0x2000) in.skip(3);
        break;
      case 11:
        r->overrideFlags = g;
        if (g & 0x8000 && (in.u8() & in.u8() & 1)) r->borderStyleId = fnIds.take();
        if (g & 0x4000) {
          int inner = in.u16();
          long innerAt = in.at;
          r->nestedFlags = uint32_t(in.u16());
          Iwp6bReadBorderFields(in, r, r->nestedFlags, fnIds.id, fnIds.count, &fnIds.next);
          // The inner size counts from just after its own word, so fields of the inner block that
          // are not read here are passed over.
          in.seek(innerAt + inner);
        }
        break;
      case 10:
        r->fillStyleId = fnIds.take();
        if (g & 0x8000) in.skip(2);
        if (g & 0x4000) {
          int inner = in.u16();
          long innerAt = in.at;
          r->fillFlags = uint32_t(in.u16());
          if (r->fillFlags & 0x8000) {
            int red = in.u8(), gr = in.u8(), bl = in.u8(), p = in.u8();
            r->fillFore = Iwp6bColour(0x81, red, gr, bl);
            r->fillMono = uint8_t(Iwp6sGetMonochrome(red, gr, bl, 0));
            // The fourth byte is a shade. From 0 to 99 it replaces the pattern, provided that no
            // extended pattern is set or the pattern is 17; from 100 up it leaves the pattern as
            // it was.
            if (p <= 99 && (r->fillExtPattern == 0 || r->fillPattern == 17))
              Iwp6bOverrideShade(p, &r->fillExtPattern, &r->fillPattern);
            red = in.u8(), gr = in.u8(), bl = in.u8();
            in.u8();
            r->fillBack = Iwp6bColour(0x88, red, gr, bl);
          }
          in.seek(innerAt + inner);
        }
        break;
      case 9:
        if (g & 0x8000) in.skip(2);
        if (g & 0x4000) wrapOf(b, in.u8() & in.u8());
        break;
      case 8:
        if (g & 0x8000) {
          in.skip(2);
          // The ID is looked at without moving the index on, which is enough because bit 8 is the
          // last block and nothing takes an ID after it.
          b->hyperPacketId = fnIds.next < fnIds.count ? fnIds.id[fnIds.next] : 0;
        }
        if (g & 0x4000) in.skip(1);
        break;
    }
    // Each block ends where its size says, however much of it was read: a block of 10 bytes at 200
    // is followed by the next at 210. Fields not handled above therefore do no harm to the blocks
    // behind them.
    in.seek(blockAt + size);
  }
  // The total does not count its own two bytes, hence the 2. Blocks that run beyond it are
  // reported as a read error, and Iwp6bProcessBox then writes a placeholder for the box.
  if (in.at - start > total + 2 || in.over) {
    in.seek(start + 2 + total);
    ReportError(VD_ERR_READ);
  }
}

// A box's own read errors make it a placeholder and the conversion goes on; a
// report that refuses the document (in the message file) stands.
void clearBoxError() {
  if (ErrType != VD_ERR_MSGFILE) ErrType = 0;
}

void writeText(const char* text) {
  for (const char* p = text; *p; ++p) PutOut(uint8_t(*p));
}

}  // namespace

// Runs the main loop over a stretch of the file with `mode` set; the caller's
// position is put back. A stretch read inside another (a box in a box's text)
// stops at its own end only, and the outer stretch's end is armed again after it.
void Iwp6bReadStretch(long from, long end, uint32_t mode, bool subDoc) {
  Wp6State& s = pgData;
  long here = Itell();
  Done = 0;
  Iseek(end);
  // The stop is armed with the code found at `end` as well as the position, so that code has to be
  // fetched before reading starts.
  int code = Iwp6Peek();
  Wp6Stop outerSubDoc = s.subDoc, outerGraphicsText = s.graphicsText;
  s.subDoc = s.graphicsText = Wp6Stop{0, 0, 0};
  Wp6Stop& slot = subDoc ? s.subDoc : s.graphicsText;
  slot = Wp6Stop{code < 0 ? 0 : code, end, here};
  Iwp6ReArmStop();
  Done = 0;
  Iseek(from);
  // The whole set of mode flags is kept and put back, so flags that the stretch itself changes do
  // not leak into the caller's text.
  uint32_t kept = s.modeFlags;
  s.modeFlags |= mode;
  s.paraPending = 1;
  // Cleared so that the first text of this stretch opens its own call-out or caption text through
  // Iwp6gStartTextContent.
  wpg2.textStarted = 0;
  if (code >= 0) Iwp6ReadInput();
  s.modeFlags = kept;
  s.subDoc = outerSubDoc;
  s.graphicsText = outerGraphicsText;
  Iwp6ReArmStop();
  Done = 0;
  Iseek(here);
}

// Undoes what Iwp6bProcessBox set up and must run once for each level pushed; with no level it
// does nothing. The level is destroyed by pop_back, so everything is copied out first and curBox
// and borderBuf are moved off it. The descriptors and the font are restored in the reverse of the
// order in which they were saved.
void Iwp6bReleaseBoxObjects() {
  if (levels.empty()) return;
  BoxLevel& l = *levels.back();
  curBox = l.outerBox;
  borderBuf = l.outerBorder;
  Wp6GraphicsBox& g = l.outerGraphics;
  // The run-long fields go into the saved copy before it replaces wpg2; the other way round, the
  // inner box's side files would be forgotten.
  keepRunFiles(g, wpg2);
  wpg2 = g;
  boxNumKind = l.outerNumKind;
  captionHasText = l.outerCaptionHasText;
  bsIds = l.outerStyleIds;
  fnIds = l.outerFnIds;
  pgData.modeFlags |= l.outerGraphicMode;
  levels.pop_back();
  Iwp6sRestoreDocDescriptors();
  Iwp6_RestoreFont();
}

// Converts document units to the frame's, six to five, so 1200 becomes 1000. The product is formed
// in 64 bits so that a large size cannot overflow.
void Iwp6gWriteFrameSize(int32_t width, int32_t height) {
  Iwp6sPutXYControl(GRSIZE, uint32_t(int64_t(width) * 5 / 6), uint32_t(int64_t(height) * 5 / 6));
}

// Writes the pen for what follows: mode 1 as text in a call-out starts, mode 2 after it ends.
// Outside graphic mode just the text's own pattern and colour are written.
void Iwp6gaWriteLineAttrib(int mode) {
  Wp6State& s = pgData;
  Wp6GraphicsBox& g = wpg2;
  if (!(s.modeFlags & WP6M_GRAPHIC)) {
    Iwp6sPutBControl(BORDER, s.colourPattern);
    Iwp6sPutLControl(COLOR, s.colour);
    return;
  }
  // The top byte of the colour is a tag. For the text it is 0x84 while the controls are written,
  // and it goes back to 0x82 at the end for the drawing that follows.
  if (mode == 1 && (g.penColour >> 24) == 0x82) g.penColour = (g.penColour & 0xFFFFFF) | 0x84000000u;
  if (!g.framed && mode != 1) {
    Iwp6sPutBControl(LINEPROP, 0);
    Iwp6sPutBControl(GRTHICK, 0);
    Iwp6sPutBControl(BORDER, 0);
    Iwp6sPutLControl(COLOR, g.penColour);
    Iwp6sPutExtBControl(XLPATTRN, 13);
  } else {
    Iwp6sPutBControl(LINEPROP, g.lineStyle);
    Iwp6sPutBControl(GRTHICK, g.penWidth & 0xFF);
    if (mode == 1) {
      g.penPattern = 17;
      // Text gets one of two monochrome values: 13 for anything up to 13, and 17 above that. So 10
      // becomes 13 and 15 becomes 17. Because the pattern was just set to 17, it is this value
      // that BORDER carries below.
      g.penMono = g.penMono <= 13 ? 13 : 17;
    }
    Iwp6sPutBControl(BORDER, g.penPattern == 17 ? g.penMono : g.penPattern);
    Iwp6sPutLControl(COLOR, g.penColour);
    Iwp6sPutLControl(COLOR, g.penBack);
    Iwp6sPutExtBControl(XLPATTRN, g.penExtPattern);
  }
  if (mode == 1 && (g.penColour >> 24) == 0x84) g.penColour = (g.penColour & 0xFFFFFF) | 0x82000000u;
}

// The target directory is fetched once and remembered through pathFetched, which keepRunFiles
// carries from box to box. The result can be null, so the caller must test it.
FILE* Iwp6gOpenSideFile() {
  Wp6GraphicsBox& g = wpg2;
  if (!g.pathFetched) {
    VdGetTargetPath(g.targetPath);
    g.pathFetched = 1;
  }
  return VdCreateSideFile(g.targetPath, "vdimage", &g.sideFileCount, g.sideFileName, sizeof g.sideFileName);
}

// Copies the picture's bytes from the current position to a side file, behind a fixed head, and
// names that file in the frame. If the file cannot be created the frame simply has no link. The
// copy ends early when the input runs out, and the position is put back.
void Iwp6gWriteAlt(long dataLength) {
  Wp6GraphicsBox& g = wpg2;
  long here = Itell();
  FILE* f = Iwp6gOpenSideFile();
  if (!f) return;
  Iwp6sPutExtBControl(LINKPROP, 25);
  Iwp6sPutExtSControl(LINKFILE, g.sideFileName);
  fwrite(wpg2rec::kHead, 1, sizeof wpg2rec::kHead, f);
  for (long i = 0; i < dataLength && !Done; i++) fputc(GetIn(), f);
  fclose(f);
  Done = 0;
  Iseek(here);
}

// Opens the frame and writes its properties in order, ending with the caption, so the box's size
// must be settled in wpg2 before the call. The graphic flag stays on for the content that follows
// until the frame is closed or, in a text box, until its text is begun.
void Iwp6gInitVifGraphic(long dataLength) {
  Wp6State& s = pgData;
  Wp6BoxRecord* b = curBox;
  Wp6GraphicsBox& g = wpg2;
  // A scale of zero means not set and becomes 1000, the value that Iwp6bProcessTextData uses for
  // text at its own scale.
  for (int32_t* v : {&g.scaleX, &g.scaleY, &g.fitScaleX, &g.fitScaleY, &g.penScale})
    if (*v == 0) *v = 1000;
  s.modeFlags |= WP6M_GRAPHIC;
  Iwp6sPutSControl(FRAMETYP, b->boxName);
  auto horizontalAlign = [&](bool paragraph) {
    int a = 0;
    if (b->hPosFlags == 8) {
      a = 2;
    } else if (b->hPosFlags == 12) {
      a = paragraph ? 3 : 0;
    } else if (b->hPosFlags == 4) {
      a = 1;
      if (b->hOffset < 0) {
        b->hOffset = -b->hOffset;
        // A negative offset is turned positive and measured against the width between margins and
        // indents. With a width of 6000, -1000 becomes 1000 with alignment 1, -3000 becomes 0 with
        // alignment 2, and -5000 becomes 0 with alignment 0. This must happen before GRPOINT is
        // written, as it changes hOffset.
        int64_t w = int64_t(s.rightMargin) - s.leftMargin - s.leftIndent - s.rightIndent;
        if (b->hOffset > 2 * w / 3) b->hOffset = 0, a = 0;
        else if (b->hOffset > w / 3) b->hOffset = 0, a = 2;
      }
    }
    Iwp6sPutBControl(ALIGNTYP, a);
  };
  if (b->anchor == 0) {
    Iwp6sPutExtBControl(ANCHTYPE, 1);
    Iwp6sPutBControl(ALIGNTYP, 8);
    Iwp6sPutExtBControl(HORIZREF, 0);
    Iwp6sPutExtBControl(VERTREF, 0);
    Iwp6sPutSgnXYControl(GRPOINT, 0, 0);
  } else {
    if (b->anchor == 2) {
      Iwp6sPutExtBControl(ANCHTYPE, 3);
      Iwp6sPutBControl(ALIGNTYP, b->vPosFlags == 4 ? 5 : b->vPosFlags == 8 ? 6 : b->vPosFlags == 12 ? 3 : 4);
      horizontalAlign(false);
    } else {
      Iwp6sPutBControl(ALIGNTYP, 10);
      Iwp6sPutExtBControl(ANCHTYPE, 2);
      horizontalAlign(true);
    }
    Iwp6sPutExtBControl(HORIZREF, b->hReference == 2 ? 2 : b->hReference == 1 ? 1 : 3);
    // A paragraph-anchored box (anchor 1) has a fixed vertical reference, whatever vReference
    // says.
    Iwp6sPutExtBControl(VERTREF, b->anchor == 1 ? 2 : b->vReference == 1 ? 1 : 3);
    if (b->hPosFlags == 8) b->hOffset = 0;
    Iwp6sPutSgnXYControl(GRPOINT, b->hOffset, b->vOffset);
  }
  if (b->contentKind == 3) {
    Iwp6sPutExtBControl(CLIPPING, 1);
    for (int side : {1, 2, 4, 8}) {
      uint8_t v[5] = {uint8_t(side), 0, 0, 0, 0};
      PutXControl(CLIPSIDE, 5, v);
    }
  } else {
    Iwp6sPutExtBControl(CLIPPING, 0);
  }
  // The extents are already in frame units. Multiplying by 6/5 cancels the 5/6 in
  // Iwp6gWriteFrameSize, so an extent of 1000 is passed as 1200 and written as 1000.
  if (b->autoSize && g.autoExtentX && g.autoExtentY)
    Iwp6gWriteFrameSize(int32_t(int64_t(g.autoExtentX) * 6 / 5), int32_t(int64_t(g.autoExtentY) * 6 / 5));
  else
    Iwp6gWriteFrameSize(g.frameWidth, g.frameHeight);
  Iwp6sPutExtBControl(WRAP, 1);
  Iwp6sPutExtBControl(WRAP, b->wrapType);
  if (b->wrapExtra) Iwp6sPutExtBControl(WRAP, b->wrapExtra);
  Iwp6sPutExtBControl(WRAP, 0);
  if (dataLength) Iwp6gWriteAlt(dataLength);
  Iwp6bWriteBorder(1);
  Iwp6sPutBControl(GROUPTYP, 1);
  Iwp6sPutBControl(FRAMPROP, 1);
  if (b->captionPacketId && b->contentKind < 4) {
    // A box of unknown kind that nevertheless has a counter is numbered with the user boxes. This
    // is decided before the caption is read, since the caption's text may ask for the number.
    if (b->counterPacketId && boxNumKind == 5) boxNumKind = 3;
    Iwp6sPutExtBControl(CAPTION, 1);
    Iwp6sPutExtBControl(CAPTION, b->captionSide);
    Iwp6sPutExtBControl(CAPTION, b->captionPosition);
    Iwp6gWriteFrameSize(g.frameWidth, s.normalLeading + 100);
    Iwp6sPutBControl(ALIGNTYP, b->captionAlign);
    long from, end;
    if (!textSpan(b->captionPacketId, &from, &end)) {
      ReportError(VD_ERR_READ);
      return;
    }
    captionHasText = 0;
    Iwp6bReadStretch(from, end, WP6M_CAPTION, true);
    // The value 2 marks the start of the caption's text and is normally written when the first
    // text arrives. A caption without text gets it here, so that the closing 0 below still follows
    // it.
    if (!captionHasText) Iwp6sPutExtBControl(CAPTION, 2);
    Iwp6sPutExtBControl(CAPTION, 0);
    Done = 0;
  }
}

// Ends the group and the frame that Iwp6gInitVifGraphic opened, in the reverse order, and leaves
// graphic mode.
void Iwp6gCloseVifGraphic() {
  Wp6State& s = pgData;
  Iwp6sPutBControl(GROUPTYP, 0);
  Iwp6sPutBControl(FRAMETYP, 0);
  s.modeFlags &= ~uint32_t(WP6M_GRAPHIC);
  s.inOffStyle = s.inOnStyle = false;
}

namespace {

// The text box's style: defined (empty) and called the first time; its
// second stretch of text, when it has one, in from..end.
bool textStyle(int id, long* from, long* end) {
  Wp6State& s = pgData;
  Wp6Packet* p = Iwp6_RetrievePacketByID(id, s.packets);
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) {
    ReportError(VD_ERR_READ);
    return false;
  }
  Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
  in.skip(2L * in.u16());
  in.u16();
  int64_t len[5];
  for (int64_t& l : len) l = in.u16() | int64_t(in.u16()) << 16;
  in.u8();
  in.u8();
  in.u16();
  Done = 0;
  // The default style has to be in the output before the definition of another style is written.
  if (!s.defaultStyleName) Iwp6_WriteDefaultStyle();
  Wp6Style* st = Iwp6_RetrieveStyleByPID(id);
  if (!st)
    Iwp6ReportLoss("A text box names a style that the document does not define: the box's text is written without it.\n");
  else if (!st->defWritten) {
    Iwp6sPutSControl(FORMDEF, st->onName);
    Iwp6sPutBControl(FORMDEF, 0);
    Iwp6sPutSControl(FORMCALL, st->onName);
    st->defWritten = 1;
  }
  // The first three lengths lead to the second stretch and the last two cover it. With the packet
  // at 4000 and lengths 20, 10, 30, 0 and 50, the stretch runs from 4060 to 4110.
  int64_t first = int64_t(p->offset) + len[0] + len[1] + len[2], second = first + len[3] + len[4];
  if (!in.over && second > first && second <= Iwp6FileSize()) *from = long(first), *end = long(second);
  if (in.cut) Iwp6ReportLoss("A text box's style is cut short: the text it holds is left out.\n");
  return true;
}

// Makes the box the page, with margins of 300 on each side: a box 2400 wide gets margins at 300
// and 2100. The real page is overwritten, so Iwp6bProcessTextData saves it first and puts it back
// afterwards.
void setFramePage() {
  Wp6State& s = pgData;
  s.pageWidth = curBox->width;
  s.pageHeight = curBox->height;
  s.leftMargin = 300;
  s.rightMargin = curBox->width - 300;
  s.topMargin = 300;
  s.bottomMargin = curBox->height - 300;
}

}  // namespace

// Called when text is about to be written; once it is under way, or outside a box, nothing
// happens. Mode 0x800 starts a caption's text and other modes a call-out's.
void Iwp6gStartTextContent(int mode) {
  Wp6State& s = pgData;
  if (wpg2.textStarted || !curBox) return;
  if (mode == 0x800) {
    Iwp6sPutExtBControl(CAPTION, 2);
    captionHasText = 1;
  } else {
    Iwp6gaWriteLineAttrib(1);
    if (curBox->contentKind == 1) {
      setFramePage();
      for (auto [code, v] : {std::pair{PAGEHIGH, s.pageHeight}, {PAGEWIDE, s.pageWidth}, {LMARGIN, s.leftMargin},
                             {RMARGIN, s.rightMargin}, {TMARGIN, s.topMargin}, {BMARGIN, s.bottomMargin}})
        Iwp6sPutIControl(code, unsigned(v) & 0xFFFF);
    }
    Iwp6sPutBControl(CALLOUT, 2);
  }
  wpg2.textStarted = 1;
}

// When no text has arrived, a call-out is started first, so that the closing control has an
// opening one to match.
void Iwp6gEndTextContent() {
  if (!wpg2.textStarted) Iwp6gStartTextContent(0x400);
  Iwp6sPutBControl(CALLOUT, 0);
  Iwp6gaWriteLineAttrib(2);
  Iwp6sPutBControl(GRROTATE, 0);
  wpg2.textStarted = 0;
}

void Iwp6gWriteBoxNumDef(int i) {
  BoxCounter& c = counters[i];
  Iwp6sPutSControl(ANUMDEF, c.name);
  Iwp6sPutBControl(ANUMLEV, 1);
  Iwp6sPutBControl(ANUMDIS, 2);
  Iwp6sPutBControl(ANUMSYM, 0);
  Iwp6sPutSControl(ANUMPRE, "");
  Iwp6sPutSControl(ANUMSUF, "");
  Iwp6sPutBControl(ANUMDEF, 0);
  c.defined = true;
}

// Nothing is written or counted inside a style definition. Kinds outside 0 to 5 are brought to the
// nearest valid one before the counters are indexed.
void Iwp6gWriteBoxNumber(int i) {
  if (pgData.modeFlags & WP6M_STYLEDEF) return;
  i = std::clamp(i, 0, 5);
  if (!counters[i].defined) Iwp6gWriteBoxNumDef(i);
  counters[i].count++;
  Iwp6sPutSControl(ANUMBER, counters[i].name);
  Iwp6sPutBControl(ANUMLEV, 1);
  Iwp6sPutBControl(ANUMBER, 0);
}
int Iwp6gBoxNumKind() { return boxNumKind; }

// Hands out pointers into the current record so that the caller can change the box's size. They
// hold until the box is released, and a box must be open.
Wp6BoxFit Iwp6bCurrentBoxFit() {
  return {&curBox->width, &curBox->height, &curBox->autoSize, curBox->contentAlign};
}

void Iwp6bProcessSkipBox(int kind) {
  Wp6BoxRecord* b = curBox;
  // The error state has to be remembered here, because it is cleared below before the frame is
  // written but still decides the text and the loss report.
  bool error = ErrType != 0;
  if (error) {
    b->width = 2000, b->height = 600;
  } else {
    if (!b->width) b->width = 900;
    if (!b->height) b->height = 400;
  }
  b->width = std::min(b->width, 7800);
  b->height = std::min(b->height, 1200);
  wpg2.autoExtentX = wpg2.autoExtentY = 0;
  wpg2.frameWidth = b->width;
  wpg2.frameHeight = b->height;
  clearBoxError();  // the frame is written; the error, if any, is reported in it
  Iwp6gInitVifGraphic(0);
  Iwp6sPutBControl(CALLOUT, 1);
  // Boxes up to 1500 wide get a smaller font and the short form. An equation in a box 900 wide
  // reads "?EQ?", in one 3000 wide "? EQUATION ?".
  bool narrow = b->width < 1501;
  Iwp6sPutSgnXYControl(GRPOINT, 50, narrow ? 275 : 350);
  Iwp6sPutIControl(FONTSIZE, narrow ? 1000 : 1200);
  Iwp6sPutBControl(SUPERSUB, 0);
  Iwp6sPutBControl(FONTATTR, 0);
  Iwp6sPutBControl(MARKINS, 0);
  Iwp6sPutBControl(UNDERSCR, 0);
  Iwp6sPutBControl(STRIKOUT, 0);
  Iwp6sPutBControl(CALLOUT, 2);
  char text[64];
  if (error) snprintf(text, sizeof text, "%s", narrow ? "!ERROR!" : "ERROR: Unable to Process.");
  else if (kind >= 0 && kind <= 8) snprintf(text, sizeof text, narrow ? "?%s?" : "? %s ?", (narrow ? kTypeShort : kTypeStrs)[kind]);
  else snprintf(text, sizeof text, "%s", narrow ? "?Unknown?" : "? Unknown ?");
  writeText(text);
  Iwp6sPutBControl(CALLOUT, 0);
  Iwp6gCloseVifGraphic();
  clearBoxError();
  // The placeholder stands for content the stream does not get; an empty box
  // loses nothing.
  if (error) Iwp6ReportLoss("A box could not be read: a placeholder stands in its place.\n");
  else if (kind != 0) Iwp6ReportLoss("A box holds content other than text or a picture: a placeholder stands in its place.\n");
}

// Opens a link around the box when it has a hypertext packet. The result tells whether one was
// opened and must be handed to Iwp6bEndBoxLink, which writes nothing without it. The file position
// is the same afterwards.
bool Iwp6bStartBoxLink(int kind) {
  Wp6State& s = pgData;
  Wp6BoxRecord* b = curBox;
  if (!b || !b->hyperPacketId) return false;
  Wp6Packet* p = Iwp6_RetrievePacketByID(b->hyperPacketId, s.packets);
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) return false;
  long here = Itell();
  Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
  if (p->flags & 1) in.skip(2L * in.u16());
  char name[1025];
  wordString(in, name, sizeof name, 2048);
  Done = 0;
  Iseek(here);
  // A packet without a name still gets its link, under a fixed name.
  Iwp6sPutSControl(HYPERTXT, name[0] ? name : "%%hypertext");
  Iwp6sPutBControl(HYPERTXT, 2);
  if (p->type == 7) Iwp6sPutBControl(HYPERTXT, 3);
  Iwp6sPutBControl(HYPERTXT, kind);
  Iwp6sPutBControl(HYPTCONT, 1);
  return true;
}

void Iwp6bEndBoxLink(bool started) {
  if (!started) return;
  Iwp6sPutBControl(HYPTCONT, 0);
  Iwp6sPutBControl(HYPERTXT, 0);
}

// Writes a text box: settles its size, opens the frame, then reads the text through the main loop
// with the box as the page. The result is 1 when the text was written and 0 when there is no text
// packet or something failed.
int Iwp6bProcessTextData() {
  Wp6State& s = pgData;
  Wp6BoxRecord* b = curBox;
  if (!b->textPacketId) return 0;
  long from, end;
  if (!textSpan(b->textPacketId, &from, &end)) {
    ReportError(VD_ERR_READ);
    return 0;
  }
  // Noted before the default height goes in below, after which an automatic height could no longer
  // be told from a given one.
  bool autoHeight = b->height == 0;
  b->autoSize = 0;
  wpg2.autoExtentX = wpg2.autoExtentY = 0;
  if (!b->width) b->width = 2400;
  if (!b->height) b->height = 1200;
  b->width = std::min(b->width, 7800);
  b->height = std::min(b->height, 10800);
  bool link = Iwp6bStartBoxLink(10);
  if (autoHeight) {
    // The height of the text's lines in the current font size.
    int32_t f = s.fontSize / 6;
    // The sum starts with one line and 150 of space, adds a line for each line end and closes with
    // another 150. At font size 1200 a line is 200, so text with three line ends comes to 1100.
    int64_t h = f + 150;
    long here = Itell();
    Done = 0;
    Iseek(from);
    while (!Done && !ErrType && Iwp6Tell() < end) {
      int c = Iwp6Peek();
      if (c < 0) break;
      if (c >= wp6::kFirstVarCode && c < wp6::kFirstFixCode) {
        long start = Iwp6Tell();
        // Functions are stepped over whole, so bytes within them are not mistaken for line ends.
        // One whose end cannot be found stops the measuring, and the height found so far is used.
        long fe = Iwp6FunctionEnd(start);
        if (fe == 0) break;
        if (c == 0xD0) h += f;
        if (c == 0xD4) {
          // A font size change: later line ends are as high as the new size.
          Wp6Stretch fn(start, fe);
          fn.skip(1);
          if (fn.u8() == 0x1B) {
            fn.skip(8);
            int64_t req = int64_t(fn.u16()) * 2;
            fn.skip(2);
            int i = fn.u8();
            // A size of zero refers to the font list instead; an index beyond the list falls back
            // to its first font.
            if (req == 0 && !fn.over) {
              int count = _LListGetCount(s.fonts);
              auto* font = static_cast<Wp6Font*>(_LListGetSpecific(s.fonts, i < count ? i : 0));
              if (font) req = font->size;
            }
            if (!fn.over && req) f = Iwp6aSizeFor(req) / 6;
          }
        }
        Iseek(fe);
        continue;
      }
      if (c >= wp6::kFirstFixCode) {
        long at = Iwp6Tell();
        Iseek(at + wp6::FixedLength(uint8_t(c)));
        continue;
      }
      GetIn();
      if (c == 0x83 || c == 0x86 || c == 0x87 || c == 0xCC || c == 0xCF) h += f;
      if (c == 0x8D) Iwp6sSkipAhead(0x8E, 0, 0, 0);
    }
    Done = 0;
    ErrType = 0;
    Iseek(here);
    b->height = int32_t(std::min<int64_t>(h + 150, 10800));
  }
  wpg2.frameWidth = b->width;
  wpg2.frameHeight = b->height;
  Iwp6gInitVifGraphic(0);
  if (ErrType) return 0;
  // With the flag off, Iwp6gaWriteLineAttrib writes the text's own pattern and colour and not the
  // pen's.
  s.modeFlags &= ~uint32_t(WP6M_GRAPHIC);
  Iwp6sPutBControl(CALLOUT, 3);
  Iwp6sPutSgnXYControl(GRPOINT, 0, 0);
  Iwp6gWriteFrameSize(b->width, b->height);
  long secondFrom = 0, secondEnd = 0;
  if (b->textStylePacketId && !textStyle(b->textStylePacketId, &secondFrom, &secondEnd)) return 0;
  int32_t page[6] = {s.pageWidth, s.pageHeight, s.leftMargin, s.rightMargin, s.topMargin, s.bottomMargin};
  setFramePage();
  // The box's text is drawn at its own scale, not at that of a picture before it.
  wpg2.fitScaleX = wpg2.fitScaleY = wpg2.penScale = 1000;
  Iwp6bReadStretch(from, end, WP6M_BOXTEXT, false);
  if (secondEnd > secondFrom) Iwp6bReadStretch(secondFrom, secondEnd, WP6M_BOXTEXT, true);
  if (wpg2.textStarted) Iwp6gEndTextContent();
  s.pageWidth = page[0], s.pageHeight = page[1], s.leftMargin = page[2], s.rightMargin = page[3];
  s.topMargin = page[4], s.bottomMargin = page[5];
  Iwp6gCloseVifGraphic();
  Iwp6bEndBoxLink(link);
  return 1;
}

// The file must be positioned just after the function's code byte and the byte behind it. ids[0]
// is the box style, and `sub` gives the anchor until the style or the override changes it.
void Iwp6bProcessBox(int sub, int idCount, const uint16_t* ids) {
  Wp6State& s = pgData;
  if (levels.size() >= size_t(kMaxBoxDepth)) {
    char text[160];
    snprintf(text, sizeof text, "Boxes are nested more than %d deep (a box in the text of a box): the document is damaged.\n",
             kMaxBoxDepth);
    Iwp6ReportDamage(text);
    return;
  }
  // Allocated before any shared state is touched, so a failure can return with nothing to undo.
  std::unique_ptr<BoxLevel> level(new (std::nothrow) BoxLevel{});
  if (!level) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  level->outerBox = curBox;
  level->outerBorder = borderBuf;
  level->outerGraphics = wpg2;
  level->outerNumKind = boxNumKind;
  level->outerCaptionHasText = captionHasText;
  level->outerStyleIds = bsIds;
  level->outerFnIds = fnIds;
  level->outerGraphicMode = s.modeFlags & WP6M_GRAPHIC;
  curBox = &level->box;
  borderBuf = &level->border;
  // Moving the pointer leaves the level itself in place, so curBox and borderBuf stay valid;
  // `level` is empty from here on.
  levels.push_back(std::move(level));
  borderBuf->borderBits = 0x20;
  wpg2 = Wp6GraphicsBox{};
  keepRunFiles(wpg2, levels.back()->outerGraphics);
  Iwp6_SaveFont();
  Iwp6sSaveDocDescriptors();
  curBox->anchor = uint8_t(sub);
  long start = Itell() - 2;  // the code byte
  long end = Iwp6FunctionEnd(start);
  Wp6Stretch in(start + 2, end > start ? end : start + 2);
  // 22 fixed bytes and two bytes for each ID come before the override data, so three IDs put it at
  // start + 30. The full idCount is used here, as IDs beyond the limit still take up room.
  in.skip(22 + 2L * idCount);
  int n = std::min(idCount, wp6::kMaxPrefixIds);
  fnIds = {};
  for (int i = 0; i < n; i++) fnIds.id[i] = ids[i];
  fnIds.count = n;
  // The first ID is the box style itself and is read separately, so the override's IDs start at
  // the second.
  fnIds.next = 1;
  long data = in.at;
  if (n > 0) readStylePacket(ids[0]);
  else strcpy(curBox->boxName, kBoxName[5]), boxNumKind = 5;
  in.seek(data);
  for (int i = 0; i < n; i++) {
    Wp6Packet* p = Iwp6_RetrievePacketByID(ids[i], s.packets);
    if (!p) break;
    // A packet of type 0x6F makes the box a picture even if an image is already known, while types
    // 0x3F and 0x40 do so only when none is. The search runs before readOverride, which can still
    // name another image.
    if (p->type == 0x6F || ((p->type == 0x3F || p->type == 0x40) && !curBox->imagePacketId)) {
      curBox->contentKind = 3;
      curBox->contentOverrideBits |= 0x40;
      curBox->imagePacketId = ids[i];
    }
  }
  if (!ErrType) readOverride(in);
  borderBuf->fillPattern = 17;
  Done = 0;
  if (!ErrType && curBox->contentKind == 3) Iwp6gProcessGraphicData(curBox->imagePacketId);
  else if (!ErrType && curBox->contentKind == 1) Iwp6bProcessTextData();
  else Iwp6bProcessSkipBox(curBox->contentKind);
  Done = 0;
  Iwp6bReleaseBoxObjects();
  Done = 0;
  // Whatever the content code read, the main loop goes on behind the function or, when its end
  // could not be found, from where this call began.
  Iseek(end > start ? end : start + 2);
}
