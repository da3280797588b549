// A modified notice takes an embedded object's or clip art's saved file back in; a
// closed notice deletes that temporary file and forgets it.
#include "genotice.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gecmds.h"
#include "gesel.h"
#include "gecodec.h"
#include "gemerge.h"
#include "geshell.h"
#include "grinset.h"

namespace {

enum Op { kModified = 4, kClosed = 6, kOpened = 18 };

// The clip art's drawing as its owner saved it, from the bytes its reload took in:
// the things of that drawing's page become the placeholder's group, at the corner
// the old group had. False, the old group kept, when the entry holds no drawing that
// reads.
bool rereadClipart(GE* ge, TemplateData* p) {
  if (!ge->carts || p->clipArtIndex < 0 || p->clipArtIndex >= ge->cartCount) return false;
  const Embed& e = ge->carts[p->clipArtIndex];
  if (!e.link.name || e.words[1] <= 1) return false;
  GE* temp = grMainInit(ge->pid, 0, 0);
  if (!temp) return false;
  thing* group = nullptr;
  GeFileRec rec{};
  rec.text = e.link.name;
  rec.textLen = e.words[1] - 1;
  const GroupData* page = nullptr;
  if (initGE(temp, 1) == 0 && GCthimble(temp, &rec, 0, 0, 0) == 0) page = geMembers(temp->paintList);
  if (page && page->count == 1 && page->members[0] && page->members[0]->kind == GROUP) {
    group = tCopy(ge, page->members[0], 1, 0, 0, 0);
  } else if (page && page->count > 0) {
    // Things the owner left side by side are the group's members.
    group = makeThing(ge, GROUP, &p->part->attr);
    for (int i = 0; group && i < page->count; i++)
      if (thing* copy = page->members[i] ? tCopy(ge, page->members[i], 1, 0, 0, 0) : nullptr)
        tAddToGroup(ge, group, copy, -1);
  }
  if (group) {
    mergeThing(temp, ge, group);
    calcExtents(ge, group);
    shiftThing(ge, group, p->part->extent.left - group->extent.left, p->part->extent.top - group->extent.top);
    calcExtents(ge, group);
    disposeThing(ge, p->part, 1);
    p->part = group;
  }
  rec.text = nullptr;  // the entry keeps its bytes
  grFreeGraphic(temp);
  return group != nullptr;
}

std::string absolute(const std::string& p) {
  char out[PATH_MAX];
  return realpath(p.c_str(), out) ? std::string(out) : p;
}

int walk(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw, int op) {
  if (!t || count <= 0) return 0;
  int used = 0;
  if (GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count && used < count; i++) used += walk(ge, g->members[i], count - used, kinds, indexes, 0, op);
    if (used && redraw) drawPart(ge, t, 1);
    return used;
  }
  if (TemplateData* p = gePlaceholder(t)) {
    if (p->placeholderKind == 3 && p->part && p->part->kind == GROUP) {
      // A clip-art placeholder against its clip-art entry: open and closed follow
      // its data flags; a modified one is measured again.
      int used = 0;
      for (int i = 0; i < count; i++) {
        if (kinds[i] != 7 || indexes[i] != p->clipArtIndex) continue;
        if (op == kOpened) {
          p->flags |= 0x02;
        } else if (op == kClosed) {
          p->flags &= ~0x02;
        } else {
          if (redraw) hidePart(ge, t);
          rereadClipart(ge, p);
          calcExtents(ge, t);
        }
        kinds[i] = 0;
        used++;
        if (redraw) drawPart(ge, t, 1);
      }
      return used;
    }
    return p->part ? walk(ge, p->part, count, kinds, indexes, redraw, op) : 0;
  }
  if (t->kind != INSET || !t->data) return 0;
  auto* d = static_cast<InsetData*>(t->data);
  const int kind = (d->flags >> 6) & 7;
  for (int i = 0; i < count; i++) {
    if (kinds[i] == 0 || kinds[i] != kind || indexes[i] != d->index) continue;
    if (op == kOpened) {
      d->flags |= kInsetOpen;
    } else if (op == kClosed) {
      d->flags &= ~kInsetOpen;
    } else if (d->flags & kInsetPicture) {
      hidePart(ge, t);
      grGetAreaFromInset(ge, t);
      calcExtents(ge, t);
      d->flags &= ~kInsetPicture;
    }
    kinds[i] = 0;
    used++;
    if (redraw) drawPart(ge, t, 1);
  }
  return used;
}

}  // namespace

std::string gExpandPath(GE* ge, const char* path) {
  if (!path) return "";
  if (path[0] == '/') return path;
  const char* base = (ge->fileRec.modFlags & kGeKnownByName) && ge->fileRec.displayName ? ge->fileRec.displayName
                                                                                        : ge->fileRec.path;
  std::string dir = base ? base : "";
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
  return dir + path;
}

int tOpenInset(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw) {
  return walk(ge, t, count, kinds, indexes, redraw, kOpened);
}
int tModInset(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw) {
  return walk(ge, t, count, kinds, indexes, redraw, kModified);
}
int tCloseInset(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw) {
  return walk(ge, t, count, kinds, indexes, redraw, kClosed);
}

void doSCAC(GE* ge, const GeFileNotice* notice) {
  const int op = notice->operation;
  if (op != kModified && op != kClosed && op != kOpened) return;
  std::string noticed(notice->path, strnlen(notice->path, sizeof notice->path));
  noticed = absolute(gExpandPath(ge, noticed.c_str()));
  if (ge->fileRec.path && absolute(gExpandPath(ge, ge->fileRec.path)) == noticed) return;
  std::vector<int> kinds, indexes;
  const auto same = [&](const char* p) { return p && absolute(gExpandPath(ge, p)) == noticed; };
  for (int i = 0; i < ge->linkCount; i++)
    if (same(ge->links[i].name)) {
      kinds.push_back(1), indexes.push_back(i);
      if (op == kModified) ge->links[i].flags |= 0x04;
    }
  // Embedded objects and clip art reach their owners through the temporary files
  // they were opened in: a save there is taken back in, a close ends the file.
  const auto entries = [&](Embed* list, int n, int kind) {
    for (int i = 0; i < n; i++) {
      if (!same(list[i].tempFile)) continue;
      kinds.push_back(kind), indexes.push_back(i);
      if (op == kModified) {
        list[i].link.flags |= 0x04;
        list[i].words[2] = 1;
        char* error = kind == 2 ? grReloadEmbed(ge, list[i].tempFile, &list[i]) : grReloadCart(ge, list[i].tempFile, &list[i]);
        gfree(ge, error);
      } else if (op == kClosed) {
        unlink(list[i].tempFile);
        gfree(ge, list[i].tempFile);
        list[i].tempFile = nullptr;
      }
    }
  };
  entries(ge->embeds, ge->embedCount, 2);
  entries(ge->carts, ge->cartCount, 7);
  if (kinds.empty()) return;
  if (op == kModified) gr_set_doc_modify_flag(ge);
  int pending = int(kinds.size());
  bool changed = false;
  if (GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count && pending > 0; i++) {
      const int used = walk(ge, g->members[i], int(kinds.size()), kinds.data(), indexes.data(), 1, op);
      pending -= used;
      changed = changed || used > 0;
    }
  if (op != kModified)
    for (int p = 0; p < ge->pageCount && pending > 0; p++) {
      if (p == ge->curPage) continue;
      pending -= walk(ge, grGetThinglist(ge, p), int(kinds.size()), kinds.data(), indexes.data(), 0, op);
    }
  if (changed) drawScreen(ge);
  GEnotifyOnNewMark(ge);
}
