#include "xlsdraw.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "escherrec.h"
#include "kvbytes.h"

namespace {

struct DrawHeader {
  EscherRecordHeader h;
  uint32_t version = 0;
  bool container() const { return version == 15; }
};

// The header at pos, whether or not its body fits; false when fewer than 8 bytes
// are left.
bool ReadHeader(const uint8_t* data, size_t size, size_t pos, DrawHeader* out) {
  if (pos > size || size - pos < kEscherHeaderSize) return false;
  EscherReadHeader(data, size, pos, &out->h);
  out->version = data[pos] & 0xFu;
  return true;
}

class Walker {
 public:
  Walker(size_t total, XlsDrawSink& sink) : total_(total), sink_(sink) {}

  // The body of a record whose header is at pos: its length checked against the
  // whole data, cut where what holds it ends.
  size_t BodyLength(const DrawHeader& d, size_t pos, size_t end) const {
    if (d.h.length > total_) throw XlsDrawError("drawing record longer than its data");
    return std::min<size_t>(d.h.length, end - pos - kEscherHeaderSize);
  }

  void Record(const DrawHeader& d, const uint8_t* body, size_t n) {
    if (d.container()) {
      Container(d.h.type, body, n);
    } else {
      Atom(d, body, n);
    }
  }

  void Container(uint32_t type, const uint8_t* body, size_t n) {
    const bool ops = HasOperations(type);
    if (ops) sink_.StartContainer(type);
    Children(body, n);
    if (ops) sink_.EndContainer(type);
  }

 private:
  static bool HasOperations(uint32_t type) {
    return type == 0xF000 || type == 0xF003 || type == 0xF004 || type == 0xF00D || type == 0xF011;
  }

  void Children(const uint8_t* body, size_t n) {
    DrawHeader d;
    for (size_t pos = 0; pos < n && ReadHeader(body, n, pos, &d);) {
      const size_t len = BodyLength(d, pos, n);
      Record(d, body + pos + kEscherHeaderSize, len);
      pos += kEscherHeaderSize + len;
    }
  }

  void Atom(const DrawHeader& d, const uint8_t* p, size_t n) {
    // Fixed fields of a body read as 0 where the body is too short for them.
    const KvByteReader b(p, n);
    switch (d.h.type) {
      case 0xF006:
        sink_.Dgg(b.le32AtOr(0, 0), b.le32AtOr(4, 0), b.le32AtOr(8, 0), b.le32AtOr(12, 0));
        break;
      case 0xF007:
        Bse(b, p, n);
        break;
      case 0xF00A:
        sink_.Sp(d.h.instance, b.le32AtOr(0, 0), b.le32AtOr(4, 0));
        break;
      case 0xF00B:
        Opt(b, p, n);
        break;
      case 0xF00F:
        sink_.ChildAnchor();
        break;
      case 0xF010: {
        // Flags, then the cells and offsets as sixteen-bit values.
        static constexpr int32_t XlsDrawAnchor::*kFields[] = {
            &XlsDrawAnchor::leftCol,  &XlsDrawAnchor::leftOff,   &XlsDrawAnchor::topRow,
            &XlsDrawAnchor::topOff,   &XlsDrawAnchor::rightCol,  &XlsDrawAnchor::rightOff,
            &XlsDrawAnchor::bottomRow, &XlsDrawAnchor::bottomOff};
        XlsDrawAnchor a;
        for (size_t i = 0; i < std::size(kFields); i++) a.*kFields[i] = int16_t(b.le16AtOr(2 + 2 * i, 0));
        sink_.ClientAnchor(a);
        break;
      }
      case 0xF01A:
      case 0xF01B:
      case 0xF01D:
      case 0xF01E:
      case 0xF01F:
        sink_.Blip(d.h.type, p, n);
        break;
      default:  // rules, selections, colour lists and the rest carry nothing drawn
        break;
    }
  }

  void Bse(const KvByteReader& b, const uint8_t* p, size_t n) {
    XlsBlipStoreEntry e;
    e.winType = b.u8AtOr(0, 0);
    e.macType = b.u8AtOr(1, 0);
    for (size_t i = 0; i < sizeof e.uid; i++) e.uid[i] = b.u8AtOr(2 + i, 0);
    e.tag = int16_t(b.le16AtOr(18, 0));
    e.size = b.le32AtOr(20, 0);
    e.refCount = b.le32AtOr(24, 0);
    e.delayOffset = b.le32AtOr(28, 0);
    e.usage = b.u8AtOr(32, 0);
    e.nameLength = b.u8AtOr(33, 0);
    e.unused2 = b.u8AtOr(34, 0);
    e.unused3 = b.u8AtOr(35, 0);
    sink_.Bse(e);
    if (n < kXlsBseFixedSize) return;
    // Every entry of the store gives one picture, empty when its record lies
    // outside this entry.
    sink_.StoredPictureBegin();
    DrawHeader d;
    if (ReadHeader(p, n, kXlsBseFixedSize, &d) && !d.container()) {
      const size_t len = BodyLength(d, kXlsBseFixedSize, n);
      Atom(d, p + kXlsBseFixedSize + kEscherHeaderSize, len);
    }
    sink_.StoredPictureEnd();
  }

  void Opt(const KvByteReader& b, const uint8_t* p, size_t n) {
    struct Complex {
      uint32_t id;
      int32_t value;
    };
    std::vector<Complex> complex;
    int64_t end = int64_t(n);
    size_t pos = 0;
    for (uint32_t previous = 0; int64_t(pos) + 6 <= end; pos += 6) {
      const uint32_t word = b.le16AtOr(pos, 0);
      const int32_t value = int32_t(b.le32AtOr(pos + 2, 0));
      const uint32_t id = word & 0x3FFFu;
      if (id < previous) break;  // the table ends where its ids stop rising
      previous = id;
      sink_.Opt(id, value, (word & 0x4000u) != 0, (word & 0x8000u) != 0);
      if (id == 0xC0 || id == 0xC5 || id == 0x105 || id == 0x145 || id == 0x146 || id == 0x187) {
        complex.push_back({id, value});
        end = std::clamp<int64_t>(end - value, 0, int64_t(n));
      }
    }
    // The complex data follows the table in the order of its entries; vertex and
    // segment lists are passed over so that a later picture name is read where it is.
    for (const Complex& c : complex) {
      const size_t count = c.value > 0 ? std::min<size_t>(size_t(c.value), n - std::min(pos, n)) : 0;
      if (c.id == 0x145 || c.id == 0x146) {
        pos += count;
        continue;
      }
      std::string text;
      for (size_t i = 0; i + 1 < count; i += 2) text += char(p[pos + i]);
      pos += count;
      if (c.id == 0x105 || c.id == 0x187) sink_.BlipName(text.substr(0, text.find('\0')));
    }
  }

  size_t total_;
  XlsDrawSink& sink_;
};

}  // namespace

void XlsWalkDrawing(const uint8_t* data, size_t size, XlsDrawSink& sink) {
  Walker w(size, sink);
  DrawHeader d;
  for (size_t pos = 0; ReadHeader(data, size, pos, &d);) {
    const size_t len = w.BodyLength(d, pos, size);
    // A container is drawn only when it is the whole data; a top-level atom always.
    if (!d.container() || size_t(d.h.length) + kEscherHeaderSize == size)
      w.Record(d, data + pos + kEscherHeaderSize, len);
    pos += kEscherHeaderSize + len;
  }
}

bool XlsWalkFirstDrawing(const uint8_t* data, size_t size, XlsDrawSink& sink) {
  Walker w(size, sink);
  DrawHeader d;
  for (size_t pos = 0; pos < size && ReadHeader(data, size, pos, &d);) {
    // Containers that end in later records are entered header by header.
    while (d.h.length > size) {
      if (d.h.type < 0xF000) return false;
      pos += kEscherHeaderSize;
      if (!ReadHeader(data, size, pos, &d)) return true;
    }
    const size_t len = w.BodyLength(d, pos, size);
    w.Record(d, data + pos + kEscherHeaderSize, len);
    pos += kEscherHeaderSize + len;
  }
  return true;
}
