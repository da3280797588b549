// The record layer and the text helpers on bodies built in the test: header forms,
// which children are walked as containers, persist directories, style runs, indent
// tabs, text clean-up and line spacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvbytes.h"
#include "pptstate.h"

extern "C" int kvppt_main(const char16_t* input, const char16_t* output, const ofShlibFuncInfo* table);

namespace {

std::string le(std::initializer_list<uint32_t> words, int width) {
  std::string s;
  for (uint32_t w : words)
    for (int i = 0; i < width; ++i) s.push_back(char(w >> (8 * i)));
  return s;
}

TEST(PptRecord, HeaderForms) {
  std::string h8 = le({0x004F, 1000}, 2) + le({12}, 4);
  pptRecord r;
  ASSERT_EQ(r.ReadRecordHdr(h8.data(), int(h8.size())), 1);
  EXPECT_EQ(r.header->recVer, 15u);
  EXPECT_EQ(r.header->recInstance, 64u);
  EXPECT_EQ(r.header->recType, 1000u);
  EXPECT_EQ(r.header->recLen, 12u);
  EXPECT_EQ(r.getRecHdrLen(), 8);
  EXPECT_EQ(r.ReadRecordHdr(h8.data(), 7), 0);  // cut short

  pptRecord r95;
  r95.version = 7;
  std::string h16 = le({2000, 0x3F, 40, 11}, 4);
  ASSERT_EQ(r95.ReadRecordHdr(h16.data(), 16), 1);
  EXPECT_EQ(r95.header->recVer, 15u);
  EXPECT_EQ(r95.header->recInstance, 11u);
  EXPECT_EQ(r95.header->recLen, 40u);
  EXPECT_EQ(r95.getRecHdrLen(), 16);
}

TEST(PptRecord, WhichChildrenAreContainers) {
  struct Case {
    uint32_t ver, type;
    int version;
    bool container;
  } cases[] = {
      {15, 1006, 97, true}, {0, 1007, 97, false}, {15, 3035, 97, false},
      {15, 4026, 7, false}, {15, 4026, 97, true}, {14, 1006, 97, false},
  };
  for (const Case& c : cases) {
    pptRecHdr h;
    h.recVer = c.ver;
    h.recType = c.type;
    EXPECT_EQ(pptIsContainer(h, c.version), c.container) << c.type << " in " << c.version;
  }
}

TEST(PptRecord, PersistDirectoryBlocks) {
  // Ids 1..2 then 10..12; a block claiming more offsets than the body holds.
  std::string dir = le({1 | 2u << 20, 100, 200, 10 | 3u << 20, 1000, 1100, 1200}, 4);
  struct Case {
    uint32_t id;
    int32_t offset;
  } cases[] = {{1, 100}, {2, 200}, {10, 1000}, {12, 1200}, {3, -1}, {13, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(pptPersistLookup(dir.data(), int(dir.size()), c.id), c.offset) << c.id;
  // Two edits that both list id 2: the newer (first) directory's offset wins.
  pptInfo info;
  const std::string newer = le({0}, 2) + le({6002}, 2) + le({8}, 4) + le({2 | 1u << 20, 900}, 4);
  const std::string older = le({0}, 2) + le({6002}, 2) + le({12}, 4) + le({1 | 2u << 20, 100, 200}, 4);
  for (const std::string* d : {&newer, &older}) {
    auto* atom = new pptAtom(d->data(), int(d->size()), 0);
    atom->ReadRecordData(d->data() + 8);
    info.persistDirectory.push_back(atom);
  }
  EXPECT_EQ(getPersistObjStreamPos(&info, 2), 900);
  EXPECT_EQ(getPersistObjStreamPos(&info, 1), 100);
  EXPECT_EQ(getPersistObjStreamPos(&info, 3), -1);
  for (pptAtom* a : info.persistDirectory) delete a;
  std::string lying = le({1 | 4095u << 20, 100}, 4);
  EXPECT_EQ(pptPersistLookup(lying.data(), int(lying.size()), 1), -1);
  EXPECT_EQ(pptPersistLookup(dir.data(), 3, 1), -1);
}

// A paragraph run: count, indent level, mask, then the masked fields.
std::string paraRun(uint32_t count, uint16_t level, uint32_t mask, const std::string& fields = "") {
  return le({count}, 4) + le({level}, 2) + le({mask}, 4) + fields;
}

TEST(PptRecord, StyleRunsCoverTheText) {
  struct Case {
    const char* name;
    uint32_t parent;
    std::string body;
    int32_t textLength;
    std::vector<int32_t> paraCounts;
    size_t charRuns;
  } cases[] = {
      // One run covers the whole text of a slide list.
      {"slide list", kPptSlideListWithText, paraRun(11, 0, 0) + le({11, 0}, 4), 11, {11}, 1},
      // A run short of the text is followed by another, clipped at the paragraph end.
      {"shape", kPptClientTextbox, paraRun(10, 0, 0) + paraRun(2, 1, 0) + le({12, 0}, 4), 11, {10, 1}, 1},
      // A character run needs 8 bytes: 6 left are not a run.
      {"short char run", kPptClientTextbox, paraRun(12, 0, 0) + le({12}, 4) + "xx", 11, {11}, 0},
      // Three tab stops are consumed, then the alignment after them is not read as a run.
      {"tab stops", kPptClientTextbox,
       paraRun(5, 0, 0x100000, le({3, 10, 0, 20, 0, 30, 0}, 2)) + le({5, 0x20000}, 4) + le({24}, 2), 4, {4}, 1},
      {"empty body", kPptClientTextbox, "", 4, {}, 0},
  };
  for (Case& c : cases) {
    KvByteReader in(c.body.data(), c.body.size());
    std::vector<PptParaRun> paras;
    std::vector<PptCharRun> chars;
    pptReadStyleRuns(in, c.textLength, c.parent, paras, chars);
    std::vector<int32_t> counts;
    for (const PptParaRun& p : paras) counts.push_back(p.count);
    EXPECT_EQ(counts, c.paraCounts) << c.name;
    EXPECT_EQ(chars.size(), c.charRuns) << c.name;
    EXPECT_LE(in.tell(), in.size()) << c.name;
  }
  {
    // A run whose mask promises bullet flags the body does not hold is an error
    // of the record, not a run of flags 0.
    const std::string promised = le({5}, 4) + le({0}, 2) + le({0x0F}, 4);
    KvByteReader in(promised.data(), promised.size());
    std::vector<PptParaRun> paras;
    std::vector<PptCharRun> chars;
    EXPECT_THROW(pptReadStyleRuns(in, 4, kPptClientTextbox, paras, chars), KvByteError);
  }
  // The character run after a paragraph run, whose fields (none; the default
  // tab under 0x8000; the alignment and a word of the unused bit 0x200) are all
  // consumed first.
  for (const std::string& para : {paraRun(5, 0, 0), paraRun(5, 0, 0x8000, le({576}, 2)),
                                  paraRun(5, 0, 0x0A00, le({2}, 2))}) {
    std::string sized = para + le({5, 0x20000}, 4) + le({24}, 2);
    KvByteReader in(sized.data(), sized.size());
    std::vector<PptParaRun> paras;
    std::vector<PptCharRun> chars;
    pptReadStyleRuns(in, 4, kPptClientTextbox, paras, chars);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].size, 24);
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(PptRecord, Rulers) {
  // Margins and indents of levels 0 and 1, read margin 0, indent 0, margin 1, indent 1.
  std::string levels = le({0x0318}, 4) + le({10, 20, 30, 40}, 2);
  KvByteReader in(levels.data(), levels.size());
  PptRuler r = pptReadRuler(in);
  EXPECT_EQ(r.margins[0], 10);
  EXPECT_EQ(r.indents[0], 20);
  EXPECT_EQ(r.margins[1], 30);
  EXPECT_EQ(r.indents[1], 40);
  EXPECT_TRUE(in.atEnd());
  // Levels, default tab, then the stops; a count beyond the body keeps the pairs it holds.
  std::string tabs = le({0x07}, 4) + le({2, 576, 3, 288, 0, 576, 1}, 2);
  KvByteReader t(tabs.data(), tabs.size());
  r = pptReadRuler(t);
  EXPECT_EQ(r.levels, 2);
  EXPECT_EQ(r.defaultTab, 576);
  EXPECT_EQ(r.tabs, (std::vector<std::pair<int32_t, int32_t>>{{288, 0}, {576, 1}}));
}

// A level sets what its masks name and keeps the rest of the level before it:
// the second level below names only a bullet font and a size, and keeps the
// first level's bullet flags (which say the bullet has a font of its own), its
// bullet character and its text font.
TEST(PptRecord, MasterLevelsKeepTheLevelBefore) {
  const std::string first = le({0x9F}, 4) + le({0x03, 0x2022, 2}, 2) + le({0x30000}, 4) + le({3, 32}, 2);
  const std::string second = le({0x10}, 4) + le({1}, 2) + le({0x20000}, 4) + le({28}, 2);
  const std::string body = le({2}, 2) + first + second;
  KvByteReader in(body.data(), body.size());
  const std::vector<PptMasterLevel> levels = pptReadMasterLevels(in, 1);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_TRUE(in.atEnd());
  const PptMasterLevel& l = levels[1];
  EXPECT_EQ(l.para.mask, 0x10u);
  EXPECT_EQ(l.para.bulletFont, 1);
  EXPECT_EQ(l.para.bulletFlags, 0x03);
  EXPECT_EQ(l.para.bulletChar, 0x2022);
  EXPECT_EQ(l.chars.mask, 0x20000u);
  EXPECT_EQ(l.chars.size, 28);
  EXPECT_EQ(l.chars.font, 3);
  EXPECT_EQ(levels[0].para.bulletFont, 2);
  EXPECT_EQ(levels[0].chars.size, 32);

  // Text types 5 to 8 start each level with an indent level word, the centred
  // title (6) included as LibreOffice writes it; the other types do not.
  const std::string level = le({0x800}, 4) + le({1}, 2) + le({0x20000}, 4) + le({20}, 2);
  for (uint32_t type : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u}) {
    const std::string word = type >= 5 && type <= 8 ? le({0}, 2) : "";
    const std::string levels2 = le({2}, 2) + word + level + word + level;
    KvByteReader r(levels2.data(), levels2.size());
    const std::vector<PptMasterLevel> read = pptReadMasterLevels(r, type);
    ASSERT_EQ(read.size(), 2u) << type;
    EXPECT_EQ(read[1].para.alignment, 1) << type;
    EXPECT_EQ(read[1].chars.size, 20) << type;
    EXPECT_TRUE(r.atEnd()) << type;
  }
}

std::string reported;
void noteReport(int, const char* text) { reported += text ? text : ""; }

// A presentation embedded eight calls deep is refused with a report, and the
// calls around it keep their states.
TEST(PptRecord, NestingIsBounded) {
  pptInfo outer;
  outer.OleReportError = noteReport;
  ppt = &outer;
  pptStack.assign(kPptMaxNesting, &outer);
  EXPECT_EQ(kvppt_main(u"in.ppt", u"out.kg", nullptr), 1);
  EXPECT_NE(reported.find("nested too deep"), std::string::npos) << reported;
  EXPECT_EQ(ppt, &outer);
  EXPECT_EQ(pptStack.size(), size_t(kPptMaxNesting));
  pptStack.clear();
  ppt = nullptr;
}

TEST(PptText, CleanUpAndIndentTabs) {
  struct Case {
    std::u16string in;
    std::vector<std::pair<int32_t, int32_t>> runs;  // count, indent level
    std::u16string out;
  } cases[] = {
      {u"a\rb\vc", {}, u"a\nb\rc"},
      {u"end\t\rtab\tin", {}, u"end \ntab\tin"},
      {u"top\rsub\rsubsub", {{4, 0}, {4, 1}, {7, 2}}, u"top\n\tsub\n\t\tsubsub"},
      {u"one\rtwo", {{8, 2}}, u"\t\tone\n\t\ttwo"},
  };
  for (Case& c : cases) {
    std::vector<PptParaRun> runs;
    int32_t first = 0;
    for (auto [count, level] : c.runs) {
      PptParaRun r;
      r.first = first;
      r.count = count;
      r.indentLevel = level;
      runs.push_back(r);
      first += count;
    }
    std::u16string text = c.in;
    pptCleanText(text);
    pptInsertIndentTabs(text, runs);
    EXPECT_EQ(text, c.out);
  }
}

// Characters from U+2000 up become the suite's: an ellipsis lengthens the text, a
// bullet is a character of the symbol font, others are kept.
TEST(PptText, UnicodePass) {
  struct Case {
    std::u16string in;
    std::string out;
    std::vector<uint8_t> symbol;
  } cases[] = {
      {u"a\u2026b", "a...b", {0, 0, 0, 0, 0}},
      {u"\u2022x", "\xb7x", {1, 0}},
      {u"\u2019s", "'s", {0, 0}},
      {u"plain", "plain", {0, 0, 0, 0, 0}},
  };
  for (Case& c : cases) {
    std::u16string text = c.in;
    std::vector<PptCharTag> tags(text.size());
    for (size_t i = 0; i < tags.size(); ++i) tags[i].run = int32_t(i);
    pptUnicodePass(text, tags);
    EXPECT_EQ(std::string(text.begin(), text.end()), c.out);
    std::vector<uint8_t> symbol;
    for (const PptCharTag& g : tags) symbol.push_back(g.symbol);
    EXPECT_EQ(symbol, c.symbol);
    ASSERT_EQ(tags.size(), text.size());
    EXPECT_EQ(tags.back().run, int32_t(c.in.size()) - 1);  // the last character keeps its run
  }
}

// The numbers of the sixteen numbering schemes, letters past z doubled and Roman
// numerals past 3999 in digits; the entries of a StyleTextProp9Atom as their masks
// give them, one cut short left out.
TEST(PptText, NumberingSchemes) {
  const struct {
    uint16_t scheme;
    int32_t number;
    const char16_t* label;
  } labels[] = {{0, 1, u"a."},      {1, 2, u"B."},   {2, 3, u"3)"},    {3, 4, u"4."},      {4, 4, u"(iv)"},
                {5, 9, u"ix)"},     {6, 14, u"xiv."}, {7, 1999, u"MCMXCIX."}, {8, 27, u"(aa)"}, {9, 2, u"b)"},
                {10, 26, u"(Z)"},   {11, 28, u"BB)"}, {12, 10, u"(10)"}, {13, 7, u"7"},      {14, 3, u"(III)"},
                {15, 4000, u"4000)"}, {40, 5, u"5."},  {3, 0, u"1."}};
  for (const auto& l : labels) EXPECT_EQ(pptNumberLabel(l.scheme, l.number), l.label) << l.scheme << " " << l.number;

  // An entry numbered 1. from 4, one with a picture bullet and the numbered flag
  // only (1. from 1), one whose other part gives a language and smart tags, and one
  // cut short.
  const std::string body = le({0x03000000}, 4) + le({1, 3, 4}, 2) + le({0, 0}, 4) +
                           le({0x02800000}, 4) + le({7, 1}, 2) + le({0}, 4) + le({0x202}, 4) + le({0x409}, 2) +
                           le({2, 11, 12}, 4) + le({0x03000000}, 4) + le({1, 9, 1}, 2) + le({0}, 4) + le({0}, 4) +
                           le({0x03000000}, 4) + le({1}, 2);
  KvByteReader in(body.data(), body.size());
  const std::vector<PptNumbering> got = pptReadNumbering(in);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].numbered);
  EXPECT_EQ(got[0].scheme, 3);
  EXPECT_EQ(got[0].start, 4);
  EXPECT_TRUE(got[1].numbered);
  EXPECT_EQ(got[1].scheme, 3);
  EXPECT_EQ(got[1].start, 1);
  EXPECT_EQ(got[2].scheme, 9);
}

// Numbered paragraphs count by level: a deeper level starts again after a paragraph
// above it, a level goes on across deeper ones, a paragraph without a number or of
// another list starts the count again, and an empty paragraph takes no number.
TEST(PptText, NumberedParagraphsCountByLevel) {
  std::u16string text = u"one\ntwo\n\tsub\n\tsub\nthree\n\nfour\nplain\nfive\nroman";
  // Paragraph runs, one a paragraph: its level and whether it shows a bullet; the
  // character runs name entry 0 (1. from 1), 1 (a) from 1) or 2 (i. from 5).
  const struct {
    int level;
    bool bullet;
    int entry;
  } paras[] = {{0, true, 0}, {0, true, 0}, {1, true, 1}, {1, true, 1}, {0, true, 0},
               {0, true, 0}, {0, true, 0}, {0, false, 0}, {0, true, 0}, {0, true, 2}};
  std::vector<PptParaRun> runs;
  std::vector<PptCharRun> chars;
  std::vector<bool> bulleted;
  std::vector<PptCharTag> tags(text.size());
  for (size_t i = 0, k = 0; i < text.size(); ++i) {
    tags[i].para = tags[i].run = int32_t(k);
    if (text[i] == u'\n') ++k;
  }
  for (const auto& p : paras) {
    PptParaRun r;
    r.indentLevel = p.level;
    runs.push_back(r);
    PptCharRun c;
    c.mask = p.entry ? 0x3C00u : 0;
    c.style = uint16_t(p.entry << 10);
    chars.push_back(c);
    bulleted.push_back(p.bullet);
  }
  const std::vector<PptNumbering> entries = {{true, 3, 1}, {true, 9, 1}, {true, 6, 5}};
  // The level tabs come before the numbers, as the filter inserts them.
  pptNumberParagraphs(text, tags, runs, chars, entries, bulleted);
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "1. one\n2. two\n\ta) sub\n\tb) sub\n3. three\n\n4. four\nplain\n1. five\nv. roman");
  ASSERT_EQ(tags.size(), text.size());
  EXPECT_EQ(tags[0].label, 1);
  EXPECT_EQ(tags[3].label, 0);
  EXPECT_EQ(tags[3].numbered, 1);
  const size_t plain = text.find(u"plain");
  EXPECT_EQ(tags[plain].numbered, 0);
}

TEST(PptText, LineSpacing) {
  // 100 percent of 32 points is 38 points; -80 master units are 10 points.
  EXPECT_EQ(ppt_lines_to_dots(nullptr, 320000, 100), 528);
  EXPECT_EQ(ppt_lines_to_dots(nullptr, 320000, -80), 139);
  EXPECT_EQ(ppt_lines_to_dots(nullptr, 320000, 0), 0);
  // A size gives its line spacing and first-line offset in mils, and the four
  // margins half, half, all and a quarter of that, truncated.
  struct Case {
    int32_t size;
    std::vector<int32_t> words;  // line spacing, first-line offset, margins
  } cases[] = {
      {180000, {250, 250, 125, 125, 250, 62}},
      {440000, {611, 611, 305, 305, 611, 152}},
      {0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ThingAttr a{};
    a.w[TA_SIZE] = c.size;
    pptUpdateParaInfo(a);
    std::vector<int32_t> words = {a.w[TA_VSPACE2], a.w[TA_L_SPACE]};
    for (int i = 0; i < 4; ++i) words.push_back(a.w[TA_MARGIN0 + i]);
    EXPECT_EQ(words, c.words) << c.size;
    for (int w : {int(TA_VSPACE2), int(TA_L_SPACE), TA_MARGIN0 + 3}) EXPECT_TRUE(taIsSet(a, w)) << c.size;
  }
}

// Counted strings: PowerPoint 95 keeps the bytes; a 16-bit body gives its
// characters, dropping zero bytes and the byte after a control character, at
// most half the body's length of them.
TEST(PptText, CountedStrings) {
  struct Case {
    std::string body;
    int version;
    std::string text;
  } cases[] = {
      {std::string("A\0B\0", 4), 97, "AB"},
      {"", 97, ""},
      {std::string("\x01\0C\0", 4), 97, std::string("\x01") + "C"},
      {std::string("A\0B\0C", 5), 97, "AB"},
      {"Sheet1", 7, "Sheet1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pptCStringText(c.body.data(), int(c.body.size()), c.version), c.text) << c.version << c.body.size();
}

}  // namespace

namespace {

// Where the picture data of a blip record start: after one identifier or two (by
// the instance) and the record's own header; a record without its signature, with
// an unknown compression or a believed size over the bound has none.
TEST(PptPicture, BlipDataOffsets) {
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(8, 'p');
  auto metafile = [](uint32_t inflated, uint8_t compression) {
    std::string h(34, '\0');
    for (int i = 0; i < 4; ++i) h[size_t(i)] = char(inflated >> (8 * i));
    h[32] = char(compression);
    return std::string(16, 'u') + h + "data";
  };
  struct Case {
    const char* name;
    uint32_t type, instance;
    std::string body;
    int offset;
    bool unknownCompression;
  } cases[] = {
      {"png, one id", 61470, 0x6E0, std::string(17, 'u') + png, 17, false},
      {"png, two ids", 61470, 0x6E1, std::string(33, 'u') + png, 33, false},
      {"png, no signature", 61470, 0x6E0, std::string(40, 'u'), -1, false},
      {"jpeg", 61469, 0x46A, std::string(17, 'u') + std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), 17, false},
      {"jpeg, no marker", 61469, 0x46A, std::string(30, 'u'), -1, false},
      {"bitmap", 61471, 0x7A8, std::string(20, 'u'), 17, false},
      {"wmf, deflated", 61467, 0x216, metafile(100, 0), 50, false},
      {"wmf, stored", 61467, 0x216, metafile(100, 0xFE), 50, false},
      {"wmf, unknown compression", 61467, 0x216, metafile(100, 1), -1, true},
      {"emf, size beyond the bound", 61466, 0x3D4, metafile(0x20000000, 0), -1, false},
      {"emf, header cut", 61466, 0x3D4, std::string(40, 'u'), -1, false},
      {"pict", 61468, 0, std::string(60, 'u'), -1, false},
  };
  for (const Case& c : cases) {
    const PptBlipData d = pptBlipData(c.type, c.instance, c.body.data(), int(c.body.size()));
    EXPECT_EQ(d.offset, c.offset) << c.name;
    EXPECT_EQ(d.unknownCompression, c.unknownCompression) << c.name;
    if (d.offset >= 0) {
      EXPECT_EQ(d.length, int(c.body.size()) - c.offset) << c.name;
    }
  }
}

}  // namespace
