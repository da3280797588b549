// The word processor's task window under the real host program on a private X
// server: its size, real typing and Ctrl+S read back by the WordPerfect peer, the
// window's picture against a fresh start on the saved file, and the wheel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "layoutfixture.h"
#include "wpscreen.h"
#include "xclose.h"

#include "cvtstate.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvvalue.h"
#include "mlread.h"
#include "wplink.h"
#include "wputils.h"
#include "wpvars.h"

namespace {

using namespace wpscreen;

std::string slurpFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A document of the folder that plaindoc makes of the line given: its path.
std::string lineDoc(const Dir& d, const std::string& name, const std::string& line) {
  std::ofstream(d.file(name + ".txt")) << line << "\n";
  EXPECT_EQ(std::system((std::string(KV_BIN_DIR) + "/plaindoc " + q(d.file(name + ".txt")) + " " + q(d.file(name + ".kw")) +
                         " -p").c_str()),
            0);
  return d.file(name + ".kw");
}

// The licence text as a document of several pages, which plaindoc makes: its path.
std::string licenceDoc(const Dir& d, const std::string& name) {
  EXPECT_EQ(std::system((std::string(KV_BIN_DIR) + "/plaindoc /usr/share/common-licenses/GPL-3 " + q(d.file(name)) +
                         " -p >/dev/null 2>&1").c_str()),
            0);
  return d.file(name);
}

// A document that stores its window size (8000 by 6000 mils), written in the process.
class StoredSize : public LayoutTest {
 public:
  void TestBody() override {}
  void write(const std::string& path) {
    SetUpTestSuite();
    SetUp();
    readFlow(para("A window of its own size."));
    KelData size = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 8000), 1, 6000);
    WpSetDocVar(wp, "DocWindowSize$", size);
    KvFreeData(size);
    KelData type = KvMakeIntData(1);
    WpSetDocVar(wp, "DocWindowAttrType@", type);
    KvFreeData(type);
    ASSERT_EQ(WpWriteDocToPath(wp, path.c_str()), 0);
    TearDown();
  }
};

TEST_F(WindowTest, TheWindowTakesTheGivenStoredOrScreenLimitedSize) {
  Dir d;
  StoredSize().write(d.file("sized.kw"));
  kvtesting::PrivateXServer small({"-screen", "0", "800x600x24"});
  ASSERT_FALSE(small.display().empty());
  std::ofstream(d.file("wide.txt")) << "5276 : 0 0 12000 9000\n";
  struct Case {
    std::string display, options, profile;
    int width, height;
  };
  const Case cases[] = {
      {server->display(), "-w12000 -h8000 -c " + q(d.file("a.kw")), "", 900, 600},
      // On an 800 by 600 screen: the default 9500 by 11000 mils keep their width and
      // lose the height beyond the screen's less 125 pixels; the profile's 12000 mils
      // wide are limited to the screen's width.
      {small.display(), "-c " + q(d.file("b.kw")), "", 712, 475},
      {small.display(), "-c " + q(d.file("b.kw")), d.file("wide.txt"), 800, 475},
      {server->display(), "-v " + q(d.file("sized.kw")), "", 600, 450},
      {server->display(), "-w12000 -v " + q(d.file("sized.kw")), "", 900, 825},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string title = std::string(1, 'T').append(std::to_string(++n));
    Task task(c.display, "-T " + title + " " + c.options, title, c.profile);
    ASSERT_TRUE(task.shown()) << c.options;
    int w = 0, h = 0;
    for (int i = 0; i < 20 && (w != c.width || h != c.height); ++i) {
      task.workArea(&w, &h);
      if (w != c.width || h != c.height) usleep(100000);
    }
    EXPECT_EQ(w, c.width) << c.options;
    EXPECT_EQ(h, c.height) << c.options;
  }
}

// The text of a saved document of the folder as the WordPerfect peer reads it: the
// document through the kit into WordPerfect, and wpd2text on that.
std::string peerText(const Dir& d, const std::string& name) {
  std::filesystem::create_directories(d.file("mods"));
  for (const char* p : {"fromkv4", "towp6"})
    if (!std::filesystem::exists(d.file(std::string("mods/") + p)))
      std::filesystem::create_symlink(std::string(KV_BIN_DIR) + "/" + p, d.file(std::string("mods/") + p));
  EXPECT_EQ(std::system(("cd " + q(d.path) + " && " + KV_BIN_DIR + "/convdriver -p mods -im fromkv4 -om towp6 " + q(name) +
                         " >/dev/null 2>&1").c_str()),
            0);
  return run("wpd2text " + q(d.file(name + ".doc")));
}

TEST_F(WindowTest, TypedTextIsSavedWithCtrlSAndShownAsAFreshStartShowsIt) {
  Dir d;
  const std::string doc = d.file("typed.kw");
  Picture typed;
  {
    Task task(server->display(), "-T Typing -w8000 -h4000 -c " + q(doc), "Typing");
    ASSERT_TRUE(task.shown());
    task.settled();
    task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Hello world'");
    task.x("xdotool key --window " + task.top() + " ctrl+s");
    for (int i = 0; i < 50 && !std::filesystem::exists(doc); ++i) usleep(100000);
    ASSERT_TRUE(std::filesystem::exists(doc));
    typed = task.settled();
    task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_typed.png");
  }
  // The WordPerfect peer reads the saved text back.
  EXPECT_NE(peerText(d, "typed.kw").find("Hello world"), std::string::npos);

  // A fresh start on the saved file shows the same page; only the cursor, at the
  // text's end in one and at its start in the other, differs.
  Task again(server->display(), "-T Again -w8000 -h4000 -v " + q(doc), "Again");
  ASSERT_TRUE(again.shown());
  const Picture fresh = again.settled();
  again.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_fresh.png");
  ASSERT_EQ(fresh.width, typed.width);
  const int diff = differing(typed, fresh);
  EXPECT_GE(diff, 0);
  EXPECT_LT(diff, 2 * 3 * 30) << "pictures differ beyond the two cursors";
  int ink = 0;
  for (size_t i = 0; i < fresh.rgb.size(); i += 3) ink += fresh.rgb[i] == 0 && fresh.rgb[i + 1] == 0;
  EXPECT_GT(ink, 40);  // the text is drawn
}

// A typed character beyond Latin-1 takes its form in the suite's set, as imported
// text does: the euro sign the character 128 (written "^ia"), the trade mark sign 153
// ("^jj"), the em dash "--", the curly quotes their plain forms; an accented letter
// is itself.
TEST_F(WindowTest, TypedEuroDashQuotesAndAccentsTakeTheSuitesForms) {
  Dir d;
  const std::string doc = d.file("euro.kw");
  Task task(server->display(), "-T Euro -w8000 -h4000 -c " + q(doc), "Euro");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() +
         " type --delay 40 'cost \u20ac5 \u2014 \u201cok\u201d caf\u00e9 \u2122'");
  task.x("xdotool key --window " + task.top() + " ctrl+s");
  std::string saved;
  for (int i = 0; i < 50 && saved.find("<end_document>") == std::string::npos; ++i) {
    usleep(100000);
    saved = slurpFile(doc);
  }
  task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_euro.png");
  EXPECT_NE(saved.find("<text \"cost ^ia5 -- ``ok'' caf^oj ^jj\">"), std::string::npos) << saved;
  // The WordPerfect peer reads a euro sign, the plain forms and the accent back.
  const std::string peer = peerText(d, "euro.kw");
  EXPECT_NE(peer.find("cost \xE2\x82"), std::string::npos) << peer;
  EXPECT_NE(peer.find("5 -- ``ok'' caf\xC3\xA9"), std::string::npos) << peer;
}

TEST_F(WindowTest, AResizedWindowIsDrawnAgainAtItsNewSize) {
  Dir d;
  const std::string doc = licenceDoc(d, "resized.kw");
  Task task(server->display(), "-T Resized -w8000 -h4000 -v " + q(doc), "Resized");
  ASSERT_TRUE(task.shown());
  task.settled();
  // The shell is the work area with the bars around it: what they take stays.
  int w = 0, h = 0, shellW = 0, shellH = 0;
  task.workArea(&w, &h);
  std::sscanf(task.x("xwininfo -id " + task.top() + " | grep -E 'Width|Height' | tr -dc '0-9\\n' | paste -sd' '").c_str(),
              "%d %d", &shellW, &shellH);
  ASSERT_GT(shellW, w);
  task.x("xdotool windowsize --sync " + task.top() + " " + std::to_string(800 + shellW - w) + " " +
         std::to_string(500 + shellH - h));
  for (int i = 0; i < 30 && (w != 800 || h != 500); ++i) {
    task.workArea(&w, &h);
    usleep(100000);
  }
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 500);
  const Picture p = task.settled();
  ASSERT_EQ(p.width, 800);
  // The band the window gained at its bottom shows text of the page, not an empty
  // area.
  int ink = 0;
  for (int y = 320; y < 500; ++y)
    for (int x = 0; x < 800; ++x) {
      const size_t i = (size_t(y) * 800 + size_t(x)) * 3;
      ink += p.rgb[i] == 0 && p.rgb[i + 1] == 0 && p.rgb[i + 2] == 0;
    }
  EXPECT_GT(ink, 100);
}

TEST_F(WindowTest, TheWheelScrollsOnlyWithTheProfileKey) {
  Dir d;
  const std::string doc = licenceDoc(d, "long.kw");
  std::ofstream(d.file("on.txt")) << "kvMouseWheelScroll : 1\n";
  std::ofstream(d.file("off.txt")) << "wpFast : 0\n";
  for (bool on : {false, true}) {
    const std::string title = on ? "WheelOn" : "WheelOff";
    Task task(server->display(), "-T " + title + " -w8000 -h6000 -v " + q(doc), title,
              d.file(on ? "on.txt" : "off.txt"));
    ASSERT_TRUE(task.shown());
    const Picture before = task.settled();
    task.x("xdotool mousemove --window " + task.top() + " 200 200 click 5");
    const Picture after = task.settled();
    if (on)
      EXPECT_GT(differing(before, after), 1000) << "the view did not move";
    else
      EXPECT_EQ(differing(before, after), 0);
  }
}

}  // namespace

namespace {

// The popup windows of the root that the task's window is not: the menus shown.
std::vector<std::string> popups(const Task& task) {
  std::vector<std::string> ids;
  std::istringstream tree(task.x("xwininfo -root -children"));
  for (std::string line; std::getline(tree, line);) {
    const size_t id = line.find("0x");
    int w = 0, h = 0, px = 0, py = 0;
    const size_t geo = line.rfind(")  ");
    if (id == std::string::npos || geo == std::string::npos) continue;
    if (std::sscanf(line.c_str() + geo + 1, " %dx%d+%d+%d", &w, &h, &px, &py) != 4 || w < 40 || h < 40) continue;
    const std::string window = line.substr(id, line.find(' ', id) - id);
    if (std::stoul(window, nullptr, 16) != std::stoul(task.top()) &&
        task.x("xwininfo -id " + window).find("IsViewable") != std::string::npos)
      ids.push_back(window);
  }
  return ids;
}

}  // namespace

// End and Right stop in front of the last paragraph mark: what is typed there joins
// the last paragraph, and each BackSpace deletes the character before the cursor.
TEST_F(WindowTest, EndStaysInTheLastParagraphAndBackSpaceDeletesEachTime) {
  Dir d;
  const std::string doc = lineDoc(d, "end", "Hello world");
  Task task(server->display(), "-T EndKey -w8000 -h4000 -v " + q(doc), "EndKey");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " key End Right Right");
  task.x("xdotool type --delay 20 'xxxxxxxx'");
  for (int i = 0; i < 8; ++i) task.x("xdotool key --delay 20 BackSpace");
  task.x("xdotool type --delay 20 'Tail'");
  task.x("xdotool key --delay 20 BackSpace");
  task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_end.png");
  task.x("xdotool key ctrl+s");
  std::string text;
  for (int i = 0; i < 50 && text.find("Tai") == std::string::npos; ++i) {
    usleep(100000);
    std::ifstream in(doc);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t typed = text.find("Tai\">");
  ASSERT_NE(typed, std::string::npos) << text;
  EXPECT_EQ(text.find("xxxxxxx"), std::string::npos) << text;
  // The typed text is followed by the paragraph mark, not by the section alone.
  EXPECT_EQ(text.compare(typed, 15, "Tai\">\n<para \"No"), 0) << text.substr(typed);
  const std::string peer = peerText(d, "end.kw");
  EXPECT_NE(peer.find("Hello world Tai"), std::string::npos) << peer;
}

// End takes the view to the last page with the cursor, and Home back to the first,
// as every other motion key brings the cursor into view; also right after a save,
// which keeps the view where it is and leaves the next move to say where it goes.
TEST_F(WindowTest, EndAndHomeTakeTheViewWithTheCursor) {
  Dir d;
  const std::string doc = licenceDoc(d, "long.kw");
  Task task(server->display(), "-T EndView -w8000 -h6000 -v " + q(doc), "EndView");
  ASSERT_TRUE(task.shown());
  const Picture start = task.settled();
  const auto saved = [&] {
    const auto before = std::filesystem::last_write_time(doc);
    task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 x");
    task.x("xdotool key --delay 20 BackSpace ctrl+s");
    for (int i = 0; i < 50 && std::filesystem::last_write_time(doc) == before; ++i) usleep(100000);
    task.settled();
  };
  saved();
  task.x("xdotool key End");
  const Picture end = task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_endview.png");
  EXPECT_GT(differing(start, end), 1000) << "the view stayed on the first page";
  saved();
  task.x("xdotool key Home");
  const Picture home = task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_homeview.png");
  EXPECT_LT(differing(start, home), 2 * 3 * 30) << "Home did not bring the first page back";
}

// A word cut in the middle of a line leaves the line drawn as a fresh start on the
// saved text draws it, and so do the cut's undo and redo: the copy a cut makes puts
// no seam into the text after the cursor.
TEST_F(WindowTest, ACutAndItsUndoAndRedoLeaveTheLineAsAFreshStartDrawsIt) {
  Dir d;
  const std::string doc = licenceDoc(d, "cut.kw");
  Picture cut, redone;
  {
    Task task(server->display(), "-T CutLine -w8000 -h4000 -v " + q(doc), "CutLine");
    ASSERT_TRUE(task.shown());
    task.settled();
    std::string keys = " key --delay 20 Down Down Down Down";
    for (int i = 0; i < 10; ++i) keys += " Right";
    for (int i = 0; i < 6; ++i) keys += " shift+Right";
    task.x("xdotool windowfocus --sync " + task.top() + keys + " ctrl+x");
    cut = task.settled();
    task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_cut.png");
    task.x("xdotool key --delay 20 ctrl+z ctrl+y");
    redone = task.settled();
    const auto before = std::filesystem::last_write_time(doc);
    task.x("xdotool key ctrl+s");
    for (int i = 0; i < 50 && std::filesystem::last_write_time(doc) == before; ++i) usleep(100000);
  }
  // The saved text, its continued lines joined, has the word cut.
  std::string saved = slurpFile(doc);
  for (size_t at; (at = saved.find("\\\n ")) != std::string::npos;) saved.erase(at, 3);
  EXPECT_NE(saved.find("The GNU l Public License"), std::string::npos) << saved.substr(0, 2000);
  Task again(server->display(), "-T CutAgain -w8000 -h4000 -v " + q(doc), "CutAgain");
  ASSERT_TRUE(again.shown());
  const Picture fresh = again.settled();
  again.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_cutfresh.png");
  // Only the two cursors differ.
  EXPECT_LT(differing(cut, fresh), 2 * 3 * 30) << "the cut line differs from a fresh start's";
  EXPECT_LT(differing(redone, fresh), 2 * 3 * 30) << "the redone cut's line differs from a fresh start's";
}

// A document of the flow given whose picture "g1" is a black inch square.
void writeSquareDoc(const std::string& path, const std::string& flow) {
  std::ofstream(path) << "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                         "<style \"Normal\" face:\"Times\" size:12>\n<end_styles>\n<start_flow>\n"
                      << flow
                      << "<end_flow>\n<graphics \"g1\">\n<start_data Corvex>\n"
                         "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nPICTURE\n.RECT AT (0,0)\n"
                         " BACKFILL <1 0 5 1000 0 0 0>\n PNTS (0,0)(1000,0)(1000,1000)(0,1000)(0,0)\nEND PICTURE\n"
                         "*END GRAPHICS\n<end_data>\n<end_document>\n*END RIVAD\n";
}

// A copy that holds a picture is offered as a graphics document that holds the
// picture where the page shows it, below the text before it.
TEST_F(WindowTest, ACopiedPictureIsInTheClipboardsGraphicsDocument) {
  Dir d;
  const std::string doc = d.file("pic.kw");
  writeSquareDoc(doc, "<text \"Before the picture.\">\n<para \"Normal\">\n<picture \"g1\" width:1000 height:1000>\n"
                      "<para \"Normal\">\n<text \"After it.\">\n<para \"Normal\">\n");
  Task task(server->display(), "-T CopyPicture -w8000 -h6000 -v " + q(doc), "CopyPicture");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " key --delay 20 shift+Down shift+Down shift+Down ctrl+c");
  task.settled();
  const std::string clip = d.file("clip.gr");
  task.x("timeout 30 xclip -o -selection clipboard -t _KV_GR_FILE > " + q(clip));
  task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_copypicture.png");
  const std::string text = slurpFile(clip);
  GE ge{};
  auto st = std::make_unique<CvtState>();
  mlInit(&ge, st.get());
  st->fileName = nullptr;
  st->inSize = int(text.size());
  ASSERT_EQ(grRead(&ge, st.get(), text.c_str(), 0), 0) << text;
  thing* rect = nullptr;
  thing* before = nullptr;
  std::function<void(thing*)> walk = [&](thing* t) {
    if (t->kind == RECTANGLE) rect = t;
    if (t->kind == TEXTBOX) before = before ? before : t;
    if (t->kind == GROUP)
      for (int i = 0; i < static_cast<GroupData*>(t->data)->count; ++i) walk(static_cast<GroupData*>(t->data)->members[i]);
  };
  walk(ge.paintList);
  ASSERT_NE(rect, nullptr) << text;
  ASSERT_NE(before, nullptr) << text;
  // The picture's inch square stands at the text's left edge, below its line.
  EXPECT_EQ(rect->extent.right - rect->extent.left, 1000) << text;
  EXPECT_EQ(rect->extent.left, before->extent.left) << text;
  EXPECT_GT(rect->extent.top, before->extent.top) << text;
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, st.get());
}

// The left edge, top and bottom rows of the first block of rows of a picture that
// hold a black run at least 40 pixels wide: the inch square (the page's foot is a
// black line further down); false when there is none.
bool blackSquare(const Picture& p, int* left, int* top, int* bottom) {
  *top = -1;
  for (int y = 0; y < p.height; ++y) {
    int found = -1;
    for (int x = 0, run = 0; x < p.width && found < 0; ++x) {
      const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      run = p.rgb.compare(i, 3, std::string(3, '\0')) == 0 ? run + 1 : 0;
      if (run >= 40) found = x - run + 1;
    }
    if (found < 0 && *top >= 0) break;
    if (found < 0) continue;
    if (*top < 0) *top = y, *left = found;
    *bottom = y;
  }
  return *top >= 0;
}

// An inline picture first shown by a key's command (Page Down, pages into the
// document) stays drawn when letters are typed just before it, as the line moves it
// right.
TEST_F(WindowTest, AnInlinePictureFirstShownByPageDownStaysDrawnAfterTypingBeforeIt) {
  Dir d;
  const std::string doc = d.file("inline.kw");
  std::string filler;
  for (int i = 0; i < 120; ++i) filler += "<text \"Filler paragraph " + std::to_string(i) + ".\">\n<para \"Normal\">\n";
  writeSquareDoc(doc, filler + "<text \"An inline picture\">\n<picture \"g1\" width:1000 height:1000>\n"
                               "<text \" inside this line of text.\">\n<para \"Normal\">\n<text \"After it.\">\n"
                               "<para \"Normal\">\n");
  Task task(server->display(), "-T Inline -w8000 -h6000 -v " + q(doc), "Inline");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " key --delay 100 Next Next Next Next Next");
  int left = 0, top = 0, bottom = 0;
  ASSERT_TRUE(blackSquare(task.settled(), &left, &top, &bottom)) << "the picture is not in the window";
  // A click just before the picture, at the foot of its line, in screen
  // coordinates from the work area's place.
  int w = 0, h = 0, ax = 0, ay = 0;
  const std::string where = task.x("xwininfo -id " + task.workArea(&w, &h));
  const size_t absX = where.find("Absolute upper-left X:"), absY = where.find("Absolute upper-left Y:");
  ASSERT_NE(absY, std::string::npos) << where;
  ax = std::atoi(where.c_str() + absX + 22), ay = std::atoi(where.c_str() + absY + 22);
  task.x("xdotool mousemove " + std::to_string(ax + left - 1) + " " + std::to_string(ay + bottom - 2) + " click 1");
  task.settled();
  task.x("xdotool type --delay 150 abc");
  const Picture after = task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_inline.png");
  int left2 = 0, top2 = 0, bottom2 = 0;
  ASSERT_TRUE(blackSquare(after, &left2, &top2, &bottom2)) << "the picture went from the window";
  EXPECT_EQ(top2, top) << "the picture went from the window";
  EXPECT_EQ(bottom2, bottom) << "the picture went from the window";
  EXPECT_GT(left2, left) << "the picture stands after the typed letters";
}

// In a new document, eight letters typed as fast as the keys come and eight
// BackSpaces leave nothing of them: each BackSpace deletes the letter before the
// cursor, and what is typed next is all the text.
TEST_F(WindowTest, FastTypingAndAsManyBackSpacesInANewDocumentLeaveNothing) {
  Dir d;
  const std::string doc = d.file("fast.kw");
  Task task(server->display(), "-T Fast -w8000 -h4000 -c " + q(doc), "Fast");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 0 xxxxxxxx");
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += " BackSpace";
  task.x("xdotool key --delay 0" + keys);
  task.x("xdotool type --delay 0 ok");
  task.settled();
  task.x("xdotool key ctrl+s");
  for (int i = 0; i < 50 && slurpFile(doc).find("<end_document>") == std::string::npos; ++i) usleep(100000);
  const std::string text = slurpFile(doc);
  ASSERT_NE(text.find("<end_document>"), std::string::npos);
  // "ok" is the document's one text.
  const size_t ok = text.find("<text \"ok\">");
  EXPECT_NE(ok, std::string::npos) << text;
  EXPECT_EQ(text.find("<text"), ok) << text;
  EXPECT_EQ(text.rfind("<text"), ok) << text;
}

// Closing the window with unsaved changes asks in the host's dialog: Cancel keeps the
// window and the changes, "Close without Saving" ends the task with the file as it
// was, Save writes the changes and ends it.
TEST_F(WindowTest, ClosingWithUnsavedChangesAsksWhatToDo) {
  Dir d;
  auto close = [&](Task& task, const char* key) {
    EXPECT_TRUE(kvtesting::SendDeleteWindow(server->display(), std::stoul(task.top(), nullptr, 0)));
    EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(server->display(), key,
                                                   ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_close.png"))
        << "no question asked";
  };
  // A new document with the words typed into it, then the steps on its window.
  auto session = [&](const std::string& path, const char* words, const std::function<void(Task&)>& steps) {
    Task task(server->display(), "-T Closing -w8000 -h4000 -c " + q(path), "Closing");
    ASSERT_TRUE(task.shown());
    task.settled();
    task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 " + q(words));
    task.settled();
    steps(task);
  };
  const std::string kept = d.file("kept.kw"), saved = d.file("saved.kw");
  session(kept, "Not yet saved", [&](Task& task) {
    close(task, "Escape");
    EXPECT_EQ(task.exitStatus(1), -1) << "cancelled, the window stays";
    close(task, "alt+w");
    EXPECT_EQ(task.exitStatus(10), 0);
  });
  EXPECT_FALSE(std::filesystem::exists(kept));
  session(saved, "Saved on close", [&](Task& task) {
    close(task, "alt+s");
    EXPECT_EQ(task.exitStatus(10), 0);
  });
  std::ifstream in(saved);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("Saved on close"), std::string::npos);
}

TEST_F(WindowTest, FileSaveFromTheMenuBarWritesTheDocument) {
  Dir d;
  const std::string doc = d.file("menu.kw");
  Task task(server->display(), "-T MenuSave -w8000 -h4000 -c " + q(doc), "MenuSave");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Saved from the menu'");
  task.settled();
  ASSERT_FALSE(std::filesystem::exists(doc));
  // File is the bar's first menu, Save its first item.
  task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 30 40 click 1");
  // The file is there once the task begins writing it: read it until it is whole.
  std::string text;
  for (int i = 0; i < 50 && text.find("Saved from the menu") == std::string::npos; ++i) {
    usleep(100000);
    std::ifstream in(doc);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(std::filesystem::exists(doc));
  EXPECT_NE(text.find("Saved from the menu"), std::string::npos);
}

// File > Save As asks for a name in the host's dialog: Escape saves nothing; a name
// typed saves the document there, leaves the old file as it was, and the window is
// then the new file's (its title, and the next Ctrl+S writes there).
TEST_F(WindowTest, SaveAsFromTheFileMenuSavesUnderTheTypedName) {
  Dir d;
  const std::string doc = lineDoc(d, "first", "First words");
  const std::string renamed = d.file("under a new name.kw");
  const std::string before = slurpFile(doc);
  Task task(server->display(), "-w8000 -h4000 -v " + q(doc), doc);
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Typed '");
  task.settled();
  auto saveAs = [&](const std::vector<std::string>& steps) {
    task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
    usleep(500000);
    task.x("xdotool mousemove --window " + task.top() + " 30 58 click 1");
    return kvtesting::AnswerDialog(server->display(), "Save As", steps,
                                   ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_saveas.png");
  };
  ASSERT_TRUE(saveAs({"key Escape"})) << "no name asked";
  task.settled();
  EXPECT_FALSE(std::filesystem::exists(renamed));
  ASSERT_TRUE(saveAs({"type --delay 10 " + q(renamed), "key Return"}));
  for (int i = 0; i < 50 && slurpFile(renamed).find("Typed First words") == std::string::npos; ++i) usleep(100000);
  EXPECT_EQ(slurpFile(doc), before) << "the old file is left as it was";
  // The saved file reads back whole, and the window is now the new file's.
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/docresave " + q(renamed) + " " + q(d.file("back.kw"))).c_str()), 0);
  EXPECT_NE(slurpFile(d.file("back.kw")).find("Typed First words"), std::string::npos) << slurpFile(renamed);
  EXPECT_EQ(task.x("xdotool getwindowname " + task.top()), renamed + "\n");
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'More '");
  task.x("xdotool key ctrl+s");
  for (int i = 0; i < 50 && slurpFile(renamed).find("More Typed") == std::string::npos; ++i) usleep(100000);
  EXPECT_NE(slurpFile(renamed).find("Typed More First words"), std::string::npos) << slurpFile(renamed);
  EXPECT_EQ(slurpFile(doc), before);
  // A name without a folder goes beside the document; a file there is replaced only
  // when the user says so: No leaves it, and the window keeps its name.
  const std::string other = lineDoc(d, "other", "Another document"), otherBefore = slurpFile(other);
  ASSERT_TRUE(saveAs({"type --delay 10 other.kw", "key Return"}));
  EXPECT_TRUE(kvtesting::AnswerDialog(server->display(), "Save As", {"key Escape"},
                                      ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_replace.png"))
      << "no question before replacing";
  task.settled();
  EXPECT_EQ(slurpFile(other), otherBefore);
  EXPECT_EQ(task.x("xdotool getwindowname " + task.top()), renamed + "\n");
}

// Save As to a folder that is not there writes nothing and says so in an alert, as
// a failed Ctrl+S does; the window keeps the document's name and its edits.
TEST_F(WindowTest, SaveAsToAMissingFolderIsToldInAnAlert) {
  Dir d;
  const std::string doc = lineDoc(d, "stays", "Words kept");
  const std::string before = slurpFile(doc), missing = d.file("no such folder/x.kw");
  Task task(server->display(), "-w8000 -h4000 -v " + q(doc), doc);
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Typed '");
  task.settled();
  task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 30 58 click 1");
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_";
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Save As", {"type --delay 10 " + q(missing), "key Return"},
                                      shots + "missing_saveas.png"));
  EXPECT_TRUE(kvtesting::AnswerDialog(server->display(), "Message", {"key Return"}, shots + "missing_alert.png"))
      << "no alert";
  task.settled();
  EXPECT_FALSE(std::filesystem::exists(d.file("no such folder")));
  EXPECT_EQ(slurpFile(doc), before);
  EXPECT_EQ(task.x("xdotool getwindowname " + task.top()), doc + "\n");
  // The edits are still the document's: Ctrl+S writes them to its own file.
  task.x("xdotool key --window " + task.top() + " ctrl+s");
  for (int i = 0; i < 50 && slurpFile(doc).find("Typed Words kept") == std::string::npos; ++i) usleep(100000);
  EXPECT_NE(slurpFile(doc).find("Typed Words kept"), std::string::npos);
}

// A file without a document's header is read as plain text, titled "(ASCII) ", and
// Ctrl+S writes it back as the lines typed. A file that is not text (NUL and control
// bytes, here a picture's) is never written over: the save is refused in an alert
// naming the file, its bytes stay, and Save As keeps the edits under a new name.
TEST_F(WindowTest, PlainTextIsSavedAsTextAndAFileThatIsNotTextIsNotWrittenOver) {
  Dir d;
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_";
  // The title as xdotool's pattern finds it.
  const auto ascii = [](const std::string& path) { return "\\(ASCII\\) " + path; };
  const std::string txt = d.file("two lines.txt");
  std::ofstream(txt) << "First line\nSecond line\n";
  {
    Task task(server->display(), "-w8000 -h4000 -v " + q(txt), ascii(txt));
    ASSERT_TRUE(task.shown()) << "no window titled (ASCII) " << txt;
    task.settled();
    task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Typed '");
    task.x("xdotool key --window " + task.top() + " ctrl+s");
    const std::string saved = "Typed First line\nSecond line\n";
    for (int i = 0; i < 50 && slurpFile(txt) != saved; ++i) usleep(100000);
    EXPECT_EQ(slurpFile(txt), saved);
    task.settled();
    task.grab(shots + "plain_saved.png");
  }
  const std::string bin = d.file("red.png"), renamed = d.file("kept.txt");
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x04\0\0\0\x04\x08\x02\0\0\0&\x93\t)", 33);
  std::ofstream(bin, std::ios::binary) << bytes;
  Task task(server->display(), "-w8000 -h4000 -v " + q(bin), ascii(bin));
  ASSERT_TRUE(task.shown()) << "no window titled (ASCII) " << bin;
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Typed '");
  task.x("xdotool key --window " + task.top() + " ctrl+s");
  EXPECT_TRUE(kvtesting::AnswerDialog(server->display(), "Message", {"key Return"}, shots + "not_text_alert.png"))
      << "no alert";
  task.settled();
  EXPECT_EQ(slurpFile(bin), bytes);
  task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 30 58 click 1");
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Save As", {"type --delay 10 " + q(renamed), "key Return"},
                                      shots + "not_text_saveas.png"));
  for (int i = 0; i < 50 && slurpFile(renamed).empty(); ++i) usleep(100000);
  EXPECT_EQ(slurpFile(renamed).rfind("Typed \x89PNG\n", 0), 0u) << slurpFile(renamed);
  EXPECT_EQ(slurpFile(bin), bytes);
}

// While the Save As dialog waits, the window under it is repainted: the dialog opens
// over the window's corner, and once it is moved away the work area shows what it
// showed before, not the toolkit's grey where the dialog lay.
TEST_F(WindowTest, TheWindowRepaintsWhileTheSaveAsDialogWaits) {
  Dir d;
  const std::string doc = lineDoc(d, "under", "Words under the dialog");
  Task task(server->display(), "-w8000 -h4000 -v " + q(doc), doc);
  ASSERT_TRUE(task.shown());
  const Picture before = task.settled();
  task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 30 58 click 1");
  std::string dialog;
  for (int i = 0; i < 50 && dialog.empty(); ++i) {
    std::istringstream ids(task.x("xdotool search --name '^Save As$'"));
    ids >> dialog;
    if (dialog.empty()) usleep(100000);
  }
  ASSERT_FALSE(dialog.empty()) << "no name asked";
  task.x("xdotool windowmove --sync " + dialog + " 900 800");
  const Picture uncovered = task.settled();
  const std::string shots = ::testing::TempDir() + std::to_string(getpid());
  task.grab(shots + "_wpwindow_under_saveas.png");
  ASSERT_EQ(uncovered.rgb.size(), before.rgb.size());
  EXPECT_LT(differing(before, uncovered), 100) << shots + "_wpwindow_under_saveas.png";
  task.x("xdotool windowfocus --sync " + dialog + " key Escape");
}

// While a save writes, the status line says "Saving...": each flush of the file to
// the disk is made to last a second and a half here, and the status line is looked
// at meanwhile.
TEST_F(WindowTest, TheStatusLineSaysSavingWhileTheDocumentIsSaved) {
  Dir d;
  const std::string doc = lineDoc(d, "slow", "Saved slowly");
  Task task(server->display(), "-T SlowSave -w8000 -h4000 -v " + q(doc), "SlowSave", "",
            "LD_PRELOAD=" + q(KV_SLOW_SAVE) + " KV_TEST_SLOW_FSYNC_MS=1500 ASAN_OPTIONS=verify_asan_link_order=0");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Now '");
  // The status line: the band of the shell below the work area.
  auto statusLine = [&](const std::string& png) {
    const std::string ppm = task.x("xwd -silent -id " + task.top() + " | xwdtopnm | pnmcut -top -16");
    if (!png.empty()) task.x("xwd -silent -id " + task.top() + " | xwdtopnm | pnmcut -top -16 | pnmtopng > " + q(png));
    Picture p;
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) == 3)
      p.rgb = ppm.substr(size_t(used) + 1);
    return p;
  };
  // The right end of the status line's text: its last column with dark ink.
  auto textEnd = [](const Picture& p) {
    int end = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
        if (uint8_t(p.rgb[i]) < 80 && uint8_t(p.rgb[i + 1]) < 80 && uint8_t(p.rgb[i + 2]) < 80) end = std::max(end, x);
      }
    return end;
  };
  task.settled();
  const int pageStatus = textEnd(statusLine(""));
  ASSERT_GT(pageStatus, 100) << "the page and line of the cursor";
  task.x("xdotool key ctrl+s");
  usleep(700000);
  const std::string png = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_saving.png";
  const int saving = textEnd(statusLine(png));
  EXPECT_GT(saving, 20) << png;
  EXPECT_LT(saving, 80) << "\"Saving...\" is shorter than the page status: " << png;
  // The file and its folder are each made to wait: once the save is over the line
  // says what was saved ("Saved " and the document's path, longer than the page
  // status), and the page status is back when the cursor's line changes.
  int after = saving;
  for (int i = 0; i < 100 && after <= pageStatus; ++i) {
    usleep(100000);
    after = textEnd(statusLine(""));
  }
  const std::string saved = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_saved.png";
  const int savedEnd = textEnd(statusLine(saved));
  EXPECT_GT(savedEnd, pageStatus) << "what was saved: " << saved;
  task.x("xdotool key Return");  // a new line: the cursor's status changes
  for (int i = 0; i < 50 && after >= savedEnd; ++i) {
    usleep(100000);
    after = textEnd(statusLine(""));
  }
  EXPECT_NEAR(after, pageStatus, 12) << "the page status is back";
  EXPECT_NE(slurpFile(doc).find("Now Saved slowly"), std::string::npos);
}

namespace {

// File > Print chosen in the task's window: the PostScript file it writes beside
// the document, once written.
std::string printedFromFileMenu(const Task& task, const std::string& doc) {
  task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 30 79 click 1");
  const std::string ps = doc + ".ps";
  for (int i = 0; i < 50 && !std::filesystem::exists(ps); ++i) usleep(100000);
  usleep(300000);
  return ps;
}

}  // namespace

// File > Print writes the document as PostScript beside it, and ghostscript finds
// the page's marks there.
TEST_F(WindowTest, PrintFromTheFileMenu) {
  Dir d;
  const std::string doc = lineDoc(d, "printed", "Printed from the menu");
  Task task(server->display(), "-T MenuPrint -w8000 -h4000 -v " + q(doc), "MenuPrint");
  ASSERT_TRUE(task.shown());
  task.settled();
  const std::string ps = printedFromFileMenu(task, doc);
  const std::string box = run("gs -q -dBATCH -dNOPAUSE -sDEVICE=bbox " + q(ps) + " 2>&1 | cat");
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(box.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4) << box;
  EXPECT_GT(x1 - x0, 20) << box;
  EXPECT_GT(y1 - y0, 3) << box;
}

// File > Close is the window's close request: with unsaved changes the host asks,
// and Cancel keeps the window; once saved, Close ends the task.
TEST_F(WindowTest, CloseFromTheFileMenu) {
  Dir d;
  const std::string doc = d.file("closed.kw");
  Task task(server->display(), "-T MenuClose -w8000 -h4000 -c " + q(doc), "MenuClose");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'Closed from the menu'");
  task.settled();
  auto chooseClose = [&] {
    task.x("xdotool mousemove --window " + task.top() + " 20 12 click 1");
    usleep(500000);
    task.x("xwd -silent -root | xwdtopnm | pnmtopng > " +
           q(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_filemenu.png"));
    task.x("xdotool mousemove --window " + task.top() + " 30 108 click 1");
  };
  chooseClose();
  EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(server->display(), "Escape",
                                                 ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_close.png"))
      << "no question asked";
  EXPECT_EQ(task.exitStatus(1), -1) << "cancelled, the window stays";
  task.x("xdotool windowfocus --sync " + task.top() + " key ctrl+s");
  for (int i = 0; i < 50 && !std::filesystem::exists(doc); ++i) usleep(100000);
  task.settled();
  chooseClose();
  EXPECT_EQ(task.exitStatus(10), 0);
}

TEST_F(WindowTest, TheRightButtonShowsTheEditingItemsWithTheirStates) {
  Dir d;
  Task task(server->display(), "-T MenuRight -w8000 -h4000 -c " + q(d.file("right.kw")), "MenuRight");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 'abc'");
  task.settled();
  task.x("xdotool mousemove --window " + task.top() + " 300 200 click 3");
  std::vector<std::string> shown;
  for (int i = 0; i < 30 && shown.empty(); ++i) {
    usleep(100000);
    shown = popups(task);
  }
  ASSERT_EQ(shown.size(), 1u);
  const std::string png = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_context.png";
  const std::string ppm = task.x("xwd -silent -id " + shown[0] + " | xwdtopnm");
  task.x("xwd -silent -id " + shown[0] + " | xwdtopnm | pnmtopng > " + q(png));
  int w = 0, h = 0, maxval = 0, used = 0;
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used), 3);
  const std::string rgb = ppm.substr(size_t(used) + 1);
  // Five items of equal height: Undo Typing, Redo, Cut, Copy, Paste; an available
  // item's label is dark, a greyed one's is not.
  const bool expectDark[5] = {true, false, false, false, true};
  const int band = h / 5;
  for (int item = 0; item < 5; ++item) {
    int dark = 0;
    for (int y = item * band + 2; y < (item + 1) * band - 2; ++y)
      for (int x = 2; x < w - 2; ++x) {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
        dark += uint8_t(rgb[i]) < 60 && uint8_t(rgb[i + 1]) < 60 && uint8_t(rgb[i + 2]) < 60;
      }
    EXPECT_EQ(dark > 20, expectDark[item]) << "item " << item << ": " << dark << " dark pixels, " << png;
  }
  task.x("xdotool key Escape");
}

namespace {

// The pixels of the picture that are of the colour given.
int pixelsOf(const Picture& p, uint8_t r, uint8_t g, uint8_t b) {
  int n = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    n += uint8_t(p.rgb[i]) == r && uint8_t(p.rgb[i + 1]) == g && uint8_t(p.rgb[i + 2]) == b;
  return n;
}

// A Word document imported through the Word filter into the folder: its Dedir
// document's path.
std::string importedWord(const Dir& d, const std::string& name) {
  std::filesystem::copy_file(KV_CORPUS "/../../filters/word/tests/data/" + name + ".doc", d.file(name + ".doc"));
  EXPECT_EQ(std::system(("cd " + q(d.path) + " && env -u DISPLAY KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + KV_BIN_DIR +
                         "/kvhost filter libkvmsw.so " + name + ".doc " + name + ".kw >/dev/null 2>&1").c_str()),
            0);
  return d.file(name + ".kw");
}

// The picture of a Word document imported into the folder and shown in a window of
// the title given, once it settled; left to look at as <pid>_wpwindow_<shot>.png.
Picture shownWord(const std::string& display, const Dir& d, const std::string& name, const std::string& title,
                  const std::string& shot) {
  const std::string doc = importedWord(d, name);
  Task task(display, "-T " + title + " -w8000 -h6000 -v " + q(doc), title);
  EXPECT_TRUE(task.shown());
  if (!task.shown()) return {};
  const Picture p = task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_" + shot + ".png");
  return p;
}

}  // namespace

// View > WYSIWYG Text draws the coloured words in their colour and the shading under
// the text, and View > Draft Text brings back the same picture of both.
TEST_F(WindowTest, WysiwygTextKeepsColoursAndShadingAndDraftTextComesBack) {
  Dir d;
  const std::string doc = importedWord(d, "attrs");
  Task task(server->display(), "-T Wysiwyg -w8000 -h6000 -v " + q(doc), "Wysiwyg");
  ASSERT_TRUE(task.shown());
  const Picture draft = task.settled();
  const int red = pixelsOf(draft, 255, 0, 0), yellow = pixelsOf(draft, 255, 255, 0);
  ASSERT_GT(red, 20) << "the red word";
  ASSERT_GT(yellow, 2000) << "the yellow shading";
  auto choose = [&](int y) {
    task.x("xdotool mousemove --window " + task.top() + " 105 12 click 1");
    usleep(500000);
    task.x("xdotool mousemove --window " + task.top() + " 150 " + std::to_string(y) + " click 1");
  };
  choose(235);  // View > WYSIWYG Text
  const Picture wysiwyg = task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_wysiwyg.png");
  EXPECT_GT(pixelsOf(wysiwyg, 255, 0, 0), red / 2) << "the red word in WYSIWYG text";
  EXPECT_NEAR(pixelsOf(wysiwyg, 255, 255, 0), yellow, 40);
  choose(214);  // View > Draft Text
  const Picture back = task.settled();
  EXPECT_EQ(pixelsOf(back, 255, 0, 0), red);
  EXPECT_NEAR(pixelsOf(back, 255, 255, 0), yellow, 40);
}

// The size of the box around the pixels black in a and not in b.
std::pair<int, int> inkBox(const Picture& a, const Picture& b) {
  int left = a.width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < a.height && a.width == b.width && a.height == b.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
      const bool inA = !a.rgb[i] && !a.rgb[i + 1] && !a.rgb[i + 2], inB = !b.rgb[i] && !b.rgb[i + 1] && !b.rgb[i + 2];
      if (!inA || inB) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  return top < 0 ? std::pair{0, 0} : std::pair{right - left + 1, bottom - top + 1};
}

// View > Field Methods shows the fields' methods in place of their values at once,
// and a second time the values again, as a fresh start draws them.
TEST_F(WindowTest, FieldMethodsShowAndHideAtOnce) {
  Dir d;
  const std::string doc = d.file("fields.kw");
  std::ofstream(doc) << "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n"
                        "<end_styles>\n<start_flow>\n<text \"Dated \">\n<start_field>\n<text \"date\">\n<field_value>\n"
                        "<text \"12/28/2026\">\n<end_field>\n<text \" and paged \">\n<start_field>\n"
                        "<text \"page_number\">\n<field_value>\n<text \"1\">\n<end_field>\n<para \"Normal\">\n"
                        "<section pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
                        "bottomMargin:1440>\n<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
  Task task(server->display(), "-T FieldMethods -w8000 -h4000 -v " + q(doc), "FieldMethods");
  ASSERT_TRUE(task.shown());
  const Picture values = task.settled();
  auto fieldMethods = [&] {
    task.x("xdotool mousemove --window " + task.top() + " 105 12 click 1");
    usleep(500000);
    task.x("xdotool mousemove --window " + task.top() + " 150 101 click 1");  // View > Field Methods
    return task.settled();
  };
  const Picture methods = fieldMethods();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_methods.png");
  const std::pair<int, int> shown = inkBox(methods, values);
  EXPECT_GT(shown.first, 10) << "the methods drawn in the values' place";
  EXPECT_TRUE(fieldMethods().rgb == values.rgb) << "the values back";
}


// The euro sign of the suite's set (128), for which the screen fonts of the 8-bit set
// have no glyph, is drawn from the same face in the Unicode registry: about as wide and
// as tall as a capital C, where it was the box of a character without a glyph, or
// that box scaled; in a size of the screen fonts (24) and in one the text engine scales from
// them (30).
TEST_F(WindowTest, TheEuroSignIsDrawnAsTheEuro) {
  Dir d;
  auto shown = [&](const std::string& name, const char* text, const char* size) {
    std::string doc = slurpFile(KV_CORPUS "/../../rivad/doc/tests/data/minimal.dedir");
    doc.insert(doc.find("<para \"Normal\">"), std::string("<text \"20 ") + text + "\" size:" + size + " >\n");
    std::ofstream(d.file(name + ".kw")) << doc;
    Task task(server->display(), "-T " + name + " -w6000 -h3000 -v " + q(d.file(name + ".kw")), name);
    EXPECT_TRUE(task.shown());
    task.settled();
    return task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_" + name + ".png");
  };
  for (const char* size : {"24", "30"}) {
    SCOPED_TRACE(size);
    const std::string at = size;
    const Picture euro = shown("Euro" + at, "^ia", size), capital = shown("C" + at, "C", size),
                  blank = shown("Blank" + at, "", size);
    const auto [wide, tall] = inkBox(capital, blank);
    ASSERT_GT(tall, 10);
    const auto [width, height] = inkBox(euro, blank);
    EXPECT_GE(width, wide * 8 / 10);
    EXPECT_GE(height, tall * 9 / 10);
  }
}

// A paragraph's and a cell's shading is drawn whenever their place is drawn again,
// as after the view has gone a page down and come back, not only in the first paint.
TEST_F(WindowTest, ShadingIsDrawnAgainWhenTheViewComesBack) {
  Dir d;
  const std::string doc = importedWord(d, "shading");
  Task task(server->display(), "-T Shading -w8000 -h6000 -v " + q(doc), "Shading");
  ASSERT_TRUE(task.shown());
  const Picture first = task.settled();
  const int yellow = pixelsOf(first, 255, 255, 0), cyan = pixelsOf(first, 0, 255, 255);
  ASSERT_GT(yellow, 2000) << "the paragraph's shading";
  ASSERT_GT(cyan, 1000) << "the cell's shading";
  task.x("xdotool windowfocus --sync " + task.top() + " key Next");
  EXPECT_EQ(pixelsOf(task.settled(), 255, 255, 0), 0) << "the view went a page down";
  task.x("xdotool key Prior");
  const Picture back = task.settled();
  task.grab(::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_shading.png");
  // The cursor bar may stand in the paragraph: a few pixels may differ.
  EXPECT_NEAR(pixelsOf(back, 255, 255, 0), yellow, 40);
  EXPECT_NEAR(pixelsOf(back, 0, 255, 255), cyan, 40);
}

// A Word document's inline pictures, imported through the Word filter, are drawn in
// the window by their editor: the PNG's red-to-blue gradient shows beside its words.
TEST_F(WindowTest, AWordDocumentsInlinePicturesAreDrawn) {
  Dir d;
  const Picture p = shownWord(server->display(), d, "pictures", "Pictures", "pictures");
  int red = 0, blue = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    const int r = uint8_t(p.rgb[i]), g = uint8_t(p.rgb[i + 1]), b = uint8_t(p.rgb[i + 2]);
    red += r > 180 && g < 40 && b < 80;
    blue += b > 180 && g < 40 && r < 80;
  }
  // The picture is 1 by 0.5 inches: about 75 by 37 pixels, half of it each way.
  EXPECT_GT(red, 300);
  EXPECT_GT(blue, 300);
}

namespace {

// Pixels of a picture near a colour (each channel within 24).
int pixelsNear(const Picture& p, int r, int g, int b) {
  int n = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    n += std::abs(uint8_t(p.rgb[i]) - r) < 24 && std::abs(uint8_t(p.rgb[i + 1]) - g) < 24 &&
         std::abs(uint8_t(p.rgb[i + 2]) - b) < 24;
  return n;
}

// Rows holding a dashed line: six or more short black runs, one every 8 pixels.
int dashedRows(const Picture& p) {
  int rows = 0;
  for (int y = 0; y < p.height; ++y) {
    int chain = 0, longest = 0, lastStart = -100;
    for (int x = 0; x < p.width; ++x) {
      auto dark = [&](int at) {
        const size_t i = size_t(y * p.width + at) * 3;
        return at >= 0 && at < p.width && uint8_t(p.rgb[i]) < 60 && uint8_t(p.rgb[i + 1]) < 60 &&
               uint8_t(p.rgb[i + 2]) < 60;
      };
      if (!dark(x) || dark(x - 1)) continue;
      int len = 0;
      while (dark(x + len)) ++len;
      chain = len >= 3 && len <= 5 && x - lastStart >= 7 && x - lastStart <= 9 ? chain + 1 : 0;
      lastStart = x;
      longest = std::max(longest, chain);
    }
    rows += longest >= 5;
  }
  return rows;
}

// Light pixels between a picture's blue fill and a dark pixel beside or below it:
// a seam drawn where a rectangle has no outline.
int seams(const Picture& p) {
  auto at = [&](int x, int y) {
    const size_t i = size_t(y * p.width + x) * 3;
    return std::array<int, 3>{uint8_t(p.rgb[i]), uint8_t(p.rgb[i + 1]), uint8_t(p.rgb[i + 2])};
  };
  auto blue = [](std::array<int, 3> c) { return c[2] > 150 && c[0] < 100 && c[1] < 140; };
  auto dark = [](std::array<int, 3> c) { return c[0] + c[1] + c[2] < 150; };
  auto light = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
  int n = 0;
  for (int y = 1; y + 2 < p.height; ++y)
    for (int x = 1; x + 2 < p.width; ++x) {
      if (!light(at(x, y))) continue;
      n += (blue(at(x - 1, y)) && (dark(at(x + 1, y)) || dark(at(x + 2, y)))) ||
           (blue(at(x, y - 1)) && (dark(at(x, y + 1)) || dark(at(x, y + 2))));
    }
  return n;
}

// The document printed from a copy (a window holds its document's lock), as
// ghostscript renders the print at 72 pixels an inch; empty when it failed.
// The PostScript file of the document's batch print, made from a copy.
std::string batchPrinted(const Dir& d, const std::string& doc) {
  const std::string copy = d.file("printed.kw"), ps = d.file("printed.ps");
  std::filesystem::copy_file(doc, copy, std::filesystem::copy_options::overwrite_existing);
  const std::string printing = run("KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + KV_BIN_DIR + "/kvhost run libwords -B -v " +
                                   q(copy) + " -P -file " + q(ps) + " 2>&1; echo status $?");
  EXPECT_NE(printing.find("status 0"), std::string::npos) << printing;
  return ps;
}

Picture printedPicture(const Dir& d, const std::string& doc) {
  const std::string ps = batchPrinted(d, doc);
  Picture printed;
  // ppmtoppm drops the comment ghostscript writes into the header.
  const std::string ppm = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sOutputFile=- " + q(ps) + " | ppmtoppm");
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &printed.width, &printed.height, &maxval, &used) == 3)
    printed.rgb = ppm.substr(size_t(used) + 1);
  return printed;
}

// The bounding boxes (x0, y0, x1, y1) of the picture's pieces of shape blue, each
// a set of such pixels that touch.
std::vector<std::array<int, 4>> blueShapes(const Picture& p) {
  auto blue = [&](int i) {
    const int r = uint8_t(p.rgb[size_t(i) * 3]), g = uint8_t(p.rgb[size_t(i) * 3 + 1]), b = uint8_t(p.rgb[size_t(i) * 3 + 2]);
    return b > 140 && r < 100 && g < 140;
  };
  std::vector<char> seen(size_t(p.width) * size_t(p.height));
  std::vector<std::array<int, 4>> shapes;
  for (int start = 0; start < p.width * p.height; ++start) {
    if (seen[size_t(start)] || !blue(start)) continue;
    std::array<int, 4> box{p.width, p.height, -1, -1};
    std::vector<int> todo{start};
    seen[size_t(start)] = 1;
    while (!todo.empty()) {
      const int i = todo.back(), x = i % p.width, y = i / p.width;
      todo.pop_back();
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy, n = ny * p.width + nx;
        if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height || seen[size_t(n)] || !blue(n)) continue;
        seen[size_t(n)] = 1;
        todo.push_back(n);
      }
    }
    shapes.push_back(box);
  }
  return shapes;
}

// The white pixels well inside the ellipse that fills the box.
int whiteInsideEllipse(const Picture& p, const std::array<int, 4>& box) {
  const double cx = (box[0] + box[2]) / 2.0, cy = (box[1] + box[3]) / 2.0;
  const double rx = (box[2] - box[0]) / 2.0, ry = (box[3] - box[1]) / 2.0;
  int n = 0;
  for (int y = box[1]; y <= box[3]; ++y)
    for (int x = box[0]; x <= box[2]; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      n += u * u + v * v < 0.8 && uint8_t(p.rgb[i]) > 240 && uint8_t(p.rgb[i + 1]) > 240 && uint8_t(p.rgb[i + 2]) > 240;
    }
  return n;
}

}  // namespace

// A drawing's shapes stand over one another as they do in Word: the ellipse shows
// whole under the arrowed line whose frame overlaps it, on screen and in print. The
// line's picture fills nothing of its frame but the line.
TEST_F(WindowTest, AWordDrawingsShapesLeaveWhatLiesUnderThemShowing) {
  Dir d;
  const Picture shown = shownWord(server->display(), d, "drawings", "Drawings", "drawings");
  const Picture printed = printedPicture(d, d.file("drawings.kw"));
  ASSERT_GT(printed.width, 0);
  // The ellipse is 1.5 by 0.75 inches: 112 by 56 pixels at 75 an inch, 108 by 54 in
  // print.
  for (const auto& [name, p] : {std::pair<const char*, const Picture&>{"window", shown}, {"print", printed}}) {
    int ellipses = 0;
    for (const auto& box : blueShapes(p)) {
      const int w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
      if (w < 100 || w > 120 || h < 48 || h > 62) continue;
      ++ellipses;
      EXPECT_EQ(whiteInsideEllipse(p, box), 0) << name << ": white inside the ellipse at " << box[0] << "," << box[1];
    }
    EXPECT_EQ(ellipses, 1) << name;
  }
}

// The Word document's metafile pictures show what their files hold, on screen as in
// print: the EMF's ellipse (a filled path of curves) as well as the WMF's, and over
// neither a mark of the pictures' own editor (their page's frames, its desk).
TEST_F(WindowTest, AWordDocumentsMetafilePicturesShowWhatTheyHold) {
  Dir d;
  const Picture p = shownWord(server->display(), d, "pictures", "Metafiles", "metafiles");
  // Each ellipse is about 1 by 0.8 inches: some 3000 pixels.
  EXPECT_GT(pixelsNear(p, 224, 64, 32), 5000) << "both ellipses";
  EXPECT_EQ(dashedRows(p), 0) << "the frames of a picture's page";
  EXPECT_EQ(pixelsOf(p, 191, 191, 191), 0) << "a picture's desk";
  // Their rectangles have no outline (a null pen): no light seam inside their frames.
  EXPECT_EQ(seams(p), 0) << "seams of rectangles without an outline";

  // The print, rendered by ghostscript at 72 pixels an inch: both ellipses too.
  const Picture printed = printedPicture(d, d.file("pictures.kw"));
  ASSERT_GT(printed.width, 0);
  EXPECT_GT(pixelsNear(printed, 217, 113, 68), 5000) << "both ellipses in print";
  EXPECT_EQ(dashedRows(printed), 0);
  EXPECT_EQ(seams(printed), 0) << "seams in print";
}

namespace {

// The pictures of a saved document, each as its name with its size and scales.
std::vector<std::string> savedPictures(const std::string& text) {
  std::string joined;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 3, "\\\n ") == 0) at += 2;
    else joined += text[at];
  }
  std::vector<std::string> out;
  for (size_t at = joined.find("<picture \""); at != std::string::npos; at = joined.find("<picture \"", at + 1)) {
    const std::string p = joined.substr(at, joined.find('>', at) - at);
    std::string shown = p.substr(9, p.find('"', 10) - 8);
    for (const char* item : {"xScale:", "yScale:", "width:", "height:"})
      if (const size_t i = p.find(item); i != std::string::npos) shown += " " + p.substr(i, p.find(' ', i) - i);
    out.push_back(shown);
  }
  return out;
}

}  // namespace

// A save of an imported Word document the user did not change keeps every picture
// at its size: the saved file holds them as imported (the filter's pictures name no
// application), a fresh start on it shows the page as the first did, and a batch
// print of it shows the pictures.
TEST_F(WindowTest, ASaveKeepsAWordDocumentsPicturesAndBatchPrintShowsThem) {
  Dir d;
  const std::string doc = importedWord(d, "pictures");
  const std::string imported = slurpFile(doc);
  const std::vector<std::string> pictures = savedPictures(imported);
  ASSERT_EQ(pictures.size(), 5u) << imported;
  // docresave, which evaluates nothing, keeps them too.
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/docresave " + q(doc) + " " + q(d.file("resaved.kw"))).c_str()), 0);
  EXPECT_EQ(savedPictures(slurpFile(d.file("resaved.kw"))), pictures);
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_";
  Picture first;
  {
    Task task(server->display(), "-T PicSave -w8000 -h6000 -v " + q(doc), "PicSave");
    ASSERT_TRUE(task.shown());
    first = task.settled();
    task.grab(shots + "picsave_first.png");
    task.x("xdotool windowfocus --sync " + task.top() + " key ctrl+s");
    for (int i = 0; i < 50 && slurpFile(doc) == imported; ++i) usleep(100000);
  }
  const std::string saved = slurpFile(doc);
  ASSERT_NE(saved, imported) << "not saved";
  EXPECT_EQ(savedPictures(saved), pictures);
  Task again(server->display(), "-T PicAgain -w8000 -h6000 -v " + q(doc), "PicAgain");
  ASSERT_TRUE(again.shown());
  const Picture reopened = again.settled();
  again.grab(shots + "picsave_again.png");
  EXPECT_EQ(differing(first, reopened), 0) << shots + "picsave_again.png";
  const Picture printed = printedPicture(d, doc);
  ASSERT_GT(printed.width, 0);
  EXPECT_GT(pixelsNear(printed, 217, 113, 68), 5000) << "the metafiles' ellipses in print";
}

// The document once a save wrote it whole.
std::string savedWhole(const std::string& doc) {
  std::string saved;
  for (int i = 0; i < 50 && saved.find("<end_document>") == std::string::npos; ++i) {
    usleep(100000);
    saved = slurpFile(doc);
  }
  return saved;
}

// The pages of a PostScript file, as ghostscript draws them: one box a page.
int printedPages(const std::string& ps) {
  const std::string boxes = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + q(ps) + " 2>&1 | cat");
  int n = 0;
  for (size_t at = boxes.find("%%HiResBoundingBox"); at != std::string::npos; at = boxes.find("%%HiResBoundingBox", at + 1))
    ++n;
  return n;
}

// The cut-down long document: a contents list whose dot leaders end at the page
// numbers, twelve notes on the first page and text over two more. The window lays
// its pages out as the paper has them, each note under its own number (every note
// was "1": a compiled note had counted as numbered already), and the leaders stop
// before the numbers (counted in widths of another scale, they ran through them and
// on past the page onto the desk).
TEST_F(WindowTest, ALongDocumentsPagesNotesAndLeadersAreThoseOfThePaper) {
  Dir d;
  const std::string doc = importedWord(d, "longnotes");
  const std::string batch = batchPrinted(d, doc);
  const int pages = printedPages(batch);
  EXPECT_EQ(pages, 3);
  const std::string printedText = run("ps2ascii " + q(batch));
  for (int n : {1, 10, 11, 12})
    EXPECT_NE(printedText.find(std::to_string(n) + "Note " + std::to_string(n) + "."), std::string::npos)
        << n << ": " << printedText;
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_";
  Task task(server->display(), "-T LongNotes -w8000 -h7000 -v " + q(doc), "LongNotes");
  ASSERT_TRUE(task.shown());
  const Picture p = task.settled();
  task.grab(shots + "longnotes.png");
  auto rgb = [&](int x, int y) {
    const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
    return std::array<int, 3>{uint8_t(p.rgb[i]), uint8_t(p.rgb[i + 1]), uint8_t(p.rgb[i + 2])};
  };
  auto white = [&](int x, int y) { return rgb(x, y) == std::array<int, 3>{255, 255, 255}; };
  auto dark = [&](int x, int y) {
    const auto c = rgb(x, y);
    return c[0] + c[1] + c[2] < 300;
  };
  // The first page: the white from the left of the picture, in the row below its top.
  int left = 0, top = 0;
  while (top < p.height / 2 && !white(p.width / 8, top)) ++top;
  while (left < p.width / 2 && !white(left, top + 2)) ++left;
  int right = left;
  while (right < p.width && white(right, top + 2)) ++right;
  int bottom = top;
  while (bottom < p.height && white(left + 2, bottom)) ++bottom;
  ASSERT_GT(right - left, 250) << shots + "longnotes.png";
  ASSERT_GT(bottom - top, 350) << shots + "longnotes.png";
  // An A6 page (10.5 cm wide) with 1 cm margins: its contents list, in the top fifth,
  // has no ink right of the right margin, inside the page or on the desk after it.
  const int margin = left + (right - left) * 95 / 105 + 3;
  int past = 0;
  for (int y = top; y < top + (bottom - top) / 5; ++y)
    for (int x = margin; x < std::min(p.width, right + 60); ++x)
      if (x < right - 1 || x > right + 6) past += dark(x, y);
  EXPECT_EQ(past, 0) << "leader dots past the page numbers: " << shots + "longnotes.png";
  int inked = 0;
  for (int y = top; y < top + (bottom - top) / 5; ++y)
    for (int x = left + (right - left) / 2; x < margin; ++x) inked += dark(x, y);
  EXPECT_GT(inked, 100) << "the leaders and page numbers: " << shots + "longnotes.png";
  // File > Print from the window prints the window's own pages.
  EXPECT_EQ(printedPages(printedFromFileMenu(task, doc)), pages) << "the window's pages";
  // The notes' numbers the window shows are the ones it saves.
  task.x("xdotool windowfocus --sync " + task.top() + " key ctrl+s");
  const std::string saved = savedWhole(doc);
  std::vector<std::string> numbers;
  for (size_t at = saved.find("<start_field fieldType:4"); at != std::string::npos;
       at = saved.find("<start_field fieldType:4", at + 1)) {
    const size_t value = saved.find("<field_value>\n<text \"", at);
    ASSERT_NE(value, std::string::npos);
    const size_t from = value + std::strlen("<field_value>\n<text \"");
    numbers.push_back(saved.substr(from, saved.find('"', from) - from));
  }
  std::vector<std::string> expected;
  for (int n = 1; n <= 12; ++n) expected.push_back(std::to_string(n));
  EXPECT_EQ(numbers, expected);
}

// A page the layout cannot fill (its margins leave no room for a line) ends the
// task, as a broken layout does; in a window the user is told in an alert, which the
// task waits on, where the window went with the reason on standard error only.
TEST_F(WindowTest, ALayoutErrorIsToldInAnAlertBeforeTheTaskEnds) {
  Dir d;
  const std::string doc = lineDoc(d, "noroom", "The first page");
  std::string text = slurpFile(doc);
  text.insert(text.find("<end_flow>"),
              "<text \"No room\">\n<para \"Normal\">\n<section  next_page pageWidth:8500 pageHeight:2000 "
              "leftMargin:500 rightMargin:500 topMargin:1200 bottomMargin:1200 bindingMargin:0 paperSize:1 "
              "sectNumFmt:-1 sectPageSep:\"-\" pageNumFmt:0 pageNumCtl:0>\n");
  std::ofstream(doc) << text;
  Task task(server->display(), "-T NoRoom -w8000 -h6000 -v " + q(doc), "NoRoom");
  const std::string png = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_layouterror.png";
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Message", {}, png)) << "no alert";
  EXPECT_EQ(task.exitStatus(1), -1) << "the task ended before the alert was answered";
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Message", {"key Return"}, png));
  EXPECT_EQ(task.exitStatus(10), 1);
}

// A flow that ends with a table, opened and saved with no change, keeps its flow: no
// paragraph is added after the table.
TEST_F(WindowTest, SavingAFlowThatEndsWithATableAddsNoParagraph) {
  Dir d;
  const std::string doc = d.file("endtable.kw");
  std::filesystem::copy_file(KV_CORPUS "/../../rivad/doc/tests/data/endtable.dedir", doc);
  const std::string before = slurpFile(doc);
  {
    Task task(server->display(), "-T EndTable -w8000 -h6000 -v " + q(doc), "EndTable");
    ASSERT_TRUE(task.shown());
    task.settled();
    task.x("xdotool windowfocus --sync " + task.top() + " key ctrl+s");
    for (int i = 0; i < 50 && slurpFile(doc) == before; ++i) usleep(100000);
  }
  const std::string saved = savedWhole(doc);
  ASSERT_NE(saved, before) << "not saved";
  auto flowOf = [](const std::string& text) {
    const size_t from = text.find("<start_flow>"), to = text.find("<end_flow>");
    return from == std::string::npos || to == std::string::npos ? text : text.substr(from, to - from);
  };
  EXPECT_EQ(flowOf(saved), flowOf(before));
}

// The texts of a saved document's table cells, in order from its first row.
std::vector<std::string> cellTexts(const std::string& saved) {
  std::vector<std::string> cells;
  std::istringstream in(saved.substr(std::min(saved.size(), saved.find("<row_start"))));
  std::string cell;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("<text \"", 0) == 0) cell += line.substr(7, line.rfind('"') - 7);
    if (line.rfind("<cell_end", 0) == 0) cells.push_back(std::exchange(cell, ""));
  }
  return cells;
}

// Tab types a tab in text and goes to the next cell in a table; a new table takes
// the typing in its first cell, and a click in an empty cell puts the typing there,
// also in a cell of the row just typed into. The saved file holds each text in its
// cell.
TEST_F(WindowTest, TabAndClicksInANewTablesEmptyCellsTypeWhereTheyAre) {
  Dir d;
  const std::string doc = d.file("cells.kw");
  Task task(server->display(), "-T Cells -w8000 -h6000 -c " + q(doc), "Cells");
  ASSERT_TRUE(task.shown());
  task.settled();
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_";
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 Top.");
  task.x("xdotool key --delay 20 Tab");
  task.x("xdotool type --delay 20 x");
  task.x("xdotool key --delay 20 Return");
  // View > Cell Boundaries, to look at; Insert > Table... of 3 columns and 2 rows.
  task.x("xdotool mousemove --window " + task.top() + " 105 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 150 143 click 1");
  task.x("xdotool mousemove --window " + task.top() + " 150 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 190 38 click 1");
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Insert Table",
                                      {"type --delay 10 3", "key Tab", "type --delay 10 2", "key Return"},
                                      shots + "cells_table.png"));
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 a");
  task.x("xdotool key --delay 20 Tab");
  task.x("xdotool type --delay 20 b");
  task.settled();
  // The cells are 2500 mils (187 pixels) wide from the text's left edge at x 58,
  // the rows 16 pixels high from y 121 of the window: row 1 cell 3, then row 2.
  const std::pair<int, const char*> clicks[] = {{2, "c"}, {3, "d"}, {4, "e"}};
  for (const auto& [cell, text] : clicks) {
    const int x = 58 + 187 * (cell % 3) + 60, y = 121 + 16 * (cell / 3);
    task.x("xdotool mousemove --window " + task.top() + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    usleep(300000);
    task.x(std::string("xdotool type --delay 20 ") + text);
    usleep(300000);
  }
  task.settled();
  task.grab(shots + "cells.png");
  task.x("xdotool key ctrl+s");
  const std::string saved = savedWhole(doc);
  EXPECT_NE(saved.find("<text \"Top.^ajx\">"), std::string::npos) << saved;
  EXPECT_EQ(cellTexts(saved), (std::vector<std::string>{"a", "b", "c", "d", "e", ""})) << shots + "cells.png";
}

// Edit > Paste pastes what Ctrl+C copied, as Ctrl+V does.
TEST_F(WindowTest, PasteFromTheEditMenuPastesTheCopiedText) {
  Dir d;
  const std::string doc = d.file("paste.kw");
  Task task(server->display(), "-T Paste -w8000 -h4000 -c " + q(doc), "Paste");
  ASSERT_TRUE(task.shown());
  task.settled();
  task.x("xdotool windowfocus --sync " + task.top() + " type --delay 20 abc");
  task.x("xdotool key --delay 20 shift+Left shift+Left shift+Left ctrl+c Right");
  task.x("xdotool mousemove --window " + task.top() + " 61 12 click 1");
  usleep(500000);
  task.x("xdotool mousemove --window " + task.top() + " 85 129 click 1");
  task.settled();
  task.x("xdotool key ctrl+s");
  const std::string saved = savedWhole(doc);
  EXPECT_NE(saved.find("<text \"abcabc\">"), std::string::npos) << saved;
}

// The Text and Insert menus reach the paragraph styles, tables and page breaks: a
// style chosen in the host's dialog by its name, a table of the size asked in
// another, a break at the cursor, which the view then follows onto the new page; a
// name the document has no style of is told. The saved file, read back, holds them.
TEST_F(WindowTest, StylesTablesAndPageBreaksFromTheMenus) {
  Dir d;
  const std::string doc = importedWord(d, "attrs");
  Task task(server->display(), "-T MenuInsert -w8000 -h4000 -v " + q(doc), "MenuInsert");
  ASSERT_TRUE(task.shown());
  task.settled();
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_";
  auto choose = [&](int menuX, int itemY, const std::string& shot) {
    task.x("xdotool mousemove --window " + task.top() + " " + std::to_string(menuX) + " 12 click 1");
    usleep(500000);
    if (!shot.empty()) task.x("xwd -silent -root | xwdtopnm | pnmtopng > " + q(shots + shot));
    task.x("xdotool mousemove --window " + task.top() + " " + std::to_string(menuX + 40) + " " +
           std::to_string(itemY) + " click 1");
  };
  constexpr int kInsert = 150, kText = 203;
  // The cursor stands in the first paragraph, a "Heading 1".
  choose(kText, 201, "textmenu.png");
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Paragraph Style",
                                      {"type --delay 10 Nonesuch", "key Return"}, shots + "style.png"))
      << "no style asked";
  EXPECT_TRUE(kvtesting::AnswerDialog(server->display(), "Message", {"key Return"}, shots + "nostyle.png"))
      << "an unknown style is not told";
  choose(kText, 201, "");
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Paragraph Style", {"type --delay 10 Quote", "key Return"},
                                      shots + "style2.png"));
  task.settled();
  choose(kInsert, 38, "insertmenu.png");
  ASSERT_TRUE(kvtesting::AnswerDialog(server->display(), "Insert Table",
                                      {"type --delay 10 3", "key Tab", "type --delay 10 4", "key Return"},
                                      shots + "table.png"))
      << "no table size asked";
  task.settled();
  const Picture before = task.grab(shots + "table_inserted.png");
  choose(kInsert, 59, "");
  const Picture after = task.settled();
  task.grab(shots + "page_break.png");
  // The view went down with the cursor, onto the page the break began.
  EXPECT_GT(differing(before, after), 1000) << shots + "page_break.png";
  task.x("xdotool windowfocus --sync " + task.top() + " key ctrl+s");
  std::string saved;
  for (int i = 0; i < 50 && saved.find("<page_break") == std::string::npos; ++i) {
    usleep(100000);
    saved = slurpFile(doc);
  }
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/docresave " + q(doc) + " " + q(d.file("back.kw"))).c_str()), 0);
  const std::string back = slurpFile(d.file("back.kw"));
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = back.find(what); at != std::string::npos; at = back.find(what, at + 1)) ++n;
    return n;
  };
  // A table of 4 rows of 3 cells (the document's own has 2 rows), the break, then
  // the first paragraph in its new style.
  EXPECT_EQ(count("<row_start"), 4 + 2);
  EXPECT_EQ(count("<page_break"), 1);
  const size_t table = back.find("<row_start"), pageBreak = back.find("<page_break"),
               text = back.find("<text \"Styles and fonts\">");
  ASSERT_NE(text, std::string::npos);
  EXPECT_LT(table, pageBreak);
  EXPECT_LT(pageBreak, text);
  EXPECT_EQ(back.compare(back.find("<para ", text), 13, "<para \"Quote\""), 0) << back.substr(text, 80);
}

// A click in the empty page below the text, in the column or in the margin beside
// it, puts the cursor at the end of the last line, also where a footnote or the
// notes' separator lies nearer to the point: the letter typed there joins the last
// line, and the title and the note stay as they were.
TEST_F(WindowTest, AClickBelowTheTextTypesAtTheEndOfTheLastLine) {
  Dir d;
  const auto text = [](const std::string& t) { return "<text \"" + t + "\">\n<para \"Normal\">\n"; };
  // A short page, all of it in the window: the body's right edge at x 601 of the
  // work area, the page's foot at y 462.
  const auto doc = [&](const std::string& glossaries, const std::string& flow, const std::string& notes) {
    return "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
           "<style \"Normal\" face:\"Times\" size:12 >\n" +
           glossaries + "<end_styles>\n<start_flow>\n" + text("The title") + flow + text("The last line.") +
           "<section next_page pageWidth:8500 pageHeight:6000 leftMargin:750 rightMargin:750 topMargin:750 "
           "bottomMargin:750>\n<end_flow>\n" +
           notes + "<end_document>\n*END RIVAD\n";
  };
  const std::string noted = "<text \"A noted word\">\n<start_field fieldType:4 botPage footnote \"n1\">\n"
                            "<field_value>\n<text \"1\">\n<end_field>\n<para \"Normal\">\n",
                    note = "<start_footnote \"n1\">\n" + text("The note text.") + "<end_footnote>\n",
                    // The notes' separator line as the Word filter writes it.
                    bar = "<start_glossary \"footnoteBar\" live>\n" + text("_________________________") +
                          "<end_glossary>\n";
  const std::pair<const char*, std::string> cases[] = {
      {"Plain", doc("", "", "")},
      {"Footnote", doc("", noted, note)},
      {"Separator", doc(bar, noted, note)},
  };
  const std::string shots = ::testing::TempDir() + std::to_string(getpid()) + "_wpwindow_below_";
  // Window points well below the text, nearer to the note than to the last line:
  // in the column and in the right margin.
  const std::pair<int, int> points[] = {{300, 330}, {630, 330}};
  for (const auto& [name, content] : cases)
    for (const auto& [x, y] : points) {
      const std::string where = std::string(name) + " at " + std::to_string(x) + "," + std::to_string(y);
      SCOPED_TRACE(where);
      const std::string path = d.file(name + std::to_string(x) + ".kw");
      std::ofstream(path) << content;
      Task task(server->display(), "-T Below -w10000 -h8000 -v " + q(path), "Below");
      ASSERT_TRUE(task.shown());
      task.settled();
      task.x("xdotool mousemove --window " + task.top() + " " + std::to_string(x) + " " + std::to_string(y) +
             " click 1");
      usleep(300000);
      task.x("xdotool type --delay 20 Q");
      task.settled();
      task.grab(shots + name + std::to_string(x) + ".png");
      task.x("xdotool key ctrl+s");
      std::string saved;
      for (int i = 0; i < 50 && saved.find("Q") == std::string::npos; ++i) {
        usleep(100000);
        saved = slurpFile(path);
      }
      EXPECT_NE(saved.find("<text \"The last line.Q\">"), std::string::npos) << saved;
      for (const char* kept : {"<text \"The title\">", "<text \"The note text.\">"})
        EXPECT_EQ(saved.find(kept) == std::string::npos, content.find(kept) == std::string::npos) << kept;
    }
}
