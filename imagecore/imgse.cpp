// Every record goes through OutByte into the buffer, which reaches the file in one
// write whenever it is full. A failed write or an oversized count closes and
// deletes the file; what is written afterwards is buffered and dropped.
#include "imgse.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errcodes.h"
#include "kvbytes.h"
#include "objrecords.h"

namespace {

// The state of the one stream, shared by the encoders and by SEinit, SEterm and SEunlink. fd is -1
// while no file is open, position counts the bytes waiting in buffer, and status keeps the code of
// a failure until a successful SEinit clears it. The buffer is allocated once and kept for later
// streams.
struct SeWriter {
  std::string path;
  bool havePath = false;
  int fd = -1;
  uint8_t* buffer = nullptr;
  int position = 0;
  int16_t status = 0;
  int32_t pageHeight = 11000, pageWidth = 8500;
  int landscape = 0;
  int16_t clip[4] = {0, 0, 8500, 11000};
};
SeWriter se;

// Reads errno, so it has to run straight after the failing call: the close and unlink of SEunlink
// may overwrite the value.
int16_t errnoStatus() { return int16_t(ErrnoErr()); }

void outEnd() { OutWord(0xFFFF); }

uint32_t toBigEndian(uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(v);
  return v;
}

// Points as pairs of ints; runs that fit the buffer are encoded through a local
// cursor (a store through a byte pointer would otherwise reload the writer's state
// at every byte), the rest through OutInt.
void outPoints(const Point* pts, int n) {
  int i = 0;
  while (i < n) {
    OutAlign();
    // Whole points of 8 bytes that still fit. At position 30996 only 4 bytes are left, so room is
    // 0 and one point goes through OutInt: x fills the buffer, y causes the flush, and the next
    // round starts at position 4 with room for 3874 points.
    const int room = se.buffer ? (kSeBufferSize - se.position) / 8 : 0;
    if (room == 0) {
      OutInt(pts[i].x);
      OutInt(pts[i].y);
      i++;
      continue;
    }
    const int run = std::min(room, n - i);
    uint8_t* out = se.buffer + se.position;
    for (int k = 0; k < run; k++, i++, out += 8) {
      const uint32_t be[2] = {toBigEndian(uint32_t(pts[i].x)), toBigEndian(uint32_t(pts[i].y))};
      std::memcpy(out, be, sizeof be);
    }
    se.position = int(out - se.buffer);
  }
}

// Counts go out as words, which keep the low 16 bits: 65536 points would be announced as 0 while
// their bytes still follow. kv_se_pline therefore runs pathsFit over its paths before the record
// starts.
void outPath(const path& p) {
  OutWord(p.npts);
  outPoints(p.pts, p.npts);
  OutWord(p.nctl);
  if (p.ctl) outPoints(p.ctl, p.nctl);
  for (int i = p.ctl ? p.nctl : 0; i < p.nctl; i++) {  // counted controls without points
    OutInt(0);
    OutInt(0);
  }
}

bool pathsFit(const path* paths, int count) {
  if (!seCountFits(count)) return false;
  for (int i = 0; i < count; i++)
    if (!seCountFits(paths[i].npts) || !seCountFits(paths[i].nctl)) return false;
  return true;
}

// The tile bits with rows padded to 16 bits; the document's tiles are row lists.
void outTile(const FillSlot& s) {
  // Row length in whole 16-bit units: 5 pixels of 8 bits give (40 + 15) / 16 * 2 = 6 bytes, of
  // which own covers 5 and one zero follows. A one-bit row 3 wide holds 1 byte and is padded to 2.
  const int64_t padded = (int64_t(s.bitmapWidth) * s.bitmapDepth + 15) / 16 * 2;
  const int64_t own = s.bitmapDepth == 8 ? s.bitmapWidth : (int64_t(s.bitmapWidth) + 7) / 8;
  const auto* rows = reinterpret_cast<uint8_t* const*>(s.bitmap);
  for (int r = 0; r < s.bitmapHeight; r++) {
    // A missing row goes out as zeros of the full padded length, so the size of the tile still
    // follows from the height, width and depth that outTileSize wrote before it.
    const int64_t n = rows && rows[r] ? std::min(own, padded) : 0;
    OutCString(n ? rows[r] : nullptr, n);
    OutCString(nullptr, padded - n);
  }
  OutAlign();
  const auto* map = static_cast<const cmap*>(s.bitmapCmap);
  if (map && map->count > 0) {
    OutWord(map->count);
    for (int i = 0; i < map->count; i++) {
      const NamedColor& c = map->entries[i];
      for (int b = 0; b < 4; b++) OutByte(int(c.key >> (8 * b)));
      OutByte(c.cyan);
      OutByte(c.magenta);
      OutByte(c.yellow);
      OutByte(c.black);
      OutCString(nullptr, 4);
    }
  } else {
    OutWord(0);
  }
  OutAlign();
}

void outColor(const NamedColor& c) {
  OutWord(c.cyan);
  OutWord(c.magenta);
  OutWord(c.yellow);
  OutWord(c.black);
  OutWord((c.key & kColorTransparent) ? 1 : 0);
}

void outSlot(const FillSlot& s) {
  OutWord(s.patternKind);
  OutWord(s.patternIndex);
  OutWord(s.gradient3);
  OutWord(s.gradient1);
  OutWord(s.gradient2);
}

void outTileSize(const FillSlot& s) {
  OutWord(s.bitmapHeight);
  OutWord(s.bitmapWidth);
  OutWord(s.bitmapDepth);
}

int bit(uint8_t flags, int n) { return (flags >> n) & 1; }

}  // namespace

// Has to be asked before the first word of a record, because on failure the caller must give the
// record up. The status is taken before SEunlink, which may change errno. 65535 passes; 65536 and
// -1 fail.
bool seCountFits(int64_t n) {
  if (n >= 0 && n <= 0xFFFF) return true;
  errno = EOVERFLOW;
  se.status = errnoStatus();
  SEunlink();
  return false;
}

void WriteIt() {
  // Without an open file the bytes are not written. WriteIt leaves position as it is in each case;
  // the callers, OutByte and SEterm, set it back to 0.
  if (se.fd < 0) return;
  // A short write is written on from where it stopped, so that a failure gives the
  // system's own reason (a full disk, the file-size limit).
  const size_t want = size_t(se.position);
  for (size_t done = 0; done < want;) {
    const ssize_t n = ::write(se.fd, se.buffer + done, want - done);
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a code is supplied here; otherwise an older one
      // would be reported.
      if (n == 0) errno = ENOSPC;
      se.status = errnoStatus();
      SEunlink();
      return;
    }
    done += size_t(n);
  }
}

void OutByte(int v) {
  if (!se.buffer) return;
  // The flush waits for the byte that no longer fits, so a full buffer can stand until the next
  // OutByte or SEterm. Position goes back to 0 even when WriteIt failed, which keeps later output
  // inside the buffer.
  if (se.position > kSeBufferSize - 1) {
    WriteIt();
    se.position = 0;
  }
  se.buffer[se.position++] = uint8_t(v);
}

void OutAlign() {
  // The parity of position is also that of the file offset, because OutByte flushes at 31000
  // bytes, an even number.
  if (se.position & 1) OutByte(0);
}

// Words and ints go straight into the buffer when they fit before its end (the
// bytes and the flush are those of OutByte, which the last bytes of a buffer take).
void OutWord(int v) {
  // Room for a possible pad byte and two data bytes: at position 30997 the sum is exactly 31000
  // and they still fit. Only the low 16 bits of v are kept, so -1 goes out as FF FF.
  if (se.buffer && se.position + 3 <= kSeBufferSize) {
    if (se.position & 1) se.buffer[se.position++] = 0;
    se.buffer[se.position++] = uint8_t(v >> 8);
    se.buffer[se.position++] = uint8_t(v);
    return;
  }
  OutAlign();
  OutByte(v >> 8);
  OutByte(v);
}

void OutInt(int32_t v) {
  // Room for one pad byte and four data bytes. 8500 goes out as 00 00 21 34; near the end of the
  // buffer the same bytes come from two words, the high one first.
  if (se.buffer && se.position + 5 <= kSeBufferSize) {
    if (se.position & 1) se.buffer[se.position++] = 0;
    for (int shift = 24; shift >= 0; shift -= 8) se.buffer[se.position++] = uint8_t(uint32_t(v) >> shift);
    return;
  }
  OutWord(int(uint32_t(v) >> 16));
  OutWord(int(uint32_t(v) & 0xFFFF));
}

void OutLong(int32_t v) { OutInt(v); }

// Adds neither a length nor padding: the caller aligns afterwards or relies on the next OutWord or
// OutInt to do it.
void OutCString(const void* bytes, int64_t n) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (int64_t i = 0; i < n; i++) OutByte(b ? b[i] : 0);
}

void OutUncountedString(const char* s) {
  const size_t n = s ? std::strlen(s) : 0;
  OutInt(int32_t(n));
  OutCString(s, int64_t(n));
}

void OutNString(const char* s) { OutCString(s, s ? int64_t(std::strlen(s)) : 0); }

void OutString(const char* s) {
  OutNString(s);
  if ((s ? std::strlen(s) : 0) % 2 == 0) OutByte(0);
}

void OutPrelude() {
  OutNString("SE serial file V4\nstring 2\nstring 3\n");
  OutAlign();
}

void OutRect(const int32_t* r) {
  // Low byte first, unlike OutInt: 8500 goes out as 34 21 00 00.
  for (int i = 0; i < 4; i++)
    for (int b = 0; b < 4; b++) OutByte(r ? int(uint32_t(r[i]) >> (8 * b)) : 0);
}

// The previous stream must have been ended by SEterm or SEunlink, since its descriptor is
// overwritten here. An existing file is truncated, and after a non-zero result no file is open.
int16_t SEinit(const char* path) {
  se.pageHeight = 11000;
  se.pageWidth = 8500;
  se.landscape = 0;
  se.path = path ? path : "";
  se.havePath = path != nullptr;
  se.fd = ::open(se.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0666);
  if (se.fd < 0) {
    const int16_t code = errnoStatus();
    ::unlink(se.path.c_str());
    se.havePath = false;
    return code;
  }
  if (!se.buffer) se.buffer = static_cast<uint8_t*>(std::malloc(kSeBufferSize));
  if (!se.buffer) {
    const int16_t code = errnoStatus();
    SEunlink();
    return code;
  }
  se.status = 0;
  // Position may still count bytes buffered after an earlier stream failed. The reset keeps them
  // out of the new file and has to come before OutPrelude.
  se.position = 0;
  OutPrelude();
  const int16_t page[4] = {0, 0, 8500, 11000};
  std::memcpy(se.clip, page, sizeof page);
  return 0;
}

int16_t SEterm() {
  if (se.fd >= 0) {
    OutWord(kSeEnd);
    outEnd();
    WriteIt();
    se.position = 0;
    // WriteIt may have failed and closed the file through SEunlink, so the descriptor is tested
    // again before close.
    if (se.fd >= 0) {
      if (::close(se.fd) != 0) se.status = errnoStatus();
      se.fd = -1;
    }
  }
  return se.status;
}

// havePath stays set after SEterm, so a call made then deletes the finished file. It is cleared
// here, which makes a second call do nothing. The status is left alone.
void SEunlink() {
  if (se.fd >= 0) ::close(se.fd);
  se.fd = -1;
  if (se.havePath) {
    ::unlink(se.path.c_str());
    se.havePath = false;
  }
}

// Gives the rectangle of the page or of the last window; se_clip writes its record without
// changing it.
void seCurrentClip(int16_t out[4]) { std::memcpy(out, se.clip, sizeof se.clip); }

// A null pattern is written as a default one, so the record keeps its fields. The order matters to
// a reader: the tile sizes precede the tile bits, whose length follows from them. The flags go out
// as words of 0 or 1, not in bit order: fillFlags 0x06 sets the first word and the one before the
// line slot.
void sePathAttrs(const FillPattern* fp) {
  static const FillPattern none{};
  if (!fp) fp = &none;
  OutWord(bit(fp->fillFlags, 1));
  outSlot(fp->fill);
  OutWord(fp->shadowKind);
  OutWord(fp->shadowOffsetX);
  OutWord(fp->shadowOffsetY);
  outTileSize(fp->fill);
  outTile(fp->fill);
  OutWord(fp->lineStyle);
  OutWord(fp->lineWidth);
  OutWord(fp->spare[0]);
  OutWord(bit(fp->fillFlags, 2));
  outSlot(fp->line);
  outTileSize(fp->line);
  outTile(fp->line);
  for (const NamedColor* c : {&fp->fill.foreColor, &fp->fill.backColor, &fp->line.foreColor, &fp->line.backColor,
                              &fp->shadowColor})
    outColor(*c);
  OutWord(fp->lineJoin);
  OutWord(bit(fp->fillFlags, 3));
  OutWord(bit(fp->fillFlags, 4));
  OutWord(fp->spare[1]);
  OutWord(fp->spare[2]);
  OutWord(bit(fp->fillFlags, 0));
  for (int b = 5; b <= 7; b++) OutWord(bit(fp->fillFlags, b));
  OutWord(bit(fp->fillFlags2, 0));
}

void se_newpage(int flag, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c, int32_t d,
                const int32_t* rectA, const int32_t* rectB, int32_t e, int32_t f, int32_t g) {
  OutWord(kSeNewPage);
  OutWord(flag);
  OutInt(width);
  OutInt(height);
  for (int32_t v : {a, b, c, d}) OutInt(v);
  OutRect(rectA);
  OutRect(rectB);
  for (int32_t v : {e, f, g}) OutInt(v);
  outEnd();
  const int16_t page[4] = {0, 0, int16_t(width), int16_t(height)};
  std::memcpy(se.clip, page, sizeof page);
}

void kv_se_pline(void*, int count, const FillPattern* attrs, const path* paths, const int32_t* clip,
                 const SePaths* further) {
  if (!pathsFit(paths, count) || (further && !pathsFit(further->paths, further->count))) return;
  OutWord(kSePolyline);
  OutWord(count);
  for (int i = 0; i < count; i++) outPath(paths[i]);
  sePathAttrs(attrs);
  OutRect(clip);
  OutWord(further ? further->count : 0);
  for (int i = 0; further && i < further->count; i++) outPath(further->paths[i]);
  outEnd();
}

void kv_se_arc(void*, const int32_t* rect, int first, int second, const FillPattern* attrs) {
  OutWord(kSeArc);
  for (int i = 0; i < 4; i++) OutWord(rect ? rect[i] & 0xFFFF : 0);
  OutWord(first);
  OutWord(second);
  sePathAttrs(attrs);
  outEnd();
}

void kv_se_pimage(void*, const int32_t* position, const SeImage* image, const FillPattern* attrs, path* placement,
                  double scaleX, double scaleY, const cmap* colors, const int32_t* clip) {
  if (!image) return;
  static const FillPattern none{};
  if (!attrs) attrs = &none;
  // Scaled coordinates are cut toward zero: 3 times 1.5 becomes 4. The caller's path itself
  // changes, so handing over the same path again scales it again.
  if (placement) {
    for (int i = 0; i < placement->npts && placement->pts; i++)
      placement->pts[i] = Point{int32_t(scaleX * placement->pts[i].x), int32_t(scaleY * placement->pts[i].y)};
    for (int i = 0; i < placement->nctl && placement->ctl; i++)
      placement->ctl[i] = Point{int32_t(scaleX * placement->ctl[i].x), int32_t(scaleY * placement->ctl[i].y)};
  }
  OutWord(kSeImage);
  OutWord(0);
  int mode = attrs->lineJoin;
  // Mode 3 is divided by which colours are transparent: both give 5, the foreground alone 13, the
  // background alone 7, and neither leaves 3. Other modes pass unchanged.
  if (mode == 3) {
    const bool fgClear = attrs->fill.foreColor.key & kColorTransparent,
               bgClear = attrs->fill.backColor.key & kColorTransparent;
    mode = fgClear ? (bgClear ? 5 : 13) : (bgClear ? 7 : 3);
  }
  OutWord(mode);
  const NamedColor& fg = attrs->fill.foreColor;
  const NamedColor& bg = attrs->fill.backColor;
  if (attrs->fillFlags & 0x20) {
    for (int v : {0, 0, 0, 255}) OutByte(v);
  } else {
    for (int v : {fg.cyan, fg.magenta, fg.yellow, fg.black}) OutByte(v);
  }
  if (attrs->fillFlags & 0x40) {
    OutCString(nullptr, 4);
  } else {
    for (int v : {bg.cyan, bg.magenta, bg.yellow, bg.black}) OutByte(v);
  }
  OutInt(position ? position[0] : 0);
  OutInt(position ? position[1] : 0);
  OutInt(image->columns);
  OutInt(image->rows);
  OutWord(image->depth);
  // Five points are written whatever the path holds; a path of four leaves the fifth at 0, 0.
  for (int i = 0; i < 5; i++) {
    const bool have = placement && placement->pts && i < placement->npts;
    OutLong(have ? placement->pts[i].x : 0);
    OutLong(have ? placement->pts[i].y : 0);
  }
  OutCString(image->pixels, int64_t(image->rows) * image->rowBytes);
  OutAlign();
  // A mask row length without a mask would leave readers looking for mask bytes.
  OutWord(image->mask ? image->maskRowBytes : 0);
  if (image->maskRowBytes && image->mask) OutCString(image->mask, int64_t(image->rows) * image->maskRowBytes);
  const int n = colors ? colors->count : 0;
  OutLong(n);
  for (int i = 0; i < n; i++) {
    const NamedColor& c = colors->entries[i];
    OutInt((c.key & kColorTransparent) ? 1 : 0);
    for (int v : {c.cyan, c.magenta, c.yellow, c.black}) OutByte(v);
  }
  OutRect(clip);
  const int32_t length = image->attached ? std::max(image->attachedLength, 0) : 0;
  OutLong(length);
  OutCString(image->attached, length);
  if (length & 1) OutByte(0);
  outEnd();
}

void se_clip(const int32_t* rect) {
  OutWord(kSeClip);
  OutRect(rect);
  outEnd();
}

void se_prcontrol(int32_t code, const char* text) {
  OutWord(kSePrinterControl);
  OutInt(code);
  OutUncountedString(text);
  outEnd();
}

void seComment(const char* text) {
  OutWord(kSeComment);
  OutUncountedString(text);
  outEnd();
}

void sePrinterResource(int32_t a, int32_t b, const char* text) {
  OutWord(kSePrinterResource);
  OutInt(a);
  OutInt(b);
  OutUncountedString(text);
  outEnd();
}

void seAFPInit(const char* text) {
  OutWord(kSeAfpInit);
  OutUncountedString(text);
  outEnd();
}

void se_save() {
  OutWord(kSeSave);
  outEnd();
}

void se_restore() {
  OutWord(kSeRestore);
  outEnd();
}

namespace {

// The event's data copied into a zeroed block of the event's size; its fields are
// little-endian.
template <int N>
struct EventBlock {
  uint8_t b[N] = {};
  // Data shorter than the block leaves zeros in the fields past its end, and longer data is cut at
  // N bytes.
  EventBlock(const void* data, int length) {
    if (data && length > 0) std::memcpy(b, data, size_t(std::min(length, N)));
  }
  KvByteReader at(int offset) const {
    KvByteReader r(b, N);
    r.seek(size_t(offset));
    return r;
  }
  uint16_t field16(int offset) const { return at(offset).le16(); }
  uint32_t field32(int offset) const { return at(offset).le32(); }
};

}  // namespace

void se_set_win(const void* data, int length) {
  const EventBlock<64> ev(data, length);
  OutWord(kSeWindow);
  // Two neighbouring little-endian words read as one value: the low half is the word at 34, the
  // high half the one at 36.
  const uint32_t v34 = ev.field32(34);
  OutWord(int(v34 & 0xFFFF));
  OutWord(int(v34 >> 16));
  OutLong(int32_t(ev.field32(40)));
  for (int at : {48, 58, 60, 62}) OutWord(ev.field16(at));
  const int16_t width = int16_t(ev.field16(54));
  // A negative width keeps the clip as it was, and the words below repeat the old rectangle.
  // Otherwise corner and size become two corners: x 100 and width 500 give x1 = 600.
  if (width >= 0) {
    const int16_t x = int16_t(ev.field16(50)), y = int16_t(ev.field16(52)), h = int16_t(ev.field16(56));
    const int16_t clip[4] = {x, y, int16_t(x + width), int16_t(y + h)};
    std::memcpy(se.clip, clip, sizeof clip);
  }
  for (int16_t v : se.clip) OutWord(v);
  outEnd();
}

void se_gmode(const void* data, int length) {
  const EventBlock<32> ev(data, length);
  OutWord(kSeGraphicsMode);
  for (int at : {22, 24, 26, 28, 30}) OutWord(ev.field16(at));
  outEnd();
}

void se_imgtxt(const void* data, int length) {
  const EventBlock<72> ev(data, length);
  OutWord(kSeImageText);
  OutWord(ev.field16(30));
  for (int at = 40; at <= 68; at += 4) OutWord(int(ev.field32(at) & 0xFFFF));
  outEnd();
}

void se_tabs(const void* data, int length) {
  constexpr int kBlock = 1024, kFirst = 30, kEntry = 8;
  const EventBlock<kBlock> ev(data, length);
  // A count past the block's entries writes the entries the block holds.
  const int n = std::min<int>(ev.field16(24), (kBlock - kFirst) / kEntry);
  OutWord(kSeTabs);
  OutWord(n);
  OutWord(ev.field16(28));
  KvByteReader r = ev.at(kFirst);
  for (int i = 0; i < n; i++) {
    // An entry is a kind byte, a leader byte, two skipped bytes, the position and two more skipped
    // bytes. A kind byte of 10 gives the words 2 and 1.
    const uint8_t kind = r.u8(), leader = r.u8();
    r.skip(2);
    const uint16_t position = r.le16();
    r.skip(kEntry - 6);
    OutWord(kind & 7);
    OutWord((kind >> 3) & 3);
    OutWord(position);
    OutWord(leader);
  }
  outEnd();
}

void se_inq(void* reply) {
  if (reply) std::memset(reply, 0, kSeReplySize);
}

// Events 15, 22 and 39 are accepted without effect and leave the reply alone. An event not listed
// puts 13334 into bytes 20 and 21 of the reply, low byte first (0x16, 0x34), and changes no other
// byte.
void SEevDispat(int event, const void* data, int length, void* reply) {
  switch (event) {
    case 1: {
      const int32_t page[4] = {0, 0, 8500, 11000};
      se_newpage(0, 8500, 11000, 0, 0, 0, 0, nullptr, page, 0, 0, 0);
      return;
    }
    case 2: SEterm(); return;
    case 10: se_inq(reply); return;
    case 15:
    case 22:
    case 39: return;
    case 24: se_set_win(data, length); return;
    case 33: se_gmode(data, length); return;
    case 57: se_tabs(data, length); return;
    case 65: se_imgtxt(data, length); return;
    default:
      if (reply) {
        auto* r = static_cast<uint8_t*>(reply);
        r[20] = uint8_t(kSeErrorReply & 0xFF);
        r[21] = uint8_t(kSeErrorReply >> 8);
      }
  }
}
