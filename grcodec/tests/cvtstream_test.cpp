// The conversion state's life cycle and defaults, its file and memory streams, the
// BIT6 and HEX codecs, 16-bit text and the keyword index.
#include "cvtstream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cvtfixture.h"

namespace {

using StateTest = CvtTest;

// The sizes and resolutions start at -1, which a real picture can't have, so a value that was
// never set can be told from a set one.
TEST_F(StateTest, DefaultsAfterInit) {
  EXPECT_EQ(st->imgHeight, -1);
  EXPECT_EQ(st->imgWidth, -1);
  EXPECT_EQ(st->imgDepth, 1);
  EXPECT_EQ(st->xRes, -1);
  EXPECT_EQ(st->yRes, -1);
  EXPECT_EQ(st->byteOrder, -1);
  EXPECT_EQ(st->compression, 3);
  EXPECT_EQ(st->encoding, 1);
  EXPECT_EQ(st->startAngle, 0);
  EXPECT_EQ(st->endAngle, 3600);
  EXPECT_EQ(st->lineNumber, 1);
  EXPECT_EQ(st->scratchSize, 256);
  EXPECT_EQ(st->scratchBlocks, 1);
  // The state points into its own buffers. A plain copy of the struct would therefore still point
  // at the name buffers of the state it was copied from.
  EXPECT_EQ(st->fileName, st->nameBuf);
  EXPECT_EQ(st->altName, st->altNameBuf);
  EXPECT_TRUE(cvtTest(st, kWideChars));
  ThingAttr defaults;
  cvtInitAttrs(&ge, &defaults);
  // The comparison covers the whole block, any padding included, so cvtInitAttrs has to fill the
  // uninitialised local completely for the two to match.
  EXPECT_EQ(std::memcmp(&st->curAttrs, &defaults, sizeof defaults), 0);
}

TEST_F(StateTest, DefaultAttributeBlock) {
  ThingAttr a;
  cvtInitAttrs(&ge, &a);
  // Seven mask bytes are compared. The last one, 0xC7, is 1100 0111 in binary, so its bits 3 to 5
  // are expected clear while the six bytes before it are full.
  const uint8_t set[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC7};
  EXPECT_EQ(std::memcmp(a.set, set, 7), 0);
  EXPECT_EQ(a.spare, 0xFF);
  struct Word {
    int index;
    int32_t value;
  };
  const Word words[] = {{TA_FILL_PAT, 0},       {TA_FILL_TYPE, 0},     {TA_FILL_FG, 1},      {TA_FILL_BG, 0},
                        {TA_LINE_PAT, 1000},    {TA_LINE_TYPE, 5},     {TA_LINE_FG, 1},      {TA_LINE_BG, 2},
                        {TA_LINE_JOIN, 7},      {TA_THICKNESS, 1},     {TA_SHADOW_COLOR, 6}, {TA_SHADOW_X, 15},
                        {TA_SHADOW_Y, 15},      {TA_SIZE, 180000},     {TA_SCALE, 10000},    {TA_PARA0 + 4, 1000},
                        {TA_PARA0 + 5, 1},      {TA_PARA0 + 7, 111},   {TA_VSPACE2, 250},    {TA_L_SPACE, 250},
                        {TA_FLD_XSCALE, 10000}, {TA_FLD_YSCALE, 10000}, {TA_MARGIN0, 125},   {TA_MARGIN0 + 1, 125},
                        {TA_MARGIN0 + 2, 250},  {TA_MARGIN0 + 3, 62},  {TA_TAG, 0},          {TA_MARKER, 0}};
  for (const Word& w : words) EXPECT_EQ(a.w[w.index], w.value) << "word " << w.index;
}

TEST_F(StateTest, ResetKeepsStreamsAndRestoresShapeValues) {
  // The first three flags have to survive the reset and the next two have to be dropped.
  // kWideChars isn't set here: it comes from the initial state and must still be on afterwards.
  cvtSet(st, kRawBytes);
  cvtSet(st, kToMemory);
  cvtSet(st, kRev21Form);
  cvtSet(st, kDone);
  cvtSet(st, kHeaderSeen);
  // Both bytes are filled so that each bit the reset clears shows up. Byte 1 goes to 0, while byte
  // 2 goes from 0xFF to 0xE0 and so keeps its top three bits.
  st->flags[1] = 0xFF;
  st->flags[2] = 0xFF;
  st->getcFn = bgetc;
  st->endAngle = 900;
  st->startAngle = 100;
  st->partCounter = 12;
  st->lineNumber = 40;
  st->curCmap = 3;
  st->imgWidth = 77;
  st->curAttrs.w[TA_THICKNESS] = 9;
  ResetCvtState(&ge, st);
  EXPECT_TRUE(cvtTest(st, kRawBytes));
  EXPECT_TRUE(cvtTest(st, kToMemory));
  EXPECT_TRUE(cvtTest(st, kWideChars));
  EXPECT_TRUE(cvtTest(st, kRev21Form));
  EXPECT_FALSE(cvtTest(st, kDone));
  EXPECT_FALSE(cvtTest(st, kHeaderSeen));
  EXPECT_EQ(st->flags[1], 0);
  EXPECT_EQ(st->flags[2], 0xE0) << "the five low flags of byte 2 are cleared";
  EXPECT_EQ(st->getcFn, &bgetc);
  EXPECT_EQ(st->fileName, st->nameBuf);
  EXPECT_EQ(st->endAngle, 3600);
  EXPECT_EQ(st->startAngle, 0);
  EXPECT_EQ(st->partCounter, 0);
  EXPECT_EQ(st->lineNumber, 1);
  EXPECT_EQ(st->curCmap, 0);
  // The image width outlives the reset, unlike the thickness, which goes back from 9 to 1. Code
  // that starts a new picture after a reset can't count on finding -1 here.
  EXPECT_EQ(st->imgWidth, 77);
  EXPECT_EQ(st->curAttrs.w[TA_THICKNESS], 1);
  EXPECT_EQ(st->scratchSize, 256);
}

// The argument is the number of blocks to add, not the new total: 1 + 3 gives 4 blocks of 256
// bytes, 1024 in all. Zeros are expected just in the first added block, so nothing may be assumed
// about the bytes from 512 on.
TEST_F(StateTest, BiggerBufferKeepsContentsAndClearsOneBlock) {
  std::memset(st->scratch, 'x', 256);
  CvtBiggerBuffer(&ge, st, 3);
  ASSERT_EQ(st->scratchSize, 1024);
  EXPECT_EQ(st->scratchBlocks, 4);
  EXPECT_EQ(std::string(st->scratch, 256), std::string(256, 'x'));
  EXPECT_EQ(std::string(st->scratch + 256, 256), std::string(256, '\0'));
}

// The size and block count are zeroed together with the pointer, so they never describe a freed
// buffer. DocTest::freshWriter calls mlInit after the cleanup to make the state usable again.
TEST_F(StateTest, CleanupFreesTheScratchBuffer) {
  mlCleanupCvt(&ge, st);
  EXPECT_EQ(st->scratch, nullptr);
  EXPECT_EQ(st->scratchSize, 0);
  EXPECT_EQ(st->scratchBlocks, 0);
}

TEST_F(StateTest, AttrCmpIgnoresFlagBytesAndTheLineJoinWord) {
  ThingAttr a, b;
  cvtInitAttrs(&ge, &a);
  b = a;
  b.set[0] = 0;
  b.spare = 0;
  // The result is 0 for equal blocks and 1 for different ones. The changed mask and spare bytes
  // stay in b for the next check too.
  EXPECT_EQ(AttrCmp(&ge, &a, &b), 0);
  b.w[TA_LINE_JOIN] = 99;
  EXPECT_EQ(AttrCmp(&ge, &a, &b), 0);
  // Each pass starts from a fresh copy of a, so a single word differs and the result can be traced
  // to it.
  for (int word : {int(TA_FILL_PAT), int(TA_THICKNESS), int(TA_TAG)}) {
    ThingAttr c = a;
    c.w[word] += 1;
    EXPECT_EQ(AttrCmp(&ge, &a, &c), 1) << "word " << word;
  }
}

using StreamTest = CvtTest;

// The end of the input shows in two ways: the byte reader throws CvtEndOfInput, while the line
// reader returns null. A caller that mixes them has to handle both.
TEST_F(StreamTest, MemoryLineThenEndOfInput) {
  readFrom("ab\n");
  char line[16];
  ASSERT_EQ(bfgets(&ge, st, line, sizeof line), line);
  EXPECT_STREQ(line, "ab\n");
  // The exception is caught by hand because its code is checked as well, which EXPECT_THROW can't
  // do.
  try {
    bgetc(&ge, st);
    FAIL() << "no end of input";
  } catch (const CvtEndOfInput& e) {
    EXPECT_EQ(e.code, 23576);
  }
  EXPECT_EQ(bfgets(&ge, st, line, sizeof line), nullptr);
}

TEST_F(StreamTest, LinesStopAtTheBufferAndAtAZeroByte) {
  // The length 12 is given because the text holds a zero byte. Without it the string would end
  // after "gh" and the bytes behind the zero would never reach the reader.
  readFrom(std::string("abcdef\ngh\0ij", 12));
  // Five bytes leave room for four characters and the terminator, so "abcdef\n" comes back in two
  // pieces, "abcd" and "ef\n".
  char line[5];
  EXPECT_STREQ(bfgets(&ge, st, line, sizeof line), "abcd");
  EXPECT_STREQ(bfgets(&ge, st, line, sizeof line), "ef\n");
  EXPECT_STREQ(bfgets(&ge, st, line, sizeof line), "gh");
  EXPECT_EQ(bfgets(&ge, st, line, sizeof line), nullptr) << "the zero byte is left unread";
}

TEST_F(StreamTest, UnsizedInputEndsAtItsZeroByteAndBytesAreSigned) {
  readFrom("\xE9z", false);
  // Memory bytes come back as signed characters: 0xE9 is 233, and 233 - 256 = -23. A caller that
  // needs the byte value has to cast it to uint8_t.
  EXPECT_EQ(st->getcFn(&ge, st), -23);
  EXPECT_EQ(st->getcFn, &bgetcNoSize);
  EXPECT_EQ(st->getcFn(&ge, st), 'z');
  // The character handed back is 0, yet the next read gives 'z' again: the position moves back and
  // the argument does not replace the input.
  bungetc(&ge, st, 0);
  EXPECT_EQ(st->getcFn(&ge, st), 'z');
  EXPECT_THROW(st->getcFn(&ge, st), CvtEndOfInput);
}

TEST_F(StreamTest, FileBytesAreUnsigned) {
  FILE* f = std::tmpfile();
  std::fputs("\xE9\n", f);
  std::rewind(f);
  st->file = f;
  // The same byte that reads as -23 from memory is 233 here, because C file streams return bytes
  // as unsigned values.
  EXPECT_EQ(cgetc(&ge, st), 233);
  cungetc(&ge, st, 233);
  char line[8];
  EXPECT_STREQ(cfgets(&ge, st, line, sizeof line), "\xE9\n");
  EXPECT_EQ(cfgets(&ge, st, line, sizeof line), nullptr);
  EXPECT_THROW(cgetc(&ge, st), CvtEndOfInput);
  cvtCloseFile(&ge, st);
  EXPECT_EQ(st->file, nullptr);
}

TEST_F(StreamTest, StandardStreamsByExactName) {
  // The name alone picks a standard stream: the mode "w" still gives stdin, and "r" still gives
  // stdout.
  EXPECT_EQ(cvtGetFP(&ge, "stdin", "w"), stdin);
  EXPECT_EQ(cvtGetFP(&ge, "stdout", "r"), stdout);
  // The process id in the name keeps test processes running at the same time from using each
  // other's file.
  const std::string longer = ::testing::TempDir() + std::to_string(getpid()) + "_stdinfile";
  std::remove(longer.c_str());
  // This holds as long as the working directory has no file called stdinx, since the name is
  // opened for reading.
  EXPECT_EQ(cvtGetFP(&ge, "stdinx", "r"), nullptr) << "a longer name is a file name";
  FILE* f = cvtGetFP(&ge, longer.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  std::remove(longer.c_str());
}

TEST_F(StreamTest, FileOutputThroughTheStateName) {
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_cvtout.txt";
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", path.c_str());
  ASSERT_EQ(cvtInitOutputStream(&ge, st, 0), 0);
  EXPECT_EQ(cprintf(&ge, st, "%s %d", "KEY", 12), 6);
  cputc(&ge, st, '\n');
  // Closing comes before the file is opened again, so that buffered output has reached it.
  cvtCloseFile(&ge, st);
  FILE* f = std::fopen(path.c_str(), "r");
  char line[32] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, f));
  std::fclose(f);
  EXPECT_STREQ(line, "KEY 12\n");
  // "KEY 12" counts as 6 characters. The newline written by cputc is in the file but not in
  // outCount.
  EXPECT_EQ(st->outCount, 6);
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "/nonexistent-dir/x");
  EXPECT_EQ(cvtInitOutputStream(&ge, st, 0), 1);
}

TEST_F(StreamTest, MemoryOutputGrowsOnlyWhenPassingItsEnd) {
  writeToMemory();
  // CvtBuffputs is given a count and no source, so the scratch buffer is filled beforehand. Each
  // call stays within its 256 bytes.
  std::memset(st->scratch, 'q', 256);
  for (int i = 0; i < 4; i++) ASSERT_EQ(CvtBuffputs(&ge, st, 256), 0);
  EXPECT_EQ(st->outEnd - st->outStart, 1024) << "exactly full";
  // Four writes of 256 bytes fill the 1024 exactly without growth; byte 1025 doubles the buffer to
  // 2048. A test for "full" instead of "past the end" would grow it one write too early.
  ASSERT_EQ(CvtBuffputs(&ge, st, 1), 0);
  EXPECT_EQ(st->outEnd - st->outStart, 2048);
  EXPECT_EQ(st->outPos - st->outStart, 1025);
}

TEST_F(StreamTest, PrintfGrowsTheScratchAndReadsArgumentsFirst) {
  writeToMemory();
  std::snprintf(st->scratch, st->scratchSize, "*BEGIN GRAPHICS");
  // The argument lies in the scratch buffer itself, so the text must be formatted before that
  // buffer is overwritten. The 15 characters and the newline make 16.
  EXPECT_EQ(cprintf(&ge, st, "%s\n", st->scratch), 16);
  const std::string wide(700, 'w');
  EXPECT_EQ(cprintf(&ge, st, "<%s>", wide.c_str()), 702);
  // 700 characters and the two brackets need 703 bytes with the terminator, well beyond the
  // initial 256. The count then stands at 16 + 702 = 718.
  EXPECT_GE(st->scratchSize, 703);
  EXPECT_EQ(written(), "*BEGIN GRAPHICS\n<" + wide + ">");
  EXPECT_EQ(st->outCount, 718);
}

TEST_F(StreamTest, Bit6Encoding) {
  struct Case {
    const char* bytes;
    int column;
    const char* text;
    int endResult;  // the flushed character and the ".", never the blank
  };
  // Each character carries six bits plus 48. "abc" splits into 24, 22, 9 and 35, which gives H, F,
  // 9 and S. "ab" leaves four bits, padded with zeros to 8 and written as the character 8; "a"
  // leaves two, padded to 16, an @. At column 0 a blank goes before the end mark.
  const Case cases[] = {
      {"abc", 3, "HF9S.", 1}, {"ab", 3, "HF8.", 2}, {"a", 3, "H@.", 2},
      {"", 0, " .", 1},       {"", 5, ".", 1},      {"abc", 0, "HF9S .", 1},
  };
  for (const Case& c : cases) {
    writeToMemory();
    // The cast keeps every byte at 0 or above. A signed 0xFF would arrive as -1, the value that
    // ends the data.
    for (const char* p = c.bytes; *p; p++) mailOutBit6(&ge, uint8_t(*p), c.column, st);
    EXPECT_EQ(mailOutBit6(&ge, -1, c.column, st), c.endResult) << c.bytes;
    EXPECT_EQ(written(), c.text) << c.bytes << " at " << c.column;
  }
}

TEST_F(StreamTest, Bit6Decoding) {
  // Blanks, tabs and line breaks between the characters are skipped, even inside one group of
  // four. The "." yields -1 and leaves bitState at 0, so the next decoding starts on a group
  // boundary.
  readFrom(" H\nF 9\n\tS .");
  EXPECT_EQ(mailInBit6(&ge, st), 0x61);
  EXPECT_EQ(mailInBit6(&ge, st), 0x62);
  EXPECT_EQ(mailInBit6(&ge, st), 0x63);
  EXPECT_EQ(mailInBit6(&ge, st), -1);
  EXPECT_EQ(st->bitState, 0);
  // Every byte value survives the round trip.
  writeToMemory();
  // 256 bytes are 85 groups of three and one byte over, so the round trip also goes through the
  // flush of a partial group.
  for (int b = 0; b < 256; b++) mailOutBit6(&ge, b, 1, st);
  mailOutBit6(&ge, -1, 1, st);
  readFrom(written());
  for (int b = 0; b < 256; b++) ASSERT_EQ(mailInBit6(&ge, st), b);
  EXPECT_EQ(mailInBit6(&ge, st), -1);
}

TEST_F(StreamTest, HexCodec) {
  writeToMemory();
  for (const char* p = "abc"; *p; p++) EXPECT_EQ(mailOutHex(&ge, *p, 0, st), 2);
  EXPECT_EQ(mailOutHex(&ge, 0xAF, 0, st), 2);
  EXPECT_EQ(mailOutHex(&ge, -1, 0, st), 1);
  EXPECT_EQ(written(), "616263AF.");
  // White space may even part the two digits of a byte: 0 and A still make 10. A digit above 9 is
  // its character less 55, so A is 65 - 55 = 10.
  readFrom("  0\nA A0\t0a .");
  EXPECT_EQ(mailInHex(&ge, st), 10);
  EXPECT_EQ(mailInHex(&ge, st), 160);
  EXPECT_EQ(mailInHex(&ge, st), 42) << "the encoder writes upper case only: a lower-case a reads as 97 - 55";
  EXPECT_EQ(mailInHex(&ge, st), -1);
}

// With raw bytes there are no digits and no end mark: -1 is written as the byte 0xFF, and on
// reading both "." and 0xFF are data. The decoder can't tell the end from the bytes, so the caller
// must know the length.
TEST_F(StreamTest, HexRawBytes) {
  cvtSet(st, kRawBytes);
  writeToMemory();
  EXPECT_EQ(mailOutHex(&ge, 'Z', 0, st), 1);
  EXPECT_EQ(mailOutHex(&ge, -1, 0, st), 1);
  EXPECT_EQ(written(), "Z\xFF");
  readFrom(".\xFF");
  EXPECT_EQ(mailInHex(&ge, st), '.');
  EXPECT_EQ(mailInHex(&ge, st), 255);
}

TEST(WideText, ConversionsAndComparisons) {
  GE ge{};
  uint16_t w[16], v[16];
  EXPECT_EQ(MultiToWideStr(&ge, "a\xE9", w), 2);
  EXPECT_EQ(w[1], 0xE9);
  EXPECT_EQ(w[2], 0);
  tx_ch(v, "a\xE9");
  EXPECT_EQ(v[1], 0xFFE9) << "widened with the byte's sign";
  // Narrowing keeps the low byte, so 0xFFE9 turns back into 0xE9.
  char back[16];
  WideToMultiStr(&ge, v, back);
  EXPECT_STREQ(back, "a\xE9");
  EXPECT_EQ(tx_strlen(w), 2);
  // 0x00E9 is less than 0xFFE9 as unsigned values. Taken as signed, 0xFFE9 would be -23 and the
  // order would turn round.
  EXPECT_LT(tx_strcmp(w, v), 0) << "compared without sign";
  EXPECT_EQ(tx_strcmp(w, w), 0);
  EXPECT_EQ(tx_strncmp(w, v, 1), 0);
  EXPECT_EQ(tx_strneq(&ge, w, v, 1), 1);
  EXPECT_EQ(tx_strneq(&ge, w, v, 2), 0);
  EXPECT_EQ(tx_strneq(&ge, w, v, 0), 1);
  // Unlike strncpy, the copy is terminated after its one character, though v held two before. The
  // lengths then run 1, 1 + 2 = 3 and 3 + 1 = 4.
  tx_strncpy(v, w, 1);
  EXPECT_EQ(tx_strlen(v), 1);
  tx_strcat(v, w);
  EXPECT_EQ(tx_strlen(v), 3);
  tx_strncat(v, w, 1);
  EXPECT_EQ(tx_strlen(v), 4);
  EXPECT_EQ(v[3], 'a');
  tx_strcpy(v, w);
  EXPECT_EQ(tx_strcmp(v, w), 0);
}

TEST(Keywords, IndexByFirstLetter) {
  InitTokens();
  int first[26];
  std::memcpy(first, TokPointers, sizeof first);
  // The names are copied as strings rather than kept as pointers, so a second InitTokens that
  // altered the text in place would be noticed.
  std::string names[kTokCount];
  for (int i = 0; i < kTokCount; i++) names[i] = tok[i];
  InitTokens();
  EXPECT_EQ(std::memcmp(first, TokPointers, sizeof first), 0);
  for (int i = 0; i < kTokCount; i++) EXPECT_EQ(names[i], tok[i]);
  EXPECT_EQ(tok[kTokCount], nullptr);
  int marked = 0;
  for (int i = 0; i < kTokCount; i++) {
    EXPECT_EQ(std::strchr(tok[i], '!'), nullptr) << tok[i];
    // Each letter's entry is the position of its first keyword. This needs all the words of a
    // letter to stand together: a second run of the same letter would fail here, as the index
    // holds one position per letter.
    if (i == 0 || tok[i][0] != tok[i - 1][0]) {
      EXPECT_EQ(TokPointers[tok[i][0] - 'A'], i);
      marked++;
    }
  }
  EXPECT_EQ(marked, 23);
  // 23 letters have keywords and these three have none, 26 together. A lookup has to test for -1
  // before it uses the entry as an index into tok.
  for (char letter : {'J', 'K', 'Q'}) EXPECT_EQ(TokPointers[letter - 'A'], -1);
  EXPECT_STREQ(tok[TokPointers['B' - 'A']], "BACKFILL");
  // Fixed positions are pinned as well, so a keyword inserted before one of them shifts it and
  // shows up here.
  EXPECT_STREQ(tok[7], "AUDIO1");
  EXPECT_STREQ(tok[375], "ZOOM");
}

}  // namespace
