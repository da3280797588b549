// The drawing stream read back: field by field into records of this program, the
// exact inverse of the stream writer's encoders. Every failure (end of file, a
// count out of range, a record out of step) aborts the conversion.
#include <cstring>

#include "cmaps.h"
#include "epswrite.h"
#include "kvbytes.h"

namespace eps {

namespace {

// Counts and sizes a stream may give before it is taken for garbage.
constexpr int32_t kMaxString = 1 << 20;
// The limit is 16,777,216 bytes for one tile, tested before memory is reserved for it.
constexpr int64_t kMaxTile = 1 << 24;

}  // namespace

void Stream::open(const char* path) {
  close();
  f_ = std::fopen(path, "rb");
  if (!f_) throw Abort{"Can't open input (serial) file."};
  parity = false;
  // The prelude: three lines, the first naming the version.
  char first[80] = {};
  for (int lineNo = 0; lineNo < 3; lineNo++) {
    char text[80] = {};
    if (!std::fgets(text, sizeof text, f_)) throw Abort{"Unknown se file prelude."};
    if (lineNo == 0) std::memcpy(first, text, sizeof text);
  }
  // The line feed has to go, since the comparison below wants the whole line to match, from "SE
  // serial file V1" to V4.
  first[std::strcspn(first, "\n")] = 0;
  version = 0;
  for (int v = 1; v <= 4; v++) {
    char name[32];
    std::snprintf(name, sizeof name, "SE serial file V%d", v);
    if (std::strcmp(first, name) == 0) version = v;
  }
  if (!version) throw Abort{"Unknown se file prelude."};
  // Words start at even offsets in the file. A prelude of odd length is followed by one filler
  // byte, which is skipped here, and parity starts afresh after it.
  if (std::ftell(f_) & 1) byte();
  parity = false;
}

void Stream::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

long Stream::mark() {
  if (!f_) throw Abort{"InMark when input file not open."};
  return std::ftell(f_);
}

void Stream::gotoMark(long offset) {
  if (!f_ || std::fseek(f_, offset, SEEK_SET) != 0) throw Abort{"InGotoMark() seek error."};
}

// Returns the byte with its sign, so 0xFF gives -1, and callers must mask where they need 0 to
// 255. Parity is true after an odd number of bytes, which is what align goes by.
int Stream::byte() {
  const int c = f_ ? std::getc(f_) : EOF;
  if (c == EOF) throw Abort{"Unexpected end of file."};
  parity = !parity;
  return int(int8_t(c));
}

void Stream::align() {
  if (parity) byte();
}

int Stream::word() {
  align();
  // High byte first. The low byte is masked because its sign would otherwise spill into the high
  // one: 0x01 0xF4 gives 256 + 244 = 500. Separate declarators fix the order of the two reads.
  const int hi = byte(), lo = byte();
  return int(int16_t(uint16_t((hi << 8) | (lo & 255))));
}

int32_t Stream::int32() {
  // High word first, with the low word masked for the same reason: 0x0001 and 0x86A0 give 65536 +
  // 34464 = 100000.
  const int hi = word(), lo = word();
  return int32_t(uint32_t(hi) << 16 | uint32_t(lo & 0xFFFF));
}

void Stream::block(void* out, size_t n) {
  auto* b = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(byte());
}

// The four values are stored low byte first, unlike those int32 reads, so they are taken as a raw
// block and decoded apart.
void Stream::box(int32_t out[4]) {
  uint8_t raw[16];
  block(raw, sizeof raw);
  KvByteReader in(raw, sizeof raw);
  for (int i = 0; i < 4; i++) out[i] = in.sle32();
}

std::string Stream::byteString() {
  const int32_t n = int32();
  // The count is checked before it sizes the string, so a damaged stream aborts instead of asking
  // for a huge buffer. After an odd number of bytes the next word() skips the filler.
  if (n < 0 || n > kMaxString) throw Abort{"Unexpected end of file."};
  std::string s(size_t(n), '\0');
  block(s.data(), size_t(n));
  return s;
}

std::vector<uint16_t> Stream::charString() {
  const int32_t n = int32();
  if (n < 0 || n > kMaxString) throw Abort{"Unexpected end of file."};
  std::vector<uint16_t> chars(static_cast<size_t>(n));
  for (auto& c : chars) c = uint16_t(word());
  return chars;
}

// The returned paths point into the store, which must outlive them unchanged. Path i has its
// points in entry 2 * i and its control points in 2 * i + 1.
std::vector<path> Stream::paths(std::vector<std::vector<Point>>* store) {
  const int n = word() & 0xFFFF;
  std::vector<path> out(static_cast<size_t>(n));
  store->clear();
  store->reserve(size_t(n) * 2);
  for (int i = 0; i < n; i++) {
    for (int part = 0; part < 2; part++) {
      const int count = word() & 0xFFFF;
      std::vector<Point> pts(static_cast<size_t>(count));
      for (Point& p : pts) {
        p.x = int32();
        p.y = int32();
      }
      store->push_back(std::move(pts));
      if (part == 0) out[size_t(i)].npts = count;
      else out[size_t(i)].nctl = count;
    }
  }
  // Pointers are set once all lists are in place, in a second pass. A path without control points
  // gets a null ctl.
  for (int i = 0; i < n; i++) {
    out[size_t(i)].pts = (*store)[size_t(2 * i)].data();
    out[size_t(i)].ctl = out[size_t(i)].nctl ? (*store)[size_t(2 * i + 1)].data() : nullptr;
  }
  return out;
}

// The lists carry no total length, so skipping them means reading them through.
void Stream::skipPaths() {
  std::vector<std::vector<Point>> store;
  paths(&store);
}

void Stream::tile(FillSlot* slot, std::vector<uint8_t>* bits, std::vector<NamedColor>* colours) {
  // Rows are rounded up to 16 bits: 10 pixels of 1 bit take 2 bytes, and 8 such rows take 16. The
  // slot's width, height and depth must therefore be read before this call.
  const int64_t size = (int64_t(slot->bitmapWidth) * slot->bitmapDepth + 15) / 16 * 2 * slot->bitmapHeight;
  if (slot->bitmapWidth < 0 || slot->bitmapDepth < 0 || slot->bitmapHeight < 0 || size > kMaxTile)
    throw Abort{"Unexpected end of file."};
  bits->assign(size_t(size), 0);
  block(bits->data(), size_t(size));
  align();
  const int n = word();
  if (n < 0) throw Abort{"Unexpected end of file."};
  colours->assign(size_t(n), NamedColor{});
  for (NamedColor& c : *colours) {
    // A colour takes 12 bytes: the key, low byte first, then the four inks; the last four bytes
    // are read and dropped.
    uint8_t e[12];
    block(e, sizeof e);
    c.key = KvByteReader(e, sizeof e).le32();
    c.cyan = e[4];
    c.magenta = e[5];
    c.yellow = e[6];
    c.black = e[7];
  }
  align();
  // The slot borrows the caller's buffer, so the bits must live as long as the slot is used. An
  // empty tile gives null, which noteFill tests for.
  slot->bitmap = size ? bits->data() : nullptr;
}

void Stream::pathAttrs(PathAttrs* a) {
  *a = PathAttrs{};
  FillPattern& fp = a->fp;
  // Each flag takes a whole word, of which the lowest bit counts. flag(1) sets the value 2 in
  // fillFlags and flag(2) the value 4.
  auto flag = [&](int bit) {
    if (word() & 1) fp.fillFlags = uint8_t(fp.fillFlags | (1 << bit));
  };
  auto slot = [&](FillSlot& s) {
    s.patternKind = word();
    s.patternIndex = word();
    s.gradient3 = word();
    s.gradient1 = word();
    s.gradient2 = word();
  };
  auto size = [&](FillSlot& s) {
    s.bitmapHeight = word();
    s.bitmapWidth = word();
    s.bitmapDepth = word();
  };
  // The order of the reads is the record's layout and cannot be changed. The interior has its
  // shadow words between slot and size, while the outline has none.
  flag(1);
  slot(fp.fill);
  fp.shadowKind = word();
  fp.shadowOffsetX = word();
  fp.shadowOffsetY = word();
  size(fp.fill);
  tile(&fp.fill, &a->fillBits, &a->fillColours);
  fp.lineStyle = word();
  fp.lineWidth = word();
  fp.spare[0] = word();
  flag(2);
  slot(fp.line);
  size(fp.line);
  tile(&fp.line, &a->lineBits, &a->lineColours);
  // Five words for each colour: four inks, then one whose lowest bit marks it transparent through
  // the key.
  for (NamedColor* c : {&fp.fill.foreColor, &fp.fill.backColor, &fp.line.foreColor, &fp.line.backColor,
                        &fp.shadowColor}) {
    c->cyan = uint8_t(word());
    c->magenta = uint8_t(word());
    c->yellow = uint8_t(word());
    c->black = uint8_t(word());
    c->key = (word() & 1) ? kColorTransparent : 0;
  }
  fp.lineJoin = word();
  flag(3);
  flag(4);
  fp.spare[1] = word();
  fp.spare[2] = word();
  for (int b : {0, 5, 6, 7}) flag(b);
  if (word() & 1) fp.fillFlags2 = 1;
}

void readField(Stream& s, TextField* f) {
  f->angle = s.int32();
  f->scaleX = s.int32();
  f->scaleY = s.int32();
  f->shear = s.int32();
  f->zoomX = s.int32();
  f->zoomY = s.int32();
  f->shadow = s.int32();
  f->noNormal = s.int32();
  f->washout = s.int32();
}

// Leaves the stream at the run's first piece. Values this program does not use are still read, to
// keep the following fields in place.
void readRunHead(Stream& s, TextRun* r) {
  r->pieces = s.int32();
  if (r->pieces < 0 || r->pieces > kMaxString) throw Abort{"Unexpected end of file."};
  // Callers must test pieces before using other fields, as scanText does, since these keep their
  // initial values.
  if (r->pieces == 0) return;  // an empty run carries no attributes
  r->font = s.byteString();
  r->bold = s.int32();
  r->italic = s.int32();
  r->size = s.int32();
  r->underline = s.int32();
  r->strike = s.int32();
  for (int i = 0; i < 4; i++) s.int32();
  s.word();
  s.word();
  r->angle = s.int32();
  r->scaleX = s.int32();
  r->scaleY = s.int32();
  r->shear = s.int32();
  r->textColour = uint32_t(s.int32());
  for (int i = 0; i < 3; i++) s.int32();
  r->hasFill = s.int32() != 0;
  if (r->hasFill) s.pathAttrs(&r->fill);
  r->face = s.byteString();
  r->underlineOffset = s.int32();
  r->thickness = s.int32();
  r->strikeOffset = s.int32();
}

}  // namespace eps
