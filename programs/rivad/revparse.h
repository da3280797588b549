// The parser of docrevup: reads a whole revision-2.1 archive (mashfile.h) into the
// Mash-file record and the parse tree of "1.mm" before any conversion starts.
// Records keep their fields as the format types them; a field that is not given
// keeps its default (-1 for "not set" where the format says so).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mashfile.h"

struct DW_Header1 {  // H1, document settings
  int hy = 1, tf = 0, la = 1, tw = 8500, th = 11000, ss = 0;
  int dc = '.';
  bool pfGiven = false;
  std::string pf;
};
struct DW_Header2 {  // H2, default paragraph settings
  int il = -1, iw = -1, ju = -1, ab = 0, ld = 0;
};
struct DW_Attrs {  // AT, text attributes: -1 is not set
  int bl = -1, ul = -1, it = -1, ss = -1, ca = -1, sz = -1, fo = -1, fv = -1, hy = -1, co = -1;
};
struct DW_Tab {
  int position = 0, name = 0, kind = 0, leader = 0, decimal = '.';
};
struct DW_Ruler {  // RU
  int ab = 0, left = 0, width = 65535, cc = -1, ba = 1, sc = 0, cw = 65535, gw = 0;
  std::vector<DW_Tab> tabs;
};
// The template descriptor of a region start or a definition (TD).
struct DW_Descriptor {
  int kind = 0;  // 1 "SE", 2 "LI", 3 "ST", 4 "CT", 5 "IT", 6 "FT", 0 none
  std::string kindText;
  int labelLevel = -1, repeatFrom = -1, numberType = -1;
  std::string prefix, middle, suffix;
};
struct DW_RegionStart {  // RS
  int nm = 0, fr = 0, cn = 0, ch = 0, mv = 0, kp = 0, to = 0;
  std::string tn = "Unnamed";
  bool named = false;
  int templateKind = -1;  // 1 named template material, 3 a descriptor outside it, -1 none
  DW_Descriptor td;
};
struct DW_ParaRec {  // WP
  int nm = 0, rn = 0, il = -1, iw = -1, aw = -1, ab = 0, sg = 0, db = 0, da = 0, cm = 0, bx = -1;
};
struct DW_AlignRec {  // AL
  int first = 0, last = 0;
  std::vector<std::pair<int, int>> stops;  // (position, tab name) pairs, left then right per column
};
struct DW_ColumnRec {  // CO
  int rn = 0, rt = 0, ju = -1, al = 0, dc = 0, ld = 0, fc = 0;
};
// The unit fields (and EF): the common RN, RT, CM and what each kind adds.
enum DW_UnitKind { DW_FF, DW_IF, DW_LF, DW_DF, DW_SF, DW_MF, DW_NF, DW_XF };
struct DW_UnitRec {
  int rn = 0, rt = 0, cm = 0;
  int fr = 0;                 // FF
  int df = 4, dv = 0;         // DF
  std::string text;           // SF prompt, MF merge name, NF series name
  int nu = -1;                // NF
  std::vector<std::pair<int, int>> ch;  // EF
};
struct DW_Text {
  int order = 0;
  int kind = 0;  // 0 "TX", 1 "T8"
  std::string text;
  std::unique_ptr<DW_Attrs> at;
};
struct DW_TextField {
  DW_UnitRec ef;
  std::vector<DW_Text> texts;
};
struct DW_Indexed {
  int rn = 0, rt = 0, cm = 0, entryKind = 0;
  std::unique_ptr<DW_Attrs> mainAt, secondAt;
  std::unique_ptr<DW_TextField> main, second;
};
struct DW_Field {
  int order = 0;
  int kind = 0;  // 0 text field, 1 unit field
  int rn = 0, rt = 0;
  std::unique_ptr<DW_TextField> textField;
  DW_UnitKind unitKind = DW_FF;
  std::unique_ptr<DW_UnitRec> unit;
  std::unique_ptr<DW_Indexed> indexed;
  std::unique_ptr<DW_Attrs> at;
};
struct DW_Column {
  int order = 0;
  DW_ColumnRec co;
  std::unique_ptr<DW_Attrs> at;
  std::vector<DW_Field> fields;
};
struct DW_Paragraph {
  DW_ParaRec wp;
  std::vector<DW_AlignRec> aligns;
  std::vector<DW_Column> columns;
  bool ownAlignment = false;
};
struct DW_PageBreak {  // PG
  int nm = 0, rn = 0, ty = -1, pn = 0;
  bool pfGiven = false;
  std::string pf;
};
struct DW_InsetRec {  // IN
  int in = 0, il = -1, iw = -1, ju = -1, ab = 0, db = 0, da = 0, cm = 0, bg = 0;
  bool vnGiven = false;
  std::string vn;
};
struct DW_Inset {
  DW_InsetRec rec;
  std::unique_ptr<DW_Attrs> at;
};
struct DW_Choices {  // CH
  int rn = 0, in = 0, rp = 0, cd = 0;
  std::vector<std::string> cl;
  std::string gn;
};
struct DW_Definition {  // NM [RU]
  int rn = 0, rt = 0, tl = 0, cd = 0, in = 0, rp = 0, mv = 0, kp = 0;
  std::vector<std::string> cl;
  std::string gn, tn;
  DW_Descriptor td;
  std::unique_ptr<DW_Ruler> ru;
};
struct DW_Sequence {  // SQ
  int rn = 0, ns = 0, tb = 0;
  std::string sn;
  int numberType = 0;  // LA's first string, its first character
  bool labelGiven = false;
  std::string label;   // LA's second string
};

struct DW_Region;
enum DW_InstanceKind { DW_INST_PARAGRAPH, DW_INST_PAGE_BREAK, DW_INST_INSET, DW_INST_CHOICES, DW_INST_COLUMN_BREAK };
struct DW_Instance {
  DW_InstanceKind kind = DW_INST_PARAGRAPH;
  std::unique_ptr<DW_Paragraph> paragraph;
  std::unique_ptr<DW_PageBreak> pageBreak;
  std::unique_ptr<DW_Inset> inset;
  std::unique_ptr<DW_Choices> choices;
};
struct DW_Substance {
  int kind = 0;  // 0 region, 1 instance
  std::unique_ptr<DW_Region> region;
  std::unique_ptr<DW_Instance> instance;
  std::vector<int> ic;  // the initial cursor that follows, when given
};
struct DW_Region {
  DW_RegionStart rs;
  std::unique_ptr<DW_Ruler> ru;
  std::vector<DW_Substance> substances;
};
struct DW_Material {
  std::unique_ptr<DW_Header1> h1;
  std::unique_ptr<DW_Header2> h2;
  std::unique_ptr<DW_Attrs> at;
  std::unique_ptr<DW_Ruler> ru;
  std::vector<DW_Substance> substances;
};
enum DW_HodgeKind { DW_HP_PARAGRAPH, DW_HP_PAGE_BREAK, DW_HP_DEFINITION, DW_HP_SEQUENCE };
struct DW_HodgePodge {
  DW_HodgeKind kind = DW_HP_PARAGRAPH;
  std::unique_ptr<DW_Paragraph> paragraph;
  std::unique_ptr<DW_PageBreak> pageBreak;
  std::unique_ptr<DW_Definition> definition;
  std::unique_ptr<DW_Sequence> sequence;
};

// The page-format attributes of "1.pfa": six parts (HleftText, HcentText,
// HrightText, FleftText, FcentText, FrightText), 10 lines, 8 page types.
constexpr int kPfaParts = 6, kPfaLines = 10, kPfaPageTypes = 8;
struct DW_PfaSlot {
  std::string text;
  unsigned long attrs = 0;
  bool given = false;
};
struct DW_PageFormat {
  bool present = false;
  DW_PfaSlot slots[kPfaParts][kPfaLines][kPfaPageTypes];
  bool headerGiven[kPfaPageTypes] = {}, footerGiven[kPfaPageTypes] = {};
  int headerLines[kPfaPageTypes] = {}, footerLines[kPfaPageTypes] = {};
  int printFormatRev = 0, lMargin = 500, rMargin = 500, tMargin = 1000, bMargin = 1000, hDistance = 500,
      fDistance = 500, revBars = 0, mControl = 0;
  long dAtt = 17301504;
};

struct DW_LocalInset {
  DW_Member member;
  std::string name, secondName;
  int docType = 0;
  std::unique_ptr<DW_Attrs> at;
};
struct DW_DocReference {
  int number = 0;
  std::string name;
};

struct DW_MainMashFile {
  bool mainRead = false;  // a "1.mm" member was parsed
  std::unique_ptr<DW_Material> templates, content;
  std::vector<DW_HodgePodge> hodgePodges;
  std::unique_ptr<DW_Region> closing;
  std::vector<DW_DocReference> docReferences;  // in file order
  std::vector<std::string> continuationDocs;   // by number minus 1; gaps are empty
  std::vector<DW_LocalInset> localInsets;      // in file order
  DW_PageFormat pfa;
  std::string macroHook;
  bool landscape = false;
};

struct DW_ParseOptions {
  bool underscores = false;  // "-u": blanks in template names become "_"
};

// Parses a whole archive held in memory. Throws DW_Error with DW_ERR_NOT_MASH,
// DW_ERR_CORRUPT or DW_ERR_LINE_TOO_LONG.
void DW_ParseArchive(std::string_view archive, const DW_ParseOptions& options, DW_MainMashFile* mash);
// Reads the input path whole and parses it; DW_ERR_OPEN_INPUT when it cannot be
// read. The archive's bytes stay in *bytes for the insets' later reading.
void DW_ParseDocumentFile(const std::string& path, const DW_ParseOptions& options, std::string* bytes,
                          DW_MainMashFile* mash);

// The bounded copies of names and texts taken from the archive.
constexpr size_t kDwNameMax = 51;
