// Things: creation by kind, group membership, the hidden test over layers and
// templates, the editor's parent look-ups and unique user-object names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cvtedit.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvhostsvc.h"
#include "kvutils.h"
#include "xdisplay.h"

// Checks the thing functions on a small document, Doc, whose one page group is also the paint
// list. Tests make things, add them to that group and ask about membership, hidden state and
// parents. Things in the group are released by Doc's destructor, while things that never join it
// are disposed by the test. User-object names are tried against a list placed in ge.udos, and the
// last test needs a display for its host images.
static_assert(sizeof(ThingAttr) == 224);
// The attributes come first and flags follow at once, at byte 224; a member put before or between
// them breaks the build here.
static_assert(offsetof(thing, flags) == sizeof(ThingAttr));

namespace {

// A document with one page whose paint list is the page's group.
struct Doc {
  GE ge{};
  Page page{};
  // The second field is the hidden state: layer 0 is shown and layer 1 hidden. The hidden test
  // depends on this pair.
  GeLayer layers[2] = {{nullptr, 0}, {nullptr, 1}};
  Doc() {
    page.group.kind = GROUP;
    makeData(&ge, &page.group, GROUP);
    page.layerCount = 2;
    // The GE points at members of this object, so a Doc must not be copied, nor given to clearGE,
    // which would free storage that gloc never returned.
    page.layers = layers;
    ge.pages = &page;
    ge.pageCount = 1;
    ge.paintList = &page.group;
  }
  // Removes member 0 until the count reaches zero, relying on removeFromGroup to release what it
  // takes out. The loop tests the count because a template can need two removals, the first of
  // which leaves the count as it was.
  ~Doc() {
    auto* g = static_cast<GroupData*>(page.group.data);
    while (g->count) removeFromGroup(&ge, &page.group, 0);
    gfree(&ge, g->members);
    gfree(&ge, g);
    for (int i = 0; i < ge.udoCount; i++) gfree(&ge, ge.udos[i].name);
  }
  GroupData* list() { return static_cast<GroupData*>(page.group.data); }
};

std::vector<uint16_t> wide(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

// Reads nameLength units and not up to the terminator, so a wrong length shows up as a wrong name.
std::string narrow(const UserObject& u) { return std::string(u.name, u.name + u.nameLength); }

}  // namespace

TEST(Things, MakeThingByKind) {
  Doc d;
  // New things take the current layer, hence the expected layer 1 for every kind.
  d.ge.curLayer = 1;
  struct Case {
    // Kind 99 stands for an unknown kind: it still yields a thing, but without data, like the
    // plain path kinds.
    int kind;
    size_t dataBytes;
  } const cases[] = {{POLYLINE, 0}, {STROKE, 0}, {REGION, 0}, {99, 0}, {STXTBOX, sizeof(TextboxData)},
                     {TEXTBOX, sizeof(TextboxData)}, {GROUP, sizeof(GroupData)}, {RECTANGLE, sizeof(RectData)},
                     {ELLIPSE, sizeof(EllData)}, {TEMPLATE, sizeof(TemplateData)}, {IMAGE, sizeof(ImageData)}};
  for (const Case& c : cases) {
    thing* t = makeThing(&d.ge, c.kind, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->layer, 1);
    EXPECT_EQ(t->id, 0);
    ThingAttr zero{};
    EXPECT_EQ(std::memcmp(&t->attr, &zero, sizeof zero), 0);
    if (c.dataBytes == 0) {
      EXPECT_EQ(t->data, nullptr) << c.kind;
    } else {
      ASSERT_NE(t->data, nullptr) << c.kind;
      std::vector<char> z(c.dataBytes, 0);
      EXPECT_EQ(std::memcmp(t->data, z.data(), c.dataBytes), 0) << c.kind;
    }
    disposeThing(&d.ge, t, 1);
  }
  ThingAttr a{};
  taSet(a, TA_FILL_FG, 7);
  taSet(a, TA_TAG, 3);
  EXPECT_EQ(a.set[6], 0x20);
  thing* t = makeThing(&d.ge, LINE, &a);
  EXPECT_EQ(std::memcmp(&t->attr, &a, sizeof a), 0);
  EXPECT_TRUE(taIsSet(t->attr, TA_FILL_FG));
  EXPECT_FALSE(taIsSet(t->attr, TA_FILL_BG));
  disposeThing(&d.ge, t, 1);
}

TEST(Things, GroupMembership) {
  Doc d;
  thing* group = &d.page.group;
  thing* a = makeThing(&d.ge, POLYLINE, nullptr);
  thing* b = makeThing(&d.ge, LINE, nullptr);
  thing* c = makeThing(&d.ge, LINE, nullptr);
  EXPECT_EQ(tAddToGroup(&d.ge, group, a, -1), 1);
  EXPECT_EQ(tAddToGroup(&d.ge, group, b, 1), 1);  // index == count appends
  thing* far = makeThing(&d.ge, LINE, nullptr);
  EXPECT_EQ(tAddToGroup(&d.ge, group, far, 3), 0);  // count + 1 fails, nothing changes
  EXPECT_EQ(d.list()->count, 2);
  // The failed insertion left this thing outside the group, so nothing else would dispose it.
  disposeThing(&d.ge, far, 1);
  // Inserting at 0 shifts the others up: a, b becomes c, a, b.
  EXPECT_EQ(tAddToGroup(&d.ge, group, c, 0), 1);
  ASSERT_EQ(d.list()->count, 3);
  EXPECT_EQ(d.list()->members[0], c);
  EXPECT_EQ(d.list()->members[1], a);
  EXPECT_EQ(d.list()->members[2], b);
  EXPECT_EQ(objIndex(&d.ge, b), 2);
  // The count itself is out of range for a removal, though it is a valid index for adding.
  EXPECT_EQ(removeFromGroup(&d.ge, group, 3), 0);
  EXPECT_EQ(removeFromGroup(&d.ge, group, 1), 1);
  ASSERT_EQ(d.list()->count, 2);
  EXPECT_EQ(d.list()->members[1], b);

  // A template keeps its place; only its part and rectangle go, unless flagged.
  thing* tp = makeThing(&d.ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(tp->data);
  td->part = makeThing(&d.ge, TEXTBOX, nullptr);
  td->part->flags[1] |= F1_TEMPLATED;
  td->rect = makeThing(&d.ge, RECTANGLE, nullptr);
  tAddToGroup(&d.ge, group, tp, -1);
  // The part is not a member itself; it reports the index of the template that holds it, 2 after c
  // and b.
  EXPECT_EQ(objIndex(&d.ge, td->part), 2);
  // Only the editor finds a placeholder's text in the page; without it there is none.
  EXPECT_EQ(geTemplateInPaintList(&d.ge, td->part), tp);
  EXPECT_EQ(tGetTextTemplate(&d.ge, td->part), nullptr);
  EXPECT_EQ(removeFromGroup(&d.ge, group, 2), 1);
  EXPECT_EQ(d.list()->count, 3);
  EXPECT_EQ(td->part, nullptr);
  EXPECT_EQ(td->rect, nullptr);
  // With the part and rectangle gone, the same call now takes the template itself and the count
  // drops from 3 to 2.
  EXPECT_EQ(removeFromGroup(&d.ge, group, 2), 1);
  EXPECT_EQ(d.list()->count, 2);
}

TEST(Things, HiddenByFlagLayerOrTemplate) {
  Doc d;
  thing* onShown = makeThing(&d.ge, LINE, nullptr);
  thing* onHidden = makeThing(&d.ge, LINE, nullptr);
  onHidden->layer = 1;
  // Layer 2 lies past the two layers of the page; such a thing counts as shown.
  thing* pastLayers = makeThing(&d.ge, LINE, nullptr);
  pastLayers->layer = 2;
  thing* flagged = makeThing(&d.ge, LINE, nullptr);
  flagged->flags[0] |= F0_HIDDEN;
  thing* tp = makeThing(&d.ge, TEMPLATE, nullptr);
  thing* part = makeThing(&d.ge, TEXTBOX, nullptr);
  part->flags[1] |= F1_TEMPLATED;
  // The part carries no hidden flag and never joins the group, so the only way it can be hidden is
  // through its template.
  static_cast<TemplateData*>(tp->data)->part = part;
  tp->flags[0] |= F0_HIDDEN;
  for (thing* t : {onShown, onHidden, pastLayers, flagged, tp}) tAddToGroup(&d.ge, &d.page.group, t, -1);
  EXPECT_EQ(tHidden(&d.ge, nullptr), 0);
  EXPECT_EQ(tHidden(&d.ge, onShown), 0);
  EXPECT_EQ(tHidden(&d.ge, onHidden), 1);
  EXPECT_EQ(tHidden(&d.ge, pastLayers), 0);
  EXPECT_EQ(tHidden(&d.ge, flagged), 1);
  EXPECT_EQ(hiddenPart(&d.ge, part), 1);  // tested on its template
  EXPECT_EQ(tHidden(&d.ge, part), 1);
}

TEST(Things, TextParentAtOwnIndex) {
  Doc d;
  thing* rect = makeThing(&d.ge, RECTANGLE, nullptr);
  thing* box = makeThing(&d.ge, STXTBOX, nullptr);
  // The rectangle owns the text box, which is not added to the group; disposing the rectangle
  // disposes both.
  static_cast<RectData*>(rect->data)->textBox = box;
  tAddToGroup(&d.ge, &d.page.group, rect, -1);
  EXPECT_EQ(tGetTextParent(&d.ge, box), nullptr);  // not flagged as a text child
  box->flags[3] |= F3_TEXT_CHILD;
  EXPECT_EQ(tGetTextParent(&d.ge, box), rect);
  thing* loose = makeThing(&d.ge, TEXT, nullptr);
  loose->flags[3] |= F3_TEXT_CHILD;
  EXPECT_EQ(tGetTextParent(&d.ge, loose), nullptr);  // past the end
  disposeThing(&d.ge, loose, 1);
}

TEST(Things, UserObjectNamesAreMadeUnique) {
  Doc d;
  auto named = [&](const std::string& s) {
    // Allocates one unit more than the name for the terminator, at two bytes a unit. The caller
    // frees u.name after the collision check, which may have lengthened the name.
    UserObject u{nullptr, int(s.size()), static_cast<uint16_t*>(gloc(&d.ge, 2 * (s.size() + 1)))};
    auto w = wide(s);
    std::memcpy(u.name, w.data(), 2 * s.size());
    u.name[s.size()] = 0;
    return u;
  };
  UserObject list[3] = {named("part12"), named("box"), named("box+")};
  d.ge.udos = list;
  d.ge.udoCount = 3;
  int at = -1;
  auto w = wide("box");
  EXPECT_EQ(udo_name_in_use(&d.ge, w.data(), 3, &at), 1);
  EXPECT_EQ(at, 1);
  // A name of length zero is never in use, while the digit test below accepts it, having no unit
  // to reject.
  EXPECT_EQ(udo_name_in_use(&d.ge, w.data(), 0, &at), 0);
  EXPECT_EQ(all_digits(&d.ge, w.data(), 0), 1);
  struct Case {
    // An all-digit name first gets the prefix part. 12 becomes part12, which is taken, so a plus
    // follows; 7 becomes part7, which is free. For box both box and box+ are taken, which leads to
    // box++.
    std::string in, out;
  } const cases[] = {{"12", "part12+"}, {"7", "part7"}, {"box", "box++"}, {"new", "new"}};
  for (const Case& c : cases) {
    UserObject u = named(c.in);
    geVerifyPNameCollision(&d.ge, &u);
    EXPECT_EQ(narrow(u), c.out) << c.in;
    EXPECT_EQ(u.name[u.nameLength], 0);
    gfree(&d.ge, u.name);
  }
  // The object already in the list does not collide with itself.
  geVerifyPNameCollision(&d.ge, &list[1]);
  EXPECT_EQ(narrow(list[1]), "box");
  // Detaches the local array before Doc's destructor runs, which would otherwise free the names of
  // a list already gone.
  d.ge.udos = nullptr;
  d.ge.udoCount = 0;
  for (UserObject& u : list) gfree(&d.ge, u.name);
}

// An image's cached display images and picture handles are the host's: disposing the
// image releases them through the host (the sanitizer build sees a leaked handle).
TEST(Things, DisposedImageReleasesTheHostsCachedImages) {
  REQUIRE_DISPLAY();
  GE ge{};
  thing* t = makeThing(&ge, IMAGE, nullptr);
  auto* d = static_cast<ImageData*>(t->data);
  GdkVisual* visual = gdk_visual_get_system();
  int released = 0;
  for (void*& slot : d->displayImage) {
    GdkImage* image = kvCreateImage(Dpy, visual, visual->depth, ZPixmap, 0, nullptr, 4, 2, 32, 0);
    ASSERT_NE(image, nullptr);
    // A weak reference does not keep the image alive; its callback runs when the image is
    // disposed. The lambda captures nothing so that it converts to a C callback, and the counter
    // travels as the data pointer.
    g_object_weak_ref(G_OBJECT(image), [](gpointer count, GObject*) { ++*static_cast<int*>(count); }, &released);
    slot = image;
  }
  d->pictureHandle[0] = THIMpid_alloc(64);
  disposeThing(&ge, t, 1);
  // One for each slot of displayImage. The picture handle is not counted; only the sanitizer would
  // notice it.
  EXPECT_EQ(released, 2);
}
