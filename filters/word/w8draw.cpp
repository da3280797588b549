/*
 * Turns the raw bytes of the drawing layer into indexes for the shape conversion to look things up
 * in. ReadFSPA unpacks the anchors; ReadDGG loads the drawing group, and ReadDggInfo walks its
 * nested records to note where shapes and stored pictures lie. The entries hold offsets into those
 * bytes, so a change of the bytes needs a new walk. ReadDggColors walks the same bytes again for
 * colours and relies on the text-box tables as well. An anchor finds its shape by identifier
 * through W8FindShape.
 */
#include "w8draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "escherrec.h"
#include "w6global.h"
#include "w6notes.h"

namespace {

constexpr int kMaxGroupDepth = 64;

struct Walk {
  W8Drawing* d;
  void records(size_t from, size_t to, int depth) {
    EscherRecordHeader h;
    size_t pos = from;
    // The subtraction is unsigned, so pos must never pass to; the length check in EscherReadHeader
    // keeps each record's end inside its container.
    while (to - pos >= kEscherHeaderSize && EscherReadHeader(d->bytes.data(), to, pos, &h)) {
      const size_t body = pos + kEscherHeaderSize, end = body + h.length;
      switch (h.type) {
        case 0xF000:
        case 0xF001:
        case 0xF002:
        case 0xF005: records(body, end, depth); break;
        case 0xF003:
          if (depth < kMaxGroupDepth) group(pos, body, end, depth + 1);
          break;
        case 0xF004: shape(pos, body, end); break;
        case 0xF007: storeEntry(body, h.length); break;
        default: break;
      }
      pos = end;
    }
  }
  // A group: its first shape record tells whether the group itself is a shape of
  // the text (neither a child nor the drawing's top group), standing for all of
  // the group.
  void group(size_t at, size_t body, size_t end, int depth) {
    EscherRecordHeader h;
    if (EscherReadHeader(d->bytes.data(), end, body, &h) && h.type == 0xF004) {
      W8ShapeEntry first = shapeOf(body + kEscherHeaderSize, body + kEscherHeaderSize + h.length);
      // Of the low three flag bits, 1 marks a group, 2 a child and 4 the top group. Flags 0x201
      // give 1, so the group becomes one entry and its members get none; 0x005 gives 5, so the
      // members are walked instead.
      if ((flagsOf(body + kEscherHeaderSize, body + kEscherHeaderSize + h.length) & 7) == 1) {
        // The entry starts at the group's own header, not at its first shape, so that
        // W8ConvertShape meets a group record there and converts all the members.
        first.offset = at;
        first.length = end - at;
        d->shapes.push_back(first);
        return;
      }
    }
    records(body, end, depth);
  }
  uint32_t flagsOf(size_t body, size_t end) {
    EscherRecordHeader h;
    // The flags follow the 8-byte header and the 4-byte identifier, hence 12. Without such a
    // record the result is 0, which both callers take as no shape of its own.
    for (size_t pos = body; EscherReadHeader(d->bytes.data(), end, pos, &h); pos += kEscherHeaderSize + h.length)
      if (h.type == 0xF00A && h.length >= 8) return KvByteReader(d->bytes.data(), end).le32At(pos + 12);
    return 0;
  }
  // Leaves offset and length to the caller, since a group's entry spans more than the shape record
  // read here.
  W8ShapeEntry shapeOf(size_t body, size_t end) {
    W8ShapeEntry e;
    EscherRecordHeader h;
    for (size_t pos = body; EscherReadHeader(d->bytes.data(), end, pos, &h); pos += kEscherHeaderSize + h.length) {
      if (h.type == 0xF00A && h.length >= 8)
        e.spid = static_cast<int32_t>(KvByteReader(d->bytes.data(), end).le32At(pos + 8));
      if (h.type == 0xF00D) e.textBox = true;
    }
    return e;
  }
  void shape(size_t at, size_t body, size_t end) {
    const uint32_t flags = flagsOf(body, end);
    // Shapes of their own: those with a shape type that are not the background.
    if ((flags & 0xC00) != 0x800) return;
    W8ShapeEntry e = shapeOf(body, end);
    e.offset = at;
    e.length = end - at;
    d->shapes.push_back(e);
  }
  void storeEntry(size_t body, uint32_t length) {
    if (length < 36) return;
    W8StoreEntry s;
    std::memcpy(s.bse, d->bytes.data() + body, 36);
    // Byte 33 is the length of a name between the fixed part and the blip: with 10 there, the blip
    // starts 46 bytes into the body. When no blip follows, blipLength stays 0 and the picture is
    // sought at delayOffset in the WordDocument stream.
    const size_t blip = body + 36 + s.bse[33];
    EscherRecordHeader h;
    if (blip < body + length && EscherReadHeader(d->bytes.data(), body + length, blip, &h)) {
      s.blipOffset = blip;
      s.blipLength = kEscherHeaderSize + h.length;
    }
    d->store.push_back(s);
  }
};

// The colours of the shapes with text: each property table's line, fill and fill
// background colours (black and white where not given), added for a shape
// container that holds a client text box or whose shape a text-box table
// names (other writers leave the client text box out). Colours given by scheme
// or system index name no colour of their own and are left out.
struct ColourWalk {
  FilterGlobal* g;
  const std::vector<uint8_t>& bytes;
  uint32_t colours[3] = {};
  int32_t spid = 0;
  bool text = false;
  bool namedBox() const {
    for (const TextBoxTable* t : {&g->textBoxes, &g->headerTextBoxes})
      for (const FTXBXS& b : t->boxes)
        if (b.lid == spid) return true;
    return false;
  }
  void records(size_t from, size_t to, int depth) {
    EscherRecordHeader h;
    for (size_t pos = from; to - pos >= kEscherHeaderSize && EscherReadHeader(bytes.data(), to, pos, &h);
         pos += kEscherHeaderSize + h.length) {
      const size_t body = pos + kEscherHeaderSize;
      if (h.type == 0xF004) {
        // The state belongs to one shape at a time: it is reset here, filled by the records
        // inside, and judged only after they are all read, as the text-box record may come after
        // the colours.
        colours[0] = 0;
        colours[1] = colours[2] = 0xFFFFFF;
        spid = 0;
        text = false;
        records(body, body + h.length, depth + 1);
        if (text || (spid && namedBox()))
          for (const uint32_t c : colours)
            if (!(c >> 24)) W8AddColorToColorTable(g, c);
      } else if (h.type >= 0xF000 && h.type <= 0xF005) {
        if (depth < 2 * kMaxGroupDepth) records(body, body + h.length, depth + 1);
      } else if (h.type == 0xF00A && h.length >= 4) {
        spid = static_cast<int32_t>(KvByteReader(bytes.data(), to).le32At(body));
      } else if (h.type == 0xF00B) {
        options(KvByteReader(bytes.data() + body, h.length), h);
      } else if (h.type == 0xF00D) {
        text = true;
      }
    }
  }
  void options(KvByteReader r, const EscherRecordHeader& h) {
    // The instance field gives the number of properties, but a damaged count must not run past the
    // record: 5 properties in 24 bytes are read as 4. Complex data after the six-byte entries is
    // left unread.
    const size_t n = std::min<size_t>(h.instance, h.length / 6);
    for (size_t k = 0; k < n; ++k) {
      const uint16_t word = r.le16();
      const uint32_t value = r.le32();
      // The top two bits of the word are flags, not part of the property number.
      switch (word & 0x3FFF) {
        case 0x1C0: colours[0] = value; break;
        case 0x181: colours[1] = value; break;
        case 0x183: colours[2] = value; break;
        default: break;
      }
    }
  }
};

// The drawing group's container, then each drawing after its one-byte label.
template <typename Each>
void eachDrawing(const std::vector<uint8_t>& bytes, Each each) {
  EscherRecordHeader h;
  size_t pos = 0;
  while (EscherReadHeader(bytes.data(), bytes.size(), pos, &h)) {
    each(pos, pos + kEscherHeaderSize + h.length);
    // The extra 1 steps over the label byte: a first container with a 100-byte body ends at 108,
    // and the next header is read at 109.
    pos += kEscherHeaderSize + h.length + 1;
  }
}

}  // namespace

uint32_t W8StoreEntry::delayOffset() const { return KvByteReader(bse, sizeof bse).le32At(28); }

void ReadFSPA(FilterGlobal* g, FspaTable* table, uint32_t fc, uint32_t lcb) {
  *table = FspaTable{};
  if (static_cast<int32_t>(lcb) < 4) return;
  g->reading = "shape anchors";
  WFCheckRange(g, fc, lcb, "shape anchors");
  // Each shape takes a 4-byte CP and a 26-byte record, and one more CP closes the list: 64 bytes
  // give 2 shapes, with 3 CPs and 52 bytes of records.
  const size_t count = (lcb - 4) / 30;
  W6ReadPlexCps(g, fc, table->cps, count + 1);
  // The records follow the CPs, 26 bytes each.
  std::vector<uint8_t> bytes(count * 26);
  // There is no seek here, so W6ReadPlexCps must leave the stream just after the last CP.
  if (!bytes.empty()) WFRead(g, bytes.data(), static_cast<uint32_t>(bytes.size()));
  table->shapes.resize(count);
  KvByteReader r(bytes.data(), bytes.size());
  for (size_t i = 0; i < count; ++i) {
    FSPA& s = table->shapes[i];
    // The order of these pointers is the order of the fields in the file.
    int32_t* const words[] = {&s.spid, &s.xaLeft, &s.yaTop, &s.xaRight, &s.yaBottom};
    for (int32_t* w : words) *w = r.sle32();
    // Sixteen bits, lowest first. For example, 0x0254 gives bx 2, by 2, wr 2 and wrk 1, a square
    // wrap with text on the left only.
    const uint32_t f = r.le16();
    s.fHdr = f & 1;
    s.bx = (f >> 1) & 3;
    s.by = (f >> 3) & 3;
    s.wr = (f >> 5) & 15;
    s.wrk = (f >> 9) & 15;
    s.fRcaSimple = (f >> 13) & 1;
    s.fBelowText = (f >> 14) & 1;
    s.fAnchorLock = (f >> 15) & 1;
    s.cTxbx = r.sle32();
  }
}

void ReadDggInfo(W8Drawing* drawing) {
  // Clearing first lets the walk be repeated on the same drawing without doubling its entries.
  drawing->shapes.clear();
  drawing->store.clear();
  Walk w{drawing};
  eachDrawing(drawing->bytes, [&](size_t from, size_t to) { w.records(from, to, 0); });
}

void ReadDGG(FilterGlobal* g) {
  const W6FcLcbPair t = g->fib.dggInfo;
  if (static_cast<int32_t>(t.lcb) <= 0) return;
  g->reading = "drawing group";
  WFCheckRange(g, t.fc, t.lcb, "drawing group");
  WFSeek(g, static_cast<long>(t.fc), SEEK_SET);
  g->drawing.bytes.resize(t.lcb);
  WFRead(g, g->drawing.bytes.data(), t.lcb);
  ReadDggInfo(&g->drawing);
}

void ReadDggColors(FilterGlobal* g) {
  ColourWalk w{g, g->drawing.bytes};
  eachDrawing(w.bytes, [&](size_t from, size_t to) { w.records(from, to, 0); });
}

void W8AddColorToColorTable(FilterGlobal* g, uint32_t rgb) {
  const int r = rgb & 0xFF, gr = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  for (const W6Colour& c : g->colours)
    if (c.red == r && c.green == gr && c.blue == b) return;
  // The name takes the table's size before the addition, so a table of three colours gains "Color
  // 3". A colour already there keeps its existing name.
  g->colours.push_back(W6Colour{"Color " + std::to_string(g->colours.size()), r, gr, b});
}

const W8ShapeEntry* W8FindShape(const W8Drawing& drawing, int32_t spid) {
  // The first match wins when an identifier is repeated. The pointer leads into the shape list and
  // is valid only until that list is rebuilt.
  for (const W8ShapeEntry& e : drawing.shapes)
    if (e.spid == spid) return &e;
  return nullptr;
}
