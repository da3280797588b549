// Queries of the page's things by kind, selection, area and tags; addressing them by
// handle; units, callbacks and tags of the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gedoc.h"
#include "gemarks.h"
#include "gesel.h"
#include "grmacro.h"
#include "grquery.h"
#include "toolsfixture.h"

namespace {

// Runs the macro functions for queries, tags, areas, units, grid and callbacks against a small
// page and checks the ids or values they return. The builder helpers make argument values and
// register them in one list, which is freed after each test, before the base fixture is torn down.
// Tests that need things on the page lay it out first, then change the selection step by step, so
// later expectations depend on the marks left by earlier lines. Some calls go straight to the
// functions and the last test goes through the dispatcher by number.
class Queries : public ToolsTest {
 protected:
  void TearDown() override {
    for (KelData v : values) KvFreeData(v);
    ToolsTest::TearDown();
  }
  // Hands ownership to the fixture and returns the same handle, so a call can be wrapped in place.
  // Keep a value once only: TearDown frees every entry, and a second entry would free it twice.
  KelData keep(KelData v) {
    values.push_back(v);
    return v;
  }
  KelData str(const char* s) { return keep(KvMakeStrData(int(std::strlen(s)), s)); }
  // The items already belong to the fixture, so the array gets copies; otherwise TearDown would
  // free an item both by itself and with its array.
  KelData list(std::vector<KelData> items) {
    KelData a = KvMakeArray(int(items.size()));
    for (size_t i = 0; i < items.size(); i++) a = KvAddDataToArray(a, int(i), KvCopyData(items[i]));
    return keep(a);
  }
  KelData ints(std::vector<int> v) {
    KelData a = KvMakeArray(int(v.size()));
    for (size_t i = 0; i < v.size(); i++) a = KvAddIntToArray(a, int(i), v[i]);
    return keep(a);
  }
  KelData numbers(std::vector<double> v) {
    KelData a = KvMakeArray(int(v.size()));
    for (size_t i = 0; i < v.size(); i++) a = KvAddFloatToArray(a, int(i), v[i]);
    return keep(a);
  }
  thing* put(thing* t, int id) {
    t->id = id;
    return onPage(t);
  }
  // Rectangle 1, rounded rectangle 2, ellipse 3.
  void page() {
    const int x = ge->pageOriginX, y = ge->pageOriginY;
    rect = put(box(RECTANGLE, x + 1000, y + 1000, x + 2000, y + 2000), 1);
    rounded = put(box(RECTANGLE, x + 3000, y + 1000, x + 4000, y + 2000), 2);
    // The corner radius is all that sets this thing apart from a plain rectangle: with it, the
    // type query finds 2 under "rounded rectangle" and not under "rectangle".
    static_cast<RectData*>(rounded->data)->radiusX = 100;
    ellipse = put(box(ELLIPSE, x + 5000, y + 1000, x + 6000, y + 2000), 3);
  }
  // A null argument leaves its slot unfilled: slot 0 holds the handles to search, slot 1 the
  // expression, slot 2 its operand. The ids are copied out before the result is freed. A result
  // that is no array gives an empty vector, so a failed query looks like one without matches
  // unless the caller passes error, which it must then free.
  std::vector<int> query(KelData in, const char* expression, KelData arg, char** error = nullptr) {
    KelData args = KvMakeArray(3);
    if (in) args = KvAddDataToArray(args, 0, KvCopyData(in));
    if (expression) args = KvAddStrToArray(args, 1, expression);
    if (arg) args = KvAddDataToArray(args, 2, KvCopyData(arg));
    KelData result = KV_NULL;
    char* e = grQuery(ge, args, &result);
    KvFreeData(args);
    if (error) *error = e;
    else gfree(ge, e);
    std::vector<int> out;
    for (int i = 0; KvIsArray(result) && i < KvArraySize(result); i++) out.push_back(KvIntFromArray(result, i));
    KvFreeData(result);
    return out;
  }
  // Unlike query, this doesn't free args, so they must be kept values or null. An error text is
  // freed and dropped; a failure shows only in the result or in the state checked afterwards.
  KelData call(char* (*fn)(GE*, KelData, KelData*), KelData args) {
    KelData result = KV_NULL;
    if (char* e = fn(ge, args, &result)) gfree(ge, e);
    return keep(result);
  }
  std::vector<KelData> values;
  thing *rect = nullptr, *rounded = nullptr, *ellipse = nullptr;
};

TEST_F(Queries, Expressions) {
  const struct {
    const char* text;
    int result, negated, code;
  } cases[] = {
      {"type", 0, 0, 0},           {"  TYPE  rest", 0, 0, 0}, {"NOT SELECTED", 0, 1, 1}, {"not\tat", 0, 1, 2},
      {"inside", 0, 0, 3},         {"Matching", 0, 0, 4},     {"tagged", 0, 0, 5},       {"not selected ", 1, 0, 0},
      {"not selected more", 1, 0, 0}, {"not", 1, 0, 0},       {"   ", 1, 0, 0},          {"select", 1, 0, 0},
  };
  for (const auto& c : cases) {
    int negated = -1, code = -1;
    EXPECT_EQ(extractQueryExpression(ge, str(c.text), &negated, &code), c.result) << c.text;
    // The outputs are compared only for a recognised expression, where the result is 0.
    if (c.result == 0) {
      EXPECT_EQ(negated, c.negated) << c.text;
      EXPECT_EQ(code, c.code) << c.text;
    }
  }
  const std::string tooLong(1024, 'x');
  int n = 0, k = 0;
  EXPECT_EQ(extractQueryExpression(ge, str(tooLong.c_str()), &n, &k), 1);
  char* error = nullptr;
  query(KV_NULL, nullptr, KV_NULL, &error);
  EXPECT_NE(error, nullptr);  // no expression
  gfree(ge, error);
  query(KV_NULL, "select", KV_NULL, &error);
  EXPECT_NE(error, nullptr);
  gfree(ge, error);
}

TEST_F(Queries, ByKindSelectionAndHandles) {
  page();
  EXPECT_EQ(query(KV_NULL, "TYPE", str("Rectangle")), std::vector<int>{1});
  EXPECT_EQ(query(KV_NULL, "type", str("rounded rectangle")), std::vector<int>{2});
  EXPECT_EQ(query(KV_NULL, "type", str("ellipse")), std::vector<int>{3});
  EXPECT_TRUE(query(KV_NULL, "not type", KV_NULL).empty());
  // An unknown kind matches nothing, so its negation matches everything, whereas the missing
  // operand above gives nothing even when negated.
  EXPECT_EQ(query(KV_NULL, "not type", str("zoom")), (std::vector<int>{1, 2, 3}));
  // Handles are answered one by one: the repeated 1 is returned twice and 9, which no thing has,
  // is dropped.
  EXPECT_EQ(query(ints({1, 1, 9}), "type", str("rectangle")), (std::vector<int>{1, 1}));
  markPart(ge, rounded, 1, 0);
  EXPECT_EQ(query(KV_NULL, "selected", KV_NULL), std::vector<int>{2});
  EXPECT_EQ(query(KV_NULL, "NOT SELECTED", KV_NULL), (std::vector<int>{1, 3}));
  // A single integer serves as well as an array of handles.
  EXPECT_EQ(query(keep(KvMakeIntData(3)), "not selected", KV_NULL), std::vector<int>{3});
}

TEST_F(Queries, Areas) {
  page();
  const Extent e = rect->extent;
  // Areas are left, top, width and height in units from the page origin, here 1000 dots to the
  // unit. An extent from 1000 to 2000 dots past the origin gives left 1.0 and width 1.0.
  const double left = (e.left - ge->pageOriginX) / 1000.0, top = (e.top - ge->pageOriginY) / 1000.0;
  const double w = (e.right - e.left) / 1000.0, h = (e.bottom - e.top) / 1000.0;
  // An area whose left edge touches the rectangle's right edge.
  EXPECT_EQ(query(KV_NULL, "at", numbers({left + w, top, 0.5, 0.5})), std::vector<int>{1});
  EXPECT_EQ(query(KV_NULL, "inside", numbers({left, top, w, h})), std::vector<int>{1});
  // Sticking out at the top only: not inside.
  EXPECT_EQ(query(ints({1}), "not inside", numbers({left, top + 0.01, w, h})), std::vector<int>{1});
  // Three numbers make no area, so nothing is at it; the negated query below, with one number,
  // returns all three things.
  EXPECT_TRUE(query(KV_NULL, "at", numbers({1, 2, 3})).empty());
  const std::vector<int> all = {1, 2, 3};
  EXPECT_EQ(query(KV_NULL, "not at", ints({1})), all);
}

TEST_F(Queries, Tags) {
  page();
  markPart(ge, rect, 1, 0);
  call(grSetTag, list({list({str("a"), str("b")})}));
  // Marking a marked thing this way unmarks it. Without this line the next tag would go to the
  // rectangle too, and the query for a, b would no longer find it.
  markPart(ge, rect, 1, 0);
  markPart(ge, rounded, 1, 0);
  call(grSetTag, list({list({str("b"), str("a")})}));
  markPart(ge, rounded, 1, 0);
  markPart(ge, ellipse, 1, 0);
  call(grSetTag, list({list({})}));
  // Element order counts: the rounded rectangle's b, a is a different tag.
  EXPECT_EQ(query(KV_NULL, "tagged", list({str("a"), str("b")})), std::vector<int>{1});
  EXPECT_EQ(query(KV_NULL, "tagged", list({})), std::vector<int>{3});
  EXPECT_TRUE(query(KV_NULL, "tagged", keep(KvMakeIntData(4))).empty());
  EXPECT_EQ(query(KV_NULL, "not tagged", keep(KvMakeIntData(4))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ge->tagCount, 3);
  // One marked object: its tag; two holding one: none.
  markPart(ge, ellipse, 1, 0);
  markPart(ge, rect, 1, 0);
  const KelData one = call(grGetTag, KV_NULL);
  ASSERT_TRUE(KvIsArray(one));
  EXPECT_EQ(KvArraySize(one), 2);
  markPart(ge, rounded, 1, 0);
  call(grSetTag, list({list({str("a"), str("b")})}));
  EXPECT_TRUE(KvIsNullWord(call(grGetTag, KV_NULL)));
  // Giving a, b to a second thing reuses the existing entry, so the count stays at 3.
  EXPECT_EQ(ge->tagCount, 3);
}

TEST_F(Queries, AreaOfHandles) {
  page();
  const KelData area = call(grGetAreaByHandle, ints({1, 3}));
  ASSERT_EQ(KvArraySize(area), 4);
  // Element 2 is the width of the area around both things, from the rectangle's left edge to the
  // ellipse's right.
  EXPECT_DOUBLE_EQ(KvFloatFromArray(area, 2),
                   grDotsToUnits(ge, ellipse->extent.right - rect->extent.left));
  const KelData none = call(grGetAreaByHandle, ints({77}));
  for (int i = 0; i < 4; i++) EXPECT_EQ(KvFloatFromArray(none, i), 0.0);
}

TEST_F(Queries, UnitsAndGrid) {
  ge->cvt.dotsPerInch = 600;
  KelData set = KvMakeArray(3);
  set = KvAddStrToArray(set, 0, "pica");
  set = KvAddIntToArray(set, 1, 1000);
  // The 5 asked for isn't kept: the digits come out as 2 at 600 dots per inch.
  set = KvAddIntToArray(set, 2, 5);
  call(grSetUnits, keep(set));
  EXPECT_STREQ(ge->cvt.unitName, "pica");
  EXPECT_EQ(ge->cvt.unitSize, 1000);
  EXPECT_EQ(ge->cvt.unitDigits, 2);  // log10 600 is 2.78
  KelData zero = KvMakeArray(3);
  zero = KvAddIntToArray(zero, 1, 0);
  // A size of zero is stored as 1.
  call(grSetUnits, keep(zero));
  EXPECT_EQ(ge->cvt.unitSize, 1);
  char* error = nullptr;
  KelData result = KV_NULL;
  error = grSetUnits(ge, ints({1, 2}), &result);
  EXPECT_NE(error, nullptr);
  gfree(ge, error);
  call(grSetGrid, ints({250}));
  // The grid was set while the unit size was 1, so changing it to 1000 makes the same 250 read
  // back as 0.25.
  ge->cvt.unitSize = 1000;
  EXPECT_FLOAT_EQ(float(KvFloatFromDataPtr(call(grGetGrid, KV_NULL))), 0.25f);
}

TEST_F(Queries, Callbacks) {
  page();
  for (const char* name : {"one", "two", "three"})
    call(grCreateCallback, list({list({str(name), keep(KvMakeIntData(1)), KV_NULL, KV_NULL, str("x")})}));
  ASSERT_EQ(ge->callbackCount, 3);
  markPart(ge, rect, 1, 0);
  call(grSetCallback, ints({2}));
  markPart(ge, rect, 1, 0);
  markPart(ge, rounded, 1, 0);
  call(grSetCallback, ints({3}));
  markPart(ge, rect, 1, 0);
  EXPECT_TRUE(KvIsNullWord(call(grGetCallback, KV_NULL)));  // 2 and 3
  // The 1 here removes the callback that grSetCallback knew as 2. The rectangle's reference drops
  // to 0, while the rounded rectangle keeps 3 although only two callbacks remain.
  call(grDestroyCallback, ints({1}));
  EXPECT_EQ(ge->callbackCount, 2);
  EXPECT_EQ(rect->attr.w[TA_CBACK], 0);
  EXPECT_EQ(rounded->attr.w[TA_CBACK], 3);
  const KelData all = call(grGetCallbacks, KV_NULL);
  ASSERT_EQ(KvArraySize(all), 2);
  EXPECT_STREQ(KvStrPtrFromArray(KvArrayElement(all, 1), 0), "three");
  EXPECT_EQ(KvIntFromArray(KvArrayElement(all, 1), 1), -1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(all, 1), 2), 0);
}

TEST_F(Queries, ReadingOrder) {
  std::vector<thing*> t = {box(RECTANGLE, 500, 1003, 600, 1100), box(RECTANGLE, 100, 1000, 200, 1100),
                           box(RECTANGLE, 0, 0, 50, 50)};
  std::vector<thing*> sorted = t;
  geSortThingsXY(ge, sorted.data(), int(sorted.size()), 5);
  // The topmost box comes first. Of the other two, t[1] leads t[0] both by top, 1000 against 1003,
  // and by left, 100 against 500.
  EXPECT_EQ(sorted, (std::vector<thing*>{t[2], t[1], t[0]}));
  // No things, even with a null pointer, and a single thing are valid input.
  geSortThingsXY(ge, nullptr, 0, 5);
  geSortThingsXY(ge, sorted.data(), 1, 5);
}

}  // namespace

namespace {

// The function codes reach these functions through the dispatcher.
TEST_F(Queries, ThroughTheCodeTable) {
  page();
  KelData args = KvMakeArray(3);
  args = KvAddStrToArray(args, 1, "type");
  args = KvAddStrToArray(args, 2, "ellipse");
  KelData result = KV_NULL;
  EXPECT_EQ(grDoKelFunc(ge, 7144, keep(args), &result), nullptr);
  // The result is kept before the variable is reused for the next call, which would otherwise lose
  // the handle.
  ASSERT_TRUE(KvIsArray(keep(result)));
  EXPECT_EQ(KvIntFromArray(result, 0), 3);
  EXPECT_EQ(grDoKelFunc(ge, 7152, KV_NULL, &result), nullptr);
  ASSERT_TRUE(KvIsArray(keep(result)));
  EXPECT_EQ(KvIntFromArray(result, 1), ge->cvt.unitSize);
  char* error = grDoKelFunc(ge, 7289, ints({1}), &result);
  EXPECT_NE(error, nullptr);  // no path
  gfree(ge, error);
}

}  // namespace
