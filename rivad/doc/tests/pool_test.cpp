// Interning of attribute records and interned names.
#include <cstring>
#include <vector>

#include "docfixture.h"
#include "wpnames.h"

namespace {

// Each call gives a new, unpooled record with the same contents, so two results differ by address
// until they are pooled. The mask marks bold as set; face is filled in without a mask bit.
WpTextRec* boldText(WPX* wp) {
  auto* r = reinterpret_cast<WpTextRec*>(EdCreatePooledAttrs(wp, ED_TEXT));
  r->text.v.textFlags = WP_TF_BOLD;
  r->text.textMask = WP_TM_BOLD;
  r->text.v.face = WpFontName(wp, "Times");
  return r;
}

}  // namespace

TEST(Hash, FollowsTheDocumentedReduction) {
  const unsigned char a[] = {1, 2}, b[] = {255}, c[] = {255, 255, 255};
  // The running value is doubled, the next byte added and the result reduced by 1009. {1, 2} gives
  // 2 * 1 + 2 = 4; three bytes of 255 give 255, 765 and then 1785 - 1009 = 776.
  EXPECT_EQ(WpBufHashVal(nullptr, a, 2), 4);
  EXPECT_EQ(WpBufHashVal(nullptr, b, 1), 255);
  EXPECT_EQ(WpBufHashVal(nullptr, c, 3), 776);
  EXPECT_EQ(WpStrHashVal(nullptr, "abc"), WpStrHashVal(nullptr, "abc"));
  // Blocks of every length, of the largest bytes and of mixed ones, against the
  // reduction one byte at a time.
  std::vector<unsigned char> bytes(1100);
  // The first 300 bytes are 255, so blocks starting at 250 cross into the mixed bytes after 50 of
  // them.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i < 300 ? 255 : (unsigned char)(i * 37 + 11);
  for (size_t start : {size_t(0), size_t(250)})
    for (size_t n = 0; n + start <= bytes.size(); n += n < 70 ? 1 : 97) {
      unsigned h = 0;
      for (size_t i = 0; i < n; ++i) {
        // h is at most 1008 here, so the new value is at most 2 * 1008 + 255 = 2271 and two
        // subtractions are enough.
        h = 2 * h + bytes[start + i];
        while (h > 1008) h -= 1009;
      }
      EXPECT_EQ(WpBufHashVal(nullptr, bytes.data() + start, n), int(h)) << start << " " << n;
    }
}

TEST_F(DocTest, EqualRecordsShareOnePooledEntry) {
  WpTextRec* first = EdAddPooled(wp, boldText(wp));
  // Adding hands the record over: if an equal one is already pooled, that one comes back, and the
  // caller goes on with the returned pointer.
  WpTextRec* second = EdAddPooled(wp, boldText(wp));
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first->h.poolFlags & WP_POOLED);
  EXPECT_EQ(EdAddPooled(wp, first), first);
  WpTextRec* italic = boldText(wp);
  // textMask still names bold alone, so the flag bits by themselves make the records differ.
  italic->text.v.textFlags |= WP_TF_ITALIC;
  EXPECT_NE(EdAddPooled(wp, italic), first);
  WpCheckPooledAttrs(wp);
}

TEST_F(DocTest, RecordsPooledLongAgoAreStillFoundAndNewRecordsStartClear) {
  // More distinct records than are remembered as recent, then each again: every
  // repeat is the record pooled first, and the record given back for it leaves
  // nothing behind in the next one created.
  std::vector<WpTextRec*> pooled;
  for (int16_t size = 8; size < 20; ++size) {
    WpTextRec* r = boldText(wp);
    r->text.v.size = size;
    pooled.push_back(EdAddPooled(wp, r));
  }
  for (int round = 0; round < 2; ++round)
    for (int16_t size = 19; size >= 8; --size) {
      WpTextRec* r = boldText(wp);
      r->text.v.size = size;
      EXPECT_EQ(EdAddPooled(wp, r), pooled[size_t(size - 8)]) << size;
      // Created right after a record was given back, so a size or face left over from it would
      // show here.
      auto* fresh = reinterpret_cast<WpTextRec*>(EdCreatePooledAttrs(wp, ED_TEXT));
      EXPECT_FALSE(fresh->h.poolFlags & WP_POOLED);
      EXPECT_EQ(fresh->text.v.size, 0);
      EXPECT_EQ(fresh->text.v.face, nullptr);
      EdFreePooledAttrs(wp, &fresh->h);
    }
  WpCheckPooledAttrs(wp);
}

TEST_F(DocTest, AChangeToASharedRecordCopiesItFirst) {
  WpTextRec* pooled = EdAddPooled(wp, boldText(wp));
  // A pooled record is copied, while one that is already private comes back as it is, so the call
  // can stand before any change.
  WpTextRec* mine = EdCopyPooled(wp, pooled);
  EXPECT_NE(mine, pooled);
  EXPECT_FALSE(mine->h.poolFlags & WP_POOLED);
  EXPECT_EQ(EdCopyPooled(wp, mine), mine);
  mine->text.v.size = 14;
  EXPECT_EQ(pooled->text.v.size, 0);
  EdFreePooledAttrs(wp, &mine->h);
}

TEST_F(DocTest, TabStopsTakePartInTheComparison) {
  auto make = [this](const char* leader) {
    auto* r = reinterpret_cast<WpParaRec*>(EdCreatePooledAttrs(wp, ED_PARAGRAPH));
    r = edNormalizePooledParaAttrsSize(wp, r, 3);
    // The records differ in their second stop alone, so the comparison has to reach past the first
    // one.
    std::strcpy(WpRecTabs(r)[1].leader, leader);
    return r;
  };
  WpParaRec* r = make("");
  EXPECT_EQ(r->numTabs, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WpRecTabs(r)[i].position, 0);
  WpParaRec* a = EdAddPooled(wp, r);
  WpParaRec* b = EdAddPooled(wp, make("."));
  WpParaRec* c = EdAddPooled(wp, make(""));
  EXPECT_NE(a, b);
  EXPECT_EQ(a, c);
  // A record with fewer stops never matches one with more.
  auto* fewer = reinterpret_cast<WpParaRec*>(EdCreatePooledAttrs(wp, ED_PARAGRAPH));
  EXPECT_NE(EdAddPooled(wp, fewer), a);
}

TEST_F(DocTest, TransferRepointsTheSourceBeadsToTheTargetRecords) {
  WPX* src = WpAllocGlobalStuct(0, 0);
  EdInitPooledAttrs(src);
  WpTextRec* targetRec = EdAddPooled(wp, boldText(wp));
  auto* t = EDBeadAllocMbText(src, "moved");
  // The bead comes with a record of its own, which is freed before the pooled one takes its place.
  EdFreePooledAttrs(src, &t->attrs->h);
  t->attrs = EdAddPooled(src, boldText(src));
  src->numBeads = 2;
  // Slot 0 stays null because beads count from 1; numBeads is therefore 2 for a single bead.
  src->beads = static_cast<EdBead**>(TaskCalloc(0, 2, sizeof(EdBead*)));
  src->beads[1] = t;
  EdTransferPooledAttrsToWP(wp, src);
  EXPECT_EQ(src->pools, nullptr);
  // The transfer finds the equal record already pooled in wp and points the bead at it.
  EXPECT_EQ(t->attrs, targetRec);
  EdFreeBead(src, t);
  TaskFree(0, src->beads);
  TaskFree(0, src);
}

TEST(Names, AreStoredOncePerDistinctName) {
  EXPECT_EQ(WpStyleName(nullptr, "Heading"), WpStyleName(nullptr, "Heading"));
  EXPECT_NE(WpStyleName(nullptr, "Heading"), WpStyleName(nullptr, "heading"));
  // An empty tag name gives no name at all, whereas an empty style name is a real, empty string.
  EXPECT_EQ(WpTagName(nullptr, ""), nullptr);
  EXPECT_STREQ(WpStyleName(nullptr, ""), "");
  // Each kind has its own table.
  EXPECT_NE(WpStyleName(nullptr, "Red"), WpColorName(nullptr, "Red"));
}
