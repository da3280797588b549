// Header and footer fields expanded in a rich text.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gedoc.h"
#include "geshell.h"
#include "kvgrhost.h"
#include "kvtaskmem.h"
#include "kvtext.h"

namespace {

std::u16string expanded(GE* ge, const std::u16string& in, int page, int pages) {
  Kvtext text{};
  insChars(&text, reinterpret_cast<const uint16_t*>(in.data()), 0, int(in.size()));
  expand_hdrftr_axtxt(ge, &text, page, pages);
  std::u16string out(reinterpret_cast<const char16_t*>(text.chars), size_t(text.length));
  dkvtext(&text);
  return out;
}

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST(HeaderFields, ExpandedInPlace) {
  GE* ge = grMainInit(61, 0, 1);
  const std::string path = ::testing::TempDir() + "hdrftr_fields.gr";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const time_t when = 1000000000;  // the file's date
  const utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  ge->fileRec.path = static_cast<char*>(gloc(ge, path.size() + 1));
  std::strcpy(ge->fileRec.path, path.c_str());
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Page #p of #P", "Page 1 of 3"},
      {"## #p", "# 1"},
      {"##p#p", "#p1"},
      {"#f", "hdrftr_fields.gr"},
      {"#F", path},
      {"#m15|#m|#m0|#m2", KvFormatDateTime(when, 13) + "|" + KvFormatDateTime(when, 4) + "|" +
                              KvFormatDateTime(when, 4) + "|" + KvFormatDateTime(when, 2)},
      {"#q #", "#q #"},  // not fields
  };
  for (const Case& c : cases) EXPECT_EQ(expanded(ge, wide(c.in), 0, 3), wide(c.out)) << c.in;
  // A path without a separator is its own file name; a display name stands for it.
  std::strcpy(ge->fileRec.path, "plain");
  EXPECT_EQ(expanded(ge, u"#f", 0, 1), u"plain");
  ge->fileRec.displayName = static_cast<char*>(gloc(ge, 6));
  std::strcpy(ge->fileRec.displayName, "Shown");
  ge->fileRec.modFlags |= kGeKnownByName;
  EXPECT_EQ(expanded(ge, u"#f", 0, 1), u"Shown");
  // A wide character whose low byte is a "#" starts no field.
  EXPECT_EQ(expanded(ge, u"\u0123p", 0, 1), u"\u0123p");
  // The time takes its format digits, and an unreadable file dates to 0.
  EXPECT_EQ(get_last_mod_time(ge, "/nonexistent/file"), 0);
  EXPECT_EQ(get_last_mod_time(ge, path.c_str()), long(when));
  std::remove(path.c_str());
  grFreeGraphic(ge);
  EXPECT_EQ(KvTaskBlockCount(61), 0u);
}
