// The interface information of the module from the inside, filled from the omniORB
// repository: the flattened type lists that steer arguments and replies, the
// cursor past the list's end, the formats of structures, and the flattening of
// nested macro arrays.
#include <gtest/gtest.h>
#include <vector>

#include "bldrext.h"
#include "peers.h"

namespace {

std::string Show(KelData d) {
  if (d == KV_NULL) return "null";
  if (KvIsArray(d)) {
    std::string out = "[";
    for (int i = 0; i < KvArraySize(d); i++) out += (i ? ", " : "") + Show(KvArrayElement(d, i));
    return out + "]";
  }
  if (KvIsString(d)) return std::string("\"") + KvStrPtrFromDataPtr(d) + "\"";
  return std::to_string(KvIntFromDataPtr(d));
}

class Information : public testing::Test {
protected:
  static void SetUpTestSuite() {
    ir = new IrServer(true);
    repository = ir->repository;
    bldrkvorbinfo query;
    KelData reference = KvMakeStrData(-1, repository.c_str());
    KelData name = KvMakeStrData(-1, "Echo");
    KvFreeData(query.query_repository(reference, name, KV_NULL));
    KvFreeData(reference);
    KvFreeData(name);
  }
  static void TearDownTestSuite() { delete ir; }
  static IrServer* ir;
  static std::string repository;
};
IrServer* Information::ir = nullptr;
std::string Information::repository;

}  // namespace

TEST_F(Information, TypeListsOfArgumentsResultsAndOutParameters) {
  bldrkvorbinfo* info = bldrExtInfoFromList("Echo");
  ASSERT_NE(info, nullptr);
  using L = std::vector<int>;
  info->arg_types_list("split", 3);
  EXPECT_EQ(info->type_list(), (L{3, -1, 18}));
  info->arg_types_list("sum_point", 1);
  EXPECT_EQ(info->type_list(), (L{15, 2, 3, 3}));
  info->arg_types_list("number_value", 1);
  EXPECT_EQ(info->type_list(), (L{16, 3, 2, 3, 7}));
  info->ret_type_list("first", 1);
  EXPECT_EQ(info->type_list(), (L{19, 10, 3, 1}));
  info->ret_type_list("hold", 1);
  EXPECT_EQ(info->type_list(), (L{15, 2, 19, 0, 3, 1, 3}));
  EXPECT_EQ(info->out_param_list("split", 3), 2);
  EXPECT_EQ(info->type_list(), (L{3, 18}));
  // Attributes: no argument reads, one writes; unknown names give the one entry 0.
  info->arg_types_list("level", 0);
  EXPECT_EQ(info->type_list(), (L{0}));
  info->ret_type_list("level", 1);
  EXPECT_EQ(info->type_list(), (L{0}));
  info->arg_types_list("nothing", 2);
  EXPECT_EQ(info->type_list(), (L{0}));
  // Reading past the end gives void; rewinding stops at the start.
  EXPECT_EQ(info->next_ret_type(), 0);
  EXPECT_EQ(info->next_ret_type(), 1);
  info->rewind(10);
  EXPECT_EQ(info->peek_next_ret_type(), 0);
}

TEST_F(Information, OperationNamesAndReturnKinds) {
  bldrkvorbinfo* info = bldrExtInfoFromList("Echo");
  ASSERT_NE(info, nullptr);
  for (auto [name, argc, expected] : {std::tuple{"GETLEVEL", 0, ""}, {"ADD", 2, "add"}, {"Level", 0, "_get_level"},
                                      {"level", 1, "_set_level"}}) {
    char* op = info->corba_method_name(name, argc);
    EXPECT_STREQ(op ? op : "", expected) << name;
    std::free(op);
  }
  EXPECT_EQ(info->return_type("count", 1), tk_alias);  // LongSeq is a typedef
  EXPECT_EQ(info->method_has_return("note", KV_NULL), 0);
  EXPECT_EQ(info->method_name(1000, KV_NULL), nullptr);
}

TEST_F(Information, StructuresAsFormats) {
  bldrkvorbinfo* info = bldrExtInfoFromList("Echo");
  ASSERT_NE(info, nullptr);
  KelData formats = info->structsAsFormats(KV_NULL, KV_NULL);
  EXPECT_EQ(Show(formats), "[\"' CORBA Structs As KEL Formats\", \"format Point\", \"\t  x,\", \"\t  y\"]");
  KvFreeData(formats);
  // Information without types has no formats, and without methods no list.
  bldrkvorbinfo empty;
  formats = empty.structsAsFormats(KV_NULL, KV_NULL);
  EXPECT_EQ(Show(formats), "[]");
  KvFreeData(formats);
  EXPECT_EQ(empty.methodList(KV_NULL), KV_NULL);
}

TEST(Flattening, NestedArraysGiveTheirElementsInOrder) {
  KelData inner = KvMakeArray(1);
  inner = KvAddIntToArray(inner, 0, 3);
  KelData middle = KvMakeArray(2);
  middle = KvAddIntToArray(middle, 0, 2);
  middle = KvAddDataToArray(middle, 1, inner);
  KelData value = KvMakeArray(3);
  value = KvAddIntToArray(value, 0, 1);
  value = KvAddDataToArray(value, 1, middle);
  value = KvAddIntToArray(value, 2, 4);
  KelData flat = flatten_array(value, KV_NULL);
  EXPECT_EQ(Show(flat), "[1, 2, 3, 4]");
  KvFreeData(flat);
  KvFreeData(value);
}
