// Things from another document: every reference to the source's tables (colours,
// fonts, fills, gradients, callbacks, tags, image colour maps, links and embeds)
// rewritten to name an equal entry of the target, added when the target lacks it.
#include "gemerge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "gedraw.h"
#include "gefills.h"
#include "gemarks.h"
#include "gehooks.h"

namespace {

// mergeGE raises this bit while it adds its copies and then puts back the state it found.
constexpr uint8_t kDeferDraw = 0x08;  // stateFlags: drawing waits for the repaint

// These words of an attribute hold indexes into the document map, cmaps[0]. A colour word left out
// of this list would keep the source's index, which names another colour in the target.
constexpr int kColourWords[6] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR, TA_PARA0 + 5};
constexpr int kFontWords[2] = {TA_FONT, TA_PARA0 + 6};

// While a paint list is merged, each source colour, font, fill and gradient is looked
// up in the target once: the answers for a source and target pair are kept here.
struct MergeMemo {
  GE* source;
  GE* target;
  // Each table is indexed by the source's index and holds the target's index, with -1 for one not
  // looked up yet.
  std::vector<int> colours, fonts, fills, grads;
};
// Points at a local of mergeGE and is null outside its copying loop, so each way out of mergeGE
// after setting it has to clear it.
MergeMemo* memo = nullptr;

// The member pointer picks which of the four tables is used. With index 7 and an empty table, the
// table grows to eight entries of -1, lookUp runs, and slot 7 keeps its answer for the next thing.
// lookUp must not come back here for the same table, because a resize would leave slot dangling.
template <class F>
int remembered(GE* source, GE* target, std::vector<int> MergeMemo::*table, int index, F lookUp) {
  // Without a memo, or for another pair of documents, the lookup simply runs each time.
  if (!memo || memo->source != source || memo->target != target || index < 0) return lookUp();
  std::vector<int>& known = memo->*table;
  if (size_t(index) >= known.size()) known.resize(size_t(index) + 1, -1);
  int& slot = known[size_t(index)];
  // A negative answer is not taken as known, so the next request for that index looks it up again.
  if (slot < 0) slot = lookUp();
  return slot;
}

// The copy belongs to the given document and includes the end zero. The text must not be null; the
// result is null when the allocation fails.
char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}


// The type word decides which table the index word refers to: 1 the named fills, 6 the gradients.
// With another type the index word is left alone. mergeAttr uses this for the fill and the line
// alike.
void mergeFillReference(GE* source, GE* target, ThingAttr* a, int typeWord, int indexWord) {
  if (!taIsSet(*a, typeWord)) return;
  const int type = a->w[typeWord];
  const int index = a->w[indexWord];
  if (type == 1 && source->fillCount > 0)
    a->w[indexWord] = remembered(source, target, &MergeMemo::fills, index, [&] { return mergeFill(source, target, index); });
  if (type == 6 && source->gradCount > 0)
    a->w[indexWord] =
        remembered(source, target, &MergeMemo::grads, index, [&] { return mergeGradient(source, target, index); });
}

// Callback numbers start at 1, so index 3 reads callbacks[2], and a match in the target's slot 4
// gives 5. Numbers outside the source's table come back unchanged.
int mergeCallback(GE* source, GE* target, int index) {
  if (index <= 0 || index > source->callbackCount) return index;
  const char* name = source->callbacks[index - 1].name ? source->callbacks[index - 1].name : "";
  for (int i = 0; i < target->callbackCount; i++)
    if (target->callbacks[i].name && std::strcmp(target->callbacks[i].name, name) == 0) return i + 1;
  // The record carries the name only: its macro is defined again in the target.
  GeCallback* added = geGrowTable(target, target->callbacks, target->callbackCount);
  // 0 is no callback number, so a thing whose callback could not be added ends up without one.
  if (!added) return 0;
  added->name = copyText(target, name);
  return target->callbackCount;
}

// Tags are numbered from 0, unlike callbacks. An entry's texts form a list ended by a null
// pointer.
int mergeTag(GE* source, GE* target, int index) {
  if (index < 0 || index >= source->tagCount) return index;
  char** names = source->tags[index].texts;
  for (int i = 0; i < target->tagCount; i++) {
    char** have = target->tags[i].texts;
    bool match = true;
    // The comparison runs to the end of the target's list. An entry added below, which holds the
    // first text alone, is therefore found again when the same source tag comes up a second time.
    for (int k = 0; match && have && have[k]; k++) match = names && names[k] && std::strcmp(have[k], names[k]) == 0;
    if (match) return i;
  }
  GeTag* added = geGrowTable(target, target->tags, target->tagCount);
  if (!added) return 0;
  // Room for one text and the null that ends the list.
  added->texts = static_cast<char**>(gloc(target, 2 * sizeof(char*)));
  if (added->texts) {
    added->texts[0] = copyText(target, names && names[0] ? names[0] : "");
    added->texts[1] = nullptr;
  }
  return target->tagCount - 1;
}

}  // namespace

// Zoom is counted in thousandths, and 0 is read as 1000. With zoomX 2000, a window 800 wide and
// viewX 100, half the window covers 200 document units and x becomes 300.
int geGetCenter(GE* ge, int* x, int* y) {
  const long double zx = ge->zoomX ? ge->zoomX : 1000, zy = ge->zoomY ? ge->zoomY : 1000;
  *x = int(1000.0L / zx * (ge->winRect[2] - ge->winRect[0]) * 0.5L + ge->viewX);
  *y = int(1000.0L / zy * (ge->winRect[3] - ge->winRect[1]) * 0.5L + ge->viewY);
  return 0;
}

int mergeColor(GE*, GE* target, const NamedColor* entry) {
  // The reference below needs cmaps[0] to exist.
  if (target->cmapCount == 0) geEnsureDocumentMap(target);
  cmap& map = target->cmaps[0];
  // The transparency bit is part of the key, so it is masked off to compare the colour values and
  // compared on its own after that.
  const bool transparent = entry->key & kColorTransparent;
  for (int i = 0; i < map.count; i++) {
    const NamedColor& c = map.entries[i];
    if ((c.key & ~kColorTransparent) != (entry->key & ~kColorTransparent)) continue;
    if (bool(c.key & kColorTransparent) != transparent) continue;
    // Two transparent entries of the same value count as equal whatever their CMYK bytes are.
    if (!transparent && (c.cyan != entry->cyan || c.magenta != entry->magenta || c.yellow != entry->yellow ||
                         c.black != entry->black))
      continue;
    return i;
  }
  const int added = loadCmapEntry(target, &map, entry->name, transparent, entry->key & ~kColorTransparent,
                                  entry->cyan, entry->magenta, entry->yellow, entry->black);
  // A failed addition falls back to entry 0, so callers can store the result without checking it.
  return added < 0 ? 0 : added;
}

// Does nothing when a map exists. The map added here is the first one and so becomes cmaps[0], the
// map that mergeColor fills.
void geEnsureDocumentMap(GE* ge) {
  if (ge->cmapCount > 0) return;
  cmap empty{0, nullptr};
  addCmap(ge, &empty);
}

// Brings the colours over without reporting their new indexes. A null map adds nothing.
int mergeCmap(GE* source, GE* target, const cmap* map) {
  for (int i = 0; map && i < map->count; i++) mergeColor(source, target, &map->entries[i]);
  return 0;
}

int mergeFill(GE* source, GE* target, int index) {
  // mergeFillReference and grMergeColorScheme pass their index words on unchecked, so the range is
  // tested here, and an index outside it is handed back as it came.
  if (index < 0 || index >= source->fillCount) return index;
  const GeNamedFill& f = source->fills[index];
  // A fill's own colour map goes along when its depth is above 0 and its number lies from 1 up to
  // the last map. Number 0, the document map, is passed as null.
  const cmap* map = f.depth > 0 && f.cmapNumber > 0 && f.cmapNumber < source->cmapCount ? &source->cmaps[f.cmapNumber]
                                                                                        : nullptr;
  return getUDFill(target, &f, map);
}

int mergeGradient(GE* source, GE* target, int index) {
  if (index < 0 || index >= source->gradCount) return index;
  return getUDGrad(target, &source->grads[index]);
}

void grMergeColorScheme(GE* source, const Page* from, GE* target, Page* to) {
  // At least one source colour is required, because the clamp below needs a valid last index.
  if (!from || !to || source->cmapCount < 1 || source->cmaps[0].count < 1) return;
  geEnsureDocumentMap(target);
  const cmap& map = source->cmaps[0];
  // Every index is read within the source's document map.
  auto colour = [&](int32_t c) {
    // With a map of ten colours, index 12 is read as 9 and index -1 as 0.
    return mergeColor(source, target, &map.entries[std::clamp<int32_t>(c, 0, map.count - 1)]);
  };
  const ColorScheme& s = from->scheme;
  ColorScheme& d = to->scheme;
  // The first 24 entries are colour indexes. colors[24] is not one: it holds the number of custom
  // colours.
  for (int w = 0; w < 24; w++) d.colors[w] = colour(s.colors[w]);
  d.extraFg = colour(s.extraFg);
  d.extraBg = colour(s.extraBg);
  // The old custom colours go and the count drops to 0 before the new array is asked for, so a
  // failed allocation leaves an empty set and not a count without an array.
  gfree(target, d.custom);
  d.custom = nullptr;
  d.colors[24] = 0;
  if (s.custom && s.colors[24] > 0) {
    d.custom = static_cast<int32_t*>(gloc(target, sizeof(int32_t) * size_t(s.colors[24])));
    if (d.custom) {
      for (int i = 0; i < s.colors[24]; i++) d.custom[i] = colour(s.custom[i]);
      d.colors[24] = s.colors[24];
    }
  }
  // The page's background fill: a named fill or gradient of the source becomes the
  // target's equal, its colours the target's.
  const int32_t* b = from->backgroundWords;
  to->backgroundWords[1] = b[1];
  // Word 1 is the fill type and word 0 the index it applies to, with the same types 1 and 6 as in
  // an attribute. Other types keep word 0 as it is.
  to->backgroundWords[0] = b[1] == 1 && source->fillCount > 0   ? mergeFill(source, target, b[0])
                           : b[1] == 6 && source->gradCount > 0 ? mergeGradient(source, target, b[0])
                                                                : b[0];
  to->backgroundWords[2] = colour(b[2]);
  to->backgroundWords[3] = colour(b[3]);
}

int mergeLink(GE* source, GE* target, int index) {
  if (index < 0 || index >= source->linkCount) return -1;
  Link* added = geGrowTable(target, target->links, target->linkCount);
  if (!added) return -1;
  const Link& from = source->links[index];
  if (from.name) added->name = copyText(target, from.name);
  grCopyInsetObjectInfo(target, added, &from);
  return target->linkCount - 1;
}

// Works like mergeLink, with the embed's own words copied as a block first.
int mergeEmbed(GE* source, GE* target, int index) {
  if (index < 0 || index >= source->embedCount) return -1;
  Embed* added = geGrowTable(target, target->embeds, target->embedCount);
  if (!added) return -1;
  const Embed& from = source->embeds[index];
  std::memcpy(added->words, from.words, sizeof added->words);
  if (from.link.name) {
    added->link.name = copyText(target, from.link.name);
    // words[0] holds the length of the name without its end zero.
    added->words[0] = int32_t(std::strlen(from.link.name));
  }
  grCopyInsetObjectInfo(target, &added->link, &from.link);
  return target->embedCount - 1;
}

int mergeBuildInfo(GE* source, GE* target, BuildInfo* build) {
  if (!build) return 0;
  // The sound of a build step: its link or embed entry (index + 1) comes along.
  const int kind = (build->media.flags >> 1) & 0x03;
  int added = -1;
  if (kind == 1) added = mergeLink(source, target, build->media.index - 1);
  else if (kind == 2) added = mergeEmbed(source, target, build->media.index - 1);
  else return 0;
  // Index 3 reads entry 2 of the source; if the copy becomes entry 5 of the target, 6 is stored. A
  // failed merge gives -1, which turns into 0, no sound.
  build->media.index = added + 1;
  return 0;
}

// Rewrites the words that are set, in place. It must run once per copy: after the first pass the
// words hold target indexes, and a second pass would read them as source indexes.
int mergeAttr(GE* source, GE* target, ThingAttr* a) {
  if (source->cmapCount > 0)
    for (int w : kColourWords) {
      if (!taIsSet(*a, w)) continue;
      const cmap& map = source->cmaps[0];
      const int c = a->w[w];
      // An index outside the source's map has no colour to look up and stays as it is.
      if (c >= 0 && c < map.count)
        a->w[w] = remembered(source, target, &MergeMemo::colours, c, [&] { return mergeColor(source, target, &map.entries[c]); });
    }
  if (source->fontCount > 0)
    for (int w : kFontWords)
      if (const int f = a->w[w]; taIsSet(*a, w) && f >= 0 && f < source->fontCount && source->fonts[f])
        a->w[w] = remembered(source, target, &MergeMemo::fonts, f, [&] { return GetFontIndex(target, source->fonts[f]); });
  mergeFillReference(source, target, a, TA_FILL_TYPE, TA_FILL_PAT);
  mergeFillReference(source, target, a, TA_LINE_TYPE, TA_LINE_PAT);
  // Callbacks and tags are compared by their texts each time, without the memo.
  if (taIsSet(*a, TA_CBACK) && source->callbackCount > 0 && a->w[TA_CBACK] > 0)
    a->w[TA_CBACK] = mergeCallback(source, target, a->w[TA_CBACK]);
  if (taIsSet(*a, TA_TAG) && source->tagCount > 0) a->w[TA_TAG] = mergeTag(source, target, a->w[TA_TAG]);
  return 0;
}

namespace {

// A merged copy with the source thing it was copied from (null when not known),
// walked side by side: a copy does not keep the table a placeholder's sound comes
// from, so that two things never release one entry, and the merge takes it from
// the source.
int mergeInto(GE* source, GE* target, thing* t, const thing* from) {
  geEnsureDocumentMap(target);
  if (!t) return 0;
  // Things of different kinds have no matching parts, so the walk goes on without the source.
  if (from && from->kind != t->kind) from = nullptr;
  if (GroupData* g = geMembers(t)) {
    const GroupData* f = from ? geMembers(const_cast<thing*>(from)) : nullptr;
    for (int i = 0; i < g->count; i++)
      mergeInto(source, target, g->members[i], f && i < f->count ? f->members[i] : nullptr);
  } else if (t->kind == TEXTBOX || t->kind == STXTBOX) {
    auto* box = static_cast<TextboxData*>(t->data);
    const auto* f = from ? static_cast<const TextboxData*>(from->data) : nullptr;
    for (int i = 0; box && i < box->childCount; i++)
      mergeInto(source, target, box->children[i], f && i < f->childCount ? f->children[i] : nullptr);
  } else if (TemplateData* p = gePlaceholder(t)) {
    const TemplateData* f = gePlaceholder(from);
    // The kind of sound is read from these flags, so they have to be in place before
    // mergeBuildInfo runs.
    if (p->build && f && f->build) p->build->media.flags = f->build->media.flags;
    mergeBuildInfo(source, target, p->build);
    if (p->part) {
      mergeInto(source, target, p->part, f ? f->part : nullptr);
      t->chartRef = p->part->chartRef;
    }
  } else if (t->kind == IMAGE) {
    auto* img = static_cast<ImageData*>(t->data);
    // An image's own map is copied whole and appended, without a search for an equal one. Number 0
    // is left alone.
    if (img && img->cmapNumber > 0 && img->cmapNumber < source->cmapCount) {
      cmap copy{0, nullptr};
      copyCmap(target, &source->cmaps[img->cmapNumber], &copy);
      img->cmapNumber = addCmap(target, &copy);
    }
  } else if (t->kind == INSET) {
    auto* inset = static_cast<InsetData*>(t->data);
    // The kind sits in bits 6 to 8: flags 0x40 mean a link, 0x80 an embed. The index counts from 0
    // here, unlike the one in a build record, and becomes -1 when the merge fails.
    const int kind = inset ? (inset->flags >> 6) & 0x07 : 0;
    if (kind == 1) inset->index = mergeLink(source, target, inset->index);
    if (kind == 2) inset->index = mergeEmbed(source, target, inset->index);
  }
  mergeAttr(source, target, &t->attr);
  if (t->chartRef) t->chartRef = geHooks().mergeChart(source, target, t);
  t->layer = 0;
  return 0;
}


}  // namespace

int mergeThing(GE* source, GE* target, thing* t) { return mergeInto(source, target, t, nullptr); }

// The target comes first here and dy before dx, the reverse of the other merge functions.
int mergeGE(GE* target, GE* source, int dy, int dx, int centre, int noMark, int noUndo) {
  gfree(target, target->pendingTextAttrs);
  target->pendingTextAttrs = nullptr;
  thing* from = source->paintList;
  GroupData* g = geMembers(from);
  // Both paint lists must be groups, else nothing is merged.
  if (!g || !geMembers(target->paintList)) return 0;
  if (centre) {
    calcExtents(source, from);
    int cx = 0, cy = 0;
    geGetCenter(target, &cx, &cy);
    const Extent& e = from->extent;
    // The distance from the middle of the source's extent to the middle of the window is added to
    // the shift. An extent from 100 to 300 and a window centre of 500 add 300.
    dx += cx - (e.left + (e.right - e.left) / 2);
    dy += cy - (e.top + (e.bottom - e.top) / 2);
  }
  // A text being edited takes the source's texts, whose boxes then stay behind.
  const bool divert = target->activeText != nullptr;
  if (divert) geHooks().geXferInDivertText(target, source);
  MergeMemo known{source, target, {}, {}, {}, {}};
  memo = &known;
  // The paint list grows once for all the copies; they go last, in order.
  GroupData* list = geMembers(target->paintList);
  // Sized for the case that each source member is copied. Members skipped below just leave spare
  // room, since count grows with the copies made.
  auto* grown = static_cast<thing**>(regloc(target, list->members, sizeof(thing*) * size_t(list->count + g->count)));
  if (!grown) {
    memo = nullptr;
    return 0;
  }
  list->members = grown;
  const int first = list->count;
  // The caller may have deferred drawing already, so the earlier state of the bit is kept and
  // restored.
  const uint8_t deferred = target->stateFlags & kDeferDraw;
  target->stateFlags |= kDeferDraw;
  for (int i = 0; i < g->count; i++) {
    if (!g->members[i]) continue;
    if (divert && (g->members[i]->kind == TEXTBOX || g->members[i]->kind == STXTBOX)) continue;
    thing* copy = tCopy(target, g->members[i], 1, 0, 0, 0);
    if (!copy) continue;
    // Must come before the copy is drawn, as until then its words still hold the source's indexes.
    mergeInto(source, target, copy, g->members[i]);
    if (dx || dy) shiftThing(target, copy, dx, dy);
    list->members[list->count++] = copy;
    setSHOWN(target, copy);
    drawPart(target, copy, 0);
    if (!noUndo) addThingToUndoList(target, 1, nullptr);
  }
  memo = nullptr;
  calcExtents(target, target->paintList);
  target->stateFlags = uint8_t((target->stateFlags & ~kDeferDraw) | deferred);
  doPicture(target, 0);
  target->fileRec.modFlags |= kGeModified;
  // The merged things come in marked, ready to be moved as one.
  if (!noMark)
    for (int i = first; i < list->count; i++) markPart(target, list->members[i], 1, 1);
  return 0;
}

int mergeUDPart(GE* source, GE* target, int index) {
  if (index < 0 || index >= source->udoCount) return -1;
  const UserObject& from = source->udos[index];
  UserObject* added = geGrowTable(target, target->udos, target->udoCount);
  if (!added) return -1;
  *added = UserObject{};
  if (from.obj) {
    added->obj = tCopy(target, from.obj, 1, 0, 0, 0);
    // A null copy is accepted and leaves the part without a thing.
    mergeThing(source, target, added->obj);
  }
  added->nameLength = from.nameLength;
  // The length counts 16-bit units; one more is needed for the end zero.
  added->name = static_cast<uint16_t*>(gloc(target, sizeof(uint16_t) * size_t(from.nameLength + 1)));
  if (added->name) {
    if (from.name) std::memcpy(added->name, from.name, sizeof(uint16_t) * size_t(from.nameLength));
    added->name[from.nameLength] = 0;
  }
  // Comes last because the check needs the name in place.
  geVerifyPNameCollision(target, added);
  return target->udoCount - 1;
}
