// Character properties from property groups of both generations.
#include "w6chp.h"

#include <gtest/gtest.h>

#include <vector>

#include "w6global.h"

namespace {

// Works on a copy of start, so the result of one group can be the start of the next. base is what
// the toggles compare with; without it they see plain properties.
CHP apply(bool w97, std::vector<uint8_t> group, const CHP* base = nullptr, CHP start = CHP{}) {
  CHP c = start;
  (w97 ? W8ChpxPrl : W6ChpxPrl)(&c, group.data(), static_cast<int>(group.size()), base);
  return c;
}

TEST(Chp, TogglesAgainstTheBase) {
  // Code 0x55 is bold. Value 1 sets flag and mask; 0x80 takes the base's state and clears both;
  // 0x81 takes the opposite of the base, so over a bold base the flag is off while the mask still
  // says it was set here.
  CHP bold = apply(false, {0x55, 0x01});
  EXPECT_EQ(CHP_BOLD, bold.flags1 & CHP_BOLD);
  EXPECT_EQ(CHPM_BOLD, bold.mask1 & CHPM_BOLD);
  CHP back = apply(false, {0x55, 0x80}, nullptr, bold);
  EXPECT_EQ(0, back.flags1 & CHP_BOLD);
  EXPECT_EQ(0, back.mask1 & CHPM_BOLD);
  CHP opposite = apply(false, {0x55, 0x81}, &bold);
  EXPECT_EQ(0, opposite.flags1 & CHP_BOLD);
  EXPECT_EQ(CHPM_BOLD, opposite.mask1 & CHPM_BOLD);
  // Word 97 codes are two bytes, low byte first: 3C 08 is 0x083C.
  CHP hidden = apply(true, {0x3C, 0x08, 0x81});  // against a zero base: on
  EXPECT_EQ(CHP_VANISH, hidden.flags1 & CHP_VANISH);
  EXPECT_EQ(CHPM_VANISH, hidden.mask1 & CHPM_VANISH);
  CHP dstrike = apply(true, {0x53, 0x2A, 0x01});
  EXPECT_EQ(CHP_DSTRIKE, dstrike.flags3);
  EXPECT_EQ(CHPM_DSTRIKE, dstrike.mask2);
}

TEST(Chp, PlainDefaultAndSizes) {
  // After code 68 comes a count of 4, then the position, little-endian: 10 20 00 00 is 0x2010.
  CHP pic = apply(false, {68, 4, 0x10, 0x20, 0, 0, 0x55, 1});
  EXPECT_EQ(0x2010u, pic.fcPic);
  EXPECT_TRUE(pic.flags2 & CHP_SPEC);
  EXPECT_TRUE(pic.flags1 & CHP_BOLD);  // the sprm after the picture still applies
  // Code 83 resets to plain text but keeps the special-character flag; the picture position goes.
  CHP plain = apply(false, {83}, nullptr, pic);
  EXPECT_EQ(CHP_SPEC, plain.flags2);
  EXPECT_EQ(0, plain.flags1);
  EXPECT_EQ(0u, plain.fcPic);
  CHP w97 = apply(true, {0x33, 0x2A, 0x00, 0x35, 0x08, 0x01});
  EXPECT_TRUE(w97.flags1 & CHP_BOLD);

  CHP sized = apply(true, {0x43, 0x4A, 24, 0});
  EXPECT_EQ(24, sized.hps);
  // A first operand byte of 0 leaves the size alone, while 30 replaces it.
  CHP kept = apply(false, {95, 0, 1, 2}, nullptr, sized);
  EXPECT_EQ(24, kept.hps);
  CHP grown = apply(false, {95, 30, 1, 2}, nullptr, sized);
  EXPECT_EQ(30, grown.hps);

  CHP coloured = apply(true, {0x42, 0x2A, 6, 0x3E, 0x2A, 1, 0x48, 0x2A, 1});
  EXPECT_EQ(6u, chpIco(coloured));
  EXPECT_EQ(1u, chpKul(coloured));
  EXPECT_EQ(1u, chpIss(coloured));
  EXPECT_EQ(CHPM_ICO | CHPM_KUL | CHPM_ISS, coloured.mask2);
  // 0x2A32 takes back colour and underline together with their mask bits. The third property is
  // not touched.
  CHP cleared = apply(true, {0x32, 0x2A, 0}, nullptr, coloured);
  EXPECT_EQ(0u, chpIco(cleared));
  EXPECT_EQ(0u, chpKul(cleared));
  EXPECT_EQ(CHPM_ISS, cleared.mask2);

  // The symbol sprm 0x6A09 has four operand bytes: font 2, then character 0xF041.
  CHP fonts = apply(true, {0x4F, 0x4A, 3, 0, 0x51, 0x4A, 9, 0, 0x09, 0x6A, 2, 0, 0x41, 0xF0});
  EXPECT_EQ(3, fonts.rgftc[0]);
  EXPECT_EQ(9, fonts.rgftc[2]);
  EXPECT_EQ(2, fonts.ftcSym);
  EXPECT_EQ(0xF041, fonts.chSym);
}

TEST(Chp, WalksStopAtTheGroupsEnd) {
  // An operand that passes the end, and codes that end the walk.
  EXPECT_EQ(0, apply(false, {0x63, 0x10}).hps);  // sprmCHps without its second byte
  // Codes 0 and 210 end the walk, so the bold sprm behind them has no effect.
  EXPECT_EQ(0, apply(false, {0, 0x55, 1}).flags1);
  EXPECT_EQ(0, apply(false, {210, 0x55, 1}).flags1);
  EXPECT_EQ(0, apply(true, {0x43, 0x4A, 24}).hps);
  EXPECT_EQ(0, apply(true, {0x47, 0xCA, 200, 0x35, 0x08, 0x01}).flags1);  // a count past the end
  // Unknown codes are passed over by their length.
  EXPECT_TRUE(apply(true, {0x4B, 0x48, 1, 2, 0x35, 0x08, 0x01}).flags1 & CHP_BOLD);
  // Code 103 carries a count byte of 2: the two bytes 9 are skipped and bold applies.
  EXPECT_TRUE(apply(false, {103, 2, 9, 9, 85, 1}).flags1 & CHP_BOLD);
}

TEST(Chp, ConstructFromRunAndPiece) {
  FilterGlobal* g = nullptr;
  FilterGlobalConstructor(&g);
  g->wordVersion = 0;
  CHP c;
  // With neither run, piece nor style, the fonts hold 0xFFFF and the fields checked below are
  // zero.
  W6ConstructChp(g, &c, nullptr, nullptr, nullptr);
  for (uint16_t f : c.rgftc) EXPECT_EQ(0xFFFF, f);
  EXPECT_EQ(0, c.flags1 | c.flags2 | c.hps | c.mask1 | c.mask2);

  W6Chpx run;
  run.length = 2;
  run.group = {86, 1, 0};
  PieceEntry piece;
  // Bit 0 is clear, so the word is one sprm: the rest of the low byte, 0xAA >> 1 = 85, is its code
  // and the high byte its value.
  piece.prm = ReadPRM(0x01AA);  // one sprm: 85 (bold) with value 1
  W6ConstructChp(g, &c, &run, &piece, nullptr);
  EXPECT_TRUE(c.flags1 & CHP_ITALIC);
  EXPECT_TRUE(c.flags1 & CHP_BOLD);

  // A stored group starts with its length, high byte first: 0, 2, then code 92 with value 1.
  g->clx.grpprls = {{0, 2, 92, 1}};
  piece.prm = ReadPRM(0x0001);  // complex: group 0
  W6ConstructChp(g, &c, nullptr, &piece, nullptr);
  EXPECT_TRUE(c.flags1 & CHP_VANISH);
  // Bit 0 set means a group number in the remaining bits: 3 >> 1 = 1, and there is only group 0,
  // so the call ends with a W6Exit of -1.
  piece.prm = ReadPRM(0x0003);  // group 1: none
  bool ended = false;
  try {
    W6ConstructChp(g, &c, nullptr, &piece, nullptr);
  } catch (const W6Exit& e) {
    ended = e.code == -1;
  }
  EXPECT_TRUE(ended);
  FilterGlobalDestructor(g);
}

}  // namespace
