// Interning of attribute, font, number-style and border/shade records, the cell
// format setters, the merge of partial attribute sets and the read accessors.
#include "attrpool.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cellattrs.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "sshost.h"
#include "typeface.h"
#include "undo.h"
#include "verify.h"
#include "zarray.h"

// One interned record, chained in its hash bucket. The table's records array points straight at
// rec, so a node must stay where it is for as long as its number is in use; only the array of
// pointers is reallocated.
struct AttrNode {
  AttrNode* next;
  int32_t index;
  alignas(8) unsigned char rec[24];
};

namespace {

// SameBufQuick faults on a length that is not a multiple of 4.
static_assert(sizeof(AttrRecord) % 4 == 0 && sizeof(FontRecord) % 4 == 0 &&
              sizeof(StyleRecord) % 4 == 0 && sizeof(BorderRecord) % 4 == 0);
static_assert(sizeof(BorderRecord) <= sizeof(AttrNode::rec));

// Compares two records a 32-bit word at a time.
bool SameBufQuick(SSX* ctx, const void* a, const void* b, int n) {
  if (n % 4 != 0) SSFault(ctx, __FILE__, __LINE__);
  // Every byte counts, unused ones included. Two records that mean the same but differ in a filler
  // byte would get two numbers, which is why the merge functions zero those fields.
  return std::memcmp(a, b, size_t(n)) == 0;
}

// The pointer arrays start empty and are made by the first insertion in intern.
void initTable(SSX* ctx, AttrTable& t, int recSize) {
  t.pool = KvPoolCreate(ctx->om.heap, ATTR_NODES_PER_BLOCK, sizeof(AttrNode));
  t.buckets = static_cast<AttrNode**>(TaskCalloc(ctx->om.heap, ATTR_BUCKETS, sizeof(AttrNode*)));
  t.records = nullptr;
  t.count = 0;
  t.room = 0;
  t.recSize = recSize;
  t.fontSlots = nullptr;
}

// Returns the number of an equal record if there is one, else stores a copy under the next number.
// Equal contents therefore share one number, and callers compare numbers instead of records. When
// no node can be allocated the answer is 0, the first record of the table.
int intern(SSX* ctx, AttrTable& t, const void* rec, bool isFont) {
  // The hash, 0 to 1008, is used directly as the bucket number, so the bucket array needs at least
  // 1009 places.
  int h = SSHashBuf(rec, t.recSize);
  for (AttrNode* n = t.buckets[h]; n; n = n->next)
    if (SameBufQuick(ctx, n->rec, rec, t.recSize)) return n->index;
  auto* node = static_cast<AttrNode*>(KvPoolAllocate(t.pool));
  if (!node) return 0;
  std::memset(node, 0, sizeof *node);
  std::memcpy(node->rec, rec, size_t(t.recSize));
  node->index = t.count;
  node->next = t.buckets[h];
  t.buckets[h] = node;
  // Room goes 0, 64, 128 and so on. The font table's fontSlots shares this room with records, so
  // both must grow in the same step.
  if (t.count >= t.room) {
    int room = t.room ? t.room * 2 : 64;
    t.records = static_cast<void**>(TaskRealloc(ctx->om.heap, t.records, size_t(room) * sizeof(void*)));
    if (isFont)
      t.fontSlots = static_cast<void**>(TaskRealloc(ctx->om.heap, t.fontSlots, size_t(room) * sizeof(void*)));
    t.room = room;
  }
  t.records[t.count] = node->rec;
  if (isFont) t.fontSlots[t.count] = nullptr;
  return t.count++;
}

// The records live inside the pool's nodes and go with it.
void tossTable(SSX* ctx, AttrTable& t) {
  KvPoolDestroy(t.pool);
  TaskFree(ctx->om.heap, t.buckets);
  TaskFree(ctx->om.heap, t.records);
  TaskFree(ctx->om.heap, t.fontSlots);
  // Resetting count to 0 makes later lookups by number return nullptr instead of reaching freed
  // memory.
  t = AttrTable{};
}

// Gives write access to a shared record. Its bucket depends on its contents, so whoever edits it
// must also move its node, as ssSetCellAllAttrs does.
AttrRecord* attrMutable(SSX* ctx, int index) {
  AttrTable& t = ctx->attrPool.attrs;
  if (index < 0 || index >= t.count) return nullptr;
  return static_cast<AttrRecord*>(t.records[index]);
}

// The record a part is read from: the record itself when it owns the part, else its
// base record.
const AttrRecord* partRec(SSX* ctx, int index, uint8_t ownBit) {
  const AttrRecord* r = AttrAt(ctx, index);
  // A number outside the table reads as the default record.
  if (!r) r = AttrAt(ctx, 1);
  if (!r) return nullptr;
  // The default record answers for every part, whatever its own bits say. For another record that
  // owns only its font, a request for the style goes on to the base record.
  if (r->own & (ownBit | ATTR_DEFAULT_REC)) return r;
  const AttrRecord* b = AttrAt(ctx, r->base);
  return b ? b : r;
}

// Never returns null: a failed lookup yields a zeroed record, and callers dereference the result
// without a test. styleOf and borderOf work the same way.
const FontRecord* fontOf(SSX* ctx, int index) {
  const AttrRecord* r = partRec(ctx, index, ATTR_OWN_FONT);
  static const FontRecord none{};
  const FontRecord* f = r ? FontAt(ctx, r->font) : nullptr;
  return f ? f : &none;
}
const StyleRecord* styleOf(SSX* ctx, int index) {
  const AttrRecord* r = partRec(ctx, index, ATTR_OWN_STYLE);
  static const StyleRecord none{};
  const StyleRecord* s = r ? StyleAt(ctx, r->style) : nullptr;
  return s ? s : &none;
}
const BorderRecord* borderOf(SSX* ctx, int index) {
  const AttrRecord* r = partRec(ctx, index, ATTR_OWN_BORDER);
  static const BorderRecord none{};
  const BorderRecord* b = r ? BorderAt(ctx, r->border) : nullptr;
  return b ? b : &none;
}
int alignOf(SSX* ctx, int index) {
  const AttrRecord* r = partRec(ctx, index, ATTR_OWN_ALIGN);
  return r ? r->align : 0;
}
// Visibility and protection share the settings byte but are owned separately, so the caller passes
// the bit of the part it wants; the two may come from different records.
int settingsOf(SSX* ctx, int index, uint8_t own) {
  const AttrRecord* r = partRec(ctx, index, own);
  return r ? r->settings : 0;
}
int colorOf(SSX* ctx, int index) {
  const AttrRecord* r = partRec(ctx, index, ATTR_OWN_COLOR);
  return r ? r->color : 0;
}

// Gives the cell a copy of its record changed by edit.
template <typename Edit>
int reintern(SSX* ctx, CellObj* cell, Edit edit) {
  // Works on a copy, because the interned record may be shared by many cells. Only this cell's
  // number changes.
  AttrRecord rec{};
  if (const AttrRecord* r = AttrAt(ctx, cell->attr)) rec = *r;
  edit(rec);
  cell->attr = uint16_t(SSAttrDex(ctx, &rec));
  return cell->attr;
}

int setBorderRecord(SSX* ctx, CellObj* cell, const BorderRecord& b) {
  // The whole border and shade record is interned as one, so callers start from the cell's
  // effective record and change just their part of it.
  int bidx = SSBorderDex(ctx, &b);
  const AttrRecord* r = AttrAt(ctx, cell->attr);
  if (r && r->border == bidx) return cell->attr;
  return reintern(ctx, cell, [&](AttrRecord& a) {
    a.border = uint16_t(bidx);
    a.own |= ATTR_OWN_BORDER;
  });
}

// The parts of a font or style request, 255 (or all bits set) keeping the value.
FontRecord mergeFont(const FontRecord& cur, const FontRecord& req) {
  FontRecord f = cur;
  if (req.face != 255) f.face = req.face;
  if (req.size != 255) f.size = req.size;
  // The style byte packs bold in bits 0-1, italic in bits 2-3 and underline in bits 4-6; all ones
  // in a field keep the current value. A request of 0x77 over 0x01 keeps bold and underline and
  // sets italic to 1, giving 0x05.
  int bold = req.style & 3, italic = (req.style >> 2) & 3, uline = (req.style >> 4) & 7;
  if (bold != 3) f.style = uint8_t((f.style & ~0x03) | bold);
  if (italic != 3) f.style = uint8_t((f.style & ~0x0C) | (italic << 2));
  if (uline != 7) f.style = uint8_t((f.style & ~0x70) | (uline << 4));
  // Cleared so that equal fonts are also equal byte for byte when interned.
  f.zero = 0;
  return f;
}

StyleRecord mergeStyle(const StyleRecord& cur, const StyleRecord& req) {
  StyleRecord s = cur;
  if (req.code != 255) s.code = req.code;
  if (req.prec != 255) s.prec = req.prec;
  s.zero1 = s.zero2 = 0;
  return s;
}

// keep serves both as the "no change" value and as the field's mask, 7 for three bits and 3 for
// two. With cur 0x0A, value 2, keep 7 and shift 3, the mask is 0x38 and the result 0x12.
uint8_t mergeBits(uint8_t cur, int value, int keep, int shift) {
  if (value == keep) return cur;
  uint8_t mask = uint8_t(keep << shift);
  return uint8_t((cur & ~mask) | ((value << shift) & mask));
}

}  // namespace

// Doubles the running value, adds the next byte and brings it back below 1009. The largest value
// before that is 2 * 1008 + 255 = 2271, so the int cannot overflow and two subtractions suffice.
// The bytes 1, 2, 3 give 1, 4, 11.
int SSHashBuf(const void* bytes, int n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  int h = 0;
  for (int i = 0; i < n; ++i) {
    h = 2 * h + p[i];
    while (h > 1008) h -= 1009;
  }
  return h;
}

// The order of insertion fixes the numbers other code relies on: the plain attribute record
// becomes 0 and the default record 1. The zeroed border, font and style each become 0, so the zero
// fields of a fresh attribute record refer to existing entries.
void InitAttrPool(SSX* ctx) {
  AttrPool& p = ctx->attrPool;
  initTable(ctx, p.attrs, sizeof(AttrRecord));
  initTable(ctx, p.borders, sizeof(BorderRecord));
  initTable(ctx, p.fonts, sizeof(FontRecord));
  initTable(ctx, p.styles, sizeof(StyleRecord));
  // Both records are hashed as they are stored, base 1 included, so that a copy of
  // either interned later finds it instead of becoming a second equal entry.
  AttrRecord plain{};
  plain.base = 1;
  ctx->defaultAttr = uint16_t(SSAttrDex(ctx, &plain));
  AttrRecord def{};
  // This bit makes partRec stop here, and it also keeps the record's bytes different from the
  // plain one, so that it gets a number of its own.
  def.own = ATTR_DEFAULT_REC;
  SSAttrDex(ctx, &def);
  BorderRecord b{};
  intern(ctx, p.borders, &b, false);
  FontRecord f{};
  intern(ctx, p.fonts, &f, true);
  StyleRecord s{};
  intern(ctx, p.styles, &s, false);
}

// Pointers obtained from AttrAt, FontAt and the other lookups are invalid after this.
void TossAttrPool(SSX* ctx) {
  AttrPool& p = ctx->attrPool;
  tossTable(ctx, p.attrs);
  tossTable(ctx, p.borders);
  tossTable(ctx, p.fonts);
  tossTable(ctx, p.styles);
}

int SSAttrDex(SSX* ctx, const AttrRecord* rec) {
  // Interned records always read their missing parts from the default record.
  AttrRecord r = *rec;
  // Set on a copy, so the caller's record is untouched and two records differing only in base get
  // the same number.
  r.base = 1;
  return intern(ctx, ctx->attrPool.attrs, &r, false);
}
// Borders, fonts and styles are interned as passed in, so the caller must have zeroed their unused
// bytes.
int SSBorderDex(SSX* ctx, const BorderRecord* rec) { return intern(ctx, ctx->attrPool.borders, rec, false); }
int SSFontDex(SSX* ctx, const FontRecord* rec) { return intern(ctx, ctx->attrPool.fonts, rec, true); }
int SSStyleDex(SSX* ctx, const StyleRecord* rec) { return intern(ctx, ctx->attrPool.styles, rec, false); }

namespace {
template <typename T>
const T* recordAt(const AttrTable& t, int index) {
  // Valid numbers run from 0 to count - 1; anything else yields nullptr, which the callers test
  // for or replace by a default.
  if (index < 0 || index >= t.count) return nullptr;
  return static_cast<const T*>(t.records[index]);
}
}  // namespace

const AttrRecord* AttrAt(SSX* ctx, int index) { return recordAt<AttrRecord>(ctx->attrPool.attrs, index); }
const FontRecord* FontAt(SSX* ctx, int index) { return recordAt<FontRecord>(ctx->attrPool.fonts, index); }
const StyleRecord* StyleAt(SSX* ctx, int index) { return recordAt<StyleRecord>(ctx->attrPool.styles, index); }
const BorderRecord* BorderAt(SSX* ctx, int index) { return recordAt<BorderRecord>(ctx->attrPool.borders, index); }

// ---- setters ---------------------------------------------------------------------

int ssSetCellFont(SSX* ctx, CellObj* cell, const FontRecord* request) {
  // The request is merged over the effective font, which may be the default's. A cell that so far
  // inherited its font then owns a complete one: changing only the size also fixes the face, and
  // later changes to the default font no longer reach it.
  FontRecord f = mergeFont(*fontOf(ctx, cell->attr), *request);
  int fidx = SSFontDex(ctx, &f);
  const AttrRecord* r = AttrAt(ctx, cell->attr);
  if (r && r->font == fidx) return cell->attr;
  return reintern(ctx, cell, [&](AttrRecord& a) {
    a.font = uint16_t(fidx);
    a.own |= ATTR_OWN_FONT;
  });
}

int ssSetCellStyle(SSX* ctx, CellObj* cell, const StyleRecord* request) {
  StyleRecord s = mergeStyle(*styleOf(ctx, cell->attr), *request);
  int sidx = SSStyleDex(ctx, &s);
  const AttrRecord* r = AttrAt(ctx, cell->attr);
  if (r && r->style == sidx) return cell->attr;
  return reintern(ctx, cell, [&](AttrRecord& a) {
    a.style = uint16_t(sidx);
    a.own |= ATTR_OWN_STYLE;
  });
}

int ssSetCellBorders(SSX* ctx, CellObj* cell, const BorderSide sides[4]) {
  BorderRecord b = *borderOf(ctx, cell->attr);
  // Replaces all four sides as given. The value 255 has no "keep" meaning here, unlike in
  // ssMergedAttrDex; the shade is carried over from the effective record.
  std::memcpy(b.side, sides, sizeof b.side);
  return setBorderRecord(ctx, cell, b);
}

int ssSetCellShade(SSX* ctx, CellObj* cell, const ShadeRecord* shade) {
  BorderRecord b = *borderOf(ctx, cell->attr);
  // The sides stay as the cell showed them, even when they came from the default record.
  b.shade = *shade;
  return setBorderRecord(ctx, cell, b);
}

int ssSetCellShadeBorders(SSX* ctx, CellObj* cell, const ShadeRecord* shade, const BorderSide sides[4]) {
  BorderRecord b = *borderOf(ctx, cell->attr);
  b.shade = *shade;
  std::memcpy(b.side, sides, sizeof b.side);
  return setBorderRecord(ctx, cell, b);
}

int ssSetCellShadeParts(SSX* ctx, CellObj* cell, int pattern, int fg, int bg) {
  // The sides are kept, and the three shade parts are stored as given, 255 included.
  BorderRecord b = *borderOf(ctx, cell->attr);
  b.shade.pattern = uint8_t(pattern);
  b.shade.fg = uint8_t(fg);
  b.shade.bg = uint8_t(bg);
  return setBorderRecord(ctx, cell, b);
}

int ssSetCellAlign(SSX* ctx, CellObj* cell, int horizontal, int vertical, int wrap) {
  return reintern(ctx, cell, [&](AttrRecord& a) {
    // Horizontal goes to bits 3-5, vertical to bits 0-2 and wrap to bits 6-7. Horizontal 2,
    // vertical 1 and wrap 1 give 16 + 1 + 64 = 0x51. The byte is rebuilt whole, so all three must
    // be supplied.
    a.align = uint8_t(((horizontal << 3) & 0x38) | (vertical & 7) | (wrap << 6));
    a.own |= ATTR_OWN_ALIGN;
  });
}

int ssSetCellColor(SSX* ctx, CellObj* cell, int color) {
  return reintern(ctx, cell, [&](AttrRecord& a) {
    a.color = uint8_t(color);
    a.own |= ATTR_OWN_COLOR;
  });
}

int ssSetCellProt(SSX* ctx, CellObj* cell, int protection) {
  return reintern(ctx, cell, [&](AttrRecord& a) {
    // Protection fills bits 6-7 and leaves the rest: settings 0x10 with protection 2 become 0x90.
    a.settings = uint8_t((a.settings & 0x3F) | ((protection & 3) << 6));
    a.own |= ATTR_OWN_PROT;
  });
}

int ssSetCellVisib(SSX* ctx, CellObj* cell, int visibility) {
  return reintern(ctx, cell, [&](AttrRecord& a) {
    // Visibility fills bits 4-5; the protection bits beside it survive.
    a.settings = uint8_t((a.settings & ~0x30) | ((visibility & 3) << 4));
    a.own |= ATTR_OWN_VISIB;
  });
}

namespace {
// Lays the given parts of a set, as they stand, over a record.
void applySet(SSX* ctx, AttrRecord& a, const AttrSet& s) {
  if (s.given & ASET_FONT) {
    // The set's font goes in without a merge, so 255 in it would be stored as a value and not read
    // as "keep".
    a.font = uint16_t(SSFontDex(ctx, &s.font));
    a.own |= ATTR_OWN_FONT;
  }
  if (s.given & ASET_STYLE) {
    a.style = uint16_t(SSStyleDex(ctx, &s.style));
    a.own |= ATTR_OWN_STYLE;
  }
  if (s.given & ASET_BORDER) {
    a.border = uint16_t(SSBorderDex(ctx, &s.border));
    a.own |= ATTR_OWN_BORDER;
  }
  if (s.given & ASET_COLOR) {
    a.color = s.color;
    a.own |= ATTR_OWN_COLOR;
  }
  if (s.given & ASET_ALIGN) {
    a.align = s.align;
    a.own |= ATTR_OWN_ALIGN;
  }
  if (s.given & ASET_VISIB) {
    // Only the visibility bits are taken from the set, since its settings byte may hold protection
    // bits that were not given.
    a.settings = uint8_t((a.settings & ~0x30) | (s.settings & 0x30));
    a.own |= ATTR_OWN_VISIB;
  }
  if (s.given & ASET_PROT) {
    a.settings = uint8_t((a.settings & 0x3F) | (s.settings & 0xC0));
    a.own |= ATTR_OWN_PROT;
  }
}
}  // namespace

// Applies the set without merging. For a cell on record 1 this changes the document default, and
// with it every record that lacks the part; for any other cell only that cell gets a new number.
int ssSetCellAllAttrs(SSX* ctx, CellObj* cell, const AttrSet* set) {
  if (!set->given) return cell->attr;
  if (cell->attr == 1) {
    // The document default record is the one record changed in place; its node moves
    // to the bucket of its new contents, so that interning finds it there.
    AttrTable& t = ctx->attrPool.attrs;
    AttrRecord* def = attrMutable(ctx, 1);
    if (!def) return 1;
    // The bucket is computed from the old contents and the node unlinked before applySet runs.
    // After the edit the hash may differ, and the node could no longer be found through it.
    for (AttrNode** at = &t.buckets[SSHashBuf(def, t.recSize)]; *at; at = &(*at)->next)
      if ((*at)->index == 1) {
        AttrNode* node = *at;
        *at = node->next;
        applySet(ctx, *def, *set);
        AttrNode*& bucket = t.buckets[SSHashBuf(def, t.recSize)];
        node->next = bucket;
        bucket = node;
        return 1;
      }
    // Reached only when the node is not in its bucket; the contents are still updated and the
    // number stays 1.
    applySet(ctx, *def, *set);
    return 1;
  }
  return reintern(ctx, cell, [&](AttrRecord& a) { applySet(ctx, a, *set); });
}

// Merges the set over record index and returns the resulting number; no cell is touched, so the
// caller stores it. Font, style, alignment and border parts may hold a "keep" value, which is
// resolved against what the record shows, defaults included.
int ssMergedAttrDex(SSX* ctx, const AttrSet* set, int index) {
  AttrRecord a{};
  if (const AttrRecord* r = AttrAt(ctx, index)) a = *r;
  const AttrSet& s = *set;
  if (s.given & ASET_STYLE) {
    StyleRecord st = mergeStyle(*styleOf(ctx, index), s.style);
    a.style = uint16_t(SSStyleDex(ctx, &st));
    a.own |= ATTR_OWN_STYLE;
  }
  if (s.given & ASET_FONT) {
    FontRecord f = mergeFont(*fontOf(ctx, index), s.font);
    if (f.face == 0) {
      // Face 0 names the document's default face by its entry in the table.
      const char* def = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, 0);
      // Without a name, or when no positive face number comes back, the font keeps face 0.
      int face = def ? ssGetAddFontFace(ctx, def) : -1;
      if (face > 0) f.face = uint8_t(face);
    }
    a.font = uint16_t(SSFontDex(ctx, &f));
    a.own |= ATTR_OWN_FONT;
  }
  if (s.given & ASET_ALIGN) {
    uint8_t cur = uint8_t(alignOf(ctx, index));
    // The three fields are merged one by one, so a set can change the horizontal alignment and
    // keep the vertical one with 7.
    cur = mergeBits(cur, (s.align >> 3) & 7, 7, 3);
    cur = mergeBits(cur, s.align & 7, 7, 0);
    cur = mergeBits(cur, (s.align >> 6) & 3, 3, 6);
    a.align = cur;
    a.own |= ATTR_OWN_ALIGN;
  }
  if (s.given & ASET_COLOR) {
    // Colour has no "keep" value; leaving ASET_COLOR out is the way to retain it. The same holds
    // for protection and visibility below.
    a.color = s.color;
    a.own |= ATTR_OWN_COLOR;
  }
  if (s.given & ASET_PROT) {
    a.settings = uint8_t((a.settings & 0x3F) | (s.settings & 0xC0));
    a.own |= ATTR_OWN_PROT;
  }
  if (s.given & ASET_VISIB) {
    a.settings = uint8_t((a.settings & ~0x30) | (s.settings & 0x30));
    a.own |= ATTR_OWN_VISIB;
  }
  if (s.given & ASET_BORDER) {
    BorderRecord b = *borderOf(ctx, index);
    // A side is kept only when all four of its bytes are 255. If just some are, the whole side is
    // replaced, those bytes included. The shade parts are tested singly.
    static constexpr BorderSide keep{255, 255, 255, 255};
    for (int i = 0; i < 4; ++i)
      if (std::memcmp(&s.border.side[i], &keep, sizeof keep) != 0) b.side[i] = s.border.side[i];
    if (s.border.shade.pattern != 255) b.shade.pattern = s.border.shade.pattern;
    if (s.border.shade.fg != 255) b.shade.fg = s.border.shade.fg;
    if (s.border.shade.bg != 255) b.shade.bg = s.border.shade.bg;
    a.border = uint16_t(SSBorderDex(ctx, &b));
    a.own |= ATTR_OWN_BORDER;
  }
  return SSAttrDex(ctx, &a);
}

// Lays the parts that record a owns over record b. Parts a merely inherits are not passed on, so b
// keeps its own there: a with its own font and b with its own style give a record owning both.
int ssMergedDex(SSX* ctx, int a, int b) {
  const AttrRecord* r = AttrAt(ctx, a);
  if (!r) return b;
  AttrSet s{};
  if (r->own & ATTR_OWN_FONT) {
    s.font = *FontAt(ctx, r->font);
    s.given |= ASET_FONT;
  }
  if (r->own & ATTR_OWN_STYLE) {
    s.style = *StyleAt(ctx, r->style);
    s.given |= ASET_STYLE;
  }
  if (r->own & ATTR_OWN_BORDER) {
    s.border = *BorderAt(ctx, r->border);
    s.given |= ASET_BORDER;
  }
  if (r->own & ATTR_OWN_COLOR) {
    s.color = r->color;
    s.given |= ASET_COLOR;
  }
  if (r->own & ATTR_OWN_ALIGN) {
    s.align = r->align;
    s.given |= ASET_ALIGN;
  }
  if (r->own & ATTR_OWN_VISIB) {
    // Or-ed into a byte that starts at zero, because visibility and protection may both be added.
    s.settings |= r->settings & 0x30;
    s.given |= ASET_VISIB;
  }
  if (r->own & ATTR_OWN_PROT) {
    s.settings |= r->settings & 0xC0;
    s.given |= ASET_PROT;
  }
  return ssMergedAttrDex(ctx, &s, b);
}

void ssSetRngAllAttrs(SSX* ctx, const Rng* r, const AttrSet* set) {
  for (int s = r->sheet1; s <= r->sheet2; ++s)
    for (int row = r->row1; row <= r->row2; ++row)
      for (int col = r->col1; col <= r->col2; ++col) {
        Coord at{row, int16_t(col), int16_t(s)};
        if (uint32_t id = GetCell(ctx, col, row, s)) {
          // The note is taken before the number is overwritten, so it sees the cell's former
          // state.
          NoteCell(ctx, &at, CellPtr(ctx, id));
          int dex = ssMergedAttrDex(ctx, set, CellPtr(ctx, id)->attr);
          CellPtr(ctx, id)->attr = uint16_t(dex);
          SetChanged(ctx, id, -1);
        } else {
          // The null cell tells the journal that nothing stood here before.
          NoteCell(ctx, &at, nullptr);
          // An empty position starts from the number that applies to it as an empty cell, so that
          // formatting stays under the new parts. A cell is then added for every such position,
          // which makes large empty ranges costly.
          int dex = ssMergedAttrDex(ctx, set, getAttrDexForEmptyCell(ctx, &at, 0));
          addCellToRowList(ctx, nullptr, s, row, col, dex);
        }
      }
}

int getBorderDex(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  // Reads the border number stored in the cell's record even if the record does not own it.
  // SS_GET_CELL_BRDR_DEX is the one that follows the default.
  const AttrRecord* r = c ? AttrAt(ctx, c->attr) : nullptr;
  return r ? r->border : 0;
}

// ---- accessors -----------------------------------------------------------------------

namespace {
int cellIndex(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  // A missing cell reads as the plain record, which owns nothing, so its parts come from record 1.
  return c ? c->attr : ctx->defaultAttr;
}
}  // namespace

// Makes four readers of one value: by attribute number, by cell pointer, by cell id and for the
// document default. STYLE yields SS_GET_STYLE_DEX, SS_GET_CELL_STYLE_CP, SS_GET_CELL_STYLE and
// SS_GET_DEF_STYLE. The last three all go through the first, so inheritance is handled in one
// place.
#define SS_ATTR_DEFINE(V, T, EXPR)                                                         \
  T SS_GET_##V##_DEX(SSX* ctx, int index) { return EXPR; }                                \
  T SS_GET_CELL_##V##_CP(SSX* ctx, const CellObj* cell) { return SS_GET_##V##_DEX(ctx, cell->attr); } \
  T SS_GET_CELL_##V(SSX* ctx, uint32_t cellId) { return SS_GET_##V##_DEX(ctx, cellIndex(ctx, cellId)); } \
  T SS_GET_DEF_##V(SSX* ctx) { return SS_GET_##V##_DEX(ctx, 1); }

// The readers that return pointers point into the pool or at a static zeroed record, so the caller
// must not free them and must not keep them beyond TossAttrPool.
SS_ATTR_DEFINE(STYLE, int, styleOf(ctx, index)->code)
SS_ATTR_DEFINE(PREC, int, styleOf(ctx, index)->prec)
SS_ATTR_DEFINE(STYLE_INFO, const StyleRecord*, styleOf(ctx, index))
SS_ATTR_DEFINE(FACE, int, fontOf(ctx, index)->face)
SS_ATTR_DEFINE(FSIZE, int, fontOf(ctx, index)->size)
SS_ATTR_DEFINE(BOLD, int, fontOf(ctx, index)->style & 3)
SS_ATTR_DEFINE(ITALIC, int, (fontOf(ctx, index)->style >> 2) & 3)
SS_ATTR_DEFINE(ULINE, int, (fontOf(ctx, index)->style >> 4) & 7)
SS_ATTR_DEFINE(FONT_INFO, const FontRecord*, fontOf(ctx, index))
SS_ATTR_DEFINE(BORDERS, const BorderSide*, borderOf(ctx, index)->side)
SS_ATTR_DEFINE(SHADES, const ShadeRecord*, &borderOf(ctx, index)->shade)
SS_ATTR_DEFINE(COLOR, int, colorOf(ctx, index))
SS_ATTR_DEFINE(HALIGN, int, (alignOf(ctx, index) >> 3) & 7)
SS_ATTR_DEFINE(VALIGN, int, alignOf(ctx, index) & 7)
SS_ATTR_DEFINE(WRAP_TEXT, int, (alignOf(ctx, index) >> 6) & 3)
SS_ATTR_DEFINE(VISIB, int, (settingsOf(ctx, index, ATTR_OWN_VISIB) >> 4) & 3)
SS_ATTR_DEFINE(PROT, int, (settingsOf(ctx, index, ATTR_OWN_PROT) >> 6) & 3)
#undef SS_ATTR_DEFINE

int SS_GET_CELL_STYLE_DEX(SSX* ctx, int index) { return SS_GET_STYLE_DEX(ctx, index); }
int SS_GET_DEF_NUM_STYLE(SSX* ctx) { return SS_GET_DEF_STYLE(ctx); }
int SS_GET_DEF_NUM_PREC(SSX* ctx) { return SS_GET_DEF_PREC(ctx); }
const StyleRecord* SS_GET_DEF_NUM_STYLE_INFO(SSX* ctx) { return SS_GET_DEF_STYLE_INFO(ctx); }
const BorderSide* SS_GET_CELL_BORDERS_DEX(SSX* ctx, int index) { return SS_GET_BORDERS_DEX(ctx, index); }
const ShadeRecord* SS_GET_CELL_SHADES_DEX(SSX* ctx, int index) { return SS_GET_SHADES_DEX(ctx, index); }
const BorderRecord* SS_GET_CELL_BORDERS_INFO_CP(SSX* ctx, const CellObj* cell) { return borderOf(ctx, cell->attr); }
const BorderRecord* SS_GET_CELL_BORDER_INFO_CP(SSX* ctx, const CellObj* cell) { return borderOf(ctx, cell->attr); }

int SS_GET_CELL_BRDR_DEX(SSX* ctx, int index) {
  // Resolves the default first, so a record without its own border reports the default record's
  // border number.
  const AttrRecord* r = partRec(ctx, index, ATTR_OWN_BORDER);
  return r ? r->border : 0;
}
int SS_GET_CELL_BRDR_DEX_CID(SSX* ctx, uint32_t cellId) { return SS_GET_CELL_BRDR_DEX(ctx, cellIndex(ctx, cellId)); }

int SS_GET_CELL_DISP_HALIGN_CP(SSX* ctx, const CellObj* cell) {
  // Alignment 0 means none was chosen; the document's alignment for text or for other values then
  // applies, by the kind of the cell.
  int h = SS_GET_CELL_HALIGN_CP(ctx, cell);
  if (h) return h;
  bool text = cell->kind == SS_KIND_FORM_TEXT || (cell->kind >= SS_KIND_TEXT && cell->kind <= SS_KIND_FILE_TEXT2);
  return text ? ctx->doc->textAlign : ctx->doc->numAlign;
}

int SS_GET_DEF_FG_COLOR(SSX* ctx) { return ctx->doc->fgColor; }
int SS_GET_DEF_BG_COLOR(SSX* ctx) { return ctx->doc->bgColor; }

namespace {
int ownFlag(SSX* ctx, const CellObj* cell, uint8_t bit) {
  // Looks at the cell's record alone and not at its base, so inherited parts answer 0.
  const AttrRecord* r = AttrAt(ctx, cell->attr);
  return r && (r->own & bit) ? 1 : 0;
}
}  // namespace
int SS_CELL_HAS_LOCAL_STYLE(SSX* ctx, const CellObj* cell) { return ownFlag(ctx, cell, ATTR_OWN_STYLE); }
int SS_CELL_HAS_LOCAL_FONT(SSX* ctx, const CellObj* cell) { return ownFlag(ctx, cell, ATTR_OWN_FONT); }
int SS_CELL_HAS_LOCAL_COLOR(SSX* ctx, const CellObj* cell) { return ownFlag(ctx, cell, ATTR_OWN_COLOR); }
int SS_CELL_HAS_LOCAL_ALIGN(SSX* ctx, const CellObj* cell) { return ownFlag(ctx, cell, ATTR_OWN_ALIGN); }
int SS_CELL_HAS_LOCAL_PROT(SSX* ctx, const CellObj* cell) { return ownFlag(ctx, cell, ATTR_OWN_PROT); }
int SS_CELL_HAS_LOCAL_VISIB(SSX* ctx, const CellObj* cell) { return ownFlag(ctx, cell, ATTR_OWN_VISIB); }

// ---- file support ----------------------------------------------------------------------

void ssGetCellAttrsForDump(SSX* ctx, CellAttrs* out, int index) {
  // Everything is preset first, since a part the record does not own is left as set here. The
  // number style is the exception and is written either way.
  ssInitAllCellAttrs(ctx, out);
  const AttrRecord* r = AttrAt(ctx, index);
  if (!r) return;
  if (r->own & ATTR_OWN_STYLE) {
    const StyleRecord* st = StyleAt(ctx, r->style);
    out->numStyle = st ? st->code : 11;
    out->precision = st ? st->prec : 15;
  } else {
    out->numStyle = 11;
    out->precision = 15;
  }
  if (r->own & ATTR_OWN_ALIGN) {
    out->hAlign = (r->align >> 3) & 7;
    out->wrap = (r->align >> 6) & 3;
    out->vAlign = r->align & 7;
  }
  if (r->own & ATTR_OWN_VISIB) out->hidden = (r->settings >> 4) & 3;
  if (r->own & ATTR_OWN_PROT) out->protect = (r->settings >> 6) & 3;
  if ((r->own & ATTR_OWN_FONT) && FontAt(ctx, r->font)) {
    // The copy in out is edited below; the pooled font stays as it is.
    out->font = *FontAt(ctx, r->font);
    // A cell font of the document's size leaves the size to the default.
    if (!(r->own & ATTR_DEFAULT_REC) && out->font.size == ctx->doc->pointSize) out->font.size = 255;
  }
  if (r->own & ATTR_OWN_COLOR) out->color = r->color;
  if ((r->own & ATTR_OWN_BORDER) && BorderAt(ctx, r->border)) out->borders = *BorderAt(ctx, r->border);
}

namespace {

void markUsed(std::vector<uint8_t>& used, int index) {
  // Numbers outside the table are ignored, so a stray one in a cell or format cannot write past
  // the vector.
  if (index >= 0 && size_t(index) < used.size()) used[size_t(index)] = 1;
}

void markFormats(SSX* ctx, std::vector<uint8_t>& used, const PlateFormats* f) {
  for (RowColBucket* const* half : {f->rows, f->cols})
    for (int i = 0; i < ROWCOL_BUCKETS; ++i) {
      const RowColBucket* b = half[i];
      if (!b) continue;
      // The low 15 bits of countSorted are the number of entries; the top bit is not part of it.
      for (int k = 0; k < (b->countSorted & 0x7FFF); ++k) {
        const RowColFormat& e = b->entries[k];
        markUsed(used, e.attr);
        // In these lists 0 is skipped and 1 stands for ctx->defaultAttr, so it marks that record
        // and not record 1.
        for (int c = 0; c < e.listCount; ++c)
          if (e.list[c]) markUsed(used, e.list[c] == 1 ? ctx->defaultAttr : e.list[c]);
      }
    }
}

}  // namespace

// Builds a renumbering of the attribute records for writing, in two passes: mark what cells and
// row or column formats use, then number the marked ones in order. The pool itself is not changed.
// The result is the count of all records, used or not, and 0 when the table cannot be allocated.
int ssShrinkAttrTableForDump(SSX* ctx) {
  const int count = ctx->attrPool.attrs.count;
  std::vector<uint8_t> used(size_t(count), 0);
  // Records 0 and 1 are kept even if no cell uses them; coming first, they also keep their
  // numbers.
  markUsed(used, 0);
  markUsed(used, 1);
  const SSDoc* d = ctx->doc;
  for (int s = 0; s < d->nPlates && s <= d->maxSheet; ++s) {
    zArrayHdr* plate = ArrayHdr(ctx, d->sheets[s]);
    if (!plate) continue;
    // Limited both by what the plate holds and by the used area, so rows beyond maxRow do not keep
    // a record alive.
    const int rows = std::min(plate->count, d->maxRow + 1);
    for (int row = 0; row < rows; ++row) {
      zArrayHdr* rh = ArrayHdr(ctx, ArrayIds(plate)[row]);
      if (!rh) continue;
      const int cols = std::min(rh->count, d->maxCol + 1);
      for (int col = 0; col < cols; ++col)
        if (const CellObj* c = CellPtr(ctx, ArrayIds(rh)[col])) markUsed(used, c->attr);
    }
    if (d->plates[s].formats) markFormats(ctx, used, d->plates[s].formats);
  }
  TaskFree(ctx->om.heap, ctx->shrinkTable);
  // Two words per record: its old number, then a used bit with the new number above it. With 0, 1
  // and 3 used out of four, the second words are 1, 3, 0 and 5, so record 3 is renumbered 2.
  ctx->shrinkTable = static_cast<uint32_t*>(TaskCalloc(ctx->om.heap, size_t(count) * 2, sizeof(uint32_t)));
  if (!ctx->shrinkTable) return 0;
  uint32_t number = 0;
  for (int i = 0; i < count; ++i) {
    ctx->shrinkTable[2 * i] = uint32_t(i);
    if (used[size_t(i)]) ctx->shrinkTable[2 * i + 1] = 1u | (number++ << 1);
  }
  return count;
}
