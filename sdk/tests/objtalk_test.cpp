// The object interface: member lists with their help texts, calls by index that
// reach virtual members and members of another base of the object (with the object
// pointer adjusted), creation and destruction through the interface.
#include "objtalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Shape : public CKvInterface {
public:
  explicit Shape(bool* destroyed = nullptr) : destroyed(destroyed) {}
  ~Shape() override {
    if (destroyed) *destroyed = true;
  }
  KelData CreateObject() override { return KvMakeIntData(42); }
  const KvMemberEntry* GetMemberTable() override;
  virtual KelData Name(KelData) { return KvMakeStrData(-1, "shape"); }
  KelData Twice(KelData x) { return KvMakeIntData(2 * KvIntFromDataPtr(x)); }
  bool* destroyed;
};

// Another base laid out before the interface part, so that calling a member of the
// circle through the interface needs the object pointer moved.
struct Padding {
  virtual ~Padding() = default;
  long pad = 0;
};

class Circle : public Padding, public Shape {
public:
  KelData Name(KelData) override { return KvMakeStrData(-1, "circle"); }
  KelData Grow(KelData step) { return KvMakeIntData(radius += KvIntFromDataPtr(step)); }
  const KvMemberEntry* GetMemberTable() override;
  int radius = 100;
};

const KvMemberEntry shapeMembers[] = {
    {"Name", static_cast<KvMemberFunc>(&Shape::Name), "what the shape is"},
    {"Twice", static_cast<KvMemberFunc>(&Shape::Twice), "doubles a number"},
    {"NoCode", nullptr, "a row without a member"},
    {nullptr, nullptr, "end of the table"},
};
const KvMemberEntry* Shape::GetMemberTable() { return shapeMembers; }

const KvMemberEntry circleMembers[] = {
    {"Name", static_cast<KvMemberFunc>(&Shape::Name), "what the shape is"},
    {"Twice", static_cast<KvMemberFunc>(&Shape::Twice), "doubles a number"},  // a base's member
    {"Grow", static_cast<KvMemberFunc>(&Circle::Grow), "adds to the radius"},
    {nullptr, nullptr, nullptr},
};
const KvMemberEntry* Circle::GetMemberTable() { return circleMembers; }

class Empty : public CKvInterface {
public:
  KelData CreateObject() override { return KV_NULL; }
  const KvMemberEntry* GetMemberTable() override { return emptyMembers; }
  static constexpr KvMemberEntry emptyMembers[] = {{nullptr, nullptr, nullptr}};
};

std::vector<std::string> Texts(const char** list, size_t n) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < n; ++i) texts.push_back(list[i] ? list[i] : "(null)");
  std::free(list);
  return texts;
}

TEST(ObjectInterface, ListsMembersAndHelpTexts) {
  Shape shape;
  EXPECT_EQ(shape.memberTable, nullptr);
  EXPECT_EQ(Texts(KvQueryCppInterface(shape), 4), (std::vector<std::string>{"Name", "Twice", "NoCode", "(null)"}));
  EXPECT_EQ(shape.memberTable, shapeMembers);
  EXPECT_EQ(Texts(KvQueryCppInterfaceHelpStrs(shape), 4),
            (std::vector<std::string>{"what the shape is", "doubles a number", "a row without a member",
                                      "end of the table"}));
  Empty empty;
  EXPECT_EQ(Texts(KvQueryCppInterface(empty), 1), (std::vector<std::string>{"(null)"}));
}

TEST(ObjectInterface, CallsMembersByIndex) {
  Shape shape;
  Circle circle;
  std::free(KvQueryCppInterface(shape));
  std::free(KvQueryCppInterface(circle));
  struct Case {
    CKvInterface* table;
    CKvInterface* object;
    int index;
    KelData argument;
    std::string result;
  } cases[] = {
      {&shape, &shape, 0, KV_NULL, "shape"},
      {&shape, &circle, 0, KV_NULL, "circle"},  // virtual: the object's own override
      {&circle, &circle, 1, KvMakeIntData(21), "42"},
      {&circle, &circle, 2, KvMakeIntData(5), "105"},  // the object pointer moved to the circle
      {&circle, &circle, 2, KvMakeIntData(5), "110"},
      {&shape, &shape, 2, KV_NULL, ""},   // no member in the row
      {&shape, &shape, 3, KV_NULL, ""},   // the terminating row
      {&shape, &shape, 99, KV_NULL, ""},  // beyond the table
      {&circle, &circle, -1, KV_NULL, ""},
  };
  for (const Case& c : cases) {
    KelData r = KvCallCppMemberFunc(c.table, *c.object, c.index, c.argument);
    EXPECT_EQ(KvStrPtrFromDataPtr(r), c.result) << c.index;
    KvFreeData(r);
  }
  EXPECT_EQ(circle.radius, 110);
  // Without a fetched table nothing is called.
  Circle fresh;
  EXPECT_EQ(KvCallCppMemberFunc(&fresh, fresh, 2, KvMakeIntData(1)), KV_NULL);
  EXPECT_EQ(fresh.radius, 100);
}

TEST(ObjectInterface, CreatesAndDestroysThroughTheInterface) {
  bool destroyed = false;
  CKvInterface* object = new Shape(&destroyed);
  EXPECT_EQ(KvCreateCppObject(object), KvMakeIntData(42));
  KvDestroyCppObject(object);
  EXPECT_TRUE(destroyed);
  KvDestroyCppObject(nullptr);
}

}  // namespace
