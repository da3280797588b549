// A spreadsheet window as a user drives it, for the window tests: kvhost run on a
// book under the test's X server, xdotool's clicks and keys, the window read back
// with xwd, and the file Ctrl+S saves read again. The places clicked are the
// layout's own, from the same book laid out in this process.
#pragma once

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "kvhostsvc.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "rowheight.h"
#include "socktesting.h"
#include "ssedline.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssregions.h"

namespace worktask {

struct Box {
  int x = 0, w = 0, y = 0, h = 0;
};

// Where the window's work area and its cells lie, as this process lays the same book
// out in a window of the same profile.
struct Layout {
  int workX = 0, workY = 0;  // the work area in the shell
  int gridLeft = 0, gridTop = 0, titleTop = 0;
  int workWidth = 0, workHeight = 0;
  int cancelX = 0, acceptX = 0, editTextX = 0;  // the edit line's buttons and text
  std::vector<Box> cols;  // column headings A, B, ... (x and width)
  std::vector<Box> rows;  // rows 1, 2, ... (y and height)
  int bestB = 0, bestC = 0;
  Box cell(int c, int r) const { return Box{cols[size_t(c)].x, cols[size_t(c)].w, rows[size_t(r)].y, rows[size_t(r)].h}; }
};

inline Layout layOut(void (*fill)(EvalSheet&)) {
  Layout l;
  EvalSheet s;
  fill(s);
  if (mkwindow(s.ctx, 3, "", 0) != 1) return l;
  PaintAll(s.ctx);
  // The best widths measure the texts in the window's font.
  l.bestB = GetBestColWidth(s.ctx, 1, 0);
  l.bestC = GetBestColWidth(s.ctx, 2, 0);
  SSFrame* f = ssFrame(s.ctx);
  gtk_widget_translate_coordinates(f->work, f->shell, 0, 0, &l.workX, &l.workY);
  const SSGridView& g = ssGridView(s.ctx);
  l.gridLeft = g.gridLeft;
  l.gridTop = g.gridTop;
  l.titleTop = g.titleTop;
  l.workWidth = g.workWidth;
  if (const SSEditLine* e = ssEditLine(s.ctx)) {
    l.cancelX = e->cancelX;
    l.acceptX = e->acceptX;
    l.editTextX = e->textXOffset;
  }
  l.workHeight = g.workHeight;
  for (size_t c = 0; c < g.cols.size(); ++c) {
    Box b;
    CoordToXY(s.ctx, 0, int(c), &b.x, &b.w, &b.y, &b.h);
    l.cols.push_back(b);
  }
  for (size_t r = 0; r < g.rows.size(); ++r) {
    Box b;
    CoordToXY(s.ctx, int(r), 0, &b.x, &b.w, &b.y, &b.h);
    l.rows.push_back(b);
  }
  SSRemoveWindow(s.ctx);
  ssForgetGridView(s.ctx);
  return l;
}

// The work area's pixels from the X server (xwd of the shell, cut to the work area).
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool black(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
  }
};

inline Picture shoot(const std::string& window, const Layout& l, const std::string& name) {
  Picture p;
  const std::string pnm = CommandOutput("xwd -silent -id " + window + " | xwdtopnm 2>/dev/null");
  if (const char* dir = std::getenv("KV_SHOT_DIR")) {
    std::ofstream(std::string(dir) + "/" + name + ".pnm", std::ios::binary) << pnm;
    const std::string png = std::string(dir) + "/" + name + ".png";
    std::system(("pnmtopng < " + std::string(dir) + "/" + name + ".pnm > " + png + " 2>/dev/null").c_str());
  }
  std::istringstream in(pnm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  if (magic != "P6") return p;
  std::vector<unsigned char> all(size_t(w) * size_t(h) * 3);
  in.read(reinterpret_cast<char*>(all.data()), std::streamsize(all.size()));
  p.width = w - l.workX;
  p.height = h - l.workY;
  for (int y = l.workY; y < h; ++y)
    p.rgb.insert(p.rgb.end(), all.begin() + (long(y) * w + l.workX) * 3, all.begin() + (long(y) * w + w) * 3);
  return p;
}

// The interior of a cell is inverted (black) at its middle.
inline bool inverted(const Picture& p, const Box& b) { return p.black(b.x + b.w / 2, b.y + b.h / 2 - 1) || p.black(b.x + 3, b.y + 3); }

inline std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::string lineAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find("\n" + label);
  if (at == std::string::npos) return "";
  const size_t from = at + 1 + label.size(), end = text.find('\n', from);
  return text.substr(from, end - from);
}

// A running kvhost on the book, with its window found: opened with the words given
// (-r -f for a book held read-only), after the shell's words given (a ulimit).
struct Task {
  TempDir dir;
  std::string book = dir / "book.ks", window;
  Child child;
  Layout l;
  Task(const std::string& settings, void (*fill)(EvalSheet&), const std::string& stderrPath = "/dev/null",
       const std::string& open = "-f", const std::string& shell = "") {
    std::ofstream(dir / "profile.txt") << "5368 : 500 500 7000 4000\n" << settings;
    setenv("KV_STANDALONE_PROFILE", (dir / "profile.txt").c_str(), 1);
    standaloneReadProfile((dir / "profile.txt").c_str());
    {
      EvalSheet s;
      fill(s);
      std::snprintf(s.ctx->doc->filePath, sizeof s.ctx->doc->filePath, "%s", book.c_str());
      ssDumpDocument(s.ctx, book.c_str(), SS_DUMP_NORMAL, nullptr);
    }
    l = layOut(fill);
    // Under the leak checker the toolkit's own start-up allocations of the task are
    // passed over, as they are in this process.
    std::ofstream(dir / "lsan.supp") << "leak:libgtk-x11\nleak:libgdk-x11\nleak:libfontconfig\nleak:libglib\n"
                                     << "leak:libgobject\nleak:libX11\nleak:libpango\nleak:libcairo\n";
    child = Fork([&] {
      const std::string cmd = shell + "LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp") + " KVHOME=" +
                              std::string(KV_TEXTFONTS_SUITE) + " exec " + std::string(KV_BIN_DIR) +
                              "/kvhost run " + KV_LIB_DIR + "/libsheet.so " + open + " " + book + " >/dev/null 2>" +
                              stderrPath;
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    });
    unsetenv("KV_STANDALONE_PROFILE");
    for (int i = 0; i < 10 && window.empty(); ++i)
      window = CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '" + book + "' 2>/dev/null | head -1");
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    usleep(300000);
  }
  // xdotool at a point of the work area.
  void at(int x, int y, const std::string& what) {
    const std::string cmd = "xdotool mousemove --window " + window + " " + std::to_string(l.workX + x) + " " +
                            std::to_string(l.workY + y) + " " + what;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    usleep(250000);
  }
  void keys(const std::string& k) {
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window + " key " + k + " 2>/dev/null").c_str()), 0);
    usleep(250000);
  }
  // Ctrl+S and the file it writes.
  std::string save() {
    const std::string before = fileText(book);
    keys("ctrl+s");
    for (int i = 0; i < 50; ++i) {
      const std::string now = fileText(book);
      if (now != before && now.find("*END") != std::string::npos) return now;
      usleep(100000);
    }
    return fileText(book);
  }
  Picture shot(const std::string& name) { return shoot(window, l, name); }
  // The picture once it shows what the test waits for (a busy machine draws late),
  // or the last one after a few seconds.
  template <typename Pred>
  Picture shotWhen(const std::string& name, Pred ready) {
    Picture p = shot(name);
    for (int i = 0; i < 30 && (p.width == 0 || !ready(p)); ++i) {
      usleep(100000);
      p = shot(name);
    }
    return p;
  }
};

}  // namespace worktask
