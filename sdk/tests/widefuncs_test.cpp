// Wide/multibyte copies of the single-byte build and the ring of 50 conversion
// buffers: bounded copies, appends, and when a handed-out buffer comes back.
#include "widefuncs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(WideCopies, CopyWholeTexts) {
  for (auto copy : {WToMbStr, MbToWStr, external_ascii_to_wide_str, wide_to_external_ascii}) {
    char out[16];
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(copy("caf\xe9", out), 4);
    EXPECT_STREQ(out, "caf\xe9");
    EXPECT_EQ(copy("", out), 0);
    EXPECT_STREQ(out, "");
  }
}

TEST(WideCopies, BoundedCopiesEndAtN) {
  struct Case {
    const char* source;
    int n;
    const char* expected;
  } cases[] = {{"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"ab", 5, "ab"}, {"abc", 0, ""}};
  for (const Case& c : cases) {
    char w[16], m[16];
    std::memset(w, 'z', sizeof w);
    std::memset(m, 'z', sizeof m);
    EXPECT_EQ(WnToMbStr(c.source, w, c.n), int(std::strlen(c.expected))) << c.source << " " << c.n;
    EXPECT_EQ(MbnToWStr(c.source, m, c.n), c.n) << c.source << " " << c.n;
    for (const char* out : {w, m}) {
      EXPECT_STREQ(out, c.expected);
      EXPECT_EQ(out[c.n], '\0') << "NUL at n";
      EXPECT_EQ(out[c.n + 1], 'z') << "nothing written past n";
    }
  }
}

TEST(WideCopies, OneStringFormsReturnConvertedCopies) {
  const char* a = WToMbOneStr("first");
  const char* b = MbToWOneStr("second");
  const char* c = WnToMbOneStr("thirdly", 5);
  const char* d = wide_to_external_ascii_one("fourth");
  EXPECT_STREQ(a, "first");
  EXPECT_STREQ(b, "second");
  EXPECT_STREQ(c, "third");
  EXPECT_STREQ(d, "fourth");
  EXPECT_STREQ(WnToMbOneStr("ab", 10), "ab");
  EXPECT_STREQ(WnToMbOneStr("ab", -3), "");
}

TEST(StaticBuffers, AreReusedAfterFifty) {
  char* first = get_static_buffer(10);
  std::strcpy(first, "kept");
  char* others[49];
  for (char*& p : others) {
    p = get_static_buffer(10);
    EXPECT_NE(p, first);
    std::strcpy(p, "other");
  }
  EXPECT_STREQ(first, "kept") << "valid through 49 further requests";
  char* again = get_static_buffer(5);
  EXPECT_EQ(again, first) << "the 51st request hands out the first buffer";
  std::strcpy(again, "new");
  EXPECT_STREQ(first, "new");
}

TEST(StaticBuffers, GrowToTheRequestedSize) {
  // Each buffer of the ring grows to a larger request and keeps that size: a whole
  // turn of large requests, each filled to its end (the sanitizer build checks every
  // byte), then a turn of small ones hands the same blocks back, their ends intact.
  constexpr int kLarge = 100000;
  std::vector<char*> large;
  for (int i = 0; i < 50; ++i) {
    char* p = get_static_buffer(kLarge);
    std::memset(p, 'a' + i % 26, kLarge);
    large.push_back(p);
  }
  for (int i = 0; i < 50; ++i) {
    char* p = get_static_buffer(i % 2 ? 1 : -5);  // at least one byte, never shrunk
    EXPECT_EQ(p, large[i]) << i;
    EXPECT_EQ(p[0], 'a' + i % 26) << i;
    EXPECT_EQ(p[kLarge - 1], 'a' + i % 26) << i;
  }
  // A request larger than the buffer's size grows it to that size.
  char* grown = get_static_buffer(2 * kLarge);
  std::memset(grown, 'z', 2 * kLarge);
  EXPECT_EQ(grown[2 * kLarge - 1], 'z');
}

TEST(WideAppends, AppendAndIgnoreNullSources) {
  for (auto cat : {WMbstrcat, MbWstrcat}) {
    char out[32] = "ab";
    EXPECT_EQ(cat(out, "cd"), out);
    EXPECT_STREQ(out, "abcd");
    cat(out, nullptr);
    EXPECT_STREQ(out, "abcd");
  }
  for (auto ncat : {WMbstrncat, MbWstrncat}) {
    char out[32] = "ab";
    ncat(out, "cdef", 2);
    EXPECT_STREQ(out, "abcd");
    ncat(out, "xyz", 10);
    EXPECT_STREQ(out, "abcdxyz");
    ncat(out, nullptr, 3);
    ncat(out, "q", 0);
    EXPECT_STREQ(out, "abcdxyz");
  }
}

TEST(WideQueries, CompareFindAndCount) {
  EXPECT_EQ(WMbstrcmp("abc", "abc"), 0);
  EXPECT_LT(WMbstrcmp("abc", "abd"), 0);
  EXPECT_EQ(WMbstrncmp("abcx", "abcy", 3), 0);
  EXPECT_GT(WMbstrncmp("abcy", "abcx", 4), 0);
  const char* text = "a=b=c";
  EXPECT_EQ(MbWstrchr(text, '='), text + 1);
  EXPECT_EQ(MbWstrchr(text, '#'), nullptr);
  EXPECT_EQ(MbCharLen("caf\xe9"), 4);
  char buffer[] = "abcdef";
  EXPECT_EQ(MbCharPos(buffer, 4), buffer + 4);
  // A single-byte build has no wide characters: every character is one byte.
  EXPECT_EQ(Wnum_wide_chars("caf\xe9"), 0);
  EXPECT_EQ(HasWideChars_n("caf\xe9", 4), 0);
  EXPECT_EQ(MBnum_wide_chars_n("caf\xe9", 4), 0);
  EXPECT_EQ(is_external_ascii_multi_byte(), 0);
  EXPECT_EQ(MBstrWchr("\xe9"), 1);
}

}  // namespace
