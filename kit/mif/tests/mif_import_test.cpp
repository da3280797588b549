// fromfr5's imported objects: facets of pictures made by netpbm and ghostscript
// become side files beside the target (a raster pixel-equal to its source, an
// EPSI ghostscript accepts, TIFF and GIF byte-equal), one facet kind is kept,
// references are linked or copied, and the placeholders stand in for what is
// missing; bad facets give codes, never a fault.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "mif_test_util.h"
#include "mifr.h"
#include "prog_util.h"
#include "rasterpixels.h"
#include "vdkit.h"

namespace {

struct Read {
  int status;
  std::string listing, err;
};

// A frame below the first paragraph holding the given ImportObject statements
// (the object at 0.5", 0.5", 2" by 1" inside the frame).
std::string frameDoc(const std::string& object) {
  return "<MIFFile 5.00>\n"
         "<AFrames\n <Frame\n  <ID 1>\n  <ShapeRect 0.0\" 0.0\" 4.0\" 2.0\">\n  <FrameType Below>\n"
         "  <ImportObject\n   <ShapeRect 0.5\" 0.5\" 2.0\" 1.0\">\n" +
         object +
         "  > # end of ImportObject\n >\n>\n"
         "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n"
         " <TextRect <ID 7> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 7> <String `Picture:'> <AFrame 1>>>>\n";
}

// The document as in.mif, named to the program as source (a full path puts the
// source's directory in front of linked names).
Read fromfr5(const ScratchDir& d, const std::string& doc, const std::string& source = "in.mif") {
  writeFile(d.file("in.mif"), doc);
  KitRun r = runKit("fromfr5", {source, "out.vif"}, d.path);
  Read out{r.status, "", r.out + r.err};
  if (runKit("tocode", {"out.vif", "list.txt"}, d.path).status == 0) out.listing = readFile(d.file("list.txt"));
  return out;
}

bool exists(const ScratchDir& d, const std::string& f) { return access(d.file(f).c_str(), F_OK) == 0; }

std::string toolOut(const ScratchDir& d, const std::string& cmd) { return tool(cmd, d.path); }

// A 20 × 10 grey ramp as an 8-bit Sun raster (standard or byte-encoded).
std::string makeRaster(const ScratchDir& d, const std::string& options) {
  return toolOut(d, "pgmramp -lr 20 10 | pnmtorast " + options);
}

TEST(Fromfr5Import, RasterFacetsBecomePlainSideFiles) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  for (const char* options : {"-standard", "-rle"}) {
    ScratchDir d;
    const std::string ras = makeRaster(d, options);
    ASSERT_GT(ras.size(), 32u);
    Read r = fromfr5(d, frameDoc(hexFacet("FrameImage", ras) + "=EndInset\n"));
    ASSERT_EQ(r.status, 0) << options << r.err;
    const std::string side = readFile(d.file("vdimage.1"));
    if (std::string(options) == "-standard") {
      EXPECT_EQ(side, ras);
    } else {
      // Expanded: type 1 becomes 0 and the length word counts the 200 pixel bytes.
      ASSERT_EQ(side.size(), 32u + 768 + 200);
      EXPECT_EQ(side.substr(16, 8), std::string("\0\0\0\xC8\0\0\0\0", 8));
    }
    writeFile(d.file("src.ras"), ras);
    // netpbm refuses the old type 0, laid out as the standard type 1.
    std::string standard = side;
    if (standard.size() > 23 && standard[23] == 0) standard[23] = 1;
    writeFile(d.file("side.ras"), standard);
    const Pixels got = pnmPixels(toolOut(d, "rasttopnm side.ras"));
    EXPECT_FALSE(got.empty()) << options;
    EXPECT_EQ(got, pnmPixels(toolOut(d, "rasttopnm src.ras"))) << options;
    EXPECT_TRUE(holdsInOrder(r.listing, {"Picture:", "{FRAMPROP = #2}", "{GROBJECT = #1}", "{PROGSPEC = 0}",
                                         "{GRSIZE   = X:2000, Y:1000}", "{GRPOINT  = X:500, Y:500}",
                                         "{GRPOINT  = X:2500, Y:500}", "{GRPOINT  = X:500, Y:1500}",
                                         "{GRPOINT  = X:0, Y:0}", "{GRPOINT  = X:19, Y:9}", "{PROGSPEC = 0}",
                                         "{PROGSPEC = 1}", "{GRSIZE   = X:20, Y:10}", "{PROGSPEC = 0}",
                                         "{GRSIZE   = X:8, Y:200}", "{GRFILE   = \"vdimage.1\"}",
                                         "{GROBJECT = #0}", "{FRAMPROP = #1}"}))
        << r.listing;
  }
}

// The byte-encoded escapes and a 1-bit raster's inversion, on hand-made rasters.
TEST(Fromfr5Import, EncodedRunsAndOneBitPixels) {
  auto header = [](uint32_t w, uint32_t h, uint32_t depth, uint32_t len, uint32_t type) {
    std::string s;
    for (uint32_t v : {0x59A66A95u, w, h, depth, len, type, 0u, 0u})
      for (int sh = 24; sh >= 0; sh -= 8) s += char((v >> sh) & 0xFF);
    return s;
  };
  const struct {
    const char* name;
    std::string raster, pixels;
  } cases[] = {
      {"escape 80 00 is one byte 80", header(6, 1, 8, 0, 2) + std::string("\x80\x00\x80\x03\x41\x07", 6),
       std::string("\x80\x41\x41\x41\x41\x07", 6)},
      {"1-bit data inverted", header(16, 1, 1, 2, 1) + std::string("\x0F\xF0", 2), std::string("\xF0\x0F", 2)},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    Read r = fromfr5(d, frameDoc(hexFacet("FrameImage", c.raster) + "=EndInset\n"));
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    const std::string side = readFile(d.file("vdimage.1"));
    ASSERT_EQ(side.size(), 32 + c.pixels.size()) << c.name;
    EXPECT_EQ(side.substr(32), c.pixels) << c.name;
    EXPECT_EQ(uint8_t(side[19]), c.pixels.size()) << c.name;
    EXPECT_EQ(uint8_t(side[23]), c.raster[23] == 2 ? 0 : 1) << c.name;
  }
}

TEST(Fromfr5Import, EpsiFacetsGhostscriptAccepts) {
  if (access("/usr/bin/ps2epsi", X_OK) != 0 || access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "ghostscript missing";
  ScratchDir d;
  writeFile(d.file("box.ps"), "%!PS\nnewpath 10 10 moveto 100 0 rlineto 0 50 rlineto closepath fill\nshowpage\n");
  ASSERT_EQ(system(("cd " + d.path + " && ps2epsi box.ps box.epsi >/dev/null 2>&1").c_str()), 0);
  const std::string epsi = readFile(d.file("box.epsi"));
  // One data line per line of the file, its own line ends kept (a CR inside a
  // line of the binary part ends a data line too); backslashes escaped.
  std::string facet = "=EPSI\n&%v\n&";
  for (char c : epsi) {
    if (c == '\\') facet += "\\\\";
    else facet += c;
    if (c == '\n' || c == '\r') facet += '&';
  }
  facet.pop_back();
  Read r = fromfr5(d, frameDoc(facet + "=EndInset\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(d.file("vdepsi.1")), epsi);
  EXPECT_EQ(system(("cd " + d.path + " && gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage vdepsi.1 >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(holdsInOrder(r.listing, {"{FRAMPROP = #9}", "{GROBJECT = #1}", "{PROGSPEC = 0}",
                                       "{GRPOINT  = X:500, Y:500}", "{GRFILE   = \"vdepsi.1\"}", "{FRAMPROP = #1}"}));
}

// Line structure of an EPSI facet: the MIF file's own line ends, or the escapes.
TEST(Fromfr5Import, EpsiLineForms) {
  const struct {
    const char* name;
    std::string data, file;
  } cases[] = {
      {"CR LF lines kept", "&%!PS-Adobe-3.0 EPSF-3.0\r\n&%%EOF\r\n", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%EOF\r\n"},
      {"escaped lines joined", "&%!PS-Adobe-3.0\\n%%Bou\n&ndingBox: 0 0 1 1\\n\n&%%EOF\\n\n",
       "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n%%EOF\n"},
      {"backslash before other bytes", "&(a\\\\b) show\n", "(a\\b) show\n"},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    Read r = fromfr5(d, frameDoc("=EPSI\n&%v\n" + c.data + "=EndInset\n"));
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(readFile(d.file("vdepsi.1")), c.file) << c.name;
  }
}

// Which facets an object keeps: TIFF and GIF side files byte-equal to their sources.
TEST(Fromfr5Import, FacetChoice) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir tools;
  const std::string tif = toolOut(tools, "pgmramp -lr 20 10 | pnmtotiff"),
                    gif = toolOut(tools, "pgmramp -lr 20 10 | ppmtogif"), ras = makeRaster(tools, "-standard");
  ASSERT_FALSE(tif.empty() || gif.empty() || ras.empty());
  const std::string wmf = "\xD7\xCD\xC6\x9A wmf", eps = "%!PS-Adobe\n";
  const struct {
    const char* name;
    std::string facets;
    std::vector<std::string> records;
    std::vector<std::pair<std::string, std::string>> files;  // side file and its bytes ("" = gone)
  } cases[] = {
      {"raster beats TIFF", hexFacet("FrameImage", ras) + hexFacet("TIFF", tif),
       {"{FRAMPROP = #2}", "{GRFILE   = \"vdimage.1\"}"}, {{"vdimage.1", ras}, {"vdimage.2", ""}}},
      {"TIFF beats GIF", hexFacet("TIFF", tif) + hexFacet("GIF", gif),
       {"{FRAMPROP = #24}", "{GRPOINT  = X:500, Y:500}", "{GRFILE   = \"vdimage.1\"}", "{FRAMPROP = #1}"},
       {{"vdimage.1", tif}, {"vdimage.2", ""}}},
      {"first GIF beats PCX", hexFacet("GIF", gif) + hexFacet("PCX", "pcx"), {"{FRAMPROP = #30}"},
       {{"vdimage.1", gif}, {"vdimage.2", ""}}},
      {"EPSI and WMF both kept", "=EPSI\n&%v\n&" + eps + hexFacet("WMF", wmf),
       {"{FRAMPROP = #9}", "{GRFILE   = \"vdepsi.1\"}", "{FRAMPROP = #26}", "{GRFILE   = \"vdimage.1\"}"},
       {{"vdepsi.1", eps}, {"vdimage.1", wmf}}},
      {"QuickDraw contributes nothing", "=QuickDrawPICT\n&%v\n&\\x\n&0011\n&\\x\n" + hexFacet("GIF", gif),
       {"{FRAMPROP = #30}", "{GRFILE   = \"vdimage.1\"}"}, {{"vdimage.1", gif}}},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    Read r = fromfr5(d, frameDoc(c.facets + "=EndInset\n"));
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_TRUE(holdsInOrder(r.listing, c.records)) << c.name << r.listing;
    for (const auto& [f, bytes] : c.files) {
      if (bytes.empty()) EXPECT_FALSE(exists(d, f)) << c.name << " " << f;
      else EXPECT_EQ(readFile(d.file(f)), bytes) << c.name << " " << f;
    }
  }
}

TEST(Fromfr5Import, HexLinesAndBadRasters) {
  const std::string line254 = "&\\x" + std::string(254 * 2, 'a') + "\\x\n", line255 = "&" + std::string(255, 'b') + "\n";
  const struct {
    const char* name;
    std::string facets;
    int status;
    size_t size;  // of vdimage.1; 3104 the grey square that replaces a facet given up
  } cases[] = {
      {"254 bytes a line", "=TIFF\n&%v\n" + line254 + "=EndInset\n", 0, 254},
      {"hex switched within a line", "=TIFF\n&%v\n&A\\x4243\\xD\n=EndInset\n", 0, 4},
      {"255 bytes a line", "=TIFF\n&%v\n" + line255 + "=EndInset\n", 9, 0},
      {"no raster magic", "=FrameImage\n&%v\n&\\x\n&0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20\n",
       0, 3104},
      {"absurd raster sizes, short data",
       "=FrameImage\n&%v\n&\\x\n&59A66A95FFFFFFFFFFFFFFFF00000008FFFFFFFF00000002000000FFFFFFFFFF\n&80FF41\n", 0,
       32 + 3},  // a colour map of 2^32 - 1 bytes of which three came
      {"facet that never ends", "=GIF\n&%v\n&\\x\n&4749463839\n", 0, 5},
      // Raster data lines are not held to the limit of the copied facets.
      {"raster line of 300 bytes",
       "=FrameImage\n&%v\n&\\x\n&59A66A950000010C000000010000000800000000000000010000000000000000" +
           std::string(268 * 2, '5') + "\n=EndInset\n",
       0, 300},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    Read r = fromfr5(d, frameDoc(c.facets));
    EXPECT_EQ(r.status == 0 ? 0 : 1, c.status == 0 ? 0 : 1) << c.name << r.err;
    EXPECT_LT(r.status, 128) << c.name;
    if (c.size) EXPECT_EQ(readFile(d.file("vdimage.1")).size(), c.size) << c.name;
    else EXPECT_FALSE(exists(d, "vdimage.1")) << c.name;
  }
  // The hex switch on and off inside one line: A, then 42 43, then D.
  ScratchDir d;
  fromfr5(d, frameDoc("=TIFF\n&%v\n&A\\x4243\\xD\n=EndInset\n"));
  EXPECT_EQ(readFile(d.file("vdimage.1")), "ABCD");
}

// A plain raster's data lines of any length, cut anywhere by the input buffer:
// the pixels come out whole; a digit whose partner is no digit or the line's
// end is dropped, a byte that is no digit passed over.
TEST(Fromfr5Import, RasterHexLinesCutAnywhere) {
  auto header = [](uint32_t w, uint32_t h, uint32_t len) {
    std::string s;
    for (uint32_t v : {0x59A66A95u, w, h, 8u, len, 1u, 0u, 0u})
      for (int sh = 24; sh >= 0; sh -= 8) s += char((v >> sh) & 0xFF);
    return s;
  };
  std::string pixels;
  for (int i = 0; i < 128 * 128; ++i) pixels += char(i * 7 + i / 128);
  const std::string ras = header(128, 128, uint32_t(pixels.size())) + pixels;
  std::string hex;
  for (char b : ras) hex += "0123456789abcdef"[uint8_t(b) >> 4], hex += "0123456789ABCDEF"[uint8_t(b) & 15];
  // Lines of the given lengths in turn (in digits; even, so that no digit is lost).
  auto lines = [&](const std::vector<size_t>& lengths) {
    std::string s;
    for (size_t at = 0, k = 0; at < hex.size(); ++k) {
      const size_t n = lengths[k % lengths.size()];
      s.append(1, '&').append(hex, at, n).append(1, '\n');
      at += n;
    }
    return s;
  };
  // 32 kB of digits: the 16 kB buffer ends inside some line for every padding.
  for (size_t pad : {0, 1, 7, 16, 33}) {
    for (const std::string& data : {lines({64}), lines({2, 14, 16, 18, 30, 34, 126}), lines({510, 1000, 4})}) {
      ScratchDir d;
      std::string doc = frameDoc("=FrameImage\n&%v\n&\\x\n" + data + "&\\x\n=EndInset\n");
      doc.insert(doc.find('\n') + 1, "#" + std::string(pad, 'p') + "\n");
      ASSERT_EQ(fromfr5(d, doc).status, 0) << pad;
      EXPECT_EQ(readFile(d.file("vdimage.1")), ras) << pad << " " << data.substr(0, 40);
    }
  }
  // Odd and stray digits, what lies between lines, a short and a long last line,
  // an image cut short: the length word counts the pixels that came.
  const std::string head = "&" + hex.substr(0, 64) + "\n";
  const struct {
    const char* name;
    std::string data, pixels;
  } cases[] = {
      {"odd line ends drop a digit", "&0102030405060708090A0B0C0D0E0F101\n&1112\n", "\x01\x02\x03\x04\x05\x06\x07\x08"
       "\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12"},
      {"stray bytes in a block", "&01g2 0304\x8e" "0506\t0708090A0B0C0D0E0F1011121314 15\n",
       "\x01\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15"},
      {"hex off and on inside a run", "&0102030405060708\\x41\\x090A0B0C0D0E0F1011\n",
       "\x01\x02\x03\x04\x05\x06\x07\x08" "41\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11"},
      {"blanks and CR LF between lines", "&0102\r\n\r\n   &0304\n\t&05\n", "\x01\x02\x03\x04\x05"},
      {"a comment between lines", "&0102\n# note\n&0304\n", "\x01\x02\x03\x04"},
      {"the facet's end right after a line", "&0102\n=EndInset\n&0304\n", "\x01\x02"},
      {"short last line", "&" + std::string(64, 'f') + "\n&7\n", std::string(32, '\xFF')},
      {"long last line", "&" + std::string(600, 'e') + "\n", std::string(300, '\xEE')},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    ASSERT_EQ(fromfr5(d, frameDoc("=FrameImage\n&%v\n&\\x\n" + head + c.data + "&\\x\n=EndInset\n")).status, 0)
        << c.name;
    std::string want = ras.substr(0, 32) + c.pixels;
    want.replace(16, 4, header(0, 0, uint32_t(c.pixels.size())).substr(16, 4));
    EXPECT_EQ(readFile(d.file("vdimage.1")), want) << c.name;
  }
}

// Raster data lines give the pixels the byte-wise rules give (pairs of digits;
// a byte that is no digit passed over, and a digit whose partner is none, a
// line's end included), with a stray byte, an odd digit or a line's end (LF,
// CR, CR LF, blanks before the next '&') at every place of lines of many
// lengths. The frame scan reads the same lines over at either of its block
// widths: the '>' among them closes nothing.
TEST(Fromfr5Import, RasterHexDecodedByItsRulesAtEitherFrameScanWidth) {
  const std::string digits = "0123456789abcdefABCDEF";
  std::string data;
  for (size_t length : {15, 16, 17, 31, 32, 33, 63, 64, 65, 66, 97, 130})
    for (const char* stray : {"g", "\x8e", " ", "7", "`>", "\r&", "\r\n \t&", "\n&"})
      for (size_t at = 0; at <= length; ++at) {
        std::string line;
        for (size_t k = 0; k < length; ++k) line += digits[(k * 7 + length + at) % digits.size()];
        data += "&" + line.insert(at, stray) + (at % 3 ? "\n" : "\r\n");
      }
  // The pixels by the rules, one data line (what follows its '&') at a time.
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  auto value = [](char c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
  std::string pixels;
  for (size_t i = 0; (i = data.find('&', i)) != std::string::npos;) {
    const size_t end = data.find_first_of("\r\n", i);
    for (++i; i < end;)
      if (hex(data[i]) && i + 1 < end && hex(data[i + 1]))
        pixels += char(value(data[i]) * 16 + value(data[i + 1])), i += 2;
      else
        ++i;
  }
  std::string head;
  for (uint32_t v : {0x59A66A95u, uint32_t(pixels.size()), 1u, 8u, uint32_t(pixels.size()), 1u, 0u, 0u})
    for (int sh = 24; sh >= 0; sh -= 8) head += char((v >> sh) & 0xFF);
  std::string facet = hexFacet("FrameImage", head);
  facet.resize(facet.size() - 4);  // the hex switch off after the data lines
  // The last line ended by a carriage return alone, before the object's end.
  const std::string doc = frameDoc(facet + data + "&\\x\n=EndInset\r");
  ASSERT_GT(pixels.size(), 20000u);
  AtEachBlockWidth([&](bool wide) {
    ScratchDir d;
    std::string image;
    const HereRun r = ConvertHere(d, doc, [&] {
      const int status = mifr::ReadInput(false);
      image = readFile(d.file("vdimage.1"));
      return status;
    });
    EXPECT_EQ(r.status, 0) << wide;
    EXPECT_TRUE(image == head + pixels) << wide << " " << image.size() << " " << head.size() + pixels.size();
    EXPECT_NE(r.stream.find("vdimage.1"), std::string::npos) << wide;  // the frame placed
  });
}

TEST(Fromfr5Import, PathnamesOfReferences) {
  const struct {
    const char* source;
    const char* di;
    const char* path;
  } cases[] = {
      {"/doc/book/ch1.mif", "<u\\><c\\>art<c\\>a.rf", "/doc/art/a.rf"},
      {"/doc/book/ch1.mif", "<c\\>pic.eps", "pic.eps"},
      {"/doc/book/ch1.mif", "<r\\><c\\>usr<c\\>pic.eps", "//usr/pic.eps"},
      {"/doc/book/ch1.mif", "<c\\>usr<c\\>pic.eps", "/usr/pic.eps"},
      {"/doc/book/ch1.mif", "<r\\>old<v\\>vol<c\\>a.rf", "vol/a.rf"},
      {"/doc/book/ch1.mif", "<h\\>host<c\\>x<U\\>/abs/file.tif", "/abs/file.tif"},
      {"ch1.mif", "<u\\><c\\>a.rf", "../a.rf"},
      {"/doc/book/ch1.mif", "", ""},
  };
  for (const auto& c : cases) {
    InFileName = c.source;
    EXPECT_EQ(mifr::Ifr5ParsePathname(c.di), c.path) << c.di;
  }
  InFileName = nullptr;
}

TEST(Fromfr5Import, ReferencesLinkedCopiedOrReplaced) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir tools;
  const std::string ras = makeRaster(tools, "-standard");
  const std::string badRaster = hexFacet("FrameImage", std::string(40, 'x'));
  const struct {
    const char* name;
    std::string object;
    std::vector<std::string> records;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      // No facets: a link, the source's directory in front.
      {"eps linked", "   <ImportObFileDI `<c\\>pic.eps'>\n",
       {"{FRAMPROP = #9}", "{FRAMPROP = #12}", "{GROBJECT = #1}", "{GRPOINT  = X:500, Y:500}", "{LINKPROP = #9}",
        "{LINKFILE = \"DIR/pic.eps\"}", "{GROBJECT = #0}", "{FRAMPROP = #1}"},
       {}},
      {"hint TIFF beats .rf", "   <ImportObFileDI `<c\\>pic.rf'>\n   <ImportHint `0001FRAMTIFF'>\n",
       {"{FRAMPROP = #24}", "{FRAMPROP = #12}", "{LINKPROP = #24}", "{LINKFILE = \"DIR/pic.rf\"}"}, {}},
      // A facet that cannot be used: the raster reference copied.
      {"raster copied", badRaster + "   <ImportObFileDI `<c\\>a.rf'>\n",
       {"{FRAMPROP = #2}", "{GRSIZE   = X:20, Y:10}", "{GRSIZE   = X:8, Y:200}", "{GRFILE   = \"vdimage.1\"}"},
       {{"vdimage.1", ras}}},
      // A missing one: the program's own picture and the callout of a large frame.
      {"missing reference", badRaster + "   <ImportObFileDI `<c\\>gone.rf'>\n",
       {"{FRAMPROP = #2}", "{GRPOINT  = X:199, Y:145}", "{GRSIZE   = X:200, Y:146}", "{GRSIZE   = X:8, Y:29200}",
        "{GRFILE   = \"vdimage.1\"}", "{FRAMPROP = #1}", "{CALLOUT  = #3}", "{GRPOINT  = X:550, Y:1150}",
        "{GRSIZE   = X:1950, Y:200}", "{FONTSIZE = 1000}", "{CALLOUT  = #2}", "Referenced file not found.",
        "{CALLOUT  = #0}"},
       {{"vdimage.1", readFile(binDir() + "/vdlogo.ras")}}},
      // A directory is no file to copy.
      {"directory as missing", badRaster + "   <ImportObFileDI `<c\\>sub.rf'>\n",
       {"{GRSIZE   = X:200, Y:146}", "Referenced file not found."}, {}},
      // Neither facets nor a reference: the grey square.
      {"nothing at all", "",
       {"{FRAMPROP = #2}", "{GRPOINT  = X:47, Y:47}", "{GRSIZE   = X:48, Y:48}", "{PROGSPEC = 1}",
        "{GRSIZE   = X:8, Y:2304}", "{GRFILE   = \"vdimage.1\"}"},
       {}},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    writeFile(d.file("a.rf"), ras);
    std::filesystem::create_directory(d.file("sub.rf"));
    Read r = fromfr5(d, frameDoc(c.object), d.file("in.mif"));
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    std::vector<std::string> want;
    for (std::string w : c.records) {
      if (size_t at = w.find("DIR"); at != std::string::npos) w.replace(at, 3, d.path);
      want.push_back(w);
    }
    EXPECT_TRUE(holdsInOrder(r.listing, want)) << c.name << r.listing;
    for (const auto& [f, bytes] : c.files) EXPECT_EQ(readFile(d.file(f)), bytes) << c.name;
  }
  // The grey square is a raster netpbm reads: 48 × 48 of one grey.
  ScratchDir d;
  fromfr5(d, frameDoc(""));
  int width = 0;
  Pixels grey = pnmPixels(toolOut(d, "rasttopnm vdimage.1"), &width);
  EXPECT_EQ(width, 48);
  ASSERT_EQ(grey.size(), 48u * 48);
  EXPECT_EQ(grey[0], (std::array<int, 3>{0xAA, 0xAA, 0xAA}));
}

// A raster whose bytes stop inside its 32-byte header, in a facet or in a
// referenced file, cannot be described: the document goes on without it and the
// program says so (status 24); a whole header still gives the picture in silence.
TEST(Fromfr5Import, RastersCutInsideTheirHeaderAreNoted) {
  const std::string magic("\x59\xA6\x6A\x95", 4);
  const std::string whole = magic + std::string(3, '\0') + "\x02" + std::string(3, '\0') + "\x01" +
                            std::string(3, '\0') + "\x08" + std::string(16, '\0') + "\x07\x07";
  const std::string badRaster = hexFacet("FrameImage", std::string(40, 'x'));
  const char* const kFacetNote = "An imported raster picture ends inside its header: it was left out.\n";
  const char* const kFileNote = "A referenced raster file is too short for its header: it was left out.\n";
  const struct {
    const char* name;
    std::string object, referenced;
    int status;
    std::string messages;
    std::vector<std::string> records;
  } cases[] = {
      {"facet cut at 20 bytes", hexFacet("FrameImage", magic + std::string(16, '\0')) + "=EndInset\n", "", 24,
       kFacetNote, {"{GRSIZE   = X:48, Y:48}"}},  // the grey square stands in
      {"facet of one byte", hexFacet("FrameImage", magic.substr(0, 1)) + "=EndInset\n", "", 24, kFacetNote, {}},
      {"facet whole", hexFacet("FrameImage", whole) + "=EndInset\n", "", 0, "", {"{GRSIZE   = X:2, Y:1}"}},
      {"reference of 31 bytes", badRaster + "   <ImportObFileDI `<c\\>a.rf'>\n", whole.substr(0, 31), 24, kFileNote,
       {}},
      {"reference of 32 bytes", badRaster + "   <ImportObFileDI `<c\\>a.rf'>\n", whole.substr(0, 32), 0, "",
       {"{GRSIZE   = X:2, Y:1}", "{GRFILE   = \"vdimage.1\"}"}},
  };
  for (const auto& c : cases) {
    ScratchDir d;
    if (!c.referenced.empty()) writeFile(d.file("a.rf"), c.referenced);
    Read r = fromfr5(d, frameDoc(c.object), d.file("in.mif"));
    EXPECT_EQ(r.status, c.status) << c.name << r.err;
    if (c.messages.empty()) {
      EXPECT_EQ(r.err.find("left out"), std::string::npos) << c.name << r.err;
    } else {
      EXPECT_NE(r.err.find(c.messages), std::string::npos) << c.name << r.err;
    }
    EXPECT_TRUE(holdsInOrder(r.listing, c.records)) << c.name << r.listing;
    if (c.status) {
      EXPECT_EQ(r.listing.find("{GRSIZE   = X:2, Y:1}"), std::string::npos) << c.name;
    }
  }
}

// The fixture's five objects in order: each a group of records naming its file.
TEST(Fromfr5Import, ImportsFixtureRecords) {
  ScratchDir d;
  Read r = fromfr5(d, readFile(std::string(KV_TEST_DATA) + "/imports.mif"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> want = {
      "Pictures:", "{FRAMPROP = #2}", "{GRPOINT  = X:1, Y:1}", "{GRSIZE   = X:2, Y:2}", "{GRSIZE   = X:8, Y:4}",
      "{GRFILE   = \"vdimage.1\"}",
      // Turned by 90 degrees about the centre (2500, 1000), the offsets truncated.
      "{FRAMPROP = #9}", "{GRPOINT  = X:2999, Y:500}", "{GRPOINT  = X:3000, Y:1499}", "{GRPOINT  = X:2000, Y:501}",
      "{GRFILE   = \"vdepsi.1\"}", "{FRAMPROP = #26}", "{GRFILE   = \"vdimage.2\"}",
      "{FRAMPROP = #9}", "{FRAMPROP = #12}", "{LINKPROP = #9}", "{LINKFILE = \"./pic.eps\"}",
      "{GRSIZE   = X:200, Y:146}", "{GRFILE   = \"vdimage.3\"}", "{CALLOUT  = #3}", "Referenced file not found.",
      "{GRSIZE   = X:48, Y:48}", "{GRFILE   = \"vdimage.4\"}"};
  EXPECT_TRUE(holdsInOrder(r.listing, want)) << r.listing;
  EXPECT_EQ(readFile(d.file("vdimage.1")).substr(32), std::string(4, '\x07'));
  EXPECT_EQ(readFile(d.file("vdepsi.1")), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EOF\n");
  EXPECT_EQ(readFile(d.file("vdimage.2")), "\xD7\xCD\xC6\x9A");
  EXPECT_EQ(readFile(d.file("vdimage.3")), readFile(binDir() + "/vdlogo.ras"));
}

// A side file of the same name already there is left alone: the next number.
TEST(Fromfr5Import, ExistingSideFilesKept) {
  ScratchDir d;
  writeFile(d.file("vdimage.1"), "someone else's");
  Read r = fromfr5(d, frameDoc(hexFacet("GIF", "GIF89a")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(d.file("vdimage.1")), "someone else's");
  EXPECT_EQ(readFile(d.file("vdimage.2")), "GIF89a");
  EXPECT_TRUE(holdsInOrder(r.listing, {"{FRAMPROP = #30}", "{GRFILE   = \"vdimage.2\"}"}));
}

}  // namespace
