// Colour maps and colour texts of converted documents. Maps live in the document
// (the object library's colour maps); this file adds the converters' ways of
// filling them. The colour-name file is read whole on first use and kept for
// the process, until a parse with the close flag forgets it.
#include "cvtcmap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "setpxval.h"
#include "xlt.h"

namespace {

// Fills the document's colour maps and turns colour texts into RGB bytes. Entries are kept as CMYK
// of 0..255, so RGB input is converted on the way in and cmyk2rgb brings it back for the
// transforms. Maps are passed by index and looked up through mapAt. KVParseColor tries the
// transparent words, then the "#" forms, then the colour-name file, which it scans by lending the
// state's input fields to the text in memory.
constexpr int kColorLineSize = 256;  // lines of at most 255 characters

// The index is not checked. The pointer holds only until a map is added, since that may move the
// list.
cmap* mapAt(GE* ge, int map) { return &ge->cmaps[map]; }

// CMYK of an RGB colour with half of the common grey taken into K.
void halfGrey(int r, int g, int b, int* c, int* m, int* y, int* k) {
  // RGB 200, 100, 50 gives 55, 155, 205 here, so K is 55 / 2 = 27 and C, M, Y are 28, 128, 178.
  // One channel at 255 makes K 0.
  const int cc = 255 - r, mm = 255 - g, yy = 255 - b;
  *k = cc && mm && yy ? std::min({cc, mm, yy}) / 2 : 0;
  *c = std::max(cc - *k, 0);
  *m = std::max(mm - *k, 0);
  *y = std::max(yy - *k, 0);
}

// CMYK of an RGB colour with all of the common grey taken into K.
void fullGrey(int r, int g, int b, int* c, int* m, int* y, int* k) {
  // RGB 200, 100, 50 gives K 55 and C, M, Y of 0, 100, 150; at least one of the three is 0 in each
  // result.
  const int cc = 255 - r, mm = 255 - g, yy = 255 - b;
  *k = std::min({cc, mm, yy});
  *c = cc - *k;
  *m = mm - *k;
  *y = yy - *k;
}

int clamp255(int v) { return std::clamp(v, 0, 255); }

// The format must take one int. The string returned by value lives to the end of the caller's full
// expression, so its c_str() can be passed straight on.
std::string numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// The three fixed entries that open both image maps.
void loadFixedHead(GE* ge, cmap* map, bool translate) {
  // The order matters: cvtMonoTo8BitColor writes pixel value 1 for black and 2 for white.
  // Transparent and White have equal CMYK and differ only in the flag.
  auto name = [translate](const char* n) { return translate ? XLT(n) : n; };
  loadCmapEntry(ge, map, name("Transparent"), 1, 0, 0, 0, 0, 0);
  loadCmapEntry(ge, map, name("Black"), 0, 0, 0, 0, 0, 255);
  loadCmapEntry(ge, map, name("White"), 0, 0, 0, 0, 0, 0);
}

// Every entry's RGB scaled by (100 + percent) / 100 (scale) or moved by the offset,
// limited to 0..255, and stored back with all of the common grey in K.
void adjustMap(GE* ge, int map, bool scale, int percent, int offset) {
  cmap* m = mapAt(ge, map);
  for (int i = 0; i < m->count; i++) {
    NamedColor& e = m->entries[i];
    int rgb[3];
    cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, &rgb[0], &rgb[1], &rgb[2]);
    // Multiplying before dividing keeps the precision: 25 percent on 220 is 125 * 220 / 100 = 275,
    // limited to 255. The limit also keeps the CMYK values within the bytes they are stored in.
    for (int& v : rgb) v = clamp255(scale ? (percent + 100) * v / 100 : v + offset);
    int c, mm, y, k;
    fullGrey(rgb[0], rgb[1], rgb[2], &c, &mm, &y, &k);
    e.cyan = uint8_t(c);
    e.magenta = uint8_t(mm);
    e.yellow = uint8_t(y);
    e.black = uint8_t(k);
  }
}

// The colour-name file, kept for the process.
struct ColorFile {
  FILE* file = nullptr;
  char* text = nullptr;
  long size = 0;
};
// A non-null text marks the file as loaded. The close path of KVParseColor closes the file and
// frees the text.
ColorFile colorFile;

bool loadColorFile(CvtState* st) {
  // A failed load leaves the text null, so the next parse tries the file again.
  if (colorFile.text) return true;
  std::string path = std::string(st->homeDir ? st->homeDir : "") + "/kvrgb.txt";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  struct stat info {};
  if (fstat(fileno(f), &info) != 0 || info.st_size < 0) {
    std::fclose(f);
    return false;
  }
  // The extra byte holds the closing zero, so even an empty file gives a valid, empty text.
  char* text = static_cast<char*>(std::malloc(size_t(info.st_size) + 1));
  if (!text || std::fread(text, 1, size_t(info.st_size), f) != size_t(info.st_size)) {
    std::free(text);
    std::fclose(f);
    return false;
  }
  text[info.st_size] = 0;
  // Set only after the whole file has been read, so a failure leaves no half-filled record behind.
  colorFile = {f, text, long(info.st_size)};
  return true;
}

// Reads a decimal number and moves p past it. On failure v is untouched.
bool readInt(const char*& p, int* v) {
  p = SkipWhite(p);
  char* end;
  const long n = std::strtol(p, &end, 10);
  // strtol also skips line ends, which SkipWhite does not; the test of the first character refuses
  // a number reached that way.
  if (end == p || !(std::isdigit(uint8_t(*p)) || *p == '-' || *p == '+')) return false;
  *v = int(n);
  p = end;
  return true;
}

// NotFound lets KVParseColor try a fallback word, while Malformed ends the parse with null.
enum class Search { Found, NotFound, Malformed };

// Walks the file's lines for a name, ignoring letter case.
Search searchFile(GE* ge, CvtState* st, const char* name, int rgb[3]) {
  // bfgets reads from the state's input, so the file text takes its place; the caller must save
  // and restore these fields.
  st->inStart = st->inPos = reinterpret_cast<const uint8_t*>(colorFile.text);
  st->inSize = int(colorFile.size);
  char line[kColorLineSize];
  while (bfgets(ge, st, line, sizeof line)) {
    const char* p = line;
    int v[3];
    // A line that does not open with three numbers ends the whole search, even if the name stands
    // further down.
    for (int& x : v)
      if (!readInt(p, &x)) return Search::Malformed;
    p = SkipWhite(p);
    std::string entry = p;
    // The line end would spoil the comparison. Blanks inside stay, so "173 216 230 light blue" is
    // found as "light blue".
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    if (entry.empty()) continue;
    if (strcasecmp(entry.c_str(), name) == 0) {
      std::copy(v, v + 3, rgb);
      return Search::Found;
    }
  }
  return Search::NotFound;
}

bool startsWithNoCase(const char* text, const char* word) { return strncasecmp(text, word, std::strlen(word)) == 0; }

bool transparentWord(const char* t) {
  // The second try starts one character in, so "#none" matches as well as "none". An empty text is
  // tried twice at its closing zero instead of being read past it.
  for (const char* p : {t, *t ? t + 1 : t})
    if (startsWithNoCase(p, "trans") || startsWithNoCase(p, "none")) return true;
  return false;
}

// The "#" forms: one to four hexadecimal digits a component, not scaled.
bool parseHash(const char* t, int rgb[3]) {
  const size_t n = std::strlen(t);
  if (n != 4 && n != 7 && n != 10 && n != 13) return false;
  // The accepted lengths are one "#" plus three equal groups: "#FF8000" has two digits each and
  // gives 255, 128, 0, while "#F80" gives 15, 8, 0.
  const size_t digits = (n - 1) / 3;
  for (int i = 0; i < 3; i++) {
    int v = 0;
    for (size_t d = 0; d < digits; d++) v = v * 16 + Hexit(t[1 + i * digits + d]);
    rgb[i] = v;
  }
  return true;
}

// The first colour word the text contains in lower or in upper case.
const char* fallbackWord(const char* t) {
  // The order of this list decides, not the place in the text: "orangered3" gives "red", because
  // "red" is tried before "orange".
  static const char* const words[] = {"black", "white",  "red",  "orange", "yellow",
                                      "green", "blue", "purple", "grey", "gray"};
  for (const char* w : words) {
    std::string upper = w;
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    if (std::strstr(t, w) || std::strstr(t, upper.c_str())) return w;
  }
  return nullptr;
}

}  // namespace

// Does nothing once a map exists, so it can be called before each image.
void mlKvColormap(GE* ge) {
  if (!ge->cmaps || ge->cmapCount == 0) colormapInit(ge);
}

// Returns the new map's index; callers take a negative one as failure. Pointers from mapAt must be
// fetched again afterwards.
int MakeNewCmap(GE* ge) {
  cmap empty{0, nullptr};
  return addCmap(ge, &empty);
}

// Takes the identifier before the colour and the flag last, while loadCmapEntry wants the flag
// first and then the identifier.
int mlLoadCmapEntry(GE* ge, int map, const char* name, uint32_t identifier, int c, int m, int y, int k,
                    int transparent) {
  return loadCmapEntry(ge, mapAt(ge, map), name, transparent, identifier, c, m, y, k);
}

// Returns the index of the first entry with the same CMYK and transparency. The name is not
// compared, so a reused entry keeps its own and the one passed is dropped.
int NoDupLoadCmapEntry(GE* ge, void*, int map, int c, int m, int y, int k, int transparent, const char* name) {
  cmap* mp = mapAt(ge, map);
  const bool t = transparent != 0;
  for (int i = 0; i < mp->count; i++) {
    const NamedColor& e = mp->entries[i];
    // The flag is compared as a bool, so opaque white does not match the Transparent entry,
    // although both have CMYK 0, 0, 0, 0.
    if (e.cyan == c && e.magenta == m && e.yellow == y && e.black == k && ((e.key & kColorTransparent) != 0) == t)
      return i;
  }
  // A null name is made "Color %d" with the entry count.
  return loadCmapEntry(ge, mp, name, transparent, 0, c, m, y, k);
}

int NoDupLoadRGBCmapEntryWithName(GE* ge, void* unused, int map, int depth, int r, int g, int b, int transparent,
                                  const char* name) {
  int c, m, y, k;
  // Equality is judged after the conversion, so two RGB colours that give the same CMYK share one
  // entry.
  rgb2cmyk(r, g, b, &c, &m, &y, &k, depth);
  return NoDupLoadCmapEntry(ge, unused, map, c, m, y, k, transparent, name);
}

int NoDupLoadRGBCmapEntry(GE* ge, void* unused, int map, int depth, int r, int g, int b, int transparent) {
  return NoDupLoadRGBCmapEntryWithName(ge, unused, map, depth, r, g, b, transparent, nullptr);
}

namespace {

// newName: the caller knows the map has no entry of the name.
int loadRGB(GE* ge, int map, int depth, int r, int g, int b, int transparent, const char* name, bool newName) {
  int c, m, y, k;
  rgb2cmyk(r, g, b, &c, &m, &y, &k, depth);
  return newName ? loadCmapEntryOfNewName(ge, mapAt(ge, map), name, transparent, 0, c, m, y, k)
                 : loadCmapEntry(ge, mapAt(ge, map), name, transparent, 0, c, m, y, k);
}

}  // namespace

// Does not look for an equal colour, unlike the NoDup functions.
int LoadRGBCmapEntry(GE* ge, void*, int map, int depth, int r, int g, int b, int transparent, const char* name) {
  return loadRGB(ge, map, depth, r, g, b, transparent, name, false);
}

// The index must be below the map's count; it is not checked here.
void ExtractRGBCmapEntry(GE* ge, void*, int map, int index, int* r, int* g, int* b) {
  const NamedColor& e = mapAt(ge, map)->entries[index];
  cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, r, g, b);
}

int NewCmapperfromRGB(GE* ge, void*, const int* red, const int* green, const int* blue, int n, int newMap,
                      const int* transparent) {
  // Without newMap the colours go to the last map, and with no map at all the result is -1.
  const int map = newMap ? MakeNewCmap(ge) : ge->cmapCount - 1;
  if (map < 0) return map;
  // "Color0" in the user's language, its last character replaced by each number:
  // in a new map the numbers make the names their own, unlike in a map that has
  // names already, where each is made unique.
  std::string prefix = XLT("Color0");
  // "Color0" becomes "Color", giving Color0, Color1 up to Color10 and on. pop_back on an empty
  // string is undefined, hence the test.
  if (!prefix.empty()) prefix.pop_back();
  for (int i = 0; i < n; i++) {
    const std::string name = prefix + std::to_string(i);
    loadRGB(ge, map, 0, red[i], green[i], blue[i], transparent[i], name.c_str(), newMap != 0);
  }
  return map;
}

int CmapperfromRGB(GE* ge, void* unused, const int* red, const int* green, const int* blue, int n, int newMap,
                   int transparentFirst) {
  // Holds at least one element, so that the first can be set even when n is 0.
  std::vector<int> transparent(size_t(std::max(n, 1)), 0);
  transparent[0] = transparentFirst;
  return NewCmapperfromRGB(ge, unused, red, green, blue, n, newMap, transparent.data());
}

// Meant for an empty map: 3 fixed entries, 4 greys and 216 - 6 = 210 mixed colours make 217, and
// white fillers 217 to 255 bring it to 256.
void createCmap(GE* ge, int map) {
  cmap* m = mapAt(ge, map);
  loadFixedHead(ge, m, false);
  static constexpr int greys[4] = {127, 63, 33, 12};  // 50, 75, 87 and 95 percent
  int entry = 3;
  for (int k : greys) loadCmapEntry(ge, m, XLT(numbered("color%03d", entry++).c_str()), 0, 0, 0, 0, 0, k);
  static constexpr int levels[6] = {0, 50, 75, 87, 95, 100};
  for (int r : levels)
    for (int g : levels)
      for (int b : levels) {
        // The six equal triples are left out; black, white and the four greys above stand for
        // them.
        if (r == g && g == b) continue;
        int c, mm, y, k;
        // Levels 50, 0, 0 become RGB 127, 0, 0, then K 64, C 64 and M and Y 191.
        halfGrey(r * 255 / 100, g * 255 / 100, b * 255 / 100, &c, &mm, &y, &k);
        loadCmapEntry(ge, m, XLT(numbered("color%03d", entry++).c_str()), 0, 0, c, mm, y, k);
      }
  while (entry < 256) loadCmapEntry(ge, m, XLT(numbered("color%03d", entry++).c_str()), 0, 0, 0, 0, 0, 0);
}

namespace {

// Pads or cuts the translated word to four bytes, then adds the index, as in "User12". The
// appending and the recognising function share it, so their names agree.
std::string imageMapFillerName(int index) {
  std::string name = std::string(XLT("User")).substr(0, 4);
  name.resize(4, ' ');
  return name + std::to_string(index);
}

}  // namespace

void appendImageMapFiller(GE* ge, int map, int index) {
  mlLoadCmapEntry(ge, map, imageMapFillerName(index).c_str(), 0, 0, 0, 0, 0, 0);
}

bool isImageMapFiller(const NamedColor& e, int index) {
  // The index is part of the test: "User12" at index 13 is no filler. The null test must precede
  // the comparison with a std::string.
  return e.key == 0 && e.cyan == 0 && e.magenta == 0 && e.yellow == 0 && e.black == 0 && e.name &&
         imageMapFillerName(index) == e.name;
}

// Unlike createCmap it keeps the equal triples and adds no separate greys: 3 + 216 = 219 entries,
// then 37 white fillers.
void mlLoadKvImDefCmap(GE* ge, void*, int map) {
  cmap* m = mapAt(ge, map);
  loadFixedHead(ge, m, true);
  static constexpr int levels[6] = {0, 124, 198, 223, 239, 255};
  int entry = 3;
  for (int r : levels)
    for (int g : levels)
      for (int b : levels) {
        int c, mm, y, k;
        halfGrey(r, g, b, &c, &mm, &y, &k);
        loadCmapEntry(ge, m, XLT(numbered("color%03d", entry++).c_str()), 0, 0, c, mm, y, k);
      }
  while (entry < 256) loadCmapEntry(ge, m, XLT(numbered("color%03d", entry++).c_str()), 0, 0, 0, 0, 0, 0);
}

// Adds to the last map, so one must exist. The steps give 6 * 6 * 7 = 252 colours, with blue
// ending at 252. The result is an entry index, not a map index.
int MakeVanillaCmap(GE* ge, void* unused) {
  const int map = ge->cmapCount - 1;
  int last = -1, n = 0;
  for (int r = 0; r <= 255; r += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int b = 0; b <= 252; b += 42)
        last = LoadRGBCmapEntry(ge, unused, map, 0, r, g, b, 0, numbered("Color%d", n++).c_str());
  return last;
}

int MakeGrayMap(GE* ge, void*) {
  const int map = MakeNewCmap(ge);
  if (map < 0) return -1;
  int last = -1;
  // K is 255 - i, so the index equals the grey level: 0 is black, 100 has K 155 and 255 is white.
  // The function returns the last entry's index, not the map's.
  for (int i = 0; i < 256; i++)
    last = loadCmapEntry(ge, mapAt(ge, map), numbered("Color%d", i).c_str(), 0, 0, 0, 0, 0, 255 - i);
  return last;
}

void CopyColorMap(GE* ge, void*, int map) {
  if (map < 0 || map >= ge->cmapCount) return;
  const int copy = MakeNewCmap(ge);  // may move the map list
  if (copy < 0) return;
  // Both pointers are fetched after the new map was added, so neither refers to the list's former
  // place.
  copyCmap(ge, mapAt(ge, map), mapAt(ge, copy));
}

void CvtColorsToGrays(GE* ge, void*) {
  // Starts at 1, so map 0 keeps its colours.
  for (int map = 1; map < ge->cmapCount; map++) {
    cmap* m = mapAt(ge, map);
    for (int i = 0; i < m->count; i++) {
      NamedColor& e = m->entries[i];
      int r, g, b;
      cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, &r, &g, &b);
      // The weights add up to 100, so the result stays within 0..255: pure red gives 76 and K 179.
      const int luminance = (30 * r + 59 * g + 11 * b) / 100;
      e.cyan = e.magenta = e.yellow = 0;
      e.black = uint8_t(255 - luminance);
    }
  }
}

// The percentage is a change: 0 keeps the brightness, -100 gives black and 100 doubles each
// component before the limit.
void CvtAdjustIntensity(GE* ge, void*, int map, int percent) { adjustMap(ge, map, true, percent, 0); }

void AdjustCmap(GE* ge, void*, int offset) {
  if (ge->cmapCount <= 0) return;
  adjustMap(ge, ge->cmapCount - 1, false, 0, offset);
}

int Hexit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 48;
}

// Stops at a line end, which readInt relies on to keep a number within its line.
const char* SkipWhite(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

const char* SkipTillWhite(const char* text) {
  while (*text && *text != ' ' && *text != '\t' && *text != '\n') text++;
  return text;
}

// A line end counts as part of a word here, unlike in SkipTillWhite. "red  green" gives "green";
// "red  " gives null.
const char* KVNextWord(const char* text) {
  while (*text && *text != ' ' && *text != '\t') text++;
  if (!*text) return nullptr;
  text = SkipWhite(text);
  return *text ? text : nullptr;
}

// An unknown name gives black, not null. Null means a "#" text of another length, an unreadable
// file, a malformed line or no memory.
uint8_t* KVParseColor(GE* ge, CvtState* st, const char* text, int close) {
  // The text and the state are not used here, so both may be null. A second close finds the record
  // empty and does no harm.
  if (close) {
    if (colorFile.file) std::fclose(colorFile.file);
    std::free(colorFile.text);
    colorFile = {};
    return nullptr;
  }
  int rgb[3] = {0, 0, 0};
  if (transparentWord(text)) {
    rgb[0] = rgb[1] = rgb[2] = 255;
  } else if (text[0] == '#') {
    if (!parseHash(text, rgb)) return nullptr;
  } else {
    if (!loadColorFile(st)) return nullptr;
    const uint8_t* savedStart = st->inStart;
    const uint8_t* savedPos = st->inPos;
    const int savedSize = st->inSize;
    Search found = searchFile(ge, st, text, rgb);
    if (found == Search::NotFound) {
      // "navyblue7", if not in the file, is looked up again as "blue"; if that is missing too, the
      // colour is black.
      const char* word = fallbackWord(text);
      found = word ? searchFile(ge, st, word, rgb) : Search::NotFound;
      if (found == Search::NotFound) rgb[0] = rgb[1] = rgb[2] = 0;
    }
    // Restored before the malformed case returns, so the converter's own input goes on where it
    // stood.
    st->inStart = savedStart;
    st->inPos = savedPos;
    st->inSize = savedSize;
    if (found == Search::Malformed) return nullptr;
  }
  auto* color = static_cast<uint8_t*>(gloc(ge, 8));
  if (!color) return nullptr;
  std::memset(color, 0, 8);
  // File numbers and long "#" forms can lie outside a byte and are limited, not wrapped.
  for (int i = 0; i < 3; i++) color[i] = uint8_t(clamp255(rgb[i]));
  return color;
}
