// fromiw: PageScript documents become the kit's stream (listed by tocode);
// TIFF pictures, embedded or in files of their own, become Sun raster side
// files that show the pixels libtiff shows; bad documents give codes.
#include <filesystem>

#include <gtest/gtest.h>

#include "iwtestutil.h"

using namespace iwtest;

namespace {

struct Read {
  KitRun run;
  std::string listing;  // tocode's listing of the stream
};

Read fromiw(const ScratchDir& d, const std::string& doc, const std::string& out = "out.vif") {
  writeFile(d.file("in.iw"), doc);
  Read r{runKit("fromiw", {"in.iw", out}, d.path), ""};
  if (r.run.status == 0 && runKit("tocode", {out, "list.txt"}, d.path).status == 0) r.listing = readFile(d.file("list.txt"));
  return r;
}

const char* kResources =
    "(*default) DefParaResource\n"
    "(timesroman) DefTypeFace 10 DefPointSize (@default) DefTypeResource\n";

std::string doc(int version, const std::string& defs, const std::string& text) {
  return std::to_string(version) + " pgscriptver\n" + kResources + defs + "\n2 asciitextstream\n" + text +
         "\n<textstream_end>\npgscriptdone\n";
}

TEST(Fromiw, VersionsAreRecognised) {
  struct Case {
    int version, status;
  } cases[] = {{12, 0}, {14, 0}, {16, 8}, {18, 0}, {103, 0}, {104, 0}, {108, 0}, {110, 8}};
  for (const Case& c : cases) {
    ScratchDir d;
    EXPECT_EQ(fromiw(d, doc(c.version, "", "<*default>x")).run.status, c.status) << c.version;
  }
  ScratchDir d;
  EXPECT_EQ(fromiw(d, "14 gscriptver\n").run.status, 8);
  EXPECT_EQ(fromiw(d, "").run.status, 8);
}

TEST(Fromiw, TextStreamsAndResources) {
  ScratchDir d;
  std::string defs =
      "3 4 - DefLeftIndent 2 DefJustifyFlags (*head) DefParaResource\n"
      "(Helvetica) DefTypeFace 18 DefPointSize BOLD DefTypeAttr (@head) DefTypeResource\n";
  Read r = fromiw(d, doc(14, defs,
                         "<*default><@default>Hello\nworld\n\nNext <*head><@head>Title\n\n"
                         "<@default><(Symbol) cf>a<(timesroman) cf><tab>z <12 cs>big<bullet><(ZapfDingbats) 34 "
                         "specialsymbol>\n\n"));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_TRUE(holdsInOrder(r.listing, {"{FORMDEF  = \"\x01" "head\"}", "{ALIGNTYP = #2}", "{LBLKIND  = -1}",
                                       "{FONTSIZE = 1800}", "{FONTNAME = \"Helvetica\"}", "{FONTATTR = #2}",
                                       "{FORMDEF  = #0}", "{PARSTART = #0}", "Helloworld", "{CR$$$$$$}",
                                       "{FORMCALL = \"head\"}", "Title", "{CR$$$$$$}", "{SPECIALC = \"alpha\"}",
                                       "{FONTSIZE = 1200}", "{SPECIALC = \"bullet\"}", "{SPECIALC = \"scissor\"}",
                                       "{PAGBREAK = #0}"}))
      << r.listing;
  // One call for the pair, not one for each half.
  EXPECT_EQ(r.listing.find("{FORMCALL = \"head\"}"), r.listing.rfind("{FORMCALL = \"head\"}"));
  // A tab with no stop to its right is a blank.
  std::string v = readFile(d.file("out.vif"));
  EXPECT_NE(v.find(" z "), std::string::npos);
  // A data file of the document is named in the stream.
  Read data = fromiw(d, doc(104, "(x) (y) (z) 1 (merge.dat) DefDatafile", "<*default>x"));
  EXPECT_NE(data.listing.find("{FILENAME = \"merge.dat\"}"), std::string::npos) << data.listing;
}

TEST(Fromiw, NumberWordsKeepTheirValue) {
  // Written back by the number command: long numbers hold, past the range
  // they stop at the largest, and a number ends at its first non-digit.
  struct Case {
    const char *word, *text;
  } cases[] = {{"-0", "0"},
               {"007", "7"},
               {"-42", "-42"},
               {"12abc", "12"},
               {"123456789012345678", "123456789012345678"},
               {"1234567890123456789", "1234567890123456789"},
               {"-1234567890123456789", "-1234567890123456789"},
               {"99999999999999999999", "9223372036854775807"}};
  for (const Case& c : cases) {
    ScratchDir d;
    Read r = fromiw(d, doc(14, "", std::string("<*default>x<") + c.word + " n.>y"));
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_NE(r.listing.find(std::string("x") + c.text + "y"), std::string::npos) << c.word << "\n" << r.listing;
  }
}

TEST(Fromiw, AReEnteredFootnoteStreamGivesBackTheText) {
  // The stream re-enters the operators for its footnote; after the note's end
  // the text goes on in the state it had, its type described again.
  ScratchDir d;
  std::string defs =
      "(*footnote) DefParaResource\n(helvetica) DefTypeFace 8 DefPointSize (@footnote) DefTypeResource\n";
  Read r = fromiw(d, doc(108, defs,
                         "<*default><@default>Text before<re_enter>\n1 footnotetextstream\n"
                         "<*footnote><@footnote>The note.<footnote_end>\n and after the note.\n\nSecond paragraph.\n\n"));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_TRUE(holdsInOrder(r.listing, {"Text before", "{FTNREFER = 1}", "{FTNCONT  = 1}", "{FONTNAME = \"helvetica\"}",
                                       "The note.", "{FTNCONT  = #0}", "{FONTNAME = \"timesroman\"}",
                                       " and after the note.", "Second paragraph."}))
      << r.listing;
}

// A Sun raster's pixels as rasttopnm shows them, a TIFF's as tifftopnm does.
Pixels rasPixels(const std::string& dir, const std::string& f) { return pnmPixels(tool("rasttopnm " + f, dir)); }
Pixels tifPixels(const std::string& dir, const std::string& f) { return pnmPixels(tool("tifftopnm " + f, dir)); }

// A document with one picture: embedded (the TIFF's bytes after the operator's
// line) or in its own file.
std::string pictureDoc(const std::string& tiff, const std::string& file, bool embedded) {
  std::string s = "104 pgscriptver\n" + std::string(kResources) +
                  "0 0 100 0 100 50 0 50 4 POLY_OBJECT POLY_TIFF | (2) 0 3 GraphicPolygon\n"
                  "0 0 720 360 DefGraphicRect\n";
  s += embedded ? "1 DefGraphicLocation\n" : "0 DefGraphicLocation\n(" + file + ") GraphicFile\n";
  s += std::to_string(tiff.size()) + " DefGraphStrLen\n4 DefGraphTIFF\n";
  if (embedded) s += tiff + "\n";
  return s + "2 asciitextstream\n<*default>after\n\n<textstream_end>\npgscriptdone\n";
}

TEST(Fromiw, TiffPicturesBecomeSideFiles) {
  if (!haveTools() || access("/usr/local/bin/convert", X_OK) != 0) GTEST_SKIP() << "netpbm or ImageMagick missing";
  struct Case {
    const char* name;
    const char* make;  // the TIFF on standard output
  } cases[] = {
      {"1-bit big-endian", "pbmmake -g 33 9 | convert - -endian MSB -compress None tiff:-"},
      {"1-bit little-endian PackBits", "pbmmake -g 33 9 | convert - -endian LSB -compress RLE tiff:-"},
      {"1-bit min-is-white", "pbmmake -g 20 7 | convert - -define tiff:photometric=min-is-white tiff:-"},
      {"8-bit palette", "pgmramp -lr 40 10 | pgmtoppm red-blue | convert - -type Palette -endian MSB tiff:-"},
      {"8-bit palette little-endian PackBits",
       "pgmramp -lr 40 10 | pgmtoppm red-blue | convert - -type Palette -endian LSB -compress RLE tiff:-"},
      {"tiffcp", "pbmmake -g 64 64 | convert - -compress None tiff:- > m.tif && tiffcp -r 5 m.tif c.tif && cat c.tif"},
  };
  for (bool embedded : {false, true}) {
    for (const Case& c : cases) {
      ScratchDir d;
      std::string tiff = makeFile(d.path, "pic.tif", c.make);
      ASSERT_FALSE(tiff.empty()) << c.name;
      Read r = fromiw(d, pictureDoc(tiff, "pic.tif", embedded), "sub.vif");
      ASSERT_EQ(r.run.status, 0) << c.name << r.run.err;
      EXPECT_TRUE(holdsInOrder(r.listing, {"{FRAMETYP = #1}", "{FRAMPROP = #2}", "{GRSIZE   = X:500, Y:250}",
                                           "{GRPOINT  = X:500, Y:0}", "{GRFILE   = \"vdimage.1\"}",
                                           "{FRAMETYP = #0}", "after"}))
          << c.name << "\n"
          << r.listing;
      Pixels want = tifPixels(d.path, "pic.tif");
      EXPECT_FALSE(want.empty());
      EXPECT_EQ(rasPixels(d.path, "vdimage.1"), want) << c.name << (embedded ? " embedded" : " in a file");
    }
  }
}

TEST(Fromiw, PicturesThatAreNoRasterGiveNoFrame) {
  if (access("/usr/local/bin/convert", X_OK) != 0) GTEST_SKIP() << "ImageMagick missing";
  ScratchDir d;
  std::string grey = makeFile(d.path, "g.tif", "pgmramp -lr 40 10 | convert - -type Grayscale -depth 8 tiff:-");
  for (const std::string& tiff : {grey, std::string("MM\0*\0\0\0\x08\0\x01", 10), grey.substr(0, 60),
                                  std::string("II*\0\xff\xff\xff\x7f", 8)}) {
    Read r = fromiw(d, pictureDoc(tiff, "", true));
    ASSERT_EQ(r.run.status, 0);
    EXPECT_EQ(r.listing.find("FRAMETYP"), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find("after"), std::string::npos);
    std::filesystem::remove(d.file("vdimage.1"));
  }
  // A missing picture file is skipped.
  Read r = fromiw(d, pictureDoc("", "nothere.tif", false));
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.listing.find("FRAMETYP"), std::string::npos);
}

TEST(Fromiw, ExistingSideFilesAreKept) {
  if (!haveTools() || access("/usr/local/bin/convert", X_OK) != 0) GTEST_SKIP() << "netpbm or ImageMagick missing";
  ScratchDir d;
  std::string tiff = makeFile(d.path, "pic.tif", "pbmmake -g 8 8 | convert - tiff:-");
  writeFile(d.file("vdimage.1"), "mine");
  Read r = fromiw(d, pictureDoc(tiff, "pic.tif", false));
  ASSERT_EQ(r.run.status, 0);
  EXPECT_EQ(readFile(d.file("vdimage.1")), "mine");
  EXPECT_NE(r.listing.find("{GRFILE   = \"vdimage.2\"}"), std::string::npos) << r.listing;
}

TEST(Fromiw, ReadsWhatToiwWrites) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  for (const char* version : {"14", "108"}) {
    ScratchDir d;
    makeFile(d.path, "a.ras", "pgmramp -lr 30 10 | pgmtoppm red-blue | pnmtorast -standard");
    std::string s = vifHead(5) + vifByte(0x00, 7) + vifByte(0x01, 4) + vifString(0xE0, "\x01" "Body") +
                    vifByte(0x4F, 2) + rec16(0x12, 1400) + vifString(0x11, "Helvetica") + vifByte(0xE0, 0);
    s += vifString(0xE1, "Body") + vifByte(0x78, 1) + rec16(0x71, 3000) + vifByte(0x78, 0) +
         para("Left" + rec16(0x70, 3000) + "right") + rec16(0x21, 480) + para("Spaced") +
         vifByte(0xD6, 0) + vifString(0xD1, "bullet") + vifByte(0x10, 2) + "bold\r" + rasterFrame("a.ras");
    writeFile(d.file("in.vif"), s);
    ASSERT_EQ(runKit("toiw", {"in.vif", "doc.iw", "1", version}, d.path).status, 0) << version;
    KitRun back = runKit("fromiw", {"doc.iw", "out.vif"}, d.path);
    ASSERT_EQ(back.status, 0) << version << back.err;
    ASSERT_EQ(runKit("tocode", {"out.vif", "list.txt"}, d.path).status, 0);
    std::string l = readFile(d.file("list.txt"));
    EXPECT_TRUE(holdsInOrder(l, {"{FORMDEF  = \"\x01" "Body\"}", "{ALIGNTYP = #2}", "{FONTSIZE = 1400}",
                                 "{FORMDEF  = #0}", "{FORMCALL = \"Body\"}", "{TABRIGHT = 3000}", "Left",
                                 "{TABRIGHT = 3000}", "right", "{NORMLSPC = 480}", "Spaced",
                                 "{SPECIALC = \"bullet\"}", "{FONTATTR = #2}", "bold", "{GRFILE   = \"vdimage.1\"}"}))
        << version << "\n"
        << l << readFile(d.file("doc.iw"));
    EXPECT_EQ(rasPixels(d.path, "vdimage.1"), rasPixels(d.path, "a.ras")) << version;
  }
}

// Text polygons are kept with their pages and points (the trace of level 2
// names each); the page is a number, or with IslandWrite a string read as one.
TEST(Fromiw, TextPolygonsAreKept) {
  const struct {
    const char* name;
    std::string doc;
    std::vector<std::string> lines;
  } cases[] = {
      {"sunwrite.iw", readFile(std::string(KV_IW_DATA) + "/sunwrite.iw"), {"Text polygon 1: page 0, 4 points."}},
      // Version 104: a string page counts 0; the second polygon gives no count, so
      // the last y stands for it and only the three pairs under it are points.
      {"islandwrite.iw", readFile(std::string(KV_IW_DATA) + "/islandwrite.iw"),
       {"Text polygon 1: page 0, 4 points.", "Text polygon 2: page 0, 3 points."}},
      {"a count beyond the points given", doc(108, "0 0 100 100 9999 0 (3) 0 7 TextPolygon\n", "x"),
       {"Text polygon 7: page 3, 2 points."}},
      {"a number page", doc(12, "0 0 100 100 2 0 5 0 8 TextPolygon\n", "x"), {"Text polygon 8: page 5, 2 points."}},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    writeFile(d.file("in.iw"), c.doc);
    KitRun r = runKit("fromiw", {"in.iw", "out.vif", "2"}, d.path);
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      at = r.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << line << "\n" << r.out;
    }
  }
}

TEST(Fromiw, TheDriverChainsItToTheDedirWriter) {
  ScratchDir d;
  for (const char* fixture : {"sunwrite.iw", "islandwrite.iw", "embedded.iw"}) {
    std::filesystem::copy_file(std::string(KV_IW_DATA) + "/" + fixture, d.file(fixture),
                               std::filesystem::copy_options::overwrite_existing);
    KitRun r = runKit("convdriver", {"-im", "fromiw", "-om", "tokv4", "-o", "memo.kw", fixture}, d.path);
    EXPECT_EQ(r.status, 0) << fixture << r.err;
    EXPECT_GT(std::filesystem::file_size(d.file("memo.kw")), 1000u) << fixture;
    std::filesystem::remove(d.file("memo.kw"));
  }
}

TEST(Fromiw, CutAndDamagedDocumentsEndWithACode) {
  ScratchDir d;
  std::string full = doc(104, "1 2 3 4 5 DefRuler 0 0 TAB_LEFT 720 1 DefTab (*x) DefParaResource",
                         "<*x>abc<tab>d<1 2 3 (s) idxmarker><(Symbol) 65 specialsymbol>\n\n");
  // A document that ends before its end mark is cut: the run says so and writes
  // what it read.
  const size_t head = full.find("pgscriptver") + 12, words = full.find("abc") + 3;
  for (size_t cut = 0; cut < full.size(); cut += 5) {
    SCOPED_TRACE(cut);
    writeFile(d.file("in.iw"), full.substr(0, cut));
    std::filesystem::remove(d.file("o.vif"));
    KitRun r = runKit("fromiw", {"in.iw", "o.vif"}, d.path);
    EXPECT_LT(r.status, 128);
    if (cut < head || cut + 14 > full.size()) continue;
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_NE(r.err.find("The document is cut short: it ends before its end mark (pgscriptdone)."), std::string::npos)
        << r.err;
    if (cut > words) {
      EXPECT_NE(readFile(d.file("o.vif")).find("abc"), std::string::npos);
    }
  }
  EXPECT_EQ(runKit("fromiw", {"in.iw", "o.vif"}, d.path).status, 24);
  writeFile(d.file("in.iw"), full);
  EXPECT_EQ(runKit("fromiw", {"in.iw", "o.vif"}, d.path).status, 0);
  // The SunWrite fixture cut before its text stream, and inside it.
  const std::string sun = readFile(std::string(KV_IW_DATA) + "/sunwrite.iw");
  for (size_t cut : {sun.find("asciitextstream") - 8, sun.find("textstream_end") - 4}) {
    SCOPED_TRACE(cut);
    writeFile(d.file("in.iw"), sun.substr(0, cut));
    KitRun r = runKit("fromiw", {"in.iw", "o.vif"}, d.path);
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_NE(r.err.find("The document is cut short"), std::string::npos) << r.err;
  }
  for (const std::string& bad : {std::string("14 pgscriptver ((((("), std::string("14 pgscriptver ") + std::string(3000, '('),
                                 std::string("14 pgscriptver 1 2 3 4 5 6 7 8 9 0 DefRuler DefTab ||||| - / 0 /"),
                                 std::string("14 pgscriptver 2 asciitextstream <<<<<<<< >>>>")}) {
    writeFile(d.file("in.iw"), bad);
    EXPECT_LT(runKit("fromiw", {"in.iw", "o.vif"}, d.path).status, 128) << bad.substr(0, 40);
  }
}

}  // namespace
