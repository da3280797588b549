// The search, field, spelling and glossary built-ins on real documents in the word
// processor's task: searching the licence text word by word, with a bold-only
// criterion, replacing every occurrence and reading the result back through the text
// export, spelling over the licence against hunspell's own list, the dictionary list,
// the steps over hidden field parts, the parts of fields and form areas, new insets
// opened in the editors a host registers, and the errors that leave the document as
// it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "edspell.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpcalltest.h"
#include "wplegal.h"
#include "wplink.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpwords.h"
#include "wpevaluators.h"
#include "wpinset.h"
#include "suitedirs.h"
#include "kvlinks.h"
#include "kvmodules.h"

namespace {

using namespace wpcalltest;

const char kHead[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n";
const char kTail[] = "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

// A line with a bold word between plain ones, a form's entry field, a number field
// whose value is misspelled, a table of one cell and a last paragraph.
const std::string kFields = std::string(kHead) +
    "<text \"Plain word and \">\n<text \"word\" bold>\n<text \" again word\">\n<para \"Normal\">\n"
    "<text \"Name: \">\n<start_field fieldType:26>\n<text \"entry n -maxChars 20\">\n<field_value>\n"
    "<text \"old\">\n<end_field>\n<para \"Normal\">\n"
    "<start_field fieldType:3>\n<text \"number\">\n<field_value>\n<text \"sevvven\">\n<end_field>\n<para \"Normal\">\n"
    "<row_start>\n<text \"cell\">\n<para \"Normal\">\n<cell_end lastCellInRow>\n"
    "<text \"After\">\n<para \"Normal\">\n" + kTail;

// The probe on the document once the task is idle; the task's status.
int onDoc(const std::string& doc, const std::function<void(WPX*)>& probe) {
  bool ran = false;
  const int status = runWp(doc, [&](WPX* wp) {
    if (!ran) probe(wp);
    ran = true;
  });
  EXPECT_TRUE(ran);
  return status;
}

std::string put(const Dir& d, const std::string& text) {
  const std::string path = d.file("doc.kw");
  std::ofstream(path) << text;
  return path;
}

// The document as saved (without its variables, which hold the time of saving), and
// as the text export lays it out.
std::string snapshot(WPX* wp, const std::string& path) {
  EXPECT_EQ(WpWriteDocToPath(wp, path.c_str()), 0);
  const std::string s = slurp(path);
  return s.substr(0, s.find("<start_vars>"));
}
std::string exported(const Dir& d, const std::string& doc) {
  const std::string out = d.file("out.txt");
  Ran r = sh("env -u DISPLAY KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost run libwords -B -v " + q(doc) +
             " -A " + q(out));
  EXPECT_EQ(r.status, 0) << r.out;
  return out;
}
int grepCount(const std::string& word, const std::string& file) {
  return std::stoi(sh("grep -ow " + q(word) + " " + q(file) + " | wc -l").out);
}

int beadWithText(WPX* wp, const std::string& text) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_TEXT && EdBeadText(WpBead<EdTextBead>(wp, i)) == text) return i;
  return 0;
}
int nthOfClass(WPX* wp, int cls, int n) {
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == cls && n-- == 0) return i;
  return 0;
}

// How many faults the structure check finds.
int faults(WPX* wp) {
  char** lines = nullptr;
  int count = 0;
  WpCheckDocumentLegality(wp, 0, true, 0, nullptr, &count, &lines);
  WpFreeLegalityLines(wp, lines);
  return count;
}

std::string selectedText(WPX* wp) {
  return edGetRawText(wp, {wp->selStart, wp->selEnd}, true, false);
}

KelData flowRange(WPX* wp) {
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, ints({wp->flowStart + 1, 0}));
  return KvWriteArray(r, 1, ints({wp->flowEnd - 1, 0}));
}

// Every find of 2021 from the start, as [bead, offset] of each match's start.
std::vector<std::pair<int, int>> findAll(WPX* wp, const char* pattern, KelData textCriterion = KV_NULL) {
  std::vector<std::pair<int, int>> found;
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  for (int guard = 0; guard < 10000; ++guard) {
    const Outcome o = doIt(wp, 2021, {str(pattern), KvMakeIntData(1), KV_NULL, textCriterion, KV_NULL});
    EXPECT_EQ(o.code, 0) << o.text;
    if (KvIntFromDataPtr(o.result) == 0) break;
    found.push_back({wp->selStart.bead, wp->selStart.offset});
  }
  return found;
}

KelData boldOnly() { return KvAddIntToArray(KvMakeArray(0), 0, 1); }

TEST(WpSearchBuiltins, FindsEachWordOfTheLicenceInOrder) {
  Dir d;
  const std::string doc = gpl(d);
  const int expected = grepCount("License", exported(d, doc));
  ASSERT_GT(expected, 10);
  ASSERT_EQ(onDoc(doc, [&](WPX* wp) {
    const auto found = findAll(wp, "\\<License\\>");
    EXPECT_EQ(int(found.size()), expected);
    for (size_t i = 1; i < found.size(); ++i) EXPECT_LT(found[i - 1], found[i]) << "in document order";
    // Backwards from the end the same places come in reverse.
    wp->selStart = wp->selEnd = {wp->flowEnd - 1, 0};
    std::vector<std::pair<int, int>> back;
    while (back.size() < found.size() + 1 &&
           KvIntFromDataPtr(doIt(wp, 2022, {str("\\<License\\>"), KvMakeIntData(1)}).result))
      back.push_back({wp->selStart.bead, wp->selStart.offset});
    EXPECT_EQ(std::vector(back.rbegin(), back.rend()), found);
  }), 0);
}

TEST(WpSearchBuiltins, BoldCriterionAndCriteriaThatAreNoArrays) {
  Dir d;
  ASSERT_EQ(onDoc(put(d, kFields), [&](WPX* wp) {
    const int bold = beadWithText(wp, "word");
    EXPECT_EQ(findAll(wp, "word").size(), 3u);
    EXPECT_EQ(findAll(wp, "word", boldOnly()), (std::vector<std::pair<int, int>>{{bold, 0}}));
    // Attribute arguments that are no arrays are no criteria.
    wp->selStart = wp->selEnd = {bold + 1, 0};
    const Outcome o = doIt(wp, 2021, {str("word"), KvMakeIntData(1), KvMakeIntData(5), str("x")});
    EXPECT_EQ(KvIntFromDataPtr(o.result), -1);
    EXPECT_EQ(selectedText(wp), "word");
    EXPECT_EQ(wp->selStart.bead, bold + 1);
    // Replace all with the bold criterion changes only the bold word.
    KelData with = KvAddIntToArray(KvAddStrToArray(KvMakeArray(0), 0, "term"), 1, 0);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2472, {str("word"), KvMakeIntData(1), KV_NULL, boldOnly(), with}).result), -1);
    EXPECT_EQ(findAll(wp, "word").size(), 2u);
    EXPECT_EQ(findAll(wp, "term", boldOnly()).size(), 1u);
    // Nothing to replace answers false and makes no step.
    const int32_t steps = wp->undoCount;
    KelData none = KvAddStrToArray(KvMakeArray(0), 0, "x");
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2472, {str("absent"), KvMakeIntData(1), KV_NULL, KV_NULL, none}).result), 0);
    EXPECT_EQ(wp->undoCount, steps);
  }), 0);
}

TEST(WpSearchBuiltins, ReplaceAllLeavesNoneOfTheWordInTheExportedText) {
  Dir d;
  const std::string doc = gpl(d);
  const std::string before = exported(d, doc);
  const int word = grepCount("program", before), other = grepCount("applet", before);
  ASSERT_GT(word, 10);
  const std::string replaced = d.file("replaced.kw");
  ASSERT_EQ(onDoc(doc, [&](WPX* wp) {
    KelData with = KvAddIntToArray(KvAddStrToArray(KvMakeArray(0), 0, "applet"), 1, 0);
    // Every run of the letters: "programs" becomes "applets", which grep -w counts
    // as neither word.
    const Outcome o = doIt(wp, 2472, {str("program"), KvMakeIntData(1), KV_NULL, KV_NULL, with});
    ASSERT_EQ(o.code, 0) << o.text;
    EXPECT_EQ(KvIntFromDataPtr(o.result), -1);
    snapshot(wp, replaced);
  }), 0);
  const std::string after = exported(d, replaced);
  EXPECT_EQ(grepCount("program", after), 0) << sh("grep -nw program " + q(after)).out;
  EXPECT_EQ(grepCount("applet", after), other + word);
}

// 2154 step by step over the licence with words misspelled on purpose reports what
// hunspell lists, in order.
TEST(WpSpellBuiltins, RangeCheckReportsWhatHunspellLists) {
  std::ifstream in("/usr/share/common-licenses/GPL-3");
  if (!in) GTEST_SKIP() << "no licence text";
  Dir d;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (auto [from, to] : {std::pair{"software", "sofware"}, {"License", "Lisence"}, {"program", "progam"}})
    for (size_t at = 0, n = 0; (at = text.find(from, at)) != std::string::npos && n < 4; at += 9, ++n)
      text.replace(at, std::strlen(from), to);
  const std::string plain = d.file("gpl.txt"), doc = d.file("gpl.kw");
  std::ofstream(plain) << text;
  ASSERT_EQ(sh(kBin + "/plaindoc " + q(plain) + " " + q(doc) + " -p").status, 0);
  std::istringstream listed(sh("hunspell -l -d en_US " + q(plain)).out);
  std::vector<std::string> expected;
  for (std::string w; std::getline(listed, w);) expected.push_back(w);
  ASSERT_GE(expected.size(), 12u);
  ASSERT_EQ(onDoc(doc, [&](WPX* wp) {
    std::vector<std::string> got;
    KelData range = flowRange(wp);
    for (int guard = 0; guard < 1000; ++guard) {
      const Outcome o = doIt(wp, 2154, {range, str(""), KvMakeArray(0)});
      ASSERT_EQ(o.code, 0) << o.text;
      if (KvIntFromArray(o.result, 0) == 0) break;
      got.push_back(selectedText(wp));
      const KelData next = KvArrayElement(o.result, 1);
      if (KvIntFromArray(next, 0) == 0) break;
      KelData rest = KvMakeArray(2);
      rest = KvWriteArray(rest, 0, KvCopyData(next));
      range = KvWriteArray(rest, 1, ints({wp->flowEnd - 1, 0}));
    }
    EXPECT_EQ(got, expected);
  }), 0);
}

TEST(WpSpellBuiltins, ErrorCategoriesAndTheDictionaryList) {
  int mask = -1;
  SpInitErrMask(&mask);
  EXPECT_EQ(mask, 0);
  SpSetErrMaskDigits(&mask, "0101");
  EXPECT_EQ(mask, (1 << 1) | (1 << 3)) << "categories 1 and 3 only";
  Dir d;
  ASSERT_EQ(onDoc(put(d, kFields), [&](WPX* wp) {
    // The misspelled value of the number field counts only with category 16.
    const auto first = [&](const char* digits) {
      const Outcome o = doIt(wp, 2154, {flowRange(wp), str(digits), KV_NULL});
      EXPECT_EQ(o.code, 0) << o.text;
      return KvIntFromArray(o.result, 0) ? selectedText(wp) : std::string();
    };
    const std::string sixteen = "00000000000000001";
    EXPECT_EQ(first(sixteen.c_str()), "sevvven");
    EXPECT_EQ(first("0101"), "");
    // No digits: the profile's categories.
    UPSetByName("kvSpellErrorMask", sixteen.c_str());
    EXPECT_EQ(first(""), "sevvven");
    UPSetByName("kvSpellErrorMask", nullptr);
    EXPECT_EQ(first(""), "");

    const auto names = [&] {
      const Outcome o = doIt(wp, 2163);
      std::vector<std::string> v;
      for (int i = 0; i < KvArraySize(o.result); ++i) v.push_back(KvStrPtrFromArray(o.result, i));
      return v;
    };
    EXPECT_TRUE(names().empty());
    for (int i = 1; i <= 9; ++i) doIt(wp, 2164, {str(("dict" + std::to_string(i)).c_str())});
    doIt(wp, 2164, {str("")});
    const std::vector<std::string> eight{"dict1", "dict2", "dict3", "dict4", "dict5", "dict6", "dict7", "dict8"};
    EXPECT_EQ(names(), eight) << "a ninth name and an empty one are not added";
    doIt(wp, 2165, {str("absent")});
    EXPECT_EQ(names(), eight);
    doIt(wp, 2165, {str("dict3")});
    EXPECT_EQ(names(), (std::vector<std::string>{"dict1", "dict2", "dict4", "dict5", "dict6", "dict7", "dict8"}));
  }), 0);
}

// Field parts, visible steps, form areas and the errors that change nothing.
TEST(WpFieldBuiltins, PartsStepsAreasAndErrors) {
  Dir d;
  ASSERT_EQ(onDoc(put(d, kFields), [&](WPX* wp) {
    wp->undoRecording = true;
    const int entry = nthOfClass(wp, ED_FIELD_START, 0), split = nthOfClass(wp, ED_FIELD_SPLIT, 0),
              end = nthOfClass(wp, ED_FIELD_END, 0);
    const int method = entry + 1, value = beadWithText(wp, "old"), a1 = beadWithText(wp, "cell"),
              plain = beadWithText(wp, "After");
    ASSERT_TRUE(entry && split && end && value && a1 && plain);
    struct Case {
      const char* what;
      bool methodsShown;
      int code, bead, result;
    } cases[] = {
        {"next over a hidden value", true, 2186, value, end + 1},
        {"previous over a hidden value", true, 2187, value, split},
        {"next over a hidden method", false, 2186, method, split + 1},
        {"previous over a hidden method", false, 2187, method, entry},
        {"next of a plain bead", false, 2186, plain, WpNextVisibleBead(wp, plain)},
        {"the field of a value bead", false, 2229, value, entry},
        {"the start of a field end", false, 2230, end, entry},
        {"the split of a field start", false, 2231, entry, split},
        {"the end of a field start", false, 2232, entry, end},
    };
    for (const Case& c : cases) {
      wp->showFieldMethods = c.methodsShown;
      const Outcome o = doIt(wp, c.code, {KvMakeIntData(c.bead)});
      ASSERT_EQ(o.code, 0) << c.what << ": " << o.text;
      EXPECT_EQ(KvIntFromDataPtr(o.result), c.result) << c.what;
    }
    wp->showFieldMethods = false;
    const int lastPara = nthOfClass(wp, ED_PARAGRAPH, 4);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2233).result), lastPara);

    // The compiled words of the entry field's method.
    const Outcome words = doIt(wp, 2217, {KvMakeIntData(entry)});
    ASSERT_EQ(words.code, 0) << words.text;
    ASSERT_GE(KvArraySize(words.result), 2);
    EXPECT_STREQ(KvStrPtrFromArray(words.result, 0), "entry");

    // Form areas: the entry field's value, the cell, and nothing elsewhere.
    const auto area = [&](int bead) {
      const Outcome o = doIt(wp, 2240, {KvMakeIntData(bead)});
      EXPECT_EQ(o.code, 0) << o.text;
      std::vector<int> v{KvIntFromArray(o.result, 0)};
      const KelData r = KvArrayElement(o.result, 1);
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) v.push_back(KvIntFromArray(KvArrayElement(r, i), j));
      return v;
    };
    EXPECT_EQ(area(value), (std::vector<int>{-1, split + 1, 0, end - 1, 3}));
    EXPECT_EQ(area(entry), area(value));
    EXPECT_EQ(area(a1)[0], -1);
    EXPECT_EQ(area(a1)[1], a1);
    EXPECT_EQ(area(plain)[0], 0);
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2241, {KvMakeIntData(1), KvMakeIntData(wp->numBeads - 1)}).result), entry);

    // Errors leave the document as it was.
    const std::string snap = d.file("snap.kw"), before = snapshot(wp, snap);
    const int32_t steps = wp->undoCount;
    wp->selStart = wp->selEnd = {plain, 1};
    const CallCase errors[] = {
        {2230, {KvMakeIntData(entry)}, 4135, "Passed bead not field end", "WP_FIND_MATCHING_FIELD_START@"},
        {2231, {KvMakeIntData(end)}, 4135, "Passed bead not field start", "WP_FIND_MATCHING_FIELD_SPLIT@"},
        {2232, {KvMakeIntData(value)}, 4135, "Passed bead not field start", "WP_FIND_MATCHING_FIELD_END@"},
        {2217, {KvMakeIntData(value)}, 4135, "Passed bead not field start", "WP_GET_FIELD_METHOD@"},
        {2227, {}, 19462, "", ""},
        {2255, {str("no such glossary"), str("x"), KvMakeIntData(1)}, 19464, "", "no such glossary"},
        {2240, {KvMakeIntData(wp->numBeads + 5)}, 19486, "", "WP_GET_RANGE_OF_FORM@"},
        {2186, {KvMakeIntData(-3)}, 19486, "", ""},
        {2241, {KvMakeIntData(1), KvMakeIntData(1 << 30)}, 19486, "", ""},
        {2154, {ints({1, 2})}, 19486, "", ""},
        {2071, {ints({1})}, 19486, "", "WP_NEW_INSET@"},
    };
    for (const CallCase& c : errors) {
      const Outcome o = doIt(wp, c.code, c.args);
      EXPECT_EQ(o.code, c.error) << c.code;
      EXPECT_EQ(o.text, c.text) << c.code;
      EXPECT_EQ(o.detail, c.detail) << c.code;
    }
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2228).result), 0) << "nothing to unfield";
    EXPECT_EQ(wp->undoCount, steps);
    EXPECT_EQ(snapshot(wp, snap), before);

    // A view-only document refuses each guarded code with its name.
    wp->viewOnly = true;
    for (int code : {2049, 2050, 2063, 2064, 2065, 2071, 2227, 2255, 2258, 2259}) {
      const WpKelName* name = WpKelNameOf(code);
      ASSERT_TRUE(name && name->guarded) << code;
      const Outcome o = doIt(wp, code, {str("x"), str("y"), KvMakeIntData(1)});
      EXPECT_EQ(o.code, 19480) << code;
      EXPECT_EQ(o.detail, name->name);
    }
    wp->viewOnly = false;
    EXPECT_EQ(snapshot(wp, snap), before);

    // Evaluating every field, and the selected ones, is one undo step each.
    for (int code : {2258, 2259}) {
      const int32_t was = wp->undoCount;
      const Outcome o = doIt(wp, code);
      EXPECT_EQ(o.code, 0) << code << ": " << o.text;
      EXPECT_EQ(wp->undoCount, was + 1) << code;
    }
    EXPECT_EQ(faults(wp), 0);

    // Unfielding the selected entry field leaves its value as plain text.
    wp->selStart = {entry, 0};
    wp->selEnd = {end, 1};
    EXPECT_EQ(KvIntFromDataPtr(doIt(wp, 2228).result), -1);
    const Outcome u = doIt(wp, 2227);
    EXPECT_EQ(u.code, 0) << u.text;
    EXPECT_EQ(wp->undoCount, steps + 3);
    EXPECT_NE(beadWithText(wp, "old"), 0);
    EXPECT_EQ(faults(wp), 0);
    EXPECT_EQ(nthOfClass(wp, ED_FIELD_START, 1), 0) << "only the number field is left";
  }), 0);
}

// The graphics and sheet editors' inset starters as the host's modules register
// them: each keeps what it was given and answers a task id.
struct Started {
  std::string starter;
  std::vector<std::string> args;
};
std::vector<Started> gStarts;
KelData arr(const std::vector<KelData>& v) {
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < v.size(); ++i) a = KvAddDataToArray(a, int(i), v[i]);
  return a;
}
int keepStart(uintptr_t args, const void* starter) {
  Started s{static_cast<const char*>(starter), {}};
  for (int i = 0; i < KvArraySize(args); ++i) s.args.push_back(KvStrPtrFromArray(args, i));
  gStarts.push_back(s);
  KelRetData = KvMakeIntData(40 + int(gStarts.size()));
  return 0;
}
void installStarters() {
  static const bool done = [] {
    static const char* const names[] = {"GR_START_INSET@", "SS_START_INSET@"};
    static const KelPackageMacro natives[] = {{"GR_START_INSET@", keepStart, "GR_START_INSET@"},
                                              {"SS_START_INSET@", keepStart, "SS_START_INSET@"}};
    KelModulePackage editors{"editors", names, 2};
    editors.natives = natives;
    editors.nativeCount = 2;
    return KelInstallModule(1, &editors) == 0 && WPKelInstall() == 0;
  }();
  ASSERT_TRUE(done);
}

// Inserting a graphics, sheet or described inset makes its object and field in one
// undo step and opens it in its editor, given the object's file and the document;
// the saved document holds the inset. An application the host has no editor for
// keeps the inset and reports that it could not be opened.
TEST(WpInsetBuiltins, InsetsAreInsertedSavedAndOpenedInTheirEditors) {
  installStarters();
  // The module's macros reach the host's registry, as when the host loads it.
  const auto hook = WpFieldMacroHook;
  WpFieldMacroHook = nullptr;
  WpServeDocLinks();
  Dir d;
  const std::string doc = put(d, std::string(kHead) + "<text \"One\">\n<para \"Normal\">\n<text \"Two\">\n"
                                      "<para \"Normal\">\n<text \"Three\">\n<para \"Normal\">\n<text \"Four\">\n"
                                      "<para \"Normal\">\n" + kTail);
  // The host takes a new inset's template from the suite's templates folder: a suite
  // of the test's own, holding the real suite's files and two templates.
  char* const suite = RuveCorvexDir;
  const std::string own = d.file("suite");
  std::filesystem::create_directories(own + "/templates");
  for (const auto& e : std::filesystem::directory_iterator(suite))
    std::filesystem::create_symlink(e.path(), own + "/" + e.path().filename().string());
  for (const char* name : {"inset.kg", "inset.ks"}) std::ofstream(own + "/templates/" + name) << "template\n";
  RuveCorvexDir = const_cast<char*>(own.c_str());
  ASSERT_EQ(onDoc(doc, [&](WPX* wp) {
    wp->undoRecording = true;
    gStarts.clear();
    struct Case {
      int code;
      std::vector<KelData> args;
      const char* at;
      const char* starter;
      int docType;
    } cases[] = {
        {2063, {str(""), KvMakeIntData(0)}, "One", "GR_START_INSET@", 201},
        {2064, {str("")}, "Two", "SS_START_INSET@", 203},
        {2071, {arr({KvMakeIntData(3), KvMakeIntData(203), str(""), str(""), KvMakeIntData(0), KvMakeIntData(0)})},
         "Three", "SS_START_INSET@", 203},
    };
    const std::string snap = d.file("snap.kw");
    int objects = 0, lastField = 0;
    for (Case& c : cases) {
      wp->selStart = wp->selEnd = {beadWithText(wp, c.at), 1};
      const Outcome o = doIt(wp, c.code, c.args);
      ASSERT_EQ(o.code, 0) << c.code << ": " << o.text << " " << o.detail;
      // The new inset's field, just after the text it was inserted at.
      const int field = KvIntFromDataPtr(o.result);
      ASSERT_GT(field, 0) << c.code;
      ASSERT_LT(field, wp->numBeads) << c.code;
      EXPECT_EQ(WpClassOf(wp, field), ED_FIELD_START) << c.code;
      EXPECT_GT(field, lastField) << c.code;
      lastField = field;
      ASSERT_EQ(gStarts.size(), size_t(objects + 1)) << c.code;
      const Started& s = gStarts.back();
      EXPECT_EQ(s.starter, c.starter) << c.code;
      ASSERT_EQ(s.args.size(), 4u) << c.code;
      EXPECT_EQ(slurp(s.args[0]), "template\n") << c.code << ": " << s.args[0];
      EXPECT_EQ(s.args[3], "0") << c.code;
      ++objects;
      const std::string saved = snapshot(wp, snap);
      size_t fields = 0, objectBeads = 0;
      for (size_t at = saved.find("local_inset"); at != std::string::npos; at = saved.find("local_inset", at + 1))
        ++fields;
      for (size_t at = saved.find("<object"); at != std::string::npos; at = saved.find("<object", at + 1))
        ++objectBeads;
      EXPECT_EQ(fields, size_t(objects)) << c.code << "\n" << saved;
      EXPECT_EQ(objectBeads, size_t(objects)) << c.code << "\n" << saved;
      EXPECT_NE(saved.find("docType:" + std::to_string(c.docType)), std::string::npos) << c.code << "\n" << saved;
    }
    // No editor for queries in this host: the inset stays, the error says so.
    const size_t before = gStarts.size();
    const Outcome none = doIt(wp, 2071, {arr({KvMakeIntData(7), KvMakeIntData(211), str(""), str(""),
                                              KvMakeIntData(0), KvMakeIntData(0)})});
    EXPECT_NE(none.code, 0);
    EXPECT_EQ(gStarts.size(), before);
    EXPECT_EQ(faults(wp), 0);
  }), 0);
  KvSetDocLinksService(nullptr);
  WpFieldMacroHook = hook;
  RuveCorvexDir = suite;
}

// By name through kvhost call: the form area of a bead, and a bead past the end.
TEST(WpSearchProgram, FormAreaByName) {
  Dir d;
  const std::string doc = put(d, kFields);
  // Bead 14 is the entry field's value as the reader numbers the document.
  argFile(d.file("bead.kel"), KvAddIntToArray(KvMakeArray(0), 0, 14));
  argFile(d.file("past.kel"), KvAddIntToArray(KvMakeArray(0), 0, 999));
  Ran r = call(doc, "WP_GET_RANGE_OF_FORM@ " + q(d.file("bead.kel")) + " + WP_EVAL_ALL_FIELDS@");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("#-1"), std::string::npos) << r.out;
  Ran e = call(doc, "WP_GET_RANGE_OF_FORM@ " + q(d.file("past.kel")));
  EXPECT_EQ(e.status, 1) << e.out;
  EXPECT_NE(e.out.find("error 19486"), std::string::npos) << e.out;
}

}  // namespace
