// The SE drawing stream ("SE serial file V4"): drawing records in mils on a page of
// 8,500 x 11,000 mils, which the print service and the EPS export translate. The
// numbers of a record are big-endian words (each starting at an even offset) and
// ints of two words; rectangles and colour-map entries are raw blocks of
// little-endian 32-bit values. One stream at a time, written through a 31,000-byte
// buffer; results are 0 or the code of ErrnoErr (10252 + errno).
#pragma once

#include <cstdint>

#include "objrecords.h"  // path

struct FillPattern;
struct cmap;

constexpr int kSeBufferSize = 31000;
constexpr int kSePreludeSize = 36;
// The last word of the dispatcher's reply to an event it does not handle, and the
// size of the reply area it may write.
constexpr int kSeErrorReply = 13334;
constexpr int kSeReplySize = 44;

enum SeRecord : int {
  kSeNewPage = 1, kSeEnd = 2, kSePolyline = 15, kSeArc = 16, kSeWindow = 20, kSeGraphicsMode = 31,
  kSeImage = 32, kSeTabs = 34, kSeImageText = 35, kSeText = 37, kSeSave = 38, kSeRestore = 39,
  kSeClip = 40, kSePrinterControl = 41, kSeComment = 42, kSePrinterResource = 43, kSeAfpInit = 44,
};

int16_t SEinit(const char* path);
int16_t SEterm();
// Closes the file without ending the stream, and deletes it.
void SEunlink();
// The host device layer's events; reply needs kSeReplySize bytes.
void SEevDispat(int event, const void* data, int length, void* reply);

// Encoders.
void OutByte(int v);
void OutAlign();
void OutWord(int v);
void OutInt(int32_t v);
void OutLong(int32_t v);
void OutCString(const void* bytes, int64_t n);  // raw: zero bytes when bytes is null
void OutUncountedString(const char* s);          // counted: int length, the bytes
void OutNString(const char* s);                  // the bytes only
void OutString(const char* s);                   // the bytes, then a zero when the length is even
void OutPrelude();
void WriteIt();
// A rectangle of four 32-bit values, little-endian (null: zeros).
void OutRect(const int32_t* r);
// Fails the stream (closed and deleted, the status set) unless n fits a record's
// 16-bit count word; true when it fits.
bool seCountFits(int64_t n);

// The serialised path attribute record of polylines, arcs and text runs.
void sePathAttrs(const FillPattern* attrs);

struct SePaths {
  const path* paths;
  int32_t count;
};
void se_newpage(int flag, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c, int32_t d,
                const int32_t* rectA, const int32_t* rectB, int32_t e, int32_t f, int32_t g);
void kv_se_pline(void* ignored, int count, const FillPattern* attrs, const path* paths, const int32_t* clip,
                 const SePaths* further);
void kv_se_arc(void* ignored, const int32_t* rect, int first, int second, const FillPattern* attrs);

// The picture of an image record: pixels rows x rowBytes, the mask rows x
// maskRowBytes (when both are there), and data attached to the picture.
struct SeImage {
  int32_t rows, columns, depth;
  int32_t rowBytes, maskRowBytes;
  const uint8_t* pixels;
  const uint8_t* mask;
  const uint8_t* attached;
  int32_t attachedLength;
};
// The placement path's points are scaled in place before they are written.
void kv_se_pimage(void* ignored, const int32_t* position, const SeImage* image, const FillPattern* attrs,
                  path* placement, double scaleX, double scaleY, const cmap* colors, const int32_t* clip);
void se_clip(const int32_t* rect);
void se_prcontrol(int32_t code, const char* text);
void seComment(const char* text);
void sePrinterResource(int32_t a, int32_t b, const char* text);
void seAFPInit(const char* text);
void se_save();
void se_restore();
void se_set_win(const void* data, int length);
void se_gmode(const void* data, int length);
void se_tabs(const void* data, int length);
void se_imgtxt(const void* data, int length);
void se_inq(void* reply);

// The current clip rectangle of the page state (x0, y0, x1, y1).
void seCurrentClip(int16_t out[4]);
