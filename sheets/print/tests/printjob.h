// A sheet printed to PostScript in a directory of its own and read back with
// Ghostscript: the fixture of the print job's, the preview's and the insets' tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "attrpool.h"
#include "evalsheet.h"
#include "kvfontsetup.h"
#include "objtable.h"
#include "prtjob.h"
#include "suitedirs.h"
#include "views.h"

namespace fs = std::filesystem;

inline bool fontsReady() {
  static const bool ready = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    return KvHostFontSetup() == 1;
  }();
  return ready;
}

inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The width of "0" in the URW sans-serif face at a point size, in mils, from its
// metrics file.
inline double zeroWidth(int pointSize) {
  std::ifstream afm("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm");
  std::string line;
  while (std::getline(afm, line))
    if (line.rfind("C 48 ;", 0) == 0) return std::atoi(line.c_str() + line.find("WX") + 3) * pointSize / 72.0;
  return 0;
}

struct PrintJob : EvalSheet {
  fs::path dir;
  std::string savedTemp;
  PrintJob() {
    EXPECT_TRUE(fontsReady());
    char tmpl[] = "/tmp/ssprintXXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directory(dir / "spool");
    savedTemp = RuveTempDir ? RuveTempDir : "";
    tempDir = (dir / "spool").string();
    RuveTempDir = tempDir.data();
    SSPageSetup& p = ctx->doc->page;
    p.width = 8500;
    p.height = 11000;
    p.left = p.right = p.top = p.bottom = 500;
    p.flags = 0;
    p.grid = 0;
  }
  ~PrintJob() {
    RuveTempDir = nullptr;
    fs::remove_all(dir);
  }
  std::string tempDir;
  ViewObj* view() { return static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view)); }
  std::string out() const { return (dir / "out.ps").string(); }
  int print(PrintRequest r) { return PrintSS(ctx, &r); }
  int print() { return print(ssPrintRequestFromSetup(ctx, out().c_str())); }
  int pages() {
    const std::string pdf = (dir / "out.pdf").string();
    run("ps2pdf '" + out() + "' '" + pdf + "' 2>&1");
    const std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }
  // The words of a page, as Ghostscript reads them back.
  std::string pageText(int n) {
    return run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dFirstPage=" + std::to_string(n) +
               " -dLastPage=" + std::to_string(n) + " -sOutputFile=- '" + out() + "' 2>/dev/null");
  }
  bool spoolEmpty() const { return fs::is_empty(dir / "spool"); }
};

// Every cell names itself: "c<col>r<row>".
inline void fill(PrintJob& j, int cols, int rows) {
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      std::string a1 = std::string(1, char('A' + c)).append(std::to_string(r + 1));
      j.put(a1.c_str(), (std::string(1, 'c').append(std::to_string(c)) + std::string(1, 'r').append(std::to_string(r))).c_str());
    }
}

inline bool has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }
