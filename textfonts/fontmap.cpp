// The font map "fontmap.dir": a free-form text of attribute keywords and values,
// read once at start-up. Each record is completed from the map's default record and
// the built-in defaults before it enters the font cache. Also the layer's start-up
// and the way it finds its files.
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "fontlayer.h"
#include "kvtunits.h"
#include "ofruntime.h"
#include "suitedirs.h"
#include "xfntwrap.h"
#include "xlt.h"

// Turns the text of the font map into complete font records for the font cache, and opens font
// files by name. Control enters at kvtInitFonts, which fills the mil tables, sets up the cache and
// then reads the map. The scanner cuts the text into tokens; a keyword token decides what the
// values after it mean, and those fill the open record or, outside a record, the map's default
// record. Closing a record completes it by folding, where the bits of specifiedMask decide whether
// a default may fill a field. The default record itself is entered last, after the whole text.
int32_t kvtMilTable10_0[kMilTableSize];
int32_t kvtMilTable11_0[kMilTableSize];
int32_t kvtMilTable12_0[kMilTableSize];
int32_t kvtMilTable13_2[kMilTableSize];
int32_t kvtMilTable14_0[kMilTableSize];
int32_t kvtMilTable14_4[kMilTableSize];

// Entry v of a table is mToMils(v, points) for that table's point size, so kvtMilTable13_2[5]
// holds mToMils(5, 13.2). The tables are all zero until this has run, so it must come before the
// first lookup.
void kvtInitMilTables() {
  static constexpr struct { int32_t* table; double points; } kTables[] = {
      {kvtMilTable10_0, 10.0}, {kvtMilTable11_0, 11.0}, {kvtMilTable12_0, 12.0},
      {kvtMilTable13_2, 13.2}, {kvtMilTable14_0, 14.0}, {kvtMilTable14_4, 14.4}};
  for (const auto& t : kTables)
    for (int v = 0; v < kMilTableSize; v++) t.table[v] = mToMils(v, t.points);
}

// --- Record completion -----------------------------------------------------------

namespace {

struct StringField {
  char* FontRecord::*field;
  int bit;
};
// Each string attribute is paired with its mask bit. A string field left out of this table is not
// inherited from a default record, even if a keyword sets it.
constexpr StringField kFoldedStrings[] = {
    {&FontRecord::name, fmName}, {&FontRecord::family, fmFamily}, {&FontRecord::aliasFor, fmAliasFor},
    {&FontRecord::scalableName, fmScalableName}, {&FontRecord::postScriptPrintName, fmPostScriptPrintName},
    {&FontRecord::pclPrintName, fmPclPrintName}, {&FontRecord::postScriptAlternate, fmPostScriptAlternate},
    {&FontRecord::pclAlternate, fmPclAlternate}, {&FontRecord::windowsAlternate, fmWindowsAlternate},
    {&FontRecord::xAlternate, fmXAlternate}, {&FontRecord::largeXAlternate, fmLargeXAlternate},
    {&FontRecord::type1FontFileName, fmType1FontFileName}, {&FontRecord::encodingFile, fmEncodingFile},
    {&FontRecord::encodingName, fmEncodingName}, {&FontRecord::internalEncoding, fmInternalEncoding}};

struct IntField {
  int32_t FontRecord::*field;
  int bit;
};
constexpr IntField kIntFields[] = {{&FontRecord::rasterTolerance, fmRasterTolerance},
                                   {&FontRecord::toleranceLowCutoff, fmToleranceLow},
                                   {&FontRecord::toleranceHighCutoff, fmToleranceHigh},
                                   {&FontRecord::weight, fmWeight},
                                   {&FontRecord::slant, fmSlant}};

// Replaces a list with deep copies of src. The old strings are freed before the copying starts, so
// src must not be the list being replaced.
void setList(char*** list, int32_t* count, char* const* src, int n) {
  for (int i = 0; i < *count; i++) std::free((*list)[i]);
  std::free(*list);
  *list = static_cast<char**>(std::calloc(n, sizeof(char*)));
  for (int i = 0; i < n; i++) (*list)[i] = kvStrdup(src[i]);
  *count = n;
}

// Takes over value rather than copying it. The string must come from malloc, since setList later
// releases list entries with free.
void appendToList(char*** list, int32_t* count, char* value) {
  *list = static_cast<char**>(std::realloc(*list, sizeof(char*) * (*count + 1)));
  (*list)[(*count)++] = value;
}

// X font names at 75 dpi. The numbers after the double hyphen are the pixel size and the size in
// tenths of a point, so "--12-120-75-75" means 12 pixels and 12.0 points.
const char* const kDefaultScreenNames[] = {
    "-adobe-times-medium-r-normal--8-80-75-75-p-44-iso8859-1",
    "-adobe-times-medium-r-normal--10-100-75-75-p-54-iso8859-1",
    "-adobe-times-medium-r-normal--12-120-75-75-p-64-iso8859-1",
    "-adobe-times-medium-r-normal--14-140-75-75-p-74-iso8859-1",
    "-adobe-times-medium-r-normal--18-180-75-75-p-94-iso8859-1",
    "-adobe-times-medium-r-normal--24-240-75-75-p-124-iso8859-1"};

}  // namespace

// Fills the gaps of d from s: an attribute is copied only if sm marks it and dm does not. Neither
// mask is updated, so a caller that folds the result onward must work out the combined mask
// itself, as completeCurrentRecord does with unionFontTabEntUse.
void foldFontRecordDefaults(const FontRecord* s, const FontMask* sm, FontRecord* d, const FontMask* dm) {
  if (!s || !sm || !d || !dm) return;
  auto takes = [&](int bit) { return maskHas(*sm, bit) && !maskHas(*dm, bit); };
  for (const StringField& f : kFoldedStrings)
    if (takes(f.bit) && s->*f.field) kvReplaceString(&(d->*f.field), s->*f.field);
  // Lists are replaced as a whole and never merged: one ScreenName in a record shuts out every
  // default screen name. The font-server test sees d's flags as they stand before the flag loop
  // below changes them.
  if (takes(fmMetricsFileCount) && s->metricsFileCount != 0 && !(d->flags & kFlagFontServer))
    setList(&d->metricsFiles, &d->metricsFileCount, s->metricsFiles, s->metricsFileCount);
  if (takes(fmScreenNameCount) && s->screenNameCount != 0)
    setList(&d->screenNames, &d->screenNameCount, s->screenNames, s->screenNameCount);
  // For these attributes the mask bit and the flag bit have the same number, so mask bit 2 decides
  // whether flag bit 2 is copied. The other flag bits of d stay as they are.
  for (int bit = 0; bit <= 5; bit++)
    if (takes(bit)) d->flags = (d->flags & ~(1u << bit)) | (s->flags & (1u << bit));
  for (const IntField& f : kIntFields)
    if (takes(f.bit)) d->*f.field = s->*f.field;
}

// Gives the mask of a record after a fold: what either side specified. The count bit of a list
// also brings in its array bit, so the two stay together.
void unionFontTabEntUse(const FontMask* a, const FontMask* b, FontMask* out) {
  // The bits that survive the union, by number. When an attribute is added, its bit has to be
  // listed here too, or its map default is lost on the way to the records.
  static constexpr int kBits[] = {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 21, 22, 23, 24,
                                  25, 26, 27, 29, 30, 31, 33, 35};
  const FontMask both = *a | *b;
  *out = 0;
  for (int bit : kBits)
    if (maskHas(both, bit)) *out |= maskOf(bit);
  if (maskHas(both, fmMetricsFileCount)) *out |= maskOf(fmMetricsFileCount) | maskOf(fmMetricsFiles);
  if (maskHas(both, fmScreenNameCount)) *out |= maskOf(fmScreenNameCount) | maskOf(fmScreenNames);
}

// Builds a new record on each call, which the caller must release with freeFontRecord. Name and
// family are both set, so the record passes checkFontRecord even when the map supplies no defaults
// at all.
FontRecord* hardDefaultFontRecord(FontMask* mask) {
  *mask = 0;
  FontRecord* r = newFontRecord();
  r->name = kvStrdup("kvDefaultFontRecord");
  if (!r->name) std::exit(-1);
  r->family = kvStrdup("kvDefaultFontFamily");
  r->rasterTolerance = 25;
  r->toleranceLowCutoff = 6;
  r->toleranceHighCutoff = 36;
  for (const char* n : kDefaultScreenNames) appendToList(&r->screenNames, &r->screenNameCount, kvStrdup(n));
  appendToList(&r->metricsFiles, &r->metricsFileCount, kvStrdup("tmr.afm"));
  r->encodingFile = kvStrdup("latin1.enc");
  // The metrics file is marked in the array bit only, so folding (which tests the
  // count bit) never hands "tmr.afm" on: records get it from checkFontRecord.
  for (int bit : {fmName, fmFamily, fmRasterTolerance, fmToleranceLow, fmToleranceHigh, fmScreenNameCount,
                  fmScreenNames, fmMetricsFiles, fmEncodingFile})
    *mask |= maskOf(bit);
  r->specifiedMask = *mask;
  return r;
}

// Makes a private copy of the map's default record without its alternates and print names, so a
// record that gives none of its own does not inherit them. LargeXAlternate is not in the list and
// is still inherited. With no default record, out is null and the mask is empty.
void filteredDefaultRecord(const FontRecord* def, const FontMask* defMask, FontRecord** out, FontMask* outMask) {
  *out = nullptr;
  *outMask = 0;
  if (!def) return;
  void* copy = nullptr;
  copyFontRecord(nullptr, &copy, nullptr, const_cast<FontRecord*>(def));
  auto* r = static_cast<FontRecord*>(copy);
  *outMask = *defMask;
  for (auto [field, bit] : {std::pair{&FontRecord::postScriptAlternate, fmPostScriptAlternate},
                            std::pair{&FontRecord::pclAlternate, fmPclAlternate},
                            std::pair{&FontRecord::xAlternate, fmXAlternate},
                            std::pair{&FontRecord::windowsAlternate, fmWindowsAlternate},
                            std::pair{&FontRecord::postScriptPrintName, fmPostScriptPrintName},
                            std::pair{&FontRecord::pclPrintName, fmPclPrintName}}) {
    std::free(r->*field);
    // The field is cleared as well as its bit, so that the later freeFontRecord of this copy does
    // not meet a string already released.
    r->*field = nullptr;
    *outMask &= ~maskOf(bit);
  }
  r->specifiedMask = *outMask;
  *out = r;
}

// The precedence is the record's own values, then the map's defaults, then the built-in ones. If
// the map's default gives one screen name and the record none, the record gets that one name; if
// neither gives any, it gets the six built-in names. The record's mask is left unchanged, so it
// still tells what the map itself specified.
void completeCurrentRecord(FontRecord* record, const FontMask* recordMask, const FontRecord* filtered,
                           const FontMask* filteredMask) {
  FontMask hardMask = 0;
  FontRecord* hard = hardDefaultFontRecord(&hardMask);
  if (filtered && filteredMask) {
    void* copy = nullptr;
    copyFontRecord(nullptr, &copy, nullptr, const_cast<FontRecord*>(filtered));
    // The built-in defaults go into a copy, since filtered belongs to the caller and is const
    // here.
    foldFontRecordDefaults(hard, &hardMask, static_cast<FontRecord*>(copy), filteredMask);
    FontMask both = 0;
    unionFontTabEntUse(&hardMask, filteredMask, &both);
    // This fold needs the union mask: filteredMask alone does not mark what the copy has just
    // received from the built-in record, and those values would stop here.
    foldFontRecordDefaults(static_cast<FontRecord*>(copy), &both, record, recordMask);
    freeFontRecord(&copy);
  } else {
    foldFontRecordDefaults(hard, &hardMask, record, recordMask);
  }
  void* h = hard;
  freeFontRecord(&h);
}

int usesAfmMetrics(const FontRecord* r) {
  for (int i = 0; i < r->metricsFileCount; i++) {
    const char* n = r->metricsFiles[i];
    // A null entry counts as length 0. The length test keeps n + k - 4 from pointing before the
    // start of a short name such as "a.b". The comparison is case-sensitive, so "X.AFM" does not
    // count.
    size_t k = n ? std::strlen(n) : 0;
    if (k > 3 && std::strcmp(n + k - 4, ".afm") == 0) return 1;
  }
  return 0;
}

// Decides whether a record may enter the cache and supplies the last missing files. It returns 0
// without a name or a family, and callers then skip loadFontRecord. The metrics step comes before
// the encoding step because a record that has just been given "tmr.afm" then counts as using AFM
// metrics and needs an encoding file as well.
int checkFontRecord(FontRecord* r) {
  if (!r || !r->name || !r->family) return 0;
  // A font-server font takes its metrics from the server, never a default file.
  if (!r->aliasFor && r->metricsFileCount == 0 && !(r->flags & kFlagFontServer)) {
    appendToList(&r->metricsFiles, &r->metricsFileCount, kvStrdup("tmr.afm"));
    r->specifiedMask |= maskOf(fmMetricsFileCount) | maskOf(fmMetricsFiles);
  }
  // The word "unspecified" as a map's EncodingFile is treated like a missing one, so for such a
  // record it is replaced by "latin1.enc".
  if ((usesAfmMetrics(r) || r->postScriptPrintName) &&
      (!r->encodingFile || std::strcmp(r->encodingFile, "unspecified") == 0)) {
    kvReplaceString(&r->encodingFile, "latin1.enc");
    r->specifiedMask |= maskOf(fmEncodingFile);
  }
  return 1;
}

// Enters the default record, or the built-in one if the map has none. The map's default record
// gets no name from the parser, so the fold names it "kvDefaultFontRecord" and both cases enter
// under the same name.
void loadDefaultFontRecord(FontRecord* def, const FontMask* defMask) {
  FontMask hardMask = 0;
  FontRecord* hard = hardDefaultFontRecord(&hardMask);
  if (def && defMask) {
    foldFontRecordDefaults(hard, &hardMask, def, defMask);
    if (checkFontRecord(def)) loadFontRecord(def);
  } else if (checkFontRecord(hard)) {
    loadFontRecord(hard);
  }
  void* h = hard;
  freeFontRecord(&h);
}

// --- The font-map file ---------------------------------------------------------------

namespace {

// Groups the keywords by how newValue treats their values. The first two close the open record,
// the cache and pixmap kinds act at once on global settings, and the rest apart from Ignored store
// into a record.
enum class Attr {
  RecordStart, RecordEnd, Family, Text, MetricsFile, ScreenName, Integer, FixedWidth,
  CacheSize, Pixmaps, Ignored,
};

// Which of the optional members are used depends on kind: text for Family and Text, integer for
// Integer, list for CacheSize. A row with the wrong kind would make newValue go through a null
// member pointer.
struct Keyword {
  const char* name;
  Attr kind;
  char* FontRecord::*text = nullptr;
  int32_t FontRecord::*integer = nullptr;
  int bit = -1;
  int list = -1;  // cache list of a cache-size keyword
};

// Ignored keywords must stay in the table. A word not found here is taken as a further value of
// the keyword before it, so without its row "PrinterResolution 300" after a ScreenName would add
// two screen names.
const Keyword kKeywords[] = {
    {"FontRecord", Attr::RecordStart},
    {"EndFontRecord", Attr::RecordEnd},
    {"Family", Attr::Family, &FontRecord::family, nullptr, fmFamily},
    {"AliasFor", Attr::Text, &FontRecord::aliasFor, nullptr, fmAliasFor},
    {"ScreenName", Attr::ScreenName},
    {"MetricsFile", Attr::MetricsFile},
    {"RasterTolerance", Attr::Integer, nullptr, &FontRecord::rasterTolerance, fmRasterTolerance},
    {"ToleranceLowCutoff", Attr::Integer, nullptr, &FontRecord::toleranceLowCutoff, fmToleranceLow},
    {"ToleranceHighCutoff", Attr::Integer, nullptr, &FontRecord::toleranceHighCutoff, fmToleranceHigh},
    {"Weight", Attr::Integer, nullptr, &FontRecord::weight, fmWeight},
    {"Slant", Attr::Integer, nullptr, &FontRecord::slant, fmSlant},
    {"FixedWidth", Attr::FixedWidth, nullptr, nullptr, fmFixedWidth},
    {"EncodingFile", Attr::Text, &FontRecord::encodingFile, nullptr, fmEncodingFile},
    {"EncodingName", Attr::Text, &FontRecord::encodingName, nullptr, fmEncodingName},
    {"InternalEncoding", Attr::Text, &FontRecord::internalEncoding, nullptr, fmInternalEncoding},
    {"PostScriptPrintName", Attr::Text, &FontRecord::postScriptPrintName, nullptr, fmPostScriptPrintName},
    {"PCLPrintName", Attr::Text, &FontRecord::pclPrintName, nullptr, fmPclPrintName},
    {"PostScriptAlternate", Attr::Text, &FontRecord::postScriptAlternate, nullptr, fmPostScriptAlternate},
    {"PCLAlternate", Attr::Text, &FontRecord::pclAlternate, nullptr, fmPclAlternate},
    {"WindowsAlternate", Attr::Text, &FontRecord::windowsAlternate, nullptr, fmWindowsAlternate},
    {"XAlternate", Attr::Text, &FontRecord::xAlternate, nullptr, fmXAlternate},
    {"LargeXAlternate", Attr::Text, &FontRecord::largeXAlternate, nullptr, fmLargeXAlternate},
    {"Type1FontFileName", Attr::Text, &FontRecord::type1FontFileName, nullptr, fmType1FontFileName},
    {"LetterformCacheSize", Attr::CacheSize, nullptr, nullptr, -1, kLetterformsList},
    {"ScreenfontCacheSize", Attr::CacheSize, nullptr, nullptr, -1, kScreenMetricsList},
    {"MetricsCacheSize", Attr::CacheSize, nullptr, nullptr, -1, kTargetMetricsList},
    {"LetterformPixmaps", Attr::Pixmaps},
    {"PrinterResolution", Attr::Ignored},
    {"ScreenResolution", Attr::Ignored},
};

// Scanner state and the records being built. The parser owns record, which completeAndEnter frees,
// and defaults, which kvReadFontMapDirFile frees after the scan.
struct FontmapParser {
  bool inToken = false, inComment = false, inQuotes = false;
  bool fontServerStarted = false;
  unsigned char prev = 0;
  const char* tokenStart = nullptr;
  const Keyword* attr = nullptr;  // null: looking for an attribute
  FontRecord* record = nullptr;
  FontRecord* defaults = nullptr;
};

// Control characters, blanks and bytes from 128 up separate tokens, as do the comma and the equals
// sign, so "Weight=5" and "Weight 5" read alike.
bool separatorByte(unsigned char c) { return c <= 32 || c >= 128 || c == ',' || c == '=' || c == '\'' || c == '%'; }

// Classifies one byte (true: part of a token) and keeps the comment state.
bool isBlack(FontmapParser* p, unsigned char c) {
  if (p->inComment) {
    // A backslash right before the newline carries the comment on to the next line.
    if (c == '\n' && p->prev != '\\') p->inComment = false;
    return false;
  }
  // This test comes before the quote test below, so a % or an apostrophe starts a comment even
  // inside quotes unless a backslash precedes it.
  if ((c == '%' || c == '\'') && p->prev != '\\') {
    p->inComment = true;
    return false;
  }
  if (separatorByte(c)) return p->inToken && (p->inQuotes || p->prev == '\\');
  return true;
}

// The token's text: quotes and backslashes not themselves escaped, and newlines, go.
std::string strippedCopy(const char* begin, const char* end) {
  std::string out;
  for (const char* q = begin; q < end; q++) {
    // The first byte has no predecessor in the token, so a leading quote or backslash is always
    // dropped. In \" the backslash goes and the quote stays.
    bool escaped = q > begin && q[-1] == '\\';
    if ((*q == '"' || *q == '\\') && !escaped) continue;
    if (*q == '\n') continue;
    out += *q;
  }
  return out;
}

// The match is exact and case-sensitive.
const Keyword* isAttr(const std::string& token) {
  for (const Keyword& k : kKeywords)
    if (token == k.name) return &k;
  return nullptr;
}

// Closes the open record: completes it, enters it if it passes the check, and frees it. Without an
// open record it does nothing, so an end keyword followed by a new record is harmless.
void completeAndEnter(FontmapParser* p) {
  if (!p->record) return;
  FontRecord* filtered = nullptr;
  FontMask filteredMask = 0;
  // Filtered anew for each record, so a record sees the defaults read up to its end; defaults
  // given later in the text do not reach it.
  if (p->defaults) filteredDefaultRecord(p->defaults, &p->defaults->specifiedMask, &filtered, &filteredMask);
  completeCurrentRecord(p->record, &p->record->specifiedMask, filtered, filtered ? &filteredMask : nullptr);
  if (checkFontRecord(p->record)) loadFontRecord(p->record);
  void* r = p->record;
  // The record is freed right after loading, so the cache must not keep this pointer.
  freeFontRecord(&r);
  p->record = nullptr;
  void* f = filtered;
  freeFontRecord(&f);
  // The font-server client starts once the first record is in place.
  if (!p->fontServerStarted) {
    kvfsvInit();
    p->fontServerStarted = true;
  }
}

// Applies one value to the current keyword. FontRecord and EndFontRecord act only here, when a
// value follows them; an EndFontRecord with nothing after it leaves the record open until the next
// FontRecord value or the end of the text.
void newValue(FontmapParser* p, const std::string& value) {
  const Keyword& k = *p->attr;
  if (k.kind == Attr::RecordStart || k.kind == Attr::RecordEnd) {
    completeAndEnter(p);
    if (k.kind == Attr::RecordStart) {
      p->record = newFontRecord();
      p->record->name = kvStrdup(value.c_str());
      p->record->specifiedMask |= maskOf(fmName);
    }
    return;
  }
  if (k.kind == Attr::CacheSize) return setFontCacheLimit(k.list, std::atoi(value.c_str()));
  if (k.kind == Attr::Pixmaps) {
    KvtLetterformPixmaps = std::atoi(value.c_str());
    return;
  }
  if (k.kind == Attr::Ignored) return;
  FontRecord* r = p->record;
  if (!r) {
    if (k.kind == Attr::Family) return;  // the default record takes no family
    // Created at the first value that needs it. It stays null for a map without defaults, which
    // loadDefaultFontRecord takes as the sign to use the built-in record.
    if (!p->defaults) p->defaults = newFontRecord();
    r = p->defaults;
  }
  switch (k.kind) {
    case Attr::Family:
    case Attr::Text:
      kvReplaceString(&(r->*k.text), value.c_str());
      r->specifiedMask |= maskOf(k.bit);
      break;
    case Attr::MetricsFile:
      // List keywords collect their values, while a repeated text or integer keyword keeps the
      // last one.
      appendToList(&r->metricsFiles, &r->metricsFileCount, kvStrdup(value.c_str()));
      r->specifiedMask |= maskOf(fmMetricsFileCount) | maskOf(fmMetricsFiles);
      break;
    case Attr::ScreenName:
      appendToList(&r->screenNames, &r->screenNameCount, kvStrdup(value.c_str()));
      r->specifiedMask |= maskOf(fmScreenNameCount) | maskOf(fmScreenNames);
      break;
    case Attr::Integer:
      r->*k.integer = std::atoi(value.c_str());
      r->specifiedMask |= maskOf(k.bit);
      break;
    case Attr::FixedWidth:
      // Only the lowest bit of the number counts: 1 sets the flag, while 0, 2 or a word such as
      // "yes", which atoi reads as 0, clears it.
      r->flags = (r->flags & ~kFlagFixedWidth) | ((std::atoi(value.c_str()) & 1) ? kFlagFixedWidth : 0);
      r->specifiedMask |= maskOf(fmFixedWidth);
      break;
    default:
      break;
  }
}

void handleToken(FontmapParser* p, const char* begin, const char* end) {
  std::string text = strippedCopy(begin, end);
  if (text.empty()) return;
  if (const Keyword* k = isAttr(text)) {
    // The keyword stays current after its first value, so "ScreenName a b" adds both names.
    p->attr = k;
    return;
  }
  if (p->attr) newValue(p, text);
}

// One pass over the whole text: with no font server the first record and the rest
// need no separate passes, and records still enter in file order.
void fontmapDirParse(FontmapParser* p, const char* text) {
  for (const char* c = text; *c; c++) {
    unsigned char b = static_cast<unsigned char>(*c);
    bool black = isBlack(p, b);
    if (black && !p->inToken) {
      p->inToken = true;
      p->tokenStart = c;
    } else if (!black && p->inToken) {
      p->inToken = false;
      // A token is handed on at the first byte outside it, and c points at that byte, so the range
      // excludes it.
      handleToken(p, p->tokenStart, c);
    }
    if (b == '"' && p->prev != '\\') p->inQuotes = !p->inQuotes;
    p->prev = b;
  }
}

}  // namespace

// Returns null on success, otherwise an error text that the caller releases with freeErrString. On
// failure the two resolutions are left untouched.
char* kvReadFontMapDirFile(const char* fileName, int* screenRes, int* printerRes) {
  FILE* f = kvOpenFontFile(fileName);
  // A directory or a device opens too, but holds no map to read.
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    closeFile(f);
    f = nullptr;
  }
  if (!f) return getErrString(XLT("Unable to open fontmap file named"), fileName);
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  closeFile(f);
  // A NUL byte ends the text, as it ends the scan.
  text.resize(std::strlen(text.c_str()));
  FontmapParser p;
  fontmapDirParse(&p, text.c_str());
  // Closes a record that the text left open.
  completeAndEnter(&p);
  // A map without records never started the client in completeAndEnter, so it starts here and runs
  // once in either case.
  if (!p.fontServerStarted) kvfsvInit();
  if (p.defaults) completeCurrentRecord(p.defaults, &p.defaults->specifiedMask, nullptr, nullptr);
  loadDefaultFontRecord(p.defaults, p.defaults ? &p.defaults->specifiedMask : nullptr);
  void* d = p.defaults;
  freeFontRecord(&d);
  // Fixed values: the resolution keywords of the map are accepted but have no effect on them.
  if (screenRes) *screenRes = 75;
  if (printerRes) *printerRes = 300;
  return nullptr;
}

// --- Start-up and files -------------------------------------------------------------

namespace {
// A null dir counts as empty, so the result then begins with DirSlash.
std::string joinPath(const char* dir, const char* name) { return std::string(dir ? dir : "") + DirSlash + name; }
bool absoluteName(const char* name) { return std::strncmp(name, DirSlash, std::strlen(DirSlash)) == 0; }
}  // namespace

// Returns an allocated string that the caller must free, for example the fontmetrics directory
// followed by "tmr.afm".
char* kvFontmetricsPathname(const char* name) {
  std::string dir = joinPath(RuveCorvexDir, "fontmetrics");
  return kvStrdup(joinPath(dir.c_str(), name).c_str());
}

FILE* getFontmetricsFile(const char* name) {
  if (!name) return nullptr;
  if (absoluteName(name)) return std::fopen(name, "rb");
  char* path = kvFontmetricsPathname(name);
  FILE* f = std::fopen(path, "rb");
  std::free(path);
  return f;
}

// An absolute name is opened as it is, with no search. Otherwise the home directory comes first,
// so a user's own file hides the one of the same name in the fontmetrics directory. The result may
// be null.
FILE* kvOpenFontFile(const char* name) {
  if (!name) return nullptr;
  if (absoluteName(name)) return std::fopen(name, "rb");
  if (const char* home = AGetHomeDir())
    if (FILE* f = std::fopen(joinPath(home, name).c_str(), "rb")) return f;
  return getFontmetricsFile(name);
}

void closeFile(FILE* f) {
  if (f) std::fclose(f);
}

// Reduces the reader's result to 1 for success and 0 for failure; the error text is freed here and
// not reported.
int updateFontTable(const char* fileName, int* screenRes, int* printerRes, int* flag) {
  if (flag) *flag = 0;
  char* err = kvReadFontMapDirFile(fileName, screenRes, printerRes);
  if (!err) return 1;
  freeErrString(err);
  return 0;
}

int initFonts(int* flag) {
  if (flag) *flag = 0;
  // The cache must be set up before the map is read, because reading enters records and sets the
  // cache limits.
  initFontCache();
  return updateFontTable("fontmap.dir", &ScreenRes, &TargetRes, flag);
}

int kvtInitFonts(int* flag) {
  kvtInitMilTables();
  return initFonts(flag);
}
