// The readers' shared helpers. Every read of outside bytes is bounded by its
// buffer; the cell cache keeps records the size of what they hold, only for cells
// inside its grid, and checks each record's lengths when it reads it back.
#include "imputil.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "numcmp.h"
#include "xlsdump.h"
#include "strfl.h"

SheetsFatalFn SheetsFatal = nullptr;
SheetsProgressFn SheetsProgress = nullptr;
int16_t sourceSS = 0;
long fileSize = 0;
bool difDataPart = false;

void SheetsStop(int code, const char* text) {
  if (SheetsFatal) SheetsFatal(code, text);
  throw SheetsExit{code};
}

// ---- binary records -------------------------------------------------------------

int WidenLatin1(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

int ReadRecHeader(FILE* file, int* length, unsigned char* copy) {
  unsigned char h[4];
  if (std::fread(h, 1, 4, file) != 4) return -1;
  if (copy) std::memcpy(copy, h, 4);
  const KvByteReader r(h, 4);
  *length = r.le16At(2);
  return r.le16At(0);
}

int ReadRecBody(FILE* file, unsigned char* buffer, int length) {
  return length >= 0 && std::fread(buffer, 1, size_t(length), file) == size_t(length) ? 1 : -1;
}

int GetLotBOF(FILE* file, int* second) {
  int length = 0;
  const int type = ReadRecHeader(file, &length, nullptr);
  unsigned char body[65536];
  if (type != 0 || ReadRecBody(file, body, length) != 1) return 0;
  const KvByteReader r(body, size_t(length));
  if (!r.fits(0, 2)) return 0;
  // A BOF without its second word reads it as 0.
  if (second) *second = r.fits(0, 4) ? r.le16At(2) : 0;
  return r.le16At(0);
}

int GetXlsBOF(FILE* file, int* sheetType, int* recordType) {
  int length = 0;
  const int type = ReadRecHeader(file, &length, nullptr);
  if (recordType) *recordType = type;
  if (type == 0x0009) SheetsStop(28683, nullptr);
  if (type == 0xCFD0) return 0xCFD0;
  if (type != 0x0209 && type != 0x0409) SheetsStop(28679, nullptr);
  unsigned char body[65536];
  if (ReadRecBody(file, body, length) != 1) SheetsStop(28679, nullptr);
  const KvByteReader r(body, size_t(length));
  if (!r.fits(0, 4)) SheetsStop(28679, nullptr);
  if (sheetType) *sheetType = r.le16At(2);
  return r.le16At(0);
}

int xlsBOF(const unsigned char* body, int length, int* sheetType) {
  // A BOF too short for its sheet type is of no kind read here.
  const KvByteReader r(body, size_t(std::max(length, 0)));
  const int type = r.fits(0, 4) ? r.le16At(2) : 0;
  if (sheetType) *sheetType = type;
  if (type == 16 || type == 32) return type;
  SheetsStop(type == 64 ? 28674 : type == 256 ? 28675 : 28676, nullptr);
}

void ReadRKnum(const KvByteReader& r, size_t at, double* value) { XLSRkToNum(r.bytesAt(at, 4), value); }
void ReadXLSNUMBER(const KvByteReader& r, size_t at, double* value) { *value = Xls2Ieee(r.bytesAt(at, 8), 8); }

// ---- Lotus values ------------------------------------------------------------------

namespace {
constexpr double kSnumMultiplier[8] = {5000, 500, 0.05, 0.005, 0.0005, 0.00005, 0.0625, 0.015625};
}

int Readlsshort(const KvByteReader& r, size_t at, int16_t* value) {
  *value = int16_t(r.le16At(at));
  return 2;
}

int ReadCELLCOORD(const KvByteReader& r, size_t at, LotCellCoord* out) {
  out->row = r.le16At(at);
  out->sheet = r.u8At(at + 2);
  out->column = r.u8At(at + 3);
  return 4;
}

int ReadFRMT(const KvByteReader& r, size_t at, unsigned char* format) {
  const uint8_t b1 = r.u8At(at + 1), b3 = r.u8At(at + 3);
  format[0] = r.u8At(at);
  format[1] = (unsigned char)((b1 & ~0x18) | (b1 & 1) << 4);
  format[2] = r.u8At(at + 2);
  unsigned char f3 = b3 & 0x80;
  if (b3 & 0x70) f3 |= 0x40;
  f3 |= (unsigned char)((b3 & 0x0F) << 2);
  f3 |= b3 & 0x03;
  format[3] = f3;
  if (b3 & 0x80) {
    // The repeat count; its callers read it themselves where the record has it.
    format[4] = r.u8AtOr(at + 4, 0);
    return 5;
  }
  return 4;
}

int ReadRELBITS(const KvByteReader& r, size_t at, unsigned char* flags) {
  const uint8_t bits = r.u8At(at);
  unsigned char f = 0;
  for (int i = 0; i < 6; ++i)
    if (bits & (1 << i)) f |= (unsigned char)(1 << (7 - i));
  *flags = f;
  return 1;
}

int ReadTREAL(const KvByteReader& r, size_t at, double* value, int* special) {
  const uint64_t mantissa = uint64_t(r.le32At(at)) | uint64_t(r.le32At(at + 4)) << 32;
  const unsigned top = r.le16At(at + 8);
  const unsigned high = unsigned(mantissa >> 56);
  const int exponent = int(top & 0x7FFF);
  *special = 0;
  *value = 0;
  if (exponent == 0x7FFF) {
    const bool lowZero = (mantissa & 0x00FFFFFFFFFFFFFFull) == 0;
    if (lowZero && high == 0x00) *special = 1;
    else if (lowZero && high == 0xC0) *special = 2;
    else if (lowZero && high == 0xD0) *special = 3;
    else if (high == 0xE0) *special = 4;
    return 10;
  }
  if (exponent == 0 && !(high & 0x80)) return 10;
  double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
  if (top & 0x8000) v = -v;
  *value = v;
  return 10;
}

int ReadSNUM(const KvByteReader& r, size_t at, double* value) {
  const int v = int16_t(r.le16At(at));
  if (v & 1) *value = double(v >> 4) * kSnumMultiplier[(v >> 1) & 7];
  else *value = double(v >> 1);
  return 2;
}

bool isaSNUM(double value) {
  if (value == std::floor(value) && std::fabs(value) < 32768) return true;
  int first = 0;
  while (first < 8 && !(std::fabs(value) > kSnumMultiplier[first])) ++first;
  for (int i = first; i < 8; ++i) {
    const double q = value / kSnumMultiplier[i];
    if (q == std::floor(q)) return true;
  }
  return false;
}

double LotWK12Ieee(const KvByteReader& r, size_t at) {
  const uint64_t bits = uint64_t(r.le32At(at)) | uint64_t(r.le32At(at + 4)) << 32;
  if ((bits & 0x7FFFFFFFFFFFFFFFull) == 0) return 0;
  return std::bit_cast<double>(bits);
}

void GetRangeCells(int col1, int row1, int sheet1, int col2, int row2, int sheet2, LotCellCoord* first,
                   LotCellCoord* second) {
  *first = LotCellCoord{row1, sheet1, col1};
  *second = LotCellCoord{row2, sheet2, col2};
}

// ---- cell cache -----------------------------------------------------------------------

namespace {

void put16(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)(v & 0xFF);
  p[1] = (unsigned char)(v >> 8 & 0xFF);
}
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i) & 0xFF);
}
unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The records form one log in the order they were stored: its start lies in the
// cache file, once the records held in memory outgrew kMemoryLimit, and the rest in
// memory. A cell's place in the log is kept per row and column; a record stored
// again goes over its old one when it fits there, else to the end of the log.
constexpr size_t kMemoryLimit = size_t(8) << 20;
constexpr size_t kReadRun = size_t(64) << 10;

// A place: the log offset (from bit 24), the room the record has (bits 12-23) and
// its size (bits 0-11); 0 for a cell never stored.
using Place = uint64_t;
static_assert(CELL_RECORD_MAX < 4096, "a record's size fits in 12 bits");
uint64_t placeOffset(Place p) { return p >> 24; }
int placeRoom(Place p) { return int(p >> 12 & 0xFFF); }
int placeSize(Place p) { return int(p & 0xFFF); }
Place makePlace(uint64_t offset, int room, int size) { return offset << 24 | uint64_t(room) << 12 | uint64_t(size); }

// Zeroed memory straight from the system. For a large input it asks for large pages
// where the system grants them: a large sheet's records and places would otherwise
// cost a page fault every 4 KB. A small one keeps small pages, as a large page is
// cleared whole at its first use.
constexpr long kLargePageInput = long(1) << 20;
unsigned char* systemPages(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  if (fileSize >= kLargePageInput) madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<unsigned char*>(block);
}

// Blocks of pages, given back together.
class PageBlocks {
 public:
  PageBlocks() = default;
  PageBlocks(const PageBlocks&) = delete;
  PageBlocks& operator=(const PageBlocks&) = delete;
  PageBlocks& operator=(PageBlocks&& other) noexcept {
    blocks_.swap(other.blocks_);
    return *this;
  }
  ~PageBlocks() {
    for (const auto& [block, bytes] : blocks_) munmap(block, bytes);
  }
  unsigned char* take(size_t bytes) {
    blocks_.reserve(blocks_.size() + 1);
    unsigned char* block = systemPages(bytes);
    blocks_.emplace_back(block, bytes);
    return block;
  }

 private:
  std::vector<std::pair<unsigned char*, size_t>> blocks_;
};

// The records held in memory: one block of kMemoryLimit bytes, taken from the system
// as the records reach its pages, filled from its start.
class LogMemory {
 public:
  unsigned char* data() { return block_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Room for n more bytes at the end (the caller keeps within kMemoryLimit).
  unsigned char* grow(size_t n) {
    if (!block_) block_ = pages_.take(kMemoryLimit);
    unsigned char* at = block_ + size_;
    size_ += n;
    return at;
  }

 private:
  PageBlocks pages_;
  unsigned char* block_ = nullptr;
  size_t size_ = 0;
};

// The places of a row, taken from blocks shared by every row: a row that outgrows
// its places gets twice as many and leaves the old ones unused.
struct PlaceRow {
  Place* cells = nullptr;
  size_t size = 0;
};
class PlaceRows {
 public:
  // Zeroed places, n of them.
  Place* take(size_t n) {
    if (n > left_) {
      const size_t count = std::max(n, kMemoryLimit / sizeof(Place));
      next_ = reinterpret_cast<Place*>(pages_.take(count * sizeof(Place)));
      left_ = count;
    }
    Place* at = next_;
    next_ += n;
    left_ -= n;
    return at;
  }

 private:
  PageBlocks pages_;
  Place* next_ = nullptr;
  size_t left_ = 0;
};

struct CellCache {
  bool made = false;
  int rows = 0, columns = 0;
  int fd = -1;
  uint64_t fileEnd = 0;                    // log bytes in the file
  LogMemory memory;                        // the log from fileEnd on
  std::vector<PlaceRow> places;            // by row, then column (both 1-based)
  PlaceRows placeRows;                     // what places' rows point into
  std::vector<unsigned char> readRun;      // file bytes read ahead, from readFirst
  uint64_t readFirst = 0;
  long long written = 0, read = 0;
};
CellCache cache;

void fail() {
  std::fprintf(stderr, "%s\n", QuickGetStr(27889));
  endCell();
  std::exit(127);
}

void openFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/SSXXXXXX";
  cache.fd = mkstemp(pattern.data());
  if (cache.fd < 0) {
    pattern = "/tmp/SSXXXXXX";
    cache.fd = mkstemp(pattern.data());
  }
  if (cache.fd < 0) fail();
  // The name goes at once: the file disappears with the process however it ends.
  unlink(pattern.c_str());
}

// The records in memory go to the end of the file.
void spill() {
  if (cache.memory.empty()) return;
  if (cache.fd < 0) openFile();
  size_t done = 0;
  while (done < cache.memory.size()) {
    const ssize_t n = pwrite(cache.fd, cache.memory.data() + done, cache.memory.size() - done,
                             off_t(cache.fileEnd + done));
    if (n <= 0) fail();
    done += size_t(n);
  }
  cache.fileEnd += cache.memory.size();
  cache.memory.clear();
}

Place& placeOf(int row, int column) {
  // The row table grows to the rows stored; a small sheet does not pay for the largest.
  if (cache.places.size() <= size_t(row)) cache.places.resize(size_t(row) + 1);
  PlaceRow& line = cache.places[size_t(row)];
  // A row grows by doubling, up to the grid's width: its cells mostly come one by one.
  if (line.size <= size_t(column)) {
    const size_t size = std::max(size_t(column) + 1, std::min(2 * line.size, size_t(cache.columns) + 1));
    Place* cells = cache.placeRows.take(size);
    if (line.size) std::memcpy(cells, line.cells, line.size * sizeof(Place));
    line = PlaceRow{cells, size};
  }
  return line.cells[size_t(column)];
}

Place findPlace(int row, int column) {
  if (size_t(row) >= cache.places.size()) return 0;
  const PlaceRow& line = cache.places[size_t(row)];
  return size_t(column) < line.size ? line.cells[size_t(column)] : 0;
}

// The bytes of a record in the file, or null when they cannot be read.
const unsigned char* fileBytes(uint64_t offset, int size) {
  if (offset < cache.readFirst || offset + size_t(size) > cache.readFirst + cache.readRun.size()) {
    cache.readRun.resize(std::max(kReadRun, size_t(size)));
    const ssize_t n = pread(cache.fd, cache.readRun.data(), cache.readRun.size(), off_t(offset));
    cache.readRun.resize(n > 0 ? size_t(n) : 0);
    cache.readFirst = offset;
    if (cache.readRun.size() < size_t(size)) return nullptr;
  }
  return cache.readRun.data() + (offset - cache.readFirst);
}

}  // namespace

namespace {

constexpr unsigned kHasStyle = 0x01, kHasLabel = 0x02, kHasProt = 0x04, kHasShared = 0x08, kHasFont = 0x10,
                   kHasBorder = 0x20;

unsigned fieldsOf(const ImpCellView& c) {
  return (c.style ? kHasStyle : 0u) | (c.label ? kHasLabel : 0u) | (c.prot ? kHasProt : 0u) |
         (c.shared ? kHasShared : 0u) | (c.font ? kHasFont : 0u) | (c.border ? kHasBorder : 0u);
}

int lengthSize(size_t n) { return n < 0x80 ? 1 : 2; }

unsigned char* putLength(unsigned char* p, size_t n) {
  if (n < 0x80) {
    *p++ = (unsigned char)n;
  } else {
    *p++ = (unsigned char)(0x80 | n >> 8);
    *p++ = (unsigned char)(n & 0xFF);
  }
  return p;
}

// The length at p, moving p; false when the record ends first.
bool getLength(const unsigned char*& p, const unsigned char* end, unsigned* n) {
  if (p >= end) return false;
  if (!(*p & 0x80)) {
    *n = *p++;
    return true;
  }
  if (end - p < 2) return false;
  *n = unsigned(p[0] & 0x7F) << 8 | p[1];
  p += 2;
  return true;
}

// The head's size for each set of fields (the six bits).
constexpr auto kHeadSize = [] {
  std::array<unsigned char, 64> t{};
  for (unsigned f = 0; f < 64; ++f)
    t[f] = (unsigned char)(1 + (f & kHasStyle ? 2 : 0) + (f & kHasLabel ? 2 : 0) + (f & kHasProt ? 2 : 0) +
                           (f & kHasShared ? 2 : 0) + (f & kHasFont ? 4 : 0) + (f & kHasBorder ? 16 : 0));
  return t;
}();
int headSize(unsigned fields) { return kHeadSize[fields & 0x3F]; }

int recordSize(const ImpCellView& c, unsigned fields) {
  return headSize(fields) + lengthSize(c.formulaLength) + lengthSize(c.valueLength) +
         int(c.formulaLength + c.valueLength);
}
int recordSize(const ImpCellView& c) { return recordSize(c, fieldsOf(c)); }

int encode(const ImpCellView& c, unsigned fields, unsigned char* r) {
  unsigned char* p = r;
  *p++ = (unsigned char)fields;
  if (!fields && c.formulaLength < 0x80 && c.valueLength < 0x80) {
    // Most records: no field but the two short texts.
    *p++ = (unsigned char)c.formulaLength;
    *p++ = (unsigned char)c.valueLength;
    char* o = CopyShort(reinterpret_cast<char*>(p), c.formula, c.formulaLength);
    o = CopyShort(o, c.value, c.valueLength);
    return int(reinterpret_cast<unsigned char*>(o) - r);
  }
  if (fields & kHasStyle) put16(p, c.style), p += 2;
  if (fields & kHasLabel) put16(p, c.label), p += 2;
  if (fields & kHasProt) put16(p, c.prot), p += 2;
  if (fields & kHasShared) put16(p, c.shared), p += 2;
  if (fields & kHasFont) put32(p, c.font), p += 4;
  if (fields & kHasBorder) std::memcpy(p, c.border, 16), p += 16;
  p = putLength(p, c.formulaLength);
  p = putLength(p, c.valueLength);
  if (c.formulaLength) std::memcpy(p, c.formula, c.formulaLength);
  p += c.formulaLength;
  if (c.valueLength) std::memcpy(p, c.value, c.valueLength);
  p += c.valueLength;
  return int(p - r);
}
int encode(const ImpCellView& c, unsigned char* r) { return encode(c, fieldsOf(c), r); }

// The view of a record; false when it is not one of the given size.
bool decode(const unsigned char* r, int size, ImpCellView* c) {
  if (size < 3) return false;
  const unsigned fields = r[0];
  if (!fields && !(r[1] & 0x80) && !(r[2] & 0x80)) {
    // Most records: no field but the two short texts.
    if (size_t(size) != 3u + r[1] + r[2]) return false;
    *c = ImpCellView{};
    c->formula = reinterpret_cast<const char*>(r + 3);
    c->formulaLength = r[1];
    c->value = reinterpret_cast<const char*>(r + 3 + r[1]);
    c->valueLength = r[2];
    return true;
  }
  const unsigned char* end = r + size;
  const unsigned char* p = r + 1;
  if (fields & ~0x3Fu || end - p < headSize(fields) - 1) return false;
  auto take16 = [&](unsigned bit) {
    if (!(fields & bit)) return uint16_t(0);
    const uint16_t v = uint16_t(le16(p));
    p += 2;
    return v;
  };
  c->style = take16(kHasStyle);
  c->label = take16(kHasLabel);
  c->prot = take16(kHasProt);
  c->shared = take16(kHasShared);
  c->font = 0;
  if (fields & kHasFont) c->font = le32(p), p += 4;
  c->border = nullptr;
  if (fields & kHasBorder) c->border = p, p += 16;
  unsigned formula = 0, value = 0;
  if (!getLength(p, end, &formula) || !getLength(p, end, &value)) return false;
  if (formula >= CELL_TEXT_SIZE || value >= CELL_TEXT_SIZE || size_t(end - p) != formula + value) return false;
  c->formula = reinterpret_cast<const char*>(p);
  c->formulaLength = formula;
  c->value = reinterpret_cast<const char*>(p + formula);
  c->valueLength = value;
  return true;
}

void cellFromView(const ImpCellView& v, ImpCell* c) {
  c->style = v.style;
  c->label = v.label;
  c->prot = v.prot;
  c->shared = v.shared;
  c->font = v.font;
  if (v.border) std::memcpy(c->border, v.border, 16);
  else std::memset(c->border, 0, 16);
  c->row = c->column = 0;
  std::memcpy(c->formula, v.formula, v.formulaLength);
  c->formula[v.formulaLength] = 0;
  std::memcpy(c->value, v.value, v.valueLength);
  c->value[v.valueLength] = 0;
}

}  // namespace

ImpCellView ImpCellViewOf(const ImpCell& c) {
  ImpCellView v;
  v.style = c.style;
  v.label = c.label;
  v.prot = c.prot;
  v.shared = c.shared;
  v.font = c.font;
  v.border = BorderIsSet(c.border) ? c.border : nullptr;
  v.formula = c.formula;
  v.formulaLength = strnlen(c.formula, CELL_TEXT_SIZE - 1);
  v.value = c.value;
  v.valueLength = strnlen(c.value, CELL_TEXT_SIZE - 1);
  return v;
}

int ImpCellRecordSize(const ImpCell& c) { return recordSize(ImpCellViewOf(c)); }

int ImpCellEncode(const ImpCell& c, unsigned char* r) { return encode(ImpCellViewOf(c), r); }

bool ImpCellDecode(const unsigned char* r, int size, ImpCell* c) {
  ImpCellView v;
  if (!decode(r, size, &v)) return false;
  cellFromView(v, c);
  return true;
}

char ImpColumnLetterCache[SHEET_MAX_COLS][8];

size_t ImpColumnLettersFirst(int column, char* out) {
  auto& known = ImpColumnLetterCache;
  if (column < 0 || column >= SHEET_MAX_COLS) {
    char own[8];
    getCol(column, own);
    const size_t n = std::strlen(own);
    std::memcpy(out, own, n);
    return n;
  }
  char* k = known[column];
  if (!k[0]) {
    getCol(column, k);
    k[7] = char(std::strlen(k));
  }
  std::memcpy(out, k, 4);  // getCol writes at most three letters for a sheet's column
  return size_t(k[7] & 7);
}

ImpGridBounds ImpGrid;

void init_Cells(int rows, int columns) {
  if (!cache.made) {
    cache = CellCache{};
    cache.made = true;
  }
  cache.rows = rows < 1 ? 1 : rows > SHEET_MAX_ROWS ? SHEET_MAX_ROWS : rows;
  cache.columns = columns < 1 ? 1 : columns > SHEET_MAX_COLS ? SHEET_MAX_COLS : columns;
  ImpGrid = ImpGridBounds{cache.rows, cache.columns};
}

namespace {

// cellInGrid for the cache's own calls, which every cell makes.
bool inGrid(int row, int column) {
  if (!cache.made) init_Cells(SHEET_MAX_ROWS, SHEET_MAX_COLS);
  return row >= 1 && column >= 1 && row <= cache.rows && column <= cache.columns;
}

}  // namespace

bool cellInGridFirst(int row, int column) { return inGrid(row, column); }

void ImpCellClear(ImpCell* cell) {
  cell->style = cell->label = cell->prot = cell->column = cell->row = cell->shared = 0;
  cell->font = 0;
  std::memset(cell->border, 0, sizeof cell->border);
  cell->formula[0] = cell->value[0] = 0;
}

void CopyBounded(char* out, size_t size, const char* text) {
  const size_t n = strnlen(text, size - 1);
  std::memmove(out, text, n);
  out[n] = 0;
}

bool cellStored(int row, int column) {
  return row >= 1 && column >= 1 && size_t(row) < cache.places.size() && findPlace(row, column) != 0;
}

int getCellView(ImpCellView* cell, int row, int column) {
  if (!inGrid(row, column)) return 0;
  const Place p = findPlace(row, column);
  if (!p) {
    *cell = ImpCellView{};
    return 1;
  }
  const uint64_t offset = placeOffset(p);
  const int size = placeSize(p);
  const unsigned char* bytes =
      offset >= cache.fileEnd ? cache.memory.data() + (offset - cache.fileEnd) : fileBytes(offset, size);
  if (!bytes || !decode(bytes, size, cell)) return 0;
  cache.read += size;
  return 1;
}

int getCell(ImpCell* cell, int row, int column) {
  ImpCellView view;
  if (!getCellView(&view, row, column)) return 0;
  cellFromView(view, cell);
  if (cellStored(row, column)) {
    cell->row = uint16_t(row);
    cell->column = uint16_t(column);
  }
  return 1;
}

namespace {

// putCellView for a cell known to be in the grid.
void storeView(const ImpCellView& cell, int row, int column) {
  // The record is encoded where it goes: over its old one when it fits there, else
  // at the end of the log.
  const unsigned fields = fieldsOf(cell);
  const int size = recordSize(cell, fields);
  Place& p = placeOf(row, column);
  cache.written += size;
  if (p && placeOffset(p) >= cache.fileEnd && placeRoom(p) >= size) {
    encode(cell, fields, cache.memory.data() + (placeOffset(p) - cache.fileEnd));
    p = makePlace(placeOffset(p), placeRoom(p), size);
    return;
  }
  if (cache.memory.size() + size_t(size) > kMemoryLimit) spill();
  p = makePlace(cache.fileEnd + cache.memory.size(), size, size);
  encode(cell, fields, cache.memory.grow(size_t(size)));
}

}  // namespace

void putCellView(const ImpCellView& cell, int row, int column) {
  if (inGrid(row, column)) storeView(cell, row, column);
}

void putCell(ImpCell* cell, int row, int column) {
  if (!inGrid(row, column)) return;
  cell->row = uint16_t(row);
  cell->column = uint16_t(column);
  storeView(ImpCellViewOf(*cell), row, column);
}

void endCell() {
  if (cache.fd >= 0) close(cache.fd);
  const long long written = cache.written, read = cache.read;
  cache = CellCache{};
  ImpGrid = ImpGridBounds{};
  cache.written = written;
  cache.read = read;
}

long long cellCacheBytesWritten() { return cache.written; }
long long cellCacheBytesRead() { return cache.read; }
long long cellCacheFileBytes() { return (long long)cache.fileEnd; }

const char* const XlsDateTexts[16] = {
    "mmmm\\ d,\\ yyyy", "mmm\\ d,\\ yyyy", "d\\ mmm\\ yy", "mm/dd/yy",      "dd.mm.yy",   "yyyy-mm-dd",
    "yy-mm-dd",         "d\\ mmm\\ yy",    "yyyy\\ mm\\ dd", "yy\\ mm\\ dd", "yyyymmdd",   "yymmdd",
    "dd/mm/yy",         "dd.mm.yyyy",      "mmm\\ dd,\\ yyyy", "mmmm\\ yyyy"};
const char* const XlsTimeTexts[4] = {"h:mm:ss\\ AM/PM", "h:mm\\ AM/PM", "h:mm:ss", "h:mm"};

int SylkPictureStyle(const std::string& picture) {
  for (int d = 0; d < 16; ++d)
    if (picture == XlsDateTexts[d]) return 0x800 | d;
  for (int v = 0; v < 4; ++v)
    if (picture == XlsTimeTexts[v]) return 0xA00 | v;
  return -1;
}

// ---- SYLK escapes and names --------------------------------------------------------------

namespace {

constexpr struct {
  char code;
  unsigned char eight;
} kSylkEscapes[] = {{'a', 0xD3}, {'A', 0x82}, {'o', 0xE6}, {'O', 0x92}, {'u', 0xF0}, {'U', 0x98}, {'{', 0xFB}};
constexpr char ESC = 0x1B;

}  // namespace

void SYLKtranslate(char* text) {
  char* out = text;
  for (const char* p = text; *p;) {
    if (*p != ESC) {
      *out++ = *p++;
      continue;
    }
    ++p;
    if (*p == 'N') {
      ++p;
      if (*p == 'H') ++p;
      if (!*p) break;
      char mapped = '?';
      for (const auto& e : kSylkEscapes)
        if (e.code == *p) mapped = char(e.eight);
      *out++ = mapped;
      ++p;
    } else if (*p) {
      *out++ = *p++;  // the escape goes, the character stays
    }
  }
  *out = 0;
}

std::string TARNtranslate(char* text, char* output) {
  std::string lost;
  for (char* p = text; *p; ++p) {
    if (!(*p & 0x80)) {
      *output++ = *p;
      continue;
    }
    bool found = false;
    for (const auto& e : kSylkEscapes) {
      if (char(e.eight) != *p) continue;
      *output++ = ESC;
      *output++ = 'N';
      if (e.code != '{') *output++ = 'H';
      *output++ = e.code;
      found = true;
      break;
    }
    if (!found) {
      if (lost.find(*p) == std::string::npos) lost += *p;
      *output++ = *p = '?';
    }
  }
  *output = 0;
  return lost;
}

bool BadTarnName(const char* name, char* output) {
  const size_t n = std::strlen(name);
  const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
  bool changed = false;
  char* out = output;
  // A short name, or one with a digit in second or third place, could be read as
  // a cell address.
  if (letter && (n <= 2 || (n > 1 && name[1] >= '0' && name[1] <= '9') || (n > 2 && name[2] >= '0' && name[2] <= '9'))) {
    *out++ = '@';
    *out++ = '@';
    changed = true;
  }
  for (const char* p = name; *p; ++p) {
    if (letter && *p == '.') {
      *out++ = '~';
      changed = true;
    } else {
      *out++ = *p;
    }
  }
  *out = 0;
  return changed;
}

bool BadSylkName(const char* name, char* output) {
  if (name[0] == '.' || (name[0] >= '0' && name[0] <= '9')) return false;
  const char* p = name;
  bool changed = false;
  for (int i = 0; i < 2 && *p == '@'; ++i, ++p) changed = true;
  char* out = output;
  for (; *p; ++p) {
    if (std::strchr(" !%&@~", *p)) {
      *out++ = '.';
      changed = true;
    } else {
      *out++ = *p;
    }
  }
  *out = 0;
  if (output[0] == '.' || output[0] == '_') {
    output[0] = 'Z';
    changed = true;
  }
  return changed;
}

// ---- SYLK and DIF lines ------------------------------------------------------------------

namespace {

constexpr const char* kRecTypes[] = {"", "C", "B", "E", "F", "ID", "NN", "NE", "NU", "W", "P", "O"};
constexpr const char* kDifRecTypes[] = {"",           "TABLE",       "VECTORS",      "TUPLES",
                                        "DATA",       "LABEL",       "COMMENT",      "SIZE",
                                        "PERIODICITY", "MAJORSTART", "MINORSTART",   "TRUELENGTH",
                                        "UNITS",      "DISPLAYUNITS", "GDISP-FORMAT", "ROW-FORMAT",
                                        "COL-FORMAT"};

FILE* lastFile = nullptr;
long lastPosition = 0;

}  // namespace

namespace {

// Reads one line, its end (LF, CR, CR LF or NUL) taken off, handing each character to
// put, which returns false to cut the line after it; the rest is read as the next
// line. Keeps the input position for the progress report. Returns the character that
// ended the line (EOF at the end of the input).
template <typename Put>
int ReadLine(FILE* file, Put put) {
  if (file != lastFile) {
    lastFile = file;
    lastPosition = std::ftell(file);
    if (lastPosition < 0) lastPosition = 0;
  }
  int c = 0;
  for (;;) {
    c = getc_unlocked(file);
    if (c == EOF || c == '\n' || c == 0) break;
    ++lastPosition;
    if (c == '\r') {
      const int next = getc_unlocked(file);
      if (next == '\n') ++lastPosition;
      else if (next != EOF) ungetc(next, file);
      break;
    }
    if (!put(char(c))) break;
  }
  if (c == '\n' || c == 0) ++lastPosition;
  if (SheetsProgress) SheetsProgress(lastPosition, fileSize);
  return c;
}

}  // namespace

int SheetImpStr(FILE* file, char* buffer, int* count) {
  int n = 0;
  // A longer line is cut at the buffer's length and read on as the next line.
  const int c = ReadLine(file, [&](char ch) {
    buffer[n++] = ch;
    return n < SHEETIMP_LINE;
  });
  buffer[n] = 0;
  *count = n + 1;
  return c;
}

namespace {

// SheetImpLine reads its file a block at a time and finds the line ends in the
// block: the per-character reads of ReadLine are most of the time of a large import.
// The block belongs to one file; a line read of another file starts afresh.
struct BlockReader {
  FILE* file = nullptr;
  std::vector<char> block;
  size_t at = 0, end = 0;
  long position = 0;  // bytes taken from the file
  bool atEnd = false;

  static constexpr size_t kSize = size_t(64) << 10;
  void start(FILE* f) {
    file = f;
    block.resize(kSize);
    at = end = 0;
    atEnd = false;
    position = std::ftell(f);
    if (position < 0) position = 0;
  }
  bool fill() {
    if (atEnd) return false;
    at = 0;
    end = std::fread(block.data(), 1, kSize, file);
    if (end == 0) atEnd = true;
    return end > 0;
  }
};
BlockReader blocks;

}  // namespace

void SheetImpLineStart(FILE* file) { blocks.start(file); }

long SheetImpLineOffset() { return blocks.position; }

char* SheetImpLineAhead(size_t* count) {
  *count = blocks.end - blocks.at;
  return blocks.block.data() + blocks.at;
}

void SheetImpLineSkip(size_t n) {
  blocks.at += n;
  blocks.position += long(n);
  if (SheetsProgress) SheetsProgress(blocks.position, fileSize);
}

namespace {

// The characters a line read in place is looked over for: its ends (1) and the
// marks it reports.
constexpr auto kLineClass = [] {
  std::array<unsigned char, 256> t{};
  t['\n'] = t['\r'] = t[0] = 1;
  t['"'] = SHEETIMP_QUOTE;
  t[0x1B] = SHEETIMP_ESCAPE;
  return t;
}();

// The first character of [p, last) that has a line class, or last.
char* firstLineClass(char* p, char* last) {
  while (p < last && !kLineClass[(unsigned char)*p]) ++p;
  return p;
}

}  // namespace

int SheetImpLineInPlace(FILE* file, std::string* whole, const char** text, size_t* length, unsigned* marks) {
  if (file != blocks.file) blocks.start(file);
  whole->clear();
  // Most lines end with a LF in the block.
  if (blocks.at < blocks.end) {
    char* first = blocks.block.data() + blocks.at;
    char* const last = blocks.block.data() + blocks.end;
    unsigned seen = 0, k = 0;
    char* p = first;
    for (; (p = firstLineClass(p, last)) != last && !((k = kLineClass[(unsigned char)*p]) & 1); ++p) seen |= k;
    if (p != last && *p == '\n') {
      const size_t n = size_t(p - first);
      *p = 0;
      blocks.at += n + 1;
      blocks.position += long(n + 1);
      *text = first;
      *length = n;
      *marks = seen;
      if (SheetsProgress) SheetsProgress(blocks.position, fileSize);
      return '\n';
    }
  }
  bool spilled = false;  // the line is put together in *whole
  const char* start = nullptr;
  size_t n = 0;
  unsigned seen = 0;
  int c = EOF;
  for (;;) {
    if (blocks.at == blocks.end && !blocks.fill()) break;
    char* first = blocks.block.data() + blocks.at;
    char* last = blocks.block.data() + blocks.end;
    // The line ends at the first LF, CR or NUL; the quotes and escapes before it
    // are its marks.
    unsigned inside = 0;
    char* p = first;
    for (;; ++p) {
      p = firstLineClass(p, last);
      if (p == last) break;
      const unsigned k = kLineClass[(unsigned char)*p];
      if (k & 1) break;
      inside |= k;
    }
    seen |= inside;
    blocks.at += size_t(p - first);
    blocks.position += p - first;
    if (p == last || spilled) {
      whole->append(first, p);
      spilled = true;
      if (p == last) continue;
    } else {
      start = first;
      n = size_t(p - first);
    }
    c = (unsigned char)*p;
    if (!spilled) *p = 0;
    ++blocks.at;
    ++blocks.position;
    if (c == '\r') {
      // The block read on would take the line's text away.
      if (!spilled && blocks.at == blocks.end) {
        whole->assign(start, n);
        spilled = true;
      }
      if ((blocks.at < blocks.end || blocks.fill()) && blocks.block[blocks.at] == '\n') {
        ++blocks.at;
        ++blocks.position;
      }
    }
    break;
  }
  if (spilled || !start) {
    *text = whole->c_str();
    *length = whole->size();
  } else {
    *text = start;
    *length = n;
  }
  *marks = seen;
  if (SheetsProgress) SheetsProgress(blocks.position, fileSize);
  return c;
}

int SheetImpLine(FILE* file, std::string* line) {
  const char* text;
  size_t length;
  unsigned marks;
  const int c = SheetImpLineInPlace(file, line, &text, &length, &marks);
  if (text != line->c_str()) line->assign(text, length);
  return c;
}

const char* GetRecType(const char* line, int* type) {
  if (difDataPart && sourceSS == 2) {
    *type = 30;
    return line;
  }
  // Most records of a SYLK file are cells.
  if (sourceSS == 1 && line[0] == 'C' && line[1] == ';') {
    *type = 1;
    return line + 1;
  }
  size_t n = 0;
  while (line[n] && line[n] != ';' && n < 19) ++n;
  *type = 0;
  if (sourceSS == 1) {
    for (size_t i = 0; i < std::size(kRecTypes); ++i)
      if (std::strlen(kRecTypes[i]) >= n && std::strncmp(kRecTypes[i], line, n) == 0 && (n > 0 || i == 0)) {
        *type = int(i);
        break;
      }
  } else if (sourceSS == 2) {
    *type = 13;
    for (size_t i = 0; i < std::size(kDifRecTypes); ++i)
      if (std::strlen(kDifRecTypes[i]) >= n && std::strncmp(kDifRecTypes[i], line, n) == 0 && (n > 0 || i == 0)) {
        *type = int(i) + 13;
        break;
      }
  }
  return line + n;
}

namespace {

// Whether the character (not NUL) is one of the stops: a loop of its own, as the
// stops are a character or two and the readers ask it of every character.
inline bool isStop(const char* stops, char c) {
  for (; *stops; ++stops)
    if (*stops == c) return true;
  return false;
}

}  // namespace

const char* imp::copyText(char* out, int size, const char* text, const char* stops) {
  int n = 0;
  const char* p = text;
  for (; *p && *p != '\n' && !isStop(stops, *p); ++p)
    if (n < size - 1) out[n++] = *p;
  if (size > 0) out[n] = 0;
  return p;
}

const char* copynText(char* out, const char* text, const char* stops, int size) {
  int n = 0;
  if (*text == '+' && size > 2) out[n++] = '\'';
  const char* p = text;
  for (; *p && *p != '\n' && !isStop(stops, *p); ++p)
    if (n < size - 2) out[n++] = *p;
  if (size > 0) out[n] = 0;
  return p;
}

void ConvertDateFormula(char* text, int size) {
  char* open = std::strchr(text, '(');
  if (!open) return;
  std::string args[3];
  const char* p = open + 1;
  const char ends[3] = {',', ',', ')'};
  for (int i = 0; i < 3; ++i) {
    while (*p && *p != ends[i]) args[i] += *p++;
    if (!*p) return;
    ++p;
  }
  const std::string out = "+DATE(" + args[2] + "," + args[0] + "," + args[1] + ")";
  std::snprintf(text, size_t(size), "%s", out.c_str());
}

// ---- other helpers ---------------------------------------------------------------------

void WriteBits(int first, int last, uint32_t value, unsigned char* buffer) {
  for (int k = first; k <= last; ++k, value >>= 1) {
    const unsigned char mask = (unsigned char)(1 << (k % 8));
    if (value & 1) buffer[k / 8] |= mask;
    else buffer[k / 8] &= (unsigned char)~mask;
  }
}

namespace {
const struct {
  const char* state;
  const char* value;
} kErrorStates[] = {{"ERR#DIV/0", "#DIV/0!"}, {"ERR#TYPE", "#VALUE!"}, {"ERR#REF", "#REF!"},
                    {"ERR#NAME", "#NAME?"},   {"ERR#NUM", "#NUM!"},    {"NA", "#N/A"},
                    // A wrong count or kind of argument, a search that finds nothing
                    // and the database functions' errors are Excel's #VALUE!.
                    {"ERR#ARGS", "#VALUE!"},  {"ERR#FAIL", "#VALUE!"}, {"ERR#DB1", "#VALUE!"},
                    {"ERR#DB2", "#VALUE!"},   {"ERR#DB3", "#VALUE!"}};
}  // namespace

const char* ErrorValueOfState(const char* state) {
  for (const auto& e : kErrorStates)
    if (!std::strcmp(state, e.state)) return e.value;
  // The general error, a formula waiting on an error and a circular one.
  return !std::strcmp(state, "ERROR") || !std::strcmp(state, "PENDING") || !std::strcmp(state, "CIRCULAR") ||
                 !std::strncmp(state, "ERR#", 4)
             ? "#NUM!"
             : nullptr;
}

int ErrorCodeOfValue(const char* value) {
  static const struct {
    const char* value;
    int code;
  } codes[] = {{"#NULL!", 0}, {"#DIV/0!", 7}, {"#VALUE!", 15}, {"#REF!", 23}, {"#NAME?", 29}, {"#NUM!", 36}, {"#N/A", 42}};
  for (const auto& e : codes)
    if (!std::strncmp(value, e.value, std::strlen(e.value))) return e.code;
  return -1;
}

const char* StateOfErrorValue(const char* value) {
  for (const auto& e : kErrorStates)
    if (!std::strncmp(value, e.value, std::strlen(e.value))) return e.state;
  return "ERROR";
}
