// The module's sixteen macro packages as the host holds them, the filters run on
// real files through the suite's programs, and the second switch's codes, the
// diagnostic built-ins and the codes that do nothing on a real document.
#include <gtest/gtest.h>

#include "wpcalltest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvbuiltins.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvvalue.h"
#include "suitedirs.h"
#include "wpbltn.h"
#include "wpcall.h"
#include "wpformats.h"
#include "wpkelfilt.h"

namespace {

using namespace wpcalltest;

// The table is read by position: entry i has to name the package i places after the first one
// installed by the suite, so "wplib" is at offset 0 and "wpfilters" at offset 15. A package that
// is added, dropped or moved needs the same change here and in the loop bounds of the order test.
const char* const kOrder[16] = {"wplib",   "wplib2",   "wp_dlg",  "wp_dlg2",  "wp_dlg3",  "wp_dlg4",
                                "wpspell", "ewptable", "wpattrs", "wprulere", "wpfinder", "wp_eqn",
                                "ewpfield", "wphtml",  "wpxlib",  "wpfilters"};

// The packages installed once for the process; the index of the first of ours.
size_t installed() {
  // The static's initializer runs once, on the first call from whichever test comes first, so
  // tests can run alone or in any order without installing the packages twice. The count taken
  // before the install is the index of the first new package, whatever was there already.
  static const size_t first = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    const size_t before = KelInstalledPackages().size();
    EXPECT_EQ(WPKelInstall(), 0);
    // The filter macros start separate programs, and this setting points them at the directory of
    // the built ones.
    KelSetSysVar("FILTER_DIR", KV_BIN_DIR);
    return before;
  }();
  return first;
}

// A package function called by name: its result or its error.
Outcome callPackage(const char* name, std::vector<KelData> args) {
  // Installing here means a test can call a package function without any setup of its own.
  installed();
  Outcome o;
  const KelPackageMacro* m = KelFindPackageMacro(name);
  if (!m) {
    // Code -1 marks a name that no package registers, before any argument list exists that would
    // need freeing.
    o.code = -1;
    return o;
  }
  KelData list = KvMakeArray(0);
  // The add call hands back the array to go on with, so list is reassigned on each turn. Argument
  // i of the call ends up at index i.
  for (size_t i = 0; i < args.size(); ++i) list = KvAddDataToArray(list, int(i), args[i]);
  KelCallError error;
  // On success the result passes to the caller, who frees it with KvFreeData. On failure the
  // error's path is kept as the detail, which the filter tests compare with the input file's name.
  // The argument list is freed on both ways out.
  if (!KelCallPackageMacro(*m, list, &o.result, &error)) {
    o.code = error.code;
    o.text = error.text;
    o.detail = error.path;
  }
  KvFreeData(list);
  return o;
}

// A value that is not a string, or has no text, becomes an empty string. A wrong result then shows
// up as a failed comparison and not as a std::string built from a null pointer.
std::string textOf(KelData v) {
  const char* s = KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
  return s ? s : "";
}

// Splits on any run of whitespace, so two texts compare equal even if their lines are broken
// differently: "a  b\nc" gives a, b, c. The empty braces are the end-of-stream iterator.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), {}};
}

// A long real text that the machine must have at this path; without it the imports that start from
// it fail.
const std::string kGpl = "/usr/share/common-licenses/GPL-3";

// Looks at the registration from three sides: the packages' positions, the lookup of each native
// by name, and the list of built-in names. The map home gathers function name to package name in
// the first loop, and the later checks read it, so they depend on that loop having run.
TEST(WpPackages, SixteenInOrderAndEveryNativeResolves) {
  const size_t first = installed();
  const auto& p = KelInstalledPackages();
  // This has to stop the test, because the loop below indexes up to first + 15.
  ASSERT_GE(p.size(), first + 16);
  std::map<std::string, std::string> home;
  for (int i = 0; i < 16; ++i) {
    const KelModulePackage& pkg = p[first + size_t(i)];
    EXPECT_STREQ(pkg.name, kOrder[i]);
    // The two tables of a package run in parallel, which is why macros[k] can be compared with
    // natives[k] under one index.
    EXPECT_EQ(pkg.macroCount, pkg.nativeCount) << pkg.name;
    for (int k = 0; k < pkg.nativeCount; ++k) {
      const KelPackageMacro& m = pkg.natives[k];
      EXPECT_STREQ(pkg.macros[k], m.name);
      ASSERT_NE(m.fn, nullptr) << m.name;
      const KelPackageMacro* found = KelFindPackageMacro(m.name);
      ASSERT_NE(found, nullptr) << m.name;
      // The lookup goes by name alone, across the packages, so comparing the function pointers
      // shows that no other entry of the same name is found instead.
      EXPECT_EQ(found->fn, m.fn) << m.name;
      // Each function is defined by one package only.
      EXPECT_TRUE(home.emplace(m.name, pkg.name).second) << m.name << " in " << pkg.name << " and " << home[m.name];
    }
  }
  // Every built-in's name is a native, in the package its prefix gives.
  int n = 0;
  const WpKelName* names = WpKelNames(&n);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(home.count(names[i].name)) << names[i].name;
  const std::pair<const char*, const char*> where[] = {
      {"WP_EQN_SET_ALIGN@", "wplib2"},     {"WP_TEXT_FACE@", "wp_dlg"},     {"WP_CALL$", "wplib2"},
      {"WP_INITIALIZE_DOC$", "wplib"},     {"WPX_READ_FILE@", "wpxlib"},    {"HTMLX_CREATE_INSTANCE@", "wpxlib"},
      {"WP_IMPORT_ASCII@", "wpfilters"},   {"WP_EXPORT_RTF@", "wpfilters"}, {"WP_UNDO@", "wplib2"},
  };
  // For an unknown name, home[name] adds an empty entry, so the comparison fails with a message
  // and nothing is dereferenced.
  for (const auto& [name, package] : where) EXPECT_EQ(home[name], package) << name;
  // The index constants agree with the formats' sizes.
  EXPECT_EQ(wpformat::ST_COUNT, 25);
  EXPECT_EQ(wpformat::VS_COUNT, 15);
  EXPECT_EQ(wpformat::BEAD_THEEND, 98);
  EXPECT_EQ(wpformat::RM_COUNT, 4);
}

// A private temporary directory for the filters' own files.
struct TempDir {
  Dir d;
  // The TMPDIR value to put back. Empty stands for a variable that was not set, and the destructor
  // then unsets it.
  std::string old;
  TempDir() {
    const char* t = std::getenv("TMPDIR");
    old = t ? t : "";
    // The temporaries get a subdirectory of their own, so leftOver() does not count the documents
    // and exports that the tests write one level up. It has to exist before a filter tries to
    // create a file in it.
    std::filesystem::create_directories(d.file("tmp"));
    // The environment is inherited by child processes, so the filter programs see this directory
    // as well as the code in this process.
    setenv("TMPDIR", d.file("tmp").c_str(), 1);
  }
  // The body runs before the members are destroyed, so TMPDIR has stopped naming the directory by
  // the time d goes.
  ~TempDir() {
    if (old.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", old.c_str(), 1);
  }
  size_t leftOver() const {
    return size_t(std::distance(std::filesystem::directory_iterator(d.file("tmp")), {}));
  }
};

TEST(WpFilters, AsciiImportHoldsTheLicenceWordsAndExportsThemBack) {
  TempDir t;
  const std::string doc = t.d.file("gpl.kw"), back = t.d.file("gpl.txt");
  Outcome in = callPackage("WP_IMPORT_ASCII@", {str(kGpl.c_str()), str(doc.c_str()), str("paras")});
  ASSERT_EQ(in.code, 0) << in.text;
  // When an output path is given, the result is that same path.
  EXPECT_EQ(textOf(in.result), doc);
  KvFreeData(in.result);
  Outcome out = callPackage("WP_EXPORT_ASCII@", {str(doc.c_str()), str(back.c_str())});
  ASSERT_EQ(out.code, 0) << out.text;
  KvFreeData(out.result);
  // Words are compared, not bytes, since the trip through a document may break lines and space
  // text differently.
  EXPECT_EQ(words(slurp(back)), words(slurp(kGpl)));
  // The captures of the program's messages are gone.
  EXPECT_EQ(t.leftOver(), 0u);

  // Without an output the document goes to a new owner-only file, handed over.
  Outcome made = callPackage("WP_IMPORT_ASCII@", {str(kGpl.c_str())});
  ASSERT_EQ(made.code, 0) << made.text;
  const std::string path = textOf(made.result);
  KvFreeData(made.result);
  // rfind with position 0 can match only at the start, so this is a "begins with" test: the new
  // file lies in the private temporary directory.
  EXPECT_EQ(path.rfind(t.d.file("tmp/"), 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 3), ".kw");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string written = slurp(path);
  EXPECT_EQ(written.rfind("*BEGIN RIVAD", 0), 0u);
  EXPECT_NE(written.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
  // The filter leaves the file it handed over in place, so the caller has to delete it.
  std::filesystem::remove(path);
}

// The program is first run directly to learn its own message for a missing file. The macro's error
// must then be that message under the heading "Conversion failed.", which keeps the test free of
// the program's exact wording.
TEST(WpFilters, AFailedConversionReportsTheProgramsMessagesAndLeavesNoFiles) {
  TempDir t;
  const std::string missing = t.d.file("no such file.txt");
  const Ran direct = sh(kBin + "/plaindoc " + q(missing) + " " + q(t.d.file("x.kw")) + " -p");
  ASSERT_NE(direct.status, 0);
  std::string message = direct.out;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  ASSERT_FALSE(message.empty());

  const Outcome o = callPackage("WP_IMPORT_ASCII@", {str(missing.c_str())});
  EXPECT_EQ(o.code, 4135);
  EXPECT_EQ(o.text, "Conversion failed.\n" + message);
  EXPECT_EQ(o.detail, missing);
  EXPECT_EQ(t.leftOver(), 0u);

  // A file name with blanks, quotes and shell signs is one argument, never a command.
  const std::string odd = t.d.file("a b'; touch pwned #.txt");
  std::ofstream(odd) << "one two three\n";
  const std::string doc = t.d.file("odd $(x).kw");
  Outcome in = callPackage("WP_IMPORT_ASCII@", {str(odd.c_str()), str(doc.c_str())});
  ASSERT_EQ(in.code, 0) << in.text;
  KvFreeData(in.result);
  EXPECT_TRUE(std::filesystem::exists(doc));
  // In a shell command with plain single quotes, the quote in the name would end the argument,
  // "touch pwned" would run, and # would hide the rest. The file would appear in the working
  // directory of that shell, so both the test's directory and the current one are looked at.
  EXPECT_FALSE(std::filesystem::exists(t.d.file("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// The steps feed each other: the imported licence is the source of the exports, and the XML
// written in the loop is read back after it. An early failure therefore ends the test.
TEST(WpFilters, OtherFormatsThroughThePrograms) {
  TempDir t;
  const std::string doc = t.d.file("gpl.kw");
  Outcome in = callPackage("WP_IMPORT_ASCII@", {str(kGpl.c_str()), str(doc.c_str())});
  ASSERT_EQ(in.code, 0) << in.text;
  KvFreeData(in.result);
  struct Case {
    const char* name;
    const char* out;
    const char* holds;
  };
  const Case cases[] = {
      {"WP_EXPORT_HTML@", "gpl.html", "GNU GENERAL PUBLIC LICENSE"},
      {"WP_EXPORT_XML@", "gpl.xml", "GNU GENERAL PUBLIC LICENSE"},
  };
  for (const Case& c : cases) {
    Outcome o = callPackage(c.name, {str(doc.c_str()), str(t.d.file(c.out).c_str())});
    ASSERT_EQ(o.code, 0) << c.name << ": " << o.text;
    KvFreeData(o.result);
    EXPECT_NE(slurp(t.d.file(c.out)).find(c.holds), std::string::npos) << c.name;
  }
  // XML back into a document keeps the words.
  Outcome x = callPackage("WP_IMPORT_XML@", {str(t.d.file("gpl.xml").c_str()), str(t.d.file("again.kw").c_str())});
  ASSERT_EQ(x.code, 0) << x.text;
  KvFreeData(x.result);
  Outcome a = callPackage("WP_EXPORT_ASCII@", {str(t.d.file("again.kw").c_str()), str(t.d.file("again.txt").c_str())});
  ASSERT_EQ(a.code, 0) << a.text;
  KvFreeData(a.result);
  EXPECT_EQ(words(slurp(t.d.file("again.txt"))), words(slurp(kGpl)));

  // A Word document through the Word filter program.
  const std::string word = std::string(KV_CORPUS) + "/../../programs/rivad/tests/data/msword/letter";
  // The macro passes the program's complaints to this process's stderr. The capture is ended
  // before the ASSERT on the result, since a failed ASSERT returns at once and would leave it
  // running.
  testing::internal::CaptureStderr();
  Outcome w = callPackage("WP_IMPORT_WORD8@", {str((word + ".doc").c_str()), str(t.d.file("letter.kw").c_str())});
  const std::string warned = testing::internal::GetCapturedStderr();
  ASSERT_EQ(w.code, 0) << w.text;
  // What the program complained of while it converted is reported.
  const Ran direct = sh(kBin + "/msworddoc " + q(word + ".doc") + " " + q(t.d.file("direct.kw")) + " 2>&1 >/dev/null");
  // The direct run keeps stderr and drops stdout, so direct.out holds just the complaints. If
  // there are none, no report is asked for; otherwise the heading and the first complaint line
  // must both be in the macro's output.
  if (!direct.out.empty()) {
    EXPECT_NE(warned.find("Errors encountered during Word for Windows import:\n"), std::string::npos) << warned;
    EXPECT_NE(warned.find(direct.out.substr(0, direct.out.find('\n'))), std::string::npos) << warned;
  }
  std::filesystem::remove(t.d.file("direct.kw"));
  KvFreeData(w.result);
  Outcome wt = callPackage("WP_EXPORT_ASCII@", {str(t.d.file("letter.kw").c_str()), str(t.d.file("letter.txt").c_str())});
  ASSERT_EQ(wt.code, 0) << wt.text;
  KvFreeData(wt.result);
  EXPECT_EQ(words(slurp(t.d.file("letter.txt"))), words(slurp(word + ".txt")));

  // A WordPerfect document through the conversion kit's module.
  const std::string wpd = t.d.file("fonts.wpd");
  std::filesystem::copy_file(std::string(KV_CORPUS) + "/wp6/fonts.wpd", wpd);
  // The third argument picks the kit's module by name; a name the kit does not have is answered
  // with KEL_NO_SUCH_FUNCTION, as a later test shows.
  Outcome k = callPackage("WP_IMPORT_KIT@", {str(wpd.c_str()), str(t.d.file("fonts.kw").c_str()), str("fromwp6")});
  ASSERT_EQ(k.code, 0) << k.text;
  KvFreeData(k.result);
  Outcome kt = callPackage("WP_EXPORT_ASCII@", {str(t.d.file("fonts.kw").c_str()), str(t.d.file("fonts.txt").c_str())});
  ASSERT_EQ(kt.code, 0) << kt.text;
  KvFreeData(kt.result);
  // There is no reference text for this document here, so the check is just that some words came
  // through.
  EXPECT_FALSE(words(slurp(t.d.file("fonts.txt"))).empty());
  EXPECT_EQ(t.leftOver(), 0u);
}

// The HTML document object writes an instance's document as HTML: to a buffer and to
// a file, both well-formed enough for an HTML parser and holding the document's
// words; a file that cannot be written fails with the program's message, and no
// temporary stays either way.
TEST(WpHtmlx, AnInstancesDocumentAsHtmlInABufferAndAFile) {
  TempDir t;
  const std::string doc = t.d.file("words.kw");
  // The & and the angle brackets have a meaning of their own in HTML. They come back as plain
  // words only if the export escapes them.
  std::ofstream(t.d.file("words.txt")) << "Alpha beta gamma.\n\nDelta & epsilon <zeta>.\n";
  ASSERT_EQ(sh(kBin + "/plaindoc " + q(t.d.file("words.txt")) + " " + q(doc) + " -p").status, 0);
  // The callback runs while the document is open as an instance. An ASSERT inside it leaves the
  // callback, not the test.
  ASSERT_EQ(probed(doc, [&](WPX* wp) {
    // The package functions are given the instance by its number, not by a pointer.
    const KelData uid = KvMakeIntData(wp->uid);
    Outcome buffer = callPackage("HTMLX_WRITE_BUFFER@", {uid});
    ASSERT_EQ(buffer.code, 0) << buffer.text;
    const std::string html = textOf(buffer.result);
    KvFreeData(buffer.result);
    const std::string fromBuffer = t.d.file("buffer.html"), file = t.d.file("file.html");
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before xmllint reads it.
    std::ofstream(fromBuffer) << html;
    Outcome written = callPackage("HTMLX_WRITE_FILE@", {KvMakeIntData(wp->uid), str(file.c_str())});
    ASSERT_EQ(written.code, 0) << written.text;
    EXPECT_EQ(written.result, KV_NULL);
    for (const std::string& f : {fromBuffer, file}) {
      const Ran lint = sh("xmllint --html --noout " + q(f) + " 2>&1");
      EXPECT_EQ(lint.status, 0) << f << ": " << lint.out;
      // string() joins the text of the body with its entities decoded, so &amp; in the file is
      // compared as &.
      const Ran text = sh("xmllint --html --xpath 'string(/html/body)' " + q(f));
      EXPECT_EQ(words(text.out), (std::vector<std::string>{"Alpha", "beta", "gamma.", "Delta", "&", "epsilon",
                                                           "<zeta>."}))
          << f;
    }
    // The same HTML, but for the time the export stamps in its comment.
    const auto unstamped = [](std::string h) {
      // Cuts from " on " up to the comment's end: "<!--Filtered from a on T-->" becomes
      // "<!--Filtered from a-->". Without such a comment the search starts at npos, finds nothing,
      // and the text stays as it is.
      const size_t at = h.find(" on ", h.find("<!--Filtered from"));
      if (at != std::string::npos) h.erase(at, h.find("-->", at) - at);
      return h;
    };
    EXPECT_EQ(unstamped(slurp(file)), unstamped(html));

    const Outcome bad = callPackage("HTMLX_WRITE_FILE@", {KvMakeIntData(wp->uid), str("/nonexistent/dir/x.html")});
    EXPECT_EQ(bad.code, 4135);
    EXPECT_EQ(bad.text.rfind("Conversion failed.", 0), 0u) << bad.text;
    const Outcome noPath = callPackage("HTMLX_WRITE_FILE@", {KvMakeIntData(wp->uid)});
    EXPECT_EQ(noPath.code, 4135);
    // No instance has the number -7, and the call must answer with an error.
    EXPECT_EQ(callPackage("HTMLX_WRITE_BUFFER@", {KvMakeIntData(-7)}).code, 4135);
    // The task's own undo file is the only one there.
    for (const auto& e : std::filesystem::directory_iterator(t.d.file("tmp")))
      EXPECT_EQ(e.path().extension(), ".und") << e.path();
  }), 0);
}

TEST(WpFilters, ProgramsTheSuiteDoesNotCarryAnswerNoSuchFunction) {
  TempDir t;
  const std::string in = t.d.file("in.txt");
  std::ofstream(in) << "x\n";
  // KV_NULL holds the place of the output path so that the module name stays the third argument.
  // The last name climbs out of a directory to a real program; it must be refused like any unknown
  // module, not run.
  const std::vector<std::pair<const char*, std::vector<KelData>>> cases = {
      {"WP_IMPORT_HTML@", {str(in.c_str())}},
      {"WP_IMPORT_MACWORD@", {str(in.c_str())}},
      {"WP_IMPORT_RTF@", {str(in.c_str())}},
      {"WP_IMPORT_WPF@", {str(in.c_str())}},
      {"HTMLX_READ_FILE@", {str(in.c_str())}},
      {"WP_IMPORT_KIT@", {str(in.c_str()), KV_NULL, str("fromnowhere")}},
      {"WP_IMPORT_KIT@", {str(in.c_str()), KV_NULL, str("../../bin/sh")}},
  };
  for (const auto& [name, args] : cases) {
    const Outcome o = callPackage(name, args);
    EXPECT_EQ(o.code, KEL_NO_SUCH_FUNCTION) << name;
  }
  EXPECT_EQ(t.leftOver(), 0u);
  // This function is registered, so the answer is its own error text that names the replacement
  // and not the "no such function" code.
  const Outcome old = callPackage("WP_STYLE_DLG@", {});
  EXPECT_EQ(old.code, 4135);
  EXPECT_EQ(old.text, "WP_STYLE_DLG@ is obsolete. Use WP_STYLES_DLG@ instead.");
}

// The host program finds the filters beside itself; a failure is its error and status.
TEST(WpFilters, ThroughTheHostProgram) {
  Dir d;
  const std::string doc = gpl(d), in = d.file("words.txt"), out = d.file("words.kw");
  std::ofstream(in) << "alpha beta\ngamma\n";
  // The host program takes a macro's arguments from a file that holds one array: index 0 is the
  // input path and index 1 the output path.
  argFile(d.file("in.kel"), KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, in.c_str()), 1, out.c_str()));
  argFile(d.file("bad.kel"), KvAddStrToArray(KvMakeArray(0), 0, d.file("missing.txt").c_str()));
  Ran r = call(doc, "WP_IMPORT_ASCII@ " + q(d.file("in.kel")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(out), std::string::npos) << r.out;
  EXPECT_NE(sh(kBin + "/plaindoc -o " + q(out) + " " + q(d.file("back.txt"))).status, -1);
  EXPECT_EQ(words(slurp(d.file("back.txt"))), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  Ran bad = call(doc, "WP_IMPORT_ASCII@ " + q(d.file("bad.kel")));
  // The exit status says just that the macro failed. An error number such as 4135 does not fit in
  // the 8 bits of an exit status, so it is looked for in the printed text.
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("error 4135: Conversion failed."), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("missing.txt"), std::string::npos) << bad.out;
}

// ---- the second switch and the diagnostic built-ins ----------------------------------------

struct Before {
  // A snapshot of what a call could disturb: the number of beads, the undo count and the modified
  // flag. It is built just before a call, and same() compares the same instance afterwards; the
  // code passed in serves to label a failure.
  int beads;
  int32_t undo;
  bool modified;
  explicit Before(WPX* wp) : beads(wp->numBeads), undo(wp->undoCount), modified(wp->modified) {}
  void same(WPX* wp, int code) const {
    EXPECT_EQ(wp->numBeads, beads) << code;
    EXPECT_EQ(wp->undoCount, undo) << code;
    EXPECT_EQ(wp->modified, modified) << code;
  }
};

TEST(WpSecondSwitch, CasesDiagnosticsAndCodesThatDoNothing) {
  Dir d;
  const std::string doc = gpl(d);
  const std::string before = slurp(doc);
  ASSERT_EQ(runWp(doc, [&](WPX* wp) {
    // The built-in adds one to its argument: 41 comes back as 42.
    const Outcome plus = doIt(wp, 2356, {KvMakeIntData(41)});
    EXPECT_EQ(plus.code, 0);
    EXPECT_EQ(KvIntFromDataPtr(plus.result), 42);
    KvFreeData(plus.result);

    // The aborter always ends the call, the document untouched.
    for (int i = 0; i < 2; ++i) {
      const Before b(wp);
      // Run with 0 and with 1, to show that the argument's truth value does not decide whether the
      // call is ended.
      const Outcome abort = doIt(wp, 2357, {KvMakeIntData(i)});
      EXPECT_EQ(abort.code, 4135);
      EXPECT_EQ(abort.text, "aborter");
      EXPECT_EQ(abort.detail, "");
      b.same(wp, 2357);
    }

    // Codes that do nothing, unassigned codes and the diagnostics that only log:
    // null, no undo step, nothing changed, whatever the arguments.
    std::vector<int> nothing = {2282, 2292, 2293, 2294, 2295, 2296, 2297, 2280, 2286, 2311, 2312, 2313,
                                2319, 2320, 2328, 2330, 2409, 2421, 2422, 2423};
    for (int c = 2299; c <= 2306; ++c) nothing.push_back(c);
    // The bounds are inclusive. Codes 2510 and 2511, between this range and the next, are left out
    // because they do answer: the remote display test uses them as the page and line built-ins.
    // 2298 is absent as well, since it writes the graphics dump checked below. That makes 48
    // codes, each called with and without arguments.
    for (int c = 2499; c <= 2509; ++c) nothing.push_back(c);
    for (int c = 2512; c <= 2520; ++c) nothing.push_back(c);
    for (int code : nothing)
      for (bool withArgs : {false, true}) {
        std::vector<KelData> args;
        if (withArgs) args = {str("x"), ints({1, 2})};
        const Before b(wp);
        const Outcome o = doIt(wp, code, args);
        EXPECT_EQ(o.code, 0) << code << ": " << o.text;
        EXPECT_EQ(o.result, KV_NULL) << code;
        b.same(wp, code);
        for (KelData a : args) KvFreeData(a);
      }

    // 2282 writes its text and the time of day to the host's log.
    const std::string log = d.file("host.log");
    // The variable is set just around this call, so the log file holds its output and not that of
    // the calls before and after.
    setenv("KVLOG", log.c_str(), 1);
    KelData note = str("checkpoint seven");
    EXPECT_EQ(doIt(wp, 2282, {note}).code, 0);
    KvFreeData(note);
    unsetenv("KVLOG");
    EXPECT_NE(slurp(log).find("checkpoint seven"), std::string::npos);
    EXPECT_NE(slurp(log).find("time "), std::string::npos);

    // The graphics dump goes to the setting's path, else a new file of its own.
    const std::string dump = d.file("dump.gr");
    KelSetSysVar("wpGraphicsDumpFile", dump.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(doIt(wp, 2298).code, 0);
    std::string printed = testing::internal::GetCapturedStdout();
    // The built-in prints the path it wrote, a blank, a 0 and a newline, and the runs below rely
    // on this to learn the name of a file they did not choose.
    EXPECT_EQ(printed, dump + " 0\n");
    EXPECT_GT(std::filesystem::file_size(dump), 0u);
    KelSetSysVar("wpGraphicsDumpFile", "");
    std::string paths[2];
    for (std::string& path : paths) {
      testing::internal::CaptureStdout();
      EXPECT_EQ(doIt(wp, 2298).code, 0);
      printed = testing::internal::GetCapturedStdout();
      // The path is what stands before the first blank; the rest of the line must then be exactly
      // " 0\n".
      path = printed.substr(0, printed.find(' '));
      EXPECT_EQ(printed.substr(path.size()), " 0\n");
      struct stat st {};
      ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_GT(st.st_size, 0);
    }
    // Two runs in a row must not share a name, or the second dump would replace the first.
    EXPECT_NE(paths[0], paths[1]);
    for (const std::string& path : paths) std::filesystem::remove(path);
    EXPECT_FALSE(wp->modified);
  }), 0);
  // Read again after the task has ended, so a save made while closing would be noticed too.
  EXPECT_EQ(slurp(doc), before);
}

}  // namespace
