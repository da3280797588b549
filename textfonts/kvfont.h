// The font layer's records: font-map records and families, printer metrics of one
// metrics file around a synthetic font shaped like a loaded X font, loaded screen
// fonts, fixed-cell fonts, encodings; the unit conversions between metric units
// (thousandths of an em), points, pixels and mils; and the error strings of the
// layer (null for success, else an owned message ending in a line feed).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>

// Process globals of the font layer, set by the embedding program before start-up.
extern Display* Dpy;               // null without a display: printer metrics only
extern void* KvDlgMainFont;        // the dialog font (a GdkFont), or null
extern unsigned long WidgetBlackpixel;
extern unsigned long WidgetWhitepixel;
extern int ScreenRes;              // 75 after the font map is read
extern int TargetRes;              // 300 after the font map is read
extern int KvtLetterformPixmaps;   // 1 unless the font map says otherwise

// One bit per field of a FontRecord (and per flag), in record order; 38 bits, so
// the set needs 64.
typedef uint64_t FontMask;
enum FontMaskBit : int {
  fmHasScreenNames = 0, fmScalable = 1, fmFixedWidth = 2, fmFontServer = 5,
  fmName = 6, fmFamily = 7, fmAliasFor = 8,
  fmRasterTolerance = 10, fmToleranceLow = 11, fmToleranceHigh = 12, fmWeight = 13, fmSlant = 14,
  fmMetricsFileCount = 17, fmMetricsFiles = 18, fmScreenNameCount = 19, fmScreenNames = 20,
  fmScalableName = 21, fmPostScriptPrintName = 22, fmPclPrintName = 23, fmPostScriptAlternate = 24,
  fmPclAlternate = 25, fmWindowsAlternate = 26, fmXAlternate = 27, fmLargeXAlternate = 28,
  fmType1FontFileName = 29, fmEncodingFile = 30, fmEncodingName = 31, fmInternalEncoding = 32,
};
constexpr FontMask maskOf(int bit) { return FontMask(1) << bit; }
inline bool maskHas(FontMask m, int bit) { return (m & maskOf(bit)) != 0; }

// Bits of FontRecord::flags.
constexpr uint32_t kFlagHasScreenNames = 1u << 0;
constexpr uint32_t kFlagScalable = 1u << 1;
constexpr uint32_t kFlagFixedWidth = 1u << 2;
constexpr uint32_t kFlagFontServer = 1u << 5;

struct FontRecord {
  uint32_t flags;
  char* name;
  char* family;
  char* aliasFor;
  int32_t rasterTolerance;
  int32_t toleranceLowCutoff;
  int32_t toleranceHighCutoff;
  int32_t weight;
  int32_t slant;
  int32_t metricsFileCount;
  char** metricsFiles;
  int32_t screenNameCount;
  char** screenNames;
  char* scalableName;
  char* postScriptPrintName;
  char* pclPrintName;
  char* postScriptAlternate;
  char* pclAlternate;
  char* windowsAlternate;
  char* xAlternate;
  char* largeXAlternate;
  char* type1FontFileName;
  char* encodingFile;
  char* encodingName;
  char* internalEncoding;
  FontMask specifiedMask;
};

struct FontFamilyMember {
  char* style;       // "", "b,", "i," or "b,i,"
  char* recordName;
};

struct FontFamily {
  int32_t sequence;
  int32_t memberCount;
  char* alias;
  FontFamilyMember** members;
};

struct FontFamilyName {
  char* name;
  int32_t sequence;
};

// A font object shaped like a loaded X font, holding printer metrics in metric units
// (or pixels, once scaled). Never handed to the drawing toolkit.
struct KvFont {
  int type;            // 0: a single font
  int ascent;
  int descent;
  XFontStruct* xfont;  // owned
  Display* xdisplay;
  int ref_count;
  void* names;
};

struct TargetMetrics {
  KvFont* font;
  char* encodingName;
  char* symbolSetSelection;
  int32_t underlinePosition;
  int32_t underlineThickness;
  int32_t xHeight;
  int32_t capHeight;
  int32_t auxMetric;
  int32_t metricsFlags;  // bit 0: some AFM character lines had no box
};

struct ScreenMetrics {
  void* font;            // a GdkFont
  void* buffer1;
  void* buffer2;
  int32_t resolution;    // only in the shared fallback record
};

// Extension number of the font-server mark in a KvFont's ext_data chain.
constexpr int kFontServerExtension = 8388605;

// Counted sizes of the cache budget.
constexpr int kFontRecordBaseSize = 136;
constexpr int kFontFamilyBaseSize = 16;
constexpr int kReferenceCellSize = 12;

// Records.
FontRecord* newFontRecord();
int freeFontRecord(void** slot);
int copyFontRecord(const char* name, void** dest, int* size, void* source);
int fontRecordSize(const FontRecord* r);
void readBoldItal(const char* style, int* bold, int* italic);

// Conversions.
int qRound(double x);
int mToPix(int value, double pointSize, int resolution);
int mToMils(int value, double pointSize);

// Character look-up over the X structure of a KvFont or of a loaded screen font.
XCharStruct* getCharStruct(unsigned short code, XFontStruct* xf);

// Error strings.
char* getErrString(const char* message, const char* name);
void freeErrString(char* s);

// Owned-string helpers shared by the layer.
char* kvStrdup(const char* s);
void kvReplaceString(char** slot, const char* value);
