// Message translation against glossary files: the file format and its malformed
// forms, tagged and composite lookups, lists and SQL literals, the log of
// untranslated texts, and the binding of the host-callback table.
#include "xlt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a loader can open it at once. Binary mode keeps CR, NUL and control bytes as given.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every test starts from a process that has loaded nothing.
class Xlt : public testing::Test {
protected:
  void SetUp() override {
    // Closing the log leaves Log_Exceptions as it was, so the switch is cleared separately below.
    XltExceptionsLog(0, nullptr, 0);
    LoadGlossary("", 1);
    // LoadGlossary with its replace flag empties the table but does not touch this flag. At 0, XLT
    // and XLT2 hand back their argument without looking.
    TrEnglishTrLocal_Enabled = 0;
    Log_Exceptions = 0;
    save_log = 0;
    TransType = 0;
    aos_Verbose = 0;
    ConvertEscapeSequences = 1;
    // One log per process: ctest runs the tests of this program side by side.
    logPath = testing::TempDir() + "/xlt-log-" + std::to_string(getpid()) + ".txt";
  }
  void TearDown() override { XltExceptionsLog(0, nullptr, 0); }

  // Escapes are converted while the file is being loaded, so a test that changes
  // ConvertEscapeSequences must do so before this call.
  void loadFixture() { ASSERT_EQ(XLTInit(KV_TEST_DATA, "eng"), 1); }
  void openLog() { XltExceptionsLog(1, logPath.c_str(), 0); }
  // Closes the log before reading it. Log_Exceptions stays at 1 afterwards, but with no open
  // stream nothing more is written.
  std::string closeLog() {
    XltExceptionsLog(0, nullptr, 0);
    return readFile(logPath);
  }

  std::string logPath;
};

TEST_F(Xlt, IdentityBeforeAnyGlossary) {
  openLog();
  const char* text = "Hello";
  // EXPECT_EQ on two char pointers compares addresses, so this checks that the caller's own
  // pointer comes back; EXPECT_STREQ is used where only the text matters.
  EXPECT_EQ(XLT(text), text);
  EXPECT_EQ(XLT2("Ctx", text), text);
  EXPECT_EQ(closeLog(), "");
}

TEST_F(Xlt, GlossaryFileForms) {
  loadFixture();
  const std::pair<const char*, const char*> cases[] = {
      {"Hello", "Bonjour"},
      {"Empty", ""},                           // NULL-NULL
      {"CrLf", ""},                            // TAB, CR, LF
      {"Twice", "second"},                     // the later line wins
      {"#Hash", "diese"},                      // # after the leading comments
      {"# first comment line", "# first comment line"},
      {"NoTabLine", "NoTabLine"},
      {"Third", "col2"},                       // third column ignored
      {"Tab\there", "escaped"},                // \t unescaped
      {"Quote\"s", "q\nline"},
      {"Multi\nLine", "deux\nlignes"},         // 0x01 stands for a line feed
      {"Indented", "by control bytes"},        // leading control bytes skipped
      {"Trailing blanks", "kept  "},
      {"Tail", "Tail"},                        // after the last line feed
  };
  for (const auto& [key, translation] : cases) EXPECT_STREQ(XLT(key), translation) << key;
  EXPECT_STREQ(XLT_SEQ("Hello"), "Bonjour");
  EXPECT_STREQ(IXLT("Hello"), "Bonjour");

  // New entries go to the head of their hash chain, so the latest one is found first and hides the
  // older. A null tag stores the bare key, while "Ctx" stores "Ctx|||New".
  LoadStringIntoGlossary(nullptr, "Twice", "third");
  EXPECT_STREQ(XLT("Twice"), "third");
  LoadStringIntoGlossary("Ctx", "New", "Neu");
  EXPECT_STREQ(XLT2("Ctx", "New"), "Neu");
  EXPECT_STREQ(XLT_SEQ2("Ctx", "Normal"), "Normale");
  EXPECT_STREQ(IXLT2("Ctx", "Normal"), "Normale");

  // A later file hides the earlier one; replacing starts over.
  const std::string later = testing::TempDir() + "/later-" + std::to_string(getpid()) + ".eng";
  writeFile(later, "Hello\tSalut\n");
  EXPECT_EQ(AppendGlossary(later.c_str()), 1);
  EXPECT_STREQ(XLT("Hello"), "Salut");
  EXPECT_STREQ(XLT("Third"), "col2");
  EXPECT_EQ(LoadGlossary(later.c_str(), 1), 1);
  EXPECT_STREQ(XLT("Third"), "Third");
  // An empty path returns 0, yet the table has already been emptied by then, so "Hello" misses on
  // the next line.
  EXPECT_EQ(LoadGlossary("", 1), 0);
  EXPECT_STREQ(XLT("Hello"), "Hello");
}

TEST_F(Xlt, EscapesKeptWhenConversionIsOff) {
  ConvertEscapeSequences = 0;
  loadFixture();
  // The key keeps its backslash and "t" as two characters, so only that spelling matches; the one
  // with a real TAB misses.
  EXPECT_STREQ(XLT("Tab\\there"), "escaped");
  EXPECT_STREQ(XLT("Tab\there"), "Tab\there");
  EXPECT_STREQ(XLT("Quote\\\"s"), "q\\nline");
}

TEST_F(Xlt, MissingAndMalformedFiles) {
  const std::string dir = testing::TempDir();
  // The result is 0 because no file could be opened, but the table is marked enabled before the
  // attempt.
  EXPECT_EQ(XLTInit(dir.c_str(), "nyn"), 0);
  EXPECT_EQ(TrEnglishTrLocal_Enabled, 1);
  // 1100 bytes plus the 12 of "/trLocal.eng" make 1112, over the 1028-byte path buffer, so no file
  // is opened.
  EXPECT_EQ(XLTInit(std::string(1100, 'd').c_str(), "eng"), 0);
  EXPECT_EQ(AppendGlossary(dir.c_str()), 0);  // a directory cannot be read

  const std::string huge(100000, 'k');
  // A load returns 1 once the file has been read, even if it yields no entry; only the empty file
  // gives 0 here. The explicit length 11 covers the ten bytes of the literal, including its
  // embedded NUL, plus the terminator, which falls after the last line feed and is ignored. A NUL
  // before the TAB drops that line alone, whereas 0x02 drops its own line and all that follow.
  struct {
    std::string bytes;
    int loaded;
    std::pair<std::string, std::string> lookup;
  } cases[] = {
      {"", 0, {"A", "A"}},
      {"A\tno final newline", 1, {"A", "A"}},
      {std::string("A\0B\tx\nC\ty\n", 11), 1, {"C", "y"}},
      {std::string("A\0B\tx\nC\ty\n", 11), 1, {"A", "A"}},
      {"A\ta\nB\x02\tb\nC\tc\n", 1, {"A", "a"}},
      {"A\ta\nB\x02\tb\nC\tc\n", 1, {"C", "C"}},
      {huge + "\tv\n", 1, {huge, "v"}},
      {"\x01\x02\x03\n\n\n\t\n", 1, {"\n", "\n"}},
      {"\t\n\tx\n", 1, {"", ""}},
      {"K\t\\", 1, {"K", "K"}},
      {"K\tend\\\n", 1, {"K", "end\\"}},
      {"\r\n\r\n#c\tx\nK\tv\r\r\n", 1, {"K", "v"}},
  };
  int i = 0;
  for (const auto& c : cases) {
    // The counter moves on here, so a failure message shows one more than the number in the file
    // name: bad0.eng is reported as 1.
    std::string path = dir + "/bad" + std::to_string(i++) + ".eng";
    writeFile(path, c.bytes);
    LoadGlossary("", 1);
    EXPECT_EQ(LoadGlossary(path.c_str(), 1), c.loaded) << i;
    // The right side is a std::string, so the text is compared and not the address.
    EXPECT_EQ(XLT(c.lookup.first.c_str()), c.lookup.second) << i;
    std::remove(path.c_str());
  }
}

TEST_F(Xlt, TaggedLookupsAndRedirects) {
  loadFixture();
  EXPECT_STREQ(XLT2("Ctx", "Normal"), "Normale");
  EXPECT_STREQ(XLT2("T", "x"), "y");  // T's entry redirects to tag U
  const char* text = "z";
  // XLT2 makes at most 17 lookups, the first plus 16 redirects, and then returns the original text
  // pointer.
  EXPECT_EQ(XLT2("Loop", text), text);  // a cycle ends at the bound
  EXPECT_EQ(XLT2("Ctx", ""), std::string(""));
  // A null tag is treated as empty and gives the key "|||Hello". XLT2 does not fall back to the
  // bare key, so "Bonjour" is not found.
  EXPECT_STREQ(XLT2(nullptr, "Hello"), "Hello");

  // The limit counts both lengths plus 4, for the separator and the terminator: 2000 + 697 + 4 =
  // 2701. A text of 696 bytes would just fit.
  const std::string tag(2000, 't'), longText(697, 'x');
  EXPECT_EQ(XLT2(tag.c_str(), longText.c_str()), longText.c_str());  // 2701 > 2700
  openLog();
  EXPECT_EQ(XLT2(tag.c_str(), longText.c_str()), longText.c_str());
  // Turns the switch off while the file stays open, so the overflow on the next line leaves no
  // trace and the log holds a single overflow line.
  XltExceptionsLogOnly(0);
  EXPECT_EQ(XLT2(tag.c_str(), longText.c_str()), longText.c_str());
  XltExceptionsLogOnly(1);
  EXPECT_STREQ(XLT2("Ctx", "Missing word"), "Missing word");
  EXPECT_EQ(closeLog(), "***XLT2 OVERFLOW*** <TAG>=" + std::string(100, 't') + "\t<STR>=" +
                            std::string(100, 'x') + "\nCtx|||Missing word\n");
}

TEST_F(Xlt, CompositeTexts) {
  const char* composite = "Nothing|||Here";
  // The tag is stripped even when no lookup takes place.
  EXPECT_STREQ(XLT_Complex(composite), "Here");  // translation off
  loadFixture();
  const char* plain = "plain text";
  const char* ending = "ends|||";
  EXPECT_STREQ(XLT_Complex("Composite|||Thing"), "Chose");
  // Offset 10 is the 7 bytes of "Nothing" plus the 3 of the separator; the result points into the
  // argument.
  EXPECT_EQ(XLT_Complex(composite), composite + 10);
  EXPECT_EQ(XLT_Complex(plain), plain);
  // A separator counts only if a byte follows it, so this text has no tag to strip. In "a||||" the
  // fourth bar is that byte and becomes the result.
  EXPECT_EQ(XLT_Complex(ending), ending);
  EXPECT_STREQ(XLT_Complex("a||||"), "|");
  EXPECT_EQ(XLT_Complex(nullptr), nullptr);
  // Stripping never consults the glossary, so the entry that gives "Chose" above plays no part.
  EXPECT_EQ(XLT_Complex_Strip("Composite|||Thing"), std::string("Thing"));
  EXPECT_EQ(XLT_Complex_Strip(ending), ending);
  EXPECT_EQ(XLT_Complex_Strip(nullptr), nullptr);
}

TEST_F(Xlt, ComplexThenSimpleAndTestMode) {
  loadFixture();
  EXPECT_STREQ(TransComplexThenSimple("Ctx", "Normal"), "Normale");
  // "Ctx|||Hello" misses and XLT2 returns the same pointer, which is the signal to try the plain
  // text.
  EXPECT_STREQ(TransComplexThenSimple("Ctx", "Hello"), "Bonjour");
  EXPECT_STREQ(TransComplexThenSimple(nullptr, "Hello"), "Bonjour");
  TransType = 2;
  // Reversal applies only when both lookups hand back the argument. The result lies in a static
  // buffer that the next reversal overwrites.
  EXPECT_STREQ(TransComplexThenSimple("Ctx", "Unknown"), "nwonknU");
  const char* digits = "12 - 3";
  EXPECT_EQ(TransComplexThenSimple("Ctx", digits), digits);
  TransType = 0;

  // The miss under the tag is logged only in verbose mode.
  openLog();
  TransComplexThenSimple("Ctx", "Unknown words");
  // The switch is turned off around the tagged lookup and must be back at 1 for the plain one.
  EXPECT_EQ(Log_Exceptions, 1);
  aos_Verbose = 1;
  TransComplexThenSimple("Ctx", "Other words");
  EXPECT_EQ(closeLog(), "Unknown words\nCtx|||Other words\nOther words\n");
}

TEST_F(Xlt, TranslatedLists) {
  loadFixture();
  const std::string longItem(600, 'L');
  // A byte 0x02 ends an item whatever the separator is. With '\r' as separator a following line
  // feed is copied along, so that it does not become part of the next item. The expected "\x02"
  // "col2" is split because the hex escape would otherwise take in the "c".
  struct {
    std::string list;
    char separator;
    std::string out;
  } cases[] = {
      {"Hello,Third", ',', "Bonjour,col2"},
      {"Hello,", ',', "Bonjour,"},
      {",,Hello", ',', ",,Bonjour"},
      {"Hello\r\nThird", '\r', "Bonjour\r\ncol2"},
      {"Hello\x02Third", ',', "Bonjour\x02" "col2"},
      {"Composite|||Thing;Unknown", ';', "Chose;Unknown"},
      {longItem + ",Hello", ',', longItem + ",Bonjour"},
      {"", ',', ""},
  };
  for (const auto& c : cases) {
    char out[1024];
    // No output size is passed, so the buffer must hold the whole result; the longest here is 600
    // + 8 bytes and a terminator.
    DoTranslateList("Ctx", c.list.c_str(), out, c.separator);
    EXPECT_EQ(std::string(out), c.out) << c.list;
  }
}

TEST_F(Xlt, TranslatedSqlLiterals) {
  loadFixture();
  const std::string longLiteral(600, 'L');
  // Literals are left alone when they start with @, are one of the single letters d, h, q or m,
  // have the shape of "\"a|", or directly follow "form=" in any case. An unclosed literal in
  // tolerant mode cuts the output just before its quote; otherwise the error text with the full
  // statement replaces everything written so far.
  struct {
    std::string statement;
    int tolerant;
    std::string out;
  } cases[] = {
      {"select 'Hello' from t where x='Third'", 0, "select 'Bonjour' from t where x='col2'"},
      {"a='d' b='h' c='@Hello' e='dd'", 0, "a='d' b='h' c='@Hello' e='dd'"},
      {"form='Hello' FoRm='Hello' x='Hello'", 0, "form='Hello' FoRm='Hello' x='Bonjour'"},
      {"it''s 'Hello'", 0, "it''s 'Bonjour'"},
      {"'Hel''lo'", 0, "'Hel''lo'"},
      {"'\"a|Hello'", 0, "'\"a|Hello'"},
      {"'" + longLiteral + "'", 0, "'" + longLiteral + "'"},
      {"x 'Hello", 0, "BAD SQL <x 'Hello>"},
      {"x 'Hello' y 'Third", 1, "x 'Bonjour' y "},
      {"no literals", 0, "no literals"},
  };
  for (const auto& c : cases) {
    char out[1024];
    DoTranslateSQLStatement("Ctx", c.statement.c_str(), out, c.tolerant);
    EXPECT_EQ(std::string(out), c.out) << c.statement;
  }
  openLog();
  char out[64];
  DoTranslateSQLStatement("Ctx", "x 'open", out, 0);
  EXPECT_EQ(closeLog(), "BAD SQL <x 'open>\n");
}

TEST_F(Xlt, LogOfUntranslatedTexts) {
  loadFixture();
  openLog();
  // The first three are never logged: one byte is too short, digits with spaces and hyphens are
  // skipped, and so is a text without letters or digits. "Hello" has a translation.
  for (const char* text : {"a", "12-34 5", "!!! ...", "Hello", "Missing text", "Two\nLines\tTab"})
    XLT(text);
  // Escaping stops at 2799 bytes, and reaching that limit selects the overflow line, which shows
  // only the first 300.
  XLT(std::string(3000, 'w').c_str());
  EXPECT_EQ(closeLog(), "Missing text\nTwo\\nLines\\tTab\n***OVERFLOW*** <STR>=" +
                            std::string(300, 'w') + "\n");

  XltExceptionsLog(1, logPath.c_str(), 1);  // append
  XLT("Appended line");
  EXPECT_EQ(closeLog(), "Missing text\nTwo\\nLines\\tTab\n***OVERFLOW*** <STR>=" +
                            std::string(300, 'w') + "\nAppended line\n");

  // A log that cannot be opened leaves the switch alone and writes nothing.
  Log_Exceptions = 0;
  XltExceptionsLog(1, (testing::TempDir() + "/no/such/dir/log").c_str(), 0);
  EXPECT_EQ(Log_Exceptions, 0);
  EXPECT_EQ(exceptions_FP, nullptr);
}

TEST_F(Xlt, LogSwitchOneLevel) {
  // PushLogOff saves this 1, then PushLogOn saves the 0 left behind, so PopLog restores 0.
  Log_Exceptions = 1;
  EXPECT_EQ(PushLogOff(), 1);
  EXPECT_EQ(Log_Exceptions, 0);
  EXPECT_EQ(PushLogOn(), 0);  // the single saved level is overwritten
  EXPECT_EQ(PopLog(), 0);
  EXPECT_EQ(Log_Exceptions, 0);
}

TEST(XltText, ReverseAndDigits) {
  EXPECT_STREQ(ReverseString("abc"), "cba");
  const char* digits = "12 - 3";
  EXPECT_EQ(ReverseString(digits), digits);
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += char('a' + i % 26);
  // The buffer holds 299 bytes and a terminator, so only the first 299 of 400 are reversed;
  // skipping 400 - 299 = 101 from the back starts at the last of them.
  std::string reversedHead(longText.rbegin() + 101, longText.rend());
  EXPECT_EQ(std::string(ReverseString(longText.c_str())), reversedHead);

  // Only the first 49 bytes are examined: an "x" after 49 digits goes unseen, while after 48 it is
  // the 49th byte and fails. An empty text passes.
  const std::pair<std::string, int> cases[] = {
      {"", 1}, {"123-4 5", 1}, {"12a", 0}, {std::string(49, '1') + "x", 1},
      {std::string(48, '1') + "x", 0}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(string_is_all_digits(text.c_str()), expected) << text;
}

// One distinct function per table position.
template <int N>
void fakeCallback() {}

// The fold over the comma operator assigns entry N the function fakeCallback<N>, counting from 0.
// The names can all be equal because binding goes by position alone.
template <int... N>
void fillTable(ofShlibFuncInfo* table, std::integer_sequence<int, N...>) {
  ((table[N] = ofShlibFuncInfo{"name", &fakeCallback<N>}), ...);
}

TEST(HostCallbacks, BoundByPosition) {
  // Positions counted from 1, spread over the table; a shifted binding shows.
  const std::pair<int, const OleGenericFunc*> bound[] = {
      {1, &OFEXPORT_OleReportError},        {2, &OFEXPORT_OleReportStatus},
      {3, &OFEXPORT_OleLogString},          {7, &OFEXPORT_OleGetUnknownLink},
      {10, &OFEXPORT_OleGetKvLangDir},      {12, &OFEXPORT_OleGetKvLang},
      {15, &OFEXPORT_OleReportStgError},    {16, &OFEXPORT_StgOpenStorage},
      {19, &OFEXPORT_wcstosbs},             {22, &OFEXPORT_MultiByteToWideChar},
      {25, &OFEXPORT_OleGetRuveCustomDir},  {28, &OFEXPORT_OleGetFerriteServerName},
  };
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT];
  fillTable(table, std::make_integer_sequence<int, OF_HOST_CALLBACK_COUNT>());
  // Index 1 is position 2, OleReportStatus, so the loop below expects a null pointer there.
  table[1].func = nullptr;  // a caller may leave any entry out
  LoadOleExportFuncsC(table);
  for (const auto& [position, pointer] : bound) EXPECT_EQ(*pointer, table[position - 1].func) << position;
  // Binding again overwrites every pointer.
  fillTable(table, std::make_integer_sequence<int, OF_HOST_CALLBACK_COUNT>());
  LoadOleExportFuncs(table);
  // The pointer that was null after the first binding now holds the function of index 1.
  EXPECT_EQ(OFEXPORT_OleReportStatus, &fakeCallback<1>);
}

}  // namespace
