// Insets that another application owns: loaded, measured and released through the
// owner's macros by name, linked to a file or embedded with its bytes by macros, and
// the marked inset's properties read and its link made an embed.
#include "grinset.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "gexfer.h"
#include "gedoclinks.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gemerge.h"
#include "genotice.h"
#include "getextedit.h"
#include "grmacro.h"
#include "geinset.h"
#include "imgtext.h"
#include "kvfileinfo.h"
#include "kvinset.h"
#include "kvgrsvc.h"
#include "kvlinks.h"
#include "kvselection.h"
#include "sshost.h"

namespace {

constexpr int kNoPath = 23690;
constexpr int32_t kIconWidth = 614, kIconHeight = 480;
// Bits of a link entry's flags next to bit 0, which marks an entry shown as an icon. Either of
// them makes grValidateInset load the entry again.
constexpr uint32_t kHeldLive = 0x02, kChanged = 0x04;

// Anything that is no array, or an index outside it, gives KV_NULL, so the macros below can read
// optional arguments without checking the length.
KelData elementOf(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
const char* textOf(KelData array, int i) {
  const KelData v = elementOf(array, i);
  return KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
}

// Empty text is stored as null, so a stored owner or view is either absent or has at least one
// character.
char* copyText(GE* ge, const char* text) {
  if (!text || !*text) return nullptr;
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(gloc(ge, n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

KelData dataOf(const Link& l) { return l.insetData ? reinterpret_cast<KelData>(l.insetData) : KV_NULL; }

// The owner's macro by name under the document's macro-call lock: 0, or non-zero.
int callOwner(GE* ge, const char* name, uintptr_t* result, KelData args) {
  // The earlier state of the busy bit is put back afterwards, so a call nested inside another one
  // does not release the outer call's lock.
  const uint8_t before = ge->macroFlags & kGeMacroBusy;
  ge->macroFlags |= kGeMacroBusy;
  const int status = KelCallByNameKelArgArray(name, result, args);
  ge->macroFlags = uint8_t((ge->macroFlags & ~kGeMacroBusy) | before);
  return status;
}

// The entry an inset names (its link, or its embed's), or null.
Link* entryOf(GE* ge, const InsetData* in) {
  // Bits 6 to 8 of the inset's flags tell the table: 1 for links, 2 for embeds. Flags of 0x81 give
  // kind 2, so index 3 means embeds[3]. The index is checked against the count, and null covers
  // other kinds.
  const int kind = (in->flags >> 6) & 7;
  if (kind == 1 && in->index >= 0 && in->index < ge->linkCount) return &ge->links[in->index];
  if (kind == 2 && in->index >= 0 && in->index < ge->embedCount) return &ge->embeds[in->index].link;
  return nullptr;
}

// The owner's data wrapped for a call: a 5-element array holding it as element 2.
KelData ownerData(KelData given) {
  if (KvIsNullWord(given)) return KV_NULL;
  KelData out = KvMakeArray(5);
  // A copy goes into the array, so the macro's argument stays its own and the wrapped array can be
  // given up to gLoadInset.
  return KvAddDataToArray(out, 2, KvCopyData(given));
}

// The new inset of an entry at the middle of the view, measured by its owner, on the
// current page.
thing* placeInset(GE* ge, int kind, int index, uint32_t bits) {
  terminateTextEdit(ge);
  InsetData probe{};
  probe.flags = int32_t((kind & 7) << 6) | 1 | int32_t(bits);
  probe.index = index;
  int cx = 0, cy = 0;
  geGetCenter(ge, &cx, &cy);
  // The probe starts as a single point at the centre of the view. Measuring moves only its right
  // and bottom edges, so the new inset has its top left corner there.
  probe.area = {cx, cy, cx, cy};
  thing measured{};
  measured.kind = INSET;
  measured.data = &probe;
  grGetAreaFromInset(ge, &measured);
  // The undo state is taken before the inset is added to the page; the measuring above worked on a
  // probe on the stack.
  setUndo(ge, 1, 1);
  thing* t = geNewInsetThing(ge, kind, index, probe.flags, probe.area);
  if (t && ge->shell) {
    drawPart(ge, t, 0);
    doPicture(ge, 0);
  }
  return t;
}

// A new inset given a placeholder number fills that placeholder of the current page;
// without one, or when the page has none of that number, it stays a thing of its own.
void fillOrPlace(GE* ge, thing* inset, KelData key) {
  if (inset && KvIsInt(key) && KvIntFromDataPtr(key) != 0) geFillPlaceholderWith(ge, KvIntFromDataPtr(key), inset);
}

}  // namespace

// Asks the owner's macro to load an inset and returns null or an error text. The value in data is
// given up on every path: on return it holds the owner's new data, which the caller must keep or
// free, or null. With noType set, the type is only an output.
char* gLoadInset(GE* ge, const char* path, const char* view, int* icon, int* type, KelData* data, int noType) {
  const KelData given = *data;
  *data = KV_NULL;
  if (!path || !*path) {
    // The caller has already given the data up, so it must be freed even when there is no path to
    // load.
    KvFreeData(given);
    return grMessageString(ge, kNoPath);
  }
  KelData args = KvMakeArray(6);
  args = KvAddIntToArray(args, 0, RuveUIDPid(ge->pid));
  args = KvAddStrToArray(args, 1, path);
  if (!noType) args = KvAddIntToArray(args, 2, *type);
  if (view && *view) args = KvAddStrToArray(args, 3, view);
  args = KvAddIntToArray(args, 4, *icon ? -1 : 0);
  if (!KvIsNullWord(given)) args = KvAddDataToArray(args, 5, given);  // the caller gave it up
  // The macro may change this global while it runs, so it is put back whatever the call returned.
  const int savedSE = TmAmSE;
  uintptr_t result = 0;
  const int status = callOwner(ge, "gr_insert_inset$", &result, args);
  TmAmSE = savedSE;
  KvFreeData(args);
  char* error = nullptr;
  if (status == 0 && KvIsArray(result) && KvArraySize(result) >= 1) {
    *data = KvCopyData(KvArrayElement(result, 0));
    // Type and icon are taken over only when the owner answers with integers; otherwise the values
    // passed in stand.
    if (KvIsInt(elementOf(result, 1))) *type = KvIntFromDataPtr(elementOf(result, 1));
    if (KvIsInt(elementOf(result, 2))) *icon = KvIntFromDataPtr(elementOf(result, 2)) != 0;
  } else {
    *type = 0;
    *icon = 1;
    // After a failed call the first element of the answer, if it is text, is the message. It is
    // copied because the answer is freed below.
    const char* text = textOf(result, 0);
    error = text ? copyText(ge, text) : grMessageString(ge, kNoPath);
    // An empty message or a failed allocation makes copyText return null, which the caller would
    // take for success, so the standard message replaces it.
    if (!error) error = grMessageString(ge, kNoPath);
  }
  KvFreeData(result);
  return error;
}

// Returns 0 when the owner gave a usable size. In other cases it returns 1 and leaves width and
// height alone, which lets grGetAreaFromInset keep its icon size as the default.
int grOwnerInsetSize(GE* ge, const Link* l, int32_t* width, int32_t* height) {
  if (!l) return 1;
  KelData args = KvMakeArray(1);
  // The owner gets a copy, so freeing the arguments afterwards does not touch the data the entry
  // keeps.
  args = KvAddDataToArray(args, 0, KvCopyData(dataOf(*l)));
  uintptr_t result = 0;
  int answered = 1;
  if (callOwner(ge, "gr_get_ins_size$", &result, args) == 0 && KvIsArray(result) && KvArraySize(result) >= 2 &&
      KvIsNumber(KvArrayElement(result, 0)) && KvIsNumber(KvArrayElement(result, 1))) {
    const int32_t rw = KvIntFromArray(result, 0), rh = KvIntFromArray(result, 1);
    // A size the canvas cannot hold is no size.
    if (rw > 0 && rh > 0 && rw <= 128000 && rh <= 128000) *width = rw, *height = rh, answered = 0;
  }
  KvFreeData(result);
  KvFreeData(args);
  return answered;
}

void grGetAreaFromInset(GE* ge, thing* inset) {
  auto* in = inset && inset->kind == INSET ? static_cast<InsetData*>(inset->data) : nullptr;
  if (!in) return;
  const Link* l = entryOf(ge, in);
  const int kind = (in->flags >> 6) & 7;
  bool icon = l && (l->flags & 1);
  if (kind == 2 && l && ge->embeds[in->index].words[2]) icon = true;  // waiting to be opened
  int32_t w = kIconWidth, h = kIconHeight;
  // Without the owner's size the icon's stands.
  if (!icon && l) grOwnerInsetSize(ge, l, &w, &h);
  // The edges are inclusive: a left edge of 1000 and an icon width of 614 give a right edge of
  // 1613. The top left corner does not move.
  in->area.right = in->area.left + w - 1;
  in->area.bottom = in->area.top + h - 1;
}

// Data held live is first handed to the owner's clearing macro, whose answer replaces it; other
// data is returned as it stands. The result still belongs to the entry, so callers copy it before
// they free or replace the entry's data.
KelData grGetInsetData(GE* ge, Link* info) {
  if (!info || !info->insetData || !(info->flags & kHeldLive)) return dataOf(*info);
  KelData args = KvMakeArray(1);
  args = KvAddDataToArray(args, 0, KvCopyData(dataOf(*info)));
  uintptr_t result = 0;
  const int status = callOwner(ge, "gr_clear_ins$", &result, args);
  KvFreeData(args);
  KvFreeData(dataOf(*info));
  // If the macro fails or answers nothing, the entry is left without data, and the live mark is
  // dropped either way.
  info->insetData = status == 0 && result ? reinterpret_cast<void*>(KvCopyData(result)) : nullptr;
  info->flags &= ~kHeldLive;
  KvFreeData(result);
  return dataOf(*info);
}

namespace {

// An entry reloaded from the file its owner saved: nothing unless a reload is pending
// and the file changed; an embed's new bytes are deciphered first, and bytes that do
// not decipher leave the entry waiting (without its owner data).
char* reloadEntry(GE* ge, const char* path, Embed* e, bool embed) {
  if (!e || !path || !e->words[2] || !(e->link.flags & kChanged)) return nullptr;
  KvFileObj bytes;
  // The limit keeps the size plus its terminator within the 32-bit count stored in the entry.
  if (const int code = FSReadFileIntoFileObj(path, &bytes); code != 0 || bytes.data.size() >= 0x7ffffffe)
    return grErrorString(ge, code ? code : kNoPath, path);
  auto* data = static_cast<char*>(gloc(ge, bytes.data.size() + 1));
  if (!data) return nullptr;
  std::memcpy(data, bytes.data.data(), bytes.data.size());
  data[bytes.data.size()] = 0;
  // The copy is taken before the entry's own data is freed, since grGetInsetData returns the
  // entry's value itself. The copy is then given up to gLoadInset.
  KelData owner = KvCopyData(grGetInsetData(ge, &e->link));
  KvFreeData(dataOf(e->link));
  e->link.insetData = nullptr;
  int icon = e->link.flags & 1, type = e->link.word;
  // On an error the entry keeps its old bytes and its pending marks but no owner data, because
  // that was passed to the load.
  if (char* error = gLoadInset(ge, path, e->link.texts[1], &icon, &type, &owner, 0)) {
    gfree(ge, data);
    return error;
  }
  // Only an embed is deciphered, in place in the new buffer. The old bytes are still in the entry
  // here, so a failure can drop the buffer without losing them.
  if (embed && KvDecryptBuffer(data, int(bytes.data.size()), ge->pid) != 0) {
    gfree(ge, data);
    KvFreeData(owner);
    return nullptr;
  }
  gfree(ge, e->link.name);
  e->link.name = data;
  // The count includes the terminator: a file of 10 bytes is stored as 11.
  e->words[1] = int32_t(bytes.data.size() + 1);
  e->link.insetData = KvIsNullWord(owner) ? nullptr : reinterpret_cast<void*>(owner);
  // The live and changed marks go and the icon bit takes the owner's answer. With words[2] cleared
  // below, a second reload does nothing until one is pending again.
  e->link.flags = (e->link.flags & ~(kHeldLive | kChanged | 1u)) | (icon ? 1u : 0u);
  e->link.word = type;
  e->words[2] = 0;
  return nullptr;
}

}  // namespace

char* grReloadEmbed(GE* ge, const char* path, Embed* entry) { return reloadEntry(ge, path, entry, true); }
char* grReloadCart(GE* ge, const char* path, Embed* entry) { return reloadEntry(ge, path, entry, false); }

char* grLinkToInset(GE* ge, KelData args, KelData*) {
  const char* given = textOf(args, 0);
  if (!given) return grMessageString(ge, kNoPath);
  const std::string path = gExpandPath(ge, given);
  const char* owner = textOf(args, 1);
  const char* view = textOf(args, 2);
  int icon = KvIsInt(elementOf(args, 3)) && KvIntFromDataPtr(elementOf(args, 3)) != 0;
  int type = 0;
  KelData data = ownerData(elementOf(args, 4));
  // The load comes before the table grows, so an inset its owner refuses leaves no entry behind.
  if (char* error = gLoadInset(ge, path.c_str(), view, &icon, &type, &data, 1)) return error;
  Link* l = geGrowTable(ge, ge->links, ge->linkCount);
  if (!l) {
    KvFreeData(data);
    return nullptr;
  }
  // The name is kept as the macro gave it, not expanded; grValidateInset and tModInsetProps expand
  // it again whenever they load.
  l->name = copyText(ge, given);
  l->insetData = KvIsNullWord(data) ? nullptr : reinterpret_cast<void*>(data);
  l->flags = icon ? 1 : 0;
  l->word = type;
  l->texts[0] = copyText(ge, owner);
  l->texts[1] = copyText(ge, view);
  const uint32_t open = KelbIsFileOpen(path.c_str()) ? 0x20 : 0;
  // The new entry is the last of the table, hence the count less one.
  fillOrPlace(ge, placeInset(ge, 1, ge->linkCount - 1, open), elementOf(args, 5));
  return nullptr;
}

char* grEmbedInset(GE* ge, KelData args, KelData*) {
  const char* name = textOf(args, 0);
  if (!name) return grErrorString(ge, kNoPath, "");
  // The second argument names the file to read; without it the first one does.
  const char* file = textOf(args, 1) ? textOf(args, 1) : name;
  const std::string path = gExpandPath(ge, file);
  if (path.empty()) return grErrorString(ge, kNoPath, file);
  const char* owner = textOf(args, 2);
  const char* view = textOf(args, 3);
  const int iconGiven = KvIsInt(elementOf(args, 4)) && KvIntFromDataPtr(elementOf(args, 4)) != 0;
  const int openNow = KvIsInt(elementOf(args, 5)) && KvIntFromDataPtr(elementOf(args, 5)) != 0;
  KvFileObj bytes;
  if (const int code = FSReadFileIntoFileObj(path.c_str(), &bytes); code != 0 || bytes.data.size() >= 0x7ffffffe)
    return grErrorString(ge, code ? code : kNoPath, path.c_str());
  // An inset that is to be opened at once is loaded as an icon, whatever the macro asked for. The
  // entry below stores the requested icon state, and words[2] shows the icon while it waits.
  int icon = openNow ? 1 : iconGiven, type = 0;
  KelData data = ownerData(elementOf(args, 6));
  if (char* error = gLoadInset(ge, path.c_str(), view, &icon, &type, &data, 1)) return error;
  auto* copy = static_cast<char*>(gloc(ge, bytes.data.size() + 1));
  // The buffer is allocated first, so the table does not grow when there is no room for the bytes.
  Embed* e = copy ? geGrowTable(ge, ge->embeds, ge->embedCount) : nullptr;
  if (!e) {
    gfree(ge, copy);
    KvFreeData(data);
    return nullptr;
  }
  std::memcpy(copy, bytes.data.data(), bytes.data.size());
  copy[bytes.data.size()] = 0;
  e->link.name = copy;
  e->words[1] = int32_t(bytes.data.size() + 1);
  e->words[2] = openNow;
  e->link.insetData = KvIsNullWord(data) ? nullptr : reinterpret_cast<void*>(data);
  e->link.flags = iconGiven ? 1 : 0;
  e->link.word = type;
  e->link.texts[0] = copyText(ge, owner);
  e->link.texts[1] = copyText(ge, view);
  fillOrPlace(ge, placeInset(ge, 2, ge->embedCount - 1, openNow ? 0x10 : 0), elementOf(args, 7));
  return nullptr;
}

namespace {

// The one marked inset (or the inset a marked placeholder holds), or null.
thing* markedInset(GE* ge) {
  // The counts are refreshed first because the test below depends on them.
  countMarks(ge);
  if (ge->markedInsets != 1 && ge->markedTemplates != 1) return nullptr;
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    // A marked placeholder stands for the part it holds, which is then tested like a directly
    // marked inset; a locked one is passed over.
    if (t->kind == TEMPLATE && t->data) t = static_cast<TemplateData*>(t->data)->part;
    if (t && t->kind == INSET && t->data && !(t->flags[0] & F0_LOCKED)) return t;
  }
  return nullptr;
}

}  // namespace

char* grGetInsProps(GE* ge, KelData, KelData* result) {
  thing* t = markedInset(ge);
  if (!t) return nullptr;
  const auto* in = static_cast<InsetData*>(t->data);
  const Link* l = entryOf(ge, in);
  if (!l) return nullptr;
  const bool linked = ((in->flags >> 6) & 7) == 1;
  // Elements are the file name (links only), owner, view, icon as -1 or 0, type and a display
  // name. Absent texts leave their element unset.
  KelData out = KvMakeArray(6);
  if (linked && l->name) out = KvAddStrToArray(out, 0, l->name);
  if (l->texts[0]) out = KvAddStrToArray(out, 1, l->texts[0]);
  if (l->texts[1]) out = KvAddStrToArray(out, 2, l->texts[1]);
  out = KvAddIntToArray(out, 3, (l->flags & 1) ? -1 : 0);
  out = KvAddIntToArray(out, 4, l->word);
  // Numbers shown to the macro start at 1, so the link at index 0 is Linked_Object_1.
  const std::string name = std::string(linked ? "Linked_Object_" : "Embedded_Object_") + std::to_string(in->index + 1);
  out = KvAddStrToArray(out, 5, name.c_str());
  *result = out;
  return nullptr;
}

namespace {

// An embedded inset's bytes in a file of their own in the temporary directory (made
// unique and owner-only): its path, empty when it could not be written.
std::string embedToTempFile(const Embed& e) {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/insXXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return {};
  // The stored count includes the terminator, which does not go into the file: 11 gives 10 bytes.
  // A count of 1 or less, or no bytes, makes an empty file.
  const size_t size = e.words[1] > 1 && e.link.name ? size_t(e.words[1] - 1) : 0;
  bool ok = true;
  // A write may take only part of the bytes, so the loop goes on from where it stopped. A result
  // of 0 counts as a failure, which keeps the loop from running forever.
  for (size_t done = 0; ok && done < size;) {
    const ssize_t w = write(fd, e.link.name + done, size - done);
    ok = w > 0;
    if (ok) done += size_t(w);
  }
  // The close comes before the earlier result in the condition, so the descriptor is closed even
  // after a failed write.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(buffer.data());
    return {};
  }
  return buffer.data();
}

// The old text is freed before the new one is copied, so the new text must not point into the old.
// Null or empty text clears the field.
char* replaced(GE* ge, char* old, const char* text) {
  gfree(ge, old);
  return text && *text ? copyText(ge, text) : nullptr;
}

// Descends through groups and placeholders to the insets and changes each one's entry, then has
// the owner load it again. The first error ends the walk, and members already handled keep their
// new properties.
char* tModInsetProps(GE* ge, thing* t, const char* path, const char* owner, const char* view, int icon, bool redraw) {
  if (!t) return nullptr;
  if (t->kind == GROUP) {
    if (const GroupData* g = geMembers(t))
      for (int i = 0; i < g->count; i++)
        if (char* error = tModInsetProps(ge, g->members[i], path, owner, view, icon, redraw)) return error;
    return nullptr;
  }
  if (t->kind == TEMPLATE) return t->data ? tModInsetProps(ge, static_cast<TemplateData*>(t->data)->part, path, owner, view, icon, redraw) : nullptr;
  if (t->kind != INSET || !t->data) return nullptr;
  auto* in = static_cast<InsetData*>(t->data);
  const int kind = (in->flags >> 6) & 7;
  Link* l = entryOf(ge, in);
  if (!l || (kind != 1 && kind != 2)) return nullptr;
  bool pathChanged = false;
  const bool iconChanged = bool(l->flags & 1) != (icon != 0);
  std::string load;
  if (kind == 1) {
    if (path && *path && (!l->name || std::strcmp(l->name, path) != 0)) {
      l->name = replaced(ge, l->name, path);
      pathChanged = true;
    }
    load = gExpandPath(ge, l->name ? l->name : "");
  } else {
    // The bytes of an embed live in the document, so its owner is given a temporary file to load
    // from.
    load = embedToTempFile(ge->embeds[in->index]);
    if (load.empty()) return grErrorString(ge, kNoPath, "");
  }
  // A missing owner or view clears the stored text, whereas a missing or empty path above keeps
  // the link's name.
  l->texts[0] = replaced(ge, l->texts[0], owner);
  l->texts[1] = replaced(ge, l->texts[1], view);
  l->flags = (l->flags & ~1u) | (icon ? 1u : 0u);
  int loadIcon = icon ? 1 : 0;
  if (kind == 2 && ge->embeds[in->index].words[2]) loadIcon = 1;  // waiting to be opened
  int type = l->word;
  // The owner data goes to the load; a failed load leaves the entry without it.
  KelData data = KvCopyData(grGetInsetData(ge, l));
  KvFreeData(dataOf(*l));
  l->insetData = nullptr;
  char* error = gLoadInset(ge, load.c_str(), l->texts[1], &loadIcon, &type, &data, 0);
  // The temporary file is removed before the error is looked at, so neither outcome leaves it
  // behind.
  if (kind == 2) unlink(load.c_str());
  if (error) return error;
  if (redraw) hidePart(ge, t);
  if (kind == 1) l->word = type;
  l->insetData = KvIsNullWord(data) ? nullptr : reinterpret_cast<void*>(data);
  l->flags &= ~(kHeldLive | kChanged);
  if (pathChanged || iconChanged) {
    // Measured again about its centre.
    const int64_t cx = (int64_t(in->area.left) + in->area.right) / 2, cy = (int64_t(in->area.top) + in->area.bottom) / 2;
    // Measuring keeps the top left corner, so the shift below restores the centre. An extent from
    // 0 to 99 has centre 49; at width 200 it becomes 0 to 199 with centre 99, and a shift of -50
    // gives -50 to 149, centre 49 again. The sums are 64-bit so that adding two edges cannot
    // overflow.
    grGetAreaFromInset(ge, t);
    const int64_t nx = (int64_t(in->area.left) + in->area.right) / 2, ny = (int64_t(in->area.top) + in->area.bottom) / 2;
    if (nx != cx || ny != cy) shiftThing(ge, t, int(cx - nx), int(cy - ny));
    calcExtents(ge, t);
  }
  t->flags[2] &= uint8_t(~F2_ERASED);
  return nullptr;
}

}  // namespace

char* grSetInsProps(GE* ge, KelData args, KelData*) {
  thing* t = markedInset(ge);
  if (!t) return nullptr;
  setUndo(ge, 0, 1);
  // The properties have the order grGetInsProps returns, but only elements 0 to 3 are read; type
  // and display name are ignored.
  const KelData props = elementOf(args, 0);
  if (!KvIsArray(props)) return nullptr;
  const KelData flag = elementOf(props, 3);
  const int icon = KvIsNumber(flag) && KvIntFromDataPtr(flag) != 0;
  char* error = tModInsetProps(ge, t, textOf(props, 0), textOf(props, 1), textOf(props, 2), icon, true);
  if (ge->shell) doPicture(ge, 0);
  return error;
}

char* grEmbedLink(GE* ge, KelData, KelData*) {
  thing* t = markedInset(ge);
  if (!t || ((static_cast<InsetData*>(t->data)->flags >> 6) & 7) != 1) return nullptr;
  const int link = static_cast<InsetData*>(t->data)->index;
  if (link < 0 || link >= ge->linkCount || !ge->links[link].name) return grMessageString(ge, kNoPath);
  setUndo(ge, 0, 1);
  // Expanded beforehand, so the failure message below does not depend on the state of the link
  // entry after tEmbedLink.
  const std::string path = gExpandPath(ge, ge->links[link].name);
  if (!tEmbedLink(ge, t, link)) {
    // The link stays: say why its file cannot be taken in.
    KvFileObj probe;
    const int code = FSReadFileIntoFileObj(path.c_str(), &probe);
    return grErrorString(ge, code ? code : kNoPath, path.c_str());
  }
  t->flags[2] &= uint8_t(~F2_ERASED);
  if (ge->shell) doPicture(ge, 0);
  return nullptr;
}

char* grGetIns(GE* ge, KelData, KelData* result) {
  thing* t = markedInset(ge);
  if (!t) return nullptr;
  const auto* in = static_cast<InsetData*>(t->data);
  const Link* l = entryOf(ge, in);
  if (!l) return nullptr;
  const Extent& a = in->area;
  const int32_t* w = ge->workRect;
  KelData out = KvMakeArray(2);
  // A pair of the owner's data and the inset's description, the same shape grSetIns accepts. The
  // data is a copy, so the macro cannot alter the entry through it.
  out = KvAddDataToArray(out, 0, KvCopyData(dataOf(*l)));
  out = KvAddDataToArray(out, 1,
                         grMakeInsetInfo(ge, a.left, a.top, a.right, a.bottom, 1000, 1000, int(l->flags & 1), in, w[0],
                                         w[1], w[2], w[3]));
  *result = out;
  return nullptr;
}

char* grSetIns(GE* ge, KelData args, KelData*) {
  thing* t = markedInset(ge);
  const KelData pair = elementOf(args, 0);
  if (!t || !KvIsArray(pair) || KvArraySize(pair) != 2) return nullptr;
  auto* in = static_cast<InsetData*>(t->data);
  Link* l = entryOf(ge, in);
  if (!l) return nullptr;
  setUndo(ge, 0, 1);
  if (!(l->flags & kHeldLive)) KvFreeData(dataOf(*l));
  const KelData data = KvArrayElement(pair, 0);
  l->insetData = KvIsNullWord(data) ? nullptr : reinterpret_cast<void*>(KvCopyData(data));
  l->flags &= ~kHeldLive;
  HostInsetData view{};
  if (KvExtractInsetFromKEL(KvArrayElement(pair, 1), &view) == 0) {
    // Only fields the description marks as given are changed. The scale mode takes bits 0 and 1,
    // so flags of 0x41 with mode 2 become 0x42 and the table kind in the higher bits survives;
    // keep-aspect is bit 2 and centring bit 3.
    if (view.given & kGivenScaleMode) in->flags = (in->flags & ~3) | (view.scaleMode & 3);
    if (view.given & kGivenKeepAspect) in->flags = (in->flags & ~4) | (view.keepAspect ? 4 : 0);
    if (view.given & kGivenCentre) in->flags = (in->flags & ~8) | (view.centre ? 8 : 0);
    if (view.given & kGivenXScale) in->spare[0] = view.xScale;
    if (view.given & kGivenYScale) in->spare[1] = view.yScale;
  }
  if (ge->shell) {
    drawPart(ge, t, 0);
    doPicture(ge, 0);
  }
  return nullptr;
}

char* grLinkEmbed(GE* ge, KelData args, KelData*) {
  thing* t = markedInset(ge);
  const char* target = textOf(args, 0);
  if (!t || ((static_cast<InsetData*>(t->data)->flags >> 6) & 7) != 2 || !target || !*target) return nullptr;
  auto* in = static_cast<InsetData*>(t->data);
  if (in->index < 0 || in->index >= ge->embedCount) return nullptr;
  const std::string path = gExpandPath(ge, target);
  if (path.empty()) return grErrorString(ge, kNoPath, target);
  setUndo(ge, 0, 1);
  Embed& e = ge->embeds[in->index];
  const size_t n = e.words[1] > 0 && e.link.name ? size_t(e.words[1] - 1) : 0;
  // The file is written before any entry changes, so a failed write leaves the embed as it was.
  if (const int code = KvWriteXferFile(path.c_str(), e.link.name ? e.link.name : "", n))
    return grErrorString(ge, code, path.c_str());
  Link* l = geGrowTable(ge, ge->links, ge->linkCount);
  if (!l) return nullptr;
  Embed& from = ge->embeds[in->index];
  l->name = copyText(ge, path.c_str());
  // The texts and the owner data are moved, not copied. Both entries refer to them until the embed
  // is reset below.
  l->texts[0] = from.link.texts[0], l->texts[1] = from.link.texts[1];
  l->insetData = from.link.insetData;
  l->word = from.link.word;
  l->flags = from.link.flags & 1;
  const int embed = in->index;
  // The table kind changes from 2 to 1, so 0x80 becomes 0x40. The index must change with it, as
  // the two together find the entry.
  in->flags = (in->flags & ~(7 << 6)) | (1 << 6);
  in->index = ge->linkCount - 1;
  gfree(ge, from.link.name);
  // Resetting the entry drops the moved pointers, so removing the embed cannot release what the
  // link now owns. The embed's index was saved earlier because the inset already points at the
  // link.
  from = Embed{};
  gReduceEmbed(ge, embed);
  t->flags[2] &= uint8_t(~F2_ERASED);
  if (ge->shell) doPicture(ge, 0);
  return nullptr;
}

// An index outside the table gives null, the same answer as a reload that had nothing to do.
char* grReloadEmbed(GE* ge, const char* path, int entry) {
  return entry >= 0 && entry < ge->embedCount ? reloadEntry(ge, path, &ge->embeds[entry], true) : nullptr;
}

char* grReloadCart(GE* ge, const char* path, int entry) {
  return entry >= 0 && entry < ge->cartCount ? reloadEntry(ge, path, &ge->carts[entry], false) : nullptr;
}

// Makes sure the owner's data for an inset is loaded, and returns whether it is to be shown as an
// icon: 1 for yes, 0 for no or when it names no entry.
int grValidateInset(GE* ge, InsetData* in) {
  Link* l = in ? entryOf(ge, in) : nullptr;
  if (!l) return 0;
  const int kind = (in->flags >> 6) & 7;
  // An embed waiting to be opened counts as loaded (shown as its icon).
  int loaded = kind == 2 && ge->embeds[in->index].words[2] ? 1 : int(l->flags & 1);
  // Data that is neither held live nor changed is current, so the owner is not called again.
  if (l->insetData && !(l->flags & (kHeldLive | kChanged))) return loaded;
  const std::string load = kind == 1 ? gExpandPath(ge, l->name ? l->name : "") : embedToTempFile(ge->embeds[in->index]);
  // An embed whose bytes cannot be written is not given to its owner.
  if (load.empty()) return loaded;
  KelData data = KvCopyData(grGetInsetData(ge, l));
  KvFreeData(dataOf(*l));
  l->insetData = nullptr;
  int type = l->word;
  char* error = gLoadInset(ge, load.c_str(), l->texts[1], &loaded, &type, &data, 0);
  if (kind == 2) unlink(load.c_str());
  // The message is dropped, as the caller gets only the icon state. gLoadInset has then set the
  // icon and left no data, so the entry shows as an icon and the next validation tries the load
  // again.
  if (error) gfree(ge, error);
  else l->flags &= ~(kHeldLive | kChanged);
  l->insetData = KvIsNullWord(data) ? nullptr : reinterpret_cast<void*>(data);
  l->flags = (l->flags & ~1u) | (loaded ? 1u : 0u);
  return loaded;
}

int tValidateInset(GE* ge, thing* t) {
  return t && t->kind == INSET && t->data ? grValidateInset(ge, static_cast<InsetData*>(t->data)) : 0;
}
