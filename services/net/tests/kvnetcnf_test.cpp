// Parsing of the daemon's settings file: which lines make entries, where a value
// starts, and how a line longer than the reading buffer is taken.
#include "kvnetcnf.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
  int32_t kind;
  const char* name;   // null: no name
  const char* value;  // null: no value
};

void ExpectEntries(const std::string& text, std::vector<Expected> want) {
  KvNetConfig table = KvNetParseConfig(text);
  ASSERT_EQ(table.entries.size(), want.size()) << text;
  for (size_t i = 0; i < want.size(); ++i) {
    const KvNetConfigEntry& e = table.entries[i];
    EXPECT_EQ(e.kind, want[i].kind);
    EXPECT_EQ(e.hasName, want[i].name != nullptr);
    if (want[i].name) {
      EXPECT_EQ(e.name, want[i].name);
    }
    EXPECT_EQ(e.hasValue, want[i].value != nullptr);
    if (want[i].value) {
      EXPECT_EQ(e.value, want[i].value);
    }
  }
}

TEST(KvNetConfigFile, LinesAndTheirEntries) {
  ExpectEntries("setenvFor prog A=1 2\n", {{KVNET_SETENV_FOR, "prog", "A=1 2"}});
  ExpectEntries("argFor\tprog\t\tx y\n", {{KVNET_ARG_FOR, "prog", "\tx y"}});
  ExpectEntries("  libFor prog /a:/b", {{KVNET_LIB_FOR, "prog", "/a:/b"}});
  ExpectEntries("pathFor prog \n", {{KVNET_PATH_FOR, "prog", ""}});
  ExpectEntries("uidFor prog\n", {{KVNET_UID_FOR, "prog", nullptr}});
  ExpectEntries("uidFor\n", {{KVNET_UID_FOR, nullptr, nullptr}});
  ExpectEntries("# argFor prog x\n\n   \n#argFor prog x\nargfor prog x\nARGFOR prog x\nother prog x\n", {});
  // Every keyword of the table, in file order.
  std::string all;
  std::vector<Expected> want;
  for (const KvNetConfigKeyword& k : kKvNetConfigKeywords) {
    all += std::string(k.keyword) + " p v\n";
    want.push_back({k.kind, "p", "v"});
  }
  ExpectEntries(all, want);
}

TEST(KvNetConfigFile, ALongLineIsReadAsSeveral) {
  // 999 characters fill the reading buffer; the rest is a line of its own.
  std::string first = "argFor prog " + std::string(999 - 12, 'v');
  ExpectEntries(first + "uidFor other 5\n", {{KVNET_ARG_FOR, "prog", std::string(987, 'v').c_str()},
                                             {KVNET_UID_FOR, "other", "5"}});
}

TEST(KvNetConfigFile, PathBesideTheProgram) {
  EXPECT_EQ(KvNetConfigPath("/opt/suite/kvnet"), "/opt/suite/kvnet.cnf");
  EXPECT_EQ(KvNetConfigPath("bin/kvnet"), "bin/kvnet.cnf");
  EXPECT_EQ(KvNetConfigPath("kvnet"), "./kvnet.cnf");
}

}  // namespace
