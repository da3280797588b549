// Font records and families, the metrics items of the cache (printer metrics, screen
// fonts, fixed cells, scaled printer metrics at a size) and the synthetic fonts that
// hold printer metrics in the shape of a loaded X font.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fontlayer.h"
#include "ofruntime.h"
#include "kvtfm.h"
#include "xfntwrap.h"
#include "xlt.h"
#include "kvtscreenhooks.h"

Display* Dpy = nullptr;
void* KvDlgMainFont = nullptr;
unsigned long WidgetBlackpixel = 0;
unsigned long WidgetWhitepixel = 0;
int ScreenRes = 75;
int TargetRes = 300;
int KvtLetterformPixmaps = 1;

// cacheBaseFontSetNames enters these names in the base set list, and isBaseFontSet later tests a
// metrics file name against that list, so a name added here takes part only after the list has
// been filled.
const char* const kvBaseFontSet[35] = {
    "avb.afm", "avi.afm", "avj.afm", "avr.afm", "bkb.afm", "bki.afm", "bkj.afm", "bkr.afm", "cob.afm",
    "coi.afm", "coj.afm", "cor.afm", "hnb.afm", "hni.afm", "hnj.afm", "hnr.afm", "hvb.afm", "hvi.afm",
    "hvj.afm", "hvr.afm", "ncb.afm", "nci.afm", "ncj.afm", "ncr.afm", "plb.afm", "pli.afm", "plj.afm",
    "plr.afm", "tmb.afm", "tmi.afm", "tmj.afm", "tmr.afm", "ymb.afm", "zpc.afm", "zpd.afm"};

namespace {
// The record that kvGetFontRecord falls back on. A record that arrives under the default family's
// name is stored under this name by loadFontRecord, so the two constants have to stay in step.
const char kDefaultRecord[] = "kvDefaultFontRecord";
const char kDefaultFamily[] = "kvDefaultFontFamily";

size_t len(const char* s) { return s ? std::strlen(s) : 0; }

char** copyList(char* const* src, int n) {
  // An empty list is stored as null rather than as a zero-length block, and freeList accepts that
  // null.
  if (!src || n <= 0) return nullptr;
  auto** out = static_cast<char**>(std::calloc(n, sizeof(char*)));
  for (int i = 0; i < n; i++) out[i] = kvStrdup(src[i]);
  return out;
}

void freeList(char** list, int n) {
  if (!list) return;
  for (int i = 0; i < n; i++) std::free(list[i]);
  std::free(list);
}

// The string fields of a record, for the deep copy and the release.
char* FontRecord::*const kStringFields[] = {
    &FontRecord::name, &FontRecord::family, &FontRecord::aliasFor, &FontRecord::scalableName,
    &FontRecord::postScriptPrintName, &FontRecord::pclPrintName, &FontRecord::postScriptAlternate,
    &FontRecord::pclAlternate, &FontRecord::windowsAlternate, &FontRecord::xAlternate,
    &FontRecord::largeXAlternate, &FontRecord::type1FontFileName, &FontRecord::encodingFile,
    &FontRecord::encodingName, &FontRecord::internalEncoding};

// The buffer must hold at least five bytes: bold and italic together give "b,i," plus the
// terminator. readBoldItal reads the same letters back.
void styleOf(const FontRecord* r, char* out) {
  out[0] = '\0';
  if (r->weight) std::strcat(out, "b,");
  if (r->slant) std::strcat(out, "i,");
}

// The flags are compared as integers with the 0 or 1 that readBoldItal yields, so callers must
// pass exactly 0 or 1. loadFontRecord reduces weight and slant to that before calling.
bool styleMatches(const char* style, int bold, int italic) {
  int b = 0, i = 0;
  readBoldItal(style, &b, &i);
  return b == bold && i == italic;
}

// A family by name without following aliases: the name, else the default family.
// The family of the map that stands in for a face the map does not know, by the
// kind its name gives: fixed pitch, or sans serif ("DejaVu Sans", "Arial"); null
// for the others, which take the default family.
const char* familyOfItsKind(const char* name) {
  // The name must not be null, since a std::string is built from it. Lower-casing first makes the
  // word tests independent of case.
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto has = [&](const char* word) { return n.find(word) != std::string::npos; };
  // Fixed pitch is tested before sans serif because some names carry both words: "DejaVu Sans
  // Mono" has to give Courier, and the loop below would answer Helvetica for it.
  if (has("mono") || has("courier") || has("consol") || has("typewriter") || has("fixed")) return "Courier";
  for (const char* word : {"sans", "arial", "helvetica", "verdana", "tahoma", "calibri", "gothic", "grotesk", "univers"})
    if (has(word)) return "Helvetica";
  return nullptr;
}

// Tries the exact name, then the family of the same kind, then the default family. The result can
// therefore be a family other than the one asked for, which is why kvFontMapHasFamily does its own
// look-up.
FontFamily* lookupFamily(const char* name) {
  void* data = nullptr;
  int size = 0;
  if (getItem(kLookup, kFontFamiliesList, name, &data, &size, nullptr)) return static_cast<FontFamily*>(data);
  if (const char* kind = familyOfItsKind(name))
    if (getItem(kLookup, kFontFamiliesList, kind, &data, &size, nullptr) && data) return static_cast<FontFamily*>(data);
  if (getItem(kLookup, kFontFamiliesList, kDefaultFamily, &data, &size, nullptr))
    return static_cast<FontFamily*>(data);
  return nullptr;
}

// The link to the next node is read before the node is freed. A node's private data goes through
// its own free_private hook, as this code can't know how it was allocated, while the node itself
// must come from malloc.
void releaseExtData(XExtData* e) {
  while (e) {
    XExtData* next = e->next;
    if (e->private_data && e->free_private) e->free_private(e);
    std::free(e);
    e = next;
  }
}

// XCharStruct holds 16-bit fields, so the arguments have to fit in a short. They are ints because
// the scaling functions return ints.
void setBounds(XCharStruct* c, int lb, int rb, int width, int ascent, int descent) {
  c->lbearing = static_cast<short>(lb);
  c->rbearing = static_cast<short>(rb);
  c->width = static_cast<short>(width);
  c->ascent = static_cast<short>(ascent);
  c->descent = static_cast<short>(descent);
}

// The heights are kept twice, in the KvFont and in its XFontStruct, and this sets both so that
// readers of either see the same line height.
void setFontHeights(KvFont* f, int ascent, int descent) {
  f->ascent = f->xfont->ascent = ascent;
  f->descent = f->xfont->descent = descent;
}

// The caller owns the result, which freeTargetMetrics releases together with the font made here.
TargetMetrics* newTargetMetrics() {
  auto* tm = static_cast<TargetMetrics*>(std::calloc(1, sizeof(TargetMetrics)));
  tm->font = create_kvfont(nullptr);
  return tm;
}

// Stands in when a screen font can't be had. kvGetScreenMetrics builds it once and hands the same
// object to later callers, so nobody who receives it may free it.
ScreenMetrics* fallbackScreenMetrics = nullptr;
}  // namespace

// --- Strings and records --------------------------------------------------------

char* kvStrdup(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(std::malloc(n));
  std::memcpy(d, s, n);
  return d;
}

// The old string is freed before the new one is copied, so value must not point into the string
// held by the slot. A null value leaves the slot null.
void kvReplaceString(char** slot, const char* value) {
  std::free(*slot);
  *slot = kvStrdup(value);
}

char* getErrString(const char* message, const char* name) {
  if (!message || !*message) return nullptr;
  // The four extra bytes are the colon, the space, the newline and the terminator of the longer
  // form.
  size_t n = std::strlen(message) + len(name) + 4;
  char* s = static_cast<char*>(std::malloc(n));
  if (name && *name)
    std::snprintf(s, n, "%s: %s\n", message, name);
  else
    std::snprintf(s, n, "%s\n", message);
  return s;
}

void freeErrString(char* s) { std::free(s); }

// The memory is zeroed, so pointers are null and counts are 0, and a record that was only partly
// filled can go straight to freeFontRecord.
FontRecord* newFontRecord() { return static_cast<FontRecord*>(std::calloc(1, sizeof(FontRecord))); }

// An empty slot counts as released and also returns 1, so callers may pass a working copy that was
// never made, as loadFontRecord does.
int freeFontRecord(void** slot) {
  if (!slot || !*slot) return 1;
  auto* r = static_cast<FontRecord*>(*slot);
  for (auto field : kStringFields) std::free(r->*field);
  freeList(r->metricsFiles, r->metricsFileCount);
  freeList(r->screenNames, r->screenNameCount);
  std::free(r);
  *slot = nullptr;
  return 1;
}

int copyFontRecord(const char*, void** dest, int*, void* source) {
  // The old record in dest goes first, so source must not be that same record.
  freeFontRecord(dest);
  FontRecord* d = newFontRecord();
  *dest = d;
  auto* s = static_cast<const FontRecord*>(source);
  if (!s) return 1;
  // Of the flags, these four are carried over. specifiedMask is not copied either, so the copy
  // starts with an empty mask.
  d->flags = s->flags & (kFlagFixedWidth | kFlagHasScreenNames | kFlagScalable | kFlagFontServer);
  for (auto field : kStringFields) d->*field = kvStrdup(s->*field);
  d->metricsFileCount = s->metricsFileCount;
  d->metricsFiles = copyList(s->metricsFiles, s->metricsFileCount);
  d->screenNameCount = s->screenNameCount;
  d->screenNames = copyList(s->screenNames, s->screenNameCount);
  d->rasterTolerance = s->rasterTolerance;
  d->toleranceLowCutoff = s->toleranceLowCutoff;
  d->toleranceHighCutoff = s->toleranceHighCutoff;
  d->weight = s->weight;
  d->slant = s->slant;
  return 1;
}

// This is the figure given to the cache as the item's size, not the size of a block to allocate.
// It grows with the main strings and with each entry of the two name lists.
int fontRecordSize(const FontRecord* r) {
  size_t n = kFontRecordBaseSize;
  for (const char* s : {r->name, r->family, r->windowsAlternate, r->xAlternate, r->scalableName, r->encodingFile,
                        r->encodingName, r->postScriptPrintName, r->pclPrintName, r->postScriptAlternate,
                        r->pclAlternate, r->type1FontFileName})
    n += len(s);
  for (int i = 0; i < r->metricsFileCount; i++) n += len(r->metricsFiles[i]) + 4;
  for (int i = 0; i < r->screenNameCount; i++) n += len(r->screenNames[i]) + 4;
  return static_cast<int>(n);
}

// Looks for the letters anywhere in the style, so "b,i," gives 1 and 1, "i," gives 0 and 1, and an
// empty or null style gives the plain face.
void readBoldItal(const char* style, int* bold, int* italic) {
  *bold = style && std::strchr(style, 'b') ? 1 : 0;
  *italic = style && std::strchr(style, 'i') ? 1 : 0;
}

// --- Conversions and look-up -------------------------------------------------------

int qRound(double x) {
  // The value is narrowed to single precision before rounding, so a large integer may already have
  // moved: 16777217 becomes 16777216. Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
  float f = static_cast<float>(x);
  double m = std::fabs(static_cast<double>(f));
  // Guards the conversion to int below. The largest float under this limit is 2147483520, so
  // whatever passes the test still fits after adding one half.
  if (m >= 2147483648.0) return f >= 0 ? 2147483645 : -2147483645;
  int r = static_cast<int>(std::floor(m + 0.5));
  return f < 0 ? -r : r;
}

// Takes a value in thousandths of the point size and gives dots. With 72 points to the inch, the
// divisor is 72 times 1000: a width of 500 at 12 points and 300 dots per inch is 12 * 500 * 300 /
// 72000 = 25.
int mToPix(int value, double pointSize, int resolution) {
  double p = static_cast<float>(pointSize);
  return qRound(p * value * resolution / 72000.0);
}

// The same conversion with thousandths of an inch as the result: 500 at 12 points is 6000 / 72 =
// 83.33, which rounds to 83.
int mToMils(int value, double pointSize) {
  double p = static_cast<float>(pointSize);
  return qRound(p * value / 72.0);
}

// Returns a pointer into the font itself, never null, and callers such as initTargetCharMetrics
// write through it. The font must outlive the pointer.
XCharStruct* getCharStruct(unsigned short code, XFontStruct* xf) {
  XCharStruct* entry = nullptr;
  // The low byte selects the column and the high byte the row.
  unsigned b2 = code & 255, b1 = (code >> 8) & 255;
  if (xf->per_char && b2 >= xf->min_char_or_byte2 && b2 <= xf->max_char_or_byte2) {
    // A font whose max_byte1 is 0 has a single row, and the high byte of the code is ignored:
    // 0x0141 finds the entry of 0x41.
    if (xf->max_byte1 == 0)
      entry = &xf->per_char[b2 - xf->min_char_or_byte2];
    else if (b1 >= xf->min_byte1 && b1 <= xf->max_byte1)
      entry = &xf->per_char[(b1 - xf->min_byte1) * (xf->max_char_or_byte2 - xf->min_char_or_byte2 + 1) + b2 -
                            xf->min_char_or_byte2];
  }
  // Codes outside the range, and fonts without a per_char table, share min_bounds. This is how the
  // fixed-cell fonts give one size for all characters.
  if (!entry) return &xf->min_bounds;
  // A width of 0 is read as an entry not filled in yet. If the font carries the font server's
  // extension, the server is asked to fill it now, so characters are loaded on first use.
  if (entry->width == 0)
    for (XExtData* e = xf->ext_data; e; e = e->next)
      if (e->number == kFontServerExtension) {
        // The private data is a block whose first word is the handle, hence the extra dereference.
        kvfsvInitCharStruct(xf, code, e->private_data ? *reinterpret_cast<void**>(e->private_data) : nullptr, entry);
        break;
      }
  return entry;
}

// --- Families and records --------------------------------------------------------

int getFontRecord(const char*, void** data, int* size, void*) {
  *data = newFontRecord();
  *size = kFontRecordBaseSize;
  return 1;
}

int getFontFamily(const char*, void** data, int* size, void*) {
  auto* f = static_cast<FontFamily*>(std::calloc(1, sizeof(FontFamily)));
  // The sequence number records the family's place in the order of insertion. copyFontFamily
  // carries it along, so a family that is copied, extended and loaded again keeps its place for
  // kvListFontFamilies.
  f->sequence = FontCache->lists[kFontFamiliesList]->insertions;
  *data = f;
  *size = kFontFamilyBaseSize;
  return 1;
}

// Makes a deep copy that shares no string or member with the source, so either can be freed on its
// own. The old content of the slot is released first and must not be the source.
int copyFontFamily(const char*, void** data, int*, void* source) {
  freeFontFamily(data);
  auto* d = static_cast<FontFamily*>(std::calloc(1, sizeof(FontFamily)));
  *data = d;
  auto* s = static_cast<const FontFamily*>(source);
  if (!s) return 1;
  d->sequence = s->sequence;
  d->memberCount = s->memberCount;
  d->alias = kvStrdup(s->alias);
  // At least one slot is allocated, so members is not left to calloc's treatment of a zero count
  // when the family has no members.
  d->members = static_cast<FontFamilyMember**>(std::calloc(std::max(1, s->memberCount), sizeof(FontFamilyMember*)));
  for (int i = 0; i < s->memberCount; i++) {
    auto* m = static_cast<FontFamilyMember*>(std::calloc(1, sizeof(FontFamilyMember)));
    m->style = kvStrdup(s->members[i]->style);
    m->recordName = kvStrdup(s->members[i]->recordName);
    d->members[i] = m;
  }
  return 1;
}

int freeFontFamily(void** data) {
  if (!data || !*data) return 1;
  auto* f = static_cast<FontFamily*>(*data);
  // Each member owns its style and record name, so these go before the member, and the members
  // before their array.
  for (int i = 0; i < f->memberCount; i++) {
    std::free(f->members[i]->style);
    std::free(f->members[i]->recordName);
    std::free(f->members[i]);
  }
  std::free(f->members);
  std::free(f->alias);
  std::free(f);
  *data = nullptr;
  return 1;
}

int getFontFamilyName(const char* name, void** data, int* size, void* sequence) {
  if (!name) return 0;
  auto* e = static_cast<FontFamilyName*>(std::calloc(1, sizeof(FontFamilyName)));
  e->name = kvStrdup(name);
  // The argument is a pointer to the sequence number, read here at once, so the caller may pass
  // the address of a local. Without one the number is 0.
  e->sequence = sequence ? *static_cast<int*>(sequence) : 0;
  *data = e;
  *size = static_cast<int>(std::strlen(name)) + 9;
  return 1;
}

// Items of this list are built by getFontFamilyName through a get, and copying is refused.
int copyFontFamilyName(const char*, void**, int*, void*) { return 0; }

int freeFontFamilyName(void** data) {
  if (!data || !*data) return 0;
  auto* e = static_cast<FontFamilyName*>(*data);
  std::free(e->name);
  std::free(e);
  *data = nullptr;
  return 1;
}

// Enters a record into the font map in three stages: settle its flags and which version to store,
// load it into the record list, then add it to its family. The caller keeps ownership of record,
// though its flags and scalableName may be updated.
void loadFontRecord(FontRecord* record) {
  if (!record) return;
  if (record->screenNameCount > 0) {
    record->flags |= kFlagHasScreenNames;
    // A record is scalable when its one screen name has zeros in the size fields. With several
    // names they are taken as separate sizes, and one is chosen by point size later.
    if (record->screenNameCount == 1 && kvtScalableFontName(record->screenNames[0])) {
      record->flags |= kFlagScalable;
      kvReplaceString(&record->scalableName, record->screenNames[0]);
    }
  }
  void* work = nullptr;  // a working copy, when the stored record is not the caller's
  FontRecord* chosen = record;
  void* cached = nullptr;
  int cachedSize = 0;
  // The default entry is stored under the name kvGetFontRecord falls back on. The renaming is done
  // on a copy, so the caller's record keeps its own name.
  if (record->name && std::strcmp(record->name, kDefaultFamily) == 0) {
    copyFontRecord(nullptr, &work, nullptr, record);
    chosen = static_cast<FontRecord*>(work);
    kvReplaceString(&chosen->name, kDefaultRecord);
  } else if (getItem(kLookup, kFontRecordsList, record->name, &cached, &cachedSize, nullptr)) {
    auto* old = static_cast<FontRecord*>(cached);
    // An alias does not replace a record that already exists under its name. Nothing has been
    // allocated yet at this point, so there is nothing to release.
    if (record->aliasFor) return;
    // A second record of the same name and family is combined with the stored one, on a copy, so
    // the cached record is not altered in place. If the families differ, the new record is loaded
    // as it stands.
    if (old->family && record->family && std::strcmp(old->family, record->family) == 0) {
      copyFontRecord(nullptr, &work, nullptr, old);
      chosen = static_cast<FontRecord*>(work);
      FontMask nameAndFamily = maskOf(fmName) | maskOf(fmFamily);
      foldFontRecordDefaults(record, &record->specifiedMask, chosen, &nameAndFamily);
    }
  }
  // The load has to leave the cache with data of its own, because work is freed at the end of this
  // function and the caller may free record.
  void* data = chosen;
  int size = fontRecordSize(chosen);
  getItem(kLoad, kFontRecordsList, chosen->name, &data, &size, nullptr);
  if ((chosen->flags & kFlagFontServer) && chosen->scalableName) {
    FontRecord** link = nullptr;
    if (isFSVxlfdName(chosen->scalableName, &link) && link) {
      FontRecord* again = nullptr;
      // The record is fetched again because the link must point at the one held by the cache.
      // chosen may be the working copy, which is gone once this function returns.
      char* err = kvGetFontRecord(chosen->name, &again);
      *link = err ? nullptr : again;
      freeErrString(err);
    }
  }

  // Records without a family are gathered under the empty name, so they still get a family item.
  const char* familyName = chosen->family ? chosen->family : "";
  void* famData = nullptr;
  int famSize = 0;
  if (getItem(kGet, kFontFamiliesList, familyName, &famData, &famSize, nullptr)) {
    auto* fam = static_cast<FontFamily*>(famData);
    bool present = false;
    for (int i = 0; i < fam->memberCount && !present; i++)
      present = styleMatches(fam->members[i]->style, chosen->weight ? 1 : 0, chosen->slant ? 1 : 0);
    // The first record for a style keeps its place: when the family already has that style, this
    // record is in the record list but is not added as a member.
    if (!present) {
      // The family is extended on a private copy, which is then loaded under the same name and
      // freed, so the cached item isn't reallocated while it is in the list.
      void* copy = nullptr;
      copyFontFamily(nullptr, &copy, nullptr, fam);
      auto* f = static_cast<FontFamily*>(copy);
      char style[8];
      styleOf(chosen, style);
      auto* m = static_cast<FontFamilyMember*>(std::calloc(1, sizeof(FontFamilyMember)));
      m->style = kvStrdup(style);
      m->recordName = kvStrdup(chosen->name);
      f->members = static_cast<FontFamilyMember**>(std::realloc(f->members, sizeof(void*) * (f->memberCount + 1)));
      f->members[f->memberCount++] = m;
      // Following this alias is left to kvGetFontFamily. A record without aliasFor leaves an alias
      // set earlier unchanged.
      if (chosen->aliasFor) kvReplaceString(&f->alias, chosen->aliasFor);
      // An estimate for the cache's accounting. For a first member named "Courier-Bold" with the
      // style "b," it adds 4 + 8 + 13 + 3 = 28 to the size of the family.
      int newSize = famSize + 4 * f->memberCount + 8 + static_cast<int>(len(chosen->name) + 1 + len(style) + 1);
      getItem(kLoad, kFontFamiliesList, familyName, &copy, &newSize, nullptr);
      freeFontFamily(&copy);
    }
  }
  freeFontRecord(&work);
}

// A null return means success, including when the name is null or unknown and the default record
// was given instead. The record belongs to the cache and must not be freed by the caller.
char* kvGetFontRecord(const char* name, FontRecord** record) {
  void* data = nullptr;
  int size = 0;
  *record = nullptr;
  if (name && getItem(kLookup, kFontRecordsList, name, &data, &size, nullptr)) {
    *record = static_cast<FontRecord*>(data);
    return nullptr;
  }
  if (getItem(kGet, kFontRecordsList, kDefaultRecord, &data, &size, nullptr)) {
    *record = static_cast<FontRecord*>(data);
    return nullptr;
  }
  return getErrString(XLT("Cannot find default font record, in attempt to lookup font named"), name);
}

// Prefers the explicit print name, then the record's own name for a font server font, then a fixed
// fallback. The result is borrowed from the record or is a constant, so it is not to be freed.
const char* kvPostScriptFontName(const FontRecord* record) {
  if (record && record->postScriptPrintName && *record->postScriptPrintName) return record->postScriptPrintName;
  if (record && (record->flags & kFlagFontServer) && record->name) return record->name;
  return "Times-Roman";
}

char* kvGetFontFamily(const char* name, FontFamily** family) {
  *family = nullptr;
  FontFamily* f = name ? lookupFamily(name) : nullptr;
  // One step of aliasing is followed and no more, so aliases that point at each other can't make a
  // loop. The target goes through the same fallbacks as any other name.
  if (f && f->alias) f = lookupFamily(f->alias);
  if (!f) return getErrString(XLT("Could not find font family named"), name);
  *family = f;
  return nullptr;
}

bool kvFontMapHasFamily(const char* name) {
  void* data = nullptr;
  int size = 0;
  return name && getItem(kLookup, kFontFamiliesList, name, &data, &size, nullptr) && data;
}

// On success the caller owns the name and frees it. When an error string is returned, the name is
// null.
char* kvGetFontRecordName(const char* family, int bold, int italic, char** name) {
  *name = nullptr;
  if (!family) return getErrString(XLT("The font family name is null.."), nullptr);
  FontFamily* f = nullptr;
  if (char* err = kvGetFontFamily(family, &f)) return err;
  // A family without members leads to the default record, which also keeps the index of the last
  // member below from being -1.
  if (f->memberCount == 0) {
    *name = kvStrdup(kDefaultRecord);
    return nullptr;
  }
  // The last member is the answer when no style matches. A family holding "" and then "b," gives
  // its bold record to a request for bold italic.
  FontFamilyMember* pick = f->members[f->memberCount - 1];
  for (int i = 0; i < f->memberCount; i++)
    if (styleMatches(f->members[i]->style, bold, italic)) {
      pick = f->members[i];
      break;
    }
  *name = kvStrdup(pick->recordName);
  return nullptr;
}

namespace {
// Goes from family and style to the record by way of its name. The name stays null if the first
// step fails, and freeing null is harmless.
char* recordOf(const char* family, int bold, int italic, FontRecord** record) {
  char* name = nullptr;
  char* err = kvGetFontRecordName(family, bold, italic, &name);
  if (!err) err = kvGetFontRecord(name, record);
  std::free(name);
  return err;
}
}  // namespace

// Finds the record for the family itself and the one whose fonts are shown on the screen. They are
// the same record unless it names an alternate for X.
char* kvGetFontRecordForScreen(const char* family, int bold, int italic, int pointSize, FontRecord** base,
                               FontRecord** screen) {
  *base = *screen = nullptr;
  if (char* err = recordOf(family, bold, italic, base)) return err;
  FontRecord* r = *base;
  if (r->xAlternate) return recordOf(r->xAlternate, bold, italic, screen);
  // The alternate for large sizes applies strictly above the cutoff, and only while a font server
  // is present. With a cutoff of 24, size 24 keeps the base record and 25 takes the alternate.
  if (r->largeXAlternate && pointSize > r->toleranceHighCutoff && haveFSVServer())
    return recordOf(r->largeXAlternate, bold, italic, screen);
  *screen = r;
  return nullptr;
}

// A family is native to the output device when it is not the default or an alias, its members all
// have records, and none of them names a substitute for that device. A family without members
// passes.
int nativeFamily(const char* familyName, const FontFamily* family, int device) {
  if (!family || (familyName && std::strcmp(familyName, kDefaultFamily) == 0) || family->alias) return 0;
  for (int i = 0; i < family->memberCount; i++) {
    void* data = nullptr;
    int size = 0;
    if (!getItem(kLookup, kFontRecordsList, family->members[i]->recordName, &data, &size, nullptr)) return 0;
    auto* r = static_cast<FontRecord*>(data);
    if (device == 1 && r->postScriptAlternate) return 0;
    if (device == 3 && r->pclAlternate) return 0;
  }
  return 1;
}

// Collects names in a temporary cache list, where a name is held once, then copies them out
// sorted. The caller owns both the array and the strings.
char** kvListFontFamilies(const char* const* extra, int extraCount, int* count) {
  *count = 0;
  CacheItemOps ops{getFontFamilyName, copyFontFamilyName, freeFontFamilyName};
  int fams = kvGetCache("kvFontFams", &ops);
  CacheList* families = FontCache->lists[kFontFamiliesList];
  for (int b = 0; b < families->bucketCount; b++)
    for (CacheItem* it = families->buckets[b]; it; it = it->next) {
      auto* f = static_cast<FontFamily*>(it->data);
      if (!f || !nativeFamily(it->name, f, kvPrintDevice())) continue;
      void* data = nullptr;
      int size = 0;
      int seq = f->sequence;
      getItem(kGet, fams, it->name, &data, &size, &seq);
    }
  // The extra names are numbered from here on, after the numbers given to families. n grows even
  // if a name was in the list already, which leaves an empty slot that is skipped when copying.
  int n = families->insertions;
  for (int i = 0; i < extraCount; i++) {
    void* data = nullptr;
    int size = 0;
    getItem(kGet, fams, extra[i], &data, &size, &n);
    n++;
  }
  // The slots borrow the items of the temporary list. One more than needed is allocated so that
  // the request isn't for zero entries.
  auto** slots = static_cast<FontFamilyName**>(std::calloc(n + 1, sizeof(FontFamilyName*)));
  int filled = 0;
  CacheList* l = FontCache->lists[fams];
  for (int b = 0; b < l->bucketCount; b++)
    for (CacheItem* it = l->buckets[b]; it; it = it->next) {
      auto* e = static_cast<FontFamilyName*>(it->data);
      // The bounds test keeps a sequence number from reaching outside the slots, and the first
      // item found for a number keeps the slot.
      if (e && e->sequence >= 0 && e->sequence < n && !slots[e->sequence]) {
        slots[e->sequence] = e;
        filled++;
      }
    }
  auto** out = static_cast<char**>(std::malloc(sizeof(char*) * (filled ? filled : 1)));
  int k = 0;
  for (int i = 0; i < n; i++)
    if (slots[i]) out[k++] = kvStrdup(slots[i]->name);
  // The sort decides the order of the result. The slot order before it matters only for gathering
  // the names.
  std::qsort(out, k, sizeof(char*), AStrcmpP);
  // The list may be emptied only now, because the slots point at its items until the names have
  // been copied.
  emptyCacheList("kvFontFams");
  std::free(slots);
  *count = k;
  return out;
}

int isBaseFontSet(const char* metricsFile) {
  void* data = nullptr;
  int size = 0;
  return metricsFile && getItem(kLookup, kBaseSetNamesList, metricsFile, &data, &size, nullptr) ? 1 : 0;
}

int cacheBaseFontSetNames(int list) {
  int result = 0;
  for (const char* name : kvBaseFontSet) {
    void* data = nullptr;
    int size = 0;
    // Getting a name is enough to make it present, and presence is what isBaseFontSet asks about,
    // so the data itself is not used.
    result = getItem(kGet, list, name, &data, &size, nullptr);
  }
  return result;
}

int KelbGetFontFamilies() { return 1; }

// --- Synthetic fonts ----------------------------------------------------------------

KvFont* create_kvfont(const KvFont* model) {
  auto* f = static_cast<KvFont*>(std::calloc(1, sizeof(KvFont)));
  f->xfont = static_cast<XFontStruct*>(std::calloc(1, sizeof(XFontStruct)));
  // A shallow copy: per_char, properties and ext_data still point at the model's memory. The
  // caller must replace or clear them before the new font is freed, as getTargetFontMetrics does,
  // or freeKvFont would release them twice. The heights in the KvFont itself stay 0 until they are
  // set.
  if (model && model->xfont) *f->xfont = *model->xfont;
  f->ref_count = 1;
  f->xdisplay = Dpy;
  return f;
}

// Frees at once, whatever ref_count says. The tables in the XFontStruct are released with free, so
// this is for fonts built here and not for those the X library opened.
void freeKvFont(KvFont* font) {
  if (!font) return;
  if (font->xfont) {
    std::free(font->xfont->per_char);
    std::free(font->xfont->properties);
    releaseExtData(font->xfont->ext_data);
    std::free(font->xfont);
  }
  std::free(font);
}

int freeTargetMetrics(void** data) {
  if (!data || !*data) return 1;
  auto* tm = static_cast<TargetMetrics*>(*data);
  freeKvFont(tm->font);
  std::free(tm->encodingName);
  std::free(tm->symbolSetSelection);
  std::free(tm);
  *data = nullptr;
  return 1;
}

int copyTargetMetrics(const char*, void**, int*, void*) { return 0; }
// A nominal size for the cache's accounting, not measured from the item.
int fontMetricsSize() { return 500; }
int screenFontServerSize() { return 0; }

int extDataSize(const XExtData* chain) {
  int n = 0;
  for (; chain; chain = chain->next) n += 16;
  return n;
}

// --- Metrics items ---------------------------------------------------------------

int getTargetMetrics(const char* name, void** data, int* size, void* arg) {
  *data = nullptr;
  *size = 0;
  if (!name) return 0;
  auto* record = static_cast<FontRecord*>(arg);
  // A record served by the font server takes its metrics from there, whatever the name looks like.
  // Otherwise the name chooses the source: a "BBox" prefix for a fixed cell, or the ending .afm or
  // .tfm for a file.
  if (record && (record->flags & kFlagFontServer)) {
    void* font = kvfsvOpenFont(record->metricsFileCount ? record->metricsFiles[0] : name, TargetRes,
                               KvFSVTargetPointSize, record);
    if (!font) {
      // The server went away or refused the font: the text is measured as it would
      // be without the server, with the default record's metrics.
      FontRecord* def = nullptr;
      char* err = kvGetFontRecord(kDefaultRecord, &def);
      freeErrString(err);
      // The default record must not be a font server record itself. That check limits the call
      // below to one level, since it then can't come back to this branch.
      if (err || !def || (def->flags & kFlagFontServer) || def->metricsFileCount == 0) return 0;
      return getTargetMetrics(def->metricsFiles[0], data, size, def);
    }
    auto* tm = static_cast<TargetMetrics*>(std::calloc(1, sizeof(TargetMetrics)));
    tm->font = static_cast<KvFont*>(font);
    tm->encodingName = kvStrdup("ISOLatin1Encoding");
    // The server gives no such values here, so they are set as fractions of the size at which the
    // font was opened. A size of 100 would give an underline position of -75, a thickness of 25,
    // an x height of 225 and a capital height of 325.
    const double p = KvFSVTargetPointSize;
    tm->underlinePosition = static_cast<int>(-(p * 3.0 * 0.25));
    tm->underlineThickness = static_cast<int>(p * 0.25);
    tm->xHeight = static_cast<int>(p * 2.25);
    tm->capHeight = static_cast<int>(p * 3.25);
    *data = tm;
    return 1;
  }
  if (std::strncmp(name, "BBox", 4) == 0) return getCellFontMetrics(name, data, size, record);
  size_t n = std::strlen(name);
  // Names of up to three characters are turned away because the comparisons below look four
  // characters back from the end.
  if (n <= 3) return 0;
  TargetMetrics* tm = nullptr;
  int ok = 0;
  if (std::strcmp(name + n - 4, ".afm") == 0)
    ok = getAfmMetrics(name, &tm, size, record ? record->encodingFile : nullptr);
  else if (std::strcmp(name + n - 4, ".tfm") == 0)
    ok = getTfmMetrics(name, &tm, size, record ? record->encodingName : nullptr);
  *data = tm;
  return ok;
}

int getCellFontMetrics(const char* description, void** data, int* size, void* arg) {
  // These values remain for the numbers the description doesn't give, since sscanf stops at the
  // first one it can't read. A bare "BBox" uses all of them.
  int v[8] = {1000, 1000, 1000, 0, 0, -150, 50, 450};
  if (std::strcmp(description, "BBox") != 0)
    std::sscanf(description + 4, " ( %d , %d , %d , %d , %d  %d %d %d ) ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                &v[6], &v[7]);
  TargetMetrics* tm = newTargetMetrics();
  XFontStruct* x = tm->font->xfont;
  auto* record = static_cast<FontRecord*>(arg);
  int scalable = 0;
  void* screen = nullptr;
  XFontStruct* sx = nullptr;
  // The range of character codes is borrowed from the family's plain screen font at 12 points, so
  // that printer and screen agree on which codes exist. Without such a font the fixed range below
  // is used.
  if (record && record->family && getKvFontStruct(record->family, 12, 0, 0, &scalable, &screen))
    sx = kvtScreen().screenXFont(screen);
  if (sx) {
    x->min_char_or_byte2 = sx->min_char_or_byte2;
    x->max_char_or_byte2 = sx->max_char_or_byte2;
    x->min_byte1 = sx->min_byte1;
    x->max_byte1 = sx->max_byte1;
  } else {
    x->min_char_or_byte2 = 0;
    x->max_char_or_byte2 = 225;
    x->min_byte1 = 0;
    x->max_byte1 = 255;
  }
  // The order is width, box width, box height, left edge, bottom edge. For "BBox
  // (600,700,900,0,-200 -100 50 450)" the bearings are 0 and 700, the ascent is 900 - 200 = 700
  // and the descent is 200. There is no per_char table, so getCharStruct gives this cell for every
  // code.
  setBounds(&x->min_bounds, v[3], v[1] + v[3], v[0], v[2] + v[4], -v[4]);
  x->max_bounds = x->min_bounds;
  setFontHeights(tm->font, v[2] + v[4], -v[4]);
  tm->underlinePosition = v[5];
  tm->underlineThickness = v[6];
  tm->xHeight = v[7];
  *data = tm;
  *size = fontMetricsSize();
  return 1;
}

int getScreenMetrics(const char* xlfd, void** data, int* size, void*) {
  void* font = kvtScreen().loadQueryFontTrapped(Dpy, xlfd);
  // A failure leaves no item, and kvGetScreenMetrics then supplies its fallback.
  if (!font) return 0;
  auto* sm = static_cast<ScreenMetrics*>(std::calloc(1, sizeof(ScreenMetrics)));
  sm->font = font;
  *data = sm;
  *size = 0;
  return 1;
}

int freeScreenMetrics(void** data) {
  if (!data || !*data) return 1;
  auto* sm = static_cast<ScreenMetrics*>(*data);
  // The font goes back through the screen hooks that loaded it, while the buffers and the
  // structure are plain heap memory.
  if (sm->font) kvtScreen().freeFont(Dpy, sm->font);
  std::free(sm->buffer1);
  std::free(sm->buffer2);
  std::free(sm);
  *data = nullptr;
  return 1;
}

int copyScreenMetrics(const char*, void**, int*, void*) { return 0; }

int getReferenceCellStruct(const char* description, void** data, int* size, void*) {
  // The description is width, ascent and descent. Fields that can't be read keep these values, so
  // "8 12" gives a width of 8, an ascent of 12 and a descent of 3.
  int w = 7, a = 13, d = 3;
  if (description) std::sscanf(description, "%d %d %d", &w, &a, &d);
  KvFont* f = create_kvfont(nullptr);
  XFontStruct* x = f->xfont;
  x->min_char_or_byte2 = 32;
  x->max_char_or_byte2 = 255;
  x->default_char = 20;
  // Both bearings are 0 and there is no per_char table, so each code has the same advance and no
  // ink extent.
  setBounds(&x->min_bounds, 0, 0, w, a, d);
  x->max_bounds = x->min_bounds;
  setFontHeights(f, a, d);
  *data = f;
  *size = kReferenceCellSize;
  return 1;
}

int freeReferenceCellStruct(void** data) {
  if (!data || !*data) return 1;
  freeKvFont(static_cast<KvFont*>(*data));
  *data = nullptr;
  return 1;
}

int copyReferenceCellStruct(const char*, void**, int*, void*) { return 0; }

namespace {
// A get of one list's item, or the layer's error string naming it (out then null).
template <typename T>
char* getOrError(int list, const char* name, void* arg, T** out, const char* message) {
  void* data = nullptr;
  int size = 0;
  if (!getItem(kGet, list, name, &data, &size, arg)) {
    *out = nullptr;
    return getErrString(XLT(message), name);
  }
  *out = static_cast<T*>(data);
  return nullptr;
}
}  // namespace

// The item is found by file name alone. The record is passed along for getTargetMetrics to use
// when the item has to be built.
char* kvGetTargetMetrics(const char* fileName, FontRecord* record, TargetMetrics** metrics) {
  return getOrError(kTargetMetricsList, fileName, record, metrics, "Could not find target metrics file named");
}

// This returns null in every case, because a missing font is replaced by the fallback. Callers
// still free the result like other error strings, and freeing null does nothing.
char* kvGetScreenMetrics(const char* xlfd, void* arg, ScreenMetrics** metrics) {
  void* data = nullptr;
  int size = 0;
  if (getItem(kGet, kScreenMetricsList, xlfd, &data, &size, arg)) {
    *metrics = static_cast<ScreenMetrics*>(data);
    return nullptr;
  }
  // The main font and the resolution are read on the first failure and kept from then on, so
  // KvDlgMainFont has to be set before the first name that can fail.
  if (!fallbackScreenMetrics) {
    fallbackScreenMetrics = static_cast<ScreenMetrics*>(std::calloc(1, sizeof(ScreenMetrics)));
    fallbackScreenMetrics->font = KvDlgMainFont;
    fallbackScreenMetrics->resolution = ScreenRes;
  }
  *metrics = fallbackScreenMetrics;
  return nullptr;
}

char* kvGetReferenceCellStruct(const char* description, KvFont** cell) {
  return getOrError(kReferenceCellsList, description, nullptr, cell, "Could not find reference cell named");
}

char* kvGetLetterformImage(const char* key, void* arg, void** letterform) {
  return getOrError(kLetterformsList, key, arg, letterform, "Could not find letterform named");
}

// Pixmaps and images share one list and one set of keys.
char* kvGetLetterformPixmap(const char* key, void* arg, void** letterform) {
  return kvGetLetterformImage(key, arg, letterform);
}

// Gives printer metrics scaled to a size and resolution, cached by all five arguments. size counts
// ten-thousandths of a point, so 12 points is 120000. The result belongs to the cache.
int kvGetDpiTargetFontMetrics(const char* family, int bold, int italic, int size, int resolution,
                              TargetFontMetrics** out) {
  *out = nullptr;
  if (!family) return 0;
  // The whole family name goes into the key: two names alike in their first few
  // hundred characters must not share an item.
  const std::string key = std::string(family) + " " + std::to_string(size) + " " + std::to_string(bold) + " " +
                          std::to_string(italic) + " " + std::to_string(resolution);
  // The request lives on the stack and borrows family. That is enough, because
  // getTargetFontMetrics reads it during the get and stores only values taken from it.
  TargetFontRequest request{resolution, family, bold, italic, size};
  void* data = nullptr;
  int itemSize = 0;
  if (!getItem(kGet, kTargetFontMetricsList, key.c_str(), &data, &itemSize, &request)) return 0;
  auto* tfm = static_cast<TargetFontMetrics*>(data);
  int stamp = kickOutCounterValue(kTargetMetricsList);
  // The item points at unscaled metrics that another list owns. When that list's counter has
  // moved, the pointer may refer to an item that is gone, so it is looked up again. The scaled
  // values already computed are kept.
  if (tfm->kickOutStamp != stamp) {
    tfm->kickOutStamp = stamp;
    FontRecord* record = nullptr;
    char* err = recordOf(family, bold, italic, &record);
    TargetMetrics* tm = nullptr;
    if (!err && record->metricsFileCount == 0) return 0;
    if (!err) err = kvGetTargetMetrics(record->metricsFiles[0], record, &tm);
    if (err) {
      freeErrString(err);
      return 0;
    }
    tfm->unscaled = tm;
  }
  *out = tfm;
  return 1;
}

int kvGetTargetFontMetrics(const char* family, int bold, int italic, int size, TargetFontMetrics** out) {
  // At 1000 dots per inch the scaled values come out in thousandths of an inch.
  return kvGetDpiTargetFontMetrics(family, bold, italic, size, 1000, out);
}

int kvGetTargetFontMetrics300(const char* family, int bold, int italic, int size, TargetFontMetrics** out) {
  return kvGetDpiTargetFontMetrics(family, bold, italic, size, 300, out);
}

namespace {
// The printer metrics of a family and style, through the record's first metrics file.
TargetMetrics* familyTargetMetrics(const char* family, int bold, int italic) {
  FontRecord* record = nullptr;
  char* err = recordOf(family, bold, italic, &record);
  TargetMetrics* tm = nullptr;
  // A record without metrics files leaves both the error and the metrics null, so the caller gets
  // null just as it does after a failure.
  if (!err && record->metricsFileCount > 0) err = kvGetTargetMetrics(record->metricsFiles[0], record, &tm);
  freeErrString(err);
  return err ? nullptr : tm;
}
}  // namespace

// The font handed out is part of a cached item, so the caller must not free it or keep it beyond
// the life of that item.
int getPFontStruct(const char* family, int bold, int italic, KvFont** font) {
  if (!family || !font) return 0;
  *font = nullptr;
  TargetMetrics* tm = familyTargetMetrics(family, bold, italic);
  if (!tm) return 0;
  *font = tm->font;
  return 1;
}

// Returns 1 as soon as a name can be formed. If the X font for it can't be loaded, the font is the
// one held by the fallback metrics, so success does not mean the requested face was found.
int getKvFontStruct(const char* family, int pointSize, int bold, int italic, int* scalable, void** font) {
  if (!family || !scalable || !font) return 0;
  *scalable = 0;
  *font = nullptr;
  FontRecord* base = nullptr;
  char* name = getKvFontStructXLFD(family, pointSize, bold, italic, scalable, &base);
  if (!name) return 0;
  ScreenMetrics* sm = nullptr;
  freeErrString(kvGetScreenMetrics(name, nullptr, &sm));
  kvtFreeXLFD(name);
  *font = sm ? sm->font : nullptr;
  return 1;
}

// --- Target metrics at a size ------------------------------------------------------

int getTargetFontMetrics(const char*, void** data, int* size, void* arg) {
  auto* req = static_cast<TargetFontRequest*>(arg);
  if (!req) return 0;
  TargetMetrics* unscaled = familyTargetMetrics(req->family, req->bold, req->italic);
  if (!unscaled) return 0;
  XFontStruct* ux = unscaled->font->xfont;
  // The limits are unsigned in XFontStruct, so they are widened before subtracting. A reversed
  // range then gives a count of 0 or less and is rejected below, instead of wrapping to a huge
  // table. Columns 32 to 255 in one row give 1 and 224.
  long rows = long(ux->max_byte1) - long(ux->min_byte1) + 1;
  long cols = long(ux->max_char_or_byte2) - long(ux->min_char_or_byte2) + 1;
  if (rows <= 0 || cols <= 0) return 0;
  auto* tfm = static_cast<TargetFontMetrics*>(std::calloc(1, sizeof(TargetFontMetrics)));
  tfm->resolution = req->resolution;
  tfm->unscaled = unscaled;
  tfm->kickOutStamp = kickOutCounterValue(kTargetMetricsList);
  auto* scaled = static_cast<TargetMetrics*>(std::calloc(1, sizeof(TargetMetrics)));
  scaled->font = create_kvfont(unscaled->font);
  XFontStruct* sx = scaled->font->xfont;
  // These pointers were copied from the unscaled font and still belong to it. Clearing them avoids
  // a double release, and without ext_data getCharStruct won't ask the font server to write
  // unscaled values into this table.
  sx->ext_data = nullptr;
  sx->properties = nullptr;
  sx->n_properties = 0;
  // The zeroed widths mark the characters as not scaled yet. targetCharStructFill does each one
  // when it is first asked for, so a large font costs little to set up.
  sx->per_char = static_cast<XCharStruct*>(std::calloc(rows * cols, sizeof(XCharStruct)));
  tfm->scaled = scaled;
  // 120000 becomes 12 points. The scaling lambda below reads this field and the resolution, so
  // both must be set before its first use.
  tfm->pointSize = static_cast<float>(req->size / 10000.0);
  auto p = [&](int v) { return mToPix(v, tfm->pointSize, tfm->resolution); };
  setFontHeights(scaled->font, p(unscaled->font->ascent), p(unscaled->font->descent));
  // The bounds came over with the structure copy and are scaled in place, which must happen
  // exactly once.
  for (XCharStruct* c : {&sx->min_bounds, &sx->max_bounds})
    setBounds(c, p(c->lbearing), p(c->rbearing), p(c->width), p(c->ascent), p(c->descent));
  scaled->underlinePosition = p(unscaled->underlinePosition);
  scaled->underlineThickness = p(unscaled->underlineThickness);
  scaled->xHeight = p(unscaled->xHeight);
  tfm->initCharMetrics = initTargetCharMetrics;
  // For a font with one row, these fields give direct access to the table by code minus firstCode.
  // The pointer is borrowed from the scaled font and is not freed separately. Entries may still be
  // unfilled.
  if (sx->max_byte1 == 0) {
    tfm->oneByteBoxes = sx->per_char;
    tfm->firstCode = sx->min_char_or_byte2;
    tfm->codeCount = static_cast<uint32_t>(cols);
  }
  *data = tfm;
  *size = 0;
  return 1;
}

// Scales one character from the unscaled font into the scaled one. Both have the same code range,
// but a fixed-cell font has no per_char table, so its single cell is copied into the entry of each
// code asked for.
int initTargetCharMetrics(unsigned short code, TargetFontMetrics* tfm) {
  const XCharStruct* s = getCharStruct(code, tfm->unscaled->font->xfont);
  XCharStruct* d = getCharStruct(code, tfm->scaled->font->xfont);
  auto p = [&](int v) { return mToPix(v, tfm->pointSize, tfm->resolution); };
  setBounds(d, p(s->lbearing), p(s->rbearing), p(s->width), p(s->ascent), p(s->descent));
  return 1;
}

// The fast path to a scaled character, with the same fallback to min_bounds as getCharStruct. In a
// font with rows and columns from 33 to 126, code 0x2221 has row 34 and column 33, so its index is
// 33 + 1 * 94 - 33 = 94.
XCharStruct* targetCharStructFill(unsigned short code, TargetFontMetrics* tfm) {
  XFontStruct* x = tfm->scaled->font->xfont;
  unsigned lo = code & 255, hi = (code >> 8) & 255;
  XCharStruct* entry = &x->min_bounds;
  if (x->per_char && lo >= x->min_char_or_byte2 && lo <= x->max_char_or_byte2) {
    if (x->max_byte1 == 0)
      entry = &x->per_char[lo - x->min_char_or_byte2];
    else if (hi >= x->min_byte1 && hi <= x->max_byte1)
      entry = &x->per_char[lo + (hi - x->min_byte1) * (x->max_char_or_byte2 - x->min_char_or_byte2 + 1) -
                           x->min_char_or_byte2];
  }
  // A width of 0 means not scaled yet. A character whose scaled width really is 0 is computed
  // again at each call, with the same result.
  if (entry->width == 0) tfm->initCharMetrics(code, tfm);
  return entry;
}

int freeTargetFontMetrics(void** data) {
  if (!data || !*data) return 0;
  auto* tfm = static_cast<TargetFontMetrics*>(*data);
  // Only the scaled metrics are owned. The unscaled ones belong to the printer metrics list and
  // are left alone.
  void* scaled = tfm->scaled;
  freeTargetMetrics(&scaled);
  std::free(tfm);
  *data = nullptr;
  return 1;
}

int copyTargetFontMetrics(const char*, void**, int*, void*) { return 0; }
int getScreenFontMetrics(const char*, void**, int*, void*) { return 0; }
int copyScreenFontMetrics(const char*, void**, int*, void*) { return 0; }
int freeScreenFontMetrics(void**) { return 1; }

// Gives the width and both bearings in thousandths of an inch for a size in whole points: a width
// of 500 at 12 points gives 83. Unlike getCharStruct, it checks the high byte for single-row fonts
// too and doesn't ask the font server to fill an empty entry.
int scaledCharWid(unsigned short code, const XFontStruct* x, int pointSize, int* lbearing, int* rbearing) {
  unsigned lo = code & 255, hi = (code >> 8) & 255;
  const XCharStruct* c = &x->min_bounds;
  if (x->per_char && hi >= x->min_byte1 && hi <= x->max_byte1 && lo >= x->min_char_or_byte2 &&
      lo <= x->max_char_or_byte2)
    c = &x->per_char[lo + (hi - x->min_byte1) * (x->max_char_or_byte2 - x->min_char_or_byte2 + 1) -
                     x->min_char_or_byte2];
  double size = pointSize;
  *lbearing = mToMils(c->lbearing, size);
  *rbearing = mToMils(c->rbearing, size);
  return mToMils(c->width, size);
}

// --- Encodings -----------------------------------------------------------------------

namespace {
bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A keyword at the start of a line followed by a blank, tab, CR or (when lf) a line
// feed or the end of the line.
bool keywordLine(const char* line, const char* kw, bool lf) {
  // The character after the keyword is checked as well, so that a longer word starting with the
  // same letters doesn't pass. Reading it is valid because the comparison has shown the line to be
  // at least that long.
  size_t n = std::strlen(kw);
  if (std::strncmp(line, kw, n) != 0) return false;
  char c = line[n];
  return isLineBlank(c) || (lf && (c == '\n' || c == '\0'));
}

void releaseData(void** data) {
  std::free(*data);
  *data = nullptr;
}
}  // namespace

// Takes the next pair from a metrics line, writing terminators into the line itself. From "C 65 ;
// WX 722 ; N A ;" the calls give C with 65, WX with 722 and N with A, then 0. Key and value point
// into the line and last only as long as its buffer.
int getKeyVal(char** cursor, char** key, char** value) {
  char* p = *cursor;
  while (isLineBlank(*p)) p++;
  if (*p == '\n' || *p == '\0') return 0;
  *key = p;
  while (*p && !isLineBlank(*p) && *p != '\n') p++;
  // This must be noted before the next statement overwrites the character with a terminator. A key
  // at the very end of the line has no value and ends the parsing.
  bool lineEnd = *p == '\n' || *p == '\0';
  if (*p) *p++ = '\0';
  if (lineEnd) {
    *cursor = p;
    return 0;
  }
  while (isLineBlank(*p)) p++;
  if (*p == '\n' || *p == '\0') {
    *cursor = p;
    return 0;
  }
  *value = p;
  while (*p && *p != ';' && *p != '\n') p++;
  char* end = p;
  while (end > *value && isLineBlank(end[-1])) end--;
  // The separator is tested before the terminator is written. With no blank before the semicolon,
  // end and p are the same position, and writing first would make the line seem finished.
  if (*p) {
    *end = '\0';
    p++;
  } else {
    *end = '\0';
  }
  *cursor = p;
  return 1;
}

// Maps a scheme name to the cache list that holds its pairs of glyph name and code. Known schemes
// have fixed lists and are matched by prefix, a null scheme counts as font-specific, and any other
// name gets a list of its own.
int getEncodingType(const char* scheme) {
  if (!scheme) return kFontSpecificList;
  static constexpr struct { const char* name; int list; } kKnown[] = {
      {"ISOLatin1Encoding", kISOLatin1List}, {"KvDingbatsEncoding", kDingbatsList},
      {"FontSpecific", kFontSpecificList}, {"AdobeStandardEncoding", kAdobeStandardList}};
  for (const auto& k : kKnown)
    if (std::strncmp(scheme, k.name, std::strlen(k.name)) == 0) return k.list;
  CacheItemOps ops{getEncodingPair, copyEncodingPair, freeEncodingPair};
  return kvGetCache(scheme, &ops);
}

// The item itself is only the scheme's name. Reading the file also loads its glyph codes into the
// list of that scheme, so this must have run before kvGetCharacterCode can find anything from the
// file.
int getEncoding(const char* fileName, void** data, int* size, void*) {
  FILE* f = getFontmetricsFile(fileName);
  *data = nullptr;
  *size = 0;
  if (!f) return 0;
  char line[257];
  bool chars = false, haveScheme = false;
  std::string scheme;
  int list = -1;
  int ok = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (!chars) {
      if (keywordLine(line, "EncodingScheme", false)) {
        // 14 is the length of the keyword just matched.
        char* p = line + 14;
        while (isLineBlank(*p)) p++;
        char* e = p;
        while (*e && !isLineBlank(*e) && *e != '\n') e++;
        scheme.assign(p, e);
        // A later scheme line replaces an earlier one, so the string written before is released
        // first.
        std::free(*data);
        writeCharStrType(data, scheme.c_str(), size);
        list = getEncodingType(scheme.c_str());
        haveScheme = true;
      } else if (keywordLine(line, "StartCharMetrics", true)) {
        chars = true;
      }
      continue;
    }
    if (keywordLine(line, "EndCharMetrics", true) || std::strncmp(line, "EndFont", 7) == 0) {
      // Success is recorded only at the closing line. A file that stops earlier fails, though
      // pairs loaded up to then stay in their list.
      ok = 1;
      break;
    }
    const char *code = nullptr, *glyph = nullptr;
    char* cursor = line;
    char *key, *value;
    while (getKeyVal(&cursor, &key, &value)) {
      // Both pointers refer to text inside line, so they are used up before the next line is read.
      if (!std::strcmp(key, "C")) code = value;
      else if (!std::strcmp(key, "N")) glyph = value;
    }
    if (!code || !glyph) continue;
    if (!haveScheme) break;  // character lines before any scheme: a failed file
    int32_t c = std::atoi(code);
    // The pair is passed as the address of a local. copyEncodingPair reads the integer from it, so
    // the cached code doesn't depend on this variable.
    void* src = &c;
    int sz = 4;
    if (list > 0) getItem(kLoad, list, glyph, &src, &sz, nullptr);
  }
  closeFile(f);
  if (!haveScheme) {
    releaseData(data);
    *size = 0;
    return ok;
  }
  return ok;
}

int copyEncoding(const char*, void** data, int* size, void* source) {
  if (!data || !source) return 0;
  std::free(*data);
  return writeCharStrType(data, static_cast<const char*>(source), size);
}

int freeEncoding(void** data) {
  if (!data || !*data) return 0;
  releaseData(data);
  return 1;
}

// A pair can't be built from a glyph name, so asking for an unknown glyph fails. Pairs enter the
// lists through the loads in getEncoding.
int getEncodingPair(const char*, void**, int*, void*) { return 0; }

int copyEncodingPair(const char*, void** data, int* size, void* source) {
  writeIntegerType(data, source ? *static_cast<int32_t*>(source) : 0, size);
  return 1;
}

int freeEncodingPair(void** data) {
  if (data && *data) releaseData(data);
  return 1;
}

// The code points into the cached pair and must not be freed. On failure it is null and the
// returned string belongs to the caller.
char* kvGetCharacterCode(const char* scheme, const char* glyph, int** code) {
  void* data = nullptr;
  int size = 0;
  if (!getItem(kGet, getEncodingType(scheme), glyph, &data, &size, nullptr)) {
    *code = nullptr;
    return getErrString(XLT("Could not find character code in encoding"), scheme);
  }
  *code = static_cast<int*>(data);
  return nullptr;
}

const char* kvGetEncodingNameFromFile(const char* fileName) {
  void* data = nullptr;
  int size = 0;
  // The get reads the file if it isn't cached yet, which fills the list of its scheme as well.
  // kvGetEncodingMap depends on that effect.
  if (!getItem(kGet, kFontEncodingList, fileName, &data, &size, nullptr)) return nullptr;
  return static_cast<const char*>(data);
}

const char* kvGetEncodingName(const char* family) {
  FontRecord* r = nullptr;
  // The plain face is taken to speak for the whole family.
  char* err = recordOf(family, 0, 0, &r);
  freeErrString(err);
  const char* enc = err || !r ? nullptr : r->encodingFile;
  if (!enc) return "iso8859-1";
  if (!std::strcmp(enc, "ymb.afm") || !std::strcmp(enc, "zpd.enc") || !std::strcmp(enc, "unspecified"))
    return "unspecified";
  if (!std::strcmp(enc, "bics.enc")) return "bics-1";
  if (!std::strcmp(enc, "tmr.afm")) return "adobe-fontspecific";
  return "iso8859-1";
}

// Builds a table from codes of the source encoding to codes of the target, joined by glyph name.
// If A is 65 in one and 193 in the other and first is 32, codes[33] is 193. The map stays null on
// failure, and otherwise is released with kvFreeEncodingMap.
void kvGetEncodingMap(const char* sourceFile, const char* targetFile, EncodingMap** map) {
  *map = nullptr;
  // Both files are read before the lists are used, because reading them is what fills the lists.
  const char* from = kvGetEncodingNameFromFile(sourceFile);
  const char* to = kvGetEncodingNameFromFile(targetFile);
  if (!from || !to) return;
  CacheList* src = FontCache->lists[getEncodingType(from)];
  int target = getEncodingType(to);
  // Starting from reversed limits makes an empty source list show up as first greater than last,
  // which ends the work below.
  int first = INT_MAX, last = INT_MIN;
  for (int b = 0; b < src->bucketCount; b++)
    for (CacheItem* it = src->buckets[b]; it; it = it->next)
      if (it->data) {
        int c = *static_cast<int32_t*>(it->data);
        first = std::min(first, c), last = std::max(last, c);
      }
  // Character codes are 16-bit: a file whose codes span more than that makes no map
  // (it would otherwise ask for a table of up to 2^32 entries).
  if (first > last || int64_t(last) - first >= kMaxEncodingMapSpan) return;
  auto* m = static_cast<EncodingMap*>(std::calloc(1, sizeof(EncodingMap)));
  m->first = first;
  m->last = last;
  size_t n = size_t(int64_t(last) - first + 1);
  m->codes = static_cast<int32_t*>(std::malloc(n * sizeof(int32_t)));
  // -1 marks a source code whose glyph the target lacks, as well as the gaps between codes.
  std::fill(m->codes, m->codes + n, -1);
  for (int b = 0; b < src->bucketCount; b++)
    for (CacheItem* it = src->buckets[b]; it; it = it->next) {
      if (!it->data) continue;
      void* data = nullptr;
      int size = 0;
      if (getItem(kGet, target, it->name, &data, &size, nullptr))
        m->codes[*static_cast<int32_t*>(it->data) - first] = *static_cast<int32_t*>(data);
    }
  *map = m;
}

void kvFreeEncodingMap(EncodingMap* map) {
  if (!map) return;
  std::free(map->codes);
  std::free(map);
}

// --- X font names ---------------------------------------------------------------------

namespace {
// The text after the nth hyphen of a well-formed name, or null.
const char* afterHyphen(const char* name, int nth) {
  // Names that aren't well formed are refused, so a field number has the same meaning in each name
  // accepted. In "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1" the text after hyphen
  // 7 begins with 13, and after hyphen 13 it is "iso8859-1".
  if (!kvtWellFormedXLFD(name)) return nullptr;
  int count = 0;
  for (const char* p = name; *p; p++)
    if (*p == '-' && ++count == nth) return p + 1;
  return nullptr;
}

int fieldNumber(const char* name, int nth) {
  const char* p = afterHyphen(name, nth);
  // atoi stops at the next hyphen. An empty or non-numeric field gives 0, the same as a malformed
  // name.
  return p ? std::atoi(p) : 0;
}

char* newNameBuffer() { return static_cast<char*>(std::calloc(kXlfdBufferSize, 1)); }

void copyName(char* out, const char* name) {
  std::strncpy(out, name, kXlfdBufferSize - 1);
  // strncpy writes no terminator when the name fills the space, so the last byte is set here.
  out[kXlfdBufferSize - 1] = '\0';
}
}  // namespace

int kvtWellFormedXLFD(const char* name) {
  if (!name) return 0;
  int n = 0;
  for (const char* p = name; *p; p++) n += *p == '-';
  // A full X font name has 14 fields, each opened by a hyphen. Wildcards and field contents are
  // not examined.
  return n == 14 ? 1 : 0;
}

int kvtScalableFontName(const char* name) {
  if (!kvtWellFormedXLFD(name)) return 0;
  size_t n = std::strlen(name);
  int hyphens = 0, zeros = 0;
  // The condition keeps the two characters looked at after a hyphen inside the name, and adding to
  // i avoids an unsigned wrap for short names.
  for (size_t i = 0; i + 2 < n; i++) {
    if (name[i] != '-') continue;
    hyphens++;
    // The three fields are pixel size, point size and average width. All must be a lone 0, as in
    // "-misc-x-medium-r-normal--0-0-0-0-m-0-iso8859-1". The resolution fields are not tested.
    if ((hyphens == 7 || hyphens == 8 || hyphens == 12) && name[i + 1] == '0' && name[i + 2] == '-') zeros++;
  }
  return zeros == 3 ? 1 : 0;
}

const char* kvtXLFDencodingName(const char* name) {
  const char* p = afterHyphen(name, 13);
  return p && *p ? p : nullptr;
}

int wildCardsPresent(const char* name) { return name && (std::strchr(name, '*') || std::strchr(name, '?')) ? 1 : 0; }
int pixelHeight(const char* name) { return fieldNumber(name, 7); }
int kvtDecipointSize(const char* name) { return fieldNumber(name, 8); }
// Names hold the size in tenths of a point, so 12 matches a field of 120.
int samePointsize(int pointSize, const char* name) { return pointSize * 10 == kvtDecipointSize(name) ? 1 : 0; }

// Writes the point size and both resolutions into fields 8 to 10 and copies the rest. At 12 points
// and 75 dots per inch, "--0-0-0-0-m-0-" becomes "--0-120-75-75-m-0-". out must hold
// kXlfdBufferSize bytes, and a longer result is cut short.
void kvtFormScalableName(const char* scalable, int pointSize, int resolution, const double* matrix, char* out) {
  char* o = out;
  char* const end = out + kXlfdBufferSize - 1;  // room for 256 characters
  int hyphens = 0;
  const char* p = scalable;
  while (*p && o < end) {
    if (*p != '-') {
      *o++ = *p++;
      continue;
    }
    hyphens++;
    if (hyphens < 8 || hyphens > 10) {
      *o++ = *p++;
      continue;
    }
    char field[128];
    if (hyphens == 8 && matrix) {
      std::snprintf(field, sizeof field, "-[%.4f %.4f %.4f %.4f]", pointSize * matrix[0], pointSize * matrix[1],
                    pointSize * matrix[2], pointSize * matrix[3]);
      // Minus signs inside the matrix are written as tildes, because a hyphen would start a new
      // field. The scan begins after the hyphen that opens this field.
      for (char* q = field + 1; *q; q++)
        if (*q == '-') *q = '~';
    } else {
      std::snprintf(field, sizeof field, "-%d", hyphens == 8 ? pointSize * 10 : resolution);
    }
    for (const char* f = field; *f && o < end; f++) *o++ = *f;
    // The old content of the field is skipped up to the next hyphen, so it may be of any length.
    p++;
    while (*p && *p != '-') p++;
  }
  *o = '\0';
}

// Ownership depends on the outcome. A scalable name is a new buffer for the caller to free, while
// a fixed size is a pointer into the cached record and must not be freed, so check scalable first.
char* kvGetXLFD(const char* family, int bold, int italic, int pointSize, int* exact, int* scalable) {
  *exact = *scalable = 0;
  FontRecord *base = nullptr, *r = nullptr;
  char* err = kvGetFontRecordForScreen(family, bold, italic, pointSize, &base, &r);
  if (err) {
    freeErrString(err);
    return nullptr;
  }
  if (r->screenNameCount <= 0) return nullptr;
  if (r->flags & kFlagScalable) {
    char* out = newNameBuffer();
    kvtFormScalableName(r->screenNames[0], pointSize, ScreenRes, nullptr, out);
    *exact = *scalable = 1;
    return out;
  }
  const int want = pointSize * 10;
  // The largest size below the wanted one is preferred, and the smallest of all serves if there is
  // none. With 100, 140 and 240 in the list, both 12 and 8 points give the name with 100.
  int below = -1, smallest = -1;
  for (int i = 0; i < r->screenNameCount; i++) {
    int d = kvtDecipointSize(r->screenNames[i]);
    if (d == want) {
      *exact = 1;
      return r->screenNames[i];
    }
    if (d < want && (below < 0 || d > kvtDecipointSize(r->screenNames[below]))) below = i;
    if (smallest < 0 || d < kvtDecipointSize(r->screenNames[smallest])) smallest = i;
  }
  if (below >= 0) return r->screenNames[below];
  return smallest >= 0 ? r->screenNames[smallest] : nullptr;
}

// Chooses a name much as kvGetXLFD does, but the result is in each case a new buffer, to be
// released with kvtFreeXLFD. base receives the record of the family itself, which may differ from
// the one that supplied the name.
char* getKvFontStructXLFD(const char* family, int pointSize, int bold, int italic, int* scalable,
                          FontRecord** base) {
  if (!family || !scalable || !base) return nullptr;
  *scalable = 0;
  FontRecord* r = nullptr;
  char* err = kvGetFontRecordForScreen(family, bold, italic, pointSize, base, &r);
  if (err) {
    freeErrString(err);
    return nullptr;
  }
  if (r->screenNameCount <= 0) return nullptr;
  char* out = newNameBuffer();
  if (r->flags & kFlagScalable) {
    kvtFormScalableName(r->scalableName, pointSize, ScreenRes, nullptr, out);
  } else {
    const int want = pointSize * 10;
    // -1 means none found. An exact match copies its name at once and sets below to -2, which ends
    // the loop and makes the choices after it do nothing. Otherwise the nearest smaller size wins
    // over any larger one: with 100 and 130 listed, 12 points takes 100.
    int below = -1, above = -1;
    for (int i = 0; i < r->screenNameCount && below != -2; i++) {
      int d = kvtDecipointSize(r->screenNames[i]);
      if (d == want) {
        copyName(out, r->screenNames[i]);
        below = -2;
      } else if (d < want && (below < 0 || want - d < want - kvtDecipointSize(r->screenNames[below]))) {
        below = i;
      } else if (d > want && (above < 0 || d - want < kvtDecipointSize(r->screenNames[above]) - want)) {
        above = i;
      }
    }
    if (below >= 0) copyName(out, r->screenNames[below]);
    else if (below == -1 && above >= 0) copyName(out, r->screenNames[above]);
    else if (below == -1) {
      std::free(out);
      return nullptr;
    }
  }
  *scalable = (r->flags & kFlagScalable) ? 1 : 0;
  return out;
}

void kvtFreeXLFD(char* name) { std::free(name); }
