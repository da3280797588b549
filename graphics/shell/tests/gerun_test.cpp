// The graphics task as a user runs it: `kvhost run libgraphics.so -v drawing.kg` on a
// private X server, driven with xdotool, its window grabbed with xwd and netpbm, and
// the file it saved read back with the codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cmaps.h"
#include "commandoutput.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "mlread.h"
#include "xserver.h"
#include "xclose.h"
#include "gepicture.h"
#include "kvdatafile.h"
#include "kvjava.h"
#include "remotegateway.h"

namespace {

const char* const kDrawing =
    "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (1000,1000)\n"
    " PNTS (0,0)(300,0)(300,200)(0,200)(0,0)\nEND PICTURE\n\n*END GRAPHICS\n";

// The palette is a column of equal buttons, the work area right of it.
constexpr int kPaletteButtonHeight = 27, kPaletteX = 40;

std::string tempDir() {
  char dir[] = "/tmp/kvgerunXXXXXX";
  return mkdtemp(dir) ? dir : "/tmp";
}

// A test's folder goes with everything the tasks wrote in it when the test ends,
// however it ends; the shared temporary directory itself is never taken.
struct RemovedAtEnd {
  std::string path;
  ~RemovedAtEnd() {
    std::error_code ec;
    if (path.rfind("/tmp/kvgerun", 0) == 0) std::filesystem::remove_all(path, ec);
  }
};

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Task {
  pid_t pid = -1;
  int status = -1;
};

// The host program with the words after its name, on the display.
Task spawn(const std::string& display, std::vector<std::string> args, const remotetest::Gateway* gateway = nullptr) {
  Task r;
  r.pid = fork();
  if (r.pid == 0) {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (gateway) gateway->env();
    args.insert(args.begin(), std::string(KV_BIN_DIR) + "/kvhost");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return r;
}

// The graphics module run by the host with the words; with a log named, shown by the
// remote client of the gateway, each notice it is sent also written to the log.
Task start(const std::string& display, const std::vector<std::string>& words, const std::string& remoteLog = "",
           const remotetest::Gateway* gateway = nullptr) {
  std::vector<std::string> args = {"run"};
  if (!remoteLog.empty()) args.insert(args.end(), {"--remote", remoteLog});
  args.push_back(std::string(KV_LIB_DIR) + "/libgraphics.so");
  args.insert(args.end(), words.begin(), words.end());
  return spawn(display, args, gateway);
}

// Waits up to the seconds for the task to end; its exit status, or -1 when it runs on.
int finish(Task& r, int seconds) {
  for (int i = 0; i < seconds * 20; i++) {
    int status = 0;
    if (waitpid(r.pid, &status, WNOHANG) == r.pid) return r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

void stop(Task& r) {
  if (finish(r, 0) != -1) return;
  kill(r.pid, SIGTERM);
  waitpid(r.pid, nullptr, 0);
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The menu bars' rows measured, by window; each test's windows are its own (a new
// server may give the same ids).
std::map<std::string, int>& barRowsSeen() {
  static std::map<std::string, int> rows;
  return rows;
}

// The rows of a window above its frame, its menu bar's: the frame's palette begins
// with a button whose black edge has the button's face below it (the bar's bottom
// edge has a light row), the rows above that edge's light row are the bar's. Measured
// once a window, from its picture; 0 for a window without a palette.
int barRows(const std::string& display, const std::string& window) {
  std::map<std::string, int>& rows = barRowsSeen();
  if (const auto it = rows.find(window); it != rows.end()) return it->second;
  for (int i = 0; i < 40; i++) {
    const Picture p = grabWindow("DISPLAY=" + display + " xwd -silent -id " + window, "/dev/null");
    for (int y = 1; p.width > kPaletteX && y + 6 < std::min(p.height, 80); y++) {
      const unsigned face = p.at(kPaletteX, y + 1);
      if (p.at(kPaletteX, y) == 0 && face != 0 && face == p.at(kPaletteX, y + 6)) return rows[window] = y - 1;
    }
    pause(50);
  }
  return rows[window] = 0;
}

// xdotool's words, a pointer's place on a window counted from the window's frame, under
// its menu bar.
std::string xdo(const std::string& display, const std::string& words) {
  std::string w = words;
  const std::string move = "mousemove --window ";
  if (const size_t at = w.find(move); at != std::string::npos) {
    std::istringstream in(w.substr(at + move.size()));
    std::string window, rest;
    int x = 0, y = 0;
    if (in >> window >> x >> y) {
      std::getline(in, rest);
      w = w.substr(0, at) + move + window + " " + std::to_string(x) + " " +
          std::to_string(y + barRows(display, window)) + rest;
    }
  }
  return CommandOutput("DISPLAY=" + display + " xdotool " + w + " 2>/dev/null");
}

std::string windowOf(const std::string& display, const std::string& name) {
  for (int i = 0; i < 200; i++) {
    std::string id = xdo(display, "search --onlyvisible --name '" + name + "'");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The window's frame, under its menu bar (the PNG keeps the bar).
Picture grab(const std::string& display, const std::string& window, const std::string& png) {
  Picture p = grabWindow("DISPLAY=" + display + " xwd -silent -id " + window, png);
  const int bar = std::min(barRows(display, window), p.height);
  p.rgb.erase(0, size_t(bar) * size_t(p.width) * 3);
  p.height -= bar;
  return p;
}

// The work area's left edge: its first column holds the printable area's dark edge,
// the first white pixel of a row below the palette follows it.
int workLeft(const Picture& p, int row) {
  for (int x = 1; x < p.width; x++)
    if (p.at(x, row) == 0xFFFFFF) return x - 1;
  return -1;
}

// A saved drawing read by the codec, to a visitor with the document (not called when
// the drawing cannot be read).
template <typename Visit>
void readDrawing(const std::string& path, Visit visit) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  st.fileName = nullptr;
  st.inSize = int(s.size());
  if (grRead(&ge, &st, s.c_str(), 0) == 0) visit(ge);
  mlCleanupCvt(&ge, &st);
  mlFreeDocument(&ge);
}

// Each top-level thing of a kind of a saved drawing, read by the codec, to a visitor
// with the document.
template <typename Visit>
void eachThing(const std::string& path, int kind, Visit visit) {
  readDrawing(path, [&](GE& ge) {
    if (GroupData* g = geMembers(ge.paintList))
      for (int i = 0; i < g->count; i++)
        if (g->members[i]->kind == kind) visit(ge, g->members[i]);
  });
}

// The things of a kind of a saved drawing, their extents against the page's corner.
std::vector<Extent> things(const std::string& path, int kind) {
  std::vector<Extent> out;
  eachThing(path, kind, [&](const GE& ge, const thing* t) {
    Extent e = t->extent;
    e.left -= ge.pageOriginX, e.right -= ge.pageOriginX, e.top -= ge.pageOriginY, e.bottom -= ge.pageOriginY;
    out.push_back(e);
  });
  return out;
}

std::vector<Extent> rectangles(const std::string& path) { return things(path, RECTANGLE); }

// A drag with button 1 in steps, the keys held (xdotool key names) meanwhile.
void drag(const std::string& display, const std::string& w, int x0, int y0, int x1, int y1,
          const std::string& keys = "", int holdMs = 0) {
  xdo(display, "mousemove --window " + w + " " + std::to_string(x0) + " " + std::to_string(y0));
  pause(100);
  if (!keys.empty()) {
    xdo(display, "keydown " + keys);
    pause(100);
  }
  xdo(display, "mousedown 1");
  pause(100);
  for (int i = 1; i <= 5; i++) {
    xdo(display, "mousemove --window " + w + " " + std::to_string(x0 + (x1 - x0) * i / 5) + " " +
                     std::to_string(y0 + (y1 - y0) * i / 5));
    pause(60);
  }
  if (holdMs) {
    // A second motion where the pointer rests: the host reports motions as hints.
    xdo(display, "mousemove --window " + w + " " + std::to_string(x1 - 1) + " " + std::to_string(y1));
    pause(holdMs);
  }
  xdo(display, "mouseup 1");
  pause(100);
  if (!keys.empty()) xdo(display, "keyup " + keys);
  pause(200);
}

void pickTool(const std::string& display, const std::string& w, int index) {
  xdo(display, "mousemove --window " + w + " " + std::to_string(kPaletteX) + " " +
                   std::to_string(index * kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
  pause(200);
}

// Whether a drawing's file holds its last line: the task writes it in place, so a
// changed time alone may stand for a file still being written.
bool wholeDrawing(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str(), end = "*END GRAPHICS\n";
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Control+S, then a wait until the file was written again (a drawing whole), up to
// twenty seconds: a loaded machine may take its time.
void save(const std::string& display, const std::string& w, const std::string& path) {
  struct stat before {};
  stat(path.c_str(), &before);
  xdo(display, "windowfocus --sync " + w);
  xdo(display, "key --window " + w + " ctrl+s");
  const bool drawing = path.size() > 3 && path.compare(path.size() - 3, 3, ".kg") == 0;
  for (int i = 0; i < 400; i++) {
    pause(50);
    struct stat now {};
    if (stat(path.c_str(), &now) == 0 &&
        (now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec) &&
        (!drawing || wholeDrawing(path)))
      break;
  }
  if (!drawing) pause(100);
}

class GraphicsTask : public ::testing::Test {
 protected:
  void SetUp() override {
    if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
    if (CommandOutput("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool";
    barRowsSeen().clear();
    dir = tempDir();
    scratch.path = dir;
    path = dir + "/drawing.kg";
    write(path, kDrawing);
  }
  // The presentation fixture copied into the test's folder, with the suite's fonts
  // and no user settings for the task that opens it.
  std::string copyDeck() {
    setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
    setenv("HOME", "/nonexistent-home", 1);
    const std::string deck = dir + "/deck.kg";
    std::ifstream in(KV_TEST_DATA "/deck.kg", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
    return deck;
  }
  // The drawing as the converter draws it, in a PNG at 75 pixels an inch; empty when
  // the converter fails.
  Picture convert() {
    const std::string png = dir + "/converted.png";
    if (std::system(("DISPLAY=" + x.display() + " " KV_BIN_DIR "/gfxconv -s " KV_GFXCONV_SUITE " -i kg -o png " + path +
                     " " + png + " >/dev/null 2>&1").c_str()) != 0)
      return {};
    return readPpm(CommandOutput("pngtopnm " + png + " 2>/dev/null | ppmtoppm 2>/dev/null"));
  }
  // A document in its window: the task, the window, its first picture (saved under
  // the name given) and the work area's left edge in a row (0 when not found).
  struct Shown {
    Task task;
    std::string window;
    Picture first;
    int left = 0;
  };
  Shown openWindow(const std::vector<std::string>& words, const std::string& title, const std::string& png,
                        int settleMs, int row) {
    Shown d;
    d.task = start(x.display(), words);
    d.window = windowOf(x.display(), title);
    if (d.window.empty()) return d;
    pause(settleMs);
    d.first = grab(x.display(), d.window, dir + "/" + png);
    d.left = std::max(workLeft(d.first, row), 0);
    return d;
  }
  // The test's drawing as the converter draws it and as the window first shows it
  // (saved under the name given), the task stopped; no window is opened when the
  // converter fails, whose picture then has no width.
  Shown convertedAndShown(const std::string& png, Picture* converted) {
    *converted = convert();
    if (converted->width == 0) return {};
    Shown d = openWindow({"-v", path}, "drawing.kg", png, 300, 420);
    stop(d.task);
    return d;
  }
  // The test's drawing made of a picture's lines, with the suite's fonts, as the
  // converter draws it and as the window first shows it (convertedAndShown).
  Shown pictureShown(const std::string& things, const std::string& png, Picture* converted) {
    setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
    write(path,
          "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n" + things + "END PICTURE\n\n*END GRAPHICS\n");
    return convertedAndShown(png, converted);
  }
  // The presentation fixture with a red square 3000 wide on its second slide.
  std::string redSquareDeck() {
    const std::string deck = copyDeck();
    std::ifstream in(deck);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string after = "\"\\nSecond point\"\n";
    if (s.find(after) != std::string::npos)
      s.insert(s.find(after) + after.size(),
               ".RECT AT (2000,4000)\n BACKFILL <7 0 5 1000 0 0 0>\n PNTS (0,0)(3000,0)(3000,3000)(0,3000)(0,0)\n");
    write(deck, s);
    return deck;
  }
  // The presentation fixture in its window.
  Shown openDeck(const std::string& deck) { return openWindow({"-a", "-v", deck}, "deck.kg", "first.png", 500, 200); }
  // A rectangle dragged with the rectangle tool from 150, 200 to 300, 300 pixels of the
  // work area; the work area's left edge (0 when not found) and the window after.
  int dragRectangle(const std::string& w, Picture* after = nullptr) {
    const int left = drawnWorkLeft(w, dir + "/before.png");
    if (left <= 0) return 0;
    pickTool(x.display(), w, 4);
    drag(x.display(), w, left + 150, 200, left + 300, 300);
    const Picture p = grab(x.display(), w, dir + "/after.png");
    if (after) *after = p;
    return left;
  }
  // The work area's left edge in row 420 once the window shows its page (grabbed again
  // until it does, up to ten seconds; the last picture kept as the PNG), -1 if never.
  int drawnWorkLeft(const std::string& w, const std::string& png) {
    int left = -1;
    for (int i = 0; i < 200 && left <= 0; i++) {
      if (i) pause(50);
      left = workLeft(grab(x.display(), w, png), 420);
    }
    return left;
  }
  // The slide view of a presentation's window grabbed (as slide.png), then the outline
  // button of the window's right palette clicked; the slide's picture (no width when
  // the grab failed).
  Picture showOutline(const std::string& w) {
    pause(500);
    const Picture slide = grab(x.display(), w, dir + "/slide.png");
    if (slide.width == 0) return slide;
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(slide.width - 16) + " " +
                         std::to_string(2 * kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
    pause(800);
    return slide;
  }
  // A task shown by the remote client of a gateway: once the client was sent the
  // window's first drawing, the steps done with the gateway (the task maps no window
  // of its title meanwhile); then the task stopped and its log's notices.
  template <typename Steps>
  std::vector<KvJavaLogLine> remoteSession(const std::vector<std::string>& words, const std::string& title,
                                           Steps steps) {
    const std::string log = dir + "/remote.log";
    remotetest::Gateway gateway;
    Task r = start(x.display(), words, log, &gateway);
    const bool drawn = gateway.waitForNotice(803) >= 0;
    EXPECT_TRUE(drawn) << "the client is sent the drawing";
    if (drawn) steps(gateway);
    EXPECT_EQ(xdo(x.display(), "search --onlyvisible --name '" + title + "'"), "") << "a window on the host's screen";
    stop(r);
    std::ifstream in(log);
    std::vector<KvJavaLogLine> lines;
    for (std::string line; std::getline(in, line);) {
      KvJavaLogLine l;
      if (KvJavaParseLogLine(line, &l)) lines.push_back(l);
    }
    return lines;
  }
  kvtesting::PrivateXServer x;
  std::string dir, path;
  RemovedAtEnd scratch;
};

TEST_F(GraphicsTask, ThePageAndItsThingsAtTheirPixels) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const Picture p = grab(x.display(), w, dir + "/page.png");
  stop(r);
  ASSERT_GT(p.width, 0);
  const int left = workLeft(p, 420);
  ASSERT_GT(left, 0);
  // The view starts at the printable corner (60250, 58500) at 75 pixels an inch: the
  // rectangle at (1000, 1000) from that corner, 300 by 200, has its sides 75 and
  // 75 + 22 pixels in and 75 and 75 + 15 down.
  EXPECT_NE(p.at(left + 75, 80), 0xFFFFFFu);
  EXPECT_NE(p.at(left + 97, 80), 0xFFFFFFu);
  EXPECT_NE(p.at(left + 85, 75), 0xFFFFFFu);
  EXPECT_NE(p.at(left + 85, 90), 0xFFFFFFu);
  EXPECT_EQ(p.at(left + 85, 82), 0xFFFFFFu);
}

// The dark pixels of a part of a picture: their bounds, or all -1 when there are none.
struct Ink {
  int left = -1, top = -1, right = -1, bottom = -1;
};
Ink inkIn(const Picture& p, int x0, int y0, int x1, int y1) {
  Ink k;
  for (int y = std::max(y0, 0); y <= std::min(y1, p.height - 1); y++)
    for (int x = std::max(x0, 0); x <= std::min(x1, p.width - 1); x++) {
      const unsigned c = p.at(x, y);
      if (((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3 >= 128) continue;
      if (k.left < 0 || x < k.left) k.left = x;
      if (k.right < 0 || x > k.right) k.right = x;
      if (k.top < 0) k.top = y;
      k.bottom = y;
    }
  return k;
}

// The top-left corner of the first long horizontal line of a part of a picture (a
// rectangle's top side), and the line's right end; -1s when there is none.
Ink topSide(const Picture& p, int x0, int y0, int x1, int y1, int least) {
  for (int y = std::max(y0, 0); y <= std::min(y1, p.height - 1); y++) {
    const Ink row = inkIn(p, x0, y, x1, y);
    if (row.left >= 0 && row.right - row.left >= least && inkIn(p, row.left + least / 2, y, row.left + least / 2, y).left >= 0)
      return {row.left, y, row.right, y};
  }
  return {};
}

// The share of the pixels inside a framed rectangle (width by height pixels with its
// frame, which is left out) that are the same within a few levels a channel in the converter's
// picture and in the window, each taken from the rectangle's top-left corner, where
// its frame starts near where it should be; -1 when a frame is not found.
double sameInside(const Picture& converted, int cx, int cy, const Picture& shown, int wx, int wy, int width, int height) {
  auto corner = [&](const Picture& p, int x, int y) {
    const Ink side = topSide(p, x - 6, y - 6, x + width + 17, y + 20, width - 13);
    return std::pair{side.left, side.top};
  };
  auto close = [](unsigned a, unsigned b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > 8) return false;
    return true;
  };
  const auto [ax, ay] = corner(converted, cx, cy);
  const auto [bx, by] = corner(shown, wx, wy);
  if (ax < 0 || bx < 0) return -1;
  int same = 0, all = 0;
  for (int y = 2; y < height - 2; y++)
    for (int x = 2; x < width - 2; x++, all++) same += close(converted.at(ax + x, ay + y), shown.at(bx + x, by + y));
  return double(same) / all;
}

// Texts of a drawing read without frames: a centred one (whose point is its centre)
// and one with a field width. The window measures them as it reads the drawing, as
// the converter does: they stand upright where the converter's picture has them,
// the centred one centred on its point, and the saved drawing keeps them unturned.
TEST_F(GraphicsTask, CentredAndFieldWidthTextsStandWhereTheConverterDrawsThem) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (1000,1000)\n"
              " PNTS (0,0)(4000,0)(4000,1500)(0,1500)(0,0)\n.TXT AT (3000,1500)\n SIZE 240000 HOR_JUST 1\n"
              " .STR\n  \"Centred\"\n.TXT AT (1500,2200)\n HOR_JUST 0\n H_SPACE 3000\n .STR\n"
              "  \"In a field\"\nEND PICTURE\n\n*END GRAPHICS\n");
  const Picture converted = convert();
  ASSERT_GT(converted.width, 0);
  Shown d = openWindow({"-v", path}, "drawing.kg", "texts.png", 300, 420);
  const Picture& shown = d.first;
  const int left = d.left;
  ASSERT_GT(left, 0);
  save(x.display(), d.window, path);
  stop(d.task);
  // Each picture's texts against its rectangle (300 by 112 pixels): the centred text
  // in the upper band, the field's text in the lower.
  struct Measure {
    Ink centred, field;
    int width;
  };
  auto measure = [](const Picture& p, int x0, int y0, int x1) {
    const Ink side = topSide(p, x0, y0, x1, p.height - 1, 250);
    Measure m{};
    m.width = side.right - side.left;
    if (side.left < 0) return m;
    auto relative = [&](Ink k) {
      if (k.left >= 0) k = {k.left - side.left, k.top - side.top, k.right - side.left, k.bottom - side.top};
      return k;
    };
    m.centred = relative(inkIn(p, side.left + 3, side.top + 3, side.right - 3, side.top + 45));
    m.field = relative(inkIn(p, side.left + 3, side.top + 55, side.right - 3, side.top + 105));
    return m;
  };
  const Measure want = measure(converted, 0, 0, converted.width - 1),
              got = measure(shown, left + 20, 20, left + 540);  // inside the page's dashed edges
  ASSERT_NEAR(want.width, 300, 2);
  ASSERT_NEAR(got.width, 300, 2);
  for (const auto& [name, a, b] : {std::tuple{"centred", want.centred, got.centred}, std::tuple{"field", want.field, got.field}}) {
    ASSERT_GE(a.left, 0) << name;
    ASSERT_GE(b.left, 0) << name << " text not shown in its place";
    EXPECT_NEAR(b.left, a.left, 2) << name;
    EXPECT_NEAR(b.right, a.right, 2) << name;
    EXPECT_NEAR(b.top, a.top, 2) << name;
    EXPECT_NEAR(b.bottom, a.bottom, 2) << name;
  }
  // The centred text's middle is its point, the middle of the rectangle; the field's
  // text starts at its point, 500 in (37 pixels).
  EXPECT_NEAR((got.centred.left + got.centred.right) / 2, 150, 3);
  EXPECT_NEAR(got.field.left, 37, 3);
  eachThing(path, TEXTBOX, [&](const GE&, const thing* t) {
    EXPECT_EQ(t->attr.w[TA_SHR_ANG1], 0) << "a turned text";
    const auto* d = static_cast<const TextboxData*>(t->data);
    ASSERT_EQ(d->bounder.npts, 7);
    EXPECT_GT(d->bounder.pts[2].x - d->bounder.pts[1].x, 500) << "a frame that holds no text";
  });
}

// A shape's child text stands in the converter's picture where the window shows it,
// centred across its shape by the text's placement: in the middle of a rectangle, at
// the bottom of another and in the middle of an ellipse (the converter drew none).
TEST_F(GraphicsTask, AShapesTextStandsWhereTheWindowShowsIt) {
  const struct {
    const char *kind, *placement, *text;
  } shapes[] = {{"RECT", "1", "Middle"}, {"RECT", "2", "Bottom"}, {"ELL", "1", "Ellipse"}};
  std::string drawing;
  for (int i = 0; i < 3; i++) {
    const std::string x = std::to_string(1000 + 2200 * i);
    drawing += std::string(".") + shapes[i].kind + " AT (" + x + ",1000)\n PNTS (0,0)(1800,0)(1800,1500)(0,1500)(0,0)\n" +
               " CTXT CAT (" + x + ",1000)\n CHOR_JUST CENTER\n V_ALIGN <" + shapes[i].placement + ">\n CSTR\n" +
               "  CSIZE 180000\n  \"" + shapes[i].text + "\"\n";
  }
  Picture converted;
  const Shown d = pictureShown(drawing, "shapetext.png", &converted);
  ASSERT_GT(converted.width, 0);
  ASSERT_GT(d.left, 0);
  // Each shape's text inside its box (135 by 112 pixels, 165 apart, the outline left
  // out; of the ellipse the part its outline does not reach), from the first
  // rectangle's top-left corner.
  auto texts = [](const Picture& p, int x0, int y0) {
    const Ink side = topSide(p, x0, y0, x0 + 200, p.height - 1, 125);
    std::vector<Ink> out;
    if (side.left < 0) return out;
    for (int i = 0; i < 3; i++) {
      const int inset = i == 2 ? 18 : 4, left = side.left + 165 * i + inset, right = left + 135 - 2 * inset;
      const int top = side.top + (i == 2 ? 25 : 4), bottom = side.top + (i == 2 ? 87 : 108);
      Ink k = inkIn(p, left, top, right, bottom);
      if (k.left >= 0) k = {k.left - side.left, k.top - side.top, k.right - side.left, k.bottom - side.top};
      out.push_back(k);
    }
    return out;
  };
  const std::vector<Ink> want = texts(converted, 0, 0), got = texts(d.first, d.left + 20, 20);
  ASSERT_EQ(want.size(), 3u);
  ASSERT_EQ(got.size(), 3u) << "no rectangle in the window";
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(shapes[i].text);
    ASSERT_GE(got[i].left, 0) << "the window shows no text";
    ASSERT_GE(want[i].left, 0) << "the converter draws no text";
    EXPECT_NEAR(want[i].left, got[i].left, 2);
    EXPECT_NEAR(want[i].right, got[i].right, 2);
    EXPECT_NEAR(want[i].top, got[i].top, 2);
    EXPECT_NEAR(want[i].bottom, got[i].bottom, 2);
  }
  EXPECT_NEAR((want[0].top + want[0].bottom) / 2, 56, 6) << "the middle";
  EXPECT_GT(want[1].bottom, 98) << "the bottom";
}

// A diamond auto-shape and a regular pentagon stand in the window where the
// converter draws them: ink at the diamond's corners and the pentagon's vertices,
// none at the corners of their boxes (135 by 112 pixels, 165 apart), in both, from
// the top-left corner of the plain rectangle beside them. The converter painted the
// row it grew its picture by for the rectangle's bottom side black across it.
TEST_F(GraphicsTask, AutoShapesAndRegularPolygonsAreShownAsTheConverterDrawsThem) {
  std::string drawing;
  const char* kinds[][2] = {{"RECT", ""}, {"RECT", " SSHAPE <5 0 0 0 0 0 0 0 0 0 0 0 0>\n"}, {"RPOL", " NSIDES 5\n"}};
  for (int i = 0; i < 3; i++)
    drawing += std::string(".") + kinds[i][0] + " AT (" + std::to_string(1000 + 2200 * i) + ",1000)\n" + kinds[i][1] +
               " PNTS (0,0)(1800,0)(1800,1500)(0,1500)(0,0)\n";
  Picture converted;
  const Shown d = pictureShown(drawing, "autoshapes.png", &converted);
  ASSERT_GT(converted.width, 0);
  ASSERT_GT(d.left, 0);
  const double kPi = 3.14159265358979;
  std::vector<std::array<int, 2>> inked = {{232, 0}, {300, 56}, {232, 112}, {165, 56}};
  for (int i = 0; i < 5; i++)
    inked.push_back({int(std::lround(397.5 + 67.5 * std::sin(2 * kPi * i / 5))),
                     int(std::lround(56 - 56 * std::cos(2 * kPi * i / 5)))});
  const std::array<int, 2> blank[] = {{165, 0}, {300, 0}, {165, 112}, {300, 112}, {330, 0}, {465, 0}};
  auto look = [&](const Picture& p, int x0, int y0) {
    const Ink side = topSide(p, x0, y0, x0 + 200, p.height - 1, 125);
    if (side.left < 0) return std::string("no rectangle");
    std::string wrong;
    for (const auto& at : inked)
      if (inkIn(p, side.left + at[0] - 2, side.top + at[1] - 2, side.left + at[0] + 2, side.top + at[1] + 2).left < 0)
        wrong += " no ink at " + std::to_string(at[0]) + "," + std::to_string(at[1]);
    for (const auto& at : blank)
      if (inkIn(p, side.left + at[0] - 5, side.top + at[1] - 5, side.left + at[0] + 5, side.top + at[1] + 5).left >= 0)
        wrong += " ink at " + std::to_string(at[0]) + "," + std::to_string(at[1]);
    return wrong;
  };
  EXPECT_EQ(look(converted, 0, 0), "") << "the converter";
  EXPECT_EQ(look(d.first, d.left + 20, 20), "") << "the window";
}

// A drawing with named fills whose first thing is filled with a named fill of a byte
// a pixel: the window paints the fill's colours, as the converter does, where the
// fill's tile once came out black (it was painted through the clipped fill's GC).
TEST_F(GraphicsTask, ANamedFillOfColoursIsPaintedAsTheConverterPaintsIt) {
  write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nFILLNAMES\n<\"dots\" 8 8 0 0 5> AA00.5500.AA00.5500."
              "AA00.5500.AA00.5500.\n<\"bricks\" 2 4 1 0 0> 07020702.02070207.\nEND FILLNAMES\n\nPICTURE\n"
              ".RECT AT (1000,1000)\n BACKFILL <1 2 1 1 0 0 0>\n PNTS (0,0)(3000,0)(3000,2000)(0,2000)(0,0)\n"
              ".RECT AT (1000,4000)\n BACKFILL <1 0 0 0 0 0 0>\n PNTS (0,0)(2000,0)(2000,1000)(0,1000)(0,0)\n"
              "END PICTURE\n\n*END GRAPHICS\n");
  Picture converted;
  const Shown d = convertedAndShown("fill.png", &converted);
  ASSERT_GT(converted.width, 0);
  const Picture& shown = d.first;
  const int left = d.left;
  ASSERT_GT(left, 0);
  // The shares of red, white and black inside the first rectangle (225 by 150 pixels):
  // at its top-left corner in the converter's picture, 75 pixels in and down on screen.
  auto shares = [](const Picture& p, int x0, int y0) {
    std::map<unsigned, int> count;
    int all = 0;
    for (int y = y0 + 5; y < y0 + 145; y++)
      for (int c = x0 + 5; c < x0 + 220; c++, all++) count[p.at(c, y)]++;
    return std::vector<double>{double(count[0xFF0000]) / all, double(count[0xFFFFFF] + count[0xFEFEFE]) / all,
                               double(count[0]) / all};
  };
  const std::vector<double> want = shares(converted, 0, 0), got = shares(shown, left + 75, 75);
  ASSERT_NEAR(want[0], 0.5, 0.05) << "the converter's red";
  for (size_t k = 0; k < want.size(); k++) EXPECT_NEAR(got[k], want[k], 0.05) << "colour " << k;
}

// Named fills shown by the bits of their rows are painted as the converter paints
// them: a one-bit fill in the slot's colours, and a fill of a byte a pixel whose
// colour word names no colour map of the drawing (once solid black on screen where
// the converter's picture is white).
TEST_F(GraphicsTask, NamedFillsOfBitsArePaintedAsTheConverterPaintsThem) {
  {
    std::ifstream in(KV_TEST_DATA "/named_fills.kg", std::ios::binary);
    std::ofstream(path, std::ios::binary) << in.rdbuf();
  }
  Picture converted;
  const Shown d = convertedAndShown("namedfills.png", &converted);
  ASSERT_GT(converted.width, 0);
  ASSERT_GT(d.left, 0);
  for (int i = 0; i < 2; i++) {
    const int x0 = 1500 * i * 75 / 1000;
    EXPECT_GT(sameInside(converted, x0, 0, d.first, d.left + 75 + x0, 75, 76, 76), 0.95) << "fill " << i;
  }
}

// Numbered patterns and the three gradients, red over white, are painted in the
// window as the converter paints them: the suite's patterns anchored at each shape's
// corner (number 1 all background, 5 all foreground), each gradient from the
// background at its start or centre to the foreground at its edge.
TEST_F(GraphicsTask, PatternsAndGradientsArePaintedAsTheConverterPaintsThem) {
  struct Fill {
    int kind, number;
  };
  const Fill fills[] = {{0, 1}, {0, 3}, {0, 5}, {0, 6}, {0, 12}, {0, 25}, {2, 0}, {3, 0}, {4, 0}};
  std::string drawing;
  for (int i = 0; i < 9; i++)
    drawing += ".RECT AT (" + std::to_string(1000 + 1800 * (i % 3)) + "," + std::to_string(1000 + 1300 * (i / 3)) +
               ")\n BACKFILL <7 2 " + std::to_string(fills[i].kind) + " " + std::to_string(fills[i].number) +
               " 0 0 0>\n PNTS (0,0)(1500,0)(1500,1000)(0,1000)(0,0)\n";
  Picture converted;
  const Shown d = pictureShown(drawing, "fills.png", &converted);
  ASSERT_GT(converted.width, 0);
  ASSERT_GT(d.left, 0);
  // The pixels inside each rectangle (112 by 75 pixels), from its corner.
  for (int i = 0; i < 9; i++) {
    const int x0 = 1800 * (i % 3) * 75 / 1000, y0 = 1300 * (i / 3) * 75 / 1000;
    EXPECT_GT(sameInside(converted, x0, y0, d.first, d.left + 75 + x0, 75 + y0, 113, 76), 0.95)
        << "fill kind " << fills[i].kind << " number " << fills[i].number;
    const Ink side = topSide(d.first, d.left + 75 + x0 - 6, 75 + y0 - 6, d.left + 75 + x0 + 130, 75 + y0 + 20, 100);
    const int wx = side.left, wy = side.top;
    if (fills[i].kind != 3) continue;
    // The radial gradient's middle is the background, its corners near the foreground.
    EXPECT_GT(d.first.at(wx + 56, wy + 37) & 255, 240u) << "the middle's blue";
    EXPECT_GT(d.first.at(wx + 3, wy + 3) >> 16 & 255, 200u);
    EXPECT_LT(d.first.at(wx + 3, wy + 3) & 255, 60u);
  }
}

// A drawing holding a chart is painted as the converter paints it: over the chart's
// area the window's pixels are the converter's (its texts' letters aside), and no
// more of them black.
TEST_F(GraphicsTask, AChartIsPaintedAsTheConverterPaintsIt) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  setenv("HOME", "/nonexistent-home", 1);
  {
    std::ifstream in(KV_TEST_DATA "/chart.kg", std::ios::binary);
    std::ofstream(path, std::ios::binary) << in.rdbuf();
  }
  const std::vector<Extent> charts = things(path, GROUP);
  ASSERT_EQ(charts.size(), 1u);
  Picture converted;
  const Shown d = convertedAndShown("chart.png", &converted);
  ASSERT_GT(converted.width, 0);
  ASSERT_GT(d.left, 0);
  // The converter's picture starts at the chart's corner; on screen that corner lies
  // at 75 pixels an inch from the printable corner, give or take the rounding of the
  // two pictures' origins (the best of a few pixels either way is taken).
  struct Match {
    int same = 0, all = 0, black = 0, blackThere = 0;
  };
  auto match = [&](int x0, int y0) {
    Match m;
    for (int y = 0; y < converted.height && y0 + y < d.first.height; y++)
      for (int x = 0; x < converted.width && x0 + x < d.first.width; x++, m.all++) {
        const unsigned want = converted.at(x, y), got = d.first.at(x0 + x, y0 + y);
        m.same += want == got;
        m.black += got == 0, m.blackThere += want == 0;
      }
    return m;
  };
  Match best;
  for (int dy = -3; dy <= 3; dy++)
    for (int dx = -3; dx <= 3; dx++)
      if (const Match m = match(d.left + charts[0].left * 75 / 1000 + dx, charts[0].top * 75 / 1000 + dy); m.same > best.same)
        best = m;
  ASSERT_GT(best.all, converted.width * converted.height / 2);
  EXPECT_GT(double(best.same) / best.all, 0.9);
  EXPECT_LE(best.black, best.blackThere + best.all / 50);
}

// Shown by a remote client, the window is announced to it with its title and size,
// then its scroll bars, view, menu and drawing follow in its log: the page's first
// polyline with every attribute, the rectangle's in the client's pixels.
TEST_F(GraphicsTask, ARemoteClientIsSentTheWindowAndItsDrawing) {
  const std::vector<KvJavaLogLine> lines = remoteSession({"-v", path}, "drawing.kg", [](remotetest::Gateway&) { pause(500); });
  auto first = [&](const std::string& code) {
    for (const KvJavaLogLine& l : lines)
      if (l.code == code) return l.data;
    return std::string();
  };
  EXPECT_NE(first("6").find(path), std::string::npos);
  EXPECT_FALSE(first("602").empty());
  EXPECT_FALSE(first("813").empty());
  EXPECT_FALSE(first("26").empty());
  // The rectangle at (1000, 1000) from the printable corner, 300 by 200: 75 pixels in
  // and down, 22 wide and 15 high.
  bool rectangle = false, fullMask = false;
  for (const KvJavaLogLine& l : lines) {
    if (l.code != "803") continue;
    std::string copy = l.data;
    KelData v = KvReadKelDatumFromBuf(copy.data());
    const KelData points = KvArrayElement(KvArrayElement(KvArrayElement(v, 0), 0), 0);
    if (KvIsArray(points) && KvArraySize(points) >= 6 && KvIntFromArray(points, 0) == 75 &&
        KvIntFromArray(points, 1) == 75 && KvIntFromArray(points, 2) == 97 && KvIntFromArray(points, 5) == 90)
      rectangle = true;
    if (!fullMask) {
      const unsigned char* m = KvBinaryBytesPtr(KvArrayElement(KvArrayElement(v, 1), 0));
      fullMask = m && m[0] == 0x7B && m[3] == 0xFF;
    }
    KvFreeData(v);
  }
  EXPECT_TRUE(rectangle);
  EXPECT_TRUE(fullMask) << "the first polyline carries every attribute";
}

// The client's side of the same, over its connection: the window's drawing comes
// first (the rectangle's polyline in the client's pixels); a screen key the client
// sends (one window down) moves the view, which the client learns from the vertical
// scroll bar's new position, and the page is drawn again for it.
TEST_F(GraphicsTask, ARemoteClientsScreenKeyMovesTheViewAndItIsDrawnAgain) {
  using remotetest::I;
  using remotetest::L;
  using remotetest::Val;
  remotetest::Gateway gateway;
  Task r = start(x.display(), {"-v", path}, dir + "/remote.log", &gateway);
  const int drawn = gateway.waitFor([](const Val& m) {
    const Val& points = m[2][0][0][0];
    return m.size() == 3 && m[1].i == 803 && points.size() >= 6 && points[0].i == 75 && points[1].i == 75 &&
           points[2].i == 97 && points[5].i == 90;
  });
  ASSERT_GE(drawn, 0) << "the rectangle's polyline";
  const int scroll = gateway.waitForNotice(602);
  ASSERT_GE(scroll, 0);
  const int top = gateway.messages()[size_t(scroll)][2][0].i;
  pause(300);
  const size_t from = gateway.count();
  ASSERT_TRUE(gateway.request(7085, L({I(0)})));
  const int moved = gateway.waitFor(
      [top](const Val& m) { return m.size() == 3 && m[1].i == 602 && m[2][0].isInt() && m[2][0].i > top; }, from);
  ASSERT_GE(moved, 0) << "the view moved down";
  EXPECT_GE(gateway.waitForNotice(801, size_t(moved)), 0) << "the moved view drawn again";
  stop(r);
}

// The line width a remote client is sent with a polyline's attributes (mask bit 6),
// or -1 when the message leaves it as it was.
int sentLineWidth(KelData message) {
  const KelData attrs = KvArrayElement(message, 1);
  const unsigned char* m = KvBinaryBytesPtr(KvArrayElement(attrs, 0));
  const unsigned char* b = KvBinaryBytesPtr(KvArrayElement(attrs, 1));
  if (!m || !b) return -1;
  const uint32_t mask = uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3];
  if (!(mask & 0x40)) return -1;
  static const int kSizes[6] = {2, 1, 1, 1, 1, 1};
  int at = 0;
  for (int bit = 0; bit < 6; bit++)
    if (mask & (1u << bit)) at += kSizes[bit];
  return int(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// A thick polyline (28 units) reaches a remote client with a line width of at least
// one pixel.
TEST_F(GraphicsTask, ARemoteClientGetsAThickPolylinesWidth) {
  write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.POL AT (500,2000)\n THICKNESS 28\n"
              " PNTS (0,0)(1000,300)(2000,0)\nEND PICTURE\n\n*END GRAPHICS\n");
  int widths = 0;
  for (KvJavaLogLine& l : remoteSession({"-v", path}, "drawing.kg", [](remotetest::Gateway&) { pause(500); })) {
    if (l.code != "803") continue;
    KelData v = KvReadKelDatumFromBuf(l.data.data());
    const KelData points = KvArrayElement(KvArrayElement(KvArrayElement(v, 0), 0), 0);
    // The polyline's three points: 37 pixels in, 150 down at its start.
    if (KvIsArray(points) && KvArraySize(points) == 6 && KvIntFromArray(points, 0) == 37) {
      const int w = sentLineWidth(v);
      if (w >= 0) {
        widths++;
        EXPECT_GE(w, 1);
      }
    }
    KvFreeData(v);
  }
  EXPECT_GT(widths, 0) << "the polyline was never sent with its width";
}

// A client that keeps the last attributes it was sent: each message's mask names
// the items that follow in its bytes (a bitmap after its slot's width and height:
// a colour count, the colours and a byte a pixel); the items not named stay.
struct RemoteAttrs {
  std::map<int, std::string> items;
  void take(KelData message) {
    const KelData attrs = KvArrayElement(message, 1);
    const unsigned char* m = KvBinaryBytesPtr(KvArrayElement(attrs, 0));
    const KelData bytes = KvArrayElement(attrs, 1);
    const unsigned char* b = KvBinaryBytesPtr(bytes);
    if (!m) return;
    const uint32_t mask = uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3];
    const size_t size = b ? size_t(KvBinarySize(bytes)) : 0;
    auto number = [&](int bit) {
      const std::string& v = items[bit];
      uint32_t n = 0;
      for (unsigned char c : v) n = n << 8 | c;
      return n;
    };
    size_t at = 0;
    for (int bit = 0; bit <= 30; bit++) {
      if (!(mask & (1u << bit))) continue;
      size_t n = 4;
      if (bit == 0) n = 2;
      else if (bit <= 5 || bit == 28) n = 1;
      else if (bit == 9 || bit == 19) n = 1;
      else if (bit == 16 || bit == 26) {
        const size_t colours = at + 4 <= size ? size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3] : 0;
        n = 4 + 4 * colours + size_t(number(bit - 2)) * number(bit - 1);
      }
      if (at + n > size) return;
      items[bit] = std::string(reinterpret_cast<const char*>(b) + at, n);
      at += n;
    }
  }
};

// On every redraw each polyline of the page (its shadow and outline, a thick red
// rectangle, a thinner polyline) reaches a client that keeps the last attributes
// with the attributes it had on the first redraw, which sent them all.
TEST_F(GraphicsTask, EveryRedrawSendsARemoteClientEachPolylinesOwnAttributes) {
  write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (1000,1000)\n THICKNESS 56\n"
              " LINEFILL <7 2 5 1000 0 0 0>\n PNTS (0,0)(3000,0)(3000,2000)(0,2000)(0,0)\n.POL AT (500,4000)\n"
              " THICKNESS 28\n LINEFILL <1 2 5 1000 0 0 0>\n PNTS (0,0)(1000,300)(2000,0)\n.TXT AT (500,5000)\n"
              " BACKFILL <7 0 5 1000 0 0 0>\n .STR\n  \"Words\"\nEND PICTURE\n\n*END GRAPHICS\n");
  const std::vector<KvJavaLogLine> lines = remoteSession({"-v", path}, "drawing.kg", [&](remotetest::Gateway& client) {
    using remotetest::I;
    using remotetest::L;
    // The client's view exposed whole, as its window's exposures ask.
    auto expose = [&] {
      client.request(7314, L({I(0), I(0), I(1000), I(800)}));
      pause(500);
    };
    // A press and a release of the client's first button at a point of its view.
    auto click = [&](int px, int py) {
      const remotetest::Val keys =
          L({I(-1), I(-1), I(0), I(0), remotetest::Val{}, remotetest::Val{}, I(0), I(0), I(0)});
      for (int action : {2, 0}) client.request(7241, L({I(action), I(px), I(py), keys, I(1)}));
      pause(500);
    };
    pause(500);
    expose();
    // A click on the polyline selects it, one on the empty page deselects it.
    click(112, 322);
    click(400, 400);
    expose();
  });
  // The client's attributes at each polyline, redraw by redraw (each begins with its clip).
  std::vector<std::vector<std::map<int, std::string>>> redraws;
  RemoteAttrs client;
  for (KvJavaLogLine l : lines) {
    if (l.code == "812") redraws.emplace_back();
    if (l.code != "803" || redraws.empty()) continue;
    KelData v = KvReadKelDatumFromBuf(l.data.data());
    client.take(v);
    KvFreeData(v);
    redraws.back().push_back(client.items);
  }
  ASSERT_GE(redraws.size(), 2u);
  ASSERT_EQ(redraws[0].size(), 4u);
  EXPECT_NE(redraws[0][2], redraws[0][3]) << "the rectangle and the polyline have attributes of their own";
  for (size_t i = 1; i < redraws.size(); i++) {
    ASSERT_EQ(redraws[i].size(), redraws[0].size()) << "redraw " << i;
    for (size_t k = 0; k < redraws[0].size(); k++) {
      for (const auto& [bit, value] : redraws[0][k])
        EXPECT_EQ(redraws[i][k].at(bit), value) << "redraw " << i << ", polyline " << k << ", item " << bit;
    }
  }
}

TEST_F(GraphicsTask, AReadOnlyFileSaysSoInTheTitle) {
  chmod(path.c_str(), 0444);
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "(Read Only) " + path);
  stop(r);
  if (getuid() == 0) GTEST_SKIP() << "root writes every file";
  EXPECT_FALSE(w.empty());
}

TEST_F(GraphicsTask, ARectangleDraggedAndSaved) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  ASSERT_GT(dragRectangle(w), 0);
  save(x.display(), w, path);
  stop(r);
  const std::vector<Extent> rects = rectangles(path);
  ASSERT_EQ(rects.size(), 2u);
  // 150 pixels are 2000 units, 200 are 2666, 300 are 4000.
  EXPECT_EQ(rects[1].left, 2000);
  EXPECT_EQ(rects[1].top, 2666);
  EXPECT_EQ(rects[1].right, 4000);
  EXPECT_EQ(rects[1].bottom, 4000);
}

// A drawn shape takes the document's current attributes, in a drawing that holds
// things and in a new one at a path that does not exist yet (the save creates it):
// the shape shows as drawn, is saved with the document's line and fill, and shows
// again when the saved file is opened.
TEST_F(GraphicsTask, ADrawnRectangleShowsAsDrawnAndAfterSaveAndReopen) {
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "new drawing" : "drawing with a rectangle");
    const std::string file = fresh ? dir + "/new.kg" : path;
    Task r = start(x.display(), {"-v", file});
    const std::string w = windowOf(x.display(), fresh ? "new.kg" : "drawing.kg");
    ASSERT_FALSE(w.empty());
    Picture drawn;
    const int left = dragRectangle(w, &drawn);
    ASSERT_GT(left, 0);
    save(x.display(), w, file);
    stop(r);
    std::vector<ThingAttr> attrs;
    eachThing(file, RECTANGLE, [&](const GE&, const thing* t) { attrs.push_back(t->attr); });
    ASSERT_EQ(attrs.size(), fresh ? 1u : 2u);
    const ThingAttr& made = attrs.back();
    EXPECT_GT(made.w[TA_THICKNESS], 0);
    EXPECT_EQ(made.w[TA_LINE_FG], 1);  // "Black"
    if (!fresh) {
      for (int word : {TA_FILL_FG, TA_FILL_BG, TA_FILL_PAT, TA_LINE_FG, TA_LINE_BG, TA_THICKNESS})
        EXPECT_EQ(made.w[word], attrs[0].w[word]) << word;
    }
    Task again = start(x.display(), {"-v", file});
    const std::string w2 = windowOf(x.display(), fresh ? "new.kg" : "drawing.kg");
    ASSERT_FALSE(w2.empty());
    pause(300);
    Picture reopened = grab(x.display(), w2, dir + "/reopened.png");
    stop(again);
    // The top side runs along row 200 from 150 to 300 pixels in, the left side down
    // column 150: dark in both pictures, the inside white.
    for (const Picture* p : {&drawn, &reopened}) {
      bool top = false, side = false;
      for (int d = -2; d <= 2; d++) {
        top |= p->at(left + 225, 200 + d) != 0xFFFFFFu;
        side |= p->at(left + 150 + d, 250) != 0xFFFFFFu;
      }
      EXPECT_TRUE(top) << (p == &drawn ? "drawn" : "reopened");
      EXPECT_TRUE(side) << (p == &drawn ? "drawn" : "reopened");
      EXPECT_EQ(p->at(left + 225, 250), 0xFFFFFFu);
    }
  }
}

// A drawn rectangle is taken back by Undo, reached from the key file's Control+Z and
// from the right-button menu (opened by a right click, its first item clicked), and
// the saved drawing holds only the rectangle it was opened with.
TEST_F(GraphicsTask, UndoFromTheKeyAndFromTheRightButtonMenuTakesBackARectangle) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  for (const bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu ? "right-button menu" : "Control+Z");
    write(path, kDrawing);
    Task r = start(x.display(), {"-v", path});
    const std::string w = windowOf(x.display(), "drawing.kg");
    ASSERT_FALSE(w.empty());
    Picture drawn;
    const int left = dragRectangle(w, &drawn);
    ASSERT_GT(left, 0);
    ASSERT_NE(drawn.at(left + 225, 200), 0xFFFFFFu);
    if (fromMenu) {
      xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 400) + " 350 click 3");
      pause(500);
      grabWindow("DISPLAY=" + x.display() + " xwd -silent -root", dir + "/menu.png");
      xdo(x.display(), "mousemove_relative 30 10");
      pause(200);
      xdo(x.display(), "click 1");
    } else {
      xdo(x.display(), "windowfocus --sync " + w);
      xdo(x.display(), "key --window " + w + " ctrl+z");
    }
    pause(500);
    const Picture undone = grab(x.display(), w, dir + "/undone.png");
    save(x.display(), w, path);
    stop(r);
    bool left_over = false;
    for (int d = -2; d <= 2; d++) left_over |= undone.at(left + 225, 200 + d) != 0xFFFFFFu;
    EXPECT_FALSE(left_over);
    EXPECT_EQ(rectangles(path).size(), 1u);
  }
}

// The window's File menu prints: opened from the keyboard (Alt+F), its Print item
// chosen by its mnemonic, the drawing is printed as PostScript beside its file, which
// ghostscript reads whole: the saved drawing's rectangle 0.3 by 0.2 inch on the page,
// and a new drawing's rectangle, dragged 150 by 100 pixels (2 by 1.33 inches) in a
// window opened on a file not made yet, whose page has no layer table.
TEST_F(GraphicsTask, TheFileMenusPrintPrintsTheDrawingBesideIt) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);  // the window's key file with its menus
  struct Case {
    bool fresh;
    int width, height;  // points
  };
  for (const Case c : {Case{false, 22, 14}, Case{true, 144, 96}}) {
    SCOPED_TRACE(c.fresh ? "a new drawing" : "a saved drawing");
    const std::string file = c.fresh ? dir + "/new.kg" : path, ps = file + ".ps";
    Task r = start(x.display(), {"-v", file});
    const std::string w = windowOf(x.display(), c.fresh ? "new.kg" : "drawing.kg");
    ASSERT_FALSE(w.empty());
    if (c.fresh) {
      ASSERT_GT(dragRectangle(w), 0);
    } else {
      ASSERT_GT(drawnWorkLeft(w, dir + "/before.png"), 0);
    }
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "key --window " + w + " alt+f");
    pause(400);
    grabWindow("DISPLAY=" + x.display() + " xwd -silent -root", dir + "/filemenu.png");
    xdo(x.display(), "key p");
    struct stat st {};
    for (int i = 0; i < 200 && stat(ps.c_str(), &st) != 0; i++) pause(50);
    pause(300);
    grab(x.display(), w, dir + "/printed.png");
    stop(r);
    ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + ps + " >/dev/null 2>&1").c_str()), 0);
    const std::string box = CommandOutput("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + ps + " 2>&1");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4) << box;
    EXPECT_NEAR(x1 - x0, c.width, 2) << box;
    EXPECT_NEAR(y1 - y0, c.height, 2) << box;
  }
}

// Delete and BackSpace delete the selected things: the rectangle clicked on its edge
// with the pointer tool is gone from the window and from the file saved after.
TEST_F(GraphicsTask, DeleteAndBackSpaceDeleteTheSelectedThings) {
  for (const char* key : {"Delete", "BackSpace"}) {
    SCOPED_TRACE(key);
    write(path, kDrawing);
    Task r = start(x.display(), {"-v", path});
    const std::string w = windowOf(x.display(), "drawing.kg");
    ASSERT_FALSE(w.empty());
    const int left = drawnWorkLeft(w, dir + "/before.png");
    ASSERT_GT(left, 0);
    // The rectangle's top edge: 1000 units are 75 pixels.
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 85) + " 75 click 1");
    pause(300);
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "key --window " + w + " " + key);
    pause(300);
    const Picture after = grab(x.display(), w, dir + "/deleted_" + key + ".png");
    save(x.display(), w, path);
    stop(r);
    EXPECT_EQ(after.at(left + 85, 75), 0xFFFFFFu) << "the edge is gone from the window";
    EXPECT_TRUE(rectangles(path).empty());
  }
}

// The text tool types each character in its form of the suite's set, as the word
// processor and the sheet do: an accented letter as itself (saved "caf^oj"), the
// euro sign as the character 128 ("^ia"), the trade mark sign 153 ("^jj"), the em
// dash "--", the curly quotes plain.
TEST_F(GraphicsTask, TheTextToolTypesTheEuroDashQuotesAndAccents) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  const int left = drawnWorkLeft(w, dir + "/before.png");
  ASSERT_GT(left, 0);
  pickTool(x.display(), w, 1);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 100) + " 250 click 1");
  pause(300);
  xdo(x.display(), "windowfocus --sync " + w);
  xdo(x.display(), "type --delay 40 'cost \u20ac5 \u2014 \u201cok\u201d caf\u00e9 \u2122'");
  pause(300);
  pickTool(x.display(), w, 0);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 400) + " 380 click 1");
  pause(300);
  grab(x.display(), w, dir + "/typed.png");
  save(x.display(), w, path);
  stop(r);
  std::ifstream in(path);
  const std::string saved{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(saved.find(" .STR\n  \"cost ^ia5 -- ``ok'' caf^oj ^jj\"\n"), std::string::npos) << saved;
}

// A group dragged away leaves its old place white, also after its Group was undone
// and done again with Ctrl+Z twice (the group back on the page as it was hidden): two
// filled rectangles 150 by 100 pixels, grouped from the right-button menu, dragged
// 50 right and 100 down, the saved drawing holding the one group moved.
TEST_F(GraphicsTask, ADraggedGroupLeavesItsOldPlaceRepaintedAlsoAfterUndoAndRedo) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  for (const int undos : {0, 2}) {
    SCOPED_TRACE(std::to_string(undos) + " Ctrl+Z");
    write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n"
                ".RECT AT (2000,1333)\n BACKFILL <7 0 5 1000 0 0 0>\n PNTS (0,0)(2000,0)(2000,1333)(0,1333)(0,0)\n"
                ".RECT AT (4667,1333)\n BACKFILL <7 0 5 1000 0 0 0>\n PNTS (0,0)(2000,0)(2000,1333)(0,1333)(0,0)\n"
                "END PICTURE\n\n*END GRAPHICS\n");
    Task r = start(x.display(), {"-v", path});
    const std::string w = windowOf(x.display(), "drawing.kg");
    ASSERT_FALSE(w.empty());
    const int left = drawnWorkLeft(w, dir + "/before.png");
    ASSERT_GT(left, 0);
    const auto at = [&](int px, int py) {
      return "mousemove --window " + w + " " + std::to_string(left + px) + " " + std::to_string(py);
    };
    xdo(x.display(), at(225, 150) + " click 1");
    pause(300);
    xdo(x.display(), "keydown shift");
    xdo(x.display(), at(425, 150) + " click 1");
    xdo(x.display(), "keyup shift");
    pause(300);
    // The right-button menu of two marked things: Undo, then Group.
    xdo(x.display(), at(425, 150) + " click 3");
    pause(500);
    xdo(x.display(), "mousemove_relative 30 31");
    pause(200);
    xdo(x.display(), "click 1");
    pause(500);
    xdo(x.display(), "windowfocus --sync " + w);
    for (int i = 0; i < undos; i++) {
      xdo(x.display(), "key --window " + w + " ctrl+z");
      pause(500);
    }
    const Picture grouped = grab(x.display(), w, dir + "/grouped.png");
    ASSERT_NE(grouped.at(left + 160, 110), 0xFFFFFFu) << "the rectangle is not where it was drawn";
    drag(x.display(), w, left + 225, 150, left + 275, 250);
    pause(500);
    const Picture moved = grab(x.display(), w, dir + "/moved.png");
    save(x.display(), w, path);
    stop(r);
    EXPECT_EQ(moved.at(left + 160, 110), 0xFFFFFFu) << "the old place is still drawn";
    EXPECT_NE(moved.at(left + 210, 210), 0xFFFFFFu) << "the group is not drawn at its new place";
    const std::vector<Extent> groups = things(path, GROUP);
    ASSERT_EQ(groups.size(), 1u);
    // 50 pixels are 666.7 units, 100 pixels 1333.3.
    EXPECT_NEAR(groups[0].left, 2000 + 667, 1);
    EXPECT_NEAR(groups[0].top, 1333 + 1333, 1);
  }
}

// The File menu holds Save, Save As, Print and Close: Save writes the drawn rectangle,
// Save As the drawing under the typed name (the window then titled by it), Close ends
// the task.
TEST_F(GraphicsTask, TheFileMenuSavesSavesAsAndCloses) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);  // the window's key file with its menus
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  ASSERT_GT(dragRectangle(w), 0);
  auto choose = [&](const char* mnemonic, const char* shot) {
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "key --window " + w + " alt+f");
    pause(400);
    grabWindow("DISPLAY=" + x.display() + " xwd -silent -root", dir + "/" + shot);
    xdo(x.display(), std::string("key ") + mnemonic);
  };
  choose("s", "filemenu.png");
  for (int i = 0; i < 100 && rectangles(path).size() != 2u; i++) pause(50);
  EXPECT_EQ(rectangles(path).size(), 2u) << "Save writes the drawn rectangle";
  const std::string other = dir + "/other.kg";
  choose("a", "filemenu_saveas.png");
  ASSERT_TRUE(kvtesting::AnswerDialog(x.display(), "Save As", {"type --delay 10 '" + other + "'", "key Return"},
                                      dir + "/saveas.png"));
  for (int i = 0; i < 100 && !wholeDrawing(other); i++) pause(50);
  EXPECT_EQ(rectangles(other).size(), 2u);
  EXPECT_FALSE(windowOf(x.display(), "other.kg").empty()) << "the window is the new file's";
  choose("c", "filemenu_close.png");
  EXPECT_NE(finish(r, 10), -1) << "Close ends the task";
  stop(r);
}

// A print that cannot write its file is told in the window, with the file's name:
// with a folder where the PostScript file would go, File > Print shows an alert.
TEST_F(GraphicsTask, AFailedPrintIsToldInTheWindow) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  std::filesystem::create_directory(path + ".ps");
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  xdo(x.display(), "windowfocus --sync " + w);
  xdo(x.display(), "key --window " + w + " alt+f");
  pause(400);
  xdo(x.display(), "key p");
  const bool told = kvtesting::AnswerDialog(x.display(), "Message", {"key Return"}, dir + "/printfailed.png");
  stop(r);
  EXPECT_TRUE(told) << "no alert";
}

// A click on a colour of the palette's grid gives the selected shape that colour in
// the ribbon's slot (the fill's foreground): the filled rectangle turns red on the
// screen and is saved red, and the ribbon under the work area shows red where it
// showed the black of the slot before.
// A drawing of one rectangle with the fill given (the BACKFILL words), 75 to 150
// pixels in and 75 to 120 down in the window.
std::string oneRectangle(const char* backfill) {
  return std::string("*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (1000,1000)\n BACKFILL <") +
         backfill + ">\n PNTS (0,0)(1000,0)(1000,600)(0,600)(0,0)\nEND PICTURE\n\n*END GRAPHICS\n";
}

// A point inside the colour grid's swatch of the colour (left of the work area,
// below the tool buttons): false when the grid has none.
bool gridSwatch(const Picture& p, int left, unsigned colour, int* sx, int* sy) {
  for (int y = kPaletteButtonHeight * 14; y < p.height; y++)
    for (int xx = 0; xx < left; xx++)
      if (p.at(xx, y) == colour && p.at(xx + 2, y + 2) == colour) {
        *sx = xx + 2, *sy = y + 2;
        return true;
      }
  return false;
}

TEST_F(GraphicsTask, AColourClickedInTheGridColoursTheSelectedShape) {
  write(path, oneRectangle("1 0 5 1000 0 0 0"));
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const Picture before = grab(x.display(), w, dir + "/before.png");
  const int left = workLeft(before, 420);
  ASSERT_GT(left, 0);
  // The rectangle spans 75 to 150 pixels in and 75 to 120 down.
  ASSERT_NE(before.at(left + 112, 97), 0xFF0000u);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 112) + " 97 click 1");
  pause(300);
  int rx = -1, ry = -1;
  ASSERT_TRUE(gridSwatch(before, left, 0xFF0000u, &rx, &ry)) << "no red in the colour grid";
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(rx) + " " + std::to_string(ry) + " click 1");
  pause(400);
  const Picture after = grab(x.display(), w, dir + "/after.png");
  save(x.display(), w, path);
  stop(r);
  EXPECT_EQ(after.at(left + 112, 97), 0xFF0000u);
  // The ribbon's swatch, 16 by 12 pixels, in the window's last rows below the work area.
  auto ribbonShows = [&](const Picture& p, unsigned colour) {
    for (int y = p.height - 20; y + 8 < p.height; y++)
      for (int xx = left - 4; xx < left + 40; xx++)
        if (p.at(xx, y) == colour && p.at(xx + 12, y + 8) == colour) return true;
    return false;
  };
  EXPECT_TRUE(ribbonShows(before, 0));
  EXPECT_TRUE(ribbonShows(after, 0xFF0000)) << "the ribbon shows the colour chosen";
  std::vector<int32_t> fills;
  eachThing(path, RECTANGLE, [&](const GE& ge, const thing* t) {
    const int i = t->attr.w[TA_FILL_FG];
    ASSERT_TRUE(ge.cmapCount > 0 && i >= 0 && i < ge.cmaps[0].count);
    fills.push_back(i);
    EXPECT_STREQ(ge.cmaps[0].entries[i].name, "Red");
  });
  EXPECT_EQ(fills.size(), 1u);
}

// A colour clicked in the grid with a hollow shape selected fills it solid with that
// colour; clicked with the right button, it is the shape's line colour.
TEST_F(GraphicsTask, AColourClickedOnAHollowShapeFillsItAndTheRightButtonColoursItsLine) {
  write(path, oneRectangle("1 0 0 0 0 0 0"));
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const Picture before = grab(x.display(), w, dir + "/hollow.png");
  const int left = workLeft(before, 420);
  ASSERT_GT(left, 0);
  // The rectangle spans 75 to 150 pixels in and 75 to 120 down: white inside.
  ASSERT_EQ(before.at(left + 112, 97), 0xFFFFFFu);
  int rx = -1, ry = -1, bx = -1, by = -1;
  ASSERT_TRUE(gridSwatch(before, left, 0xFF0000u, &rx, &ry)) << "no red in the colour grid";
  ASSERT_TRUE(gridSwatch(before, left, 0x0000FFu, &bx, &by)) << "no blue in the colour grid";
  // The shape's edge selects it.
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 75) + " 97 click 1");
  pause(300);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(rx) + " " + std::to_string(ry) + " click 1");
  pause(400);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(bx) + " " + std::to_string(by) + " click 3");
  pause(400);
  const Picture after = grab(x.display(), w, dir + "/filled.png");
  save(x.display(), w, path);
  stop(r);
  EXPECT_EQ(after.at(left + 112, 97), 0xFF0000u) << "filled red: " << dir;
  int found = 0;
  eachThing(path, RECTANGLE, [&](const GE& ge, const thing* t) {
    ++found;
    auto name = [&](int word) {
      const int i = t->attr.w[word];
      return ge.cmapCount > 0 && i >= 0 && i < ge.cmaps[0].count ? std::string(ge.cmaps[0].entries[i].name) : "";
    };
    EXPECT_EQ(name(TA_FILL_FG), "Red");
    EXPECT_NE(t->attr.w[TA_FILL_TYPE], 0) << "a fill";
    EXPECT_EQ(name(TA_LINE_FG), "Blue");
  });
  EXPECT_EQ(found, 1);
}

// The right-button menu's "Edit Rectangle..." has no dialog here: it says so on the
// status line, where it did nothing and said nothing.
TEST_F(GraphicsTask, ARightButtonItemWithoutItsDialogSaysSo) {
  write(path, oneRectangle("1 0 5 1000 0 0 0"));
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const Picture shown = grab(x.display(), w, dir + "/shown.png");
  const int left = workLeft(shown, 420);
  ASSERT_GT(left, 0);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 112) + " 97 click 1");
  pause(400);
  // The status line: the window's bottom rows.
  auto statusLine = [&](const std::string& shot) {
    Picture p = grab(x.display(), w, dir + "/" + shot);
    const int rows = std::min(p.height, 24);
    p.rgb.erase(0, size_t(p.height - rows) * size_t(p.width) * 3);
    p.height = rows;
    return p;
  };
  const Picture before = statusLine("status_marked.png");
  // Undo (greyed, nothing to undo, passed over by the keys), then Edit Rectangle...
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 112) + " 97 click 3");
  pause(500);
  xdo(x.display(), "key Down Return");
  pause(500);
  const Picture told = statusLine("status_told.png");
  stop(r);
  EXPECT_GT(differingPixels(told, before), 100) << "\"This command is not available: GR_EDIT_RECT_DLG@\": " << dir;
}

// The window's close button with unsaved changes asks in the host's dialog: Cancel
// keeps the window, "Close without Saving" leaves the file as it was, Save writes the
// new rectangle.
TEST_F(GraphicsTask, ClosingWithUnsavedChangesAsksWhatToDo) {
  const std::string shot = dir + "/close.png";
  auto drawAndClose = [&](const char* key) {
    const std::string w = windowOf(x.display(), "drawing.kg");
    EXPECT_FALSE(w.empty());
    if (w.empty()) return std::string();
    EXPECT_GT(dragRectangle(w), 0);
    EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
    EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), key, shot)) << "no question asked";
    return w;
  };
  const std::string before = CommandOutput("cat " + path);
  {
    Task r = start(x.display(), {"-v", path});
    const std::string w = drawAndClose("Escape");
    EXPECT_EQ(finish(r, 1), -1) << "cancelled, the window stays";
    EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
    EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), "alt+w", shot));
    EXPECT_EQ(finish(r, 10), 0);
    stop(r);
    EXPECT_EQ(CommandOutput("cat " + path), before);
  }
  Task r = start(x.display(), {"-v", path});
  drawAndClose("alt+s");
  EXPECT_EQ(finish(r, 10), 0);
  stop(r);
  EXPECT_EQ(rectangles(path).size(), 2u);
}

// While the unsaved-changes question waits, the window under it is repainted: the
// question opens over the window's corner, and once it is moved away the window shows
// what it showed before, the new rectangle and its handles among it (the question
// takes no selection from it), not the toolkit's grey. Then the
// window closes without saving.
TEST_F(GraphicsTask, TheWindowRepaintsWhileTheCloseQuestionWaits) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  Picture drawn;
  ASSERT_GT(dragRectangle(w, &drawn), 0);
  pause(300);
  drawn = grab(x.display(), w, dir + "/drawn.png");
  ASSERT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
  std::string question;
  for (int i = 0; i < 50 && question.empty(); ++i) {
    question = xdo(x.display(), "search --name '^Unsaved changes$'");
    question = question.substr(0, question.find('\n'));
    if (question.empty()) pause(100);
  }
  ASSERT_FALSE(question.empty()) << "no question asked";
  xdo(x.display(), "windowmove --sync " + question + " 1000 900");
  pause(500);
  const Picture uncovered = grab(x.display(), w, dir + "/uncovered.png");
  ASSERT_EQ(uncovered.rgb.size(), drawn.rgb.size());
  EXPECT_EQ(differingPixels(drawn, uncovered), 0) << dir + "/uncovered.png";
  ASSERT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), "alt+w", dir + "/close.png"));
  EXPECT_EQ(finish(r, 10), 0);
  stop(r);
}

// An exposure repairs the window to what it showed, the selection's handles with it:
// after the window is unmapped and mapped again, and after another window lay over
// part of it, the new rectangle's handles are there once, neither lost nor doubled.
TEST_F(GraphicsTask, AnExposureRepaintsTheSelectionsHandles) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  const int left = dragRectangle(w);
  ASSERT_GT(left, 0);
  pause(300);
  const Picture drawn = grab(x.display(), w, dir + "/drawn.png");
  xdo(x.display(), "windowunmap --sync " + w);
  pause(200);
  xdo(x.display(), "windowmap --sync " + w);
  pause(500);
  EXPECT_EQ(differingPixels(drawn, grab(x.display(), w, dir + "/mapped.png")), 0) << dir + "/mapped.png";
  // Another window over the rectangle's left half, the handles of its left side under it.
  const std::string geometry = xdo(x.display(), "getwindowgeometry --shell " + w);
  int wx = 0, wy = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("X="), "X=%d\nY=%d", &wx, &wy), 2) << geometry;
  Task cover;
  cover.pid = fork();
  if (cover.pid == 0) {
    setenv("DISPLAY", x.display().c_str(), 1);
    const std::string at =
        "120x160+" + std::to_string(wx + left + 90) + "+" + std::to_string(wy + barRows(x.display(), w) + 160);
    execlp("xlogo", "xlogo", "-geometry", at.c_str(), "-name", "cover", static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_FALSE(windowOf(x.display(), "cover").empty());
  pause(300);
  grab(x.display(), w, dir + "/covered.png");
  stop(cover);
  pause(500);
  EXPECT_EQ(differingPixels(drawn, grab(x.display(), w, dir + "/uncovered.png")), 0) << dir + "/uncovered.png";
  stop(r);
}

TEST_F(GraphicsTask, TheShiftKeyHoldsALineHorizontal) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const int left = workLeft(grab(x.display(), w, dir + "/before.png"), 420);
  pickTool(x.display(), w, 2);
  drag(x.display(), w, left + 150, 200, left + 180, 210, "shift");
  save(x.display(), w, path);
  stop(r);
  const std::vector<Extent> lines = things(path, LINE);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].top, lines[0].bottom);
  EXPECT_EQ(lines[0].left, 2000);
  EXPECT_EQ(lines[0].right, 2400);
}

TEST_F(GraphicsTask, ADragPastTheLeftEdgeScrolls750UnitsAStep) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const int left = workLeft(grab(x.display(), w, dir + "/before.png"), 420);
  pickTool(x.display(), w, 4);
  drag(x.display(), w, left + 150, 200, left - 20, 300, "", 1000);
  grab(x.display(), w, dir + "/scrolled.png");
  save(x.display(), w, path);
  stop(r);
  const std::vector<Extent> rects = rectangles(path);
  ASSERT_EQ(rects.size(), 2u);
  // The release 21 pixels (280 units) left of the window, the view moved by whole steps.
  const int32_t moved = -(rects[1].left + 280);
  EXPECT_EQ(rects[1].right, 2000);
  EXPECT_GE(moved, 3 * 750);
  EXPECT_EQ(moved % 750, 0) << moved;
}

TEST_F(GraphicsTask, ButtonTwoAloneReachesNoTool) {
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const int left = workLeft(grab(x.display(), w, dir + "/before.png"), 420);
  pickTool(x.display(), w, 4);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 150) + " 200 mousedown 2");
  pause(100);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 300) + " 300 mouseup 2");
  pause(200);
  save(x.display(), w, path);
  stop(r);
  EXPECT_EQ(rectangles(path).size(), 1u);
}

// The pixel editor on netpbm's gingham: the grid's first grid line in the window, the
// cell at (i, j) and the picture's own pixels to compare with.
struct PixelGrid {
  int x = -1, y = -1;  // the first grid line's pel, across and down
  unsigned cell(const Picture& p, int i, int j) const { return p.at(x + i * 10 + 5, y + j * 10 + 5); }
};
PixelGrid findGrid(const Picture& p) {
  PixelGrid g;
  const unsigned black = 0, white = 0xFFFFFF;
  for (int row = 40; row < p.height && g.x < 0; row++)
    for (int x = 1; x + 11 < p.width; x++)
      if (p.at(x, row) == black && p.at(x - 1, row) == white && p.at(x + 1, row) == white && p.at(x + 10, row) == black &&
          p.at(x + 9, row) == white && p.at(x + 5, row) != black && p.at(x + 5, row) != white) {
        g.x = x;
        break;
      }
  for (int y = 1; g.x >= 0 && y + 11 < p.height; y++)
    if (p.at(g.x + 5, y) == black && p.at(g.x + 5, y - 1) == white && p.at(g.x + 5, y + 1) == white &&
        p.at(g.x + 5, y + 10) == black) {
      g.y = y;
      break;
    }
  return g;
}

// The pixel editor started by the host on a picture: its task and window, the
// window's first picture and its grid of cells (x -1 when none was found).
struct PixelTask {
  Task task;
  std::string window;
  Picture cells;
  PixelGrid grid;
};
PixelTask startPixelEditor(const std::string& display, const std::string& png, const std::string& shot) {
  PixelTask p;
  p.task = start(display, {"-R", "-v", png});
  p.window = windowOf(display, png.substr(png.rfind('/') + 1));
  if (p.window.empty()) return p;
  pause(400);
  p.cells = grab(display, p.window, shot);
  p.grid = findGrid(p.cells);
  return p;
}

TEST_F(GraphicsTask, ThePixelEditorShowsCellsAndPreviewAndPaintsWithThePen) {
  const std::string png = dir + "/picture.png", ppm = dir + "/picture.ppm";
  ASSERT_EQ(std::system(("ppmpat -gingham2 64 48 | pnmquant 16 2>/dev/null | pnmtopng > " + png + " && pngtopnm " +
                         png + " > " + ppm).c_str()),
            0);
  const Picture ref = readPpm(CommandOutput("cat " + ppm));
  ASSERT_EQ(ref.width, 64);
  PixelTask editor = startPixelEditor(x.display(), png, dir + "/cells.png");
  Task& r = editor.task;
  const std::string& w = editor.window;
  ASSERT_FALSE(w.empty());
  const Picture& before = editor.cells;
  const PixelGrid g = editor.grid;
  ASSERT_GE(g.x, 0);
  ASSERT_GE(g.y, 0);
  // Cells of 10 pels: a grid line, a pel of gap, 7 pels of the pixel's colour.
  int across = 0, down = 0;
  while (g.x + across * 10 + 10 < before.width && before.at(g.x + across * 10 + 10, g.y + 5) == 0 &&
         before.at(g.x + across * 10 + 9, g.y + 5) == 0xFFFFFF)
    across++;
  while (g.y + down * 10 + 10 < before.height && before.at(g.x + 5, g.y + down * 10 + 10) == 0 &&
         before.at(g.x + 5, g.y + down * 10 + 9) == 0xFFFFFF)
    down++;
  ASSERT_GT(across, 20);
  ASSERT_GT(down, 20);
  for (int j = 0; j < down; j++)
    for (int i = 0; i < across; i++) {
      for (int k = 2; k <= 8; k++) {
        ASSERT_EQ(before.at(g.x + i * 10 + k, g.y + j * 10 + 5), ref.at(i, j)) << i << " " << j;
      }
      ASSERT_EQ(before.at(g.x + i * 10 + 1, g.y + j * 10 + 5), 0xFFFFFFu);
    }
  // The preview shows the picture at 1 : 1 right of the grid, its corner the
  // picture's first pixel with the black window (or a crop marker) left of it and
  // above it; inside the location box the pixels are the picture's, on the box's
  // 4-pel frame they are inverted.
  auto plain = [](unsigned c) { return c == 0 || c == 0xFFFFFF; };
  int px = -1, py = -1;
  for (int y = 1; y + 48 <= before.height && px < 0; y++)
    for (int xx = g.x + across * 10 + 10; xx + 48 <= before.width; xx++)
      if (before.at(xx, y) == ref.at(0, 0) && before.at(xx + 1, y + 1) == ref.at(1, 1) && plain(before.at(xx - 1, y)) &&
          plain(before.at(xx, y - 1))) {
        px = xx, py = y;
        break;
      }
  ASSERT_GE(px, 0);
  for (int j = 0; j < down; j++)
    for (int i = 0; i < across; i++) {
      ASSERT_EQ(before.at(px + i, py + j), ref.at(i, j)) << i << " " << j;
    }
  if (across + 2 < 64) {
    EXPECT_EQ(before.at(px + across + 2, py + 10), ~ref.at(across + 2, 10) & 0xFFFFFFu);
  }

  // The pen from cell (2, 2) to (10, 2) sets exactly those cells, in one colour.
  drag(x.display(), w, g.x + 25, g.y + 25, g.x + 105, g.y + 25);
  const Picture painted = grab(x.display(), w, dir + "/painted.png");
  const unsigned colour = painted.at(g.x + 25, g.y + 25);
  for (int j = 0; j < down; j++)
    for (int i = 0; i < across; i++) {
      const bool stroke = j == 2 && i >= 2 && i <= 10;
      EXPECT_EQ(g.cell(painted, i, j), stroke ? colour : ref.at(i, j)) << i << " " << j;
    }
  EXPECT_EQ(painted.at(px + 6, py + 2), colour);

  // A release in the preview's corner moves the view as far as it goes.
  drag(x.display(), w, px + 60, py + 44, px + 63, py + 47);
  const Picture moved = grab(x.display(), w, dir + "/moved.png");
  // The shift copies the kept cells and paints the uncovered ones: every cell shows
  // its pixel, and the grid is pixel for pixel what a repaint of the whole window
  // draws.
  CommandOutput("DISPLAY=" + x.display() + " xrefresh");
  pause(400);
  const Picture repainted = grab(x.display(), w, dir + "/repainted.png");
  stop(r);
  const int ox = 64 - across, oy = 48 - down;
  for (int j = 0; j < down; j++)
    for (int i = 0; i < across; i++) {
      const bool stroke = oy + j == 2 && ox + i >= 2 && ox + i <= 10;
      ASSERT_EQ(g.cell(moved, i, j), stroke ? colour : ref.at(ox + i, oy + j)) << i << " " << j;
    }
  ASSERT_EQ(repainted.width, moved.width);
  for (int y = g.y; y < g.y + down * 10; y++)
    for (int xx = g.x; xx < g.x + across * 10; xx++) {
      ASSERT_EQ(repainted.at(xx, y), moved.at(xx, y)) << xx << " " << y;
    }
}

// Control+S in the pixel editor on a PNG leaves the PNG as it was: the edited picture
// is saved beside it as the suite bitmap of the same name, its map holding the
// picture's colours and no more, which the converter reads (the stroke's pixels in the
// pen's colour, the others as they were) and the pixel editor opens again, its
// palette's grid the picture's colours as from the PNG.
TEST_F(GraphicsTask, ThePixelEditorSavesAPictureBesideItNeverOverIt) {
  const std::string png = dir + "/picture.png", im = dir + "/picture.im", ppm = dir + "/picture.ppm";
  ASSERT_EQ(std::system(("ppmpat -gingham2 64 48 | pnmquant 16 2>/dev/null | pnmtopng > " + png + " && pngtopnm " +
                         png + " > " + ppm).c_str()),
            0);
  const std::string original = CommandOutput("cat " + png);
  const Picture ref = readPpm(CommandOutput("cat " + ppm));
  PixelTask editor = startPixelEditor(x.display(), png, dir + "/cells.png");
  Task& r = editor.task;
  const std::string& w = editor.window;
  ASSERT_FALSE(w.empty());
  const PixelGrid g = editor.grid;
  ASSERT_GE(g.x, 0);
  drag(x.display(), w, g.x + 25, g.y + 25, g.x + 65, g.y + 25);
  const unsigned pen = g.cell(grab(x.display(), w, dir + "/painted.png"), 2, 2);
  save(x.display(), w, im);
  grab(x.display(), w, dir + "/saved.png");
  const std::string retitled = windowOf(x.display(), "picture.im");
  stop(r);
  EXPECT_FALSE(retitled.empty()) << "the window is named after the file it saved";
  EXPECT_EQ(CommandOutput("cat " + png), original);
  const std::string saved = CommandOutput("cat " + im);
  const size_t map = saved.find("\nCOLORMAP \n"), mapEnd = saved.find("\nEND COLORMAP\n");
  ASSERT_NE(map, std::string::npos);
  ASSERT_NE(mapEnd, std::string::npos);
  const std::string colours = CommandOutput("pngtopnm " + png + " | ppmhist -noheader | wc -l");
  EXPECT_EQ(std::count(saved.begin() + long(map) + 1, saved.begin() + long(mapEnd), '\n'), std::stol(colours))
      << "one entry a colour of the picture";
  const std::string back = dir + "/back.png";
  ASSERT_EQ(std::system(("DISPLAY=" + x.display() + " " KV_BIN_DIR "/gfxconv -s " KV_GFXCONV_SUITE " -i im -o png " + im +
                         " " + back + " >/dev/null 2>&1").c_str()),
            0)
      << "the converter reads the saved bitmap";
  const Picture read = readPpm(CommandOutput("pngtopnm " + back + " 2>/dev/null | ppmtoppm 2>/dev/null"));
  ASSERT_EQ(read.width, 64);
  ASSERT_EQ(read.height, 48);
  for (int j = 0; j < 48; j++)
    for (int i = 0; i < 64; i++) {
      ASSERT_EQ(read.at(i, j), j == 2 && i >= 2 && i <= 6 ? pen : ref.at(i, j)) << i << " " << j;
    }
  PixelTask again = startPixelEditor(x.display(), im, dir + "/again.png");
  stop(again.task);
  ASSERT_GE(again.grid.x, 0) << "the pixel editor opens the bitmap";
  EXPECT_EQ(again.grid.cell(again.cells, 2, 2), pen);
  EXPECT_EQ(again.grid.cell(again.cells, 8, 8), ref.at(8, 8));
  // The colour grid under the tool buttons, down to the status line.
  ASSERT_EQ(again.cells.height, editor.cells.height);
  long differ = 0;
  for (int y = kPaletteButtonHeight * 12 + 2; y + 30 < again.cells.height; y++)
    for (int xx = 0; xx + 4 < g.x; xx++) differ += again.cells.at(xx, y) != editor.cells.at(xx, y);
  EXPECT_EQ(differ, 0) << "the palette of the reopened bitmap";
}

// In the pixel editor the palette's grid holds the picture's own colours: a click on
// one gives the pen that colour, and the pen paints it; the palette holds the pixel
// editor's tools, whose rectangle draws the rectangle's sides.
TEST_F(GraphicsTask, ThePixelEditorsPenTakesAColourOfTheGridAndPaintsIt) {
  const std::string png = dir + "/picture.png";
  ASSERT_EQ(std::system(("ppmpat -gingham2 64 48 | pnmquant 4 2>/dev/null | pnmtopng > " + png).c_str()), 0);
  for (const bool rectangle : {false, true}) {
    SCOPED_TRACE(rectangle ? "the pixel palette's rectangle" : "the pen");
    PixelTask editor = startPixelEditor(x.display(), png, dir + "/cells.png");
    ASSERT_GE(editor.grid.x, 0);
    const PixelGrid& g = editor.grid;
    const Picture& before = editor.cells;
    // A colour of the grid (left of the cells, below the tool buttons) that cells
    // (2, 2) and (5, 4) do not have.
    const unsigned cell = g.cell(before, 2, 2), inside = g.cell(before, 5, 4);
    int sx = -1, sy = -1;
    for (int y = kPaletteButtonHeight * 12 + 2; y < before.height && sx < 0; y++)
      for (int xx = 1; xx + 1 < g.x && xx < 110 && sx < 0; xx++) {
        const unsigned c = before.at(xx, y);
        if (c != cell && c != inside && c == before.at(xx + 1, y + 1) && c == before.at(xx - 1, y - 1) &&
            c != 0xDCDAD5u && c != 0xD6D6D6u && c != 0xFFFFFFu && c != 0)
          sx = xx, sy = y;
      }
    ASSERT_GE(sx, 0) << "no other colour in the grid";
    const unsigned chosen = before.at(sx, sy);
    xdo(x.display(), "mousemove --window " + editor.window + " " + std::to_string(sx) + " " + std::to_string(sy) +
                         " click 1");
    pause(300);
    if (rectangle) pickTool(x.display(), editor.window, 7);
    drag(x.display(), editor.window, g.x + 25, g.y + 25, g.x + (rectangle ? 85 : 105), g.y + (rectangle ? 65 : 25));
    const Picture painted = grab(x.display(), editor.window, dir + "/painted.png");
    stop(editor.task);
    EXPECT_EQ(g.cell(painted, 2, 2), chosen);
    EXPECT_EQ(g.cell(painted, 6, 2), chosen);
    // The rectangle's sides, not its inside.
    if (rectangle) {
      EXPECT_EQ(g.cell(painted, 8, 4), chosen);
      EXPECT_EQ(g.cell(painted, 5, 4), inside);
    }
  }
}

// The grid of a pixel editor whatever its cells' colours (a one-bit picture's are black
// and white): its first grid line's corner, black with its lines running right and
// down, a pel of white inside it and white outside it, right of the palette.
PixelGrid gridCorner(const Picture& p) {
  constexpr unsigned black = 0, white = 0xFFFFFF;
  for (int y = 1; y + 1 < p.height; y++)
    for (int x = 3 * kPaletteX; x + 1 < p.width; x++)
      if (p.at(x, y) == black && p.at(x + 1, y) == black && p.at(x, y + 1) == black && p.at(x + 1, y + 1) == white &&
          p.at(x - 1, y) == white && p.at(x, y - 1) == white)
        return {x, y};
  return {};
}

// The bytes of a named fill's rows in a saved drawing, row after row (a byte or a bit
// a pixel); empty when the drawing has no fill of the name.
std::vector<uint8_t> fillRows(const std::string& path, const std::string& name) {
  std::vector<uint8_t> bytes;
  readDrawing(path, [&](GE& ge) {
    for (int i = 0; i < ge.fillCount; i++) {
      const GeNamedFill& f = ge.fills[i];
      if (!f.name || name != f.name || !f.rows) continue;
      const size_t row = f.depth > 0 ? size_t(f.width) : size_t(f.width + 7) / 8;
      for (int r = 0; r < f.height; r++) bytes.insert(bytes.end(), f.rows[r], f.rows[r] + row);
    }
  });
  return bytes;
}

// The host's dialog of the title once it is shown and drawn (no width when none came),
// kept as the PNG: the unsaved-changes question, or an alert ("Message").
Picture shownDialog(const std::string& display, const std::string& png, const std::string& title = "Unsaved changes") {
  const std::string dialog = windowOf(display, "^" + title + "$");
  if (dialog.empty()) return {};
  pause(500);
  return grabWindow("DISPLAY=" + display + " xwd -silent -id " + dialog, png);
}

// Editing a named fill (`grEditPattern` through `kvhost call`) runs the pixel editor on
// the fill's bits, its window titled with the fill's name. A cell painted and saved,
// File > Close ends the editor; or the window's close button does, after asking to
// save the change. Either way the drawing the call saves carries the edited bit in
// the fill, the rest of it and the other fill as they were. The question names the
// fill as the title does, not the editor's temporary file: it is the question a
// changed drawing whose file is named "Bricks" gets, pixel for pixel.
TEST_F(GraphicsTask, ANamedFillEditedInThePixelEditorComesBackIntoTheDrawing) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);  // the editor's File menu
  const std::string fills = dir + "/fills.kg", job = dir + "/edit.kd", named = dir + "/Bricks";
  for (const std::string& copy : {fills, named}) {
    std::ifstream in(KV_TEST_DATA "/named_fills.kg", std::ios::binary);
    std::ofstream(copy, std::ios::binary) << in.rdbuf();
  }
  Picture expected;
  {
    Task r = start(x.display(), {"-v", named});
    const std::string w = windowOf(x.display(), "Bricks");
    ASSERT_FALSE(w.empty());
    EXPECT_GT(dragRectangle(w), 0);
    EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
    expected = shownDialog(x.display(), dir + "/named_question.png");
    EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), "alt+w", dir + "/named_question_answered.png"));
    EXPECT_EQ(finish(r, 10), 0);
    stop(r);
    ASSERT_GT(expected.width, 0) << "no question for the drawing named Bricks";
  }
  write(job, "@3\n#7200\n-\n@1\n\"Bricks\n");
  const std::vector<uint8_t> before = fillRows(fills, "Bricks"), gray = fillRows(fills, "Gray8");
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(gray.size(), 6u);
  for (const bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "File > Close after Control+S" : "the close button, answered Save");
    const std::string tag = menu ? "menu" : "button", saved = dir + "/" + tag + ".kg";
    Task call = spawn(x.display(), {"call", "-m", "libgraphics", "-v", fills, "-save", saved, "KelbGraphicFuncs", job});
    const std::string w = windowOf(x.display(), "Bricks");
    pause(400);
    const Picture shown = w.empty() ? Picture{} : grab(x.display(), w, dir + "/" + tag + "_editor.png");
    const PixelGrid g = gridCorner(shown);
    if (g.x < 0) stop(call);
    ASSERT_FALSE(w.empty()) << "no pixel editor";
    ASSERT_GE(g.x, 0) << "no grid";
    EXPECT_EQ(g.cell(shown, 0, 0), 0u) << "the fill's first row is set";
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(g.x + 5) + " " + std::to_string(g.y + 5) +
                         " click 1");
    pause(300);
    const Picture painted = grab(x.display(), w, dir + "/" + tag + "_painted.png");
    EXPECT_EQ(g.cell(painted, 0, 0), 0xFFFFFFu);
    if (menu) {
      xdo(x.display(), "windowfocus --sync " + w);
      xdo(x.display(), "key --window " + w + " ctrl+s");
      pause(1000);
      xdo(x.display(), "key --window " + w + " alt+f");
      pause(400);
      grabWindow("DISPLAY=" + x.display() + " xwd -silent -root", dir + "/menu_file.png");
      xdo(x.display(), "key c");
    } else {
      EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
      const Picture question = shownDialog(x.display(), dir + "/button_question.png");
      EXPECT_EQ(differingPixels(question, expected), 0) << "the question names the fill: " << dir;
      EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), "alt+s", dir + "/button_question_answered.png"))
          << "no question asked";
    }
    const int status = finish(call, 20);
    stop(call);
    EXPECT_EQ(status, 0) << "the editor and the call end";
    const std::vector<uint8_t> after = fillRows(saved, "Bricks");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0] ^ before[0], 0x80) << "the first pixel's bit";
    for (size_t r = 1; r < before.size(); r++) EXPECT_EQ(after[r], before[r]) << "row " << r;
    EXPECT_EQ(fillRows(saved, "Gray8"), gray);
  }
}

// A save of the pixel editor on a named fill that fails (its temporary folder gone) is
// told in the window and leaves the editor running with its change: by Control+S, and
// by the close button answered Save. The alert names the fill as the title does, not
// the temporary file: it is the alert a drawing whose file is named "Bricks" gets when
// its save fails the same way, pixel for pixel.
TEST_F(GraphicsTask, AFailedSaveOfANamedFillIsToldInTheWindowByTheFillsName) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const std::string fills = dir + "/fills.kg", job = dir + "/edit.kd", edits = dir + "/edits", named = dir + "/named";
  std::filesystem::create_directories(named);
  for (const std::string& copy : {fills, named + "/Bricks"}) {
    std::ifstream in(KV_TEST_DATA "/named_fills.kg", std::ios::binary);
    std::ofstream(copy, std::ios::binary) << in.rdbuf();
  }
  // The drawing is opened by its bare name from its folder, which then goes.
  Picture expected;
  {
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(named);
    Task r = start(x.display(), {"-v", "Bricks"});
    std::filesystem::current_path(here);
    const std::string w = windowOf(x.display(), "^Bricks$");
    ASSERT_FALSE(w.empty());
    std::filesystem::remove_all(named);
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "key --window " + w + " ctrl+s");
    expected = shownDialog(x.display(), dir + "/named_alert.png", "Message");
    EXPECT_TRUE(kvtesting::AnswerDialog(x.display(), "Message", {"key Return"}, dir + "/named_alert_answered.png"));
    stop(r);
    ASSERT_GT(expected.width, 0) << "no alert for the drawing named Bricks";
  }
  write(job, "@3\n#7200\n-\n@1\n\"Bricks\n");
  const std::vector<uint8_t> before = fillRows(fills, "Bricks");
  setenv("TMPDIR", edits.c_str(), 1);
  std::filesystem::create_directories(edits);
  Task call = spawn(x.display(), {"call", "-m", "libgraphics", "-v", fills, "-save", dir + "/saved.kg", "KelbGraphicFuncs", job});
  unsetenv("TMPDIR");
  const std::string w = windowOf(x.display(), "Bricks");
  pause(400);
  const Picture shown = w.empty() ? Picture{} : grab(x.display(), w, dir + "/editor.png");
  const PixelGrid g = gridCorner(shown);
  if (g.x < 0) stop(call);
  ASSERT_FALSE(w.empty()) << "no pixel editor";
  ASSERT_GE(g.x, 0) << "no grid";
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(g.x + 5) + " " + std::to_string(g.y + 5) + " click 1");
  pause(300);
  std::filesystem::remove_all(edits);
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "Control+S" : "the close button, answered Save");
    const std::string tag = key ? "key" : "button";
    if (key) {
      xdo(x.display(), "windowfocus --sync " + w);
      xdo(x.display(), "key --window " + w + " ctrl+s");
    } else {
      EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
      EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), "alt+s", dir + "/button_question.png"));
    }
    const Picture alert = shownDialog(x.display(), dir + "/" + tag + "_alert.png", "Message");
    ASSERT_GT(alert.width, 0) << "no alert";
    EXPECT_EQ(differingPixels(alert, expected), 0) << "the alert names the fill: " << dir;
    EXPECT_TRUE(kvtesting::AnswerDialog(x.display(), "Message", {"key Return"}, dir + "/" + tag + "_answered.png"));
    pause(300);
    EXPECT_EQ(finish(call, 0), -1) << "the editor runs on";
  }
  // Closed without saving, the drawing's fill is as it was.
  EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
  EXPECT_TRUE(kvtesting::AnswerSaveChangesDialog(x.display(), "alt+w", dir + "/discard_question.png"));
  const int status = finish(call, 20);
  stop(call);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fillRows(dir + "/saved.kg", "Bricks"), before);
}

// The text boxes of a saved drawing: the characters of each box's runs.
std::vector<std::u16string> texts(const std::string& path) {
  std::vector<std::u16string> out;
  eachThing(path, TEXTBOX, [&](const GE&, const thing* t) {
    std::u16string chars;
    const auto* d = static_cast<const TextboxData*>(t->data);
    for (int k = 0; d && k < d->childCount; k++)
      if (const auto* run = static_cast<const TextData*>(d->children[k]->data))
        chars.append(reinterpret_cast<const char16_t*>(run->chars), size_t(run->length));
    out.push_back(chars);
  });
  return out;
}

// The rows of the first line of ink in the work area, from x on: its first row and
// the row after it.
std::pair<int, int> firstInkLine(const Picture& p, int x) {
  auto inked = [&](int y) {
    for (int c = x; c < p.width - 60; c++)
      if (p.at(c, y) != 0xFFFFFFu) return true;
    return false;
  };
  int top = 0;
  while (top < p.height - 40 && !inked(top)) top++;
  int bottom = top;
  while (bottom < p.height - 40 && inked(bottom)) bottom++;
  return {top, bottom};
}

// A task started on the drawing, with its window and the work area's left edge.
class OpenedTask : public GraphicsTask {
 protected:
  void open() {
    r = start(x.display(), {"-v", path});
    w = windowOf(x.display(), "drawing.kg");
    ASSERT_FALSE(w.empty());
    left = drawnWorkLeft(w, dir + "/before.png");
    ASSERT_GT(left, 0);
  }
  Task r;
  std::string w;
  int left = 0;
};

class TypedText : public OpenedTask {
 protected:
  void SetUp() override {
    OpenedTask::SetUp();
    // The text engine's fonts are the build's suite.
    setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
    setenv("HOME", "/nonexistent-home", 1);
    write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\nEND PICTURE\n\n*END GRAPHICS\n");
  }
  // A text box drawn with the text box tool and the text typed into it, left with
  // Escape, then opened again for editing by a double click on its text with the
  // pointer tool.
  void typeAndReopen(const std::string& text) {
    open();
    if (HasFatalFailure()) return;
    pickTool(x.display(), w, 13);
    drag(x.display(), w, left + 120, 100, left + 370, 200);
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "type --window " + w + " '" + text + "'");
    xdo(x.display(), "key --window " + w + " Escape");
    pause(200);
    pickTool(x.display(), w, 0);
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 125) + " 108 click --repeat 2 --delay 80 1");
    pause(300);
  }
  // "Hello" typed where the text tool clicks; the window's picture of it, then the
  // document saved and the task ended.
  Picture typeHelloAt(int clickX, int clickY, const std::string& shot) {
    pickTool(x.display(), w, 1);
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(clickX) + " " + std::to_string(clickY) +
                         " click 1");
    pause(200);
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "type --window " + w + " 'Hello'");
    pause(300);
    const Picture typed = grab(x.display(), w, dir + "/" + shot);
    save(x.display(), w, path);
    stop(r);
    return typed;
  }
  // The dark ink (glyphs and cursor; the desk beyond the page is a light grey) in the
  // box about the click starts at it and its rows hold it.
  static void expectInkAt(const Picture& typed, int clickX, int clickY, int above, int right, int slack) {
    int inkLeft = typed.width, inkTop = typed.height, inkBottom = -1;
    for (int y = clickY - above; y < clickY + 20; y++)
      for (int c = clickX - 40; c < clickX + right; c++)
        if ((typed.at(c, y) & 0x808080u) == 0)
          inkLeft = std::min(inkLeft, c), inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
    ASSERT_GE(inkBottom, inkTop) << "the text shows by the click";
    EXPECT_NEAR(inkLeft, clickX, slack);
    EXPECT_LE(inkTop, clickY);
    EXPECT_GE(inkBottom + slack, clickY);
  }
};

// Escape ends the editing of a text as a click outside it does, and the status line
// shows again what it shows when no text is edited, not that a text is being edited.
TEST_F(TypedText, EscapeGivesTheStatusLineBackAsAClickOutsideDoes) {
  open();
  ASSERT_FALSE(HasFatalFailure());
  // The status line: the window's bottom rows.
  auto statusLine = [&](const std::string& shot) {
    pause(300);
    Picture p = grab(x.display(), w, dir + "/" + shot);
    const int rows = std::min(p.height, 24);
    p.rgb.erase(0, size_t(p.height - rows) * size_t(p.width) * 3);
    p.height = rows;
    return p;
  };
  auto editText = [&] {
    pickTool(x.display(), w, 1);
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 120) + " 120 click 1");
    pause(200);
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "type --window " + w + " 'Hello'");
  };
  const Picture before = statusLine("status_before.png");
  editText();
  const Picture editing = statusLine("status_editing.png");
  xdo(x.display(), "key --window " + w + " Escape");
  const Picture escaped = statusLine("status_escaped.png");
  editText();
  pickTool(x.display(), w, 0);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 300) + " 300 click 1");
  const Picture clicked = statusLine("status_clicked.png");
  stop(r);
  ASSERT_GT(before.width, 0);
  EXPECT_GT(differingPixels(editing, before), 0) << "the status line tells of the editing: " << dir;
  EXPECT_EQ(differingPixels(clicked, before), 0) << dir;
  EXPECT_EQ(differingPixels(escaped, before), 0) << dir;
}

TEST_F(TypedText, ATextBoxTypedIntoIsSavedAndDrawnAsTheEngineDrawsIt) {
  open();
  if (HasFatalFailure()) return;
  pickTool(x.display(), w, 13);
  drag(x.display(), w, left + 120, 100, left + 370, 200);
  xdo(x.display(), "windowfocus --sync " + w);
  xdo(x.display(), "type --window " + w + " 'Hello world'");
  // Return breaks the line; Tab in an ordinary text box types nothing.
  xdo(x.display(), "key --window " + w + " Return Tab");
  xdo(x.display(), "type --window " + w + " x");
  pause(300);
  const Picture typed = grab(x.display(), w, dir + "/typed.png");
  save(x.display(), w, path);
  const std::vector<std::u16string> boxes = texts(path);
  // Escape ends the edit: the box is drawn again from the document by the text engine.
  xdo(x.display(), "key --window " + w + " Escape");
  pause(300);
  const Picture drawn = grab(x.display(), w, dir + "/drawn.png");
  // A click of the text tool with nothing typed leaves no text box behind.
  pickTool(x.display(), w, 1);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 200) + " 350 click 1");
  pause(200);
  xdo(x.display(), "key --window " + w + " Escape");
  pause(200);
  save(x.display(), w, path);
  stop(r);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0] == u"Hello world\nx");
  EXPECT_EQ(texts(path).size(), 1u);
  // The first line's glyphs while typing are pixel for pixel the engine's drawing of
  // the stored box (the cursor stands on the second line).
  ASSERT_GT(drawn.width, 0);
  const auto [top, bottom] = firstInkLine(drawn, left + 1);
  ASSERT_GT(bottom, top) << "the text shows";
  ASSERT_LT(bottom - top, 40);
  const std::string crop = std::to_string(drawn.width - left - 60) + "x" + std::to_string(bottom - top) + "+" +
                           std::to_string(left + 1) + "+" + std::to_string(top);
  const std::string ae = CommandOutput("compare -metric AE " + dir + "/typed.png[" + crop + "] " + dir +
                                       "/drawn.png[" + crop + "] null: 2>&1");
  EXPECT_EQ(ae.substr(0, ae.find_first_of(" \n")), "0");
}

// Zoomed out by a click of the zoom tool, text typed where the text tool clicks shows
// there and is saved.
TEST_F(TypedText, TypingZoomedOutShowsWhereClicked) {
  open();
  if (HasFatalFailure()) return;
  pickTool(x.display(), w, 12);
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 300) + " 250 click 1");
  pause(300);
  const int clickX = left + 150, clickY = 200;
  const Picture typed = typeHelloAt(clickX, clickY, "typed.png");
  const std::vector<std::u16string> boxes = texts(path);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0] == u"Hello");
  ASSERT_GT(typed.width, 0);
  expectInkAt(typed, clickX, clickY, 40, 80, 4);
}

// Zoomed in on a dragged rectangle away from the page's corner (so the view is both
// zoomed and scrolled), text typed where the text tool clicks shows there.
TEST_F(TypedText, TypingZoomedInAndScrolledShowsWhereClicked) {
  open();
  if (HasFatalFailure()) return;
  pickTool(x.display(), w, 12);
  drag(x.display(), w, left + 200, 150, left + 400, 300);
  pause(300);
  const int clickX = left + 150, clickY = 200;
  const Picture typed = typeHelloAt(clickX, clickY, "zoomedin.png");
  ASSERT_EQ(texts(path).size(), 1u);
  ASSERT_GT(typed.width, 0);
  expectInkAt(typed, clickX, clickY, 80, 200, 6);
}

// Text typed with the text tool that runs past the window's right or bottom edge
// scrolls the view to the cursor, and the text stays where it was clicked: it is
// saved where a short text typed at the same click is, the window shows it while it
// is typed, and once the edit ends the view is back where it was, the text's start
// at the click.
TEST_F(TypedText, TextTypedPastTheWindowsEdgeStaysWhereItWasClicked) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; i++)
    lines.insert(lines.end(), {"type --window W 'line " + std::to_string(i) + "'", "key --window W Return"});
  const struct {
    const char* name;
    int clickY;
    std::vector<std::string> keys;
  } cases[] = {
      {"short", 200, {"type --window W 'Short text here'"}},
      {"rightwards", 200,
       {"type --window W 'A long line of plain text typed in one go that runs past the right edge of the "
        "window and on'"}},
      {"short_low", 330, {"type --window W 'line 1'"}},
      {"downwards", 330, lines},
  };
  Extent reference{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\nEND PICTURE\n\n*END GRAPHICS\n");
    open();
    if (HasFatalFailure()) return;
    const Picture empty = grab(x.display(), w, dir + "/" + c.name + "_empty.png");
    pickTool(x.display(), w, 1);
    const int clickX = left + 70, clickY = c.clickY;
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(clickX) + " " + std::to_string(clickY) +
                         " click 1");
    pause(200);
    xdo(x.display(), "windowfocus --sync " + w);
    for (std::string k : c.keys) xdo(x.display(), k.replace(k.find(" W "), 3, " " + w + " "));
    pause(400);
    const Picture typing = grab(x.display(), w, dir + "/" + c.name + "_typing.png");
    // The edit ends with the pointer tool; the view goes back to the click.
    pickTool(x.display(), w, 0);
    pause(300);
    const Picture ended = grab(x.display(), w, dir + "/" + c.name + "_ended.png");
    save(x.display(), w, path);
    stop(r);
    const std::vector<Extent> saved = things(path, TEXTBOX);
    ASSERT_EQ(saved.size(), 1u) << dir;
    if (std::string(c.name).rfind("short", 0) == 0) {
      reference = saved[0];
      continue;
    }
    EXPECT_NEAR(saved[0].left, reference.left, 20) << "the text is saved where it was clicked";
    EXPECT_NEAR(saved[0].top, reference.top, 20);
    EXPECT_LT(saved[0].bottom, 11000) << "on the page";
    // While typing the window shows the text's end, not the grey beyond the page.
    ASSERT_GT(typing.width, 0);
    int ink = 0;
    for (int yy = 0; yy < typing.height - 40; yy++)
      for (int xx = left + 1; xx < typing.width - 30; xx++) ink += (typing.at(xx, yy) & 0x808080u) == 0;
    EXPECT_GT(ink, 50) << "the typed text shows: " << dir;
    EXPECT_GT(differingPixels(typing, empty), 0);
    expectInkAt(ended, clickX, clickY, 40, 80, 4);
  }
}

// Three squares of 1000 units (75 pixels) side by side, 1000 units apart, from
// (1000, 1000) of the page's corner: their left edges are 75, 225 and 375 pixels into
// the work area, their tops 75 down.
class DragTask : public OpenedTask {
 protected:
  void SetUp() override {
    OpenedTask::SetUp();
    std::string text = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n";
    for (int i = 0; i < 3; i++)
      text += ".RECT AT (" + std::to_string(1000 + 2000 * i) +
              ",1000)\n PNTS (0,0)(1000,0)(1000,1000)(0,1000)(0,0)\n";
    write(path, text + "END PICTURE\n\n*END GRAPHICS\n");
  }
  // A press and release at a pixel of the work area.
  void click(int px, int py, const std::string& keys = "") {
    if (!keys.empty()) xdo(x.display(), "keydown " + keys);
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + px) + " " + std::to_string(py) +
                         " click 1");
    if (!keys.empty()) xdo(x.display(), "keyup " + keys);
    pause(200);
  }
  std::vector<Extent> saved() {
    save(x.display(), w, path);
    stop(r);
    return rectangles(path);
  }
};

TEST_F(DragTask, AnUnmarkedThingMovesAloneAMarkedOneTakesTheSelection) {
  open();
  if (HasFatalFailure()) return;
  // The first square's left edge, a quarter down (no handle there), by (150, 75).
  drag(x.display(), w, left + 75, 95, left + 225, 170);
  grab(x.display(), w, dir + "/moved.png");
  // All three marked by an area drag, then the second square dragged by (75, 0).
  drag(x.display(), w, left + 20, 20, left + 600, 400);
  drag(x.display(), w, left + 225, 95, left + 300, 95);
  const Picture p = grab(x.display(), w, dir + "/set.png");
  const std::vector<Extent> rects = saved();
  ASSERT_EQ(rects.size(), 3u);
  // 150 pixels are 2000 units, 75 are 1000.
  EXPECT_EQ(rects[0].left, 1000 + 2000 + 1000);
  EXPECT_EQ(rects[0].top, 1000 + 1000);
  EXPECT_EQ(rects[1].left, 3000 + 1000);
  EXPECT_EQ(rects[1].top, 1000);
  EXPECT_EQ(rects[2].left, 5000 + 1000);
  EXPECT_EQ(rects[2].right, 6000 + 1000);
  // The moved set is drawn where it went: the third square's new left edge.
  ASSERT_GT(p.width, 0);
  EXPECT_NE(p.at(left + 450, 120), 0xFFFFFFu);
}

TEST_F(DragTask, ACornerDragKeepsTheOppositeCornerAndShiftTheProportions) {
  open();
  if (HasFatalFailure()) return;
  click(75, 95);  // the first square is marked
  // Its bottom-right corner out by (75, 45) pixels: 1000 by 600 units.
  drag(x.display(), w, left + 150, 150, left + 225, 195);
  // The third square's, with Shift: the larger motion leads and the square stays one.
  click(375, 95);
  drag(x.display(), w, left + 450, 150, left + 525, 195, "shift");
  const std::vector<Extent> rects = saved();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].left, 1000);
  EXPECT_EQ(rects[0].top, 1000);
  EXPECT_EQ(rects[0].right, 3000);
  EXPECT_EQ(rects[0].bottom, 2600);
  EXPECT_EQ(rects[2].left, 5000);
  EXPECT_EQ(rects[2].top, 1000);
  EXPECT_EQ(rects[2].right, 7000);
  EXPECT_EQ(rects[2].bottom, 3000);
}

TEST_F(DragTask, ADragBackToThePressPointChangesNothing) {
  open();
  if (HasFatalFailure()) return;
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 75) + " 95 mousedown 1");
  pause(100);
  for (int px : {120, 160, 120, 75}) {
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + px) + " 95");
    pause(60);
  }
  xdo(x.display(), "mouseup 1");
  pause(200);
  const std::vector<Extent> rects = saved();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].left, 1000);
  EXPECT_EQ(rects[0].right, 2000);
}

TEST_F(DragTask, InReshapeAVertexDragMovesThatPointOnly) {
  open();
  if (HasFatalFailure()) return;
  click(75, 95);  // marked
  // A double click on the marked square makes it a polyline in reshape.
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 75) + " 95 click --repeat 2 --delay 80 1");
  pause(300);
  // Its bottom-right vertex out by (75, 45) pixels.
  drag(x.display(), w, left + 150, 150, left + 225, 195);
  grab(x.display(), w, dir + "/reshaped.png");
  save(x.display(), w, path);
  stop(r);
  std::vector<std::vector<Point>> outlines;
  eachThing(path, POLYLINE, [&](const GE& ge, const thing* t) {
    std::vector<Point> pts;
    for (int k = 0; t->npaths > 0 && k < t->paths[0].npts; k++)
      pts.push_back({t->paths[0].pts[k].x - ge.pageOriginX, t->paths[0].pts[k].y - ge.pageOriginY});
    outlines.push_back(pts);
  });
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0].size(), 5u);
  const Point want[5] = {{1000, 1000}, {2000, 1000}, {3000, 2600}, {1000, 2000}, {1000, 1000}};
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(outlines[0][size_t(k)].x, want[k].x) << k;
    EXPECT_EQ(outlines[0][size_t(k)].y, want[k].y) << k;
  }
  EXPECT_EQ(rectangles(path).size(), 2u);
}

TEST_F(TypedText, ADoubleClickOnATextBoxStartsEditingIt) {
  typeAndReopen("Hello");
  if (HasFatalFailure()) return;
  // A character typed where the double click put the cursor.
  xdo(x.display(), "type --window " + w + " 'Z'");
  pause(200);
  grab(x.display(), w, dir + "/edited.png");
  save(x.display(), w, path);
  stop(r);
  const std::vector<std::u16string> boxes = texts(path);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].size(), 6u);
  EXPECT_NE(boxes[0].find(u'Z'), std::u16string::npos);
}

// End in a text being edited goes past the line's last character: a double click
// on "Topic 8", End and Q give "Topic 8Q".
TEST_F(TypedText, EndGoesAfterTheLastCharacter) {
  typeAndReopen("Topic 8");
  if (HasFatalFailure()) return;
  xdo(x.display(), "key --window " + w + " End");
  xdo(x.display(), "type --window " + w + " 'Q'");
  pause(200);
  grab(x.display(), w, dir + "/end.png");
  save(x.display(), w, path);
  stop(r);
  const std::vector<std::u16string> boxes = texts(path);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Topic 8Q");
}

// A task that was to show a document it cannot open tells its user in an alert
// naming the file, and ends when the alert is answered: a picture opened without -R,
// a drawing cut short.
TEST_F(GraphicsTask, ADocumentThatCannotBeOpenedIsToldInAnAlert) {
  write(dir + "/bad.kg", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nPICTURE\n.RECT AT (1\n");
  ASSERT_EQ(std::system(("pbmmake -black 4 4 | pnmtopng > " + dir + "/picture.png 2>/dev/null").c_str()), 0);
  for (const char* name : {"picture.png", "bad.kg"}) {
    SCOPED_TRACE(name);
    Task r = start(x.display(), {"-v", dir + "/" + name});
    const Picture alert = shownDialog(x.display(), dir + "/" + name + "_alert.png", "Message");
    EXPECT_GT(alert.width, 0) << "no alert";
    EXPECT_EQ(finish(r, 0), -1) << "the task waits for the answer";
    EXPECT_TRUE(kvtesting::AnswerDialog(x.display(), "Message", {"key Return"}, dir + "/" + name + "_answered.png"));
    EXPECT_GT(finish(r, 10), 0) << "the task ends with the failure's status";
    stop(r);
  }
}

TEST(RunWithoutWindow, NoWindowAndBadDocuments) {
  const std::string dir = tempDir();
  const RemovedAtEnd scratch{dir};
  write(dir + "/drawing.kg", kDrawing);
  write(dir + "/bad.kg", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nPICTURE\n.RECT AT (1\n");
  write(dir + "/empty.kg", "");
  const struct {
    const char* what;
    std::string file;
    bool ok;
  } cases[] = {
      {"-n reads and ends", dir + "/drawing.kg", true},
      {"missing: a fresh document", dir + "/none.kg", true},
      {"empty", dir + "/empty.kg", false},
      {"malformed", dir + "/bad.kg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Task r = start("", {"-n", "-v", c.file});
    const int status = finish(r, 20);
    stop(r);
    if (c.ok)
      EXPECT_EQ(status, 0);
    else
      EXPECT_GT(status, 0);
  }
  // A task that ends on a failure says what failed in words, not by its number alone.
  const std::string said = CommandOutput(std::string(KV_BIN_DIR) + "/kvhost run " + KV_LIB_DIR + "/libgraphics.so -n -v " +
                                         dir + "/empty.kg 2>&1");
  const size_t at = said.find("error 23576: ");
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(said[at + 13]))) << said;
  // A picture opened as a drawing is told to be one, with the option that opens it,
  // in one sentence that names the file first (the alert of a task with a window
  // shows the same text).
  ASSERT_EQ(std::system(("pbmmake -black 4 4 | pnmtopng > " + dir + "/picture.png 2>/dev/null").c_str()), 0);
  const std::string picture = CommandOutput(std::string(KV_BIN_DIR) + "/kvhost run " + KV_LIB_DIR +
                                            "/libgraphics.so -n -v " + dir + "/picture.png 2>&1");
  EXPECT_NE(picture.find(": " + dir + "/picture.png:The file is a picture: the option -R opens it in the pixel editor.\n"),
            std::string::npos)
      << picture;
  // -help names the options, the presentation's and the pixel editor's among them.
  const std::string help = CommandOutput(std::string(KV_BIN_DIR) + "/kvhost run " + KV_LIB_DIR + "/libgraphics.so -help; echo status $?");
  for (const char* option : {"-v FILE", "-a ", "-R ", "-n ", "status 0"}) EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
}

}  // namespace

// Copy and paste with other X clients: what Control+C offers on the clipboard, and
// plain text another client put there pasted with Control+V.
class GraphicsClipboard : public GraphicsTask {
 protected:
  std::string xclip(const std::string& words) {
    return CommandOutput("DISPLAY=" + x.display() + " timeout 10 xclip " + words + " 2>/dev/null");
  }
  void key(const std::string& w, const std::string& k) {
    xdo(x.display(), "windowfocus --sync " + w);
    xdo(x.display(), "key --window " + w + " " + k);
    pause(300);
  }
};

const char* const kTexts =
    "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n"
    ".TXT AT (1000,1000)\n .STR\n  \"Hello\"\n"
    ".TXT AT (1000,2000)\n .STR\n  \"World\"\n"
    ".RECT AT (3000,1000)\n PNTS (0,0)(300,0)(300,200)(0,200)(0,0)\n"
    "END PICTURE\n\n*END GRAPHICS\n";

TEST_F(GraphicsClipboard, CopyOffersTheSelectionInItsTypes) {
  if (CommandOutput("command -v xclip").empty()) GTEST_SKIP() << "no xclip";
  write(path, kTexts);
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  const int left = workLeft(grab(x.display(), w, dir + "/before.png"), 420);
  ASSERT_GT(left, 0);
  // An area selection round all three things, then Control+C.
  drag(x.display(), w, left + 20, 20, left + 400, 400);
  key(w, "ctrl+c");
  const std::string targets = xclip("-o -selection CLIPBOARD -t TARGETS");
  for (const char* t : {"_KV_GR_FILE", "_KV_GE_FILE", "STRING", "LENGTH"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;
  EXPECT_EQ(targets.find("_KV_INSET"), std::string::npos);
  EXPECT_EQ(xclip("-o -selection CLIPBOARD -t STRING"), "HelloWorld");
  const std::string doc = xclip("-o -selection CLIPBOARD -t _KV_GR_FILE");
  write(dir + "/copied.kg", doc);
  EXPECT_EQ(rectangles(dir + "/copied.kg").size(), 1u);
  EXPECT_EQ(things(dir + "/copied.kg", TEXTBOX).size(), 2u);
  // The primary selection answers from the selection as it is, but no length.
  EXPECT_EQ(xclip("-o -selection PRIMARY -t STRING"), "HelloWorld");
  EXPECT_EQ(xclip("-o -selection PRIMARY -t LENGTH"), "");
  stop(r);
}

TEST_F(GraphicsClipboard, PastedTextBecomesLinesOfEightyCharacters) {
  if (CommandOutput("command -v xclip").empty()) GTEST_SKIP() << "no xclip";
  Task r = start(x.display(), {"-v", path});
  const std::string w = windowOf(x.display(), "drawing.kg");
  ASSERT_FALSE(w.empty());
  pause(300);
  std::string text(100, 'y');
  text[10] = '\t';
  write(dir + "/paste.txt", text + "\nlast\n");
  CommandOutput("DISPLAY=" + x.display() + " xclip -i -selection CLIPBOARD -t STRING " + dir + "/paste.txt >/dev/null 2>&1");
  pause(200);
  key(w, "ctrl+v");
  save(x.display(), w, path);
  stop(r);
  std::vector<std::string> texts;
  eachThing(path, TEXTBOX, [&](const GE&, const thing* t) {
    std::string s;
    const auto* d = static_cast<const TextboxData*>(t->data);
    for (int l = 0; d && l < d->childCount; l++)
      if (const auto* td = static_cast<const TextData*>(d->children[l]->data))
        for (int k = 0; k < td->length; k++) s += char(td->chars[k]);
    texts.push_back(s);
  });
  std::string first(80, 'y');
  first[10] = ' ';
  EXPECT_EQ(texts, (std::vector<std::string>{first, std::string(20, 'y'), "last"}));
}

// A presentation run by a user: the outline button of the view buttons shows the
// outline view, where typing goes into the slides, and the saved deck holds it.
// Looking at the notes, the sorter or the outline and going back to the slides is no
// edit: the window closes without asking to save, and the file stays as it was.
TEST_F(GraphicsTask, AnotherViewAndBackLeavesThePresentationUnchanged) {
  const std::string deck = copyDeck();
  const std::string before = CommandOutput("cat " + deck);
  for (const int view : {3, 1, 2}) {  // notes, sorter, outline: the view column's 4th, 2nd, 3rd
    SCOPED_TRACE(view);
    Task r = start(x.display(), {"-a", "-v", deck});
    const std::string w = windowOf(x.display(), "deck.kg");
    ASSERT_FALSE(w.empty());
    pause(500);
    const Picture slide = grab(x.display(), w, dir + "/slides.png");
    ASSERT_GT(slide.width, 0);
    auto press = [&](int i) {
      xdo(x.display(), "mousemove --window " + w + " " + std::to_string(slide.width - 16) + " " +
                           std::to_string(i * kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
      pause(700);
    };
    press(view);
    press(0);
    EXPECT_TRUE(kvtesting::SendDeleteWindow(x.display(), std::stoul(w, nullptr, 0)));
    const bool asked = kvtesting::AnswerSaveChangesDialog(x.display(), "alt+w", dir + "/asked.png");
    EXPECT_FALSE(asked) << "asked to save: " << dir;
    EXPECT_EQ(finish(r, 10), 0);
    stop(r);
    EXPECT_EQ(CommandOutput("cat " + deck), before);
  }
}

TEST_F(GraphicsTask, TheOutlineButtonShowsTheOutlineWhereTypingEditsTheSlides) {
  const std::string deck = copyDeck();
  Task r = start(x.display(), {"-a", "-v", deck});
  const std::string w = windowOf(x.display(), "deck.kg");
  ASSERT_FALSE(w.empty());
  pause(500);
  const Picture slide = grab(x.display(), w, dir + "/slide.png");
  ASSERT_GT(slide.width, 0);
  // The view buttons stand in a column at the right edge, as tall as the palette's:
  // the third is the outline's.
  const int bx = slide.width - 16;
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(bx) + " " +
                       std::to_string(2 * kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
  pause(600);
  const Picture outline = grab(x.display(), w, dir + "/outline.png");
  // The outline shows the slides' texts in the work area: ink right of the icons.
  const int left = workLeft(outline, 200);
  ASSERT_GT(left, 0);
  int ink = 0;
  for (int y = 60; y < 180; y++)
    for (int c = left + 80; c < left + 250; c++) ink += (outline.at(c, y) & 0x808080u) == 0;
  EXPECT_GT(ink, 100) << "the outline's text shows";
  // A click just right of the title "Plans" puts the cursor at its end; typing goes
  // there, and Return there makes a new slide, which the list goes to.
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 136) + " 115 click 1");
  pause(300);
  xdo(x.display(), "windowfocus --sync " + w);
  xdo(x.display(), "type --window " + w + " ' now'");
  xdo(x.display(), "key --window " + w + " Return");
  xdo(x.display(), "type --window " + w + " 'Next'");
  pause(400);
  grab(x.display(), w, dir + "/typed.png");
  save(x.display(), w, deck);
  std::ifstream in(deck);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_NE(saved.str().find("\"Plans now\""), std::string::npos);
  EXPECT_NE(saved.str().find("\"Next\""), std::string::npos);
  EXPECT_NE(saved.str().find("\"First point\""), std::string::npos) << "the list went with the new slide";
  stop(r);
}

// The bottom row of the vertical scroll bar, which ends where the work area does:
// the first row, up from the window's bottom edge, that is not the frame's own
// background there.
int scrollBarBottom(const Picture& p) {
  const int x = p.width - 16;
  for (int y = p.height - 2; y > 0; y--)
    if (p.at(x, y) != p.at(x, p.height - 1)) return y;
  return -1;
}

// The page bar's "n of m" follows the slide shown: after the next-page button it is
// no longer the first slide's, and the previous-page button brings the first back.
TEST_F(GraphicsTask, ThePageBarCountsTheSlideShown) {
  Shown d = openDeck(copyDeck());
  Task& r = d.task;
  const std::string& w = d.window;
  const Picture& first = d.first;
  const int left = d.left;
  ASSERT_GT(left, 0);
  // The bar runs 32 pels above the window's bottom: its previous and next buttons
  // either side of the label.
  const int bar = first.height - 32;
  auto label = [&](const Picture& p) {
    std::vector<unsigned> pels;
    for (int y = bar - 7; y <= bar + 7; y++)
      for (int c = left + 36; c <= left + 78; c++) pels.push_back(p.at(c, y));
    return pels;
  };
  auto press = [&](int dx) {
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + dx) + " " + std::to_string(bar) + " click 1");
    pause(800);
  };
  press(95);
  const Picture second = grab(x.display(), w, dir + "/second.png");
  press(20);
  const Picture back = grab(x.display(), w, dir + "/back.png");
  stop(r);
  EXPECT_NE(label(second), label(first)) << "the label still counts the first slide";
  EXPECT_EQ(label(back), label(first));
}

// The fixture's list texts were saved with the empty record an editor once gave new
// text (size, scale and colour 0): they are read with the document's defaults, so the
// slide view shows them, and a save writes them with a size, scale and colour.
TEST_F(GraphicsTask, ListTextsSavedWithoutSizeOrColourShowOnTheSlide) {
  const std::string deck = copyDeck();
  Shown d = openDeck(deck);
  Task& r = d.task;
  const std::string& w = d.window;
  const int left = d.left;
  ASSERT_GT(left, 0);
  // The page bar's next button, then the second slide: its list placeholder starts
  // 2400 down, its text 2650 (198 pixels), two lines.
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(left + 95) + " " +
                       std::to_string(d.first.height - 32) + " click 1");
  pause(800);
  const Picture slide = grab(x.display(), w, dir + "/slide.png");
  save(x.display(), w, deck);
  stop(r);
  const Ink list = inkIn(slide, left + 10, 186, left + 300, 240);
  ASSERT_GE(list.left, 0) << "the list texts are not drawn";
  EXPECT_GT(list.right - list.left, 60) << "two lines of words";
  EXPECT_GT(list.bottom - list.top, 20);
  std::ifstream in(deck);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_NE(saved.str().find("\"First point\""), std::string::npos);
  for (const char* lost : {"SIZE 0", "SCALE 0", "SCALE 1\n", "SCALE 1 ", "BACKFILL <0 0 0 0 "})
    EXPECT_EQ(saved.str().find(lost), std::string::npos) << lost;
}

// The demonstration's deck as the PowerPoint filter reads it: the second slide's five
// bulleted lines show their marks and their words, in the converter's picture of the
// slide and in the window, and the title stands whole inside the picture. The
// converter drew no mark (a bullet is a text of its own, which the raster was not
// given), and the window drew the marks alone (drawing a mark took the glyphs' sink
// from the text being drawn).
TEST_F(GraphicsTask, BulletedLinesShowTheirMarksAndWordsInTheConverterAndTheWindow) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  setenv("HOME", "/nonexistent-home", 1);
  const std::string deck = dir + "/bullets.kg";
  {
    std::ifstream in(KV_TEST_DATA "/bullets.kg", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  // Each slide of the converter's HTML form is a GIF at 75 pixels an inch.
  const std::string html = dir + "/html";
  ASSERT_EQ(std::system(("DISPLAY=" + x.display() + " " KV_BIN_DIR "/gfxconv -s " KV_GFXCONV_SUITE " -o html " + deck +
                         " " + html + " >/dev/null 2>&1").c_str()),
            0);
  CommandOutput("giftopnm " + html + "/image002.gif 2>/dev/null | pnmtopng > " + dir + "/converted.png");
  const Picture converted = readPpm(CommandOutput("giftopnm " + html + "/image002.gif 2>/dev/null | ppmtoppm"));
  ASSERT_NEAR(converted.width, 750, 1);
  Shown d = openWindow({"-a", "-v", deck}, "bullets.kg", "first.png", 500, 200);
  ASSERT_GT(d.left, 0);
  xdo(x.display(), "mousemove --window " + d.window + " " + std::to_string(d.left + 95) + " " +
                       std::to_string(d.first.height - 32) + " click 1");
  pause(800);
  const Picture shown = grab(x.display(), d.window, dir + "/slide.png");
  stop(d.task);
  // Each line's mark (its left edge, its middle row) and where its words start, in
  // pixels of the page: the levels' indents are 500, 1000 and 1500 mils.
  struct Line {
    int mark, row, words;
  } lines[] = {{19, 164, 57}, {57, 213, 94}, {57, 259, 94}, {94, 299, 132}, {19, 351, 57}};
  auto check = [&](const char* name, const Picture& p, int dx) {
    for (const Line& l : lines) {
      const Ink mark = inkIn(p, dx + l.mark - 4, l.row - 8, dx + l.words - 8, l.row + 8);
      EXPECT_GE(mark.left, 0) << name << ": no mark left of the line at row " << l.row;
      const Ink words = inkIn(p, dx + l.words - 4, l.row - 12, dx + l.words + 80, l.row + 12);
      EXPECT_GE(words.left, 0) << name << ": no words in the line at row " << l.row;
    }
  };
  check("converter", converted, 0);
  check("window", shown, d.left);
  // The title's letters start below the picture's top edge.
  const Ink title = inkIn(converted, 200, 0, 550, 120);
  ASSERT_GE(title.top, 0) << "no title";
  EXPECT_GT(title.top, 20) << "the title runs off the top";
}

// A bulleted line in the converter's picture at 75 pixels an inch and at twice that:
// the larger picture is the smaller one doubled, its mark too, where the mark was
// scaled by the picture's resolution twice.
TEST_F(GraphicsTask, TheConvertersBulletScalesWithThePicture) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  write(path, "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nFONT\n\"Times\"\n\"Symbol\"\nEND FONT\n\nPICTURE\n"
              ".TXT AT (1000,1000)\n SIZE 320000 HOR_JUST LEFT\n .STR\n  PARA <-500 500 0 2 450 1 1 183>\n"
              "  \"Sales grew\"\nEND PICTURE\n\n*END GRAPHICS\n");
  auto render = [&](const std::string& size) {
    const std::string png = dir + (size.empty() ? "/bullet.png" : "/bullet-doubled.png");
    CommandOutput("DISPLAY=" + x.display() + " " KV_BIN_DIR "/gfxconv -s " KV_GFXCONV_SUITE " -i kg -o png " + size +
                  " " + path + " " + png + " 2>&1");
    return readPpm(CommandOutput("pngtopnm " + png + " 2>/dev/null | ppmtoppm 2>/dev/null"));
  };
  const Picture small = render("");
  ASSERT_GT(small.width, 0);
  const Picture doubled = render("-W " + std::to_string(2 * small.width) + " -H " + std::to_string(2 * small.height));
  ASSERT_NEAR(doubled.width, 2 * small.width, 2);
  // The mark stands in the picture's left eighth, the words right of it.
  const Ink a = inkIn(small, 0, 0, small.width / 8, small.height - 1),
            b = inkIn(doubled, 0, 0, doubled.width / 8, doubled.height - 1);
  ASSERT_GE(a.left, 0) << "no mark";
  ASSERT_GE(b.left, 0) << "no mark in the larger picture";
  EXPECT_NEAR(b.right - b.left + 1, 2 * (a.right - a.left + 1), 2);
  EXPECT_NEAR(b.bottom - b.top + 1, 2 * (a.bottom - a.top + 1), 2);
  EXPECT_NEAR(b.left, 2 * a.left, 3);
  EXPECT_NEAR(b.top, 2 * a.top, 3);
}

// A metafile's filled rectangle with a null pen (of red, which an outline would show):
// the converter's picture of it and its graphics document in the window show the
// blue fill with no outline, where the window drew the document's record (line
// width 0, the thinnest line) as a red frame.
TEST_F(GraphicsTask, AMetafilesNullPenRectangleHasNoOutline) {
  std::string wmf;
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wmf += char(v >> (8 * i) & 0xFF);
  };
  // Placeable header of 1000 units an inch, then the metafile header and its records:
  // a solid blue brush, a red pen of style 5 (null), both selected, a rectangle.
  const std::vector<std::vector<uint16_t>> records = {
      {0x0103, 8}, {0x020C, 1000, 1000}, {0x02FC, 0, 0, 0xFF, 0}, {0x02FA, 5, 50, 0, 0xFF, 0},
      {0x012D, 0}, {0x012D, 1}, {0x041B, 800, 800, 200, 200}, {0}};
  uint32_t words = 9;
  for (const auto& r : records) words += uint32_t(r.size() + 2);
  const uint16_t key[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, 1000, 0, 0};
  uint16_t sum = 0;
  for (uint16_t k : key) le(k, 2), sum ^= k;
  le(sum, 2);
  for (uint32_t v : {1u, 9u, 0x300u}) le(v, 2);
  le(words, 4), le(2, 2), le(100, 4), le(0, 2);
  for (const auto& r : records) {
    le(uint32_t(r.size() + 2), 4);
    for (uint16_t v : r) le(v, 2);
  }
  const std::string in = dir + "/nullpen.wmf", kg = dir + "/nullpen.kg", png = dir + "/nullpen.png";
  write(in, wmf);
  const std::string gfxconv = "DISPLAY=" + x.display() + " " KV_BIN_DIR "/gfxconv -s " KV_GFXCONV_SUITE " -i wmf ";
  ASSERT_EQ(std::system((gfxconv + "-o kg " + in + " " + kg + " >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(std::system((gfxconv + "-o png " + in + " " + png + " >/dev/null 2>&1").c_str()), 0);
  Shown d = openWindow({"-v", kg}, "nullpen.kg", "nullpen-window.png", 300, 200);
  stop(d.task);
  ASSERT_GT(d.left, 0);
  // The pixels of a colour right of a column (the window's palette holds both colours).
  auto count = [](const Picture& p, int left, unsigned colour) {
    int n = 0;
    for (int y = 0; y < p.height; y++)
      for (int x = left; x < p.width; x++) n += p.at(x, y) == colour;
    return n;
  };
  const Picture converted = readPpm(CommandOutput("pngtopnm " + png + " 2>/dev/null | ppmtoppm"));
  for (const auto& [name, p, left] : {std::tuple<const char*, const Picture&, int>{"converter", converted, 0},
                                      {"window", d.first, d.left + 1}}) {
    EXPECT_GT(count(p, left, 0x0000FFu), 1500) << name << ": the fill";
    EXPECT_EQ(count(p, left, 0xFF0000u), 0) << name << ": an outline in the null pen's red";
  }
}

// The bounds of the pure red pixels of a picture; -1s when there are none.
Ink redIn(const Picture& p) {
  Ink k;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      if (p.at(x, y) != 0xFF0000u) continue;
      if (k.left < 0 || x < k.left) k.left = x;
      if (k.right < 0 || x > k.right) k.right = x;
      if (k.top < 0) k.top = y;
      k.bottom = y;
    }
  return k;
}

// The notes view shows a notes page: its slide picture is the slide drawn small (a
// red square of the slide shows, smaller and above the notes text's place), and the
// slide view shown after it draws the slide again.
// A document with slides opens as a presentation without -a: its window shows the
// view bar right of the work area, as it does with -a.
TEST_F(GraphicsTask, ADocumentWithSlidesOpensAsAPresentation) {
  const std::string deck = copyDeck();
  Shown given = openWindow({"-a", "-v", deck}, "deck.kg", "given.png", 500, 200);
  stop(given.task);
  Shown plain = openWindow({"-v", deck}, "deck.kg", "plain.png", 500, 200);
  stop(plain.task);
  ASSERT_GT(given.first.width, 40);
  ASSERT_EQ(plain.first.width, given.first.width);
  int differ = 0;
  for (int y = 0; y < 5 * kPaletteButtonHeight; y++)
    for (int x0 = given.first.width - 30; x0 < given.first.width; x0++) differ += plain.first.at(x0, y) != given.first.at(x0, y);
  EXPECT_EQ(differ, 0) << "the view bar's buttons";
}

TEST_F(GraphicsTask, TheNotesViewShowsTheSlidePictureAndTheSlideViewAfterIt) {
  Shown d = openDeck(redSquareDeck());
  ASSERT_GT(d.left, 0);
  const std::string& w = d.window;
  auto click = [&](int cx, int cy) {
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    pause(1000);
  };
  const int buttons = d.first.width - 16;
  click(d.left + 95, d.first.height - 32);  // the next slide
  const Ink onSlide = redIn(grab(x.display(), w, dir + "/slide.png"));
  click(buttons, 3 * kPaletteButtonHeight + kPaletteButtonHeight / 2);
  const Picture notes = grab(x.display(), w, dir + "/notes.png");
  click(buttons, kPaletteButtonHeight / 2);
  const Picture backPicture = grab(x.display(), w, dir + "/back.png");
  const Ink back = redIn(backPicture);
  stop(d.task);
  ASSERT_GE(onSlide.left, 0);
  const Ink picture = redIn(notes);
  ASSERT_GE(picture.left, 0) << "the notes page shows no picture of its slide";
  const int side = picture.right - picture.left;
  EXPECT_LT(side, onSlide.right - onSlide.left);
  EXPECT_NEAR(picture.bottom - picture.top, side, 2) << "the slide's proportions";
  EXPECT_LT(picture.bottom, notes.height / 2) << "above the notes text";
  // Back in the slide view (zoomed to fit the window): the slide on its white page.
  ASSERT_GE(back.left, 0) << "the slide view after the notes view shows no slide";
  EXPECT_GT(back.right - back.left, side);
  EXPECT_EQ(backPicture.at(back.left - 5, (back.top + back.bottom) / 2), 0xFFFFFFu);
}

// The slides keep their own zoom through the notes view: on the converted deck the
// notes page is fitted to the window, and back on the slides the work area and the
// status line show what they showed before the notes, where the notes' zoom stayed
// with the slides.
TEST_F(GraphicsTask, TheSlidesKeepTheirZoomThroughTheNotesView) {
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const std::string deck = dir + "/bullets.kg";
  {
    std::ifstream in(KV_TEST_DATA "/bullets.kg", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  Task r = start(x.display(), {"-v", deck});
  const std::string w = windowOf(x.display(), "bullets.kg");
  ASSERT_FALSE(w.empty());
  pause(800);
  const Picture slides = grab(x.display(), w, dir + "/slides.png");
  ASSERT_GT(slides.width, 40);
  auto view = [&](int button, const char* shot) {
    xdo(x.display(), "mousemove --window " + w + " " + std::to_string(slides.width - 16) + " " +
                         std::to_string(button * kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
    pause(1000);
    return grab(x.display(), w, dir + "/" + shot);
  };
  const Picture notes = view(3, "notes.png"), back = view(0, "back.png"), notesAgain = view(3, "notes_again.png");
  stop(r);
  // Everything but the view bar's buttons at the right edge.
  auto differ = [](const Picture& a, const Picture& b) {
    long n = 0;
    for (int y = 0; y < std::min(a.height, b.height); y++)
      for (int xx = 0; xx + 30 < std::min(a.width, b.width); xx++) n += a.at(xx, y) != b.at(xx, y);
    return n;
  };
  ASSERT_EQ(back.width, slides.width);
  EXPECT_GT(differ(slides, notes), 1000) << "the notes view shows its page";
  EXPECT_EQ(differ(slides, back), 0) << dir + "/back.png";
  EXPECT_EQ(differ(notes, notesAgain), 0) << "the notes page fitted again";
}

// The fifth view button starts the slide show: the slides, one at a time, scaled to
// fill a window of the screen's size, black around them. A key shows the next slide,
// so does a click; Escape ends the show and the editor's window is there as before.
TEST_F(GraphicsTask, TheSlideShowButtonShowsTheSlidesOnTheScreenUntilEscape) {
  Shown d = openDeck(redSquareDeck());
  ASSERT_GT(d.left, 0);
  const std::string& w = d.window;
  xdo(x.display(), "mousemove --window " + w + " " + std::to_string(d.first.width - 16) + " " +
                       std::to_string(4 * kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
  const std::string show = windowOf(x.display(), "Slide Show");
  ASSERT_FALSE(show.empty()) << "no show";
  pause(800);
  const Picture first = grab(x.display(), show, dir + "/show1.png");
  xdo(x.display(), "key --window " + show + " space");
  pause(800);
  const Picture second = grab(x.display(), show, dir + "/show2.png");
  xdo(x.display(), "mousemove --window " + show + " 500 400 click 1");
  pause(800);
  const Picture third = grab(x.display(), show, dir + "/show3.png");
  xdo(x.display(), "key --window " + show + " Escape");
  pause(800);
  const std::string left = xdo(x.display(), "search --onlyvisible --name 'Slide Show'");
  const bool editorStays = !xdo(x.display(), "search --onlyvisible --name deck.kg").empty();
  stop(d.task);
  // The screen's size; the portrait slide as tall as the screen in the middle, on
  // white paper, black beside it.
  int screenWidth = 0, screenHeight = 0;
  std::istringstream(xdo(x.display(), "getdisplaygeometry")) >> screenWidth >> screenHeight;
  ASSERT_GT(screenHeight, 0);
  ASSERT_EQ(first.width, screenWidth);
  ASSERT_EQ(first.height, screenHeight);
  EXPECT_EQ(first.at(20, screenHeight / 2), 0u);
  EXPECT_EQ(first.at(screenWidth - 21, screenHeight / 2), 0u);
  EXPECT_EQ(first.at(screenWidth / 2, screenHeight * 9 / 10), 0xFFFFFFu);
  EXPECT_LT(redIn(first).left, 0) << "the first slide holds no square";
  // A show draws what the slide holds: no frames of its empty placeholders, no edges
  // of the page's printable area (they would cross the middle column).
  int marks = 0;
  for (int y = 5; y < screenHeight - 5; y++) marks += first.at(screenWidth / 2, y) != 0xFFFFFFu;
  EXPECT_EQ(marks, 0) << "editing marks on the first slide";
  const Ink square = redIn(second);
  ASSERT_GE(square.left, 0) << "the key did not show the second slide";
  // 3000 of the slide's 10000 (its page less the margins) as tall as the screen.
  EXPECT_NEAR(square.right - square.left, 0.3 * screenHeight, 0.04 * screenHeight);
  EXPECT_NEAR(square.bottom - square.top, square.right - square.left, 3);
  EXPECT_LT(redIn(third).left, 0) << "the click did not show the third slide";
  EXPECT_TRUE(left.empty()) << "Escape did not end the show";
  EXPECT_TRUE(editorStays);
}

// The slide sorter's miniatures show the slides as the show does: the red square of
// the second slide, and neither the frames of the empty placeholders nor the page's
// dashed edges (no long run of dark pixels, across or down, in the work area).
TEST_F(GraphicsTask, TheSortersMiniaturesShowTheSlidesAsTheShowDoes) {
  Shown d = openDeck(redSquareDeck());
  ASSERT_GT(d.left, 0);
  xdo(x.display(), "mousemove --window " + d.window + " " + std::to_string(d.first.width - 16) + " " +
                       std::to_string(kPaletteButtonHeight + kPaletteButtonHeight / 2) + " click 1");
  pause(1000);
  const Picture sorter = grab(x.display(), d.window, dir + "/sorter.png");
  stop(d.task);
  ASSERT_GT(sorter.width, 0);
  const Ink square = redIn(sorter);
  ASSERT_GE(square.left, 0) << "no miniature of the second slide";
  EXPECT_GT(square.right - square.left, 20);
  auto dark = [&](int x, int y) {
    const unsigned c = sorter.at(x, y);
    return (c >> 16 & 255) < 100 && (c >> 8 & 255) < 100 && (c & 255) < 100;
  };
  // The work area: right of the palette's edge, left of the view buttons and the
  // scroll bar, above the page bar.
  const int x0 = d.left + 3, x1 = sorter.width - 50, y0 = 3, y1 = sorter.height - 50;
  int longest = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0, run = 0; x < x1; x++) longest = std::max(longest, run = dark(x, y) ? run + 1 : 0);
  for (int x = x0; x < x1; x++)
    for (int y = y0, run = 0; y < y1; y++) longest = std::max(longest, run = dark(x, y) ? run + 1 : 0);
  EXPECT_LT(longest, 30) << "a frame or an edge in the sorter";
}

// The outline view hides the page bar: the work area grows to the horizontal scroll
// bar and is painted to its new bottom at once, as a full repaint paints it, with
// nothing of the bar's buttons left in the rows it gave up.
TEST_F(GraphicsTask, HidingThePageBarPaintsTheGrownWorkAreaToItsNewBottom) {
  const std::string deck = copyDeck();
  Task r = start(x.display(), {"-a", "-v", deck});
  const std::string w = windowOf(x.display(), "deck.kg");
  ASSERT_FALSE(w.empty());
  const Picture slide = showOutline(w);
  ASSERT_GT(slide.width, 0);
  const Picture shown = grab(x.display(), w, dir + "/outline.png");
  CommandOutput("DISPLAY=" + x.display() + " xrefresh");
  pause(500);
  const Picture repainted = grab(x.display(), w, dir + "/repainted.png");
  stop(r);
  ASSERT_EQ(shown.width, slide.width);
  const int before = scrollBarBottom(slide), after = scrollBarBottom(shown);
  ASSERT_GT(before, 0);
  EXPECT_GT(after, before) << "the work area grew into the page bar's rows";
  EXPECT_EQ(scrollBarBottom(repainted), after);
  // Where the page bar's buttons were (from the palette's edge on) and further right.
  const int left = workLeft(shown, 200);
  ASSERT_GT(left, 0);
  for (const Picture* p : {&shown, &repainted})
    for (int y = before - 2; y <= after; y++)
      for (int c : {left + 40, left + 120, shown.width / 2}) {
        ASSERT_EQ(p->at(c, y), 0xFFFFFFu) << (p == &shown ? "shown" : "repainted") << " " << c << " " << y;
      }
  for (int y = 0; y <= after; y++)
    for (int c = left; c < shown.width - 40; c++) {
      ASSERT_EQ(shown.at(c, y), repainted.at(c, y)) << c << " " << y;
    }
}

// Shown by a remote client, the outline view reached by its button is announced (the
// presentation's mode with view 5, then the outline's state) and drawn to the client:
// fills and polylines follow the announcement.
TEST_F(GraphicsTask, ARemoteClientIsToldOfTheOutlineViewAndSentItsDrawing) {
  const std::vector<KvJavaLogLine> lines = remoteSession({"-a", "-v", copyDeck()}, "deck.kg", [&](remotetest::Gateway& client) {
    // The client's outline button: the view mode the window's button asks for; the
    // client's view, laid out again without the palettes the outline hides, exposed.
    using remotetest::I;
    pause(500);
    client.request(7244, remotetest::L({I(5)}));
    pause(500);
    client.request(7314, remotetest::L({I(0), I(0), I(1000), I(800)}));
    pause(800);
  });
  size_t mode = lines.size();
  for (size_t i = 0; i < lines.size() && mode == lines.size(); i++) {
    if (lines[i].code != "814") continue;
    std::string copy = lines[i].data;
    KelData v = KvReadKelDatumFromBuf(copy.data());
    if (KvIntFromArray(v, 0) == 2 && KvIntFromArray(v, 1) == 5) mode = i;
    KvFreeData(v);
  }
  ASSERT_LT(mode, lines.size()) << "the mode with the outline view";
  int outline = 0, fills = 0, polylines = 0;
  for (size_t i = mode + 1; i < lines.size(); i++) {
    outline += lines[i].code == "819";
    fills += lines[i].code == "801";
    polylines += lines[i].code == "803";
  }
  EXPECT_EQ(outline, 1);
  // The markers' blocks and the text's glyphs.
  EXPECT_GT(fills, 10);
  EXPECT_GT(polylines, 0);
}

