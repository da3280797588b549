// The add-in libraries as the host meets them: their tables, read straight from
// KvGetCallInfo; what each leaves for the loading program to bind; the date check
// and the number gathering that the financial and date libraries export.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "addintest.h"
#include "ssaddin.h"

namespace {

struct TableCase {
  std::string path;
  int count;
  int flag;
  const char* first;       // entry 0's names and template
  const char* firstHelp;
  const char* firstCategory;
};

std::vector<TableCase> TableCases() {
  std::vector<TableCase> cases = {
      {KV_ADDIN_SHEETDATE, 9, 1, "DATEVALUE:DATEVALUE", "DATEVALUE(date_string)", "DateTime"},
  };
#ifdef KV_ADDIN_SHEETFIN
  cases.push_back({KV_ADDIN_SHEETFIN, 40, 1, "COUPDAYBS:COUPDAYBS",
                   "COUPDAYBS(settlement, maturity, frequency, basis)", "Financial"});
#endif
  return cases;
}

// The libraries with a table of their own, the statistics library's included.
std::vector<TableCase> AllTables() {
  std::vector<TableCase> cases = TableCases();
#ifdef KV_ADDIN_SHEETSTAT
  cases.push_back({KV_ADDIN_SHEETSTAT, 58, 17, "FREQUENCY:FREQUENCY", "FREQUENCY(data_range, interval_range)",
                   "Statistical"});
#endif
  return cases;
}

// The name a handler is exported under: the function's own, or for the statistics
// library V_ and the name, with FORECAST's V_FORCAST and SKEW's V_SKEWNESS; null
// for FREQUENCY's, which is the library's own.
std::string ExportedName(const TableCase& c, const std::string& name) {
  if (c.flag != 17) return name;
  if (name == "FREQUENCY") return "";
  if (name == "FORECAST") return "V_FORCAST";
  if (name == "SKEW") return "V_SKEWNESS";
  return "V_" + name;
}

// The library, already loaded by the host's add-in loading.
void* Loaded(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD); }

std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

std::set<std::string> Symbols(const std::string& path, const char* which) {
  std::set<std::string> names;
  std::string out = Output("nm -DC " + std::string(which) + " " + path);
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    at = end + 1;
    // "                 U name(args)" or "0000000000001234 T name(args)".
    size_t type = line.empty() ? std::string::npos
                  : line[0] == ' ' ? line.find_first_not_of(' ') : line.find(' ') + 1;
    if (type == std::string::npos || type + 2 > line.size()) continue;
    std::string name = line.substr(type + 2);
    names.insert(name.substr(0, name.find('(')));
  }
  return names;
}

class Frame : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallAddins()); }
};

TEST_F(Frame, TablesEndAtTheirLastFunction) {
  for (const TableCase& c : AllTables()) {
    void* lib = Loaded(c.path);
    ASSERT_NE(lib, nullptr) << c.path;
    auto entry = reinterpret_cast<SSAddinFuncEntry* (*)()>(dlsym(lib, "KvGetCallInfo"));
    ASSERT_NE(entry, nullptr);
    SSAddinFuncEntry* table = entry();
    for (int i = 0; i < c.count; ++i) {
      EXPECT_NE(table[i].handler, nullptr) << c.path << " " << i;
      EXPECT_EQ(table[i].flag, c.flag) << c.path << " " << i;
      // Every handler is exported under the function's untranslated name.
      std::string name = ExportedName(c, std::strchr(table[i].name, ':') + 1);
      if (name.empty()) EXPECT_EQ(dlsym(lib, "FREQUENCY"), nullptr);
      else EXPECT_EQ(reinterpret_cast<void*>(table[i].handler), dlsym(lib, name.c_str())) << name;
    }
    EXPECT_STREQ(table[0].name, c.first);
    EXPECT_STREQ(table[0].help, c.firstHelp);
    EXPECT_STREQ(table[0].category, c.firstCategory);
    if (c.flag == 17) {
      EXPECT_EQ(reinterpret_cast<void*>(table[1].handler), dlsym(lib, "V_AVEDEV"));
      EXPECT_STREQ(table[1].name, "AVEDEV:AVEDEV");
      EXPECT_STREQ(table[1].help, "AVEDEV(number1,number2,..)");
    }
    const SSAddinFuncEntry zero{};
    for (int i = c.count; i < SS_ADDIN_TABLE_ENTRIES; ++i)
      EXPECT_EQ(std::memcmp(&table[i], &zero, sizeof zero), 0) << c.path << " entry " << i;
    dlclose(lib);
  }
}

// The libraries carry no copy of the spreadsheet's or the host's routines: they
// are left for the loading program to bind, and the only library named is libc.
TEST_F(Frame, EngineAndHostRoutinesStayUndefined) {
#ifdef KV_ADDIN_SHEETSTAT
  std::set<std::string> statUndefined = Symbols(KV_ADDIN_SHEETSTAT, "--undefined-only");
  for (const char* name : {"addEntryToFuncTable", "XLT2", "TrueCalloc", "TaskAlloc", "TaskFree", "ssExp", "KvError",
                           "KvInitCube", "KvMakeFloatData"})
    EXPECT_TRUE(statUndefined.count(name)) << "sheetstat binds " << name;
#endif
  const std::vector<std::string> bound = {
      "addEntryToFuncTable", "XLT", "XLT2", "TrueCalloc", "KvError", "KvMakeFloatData",
      "KvArraySize", "KvListWalkerInit"};
  const std::vector<std::string> dates = {"ssDATEVALUE", "ssWEEKDAY", "ssNETWORKDAYS", "ssYEARFRAC",
                                          "THIMpid_calloc", "THIMpid_free"};
  for (const TableCase& c : TableCases()) {
    std::set<std::string> undefined = Symbols(c.path, "--undefined-only");
    std::set<std::string> defined = Symbols(c.path, "--defined-only");
    std::vector<std::string> expected = bound;
    if (c.path == KV_ADDIN_SHEETDATE) expected.insert(expected.end(), dates.begin(), dates.end());
    for (const std::string& name : expected) {
      EXPECT_TRUE(undefined.count(name)) << c.path << " binds " << name;
      EXPECT_FALSE(defined.count(name)) << c.path << " defines " << name;
    }
    EXPECT_TRUE(defined.count("KvGetCallInfo")) << c.path;
    EXPECT_TRUE(defined.count("ssAbortIfBadDate")) << c.path;
    std::string needed = Output("readelf -d " + c.path + " | grep NEEDED");
    for (const char* lib : {"libstdc++", "libm.", "libgcc_s", "kvhost"})
      EXPECT_EQ(needed.find(lib), std::string::npos) << c.path << " needs " << lib;
  }
}

// Both libraries export the date check and the number gathering, which allocate
// differently: each library's own calls of them are bound inside it (no relocation
// names them), so whichever library the program loaded first, a list is released
// by the library that allocated it.
TEST_F(Frame, OwnHelpersBindInsideEachLibrary) {
  for (const TableCase& c : TableCases()) {
    std::string relocations = Output("readelf -rW " + c.path);
    ASSERT_FALSE(relocations.empty()) << c.path;
    for (const char* name : {"ssAbortIfBadDate", "getValuesFromDataPtr", "ssXIRR", "ssCOUPDAYBS"})
      EXPECT_EQ(relocations.find(name), std::string::npos) << c.path << " binds " << name << " at load";
  }
}

TEST_F(Frame, DateCheckAcceptsTheSerialRange) {
  for (const TableCase& c : TableCases()) {
    void* lib = Loaded(c.path);
    auto check = reinterpret_cast<void (*)(double)>(dlsym(lib, "ssAbortIfBadDate"));
    ASSERT_NE(check, nullptr);
    for (double ok : {1.0, 36526.0, 109939.0}) {
      KvErrorCatcher catcher;
      EXPECT_NO_THROW(check(ok)) << ok;
    }
    for (auto [bad, source] : {std::pair{0.5, "0.500000"}, {109939.5, "109939.500000"}, {-3.0, "-3.000000"}}) {
      KvErrorCatcher catcher;
      try {
        check(bad);
        ADD_FAILURE() << bad << " passed";
      } catch (const KvException& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.message, "Invalid date was specified");
        EXPECT_EQ(e.source, source);
      }
    }
    dlclose(lib);
  }
}

TEST_F(Frame, NumberListsHoldTheNumbersOfEveryLevel) {
  KelData inner = Args({"7", "'x", "8"});
  KelData nested = Args({"1"});
  nested = KvAddDataToArray(nested, 1, inner);
  nested = KvAddFloatToArray(nested, 2, 9);
  struct {
    KelData value;
    std::vector<double> want;   // count first; empty for none
  } cases[] = {
      {KvMakeArray(0), {}},
      {Args({"'a", "2", "'b", "5"}), {2, 2, 5}},
      {Args({"'a", "'b"}), {0, 0, 0}},
      {nested, {4, 1, 7, 8, 9}},
      {KvMakeFloatData(3.5), {1, 3.5}},
  };
  for (const TableCase& c : TableCases()) {
    void* lib = Loaded(c.path);
    auto gather = reinterpret_cast<double* (*)(KelData)>(dlsym(lib, "getValuesFromDataPtr"));
    ASSERT_NE(gather, nullptr);
    for (const auto& k : cases) {
      double* list = gather(k.value);
      if (k.want.empty()) {
        EXPECT_EQ(list, nullptr);
        continue;
      }
      ASSERT_NE(list, nullptr);
      for (size_t i = 0; i < k.want.size(); ++i) EXPECT_EQ(list[i], k.want[i]) << i;
      std::free(list);
    }
    dlclose(lib);
  }
  for (const auto& k : cases) KvFreeData(k.value);
}

}  // namespace
