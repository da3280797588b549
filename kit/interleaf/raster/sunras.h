// The kit's raster library: one raster image in a record, read from and written
// to a Sun raster file, and reduced to the smallest depth that keeps its colours
// (24-bit to 8-bit with a colour map, 8-bit to 1-bit, colour to grey). Every
// operation reports through one sticky error code: once errorsflag is set, later
// operations do nothing until initerrors clears it. Rows are held in memory, or
// in temporary-file mode (tmpFILEswitch set before initsun) in a temporary file
// of the record's own, removed by suncleanup.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr uint32_t kSunMagic = 0x59A66A95u;
inline constexpr uint32_t kSunMaxMap = 768;
// The largest pixel data a raster may hold: larger headers are refused (code 10)
// before anything is allocated.
inline constexpr uint64_t kSunMaxData = uint64_t(1) << 30;
inline constexpr uint64_t kSunMaxRow = uint64_t(1) << 24;  // bytes of one row

struct sunrecord {
  char name[1024];
  FILE* file;       // the raster file while it is read or written
  bool ownsFile;    // opened by readsun/writesun (closed by suncleanup)
  char tmpname[1024];  // the rows' temporary file in temporary-file mode, else empty
  FILE* tempfile;      // that file, open while the record lives
  uint32_t magic, width, height, depth, length, type, maptype, maplength;
  uint32_t rowbytes;
  uint8_t *red, *green, *blue;
  uint8_t* data;
  uint32_t datasize;
  uint32_t bitsneeded, colorsused;
};

// Error codes of errorsflag.
enum SunError : uint8_t {
  SUN_OPEN_READ = 1, SUN_OPEN_WRITE = 2, SUN_WRITE = 3, SUN_READ = 4, SUN_MEMORY = 5,
  SUN_SEEK = 6, SUN_TMPNAME = 7, SUN_CLOSE = 8, SUN_REMOVE = 9, SUN_TOO_LARGE = 10, SUN_BAD_MAGIC = 11, SUN_BAD_DEPTH = 12,
  SUN_BAD_LENGTH = 13, SUN_BAD_TYPE = 14, SUN_BAD_MAPTYPE = 15, SUN_BAD_MAPLENGTH = 16,
  SUN_RANGE = 33,
};

extern uint8_t errorsflag;
extern uint8_t statusflag;
extern uint8_t tmpFILEswitch;    // temporary-file mode for the rasters begun from now (initerrors clears it)       // bit 1: end of file reached; bit 2: the file closed was empty
extern uint32_t suncontrolmask;  // bit 1 reduce depth, bit 2 mirror rows, bit 4 flip (1 at start)
// With this bit of suncontrolmask readsun also reads byte-encoded rasters (type 2):
// a byte 80 hex, a count n and a value v stand for n + 1 copies of v, 80 hex and 0
// for the byte 80 hex itself, any other byte for itself; a run may go on into the
// next row. Without it they are refused as of a bad type.
inline constexpr uint32_t kSunReadEncoded = 8;

void initerrors();
void initsun(sunrecord& s, const char* name, FILE* file);
void setsunhead(sunrecord& s, uint32_t width, uint32_t height, uint32_t depth, uint32_t maplength);
void setsuncolormap(sunrecord& s, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
void setsunrow(sunrecord& s, const uint8_t* row, uint32_t number);
void getsunrow(sunrecord& s, uint8_t* row, uint32_t number);
uint32_t getbytewidth(const sunrecord& s);
void writesun(sunrecord& s);
void readsun(sunrecord& s);
void suncleanup(sunrecord& s);

void convert24to8(sunrecord& s);
void ordercolormap(sunrecord& s);
void convert8to1(sunrecord& s);
void convert8togreyscale(sunrecord& s);
void convertcolortogreyscale(sunrecord& s);
void convertgreyscaleto1(sunrecord& s);
void convertgreyscaletocolor(sunrecord& s);
void convert1to8(sunrecord& s);
void convert8to24(sunrecord& s);
void reduceimagedepth(sunrecord& s);
void inverthorizontal(sunrecord& s);
void invertvertical(sunrecord& s);
void invert1bit(sunrecord& s);

// A 32-bit number of a file, big-endian for mode 2, else low byte first; 0 while
// an error or the end of the file is set (a missing file sets the read or write
// code).
uint32_t vdgetulong(FILE* file, int mode);
void vdputulong(FILE* file, uint32_t value, int mode);
// The same for 16-bit numbers.
uint16_t vdgetuint(FILE* file, int mode);
void vdputuint(FILE* file, uint16_t value, int mode);

// 0 when no error is set; else 1, after printing the code and its message (with
// the source's name for the read codes, the target's for the write codes) when
// the display level is not 0.
int processerrors(const char* source, const char* target);
