// The MIF reader's imported objects: the facets of an ImportObject (lines that
// begin with '=' name a facet, lines that begin with '&' carry its data) are
// decoded into side files beside the target, one facet kind is chosen at the
// statement's end and named by graphic-file records; a referenced file is
// copied or linked; with nothing usable a placeholder raster keeps the object.
// Sun raster facets come out as plain rasters (byte-encoded data expanded, the
// length word set), EPSI facets as text files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

namespace {

constexpr int kEntries = 8;
constexpr size_t kLineMax = 254;  // bytes one data line may decode to
constexpr size_t kEpsiBuf = 336;  // the EPSI line buffer, line ends included
constexpr size_t kPiece = 1 << 16;  // raster bytes written at a time

enum Facet { kNone, kRaster, kEpsi, kIncluded };

struct Entry {
  int kind = 0;
  bool valid = false;
  std::string name;
  // A raster's description as its facet left it.
  uint32_t width = 0, height = 0, depth = 0, type = 0, length = 0;
  bool complete = false;
};

struct Import {
  bool open = false;      // inside an ImportObject
  bool inInset = false;   // a facet's data lines are read
  bool starting = false;  // its first data line is still to come
  Facet facet = kNone;
  int cur = -1;  // the entry of the facet being read
  FILE* file = nullptr;
  std::vector<Entry> list;
  int refKind = 0;
  std::string refPath;
  // Raster facet.
  int state = 0;  // 1 header, 2 colour map, 3 pixels, 4 complete
  std::vector<uint8_t> head, out;
  uint32_t mapLeft = 0;
  bool encoded = false;
  int runState = 0;  // 0 plain, 1 after the escape byte, 2 count read
  int runCount = 0;
  // EPSI facet.
  std::string epsi;
  bool lineEndForm = true;
  bool hex = false;
};
Import I;
int ImNum = 0, EpsiNum = 0, importNum = 0, RasterID = 0;

// The four-character format names of ImportHint and their graphic-file kinds.
const char* const kHints[] = {"DUMMY", "PICT", "WMF ", "EPSI", "SNRF", "PCX ", "TIFF", "XWD ", "GIF ", "CGM ",
                              "DXF ", "GEM ", "HPGL", "WPG ", "DIB ", "OLE2", "OLE ", "EMF ", "JPEG", "PNG "};
const uint8_t kHintKinds[] = {0, 27, 26, 9, 2, 20, 24, 21, 30, 29, 32, 33, 31, 25, 34, 28, 28, 36, 35, 37};

std::string dirOf(bool source) {
  char p[kVdPathMax];
  if (source) VdGetSourcePath(p);
  else VdGetTargetPath(p);
  return p;
}

int peekByte() {
  int c = GetIn();
  if (Done) return -1;
  --IRead;
  return c;
}

void skipBlanks() {
  for (int c; (c = peekByte()) == ' ' || c == '\t' || c == '\r' || c == '\n';) GetIn();
}

void skipRest() {
  for (int c; (c = peekByte()) >= 0 && c != '\n' && c != '\r';) GetIn();
}

// A `quoted' string argument as written (a pathname's tokens keep their
// backslashes), at most max bytes kept.
std::string getQuoted(size_t max) {
  skipBlanks();
  std::string s;
  if (peekByte() != '`') return s;
  GetIn();
  for (int c; (c = GetIn()), !Done && c != '\'';) {
    if (s.size() < max) s += char(c);
    if (c != '\\') continue;
    c = GetIn();
    if (Done) break;
    if (s.size() < max) s += char(c);
  }
  return s;
}

// Header and footer objects outside the band are dropped.
bool screenedOut() { return inFrame && HofScreening() && OutsideHofBand(Top, High); }

void dropFile(FILE*& f, const std::string& name) {
  if (f) fclose(f), f = nullptr;
  if (!name.empty()) unlink(name.c_str());
}

// A side file "%svdtmp%d.%s" made new (an existing one is never replaced).
FILE* createExtFile(const char* ext, std::string& name, const char* stem = "vdtmp") {
  const std::string dir = dirOf(false);
  for (int tries = 0; tries < 1000; ++tries) {
    name = dir + stem + std::to_string(++importNum) + "." + ext;
    if (FILE* f = VdCreateNewFile(name.c_str())) return f;
    if (errno != EEXIST) break;
  }
  name.clear();
  return nullptr;
}

FILE* createSeries(const char* stem, int* counter, std::string& name) {
  char buf[kVdPathMax];
  FILE* f = VdCreateSideFile(dirOf(false).c_str(), stem, counter, buf, sizeof buf);
  name = f ? buf : "";
  return f;
}


// --- the corner points and the records --------------------------------------------

bool copyingReference = false;  // the earlier generation's copies are never turned

void cornerPoints(bool rotate) {
  int32_t pts[3][2] = {{Left, Top}, {Left + Wide, Top}, {Left, Top + High}};
  // The earlier generation turns the corners of a ShapeRect position only (its
  // BRect is the bounding rectangle, turned already).
  if (Earlier && ((BRectTaken && !ShapeRectTaken) || copyingReference)) rotate = false;
  if (rotate && Angle != 0) {
    // As the polygons turn: the centre's halves and the turned offsets truncated.
    const double a = Angle * 3.14159265 / 180;
    const int32_t cx = Left + Wide / 2, cy = Top + High / 2;
    for (auto& p : pts) {
      const double dx = p[0] - cx, dy = p[1] - cy;
      p[0] = Saturate(cx + std::trunc(dx * std::cos(a) - dy * std::sin(a)));
      p[1] = Saturate(cy + std::trunc(dx * std::sin(a) + dy * std::cos(a)));
    }
  }
  for (auto& p : pts) IfrWriteGrPoint(p[0], p[1]);
}

void rasterRecords(const std::string& name, uint32_t w, uint32_t h, uint32_t depth, uint32_t type,
                   uint32_t length) {
  PutBControl(FRAMPROP, 2);
  PutBControl(GROBJECT, 1);
  PutIControl(PROGSPEC, 0);
  PutXYControl(GRSIZE, Wide, High);
  cornerPoints(true);
  PutXYControl(GRPOINT, 0, 0);
  PutXYControl(GRPOINT, long(w) - 1, long(h) - 1);
  PutIControl(PROGSPEC, 0);
  PutIControl(PROGSPEC, ++RasterID);
  WriteLineAttr(1);
  PutXYControl(GRSIZE, long(w), long(h));
  PutIControl(PROGSPEC, int(type));
  PutXYControl(GRSIZE, long(depth), long(length));
  PutSControl(GRFILE, name.c_str());
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
}

void epsiRecords(const std::string& name) {
  PutBControl(FRAMPROP, 9);
  PutBControl(GROBJECT, 1);
  PutIControl(PROGSPEC, 0);
  cornerPoints(true);
  PutSControl(GRFILE, name.c_str());
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
}

void includedRecords(int kind, const std::string& name) {
  PutBControl(FRAMPROP, kind);
  PutBControl(GROBJECT, 1);
  cornerPoints(true);
  PutSControl(GRFILE, name.c_str());
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
}

// --- raster facets ------------------------------------------------------------------

Entry* curEntry() { return I.cur >= 0 && I.cur < int(I.list.size()) ? &I.list[size_t(I.cur)] : nullptr; }

// The facet being read is given up: its side file deleted, its number free again.
void abandonFacet() {
  Entry* e = curEntry();
  if (e) {
    e->valid = false;
    dropFile(I.file, e->name);
    if (I.facet == kRaster) --ImNum;
    else if (I.facet == kEpsi) --EpsiNum;
    else if (I.facet == kIncluded) --ImNum;
  } else if (I.file) {
    fclose(I.file), I.file = nullptr;
  }
  I.inInset = I.starting = false;
  I.facet = kNone;
  I.out.clear();
  I.epsi.clear();
}

// Writes a held piece of the side file; a failed write gives the facet up.
template <class Bytes>
bool writeHeld(Bytes* held) {
  bool ok = I.file && fwrite(held->data(), 1, held->size(), I.file) == held->size();
  held->clear();
  if (!ok) {
    ReportError(VD_ERR_WRITE);
    abandonFacet();
  }
  return ok;
}

bool flushOut() { return I.out.empty() || writeHeld(&I.out); }

void outByte(uint8_t b) {
  I.out.push_back(b);
  if (I.out.size() >= kPiece) flushOut();
}

// The Sun raster header: eight big-endian words; depth, type and colour-map type
// are taken from the low bytes of theirs.
constexpr uint32_t kSunMagic = 0x59A66A95u;
constexpr size_t kSunHeadSize = 32, kSunTypeAt = 23, kSunMapTypeAt = 27;
constexpr const char* kCutFacet = "An imported raster picture ends inside its header: it was left out.\n";
constexpr const char* kCutReference = "A referenced raster file is too short for its header: it was left out.\n";
struct SunHead {
  uint32_t magic, width, height, length, mapLength;
  uint8_t depth, type, mapType;
};
// The header at the start of the n bytes at h; a KvByteError when they are fewer
// than a header.
SunHead sunHead(const uint8_t* h, size_t n) {
  const KvByteReader in(h, n);
  in.bytesAt(0, kSunHeadSize);
  return {in.be32At(0), in.be32At(4), in.be32At(8), in.be32At(16), in.be32At(28),
          in.u8At(15), in.u8At(kSunTypeAt), in.u8At(kSunMapTypeAt)};
}

// Whether the bytes held, fewer than a header, begin as a header does.
bool beginsSunHead(const std::vector<uint8_t>& h) {
  const uint8_t magic[4] = {uint8_t(kSunMagic >> 24), uint8_t(kSunMagic >> 16), uint8_t(kSunMagic >> 8),
                            uint8_t(kSunMagic)};
  return !h.empty() && memcmp(h.data(), magic, std::min(h.size(), sizeof magic)) == 0;
}

void pixelByte(uint8_t b) {
  Entry* e = curEntry();
  if (!e) return;
  outByte(e->depth == 1 ? uint8_t(~b) : b);
  ++e->length;
}

bool rasterHeader() {
  std::vector<uint8_t>& h = I.head;
  const SunHead s = sunHead(h.data(), h.size());
  Entry* e = curEntry();
  if (!e || s.magic != kSunMagic) {
    abandonFacet();
    return false;
  }
  e->width = s.width, e->height = s.height, e->depth = s.depth;
  I.encoded = false;
  // The earlier generation marks an expanded raster standard (1) and keeps a
  // raw colour map's type.
  if (s.type == 2) I.encoded = true, e->type = 0, h[kSunTypeAt] = Earlier ? 1 : 0;
  else if (s.type == 1) e->type = 0;
  else e->type = s.type;
  if (s.mapType == 2 && !Earlier) h[kSunMapTypeAt] = 1;
  for (uint8_t b : h) outByte(b);
  e->length = 0;
  I.mapLeft = s.mapLength;
  I.state = s.mapType == 0 || I.mapLeft == 0 ? 3 : 2;
  return I.facet == kRaster;
}

// One decoded data byte of the raster facet; false to stop the line.
bool rasterByte(uint8_t b) {
  switch (I.state) {
    case 1:
      I.head.push_back(b);
      return I.head.size() < kSunHeadSize || rasterHeader();
    case 2:
      outByte(b);
      if (--I.mapLeft == 0) I.state = 3;
      break;
    case 3:
      if (!I.encoded) {
        pixelByte(b);
      } else if (I.runState == 0) {
        if (b == 0x80) I.runState = 1;
        else pixelByte(b);
      } else if (I.runState == 1) {
        if (b == 0) pixelByte(0x80), I.runState = 0;
        else I.runCount = b, I.runState = 2;
      } else {
        for (int i = 0; i <= I.runCount && I.facet == kRaster; ++i) pixelByte(b);
        I.runState = 0;
      }
      break;
    default:
      break;
  }
  return I.facet == kRaster && ErrType == 0;
}

// The raster bytes b[0, n) as rasterByte takes them one by one: the pixels of a
// plain raster go to the held piece whole. False to stop the line.
bool rasterBytes(const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n;) {
    Entry* e = curEntry();
    if (I.state != 3 || I.encoded || !e || ErrType != 0) {
      if (!rasterByte(b[i++])) return false;
      continue;
    }
    const size_t take = std::min(n - i, kPiece);
    if (e->depth == 1) {
      for (size_t k = 0; k < take; ++k) I.out.push_back(uint8_t(~b[i + k]));
    } else {
      I.out.insert(I.out.end(), b + i, b + i + take);
    }
    e->length += uint32_t(take);
    i += take;
    if (I.out.size() >= kPiece && !flushOut()) return false;
  }
  return I.facet == kRaster && ErrType == 0;
}

void rasterEnd() {
  Entry* e = curEntry();
  if (I.facet != kRaster || !e) return;
  if (!flushOut()) return;
  uint8_t len[4] = {uint8_t(e->length >> 24), uint8_t(e->length >> 16), uint8_t(e->length >> 8), uint8_t(e->length)};
  if (I.state >= 2 && !WriteToFile(I.file, 16, len, 4)) {
    ReportError(VD_ERR_WRITE);
    abandonFacet();
    return;
  }
  fclose(I.file), I.file = nullptr;
  e->complete = I.state >= 2;
  if (!e->complete) e->valid = false, unlink(e->name.c_str()), --ImNum;
  // Data that stop inside the header leave nothing to describe the picture by;
  // bytes that are no Sun raster's are passed over in silence, as a whole header
  // without the magic is.
  if (I.state == 1 && beginsSunHead(I.head)) ReportLoss(kCutFacet);
  I.inInset = I.starting = false;
  I.facet = kNone;
}

// --- EPSI facets --------------------------------------------------------------------

bool writeEpsi() { return writeHeld(&I.epsi); }

// One data line of an EPSI facet into the held text: an escaped line end ends it in
// the earlier generation and stands for its character in the later one. -1 when the
// line overflowed (the facet is abandoned), 1 when an escaped line end came, else 0.
int epsiLine(bool earlier) {
  int escapedEnd = 0;
  for (;;) {
    int c = peekByte();
    if (c < 0 || c == '\n' || c == '\r') break;
    GetIn();
    if (c == '\\') {
      int d = peekByte();
      if (d < 0 || d == '\n' || d == '\r') break;
      GetIn();
      if (d == 'n' || d == 'r') {
        escapedEnd = 1;
        if (earlier) break;
        c = d == 'n' ? '\n' : '\r';
        I.lineEndForm = false;
      } else {
        c = d;
      }
    }
    if (I.epsi.size() >= kLineMax) {
      ReportError(VD_ERR_OVERFLOW);
      abandonFacet();
      return -1;
    }
    I.epsi += char(c);
  }
  return escapedEnd;
}

// The earlier generation's EPSI data: each data line one file line ended by a
// line feed.
void epsiDataEarlier() {
  if (epsiLine(true) < 0) return;
  skipBlanks();
  I.epsi += '\n';
  writeEpsi();
}

void epsiData() {
  if (Earlier) return epsiDataEarlier();
  const int read = epsiLine(false);
  if (read < 0) return;
  const bool lineEnd = read == 1;
  if (I.lineEndForm) {
    // The MIF line's own line ends; a long run of empty lines is cut at the buffer.
    for (int c; (c = peekByte()) == '\n' || c == '\r';) {
      GetIn();
      if (I.epsi.size() < kEpsiBuf) I.epsi += char(c);
    }
    writeEpsi();
  } else if (lineEnd || I.epsi.size() > 75) {
    skipBlanks();
    writeEpsi();
  }
}

void epsiEnd() {
  Entry* e = curEntry();
  if (I.facet != kEpsi || !e) return;
  if (!I.epsi.empty()) {
    if (I.lineEndForm) I.epsi += '\n';
    if (!writeEpsi()) return;
  }
  fclose(I.file), I.file = nullptr;
  if (ErrType) e->valid = false, unlink(e->name.c_str()), --EpsiNum;
  I.inInset = I.starting = false;
  I.facet = kNone;
}

// --- included facets (TIFF, GIF, ... copied as they are) ----------------------------

int hexValue(int x) {
  return x >= '0' && x <= '9' ? x - '0' : (x | 32) >= 'a' && (x | 32) <= 'f' ? (x | 32) - 'a' + 10 : -1;
}

constexpr size_t kHexRun = 8192;  // digits decoded at a time

// The hexadecimal digits of a raster facet's lines from p on, at most n bytes of
// them: a byte that is no digit is passed over, and so is a digit whose partner
// is none. A line's end, the blanks after it and the next data line's '&' are
// passed over too (the statement reader does nothing else between two data
// lines). A backslash, a line's end before anything else, or a last digit whose
// partner lies past n stops. Returns the bytes taken; the decoded ones go to out
// (room for n / 2), their count to *made.
size_t decodeHexRun(const uint8_t* p, size_t n, uint8_t* out, size_t* made) {
  size_t i = 0, o = 0;
  while (i < n) {
    if (p[i] == '\n' || p[i] == '\r') {
      size_t next = i;
      while (next < n && IsBlank(p[next])) ++next;
      if (next >= n || p[next] != '&') break;
      i = next + 1;
      continue;
    }
    if (p[i] == '\\') break;
    const int hi = hexValue(p[i]);
    if (hi < 0) {
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const int lo = hexValue(p[i + 1]);
    if (lo < 0) {
      ++i;
      continue;
    }
    out[o++] = uint8_t(hi * 16 + lo);
    i += 2;
  }
  *made = o;
  return i;
}

// The stretch of a raster facet's hexadecimal lines the buffer holds, decoded
// kHexRun digits at a time; false when the facet stopped the line.
bool rasterHexInBuffer() {
  uint8_t bytes[kHexRun / 2];
  while (I.facet == kRaster && I.hex && ErrType == 0 && !Done && IRead >= 0 && IRead < ILimit) {
    const size_t n = std::min(size_t(ILimit - IRead), kHexRun);
    size_t made = 0;
    const size_t taken = decodeHexRun(InBuf + IRead, n, bytes, &made);
    IRead += long(taken);
    if (made && !rasterBytes(bytes, made)) return false;
    if (taken < n) break;  // what follows is the byte way's
  }
  return true;
}

void importData() {
  std::string line;
  for (;;) {
    if (I.facet == kRaster && I.hex && !rasterHexInBuffer()) return;
    int c = peekByte();
    if (c < 0 || c == '\n' || c == '\r') break;
    GetIn();
    if (c == '\\' && peekByte() == 'x') {
      GetIn();
      I.hex = !I.hex;
      continue;
    }
    if (I.hex) {
      int d = peekByte();
      if (d < 0 || d == '\n' || d == '\r' || hexValue(c) < 0 || hexValue(d) < 0) continue;
      GetIn();
      c = hexValue(c) * 16 + hexValue(d);
    }
    if (I.facet == kRaster) {
      // Raster bytes go on as they come, written a piece at a time.
      if (!rasterByte(uint8_t(c))) return;
      continue;
    }
    if (line.size() >= kLineMax) {
      ReportError(VD_ERR_OVERFLOW);
      abandonFacet();
      return;
    }
    line += char(c);
  }
  if (I.facet == kRaster) return;
  if (!I.file || fwrite(line.data(), 1, line.size(), I.file) != line.size()) {
    ReportError(VD_ERR_WRITE);
    abandonFacet();
  }
}

void includedEnd() {
  Entry* e = curEntry();
  if (I.facet != kIncluded) return;
  if (I.file) fclose(I.file), I.file = nullptr;
  if (ErrType && e) e->valid = false, unlink(e->name.c_str());
  I.inInset = I.starting = false;
  I.facet = kNone;
}

void endFacet() {
  if (I.facet == kEpsi) epsiEnd();
  else if (I.facet == kIncluded) includedEnd();
  else if (I.facet == kRaster) rasterEnd();
}

// A new facet: its entry (while fewer than eight) and its side file.
void startFacet(Facet facet, int kind) {
  endFacet();
  I.hex = false;
  if (int(I.list.size()) >= kEntries) {
    // A ninth facet: its data cannot be recorded, so its lines are skipped.
    I.inInset = I.starting = false;
    return skipRest();
  }
  Entry e;
  e.kind = kind;
  FILE* f = facet == kEpsi ? createSeries("vdepsi", &EpsiNum, e.name) : createSeries("vdimage", &ImNum, e.name);
  Trace("ImFileName is \"%s\".\n", e.name.c_str());
  e.valid = f != nullptr;
  I.list.push_back(e);
  I.cur = int(I.list.size()) - 1;
  if (!f) {
    I.inInset = I.starting = false;
    return skipRest();
  }
  I.file = f;
  I.facet = facet;
  I.inInset = I.starting = true;
  I.state = 1;
  I.head.clear();
  I.out.clear();
  I.encoded = false;
  I.runState = I.runCount = 0;
  I.epsi.clear();
  I.lineEndForm = true;
  skipRest();
}

// --- references -------------------------------------------------------------------

void linkRecords(int kind, const std::string& path) {
  if (screenedOut()) return;
  PutBControl(FRAMPROP, kind);
  PutBControl(FRAMPROP, 12);
  PutBControl(GROBJECT, 1);
  cornerPoints(true);
  PutXBControl(LINKPROP, kind);
  std::string full = !path.empty() && path[0] == '/' ? path : dirOf(true) + path;
  PutXSControl(LINKFILE, full.c_str());
  PutBControl(GROBJECT, 0);
  PutBControl(FRAMPROP, 1);
}

void notFoundCallout() {
  PutBControl(CALLOUT, 3);
  IfrWriteGrPoint(Left + 50, Top + High - 350);
  if (Wide < 1000) {
    PutXYControl(GRSIZE, Wide - 50, 100), PutIControl(FONTSIZE, 600), PutIControl(NORMLSPC, 180);
  } else if (Wide < 3000) {
    PutXYControl(GRSIZE, Wide - 50, 200), PutIControl(FONTSIZE, 1000), PutIControl(NORMLSPC, 180);
  } else {
    PutXYControl(GRSIZE, Wide - 100, 250), PutIControl(FONTSIZE, 1400), PutIControl(NORMLSPC, 200);
  }
  PutBControl(FONTATTR, 2);
  PutBControl(BORDER, 17);
  PutBControl(PATTERN, 0);
  PutXBControl(XFPATTRN, 13);
  PutLControl(COLOR, 0x84000000L);
  PutLControl(COLOR, 0x82000000L);
  PutXBControl(XLPATTRN, 0);
  PutLControl(GRTHICK, 6);
  PutIControl(GRROTATE, 0);
  PutBControl(CALLOUT, 2);
  const char* text = Wide >= 1000 ? "Referenced file not found." : "File not found.";
  for (const char* p = text; *p; ++p) PutOutText(uint8_t(*p));
  PutBControl(CALLOUT, 0);
}

// A missing reference: the program's own picture in a new raster side file.
void missingReference() {
  std::string name;
  FILE* side = createSeries("vdimage", &ImNum, name);
  if (!side) return;
  std::string logo = std::string(vdPath) + "vdlogo.ras";
  if (FILE* in = VdOpenRegular(logo.c_str())) {
    char buf[kPiece];
    for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;)
      if (fwrite(buf, 1, n, side) != n) break;
    fclose(in);
  }
  fclose(side);
  rasterRecords(name, 200, 146, 8, 0, 29200);
  if (High > (Earlier ? 600 : 500) && Wide > 800) notFoundCallout();
}

void copyReferenceFile(int kind, const std::string& path);
void copyReference(int kind, const std::string& path) {
  copyingReference = true;
  copyReferenceFile(kind, path);
  copyingReference = false;
}

void copyReferenceFile(int kind, const std::string& path) {
  FILE* in = VdOpenRegular(path.c_str());
  if (!in) return missingReference();
  static const struct {
    int kind;
    const char* ext;
  } kExt[] = {{36, "emf"}, {37, "png"}, {27, "pic"}, {26, "wmf"}, {20, "pcx"}, {24, "tif"}, {21, "xwd"},
               {30, "gif"}, {29, "cgm"}, {32, "dxf"}, {33, "gem"}, {31, "hpl"}, {25, "wpg"}, {34, "bmp"},
               {28, "ole"}};
  // The later generation names the extensions of its own two kinds only.
  const char* ext = "dat";
  for (const auto& x : kExt)
    if (x.kind == kind && (Earlier || kind >= 36)) ext = x.ext;
  std::string name;
  FILE* side = kind == 9 ? createSeries("vdepsi", &EpsiNum, name)
               : kind == 2 ? createSeries("vdimage", &ImNum, name)
                           : createExtFile(ext, name, Earlier ? "brvd_" : "vdtmp");
  if (!side) {
    // Named with the system's reason (VdCreateNewFile noted it): the picture
    // cannot be kept.
    ReportError(VD_ERR_OPEN_DST);
    fclose(in);
    return;
  }
  bool ok = true;
  if (kind == 9) {
    // The PostScript from "%!PS" on; after a preview in front, up to the trailer line.
    static const char kStart[] = "%!PS", kTrailer[] = "%%Trailer";
    int matched = 0, c;
    bool dropped = false;
    while (matched < 4 && (c = fgetc(in)) != EOF) {
      if (c == kStart[matched]) {
        ++matched;
      } else {
        dropped = true;  // the byte and what was matched before it
        matched = 0;
      }
    }
    if (matched == 4) {
      ok = fputs(kStart, side) >= 0;
      for (int t = 0; ok && (c = fgetc(in)) != EOF;) {
        ok = fputc(c, side) != EOF;
        if (!dropped) continue;
        t = c == kTrailer[t] ? t + 1 : c == kTrailer[0] ? 1 : 0;
        if (t == 9) break;
      }
    }
  } else {
    char buf[kPiece];
    for (size_t n; ok && (n = fread(buf, 1, sizeof buf, in)) > 0;) ok = fwrite(buf, 1, n, side) == n;
  }
  // A side file that does not take its bytes whole is named with the reason; the
  // failed run removes it.
  const auto closeSide = [&] {
    if (!ok) VdNoteFileOfError(name.c_str(), errno), ReportError(VD_ERR_WRITE);
    if (fclose(side) != 0 && ok) VdNoteFileOfError(name.c_str(), errno), ReportError(VD_ERR_WRITE);
  };
  closeSide();
  if (kind == 2) {
    uint8_t h[kSunHeadSize];
    const size_t got = fseek(in, 0, SEEK_SET) == 0 ? fread(h, 1, sizeof h, in) : 0;
    SunHead s{};
    bool whole = true;
    try {
      s = sunHead(h, got);
    } catch (const KvByteError&) {
      whole = false;
    }
    // A file too short for its header cannot describe the picture; the document
    // goes on without it.
    if (whole) rasterRecords(name, s.width, s.height, s.depth, s.type, s.length);
    else ReportLoss(kCutReference);
  } else {
    if (kind == 9) epsiRecords(name);
    else includedRecords(kind, name);
  }
  fclose(in);
}

}  // namespace

std::string Ifr5ParsePathname(const std::string& di);

namespace {
// A reference in place of the facets: linked (kinds 20 to 35) or copied.
void byReference(int kind, const std::string& di) {
  std::string path = Ifr5ParsePathname(di);
  if (screenedOut()) return;
  // The earlier generation copies every kind; it writes no links.
  if (kind >= 20 && kind <= 35 && !Earlier) linkRecords(kind, path);
  else copyReference(kind, path);
}
}  // namespace

// The device-independent pathname of ImportObFileDI as a file path.
std::string Ifr5ParsePathname(const std::string& di) {
  std::string src = dirOf(true);
  if (src == "./") src.clear();
  if (!src.empty() && src.back() == '/') src.pop_back();
  std::string out;
  bool started = false, srcUsed = false;
  for (size_t i = 0; i < di.size(); ++i) {
    if (di[i] != '<' || i + 1 >= di.size()) {
      out += di[i];
      continue;
    }
    const char letter = di[i + 1];
    i = std::min(i + 3, di.size() - 1);  // past the letter, the backslash and '>'
    switch (letter) {
      case 'r':
        out += '/';
        started = true;
        break;
      case 'c': {
        if (started) {
          out += '/';
          break;
        }
        size_t next = di.find('<', i + 1);
        if (next == std::string::npos) break;
        if (next + 1 < di.size() && di[next + 1] == 'U') {
          started = true;
          break;
        }
        out += '/';
        started = true;
        break;
      }
      case 'u':
        if (!srcUsed && src.find('/') != std::string::npos) {
          out = src.substr(0, src.rfind('/'));
          srcUsed = true;
        } else {
          if (started) out += '/';
          out += "..";
        }
        started = true;
        break;
      case 'v':
        if (started) out.clear();
        started = true;
        break;
      case 'U':
        return di.substr(i + 1);
      default:
        break;
    }
  }
  return out;
}

void ProcImportObject();

namespace {

void ProcImportEnd() {
  endFacet();
  // The choice: the first raster, else the last TIFF, else the first PCX, GIF, DIB or JPEG.
  int chosen = -1;
  for (size_t i = 0; i < I.list.size(); ++i) {
    const Entry& e = I.list[i];
    if (!e.valid) continue;
    if (e.kind == 9 && Earlier) {
      chosen = int(i);  // the earlier generation keeps its EPSI facet first
      break;
    }
    if (e.kind == 2) {
      chosen = int(i);
      if (!Earlier) break;
    }
    if (e.kind == 24) chosen = int(i);
    else if ((e.kind == 20 || e.kind == 30 || e.kind == 34 || e.kind == 35) && chosen < 0) chosen = int(i);
  }
  if (chosen >= 0)
    for (size_t i = 0; i < I.list.size(); ++i)
      if (int(i) != chosen && I.list[i].valid) {
        unlink(I.list[i].name.c_str());
        I.list[i].valid = false;
      }
  bool kept = false, byRef = false;
  for (Entry& e : I.list) {
    if (!e.valid) {
      // A facet that could not be used: the reference in its place, once.
      if (!byRef && I.refKind && !I.refPath.empty()) byRef = kept = true, byReference(I.refKind, I.refPath);
      continue;
    }
    kept = true;
    int* counter = e.kind == 9 ? &EpsiNum : &ImNum;
    if (screenedOut()) {
      unlink(e.name.c_str()), --*counter;
      continue;
    }
    if (e.kind == 2) {
      if (e.complete) rasterRecords(e.name, e.width, e.height, e.depth, e.type, e.length);
    } else if (e.kind == 9) {
      epsiRecords(e.name);
    } else {
      includedRecords(e.kind, e.name);
    }
  }
  if (I.list.empty() && I.refKind && !I.refPath.empty()) {
    if (Earlier)
      byReference(I.refKind, I.refPath);
    else
      linkRecords(I.refKind, Ifr5ParsePathname(I.refPath));
  } else if (!kept && !screenedOut() && !Earlier) {
    // A grey square keeps the object.
    std::string name;
    if (FILE* f = createSeries("vdimage", &ImNum, name)) {
      bool ok = VdWriteSunHeader(f, 48, 48, 8, 2304, 1, 1, 768);
      static const uint8_t kMap[6] = {0x00, 0xFF, 0xAA, 0x77, 0x44, 0x11};
      std::vector<uint8_t> body(768 + 2304, 0);
      for (int plane = 0; plane < 3; ++plane) memcpy(body.data() + plane * 256, kMap, 6);
      std::fill(body.begin() + 768, body.end(), uint8_t(2));
      ok = ok && fwrite(body.data(), 1, body.size(), f) == body.size();
      fclose(f);
      if (!ok) ReportError(VD_ERR_WRITE);
      PutBControl(FRAMPROP, 2);
      PutBControl(GROBJECT, 1);
      PutIControl(PROGSPEC, 0);
      PutXYControl(GRSIZE, Wide, High);
      cornerPoints(true);
      PutXYControl(GRPOINT, 0, 0);
      PutXYControl(GRPOINT, 47, 47);
      PutIControl(PROGSPEC, 0);
      PutIControl(PROGSPEC, ++RasterID);
      WriteLineAttr(1);
      PutXYControl(GRSIZE, 48, 48);
      PutIControl(PROGSPEC, 1);
      PutXYControl(GRSIZE, 8, 2304);
      PutSControl(GRFILE, name.c_str());
      PutBControl(GROBJECT, 0);
      PutBControl(FRAMPROP, 1);
    }
  }
  I.list.clear();
  I.cur = -1;
  I.open = false;
  I.refKind = 0;
  I.refPath.clear();
}

}  // namespace

// The earlier generation's ImportObUpdater and ImportObEditor: the kind of the
// reference, by the hint names as whole words ("FrameImage" for a raster).
void ProcIEditor() {
  std::string name = getQuoted(80);
  if (name == "FrameImage") name = "SNRF";
  for (size_t i = 1; i <= 15; ++i) {
    std::string hint = kHints[i];
    while (!hint.empty() && hint.back() == ' ') hint.pop_back();
    if (name == hint) {
      I.refKind = kHintKinds[i];
      return;
    }
  }
}

namespace {

void ProcIFileDI() {
  std::string p = getQuoted(kVdPathMax - 1);
  I.refPath = p;
  if (p.empty() || I.refKind) return;
  size_t dot = p.rfind('.');
  if (dot == std::string::npos) return;
  std::string ext = p.substr(dot + 1, 3);
  if (ext.compare(0, 2, "rf") == 0 || ext.compare(0, 2, "RF") == 0) I.refKind = 2;
  else if (ext == "eps" || ext == "EPS" || ext.compare(0, 2, "ps") == 0 || ext.compare(0, 2, "PS") == 0) I.refKind = 9;
}

void ProcIHint() {
  if (Earlier) return SkipCommand();  // not a statement of the earlier files
  std::string h = getQuoted(80);
  if (h.size() < 12) return;
  std::string fmt = h.substr(8, 4);
  for (size_t i = 0; i < sizeof kHints / sizeof kHints[0]; ++i)
    if (fmt == std::string(kHints[i]).substr(0, 4)) {
      I.refKind = kHintKinds[i];
      return;
    }
}

void ProcIDrop() { getQuoted(kVdPathMax - 1); }
void ProcIUpdater() {
  if (Earlier) return ProcIEditor();
  ProcIDrop();
}
void skipSub() { SkipCommand(); }
void ProcIGroupID() { GetInt(); }

const char* const ImageCommands[] = {"ID", "GroupID", "Pen", "PenWidth", "Fill", "BitMapDpi", "Angle", "FlipLR",
                                     "ImportObType", "ImportObFileDI", "ShapeRect", "ImportObFixedSize", "ObColor",
                                     "DashedPattern", "ImportHint", "ImportObFile", "ImportObUpdater", nullptr};
const Proc ImportProcs[] = {ProcID,  ProcIGroupID, ProcPen,     ProcPenWidth, ProcFill,         skipSub,
                            ProcAngle, skipSub,    skipSub,     ProcIFileDI,  ProcShapeRectInset, skipSub,
                            ProcObColor, ProcDashPattern, ProcIHint, ProcIDrop,    ProcIUpdater};
static_assert(sizeof ImportProcs / sizeof ImportProcs[0] == sizeof ImageCommands / sizeof ImageCommands[0] - 1);

}  // namespace

void ProcImportObject() {
  if (FrameStarting) WriteFrameStart();
  I.list.clear();
  I.cur = -1;
  I.open = true;
  I.facet = kNone;
  I.inInset = I.starting = false;
  I.refKind = 0;
  I.refPath.clear();
  Angle = 0;
  Install(ImageCommands, ImportProcs, ProcImportEnd);
}

void ProcInsetCommand() {
  if (!I.open) return SkipLine();
  std::string name;
  for (int c; (c = peekByte()) > ' ' && name.size() < 40;) name += char(GetIn());
  static const struct {
    const char* name;
    Facet facet;
    int kind;
  } kFacets[] = {{"FrameImage", kRaster, 2}, {"EPSI", kEpsi, 9},    {"PCX", kIncluded, 20},
                 {"TIFF", kIncluded, 24},    {"WMF", kIncluded, 26}, {"OLE2", kIncluded, 28},
                 {"OLE", kIncluded, 28},     {"DIB", kIncluded, 34}, {"GIF", kIncluded, 30},
                 {"JPEG", kIncluded, 35}};
  if (name == "EndInset") {
    endFacet();
    return SkipLine();
  }
  if (name == "QuickDrawPICT") {
    I.inInset = I.starting = false;
    return SkipLine();
  }
  if (Earlier) {
    // The earlier generation knows the raster and EPSI facets alone; a raster
    // facet does not interrupt an EPSI facet being read.
    if (name == "FrameImage" && I.facet == kEpsi) return SkipLine();
    if (name != "FrameImage" && name != "EPSI") {
      I.inInset = I.starting = false;
      return SkipLine();
    }
  }
  for (const auto& f : kFacets)
    if (name == f.name) return startFacet(f.facet, f.kind);
  endFacet();
  if (int(I.list.size()) < kEntries) I.list.push_back(Entry{});
  I.inInset = I.starting = false;
  SkipLine();
}

void ProcInsetData() {
  if (!I.inInset) return SkipLine();
  if (I.starting) {
    I.starting = false;
    return SkipLine();
  }
  if (I.facet == kEpsi) epsiData();
  else if (I.facet == kIncluded || I.facet == kRaster) importData();
  if (I.facet == kNone) skipRest();  // what a facet given up left of its line
}

void FreeImportData() {
  if (I.file) fclose(I.file), I.file = nullptr;
  I = Import{};
  ImNum = EpsiNum = importNum = RasterID = 0;
}

}  // namespace mifr
