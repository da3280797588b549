// Creation of things, group membership, disposal along the ownership lines, the
// hidden test and unique names of user-defined objects. A thing owns its kind data,
// paths and clip; groups, text boxes, shapes and templates own their members.
#include "cvtutl2.h"

#include <cstring>
#include <utility>

#include "gedoc.h"
#include "kvdisplaypix.h"
#include "kvfont.h"

namespace {

// A result of 0 means the kind carries no data record, which is how makeThing tells such a kind
// from a failed allocation. A kind that gains a record needs a case here and, if the record owns
// memory, one in disposeData.
size_t dataSize(int kind) {
  switch (kind) {
    case TEXTBOX:
    case STXTBOX: return sizeof(TextboxData);
    case IMAGE: return sizeof(ImageData);
    case TEXT: return sizeof(TextData);
    case GROUP: return sizeof(GroupData);
    case LINE: return sizeof(LineData);
    case RECTANGLE: return sizeof(RectData);
    case ELLIPSE:
    case REGULAR_POLY: return sizeof(EllData);
    case INSET: return sizeof(InsetData);
    case TEMPLATE: return sizeof(TemplateData);
    default: return 0;
  }
}

// Frees the two arrays but not the path itself, because bounder, corners and ownPath are embedded
// in their records.
void freePath(GE* ge, path* p) {
  gfree(ge, p->pts);
  gfree(ge, p->ctl);
  p->pts = p->ctl = nullptr;
}

void freePaths(GE* ge, path* paths, int n) {
  if (!paths) return;
  for (int i = 0; i < n; i++) freePath(ge, &paths[i]);
  gfree(ge, paths);
}

// The deep argument decides only the fate of group members and of a template's part and rectangle.
// Text box children and the text boxes inside shapes go in either case.
void disposeData(GE* ge, thing* t, int deep) {
  void* d = t->data;
  if (!d) return;
  switch (t->kind) {
    case TEXTBOX:
    case STXTBOX: {
      auto* b = static_cast<TextboxData*>(d);
      freePath(ge, &b->bounder);
      for (int i = 0; i < b->childCount; i++) disposeThing(ge, b->children[i], 1);
      gfree(ge, b->children);
      gfree(ge, b->tabs);
      break;
    }
    case IMAGE: {
      auto* im = static_cast<ImageData*>(d);
      freePath(ge, &im->corners);
      gfree(ge, im->pixels);
      gfree(ge, im->mask);
      releaseImageCaches(im);
      gfree(ge, im->epsText);
      disposeCMap(ge, t);
      break;
    }
    case INSET: disposeInset(ge, t); break;
    case TEXT: gfree(ge, static_cast<TextData*>(d)->chars); break;
    case GROUP: {
      auto* g = static_cast<GroupData*>(d);
      // With deep at 0 the array of pointers is freed but the members live on, so the caller must
      // already hold them elsewhere.
      if (deep)
        for (int i = 0; i < g->count; i++) disposeThing(ge, g->members[i], 1);
      gfree(ge, g->members);
      break;
    }
    case RECTANGLE: disposeThing(ge, static_cast<RectData*>(d)->textBox, 1); break;
    case ELLIPSE:
    case REGULAR_POLY: disposeThing(ge, static_cast<EllData*>(d)->textBox, 1); break;
    case TEMPLATE: {
      auto* td = static_cast<TemplateData*>(d);
      freePath(ge, &td->ownPath);
      // The rectangle belongs to the placeholder whether or not it holds a part.
      if (deep) {
        disposeThing(ge, td->part, 1);
        disposeThing(ge, td->rect, 1);
      }
      if (td->build) {
        const MediaRef& m = td->build->media;
        // The stored index counts from 1 and the table kind sits in bits 1 and 2 of the flags:
        // flags 4 and index 3 release entry 2 of table kind 2.
        releaseTableEntry(ge, (m.flags >> 1) & 3, m.index - 1);
        gfree(ge, td->build);
      }
      break;
    }
    default: break;
  }
  gfree(ge, d);
  t->data = nullptr;
}

}  // namespace

// Overwrites t->data without freeing it, so a thing that already has a record must lose it first.
// Zeroing matters: disposeData relies on null pointers and zero counts in a record that was never
// filled.
void makeData(GE* ge, thing* t, int kind) {
  t->data = nullptr;
  const size_t n = dataSize(kind);
  if (n == 0) return;
  t->data = gloc(ge, n);
  if (t->data) std::memset(t->data, 0, n);
}

thing* makeThing(GE* ge, int kind, const ThingAttr* attr) {
  auto* t = static_cast<thing*>(gloc(ge, sizeof(thing)));
  if (!t) return nullptr;
  std::memset(t, 0, sizeof *t);
  if (attr) t->attr = *attr;
  t->layer = ge->curLayer;
  t->kind = kind;
  makeData(ge, t, kind);
  // Null data is an error only for kinds that need a record; the others are returned with data
  // left null.
  if (dataSize(kind) != 0 && !t->data) {
    gfree(ge, t);
    return nullptr;
  }
  return t;
}

// Does not unlink the thing from a group or table that points to it; the caller has to drop that
// pointer.
void disposeThing(GE* ge, thing* t, int deep) {
  if (!t) return;
  disposeData(ge, t, deep);
  freePaths(ge, t->paths, t->npaths);
  if (t->clip) {
    freePaths(ge, t->clip->paths, t->clip->npaths);
    gfree(ge, t->clip);
  }
  gfree(ge, t);
}

// A negative index appends, and so does an index equal to the count; a larger one is refused. On a
// result of 0 the group is unchanged and t still belongs to the caller.
int tAddToGroup(GE* ge, thing* group, thing* t, int index) {
  auto* g = static_cast<GroupData*>(group->data);
  if (index > g->count) return 0;
  auto* grown = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count + 1)));
  if (!grown) return 0;
  g->members = grown;
  if (index < 0) {
    g->members[g->count++] = t;
    return 1;
  }
  // With 3 members and index 1, two pointers move from slots 1-2 to 2-3, which frees slot 1 for t.
  std::memmove(&g->members[index + 1], &g->members[index], sizeof(thing*) * size_t(g->count - index));
  g->members[index] = t;
  g->count++;
  return 1;
}

// A filled placeholder can take two calls: the first disposes of its part and rectangle and keeps
// the emptied placeholder in the group, the second removes it. Both return 1, so a result of 1
// does not prove that the count fell.
int removeFromGroup(GE* ge, thing* group, int index) {
  auto* g = static_cast<GroupData*>(group->data);
  if (index < 0 || index >= g->count) return 0;
  thing* m = g->members[index];
  if (m && m->kind == TEMPLATE && m->data) {
    auto* td = static_cast<TemplateData*>(m->data);
    if (td->part && !(td->flags & 1)) {
      disposeThing(ge, td->part, 1);
      disposeThing(ge, td->rect, 1);
      td->part = td->rect = nullptr;
      return 1;
    }
  }
  disposeThing(ge, m, 1);
  std::memmove(&g->members[index], &g->members[index + 1], sizeof(thing*) * size_t(g->count - index - 1));
  g->count--;
  if (g->count == 0) {
    gfree(ge, g->members);
    g->members = nullptr;
  } else if (auto* shrunk = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count)))) {
    // If shrinking fails, the old, larger array stays in use, which is harmless because count is
    // already right.
    g->members = shrunk;
  }
  return 1;
}

// A templated part takes its hidden state from the placeholder in the paint list that holds it,
// not from its own flag. Its own flag counts only when no placeholder there holds it.
int hiddenPart(GE* ge, thing* t) {
  if (!t) return 0;
  const thing* tested = t;
  if ((t->flags[1] & F1_TEMPLATED) && ge->paintList && ge->paintList->data) {
    const auto* g = static_cast<const GroupData*>(ge->paintList->data);
    for (int i = 0; i < g->count; i++) {
      const thing* m = g->members[i];
      if (m && m->kind == TEMPLATE && m->data && static_cast<const TemplateData*>(m->data)->part == t) {
        tested = m;
        break;
      }
    }
  }
  return (tested->flags[0] & F0_HIDDEN) ? 1 : 0;
}

int tHidden(GE* ge, thing* t) {
  if (!t) return 0;
  if (hiddenPart(ge, t)) return 1;
  const Page* page = geCurrentPage(ge);
  // A layer number outside the page's table hides nothing, so such a thing stays visible.
  if (page && page->layerCount > 0 && t->layer >= 0 && t->layer < page->layerCount &&
      (page->layers[t->layer].flags & 1))
    return 1;
  return 0;
}

// Lengths count 16-bit units, and the match is exact. The first match is reported through index,
// which is left untouched when there is none.
int udo_name_in_use(GE* ge, const uint16_t* name, int length, int* index) {
  if (length <= 0) return 0;
  for (int i = 0; i < ge->udoCount; i++) {
    const UserObject& u = ge->udos[i];
    if (u.nameLength == length && u.name && std::memcmp(u.name, name, sizeof(uint16_t) * size_t(length)) == 0) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

// Empty text also yields 1, so geVerifyPNameCollision turns an empty name into "part".
int all_digits(GE*, const uint16_t* text, int length) {
  for (int i = 0; i < length; i++) {
    const int c = text[i] & 0xff;
    if (c < '0' || c > '9') return 0;
  }
  return 1;
}

// An all-digit name gets a prefix first, then '+' is appended until no other object has the name:
// "12" becomes "part12", and "part12+" if that is taken. The name is freed or regrown here, so it
// must be a gloc block owned by the object.
void geVerifyPNameCollision(GE* ge, UserObject* udo) {
  if (!udo->name) return;
  if (all_digits(ge, udo->name, udo->nameLength)) {
    const int n = udo->nameLength + 4;
    auto* named = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(n + 1)));
    if (!named) return;
    const char prefix[] = "part";
    for (int i = 0; i < 4; i++) named[i] = uint16_t(prefix[i]);
    std::memcpy(named + 4, udo->name, sizeof(uint16_t) * size_t(udo->nameLength));
    named[n] = 0;
    gfree(ge, udo->name);
    udo->name = named;
    udo->nameLength = n;
  }
  // The object being named may already be in the document's list: it never
  // collides with itself.
  for (;;) {
    int at = -1;
    if (!udo_name_in_use(ge, udo->name, udo->nameLength, &at)) break;
    // Identity is judged by address, so udo must point into the table itself; a copy of an entry
    // would collide with its original. Since the search returns the first match, only entries
    // after this one can still hold a duplicate.
    if (&ge->udos[at] == udo) {
      bool other = false;
      for (int i = at + 1; i < ge->udoCount && !other; i++) {
        const UserObject& u = ge->udos[i];
        other = u.nameLength == udo->nameLength && u.name &&
                std::memcmp(u.name, udo->name, sizeof(uint16_t) * size_t(udo->nameLength)) == 0;
      }
      if (!other) break;
    }
    // The two extra units are for the '+' and the closing zero, which nameLength does not count.
    auto* grown = static_cast<uint16_t*>(regloc(ge, udo->name, sizeof(uint16_t) * size_t(udo->nameLength + 2)));
    if (!grown) return;
    udo->name = grown;
    udo->name[udo->nameLength++] = '+';
    udo->name[udo->nameLength] = 0;
  }
}

// Each slot is nulled as its image is handed back, so a repeated call cannot release the same
// image twice.
void releaseImageCaches(ImageData* im) {
  // The cached images belong to the host, which made them for this picture.
  for (void*& handle : im->pictureHandle) free_java_image(std::exchange(handle, nullptr));
  for (void*& image : im->displayImage) free_sys_image(Dpy, static_cast<GdkImage*>(std::exchange(image, nullptr)));
}
