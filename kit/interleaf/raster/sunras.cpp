// The raster library: Sun raster files in and out of a raster record, and the
// depth reductions applied before a raster is written and after one is read.
#include "sunras.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "vdio.h"
#include "vdkit.h"

// Turns a Sun raster file into a record of pixel rows and back, and converts those rows between
// 24, 8 and 1 bit a pixel. Callers run initerrors, then initsun, then either readsun or setsunhead
// with the row setters, and finish with writesun and suncleanup. Rows are reached through readRow
// and writeRow, so a conversion need not know whether they lie in memory or in a temporary file. A
// conversion that changes the row size builds a NewRows, commits it and then resets the header.
// The two flags here are shared by all records, so an error in one raster stops work on the others
// too.
uint8_t errorsflag = 0;
uint8_t statusflag = 0;
uint8_t tmpFILEswitch = 0;
uint32_t suncontrolmask = 1;

namespace {
// Indexed by a number of bits, this gives how many colours those bits can tell apart; entry 0 is
// 0, so that ordercolormap arrives at 0 bits when no colour is used.
constexpr uint32_t kTableSize[9] = {0, 2, 4, 8, 16, 32, 64, 128, 256};
constexpr size_t kSpare = 50;  // spare bytes after every buffer

// Indexed by the error code, so the order must follow SunError; the codes run on without a gap to
// 16, while SUN_RANGE (33) lies past the end and has no text.
const char* const kMessages[] = {
    "",
    "Unable to open file %s for reading.\n",
    "Unable to open file %s for writing.\n",
    "A system error occured writing to file %s.\n",
    "A system error occured reading from file %s.\n",
    "Allocation of dynamic memory failed.  Probable cause is lack of available memory.\n",
    "A system error occured while searching file %s.\n",
    "Unable to open tmp file.\n",
    "A system error occured while closing file %s.\n",
    "Unable to remove file %s.\n",
    "The maximum image size is 2 to the 32 power.  This image is larger.\n",
    "Internal Sun Raster file tag is incorrect.  Please contanct Bramble\n",
    "Internal Sun Raster file depth is incorrect.  Please contact Bramble\n",
    "Internal Sun Raster file length is incorrect.  Please contact Bramble\n",
    "Internal Sun Raster file type is incorrect.  Please contact Bramble\n",
    "Internal Sun Raster map type is incorrect.  Please contact Bramble\n",
    "Internal Sun Raster maplength is incorrect.  Please contact Bramble\n",
};

// The first error wins: later failures, often mere consequences, do not overwrite the code that
// processerrors reports.
void fail(uint8_t code) {
  if (!errorsflag) errorsflag = code;
}

// The bytes come back zeroed, and thanks to the spare bytes a size of 0 still yields a real
// pointer, so null here means an error and not an empty raster.
uint8_t* allocBytes(size_t size) {
  if (errorsflag) return nullptr;
  auto* p = static_cast<uint8_t*>(calloc(size + kSpare, 1));
  if (!p) fail(SUN_MEMORY);
  return p;
}

void freeMap(sunrecord& s) {
  free(s.red);
  free(s.green);
  free(s.blue);
  s.red = s.green = s.blue = nullptr;
}

// The old map is freed before the new one exists, so a caller that still needs old entries must
// copy them out first, as convert8to1 and convert1to8 do. If one plane cannot be allocated, the
// others stay with the record until freeMap runs.
bool allocMap(sunrecord& s, uint32_t entries) {
  freeMap(s);
  s.red = allocBytes(entries);
  s.green = allocBytes(entries);
  s.blue = allocBytes(entries);
  return !errorsflag;
}

// maplength counts the bytes of all three planes, so 768 means 256 entries. A result of 0 is how
// the conversions recognise an 8-bit raster without a map, whose pixels are grey levels.
uint32_t mapEntries(const sunrecord& s) { return s.maptype == 1 && s.red ? s.maplength / 3 : 0; }

// A short read at the end of the file sets bit 1 of statusflag and not an error; the rest of the
// buffer keeps what it held. Once the bit is set, further reads do nothing, so callers have to
// test it themselves.
void readBytes(FILE* f, uint8_t* buffer, size_t n) {
  if (errorsflag || (statusflag & 1) || n == 0) return;
  if (!f || !buffer) return fail(SUN_READ);
  size_t got = fread(buffer, 1, n, f);
  if (got < n) {
    if (feof(f)) {
      statusflag |= 1;
    } else {
      fail(SUN_READ);
    }
  }
}

// The decoded bytes of a byte-encoded raster's rows, read on from the file.
struct RunDecoder {
  FILE* f;
  // These outlast a call to read, which is how a run begun in one row continues in the next; one
  // decoder must therefore serve the whole raster.
  int left = 0, value = 0;  // copies of value still owed by the open run
  // n decoded bytes into buffer (null: dropped); false at the end of the file
  bool read(uint8_t* buffer, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      int c;
      if (left > 0) {
        --left;
        c = value;
      } else {
        c = getc(f);
        if (c == EOF) return false;
        if (c == 0x80) {
          int count = getc(f);
          if (count == EOF) return false;
          // A zero count leaves c at 80 hex, the literal byte. Otherwise one copy is delivered now
          // and count more are owed: 80 02 07 gives 07 at once and leaves 2, three copies in all.
          if (count != 0) {
            value = getc(f);
            if (value == EOF) return false;
            left = count;
            c = value;
          }
        }
      }
      if (buffer) buffer[i] = uint8_t(c);
    }
    return true;
  }
};

void writeBytes(FILE* f, const uint8_t* buffer, size_t n) {
  if (errorsflag || n == 0) return;
  if (!f || !buffer || fwrite(buffer, 1, n, f) != n) fail(SUN_WRITE);
}

// Called after NewRows::commit, when datasize already fits the new depth, so setsunhead only
// rewrites the header fields and allocates nothing.
void setRowHead(sunrecord& s, uint32_t depth, uint32_t maplength) {
  setsunhead(s, s.width, s.height, depth, maplength);
}

// --- where the rows are: the record's data, or its temporary file -------------------

bool hasRows(const sunrecord& s) { return s.tempfile || s.data; }

// A file of `size` bytes, the ones never written reading as zero.
void sizeFile(FILE* f, uint64_t size) {
  if (errorsflag) return;
  // The flush comes first because ftruncate works on the descriptor and knows nothing of bytes
  // still in the stream's buffer.
  if (fflush(f) != 0 || ftruncate(fileno(f), off_t(size)) != 0) fail(SUN_WRITE);
}

// Both factors are widened before the multiplication, so the offset is not cut to 32 bits. The
// seek is also needed between a read and a write on the same stream, which the conversions working
// in place alternate row by row.
bool seekRow(FILE* f, uint32_t number, uint32_t rowbytes) {
  if (fseeko(f, off_t(number) * off_t(rowbytes), SEEK_SET) == 0) return true;
  fail(SUN_SEEK);
  return false;
}

// Neither this nor writeRow checks the row number or the buffer: number must be below height and
// row must hold rowbytes bytes. getsunrow and setsunrow make those checks for outside callers.
void readRow(sunrecord& s, uint32_t number, uint8_t* row) {
  if (errorsflag) return;
  if (!s.tempfile) {
    memcpy(row, s.data + size_t(number) * s.rowbytes, s.rowbytes);
  } else if (seekRow(s.tempfile, number, s.rowbytes) && fread(row, 1, s.rowbytes, s.tempfile) != s.rowbytes) {
    fail(SUN_READ);
  }
}

void writeRow(sunrecord& s, uint32_t number, const uint8_t* row) {
  if (errorsflag) return;
  if (!s.tempfile) {
    memcpy(s.data + size_t(number) * s.rowbytes, row, s.rowbytes);
  } else if (seekRow(s.tempfile, number, s.rowbytes)) {
    writeBytes(s.tempfile, row, s.rowbytes);
  }
}

// An empty tmpname means there is no file to remove, so a second call does nothing.
void closeTemp(sunrecord& s) {
  if (s.tempfile) fclose(s.tempfile);
  s.tempfile = nullptr;
  if (s.tmpname[0] && remove(s.tmpname) != 0) fail(SUN_REMOVE);
  s.tmpname[0] = 0;
}

// The rows a conversion makes: a new buffer, or in temporary-file mode a new
// temporary file that takes the old one's place once they are all written.
struct NewRows {
  uint32_t rowbytes = 0;
  uint8_t* data = nullptr;
  FILE* file = nullptr;
  char name[1024] = {};
  std::vector<uint8_t> row;  // one row being made

  // The row buffer has one byte more than a row, so it is never empty even at width 0. The
  // record's own storage decides between memory and file, not tmpFILEswitch, which may have
  // changed since initsun.
  NewRows(const sunrecord& s, uint32_t bytes) : rowbytes(bytes), row(size_t(bytes) + 1) {
    if (errorsflag) return;
    if (!s.tempfile) {
      data = allocBytes(size_t(bytes) * s.height);
      return;
    }
    file = CreateTempFile(name);
    if (file) {
      sizeFile(file, uint64_t(bytes) * s.height);
    } else {
      fail(SUN_TMPNAME);
    }
  }
  NewRows(const NewRows&) = delete;
  NewRows& operator=(const NewRows&) = delete;
  // Leaving a conversion early therefore discards the half-made rows and leaves the record as it
  // was; after a commit the pointers are null and nothing is dropped.
  ~NewRows() { drop(); }
  bool ok() const { return !errorsflag && (data || file); }
  void put(uint32_t number) {
    if (errorsflag) return;
    if (data) {
      memcpy(data + size_t(number) * rowbytes, row.data(), rowbytes);
    } else if (file && seekRow(file, number, rowbytes)) {
      writeBytes(file, row.data(), rowbytes);
    }
  }
  void drop() {
    free(data);
    data = nullptr;
    if (file) {
      fclose(file);
      remove(name);
    }
    file = nullptr;
  }
  // The record takes these rows; on an error they are dropped and it keeps its own.
  bool commit(sunrecord& s) {
    if (errorsflag) return drop(), false;
    if (file) {
      // The new file is flushed before the old one is closed, so a failed flush still leaves the
      // record with its old rows.
      if (fflush(file) != 0) return fail(SUN_WRITE), drop(), false;
      closeTemp(s);
      s.tempfile = file;
      memcpy(s.tmpname, name, sizeof s.tmpname);
      file = nullptr;
    } else {
      free(s.data);
      s.data = data;
      data = nullptr;
    }
    // Only the storage has changed at this point; depth, rowbytes and length still describe the
    // old rows until the caller runs setRowHead.
    s.datasize = rowbytes * s.height;
    return true;
  }
};
}  // namespace

void initerrors() {
  tmpFILEswitch = 0;
  statusflag = 0;
  errorsflag = 0;
}

void initsun(sunrecord& s, const char* name, FILE* file) {
  // This forgets any pointers the record held without freeing them, so a record in use has to go
  // through suncleanup first.
  memset(&s, 0, sizeof s);
  s.magic = kSunMagic;
  if (name) snprintf(s.name, sizeof s.name, "%s", name);
  s.file = file;
  if (file) rewind(file);
  // In temporary-file mode the rows live in a file of their own, made here.
  if (tmpFILEswitch && !errorsflag) {
    s.tempfile = CreateTempFile(s.tmpname);
    if (!s.tempfile) {
      s.tmpname[0] = 0;
      fail(SUN_TMPNAME);
    }
  }
}

uint32_t getbytewidth(const sunrecord& s) {
  if (s.depth == 24) return 3 * s.width;
  if (s.depth == 1) return (s.width + 7) / 8;
  return s.width;
}

// Sets the header and makes sure there is storage for it. Storage that is large enough is kept
// with its contents, and a smaller buffer is replaced by a larger one with the old bytes at its
// start. Rows are not rearranged when rowbytes changes; that is the task of the conversions.
void setsunhead(sunrecord& s, uint32_t width, uint32_t height, uint32_t depth, uint32_t maplength) {
  if (errorsflag) return;
  uint64_t row = depth == 24 ? 3 * uint64_t(width) : depth == 1 ? (uint64_t(width) + 7) / 8 : width;
  uint64_t size = row * height;
  if (size > kSunMaxData) return fail(SUN_TOO_LARGE);
  s.width = width;
  s.height = height;
  s.depth = depth;
  s.rowbytes = uint32_t(row);
  s.type = depth == 24 ? 3 : 1;
  maplength = std::min(maplength, kSunMaxMap);
  s.maplength = depth == 24 ? 0 : maplength;
  s.maptype = s.maplength ? 1 : 0;
  // The header's length counts a padding byte for each row of odd size, which the stored rows do
  // not have: 9 by 4 pixels at 8 bits take 36 bytes in datasize but 40 in length.
  s.length = uint32_t(size + ((row & 1) ? height : 0));
  if (s.tempfile) {
    struct stat st;
    if (fstat(fileno(s.tempfile), &st) != 0 || uint64_t(st.st_size) < size) sizeFile(s.tempfile, size);
  } else if (!s.data) {
    s.data = allocBytes(size_t(size));
  } else if (s.datasize < size) {
    uint8_t* grown = allocBytes(size_t(size));
    if (!grown) return;
    memcpy(grown, s.data, s.datasize);
    free(s.data);
    s.data = grown;
  }
  s.datasize = uint32_t(size);
}

// The number of entries comes from maplength, so setsunhead must run first and each array must
// hold that many. The arrays must not be the record's own map, which is freed before the copying.
void setsuncolormap(sunrecord& s, const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
  if (errorsflag) return;
  uint32_t n = s.maplength / 3;
  if (!allocMap(s, n)) return;
  memcpy(s.red, red, n);
  memcpy(s.green, green, n);
  memcpy(s.blue, blue, n);
}

void setsunrow(sunrecord& s, const uint8_t* row, uint32_t number) {
  if (errorsflag) return;
  if (number >= s.height || !row || !hasRows(s)) return fail(SUN_RANGE);
  writeRow(s, number, row);
}

void getsunrow(sunrecord& s, uint8_t* row, uint32_t number) {
  if (errorsflag) return;
  if (number >= s.height || !row || !hasRows(s)) return fail(SUN_RANGE);
  readRow(s, number, row);
}

namespace {
// A number of `bytes` bytes: big-endian for mode 2, else low byte first.
uint32_t readNumber(FILE* file, int mode, int bytes) {
  if (errorsflag || (statusflag & 1)) return 0;
  if (!file) {
    fail(SUN_READ);
    return 0;
  }
  uint8_t b[4] = {};
  readBytes(file, b, size_t(bytes));
  uint32_t v = 0;
  // For the bytes 12 34 hex, mode 2 takes the last byte as the low one and gives 1234 hex; other
  // modes give 3412 hex.
  for (int i = 0; i < bytes; ++i) v |= uint32_t(b[mode == 2 ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

void writeNumber(FILE* file, uint32_t value, int mode, int bytes) {
  if (errorsflag) return;
  if (!file) return fail(SUN_WRITE);
  uint8_t b[4];
  for (int i = 0; i < bytes; ++i) b[mode == 2 ? bytes - 1 - i : i] = uint8_t(value >> (8 * i));
  writeBytes(file, b, size_t(bytes));
}
}  // namespace

uint32_t vdgetulong(FILE* file, int mode) { return readNumber(file, mode, 4); }
void vdputulong(FILE* file, uint32_t value, int mode) { writeNumber(file, value, mode, 4); }
uint16_t vdgetuint(FILE* file, int mode) { return uint16_t(readNumber(file, mode, 2)); }
void vdputuint(FILE* file, uint16_t value, int mode) { writeNumber(file, value, mode, 2); }

void writesun(sunrecord& s) {
  if (errorsflag) return;
  if (!s.file) {
    s.file = VdFileOpen(s.name, "w+");
    statusflag = 0;
    if (!s.file) return fail(SUN_OPEN_WRITE);
    s.ownsFile = true;
  }
  // This must come before the header is written, since it can change depth, length and the map. It
  // alters the record itself, so afterwards the caller holds the reduced raster.
  reduceimagedepth(s);
  for (uint32_t v : {s.magic, s.width, s.height, s.depth, s.length, s.type, s.maptype, s.maplength})
    vdputulong(s.file, v, 2);
  if (uint32_t n = mapEntries(s)) {
    writeBytes(s.file, s.red, n);
    writeBytes(s.file, s.green, n);
    writeBytes(s.file, s.blue, n);
  }
  // Each row with its padding byte AA hex when its length is odd.
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1, 0xAA);
  for (uint32_t r = 0; r < s.height && hasRows(s) && !errorsflag; ++r) {
    readRow(s, r, row.data());
    row[s.rowbytes] = 0xAA;
    writeBytes(s.file, row.data(), s.rowbytes + (s.rowbytes & 1));
  }
  // The file is only flushed here; it stays open until suncleanup, which closes it if it was
  // opened above.
  if (!errorsflag && fflush(s.file) != 0) fail(SUN_WRITE);
}

void readsun(sunrecord& s) {
  if (errorsflag) return;
  if (!s.file) {
    statusflag = 0;
    s.file = VdFileOpen(s.name, "r");
    if (!s.file) return fail(SUN_OPEN_READ);
    s.ownsFile = true;
  }
  uint32_t head[8];
  for (uint32_t& v : head) v = vdgetulong(s.file, 2);
  if (errorsflag) return;
  // A header cut short reads as zeros without setting an error, so the end-of-file bit is tested
  // before any field is believed.
  if (statusflag & 1) return fail(SUN_BAD_LENGTH);
  uint32_t width = head[1], height = head[2], depth = head[3], type = head[5], maptype = head[6],
           maplength = head[7];
  // The header is checked before anything is allocated: a standard (1) or RGB (3)
  // raster of depth 1, 8 or 24 whose map and rows lie inside the file.
  if (head[0] != kSunMagic) return fail(SUN_BAD_MAGIC);
  if (depth != 1 && depth != 8 && depth != 24) return fail(SUN_BAD_DEPTH);
  const bool encoded = type == 2 && (suncontrolmask & kSunReadEncoded);
  if (type != 1 && type != 3 && !encoded) return fail(SUN_BAD_TYPE);
  if (maptype > 1 || (maptype == 0 && maplength != 0)) return fail(SUN_BAD_MAPTYPE);
  if (maplength > kSunMaxMap || maplength % 3) return fail(SUN_BAD_MAPLENGTH);
  // Computed in 64 bits because width comes straight from the file. With the row limit checked
  // below, a row is at most 2^24 bytes and height is below 2^32, so an accepted product stays
  // under 2^56 and cannot have wrapped.
  uint64_t row = depth == 24 ? 3 * uint64_t(width) : depth == 1 ? (uint64_t(width) + 7) / 8 : width;
  uint64_t stored = (row + (row & 1)) * height;
  // A row is bounded too: a picture of no rows may claim any width, and its rows are
  // still made to convert it.
  if (row * height > kSunMaxData || row > kSunMaxRow) return fail(SUN_TOO_LARGE);
  // Rows of no bytes are no picture, however many the header counts.
  if (row == 0 && height != 0) return fail(SUN_BAD_LENGTH);
  struct stat st;
  // Three encoded bytes give at most 256: an encoded raster that claims more rows
  // than its file can hold is refused before anything is allocated.
  if (fstat(fileno(s.file), &st) == 0 && S_ISREG(st.st_mode)) {
    // The header is eight 4-byte numbers, hence 32 bytes, followed by the map; what remains is
    // pixel data. The factor 86 below is 256 / 3 rounded up, so rounding cannot refuse a raster
    // that fits.
    uint64_t data = uint64_t(st.st_size) < 32 + uint64_t(maplength) ? 0 : uint64_t(st.st_size) - 32 - maplength;
    if (encoded ? data * 86 < stored : data < stored) return fail(SUN_BAD_LENGTH);
  }
  setsunhead(s, width, height, depth, maplength);
  if (errorsflag) return;
  if (uint32_t n = maplength / 3) {
    if (!allocMap(s, n)) return;
    readBytes(s.file, s.red, n);
    readBytes(s.file, s.green, n);
    readBytes(s.file, s.blue, n);
  }
  // Rows with their padding byte; a standard 24-bit raster holds its pixels blue,
  // green, red (also when encoded).
  std::vector<uint8_t> pixels(size_t(s.rowbytes) + 1);
  const size_t rowStored = s.rowbytes + (s.rowbytes & 1);
  // In the record 24-bit pixels are held as red, green, blue whatever the file had; setsunhead
  // gives them type 3, so they are written back in that order without a swap.
  const bool swap = depth == 24 && (type == 1 || encoded);
  RunDecoder runs{s.file};
  for (uint32_t r = 0; r < s.height && !errorsflag && !(statusflag & 1); ++r) {
    if (encoded) {
      if (!runs.read(pixels.data(), rowStored)) return fail(SUN_BAD_LENGTH);
    } else {
      // Clearing the buffer keeps a row cut off by the end of the file from showing the tail of
      // the row before it.
      memset(pixels.data(), 0, pixels.size());
      readBytes(s.file, pixels.data(), rowStored);
    }
    if (swap)
      for (size_t i = 0; i + 2 < s.rowbytes; i += 3) std::swap(pixels[i], pixels[i + 2]);
    writeRow(s, r, pixels.data());
  }
  reduceimagedepth(s);
}

// Runs even when an error is set, so it can end every path. It clears what it frees, so calling it
// twice does no harm, and a file that the caller passed to initsun is let go without being closed.
void suncleanup(sunrecord& s) {
  if (s.file && s.ownsFile) {
    struct stat st;
    // The size has to be taken before fclose, while the descriptor is still valid.
    bool empty = fstat(fileno(s.file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
    if (fclose(s.file) != 0) fail(SUN_CLOSE);
    if (empty) {
      statusflag |= 2;
      if (s.name[0]) remove(s.name);
    }
  }
  s.file = nullptr;
  s.ownsFile = false;
  closeTemp(s);
  free(s.data);
  s.data = nullptr;
  s.datasize = 0;
  freeMap(s);
}

// The order matters: convert24to8 supplies the map, ordercolormap sorts it and sets colorsused and
// bitsneeded, and the next two steps rely on those. Each step checks the depth and map it needs,
// so those that do not apply pass the raster on unchanged.
void reduceimagedepth(sunrecord& s) {
  if (errorsflag) return;
  if (suncontrolmask & 2) inverthorizontal(s);
  if (suncontrolmask & 4) invertvertical(s);
  if (suncontrolmask & 1) {
    convert24to8(s);
    ordercolormap(s);
    convert8to1(s);
    convert8togreyscale(s);
    convertgreyscaleto1(s);
  }
}

void convert24to8(sunrecord& s) {
  if (errorsflag || s.depth != 24 || !hasRows(s)) return;
  NewRows out(s, s.width);
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  uint8_t map[3][256];
  int colors = 0;
  for (uint32_t y = 0; y < s.height && out.ok(); ++y) {
    readRow(s, y, row.data());
    for (uint32_t x = 0; x < s.width; ++x) {
      const uint8_t* p = row.data() + 3 * size_t(x);
      // Looks the colour up among those met so far, so map entries are numbered in order of first
      // appearance.
      int k = 0;
      while (k < colors && !(map[0][k] == p[0] && map[1][k] == p[1] && map[2][k] == p[2])) ++k;
      if (k == colors) {
        if (colors == 256) return;  // a 257th colour: the raster stays as it is
        map[0][k] = p[0], map[1][k] = p[1], map[2][k] = p[2];
        ++colors;
      }
      out.row[x] = uint8_t(k);
    }
    out.put(y);
  }
  if (!out.commit(s)) return;
  // The map always gets 256 entries; those beyond the colours found stay black from the zeroed
  // allocation.
  setRowHead(s, 8, kSunMaxMap);
  if (!allocMap(s, 256)) return;
  memcpy(s.red, map[0], size_t(colors));
  memcpy(s.green, map[1], size_t(colors));
  memcpy(s.blue, map[2], size_t(colors));
}

// Sorts the map by how often each entry is used, most frequent first, and renumbers the pixels to
// match, so the used entries occupy indexes 0 to colorsused - 1.
void ordercolormap(sunrecord& s) {
  uint32_t n = mapEntries(s);
  if (errorsflag || s.depth != 8 || n == 0 || !hasRows(s)) return;
  // Pixels beyond the map count with its last entry.
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  uint32_t count[256] = {};
  for (uint32_t y = 0; y < s.height && !errorsflag; ++y) {
    readRow(s, y, row.data());
    for (uint32_t i = 0; i < s.rowbytes; ++i) ++count[std::min<uint32_t>(row[i], n - 1)];
  }
  uint32_t order[256];
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  // A bubble sort on the counts; the strict comparison keeps entries of equal count in their old
  // order. Counts 1, 5, 3 give the order 1, 2, 0.
  for (uint32_t pass = 0; pass + 1 < n; ++pass)
    for (uint32_t j = 0; j + 1 < n - pass; ++j)
      if (count[order[j]] < count[order[j + 1]]) std::swap(order[j], order[j + 1]);
  uint8_t newIndex[256] = {}, r[256], g[256], b[256];
  for (uint32_t i = 0; i < n; ++i) {
    // The inverse of order: in that example old pixel 1 becomes 0, 2 becomes 1 and 0 becomes 2.
    newIndex[order[i]] = uint8_t(i);
    r[i] = s.red[order[i]], g[i] = s.green[order[i]], b[i] = s.blue[order[i]];
  }
  memcpy(s.red, r, n);
  memcpy(s.green, g, n);
  memcpy(s.blue, b, n);
  for (uint32_t y = 0; y < s.height && !errorsflag; ++y) {
    readRow(s, y, row.data());
    for (uint32_t i = 0; i < s.rowbytes; ++i) row[i] = newIndex[std::min<uint32_t>(row[i], n - 1)];
    writeRow(s, y, row.data());
  }
  s.colorsused = 0;
  while (s.colorsused < n && count[order[s.colorsused]]) ++s.colorsused;
  // The smallest number of bits whose table entry reaches colorsused: 3 colours pass over 0 and 2
  // and stop at 4, giving 2 bits, while 1 or 2 colours give 1.
  s.bitsneeded = 0;
  while (s.bitsneeded < 8 && kTableSize[s.bitsneeded] < s.colorsused) ++s.bitsneeded;
}

// Relies on bitsneeded being 1, which promises that the pixels are only 0 or 1; it must be up to
// date, so ordercolormap goes before this.
void convert8to1(sunrecord& s) {
  if (errorsflag || s.depth != 8 || s.bitsneeded != 1 || mapEntries(s) == 0 || !hasRows(s)) return;
  auto is = [&s](int e, int v) { return s.red[e] == v && s.green[e] == v && s.blue[e] == v; };
  // A map whose first two entries are pure black and white, in either order, can be left out; any
  // other pair is kept as a two-entry map.
  bool plain = mapEntries(s) >= 2 && ((is(0, 0) && is(1, 255)) || (is(0, 255) && is(1, 0)));
  // Without a map a set bit is black, as the format has it; with one it is entry 1.
  int on = plain ? (s.red[1] < s.red[0] ? 1 : 0) : 1;
  NewRows out(s, (s.width + 7) / 8);
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  for (uint32_t y = 0; y < s.height && out.ok(); ++y) {
    readRow(s, y, row.data());
    std::fill(out.row.begin(), out.row.end(), 0);
    for (uint32_t x = 0; x < s.width; ++x)
      if (row[x] == on) out.row[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.put(y);
  }
  // Saved now because allocMap frees the old planes. With a map of one entry, the second value
  // comes from the zeroed spare bytes behind each plane.
  uint8_t r[2] = {s.red[0], s.red[1]}, g[2] = {s.green[0], s.green[1]}, b[2] = {s.blue[0], s.blue[1]};
  if (!out.commit(s)) return;
  // Six bytes are two entries in each of three planes.
  setRowHead(s, 1, plain ? 0 : 6);
  if (plain) {
    freeMap(s);
  } else if (allocMap(s, 2)) {
    memcpy(s.red, r, 2), memcpy(s.green, g, 2), memcpy(s.blue, b, 2);
  }
}

void convert8togreyscale(sunrecord& s) {
  if (errorsflag || s.depth != 8 || mapEntries(s) == 0 || s.colorsused == 0) return;
  // Only entries in use count, which works because ordercolormap has moved them to the front; an
  // unused coloured entry does not stop the conversion.
  for (uint32_t i = 0; i < s.colorsused && i < mapEntries(s); ++i)
    if (s.red[i] != s.green[i] || s.green[i] != s.blue[i]) return;
  convertcolortogreyscale(s);
}

// Takes the plain average of the three components, so 250, 100, 10 becomes 120, and a colour that
// is already grey keeps its level. With 8 bits the row size stays the same and rows are rewritten
// in place; 24-bit rows shrink to a third and need a NewRows.
void convertcolortogreyscale(sunrecord& s) {
  if (errorsflag || !hasRows(s) || s.depth == 1 || (s.depth == 8 && mapEntries(s) == 0)) return;
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  if (s.depth == 8) {
    uint32_t n = mapEntries(s);
    uint8_t grey[256];
    for (uint32_t i = 0; i < n; ++i) grey[i] = uint8_t((s.red[i] + s.green[i] + s.blue[i]) / 3);
    for (uint32_t y = 0; y < s.height && !errorsflag; ++y) {
      readRow(s, y, row.data());
      for (uint32_t i = 0; i < s.rowbytes; ++i) row[i] = grey[std::min<uint32_t>(row[i], n - 1)];
      writeRow(s, y, row.data());
    }
  } else {
    NewRows out(s, s.width);
    for (uint32_t y = 0; y < s.height && out.ok(); ++y) {
      readRow(s, y, row.data());
      for (uint32_t x = 0; x < s.width; ++x)
        out.row[x] = uint8_t((row[3 * size_t(x)] + row[3 * size_t(x) + 1] + row[3 * size_t(x) + 2]) / 3);
      out.put(y);
    }
    if (!out.commit(s)) return;
  }
  freeMap(s);
  setRowHead(s, 8, 0);
}

void convertgreyscaleto1(sunrecord& s) {
  if (errorsflag || s.depth != 8 || mapEntries(s) != 0 || !hasRows(s)) return;
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  // The value -1 marks a free place, as no byte can equal it. A third level ends the scan before
  // anything has been changed.
  int seen[2] = {-1, -1};
  for (uint32_t y = 0; y < s.height && !errorsflag; ++y) {
    readRow(s, y, row.data());
    for (uint32_t i = 0; i < s.rowbytes; ++i) {
      int v = row[i];
      if (v == seen[0] || v == seen[1]) continue;
      if (seen[0] < 0) {
        seen[0] = v;
      } else if (seen[1] < 0) {
        seen[1] = v;
      } else {
        return;
      }
    }
  }
  // The detour through a colour map lets the existing steps do the work: ordercolormap turns the
  // two levels, say 40 and 200, into indexes 0 and 1, and convert8to1 packs them.
  convertgreyscaletocolor(s);
  ordercolormap(s);
  convert8to1(s);
}

void convertgreyscaletocolor(sunrecord& s) {
  if (errorsflag || s.depth != 8 || mapEntries(s) != 0) return;
  setRowHead(s, 8, kSunMaxMap);
  if (!allocMap(s, 256)) return;
  // Entry i is grey level i, so the pixels keep their values and no row is touched.
  for (int i = 0; i < 256; ++i) s.red[i] = s.green[i] = s.blue[i] = uint8_t(i);
}

void convert1to8(sunrecord& s) {
  if (errorsflag || s.depth != 1 || !hasRows(s)) return;
  NewRows out(s, s.width);
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  for (uint32_t y = 0; y < s.height && out.ok(); ++y) {
    readRow(s, y, row.data());
    // The leftmost pixel is the highest bit: x = 10 is found in byte 1 after a shift by 5.
    for (uint32_t x = 0; x < s.width; ++x) out.row[x] = (row[x / 8] >> (7 - x % 8)) & 1;
    out.put(y);
  }
  uint8_t r[2] = {0, 255}, g[2] = {0, 255}, b[2] = {0, 255};
  if (mapEntries(s) >= 2) {
    r[0] = s.red[0], r[1] = s.red[1], g[0] = s.green[0], g[1] = s.green[1], b[0] = s.blue[0], b[1] = s.blue[1];
  }
  if (!out.commit(s)) return;
  setRowHead(s, 8, kSunMaxMap);
  if (!allocMap(s, 256)) return;
  memcpy(s.red, r, 2), memcpy(s.green, g, 2), memcpy(s.blue, b, 2);
  // The pixels are now only 0 and 1, which is what convert8to1 expects of this value.
  s.bitsneeded = 1;
}

void convert8to24(sunrecord& s) {
  uint32_t n = mapEntries(s);
  if (errorsflag || s.depth != 8 || n == 0 || !hasRows(s)) return;
  NewRows out(s, 3 * s.width);
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  for (uint32_t y = 0; y < s.height && out.ok(); ++y) {
    readRow(s, y, row.data());
    for (uint32_t x = 0; x < s.width; ++x) {
      // A pixel beyond the map takes the last entry, the same rule ordercolormap applies.
      uint32_t e = std::min<uint32_t>(row[x], n - 1);
      out.row[3 * size_t(x)] = s.red[e], out.row[3 * size_t(x) + 1] = s.green[e], out.row[3 * size_t(x) + 2] = s.blue[e];
    }
    out.put(y);
  }
  if (!out.commit(s)) return;
  // The map is needed until the last row is made, so it goes only after the commit.
  freeMap(s);
  setRowHead(s, 24, 0);
}

void inverthorizontal(sunrecord& s) {
  if (errorsflag || !hasRows(s)) return;
  std::vector<uint8_t> buffer(size_t(s.rowbytes) + 1);
  uint8_t* row = buffer.data();
  for (uint32_t y = 0; y < s.height && !errorsflag; ++y) {
    readRow(s, y, row);
    if (s.depth == 24) {
      // The test of width comes before the comparison because at width 0 the start value of b
      // wraps round to the largest number. Whole pixels trade places, so red, green and blue keep
      // their order within each.
      for (uint32_t a = 0, b = s.width - 1; s.width && a < b; ++a, --b)
        for (int k = 0; k < 3; ++k) std::swap(row[3 * a + k], row[3 * b + k]);
    } else if (s.depth == 1) {
      // Bit by bit, so that the padding bits stay at the row's end.
      auto bit = [row](uint32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; };
      auto put = [row](uint32_t x, int v) {
        row[x / 8] = uint8_t(v ? row[x / 8] | (0x80 >> (x % 8)) : row[x / 8] & ~(0x80 >> (x % 8)));
      };
      for (uint32_t a = 0, b = s.width - 1; s.width && a < b; ++a, --b) {
        int va = bit(a), vb = bit(b);
        put(a, vb);
        put(b, va);
      }
    } else {
      std::reverse(row, row + s.rowbytes);
    }
    writeRow(s, y, row);
  }
}

void invertvertical(sunrecord& s) {
  // With fewer than two rows there is nothing to swap, and the test also keeps height - 1 from
  // wrapping at 0. Of five rows, 0 and 4 then 1 and 3 trade places and row 2 stays.
  if (errorsflag || !hasRows(s) || s.height < 2) return;
  std::vector<uint8_t> top(size_t(s.rowbytes) + 1), bottom(size_t(s.rowbytes) + 1);
  for (uint32_t a = 0, b = s.height - 1; a < b && !errorsflag; ++a, --b) {
    readRow(s, a, top.data());
    readRow(s, b, bottom.data());
    writeRow(s, a, bottom.data());
    writeRow(s, b, top.data());
  }
}

void invert1bit(sunrecord& s) {
  if (errorsflag || s.depth != 1 || !hasRows(s)) return;
  std::vector<uint8_t> row(size_t(s.rowbytes) + 1);
  for (uint32_t y = 0; y < s.height && !errorsflag; ++y) {
    readRow(s, y, row.data());
    // Whole bytes are inverted, so the padding bits at the end of a row flip too; a colour map is
    // left alone.
    for (uint32_t i = 0; i < s.rowbytes; ++i) row[i] = uint8_t(~row[i]);
    writeRow(s, y, row.data());
  }
}

int processerrors(const char* source, const char* target) {
  if (!errorsflag) return 0;
  if (Display && errorsflag <= SUN_RANGE) {
    printf("errorsflag:%d\n", errorsflag);
    const char* name = errorsflag == 1 || errorsflag == 4 ? source : errorsflag == 2 || errorsflag == 3 ? target : "";
    // The bound keeps SUN_RANGE from reading past the table, so for it only the number is printed.
    // Messages without a place for a name ignore the extra argument.
    if (errorsflag < sizeof kMessages / sizeof kMessages[0]) printf(kMessages[errorsflag], name ? name : "");
  }
  return 1;
}
