// The Dedir document model's types: the per-document instance (WPX), the bead
// header and the body of every bead class, the pooled attribute records, and
// locations and ranges. Every other part of the word processor addresses a
// document through these records, by bead index and by location inside a bead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "kvvalue.h"

// ---------------------------------------------------------------------------
// Bead classes.
enum EdBeadClass : int16_t {
  ED_TEXT = 1,
  ED_PARAGRAPH = 2,
  ED_STYLE = 3,
  ED_BITMAP = 4,
  ED_OBJECT = 5,
  ED_COLUMN_BREAK = 6,
  ED_PAGE_BREAK = 7,
  ED_MARKER = 8,
  ED_ERROR = 9,
  ED_CELL_END = 10,
  ED_ROW_START = 11,
  ED_SECTION = 12,
  ED_SERIES = 13,
  ED_FIELD_SPLIT = 14,
  ED_EQUATION = 15,
  ED_DOCVAR = 16,
  ED_COLOR = 17,
  ED_GRAPHICS = 18,
  ED_UNNAMED19 = 19,  // no code creates it
  ED_FIELD_START = 20,
  ED_FIELD_END = 21,
  ED_STYLE_START = 22,
  ED_STYLE_END = 23,
  ED_GROUP_START = 24,
  ED_GROUP_END = 25,
  ED_FOOTNOTE_START = 26,
  ED_FOOTNOTE_END = 27,
  ED_HDRFTR_START = 28,
  ED_HDRFTR_END = 29,
  ED_GLOSSARY_START = 30,
  ED_GLOSSARY_END = 31,
  ED_FLOW_START = 32,
  ED_FLOW_END = 33,
  ED_DOCVARS_START = 34,
  ED_DOCVARS_END = 35,
  ED_DOCUMENT_START = 36,
  ED_DOCUMENT_END = 37,
};
constexpr int ED_LAST_CLASS = 37;

// The first word of every live instance; dumps and checks test it.
constexpr int32_t WPX_MAGIC = 13579;

// ---------------------------------------------------------------------------
// Pooled attribute records. Records are interned, hashed and compared as bytes, so
// every record type below is laid out without padding (checked at the end of this
// file), every record is created zero-filled and unused words stay zero.

struct WpTextAttrs {
  const char* color;  // interned colour name
  const char* face;   // interned font face name
  const char* tag;    // interned link name
  uint16_t textFlags;
  uint16_t spare;
  int16_t size;
  int16_t position;
};

// textFlags bits.
constexpr uint16_t WP_TF_BOLD = 1u << 0, WP_TF_ITALIC = 1u << 1, WP_TF_STRIKE = 1u << 2,
                   WP_TF_HIDDEN = 1u << 3, WP_TF_CAPS = 3u << 4, WP_TF_UNDERLINE = 7u << 6,
                   WP_TF_HYPHENATE = 1u << 10;
// Text flag words (textMask and every text flag word of resolution).
enum : uint32_t {
  WP_TM_BOLD = 1u << 0, WP_TM_ITALIC = 1u << 1, WP_TM_STRIKE = 1u << 2, WP_TM_HIDDEN = 1u << 3,
  WP_TM_CAPS = 1u << 4, WP_TM_UNDERLINE = 1u << 5, WP_TM_POSITION = 1u << 6,
  WP_TM_HYPHENATE = 1u << 7, WP_TM_COLOR = 1u << 8, WP_TM_FACE = 1u << 9, WP_TM_SIZE = 1u << 10,
  WP_TM_TAG = 1u << 11, WP_TM_ALL = 0xFFFFu,
};

struct WpParaAttrs {
  uint16_t paraFlags;
  int16_t level;
  int32_t firstIndent, leftIndent, rightIndent;
  int32_t preParaSpacing, postParaSpacing;
  int32_t lineSpacing;
  int32_t hyphZone, hyphMinFrag;
  uint8_t lineSpacingMode2;
  uint8_t spare[3];
  int32_t lineSpacingCountHeight;
  int32_t lineSpacingSep;
};

// paraFlags bits.
constexpr uint16_t WP_PF_PAGEBREAK = 1u << 0, WP_PF_KEEPWITH = 1u << 1, WP_PF_BLOCK = 1u << 2,
                   WP_PF_JUSTIFY = 7u << 3, WP_PF_INTOC = 1u << 6, WP_PF_INDENTTOLEVEL = 1u << 7,
                   WP_PF_NOSPELL = 1u << 8;
// Paragraph flag words (paraMask and every paragraph flag word of resolution).
enum : uint32_t {
  WP_PM_PAGEBREAK = 1u << 0, WP_PM_KEEPWITH = 1u << 1, WP_PM_BLOCK = 1u << 2,
  WP_PM_JUSTIFY = 1u << 3, WP_PM_INTOC = 1u << 4, WP_PM_INDENTTOLEVEL = 1u << 5,
  WP_PM_NOSPELL = 1u << 6, WP_PM_FIRSTINDENT = 1u << 7, WP_PM_LEFTINDENT = 1u << 8,
  WP_PM_RIGHTINDENT = 1u << 9, WP_PM_PRESPACING = 1u << 10, WP_PM_POSTSPACING = 1u << 11,
  WP_PM_LINESPACING = 1u << 12, WP_PM_LEVEL = 1u << 13, WP_PM_HYPHZONE = 1u << 16,
  WP_PM_HYPHMINFRAG = 1u << 17, WP_PM_LINEGROUP = 1u << 18,
};

struct WpBorderLine {
  int16_t width;
  uint16_t lineFlags;  // bit 0: double line
  uint32_t spare;
  const char* color;  // interned colour name
};

// Border lines in their order.
enum { WP_BORDER_LEFT, WP_BORDER_RIGHT, WP_BORDER_TOP, WP_BORDER_BOTTOM, WP_BORDER_HORIZ,
       WP_BORDER_VERT, WP_BORDER_LINES };

struct WpBorderAttrs {
  WpBorderLine lines[WP_BORDER_LINES];
  const char* fillName;  // interned tag name of the fill pattern
  const char* fgColor;
  const char* bgColor;
  int32_t shadingStyle;  // 22 is the custom kind
  int16_t horizontalMargin;
  int16_t verticalMargin;
  int32_t dropShadow;
  int32_t spare;
};

// borderMask bits: one per line (by its index), then these.
enum : uint32_t { WP_BM_SHADING = 1u << 6, WP_BM_HMARGIN = 1u << 7, WP_BM_VMARGIN = 1u << 8,
                  WP_BM_DROPSHADOW = 1u << 9 };

struct WpFrameAttrs {
  uint32_t frameBits;
  int32_t xpos, ypos, width, height;
  int32_t leftFrameMargin, rightFrameMargin, topFrameMargin, bottomFrameMargin;
};

struct WpTabStop {
  uint8_t tabKind;  // bits 0..2 kind, bit 3 deleted
  uint8_t decimalChar;
  uint8_t spare[2];
  int32_t position;
  char leader[8];
};
constexpr uint8_t WP_TAB_KIND = 7, WP_TAB_DELETED = 8, WP_TAB_INDENT = 4;

struct WpAttrsHeader {
  uint16_t kind;      // class of the bead that owns the record
  uint8_t poolFlags;  // bit 0: pooled
  uint8_t spare;
  uint32_t spare2;
};
constexpr uint8_t WP_POOLED = 1;

struct WpTextGroup {
  WpTextAttrs v;
  uint16_t textMask;
  uint16_t spare;
  uint32_t spare2;
};
struct WpParaGroup {
  WpParaAttrs v;
  uint32_t paraMask;
  uint32_t spare;
};
struct WpBorderGroup {
  WpBorderAttrs v;
  uint32_t borderMask;
  uint32_t spare;
};
struct WpFrameGroup {
  uint16_t frameType;  // 0 inherit, 1 no frame, 2 local frame
  uint16_t spare;
  WpFrameAttrs v;
};

// Kind 1 (text) and kind 9 (error).
struct WpTextRec {
  WpAttrsHeader h;
  WpTextGroup text;
};
// Kind 2; followed by numTabs tab stops (WpRecTabs).
struct WpParaRec {
  WpAttrsHeader h;
  WpTextGroup text;
  WpParaGroup para;
  WpBorderGroup border;
  WpFrameGroup frame;
  const char* styleName;
  int16_t localTabs;
  int16_t numTabs;
  uint32_t spare;
};
// Kind 3; followed by numTabs tab stops.
struct WpStyleRec {
  WpAttrsHeader h;
  WpTextGroup text;
  WpParaGroup para;
  WpBorderGroup border;
  WpFrameGroup frame;
  const char* glossaryName;
  const char* parentName;
  const char* styleName;
  const char* nextStyleName;
  int16_t localTabs;
  int16_t numTabs;
  uint32_t spare;
};
// Kind 10.
struct WpCellRec {
  WpAttrsHeader h;
  int32_t width;
  int16_t leftCellMargin, rightCellMargin, topCellMargin, bottomCellMargin;
  uint32_t spare;
  WpBorderGroup border;
  uint8_t cellAlign;  // bits 0..1: 0 top, 1 center, 2 bottom, 3 justified
  uint8_t spare2[7];
};

template <class R>
inline WpTabStop* WpRecTabs(R* rec) {
  return reinterpret_cast<WpTabStop*>(reinterpret_cast<char*>(rec) + sizeof(R));
}
template <class R>
inline const WpTabStop* WpRecTabs(const R* rec) {
  return reinterpret_cast<const WpTabStop*>(reinterpret_cast<const char*>(rec) + sizeof(R));
}

// ---------------------------------------------------------------------------
// Locations and ranges.
struct WpLoc {
  int32_t bead;  // 0: no location
  int32_t offset;
};
struct WpRange {
  WpLoc start;
  WpLoc end;
};

// A colour definition: the name, then cyan, magenta, yellow and black, 0..255.
struct WpColorDef {
  const char* name;
  int32_t c, m, y, k;
};

// ---------------------------------------------------------------------------
// Beads. Every bead begins with the header; the class bodies follow it. Variable
// parts (text, data, arguments, tokens) follow the fixed body directly.

struct EdBead {
  uint32_t beadNum;
  int16_t beadClass;
  uint16_t flags;
};

constexpr uint16_t ED_IN_TABLE = 1u << 0;
constexpr int ED_LEVEL_SHIFT = 1;
constexpr uint16_t ED_LEVEL_MASK = 0xFFu << ED_LEVEL_SHIFT;
constexpr int ED_CHANGE_SHIFT = 9;
constexpr uint16_t ED_CHANGE_MASK = 3u << ED_CHANGE_SHIFT;
constexpr uint16_t ED_FLAG13 = 1u << 13, ED_FLAG14 = 1u << 14, ED_FLAG15 = 1u << 15;

inline int EdFieldLevel(const EdBead* b) { return (b->flags & ED_LEVEL_MASK) >> ED_LEVEL_SHIFT; }
inline void EdSetFieldLevel(EdBead* b, int level) {
  b->flags = uint16_t((b->flags & ~ED_LEVEL_MASK) | ((unsigned(level) & 0xFFu) << ED_LEVEL_SHIFT));
}
inline bool EdInTable(const EdBead* b) { return b->flags & ED_IN_TABLE; }

struct EdTextBead : EdBead {
  uint32_t word;
  WpTextRec* attrs;
  // then the NUL-terminated text (EdBeadText)
};
inline char* EdBeadText(EdTextBead* b) { return reinterpret_cast<char*>(b + 1); }
inline const char* EdBeadText(const EdTextBead* b) { return reinterpret_cast<const char*>(b + 1); }

constexpr int32_t WP_NO_LINE_SPACING = -2147483647;
struct EdParagraphBead : EdBead {
  uint32_t word;
  WpParaRec* attrs;
  int32_t ownLineSpacing;
  uint32_t ownFlags;  // bit 0: ownLineSpacing holds a value
};

struct EdStyleBead : EdBead {
  uint32_t word;
  WpStyleRec* attrs;
};

struct EdBitmapBead : EdBead {
  uint8_t bitmapFlags;   // bit 0 picture shown, bits 1..3 clipMode, bit 4, bits 5..6
  uint8_t bitmapFlags2;  // bit 3 proportional, bit 4 builtIn, bit 6, bit 7
  uint8_t bytes[2];
  const char* name;  // interned picture name, none allowed
  int32_t docType;   // of the document shown (inset pictures), 0 when not set
  uint32_t words1;
  int32_t appId;
  uint32_t word2;
  int32_t picOrigXoffset, picOrigYoffset, picOrigWidth, picOrigHeight;
  int32_t originX, originY;
  uint32_t picOrigWidthKnown, picOrigHeightKnown;
  double xScale, yScale;
  int32_t width, height;
  KelData source;  // owned by the bead
  int32_t pictureId;
  uint32_t notifyWord;  // sent with remote-client notice 636
};
constexpr uint8_t ED_BM_SHOWN = 1u << 0, ED_BM_CLIP_SHIFT = 1, ED_BM_BIT4 = 1u << 4;
constexpr uint8_t ED_BM2_PROPORTIONAL = 1u << 3, ED_BM2_BUILTIN = 1u << 4, ED_BM2_BIT6 = 1u << 6,
                  ED_BM2_BIT7 = 1u << 7;

struct EdObjectBead : EdBead {
  char name[1026];
  char further[2];
  uint32_t allowUnreferenced;
  uint32_t words[2];
  int32_t docType;
  int32_t appType;
  char cvtMacro[101];
  char appMacro[101];
  char spare[2];
  uint32_t isBinary;
  // The file holding the object's data outside the document while its application
  // works on it (empty for none), that file's modification time when the object last
  // took its data (-1 for none), and the status of the last read of the data.
  char workingFile[1026];
  int32_t workingFileTime;
  int16_t readStatus;
  uint32_t dataLen;
  // then dataLen bytes (EdBeadData)
};

struct EdMarkerBead : EdBead {
  uint32_t deletable;
  uint32_t persistent;
  uint32_t rangeExclude;
  uint32_t word;
  char name[32];
};

struct EdPageBreakBead : EdBead {
  int32_t kind;  // 0 next page, 1 odd page, 2 even page
};

struct EdErrorBead : EdBead {
  uint32_t word;
  WpTextRec* attrs;
  char text[101];
};

constexpr uint8_t ED_CELL_TRANSIENT = 1u << 0, ED_CELL_LOCKED = 1u << 1,
                  ED_CELL_NEXTIFFULL = 1u << 2, ED_CELL_UNDERLINE = 1u << 3,
                  ED_CELL_PADDED = 1u << 6, ED_CELL_LASTINROW = 1u << 7;
// Bits 4..5 of cellFlags hold the cell's letter case (0..3).
constexpr unsigned ED_CELL_CASE_SHIFT = 4;
constexpr uint8_t ED_CELL_CASE_MASK = 3u << ED_CELL_CASE_SHIFT;
struct EdCellEndBead : EdBead {
  WpCellRec* attrs;
  uint8_t cellFlags;
  uint8_t spare[7];
  uintptr_t graphicsHandle;  // display's custom-shading picture; never copied
  uint32_t words[2];
  uint32_t maxChars;
  const char* entryId;
  const char* doubleClickMacro;
  const char* enterMacro;
  const char* exitMacro;
  const char* typingMacro;
  const char* nextId;
  const char* promptText;
  uint32_t word;
};

struct EdRowStartBead : EdBead {
  uint32_t heading;
  int32_t justify;
  int32_t leftIndent;
  int32_t topRowMargin;
  int32_t bottomRowMargin;
  int32_t heightMode;
  int32_t height;
  uint32_t tableId;
};

// Header/footer modes and names in their order.
enum { WP_HF_ODD_HEADER, WP_HF_EVEN_HEADER, WP_HF_FIRST_HEADER, WP_HF_LAST_HEADER,
       WP_HF_ODD_FOOTER, WP_HF_EVEN_FOOTER, WP_HF_FIRST_FOOTER, WP_HF_LAST_FOOTER, WP_HF_COUNT };
struct EdSectionBead : EdBead {
  int32_t breakKind;
  int32_t columns;
  int32_t gutterWidth, pageWidth, pageHeight;
  int32_t orientation;  // 1 landscape
  int32_t paperSize, printSourceTray, printDestTray, duplex;
  int32_t leftMargin, rightMargin, topMargin, bottomMargin, bindingMargin;
  int32_t hdrFtrMode[WP_HF_COUNT];
  char hdrFtrName[WP_HF_COUNT][31];
  int32_t sectNumFmt, sectNumCtl, sectNumVal;
  uint32_t word;
  char sectPageSep[32];
  int32_t pageNumFmt, pageNumCtl, pageNumVal;
  uint32_t further[4];
};

struct EdSeriesBead : EdBead {
  uint32_t multiLevel;
  int32_t formats[10];
  char seps[10][31];
  int32_t from[10];
  char name[31];
  char leader[101];
  char trailer[101];
  char leaders[10][101];
  char trailers[10][101];
};

// Token kinds of an equation's token array.
constexpr uint32_t EQN_BEGIN = 0, EQN_END = 1, EQN_TMPL = 2;
struct EqnToken {
  uint32_t kind;      // EQN_BEGIN opens a sub-equation, EQN_END closes it, EQN_TMPL a template
  uint32_t type;      // begin: pileAlign; template: its type
  uint32_t subtype;   // begin: matrixRowAlign; template: its subtype
  uint32_t aligns;    // begin: matrixColAlign; matrix: bytes row align, column align, equal flags
  const char* style;  // interned style name; none is "Math"
  WpTextAttrs attrs;
  uint32_t attrFlags;  // which of attrs the token sets itself
  int32_t xnudge, ynudge;
  // A symbol's characters (zero-terminated), a space's width (32 bits, most
  // significant byte first), or a matrix's row and column counts.
  char text[32];
  uint32_t spare;
};
struct EqnStyle {
  const char* name;  // interned; none marks a free entry
  WpTextAttrs attrs;
  uint32_t attrFlags;
  uint32_t spare;
};
struct EqnLine;  // the equation tree (rivad/layout)
struct EdEquationBead : EdBead {
  EqnStyle styles[8];
  uint32_t treeStamp;  // the bead number the tree was built for
  uint32_t spare;
  EqnLine* tree;       // built on demand; dropped on copy
  int32_t lineSpace, matrixRowSpace, matrixColSpace;
  int32_t subscriptDepth, superscriptHeight, limitHeight;
  int32_t symbolSize, subSymbolSize, fullSize, subSize, subSubSize;
  int32_t numToks;
  // then numToks tokens (EdEqnTokens)
};

struct EdDocVarBead : EdBead {
  const char* name;  // interned doc-var name
  uint32_t fieldWatch;
  uint32_t words[2];
  uint32_t valueLen;
  // then valueLen bytes of the serialized macro value
};

struct EdColorBead : EdBead {
  WpColorDef def;
};

struct EdGraphicsBead : EdBead {
  char name[1026];
  char further[2];
  uint32_t dataLen;
  // then dataLen bytes of a graphics document
};

constexpr uint8_t ED_FLD_EDITABLE = 1u << 0, ED_FLD_OUTDATED = 1u << 1, ED_FLD_BIT3 = 1u << 3;
constexpr uint8_t ED_FLD2_PICTURE = 1u << 0;
constexpr int ED_MAX_FIELD_ARGS = 20;
// The settings of a link or local-inset field beyond its date, document and
// application types (block[0..2]).
struct WpInsetSettings {
  char cvtName[101];
  char appName[101];
  char viewName[31];
  uint8_t ssMode;  // 0 object, 1 range, 2 view
  int32_t clipMode;
  double xScale, yScale;
  int32_t xOffset, yOffset, srcWidth, srcHeight;
  uint8_t insetFlags;
};

struct EdFieldStartBead : EdBead {
  int32_t fieldType;
  uint32_t word;
  char compiledName[31];
  uint8_t fieldFlags;
  uint32_t word2;
  const char* fieldStyle;  // interned style name of a style glossary field
  EdBead** savedValue;     // zero-terminated; owned by the bead
  // Type-dependent block: a series field's level, levelGiven and counters, an inset
  // field's date, docType and appType (block[0..2]), a glossary field's interned
  // name (blockName). Type 11 tests block[0].
  const char* blockName;
  int32_t block[12];
  char seriesName[40];
  int32_t footnoteKind;  // 1 endDoc, else botPage
  char footnoteName[32];
  uint8_t further[3];
  uint8_t fieldFlags2;  // bit 0 picture field
  // An entry field's interned tag, macro, next-entry and text names and its flags.
  const char* entryNames[9];
  uint8_t entryFlags;
  WpInsetSettings inset;
  int32_t numArgs;
  int16_t argOffsets[ED_MAX_FIELD_ARGS];
  int32_t bufLen;
  // then bufLen bytes of NUL-terminated arguments (EdBeadData)
};

struct EdFieldEndBead : EdBead {
  uint32_t word;
};

// FOOTNOTE_START and HDRFTR_START.
struct EdNamedStartBead : EdBead {
  char name[32];
};

struct EdGlossaryStartBead : EdBead {
  char name[31];
  char spare;
  uint32_t live;
  uint32_t customerEntity;
  uint32_t printerResource;
};

struct EdDocumentStartBead : EdBead {
  int32_t levelIndent;
  uint32_t word;
  uint32_t printIndex, printTOC;
  uint32_t allowWidowOrphan, facingPages;
  int32_t headerMargin, footerMargin;
  uint32_t further[4];
  uint32_t ignoreLastPilcro, ignoreLastSection;
  int32_t changeBarPos;
  int32_t hyphMethod;
};

// The variable part of a bead: the bytes after its fixed body.
template <class B>
inline unsigned char* EdBeadData(B* b) {
  return reinterpret_cast<unsigned char*>(b + 1);
}
inline EqnToken* EdEqnTokens(EdEquationBead* b) { return reinterpret_cast<EqnToken*>(b + 1); }

// ---------------------------------------------------------------------------
// The document instance.

struct WpPools;
struct WpStyleInfo;
struct WpSessionTable;

// A named mark: a location that edits keep pointing at the same material.
struct WpNamedMark {
  WpNamedMark* next;
  WpLoc loc;
  char name[32];
};

struct WpInstanceCacheEntry;  // the application's (rivad/app)
// The layout's records (rivad/layout).
struct FmPage;
struct FmWorkItem;
struct FmLineCache;
struct FmFontTable;

// Which bead's statement began on each line of a written document: lines[L] for
// line L (0 for none), up to lastLine; capacity entries in all.
struct WpLineBeadTable {
  int32_t capacity;
  int32_t lastLine;
  int32_t* lines;
};

struct WPX {
  int32_t magic;  // WPX_MAGIC
  int task;
  int32_t numBeads;
  EdBead** beads;
  int32_t flowStart;
  int32_t flowEnd;
  uint32_t nextBeadNum;
  int32_t beadCapacity;
  WpPools* pools;
  // The instance's copies (index 0 empty): the clipboard's, and the primary
  // selection's, made afresh for each request of another program.
  EdBead** clipBeads;
  int32_t numClipBeads;
  EdBead** primBeads;
  int32_t numPrimBeads;
  EdBead** auxBeads;
  int32_t numAuxBeads;
  bool modified;
  bool contentChanged;
  uint32_t changeCount;  // every edit counts one
  bool colorsChanged;
  bool textAttrCacheValid;
  bool fieldsNeedEval;
  bool tableLayoutChanged;
  // Set by edits that move row indents or column widths: [0] for the ruler,
  // [1] for the open dialogs; each clears its own flag once refreshed.
  bool rulerChanged[2];
  bool backgroundFormatDue;
  WpNamedMark* namedMarks;
  EdBead* savedParaBead;
  EdBead*** undoHeldArrays;
  int32_t numUndoHeldArrays;
  uint32_t lastTableId;
  int32_t lastHdrFtrNum;
  int32_t lastFootnoteNum;
  // Present only while a change-bars comparison uses it.
  WpLineBeadTable* lineBeadTable;

  // Selection and view.
  WpLoc selStart;
  WpLoc selEnd;
  int32_t selColumns;
  bool showFieldMethods;
  bool eqnMode;
  bool frameSelected;
  // The cursor code's copy of the selection.
  WpRange savedSelection;

  // Attribute resolution.
  WpStyleInfo* styleCache;
  uint32_t styleCacheClears;  // counts the clears of styleCache: a style may have changed
  uint32_t typingFlags;
  WpTextAttrs typingAttrs;
  WpRange selTextAttrsKey;
  uint32_t selTextFlags;
  WpTextAttrs selTextAttrs;

  // Names, colours, caches.
  const char* colorMemoName;
  int32_t colorMemoBead;
  uint32_t objectNameCounter;
  void* tableBeadsCache;  // list of nodes, each beginning with the next pointer
  WpColorDef* colorTable;
  int32_t numColors;
  int32_t sectionCacheBead;
  int32_t sectionCacheLow;

  // Layout's share: the pending re-layout range and its due mark.
  int32_t dirtyFirst;
  int32_t dirtyLast;
  bool layoutChanged;
  bool fullFormatNeeded;  // idle-time formatting does not use the incremental page formatter
  void* headingRowCache;
  bool emulate21;  // lines broken as the older layout broke them
  // The layout records and the formatter's state (rivad/layout).
  FmPage* pages;
  int32_t numPages;
  int32_t pageGap;
  int32_t pagesMovedFrom;  // pages before it carry no moved mark (0: any may)
  int32_t docHeight, docWidth;
  int32_t formatStopBead;
  FmWorkItem* workItems;
  int32_t numWorkItems;
  FmLineCache* lineCache;  // present while the cache is on or holds lines
  FmFontTable* fontTable;  // the text-attribute sets measured so far
  int32_t zoom;            // percent; 0 taken as 100
  int32_t milsNum, pixNum; // pixels = mils * pixNum / milsNum; 0 taken as 1000 / 96
  bool macroEditor;        // the instance edits a macro text

  // Display's share: device units per mil horizontally and vertically (numerator
  // and denominator; 0 taken as the screen's pixNum per milsNum), printing, the
  // screen's image-text scale percentages (0 taken as 100), and the view option
  // that outlines equation pieces.
  int32_t dsXNum, dsXDen, dsYNum, dsYDen;
  int32_t imgTextXScale, imgTextYScale;
  bool printing;
  bool showBoundaries;
  // The window, scales, view and page cache of the display (rivad/display), made
  // when the instance is set up for showing or rendering.
  struct DsDisplay* display;
  // The pictures the layout sizes (rivad/layout/dspicture.h): the cache of the
  // editors' instances that show them, made on first use, and what frees it when
  // the instance goes.
  void* pictures;
  void (*freePictures)(WPX* wp);

  // Editing's share: the undo log (rivad/edit/wpundo.h), a scratch file of this
  // instance. undoRecording switches recording on; undoReplaying is set while an
  // undo or a redo replays records (undoing or redoing tells which); the offsets
  // are 64-bit so that a long session's log does not wrap.
  bool undoRecording;
  bool undoReplaying;
  int32_t undoDepth;
  // Named macro values kept while the instance is open, never saved (created on
  // first use).
  WpSessionTable* sessionVars;
  std::FILE* undoFileHandle;
  char* undoFilePath;  // 1026 bytes from the task heap, kept once made
  int16_t undoStepNumber;
  int32_t undoCount, redoCount;
  bool canUndo, canRedo;
  int64_t undoPos, redoEnd;
  bool undoing, redoing;
  bool undoFailed;     // nothing more is recorded until the failure was reported
  bool mergeNextStep;  // the next outermost step is undone with the one before it
  bool stepMerges;
  int32_t lastUndoRecord[3];  // kind and flags, step number, bead index
  bool typingStepOpen;
  int32_t typingStartBead;
  // Typing at the cursor: typed characters replace those after the cursor; smart
  // typing (bit 0 quotes, bit 1 sentence spacing); the document is a form or is
  // only viewed; why the current deletion happens (0 ordinary, 1..4 paste); the
  // paragraph bead every new paragraph takes a copy of, when set.
  bool overtype;
  uint8_t smartTyping;
  bool formMode;
  bool strictFormLocking;  // in form mode the cursor rests only in entry areas
  bool viewOnly;
  int32_t deleteMode;
  EdBead* defaultParaBead;
  // Paste of table material: 0 not chosen yet, 1 whole rows, 2 and 3 cell by
  // cell; the names of pasted styles that may replace the document's (each ended
  // by a NUL, the list by an empty name; task heap) or none.
  int32_t pasteMode;
  char* styleOverwriteList;
  // The selection a drag extends from, the display's two end-of-line cursor
  // hints (which end of its line the bar is wanted at and shown at, 0 for
  // none), and the remembered cursor column (-1 for none).
  WpRange selAnchor;
  int32_t eolRequest, eolShown;
  int32_t stickyX;
  // The last failure of a field's evaluation: the name it concerns and a full
  // message (a failing macro's); both empty once an error value was made.
  char errorContext[1026];
  char errorText[1026];
  // Fields were marked out of date that idle time is to evaluate.
  bool fieldsNeedEvaluation;
  // Set while evaluation puts a new value in place: its changes are not the
  // user's edits of the value.
  bool replacingFieldValue;
  // Inset and link fields were evaluated: idle time polls their files.
  bool pollLinks;
  // The instance edits an object (childObject) or a linked file (childLink) of
  // another document: the name it has there, the parent's name and the parent
  // document's path (task heap, none when unset).
  bool childObject, childLink;
  char* childName;
  char* parentName;
  char* parentDocName;
  // The links record a links service handed over last (the service owns it) and the
  // path it asked the document to be written to.
  struct WpDocLinksInfo* linksInfo;
  char* linksNewPath;

  // Application's share: its state beside the document (rivad/app/wpmain.h), made
  // when a task or a macro sets the instance up.
  struct WpAppState* app;
  bool beingDestroyed;  // set while the instance is freed: every look-up fails
  bool registered;
  bool stylesOnRulerDue;
  bool mailEditor;  // the instance edits a mail message
  bool remoteClient;  // a remote client shows the document and hears of state changes
  int32_t htmlMode;   // 0 ordinary, 1 the HTML editor, 2 HTML browse mode
  bool viewHtmlTags;  // the view shows HTML tag fields' texts
  char decimalChar;   // the character new decimal tabs align on; 0 until set ('.')
  // The attributes given for typing at the cursor (beside typingAttrs, which also
  // holds what the cursor's place gives), and the cursor and bead-number counter
  // the typing attributes were last taken for.
  uint32_t cursorTypingFlags;
  WpTextAttrs cursorTypingAttrs;
  WpLoc typingAttrsLoc, typingAttrsOther;
  uint32_t typingAttrsBeadNum;  // the change count they were taken at
  bool typingAttrsKnown;
  // Whose instance it is, as the instance dumps show it.
  bool taskInstance;  // the main instance of its task, which owns a window
  int32_t uid;        // unique id in the module's instance table, -1 until listed
  int32_t pid;        // number of the owning task
  const char* name;   // none when unnamed
  // Other applications' instances this one uses (embedded and linked documents).
  WpInstanceCacheEntry* instanceCache;
  int32_t numInstanceCache;
  // The layout's pages its driver found needing nothing since (rivad/layout), by
  // index: the last bead each such page's flow refers to, 0 for the others.
  int32_t* settledPages;
  int32_t settledCapacity;
  // The pages before it were found needing nothing by the idle pass's last step, in
  // this turn of the loop (0: none known).
  int32_t idleCheckedPages;
};

// ---------------------------------------------------------------------------
// Records are hashed and compared as bytes: none may carry padding.
static_assert(std::has_unique_object_representations_v<WpTextAttrs>);
static_assert(std::has_unique_object_representations_v<WpParaAttrs>);
static_assert(std::has_unique_object_representations_v<WpBorderAttrs>);
static_assert(std::has_unique_object_representations_v<WpFrameAttrs>);
static_assert(std::has_unique_object_representations_v<WpTabStop>);
static_assert(std::has_unique_object_representations_v<WpTextRec>);
static_assert(std::has_unique_object_representations_v<WpParaRec>);
static_assert(std::has_unique_object_representations_v<WpStyleRec>);
static_assert(std::has_unique_object_representations_v<WpCellRec>);
static_assert(sizeof(WpTabStop) == 16);
static_assert(sizeof(WpParaRec) % alignof(WpTabStop) == 0 && sizeof(WpStyleRec) % 8 == 0);
