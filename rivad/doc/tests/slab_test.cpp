// The reader's bead storage: the beads of a document read come from the slab, leave
// it when they are resized, replaced or freed by any path of the library, and the
// slab's blocks go back when the last of their beads does.
#include <cstring>
#include <string>
#include <vector>

#include "readfixture.h"
#include "wpbead.h"
#include "wpput.h"
#include "wpslab.h"

namespace {

const std::string kHeader = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n";

std::string doc(const std::string& flow) {
  return kHeader + "<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n<start_flow>\n" + flow +
         "<end_flow>\n<end_document>\n*END RIVAD\n";
}

// A flow of n paragraphs of text, every other one with emphasis.
std::string paragraphs(int n) {
  std::string flow;
  for (int i = 0; i < n; ++i) {
    flow += "<text \"Paragraph " + std::to_string(i) + " with some words in it\">\n";
    if (i % 2) flow += "<text \"emphasis\" italic >\n";
    flow += "<para \"Normal\">\n";
  }
  return flow;
}

TEST(Slab, CarvesClearedAlignedStorageUpToItsLargestBead) {
  size_t before = WpSlabBlockCount();
  std::vector<void*> taken;
  for (size_t size : {size_t(1), size_t(7), size_t(8), size_t(100), size_t(16 * 1024)}) {
    auto* p = static_cast<unsigned char*>(WpSlabAlloc(size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
    EXPECT_TRUE(WpSlabOwns(p));
    EXPECT_TRUE(WpSlabOwns(p + size - 1));
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
    std::memset(p, 0xA5, size);
    taken.push_back(p);
  }
  EXPECT_EQ(WpSlabAlloc(0), nullptr);
  EXPECT_EQ(WpSlabAlloc(16 * 1024 + 1), nullptr);
  int onStack = 0;
  EXPECT_FALSE(WpSlabOwns(&onStack));
  EXPECT_FALSE(WpSlabRelease(&onStack));
  EXPECT_FALSE(WpSlabRelease(nullptr));
  for (void* p : taken) EXPECT_TRUE(WpSlabRelease(p));
  EXPECT_EQ(WpSlabBlockCount(), before);
}

// 300,000 beads of 48 bytes fill the first block and several large pages; released
// in an order other than the order they were made in, each block goes back with
// its last bead.
TEST(Slab, ABlockGoesBackWithItsLastBead) {
  size_t before = WpSlabBlockCount();
  std::vector<void*> taken;
  for (int i = 0; i < 300000; ++i) taken.push_back(WpSlabAlloc(48));
  size_t most = WpSlabBlockCount();
  EXPECT_GT(most, before + 4);
  for (size_t i = 1; i < taken.size(); i += 2) EXPECT_TRUE(WpSlabRelease(taken[i]));
  EXPECT_EQ(WpSlabBlockCount(), most);
  for (size_t i = 0; i < taken.size(); i += 2) EXPECT_TRUE(WpSlabRelease(taken[i]));
  EXPECT_EQ(WpSlabBlockCount(), before);
  // A fresh start after everything went back.
  void* again = WpSlabAlloc(48);
  EXPECT_TRUE(WpSlabOwns(again));
  EXPECT_TRUE(WpSlabRelease(again));
  EXPECT_EQ(WpSlabBlockCount(), before);
}

// Only the sanitizer build keeps guards between beads.
TEST(Slab, AGuardedBuildReportsARunPastABeadAndASecondRelease) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "beads are guarded in the sanitizer build only";
#else
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile char*>(WpSlabAlloc(24));
        WpSlabAlloc(24);
        p[24] = 1;
      },
      "AddressSanitizer");
  EXPECT_DEATH(
      {
        WpSlabAlloc(24);  // keeps the block
        void* p = WpSlabAlloc(24);
        WpSlabRelease(p);
        WpSlabRelease(p);
      },
      "released twice");
#endif
}

class SlabReadTest : public ReadTest {
protected:
  int firstText() const {
    int i = wp->flowStart;
    while (i < wp->flowEnd && wp->beads[i]->beadClass != ED_TEXT) ++i;
    return i;
  }
};

TEST_F(SlabReadTest, ReadBeadsLiveInTheSlabUntilTheDocumentGoes) {
  size_t before = WpSlabBlockCount();
  std::string text = doc(paragraphs(40000));
  ASSERT_EQ(readText(text), 0) << info.errorText;
  EXPECT_GT(WpSlabBlockCount(), before + 2);
  int text0 = firstText();
  ASSERT_EQ(wp->beads[text0]->beadClass, ED_TEXT);
  EXPECT_TRUE(WpSlabOwns(wp->beads[text0]));
  EXPECT_TRUE(WpSlabOwns(wp->beads[text0 + 1]));  // its paragraph
  std::string saved = write();
  ASSERT_EQ(readText(saved), 0) << info.errorText;
  EXPECT_EQ(write(), saved);
  WpCleanDocStruct(wp);
  EXPECT_EQ(WpSlabBlockCount(), before);
}

// The beads whose storage would have to grow (data, tokens, values) stay on the heap.
TEST_F(SlabReadTest, BeadsWithAVariablePartStayOnTheHeap) {
  int variables = 0;
  for (const char* name : {"rich.kw", "bodies.kw"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(readText(slurp(std::string(KV_TEST_DATA "/") + name)), 0) << info.errorText;
    for (int i = 1; i < wp->numBeads; ++i) {
      int c = wp->beads[i]->beadClass;
      bool variable = c == ED_OBJECT || c == ED_GRAPHICS || c == ED_EQUATION || c == ED_DOCVAR || c == ED_FIELD_START;
      variables += variable;
      EXPECT_EQ(WpSlabOwns(wp->beads[i]), !variable) << "bead " << i << " class " << c;
    }
  }
  EXPECT_GT(variables, 4);
}

// Resizing moves a text bead out of the slab with its text; a split replaces it by
// heap copies and releases it; the writer joins the split halves again.
TEST_F(SlabReadTest, ResizedSplitAndReplacedBeadsLeaveTheSlab) {
  ASSERT_EQ(readText(doc("<text \"Hello world\">\n<text \"second run\" bold >\n<para \"Normal\">\n")), 0)
      << info.errorText;
  int first = firstText();
  auto* t = WpBead<EdTextBead>(wp, first);
  ASSERT_TRUE(WpSlabOwns(t));
  uint32_t number = t->beadNum;
  EdBeadText(t)[5] = 0;
  EdTextBead* moved = edNormalizeTextBeadSize(wp, t);
  wp->beads[first] = moved;
  EXPECT_FALSE(WpSlabOwns(moved));
  EXPECT_STREQ(EdBeadText(moved), "Hello");
  EXPECT_GT(moved->beadNum, number);
  WpLoc at{first + 1, 3};
  ASSERT_TRUE(WpSlabOwns(wp->beads[first + 1]));
  edSplitBead(wp, &at);
  EXPECT_STREQ(textAt(first + 1), "sec");
  EXPECT_STREQ(textAt(first + 2), "ond run");
  EXPECT_FALSE(WpSlabOwns(wp->beads[first + 1]));
  EXPECT_FALSE(WpSlabOwns(wp->beads[first + 2]));
  std::string saved = write();
  EXPECT_NE(saved.find("<text \"Hello\">\n<text \"second run\" bold >\n<para"), std::string::npos)
      << saved;
}

}  // namespace
