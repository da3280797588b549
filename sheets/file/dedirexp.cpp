#include "dedirexp.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "attrpool.h"
#include "entrysvc.h"
#include "names.h"
#include "objlist.h"
#include "objtable.h"
#include "refparse.h"
#include "rowcol.h"
#include "rowheight.h"
#include "sheetstore.h"
#include "verify.h"
#include "wpbead.h"
#include "ssobj.h"
#include "sstextmetrics.h"
#include "startup.h"
#include "typeface.h"
#include "wpnames.h"
#include "wpwrite.h"
#include "zarray.h"

namespace {

enum { REC_TEXT = 1, REC_PARA = 2, REC_STYLE = 3, REC_ERROR = 9, REC_CELL = 10 };
constexpr int kPoolStep = 25;
constexpr int kMaxDisplay = 4096;
constexpr uint16_t kColorDefaultFg = 253, kColorDefaultBg = 254;

// The module's own Dedir instance, passed to every Dedir call.
WPX WPGLOBAL{};
std::vector<WpAttrsHeader*> pooledAttrs;
// Records made and dropped again (most cells repeat a record already pooled) are
// kept by kind for the next bead, sparing an allocation per bead.
std::vector<WpAttrsHeader*> spareAttrs[REC_CELL + 1];
// The pooled record of each kind that a record matched or joined last.
WpAttrsHeader* lastPooled[REC_CELL + 1];
void recycle(WpAttrsHeader* rec) {
  if (rec->kind <= REC_CELL) spareAttrs[rec->kind].push_back(rec);
  else std::free(rec);
}

size_t recordSize(int kind) {
  switch (kind) {
    case REC_TEXT:
    case REC_ERROR: return sizeof(WpTextRec);
    case REC_PARA: return sizeof(WpParaRec);
    case REC_STYLE: return sizeof(WpStyleRec);
    case REC_CELL: return sizeof(WpCellRec);
    default: return 0;
  }
}

int pixToMil(int pixels) { return pixels * 1000 / SS_SCREEN_DPI; }

const char* colorName(SSX* ctx, int index) {
  const SSColorTable& t = ctx->doc->colorMap;
  if (index < 0 || index >= t.count || !t.entries[index].name) return nullptr;
  return WpColorName(&WPGLOBAL, t.entries[index].name);
}

void setWPAttr(SSX* ctx, WpTextGroup* g, const FontRecord* font, int color) {
  if (font->style & 0x03) g->v.textFlags |= WP_TF_BOLD;
  if (font->style & 0x0C) g->v.textFlags |= WP_TF_ITALIC;
  g->textMask |= WP_TM_BOLD | WP_TM_ITALIC;
  const int underline = (font->style >> 4) & 7;
  if (underline) {
    g->textMask |= WP_TM_UNDERLINE;
    if (underline == 1 || underline == 2) g->v.textFlags |= uint16_t(underline << 6);
  }
  if (color != kColorDefaultFg) {
    if (const char* name = colorName(ctx, color)) {
      g->v.color = name;
      g->textMask |= WP_TM_COLOR;
    }
  }
  const TypefaceTable& faces = ctx->doc->faceTable;
  const char* face = SSGetFontNameFromIndex(ctx, &faces, font->face < faces.count ? font->face : 0);
  if (face) {
    g->v.face = WpFontName(&WPGLOBAL, face);
    g->textMask |= WP_TM_FACE;
  }
  g->v.size = font->size;
  g->textMask |= WP_TM_SIZE;
}

struct Builder {
  SSX* ctx;
  std::vector<EdBead*> beads{nullptr};   // element 0 holds no bead
  void add(EdBead* b) {
    if (b) beads.push_back(b);
  }
  // The pooled records the cell before took, by what makes them: its attributes (the
  // font, colour and alignments of the text and paragraph; the borders, shades and
  // vertical alignment of the cell's end) and what else they read. Most cells repeat
  // the look of the one before, whose records are then taken without being built
  // and matched against the pool again.
  struct Look {
    int attr = -1;
    bool text = false, textNormal = false;
    WpTextRec* textRec = nullptr;
    WpParaRec* paraRec = nullptr;
  } look;
  struct End {
    int dex = -1;
    bool cell = false;
    int width = -1;
    WpCellRec* rec = nullptr;
  } end;
};

// The columns of the view's sheet in characters (255 in a view means its default).
int colChars(SSX* ctx, const ViewObj* view, int col) {
  if (!view) return ctx->docColWidth > 0 ? ctx->docColWidth : 9;
  return view->colWidths[col] == 255 ? view->defColWidth : view->colWidths[col];
}
int colWidthMils(SSX* ctx, const ViewObj* view, int col) {
  return pixToMil(colChars(ctx, view, col) * ctx->charWidthUnit + 3);
}

bool colHidden(SSX* ctx, const ViewObj* view, int col) { return colChars(ctx, view, col) == 0; }

struct Table {
  int sheet;
  const ViewObj* view;   // widths, heights and titles; null for the document defaults
  std::vector<int32_t> titleRows;
  std::vector<int> titleCols;
  std::vector<std::pair<int32_t, int32_t>> rowSpans, colSpans;
};

void setCellShades(SSX* ctx, uint32_t cellId, WpCellRec* rec, int sheet, int row, int col) {
  const BorderSide* sides = nullptr;
  const ShadeRecord* shade = nullptr;
  if (cellId) {
    sides = SS_GET_CELL_BORDERS(ctx, cellId);
    shade = SS_GET_CELL_SHADES(ctx, cellId);
  } else {
    const Coord at{row, int16_t(col), int16_t(sheet)};
    const int dex = getEmptyCellDex(ctx, &at);
    if (dex < 0) return;
    sides = SS_GET_BORDERS_DEX(ctx, dex);
    shade = SS_GET_SHADES_DEX(ctx, dex);
  }
  WpBorderGroup& b = rec->border;
  if (shade) {
    b.borderMask |= WP_BM_SHADING;
    if (shade->fg != kColorDefaultFg) b.v.fgColor = colorName(ctx, shade->fg);
    if (shade->bg != kColorDefaultBg) b.v.bgColor = colorName(ctx, shade->bg);
    b.v.shadingStyle = WpShadingStyle(shade->pattern);
  }
  if (!sides) return;
  static const int kLine[4] = {WP_BORDER_TOP, WP_BORDER_BOTTOM, WP_BORDER_LEFT, WP_BORDER_RIGHT};
  for (int s = 0; s < 4; ++s)
    if (CvtSSToWPCellBorders(ctx, &sides[s], &b.v.lines[kLine[s]])) b.borderMask |= 1u << kLine[s];
}

void setWPCellAlignment(SSX* ctx, const CellObj* cell, WpParaRec* para) {
  int align = -1;
  switch (SS_GET_CELL_HALIGN_CP(ctx, cell)) {
    case 1: align = 0; break;
    case 2: align = 1; break;
    case 3: align = 2; break;
    case 0: align = CellIsTextNormal(ctx, cell->kind) ? 0 : 1; break;
    default: break;
  }
  if (align < 0) {
    para->para.paraMask &= ~WP_PM_JUSTIFY;
    return;
  }
  para->para.v.paraFlags = uint16_t((para->para.v.paraFlags & ~WP_PF_JUSTIFY) | (align << 3));
  para->para.paraMask |= WP_PM_JUSTIFY;
}

// Widens a left-aligned overflowing text over the empty columns after it.
int handleBleed(SSX* ctx, const Table& t, const CellObj* cell, const char* text, int col, int* lastCovered) {
  const FontRecord* font = SS_GET_CELL_FONT_INFO_CP(ctx, cell);
  const char* face = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, font ? font->face : 0);
  long textPx = font && face ? ImgTextWidth(face, font->size, font->style & 3, font->style & 12, text, int(std::strlen(text))) : 0;
  if (textPx <= 0) textPx = long(std::strlen(text)) * ctx->charWidthUnit;
  long widthPx = colChars(ctx, t.view, col) * ctx->charWidthUnit;
  if (textPx <= widthPx) return pixToMil(int(widthPx) + 3);
  const PlateInfo& p = ctx->doc->plates[t.sheet];
  for (int c = col + 1; c <= p.maxCol && c <= SS_LAST_COL && widthPx < textPx; ++c) {
    if (colHidden(ctx, t.view, c)) continue;
    const uint32_t id = GetCell(ctx, c, int(cell->row), t.sheet);
    if (id && CellPtr(ctx, id)->kind != SS_KIND_BLANK) break;
    widthPx += colChars(ctx, t.view, c) * ctx->charWidthUnit + 3;
    *lastCovered = c;
  }
  return pixToMil(int(widthPx) + 3);
}

// A bead of a class, and a text bead; with `record` each with a fresh attribute record,
// else with none (the caller gives it a pooled one).
EdBead* beadOfClass(SSX* ctx, int beadClass, bool record);
EdTextBead* beadWithText(SSX* ctx, const char* text, bool record);

// One cell's text and paragraph beads; its width and the last column its text covers.
bool setOneWPCell(SSX* ctx, Builder& b, const Table& t, uint32_t cellId, int row, int col, int* width,
                  int* lastCovered) {
  (void)row;
  const CellObj* cell = cellId ? CellPtr(ctx, cellId) : nullptr;
  const bool hasText = cell && cell->kind != SS_KIND_BLANK && SS_GET_CELL_VISIB_CP(ctx, cell) == 0;
  // Only the text's own bytes are written: a cleared buffer would cost its whole
  // size for every cell.
  char text[kMaxDisplay];
  text[0] = '\0';
  WpTextRec* textRec = nullptr;
  Builder::Look& look = b.look;
  const bool textNormal = cell && CellIsTextNormal(ctx, cell->kind);
  const bool same = look.paraRec && (!hasText || look.textRec) && look.text == hasText &&
                    (!hasText || (look.attr == cell->attr && look.textNormal == textNormal));
  if (hasText) {
    ssNewDspStr(ctx, cellId, text, sizeof text, 0);
    const bool numeric = cell->kind == SS_KIND_NUMBER || CellIsFormula(ctx, cell->kind);
    if (numeric && cell->value == 0 && !showZeroValues) text[0] = '\0';
    const size_t n = std::strlen(text);
    // A number's trailing blank is kept as a hard one in the bead.
    const bool hardBlank = numeric && n && text[n - 1] == ' ';
    if (hardBlank) text[n - 1] = char(0xA0);
    EdTextBead* tb = beadWithText(ctx, text, !same);
    if (hardBlank) text[n - 1] = ' ';
    if (tb) {
      if (same) {
        tb->attrs = look.textRec;
      } else {
        setWPAttr(ctx, &tb->attrs->text, SS_GET_CELL_FONT_INFO_CP(ctx, cell), SS_GET_CELL_COLOR_CP(ctx, cell));
        tb->attrs = reinterpret_cast<WpTextRec*>(SSAddWpPooledAttrs(ctx, &tb->attrs->h));
      }
      textRec = tb->attrs;
      b.add(tb);
    }
  }
  auto* para = static_cast<EdParagraphBead*>(beadOfClass(ctx, ED_PARAGRAPH, !same));
  if (para) {
    if (same) {
      para->attrs = look.paraRec;
    } else {
      if (textRec) para->attrs->text = textRec->text;
      if (hasText) setWPCellAlignment(ctx, cell, para->attrs);
      para->attrs = reinterpret_cast<WpParaRec*>(SSAddWpPooledAttrs(ctx, &para->attrs->h));
      look = Builder::Look{hasText ? int(cell->attr) : -1, hasText, textNormal, textRec, para->attrs};
    }
    b.add(para);
  } else {
    look = Builder::Look{};
  }
  *width = colWidthMils(ctx, t.view, col);
  const bool leftShown = hasText && (SS_GET_CELL_HALIGN_CP(ctx, cell) == 1 ||
                                     (SS_GET_CELL_HALIGN_CP(ctx, cell) == 0 && CellIsTextNormal(ctx, cell->kind)));
  if (hasText && !SS_GET_CELL_WRAP_TEXT_CP(ctx, cell) && CellIsTextNormal(ctx, cell->kind) && leftShown)
    *width = handleBleed(ctx, t, cell, text, col, lastCovered);
  return hasText;
}

void writeRow(SSX* ctx, Builder& b, const Table& t, int32_t row, bool heading) {
  auto* rs = static_cast<EdRowStartBead*>(SSBeadAlloc(ctx, ED_ROW_START));
  if (!rs) return;
  rs->heading = heading ? 1 : 0;
  b.add(rs);
  std::vector<int> cols(t.titleCols.begin(), t.titleCols.end());
  const int lastUsed = ctx->doc->plates[t.sheet].maxCol;
  for (const auto& [c1, c2] : t.colSpans)
    for (int c = c1; c <= std::min<int>(c2, lastUsed); ++c) cols.push_back(c);
  EdCellEndBead* last = nullptr;
  int covered = -1;
  for (size_t i = 0; i < cols.size(); ++i) {
    const int col = cols[i];
    if (col <= covered) {
      if (col == covered && last) {
        // The covered run's last column gives the cell its right border.
        auto* copy = reinterpret_cast<WpCellRec*>(SSCopyWpPooledAttrs(ctx, &last->attrs->h));
        const uint32_t id = GetCell(ctx, col, row, t.sheet);
        WpCellRec probe{};
        setCellShades(ctx, id, &probe, t.sheet, row, col);
        copy->border.v.lines[WP_BORDER_RIGHT] = probe.border.v.lines[WP_BORDER_RIGHT];
        copy->border.borderMask = (copy->border.borderMask & ~(1u << WP_BORDER_RIGHT)) |
                                  (probe.border.borderMask & (1u << WP_BORDER_RIGHT));
        last->attrs = reinterpret_cast<WpCellRec*>(SSAddWpPooledAttrs(ctx, &copy->h));
      }
      continue;
    }
    const uint32_t id = GetCell(ctx, col, row, t.sheet);
    int width = 0, lastCovered = -1;
    setOneWPCell(ctx, b, t, id, row, col, &width, &lastCovered);
    // What the cell's end record is made of: the cell's attributes, or those an
    // empty position takes from its row or column.
    const Coord at{row, int16_t(col), int16_t(t.sheet)};
    const int dex = id ? int(CellPtr(ctx, id)->attr) : getEmptyCellDex(ctx, &at);
    Builder::End& end = b.end;
    const bool same = end.rec && end.cell == (id != 0) && end.dex == dex && end.width == width;
    auto* ce = static_cast<EdCellEndBead*>(beadOfClass(ctx, ED_CELL_END, !same));
    if (!ce) continue;
    if (same) {
      ce->attrs = end.rec;
    } else {
      setCellShades(ctx, id, ce->attrs, t.sheet, row, col);
      static const uint8_t kVAlign[4] = {3, 0, 1, 2};
      if (id) {
        const int v = SS_GET_CELL_VALIGN(ctx, id);
        ce->attrs->cellAlign = v >= 0 && v < 4 ? kVAlign[v] : 0;
      }
      ce->attrs->width = width;
      ce->attrs = reinterpret_cast<WpCellRec*>(SSAddWpPooledAttrs(ctx, &ce->attrs->h));
      end = Builder::End{dex, id != 0, width, ce->attrs};
    }
    b.add(ce);
    last = ce;
    covered = lastCovered;
  }
  if (last) last->cellFlags |= ED_CELL_LASTINROW;
}

void writeTable(SSX* ctx, Builder& b, const Table& t) {
  const PlateInfo& plate = ctx->doc->plates[t.sheet];
  const int32_t lastRow = plate.nCells > 0 ? plate.maxRow : -1;   // a sheet without cells has no used rows
  for (int32_t r : t.titleRows) writeRow(ctx, b, t, r, true);
  for (const auto& [r1, r2] : t.rowSpans)
    for (int32_t r = r1; r <= std::min<int32_t>(r2, lastRow); ++r) writeRow(ctx, b, t, r, false);
}

const ViewObj* viewById(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<const ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}

Table tableOfView(const ViewObj* v) {
  Table t{v->sheet, v, {}, {}, {}, {}};
  t.titleRows.assign(v->titleRows, v->titleRows + v->nTitleRows);
  t.titleCols.assign(v->titleCols, v->titleCols + v->nTitleCols);
  const int32_t* rows = v->spans;
  const int32_t* cols = v->spans + 2 * v->nRowSpans;
  for (int i = 0; i < v->nRowSpans; ++i)
    t.rowSpans.push_back({rows[2 * i] < 0 ? 0 : rows[2 * i], rows[2 * i + 1] < 0 ? SS_LAST_ROW : rows[2 * i + 1]});
  for (int i = 0; i < v->nColSpans; ++i)
    t.colSpans.push_back({cols[2 * i] < 0 ? 0 : cols[2 * i], cols[2 * i + 1] < 0 ? SS_LAST_COL : cols[2 * i + 1]});
  return t;
}

// One table per sheet of the range, widths from the current window's view.
void tablesOfRange(SSX* ctx, const Rng& r, std::vector<Table>* out) {
  const ViewObj* widths = ctx->curWin ? viewById(ctx, ctx->curWin->view) : nullptr;
  for (int s = r.sheet1; s <= r.sheet2 && s < ctx->doc->nPlates; ++s)
    out->push_back(Table{s, widths, {}, {}, {{r.row1, r.row2}}, {{r.col1, r.col2}}});
}

// A bead's zeroed memory: from the export's blocks while one runs, else its own.
void* beadMemory(size_t size);

void addObjectBeads(SSX* ctx, Builder& b, SSObj* obj, bool picture) {
  if (picture) {
    auto* bm = static_cast<EdBitmapBead*>(SSBeadAlloc(ctx, ED_BITMAP));
    if (!bm) return;
    bm->name = WpLinkName(&WPGLOBAL, "object1");
    bm->bitmapFlags = uint8_t((ssObjClipMode(obj) & 7) << ED_BM_CLIP_SHIFT);
    if (obj->flags[2] & OBJ_F3_PROPORTIONAL) bm->bitmapFlags2 |= ED_BM2_PROPORTIONAL;
    bm->xScale = obj->srcWidth ? double(obj->dstWidth) / obj->srcWidth : 1.0;
    bm->yScale = obj->srcHeight ? double(obj->dstHeight) / obj->srcHeight : 1.0;
    bm->picOrigXoffset = obj->srcX;
    bm->picOrigYoffset = obj->srcY;
    bm->picOrigWidth = -1;
    bm->picOrigHeight = -1;
    b.add(bm);
    return;
  }
  const size_t n = size_t(obj->bufLen);
  auto* ob = static_cast<EdObjectBead*>(beadMemory(sizeof(EdObjectBead) + n));
  if (!ob) return;
  ob->beadClass = ED_OBJECT;
  std::snprintf(ob->name, sizeof ob->name, "object1");
  ob->docType = 201;
  ob->appType = 2;
  ob->dataLen = uint32_t(n);
  if (n) std::memcpy(EdBeadData(ob), obj->buf, n);
  b.add(ob);
}

}  // namespace

// ---- the pool --------------------------------------------------------------------

WpAttrsHeader* SSCreateWpPooledAttrs(SSX* ctx, int kind) {
  const size_t size = recordSize(kind);
  if (!size) return nullptr;
  WpAttrsHeader* rec = nullptr;
  if (!spareAttrs[kind].empty()) {
    rec = spareAttrs[kind].back();
    spareAttrs[kind].pop_back();
    std::memset(rec, 0, size);
  } else {
    rec = static_cast<WpAttrsHeader*>(std::calloc(1, size));
  }
  if (!rec) return nullptr;
  rec->kind = uint16_t(kind);
  if (kind == REC_PARA) {
    // Style names are stored once for the process and never freed: one look-up will do.
    static const char* const normal = WpStyleName(&WPGLOBAL, "Normal");
    reinterpret_cast<WpParaRec*>(rec)->styleName = normal;
  }
  if (kind == REC_ERROR) {
    auto* t = reinterpret_cast<WpTextRec*>(rec);
    t->text.v.textFlags |= WP_TF_BOLD;
    t->text.textMask |= WP_TM_BOLD;
  }
  (void)ctx;
  return rec;
}

WpAttrsHeader* SSCopyWpPooledAttrs(SSX*, const WpAttrsHeader* record) {
  const size_t size = record ? recordSize(record->kind) : 0;
  if (!size) return nullptr;
  auto* copy = static_cast<WpAttrsHeader*>(std::malloc(size));
  if (!copy) return nullptr;
  std::memcpy(copy, record, size);
  copy->poolFlags &= uint8_t(~WP_POOLED);
  return copy;
}

WpAttrsHeader* SSAddWpPooledAttrs(SSX* ctx, WpAttrsHeader* record) {
  if (!record) {
    SSFault(ctx, __FILE__, __LINE__);
    return nullptr;
  }
  if (record->poolFlags & WP_POOLED) return record;
  record->poolFlags |= WP_POOLED;
  const size_t size = recordSize(record->kind);
  // The pool holds each record once, so the one its kind matched last, which the
  // next cell mostly repeats, is asked first.
  WpAttrsHeader** last = record->kind <= REC_CELL ? &lastPooled[record->kind] : nullptr;
  if (last && *last && std::memcmp(*last, record, size) == 0) {
    recycle(record);
    return *last;
  }
  for (WpAttrsHeader* p : pooledAttrs)
    if (p->kind == record->kind && std::memcmp(p, record, size) == 0) {
      recycle(record);
      if (last) *last = p;
      return p;
    }
  if (pooledAttrs.size() == pooledAttrs.capacity()) pooledAttrs.reserve(pooledAttrs.size() + kPoolStep);
  pooledAttrs.push_back(record);
  if (last) *last = record;
  return record;
}

void SSFreeWpPooledAttrs(SSX*, WpAttrsHeader* record) {
  if (record && !(record->poolFlags & WP_POOLED)) recycle(record);
}

void SSInitWpPooledAttrs(SSX* ctx) {
  SSFreeWpPooledAttrsArray(ctx);
  pooledAttrs.reserve(kPoolStep);
  for (int kind : {REC_TEXT, REC_PARA, REC_STYLE, REC_ERROR, REC_CELL})
    SSAddWpPooledAttrs(ctx, SSCreateWpPooledAttrs(ctx, kind));
}

void SSFreeWpPooledAttrsArray(SSX*) {
  for (WpAttrsHeader* p : pooledAttrs) std::free(p);
  pooledAttrs.clear();
  std::fill(std::begin(lastPooled), std::end(lastPooled), nullptr);
  pooledAttrs.shrink_to_fit();
  for (auto& spare : spareAttrs) {
    for (WpAttrsHeader* p : spare) std::free(p);
    spare.clear();
    spare.shrink_to_fit();
  }
}

int SSNumWpPooledAttrs(SSX*) { return int(pooledAttrs.size()); }

// ---- beads -------------------------------------------------------------------------

size_t SSedSizeFromClass(int beadClass) {
  if (beadClass >= 1 && beadClass <= ED_LAST_CLASS) return edSizeFromClass(beadClass);
  size_t largest = 0;
  for (int c = 1; c <= ED_LAST_CLASS; ++c) largest = std::max(largest, edSizeFromClass(c));
  return largest;
}

namespace {
uint32_t nextBeadNum = 1;

// While an export builds its document, its beads are taken in turn from large zeroed
// blocks and given back with them at its end: an export makes two or three beads for
// every cell, which then cost no allocation and no free of their own.
class BeadArena {
 public:
  void* take(size_t n) {
    n = (n + 15) & ~size_t(15);
    if (blocks_.empty() || used_ + n > size_) {
      // Mapped, not allocated: the system hands the pages out zeroed as they are first
      // touched, where a cleared allocation would be written over once more. A small
      // export stays in its first block; the blocks after it, of a large one, are
      // given in large pages, which the system faults in some five hundred times
      // less often.
      const bool large = !blocks_.empty();
      const size_t size = std::max(large ? kLargeBlock : kBlock, n);
      void* block = large ? largeBlock(size) : nullptr;
      if (!block) {
        block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return nullptr;
      }
      blocks_.push_back({block, size});
      size_ = size, used_ = 0;
    }
    void* p = static_cast<char*>(blocks_.back().first) + used_;
    used_ += n;
    return p;
  }
  void release() {
    for (const auto& [block, size] : blocks_) munmap(block, size);
    blocks_.clear();
    size_ = used_ = 0;
  }
  bool active = false;

 private:
  static constexpr size_t kBlock = size_t(1) << 20, kLargePage = size_t(2) << 20, kLargeBlock = 2 * kLargePage;
  // A mapping of `size` bytes on a large page's boundary, marked for large pages; null
  // when none could be made.
  static void* largeBlock(size_t size) {
    if (size % kLargePage) return nullptr;
    const size_t room = size + kLargePage;
    void* m = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(m) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const size_t head = start - reinterpret_cast<uintptr_t>(m), tail = room - head - size;
    if (head) munmap(m, head);
    if (tail) munmap(reinterpret_cast<char*>(start + size), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
  }
  std::vector<std::pair<void*, size_t>> blocks_;
  size_t size_ = 0, used_ = 0;
};
BeadArena gArena;

// The arena for the beads of one export, given back when the outermost export ends.
struct ArenaScope {
  const bool outer = !gArena.active;
  ArenaScope() { gArena.active = true; }
  ~ArenaScope() {
    if (!outer) return;
    gArena.active = false;
    gArena.release();
  }
};

void* beadMemory(size_t size) { return gArena.active ? gArena.take(size) : std::calloc(1, size); }

EdBead* allocBead(SSX* ctx, int beadClass, size_t size, bool record = true) {
  auto* b = static_cast<EdBead*>(beadMemory(size));
  if (!b) return nullptr;
  b->beadClass = int16_t(beadClass);
  b->beadNum = nextBeadNum++;
  if (!record) return b;
  switch (beadClass) {
    case ED_TEXT:
      static_cast<EdTextBead*>(b)->attrs = reinterpret_cast<WpTextRec*>(SSCreateWpPooledAttrs(ctx, REC_TEXT));
      break;
    case ED_PARAGRAPH:
      static_cast<EdParagraphBead*>(b)->attrs = reinterpret_cast<WpParaRec*>(SSCreateWpPooledAttrs(ctx, REC_PARA));
      break;
    case ED_STYLE:
      static_cast<EdStyleBead*>(b)->attrs = reinterpret_cast<WpStyleRec*>(SSCreateWpPooledAttrs(ctx, REC_STYLE));
      break;
    case ED_ERROR:
      static_cast<EdErrorBead*>(b)->attrs = reinterpret_cast<WpTextRec*>(SSCreateWpPooledAttrs(ctx, REC_ERROR));
      break;
    case ED_CELL_END:
      static_cast<EdCellEndBead*>(b)->attrs = reinterpret_cast<WpCellRec*>(SSCreateWpPooledAttrs(ctx, REC_CELL));
      break;
    default: break;
  }
  return b;
}

EdBead* beadOfClass(SSX* ctx, int beadClass, bool record) {
  return allocBead(ctx, beadClass, SSedSizeFromClass(beadClass), record);
}

EdTextBead* beadWithText(SSX* ctx, const char* text, bool record) {
  // The suite's internal form of a text is its 8-bit form in this build.
  const size_t n = std::strlen(text);
  auto* b = static_cast<EdTextBead*>(allocBead(ctx, ED_TEXT, sizeof(EdTextBead) + n + 1, record));
  if (b) std::memcpy(EdBeadText(b), text, n + 1);
  return b;
}
}  // namespace

EdBead* SSBeadAlloc(SSX* ctx, int beadClass) { return allocBead(ctx, beadClass, SSedSizeFromClass(beadClass)); }

EdTextBead* SSBeadAllocText(SSX* ctx, const char* text) { return beadWithText(ctx, text, true); }

void SSFreeBeads(SSX* ctx, EdBead** array, int count) {
  for (int i = 1; i < count; ++i) {
    EdBead* b = array[i];
    if (!b) continue;
    WpAttrsHeader* rec = nullptr;
    switch (b->beadClass) {
      case ED_TEXT: rec = &static_cast<EdTextBead*>(b)->attrs->h; break;
      case ED_PARAGRAPH: rec = &static_cast<EdParagraphBead*>(b)->attrs->h; break;
      case ED_STYLE: rec = &static_cast<EdStyleBead*>(b)->attrs->h; break;
      case ED_ERROR: rec = &static_cast<EdErrorBead*>(b)->attrs->h; break;
      case ED_CELL_END: rec = &static_cast<EdCellEndBead*>(b)->attrs->h; break;
      default: break;
    }
    SSFreeWpPooledAttrs(ctx, rec);
    if (!gArena.active) std::free(b);
    array[i] = nullptr;
  }
}

// ---- attribute conversions -----------------------------------------------------------

int WpShadingStyle(int pattern) {
  static const int kStyles[23] = {18, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21};
  return pattern >= 0 && pattern <= 22 ? kStyles[pattern] : 1;
}

int CvtSSToWPCellBorders(SSX* ctx, const BorderSide* side, WpBorderLine* line) {
  switch (side->type) {
    case 1:
    case 4: line->width = 10; break;
    case 2: line->width = 30; break;
    case 3: line->width = 50; break;
    case 5:
      line->width = 10;
      line->lineFlags |= 1;
      break;
    default: return 0;
  }
  if (side->color != kColorDefaultFg)
    if (const char* name = colorName(ctx, side->color)) line->color = name;
  return 1;
}

void ssGetObjNameForBeads(SSX*, char* out, const char* name, const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::string dir = slash ? std::string(path, size_t(slash - path)) : ".";
  const char* file = slash ? slash + 1 : path;
  std::snprintf(out, 1025, "%.340s:%.340s:%.340s", name, file, dir.c_str());
}

// ---- the conversion ------------------------------------------------------------------

int DumpWP(SSX* ctx, const char* path, const char* source, int sheet, int useRange, const Rng* range) {
  WPGLOBAL.magic = WPX_MAGIC;
  const char savedSep = ctx->argSep;
  ctx->argSep = ',';
  const ArenaScope arena;
  Builder b{ctx, {nullptr}, {}, {}};
  b.beads.reserve(size_t(ctx->doc->colorMap.count) + 20);
  SSInitWpPooledAttrs(ctx);

  auto* ds = static_cast<EdDocumentStartBead*>(SSBeadAlloc(ctx, ED_DOCUMENT_START));
  if (ds) {
    ds->levelIndent = 500;
    ds->word = 1;
  }
  b.add(ds);
  b.add(SSBeadAlloc(ctx, ED_STYLE_START));
  if (auto* st = static_cast<EdStyleBead*>(SSBeadAlloc(ctx, ED_STYLE))) {
    const FontRecord* font = SS_GET_DEF_FONT_INFO(ctx);
    FontRecord none{};
    setWPAttr(ctx, &st->attrs->text, font ? font : &none, SS_GET_DEF_COLOR(ctx));
    st->attrs->styleName = WpStyleName(&WPGLOBAL, "Normal");
    st->attrs->text.textMask = WP_TM_ALL;
    st->attrs->para.paraMask = (WP_PM_LINEGROUP << 1) - 1;
    st->attrs = reinterpret_cast<WpStyleRec*>(SSAddWpPooledAttrs(ctx, &st->attrs->h));
    b.add(st);
  }
  const SSColorTable& colors = ctx->doc->colorMap;
  for (int i = 0; i < colors.count; ++i) {
    auto* cb = static_cast<EdColorBead*>(SSBeadAlloc(ctx, ED_COLOR));
    if (!cb) continue;
    const SSColorDef& c = colors.entries[i];
    cb->def = WpColorDef{WpColorName(&WPGLOBAL, c.name ? c.name : ""), c.cmyk[0], c.cmyk[1], c.cmyk[2], c.cmyk[3]};
    b.add(cb);
  }
  b.add(SSBeadAlloc(ctx, ED_STYLE_END));
  b.add(SSBeadAlloc(ctx, ED_FLOW_START));

  std::vector<Table> tables;
  SSObj* obj = nullptr;
  bool found = true;
  const char* src = source ? source : "";
  if (useRange && range) {
    tablesOfRange(ctx, *range, &tables);
  } else if (*src && (obj = GetNamedObj(ctx, src)) != nullptr) {
    addObjectBeads(ctx, b, obj, true);
  } else if (std::strcmp(src, "Current") == 0 && ctx->curWin && viewById(ctx, ctx->curWin->view)) {
    tables.push_back(tableOfView(viewById(ctx, ctx->curWin->view)));
  } else if (int index = *src ? GetView(ctx, src, sheet) : -1; index >= 0) {
    tables.push_back(tableOfView(viewById(ctx, zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr))));
  } else if (const uint32_t nameId = *src ? GetNameID(ctx, src) : 0) {
    Rng r{};
    const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
    if (getRngFromNameId(ctx, nameId, &r, &base)) tablesOfRange(ctx, r, &tables);
    else found = false;
  } else {
    found = false;
  }
  for (const Table& t : tables) writeTable(ctx, b, t);
  b.add(SSBeadAlloc(ctx, ED_FLOW_END));
  if (obj) addObjectBeads(ctx, b, obj, false);
  b.add(SSBeadAlloc(ctx, ED_DOCUMENT_END));
  const int count = int(b.beads.size());
  b.beads.push_back(nullptr);

  WpDocFile file;
  file.filePath = path;
  // A conversion of the sheet, made again from it whenever asked (the batch export,
  // the clipboard's file): it spares the wait for the disk that a document's own
  // save makes.
  file.durable = false;
  std::string message;
  // The writer also reads the instance's own bead list: it is the passed array.
  WPGLOBAL.beads = b.beads.data();
  WPGLOBAL.numBeads = count;
  const int written = WpWritePassedDoc(&WPGLOBAL, b.beads.data(), count, &file, path, &message);
  WPGLOBAL.beads = nullptr;
  WPGLOBAL.numBeads = 0;
  SSFreeBeads(ctx, b.beads.data(), count);
  SSFreeWpPooledAttrsArray(ctx);
  ctx->argSep = savedSep;
  return found ? written : DUMPWP_NOT_FOUND;
}
