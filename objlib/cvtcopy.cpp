// Deep and shallow copies of things along their ownership lines, and moving a thing
// with every coordinate it holds. Copies share nothing with their source except group
// members and template parts of a shallow copy, and link or embed entries.
#include <algorithm>
#include <cstring>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvvalue.h"

namespace {

// Copies plain bytes, so pointers inside the source would still be shared. Null stands alike for
// an empty source, a size of 0 and a failed allocation.
void* dup(GE* ge, const void* src, size_t n) {
  if (!src || n == 0) return nullptr;
  void* d = gloc(ge, n);
  if (d) std::memcpy(d, src, n);
  return d;
}

// Writes over d without releasing what it held, so d must not own arrays yet.
void copyPathInto(GE* ge, const path& s, path* d) {
  d->npts = s.npts;
  d->nctl = s.nctl;
  d->pts = s.npts > 0 ? static_cast<Point*>(dup(ge, s.pts, sizeof(Point) * size_t(s.npts))) : nullptr;
  d->ctl = s.nctl > 0 ? static_cast<Point*>(dup(ge, s.ctl, sizeof(Point) * size_t(s.nctl))) : nullptr;
}

// Children are copied deep whatever was asked of the parent, so a shallow copy of a text box still
// owns its texts.
thing* copyChild(GE* ge, const thing* t, int newMap, int keepId, int links) {
  return t ? tCopy(ge, t, 1, newMap, keepId, links) : nullptr;
}

int32_t moved(int32_t v, int d) { return int32_t(int64_t(v) + d); }

void shiftPath(path* p, int dx, int dy) {
  for (int i = 0; i < p->npts; i++) p->pts[i] = {moved(p->pts[i].x, dx), moved(p->pts[i].y, dy)};
  for (int i = 0; i < p->nctl; i++) p->ctl[i] = {moved(p->ctl[i].x, dx), moved(p->ctl[i].y, dy)};
}

void shiftBox(Extent* e, int dx, int dy) {
  *e = {moved(e->left, dx), moved(e->top, dy), moved(e->right, dx), moved(e->bottom, dy)};
}

}  // namespace

path* copyPaths(GE* ge, int count, const path* paths) {
  if (count <= 0 || !paths) return nullptr;
  auto* out = static_cast<path*>(gloc(ge, sizeof(path) * size_t(count)));
  if (!out) return nullptr;
  for (int i = 0; i < count; i++) copyPathInto(ge, paths[i], &out[i]);
  return out;
}

void copyImageData(GE* ge, const ImageData* s, ImageData* d) {
  d->height = s->height;
  d->width = s->width;
  d->depth = s->depth;
  d->rowBytes = s->rowBytes;
  d->maskRowBytes = s->maskRowBytes;
  // A height or row width below zero counts as zero, which gives no array instead of a huge size.
  // Ten rows of 24 bytes copy 240.
  const size_t rows = s->height > 0 ? size_t(s->height) : 0;
  d->pixels = static_cast<uint8_t*>(dup(ge, s->pixels, rows * size_t(s->rowBytes > 0 ? s->rowBytes : 0)));
  d->mask = static_cast<uint8_t*>(dup(ge, s->mask, rows * size_t(s->maskRowBytes > 0 ? s->maskRowBytes : 0)));
  // The display images and picture handles stay with the source; copying the pointers would give
  // them two owners.
  d->displayImage[0] = d->displayImage[1] = nullptr;
  d->pictureHandle[0] = d->pictureHandle[1] = nullptr;
  d->epsText = nullptr;
  d->epsLength = s->epsLength;
  if (s->epsText && s->epsLength > 0) {
    d->epsText = static_cast<char*>(gloc(ge, size_t(s->epsLength) + 1));
    if (d->epsText) {
      std::memcpy(d->epsText, s->epsText, size_t(s->epsLength));
      d->epsText[s->epsLength] = 0;
    }
  }
}

// The copy does not own the source's link or embed entry: the table bits stay clear.
void gCopyBuildInfo(GE*, BuildInfo* d, const BuildInfo* s) {
  d->media.flags = uint8_t(s->media.flags & 1);
  d->media.index = s->media.index;
  d->flags = s->flags;
  std::memcpy(d->words, s->words, sizeof d->words);
}

thing* tCopy(GE* ge, const thing* t, int deep, int newMap, int keepId, int links) {
  if (!t) return nullptr;
  auto* n = static_cast<thing*>(gloc(ge, sizeof(thing)));
  if (!n) return nullptr;
  *n = *t;
  // The assignment above brought over the source's pointers along with its attributes, extents and
  // id. Paths and clip are cleared and the data record is made anew, so that the copy does not
  // hold on to the source's memory.
  n->paths = nullptr;
  n->npaths = 0;
  n->clip = nullptr;
  makeData(ge, n, t->kind);
  // Every kind but a region keeps a copy of its paths, so that no array is shared.
  if (t->kind != REGION) {
    n->paths = copyPaths(ge, t->npaths, t->paths);
    // The count follows the array, so a failed copy reads as a thing without paths.
    n->npaths = n->paths ? t->npaths : 0;
  }
  const void* sd = t->data;
  void* dd = n->data;
  if (sd && dd) switch (t->kind) {
      case TEXTBOX:
      case STXTBOX: {
        const auto* s = static_cast<const TextboxData*>(sd);
        auto* d = static_cast<TextboxData*>(dd);
        d->textOffsetX = s->textOffsetX;
        d->textOffsetY = s->textOffsetY;
        d->fieldWidth = s->fieldWidth;
        d->fixedX = s->fixedX;
        d->fixedY = s->fixedY;
        d->vertPlacement = s->vertPlacement;
        d->flags = s->flags & 2;
        d->tabSize = s->tabSize;
        d->tabCount = s->tabCount;
        if (s->tabCount > 0) d->tabs = static_cast<int32_t*>(dup(ge, s->tabs, sizeof(int32_t) * size_t(s->tabCount)));
        if (s->childCount > 0 && s->children) {
          d->children = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(s->childCount)));
          if (d->children) {
            d->childCount = s->childCount;
            for (int i = 0; i < s->childCount; i++) d->children[i] = copyChild(ge, s->children[i], newMap, keepId, links);
          }
        }
        copyPathInto(ge, s->bounder, &d->bounder);
        break;
      }
      case IMAGE: {
        const auto* s = static_cast<const ImageData*>(sd);
        auto* d = static_cast<ImageData*>(dd);
        copyPathInto(ge, s->corners, &d->corners);
        copyImageData(ge, s, d);
        d->cmapNumber = s->cmapNumber;
        // With newMap the image gets a copied colour map and that map's number. Number 0 and
        // numbers outside the table are kept: with four maps, 1 to 3 are copied, 0 and 4 stay as
        // they are.
        if (newMap && s->cmapNumber > 0 && s->cmapNumber < ge->cmapCount) {
          cmap fresh{0, nullptr};
          copyCmap(ge, &ge->cmaps[s->cmapNumber], &fresh);
          d->cmapNumber = addCmap(ge, &fresh);
        }
        break;
      }
      case TEXT: {
        const auto* s = static_cast<const TextData*>(sd);
        auto* d = static_cast<TextData*>(dd);
        const size_t len = s->length > 0 ? size_t(s->length) : 0;
        // Even an empty text gets an array, of one element that holds the terminator. The length
        // does not count it.
        d->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (len + 1)));
        if (d->chars) {
          if (len && s->chars) std::memcpy(d->chars, s->chars, sizeof(uint16_t) * len);
          d->chars[len] = 0;
          d->length = int32_t(len);
        }
        break;
      }
      case GROUP: {
        const auto* s = static_cast<const GroupData*>(sd);
        auto* d = static_cast<GroupData*>(dd);
        // Copying a large group takes a while.
        if (s->count > 64) gSetHourglass(ge);
        if (s->count > 0) {
          // The array belongs to the copy in either case, but in a shallow copy its entries are
          // the source's own members, so they must not be disposed through both groups.
          d->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(s->count)));
          if (!d->members) break;
          d->count = s->count;
          for (int i = 0; i < s->count; i++)
            d->members[i] = deep ? copyChild(ge, s->members[i], newMap, keepId, links) : s->members[i];
        }
        break;
      }
      case RECTANGLE: {
        auto* d = static_cast<RectData*>(dd);
        *d = *static_cast<const RectData*>(sd);
        // The struct assignment has just put the source's text box into d. copyChild reads it from
        // there and its result replaces it, so the two things do not share a text.
        d->textBox = copyChild(ge, d->textBox, newMap, keepId, links);
        break;
      }
      case ELLIPSE:
      case REGULAR_POLY: {
        auto* d = static_cast<EllData*>(dd);
        *d = *static_cast<const EllData*>(sd);
        d->textBox = copyChild(ge, d->textBox, newMap, keepId, links);
        break;
      }
      case INSET: {
        auto* d = static_cast<InsetData*>(dd);
        *d = *static_cast<const InsetData*>(sd);
        // The copy gets an entry of its own, so that disposing either leaves the other's.
        const int table = (d->flags >> 6) & 7;
        // Bits 6 to 8 of the flags name the table: 0x40 gives 1, the links, and 0x80 gives 2, the
        // embeds. When links is 0 or the entry cannot be copied, own is -1 and the copy keeps the
        // source's index, so both refer to one entry.
        const int own = !links ? -1 : table == 1 ? gCopyLink(ge, d->index) : table == 2 ? gCopyEmbed(ge, d->index) : -1;
        if (own >= 0) d->index = own;
        break;
      }
      case TEMPLATE: {
        const auto* s = static_cast<const TemplateData*>(sd);
        auto* d = static_cast<TemplateData*>(dd);
        *d = *s;
        // After the struct copy ownPath still points to the source's arrays; it is cleared before
        // arrays of its own go in.
        d->ownPath = path{};
        copyPathInto(ge, s->ownPath, &d->ownPath);
        if (deep && s->part) {
          d->part = copyChild(ge, s->part, newMap, keepId, links);
          d->rect = copyChild(ge, s->rect, newMap, keepId, links);
        }
        // Nulled first, so that a failed allocation leaves no record rather than the source's.
        d->build = nullptr;
        if (s->build) {
          d->build = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
          if (d->build) {
            std::memset(d->build, 0, sizeof(BuildInfo));
            gCopyBuildInfo(ge, d->build, s->build);
          }
        }
        break;
      }
      default: break;  // a LINE's record starts cleared
    }
  if (t->clip) {
    n->clip = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
    if (n->clip) {
      n->clip->paths = copyPaths(ge, t->clip->npaths, t->clip->paths);
      n->clip->npaths = n->clip->paths ? t->clip->npaths : 0;
    }
  }
  // Children were copied above and took their ids first: with the counter at 50, a box with two
  // texts gives them 50 and 51 and gets 52 itself. With keepId the id copied from the source
  // stays.
  if (!keepId) n->id = ge->nextThingId++;
  return n;
}

void shiftThing(GE* ge, thing* t, int dx, int dy) {
  if (!t) return;
  if (t->kind == GROUP) {
    if (auto* g = static_cast<GroupData*>(t->data))
      for (int i = 0; i < g->count; i++) shiftThing(ge, g->members[i], dx, dy);
    // The group's extents are recomputed after the members have moved; the other order would keep
    // the old place.
    calcExtents(ge, t);
    return;
  }
  if (t->kind == TEMPLATE) {
    if (auto* td = static_cast<TemplateData*>(t->data)) {
      shiftThing(ge, td->part, dx, dy);
      shiftThing(ge, td->rect, dx, dy);
    }
    return;
  }
  shiftBox(&t->extent, dx, dy);
  shiftBox(&t->bounds, dx, dy);
  for (int i = 0; t->paths && i < t->npaths; i++) shiftPath(&t->paths[i], dx, dy);
  if (t->clip)
    for (int i = 0; t->clip->paths && i < t->clip->npaths; i++) shiftPath(&t->clip->paths[i], dx, dy);
  if (!t->data) return;
  switch (t->kind) {
    case TEXTBOX:
    // The bounder holds document coordinates, since tStoreTextFrame adds the box's corner to each
    // point, so it has to move with the extents.
    case STXTBOX: shiftPath(&static_cast<TextboxData*>(t->data)->bounder, dx, dy); break;
    case IMAGE: shiftPath(&static_cast<ImageData*>(t->data)->corners, dx, dy); break;
    case INSET: shiftBox(&static_cast<InsetData*>(t->data)->area, dx, dy); break;
    default: break;
  }
}

namespace {

char* dupText(GE* ge, const char* s) { return s ? static_cast<char*>(dup(ge, s, std::strlen(s) + 1)) : nullptr; }

// A copy of a link entry with texts and inset data of its own.
void copyLinkEntry(GE* ge, Link* target, const Link* source) {
  *target = Link{};
  // The entry is cleared above because a slot fresh from regloc may hold anything, and
  // grCopyInsetObjectInfo keeps some of the target's flag bits.
  target->name = dupText(ge, source->name);
  grCopyInsetObjectInfo(ge, target, source);
}

// Adds a copy of an entry at the end of the table and returns its number, or -1 with the table and
// count unchanged when the index is out of range or the table cannot grow. The source is named by
// index and looked up after regloc, since growing may move the array. Copying entry 1 of 3 fills
// slot 3, returns 3 and leaves the count at 4.
template <class T>
int appendEntry(GE* ge, T*& table, int32_t& count, int index, void (*fill)(GE*, T*, const T*)) {
  if (index < 0 || index >= count) return -1;
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) return -1;
  table = grown;
  fill(ge, &table[count], &table[index]);
  return count++;
}

}  // namespace

// The copy owns its copy of the inset data, so it is destroyed with the entry: the
// flag that says the data lives on elsewhere stays clear.
void grCopyInsetObjectInfo(GE* ge, Link* target, const Link* source) {
  target->word = source->word;
  // Bit 0 comes from the source, bit 1 is cleared and the rest stay the target's: source flags 3
  // over target flags 0 give 1.
  target->flags = (target->flags & ~3u) | (source->flags & 1u);
  target->insetData = nullptr;
  if (source->insetData)
    target->insetData = reinterpret_cast<void*>(KvTaskCopyData(ge->pid, reinterpret_cast<KelData>(source->insetData)));
  for (int i = 0; i < 2; i++) target->texts[i] = dupText(ge, source->texts[i]);
}

int gCopyLink(GE* ge, int index) { return appendEntry<Link>(ge, ge->links, ge->linkCount, index, copyLinkEntry); }

int gCopyEmbed(GE* ge, int index) {
  return appendEntry<Embed>(ge, ge->embeds, ge->embedCount, index, [](GE* g, Embed* t, const Embed* s) {
    std::memcpy(t->words, s->words, sizeof t->words);
    copyLinkEntry(g, &t->link, &s->link);
    t->tempFile = nullptr;  // the file the owner edits stays the original's
  });
}

namespace {

// Image rows are padded to an even number of bytes: 13 becomes 14, and 14 stays.
int32_t evenUp(int32_t n) { return n + (n & 1); }

}  // namespace

// The image is handed to the caller and not entered in the paint list. An index outside the fill
// table gives null, as does a failure to make the image.
thing* convert_fill_to_thing(GE* ge, int index) {
  if (!ge->fills || ge->fillCount < 1 || index < 0 || index >= ge->fillCount) return nullptr;
  const GeNamedFill& f = ge->fills[index];
  thing* t = makeThing(ge, IMAGE, &ge->defAttr);
  auto* d = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (!d) {
    disposeThing(ge, t, 1);
    return nullptr;
  }
  const bool colour = f.depth > 0;
  d->width = f.width;
  d->height = f.height;
  d->depth = colour ? 8 : 1;
  if (colour) d->cmapNumber = f.cmapNumber;
  // A colour pixel takes a byte, any other a bit. Width 20 gives a colour row of 20 bytes, or a
  // one-bit row of 27 / 8 = 3 bytes, padded to 4.
  d->rowBytes = colour ? evenUp(f.width) : evenUp((f.width + 7) / 8);
  // The fill's rows are as wide as its own form needs; the image's may be wider.
  const int32_t fillRow = colour ? f.width : (f.width + 7) / 8;
  const size_t size = size_t(d->rowBytes) * size_t(std::max(0, f.height));
  d->pixels = size ? static_cast<uint8_t*>(gloc(ge, size)) : nullptr;
  // Zeroed first, because padding bytes and rows the fill lacks are not written below.
  if (d->pixels) std::memset(d->pixels, 0, size);
  for (int r = 0; d->pixels && f.rows && r < f.height; r++)
    if (f.rows[r]) std::memcpy(d->pixels + size_t(r) * size_t(d->rowBytes), f.rows[r], size_t(std::min(fillRow, d->rowBytes)));
  if (colour) {
    // The mask takes one bit for each pixel although the pixels take eight, so width 20 needs 4
    // bytes a row here.
    d->maskRowBytes = evenUp((f.width + 7) / 8);
    const size_t maskSize = size_t(d->maskRowBytes) * size_t(std::max(0, f.height));
    d->mask = maskSize ? static_cast<uint8_t*>(gloc(ge, maskSize)) : nullptr;
    if (d->mask) std::memset(d->mask, 0, maskSize);
  }
  // Pixels are taken at 75 to the inch.
  const int32_t x0 = ge->pageOriginX, y0 = ge->pageOriginY;
  // The division drops the remainder: a width of 150 spans 2000 units, one of 20 spans 266. The
  // product is made in 64 bits because it can pass the 32-bit range before the division.
  const int32_t x1 = x0 + int32_t(int64_t(f.width) * 1000 / 75), y1 = y0 + int32_t(int64_t(f.height) * 1000 / 75);
  t->extent = {x0, y0, x1, y1};
  // The fifth point repeats the first to close the outline. Should the allocation fail, the image
  // is still returned, without these corners.
  d->corners.pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  if (d->corners.pts) {
    const Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    std::copy(corners, corners + 5, d->corners.pts);
    d->corners.npts = 5;
  }
  return t;
}
