// The font cache: list creation, negative entries, loads, budgets and eviction of the
// least-used item, renumbering of full use counters, and the name dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fontlayer.h"

namespace {

// Counts the create calls of all items. The callbacks are plain functions and cannot reach the
// fixture, which resets the counter for each test.
int creates = 0;

// Items of counted size 8; names beginning "bad" fail to create.
int createTest(const char* name, void** data, int* size, void*) {
  creates++;
  if (std::strncmp(name, "bad", 3) == 0) return 0;
  writeIntegerType(data, 7, nullptr);
  *size = 8;
  return 1;
}
// The size is left alone here: for a loaded item the size passed to kvLoadCacheItem is counted, as
// LoadsReplaceTheCountedSize shows with 20.
int copyTest(const char*, void** data, int* size, void* source) {
  writeIntegerType(data, *static_cast<int*>(source), nullptr);
  (void)size;
  return 1;
}
int freeTest(void** data) {
  std::free(*data);
  *data = nullptr;
  return 1;
}

class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initFontCache();
    creates = 0;
    CacheItemOps ops{createTest, copyTest, freeTest};
    list = kvGetCache("test", &ops);
  }
  void TearDown() override { FreeFontCache(); }
  bool get(const char* name, int mode = kGet) {
    void* data = nullptr;
    int size = 0;
    return getItem(mode, list, name, &data, &size, nullptr) == 1;
  }
  // Walks the bucket directly rather than through getItem, so looking neither raises an item's use
  // count nor creates it.
  bool present(const char* name) {
    CacheList* l = FontCache->lists[list];
    for (CacheItem* it = l->buckets[cacheHash(name)]; it; it = it->next)
      if (!std::strcmp(it->name, name)) return true;
    return false;
  }
  int list = 0;
};

TEST_F(FontCacheTest, ListsAreNumberedInCreationOrder) {
  EXPECT_EQ(list, 15);  // after the fourteen lists of the start
  CacheItemOps ops{createTest, copyTest, freeTest};
  EXPECT_EQ(kvGetCache("test", &ops), 15);
  EXPECT_EQ(kvGetCache("second", &ops), 16);
  // Without operations an unknown list cannot be created, and the failure is remembered under its
  // name.
  EXPECT_EQ(kvGetCache("unknown", nullptr), 0);
  EXPECT_EQ(kvGetCache("unknown", &ops), 0);  // the negative entry stays
  EXPECT_EQ(kvGetCache("FontRecords", nullptr), kFontRecordsList);
  EXPECT_EQ(isBaseFontSet("tmr.afm"), 1);
  EXPECT_EQ(isBaseFontSet("zpd.afm"), 1);
  EXPECT_EQ(isBaseFontSet("tmr.tfm"), 0);
}

TEST_F(FontCacheTest, FailedCreationsAreNegativeEntriesUntilLoaded) {
  EXPECT_FALSE(get("bad one"));
  EXPECT_FALSE(get("bad one"));
  // The second get is answered by the negative entry, without another create call.
  EXPECT_EQ(creates, 1);
  int v = 42;
  EXPECT_EQ(kvLoadCacheItem("test", "bad one", &v, 8), 1);
  void* data = nullptr;
  int size = 0;
  EXPECT_EQ(getItem(kGet, list, "bad one", &data, &size, nullptr), 1);
  EXPECT_EQ(*static_cast<int*>(data), 42);
  // kLookup neither creates an item nor leaves a negative entry behind.
  EXPECT_FALSE(get("never", kLookup));
  EXPECT_FALSE(present("never"));
  EXPECT_EQ(kvLoadCacheItem("no such list", "x", &v, 4), 0);
  char* err = kvGetCacheItem("no such list", "x", &data, &size);
  EXPECT_STREQ(err, "Could not find cache named: no such list\n");
  freeErrString(err);
  err = kvGetCacheItem("test", "bad two", &data, &size);
  EXPECT_STREQ(err, "Lookup failed for cache item named: bad two\n");
  freeErrString(err);
}

TEST_F(FontCacheTest, LoadsReplaceTheCountedSize) {
  int before = sizeCache();
  get("a");
  EXPECT_EQ(sizeCache(), before);  // lists past 13 are not summed
  CacheList* l = FontCache->lists[list];
  EXPECT_EQ(l->total, 8);
  EXPECT_EQ(l->insertions, 1);
  int v = 1;
  kvLoadCacheItem("test", "a", &v, 20);
  EXPECT_EQ(l->total, 20);
  // Replacing an item does not count as an insertion; its 8 leaves the total and 20 comes in.
  EXPECT_EQ(l->insertions, 1);
}

// The limit is compared with the total before an insertion, so a list may end above it. For r the
// total of 16 is over 10: q goes out, leaving 8, and r brings it back to 16.
TEST_F(FontCacheTest, AFullListEvictsOneLeastUsedItemPerInsertion) {
  setFontCacheLimit(list, 10);
  CacheList* l = FontCache->lists[list];
  ASSERT_TRUE(get("p"));  // total 0 < 10
  ASSERT_TRUE(get("q"));  // total 8 < 10
  EXPECT_EQ(l->total, 16);
  get("p");  // p used twice, q once
  ASSERT_TRUE(get("r"));
  EXPECT_EQ(kickOutCounterValue(list), 1);
  EXPECT_TRUE(present("p"));
  EXPECT_FALSE(present("q"));
  EXPECT_TRUE(present("r"));
  EXPECT_EQ(l->total, 16);
  // Setting a limit also resets the count of evictions.
  setFontCacheLimit(list, 10);
  EXPECT_EQ(kickOutCounterValue(list), 0);

  // Emptying keeps the total: later insertions find nothing to evict.
  EXPECT_EQ(emptyCacheList("test"), 1);
  EXPECT_EQ(l->total, 16);
  ASSERT_TRUE(get("s"));
  EXPECT_EQ(kickOutCounterValue(list), 0);
  EXPECT_EQ(emptyCacheList("no such list"), 0);
}

// Each item has been used once when c arrives. The search goes by bucket number, so a (97) is
// evicted before b (98) although b was inserted first.
TEST_F(FontCacheTest, EqualCountsEvictTheFirstInBucketOrder) {
  setFontCacheLimit(list, 10);
  ASSERT_TRUE(get("b"));
  ASSERT_TRUE(get("a"));
  ASSERT_TRUE(get("c"));
  EXPECT_LT(cacheHash("a"), cacheHash("b"));
  EXPECT_FALSE(present("a"));
  EXPECT_TRUE(present("b"));
}

TEST_F(FontCacheTest, AFullUseCounterRenumbersTheList) {
  get("x");
  get("y");
  CacheList* l = FontCache->lists[list];
  CacheItem* x = l->buckets[cacheHash("x")];
  // Puts the counter at its upper end, so the next get has to renumber the list. Only the order
  // survives: x stays above y, at the small count of 2.
  x->uses = kUnlimited;
  get("x");
  CacheItem* y = l->buckets[cacheHash("y")];
  EXPECT_EQ(x->uses, 2);
  EXPECT_LT(y->uses, 2);
}

TEST_F(FontCacheTest, DumpListsEveryName) {
  get("one");
  get("two");
  char* text = nullptr;
  int count = 0;
  ASSERT_EQ(dumpCachelistNames("test", &text, &count), 1);
  EXPECT_EQ(count, 2);
  std::string t = text;
  EXPECT_TRUE(t == "one\ntwo\n" || t == "two\none\n") << t;
  freeCacheNameList(text);
  // A list without items gives 0 and a null text, so there is nothing to free.
  EXPECT_EQ(dumpCachelistNames("FontEncoding", &text, &count), 0);
  EXPECT_EQ(text, nullptr);
}

TEST_F(FontCacheTest, DumpShowsTheFirstItemOfEveryBucket) {
  get("one");
  ::testing::internal::CaptureStdout();
  dumpKvFontCache();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("List[15]->Table[" + std::to_string(cacheHash("one")) + "]->name[one]\n"), std::string::npos);
  // The name in this bucket is left open, since another file may stand first in it.
  EXPECT_NE(out.find("List[14]->Table[" + std::to_string(cacheHash("tmr.afm")) + "]->name["), std::string::npos);
}

TEST(CacheHash, ShiftXorOverSignedBytes) {
  EXPECT_EQ(cacheHash("A"), 65);
  // The value is doubled before the next byte is mixed in: 130 ^ 66 = 192.
  EXPECT_EQ(cacheHash("AB"), (65 * 2) ^ 66);
  // A byte above 127 counts negative: "\xff" is -1, magnitude 1.
  EXPECT_EQ(cacheHash("\xff"), 1);
}

}  // namespace
