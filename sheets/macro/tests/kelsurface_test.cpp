// The window, view, sheet, name and range-text built-ins in one process, through the
// macro entry from a macro task: tables of texts and arrays for the range-functions
// sub-codes, and the edge cases of sheets, views, windows, names, hooks and
// references.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <fstream>
#include <vector>

#include "attrpool.h"
#include "callfixture.h"
#include "kelvalues.h"
#include "cellput.h"
#include "kelpreview.h"
#include "kelrangetext.h"
#include "kelstate.h"
#include "kvdump.h"
#include "kelsheets.h"
#include "objtable.h"
#include "ssedline.h"
#include "ssloop.h"
#include "marks.h"
#include "names.h"
#include "sheetstore.h"
#include "shared.h"
#include "startup.h"
#include "views.h"
#include "viewspans.h"

namespace {

using namespace kelvalues;



class Surface : public SSCallTest {
protected:
  // The result shown, or "error N message|subject".
  std::string run(int code, std::initializer_list<KelData> args) {
    if (call(code, args)) return show(result);
    return "error " + std::to_string(error.code) + " " + error.text;
  }
  void cursor(int col, int row, int sheet = 0) { ctx->curWin->openCell = Coord{row, int16_t(col), int16_t(sheet)}; }
};

TEST_F(Surface, RangeTextSubCodes) {
  mkplate(ctx, 1);
  mkplate(ctx, 2);
  cursor(2, 4, 1);  // C5 on sheet B
  const struct {
    int sub;
    KelData arg;
    const char* want;
  } cases[] = {
      {1, s("C"), "2"},
      {1, s("12"), "error 20577 "},
      {3, s("B:D7"), "{3,6,1}"},
      {3, s("D7..E8"), "error 20580 "},
      {4, s("A1..B3"), "{0,0,1,2,1,1}"},
      {4, s("C:A1..C:B2"), "{0,0,1,1,2,2}"},
      {4, s("nonsense!"), "null"},
      {5, a({n(0), n(0), n(1), n(2)}), "\"B:A1..B:B3\""},
      {8, a({n(0), n(0), n(1), n(2), n(0), n(2)}), "\"A:A1..C:B3\""},
      {6, a({n(3), n(9)}), "\"B:D10\""},
      {7, s("A1..B2"), "{0,0,1,1,1,1}"},
      {7, s("A1,B2"), "null"},
      {33, s("A1,C:B2"), "{{0,0,0,0,1,1},{1,1,1,1,2,2}}"},
      {9, n(2), "\"C:\""},
      {9, n(256), "error 4135 Invalid sheet number"},
      {10, s("C:A1"), "2"},
      {10, s("A1"), "error 20579 "},
      {11, KV_NULL, "\"B:C5\""},
      {12, KV_NULL, "{2,4,1}"},
      {18, s("any"), "null"},
      {20, KV_NULL, "NA"},
      {21, KV_NULL, "ERR"},
      {22, KvSSMakeNaData(), "-1"},
      {22, n(1), "0"},
      {23, KvSSMakeErrorData(), "-1"},
      {25, KV_NULL, "-1"},
      {99, KV_NULL, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(1267, {n(c.sub), c.arg}), c.want) << "sub-code " << c.sub;
  }
  // The text-overflow switch reads back.
  EXPECT_EQ(run(1267, {n(24), n(0)}), "null");
  EXPECT_EQ(run(1267, {n(25), KV_NULL}), "0");
  // A relative area is made absolute against the cursor.
  EXPECT_EQ(run(1187, {s("A1..B2")}), "{0,0,1,1,1,1}");
  EXPECT_EQ(run(1187, {s("A1,B2")}), "null");
  EXPECT_EQ(run(1187, {s("")}), "null");
  EXPECT_EQ(run(1187, {n(3)}), "null");
  EXPECT_EQ(run(1264, {s("nothing")}), "null");
}

TEST_F(Surface, SheetNamesNewSheetsAndSelectionTypes) {
  mkplate(ctx, 1);
  EXPECT_EQ(run(1244, {n(0)}), "{\"A\"}");
  EXPECT_EQ(run(1243, {n(0), s("Costs")}), "null");
  EXPECT_EQ(run(1244, {n(0)}), "{\"Costs\"}");
  // The sheet's own default name takes the custom one away; another's is refused.
  EXPECT_EQ(run(1243, {n(0), s("A")}), "null");
  EXPECT_EQ(run(1244, {n(0)}), "{\"A\"}");
  EXPECT_EQ(run(1243, {n(0), s("B")}), "error 4135 Invalid WorkSheet name");
  EXPECT_EQ(run(1243, {n(1), s("Plans")}), "null");
  EXPECT_EQ(run(1243, {n(1), s("Plans")}), "error 4135 Sheet name already exists");
  EXPECT_EQ(run(1243, {n(5), s("Other")}), "error 4135 Invalid WorkSheet number");
  EXPECT_EQ(run(1247, {}), "{\"A\",\"Plans\"}");
  EXPECT_EQ(run(1252, {}), "\"C:\"");
  EXPECT_EQ(ctx->doc->nPlates, 3);
  const struct {
    const char* text;
    const char* want;
  } types[] = {{"2..4", "27"}, {"B..C", "7"}, {"A1", "2"}, {"A1..B2", "2"}, {"A1,B2", "null"}};
  for (const auto& t : types) EXPECT_EQ(run(1250, {s(t.text)}), t.want) << t.text;
  EXPECT_EQ(run(1250, {n(1)}), "null");
}

TEST_F(Surface, TheSheetCountIsCapped) {
  while (ctx->doc->nPlates < 256) mkplate(ctx, ctx->doc->nPlates);
  EXPECT_EQ(run(1252, {}), "error 4135 Allowed number of sheets is  256");
}

TEST_F(Surface, CalculationOptionsZoomCurrencyAndPrintScale) {
  // Passes are read only with an order other than natural.
  EXPECT_EQ(run(1261, {a({n(1), n(0), n(0)})}), "null");
  EXPECT_EQ(run(1261, {a({n(1), n(1), n(0)})}), "error 27711 ");
  EXPECT_EQ(ctx->doc->calcStyle, 1);  // applied element by element
  EXPECT_EQ(run(1261, {a({n(2), n(1), n(3), n(4000)})}), "error 4135 Invalid Calculation interval");
  EXPECT_EQ(run(1261, {a({n(2), n(1), n(3), n(30), n(1), n(0), n(0), n(1), n(0), n(0), n(1), n(0), n(1), n(0), n(0),
                          n(1)})}),
            "null");
  EXPECT_EQ(run(1262, {}), "{2,1,3,30,-1,0,0,-1,0,0,-1,0,-1,0,0,-1}");
  EXPECT_EQ(run(1248, {a({n(9)})}), "null");
  EXPECT_EQ(run(1249, {}), "{100}");
  EXPECT_EQ(run(1248, {a({n(10)})}), "null");
  EXPECT_EQ(run(1249, {}), "{10}");
  EXPECT_EQ(run(1138, {a({s("EUR"), n(1), n(1)})}), "null");
  EXPECT_EQ(run(1206, {}), "{\"EUR\",-1,-1}");
  EXPECT_EQ(ctx->argSep, ';');
  EXPECT_EQ(run(1138, {a({KV_NULL, n(0)})}), "null");
  EXPECT_EQ(ctx->argSep, ',');
  EXPECT_EQ(run(1215, {}), "null");
  EXPECT_EQ(run(1214, {a({n(501)})}), "null");
  EXPECT_EQ(run(1215, {}), "null");
  EXPECT_EQ(run(1214, {a({n(80)})}), "null");
  EXPECT_EQ(run(1215, {}), "{80}");
}

TEST_F(Surface, SheetLocksNeverGiveThePasswordBack) {
  mkplate(ctx, 1);
  EXPECT_EQ(run(1313, {n(0), s("B"), KV_NULL}), "{0,null}");
  EXPECT_EQ(run(1313, {n(1), s("B:"), a({n(1), s("secret-password")})}), "null");
  EXPECT_EQ(run(1313, {n(0), n(1), KV_NULL}), "{1,null}");
  EXPECT_EQ(ctx->doc->plates[1].password, std::string("secret-pas"));
  const std::string refused = run(1313, {n(1), n(1), a({n(0), s("wrong")})});
  EXPECT_EQ(refused, "error 1 Password Authentication Failed");
  EXPECT_EQ(refused.find("secret"), std::string::npos);
  // Compared on its first ten characters.
  EXPECT_EQ(run(1313, {n(1), n(1), a({n(0), s("secret-passXYZ")})}), "null");
  EXPECT_EQ(run(1313, {n(0), n(1), KV_NULL}), "{0,null}");
  // An empty password unlocks with any.
  EXPECT_EQ(run(1313, {n(1), n(0), a({n(1)})}), "null");
  EXPECT_EQ(run(1313, {n(1), n(0), a({n(0), s("anything")})}), "null");
  EXPECT_EQ(run(1313, {n(0), s("Q"), KV_NULL}), "error 1 Invalid Sheet:");
  EXPECT_EQ(run(1313, {n(0), n(7), KV_NULL}), "error 1 Invalid Sheet");
  EXPECT_EQ(run(1313, {n(1), n(0), n(3)}), "error 1 Invalid Sheet Information");
}

TEST_F(Surface, MovingAndCopyingRefuseSheetsThatAreNotThere) {
  mkplate(ctx, 1);
  for (KelData target : {n(2), s("Nowhere")}) EXPECT_EQ(run(1286, {n(0), target}), "error 4135 Invalid sheets specified");
  EXPECT_EQ(run(1295, {s("Nowhere"), n(0), n(0)}), "error 4135 Invalid sheets specified");
  EXPECT_EQ(ctx->doc->nPlates, 2);
}

TEST_F(Surface, ViewsSavedLoadedAndDeleted) {
  EXPECT_EQ(run(1168, {a({s("")})}), "error 20606 ");
  EXPECT_EQ(run(1168, {a({s("Quarter_one_and_a_much_longer_name_here")})}), "null");
  EXPECT_GE(GetView(ctx, "Quarter_one_and_a_much_longer_", 0), 0);
  EXPECT_EQ(run(1013, {}), "{\"A:Quarter_one_and_a_much_longer_\"}");
  EXPECT_EQ(run(1172, {s(""), s("B..C")}), "null");
  EXPECT_FALSE(ColVisible(ctx, 1, ctx->curWin->view));
  EXPECT_EQ(run(1174, {a({s("aLL")})}), "null");
  EXPECT_TRUE(ColVisible(ctx, 1, ctx->curWin->view));
  EXPECT_EQ(run(1145, {s(""), s("1..2")}), "null");
  EXPECT_EQ(run(1022, {KV_NULL}), "\"1,2\"");
  EXPECT_EQ(run(1145, {s(""), s("")}), "null");
  EXPECT_EQ(run(1022, {KV_NULL}), "\"\"");
  EXPECT_EQ(run(1022, {s("Nope")}), "error 4135 Unknow view name");
  // The main view stays; a window showing a deleted view falls back to it.
  EXPECT_EQ(run(1175, {a({s("A:")})}), "error 4135 Cannot delete this view");
  EXPECT_EQ(run(1174, {a({s("Quarter_one_and_a_much_longer_")})}), "null");
  const uint32_t named = ctx->curWin->view;
  EXPECT_EQ(run(1175, {a({s("Quarter_one_and_a_much_longer_")})}), "null");
  EXPECT_NE(ctx->curWin->view, named);
  EXPECT_EQ(ctx->curWin->view, zReadArray(ctx, ctx->doc->views, nullptr, GetView(ctx, "", 0), nullptr));
  EXPECT_EQ(run(1013, {}), "null");
}

TEST_F(Surface, WindowsTitlesAndTheMacroWindow) {
  for (int i = 1; i < 4; ++i) EXPECT_EQ(run(1055, {}), "null") << i;
  EXPECT_EQ(ctx->nWins, 4);
  EXPECT_EQ(run(1055, {}), "error 4135 Too Many Windows");
  EXPECT_EQ(run(1259, {n(4)}), "0");
  EXPECT_EQ(run(1259, {n(2)}), "-1");
  EXPECT_EQ(run(1267, {n(27), n(4)}), "error 4135 Not a valid window number");
  EXPECT_EQ(run(1304, {s("Budget"), KV_NULL}), "null");
  EXPECT_EQ(run(1305, {}), "\"Budget\"");
}

TEST_F(Surface, ColumnWidthsAndTheDisplaySwitch) {
  EXPECT_EQ(run(1148, {a({s("A..B"), n(10)})}), "null");
  EXPECT_EQ(run(1148, {a({s("C"), n(12)})}), "null");
  EXPECT_EQ(run(1024, {a({s("A..C")})}), "{-1}");
  EXPECT_EQ(run(1024, {a({s("A..B")})}), "{10}");
  EXPECT_EQ(run(1024, {a({s("C")})}), "{12}");
  EXPECT_EQ(run(1033, {}), "null");
  EXPECT_TRUE(ssKelUiState(ctx).displaySuspended);
  EXPECT_EQ(run(1034, {}), "null");
  EXPECT_FALSE(ssKelUiState(ctx).displaySuspended);
}

TEST_F(Surface, NamesHooksAndNamedExpressions) {
  cursor(3, 3);
  EXPECT_EQ(run(1160, {a({s("Totals"), s("A1..B2")})}), "null");
  EXPECT_EQ(run(1160, {a({s("Totals"), s("C1"), s("E9")})}), "error 20506 ");
  EXPECT_EQ(ctx->curWin->openCell.row, 3);  // the cursor stays
  EXPECT_EQ(ctx->curWin->openCell.col, 3);
  EXPECT_EQ(run(1160, {a({s("bad name"), s("A1")})}), "error 20505 ");
  EXPECT_EQ(run(1160, {a({s("Other"), s("??")})}), "error 20576 ");
  EXPECT_EQ(run(1162, {a({s("Nobody")})}), "error 20508 ");
  EXPECT_EQ(run(1162, {a({s("Totals")})}), "null");
  EXPECT_EQ(GetNameID(ctx, "Totals"), 0u);
  // Hooks: the default, an absent macro adds an empty entry, and removing one.
  EXPECT_EQ(run(1155, {KV_NULL}), "null");
  EXPECT_EQ(run(1154, {a({s("run_me")})}), "null");
  EXPECT_EQ(run(1155, {KV_NULL}), "{\"run_me\"}");
  EXPECT_EQ(run(1154, {a({KV_NULL, s("OnOpen")})}), "null");
  EXPECT_EQ(run(1155, {a({s("OnOpen")})}), "{\"\"}");
  EXPECT_EQ(run(1154, {a({KV_NULL})}), "null");
  EXPECT_EQ(run(1155, {KV_NULL}), "null");
  // A named expression of the relative A1 doubled, defined at B1, read at C5.
  EXPECT_EQ(run(1267, {n(39), a({n(1), a({s("Twice"), s("B1"), s("+A1*2")})})}), "null");
  EXPECT_EQ(run(1267, {n(39), a({n(2), a({s("Twice"), s("C5")})})}), "\"+B5*2\"");
  EXPECT_EQ(run(1267, {n(39), a({n(3)})}), "{\"Twice\"}");
  const uint32_t id = GetNameID(ctx, "Twice");
  EXPECT_EQ(run(1267, {n(39), a({n(4), a({s("Twice")})})}), "null");
  EXPECT_EQ(run(1267, {n(39), a({n(3)})}), "null");
  EXPECT_EQ(run(1267, {n(39), a({n(4), a({s("Twice")})})}), "error 1 Invalid name passed");
  EXPECT_EQ(run(1267, {n(39), a({n(1), a({s("Twice"), s("B1"), s("+A1")})})}), "null");
  EXPECT_EQ(GetNameID(ctx, "Twice"), id);  // the same name object again
  EXPECT_EQ(run(1267, {n(39), a({n(1), a({s("Twice"), s("B1"), s("A1")})})}), "error 1 Invalid formula string");
}

TEST_F(Surface, PrecedentsDependentsAndAutoFill) {
  number(0, 0, 1);
  ctx->curWin->openCell = Coord{0, 1, 0};
  EXPECT_EQ(run(1036, {a({s("B1"), s("+A1+C1")})}), "null");
  EXPECT_EQ(run(1036, {a({s("C1"), s("+B1")})}), "null");
  EXPECT_EQ(run(1058, {a({s("B1"), n(1), n(0)})}), "{\"A:A1\",\"A:C1\"}");
  // The chain stops at the circle.
  EXPECT_EQ(run(1058, {a({s("B1"), n(1), n(1)})}), "{\"A:A1\",\"A:C1\",\"A:B1\"}");
  EXPECT_EQ(run(1058, {a({s("A1"), n(0), n(0)})}), "{\"A:B1\"}");
  EXPECT_EQ(run(1058, {a({s("D9"), n(1), n(0)})}), "null");
  EXPECT_EQ(run(1321, {n(3), a({s("A1"), s("C3..D4")})}),
            "error 1 Orignal Range & Destination range does not intersect:");
  EXPECT_EQ(run(1321, {n(3), a({s(""), s("A1..A4")})}), "error 1 Invalid Source Range :");
}

// The preview as the printing code installs it, counting what it is asked.
struct FakePreview {
  static inline int starts = 0, running = 0, pages = 0;
  static int start(SSX*, PrintRequest* job) {
    ++starts;
    running = 1;
    return job->views.empty() ? 1 : 0;
  }
  static int isRunning(SSX*) { return running; }
  static void nextPage(SSX*) { ++pages; }
};

TEST_F(Surface, PrintPreviewCommands) {
  ssSetPreviewOps(nullptr);
  EXPECT_EQ(run(1257, {a({n(4)})}), "error 4135 Print preview is not available");
  SSPreviewOps ops{};
  ops.start = FakePreview::start;
  ops.running = FakePreview::isRunning;
  ops.nextPage = FakePreview::nextPage;
  ssSetPreviewOps(&ops);
  EXPECT_EQ(run(1257, {a({n(1), a({})})}), "null");
  EXPECT_EQ(FakePreview::starts, 1);
  EXPECT_EQ(run(1257, {a({n(1), a({})})}), "error 1 Print Preview already running");
  EXPECT_EQ(run(1257, {a({n(4)})}), "null");
  EXPECT_EQ(FakePreview::pages, 1);
  ssSetPreviewOps(nullptr);
}

TEST_F(Surface, ViewListsForBackgroundPrinting) {
  mkplate(ctx, 1);
  const struct {
    const char* text;
    int ok;
    size_t count;
  } cases[] = {{"=3*A:one*two", 0, 0}, {"=2*A:one*", 1, 2}, {"=1*B:main", 1, 1}, {"views", 0, 0}, {"=2", 0, 0}};
  for (const auto& c : cases) {
    std::vector<PrintViewEntry> pages;
    EXPECT_EQ(SSExtractViewsForBGPrint(ctx, c.text, &pages), c.ok) << c.text;
    EXPECT_EQ(pages.size(), c.count) << c.text;
  }
  std::vector<PrintViewEntry> pages;
  ASSERT_EQ(SSExtractViewsForBGPrint(ctx, "=2*B:main*", &pages), 1);
  EXPECT_EQ(pages[0].viewName, "main");
  EXPECT_EQ(pages[0].sheet, 1);
  EXPECT_EQ(pages[1].viewName, "");
}

}  // namespace

namespace {

TEST_F(Surface, EditLineSelectionsNamesAndReferenceCycles) {
  // The editors as the window's set-up leaves them, without drawing.
  ctx->curWin->showEditLine = 1;
  for (SSEditLine& ed : ctx->curWin->editLines) ed.maxLength = SS_EDIT_MAX;
  SSEditLine* e = ssEditLine(ctx);
  ASSERT_NE(e, nullptr);
  // The argument after the first parenthesis is selected.
  EXPECT_EQ(run(1053, {a({s("+SUM(A1..B4)"), n(0), n(0)})}), "null");
  const std::string text = SSGetEditLineStr(ctx, e);
  EXPECT_EQ(text, "+SUM(A1..B4)");
  EXPECT_TRUE(e->highlighted);
  EXPECT_EQ(text.substr(size_t(e->hlStart - e->addrLength), size_t(e->hlEnd - e->hlStart + 1)), "A1..B4");
  // A pasted name after a digit gets its plus sign, after an operator none.
  EXPECT_EQ(run(1053, {a({s("+2"), n(2), n(2)})}), "null");
  EXPECT_EQ(run(1182, {a({s("Rate")})}), "null");
  EXPECT_EQ(std::string(SSGetEditLineStr(ctx, e)), "+2+Rate");
  EXPECT_EQ(run(1053, {a({s("+2*"), n(3), n(3)})}), "null");
  EXPECT_EQ(run(1182, {a({s("Rate")})}), "null");
  EXPECT_EQ(std::string(SSGetEditLineStr(ctx, e)), "+2*Rate");
  // The first reference's mode decides for all: A1 relative gives both absolute.
  EXPECT_EQ(run(1053, {a({s("+A1+B$2"), n(1), n(7)})}), "null");
  EXPECT_EQ(run(1156, {}), "null");
  EXPECT_EQ(std::string(SSGetEditLineStr(ctx, e)), "+$A$1+$B$2");
  // Without references only the highlight is set again; a text that does not read
  // stays as it was.
  for (const char* kept : {"+3*4", "+((("}) {
    EXPECT_EQ(run(1053, {a({s(kept), n(1), n(int(std::string(kept).size()))})}), "null");
    EXPECT_EQ(run(1156, {}), "null");
    EXPECT_EQ(std::string(SSGetEditLineStr(ctx, e)), kept);
  }
}

TEST_F(Surface, CursorMovesLabelsAndHiddenColumns) {
  EXPECT_EQ(run(1172, {s(""), s("C")}), "null");
  EXPECT_EQ(run(1126, {a({s("C4")})}), "error 4135 Not visible in the view");
  EXPECT_EQ(ctx->curWin->openCell.row, 3);  // moved before the refusal
  const std::string label(40, 'x');
  text(0, 9, (std::string(32, 'x') + "tail").c_str());
  cursor(0, 0);
  EXPECT_EQ(run(1127, {a({s(label.c_str())})}), "null");
  EXPECT_EQ(std::string(ssKelUiState(ctx).lastLabel), std::string(32, 'x'));
  EXPECT_EQ(ctx->curWin->openCell.row, 9);
  EXPECT_EQ(run(1127, {a({s("absent")})}).substr(0, 11), "error 20501");
  EXPECT_EQ(run(1131, {a({n(6)})}), "error 20500 ");
}

TEST_F(Surface, GridAddressesViewsOfTheCurrentSheetAndHiddenViews) {
  ctx->curWin->noHeadings = 0;
  ssLoopState(ctx).displayDirty = false;
  EXPECT_EQ(run(1158, {a({n(1)})}), "null");  // already shown: nothing is rebuilt
  EXPECT_FALSE(ssLoopState(ctx).displayDirty);
  EXPECT_EQ(run(1158, {a({n(0)})}), "null");
  EXPECT_EQ(ctx->curWin->noHeadings, 1);
  EXPECT_TRUE(ssLoopState(ctx).displayDirty);
  // A view text without a sheet names sheet 0 for loading, the current sheet for
  // deleting.
  mkplate(ctx, 1);
  EXPECT_EQ(run(1253, {s("B")}), "null");
  EXPECT_EQ(ctx->curWin->openCell.sheet, 1);
  EXPECT_EQ(run(1168, {a({s("Here")})}), "null");
  EXPECT_GE(GetView(ctx, "Here", 1), 0);
  EXPECT_EQ(run(1174, {a({s("Here")})}), "error 4135 Unknow view name");  // sheet 0 has none
  EXPECT_EQ(run(1175, {a({s("Here")})}), "null");
  EXPECT_LT(GetView(ctx, "Here", 1), 0);
  // The last view that is shown stays shown.
  int shown = 0;
  for (uint32_t id : ssDocViews(ctx))
    if (const auto* v = static_cast<ViewObj*>(ObjPtr(ctx, id)); v && !(v->dispFlags & VIEW_F_HIDDEN)) ++shown;
  ASSERT_EQ(shown, 2);
  KelData first = s("A:"), second = s("B:"), on = n(1);
  SSKelHideView(ctx, first, on);
  EXPECT_EQ(KvIntFromDataPtr(SSKelViewHidden(ctx, first)), -1);
  EXPECT_ANY_THROW(SSKelHideView(ctx, second, on));
  EXPECT_EQ(KvIntFromDataPtr(SSKelViewHidden(ctx, second)), 0);
  for (KelData v : {first, second, on}) KvFreeData(v);
}

TEST_F(Surface, SuspendedDisplaySkipsTheUpdateOfAPut) {
  ssLoopState(ctx).displayDirty = false;
  EXPECT_EQ(run(1033, {}), "null");
  EXPECT_EQ(run(1036, {a({s("A1"), n(5), n(1)})}), "null");
  EXPECT_FALSE(ssLoopState(ctx).displayDirty);
  EXPECT_EQ(run(1034, {}), "null");
  EXPECT_EQ(run(1036, {a({s("A2"), n(6), n(1)})}), "null");
  EXPECT_TRUE(ssLoopState(ctx).displayDirty);
}

}  // namespace

namespace {

TEST_F(Surface, LegendAndAxisLabelsAbsoluteTextsAndLongTexts) {
  // Texts along the first row, dates down the first column.
  text(1, 0, "North");
  text(2, 0, "South");
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(run(1036, {a({s(std::string(1, 'A').append(std::to_string(r + 1)).c_str()), s(("1/" + std::to_string(r) + "/2020").c_str())})}),
              "null");
    number(1, r, r);
    number(2, r, r * 2);
  }
  EXPECT_EQ(run(1184, {a({s("A1..C4"), n(0)})}), "{\"A:B2..A:C4\",\"A:B1..A:C1\",\"A:A2..A:A4\"}");
  EXPECT_EQ(run(1184, {a({s("A1..C4"), n(1)})}), "{\"A:B2..A:C4\",\"A:A2..A:A4\",\"A:B1..A:C1\"}");
  // Numbers only: no labels; one row: no label row.
  EXPECT_EQ(run(1184, {a({s("B2..C4"), n(0)})}), "{\"A:B2..A:C4\",null,null}");
  EXPECT_EQ(run(1184, {a({s("A1..C1"), n(0)})}), "{\"A:A1..A:C1\",null,null}");
  EXPECT_EQ(run(1264, {s("A1..B2")}), "\"$A:$A$1..$A:$B$2\"");
  // A text past the location buffer is cut there, also as the error's subject.
  const std::string huge(3000, 'Q');
  EXPECT_EQ(run(1267, {n(10), s(huge.c_str())}), "error 20579 ");
  EXPECT_LE(error.path.size(), 1024u);
  EXPECT_EQ(run(1267, {n(4), s(huge.c_str())}), "null");
  EXPECT_EQ(run(1187, {s(huge.c_str())}), "null");
}

}  // namespace

namespace {

// The attribute listing: the attribute table and formats, then every cell of every
// sheet row by row with its place ("!" for the sheet's colon) and ";" for a formula.
TEST_F(Surface, AttributeListingOfEveryCell) {
  mkplate(ctx, 1);
  number(0, 0, 1);
  text(2, 4, "label", 1);
  EXPECT_EQ(run(1036, {a({s("B1"), s("+A1*2")})}), "null");
  EXPECT_EQ(run(1267, {n(31), n(3)}), "error 4135 filename not specified");
  EXPECT_EQ(run(1267, {n(31), s("/nonexistent-dir/attrs.txt")}).substr(0, 6), "error ");
  const std::string path = "/tmp/ssattrs_" + std::to_string(getpid()) + ".txt";
  ASSERT_EQ(run(1267, {n(31), s(path.c_str())}), "null");
  std::ifstream in(path);
  std::vector<std::string> cells;
  for (std::string line; std::getline(in, line);)
    if (line.find("!") != std::string::npos && line.find("(") == 0) cells.push_back(line);
  std::remove(path.c_str());
  ASSERT_EQ(cells.size(), 3u);
  auto tail = [](const std::string& l) { return l.substr(l.rfind(' ') + 1); };
  EXPECT_EQ(tail(cells[0]), "A!A1:");
  EXPECT_EQ(tail(cells[1]), "A!B1;");
  EXPECT_EQ(tail(cells[2]), "B!C5:");
}

}  // namespace

// The last cell is the one last typed or stored by a macro, as it was then: a later
// change to another cell, or to the cell itself made without a store, leaves it.
TEST_F(Surface, LastCellIsASnapshotOfTheLastStore) {
  ASSERT_TRUE(call(1045, {}));
  EXPECT_EQ(show(result), "{0,0,0,\"\",\"\",0,\"\",0,0,0}");
  cursor(1, 2);
  ASSERT_NE(LoadCell(ctx, "12.5"), 0u);
  cursor(2, 0);
  ASSERT_NE(LoadCell(ctx, "+B3*2"), 0u);
  number(1, 2, 99);  // not a store of the last cell: the snapshot stays
  ASSERT_TRUE(call(1045, {}));
  ASSERT_EQ(KvArraySize(result), 10);
  EXPECT_EQ(KvIntFromArray(result, 0), 2);
  EXPECT_EQ(KvIntFromArray(result, 1), 0);
  EXPECT_EQ(KvIntFromArray(result, 2), SS_KIND_FORM_NUM);
  EXPECT_EQ(std::string(KvStrPtrFromArray(result, 3)), "25");
  EXPECT_NE(std::string(KvStrPtrFromArray(result, 4)).find("B3*2"), std::string::npos);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(result, 8), 25);
  cursor(1, 2, 1);
  mkplate(ctx, 1);
  ASSERT_NE(LoadCell(ctx, "Total"), 0u);
  ASSERT_TRUE(call(1045, {}));
  EXPECT_EQ(KvIntFromArray(result, 2), SS_KIND_TEXT);
  EXPECT_EQ(std::string(KvStrPtrFromArray(result, 3)), "Total");
  EXPECT_EQ(std::string(KvStrPtrFromArray(result, 4)), "Total");
  EXPECT_EQ(KvIntFromArray(result, 9), 1);
}

// The dialogs' default texts: the selection in its forms, the cursor cell, a mark
// counter that steps on each call; an argument other than a number gives null.
TEST_F(Surface, StateTextsFromTheSelection) {
  cursor(3, 9);  // D10
  const Rng first{1, 2, 0, 0, 1, 0}, second{4, 4, 2, 0, 3, 0};  // A2..B3, C5..D5
  PutMark(ctx, &first);
  PutMark(ctx, &second);
  const struct {
    int kind;
    const char* want;
  } cases[] = {
      {9, "{\"D10\"}"},
      {3, "{\"C5..D5\"}"},
      {4, "{\"A2..B3\"}"},
      {4, "{\"C5..D5\"}"},
      {4, "{\"D10\"}"},  // past the marks: the cursor cell
      {21, "{\"\"}"},
      {6, "{\"\"}"},  // more than one mark
  };
  for (const auto& c : cases) EXPECT_EQ(run(1004, {a({n(c.kind)})}), c.want) << c.kind;
  EXPECT_NE(run(1004, {a({n(1)})}).find("A2..B3,C5..D5"), std::string::npos);
  EXPECT_EQ(run(1004, {a({s("9")})}), "null");
  EXPECT_EQ(run(1004, {a({n(9), n(7)})}), "{\"D10\"}");
  EXPECT_EQ(ssKelUiState(ctx).stateArg, 7);
}

// The default number format changes in the default record itself: cells already
// formatted by default take it at once; style 0 (or 99) is the general style with 15
// decimals, a precision of -1 keeps the precision.
TEST_F(Surface, DefaultNumberFormatChangesTheDefaultRecord) {
  number(0, 0, 3.14159);
  const uint32_t id = GetCell(ctx, 0, 0, 0);
  const struct {
    int style, precision, align;
    int wantStyle, wantPrecision;
  } cases[] = {
      {3, 2, 3, 3, 2},
      {4, -1, 1, 4, 2},
      {0, 4, 2, 2, 15},
      {99, 4, 2, 2, 15},
      {50, 7, 1, 2, 2},  // no such style: general with 2 decimals, as the format built-ins give it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(1023, {a({n(c.style), n(c.precision), n(0), n(0), n(c.align)})}), "null");
    EXPECT_EQ(SS_GET_DEF_STYLE(ctx), c.wantStyle) << c.style;
    EXPECT_EQ(SS_GET_DEF_PREC(ctx), c.wantPrecision) << c.style;
    EXPECT_EQ(SS_GET_CELL_PREC(ctx, id), c.wantPrecision) << c.style;
    EXPECT_EQ(SS_GET_CELL_HALIGN(ctx, id), c.align) << c.style;
  }
  // An equal record interned afterwards is the default record itself.
  AttrRecord copy = *AttrAt(ctx, 1);
  EXPECT_EQ(SSAttrDex(ctx, &copy), 1);
}
