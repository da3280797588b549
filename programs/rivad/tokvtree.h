// tokv's model of a revision-2.1 document: the program-wide state, the node kinds
// and their records, the three attribute records (text, paragraph, ruler) with
// their tab stops, and the operations every stage shares: node makers, attribute
// inheritance, the underline code, ruler and tab comparison, the hierarchy
// builder, the character tables, the record release, and the message reporting
// that ends a run.
//
// Lengths are inches in floats unless a field says mils; -1 means "not set"
// wherever a field has no other rule.
#pragma once

#include <string>

#include "mltree.h"

// Node types.
enum DC_NodeType {
  DC_ERROR_NODE = 33,
  DC_TDEF = 350,
  DC_REGION = 351,
  DC_TEMPLATE = 352,
  DC_CHOICELIST = 353,
  DC_COLUMN = 354,
  DC_FIELD = 355,
  DC_HDRFTR = 356,
  DC_TEXTBLOCK = 358,
  DC_COLDEF_HEAD = 366,
  DC_COLDEF = 367,
  DC_COLBREAK = 368,
  DC_HIER_REGION = 400,
  DC_HIER_TEMPLATE = 401,
  DC_HIER_TDEF = 402,
  DC_HIER_OTHER = 403,
};

// Region kinds and field types.
enum { DC_RULER_REGION = 0, DC_TEMPLATE_REGION = 2, DC_CHOICE_REGION = 3, DC_TDEF_REGION = 5 };
enum { DC_ENTRY_FIELD = 0, DC_LABEL_FIELD = 3, DC_ENTRY_DEF_FIELD = 5 };
// Definition kinds of a template-definition region.
enum { DC_DEF_SIMPLE = 0, DC_DEF_COMPOUND = 1, DC_DEF_INITIAL = 2, DC_DEF_LIST = 3, DC_DEF_SECTION = 4,
       DC_DEF_FOOTNOTE = 5 };

struct DC_TAttrs {
  int set = -1;  // 1 when at least one attribute is set
  int face = -1;
  int sizeCode = -1;
  float points = -1.0f;
  int colour = -1, bold = -1, italic = -1;
  int underline = -1;  // 0 none, 1 single, 2 double
  int strike = -1, wordOnly = -1;
  int position = -1;  // 0 normal, 1 superscript, 4 subscript
  int hyphen = -1;    // 0 none, 1 automatic, 4 soft
};

struct DC_PAttrs {
  int lineMode = -1;  // 0: lineMash given; 1: lineInch given
  float lineInch = -1.0f;
  int lineMash = -1;  // 128ths of a line
  int paraMode = -1;  // the same for the paragraph spacing
  float after = -1.0f, before = -1.0f;
  int paraMash = -1;
  int bottom = -1;
  int just = -1;  // 0 left, 1 centre, 2 right, 3 full
};

// Values of a ruler's values field.
enum { DC_VALUES_RELATIVE = 0, DC_VALUES_ABSOLUTE = 1, DC_VALUES_UNSET = -1, DC_VALUES_REDUNDANT = -2,
       DC_VALUES_SUPPRESSED = -3 };

struct DC_Ruler {
  int kind = 0;  // 0 relative, 1 absolute, 2 super-absolute
  int values = DC_VALUES_UNSET;
  float min = 0, left = 0, size = 0, right = 0, max = 0;
  int columns = 1;
  float gutter = 0;
  int balance = 0, snake = 0;
  ML_Tree* tabs = nullptr;  // chain of peers of type 0, data DC_Tab
};

struct DC_Tab {
  int basis = 0;  // 0 absolute, 1 relative to the ruler's left, 2 to the global left margin
  int kind = 0;   // 0 left, 1 centre, 2 right, 3 decimal
  int leader = 0;
  int name = 0;
  float position = 0;
  int used = 0;
};

struct DC_Template {
  std::string name;   // a definition's (shortened, unique) name; an instance's style
  std::string given;  // a definition's name as the input gave it
  int overflow = 1;
  int nm = -1, rn = -1;
  int columns = 0;
  int indentKind = -1;
  int box = -1;  // the paragraph's box (BX): weight code and sides; -1 none
  DC_TAttrs t;
  DC_PAttrs p;
  DC_Ruler r;
  DC_Template* def = nullptr;  // an instance's definition
  int uses = 0;                // a definition's instances; -1 excluded from the choice list
};

struct DC_Region {
  int kind = 0;
  int start = 1;
  int nm = -1;
  // Stands for many nodes at once and is released with the run, not with a node.
  bool shared = false;
  DC_Ruler r;  // ruler and template-definition regions
  int it = 0;  // template region
  int cn = -1, ch = -1;  // choice region
  std::string name;      // template-definition region
  int defKind = -1, labelLevel = 1, repeatFrom = 1, numType = 2;
  // A list or footnote definition's label texts: not owned (the input gives none, so
  // each region points at the empty text instead of carrying three strings).
  const char* prefix = "";
  const char* middle = "";
  const char* suffix = "";
};

struct DC_Column {
  int rn = -1, refType = -1;
  DC_TAttrs t;
  DC_PAttrs p;  // p.just is the column's justification
  int indentState = -1;  // 1 given by the input, 0 resolved to tab names
  float first = 0, left = 0, right = 0;
  char tabNames[3] = {0, 0, 0};
};

struct DC_Field {
  int type = 0;
  int rn = -1, refType = -1;
  DC_TAttrs t;
  bool hasPrompt = false;
  std::string prompt;
};

// A large document holds a few of these for each paragraph: the small fields go
// last, side by side, so that they fill one word.
struct DC_TextBlock {
  std::string text;  // with its escapes in place
  DC_TAttrs t;
  int eight = 0;
  bool hasText = false;
  short prot = 0;
};

struct DC_ChoiceList {
  int rn = -1;
  std::string choices;
  int in = 2;
};

struct DC_ColHead {
  int columns = 0, respect = 0, current = 0, inRuler = 0;
};

struct DC_ColDef {
  int index = 0, used = 0;
  float start = 0, width = 0;
};

struct DC_ColBreak {
  int count = 1, column = 0;
};

// The page format (mils); also the record of a header/footer entry.
struct DC_PageFormat {
  int pageType = 2, lMargin = 500, rightPos = 0, rMargin = 500, rightIsPos = 0, tMargin = 1000, bottomPos = 0,
      bMargin = 1000, bottomIsPos = 0, hDistance = 500, fDistance = 500;
  long dAtt = 0x1080000;
  int mirror = 0, hLines = 0, fLines = 0;
};

// A fatal or internal error, or the normal end, unwinds to the program's end with
// the status the run ends with (0 or 100).
struct DC_Stop {
  int status;
};

// ---------------------------------------------------------------------------
// Program-wide state.
extern int bi_status, bi_debug, bi_region_nm, bi_template_rn;
extern ML_Tree *bi_output_tree, *bi_tdef_tree, *bi_tdef_hier_tree, *bi_hdrftr_tree,
    *bi_footnote_tree, *bi_footnote_hier_tree, *bi_footnote_def, *bi_error_tree, *bi_coldef_tree;
extern const float bi_12pt_lines_per_inch, bi_fix_min_tab;
extern int bi_errs_print, bi_respect_colbreaks, bi_balance_snakers, bi_keep_files, bi_keep_tabs, bi_first_margin,
    bi_unknown_spaces, bi_report_fonts, bi_errs_file;
extern std::string bi_doc_filename, bi_mash_filename;
extern int bi_footnotes_doc_end, bi_footnotes_page;
extern float bi_doc_page_width, bi_doc_page_height;
extern int bi_doc_page_width_mils, bi_doc_page_height_mils;
extern DC_PageFormat bi_doc_hdrftr;
extern DC_Ruler bi_doc_ruler;
extern DC_PAttrs bi_doc_pattrs;
extern DC_TAttrs bi_doc_tattrs;
// The input had text (the writer closes an empty document's content).
extern int isThereText;
// Kept from the command line, used no further.
extern int bi_bramble_display;
extern std::string bi_pelluma_rev, bi_graphics_temp_dir;

// Start-up: the state to its initial values and the two footnote trees; the tree
// library's message functions installed. Releases the trees of an earlier run.
void dc_init();
// Releases every tree of the run and withdraws the tree library's message functions.
void dc_release_trees();
// Withdraws the print functions, writes the error-report file and stops the run
// with 0 (no fatal error) or 100.
[[noreturn]] void dc_init_terminate();

// Reporting.
void dc_print(const std::string& message);
void dc_print_error(const std::string& message);
[[noreturn]] void dc_print_fatal(const std::string& message);
void dc_print_fatal_no_exit(const std::string& message);
[[noreturn]] void dc_print_internal(const std::string& message);
void dc_print_internal_no_exit(const std::string& message);
void dc_print_debug(const std::string& message);
std::string dc_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The error-report file of "-pd" (written by dc_init_terminate).
void dc_mash_error_file();
// The user name of the report files: USER, or "brmIn" when it is unset or could
// take a report out of the output's directory.
std::string dc_report_user();
// The name "<dir of the output>/<user><suffix>" of a report file.
std::string dc_report_path(const char* suffix);

// Record initialisers and makers (the makers do not insert the node).
void dc_util_init_tattrs(DC_TAttrs* t);
void dc_util_init_pattrs(DC_PAttrs* p);
void dc_util_init_ruler(DC_Ruler* r);
DC_Tab* dc_util_make_tab_node(int basis, int name, float position);
DC_Template* dc_util_make_template_node();
DC_Region* dc_util_make_region_node(int kind);
DC_ChoiceList* dc_util_make_choicelist_node();
DC_Column* dc_util_make_column_node();
DC_Field* dc_util_make_field_node(int type);
DC_TextBlock* dc_util_make_textblock_node();
DC_ColHead* dc_util_make_coldef_head_node();
DC_ColDef* dc_util_make_coldef_node();
DC_ColBreak* dc_util_make_colbreak_req_node();
// A region record that many nodes may carry: it outlives their release and goes
// with the run's trees.
DC_Region* dc_util_make_shared_region_node(int kind);

// Appends a node at the end of the root's top level (the root becomes the node
// when the tree is empty); install puts the record release on a new tree.
ML_Tree* dc_util_make_peer(ML_Tree** root, int type, void* record, int install);
// The same, walking on from *tail (the last node appended so far, kept up to date)
// instead of from the root: appends over a whole document stay linear.
ML_Tree* dc_util_make_peer_after(ML_Tree** root, ML_Tree** tail, int type, void* record);
// Appends a tab stop to a ruler's chain.
void dc_util_append_tab(DC_Ruler* r, DC_Tab* tab);
// The hierarchy over the node list that begins at first.
ML_Tree* dc_util_hier_tree(ML_Tree* first);
// The node a hierarchy node stands for (the node itself for any other).
ML_Tree* dc_util_target(ML_Tree* n);

// Attributes.
void dc_util_inherit_tattrs(DC_TAttrs* target, const DC_TAttrs& source);
void dc_util_inherit_tattrs_textblock(ML_Tree* first, ML_Tree* last, const DC_TAttrs& source);
void dc_util_unset_tattrs(DC_TAttrs* target, const DC_TAttrs& reference);
float dc_util_points(int sizeCode);
int dc_util_get_usb_code(const DC_TAttrs& t);

// Rulers and tabs.
void dc_util_copy_tabs(DC_Ruler* target, const DC_Ruler& source);
void dc_util_delete_tabs(DC_Ruler* r);
bool dc_util_compare_rulers(const DC_Ruler& a, const DC_Ruler& b, bool withTabs);
bool dc_util_compare_tabs(const DC_Ruler& a, const DC_Ruler& b);
int dc_util_find_tab(float position, const DC_Ruler& r);
// A ruler copy with its own copy of the tabs.
void dc_util_copy_ruler(DC_Ruler* target, const DC_Ruler& source);

// The revision-2.1 code of one input byte and the attributes it takes.
void dc_util_fetch_char_code(unsigned char byte, int* code, DC_TAttrs* attrs);
// The attributes of the "?" that stands for a character the tables lack: bold, underlined.
void dc_util_unknown_char_tattrs(DC_TAttrs* attrs);

// Release.
void dc_util_delete_mash_node(void* record, int type);
void dc_util_delete_mash_ruler(DC_Ruler* r);

// Tree node records by type.
template <class R>
R* dc_rec(const ML_Tree* n) {
  return static_cast<R*>(ML_Tree_data(n));
}

// The trees' report function: one debug line per record.
void dc_util_report_mash_node(void* record, int type, const char* indent);
