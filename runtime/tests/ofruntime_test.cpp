// The filter run-time layer: language choice, the stand-alone profile, glossary
// loading at filter start through the host-callback table, Latin-1 comparisons,
// home and user, and the stops that end the process.
#include "ofruntime.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xlt.h"

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied because the setenv or unsetenv below may replace the environment's
    // text. had_ tells a variable set to "" from one that was not set.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
  // Nested objects for the same name are undone in reverse order.
  ~EnvVar() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  // Kept as a pointer, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Language, NumberFromKvlang) {
  struct {
    const char* kvlang;
    const char* code;
  } cases[] = {
      {nullptr, "eng"}, {"3", "frn"}, {"20", "twn"}, {"21", "eng"}, {"0", "eng"},
      {"-2", "eng"},    {"abc", "eng"}, {"", "eng"}, {"99999999999999999999", "eng"},
      {"7x", "swd"},
  };
  for (const auto& c : cases) {
    EnvVar lang("KVLANG", c.kvlang);
    char suffix[8] = "";
    char* dir = getlangdir("/opt/kv/lang", suffix);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(std::string(dir), std::string("/opt/kv/lang/") + c.code) << (c.kvlang ? c.kvlang : "unset");
    EXPECT_STREQ(suffix, c.code);
    EXPECT_EQ(KvLangDir, dir);
    EXPECT_STREQ(DirSlash, "/");
  }
}

// The two separators are asked for in turn because DirSlash is shared: each choice must replace
// what the one before left.
TEST(Language, SeparatorAndNullBase) {
  EnvVar lang("KVLANG", "2");
  EXPECT_STREQ(getlangdir("C:\\kv\\lang", nullptr), "C:\\kv\\lang\\grm");
  EXPECT_STREQ(DirSlash, "\\");
  EXPECT_STREQ(getslashchar("/usr/kv"), "/");
  EXPECT_STREQ(DirSlash, "/");
  EXPECT_EQ(getslashchar(nullptr), nullptr);
  EXPECT_EQ(getlangdir(nullptr, nullptr), nullptr);
  EXPECT_STREQ(kvlangs[0], "");
  EXPECT_STREQ(KvLangSuffix[0], "eng");
  for (int i = 1; i <= KV_LANG_COUNT; ++i) EXPECT_STREQ(kvlangs[i], KvLangSuffix[i]);
}

TEST(Profile, TrimmingAndLookup) {
  // The profile is global and has no reset, so these entries stay for the tests that run after
  // this one in the same process.
  ASSERT_EQ(standaloneReadProfile(KV_TEST_DATA "/profile.txt"), 0);
  struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"key1", "value one"},
      {"kvPrintShellCmd", "  lpr -P x  "},  // kept as written
      {"dup", "first"},
      {"kvDisplayLanguage", "4"},
      {"longkey", nullptr},  // checked below
      {"after", "ok"},
      {"colons", "a:b:c"},
      {"emptyvalue", ""},
      {"last", "no newline"},
      {"novalue line", nullptr},
      {"", nullptr},
      {":comment line", nullptr},
      {"tail", nullptr},  // the rest of an overlong line is not a line of its own
  };
  for (const auto& c : cases) {
    if (std::strcmp(c.key, "longkey") == 0) continue;
    const char* v = standaloneUPbyName(c.key);
    if (c.value)
      EXPECT_STREQ(v, c.value) << c.key;
    else
      EXPECT_EQ(v, nullptr) << c.key;
  }
  // An overlong line counts by the first 259 characters read.
  EXPECT_EQ(std::string(standaloneUPbyName("longkey")), std::string(250, 'x'));
  EXPECT_EQ(standaloneReadProfile(KV_TEST_DATA "/no-such-profile"), 1);

  // The stand-alone language directory reads the profile's language.
  {
    EnvVar lang("KVLANG", nullptr);
    EXPECT_STREQ(standalonegetlangdir("/l", nullptr), "/l/spn");
    EXPECT_STREQ(getlangdir("/l", nullptr), "/l/eng");  // the host profile is unset
  }
  // KVLANG goes before the profile, so 5 gives "itl" although the profile says 4.
  EnvVar lang("KVLANG", "5");
  EXPECT_STREQ(standalonegetlangdir("/l", nullptr), "/l/itl");
}

TEST(Profile, FullTrim) {
  const std::pair<const char*, const char*> cases[] = {
      {" \t a b \t ", "a b"}, {"", ""}, {" \t ", ""}, {"x", "x"}, {"\nx\n", "\nx\n"}};
  for (const auto& [in, out] : cases) {
    char inPlace[32];
    std::strcpy(inPlace, in);
    // Source and target are the same buffer here, which checks the overlapping move; the second
    // call uses separate ones. A newline is not a blank, so "\nx\n" stays whole.
    standaloneFullTrim(inPlace, inPlace);
    EXPECT_STREQ(inPlace, out);
    char copy[32];
    standaloneFullTrim(copy, in);
    EXPECT_STREQ(copy, out);
  }
}

// A caller of the filter entry: its language answers and a log of lines.
std::vector<std::string> logged;
int fakeLang = 0;
const char* fakeDir = nullptr;
// The line is copied because ofXLTInit's message ends with that call.
void fakeLogString(const char* line) { logged.push_back(line); }
void fakeGetKvLang(int* lang) { *lang = fakeLang; }
void fakeGetKvLangDir(char** dir) { *dir = const_cast<char*>(fakeDir); }

// The table holds pointers of one generic type, and ofXLTInit casts them back before calling. The
// fakes therefore need the exact signatures of the callback typedefs, or the call would be
// undefined.
void bindFakeCaller() {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[2] = {"OleLogString", reinterpret_cast<OleGenericFunc>(&fakeLogString)};
  table[9] = {"OleGetKvLangDir", reinterpret_cast<OleGenericFunc>(&fakeGetKvLangDir)};
  table[11] = {"OleGetKvLang", reinterpret_cast<OleGenericFunc>(&fakeGetKvLang)};
  LoadOleExportFuncsC(table);
}

TEST(FilterStart, GlossaryOfTheHostLanguage) {
  // An English run without a glossary says nothing: it loses nothing.
  struct {
    int lang;
    const char* dir;
    const char* line;
  } cases[] = {
      {0, nullptr, ""},
      {1, KV_TEST_DATA, "Glossaire de langue charg\xe9"},
      {0, KV_TEST_DATA, "Glossaire de langue charg\xe9"},
      {25, KV_TEST_DATA, "Glossaire de langue charg\xe9"},  // out of range: eng
      {-1, KV_TEST_DATA, "Glossaire de langue charg\xe9"},
      {3, KV_TEST_DATA, "Could not load language glossary " KV_TEST_DATA "/trLocal.frn; the texts stay in English"},
      {1, nullptr, ""},
      {3, nullptr, "Could not load language glossary (no language directory given); the texts stay in English"},
  };
  bindFakeCaller();
  for (const auto& c : cases) {
    LoadGlossary("", 1);
    TrEnglishTrLocal_Enabled = 0;
    // The log gathers lines over calls, so it has to be emptied before each row.
    logged.clear();
    fakeLang = c.lang;
    fakeDir = c.dir;
    ofXLTInit();
    // An empty line in the row means that no call is logged, not that an empty text is.
    EXPECT_EQ(logged, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.lang;
  }
  // A table without the language callbacks counts as no answer: English.
  ofShlibFuncInfo empty[OF_HOST_CALLBACK_COUNT] = {};
  empty[2] = {"OleLogString", reinterpret_cast<OleGenericFunc>(&fakeLogString)};
  // Only the log callback is bound, so lang stays 0 and dir null, and ofXLTInit has no message to
  // send.
  LoadOleExportFuncsC(empty);
  logged.clear();
  ofXLTInit();
  EXPECT_TRUE(logged.empty());
}

TEST(Latin1, ComparisonsAndClasses) {
  struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},   {"abc", "abd", -1}, {"ab", "abc", -1},       {"b", "A", 1},
      {"\xe9t\xe9", "\xc9T\xc9", 0},           {"\xff", "\xdf", 1},    {"", "", 0},
      {"a", "", 1},
  };
  for (const auto& c : cases) {
    int r = Astrcmp(c.a, c.b);
    // The sign alone is compared, since Astrcmp returns a difference: "\xff" against "\xdf" gives
    // 255 - 223 = 32. A fold that took 255 to 223 would make the two equal.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
  EXPECT_EQ(Astrcmp("ab", "abc"), -'c');  // the end against the character as it stands

  std::vector<const char*> names = {"gamma", "Beta", "alpha", "\xe9t\xe9", "ALPHA2", "delta"};
  // No two names are equal without case, so the result does not depend on how qsort orders equals.
  // "alpha" comes before "ALPHA2" because it ends first, and the accented name is last since its
  // first letter folds to 201.
  std::qsort(names.data(), names.size(), sizeof(const char*), AStrcmpP);
  const char* sorted[] = {"alpha", "ALPHA2", "Beta", "delta", "gamma", "\xe9t\xe9"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(names[i], sorted[i]);

  // The rows sit at the edges: 215 and 247 are no letters, 223 and 255 are letters without a
  // capital 32 places below, and '@' and '[' lie just outside A to Z.
  struct {
    int c;
    int alpha;
    int upper;
  } chars[] = {{'A', 1, 'A'}, {'z', 1, 'Z'}, {'1', 0, '1'}, {192, 1, 192}, {215, 0, 215},
               {223, 1, 223}, {224, 1, 192}, {247, 0, 247}, {254, 1, 222}, {255, 1, 255},
               {'@', 0, '@'}, {'[', 0, '['}};
  for (const auto& c : chars) {
    EXPECT_EQ(Aisalpha(c.c) != 0, c.alpha != 0) << c.c;
    EXPECT_EQ(Atoupper(c.c), c.upper) << c.c;
  }
  EXPECT_EQ(streq("a", "a"), 1);
  EXPECT_EQ(streq("a", "A"), 0);
}

TEST(HomeAndUser, EnvironmentThenPasswordEntry) {
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  // Copied at once, because Agetuser and AGetHomeDir make password lookups of their own that may
  // overwrite the entry pw points to.
  std::string name = pw->pw_name, home = pw->pw_dir;
  EXPECT_EQ(std::string(Agetuser()), name);
  {
    EnvVar h("HOME", "/tmp/home-a");
    EXPECT_STREQ(AGetHomeDir(), "/tmp/home-a");
  }
  EnvVar h("HOME", nullptr);
  {
    EnvVar lower("home", "/tmp/home-b");
    EXPECT_STREQ(AGetHomeDir(), "/tmp/home-b");
  }
  EXPECT_EQ(std::string(AGetHomeDir()), home);
}

TEST(Stops, HostServicesEndTheProcess) {
  char path[64];
  // EXPECT_EXIT runs the statement in a child process and matches the pattern against its standard
  // error, so exit does not end the test program. KvTempFile and KvDeleteTempfile stop here
  // because no service is installed for them.
  EXPECT_EXIT(KvTempFile("zz%%%%", path), testing::ExitedWithCode(1), "^KvTempFile called\n$");
  EXPECT_EXIT(KvTasklessTempFile(nullptr, path), testing::ExitedWithCode(1),
              "^KvTasklessTempFile called\n$");
  EXPECT_EXIT(KvDeleteTempfile("x"), testing::ExitedWithCode(1), "^KvDeleteTempfile called\n$");
  EXPECT_EXIT(KvDeleteTasklessTempfile("x"), testing::ExitedWithCode(1),
              "^KvDeleteTasklessTempfile called\n$");
  EXPECT_EXIT(tempAbort("stopped"), testing::ExitedWithCode(1), "^stopped\n$");
  EXPECT_EXIT(KvStubCalled("WpOpenInset"), testing::ExitedWithCode(1), "^WpOpenInst called\n$");
  EXPECT_EXIT(KvStubCalled("WpFixOutOfDateFields"), testing::ExitedWithCode(1), "^WpFixOutOfDataFields called\n$");
}

// Inside a caller's process the stops hand their message on and end the call only.
struct Stopped {
  // Holds a copy, as the text from KvStubCalled is destroyed while the exception unwinds.
  std::string message;
};
[[noreturn]] void unwind(const char* message) { throw Stopped{message}; }

TEST(Stops, AStopHandlerEndsTheCallNotTheProcess) {
  OfStopHandler = unwind;
  const struct {
    void (*stop)();
    const char* message;
  } rows[] = {{[] { tempAbort("temp"); }, "temp"},
              {[] { taskAbort("task"); }, "task"},
              {[] {
                 char path[8];
                 KvTempFile("x", path);
               },
               "KvTempFile called"}};
  for (const auto& r : rows) {
    try {
      r.stop();
      ADD_FAILURE() << r.message << " returned";
    } catch (const Stopped& s) {
      EXPECT_EQ(r.message, s.message);
    }
  }
  // Without this reset, later tests that expect the process to exit would get an exception
  // instead.
  OfStopHandler = nullptr;
}

TEST(Stops, TaskAbortWritesStandardOutputAndFails) {
  const std::string out = testing::TempDir() + "/taskabort-" + std::to_string(getpid()) + ".out";
  // EXPECT_EXIT sees standard error alone, so the child sends standard output to a file, and "^$"
  // checks that nothing went to standard error. Status 3 sets a failed redirection apart from the
  // expected 1. exit flushes the output before the parent reads the file.
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "w", stdout)) std::exit(3);
        taskAbort("assertion failed");
      },
      testing::ExitedWithCode(1), "^$");
  std::ifstream f(out);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(), "assertion failed\n");
  std::remove(out.c_str());
}

}  // namespace
