// The intermediate stream (VIF) of the conversion kit: its record codes, unit
// codes, program numbers and the fixed values that the stream head and a few
// records carry. Every input module writes this format, every output module and
// filter reads it; the record reader and writers are in vifrec.h.
#pragma once

#include <cstdint>

// Ordinary record codes (00, code, n, n argument bytes).
enum VifCode : uint8_t {
  DEFUNITS = 0x00, FONTUNIT = 0x01, LINEUNIT = 0x02, PAGEUNIT = 0x03, TABSUNIT = 0x04,
  RULEUNIT = 0x05, INDTUNIT = 0x06, GRPHUNIT = 0x07, TINTUNIT = 0x08, COLSUNIT = 0x09,
  MVERSION = 0x0D, MACHTYPE = 0x0F, FONTATTR = 0x10, FONTNAME = 0x11, FONTSIZE = 0x12,
  FONTHIGH = 0x13, FONTWIDE = 0x14, VDUNICOD = 0x16, SPEC_UNI = 0x17, COLMAP = 0x18,
  COLOR = 0x19, INT_CTRL = 0x1E, BLOCKDEF = 0x20, NORMLSPC = 0x21, ENDBLSPC = 0x22,
  IMMEDSPC = 0x23, BEGBLSPC = 0x24, VERTPOS = 0x25, VERTSTRC = 0x26, VERTSHRN = 0x27,
  FRMHSTRC = 0x28, LINESTRC = 0x29, VERTPROP = 0x2A, DEPATPAG = 0x2B, DEPNOPAG = 0x2C,
  HIDE_BLK = 0x2D, SUPERSUB = 0x30, ANUMLPRE = 0x31, ANUMLSUF = 0x32, ANUMLSEP = 0x33,
  ANUMLDIS = 0x34, ANUMVAL = 0x35, ANUMREF = 0x36, ANUMTAG = 0x37, ANUMBER = 0x38,
  ANUMDEF = 0x39, ANUMLEV = 0x3A, ANUMSYM = 0x3B, ANUMSET = 0x3C, ANUMPRE = 0x3D,
  ANUMSUF = 0x3E, ANUMDIS = 0x3F, LBLKIND = 0x40, RBLKIND = 0x41, PARAIND = 0x42,
  HANGIND = 0x43, LTXTIND = 0x44, RTXTIND = 0x45, LNEGIND = 0x46, HORIZPOS = 0x47,
  IMMEDIND = 0x48, X_REF = 0x49, XREFCONT = 0x4A, HYPERTXT = 0x4B, HYPTCONT = 0x4C,
  ALEADER = 0x4E, ALIGNTYP = 0x4F, FRAMETYP = 0x50, GROUPTYP = 0x51, GROBJECT = 0x52,
  CALLOUT = 0x53, BORDER = 0x54, PATTERN = 0x55, GRPOINT = 0x56, GRSIZE = 0x57,
  GRSCALE = 0x58, GRROTATE = 0x59, GRTHICK = 0x5A, TINTVAL = 0x5B, LINEPROP = 0x5C,
  GRCLOSED = 0x5D, FRAMPROP = 0x5E, GRFILE = 0x5F, PAGEHIGH = 0x60, PAGEWIDE = 0x61,
  TMARGIN = 0x62, BMARGIN = 0x63, LMARGIN = 0x64, RMARGIN = 0x65, PNUMFORM = 0x66,
  FIRSTPG = 0x67, PGUTTER = 0x68, PCOLUMN = 0x69, PAGEPROP = 0x6A, WIDOWLIM = 0x6B,
  ORPHNLIM = 0x6C, STRADCOL = 0x6D, IN_MARG = 0x6E, OUT_MARG = 0x6F, TABLEFT = 0x70,
  TABRIGHT = 0x71, TABCENTR = 0x72, TABJUST = 0x73, TABDECIM = 0x74, TABSPECL = 0x75,
  TABWIDTH = 0x76, TABFILL = 0x77, TABDEF = 0x78, TABCLR = 0x79, TABCHAR = 0x7A,
  TABALIGN = 0x7B, TABCOMMA = 0x7C, COLDEF = 0x80, COLCONT = 0x81, COLPOSIT = 0x82,
  COLWIDTH = 0x83, COLALIGN = 0x84, COLCLR = 0x85, TBLWIDE = 0x86, TBLHIGH = 0x87,
  TBLDEF = 0x88, TBLOBJ = 0x89, TBLROW = 0x8A, TBLCOL = 0x8B, TBLCELL = 0x8C,
  TBLRULE = 0x8D, TBLFILL = 0x8E, TBLPROP = 0x8F, FTNREFER = 0x90, FTNCONT = 0x91,
  FTNPOSIT = 0x92, FTNNUMB = 0x93, FTNRUWID = 0x94, FTNRUTHK = 0x95, FTNSTRM = 0x96,
  FTNDEF = 0x97, FTNSET = 0x98, FTNSTRNG = 0x99, HTML_TAG = 0x9C, HOFDEF = 0xA0,
  HOFCONT = 0xA1, HOFUSAGE = 0xA2, HOF_ID = 0xA3, VERSTRAD = 0xA6, HORSTRAD = 0xA7,
  CELBREAK = 0xA8, UNDERSCR = 0xB0, STRIKOUT = 0xB1, RULETYPE = 0xB2, RULEPOS = 0xB3,
  RULSTART = 0xB4, RULEND = 0xB5, RULEDRAW = 0xB6, OBJ_BORD = 0xB7, B_SHADOW = 0xB8,
  B_TYPE = 0xB9, B_FLAGS = 0xBA, MERGTYPE = 0xC0, DATEFORM = 0xC1, TIMEFORM = 0xC2,
  DATIFORM = 0xC3, DATABASE = 0xC4, FILENAME = 0xC5, DATESEP = 0xC6, TIMESEP = 0xC7,
  TOC_MARK = 0xCD, TOC_LIST = 0xCE, TOC_ITEM = 0xCF, MARKTYPE = 0xD0, SPECIALC = 0xD1,
  MATHDESC = 0xD2, MARKINS = 0xD3, MARKDEL = 0xD4, PAGBREAK = 0xD5, PARSTART = 0xD6,
  PAGSOFT = 0xD7, HYPHMODE = 0xD8, HYPHMAX = 0xD9, INDEXTOK = 0xDA, SECTION = 0xDB,
  FORMDEF = 0xE0, FORMCALL = 0xE1, MACRODEF = 0xE2, IPROGNUM = 0xF0, PROGSPEC = 0xF1,
  PROGBLK = 0xF2,
};

// Second codes of extended records (00, FF, n, second code, n - 1 argument bytes).
enum VifXCode : uint8_t {
  SUPPORT = 0x00, ANUMFLAG = 0x30, HORIZREF = 0x4E, VERTREF = 0x4F, XLPATTRN = 0x50,
  XFPATTRN = 0x51, CAPTION = 0x52, WRAP = 0x53, EOLSTYLE = 0x54, LCAP_VAL = 0x55,
  ANCHTYPE = 0x57, CLIPPING = 0x58, CLIPSIDE = 0x59, LINKPROP = 0x5E, LINKFILE = 0x5F,
  TAGACTN = 0xA0, TAGEACTN = 0xA1, CFMTDEF = 0xE0, CFMTCALL = 0xE1,
};

inline constexpr uint8_t VIF_EXTENDED = 0xFF;

// One row of the code catalogue, in the order of the format.
struct VifCodeInfo {
  uint8_t code;
  bool extended;
  const char* name;
};
extern const VifCodeInfo kVifCatalog[];
extern const int kVifCatalogSize;

// Name of an ordinary or extended code, or null for a code without a name.
const char* VifCodeName(int code, bool extended);

// Units per inch by unit code 0..13 (the byte of a unit record).
inline constexpr int kVifUnitCount = 14;
extern const long vdUnits[kVifUnitCount];

// Program numbers of IPROGNUM and their names (0..40).
inline constexpr int kVifProgCount = 41;
extern const char* const VifProgNames[kVifProgCount];
// The program number of the streams the Dedir-format reader writes, and the
// margin it adds to the width and height of a graphics document's frame.
inline constexpr int kVifProgDedir = 42;
inline constexpr int kVifDedirFrameMargin = 20;

// Font offsets of SPEC_UNI values (character byte + offset).
enum VifSpecUniFont : int {
  SPECUNI_WINGDINGS = 256, SPECUNI_SYMBOL = 512, SPECUNI_ZAPF = 768, SPECUNI_ALMANAC = 1024,
  SPECUNI_BONAPETIT = 1280, SPECUNI_BOOKSHELF = 1536, SPECUNI_DIRECTIONS = 1792,
  SPECUNI_MARLETT = 2048, SPECUNI_MONOTYPESORTS = 2304, SPECUNI_PARTIES = 2560,
  SPECUNI_SIGNS = 2816, SPECUNI_SPORTSTWO = 3072, SPECUNI_SPORTSTHREE = 3328,
  SPECUNI_TRANSPORT = 3584, SPECUNI_VACATION = 3840, SPECUNI_WINGDINGS2 = 4096,
  SPECUNI_WINGDINGS3 = 4352,
};

// Top-byte bits of a COLOR value.
enum VifColorBits : uint32_t {
  VIFCOLOR_FILL = 0x01000000u, VIFCOLOR_LINE = 0x02000000u, VIFCOLOR_TEXT = 0x04000000u,
  VIFCOLOR_BACKGROUND = 0x08000000u, VIFCOLOR_BACKLINE = 0x10000000u,
  VIFCOLOR_PALETTE = 0x40000000u, VIFCOLOR_RGB = 0x80000000u,
};

// Text bytes with a fixed meaning.
enum VifTextByte : uint8_t {
  VIF_THINSPACE = 0x01, VIF_ENSPACE = 0x02, VIF_EMSPACE = 0x03, VIF_OPENQUOTE = 0x04,
  VIF_BACKSPACE = 0x08, VIF_LINEBREAK = 0x0A, VIF_ENDASH = 0x0B, VIF_EMDASH = 0x0C,
  VIF_PARAEND = 0x0D, VIF_SOFTHYPHEN = 0x1D, VIF_NBHYPHEN = 0x1E, VIF_REQSPACE = 0x1F,
  VIF_SPACE = 0x20,
};

// Every stream begins with IPROGNUM: 00 F0 01 (then the program number). Output
// modules and filters refuse any other start with error 8.
inline constexpr uint8_t kVifSignature[3] = {0x00, 0xF0, 0x01};
