// The selection written for other windows and what comes back from them: the
// transfer document of the selection, the clipboard's answers by type, plain text
// and tables of text pasted, and data that does not read.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "cvt_text.h"
#include "gecodec.h"
#include "gemarks.h"
#include "gepage.h"
#include "getemplate.h"
#include "getextedit.h"
#include "gexfer.h"
#include "kelbdata.h"
#include "kvdatafile.h"
#include "kvregistry.h"
#include "toolsfixture.h"
#include "xclip.h"
#include "xserver.h"

namespace {

bool display() {
  // A display another test of this program opened stays the program's display: the
  // selection and xclip must meet there.
  static const bool set = [] {
    if (GdkDisplay* open = gdk_display_get_default()) return setenv("DISPLAY", gdk_display_get_name(open), 1) == 0;
    static kvtesting::PrivateXServer server;
    return !server.display().empty() && setenv("DISPLAY", server.display().c_str(), 1) == 0;
  }();
  return set && KvSelectionInit() == 1;
}

class Transfer : public ToolsTest {
 protected:
  thing* text(const char* s, int x, int y) {
    thing* t = asciiMakeTextBox(ge, s, int(std::string(s).size()), x, y, &ge->curAttr);
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  std::vector<thing*> top(GE* doc) {
    std::vector<thing*> out;
    if (const GroupData* g = geMembers(doc->paintList))
      for (int i = 0; i < g->count; i++)
        if (g->members[i]) out.push_back(g->members[i]);
    return out;
  }
  std::vector<thing*> top() { return top(ge); }
  void selectAll() {
    for (thing* t : top())
      if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
  }
  // The kinds of the top-level things of a native document's bytes.
  std::vector<int> kinds(const std::string& bytes) {
    GE* doc = grMainInit(kTask, 0, 0);
    std::string copy = bytes;
    GeFileRec rec{};
    rec.text = copy.data();
    rec.textLen = int32_t(copy.size());
    std::vector<int> out;
    if (GCthimble(doc, &rec, 0, 0, 0) == 0)
      for (thing* t : top(doc)) out.push_back(t->kind);
    grFreeGraphic(doc);
    return out;
  }
  std::string answer(intptr_t type, int* refused) {
    KvXferRequest r{};
    r.target = type;
    r.clipboard = 1;
    *refused = clipboardXferOut(ge, &r);
    return type == KvXA_LENGTH ? std::to_string(r.length) : r.file.data;
  }
};

TEST_F(Transfer, SlidesCopiedInTheSorterArePastedAfterTheLastSelectedSlide) {
  ge->docKind = 2;
  ge->presView = 1;
  grCreateTemplate(ge);
  while (ge->pageCount < 3) ASSERT_GE(gAppendPage(ge), 0);
  for (int p = 0; p < 3; p++) {
    ge->curPage = p;
    ge->paintList = &ge->pages[p].group;
    onPage(box(RECTANGLE, 1000 * (p + 1), 1000, 1000 * (p + 1) + 500, 1500));
  }
  ge->curPage = 0;
  ge->presView = 3;
  grUpdatePagelist(ge);
  ASSERT_NE(ge->viewList, nullptr);
  const auto select = [&](std::initializer_list<int> pages) {
    GroupData* g = geMembers(&ge->viewList->group);
    for (int i = 0; i < g->count; i++) g->members[i]->flags[0] &= uint8_t(~F0_SELECTED);
    for (int p : pages) g->members[p]->flags[0] |= F0_SELECTED;
    ge->markCount = int(pages.size());
  };
  select({});
  std::string bytes;
  EXPECT_EQ(xferOutSlides(ge, &bytes), 1) << "nothing selected";
  select({0, 2});
  ASSERT_EQ(xferOutSlides(ge, &bytes), 0);
  // A rectangle's left edge tells the slide it came from.
  const auto left = [&](int page) {
    const GroupData* g = geMembers(&ge->pages[page].group);
    for (int i = 0; g && i < g->count; i++)
      if (g->members[i]->kind == RECTANGLE) return g->members[i]->extent.left;
    return -1;
  };
  select({0});
  EXPECT_EQ(get_pindex_for_paste(ge), 0);
  ASSERT_EQ(slidePaste(ge, bytes, 0), 0);
  ASSERT_GE(ge->pageCount, 5);
  EXPECT_EQ(left(0), 1000);
  EXPECT_EQ(left(1), 1000) << "the first copied slide right after the selected one";
  EXPECT_EQ(left(2), 3000);
  EXPECT_EQ(left(ge->pageCount - 2), 2000);
  EXPECT_EQ(left(ge->pageCount - 1), 3000);
  const GroupData* g = geMembers(&ge->viewList->group);
  EXPECT_TRUE(g->members[1]->flags[0] & F0_SELECTED) << "the pasted slides are selected";
  EXPECT_TRUE(g->members[2]->flags[0] & F0_SELECTED);
  EXPECT_FALSE(g->members[ge->pageCount - 1]->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->undoKind, 32);
  // With nothing selected the slides go after the last one.
  select({});
  EXPECT_EQ(get_pindex_for_paste(ge), ge->pageCount - 1);
}

TEST_F(Transfer, SelectionBecomesANativeDocumentOfTheSameThings) {
  text("first", 1000, 1000);
  text("second", 1000, 2000);
  onPage(box(RECTANGLE, 3000, 3000, 4000, 4000));
  selectAll();
  std::string bytes;
  ASSERT_EQ(xferOutMarked(ge, &bytes), 0);
  EXPECT_EQ(kinds(bytes), (std::vector<int>{TEXTBOX, TEXTBOX, RECTANGLE}));
}

// A group of one travels as its member; nothing selected writes nothing; an active
// text with an empty text selection writes nothing.
TEST_F(Transfer, WhatTheSelectionStandsFor) {
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  thing* member = box(ELLIPSE, 0, 0, 500, 500);
  made.erase(std::find(made.begin(), made.end(), member));
  tAddToGroup(ge, group, member, -1);
  calcExtents(ge, group);
  tAddToPaintList(ge, group, -1, 0);
  std::string bytes;
  EXPECT_EQ(xferOutMarked(ge, &bytes), 1);
  selectAll();
  ASSERT_EQ(xferOutMarked(ge, &bytes), 0);
  EXPECT_EQ(kinds(bytes), std::vector<int>{ELLIPSE});
  ge->activeText = group;
  ge->textCursor[2] = ge->textCursor[3] = 3;
  const int calls = KvLastACxfer.calls;
  EXPECT_EQ(subXfer(ge, 0), 0);
  EXPECT_EQ(KvLastACxfer.calls, calls) << "nothing offered, the host is not told";
  ge->activeText = nullptr;
  // An offer is announced to the host first, whatever the transfer then makes of it.
  KvLastACxfer = {};
  KvLastACxfer.words[0] = KvLastACxfer.words[2] = -1;
  subXfer(ge, KvXA_PRIMARY);
  EXPECT_EQ(KvLastACxfer.calls, 1);
  EXPECT_EQ(KvLastACxfer.code, 6);
  EXPECT_EQ(KvLastACxfer.words[0], 0);
  EXPECT_EQ(KvLastACxfer.words[1], 110);
  EXPECT_EQ(KvLastACxfer.words[2], 0);
}

TEST_F(Transfer, ClipboardAnswersByType) {
  if (!display()) GTEST_SKIP() << "no X server";
  text("alpha", 1000, 1000);
  text("beta", 1000, 2000);
  selectAll();
  ASSERT_EQ(xferOut(ge, KvXA_CLIPBOARD), 1);
  // The files live in a directory only the user may enter and are the user's alone.
  struct stat dir {}, file {};
  ASSERT_EQ(stat(KvXferDirectory().c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  char name[1024];
  ASSERT_EQ(stat(ge_name(name, sizeof name, KvXA_CLIPBOARD), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  int refused = 0;
  // Text boxes only: not a graphics document for a reader that wants one.
  answer(KvXA_GE_FILE, &refused);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(kinds(answer(KvXA_GEGE_FILE, &refused)), (std::vector<int>{TEXTBOX, TEXTBOX}));
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(answer(KvXA_STRING, &refused), "alphabeta");
  EXPECT_EQ(answer(KvXA_LENGTH, &refused), "9");
  // With a rectangle beside them it is one.
  onPage(box(RECTANGLE, 3000, 3000, 4000, 4000));
  selectAll();
  ASSERT_EQ(xferOut(ge, KvXA_CLIPBOARD), 1);
  EXPECT_EQ(kinds(answer(KvXA_GE_FILE, &refused)).size(), 3u);
  EXPECT_EQ(refused, 0);
  // The primary selection is live: LENGTH is refused there.
  KvXferRequest live{};
  live.target = KvXA_LENGTH;
  EXPECT_EQ(selectionXferOut(ge, &live), 1);
  geExitClipboard(ge);
}

// Lines longer than 80 characters are cut into boxes of 80; control characters and
// the upper control range become spaces; each line feed starts a new box.
TEST_F(Transfer, PlainTextBecomesTextBoxes) {
  std::string line(100, 'x');
  line[3] = '\t', line[4] = '\x01', line[85] = char(0x85);
  ASSERT_EQ(asciiPaste(ge, line + "\nend"), 0);
  std::vector<std::string> texts;
  for (thing* t : top()) texts.push_back(geTextOfBox(t));
  std::string first(80, 'x');
  first[3] = first[4] = ' ';
  std::string second(20, 'x');
  second[5] = ' ';
  EXPECT_EQ(texts, (std::vector<std::string>{first, second, "end"}));
  ASSERT_EQ(top().size(), 3u);
  EXPECT_GE(top()[1]->extent.top - top()[0]->extent.top, 100) << top()[0]->extent.top << " " << top()[1]->extent.top;  // stacked downwards
  EXPECT_EQ(ge->markCount, 3);
}

KelData font(int size) {
  KelData f = KvMakeArray(6);
  f = KvAddIntToArray(f, 0, 1);
  f = KvAddStrToArray(f, 1, "Times");
  f = KvAddIntToArray(f, 2, size);
  for (int i = 3; i < 6; i++) f = KvAddIntToArray(f, i, 0);
  return f;
}
KelData column(const char* title, int pixels) {
  KelData c = KvMakeArray(5);
  c = KvAddStrToArray(c, 0, title);
  c = KvAddIntToArray(c, 1, pixels);
  c = KvAddIntToArray(c, 2, 0);
  c = KvAddArrayToArray(c, 3, font(18));
  c = KvAddArrayToArray(c, 4, font(18));
  return c;
}
KelData row(std::vector<const char*> cells) {
  KelData r = KvMakeArray(int(cells.size()));
  for (size_t i = 0; i < cells.size(); i++) r = KvAddStrToArray(r, int(i), cells[i]);
  return r;
}
// The bytes of a table as the SDK writes its value.
std::string table(bool title) {
  KelData rows = KvMakeArray(2);
  rows = KvAddArrayToArray(rows, 0, row({"a", "b", "cut"}));
  rows = KvAddArrayToArray(rows, 1, row({"c", "d"}));
  KelData options = KvAddIntToArray(KvMakeArray(1), 0, title ? 1 : 0);
  KelData cols = KvMakeArray(2);
  cols = KvAddArrayToArray(cols, 0, column("One", 75));    // 1000 units
  cols = KvAddArrayToArray(cols, 1, column("Two", 150));   // 2000 units
  KelData layout = KvAddArrayToArray(KvMakeArray(2), 0, options);
  layout = KvAddArrayToArray(layout, 1, cols);
  KelData top = KvAddArrayToArray(KvMakeArray(2), 0, rows);
  top = KvAddArrayToArray(top, 1, layout);
  char* text = nullptr;
  int length = 0;
  KelWriteDataToBuf(top, &text, &length);
  std::string out(text, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(top);
  return out;
}

TEST_F(Transfer, TableCellsAndGrid) {
  for (const bool title : {true, false}) {
    SCOPED_TRACE(title);
    ge->viewX = 2000, ge->viewY = 3000;
    const size_t before = top().size();
    ASSERT_EQ(qdPaste(ge, table(title), 0), 0);
    ASSERT_EQ(top().size(), before + 1);
    thing* t = top().back();
    ASSERT_EQ(t->kind, GROUP);
    const GroupData* g = geMembers(t);
    // Cells first (the third cell of the first row is beyond the columns), grid last.
    std::vector<std::string> cells;
    std::vector<Point> at;
    for (int i = 0; i + 1 < g->count; i++) {
      cells.push_back(geTextOfBox(g->members[i]));
      at.push_back({g->members[i]->extent.left, g->members[i]->extent.top});
    }
    const int h = 500, y0 = 3000 + (title ? h : 0);
    if (title) {
      EXPECT_EQ(cells, (std::vector<std::string>{"One", "Two", "a", "b", "c", "d"}));
      at.erase(at.begin(), at.begin() + 2);
    } else {
      EXPECT_EQ(cells, (std::vector<std::string>{"a", "b", "c", "d"}));
    }
    // Widths 1250 and 2250 (the font's 250 added), rows 500 high.
    const std::vector<Point> want = {{2000, y0}, {3250, y0}, {2000, y0 + h}, {3250, y0 + h}};
    EXPECT_EQ(at.size(), want.size());
    for (size_t i = 0; i < std::min(at.size(), want.size()); i++) {
      EXPECT_EQ(at[i].x, want[i].x) << i;
      EXPECT_EQ(at[i].y, want[i].y) << i;
    }
    const thing* grid = g->members[g->count - 1];
    ASSERT_EQ(grid->kind, GROUP);
    const GroupData* lines = geMembers(grid);
    // Title line, one per row, one column boundary, then top, bottom, left and right.
    ASSERT_EQ(lines->count, (title ? 1 : 0) + 2 + 1 + 4);
    const path& right = lines->members[lines->count - 1]->paths[0];
    const int bottom = 3000 + (2 + (title ? 1 : 0)) * h - 1;
    EXPECT_EQ(right.pts[0].x, 2000 + 3499);
    EXPECT_EQ(right.pts[1].y, bottom);
    const path& boundary = lines->members[(title ? 1 : 0) + 2]->paths[0];
    EXPECT_EQ(boundary.pts[0].x, 2000 + 1250 - 1);
  }
}

// Values that are no table, and bytes that are no value, paste nothing.
TEST_F(Transfer, BadTablesPasteNothing) {
  const size_t before = top().size();
  for (const char* bad : {"", "not kel data at all", "\x01\x02\x03"})
    EXPECT_NE(qdPaste(ge, bad, 1), 0) << bad;
  KelData notTable = KvAddIntToArray(KvMakeArray(2), 0, 4);
  EXPECT_EQ(ge_paste_qd(ge, 0, notTable), 1);
  KvFreeData(notTable);
  EXPECT_EQ(ge_paste_qd(ge, 0, KV_NULL), 1);
  EXPECT_NE(nativePaste(ge, "*BEGIN GRAPHICS VERSION=500/420\nPICTURE\n.RECT AT (", 0), 0);
  EXPECT_EQ(top().size(), before);
}

}  // namespace

namespace {

// Another window taking the primary selection takes the marks down; a text
// selection collapses to its start, where the cursor stays.
TEST_F(Transfer, ALostSelection) {
  thing* a = text("alpha", 1000, 1000);
  onPage(box(RECTANGLE, 3000, 3000, 4000, 4000));
  selectAll();
  geSelectionLost(ge);
  EXPECT_EQ(ge->markCount, 0);
  ASSERT_TRUE(textEditThing(ge, a, 4, 1, 0));
  geSelectionLost(ge);
  EXPECT_EQ(ge->textCursor[2], 1);
  EXPECT_EQ(ge->textCursor[3], 1);
  terminateTextEdit(ge);
}

}  // namespace

namespace {

// One selected linked inset travels as its transfer array too.
TEST_F(Transfer, ALinkedInsetsTransferArray) {
  ge->fileRec.path = static_cast<char*>(gloc(ge, 16));
  std::strcpy(ge->fileRec.path, "/a/b.kg");
  ge->links = static_cast<Link*>(gloc(ge, sizeof(Link)));
  std::memset(ge->links, 0, sizeof(Link));
  ge->linkCount = 1;
  ge->links[0].name = static_cast<char*>(gloc(ge, 16));
  std::strcpy(ge->links[0].name, "c/d.kg");
  ge->links[0].word = 205;
  ge->links[0].flags = 1;
  thing* t = makeThing(ge, INSET, &ge->curAttr);
  auto* in = static_cast<InsetData*>(t->data);
  in->flags = (1 << 6) | 1 | 4;
  in->area = {0, 0, 613, 479};
  t->extent = {0, 0, 613, 479};
  tAddToPaintList(ge, t, -1, 0);
  std::string bytes;
  EXPECT_EQ(xferOutInset(ge, &bytes), 1);  // not selected
  markPart(ge, t, 1, 0);
  ASSERT_EQ(xferOutInset(ge, &bytes), 0);
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  std::memcpy(text, bytes.data(), bytes.size());
  KelData a = KelReadDataFromBuffer(kTask, text, int(bytes.size()));
  ASSERT_EQ(KvArraySize(a), 13);
  EXPECT_STREQ(KvStrPtrFromArray(a, 0), "linked");
  EXPECT_EQ(KvIntFromArray(a, 1), 205);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(a, 6), 61.4);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(a, 7), 48.0);
  EXPECT_EQ(KvIntFromArray(a, 8), 1);
  EXPECT_EQ(KvIntFromArray(a, 9), 1);
  EXPECT_EQ(KvIntFromArray(a, 10), 0);
  EXPECT_STREQ(KvStrPtrFromArray(a, 11), "/a/c/d.kg");
  EXPECT_EQ(KvIntFromArray(a, 12), 1);
  KvFreeData(a);
  // Pasted back it is a new link of the expanded path at the view origin.
  ge->viewX = 500, ge->viewY = 700;
  ASSERT_EQ(insetPaste(ge, bytes), 0);
  ASSERT_EQ(ge->linkCount, 2);
  EXPECT_STREQ(ge->links[1].name, "/a/c/d.kg");
  EXPECT_EQ(ge->links[1].word, 205);
  const GroupData* g = geMembers(ge->paintList);
  const auto* pasted = static_cast<InsetData*>(g->members[g->count - 1]->data);
  EXPECT_EQ(pasted->index, 1);
  EXPECT_EQ(pasted->flags & 7, 5);
  EXPECT_EQ(pasted->area.left, 500);
  EXPECT_EQ(pasted->area.right, 500 + 613);
  EXPECT_EQ(pasted->area.bottom, 700 + 479);
  // Shown (not as an icon) it takes the size its owner asks for.
  static int asked = 0;
  const auto previous = KelSetInterpreter([](const char* name, uintptr_t* result, uintptr_t) {
    if (std::string(name) != "gr_get_ins_size$") return 1;
    asked++;
    *result = uintptr_t(KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, 900), 1, 400));
    return 0;
  });
  for (const int icon : {1, 0}) {
    std::string shown = bytes;
    if (!icon) shown.replace(shown.rfind('1'), 1, 1, '0');  // the icon flag is the last element
    ASSERT_EQ(insetPaste(ge, shown), 0);
    const GroupData* page = geMembers(ge->paintList);
    const auto* in = static_cast<InsetData*>(page->members[page->count - 1]->data);
    EXPECT_EQ(in->area.right - in->area.left + 1, icon ? 614 : 900) << icon;
    EXPECT_EQ(in->area.bottom - in->area.top + 1, icon ? 480 : 400) << icon;
  }
  EXPECT_EQ(asked, 1) << "an icon's owner is not asked";
  KelSetInterpreter(previous);
  // A description short of an element, or with a size no page holds, makes nothing.
  for (const std::string& bad : {bytes.substr(0, bytes.size() / 2), std::string("[\"linked\"]\n")})
    EXPECT_NE(insetPaste(ge, bad), 0);
  EXPECT_EQ(ge->linkCount, 4);
}

}  // namespace

namespace {

// What another client reads of the clipboard, this process answering meanwhile.
std::string xclipOut(const std::string& target) {
  char dir[] = "/tmp/kvgexferXXXXXX";
  if (!mkdtemp(dir)) return "";
  const std::string out =
      kvtesting::XclipRun({"-o", "-selection", "clipboard", "-t", target}, dir, KvPumpSelections);
  std::filesystem::remove_all(dir);
  return out;
}

// A copy is served to other clients, and once the window is gone the host's exit
// clipboard serves the same bytes; the transfer files go with the window.
TEST_F(Transfer, TheClipboardOutlivesTheWindow) {
  if (!display()) GTEST_SKIP() << "no X server";
  if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "no xclip";
  int shell = 0;
  ge->shell = &shell;  // a window without drawing: the copy draws nothing
  text("kept", 1000, 1000);
  onPage(box(RECTANGLE, 3000, 3000, 4000, 4000));
  selectAll();
  ASSERT_EQ(xCopyMarked(ge), 1);
  const std::string before = xclipOut("_KV_GR_FILE");
  EXPECT_EQ(kinds(before), (std::vector<int>{TEXTBOX, RECTANGLE}));
  EXPECT_EQ(xclipOut("STRING"), "kept");
  EXPECT_EQ(geExitClipboard(ge), 1);
  ge->shell = nullptr;
  char name[1024];
  struct stat gone {};
  EXPECT_NE(stat(ge_name(name, sizeof name, KvXA_CLIPBOARD), &gone), 0);
  EXPECT_EQ(xclipOut("_KV_GR_FILE"), before);
  EXPECT_EQ(xclipOut("STRING"), "kept");
}

}  // namespace
