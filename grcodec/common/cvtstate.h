// The conversion state: everything that belongs to one pass over one stream of a
// graphics conversion (the stream functions and buffers, the attributes new things
// receive, the values collected for the object under construction, the image being
// decoded, the writer's column). Also the default attribute block, the stand-alone
// defaults of a graphics document and the release of its shared tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>

#include "afileinfo.h"
#include "cvtutl2.h"

struct GE;
struct CvtState;
struct CvtTokVal;

using CvtGetcFn = int (*)(GE*, CvtState*);
using CvtUngetcFn = void (*)(GE*, CvtState*, int);
using CvtFgetsFn = char* (*)(GE*, CvtState*, char*, int);

// The code with which every input function of the state reports the end of input.
constexpr int kCvtEndOfInput = 23576;
// A document's coordinate beyond the 32-bit range of the drawing (the suite's
// bad-structure code).
constexpr int kCvtOutOfRange = 25610;

// End of input unwinds as this exception to the point where the reader armed it.
struct CvtEndOfInput : std::exception {
  int code = kCvtEndOfInput;
  const char* what() const noexcept override { return "end of input"; }
};

// A single-bit flag of the state: its byte and its bit.
struct CvtFlag {
  uint8_t byte;
  uint8_t bit;
};
constexpr CvtFlag kWideChars{0, 0x40}, kRev21Form{0, 0x04}, kHeaderSeen{0, 0x80};
constexpr CvtFlag kSeenCmaps{1, 0x01}, kSeenFaces{1, 0x02}, kSeenCallbacks{1, 0x04}, kSeenFills{1, 0x08},
    kSeenStyles{1, 0x10}, kHdrFtrPending{1, 0x20}, kSeenSession{1, 0x40}, kSeenParts{1, 0x80};
constexpr CvtFlag kSeenTags{2, 0x01}, kSlideInfoPending{2, 0x02}, kLayersPending{2, 0x04}, kSeenPicture{2, 0x08},
    kSeenTemplate{2, 0x10}, kRawBytes{2, 0x40};
constexpr CvtFlag kToMemory{3, 0x01}, kTransparentBacks{3, 0x02}, kRivadOnly{3, 0x10}, kDone{3, 0x20};
constexpr CvtFlag kGrpInfoSeen{4, 0x02}, kPathRepair{4, 0x04}, kPagesImplied{4, 0x08}, kPrintInit{4, 0x10};
constexpr CvtFlag kAudioPending{5, 0x20}, kSeenHyperlinks{5, 0x40};
constexpr CvtFlag kBackgroundFlag{6, 0x80};
constexpr CvtFlag kBackgroundPending{7, 0x01};
// The writer writes the revision-4.00 form of the document (older readers').
constexpr CvtFlag kRev400Form{7, 0x02};
// The bitmap input has no 14-byte file header (a DIB held in memory).
constexpr CvtFlag kBmpNoFileHeader{7, 0x40};

// The Office-drawing shape converter's share of the state: its flags, the reading
// filter's drawing state, the anchor of the shape being read and what waits for
// that shape (its text-effect box and its free-form vertices).
struct EscherState;
struct EscherObjectRecord;
constexpr uint8_t kEscShapePending = 0x01, kEscGroupAnchorPending = 0x02, kEscGroupAnchorRecorded = 0x04,
                  kEscAnchorSet = 0x08, kEscAnchorFlag = 0x10, kEscTextBoxPending = 0x20,
                  kEscSwapFillColors = 0x40, kEscFillNamePending = 0x80;
struct CvtEscherFields {
  uint8_t flags;
  EscherState* state;
  Extent anchor;  // mils
  thing* lastShape;
  thing* pendingTextBox;
  EscherObjectRecord* object;  // an embedded object being placed, or null
  path* pendingPath;
};

constexpr int kCvtNameSize = 1025;
constexpr int kCvtScratchBlock = 256;
constexpr int kCvtPageInfoWords = 64;
constexpr int kCvtReaderWords = 16;

struct CvtState {
  uint8_t flags[8];
  ThingAttr curAttrs;
  int32_t curLayer;
  int32_t curCmap;
  int32_t curPageIndex;
  int32_t pageInfo[kCvtPageInfoWords];  // slide, layer, audio and header/footer memory of the reader and writer
  int32_t majorVersion, minorVersion;
  int32_t headerMode;
  int32_t docDimensions[2];
  int32_t startAngle, endAngle;  // tenths of a degree
  int32_t nSides;
  int32_t txtXYOffset[2];
  int32_t xyRadius[2];
  int32_t scaleCorners;
  int32_t position[2];
  int32_t sshape[13];
  int32_t lshape[11];
  int32_t templateFlags[4];
  int32_t area[4];
  int32_t hSpace;
  int32_t vAlign;
  int32_t subTxt;
  char nameBuf[kCvtNameSize];
  char altNameBuf[kCvtNameSize];
  char* altName;
  char* fileName;  // null: the stream is a memory buffer
  char* homeDir;
  char* tempDir;
  CvtGetcFn getcFn;
  CvtUngetcFn ungetcFn;
  CvtFgetsFn fgetsFn;
  const uint8_t* inStart;
  const uint8_t* inPos;
  uint8_t* outStart;
  uint8_t* outPos;
  uint8_t* outEnd;
  FILE* file;
  uint8_t bitPending;
  uint8_t outPending;
  uint8_t* lzwPos;
  int32_t bitState;  // bits carried: 0, 2, 4 or 6
  int32_t imgHeight, imgWidth;
  int32_t imgRowBytes;
  int32_t imgDepth;
  int32_t xRes, yRes;
  int32_t byteOrder;    // -1 not set, 1 the machine's order, 2 the other
  int32_t compression;  // 1 RAW, 2 RUN, 3 LZW
  int32_t encoding;     // 1 BIT6, 0 HEX
  // The object origin: the reader's within 32 bits; the writer's, counted from the
  // page zero point, may lie beyond them.
  int64_t originY, originX;
  int32_t scratchBlocks;
  char* scratch;
  int32_t scratchSize;
  char** comments;
  int32_t commentCount;
  int32_t tokKind, tokIndex, tokValCount;
  CvtTokVal* tokVals;  // the value list of the current token
  AFileInfo fileInfo;
  thing* curPart;
  thing* subPart;
  int32_t indentLevel;
  int32_t lineNumber;  // the LZW compressor keeps its output column here
  int32_t column;
  int32_t partCounter;
  int32_t pushedTok;
  int32_t inSize;  // 0: the input ends at its first zero byte
  int32_t outCount;
  int32_t readerWords[kCvtReaderWords];  // the picture readers' and presentation filter's own
  CvtEscherFields escher;
  // The text constructors' own: the text frame's angle and the horizontal and
  // vertical scales applied to converted text (1: unscaled).
  int32_t fieldAngle;
  double textScale;
  double vertFieldScale;
  // The chart that a page's chart group shows: its number and its frame's size.
  int32_t chartNumber, chartWidth, chartHeight;
  // The document reader's depth of nested objects, and the largest image buffer it
  // makes (0: 256 MiB).
  int32_t nesting;
  int64_t maxImageBytes;
  // Layers read for the next page.
  struct GeLayer* pendingLayers;
  int32_t pendingLayerCount;
  // The outline text of the next page's slide information.
  uint16_t* pendingOutline;
  int32_t pendingOutlineLength;
  // The build record of the next page, and the next page's own header and footer.
  BuildInfo pendingBuild;
  HdrFtrPage* pendingHdrFtr;
  // The picture readers': the colour-reduction method (0 quick, 2 exact-histogram
  // median cut, else box median cut), the rectangle a placed picture fills (x0, y0,
  // x1, y1 in mils) and the word after it, and the verbose switch.
  int32_t quantMode;
  int32_t picRect[4];
  int32_t picRectWord;
  int32_t verbose;
  // The rasteriser's: the suite's data directory (where the fill-pattern file lies;
  // null or empty: the working folder), the open pattern file with its index, and
  // the raster and fill map being drawn into. Owned by the rasteriser.
  const char* dataDir;
  struct ImgGlom* glom;
  struct bmap* raster;
  struct gmap* fillMap;
};

inline bool cvtTest(const CvtState* st, CvtFlag f) { return (st->flags[f.byte] & f.bit) != 0; }
inline void cvtSet(CvtState* st, CvtFlag f) { st->flags[f.byte] = uint8_t(st->flags[f.byte] | f.bit); }
inline void cvtClear(CvtState* st, CvtFlag f) { st->flags[f.byte] = uint8_t(st->flags[f.byte] & ~f.bit); }

void mlInit(GE* ge, CvtState* st);
void ResetCvtState(GE* ge, CvtState* st);
void mlCleanupCvt(GE* ge, CvtState* st);
void CvtBiggerBuffer(GE* ge, CvtState* st, int blocks);
void cvtInitAttrs(GE* ge, ThingAttr* attr);
int AttrCmp(GE* ge, const ThingAttr* a, const ThingAttr* b);
void ResetGEstate(GE* ge);

// Release of the document's shared tables; each accepts an empty table.
void mlFreeFaces(GE* ge);
void mlFreeFills(GE* ge);
void mlFreeStyles(GE* ge);
void mlFreeCallbacks(GE* ge);
void mlFreeTags(GE* ge);
void mlFreeUdo(GE* ge);
void mlFreeCMap(GE* ge);
void mlFreePages(GE* ge);
void mlFreeCharts(GE* ge);
// Releases a read document whole: its tables, pages and colour map, the rest of
// the document record, and the unit label the reader kept.
void mlFreeDocument(GE* ge);
void mlDumpTxtObjs(GE* ge, thing* t);
void seeWindow();

// The run-time layer of programs that run without the suite's host.
void* CVTrealloc(void* block, size_t size);
void* TrueMalloc(size_t size);
void TrueFree(void* block);
char* THIMgetenv(const char* name);
void* KvSetDrawableOfWidget(void* widget, void* drawable);
[[noreturn]] void filtabort(const char* name);
[[noreturn]] void badAssert();
[[noreturn]] void getFlags();
[[noreturn]] void mlInMatrix();
[[noreturn]] void mlOutMatrix();
void GECVT_assert(int condition, CvtState* st);
[[noreturn]] void HardErrhandler(int status, const char* message);
[[noreturn]] void Segvhandler(int signal);
[[noreturn]] void Bushandler(int signal);
[[noreturn]] void Traphandler(int signal);
