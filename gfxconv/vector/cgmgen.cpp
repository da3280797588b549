// The CGM generator's encoder: elements, parameter values at the announced
// precisions, the kept attributes with their modes, and the four places.
#include "cgmgen.h"
#include "cvtstream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "cvtutl2.h"

namespace {

// Encodes a binary metafile one call at a time: functions pack parameters into a Params, and emit
// adds the header and pads to 16-bit words. The place moves through metafile descriptor, picture
// descriptor and picture body by way of cggbmf, cggsnpd and cggsnpb, and cggcls ends what is open;
// elements that do not belong to the current place are not written. Attributes are kept as encoded
// bytes and, unless sent at once, come out before the next primitive of their group, and only if
// changed. cggciz must come first, then the options of cggsop, since these affect the encoding.
constexpr const char* kProfileSuffix = " *** MIL-D-28003A/BASIC-1.2";

// One element's parameter bytes.
struct Params {
  std::vector<uint8_t> b;
  // One setting shared by all Params, whichever generator they serve. It must not change once
  // values are kept, because those are compared as bytes.
  static inline bool wide = true;  // 32-bit VDC; 16 bits otherwise
  Params& i8(int v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Params& i16(int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
    return *this;
  }
  Params& i32(int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(u >> s));
    return *this;
  }
  // With 16 bits a coordinate is held at the limit, as dropping its high bits would move it
  // elsewhere: 40000 becomes 32767 and not -25536.
  Params& vdc(int32_t v) { return wide ? i32(v) : i16(std::clamp(v, -32768, 32767)); }
  Params& point(const Point& p) { return vdc(p.x).vdc(p.y); }
  // Fixed point: a signed whole part and an unsigned fraction of 16 bits each.
  Params& real(double v) {
    // Rounding down keeps the fraction from being negative: -1.25 is -2 and 0.75 * 65536 = 49152.
    // A fraction that rounds to 65536 carries one into the whole part.
    const double whole = std::floor(v);
    const int frac = int(std::lround((v - whole) * 65536.0));
    return i16(int(whole) + (frac >> 16)).i16(frac & 0xFFFF);
  }
  Params& float32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return i32(int32_t(u));
  }
  // Colour indices of 16 bits: a reader that takes a byte as signed (LibreOffice)
  // refuses a metafile whose indices reach 128 and above in 8 bits.
  Params& colourIndex(int v) { return i16(v); }
  Params& str(const char* s, size_t n) {
    // 255 in the count byte announces a 16-bit length: 300 characters start with 255, 1, 44. The
    // top bit of that length would mean that more follows, hence the cut at 32767.
    if (n < 255) {
      i8(int(n));
    } else {
      i8(255);
      i16(int(std::min<size_t>(n, 32767)));
      n = std::min<size_t>(n, 32767);
    }
    b.insert(b.end(), s, s + n);
    return *this;
  }
  Params& str(const char* s) { return str(s, std::strlen(s)); }
};

// 5 and 10 give 1290; division by 256 and its remainder give the class and id back.
int key(int cls, int id) { return cls * 256 + id; }

void emit(CgmGen* g, int cls, int id, const std::vector<uint8_t>& p) {
  // Without a file nothing is written, but the callers still move the place and the kept values.
  if (!g->file) return;
  auto word = [&](unsigned w) {
    std::fputc(int(w >> 8), g->file);
    std::fputc(int(w & 0xFF), g->file);
  };
  // Four bits of class, seven of id and five of length: class 4, id 1 with 8 bytes has the head
  // 0x4028. The padding byte is not counted.
  const unsigned head = unsigned(cls) << 12 | unsigned(id) << 5;
  if (p.size() < 31) {
    word(head | unsigned(p.size()));
    if (!p.empty()) std::fwrite(p.data(), 1, p.size(), g->file);
    if (p.size() % 2) std::fputc(0, g->file);
    return;
  }
  // 31 says that the length follows in a word of its own, whose top bit is set while another
  // partition comes. 40000 bytes go out as 0xFFFE with 32766 bytes, then 0x1C42 with 7234.
  word(head | 31);
  // Partitions of an even length keep the next one word-aligned.
  constexpr size_t kPart = 32766;
  size_t at = 0;
  do {
    const size_t n = std::min(kPart, p.size() - at);
    const bool more = at + n < p.size();
    word(unsigned(n) | (more ? 0x8000u : 0));
    std::fwrite(p.data() + at, 1, n, g->file);
    if (n % 2) std::fputc(0, g->file);
    at += n;
  } while (at < p.size());
}

void emit(CgmGen* g, int cls, int id, const Params& p) { emit(g, cls, id, p.b); }

// Where an element may be written.
bool inPlace(const CgmGen* g, int cls, int id) {
  // Classes 0 and 4 fall to the default; the primitives test the place themselves.
  switch (cls) {
    case 1: return g->place == CgmGen::kMetafileDescriptor;
    case 2: return g->place == CgmGen::kPictureDescriptor;
    case 3: return g->place == CgmGen::kPictureBody;
    case 5: return g->place == CgmGen::kPictureBody;
    default: return id >= 0;
  }
}

// Line, marker, text, and fill with edges, numbered as the primitives flush them. Ids above 30 are
// in no group, so no primitive brings them out.
int groupOf(int id) {
  if (id <= 4) return 1;
  if (id <= 8) return 2;
  if (id <= 20) return 3;
  if (id <= 30) return 4;
  return 0;
}

void flushValue(CgmGen* g, int k) {
  CgmGen::Value& v = g->values[k];
  // In the wrong place the value stays pending, so an attribute set before the picture body can
  // still go out later.
  if (!v.hasPending || !inPlace(g, k / 256, k % 256)) return;
  v.hasPending = false;
  if (v.pending == v.written) return;
  v.written = v.pending;
  emit(g, k / 256, k % 256, v.pending);
}

// Record keeps the value, write keeps and sends it, and flush sends what was kept before and
// ignores p. Class 3 has no group, so its recorded values wait for cggsnpb or a later write or
// flush.
void attribute(CgmGen* g, int cls, int id, int mode, const Params& p) {
  CgmGen::Value& v = g->values[key(cls, id)];
  if (cls == 5) v.group = groupOf(id);
  if (mode == kCgmModeRecord || mode == kCgmModeWrite) {
    v.pending = p.b;
    v.hasPending = true;
  }
  if (mode == kCgmModeWrite || mode == kCgmModeFlush) flushValue(g, key(cls, id));
}

// The written value of an attribute before any: the ISO default.
void initial(CgmGen* g, int cls, int id, const Params& p) {
  // Nothing becomes pending, so a default is not sent by itself; it only keeps an equal request
  // from being written.
  CgmGen::Value& v = g->values[key(cls, id)];
  v.group = cls == 5 ? groupOf(id) : 0;
  v.written = p.b;
}

void flushGroup(CgmGen* g, int group) {
  // flushValue looks up a key that is already there, so the map does not grow during the walk.
  for (auto& [k, v] : g->values)
    if (k / 256 == 5 && v.group == group) flushValue(g, k);
}

Params points(const Point* pts, int n) {
  Params p;
  for (int i = 0; i < n; i++) p.point(pts[i]);
  return p;
}

int colourByte(float c) { return std::clamp(int(std::lround(c * 255.0f)), 0, 255); }

}  // namespace

// Throws away all state, options included. Attributes not listed, such as line width and character
// height, have no written value, so their first value is taken as a change.
void cggciz(CgmGen* g) {
  *g = CgmGen{};
  Params::wide = g->vdc32;
  initial(g, 5, 2, Params().i16(1));
  initial(g, 5, 4, Params().colourIndex(1));
  initial(g, 5, 6, Params().i16(3));
  initial(g, 5, 8, Params().colourIndex(1));
  initial(g, 5, 10, Params().i16(1));
  initial(g, 5, 11, Params().i16(0));
  initial(g, 5, 12, Params().real(1.0));
  initial(g, 5, 13, Params().real(0.0));
  initial(g, 5, 14, Params().colourIndex(1));
  initial(g, 5, 17, Params().i16(0));
  initial(g, 5, 18, Params().i16(0).i16(0).real(0).real(0));
  initial(g, 5, 22, Params().i16(0));
  initial(g, 5, 23, Params().colourIndex(1));
  initial(g, 5, 24, Params().i16(1));
  initial(g, 5, 25, Params().i16(1));
  initial(g, 5, 27, Params().i16(1));
  initial(g, 5, 29, Params().colourIndex(1));
  initial(g, 5, 30, Params().i16(0));
  initial(g, 3, 3, Params().colourIndex(0));
  initial(g, 3, 4, Params().i16(1));
  initial(g, 3, 6, Params().i16(1));
}

// Only the first four characters of the name count, and an unknown name changes nothing. MFLU
// takes a pointer to the FILE pointer, not the FILE pointer itself.
void cggsop(CgmGen* g, const char* k, const void* value) {
  const std::string name(k, strnlen(k, 4));
  const int v = value ? *static_cast<const int*>(value) : 0;
  if (name == "VPRE") Params::wide = g->vdc32 = v == 1;
  else if (name == "EXPE") g->expert = v == 1;
  else if (name == "CALS") g->cals = v == 1;
  else if (name == "FILE") g->fileOption = value ? static_cast<const char*>(value) : "";
  else if (name == "MFLU") g->file = value ? *static_cast<FILE* const*>(value) : nullptr;
}

void cggumt(CgmGen* g, const char* name) { g->metafileName.assign(name, strnlen(name, 80)); }
void cggupt(CgmGen* g, const char* name) { g->pictureName.assign(name, strnlen(name, 80)); }

// A null path fails like a file that cannot be opened, and out is then null. The middle argument
// is not used.
int openmf(const char* path, int, FILE** out) {
  *out = path ? std::fopen(path, "wb") : nullptr;
  return *out ? 0 : kCgmOpenFailed;
}

int closemf(FILE* f) {
  if (cvtEndOutput(f) != 0) {
    std::printf("closemf: error closing metafile\n");
    return kCgmCloseFailed;
  }
  return 0;
}

void cggpro(CgmGen* g) {
  if (!g->file) g->error = kCgmOpenFailed;
}

void cggbmf(CgmGen* g) {
  emit(g, 0, 1, Params().str(g->metafileName.c_str()));
  g->place = CgmGen::kMetafileDescriptor;
}

void cggver(CgmGen* g, int version) {
  if (inPlace(g, 1, 1)) emit(g, 1, 1, Params().i16(version));
}

// The greater magnitude picks the precision: -32767 to 32767 gives 16 bits. It is only announced
// here; Params::i16 writes 16 bits in any case, so the range should be one that gives 16.
void cggsip(CgmGen* g, int low, int high) {
  const int m = std::max(std::abs(low), std::abs(high));
  const int bits = m > 8388607 ? 32 : m > 32767 ? 24 : m > 127 ? 16 : 8;
  if (inPlace(g, 1, 4)) emit(g, 1, 4, Params().i16(bits));
}

void cggvdt(CgmGen* g, int type) {
  if (inPlace(g, 1, 3)) emit(g, 1, 3, Params().i16(type));
}

// The CALS option must be set before this call, as the suffix is added here and not when cggmde
// writes the text.
void cgguds(CgmGen* g, const char* text) {
  g->description = text;
  if (g->cals) g->description += kProfileSuffix;
}

void cggmde(CgmGen* g) {
  // Params::str would cut a longer text silently, so it is refused with an error and no element is
  // written.
  if (g->description.size() > 32767) {
    g->error = kCgmStringTooLong;
    return;
  }
  if (inPlace(g, 1, 2)) emit(g, 1, 2, Params().str(g->description.data(), g->description.size()));
}

void cggrp(CgmGen* g, int form, int whole, int fraction) {
  if (inPlace(g, 1, 5)) emit(g, 1, 5, Params().i16(form).i16(whole).i16(fraction));
}

// The numbers 69, 70 and 55 select ids 6, 7 and 8, and others are dropped. Id 8 is the colour
// index precision, which must be 16 to fit Params::colourIndex.
void cggemd(CgmGen* g, int element, int value) {
  const int id = element == 69 ? 6 : element == 70 ? 7 : element == 55 ? 8 : 0;
  if (id && inPlace(g, 1, id)) emit(g, 1, id, Params().i16(value));
}

void cggmci(CgmGen* g, int index) {
  if (inPlace(g, 1, 9)) emit(g, 1, 9, Params().colourIndex(index));
}

void cggcve(CgmGen* g, const int low[3], const int high[3]) {
  if (inPlace(g, 1, 10))
    emit(g, 1, 10, Params().i8(low[0]).i8(low[1]).i8(low[2]).i8(high[0]).i8(high[1]).i8(high[2]));
}

void cggmel(CgmGen* g) {
  // One entry: the pair -1 and 1 is the standard's shorthand for the drawing-plus-control set.
  if (inPlace(g, 1, 11)) emit(g, 1, 11, Params().i16(1).i16(-1).i16(1));
}

// One replaced default in each element: the inner element's header and parameters.
void cggmdr(CgmGen* g) {
  if (!inPlace(g, 1, 12)) return;
  auto inner = [&](int cls, int id, const Params& p) {
    Params e;
    // Only the short header form is built, so the inner parameters must stay below 31 bytes; the
    // longest here is the extent with 16.
    e.i16(cls << 12 | id << 5 | int(p.b.size()));
    e.b.insert(e.b.end(), p.b.begin(), p.b.end());
    if (p.b.size() % 2) e.i8(0);
    emit(g, 1, 12, e);
  };
  // The precision goes first, because the extent after it is already written in 32-bit values.
  if (g->vdc32) inner(3, 1, Params().i16(32));
  inner(2, 6, Params().vdc(0).vdc(0).vdc(32767).vdc(32767));
  if (g->cals) {
    inner(5, 11, Params().i16(2));
    initial(g, 5, 11, Params().i16(2));
  }
}

// The order of the names matters, since the font index written by cggtfo counts this list from 1.
void cggfol(CgmGen* g, const char* const* names, int count) {
  if (!inPlace(g, 1, 13)) return;
  if (g->cals) count = std::min(count, 32);
  Params p;
  for (int i = 0; i < count; i++) p.str(names[i]);
  emit(g, 1, 13, p);
}

void cggcsl(CgmGen* g) {
  if (inPlace(g, 1, 14)) emit(g, 1, 14, Params().i16(0).str("B").i16(1).str("A"));
}

void cggcca(CgmGen* g, int announcer) {
  if (inPlace(g, 1, 15)) emit(g, 1, 15, Params().i16(announcer));
}

void cggsnpd(CgmGen* g) {
  emit(g, 0, 3, Params().str(g->pictureName.c_str()));
  g->place = CgmGen::kPictureDescriptor;
  // Metric scaling, a VDC unit being the drawing's mil, so that a reader can give
  // the picture its real size.
  emit(g, 2, 1, Params().i16(1).float32(0.0254f));
  emit(g, 2, 2, Params().i16(0));
  // The value 1 means scaled sizes. cgglwd, cggmsz and cggewd write VDC lengths, which need 0,
  // absolute, so cgglwm, cggmsm and cggewm have to set that before the body.
  emit(g, 2, 3, Params().i16(1));
  emit(g, 2, 4, Params().i16(1));
  emit(g, 2, 5, Params().i16(1));
}

void cggctb(CgmGen* g, int start, int count, const float* rgb) {
  if (g->cals) count = std::min(count, 256);
  std::vector<uint8_t> entries;
  for (int i = 0; i < 3 * count; i++) entries.push_back(uint8_t(colourByte(rgb[i])));
  // Before the body the table is only stored, a later call replacing it, and cggsnpb writes it.
  if (g->place != CgmGen::kPictureBody) {
    g->colourTableStart = start;
    g->colourTable = entries;
    return;
  }
  if (entries.empty() || (start == 0 && entries == g->tableWritten)) return;
  Params p;
  p.colourIndex(start);
  p.b.insert(p.b.end(), entries.begin(), entries.end());
  emit(g, 5, 34, p);
  if (start == 0) g->tableWritten = entries;
}

void cggaxc(CgmGen* g, int mode, int index) { attribute(g, 3, 3, mode, Params().colourIndex(index)); }
void cggtpy(CgmGen* g, int mode, int on) { attribute(g, 3, 4, mode, Params().i16(on)); }
void cggcli(CgmGen* g, int mode, int on) { attribute(g, 3, 6, mode, Params().i16(on)); }
void cggclr(CgmGen* g, int mode, int x1, int y1, int x2, int y2) {
  attribute(g, 3, 5, mode, Params().vdc(x1).vdc(y1).vdc(x2).vdc(y2));
}

void cggvex(CgmGen* g, int x1, int y1, int x2, int y2) {
  if (inPlace(g, 2, 6)) emit(g, 2, 6, Params().vdc(x1).vdc(y1).vdc(x2).vdc(y2));
}
void cgglwm(CgmGen* g, int mode) {
  if (inPlace(g, 2, 3)) emit(g, 2, 3, Params().i16(mode));
}
void cggewm(CgmGen* g, int mode) {
  if (inPlace(g, 2, 5)) emit(g, 2, 5, Params().i16(mode));
}
void cggmsm(CgmGen* g, int mode) {
  if (inPlace(g, 2, 4)) emit(g, 2, 4, Params().i16(mode));
}
void cggptini(CgmGen*, int) {}

void cggsnpb(CgmGen* g) {
  emit(g, 0, 4, Params());
  // The place changes before the flush below, which would otherwise hold the class 3 values back.
  g->place = CgmGen::kPictureBody;
  // Readers differ in the attribute values a picture starts with (LibreOffice
  // draws text, fills and edges of colour 1 white): each attribute's first value
  // in the picture is written, equal to the standard's default or not.
  for (auto& [k, v] : g->values)
    if (k / 256 == 5) v.written.clear();
  if (!g->colourTable.empty()) {
    Params p;
    p.colourIndex(g->colourTableStart);
    p.b.insert(p.b.end(), g->colourTable.begin(), g->colourTable.end());
    emit(g, 5, 34, p);
    if (g->colourTableStart == 0) g->tableWritten = g->colourTable;
  }
  for (const int k : {key(3, 3), key(3, 4), key(3, 6), key(3, 5)}) flushValue(g, k);
}

void cggbkc(CgmGen* g, int r, int gr, int b) {
  if (inPlace(g, 2, 7)) emit(g, 2, 7, Params().i8(r).i8(gr).i8(b));
}

void cgguas(CgmGen* g, int, int group, int value) {
  // Flags 0 to 17, in runs for line, marker, text and fill. Groups count from 0 here but from 1 in
  // groupOf. Group 1 set to individual is 3, 0, 4, 0, 5, 0.
  static const int kFirst[4] = {0, 3, 6, 11}, kCount[4] = {3, 3, 5, 7};
  if (group < 0 || group > 3) return;
  Params p, individual;
  for (int i = 0; i < kCount[group]; i++) {
    p.i16(kFirst[group] + i).i16(value == kCgmIndividual ? 0 : 1);
    individual.i16(kFirst[group] + i).i16(0);
  }
  // One element per group, written at once; the default is all individual.
  CgmGen::Value& v = g->values[key(5, 35) + 0x10000 * (group + 1)];
  if (v.written.empty()) v.written = individual.b;
  if (p.b != v.written && g->place == CgmGen::kPictureBody) {
    v.written = p.b;
    emit(g, 5, 35, p);
  }
}

void cgglbi(CgmGen* g, int mode, int v) { attribute(g, 5, 1, mode, Params().i16(v)); }
// The profile has line and edge types 1 to 15 only.
static int profileType(const CgmGen* g, int v) { return g->cals && (v < 1 || v > 15) ? 1 : v; }

void cgglty(CgmGen* g, int mode, int v) { attribute(g, 5, 2, mode, Params().i16(profileType(g, v))); }
// The width is cut towards zero to whole units, 2.9 to 2, as are the sizes in cggmsz and cggewd.
void cgglwd(CgmGen* g, int mode, float v) { attribute(g, 5, 3, mode, Params().vdc(int32_t(v))); }
void cgglcl(CgmGen* g, int mode, int v) { attribute(g, 5, 4, mode, Params().colourIndex(v)); }
void cggmty(CgmGen* g, int mode, int v) { attribute(g, 5, 6, mode, Params().i16(v)); }
void cggmsz(CgmGen* g, int mode, float v) { attribute(g, 5, 7, mode, Params().vdc(int32_t(v))); }
void cggmcl(CgmGen* g, int mode, int v) { attribute(g, 5, 8, mode, Params().colourIndex(v)); }
void cggtfo(CgmGen* g, int mode, int v) { attribute(g, 5, 10, mode, Params().i16(v)); }
void cggtpr(CgmGen* g, int mode, int v) { attribute(g, 5, 11, mode, Params().i16(v)); }
void cggcxp(CgmGen* g, int mode, float v) { attribute(g, 5, 12, mode, Params().real(v)); }
void cggcsp(CgmGen* g, int mode, float v) { attribute(g, 5, 13, mode, Params().real(v)); }
void cggtcl(CgmGen* g, int mode, int v) { attribute(g, 5, 14, mode, Params().colourIndex(v)); }
void cggchh(CgmGen* g, int mode, int v) { attribute(g, 5, 15, mode, Params().vdc(v)); }
void cggcov(CgmGen* g, int mode, int upX, int upY, int baseX, int baseY) {
  attribute(g, 5, 16, mode, Params().vdc(upX).vdc(upY).vdc(baseX).vdc(baseY));
}
void cggtpa(CgmGen* g, int mode, int v) { attribute(g, 5, 17, mode, Params().i16(v)); }
void cggtal(CgmGen* g, int mode, float horizontal, float vertical, float cx, float cy) {
  attribute(g, 5, 18, mode, Params().i16(int(horizontal)).i16(int(vertical)).real(cx).real(cy));
}
void cggfis(CgmGen* g, int mode, int v) { attribute(g, 5, 22, mode, Params().i16(v)); }
void cggfcl(CgmGen* g, int mode, int v) { attribute(g, 5, 23, mode, Params().colourIndex(v)); }
void cgghix(CgmGen* g, int mode, int v) { attribute(g, 5, 24, mode, Params().i16(v)); }
void cggpix(CgmGen* g, int mode, int v) { attribute(g, 5, 25, mode, Params().i16(v)); }
void cggebi(CgmGen* g, int mode, int v) { attribute(g, 5, 26, mode, Params().i16(v)); }
void cggety(CgmGen* g, int mode, int v) { attribute(g, 5, 27, mode, Params().i16(profileType(g, v))); }
void cggewd(CgmGen* g, int mode, float v) { attribute(g, 5, 28, mode, Params().vdc(int32_t(v))); }
void cggecl(CgmGen* g, int mode, int v) { attribute(g, 5, 29, mode, Params().colourIndex(v)); }
void cggevs(CgmGen* g, int mode, int v) { attribute(g, 5, 30, mode, Params().i16(v)); }

// Primitives start the picture body's elements; outside the body they are dropped.
void cggpln(CgmGen* g, const Point* pts, int n) {
  // The attributes must precede the element they apply to, hence the flush before emit here and in
  // the other primitives. A call with no points returns first and sends neither.
  if (g->place != CgmGen::kPictureBody || n < 1) return;
  flushGroup(g, 1);
  emit(g, 4, 1, points(pts, n));
}
void cggpmk(CgmGen* g, const Point* pts, int n) {
  if (g->place != CgmGen::kPictureBody || n < 1) return;
  flushGroup(g, 2);
  emit(g, 4, 3, points(pts, n));
}
void cggfar(CgmGen* g, const Point* pts, int n) {
  if (g->place != CgmGen::kPictureBody || n < 1) return;
  flushGroup(g, 4);
  emit(g, 4, 7, points(pts, n));
}
void cggrct(CgmGen* g, Point a, Point b) {
  if (g->place != CgmGen::kPictureBody) return;
  flushGroup(g, 4);
  emit(g, 4, 11, Params().point(a).point(b));
}
void cggcir(CgmGen* g, Point centre, int radius) {
  if (g->place != CgmGen::kPictureBody) return;
  flushGroup(g, 4);
  emit(g, 4, 12, Params().point(centre).vdc(radius));
}
// An open arc is drawn as a line and so takes group 1, where the full circle takes the fill group.
// The standard reads start and end as vectors from the centre; they are written as given.
void cggcct(CgmGen* g, Point centre, Point start, Point end, int radius) {
  if (g->place != CgmGen::kPictureBody) return;
  flushGroup(g, 1);
  emit(g, 4, 15, Params().point(centre).point(start).point(end).vdc(radius));
}

void cggcar(CgmGen* g, const int32_t* indices, Point p, Point q, Point r, int nx, int ny) {
  if (g->place != CgmGen::kPictureBody || nx < 1 || ny < 1) return;
  flushGroup(g, 4);
  // Bands of rows that each fit one partition: readers that take a cell array
  // whole (LibreOffice among them) show a partitioned one blank. The cells are
  // bytes, given as the local colour precision of 8 bits (LibreOffice shows cells
  // of 16 bits blank).
  const size_t rowBytes = size_t(nx) + size_t(nx % 2), head = 6 * 4 + 8;
  const int band = int(std::max<size_t>(1, (32766 - head) / rowBytes));
  // Rows run from P to R and advance from R towards Q: a band of rows [a, b) has
  // its corners at a and b parts of that advance.
  const auto up = [&](Point base, int row) {
    // With 100 rows over 1000 units, row 32 lies at 320. One band ends at the row where the next
    // begins, so rounding leaves no gap between them. The products need 64 bits.
    return Point{int32_t(base.x + (int64_t(q.x) - r.x) * row / ny), int32_t(base.y + (int64_t(q.y) - r.y) * row / ny)};
  };
  for (int first = 0; first < ny; first += band) {
    const int rows = std::min(band, ny - first);
    const Point P = up(p, first), Q = up(r, first + rows), R = up(r, first);
    Params e;
    e.point(P).point(Q).point(R).i16(nx).i16(rows).i16(8).i16(1);
    for (int y = first; y < first + rows; y++) {
      // Only the low byte of an index is kept, so cells must be 0 to 255.
      for (int x = 0; x < nx; x++) e.i8(indices[size_t(y) * size_t(nx) + size_t(x)]);
      if (nx % 2) e.i8(0);  // packed rows start on a word
    }
    emit(g, 4, 9, e);
  }
}

void cggtxt(CgmGen* g, Point at, int final, const char* text, int length) {
  if (g->place != CgmGen::kPictureBody || length < 0) return;
  // Too long a text is refused and not cut, before the flush, so pending attributes stay pending.
  if (length > 32767) {
    g->error = kCgmStringTooLong;
    return;
  }
  flushGroup(g, 3);
  emit(g, 4, 4, Params().point(at).i16(final).str(text, size_t(length)));
}

void cggcls(CgmGen* g) {
  // A picture without a body gets an empty one, because END PICTURE has to follow a body. cggsnpb
  // changes the place, so the next test then holds too.
  if (g->place == CgmGen::kPictureDescriptor) cggsnpb(g);
  if (g->place == CgmGen::kPictureBody) emit(g, 0, 5, Params());
  if (g->place != CgmGen::kInitial) emit(g, 0, 2, Params());
  g->place = CgmGen::kInitial;
  // EIO stands in when errno is 0, so that a failed flush still leaves a number other than 0.
  if (g->file && std::fflush(g->file) != 0) g->writeErrno = errno ? errno : EIO;
  // A file the generator does not own stays open for its owner to close.
  if (g->ownsFile && g->file) {
    std::fclose(g->file);
    g->file = nullptr;
  }
}
