// Engine utilities: ranges, comparisons, the name hash and test, number reading and
// symbols, separators, borders, protection and object sizes.
#include "ssutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "attrpool.h"
#include "datefuncs.h"
#include "errcodes.h"
#include "kvsafefile.h"
#include "names.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rngtest.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "undo.h"
#include "verify.h"
#include "xlt.h"
#include "zarray.h"

// Supplies small helpers that the engine's other parts call singly: range arithmetic, text
// comparison, name checks, number and date reading, cell protection and object sizes. Most keep no
// state, but the number symbols are shared: ssGetUTsym caches the host's set, a document holds its
// own copy, and LoadForeignChars points the context at that copy and derives the separators from
// it. The parsers take the symbols through a global pointer that is set just for the call. The
// character below is shared by all documents, so the last LoadForeignChars decides it.
char commentChar = ';';

// ---- ranges -------------------------------------------------------------------------

int RngSize(SSX*, const Rng* r) {
  // Both ends count, so one cell has size 1, and rows 0 to 9 by columns 0 to 2 on one sheet give
  // 30. The range must be in order.
  return (r->col2 - r->col1 + 1) * (r->row2 - r->row1 + 1) * (r->sheet2 - r->sheet1 + 1);
}

// Takes the first corner and ignores the rest of the range.
int RngToCoord(SSX*, const Rng* r, Coord* out) {
  out->row = r->row1;
  out->col = r->col1;
  out->sheet = r->sheet1;
  return r->sheet1;
}

int RangeToCell(SSX* ctx, const Rng* r, Coord* out) { return RngToCoord(ctx, r, out); }

Rng* CoordToRng(SSX*, const Coord* c, Rng* out) {
  *out = Rng{c->row, c->row, c->col, c->sheet, c->col, c->sheet};
  return out;
}

// Each axis is swapped on its own, so any two opposite corners become a first and a last one.
void ssVfySwapRange(Rng* r) {
  if (r->row1 > r->row2) std::swap(r->row1, r->row2);
  if (r->col1 > r->col2) std::swap(r->col1, r->col2);
  if (r->sheet1 > r->sheet2) std::swap(r->sheet1, r->sheet2);
}

namespace {
template <typename T>
T clampTo(T v, int last) {
  return v < 0 ? T(0) : v > last ? T(last) : v;
}
}  // namespace

// Values below 0 become 0 and values past the end become the last index. The ends are not
// reordered, and an internal sheet number is pulled down to SS_LAST_SHEET.
void ssVfyEntireRng(SSX*, Rng* r) {
  r->col1 = clampTo(r->col1, SS_LAST_COL);
  r->col2 = clampTo(r->col2, SS_LAST_COL);
  r->row1 = clampTo(r->row1, SS_LAST_ROW);
  r->row2 = clampTo(r->row2, SS_LAST_ROW);
  r->sheet1 = clampTo(r->sheet1, SS_LAST_SHEET);
  r->sheet2 = clampTo(r->sheet2, SS_LAST_SHEET);
}

int ssTruncRangeToBounds(SSX* ctx, Rng* r) {
  const SSDoc* d = ctx->doc;
  Rng used{0, d->maxRow, 0, 0, d->maxCol, d->maxSheet};
  // Without an overlap the limits below would produce a reversed range, so 0 is returned before
  // they are applied. With maxRow 20, rows 5 to 100 become 5 to 20.
  if (!RngXRng(ctx, r, &used)) return 0;
  r->row1 = std::max(r->row1, used.row1);
  r->col1 = std::max(r->col1, used.col1);
  r->sheet1 = std::max(r->sheet1, used.sheet1);
  r->row2 = std::min(r->row2, used.row2);
  r->col2 = std::min(r->col2, used.col2);
  r->sheet2 = std::min(r->sheet2, used.sheet2);
  return 1;
}

// ---- bytes and texts ------------------------------------------------------------------

void anycpy(void* dst, const void* src, int n) {
  // memmove allows the two areas to overlap; a count of 0 or less copies nothing.
  if (n > 0) std::memmove(dst, src, size_t(n));
}

int anycmp(const void* a, const void* b, int n) {
  // Counts are 16-bit: larger ones are not supported.
  int16_t count = int16_t(n);
  if (count <= 0) return 0;
  // The result says equal or different and gives no order.
  return std::memcmp(a, b, size_t(count)) == 0 ? 0 : 1;
}

int strcmpNC(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Letters are compared in upper case as signed bytes, so bytes from 0x80 up sort before ASCII.
    // "abc" against "ab" gives 67, the C against the terminating zero.
    auto ca = static_cast<signed char>(Atoupper(static_cast<unsigned char>(*a)));
    auto cb = static_cast<signed char>(Atoupper(static_cast<unsigned char>(*b)));
    if (ca != cb) return ca - cb;
    if (!*a) return 0;
  }
}

// Compares exactly n bytes and does not stop at a terminating zero, so both texts need at least n
// readable bytes.
int NCanycmp(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (Atoupper(static_cast<unsigned char>(a[i])) != Atoupper(static_cast<unsigned char>(b[i]))) return 1;
  return 0;
}

int strdexNC(const char* text, const char* pattern) {
  const int lt = int(std::strlen(text)), lp = int(std::strlen(pattern));
  // Signed lengths let a pattern longer than the text skip the loop and give -1. An empty pattern
  // matches at 0, and "sum" in "Total Sum" is found at 6.
  for (int p = 0; p <= lt - lp; ++p)
    if (NCanycmp(text + p, pattern, lp) == 0) return p;
  return -1;
}

// Unlike strncpy this always ends the text, so dst needs room for n + 1 bytes. A negative n gives
// an empty text.
char* SSstrncpy(SSX*, char* dst, const char* src, int n) {
  size_t len = strnlen(src, size_t(n < 0 ? 0 : n));
  std::memcpy(dst, src, len);
  dst[len] = '\0';
  return dst;
}

// The copy comes from the context's heap and belongs to the caller; it is null when the allocation
// fails.
char* ssTaskCopyText(SSX* ctx, const char* text) {
  size_t n = std::strlen(text) + 1;
  auto* t = static_cast<char*>(TaskAlloc(ctx->om.heap, n));
  if (t) std::memcpy(t, text, n);
  return t;
}

int HashName(SSX*, const char* text) {
  uint32_t sum = 0;
  int32_t p = 1;
  for (const char* c = text; *c; ++c, ++p)
    sum += uint32_t(p) * uint32_t(p) * uint32_t(int32_t(static_cast<signed char>(*c)));
  return int(sum % 99991u);
}

int VfyRName(SSX* ctx, const char* text) {
  const size_t len = std::strlen(text);
  if (len > 30) return 0;
  if (std::strchr(text, ' ')) return 0;
  const char* bad = ctx->badNameChars ? ctx->badNameChars : "";
  for (size_t i = 0; i < len; ++i) {
    // Digits are refused in the first three places, so "AB1" fails here while "ABC1" passes this
    // test.
    if (i < 3 && text[i] >= '0' && text[i] <= '9') return 0;
    if (std::strchr(bad, text[i])) return 0;
  }
  if (len < 3) return 0;
  static constexpr const char* kReserved[] = {"ERR", "TRUE", "FALSE", "PI", "ERROR", "NA", "RAND"};
  // The comparison ignores case. The two-letter words are already refused by length, but their
  // translations can be longer.
  for (const char* r : kReserved)
    if (strcmpNC(text, SSLangIsEnglish != 0 ? r : XLT(r)) == 0) return 0;
  return 1;
}

// ---- numbers and symbols ---------------------------------------------------------------

int SSParseNum(SSX* ctx, int flags, const char* text, int* p, int* q, double* value) {
  special_symbols_ptr = ctx->symbols ? ctx->symbols->bytes : nullptr;
  int r = ParseNum(int16_t(flags), text, p, q, value);
  // Cleared again so that a later parse does not use this document's symbols by accident.
  special_symbols_ptr = nullptr;
  return r;
}

int GetValidDate(SSX* ctx, const char* text, double* serial, int* style) {
  *serial = 0;
  *style = 0;
  struct tm tm {};
  int st = 0;
  special_symbols_ptr = ctx && ctx->symbols ? ctx->symbols->bytes : nullptr;
  int ok = kvParseDate(text, 1, &tm, &st);
  special_symbols_ptr = nullptr;
  // Both results are still 0 here, so a caller sees no half-read date after a failure.
  if (!ok || st <= 0 || st > 16) return 0;
  KvDateTimeRec dt;
  ConvertTmToLocalStruct(ctx, &tm, &dt);
  KvTimeRec t{dt.hour, dt.minute, dt.second, 0};
  // DateBuild gets the month counted from 0. The day number and the time as a fraction of a day
  // add up to the serial.
  double v = double(DateBuild(dt.year, dt.month - 1, dt.day)) + TimeBuild(&t);
  if (!(v > 0)) return 0;
  *serial = v;
  *style = st;
  return 1;
}

// Returns the shared cache, not a copy: a later refresh changes what earlier callers see through
// the pointer.
NumberSymbols* ssGetUTsym(int refresh) {
  static NumberSymbols cache;
  if (!refresh && cache.bytes[NUMSYM_FILLED]) return &cache;
  unsigned char* host = UTgetsym();
  // A currency text that holds digits, signs or separators cannot be told from the
  // number it decorates: it becomes "$".
  bool badCurrency = false;
  // The loop ends at a zero byte, which strchr would otherwise find as the end of its own list.
  for (int i = NUMSYM_CURRENCY; i < NUMSYM_CUR_SETTING && host[i]; ++i)
    if (std::strchr(" 0123456789,-()%", host[i])) badCurrency = true;
  if (badCurrency) {
    std::memset(host + NUMSYM_CURRENCY, 0, NUMSYM_CUR_SETTING - NUMSYM_CURRENCY);
    host[NUMSYM_CURRENCY] = '$';
    host[NUMSYM_CUR_SETTING] = 1;
  }
  std::memcpy(cache.bytes, host, NUMSYM_SIZE);
  // Set after the copy, which would overwrite the mark; the fixed AM, PM and time separator follow
  // for the same reason.
  cache.bytes[NUMSYM_FILLED] = 1;
  std::memcpy(cache.bytes + NUMSYM_AM, "AM", 3);
  std::memcpy(cache.bytes + NUMSYM_PM, "PM", 3);
  cache.bytes[NUMSYM_TIMESEP] = ':';
  return &cache;
}

void LoadForeignChars(SSX* ctx) {
  ctx->symbols = static_cast<NumberSymbols*>(ObjPtr(ctx, ctx->doc->numSymbols));
  // Where "." groups digits, arguments are separated by ";". That is the usual comment character,
  // so comments then take the first character of the translated "!".
  if (ctx->symbols && ctx->symbols->bytes[NUMSYM_GROUP] == '.') {
    ctx->argSep = ';';
    commentChar = XLT("!")[0];
  } else {
    ctx->argSep = ',';
    commentChar = ';';
  }
}

// ---- borders ---------------------------------------------------------------------------

int getBorderThickness(SSX*, int lineType) {
  // The low byte alone selects the line, so 0x0102 is treated as type 2.
  switch (lineType & 0xFF) {
    case 1:
    case 4:
      return 1;
    case 2:
      return 2;
    case 3:
    case 5:
      return 3;
    default:
      return 0;
  }
}

bool containsBorders(SSX*, const BorderSide sides[4]) {
  for (int i = 0; i < 4; ++i)
    if (sides[i].type) return true;
  return false;
}

// ---- protection --------------------------------------------------------------------------

int ProtACell(SSX* ctx, uint32_t cellId, const Coord* coord, int protect) {
  CellObj* c = CellPtr(ctx, cellId);
  if (c && SS_GET_CELL_PROT_CP(ctx, c) != protect) {
    // Noted before the change, while the cell still has its old protection. A cell that already
    // has the wanted state is neither noted nor marked.
    NoteCell(ctx, coord, c);
    ssSetCellProt(ctx, c, protect);
    SetChanged(ctx, cellId, -1);
  }
  return 1;
}

int CellProtect(SSX* ctx, const Coord* coord) {
  // An empty position stays empty: GetCell does not create a cell to protect.
  return ProtACell(ctx, GetCell(ctx, coord->col, coord->row, coord->sheet), coord, 1);
}

// ---- objects and files ---------------------------------------------------------------------

size_t getObjSize(SSX* ctx, uint32_t id) {
  if (!IsValidObj(ctx, id)) return 0;
  void* p = ObjPtr(ctx, id);
  switch (ctx->om.types[id] & SS_TYPE_MASK) {
    case SS_TYPE_CELL:
      return sizeof(CellObj);
    case SS_TYPE_NAME:
      return sizeof(NameObj);
    case SS_TYPE_STRING:
      return size_t(static_cast<StrObj*>(p)->size);
    case SS_TYPE_FORM:
      return size_t(static_cast<FormObj*>(p)->size);
    case SS_TYPE_ARRAY: {
      auto* h = static_cast<zArrayHdr*>(p);
      // Counts the reserved room and not the used entries: four-byte elements with room for 32
      // take 128 bytes after the header.
      return sizeof(zArrayHdr) + size_t(h->elSize) * size_t(h->room);
    }
    case SS_TYPE_VIEW: {
      auto* v = static_cast<ViewObj*>(p);
      // A span is two four-byte integers, the layout that vpairs_info reads.
      return sizeof(ViewObj) + 8 * size_t(v->nRowSpans + v->nColSpans);
    }
    default:
      SSFault(ctx, __FILE__, __LINE__);
      return 0;
  }
}

int SSWriteBufAsDoc(SSX*, const char* path, int mode, const void* bytes, long length) {
  // The document replaces an older file only once it is whole: a short write leaves
  // no partial document behind, and an older one as it was.
  const KvReplaceResult r =
      KvSafeReplaceFileBytes(path, KvTargetMode(path, mode_t(mode)), bytes, length > 0 ? size_t(length) : 0);
  if (r.stage == KV_REPLACE_OK) return 0;
  // EIO stands in when the failure carries no error number, so that ErrnoErr does not translate a
  // zero.
  errno = r.err ? r.err : EIO;
  return ErrnoErr();
}

int ssDocIsNative(int docType) { return KvDocTypeIsNative(docType); }

void CMYKtoRGB(int c, int m, int y, int k, int* red, int* green, int* blue) {
  // Black is taken off after the inversion, and the result stops at 0: with k 50, a value of 100
  // gives 105 and 220 gives 0.
  auto part = [k](int v) { return 255 - v > k ? 255 - v - k : 0; };
  *red = part(c);
  *green = part(m);
  *blue = part(y);
}

// 0 means that no time is known: the path is null or empty, or stat failed.
uint32_t getDocTime(SSX*, const char* path) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) return 0;
  return uint32_t(st.st_mtime);
}
