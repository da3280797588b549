// The rich-text engine: one styled text field (Kvtext) of a graphic object or chart,
// with its characters, attribute runs, per-character geometry, bounder and field
// settings; the operations that edit, copy, measure and lay it out. Positions are in
// mils, type sizes in 1/10000 point, font metrics in thousandths of an em. Every
// block a Kvtext points to belongs to it and is released by dkvtext.
#pragma once

#include <algorithm>
#include <cstdint>

#include "objrecords.h"  // Point, ThingAttr, path, colours and fills
#include "kvfont.h"

// --- Sums of positions ---------------------------------------------------------------
// A position summed from a text's measures, which a document may give at the ends of
// their range, is summed in 64 bits and held to 32: a text of extreme measures stays
// at the end of the coordinate range instead of wrapping to the other.
inline int32_t kvtHeld(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
inline Point kvtHeldSum(Point a, Point b) { return {kvtHeld(int64_t(a.x) + b.x), kvtHeld(int64_t(a.y) + b.y)}; }
inline int32_t kvtHeldReal(double v) { return v != v ? 0 : int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); }

// --- Allocation: the context word is the text's heap, not interpreted here ---------
void* txloc(void* context, long size);
void* retxloc(void* context, void* block, long size);
void txfree(void* block);

struct Indent;
struct Bullet;
// Fills the bullet's four metric words for the paragraph's type size.
typedef int (*BulletMeasureFunc)(Indent* indent, int32_t size, int32_t* metric0, int32_t* metric1,
                                 int32_t* width, int32_t* height);
// Draws the bullet of the indent in the rectangle (mils) for a display pass.
typedef int (*BulletDrawFunc)(Indent* indent, int32_t size, FillPattern* fill, const int32_t rect[4], int pass,
                              int directPixel);

struct Bullet {
  int32_t bulletFlags;  // bit 0: copied into a run by an attribute change
  int32_t offsetX, offsetY;
  int32_t metric0, metric1, width, height;
  int32_t showBullet;
  int32_t color;
  int32_t size;  // per mille of the type size
  int32_t font;
  int32_t character;
  void* owner;
  ThingAttr* bulletData;  // owned copy, or null
  void* viewContext;
  BulletMeasureFunc measure;
  BulletDrawFunc draw;
};

struct Indent {
  int32_t firstIndent;
  int32_t leftIndent;
  int32_t rightIndent;
  int32_t spaceBefore;
  int32_t lineAdvance;
  int32_t spaceAfter;
  int32_t spare;  // copied, not compared
  Bullet* bullet;
};

struct DropShadow {
  int32_t dx, dy;
  FillPattern* shadowFill;
};

// --- Transforms ----------------------------------------------------------------------
// A character or field transform: angle in 1/10000 degree, scales and shear in
// 1/10000. Bit 0 of flags: untransformed.
struct TxXform {
  uint32_t flags;
  int32_t angle;
  int32_t scaleX;
  int32_t scaleY;
  int32_t shear;
};

constexpr uint32_t kSxrtComputed = 1, kSxrtIdentity = 2, kSxrtRotated = 4;
struct Sxrt {
  uint32_t flags;
  float a, b, c, d;
  int32_t tx, ty;
  float ra, rb, rc, rd;
  int32_t rtx, rty;
};

// --- Runs ----------------------------------------------------------------------------
constexpr uint32_t kRunScreenFont = 1, kRunDirectPixel = 2, kRunStrikeThrough = 8;

struct TxAttr {
  uint32_t runFlags;
  int32_t offsetX, offsetY;
  int32_t spacingX, spacingY;
  int32_t underline;
  FontRecord* fontRecord;
  ScreenMetrics* screenMetrics;
  TargetMetrics* targetMetrics;
  char* fontName;
  char* fontFullName;
  int32_t bold;
  int32_t italic;
  float pointSize;
  int32_t size;
  int32_t underlinePos, underlineThickness;  // metric units
  int32_t maxBoxX, maxBoxY, maxBoxWidth, maxBoxHeight;  // mils
  PackedCMYK lineColor;
  PackedCMYK lineBackColor;
  FillPattern* backFill;
  FillPattern* fill;
  char* screenFontName;
  PackedCMYK textColor;
  PackedCMYK backColor;
  int32_t directPixel;
  uint16_t codePair[2];
  TxXform charXform;
  Sxrt zoomedXform;
  Sxrt plainXform;
  int32_t count;
  Indent* indent;
  DropShadow* dropShadow;
};

// The public attribute record, exchanged with a mask of the fields meant.
struct TextAttr {
  uint32_t attrFlags;  // bit 2 strike-through (mask bit 27); bit 1 direct pixel given
  int32_t count;
  char* fontName;
  int32_t bold;
  int32_t italic;
  int32_t size;
  int32_t underline;
  int32_t offsetX, offsetY;
  int32_t spacingX, spacingY;
  uint16_t codePair[2];
  int32_t angle;
  int32_t scaleX;
  int32_t scaleY;
  int32_t shear;
  PackedCMYK textColor;
  PackedCMYK backColor;
  PackedCMYK lineColor;
  PackedCMYK lineBackColor;
  int32_t directPixel;
  FillPattern* fill;
  FillPattern* backFill;
  Indent* indent;
  Bullet* bullet;
  DropShadow* dropShadow;
};

// Mask bits of TextAttr fields.
enum TextAttrBit : uint32_t {
  TA_NAME = 1u << 1, TA_BOLD_BIT = 1u << 2, TA_ITALIC_BIT = 1u << 3, TA_SIZE_BIT = 1u << 4,
  TA_UNDERLINE_BIT = 1u << 5, TA_CODEPAIR = 1u << 7, TA_ANGLE_BIT = 1u << 8, TA_SCALEX = 1u << 9,
  TA_SHEAR_BIT = 1u << 10, TA_TEXTCOLOR = 1u << 11, TA_BACKCOLOR = 1u << 12, TA_LINECOLOR = 1u << 13,
  TA_LINEBACKCOLOR = 1u << 14, TA_FILL = 1u << 15, TA_BACKFILL = 1u << 16, TA_SCALEY = 1u << 18,
  TA_OFFSETX = 1u << 19, TA_OFFSETY = 1u << 20, TA_SPACINGX = 1u << 21, TA_SPACINGY = 1u << 22,
  TA_DIRECTPIXEL = 1u << 23, TA_DROPSHADOW = 1u << 24, TA_BULLET = 1u << 25, TA_INDENT = 1u << 26,
  TA_STRIKE = 1u << 27,
};
constexpr uint32_t kFullAttrMask = 0xffffffe;
constexpr uint32_t kLetterformMask = 0x105871e;
constexpr uint32_t kFontNameMask = 0x1e;
constexpr uint32_t kHardDefaultMask = 0x7892;

// --- Per-character records -------------------------------------------------------------
constexpr uint8_t kLetterformReady = 1, kScreenMeasured = 2, kTargetMeasured = 4, kAttrChanged = 8,
                  kCharDeleted = 16, kCharRedraw = 32, kCharInserted = 64, kCharMoved = 128;
constexpr uint8_t kOverflow = 1, kOldMark = 2, kLineStart = 16, kSpaceSkipped = 32;

struct PerChar {
  uint32_t ch;
  int32_t boxWidth, boxHeight;
  int32_t boxX, boxY;
  Point penShift;
  Point spacing;
  Point plainSpacing;
  Point offset;
  int32_t screenMetrics[4];
  int32_t corners[8];
  int32_t advance;
  int32_t screenAdvance;
  Point advanceVector;
  Point plainAdvanceVector;
  Sxrt* letterformXform;
  char* letterformName;
  uint8_t charFlags;
  uint8_t lineFlags;
};

// --- Bounder and intercepts --------------------------------------------------------------
struct BounderPath {
  int32_t pointCount;
  int32_t pointCount2;
  Point* points;
  Point* points2;
};

struct TxBounder {
  uint32_t bounderFlags;  // bit 0: the engine's field-width rectangle
  int32_t pathCount;
  BounderPath* paths;
};

struct Segment {
  int32_t x0, y0, x1, y1;
};

struct Intercepts {
  int32_t count;
  Segment* segs;
};

struct Kvtext;
typedef int (*GetInterceptsFunc)(Kvtext* text, int y, Intercepts* out, TxBounder* bounder);
typedef int (*LineFormatterFunc)(Kvtext* text, int start, Segment* seg, Point* lineStart, Point* penEnd,
                                 int* count, int hidden, Sxrt* xform, int* maxBottom);

// --- The text ---------------------------------------------------------------------------
constexpr uint32_t kAttrsReady = 1, kMeasured = 2, kDisplayable = 4, kDrawDropShadow = 8,
                   kDrawCounterShadow = 16, kNoTextPass = 32;
constexpr uint32_t kLinesOverlap = 1, kFieldRotated = 2;

struct KvtCursorShape {
  int16_t points[4][2];
  int32_t used;
  int32_t clip[4];  // height 0: none
};

struct KvtEditState {
  int32_t trackEdits;
  int32_t editStart;
  void* liftPixmap;
  uint32_t liftPixel;
  uint32_t liftRgb;
  int32_t liftRect[4];
  int32_t cursorIndex;
  int32_t cursorOn;
  KvtCursorShape cursor;
  int32_t damageRect[4];
  uint32_t layoutFlags;
  uint32_t editFlags;
};

struct Kvtext {
  void* heap;
  uintptr_t ownerWord;
  uint16_t* chars;
  uint32_t fieldFlags;  // bit 0 fixed field width
  int32_t length;
  int32_t formatWidth;
  Point pos;
  Point alignPos;
  TxBounder bounder;
  int32_t fieldWidth;
  int32_t bounderTop;
  int32_t bounderBottom;
  int32_t lineHeight;
  int32_t leftMargin, rightMargin, topMargin, bottomMargin;
  int32_t alignment;
  int32_t zoomX, zoomY;
  int32_t tabWidth;
  int32_t* tabStops;
  int32_t tabCount;
  TxXform fieldXform;
  GetInterceptsFunc getIntercepts;
  LineFormatterFunc lineFormatter;
  void* viewContext;
  TxAttr* runs;
  // The run the last look-up by position found and its first character, for the
  // runs array it was found in; whatever changes the runs' counts or moves the
  // array forgets it (kvtForgetRunHint).
  mutable const TxAttr* hintRuns;
  mutable int32_t hintRun, hintStart;
  PerChar* perChars;
  TxAttr* defaultAttr;
  uint32_t defaultMask;
  int32_t charCapacity;
  int32_t runCapacity;
  int32_t runCount;  // runs in use: zero-count runs do not show in the counts
  int32_t perCharCapacity;
  uint32_t stateFlags;
  KvtEditState edit;
  int32_t displayRect[4];
  Kvtext* oldText;
};

inline void kvtForgetRunHint(Kvtext* t) { t->hintRuns = nullptr; }
// The runs array was oldRuns and is now t->runs: a remembered run after index
// `after` moved by `places` and starts `chars` characters further on.
inline void kvtMoveRunHint(Kvtext* t, const TxAttr* oldRuns, int after, int places, int chars) {
  if (t->hintRuns != oldRuns) return kvtForgetRunHint(t);
  t->hintRuns = t->runs;
  if (t->hintRun > after) t->hintRun += places, t->hintStart += chars;
}
inline bool kvtFixedWidth(const Kvtext* t) { return t->fieldFlags & 1; }
inline bool kvtUntransformed(const Kvtext* t) { return t->fieldXform.flags & 1; }

extern const char* kvDefaultSerifFont;

// --- Units and character metrics ------------------------------------------------------
int emToMils(int v, int size);
int mToMilsTable(int v, int size, const int32_t* table);
int milsToPix(int mils, int resolution);
int kvtPixToMils(int pixels, int resolution);
// Fonts are read through their X structure: a printer KvFont's (metric units) or a
// loaded screen font's (pixels).
int WCharWid(unsigned short ch, XFontStruct* font, int* box);
int milliemCharWid(unsigned short ch, XFontStruct* font, int* left, int* right);
int milliemFontHeight(XFontStruct* font, int* ascent);
int defaultPointsize();
int getDefaultLineHeight(const Kvtext* text);

// --- Fills, colours, indents, bullets, drop shadows --------------------------------------
FillPattern* kvtNewFillPattern(void* context);
void kvtCopyFillPattern(const FillPattern* src, FillPattern** dst, void* context);
void kvtDuplicateFillPattern(const FillPattern* src, FillPattern** dst, void* context);
void kvtFreeFillPattern(FillPattern* fill);
void kvtCopyColor(const NamedColor* src, NamedColor* dst, void* context);
int useForegroundColorForBlack(const FillPattern* fill);
Indent* kvtNewDefaultIndent(void* context);
void kvtCopyIndent(const Indent* src, Indent* dst, void* context);
void kvtFreeIndent(Indent* indent);
Bullet* kvtNewDefaultBullet(void* context);
void kvtCopyBullet(const Bullet* src, Bullet* dst, void* context);
void kvtFreeBullet(Bullet* bullet);
void kvtCopyDropShadow(const DropShadow* src, DropShadow* dst, void* context);
void kvtFreeDropShadow(DropShadow* shadow);

// --- Transforms ---------------------------------------------------------------------------
void defaultTransform(Sxrt* x);
void forwardSXRT(int x, int y, int* ox, int* oy, const Sxrt* m);
void reverseSXRT(int x, int y, int* ox, int* oy, const Sxrt* m);
void writeForwardCtm(const TxXform* q, int tx, int ty, float out[6]);
void writeReverseCtm(const TxXform* q, int tx, int ty, float out[6]);
void kvtWriteTargetCtm(int zoomX, int zoomY, const TxXform* ch, const TxXform* field, Sxrt* out);
void kvtGetFieldXform(const Kvtext* text, int zoomX, int zoomY, Sxrt* out);
void extractXscale(const Sxrt* m, float* out);
void extractYscale(const Sxrt* m, float* out);
int kvtGetAngle(double s, double c);
void kvtScaleInvR(int x, int y, int* along, int* across, double a, double b);
int nonrotated(const Point p[4]);
int kvtHypot(int x0, int y0, int x1, int y1);
void kvtGetBoxBounder(const Point p[4], int* width, int* height, Point* leftTop);
void getTransform(const int32_t screenBox[4], const Point corners[4], const TxXform* charXform, int fontServer,
                  PerChar* rec, void* context);
char* getKv2Bounder(Kvtext* text, int start, int count, double pointSize, int32_t out[4], float* frac);
int getXformFromRev2BBox(Kvtext* text, const uint16_t* chars, int count, double pointSize,
                         const Point corners[4], Point* pos, TextAttr* attr, uint32_t* mask);

// --- Attribute runs --------------------------------------------------------------------------
uint32_t txAttDefaults(TxAttr* run);
void copyTxAttr(TxAttr* dst, const TxAttr* src, void* context);
void tossTxAttr(TxAttr* run);
TxAttr* attrSegAtPos(const Kvtext* text, int pos, int* offset);
TxAttr* inheritedAttr(const Kvtext* text, int pos);
int segCount(const Kvtext* text, int index, TxAttr** run);
void copyInTextAttr(const TextAttr* attr, TxAttr* run, const TxAttr* base, uint32_t mask, void* context);
void copyOutTextAttr(TextAttr* attr, const TxAttr* run, uint32_t mask, void* context);
void foldDefaults(uint32_t mask, const TxAttr* given, const TxAttr* base, TxAttr* out, void* context);
int attrChange(TxAttr* run, const TxAttr* next, uint32_t mask, int apply, void* context);
int doSplit(Kvtext* text, int pos);
int checkJoin(Kvtext* text, int start, int n);
int setTextAttrs(Kvtext* text, const TextAttr* attr, uint32_t mask, int start, int count);
int setDefaultTextAttrs(Kvtext* text, const TextAttr* attr, uint32_t mask);
int getDefaultTextAttr(Kvtext* text, TextAttr* attr);
int kvtGetDefTextAttr(Kvtext* text, TextAttr** out);
int getTextAttrs(Kvtext* text, int start, int count, TextAttr** out, int* number);
int getHardcodedDefaults(TextAttr* attr, void* context);
int kvtAttAtPos(Kvtext* text, TextAttr* attr, int pos);
TxAttr* kvtAttrAtPos(Kvtext* text, int pos);
void freeTextAttr(TextAttr* attr);
void freeTextAttrs(TextAttr* array, int number);
void freeTxString(char* s);
void kvtToggleForegroundColor(Kvtext* text, int pixel);
int kvtGetOffsets(Kvtext* text, int pos, int* right, int* left);
int kvtHasBullet(Kvtext* text, const TxAttr* run, const PerChar* prev, int index);
int kvtNeedToIgnoreTabs(Kvtext* text, int pos);
int kvtTabHasWidth(Kvtext* text, const TxAttr* run, const PerChar* rec, int index);
void kvtDefaultText(Kvtext* text);
void fieldDefaults(Kvtext* text);
int affectsLetterforms(uint32_t mask);
int affectsFontName(uint32_t mask);

// --- Characters ----------------------------------------------------------------------------
enum ItemKind : int { kItemChar = 0, kItemRun = 1, kItemPerChar = 2 };
int insertItems(int kind, int index, const void* items, int count, void** array, int used, int32_t* capacity,
                void* context);
int deleteItems(int kind, int index, int count, void** array, int used, int32_t* capacity, void* context);
int insChars(Kvtext* text, const uint16_t* chars, int index, int count);
int delChars(Kvtext* text, int index, int count);
int getText(Kvtext* text, uint16_t** out, int* count);
int getTextFromIndex(Kvtext* text, uint16_t** out, int start, int count);
int getWordIndices(Kvtext* text, int pos, int* wordStart, int* wordEnd, int* lineStart, int* lineEnd);
int kvtTrimWordIndices(Kvtext* text, int* start, int* end);
void kvtTrimText(Kvtext* text, int* start, int* count);
void kvtLineBreaksToNewlines(Kvtext* text);
void kvtDeleteHiddenChars(Kvtext* text);
void kvtMoveItems(Kvtext* text);
void tossPerChar(PerChar* rec);

// --- Copies, snapshots, edit tracking ----------------------------------------------------
Kvtext* kvtCopy(Kvtext* text);
Kvtext* copyKvtext(Kvtext** dst, Kvtext* src);
void copyPerChar(PerChar* dst, const PerChar* src, void* context);
void kvtSnapshotText(Kvtext* text, int pos);
void kvtStartEdit(Kvtext* text, void* pixmap, const int32_t* rect, const NamedColor* color);
void kvtTextEditCleared(Kvtext* text);
void kvtClearOldText(Kvtext* text);
void kvtClearEditState(Kvtext* text);
void resetEditState(KvtEditState* state);
void resetPerChars(Kvtext* text);
void kvtSnapshotFieldBounder(Kvtext* text, int32_t out[4]);
void kvtGetFieldBounder(Kvtext* text, int32_t out[4]);

// --- Field geometry ----------------------------------------------------------------------------
// A bounder given by the caller: its paths in the thing's chain form.
struct TxOutline {
  int32_t pathCount;
  path* paths;
};
void kvtSetBounder(Kvtext* text, const TxOutline* outline, int left, int right, int top, int bottom,
                   LineFormatterFunc formatter, GetInterceptsFunc intercepts);
void kvtUpdateBounder(Kvtext* text, int dx, int dy);
void freeBounder(TxBounder* bounder);
void kvtSetFieldWidth(Kvtext* text, int width);
void kvtGetFieldWidth(Kvtext* text, int* width);
void kvtRemoveFieldWidth(Kvtext* text);
int kvtResetFieldWidth(Kvtext* text, int* width);
void kvtIntSetFieldWidth(Kvtext* text, int width, const Sxrt* xform);
void kvtIntSetRectBounder(Kvtext* text, TxBounder* record);
void kvtSetLineHeight(Kvtext* text, int height);
void kvtSetZoom(Kvtext* text, int zoomX, int zoomY);
void kvtGetZoom(Kvtext* text, int* zoomX, int* zoomY);
void kvtZoomBounder(Kvtext* text, int32_t rect[4]);
void kvtSetFieldTransform(Kvtext* text, const TextAttr* attr, uint32_t mask);
void kvtGetFieldTransform(Kvtext* text, TextAttr* attr);
void kvtTransformChanged(Kvtext* text);
void kvtSetAlignment(Kvtext* text, int alignment);
int kvtGetAlignment(Kvtext* text);
void kvtSetTabInfo(Kvtext* text, int width, int count, const int32_t* stops);
void getTxBounderRect(const TxBounder* record, int32_t out[4]);
TxBounder* dexformedBounderCopy(Kvtext* text, const Sxrt* xform);
void intersectRects(const int32_t a[4], const int32_t b[4], int32_t out[4]);

// --- Letterforms and screen fonts ------------------------------------------------------------
void updateTargetChar(Kvtext* text, TxAttr* run, PerChar* rec);
void updateScreenChars(TxAttr* run, PerChar* recs, int first, int last);
int kvtHasOffset(const PerChar* rec, Point expected);
int getLetterformInfo(TxAttr* run, PerChar* recs, int first, int last, void* context);
char* formLetterName(const TxAttr* run, const PerChar* rec, void* context);
int getLetterform(const char* key, void** letterform, int* size, void* arg);
int copyLetterform(const char* name, void** data, int* size, void* source);
int freeLetterform(void** letterform);
void* scaleLetterform(void* source, int x0, int y0, int width, int height, const PerChar* rec);
char* kvtGetClosestRasterName(const FontRecord* fr, double pointSize, double yScale, int* diff);
char* getClosestRasterName(const FontRecord* fr, const TxAttr* run, int* diff);
int foundMatchingScreenfont(const FontRecord* fr, double size, int diff);
int setDrawMethod(Kvtext* text, TxAttr* run, int force, int diff, double scale);
char* kvtDirectScreenfont(const char* family, double pointSize, int bold, int italic, char** name, int* owned,
                          void* arg);
// The argument of a letterform look-up: the screen font (a GdkFont) of the glyph and
// its character.
struct LetterformArg {
  void* font;
  PerChar* rec;
};
// The one-bit pixmap contexts that letterforms are drawn with, and the window they
// are made on (the display's root window).
extern void* PixGC;
extern void* PixClearGC;
extern void* KvTopWinNeverMapped;

// --- Intercepts, line formatter, layout -----------------------------------------------------------
int defaultGetIntercepts(Kvtext* text, int y, Intercepts* out, TxBounder* bounder);
Intercepts* kvtCombineIntercepts(const Intercepts* a, const Intercepts* b, void* heap);
void kvtFreeIntercepts(Intercepts* list);
void kvtFixPaths(int count, const BounderPath* src, BounderPath* dst, void* heap);
int defaultLineFormatter(Kvtext* text, int start, Segment* seg, Point* lineStart, Point* penEnd, int* count,
                         int hidden, Sxrt* xform, int* maxBottom);
int kvtWordBreak(Kvtext* text, int start, int count, int hyphens, Point* pen);
int kvtGetTabWidth(Kvtext* text, int x, int zoomed);
void doAlignment(Kvtext* text, Segment* seg, Point* lineStart, Point* pen, int start, int count);
void justifyLine(Kvtext* text, int start, int count, Point remaining, Point* used);
void kvtGetIndentLineVals(Kvtext* text, TxAttr* run, const Sxrt* xform, int index, int* advance, int* right,
                          int* left);
int firstLeftOffset(Kvtext* text, const TxAttr* run);
void kvtAlignPos(Kvtext* text);
char* kvtMeasuredText(Kvtext* text);
char* constructForPrint(Kvtext* text);
char* reFit(Kvtext* text, int* last);
void setPosFromBounder(Kvtext* text, int lineHeight, GetInterceptsFunc intercepts, TxBounder* bounder,
                       const int32_t* rect, const Sxrt* xform);
void kvtZoomFormattedText(Kvtext* text);
int kvtGetMaxWidth(Kvtext* text, const Sxrt* xform);
int kvtEditPos(Kvtext* text, int index);

// --- Positions, bounds and sizes ---------------------------------------------------------------
void setPos(Kvtext* text, Point p);
void kvtGetPos(Kvtext* text, Point* out);
void kvtGetFixedPos(Kvtext* text, Point* out);
void kvtSetFixedPos(Kvtext* text, Point p);
void getRelativeOffset(Kvtext* text, int from, int to, Point* out);
int kvtGetSimpleOffset(Kvtext* text, int from, int to, int start);
char* getOverallBounder(Kvtext* text, int first, int count, int32_t out[4]);
char* getMaxBounds(Kvtext* text, int first, int count, int32_t out[4]);
void kvtGetSize(Kvtext* text, int* width, int* height);
int kvtMinimumFormatRectSize(Kvtext* text, int maxWidth, int maxHeight, Point corners[4]);
int getTextHeight(const TextAttr* attr, int* ascent, int* descent);
void kvtBulletRect(Kvtext* text, const TxAttr* run, Point p, int32_t out[4]);
int ImgTextHeight(const char* family, int pointSize, int bold, int italic, int* ascent);

// --- Hit testing and index mapping ------------------------------------------------------
int indexAtPoint(Kvtext* text, Point p);
int kvtNRindexAtPoint(Kvtext* text, Point p);
int kvtAcuteVectors(Point a, Point b);
void pointAtIndex(Kvtext* text, int index, Point* out);
int getCursorIndexAndPos(Kvtext* text, int* index, Point* out);
int getOldIndex(Kvtext* text, Kvtext* old, int index);
int getNewIndex(Kvtext* text, Kvtext* old, int index);

// --- Shared by the queries -----------------------------------------------------------------
// Measures the text when it is not measured; an error is freed and gives false.
bool kvtEnsureMeasured(Kvtext* text);
// The start of every bounds query: the message for a null text, a zero rectangle,
// and the text measured when it has characters (*empty tells when it has none).
char* kvtStartBounds(Kvtext* text, int32_t out[4], bool* empty);

// --- Release ---------------------------------------------------------------------------------
void dkvtext(Kvtext* text);
