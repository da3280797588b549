// The WordPerfect graphics reader on hand-made files (tests/data, see its README),
// checked against libwpg's wpg2svg and ImageMagick, and on files with one fault.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "vectortest.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "filecontents.h"
#include "wpg.h"

namespace {

const std::string kData = KV_TEST_DATA;
const std::string kBin = std::string(KV_BIN_DIR) + "/gfxconv";
const std::string kSuite = KV_GFXCONV_SUITE;

// Little-endian words, a record and a whole file (header, records, end record).
std::string words(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += {char(v & 0xFF), char((v >> 8) & 0xFF)};
  return s;
}
std::string rec(int type, const std::string& data) {
  if (data.size() < 255) return std::string{char(type), char(data.size())} + data;
  return std::string{char(type), char(255)} + words({int(data.size())}) + data;
}
std::string wpgFile(const std::string& records, int encryption = 0) {
  return std::string("\xffWPC") + std::string("\x10\0\0\0", 4) + std::string{1, 22, 1, 0} + words({encryption, 0}) +
         records + rec(16, "");
}
const std::string kStart = rec(15, std::string{1, 0} + words({2400, 2400}));

class Wpg : public VectorTest {
 protected:
  int read(const std::string& path) {
    name = path;
    st->fileName = name.data();
    return wpgRead(&ge, st, nullptr);
  }
  int readBytes(const std::string& bytes) {
    const std::string path = dir + "/in.wpg";
    std::ofstream(path, std::ios::binary) << bytes;
    return read(path);
  }
  // The members of the reader's group.
  std::vector<thing*> things() {
    if (count() != 1 || member(0)->kind != GROUP) return {};
    auto* g = static_cast<GroupData*>(member(0)->data);
    return {g->members, g->members + g->count};
  }
  std::string rgb(int map, int index) {
    int r, g, b;
    ExtractRGBCmapEntry(&ge, st, map, index, &r, &g, &b);
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", r, g, b);
    return s;
  }
  // The image's pixels as RGB bytes, as a PPM file holds them.
  std::string pixels(const thing* t) {
    const auto* im = static_cast<const ImageData*>(t->data);
    std::string out;
    for (int y = 0; y < im->height; y++)
      for (int x = 0; x < im->width; x++) {
        const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
        const bool bits = im->depth == 1;
        const int map = bits ? 0 : im->cmapNumber;
        const int index = !bits                            ? row[x]
                          : (row[x / 8] >> (7 - x % 8)) & 1 ? t->attr.w[TA_FILL_FG]
                                                            : t->attr.w[TA_FILL_BG];
        int r, g, b;
        ExtractRGBCmapEntry(&ge, st, map, index, &r, &g, &b);
        out += {char(r), char(g), char(b)};
      }
    return out;
  }
  std::string name;
};

// The SVG elements of wpg2svg with their stroke and, for closed shapes, fill.
std::vector<std::string> svgShapes(const std::string& svg) {
  std::vector<std::string> out;
  const std::regex element(R"(<(line|polyline|rect|polygon|ellipse)\b[^>]*stroke: (#[0-9a-f]{6});[^>]*fill: (#[0-9a-f]{6}))");
  for (std::sregex_iterator i(svg.begin(), svg.end(), element), end; i != end; ++i) {
    const std::string kind = (*i)[1];
    const bool closed = kind != "line" && kind != "polyline";
    out.push_back(kind + " " + std::string((*i)[2]) + (closed ? " " + std::string((*i)[3]) : ""));
  }
  return out;
}

TEST_F(Wpg, ShapesAreThoseOfWpg2svgWithTheirColours) {
  ASSERT_EQ(read(kData + "/shapes.wpg"), 0);
  std::vector<std::string> ours;
  for (thing* t : things()) {
    const bool closedPoly = t->kind == POLYLINE && t->paths[0].npts > 1 &&
                            t->paths[0].pts[0].x == t->paths[0].pts[t->paths[0].npts - 1].x &&
                            t->paths[0].pts[0].y == t->paths[0].pts[t->paths[0].npts - 1].y;
    const std::string kind = t->kind == LINE ? "line" : t->kind == RECTANGLE ? "rect" : t->kind == ELLIPSE ? "ellipse"
                             : closedPoly                                      ? "polygon"
                                                                               : "polyline";
    const bool closed = kind != "line" && kind != "polyline";
    ours.push_back(kind + " " + rgb(0, t->attr.w[TA_LINE_FG]) + (closed ? " " + rgb(0, t->attr.w[TA_FILL_FG]) : ""));
  }
  const std::string svg = CommandOutput("wpg2svg " + kData + "/shapes.wpg");
  EXPECT_EQ(ours, svgShapes(svg));
  ASSERT_EQ(ours.size(), 5u);
  // The rectangle where wpg2svg puts it, in points from the top left.
  std::smatch box;
  ASSERT_TRUE(std::regex_search(svg, box, std::regex(R"re(<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)")re")));
  const Extent& e = things()[2]->extent;
  const int theirs[4] = {int(std::stod(box[1]) * 1000 / 72 + 0.5), int(std::stod(box[2]) * 1000 / 72 + 0.5),
                         int(std::stod(box[3]) * 1000 / 72 + 0.5), int(std::stod(box[4]) * 1000 / 72 + 0.5)};
  EXPECT_EQ((std::vector<int>{e.left - ge.pageOriginX, e.top - ge.pageOriginY, e.right - e.left, e.bottom - e.top}),
            std::vector<int>(theirs, theirs + 4));
  EXPECT_EQ(things()[0]->attr.w[TA_THICKNESS], 10) << "12 twelve-hundredths of an inch";
  EXPECT_EQ(things()[1]->attr.w[TA_FILL_PAT], 0) << "a polyline is never filled";
  EXPECT_EQ(things()[3]->paths[0].npts, 4) << "three points and the first again";
}

TEST_F(Wpg, BitmapsHoldImageMagicksPixels) {
  for (const char* f : {"bitmap8", "bitmap4", "bitmap1"}) {
    SCOPED_TRACE(f);
    freshDocument();
    const std::string path = kData + "/" + f + ".wpg";
    ASSERT_EQ(read(path), 0);
    ASSERT_EQ(things().size(), 1u);
    const auto* im = static_cast<const ImageData*>(things()[0]->data);
    const std::string ppm = CommandOutput("convert " + path + " ppm:-");
    const std::string head = "P6\n" + std::to_string(im->width) + " " + std::to_string(im->height) + "\n255\n";
    ASSERT_EQ(ppm.substr(0, head.size()), head);
    EXPECT_EQ(pixels(things()[0]), ppm.substr(head.size()));
  }
}

// The program's PNG of a bitmap holds the same picture (the page is scan-converted,
// so the picture is its top-left corner), and its GIF of the shapes their colours.
TEST_F(Wpg, ProgramWritesPngAndGif) {
  const std::string out = dir + "/out.png";
  ASSERT_EQ(std::system(("DISPLAY=${DISPLAY:-:77} " + kBin + " -s " + kSuite + " -i wpg -o png " + kData +
                         "/bitmap8.wpg " + out + " >/dev/null 2>&1").c_str()),
            0);
  EXPECT_EQ(CommandOutput("pngtopnm " + out + " | pamcut 0 0 6 4 | pnmtoplainpnm | tail -n +4 | tr -s ' \\n' ' '"),
            CommandOutput("convert " + kData + "/bitmap8.wpg ppm:- | pnmtoplainpnm | tail -n +4 | tr -s ' \\n' ' '"));
  // The shapes scan-converted to GIF: the red lines, the green and the blue fills are drawn.
  const std::string gif = dir + "/clip.gif";
  ASSERT_EQ(std::system(("DISPLAY=${DISPLAY:-:77} " + kBin + " -s " + kSuite + " -i wpg -o gif " + kData +
                         "/shapes.wpg " + gif + " >/dev/null 2>&1").c_str()),
            0);
  const std::string colours = CommandOutput("convert " + gif + " -format %c histogram:info:-");
  for (const char* c : {"#FF0000", "#00FF00", "#0000FF"}) EXPECT_NE(colours.find(c), std::string::npos) << c << colours;
}

// Run-length codes: each case a bitmap of 8-bit rows of four bytes, three rows.
TEST_F(Wpg, RunLengthCodes) {
  struct Case {
    const char* what;
    std::string codes;
    std::string pixels;  // the twelve bytes, rows one after another
  };
  const std::string z(4, '\0');
  const Case cases[] = {
      {"a run", "\x83\x41", std::string("\x41\x41\x41\0", 4) + z + z},
      {"a run of 0xFF", std::string("\x80\x02", 2), "\xff\xff" + std::string(10, '\0')},
      {"literals", std::string("\x02\x01\x02", 3), "\x01\x02" + std::string(10, '\0')},
      {"previous row twice", std::string("\x04\x01\x02\x03\x04\x00\x02", 7), "\x01\x02\x03\x04\x01\x02\x03\x04\x01\x02\x03\x04"},
      {"a run past the last row is cut", "\xff\x07", std::string(12, '\x07')},
      {"a repeat in the first row repeats nothing", std::string("\x00\x05\x81\x09", 4), "\x09" + std::string(11, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshDocument();
    ASSERT_EQ(readBytes(wpgFile(kStart + rec(11, words({4, 3, 8, 75, 75}) + c.codes))), 0);
    ASSERT_EQ(things().size(), 1u);
    const auto* im = static_cast<const ImageData*>(things()[0]->data);
    std::string got;
    for (int r = 0; r < 3; r++) got.append(reinterpret_cast<const char*>(im->pixels) + r * im->rowBytes, 4);
    EXPECT_EQ(got, c.pixels);
  }
}

TEST_F(Wpg, RecordFraming) {
  const std::string line = rec(5, words({0, 0, 1200, 1200}));
  // A type above 26 ends the list: the line after it is not read.
  ASSERT_EQ(readBytes(wpgFile(kStart + rec(30, "") + line)), 0);
  EXPECT_EQ(things().size(), 0u);
  // Length 255 with 0x8001 and 2: 65538 bytes of a record that is skipped.
  freshDocument();
  const std::string big = std::string{3, char(255)} + words({0x8001, 2}) + std::string(65538, 'x');
  ASSERT_EQ(readBytes(wpgFile(kStart + big + line)), 0);
  ASSERT_EQ(things().size(), 1u);
  EXPECT_EQ(things()[0]->kind, LINE);
}

// The second bitmap form: placed at its first corner (not turned over), in a map of
// the palette's first 2^depth colours.
TEST_F(Wpg, SecondBitmapForm) {
  const std::string palette = rec(14, words({0, 2}) + std::string{0, 0, 0, char(255), 0, 0});
  ASSERT_EQ(readBytes(wpgFile(kStart + palette +
                              rec(20, words({0, 120, 240, 0, 0, 2, 1, 8, 75, 75}) + std::string("\x02\x01\x00", 3)))),
            0);
  ASSERT_EQ(things().size(), 1u);
  const thing* t = things()[0];
  EXPECT_EQ(t->extent.left - ge.pageOriginX, 100);
  EXPECT_EQ(t->extent.top - ge.pageOriginY, 200);
  EXPECT_EQ(pixels(t), std::string("\xff\0\0\0\0\0", 6));
}

// An embedded picture's bytes come from a byte source: records only, no header.
TEST_F(Wpg, RecordsFromAByteSource) {
  static std::string bytes;
  static size_t at;
  bytes = kStart + rec(5, words({0, 0, 1200, 1200})) + rec(7, words({0, 0, 120, 120})) + rec(16, "") +
          rec(5, words({0, 0, 1, 1}));
  at = 0;
  auto next = [](GE*, CvtState*) { return at < bytes.size() ? int(uint8_t(bytes[at++])) : -1; };
  ASSERT_EQ(wpgRead(&ge, st, next), 0);
  ASSERT_EQ(things().size(), 2u) << "up to the end record";
  EXPECT_EQ(things()[0]->kind, LINE);
  EXPECT_EQ(things()[1]->kind, RECTANGLE);
}

TEST_F(Wpg, FillStyle255FillsWithColourA) {
  const std::string colours = rec(25, std::string{0, 2, 0, 4, 9});  // colour A 4, colour B 9
  ASSERT_EQ(readBytes(wpgFile(kStart + colours + rec(1, std::string{char(255), 2}) + rec(7, words({0, 0, 120, 120})))), 0);
  ASSERT_EQ(things().size(), 1u);
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_FG], 4);
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_BG], 4);
}

// Colour indexes are bytes: a palette record reaching past 256 entries makes a map of
// at most 256, and entries before that are kept where the record puts them.
TEST_F(Wpg, PaletteRecordsMakeAMapOfByteIndexes) {
  struct Case {
    int first, given, mapSize;
  };
  for (const Case& c : std::vector<Case>{{0, 2, 32}, {40, 1, 41}, {255, 2, 256}, {65280, 1, 32}, {65280, 0, 32}}) {
    SCOPED_TRACE(c.first);
    freshDocument();
    const std::string palette = rec(14, words({c.first, c.given}) + std::string(size_t(3 * c.given), char(200)));
    ASSERT_EQ(readBytes(wpgFile(kStart + palette + rec(5, words({0, 0, 1200, 1200})))), 0);
    EXPECT_EQ(ge.cmaps[st->curCmap].count, c.mapSize);
    if (c.first + c.given <= 256 && c.given > 0) {
      EXPECT_EQ(rgb(st->curCmap, c.first), "#c8c8c8");
    }
  }
}

// Refused files: the reading error's status (the converter's other readers give the
// same: a cut 25608, beyond memory 25609, a bad structure 25610) with the message,
// nothing left on the page.
TEST_F(Wpg, RefusedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    int status;
  };
  const Case cases[] = {
      {"not a graphics file", "GIF89a and more bytes", "Inputfile is not Word Perfect 5.1 format", kWpgBadStructure},
      {"another file type", std::string("\xffWPC\x10\0\0\0\x01\x17\x01\0\0\0\0\0", 16), "Unknown file type",
       kWpgBadStructure},
      {"encrypted", wpgFile(kStart, 1), "Graphic file is encrypted", kWpgBadStructure},
      {"a record longer than the file", wpgFile(kStart).substr(0, 24) + std::string{5, 8, 1, 2}, "read error in data",
       kWpgShort},
      {"colour sub-record of length 3", wpgFile(kStart + rec(25, std::string{0, 3, 0, 1, 2, 3})),
       "Wrong length for Subtype ID 0", kWpgBadStructure},
      {"unknown sub-record", wpgFile(kStart + rec(25, std::string{9, 0, 0})), "Unknown Subtype ID", kWpgBadStructure},
      {"a bitmap of a gigabyte", wpgFile(kStart + rec(11, words({32767, 32767, 8, 75, 75}))), "WpgAlloc error",
       kWpgNoMemory},
      // Records too short for their fields, once read as zeros and drawn.
      {"a line cut in its last end", wpgFile(kStart + rec(5, words({0, 0, 1200}))), "read error in data", kWpgShort},
      {"a palette cut before its count", wpgFile(kStart + rec(14, words({65280}))), "read error in data", kWpgShort},
      {"text attributes of no bytes", wpgFile(kStart + rec(13, "")), "read error in data", kWpgShort},
      {"a bitmap run cut before its value", wpgFile(kStart + rec(11, words({4, 3, 8, 75, 75}) + "\x83")),
       "read error in data", kWpgShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshDocument();
    testing::internal::CaptureStderr();
    EXPECT_EQ(readBytes(c.bytes), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.message) + "\n");
    EXPECT_EQ(count(), 0);
  }
  EXPECT_EQ(read(dir + "/missing.wpg"), 1);
}

// The program: text in three fonts (the unknown one reported and replaced), and
// the refused files' statuses, those of the reading errors (255 for all before).
TEST_F(Wpg, ProgramReadsTextAndEndsARefusalWithItsReadingError) {
  const std::string out = dir + "/text.kg";
  const std::string run = "cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + kBin + " -s " + kSuite + " -i wpg -o kg ";
  EXPECT_EQ(CommandOutput(run + kData + "/text.wpg " + out), "Not a valid supported font \n");
  const std::string kg = FileContents(out);
  for (const char* s : {"\"Helvo\"", "\"Cour\"", "\"Odd\"", "helv", "cour", "tim"})
    EXPECT_NE(kg.find(s), std::string::npos) << s << "\n" << kg;
  EXPECT_NE(kg.find("SIZE 144000"), std::string::npos) << "240 twelve-hundredths: 14.4 points";
  const struct {
    std::string bytes, message;
    int status;
  } bad[] = {
      {wpgFile(kStart, 1), "Graphic file is encrypted", kWpgBadStructure & 255},
      {wpgFile(kStart + rec(5, words({0, 0, 1200}))), "read error in data", kWpgShort & 255},
      {wpgFile(kStart + rec(11, words({32767, 32767, 8, 75, 75}))), "WpgAlloc error", kWpgNoMemory & 255},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    std::ofstream(dir + "/bad.wpg", std::ios::binary) << c.bytes;
    const int s = std::system((run + "bad.wpg bad.kg >out.txt 2>err.txt").c_str());
    EXPECT_EQ(WEXITSTATUS(s), c.status);
    EXPECT_EQ(FileContents(dir + "/err.txt"), c.message + "\nError reading WordPerfect Graphics file bad.wpg\n");
    EXPECT_FALSE(std::ifstream(dir + "/bad.kg").good());
  }
}

}  // namespace
