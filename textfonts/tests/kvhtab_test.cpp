// Hash tables: bucket choice, get-or-create, write, removal within a chain, listing,
// and byte-block keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvhtab.h"

namespace {

// The callbacks are plain functions without access to the fixture, so they record their calls in
// these shared variables, which have to be reset before use.
int creates = 0;
std::vector<std::string> freed;

// The table calls this when a key is missing. The two extra bytes hold the leading = and the
// terminator, and the table then owns the string.
void* makeValue(const char* key, void*) {
  creates++;
  return std::strcpy(static_cast<char*>(std::malloc(std::strlen(key) + 2)), (std::string("=") + key).c_str());
}

// The value is the key length itself stored as a pointer. Nothing is allocated, so the table using
// it has no free callback.
void* makeBlockValue(const char*, int length, void*) {
  creates++;
  return reinterpret_cast<void*>(static_cast<intptr_t>(length));
}

void freeValue(void* data, void*) {
  // The text is copied before the memory is released, so tests can check what was freed and in
  // which order.
  freed.push_back(static_cast<char*>(data));
  std::free(data);
}

class HashTable : public ::testing::Test {
 protected:
  void SetUp() override {
    creates = 0;
    freed.clear();
    kvhInitTable(&t, 31, makeValue, freeValue);
  }
  void TearDown() override { kvhDeleteTable(&t, nullptr); }
  std::vector<std::string> names() {
    char** list = nullptr;
    int n = 0;
    kvhListNames(&t, &list, &n);
    std::vector<std::string> out(list, list + n);
    // The list comes from the table and goes back through its own function, after the names have
    // been copied.
    kvhFreeListNames(list);
    return out;
  }
  KvhTable t{};
};

TEST(HashIndex, ShiftAndAddReducedByTheBucketCount) {
  // Each step doubles the hash, adds the character and takes the remainder: A is 65 % 31 = 3, and
  // AB is (2 * 3 + 66) % 31 = 10.
  EXPECT_EQ(hashIndex("A", 31), 3);
  EXPECT_EQ(hashIndex("AB", 31), 10);
  EXPECT_EQ(hashIndex("", 31), 0);
  // Bytes count as 255, not -1, even where char is signed; a negative sum could give a negative
  // bucket.
  EXPECT_EQ(hashIndexI("\xff\xff", 2, 7), (2 * (255 % 7) + 255) % 7);
  EXPECT_EQ(hashIndexI("abc", 0, 7), 0);
}

TEST_F(HashTable, GetCreatesOnceAndWriteOnlyReplaces) {
  void* data = nullptr;
  EXPECT_STREQ(static_cast<char*>(kvhGetItem("one", &t, nullptr, &data)), "=one");
  kvhGetItem("one", &t, nullptr, &data);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(kvhTestItem("one", &t), 1);
  EXPECT_EQ(kvhTestItem("two", &t), 0);
  // Writing never adds a key: for an absent one it returns 0 and leaves the table as it was.
  EXPECT_EQ(kvhWriteItem("two", &t, nullptr), 0);
  EXPECT_EQ(kvhTestItem("two", &t), 0);
  // A successful write frees the old value and takes ownership of the new one.
  EXPECT_EQ(kvhWriteItem("one", &t, std::strcpy(static_cast<char*>(std::malloc(4)), "new")), 1);
  EXPECT_EQ(freed, std::vector<std::string>{"=one"});
  EXPECT_STREQ(static_cast<char*>(kvhGetItem("one", &t, nullptr, &data)), "new");
  // A zeroed table that was never initialised has no buckets, and looking in it gives null.
  KvhTable empty{};
  EXPECT_EQ(kvhGetItem("x", &empty, nullptr, &data), nullptr);
  EXPECT_EQ(kvhGetItem("x", nullptr, nullptr, &data), nullptr);
}

TEST_F(HashTable, ChainsKeepCreationOrderAcrossRemovals) {
  EXPECT_TRUE(names().empty());
  std::vector<std::string> same;
  // Collects three keys that hash to bucket 5, so they share one chain and its order can be seen.
  for (char c = 'A'; same.size() < 3 && c <= 'z'; c++)
    for (char d = 'A'; same.size() < 3 && d <= 'z'; d++) {
      std::string k{c, d};
      if (hashIndex(k.c_str(), 31) == 5) same.push_back(k);
    }
  ASSERT_EQ(same.size(), 3u);
  void* data;
  for (const auto& k : same) kvhGetItem(k.c_str(), &t, nullptr, &data);
  EXPECT_EQ(names(), same);
  // Removes from the middle first, then the head, then the last one left, with an absent key in
  // between that must free nothing.
  kvhTossItem(same[1].c_str(), &t, nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{same[0], same[2]}));
  kvhTossItem("absent", &t, nullptr);
  kvhTossItem(same[0].c_str(), &t, nullptr);
  kvhTossItem(same[2].c_str(), &t, nullptr);
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(freed.size(), 3u);
}

TEST(HashTableBlocks, KeysCompareOverTheirLength) {
  KvhTable t{};
  kvhInitTable(&t, 7, makeBlockValue, nullptr);
  creates = 0;
  void* data = nullptr;
  // The keys match up to and beyond an embedded zero byte and differ only in the last one, so a
  // string comparison would treat them as equal.
  const char a[4] = {'a', 0, 'b', 1}, b[4] = {'a', 0, 'b', 2};
  EXPECT_EQ(kvhGetItemI(a, 4, &t, nullptr, &data), reinterpret_cast<void*>(4));
  EXPECT_EQ(kvhTestItemI(b, 4, &t), 0);
  EXPECT_EQ(kvhTestItemI(a, 4, &t), 1);
  kvhGetItemI(a, 4, &t, nullptr, &data);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(kvhWriteItemI(a, 4, &t, reinterpret_cast<void*>(9)), 1);
  EXPECT_EQ(kvhGetItemI(a, 4, &t, nullptr, &data), reinterpret_cast<void*>(9));
  kvhTossItemI(a, 4, &t, nullptr);
  EXPECT_EQ(kvhTestItemI(a, 4, &t), 0);
  kvhDeleteTable(&t, nullptr);
}

}  // namespace
