// Fill patterns read from pictures netpbm and ImageMagick make, defined under a name,
// undone, and edited by a stand-in pixel editor that the pattern waits for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "gedoc.h"
#include "gefills.h"
#include "gehooks.h"
#include "geshell.h"
#include "kvlinks.h"

namespace {

namespace fs = std::filesystem;

// The pixels a netpbm program prints in the plain form, as red, green and blue.
std::vector<int> plainPixels(const std::string& command, int* width, int* height) {
  std::vector<int> rgb;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return rgb;
  char magic[3] = "";
  int max = 1;
  if (std::fscanf(pipe, "%2s %d %d", magic, width, height) == 3 &&
      (std::string(magic) == "P1" || std::fscanf(pipe, "%d", &max) == 1)) {
    if (std::string(magic) == "P1") {
      for (int c; int(rgb.size()) < *width * *height * 3 && (c = std::fgetc(pipe)) != EOF;)
        if (c == '0' || c == '1') rgb.insert(rgb.end(), 3, c == '1' ? 0 : 255);
    } else {
      for (int v; int(rgb.size()) < *width * *height * 3 && std::fscanf(pipe, "%d", &v) == 1;) rgb.push_back(v * 255 / max);
    }
  }
  pclose(pipe);
  return rgb;
}

std::vector<int> notices;
void recordNotice(GE*, int code, void*) { notices.push_back(code); }

class FillPatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gefillpat" + std::to_string(getpid()));
    fs::create_directories(dir);
    ge = grMainInit(0, 1, 1);
    reInitGe(ge);
    saved = geHooks();
    GeEditorHooks hooks = saved;
    hooks.gePokeDialogs = recordNotice;
    geInstallHooks(hooks);
    notices.clear();
  }
  void TearDown() override {
    KvSetProgramPath(110, "");
    if (hadTmpdir) setenv("TMPDIR", savedTmpdir.c_str(), 1);
    else unsetenv("TMPDIR");
    geInstallHooks(saved);
    grFreeGraphic(ge);
    fs::remove_all(dir);
  }
  // The folder the temporary documents to edit go to, made TMPDIR until the test ends.
  fs::path editFolder() {
    const fs::path temp = dir / "temp";
    fs::create_directories(temp);
    setenv("TMPDIR", temp.c_str(), 1);
    return temp;
  }
  // The pixel editor's stand-in: a shell script of the body, given the editor's words.
  void standInEditor(const std::string& body) {
    const std::string script = (dir / "editor.sh").string();
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    KvSetProgramPath(110, script.c_str());
  }
  std::string made(const std::string& name, const std::string& command) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(std::system(("(" + command + ") > " + path + " 2>/dev/null").c_str()), 0) << command;
    return path;
  }
  // The pattern's pixels as red, green and blue (a set bit is black).
  std::vector<int> patternPixels(int index) {
    const GeNamedFill& f = ge->fills[index];
    std::vector<int> rgb;
    for (int y = 0; y < f.height; y++)
      for (int x = 0; x < f.width; x++) {
        if (f.depth <= 0) {
          rgb.insert(rgb.end(), 3, (f.rows[y][x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255);
          continue;
        }
        const NamedColor& e = ge->cmaps[f.cmapNumber].entries[f.rows[y][x]];
        rgb.insert(rgb.end(), {255 - std::min(255, e.cyan + e.black), 255 - std::min(255, e.magenta + e.black),
                               255 - std::min(255, e.yellow + e.black)});
      }
    return rgb;
  }
  fs::path dir;
  GE* ge = nullptr;
  GeEditorHooks saved{};
  const bool hadTmpdir = std::getenv("TMPDIR") != nullptr;
  const std::string savedTmpdir = hadTmpdir ? std::getenv("TMPDIR") : "";
};

TEST_F(FillPatternTest, PatternsReadToThePixelsNetpbmShows) {
  const std::string pbm = made("text.pbm", "pbmtext -builtin bdf 'Fy'");
  const std::string png = made("quant.png", "ppmpat -gingham2 13 7 | pnmquant 4 | pnmtopng");
  const std::string mono = made("mono.png", "convert -size 11x3 xc:white -fill black -draw 'point 0,0' -draw 'point 10,2' png:-");
  const struct {
    std::string path, shown;
    int keepColour, depth;
  } cases[] = {{pbm, "pnmtoplainpnm " + pbm, 0, 0},
               {png, "pngtopnm -plain " + png, 1, 8},
               {mono, "pngtopnm " + mono + " | ppmtopgm | pgmtopbm -threshold | pnmtoplainpnm", 0, 0}};
  int n = 0;
  for (const auto& c : cases) {
    int w = 0, h = 0;
    const std::vector<int> want = plainPixels(c.shown, &w, &h);
    ASSERT_GT(w, 0) << c.shown;
    const std::string name = "Pattern" + std::to_string(n++);
    int index = -1;
    ASSERT_EQ(setFillName(ge, &index, name.c_str(), int(name.size()), c.path.c_str(), c.keepColour, 0), 1) << c.path;
    ASSERT_EQ(index, ge->fillCount - 1);
    const GeNamedFill& f = ge->fills[index];
    EXPECT_STREQ(f.name, name.c_str());
    ASSERT_EQ(f.width, w);
    ASSERT_EQ(f.height, h);
    EXPECT_EQ(f.depth, c.depth) << c.path;
    EXPECT_EQ(patternPixels(index), want) << c.path;
  }
  EXPECT_EQ(ge->undoKind, 28);
  EXPECT_NE(std::find(notices.begin(), notices.end(), 10213), notices.end());
}

TEST_F(FillPatternTest, NamesFilesColourAndUndo) {
  const std::string png = made("quant.png", "ppmpat -gingham2 9 6 | pnmquant 4 | pnmtopng");
  int index = -1;
  // An 8-bit picture without keep colour is dithered to one bit and takes no map.
  ASSERT_EQ(setFillName(ge, &index, "Grey", 4, png.c_str(), 0, 0), 1);
  EXPECT_EQ(ge->fills[index].depth, 0);
  EXPECT_EQ(ge->fills[index].cmapNumber, 0);
  const int first = index;
  // A taken name gives the existing index; no file, or a missing one, makes nothing.
  EXPECT_EQ(setFillName(ge, &index, "Grey", 4, png.c_str(), 1, 0), 0);
  EXPECT_EQ(index, first);
  EXPECT_EQ(setFillName(ge, &index, "None", 4, nullptr, 0, 0), 0);
  EXPECT_EQ(setFillName(ge, &index, "Gone", 4, (dir / "gone.png").c_str(), 0, 0), 0);
  const std::string junk = made("junk.png", "echo not a picture");
  EXPECT_EQ(setFillName(ge, &index, "Junk", 4, junk.c_str(), 0, 0), 0);
  EXPECT_EQ(ge->fillCount, 1);
  // Undoing the definition takes the fill out; undoing again brings it back.
  ASSERT_EQ(setFillName(ge, &index, "Colour", 6, png.c_str(), 1, 0), 1);
  ASSERT_EQ(ge->fillCount, 2);
  undoLast(ge);
  ASSERT_EQ(ge->fillCount, 1);
  EXPECT_STREQ(ge->fills[0].name, "Grey");
  undoLast(ge);
  ASSERT_EQ(ge->fillCount, 2);
  EXPECT_STREQ(ge->fills[1].name, "Colour");
  EXPECT_EQ(ge->fills[1].depth, 8);
}

// The stand-in editor writes a bitmap over the file it was given (after -v), at once
// (within the second the file was made) or making it seconds newer, or fails; the
// pattern waits for it and reads back only a success that wrote the file.
TEST_F(FillPatternTest, AnEditedPatternIsReadBackIntoTheSameEntry) {
  const std::string png = made("quant.png", "ppmpat -gingham2 9 6 | pnmquant 4 | pnmtopng");
  const std::string edited = made("edited.pbm", "pbmmake -black 5 4");
  const fs::path temp = editFolder();
  int index = -1;
  ASSERT_EQ(setFillName(ge, &index, "Cloth", 5, png.c_str(), 1, 0), 1);
  const struct {
    const char* body;
    int width, depth;
  } cases[] = {{"exit 3", 9, 8},
               {"exit 0", 9, 8},  // unchanged file: nothing read
               {"cp EDITED \"$2\" && test \"$4\" = Cloth", 5, 0},
               {"cp EDITED \"$2\" && touch -d \"@$(( $(date +%s) + 5 ))\" \"$2\" && test \"$4\" = Cloth", 5, 0}};
  notices.clear();
  for (const auto& c : cases) {
    std::string body = c.body;
    if (const size_t at = body.find("EDITED"); at != std::string::npos) body.replace(at, 6, edited);
    standInEditor(body);
    EXPECT_EQ(editPattern(ge, index), 0) << c.body;
    EXPECT_EQ(ge->fills[index].width, c.width) << c.body;
    EXPECT_EQ(ge->fills[index].depth, c.depth) << c.body;
    EXPECT_TRUE(fs::is_empty(temp)) << c.body;  // the temporary document is gone
  }
  EXPECT_EQ(ge->fills[index].cmapNumber, 0);
  EXPECT_EQ(patternPixels(index), std::vector<int>(5 * 4 * 3, 0));
  EXPECT_EQ(ge->undoKind, 0);
  EXPECT_NE(std::find(notices.begin(), notices.end(), 10204), notices.end());
  EXPECT_NE(std::find(notices.begin(), notices.end(), 10213), notices.end());  // colour became mono
  EXPECT_NE(editPattern(ge, 7), 0);
  // An editor that cannot be started is said to be so, and leaves nothing behind.
  KvSetProgramPath(110, (dir / "no-such-editor").c_str());
  EXPECT_EQ(editPattern(ge, index), kGeEditorNotStarted);
  EXPECT_TRUE(fs::is_empty(temp));
}

// A colour pattern saved by the pixel editor with a map of its own three colours,
// ended by the map's end line, comes back with that map and its pixels.
TEST_F(FillPatternTest, AnEditedColourPatternComesBackWithItsShortMap) {
  const std::string png = made("quant.png", "ppmpat -gingham2 9 6 | pnmquant 4 | pnmtopng");
  const std::string edited = (dir / "edited.im").string();
  std::ofstream(edited) << "*BEGIN RASTER VERSION=500/320 ENCODING=7BIT\nWIDTH  3\nHEIGHT  1\nDEPTH  8\nCOLORMAP \n"
                           "\"White\"0000000000\n\"Red\"00FFFF0000\n\"Blue\"FFFF000000\nEND COLORMAP\nDATA\n00010200\n"
                           "*END RASTER\n";
  editFolder();
  int index = -1;
  ASSERT_EQ(setFillName(ge, &index, "Cloth", 5, png.c_str(), 1, 0), 1);
  standInEditor("cp " + edited + " \"$2\"");
  ASSERT_EQ(editPattern(ge, index), 0);
  const GeNamedFill& f = ge->fills[index];
  ASSERT_EQ(f.width, 3);
  ASSERT_EQ(f.depth, 8);
  const cmap& map = ge->cmaps[f.cmapNumber];
  ASSERT_EQ(map.count, 3);
  EXPECT_STREQ(map.entries[1].name, "Red");
  EXPECT_STREQ(map.entries[2].name, "Blue");
  EXPECT_EQ(patternPixels(index), (std::vector<int>{255, 255, 255, 255, 0, 0, 0, 0, 255}));
}

}  // namespace
