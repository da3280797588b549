/*
 * Merges style formats, arrays in which the position of an element decides the attribute, and
 * applies a format to a cell. Applying reads the cell's present attributes, lays the given
 * elements over them and stores the result only if something differs. Absent and null elements
 * leave their attribute alone.
 */
#include "ssstyles.h"

#include "entrysvc.h"

#include <algorithm>
#include <cstring>

#include "attrpool.h"
#include "celltimers.h"
#include "colortab.h"
#include "objtable.h"
#include "sheetstore.h"
#include "typeface.h"

// The second format wins element by element, and its nulls fall back to the first: {1, null, 5}
// with {2, null} gives {2, null, 5}. With one array the result is a copy of it, with none it is
// null.
KelData SSAddStyles(SSX* ctx, KelData first, KelData second) {
  const bool a = KvIsArray(first), b = KvIsArray(second);
  if (!a && !b) return KV_NULL;
  if (!a || !b) return KvTaskCopyData(ctx->task, a ? first : second);
  const int na = KvArraySize(first), nb = KvArraySize(second);
  const int n = std::max(na, nb);
  KelData merged = KvTaskMakeArray(ctx->task, n);
  KelData* out = KvArrayDataAddr(merged);
  for (int i = 0; i < n; ++i) {
    KelData e = i < nb ? KvArrayElement(second, i) : KV_NULL;
    if (KvIsNullWord(e) && i < na) e = KvArrayElement(first, i);
    out[i] = KvIsNullWord(e) ? KV_NULL : KvTaskCopyData(ctx->task, e);
  }
  return merged;
}

namespace {

constexpr int WORKAREA_FG = 253, WORKAREA_BG = 254;

// The size is tested first, so formats may be shorter than the highest position asked for.
bool given(KelData format, int i) { return i < KvArraySize(format) && !KvIsNullWord(KvArrayElement(format, i)); }

// A colour name of the format: the work area's colour names select the window
// colours; other names ignore case. -1 for an unknown name.
int colorOf(SSX* ctx, const char* name) {
  if (std::strcmp(name, "WorkArea Foreground") == 0) return WORKAREA_FG;
  if (std::strcmp(name, "WorkArea Background") == 0) return WORKAREA_BG;
  return SSGetColorIndexFromCaselessName(ctx, name);
}

}  // namespace

int SetCellPAttrsFromStyleFormat(SSX* ctx, uint32_t cellId, KelData format, int allowTiming) {
  CellObj* cell = CellPtr(ctx, cellId);
  if (!cell || !KvIsArray(format)) return 0;
  // Element 13 makes the format temporary. If the caller does not allow timing, nothing of the
  // format is applied.
  if (given(format, 13)) {
    if (!allowTiming) return 0;
    // A format applied again replaces the entry, and its expiry gives back the
    // attributes from before the first application.
    SSClearCellTimer(ctx, cellId);
    // The cell is looked up again after the timer call instead of using the earlier pointer.
    if (!(cell = CellPtr(ctx, cellId))) return 0;
    // Must come before the changes below, since cell->attr is what the timer is given to restore.
    SSCreateAttrTimer(ctx, cellId, KvFloatFromArray(format, 13), cell->attr);
  }
  AttrSet old{};
  old.font = *SS_GET_CELL_FONT_INFO_CP(ctx, cell);
  old.border.shade = *SS_GET_CELL_SHADES_CP(ctx, cell);
  std::copy_n(SS_GET_CELL_BORDERS_CP(ctx, cell), 4, old.border.side);
  old.color = uint8_t(SS_GET_CELL_COLOR_CP(ctx, cell));
  // Vertical alignment takes bits 0 to 2, horizontal bits 3 to 5 and wrapping bit 6: horizontal 2,
  // vertical 1 with wrapping gives 0x51.
  old.align = uint8_t((SS_GET_CELL_HALIGN_CP(ctx, cell) & 7) << 3 | (SS_GET_CELL_VALIGN_CP(ctx, cell) & 7) |
                      (SS_GET_CELL_WRAP_TEXT_CP(ctx, cell) ? 0x40 : 0));
  AttrSet set = old;
  int changes = 0;
  // A given value equal to the present one is no change, so its part is not flagged.
  auto mark = [&](bool differs, uint8_t part) {
    if (!differs) return;
    set.given |= part;
    ++changes;
  };
  // Replaces one bit field of the style byte; shift 2 with 2 bits touches only mask 0x0C. The
  // whole byte is compared, so one change may be counted again by a later call, which is harmless
  // as the count is only tested for zero.
  auto styleBits = [&](int i, int shift, int bits) {
    if (!given(format, i)) return;
    const int mask = ((1 << bits) - 1) << shift;
    set.font.style = uint8_t((set.font.style & ~mask) | ((KvIntFromArray(format, i) << shift) & mask));
    mark(set.font.style != old.font.style, ASET_FONT);
  };
  styleBits(0, 0, 2);
  styleBits(1, 2, 2);
  styleBits(2, 4, 3);
  // The face index is stored in one byte, so a fuller table skips the face.
  if (given(format, 3) && ctx->doc->faceTable.count <= 255) {
    const int face = ssGetAddFontFace(ctx, KvStrFromArray(format, 3));
    if (face >= 0 && face <= 255) set.font.face = uint8_t(face);
    mark(set.font.face != old.font.face, ASET_FONT);
  }
  // A size of -1 counts as not given.
  if (given(format, 5) && KvIntFromArray(format, 5) != -1) {
    set.font.size = uint8_t(KvIntFromArray(format, 5));
    mark(set.font.size != old.font.size, ASET_FONT);
  }
  if (given(format, 4)) {
    // An unknown text colour leaves the colour as it is.
    const int color = colorOf(ctx, KvStrFromArray(format, 4));
    if (color >= 0) set.color = uint8_t(color);
    mark(set.color != old.color, ASET_COLOR);
  }
  if (given(format, 6)) {
    // Only the horizontal bits are replaced; vertical alignment and wrapping stay.
    set.align = uint8_t((set.align & ~0x38) | ((KvIntFromArray(format, 6) & 7) << 3));
    mark(set.align != old.align, ASET_ALIGN);
  }
  ShadeRecord& shade = set.border.shade;
  // The stored pattern is one above the format's number: 0 is kept as 1.
  if (given(format, 10)) shade.pattern = uint8_t(KvIntFromArray(format, 10) + 1);
  // An unknown shade colour selects the window's colour.
  if (given(format, 11)) {
    const int c = colorOf(ctx, KvStrFromArray(format, 11));
    shade.fg = uint8_t(c < 0 ? WORKAREA_FG : c);
  }
  if (given(format, 12)) {
    const int c = colorOf(ctx, KvStrFromArray(format, 12));
    shade.bg = uint8_t(c < 0 ? WORKAREA_BG : c);
  }
  // The shade is part of the border record, so a new pattern or shade colour flags the border.
  mark(std::memcmp(&shade, &old.border.shade, sizeof shade) != 0, ASET_BORDER);
  if (!changes) return 0;
  ssSetCellAllAttrs(ctx, cell, &set);
  SetChanged(ctx, cellId, -1);
  return 1;
}

namespace {
// The user formats' answers apply their style formats through the display texts.
[[maybe_unused]] const bool kStyleFormatsInstalled = (SSApplyStyleFormatHook = SetCellPAttrsFromStyleFormat, true);
}  // namespace
