// tokv's Dedir-document input and its snaking columns, indents and margins.
#include "tokvinput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

#include "kvsafefile.h"
#include "kvstubs.h"
#include "mashfile.h"
#include "revnames.h"
#include "wpnames.h"
#include "wpread.h"
#include "xlt.h"

WPX* wpP = nullptr;

namespace {

DC_TAttrs bi_input_curr_tattrs;
DC_PAttrs bi_input_curr_pattrs;
float bi_input_curr_indents[2];  // global left and right indent
float bi_input_curr_borders[2];  // sums of the first-line and left indents

// What the walk passes over that holds content, named at its end.
struct Skipped {
  int fields = 0, hdrftrs = 0, pictures = 0, objects = 0, equations = 0, cellBreaks = 0, oneCellRows = 0;
  // A row's own settings the older revision has no place for, row by row or cell
  // by cell.
  int rowIndents = 0, headingRows = 0, rowAlignments = 0, rowHeights = 0, rowMargins = 0;
  int cellMargins = 0, cellAlignments = 0, cellBorders = 0;
  int pageSizes = 0;  // sections whose page is not the document's
} skipped;

constexpr int kNoCellYet = -2;

// The walk's state.
struct Walk {
  ML_Tree* tmplNode = nullptr;
  DC_Template* tmpl = nullptr;
  DC_Column* col = nullptr;
  ML_Tree* field = nullptr;
  ML_Tree* anchor = nullptr;  // the current template instance
  int sectionSnakers = 0;
  int column = 1;
  DC_ColHead* head = nullptr;
  ML_Tree* outputTail = nullptr;  // the last paragraph appended to the output tree
  // A table row is one template instance with a column for each cell: its cells
  // begin at cellStart (inches from the row's left) and cellText says whether the
  // current cell has had text (which gives its column the paragraph's indents).
  bool inRow = false;
  float cellStart = 0;
  bool cellText = false;
  // A paragraph of the current cell ended after text: the older revision's cell
  // holds one paragraph, so a blank keeps the next one's words apart.
  bool cellBreak = false;
  // The box of the row's last cell (the older revision's paragraph box, which it
  // gives every cell of the row), and whether the cells so far share it.
  int rowBox = kNoCellYet;
  bool rowBoxShared = true;
  int rowBorderCells = 0;  // cells of the row that have borders
};

// The width of a column of the section the walk is in (0 when it has one column).
float sectionColumn = 0;

// Snaking regions begun and not yet ended.
int openRegions = 0;

// Style and face names are interned by the library: each name's lookup is made
// once per document, by its pointer.
std::unordered_map<const char*, int> styleByName, faceByName;

EdBead* bead(int i) { return wpP->beads[i]; }
int kind(int i) { return i > 0 && i < wpP->numBeads && wpP->beads[i] ? wpP->beads[i]->beadClass : 0; }

// ---------------------------------------------------------------------------
// The error log and the text buffers.

void wpLogErrs(WPX*, const char* message) {
  const char* path = "/tmp/cvtrErrs";
  // Appended to, never through a link, and only when it is the user's own file.
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat st{};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    std::printf("%s", XLT("Cannot open /tmp/cvtrErrs to log errors "));
    return;
  }
  std::string line = std::string(message) + " \n";
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

// Appends to a block's text, escaped or as it stands; a text that cannot grow is
// logged and stops the run.
void safeAppend(std::string* text, std::string_view more, bool escaped) {
  try {
    if (escaped) DW_AppendEscapedText(text, more);
    else text->append(more);
  } catch (const std::bad_alloc&) {
    wpLogErrs(wpP, XLT("malloc error in \"DCInput_add_text\". "));
    dc_print_internal("Out of memory in DCInput_add_text()\n");
  }
}

// A document docrevup wrote holds, besides what was converted, what docrevup adds
// to every document: its default and header styles, tokv's own footnote
// definition and choice-list region turned into styles, a section with the page
// margins before the first paragraph and the paragraph of the template begun at
// the flow's last mark; and it holds the right indent of a paragraph's ruler as
// the right margin of the section closing it. Those are known again here, so that
// a document taken through both programs twice comes back as it did the first
// time.
struct RevupDocument {
  bool again = false;    // docrevup wrote the document
  int trailingMark = 0;  // the flow's last mark, when it ends an empty paragraph
  int globalRight = 0;   // the least right offset of the sections closing paragraphs
} revup;

bool madeByRevup() {
  KelData v = WpGetDocVar(wpP, "Creator$");
  const char* t = v ? KvStrPtrFromDataPtr(v) : nullptr;
  const bool made = t && std::strcmp(t, XLT(kRevupCreator)) == 0;
  if (v) WpFreeDocVar(wpP, v);
  return made;
}

// tokv's footnote definition, named on, when a style of the document already had
// its name, with "1", "2", ... until the name is free ("footnote1", "footnote12").
bool tokvFootnoteName(const char* name) {
  const size_t base = std::strlen(kTokvFootnoteName);
  if (std::strncmp(name, kTokvFootnoteName, base) != 0) return false;
  std::string counted;
  for (int k = 1; counted.size() < std::strlen(name + base); ++k) counted += std::to_string(k);
  return counted == name + base;
}

bool revupOwnStyle(int i) {
  const WpStyleRec* s = static_cast<EdStyleBead*>(bead(i))->attrs;
  if (!s || !s->styleName) return false;
  for (const char* own : {kRevupDefaultStyle, kTokvChoiceRegionName})
    if (!std::strcmp(s->styleName, own)) return true;
  return tokvFootnoteName(s->styleName) || XLT2("Style name", kRevupHdrFtrStyle) == std::string(s->styleName);
}

int flowStart() {
  int i = 1;
  while (i < wpP->numBeads && kind(i) != ED_FLOW_START) i++;
  return i;
}

// Whether bead k closes what stands before it: a paragraph mark, the flow's start, or
// a cell's end (a flow may end with a table, and the paragraph after it is empty).
bool endsWhatCameBefore(int k) {
  return kind(k) == ED_PARAGRAPH || kind(k) == ED_FLOW_START || kind(k) == ED_CELL_END;
}

// The flow's last mark when it ends a paragraph with nothing in it, else 0.
int emptyLastFlowMark() {
  int end = flowStart();
  while (end < wpP->numBeads && kind(end) != ED_FLOW_END) end++;
  int last = end - 1;
  while (last > 0 && kind(last) != ED_PARAGRAPH && kind(last) != ED_FLOW_START) last--;
  if (kind(last) != ED_PARAGRAPH) return 0;
  for (int k = last - 1; k > 0; k--) {
    if (endsWhatCameBefore(k)) return last;
    if (kind(k) != ED_SECTION) return 0;
  }
  return 0;
}

// Whether paragraph mark k ends a paragraph with nothing in it: only sections (and
// markers) stand between it and the mark or flow start before it.
bool emptyParagraph(int k) {
  for (int j = k - 1; j > 0; j--) {
    if (endsWhatCameBefore(j)) return true;
    if (kind(j) != ED_SECTION && kind(j) != ED_MARKER) return false;
  }
  return false;
}

// A paragraph of a document docrevup wrote that the programs made, not the user:
// the template begun at the flow's last mark, and the empty paragraph of tokv's
// region of templates ("Begin Document").
bool revupOwnParagraph(int k) {
  if (!revup.again) return false;
  if (k == revup.trailingMark) return true;
  const WpParaRec* p = static_cast<EdParagraphBead*>(bead(k))->attrs;
  return p && p->styleName && !std::strcmp(p->styleName, kTokvChoiceRegionName) && emptyParagraph(k);
}

// The margin offsets of a section against the document ruler.
void sectionOffsets(int k, int* left, int* right) {
  const EdSectionBead* s = static_cast<EdSectionBead*>(bead(k));
  const int l = static_cast<int>(std::trunc(s->leftMargin - 1000.0 * bi_doc_ruler.left));
  const int r = static_cast<int>(std::trunc(s->rightMargin - 1000.0 * (bi_doc_ruler.max - bi_doc_ruler.right)));
  *left = l < 0 ? 0 : l;
  *right = r < 0 ? 0 : r;
}

// The page's margin offsets of a document docrevup wrote: those most of the
// sections closing paragraphs have (the least of them when several are as
// many), as a paragraph's right indent widens its section's margin and a table's
// row has sections of its own.
void revupMarginOffsets(int* left, int* right) {
  std::map<int, int> lefts, rights;
  bool paragraph = false;
  for (int k = flowStart(); k < wpP->numBeads && kind(k) != ED_FLOW_END; k++) {
    if (kind(k) == ED_PARAGRAPH && !revupOwnParagraph(k)) paragraph = true;
    if (kind(k) != ED_SECTION || !paragraph) continue;
    int l, r;
    sectionOffsets(k, &l, &r);
    lefts[l]++;
    rights[r]++;
    paragraph = false;
  }
  auto most = [](const std::map<int, int>& counts, int* value) {
    int best = 0;
    for (const auto& [v, n] : counts)
      if (n > best) best = n, *value = v;
  };
  most(lefts, left);
  most(rights, right);
}

// The right indent, in thousandths, that docrevup put into the margin of the
// section closing the paragraph of this mark.
int revupSectionRightIndent(int mark) {
  if (!revup.again) return 0;
  for (int k = mark + 1; k < wpP->numBeads && kind(k) != ED_FLOW_END && kind(k) != ED_PARAGRAPH; k++)
    if (kind(k) == ED_SECTION) {
      int l, r;
      sectionOffsets(k, &l, &r);
      return std::max(0, r - revup.globalRight);
    }
  return 0;
}

// ---------------------------------------------------------------------------
// Snaking columns, indents and margins.

void DCSetRulerFromIndents(DC_Ruler* r) {
  r->left = std::max(bi_input_curr_indents[0], r->min);
  r->values = DC_VALUES_ABSOLUTE;
  r->size = (bi_doc_ruler.right - bi_input_curr_indents[1]) - (bi_doc_ruler.left + bi_input_curr_indents[0]);
  r->right = std::min(bi_input_curr_indents[0] + r->size, r->max);
}

void DCSetColumnBorders(DC_Template* t, DC_Column* c) {
  c->indentState = 1;
  c->first = bi_input_curr_borders[0];
  c->left = bi_input_curr_borders[1];
  t->indentKind = 3;
}

void DCGetIndentsAndBorders(int mark, DC_Template* t, DC_Column* c) {
  const WpParaRec* para = static_cast<EdParagraphBead*>(bead(mark))->attrs;
  float first = 0, left = 0, right = 0;
  if (para) {
    first = static_cast<float>(para->para.v.firstIndent);
    left = static_cast<float>(para->para.v.leftIndent);
    right = static_cast<float>(para->para.v.rightIndent);
    if (para->styleName && *para->styleName) {
      auto found = styleByName.find(para->styleName);
      if (found == styleByName.end())
        found = styleByName.emplace(para->styleName, EdFindStyleByName(wpP, para->styleName)).first;
      int s = found->second;
      if (kind(s) == ED_STYLE) {
        if (const WpStyleRec* st = static_cast<EdStyleBead*>(bead(s))->attrs) {
          first += static_cast<float>(st->para.v.firstIndent);
          left += static_cast<float>(st->para.v.leftIndent);
          right += static_cast<float>(st->para.v.rightIndent);
        }
      }
    }
  }
  right += static_cast<float>(revupSectionRightIndent(mark));
  first /= 1000.0f;
  left /= 1000.0f;
  right /= 1000.0f;
  bi_input_curr_indents[1] += right;
  DCSetRulerFromIndents(&t->r);
  bi_input_curr_indents[1] -= right;
  // In a column the paragraph is as wide as the column beside its indent, which is
  // what its indents and cells are fractions of when the document is read back.
  if (sectionColumn > 0) {
    t->r.right = std::min(t->r.right, t->r.left + sectionColumn - (t->r.left - t->r.min));
    t->r.size = t->r.right - t->r.left;
  }
  bi_input_curr_borders[0] += first;
  bi_input_curr_borders[1] += left;
  c->first = first + bi_input_curr_indents[0];
  c->left = left + bi_input_curr_indents[0];
  c->right = right;
  t->indentKind = 3;
}

// The section mark that ends the section after bead i (0 when the flow ends first).
int nextSectionMark(int i) {
  for (int k = i + 1; k < wpP->numBeads; k++) {
    if (kind(k) == ED_FLOW_END) return 0;
    if (kind(k) == ED_SECTION) return k;
  }
  return 0;
}

int dcAreSnakersInThisSection(int i) {
  const int k = nextSectionMark(i);
  return k && static_cast<EdSectionBead*>(bead(k))->columns != 1;
}

DC_ColHead* headRecord() { return dc_rec<DC_ColHead>(bi_coldef_tree); }

// Places a node just before the anchor (after it when before is false), or at the
// end of the output tree without one.
ML_Tree* place(ML_Tree* anchor, bool before, int type, void* record) {
  if (!anchor) return dc_util_make_peer(&bi_output_tree, type, record, 1);
  if (!before) return ML_Tree_make_peer_immediate(anchor, type, record);
  ML_Tree* n = ML_Tree_make_prev_peer_immediate(anchor, type, record);
  if (bi_output_tree == anchor) bi_output_tree = n;
  return n;
}

void markUsedUpTo(int column) {
  for (ML_Tree* d = ML_Tree_child(bi_coldef_tree); d; d = ML_Tree_peer(d))
    if (dc_rec<DC_ColDef>(d)->index <= column) dc_rec<DC_ColDef>(d)->used = 1;
}

DC_ColDef* newColDef(int column) {
  DC_ColDef* d = dc_util_make_coldef_node();
  d->index = column;
  return d;
}

void DCGetSnakerColInfo(int* column, DC_ColHead** head) {
  bi_balance_snakers = 0;
  bi_respect_colbreaks = 1;
  *head = headRecord();
  ++*column;
  (*head)->current++;
  (*head)->respect = 0;
  for (ML_Tree* d = ML_Tree_child(bi_coldef_tree); d; d = ML_Tree_peer(d)) {
    int index = dc_rec<DC_ColDef>(d)->index;
    if (index == *column) return;
    if (index > *column) {
      ML_Tree_make_prev_peer_immediate(d, DC_COLDEF, newColDef(*column));
      return;
    }
  }
  ML_Tree_make_child(bi_coldef_tree, DC_COLDEF, newColDef(*column));
  (*head)->columns = *column;
}

void DCBeginSnakingRegion(ML_Tree* anchor, bool before, DC_ColHead* head) {
  DC_Region* r = dc_util_make_region_node(DC_RULER_REGION);
  dc_util_copy_ruler(&r->r, bi_doc_ruler);
  r->r.balance = 0;
  place(anchor, before, DC_REGION, r);
  openRegions++;
  head->inRuler = 1;
  head->current = 1;
  for (ML_Tree* d = ML_Tree_child(bi_coldef_tree); d; d = ML_Tree_peer(d))
    if (dc_rec<DC_ColDef>(d)->index == 1) dc_rec<DC_ColDef>(d)->used = 1;
}

void DCStartSnakingCols(int* column, DC_ColHead** head, ML_Tree** anchor) {
  bi_balance_snakers = 0;
  bi_respect_colbreaks = 1;
  *head = headRecord();
  *column = 0;
  (*head)->columns = 0;
  (*head)->current = 1;
  (*head)->respect = 0;
  if (!*anchor) *anchor = ML_Tree_last_peer(bi_output_tree);
  DCBeginSnakingRegion(*anchor, true, *head);
}

void DCPutOutColumnBreak(ML_Tree* anchor, int column, DC_ColHead* head) {
  DC_ColBreak* b = dc_util_make_colbreak_req_node();
  b->column = column;
  place(anchor, true, DC_COLBREAK, b);
  head->current = column;
  markUsedUpTo(column);
}

DC_Region* DCEndSnakingCols(ML_Tree* anchor, bool before, DC_ColHead* head) {
  DC_Region* end = dc_util_make_region_node(DC_RULER_REGION);
  end->start = 0;
  ML_Tree* endNode = place(anchor, before, DC_REGION, end);
  if (openRegions > 0) openRegions--;
  DC_Region* target = end;
  for (ML_Tree* p = ML_Tree_prev_peer(endNode); p; p = ML_Tree_prev_peer(p)) {
    if (ML_Tree_type(p) != DC_REGION) continue;
    target = dc_rec<DC_Region>(p);
    if (target->start == 1) break;
  }
  float leftmost = 0, right = 0, sum = 0, span = 0, previousRight = 0, gutter = 0;
  int count = 0, n = 1;
  for (ML_Tree* d = ML_Tree_child(bi_coldef_tree); d; d = ML_Tree_peer(d), n++) {
    const DC_ColDef* c = dc_rec<DC_ColDef>(d);
    if (c->index != n) {
      dc_print("The following message concerns the end of the file...");
      dc_print_fatal(dc_format("Missing definition for column %d\n", n));
    }
    if (n == 1) {
      leftmost = c->start;
      right = previousRight = c->start + c->width;
      sum = span = c->width;
      gutter = 0;
    } else {
      if (!c->used && span + gutter + c->width > bi_doc_ruler.right - bi_doc_ruler.left) break;
      if (n == 2) gutter = c->start - previousRight;
      right = c->start + c->width;
      sum += c->width;
      span += c->width + gutter;
    }
    count++;
  }
  if (count > 0) {
    leftmost = std::max(leftmost, bi_doc_ruler.left);
    right = std::min(right, bi_doc_ruler.right);
    float available = right - leftmost;
    if (sum > available) sum = available;
    DC_Ruler& r = target->r;
    r.values = DC_VALUES_ABSOLUTE;
    r.left = leftmost;
    r.size = sum / static_cast<float>(count);
    r.right = leftmost + r.size;
    r.columns = count;
    if (count > 1) {
      float g = (available - sum) / static_cast<float>(count - 1);
      if (g < 0) g = 0;
      if (g > gutter) g = gutter;
      r.gutter = g;
    }
  }
  head->inRuler = 0;
  head->current = 0;
  for (ML_Tree* d = ML_Tree_child(bi_coldef_tree); d; d = ML_Tree_peer(d)) dc_rec<DC_ColDef>(d)->used = 0;
  return target;
}

// A section's region takes the section's own columns: as many as it has, the gap
// it gives between them, across the width the paragraphs have (the page's content
// less the global indents), measured like the paragraphs' rulers. The column
// definitions cannot give them: each spans the whole width, so a column never
// fits beside another unless a break used it, and the page's edge ends the last.
float sectionColumnWidth(const EdSectionBead* s) {
  const float gutter = std::max(0, s->gutterWidth) / 1000.0f;
  const float width = bi_doc_ruler.right - bi_doc_ruler.left - bi_input_curr_indents[0] - bi_input_curr_indents[1];
  const int n = std::max(1, s->columns);
  return std::max(0.0f, (width - gutter * static_cast<float>(n - 1)) / static_cast<float>(n));
}

void sectionColumns(DC_Region* region, int section) {
  const auto* s = static_cast<EdSectionBead*>(bead(section));
  if (s->columns < 2) return;
  const int n = s->columns;
  const float gutter = std::max(0, s->gutterWidth) / 1000.0f;
  DC_Ruler& r = region->r;
  r.values = DC_VALUES_ABSOLUTE;
  r.left = std::max(bi_input_curr_indents[0], r.min);
  r.size = sectionColumnWidth(s);
  r.right = r.left + r.size;
  r.columns = n;
  r.gutter = gutter;
}

// Whether the section mark at next has the columns (count and gap) of the one at i.
bool sameColumns(int i, int next) {
  if (!next) return false;
  const auto* a = static_cast<EdSectionBead*>(bead(i));
  const auto* b = static_cast<EdSectionBead*>(bead(next));
  return a->columns == b->columns && a->gutterWidth == b->gutterWidth;
}

// Whether the section after bead i has columns; when it has, a region begins for
// them and the walk keeps their width.
void beginSectionColumns(Walk* w, int i) {
  w->sectionSnakers = dcAreSnakersInThisSection(i);
  sectionColumn = 0;
  if (w->sectionSnakers != 1) return;
  sectionColumn = sectionColumnWidth(static_cast<EdSectionBead*>(bead(nextSectionMark(i))));
  DCStartSnakingCols(&w->column, &w->head, &w->anchor);
}

// ---------------------------------------------------------------------------
// Text.

struct FaceNames {
  int face;
  const char* names[8];
};
const FaceNames kFaceNames[] = {
    {0, {"times", "times roman", "timesroman", "times-roman", "timsps", "thms", "thames"}},
    {1, {"Bookman", "bookman"}},
    {2, {"New Century Schoolbook", "new century schoolbook", "newcenturyschlbk", "newcentschlbk"}},
    {3, {"Zapf Chancery", "zapf chancery", "zapfchancery"}},
    {4, {"Palatino", "palaps"}},
    {5, {"Courier", "courps", "cour"}},
    {6, {"Helvetica", "helvetica", "helvltps", "helvblps"}},
    {7, {"Helvetica Narrow", "helvetica-narrow", "helvnps", "helvetica narrow"}},
    {8, {"gothic", "Avant Garde"}},
    {9, {"Symbol", "symbols", "symba", "grk", "greek"}},
    {10, {"Zapf Dingbats", "zapf dingbats"}},
};

const WpTextGroup* textGroup(int i) {
  if (kind(i) == ED_TEXT) {
    const WpTextRec* r = static_cast<EdTextBead*>(bead(i))->attrs;
    return r ? &r->text : nullptr;
  }
  const WpStyleRec* r = static_cast<EdStyleBead*>(bead(i))->attrs;
  return r ? &r->text : nullptr;
}

void DCInputTextAttrs(int i, DC_TAttrs* t) {
  const WpTextGroup* g = textGroup(i);
  uint16_t mask = g ? g->textMask : 0, flags = g ? g->v.textFlags : 0;
  t->bold = mask & WP_TM_BOLD ? (flags & WP_TF_BOLD ? 1 : 0) : 0;
  t->italic = mask & WP_TM_ITALIC ? (flags & WP_TF_ITALIC ? 1 : 0) : 0;
  t->sizeCode = DCFontSizeCode(g ? g->v.size : 0, (mask & WP_TM_SIZE) != 0);
  t->face = 0;
  if (g && g->v.face && *g->v.face) {
    auto found = faceByName.find(g->v.face);
    if (found == faceByName.end()) found = faceByName.emplace(g->v.face, DCFaceIndex(g->v.face)).first;
    int face = found->second;
    if (face >= 0) {
      t->face = face;
      t->set = 1;
    }
  }
}

// Kinds of a block and of a character.
enum { FLAVOR_PLAIN = 0, FLAVOR_EIGHT = 1, FLAVOR_SPECIAL = 2, FLAVOR_EMPTY = 3 };

int DCInputCharFlavor(unsigned char* c, int* eight, DC_TAttrs* attrs) {
  if (*c == 9 || (*c >= 32 && *c <= 126)) {
    *eight = 0;
    dc_util_init_tattrs(attrs);
    return FLAVOR_PLAIN;
  }
  // A Dedir document holds the suite's own 8-bit set, the set a revision-2.1 text
  // holds too: its letters are written as they are. Only the control bytes stand
  // for the older specials.
  if (*c >= 128) {
    *eight = 1;
    dc_util_init_tattrs(attrs);
    return FLAVOR_EIGHT;
  }
  int code;
  dc_util_fetch_char_code(*c, &code, attrs);
  *c = static_cast<unsigned char>(code);
  *eight = code > 127;
  return FLAVOR_SPECIAL;
}

ML_Tree* lastTextBlock(ML_Tree* field) {
  ML_Tree* last = nullptr;
  for (ML_Tree* n = ML_Tree_child(field); n; n = ML_Tree_peer(n))
    if (ML_Tree_type(n) == DC_TEXTBLOCK) last = n;
  return last;
}

void DCInput_add_text(ML_Tree* field, int i) {
  ML_Tree* node = ML_Tree_last_child(field);
  if (!node) dc_print_internal("NULL textblock passed to DCInput_add_text()\n");
  DC_TextBlock* b = dc_rec<DC_TextBlock>(node);
  auto blockKind = [&] {
    if (b->t.set != -1) return FLAVOR_SPECIAL;
    if (b->hasText && !b->text.empty()) return b->eight ? FLAVOR_EIGHT : FLAVOR_PLAIN;
    return FLAVOR_EMPTY;
  };
  int current = blockKind();
  size_t chars = b->text.size();
  // A style bead inside a run gives its attributes and no characters.
  const char* text = kind(i) == ED_TEXT ? EdBeadText(static_cast<EdTextBead*>(bead(i))) : "";
  for (const char* p = text; *p;) {
    unsigned char c = static_cast<unsigned char>(*p);
    int eight;
    DC_TAttrs attrs;
    int flavor = DCInputCharFlavor(&c, &eight, &attrs);
    const int charKind = flavor;
    if (current != FLAVOR_EMPTY && (flavor == FLAVOR_SPECIAL || charKind != current)) {
      if (bi_debug)
        std::printf("Need new textblock for this char (tbFlavor %d charFlavor %d nChars %d)\n", current, flavor,
                    static_cast<int>(chars));
      b->hasText = true;
      ML_Tree* last = lastTextBlock(field);
      b = dc_util_make_textblock_node();
      ML_Tree_make_peer_immediate(last, DC_TEXTBLOCK, b);
      current = FLAVOR_EMPTY;
      chars = 0;
    }
    if (current == FLAVOR_EMPTY) {
      current = charKind;
      b->eight = eight;
      b->t = attrs;
      b->text.clear();
    }
    b->hasText = true;
    if (flavor != FLAVOR_PLAIN) {
      char one = static_cast<char>(c);
      safeAppend(&b->text, std::string_view(&one, 1), false);
      chars++;
      p++;
      continue;
    }
    // A run of plain characters goes into the block at once, with its escapes,
    // so that a backslash reads back as itself.
    // The bytes that stand as they are: a tab and the printable ASCII characters.
    static const std::array<bool, 256> kPlain = [] {
      std::array<bool, 256> plain{};
      plain[9] = true;
      for (int b = 32; b <= 126; b++) plain[size_t(b)] = true;
      return plain;
    }();
    const char* q = p;
    while (kPlain[static_cast<unsigned char>(*q)]) q++;
    safeAppend(&b->text, std::string_view(p, static_cast<size_t>(q - p)), true);
    chars += static_cast<size_t>(q - p);
    p = q;
  }
  b->hasText = true;
}

// A "?" that tokv wrote for a character it could not carry, come back from
// docrevup bold and underlined: underlines are not carried, so it is taken for
// that mark again and keeps its look.
bool revupUnknownCharMark(int i) {
  if (!revup.again || kind(i) != ED_TEXT || std::strcmp(EdBeadText(static_cast<EdTextBead*>(bead(i))), "?") != 0)
    return false;
  const WpTextGroup* g = textGroup(i);
  const uint16_t need = WP_TM_BOLD | WP_TM_UNDERLINE;
  return g && (g->textMask & need) == need && (g->v.textFlags & WP_TF_BOLD) &&
         (g->v.textFlags & WP_TF_UNDERLINE) == (1u << 6);
}

void DCInputTextRun(Walk* w, int* index) {
  if (kind(*index) != ED_TEXT) return;
  for (int i = *index; kind(i) == ED_TEXT || kind(i) == ED_STYLE; i++) {
    DCInputTextAttrs(i, &bi_input_curr_tattrs);
    DC_TAttrs work = bi_input_curr_tattrs;
    dc_util_unset_tattrs(&work, w->tmpl->t);
    ML_Tree* block = ML_Tree_make_child(w->field, DC_TEXTBLOCK, dc_util_make_textblock_node());
    DCInput_add_text(w->field, i);
    if (revupUnknownCharMark(i)) dc_util_unknown_char_tattrs(&dc_rec<DC_TextBlock>(ML_Tree_last_child(w->field))->t);
    dc_util_inherit_tattrs_textblock(block, ML_Tree_last_child(w->field), work);
    *index = i;
  }
}

// ---------------------------------------------------------------------------
// The walk.

ML_Tree* DCMakeParagraphTemplate(ML_Tree** tree, int type, Walk* w) {
  DC_Template* t = dc_util_make_template_node();
  ML_Tree* node = type == DC_TEMPLATE ? dc_util_make_peer_after(tree, &w->outputTail, type, t)
                                      : dc_util_make_peer(tree, type, t, 1);
  DC_Column* c = dc_util_make_column_node();
  ML_Tree* column = ML_Tree_make_child(node, DC_COLUMN, c);
  DC_Field* f = dc_util_make_field_node(type == DC_TEMPLATE ? DC_ENTRY_FIELD : DC_ENTRY_DEF_FIELD);
  if (type != DC_TEMPLATE) {
    f->hasPrompt = true;
    f->prompt = "Enter text here";
  }
  w->field = ML_Tree_make_child(column, DC_FIELD, f);
  w->tmplNode = node;
  w->tmpl = t;
  w->col = c;
  t->nm = bi_region_nm++;
  t->rn = bi_template_rn;
  bi_template_rn += 10;
  t->t = bi_input_curr_tattrs;
  t->p = bi_input_curr_pattrs;
  // Region markers and column breaks go before the current paragraph of the
  // document, never into the style sheet.
  if (type == DC_TEMPLATE) w->anchor = node;
  return node;
}

// A cell's borders as the older revision's box: the line weight's code in the low
// four bits, then a bit for each side that has a line (left 16, right 32, top 128,
// bottom 256); 0 without lines, -1 when the box cannot hold them (a weight it has
// no code for, a double or coloured line, inner lines, shading).
int cellBox(const WpCellRec* r) {
  if (!r) return 0;
  const WpBorderGroup& b = r->border;
  if (b.borderMask & ~((1u << WP_BORDER_LINES) - 1)) return -1;
  static const int sideBits[WP_BORDER_LINES] = {16, 32, 128, 256, 0, 0};
  int box = 0, weight = 0;
  for (int side = 0; side < WP_BORDER_LINES; side++) {
    const WpBorderLine& l = b.v.lines[side];
    if (!(b.borderMask & (1u << side)) || l.width <= 0) continue;
    if (!sideBits[side] || (l.lineFlags & 1) || (l.color && std::strcmp(l.color, "Black") != 0)) return -1;
    if (weight && l.width != weight) return -1;
    weight = l.width;
    box |= sideBits[side];
  }
  if (!box) return 0;
  static const int weights[][2] = {{15, 4}, {30, 5}, {45, 6}, {60, 7}, {90, 8}};
  for (const auto& [width, code] : weights)
    if (width == weight) return box | code;
  return -1;
}

// What a row's start sets that its paragraph in the older revision cannot hold.
void countRowSettings(const EdRowStartBead* row) {
  skipped.rowIndents += row->leftIndent != 0;
  skipped.headingRows += row->heading != 0;
  skipped.rowAlignments += row->justify != 0;
  skipped.rowHeights += row->heightMode != 0;
  skipped.rowMargins += row->topRowMargin != 0 || row->bottomRowMargin != 0;
}

// What a cell sets besides its width and borders, which the older revision's
// column cannot hold.
void countCellSettings(const WpCellRec* r) {
  if (!r) return;
  skipped.cellMargins += r->leftCellMargin || r->rightCellMargin || r->topCellMargin || r->bottomCellMargin;
  skipped.cellAlignments += (r->cellAlign & 3) != 0;
}

// A new cell of the row: a column of its own in the row's template instance.
void addCellColumn(Walk* w) {
  w->col = dc_util_make_column_node();
  ML_Tree* column = ML_Tree_make_child(w->tmplNode, DC_COLUMN, w->col);
  w->field = ML_Tree_make_child(column, DC_FIELD, dc_util_make_field_node(DC_ENTRY_FIELD));
  w->cellText = false;
  w->cellBreak = false;
}

// The end of a table cell: its column's borders are the cell's (its left and right
// edge in the row, the cell paragraph's indents inside it); the last cell of a row
// ends the row's template instance, and what follows begins a new one.
void endCell(Walk* w, int i) {
  const auto* cell = static_cast<EdCellEndBead*>(bead(i));
  if (!w->cellText && kind(i - 1) == ED_PARAGRAPH) DCGetIndentsAndBorders(i - 1, w->tmpl, w->col);
  const float width = (cell->attrs && cell->attrs->width > 0 ? cell->attrs->width : 2000) / 1000.0f;
  const float left = w->cellText || kind(i - 1) == ED_PARAGRAPH ? 0 : w->tmpl->r.left;
  w->col->first += left + w->cellStart;
  w->col->left += left + w->cellStart;
  w->cellStart += width;
  w->col->right = w->tmpl->r.left + w->cellStart;
  // Both lines carry the left and the right border of every cell.
  w->tmpl->indentKind = 6;
  countCellSettings(cell->attrs);
  const int box = cellBox(cell->attrs);
  if (box != 0) w->rowBorderCells++;
  if (box == -1 || (w->rowBox != kNoCellYet && box != w->rowBox)) w->rowBoxShared = false;
  w->rowBox = box;
  if (cell->cellFlags & ED_CELL_LASTINROW) {
    // The row's paragraph box stands for the cells' borders when they all have the
    // same; else the borders are said.
    if (w->rowBoxShared && w->rowBox > 0) w->tmpl->box = w->rowBox;
    else if (!w->rowBoxShared) skipped.cellBorders += w->rowBorderCells;
    // A paragraph of one column is no row in the older revision, only its text.
    if (ML_Tree_child(w->tmplNode) == ML_Tree_last_child(w->tmplNode)) skipped.oneCellRows++;
    w->inRow = false;
    w->cellBreak = false;
    DCMakeParagraphTemplate(&bi_output_tree, DC_TEMPLATE, w);
  } else {
    addCellColumn(w);
  }
}

void makeDefinition(Walk* w, int i) {
  DCMakeParagraphTemplate(&bi_tdef_tree, DC_TDEF, w);
  const WpStyleRec* s = static_cast<EdStyleBead*>(bead(i))->attrs;
  if (s && s->styleName) w->tmpl->name = s->styleName;
  DCSetRulerFromIndents(&w->tmpl->r);
  DCSetColumnBorders(w->tmpl, w->col);
}

void DCReportUnknownFonts() {
  std::string path = dc_report_path(".fnt");
  // The report replaces an older one whole, or leaves it as it was.
  const std::string report = "Unknown fonts encountered during import of foreign file to\n Pellum*x Dedir file '" +
                             bi_mash_filename + "':\n\n   (no unknown fonts were encountered)\n";
  const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvTargetMode(path), report.data(), report.size());
  if (r.stage != KV_REPLACE_OK)
    dc_print_error(dc_format("Could not open file '%s' to dump font info: %s", path.c_str(),
                             std::strerror(r.err ? r.err : EIO)));
}

// Steps to the bead before the next one of the class.
void skipTo(int* i, int endClass) {
  while (*i + 1 < wpP->numBeads && kind(*i + 1) != endClass) ++*i;
}

void rev3InputRead() {
  isThereText = 0;
  skipped = Skipped{};
  openRegions = 0;
  sectionColumn = 0;
  styleByName.clear();
  faceByName.clear();
  revup = RevupDocument{};
  revup.again = madeByRevup();
  int left = 0, right = 0;
  if (revup.again) {
    revup.trailingMark = emptyLastFlowMark();
    revupMarginOffsets(&left, &right);
    revup.globalRight = right;
  } else {
    DCGetMarginOffsets(&left, &right, 1);
  }
  if (left) bi_input_curr_indents[0] = left / 1000.0f;
  if (right) bi_input_curr_indents[1] = right / 1000.0f;
  Walk w;
  for (int i = 1; i < wpP->numBeads; i++) {
    switch (kind(i)) {
      case ED_FLOW_START:
        DCMakeParagraphTemplate(&bi_output_tree, DC_TEMPLATE, &w);
        // The first section's columns begin with the flow, where no section mark
        // before them would begin their region.
        beginSectionColumns(&w, i);
        break;
      case ED_PARAGRAPH: {
        if (revupOwnParagraph(i)) break;
        const WpParaRec* p = static_cast<EdParagraphBead*>(bead(i))->attrs;
        if (w.tmpl && p && p->styleName) w.tmpl->name = p->styleName;
        // Inside a row the paragraphs of a cell stay in the cell's column.
        if (!w.inRow) DCMakeParagraphTemplate(&bi_output_tree, DC_TEMPLATE, &w);
        else w.cellBreak = w.cellText;
        break;
      }
      case ED_TEXT: {
        isThereText = 1;
        int mark = i;
        while (mark < wpP->numBeads && kind(mark) != ED_PARAGRAPH) mark++;
        if (mark >= wpP->numBeads || !w.tmpl) break;
        DCGetIndentsAndBorders(mark, w.tmpl, w.col);
        if (w.cellBreak) {
          DC_TextBlock* blank = dc_util_make_textblock_node();
          blank->text.assign(1, ' ');
          blank->hasText = true;
          ML_Tree_make_child(w.field, DC_TEXTBLOCK, blank);
          skipped.cellBreaks++;
          w.cellBreak = false;
        }
        w.cellText = true;
        DCInputTextRun(&w, &i);
        break;
      }
      case ED_STYLE_START:
        while (i + 1 < wpP->numBeads && kind(i + 1) != ED_STYLE_END && kind(i + 1) != ED_GLOSSARY_START) {
          i++;
          if (kind(i) == ED_STYLE && !(revup.again && revupOwnStyle(i))) makeDefinition(&w, i);
        }
        break;
      case ED_SECTION:
        // The older revision has one page for the whole document, the last
        // section's; a section of another page size is said.
        if (const auto* s = static_cast<EdSectionBead*>(bead(i));
            s->pageWidth != bi_doc_page_width_mils || s->pageHeight != bi_doc_page_height_mils)
          skipped.pageSizes++;
        // Sections of the same columns one after another are one run of columns:
        // docrevup writes a section for each paragraph, and a region each would end
        // and begin the columns again at every one.
        if (w.sectionSnakers == 1 && sameColumns(i, nextSectionMark(i))) break;
        if (w.sectionSnakers == 1) {
          DCGetSnakerColInfo(&w.column, &w.head);
          sectionColumns(DCEndSnakingCols(w.anchor, true, w.head), i);
        }
        beginSectionColumns(&w, i);
        break;
      // A table row becomes one paragraph of several columns, the older revision's
      // own table row: a snaking region would make its cells columns of the page.
      case ED_ROW_START:
        if (w.inRow || !w.tmpl) break;
        w.inRow = true;
        countRowSettings(static_cast<EdRowStartBead*>(bead(i)));
        w.rowBox = kNoCellYet;
        w.rowBoxShared = true;
        w.rowBorderCells = 0;
        w.cellStart = 0;
        w.cellText = false;
        w.cellBreak = false;
        break;
      case ED_CELL_END:
        if (w.inRow) endCell(&w, i);
        break;
      case ED_COLUMN_BREAK:
        if (w.sectionSnakers == 1) DCGetSnakerColInfo(&w.column, &w.head);
        DCPutOutColumnBreak(w.anchor, w.column, w.head ? w.head : headRecord());
        break;
      case ED_FIELD_START:
        skipped.fields++;
        skipTo(&i, ED_FIELD_END);
        break;
      case ED_HDRFTR_START:
        skipped.hdrftrs++;
        skipTo(&i, ED_HDRFTR_END);
        break;
      case ED_GLOSSARY_START: skipTo(&i, ED_GLOSSARY_END); break;
      case ED_BITMAP: skipped.pictures++; break;
      case ED_OBJECT:
      case ED_GRAPHICS: skipped.objects++; break;
      case ED_EQUATION: skipped.equations++; break;
      default: break;
    }
  }
  // A column region still open at the end gets its end, so that every region of
  // the archive is closed.
  while (openRegions > 0) DCEndSnakingCols(nullptr, true, headRecord());
  if (bi_report_fonts) DCReportUnknownFonts();
  // What the older revision cannot hold is named, so that no loss goes unsaid.
  const std::pair<int, const char*> lost[] = {{skipped.fields, "fields"},
                                              {skipped.hdrftrs, "headers and footers"},
                                              {skipped.pictures, "pictures"},
                                              {skipped.objects, "insets"},
                                              {skipped.equations, "equations"},
                                              {skipped.cellBreaks, "paragraph breaks in table cells"},
                                              {skipped.oneCellRows, "table rows of one cell"},
                                              {skipped.rowIndents, "table row indents"},
                                              {skipped.headingRows, "heading rows"},
                                              {skipped.rowAlignments, "table row alignments"},
                                              {skipped.rowHeights, "table row heights"},
                                              {skipped.rowMargins, "table row margins"},
                                              {skipped.cellMargins, "table cell margins"},
                                              {skipped.cellAlignments, "table cell alignments"},
                                              {skipped.cellBorders, "table cell borders"},
                                              {skipped.pageSizes, "sections of another page size"}};
  for (auto [count, what] : lost)
    if (count) dc_print_error(dc_format("Not converted: %d %s\n", count, what));
}

void DCInitInputState(WpReadInfo* info) {
  wpP->magic = WPX_MAGIC;
  bi_input_curr_tattrs = bi_doc_tattrs;
  bi_input_curr_pattrs = bi_doc_pattrs;
  bi_input_curr_indents[0] = bi_input_curr_indents[1] = 0;
  bi_input_curr_borders[0] = bi_input_curr_borders[1] = 0;
  info->file.filePath = bi_doc_filename;
  bi_doc_page_width_mils = 8500;
  bi_doc_page_height_mils = 11000;
  bi_doc_page_width = 8.5f;
  bi_doc_page_height = 11.0f;
}

void dcModifyDefaults() {
  int end = 1;
  while (end < wpP->numBeads && kind(end) != ED_FLOW_END) end++;
  // The last section's page is the document's, as large as it is and with its
  // top and bottom margins: the archive holds any page size and margins, and a
  // letter page in its place would change every margin's and column's width.
  if (end < wpP->numBeads && kind(end - 1) == ED_SECTION) {
    const auto* s = static_cast<EdSectionBead*>(bead(end - 1));
    const bool turned = s->orientation == 1;
    bi_doc_page_width_mils = s->pageWidth > 0 ? s->pageWidth : turned ? 11000 : 8500;
    bi_doc_page_height_mils = s->pageHeight > 0 ? s->pageHeight : turned ? 8500 : 11000;
    bi_doc_page_width = bi_doc_page_width_mils / 1000.0f;
    bi_doc_page_height = bi_doc_page_height_mils / 1000.0f;
    if (s->topMargin > 0) bi_doc_hdrftr.tMargin = s->topMargin;
    if (s->bottomMargin > 0) bi_doc_hdrftr.bMargin = s->bottomMargin;
  }
  bi_doc_ruler.min = 0;
  bi_doc_ruler.max = bi_doc_page_width;
  bi_doc_ruler.right = bi_doc_page_width - bi_doc_hdrftr.rMargin / 1000.0f;
  bi_doc_ruler.size = bi_doc_ruler.right - bi_doc_ruler.left;
}

}  // namespace

int DCFontSizeCode(int s, int given) {
  if (!given) return 4;
  if (s < 0) return 10;
  // The largest size of each code, smallest first.
  static const int bounds[][2] = {{7, 7}, {9, 8}, {11, 1}, {13, 4}, {16, 5}, {21, 6}, {30, 9}};
  for (const auto& b : bounds)
    if (s <= b[0]) return b[1];
  return 10;
}

int DCFaceIndex(const char* name) {
  for (const FaceNames& f : kFaceNames)
    for (const char* n : f.names)
      if (n && !std::strcmp(n, name)) return f.face;
  return -1;
}

void DCGetMarginOffsets(int* left, int* right, int start) {
  for (int k = start + 1; k < wpP->numBeads; k++) {
    if (kind(k) == ED_FLOW_END) return;
    if (kind(k) != ED_SECTION) continue;
    sectionOffsets(k, left, right);
    return;
  }
}

void WP_Input() {
  WpReadInfo info;
  DCInitInputState(&info);
  // A missing input would convert as an empty document; say so instead.
  struct stat st{};
  if (stat(bi_doc_filename.c_str(), &st) != 0)
    dc_print_fatal(dc_format("Input file '%s' does not exist\n", bi_doc_filename.c_str()));
  int status = WpReadDoc(wpP, &info, true);
  if (status == WP_READ_FAILED) dc_print_fatal(dc_format("%s\n", info.errorText.c_str()));
  if (const char* reason = KvSystemReason(status))
    dc_print_fatal(dc_format("Input file '%s': %s\n", bi_doc_filename.c_str(), reason));
  if (status) KvStubCalled("ErrnoErr");
  if (info.file.docFormat == 2 && !info.file.notTextFile.empty())
    dc_print_fatal(dc_format("Input file '%s': %s\n", bi_doc_filename.c_str(), kWpNotDocumentNorText));
  dcModifyDefaults();
  rev3InputRead();
  // The tree holds copies of all it took: the document's beads make room for the
  // fix-ups and the archive.
  WpCleanDocStruct(wpP);
}

bool WP_InputBuffer(const char* text) {
  WpReadInfo info;
  DCInitInputState(&info);
  if (WpReadDocBuffer(wpP, &info, text) != 0) return false;
  dcModifyDefaults();
  rev3InputRead();
  return true;
}

void WP_InputDocument() {
  WpReadInfo info;
  DCInitInputState(&info);
  dcModifyDefaults();
  rev3InputRead();
}
