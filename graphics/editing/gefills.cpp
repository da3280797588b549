// The document's named fill patterns and gradients: their names, deleting an entry
// with every reference to it and after it renumbered, and entries taken from another
// graphic under names free in both tables.
#include "gefills.h"
#include "gewindowhooks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtstate.h"
#include "gemerge.h"
#include "geopen.h"
#include "kgwrite.h"
#include "kvhostsvc.h"
#include "mlread.h"
#include "gedraw.h"
#include "gehooks.h"

namespace {

// Keeps the pattern and gradient tables in step with the references to them. A reference is a kind
// word and an index word, held in attributes of things, in page backgrounds and in the current and
// default attributes. Deleting an entry closes the gap in its table and then renumbers the
// references through checkFillInfo; changing one repaints its users through UpdateCustomInfoPages.
// Entries from another graphic are either matched to an existing one or appended as deep copies in
// the target's memory. Growing a table may move it, so entry pointers do not outlive an append.
constexpr int kFillKindPattern = 1, kFillKindGradient = 6;
constexpr int kUndoFillDelete = 29;
constexpr int kNoticeFillList = 10213, kNoticeFillChanged = 10204;

void tellDialogs(GE* ge, int notice) {
  if (geHooks().gePokeDialogs) geHooks().gePokeDialogs(ge, notice, nullptr);
}

// Null when there is no memory, so an entry may have no name and readers of the tables test for
// that.
char* copyName(GE* ge, const char* name) {
  const size_t n = std::strlen(name) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, name, n);
  return out;
}

bool fillNamed(GE* ge, const char* name) {
  int index = 0;
  return checkFillName(ge, &index, name, int(std::strlen(name)));
}
bool gradientNamed(GE* ge, const char* name) {
  int index = 0;
  return checkGradientName(ge, &index, name, int(std::strlen(name)));
}

// The three digits of an index (hundreds, tens, units), each raised by `raise`.
std::string digits(int index, int raise) {
  // Index 7 gives "007", and "229" with a raise of 2; index 1234 gives "234", as thousands are
  // dropped.
  const char d[3] = {char('0' + index / 100 % 10 + raise), char('0' + index / 10 % 10 + raise),
                     char('0' + index % 10 + raise)};
  return std::string(d, 3);
}

// A name for a copy landing at `index`: the name itself when free, else with the
// index's digits and then "+" until no fill or gradient has it.
char* freeCopyName(GE* ge, const char* name, int index, bool clashes) {
  std::string n = name ? name : "";
  // A clashing "brick" landing at index 12 becomes "brick012", then "brick012+" if that is taken
  // too. Without a clash the name is not checked here, so the caller must have looked.
  if (clashes) {
    n += digits(index, 0);
    while (fillNamed(ge, n.c_str()) || gradientNamed(ge, n.c_str())) n += "+";
  }
  return copyName(ge, n.c_str());
}

// A gradient name made from the gradient count: "grad" and three digits, each digit
// raised one step more on every retry while a gradient, then a fill, has the name.
std::string madeGradientName(GE* ge) {
  // With four gradients the names tried are "grad004", "grad115", "grad226" and so on.
  int raise = 0;
  std::string n = "grad" + digits(ge->gradCount, 0);
  while (gradientNamed(ge, n.c_str())) n = "grad" + digits(ge->gradCount, ++raise);
  while (fillNamed(ge, n.c_str())) n = "grad" + digits(ge->gradCount, ++raise);
  return n;
}

// One reference of an attribute (kind word and index word) after entry d of the
// kind's table went: d itself becomes no fill; later ones move down. After an entry
// came back at d, those from d move up again.
bool fixReference(int32_t* kind, int32_t* index, int fillKind, int d, bool raise) {
  // With entry 3 deleted, a reference to 5 becomes 4, one to 2 stays, and one to 3 is cleared with
  // true returned. With raise, 3 becomes 4. A cleared reference is not brought back by raising,
  // since its kind word no longer matches.
  if (*kind != fillKind) return false;
  if (raise) {
    if (*index >= d) ++*index;
    return false;
  }
  if (*index == d) {
    *kind = 0;
    *index = 0;
    return true;
  }
  if (*index > d) --*index;
  return false;
}

// Lines can be drawn with a pattern or gradient as well as areas, so both pairs of words are
// checked.
void fixAttr(ThingAttr* a, int fillKind, int d, bool raise) {
  fixReference(&a->w[TA_FILL_TYPE], &a->w[TA_FILL_PAT], fillKind, d, raise);
  fixReference(&a->w[TA_LINE_TYPE], &a->w[TA_LINE_PAT], fillKind, d, raise);
}

// Goes down through group members, text box children and a placeholder's part. thingUses follows
// the same containers, so a new kind of container must be added to both.
void fixThing(GE* ge, thing* t, int fillKind, int d, bool raise) {
  if (!t) return;
  fixAttr(&t->attr, fillKind, d, raise);
  if (GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count; i++) fixThing(ge, g->members[i], fillKind, d, raise);
  } else if (t->kind == TEXTBOX || t->kind == STXTBOX) {
    auto* box = static_cast<TextboxData*>(t->data);
    for (int i = 0; box && i < box->childCount; i++) fixThing(ge, box->children[i], fillKind, d, raise);
  } else if (TemplateData* p = gePlaceholder(t)) {
    fixThing(ge, p->part, fillKind, d, raise);
  }
}

// The page's things and its own background fill (words 0 and 1: index and kind).
void fixPage(GE* ge, Page* page, int fillKind, int d, bool raise) {
  if (!page) return;
  fixThing(ge, &page->group, fillKind, d, raise);
  // Only a background that lost its fill on the page in view is marked here; a mere renumbering
  // changes nothing visible.
  if (fixReference(&page->backgroundWords[1], &page->backgroundWords[0], fillKind, d, raise) && page == geCurrentPage(ge))
    setSHOWN(ge, &page->group);
}

// Leaves the colour map alone; delete_fill removes it beforehand. The height must still be the one
// the rows were made with.
void freeFill(GE* ge, GeNamedFill* f) {
  gfree(ge, f->name);
  for (int r = 0; f->rows && r < f->height; r++) gfree(ge, f->rows[r]);
  gfree(ge, f->rows);
}

}  // namespace

namespace {
// The first entry of a table with exactly the name.
template <class Entry>
int findNamed(const Entry* entries, int count, int* index, const char* name, int length) {
  *index = 0;
  // *index is 0 both for a miss and for a match on the first entry, so the return value has to be
  // tested. A null name matches nothing.
  for (int i = 0; name && i < count; i++) {
    const char* n = entries[i].name;
    // The lengths are compared first, which keeps memcmp inside the stored name and stops "brick"
    // from matching "brick2".
    if (n && int(std::strlen(n)) == length && std::memcmp(n, name, size_t(length)) == 0) {
      *index = i;
      return 1;
    }
  }
  return 0;
}
}  // namespace

int checkFillName(GE* ge, int* index, const char* name, int length) {
  return findNamed(ge->fills, ge->fillCount, index, name, length);
}

int checkGradientName(GE* ge, int* index, const char* name, int length) {
  return findNamed(ge->grads, ge->gradCount, index, name, length);
}

void getNameFromFillList(GE* ge, char* buffer, int size, int listKind, int index) {
  if (size <= 0) return;
  // Clearing first means a wrong list kind, a bad index or an unnamed entry gives an empty string.
  // A long name is cut to size - 1 characters.
  std::memset(buffer, 0, size_t(size));
  if (listKind != 1 || index < 0 || index >= ge->fillCount || !ge->fills[index].name) return;
  std::snprintf(buffer, size_t(size), "%s", ge->fills[index].name);
}

std::string getNameFromGradList(GE* ge, int index) {
  if (index < 0 || index >= ge->gradCount || !ge->grads[index].name) return {};
  return ge->grads[index].name;
}

namespace {

void fixFillInfo(GE* ge, int d, int fillKind, bool raise) {
  for (int i = 0; i < ge->pageCount; i++) fixPage(ge, &ge->pages[i], fillKind, d, raise);
  for (int i = 0; ge->udos && i < ge->udoCount; i++) fixThing(ge, ge->udos[i].obj, fillKind, d, raise);
  if (Template* tm = ge->tmpl) {
    fixPage(ge, &tm->masters[0], fillKind, d, raise);
    fixPage(ge, tm->extraPage, fillKind, d, raise);
  }
  // The current and default attributes belong to no page but hold table indices too, so they are
  // renumbered with the rest.
  fixAttr(&ge->curAttr, fillKind, d, raise);
  fixAttr(&ge->defAttr, fillKind, d, raise);
}

}  // namespace

// Call this after the entry has left the table; raiseFillInfo is the counterpart for an entry put
// back at d.
void checkFillInfo(GE* ge, int d, int fillKind) { fixFillInfo(ge, d, fillKind, false); }
void raiseFillInfo(GE* ge, int d, int fillKind) { fixFillInfo(ge, d, fillKind, true); }

void delete_fill(GE* ge, int index) {
  if (index < 0 || index >= ge->fillCount) return;
  GeNamedFill& f = ge->fills[index];
  setUndo(ge, kUndoFillDelete, 1);
  // The undo list is given the entry while its name, rows and map still exist; all three are
  // released just below.
  addFillInfoToUndoList(ge, index, &f);
  if (f.depth > 0 && f.cmapNumber > 0) deleteCMap(ge, f.cmapNumber);
  freeFill(ge, &ge->fills[index]);
  // With 5 entries and index 1, 5 - 1 - 1 = 3 entries move down; for the last entry none do. The
  // count must still be the old one here. Moved entries keep their pointers, so the stale last
  // slot must not be freed.
  std::memmove(ge->fills + index, ge->fills + index + 1, sizeof(GeNamedFill) * size_t(ge->fillCount - index - 1));
  ge->fillCount--;
  checkFillInfo(ge, index, kFillKindPattern);
  tellDialogs(ge, kNoticeFillList);
}

void delete_gradient(GE* ge, int index) {
  if (index < 0 || index >= ge->gradCount) return;
  setUndo(ge, 0, 1);
  // The name is the only memory a gradient owns; its kind and values lie in the entry itself.
  gfree(ge, ge->grads[index].name);
  std::memmove(ge->grads + index, ge->grads + index + 1, sizeof(GeGradient) * size_t(ge->gradCount - index - 1));
  ge->gradCount--;
  checkFillInfo(ge, index, kFillKindGradient);
  tellDialogs(ge, kNoticeFillList);
}

void rename_fill(GE* ge, int index, const char* name) {
  if (index < 0 || index >= ge->fillCount || !name) return;
  // A name that a fill already has, this entry included, leaves the name unchanged, while the undo
  // step and the notice still follow. Passing the entry's own name string is therefore caught
  // before it is freed.
  if (!fillNamed(ge, name)) {
    gfree(ge, ge->fills[index].name);
    ge->fills[index].name = copyName(ge, name);
  }
  setUndo(ge, 0, 1);
  tellDialogs(ge, kNoticeFillList);
}

// Returns 1 only when the name changed. It must be free in both tables. No undo step or notice is
// made here; modifyGradientInfo makes them after its other changes.
int rename_gradient(GE* ge, int index, const char* name) {
  if (index < 0 || index >= ge->gradCount || !name || fillNamed(ge, name) || gradientNamed(ge, name)) return 0;
  gfree(ge, ge->grads[index].name);
  ge->grads[index].name = copyName(ge, name);
  return 1;
}

// An empty name gets a made one; a name another gradient has adds nothing. The result is 1 either
// way, so it does not tell whether an entry was added.
int setGradientInfo(GE* ge, const char* name, int type, int first, int second, int third) {
  std::string n = name ? name : "";
  if (n.empty())
    n = madeGradientName(ge);
  else if (gradientNamed(ge, n.c_str()))
    return 1;
  auto* grown = static_cast<GeGradient*>(regloc(ge, ge->grads, sizeof(GeGradient) * size_t(ge->gradCount + 1)));
  if (!grown) return 1;
  ge->grads = grown;
  grown[ge->gradCount++] = GeGradient{type, {first, second, third}, copyName(ge, n.c_str())};
  setUndo(ge, 0, 1);
  tellDialogs(ge, kNoticeFillList);
  return 1;
}

int modifyGradientInfo(GE* ge, const char* name, int type, int first, int second, int third, int* index) {
  if (*index < 0 || *index >= ge->gradCount) return 0;
  GeGradient& g = ge->grads[*index];
  if (!name || !*name) {
    gfree(ge, g.name);
    g.name = copyName(ge, madeGradientName(ge).c_str());
  } else if (!g.name || std::strcmp(g.name, name) != 0) {
    // If the new name is refused, the old one stays and the kind and values below are still
    // changed.
    rename_gradient(ge, *index, name);
  }
  // -1 means "leave as it is", for the kind and for each of the three values.
  if (type != -1) g.kind = type;
  const int values[3] = {first, second, third};
  for (int i = 0; i < 3; i++)
    if (values[i] != -1) g.values[i] = values[i];
  UpdateCustomInfoPages(ge, *index, kFillKindGradient);
  setUndo(ge, 0, 1);
  tellDialogs(ge, kNoticeFillChanged);
  return 0;
}

// An entry counts as the same by name, option, size and being colour or not; the pixels are not
// compared. Anything else is appended under a name made free.
int getUDFill(GE* ge, const GeNamedFill* from, const cmap* map) {
  const char* name = from->name ? from->name : "";
  const size_t length = std::strlen(name);
  for (int i = 0; i < ge->fillCount; i++) {
    const GeNamedFill& f = ge->fills[i];
    if (f.name && std::strlen(f.name) == length && std::memcmp(f.name, name, length) == 0 &&
        f.option == from->option && f.width == from->width && f.height == from->height &&
        (f.depth > 0) == (from->depth > 0))
      return i;
  }
  return appendFillCopy(ge, from, map, fillNamed(ge, name));
}

// Returns the new index, or -1 when the table cannot grow. `from` must not point into ge->fills,
// because regloc may move that table before `from` is read.
int appendFillCopy(GE* ge, const GeNamedFill* from, const cmap* map, bool clashes) {
  auto* grown = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
  if (!grown) return -1;
  ge->fills = grown;
  const int index = ge->fillCount;
  // The plain copy still holds the source's name, rows and map number; each is replaced below by
  // one belonging to this graphic.
  GeNamedFill copy = *from;
  copy.name = freeCopyName(ge, from->name, index, clashes);
  // Rows are padded to an even number of bytes: a width of 17 takes 18 bytes in colour and (17 +
  // 15) / 16 * 2 = 4 at one bit a pixel.
  const int rowBytes = from->depth > 0 ? (from->width + 1) / 2 * 2 : (from->width + 15) / 16 * 2;
  copy.rows = from->rows ? static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*) * size_t(from->height > 0 ? from->height : 1)))
                         : nullptr;
  for (int r = 0; copy.rows && r < from->height; r++) {
    copy.rows[r] = static_cast<uint8_t*>(gloc(ge, size_t(rowBytes > 0 ? rowBytes : 1)));
    if (copy.rows[r] && from->rows[r]) std::memcpy(copy.rows[r], from->rows[r], size_t(rowBytes));
  }
  // The source's map number means nothing in this document. The map is copied into this graphic's
  // memory and added, which gives the new number; without a map it stays 0.
  copy.cmapNumber = 0;
  if (from->depth > 0 && map) {
    cmap own{0, nullptr};
    copyCmap(ge, map, &own);
    copy.cmapNumber = addCmap(ge, &own);
  }
  grown[ge->fillCount++] = copy;
  tellDialogs(ge, kNoticeFillList);
  return index;
}

// Unlike getUDFill this compares the whole content, kind and all values, so a reused gradient is
// identical to the source's.
int getUDGrad(GE* ge, const GeGradient* from) {
  const char* name = from->name ? from->name : "";
  for (int i = 0; i < ge->gradCount; i++) {
    const GeGradient& g = ge->grads[i];
    if (g.name && std::strcmp(g.name, name) == 0 && g.kind == from->kind &&
        std::memcmp(g.values, from->values, sizeof g.values) == 0)
      return i;
  }
  return appendGradientCopy(ge, from, gradientNamed(ge, name) || fillNamed(ge, name));
}

int appendGradientCopy(GE* ge, const GeGradient* from, bool clashes) {
  auto* grown = static_cast<GeGradient*>(regloc(ge, ge->grads, sizeof(GeGradient) * size_t(ge->gradCount + 1)));
  if (!grown) return -1;
  ge->grads = grown;
  const int index = ge->gradCount;
  char* name = freeCopyName(ge, from->name, index, clashes);  // before the new slot counts
  grown[index] = GeGradient{from->kind, {from->values[0], from->values[1], from->values[2]}, name};
  ge->gradCount++;
  tellDialogs(ge, kNoticeFillList);
  return index;
}

// Appends every entry without looking for an equal one, so loading the same graphic twice adds its
// entries twice, the second time under changed names.
int grLoadFills(GE* from, GE* to) {
  for (int i = 0; i < from->fillCount; i++) {
    const GeNamedFill& f = from->fills[i];
    // Map number 0 counts as no map, as it does when a fill is deleted.
    const cmap* map = f.depth > 0 && f.cmapNumber > 0 && f.cmapNumber < from->cmapCount ? &from->cmaps[f.cmapNumber]
                                                                                          : nullptr;
    appendFillCopy(to, &f, map, f.name && fillNamed(to, f.name));
  }
  for (int i = 0; i < from->gradCount; i++) {
    const GeGradient& g = from->grads[i];
    appendGradientCopy(to, &g, g.name && (gradientNamed(to, g.name) || fillNamed(to, g.name)));
  }
  setUndo(to, 0, 1);
  tellDialogs(to, kNoticeFillList);
  return 0;
}

void fill_image_thing(GE* ge, thing* t, int width, int height, uint8_t* pixels) {
  auto* d = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  if (!d) return;
  // Pixels are taken at 75 to the inch.
  const int32_t x0 = ge->pageOriginX, y0 = ge->pageOriginY;
  // A width of 150 pixels gives 150 * 1000 / 75 = 2000 units. The product is taken in 64 bits
  // because width * 1000 could overflow 32.
  const int32_t x1 = x0 + int32_t(int64_t(width) * 1000 / 75), y1 = y0 + int32_t(int64_t(height) * 1000 / 75);
  // The outline is a closed rectangle, four corners with the first repeated, so it needs room for
  // five points.
  if (!d->corners.pts || d->corners.npts < 5) {
    gfree(ge, d->corners.pts);
    d->corners.pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
    d->corners.npts = d->corners.pts ? 5 : 0;
  }
  if (d->corners.pts) {
    const Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    std::copy(corners, corners + 5, d->corners.pts);
  }
  d->width = width;
  d->height = height;
  // The buffer is stored, not copied, so the caller must not free it while the thing uses it.
  d->pixels = pixels;
  t->extent = {x0, y0, x1, y1};
}

// On 0 the file at *path belongs to the caller, who removes it as editPattern does. On failure the
// file is removed here and *path stays empty.
int grGetFileToEdit(GE* ge, thing* t, std::string* path, int asImage) {
  path->clear();
  if (!t) return 1;
  // A name of our own in the temporary directory, made and opened in one step and
  // readable by the owner alone, so that no other user can put a file in its place.
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/edXXXXXX" + (asImage ? ".im" : ".kg");
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  // The 3 is the length of the suffix, so both endings must keep three characters. The call writes
  // the chosen name into the buffer, which must be writable and zero-terminated.
  const int fd = mkstemps(buffer.data(), 3);
  if (fd < 0) return 1;
  name = buffer.data();
  GE* temp = geWindowHooks().grMainInit(ge->pid, ge->pid, 0, 0);
  int result = temp ? initGE(temp, 1) : 1;
  thing* copy = result == 0 ? tCopy(temp, t, 1, 0, 0, 0) : nullptr;
  if (copy) {
    mergeThing(ge, temp, copy);
    // The extent must be known before the shift, which uses it to bring the copy's top left corner
    // to the page origin.
    calcExtents(temp, copy);
    shiftThing(temp, copy, temp->pageOriginX - copy->extent.left, temp->pageOriginY - copy->extent.top);
    tAddToPaintList(temp, copy, -1, 0);
    if (asImage) temp->fileRec.docClass = 4;
  } else if (result == 0) {
    result = 1;
  }
  if (result == 0) result = AFTaskLockFile(name.c_str());
  if (result == 0) {
    CvtState st;
    mlInit(temp, &st);
    uint8_t* out = nullptr;
    int n = 0;
    result = grWrite(temp, &st, &out, &n);
    // write may take fewer bytes than asked, so the loop goes on from `done` until all n are out.
    for (ssize_t done = 0, w = 0; result == 0 && done < n; done += w)
      if ((w = write(fd, out + done, size_t(n - done))) <= 0) result = kGeOpenSystemBase + errno;
    gfree(temp, out);
    // The buffer is already freed, so the state's output pointers are cleared before the cleanup
    // sees the state.
    st.outStart = st.outPos = st.outEnd = nullptr;
    mlCleanupCvt(temp, &st);
    AFTaskUnlockFile(name.c_str());
  }
  // Some write errors show up only at close, so a failed close counts too, unless an earlier error
  // is already being reported.
  if (close(fd) != 0 && result == 0) result = kGeOpenSystemBase + errno;
  if (temp) grFreeGraphic(temp);
  if (result != 0) {
    std::remove(name.c_str());
    return result;
  }
  *path = name;
  return 0;
}

namespace {

// Kind and index must both match: pattern 3 and gradient 3 are different entries.
bool usesFill(const ThingAttr& a, int index, int kind) {
  const bool fill = a.w[TA_FILL_TYPE] == kind && a.w[TA_FILL_PAT] == index;
  const bool line = a.w[TA_LINE_TYPE] == kind && a.w[TA_LINE_PAT] == index;
  return fill || line;
}

// A thing uses the entry itself or through a member, a line or a placeholder's content.
bool thingUses(const thing* t, int index, int kind) {
  if (!t) return false;
  if (usesFill(t->attr, index, kind)) return true;
  if (const GroupData* g = geMembers(const_cast<thing*>(t)))
    for (int i = 0; i < g->count; i++)
      if (thingUses(g->members[i], index, kind)) return true;
  if (const TemplateData* td = gePlaceholder(const_cast<thing*>(t))) return thingUses(td->part, index, kind);
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->data) {
    const auto* box = static_cast<const TextboxData*>(t->data);
    for (int i = 0; box->children && i < box->childCount; i++)
      if (thingUses(box->children[i], index, kind)) return true;
  }
  return false;
}

bool backgroundUses(const Page* page, int index, int kind) {
  return page && page->backgroundWords[1] == kind && page->backgroundWords[0] == index;
}

}  // namespace

// The thing is hidden and marked whole even when only a nested part uses the entry, and it counts
// once.
int updateObjectCustomInfo(GE* ge, thing* t, int index, int kind) {
  if (!thingUses(t, index, kind)) return 0;
  hidePart(ge, t);
  setSHOWN(ge, t);
  return 1;
}

int updatePageCustomInfo(GE* ge, Page* page, int index, int kind) {
  int n = 0;
  for (thing* group : {page ? &page->group : nullptr, page ? page->background : nullptr})
    if (GroupData* g = geMembers(group))
      for (int i = 0; i < g->count; i++) n += updateObjectCustomInfo(ge, g->members[i], index, kind);
  return n;
}

void UpdateCustomInfoPages(GE* ge, int index, int kind) {
  for (int p = 0; p < ge->pageCount; p++) updatePageCustomInfo(ge, &ge->pages[p], index, kind);
  Page* current = geCurrentPage(ge);
  // A background is not a member that updateObjectCustomInfo could mark, so its use is noted
  // separately and leads to the full repaint at the end.
  bool repaint = backgroundUses(current, index, kind);
  if (Template* tm = ge->tmpl) {
    for (Page& master : tm->masters) updatePageCustomInfo(ge, &master, index, kind);
    updatePageCustomInfo(ge, tm->extraPage, index, kind);
    // The master behind the current view: main, handouts, outline, notes or title.
    const Page* behind = &tm->masters[0];
    switch (ge->presView) {
      case 4: behind = &tm->masters[1]; break;
      case 5: case 6: behind = &tm->masters[2]; break;
      case 7: case 8: behind = &tm->masters[3]; break;
      default:
        // The extra page stands in for the main master when the current page's first layout id is
        // 0.
        if (tm->extraPage && current && current->layoutId[0] == 0) behind = tm->extraPage;
        break;
    }
    repaint = repaint || backgroundUses(behind, index, kind);
  }
  if (repaint) rePicture(ge, 1, ge->workRect);
  else doPicture(ge, 0);
}
