// The wire encoding of KEL values: the exact bytes of both forms, reading every
// code, the plausibility test, round trips of many generated values in both forms,
// and malformed messages (truncations, lying counts, deep nesting, stray codes),
// which must all fail with error 4135 and never read out of bounds.
#include "kvvalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kvdatatext.h"
#include "kvtesting.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The first byte is printed without a leading space and the later ones with one, so the result has
// no space at either end. The four bytes of `b` just hold a space, two digits and the NUL.
std::string Hex(const Bytes& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, s.empty() ? "%02X" : " %02X", c);
    s += b;
  }
  return s;
}

// Takes two digits per byte and skips spaces between pairs, so doubled or leading spaces in a
// table do no harm. The inner `++i` steps over the second digit. A space inside a pair would break
// the pairing.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i < hex.size(); ++i) {
    if (hex[i] == ' ') continue;
    out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
    ++i;
  }
  return out;
}

// The whole message: length word and body.
Bytes Message(KelData d, int packed) {
  // The writer allocates the buffer and returns its full size, any header and length word
  // included. The bytes are copied out so that the buffer can go back through KvFree at once.
  char* buffer = nullptr;
  int n = KvMemWritePacked(d, 0, &buffer, packed);
  Bytes out(buffer, buffer + n);
  KvFree(buffer);
  return out;
}

// Drops the four bytes of the length word, which is the form that Decode and KvRPCReadChecked
// take.
Bytes Body(KelData d, int packed) {
  Bytes m = Message(d, packed);
  return Bytes(m.begin() + 4, m.end());
}

// Decodes a body; 4135 bodies give KV_NULL and the status.
KelData Decode(const Bytes& body, int* status = nullptr) {
  KelData out = 7;  // not a value the reader can give: must be overwritten
  int s = KvRPCReadChecked(body.data(), body.size(), &out);
  if (status) *status = s;
  // 0 and KV_ERR_MISUSE are the two outcomes allowed, and a failure must also have replaced the 7
  // with KV_NULL. Each test that decodes through here gets both checks.
  EXPECT_TRUE(s == 0 || s == KV_ERR_MISUSE) << s;
  if (s) {
    EXPECT_EQ(out, KV_NULL);
  }
  return out;
}

// Relies on KvMakeArray filling the new array with nulls. RunArray relies on it too, as it stores
// just the 7s.
KelData Nulls(int n) { return KvMakeArray(n); }

// [7, then `run` nulls, 7], with leading 7s so that it has at least 5 elements.
KelData RunArray(int run) {
  // Arrays of up to 4 elements have codes of their own, without runs, so short runs are padded to
  // reach 5. With run = 1, lead is 3 and the total 3 + 1 + 1 = 5; from run = 3 on, lead stays 1.
  int lead = std::max(1, 4 - run);
  KelData a = KvMakeArray(lead + run + 1);
  for (int i = 0; i < lead; ++i) KvArrayDataAddr(a)[i] = KvMakeIntData(7);
  KvArrayDataAddr(a)[lead + run] = KvMakeIntData(7);
  return a;
}

// Every copy starts with a space, so the result can be appended straight to other hex text.
std::string Repeat(const std::string& hex, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " " + hex;
  return s;
}

// The length word doesn't count itself: 7 covers 27 0B 22 03 61 62 63. There 27 opens an array of
// two, 0B is 08 + 3, and 22 03 gives a string of three characters. In the unpacked form the string
// length is 4 because it counts the NUL, and the body is seven words, 28 = 1C bytes.
TEST(KelWire, WorkedExamples) {
  Owned pair{Arr({KvMakeIntData(3), Str("abc")})};
  EXPECT_EQ(Hex(Message(pair.d, 1)), "00 00 00 07 27 0B 22 03 61 62 63");
  EXPECT_EQ(Hex(Message(pair.d, 0)),
            "00 00 00 1C 00 00 00 04 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 02 00 00 00 04 61 62 63 00");
  Owned six{Arr({KvMakeIntData(1), KV_NULL, KV_NULL, KV_NULL, KV_NULL, KvMakeIntData(7)})};
  EXPECT_EQ(Hex(Message(six.d, 1)), "00 00 00 06 21 06 09 2A 04 0F");
  for (int packed : {0, 1}) {
    for (KelData v : {pair.d, six.d}) {
      Bytes m = Message(v, packed);
      Owned back{KvMemRead(m.data())};
      EXPECT_TRUE(KvDataEqual(back.d, v));
    }
  }
}

// The rows sit on both sides of each change of code. 0 to 15 are one byte, 08 + value, so 15 gives
// 17. A few values have a code alone (-1, 127, 128, 255, 256), 1D carries one signed byte, 1E two,
// and 01 four, all big-endian. Thus -129 no longer fits 1D and becomes 1E FF 7F.
TEST(KelWire, PackedIntegers) {
  struct Case {
    int value;
    const char* packed;
  } cases[] = {
      {0, "08"},
      {15, "17"},
      {16, "1D 10"},
      {-1, "18"},
      {-2, "1D FE"},
      {127, "19"},
      {128, "1A"},
      {255, "1C"},
      {256, "1B"},
      {257, "1E 01 01"},
      {-128, "1D 80"},
      {-129, "1E FF 7F"},
      {32767, "1E 7F FF"},
      {32768, "01 00 00 80 00"},
      {-32768, "1E 80 00"},
      {-32769, "01 FF FF 7F FF"},
      {KV_IMMEDIATE_MAX, "01 1F FF FF FF"},
      {KV_IMMEDIATE_MIN, "01 E0 00 00 00"},
  };
  for (const Case& c : cases) {
    KelData v = KvMakeIntData(c.value);
    EXPECT_EQ(Hex(Body(v, 1)), c.packed) << c.value;
    // The unpacked form is the code 1 as a word, then the value as a big-endian word: -129 gives
    // 00 00 00 01 FF FF FF 7F.
    char unpacked[40];
    std::snprintf(unpacked, sizeof unpacked, "00 00 00 01 %02X %02X %02X %02X", (c.value >> 24) & 255,
                  (c.value >> 16) & 255, (c.value >> 8) & 255, c.value & 255);
    EXPECT_EQ(Hex(Body(v, 0)), unpacked);
    // Compared with == instead of KvDataEqual: the reader must give back the very same immediate,
    // whichever form it came in.
    EXPECT_EQ(Decode(FromHex(c.packed)), v) << c.value;
    EXPECT_EQ(Decode(FromHex(unpacked)), v) << c.value;
  }
}

// One or two nulls are written as plain 06 codes; from three on they become 2A and a count of at
// most 127. A longer run is split, and its remainder stays a run even if it is 1: 128 gives 2A 7F
// 2A 01. 300 nulls are 127 + 127 + 46, hence the last 2E. An array of four nulls uses code 29 and
// has no runs. From 256 elements the count no longer fits the byte after 21, so code 04 with a
// four-byte count takes over.
TEST(KelWire, RunsOfNullsInPackedArrays) {
  struct Case {
    KelData value;
    const char* packed;
  } cases[] = {
      {RunArray(1), "21 05 0F 0F 0F 06 0F"},
      {RunArray(2), "21 05 0F 0F 06 06 0F"},
      {RunArray(3), "21 05 0F 2A 03 0F"},
      {RunArray(127), "21 81 0F 2A 7F 0F"},
      {RunArray(128), "21 82 0F 2A 7F 2A 01 0F"},
      {RunArray(254), "04 00 00 01 00 0F 2A 7F 2A 7F 0F"},
      {Nulls(4), "29 06 06 06 06"},
      {Nulls(5), "21 05 2A 05"},
      {Nulls(0), "25"},
      {Nulls(300), "04 00 00 01 2C 2A 7F 2A 7F 2A 2E"},
  };
  // The size check at the end of the loop adds 8 bytes for the array's code and count, 4 for the
  // code of each element, and 4 more for the value of each element that isn't null. It holds
  // because the non-null elements in this table are integers.
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Body(c.value, 1)), c.packed);
    Owned back{Decode(FromHex(c.packed))};
    EXPECT_TRUE(KvDataEqual(back.d, c.value)) << c.packed;
    // The unpacked form has no runs: a code 6 for every null.
    EXPECT_EQ(Body(c.value, 0).size(), 8 + 4 * size_t(KvArraySize(c.value)) +
                                           4 * size_t(std::count_if(KvArrayDataAddr(c.value),
                                                                    KvArrayDataAddr(c.value) + KvArraySize(c.value),
                                                                    [](KelData d) { return d != KV_NULL; })));
    // The table holds bare handles, so each row is released here, after its last use. Rows added
    // to the table are covered as well.
    KvFreeData(c.value);
  }
}

// Packed strings have codes for "", " " and one character, then 22 with a length byte up to 255;
// at 256 the length becomes four bytes and counts the NUL, 257 = 0101. Binaries as 2B give the
// size, the length of the run data, then pairs of count and byte: 1000 zeros are 7 * 127 + 111,
// eight pairs or 16 bytes. The bytes 01 02 would need two pairs, more than the data itself, and
// stay in the unpacked form, while 05 05 needs one pair and becomes 2B.
TEST(KelWire, NumbersStringsAndBinaries) {
  std::string s255(255, 'x'), s256(256, 'y');
  Bytes zeros(1000, 0);
  struct Case {
    KelData value;
    std::string packed;
    std::string unpacked;
  } cases[] = {
      {RawNumber(0.1), "24 03 30 2E 31", "00 00 00 05 00 00 00 04 30 2E 31 00"},
      {KvMakeFloatData(1e20), "24 05 31 65 2B 32 30", "00 00 00 05 00 00 00 06 31 65 2B 32 30 00"},
      {KvMakeFloatData(-1.5), "24 04 2D 31 2E 35", "00 00 00 05 00 00 00 05 2D 31 2E 35 00"},
      {Str(""), "1F", "00 00 00 02 00 00 00 01 00"},
      {Str(" "), "20", "00 00 00 02 00 00 00 02 20 00"},
      {Str("q"), "23 71", "00 00 00 02 00 00 00 02 71 00"},
      {Str("ab"), "22 02 61 62", "00 00 00 02 00 00 00 03 61 62 00"},
      {Str(s255), "22 FF" + Repeat("78", 255), "00 00 00 02 00 00 01 00" + Repeat("78", 255) + " 00"},
      {Str(s256), "02 00 00 01 01" + Repeat("79", 256) + " 00", "00 00 00 02 00 00 01 01" + Repeat("79", 256) + " 00"},
      {KvMakeBinaryData(1000, zeros.data()), "2B 00 00 03 E8 00 00 00 10" + Repeat("7F 00", 7) + " 6F 00",
       "00 00 00 03 00 00 03 E8" + Repeat("00", 1000)},
      {KvMakeBinaryData(2, "\x01\x02"), "00 00 00 03 00 00 00 02 01 02", "00 00 00 03 00 00 00 02 01 02"},
      {KvMakeBinaryData(2, "\x05\x05"), "2B 00 00 00 02 00 00 00 02 02 05", "00 00 00 03 00 00 00 02 05 05"},
      {KvMakeBinaryData(0, nullptr), "2B 00 00 00 00 00 00 00 00", "00 00 00 03 00 00 00 00"},
  };
  for (const Case& c : cases) {
    // Passing the expected text through FromHex and Hex evens out its spacing, so just the bytes
    // are compared.
    EXPECT_EQ(Hex(Body(c.value, 1)), Hex(FromHex(c.packed)));
    EXPECT_EQ(Hex(Body(c.value, 0)), Hex(FromHex(c.unpacked)));
    for (const std::string& form : {c.packed, c.unpacked}) {
      Owned back{Decode(FromHex(form))};
      EXPECT_TRUE(KvDataEqual(back.d, c.value)) << form.substr(0, 40);
      // Compares the kind as well as the value, so that a float can't come back as an integer of
      // equal value unnoticed.
      EXPECT_EQ(KvIsFloat(back.d), KvIsFloat(c.value));
    }
    KvFreeData(c.value);
  }
}

// Covers input that the encoder tests above don't produce but the reader must take. Codes such as
// 07, 2E and FF read as null when they end the message. A leading 00 starts a four-byte code, and
// each element picks its own form: in the first mixed row, 1F is "", 2A 02 two nulls, and the two
// words after it the integer 5.
TEST(KelWire, ReadsEveryCode) {
  struct Case {
    const char* body;
    KelData expected;
  } cases[] = {
      {"00 00 00 01 3B 9A CA 00", RawNumber(1e9)},  // outside the immediate range
      {"01 FF FF FF FF", KvMakeIntData(-1)},
      {"06", KV_NULL},
      {"07", KV_NULL},
      {"2E", KV_NULL},
      {"FF", KV_NULL},
      {"00 00 00 00", KV_NULL},
      {"00 00 00 06", KV_NULL},
      {"00 00 00 07", KV_NULL},
      {"2D 02 00 41 01 42", Str("AB")},       // 16-bit characters keep their low byte
      {"2C 00 00 00 01 00 43", Str("C")},
      {"2C 00 00 00 00", Str("")},
      {"22 00", Str("")},
      {"24 00", KvMakeIntData(0)},
      {"24 03 31 2E 30", KvMakeIntData(1)},   // a number text of an integer is an immediate
      {"24 03 6E 61 6E", RawNumber(NAN)},
      {"24 04 2D 69 6E 66", RawNumber(-INFINITY)},
      {"00 00 00 05 00 00 00 06 32 00 39 39 39 00", KvMakeIntData(2)},  // text ends at its NUL
      {"00 00 00 02 00 00 00 04 61 00 62 00", Str("a")},
      {"21 02 08 09", Arr({KvMakeIntData(0), KvMakeIntData(1)})},      // tag 33 below 5 elements
      // Forms mixed in one message, a run after an unpacked code 4 and an unpacked code 42.
      {"00 00 00 04 00 00 00 04 1F 2A 02 00 00 00 01 00 00 00 05",
       Arr({Str(""), KV_NULL, KV_NULL, KvMakeIntData(5)})},
      {"21 05 00 00 00 2A 04 10", Arr({KV_NULL, KV_NULL, KV_NULL, KV_NULL, KvMakeIntData(8)})},
      {"00 00 00 21 05 08 09 0A 0B 0C",
       Arr({KvMakeIntData(0), KvMakeIntData(1), KvMakeIntData(2), KvMakeIntData(3), KvMakeIntData(4)})},
  };
  for (const Case& c : cases) {
    Owned back{Decode(FromHex(c.body))};
    EXPECT_TRUE(KvDataEqual(back.d, c.expected)) << c.body;
    EXPECT_EQ(KvIsFloat(back.d), KvIsFloat(c.expected)) << c.body;
    KvFreeData(c.expected);
  }
}

// The test is given the body length and just the first bytes, so it can check a length against a
// code but not the content. Some codes fix the length (01 needs 1 + 4 = 5), others only limit it:
// 1E passes with 1 to 3, and 22 up to 1 + 1 + 255 = 257. 07 and 2E are implausible here although
// the reader takes them as null.
TEST(KelWire, PlausibilityOfTheFirstBytes) {
  struct Case {
    int32_t length;
    const char* first;
    bool plausible;
  } cases[] = {
      {110, "00 00 00 05", false}, {20, "00 00 00 05", true},   {106, "00 00 00 05", true},
      {103, "24", true},           {104, "24", false},          {8, "00 00 00 01", true},
      {7, "00 00 00 01", false},   {5, "01", true},             {2, "01", false},
      {1, "08", true},             {2, "1C", false},            {2, "1D", true},
      {3, "1D", false},            {1, "1E", true},             {3, "1E", true},
      {4, "1E", false},            {257, "22", true},           {258, "22", false},
      {1, "1F", true},             {2, "20", false},            {2, "23", true},
      {9, "25", true},             {1000, "2B", true},          {1000, "2D", true},
      {1, "2E", false},            {1, "07", false},            {1, "00", false},
      {3, "00 00 00", false},      {0, "", false},              {1, "2A", true},
      {1, "06", true},             {50, "00 00 00 04", true},   {4, "00 00 00 21", true},
  };
  for (const Case& c : cases) {
    Bytes first = FromHex(c.first);
    EXPECT_EQ(KvDataTypeIsSane(c.length, int(first.size()), first.data()) != 0, c.plausible)
        << c.length << " " << c.first;
  }
}

TEST(KelWire, ValuesWithoutAnEncodingTravelAsNull) {
  Owned text{Str("mine")};
  Owned v{Arr({KvMakeObjectData(1, 2), KvMakeIntData(5), Marked(text.d), KV_NULL, 1, Str("z")})};
  for (int packed : {0, 1}) {
    Owned back{Decode(Body(v.d, packed))};
    Owned expected{Arr({KV_NULL, KvMakeIntData(5), KV_NULL, KV_NULL, KV_NULL, Str("z")})};
    EXPECT_TRUE(KvDataEqual(back.d, expected.d));
  }
  // Values that can't be encoded turn into nulls before runs are counted: the marked string, the
  // real null and the bare 1 together make 2A 03. The object at the front stands alone and is a
  // plain 06.
  EXPECT_EQ(Hex(Body(v.d, 1)), "21 06 06 0D 2A 03 23 7A");
  // This slot was made from `text.d`, which `text` still owns. Clearing it leaves `v` nothing of
  // that string to release.
  KvArrayDataAddr(v.d)[2] = KV_NULL;
}

// Three zero bytes come first, then the length word, then 0B. The length word counts the header
// bytes too, 3 + 1 = 4, and the returned size is 3 + 4 + 1 = 8. The plain KvMemWrite writes the
// unpacked form, and a negative offset is refused.
TEST(KelWire, HeaderOffsetLeavesRoomBeforeTheLengthWord) {
  char* buffer = nullptr;
  int n = KvMemWritePacked(KvMakeIntData(3), 3, &buffer, 1);
  EXPECT_EQ(Hex(Bytes(buffer, buffer + n)), "00 00 00 00 00 00 04 0B");
  KvFree(buffer);
  n = KvMemWrite(KvMakeIntData(3), 0, &buffer);
  EXPECT_EQ(Hex(Bytes(buffer, buffer + n)), "00 00 00 08 00 00 00 01 00 00 00 03");
  KvFree(buffer);
  EXPECT_EQ(ErrorOf([&] { KvMemWrite(KV_NULL, -1, &buffer); }).code, KV_ERR_MISUSE);
}

// The innermost empty array counts as a level: Nest(1) is [] and Nest(3) is [[[]]].
KelData Nest(int levels) {
  KelData d = KvMakeArray(0);
  for (int i = 1; i < levels; ++i) d = Arr({d});
  return d;
}

TEST(KelWire, NestingIsBoundedOnBothSides) {
  Owned deepest{Nest(KV_MAX_DEPTH)};
  for (int packed : {0, 1}) {
    Owned back{Decode(Body(deepest.d, packed))};
    EXPECT_TRUE(KvDataEqual(back.d, deepest.d));
  }
  Owned tooDeep{Nest(KV_MAX_DEPTH + 1)};
  for (int packed : {0, 1}) {
    CaughtError e = ErrorOf([&] { Message(tooDeep.d, packed); });
    EXPECT_EQ(e.code, KV_ERR_MISUSE);
    EXPECT_EQ(e.message, "KEL value nested too deeply to encode");
  }
  int status;
  // The body is written by hand because the encoder refuses such a value. Each 26 opens an array
  // of one and the final 25 is an empty array, which makes KV_MAX_DEPTH + 1 levels.
  Decode(FromHex(Repeat("26", KV_MAX_DEPTH) + " 25"), &status);
  EXPECT_EQ(status, KV_ERR_MISUSE);
}

// A message's envelope is not counted against the bound: every value the encoder
// takes travels as [code, value], and a deeper one is refused as too deeply nested,
// not as malformed.
TEST(KelWire, EveryValueTheEncoderTakesTravelsInAMessage) {
  for (int packed : {0, 1}) {
    // With its outer array the request is KV_MAX_DEPTH + 1 levels deep, which the plain writer
    // refuses in the test above. Here the outer array is the envelope and is left out of the
    // count.
    Owned request{Arr({KvMakeIntData(1), Nest(KV_MAX_DEPTH), KvMakeIntData(9)})};
    char* buffer = nullptr;
    int n = KvMemWriteMessage(request.d, packed, &buffer);
    KelData back = KV_NULL;
    // Starts as true, so that the check below proves a successful read clears it.
    bool tooDeep = true;
    EXPECT_EQ(KvReadMessageChecked(buffer + 4, size_t(n - 4), &back, &tooDeep), 0);
    EXPECT_FALSE(tooDeep);
    EXPECT_TRUE(KvDataEqual(back, request.d));
    KvFreeData(back);
    KvFree(buffer);

    Owned past{Arr({KvMakeIntData(1), Nest(KV_MAX_DEPTH + 1)})};
    CaughtError e = ErrorOf([&] { KvMemWriteMessage(past.d, packed, &buffer); });
    EXPECT_EQ(e.code, KV_ERR_MISUSE);
    EXPECT_EQ(e.message, "KEL value nested too deeply to encode");
  }
  // In the first two rows 27 09 is the envelope with code 1, and the value after it has exactly
  // KV_MAX_DEPTH levels, then one more. The last two fail for other reasons, a byte left over and
  // an element missing, and must not be reported as too deep.
  struct Case {
    std::string body;
    int status;
    bool tooDeep;
  } cases[] = {
      {"27 09 " + Repeat("26", KV_MAX_DEPTH - 1) + " 25", 0, false},
      {"27 09 " + Repeat("26", KV_MAX_DEPTH) + " 25", KV_ERR_MISUSE, true},
      {"27 09 25 25", KV_ERR_MISUSE, false},
      {"00 00 00 04 00 00 00 02 09", KV_ERR_MISUSE, false},
  };
  for (const Case& c : cases) {
    Bytes body = FromHex(c.body);
    KelData out = 7;
    // Set to the opposite of the expected answer, so a reader that leaves the flag alone fails the
    // row.
    bool tooDeep = !c.tooDeep;
    EXPECT_EQ(KvReadMessageChecked(body.data(), body.size(), &out, &tooDeep), c.status) << c.body.substr(0, 20);
    EXPECT_EQ(tooDeep, c.tooDeep) << c.body.substr(0, 20);
    if (c.status) {
      EXPECT_EQ(out, KV_NULL);
    }
    KvFreeData(out);
  }
}

// ---- round trips ----------------------------------------------------------------

class Generator {
public:
  // The seed fixes the whole mt19937 sequence, so a failing round can be repeated with the same
  // build. uniform_real_distribution may give other doubles with another standard library.
  explicit Generator(unsigned seed) : rng_(seed) {}

  KelData Value(int depth) {
    // Cases 8 to 10 make arrays and can be drawn only while depth is below 6. From there on the
    // draw is 0 to 7, which yields no more arrays and ends the recursion.
    switch (Pick(depth < 6 ? 11 : 8)) {
      case 0: return KV_NULL;
      case 1: return KvMakeIntData(Boundary());
      case 2: return KvMakeIntData(int(rng_()));
      case 3: return KvMakeFloatData(Double());
      case 4: return Text();
      case 5: return Binary();
      case 6: return KvMakeIntData(Pick(600) - 300);
      // Zero, one or two spaces, which reach the two codes reserved for "" and " " and the general
      // short string.
      case 7: return Str(std::string(size_t(Pick(3)), ' '));
      default: return Array(depth);
    }
  }

private:
  // Gives 0 to n - 1. n must be positive, since 0 would divide by zero.
  int Pick(int n) { return int(rng_() % unsigned(n)); }

  int Boundary() {
    static const int edges[] = {0,     15,     16,     -1,    -2,     127,    128,    255,  256,
                                -128,  -129,   32767,  32768, -32768, -32769, KV_IMMEDIATE_MAX,
                                KV_IMMEDIATE_MIN, KV_IMMEDIATE_MAX + 1, KV_IMMEDIATE_MIN - 1, INT_MAX, INT_MIN};
    // One time in four the edge is moved by -1, 0 or 1. The sum is made in 64 bits and clamped,
    // because INT_MAX + 1 would overflow an int.
    int64_t v = int64_t(edges[Pick(int(std::size(edges)))]) + (Pick(4) == 0 ? Pick(3) - 1 : 0);
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
  }

  // Doubles travel with 15 significant digits: generate ones that survive them.
  double Double() {
    switch (Pick(8)) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return Pick(2) ? INFINITY : -INFINITY;
      // Whole numbers just outside the immediate range, on this side and the next. Adding 1.0
      // makes the arithmetic double, so it can't overflow an int.
      case 2: return KV_IMMEDIATE_MAX + 1.0 + Pick(1000);
      case 3: return KV_IMMEDIATE_MIN - 1.0 - Pick(1000);
      default: {
        std::uniform_real_distribution<double> mantissa(-10, 10);
        char text[40];
        // Printing 15 digits and parsing them back rounds the number to one those digits
        // reproduce: 1/3 becomes 0.333333333333333. Without this step the exact comparison after a
        // round trip could fail in the last bits.
        std::snprintf(text, sizeof text, "%.15g", mantissa(rng_) * std::pow(10.0, Pick(600) - 300));
        return std::strtod(text, nullptr);
      }
    }
  }

  KelData Text() {
    std::string s;
    if (Pick(4) == 0) {
      // Every byte value but 0, which is left out here and below because a string ends at its NUL.
      for (int c = 1; c < 256; ++c) s += char(c);
    } else {
      // A third of these texts have 250 to 269 characters, on both sides of the step from 255 to
      // 256 where the packed string code changes.
      int n = Pick(3) == 0 ? 250 + Pick(20) : Pick(20);
      for (int i = 0; i < n; ++i) s += char(1 + Pick(255));
    }
    return Str(s);
  }

  KelData Binary() {
    int n = Pick(5) == 0 ? 0 : Pick(700);
    Bytes b(static_cast<size_t>(n));
    bool repetitive = Pick(2);
    // i / 150 repeats each byte 150 times, more than the 127 a pair can count, so full runs must
    // be split into 127 + 23. Random bytes give the encoder little to gain from runs.
    for (int i = 0; i < n; ++i) b[size_t(i)] = repetitive ? (unsigned char)(i / 150) : (unsigned char)rng_();
    return KvMakeBinaryData(n, b.data());
  }

  KelData Array(int depth) {
    // Only the outermost array can be long, up to 399 elements, which passes the step from a
    // one-byte to a four-byte count. Inner ones have at most 7, or the size would multiply at
    // every level.
    int n = depth == 0 && Pick(2) ? Pick(400) : Pick(8);
    // A sparse array fills about one slot in ten and leaves the others null, which gives the long
    // null runs that dense arrays hardly ever have.
    bool sparse = Pick(2);
    KelData a = KvMakeArray(n);
    for (int i = 0; i < n; ++i)
      if (!sparse || Pick(10) == 0) KvArrayDataAddr(a)[i] = Value(depth + 1);
    return a;
  }

  // All draws share this state, so adding, removing or moving a single Pick changes every value
  // generated after it.
  std::mt19937 rng_;
};

TEST(KelWire, GeneratedValuesSurviveBothForms) {
  Generator gen(20240611);
  for (int round = 0; round < 300; ++round) {
    // The generator makes only kinds that have an encoding, so equality with the original can be
    // demanded. Anything that travels as null would break it.
    Owned v{gen.Value(0)};
    for (int packed : {0, 1}) {
      Bytes message = Message(v.d, packed);
      Owned back{KvMemRead(message.data())};
      ASSERT_TRUE(KvDataEqual(back.d, v.d)) << "round " << round << " packed " << packed;
      // Decoded values are canonical: encoding them again gives the same bytes.
      ASSERT_EQ(Message(back.d, packed), message) << "round " << round;
    }
  }
}

// ---- malformed messages -------------------------------------------------------------

void ExpectMalformed(const Bytes& body, const std::string& what) {
  int status = 0;
  Decode(body, &status);
  EXPECT_EQ(status, KV_ERR_MISUSE) << what;
  // Checks the raising reader next to the one that returns a status. If it wrongly accepts the
  // body, KvFreeData releases the result.
  CaughtError e = ErrorOf([&] { KvFreeData(KvRPCRead(body.data(), int32_t(body.size()))); });
  EXPECT_EQ(e.code, KV_ERR_MISUSE) << what;
  // rfind with position 0 can match at the start only, so this tests for a prefix; the reason
  // after it may vary.
  EXPECT_EQ(e.message.rfind("Malformed KEL message: ", 0), 0u) << e.message;
}

TEST(KelWire, EveryTruncationIsMalformed) {
  Generator gen(7);
  // The ten elements cover integers, strings, numbers, binaries and null runs of several sizes.
  // The generated one starts at depth 1, which keeps its arrays short; that matters because every
  // length of the body is decoded.
  Owned v{Arr({gen.Value(1), Str("text"), RawNumber(0.25), KvMakeBinaryData(300, nullptr), KvMakeIntData(70000),
               KvMakeBinaryData(3, "abc"), Str(std::string(300, 'w')), Nulls(9), Nulls(300), KvMakeIntData(-300)})};
  for (int packed : {0, 1}) {
    Bytes body = Body(v.d, packed);
    // Stops before the full size, the one length that is valid. Any shorter body, the empty one
    // included, lacks something the outer array's count has promised.
    for (size_t n = 0; n < body.size(); ++n) {
      // Exactly sized copies, so that the sanitizer sees any read past the end.
      Bytes cut(body.begin(), body.begin() + long(n));
      int status = 0;
      KelData out = 0;
      status = KvRPCReadChecked(cut.data(), cut.size(), &out);
      ASSERT_EQ(status, KV_ERR_MISUSE) << "packed " << packed << " cut at " << n;
      ASSERT_EQ(out, KV_NULL);
    }
  }
}

// Many rows are right in all but one respect, so that a single check must catch them. C8 C8 41
// style runs agree on the size 200 but exceed 127, and 7FFFFFFE is even, so it fails for its
// length and not for being odd. The wide count 40000000 doubles to 80000000, past a signed 32-bit
// integer. A run inside 26 is refused even though the array around it may have runs.
TEST(KelWire, LyingCountsAndStrayCodesAreMalformed) {
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"empty body", ""},
      {"unpacked code cut short", "00 00"},
      {"array count 0x7FFFFFFF", "00 00 00 04 7F FF FF FF 08"},
      {"packed array count beyond runs", "04 00 00 01 00 2A 7F"},
      {"negative array count", "04 FF FF FF FF"},
      {"string length 2^31-1", "00 00 00 02 7F FF FF FF 61"},
      {"string length 0", "00 00 00 02 00 00 00 00"},
      {"string without its NUL", "00 00 00 02 00 00 00 02 61 62"},
      {"short string beyond the end", "22 05 61"},
      {"binary count beyond the end", "00 00 00 03 00 00 10 00 01"},
      {"negative binary count", "00 00 00 03 FF FF FF FF"},
      {"runs short of the binary size", "2B 00 00 03 E8 00 00 00 02 7F 00"},
      {"runs beyond the binary size", "2B 00 00 00 05 00 00 00 02 7F 00"},
      {"binary size far beyond its runs", "2B 7F FF FF FF 00 00 00 02 7F 00"},
      {"odd run-length data", "2B 00 00 00 01 00 00 00 01 01"},
      {"run length 0", "2B 00 00 00 00 00 00 00 02 00 41"},
      {"run length above 127", "2B 00 00 00 C8 00 00 00 02 C8 41"},
      {"encoded length beyond the end", "2B 00 00 00 04 7F FF FF FE 04 41"},
      {"number text beyond the end", "00 00 00 05 00 00 00 FF 31"},
      {"packed number text beyond the end", "24 05 31"},
      {"wide count beyond the end", "2C 40 00 00 00 00 41"},
      {"wide count negative", "2C FF FF FF FE 00 41"},
      {"short wide string beyond the end", "2D 03 00 41"},
      {"run of 0 nulls", "21 05 2A 00 08 08 08 08 08"},
      {"run beyond the array", "21 05 2A 7F"},
      {"run of more than 127", "21 05 2A C8"},
      {"run at the top level", "2A 03"},
      {"run in a tiny array", "27 2A 02"},
      {"run nested in a tiny array", "21 05 26 2A 01 08 08 08 08"},
      {"bytes after the value", "08 08"},
      {"null followed by bytes", "06 00"},
      {"unknown code followed by bytes", "2E 01"},
      {"elements missing", "29 08 08"},
      {"packed nesting 100000 deep", Repeat("26", 100000) + " 08"},
      {"unpacked nesting 100000 deep", Repeat("00 00 00 04 00 00 00 01", 100000) + " 08"},
  };
  // The two rows nested 100000 deep must be refused by the depth bound, before recursion could use
  // up the stack.
  for (const Case& c : cases) ExpectMalformed(FromHex(c.body), c.what);

  CaughtError e = ErrorOf([] { KvRPCRead("\x08", -1); });
  EXPECT_EQ(e.code, KV_ERR_MISUSE);
  // Here the length word itself is -1; the call above passes a negative size as an argument.
  Bytes negative = FromHex("FF FF FF FF 08");
  e = ErrorOf([&] { KvMemRead(negative.data()); });
  EXPECT_EQ(e.code, KV_ERR_MISUSE);
  // The first 08 is a complete value, so the length word of 2 leaves one byte over.
  Bytes trailing = FromHex("00 00 00 02 08 08");
  e = ErrorOf([&] { KvMemRead(trailing.data()); });
  EXPECT_EQ(e.message, "Malformed KEL message: bytes after the value");
}

TEST(KelWireDeathTest, MalformedMessageEndsAProcessWithoutAHandler) {
  // Runs in a child process, as the error ends it. An exit status keeps the low eight bits, so
  // 4135 (hex 1027) is seen as 27, or 39. The pattern is anchored at both ends, so nothing else
  // may be printed to stderr.
  Bytes body = FromHex("00 00 00 04 7F FF FF FF");
  EXPECT_EXIT(KvRPCRead(body.data(), int32_t(body.size())), testing::ExitedWithCode(4135 & 0xFF),
              "^KvError: KvRPCRead: Malformed KEL message: array count beyond the message\n\n$");
}

}  // namespace
