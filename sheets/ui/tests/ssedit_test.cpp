// Typing, keys, pointing, strokes and drags as a user gives them: kvhost run on a
// book under the test's X server, xdotool's keys and drags, the window read back
// and checked against the cells' rectangles, and the file Ctrl+S saves read back
// through the dump reader.
#include <gtest/gtest.h>

#include <cstring>

#include "cellput.h"
#include "dumpread.h"
#include "refstr.h"
#include "sheetstore.h"
#include "sswindows.h"
#include "winlayout.h"
#include "worktask.h"
#include "xclose.h"

namespace {

using namespace worktask;

void numbers(EvalSheet& s) {
  // The book shows both editors, whatever the profile of an earlier test left.
  s.ctx->curWin->showEditLine = s.ctx->curWin->showInCellEditLine = 1;
  s.put("B1", "10");
  s.put("B2", "20");
  s.put("B3", "30");
  s.put("E1", "a label");
  s.put("H1", "7");
}

// The book Ctrl+S wrote, read back by the dump reader.
struct Saved {
  EvalSheet d;
  explicit Saved(const std::string& path) { loaded = LoadPellum(d.ctx, path.c_str(), 0, 0, 0) == 0; }
  bool loaded = false;
  std::string entry(const char* a1) {
    char out[1200] = "";
    getEntryString(d.ctx, d.id(a1), out, sizeof out);
    return out;
  }
  double value(const char* a1) {
    const uint32_t id = d.id(a1);
    return id ? CellPtr(d.ctx, id)->value : -1;
  }
};

// Black pixels in a column band of a box (text drawn there).
int inkIn(const Picture& p, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += p.black(x, y);
  return n;
}

// The Edit menu's items below the menu bar: Undo, a separator, then Cut, Copy, Paste
// and Clear, each kMenuItemHeight apart.
constexpr int kMenuItemHeight = 21, kEditMenuUndoY = 38, kEditMenuCutY = 66;

// Opens the menu of the bar at x and chooses its item at y (window coordinates),
// the screen with the menu open kept as <pid>_ssedit_<shot>.png.
void chooseMenuItem(Task& t, int menuX, int itemY, const std::string& shot) {
  ASSERT_EQ(std::system(("xdotool mousemove --window " + t.window + " " + std::to_string(menuX) + " 10 click 1").c_str()), 0);
  usleep(500000);
  std::system(("xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng > " + ::testing::TempDir() +
               std::to_string(getpid()) + "_ssedit_" + shot + ".png").c_str());
  ASSERT_EQ(std::system(("xdotool mousemove --window " + t.window + " " + std::to_string(menuX + 10) + " " +
                         std::to_string(itemY) + " click 1").c_str()),
            0);
}

void clickCell(Task& t, int col, int row) {
  const Box b = t.l.cell(col, row);
  t.at(b.x + b.w / 2, b.y + b.h / 2, "click 1");
}

bool boxTop(const Picture& p, const Box& b) {
  for (int y = b.y; y < b.y + 4; ++y)
    if (p.black(b.x + b.w / 2, y)) return true;
  return false;
}

}  // namespace

// =1+2 and Return shows 3 right-aligned in A1 with the cursor box in A2; the arrows
// move the cursor, Shift+Down marks, Ctrl+S saves the formula with its value; Tab
// commits and moves right; Escape leaves the cell as it was.
TEST(EditWindow, TypeCommitMoveMarkSave) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers, "/tmp/ssedit_dbg.txt");
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  EXPECT_GT(l.titleTop, 10) << "the edit line's strip lies above the column titles";
  const Box a1 = l.cell(0, 0), a2 = l.cell(0, 1);
  t.at(a1.x + a1.w / 2, a1.y + a1.h / 2, "click 1");
  t.keys("equal 1 plus 2");
  Picture p = t.shotWhen("typing", [&](const Picture& q) { return inkIn(q, 0, q.width, 2, l.titleTop - 2) > 20; });
  // The text shows in the edit line's strip while it is typed.
  EXPECT_GT(inkIn(p, 0, p.width, 2, l.titleTop - 2), 20);
  t.keys("Return");
  p = t.shotWhen("committed", [&](const Picture& q) { return boxTop(q, a2); });
  EXPECT_GT(inkIn(p, a1.x + a1.w / 2, a1.x + a1.w - 2, a1.y + 2, a1.y + a1.h - 2), 3) << "3 on the right";
  EXPECT_EQ(inkIn(p, a1.x + 2, a1.x + a1.w / 2 - 4, a1.y + 3, a1.y + a1.h - 3), 0) << "nothing on the left";
  EXPECT_TRUE(boxTop(p, a2)) << "cursor box in A2";
  t.keys("Down Down Right");
  EXPECT_EQ(lineAfter(t.save(), "Open Cell: "), "A:B4");
  t.keys("shift+Down shift+Down");
  p = t.shotWhen("marked", [&](const Picture& q) { return inverted(q, l.cell(1, 5)); });
  EXPECT_TRUE(inverted(p, l.cell(1, 4)));
  EXPECT_TRUE(inverted(p, l.cell(1, 5)));
  EXPECT_FALSE(inverted(p, l.cell(1, 6)));
  EXPECT_FALSE(inverted(p, l.cell(2, 4)));
  {
    t.save();
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.entry("A1"), "=1+2");
    EXPECT_EQ(s.value("A1"), 3);
  }
  // Tab commits and moves right; Escape cancels.
  t.keys("x y Tab");
  std::string saved = t.save();
  EXPECT_EQ(lineAfter(saved, "Open Cell: "), "A:C4");
  t.keys("Left z Escape");
  saved = t.save();
  EXPECT_EQ(lineAfter(saved, "Open Cell: "), "A:B4");
  {
    Saved s(t.book);
    EXPECT_EQ(s.entry("B4"), "xy");
  }
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// The menu bar holds the module's commands: File > Save writes the entry, File > Print
// writes the PostScript file beside the book and says so on the status line under the
// scroll bar, File > Close ends the task (nothing is left unsaved, so nothing is asked).
TEST(EditWindow, TheMenuBarSavesPrintsAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  // The status line is the window's last rows.
  const auto statusInk = [](const Picture& p) { return inkIn(p, 0, p.width, p.height - 14, p.height); };
  EXPECT_EQ(statusInk(t.shot("status_before")), 0) << "nothing on the status line at the start";
  clickCell(t, 2, 0);
  t.keys("4 2 Return");
  const std::string before = fileText(t.book);
  auto choose = [&](int itemY) { chooseMenuItem(t, 20, itemY, "menu"); };
  choose(38);  // File > Save
  std::string text = before;
  for (int i = 0; i < 50 && text == before; ++i) {
    usleep(100000);
    text = fileText(t.book);
  }
  {
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.value("C1"), 42);
  }
  choose(80);  // File > Print
  const Picture printed = t.shotWhen("status_printed", [&](const Picture& p) { return statusInk(p) > 20; });
  EXPECT_GT(statusInk(printed), 20) << "the status line names the printed file";
  EXPECT_NE(fileText(t.book + ".ps").find("%!PS"), std::string::npos);
  choose(108);  // File > Close, below Save As, Print and a separator
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// Delete and BackSpace clear the cell under the cursor (in an entry BackSpace deletes
// a character); Ctrl+C and Ctrl+V copy it to another; the Edit menu holds Undo, Cut,
// Copy, Paste and Clear: its Cut and Paste move a cell, its Undo takes a Clear back.
// Each is read back from the file Ctrl+S writes.
TEST(EditWindow, ClearCopyAndPasteTheCursorCell) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  clickCell(t, 1, 0);
  t.keys("Delete");
  clickCell(t, 1, 1);
  t.keys("ctrl+c");
  clickCell(t, 3, 1);
  t.keys("ctrl+v");
  clickCell(t, 7, 0);
  t.keys("BackSpace");
  clickCell(t, 6, 0);
  t.keys("1 2 3 BackSpace Return");
  t.save();
  {
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.entry("B1"), "") << "Delete clears the cell";
    EXPECT_EQ(s.value("B2"), 20);
    EXPECT_EQ(s.value("D2"), 20) << "Ctrl+V pastes what Ctrl+C copied";
    EXPECT_EQ(s.entry("H1"), "") << "BackSpace clears the cell";
    EXPECT_EQ(s.value("G1"), 12) << "in an entry BackSpace deletes the character before the cursor";
  }
  // The Edit menu: Undo, a separator, then Cut, Copy, Paste and Clear.
  auto choose = [&](int itemY, const char* shot) {
    chooseMenuItem(t, 60, itemY, shot);
    usleep(500000);
  };
  clickCell(t, 1, 2);
  choose(kEditMenuCutY, "editmenu");
  clickCell(t, 5, 2);
  choose(kEditMenuCutY + 2 * kMenuItemHeight, "editmenu_paste");
  clickCell(t, 4, 0);
  choose(kEditMenuCutY + 3 * kMenuItemHeight, "editmenu_clear");
  t.save();
  {
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.entry("B3"), "") << "Cut moves the cell";
    EXPECT_EQ(s.value("F3"), 30) << "Paste puts it where the cursor is";
    EXPECT_EQ(s.entry("E1"), "") << "Clear empties the cell";
  }
  // Undo takes the last command back, as Ctrl+Z does: the cleared label returns.
  choose(kEditMenuUndoY, "editmenu_undo");
  t.save();
  {
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.entry("E1"), "a label") << "Undo brings the cleared cell back";
  }
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// A refused entry is told on the screen: the host's alert with the catalogue's text
// of the message; the cell stays in edit, so Escape leaves it as it was.
TEST(EditWindow, ARefusedFormulaIsToldInAnAlert) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  clickCell(t, 2, 0);
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + t.window + " type --delay 30 '=SUM(B1:B3)'").c_str()), 0);
  t.keys("Return");
  std::string alert;
  for (int i = 0; i < 50 && alert.empty(); ++i) {
    alert = CommandOutput("xdotool search --name '^Message$' 2>/dev/null | head -1");
    if (alert.empty()) usleep(100000);
  }
  while (!alert.empty() && (alert.back() == '\n' || alert.back() == ' ')) alert.pop_back();
  ASSERT_FALSE(alert.empty()) << "no alert shown";
  std::system(("xwd -silent -id " + alert + " | xwdtopnm 2>/dev/null | pnmtopng > " +
               ::testing::TempDir() + std::to_string(getpid()) + "_ssedit_alert.png").c_str());
  std::system(("xdotool windowfocus --sync " + alert + " key Return 2>/dev/null").c_str());
  // The edit line's buttons while the cell is in edit: a cross (ink in the middle and
  // towards all four corners of its ink's box) and a check, whatever fonts the
  // server has.
  const Picture p = t.shotWhen("buttons", [](const Picture&) { return true; });
  // The box of a button's ink inside its frame (rows and columns inked over most of
  // the button are its frame).
  auto box = [&](int x0, int x1, int* bx0, int* by0, int* bx1, int* by1) {
    const int y1 = t.l.titleTop;
    auto rowInk = [&](int y) {
      int n = 0;
      for (int x = x0; x < x1; ++x) n += p.black(x, y);
      return n;
    };
    auto colInk = [&](int x) {
      int n = 0;
      for (int y = 0; y < y1; ++y) n += p.black(x, y);
      return n;
    };
    *bx0 = *by0 = 1 << 20, *bx1 = *by1 = -1;
    for (int y = 0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (p.black(x, y) && rowInk(y) < (x1 - x0) * 7 / 10 && colInk(x) < y1 * 6 / 10)
          *bx0 = std::min(*bx0, x), *by0 = std::min(*by0, y), *bx1 = std::max(*bx1, x), *by1 = std::max(*by1, y);
    return *bx1 >= 0;
  };
  auto inkNear = [&](int x, int y) {
    for (int j = y - 1; j <= y + 1; ++j)
      for (int i = x - 1; i <= x + 1; ++i)
        if (p.black(i, j)) return true;
    return false;
  };
  int x0, y0, x1, y1;
  ASSERT_TRUE(box(t.l.cancelX, t.l.acceptX, &x0, &y0, &x1, &y1)) << "nothing in the cancel button";
  EXPECT_TRUE(inkNear((x0 + x1) / 2, (y0 + y1) / 2) && inkNear(x0, y0) && inkNear(x1, y0) && inkNear(x0, y1) &&
              inkNear(x1, y1))
      << "no cross";
  ASSERT_TRUE(box(t.l.acceptX, t.l.editTextX, &x0, &y0, &x1, &y1)) << "nothing in the accept button";
  EXPECT_TRUE(inkNear(x1, y0) && !inkNear(x0, y0) && !inkNear(x1, y1)) << "no check";
  t.keys("Escape");
  const std::string saved = t.save();
  EXPECT_EQ(saved.find("SUM"), std::string::npos) << "the refused entry is not in the sheet";
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// Ctrl+W or the window's close button with unsaved changes asks in the host's dialog:
// Cancel keeps the window, "Close without Saving" leaves the file as it was, Save
// writes the entry.
TEST(EditWindow, ClosingWithUnsavedChangesAsksWhatToDo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const std::string display = std::getenv("DISPLAY");
  const std::string shot = ::testing::TempDir() + std::to_string(getpid()) + "_ssedit_close.png";
  {
    Task t("", numbers);
    ASSERT_FALSE(t.window.empty());
    const std::string before = fileText(t.book);
    clickCell(t, 0, 0);
    t.keys("4 2 Return");
    t.keys("ctrl+w");
    ASSERT_TRUE(kvtesting::AnswerSaveChangesDialog(display, "Escape", shot)) << "no question asked";
    EXPECT_EQ(t.child.Wait(1), -1) << "cancelled, the window stays";
    t.keys("ctrl+w");
    ASSERT_TRUE(kvtesting::AnswerSaveChangesDialog(display, "alt+w", shot));
    EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
    EXPECT_EQ(fileText(t.book), before);
  }
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  clickCell(t, 0, 0);
  t.keys("4 2 Return");
  EXPECT_TRUE(kvtesting::SendDeleteWindow(display, std::stoul(t.window, nullptr, 0)));
  ASSERT_TRUE(kvtesting::AnswerSaveChangesDialog(display, "alt+s", shot));
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
  Saved s(t.book);
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(s.value("A1"), 42);
}

// The tab bar's "+" makes sheet B and shows it; the keys typed then go to its grid,
// and after a click on tab A and on a cell they go to A's. Ctrl+S saves all three
// cells.
TEST(EditWindow, KeysReachTheGridAfterTheTabBar) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  int width = 0, height = 0;
  const std::string geometry = CommandOutput("xdotool getwindowgeometry " + t.window);
  const size_t at = geometry.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << geometry;
  std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
  // The bar lies just above the work area: "+" 45 pixels from its right end, the first
  // tab at 85.
  const int barMiddle = -SS_TAB_BAR_PIXELS / 2;
  clickCell(t, 0, 0);
  t.keys("1 1 Return");
  t.at(width - 35 - t.l.workX, barMiddle, "click 1");
  usleep(500000);
  t.keys("2 2 Return");
  t.at(95 - t.l.workX, barMiddle, "click 1");
  usleep(500000);
  clickCell(t, 1, 0);
  t.keys("3 3 Return");
  t.save();
  Saved s(t.book);
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(s.value("A:A1"), 11);
  EXPECT_EQ(s.value("B:A1"), 22) << "typed on the new sheet";
  EXPECT_EQ(s.value("A:B1"), 33) << "typed after going back to sheet A";
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// A typed character beyond Latin-1 goes into the cell in its form of the suite's set:
// the euro sign as the character 128, the trade mark sign as 153, the em dash as
// "--", the curly quotes plain; an accented letter as itself. The grid draws the
// euro and trade mark signs from the Unicode face where its own font has no glyph for
// them, not as the font's empty box: a cell of one such sign holds ink inside its
// ink's outline.
TEST(EditWindow, TypedEuroDashQuotesAndAccentsTakeTheSuitesForms) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  clickCell(t, 0, 0);
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + t.window + " type --delay 40 'cost \u20ac5 \u2014 "
                         "\u201cok\u201d caf\u00e9 \u2122'").c_str()),
            0);
  t.keys("Return");
  for (const char* sign : {"\u20ac", "\u2122"}) {
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + t.window + " type --delay 40 '" + sign + "'").c_str()), 0);
    t.keys("Return");
  }
  const Picture p = t.shot("signs");
  for (int row : {1, 2}) {
    SCOPED_TRACE(row == 1 ? "euro" : "trade mark");
    const Box b = t.l.cell(0, row);
    int x0 = b.x + b.w, x1 = -1, y0 = b.y + b.h, y1 = -1;
    for (int y = b.y + 1; y < b.y + b.h - 1; ++y)
      for (int x = b.x + 1; x < b.x + b.w - 1; ++x)
        if (p.black(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, x0) << "the sign is drawn";
    // A box's ink is its outline alone: nothing inside it.
    int inside = 0;
    for (int y = y0 + 1; y < y1; ++y)
      for (int x = x0 + 1; x < x1; ++x) inside += p.black(x, y);
    EXPECT_GT(inside, 0) << "an empty box";
  }
  t.save();
  Saved s(t.book);
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(s.entry("A1"), "cost \x80" "5 -- ``ok'' caf\xe9 \x99");
  EXPECT_EQ(s.entry("A2"), "\x80");
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// Ctrl+S says on the status line, below the grid, what it saved: the book's path.
TEST(EditWindow, TheStatusLineSaysWhatCtrlSSaved) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  clickCell(t, 0, 0);
  t.keys("4 Return");
  // The status line: the shell's last rows, under the horizontal scroll bar; its
  // text's dark pixels.
  auto statusInk = [&](const Picture& p) {
    int n = 0;
    for (int y = std::max(0, p.height - 16); y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
        n += p.rgb[i] < 100 && p.rgb[i + 1] < 100 && p.rgb[i + 2] < 100;
      }
    return n;
  };
  const int before = statusInk(t.shot("before"));
  t.save();
  const Picture after = t.shotWhen("saved", [&](const Picture& q) { return statusInk(q) > before + 100; });
  const std::string png = ::testing::TempDir() + std::to_string(getpid()) + "_ssedit_saved.png";
  std::system(("xwd -silent -id " + t.window + " | xwdtopnm 2>/dev/null | pnmcut -top -20 | pnmtopng > " + png).c_str());
  EXPECT_GT(statusInk(after), before + 100) << "\"Saved\" and the path: " << png;
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// A save that fails, by Ctrl+S or by File > Save, is told in the host's alert, which
// names the book and why, as the other editors tell it: a book held read-only ("File
// not writable") and one whose file cannot take the book (a limit on the size of the
// files the task writes stands for a full disk). The book's file is left as it was.
TEST(EditWindow, AFailedSaveIsToldInAnAlertNamingTheBook) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const std::string display = std::getenv("DISPLAY");
  const struct {
    const char* name;
    const char* open;
    const char* shell;
  } cases[] = {{"readonly", "-r -f", ""}, {"toolarge", "-f", "ulimit -f 1; "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Task t("", numbers, "/dev/null", c.open, c.shell);
    ASSERT_FALSE(t.window.empty());
    const std::string before = fileText(t.book);
    clickCell(t, 0, 0);
    t.keys("5 Return");
    const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_ssedit_" + c.name;
    t.keys("ctrl+s");
    EXPECT_TRUE(kvtesting::AnswerDialog(display, "Message", {"key Return"}, shots + "_key_alert.png"))
        << "Ctrl+S: no alert";
    chooseMenuItem(t, 20, 38, std::string(c.name) + "_menu");  // File > Save
    EXPECT_TRUE(kvtesting::AnswerDialog(display, "Message", {"key Return"}, shots + "_menu_alert.png"))
        << "File > Save: no alert";
    EXPECT_EQ(fileText(t.book), before);
    EXPECT_EQ(t.child.Wait(1), -1) << "the window stays";
    t.keys("ctrl+w");
    ASSERT_TRUE(kvtesting::AnswerSaveChangesDialog(display, "alt+w", shots + "_close.png"));
    EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
  }
}

// = then Down inserts the full address of the cell below, a second Down replaces it,
// '.' then Down makes a range; a drag over B1:B3 after =SUM( inserts that range; a
// label never points.
TEST(EditWindow, Pointing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  const Box d1 = l.cell(3, 0);
  t.at(d1.x + d1.w / 2, d1.y + d1.h / 2, "click 1");
  t.keys("equal Down Return");
  t.keys("equal Down Down Return");
  t.keys("equal Down period Down Return");
  t.keys("equal S U M parenleft");
  const Box b1 = l.cell(1, 0), b3 = l.cell(1, 2);
  t.at(b1.x + b1.w / 2, b1.y + b1.h / 2, "mousedown 1");
  t.at(b3.x + b3.w / 2, b3.y + b3.h / 2 - 2, "");
  t.at(b3.x + b3.w / 2, b3.y + b3.h / 2, "mouseup 1");
  t.keys("parenright Return");
  // A label: Down commits it and moves.
  t.keys("a Down");
  t.save();
  Saved s(t.book);
  ASSERT_TRUE(s.loaded);
  // The references were inserted with their sheet, which the formula of the same
  // sheet keeps without it.
  EXPECT_EQ(s.entry("D1"), "=D2");
  EXPECT_EQ(s.entry("D2"), "=D4");
  EXPECT_EQ(s.entry("D3"), "=D4..D5");
  EXPECT_EQ(s.entry("D4"), "=SUM(B1..B3)");
  EXPECT_EQ(s.value("D4"), 60);
  EXPECT_EQ(s.entry("D5"), "a");
  EXPECT_EQ(lineAfter(fileText(t.book), "Open Cell: "), "A:D6");
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// Dragging B2 to D4 leaves one mark with the cursor in B2; a drag down the row titles
// from 5 to 9 marks those rows; a column edge dragged right widens the column in the
// picture and in the saved view; row edges stop at 6 and 200 points.
TEST(EditWindow, StrokesAndSizing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  const Box b2 = l.cell(1, 1), d4 = l.cell(3, 3);
  t.at(b2.x + b2.w / 2, b2.y + b2.h / 2, "mousedown 1");
  t.at(b2.x + b2.w / 2 + 30, b2.y + b2.h / 2 + 10, "");
  t.at(d4.x + d4.w / 2, d4.y + d4.h / 2, "mouseup 1");
  Picture p = t.shotWhen("dragged", [&](const Picture& q) { return inverted(q, l.cell(3, 3)); });
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) {
      if (c == 1 && r == 1) continue;
      EXPECT_TRUE(inverted(p, l.cell(c, r))) << c << "," << r;
    }
  EXPECT_FALSE(inverted(p, l.cell(4, 4)));
  EXPECT_FALSE(inverted(p, l.cell(0, 1)));
  EXPECT_EQ(lineAfter(t.save(), "Open Cell: "), "A:B2");
  // Rows 5 to 9 by their titles.
  const Box r5 = l.rows[4], r9 = l.rows[8];
  t.at(l.gridLeft / 2, r5.y + r5.h / 2, "mousedown 1");
  t.at(l.gridLeft / 2, r5.y + r5.h / 2 + 20, "");
  t.at(l.gridLeft / 2, r9.y + r9.h / 2, "mouseup 1");
  p = t.shotWhen("rows", [&](const Picture& q) { return inverted(q, l.cell(5, 8)); });
  for (int r = 4; r <= 8; ++r) EXPECT_TRUE(inverted(p, l.cell(5, r))) << r + 1;
  EXPECT_FALSE(inverted(p, l.cell(5, 9)));
  EXPECT_FALSE(inverted(p, l.cell(5, 3)));
  // The fill handle of H1 dragged down to H4 fills H2:H4 from H1.
  const Box h1 = l.cell(7, 0), h4 = l.cell(7, 3);
  t.at(h1.x + h1.w / 2, h1.y + h1.h / 2, "click 1");
  usleep(600000);  // no double click
  t.at(h1.x + h1.w - 2, h1.y + h1.h - 2, "mousedown 1");
  t.at(h1.x + h1.w - 2, h1.y + h1.h + 6, "");
  t.at(h4.x + h4.w / 2, h4.y + h4.h / 2, "mouseup 1");
  t.save();
  {
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_FALSE(s.entry("H4").empty());
    EXPECT_TRUE(s.entry("H5").empty());
    EXPECT_TRUE(s.entry("I1").empty());
  }
  // The edge right of B, 40 pixels right.
  const int head = (l.titleTop + l.gridTop) / 2;
  const Box b = l.cols[1];
  const int edge = b.x + b.w - 1;
  t.at(edge, head, "mousedown 1");
  t.at(edge + 20, head, "");
  t.at(edge + 40, head, "mouseup 1");
  std::string saved = t.save();
  p = t.shot("widened");
  const int charWidth = (l.cols[0].w - 3) / 10;
  const int want = (b.w - 1 + 40) / charWidth;
  EXPECT_NE(lineAfter(saved, "Column Widths: ").find("B:" + std::to_string(want) + " "), std::string::npos)
      << lineAfter(saved, "Column Widths: ");
  // The grid line right of B moved with the edge: the old place is white in row 1.
  EXPECT_FALSE(p.black(edge, l.gridTop + 4));
  // Row 3's bottom edge dragged far up stops at 6 points.
  const Box r3 = l.rows[2];
  t.at(l.gridLeft / 2, r3.y + r3.h - 1, "mousedown 1");
  t.at(l.gridLeft / 2, r3.y + r3.h - 8, "");
  t.at(l.gridLeft / 2, r3.y - 30, "mouseup 1");
  saved = t.save();
  {
    Saved s(t.book);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(getRowHeight(s.d.ctx, s.d.ctx->curWin->view, 2), 6);
  }
  t.shot("row3");
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// The in-cell editor lies over the open cell in its font and grows by whole columns
// up to the grid's edge; it hides while the cell is scrolled away and comes back with
// its text and cursor.
TEST(EditWindow, InCellEditor) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("kvMouseWheelScroll : 1\n", numbers);
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  const Box a5 = l.cell(0, 4), b5 = l.cell(1, 4), c5 = l.cell(2, 4);
  t.at(a5.x + a5.w / 2, a5.y + a5.h / 2, "click 1");
  t.keys("w");
  Picture p = t.shotWhen("incell-short", [&](const Picture& q) {
    return inkIn(q, a5.x + 2, a5.x + a5.w - 2, a5.y + 1, a5.y + a5.h - 1) > 3;
  });
  EXPECT_GT(inkIn(p, a5.x + 2, a5.x + a5.w - 2, a5.y + 1, a5.y + a5.h - 1), 3) << "the text over A5";
  EXPECT_EQ(inkIn(p, b5.x + 2, b5.x + b5.w - 2, b5.y + 2, b5.y + b5.h - 2), 0);
  // A text wider than A5 takes B5 as well, and no part of C5.
  t.keys("w w w w w w w w w");
  p = t.shotWhen("incell-long", [&](const Picture& q) {
    return inkIn(q, b5.x + 2, b5.x + b5.w - 2, b5.y + 1, b5.y + b5.h - 1) > 3;
  });
  EXPECT_GT(inkIn(p, b5.x + 2, b5.x + b5.w - 2, b5.y + 1, b5.y + b5.h - 1), 3) << "grown over B5";
  EXPECT_EQ(inkIn(p, c5.x + 3, c5.x + c5.w - 2, c5.y + 2, c5.y + c5.h - 2), 0) << "whole columns only";
  // Scrolled away (six rows) and back: hidden, then shown with its text.
  t.at(c5.x, c5.y, "click 5 click 5");
  p = t.shotWhen("incell-away", [&](const Picture& q) {
    return inkIn(q, 0 + l.gridLeft + 2, l.gridLeft + a5.w + b5.w, l.gridTop + 2, q.height - 20) == 0;
  });
  EXPECT_EQ(inkIn(p, 0 + l.gridLeft + 2, l.gridLeft + a5.w + b5.w, l.gridTop + 2, p.height - 20), 0)
      << "nothing of the editor on the grid";
  t.at(c5.x, c5.y, "click 4 click 4");
  p = t.shotWhen("incell-back", [&](const Picture& q) {
    return inkIn(q, b5.x + 2, b5.x + b5.w - 2, b5.y + 1, b5.y + b5.h - 1) > 3;
  });
  EXPECT_GT(inkIn(p, b5.x + 2, b5.x + b5.w - 2, b5.y + 1, b5.y + b5.h - 1), 3) << "back over B5";
  t.keys("x Return");
  // The accept button commits, the cancel button leaves the cell.
  t.keys("q");
  const int buttons = l.titleTop / 2;
  t.at((l.acceptX + l.editTextX) / 2, buttons, "click 1");
  usleep(600000);
  t.keys("Down r");
  t.at((l.cancelX + l.acceptX) / 2, buttons, "click 1");
  t.save();
  Saved s(t.book);
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(s.entry("A5"), "wwwwwwwwwwx");
  EXPECT_EQ(s.entry("A6"), "q");
  EXPECT_TRUE(s.entry("A7").empty());
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// A drag held 10 pixels right of the grid scrolls one column a step, the steps paced
// by the timer while the pointer stays there.
TEST(EditWindow, AutoScroll) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Task t("", numbers);
  ASSERT_FALSE(t.window.empty());
  const Layout& l = t.l;
  ASSERT_GT(l.workWidth, 0);
  const Box c3 = l.cell(2, 2);
  t.at(c3.x + c3.w / 2, c3.y + c3.h / 2, "mousedown 1");
  t.at(c3.x + c3.w / 2 + 20, c3.y + c3.h / 2, "");
  t.at(l.workWidth - 1 + 9, c3.y + c3.h / 2, "");
  t.at(l.workWidth - 1 + 10, c3.y + c3.h / 2, "");
  usleep(1000000);
  t.at(l.workWidth - 1 + 10, c3.y + c3.h / 2, "mouseup 1");
  const std::string top = lineAfter(t.save(), "Top Left: ");
  ASSERT_EQ(top.substr(0, 2), "A:");
  const char column = top.size() > 2 ? top[2] : 'A';
  // A step every 100 ms: at least five in the second held, at most about fifteen with
  // the motions before it.
  EXPECT_GE(column, 'F') << top;
  EXPECT_LE(column, 'R') << top;
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}
