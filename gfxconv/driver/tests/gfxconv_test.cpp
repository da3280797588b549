// The converter run as a program on real files (peers: netpbm, ImageMagick,
// pngcheck), and its command line and page fitting in process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "fsvtestserver.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "hexdoc.h"
#include "inset.h"
#include "kgwrite.h"
#include "ofruntime.h"
#include "lzwdecode.h"
#include "xserver.h"

// Last: its macros would rename the test framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

const std::string kBin = std::string(KV_BIN_DIR) + "/gfxconv";
const std::string kSuite = KV_GFXCONV_SUITE;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

bool exists(const std::string& path) {
  struct stat sb {};
  return stat(path.c_str(), &sb) == 0;
}

// A file a reader refuses: its keyword, bytes, the status and a part of the message.
struct BadFile {
  const char* what;
  const char* kw;
  std::string bytes;
  int status;
  const char* message;
};

namespace {

// A plain PBM's bits by row, 1 for ink; empty when the text is not one.
std::vector<std::vector<int>> pbmBits(const std::string& plain) {
  std::istringstream in(plain);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  if (magic != "P1" || w < 1 || h < 1) return {};
  std::vector<std::vector<int>> ink(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
  for (auto& row : ink)
    for (int& bit : row) {
      char c = '0';
      in >> c;
      bit = c == '1';
    }
  return ink;
}

}  // namespace

// The shell's memory limit before a run that must not build a claimed picture; none
// under the address sanitizer, which reserves more than the limit for its shadow.
#if defined(__SANITIZE_ADDRESS__)
const char* const kMemoryLimit = "";
#else
const char* const kMemoryLimit = "ulimit -v 600000 && ";
#endif

// A scratch folder of the test's own, and the program run in it.
class Gfx : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gfxconvXXXXXX";
    dir = mkdtemp(tmpl);
    if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":77", 1);
  }
  void TearDown() override {
    if (!HasFailure()) std::system(("rm -rf " + dir).c_str());
  }
  std::string p(const std::string& name) const { return dir + "/" + name; }
  // The exit status of gfxconv with the arguments (the suite first); stderr in err.
  int run(const std::string& args, std::string* err = nullptr) {
    const std::string e = p("stderr.txt");
    const int s = std::system(("cd " + dir + " && " + kBin + " -s " + kSuite + " " + args + " >" + p("stdout.txt") +
                               " 2>" + e).c_str());
    if (err) *err = readFile(e);
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  }
  std::string sh(const std::string& command) { return CommandOutput("cd " + dir + " && " + command); }
  // A picture's ink by row, 1 where netpbm's threshold makes a pixel black.
  std::vector<std::vector<int>> inkBits(const std::string& ppm) {
    return pbmBits(sh("ppmtopgm " + ppm + " | pgmtopbm -threshold | pnmtoplainpnm"));
  }
  // The drawing converted to the raster out.ppm at 75 dpi and to out.eps, which
  // ghostscript renders into eps.ppm: empty, or the converter's message.
  std::string rasterAndEps(const std::string& kg) {
    std::string err;
    if (run("-z 75 " + kg + " out.ppm", &err) != 0 || run(kg + " out.eps", &err) != 0) return "failed: " + err;
    sh("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r75 -dEPSCrop -sOutputFile=eps.ppm out.eps");
    return "";
  }
  // Each file read to PPM: its status, its message and the reading message.
  template <size_t N>
  void expectRefused(const BadFile (&files)[N]) {
    std::string err;
    for (const BadFile& c : files) {
      SCOPED_TRACE(c.what);
      writeFile(p("bad." + std::string(c.kw)), c.bytes);
      EXPECT_EQ(run(std::string("-i ") + c.kw + " -o ppm bad." + c.kw + " out.ppm", &err), c.status);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find("Error reading"), std::string::npos) << err;
    }
  }
  std::string dir;
};

// A drawing with one rectangle, written by the codec.
// Writes the drawing made in ge to path and releases it with its state.
void writeAndFree(GE* ge, CvtState* st, const std::string& path) {
  cvtInitAttrs(ge, &st->curAttrs);
  std::string name = path;
  st->fileName = name.data();
  EXPECT_EQ(grWrite(ge, st, nullptr, nullptr), 0);
  mlCleanupCvt(ge, st);
  mlFreeDocument(ge);
  delete st;
}

void writeDrawing(const std::string& path, int x1, int y1, int x2, int y2, int pages = 1) {
  GE ge{};
  auto* st = new CvtState;
  mlInit(&ge, st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, st, &ge.defAttr);
  for (int i = 0; i < pages; i++) {
    if (i) cvtAppendPage(&ge, st, &ge.defAttr);
    CvtRect(&ge, st, x1, y1, x2 + 100 * i, y2);
  }
  writeAndFree(&ge, st, path);
}

}  // namespace

// --- Command line ------------------------------------------------------------------

namespace {

// A parsed command line; its states and document are released with it.
struct Parsed {
  int status;
  GfxRun* run;
  Parsed(int s, GfxRun* r) : status(s), run(r) {}
  Parsed(const Parsed&) = delete;
  ~Parsed() {
    for (GfxState* s : {&run->in, &run->out, &run->raster}) mlCleanupCvt(run->ge, &s->cvt);
    mlFreeDocument(run->ge);
    delete run->ge;
    delete run;
  }
};

Parsed parse(std::vector<std::string> words) {
  auto* run = new GfxRun{new GE{}, {}, {}, {}};
  std::vector<char*> argv;
  std::vector<std::string> all = {"kvconvert", "-s", "/suite"};
  all.insert(all.end(), words.begin(), words.end());
  for (auto& w : all) argv.push_back(w.data());
  const int s = parseCommandLine(int(argv.size()), argv.data(), run, nullptr);
  return {s, run};
}

}  // namespace

TEST(GfxCommandLine, OptionsNamesAndKeywords) {
  setenv("DISPLAY", ":77", 0);
  auto a = parse({"-r", "1", "in.kg", "out.gif"});
  EXPECT_STREQ(a.run->in.fileName, "in.kg");
  EXPECT_STREQ(a.run->in.outFileName, "out.gif");
  EXPECT_TRUE(a.run->out.toGrey);
  EXPECT_EQ(a.run->out.formatCode, kFmtGif);
  auto b = parse({"-r", "in.kg", "out.gif"});
  EXPECT_STREQ(b.run->in.fileName, "out.gif");
  EXPECT_STREQ(b.run->in.outFileName, "stdout");
  EXPECT_EQ(parse({"-b", "24", "-o", "pbm"}).run->out.depth, 1);
  EXPECT_EQ(parse({"-o", "tif", "-b", "24"}).run->out.depth, 24);
  // A depth the writer cannot take is lowered to the format's own.
  EXPECT_EQ(parse({"-o", "pbm", "-b", "24"}).run->out.depth, 1);
  EXPECT_EQ(parse({"-o", "png", "-b", "24"}).run->out.depth, 8);
  EXPECT_EQ(parse({"-o", "xwd", "-b", "24"}).run->out.depth, 24);
  // Asked before the format is named, or with the format named by the extension, the
  // depth holds as well, where naming the format lowered it to the usual 8 in silence.
  EXPECT_EQ(parse({"-b", "24", "-o", "xwd"}).run->out.depth, 24);
  EXPECT_EQ(parse({"-b", "24", "in.tif", "out.sun"}).run->out.depth, 24);
  EXPECT_EQ(parse({"-b", "24", "in.tif", "out.png"}).run->out.depth, 8);
  // An option of no meaning is refused, not given the next word.
  EXPECT_EQ(parse({"-Z", "red.gif", "red.png"}).status, kGfxUnknownOption);
  EXPECT_EQ(parse({"-c", "red.gif", "red.png"}).run->in.fileName, std::string("red.png"));
  auto w = parse({"-W", "640"});
  EXPECT_EQ(w.run->raster.pixWidth, 640);
  EXPECT_EQ(w.run->raster.pixHeight, 200);
  auto h = parse({"-H", "480"});
  EXPECT_EQ(h.run->raster.pixWidth, 300);
  EXPECT_EQ(h.run->raster.pixHeight, 480);
  auto z = parse({"-z", "0"});
  EXPECT_EQ(z.run->in.cvt.xRes, -1);
  EXPECT_EQ(z.run->raster.cvt.yRes, -1);
  EXPECT_EQ(parse({"-z", "96"}).run->raster.cvt.xRes, 96);
  // A snapshot takes the name given before -i snap as its output.
  auto s1 = parse({"grab.im", "-i", "snap"});
  EXPECT_STREQ(s1.run->in.outFileName, "grab.im");
  EXPECT_EQ(parse({"-i", "snap", "x.im"}).run->in.outFileName, std::string("stdout"));
  for (auto [word, code] : std::vector<std::pair<const char*, int>>{
           {"TIFF", kFmtTiff}, {"tiff", kFmtTiff}, {"targa", kFmtTga}, {"epsf", kFmtEps}, {"kg", kFmtNative},
           {"html1", kFmtHtml1}, {"dib", kFmtBmp}, {"im", kFmtIm}, {"img", kFmtImg}}) {
    EXPECT_EQ(parse({"-o", word}).run->out.formatCode, code) << word;
  }
  EXPECT_EQ(parse({"-o", "dib", "-b", "24"}).run->out.depth, 24);
  EXPECT_EQ(parse({"-b", "24", "-o", "dib"}).run->out.depth, 24);
  // An unlisted keyword leaves the choice to the extension, after the last dot.
  EXPECT_EQ(parse({"-o", "kg", "a.b.c", "out.x.gif"}).run->out.formatCode, kFmtGif);
  EXPECT_EQ(parse({"a", "noext"}).run->out.formatCode, kFmtNative);
  EXPECT_TRUE(parse({"-dump", "x"}).run->in.infoMode);
  EXPECT_FALSE(parse({"-display", ":5", "a", "b"}).run->in.infoMode);
  EXPECT_EQ(parse({"-display", ":5"}).run->in.displayName, ":5");
  EXPECT_TRUE(parse({"-o", "eps"}).run->raster.forceScan);
  EXPECT_TRUE(parse({"a.kg", "out.eps"}).run->raster.forceScan);
  EXPECT_EQ(parse({"a.kg", "out.eps"}).run->out.formatCode, kFmtEps);
  auto v = parse({"-A", "1", "-j", "1", "-n", "1"});
  EXPECT_EQ(v.run->out.nativeVersion, NativeVersion::v11);
  EXPECT_EQ(parse({"-A", "1", "-n", "1"}).run->out.nativeVersion, NativeVersion::v311);
  // A last option without its argument is ignored.
  EXPECT_EQ(parse({"a.gif", "-z"}).status, 0);
  EXPECT_EQ(parse({"a.gif", "-z"}).run->in.cvt.xRes, -1);
  // A name longer than the buffers is refused, not cut.
  EXPECT_EQ(parse({std::string(1025, 'n')}).status, kGfxCannotOpen);
  EXPECT_EQ(parse({std::string(1024, 'n')}).status, 0);
}

// A result whose low eight bits read as success or as a crash handler's status (a
// fatal signal's number) exits 1; an input its reader does not take exits 59.
TEST(GfxExit, StatusesNeverReadAsSuccessOrACrash) {
  const struct {
    int result, status;
  } cases[] = {{0, 0},          {25600, 1},    {25605, 1},   {25607, 1}, {25611, 1},
               {kGfxUnsupported, kGfxUnsupported}, {25608, 25608}, {2, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(gfxExitStatus(c.result), c.status) << c.result;
    EXPECT_NE(gfxExitStatus(c.result) & 0xFF, 11) << c.result;
  }
  EXPECT_EQ(kGfxUnsupported & 0xFF, 59);
}

TEST_F(Gfx, ProgramStatuses) {
  // The version request.
  EXPECT_EQ(std::system((kBin + " -- >" + p("v.txt")).c_str()) >> 8, 24);
  const std::string v = readFile(p("v.txt"));
  EXPECT_EQ(v[0], '\t');
  EXPECT_EQ(v.size(), 26u) << v;
  std::string err;
  // The usage names every option with the word it takes; an unknown option is named
  // and nothing is read.
  EXPECT_EQ(std::system((kBin + " --help >" + p("help.txt")).c_str()), 0);
  const std::string help = readFile(p("help.txt"));
  for (const char* option : {"-B X", "-c X", "-e N", "-D QUALITY", "-v X", "-k N", "-b DEPTH"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(run("-Z red.gif red.png", &err), 2);
  EXPECT_EQ(err, "Error: unknown option -Z\n");
  EXPECT_EQ(WEXITSTATUS(std::system((kBin + " </dev/null 2>" + p("e.txt")).c_str())), 24);
  EXPECT_EQ(readFile(p("e.txt")), "No system directory info\nUse -s sys_dir\n");
  EXPECT_EQ(WEXITSTATUS(std::system(("env -u DISPLAY " + kBin + " -s " + kSuite + " a.gif b.png 2>" + p("e.txt")).c_str())),
            17);
  EXPECT_EQ(readFile(p("e.txt")), "Before running this product, you must set\nyour environment DISPLAY variable.\n");
  const std::string absent = kvtesting::AbsentDisplay();
  EXPECT_EQ(run("-display " + absent + " a.gif b.png", &err), 17);
  EXPECT_NE(err.find("Could not open X display \"" + absent + "\""), std::string::npos) << err;
  // A format without a reader, and a reader that fails: the message, no output.
  EXPECT_EQ(run("-i html x.html out.png", &err), 25660 & 255);
  EXPECT_EQ(err, "Error reading HTML file x.html\n");
  EXPECT_EQ(run("missing.gif out.png", &err), 25606 & 255);
  EXPECT_FALSE(exists(p("out.png")));
  // An input never read is told with why: missing, a folder, empty.
  ASSERT_EQ(sh("mkdir folder.gif && : >empty.pict && : >empty.gif && : >empty.tif && echo ok"), "ok\n");
  for (const auto& [args, said] : std::vector<std::pair<std::string, std::string>>{
           {"missing.gif out.png", "Error reading GIF file missing.gif: No such file or directory\n"},
           {"folder.gif out.png", "Error reading GIF file folder.gif: Is a directory\n"},
           {"empty.pict out.png", "Error reading PICT file empty.pict: the file is empty\n"},
           {"empty.gif out.png", "Error reading GIF file empty.gif: the file is empty\n"},
           {"empty.tif out.png", "Error reading TIFF file empty.tif: the file is empty\n"}}) {
    SCOPED_TRACE(args);
    EXPECT_NE(run(args, &err), 0);
    EXPECT_EQ(err.substr(err.size() < said.size() ? 0 : err.size() - said.size()), said) << err;
    EXPECT_FALSE(exists(p("out.png")));
  }
  // "-" is no name of the standard streams: refused, where it swallowed the output
  // name and the run wrote nothing with status 0.
  ASSERT_EQ(sh("convert -size 4x2 xc:red in.gif && echo ok"), "ok\n");
  for (const char* args : {"-i gif - out.ppm <in.gif", "in.gif - <in.gif"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(run(args, &err), 25606 & 255);
    EXPECT_NE(err.find("\"-\" names no file"), std::string::npos) << err;
    EXPECT_FALSE(exists(p("out.ppm")));
  }
  EXPECT_EQ(run("-i gif stdin out.ppm <in.gif", &err), 0) << err;
  EXPECT_TRUE(exists(p("out.ppm")));
  // A format without a writer: every page prepared, then the writing message.
  writeDrawing(p("d.kg"), 1000, 1000, 3000, 2000, 2);
  EXPECT_EQ(run("-z 20 d.kg out.pcx", &err), 25660 & 255);
  EXPECT_EQ(err, "Error writing PCX file out.pcx\n");
}

// --- Native documents and scan conversion --------------------------------------------

TEST_F(Gfx, NativeDrawingRoundTripsAndContainer) {
  writeDrawing(p("d.kg"), 1000, 1000, 3000, 2000);
  ASSERT_EQ(run("d.kg out.kg"), 0);
  // The written document reads back and writes the same again.
  ASSERT_EQ(run("out.kg again.kg"), 0);
  EXPECT_EQ(readFile(p("out.kg")), readFile(p("again.kg")));
  EXPECT_NE(readFile(p("out.kg")).find(".RECT AT (1000,1000)"), std::string::npos);
  // The version-1.1 container: its two lines, then the document.
  ASSERT_EQ(run("-j 1 d.kg c.kg"), 0);
  const std::string c = readFile(p("c.kg")), doc = readFile(p("out.kg"));
  const std::string first = "22787917558746413705 0000    5 12345678901234567890    1 00000000000000000000\n";
  ASSERT_EQ(c.compare(0, first.size(), first), 0);
  char member[80];
  std::snprintf(member, sizeof member, "%8d %50s %10d\n", int(doc.size()), "1.gc", 0);
  EXPECT_EQ(c.substr(first.size(), std::strlen(member)), member);
  EXPECT_EQ(c.substr(first.size() + std::strlen(member)), doc);
}

// An image's fill words, which the reader keeps for the document's save, paint
// nothing: the metafiles and the picture are those of the image without them.
TEST_F(Gfx, AnImagesFillWordsPaintNothing) {
  const std::string head = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.IMG AT (100,200)\n",
                    body = " T_PNTS (0,0)(8,0)(8,2)(0,2)(0,0)\n WIDTH 9 HEIGHT 3 DEPTH 1 COMPRESSION RUN\n"
                           " DATA 0@1E.oeD.0EDS.\nEND PICTURE\n\n*END GRAPHICS\n";
  std::ofstream(p("plain.kg")) << head << body;
  std::ofstream(p("filled.kg")) << head << " BACKFILL <1 0 5 1000 0 0 0>\n" << body;
  for (const char* format : {"wmf", "emf", "ppm"}) {
    SCOPED_TRACE(format);
    std::string err;
    for (const char* doc : {"plain", "filled"})
      ASSERT_EQ(run(std::string("-o ") + format + " " + doc + ".kg " + doc + "." + format, &err), 0) << err;
    EXPECT_EQ(readFile(p(std::string("filled.") + format)), readFile(p(std::string("plain.") + format)));
  }
}

// A point the drawing cannot hold in 32 bits is refused, not written back wrapped,
// also when its number is too long for 64; one just inside comes back as it was.
TEST_F(Gfx, NativePointsBeyondTheRangeAreRefused) {
  const auto line = [](const char* at, const char* points) {
    return std::string("*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.LINE AT (") + at + ")\n PNTS " +
           points + "\nEND PICTURE\n\n*END GRAPHICS\n";
  };
  std::string err;
  for (const std::string& far : {line("2147483000,0", "(0,0)(100,0)"), line("0,0", "(2147483000,0)(100,0)"),
                                 line("0,-2147483000", "(0,-100000)(100,0)"),
                                 line("99999999999999999999999,0", "(0,0)(100,0)")}) {
    writeFile(p("far.kg"), far);
    EXPECT_EQ(run("far.kg out.kg", &err), 25610 & 255) << far;
    EXPECT_NE(err.find("beyond the drawing's range"), std::string::npos) << err;
    EXPECT_FALSE(exists(p("out.kg")));
  }
  writeFile(p("near.kg"), line("2147000000,0", "(0,0)(100,0)"));
  ASSERT_EQ(run("near.kg out.kg", &err), 0) << err;
  EXPECT_NE(readFile(p("out.kg")).find(".LINE AT (2147000000,0)\n PNTS (0,0)(100,0)\n"), std::string::npos);
}

// A resolution or zoom beyond a hundred times is refused where it is read, with
// its line; the largest one taken draws the text boxes of the drawings.
TEST_F(Gfx, NativeResolutionBeyondAHundredTimesIsRefused) {
  const std::string data = KV_TEST_DATA;
  std::string err;
  for (const char* f : {"kvtpos-overflow.kg", "kvtfield-overflow.kg"}) {
    SCOPED_TRACE(f);
    const std::string doc = readFile(data + "/" + f);
    struct Case {
      std::string from, to;
      int status;
    };
    const Case cases[] = {
        {"", "", 25610 & 255},
        {" REZ <0 ", " ZOOM <0 10001 10001>", 25610 & 255},
        {" REZ <0 ", " REZ <0 100000 100000 0 0>", 0},
        {" REZ <0 ", " ZOOM <0 10000 10000>", 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.to);
      std::string text = doc;
      if (!c.from.empty()) {
        const size_t at = text.find(c.from);
        text.replace(at, text.find('\n', at) - at, c.to);
      }
      writeFile(p("in.kg"), text);
      EXPECT_EQ(run("-o png in.kg out.png", &err), c.status) << err;
      EXPECT_EQ(exists(p("out.png")), c.status == 0);
      if (c.status) {
        EXPECT_NE(err.find("Error: line 6 gives a resolution factor beyond 100000"), std::string::npos) << err;
      }
      std::remove(p("out.png").c_str());
    }
  }
}

TEST_F(Gfx, NativeHeadersAndOldForm) {
  writeDrawing(p("d.kg"), 1000, 1000, 3000, 2000);
  const std::string doc = readFile(p("d.kg"));
  const size_t eol = doc.find('\n');
  const std::string body = doc.substr(eol + 1);
  std::string err;
  struct Case {
    std::string header;
    int status;
  };
  for (const Case& k : std::vector<Case>{{"*BEGIN GRAPHICS VERSION=500/500 ENCODING=7BIT", 0},
                                         {"*BEGIN GRAPHICS VERSION=500/501 ENCODING=7BIT", 25662 & 255},
                                         {"*BEGIN WORDS VERSION=500/500 ENCODING=7BIT", 25610 & 255},
                                         {"plain text", 25610 & 255}}) {
    writeFile(p("h.kg"), k.header + "\n" + body);
    EXPECT_EQ(run("h.kg h.gif", &err), k.status) << k.header << err;
    if (k.status) {
      EXPECT_NE(err.find("Error reading Corvex Graphics file h.kg"), std::string::npos);
    }
  }
  // The version-2.10 form: the signature and the lines up to VERSION are replaced.
  writeFile(p("old.kg"), "2278791755874641370 rest\njunk line\nVERSION 1.1 PELLUM GRAPHICS EDITOR\n\nPICTURE\n"
                         ".RECT AT (1000,1000)\n PNTS (0,0)(2000,0)(2000,1000)(0,1000)(0,0)\nEND PICTURE\n");
  EXPECT_EQ(run("old.kg old2.kg", &err), 0) << err;
  EXPECT_NE(readFile(p("old2.kg")).find(".RECT AT (1000,1000)"), std::string::npos);
  writeFile(p("nover.kg"), "2278791755874641370\nno version line here\n");
  EXPECT_EQ(run("nover.kg x.kg"), 25610 & 255);
  EXPECT_FALSE(exists(p("x.kg")));
}

TEST_F(Gfx, ScanConversionSizes) {
  writeDrawing(p("d.kg"), 500, 500, 3000, 2000);
  struct Case {
    std::string options;
    std::string size;
  };
  // The printable area of the default page is 7500 by 10000 mils.
  // The drawing's 2500 by 1500 mils (and its outline) at the resolution asked for;
  // -W and -H give the resolution that brings the drawing to about that size.
  for (const Case& k : std::vector<Case>{{"-z 75", "189x114"},
                                         {"", "189x114"},
                                         {"-z 96", "241x145"},
                                         {"-W 640 -H 480", "641x482"},
                                         {"-z 75 -l 2", "378x228"},
                                         {"-z 75 -l 0", "189x114"}}) {
    std::string err;
    ASSERT_EQ(run(k.options + " d.kg out.gif", &err), 0) << k.options << err;
    EXPECT_EQ(sh("identify -format '%wx%h' out.gif"), k.size) << k.options;
  }
  // One bit by threshold and by dithering (four times the size).
  ASSERT_EQ(run("-b 1 -z 20 d.kg mono.png"), 0);
  EXPECT_NE(sh("pngcheck mono.png").find("OK: mono.png (51x31, 1-bit palette"), std::string::npos);
  ASSERT_EQ(run("-b 1 -m 1 -z 20 d.kg dith.png"), 0);
  EXPECT_NE(sh("pngcheck dith.png").find("OK: dith.png (204x124, 1-bit palette"), std::string::npos);
  // A metafile whose one rectangle reaches far past any raster is refused before
  // its raster is made: its header, the rectangle (0, 0)-(100, 268440968), its end.
  std::string emf;
  auto le32 = [&emf](uint32_t v) {
    for (int i = 0; i < 4; i++) emf += char(v >> (8 * i));
  };
  for (uint32_t w : {1u, 88u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0x464D4520u, 0x10000u, 132u, 3u, 8u, 0u, 0u, 0u, 0u, 0u,
                     0u, 0u})
    le32(w);
  for (uint32_t w : {43u, 24u, 0u, 0u, 100u, 268440968u, 14u, 20u, 0u, 0u, 0u}) le32(w);
  writeFile(p("far.emf"), emf);
  std::string err;
  EXPECT_EQ(run("far.emf out.ppm", &err), 25609 & 255);
  EXPECT_NE(err.find("past the limit of 32000 x 32000"), std::string::npos) << err;
  EXPECT_FALSE(exists(p("out.ppm")));
}

// A text whose measures are the largest numbers a document holds is drawn, or
// refused, without its sums leaving 32 bits (the sanitizer build stops at them).
// A metafile curve with one control point 1.5 billion units off the page (from
// LibreOffice, tests/data/README) is drawn at the cost of the picture it crosses:
// under a ceiling of two seconds of processor time, which the rows and columns of
// the distance took twice over, it converts; the picture is the drawing's size.
// A line wider than the picture likewise.
TEST_F(Gfx, AFarCurveCostsWhatThePictureCosts) {
  const std::string in = std::string(KV_TEST_DATA) + "/emf-bez-1500000000.emf";
  EXPECT_EQ(std::system(("cd " + dir + " && ulimit -t 2 && " + kBin + " -s " + kSuite + " -i emf -o png " + in +
                         " out.png 2>err.txt").c_str()), 0)
      << readFile(p("err.txt"));
  EXPECT_EQ(sh("identify -format '%wx%h' out.png"), "535x327");
  // An edge far wider than the picture (EDGE WIDTH 100000) paints what it covers
  // once: ten seconds of processor time before.
  const std::string wide = std::string(KV_TEST_DATA) + "/d2-edgewidth-100000.cgm";
  EXPECT_EQ(std::system(("cd " + dir + " && ulimit -t 2 && " + kBin + " -s " + kSuite + " -i cgm -o ppm " + wide +
                         " wide.ppm 2>err.txt").c_str()), 0)
      << readFile(p("err.txt"));
  EXPECT_EQ(sh("head -c 2 wide.ppm"), "P6");
}

// Metafiles LibreOffice Draw writes (tests/data/README): a gradient's brushes are
// made and deleted while the pen selected before them is deleted too, and a saved
// state brings that pen back; the line drawn after the gradient keeps it. A
// closed curve's fill covers the whole shape; a face of no name the map knows takes
// one of its kind.
TEST_F(Gfx, MetafilesFromLibreOfficeKeepTheirShapes) {
  std::string err;
  ASSERT_EQ(run("-i wmf -o ppm " + std::string(KV_TEST_DATA) + "/gl-steps4.wmf gl.ppm", &err), 0) << err;
  ASSERT_EQ(sh("pamfile gl.ppm"), "gl.ppm:\tPPM raw, 414 by 278  maxval 255\n");
  for (const char* rows : {"-top 4 -height 6", "-top 266 -height 6"}) {
    SCOPED_TRACE(rows);
    EXPECT_EQ(sh(std::string("pamcut ") + rows + " -left 0 -width 150 gl.ppm | pamsumm -min -brief"), "0\n");
  }
  // An EMF path of curves and lines closed as one figure is filled as one shape
  // (#66cc66, red 102 wherever the fill is), not as a wedge of each piece.
  ASSERT_EQ(run("-i emf -o ppm " + std::string(KV_TEST_DATA) + "/curve.emf curve.ppm", &err), 0) << err;
  for (const char* part : {"-left 10 -top 40 -width 60 -height 80", "-left 10 -top 120 -width 170 -height 8"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(sh(std::string("pamcut ") + part + " curve.ppm | pamchannel 0 | pamsumm -max -brief"), "102\n");
  }
  // Text in "DejaVu Sans", a face the font map does not know, is set in a sans-serif
  // face of the map, not in the default serif one; the drawing keeps its name.
  const std::string wmf = std::string(KV_VECTOR_DATA) + "/d2_polygons_text.wmf";
  ASSERT_EQ(run("-i wmf -o eps " + wmf + " d2.eps", &err), 0) << err;
  EXPECT_NE(readFile(p("d2.eps")).find("%%DocumentNeededResources: font Helvetica Helvetica-Bold\n"), std::string::npos);
  ASSERT_EQ(run("-i wmf " + wmf + " d2.kg", &err), 0) << err;
  EXPECT_NE(readFile(p("d2.kg")).find("\"DejaVu Sans\""), std::string::npos);
}

// A text or fill whose number is pushed to the int range (a damaged drawing) is
// scan-converted like the others, the number kept to what the raster can reach:
// each converts with status 0 and its rectangle is drawn (signed overflows under
// the sanitizers before).
TEST_F(Gfx, DrawingsWithNumbersAtTheIntRangeConvert) {
  const struct {
    const char* what;
    const char* lineSpace;
    const char* offset;
    const char* fill;
  } cases[] = {{"text offset x", "444", "2147483647 324", "5 1000"},
               {"text offset y", "444", "7 2147483647", "5 1000"},
               {"line spacing", "-2147483648", "7 324", "5 1000"},
               {"fill value", "444", "7 324", "0 -2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(p("d.kg"), std::string("*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.TXT AT (507,1920)\n"
                                     " BACKFILL <1 0 ") +
                             c.fill + " 0 0 0>\n SIZE 320000 HOR_JUST LEFT L_SPACE " + c.lineSpace +
                             " MARGINS <222 222 444 111>\n TXTXYOFF <" + c.offset +
                             ">\n T_PNTS (0,324)(0,0)(3075,0)(3075,3736)(0,3736)(0,324)(3075,324)\n .STR\n"
                             "  \"Four levels\"\n.POL AT (0,0)\n BACKFILL <1 0 5 1000 0 0 0>\n"
                             " PNTS (0,0)(0,1000)(2000,1000)(2000,0)(0,0)\nEND PICTURE\n\n*END GRAPHICS\n");
    std::string err;
    ASSERT_EQ(run("-z 75 -o ppm d.kg d.ppm", &err), 0) << err;
    EXPECT_EQ(sh("pamcut -left 0 -top 0 -width 150 -height 75 d.ppm | pamsumm -max -brief"), "0\n");
  }
}

// LibreOffice's pictures in its metafiles (tests/data/README) stand as its own PNG of
// the drawing shows them, at 96 dots per inch: the 30 x 20 pixel picture fills its
// 3 x 2 in frame (288 x 192, where the EMF one kept 0.31 x 0.21 in), and the turned
// one is its picture with a dark disc of 34 pixels, where the WMF kept only the mask
// ORed on before it, a dark square with a light hole.
TEST_F(Gfx, MetafilePicturesFillTheirFrames) {
  auto box = [&](const std::string& ppm, const std::string& cut, bool dark) {
    const std::string pick = dark ? " | ppmtopgm | pgmtopbm -threshold -value 0.08" : "";
    return sh("pamcut " + cut + " " + ppm + pick + " | pnmcrop -white 2>/dev/null | pamfile | sed 's/.*, //'");
  };
  sh("pngtopnm " + std::string(KV_TEST_DATA) + "/pics.lo.png > lo.ppm");
  const std::string plain = box("lo.ppm", "-left 0 -width 330", false), disc = box("lo.ppm", "-left 330", true);
  ASSERT_EQ(plain, "288 by 192  maxval 255\n");
  ASSERT_EQ(disc, "34 by 34\n");
  for (const char* kw : {"wmf", "emf"}) {
    SCOPED_TRACE(kw);
    std::string err;
    ASSERT_EQ(run(std::string("-z 96 -i ") + kw + " -o ppm " + KV_TEST_DATA + "/pics." + kw + " p.ppm", &err), 0)
        << err;
    EXPECT_EQ(box("p.ppm", "-left 0 -width 320", false), plain);
    const std::string turned = box("p.ppm", "-left 320", true);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(turned.c_str(), "%d by %d", &w, &h), 2) << turned;
    EXPECT_NEAR(w, 34, 2) << turned;
    EXPECT_NEAR(h, 34, 2) << turned;
  }
}

// A mirrored picture (tests/data/README: a StretchDIBits of negative width) is drawn
// mirrored about its start, as LibreOffice's PNG shows it, where it stood unmirrored
// one width to the right; our WMF, EMF and CGM of it keep it mirrored for our readers
// and LibreOffice's, and so does our PowerPoint file for LibreOffice (by the shape's
// flip, where it showed the picture unmirrored).
TEST_F(Gfx, MirroredMetafilePicturesAsLibreOfficeDrawsThem) {
  // The colour at fractions of the picture's width and height, one letter each.
  auto colours = [&](const std::string& ppm) {
    std::string out;
    int w = 0, h = 0;
    if (std::sscanf(sh("pamfile " + ppm + " | sed 's/.*raw, //'").c_str(), "%d by %d", &w, &h) != 2) return out;
    for (const auto& [fx, fy] : std::vector<std::pair<double, double>>{
             {0.05, 0.1}, {0.1, 0.25}, {0.3, 0.25}, {0.1, 0.75}, {0.3, 0.75},
             {0.6, 0.25}, {0.9, 0.25}, {0.95, 0.1}, {0.6, 0.75}, {0.9, 0.75}}) {
      std::istringstream rgb(sh("pamcut -left " + std::to_string(int(fx * w)) + " -top " + std::to_string(int(fy * h)) +
                                " -width 1 -height 1 " + ppm + " | pnmtoplainpnm | tail -n +4"));
      int r = 0, g = 0, b = 0;
      rgb >> r >> g >> b;
      auto on = [](int v) { return v > 160 ? 2 : v > 90 ? 1 : 0; };
      const int key = on(r) * 9 + on(g) * 3 + on(b);
      out += key == 18 ? 'r' : key == 2 ? 'b' : key == 3 ? 'g' : key == 24 ? 'y' : key == 0 ? 'k' : '?';
    }
    return out;
  };
  // The left picture: red, its mark, blue, green, yellow; the right one mirrored:
  // blue, the mark and red at its far side, yellow, green.
  const std::string want = "rkbgybkryg";
  sh("pngtopnm " + std::string(KV_TEST_DATA) + "/mirror.lo.png > lo.ppm");
  ASSERT_EQ(colours("lo.ppm"), want);
  std::string err;
  for (const char* kw : {"wmf", "emf"}) {
    SCOPED_TRACE(kw);
    const std::string in = std::string(KV_TEST_DATA) + "/mirror." + kw;
    ASSERT_EQ(run(std::string("-z 96 -i ") + kw + " -o ppm " + in + " p.ppm", &err), 0) << err;
    EXPECT_EQ(colours("p.ppm"), want);
    EXPECT_EQ(sh("pamfile p.ppm | sed 's/.*raw, //'"), "519 by 173  maxval 255\n");
    for (const char* out : {"wmf", "emf", "cgm"}) {
      SCOPED_TRACE(out);
      const std::string back = std::string("back-") + kw + "." + out;
      ASSERT_EQ(run(std::string("-i ") + kw + " -o " + out + " " + in + " " + back, &err), 0) << err;
      ASSERT_EQ(run(std::string("-z 96 -i ") + out + " -o ppm " + back + " back.ppm", &err), 0) << err;
      EXPECT_EQ(colours("back.ppm"), want);
    }
  }
  ASSERT_EQ(run(std::string("-i wmf -o ppt ") + KV_TEST_DATA + "/mirror.wmf back-ppt.ppt", &err), 0) << err;
  sh("timeout 180 soffice -env:UserInstallation=file://" + p("profile") +
     " --headless --convert-to png back-wmf.wmf back-emf.emf back-ppt.ppt >/dev/null 2>&1");
  for (const char* png : {"back-wmf.png", "back-emf.png", "back-ppt.png"}) {
    SCOPED_TRACE(png);
    sh(std::string("pngtopnm -mix -background=white ") + png + " | pnmcrop -white > lo-back.ppm");
    EXPECT_EQ(colours("lo-back.ppm"), want);
  }
}

// LibreOffice's EMF of texts (tests/data/README) draws them as its WMF does: turned
// by their fonts' escapement (90, 45 and 180 degrees; level before) and with the euro
// sign and the em dash of its 16-bit characters (the not sign and a control
// character before); the two rasters differ in under 0.1% of their pixels (1.2%).
TEST_F(Gfx, EmfTextsAsTheWmfDrawsThem) {
  std::string err;
  for (const char* kw : {"emf", "wmf"}) {
    SCOPED_TRACE(kw);
    ASSERT_EQ(run(std::string("-z 75 -i ") + kw + " -o ppm " + KV_TEST_DATA + "/dt." + kw + " " + kw + ".ppm", &err), 0)
        << err;
    ASSERT_EQ(run(std::string("-i ") + kw + " " + KV_TEST_DATA + "/dt." + kw + " " + kw + ".kg", &err), 0) << err;
  }
  auto texts = [&](const std::string& kg) {
    std::string found;
    std::istringstream in(readFile(p(kg)));
    for (std::string line; std::getline(in, line);)
      if (line.find("ANGLE") != std::string::npos || line.find("Price") != std::string::npos) found += line + "\n";
    return found;
  };
  const std::string emf = texts("emf.kg");
  EXPECT_EQ(emf, texts("wmf.kg"));
  for (const char* angle : {"ANGLE 900000", "ANGLE 450000", "ANGLE -1800000"})
    EXPECT_NE(emf.find(angle), std::string::npos) << angle << "\n" << emf;
  const double differing = std::stod("0" + sh("pamarith -difference emf.ppm wmf.ppm | ppmtopgm | pgmtopbm -threshold"
                                              " -value 0.3 | pbmtopgm 1 1 | pamsumm -mean -brief"));
  EXPECT_LT(differing, 0.001);
}

// The DXF of dt.emf's texts, read by ezdxf and LibreOffice: the header gives the drawing's extents
// (LibreOffice showed 1 of its 18 texts without them) and its code page, every text
// stands inside the extents in its run's colour (1 red, 5 blue; all 7 before),
// turned texts carry their angle (group 50), and the euro sign, em dash and accents
// come back as \U+ escapes (garbled by LibreOffice before), and so through
// gfxconv's own reader.
TEST_F(Gfx, DxfTextsKeepExtentsCodePageAnglesAndColours) {
  std::string err;
  const std::string emf = std::string(KV_TEST_DATA) + "/dt.emf";
  ASSERT_EQ(run("-i emf -o dxf " + emf + " dt.dxf", &err), 0) << err;
  writeFile(p("peer.py"),
            "import ezdxf\n"
            "d = ezdxf.readfile('dt.dxf')\n"
            "lo, hi = d.header.get('$EXTMIN'), d.header.get('$EXTMAX')\n"
            "print(d.header.get('$DWGCODEPAGE'), lo is not None and hi is not None and hi[0] > lo[0] and hi[1] > lo[1])\n"
            "for e in d.modelspace().query('TEXT'):\n"
            "    x, y = e.dxf.insert[0], e.dxf.insert[1]\n"
            "    inside = lo is not None and lo[0] - 0.01 <= x <= hi[0] + 0.01 and lo[1] - 0.01 <= y <= hi[1] + 0.01\n"
            "    if e.dxf.text.strip():\n"
            "        print('%s|%d|%g|%s' % (ezdxf.decode_dxf_unicode(e.dxf.text), e.dxf.color,"
            " abs(e.dxf.get('rotation', 0)), inside))\n");
  const std::string peer = sh("/usr/bin/python3 peer.py 2>&1");
  EXPECT_EQ(peer.substr(0, peer.find('\n')), "ANSI_1252 True") << peer;
  for (const char* line : {"36 red|1|0|True", "18 blue|5|0|True", "Price 20 \u20ac \u2014 Caf\u00e9 \u00df \u00bd|7|0|True",
                           "Up 90|7|90|True", "Slant 45|7|45|True", "Upside 180|7|180|True"})
    EXPECT_NE(peer.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << peer;
  EXPECT_EQ(peer.find("False"), std::string::npos) << peer;
  ASSERT_EQ(run("-i dxf dt.dxf back.kg", &err), 0) << err;
  ASSERT_EQ(run("-i emf " + emf + " emf.kg", &err), 0) << err;
  auto price = [&](const std::string& kg) {
    const std::string text = readFile(p(kg));
    const size_t at = text.find("\"Price");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_EQ(price("back.kg"), price("emf.kg"));
  EXPECT_FALSE(price("emf.kg").empty());
  // LibreOffice's PDF of the file holds every word of every text, the euro sign,
  // dash and accents as they are (it showed 1 text of 18 and garbled those).
  sh("timeout 180 soffice -env:UserInstallation=file://" + p("profile") +
     " --headless --convert-to pdf dt.dxf >/dev/null 2>&1");
  std::istringstream pdf(sh("pdftotext -raw dt.pdf - 2>&1")), all(
      "Sans Serif Mono Bold Italic ten pt 36 red 18 blue Price 20 \u20ac \u2014 Caf\u00e9 \u00df \u00bd Up 90 "
      "Slant 45 Upside 180 Centred in box");
  std::vector<std::string> words, expected;
  for (std::string w; pdf >> w;) words.push_back(w);
  for (std::string w; all >> w;) expected.push_back(w);
  std::sort(words.begin(), words.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(words, expected);
}

// Bands of two gradients, white to green and then navy to light blue, 300 colours
// each after the map's first three: the blues all lie past a table of 256 entries.
std::vector<std::array<int, 3>> bandColours() {
  std::vector<std::array<int, 3>> c;
  for (int i = 0; i < 300; i++)
    c.push_back({int(std::lround(255 - 255.0 * i / 299)), int(std::lround(255 - 153.0 * i / 299)),
                 int(std::lround(255 - 255.0 * i / 299))});
  for (int i = 0; i < 300; i++)
    c.push_back({int(std::lround(170.0 * i / 299)), int(std::lround(221.0 * i / 299)),
                 int(std::lround(128 + 127.0 * i / 299))});
  return c;
}

std::string bandDrawing() {
  std::string kg = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nCOLORMAP\n<\"Transparent\" 0 0 0 0 0 1>\n"
                   "<\"Black\" 0 0 0 0 255 0>\n<\"White\" 0 0 0 0 0 0>\n";
  const auto colours = bandColours();
  for (size_t k = 0; k < colours.size(); k++)
    kg += "<\"C" + std::to_string(k) + "\" 0 " + std::to_string(255 - colours[k][0]) + " " +
          std::to_string(255 - colours[k][1]) + " " + std::to_string(255 - colours[k][2]) + " 0 0>\n";
  kg += "END COLORMAP\n\nPICTURE\n.GRP\n";
  for (size_t k = 0; k < colours.size(); k++)
    kg += " .POL AT (" + std::to_string(k % 300 * 20) + "," + std::to_string(k / 300 * 1000) + ")\n  BACKFILL <" +
          std::to_string(k + 3) + " 0 5 1000 0 0 0>\n  LINEFILL <2 2 0 0 0 0 0>\n  THICKNESS 0\n"
          "  PNTS (0,0)(20,0)(20,900)(0,900)(0,0)\n";
  return kg + "END .GRP\nEND PICTURE\n\n*END GRAPHICS\n";
}

// Drawings of more colours than a CGM table of 256 holds (dr3.kg, tests/data/README:
// 314; the bands: 603) take a table chosen over all their colours, each colour's
// entry at most 3 of 255 off, with a note: read back by our reader and LibreOffice
// the gradients keep their colours (the blue bands came back grey and green from
// the first 256 colours) and dr3's arrow after a text is black (it took the text
// box's pale yellow fill: the text colour was kept as the fill in force).
TEST_F(Gfx, CgmOfMoreColoursThanItsTable) {
  writeFile(p("bands.kg"), bandDrawing());
  const std::string dr3 = std::string(KV_TEST_DATA) + "/dr3.kg";
  const struct {
    std::string kg, name;
    int colours;
    double differing;  // the share of pixels more than 25 of 255 off (dr3's texts differ a little)
  } cases[] = {{dr3, "dr3", 314, 0.012}, {"bands.kg", "bands", 603, 0}};
  std::string err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run("-o cgm " + c.kg + " " + c.name + ".cgm", &err), 0) << err;
    const std::string note = "Warning: the drawing has " + std::to_string(c.colours) + " colours, a CGM table 256: ";
    ASSERT_NE(err.find(note), std::string::npos) << err;
    int off = 99;
    std::sscanf(err.c_str() + err.find("chosen over all of them, at most "), "chosen over all of them, at most %d", &off);
    EXPECT_LE(off, 3) << err;
    // Against the drawing's own raster, both in 24 bits.
    ASSERT_EQ(run("-b 24 -z 75 -o ppm " + c.kg + " want.ppm", &err), 0) << err;
    ASSERT_EQ(run("-b 24 -z 75 -i cgm -o ppm " + c.name + ".cgm back.ppm", &err), 0) << err;
    const std::string differing = sh("pamarith -difference want.ppm back.ppm | ppmtopgm | pgmtopbm -threshold"
                                     " -value 0.1 | pbmtopgm 1 1 | pamsumm -mean -brief");
    ASSERT_FALSE(differing.empty());
    EXPECT_LE(std::stod(differing), c.differing);
  }
  EXPECT_LE(std::stoi("0" + sh("pamarith -difference want.ppm back.ppm | pamsumm -max -brief")), 4);
  // dr3's arrow, drawn after the text box: black ink in its box.
  ASSERT_EQ(run("-b 24 -z 75 -i cgm -o ppm dr3.cgm back.ppm", &err), 0) << err;
  EXPECT_EQ(sh("pamcut -left 262 -top 330 -width 265 -height 47 back.ppm | ppmtopgm | pamsumm -min -brief"), "0\n");
  sh("timeout 180 soffice -env:UserInstallation=file://" + p("profile") +
     " --headless --convert-to svg dr3.cgm bands.cgm >/dev/null 2>&1");
  // LibreOffice's fills in drawing order: dr3's last (the arrow) black, and the bands
  // each in its own colour.
  auto fills = [&](const std::string& svg) {
    std::vector<std::array<int, 3>> out;
    std::istringstream in(sh("grep -o 'fill=\"rgb([0-9,]*)\"' " + svg + " | tr -c '0-9\\n' ' '"));
    for (std::array<int, 3> f; in >> f[0] >> f[1] >> f[2];) out.push_back(f);
    return out;
  };
  const auto dr3Fills = fills("dr3.svg");
  ASSERT_FALSE(dr3Fills.empty());
  EXPECT_EQ(dr3Fills.back(), (std::array<int, 3>{0, 0, 0}));
  const auto bands = fills("bands.svg"), want = bandColours();
  auto near = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) <= 4 && std::abs(a[1] - b[1]) <= 4 && std::abs(a[2] - b[2]) <= 4;
  };
  const auto first = std::find_if(bands.begin(), bands.end(), [&](const auto& f) { return near(f, want[0]); });
  ASSERT_GE(bands.end() - first, ptrdiff_t(want.size()));
  int wrong = 0;
  for (size_t k = 0; k < want.size(); k++) wrong += !near(first[ptrdiff_t(k)], want[k]);
  EXPECT_EQ(wrong, 0);
}

// A gradient LibreOffice clips to its shape by raster operations (tests/data/README)
// fills the shape only: the 3 x 2 in ellipse's rings stay inside it and inside its box
// (a circle of 3.6 in before), and the notch of the polygon stays empty.
TEST_F(Gfx, GradientsClippedToTheirShapes) {
  for (const char* kw : {"wmf", "emf"}) {
    SCOPED_TRACE(kw);
    std::string err;
    ASSERT_EQ(run(std::string("-i ") + kw + " -o ppm " + KV_TEST_DATA + "/clipgrad." + kw + " g.ppm", &err), 0) << err;
    ASSERT_EQ(sh("pamfile g.ppm"), "g.ppm:\tPPM raw, 226 by 376  maxval 255\n");
    struct Part {
      const char* what;
      const char* cut;      // pamcut's arguments
      const char* measure;  // of all channels, or of one
      const char* value;
    };
    const Part parts[] = {
        {"the corners of the ellipse's box", "-left 0 -top 0 -width 20 -height 20", "pamsumm -min -brief", "255\n"},
        {"", "-left 206 -top 131 -width 20 -height 20", "pamsumm -min -brief", "255\n"},
        {"below the ellipse's box", "-left 0 -top 155 -width 226 -height 28", "pamsumm -min -brief", "255\n"},
        {"the ellipse's green middle", "-left 108 -top 70 -width 10 -height 10", "pamsumm -max -brief", "128\n"},
        {"the notch", "-left 100 -top 330 -width 26 -height 40", "pamsumm -min -brief", "255\n"},
        {"the polygon's blue feet", "-left 2 -top 340 -width 10 -height 15", "pamchannel 0 | pamsumm -max -brief",
         "0\n"},
        {"", "-left 212 -top 340 -width 10 -height 15", "pamchannel 0 | pamsumm -max -brief", "0\n"},
    };
    for (const Part& part : parts) {
      SCOPED_TRACE(std::string(part.what) + " " + part.cut);
      EXPECT_EQ(sh(std::string("pamcut ") + part.cut + " g.ppm | " + part.measure), part.value);
    }
  }
  // A clip rectangle a drawing's object carries bounds what the raster shows of it:
  // the red rectangle of 2000 x 1000 is cut to the corner of 1000 x 500 its clip gives.
  writeFile(p("c.kg"), "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n"
                       ".POL AT (0,0)\n BACKFILL <7 2 5 1000 0 0 0>\n PNTS (0,0)(0,1000)(2000,1000)(2000,0)(0,0)\n"
                       "CLIPPATH <(0,0)(1000,0)(1000,500)(0,500)(0,0)>\n"
                       ".POL AT (0,1500)\n BACKFILL <1 2 5 1000 0 0 0>\n PNTS (0,0)(0,200)(2000,200)(2000,0)(0,0)\n"
                       "END PICTURE\n\n*END GRAPHICS\n");
  std::string err;
  ASSERT_EQ(run("-o ppm c.kg c.ppm", &err), 0) << err;
  EXPECT_EQ(sh("pamcut -left 10 -top 10 -width 20 -height 20 c.ppm | pamchannel 0 | pamsumm -min -brief"), "255\n");
  EXPECT_EQ(sh("pamcut -left 10 -top 10 -width 20 -height 20 c.ppm | pamchannel 1 | pamsumm -max -brief"), "0\n");
  for (const char* outside : {"-left 90 -top 10 -width 50 -height 20", "-left 10 -top 45 -width 50 -height 25"}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(sh(std::string("pamcut ") + outside + " c.ppm | pamsumm -min -brief"), "255\n");
  }
}

// The vector writers cut a thing to its clip rectangle as the raster does: read
// back, the red rectangle shows only the corner its clip gives, and the black bar
// without a clip stays whole. A group's clip cuts its members, within a member's own
// wider clip too, where the WMF drew the group's members whole, and a drawing
// written again keeps it, where the reader gave the clip that follows a group's END
// to the group around it (the bar went) or to none. The regions are parts of the
// picture's size, as each format comes back at its own resolution.
TEST_F(Gfx, VectorWritersClipTheirThings) {
  for (const char* drawing : {"clipped_rect.kg", "clipped_group.kg"}) {
    SCOPED_TRACE(drawing);
    ASSERT_EQ(sh(std::string("cp ") + KV_TEST_DATA + "/" + drawing + " c.kg"), "");
    struct Format {
      const char* out;
      const char* toPpm;  // the written file back to c.ppm
    };
    const Format formats[] = {
        {"c.eps", "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r75 -dEPSCrop -sOutputFile=c.ppm c.eps"},
        {"c.wmf", "-i wmf -o ppm c.wmf c.ppm"},
        {"c.emf", "-i emf -o ppm c.emf c.ppm"},
        {"c.cgm", "-i cgm -o ppm c.cgm c.ppm"},
        {"c2.kg", "c2.kg c.ppm"},
    };
    for (const Format& f : formats) {
      SCOPED_TRACE(f.out);
      std::string err;
      ASSERT_EQ(run(std::string("c.kg ") + f.out, &err), 0) << err;
      std::remove(p("c.ppm").c_str());
      if (std::string(f.toPpm).rfind("gs ", 0) == 0) sh(f.toPpm);
      else ASSERT_EQ(run(f.toPpm, &err), 0) << err;
      int width = 0, height = 0;
      ASSERT_EQ(std::sscanf(sh("pamfile c.ppm").c_str(), "c.ppm:\tPPM raw, %d by %d", &width, &height), 2);
      // x0, y0, x1, y1 in hundredths of the picture's width and height.
      auto region = [&](int x0, int y0, int x1, int y1) {
        return "pamcut -left " + std::to_string(width * x0 / 100) + " -top " + std::to_string(height * y0 / 100) +
               " -right " + std::to_string(width * x1 / 100) + " -bottom " + std::to_string(height * y1 / 100) +
               " c.ppm";
      };
      struct Check {
        const char* what;
        int box[4];
        const char* measure;
        const char* value;
      };
      const Check checks[] = {
          {"red within the clip", {5, 5, 40, 20}, "pamchannel 1 | pamsumm -max -brief", "below"},
          {"blank right of the clip", {60, 5, 95, 20}, "pamsumm -min -brief", "255\n"},
          {"blank below the clip", {5, 38, 40, 52}, "pamsumm -min -brief", "255\n"},
          {"the bar without a clip", {5, 92, 95, 96}, "pamsumm -max -brief", "below"},
      };
      for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        const std::string got = sh(region(c.box[0], c.box[1], c.box[2], c.box[3]) + " | " + c.measure);
        if (std::string(c.value) == "below") EXPECT_LT(std::atoi(got.c_str()), 100) << got;
        else EXPECT_EQ(got, c.value);
      }
    }
  }
}

TEST_F(Gfx, TextOfExtremeMeasures) {
  for (const char* words : {"XYOFFS <2147483647 2147483647>", "SUBSUP <-2147483647 2147483647>", "SCALE 2147483647",
                            "SIZE 2147483647", "PARA <2147483647 2147483647 2147483647 1 2147483647>",
                            "V_SPACE <2147483647 2147483647 2147483647>", "SHR_ANG <2147483647 2147483647>",
                            "SHR_ANG <-2147483647 -2147483647>"}) {
    SCOPED_TRACE(words);
    writeFile(p("t.kg"), std::string("*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.TXT AT (1890,1185)\n ") +
                             words + "\n .STR\n  \"Up\"\nEND PICTURE\n\n*END GRAPHICS\n");
    for (const char* out : {"t.png", "t.emf", "t2.kg"}) {
      const int status = run(std::string("t.kg ") + out);
      EXPECT_TRUE(status == 0 || status == 1) << out << " " << status;
    }
  }
  // The extremes together, laid out, drawn and written again: size, scale and
  // offsets; every measure; runs of opposite extremes with tabs, line breaks and a
  // turn. The sanitizer build stops at any sum that wraps.
  const char* const most = " SIZE 2147483647 SCALE 2147483647 XYOFFS <2147483647 2147483647>\n";
  auto drawing = [&](const char* rest) {
    std::string kg = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.TXT AT (1890,1185)\n";
    kg += most;
    kg += rest;
    kg += "END PICTURE\n\n*END GRAPHICS\n";
    writeFile(p("t.kg"), kg);
  };
  for (const char* rest :
       {" .STR\n  \"Up\"\n",
        " SUBSUP <-2147483647 2147483647> PARA <2147483647 2147483647 2147483647 1 2147483647>\n"
        " V_SPACE <2147483647 2147483647 2147483647> SHR_ANG <2147483647 2147483647> ANGLE 2147483647\n"
        " .STR\n  \"Up\\tand\\ndown\\r again\"\n",
        " ANGLE 450 SHR_ANG <450 450>\n .STR\n  \"Up\\tand\"\n"
        " SIZE 2147483647 SCALE -2147483647 XYOFFS <-2147483647 -2147483647>\n .STR\n  \"\\ndown\"\n"
        " SIZE 10000 SCALE 2147483647 XYOFFS <2147483647 -2147483647> HOR_JUST RIGHT\n"
        " .STR\n  \"\\rmore text here\"\n"}) {
    SCOPED_TRACE(rest);
    drawing(rest);
    std::string err;
    for (const char* out : {"t.png", "t.emf", "t.cgm", "t.ppt", "t2.kg"})
      EXPECT_EQ(run(std::string("t.kg ") + out, &err), 0) << out << "\n" << err;
  }
  drawing(" .STR\n  \"Up\"\n");
  // Its EPS box holds the text's ink, and the preview stays small (the file size is
  // capped here, so that a fault cannot fill the disk).
  sh("ulimit -f 20000; " + kBin + " -s " + kSuite + " t.kg t.eps >/dev/null 2>&1");
  const std::string eps = readFile(p("t.eps"));
  EXPECT_NE(eps.find("%%EOF"), std::string::npos);
  EXPECT_LT(eps.size(), size_t(10) << 20);
}

// A picture of fewer than 256 colours in a WMF or EMF holds a table of as many, and
// says so: read back, its colours are the source's, where the table's count was
// left 0 (all 256) and readers took the pixels for colours, gfxconv's own reader a
// picture of one colour and LibreOffice none; and the EMF reader took every table
// for one of 256, so that it read the bits past the picture's.
TEST_F(Gfx, AWindowsMetafilePictureKeepsItsFewColours) {
  sh("ppmpat -g2 16 8 2>/dev/null | pnmquant 3 2>/dev/null > few.ppm; pamtogif few.ppm > few.gif 2>/dev/null");
  const std::string colours = "ppmhist -noheader | awk '{print $1, $2, $3}' | grep -v '^255 255 255$' | sort";
  const std::string source = sh("ppmtoppm < few.ppm | " + colours);
  EXPECT_EQ(std::count(source.begin(), source.end(), '\n'), 3) << source;
  for (const std::string kw : {"wmf", "emf"}) {
    SCOPED_TRACE(kw);
    std::string err;
    ASSERT_EQ(run("-o " + kw + " few.gif few." + kw, &err), 0) << err;
    ASSERT_EQ(run("-z 75 -i " + kw + " few." + kw + " back.ppm", &err), 0) << err;
    EXPECT_EQ(sh("ppmtoppm < back.ppm | " + colours), source);
  }
}

// A presentation's page in PICT and WordPerfect graphics as one picture that
// ImageMagick and gfxconv's own readers read back as the page's raster, and in DXF
// as its outlines and texts with a note of what DXF leaves out, where all three
// failed with "Error writing" and status 60 (no writer).
TEST_F(Gfx, PictWpgAndDxfHoldAPresentationsPage) {
  const std::string deck = std::string(KV_TEST_DATA) + "/deck3.kg";
  std::string err;
  ASSERT_EQ(run("-o ppm " + deck + " page.ppm", &err), 0) << err;
  const std::string page = sh("md5sum < page.ppm");
  const struct {
    const char* kw;
    const char* magick;
  } pictures[] = {{"pict", "pict"}, {"wpg", "wpg"}};
  for (const auto& f : pictures) {
    SCOPED_TRACE(f.kw);
    const std::string out = std::string("out.") + f.kw;
    ASSERT_EQ(run(deck + " " + out, &err), 0) << err;
    EXPECT_NE(err.find("output holds one page; 2 other pages are left out"), std::string::npos) << err;
    EXPECT_EQ(sh(std::string("convert ") + f.magick + ":" + out + " -depth 8 ppm:- | md5sum"), page);
    ASSERT_EQ(run(std::string("-i ") + f.kw + " " + out + " back.ppm", &err), 0) << err;
  }
  ASSERT_EQ(run("-i pict out.pict back.ppm", &err), 0) << err;
  EXPECT_EQ(sh("md5sum < back.ppm"), page);
  // DXF: the two frames and the eight lines of text, read back; the frames' fills
  // are named as left out, and a picture too.
  ASSERT_EQ(run(deck + " out.dxf", &err), 0) << err;
  EXPECT_NE(err.find("left out: 0 pictures, 3 fills"), std::string::npos) << err;
  ASSERT_EQ(run("-i dxf out.dxf back.kg", &err), 0) << err;
  const std::string kg = readFile(p("back.kg"));
  int texts = 0, outlines = 0;
  for (size_t at = kg.find("\n.TXT"); at != std::string::npos; at = kg.find("\n.TXT", at + 1)) texts++;
  for (size_t at = kg.find("\n.POL"); at != std::string::npos; at = kg.find("\n.POL", at + 1)) outlines++;
  EXPECT_EQ(texts, 8);
  EXPECT_GE(outlines, 2);
  EXPECT_NE(kg.find("\"First level three\""), std::string::npos);
  ASSERT_EQ(sh("convert -size 20x10 xc:red red.gif && echo ok"), "ok\n");
  ASSERT_EQ(run("red.gif red.dxf", &err), 0) << err;
  EXPECT_NE(err.find("left out: 1 pictures"), std::string::npos) << err;
}

// A tab steps to the text box's next stop in the raster, as in the window and the
// EPS, where it was drawn as nothing: "ab<tab>cd" reaches well past "ab cd".
TEST_F(Gfx, TabInATextStepsToItsStop) {
  std::string err;
  int width[2] = {};
  const char* const texts[] = {"ab\\tcd", "ab cd"};
  for (int i = 0; i < 2; i++) {
    writeFile(p("t.kg"), std::string("*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.TXT AT (500,500)\n"
                                     " .STR\n  SIZE 240000\n  \"") + texts[i] + "\"\nEND PICTURE\n\n*END GRAPHICS\n");
    ASSERT_EQ(run("-z 75 t.kg t.ppm", &err), 0) << err;
    width[i] = std::stoi(sh("pnmcrop -white t.ppm 2>/dev/null | pamfile -size | cut -d' ' -f1"));
  }
  EXPECT_GT(width[0], width[1] + 20) << "tab " << width[0] << ", blank " << width[1];
}

namespace {

// The box of a picture's ink: left, top, right, bottom (right -1 when there is none).
std::array<int, 4> inkBox(const std::vector<std::vector<int>>& ink) {
  const int h = int(ink.size()), w = ink.empty() ? 0 : int(ink[0].size());
  std::array<int, 4> b{w, h, -1, -1};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (ink[size_t(y)][size_t(x)]) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), y};
  return b;
}

// Where shape_text.kg's parts stand in a picture of it: the picture's size, the
// ellipse's box, and for each shape (the middle and bottom rectangles, the
// ellipse) its inside away from the outline and its text's ink, each as left,
// top, right, bottom in pixels; empty when the picture does not show the three
// shapes.
struct ShapeTextLayout {
  int w = 0, h = 0;
  std::array<int, 4> ellipse{};
  std::array<std::array<int, 4>, 3> inside{}, text{};
};

std::optional<ShapeTextLayout> shapeTextLayout(const std::vector<std::vector<int>>& ink) {
  if (ink.empty()) return std::nullopt;
  ShapeTextLayout out;
  const int h = out.h = int(ink.size()), w = out.w = int(ink[0].size());
  std::vector<int> inkInRow;
  for (const auto& row : ink) inkInRow.push_back(int(std::count(row.begin(), row.end(), 1)));
  // The rectangles' top and bottom sides: rows inked most of the way across.
  std::vector<int> sides;
  for (int y = 0; y < h; y++) {
    if (inkInRow[size_t(y)] <= w * 3 / 4) continue;
    if (sides.empty() || sides.back() != y - 1) sides.push_back(y);
    else sides.back() = y;
  }
  if (sides.size() != 4) return std::nullopt;
  // The ellipse below them, from its first inked row to its last.
  int top = sides[3] + 3, bottom = h - 1;
  while (top < h && !inkInRow[size_t(top)]) top++;
  while (bottom > top && !inkInRow[size_t(bottom)]) bottom--;
  int left = w, right = -1;
  for (int y = top; y <= bottom; y++)
    for (int x = 0; x < w; x++)
      if (ink[size_t(y)][size_t(x)]) left = std::min(left, x), right = std::max(right, x);
  out.ellipse = {left, top, right, bottom};
  out.inside = {{{3, sides[0] + 3, w - 4, sides[1] - 3},
                 {3, sides[2] + 3, w - 4, sides[3] - 3},
                 {w / 3, top + 8, w * 2 / 3, bottom - 8}}};
  for (size_t k = 0; k < 3; k++) {
    const auto& in = out.inside[k];
    std::array<int, 4> b{w, h, -1, -1};
    for (int y = in[1]; y <= in[3]; y++)
      for (int x = in[0]; x <= in[2]; x++)
        if (ink[size_t(y)][size_t(x)])
          b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    out.text[k] = b;
  }
  return out;
}

}  // namespace

// The document's resolution ("REZ") is the zoom the editor's window shows it at: the
// converter draws the document at its own size, its lines and markers as wide at any.
TEST_F(Gfx, TheWindowsZoomLeavesTheDrawingAsItIs) {
  std::string pictures[2];
  for (int i = 0; i < 2; i++) {
    const std::string rez = i ? "2000" : "1000";
    SCOPED_TRACE(rez);
    writeFile(p("z.kg"), "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nSESSION\n REZ <0 " + rez + " " + rez +
                             " 0 0>\nEND SESSION\n\nPICTURE\n.POL AT (0,0)\n THICKNESS 60\n MARKER 3\n"
                             " PNTS (0,0)(2000,1000)(3000,0)\nEND PICTURE\n\n*END GRAPHICS\n");
    ASSERT_EQ(rasterAndEps("z.kg"), "");
    EXPECT_NE(readFile(p("out.eps")).find("\n60 setlinewidth"), std::string::npos);
    pictures[i] = readFile(p("out.ppm")) + readFile(p("eps.ppm"));
    ASSERT_GT(pictures[i].size(), 1000u);
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

// A shape's child text stands where the window places it, in the raster and in the
// EPS (through ghostscript), where neither drew it: centred across its shape, in the
// middle of the first rectangle and of the ellipse (V_ALIGN 1), at the bottom of the
// second rectangle (V_ALIGN 2).
TEST_F(Gfx, ShapeTextStandsWhereItsPlacementPutsIt) {
  ASSERT_EQ(rasterAndEps(std::string(KV_TEST_DATA) + "/shape_text.kg"), "");
  for (const char* picture : {"out.ppm", "eps.ppm"}) {
    SCOPED_TRACE(picture);
    const auto got = shapeTextLayout(inkBits(picture));
    ASSERT_TRUE(got) << sh(std::string("pnmtopng ") + picture + " > " + picture + ".png; echo look");
    for (size_t k = 0; k < 3; k++) {
      SCOPED_TRACE(k);
      const auto &in = got->inside[k], &t = got->text[k];
      ASSERT_GE(t[2], 0) << "no text in the shape";
      EXPECT_NEAR((t[0] + t[2]) / 2, got->w / 2, 4);
      EXPECT_GT(t[3] - t[1], 10);
      if (k == 1) {
        EXPECT_GE(t[3], in[3] - 10);
        EXPECT_GT(t[1], (in[1] + in[3]) / 2);
      } else {
        EXPECT_NEAR((t[1] + t[3]) / 2, (in[1] + in[3]) / 2, 6);
      }
    }
  }
}

// shape_text.kg written as a metafile or a DXF and read back stands as the raster
// draws it (the picture's size, the ellipse and the three texts within two pixels),
// where the EMF reader drew the ellipse six times too large (its box's width and height were
// taken in the reader's unit, not through the window and viewport), and the CGM
// left the ellipse out (a shape carrying a text made no outline) and came back
// smaller, its letters smaller still and 30 units low (it took every VDC extent for
// 7.5 inches and a character height for a share of it), and the DXF held the
// shapes' texts at their stored corners, left the ellipse out and came back fitted
// to the page, its letters 1.4 times larger still.
TEST_F(Gfx, ShapeTextMetafilesReadBackAsTheRaster) {
  const std::string kg = std::string(KV_TEST_DATA) + "/shape_text.kg";
  std::string err;
  ASSERT_EQ(run("-z 75 " + kg + " out.ppm", &err), 0) << err;
  auto layout = [&](const std::string& ppm) { return shapeTextLayout(inkBits(ppm)); };
  const auto want = layout("out.ppm");
  ASSERT_TRUE(want);
  for (const std::string kind : {"emf", "cgm", "dxf"}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(run(kg + " out." + kind, &err), 0) << err;
    ASSERT_EQ(run("-z 75 out." + kind + " back.ppm", &err), 0) << err;
    const auto got = layout("back.ppm");
    ASSERT_TRUE(got) << sh("pnmtopng back.ppm > " + kind + ".png; echo look");
    EXPECT_NEAR(got->w, want->w, 2);
    EXPECT_NEAR(got->h, want->h, 2);
    for (size_t i = 0; i < 4; i++) {
      EXPECT_NEAR(got->ellipse[i], want->ellipse[i], 2) << "the ellipse's side " << i;
      for (size_t k = 0; k < 3; k++) EXPECT_NEAR(got->text[k][i], want->text[k][i], 2) << "text " << k << " side " << i;
    }
  }
}

// A diamond auto-shape and regular polygons are drawn by their outlines, as the
// window draws them, in the raster, the EPS (through ghostscript) and the WMF, EMF
// and CGM (read back by the converter): every writer but the raster drew the
// diamond as its box, the EMF the turned triangle as an arc and the CGM the one in a
// square box as a circle, and a metafile read back had a line along its last row.
// Each picture is measured from its ink's box, the diamond's top vertex to the
// triangle's lowest.
TEST_F(Gfx, AutoShapesAndRegularPolygonsAreDrawnByTheirOutlines) {
  const std::string kg = std::string(KV_TEST_DATA) + "/auto_shapes.kg";
  ASSERT_EQ(rasterAndEps(kg), "");
  std::string err;
  for (const char* kw : {"wmf", "emf", "cgm"}) {
    const std::string out = std::string("out.") + kw;
    ASSERT_EQ(run(kg + " " + out, &err), 0) << kw << err;
    ASSERT_EQ(run(std::string("-i ") + kw + " -o ppm -z 75 " + out + " " + kw + ".ppm", &err), 0) << kw << err;
  }
  // In mils from the shapes' top-left corner: the diamond's box is 3000 by 2000, the
  // pentagon's the same 1000 below it, its first vertex at the top; the triangle's
  // box 2000 square 1000 below that, its vertices at 60, 180 and 300 degrees.
  const double kPi = 3.14159265358979, lowest = 8000;
  std::vector<std::array<double, 2>> inked = {{1500, 0}, {3000, 1000}, {1500, 2000}, {0, 1000},  {750, 500},
                                              {2250, 1500}, {1866, 6500}, {1000, 8000}, {134, 6500}, {1000, 6500}};
  for (int i = 0; i < 5; i++)
    inked.push_back({1500 + 1500 * std::sin(2 * kPi * i / 5), 4000 - 1000 * std::cos(2 * kPi * i / 5)});
  const std::array<double, 2> blank[] = {{0, 0},       {3000, 0},    {0, 2000}, {3000, 2000}, {0, 3000},
                                         {3000, 3000}, {1000, 6000}, {0, 8000}, {2000, 8000}};
  for (const char* picture : {"out.ppm", "eps.ppm", "wmf.ppm", "emf.ppm", "cgm.ppm"}) {
    SCOPED_TRACE(picture);
    const auto ink = inkBits(picture);
    ASSERT_FALSE(ink.empty());
    const int h = int(ink.size()), w = int(ink[0].size());
    const auto [left, top, right, bottom] = inkBox(ink);
    ASSERT_GT(right - left, 100) << sh(std::string("pnmtopng ") + picture + " > " + picture + ".png; echo look");
    const double sx = (right - left) / 3000.0, sy = (bottom - top) / lowest;
    // The ink within r pixels of a point.
    auto near = [&](const std::array<double, 2>& at, int r) {
      const int cx = left + int(std::lround(at[0] * sx)), cy = top + int(std::lround(at[1] * sy));
      for (int y = std::max(cy - r, 0); y <= std::min(cy + r, h - 1); y++)
        for (int x = std::max(cx - r, 0); x <= std::min(cx + r, w - 1); x++)
          if (ink[size_t(y)][size_t(x)]) return true;
      return false;
    };
    for (const auto& at : inked) EXPECT_TRUE(near(at, 2)) << "no outline at " << at[0] << "," << at[1];
    for (const auto& at : blank) EXPECT_FALSE(near(at, 6)) << "ink at the box's corner " << at[0] << "," << at[1];
  }
}

// A rectangle with rounded corners that carries a text is drawn as its square box, as
// the window draws it (a shape with a text is drawn by its shape's outline, the plain
// box), and one without a text keeps its rounded corners: the WMF and EMF wrote the
// first with its rounded corners. The raster and the metafiles read back by the
// converter are measured from their ink's box, 3 by 5 inches.
TEST_F(Gfx, ARoundedRectangleWithATextIsDrawnAsItsBox) {
  const std::string kg = std::string(KV_TEST_DATA) + "/rounded_text.kg";
  std::string err;
  ASSERT_EQ(run("-z 75 " + kg + " out.ppm", &err), 0) << err;
  for (const char* kw : {"wmf", "emf", "cgm"}) {
    const std::string out = std::string("out.") + kw;
    ASSERT_EQ(run(kg + " " + out, &err), 0) << kw << err;
    ASSERT_EQ(run(std::string("-i ") + kw + " -o ppm -z 75 " + out + " " + kw + ".ppm", &err), 0) << kw << err;
  }
  for (const char* picture : {"out.ppm", "wmf.ppm", "emf.ppm", "cgm.ppm"}) {
    SCOPED_TRACE(picture);
    const auto ink = inkBits(picture);
    const auto box = inkBox(ink);
    ASSERT_GT(box[2] - box[0], 100) << sh(std::string("pnmtopng ") + picture + " > " + picture + ".png; echo look");
    // The ink within r pixels of a point given in mils from the ink's top-left corner.
    auto near = [&](int mx, int my, int r) {
      const int cx = box[0] + int(std::lround(mx * (box[2] - box[0]) / 3000.0)),
                cy = box[1] + int(std::lround(my * (box[3] - box[1]) / 5000.0));
      for (int y = std::max(cy - r, 0); y <= std::min(cy + r, int(ink.size()) - 1); y++)
        for (int x = std::max(cx - r, 0); x <= std::min(cx + r, int(ink[0].size()) - 1); x++)
          if (ink[size_t(y)][size_t(x)]) return true;
      return false;
    };
    for (const auto& at : {std::array<int, 2>{0, 0}, {3000, 0}, {0, 2000}, {3000, 2000}})
      EXPECT_TRUE(near(at[0], at[1], 2)) << "the box with a text has no corner at " << at[0] << "," << at[1];
    for (const auto& at : {std::array<int, 2>{0, 3000}, {3000, 3000}, {0, 5000}, {3000, 5000}})
      EXPECT_FALSE(near(at[0], at[1], 5)) << "the box without a text has a corner at " << at[0] << "," << at[1];
  }
}

// A regular polygon's child text is read as a rectangle's or an ellipse's is, where the
// reader stopped at it (error 15, a string outside any text box): it is drawn centred
// in the pentagon and written back as the drawing gave it, reading that back the same.
TEST_F(Gfx, RegularPolygonTextIsDrawnAndWrittenBack) {
  const std::string kg = std::string(KV_TEST_DATA) + "/polygon_text.kg";
  std::string err;
  ASSERT_EQ(run("-z 75 " + kg + " out.ppm", &err), 0) << err;
  const auto ink = inkBits("out.ppm");
  ASSERT_FALSE(ink.empty());
  const int h = int(ink.size()), w = int(ink[0].size());
  // The text's ink, away from the outline: the middle half of the picture each way.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = h / 4; y < h * 3 / 4; y++)
    for (int x = w / 4; x < w * 3 / 4; x++)
      if (ink[size_t(y)][size_t(x)])
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(right, 0) << "no text in the pentagon";
  EXPECT_NEAR((left + right) / 2, w / 2, 4);
  EXPECT_NEAR((top + bottom) / 2, h / 2, 8);
  EXPECT_GT(bottom - top, 10);
  ASSERT_EQ(run(kg + " once.kg", &err), 0) << err;
  ASSERT_EQ(run("once.kg twice.kg", &err), 0) << err;
  const std::string once = readFile(p("once.kg"));
  EXPECT_NE(once.find(".RPOL AT (1000,1000)\n NSIDES 5\n"), std::string::npos) << once;
  EXPECT_NE(once.find(" CTXT CAT (1100,1100)\n"), std::string::npos) << once;
  EXPECT_NE(once.find("   \"Penta\"\n"), std::string::npos) << once;
  EXPECT_EQ(readFile(p("twice.kg")), once);
}

// The texts of a WMF, an EMF and a CGM stand where the raster draws them, read back
// by the converter's own readers (LibreOffice shows the metafiles so too): a free
// text, whose offset reaches its first baseline, was written a line lower in the
// metafiles, and a rectangle's child text (in the middle and at the bottom of its
// shape) was not written at all.
TEST_F(Gfx, VectorTextsStandWhereTheRasterDrawsThem) {
  std::string drawing = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n";
  for (int k = 0; k < 2; k++) {
    const std::string y = std::to_string(1000 + 3000 * k);
    drawing += ".RECT AT (1000," + y + ")\n PNTS (0,0)(3000,0)(3000,2000)(0,2000)(0,0)\n CTXT CAT (1100," + y +
               ")\n CHOR_JUST CENTER\n V_ALIGN <" + std::to_string(k + 1) + ">\n CSTR\n  CSIZE 240000\n  \"Shape " +
               std::to_string(k) + "\"\n";
  }
  writeFile(p("t.kg"), drawing + ".TXT AT (1500,7000)\n .STR\n  SIZE 240000\n  \"Free\"\nEND PICTURE\n\n*END GRAPHICS\n");
  std::string err;
  // The ink of each text from the first rectangle's top-left corner, in pixels at 75
  // dots an inch (where the rectangle is 226 wide, give or take its outline): inside
  // the two rectangles (150 high, 225 apart, their outlines left out) and below them,
  // where the free text's top is 450 down.
  auto texts = [&](const std::string& ppm) {
    const auto ink = inkBits(ppm);
    const int h = int(ink.size()), w = ink.empty() ? 0 : int(ink[0].size());
    std::vector<std::array<double, 4>> out;
    int cx = -1, cy = -1;
    for (int y = 0; y < h && cy < 0; y++)
      for (int x = 0; x + 150 < w && cx < 0; x++)
        if (std::count(ink[size_t(y)].begin() + x, ink[size_t(y)].begin() + x + 150, 1) == 150) cx = x, cy = y;
    if (cy < 0) return out;
    for (int k = 0; k < 3; k++) {
      const int top = cy + (k < 2 ? 225 * k + 6 : 400), bottom = top + (k < 2 ? 138 : 160);
      std::array<double, 4> b{1e9, 1e9, -1, -1};  // left, top, right, bottom
      for (int y = top; y <= std::min(bottom, h - 1); y++)
        for (int x = cx + 6; x <= std::min(cx + 219, w - 1); x++)
          if (ink[size_t(y)][size_t(x)])
            b = {std::min(b[0], double(x - cx)), std::min(b[1], double(y - cy)), std::max(b[2], double(x - cx)),
                 std::max(b[3], double(y - cy))};
      out.push_back(b);
    }
    return out;
  };
  ASSERT_EQ(run("-z 75 t.kg t.ppm", &err), 0) << err;
  const auto want = texts("t.ppm");
  ASSERT_EQ(want.size(), 3u);
  for (const std::string kind : {"wmf", "emf", "cgm"}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(run("t.kg t." + kind, &err), 0) << err;
    ASSERT_EQ(run("-z 75 t." + kind + " back.ppm", &err), 0) << err;
    const auto got = texts("back.ppm");
    ASSERT_EQ(got.size(), 3u) << sh("pnmtopng back.ppm > " + kind + ".png; echo no rectangle");
    for (size_t k = 0; k < 3; k++) {
      SCOPED_TRACE(k);
      ASSERT_GE(want[k][2], 0) << "the raster draws no text";
      ASSERT_GE(got[k][2], 0) << "no text";
      EXPECT_NEAR(got[k][1] + got[k][3], want[k][1] + want[k][3], 10) << "the middle down, twice";
      EXPECT_NEAR(got[k][0] + got[k][2], want[k][0] + want[k][2], 8) << "the middle across, twice";
      EXPECT_NEAR(got[k][1], want[k][1], 3) << "the top";
      EXPECT_NEAR(got[k][3], want[k][3], 3) << "the bottom";
    }
  }
}

// The euro sign (128) and the em dash (151) of the suite's set, which the 8-bit
// fonts lack: ghostscript reads both out of the EPS, and the raster draws them from
// the Unicode faces, where it drew an empty box and a dot.
TEST_F(Gfx, EuroAndEmDashOfTextShown) {
  writeFile(p("t.kg"), "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.TXT AT (500,500)\n"
                       " .STR\n  SIZE 240000\n  \"20 ^ia ^jh x\"\nEND PICTURE\n\n*END GRAPHICS\n");
  std::string err;
  ASSERT_EQ(run("t.kg t.eps", &err), 0) << err;
  EXPECT_EQ(sh("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- t.eps | tr -s ' ' | tr -d '\\r'"),
            "20 \u20AC \u2014 x\n");
  ASSERT_EQ(run("-o pbm t.kg t.pbm", &err), 0) << err;
  std::istringstream in(readFile(p("t.pbm")));
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  ASSERT_EQ(magic, "P4");
  const std::string bits((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int rowBytes = (w + 7) / 8;
  ASSERT_EQ(bits.size(), size_t(rowBytes * h));
  auto ink = [&](int x, int y) {
    return (static_cast<unsigned char>(bits[size_t(y * rowBytes + x / 8)]) >> (7 - x % 8)) & 1;
  };
  // The glyphs as runs of columns with ink: 2, 0, the euro, the dash and x.
  std::vector<std::pair<int, int>> glyphs;
  for (int x = 0; x < w; x++) {
    bool any = false;
    for (int y = 0; y < h && !any; y++) any = ink(x, y);
    if (any && (glyphs.empty() || glyphs.back().second != x - 1)) glyphs.push_back({x, x});
    else if (any) glyphs.back().second = x;
  }
  ASSERT_EQ(glyphs.size(), 5u) << sh("pbmtoascii t.pbm");
  // Rows with ink in a glyph, and the longest run of ink in a row between its first
  // and last: the euro's bars run across it, where a box is hollow.
  auto rowsOf = [&](std::pair<int, int> g) {
    std::vector<int> rows;
    for (int y = 0; y < h; y++)
      for (int x = g.first; x <= g.second; x++)
        if (ink(x, y)) {
          rows.push_back(y);
          break;
        }
    return rows;
  };
  const std::vector<int> euro = rowsOf(glyphs[2]), dash = rowsOf(glyphs[3]);
  int longest = 0;
  for (size_t i = 1; i + 1 < euro.size(); i++)
    for (int x = glyphs[2].first, length = 0; x <= glyphs[2].second; x++)
      longest = std::max(longest, length = ink(x, euro[i]) ? length + 1 : 0);
  EXPECT_GE(2 * longest, glyphs[2].second - glyphs[2].first + 1) << sh("pbmtoascii t.pbm");
  EXPECT_LE(dash.size(), 3u) << sh("pbmtoascii t.pbm");
  EXPECT_GE(glyphs[3].second - glyphs[3].first + 1, 12) << sh("pbmtoascii t.pbm");
}

// A drawing's DXF read back keeps its top line of texts whole: the extents hold each
// text's box, where they held its insertion point and the line above it was cut
// away. The top band of ink of dt's raster and of its DXF's stand in the same rows
// and reach as far across (the DXF's texts are in Times).
TEST_F(Gfx, ADxfReadBackKeepsItsTopLineOfTexts) {
  std::string err;
  const std::string emf = std::string(KV_TEST_DATA) + "/dt.emf";
  ASSERT_EQ(run("-i emf -o dxf " + emf + " dt.dxf", &err), 0) << err;
  ASSERT_EQ(run("-i emf -o ppm " + emf + " want.ppm", &err), 0) << err;
  ASSERT_EQ(run("-i dxf -o ppm dt.dxf back.ppm", &err), 0) << err;
  // The first rows of ink up to a blank row, and their box.
  auto topBand = [](std::vector<std::vector<int>> ink) {
    size_t y = 0;
    auto inked = [&](size_t r) { return std::find(ink[r].begin(), ink[r].end(), 1) != ink[r].end(); };
    while (y < ink.size() && !inked(y)) y++;
    size_t end = y;
    while (end < ink.size() && inked(end)) end++;
    for (size_t r = end; r < ink.size(); r++) std::fill(ink[r].begin(), ink[r].end(), 0);
    return inkBox(ink);
  };
  const std::array<int, 4> want = topBand(inkBits("want.ppm")), back = topBand(inkBits("back.ppm"));
  ASSERT_GT(want[2], 200) << "the source's top line reaches across";
  EXPECT_NEAR(back[1], want[1], 2) << "top";
  EXPECT_NEAR(back[3], want[3], 3) << "bottom";
  EXPECT_NEAR(back[0], want[0], 3) << "left";
  EXPECT_NEAR(back[2], want[2], 12) << "right";
}

TEST(GfxFit, PageFollowsTheDrawing) {
  struct Case {
    int width, height;
    bool landscape;
    int pageWidth, pageHeight;
  };
  for (const Case& k : std::vector<Case>{{9000, 5000, true, 11000, 8500},
                                         {12000, 12000, false, 13500, 13500},
                                         {4000, 3000, false, 8500, 11000},
                                         {7000, 9000, false, 8500, 11000}}) {
    GE ge{};
    auto* st = new CvtState;
    mlInit(&ge, st);
    ResetGEstate(&ge);
    cvtAppendPage(&ge, st, &ge.defAttr);
    CvtRect(&ge, st, 0, 0, k.width, k.height);
    fitPageToDrawing(&ge);
    const GePrintInfo* pr = grGetPrint(&ge);
    EXPECT_EQ((pr->flags & 0x10) != 0, k.landscape) << k.width << "x" << k.height;
    EXPECT_EQ(pr->pageWidth, k.pageWidth) << k.width << "x" << k.height;
    EXPECT_EQ(pr->pageHeight, k.pageHeight) << k.width << "x" << k.height;
    mlCleanupCvt(&ge, st);
    mlFreeDocument(&ge);
    delete st;
  }
}

// --- GIF -----------------------------------------------------------------------------

TEST_F(Gfx, GifFromPeersReadsAndWritesTheSamePixels) {
  // An interlaced picture with a transparent colour, and a three-frame animation.
  sh("ppmpat -g2 41 29 | pnmquant 16 2>/dev/null | pamtogif -interlace -transparent=rgb:00/00/00 > pat.gif 2>/dev/null");
  sh("convert -size 30x20 xc:red xc:blue gradient:yellow-navy -colors 64 anim.gif");
  std::string err;
  ASSERT_EQ(run("-i gif -o png pat.gif pat.png", &err), 0) << err;
  EXPECT_EQ(sh("pngtopnm pat.png | md5sum"), sh("giftopnm pat.gif | md5sum"));
  EXPECT_NE(sh("pngcheck pat.png").find("OK"), std::string::npos);
  // Each frame is a page; the current page (the first) is written, and -P reads only it.
  ASSERT_EQ(run("anim.gif anim.png", &err), 0) << err;
  EXPECT_EQ(sh("pngtopnm anim.png | md5sum"), sh("giftopnm --image=1 anim.gif | md5sum"));
  ASSERT_EQ(run("-P 1 anim.gif first.png"), 0);
  EXPECT_EQ(readFile(p("first.png")), readFile(p("anim.png")));
  ASSERT_EQ(run("anim.gif anim.kg"), 0);
  const std::string doc = readFile(p("anim.kg"));
  int pictures = 0;
  for (size_t at = doc.find("\nPICTURE"); at != std::string::npos; at = doc.find("\nPICTURE", at + 1)) pictures++;
  EXPECT_EQ(pictures, 3);
  ASSERT_EQ(run("-P 1 anim.gif one.kg"), 0);
  EXPECT_EQ(readFile(p("one.kg")).find("\nPICTURE", readFile(p("one.kg")).find("\nPICTURE") + 1), std::string::npos);
  // Written back: interlaced GIF89a with its transparent colour, or GIF87a with -B.
  // The transparent entry is written with a colour no other entry has as its red,
  // so the transparency is compared, and the colours through the GIF87a copy below.
  ASSERT_EQ(run("pat.gif out.gif"), 0);
  sh("giftopnm -alphaout=a1.pgm out.gif >/dev/null; giftopnm -alphaout=a0.pgm pat.gif >/dev/null");
  EXPECT_EQ(readFile(p("a1.pgm")), readFile(p("a0.pgm")));
  EXPECT_NE(readFile(p("a0.pgm")).find('\0'), std::string::npos);
  EXPECT_EQ(readFile(p("out.gif")).substr(0, 6), "GIF89a");
  const std::string verbose = sh("identify -verbose out.gif");
  EXPECT_NE(verbose.find("Interlace: GIF"), std::string::npos);
  EXPECT_NE(verbose.find("Alpha"), std::string::npos);
  ASSERT_EQ(run("-B 1 pat.gif plain.gif"), 0);
  EXPECT_EQ(readFile(p("plain.gif")).substr(0, 6), "GIF87a");
  EXPECT_EQ(readFile(p("plain.gif")).find("\x21\xF9"), std::string::npos);
  EXPECT_EQ(sh("giftopnm plain.gif | md5sum"), sh("giftopnm pat.gif | md5sum"));
  EXPECT_NE(sh("identify -verbose plain.gif").find("Interlace: None"), std::string::npos);
}

TEST_F(Gfx, GifLongUniformImageRestartsItsTable) {
  // Enough pixels of one colour and then noise to fill the 4096 codes.
  sh("ppmmake rgb:20/40/60 400 100 > a.ppm; ppmpat -camo 400 300 | pnmquant 200 > b.ppm 2>/dev/null;"
     " pnmcat -tb a.ppm b.ppm | pamtogif > big.gif 2>/dev/null");
  std::string err;
  ASSERT_EQ(run("big.gif big2.gif", &err), 0) << err;
  EXPECT_EQ(sh("giftopnm big2.gif | md5sum"), sh("giftopnm big.gif | md5sum"));
  ASSERT_EQ(run("-B 1 big.gif big3.gif", &err), 0) << err;
  EXPECT_EQ(sh("giftopnm big3.gif | md5sum"), sh("giftopnm big.gif | md5sum"));
}

TEST_F(Gfx, GifBadInput) {
  sh("ppmpat -g2 40 30 | pnmquant 16 2>/dev/null | pamtogif > pat.gif 2>/dev/null");
  const std::string good = readFile(p("pat.gif"));
  std::string err;
  writeFile(p("sig.gif"), "GIF90a" + good.substr(6));
  EXPECT_EQ(run("sig.gif o.png", &err), 25624 & 255);
  EXPECT_EQ(err, "Error reading GIF file sig.gif\n");
  EXPECT_FALSE(exists(p("o.png")));
  // Cut inside the image data: the rows decoded so far, and the failure.
  writeFile(p("cut.gif"), good.substr(0, good.size() / 2));
  EXPECT_EQ(run("cut.gif cut.png", &err), 25608 & 255) << err;
  EXPECT_EQ(sh("identify -format '%wx%h' cut.png"), "40x30");
  // Only the header: no image to write.
  writeFile(p("head.gif"), good.substr(0, 13));
  EXPECT_NE(run("head.gif h.png", &err), 0);
  EXPECT_FALSE(exists(p("h.png")));
  // A lying image size far beyond the data.
  // The image descriptor: after the colour table and any extension blocks.
  std::string huge = good;
  size_t at = 13 + ((good[10] & 0x80) ? size_t(3) << ((good[10] & 7) + 1) : 0);
  while (at < good.size() && good[at] == '!') {
    at += 2;
    while (at < good.size() && good[at]) at += size_t(uint8_t(good[at])) + 1;
    at++;
  }
  ASSERT_LT(at + 9, good.size());
  ASSERT_EQ(good[at], ',');
  huge[at + 5] = huge[at + 6] = huge[at + 7] = huge[at + 8] = '\xFF';
  writeFile(p("huge.gif"), huge);
  EXPECT_EQ(run("huge.gif huge.png", &err), 25609 & 255);
  // 30000 by 30000 is within the largest image, not within what the data can fill.
  huge[at + 5] = huge[at + 7] = '\x30';
  huge[at + 6] = huge[at + 8] = '\x75';
  writeFile(p("huge.gif"), huge);
  EXPECT_EQ(run("huge.gif huge.png", &err), 25609 & 255);
  EXPECT_FALSE(exists(p("huge.png")));
}

// A GIF cut inside the head of an image after its first (here the second image's
// size) keeps the images before it and says so, where the cut size was once read
// from past the end and refused as a picture too large; cut inside an extension
// (the fixture's last block) it reads as ending there.
TEST_F(Gfx, GifCutInsideAnImageHeadKeepsTheImagesBefore) {
  const std::string whole = readFile(std::string(KV_TEST_DATA) + "/gif-no-colour-table.gif");
  writeFile(p("cut.gif"), whole.substr(0, 91));
  std::string err;
  ASSERT_EQ(run("-P 1 -i gif -o ppm " + std::string(KV_TEST_DATA) + "/gif-no-colour-table.gif first.ppm", &err), 0)
      << err;
  EXPECT_EQ(run("-i gif -o ppm cut.gif cut.ppm", &err), 25608 & 255);
  EXPECT_NE(err.find("cut.gif ends inside a block after its images; the images read are written."), std::string::npos)
      << err;
  EXPECT_EQ(readFile(p("cut.ppm")), readFile(p("first.ppm")));
}

// A GIF without any colour table takes the default colours into the image's own
// map: the PPM writer writes what the PNG writer writes, and the drawing names a
// map it holds.
TEST_F(Gfx, GifWithoutColourTable) {
  sh("ppmpat -g2 40 30 | pnmquant 16 2>/dev/null | pamtogif > pat.gif 2>/dev/null");
  std::string made = readFile(p("pat.gif"));
  ASSERT_TRUE(made[10] & 0x80);
  const size_t table = size_t(3) << ((made[10] & 7) + 1);
  made = made.substr(0, 13) + made.substr(13 + table);
  made[10] = char(made[10] & 0x7F);
  writeFile(p("made.gif"), made);
  std::string err;
  for (const std::string& f : {std::string(KV_TEST_DATA) + "/gif-no-colour-table.gif", p("made.gif")}) {
    SCOPED_TRACE(f);
    ASSERT_EQ(run("-i gif -o ppm " + f + " out.ppm", &err), 0) << err;
    ASSERT_EQ(run("-i gif -o png " + f + " out.png", &err), 0) << err;
    EXPECT_EQ(readFile(p("out.ppm")), sh("pngtopnm out.png | ppmtoppm"));
    ASSERT_EQ(run("-i gif " + f + " out.kg", &err), 0) << err;
    const std::string kg = readFile(p("out.kg"));
    size_t maps = 0;
    for (size_t at = kg.find("\nCOLORMAP\n"); at != std::string::npos; at = kg.find("\nCOLORMAP\n", at + 1)) maps++;
    const size_t named = kg.find(" COLORMAP ");
    ASSERT_NE(named, std::string::npos) << kg;
    EXPECT_LT(std::stoul(kg.substr(named + 10)), maps) << "the image's map is one the drawing holds";
  }
  EXPECT_EQ(sh("ppmhist -noheader out.ppm | wc -l"), sh("giftopnm pat.gif | ppmhist -noheader | wc -l"))
      << "as many of the default colours as the picture has values, not black";
}

// A write that fails takes away the file it made; a file it never reached, an
// earlier output, a device or a folder named as the output are left as they were.
// The file-size limit stops the write, not the program (the shell's own signal
// setting is left to the program).
TEST_F(Gfx, FailedWriteLeavesNoFile) {
  sh("ppmpat -g2 200 200 > big.ppm; mkdir folder; echo earlier > kept.ppm; chmod 640 kept.ppm");
  std::string err;
  for (const std::string out : {"cut.ppm", "kept.ppm"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(std::system(("cd " + dir + " && ulimit -f 8 && " + kBin + " -s " + kSuite +
                           " -i ppm -o ppm big.ppm " + out + " 2>err.txt").c_str()) >> 8, 1);
    EXPECT_EQ(readFile(p("err.txt")), "Error writing PPM file " + out + ": File too large\n");
  }
  EXPECT_FALSE(exists(p("cut.ppm")));
  EXPECT_EQ(readFile(p("kept.ppm")), "earlier\n");
  EXPECT_EQ(sh("ls -A | grep -c gfxconv"), "0\n") << "no temporary file is left";
  // A whole write replaces the earlier output and keeps its permissions.
  ASSERT_EQ(run("-i ppm -o ppm big.ppm kept.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("kept.ppm")), readFile(p("big.ppm")));
  EXPECT_EQ(sh("stat -c %a kept.ppm"), "640\n");
  EXPECT_EQ(run("-i ppm -o ppm big.ppm folder", &err), 1);
  EXPECT_EQ(sh("test -d folder && echo kept"), "kept\n");
  EXPECT_EQ(run("-i ppm -o ppm big.ppm /dev/full", &err), 1);
  EXPECT_EQ(sh("test -c /dev/full && echo kept"), "kept\n");
}

// --- LZW decoder -------------------------------------------------------------------

namespace {

// Codes of the given widths packed least significant bit first.
std::vector<uint8_t> packCodes(const std::vector<std::pair<int, int>>& codes) {
  std::vector<uint8_t> bytes;
  uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    acc |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) bytes.push_back(uint8_t(acc));
  return bytes;
}

// Codes decoded with the GIF code size 2 into rows of the given length; the rows
// start as 9s.
std::vector<int> decodeGif(const std::vector<std::pair<int, int>>& codes, int rowLength, int rows, bool interlaced) {
  const std::vector<uint8_t> bytes = packCodes(codes);
  GE ge{};
  LzwDecoder d{};
  EXPECT_EQ(lzw_create_buffers(&ge, nullptr, &d, int32_t(bytes.size())), 0);
  std::memcpy(d.input, bytes.data(), bytes.size());
  d.inputBytes = int32_t(bytes.size());
  d.readCode = ReadCodeGif;
  d.clearCode = 4, d.endCode = 5, d.firstFree = d.nextFree = 6, d.initialWidth = d.width = 3, d.maxLiteral = 3;
  d.flags = uint8_t(kLzwLateChange | (interlaced ? kLzwInterlaced : 0));
  lzw_set_max_code(&d);
  d.codeMask = 7;
  std::vector<uint8_t> pixels(size_t(rowLength * rows), 9);
  d.base = pixels.data();
  d.rowStride = d.rowLength = rowLength;
  d.rows = rows;
  EXPECT_EQ(lzw_decompress(&ge, nullptr, &d), 0);
  lzw_destroy_buffers(&ge, nullptr, &d);
  lzw_destroy_buffers(&ge, nullptr, &d);
  return std::vector<int>(pixels.begin(), pixels.end());
}

}  // namespace

TEST(GfxLzw, Cases) {
  // A code equal to the next free code repeats the last string and its first byte.
  EXPECT_EQ(decodeGif({{4, 3}, {1, 3}, {6, 3}, {5, 3}}, 3, 1, false), (std::vector<int>{1, 1, 1}));
  // The width grows to 4 bits when the next free code reaches 8.
  EXPECT_EQ(decodeGif({{4, 3}, {0, 3}, {0, 3}, {0, 3}, {1, 4}, {5, 4}}, 4, 1, false), (std::vector<int>{0, 0, 0, 1}));
  // Three interlaced rows: row 0, then row 2, then row 1.
  EXPECT_EQ(decodeGif({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}, 1, 3, true), (std::vector<int>{1, 3, 2}));
  // No end code: decoding stops at the end of the data, later rows keep their bytes.
  EXPECT_EQ(decodeGif({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}, 1, 6, false), (std::vector<int>{1, 2, 3, 1, 9, 9}));
  // Output beyond the last row ends the run.
  EXPECT_EQ(decodeGif({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 3}}, 1, 2, false), (std::vector<int>{1, 2}));
}

// Two pictures of one file through one decoder, as a GIF's frames go: the first of
// code size 2 makes entry 6 ("1 1"), the second of code size 8 reads 6 as a literal
// after its first code.
TEST(GfxLzw, ALaterPictureOfALargerCodeSizeReadsItsOwnLiterals) {
  GE ge{};
  LzwDecoder d{};
  ASSERT_EQ(lzw_create_buffers(&ge, nullptr, &d, 16), 0);
  const struct {
    int codeSize;
    std::vector<std::pair<int, int>> codes;
    std::vector<int> pixels;
  } pictures[] = {{2, {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1, 1}},
                  {8, {{256, 9}, {7, 9}, {6, 9}, {257, 9}}, {7, 6, 9, 9}}};
  for (const auto& picture : pictures) {
    const std::vector<uint8_t> bytes = packCodes(picture.codes);
    std::memcpy(d.input, bytes.data(), bytes.size());
    d.inputBytes = int32_t(bytes.size());
    d.readCode = ReadCodeGif;
    d.clearCode = 1 << picture.codeSize, d.endCode = d.clearCode + 1;
    d.firstFree = d.nextFree = d.clearCode + 2;
    d.initialWidth = d.width = picture.codeSize + 1, d.maxLiteral = d.clearCode - 1;
    d.flags = kLzwLateChange;
    lzw_set_max_code(&d);
    d.codeMask = (1 << d.width) - 1;
    d.bitPos = 0, d.stackCount = 0, d.row = d.column = d.pass = 0;
    std::vector<uint8_t> pixels(4, 9);
    d.base = pixels.data();
    d.rowStride = d.rowLength = 4;
    d.rows = 1;
    EXPECT_EQ(lzw_decompress(&ge, nullptr, &d), 0);
    EXPECT_EQ(std::vector<int>(pixels.begin(), pixels.end()), picture.pixels) << "code size " << picture.codeSize;
  }
  lzw_destroy_buffers(&ge, nullptr, &d);
}

// --- Suite bitmap ------------------------------------------------------------------

namespace {

std::string imText(const std::string& header, const std::string& body) {
  return header + "\n" + body + "\n*END RASTER\n";
}
const char kRasterHeader[] = "*BEGIN RASTER VERSION=500/320 ENCODING=7BIT";

// The lines of the file from the one after `from` up to the next line without hex digits.
std::vector<size_t> lineLengthsAfter(const std::string& text, const std::string& from) {
  std::vector<size_t> out;
  size_t at = text.find("\n" + from + "\n");
  if (at == std::string::npos) return out;
  at += from.size() + 2;
  for (;;) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    if (line.empty() || line.find_first_not_of("0123456789ABCDEF") != std::string::npos) break;
    out.push_back(line.size());
    at = end + 1;
  }
  return out;
}

}  // namespace

TEST_F(Gfx, SuiteBitmapForms) {
  std::string err;
  // GIF to the text form and back keeps the pixels; a changed map is written whole.
  sh("ppmpat -g2 40 30 | pnmquant 16 2>/dev/null | pamtogif > pat.gif 2>/dev/null");
  ASSERT_EQ(run("pat.gif pat.im", &err), 0) << err;
  const std::string im = readFile(p("pat.im"));
  EXPECT_EQ(im.compare(0, 14, "*BEGIN RASTER "), 0);
  EXPECT_NE(im.find("\nWIDTH  40\nHEIGHT  30\nDEPTH  8\nCOLORMAP \n\"Color0\""), std::string::npos);
  EXPECT_NE(im.find("\nEND COLORMAP\nDATA\n"), std::string::npos);
  EXPECT_NE(im.find("\nMASK\n"), std::string::npos);
  ASSERT_EQ(run("pat.im back.gif", &err), 0) << err;
  EXPECT_EQ(sh("giftopnm back.gif | md5sum"), sh("giftopnm pat.gif | md5sum"));
  ASSERT_EQ(run("pat.im again.im", &err), 0) << err;
  EXPECT_EQ(readFile(p("again.im")), im);

  // A map holds the picture's colours: three entries for a picture of three, read
  // back with the same pixels. A map an earlier writer padded to 256 entries comes
  // back short, but for the padding a pixel names; a map of no entry is the standard
  // map, which is not written.
  sh("printf 'P3 4 2 255 255 0 0 0 255 0 0 0 255 255 0 0 0 255 0 0 0 255 255 0 0 0 255 0 0' | pnmtopng > three.png");
  ASSERT_EQ(run("three.png three.im", &err), 0) << err;
  const std::string three = readFile(p("three.im"));
  auto entries = [](const std::string& text) {
    const size_t from = text.find("\nCOLORMAP \n"), to = text.find("\nEND COLORMAP\n");
    return from == std::string::npos || to == std::string::npos ? -1L : std::count(&text[from + 1], &text[to], '\n');
  };
  EXPECT_EQ(entries(three), 3) << three;
  ASSERT_EQ(run("three.im three.ppm", &err), 0) << err;
  EXPECT_EQ(sh("md5sum < three.ppm"), sh("pngtopnm three.png | md5sum"));
  std::string padded = three;
  for (int i = 3; i < 256; i++) {
    char line[32];
    std::snprintf(line, sizeof line, "\n\"color%03d\"0000000000", i);
    padded.insert(padded.find("\nEND COLORMAP\n"), line);
  }
  ASSERT_EQ(entries(padded), 256);
  writeFile(p("padded.im"), padded);
  ASSERT_EQ(run("padded.im unpadded.im", &err), 0) << err;
  EXPECT_EQ(readFile(p("unpadded.im")), three);
  padded.replace(padded.find("\nDATA\n") + 6, 2, "05");
  writeFile(p("named.im"), padded);
  ASSERT_EQ(run("named.im named2.im", &err), 0) << err;
  EXPECT_EQ(entries(readFile(p("named.im"))), 256);
  EXPECT_EQ(entries(readFile(p("named2.im"))), 6);
  writeFile(p("nomap.im"), imText(kRasterHeader, "WIDTH  2\nHEIGHT  1\nDEPTH  8\nCOLORMAP \nEND COLORMAP\nDATA\n0102"));
  ASSERT_EQ(run("nomap.im nomap2.im", &err), 0) << err;
  EXPECT_EQ(readFile(p("nomap2.im")).find("COLORMAP"), std::string::npos);

  // 100 data bytes: lines of 36, 36 and 28 bytes; the standard map is not written.
  std::string data;
  for (int i = 0; i < 100; i++) {
    data += '0';
    data += "0123456789ABCDEF"[i % 16];
  }
  writeFile(p("ten.im"), imText(kRasterHeader, "WIDTH  10\nHEIGHT  10\nDEPTH  8\nHOTSPOT (3,7)\nDATA\n" + data));
  ASSERT_EQ(run("ten.im ten2.im", &err), 0) << err;
  const std::string ten = readFile(p("ten2.im"));
  EXPECT_EQ(ten.find("COLORMAP"), std::string::npos);
  EXPECT_NE(ten.find("\nHOTSPOT (3,7)\n"), std::string::npos);
  EXPECT_EQ(lineLengthsAfter(ten, "DATA"), (std::vector<size_t>{72, 72, 56}));

  // The signature form: 3 by 2, 8 bits, two colours, a mask.
  std::string kv = std::string("KV\0\3\0\2\0\x08\1\0\2", 11) + std::string("\xFF\0\0\0\0\xFF", 6) +
                   std::string("\0\1\0\0\1\0\1\0\0\0\0\1", 12).substr(0, 6) + std::string("\xE0\x40", 2);
  writeFile(p("sig.im"), kv);
  ASSERT_EQ(run("sig.im sig.png", &err), 0) << err;
  EXPECT_EQ(sh("pngtopnm sig.png | pnmnoraw | tr -s ' \\n' ' '"), "P3 3 2 255 255 0 0 0 0 255 255 0 0 255 0 0 0 0 255 255 0 0 ");

  // The old form: 17 pixels take 3 bytes a row in the file, 4 in the image; bits
  // come leftmost in the lowest bit.
  std::string old = std::string("\1\0\xAA\xBB\x11\0\2\0", 8) + std::string("\1\0\0\0\0\x80", 6);
  writeFile(p("old.im"), old);
  ASSERT_EQ(run("-i im -o im old.im old2.im", &err), 0) << err;
  const std::string o2 = readFile(p("old2.im"));
  EXPECT_NE(o2.find("WIDTH  17\nHEIGHT  2\nDEPTH  1\nDATA\n8000000000000100\n"), std::string::npos) << o2;
  writeFile(p("old10.im"), std::string("\0\0\x0A\0\1\0\x01\x02", 8));
  ASSERT_EQ(run("-i im -o im old10.im old10b.im", &err), 0) << err;
  EXPECT_NE(readFile(p("old10b.im")).find("WIDTH  10\nHEIGHT  1\nDEPTH  1\nDATA\n8040\n"), std::string::npos);
}

TEST_F(Gfx, SuiteBitmapRefusals) {
  struct Case {
    std::string name, content;
    int status;
  };
  for (const Case& k : std::vector<Case>{
           {"graphics", imText("*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT", "WIDTH  1"), 30},
           {"newer", imText("*BEGIN RASTER VERSION=500/401 ENCODING=7BIT", "WIDTH  1"), 30},
           {"neither", std::string("\0\2\0\0", 4), 1},
           {"short", std::string("K", 1), 8},
           {"data first", imText(kRasterHeader, "WIDTH  2\nHEIGHT  2\nDATA\n0000"), 1},
           {"unknown word", imText(kRasterHeader, "WIDTH  2\nBOGUS 3"), 1},
           {"no end", std::string(kRasterHeader) + "\nWIDTH  2\nHEIGHT  1\nDEPTH  8\n", 255},
           {"short data", imText(kRasterHeader, "WIDTH  4\nHEIGHT  4\nDEPTH  8\nDATA\n0011"), 1},
           {"map without its end", imText(kRasterHeader, "WIDTH  1\nHEIGHT  1\nDEPTH  8\nCOLORMAP \n\"a\"0000000000\nDATA\n00"), 1},
           {"lying size", imText(kRasterHeader, "WIDTH  2000000000\nHEIGHT  2000000000\nDEPTH  8\nDATA\n00"), 25609 & 255},
           {"lying signature", std::string("KV\xFF\xFF\xFF\xFF\0\x08\0\0\0", 11), 25609 & 255},
           {"short signature rows", std::string("KV\0\x40\0\x40\0\x08\0\0\0", 11) + std::string(100, '\0'), 8},
           {"short old form", std::string("\0\0\x20\0\x20\0\1\2\3", 9), 8},
       }) {
    writeFile(p("bad.im"), k.content);
    std::string err;
    EXPECT_EQ(run("bad.im bad.gif", &err), k.status) << k.name;
    EXPECT_EQ(err.substr(0, 32), "Error reading Corvex Bitmap file") << k.name;
    EXPECT_FALSE(exists(p("bad.gif"))) << k.name;
  }
}

// --- BMP and PNG ---------------------------------------------------------------------

namespace {

uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

}  // namespace

// A picture shallower than the output asks for is written at its own depth, its
// colours exact: a one-bit GIF gets the two-colour table and no transparency; a
// picture as deep as the output keeps every colour.
TEST_F(Gfx, ShallowPicturesKeepTheirColours) {
  sh("ppmpat -g2 37 23 | ppmtopgm | pgmtopbm -threshold > one.pbm; ppmtobmp one.pbm > one.bmp 2>/dev/null;"
     " ppmpat -g2 37 23 | pnmquant 200 2>/dev/null | ppmtobmp -bpp 8 > eight.bmp 2>/dev/null");
  std::string err;
  for (const char* source : {"one.pbm", "one.bmp"}) {
    SCOPED_TRACE(source);
    ASSERT_EQ(run(std::string(source) + " out.gif", &err), 0) << err;
    const std::string verbose = sh("giftopnm -verbose -alphaout=alpha.pgm out.gif 2>&1 >/dev/null");
    EXPECT_NE(verbose.find("Global color count = 2 "), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("no transparency"), std::string::npos) << verbose;
    EXPECT_EQ(sh("giftopnm out.gif 2>/dev/null | ppmtoppm | md5sum"), sh("pnmtopnm one.pbm | ppmtoppm | md5sum"));
  }
  // A colour JPEG asked for 24 bits is decoded in full colour, as the peer does.
  sh("convert -seed 3 -size 64x48 plasma: -depth 8 p.ppm; pnmtojpeg p.ppm > p.jpg 2>/dev/null");
  ASSERT_EQ(run("-b 24 p.jpg p24.ppm", &err), 0) << err;
  EXPECT_EQ(sh("md5sum < p24.ppm"), sh("jpegtopnm p.jpg 2>/dev/null | md5sum"));
  for (const char* options : {"", "-b 24 "}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(run(std::string(options) + "one.bmp one.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < one.ppm"), sh("bmptopnm one.bmp 2>/dev/null | ppmtoppm | md5sum"));
    ASSERT_EQ(run(std::string(options) + "eight.bmp eight.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < eight.ppm"), sh("bmptopnm eight.bmp 2>/dev/null | md5sum"));
  }
  // A 1-bit BMP whose table gives white first, as gfxconv writes one, reads as netpbm
  // reads it, where its white was taken for the ink and came back black.
  ASSERT_EQ(run("-b 1 one.pbm white.bmp", &err), 0) << err;
  ASSERT_EQ(sh("od -A n -t x1 -j 54 -N 3 white.bmp"), " ff ff ff\n");
  for (const char* out : {"white.pbm", "white.ppm", "white.png"}) {
    SCOPED_TRACE(out);
    ASSERT_EQ(run(std::string("white.bmp ") + out, &err), 0) << err;
    EXPECT_EQ(sh(std::string("anytopnm ") + out + " 2>/dev/null | ppmtoppm | md5sum"),
              sh("bmptopnm white.bmp 2>/dev/null | ppmtoppm | md5sum"));
  }
}

TEST_F(Gfx, BmpAndPngWriters) {
  std::string err;
  // 8 bits with five colours: five table entries in BMP, a 256-entry palette in PNG.
  sh("ppmpat -g2 23 17 | pnmquant 5 2>/dev/null | pamtogif > five.gif 2>/dev/null");
  ASSERT_EQ(run("five.gif five.bmp", &err), 0) << err;
  ASSERT_EQ(run("five.gif five.png", &err), 0) << err;
  const std::string gifPixels = sh("giftopnm five.gif | md5sum");
  EXPECT_EQ(sh("bmptopnm five.bmp 2>/dev/null | md5sum"), gifPixels);
  EXPECT_EQ(sh("pngtopnm five.png | md5sum"), gifPixels);
  EXPECT_NE(sh("pngcheck -v five.png").find("length 768: 256 palette entries"), std::string::npos);
  const std::string bmp = readFile(p("five.bmp"));
  const uint32_t colours = le32(bmp, 46);
  EXPECT_LE(colours, 5u);
  EXPECT_EQ(le32(bmp, 10), 54 + 4 * colours);
  EXPECT_EQ(le32(bmp, 34), 24u * 17);  // rows of 23 bytes padded to 24
  EXPECT_EQ(le32(bmp, 2), bmp.size());

  // 1 bit, 10 by 2 (old-form suite bitmap): row size 4, image 8, table 8, file 70.
  // (Without -b 1 the output depth is 8, and a shallower image is scan-converted.)
  writeFile(p("mono.im"), std::string("\0\0\x0A\0\2\0\x01\x02\x03\x00", 10));
  ASSERT_EQ(run("-b 1 -i im -o bmp mono.im mono.bmp", &err), 0) << err;
  const std::string m = readFile(p("mono.bmp"));
  ASSERT_EQ(m.size(), 70u);
  EXPECT_EQ(le32(m, 10), 62u);
  EXPECT_EQ(le32(m, 34), 8u);
  EXPECT_EQ(m.substr(62, 2), std::string("\xC0\x00", 2));  // the last row first
  EXPECT_EQ(m.substr(66, 2), std::string("\x80\x40", 2));
  // A 1-bit PNG: black where the bits are set.
  ASSERT_EQ(run("-b 1 -i im -o png mono.im mono.png", &err), 0) << err;
  EXPECT_EQ(sh("pngtopnm mono.png | pnmnoraw | tr -s ' \\n' ' '"),
            "P2 10 2 255 0 255 255 255 255 255 255 255 255 0 0 0 255 255 255 255 255 255 255 255 ");

  // 24 bits, 3 pixels wide: rows of 12 bytes, blue-green-red and three zeros.
  sh("printf 'P3 3 1 255 10 20 30 40 50 60 70 80 90\\n' | ppmtobmp -bpp=24 > rgb.bmp 2>/dev/null");
  ASSERT_EQ(run("-b 24 rgb.bmp out24.bmp", &err), 0) << err;
  const std::string b24 = readFile(p("out24.bmp"));
  ASSERT_EQ(b24.size(), 54u + 12);
  EXPECT_EQ(b24.substr(54), std::string("\x1E\x14\x0A\x3C\x32\x28\x5A\x50\x46\0\0\0", 12));
  EXPECT_EQ(sh("bmptopnm out24.bmp 2>/dev/null | pnmnoraw | tr -s ' \\n' ' '"),
            "P3 3 1 255 10 20 30 40 50 60 70 80 90 ");

  // A GIF's transparent pixels stay clear in its PNG (they showed the colour that
  // stands in for them, near black): the same clear pixels and, over white, the
  // same picture.
  sh("convert -size 12x8 xc:red -fill blue -draw 'rectangle 2,2 5,5' -transparent red clear.gif");
  ASSERT_EQ(run("clear.gif clear.png", &err), 0) << err;
  for (const char* look : {"-alpha extract pgm:-", "-background white -alpha remove -alpha off ppm:-"})
    EXPECT_EQ(sh(std::string("convert clear.png ") + look + " | md5sum"), sh(std::string("convert clear.gif ") + look + " | md5sum"))
        << look;
}

// --- Netpbm ----------------------------------------------------------------------------

TEST_F(Gfx, NetpbmFormsFromPeersReadAndWriteTheSamePixels) {
  // One picture of at most 256 colours, in the six forms netpbm writes (the text
  // forms of PBM carry their digits without blanks).
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm; ppmtopgm src.ppm > src.pgm;"
     " pgmtopbm -threshold src.pgm > src.pbm;"
     " for k in pbm pgm ppm; do pnmtoplainpnm src.$k > text.$k; ppmtoppm < src.$k > want-$k.ppm; done");
  std::string err;
  for (const std::string k : {"pbm", "pgm", "ppm"})
    for (const std::string form : {"src", "text"}) {
      SCOPED_TRACE(form + "." + k);
      ASSERT_EQ(run("-i " + k + " -o ppm " + form + "." + k + " out.ppm", &err), 0) << err;
      EXPECT_EQ(readFile(p("out.ppm")), readFile(p("want-" + k + ".ppm")));
    }
  // The writers: binary forms read back by netpbm equal to the source.
  for (const std::string k : {"pbm", "pgm", "ppm"}) {
    SCOPED_TRACE(k);
    ASSERT_EQ(run("-i " + k + " src." + k + " out." + k, &err), 0) << err;
    EXPECT_EQ(readFile(p("out." + k)), readFile(p("src." + k)));
  }
  // Grey from colour: (30 red + 59 green + 11 blue) / 100.
  writeFile(p("c.ppm"), "P3 2 1 255 200 100 50 0 0 255\n");
  ASSERT_EQ(run("-i ppm -o pgm c.ppm g.pgm", &err), 0) << err;
  EXPECT_EQ(readFile(p("g.pgm")), std::string("P5\n2 1\n255\n\x7C\x1C", 13));
}

TEST_F(Gfx, NetpbmHeadersSamplesAndRefusals) {
  std::string err;
  // A comment inside the header; rows packed from the most significant bit.
  writeFile(p("a.pbm"), "P1\n# made by hand\n3 2\n1 0 1\n0 1 0\n");
  ASSERT_EQ(run("-i pbm -o pbm a.pbm a4.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("a4.pbm")), std::string("P4\n3 2\n\xA0\x40", 9));
  // Width 9: two bytes a row in the file, written back the same.
  writeFile(p("w9.pbm"), std::string("P4 9 2\n\xFF\x80\x01\x00", 11));
  ASSERT_EQ(run("-i pbm -o pbm w9.pbm w9out.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("w9out.pbm")), std::string("P4\n9 2\n\xFF\x80\x01\x00", 11));
  // Grey levels and samples of a maximum below 255 are scaled to bytes from black to
  // white, as netpbm reads them (a maximum of 1 was grey 128, one of 15 left the
  // picture nearly black); a grey beyond the map takes its first entry.
  struct Sample {
    const char* file;
    const char* kw;
    const char* pixels;  // the first row as text PPM samples
  };
  const Sample samples[] = {
      {"P2 3 1 1 0 1 7\n", "pgm", "0 0 0 255 255 255 0 0 0"},
      {"P2 2 1 255 0 255\n", "pgm", "0 0 0 255 255 255"},
      {"P2 3 1 100 0 50 100\n", "pgm", "0 0 0 128 128 128 255 255 255"},
      {"P6 1 1 15\n\x0F\x08\x01", "ppm", "255 136 17"},
      {"P3 1 1 100 100 50 0\n", "ppm", "255 128 0"},
      {"P3 1 1 65535 65535 32896 0\n", "ppm", "255 128 0"},
      {"P5 2 1 65535\n\xFF\xFF\x01\x01", "pgm", "255 255 255 1 1 1"},
  };
  for (const Sample& c : samples) {
    SCOPED_TRACE(c.file);
    writeFile(p("in." + std::string(c.kw)), c.file);
    ASSERT_EQ(run(std::string("-i ") + c.kw + " -o ppm in." + c.kw + " out.ppm", &err), 0) << err;
    const std::string text = sh("pnmtoplainpnm out.ppm | tail -n +4 | tr -s ' \\n' ' ' | sed 's/^ //; s/ $//'");
    EXPECT_EQ(text, c.pixels);
  }
  // Refusals: the reader's number as the status (25609 for a size no file can hold).
  struct Bad {
    const char* file;
    const char* kw;
    int status;
  };
  const Bad bad[] = {
      {"P3 1 1 255 1 2 3", "ppm", 8},          // no white space after the last sample
      {"P6 2 2 255\n\1\2\3", "ppm", 1},        // rows the file does not hold
      {"P5 2 2 255\n\1", "pgm", 1},
      {"P4 16 4\n\1\2", "pbm", 8},
      {"P2 2 1 255 7\n", "pgm", 33},           // a text sample missing
      {"P2 2 1 0 7 7\n", "pgm", 10},
      {"P1 0 3\n", "pbm", 14},
      {"P1 2 1\n1 2\n", "pbm", 32},
      {"P5 2 1 255\n\0\0", "pbm", 32},
      {"P6 2 1 255\n\0\0\0\0\0\0", "pgm", 33},
      {"P1 1 1 1\n", "ppm", 34},
      {"P6 2", "ppm", 8},
      {"P6 200000 200000 255\n", "ppm", 25609 & 255},
      {"P1 99999999 99999999\n", "pbm", 25609 & 255},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.file);
    writeFile(p("bad." + std::string(c.kw)), c.file);
    EXPECT_EQ(run(std::string("-i ") + c.kw + " -o ppm bad." + c.kw + " out.ppm", &err), c.status);
    EXPECT_EQ(err, std::string("Error reading ") + (c.kw[1] == 'b' ? "PBM" : c.kw[1] == 'g' ? "PGM" : "PPM") + " file bad." +
                       c.kw + "\n");
  }
  // An input that cannot be opened.
  EXPECT_EQ(run("-i ppm -o pbm missing.ppm x.pbm"), 6);
}

// --- TIFF ------------------------------------------------------------------------------

TEST_F(Gfx, TiffFromPeersReadsTheSamePixels) {
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm; ppmtopgm src.ppm > src.pgm;"
     " pgmtopbm -threshold src.pgm > src.pbm; for k in pbm pgm ppm; do ppmtoppm < src.$k > want-$k.ppm; done;"
     " cp want-ppm.ppm want-rgb.ppm; pnmtotiff -truecolor src.ppm > rgb.tif 2>/dev/null;"
     " for k in pbm pgm ppm; do pnmtotiff src.$k > $k.tif 2>/dev/null; done");
  std::string err;
  // Bilevel, grey, palette (16-bit colour map) and RGB; each compression in both byte orders.
  for (const std::string k : {"pbm", "pgm", "ppm", "rgb"})
    for (const std::string c : {"none", "packbits", "lzw", "lzw:2"})
      for (const std::string order : {"-B", "-L"}) {
        SCOPED_TRACE(k + " " + c + " " + order);
        const std::string name = k + "-" + c + order + ".tif";
        sh("tiffcp -c " + c + " " + order + " " + k + ".tif " + name);
        const int status = run("-i tif -o ppm " + name + " out.ppm", &err);
        // The predictor is taken for 8-bit samples only.
        if (k == "pbm" && c == "lzw:2") {
          EXPECT_EQ(status, 25608 & 255);
          continue;
        }
        ASSERT_EQ(status, 0) << err;
        EXPECT_EQ(readFile(p("out.ppm")), readFile(p("want-" + k + ".ppm")));
      }
  // Three directories: three pages, or the first alone with -P.
  sh("tiffcp pbm.tif pgm.tif rgb.tif three.tif");
  auto pictures = [&](const std::string& doc) {
    const std::string text = readFile(p(doc));
    int n = 0;
    for (size_t at = text.find("\nPICTURE"); at != std::string::npos; at = text.find("\nPICTURE", at + 1)) n++;
    return n;
  };
  ASSERT_EQ(run("-i tif three.tif three.kg", &err), 0) << err;
  EXPECT_EQ(pictures("three.kg"), 3);
  ASSERT_EQ(run("-P 1 -i tif three.tif one.kg", &err), 0) << err;
  EXPECT_EQ(pictures("one.kg"), 1);
  EXPECT_EQ(run("-P 1 -i tif -o ppm three.tif first.ppm"), 0);
  EXPECT_EQ(readFile(p("first.ppm")), readFile(p("want-pbm.ppm")));
}

// Replaces n bytes at an offset of a byte string by a little-endian value.
void putLe(std::string* b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; i++) (*b)[at + size_t(i)] = char(v >> (8 * i));
}

// 16-bit samples read as 8-bit ones and 16-bit colour maps, both as the peer reads
// them (tests/data, see its README).
TEST_F(Gfx, TiffWideSamplesAndColourMapsAsThePeerReadsThem) {
  std::string err;
  for (const char* f : {"grey16-lzw-mm.tif", "rgb16.tif", "rgb16-lzw.tif", "palette.tif"}) {
    SCOPED_TRACE(f);
    const std::string in = std::string(KV_TEST_DATA) + "/" + f;
    ASSERT_EQ(run("-b 24 -i tif -o ppm " + in + " out.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.ppm"), sh("tifftopnm " + in + " 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"));
  }
  // Greys of 4 and 2 bits, black or white at zero, run from black to white (they
  // stood at 7 to 247 and 32 to 224).
  sh("ppmpat -g2 37 23 | ppmtopgm > src.pgm");
  for (const char* levels : {"15", "3"})
    for (const char* zero : {"-minisblack", "-miniswhite"}) {
      SCOPED_TRACE(std::string(levels) + " " + zero);
      sh(std::string("pnmdepth ") + levels + " src.pgm | pnmtotiff " + zero + " > few.tif 2>/dev/null");
      ASSERT_EQ(run("-i tif -o ppm few.tif out.ppm", &err), 0) << err;
      EXPECT_EQ(sh("md5sum < out.ppm"), sh("tifftopnm few.tif 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"));
    }
}

// Pictures with a fourth sample of transparency (ImageMagick's TIFF, plain and LZW
// with the predictor, and its PNG of the same picture) are composited onto black
// as the peer composites them, in the samples as stored.
TEST_F(Gfx, TransparentPicturesCompositeOnBlack) {
  const std::string data = KV_TEST_DATA;
  const std::string want = sh("pngtopnm -mix -background=black " + data + "/r4_alpha.im.png | md5sum");
  std::string err;
  for (const char* f : {"r4_alpha.im.tif", "r4_alpha.im-lzw.tif", "r4_alpha.im.png"}) {
    SCOPED_TRACE(f);
    ASSERT_EQ(run("-b 24 -o ppm " + data + "/" + f + " out.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.ppm"), want);
  }
  EXPECT_NE(sh("ppmhist -noheader out.ppm | grep -cP '^ *0 +0 +128\\t'"), "0\n") << "half-transparent blue";
}

TEST_F(Gfx, TiffWriterLayoutsAndBadFiles) {
  std::string err;
  // 1 bit, 10 by 3: 11 entries, the rows at 162, 168 bytes in all, white is zero.
  writeFile(p("t.pbm"), "P1 10 3\n1000000001\n0100000010\n0011111100\n");
  ASSERT_EQ(run("-b 1 -i pbm -o tif -e 1 t.pbm le.tif", &err), 0) << err;
  ASSERT_EQ(run("-b 1 -i pbm -o tif -e 0 t.pbm be.tif", &err), 0) << err;
  const std::string le = readFile(p("le.tif")), be = readFile(p("be.tif"));
  ASSERT_EQ(le.size(), 168u);
  EXPECT_EQ(le.substr(0, 10), std::string("II\x2A\0\x08\0\0\0\x0B\0", 10));
  EXPECT_EQ(be.substr(0, 10), std::string("MM\0\x2A\0\0\0\x08\0\x0B", 10));
  EXPECT_EQ(le32(le, 10 + 12 * 6 + 8), 162u);
  EXPECT_EQ(le.substr(162), std::string("\x80\x40\x40\x80\x3F\x00", 6));
  EXPECT_EQ(be.substr(162), le.substr(162));
  EXPECT_NE(sh("tiffdump le.tif").find("little-endian"), std::string::npos);
  EXPECT_NE(sh("tiffdump be.tif").find("big-endian"), std::string::npos);
  for (const std::string f : {"le.tif", "be.tif"}) EXPECT_EQ(sh("tifftopnm " + f + " 2>/dev/null"), sh("pnmtopnm t.pbm"));
  // 24 bits of a 24-bit source: 12 entries, the bits per sample at 174 and the rows
  // at 180, the pixels the source's.
  sh("convert -seed 3 -size 37x23 plasma: -depth 8 plasma.ppm; pnmtotiff -truecolor plasma.ppm > plasma.tif 2>/dev/null");
  ASSERT_EQ(run("-b 24 -i tif -o tif -e 1 plasma.tif rgb.tif", &err), 0) << err;
  const std::string rgb = readFile(p("rgb.tif"));
  EXPECT_EQ(le32(rgb, 10 + 12 * 3 + 8), 174u);
  EXPECT_EQ(le32(rgb, 10 + 12 * 6 + 8), 180u);
  EXPECT_EQ(sh("tifftopnm rgb.tif 2>/dev/null | md5sum"), sh("md5sum < plasma.ppm"));
  // An 8-bit source asked for 24 bits is written at its own depth, its colours exact.
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm; pamtogif src.ppm > src.gif 2>/dev/null");
  ASSERT_EQ(run("-b 24 -i gif -o tif src.gif pal.tif", &err), 0) << err;
  EXPECT_NE(sh("tiffinfo pal.tif 2>/dev/null").find("palette color"), std::string::npos);
  EXPECT_EQ(sh("tifftopnm pal.tif 2>/dev/null | md5sum"), sh("md5sum < src.ppm"));
  // Written and read back by the peer, 8 and 24 bits, both orders.
  for (const std::string e : {"0", "1"})
    for (const std::string b : {"8", "24"}) {
      SCOPED_TRACE(e + " " + b);
      ASSERT_EQ(run("-b " + b + " -e " + e + " -i ppm -o tif src.ppm o.tif", &err), 0) << err;
      EXPECT_EQ(sh("tifftopnm o.tif 2>/dev/null | md5sum"), sh("md5sum < src.ppm"));
    }
  // Photometric interpretation 1 (black is zero): the bits are inverted on reading.
  std::string inv = le;
  putLe(&inv, 10 + 12 * 5 + 8, 1, 2);
  writeFile(p("inv.tif"), inv);
  ASSERT_EQ(run("-b 1 -i tif -o pbm inv.tif inv.pbm", &err), 0) << err;
  // The bits past the width are written clear.
  EXPECT_EQ(readFile(p("inv.pbm")), std::string("P4\n10 3\n\x7F\x80\xBF\x40\xC0\xC0", 14));
  // Bad files: the reader's answer as the status.
  struct Bad {
    const char* what;
    std::string bytes;
    int status;
  };
  std::string badOrder = le, badMagic = le, compression = le, strips = le, huge = rgb;
  badOrder[0] = 'X';
  badMagic[2] = 43;
  putLe(&compression, 10 + 12 * 4 + 8, 7, 2);
  putLe(&strips, 10 + 12 * 6 + 4, 0x40000000, 4);
  putLe(&huge, 10 + 12 * 1 + 8, 65535, 2);
  putLe(&huge, 10 + 12 * 2 + 8, 65535, 2);
  const Bad bad[] = {
      {"byte order", badOrder, 25679}, {"magic", badMagic, 25680},       {"compression", compression, kGfxUnsupported},
      {"strip count", strips, 25610},  {"size", huge, 25609},           {"directory cut", le.substr(0, 100), 25608},
      {"rows cut", le.substr(0, 165), 25608}, {"header only", le.substr(0, 6), 25679},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.what);
    writeFile(p("bad.tif"), c.bytes);
    EXPECT_EQ(run("-i tif -o ppm bad.tif out.ppm", &err), c.status & 255);
    EXPECT_NE(err.find("Error reading TIFF file bad.tif"), std::string::npos) << err;
  }
}

namespace {

// A little-endian TIFF of one directory: the entries (tag, type, count, value), their
// arrays after the directory (an entry whose value is ~0u takes the next array's
// offset) and the image data after them.
std::string tiffLittle(std::vector<std::array<uint32_t, 4>> entries, const std::vector<std::string>& arrays,
                       const std::string& data) {
  auto le = [](uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; i++) b += char(v >> (8 * i));
    return b;
  };
  const uint32_t arraysAt = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
  uint32_t at = arraysAt;
  size_t next = 0;
  std::string head = "II" + le(42, 2) + le(8, 4) + le(uint32_t(entries.size()), 2), tail;
  for (auto& e : entries) {
    if (e[3] == ~0u && next < arrays.size()) {
      e[3] = at;
      at += uint32_t(arrays[next].size());
      tail += arrays[next++];
    }
    head += le(e[0], 2) + le(e[1], 2) + le(e[2], 4) + (e[1] == 3 && e[2] == 1 ? le(e[3], 2) + le(0, 2) : le(e[3], 4));
  }
  return head + le(0, 4) + tail + data;
}

}  // namespace

TEST_F(Gfx, TiffFourPlanes) {
  // 8 by 2, the values 0 to 15: plane k holds bit k of each pixel's value.
  const std::string row0[4] = {"\x55", "\x33", "\x0F", std::string(1, '\0')};
  const std::string row1[4] = {"\x55", "\x33", "\x0F", "\xFF"};
  auto le32s = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The 16 colours of an RGB-interpreted 4-bit image, in value order.
  std::string want = "P6\n8 2\n255\n";
  const uint8_t sixteen[16][3] = {{0, 0, 0},       {0, 0, 127},     {0, 127, 0},     {0, 127, 127},
                                  {127, 0, 0},     {127, 0, 127},   {127, 127, 0},   {192, 192, 192},
                                  {64, 64, 64},    {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
                                  {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};
  for (const auto& c : sixteen) want += std::string(reinterpret_cast<const char*>(c), 3);
  const uint32_t dataAt = 8 + 2 + 12 * 10 + 4 + 32;
  std::string err;
  for (const uint32_t bits : {1u, 4u})
    for (const bool packbits : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (packbits ? " packbits" : " raw"));
      auto plane = [&](const std::string& b) { return packbits ? std::string(1, '\0') + b : b; };
      // Separate planes: four strips, one for each plane.
      std::string data, offsets, counts;
      for (int k = 0; k < 4; k++) {
        const std::string strip = plane(row0[k]) + plane(row1[k]);
        offsets += le32s(dataAt + uint32_t(data.size()));
        counts += le32s(uint32_t(strip.size()));
        data += strip;
      }
      const uint32_t compression = packbits ? 32773 : 1;
      writeFile(p("sep.tif"), tiffLittle({{256, 3, 1, 8}, {257, 3, 1, 2}, {258, 3, 1, bits}, {259, 3, 1, compression},
                                          {262, 3, 1, 2}, {273, 4, 4, ~0u}, {277, 3, 1, 4}, {278, 3, 1, 2},
                                          {279, 4, 4, ~0u}, {284, 3, 1, 2}},
                                         {offsets, counts}, data));
      ASSERT_EQ(run("-i tif -o ppm sep.tif sep.ppm", &err), 0) << err;
      EXPECT_EQ(readFile(p("sep.ppm")), want);
      // The planes' bytes taking turns in one strip.
      std::string mixed;
      for (const auto* row : {row0, row1}) {
        std::string r;
        for (int k = 0; k < 4; k++) r += row[k];
        mixed += packbits ? std::string(1, '\x03') + r : r;
      }
      writeFile(p("mix.tif"),
                tiffLittle({{256, 3, 1, 8}, {257, 3, 1, 2}, {258, 3, 1, bits}, {259, 3, 1, compression}, {262, 3, 1, 2},
                            {273, 4, 1, 8 + 2 + 12 * 10 + 4}, {277, 3, 1, 4}, {278, 3, 1, 2},
                            {279, 4, 1, uint32_t(mixed.size())}, {284, 3, 1, 1}},
                           {}, mixed));
      ASSERT_EQ(run("-i tif -o ppm mix.tif mix.ppm", &err), 0) << err;
      EXPECT_EQ(readFile(p("mix.ppm")), want);
    }
  // Four planes are read uncompressed or PackBits only; a cut plane is a short read.
  writeFile(p("lzw.tif"), tiffLittle({{256, 3, 1, 8}, {257, 3, 1, 2}, {258, 3, 1, 1}, {259, 3, 1, 5}, {262, 3, 1, 2},
                                      {273, 4, 1, 8 + 2 + 12 * 9 + 4}, {277, 3, 1, 4}, {278, 3, 1, 2}, {284, 3, 1, 1}},
                                     {}, std::string(8, '\0')));
  EXPECT_EQ(run("-i tif -o ppm lzw.tif x.ppm", &err), 59);
  writeFile(p("cut.tif"), tiffLittle({{256, 3, 1, 8}, {257, 3, 1, 2}, {258, 3, 1, 1}, {259, 3, 1, 1}, {262, 3, 1, 2},
                                      {273, 4, 1, 8 + 2 + 12 * 9 + 4}, {277, 3, 1, 4}, {278, 3, 1, 2}, {284, 3, 1, 1}},
                                     {}, std::string(5, '\0')));
  EXPECT_EQ(run("-i tif -o ppm cut.tif x.ppm", &err), 25608 & 255);
  EXPECT_NE(err.find("Read failed at line 1"), std::string::npos) << err;
}

// Strips that cannot fill the rows their directory claims: the picture is refused
// with the row the data stops at, before it is made: a 1 GB picture claimed by a
// few hundred bytes is refused under a memory limit below its size, and a picture
// whose PackBits rows end early is no longer written blank with an exit of 0, nor
// one whose LZW rows do. A large picture that is whole and highly compressed still
// reads as the peer reads it.
TEST_F(Gfx, TiffStripsThatCannotFillTheirRowsAreRefusedBeforeThePicture) {
  const std::string limit = kMemoryLimit;
  const std::string strip(64, '\x81');
  struct Case {
    const char* what;
    uint32_t width, length, compression;
    std::string data;
    const char* message;
  } cases[] = {
      {"uncompressed", 32000, 32000, 1, strip, "Read failed at line 0"},
      {"packbits", 32000, 32000, 32773, strip, "Read failed at line 0"},
      {"lzw", 32000, 32000, 5, std::string(200, '\0'), "Read failed at line 0"},
      // Two rows of 16 pixels of four claimed, each a run of 16.
      {"packbits cut", 16, 4, 32773, "\xF1\x07\xF1\x09", "Read failed at line 2"},
  };
  std::string err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tif = tiffLittle({{256, 4, 1, c.width}, {257, 4, 1, c.length}, {258, 3, 1, 8},
                                        {259, 3, 1, c.compression}, {262, 3, 1, 1}, {273, 4, 1, 8 + 2 + 12 * 7 + 4},
                                        {279, 4, 1, uint32_t(c.data.size())}},
                                       {}, c.data);
    writeFile(p("claim.tif"), tif);
    const int s = std::system(("cd " + dir + " && " + limit + kBin + " -s " + kSuite +
                               " -i tif -o pgm claim.tif out.pgm 2>" + p("err.txt")).c_str());
    err = readFile(p("err.txt"));
    EXPECT_EQ(WIFEXITED(s) ? WEXITSTATUS(s) : -1, 25608 & 255) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("Error reading TIFF file claim.tif"), std::string::npos) << err;
  }
  // LZW strips long enough for their picture that end early: the rows they fill are
  // written and the run says which are missing. 4 by 4, two rows of codes.
  auto lzw = [](const std::vector<int>& codes) {
    std::string out;
    uint32_t bits = 0, n = 0;
    for (int c : codes) {
      bits = bits << 9 | uint32_t(c);
      for (n += 9; n >= 8; n -= 8) out += char(bits >> (n - 8));
    }
    if (n) out += char(bits << (8 - n));
    return out;
  };
  const std::string codes = lzw({256, 1, 2, 3, 4, 5, 6, 7, 8, 257});
  writeFile(p("short.tif"), tiffLittle({{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {259, 3, 1, 5}, {262, 3, 1, 1},
                                        {273, 4, 1, 8 + 2 + 12 * 7 + 4}, {279, 4, 1, uint32_t(codes.size())}},
                                       {}, codes));
  EXPECT_EQ(run("-i tif -o pgm short.tif short.pgm", &err), 25608 & 255);
  EXPECT_NE(err.find("short.tif ends after 2 of its 4 rows"), std::string::npos) << err;
  EXPECT_EQ(readFile(p("short.pgm")), std::string("P5\n4 4\n255\n\1\2\3\4\5\6\7\10", 19) + std::string(8, '\0'));
  // 12000 by 12000 white, whole: PackBits and LZW strips of a few hundred kilobytes.
  sh("pbmmake -white 12000 12000 > big.pbm; pnmtotiff -packbits big.pbm > big-pb.tif 2>/dev/null;"
     " pnmtotiff -lzw big.pbm > big-lzw.tif 2>/dev/null");
  for (const std::string f : {"big-pb.tif", "big-lzw.tif"}) {
    SCOPED_TRACE(f);
    ASSERT_EQ(run("-i tif -o pbm " + f + " out.pbm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.pbm"), sh("tifftopnm " + f + " 2>/dev/null | md5sum"));
  }
}

// Strips shorter than the picture their directory claims, pages a one-page output
// leaves out and directories the reader does not take are each reported.
TEST_F(Gfx, TiffShortStripsPagesAndRefusalsAreReported) {
  const std::string data = KV_TEST_DATA;
  std::string err;
  // 45 by 30 pictures whose ImageLength says 60: the fax strips' rows are written
  // and the rest reported; uncompressed rows are not taken from the bytes after
  // the strip (its directory).
  for (const std::string c : {"g3", "g4"}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(run("-i tif -o pbm " + data + "/bilevel-" + c + "-length60.tif out.pbm", &err), 25608 & 255);
    EXPECT_NE(err.find("ends after 30 of its 60 rows"), std::string::npos) << err;
  }
  EXPECT_EQ(run("-i tif -o pbm " + data + "/bilevel-none-length60.tif none.pbm", &err), 25608 & 255);
  EXPECT_NE(err.find("Read failed at line 30"), std::string::npos) << err;
  // Two pages to a format of one.
  sh("ppmpat -g2 9 7 > a.ppm; pnmtotiff -truecolor a.ppm > a.tif 2>/dev/null; tiffcp a.tif a.tif two.tif;"
     " tiffcp -c zip a.tif zip.tif; tiffcp -p separate a.tif planes.tif; tiffcp a.tif zip.tif a-zip.tif");
  ASSERT_EQ(run("-i tif -o tif two.tif one.tif", &err), 0) << err;
  EXPECT_NE(err.find("TIFF output holds one page; 1 other page is left out"), std::string::npos) << err;
  ASSERT_EQ(run("-P 1 -i tif -o tif two.tif one.tif", &err), 0) << err;
  EXPECT_EQ(err, "");
  // What the reader does not take is named, on the first page or a later one.
  struct Refused {
    const char* file;
    int status;
    const char* message;
  } refused[] = {{"zip.tif", 59, "page 1: compression 8 (Deflate) is not supported"},
                 {"planes.tif", 59, "page 1: planar configuration 2 is not supported"},
                 {"a-zip.tif", 0, "page 2: compression 8 (Deflate) is not supported"}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.file);
    EXPECT_EQ(run("-i tif -o ppm " + std::string(r.file) + " out.ppm", &err), r.status);
    EXPECT_NE(err.find(r.message), std::string::npos) << err;
  }
}

// --- CCITT fax -------------------------------------------------------------------------

namespace {

// Bytes from a string of "0" and "1", most significant bit first, the last byte
// filled with zeros.
std::string bitBytes(const std::string& bits) {
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); i++)
    if (bits[i] == '1') out[i / 8] = char(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

std::string bitString(const std::string& bytes) {
  std::string bits;
  for (unsigned char c : bytes)
    for (int i = 7; i >= 0; i--) bits += char('0' + ((c >> i) & 1));
  return bits;
}

// Where the one strip of a page of a little-endian TIFF lies, and its byte count
// (ImageMagick and tiffcp write one strip for a small image).
std::pair<uint32_t, uint32_t> stripOf(const std::string& tif, int page = 0) {
  uint32_t ifd = le32(tif, 4), offset = 0, count = 0;
  auto le16 = [&](size_t at) { return uint32_t(uint8_t(tif[at])) | uint32_t(uint8_t(tif[at + 1])) << 8; };
  for (int k = 0;; k++) {
    const uint32_t n = le16(ifd);
    if (k == page) {
      for (uint32_t i = 0; i < n; i++) {
        const size_t e = ifd + 2 + 12 * i;
        if (le16(e) == 273) offset = le32(tif, e + 8);
        if (le16(e) == 279) count = le32(tif, e + 8);
      }
      return {offset, count};
    }
    ifd = le32(tif, ifd + 2 + 12 * n);
  }
}
std::string firstStrip(const std::string& tif) {
  const auto [offset, count] = stripOf(tif);
  return tif.substr(offset, count);
}

const std::string kEolBits = "000000000001";

}  // namespace

TEST_F(Gfx, FaxFromPeersReadsTheSamePixels) {
  sh("pbmtext -builtin fixed 'Fax 0123456789 the quick brown fox' > text.pbm 2>/dev/null;"
     " ppmpat -g2 37 23 | ppmtopgm | pgmtopbm -threshold > pat.pbm; pbmmake -black 40 3 > black.pbm");
  std::string err;
  for (const std::string k : {"text", "pat", "black"}) {
    SCOPED_TRACE(k);
    const std::string want = readFile(p(k + ".pbm"));
    // Raw Group 3 in both bit orders, and at the fixed fax width as g3topbm reads it.
    sh("pbmtog3 -nofixedwidth " + k + ".pbm > msb.g3; pbmtog3 -nofixedwidth -reversebits " + k +
       ".pbm > lsb.g3; pbmtog3 " + k + ".pbm > fixed.g3; g3topbm fixed.g3 > fixed.pbm");
    for (const std::string g3 : {"msb", "lsb"}) {
      ASSERT_EQ(run("-i fax -o pbm " + g3 + ".g3 out.pbm", &err), 0) << g3 << err;
      EXPECT_EQ(readFile(p("out.pbm")), want) << g3;
    }
    ASSERT_EQ(run("-i gp3 -o pbm fixed.g3 out.pbm", &err), 0) << err;
    EXPECT_EQ(readFile(p("out.pbm")), readFile(p("fixed.pbm")));
    // TIFF strips: Group 3 with and without fill bits, Group 4, both fill orders, one
    // strip or strips of five rows; black as zero (pnmtotiff) and as one (ImageMagick).
    sh("pnmtotiff " + k + ".pbm > plain.tif 2>/dev/null; convert " + k + ".pbm -compress Group4 im4.tif;"
       " convert " + k + ".pbm -compress Fax im3.tif");
    for (const std::string c : {"g3:1d", "g3:1d:fill", "g4"})
      for (const std::string f : {"lsb2msb", "msb2lsb"})
        for (const std::string r : {"", "-r 5"}) {
          SCOPED_TRACE(c + " " + f + " " + r);
          sh("tiffcp -f " + f + " " + r + " -c " + c + " plain.tif c.tif");
          ASSERT_EQ(run("-i tif -o pbm c.tif out.pbm", &err), 0) << err;
          EXPECT_EQ(readFile(p("out.pbm")), want);
        }
    for (const std::string t : {"im4.tif", "im3.tif"}) {
      ASSERT_EQ(run("-i tif -o pbm " + t + " out.pbm", &err), 0) << t << err;
      EXPECT_EQ(readFile(p("out.pbm")), want) << t;
    }
    // Raw Group 4: ImageMagick's strip behind a text header, behind a CALS header, and
    // bare with the width given (its end-of-block code ends the rows).
    const std::string g4 = firstStrip(readFile(p("im4.tif")));
    const std::string size = sh("head -2 " + k + ".pbm | tail -1");
    const int w = std::atoi(size.c_str()), h = std::atoi(size.c_str() + size.find(' ') + 1);
    writeFile(p("text.g4"), "CCITT Group 4\n" + std::to_string(w) + "\n" + std::to_string(h) + "\n" + g4);
    std::string cals;
    for (const std::string& record : {std::string("srcdocid: test"),
                                      "rpelcnt: " + std::to_string(w) + "," + std::to_string(h),
                                      std::string("rdensty: 0200")})
      cals += record + std::string(128 - record.size(), ' ');
    cals += std::string(13 * 128, ' ');
    writeFile(p("cals.g4"), cals + g4);
    writeFile(p("bare.g4"), g4);
    for (const std::string& args :
         {std::string("-i gp4 text.g4"), std::string("-i gp4 cals.g4"), "-w " + std::to_string(w) + " -i gp4 bare.g4"}) {
      ASSERT_EQ(run(args + " -o pbm out.pbm", &err), 0) << args << err;
      EXPECT_EQ(readFile(p("out.pbm")), want) << args;
    }
  }
  // The verbose mode shows the directory and reads no image.
  sh("pnmtotiff pat.pbm > pat.tif 2>/dev/null; tiffcp -r 10 -c g3:1d pat.tif g3.tif");
  ASSERT_EQ(run("-d 1 -i tif -o ppm g3.tif dump.ppm", &err), 0) << err;
  const std::string dump = readFile(p("stdout.txt"));
  const std::string lines[] = {"filetype 0\nfiletype 0\nwidth 37\nlength 23\nbits_per_sample 1\ncompression 3\n"
                               "interpretation 1\nthresholding 1\nfillorder 1\nstrip_offset 8 ",
                               "\norientation 1\nsamples_per_pixel 1\nrows per strip 10\nstrip byte counts ",
                               "\nmin sample value 0\n", "\nPlanar Configuration 1\ngray response unit 0\n"
                               "Group 3 Options 0\nResolution unit "};
  size_t at = 0;
  for (const std::string& l : lines) {
    at = dump.find(l, at);
    ASSERT_NE(at, std::string::npos) << l << "\n" << dump;
  }
  EXPECT_FALSE(exists(p("dump.ppm")));
  // The CALS header's size and density: 1728 by 2200 at 200 dots per inch.
  sh("pbmmake -white 1728 2200 | convert - -compress Group4 big.tif");
  std::string cals;
  for (const std::string record : {"srcdocid: big", "rpelcnt: 001728,002200", "rdensty: 0200"})
    cals += record + std::string(128 - record.size(), ' ');
  writeFile(p("big.g4"), cals + std::string(13 * 128, ' ') + firstStrip(readFile(p("big.tif"))));
  ASSERT_EQ(run("-i gp4 -o tif big.g4 big-out.tif", &err), 0) << err;
  const std::string info = sh("tiffinfo big-out.tif 2>/dev/null");
  EXPECT_NE(info.find("Image Width: 1728 Image Length: 2200"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 200, 200"), std::string::npos) << info;
}

TEST_F(Gfx, FaxCodingsWriterAndBadInput) {
  std::string err;
  // Written rows read back by g3topbm in both bit orders.
  sh("pbmtext -builtin fixed 'written' > w.pbm 2>/dev/null");
  ASSERT_EQ(run("-i pbm -o fax w.pbm w.g3", &err), 0) << err;
  EXPECT_EQ(sh("g3topbm w.g3"), readFile(p("w.pbm")));
  ASSERT_EQ(run("-i pbm -o fax -v 1 w.pbm v.g3", &err), 0) << err;
  EXPECT_EQ(sh("g3topbm -reversebits v.g3"), readFile(p("w.pbm")));
  // Long runs: 1800 as the extended makeup of 1792 and the code of 8; 3000 as 2560,
  // the makeup of 384 and the code of 56; a row that starts black begins with a
  // white run of 0. After the last row six more ends of line.
  const struct {
    const char* pbm;
    std::string bits;
  } rows[] = {
      {"P4\n1800 1\n", kEolBits + "00000001000" + "10011" + kEolBits},
      {"P4\n3000 1\n", kEolBits + "000000011111" + "00110111" + "01011001" + kEolBits},
      {"P1\n4 1\n1100\n", kEolBits + "00110101" + "11" + "0111" + kEolBits},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bits);
    std::string pbm = r.pbm;
    if (pbm[1] == '4') pbm += std::string(size_t(std::atoi(r.pbm + 3) + 7) / 8, '\0');
    writeFile(p("r.pbm"), pbm);
    ASSERT_EQ(run("-i pbm -o fax r.pbm r.g3", &err), 0) << err;
    std::string expected = r.bits;
    for (int i = 0; i < 6; i++) expected += kEolBits;
    expected.resize((expected.size() + 7) / 8 * 8, '0');
    EXPECT_EQ(bitString(readFile(p("r.g3"))), expected);
    ASSERT_EQ(run("-i fax -o pbm r.g3 back.pbm", &err), 0) << err;
    EXPECT_EQ(readFile(p("back.pbm")), sh("pnmtopnm r.pbm"));
  }
  // Fill zeros before an end of line read as none; the first bytes tell the bit order
  // (0x00 0x10 most significant bit first, 0x00 0x08 least), byte-aligned ends of line
  // too.
  const std::string row = "00110101" "11" "0111";  // white 0, black 2, white 2
  writeFile(p("fill.g3"), bitBytes(kEolBits + row + "0000000" + kEolBits + row + "000" + kEolBits + kEolBits));
  ASSERT_EQ(run("-i fax -o pbm fill.g3 fill.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("fill.pbm")), std::string("P4\n4 2\n\xC0\xC0", 9));
  writeFile(p("aligned.g3"), bitBytes("0000" + kEolBits + row + std::string(22, '0') + kEolBits + kEolBits));
  ASSERT_EQ(run("-i fax -o pbm aligned.g3 aligned.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("aligned.pbm")), std::string("P4\n4 1\n\xC0", 8));
  // A header line "CCITT Group 3" ended by a zero byte goes before the data.
  writeFile(p("hdr.g3"), "CCITT Group 3 test" + bitBytes(kEolBits + row + kEolBits + kEolBits));
  ASSERT_EQ(run("-i fax -o pbm hdr.g3 hdr.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("hdr.pbm")), std::string("P4\n4 1\n\xC0", 8));
  // Bad input: its code, and nothing read past the data.
  const struct {
    const char* what;
    const char* kw;
    std::string bytes;
    int status;
  } bad[] = {
      {"no code", "fax", bitBytes(kEolBits + "000000001" + "1111111"), 25657},
      {"no order", "fax", std::string("\x00\x33\x44", 3), 25657},
      {"empty", "fax", "", 25608},
      {"header without its end", "fax", "CCITT Group 3", 25661},
      {"digit line not 1", "fax", "2345\n" + bitBytes(kEolBits), 25661},
      {"no rows", "fax", bitBytes(kEolBits + kEolBits), 25612},
      {"group 4 without width", "gp4", bitBytes("1"), 25661},
      {"group 4 cut", "gp4", "CCITT Group 4\n100\n10\n" + bitBytes("001"), 25608},
      {"group 4 undefined", "gp4", "CCITT Group 4\n100\n10\n" + bitBytes("0000001000"), 25611},
      {"group 4 too large", "gp4", "CCITT Group 4\n2000000000\n100\n" + bitBytes("1"), 25609},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    writeFile(p(std::string("bad.") + c.kw), c.bytes);
    // A code of no mode (25611) exits 1, not as a crash.
    EXPECT_EQ(run(std::string("-i ") + c.kw + " -o pbm bad." + c.kw + " out.pbm", &err), gfxExitStatus(c.status) & 255)
        << err;
  }
  // A Group 3 TIFF whose second page meets a bad code keeps that page's rows before
  // it, and its third page is read.
  sh("pnmtotiff w.pbm > w.tif 2>/dev/null; tiffcp -c g3:1d w.tif w.tif w.tif three.tif");
  std::string three = readFile(p("three.tif"));
  const auto [second, count] = stripOf(three, 1);
  three.replace(second + count / 2, 4, std::string("\x00\x40\x00\x40", 4));
  writeFile(p("three.tif"), three);
  ASSERT_EQ(run("-i tif three.tif three.kg", &err), 0) << err;
  const std::string kg = readFile(p("three.kg"));
  int pictures = 0;
  for (size_t at = kg.find("\nPICTURE"); at != std::string::npos; at = kg.find("\nPICTURE", at + 1)) pictures++;
  EXPECT_EQ(pictures, 3);
  // A cut raw file keeps the rows read before the cut, and fails.
  sh("pbmtog3 -nofixedwidth w.pbm | head -c 60 > cut.g3");
  ASSERT_EQ(run("-i fax -o pbm cut.g3 cut.pbm", &err), 25608 & 255) << err;
  const std::string whole = readFile(p("w.pbm")), cut = readFile(p("cut.pbm"));
  const std::string width = whole.substr(0, whole.find(' ') + 1);
  EXPECT_EQ(cut.substr(0, width.size()), width);
  EXPECT_LT(cut.size(), whole.size());
}

// --- Encapsulated PostScript --------------------------------------------------------------

namespace {

// The PostScript text a written drawing's first picture carries.
std::string epsTextOf(const std::string& kg) {
  const size_t at = kg.find("\n EPS ");
  if (at == std::string::npos) return "<no text>";
  std::string text;
  for (size_t line = kg.find('\n', at + 1) + 1; line < kg.size();) {
    const size_t end = kg.find('\n', line);
    const std::string l = kg.substr(line, end - line);
    if (l.compare(0, 8, "END EPS") == 0 || l.compare(0, 8, " END EPS") == 0) break;
    const size_t tail = l.find("END EPS");
    if (tail != std::string::npos && l.find_first_not_of(' ') == tail) break;
    text += (l.empty() ? l : l.substr(1)) + "\n";
    line = end + 1;
  }
  return text;
}

}  // namespace

namespace {

// The share of red, blue and black pixels of a picture in netpbm's form.
struct Inks {
  double red = 0, blue = 0, black = 0;
};

Inks inksOf(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  Inks inks;
  if (magic != "P6" || max != 255 || width < 1 || height < 1) return inks;
  const std::string px((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int red = 0, blue = 0, black = 0;
  for (size_t i = 0; i + 2 < px.size(); i += 3) {
    const int r = uint8_t(px[i]), g = uint8_t(px[i + 1]), b = uint8_t(px[i + 2]);
    // Ghostscript's red and blue from CMYK are not pure.
    red += r > 150 && r > g + 80 && r > b + 80;
    blue += b > 100 && b > r + 60 && b > g + 60;
    black += r < 80 && g < 80 && b < 80;
  }
  const double all = red + blue + black;
  if (all > 0) inks = {red / all, blue / all, black / all};
  return inks;
}

}  // namespace

// A named fill paints its bits in the thing's two colours in every output, a byte a
// pixel whose colour map the drawing lacks too, as the window shows it: "Bricks"
// (five eighths set) and "Halves8" (half) in red on blue, where EPS, WMF and EMF
// painted the second black. Read back by ghostscript and by gfxconv's own metafile
// readers at 75 dots an inch (a bit to a pixel).
TEST_F(Gfx, NamedFillsPaintTheirBitsInEveryOutput) {
  const std::string kg = std::string(KV_TEST_DATA) + "/named_fill_colours.kg";
  std::string err;
  const struct {
    const char* name;
    std::string make;
  } outputs[] = {
      {"raster", "-z 75 " + kg + " out.ppm"},
      {"EPS", "-o eps " + kg + " out.eps"},
      {"WMF", kg + " out.wmf"},
      {"EMF", kg + " out.emf"},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.name);
    ASSERT_EQ(run(o.make, &err), 0) << err;
    const std::string name = o.make.substr(o.make.rfind(' ') + 1);
    if (name == "out.eps") {
      sh("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r75 -dEPSCrop -sOutputFile=- out.eps | ppmtoppm > out.ppm");
    } else if (name != "out.ppm") {
      ASSERT_EQ(run("-z 75 " + name + " out.ppm", &err), 0) << err;
    }
    const Inks inks = inksOf(readFile(p("out.ppm")));
    // 0.625 and 0.5 of two equal squares red, the outlines black (the EMF's wider).
    EXPECT_NEAR(inks.red / (inks.red + inks.blue), 1.125 / 2, 0.03);
    EXPECT_LT(inks.black, 0.3);
  }
  // The drawing of the first report: "Gray8" (its first bits clear) black on
  // transparent paints nothing in the EPS, as in the window: only the bricks and the
  // outlines are ink.
  ASSERT_EQ(run("-o eps " + std::string(KV_TEST_DATA) + "/c12_named_fills.kg c12.eps", &err), 0) << err;
  const std::string paper = sh("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r75 -dEPSCrop -sOutputFile=- c12.eps"
                               " | pgmtopbm -threshold | pnmcut -left 112 | pbmtopgm 1 1 | pamsumm -mean -brief");
  EXPECT_GT(std::stod(paper.empty() ? "0" : paper), 0.8) << "the Gray8 square holds no ink";
}

// Truecolour pictures of every reader become colour images in the EPS: ghostscript
// (its plain CMYK conversion) draws each at its own size with the source's colours,
// exactly from the 8-bit samples of a 24-bit picture (p33-im.png, tests/data/README:
// up to 22 levels off from 4-bit samples before), and to the 4-bit samples of an
// 8-bit one (one step is 17 levels).
TEST_F(Gfx, EpsOfTruecolourPictures) {
  std::string err;
  const std::string png = std::string(KV_TEST_DATA) + "/t3x5.png", p33 = std::string(KV_TEST_DATA) + "/p33-im.png";
  sh("pngtopnm " + png + " > src.ppm; ppmtobmp -bpp 24 src.ppm > src.bmp; pnmtotiff -truecolor src.ppm > src.tif;"
     " pnmtorast -standard src.ppm > src.ras; pngtopnm " + p33 + " > p33.ppm");
  auto pixels = [](const std::string& plain) {
    std::istringstream in(plain);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    std::vector<int> v{w, h};
    for (int x; in >> x;) v.push_back(x);
    return v;
  };
  const struct {
    std::string options, input, source, drawn;
    int within;
  } cases[] = {
      {"-i png", png, "src.ppm", "-r72", 1},
      {"-i bmp", "src.bmp", "src.ppm", "-r72", 1},
      {"-i tif", "src.tif", "src.ppm", "-r72", 1},
      {"-i sun", "src.ras", "src.ppm", "-r72", 9},  // netpbm maps the two colours: an 8-bit picture
      {"-b 24 -i ppm", "src.ppm", "src.ppm", "-r72", 1},
      {"-b 8 -i png", png, "src.ppm", "-r72", 9},
      // 33 x 21 pixels at 75 dots per inch: ghostscript's crop box at 75 has one row
      // more, above the picture.
      {"-i png", p33, "p33.ppm", "-r75", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + " " + c.input);
    const std::vector<int> source = pixels(sh("pnmtoplainpnm " + c.source));
    std::remove(p("out.eps").c_str());
    ASSERT_EQ(run(c.options + " -o eps " + c.input + " out.eps", &err), 0) << err;
    const std::string eps = readFile(p("out.eps"));
    EXPECT_NE(eps.find("COLORIMAGE"), std::string::npos);
    const std::string crop = c.drawn == "-r75" ? " | pamcut -top 1 -height " + std::to_string(source[1]) : "";
    const std::vector<int> drawn = pixels(sh("gs -q -dNOPAUSE -dBATCH -dSAFER -dUseFastColor -sDEVICE=ppmraw " +
                                             c.drawn + " -dEPSCrop -sOutputFile=- out.eps" + crop + " | pnmtoplainpnm"));
    ASSERT_EQ(drawn.size(), source.size());
    for (size_t i = 0; i < source.size(); i++) EXPECT_NEAR(drawn[i], source[i], c.within) << "sample " << i;
  }
}

TEST_F(Gfx, EpsPreviewsAndText) {
  std::string err;
  // An EPS named by its extension draws every thing of the drawing, the last one
  // too, and previews it: two rectangles of named fills, read back by the peer.
  ASSERT_EQ(run(std::string(KV_TEST_DATA) + "/c12_named_fills.kg named.eps", &err), 0) << err;
  const std::string named = readFile(p("named.eps"));
  for (const char* corner : {"\n1 1001 M\n", "\n1501 1001 M\n"}) EXPECT_NE(named.find(corner), std::string::npos) << corner;
  EXPECT_NE(named.find("%%BeginPreview"), std::string::npos);
  EXPECT_EQ(sh("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r9 -dEPSCrop -sOutputFile=- named.eps | pbmtopgm 1 1"
               " | pamcut -left 18 -width 2 | pamsumm -min -brief"), "0\n") << "the second rectangle is drawn";
  // No preview: a 75 by 37 stipple for a box of 72 by 36 points; CR LF ends become line
  // feeds, a zero byte a blank, and a last line end is added.
  writeFile(p("plain.eps"), std::string("%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 72 36\r\nnewpath\0x\r\n%%EOF", 67));
  ASSERT_EQ(run("-i eps -o pbm plain.eps plain.pbm", &err), 0) << err;
  std::string stipple = "P4\n75 37\n";
  for (int y = 0; y < 37; y++) stipple += std::string(9, '\x55') + '\x40';
  EXPECT_EQ(readFile(p("plain.pbm")), stipple);
  ASSERT_EQ(run("-i eps plain.eps plain.kg", &err), 0) << err;
  EXPECT_EQ(epsTextOf(readFile(p("plain.kg"))), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\nnewpath x\n%%EOF\n");
  // An EPSI preview of 16 by 2, and the same rows in image comments.
  const std::string previews[] = {
      "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 16 2\n%%BeginPreview: 16 2 1 2\n%FF00\n% 00ff\n%%EndPreview\nx\n",
      "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 16 2\n%%BeginPreview\n%%ImageWidth: 16\n%%ImageHeight: 2\n"
      "%%ImageDepth: 1\n%%BeginImage: 2\n%FF00\n%00FF\n%%EndImage\n%%EndPreview\nx\n"};
  for (const std::string& eps : previews) {
    SCOPED_TRACE(eps);
    writeFile(p("pv.eps"), eps);
    ASSERT_EQ(run("-i eps -o pbm pv.eps pv.pbm", &err), 0) << err;
    EXPECT_EQ(readFile(p("pv.pbm")), std::string("P4\n16 2\n\xFF\x00\x00\xFF", 12));
    ASSERT_EQ(run("-i eps pv.eps pv.kg", &err), 0) << err;
    EXPECT_EQ(epsTextOf(readFile(p("pv.kg"))), eps);
  }
  // A preview without its end, and ps2epsi's preview of 8 bits a pixel: the stipple of
  // the box carries the whole file; the file that ends inside its preview says so and
  // ends with status 8 (its PostScript is cut with it).
  sh("printf '%%!PS-Adobe-3.0 EPSF-3.0\\n%%%%BoundingBox: 10 20 82 56\\n%%%%EndComments\\n"
     "newpath 10 20 moveto 82 56 lineto 4 setlinewidth stroke\\nshowpage\\n%%%%EOF\\n' > src.eps;"
     " ps2epsi src.eps epsi.eps");
  writeFile(p("open.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n%%BeginPreview: 16 2 1 2\n%FF00\n");
  for (const std::string f : {"open", "epsi"}) {
    SCOPED_TRACE(f);
    const int status = f == std::string("open") ? 25608 & 255 : 0;
    ASSERT_EQ(run("-i eps -o pbm " + f + ".eps out.pbm", &err), status) << err;
    EXPECT_EQ(err.find("ends inside its preview") != std::string::npos, status != 0) << err;
    EXPECT_EQ(readFile(p("out.pbm")).substr(0, 9), "P4\n75 37\n");
    ASSERT_EQ(run("-i eps " + f + ".eps out.kg", &err), status) << err;
    EXPECT_EQ(epsTextOf(readFile(p("out.kg"))), readFile(p(f + ".eps")));
  }
  // A DOS EPS file: its TIFF preview is the image, its PostScript section alone the text.
  sh("epstool --add-tiff-preview --device tiffg3 src.eps dos.eps >/dev/null 2>&1");
  const std::string dos = readFile(p("dos.eps"));
  ASSERT_EQ(dos.substr(0, 4), "\xC5\xD0\xD3\xC6");
  writeFile(p("preview.tif"), dos.substr(le32(dos, 20), le32(dos, 24)));
  ASSERT_EQ(run("-i eps -o pbm dos.eps dos.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("dos.pbm")), sh("tifftopnm preview.tif 2>/dev/null"));
  ASSERT_EQ(run("-i eps dos.eps dos.kg", &err), 0) << err;
  EXPECT_EQ(epsTextOf(readFile(p("dos.kg"))), readFile(p("src.eps")));
  // The picture format: 8-bit greys in hexadecimal over any line breaks, at 75 dots
  // per inch below an inch, else at its size in points (3 pixels over 3 inches).
  writeFile(p("grey.eps"), "image\n3 2 8\n30 20\n00ff\n80 40c0\n20\n");
  ASSERT_EQ(run("-i eps -o pgm grey.eps grey.pgm", &err), 0) << err;
  EXPECT_EQ(readFile(p("grey.pgm")), std::string("P5\n3 2\n255\n\x00\xFF\x80\x40\xC0\x20", 17));
  writeFile(p("inch.eps"), "image\n3 2 8\n216 144\n00ff8040c020\n");
  ASSERT_EQ(run("-i eps inch.eps inch.kg", &err), 0) << err;
  EXPECT_NE(readFile(p("inch.kg")).find("T_PNTS (0,0)(2999,0)(2999,1999)(0,1999)(0,0)"), std::string::npos)
      << readFile(p("inch.kg"));
  // Refusals.
  const struct {
    const char* what;
    std::string bytes;
    int status;
  } bad[] = {
      {"empty", "", 25608},
      {"no kind", "hello\n", 25621},
      {"zero box", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 0 0\n", 25622},
      {"zero preview", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 9 9\n%%BeginPreview: 0 2 1 2\n%%EndPreview\n", 25622},
      {"dos cut", std::string("\xC5\xD0\xD3\xC6", 4) + std::string(26, '\xFF'), 25608},
      {"preview wider than any picture",
       "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 9 9\n%%BeginPreview: 2147483647 2 1 2\n% FF\n% FF\n%%EndPreview\n", 25609},
      {"box past any picture", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 99999999 99999999\n", 25609},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    writeFile(p("bad.eps"), c.bytes);
    EXPECT_EQ(run("-i eps -o pbm bad.eps out.pbm", &err), c.status & 255) << err;
  }
}

// The same input gives the same file on every run: the one-bit pictures (the EPS
// preview, PBM, fax, XBM) are dithered from the colours, and a dither that started
// from a clock or the process differed from run to run. The EPS header's creation
// date is the one thing meant to differ.
TEST_F(Gfx, EveryRunWritesTheSameFile) {
  const std::string corpus = KV_CORPUS, vector = KV_VECTOR_DATA, data = KV_TEST_DATA;
  const std::string inputs[] = {corpus + "/dxf/blocks.dxf", corpus + "/dxf/ezdxf-r12.dxf", vector + "/shapes.wpg",
                                vector + "/bitmap8.wpg",     data + "/rgb24.pcx",            data + "/palette.tif"};
  const auto undated = [](std::string s) {
    const size_t at = s.find("%%Creation Date:");
    if (at != std::string::npos) s.erase(at, s.find('\n', at) - at);
    return s;
  };
  std::string err;
  for (const std::string& in : inputs) {
    for (const char* kw : {"eps", "pbm", "fax", "xbm", "ppm", "png", "kg"}) {
      SCOPED_TRACE(in + " -o " + kw);
      std::string first;
      for (int i = 0; i < 3; i++) {
        ASSERT_EQ(run(std::string("-o ") + kw + " " + in + " out", &err), 0) << err;
        const std::string now = undated(readFile(p("out")));
        ASSERT_GT(now.size(), 0u);
        if (i == 0) {
          first = now;
        } else if (now != first) {
          ADD_FAILURE() << "run " << i + 1 << " differs from the first";
          break;
        }
      }
    }
  }
}

// --- Sun raster and X window dumps -------------------------------------------------------

namespace {

std::string be32s(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A Sun raster header and what follows it.
std::string sunFile(uint32_t w, uint32_t h, uint32_t depth, uint32_t type, const std::string& map,
                    const std::string& data, uint32_t magic = 0x59A66A95) {
  return be32s(magic) + be32s(w) + be32s(h) + be32s(depth) + be32s(uint32_t(data.size())) + be32s(type) +
         be32s(map.empty() ? 0 : 1) + be32s(uint32_t(map.size())) + map + data;
}

}  // namespace

TEST_F(Gfx, SunAndXwdFromPeersAndBack) {
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm; ppmtopgm src.ppm > src.pgm;"
     " pgmtopbm -threshold src.pgm > src.pbm");
  std::string err;
  // Read: equal to the peer's reading of the same file.
  struct Made {
    std::string make, kw, peer;
  };
  std::vector<Made> made;
  for (const std::string k : {"pbm", "pgm", "ppm"}) {
    made.push_back({"pnmtorast -standard src." + k, "sun", "rasttopnm"});
    made.push_back({"pnmtorast -rle src." + k, "sun", "rasttopnm"});
    made.push_back({"pnmtoxwd src." + k, "xwd", "xwdtopnm"});
  }
  made.push_back({"xwd -root -silent -display " + std::string(std::getenv("DISPLAY")), "xwd", "xwdtopnm"});
  for (const Made& m : made) {
    SCOPED_TRACE(m.make);
    // A grab of the shared screen fails while other programs' windows come and go:
    // it is taken again until the peer reads it.
    for (int attempt = 0; attempt < 10; ++attempt) {
      sh(m.make + " > in." + m.kw + " 2>/dev/null");
      if (sh(m.peer + " in." + m.kw + " 2>/dev/null | head -c 1") == "P") break;
      usleep(200000);
    }
    ASSERT_EQ(run("-b 24 -i " + m.kw + " -o ppm in." + m.kw + " out.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.ppm"), sh(m.peer + " in." + m.kw + " 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"));
  }
  // ImageMagick's 24-bit dump gives its colours by its masks alone, no colour entries,
  // and three bytes a pixel: read as ImageMagick reads it, where it was refused as a
  // corrupted colour map.
  sh("convert src.ppm -type truecolor XWD:im.xwd");
  ASSERT_EQ(sh("od -A n -t x1 -j 12 -N 4 im.xwd; od -A n -t x1 -j 76 -N 4 im.xwd"), " 00 00 00 18\n 00 00 00 00\n");
  ASSERT_EQ(run("-b 24 -i xwd -o ppm im.xwd im.ppm", &err), 0) << err;
  EXPECT_EQ(sh("md5sum < im.ppm"), sh("convert im.xwd -depth 8 ppm:- | ppmtoppm | md5sum"));
  // Written: read back by the peer equal to the source.
  for (const std::string k : {"pbm", "pgm", "ppm"})
    for (const std::string kw : {"sun", "xwd"}) {
      SCOPED_TRACE(k + " " + kw);
      ASSERT_EQ(run(std::string("-b ") + (k == "pbm" ? "1" : "8") + " -i " + k + " -o " + kw + " src." + k + " out." + kw, &err), 0)
          << err;
      EXPECT_EQ(sh((kw == "sun" ? "rasttopnm" : "xwdtopnm") + std::string(" out.") + kw +
                   " 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"),
                sh("ppmtoppm < src." + k + " | md5sum"));
    }
}

// 24-bit pictures of odd width through every writer and back through the peers.
TEST_F(Gfx, DeepPicturesOfOddWidthReachEveryPeer) {
  sh("pgmramp -lr 33 21 > r.pgm; pgmramp -tb 33 21 > g.pgm; pgmramp -rect 33 21 > b.pgm;"
     " rgb3toppm r.pgm g.pgm b.pgm > src.ppm; pnmtopng src.ppm > src.png; pnmtorast src.ppm > np.ras 2>/dev/null");
  ASSERT_GT(std::stoi(sh("ppmhist -noheader src.ppm | wc -l")), 256);
  const std::string want = sh("md5sum < src.ppm");
  std::string err;
  // A writer of 8 bits at most reduces the picture as without -b, and says so.
  for (const std::string kw : {"png", "gif", "xpm"}) {
    SCOPED_TRACE(kw);
    ASSERT_EQ(run("-i png -o " + kw + " -b 24 src.png out." + kw, &err), 0) << err;
    EXPECT_NE(err.find("takes at most 8 bits a pixel"), std::string::npos) << err;
    EXPECT_EQ(sh("anytopnm out." + kw + " 2>/dev/null | head -c 2"), "P6");
  }
  // A 24-bit source, made by netpbm, kept at 24 bits by every writer that takes them:
  // the PPM, SGI and Targa readers reduced it to 8 bits whatever the -b, and for an
  // XWD or a Sun raster whatever the source.
  sh("pnmtosgi src.ppm > src.rgb; ppmtotga -rgb src.ppm > src.tga");
  const struct {
    const char* kw;
    const char* reader;
  } deep[] = {{"ppm", "ppmtoppm <"}, {"tif", "tifftopnm"}, {"bmp", "bmptopnm"},
              {"rgb", "sgitopnm"},   {"xwd", "xwdtopnm"},  {"sun", "rasttopnm"}};
  for (const char* source : {"ppm", "rgb", "tga"})
    for (const auto& out : deep) {
      SCOPED_TRACE(std::string(source) + " to " + out.kw);
      ASSERT_EQ(run(std::string("-i ") + source + " -o " + out.kw + " -b 24 src." + source + " deep." + out.kw, &err), 0)
          << err;
      EXPECT_EQ(sh(std::string(out.reader) + " deep." + out.kw + " 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"),
                want);
    }
  // XWD and Sun rasters at 24 bits: each peer reads back the source.
  struct Peer {
    std::string kw, reader;
  };
  const Peer peers[] = {{"xwd", "xwdtopnm"}, {"xwd", "convert xwd:- -depth 8 ppm:-"}, {"sun", "rasttopnm"},
                        {"sun", "convert ras:- -depth 8 ppm:-"}};
  for (const Peer& peer : peers) {
    SCOPED_TRACE(peer.reader);
    ASSERT_EQ(run("-i png -o " + peer.kw + " -b 24 src.png out." + peer.kw, &err), 0) << err;
    EXPECT_EQ(sh(peer.reader + " < out." + peer.kw + " 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"), want);
    ASSERT_EQ(run("-b 24 -i " + peer.kw + " -o ppm out." + peer.kw + " back.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < back.ppm"), want);
  }
  // The peers' 24-bit rasters: netpbm's standard type is blue first; ImageMagick's
  // RGB type of odd width pads each row.
  ASSERT_EQ(run("-b 24 -i sun -o ppm np.ras np.ppm", &err), 0) << err;
  EXPECT_EQ(sh("md5sum < np.ppm"), want);
  const std::string im = std::string(KV_TEST_DATA) + "/t3x5-im.ras";
  ASSERT_EQ(run("-b 24 -i sun -o ppm " + im + " im.ppm", &err), 0) << err;
  EXPECT_EQ(sh("md5sum < im.ppm"), sh("rasttopnm " + im + " 2>/dev/null | md5sum"));
}

TEST_F(Gfx, SunAndXwdCodingsAndRefusals) {
  std::string err;
  // Runs: 0x80 0x00 is one 0x80, 0x80 0x03 0x41 four 0x41; a little-endian header is read too.
  const std::string runs("\x80\x00\x80\x03\x41\x01", 6);
  writeFile(p("runs.ras"), sunFile(48, 1, 1, 2, "", runs));
  ASSERT_EQ(run("-b 1 -i sun -o pbm runs.ras runs.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("runs.pbm")), std::string("P4\n48 1\n\x80\x41\x41\x41\x41\x01", 14));
  std::string le = sunFile(48, 1, 1, 1, "", std::string("\xF0\0\0\0\0\x0F", 6));
  for (size_t i = 0; i < 32; i += 4) std::swap(le[i], le[i + 3]), std::swap(le[i + 1], le[i + 2]);
  writeFile(p("le.ras"), le);
  ASSERT_EQ(run("-b 1 -i sun -o pbm le.ras le.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("le.pbm")), std::string("P4\n48 1\n\xF0\0\0\0\0\x0F", 14));
  // An XWD file in either byte order reads to the same image; pixels use only the
  // colours they name.
  sh("pnmtoxwd src.pgm > be.xwd 2>/dev/null; ppmpat -g2 9 7 | ppmtopgm > src.pgm; pnmtoxwd src.pgm > be.xwd");
  std::string x = readFile(p("be.xwd"));
  const uint32_t header = uint32_t(uint8_t(x[3])), colours = uint32_t(uint8_t(x[4 * 19 + 2])) << 8 | uint8_t(x[4 * 19 + 3]);
  auto flip = [&](size_t at, int n) { std::reverse(x.begin() + long(at), x.begin() + long(at) + n); };
  for (size_t i = 0; i < 100; i += 4) flip(i, 4);
  for (uint32_t c = 0; c < colours; c++) {
    const size_t e = header + 12 * c;
    flip(e, 4), flip(e + 4, 2), flip(e + 6, 2), flip(e + 8, 2);
  }
  writeFile(p("le.xwd"), x);
  ASSERT_EQ(run("-i xwd -o ppm be.xwd be.ppm", &err), 0) << err;
  ASSERT_EQ(run("-i xwd -o ppm le.xwd le.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("le.ppm")), readFile(p("be.ppm")));
  EXPECT_EQ(readFile(p("be.ppm")), sh("pgmtoppm white src.pgm 2>/dev/null || ppmtoppm < src.pgm"));
  // 1 bit: set bits stay black when entry 0 is white; with entry 0 black they are inverted.
  writeFile(p("t.pbm"), "P1 16 1\n1100000000000001\n");
  ASSERT_EQ(run("-b 1 -i pbm -o xwd t.pbm t.xwd", &err), 0) << err;
  std::string bw = readFile(p("t.xwd"));
  ASSERT_EQ(run("-b 1 -i xwd -o pbm t.xwd same.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("same.pbm")), std::string("P4\n16 1\n\xC0\x01", 10));
  std::swap_ranges(bw.begin() + 104, bw.begin() + 110, bw.begin() + 116);
  writeFile(p("inv.xwd"), bw);
  ASSERT_EQ(run("-b 1 -i xwd -o pbm inv.xwd inv.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("inv.pbm")), std::string("P4\n16 1\n\x3F\xFE", 10));

  // Refusals: the code less 25600 as the status, and the message where there is one.
  const std::string grey = std::string(3, '\x40') + std::string(3, '\x80') + std::string(3, '\xC0');
  std::string notZ = bw, noColours = bw, depth4 = bw, shortRows = bw;
  notZ[11] = 1;
  noColours[4 * 19 + 3] = 0;
  depth4[15] = 4;
  shortRows[4 * 12 + 3] = 1;
  const BadFile bad[] = {
      {"sun magic", "sun", sunFile(8, 1, 1, 1, "", "\1\2", 0x12345678), 55, ""},
      {"sun type", "sun", sunFile(8, 1, 1, 5, "", "\1\2"), 51, "a Sun raster of type 5 is not supported"},
      {"sun depth", "sun", sunFile(8, 1, 4, 1, "", "\1\2"), 51, "a Sun raster of depth 4 is not supported (1, 8 and 24 are)"},
      {"sun 24 with map", "sun", sunFile(1, 1, 24, 1, grey, "\1\2\3"), 56, ""},
      {"sun width", "sun", sunFile(0, 1, 1, 1, "", "\1\2"), 14, ""},
      {"sun no colours", "sun", sunFile(2, 1, 8, 1, std::string(9, '\0'), "\1\2"), 16, ""},
      {"sun runs end", "sun", sunFile(48, 2, 1, 2, "", runs), 57, ""},
      {"sun map past the end", "sun", sunFile(2, 1, 8, 1, "", "").substr(0, 28) + be32s(999), 10, ""},
      {"sun size", "sun", sunFile(2000000, 2000000, 8, 1, grey, ""), 9, ""},
      {"xwd header", "xwd", bw.substr(0, 60), 61, "corrupt header in xwd file"},
      {"xwd format", "xwd", notZ, 64, "isn't ZPixmap format xwd file"},
      {"xwd colours", "xwd", noColours, 51, "has corrupted colormap"},
      {"xwd colours cut", "xwd", bw.substr(0, 110), 51, "has corrupted colormap"},
      {"xwd depth", "xwd", depth4, 65, "Error: xwd files of depth 4 not supported."},
      {"xwd row bytes", "xwd", shortRows, 10, ""},
  };
  expectRefused(bad);
  // A dump cut inside its rows writes the rows it has, says so and fails.
  ASSERT_EQ(run("-i xwd -o ppm be.xwd full.ppm"), 0);
  writeFile(p("cut.xwd"), readFile(p("be.xwd")).substr(0, readFile(p("be.xwd")).size() - 20));
  ASSERT_EQ(run("-i xwd -o ppm cut.xwd cut.ppm", &err), 25608 & 255);
  EXPECT_NE(err.find("ends after 4 of its 7 rows; the rows read are written"), std::string::npos) << err;
  EXPECT_TRUE(exists(p("cut.ppm")));
}

// --- PCX and SGI images ------------------------------------------------------------------

namespace {

// A PCX header: version 5, run-length coded, the given depth, planes and window.
std::string pcxHeader(int bits, int planes, int width, int height, int bytesPerLine, const std::string& ega = "") {
  std::string h(128, '\0');
  h[0] = 10, h[1] = 5, h[2] = 1, h[3] = char(bits);
  h[8] = char(width - 1), h[9] = char((width - 1) >> 8), h[10] = char(height - 1), h[11] = char((height - 1) >> 8);
  h.replace(16, ega.size(), ega);
  h[65] = char(planes), h[66] = char(bytesPerLine), h[67] = char(bytesPerLine >> 8);
  return h;
}

}  // namespace

TEST_F(Gfx, PcxAndSgiFromPeersAndBack) {
  // Black and white in the picture: the SGI peer reads samples from the header's minimum.
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null | pnmpad -white -left=1 | pnmpad -black -right=1 > src.ppm;"
     " ppmtopgm src.ppm > src.pgm; pgmtopbm -threshold src.pgm > src.pbm;"
     " ppmpat -g3 30 20 | pnmquant 16 2>/dev/null > s16.ppm");
  std::string err;
  struct Made {
    std::string make, kw, peer;
  };
  const Made made[] = {
      {"ppmtopcx src.pbm", "pcx", "pcxtoppm"},           {"ppmtopcx -planes=4 s16.ppm", "pcx", "pcxtoppm"},
      {"ppmtopcx -8bit src.ppm", "pcx", "pcxtoppm"},     {"ppmtopcx -8bit src.pgm", "pcx", "pcxtoppm"},
      {"pnmtosgi -verbatim src.ppm", "rgb", "sgitopnm"}, {"pnmtosgi -rle src.ppm", "rgb", "sgitopnm"},
      {"pnmtosgi -rle src.pgm", "rgb", "sgitopnm"},      {"pnmtosgi -verbatim src.pbm", "rgb", "sgitopnm"},
      {"cat " + std::string(KV_TEST_DATA) + "/rgb24.pcx", "pcx", "pcxtoppm"},
      {"cat " + std::string(KV_TEST_DATA) + "/rgb24-magick.pcx", "pcx", "pcxtoppm"},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.make);
    sh(m.make + " > in." + m.kw + " 2>/dev/null");
    ASSERT_EQ(run("-i " + m.kw + " -o ppm in." + m.kw + " out.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.ppm"), sh(m.peer + " in." + m.kw + " 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"));
  }
  // Written verbatim (the default) or run-length coded (-e 0), read back by the peer.
  for (const std::string e : {"", "-e 0 "})
    for (const std::string k : {"pbm", "ppm"}) {
      SCOPED_TRACE(e + k);
      ASSERT_EQ(run(std::string(k == "pbm" ? "-b 1 " : "") + e + "-i " + k + " -o rgb src." + k + " out.rgb", &err), 0)
          << err;
      EXPECT_EQ(readFile(p("out.rgb")).substr(2, 2), e.empty() ? std::string("\0\1", 2) : std::string("\1\1", 2));
      EXPECT_EQ(sh("sgitopnm out.rgb 2>/dev/null | pamdepth 255 | ppmtoppm | md5sum"), sh("ppmtoppm < src." + k + " | md5sum"));
    }
  // A picture with neither black nor white, and a bilevel one: both peers read the
  // samples as they were (one scales by the header's maximum, the other takes 255
  // as white).
  sh("pamfunc -multiplier=0.8 src.ppm | pamfunc -adder=20 > mid.ppm");
  for (const std::string k : {"mid.ppm", "src.pbm"})
    for (const std::string reader : {"sgitopnm out.rgb 2>/dev/null | pamdepth 255", "convert sgi:out.rgb ppm:-"}) {
      SCOPED_TRACE(k + " " + reader);
      ASSERT_EQ(run(std::string(k == "src.pbm" ? "-b 1 " : "") + k + " out.rgb", &err), 0) << err;
      EXPECT_EQ(sh(reader + " | ppmtoppm | md5sum"), sh("ppmtoppm < " + k + " | md5sum"));
    }
}

TEST_F(Gfx, PcxAndSgiCodingsAndRefusals) {
  std::string err;
  // 0xC3 0x55: three bytes 0x55, coloured by the palette after the 12.
  std::string palette(768, '\0');
  palette.replace(3 * 0x55, 3, "\x10\x20\x30");
  writeFile(p("run.pcx"), pcxHeader(8, 1, 3, 1, 4) + std::string("\xC3\x55\x00\x0C", 4) + palette);
  ASSERT_EQ(run("-i pcx -o ppm run.pcx run.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("run.ppm")), "P6\n3 1\n255\n\x10\x20\x30\x10\x20\x30\x10\x20\x30");
  // Four planes: plane p gives bit p of the colour index.
  std::string ega(48, '\0');
  ega.replace(3, 3, "\xFF\0\0", 3);
  writeFile(p("planes.pcx"), pcxHeader(1, 4, 2, 1, 2, ega) + std::string("\x80\0\0\0\0\0\0\0", 8));
  ASSERT_EQ(run("-i pcx -o ppm planes.pcx planes.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("planes.ppm")), std::string("P6\n2 1\n255\n\xFF\0\0\0\0\0", 17));
  // One bit with an empty palette: set bits (white) become clear. (A byte with its
  // two top bits set is written as a run of one.)
  writeFile(p("mono.pcx"), pcxHeader(1, 1, 16, 1, 2) + "\xC1\xF0\x0F");
  ASSERT_EQ(run("-b 1 -i pcx -o pbm mono.pcx mono.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("mono.pbm")), "P4\n16 1\n\x0F\xF0");

  // SGI runs: 300 equal samples as 126, 126 and 48; a single row has dimension 1;
  // two different samples are two runs of one and the 0.
  writeFile(p("long.pbm"), "P4 300 1\n" + std::string(38, '\0'));
  ASSERT_EQ(run("-b 1 -e 0 -i pbm -o rgb long.pbm long.rgb", &err), 0) << err;
  const std::string lr = readFile(p("long.rgb"));
  ASSERT_EQ(lr.size(), 512u + 8 + 7);
  EXPECT_EQ(lr.substr(4, 2), std::string("\0\1", 2));
  EXPECT_EQ(lr.substr(520), std::string("\x7E\xFF\x7E\xFF\x30\xFF\0", 7));
  writeFile(p("two.pbm"), "P1 2 1 1 0\n");
  ASSERT_EQ(run("-b 1 -e 0 -i pbm -o rgb two.pbm two.rgb", &err), 0) << err;
  EXPECT_EQ(readFile(p("two.rgb")).substr(520), std::string("\1\0\1\xFF\0", 5));
  ASSERT_EQ(run("-b 1 -i rgb -o pbm two.rgb two-back.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("two-back.pbm")), "P4\n2 1\n\x80");
  // The reverse byte order (magic 0xDA 0x01) reads to the same picture.
  sh("ppmpat -g2 9 4 | pnmtosgi -verbatim > be.rgb");
  std::string sw = readFile(p("be.rgb"));
  for (size_t at : {0, 2, 4, 6, 8, 10}) std::swap(sw[at], sw[at + 1]);
  for (size_t at : {12, 16, 20, 104}) std::reverse(sw.begin() + long(at), sw.begin() + long(at) + 4);
  writeFile(p("le.rgb"), sw);
  ASSERT_EQ(run("-i rgb -o ppm be.rgb be.ppm", &err), 0) << err;
  ASSERT_EQ(run("-i rgb -o ppm le.rgb le.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("le.ppm")), readFile(p("be.ppm")));

  // Refusals: the status and message.
  std::string badMagic = lr, rowTable = lr;
  badMagic[1] = 0x11;
  rowTable[512 + 3] = char(0x7F);  // a row start past the end of the file
  const BadFile bad[] = {
      {"pcx header", "pcx", pcxHeader(8, 1, 3, 1, 4).substr(0, 100), 8, ""},
      {"pcx planes", "pcx", pcxHeader(8, 2, 3, 1, 4) + "\1\2\3\4", 59, ""},
      {"pcx window", "pcx", pcxHeader(8, 1, 30, 1, 4) + "\1\2\3\4", 10, ""},
      {"pcx data end", "pcx", pcxHeader(8, 1, 3, 2, 4) + "\xC5\1", 1, ""},
      {"sgi magic", "rgb", badMagic, 25610 & 255, "iopen: bad magic in image file\n"},
      {"sgi header", "rgb", lr.substr(0, 300), 25608 & 255, "iopen: error on read of image header\n"},
      {"sgi tables", "rgb", lr.substr(0, 515), 25608 & 255, "iopen: error on read of rowstart\n"},
      {"sgi row start", "rgb", rowTable, 25608 & 255, ""},
  };
  expectRefused(bad);
}

// An SGI picture of grey rows that all share one run-length code.
std::string sgiSharedRows(int width, int height, char grey) {
  std::string b(512, '\0');
  auto put = [&b](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; i++) b[at + size_t(i)] = char(v >> (8 * (n - 1 - i)));
  };
  put(0, 474, 2), put(2, 0x0101, 2), put(4, 2, 2), put(6, uint32_t(width), 2), put(8, uint32_t(height), 2);
  put(10, 1, 2), put(16, 255, 4);
  std::string code;
  for (int x = width; x > 0; x -= 127) code += char(std::min(x, 127)), code += grey;
  code += '\0';
  const size_t start = 512 + 8 * size_t(height);
  b.resize(start);
  for (int y = 0; y < height; y++) {
    put(512 + 4 * size_t(y), uint32_t(start), 4);
    put(512 + 4 * size_t(height + y), uint32_t(code.size()), 4);
  }
  return b + code;
}

// Rows may share their code: small files that do convert, also past what their bytes
// could code row by row (4000 by 4000 from 32 KB), while 240 KB claiming 30000 by
// 30000 is refused as too large before its picture is made, under a ceiling of two
// seconds and 100 MB written (it took 7 s and wrote a 2.7 GB picture).
TEST_F(Gfx, SgiRowsSharingOneCode) {
  std::string err;
  writeFile(p("small.rgb"), sgiSharedRows(300, 200, '\x80'));
  ASSERT_EQ(run("-i rgb -o ppm small.rgb small.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("small.ppm")), "P6\n300 200\n255\n" + std::string(300 * 200 * 3, '\x80'));
  writeFile(p("mid.rgb"), sgiSharedRows(4000, 4000, '\x40'));
  ASSERT_EQ(run("-i rgb -o rgb -e 0 mid.rgb back.rgb", &err), 0) << err;
  EXPECT_EQ(readFile(p("back.rgb")).substr(6, 4), std::string("\x0f\xa0\x0f\xa0", 4));
  writeFile(p("huge.rgb"), sgiSharedRows(30000, 30000, '\0'));
  const int s = std::system(("cd " + dir + " && ulimit -t 2 && ulimit -f 100000 && " + kBin + " -s " + kSuite +
                             " -i rgb -o ppm huge.rgb huge.ppm 2>err.txt").c_str());
  EXPECT_EQ(WIFEXITED(s) ? WEXITSTATUS(s) : -1, 25609 & 255);
  EXPECT_NE(readFile(p("err.txt")).find("iopen: image too large\n"), std::string::npos) << readFile(p("err.txt"));
  EXPECT_FALSE(exists(p("huge.ppm")));
}

// --- X bitmaps ---------------------------------------------------------------------------

TEST_F(Gfx, XbmFromThePeerAndBack) {
  std::string err;
  sh("ppmpat -g2 37 23 | ppmtopgm | pgmtopbm -threshold > src.pbm; pbmtoxbm src.pbm > src.xbm");
  ASSERT_EQ(run("-b 1 -i xbm -o pbm src.xbm out.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("out.pbm")), readFile(p("src.pbm")));
  ASSERT_EQ(run("-b 1 -i pbm -o xbm src.pbm out.xbm", &err), 0) << err;
  EXPECT_EQ(sh("xbmtopbm out.xbm | md5sum"), sh("md5sum < src.pbm"));
  // Written twice: the image is not changed by writing it.
  ASSERT_EQ(run("-b 1 -i xbm -o xbm out.xbm again.xbm", &err), 0) << err;
  EXPECT_EQ(sh("xbmtopbm again.xbm | md5sum"), sh("md5sum < src.pbm"));
  // Width 10: two bytes a row; the file's least significant bit is the leftmost pixel.
  writeFile(p("w.xbm"), "#define w_width 10\n#define w_height 1\nstatic char w_bits[] = {\n   0x01, 0x02};\n");
  ASSERT_EQ(run("-b 1 -i xbm -o pbm w.xbm w.pbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("w.pbm")), "P4\n10 1\n\x80\x40");
  // 13 by 1: one byte, a comma and a blank, then the last byte and the brace; the name
  // from the file name.
  writeFile(p("t.pbm"), "P1 13 1 1000000000001\n");
  ASSERT_EQ(run("-b 1 -i pbm -o xbm t.pbm dir.t.xbm", &err), 0) << err;
  EXPECT_EQ(readFile(p("dir.t.xbm")), "#define dir_width 13\n#define dir_height 1\nstatic char dir_bits[] = {\n   0x01, 0x10};\n");
  const BadFile bad[] = {
      {"no height", "xbm", "#define w_width 10\nstatic char w_bits[] = {0x01, 0x02};\n", 8, ""},
      {"zero width", "xbm", "#define w_width 0\n#define w_height 1\nstatic char w_bits[] = {};\n", 14, ""},
      {"no data", "xbm", "#define w_width 8\n#define w_height 1\n", 8, ""},
      {"unended data", "xbm", "#define w_width 8\n#define w_height 1\nstatic char w_bits[] = { 0x01,", 8, ""},
      {"count", "xbm", "#define w_width 8\n#define w_height 2\nstatic char w_bits[] = { 0x01 };\n", 54, ""},
      {"size", "xbm", "#define w_width 2000000000\n#define w_height 2000000000\nstatic char w_bits[] = { 0x01 };\n", 9,
       ""},
  };
  expectRefused(bad);
}

// Pixels the text left cannot hold (a 900-megapixel picture claimed by a few lines)
// are refused before the picture is made, under a memory limit below its size,
// with the reader's message; a picture whose text holds its pixels still reads.
TEST_F(Gfx, XpmPixelsTheTextCannotHoldAreRefusedBeforeThePicture) {
  const std::string limit = kMemoryLimit;
  const std::string head = "/* XPM */\nstatic char *x[] = {\n";
  writeFile(p("claim.xpm"), head + "\"30000 30000 1 1\",\n\"a c #000000\",\n\"aaaa\"\n};\n");
  writeFile(p("whole.xpm"), head + "\"2 2 1 1\",\n\"a c #000000\",\n\"aa\",\n\"aa\"\n};\n");
  const int s = std::system(("cd " + dir + " && " + limit + kBin + " -s " + kSuite +
                             " -i xpm -o pgm claim.xpm out.pgm >/dev/null 2>" + p("err.txt")).c_str());
  const std::string err = readFile(p("err.txt"));
  EXPECT_EQ(WIFEXITED(s) ? WEXITSTATUS(s) : -1, 25652 & 255) << err;
  EXPECT_NE(err.find("claim.xpm:\t Error scanning pixels."), std::string::npos) << err;
  EXPECT_EQ(run("-i xpm -o pgm whole.xpm whole.pgm"), 0);
  EXPECT_EQ(readFile(p("whole.pgm")), std::string("P5\n2 2\n255\n\0\0\0\0", 15));
}

TEST_F(Gfx, XpmFromThePeerAndBack) {
  std::string err;
  // Three colours of one character at an odd width, and 101 grey names of two characters.
  sh("ppmpat -g2 37 23 > src.ppm; pgmramp -lr 101 3 | pgmtoppm white > grey.ppm");
  for (const char* name : {"src", "grey"}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    sh("ppmtoxpm " + n + ".ppm > " + n + ".xpm 2>/dev/null");
    ASSERT_EQ(run("-i xpm -o ppm " + n + ".xpm out.ppm", &err), 0) << err;
    EXPECT_EQ(readFile(p("out.ppm")), readFile(p(n + ".ppm")));
    // Written back: the array named by the file name up to its first ".".
    ASSERT_EQ(run("-i ppm -o xpm " + n + ".ppm pict.one.xpm", &err), 0) << err;
    EXPECT_EQ(readFile(p("pict.one.xpm")).substr(0, 34), "/* XPM */\nstatic char *pict[] = {\n");
    EXPECT_EQ(sh("xpmtoppm pict.one.xpm | md5sum"), sh("md5sum < " + n + ".ppm"));
  }
  // ImageMagick opens its array with "static const char": read, where it was refused
  // for want of "static char".
  sh("convert src.ppm XPM:im.xpm");
  ASSERT_EQ(sh("sed -n 2p im.xpm | cut -c1-17"), "static const char\n");
  ASSERT_EQ(run("-i xpm -o ppm im.xpm im.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("im.ppm")), readFile(p("src.ppm")));
  // A bitmap: two colours, one character a pixel, rows separated; its clear bits
  // white, as netpbm reads them back (they were a light blue-grey, #b2c0dc).
  writeFile(p("b.pbm"), "P1 3 2 101 010\n");
  ASSERT_EQ(run("-b 1 -i pbm -o xpm b.pbm b.xpm", &err), 0) << err;
  EXPECT_EQ(readFile(p("b.xpm")),
            "/* XPM */\nstatic char *b[] = {\n/* width height num_colors chars_per_pixel */\n"
            "\"     3     2        2            1\",\n\". c #ffffff\",\n\"# c #000000\",\n/* pixels */\n"
            "\"#.#\",\n\".#.\"\n};\n");
  EXPECT_EQ(sh("xpmtoppm b.xpm | md5sum"), sh("ppmtoppm < b.pbm | md5sum"));
  // None is white and keeps its place; an m key alone gives the colour; "ab" is code
  // 0x6162; a colour name from the suite's list.
  writeFile(p("k.xpm"),
            "/* XPM */\nstatic char *k[] = {\n\"3 1 3 2\",\n\"ab c None\",\n\"cd m #ff0000\",\n"
            "\"ef s x c red\",\n\"cdefab\"\n};\n");
  ASSERT_EQ(run("-i xpm -o ppm k.xpm k.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("k.ppm")), std::string("P6\n3 1\n255\n\xff\0\0\xff\0\0\xff\xff\xff", 20));
  EXPECT_NE(readFile(p("stdout.txt")).find("24930 (0): 255 255 255\n"), std::string::npos);
  // Three characters a pixel, and the older "#define" form.
  writeFile(p("t.xpm"), "/* XPM */\nstatic char *t[] = {\n\"2 1 2 3\",\n\"aaa c #000000\",\n\"bbb c #00ff00\",\n"
                        "\"bbbaaa\"\n};\n");
  writeFile(p("v1.xpm"),
            "#define v_format 1\n#define v_width 2\n#define v_height 1\n#define v_ncolors 2\n"
            "#define v_chars_per_pixel 3\nstatic char *v_colors[] = {\n\"aaa\", \"black\",\n\"bbb\", \"#00ff00\"\n};\n"
            "static char *v_pixels[] = {\n\"bbbaaa\"\n};\n");
  for (const char* name : {"t", "v1"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run(std::string("-i xpm -o ppm ") + name + ".xpm o.ppm", &err), 0) << err;
    EXPECT_EQ(readFile(p("o.ppm")), std::string("P6\n2 1\n255\n\0\xff\0\0\0\0", 17));
  }
  const std::string head = "/* XPM */\nstatic char *x[] = {\n";
  const BadFile bad[] = {
      {"neither form", "xpm", "hello\n", 63, ""},
      {"no format define", "xpm", "#define v_width 2\nstatic char *v_colors[] = {\n", 60, ""},
      {"format 2", "xpm", "#define v_format 2\nstatic char *v_colors[] = {\n", 62, ""},
      {"values missing", "xpm", "#define v_format 1\nstatic char *v_colors[] = {\n", 14, ""},
      {"code length", "xpm",
       "#define v_format 1\n#define v_width 1\n#define v_height 1\n#define v_ncolors 1\n#define v_chars_per_pixel 1\n"
       "static char *v_colors[] = {\n\"ab\", \"black\"\n",
       52, ""},
      {"no static line", "xpm", "/* XPM */\nchar *x[] = {\n", 62, ""},
      {"values line", "xpm", head + "\"2 1\",\n", 14, ""},
      {"no colour key", "xpm", head + "\"1 1 1 1\",\n\"a s name\",\n\"a\"\n};\n", 51, ""},
      {"bad colour text", "xpm", head + "\"1 1 1 1\",\n\"a c #zz\",\n\"a\"\n};\n", 51, ""},
      {"truncated colours", "xpm", head + "\"1 1 2 1\",\n\"a c #000000\",\n", 63, ""},
      {"pixels without quote", "xpm", head + "\"1 1 1 1\",\n\"a c #000000\",\nnothing\n", 52,
       "Error scanning pixels."},
      {"rows missing", "xpm", head + "\"1 2 1 1\",\n\"a c #000000\",\n\"a\"\n", 52, "Error scanning pixels."},
      {"unknown long code", "xpm", head + "\"1 1 1 3\",\n\"aaa c #000000\",\n\"bbb\"\n};\n", 52, ""},
      {"size", "xpm", head + "\"2000000000 2000000000 1 1\",\n\"a c #000000\",\n", 9, ""},
  };
  expectRefused(bad);
}

// --- MacPaint and Targa -------------------------------------------------------------------

namespace {

std::string tgaHeader(int type, int mapType, int first, int length, int entryBits, int w, int h, int bits, int desc) {
  const char b[18] = {0, char(mapType), char(type), char(first), char(first >> 8), char(length), char(length >> 8),
                      char(entryBits), 0, 0, 0, 0, char(w), char(w >> 8), char(h), char(h >> 8), char(bits), char(desc)};
  return std::string(b, 18);
}

}  // namespace

TEST_F(Gfx, MacPaintAndTargaFromPeers) {
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm; ppmtopgm src.ppm | pgmtopbm -threshold > src.pbm");
  std::string err;
  struct Made {
    std::string make, kw, peer;
  };
  const Made made[] = {
      {"pbmtomacp src.pbm", "mpt", "macptopbm"},      {"pbmtogem src.pbm", "img", "gemtopnm"},      {"ppmtotga src.ppm", "tga", "tgatoppm"},
      {"ppmtotga -norle src.ppm", "tga", "tgatoppm"}, {"ppmtotga -rgb src.ppm", "tga", "tgatoppm"},
      {"ppmtotga -rgb -norle src.ppm", "tga", "tgatoppm"}, {"ppmtotga -mono src.ppm", "tga", "tgatoppm"},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.make);
    sh(m.make + " > in." + m.kw + " 2>/dev/null");
    ASSERT_EQ(run("-i " + m.kw + " -o ppm in." + m.kw + " out.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.ppm"), sh(m.peer + " in." + m.kw + " 2>/dev/null | ppmtoppm | md5sum"));
  }
}

// Every picture cut short is reported and fails, at any cut: the peer's file, then
// that file cut at 2, 50 and 90 % of its length.
TEST_F(Gfx, CutPicturesAreReported) {
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm; ppmtopgm src.ppm | pgmtopbm -threshold > src.pbm");
  struct Made {
    std::string make, kw;
  };
  const Made made[] = {
      {"pamtogif src.ppm", "gif"},      {"pamtogif -interlace src.ppm", "gif"}, {"pnmtojpeg src.ppm", "jpg"},
      {"pnmtorast src.ppm", "sun"},     {"pnmtorast -rle src.ppm", "sun"},      {"pbmtog3 src.pbm", "gp3"},
      {"ppmtopcx -8bit src.ppm", "pcx"}, {"ppmtotga src.ppm", "tga"},           {"ppmtotga -norle src.ppm", "tga"},
      {"pbmtomacp src.pbm", "mpt"},      {"ppmtopict src.ppm", "pct"},
  };
  std::string err;
  for (const Made& m : made) {
    SCOPED_TRACE(m.make);
    sh(m.make + " > in." + m.kw + " 2>/dev/null");
    const std::string whole = readFile(p("in." + m.kw));
    ASSERT_GT(whole.size(), 100u);
    ASSERT_EQ(run("-i " + m.kw + " -o ppm in." + m.kw + " out.ppm", &err), 0) << err;
    for (int percent : {2, 50, 90}) {
      SCOPED_TRACE(percent);
      writeFile(p("cut." + m.kw), whole.substr(0, whole.size() * percent / 100));
      EXPECT_NE(run("-i " + m.kw + " -o ppm cut." + m.kw + " cut.ppm", &err), 0);
      EXPECT_NE(err.find("Error"), std::string::npos) << err;
    }
  }
  // A PICT cut after its first pixel maps keeps them and says it is cut.
  EXPECT_EQ(run("-i pct -o ppm " + std::string(KV_TEST_DATA) + "/23pict-cut26-976.pict cut.ppm", &err), 25608 & 255);
  EXPECT_NE(err.find("ends before the picture's end; what was read is written"), std::string::npos) << err;
  EXPECT_TRUE(exists(p("cut.ppm")));
}

// Files the peers make and one number then changed: what the data cannot fill is
// said and the run ends with status 8 (a G3 TIFF whose width grew to 90 from 45, an
// RLE BMP whose height grew to 24 from 12: padded in silence before); a picture in
// tiles and two-dimensional Group 3 coding are named; an EMF whose map mode is no
// mode (each logical unit a pixel) is kept to the frame its header gives (8 x 6 in,
// a picture of 10914 x 7342 pixels before); and ImageMagick's 1 x 1 PICT, a packed
// row of a count byte though its row is 4 bytes, reads as the colour it was made of.
TEST_F(Gfx, GrownPicturesAreReported) {
  std::string err;
  sh("pbmmake -g 45 30 > b.pbm; pnmtotiff -g3 b.pbm > g3.tif 2>/dev/null; pnmtotiff -g3 -2d b.pbm > g3-2d.tif 2>/dev/null;"
     " ppmpat -g2 40 30 > a.ppm; pnmtotiff -truecolor a.ppm > a.tif 2>/dev/null; tiffcp -t -w 16 -l 16 a.tif tiled.tif;"
     " ppmpat -g2 20 12 | pnmquant 16 2>/dev/null | convert ppm:- -type Palette -compress RLE BMP3:rle.bmp");
  std::string tif = readFile(p("g3.tif")), bmp = readFile(p("rle.bmp"));
  ASSERT_EQ(tif.substr(0, 2), "II");
  ASSERT_EQ(le32(bmp, 22), 12u);
  const uint32_t ifd = le32(tif, 4);
  for (uint32_t i = 0, n = uint8_t(tif[ifd]); i < n; i++)
    if (uint8_t(tif[ifd + 2 + 12 * i]) == 0 && uint8_t(tif[ifd + 3 + 12 * i]) == 1) tif[ifd + 10 + 12 * i] = 90;
  writeFile(p("wide.tif"), tif);
  bmp[22] = 24;
  writeFile(p("tall.bmp"), bmp);
  ASSERT_EQ(run("-i bmp -o ppm rle.bmp rle.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("rle.ppm")), sh("bmptopnm rle.bmp 2>/dev/null"));
  const struct {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"-i tif -o pbm wide.tif out.pbm", 8,
       "30 of the 30 rows of wide.tif end before its width of 90 pixels (the first after 45)"},
      {"-i bmp -o ppm tall.bmp out.ppm", 8, "tall.bmp ends after 12 of its 24 rows; the rows read are written"},
      {"-i tif -o ppm tiled.tif out.ppm", 81, "tiled.tif: page 1: a picture in tiles is not supported"},
      {"-i tif -o pbm g3-2d.tif out.pbm", 57, "page 1: two-dimensional Group 3 coding (T4Options 1) is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(c.args, &err), c.status);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_EQ(sh("pamfile out.ppm"), "out.ppm:\tPPM raw, 20 by 24  maxval 255\n");
  // The EMF: at 75 dots per inch at most its frame of 600 x 450 pixels.
  const std::string emf = std::string(KV_TEST_DATA) + "/emf-mapmode-byte239.emf";
  ASSERT_EQ(std::system((std::string(kMemoryLimit) + "cd " + dir + " && " + kBin + " -s " + kSuite + " -i emf -o ppm " +
                         emf + " emf.ppm 2>err.txt").c_str()), 0)
      << readFile(p("err.txt"));
  EXPECT_NE(readFile(p("err.txt")).find("its frame 8000 x 6000: scaled into the frame"), std::string::npos);
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(sh("pamfile emf.ppm | sed 's/.*, //'").c_str(), "%d by %d", &w, &h), 2);
  EXPECT_TRUE(w > 400 && w <= 602 && h > 200 && h <= 452) << w << " x " << h;
  for (const char* size : {"1x1", "3x1"}) {
    SCOPED_TRACE(size);
    sh(std::string("convert -size ") + size + " xc:'#123456' one.pict");
    ASSERT_EQ(run("-i pict -o ppm one.pict one.ppm", &err), 0) << err;
    EXPECT_EQ(sh("ppmtoppm < one.ppm | pamcut 0 0 1 1 | pnmtoplainpnm | tail -1"), "18 52 86 \n");
  }
}

// Damaged copies of fixtures (one header number changed, or the file cut): an EMF
// whose frame is no frame of its bounds (its bottom 0, its right 2^31 - 1) is drawn
// at its reference device's pixel size, with a warning, where it made a picture of
// 410 MB in 7 s; a WMF and an XWD (below); an EPS cut inside its preview and a
// Group 4 file cut in its rows or its header say so and end with status 8, where they
// gave the placeholder, the rows as white or a picture of 2 rows in silence.
TEST_F(Gfx, DamagedHeadersAndCutsAreBoundedOrReported) {
  std::string err;
  const std::string emf = readFile(std::string(KV_TEST_DATA) + "/dt.emf");
  ASSERT_EQ(le32(emf, 36), 15239u) << "the frame's bottom, 0.01 mm";
  for (const auto& [at, value] : {std::pair{36, 0u}, std::pair{32, 0x7fffffffu}}) {
    SCOPED_TRACE(at);
    std::string bad = emf;
    for (int i = 0; i < 4; i++) bad[size_t(at + i)] = char(value >> (8 * i));
    writeFile(p("frame.emf"), bad);
    ASSERT_EQ(std::system((std::string(kMemoryLimit) + "cd " + dir + " && " + kBin + " -s " + kSuite +
                           " -i emf -o ppm frame.emf frame.ppm 2>err.txt").c_str()), 0)
        << readFile(p("err.txt"));
    EXPECT_NE(readFile(p("err.txt")).find("does not fit its bounds of 768 x 576 pixels: the reference device's "
                                          "pixel size is taken"),
              std::string::npos)
        << readFile(p("err.txt"));
    EXPECT_EQ(sh("pamfile frame.ppm"), "frame.ppm:\tPPM raw, 533 by 398  maxval 255\n");
  }
  // The WMF's units of an inch (2540) with its high byte set: a word, not the negative
  // unit that made a picture of 14229 x 7569 pixels (323 MB).
  std::string wmf = readFile(std::string(KV_TEST_DATA) + "/dt.wmf");
  ASSERT_EQ(uint8_t(wmf[14]) | uint8_t(wmf[15]) << 8, 2540);
  wmf[15] = '\xff';
  writeFile(p("inch.wmf"), wmf);
  ASSERT_EQ(std::system((std::string(kMemoryLimit) + "cd " + dir + " && " + kBin + " -s " + kSuite +
                         " -i wmf -o ppm inch.wmf inch.ppm 2>err.txt").c_str()), 0)
      << readFile(p("err.txt"));
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(sh("pamfile inch.ppm | sed 's/.*, //'").c_str(), "%d by %d", &w, &h), 2);
  EXPECT_TRUE(w <= 534 && h <= 399) << w << " x " << h;
  // An XWD whose height grew from 5 to 16711685 rows makes no picture, where it made
  // one of 451 MB of blank rows.
  sh("ppmpat -g2 9 5 | pnmtoxwd > tall.xwd");
  std::string xwd = readFile(p("tall.xwd"));
  ASSERT_EQ(xwd.substr(20, 4), std::string("\0\0\0\5", 4));
  xwd[21] = '\xff';
  writeFile(p("tall.xwd"), xwd);
  EXPECT_EQ(run("-i xwd -o ppm tall.xwd tall.ppm", &err), 25608 & 255);
  EXPECT_NE(err.find("holds 5 of the 16711685 rows its header gives; no picture is made"), std::string::npos) << err;
  EXPECT_FALSE(exists(p("tall.ppm")));
  const std::string head = "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 16 2\n";
  const std::string g4 = std::string("CCITT Group 4\n37\n23\n") +
                         std::string("\x26\xa1\xab\xff\xff\xf2\x04\x0c\xff\xff\xff\xff\x80\x08\x00\x80", 16);
  const struct {
    const char* what;
    const char* kw;
    std::string bytes;
    const char* message;
  } cuts[] = {
      {"preview rows", "eps", head + "%%BeginPreview: 16 2 1 2\n%FF00\n", "ends inside its preview"},
      {"preview sizes", "eps", head + "%%BeginPreview: ", "ends inside its preview"},
      {"G4 rows", "gp4", g4.substr(0, 24), "ends after 5 of its 23 rows"},
      {"G4 header", "gp4", g4.substr(0, 18), "Error reading Group 4 Fax file"},
  };
  ASSERT_EQ(run("-i gp4 -o ppm whole.gp4 whole.ppm", &err), 25606 & 255);
  writeFile(p("whole.gp4"), g4);
  ASSERT_EQ(run("-i gp4 -o ppm whole.gp4 whole.ppm", &err), 0) << err;
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.what);
    writeFile(p(std::string("cut.") + c.kw), c.bytes);
    EXPECT_EQ(run(std::string("-i ") + c.kw + " -o ppm cut." + c.kw + " cut.ppm", &err), 25608 & 255);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// A PICT's direct pixels (ImageMagick's 24-bit PICT) read at full colour when the
// output takes 24 bits: the peer's pixels exactly, where they were reduced to 8 bits
// (a difference of 87 in a sample); without -b 24 they are reduced, as before.
TEST_F(Gfx, PictDirectPixelsKeepTheirColourAt24Bits) {
  std::string err;
  sh("ppmpat -g2 37 23 > src.ppm; convert src.ppm -type truecolor PICT:in.pict; convert PICT:in.pict peer.ppm");
  for (const char* kw : {"ppm", "tif"}) {
    SCOPED_TRACE(kw);
    ASSERT_EQ(run(std::string("-b 24 -i pict -o ") + kw + " in.pict out." + kw, &err), 0) << err;
    EXPECT_EQ(sh(std::string(kw == std::string("tif") ? "tifftopnm" : "cat") + " out." + kw + " 2>/dev/null | md5sum"),
              sh("md5sum < peer.ppm"));
  }
  ASSERT_EQ(run("-i pict -o ppm in.pict out8.ppm", &err), 0) << err;
  EXPECT_LE(std::stoi(sh("ppmhist -noheader out8.ppm | wc -l")), 256);
}

TEST_F(Gfx, TargaCodingsAndRefusals) {
  std::string err;
  // A repeat packet 0x83 of the 16-bit pixel 0x7FFF: four white pixels; the rows
  // from the top (descriptor bit 5).
  writeFile(p("runs.tga"), tgaHeader(10, 0, 0, 0, 0, 4, 1, 16, 0x20) + "\x83\xFF\x7F");
  ASSERT_EQ(run("-i tga -o ppm runs.tga runs.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("runs.ppm")), "P6\n4 1\n255\n" + std::string(12, '\xFF'));
  // Bottom-up rows by default; a colour map applied to the indices.
  writeFile(p("map.tga"), tgaHeader(1, 1, 0, 2, 24, 1, 2, 8, 0) + std::string("\x10\x20\x30\x40\x50\x60\x00\x01", 8));
  ASSERT_EQ(run("-i tga -o ppm map.tga map.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("map.ppm")), "P6\n1 2\n255\n\x60\x50\x40\x30\x20\x10");
  const BadFile bad[] = {
      {"type", "tga", tgaHeader(5, 0, 0, 0, 0, 1, 1, 24, 0) + "\1\2\3", 50, ""},
      {"no map", "tga", tgaHeader(1, 0, 0, 0, 0, 1, 1, 8, 0) + "\1", 51, ""},
      {"pixel size", "tga", tgaHeader(2, 0, 0, 0, 0, 1, 1, 12, 0) + "\1\2", 52, ""},
      {"map size", "tga", tgaHeader(1, 1, 16000, 1000, 24, 1, 1, 8, 0) + "\1", 53, ""},
      {"size past its data", "tga", tgaHeader(10, 0, 0, 0, 0, 65535, 65535, 24, 0) + std::string(6000, '\xFF'),
       25609 & 255, ""},
      {"not MacPaint", "mpt", std::string(600, 'x'), 31, ""},
      {"GEM version", "img", std::string("\0\2\0\x08\0\1\0\2\0\0\0\0\0\x08\0\1", 16), 29, ""},
      {"GEM planes", "img", std::string("\0\1\0\x08\0\4\0\2\0\0\0\0\0\x08\0\1", 16), 25610 & 255, ""},
      {"GEM data end", "img", std::string("\0\1\0\x08\0\1\0\2\0\0\0\0\0\x10\0\1\x80\x02\xFF", 19), 10, ""},
      {"GEM header", "img", std::string("\0\1\0\x08", 4), 8, "File Read error"},
  };
  expectRefused(bad);
}

// --- IFF interleaved bitmaps -------------------------------------------------------------

namespace {

std::string iffChunk(const std::string& name, const std::string& data) {
  return name + be32s(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// A form of width 16, one row, the given planes and compression, and its chunks after the header.
std::string ilbm(int planes, int compression, const std::string& chunks) {
  std::string bmhd = std::string("\0\x10\0\1\0\0\0\0", 8) + char(planes) + '\0' + char(compression) + '\0' +
                     std::string("\0\0\1\1\0\x10\0\1", 8);
  const std::string body = "ILBM" + iffChunk("BMHD", bmhd) + chunks;
  return "FORM" + be32s(uint32_t(body.size())) + body;
}

}  // namespace

TEST_F(Gfx, IlbmFromThePeerCodingsAndRefusals) {
  std::string err;
  sh("ppmpat -g2 37 23 | pnmquant 200 2>/dev/null > src.ppm");
  // Hold-and-modify (six planes of 4-bit values) read at full colour: the values
  // scaled to 8 bits as the peer's (kept as they were, the picture was nearly black).
  for (const std::string o : {"", "-compress", "-nocompress", "-hamforce"}) {
    SCOPED_TRACE(o);
    sh("ppmtoilbm " + o + " src.ppm > in.iff 2>/dev/null");
    ASSERT_EQ(run(std::string(o == "-hamforce" ? "-b 24 " : "") + "-i iff -o ppm in.iff out.ppm", &err), 0) << err;
    EXPECT_EQ(sh("md5sum < out.ppm"), sh("ilbmtoppm in.iff 2>/dev/null | pnmdepth 255 | ppmtoppm | md5sum"));
  }
  // Four planes without a colour map: the indices as greys from black to white (they
  // were kept as 0 to 15); ByteRun1's 0x80 is nothing; chunks after the body change
  // nothing.
  const std::string planes = std::string("\x80\0", 2) + std::string("\0\0", 2) + std::string("\0\0", 2) +
                             std::string("\x01\0", 2);  // pixel 0: 1, pixel 7: 8
  writeFile(p("plain.iff"), ilbm(4, 0, iffChunk("BODY", planes) + iffChunk("ANNO", "after")));
  ASSERT_EQ(run("-i iff -o ppm plain.iff plain.ppm", &err), 0) << err;
  const std::string pix = readFile(p("plain.ppm")).substr(12);
  ASSERT_EQ(pix.size(), 48u);
  EXPECT_EQ(pix.substr(0, 3), "\x11\x11\x11");
  EXPECT_EQ(pix.substr(21, 3), "\x88\x88\x88");
  std::string coded;
  for (size_t i = 0; i < planes.size(); i += 2) coded += std::string("\x01", 1) + planes.substr(i, 2) + "\x80";
  writeFile(p("coded.iff"), ilbm(4, 1, iffChunk("BODY", coded)));
  ASSERT_EQ(run("-i iff -o ppm coded.iff coded.ppm", &err), 0) << err;
  EXPECT_EQ(readFile(p("coded.ppm")), readFile(p("plain.ppm")));
  const BadFile bad[] = {
      {"not ILBM", "iff", "FORM" + be32s(4) + "8SVX", 25, ""},
      {"no header", "iff", "FORM" + be32s(12) + "ILBM" + iffChunk("BODY", "ab"), 26, "has no bitmap header"},
      {"no body", "iff", ilbm(4, 0, ""), 27, "has no pixel data"},
      {"compression", "iff", ilbm(4, 2, iffChunk("BODY", planes)), 59, "has an unknown compression"},
      {"planes", "iff", ilbm(24, 0, iffChunk("BODY", planes)), 28, "has large number of planes"},
      {"run past the row", "iff", ilbm(1, 1, iffChunk("BODY", std::string("\x05\1\2\3\4\5\6", 7))), 1, ""},
  };
  expectRefused(bad);
}

// --- Slide show and outline ------------------------------------------------------------

namespace {

struct SlideSpec {
  std::string title;  // empty: no title placeholder
  std::string body;
};

thing* textBox(GE* ge, CvtState* st, const std::string& text) {
  thing* box = makeThing(ge, TEXTBOX, &ge->defAttr);
  CvtAddText(ge, st, box, "Helvetica", 12, 0, 0, int(text.size()), text.c_str());
  calcExtents(ge, box);
  return box;
}

void addPlaceholder(GE* ge, CvtState* st, int kind, const std::string& text) {
  thing* t = makeThing(ge, TEMPLATE, &ge->defAttr);
  auto* d = static_cast<TemplateData*>(t->data);
  d->placeholderKind = kind;
  d->part = textBox(ge, st, text);
  d->area = d->part->extent;
  t->extent = t->bounds = d->part->extent;
  cvtAddToPaintList(ge, t, -1);
}

// With a background, the slides have a master whose background is that fill
// (pattern, kind, foreground, background words).
void writePresentation(const std::string& path, const std::vector<SlideSpec>& slides,
                       const std::array<int32_t, 4>* background = nullptr) {
  GE ge{};
  auto* st = new CvtState;
  mlInit(&ge, st);
  ResetGEstate(&ge);
  ge.docKind = 2;
  if (background) {
    ASSERT_EQ(cvtCreateTemplate(&ge, st), 0);
    std::copy(background->begin(), background->end(), ge.tmpl->masters[0].backgroundWords);
  }
  for (size_t i = 0; i < slides.size(); i++) {
    cvtAppendPage(&ge, st, &ge.defAttr);
    // Something for the slide's picture: without a master the placeholders stay.
    CvtRect(&ge, st, 0, 0, 1000 + 500 * int(i), 1000);
    if (!slides[i].title.empty()) addPlaceholder(&ge, st, 1, slides[i].title);
    if (!slides[i].body.empty()) addPlaceholder(&ge, st, 2, slides[i].body);
  }
  writeAndFree(&ge, st, path);
}

}  // namespace

TEST_F(Gfx, SlideShowFilesAndLinks) {
  writePresentation(p("show.kg"), {{"First & <best>", "A\n\tB\nC"}, {"", "Only body"}, {"Third", ""}});
  std::string err;
  ASSERT_EQ(run("-o html1 -z 20 show.kg site", &err), 0) << err;
  for (const char* f : {"index.html", "txtindex.html", "gfx001.html", "gfx002.html", "gfx003.html", "txt001.html",
                        "txt002.html", "txt003.html", "image001.gif", "image002.gif", "image003.gif", "gfx_one.gif",
                        "gfx_prev.gif", "gfx_text.gif", "gfx_next.gif", "gfx_last.gif"})
    EXPECT_TRUE(exists(p("site/") + f)) << f;
  EXPECT_EQ(sh("identify -format '%m ' site/image002.gif"), "GIF ");
  const std::string t1 = readFile(p("site/txt001.html")), t2 = readFile(p("site/txt002.html")),
                    g3 = readFile(p("site/gfx003.html")), index = readFile(p("site/index.html"));
  EXPECT_NE(t1.find("<TITLE>First &amp; &lt;best&gt;</TITLE>"), std::string::npos);
  EXPECT_NE(t1.find("<UL><LI>A<UL><LI>B</UL><LI>C</UL>"), std::string::npos);
  EXPECT_NE(t1.find("<A HREF=\"./txtindex.html\">Previous"), std::string::npos);
  EXPECT_NE(t1.find("No notes for slide 1"), std::string::npos);
  EXPECT_NE(t2.find("<A HREF=\"./gfx002.html\">Picture version"), std::string::npos);
  EXPECT_NE(t2.find("<A HREF=\"./txt001.html\">Previous"), std::string::npos);
  EXPECT_NE(g3.find("<A HREF=\"./index.html\"><IMG SRC=\"gfx_next.gif\""), std::string::npos);
  EXPECT_NE(g3.find("<IMG SRC=\"./image003.gif\""), std::string::npos);
  EXPECT_NE(index.find(" <H2>Table of Contents</H2>\n"), std::string::npos);
  EXPECT_NE(index.find(" <A HREF=\"gfx002.html\"><H3>Slide 2</H3></A>\n"), std::string::npos);
  EXPECT_NE(readFile(p("site/txtindex.html")).find(" <A HREF=\"txt002.html\"><H3>Slide 2</H3></A>\n"),
            std::string::npos);
  // The pages from our templates are clean; the index pages' fixed text has the
  // old tags (no document type, CENTER), so only errors count there.
  for (const char* f : {"gfx001.html", "txt001.html", "txt002.html", "gfx003.html"})
    EXPECT_EQ(sh(std::string("tidy -e -q site/") + f + " 2>&1"), "") << f;
  for (const char* f : {"index.html", "txtindex.html"})
    EXPECT_EQ(sh(std::string("tidy -e -q --show-warnings no site/") + f + " 2>&1"), "") << f;

  // One slide: no table of contents, one entry; JPEG pictures with html2.
  writePresentation(p("one.kg"), {{"Alone", ""}});
  ASSERT_EQ(run("-o html2 -z 20 one.kg one", &err), 0) << err;
  const std::string oneIndex = readFile(p("one/index.html"));
  EXPECT_EQ(oneIndex.find("Table of Contents"), std::string::npos);
  EXPECT_NE(oneIndex.find("gfx001.html\"><H3>Alone</H3>"), std::string::npos);
  EXPECT_EQ(sh("identify -format '%m' one/image001.jpg"), "JPEG");
}

// A slide is its master's background where it draws nothing: white for a white
// background, in the slide show's GIF (no transparent page) and in the PNG made
// from that GIF.
TEST_F(Gfx, SlidePicturesShowTheMastersBackground) {
  const std::array<int32_t, 4> white{1000, 5, 2, 0};  // solid, colour 2 (white)
  writePresentation(p("show.kg"), {{"Title", "Body"}}, &white);
  std::string err;
  ASSERT_EQ(run("-o html -z 20 show.kg site", &err), 0) << err;
  EXPECT_EQ(sh("giftopnm -verbose site/image001.gif 2>&1 >/dev/null | grep -c 'no transparency'"), "1\n");
  ASSERT_EQ(run("site/image001.gif slide.png", &err), 0) << err;
  // The last row and column, far from the drawn rectangle and the texts, are the
  // page's white (drawn white is 254, apart from the raster's untouched 255).
  for (const char* edge : {"-top=-1 -height=1", "-left=-1 -width=1"})
    EXPECT_GE(std::atoi(sh(std::string("pngtopnm slide.png | pamcut ") + edge + " | pamsumm -min -brief").c_str()), 254)
        << edge;
}

TEST_F(Gfx, SlideShowTemplatesAreCheckedBeforeAnyFile) {
  writePresentation(p("show.kg"), {{"T", "B"}});
  sh("mkdir tpl; cp " + kSuite + "/text.tpl tpl/");
  struct Case {
    std::string name, image;
    int status;
    std::string message;
  };
  for (const Case& k : std::vector<Case>{
           {"stray", "<P>100%d</P><**HEAD***%s**HEAD***>", 25608 & 255, "Error processing template file"},
           {"no close", "<**TITLE**%s", 25608 & 255, "Error processing template file"},
           {"two markers", "<**TITLE**%s %s**TITLE**>", 25608 & 255, "Error processing template file"},
           {"no marker", "<**TITLE**none**TITLE**>", 25608 & 255, "Error processing template file"},
           {"lower case", "<**title**[%s]**TITLE**> 50%%", 0, ""},
       }) {
    writeFile(p("tpl/image.tpl"), k.image);
    sh("rm -rf out");
    std::string err;
    EXPECT_EQ(run("-T tpl -o html1 -z 20 show.kg out", &err), k.status) << k.name;
    EXPECT_NE(err.find(k.message), std::string::npos) << k.name << err;
    if (k.status) {
      EXPECT_FALSE(exists(p("out"))) << k.name;
    } else {
      EXPECT_EQ(readFile(p("out/gfx001.html")), "[T] 50%");
    }
  }
}

TEST_F(Gfx, Outline) {
  writePresentation(p("two.kg"), {{"Skipped", "Not this"}, {"Second", "A\nB\rC"}});
  std::string err;
  ASSERT_EQ(run("-o outl two.kg two.txt", &err), 0) << err;
  EXPECT_EQ(readFile(p("two.txt")), "Second\n\tA\n\tB\n\t\tC\n");
  writePresentation(p("one.kg"), {{"Only", ""}});
  ASSERT_EQ(run("-o outl one.kg one.txt", &err), 0) << err;
  EXPECT_EQ(readFile(p("one.txt")), "Only\n");
}

// --- Snapshot and test menu ------------------------------------------------------------

namespace {

// A window of four colours on a display of the test's own (windows of tests running
// beside it would cover the screen it grabs, and their pointers move its own), and
// gfxconv started beside it; the pointer is driven with xdotool once gfxconv holds
// the pointer grab.
class Snap : public Gfx {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    if (const char* d = std::getenv("DISPLAY")) before = d;
    setenv("DISPLAY", server.display().c_str(), 1);
    Gfx::SetUp();
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = BlackPixel(display, screen);
    a.event_mask = ExposureMask;
    window = XCreateWindow(display, RootWindow(display, screen), 40, 40, 300, 200, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XMapRaised(display, window);
    XEvent e;
    XWindowEvent(display, window, ExposureMask, &e);
    GC gc = XCreateGC(display, window, 0, nullptr);
    const unsigned long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; i++) {
      XSetForeground(display, gc, colours[i]);
      XFillRectangle(display, window, gc, (i % 2) * 150, (i / 2) * 100, 150, 100);
    }
    XFreeGC(display, gc);
    XSync(display, False);
  }
  void TearDown() override {
    if (display) {
      XDestroyWindow(display, window);
      XCloseDisplay(display);
    }
    // The tests after these use the display they were given.
    if (before.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", before.c_str(), 1);
    Gfx::TearDown();
  }
  std::string before;
  pid_t start(const std::string& args) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl("/bin/sh", "sh", "-c", (kBin + " -s " + kSuite + " " + args + " 2>stderr.txt").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // The serial of the cursor shown now.
  unsigned long cursorSerial() {
    XFixesCursorImage* c = XFixesGetCursorImage(display);
    const unsigned long serial = c ? c->cursor_serial : 0;
    if (c) XFree(c);
    return serial;
  }
  // Waits until the pick's cursor is shown (gfxconv holds the pointer grab); the
  // cursor is watched, never grabbed, so the pick's own grab cannot be refused.
  bool pointerTaken(unsigned long before) {
    for (int i = 0; i < 20000; i++) {
      if (cursorSerial() != before) return true;
      usleep(500);
    }
    return false;
  }
  int finish(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string screenArea(int x, int y, int w, int h) {
    return sh("xwd -root -silent | xwdtopnm 2>/dev/null | pamcut " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string(w) + " " + std::to_string(h) + " | ppmtoppm | md5sum");
  }
  kvtesting::PrivateXServer server;
  Display* display = nullptr;
  Window window = 0;
};

}  // namespace

TEST_F(Snap, FixedBoxDragAndBareClick) {
  const unsigned long plain = cursorSerial();
  const pid_t fixed = start("grab.png -i snap -o png -w 100 -h 50");
  ASSERT_TRUE(pointerTaken(plain));
  sh("xdotool mousemove 170 120 click 1");
  ASSERT_EQ(finish(fixed), 0) << readFile(p("stderr.txt"));
  EXPECT_EQ(sh("pngtopnm grab.png | ppmtoppm | md5sum"), screenArea(170, 120, 100, 50));

  // Dragged from the lower right to the upper left.
  const pid_t drag = start("drag.png -i snap -o png");
  ASSERT_TRUE(pointerTaken(plain));
  sh("xdotool mousemove 260 200 mousedown 1 mousemove 230 180 mousemove 150 110 mouseup 1");
  ASSERT_EQ(finish(drag), 0) << readFile(p("stderr.txt"));
  EXPECT_EQ(sh("identify -format '%wx%h' drag.png"), "110x90");
  EXPECT_EQ(sh("pngtopnm drag.png | ppmtoppm | md5sum"), screenArea(150, 110, 110, 90));

  // A click without motion picks nothing.
  const pid_t bare = start("none.png -i snap -o png");
  ASSERT_TRUE(pointerTaken(plain));
  sh("xdotool mousemove 100 100 click 1");
  EXPECT_EQ(finish(bare), 25604 & 255);
  EXPECT_FALSE(exists(p("none.png")));
}

TEST_F(Gfx, TestMenuFromStandardInput) {
  writeFile(p("menu.txt"), "x\n3\n1\n2\n0 0\n1000 1000\n6\n0 0 2000 1000\nn\n4\n500 500 300\nn\n2\n0 0 100 100\nq\n");
  std::string err;
  ASSERT_EQ(run("-i int -o kg menu menu.kg < menu.txt", &err), 0) << err;
  const std::string out = readFile(p("stdout.txt"));
  EXPECT_NE(out.find("\nInvalid choice, try again\n"), std::string::npos);
  EXPECT_NE(out.find("Must have at least 2 points\n"), std::string::npos);
  const std::string doc = readFile(p("menu.kg"));
  for (const char* kind : {".POL AT (0,0)\n PNTS (0,0)(1000,1000)", ".RECT AT (0,0)", ".ELL AT (200,200)", ".LINE"}) EXPECT_NE(doc.find(kind), std::string::npos) << kind;
  // The end of the input ends the menu.
  writeFile(p("short.txt"), "2\n0 0 10 10\n");
  EXPECT_EQ(run("-i int -o kg short short.kg < short.txt", &err), 0) << err;
}

TEST_F(Gfx, FontServerNamedWithoutServerChangesNothing) {
  // A font-server directory whose configuration names a real catalogue, and a
  // server name no server answers to (Debian runs none).
  sh("mkdir -p ferrite/fs && printf 'catalogue = /usr/share/fonts/X11/75dpi\\n' > ferrite/fs/config");
  writeDrawing(p("d.kg"), 500, 500, 3000, 2000);
  std::string err;
  ASSERT_EQ(run("-z 40 d.kg plain.gif", &err), 0) << err;
  ASSERT_EQ(run("-G ferrite -S unix/:7999 -z 40 d.kg served.gif", &err), 0) << err;
  EXPECT_EQ(readFile(p("served.gif")), readFile(p("plain.gif")));
  ASSERT_EQ(run("-G nowhere -S unix/:7999 -z 40 d.kg none.gif", &err), 0) << err;
  EXPECT_EQ(readFile(p("none.gif")), readFile(p("plain.gif")));
}

namespace {

// A drawing of one text box in the family, at 24 points.
void writeTextDrawing(const std::string& path, const char* family, const std::string& text) {
  GE ge{};
  auto* st = new CvtState;
  mlInit(&ge, st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, st, &ge.defAttr);
  CvtRect(&ge, st, 0, 0, 4000, 1500);
  thing* box = makeThing(&ge, TEXTBOX, &ge.defAttr);
  CvtAddText(&ge, st, box, family, 24, 0, 0, int(text.size()), text.c_str());
  calcExtents(&ge, box);
  cvtAddToPaintList(&ge, box, -1);
  writeAndFree(&ge, st, path);
}

// The width the text box of a .kg gets (its T_PNTS's third point), or -1.
int textBoxWidth(const std::string& kg) {
  const size_t at = kg.find(" T_PNTS ");
  int x[3] = {-1, -1, -1}, y[3];
  if (at == std::string::npos ||
      std::sscanf(kg.c_str() + at, " T_PNTS (%d,%d)(%d,%d)(%d,%d)", &x[0], &y[0], &x[1], &y[1], &x[2], &y[2]) != 6)
    return -1;
  return x[2];
}

}  // namespace

class GfxFontServer : public Gfx {
 protected:
  void SetUp() override {
    Gfx::SetUp();
    // The server's font: the 24-pixel Charter of xfonts-75dpi as BDF; the catalogue
    // names it scalable, so the X server loads the same name by scaling its bitmaps.
    sh("zcat /usr/share/fonts/X11/75dpi/charR24.pcf.gz > c.pcf && pcf2bdf -o charter.bdf c.pcf");
    sh("mkdir -p ferrite/fs cat && printf 'catalogue = " + dir + "/cat\\n' > ferrite/fs/config");
    writeFile(p("cat/fonts.dir"), "1\ncharR24.bdf -bitstream-charter-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
    writeTextDrawing(p("t.kg"), "Charter", "Hamburgefonts");
  }
  // The converter's run with the server, in both output forms; its stderr in err.
  int runWith(const TestFontServer& server, const std::string& out, std::string* err) {
    const std::string served = "-G ferrite -S " + server.name();
    const int s = run(served + " -z 50 t.kg " + out + ".gif", err);
    return s ? s : run(served + " -o kg t.kg " + out + ".kg", err);
  }
};

TEST_F(GfxFontServer, MeasuresAndDrawsTheServersFont) {
  TestFontServer server("serve", p("charter.bdf"));
  ASSERT_GT(server.port, 0);
  std::string err;
  ASSERT_EQ(run("-o kg t.kg plain.kg", &err), 0) << err;
  ASSERT_EQ(runWith(server, "served", &err), 0) << err;
  // The advances are the BDF's widths in thousandths of an em (times 3.6, cut),
  // at 24 points in thousandths of an inch; a character's rounding may move the
  // box by one.
  const int widths[] = {18, 13, 21, 13, 14, 10, 13, 12, 8, 13, 14, 8, 10};  // "Hamburgefonts"
  double want = 0;
  for (int w : widths) want += int(w * 3.6f) * 24 / 72.0;
  const int got = textBoxWidth(readFile(p("served.kg")));
  EXPECT_NEAR(got, want, 13.0);
  EXPECT_NE(got, textBoxWidth(readFile(p("plain.kg"))));
  // The catalogue's font only while the server answers: a name nobody serves.
  ASSERT_EQ(run("-G ferrite -S tcp/127.0.0.1:1 -o kg t.kg none.kg", &err), 0) << err;
  EXPECT_NE(err.find("Cannot connect to the font server tcp/127.0.0.1:1"), std::string::npos) << err;
  EXPECT_EQ(readFile(p("none.kg")), readFile(p("plain.kg")));
}

// A served font has no outlines a printer knows: the EPS output sets it as a Type 3
// font of the server's glyph bitmaps, one character procedure per code used, which
// Ghostscript draws.
TEST_F(GfxFontServer, EpsSetsAServedFontAsAType3Font) {
  TestFontServer server("serve", p("charter.bdf"));
  ASSERT_GT(server.port, 0);
  std::string err;
  ASSERT_EQ(run("-G ferrite -S " + server.name() + " -o eps t.kg served.eps", &err), 0) << err;
  const std::string eps = readFile(p("served.eps"));
  const size_t type3 = eps.find(" /FontType 3 def");
  ASSERT_NE(type3, std::string::npos);
  // "Hamburgefonts": thirteen distinct codes, each in the encoding and with its data.
  for (char c : std::string("Hamburgefonts")) {
    const std::string code = std::to_string(int(static_cast<unsigned char>(c)));
    EXPECT_NE(eps.find(" dup " + code + " /c" + code + " put", type3), std::string::npos) << c;
    EXPECT_NE(eps.find("  /c" + code + " [", type3), std::string::npos) << c;
  }
  EXPECT_NE(eps.find("  /CharData 14 dict def", type3), std::string::npos);
  EXPECT_NE(eps.find(" exch definefont pop", type3), std::string::npos);
  // The glyph of 'H' is the BDF's rows, as the server gave them.
  const std::string bdf = readFile(p("charter.bdf"));
  const size_t h = bdf.find("ENCODING 72\n"), rows = bdf.find("BITMAP\n", h), end = bdf.find("ENDCHAR", rows);
  ASSERT_NE(h, std::string::npos);
  std::string hex;
  for (size_t at = rows + 7; at < end; at = bdf.find('\n', at) + 1) hex += bdf.substr(at, bdf.find('\n', at) - at);
  for (char& c : hex) c = char(std::tolower(static_cast<unsigned char>(c)));
  const size_t glyph = eps.find("  /c72 [", type3), open = eps.find("  <", glyph), close = eps.find('>', open);
  std::string written = eps.substr(open + 3, close - open - 3);
  written.erase(std::remove_if(written.begin(), written.end(), [](char c) { return c == '\n' || c == ' '; }),
                written.end());
  EXPECT_EQ(written, hex);
  // Ghostscript draws it: the page has ink.
  EXPECT_EQ(sh("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=pgmraw -sOutputFile=served.pgm served.eps "
               ">/dev/null 2>&1; echo $?"),
            "0\n");
  const std::string mean = sh("pamsumm -min -brief served.pgm 2>/dev/null");
  ASSERT_FALSE(mean.empty());
  EXPECT_LT(std::stod(mean), 128.0) << "no dark pixel";
}

TEST_F(GfxFontServer, ABrokenServerIsLeftAndTheConversionGoesOn) {
  std::string err;
  ASSERT_EQ(run("-o kg t.kg plain.kg", &err), 0) << err;
  struct Case {
    const char* mode;
    const char* message;
  };
  for (const Case& c : {Case{"close", "Lost the connection to the font server"},
                        Case{"garbage", "Lost the connection to the font server"},
                        Case{"badsetup", "Cannot connect to the font server"}}) {
    TestFontServer server(c.mode, p("charter.bdf"));
    ASSERT_GT(server.port, 0) << c.mode;
    EXPECT_EQ(runWith(server, c.mode, &err), 0) << c.mode << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.mode << err;
    EXPECT_EQ(readFile(p(c.mode + std::string(".kg"))), readFile(p("plain.kg"))) << c.mode;
  }
}

TEST_F(Gfx, RawBitmapRows) {
  struct Case {
    int width, rows;
    size_t bytes;
    int status;
    std::string data;  // the DATA line the suite bitmap gets
  };
  for (const Case& k : std::vector<Case>{{17, 2, 8, 0, "0102030405060708"},
                                         {16, 2, 4, 0, "01020304"},
                                         {1, 1, 2, 0, "0102"},
                                         {17, 2, 7, 2, ""}}) {
    std::string bytes;
    for (size_t i = 0; i < k.bytes; i++) bytes.push_back(char(i + 1));
    writeFile(p("in.raw"), bytes);
    std::string err;
    const std::string size = "-w " + std::to_string(k.width) + " -h " + std::to_string(k.rows);
    EXPECT_EQ(run(size + " -i raw -o im in.raw out.im", &err), k.status) << k.width;
    if (!k.status) {
      EXPECT_NE(readFile(p("out.im")).find("DATA\n" + k.data + "\n"), std::string::npos) << k.width;
    }
    std::remove(p("out.im").c_str());
  }
  EXPECT_EQ(run("-i raw -o im in.raw out.im"), 1);  // no -w and -h
}

namespace {
std::vector<thing*> members(thing* group) {
  auto* g = static_cast<GroupData*>(group->data);
  return std::vector<thing*>(g->members, g->members + g->count);
}
}  // namespace

TEST(GfxMaster, BackgroundMasterGroupAndPlaceholders) {
  struct Case {
    uint32_t pageFlags, masterFlags;
    bool background, masterGroup;
  };
  // 0x01 hide master items, 0x02 no background, 0x04 the page's own background.
  for (const Case& k : std::vector<Case>{{0, 0, true, true},
                                         {0, 0x02, false, true},
                                         {0x04, 0x02, true, true},
                                         {0x04 | 0x02, 0, false, true},
                                         {0x04 | 0x02 | 0x01, 0, false, false}}) {
    GE ge{};
    auto* run = new GfxRun{&ge, {}, {}, {}};
    mlInit(&ge, &run->in.cvt);
    ResetGEstate(&ge);
    cvtAppendPage(&ge, &run->in.cvt, &ge.defAttr);
    ASSERT_EQ(cvtCreateTemplate(&ge, &run->in.cvt), 0);
    Page& master = ge.tmpl->masters[0];
    master.pageFlags = k.masterFlags;
    Page& page = ge.pages[0];
    page.pageFlags = k.pageFlags;
    page.backgroundWords[2] = 7;
    master.backgroundWords[2] = 9;
    addPlaceholder(&ge, &run->in.cvt, 1, "Title");
    thing* content = static_cast<TemplateData*>(members(&page.group)[0]->data)->part;
    addMasterItems(&ge, &run->in);
    auto* g = static_cast<GroupData*>(page.group.data);
    ASSERT_EQ(g->count, 3);
    EXPECT_EQ(g->members[0] != nullptr, k.background) << k.pageFlags << "/" << k.masterFlags;
    if (g->members[0]) {
      EXPECT_EQ(g->members[0]->kind, RECTANGLE);
      // Its closed outline is the printable area, so that it is painted.
      ASSERT_EQ(g->members[0]->npaths, 1);
      const path& outline = g->members[0]->paths[0];
      const Extent& e = g->members[0]->extent;
      ASSERT_EQ(outline.npts, 5);
      EXPECT_EQ(outline.pts[0].x, e.left);
      EXPECT_EQ(outline.pts[0].y, e.top);
      EXPECT_EQ(outline.pts[2].x, e.right);
      EXPECT_EQ(outline.pts[2].y, e.bottom);
      EXPECT_EQ(g->members[0]->attr.w[TA_FILL_FG], (k.pageFlags & 0x04) ? 7 : 9);
      const GePrintInfo* pr = grGetPrint(&ge);
      EXPECT_EQ(g->members[0]->extent.left, pr->pageX + pr->margins[0]);
      EXPECT_EQ(g->members[0]->extent.bottom, pr->pageY + pr->pageHeight - pr->margins[3]);
    }
    EXPECT_EQ(g->members[1] == &master.group, k.masterGroup);
    // The placeholder gives way to its content.
    EXPECT_EQ(g->members[2], content);
    g->members[1] = nullptr;  // the master's group belongs to the master
    mlCleanupCvt(&ge, &run->in.cvt);
    mlFreeDocument(&ge);
    delete run;
  }
}

// --- Pictures inside drawings -----------------------------------------------------

namespace {

// An inset of the drawing: its reference (1 linked, 2 embedded) and document type,
// its rectangle in mils, and whether its picture is drawn.
struct InsetCase {
  const char* what;
  int kind, docType;
  Extent area;
  bool picture;
};

// A drawing of a frame around the insets, the embedded ones holding the HEX text,
// the linked ones the path.
std::string insetDrawing(const std::vector<InsetCase>& insets, const std::string& linked, const std::string& hex) {
  std::string head = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n", body;
  int links = 0, embeds = 0;
  for (const InsetCase& c : insets) {
    const Extent& a = c.area;
    const int index = c.kind == 1 ? links++ : embeds++;
    body += ".INS AT (" + std::to_string(a.left) + "," + std::to_string(a.top) + ")\n INS_AREA <" +
            std::to_string(a.left) + " " + std::to_string(a.top) + " " + std::to_string(a.right) + " " +
            std::to_string(a.bottom) + ">\n INS_REF <" + std::to_string(c.kind) + " " + std::to_string(index) +
            " 0 " + std::to_string(c.docType) + " 0 \"\" \"\" 2 0 0 7 0 \"\">\n";
  }
  for (int i = 0; i < links; i++) head += "*LINK " + linked + "\n";
  for (int i = 0; i < embeds; i++) head += hex;
  return head + "\nPICTURE\n.RECT AT (0,0)\n PNTS (0,0)(5000,0)(5000,2000)(0,2000)(0,0)\n" + body +
         "END PICTURE\n*END GRAPHICS\n";
}

std::string hexOf(const std::string& data) {
  char* text = nullptr;
  int length = 0;
  if (HEXBinToHexBuffer(0, data.data(), int(data.size()), &text, &length) != 0) return "";
  std::string out(text, size_t(length));
  TaskFree(0, text);
  return out;
}

int px(int mils) { return int(mils * 75 / 1000.0 + 0.5); }

}  // namespace

// A GIF of netpbm's embedded as HEX text and linked as a file, drawn at 75 dpi:
// each inset's rectangle holds the picture scaled to it (against pamscale of the
// source); types without a reader leave only the frame; the temporary file of the
// embedded picture is gone afterwards; a temporary directory that cannot be
// written leaves the embedded inset empty and the conversion goes on.
TEST_F(Gfx, InsetPicturesAreDrawnScaledIntoTheirRectangles) {
  sh("ppmpat -g3 -color=rgb:ff/00/00,rgb:00/00/ff,rgb:ff/ff/00 40 30 | pamtogif > pic.gif 2>/dev/null");
  const std::string gif = readFile(p("pic.gif"));
  ASSERT_GT(gif.size(), 100u);
  const std::vector<InsetCase> insets = {
      {"embedded GIF", 2, 66, {500, 500, 1300, 1100}, true},
      {"linked GIF", 1, 66, {1500, 300, 2700, 1600}, true},
      {"linked, type 81", 1, 81, {2900, 500, 3700, 1100}, false},
      {"linked, type 85", 1, 85, {3900, 500, 4700, 1100}, false},
  };
  writeFile(p("d.kg"), insetDrawing(insets, p("pic.gif"), hexOf(gif)));
  mkdir(p("tmp").c_str(), 0700);
  std::string err;
  ASSERT_EQ(run("-t " + p("tmp") + " -o ppm -z 75 d.kg out.ppm", &err), 0) << err;
  EXPECT_EQ(sh("ls -A tmp"), "");
  EXPECT_EQ(sh("pamfile out.ppm"), "out.ppm:\tPPM raw, 376 by 151  maxval 255\n");
  // Inside the frame, away from its pixels.
  auto inside = [&](const std::string& file, const Extent& a, int left, int top) {
    const int w = px(a.right - a.left), h = px(a.bottom - a.top);
    return "pamcut -left " + std::to_string(left + 3) + " -top " + std::to_string(top + 3) + " -width " +
           std::to_string(w - 6) + " -height " + std::to_string(h - 6) + " " + file;
  };
  auto check = [&](const std::string& out, bool embeddedDrawn) {
    for (const InsetCase& c : insets) {
      SCOPED_TRACE(c.what);
      const Extent& a = c.area;
      const std::string cut = inside(out, a, px(a.left), px(a.top));
      if (c.picture && (c.kind == 1 || embeddedDrawn)) {
        sh("giftopnm pic.gif | pamscale -xsize " + std::to_string(px(a.right - a.left)) + " -ysize " +
           std::to_string(px(a.bottom - a.top)) + " > scaled.ppm");
        sh(cut + " > got.ppm; " + inside("scaled.ppm", a, 0, 0) + " > want.ppm");
        const double diff = std::atof(sh("pamarith -difference got.ppm want.ppm | pamsumm -mean -brief").c_str());
        EXPECT_LT(diff, 8.0);
      } else {
        EXPECT_EQ(sh(cut + " | pamsumm -min -brief"), "255\n");
      }
      // The frame is drawn in every case.
      EXPECT_LT(std::atoi(sh("pamcut -left " + std::to_string(px(a.left)) + " -top " + std::to_string(px(a.top)) +
                             " -width 1 -height 10 " + out + " | pamsumm -max -brief").c_str()),
                64);
    }
  };
  check("out.ppm", true);
  ASSERT_EQ(run("-t " + p("missing") + " -o ppm -z 75 d.kg out2.ppm", &err), 0) << err;
  check("out2.ppm", false);
}

// A native drawing that links itself: the pictures inside pictures stop.
TEST_F(Gfx, InsetLinkingItsOwnDrawingEnds) {
  writeFile(p("self.kg"), insetDrawing({{"itself", 1, 201, {500, 500, 2500, 1500}, true}}, p("self.kg"), ""));
  std::string err;
  EXPECT_EQ(run("-o ppm -z 75 self.kg out.ppm", &err), 0) << err;
  EXPECT_EQ(sh("pamfile out.ppm"), "out.ppm:\tPPM raw, 376 by 151  maxval 255\n");
}

TEST(GfxInset, NativeDocumentTypes) {
  for (int t : {0, 35, 150, 200, 201, 203, 204, 205, 206, 207, 211, 212, 213, 215, 217, 218})
    EXPECT_TRUE(KvDocTypeIsNative(t)) << t;
  for (int t : {-1, 1, 66, 202, 208, 209, 210, 214, 216, 219, 220}) EXPECT_FALSE(KvDocTypeIsNative(t)) << t;
}

TEST(GfxInset, AccessOfAFile) {
  char dir[] = "/tmp/gfxaccessXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/f", missing = std::string(dir) + "/none";
  std::ofstream(file) << "x";
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  int mode = 0, group = -1, other = -1, exists = -1;
  EXPECT_EQ(AFGetAccessInfo(file.c_str(), &mode, &group, &other, &exists), 0);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(group, 1);  // group may read
  EXPECT_EQ(other, 0);
  EXPECT_EQ(mode, access(file.c_str(), W_OK) == 0 ? 0 : 1);
  mode = 1;
  EXPECT_EQ(AFGetAccessInfo(file.c_str(), &mode, &group, &other, &exists), 0);
  ASSERT_EQ(chmod(file.c_str(), 0664), 0);
  mode = 0;
  EXPECT_EQ(AFGetAccessInfo(file.c_str(), &mode, &group, &other, &exists), 0);
  EXPECT_EQ(group, 2);
  EXPECT_EQ(other, 1);  // others may read
  // A missing file: the creation mask's bits.
  const mode_t saved = umask(027);
  mode = 0;
  EXPECT_EQ(AFGetAccessInfo(missing.c_str(), &mode, &group, &other, &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(group, 1);
  EXPECT_EQ(other, 0);
  umask(0);
  mode = 0;
  AFGetAccessInfo(missing.c_str(), &mode, &group, &other, &exists);
  EXPECT_EQ(group, 2);
  EXPECT_EQ(other, 2);
  umask(saved);
  mode = 1;  // must be readable
  EXPECT_EQ(AFGetAccessInfo(missing.c_str(), &mode, &group, &other, &exists), 10254);
  std::system(("rm -rf " + std::string(dir)).c_str());
}
