// Paragraph properties from property groups of both generations.
#include "w6pap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "w6global.h"

namespace {

std::vector<std::string> reports, logged;
void onError(int, const char* text) { reports.push_back(text); }
void onLog(const char* text) { logged.push_back(text); }

struct Reader {
  FilterGlobal* g = nullptr;
  explicit Reader(int version) {
    ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
    table[0].func = reinterpret_cast<OleGenericFunc>(&onError);
    table[2].func = reinterpret_cast<OleGenericFunc>(&onLog);
    LoadOleExportFuncsC(table);
    reports.clear();
    logged.clear();
    FilterGlobalConstructor(&g);
    g->wordVersion = version;
  }
  ~Reader() { FilterGlobalDestructor(g); }
  PAP apply(std::vector<uint8_t> group, PAP start = PAP{}) {
    PapxPrl(g, &start, group.data(), static_cast<int>(group.size()));
    return start;
  }
};

std::vector<std::pair<int, int>> tabs(const PAP& p) {
  std::vector<std::pair<int, int>> t;
  for (int i = 0; i < p.itbdMac; ++i) t.push_back({p.rgdxaTab[i], p.rgtbd[i]});
  return t;
}

TEST(Pap, Word6FieldsAndMasks) {
  Reader r(0);
  PAP jc = r.apply({0x05, 0x01});
  EXPECT_EQ(1, jc.jc);
  EXPECT_TRUE(papSet(jc, PAPM_JC));
  EXPECT_EQ(0x02, jc.mask[0]);
  // The style index keeps its 16 bits: a document may have more than 256 styles.
  EXPECT_EQ(0x012C, r.apply({0x02, 0x2C, 0x01}).istd);
  EXPECT_EQ(0, r.apply({0x00, 0x05, 0x01}).jc);
  EXPECT_EQ(0, r.apply({0x01, 0x05, 0x01}).jc);
  // sprmPDxaLeft 720, then sprmPNest -360.
  EXPECT_EQ(360, r.apply({17, 0xD0, 0x02, 18, 0x98, 0xFE}).dxaLeft);
  PAP pc = r.apply({29, 0x30});
  EXPECT_EQ(0, pc.pc);
  EXPECT_FALSE(papSet(pc, PAPM_PCVERT));
  EXPECT_TRUE(papSet(r.apply({29, 0xF0 & 0x10}), PAPM_PCVERT));
  PAP lines = r.apply({20, 240, 0, 1, 0, 21, 120, 0, 22, 60, 0});
  EXPECT_EQ(240, lines.dyaLine);
  EXPECT_EQ(1, lines.fMultLinespace);
  EXPECT_EQ(120, lines.dyaBefore);
  EXPECT_EQ(60, lines.dyaAfter);
  // An auto-number description in the middle of a group leaves what follows alone.
  std::vector<uint8_t> anld = {12, 52, 3, 1, 1};
  anld.resize(2 + 52, 0);
  anld.insert(anld.begin(), {5, 2});
  anld.insert(anld.end(), {9, 1});
  PAP numbered = r.apply(anld);
  EXPECT_EQ(2, numbered.jc);
  EXPECT_EQ(3, numbered.anld.nfc);
  EXPECT_EQ(1, numbered.fPageBreakBefore);
  EXPECT_TRUE(papSet(numbered, PAPM_ANLD));
}

TEST(Pap, Tabs) {
  Reader r(0);
  // Delete 1440 from no tabs, then add 1440 with descriptor 1.
  PAP p = r.apply({15, 4, 1, 0xA0, 0x05, 0});
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1440, 0x80}}), tabs(p));
  p = r.apply({15, 5, 0, 1, 0xA0, 0x05, 0x01}, p);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1440, 0x01}}), tabs(p));
  // Adding 720 and 2880 to {1440}.
  p = r.apply({15, 8, 0, 2, 0xD0, 0x02, 0x40, 0x0B, 0x02, 0x43}, p);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{720, 2}, {1440, 1}, {2880, 3}}), tabs(p));
  // Deleting 1440 again keeps it, cleared.
  p = r.apply({15, 4, 1, 0xA0, 0x05, 0}, p);
  EXPECT_EQ(0x81, tabs(p)[1].second);
  EXPECT_TRUE(reports.empty());
  // A count byte that disagrees with the lists is reported; the tabs still apply.
  p = r.apply({15, 4, 0, 1, 0x10, 0x0E});
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3600, 0}}), tabs(p));
  EXPECT_EQ(std::vector<std::string>{"libkvmsw.so Error: W6PapxPrl: sprmPChgTabsPapx param length\n"}, reports);

  // Word 97 reads only what its operand holds.
  Reader w(2);
  PAP q = w.apply({0x0D, 0xC6, 3, 1, 0xA0, 0x05});
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1440, 0x80}}), tabs(q));
  // More than the record's 100 tabs: the excess is dropped.
  std::vector<uint8_t> many;
  for (int part = 0; part < 2; ++part) {
    size_t start = many.size();
    many.insert(many.end(), {0x0D, 0xC6, 0, 0, 60});
    for (int i = 0; i < 60; ++i) many.insert(many.end(), {static_cast<uint8_t>(i + 60 * part), 1});
    for (int i = 0; i < 60; ++i) many.push_back(0);
    many[start + 2] = static_cast<uint8_t>(many.size() - start - 3);
  }
  EXPECT_TRUE(logged.empty());
  // The first 100 are kept, and one line says so.
  EXPECT_EQ(100, w.apply(many).itbdMac);
  EXPECT_EQ(std::vector<std::string>{"More than 100 tabs in a paragraph: the first 100 are kept"}, logged);
}

TEST(Pap, Borders) {
  Reader r(0);
  struct {
    unsigned value;
    int width, type;
    bool set;
  } cases[] = {{0x0081, 2, 2, true}, {0x0047, 1, 3, true}, {0x0040, 1, 1, true}, {0x0000, 0, 0, false},
               {0x01C0, 7, 1, true}, {0x00C0, 3, 0, true}};
  for (auto c : cases) {
    PAP p = r.apply({32, static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.value >> 8)});
    EXPECT_EQ(c.width, p.brcBottom.width) << c.value;
    EXPECT_EQ(c.type, p.brcBottom.type) << c.value;
    EXPECT_EQ(c.set, papSet(p, PAPM_BRCBOTTOM)) << c.value;
  }
  // The top border of width code 6 becomes width 1.
  EXPECT_EQ(1, r.apply({30, 0x80, 0x01}).brcTop.width);
  BRC b6 = W6BrcOf(0x0000 | 2 | (1 << 3) | (1 << 5) | (6 << 6) | (4 << 11));
  EXPECT_EQ(2, b6.width);
  EXPECT_EQ(1, b6.type);
  EXPECT_EQ(6, b6.ico);
  EXPECT_EQ(4 | 0x20, b6.space);
  Reader w(2);
  PAP p = w.apply({0x24, 0x64, 8, 1, 2, 3 | (1 << 5) | (1 << 6)});
  EXPECT_EQ(8, p.brcTop.width);
  EXPECT_EQ(1, p.brcTop.type);
  EXPECT_EQ(2, p.brcTop.ico);
  EXPECT_EQ(3 | 0x20 | 0x40, p.brcTop.space);
  EXPECT_TRUE(papSet(p, PAPM_BRCTOP));
}

TEST(Pap, Word97AndBuilders) {
  Reader w(2);
  PAP p = w.apply({0x0A, 0x26, 2, 0x0B, 0x46, 3, 0, 0x03, 0x24, 1, 0x16, 0x24, 1, 0x08, 0xD6, 6, 0, 1, 2, 3, 4,
                   5, 0x31, 0x24, 1});
  EXPECT_EQ(2, p.ilvl);
  EXPECT_EQ(3, p.ilfo);
  EXPECT_EQ(1, p.jc);
  EXPECT_EQ(1, p.fInTable);
  EXPECT_EQ(1, p.fWidowControl);  // after a table sprm passed over by its length

  W6Papx holder;
  holder.istd = 300;
  holder.length = 3;
  holder.group = {0x03, 0x24, 2, 0, 0};
  PAP built;
  W6ConstructPap(w.g, &built, &holder, nullptr);
  EXPECT_EQ(300, built.istd);
  EXPECT_EQ(2, built.jc);

  Reader r(0);
  W6Papx six;
  six.istd = 4;
  six.length = 4;
  six.group = {4, 0, 0x05, 0x02, 0, 0};  // the style index, then sprmPJc 2
  PieceEntry piece;
  piece.prm = ReadPRM(0x0112);  // one sprm: 9 (page break before) with value 1
  W6ConstructPap(r.g, &built, &six, &piece);
  EXPECT_EQ(2, built.jc);
  EXPECT_EQ(1, built.fPageBreakBefore);
  reports.clear();
  piece.prm = ReadPRM(0x0003);  // complex group 1 of none: reported, ignored
  W6ConstructPap(r.g, &built, &six, &piece);
  EXPECT_EQ(2, built.jc);
  EXPECT_EQ(std::vector<std::string>{"libkvmsw.so Error: W6ConstructPap: bad igrpprl for pcd\n"}, reports);
}

}  // namespace

namespace {

PAP rowOfCells(std::vector<int16_t> edges) {
  PAP p{};
  p.hasTap = 1;
  p.tap.itcMac = static_cast<int16_t>(edges.size() - 1);
  for (size_t i = 0; i < edges.size(); ++i) p.tap.rgdxaCenter[i] = edges[i];
  return p;
}

}  // namespace

TEST(TableSprms, DefinitionsBordersInsertsAndGaps) {
  Reader r(2);
  // sprmTDefTable: three cells on a new row; applied twice, the boundaries add up.
  const std::vector<uint8_t> def = {0x08, 0xD6, 10, 0, 3, 0, 0, 0xA0, 0x05, 0x40, 0x0B, 0xE0, 0x10};
  PAP once = r.apply(def);
  ASSERT_TRUE(once.hasTap);
  EXPECT_EQ(3, once.tap.itcMac);
  EXPECT_EQ((std::vector<int16_t>{0, 1440, 2880, 4320}),
            std::vector<int16_t>(once.tap.rgdxaCenter, once.tap.rgdxaCenter + 4));
  PAP twice = r.apply(def, once);
  EXPECT_EQ(8640, twice.tap.rgdxaCenter[3]);
  // A row definition that claims more cells than its operand holds is a damaged
  // operand: the bounded read fails (the conversion reports it as confused), where
  // it once made a row of 32 cells whose missing boundaries read as 0.
  EXPECT_THROW(r.apply({0x08, 0xD6, 4, 0, 200, 0xA0, 0x05, 0x40}), KvByteError);

  // sprmTSetBrc naming a cell past the row: Word 97 reports it and walks no further.
  PAP two = rowOfCells({0, 1000, 2000});
  PAP after = r.apply({0x20, 0xD6, 7, 2, 3, 0x01, 8, 1, 0, 0, 0x00, 0x54, 1, 0}, two);
  EXPECT_EQ(std::vector<std::string>{"libkvmsw.so Error: W8PapxPrl: itcMac error\n"}, reports);
  EXPECT_EQ(0, after.tap.jc);
  Reader r6(0);
  // Word 6/95 reports it and still sets the border of cell 2.
  PAP six = r6.apply({193, 2, 3, 0x01, 0x01, 0x00}, rowOfCells({0, 1000, 2000}));
  EXPECT_EQ(std::vector<std::string>{"libkvmsw.so Error: W6PapxPrl: itcMac error\n"}, reports);
  EXPECT_EQ(TC_TOP, six.tap.rgtc[2].flags >> TC_MASK_SHIFT);
  EXPECT_EQ(1, six.tap.rgtc[2].brcTop.width);

  // sprmTInsert (1, 1, 720) on two cells.
  PAP ins = rowOfCells({0, 1000, 2000});
  ins.tap.rgtc[1].flags = TC_MERGED;
  ins = r.apply({0x21, 0x76, 1, 1, 0xD0, 0x02}, ins);
  EXPECT_EQ(3, ins.tap.itcMac);
  EXPECT_EQ((std::vector<int16_t>{0, 720, 1720}), std::vector<int16_t>(ins.tap.rgdxaCenter, ins.tap.rgdxaCenter + 3));
  EXPECT_EQ(TC_MERGED, ins.tap.rgtc[2].flags);
  EXPECT_EQ(0, ins.tap.rgtc[1].flags);
  // sprmTDxaGapHalf 108 on a new row.
  PAP gap = r.apply({0x02, 0x96, 108, 0});
  EXPECT_EQ(108, gap.tap.dxaGapHalf);
  EXPECT_EQ(-108, gap.tap.rgdxaCenter[0]);
  // Table borders: each one set marks its side.
  std::fill(std::begin(r.g->tableBorderMasks), std::end(r.g->tableBorderMasks), 0u);
  std::vector<uint8_t> borders = {0x05, 0xD6, 24};
  for (int i = 0; i < 6; ++i)
    borders.insert(borders.end(), i == 1 ? std::initializer_list<uint8_t>{0, 0, 0, 0} : std::initializer_list<uint8_t>{4, 1, 6, 0});
  PAP b = r.apply(borders);
  EXPECT_EQ((std::vector<uint32_t>{0x01, 0, 0x08, 0x04, 0x40, 0x20}),
            std::vector<uint32_t>(std::begin(r.g->tableBorderMasks), std::end(r.g->tableBorderMasks)));
  EXPECT_EQ(6, b.tap.rgbrcTable[0].ico);
}
