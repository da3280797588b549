// The edit-part mode on a document without a window: the callback texts a test
// built-in receives as "gr_do_callback$", the press point's snapping, drags of one
// thing and of the marked set through the pointer tool, and the click actions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geclick.h"
#include "gecmds.h"
#include "gecreate.h"
#include "geedit.h"
#include "gemarks.h"
#include "gepoint.h"
#include "gedoclinks.h"
#include "gefills.h"
#include "kvbuiltins.h"
#include "kvregistry.h"
#include "genotice.h"
#include "sshost.h"
#include "toolsfixture.h"

namespace {

// The texts the registered macros received, by name.
std::vector<std::pair<std::string, std::string>>& received() {
  static std::vector<std::pair<std::string, std::string>> r;
  return r;
}
template <int N>
KelData record(KelData args) {
  static const char* const names[] = {"gr_do_callback$", "gr_clipart_dlg00@", "gr_clipart_dlg@", "gr_open_inset$",
                                      "gr_default_open_inset$", "ACpproc"};
  received().emplace_back(names[N], KvIsString(args) ? KvStrPtrFromDataPtr(args) : "");
  return KV_NULL;
}
const KelBuiltin kRecorders[] = {{"gr_do_callback$", record<0>},        {"gr_clipart_dlg00@", record<1>},
                                 {"gr_clipart_dlg@", record<2>},        {"gr_open_inset$", record<3>},
                                 {"gr_default_open_inset$", record<4>}, {"ACpproc", record<5>}};

class EditPart : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    KelRegisterBuiltins(kRecorders);
    received().clear();
    ge->cvt.unitSize = 1000;  // inches
    ge->cvt.unitDigits = 2;
    ge->pageOriginX = ge->pageOriginY = 0;
  }
  // Callback n (1-based) of the document: its macro name, flags and arguments.
  void callback(int n, const char* name, uint32_t flags, std::vector<const char*> args = {}) {
    while (ge->callbackCount < n) geGrowTable(ge, ge->callbacks, ge->callbackCount);
    GeCallback& c = ge->callbacks[n - 1];
    c.name = geCopyText(ge, name);
    c.flags = flags;
    c.texts = static_cast<char**>(gloc(ge, sizeof(char*) * (args.size() + 1)));
    for (size_t i = 0; i < args.size(); i++) c.texts[i] = geCopyText(ge, args[i]);
    c.texts[args.size()] = nullptr;
  }
  void press(Point p) {
    ge->dragStart = ge->dragPoint = ge->prevPoint = p;
    ge->clickFlags = 0;
    doPoint(ge, 1);
  }
  // A press, motions in steps to the point and the release there.
  void drag(Point from, Point to, int steps = 4) {
    press(from);
    for (int i = 1; i <= steps; i++) {
      ge->prevPoint = ge->dragPoint;
      ge->dragPoint = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
      doPoint(ge, 2);
    }
    doPoint(ge, 0);
  }
  void click(Point p, bool twice = false) {
    press(p);
    if (twice) ge->clickFlags = 1;
    doPoint(ge, 0);
  }
  std::string callbacksReceived() {
    std::string s;
    for (auto& [name, text] : received()) s += name + "(" + text + ")";
    return s;
  }
};

TEST_F(EditPart, CallbackTextsAsTheMacroReceivesThem) {
  callback(1, "cb", 0x07, {"a b", "c\\d"});
  callback(2, "bare", 0x07);
  const struct {
    int n, digits, event;
    Point current, down;
    const char* text;
  } cases[] = {
      {1, 2, 2, {1000, 2000}, {1000, 2000}, "cb double_click 12 1.00 2.00 1.00 2.00 a\\_b c\\\\d"},
      // No arguments: the text ends with the fourth coordinate.
      {2, 4, 0, {3000, 500}, {1000, 250}, "bare drag 12 1.0000 0.2500 3.0000 0.5000"},
      {2, 0, 1, {1500, 1500}, {1500, 1500}, "bare single_click 12 2 2 2 2"},
  };
  for (const auto& c : cases) {
    received().clear();
    ge->cvt.unitDigits = c.digits;
    EXPECT_EQ(geRunCallback(ge, &ge->callbacks[c.n - 1], c.current, c.down, 12, c.event), 1);
    EXPECT_EQ(callbacksReceived(), std::string("gr_do_callback$(") + c.text + ")");
  }
  // Coordinates are reported from the page's corner.
  received().clear();
  ge->cvt.unitDigits = 2;
  ge->pageOriginX = 1000;
  geRunCallback(ge, &ge->callbacks[1], {3000, 0}, {1000, 0}, 1, 1);
  EXPECT_EQ(callbacksReceived(), "gr_do_callback$(bare single_click 1 0.00 0.00 2.00 0.00)");
}

TEST_F(EditPart, EncodedTextsDecodeToWhatWasSent) {
  for (const char* s : {"", "plain", "a b", "\\", "\\_", "a\\ b\\\\ c_", "  "}) {
    char* e = encodeCallbackString(ge, s);
    EXPECT_EQ(std::string(e).find(' '), std::string::npos) << s;
    char* d = decodeCallbackString(ge, e);
    EXPECT_STREQ(d, s);
    gfree(ge, e);
    gfree(ge, d);
  }
}

TEST_F(EditPart, ADocumentCannotNameAProgramStarter) {
  callback(1, "ACpproc", 0x07, {"/bin/sh"});
  geRunCallback(ge, &ge->callbacks[0], {0, 0}, {0, 0}, 1, 2);
  EXPECT_EQ(callbacksReceived(), "");
  EXPECT_EQ(geStartNamedMacro(ge, "ACpproc", "x"), KEL_NO_SUCH_FUNCTION);
  EXPECT_EQ(geStartNamedMacro(ge, "no_such_macro$", "x"), KEL_NO_SUCH_FUNCTION);
  EXPECT_EQ(callbacksReceived(), "");
}

TEST_F(EditPart, ThePressPointSnapsToAnEdgeOrTheGrid) {
  ge->cvt.gridSpacing = 100;
  const struct {
    uint8_t state;  // 0x40 auto-gridding, 0x80 sticky points
    int32_t c, want;
  } cases[] = {
      {0x80, 1030, 1000}, {0x80, 1970, 2000}, {0x40, 1049, 1000},
      {0x80, 1300, 1300},  // sticky only, far from both edges: unchanged
      {0x40, 1300, 1300},  // a whole number of steps from the low edge already
      {0x40, 1330, 1300},
      {0x40, 1337, 1337 + (1000 - 1337) % 100}, {0x40, 1777, 1777 + (2000 - 1777) % 100},
      {0x80, 1050, 1050},  // exactly half a step is not within it
  };
  for (const auto& c : cases) {
    ge->stateFlags = c.state;
    int32_t v = c.c;
    fixEntry(ge, &v, 1000, 2000);
    EXPECT_EQ(v, c.want) << c.c;
  }
  // At the press, the point snaps to the thing's edge.
  onPage(box(RECTANGLE, 1000, 1000, 2000, 2000, 1));
  ge->stateFlags = 0x80;
  press({1030, 1500});
  EXPECT_EQ(ge->dragStart.x, 1000);
  EXPECT_EQ(ge->dragStart.y, 1500);
  doPoint(ge, 0);
}

TEST_F(EditPart, AnUnmarkedThingMovesAloneAMarkedOneTakesTheSet) {
  thing* a = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  thing* b = onPage(box(RECTANGLE, 2000, 0, 3000, 1000, 1));
  thing* c = onPage(box(RECTANGLE, 4000, 0, 5000, 1000, 1));
  markPart(ge, b, 1, 0);
  markPart(ge, c, 1, 0);
  drag({500, 500}, {2500, 1500});
  EXPECT_EQ(a->extent.left, 2000);
  EXPECT_EQ(a->extent.top, 1000);
  EXPECT_EQ(b->extent.left, 2000);  // the rest stayed and lost their marks
  EXPECT_FALSE(b->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->undoKind, 4);
  // All three marked: a press on one drags them all by the same amount.
  markAll(ge);
  drag({2500, 1500}, {3500, 2500});
  EXPECT_EQ(a->extent.left, 3000);
  EXPECT_EQ(b->extent.left, 3000);
  EXPECT_EQ(c->extent.left, 5000);
  EXPECT_EQ(c->extent.top, 1000);
  EXPECT_EQ(ge->markCount, 3);
  EXPECT_EQ(ge->ghostThing, nullptr);
}

TEST_F(EditPart, OverTheGhostLimitOneOutlineBoxMoves) {
  std::vector<thing*> things;
  for (int i = 0; i < 7; i++) things.push_back(onPage(box(RECTANGLE, 1500 * i, 0, 1500 * i + 1000, 1000, 1)));
  ge->dragDetailLimit = 5;
  markAll(ge);
  press({500, 500});
  ASSERT_NE(ge->ghostThing, nullptr);
  EXPECT_EQ(ge->ghostThing->extent.left, 0);
  EXPECT_EQ(ge->ghostThing->extent.right, 6 * 1500 + 1000);
  ge->dragPoint = {700, 800};
  doPoint(ge, 2);
  doPoint(ge, 0);
  EXPECT_EQ(ge->ghostThing, nullptr);
  for (int i = 0; i < 7; i++) EXPECT_EQ(things[size_t(i)]->extent.left, 1500 * i + 200) << i;
}

TEST_F(EditPart, ADragBackToThePressPointChangesNothingButCallsBack) {
  thing* a = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  callback(1, "moved", 0x01);
  taSet(a->attr, TA_CBACK, 1);
  setUndo(ge, 0, 0);
  press({500, 500});
  ge->dragPoint = {900, 900};
  doPoint(ge, 2);
  ge->prevPoint = ge->dragPoint;
  ge->dragPoint = {500, 500};
  doPoint(ge, 2);
  doPoint(ge, 0);
  EXPECT_EQ(a->extent.left, 0);
  EXPECT_EQ(ge->undoCount, 0);
  EXPECT_EQ(callbacksReceived(), "gr_do_callback$(moved drag " + std::to_string(a->id) + " 0.50 0.50 0.50 0.50)");
  // A locked thing is never dragged.
  a->flags[0] |= F0_LOCKED;
  drag({500, 500}, {1500, 1500});
  EXPECT_EQ(a->extent.left, 0);
}

TEST_F(EditPart, CornerDragsKeepTheOppositeCorner) {
  thing* a = onPage(box(RECTANGLE, 1000, 1000, 2000, 2000, 1));
  markPart(ge, a, 1, 0);
  // The bottom-right handle, dragged out by (500, 1000).
  drag({2000, 2000}, {2500, 3000});
  EXPECT_EQ(a->extent.left, 1000);
  EXPECT_EQ(a->extent.top, 1000);
  EXPECT_EQ(a->extent.right, 2500);
  EXPECT_EQ(a->extent.bottom, 3000);
  // With the constraint the proportions stay: the larger motion leads.
  ge->aidFlags |= 0x10;
  press({2500, 3000});
  ge->aidFlags |= 0x10;
  ge->dragPoint = {4000, 3500};
  doPoint(ge, 2);
  doPoint(ge, 0);
  EXPECT_EQ(a->extent.left, 1000);
  EXPECT_EQ(a->extent.top, 1000);
  EXPECT_EQ(a->extent.right, 4000);
  EXPECT_EQ(a->extent.bottom, 1000 + 2000 * 3000 / 1500);
}

TEST_F(EditPart, ClickActionsByKind) {
  thing* plain = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  thing* called = onPage(box(RECTANGLE, 2000, 0, 3000, 1000, 1));
  thing* locked = onPage(box(RECTANGLE, 4000, 0, 5000, 1000, 1));
  callback(1, "dbl", 0x02);
  callback(2, "sgl", 0x04);
  taSet(called->attr, TA_CBACK, 1);
  // A double-click callback runs alone: no reshape target, no edit.
  click({2500, 500});
  received().clear();
  click({2500, 500}, true);
  EXPECT_EQ(callbacksReceived(), "gr_do_callback$(dbl double_click " + std::to_string(called->id) +
                                     " 2.50 0.50 2.50 0.50)");
  EXPECT_FALSE(called->flags[0] & kPointEdit);
  // A single-click callback replaces the selection change.
  taSet(called->attr, TA_CBACK, 2);
  unMarkAll(ge);
  received().clear();
  click({2500, 500});
  EXPECT_EQ(callbacksReceived(), "gr_do_callback$(sgl single_click " + std::to_string(called->id) +
                                     " 2.50 0.50 2.50 0.50)");
  EXPECT_FALSE(called->flags[0] & F0_SELECTED);
  // A plain thing: a click selects it, a double click makes it a reshape target.
  click({500, 500});
  EXPECT_TRUE(plain->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->markCount, 1);
  click({500, 500}, true);
  EXPECT_TRUE(plain->flags[0] & kPointEdit);
  EXPECT_EQ(plain->kind, POLYLINE);  // a rectangle is reshaped as a polyline
  // A locked thing: a double click does nothing.
  locked->flags[0] |= F0_LOCKED;
  ge->downThing = locked;
  ge->downFlags = 0;
  doDoubleClick(ge);
  EXPECT_FALSE(locked->flags[0] & kPointEdit);
}

TEST_F(EditPart, APlainGroupIsNoChart) {
  thing* a = box(RECTANGLE, 0, 0, 1000, 1000, 1);
  thing* b = box(RECTANGLE, 2000, 0, 3000, 1000, 1);
  onPage(a);
  onPage(b);
  markAll(ge);
  thing* g = groupMarked(ge);
  ASSERT_NE(g, nullptr);
  unMarkAll(ge);
  ge->downThing = g;
  ge->downFlags = 0;
  doDoubleClick(ge);
  EXPECT_EQ(ge->markCount, 0);
  EXPECT_EQ(ge->statusText, nullptr);
}

TEST_F(EditPart, EmptyPlaceholdersStartTheirMacros) {
  const struct {
    int kind, number;
    const char* started;
    int macro;
    const char* args;
  } cases[] = {
      {3, 0, "gr_clipart_dlg00@()", -1, ""},
      {3, 12, "gr_clipart_dlg@()", -1, ""},
      {0, 7, "", 836, "7"},
      {4, 2, "", 838, "1.000000 2.000000 3.000000 4.000000 2"},
  };
  for (const auto& c : cases) {
    received().clear();
    thing* t = makeThing(ge, TEMPLATE, &ge->defAttr);
    auto* td = static_cast<TemplateData*>(t->data);
    td->placeholderKind = c.kind;
    td->value = c.number;
    td->area = {1000, 2000, 3000, 4000};
    t->extent = td->area;
    onPage(t);
    doTemplateDoubleClick(ge, t);
    EXPECT_EQ(callbacksReceived(), c.started) << c.kind << " " << c.number;
    std::string args;
    EXPECT_EQ(gePlaceholderMacro(ge, t, &args), c.macro);
    if (c.macro >= 0) {
      EXPECT_EQ(args, c.args);
    }
    EXPECT_EQ(geStartIndexedMacro(ge, 836, args), KEL_NO_SUCH_FUNCTION);
  }
}

TEST_F(EditPart, ALinkedInsetOpensWithItsArgumentsEncoded) {
  Link* link = geGrowTable(ge, ge->links, ge->linkCount);
  link->name = geCopyText(ge, "/tmp/my file.kg");
  link->texts[0] = geCopyText(ge, "kvowner");
  thing* t = makeThing(ge, INSET, &ge->defAttr);
  auto* d = static_cast<InsetData*>(t->data);
  d->flags = 1 << 6;
  d->index = 0;
  onPage(t);
  doInsetDoubleClick(ge, t);
  EXPECT_EQ(callbacksReceived(), "gr_open_inset$(kvowner /tmp/my\\_file.kg /tmp/my\\_file.kg /tmp/my\\_file.kg 0)");
  // Without an owner the default macro gets the document type; an open inset none.
  received().clear();
  gfree(ge, link->texts[0]);
  link->texts[0] = nullptr;
  link->word = 9;
  doInsetDoubleClick(ge, t);
  EXPECT_EQ(callbacksReceived(), "gr_default_open_inset$(9 /tmp/my\\_file.kg /tmp/my\\_file.kg /tmp/my\\_file.kg 0)");
  received().clear();
  d->flags |= kInsetOpen;
  doInsetDoubleClick(ge, t);
  EXPECT_EQ(callbacksReceived(), "");
  // An owner that names a program starter is refused.
  d->flags &= ~kInsetOpen;
  link->texts[0] = geCopyText(ge, "ACpproc");
  doInsetDoubleClick(ge, t);
  EXPECT_EQ(callbacksReceived(), "");
}

// The owner of embedded documents as a test: it loads any file, its data the
// file's first byte.
int embedOwner(const char* name, uintptr_t* result, uintptr_t args) {
  if (std::string(name) == "gr_insert_inset$") {
    std::ifstream in(KvStrFromArray(args, 1));
    const int first = in.get();
    KelData out = KvMakeArray(3);
    out = KvAddArrayToArray(out, 0, KvAddIntToArray(KvMakeArray(1), 0, first));
    out = KvAddIntToArray(out, 1, 205);
    *result = KvAddIntToArray(out, 2, 0);
    return 0;
  }
  if (std::string(name) == "gr_get_ins_size$") {
    *result = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, 1200), 1, 800);
    return 0;
  }
  return KEL_NO_SUCH_FUNCTION;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An embedded inset opens in a temporary file of its own, owner-only, named by its
// entry; the owner's save of that file comes back into the entry, and its close
// deletes the file.
TEST_F(EditPart, AnEmbeddedInsetOpensInATemporaryFileThatNoticesFollow) {
  const KelInterpreter previous = KelSetInterpreter(embedOwner);
  Embed* e = geGrowTable(ge, ge->embeds, ge->embedCount);
  e->link.name = geCopyText(ge, "HELLO");
  e->words[1] = 6;
  e->link.texts[0] = geCopyText(ge, "kvowner");
  thing* t = makeThing(ge, INSET, &ge->defAttr);
  auto* d = static_cast<InsetData*>(t->data);
  d->flags = 2 << 6;
  d->index = 0;
  onPage(t);
  doInsetDoubleClick(ge, t);
  ASSERT_NE(ge->embeds[0].tempFile, nullptr);
  const std::string file = ge->embeds[0].tempFile;
  EXPECT_EQ(fileText(file), "HELLO");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  char name[64];
  g_create_embed_name(ge, 1, name, sizeof name);
  EXPECT_EQ(callbacksReceived(), "gr_open_inset$(kvowner " + file + " " + name + " " + name + " 0)");
  std::ofstream(file) << "BYE";
  GeFileNotice n{};
  n.operation = 4;
  std::snprintf(n.path, sizeof n.path, "%s", file.c_str());
  doSCAC(ge, &n);
  EXPECT_STREQ(ge->embeds[0].link.name, "BYE");
  EXPECT_EQ(ge->embeds[0].words[1], 4);
  EXPECT_EQ(ge->embeds[0].words[2], 0) << "reloaded";
  EXPECT_EQ(KvIntFromArray(reinterpret_cast<KelData>(ge->embeds[0].link.insetData), 0), 'B');
  n.operation = 6;
  doSCAC(ge, &n);
  EXPECT_EQ(ge->embeds[0].tempFile, nullptr);
  EXPECT_NE(access(file.c_str(), F_OK), 0);
  KelSetInterpreter(previous);
}

// A clip-art placeholder's drawing opens as clip art of its own; a drawing converted
// to an inset becomes an embedded inset the placeholder holds, at the drawing's corner
// and the owner's size.
TEST_F(EditPart, ClipArtOpensAsAnEntryAndConvertsToAnEmbeddedInset) {
  const KelInterpreter previous = KelSetInterpreter(embedOwner);
  auto placeholderWithDrawing = [&] {
    thing* p = makeThing(ge, TEMPLATE, &ge->defAttr);
    gePlaceholder(p)->placeholderKind = 3;
    thing* g = makeThing(ge, GROUP, &ge->defAttr);
    tAddToGroup(ge, g, box(RECTANGLE, 2000, 3000, 2500, 3500), -1);
    made.pop_back();
    calcExtents(ge, g);
    gePlaceholder(p)->part = g;
    calcExtents(ge, p);
    return onPage(p);
  };
  thing* clip = placeholderWithDrawing();
  doTemplateDoubleClick(ge, clip);
  ASSERT_EQ(ge->cartCount, 1);
  EXPECT_EQ(gePlaceholder(clip)->clipArtIndex, 0);
  ASSERT_NE(ge->carts[0].tempFile, nullptr);
  EXPECT_EQ(fileText(ge->carts[0].tempFile).rfind("*BEGIN GRAPHICS", 0), 0u);
  EXPECT_EQ(callbacksReceived().rfind("gr_default_open_inset$(205 ", 0), 0u);
  // The owner saves a drawing of two rectangles there: the placeholder holds it,
  // where its drawing stood.
  {
    thing* drawing = makeThing(ge, GROUP, &ge->defAttr);
    tAddToGroup(ge, drawing, box(RECTANGLE, 0, 0, 1000, 500), -1);
    made.pop_back();
    tAddToGroup(ge, drawing, box(RECTANGLE, 1500, 0, 2000, 2000), -1);
    made.pop_back();
    calcExtents(ge, drawing);
    std::string saved;
    ASSERT_EQ(grGetFileToEdit(ge, drawing, &saved, 0), 0);
    disposeThing(ge, drawing, 1);
    const std::string text = fileText(saved);
    unlink(saved.c_str());
    std::ofstream(ge->carts[0].tempFile) << text;
  }
  GeFileNotice n{};
  n.operation = 4;
  std::snprintf(n.path, sizeof n.path, "%s", ge->carts[0].tempFile);
  doSCAC(ge, &n);
  const thing* drawn = gePlaceholder(clip)->part;
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->kind, GROUP);
  ASSERT_EQ(geMembers(const_cast<thing*>(drawn))->count, 2);
  EXPECT_EQ(drawn->extent.left, 2000);
  EXPECT_EQ(drawn->extent.top, 3000);
  EXPECT_EQ(drawn->extent.right - drawn->extent.left, 2000);
  unlink(ge->carts[0].tempFile);
  thing* other = placeholderWithDrawing();
  ASSERT_EQ(doConvertToInset(ge, other), 1);
  thing* held = gePlaceholder(other)->part;
  ASSERT_EQ(held->kind, INSET);
  const auto* in = static_cast<InsetData*>(held->data);
  EXPECT_EQ((in->flags >> 6) & 7, 2);
  EXPECT_EQ(in->index, ge->embedCount - 1);
  EXPECT_EQ(in->area.left, 2000);
  EXPECT_EQ(in->area.right, 2000 + 1199);
  if (ge->embeds[in->index].tempFile) unlink(ge->embeds[in->index].tempFile);
  KelSetInterpreter(previous);
}

}  // namespace
