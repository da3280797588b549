// Placed objects, charts and selections through the host program: "kvhost call -m
// libsheet" on a dump holding a chart object and on dumps sheetimp made from files
// ssconvert wrote; what the calls change is read back from the saved dump.
#include <gtest/gtest.h>

#include <string>

#include "kvcalltool.h"

namespace {

using namespace kvcalltool;


constexpr const char* kChartDump =
    "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n"
    "Graphic Obj Start: ~F~\nObject Type: Chart\nObject Plane: A:\n"
    "Graphic Obj End: ~F~\nChart Name: ~F~\nChart Type: ~Line~\nChart End\n"
    "*END SPREADSHEETS\n";

class ObjectCall : public CallTest {
protected:
  std::string saved() { return readAll(dir / "out.ks"); }
};

// A chart made in two steps on a sheet of numbers: its object and chart record are
// saved, its data group sent to the graphics module answers the group query and goes
// with the delete.
TEST_F(ObjectCall, ChartInTwoStepsWithItsGroups) {
  const std::string dump = dumpOf(dir, "1,4\n2,5\n3,6\n");
  const int uid = sheetTask(dump);
  ASSERT_GT(uid, 0);
  KelData init = arr({str("Sales"), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, str("A:A1..A:B3")});
  const std::string words = "-v " + quote(dump) + " -save " + quote(dir / "out.ks") + " " +
                     calls({{"SS_INIT_CHART_OBJ@", arr({init, str("Bar")})},
                            {"KelbSSCall", entry(uid, 1272, {str("Sales")})},
                            {"SS_OBJECT_GET_NAMES@", KV_NULL},
                            {"KelbSSCall", entry(uid, 1266, {str("Sales")})},
                            {"SS_OBJECT_GET_NAMES@", KV_NULL},
                            {"SS_CHART_DEFINE_DATA_GROUP@",
                             arr({str("Sales"), str("Data"), num(7), arr({str("A:A1..A:A3"), str("A:B1..A:B3")})})},
                            {"KelbSSCall", entry(uid, 1185, {arr({str("Sales"), num(7), str("Data")})})}});
  CallRun r = kvcall(words);
  ASSERT_EQ(r.status, 0) << r.out;
  // The chart's graphics context is the graphics module's, which the run loads.
  const std::string loads = CommandOutput("LD_DEBUG=files " KV_BIN_DIR "/kvhost call -m libsheet " + words + " 2>&1");
  EXPECT_NE(loads.find("libgraphics.so"), std::string::npos);
  // Incomplete, the chart is in no list; complete, it is; the group's two series.
  EXPECT_EQ(r.out, "-\n-\n@0\n-\n@1\n\"Sales\n-\n@2\n\"\n@2\n\"A:A1..A:A3\n\"A:B1..A:B3\n");
  const std::string out = saved();
  EXPECT_NE(out.find("Graphic Obj Start: ~Sales~"), std::string::npos) << out;
  EXPECT_NE(out.find("Chart Name: ~Sales~"), std::string::npos) << out;
  EXPECT_NE(out.find("~Data Group~ ~Data~"), std::string::npos) << out;

  // The group deleted, a quiet query answers null and a loud one fails.
  r = kvcall("-v " + quote(dir / "out.ks") + " -save " + quote(dir / "out2.ks") + " " +
             calls({{"KelbSSCall", entry(uid, 1186, {arr({str("Sales"), num(7), str("Data")})})},
                    {"KelbSSCall", entry(uid, 1185, {arr({str("Sales"), num(7), str("Data"), num(1)})})}}));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(readAll(dir / "out2.ks").find("~Data Group~"), std::string::npos);
  r = kvcall("-v " + quote(dir / "out2.ks") + " KelbSSCall " +
             file(entry(uid, 1185, {arr({str("Sales"), num(7), str("Data")})})));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Group not found"), std::string::npos) << r.out;
  r = kvcall("-v " + quote(dump) + " SS_INIT_CHART_OBJ@ " + file(arr({arr({str("a,b")}), str("Bar")})));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Illegal name for chart"), std::string::npos) << r.out;
}

// An object's information changed, then renamed: the saved dump holds the new name
// in the object and in its chart, and a rename onto a bad name is the macro's error.
TEST_F(ObjectCall, ObjectInformationAndRenameReachTheFile) {
  std::ofstream(dir / "chart.ks") << kChartDump;
  CallRun r = kvcall("-v " + quote(dir / "chart.ks") + " -save " + quote(dir / "out.ks") + " " +
                     calls({{"SS_GET_OBJ_INFO@", arr({str("F")})},
                            {"SS_SET_OBJ_INFO@", arr({str("F"), arr({KV_NULL, KV_NULL, num(3), num(0), num(1)})})},
                            {"SS_GET_OBJ_INFO@", arr({str("F")})},
                            {"SS_RENAME_OBJECT@", arr({str("F"), str("G")})}}));
  ASSERT_EQ(r.status, 0) << r.out;
  // Each information array as printed: name, type 2, then property, hidden, locked.
  const size_t first = r.out.find("\"F\n#2\n#1\n#0\n#0\n"), second = r.out.find("\"F\n#2\n#3\n#0\n#1\n");
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(first, second);
  const std::string out = saved();
  EXPECT_NE(out.find("Graphic Obj Start: ~G~"), std::string::npos) << out;
  EXPECT_NE(out.find("Chart Name: ~G~"), std::string::npos) << out;
  EXPECT_EQ(out.find("~F~"), std::string::npos) << out;
  r = kvcall("-v " + quote(dir / "chart.ks") + " SS_RENAME_OBJECT@ " + file(arr({str("F"), str("x,y")})));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Invalid name specified for object"), std::string::npos) << r.out;
}

// Selections and callbacks through the program: a text that does not read is the
// macro's error; a select callback is saved with the document unless asked not to.
TEST_F(ObjectCall, SelectionAndCallbacksThroughTheProgram) {
  const std::string dump = dumpOf(dir, "1,2\n3,4\n");
  CallRun r = kvcall("-v " + quote(dump) + " " +
                     calls({{"SS_SELECT@", arr({str("A1..B2,C..C")})}, {"SS_SELECT_ALL@", KV_NULL}}));
  EXPECT_EQ(r.status, 0) << r.out;
  r = kvcall("-v " + quote(dump) + " SS_SELECT@ " + file(arr({str("A1..,,")})));
  EXPECT_EQ(r.status, 1) << r.out;
  r = kvcall("-v " + quote(dump) + " SS_SELECT_MATERIAL@ " + file(str("A1")));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Invalid argument"), std::string::npos) << r.out;

  r = kvcall("-v " + quote(dump) + " -save " + quote(dir / "out.ks") + " SS_SET_CALLBACK@ " +
             file(arr({num(1), num(1), str("mine$"), num(0)})));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(saved().find("SELECT_CALLBACK: mine$"), std::string::npos) << saved();
  r = kvcall("-v " + quote(dump) + " -save " + quote(dir / "out.ks") + " SS_SET_CALLBACK@ " +
             file(arr({num(1), num(1), str("mine$"), num(1)})));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(saved().find("SELECT_CALLBACK"), std::string::npos) << saved();
}

}  // namespace
