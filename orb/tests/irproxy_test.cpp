// Interface Repository proxies against an omniORB repository that describes the
// test IDL, reached through omniORB's own "_interface".
#include "irproxy.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "orbtesting.h"
#include "peers.h"

namespace {

// One repository and one echo server serve the whole suite. The echo server is given the
// repository's reference when it starts, so the repository is made first and deleted last.
class Repositories : public testing::Test {
protected:
  static void SetUpTestSuite() {
    ir = new IrServer();
    echo = new EchoServer("", ir->repository);
  }
  static void TearDownTestSuite() {
    delete echo;
    delete ir;
  }
  static IrServer* ir;
  static EchoServer* echo;
};
IrServer* Repositories::ir = nullptr;
EchoServer* Repositories::echo = nullptr;

// Valid only for an any that holds a string, as the value is untyped; check the kind of the type
// code first.
const char* Text(any* a) { return static_cast<const char*>(a->value()); }

}  // namespace

TEST_F(Repositories, InterfaceOfAnObject) {
  corba_object object(echo->echo.c_str());
  // Asks the echo server for its interface and gets a proxy for an object in the other process,
  // which the comparison with the repository's port proves.
  std::unique_ptr<InterfaceDef> def(object.get_interface());
  EXPECT_EQ(def->port(), ir->port);
  char* name = def->name();
  EXPECT_STREQ(name, "Echo");
  // The name is a C string owned by the caller and released with free, unlike the proxies and
  // descriptions, which are deleted.
  std::free(name);

  std::unique_ptr<FullInterfaceDescription> d(def->describe_interface());
  EXPECT_EQ(d->name, "Echo");
  EXPECT_EQ(d->id, "IDL:KvTest/Echo:1.0");
  EXPECT_EQ(d->defined_in, "IDL:KvTest:1.0");
  // The items below are taken by position, in the order make_pair, note, refuse. An operation
  // added to the repository's description changes this count and may shift the indexes.
  ASSERT_EQ(d->operations->count, 3u);
  // An operation with a context list: its parameters follow it.
  OperationDescription* pair = d->operations->item(0);
  EXPECT_EQ(pair->name, "make_pair");
  EXPECT_EQ(pair->result->kind(), tk_struct);
  // Five parameters fit a name followed by a name and a type for each of two members.
  EXPECT_EQ(pair->result->param_count(), 5);
  ASSERT_EQ(pair->parameters->count, 2u);
  EXPECT_EQ(pair->parameters->item(1)->name, "s");
  EXPECT_EQ(pair->parameters->item(1)->type->kind(), tk_string);
  // The one-way operation with one in parameter.
  OperationDescription* note = d->operations->item(1);
  EXPECT_EQ(note->mode, 1u);
  ASSERT_EQ(note->parameters->count, 1u);
  EXPECT_EQ(note->parameters->item(0)->mode, 0u);
  EXPECT_EQ(note->result->kind(), tk_void);
  OperationDescription* refuse = d->operations->item(2);
  ASSERT_EQ(refuse->exceptions->count, 1u);
  EXPECT_EQ(refuse->exceptions->item(0)->id, "IDL:KvTest/Refused:1.0");
  EXPECT_EQ(refuse->exceptions->item(0)->type->kind(), tk_except);
  EXPECT_EQ(refuse->exceptions->item(0)->type->param_count(), 5);
  ASSERT_EQ(d->attributes->count, 1u);
  EXPECT_EQ(d->attributes->item(0)->name, "level");
  EXPECT_EQ(d->attributes->item(0)->type->kind(), tk_long);
  EXPECT_EQ(d->attributes->item(0)->mode, 0u);
  ASSERT_EQ(d->base_interfaces->count, 1u);
  EXPECT_EQ(d->base_interfaces->item(0)->id, "IDL:omg.org/CORBA/Object:1.0");

  std::unique_ptr<ior> container(def->defined_in());
  EXPECT_EQ(container->port(), ir->port);
  std::unique_ptr<Repository> repository(def->containing_repository());
  std::unique_ptr<Contained> again(repository->lookup_id("IDL:KvTest/Echo:1.0"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again->objectKey()), again->objectKeyLen()), "Echo");
  // An unknown id is no error: the call still returns a proxy, but its reference has no profile.
  // Callers have to test has_profile() rather than the pointer.
  std::unique_ptr<Contained> unknown(repository->lookup_id("IDL:KvTest/Nothing:1.0"));
  EXPECT_FALSE(unknown->_get_ior()->has_profile());
}

TEST_F(Repositories, ContentsConstantsAndTypes) {
  Repository repository(new ior(ir->repository.c_str(), IOR_STRING));
  std::unique_ptr<ContainedSeq> contents(repository.contents(7, 1));
  ASSERT_EQ(contents->count, 3u);

  // Turns the listed proxy's reference into text and parses it again, so the new proxy has a
  // reference apart from the one in the sequence.
  ConstantDef limit(new ior(ToText(*contents->item(1)->proxy->_get_ior()).c_str(), IOR_STRING));
  std::unique_ptr<ConstantDescription> c(limit.describe());
  // The kind and the raw value are read after describe(), the call that fetches them; the typed
  // description is checked separately below.
  EXPECT_EQ(limit.description_kind(), 3u);  // dk_Constant
  EXPECT_EQ(limit.description_value()->type()->kind(), tk_struct);
  EXPECT_EQ(c->name, "Limit");
  EXPECT_EQ(c->type->kind(), tk_long);
  // Stops the test before the cast below would read through a null pointer.
  ASSERT_NE(c->value.value(), nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(c->value.value()), 10);

  TypeDef count(new ior(ToText(*contents->item(2)->proxy->_get_ior()).c_str(), IOR_STRING));
  std::unique_ptr<TypeDescription> t(count.describe());
  EXPECT_EQ(count.description_kind(), 9u);  // dk_Alias
  EXPECT_EQ(t->name, "Count");
  ASSERT_EQ(t->type->kind(), tk_alias);
  // An alias has its name as parameter 0 and its aliased type as parameter 1, the latter held as a
  // TypeCode inside an any.
  EXPECT_STREQ(Text(t->type->parameter(0)), "Count");
  EXPECT_EQ(static_cast<TypeCode*>(t->type->parameter(1)->value())->kind(), tk_long);
}
