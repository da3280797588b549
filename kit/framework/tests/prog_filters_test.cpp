// The stream pass-through and the font filter run as programs: fromvif copies a
// stream byte for byte; fontswap maps fonts after a mapping file of each kind,
// fails with error 21 on a table it cannot use, and shows fonts in display mode.
#include "prog_util.h"
#include "vif.h"

namespace {

TEST(FromVif, CopiesStreamsByteForByte) {
  std::string big = vifHead();
  // Each round adds six bytes of text after its record, so the stream passes 36,000 bytes. The
  // last of them runs through 1 to 250 and starts again at 1, which puts control characters and
  // high bytes at many offsets.
  for (int i = 0; i < 6000; i++) big += vifRecord(FONTSIZE, "\x10\x01") + "text " + std::string(1, char(i % 250 + 1));
  // 0x1A is the DOS end-of-file mark; as the last byte it must still be copied.
  const std::pair<const char*, std::string> cases[] = {
      {"head only", vifHead()},
      {"fixture", readFile(progData("allcodes.vif"))},
      {"larger than the buffers", big},
      {"ends in 1A", vifHead() + "end\x1A"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ScratchDir d;
    writeFile(d.file("in.vif"), bytes);
    EXPECT_EQ(runKit("fromvif", {"in.vif", "out.vif", "0"}, d.path).status, 0);
    EXPECT_EQ(readFile(d.file("out.vif")), bytes);
  }
}

// A FONTNAME record carries either a number or a name. The mapping kinds differ in which form they
// look up and which they write.
std::string fontByte(int n) { return vifByte(FONTNAME, n); }
std::string fontName(const std::string& s) { return vifString(FONTNAME, s); }

struct FontRun {
  int status;
  std::string out;  // the stream after the head
};

// The fourth argument is the kind's digit joined to the table's path, as in "1" + ".../fonts.map".
// An empty param passes an empty argument, which selects display mode. An empty mapping writes no
// file, though the path is still passed.
FontRun fontswap(const std::string& param, const std::string& body, const std::string& mapping = "") {
  ScratchDir d;
  writeFile(d.file("in.vif"), vifHead() + body);
  if (!mapping.empty()) writeFile(d.file("fonts.map"), mapping);
  std::string p = param.empty() ? "" : param + d.file("fonts.map");
  KitRun r = runKit("fontswap", {"in.vif", "out.vif", "0", p}, d.path);
  std::string out = readFile(d.file("out.vif"));
  // substr throws when its start is past the end, so an output shorter than the head gives an
  // empty string here and fails in the comparison instead.
  return {r.status, out.substr(std::min(out.size(), vifHead().size()))};
}

TEST(FontSwap, NameToNumberTakesTheFirstLineWithoutAMatch) {
  // Courier has no line and gets 1 from the first one; Helvetica matches and gets 2.
  FontRun r = fontswap("1", fontName("Courier") + "a" + fontName("Helvetica") + "b", "Times = 1\nHelvetica = 2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, fontByte(1) + "a" + fontByte(2) + "b");
}

TEST(FontSwap, EachKindUsesItsLinesOfTheFile) {
  // Lines of every shape; each kind takes only those it can use, in its order.
  const std::string map =
      "# font table\n"
      "3 = 7\n"
      "  Times = 5  \n"
      "9 = Arial\n"
      "Courier = Mono\r\n"
      "this line has no pairing\n"
      "Helvetica Narrow = 12\n";
  struct Case {
    const char* kind;
    std::string in, out;
  };
  // Lines also work backwards: "9 = Arial" turns Arial into 9 in kind 1, and "Helvetica Narrow =
  // 12" turns 12 into that name in kind 2. A font without a match stays as it is in kinds 0 and 3;
  // the others give it the first line they can use, so 4 becomes Times in kind 2 but 7 in kind 4,
  // where "3 = 7" comes first.
  const Case cases[] = {
      {"0", fontByte(3) + fontByte(4) + fontName("Times"), fontByte(7) + fontByte(4) + fontName("Times")},
      {"1", fontName("Times") + fontName("Arial") + fontName("Symbol") + fontName("Helvetica Narrow"),
       fontByte(5) + fontByte(9) + fontByte(5) + fontByte(12)},
      {"2", fontByte(9) + fontByte(12) + fontByte(4), fontName("Arial") + fontName("Helvetica Narrow") + fontName("Times")},
      {"3", fontName("Courier") + fontName("Times"), fontName("Mono") + fontName("Times")},
      {"4", fontByte(3) + fontByte(9) + fontByte(5) + fontByte(4),
       fontByte(7) + fontName("Arial") + fontName("Times") + fontByte(7)},
      {"5", fontName("Courier") + fontName("Arial") + fontName("Symbol"), fontName("Mono") + fontByte(9) + fontByte(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FontRun r = fontswap(c.kind, c.in + "x", map);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out + "x");
  }
}

// A record's name is compared whole: "Times" is not the line's "Times New Roman".
TEST(FontSwap, NamesMatchWhole) {
  // The longer name stands first, so a match on the beginning alone would give Serif.
  FontRun r = fontswap("3", fontName("Times"), "Times New Roman = Serif\nTimes = Roman\n");
  EXPECT_EQ(r.out, fontName("Roman"));
}

TEST(FontSwap, UnusableTableLeavesFontsAndEndsWith21) {
  const std::string body = fontName("Times") + "abc" + fontByte(3);
  // Each inner pair is the kind and the table's text. Kind 8 gets a table that kind 1 could use,
  // so only the kind is at fault.
  const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
      {"comments only", {"1", "# nothing\n#  here = 1\n"}},
      {"no usable line for the kind", {"0", "Times = Roman\n"}},
      {"missing file", {"1", ""}},
      {"unknown kind", {"8", "Times = 1\n"}},
  };
  for (const auto& [what, c] : cases) {
    SCOPED_TRACE(what);
    FontRun r = fontswap(c.first, body, c.second);
    EXPECT_EQ(r.status, VD_ERR_FONTTABLE);
    EXPECT_EQ(r.out, body);
  }
  // Without a FONTNAME record the table is never read.
  EXPECT_EQ(fontswap("1", "abc", "").status, 0);
}

TEST(FontSwap, DisplayModeShowsFontChangesInTheText) {
  const std::string frame1 = vifByte(FRAMETYP, 1), frame0 = vifByte(FRAMETYP, 0);
  const std::string style = vifString(FORMDEF, "Body"), styleEnd = vifByte(FORMDEF, 0);
  const std::string special = vifString(SPECIALC, "eacute");
  const std::string in = fontName("Times") + "ab" + fontName("Times") + "c" + fontByte(3) + special + frame1 +
                         fontName("Times") + "d" + frame0 + "e" + style + fontName("Arial") + styleEnd + "f";
  // The mark comes before the next text or special character, and only when the font differs from
  // the one last shown: the second Times adds none. A frame's font is its own, so "d" is marked
  // and "e" after it is not. Arial inside the style definition marks nothing, nor does it affect
  // "f".
  const std::string out = fontName("Times") + "[FONT Times]ab" + fontName("Times") + "c" + fontByte(3) +
                          "[FONT 3]" + special + frame1 + fontName("Times") + "[FONT Times]d" + frame0 + "e" +
                          style + fontName("Arial") + styleEnd + "f";
  FontRun r = fontswap("", in);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, out);
}

}  // namespace
