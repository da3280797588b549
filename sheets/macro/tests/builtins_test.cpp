// The built-ins' edge cases in one process, through the macro entry from a macro
// task: bulk puts into real-time rows and while the task exits, range vectors, range
// state over whole columns, border and number-format conversions, the cell attribute
// record, clearing with objects selected, and the deferred paste that the task's
// event loop runs after the macro call has returned.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "attrpool.h"
#include "callfixture.h"
#include "kelvalues.h"
#include "kelstate.h"
#include "kelstruct.h"
#include "kvfsnotice.h"
#include "cellput.h"
#include "docbuiltins.h"
#include "kelattrinfo.h"
#include "kelborders.h"
#include "kelcelldata.h"
#include "kelclip.h"
#include "kelexit.h"
#include "kvhostsvc.h"
#include "startup.h"
#include "kelmenu.h"
#include "kvgewidgets.h"
#include "kvtaskcall.h"
#include "marks.h"
#include "kvregistry.h"
#include "recalc.h"
#include "kvselection.h"
#include "prtlayout.h"
#include "sspreview.h"
#include "xserver.h"
#include "ssedline.h"
#include "ofruntime.h"
#include "kelrange.h"
#include "clipboard.h"
#include "kvmsgq.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssframe.h"
#include "ssloop.h"
#include "ssobj.h"
#include "uisvc.h"
#include "xlt.h"

namespace {

using namespace kelvalues;


class Builtins : public SSCallTest {
protected:
  CellObj* cell(int col, int row, int sheet = 0) {
    const uint32_t id = GetCell(ctx, col, row, sheet);
    return id ? CellPtr(ctx, id) : nullptr;
  }
  // Runs the task's event loop until its queue is empty.
  void runLoop() {
    ssLoopState(ctx).displayDirty = true;
    VfyContext(tasks.sheet);
    SSUImain(ctx, nullptr);
    VfyContext(0);
  }
};

TEST_F(Builtins, PutDataModesAndTheExitingTask) {
  // A real-time row whose status cell holds 2: it is reset before the values go in.
  number(0, 5, 2.0, 257);
  ASSERT_TRUE(call(1216, {n(3), a({a({n(5), a({n(7), n(8)}), a({n(0), n(1)})})})}));
  EXPECT_EQ(cell(0, 5, 257)->value, 0.0);
  EXPECT_EQ(cell(2, 5, 257)->value, 7);
  EXPECT_EQ(cell(3, 5, 257)->value, 8);
  // Mode 1: null stores N/A, an array spreads down; an unparsable cell is skipped.
  ASSERT_TRUE(call(1216, {n(1), a({a({s("B2"), KV_NULL}), a({s("C1"), a({n(1), n(2)})}), a({s("??"), n(3)})})}));
  ASSERT_NE(cell(1, 1), nullptr);
  EXPECT_EQ(cell(1, 1)->kind, SS_KIND_NA);
  EXPECT_EQ(cell(2, 1)->value, 2);
  // While the document's task exits nothing is stored.
  ssLoopState(ctx).stop = true;
  ASSERT_TRUE(call(1216, {n(1), a({a({s("D4"), n(9)})})}));
  ssLoopState(ctx).stop = false;
  EXPECT_EQ(cell(3, 3), nullptr);
}

TEST_F(Builtins, AFailingGoalSeekLeavesTheChangingCell) {
  number(0, 0, 3);
  number(1, 0, 4);  // a number, no formula: the seek is refused
  EXPECT_FALSE(call(1118, {a({s("B1"), s("A1"), n(10), n(1e-6)})}));
  EXPECT_EQ(error.code, 20633);
  EXPECT_EQ(cell(0, 0)->value, 3);
}

TEST_F(Builtins, TheCellBeingCalculated) {
  number(2, 4, 1);
  ctx->eval.calcCoord = Coord{4, 2, 0};
  ASSERT_TRUE(call(1270, {}));
  EXPECT_EQ(KvIntFromArray(result, 0), 2);
  EXPECT_EQ(KvIntFromArray(result, 1), 4);
  ASSERT_TRUE(call(1271, {}));
  ASSERT_EQ(KvArraySize(result), 6);
  EXPECT_EQ(KvIntFromArray(result, 2), 2);
  EXPECT_EQ(KvIntFromArray(result, 3), 4);
  int c1 = -1, r1 = -1, s1 = -1, c2 = -1, r2 = -1, s2 = -1;
  VfyContext(tasks.caller);  // a macro task: not a spreadsheet task, outputs untouched
  EXPECT_EQ(KelSSCalcGetCellRange(ctx, &c1, &r1, &s1, &c2, &r2, &s2), 0);
  EXPECT_EQ(c1, -1);
  VfyContext(tasks.sheet);
  EXPECT_EQ(KelSSCalcGetCellRange(nullptr, &c1, &r1, &s1, &c2, &r2, &s2), 1);
  EXPECT_EQ(r2, 4);
  VfyContext(0);
}

TEST_F(Builtins, RangeVectorHoldsEveryPositionAndTextsOnlyAsText) {
  number(0, 0, 1.5);
  text(0, 2, "x");
  // Cut to the used area, A1..A3: one element per cell of it.
  ASSERT_TRUE(call(1183, {a({s("A1..A9"), n(0)})})) << error.text;
  ASSERT_EQ(KvArraySize(result), 3);
  EXPECT_EQ(KvFloatFromArray(result, 0), 1.5);
  for (int i : {1, 2}) EXPECT_EQ(KvArrayElement(result, i), KV_NULL) << i;
  ASSERT_TRUE(call(1183, {a({s("A1..A3,A1"), n(1)})}));
  ASSERT_EQ(KvArraySize(result), 4);
  EXPECT_STREQ(KvStrPtrFromArray(result, 3), "1.5");
  EXPECT_STREQ(KvStrPtrFromArray(result, 2), "x");
  EXPECT_EQ(KvArrayElement(result, 1), KV_NULL);
  EXPECT_FALSE(call(1183, {a({s(""), n(0)})}));
  EXPECT_EQ(error.code, 20576);
}

TEST_F(Builtins, RangeStateOverWholeColumnsMixedBoldAndTheWorkAreaColour) {
  // Column B bold by its format, on an otherwise empty sheet.
  CellObj format{};
  InitCellDefaults(ctx, &format);
  FontRecord bold = *SS_GET_FONT_INFO_DEX(ctx, ctx->defaultAttr);
  bold.style = 1;
  ssSetCellFont(ctx, &format, &bold);
  SetFormatForRowCol(ctx, 0, 0, 1, &format);
  ASSERT_NE(ssGetRowColFormat(ctx, 0, 1, 0), nullptr);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, ssGetRowColFormat(ctx, 0, 1, 0)->attr), 1);
  SSRngList* list = ssConRngStr(ctx, "A..C");
  SSRangeState st;
  ssGetRangeState(ctx, list, &st);
  ssFreeRngList(list);
  EXPECT_EQ(st.bold, 3);
  EXPECT_NE(st.italic, 3);
  list = ssConRngStr(ctx, "B");
  ssGetRangeState(ctx, list, &st);
  ssFreeRngList(list);
  EXPECT_EQ(st.bold, 1);

  number(4, 0, 1);
  number(4, 1, 2);
  ssSetCellFont(ctx, cell(4, 0), &bold);
  ASSERT_TRUE(call(1027, {a({s("E1..E2")})}));
  EXPECT_EQ(KvIntFromArray(result, 0), 2);
  EXPECT_EQ(KvIntFromArray(result, 1), 0);
  EXPECT_STREQ(KvStrPtrFromArray(result, 4), XLT("WorkArea Foreground"));
  EXPECT_FALSE(call(1027, {a({s("1x!")})}));
  EXPECT_EQ(error.code, 20576);
  // A whole column decides the style by its format; cells of two styles read mixed.
  CellObj fixed{};
  InitCellDefaults(ctx, &fixed);
  const StyleRecord two{3, 2, 0, 0};
  ssSetCellStyle(ctx, &fixed, &two);
  SetFormatForRowCol(ctx, 0, 0, 6, &fixed);
  number(6, 0, 1);
  number(6, 1, 2);
  const StyleRecord money{5, 2, 0, 0};
  ssSetCellStyle(ctx, cell(6, 0), &money);
  ASSERT_TRUE(call(1048, {a({s("G")})}));
  EXPECT_EQ(KvIntFromArray(result, 0), 3);
  EXPECT_EQ(KvIntFromArray(result, 1), 2);
  ASSERT_TRUE(call(1048, {a({s("G1..G2")})}));
  EXPECT_EQ(KvIntFromArray(result, 0), 0);  // the styles differ, the precisions agree
  EXPECT_EQ(KvIntFromArray(result, 1), 2);
}

TEST_F(Builtins, BorderConversions) {
  const struct {
    int style;
    const char* color;
    bool given;
    BorderSide expected;
  } lines[] = {
      {-1, nullptr, false, {}},
      {-1, "WorkArea Foreground", true, {0, 255, 253, 0}},
      {0, nullptr, true, {0, 0, 0, 0}},
      {1, nullptr, true, {1, 1, 255, 0}},
      {2, nullptr, true, {2, 2, 255, 0}},
      {3, nullptr, true, {3, 3, 255, 0}},
      {4, nullptr, true, {4, 1, 255, 0}},
      {5, nullptr, true, {5, 3, 255, 0}},
      {6, "no such colour", true, {6, 1, 255, 0}},
      {9, "WorkArea Foreground", true, {0, 0, 253, 0}},
  };
  for (const auto& l : lines) {
    BorderSide out{};
    const BorderSide* r = build_border_attrs(ctx, l.style, l.color, &out);
    ASSERT_EQ(r != nullptr, l.given) << l.style;
    if (r) {
      EXPECT_EQ(std::memcmp(&out, &l.expected, sizeof out), 0)
          << l.style << ": " << int(out.type) << "/" << int(out.pad1) << "/" << int(out.color);
    }
  }
  // Shade 19 drops the shading and its colours; other patterns move up by one.
  BorderRecord rec{};
  BorderSide outline{};
  KelData none = a({KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL,
                    a({n(19), s("WorkArea Foreground"), s("WorkArea Background")})});
  ASSERT_NE(ssKelExtractBorders(ctx, none, &rec, &outline), nullptr);
  EXPECT_EQ(rec.shade.pattern, 0);
  EXPECT_EQ(rec.shade.fg, 0);
  EXPECT_EQ(rec.side[0].type, 255);
  KvFreeData(none);
  KelData shaded = a({KV_NULL, a({n(1), s("WorkArea Foreground")}), KV_NULL, KV_NULL, KV_NULL,
                      a({n(3), s("WorkArea Foreground"), s("WorkArea Background")})});
  ssKelExtractBorders(ctx, shaded, &rec, &outline);
  KvFreeData(shaded);
  EXPECT_EQ(rec.shade.pattern, 4);
  EXPECT_EQ(rec.shade.fg, 253);
  EXPECT_EQ(rec.shade.bg, 254);
  KelData back = ssKelBordersToArray(ctx, rec);
  EXPECT_STREQ(KvStrPtrFromArray(KvArrayElement(back, 1), 1), XLT("WorkArea Foreground"));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(back, 5), 0), 3);
  KvFreeData(back);
  KelData empty = KvMakeArray(0);
  EXPECT_EQ(ssKelExtractBorders(ctx, empty, &rec, &outline), nullptr);
  KvFreeData(empty);

  // Different top lines read as mixed.
  number(0, 0, 1);
  number(0, 1, 1);
  const BorderSide thick[4] = {{3, 0, 253, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  ssSetCellBorders(ctx, cell(0, 0), thick);
  ASSERT_TRUE(call(1040, {s("A1..A2")}));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 1), 0), -1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 0), 0), -1);
}

TEST_F(Builtins, NumberFormatDescriptions) {
  ASSERT_TRUE(call(1219, {a({s("A1..B3")})}));
  ASSERT_EQ(KvArraySize(result), 14);
  EXPECT_STREQ(KvStrPtrFromArray(result, 0), XLT("Unstyled"));
  EXPECT_EQ(KvIntFromArray(result, 3), 15);
  EXPECT_EQ(KvIntFromArray(result, 12), -1);
  ASSERT_TRUE(call(1219, {s("A1")}));
  EXPECT_EQ(result, KV_NULL);
  const struct {
    int kind, precision;
    const char* name;
    const char* detail;
  } kinds[] = {{8, 4, "Date", "mm/dd/yy"}, {8, 99, "Date", "mm/dd/yy"}, {10, 2, "Time", "hh:mm:ss"},
               {0, 2, "General", nullptr}, {6, 2, "General", nullptr}, {7, 1, "Percentage", nullptr}};
  for (const auto& k : kinds) {
    KelData d = ssGetNumberFormatForBg(ctx, k.kind, k.precision);
    EXPECT_STREQ(KvStrPtrFromArray(d, 0), XLT(k.name)) << k.kind;
    if (k.detail) {
      EXPECT_STREQ(KvStrPtrFromArray(d, 1), XLT(k.detail)) << k.kind;
    } else {
      EXPECT_EQ(KvArrayElement(d, 1), KV_NULL);
    }
    KvFreeData(d);
  }
  ASSERT_TRUE(call(1267, {n(29), KV_NULL}));
  EXPECT_EQ(result, KV_NULL);
  ASSERT_TRUE(call(1267, {n(30), a({s("#,##0.0"), s("0.00%")})}));
  ASSERT_TRUE(call(1267, {n(29), KV_NULL}));
  ASSERT_EQ(KvArraySize(result), 2);
  EXPECT_STREQ(KvStrPtrFromArray(result, 1), "0.00%");
  // Document attributes: a width of -1 leaves the default column width.
  const int width = ctx->docColWidth;
  ASSERT_TRUE(call(1107, {a({n(-1), n(-1), n(-1), s(""), s(""), n(14), n(-1)})})) << error.text;
  EXPECT_EQ(ctx->docColWidth, width);
  EXPECT_EQ(ctx->doc->pointSize, 14);
  ASSERT_TRUE(call(1105, {}));
  EXPECT_EQ(KvArraySize(result), 8);
  EXPECT_EQ(KvIntFromArray(result, 7), 36);
}

TEST_F(Builtins, CellAttributeRecordConversions) {
  const struct {
    int style, precision;
    int storedStyle, storedPrecision;
  } styles[] = {{2, 12, 2, 15}, {8, 0, 8, 1}, {14, 0, 2, 2}, {10, 3, 10, 3}, {99, 4, 2, 15}, {1, 7, 1, 0},
                {40, 1, 2, 2}};
  for (const auto& c : styles) {
    AttrSet set{};
    KelData pair = a({n(c.style), n(c.precision)});
    ssKelDoSetCellStyle(ctx, pair, &set);
    KvFreeData(pair);
    EXPECT_TRUE(set.given & ASET_STYLE);
    EXPECT_EQ(set.style.code, c.storedStyle) << c.style << "," << c.precision;
    EXPECT_EQ(set.style.prec, c.storedPrecision) << c.style << "," << c.precision;
  }
  number(0, 0, 1);
  const int before = SS_GET_CELL_HALIGN_CP(ctx, cell(0, 0));
  const int size = SS_GET_CELL_FSIZE_CP(ctx, cell(0, 0));
  // HALIGN 6 and SIZE 254 change nothing; a colour without a font is not applied.
  ASSERT_TRUE(call(1293, {s("A1"), a({KV_NULL, a({KV_NULL, KV_NULL, KV_NULL, KV_NULL, n(254)}), KV_NULL, KV_NULL, n(6)})}))
      << error.text;
  EXPECT_EQ(SS_GET_CELL_HALIGN_CP(ctx, cell(0, 0)), before);
  EXPECT_EQ(SS_GET_CELL_FSIZE_CP(ctx, cell(0, 0)), size);
  ASSERT_TRUE(call(1293, {s("A1"), a({KV_NULL, KV_NULL, KV_NULL, s("WorkArea Foreground")})}));
  EXPECT_FALSE(SS_CELL_HAS_LOCAL_COLOR(ctx, cell(0, 0)));
  ASSERT_TRUE(call(1293, {s("A1"), a({KV_NULL, a({n(1), KV_NULL, KV_NULL, KV_NULL, n(18)}), a({n(3), n(2)})})}));
  EXPECT_EQ(SS_GET_CELL_BOLD_CP(ctx, cell(0, 0)), 1);
  EXPECT_EQ(SS_GET_CELL_FSIZE_CP(ctx, cell(0, 0)), 18);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, cell(0, 0)), 3);
  ASSERT_TRUE(call(1292, {s("A1"), n(0)}));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 1), 0), 1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 2), 1), 2);
  // Borders: an outline round A1..B2 and a shade; the sides not given stay.
  number(0, 1, 1);
  number(1, 0, 1);
  number(1, 1, 1);
  KelData borders = a({a({n(3), s("WorkArea Foreground")}), KV_NULL, KV_NULL, KV_NULL, KV_NULL, a({n(2)})});
  ASSERT_TRUE(call(1293, {s("A1..B2"), a({borders})})) << error.text;
  ASSERT_TRUE(call(1040, {s("A1..B1")}));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 1), 0), 3);  // the outline's top
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 5), 0), 2);
  ASSERT_TRUE(call(1040, {s("A1..A2")}));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 1), 0), -1);  // top of A1 only
  EXPECT_EQ(KvIntFromArray(KvArrayElement(result, 3), 0), 3);   // the left edge
  // Clearing the formats keeps a column's format.
  CellObj format{};
  InitCellDefaults(ctx, &format);
  ssSetCellColor(ctx, &format, 2);
  SetFormatForRowCol(ctx, 0, 0, 3, &format);
  ASSERT_TRUE(call(1267, {n(37), s("A1..D5")})) << error.text;
  EXPECT_EQ(SS_GET_CELL_BOLD_CP(ctx, cell(0, 0)), 0);
  ASSERT_NE(ssGetRowColFormat(ctx, 0, 3, 0), nullptr);
}

TEST_F(Builtins, ClearingWithObjectsSelectedDeletesTheObjectsOnly) {
  number(0, 0, 4);
  SSObj* obj = SSCreateObj(ctx, "Picture1", SSOBJ_GRAPHICS, nullptr, 0, 0);
  ASSERT_NE(obj, nullptr);
  obj->flags[3] |= OBJ_F4_SELECTED;
  ASSERT_TRUE(call(1139, {a({s("A1")})})) << error.text;
  EXPECT_NE(cell(0, 0), nullptr);
  EXPECT_EQ(ctx->doc->plates[0].nObjs, 0);
  ASSERT_TRUE(call(1139, {a({s("A1")})}));
  EXPECT_EQ(cell(0, 0), nullptr);
}

// Copy, cut and paste in one macro run: the paste waits for the task's loop.
TEST_F(Builtins, DeferredPasteRunsInTheLoopAndKeepsItsResult) {
  number(0, 0, 6);
  number(0, 1, 7);
  ASSERT_TRUE(call(1121, {a({s("A1..A2")})})) << error.text;
  EXPECT_EQ(ctx->doc->clipState, 1);
  ASSERT_TRUE(call(1123, {a({s("ZZ99999")})}));
  ASSERT_TRUE(call(1267, {n(14), KV_NULL}));
  EXPECT_EQ(result, KV_NULL);  // the paste has not run yet
  runLoop();
  ASSERT_TRUE(call(1267, {n(14), KV_NULL}));
  ASSERT_TRUE(KvIsArray(result));
  EXPECT_EQ(KvIntFromArray(result, 0), 20575);
  ASSERT_TRUE(call(1267, {n(14), KV_NULL}));
  EXPECT_EQ(result, KV_NULL);  // collected once

  ASSERT_TRUE(call(1123, {a({s("C1")})}));
  runLoop();
  if (ssIOwnSelection(ctx)) {
    ASSERT_NE(cell(2, 1), nullptr);
    EXPECT_EQ(cell(2, 1)->value, 7);
  }

  // A cut with only locked objects selected cuts the range; then no range to paste.
  SSObj* locked = SSCreateObj(ctx, "Locked1", SSOBJ_GRAPHICS, nullptr, 0, 0);
  locked->flags[3] |= OBJ_F4_SELECTED;
  locked->flags[0] |= OBJ_F1_LOCKED;
  ASSERT_TRUE(call(1122, {a({})})) << error.text;
  EXPECT_EQ(ctx->doc->clipState, 2);
  EXPECT_EQ(ctx->doc->selObjName[0], '\0');
  ASSERT_TRUE(call(1211, {}));
  EXPECT_EQ(result, KV_NULL);
  EXPECT_FALSE(call(1121, {a({s("not a range")})}));
  EXPECT_EQ(error.code, 20575);
}

// In edit mode a copy without a range takes the edit line's highlighted characters,
// both ends included, and offers them as the clipboard's text; without a highlight
// it is refused. A copy of a range or a cut empties the copied text.
TEST_F(Builtins, CopyInEditModeTakesTheHighlightedEditLineText) {
  // A server of the test's own: on a shared one another test program may take the
  // clipboard between the copy and the request.
  static kvtesting::PrivateXServer server;
  static const bool ownDisplay =
      !server.display().empty() && setenv("DISPLAY", server.display().c_str(), 1) == 0 && KvSelectionInit() == 1;
  ctx->curWin->showEditLine = 1;
  SSEditLine* e = ssEditLine(ctx);
  std::snprintf(e->text, sizeof e->text, "%s", "=SUM(A1..A9)");
  e->highlighted = 0;
  ssEditState(ctx).editingWin = 1;
  EXPECT_FALSE(call(1121, {a({})}));
  EXPECT_EQ(error.code, 4135);
  EXPECT_NE(error.text.find("Nothing selected in editline"), std::string::npos) << error.text;
  e->highlighted = 1;
  e->hlStart = 1;
  e->hlEnd = 3;
  ASSERT_TRUE(call(1121, {a({})})) << error.text;
  EXPECT_STREQ(ssKelCopiedText(ctx), "SUM");
  EXPECT_EQ(ctx->doc->clipState, 1);
  if (ownDisplay) {
    // Another window of the display asks for the clipboard's text.
    const intptr_t targets[] = {KvXA_STRING};
    KvXferRequest got{};
    ASSERT_EQ(KvGetSelection(1, 999, targets, 1, &got), 0);
    EXPECT_EQ(got.target, KvXA_STRING);
    EXPECT_EQ(got.file.data, "SUM");
  }
  ASSERT_TRUE(call(1121, {a({s("A1")})})) << error.text;
  EXPECT_STREQ(ssKelCopiedText(ctx), "");
  ASSERT_TRUE(call(1121, {a({})}));
  EXPECT_STREQ(ssKelCopiedText(ctx), "SUM");
  ASSERT_TRUE(call(1122, {a({s("A1")})})) << error.text;
  EXPECT_STREQ(ssKelCopiedText(ctx), "");
  // Another client takes the selection: the copied text and the pending copy go.
  ASSERT_TRUE(call(1121, {a({})}));
  unsigned char lost[SS_XFER_BYTES] = {};
  const int32_t type = 3;
  std::memcpy(lost, &type, sizeof type);
  KvSendMes(ctx->task, SS_XFER_MESSAGE, lost, sizeof lost);
  runLoop();
  EXPECT_STREQ(ssKelCopiedText(ctx), "");
  EXPECT_EQ(ctx->doc->clipState, 0);
  ssEditState(ctx).editingWin = 0;
  e->highlighted = 0;
  e->text[0] = '\0';
}

// Another client's request for our selection that the host queues (transfer type 0)
// is answered from the window's copy: the copied cells as text; with nothing copied
// it is refused.
TEST_F(Builtins, AQueuedRequestForTheSelectionIsAnsweredFromTheCopy) {
  auto ask = [&](intptr_t target) {
    KvXferRequest request{};
    request.target = target;
    request.clipboard = 1;
    const SSXferMessage head{0, 0, &request};
    unsigned char message[SS_XFER_BYTES] = {};
    std::memcpy(message, &head, sizeof head);
    KvSendMes(ctx->task, SS_XFER_MESSAGE, message, sizeof message);
    runLoop();
    return request;
  };
  ctx->doc->clipState = 0;
  EXPECT_EQ(ask(KvXA_STRING).target, 0) << "nothing copied: refused";
  text(0, 0, "copied");
  ASSERT_TRUE(call(1122, {a({s("A1")})})) << error.text;
  KvFlushMessages(ctx->task);
  const KvXferRequest answered = ask(KvXA_STRING);
  EXPECT_EQ(answered.target, KvXA_STRING);
  EXPECT_EQ(answered.file.data, "copied");
}

// Data received for the window (transfer type 1) goes in at the waiting paste's
// target, else at the cursor; the cursor stays and the waiting paste is gone.
TEST_F(Builtins, ReceivedDataGoesInAtTheWaitingPastesTarget) {
  auto receive = [&](const char* bytes) {
    KvXferRequest request{};
    request.target = KvXA_STRING;
    FSWriteFileObj(&request.file, bytes, std::strlen(bytes));
    const SSXferMessage head{SS_XFER_IN, 0, &request};
    unsigned char message[SS_XFER_BYTES] = {};
    std::memcpy(message, &head, sizeof head);
    ViewObj* view = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
    view->dispChanged = 0;
    KvSendMes(ctx->task, SS_XFER_MESSAGE, message, sizeof message);
    runLoop();
    EXPECT_EQ(view->dispChanged, 1) << "the window is marked to be drawn again whole";
  };
  const Coord cursor{1, 1, 0};  // B2
  ctx->curWin->openCell = cursor;
  ASSERT_TRUE(call(1123, {a({s("C5")})}));
  KvFlushMessages(ctx->task);  // the paste itself is not run
  receive("42\t43\n");
  ASSERT_NE(cell(2, 4), nullptr);
  EXPECT_EQ(cell(2, 4)->value, 42);
  ASSERT_NE(cell(3, 4), nullptr);
  EXPECT_EQ(cell(3, 4)->value, 43);
  EXPECT_EQ(cell(1, 1), nullptr);
  EXPECT_EQ(ctx->curWin->openCell.row, cursor.row);
  EXPECT_EQ(ctx->curWin->openCell.col, cursor.col);
  ASSERT_TRUE(call(1267, {n(14), KV_NULL}));
  EXPECT_EQ(result, KV_NULL);
  receive("5\n");  // nothing waits: at the cursor
  ASSERT_NE(cell(1, 1), nullptr);
  EXPECT_EQ(cell(1, 1)->value, 5);
  // A waiting paste whose target is no range: nothing goes in, the paste is dropped.
  ASSERT_TRUE(call(1123, {a({s("not a range")})}));
  KvFlushMessages(ctx->task);
  receive("9\n");
  EXPECT_EQ(cell(1, 1)->value, 5);
  KvFlushMessages(ctx->task);
  runLoop();
  ASSERT_TRUE(call(1267, {n(14), KV_NULL}));
  EXPECT_EQ(result, KV_NULL);
}

int gContributions = 0;
int countContributions(const char* name, uintptr_t* result, uintptr_t) {
  if (std::string(name) != "ss_rt_contrib$") return KEL_NO_SUCH_FUNCTION;
  ++gContributions;
  if (result) *result = 0;
  return 0;
}

// Code 1315 contributes the real-time input cells again, but only while the
// document does not contribute them on its own.
TEST_F(Builtins, RealTimeInputCellsAreContributedAgainOnRequest) {
  const KelInterpreter before = KelSetInterpreter(countContributions);
  gContributions = 0;
  ctx->doc->calcFlags[1] |= CALC2_NO_AUTO_RT_INSERT;
  VfyContext(tasks.sheet);
  number(3, 0, 9);
  for (int row : {0, 1}) {
    ctx->curWin->openCell = Coord{row, 0, 0};
    LoadCell(ctx, "=RTINSERT(\"ins\",\"gw\",\"svc\",\"rec\",D1)");
  }
  ReCalc(ctx, 1);
  VfyContext(0);
  EXPECT_EQ(gContributions, 0);  // not on their own
  ASSERT_TRUE(call(1315, {})) << error.text;
  EXPECT_EQ(gContributions, 2);
  EXPECT_EQ(ctx->rtContribOverride, 0);
  ASSERT_TRUE(call(1315, {}));
  EXPECT_EQ(gContributions, 4);
  // Contributed on their own: the request changes nothing.
  ctx->doc->calcFlags[1] &= uint8_t(~CALC2_NO_AUTO_RT_INSERT);
  ASSERT_TRUE(call(1315, {}));
  EXPECT_EQ(gContributions, 4);
  KelSetInterpreter(before);
}

// Inserting and deleting keep the last change: its range and, for an insertion, the count.
TEST_F(Builtins, InsertsAndDeletesKeepTheLastChange) {
  EXPECT_EQ(ssLastChange(ctx).row1, -1);  // none yet
  number(1, 0, 5);
  ASSERT_TRUE(call(1141, {a({s("B"), n(2), n(1), n(1)})})) << error.text;  // two columns after B
  const SSLastChange& c = ssLastChange(ctx);
  EXPECT_EQ(c.col1, 2);
  EXPECT_EQ(c.col2, 2);
  EXPECT_EQ(c.count, 2);
  ASSERT_TRUE(call(1141, {a({s("3..4"), n(1), n(0)})})) << error.text;
  EXPECT_EQ(ssLastChange(ctx).row1, 2);
  EXPECT_EQ(ssLastChange(ctx).row2, 3);
  EXPECT_EQ(ssLastChange(ctx).count, 1);
  ASSERT_TRUE(call(1142, {a({s("D1"), n(3), n(1)})})) << error.text;  // columns D..F
  EXPECT_EQ(ssLastChange(ctx).col1, 3);
  EXPECT_EQ(ssLastChange(ctx).col2, 5);
  EXPECT_EQ(ssLastChange(ctx).count, 0);
  // A refused insertion changes nothing and keeps the record.
  EXPECT_FALSE(call(1141, {a({s("not rows"), n(1), n(0)})}));
  EXPECT_EQ(ssLastChange(ctx).col1, 3);
}

TEST_F(Builtins, SavingANeverSavedDocumentCreatesItsFile) {
  char dir[] = "/tmp/ssbuiltinsXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/new.ks";
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", path.c_str());
  ctx->writable = 1;
  number(0, 0, 3.25);
  VfyContext(tasks.sheet);
  SSwriteTheFile(ctx, 1);
  VfyContext(0);
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("3.25"), std::string::npos);
  EXPECT_EQ(ctx->hasFile, 1);
  // Locked: another task is granted reading only.
  int readOnly = 0;
  ASSERT_EQ(AFTaskLockFile(path.c_str(), tasks.caller, &readOnly, 0), 0);
  EXPECT_EQ(readOnly, 1);
  AFTaskUnlockFile(path.c_str(), tasks.caller, readOnly);
  // Reverting loads the saved text again, in the first window only, and tells the
  // other tasks the file is closed here; opening another file loads that one.
  number(0, 0, 99);
  ssInitWindow(ctx, 1);
  const int closed = KvFileNoticeCount(6);
  ASSERT_TRUE(call(1085, {})) << error.text;
  EXPECT_EQ(ctx->nWins, 1);
  EXPECT_EQ(KvFileNoticeCount(6), closed + 1);
  EXPECT_STREQ(KvLastFileNoticePath(), path.c_str());
  ASSERT_NE(cell(0, 0), nullptr);
  EXPECT_EQ(cell(0, 0)->value, 3.25);
  EXPECT_EQ(ctx->doc->modified, 0);
  const std::string second = std::string(dir) + "/second.ks";
  number(1, 1, 8);
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", second.c_str());
  VfyContext(tasks.sheet);
  SSwriteTheFile(ctx, 1);
  VfyContext(0);
  ASSERT_TRUE(call(1180, {a({s(path.c_str())})})) << error.text;
  EXPECT_STREQ(KvLastFileNoticePath(), second.c_str());  // the file left
  EXPECT_STREQ(ctx->doc->filePath, path.c_str());
  EXPECT_EQ(cell(0, 0)->value, 3.25);
  EXPECT_EQ(cell(1, 1), nullptr);
  unlink(second.c_str());
  const std::string notSheet = std::string(dir) + "/text.ks";
  std::ofstream(notSheet) << "no spreadsheet\n";
  EXPECT_FALSE(call(1180, {a({s(notSheet.c_str())})}));
  EXPECT_EQ(error.code, 10406);
  EXPECT_STREQ(ctx->doc->filePath, path.c_str());
  unlink(notSheet.c_str());
  // Renamed: the new path is the document's, with its last part as icon title.
  const std::string renamed = std::string(dir) + "/other.ks";
  ASSERT_TRUE(call(1008, {a({s(renamed.c_str()), n(0), n(2), n(1), n(0)})})) << error.text;
  EXPECT_STREQ(ctx->doc->filePath, renamed.c_str());
  EXPECT_STREQ(ctx->iconTitle, "other.ks");
  EXPECT_EQ(ctx->othersCode, 1);
  unlink(path.c_str());
  unlink(renamed.c_str());
  rmdir(dir);
}

TEST_F(Builtins, MenuStatusTextsZoomItemsAndTheContextMenu) {
  VfyContext(tasks.sheet);
  const int start = KelGetModuleStartInd("ss_syms");
  int32_t word = 7;
  char text[1096] = "x";
  EXPECT_EQ(SSCmdStatus("", 1, &word, start - 1, text), SS_MENU_ENABLED);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(SSCmdStatus("%Unknown%", 1, &word, -1, text), SS_MENU_ENABLED);
  // Mixed point sizes: an empty text, still a text item.
  number(0, 0, 1);
  number(0, 1, 2);
  FontRecord big = *SS_GET_FONT_INFO_DEX(ctx, ctx->defaultAttr);
  big.size = 24;
  ssSetCellFont(ctx, cell(0, 1), &big);
  const Rng both{0, 1, 0, 0, 0, 0};
  PutMark(ctx, &both);
  EXPECT_EQ(SSCmdStatus("%FontSize%", 1, &word, -1, text), SS_MENU_TEXT);
  EXPECT_STREQ(text, "");
  const int preset[] = {40, 60, 80, 100, 120, 150, 200, 300, 400};
  for (int zoom : {100, 110}) {
    ctx->doc->zoom = zoom;
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(SSCmdStatus("", 2, &word, start + 347 + i, text), preset[i] == zoom ? SS_MENU_CHOSEN : SS_MENU_OPTION)
          << zoom << " " << preset[i];
    EXPECT_EQ(SSCmdStatus("", 2, &word, start + 356, text), zoom == 110 ? SS_MENU_CHOSEN : SS_MENU_OPTION);
    EXPECT_EQ(SSCmdStatus("%Zoom%", 2, &word, -1, text), SS_MENU_TEXT);
    EXPECT_EQ(std::string(text), std::to_string(zoom) + "%");
  }
  EXPECT_EQ(SSCmdStatus("", 3, &word, start + 281, text), ctx->doc->undoState ? SS_MENU_ENABLED : SS_MENU_GREYED);
  // Window switches: headings, synchronised scrolling, the two edit lines.
  const struct {
    int item;
    int16_t SSWin::*flag;
    bool on;
  } windowItems[] = {{135, &SSWin::noHeadings, false}, {428, &SSWin::showInCellEditLine, true},
                     {429, &SSWin::showEditLine, true}};
  for (const auto& w : windowItems)
    for (int16_t v : {0, 1}) {
      ctx->curWin->*w.flag = v;
      EXPECT_EQ(SSCmdStatus("", 5 + v, &word, start + w.item, text),
                (v != 0) == w.on ? SS_MENU_CHECKED : SS_MENU_UNCHECKED)
          << w.item << " " << v;
    }
  ctx->curWin->noHeadings = 0;
  for (bool sync : {false, true}) {
    ssKelUiState(ctx).syncScroll = sync;
    EXPECT_EQ(SSCmdStatus("", 7, &word, start + 364, text), sync ? SS_MENU_CHECKED : SS_MENU_UNCHECKED);
  }
  ssKelUiState(ctx).syncScroll = false;

  // The context menu: one block mark gives the cells pair.
  ctx->doc->clipState = 2;
  ASSERT_EQ(SSSetRmInfo(nullptr), 0);
  EXPECT_EQ(KvRmInfoCount(), 5 + 2);
  EXPECT_STREQ(KvRmInfoLabel(5), XLT("Insert Cells..."));
  ctx->doc->clipState = 1;
  ASSERT_EQ(SSSetRmInfo(nullptr), 0);
  EXPECT_EQ(KvRmInfoCount(), 6 + 2);
  const Rng other{5, 6, 3, 0, 3, 0};
  PutMark(ctx, &other);
  ASSERT_EQ(SSSetRmInfo(nullptr), 0);
  EXPECT_EQ(KvRmInfoCount(), 6);
  // A locked sheet: no menu, and its items are greyed before any rule.
  ctx->doc->plates[0].flags |= PLATE_LOCKED;
  const int before = KvRmInfoCount();
  EXPECT_NE(SSSetRmInfo(nullptr), 0);
  EXPECT_EQ(KvRmInfoCount(), before);
  EXPECT_EQ(SSCmdStatus("", 4, &word, start + 6, text), SS_MENU_GREYED);
  EXPECT_EQ(SSCmdStatus("", 4, &word, start + 7, text), SS_MENU_ENABLED);
  ctx->doc->plates[0].flags &= ~PLATE_LOCKED;
  VfyContext(0);
}

// Items that follow the window's tabs, the document's option bits, the print
// preview's place among its views and pages, the edit line and the network profile.
TEST_F(Builtins, MenuStatusOfTabsOptionsPreviewEditLineAndNetworkItems) {
  VfyContext(tasks.sheet);
  const int start = KelGetModuleStartInd("ss_syms");
  int32_t word = 0;
  char text[1096] = "";
  int key = 100;
  auto status = [&](int item) { return SSCmdStatus("", ++key, &word, start + item, text); };
  for (int16_t v : {0, 1}) {
    ctx->curWin->noTabs = v;
    EXPECT_EQ(status(345), v ? SS_MENU_UNCHECKED : SS_MENU_CHECKED);
  }
  ctx->curWin->noTabs = 0;
  for (uint8_t bits : {uint8_t(0), uint8_t(1u << 1), uint8_t(1u << 5)}) {
    ctx->doc->calcFlags[1] = bits;
    EXPECT_EQ(status(371), bits & 2 ? SS_MENU_CHECKED : SS_MENU_UNCHECKED) << int(bits);
    EXPECT_EQ(status(458), bits & 32 ? SS_MENU_ENABLED : SS_MENU_GREYED) << int(bits);
  }
  ctx->doc->calcFlags[1] = 0;
  EXPECT_EQ(status(167), SS_MENU_ENABLED);  // the sheet's view shows its rows and columns

  // The preview: two views, the first of three pages, the second of one.
  PrintPageList three, one;
  three.count = 3;
  one.count = 1;
  PreviewState pv;
  pv.previewActive = 1;
  pv.pageLists.resize(2);
  pv.pageLists[0].pages = &three;
  pv.pageLists[1].pages = &one;
  PreviewState* saved = ctx->preview;
  ctx->preview = &pv;
  const struct {
    int view, page;
    int16_t trueSize, margins;
    int next, prev, nextPage, prevPage;
  } cases[] = {
      {0, 0, 0, 1, SS_MENU_ENABLED, SS_MENU_GREYED, SS_MENU_ENABLED, SS_MENU_GREYED},
      {0, 1, 1, 0, SS_MENU_ENABLED, SS_MENU_GREYED, SS_MENU_ENABLED, SS_MENU_ENABLED},
      {0, 2, 0, 0, SS_MENU_ENABLED, SS_MENU_GREYED, SS_MENU_GREYED, SS_MENU_ENABLED},
      {1, 0, 0, 0, SS_MENU_GREYED, SS_MENU_ENABLED, SS_MENU_GREYED, SS_MENU_GREYED},
  };
  for (const auto& c : cases) {
    pv.curView = c.view;
    pv.curPage = c.page;
    pv.trueSize = c.trueSize;
    pv.marginsShown = c.margins;
    EXPECT_EQ(status(358), c.next) << c.view << " " << c.page;
    EXPECT_EQ(status(359), c.prev) << c.view << " " << c.page;
    EXPECT_EQ(status(360), c.nextPage) << c.view << " " << c.page;
    EXPECT_EQ(status(361), c.prevPage) << c.view << " " << c.page;
    EXPECT_EQ(status(362), c.trueSize ? SS_MENU_CHECKED : SS_MENU_UNCHECKED);
    EXPECT_EQ(status(363), c.margins ? SS_MENU_CHECKED : SS_MENU_UNCHECKED);
  }
  pv.pageLists.resize(1);  // a single view: neither view step
  EXPECT_EQ(status(358), SS_MENU_GREYED);
  EXPECT_EQ(status(359), SS_MENU_GREYED);
  pv.previewActive = 0;  // the page steps only count in an open preview
  pv.curPage = 0;
  EXPECT_EQ(status(361), SS_MENU_ENABLED);
  EXPECT_EQ(status(363), SS_MENU_UNCHECKED);
  ctx->preview = saved;

  // The network add-in: a server named greys the items that need a local one.
  UPSetByName("rq5NetworkServer", "7");
  EXPECT_EQ(status(451), SS_MENU_GREYED);
  EXPECT_EQ(status(455), SS_MENU_ENABLED);
  UPSetByName("rq5NetworkServer", "-1");
  EXPECT_EQ(status(451), SS_MENU_ENABLED);
  UPSetByName("rq5NetworkServer", nullptr);

  // While a cell is edited, the items of the edit-mode list are greyed; the names
  // item only while the edit line holds no formula.
  ASSERT_TRUE(call(1160, {a({s("Two"), s("A1..B2")})})) << error.text;
  VfyContext(tasks.sheet);
  EXPECT_EQ(status(4), SS_MENU_ENABLED);
  EXPECT_EQ(status(297), SS_MENU_ENABLED);
  ssEditState(ctx).editingWin = 1;
  for (const char* typed : {"=A", "+B", "word", ""}) {
    std::snprintf(ssActiveEditor(ctx)->text, sizeof ssActiveEditor(ctx)->text, "%s", typed);
    const bool formula = typed[0] == '=' || typed[0] == '+';
    EXPECT_EQ(status(297), formula ? SS_MENU_ENABLED : SS_MENU_GREYED) << typed;
  }
  EXPECT_EQ(status(4), SS_MENU_GREYED);
  ssEditState(ctx).editingWin = 0;
  ssActiveEditor(ctx)->text[0] = '\0';
  VfyContext(0);
}

TEST_F(Builtins, ModifiedStateDocumentInfoAndTheRefusedSharedFileTexts) {
  ctx->doc->modified = 0;
  ASSERT_TRUE(call(1006, {}));
  EXPECT_EQ(KvIntFromArray(result, 0), 0);
  ASSERT_TRUE(call(1016, {n(-1)}));
  EXPECT_EQ(ctx->doc->modified, 2);
  ASSERT_TRUE(call(1006, {}));
  EXPECT_EQ(KvIntFromArray(result, 0), 1);
  ASSERT_TRUE(call(1009, {a({n(2), a({KV_NULL, KV_NULL, n(1), n(0), n(2), n(1), n(1)})})}));
  ASSERT_TRUE(call(1009, {a({n(1)})}));
  ASSERT_EQ(KvArraySize(result), 8);
  EXPECT_EQ(KvIntFromArray(result, 4), 2);
  EXPECT_EQ(KvIntFromArray(result, 6), 1);
  for (int code : {1014, 1029}) {
    EXPECT_FALSE(call(code, {}));
    EXPECT_EQ(error.code, 4135);
    EXPECT_EQ(error.text, "Macro not supported");
  }
}

TEST_F(Builtins, ExitInTheSecondWindowClosesOnlyIt) {
  VfyContext(tasks.sheet);
  ssInitWindow(ctx, 1);
  VfyContext(0);
  ASSERT_EQ(ctx->nWins, 2);
  ctx->curWinIndex = 1;
  ctx->curWin = &ctx->wins[1];
  EXPECT_EQ(SSKelExit(ctx), 0);
  EXPECT_EQ(ctx->nWins, 1);
  EXPECT_FALSE(ssLoopState(ctx).stop);
  EXPECT_EQ(SSKelExit(ctx), 1);
  EXPECT_TRUE(ssLoopState(ctx).stop);
  ssLoopState(ctx).stop = false;
}

}  // namespace
