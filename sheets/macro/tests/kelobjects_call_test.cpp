// Placed objects, charts and selections through the host program: "kvhost call -m
// libsheet" on a dump holding a chart object and on dumps sheetimp made from files
// ssconvert wrote; what the calls change is read back from the saved dump.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "kvcalltool.h"
#include "xclose.h"
#include "xserver.h"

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
  // A bar chart "Sales" made at C5 of the dump, its data group "Data" of A1..A3 and
  // B1..B3, completed, its charts updated and saved as out.ks.
  void makeChartAtC5(const std::string& dump) {
    const int uid = sheetTask(dump);
    ASSERT_GT(uid, 0);
    KelData init = arr({str("Sales"), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL, str("A:A1..A:B3")});
    CallRun r = kvcall("-v " + quote(dump) + " -save " + quote(dir / "out.ks") + " " +
                       calls({{"SS_SELECT@", arr({str("C5")})},
                              {"SS_INIT_CHART_OBJ@", arr({init, str("Bar")})},
                              {"SS_CHART_DEFINE_DATA_GROUP@",
                               arr({str("Sales"), str("Data"), num(7), arr({str("A:A1..A:A3"), str("A:B1..A:B3")})})},
                              {"KelbSSCall", entry(uid, 1266, {str("Sales")})},
                              {"KelbSSCall", entry(uid, 1197, {})}}));
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

// The X server the window tests show their tasks on, one of the program's own: on a
// shared display another program's window may lie over a grabbed one. Empty when no
// display was given or the server did not start; the test is then skipped (failed
// where a display is required).
std::string windowDisplay() {
  if (!std::getenv("DISPLAY")) return "";
  static kvtesting::PrivateXServer server({"-screen", "0", "1024x768x24"});
  return server.display();
}
#define WINDOW_DISPLAY(name)                                          \
  const std::string name = windowDisplay();                           \
  if (name.empty()) {                                                 \
    if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";    \
    GTEST_SKIP() << "no display";                                     \
  }

// A picture of a window: rows of RGB pixels.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  bool dark(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (size_t(y) * size_t(width) + size_t(x));
    return p[0] + p[1] + p[2] < 200;
  }
  bool same(const Picture& o, int x, int y) const {
    const size_t at = 3 * (size_t(y) * size_t(width) + size_t(x));
    return rgb.compare(at, 3, o.rgb, at, 3) == 0;
  }
};

Picture fromPpm(const std::string& ppm) {
  Picture p;
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3 || maxval != 255) return {};
  p.rgb = ppm.substr(size_t(used) + 1);
  if (p.rgb.size() < size_t(p.width) * size_t(p.height) * 3) return {};
  return p;
}

// A spreadsheet task showing the document in its window on the display: the task's
// process and its window, the task's output kept in a file beside the document.
struct SheetWindow {
  std::string env, id, document;
  int pid = 0;
  // Untitled, the task starts with a new sheet of no name and the document path only
  // names its output files. With a folder, the task starts in it and is given the
  // document's path relative to it.
  SheetWindow(const std::string& display, const std::string& doc, bool untitled = false, const std::string& folder = "")
      : document(folder.empty() ? doc : folder + "/" + doc) {
    env = "DISPLAY=" + display + " KVHOME=" + KV_TEXTFONTS_SUITE + " HOME=/nonexistent-home ";
    const std::string in = folder.empty() ? "" : "cd " + folder + " && ";
    std::system(("sh -c '" + in + env + "exec " + KV_BIN_DIR + "/kvhost run libsheet" + (untitled ? "" : " -f " + doc) +
                 " >" + document + ".log 2>&1 & echo $! > " + document + ".pid'").c_str());
    std::ifstream(document + ".pid") >> pid;
    if (!untitled) {
      id = windowNamed(doc);
      return;
    }
    for (int i = 0; i < 10 && id.empty(); ++i)
      id = CommandOutput(env + "timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                         " 2>/dev/null | head -1");
    id.erase(id.find_last_not_of('\n') + 1);
  }
  std::string name() const {
    std::string n = CommandOutput(env + "xdotool getwindowname " + id + " 2>/dev/null");
    n.erase(n.find_last_not_of('\n') + 1);
    return n;
  }
  ~SheetWindow() {
    if (pid > 0) kill(pid, SIGTERM);
  }
  // The first window whose name holds the text (bounded waits), or "".
  std::string windowNamed(const std::string& name, int tries = 10) const {
    std::string w;
    for (int i = 0; i < tries && w.empty(); ++i)
      w = CommandOutput(env + "timeout 20 xdotool search --sync --onlyvisible --name '" + name + "' 2>/dev/null | head -1");
    w.erase(w.find_last_not_of('\n') + 1);
    return w;
  }
  // Chooses the item at the height y of the File menu, the bar's first.
  void chooseFromFileMenu(int y) const {
    CommandOutput(env + "xdotool mousemove --window " + id + " 20 12 click 1 2>/dev/null");
    usleep(700000);
    CommandOutput(env + "xdotool mousemove --window " + id + " 40 " + std::to_string(y) + " click 1 2>/dev/null");
  }
  // Whether the task's process still runs (it is no child of the test's: sh started it).
  bool running() const { return pid > 0 && kill(pid, 0) == 0; }
  // The window's picture once it stops changing (kept as a PNG in KV_SHOT_DIR when
  // that is set).
  Picture shot(const std::string& name) const {
    std::string last, now;
    for (int i = 0; !id.empty() && i < 100 && (now.empty() || now != last); ++i) {
      last = now;
      usleep(100000);
      now = CommandOutput(env + "xwd -silent -id " + id + " | xwdtopnm 2>/dev/null");
    }
    if (const char* keep = std::getenv("KV_SHOT_DIR"); keep && !id.empty())
      CommandOutput(env + "xwd -silent -id " + id + " | xwdtopnm 2>/dev/null | pnmtopng > " + keep + "/" + name);
    return fromPpm(now);
  }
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

// The object's place as the dump gives it: its corners and its place and size lines.
std::string placeOf(const std::string& dump) {
  std::string out;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);)
    for (const char* key : {"Top Corner ", "Bot Corner ", "Object X Loc", "Object Y Loc", "Object Width", "Object Height"})
      if (line.rfind(key, 0) == 0) out += line + "\n";
  return out;
}

// A chart made at a cell, then given its data group: the object lies at that cell
// with a chart's size, its graphic holds the chart and a series for the group, and
// the place stays through a reopen and a save.
TEST_F(ObjectCall, AChartMadeAtACellReachesItsGraphicAndKeepsItsPlace) {
  const std::string dump = dumpOf(dir, "1,4\n2,5\n3,6\n");
  ASSERT_NO_FATAL_FAILURE(makeChartAtC5(dump));
  const std::string out = saved();
  const std::string place = placeOf(out);
  EXPECT_NE(place.find("Top Corner A:C5 xoff = 0.000000 yoff = 0.000000"), std::string::npos) << place;
  EXPECT_NE(place.find("Object Width : 4000\nObject Height : 3000"), std::string::npos) << place;
  int x = -1, y = -1;
  ASSERT_EQ(std::sscanf(out.c_str() + out.find("Object X Loc"), "Object X Loc: %d\nObject Y Loc: %d", &x, &y), 2) << out;
  EXPECT_GT(x, 0);
  EXPECT_GT(y, 0);
  // The graphic goes with the object, its chart of the sheet's type with the series.
  const size_t begin = out.find("*BEGIN GRAPHICS"), end = out.find("Graphic Obj End: ~Sales~");
  ASSERT_LT(begin, end) << out;
  const std::string graphic = out.substr(begin, end - begin);
  EXPECT_NE(graphic.find("CHART \"Sales\"\n TYPE <1 "), std::string::npos) << graphic;
  EXPECT_NE(graphic.find("DATGROUP <\"Data\""), std::string::npos) << graphic;
  // The update sent the group's numbers, and the chart was built on the graphic's page.
  size_t at = 0;
  for (const char* y : {"Y <1.000000 >", "Y <2.000000 >", "Y <3.000000 >"}) {
    at = graphic.find(y, at);
    EXPECT_NE(at, std::string::npos) << y << "\n" << graphic;
  }
  EXPECT_NE(graphic.find("PICTURE\n.GRP GRP_INFO <1 0>"), std::string::npos) << graphic;

  const CallRun r = kvcall("-v " + quote(dir / "out.ks") + " -save " + quote(dir / "out2.ks") + " SS_OBJECT_GET_NAMES@");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "@1\n\"Sales\n");
  EXPECT_EQ(placeOf(readAll(dir / "out2.ks")), place);
  EXPECT_NE(readAll(dir / "out2.ks").find("DATGROUP <\"Data\""), std::string::npos);
  // Renamed, the object's graphic holds its chart under the new name, and only that.
  const CallRun renamed = kvcall("-v " + quote(dir / "out.ks") + " -save " + quote(dir / "out3.ks") + " " +
                                 calls({{"SS_RENAME_OBJECT@", arr({str("Sales"), str("Costs")})}}));
  ASSERT_EQ(renamed.status, 0) << renamed.out;
  const std::string three = readAll(dir / "out3.ks");
  EXPECT_NE(three.find("CHART \"Costs\""), std::string::npos) << three;
  EXPECT_EQ(three.find("CHART \"Sales\""), std::string::npos) << three;
}

// The saved sheet opened in the spreadsheet's window draws its chart: where its
// picture differs from the same sheet's without the chart, the window shows the
// upright strokes of the plot's frame, its axis and the sides of the three bars.
TEST_F(ObjectCall, TheSavedChartIsDrawnInTheSheetsWindow) {
  WINDOW_DISPLAY(display);
  const std::string dump = dumpOf(dir, "1,4\n2,5\n3,6\n");
  ASSERT_NO_FATAL_FAILURE(makeChartAtC5(dump));
  const Picture plain = SheetWindow(display, dump).shot("sheet.png");
  SheetWindow task(display, dir / "out.ks");
  const Picture charted = task.shot("chart.png");
  ASSERT_GT(plain.width, 0);
  ASSERT_EQ(charted.width, plain.width);
  ASSERT_EQ(charted.height, plain.height);
  int strokes = 0, left = plain.width, right = -1, top = plain.height, bottom = -1;
  for (int x = 0; x < plain.width; ++x) {
    int run = 0, longest = 0;
    for (int y = 0; y < plain.height; ++y) {
      run = charted.dark(x, y) && !charted.same(plain, x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
      if (!charted.same(plain, x, y))
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    strokes += longest >= 15;
  }
  // The object's frame alone gives two.
  EXPECT_GE(strokes, 8);

  // A double click on the chart opens its graphic in the graphics editor's window,
  // and the sheet's window goes on: it repaints and its task runs.
  ASSERT_LT(left, right);
  CommandOutput(task.env + "xdotool mousemove --window " + task.id + " " + std::to_string((left + right) / 2) + " " +
                std::to_string((top + bottom) / 2) + " click --repeat 2 --delay 80 1");
  EXPECT_FALSE(task.windowNamed("out.ks->Sales", 1).empty());
  CommandOutput(task.env + "xdotool windowactivate --sync " + task.id + " 2>/dev/null");
  usleep(1000000);
  EXPECT_TRUE(task.running()) << readAll(dir / "out.ks.log");
  EXPECT_EQ(readAll(dir / "out.ks.log").find("Gdk-ERROR"), std::string::npos) << readAll(dir / "out.ks.log");
}

// A picture object at A25..B30: its graphic, one black rectangle.
constexpr const char* kPictureObject =
    "Graphic Obj Start: ~Logo~\nObject Type: Graphics\nObject Plane: A:\n"
    "Object Attrs: Hidden:0, Locked:0, Print:1, Link:0, NoBorder:0\n"
    "Top Corner A:A25 xoff = 0.000000 yoff = 0.000000\nBot Corner A:B30 xoff = 0.500000 yoff = 0.000000\n"
    "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (0,0)\n BACKFILL <1 0 5 1000 0 0 0>\n"
    " PNTS (0,0)(1500,0)(1500,1000)(0,1000)(0,0)\nEND PICTURE\n\n*END GRAPHICS\nGraphic Obj End: ~Logo~\n";

// The dark runs of a picture longer than a length, across (each row) or down (each
// column): where each starts on its line, which line, and how long.
struct Stroke {
  int line, from, length;
};
std::vector<Stroke> darkRuns(const Picture& p, bool down, int longer) {
  std::vector<Stroke> runs;
  const int lines = down ? p.width : p.height, along = down ? p.height : p.width;
  for (int l = 0; l < lines; ++l)
    for (int i = 0; i < along;) {
      int j = i;
      while (j < along && (down ? p.dark(l, j) : p.dark(j, l))) ++j;
      if (j - i > longer) runs.push_back({l, i, j - i});
      i = j + 1;
    }
  return runs;
}

// The sheet printed through the program prints its placed objects over the cells,
// each in its place: the chart made at C5 with its three bars (1, 2 and 3 high on
// one base line) in its outline, the picture of A25 with its black rectangle; the
// chart goes back to its own size afterwards.
TEST_F(ObjectCall, APrintedSheetShowsItsChartAndPictureInTheirPlaces) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const std::string dump = dumpOf(dir, "1,4\n2,5\n3,6\n");
  ASSERT_NO_FATAL_FAILURE(makeChartAtC5(dump));
  std::string book = saved();
  const size_t charts = book.find("Chart End\n");
  ASSERT_NE(charts, std::string::npos) << book;
  book.insert(charts + 10, kPictureObject);
  std::ofstream(dir / "both.ks") << book;
  KelData job = arr({str((dir / "out.ps").c_str()), num(1), num(0), num(0), num(1)});
  job = KvAddStrToArray(job, 14, "PS");
  const CallRun r =
      kvcall("-v " + quote(dir / "both.ks") + " -save " + quote(dir / "after.ks") + " " + calls({{"PRINT_SS@", job}}));
  ASSERT_EQ(r.status, 0) << r.out;
  const Picture page = fromPpm(CommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r100 -sOutputFile=- " +
                                             quote(dir / "out.ps") + " 2>/dev/null | pamtopnm"));
  ASSERT_GT(page.width, 0);

  // The outlines: the chart's is the widest; the picture's lies at the left.
  const std::vector<Stroke> across = darkRuns(page, false, 100);
  ASSERT_FALSE(across.empty());
  Stroke chart = *std::max_element(across.begin(), across.end(), [](Stroke a, Stroke b) { return a.length < b.length; });
  int chartBottom = -1;
  for (const Stroke& a : across)
    if (a.from == chart.from && a.length == chart.length) chart.line = std::min(chart.line, a.line), chartBottom = a.line;
  const auto left = std::find_if(across.begin(), across.end(), [&](Stroke a) { return a.from < chart.from - 100; });
  ASSERT_NE(left, across.end()) << "the picture's outline";
  const Stroke picture = *left;
  // The cells' numbers: the rows' pitch and where column B's (right-aligned) end.
  std::vector<int> textTops;
  int textBottom = -1, textRight = -1;
  for (int y = 0; y < chart.line - 1; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.dark(x, y)) {
        if (textTops.empty() || y > textBottom + 1) textTops.push_back(y);
        textBottom = y, textRight = std::max(textRight, x);
      }
  ASSERT_EQ(textTops.size(), 3u) << "three rows of numbers above the chart";
  const int pitch = textTops[1] - textTops[0];

  // The chart at C5: column C begins where B's numbers end, row 5 a row below row 3.
  EXPECT_GE(chart.from, textRight);
  EXPECT_LE(chart.from, textRight + 10);
  EXPECT_GT(chart.line, textBottom + pitch / 2);
  EXPECT_LT(chart.line, textBottom + 3 * pitch / 2);
  // The picture at A25: two columns left of the chart, 20 rows below it.
  EXPECT_LT(picture.from, chart.from - 100);
  EXPECT_NEAR(picture.line - chart.line, 20 * pitch, pitch / 2);

  // In the chart's outline the bars: upright sides on one base line, of heights
  // 1 : 2 : 3.
  std::vector<Stroke> sides;
  std::map<int, int> bases;
  for (const Stroke& side : darkRuns(page, true, 20))
    if (side.line > chart.from + 2 && side.line < chart.from + chart.length - 3 && side.from > chart.line &&
        side.from + side.length < chartBottom) {
      sides.push_back(side);
      ++bases[side.from + side.length];
    }
  ASSERT_FALSE(bases.empty()) << "nothing drawn in the chart's outline";
  const int base = std::max_element(bases.begin(), bases.end(), [](auto a, auto b) { return a.second < b.second; })->first;
  std::vector<int> heights;
  for (const Stroke& side : sides)
    if (side.from + side.length == base) heights.push_back(side.length);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  ASSERT_GE(heights.size(), 3u) << "three bars";
  EXPECT_NEAR(heights[1], 2 * heights[0], 3);
  EXPECT_NEAR(heights[2], 3 * heights[0], 4);

  // In the picture's outline its black rectangle, in the top left corner.
  int black = 0;
  for (int y = picture.line + 2; y < picture.line + 40; ++y)
    for (int x = picture.from + 2; x < picture.from + 60; ++x) black += page.dark(x, y);
  EXPECT_GT(black, 150);

  // The chart was drawn at its print size for the page only.
  auto extent = [](const std::string& dump) {
    const size_t at = dump.find(" EXTENT <");
    return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
  };
  EXPECT_FALSE(extent(book).empty());
  EXPECT_EQ(extent(readAll(dir / "after.ks")), extent(book));
}

// The chart object in the window is framed on all four sides, where its picture is
// smaller than the object: in a window resized large enough to show it whole, two
// frame lines across end at one right edge, and lines down stand at both ends of the
// lower one, reaching from the upper to the lower.
TEST_F(ObjectCall, AChartObjectInTheWindowIsFramedOnFourSides) {
  WINDOW_DISPLAY(display);
  ASSERT_NO_FATAL_FAILURE(makeChartAtC5(dumpOf(dir, "1,4\n2,5\n3,6\n")));
  SheetWindow task(display, dir / "out.ks");
  ASSERT_FALSE(task.id.empty());
  CommandOutput(task.env + "xdotool windowsize --sync " + task.id + " 1000 720 2>/dev/null");
  const Picture shown = task.shot("framed.png");
  ASSERT_GT(shown.width, 0);
  // Lines across no longer than half the window: the frame's, not the window's bars.
  std::map<int, std::vector<Stroke>> byRightEnd;
  for (const Stroke& s : darkRuns(shown, false, 200))
    if (s.length < shown.width / 2) byRightEnd[s.from + s.length - 1].push_back(s);
  const Stroke* top = nullptr;
  const Stroke* bottom = nullptr;
  for (const auto& [right, lines] : byRightEnd)
    if (lines.back().line - lines.front().line > 200) top = &lines.front(), bottom = &lines.back();
  ASSERT_TRUE(top && bottom) << "no frame lines above and below each other with one right edge";
  const int left = bottom->from, right = bottom->from + bottom->length - 1;
  // The current cell C5 lies under the frame's top left corner: the cursor drawn
  // after the resize leaves the object's pixels alone, so the frame's top line runs
  // from corner to corner and its sides reach up to it.
  EXPECT_EQ(top->from, left) << "the top line starts at " << top->from;
  EXPECT_EQ(top->length, bottom->length);
  EXPECT_TRUE(shown.dark(left, top->line)) << "the frame's top left corner";
  int sides = 0;
  for (const Stroke& s : darkRuns(shown, true, 200))
    if ((s.line == left || s.line == right) && s.from <= top->line && s.from + s.length - 1 >= bottom->line - 1)
      ++sides;
  EXPECT_EQ(sides, 2) << "left at " << left << ", right at " << right;
  // The chart fills the object as it does on paper: the lowest line across inside the
  // frame (the bars' base line) and the rightmost line down (the legend's right side)
  // lie a quarter inch or so inside the frame's bottom and right sides, some 8% and 7%
  // of the object's height and width as on the printed page.
  int base = -1, legend = -1;
  for (const Stroke& s : darkRuns(shown, false, 100))
    if (s.line > top->line + 3 && s.line < bottom->line - 3 && s.from > left && s.from + s.length - 1 < right)
      base = std::max(base, s.line);
  for (const Stroke& s : darkRuns(shown, true, 15))
    if (s.line > left + 3 && s.line < right - 3 && s.from > top->line && s.from + s.length - 1 < bottom->line)
      legend = std::max(legend, s.line);
  ASSERT_GT(base, 0);
  ASSERT_GT(legend, 0);
  EXPECT_NEAR(double(bottom->line - base) / (bottom->line - top->line), 0.08, 0.03) << "base line at " << base;
  EXPECT_NEAR(double(right - legend) / (right - left), 0.07, 0.03) << "legend's right side at " << legend;
}

// The window's File menu saves under a new name and prints. A number typed into the
// current cell, then File > Save As: Escape saves nothing; a name without a folder is
// saved beside the document, which is left as it was, and the window takes its name.
// The new file read back by Gnumeric holds the cells and the typed number. File >
// Print then writes the PostScript beside it: ghostscript finds the cells' numbers and
// the chart, its legend and its outline with the three bars.
TEST_F(ObjectCall, TheWindowsFileMenuSavesUnderANewNameAndPrints) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
  WINDOW_DISPLAY(display);
  ASSERT_NO_FATAL_FAILURE(makeChartAtC5(dumpOf(dir, "1,4\n2,5\n3,6\n")));
  const std::string before = saved();
  SheetWindow task(display, dir / "out.ks");
  ASSERT_FALSE(task.id.empty());
  CommandOutput(task.env + "xdotool windowsize --sync " + task.id + " 1000 720 2>/dev/null");
  task.shot("filemenu.png");
  CommandOutput(task.env + "xdotool windowfocus --sync " + task.id + " type --delay 50 7 2>/dev/null");
  CommandOutput(task.env + "xdotool key Return 2>/dev/null");
  // Save As is the File menu's second item, Print its third.
  auto choose = [&](int y) { task.chooseFromFileMenu(y); };
  const std::string shots = ::testing::TempDir() + std::to_string(getpid());
  choose(59);
  ASSERT_TRUE(kvtesting::AnswerDialog(display, "Save As", {"key Escape"}, shots + "_ss_saveas.png"))
      << "no name asked";
  choose(59);
  ASSERT_TRUE(kvtesting::AnswerDialog(display, "Save As", {"type --delay 10 renamed.ks", "key Return"},
                                      shots + "_ss_saveas2.png"));
  const std::string renamed = dir / "renamed.ks";
  for (int i = 0; i < 50 && readAll(renamed).find("*END SPREADSHEETS") == std::string::npos; ++i) usleep(100000);
  EXPECT_EQ(saved(), before) << "the old file is left as it was";
  const std::string bin = KV_BIN_DIR;
  // SYLK holds no chart: the run names it, the cells are written.
  ASSERT_EQ(std::system((bin + "/sheetexp -X" + bin + "/sheets.strfl -a" + quote(renamed) + " -E" +
                         quote(dir / "back.err") + " -s" + quote(dir / "back.slk") + " >/dev/null 2>&1").c_str()), 0)
      << readAll(renamed);
  EXPECT_NE(readAll(dir / "back.err").find("The object Sales at A!C5 is one no target of the program holds"),
            std::string::npos)
      << readAll(dir / "back.err");
  ASSERT_EQ(std::system(("ssconvert -T Gnumeric_stf:stf_csv " + quote(dir / "back.slk") + " " +
                         quote(dir / "back.csv") + " >/dev/null 2>&1").c_str()), 0);
  const auto rows = csvNumbers(readAll(dir / "back.csv"));
  ASSERT_GE(rows.size(), 5u) << readAll(dir / "back.csv");
  for (int r = 0; r < 3; ++r) {
    ASSERT_GE(rows[size_t(r)].size(), 2u);
    EXPECT_EQ(rows[size_t(r)][0], r + 1);
    EXPECT_EQ(rows[size_t(r)][1], r + 4);
  }
  ASSERT_GE(rows[4].size(), 3u) << readAll(dir / "back.csv");
  EXPECT_EQ(rows[4][2], 7) << "the number typed into C5";
  EXPECT_EQ(task.windowNamed("renamed.ks", 1), task.id);

  choose(80);
  const std::string ps = renamed + ".ps";
  for (int i = 0; i < 50 && readAll(ps).find("%%EOF") == std::string::npos; ++i) usleep(100000);
  const std::string text = CommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + quote(ps) +
                                         " 2>/dev/null");
  for (const char* cells : {"1      4", "2      5", "3      6", "Data"})
    EXPECT_NE(text.find(cells), std::string::npos) << cells << " in\n" << text;
  const Picture page = fromPpm(CommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r100 -sOutputFile=- " +
                                             quote(ps) + " 2>/dev/null | pamtopnm"));
  ASSERT_GT(page.width, 0) << readAll(dir / "out.ks.log");
  // The chart's outline, the widest line across, with three bars standing inside it.
  const std::vector<Stroke> across = darkRuns(page, false, 100);
  ASSERT_FALSE(across.empty()) << "no chart outline";
  const Stroke outline =
      *std::max_element(across.begin(), across.end(), [](Stroke a, Stroke b) { return a.length < b.length; });
  std::map<int, int> bases;
  for (const Stroke& side : darkRuns(page, true, 20))
    if (side.line > outline.from + 2 && side.line < outline.from + outline.length - 3 && side.from > outline.line)
      ++bases[side.from + side.length];
  int most = 0;
  for (const auto& [base, sides] : bases) most = std::max(most, sides);
  EXPECT_GE(most, 6) << "the bars' sides on one base line";
}

// File > Save As titles the window by the new file as opening titles it: a sheet
// opened by a path relative to the working folder and saved as a bare name is titled
// by that name, not by the new file's absolute path; a save that fails gives the
// window its title back.
TEST_F(ObjectCall, SaveAsTitlesTheWindowAsOpeningDoes) {
  WINDOW_DISPLAY(display);
  dumpOf(dir, "1,4\n");
  SheetWindow task(display, "book.ks", false, dir.path);
  ASSERT_FALSE(task.id.empty());
  EXPECT_EQ(task.name(), "book.ks");
  const std::string shots = ::testing::TempDir() + std::to_string(getpid());
  const struct {
    const char* typed;
    const char* title;
  } answers[] = {{"/nonexistent-dir/new.ks", "book.ks"}, {"renamed.ks", "renamed.ks"}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.typed);
    task.chooseFromFileMenu(59);
    ASSERT_TRUE(kvtesting::AnswerDialog(display, "Save As", {std::string("type --delay 10 ") + a.typed, "key Return"},
                                        shots + "_ss_title_saveas.png"));
    usleep(1500000);
    // The failed save's alert answered.
    CommandOutput(task.env + "xdotool key Escape 2>/dev/null");
    EXPECT_EQ(task.name(), a.title);
  }
  EXPECT_NE(readAll(dir / "renamed.ks").find("*END SPREADSHEETS"), std::string::npos);
  task.shot("saveas_title.png");
}

// A first save of an untitled sheet that fails leaves the sheet untitled: it is not
// named after the current directory, where a later save would aim.
TEST_F(ObjectCall, AFailedSaveAsOfAnUntitledSheetLeavesItUntitled) {
  WINDOW_DISPLAY(display);
  SheetWindow task(display, dir / "untitled", true);
  ASSERT_FALSE(task.id.empty());
  const std::string shots = ::testing::TempDir() + std::to_string(getpid());
  task.chooseFromFileMenu(59);
  ASSERT_TRUE(kvtesting::AnswerDialog(display, "Save As", {"type --delay 10 /nonexistent-dir/new.ks", "key Return"},
                                      shots + "_ss_untitled_saveas.png"));
  usleep(1500000);
  CommandOutput(task.env + "xdotool key Escape 2>/dev/null");
  EXPECT_EQ(task.name().find('/'), std::string::npos) << task.name();
  EXPECT_TRUE(task.running());
}

// While the Save As dialog waits, the window under it is repainted: where the dialog
// lay (it opens over the window's corner) once it is moved away, and the whole work
// area once the window is made larger, the cells' white and their numbers show, not
// the toolkit's grey of an area nobody drew.
TEST_F(ObjectCall, TheWindowRepaintsWhileTheSaveAsDialogWaits) {
  WINDOW_DISPLAY(display);
  SheetWindow task(display, dumpOf(dir, "1,4\n2,5\n3,6\n"));
  ASSERT_FALSE(task.id.empty());
  CommandOutput(task.env + "xdotool windowsize --sync " + task.id + " 560 400 2>/dev/null");
  task.shot("before.png");
  task.chooseFromFileMenu(59);
  const std::string dialog = task.windowNamed("^Save As$");
  ASSERT_FALSE(dialog.empty()) << "no name asked";
  // The white of the cells and the dark of their numbers within a part of the window.
  auto cells = [](const Picture& p, int x0, int y0, int x1, int y1, int* white, int* dark) {
    *white = *dark = 0;
    for (int y = y0; y < std::min(y1, p.height); ++y)
      for (int x = x0; x < std::min(x1, p.width); ++x) {
        const auto* px = reinterpret_cast<const unsigned char*>(p.rgb.data()) + 3 * (size_t(y) * size_t(p.width) + size_t(x));
        *white += px[0] == 255 && px[1] == 255 && px[2] == 255;
        *dark += p.dark(x, y);
      }
  };
  CommandOutput(task.env + "xdotool windowmove --sync " + dialog + " 600 500 2>/dev/null");
  const Picture uncovered = task.shot("uncovered.png");
  int white = 0, dark = 0;
  // Rows 1 to 3 with their numbers, under where the dialog lay.
  cells(uncovered, 52, 92, 300, 152, &white, &dark);
  EXPECT_GT(white, 5000);
  EXPECT_GT(dark, 30) << "the numbers of rows 1 to 3";
  CommandOutput(task.env + "xdotool windowsize --sync " + task.id + " 760 470 2>/dev/null");
  const Picture larger = task.shot("larger.png");
  ASSERT_GE(larger.width, 700);
  // The columns and rows the larger window adds.
  cells(larger, 560, 100, 700, 400, &white, &dark);
  EXPECT_GT(white, 20000);
  cells(larger, 52, 380, 500, 420, &white, &dark);
  EXPECT_GT(white, 8000);
  CommandOutput(task.env + "xdotool windowfocus --sync " + dialog + " key Escape 2>/dev/null");
  usleep(300000);
  EXPECT_TRUE(task.running()) << readAll(dir / "book.ks.log");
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
