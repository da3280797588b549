// The document, variable, view and equation built-ins: a licence text in the word
// processor's task for the document's state, options and titles, and a document
// holding one equation for the equation editor's codes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "eqnfixture.h"
#include "wpcalltest.h"
#include "../../display/tests/screenfixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "dsmain.h"
#include "fmmain.h"
#include "kvjava.h"
#include "kvwindow.h"
#include "wpaction.h"
#include "eqne.h"
#include "wpnames.h"
#include "wpresolve.h"
#include "wpnotice.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

using namespace wpcalltest;

KelData at(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
int intAt(KelData a, int i) { return KvIntFromDataPtr(at(a, i)); }
std::vector<int> intsOf(KelData a) {
  std::vector<int> v;
  for (int i = 0; KvIsArray(a) && i < KvArraySize(a); ++i) v.push_back(KvIntFromDataPtr(KvArrayElement(a, i)));
  return v;
}
bool allNull(KelData a, int n) {
  if (!KvIsArray(a) || KvArraySize(a) != n) return false;
  for (int i = 0; i < n; ++i)
    if (!KvIsNullWord(KvArrayElement(a, i))) return false;
  return true;
}
KelData sparse(int n, std::initializer_list<std::pair<int, KelData>> v) {
  KelData a = KvMakeArray(n);
  for (const auto& [i, e] : v) a = KvWriteArray(a, i, e);
  return a;
}
KelData pair(KelData a, KelData b) { return KvAddDataToArray(KvAddDataToArray(KvMakeArray(0), 0, a), 1, b); }

TEST(WpViewBuiltins, PackedColoursFromInkAmounts) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    struct Case {
      int c, m, y, k;
      uint32_t pixel;
    } cases[] = {
        {0, 0, 0, 0, 0x80FFFFFFu},       // no ink: white
        {0, 0, 0, 255, 0x80000000u},     // full black: bit 31 alone
        {10, 20, 30, 5, 0x80DCE6F0u},    // R 240, G 230, B 220
        {200, 0, 100, 100, 0x80379B00u}, // cyan with black past 255: no red
        {-300, 0, 0, 0, 0x80FFFFFFu},    // no amount below none: red stays in its byte
        {0, 0, 0, -2147483647 - 1, 0x80FFFFFFu},
    };
    for (const Case& c : cases) {
      const Outcome o = doIt(wp, 2462, {KvMakeIntData(c.c), KvMakeIntData(c.m), KvMakeIntData(c.y), KvMakeIntData(c.k)});
      EXPECT_EQ(uint32_t(KvIntFromDataPtr(o.result)), c.pixel) << c.c << " " << c.m << " " << c.y << " " << c.k;
    }
  }), 0);
}

TEST(WpViewBuiltins, ViewOptionsReadAndApplied) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    DsDisplay* ds = DsState(wp);
    const KelData before = doIt(wp, 2309).result;
    ASSERT_EQ(KvArraySize(before), 15);
    EXPECT_EQ(intAt(before, 9), ds->zoom);
    // All null: nothing changes, the dialogs still hear of it, nothing is laid out again.
    WpUiNotesOf(wp).dialogPokes.clear();
    wp->dirtyFirst = wp->dirtyLast = 0;
    const bool layoutChanged = wp->layoutChanged;
    EXPECT_EQ(doIt(wp, 2310, {KvMakeArray(15)}).code, 0);
    const KelData same = doIt(wp, 2309).result;
    for (int i = 0; i < 15; ++i) EXPECT_EQ(KvIntFromDataPtr(at(same, i)), KvIntFromDataPtr(at(before, i))) << i;
    EXPECT_EQ(WpUiNotesOf(wp).dialogPokes, std::vector<int>{10022});
    EXPECT_EQ(wp->layoutChanged, layoutChanged);
    // Pilcrows, field methods, zoom and the text mode; a zoom of 0 is no zoom.
    const int zoom = ds->zoom;
    doIt(wp, 2310, {sparse(15, {{0, KvMakeIntData(-1)}, {3, KvMakeIntData(1)}, {9, KvMakeIntData(150)},
                                {10, KvMakeIntData(1)}})});
    const KelData after = doIt(wp, 2309).result;
    EXPECT_NE(intAt(after, 0), 0);
    EXPECT_NE(intAt(after, 3), 0);
    EXPECT_TRUE(wp->showFieldMethods);
    EXPECT_EQ(intAt(after, 9), 150);
    EXPECT_EQ(intAt(after, 10), 1);
    EXPECT_EQ(intAt(after, 2), intAt(before, 2));  // not given: kept
    doIt(wp, 2310, {sparse(15, {{9, KvMakeIntData(0)}, {3, KvMakeIntData(0)}})});
    EXPECT_EQ(ds->zoom, 150);
    EXPECT_FALSE(wp->showFieldMethods);
    doIt(wp, 2310, {sparse(15, {{9, KvMakeIntData(zoom)}})});
  }), 0);
}

TEST(WpViewBuiltins, ViewOnlyStateTitlesAndWindowSize) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    WpAppState& a = WpAppOf(wp);
    // 2452 leaves a view-only document alone; 2458 changes it and answers the old value.
    wp->viewOnly = true;
    EXPECT_EQ(doIt(wp, 2452, {KvMakeIntData(0)}).result, KV_NULL);
    EXPECT_TRUE(wp->viewOnly);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2458, {KvMakeIntData(0)}).result), 1);
    EXPECT_FALSE(wp->viewOnly);
    EXPECT_EQ(KvIntFromDataPtr(WpGetSessionVar(wp, "ViewOnly$")), 0);
    doIt(wp, 2452, {KvMakeIntData(1)});
    EXPECT_TRUE(wp->viewOnly);
    EXPECT_EQ(KvIntFromDataPtr(WpGetSessionVar(wp, "ViewOnly$")), 1);
    EXPECT_EQ(a.readInfo.title.rfind("(View Only) ", 0), 0u) << a.readInfo.title;
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2458, {KvMakeIntData(0)}).result), 1);

    // Titles: a given text, a null one kept, an empty one falling back to the path.
    struct Case {
      KelData title, icon;
      std::string shown, iconTitle;
    } cases[] = {
        {str("Letter"), str("Ltr"), "Letter", "Ltr"},
        {KV_NULL, str(""), "Letter", ""},
        {str(""), KV_NULL, a.trueName.empty() ? doc : a.trueName, ""},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(doIt(wp, 2497, {c.title, c.icon}).code, 0);
      EXPECT_EQ(a.readInfo.title, c.shown);
      EXPECT_EQ(a.iconTitle, c.iconTitle);
    }

    // The window in layout units: scaled at the zoom shown, full size while printing.
    DsDisplay* ds = DsState(wp);
    ds->winWidth = 800;
    ds->winHeight = 601;
    DsSetScales(wp, 100, 100);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2475).result), 10667);  // ceiling(800 × 4000 / 300)
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2476).result), 8014);
    DsSetScales(wp, 200, 200);
    ds->zoomX = ds->zoomY = 200;
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2475).result), 5334 * 2);
    wp->printing = true;
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2475).result), 5334);
    wp->printing = false;
    DsSetScales(wp, 100, 100);
    ds->zoomX = ds->zoomY = 100;

    // The macro-set switches.
    doIt(wp, 2383, {KvMakeIntData(7)});
    doIt(wp, 2470);
    doIt(wp, 2495, {str("note")});
    doIt(wp, 2495, {KvMakeIntData(3)});
    EXPECT_TRUE(a.entryFieldTyping);
    EXPECT_TRUE(a.fieldSplitWriting);
    EXPECT_EQ(a.macroText, "note");
    doIt(wp, 2267, {KvMakeIntData(5)});
    EXPECT_TRUE(wp->modified);
    doIt(wp, 2267, {KvMakeIntData(0)});
    EXPECT_FALSE(wp->modified);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2451).result), 0);
  }), 0);
}

TEST(WpViewBuiltins, DocumentVariablesAndTheirFlags) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    wp->undoRecording = true;
    EXPECT_EQ(doIt(wp, 2371, {str("Colour$")}).result, KV_NULL);
    doIt(wp, 2372, {str("Colour$"), str("blue")});
    EXPECT_EQ(std::string(KvStrPtrFromDataPtr(doIt(wp, 2371, {str("Colour$")}).result)), "blue");
    doIt(wp, 2372, {str("AllowEditFormParas@"), KvMakeIntData(0)});
    EXPECT_TRUE(wp->strictFormLocking);
    doIt(wp, 2372, {str("AllowEditFormParas@"), KvMakeIntData(-1)});
    EXPECT_FALSE(wp->strictFormLocking);

    struct Case {
      int mode;
      KelData arg;
      std::vector<int> want;  // empty: null
    } cases[] = {
        {1, KvAddStrToArray(KvMakeArray(0), 0, "Colour$"), {0, 0}},
        {2, pair(str("Colour$"), ints({-1, 0})), {}},
        {1, KvAddStrToArray(KvMakeArray(0), 0, "Colour$"), {-1, 0}},
        {1, KvAddStrToArray(KvMakeArray(0), 0, "Missing$"), {}},
        {2, pair(str("Missing$"), ints({-1, -1})), {}},
        {3, KvAddStrToArray(KvMakeArray(0), 0, "Colour$"), {}},
    };
    for (const Case& c : cases) {
      const Outcome o = doIt(wp, 2427, {KvMakeIntData(c.mode), c.arg});
      EXPECT_EQ(o.code, 0);
      if (c.want.empty()) {
        EXPECT_EQ(o.result, KV_NULL) << c.mode;
      } else {
        EXPECT_EQ(intsOf(o.result), c.want) << c.mode;
      }
    }
    // Setting the flags is one undo step.
    EXPECT_EQ(WpUndo(wp), 0);
    EXPECT_EQ(intsOf(doIt(wp, 2427, {KvMakeIntData(1), KvAddStrToArray(KvMakeArray(0), 0, "Colour$")}).result),
              (std::vector<int>{0, 0}));
  }), 0);
}

TEST(WpViewBuiltins, RenameAndDeleteTheDocument) {
  Dir d;
  const std::string doc = gpl(d);
  const std::string copy = d.file("copy.kw");
  std::filesystem::copy_file(doc, copy);
  ASSERT_EQ(runWp(copy, [&](WPX* wp) {
    WpAppState& a = WpAppOf(wp);
    // A new path with the information stored beside it; absent elements keep theirs.
    const int format = a.readInfo.file.docFormat;
    KelData info = sparse(9, {{0, str(d.file("renamed.kw").c_str())}, {4, KvMakeIntData(1)}, {5, KvMakeIntData(2)},
                              {7, KvMakeIntData(9)}});
    EXPECT_EQ(doIt(wp, 2271, {info}).code, 0);
    EXPECT_EQ(a.path, d.file("renamed.kw"));
    EXPECT_EQ(a.groupAccess, 1);
    EXPECT_EQ(a.otherAccess, 2);
    EXPECT_EQ(a.readInfo.fileVersion, 9);
    EXPECT_EQ(a.readInfo.file.docFormat, format);
    EXPECT_EQ(doIt(wp, 2308, {str(copy.c_str()), KV_NULL, KvMakeIntData(2), KvMakeIntData(0)}).code, 0);
    EXPECT_EQ(a.path, copy);
    EXPECT_EQ(a.groupAccess, 2);

    // An embedded object has no file of its own to remove.
    wp->childObject = true;
    a.title = "Object 1";
    const Outcome refused = doIt(wp, 2318);
    EXPECT_EQ(refused.code, 10436);
    EXPECT_EQ(refused.detail, "Object 1");
    EXPECT_TRUE(std::filesystem::exists(copy));
    wp->childObject = false;
    WpUiNotesOf(wp).dialogPokes.clear();
    EXPECT_EQ(doIt(wp, 2318).code, 0);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(WpUiNotesOf(wp).dialogPokes, std::vector<int>{10001});
  }), 0);
}

// The summary's 25 elements against the printed document, the flow's paragraphs and
// the instance's state; flags are booleans and the field text a string.
TEST(WpViewBuiltins, StatusSummaryAgainstThePrintedDocument) {
  Dir d;
  const std::string doc = gpl(d);
  const std::string ps = d.file("out.ps"), pdf = d.file("out.pdf");
  ASSERT_EQ(sh("env -u DISPLAY TMPDIR=" + q(d.path) + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin +
               "/kvhost run libwords -B -v " + q(doc) + " -P -file " + q(ps)).status, 0);
  ASSERT_EQ(sh("ps2pdf " + q(ps) + " " + q(pdf)).status, 0);
  const Ran info = sh("pdfinfo " + q(pdf));
  ASSERT_NE(info.out.find("Pages:"), std::string::npos) << info.out;
  const int pages = std::atoi(info.out.c_str() + info.out.find("Pages:") + 6);
  ASSERT_GT(pages, 5);
  // The flow's paragraphs as the file holds them.
  const std::string saved = slurp(doc);
  int paras = 0;
  const size_t from = saved.find("<start_flow>"), to = saved.find("<end_flow>");
  for (size_t at = saved.find("<para ", from); at != std::string::npos && at < to; at = saved.find("<para ", at + 1))
    ++paras;
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    // What idle time formats in a window, all at once.
    FmFormatDoc(wp);
    int last = 0;
    for (int i = 1; i < wp->flowEnd; ++i)
      if (wp->beads[i]->beadClass == ED_TEXT) last = i;
    wp->selStart = wp->selEnd = {last, 0};
    wp->modified = true;
    const Outcome o = doIt(wp, 2384);
    ASSERT_EQ(o.code, 0);
    ASSERT_EQ(KvArraySize(o.result), 25);
    EXPECT_EQ(intAt(o.result, 1), pages);
    EXPECT_EQ(intAt(o.result, 0), pages);  // the last words stand on the last page
    EXPECT_EQ(intAt(o.result, 18), paras);
    EXPECT_EQ(intAt(o.result, 17), paras);
    EXPECT_TRUE(KvIsString(at(o.result, 11)));
    EXPECT_EQ(std::string(KvStrPtrFromDataPtr(at(o.result, 11))), "");
    EXPECT_EQ(intAt(o.result, 19), WpAppOf(wp).readOnly ? -1 : 0);
    EXPECT_EQ(intAt(o.result, 20), 0);
    EXPECT_EQ(intAt(o.result, 22), -1);  // modified, as a boolean
    EXPECT_GT(intAt(o.result, 21), 0);   // the zoom
    for (int i : {5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 19, 20, 22, 24}) {
      const int v = intAt(o.result, i);
      EXPECT_TRUE(v == 0 || v == -1) << i << " " << v;
    }
    // At the start, page 1 and paragraph 1.
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    const KelData first = doIt(wp, 2384).result;
    EXPECT_EQ(intAt(first, 0), 1);
    EXPECT_EQ(intAt(first, 17), 1);
    wp->modified = false;
  }), 0);
}

// Every named code of these families refuses a view-only document with its name.
TEST(WpViewBuiltins, ViewOnlyRefusesTheGuardedCodes) {
  Dir d;
  const std::string doc = gpl(d);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    wp->viewOnly = true;
    for (int code : {2271, 2318, 2400, 2402, 2405, 2407, 2410, 2413, 2414, 2415}) {
      const WpKelName* n = WpKelNameOf(code);
      ASSERT_NE(n, nullptr) << code;
      EXPECT_TRUE(n->guarded) << code;
      const Outcome o = doIt(wp, code, {ints({1})});
      EXPECT_EQ(o.code, 19480) << code;
      EXPECT_EQ(o.detail, n->name);
    }
    EXPECT_FALSE(wp->modified);
    wp->viewOnly = false;
  }), 0);
}

// By name through the host program: the alignment asked for comes back where there
// is no equation, and the document's file is removed.
TEST(WpViewBuiltins, EquationAndDeleteThroughKvhostCall) {
  Dir d;
  const std::string doc = gpl(d);
  argFile(d.file("align.kel"), KvAddIntToArray(KvMakeArray(0), 0, 3));
  Ran r = call(doc, "WP_EQN_SET_ALIGN@ " + q(d.file("align.kel")) + " + WP_DELETE_DOC@");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("#3\n"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(doc));
}

// Showing HTML tags evaluates the tag fields again and lays the document out anew,
// in an undo step merged with the one before.
class ViewFlowTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    WpInstallActionList();
  }
};

TEST_F(ViewFlowTest, HtmlTagsShownMarkTheTagFieldsForEvaluation) {
  readFlow("<text \"Before \">\n<start_field fieldType:27>\n<text \"html_tag b\">\n<field_value>\n<text \"x\">\n"
           "<end_field>\n" + para("after."));
  wp->undoRecording = true;
  int field = 0;
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_FIELD_START) field = i;
  ASSERT_GT(field, 0);
  ASSERT_EQ(WpBead<EdFieldStartBead>(wp, field)->fieldType, 27);
  WpUndoClear(wp);
  wp->fieldsNeedEvaluation = false;
  wp->dirtyFirst = wp->dirtyLast = 0;
  EXPECT_EQ(doIt(wp, 2310, {sparse(15, {{12, KvMakeIntData(-1)}})}).code, 0);
  EXPECT_TRUE(wp->viewHtmlTags);
  EXPECT_TRUE(WpBead<EdFieldStartBead>(wp, field)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_TRUE(wp->fieldsNeedEvaluation);
  EXPECT_TRUE(wp->layoutChanged || wp->dirtyLast > 0);
  bool merged = false;
  for (const WpUndoRecordInfo& r : WpUndoRecords(wp))
    merged |= (r.kind & WP_UNDO_KIND) == WP_UNDO_STEP_START && (r.kind & WP_UNDO_MERGED);
  EXPECT_TRUE(merged);
  // Given again, the same value changes nothing.
  WpUndoClear(wp);
  doIt(wp, 2310, {sparse(15, {{12, KvMakeIntData(-1)}})});
  EXPECT_TRUE(WpUndoRecords(wp).empty());
}

// ---- the window's title --------------------------------------------------------------------

class TitleWindowTest : public ScreenTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
    ScreenTest::SetUp();
  }
  // The shell's WM_NAME and WM_ICON_NAME as the X server holds them.
  std::string property(const char* name) {
    gdk_flush();
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
    const TmWindowState* s = TmWindowOf(ds().tmWindow);
    if (!s || !s->shell || !s->shell->window) return "";
    const std::string out = run("xprop -id " + std::to_string(GDK_WINDOW_XID(s->shell->window)) + " " + name);
    const size_t q1 = out.find('"'), q2 = out.rfind('"');
    return q1 == std::string::npos || q2 == q1 ? out : out.substr(q1 + 1, q2 - q1 - 1);
  }
};

TEST_F(TitleWindowTest, TitlesReachTheWindowWithTheDocumentsState) {
  readFlow(para("A titled window."));
  WpAppState& a = WpAppOf(wp);
  a.path = "/tmp/letters/march.kw";
  show();
  EXPECT_EQ(doIt(wp, 2497, {str("Letter to Ann"), str("Ann")}).code, 0);
  EXPECT_EQ(property("WM_NAME"), "Letter to Ann");
  EXPECT_EQ(property("WM_ICON_NAME"), "Ann");
  // The view-only state shows in the title; an empty title falls back to the path
  // and the icon to its file name.
  doIt(wp, 2458, {KvMakeIntData(1)});
  EXPECT_EQ(property("WM_NAME"), "(View Only) Letter to Ann");
  doIt(wp, 2458, {KvMakeIntData(0)});
  doIt(wp, 2497, {str(""), str("")});
  EXPECT_EQ(property("WM_NAME"), "/tmp/letters/march.kw");
  EXPECT_EQ(property("WM_ICON_NAME"), "march.kw");
}

// ---- equations ---------------------------------------------------------------------------------

class EqnCallTest : public EqnTest {
 protected:
  void SetUp() override {
    EqnTest::SetUp();
    WpInstallActionList();
  }
  void editor(bool on) { WpAppOf(wp).eqnEditor = on; }
};

TEST_F(EqnCallTest, OutsideTheEquationEditorNothingChanges) {
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  editor(false);
  const std::string before = shape();
  const uint32_t num = eq()->beadNum;
  EXPECT_TRUE(allNull(doIt(wp, 2403).result, 6));
  EXPECT_EQ(doIt(wp, 2411).result, KV_NULL);
  EXPECT_TRUE(allNull(doIt(wp, 2404).result, 6));
  EXPECT_EQ(doIt(wp, 2412).result, KV_NULL);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2401).result), -1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2402, {KvMakeIntData(2)}).result), 2);
  const Outcome inserted = doIt(wp, 2400, {ints({EQN_FRACTION, 0, 0, 0, 0, 0, 0, 0})});
  EXPECT_EQ(inserted.code, 0);
  EXPECT_EQ(intAt(inserted.result, 0), eb);
  EXPECT_EQ(intAt(inserted.result, 1), 1);
  doIt(wp, 2405, {ints({1, 2, 3, 4, 5, 6})});
  doIt(wp, 2413, {ints({1, 2, 3, 4, 5})});
  EXPECT_EQ(shape(), before);
  EXPECT_EQ(eq()->beadNum, num);
  EXPECT_EQ(eq()->lineSpace, -150);
  // The matrix query needs no editor: no matrix here.
  EXPECT_EQ(intsOf(doIt(wp, 2406).result), (std::vector<int>{-1, -1, 0, 0, 0, 0}));
}

// Typing in an equation takes the style of the element at the cursor, with the
// element's own overrides; a style without a face leaves the bead's. (Equation
// styles carry no size: sizes are the equation's.)
TEST_F(EqnCallTest, TypingTakesTheElementsStyleAndItsOverrides) {
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  WpTextAttrs styled{};
  styled.face = WpFontName(wp, "Courier");
  EqnDefineStyle(wp, eq(), "Code", &styled, WP_TM_FACE);
  EqnDefineStyle(wp, eq(), "Bare", nullptr, 0);
  WpTextAttrs beadOwn{};
  WpResolveTextAttrs(wp, &beadOwn, eb);
  struct Case {
    const char* style;
    uint32_t overrides;
    int size;
    const char* face;  // null: the bead's own
    uint32_t flags;
  };
  const Case cases[] = {
      {"Code", 0, 0, "Courier", WP_TM_FACE},
      {"Code", WP_TM_SIZE, 24, "Courier", WP_TM_FACE | WP_TM_SIZE},
      {"Bare", 0, 0, nullptr, 0},
      {"Bare", WP_TM_SIZE, 24, nullptr, WP_TM_SIZE},
  };
  for (const Case& c : cases) {
    EqnToken& t = toks()[1];
    t.style = EqnStyleName(wp, c.style);
    t.attrFlags = c.overrides;
    t.attrs.size = 24;
    WpTextAttrs out{};
    uint32_t flags = 0;
    EXPECT_EQ(WpCalculateTypingAttrsBead(wp, {eb, 1}, &out, &flags), eb) << c.style;
    EXPECT_EQ(out.size, c.size) << c.style << " " << c.overrides;
    EXPECT_EQ(out.face, c.face ? WpFontName(wp, c.face) : beadOwn.face) << c.style;
    EXPECT_EQ(flags, c.flags) << c.style;
  }
  // Outside the equation editor the equation bead stops the search as any other.
  wp->eqnMode = false;
  WpTextAttrs out{};
  uint32_t flags = 0;
  EXPECT_NE(WpCalculateTypingAttrsBead(wp, {eb, 1}, &out, &flags), eb);
  wp->eqnMode = true;
}

TEST_F(EqnCallTest, SpacingAndSizesAreWrittenInPlaceOutsideUndo) {
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  editor(true);
  wp->undoRecording = true;
  WpUndoClear(wp);
  wp->modified = false;
  EXPECT_EQ(intsOf(doIt(wp, 2403).result), (std::vector<int>{-150, -150, -100, -40, -20, -20}));
  EXPECT_EQ(intsOf(doIt(wp, 2411).result), (std::vector<int>{12, 8, 6, 24, 18}));
  const uint32_t num = eq()->beadNum;
  EXPECT_EQ(doIt(wp, 2405, {ints({-10, -20, -30, -40, -50, -60})}).code, 0);
  EXPECT_EQ(intsOf(doIt(wp, 2404).result), (std::vector<int>{-10, -20, -30, -40, -50, -60}));
  EXPECT_EQ(eq()->superscriptHeight, -40);
  EXPECT_EQ(eq()->subscriptDepth, -50);
  doIt(wp, 2413, {ints({14, 9, 7, 28, 20})});
  EXPECT_EQ(intsOf(doIt(wp, 2412).result), (std::vector<int>{14, 9, 7, 28, 20}));
  EXPECT_TRUE(wp->modified);
  EXPECT_NE(eq()->beadNum, num);
  EXPECT_TRUE(WpAppOf(wp).loop.contentChangedNotice);
  // Nothing to undo: the old spacing stays gone.
  WpUndo(wp);
  EXPECT_EQ(eq()->lineSpace, -10);
  EXPECT_EQ(eq()->fullSize, 14);
}

TEST_F(EqnCallTest, MatrixAlignmentsNudgesAndTemplates) {
  emptyEquation();
  editor(true);
  const Outcome t = doIt(wp, 2400, {ints({EQN_MATRIX, 0, 2, 2, 1, 3, 1, 1})});
  EXPECT_EQ(t.code, 0);
  EXPECT_EQ(shape(), "(<9.0>()()()())");
  EXPECT_EQ(intAt(t.result, 1), wp->selStart.offset);
  cursor(1);
  EXPECT_EQ(intsOf(doIt(wp, 2406).result), (std::vector<int>{2, 2, 1, 3, 1, 1}));
  // Rows and columns are the cells': only the alignments and equal-size bits change.
  doIt(wp, 2407, {ints({5, 6, 2, 0, 0, 1})});
  EXPECT_EQ(intsOf(doIt(wp, 2406).result), (std::vector<int>{2, 2, 2, 0, 0, 1}));
  EXPECT_EQ(shape(), "(<9.0>()()()())");
  // The layout's tree is built again from the changed token.
  const EqnLine* root = tree();
  ASSERT_NE(root, nullptr);
  const EqnTemplate* m = nullptr;
  for (int i = 0; i < root->numTemplates; ++i)
    if (root->templates[i].type == EQN_MATRIX) m = &root->templates[i];
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rowAlign, 2);
  EXPECT_EQ(m->rows, 2);
  EXPECT_EQ(m->equalCols, 1);

  // Nudges need a selection.
  cursor(1);
  doIt(wp, 2414, {ints({5, 7})});
  EXPECT_EQ(toks()[1].xnudge, 0);
  cursor(1, 11);
  doIt(wp, 2414, {ints({5, 7})});
  doIt(wp, 2414, {ints({1, 1})});
  EXPECT_EQ(toks()[1].xnudge, 6);
  EXPECT_EQ(toks()[1].ynudge, 8);
  doIt(wp, 2415);
  EXPECT_EQ(toks()[1].xnudge, 0);
  EXPECT_EQ(toks()[1].ynudge, 0);

  // A style given its attributes.
  cursor(1, 11);
  KelData attrs = KvMakeArray(0);
  EXPECT_EQ(doIt(wp, 2410, {str("Vector"), attrs}).code, 0);
  EXPECT_EQ(toks()[1].style, EqnHashName(wp, "Vector"));
}

}  // namespace
