// Documents written, read back and written again give the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "docfixture.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "mlread.h"

namespace {

std::string writeDoc(GE* ge, CvtState* st) {
  cvtInitAttrs(ge, &st->curAttrs);
  uint8_t* buffer = nullptr;
  int length = -1;
  EXPECT_EQ(grWrite(ge, st, &buffer, &length), 0);
  std::string text(reinterpret_cast<const char*>(buffer), size_t(length > 0 ? length : 0));
  st->outStart = buffer;  // released with the fixture
  return text;
}

class RoundTrip : public DocTest {
 protected:
  // Releases the document, reads text into a fresh one and writes that again.
  std::string again(const std::string& text) {
    DocTest::TearDown();
    CvtTest::SetUp();
    st->fileName = nullptr;
    st->inSize = int(text.size());
    EXPECT_EQ(grRead(&ge, st, text.c_str(), 0), 0);
    return writeDoc(&ge, st);
  }
  char* copy(const char* s) {
    auto* out = static_cast<char*>(gloc(&ge, std::strlen(s) + 1));
    std::strcpy(out, s);
    return out;
  }
};

TEST_F(RoundTrip, EmptyDrawing) {
  const std::string first = writeDoc(&ge, st);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(again(first), first);
}

TEST_F(RoundTrip, PropertiesHooksAndLinks) {
  ge.comments = static_cast<GeTextPair*>(gloc(&ge, sizeof(GeTextPair)));
  ge.comments[0] = {copy("Subject"), copy("Budget 2026")};
  ge.commentCount = 1;
  ge.hooks = static_cast<GeTextPair*>(gloc(&ge, sizeof(GeTextPair)));
  ge.hooks[0] = {copy("open"), copy("macro1")};
  ge.hookCount = 1;
  ge.links = static_cast<Link*>(gloc(&ge, sizeof(Link)));
  ge.links[0] = Link{};
  ge.links[0].name = copy("report.kv");
  ge.linkCount = 1;
  const std::string first = writeDoc(&ge, st);
  ASSERT_NE(first.find("Budget 2026"), std::string::npos) << first;
  EXPECT_EQ(again(first), first);
}

}  // namespace
