// The placed-object, chart-object and selection built-ins in one process, through the
// macro entry from a macro task: tables of the edge cases of object information,
// properties, extents, renames and deletes, of placing, buttons and embedding
// information, of two-step charts and their groups, and of selections and callbacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "callfixture.h"
#include "kelvalues.h"
#include "charts.h"
#include "entrysvc.h"
#include "kelselect.h"
#include "kvtasks.h"
#include "marks.h"
#include "objlist.h"
#include "ssdragmode.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "ssmacro.h"
#include "kelcall.h"
#include "ssunits.h"
#include "objdrag.h"
#include "kelmenu.h"
#include "kvmodules.h"
#include "kvshlib.h"
#include "startup.h"

namespace {

using namespace kelvalues;



// A file with the native header of a document type, removed with the test.
struct TypedFile {
  std::string path;
  explicit TypedFile(const char* kind) {
    path = "/tmp/kelobj_" + std::to_string(getpid()) + "_" + kind;
    std::ofstream(path) << "*BEGIN " << kind << " VERSION=500/500 ENCODING=7BIT\n*END " << kind << "\n";
  }
  ~TypedFile() { std::remove(path.c_str()); }
};

class Objects : public SSCallTest {
protected:
  // The modules link the shared host, which is not this program's: a graphic one made
  // here would be answered into the other host's result and left behind. These tests
  // are of the sheet's own code; the programs' tests load the modules for real.
  Objects() {
    KvSetShlibPath(KV_SHLIB_GRAPHICS, "/nonexistent/libgraphics.so");
    KvSetShlibPath(KV_SHLIB_WORDS, "/nonexistent/libwords.so");
  }
  std::string run(int code, std::initializer_list<KelData> args) {
    if (call(code, args)) return show(result);
    return "error " + std::to_string(error.code) + " " + error.text + (error.path.empty() ? "" : "|" + error.path);
  }
  // A built-in reached by its name, run on the sheet task.
  std::string byName(const char* name, KelData arg) {
    KvFreeData(result);
    result = KV_NULL;
    error = KelCallError{};
    SetCurSSTask(tasks.sheet);
    VfyContext(tasks.caller);
    const bool ok = KelCallBuiltin(*KelFindBuiltin(name), arg, &result, &error);
    VfyContext(0);
    KvFreeData(arg);
    if (ok) return show(result);
    return "error " + std::to_string(error.code) + " " + error.text + (error.path.empty() ? "" : "|" + error.path);
  }
  SSObj* place(const char* name, uint32_t kind, int sheet = 0) {
    SSObj* o = SSCreateObj(ctx, name, kind, nullptr, 0, sheet);
    EXPECT_NE(o, nullptr);
    return o;
  }
};

TEST_F(Objects, InformationAndProperties) {
  // Nothing selected: the information is null, the state an error.
  EXPECT_EQ(run(1086, {KV_NULL}), "null");
  EXPECT_EQ(run(1236, {KV_NULL}), "error 4135 No Object Selected");
  EXPECT_EQ(run(1086, {s("Nope")}), "error 4135 Unknown Object|Nope");
  EXPECT_EQ(run(1086, {n(3)}), "error 4135 Unknown Object");
  // A name past the record's field is cut at 1024 characters.
  const std::string longName(3000, 'x');
  EXPECT_EQ(run(1086, {s(longName.c_str())}), "error 4135 Unknown Object|" + longName.substr(0, 1024));

  SSObj* pic = place("Pic", SSOBJ_GRAPHICS);
  ssObjSetProperty(pic, 0);
  EXPECT_EQ(run(1086, {s("Pic")}), "{\"Pic\",1,1,0,0,0,1,null,\"\",0,null,null,null}");
  EXPECT_EQ(ssObjProperty(pic), 1);  // the stored 0 was replaced
  ssObjSetProperty(pic, 0);
  EXPECT_EQ(run(1227, {a({s("Pic")})}), "{1}");
  EXPECT_EQ(ssObjProperty(pic), 1);

  const struct {
    int value, stored, read;
  } properties[] = {{0, 1, 1}, {16, 0, 1}, {17, 1, 1}, {31, 15, 15}, {5, 5, 5}};
  for (const auto& c : properties) {
    EXPECT_EQ(run(1226, {a({s("Pic"), n(c.value)})}), "null");
    EXPECT_EQ(ssObjProperty(pic), c.stored) << c.value;
    EXPECT_EQ(run(1227, {a({s("Pic")})}), std::string(1, '{').append(std::to_string(c.read)).append(1, '}')) << c.value;
  }
  // Not an array, or no name: nothing happens.
  EXPECT_EQ(run(1226, {s("Pic")}), "null");
  EXPECT_EQ(run(1227, {a({n(1)})}), "null");

  // Setting the information: flags, macro, filter macro; a selected object.
  EXPECT_EQ(run(1087, {s("Pic"), a({KV_NULL, KV_NULL, n(3), n(0), n(1), KV_NULL, n(0), KV_NULL, s("run$"), n(1),
                                     KV_NULL, KV_NULL, s("filter$")})}),
            "null");
  EXPECT_EQ(run(1086, {s("Pic")}), "{\"Pic\",1,3,0,1,0,0,null,\"run$\",1,null,null,\"filter$\"}");
  // A shorter array leaves the filter macro; a null element 12 removes it.
  EXPECT_EQ(run(1087, {s("Pic"), a({KV_NULL, KV_NULL, n(3)})}), "null");
  EXPECT_STREQ(pic->filterMacro, "filter$");
  EXPECT_EQ(run(1087, {s("Pic"), a({KV_NULL, KV_NULL, n(3), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL,
                                     KV_NULL, KV_NULL, KV_NULL, KV_NULL})}),
            "null");
  EXPECT_EQ(pic->filterMacro, nullptr);
  pic->flags[3] |= OBJ_F4_SELECTED;
  EXPECT_EQ(run(1236, {KV_NULL}), "{0,-1}");
  EXPECT_EQ(run(1239, {a({s("Pic"), n(7), KV_NULL, n(42)})}), "null");
  EXPECT_EQ(run(1236, {s("Pic")}), "{7,0,42}");
  // A linked object needs a file of its own type.
  EXPECT_EQ(run(1087, {s("Pic"), a({KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, n(1)})}),
            "error 4135 Linked file not specified|Pic");
}

TEST_F(Objects, ListsExtentsRenamesAndDeletes) {
  place("Sales", SSOBJ_CHART);
  place("Go", SSOBJ_BUTTON);
  place("Pic", SSOBJ_GRAPHICS);
  SSObj* building = place("Draft", SSOBJ_CHART);
  ssObjSetFlag(building, 2, OBJ_F3_INCOMPLETE, true);
  building->flags[3] |= OBJ_F4_SELECTED;
  // Mask 18: charts and buttons; the chart still being built is left out.
  call(1096, {n(18), n(0)});
  ASSERT_EQ(KvArraySize(result), 2);
  EXPECT_EQ(show(KvArrayElement(KvArrayElement(result, 0), 0)), "\"Sales\"");
  EXPECT_EQ(show(KvArrayElement(KvArrayElement(result, 1), 0)), "\"Go\"");
  EXPECT_EQ(run(1096, {n(18), n(1)}), "{}");
  EXPECT_EQ(run(1240, {}), "{\"Sales\",\"Go\",\"Pic\"}");
  EXPECT_EQ(run(1191, {a({n(65535)})}), "null");

  // A 1 x 1 extent, then the same again: the second call changes nothing.
  EXPECT_EQ(run(1192, {a({s("Pic"), n(4), n(9), n(4), n(9)})}), "-1");
  EXPECT_EQ(run(1237, {s("Pic")}), "{0,0,1,1}");
  EXPECT_EQ(run(1192, {a({s("Pic"), n(4), n(9), n(4), n(9)})}), "null");
  EXPECT_EQ(run(1192, {a({n(1)})}), "error 4135 Unknown Object");

  const struct {
    KelData arg;
    const char* want;
  } renames[] = {
      {a({n(1), s("X")}), "error 20522 "},
      {a({s("Pic"), n(1)}), "error 20522 |New name not specfied for object"},
      {a({s("Pic"), s("   ")}), "error 20522 |Invalid name specified for object"},
      {a({s("Pic"), s("a,b")}), "error 4135 Invalid name specified for object|a,b"},
      {a({s("Nope"), s("New")}), "error 20522 |Nope"},
      // Onto a name another object has: not refused.
      {a({s("Pic"), s("  Go ")}), "null"},
  };
  for (const auto& c : renames) EXPECT_EQ(run(1218, {c.arg}), c.want);
  EXPECT_EQ(run(1240, {}), "{\"Sales\",\"Go\",\"Go\"}");

  // Placed at a cell, then moved to another sheet: the location follows.
  EXPECT_EQ(run(1212, {a({s("Sales"), s("C5"), n(1000), n(500), n(0.5), n(0.25)})}), "null");
  EXPECT_EQ(run(1238, {s("Sales")}).substr(0, 9), "{{2,4,0},");
  EXPECT_EQ(run(1212, {a({s("Sales"), s("no cell!")})}), "error 20580 |no cell!");
  EXPECT_EQ(run(1212, {a({s("Sales"), s("C5")})}), "error 4135 Width and height of object not specified|Sales");
  EXPECT_EQ(run(1212, {a({s("Nope")})}), "error 20522 |Nope");
  mkplate(ctx, 1);
  EXPECT_EQ(run(1280, {s("Sales"), a({a({n(1), n(1), n(1)}), a({n(3), n(6), n(1)}), n(0), n(0), n(0), n(0)})}), "null");
  EXPECT_EQ(ssObjSheet(GetNamedObj(ctx, "Sales")), 1);
  EXPECT_EQ(run(1238, {s("Sales")}), "{{1,1,1},{3,6,1},0,0,0,0}");

  // Deleting: unknown, locked, then done.
  EXPECT_EQ(run(1110, {s("Nope")}), "error 4135 Unknow Object");
  SSObj* go = GetNamedObj(ctx, "Go");
  go->flags[0] |= OBJ_F1_LOCKED;
  EXPECT_EQ(run(1110, {s("Go")}), "error 1 Locked object cannot be deleted");
  go->flags[0] &= uint8_t(~OBJ_F1_LOCKED);
  EXPECT_EQ(run(1110, {s("Sales")}), "null");
  EXPECT_EQ(run(1240, {}), "{\"Go\",\"Go\"}");
  // Restacking: the first "Go" (the button) goes to the front.
  EXPECT_EQ(run(1231, {s("Go")}), "null");
  EXPECT_EQ(ssGetObjList(ctx, 0)[ssGetNumObjs(ctx, 0) - 1]->type, uint32_t(SSOBJ_BUTTON));
  // The dialog lock with null reads an empty name.
  EXPECT_EQ(run(1284, {KV_NULL}), "error 4135 Unknown Object");
  EXPECT_EQ(run(1284, {s("Go")}), "null");
  EXPECT_TRUE(GetNamedObj(ctx, "Go")->flags[1] & OBJ_F2_DIALOG_LOCK);
}

TEST_F(Objects, PlacingButtonsAndEmbeddingInformation) {
  // A chart without a name: a name is made and the mouse places it.
  EXPECT_EQ(run(1081, {a({KV_NULL, n(2)}), s("A1..B4"), KV_NULL}), "null");
  ASSERT_NE(ctx->placing, nullptr);
  EXPECT_STREQ(ctx->placing->name, "Chart");
  EXPECT_STREQ(ctx->placing->path, "A1..B4");
  EXPECT_EQ(ssDragState(ctx).mode, 4);
  EXPECT_EQ(ssGetNumObjs(ctx, 0), 0);
  // Its location is asked while it is being placed.
  EXPECT_EQ(run(1238, {s("Chart")}).substr(0, 17), "{{0,0,0},{0,0,0},");
  // A Dedir object is made at once at the current cell.
  EXPECT_EQ(run(1081, {a({s("Doc"), n(64)}), KV_NULL, KV_NULL}), "null");
  EXPECT_NE(GetNamedObj(ctx, "Doc"), nullptr);

  // Buttons: a type-201 picture is refused, a raster is taken.
  TypedFile graphics("GRAPHICS"), raster("RASTER");
  EXPECT_EQ(run(1064, {a({s("B1"), s("Press"), s("go$"), s(graphics.path.c_str())}), n(0)}),
            "error 4135 not a bitmap file|" + graphics.path);
  EXPECT_EQ(run(1064, {a({s("B1"), s("Press"), n(1)}), n(0)}), "error 4135 Invalid macro name");
  EXPECT_EQ(run(1064, {a({s("B1"), s("Press"), s("go$")}), n(0)}), "null");
  SSObj* b1 = GetNamedObj(ctx, "B1");
  ASSERT_NE(b1, nullptr);
  EXPECT_STREQ(b1->title, "Press");
  // Reformatting with the same title and macro and no picture changes nothing.
  ctx->doc->modified = 0;
  b1->flags[3] &= uint8_t(~OBJ_F4_UPDATE);
  EXPECT_EQ(run(1064, {a({s("B1"), s("Press"), s("go$")}), n(1)}), "null");
  EXPECT_EQ(ctx->doc->modified, 0);
  EXPECT_FALSE(b1->flags[3] & OBJ_F4_UPDATE);
  EXPECT_EQ(run(1064, {a({s("B1"), s("Again"), s("go$")}), n(1)}), "null");
  EXPECT_EQ(ctx->doc->modified, 1);
  // Button titles: null title empties it, null name is an unknown object.
  EXPECT_EQ(run(1273, {s("B1"), KV_NULL}), "null");
  EXPECT_EQ(run(1274, {s("B1")}), "{\"\"}");
  EXPECT_EQ(run(1273, {KV_NULL, s("x")}), "error 4135 Unknown Object");
  EXPECT_EQ(run(1274, {s("Doc")}), "error 4135 Not a button object");

  // Embedding information: scale mode 5 stores 0, a zoom of 500 is left.
  b1->uid = 77;
  const int app = ssAppTypeFromObjType(SSOBJ_BUTTON);
  ssObjSetClipMode(b1, 1);
  b1->xScale = 100;
  KelData datum = a({n(app), n(77)});
  EXPECT_EQ(run(1303, {a({datum, a({KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, n(500), n(150), n(5),
                                    n(1)})})}),
            "null");
  EXPECT_EQ(ssObjClipMode(b1), 0);
  EXPECT_EQ(b1->xScale, 100);
  EXPECT_EQ(b1->yScale, 150);
  EXPECT_TRUE(b1->flags[2] & OBJ_F3_PROPORTIONAL);
  EXPECT_EQ(run(1303, {a({a({n(app), n(78)}), a({})})}),
            "error 4135 Object with uid = 78, appid = " + std::to_string(app) + " not found");
  call(1302, {s("B1")});
  const KelData info = KvArrayElement(result, 1);
  EXPECT_EQ(show(KvArrayElement(info, 0)), "{1000,1,0,\"mils\"}");
  EXPECT_EQ(show(KvArrayElement(info, 8)), "0");
}

TEST_F(Objects, ChartsInTwoSteps) {
  EXPECT_EQ(run(1084, {a({s("bad,name")}), s("Bar")}), "error 4135 Illegal name for chart|bad,name");
  EXPECT_EQ(ssGetNumObjs(ctx, 0), 0);
  KelData init = a({s("Sales"), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, s("A1..B3")});
  EXPECT_EQ(run(1084, {init, s("Bar")}), "null");
  SSObj* chart = GetNamedObj(ctx, "Sales");
  ASSERT_NE(chart, nullptr);
  EXPECT_NE(ssGetGidFromName(ctx, "Sales"), 0u);
  chart->flags[3] |= OBJ_F4_SELECTED;
  // Incomplete: in no list.
  EXPECT_EQ(run(1240, {}), "{}");
  EXPECT_EQ(run(1096, {n(65535), n(0)}), "{}");
  EXPECT_EQ(run(1191, {a({n(2)})}), "null");
  EXPECT_EQ(run(1086, {KV_NULL}), "null");
  EXPECT_EQ(run(1266, {s("Sales")}), "null");
  EXPECT_EQ(run(1240, {}), "{\"Sales\"}");
  EXPECT_EQ(run(1191, {a({n(2)})}), "{\"Sales\"}");
  EXPECT_EQ(run(1266, {n(1)}), "error 4135 Unknown Object");

  // Groups: defined, queried, deleted; a missing one quietly null.
  number(0, 0, 1);
  number(0, 1, 2);
  EXPECT_EQ(run(1208, {a({s("Sales"), s("Data"), n(7), a({s("A:A1..A:A2")})})}), "null");
  EXPECT_EQ(run(1185, {a({s("Sales"), n(7), s("Data")})}), "{\"\",{\"A:A1..A:A2\"}}");
  EXPECT_EQ(run(1185, {a({s("Sales"), n(7), s("Other")})}), "error 4135 Group not found|Other");
  EXPECT_EQ(run(1185, {a({s("Sales"), n(7), s("Other"), n(1)})}), "null");
  EXPECT_EQ(run(1185, {a({s("None"), n(7), s("Data")})}), "error 4135 Can't find Chart None|None");
  EXPECT_EQ(run(1186, {a({s("Sales"), n(7), s("Data")})}), "null");
  EXPECT_EQ(run(1185, {a({s("Sales"), n(7), s("Data"), n(1)})}), "null");
  EXPECT_EQ(run(1007, {a({s("None")})}), "error 4135 Can't find Chart|None");

  // Legend labels: bad arguments, and a range without label cells.
  EXPECT_EQ(run(1195, {a({s("x"), s("A1")})}), "error 4135 Chart types must be an array");
  EXPECT_EQ(run(1195, {a({a({}), n(1)})}), "error 4135 Invalid legend range specified");
  EXPECT_EQ(run(1195, {a({a({}), s("A1..A2")})}), "null");
}

TEST_F(Objects, SelectionsAndCallbacks) {
  std::vector<std::pair<int, std::string>> heard;
  static std::vector<std::pair<int, std::string>>* sink;
  sink = &heard;
  SSPokeDialogsHook = [](SSX*, int event, const char* text) { sink->emplace_back(event, text); };
  // A block and a whole column: two marks, 10301 then 10303 with the block's text.
  EXPECT_EQ(run(1205, {a({s("A1..B2,C..C")})}), "null");
  EXPECT_EQ(InfoMarks(ctx, 0), 2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], std::make_pair(10301, std::string("A1..B2")));
  EXPECT_EQ(heard[1], std::make_pair(10303, std::string("A1..B2")));
  EXPECT_EQ(run(1205, {a({n(0), s("nonsense!!")})}).substr(0, 6), "error ");
  EXPECT_EQ(run(1205, {s("A1")}), "error 4135 Invalid argument");
  // A list whose second text does not read: only the first text's ranges.
  heard.clear();
  EXPECT_EQ(run(1205, {a({n(1), a({s("B3"), s("??"), s("D4")})})}), "null");
  EXPECT_EQ(InfoMarks(ctx, 0), 1);
  Rng first{};
  GetMark(ctx, 0, 0, &first);
  EXPECT_EQ(first.col1, 1);
  EXPECT_EQ(first.row1, 2);
  EXPECT_EQ(ctx->curWin->openCell.col, 1);
  // All cells of the current sheet only, for null.
  mkplate(ctx, 1);
  number(0, 0, 1, 0);
  number(3, 3, 1, 1);
  EXPECT_EQ(run(1201, {KV_NULL}), "null");
  Rng all{};
  GetMark(ctx, 0, 0, &all);
  EXPECT_EQ(all.sheet2, 0);
  EXPECT_EQ(run(1203, {}), "null");
  EXPECT_EQ(InfoMarks(ctx, 0), 0);
  SSPokeDialogsHook = nullptr;

  // Callbacks: not saved, the set flag 0, a removed macro, other kinds.
  const struct {
    KelData arg;
    const char* want;
  } steps[] = {
      {a({n(1), n(1), s("mine$"), n(1)}), "null"},
      {a({n(9)}), "\"mine$\""},
      {a({n(2), n(0), s("anything")}), "null"},
      {a({n(10)}), "null"},
      {a({n(4), n(1), s("after$")}), "null"},
      {a({n(12)}), "\"after$\""},
      {a({n(4), n(1)}), "null"},
      {a({n(12)}), "null"},
      {a({n(77), n(1), s("x$")}), "null"},
  };
  for (const auto& c : steps) EXPECT_EQ(run(1042, {c.arg}), c.want);
  EXPECT_STREQ(ctx->doc->callbacks[CB_USER], "mine$");
  EXPECT_EQ(ctx->doc->selectCallback, nullptr);  // kept out of the saved document
  EXPECT_EQ(ctx->doc->crCallback, nullptr);
  EXPECT_EQ(ssDefaultCallbacks(ctx) & SSCB_DEF_DOUBLE, SSCB_DEF_DOUBLE);
  EXPECT_EQ(run(1042, {a({n(1), n(1), s("kept$")})}), "null");
  EXPECT_STREQ(ctx->doc->selectCallback, "kept$");

  EXPECT_EQ(run(1043, {a({n(1)})}), "null");
  EXPECT_EQ(ctx->recMode, 1);
  EXPECT_EQ(run(1059, {}), "error 4135 |Spreadsheet RPC not supported");
  EXPECT_EQ(run(1267, {n(28), n(3)}), "1");
  // Asked for a task whose calculation runs (here the calling task): safe codes only.
  const KelData askUid = n(TaskInfo(tasks.caller)->uid);
  EXPECT_EQ(run(1267, {n(28), a({askUid, n(1063)})}), "1");
  KvSSSetFuncCallCounter(tasks.caller, 1);
  EXPECT_NE(ssMacroIsSafe(1063), ssMacroIsSafe(1291));
  for (int code : {1063, 1291})
    EXPECT_EQ(run(1267, {n(28), a({askUid, n(code)})}), ssMacroIsSafe(code) ? "1" : "0") << code;
  KvSSSetFuncCallCounter(tasks.caller, 0);
  // The macro object kept with the document comes back as a new object value.
  EXPECT_EQ(run(1299, {}), "null");
  // An object does not own its datum: the test does.
  const KelData datum = s("datum");
  EXPECT_EQ(run(1298, {KvMakeObjectData(KvMakeIntData(3), datum)}), "null");
  EXPECT_TRUE(call(1299, {})) << error.text;
  EXPECT_TRUE(KvIsObject(result));
  KvFreeData(datum);
  // The math-error code of the calling task's spreadsheet.
  VfyContext(tasks.sheet);
  EXPECT_EQ(KvSSDefineMathErr(7), 7);
  VfyContext(0);
  EXPECT_EQ(ctx->mathErr, 7);
}

}  // namespace

namespace {

TEST_F(Objects, PlacedByNameLeftPlacementAndTheMenuState) {
  // Positioned by document coordinates in mils: the errors, then the screen rectangle.
  SSObj* pic = place("Pic", SSOBJ_GRAPHICS);
  const struct {
    KelData arg;
    const char* want;
  } errors[] = {
      {a({}), "error 20522 "},
      {a({s("Nope"), n(0), n(0), n(10), n(10)}), "error 20522 |Nope"},
      {a({s("Pic"), n(0)}), "error 4135 Position not specified for the object|Pic"},
      {a({s("Pic"), n(0), n(0), n(10)}), "error 4135 Width and height of object not specified|Pic"},
  };
  for (const auto& c : errors) EXPECT_EQ(byName("SSKelInsetObjAtDocPos", c.arg), c.want);
  EXPECT_EQ(byName("SSKelInsetObjAtDocPos", a({s("Pic"), n(1000), n(2000), n(3000), n(500)})), "null");
  EXPECT_EQ(pic->x, SSxmiltopix(ctx, 1000));
  EXPECT_EQ(pic->y, SSymiltopix(ctx, 2000));
  EXPECT_EQ(pic->width, SSxmiltopix(ctx, 3000));
  EXPECT_EQ(pic->height, SSymiltopix(ctx, 500));
  EXPECT_GT(pic->width, pic->height);

  // Created from a settings array: a button takes macro and title, another object
  // the path; a name is made when none is given.
  KelData button = a({n(SSOBJ_BUTTON), s("Go"), KV_NULL, n(5), n(6), n(40), n(20), KV_NULL, KV_NULL, s("run$")});
  button = KvAddStrToArray(button, 17, "Press me");
  EXPECT_EQ(byName("SSKelInsetObj", button), "null");
  SSObj* go = GetNamedObj(ctx, "Go");
  ASSERT_NE(go, nullptr);
  EXPECT_STREQ(go->macro, "run$");
  EXPECT_STREQ(go->title, "Press me");
  EXPECT_EQ(byName("SSKelInsetObj", a({n(SSOBJ_BUTTON), s("Plain"), KV_NULL, n(0), n(0), n(9), n(9)})), "null");
  ASSERT_NE(GetNamedObj(ctx, "Plain"), nullptr);
  EXPECT_STREQ(GetNamedObj(ctx, "Plain")->title, "Plain");
  const int before = ssGetNumObjs(ctx, 0);
  EXPECT_EQ(byName("SSKelInsetObj", a({n(SSOBJ_GRAPHICS), KV_NULL, s("/no/such.gr"), n(0), n(0), n(9), n(9),
                                       KV_NULL, KV_NULL, s("ignored$")})),
            "null");
  EXPECT_EQ(ssGetNumObjs(ctx, 0), before + 1);
  SSObj** list = ssGetObjList(ctx, 0);
  SSObj* made = list[before];
  EXPECT_EQ(made->type, SSOBJ_GRAPHICS);
  EXPECT_NE(made->name[0], 0);
  EXPECT_EQ(made->macro, nullptr);
  // A locked sheet refuses.
  ctx->doc->plates[0].flags |= PLATE_LOCKED;
  EXPECT_EQ(byName("SSKelInsetObj", a({n(SSOBJ_BUTTON), s("Locked")})).substr(0, 6), "error ");
  EXPECT_EQ(GetNamedObj(ctx, "Locked"), nullptr);
  ctx->doc->plates[0].flags &= ~PLATE_LOCKED;

  // Leaving the placement: outside frame mode nothing happens; in it the object still
  // being placed goes, a finished one of the same name stays.
  EXPECT_EQ(run(1196, {}), "null");
  EXPECT_NE(GetNamedObj(ctx, "Pic"), nullptr);
  EXPECT_EQ(run(1081, {a({s("Pic"), n(2)}), s("A1..B2"), KV_NULL}), "null");
  EXPECT_EQ(ssDragState(ctx).mode, 4);
  EXPECT_EQ(run(1196, {}), "null");
  EXPECT_EQ(ssDragState(ctx).mode, 0);
  EXPECT_NE(GetNamedObj(ctx, "Pic"), nullptr);
  EXPECT_EQ(run(1081, {a({s("Half"), n(2)}), s("A1..B2"), KV_NULL}), "null");
  SSObj* half = place("Half", SSOBJ_CHART);
  ssObjSetFlag(half, 2, OBJ_F3_INCOMPLETE, 1);
  EXPECT_EQ(run(1196, {}), "null");
  EXPECT_EQ(GetNamedObj(ctx, "Half"), nullptr);

  // The menu state counts the selected objects of every sheet, not incomplete ones.
  VfyContext(tasks.sheet);
  const int start = KelGetModuleStartInd("ss_syms");
  int32_t word = 0;
  char text[1096];
  auto state = [&](int item) { return SSCmdStatus("", 1, &word, start + item, text); };
  SSSelectObj(ctx, pic);
  EXPECT_EQ(state(339), SS_MENU_ENABLED);
  EXPECT_EQ(state(423), SS_MENU_ENABLED);  // a graphic
  EXPECT_EQ(state(426), SS_MENU_GREYED);   // no button
  mkplate(ctx, 1);
  SSObj* other = place("Other", SSOBJ_BUTTON, 1);
  other->flags[3] |= OBJ_F4_SELECTED;
  EXPECT_EQ(state(427), SS_MENU_GREYED);  // two, on two sheets
  ssObjSetFlag(other, 2, OBJ_F3_INCOMPLETE, 1);
  EXPECT_EQ(state(427), SS_MENU_ENABLED);
  VfyContext(0);
}


}  // namespace
