// Beads of the Dedir document model: allocation with each class's defaults, fixed
// and true sizes, private copies, normalization after a variable part changed, and
// freeing. Every allocation, copy and normalization takes a fresh bead number, so a
// changed bead never carries a number another bead has had.
#include "wpbead.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "fmrefs.h"
#include "ofruntime.h"
#include "wpattrs.h"
#include "wphost.h"
#include "wpput.h"
#include "wpslab.h"
#include "wpstyle.h"

namespace {

struct ClassInfo {
  size_t size;
  bool pooled;
};

// Fixed size and storage of each class, by class number. A class outside 1..37 gets
// the bare header.
constexpr ClassInfo kClasses[ED_LAST_CLASS + 1] = {
    {sizeof(EdBead), false},
    {sizeof(EdTextBead), false},
    {sizeof(EdParagraphBead), true},
    {sizeof(EdStyleBead), true},
    {sizeof(EdBitmapBead), false},
    {sizeof(EdObjectBead), false},
    {sizeof(EdBead), true},  // COLUMN_BREAK
    {sizeof(EdPageBreakBead), true},
    {sizeof(EdMarkerBead), true},
    {sizeof(EdErrorBead), false},
    {sizeof(EdCellEndBead), true},
    {sizeof(EdRowStartBead), true},
    {sizeof(EdSectionBead), false},
    {sizeof(EdSeriesBead), false},
    {sizeof(EdBead), true},  // FIELD_SPLIT
    {sizeof(EdEquationBead), false},
    {sizeof(EdDocVarBead), false},
    {sizeof(EdColorBead), true},
    {sizeof(EdGraphicsBead), false},
    {sizeof(EdBead), true},  // 19
    {sizeof(EdFieldStartBead), false},
    {sizeof(EdFieldEndBead), true},
    {sizeof(EdBead), true},  // STYLE_START
    {sizeof(EdBead), true},  // STYLE_END
    {sizeof(EdBead), false},  // GROUP_START
    {sizeof(EdBead), false},  // GROUP_END
    {sizeof(EdNamedStartBead), true},  // FOOTNOTE_START
    {sizeof(EdBead), true},
    {sizeof(EdNamedStartBead), true},  // HDRFTR_START
    {sizeof(EdBead), true},
    {sizeof(EdGlossaryStartBead), true},
    {sizeof(EdBead), true},
    {sizeof(EdBead), true},  // FLOW_START
    {sizeof(EdBead), true},
    {sizeof(EdBead), true},  // DOCVARS_START
    {sizeof(EdBead), true},
    {sizeof(EdDocumentStartBead), false},
    {sizeof(EdBead), true},  // DOCUMENT_END
};

bool knownClass(int c) { return c >= 1 && c <= ED_LAST_CLASS; }

// Raw storage of a bead of the class and size, zero-filled.
EdBead* rawAlloc(WPX* wp, int beadClass, size_t size) {
  void* p = edBeadIsPooled(beadClass) ? KvTaskPoolCallocate(wp->task, size)
                                      : TaskCalloc(wp->task, 1, size);
  return static_cast<EdBead*>(p);
}

// Classes whose beads always have their class's fixed size: only these, and text
// beads made at their final length, are carved from the slab, whose storage cannot
// grow in place.
bool fixedSizeClass(int beadClass) {
  switch (beadClass) {
    case ED_TEXT:
    case ED_FIELD_START:
    case ED_GRAPHICS:
    case ED_OBJECT:
    case ED_EQUATION:
    case ED_DOCVAR:
      return false;
    default:
      return true;
  }
}

void rawFree(WPX* wp, EdBead* bead) {
  if (WpSlabRelease(bead)) return;
  if (edBeadIsPooled(bead->beadClass))
    KvTaskPoolFree(wp->task, bead, EdTrueBeadSize(bead));
  else
    TaskFree(wp->task, bead);
}

void numberBead(WPX* wp, EdBead* bead) { bead->beadNum = wp->nextBeadNum++; }

EdTextBead* allocTextOfLength(WPX* wp, const char* text, size_t len, bool fromSlab) {
  size_t size = sizeof(EdTextBead) + len + 1;
  auto* b = static_cast<EdTextBead*>(fromSlab ? WpSlabAlloc(size) : nullptr);
  if (!b) {
    // The text and its terminator are written over at once: only the fixed part
    // is cleared. Slab storage comes cleared.
    b = static_cast<EdTextBead*>(TaskAlloc(wp->task, size));
    std::memset(static_cast<void*>(b), 0, sizeof(EdTextBead));
  }
  b->beadClass = ED_TEXT;
  numberBead(wp, b);
  std::memcpy(EdBeadText(b), text, len);
  EdBeadText(b)[len] = 0;
  b->attrs = reinterpret_cast<WpTextRec*>(EdCreatePooledAttrs(wp, ED_TEXT));
  return b;
}

// A bead reallocated to the given size, with a new number. A bead in the slab
// moves to the heap: it is a text bead, whose text lies within its storage, so
// its true size is what its storage holds of it.
template <class B>
B* resized(WPX* wp, B* bead, size_t size) {
  B* b;
  if (WpSlabOwns(bead)) {
    b = static_cast<B*>(TaskAlloc(wp->task, size));
    if (!b) return nullptr;
    std::memcpy(static_cast<void*>(b), bead, std::min(size, EdTrueBeadSize(bead)));
    WpSlabRelease(bead);
  } else {
    b = static_cast<B*>(TaskRealloc(wp->task, bead, size));
  }
  numberBead(wp, b);
  return b;
}

// A new bead's class, number and class defaults, on cleared storage.
EdBead* initBead(WPX* wp, EdBead* b, int beadClass) {
  b->beadClass = int16_t(beadClass);
  numberBead(wp, b);
  switch (beadClass) {
    case ED_TEXT:
    case ED_PARAGRAPH:
    case ED_STYLE:
    case ED_ERROR:
      EdSetBeadAttrs(b, EdCreatePooledAttrs(wp, beadClass));
      break;
    case ED_CELL_END:
      EdSetBeadAttrs(b, EdCreatePooledAttrs(wp, ED_CELL_END));
      b->flags |= ED_IN_TABLE;
      break;
    case ED_BITMAP: {
      auto* bm = static_cast<EdBitmapBead*>(b);
      bm->bitmapFlags = uint8_t((1u << ED_BM_CLIP_SHIFT) | ED_BM_BIT4);
      bm->bitmapFlags2 = ED_BM2_PROPORTIONAL;
      bm->xScale = bm->yScale = 1.0;
      break;
    }
    default:
      break;
  }
  return b;
}

}  // namespace

size_t edSizeFromClass(int beadClass) {
  return knownClass(beadClass) ? kClasses[beadClass].size : sizeof(EdBead);
}

bool edBeadIsPooled(int beadClass) { return knownClass(beadClass) && kClasses[beadClass].pooled; }

size_t EdTrueBeadSize(const EdBead* bead) {
  size_t fixed = edSizeFromClass(bead->beadClass);
  switch (bead->beadClass) {
    case ED_TEXT:
      return fixed + std::strlen(EdBeadText(static_cast<const EdTextBead*>(bead))) + 1;
    case ED_FIELD_START:
      return fixed + size_t(static_cast<const EdFieldStartBead*>(bead)->bufLen);
    case ED_GRAPHICS:
      return fixed + static_cast<const EdGraphicsBead*>(bead)->dataLen;
    case ED_OBJECT:
      return fixed + static_cast<const EdObjectBead*>(bead)->dataLen;
    case ED_EQUATION:
      return fixed + size_t(static_cast<const EdEquationBead*>(bead)->numToks) * sizeof(EqnToken);
    case ED_DOCVAR:
      return fixed + static_cast<const EdDocVarBead*>(bead)->valueLen;
    default:
      return fixed;
  }
}

EdBead* EDBeadAlloc(WPX* wp, int beadClass) {
  return initBead(wp, rawAlloc(wp, beadClass, edSizeFromClass(beadClass)), beadClass);
}

EdBead* EDReaderBeadAlloc(WPX* reader, int beadClass) {
  size_t size = edSizeFromClass(beadClass);
  void* p = fixedSizeClass(beadClass) ? WpSlabAlloc(size) : nullptr;
  return initBead(reader, p ? static_cast<EdBead*>(p) : rawAlloc(reader, beadClass, size), beadClass);
}

// The suite's internal character form is the multibyte form itself in this
// single-byte build, so conversion is a byte copy.
EdTextBead* EDBeadAllocMbText(WPX* wp, const char* text) {
  return allocTextOfLength(wp, text, std::strlen(text), false);
}

EdTextBead* EDBeadAllocText(WPX* wp, const char* text) { return EDBeadAllocMbText(wp, text); }

EdTextBead* EDBeadAllocWText(WPX* wp, const char* text) {
  return allocTextOfLength(wp, text, std::strlen(text), false);
}

EdTextBead* EDBeadAllocTextOfLength(WPX* wp, const char* text, size_t length) {
  return allocTextOfLength(wp, text, length, false);
}

EdTextBead* EDReaderBeadAllocTextOfLength(WPX* reader, const char* text, size_t length) {
  return allocTextOfLength(reader, text, length, true);
}

void WpVerifySection(WPX*, EdSectionBead* s) {
  bool landscape = s->orientation == 1;
  int32_t& across = landscape ? s->pageHeight : s->pageWidth;
  int32_t& down = landscape ? s->pageWidth : s->pageHeight;
  if (across < 1) across = 8500;
  if (down < 1) down = 11000;
  // Sums of settings a macro gave are taken wide, so that no value overflows them.
  auto clamped = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int64_t hmargins = int64_t(s->leftMargin) + s->rightMargin + s->bindingMargin;
  if (across < hmargins) across = clamped(hmargins);
  const int64_t vmargins = int64_t(s->topMargin) + s->bottomMargin;
  if (down < vmargins) down = clamped(vmargins);
  if (s->columns < 1) s->columns = 1;
  if (s->columns > 1) {
    const int64_t textWidth = int64_t(across) - hmargins;
    if ((textWidth - int64_t(s->columns - 1) * s->gutterWidth) / s->columns < 1) {
      const int64_t g = (textWidth - int64_t(s->columns) * 25) / (s->columns - 1);
      s->gutterWidth = g < 0 ? 0 : clamped(g);
    }
  }
}

void EdFreeBead(WPX* wp, EdBead* bead) {
  if (!bead) return;
  switch (bead->beadClass) {
    case ED_TEXT:
    case ED_PARAGRAPH:
    case ED_STYLE:
    case ED_ERROR:
    case ED_CELL_END: {
      WpAttrsHeader* rec = EdBeadAttrs(bead);
      if (rec && !(rec->poolFlags & WP_POOLED)) EdFreePooledAttrs(wp, rec);
      break;
    }
    case ED_BITMAP:
      KvTaskFreeData(wp->task, static_cast<EdBitmapBead*>(bead)->source);
      break;
    case ED_FIELD_START:
      WpMarkUndoBeads(wp, static_cast<EdFieldStartBead*>(bead)->savedValue);
      break;
    case ED_EQUATION:
      EqnFreeBeadTree(wp, static_cast<EdEquationBead*>(bead));
      break;
    default:
      break;
  }
  rawFree(wp, bead);
}

namespace {

EdBead* copyBead(WPX* wp, const EdBead* bead, bool withSavedValue) {
  if (!bead) return nullptr;
  size_t size = EdTrueBeadSize(bead);
  EdBead* b = rawAlloc(wp, bead->beadClass, size);
  std::memcpy(static_cast<void*>(b), bead, size);
  numberBead(wp, b);
  switch (b->beadClass) {
    case ED_TEXT:
    case ED_PARAGRAPH:
    case ED_STYLE:
    case ED_ERROR:
      EdSetBeadAttrs(b, EdCopyPooledAttrsReally(wp, EdBeadAttrs(b)));
      break;
    case ED_BITMAP: {
      auto* bm = static_cast<EdBitmapBead*>(b);
      bm->flags &= uint16_t(~ED_FLAG15);
      bm->bitmapFlags &= uint8_t(~ED_BM_SHOWN);
      bm->pictureId = 0;
      bm->source = KvTaskCopyData(wp->task, bm->source);
      break;
    }
    case ED_CELL_END: {
      auto* ce = static_cast<EdCellEndBead*>(b);
      EdSetBeadAttrs(b, EdCopyPooledAttrsReally(wp, EdBeadAttrs(b)));
      ce->cellFlags &= uint8_t(~ED_CELL_TRANSIENT);
      ce->graphicsHandle = 0;
      break;
    }
    case ED_EQUATION:
      static_cast<EdEquationBead*>(b)->tree = nullptr;
      static_cast<EdEquationBead*>(b)->treeStamp = 0;
      break;
    case ED_FIELD_START:
      if (withSavedValue) {
        auto* f = static_cast<EdFieldStartBead*>(b);
        f->savedValue = WpCopyBeadArray(wp, f->savedValue);
      }
      break;
    default:
      break;
  }
  return b;
}

}  // namespace

EdBead* edCopyBead(WPX* wp, const EdBead* bead) { return copyBead(wp, bead, true); }

EdBead* edCopyBeadSpecial(WPX* wp, const EdBead* bead) { return copyBead(wp, bead, false); }

// The array runs from slot 0 to its first null slot. A null slot 0 therefore gives
// an empty copy: nothing tells how far an array in the clipboard's form (slot 0
// left empty) runs, and reading on past its terminator would leave the block.
EdBead** WpCopyBeadArray(WPX* wp, EdBead* const* array) {
  if (!array) return nullptr;
  int n = 0;
  while (array[n]) ++n;
  auto** copy = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 1, sizeof(EdBead*)));
  for (int i = 0; i < n; ++i) copy[i] = edCopyBead(wp, array[i]);
  return copy;
}

EdTextBead* edNormalizeTextBeadSize(WPX* wp, EdTextBead* b) {
  return resized(wp, b, sizeof(EdTextBead) + std::strlen(EdBeadText(b)) + 1);
}
EdFieldStartBead* edNormalizeFieldBeadSize(WPX* wp, EdFieldStartBead* b) {
  return resized(wp, b, sizeof(EdFieldStartBead) + size_t(b->bufLen));
}
EdGraphicsBead* edNormalizeGraphicsBeadSize(WPX* wp, EdGraphicsBead* b) {
  return resized(wp, b, sizeof(EdGraphicsBead) + b->dataLen);
}
EdObjectBead* edNormalizeObjectBeadSize(WPX* wp, EdObjectBead* b) {
  return resized(wp, b, sizeof(EdObjectBead) + b->dataLen);
}
EdEquationBead* edNormalizeEquationBeadSize(WPX* wp, EdEquationBead* b) {
  return resized(wp, b, sizeof(EdEquationBead) + size_t(b->numToks) * sizeof(EqnToken));
}
EdDocVarBead* edNormalizeDocVarBeadSize(WPX* wp, EdDocVarBead* b) {
  return resized(wp, b, sizeof(EdDocVarBead) + b->valueLen);
}

EdBead** WpGenericRangeToBeadArray(WPX* wp, WpRange r) {
  bool empty = r.start.bead == r.end.bead && r.start.offset == r.end.offset;
  int n = empty ? 0 : r.end.bead - r.start.bead + 1;
  if (n < 0 || r.start.bead < 1 || r.end.bead >= wp->numBeads) n = 0;
  auto** out = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 1, sizeof(EdBead*)));
  for (int i = 0; i < n; ++i) out[i] = edCopyBead(wp, wp->beads[r.start.bead + i]);
  if (n == 0) return out;
  // The cuts apply to TEXT beads only; the end is cut first so that a range inside
  // one bead keeps its start offset valid.
  if (out[n - 1]->beadClass == ED_TEXT) {
    auto* t = static_cast<EdTextBead*>(out[n - 1]);
    size_t len = std::strlen(EdBeadText(t));
    if (r.end.offset >= 0 && size_t(r.end.offset) < len) {
      EdBeadText(t)[r.end.offset] = 0;
      out[n - 1] = edNormalizeTextBeadSize(wp, t);
    }
  }
  if (out[0]->beadClass == ED_TEXT && r.start.offset > 0) {
    auto* t = static_cast<EdTextBead*>(out[0]);
    char* text = EdBeadText(t);
    size_t len = std::strlen(text);
    size_t cut = size_t(r.start.offset) < len ? size_t(r.start.offset) : len;
    std::memmove(text, text + cut, len - cut + 1);
    out[0] = edNormalizeTextBeadSize(wp, t);
  }
  return out;
}

EdBead** WpRangeToBeadArray(WPX* wp, WpRange r) { return WpGenericRangeToBeadArray(wp, r); }
