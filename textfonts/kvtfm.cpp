// The TFM and AFM readers. TFM values are read with explicit widths and byte order;
// AFM lines are read in pieces of at most 256 characters and keywords are matched
// over their own length only, as the files of the suite's font sets expect.
#include "kvtfm.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fontlayer.h"

// --- TFM ---------------------------------------------------------------------------

namespace {

// An offset equal to the file size is accepted: nothing can be read there, so the next getBytes
// fails. Offsets are 64-bit so that callers can pass sums such as dir + 2 + 12 * n without
// wrapping.
bool seekTo(TfmStream* s, int64_t offset) {
  if (offset < 0 || static_cast<uint64_t>(offset) > s->in.size()) {
    s->ok = false;
    return false;
  }
  s->in.seek(static_cast<size_t>(offset));
  return true;
}

// A 16- or 32-bit value in the file's byte order; zero, with ok cleared, when the
// file ends before it.
uint32_t getBytes(TfmStream* s, int n) {
  KvByteReader& in = s->in;
  // Failure is sticky: once ok is cleared, further values read as zero and the position stays put,
  // so callers may read several values and test ok once.
  if (!s->ok || in.remaining() < static_cast<size_t>(n)) {
    s->ok = false;
    return 0;
  }
  if (n == 2) return s->bigEndian ? in.be16() : in.le16();
  return s->bigEndian ? in.be32() : in.le32();
}

int elementSize(int type) {
  switch (type) {
    case 1: case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 8;
    default: return 0;  // unknown types are stepped over as inline values
  }
}

// The face's symbol-set directory (tag 404): keeps the last set named `want`.
bool readSymbolSets(TfmStream* s, int32_t count, const char* want, TfmFace* face) {
  // One record is three 4-byte offsets and a 2-byte length, 14 bytes in all, or seven 2-byte
  // units; a count of 21 therefore means three sets.
  int sets = count / 7;
  bool found = false;
  for (int i = 0; i < sets && s->ok; i++) {
    int32_t nameOff = get_long(s), selOff = get_long(s), mapOff = get_long(s);
    int16_t mapLen = get_short(s);
    // The name, selection and map lie elsewhere in the file, so the position of the next record is
    // saved here and restored at the end of the pass.
    size_t next = s->in.tell();
    char name[kTfmSetNameMax + 1], selection[kTfmSelectionMax + 1];
    if (!seekTo(s, nameOff)) return false;
    get_string(s, name, sizeof name);
    if (!seekTo(s, selOff)) return false;
    get_string(s, selection, sizeof selection);
    if (!s->ok) return false;
    // With a null want no set matches, and the function returns false. A false result fails the
    // entry, then the face, then the whole file.
    if (want && std::strcmp(name, want) == 0) {
      // The map's bytes are checked against the rest of the file before mapLen sizes an
      // allocation.
      if (mapLen < 0 || !seekTo(s, mapOff) || s->in.remaining() < size_t(mapLen) * 2) return false;
      // A second set of the same name reuses the struct and replaces its map, so the old map is
      // freed first.
      if (face->symbolSet) std::free(face->symbolSet->map);
      else face->symbolSet = static_cast<TfmSymbolSet*>(std::calloc(1, sizeof(TfmSymbolSet)));
      // The local buffers have the sizes of the struct's fields, and get_string has terminated
      // them whenever ok still holds, so both copies fit.
      std::strcpy(face->symbolSet->name, name);
      std::strcpy(face->symbolSet->selection, selection);
      face->symbolSet->mapLength = mapLen;
      face->symbolSet->map = static_cast<int16_t*>(std::calloc(mapLen ? mapLen : 1, sizeof(int16_t)));
      for (int k = 0; k < mapLen; k++) face->symbolSet->map[k] = get_short(s);
      found = true;
    }
    s->in.seek(next);
  }
  return s->ok && found;
}

// Expects the stream at a 12-byte entry: tag, type, count, then four bytes holding either the
// value itself or its offset. Tags without a branch are skipped.
bool readEntry(TfmStream* s, TfmFace* face, const char* want) {
  int tag = static_cast<uint16_t>(get_short(s));
  int type = get_short(s);
  int32_t count = get_long(s);
  // Every value takes at least a byte of the file, whatever its type: a count the
  // file cannot hold is refused before it sizes anything.
  if (!s->ok || count < 0 || uint64_t(count) > s->in.size()) return false;
  int64_t valueSize = int64_t(elementSize(type)) * count;
  // Two 2-byte values fill the four inline bytes and are read in place; three need six bytes, so
  // the four bytes are then an offset. The end is checked in 64 bits before seeking.
  if (valueSize > 4) {
    int32_t offset = get_long(s);
    if (offset < 0 || uint64_t(offset) + uint64_t(valueSize) > s->in.size()) return false;
    seekTo(s, offset);
  }
  if (tag == 403) {
    std::free(face->glyphMetrics);
    // The count is zeroed along with the freed table, so that a failed allocation cannot leave a
    // count without rows behind it.
    face->glyphCount = 0;
    face->glyphMetrics = static_cast<int16_t(*)[6]>(std::calloc(count ? count : 1, sizeof(int16_t[6])));
    if (!face->glyphMetrics) return false;
    face->glyphCount = count;
  } else if (tag == 404) {
    return readSymbolSets(s, count, want, face);
  } else if (tag == 408) {
    face->designUnits = get_double(s);
  } else if (tag == 419) {
    face->rational419 = get_double(s);
  } else if (tag >= 420 && tag <= 432) {
    // Tag 420 fills slot 0, so tfmToFontMetrics finds tag 423 in slot 3 as the cap height and tag
    // 424 in slot 4 as the x-height.
    face->faceMetric[tag - 420] = get_short(s);
  } else if (tag >= 433 && tag <= 438 && face->glyphMetrics) {
    // Per-glyph values before the glyph count, or beyond it, are dropped.
    int32_t n = std::min(count, face->glyphCount);
    // Each tag fills one column across the glyphs: 433 the width, 435 and 436 the bearings, 437
    // the ascent and 438 the descent, which is negated on conversion.
    for (int32_t g = 0; g < n; g++) face->glyphMetrics[g][tag - 433] = get_short(s);
  }
  return s->ok;
}

// A directory is a 2-byte entry count, the entries, and the 4-byte offset of the next directory.
// On failure the face may be partly filled; the caller releases it through free_tfm.
bool readFace(TfmStream* s, int32_t dirOffset, TfmFace* face, const char* want, int32_t* nextDir) {
  if (!seekTo(s, dirOffset)) return false;
  int n = get_short(s);
  if (!s->ok || n < 0) return false;
  for (int i = 0; i < n; i++) {
    // Recomputed for each entry, because readEntry may leave the stream anywhere. For a directory
    // at 8 with three entries, they start at 10, 22 and 34, and the next offset is at 46.
    size_t entry = size_t(dirOffset) + 2 + 12 * size_t(i);
    if (!seekTo(s, int64_t(entry)) || !readEntry(s, face, want)) return false;
  }
  if (!seekTo(s, int64_t(dirOffset) + 2 + 12 * int64_t(n))) return false;
  *nextDir = get_long(s);
  return s->ok && face->symbolSet;
}

void freeFace(TfmFace* f) {
  std::free(f->glyphMetrics);
  if (f->symbolSet) std::free(f->symbolSet->map);
  std::free(f->symbolSet);
}

}  // namespace

int16_t get_short(TfmStream* s) { return static_cast<int16_t>(getBytes(s, 2)); }
int32_t get_long(TfmStream* s) { return static_cast<int32_t>(getBytes(s, 4)); }

// A rational of two longs. A zero denominator gives 0.0, which tfmToFontMetrics refuses when it is
// the design units.
double get_double(TfmStream* s) {
  int32_t num = get_long(s);
  int32_t den = get_long(s);
  return den ? double(num) / double(den) : 0.0;
}

// On success buf is terminated; on failure it is the empty string. Capacity must be at least 1,
// and counts the NUL: 30 bytes hold 29 characters.
void get_string(TfmStream* s, char* buf, size_t capacity) {
  size_t i = 0;
  for (;;) {
    if (!s->ok || s->in.atEnd() || i >= capacity) {
      s->ok = false;
      buf[0] = '\0';
      return;
    }
    char c = static_cast<char>(s->in.u8());
    buf[i++] = c;
    if (c == '\0') return;
  }
}

int get_n_faces(TfmStream* s) {
  if (!seekTo(s, 4)) return -1;
  // Offsets already visited; meeting one again means the chain loops and would never reach its
  // zero end.
  std::set<int32_t> seen;
  int32_t dir = get_long(s);
  int n = 0;
  while (s->ok && dir != 0) {
    if (!seen.insert(dir).second || !seekTo(s, dir)) return -1;
    int entries = get_short(s);
    if (entries < 0 || !seekTo(s, int64_t(dir) + 2 + 12 * int64_t(entries))) return -1;
    dir = get_long(s);
    n++;
  }
  // A failed read also yields dir 0 and ends the loop like a proper end of chain; only ok tells
  // the two apart.
  return s->ok ? n : -1;
}

TfmFile* readTfmBytes(const uint8_t* data, size_t length, const char* want) {
  TfmStream s{KvByteReader(data, length)};
  // Both accepted marks consist of two equal bytes, so they read the same in either order, before
  // the byte order is known.
  int mark = get_short(&s);  // read little-endian
  if (mark == 0x4D4D) s.bigEndian = true;
  else if (mark != 0x4949) return nullptr;
  // Counting first proves that the chain ends and sizes the array, so the loop below can follow
  // the offsets without checking for loops.
  int faces = get_n_faces(&s);
  if (faces <= 0) return nullptr;
  auto* tfm = static_cast<TfmFile*>(std::calloc(1, sizeof(TfmFile)));
  // Zeroed faces with faceCount already set let free_tfm clean up after a failure at any face,
  // including those not yet read.
  tfm->faces = static_cast<TfmFace*>(std::calloc(faces, sizeof(TfmFace)));
  tfm->faceCount = faces;
  seekTo(&s, 4);
  int32_t dir = get_long(&s);
  for (int i = 0; i < faces; i++) {
    int32_t next = 0;
    if (!readFace(&s, dir, &tfm->faces[i], want, &next)) {
      free_tfm(tfm);
      return nullptr;
    }
    dir = next;
  }
  return tfm;
}

TfmFile* readTfmFile(const char* fontName, const char* want) {
  FILE* f = getFontmetricsFile(fontName);
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  closeFile(f);
  return readTfmBytes(bytes.data(), bytes.size(), want);
}

void free_tfm(TfmFile* tfm) {
  if (!tfm) return;
  for (int i = 0; i < tfm->faceCount; i++) freeFace(&tfm->faces[i]);
  std::free(tfm->faces);
  std::free(tfm);
}

// Converts the first face only; the others are read and checked but not used. The result shares no
// tables with the TfmFile, which the caller still owns.
TargetMetrics* tfmToFontMetrics(const TfmFile* tfm) {
  if (!tfm || tfm->faceCount < 1) return nullptr;
  const TfmFace& face = tfm->faces[0];
  const TfmSymbolSet* set = face.symbolSet;
  if (face.designUnits == 0 || !set || set->mapLength <= 0) return nullptr;
  // Converts design units to thousandths of an em: with 2000 units the scale is 0.5, and a width
  // of 1200 becomes 600.
  const float scale = static_cast<float>(1000.0 / face.designUnits);
  auto sc = [&](double v) { return qRound(double(scale) * v); };

  auto* tm = static_cast<TargetMetrics*>(std::calloc(1, sizeof(TargetMetrics)));
  tm->encodingName = kvStrdup(set->name);
  tm->symbolSetSelection = kvStrdup(set->selection);
  tm->underlinePosition = sc(face.faceMetric[9]);
  tm->underlineThickness = sc(face.faceMetric[10]);
  tm->xHeight = sc(face.faceMetric[4]);
  tm->capHeight = sc(face.faceMetric[3]);
  tm->auxMetric = qRound(double(scale) * double(static_cast<float>(face.rational419)));
  tm->font = create_kvfont(nullptr);
  XFontStruct* x = tm->font->xfont;

  // A map of 200 codes gives one row of 200 columns; one of 300 gives max_byte1 = 299 >> 8 = 1 and
  // two full rows of 256.
  const int n = set->mapLength;
  x->min_byte1 = 0;
  x->max_byte1 = ((n - 1) >> 8) & 255;
  x->min_char_or_byte2 = 0;
  // A map longer than one row fills whole rows, so every code keeps its own box.
  x->max_char_or_byte2 = n > 256 ? 255 : (n - 1) & 255;
  tm->font->ascent = x->ascent = sc(face.faceMetric[5]);
  tm->font->descent = x->descent = sc(-face.faceMetric[6]);

  const int cols = x->max_char_or_byte2 - x->min_char_or_byte2 + 1;
  const int rows = x->max_byte1 - x->min_byte1 + 1;
  x->per_char = static_cast<XCharStruct*>(std::calloc(size_t(rows) * cols, sizeof(XCharStruct)));
  int lo[5], hi[5];
  std::fill(lo, lo + 5, INT_MAX);
  std::fill(hi, hi + 5, -INT_MAX);
  for (int i = 0; i < n; i++) {
    int g = set->map[i];
    // Skipped codes keep a zeroed box and do not enter the bounds. The test also keeps
    // glyphMetrics from being indexed when the face has no table, as glyphCount is then 0.
    if (g < 0 || g >= face.glyphCount) continue;  // no glyph, or one the face does not have
    const int16_t* gm = face.glyphMetrics[g];
    XCharStruct& c = x->per_char[(i & 255) + cols * (((i >> 8) & 255) - x->min_byte1) - x->min_char_or_byte2];
    int v[5] = {sc(gm[2]), sc(gm[3]), sc(gm[0]), sc(gm[4]), -sc(gm[5])};
    c.lbearing = short(v[0]), c.rbearing = short(v[1]), c.width = short(v[2]);
    c.ascent = short(v[3]), c.descent = short(v[4]);
    for (int k = 0; k < 5; k++) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  }
  for (auto [b, v] : {std::pair{&x->min_bounds, lo}, std::pair{&x->max_bounds, hi}}) {
    b->lbearing = short(v[0]), b->rbearing = short(v[1]), b->width = short(v[2]);
    b->ascent = short(v[3]), b->descent = short(v[4]);
  }
  const int span = x->max_char_or_byte2 - x->min_char_or_byte2;
  // Both minimums are 0, so the character code is the index here. The space is completed first
  // because code 160 may copy its box.
  if (span > 32 && x->per_char[32].width == 0) x->per_char[32].width = short(sc(face.faceMetric[1]));
  if (span > 160 && x->per_char[160].width == 0) x->per_char[160] = x->per_char[32];
  return tm;
}

int getTfmMetrics(const char* fontName, TargetMetrics** metrics, int* size, const char* want) {
  *metrics = nullptr;
  *size = 0;
  TfmFile* tfm = readTfmFile(fontName, want);
  TargetMetrics* tm = tfmToFontMetrics(tfm);
  free_tfm(tfm);
  if (!tm) return 0;
  *metrics = tm;
  *size = fontMetricsSize();
  return 1;
}

// --- AFM ---------------------------------------------------------------------------

namespace {

// A longer line arrives from fgets in several pieces, and each later piece is matched as if it
// were a line of its own.
constexpr int kAfmLine = 256;

bool startsWith(const char* line, const char* keyword) { return std::strncmp(line, keyword, std::strlen(keyword)) == 0; }

// Parsed characters are held here until the range of codes is known, since that range sizes
// per_char.
struct AfmChar {
  int32_t code;
  XCharStruct box;
};

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The token after a keyword: up to blank, tab, CR, LF or the end.
bool readToken(const char* p, std::string* out) {
  while (isBlankChar(*p)) p++;
  const char* e = p;
  while (*e && !isBlankChar(*e) && *e != '\n') e++;
  if (e == p) return false;
  out->assign(p, e);
  return true;
}

struct AfmHeader {
  int ascent = 0, descent = 0;
  int underlinePosition = 0, underlineThickness = 0, xHeight = 0, capHeight = 0;
  std::string scheme;
  bool haveScheme = false;
};

// 1: header line handled; 0: a value did not parse; 2: StartCharMetrics with *count.
int headerLine(const char* line, AfmHeader* h, int* count) {
  int a, b, c, d;
  if (startsWith(line, "FontBBox")) {
    if (std::sscanf(line + 8, "%d %d %d %d", &a, &b, &c, &d) != 4) return 0;
    // The four numbers are left, bottom, right, top: "-168 -218 1000 898" gives ascent 898 and
    // descent 218.
    h->ascent = d, h->descent = -b;
  } else if (startsWith(line, "FontBoundingBox")) {
    if (std::sscanf(line + 15, "%d %d %d %d", &a, &b, &c, &d) != 4) return 0;
    // Here they are width, height, x offset, y offset: "1000 1116 -168 -218" gives ascent 1116 -
    // 218 = 898 and descent 218.
    h->ascent = b + d, h->descent = -d;
  } else if (startsWith(line, "StartCharMetrics")) {
    return std::sscanf(line + 16, "%d", count) == 1 ? 2 : 0;
  } else if (startsWith(line, "EncodingScheme")) {
    if (!readToken(line + 14, &h->scheme)) return 0;
    h->haveScheme = true;
  } else if (startsWith(line, "Comment encoding Latin")) {
    // Only a default: it yields to a scheme already read, and a later EncodingScheme line
    // overwrites it.
    if (!h->haveScheme) h->scheme = "ISOLatin1Encoding", h->haveScheme = true;
  } else {
    static constexpr struct { const char* key; int AfmHeader::*field; } kInts[] = {
        {"UnderlinePosition", &AfmHeader::underlinePosition}, {"UnderlineThickness", &AfmHeader::underlineThickness},
        {"XHeight", &AfmHeader::xHeight}, {"CapHeight", &AfmHeader::capHeight}};
    for (const auto& k : kInts)
      if (startsWith(line, k.key)) return std::sscanf(line + std::strlen(k.key), "%d", &(h->*k.field)) == 1;
  }
  // Unknown header lines count as handled, so they do not stop the read.
  return 1;
}

}  // namespace

// Reads the header up to StartCharMetrics, settles the encoding, then collects character lines and
// builds the table. The caller keeps f and closes it; on success it also owns *metrics.
int readAfmMetrics(FILE* f, TargetMetrics** metrics, int* size, const char* encodingFile) {
  *metrics = nullptr;
  *size = 0;
  char line[kAfmLine + 1];
  AfmHeader h;
  int announced = 0;
  bool started = false;
  while (!started && std::fgets(line, sizeof line, f)) {
    int r = headerLine(line, &h, &announced);
    if (r == 0) return 0;
    started = r == 2;
  }
  if (!started) return 0;

  // Where codes come from: the named encoding's glyph list, or the file's own C values.
  int list = -1;
  std::string encodingName;
  if (encodingFile) {
    void* data = nullptr;
    int sz = 0;
    if (!getItem(kGet, kFontEncodingList, encodingFile, &data, &sz, nullptr) || !data) return 0;
    encodingName = static_cast<const char*>(data);
    list = getEncodingType(encodingName.c_str());
  } else {
    if (!h.haveScheme) return 0;
    encodingName = h.scheme;
    list = getEncodingType(encodingName.c_str());
  }
  if (list <= 0) return 0;

  auto* tm = static_cast<TargetMetrics*>(std::calloc(1, sizeof(TargetMetrics)));
  tm->font = create_kvfont(nullptr);
  tm->encodingName = kvStrdup(encodingName.c_str());
  tm->underlinePosition = h.underlinePosition;
  tm->underlineThickness = h.underlineThickness;
  tm->xHeight = h.xHeight ? h.xHeight : 450;
  tm->capHeight = h.capHeight;
  tm->auxMetric = 0;

  std::vector<AfmChar> chars;
  // The announced count comes from the file, so it is clamped before it reserves memory; the
  // vector can still grow past 4096.
  chars.reserve(std::clamp(announced, 0, 4096));
  int byteLo[2] = {32767, 32767}, byteHi[2] = {0, 0};  // high byte, low byte
  int boxLo[5], boxHi[5];
  std::fill(boxLo, boxLo + 5, 32767);
  std::fill(boxHi, boxHi + 5, 0);
  bool failed = false;
  while (!failed && std::fgets(line, sizeof line, f)) {
    if (startsWith(line, "EndFont") || startsWith(line, "EndCharMetrics")) break;
    if (startsWith(line, "Comment")) continue;
    const char *c = nullptr, *n = nullptr, *w = nullptr, *wx = nullptr, *b = nullptr;
    char* cursor = line;
    char *key, *value;
    while (getKeyVal(&cursor, &key, &value)) {
      if (!std::strcmp(key, "C")) c = value;
      else if (!std::strcmp(key, "N")) n = value;
      else if (!std::strcmp(key, "WX")) wx = value;
      else if (!std::strcmp(key, "W")) w = value;
      else if (!std::strcmp(key, "B")) b = value;
    }
    if (!n) continue;
    // Lines past the announced count are ignored: the working array has that size.
    if (static_cast<int>(chars.size()) >= announced) continue;
    int code = 0;
    if (encodingFile) {
      void* data = nullptr;
      int sz = 0;
      // A glyph that the named encoding does not list is left out without failing the read.
      if (!getItem(kLookup, list, n, &data, &sz, nullptr) || !data) continue;
      code = *static_cast<int32_t*>(data);
    } else {
      if (!c) continue;
      // Unencoded glyphs, written as C -1, get code 0. When several characters share a code, the
      // last one fills its box.
      code = std::max(0, std::atoi(c));
      void* src = &code;
      int sz = 4;
      getItem(kLoad, list, n, &src, &sz, nullptr);
    }
    AfmChar ch{};
    ch.code = code;
    int v1, v2, v3, v4;
    if (w) {
      if (std::sscanf(w, "%d %d", &v1, &v2) != 2) failed = true;
      ch.box.width = short(v1);
    }
    // WX is applied after W, so it decides the width when a line has both.
    if (wx) ch.box.width = short(std::atoi(wx));
    if (b) {
      if (std::sscanf(b, "%d %d %d %d", &v1, &v2, &v3, &v4) != 4) failed = true;
      // The box is left, bottom, right, top: "15 -19 500 700" gives bearings 15 and 500, ascent
      // 700 and descent 19.
      ch.box.lbearing = short(v1), ch.box.rbearing = short(v3), ch.box.ascent = short(v4), ch.box.descent = short(-v2);
    } else {
      tm->metricsFlags |= 1;
      ch.box.ascent = short(h.ascent), ch.box.descent = short(h.descent);
    }
    if (failed) break;
    // Rows and columns are bounded separately: codes 32 to 251 give row 0 and 220 columns.
    int bytes[2] = {(code >> 8) & 255, code & 255};
    for (int k = 0; k < 2; k++) byteLo[k] = std::min(byteLo[k], bytes[k]), byteHi[k] = std::max(byteHi[k], bytes[k]);
    int fields[5] = {ch.box.lbearing, ch.box.rbearing, ch.box.width, ch.box.ascent, ch.box.descent};
    for (int k = 0; k < 5; k++) boxLo[k] = std::min(boxLo[k], fields[k]), boxHi[k] = std::max(boxHi[k], fields[k]);
    chars.push_back(ch);
  }
  if (failed || chars.empty()) {
    void* p = tm;
    freeTargetMetrics(&p);
    return 0;
  }
  XFontStruct* x = tm->font->xfont;
  x->min_byte1 = byteLo[0], x->max_byte1 = byteHi[0];
  x->min_char_or_byte2 = byteLo[1], x->max_char_or_byte2 = byteHi[1];
  const int rows = byteHi[0] - byteLo[0] + 1, cols = byteHi[1] - byteLo[1] + 1;
  x->per_char = static_cast<XCharStruct*>(std::calloc(size_t(rows) * cols, sizeof(XCharStruct)));
  // Subtracting the lowest row and column keeps the index inside the table: with a first column of
  // 32, code 65 lands in slot 33.
  for (const AfmChar& ch : chars)
    x->per_char[(ch.code & 255) + (((ch.code >> 8) & 255) - byteLo[0]) * cols - byteLo[1]] = ch.box;
  for (auto [bx, v] : {std::pair{&x->min_bounds, boxLo}, std::pair{&x->max_bounds, boxHi}}) {
    bx->lbearing = short(v[0]), bx->rbearing = short(v[1]), bx->width = short(v[2]);
    bx->ascent = short(v[3]), bx->descent = short(v[4]);
  }
  tm->font->ascent = x->ascent = h.ascent;
  tm->font->descent = x->descent = h.descent;
  // The row and column tests make slot 0 the space and slot 128 code 160, which takes the space's
  // box if it has no width.
  if (x->min_byte1 == 0 && x->min_char_or_byte2 == 32 && x->max_char_or_byte2 >= 160 &&
      x->per_char[160 - 32].width == 0)
    x->per_char[160 - 32] = x->per_char[0];
  *metrics = tm;
  *size = fontMetricsSize();
  return 1;
}

int getAfmMetrics(const char* fontName, TargetMetrics** metrics, int* size, const char* encodingFile) {
  *metrics = nullptr;
  *size = 0;
  FILE* f = getFontmetricsFile(fontName);
  if (!f) return 0;
  int ok = readAfmMetrics(f, metrics, size, encodingFile);
  closeFile(f);
  return ok;
}
