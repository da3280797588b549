// Property tables as a real program writes them: a presentation and a text document
// with filled, outlined, dashed, arrowed, shadowed, gradient-filled, rotated and
// flipped shapes (tests/data/escher_shapes.fodp and .fodt) are saved as PowerPoint
// and Word binary files by LibreOffice; escher_walk.py lists each shape's record,
// anchor and property entries, which are fed to the converter the way a drawing
// reader feeds them. Every entry is accepted in order, and the attributes of the
// things made hold what the entries state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "docfixture.h"
#include "escher.h"
#include "setpxval.h"

namespace {

namespace fs = std::filesystem;

// One SHAPE to END block of the walker's listing. The entries stay in file order, because
// convertAll checks each id against the one before it.
struct WalkedShape {
  int type = 0;
  uint32_t flags = 0;
  bool hasAnchor = false, child = false;
  Extent anchor{};
  // The first number is the raw property word, its id in the low 14 bits and two flags above them;
  // the second is the value.
  std::vector<std::pair<uint16_t, uint32_t>> entries;
};

std::vector<WalkedShape> walk(const std::string& file);

// The shapes of the document converted by LibreOffice into the format, in a folder
// of its own that is removed afterwards.
std::vector<WalkedShape> convertAndWalk(const std::string& source, const std::string& format) {
  // The process id keeps test processes that run side by side out of each other's folder. Both
  // tests may use the same name within one process, since the folder is removed before the
  // function returns.
  const fs::path dir = fs::temp_directory_path() / ("escher-files-" + std::to_string(getpid()));
  // The home folder is handed over as HOME, so that what the program keeps for its user also lands
  // here and goes with the folder.
  fs::create_directories(dir / "home");
  const std::string command = "HOME=" + (dir / "home").string() + " soffice --headless --convert-to " + format +
                              " --outdir " + dir.string() + " " + std::string(KV_TEST_DATA) + "/" + source +
                              " >/dev/null 2>&1";
  // An ASSERT cannot be used in a function that returns a value. After a failed conversion the
  // walk and the removal still run, and the caller's check for an empty list ends the test.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<WalkedShape> shapes = walk((dir / fs::path(source).stem()).string() + "." + format);
  fs::remove_all(dir);
  return shapes;
}

// Reads the listing word by word. A shape is stored only at its END, so a block cut short leaves
// nothing behind, and words outside the four known ones are passed over.
std::vector<WalkedShape> walk(const std::string& file) {
  const std::string listing = CommandOutput("/usr/bin/python3 " + std::string(KV_TEST_DATA) +
                                            "/../escher_walk.py " + file);
  std::vector<WalkedShape> shapes;
  std::istringstream in(listing);
  std::string word;
  WalkedShape s;
  while (in >> word) {
    if (word == "SHAPE") {
      // Starts from a blank shape, so that no anchor or entry of the previous one is carried over.
      s = WalkedShape{};
      in >> s.type >> s.flags;
    } else if (word == "ANCHOR") {
      std::string kind;
      in >> kind >> s.anchor.left >> s.anchor.top >> s.anchor.right >> s.anchor.bottom;
      s.hasAnchor = true;
      // A child anchor is not converted as master units later; convertAll gives such a shape its
      // stand-by box.
      s.child = kind == "child";
    } else if (word == "OPT") {
      uint32_t id, value;
      in >> id >> value;
      s.entries.push_back({uint16_t(id), value});
    } else if (word == "END") {
      shapes.push_back(s);
    }
  }
  return shapes;
}

// What the shapes of a file showed.
struct Seen {
  // These are only ever switched on, so one shape that shows a trait is enough for the whole file.
  bool red = false, dashed = false, arrows = false, shadow = false, gradient = false, rotated = false,
       flipped = false, outlined = false;
};

class EscherFilesTest : public DocTest {
 protected:
  void SetUp() override {
    // The base class goes first, since ge and st are used by the lines after it.
    DocTest::SetUp();
    mlKvColormap(&ge);
    st->escher.state = &es;
    // The state keeps a pointer to the fixture's own record. convertAll resets that record by
    // assignment, which leaves the pointer good.
    es.opt = &opt;
  }
  void TearDown() override {
    escher_clear_pending(&ge, st);
    gfree(&ge, es.shapes);
    DocTest::TearDown();
  }
  // Colour map entries hold cyan, magenta, yellow and black, so they are turned back to red, green
  // and blue and written as text that compares with rgbOf.
  std::string rgb(int index) {
    const NamedColor& e = ge.cmaps[0].entries[index];
    int r, g, b;
    cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  }
  // Red is the lowest byte of a reference: 0x0000FF gives "255,0,0".
  static std::string rgbOf(uint32_t ref) {
    return std::to_string(ref & 0xFF) + "," + std::to_string((ref >> 8) & 0xFF) + "," + std::to_string((ref >> 16) & 0xFF);
  }

  // Feeds each shape's table to the converter, makes the shape and compares its attribute words
  // with the record. Most checks depend on what the table gave, so the returned traits tell the
  // caller which of them had something to check.
  Seen convertAll(const std::vector<WalkedShape>& shapes, bool masterUnits) {
    Seen seen;
    int made = 0;
    for (const WalkedShape& s : shapes) {
      if (s.flags & 0x05) continue;  // group and patriarch records: no shape of their own
      SCOPED_TRACE("shape type " + std::to_string(s.type));
      opt = EscherOptRecord{};
      // Bit 0x40 of the shape flags is the horizontal flip and 0x80 the vertical one; flags
      // holding 0xC0 set both.
      opt.flipBits = ((s.flags & 0x40) ? kFlipH : 0) | ((s.flags & 0x80) ? kFlipV : 0);
      es.shapeType = s.type;
      int previous = 0;
      size_t accepted = 0;
      for (const auto& [word, value] : s.entries) {
        const int id = word & 0x3FFF;
        // The first refused id ends the table, as it does for a reader, and the count below then
        // falls short of the entries.
        if (!escher_validate_opt_pid(id, previous)) break;
        // The two top bits go in as separate arguments: the word 0xC186 is id 0x0186 with both
        // flags 1.
        EscherProcessOPT(&ge, st, id, value, (word >> 14) & 1, word >> 15);
        previous = id;
        accepted++;
      }
      EXPECT_EQ(accepted, s.entries.size());
      // Copied before creation, so that the checks compare with what the table gave whatever
      // creation does to the record.
      const EscherOptRecord given = opt;
      // The box for text documents, child shapes and shapes without an anchor. Only its being
      // non-empty matters, since no position is checked here.
      Extent a{1000, 1000, 3000, 2000};
      if (s.hasAnchor && masterUnits && !s.child)
        a = {ppt_convert_coord(&ge, st, s.anchor.left), ppt_convert_coord(&ge, st, s.anchor.top),
             ppt_convert_coord(&ge, st, s.anchor.right), ppt_convert_coord(&ge, st, s.anchor.bottom)};
      const int before = count();
      st->escher.flags |= kEscShapePending;
      pptAddPaintObject(&ge, st, s.type, &a);
      st->escher.flags &= uint8_t(~kEscShapePending);
      // A shape that adds nothing to the paint list is passed over; the minimum after the loop
      // catches the case where too few were made.
      if (count() == before) continue;
      made++;
      const int32_t* w = member(count() - 1)->attr.w;
      // Bit 0x08000000 marks a scheme index instead of a colour, so such values cannot be compared
      // as red, green and blue.
      if ((given.fillBits & kFillColor) && !(given.fillColor & 0x08000000) && w[TA_FILL_TYPE] == 5) {
        EXPECT_EQ(rgb(w[TA_FILL_FG]), rgbOf(uint32_t(given.fillColor)));
      }
      if (given.fillBits & kFillColor) seen.red |= given.fillColor == 0x0000FF && rgb(w[TA_FILL_FG]) == "255,0,0";
      if ((given.lineBits & kLineColor) && !(given.lineColor & 0x08000000)) {
        EXPECT_EQ(rgb(w[TA_LINE_FG]), rgbOf(uint32_t(given.lineColor)));
      }
      const bool lineOn = !(given.lineFlags & kLineFlagNoLine);
      if (lineOn && (given.lineBits & kLineWidth) && given.lineWidth) {
        // Widths come in units of 12700 to the point: 25400 is 2.0 points before the change to
        // dots.
        EXPECT_EQ(w[TA_THICKNESS], grPointsToDots(&ge, given.lineWidth / 12700.0));
        seen.outlined |= w[TA_THICKNESS] > 1;
      }
      if (!lineOn) {
        EXPECT_EQ(w[TA_THICKNESS], 0);
      }
      if (given.lineBits & kLineDashing) {
        // Indexed by the dashing value; anything above 10 gives the solid style 0.
        static constexpr int kDash[11] = {0, 1, 2, 3, 5, 2, 1, 6, 3, 3, 5};
        EXPECT_EQ(w[TA_STYLE], given.lineDashing <= 10 ? kDash[given.lineDashing] : 0);
        seen.dashed |= w[TA_STYLE] != 0;
      }
      static constexpr int kArrow[6] = {0, 1, 2, 12, 12, 2};
      auto arrow = [&](uint32_t bit, int v) { return (given.lineBits & bit) && v >= 0 && v <= 5 ? kArrow[v] : 0; };
      int start = arrow(kLineStartArrow, given.lineStartArrowhead), end = arrow(kLineEndArrow, given.lineEndArrowhead);
      // The attribute words name the left and right ends, so a horizontal flip swaps them:
      // arrowheads 1 and 3 give 1 and 12, and flipped 12 and 1.
      if (given.flipBits & kFlipH) std::swap(start, end);
      EXPECT_EQ(w[TA_L_ARROW], start);
      EXPECT_EQ(w[TA_R_ARROW], end);
      seen.arrows |= start && end;
      if (given.shadowBits & kShadowSwitch) {
        EXPECT_EQ(w[TA_SHADOW_TYPE], given.shadowOn ? 2 : 0);
        seen.shadow |= given.shadowOn;
      }
      // Not filled wins over any fill type given, so it is tested first.
      if (given.fillFlags & kFillFlagNotFilled) {
        EXPECT_EQ(w[TA_FILL_TYPE], 0);
      } else if ((given.fillBits & kFillType) && given.fillType >= 4 && given.fillType <= 7) {
        EXPECT_TRUE(w[TA_FILL_TYPE] == 2 || w[TA_FILL_TYPE] == 4 || w[TA_FILL_TYPE] == 6);
        seen.gradient = true;
      } else if (!(given.fillBits & kFillOpacity)) {
        // An opacity may change the fill type, so the solid type is demanded only where none is
        // given.
        EXPECT_EQ(w[TA_FILL_TYPE], 5);
      }
      seen.rotated |= (given.xform.flags & kRotationPending) && given.xform.angle != 0;
      seen.flipped |= given.flipBits == (kFlipH | kFlipV) && s.type == 13;
    }
    // Keeps the loop from passing on a file whose shapes were nearly all skipped.
    EXPECT_GE(made, 7);
    return seen;
  }

  EscherState es{};
  EscherOptRecord opt{};
};

// Each trait has to occur somewhere in the file, or the checks that depend on it would have passed
// without running.
void expectEverything(const Seen& seen) {
  EXPECT_TRUE(seen.red);
  EXPECT_TRUE(seen.outlined);
  EXPECT_TRUE(seen.dashed);
  EXPECT_TRUE(seen.arrows);
  EXPECT_TRUE(seen.shadow);
  EXPECT_TRUE(seen.gradient);
  EXPECT_TRUE(seen.rotated);
  EXPECT_TRUE(seen.flipped);
}

TEST_F(EscherFilesTest, PresentationShapes) {
  const std::vector<WalkedShape> shapes = convertAndWalk("escher_shapes.fodp", "ppt");
  ASSERT_FALSE(shapes.empty());
  // Anchors of a presentation are in master units, so they are converted and used as the boxes.
  expectEverything(convertAll(shapes, true));
}

TEST_F(EscherFilesTest, TextDocumentShapes) {
  const std::vector<WalkedShape> shapes = convertAndWalk("escher_shapes.fodt", "doc");
  ASSERT_FALSE(shapes.empty());
  // Anchors of a text document are not used, so every shape gets the same box.
  expectEverything(convertAll(shapes, false));
}

}  // namespace
