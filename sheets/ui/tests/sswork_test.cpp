// The work area as a user drives it: kvhost run on a document under the test's X
// server, xdotool's clicks, wheel turns and keys, the window read back with xwd, and
// the file Ctrl+S saves read again. The places clicked are the layout's own, from
// the same document laid out in this process.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "worktask.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "hyperlink.h"
#include "kvhostsvc.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "rowheight.h"
#include "socktesting.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssregions.h"
#include "ssunits.h"

namespace {

using namespace worktask;

// The book: texts of several widths in B and C, numbers down column A, a web link
// on E3.
void fill(EvalSheet& s) {
  s.put("B1", "a rather long text that B shows");
  s.put("C2", "an even longer text that column C holds");
  for (int r = 1; r <= 40; ++r) s.put(std::string(1, 'A').append(std::to_string(r)).c_str(), std::to_string(r * 7).c_str());
  const Rng e3{2, 2, 4, 0, 4, 0};
  addWebLinkToRange(s.ctx, &e3, "http://example.org/prices");
}

}  // namespace

// Clicks place the cursor and select a column or the sheet; the wheel moves three
// rows and with Shift a page; a double click on a heading edge fits the column, and
// every column of a whole-column selection; Ctrl+S writes it all, Ctrl+W ends the
// task with status 0 and the file free.
TEST(WorkWindow, ClicksWheelFitSaveAndClose) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("kvMouseWheelScroll : 1\n", fill);
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  ASSERT_GE(l.cols.size(), 5u);
  ASSERT_GE(l.rows.size(), 8u);
  const int head = (l.titleTop + l.gridTop) / 2;
  // C5: the cursor's box is drawn there, its inside left white.
  const Box c5 = l.cell(2, 4);
  t.at(c5.x + c5.w / 2, c5.y + c5.h / 2, "click 1");
  Picture p = t.shot("c5");
  ASSERT_GT(p.width, 0);
  bool top = false;
  for (int y = c5.y; y < c5.y + 4; ++y) top = top || p.black(c5.x + c5.w / 2, y);
  EXPECT_TRUE(top) << "cursor box top";
  EXPECT_FALSE(inverted(p, c5));
  EXPECT_EQ(lineAfter(t.save(), "Open Cell: "), "A:C5");
  // Heading D: the whole column, the cursor on D1.
  const Box d = l.cols[3];
  t.at(d.x + d.w / 2, head, "click 1");
  p = t.shot("columnD");
  for (int r = 1; r < 7; ++r) EXPECT_TRUE(inverted(p, l.cell(3, r))) << "D" << r + 1;
  EXPECT_FALSE(inverted(p, l.cell(2, 3)));
  EXPECT_EQ(lineAfter(t.save(), "Open Cell: "), "A:D1");
  // The corner: the whole sheet.
  t.at(l.gridLeft / 2, head, "click 1");
  p = t.shot("sheet");
  EXPECT_TRUE(inverted(p, l.cell(1, 3)));
  EXPECT_TRUE(inverted(p, l.cell(4, 6)));
  // The wheel: three rows; with Shift a page; back up.
  t.at(c5.x, c5.y, "click 5");
  EXPECT_EQ(lineAfter(t.save(), "Top Left: "), "A:A4");
  t.at(c5.x, c5.y, "keydown shift click 5 keyup shift");
  const int page = int(l.rows.size()) - 1;
  EXPECT_EQ(lineAfter(t.save(), "Top Left: "), "A:A" + std::to_string(4 + page));
  t.at(c5.x, c5.y, "click 4 click 4 click 4 click 4 click 4 click 4 click 4 click 4");
  EXPECT_EQ(lineAfter(t.save(), "Top Left: "), "A:A1");
  // Headings B and C selected, then a double click 3 pixels left of the edge right of
  // B: both fitted.
  const Box b = l.cols[1], c = l.cols[2];
  t.at(b.x + b.w / 2, head, "click 1");
  t.at(c.x + c.w / 2, head, "keydown shift click 1 keyup shift");
  const int edge = b.x + b.w - 1;
  t.at(edge - 3, head, "click --repeat 2 --delay 60 1");
  const std::string saved = t.save();
  const std::string widths = lineAfter(saved, "Column Widths: ");
  EXPECT_NE(widths.find("B:" + std::to_string(l.bestB) + " "), std::string::npos) << widths;
  EXPECT_NE(widths.find("C:" + std::to_string(l.bestC) + " "), std::string::npos) << widths;
  t.shot("fitted");
  // Ctrl+W: the task ends with 0 and leaves the file free.
  t.keys("ctrl+w");
  const int status = t.child.Wait(10);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  int readOnly = 0;
  EXPECT_EQ(AFTaskLockFile(t.book.c_str(), 7, &readOnly, 0), 0);
  EXPECT_EQ(readOnly, 0);
  AFTaskUnlockFile(t.book.c_str(), 7, 0);
}

// 4 pixels from an edge is no edge: the double click fits nothing and selects nothing
// either; with the wheel setting 0 the wheel does nothing; with the corner setting off
// a click on the corner selects nothing.
TEST(WorkWindow, SettingsAndNearMisses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("kvMouseWheelScroll : 0\n2095 : 1\n", fill);
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  const int head = (l.titleTop + l.gridTop) / 2;
  const Box b = l.cols[1];
  t.at(b.x + b.w - 1 - 4, head + 0, "click --repeat 2 --delay 60 1");
  const Box c5 = l.cell(2, 4);
  t.at(c5.x, c5.y, "click 5");
  t.at(l.gridLeft / 2, head, "click 1");
  const Picture p = t.shot("corner-off");
  EXPECT_FALSE(inverted(p, l.cell(3, 5)));
  const std::string saved = t.save();
  EXPECT_EQ(lineAfter(saved, "Top Left: "), "A:A1");
  EXPECT_EQ(lineAfter(saved, "Column Widths: ").find("B:" + std::to_string(l.bestB) + " "), std::string::npos);
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// The pointer resting on a cell with a web link shows the address in the hint
// window after half a second; moving over a column edge changes nothing else.
TEST(WorkWindow, HintOverALink) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", fill);
  ASSERT_FALSE(t.window.empty());
  const Box e3 = t.l.cell(4, 2);
  const std::string before = CommandOutput("xwininfo -root -children 2>/dev/null");
  t.at(e3.x + 10, e3.y + 5, "");
  t.at(e3.x + 12, e3.y + 6, "");
  usleep(900000);
  const std::string tree = CommandOutput("xwininfo -root -tree 2>/dev/null");
  // The hint sits 5 pixels below and right of the pointer, on the screen.
  const std::string info = CommandOutput("xwininfo -id " + t.window);
  auto field = [&](const char* label) {
    const size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::string(label).size());
  };
  const int ox = field("Absolute upper-left X:") + t.l.workX, oy = field("Absolute upper-left Y:") + t.l.workY;
  const std::string place = "+" + std::to_string(ox + e3.x + 12 + 5) + "+" + std::to_string(oy + e3.y + 6 + 5);
  EXPECT_NE(tree.find(place), std::string::npos) << place << "\n" << tree;
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}
