// Inset and link fields over real files: linked Dedir documents shown without
// their last section, kept fresh by their modification time and refused when they
// include themselves; web links served by python3's http.server; objects added
// from a PNG that netpbm made and saved back byte for byte; the links service's
// listing, retargeting and localizing (into a new file under its lock); methods
// rebuilt from inset settings; files recognised and deciphered by the host.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "corefixture.h"
#include "docfixture.h"
#include "httpserver.h"
#include "kvdatafile.h"
#include "kvfileinfo.h"
#include "suitedirs.h"
#include "kvlinks.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvtasks.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpfield.h"
#include "wpinset.h"
#include "wpinsetopen.h"
#include "wpinsetval.h"
#include "wpkeldata.h"
#include "wplink.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wpput.h"
#include "wpvars.h"

namespace fs = std::filesystem;

namespace {

// Ends the flow of the documents built here. When such a document is linked, this last section is
// the one that is dropped from the shown value unless the link asks for it with -lastSection.
const std::string kSection = "<section pageWidth:12240 pageHeight:15840>\n";

// Puts a backslash before each quote and backslash, so a method can stand inside a `<text "...">`
// statement. The method link "a.dd" becomes link \"a.dd\" in the file, which is also the form the
// tests search for in written documents.
std::string quoted(const std::string& s) {
  std::string q;
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q;
}

// A field statement with its method and an old value.
std::string field(const std::string& method) {
  // The closing paragraph lies outside the field, so several of these can be joined and each field
  // keeps a paragraph of its own. The value "old" shows up in a comparison if an evaluation did
  // not replace it.
  return "<start_field>\n<text \"" + quoted(method) + "\">\n<field_value>\n<text \"old\">\n<end_field>\n<para \"Normal\">\n";
}

// The host's macros as the tests need them: the application table, the fetch
// over the host's URL fetch, and the task starter, which records its commands.
struct Host {
  // Counts attempts, successful or not, so a test can tell a second fetch from a reused result.
  int fetches = 0;
  std::vector<std::string> commands;
} gHost;

// Types missing here are unknown to the hook: asking for their name fails, and asking for the type
// of an unlisted name gives 0.
const std::map<int, std::string> kAppNames = {{1, "Dedir"}, {2, "Graphics"}, {3, "Sheet"}, {5, "Sound"}, {7, "Query"}};

// Stands in for the host's macro calls. It returns 0 with the answer in result, 1 for a macro it
// does not know, and 5 for a failed fetch. The first argument is read as a number only if it is
// one, otherwise i is 0, so the branches that take a name or path read args[0] themselves.
int hostMacros(WPX*, const char* name, const KelData* args, int count, KelData* result) {
  const std::string n = name;
  const int i = count > 0 && KvIsNumber(args[0]) ? KvIntFromDataPtr(args[0]) : 0;
  if (n == "KV_APP_NAME_FROM_TYPE$") {
    const auto it = kAppNames.find(i);
    // An unknown type gives the same code as an unknown macro, and result stays untouched.
    if (it == kAppNames.end()) return 1;
    *result = KvMakeStrData(int(it->second.size()), it->second.c_str());
  } else if (n == "KV_APP_TYPE_FROM_NAME$") {
    // Stays 0 when no name matches, which the call reports as a normal answer and not as an error.
    int type = 0;
    for (const auto& [t, s] : kAppNames)
      if (s == KvStrPtrFromDataPtr(args[0])) type = t;
    *result = KvMakeIntData(type);
  } else if (n == "KV_APP_ID_FROM_TYPE$") {
    *result = KvMakeIntData(i ? i + 100 : 0);
  } else if (n == "KV_APP_TYPE_FROM_DOC_TYPE@") {
    *result = KvMakeIntData(i == 200 ? 1 : i == 201 || i == 84 ? 2 : i == 203 ? 3 : i == 150 ? 5 : 0);
  } else if (n == "WWW_FETCH_URL@") {
    ++gHost.fetches;
    char got[1026];
    // KvFetchURL picks the file itself and returns its name in got. The rename then moves it to
    // the path the caller asked for, so after a success no second file remains in the temporary
    // directory, which tmpEmpty would notice.
    if (KvFetchURL(KvStrPtrFromDataPtr(args[0]), got, sizeof got) != 0) return 5;
    return std::rename(got, KvStrPtrFromDataPtr(args[1])) == 0 ? 0 : 5;
  } else if (n == "WP_GFX_WRITE_GR_BUFFER$") {
    *result = KvMakeStrData(12, "drawing text");
  } else if (n == "WP_RUN_MACRO$") {
    // Nothing is started: the command is kept for the test to compare, and the fixed answer 7 is
    // what the tests expect back as the task number.
    gHost.commands.push_back(KvStrPtrFromDataPtr(args[0]));
    *result = KvMakeIntData(7);
  } else {
    return 1;
  }
  return 0;
}

// The path reported for the document under test, whichever WPX asks. Relative link names are
// resolved beside it, and a link that leads to this very path counts as the document including
// itself.
std::string gDocPath;
std::string docPath(WPX*) { return gDocPath; }

// Gives each test a scratch directory, the hooks above and access to the top-level fields of the
// loaded document. The hooks are process-wide, so whatever SetUp installs has to be taken out
// again in TearDown or it would reach the tests that follow.
class InsetTest : public CoreTest {
protected:
  std::string dir, tmp;
  void SetUp() override {
    CoreTest::SetUp();
    dir = scratch();
    tmp = dir + "/tmp";
    fs::create_directory(tmp);
    // Temporary files go to a directory of their own, so that tmpEmpty can list leftovers without
    // meeting the documents a test writes into dir.
    setenv("TMPDIR", tmp.c_str(), 1);
    // The record outlives a test, so the counts and commands of the previous one are dropped here.
    gHost = Host{};
    WpFieldMacroHook = hostMacros;
    WpLinkHost.recognizeFile = RecognizeFile;
    WpDocPathHook = docPath;
    gDocPath = dir + "/main.dd";
  }
  void TearDown() override {
    WpFieldMacroHook = nullptr;
    WpLinkHost = WpLinkHostServices{};
    WpDocPathHook = nullptr;
    // Comes before the base TearDown because it still uses wp.
    WpForgetChildSettings(wp);
    unsetenv("TMPDIR");
    CoreTest::TearDown();
  }
  std::string at(const char* name) const { return dir + "/" + name; }
  // A Dedir file of one paragraph of text, ended by the flow's section.
  void dedirFile(const char* name, const std::string& flow) {
    // An existing file is overwritten, which is how a test changes a linked document between two
    // evaluations.
    spit(at(name), doc(flow + kSection));
  }
  // The FIELD_STARTs of the main flow at nesting level 1.
  std::vector<int> fields() {
    // Collects bead indexes in document order, so fields()[k] is the k-th outermost field.
    // Replacing a value can shift the beads behind it, so the tests call this again after a change
    // and don't keep old indexes.
    std::vector<int> out;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START && EdFieldLevel(wp->beads[i]) == 1) out.push_back(i);
    return out;
  }
  // A field runs from its start bead through the method to the split bead, then through the value
  // to the end bead. Both helpers leave the three marker beads out. In the resulting text a
  // paragraph is P, a section S, and a nested field {method:value}.
  std::string value(int f) { return shape(EdSearchForFieldSplit(wp, f) + 1, EdSearchForFieldEnd(wp, f) - 1); }
  std::string method(int f) { return shape(f + 1, EdSearchForFieldSplit(wp, f) - 1); }
  std::string evaluated(int k) {
    int f = fields()[size_t(k)];
    // The evaluation returns where the field stands afterwards, and the value must be read from
    // that index and not from the one passed in.
    f = EdEvaluateField(wp, f);
    return value(f);
  }
  // No temporary file is left but the undo log.
  bool tmpEmpty() const {
    // Files ending in .und are passed over. Anything else, a directory too, makes the answer
    // false.
    for (const auto& e : fs::directory_iterator(tmp))
      if (e.path().extension() != ".und") return false;
    return true;
  }
};

std::string q(const std::string& s) { return "\"" + s + "\""; }

// The text a field shows for a failure that has only a number, for example "missing.dd: Error
// 10254" where ENOENT is 2.
std::string err(const std::string& context, int code) { return context + ": Error " + std::to_string(code); }

// One document holds a link for each outcome: a good file with and without its last section, a
// file that links itself, an empty file, a missing file and the document's own file.
TEST_F(InsetTest, LinkedDedirDocumentsShowTheirFlowAndRefuseToIncludeThemselves) {
  dedirFile("linked.dd", "<text \"Linked words\">\n<para \"Normal\">\n");
  dedirFile("self.dd", field("link \"self.dd\""));
  spit(at("empty.dd"), "");
  // The document is also written to the path docPath reports, so the last link finds a real file
  // there and is refused for its name, not because the file is missing.
  spit(gDocPath, doc(field("link \"linked.dd\"") + field("link \"linked.dd\" -lastSection") +
                     field("link \"self.dd\"") + field("link \"empty.dd\"") + field("link \"missing.dd\"") +
                     field("link \"main.dd\"") + kSection));
  load(slurp(gDocPath));
  EXPECT_EQ(evaluated(0), "Linked wordsP");
  // The same file as before, but the option keeps the closing section, which adds the S.
  EXPECT_EQ(evaluated(1), "Linked wordsPS");
  // The linked file's own link names the same file: the inner one is refused.
  EXPECT_EQ(evaluated(2), "{link \"self.dd\":" + err(at("self.dd"), 19482) + "}P");
  // An empty file shows a message of its own, while the missing one shows a number made of 10252
  // plus the system's errno.
  EXPECT_EQ(evaluated(3), "empty.dd: Empty file");
  EXPECT_EQ(evaluated(4), err("missing.dd", 10252 + ENOENT));
  // The document includes itself directly here, so the whole value is the error. In the case of
  // self.dd the outer link is shown and only the link inside it is refused.
  EXPECT_EQ(evaluated(5), err(gDocPath, 19482));
  EXPECT_TRUE(wp->pollLinks);
  // Reading a Dedir file that is empty or missing directly.
  EdBead** list = nullptr;
  // The direct reader reports emptiness as a code, puts the path in errorContext and leaves list
  // null, so there is nothing to free.
  EXPECT_EQ(WpReadDocToBeads(wp, at("empty.dd").c_str(), false, &list), 4109);
  EXPECT_EQ(std::string(wp->errorContext), at("empty.dd"));
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(problems(), "");
}

TEST_F(InsetTest, ALinkIsReadAgainOnceItsFileChanged) {
  dedirFile("linked.dd", "<text \"First\">\n<para \"Normal\">\n");
  load(doc(field("link \"linked.dd\"") + kSection));
  EXPECT_EQ(evaluated(0), "FirstP");
  std::string path;
  // The answer is 0 while the file's time equals the one stored at the last evaluation, 1 once it
  // differs.
  EXPECT_EQ(WpLinkFileFieldNeedsUpdate(wp, fields()[0], &path), 0);
  dedirFile("linked.dd", "<text \"Second\">\n<para \"Normal\">\n");
  // Two writes within one second could carry the same time, so the file gets a fixed one. It lies
  // far in the past, which shows that any different time makes the link stale, not just a newer
  // one.
  ASSERT_EQ(CommandOutput("touch -d '2001-02-03 04:05:06' '" + at("linked.dd") + "' && echo ok"), "ok\n");
  EXPECT_EQ(WpLinkFileFieldNeedsUpdate(wp, fields()[0], &path), 1);
  EXPECT_EQ(path, at("linked.dd"));
  // Evaluates the stale link and stores the new time with it, so the next question about the field
  // is answered with 0 again.
  WpUpdateAllLinks(wp);
  EXPECT_EQ(value(fields()[0]), "SecondP");
  EXPECT_EQ(WpLinkFileFieldNeedsUpdate(wp, fields()[0], &path), 0);
  // The stored time is the file's modification time in seconds: 978307200 for the start of 2001,
  // 33 days of 86400 seconds and 14706 for 04:05:06 make 981173106. This holds for UTC, so touch
  // has to run with that time zone.
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, fields()[0])->block[0], 981173106);
}

// Follows one address through evaluation, localizing and failure, and checks after each that the
// temporary directory holds no fetched file.
TEST_F(InsetTest, WebLinksAreFetchedIntoTemporaryFilesThatAlwaysGo) {
  fs::create_directory(at("site"));
  dedirFile("site/page.dd", "<text \"Served\">\n<para \"Normal\">\n");
  HttpServer server(at("site"));
  const std::string url = server.url("page.dd");
  load(doc(field("link \"" + url + "\" -docType 200 -appType Dedir") + kSection));
  EXPECT_EQ(evaluated(0), "ServedP");
  EXPECT_EQ(gHost.fetches, 1);
  EXPECT_TRUE(tmpEmpty());
  // Localizing fetches once more and embeds the bytes served.
  ASSERT_EQ(WpLocalizeDocLinks(wp, nullptr), 0);
  // The file of the first evaluation is already gone, so localizing cannot reuse it and has to
  // fetch again.
  EXPECT_EQ(gHost.fetches, 2);
  const int o = WpObjectBeadFromWideName(wp, "object1");
  ASSERT_GT(o, 0);
  auto* object = WpBead<EdObjectBead>(wp, o);
  // The length comes from dataLen and not from a terminator, since an object may hold any bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EdBeadData(object)), object->dataLen), slurp(at("site/page.dd")));
  // The rebuilt method names the object in place of the address and puts the option values in
  // quotes, though the original had them bare.
  EXPECT_EQ(method(fields()[0]), "local_inset \"object1\" -docType \"200\" -appType \"Dedir\" -ssObject");
  EXPECT_TRUE(tmpEmpty());
  // With the server gone the fetch fails and leaves nothing behind.
  server.stop();
  std::string fetched;
  EXPECT_NE(WpFetchURLToTemp(wp, url.c_str(), &fetched), 0);
  // A failed fetch leaves the name empty, so the caller has no file to remove.
  EXPECT_EQ(fetched, "");
  // 5 is the code the fetch macro in hostMacros returned, passed on unchanged.
  EXPECT_EQ(WpKelAddObject(wp, url.c_str(), "web"), 5);
  EXPECT_TRUE(tmpEmpty());
}

TEST_F(InsetTest, ObjectsKeepTheBytesTheyWereGivenAndTheirNames) {
  // The text is a bitmap of three by two dots that pnmtopng turns into a real PNG, so the object
  // holds binary data written by another program.
  ASSERT_EQ(CommandOutput("printf 'P1\\n3 2\\n1 0 1\\n0 1 0\\n' | pnmtopng > '" + at("dots.png") + "' && echo ok"),
            "ok\n");
  load(doc(field("local_inset \"object1\" -picture") + kSection));
  // The field must be compiled before it can be found by the object name it refers to; the rename
  // below relies on that.
  WpCompileAllFields(wp);
  // Well below 12, so that the name object13 further down can only come from the rename having
  // moved the counter.
  wp->objectNameCounter = 5;
  ASSERT_EQ(WpKelAddObject(wp, at("dots.png").c_str(), "object1"), 0);
  // A name in use is refused even for the same file. A missing file, next, gives 10252 plus errno
  // as a link does.
  EXPECT_EQ(WpKelAddObject(wp, at("dots.png").c_str(), "object1"), WP_INSET_ERR_NAME_TAKEN);
  EXPECT_EQ(WpKelAddObject(wp, at("nothing.png").c_str(), "other"), 10252 + ENOENT);
  ASSERT_EQ(WpSaveObject(wp, "object1", at("back.png").c_str()), 0);
  EXPECT_EQ(CommandOutput("cmp '" + at("dots.png") + "' '" + at("back.png") + "' && echo same"), "same\n");
  EXPECT_EQ(WpSaveObject(wp, "none", at("x").c_str()), WP_INSET_ERR_NO_OBJECT);
  // A rename to object12 moves the counter on; the field follows the name.
  EXPECT_EQ(WpKelObjectName(wp, "object1", "object12"), 0);
  // The rename rewrites the whole method from the field's settings, which is why options appear
  // that were not typed. The type is -1 because the field was compiled before the object existed.
  EXPECT_EQ(method(fields()[0]), "local_inset \"object12\" -docType \"-1\" -ssObject -picture");
  EXPECT_EQ(WpBead<EdObjectBead>(wp, WpNewObject(wp, 200, 1, "", "", nullptr, 0))->name, std::string("object13"));
  // A native object's conversion does nothing.
  EXPECT_EQ(WpConvertObject(wp, "object13"), 0);
  int referenced = 0;
  EXPECT_EQ(WpKelObjectIsReferenced(wp, "object12", &referenced), 0);
  // Truth is -1 and falsehood 0 in these results, so a caller should test for non-zero and not for
  // 1.
  EXPECT_EQ(referenced, -1);
  EXPECT_EQ(WpKelObjectIsReferenced(wp, "object13", &referenced), 0);
  EXPECT_EQ(referenced, 0);
  EXPECT_EQ(WpKelObjectIsReferenced(wp, "none", &referenced), WP_INSET_ERR_NO_OBJECT);
  // An object whose working file changed takes it back when its mark is refreshed.
  spit(at("work.dd"), "worked on");
  // The object now has a file outside the document. Refreshing the mark set on its bead reads that
  // file back, and the 9 bytes of "worked on" replace the empty data.
  ASSERT_EQ(WpSetObjectTempFile(wp, "object13", at("work.dd").c_str()), 0);
  WpAddNamedMark(wp, "inset", WpObjectBeadFromWideName(wp, "object13"), 0);
  WpUpdateInsetFromMarkName(wp, "inset");
  WpDeleteNamedMark(wp, "inset");
  // The bead is looked up again by name because the update may have replaced or moved it.
  const auto* worked = WpBead<EdObjectBead>(wp, WpObjectBeadFromWideName(wp, "object13"));
  EXPECT_EQ(worked->dataLen, 9u);
  EXPECT_EQ(lastUndoLabel(wp), "Update Object");
  // Deleting with references kept leaves the field, which then shows an error.
  EXPECT_EQ(WpDeleteObject(wp, "object12", true), 0);
  // Only the object went. The field keeps its method, and its next evaluation fails to find the
  // name.
  ASSERT_EQ(fields().size(), 1u);
  EXPECT_EQ(evaluated(0), err("object12", 19476));
  EXPECT_TRUE(tmpEmpty());
  EXPECT_EQ(problems(), "");
  // Temporary files of the suite's applications take the host's suffixes of their
  // file types; the others fixed ones.
  for (auto [app, sfx] : {std::pair{1, "kw"}, {2, "kg"}, {7, "kq"}, {8, "im"}, {9, "html"}, {11, "obj"}, {12, "obj"}})
    EXPECT_STREQ(WpSfxFromAppType(wp, app), sfx) << app;
  // Here the suffix is chosen by document type, not by application type.
  for (auto [type, sfx] : {std::pair{152, "ka"}, {205, "ks"}, {206, "im"}, {35, "obj"}, {66, "obj"}})
    EXPECT_STREQ(WpSfxFromDocType(wp, type), sfx) << type;
}

// Each case pairs a method as typed with the form rebuilt from its parsed settings. Missing types
// are filled in, a repeated option appears once, a scale of 1.5 is written as 1.500000, and
// options without a setting of their own, such as -odd and -type, are carried along at the end.
TEST_F(InsetTest, MethodsAreRebuiltFromTheSettings) {
  struct Case {
    std::string method, rebuilt;
  } cases[] = {
      {"local_inset \"g\" -picture -xoffset 5",
       "local_inset \"g\" -docType \"201\" -appType \"Graphics\" -ssObject -picture -xoffset \"5\""},
      // A picture by its object's type, with no option saying so.
      {"local_inset \"g\" -clipMode clipToFit -clipMode clipToFit",
       "local_inset \"g\" -docType \"201\" -appType \"Graphics\" -ssObject -clipMode clipToFit -picture"},
      {"link \"a.gif\" -type GR", "link \"a.gif\" -docType \"66\" -appType \"Graphics\" -ssObject -picture -type \"GR\""},
      {"link \"x.dd\" -xscale 1.5 -view \"V\" -ssView -cvt \"C\\\"; rm\" -odd",
       "link \"x.dd\" -docType \"-1\" -cvt \"C\\\"; rm\" -view \"V\" -ssView -xscale \"1.500000\" -odd"},
  };
  std::string flow;
  for (const Case& c : cases) flow += field(c.method);
  load(doc(flow + field("link \" \" -htmlImg old.gif -xoffset 3") + kSection));
  // An object of type 201 for application 2 is what supplies the types and the -picture option
  // that the methods naming "g" lack.
  WpCreateNewObjectBead(wp, "g", 201, 2, 0, nullptr);
  for (size_t k = 0; k < std::size(cases); ++k) {
    // Compiling fills the settings from the text of the method. Without it there would be nothing
    // to rebuild from.
    const int f = EdCompileField(wp, fields()[k]);
    char* m = WpMethodForInset(wp, f, 0, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::string(m), cases[k].rebuilt) << cases[k].method;
    // The caller owns the returned text, which belongs to the task of the document and must be
    // freed with it.
    TaskFree(wp->task, m);
  }
  // A blank link name keeps a new name for its HTML image instead.
  {
    const int html = EdCompileField(wp, fields()[4]);
    // The last argument replaces the image name, old.gif becoming new.gif, while the blank link
    // name and the offset stay.
    char* m = WpMethodForInset(wp, html, 0, "new.gif");
    ASSERT_TRUE(m);
    EXPECT_EQ(std::string(m), "link \" \" -docType \"-1\" -ssObject -htmlImg \"new.gif\" -xoffset \"3\"");
    TaskFree(wp->task, m);
  }
  // A new name goes in quotes with its quote escaped, and stays one argument.
  int f = WpUpdateInsetFieldMethod(wp, fields()[0], "a \"b\" -app x");
  EXPECT_EQ(std::string(EdFieldArg(WpBead<EdFieldStartBead>(wp, f), 1)), "a \"b\" -app x");
  // Had the name been pasted in without escaping, the "-app x" inside it would have been read as
  // an option and appName would be x.
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, f)->inset.appName, std::string(""));
  EXPECT_EQ(lastUndoLabel(wp), "Update Method");
}

TEST_F(InsetTest, ClipboardInsetRecordsBecomeFieldsWithTheirScales) {
  load(doc("<para \"Normal\">\n" + kSection));
  // Only the slots this test needs are filled, the rest of the twelve stay unset. Each call
  // returns the array to go on with, so the result has to be assigned back every time.
  KelData r = KvMakeArray(12);
  r = KvAddStrToArray(r, 0, "embedded");
  r = KvAddIntToArray(r, 1, 201);
  // A percentage: 150 comes out as 1.500000 for both the horizontal and the vertical scale.
  r = KvAddIntToArray(r, 6, 150);
  r = KvAddBoolToArray(r, 9, 1);
  r = KvAddStrToArray(r, 11, "picture bytes");
  // Start and end are equal, so the paste inserts at this place and replaces nothing.
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  WpPasteClipboardInset(wp, r);
  KvFreeData(r);
  ASSERT_EQ(fields().size(), 1u);
  EXPECT_EQ(method(fields()[0]), "local_inset \"object1\" -docType \"201\" -appType \"Graphics\" "
                                 "-xscale \"1.500000\" -yscale \"1.500000\" -proportional -picture");
  const int o = WpObjectBeadFromWideName(wp, "object1");
  ASSERT_GT(o, 0);
  EXPECT_EQ(WpBead<EdObjectBead>(wp, o)->dataLen, 13u);
  EXPECT_EQ(problems(), "");
}

// Takes a chain of two links, outer.dd which links inner.dd, through listing, retargeting by
// record and by offset, and finally localizing.
TEST_F(InsetTest, TheLinksServiceListsRetargetsAndLocalizes) {
  dedirFile("inner.dd", "<text \"Inner\">\n<para \"Normal\">\n");
  dedirFile("outer.dd", field("link \"inner.dd\""));
  dedirFile("other.dd", "<text \"Other\">\n<para \"Normal\">\n");
  load(doc(field("link \"outer.dd\"") + kSection));
  EXPECT_EQ(evaluated(0), "{link \"inner.dd\":InnerP}P");
  // One link at the top; the nested one is the linked document's.
  WpDocLinksInfo* info = WpNewDocLinksInfo();
  ASSERT_EQ(WpGetDocLinksInfo(wp, info), 0);
  // The listing counts the outer link alone and hangs the other under nested, whereas
  // WpCountLinkFields below counts both fields that stand in the document.
  ASSERT_EQ(info->linkCount, 1);
  EXPECT_EQ(std::string(info->links[0].name), "outer.dd");
  ASSERT_TRUE(info->links[0].nested);
  ASSERT_EQ(info->links[0].nested->linkCount, 1);
  EXPECT_EQ(std::string(info->links[0].nested->links[0].name), "inner.dd");
  KelData change = KvAddStrToArray(KvMakeArray(6), 0, "other.dd");
  EXPECT_EQ(WpCountLinkFields(wp), 2);
  // Offsets start at 0, so with two link fields 2 is the first one out of range.
  EXPECT_EQ(WpKelChangeLinkInfo(wp, 2, change), 1);
  EXPECT_EQ(std::string(wp->errorText), "Invalid link list offset");
  // The error text stays with the document until it is cleared and would otherwise be mistaken for
  // one of a later step.
  WpClearError(wp);
  // Retargeting through the record, then writing the document.
  WpCopyBounded(info->links[0].name, sizeof info->links[0].name, "other.dd");
  // The nested record describes outer.dd, which is no longer the target. It is freed and its
  // pointer set to null, so that freeing info at the end does not free it a second time.
  WpFreeDocLinksInfo(info->links[0].nested);
  info->links[0].nested = nullptr;
  ASSERT_EQ(WpChangeDocLinksInfo(wp, info), 0);
  ASSERT_EQ(WpWriteDocToPath(wp, gDocPath.c_str()), 0);
  // The method stands inside a quoted text statement in the file, so its own quotes are preceded
  // by backslashes there.
  EXPECT_NE(slurp(gDocPath).find("link \\\"other.dd\\\""), std::string::npos);
  EXPECT_EQ(evaluated(0), "OtherP");
  EXPECT_EQ(WpKelChangeLinkInfo(wp, 0, change), 0);
  KvFreeData(change);
  WpFreeDocLinksInfo(info);
  // Localizing makes the link an object holding the file's bytes.
  ASSERT_EQ(WpLocalizeDocLinks(wp, nullptr), 0);
  const int o = WpObjectBeadFromWideName(wp, "object1");
  ASSERT_GT(o, 0);
  auto* object = WpBead<EdObjectBead>(wp, o);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EdBeadData(object)), object->dataLen), slurp(at("other.dd")));
  // The field is now a local inset. It no longer counts as a link, and its value is read from the
  // object.
  EXPECT_EQ(WpCountLinkFields(wp), 0);
  EXPECT_EQ(evaluated(0), "OtherP");
  EXPECT_TRUE(tmpEmpty());
}

// The five fields cover the ways an application is chosen: a macro ending in _INSET@, another
// macro, the same for a linked file, no macro at all, and a macro the security hook forbids.
TEST_F(InsetTest, InsetsOpenInTheirApplicationsAndTakeTheirChangesBack) {
  load(doc(field("local_inset \"object1\" -app \"Edit_INSET@\"") + field("local_inset \"object1\" -app \"plain@\"") +
           field("link \"we\\\"ird.dd\" -app \"plain@\"") + field("local_inset \"object1\"") +
           field("local_inset \"object1\" -app \"Bad\"") + kSection));
  WpCompileAllFields(wp);
  WpCreateNewObjectBead(wp, "object1", 201, 2, 3, "abc");
  auto* security = WpMacroSecurityForbiddenHook;
  // Forbids the name "Bad" alone. The hook before it was saved and is put back after the last
  // open.
  WpMacroSecurityForbiddenHook = [](const char* name) { return int(std::strcmp(name, "Bad") == 0); };
  int task = 0;
  // The position one past the field's start lies inside the field. Opening several fields of one
  // object succeeds here because nothing has yet signalled that the file is open.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(WpOpenInset(wp, fields()[size_t(k)] + 1, &task), 0) << k;
    EXPECT_EQ(task, 7);
  }
  EXPECT_EQ(WpOpenInset(wp, fields()[4] + 1, &task), WP_FLD_ERR_FORBIDDEN);
  WpMacroSecurityForbiddenHook = security;
  // The refused macro never reached the host, so four commands are there and not five.
  ASSERT_EQ(gHost.commands.size(), 4u);
  const int o = WpObjectBeadFromWideName(wp, "object1");
  // Copied into a string, since the name in the bead is cleared when the file is closed and the
  // test still needs it then.
  const std::string work = WpBead<EdObjectBead>(wp, o)->workingFile;
  EXPECT_EQ(work.rfind(tmp + "/wp", 0), 0u);
  EXPECT_EQ(slurp(work), "abc");
  const std::string title = q("main.dd->object1");
  // A macro ending in _INSET@ gets the working file, the document's path, a title and 0. An
  // ordinary macro, next, gets the object's name, the working file and the index of the field.
  // Without a macro the host's starter gets the application type, here 2.
  EXPECT_EQ(gHost.commands[0], "\"Edit_INSET@\" \"" + work + "\" \"" + gDocPath + "\" " + title + " 0");
  EXPECT_EQ(gHost.commands[1], "\"plain@\" \"object1\" \"" + work + "\" " + std::to_string(fields()[1]));
  EXPECT_EQ(gHost.commands[3], "WP_INSTANCE_APP$ \"" + work + "\" 2 \"" + gDocPath + "\" " + title + " 0");
  // The quote in the linked name stays inside one argument of the command.
  const int probe = fields()[2];
  // The field parser splits the command into arguments, with this field used as scratch space. Its
  // compiled arguments are overwritten, so they no longer reflect its method.
  EdCompileWFieldStr(wp, probe, gHost.commands[2].c_str(), nullptr);
  const auto* split = WpBead<EdFieldStartBead>(wp, probe);
  ASSERT_EQ(split->numArgs, 4);
  EXPECT_EQ(std::string(EdFieldArg(split, 1)), "we\"ird.dd");
  // Opened by its application: a second open is refused until it is closed.
  WpSignalInsetFromFilename(wp, work.c_str(), WP_FILE_OPENED);
  // The field opened is another one than those before it, but it shows the same object, and the
  // opened signal applies to the object's file.
  EXPECT_EQ(WpOpenInset(wp, fields()[3] + 1, &task), WP_INSET_ERR_IN_USE);
  spit(work, "new bytes");
  // Each write is taken into the object at once, before the application closes the file.
  WpSignalInsetFromFilename(wp, work.c_str(), WP_FILE_WRITTEN);
  auto* object = WpBead<EdObjectBead>(wp, o);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EdBeadData(object)), object->dataLen), "new bytes");
  // Closing removes the working file, clears its name in the object and takes the in-use flag off
  // the field, so the inset can be opened again.
  WpSignalInsetFromFilename(wp, work.c_str(), WP_FILE_CLOSED);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_EQ(WpBead<EdObjectBead>(wp, o)->workingFile[0], 0);
  EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, fields()[3])->fieldFlags2 & ED_FLD2_IN_USE);
  EXPECT_EQ(lastUndoLabel(wp), "Update Inset");
  EXPECT_TRUE(tmpEmpty());
}

// Builds a macro array of texts that the caller must free or hand over to another array.
KelData textArray(std::vector<std::string> items) {
  KelData a = KvMakeArray(int(items.size()));
  for (size_t k = 0; k < items.size(); ++k) a = KvAddStrToArray(a, int(k), items[k].c_str());
  return a;
}

// A macro table: rows of texts and a description [[heading], columns] (arrays
// added to arrays are taken over).
KelData table(std::vector<std::vector<std::string>> rows, bool heading, KelData columns) {
  // The columns passed in belong to the table afterwards. Freeing the table frees all of it, so
  // the caller must not free columns itself.
  KelData r = KvMakeArray(int(rows.size()));
  for (size_t k = 0; k < rows.size(); ++k) {
    KelData row = textArray(rows[k]);
    r = KvAddArrayToArray(r, int(k), row);
  }
  KelData desc = KvAddArrayToArray(KvMakeArray(2), 0, KvAddBoolToArray(KvMakeArray(1), 0, heading));
  desc = KvAddArrayToArray(desc, 1, columns);
  KelData t = KvAddArrayToArray(KvMakeArray(2), 0, r);
  t = KvAddArrayToArray(t, 1, desc);
  return t;
}

// A column [heading, width, -, attributes, formatted heading].
KelData column(const char* heading, int pixels, KelData attrs, bool formatHeading) {
  // The fifth slot is made only when the heading is to be formatted, so that a plain column ends
  // after its attributes. The third slot is left unset.
  KelData c = KvAddStrToArray(KvMakeArray(formatHeading ? 5 : 4), 0, heading);
  c = KvAddIntToArray(c, 1, pixels);
  if (attrs) c = KvAddArrayToArray(c, 3, attrs);
  if (formatHeading) c = KvAddBoolToArray(c, 4, 1);
  return c;
}

// Turns macro tables into bead lists and compares a drawn form of each: [ opens a row, P ends a
// paragraph, | ends a cell and ] ends the last cell of a row.
TEST_F(InsetTest, MacroTablesBecomeRowsWithTheirCellFormats) {
  load(doc("<para \"Normal\">\n" + kSection));
  // The attributes are [2, "", 0, true]. The 2 comes back as the justification and the true as
  // bold in the checks on the "formats" case.
  KelData centredBold = KvAddBoolToArray(KvAddIntToArray(KvAddIntToArray(KvAddStrToArray(KvMakeArray(4), 1, ""), 0, 2), 2, 0), 3, 1);
  struct Case {
    const char* what;
    KelData table;
    std::string shape;
    // The width of the first cell. A column width of 75 gives 1000, a width of 10 gives 134, and a
    // table without widths gets 1333.
    int32_t firstWidth;
  } cases[] = {
      {"heading without columns", table({{"a", "", "c"}}, true, KvMakeArray(0)), "[aP|P|cP]", 1333},
      {"heading and widths", table({{"x", "y"}}, true, KvAddArrayToArray(KvMakeArray(1), 0, column("H", 75, KV_NULL, false))),
       "[HP]" "[xP|yP]", 1000},
      {"no description", KvAddArrayToArray(KvMakeArray(1), 0, KvAddArrayToArray(KvMakeArray(1), 0, textArray({"only"}))),
       "[onlyP]", 1333},
      {"formats", table({{"b"}}, false, KvAddArrayToArray(KvMakeArray(1), 0, column("H", 10, centredBold, true))),
       "[bP]", 134},
  };
  // A heading row appears only if the heading flag is set and columns are described: "H" shows in
  // the second case but not in "formats", where the flag is off, nor does the first case get an
  // extra row.
  for (const Case& c : cases) {
    EdBead** list = WpBeadsFromKELTable(wp, c.table);
    std::string got;
    // The list ends with a null pointer. An empty cell has no text bead, so it adds just its P.
    for (int i = 0; list[i]; ++i) {
      const int cls = list[i]->beadClass;
      got += cls == ED_TEXT ? EdBeadText(static_cast<EdTextBead*>(list[i])) : cls == ED_PARAGRAPH ? "P"
             : cls == ED_ROW_START ? "[" : cls == ED_CELL_END && (static_cast<EdCellEndBead*>(list[i])->cellFlags & ED_CELL_LASTINROW) ? "]" : "|";
    }
    EXPECT_EQ(got, c.shape) << c.what;
    // Stops after the first cell end, as only that cell has a width to compare.
    for (int i = 0; list[i]; ++i)
      if (list[i]->beadClass == ED_CELL_END) {
        EXPECT_EQ(static_cast<EdCellEndBead*>(list[i])->attrs->width, c.firstWidth) << c.what;
        break;
      }
    if (std::string(c.what) == "formats") {
      // The drawn form "[bP]" fixes the positions: bead 0 is the row start, 1 the text and 2 the
      // paragraph.
      const auto* t = static_cast<EdTextBead*>(list[1]);
      // Comparing the whole mask shows that bold is the only text attribute set, and that the
      // empty name and the 0 in the list set none.
      EXPECT_EQ(t->attrs->text.textMask, WP_TM_BOLD);
      EXPECT_TRUE(t->attrs->text.v.textFlags & WP_TF_BOLD);
      const auto* p = static_cast<EdParagraphBead*>(list[2]);
      EXPECT_EQ(p->attrs->para.paraMask, uint32_t(WP_PM_JUSTIFY));
      // The justification is a small number stored in the flags from bit 3 on, so the value 2
      // reads as 2 shifted left by 3.
      EXPECT_EQ(p->attrs->para.v.paraFlags & WP_PF_JUSTIFY, 2u << 3);
    }
    WpFreeValueList(wp, list, true);
    KvFreeData(c.table);
  }
  // Pasted at the cursor, a table is one row more of the document.
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  KelData t = table({{"p", "q"}}, false, KvMakeArray(0));
  WpPasteKELTable(wp, t);
  // The paste does not take the table over; the caller still frees it.
  KvFreeData(t);
  EXPECT_EQ(flow().substr(0, 7), "[pP|qP]");
  EXPECT_EQ(problems(), "");
}

// Counts the queries that reach the host. One stopped by the security hook or lacking data does
// not add to it.
int gQueries = 0;
// Answers the query macro and hands every other name to hostMacros. The query text is read from
// the file named in the first argument, and comes back as the first cell of a one-row table.
int queryHost(WPX* wp, const char* name, const KelData* args, int count, KelData* result) {
  if (std::string(name) != "dbase_get_data_from_file@") return hostMacros(wp, name, args, count, result);
  ++gQueries;
  KelData q = KvReadKelFile(KvStrPtrFromDataPtr(args[0]));
  const std::string asked = KvIsString(q) ? KvStrPtrFromDataPtr(q) : "";
  KvFreeData(q);
  if (asked == "fail") {
    *result = textArray({"no such table", "orders"});
    // With an error code the result is [message, context] and not a table. The field shows it as
    // "orders: no such table", the context first.
    return 7;
  }
  *result = table({{asked, "2"}}, false, KvMakeArray(0));
  return 0;
}

TEST_F(InsetTest, QueryDataRunsWhenDocumentContentMayRunIt) {
  load(doc(field("local_inset \"q1\"") + field("local_inset \"q2\"") + field("local_inset \"q3\"") + kSection));
  // Stores a query in its written form as an object of type 211 for application 7. An empty query
  // gets length 0, so that object has no data at all.
  auto object = [&](const char* name, const char* query) {
    char* text = nullptr;
    int length = 0;
    KelData v = KvMakeStrData(int(std::strlen(query)), query);
    KelWriteDataToBuf(v, &text, &length);
    WpCreateNewObjectBead(wp, name, 211, 7, query[0] ? length : 0, text);
    // The text lies in the shared write buffer, so the buffer may go only after the object has
    // been made from it.
    KelDestroyDataBuf();
    KvFreeData(v);
  };
  object("q1", "sales");
  object("q2", "fail");
  object("q3", "");
  WpFieldMacroHook = queryHost;
  auto* security = WpMacroSecurityForbiddenHook;
  WpMacroSecurityForbiddenHook = [](const char*) { return 0; };
  EXPECT_EQ(evaluated(0), "[salesP|2P]");
  EXPECT_EQ(evaluated(1), "orders: no such table");
  EXPECT_EQ(evaluated(2), "#4");  // no data yet: the built-in picture
  // The same field that worked before now fails, and the count of 2 below shows that the macro was
  // not called for it.
  WpMacroSecurityForbiddenHook = [](const char*) { return 1; };
  EXPECT_EQ(evaluated(0), "ERROR: Error 19489");
  WpMacroSecurityForbiddenHook = security;
  EXPECT_EQ(gQueries, 2);
  EXPECT_TRUE(tmpEmpty());
}

TEST_F(InsetTest, SpreadsheetsAndSoundsHaveTheirOwnValues) {
  // The spreadsheet conversion program: a stand-in that knows no view "Nope".
  spit(at("sheet2doc"), "#!/bin/sh\nfor a; do case $a in -VNope) exit 167;; -w*) out=${a#-w};; esac; done\n"
                        "printf '%s' '" + doc("<text \"Cells\">\n<para \"Normal\">\n" + kSection) + "' > \"$out\"\n");
  // The script has to be executable to be run. It takes its output path from the -w argument and
  // leaves with 167, before writing anything, when it meets -VNope.
  chmod(at("sheet2doc").c_str(), 0700);
  spit(at("book.ss"), "sheet bytes");
  // The program path is process-wide, so it is set back to null at the end of the test. The runner
  // set next goes with the reset of WpLinkHost in TearDown.
  KvSetProgramPath(112, at("sheet2doc").c_str());
  WpLinkHost.runProgram = ACpproc;
  load(doc(field("link \"book.ss\" -docType 203 -appType Sheet") + field("link \"book.ss\" -docType 203 -appType Sheet -view Nope") +
           field("local_inset \"snd\" -comment \"Hello there\"") + kSection));
  WpCreateNewObjectBead(wp, "snd", 150, 5, 4, "RIFF");
  EXPECT_EQ(evaluated(0), "CellsP");
  // The exit code 167 is turned into this message, with the name of the view in front.
  EXPECT_EQ(evaluated(1), "Nope: No such Chart, View or Range in SS doc");
  EXPECT_EQ(evaluated(2), "#4Hello there");
  KvSetProgramPath(112, nullptr);
  EXPECT_TRUE(tmpEmpty());
}

// Starts from a text marked as revision 439 with two old pictures, one inside a link field and one
// standing loose. After the conversion both are link fields with full methods.
TEST_F(InsetTest, DocumentsOfOlderRevisionsGetTheirInsetsInTheCurrentForm) {
  std::string text = doc("<start_field>\n<text \"link \\\"pic.gif\\\"\">\n<field_value>\n"
                         "<picture \"pic.gif\" appId:0 clipMode:0>\n<end_field>\n<para \"Normal\">\n"
                         "<picture \"loose.gif\" appId:102 clipMode:0>\n<para \"Normal\">\n" + kSection);
  // The helper writes the current version, so it is replaced by one of the same 11 characters. If
  // the text were not found, replace would throw and end the test here.
  text.replace(text.find("VERSION=500"), 11, "VERSION=439");
  // The first bytes of a GIF are enough, as the file is only recognised and never drawn.
  spit(at("pic.gif"), "GIF89a");
  spit(at("loose.gif"), "GIF89a");
  load(text);
  WpCompileAllFields(wp);
  ASSERT_EQ(WpFixInsetsAndObjects(wp, 439), 0);
  // The loose picture has been wrapped in a field of its own.
  ASSERT_EQ(fields().size(), 2u);
  const std::string rebuilt = " -docType \"66\" -appType \"Graphics\" -ssObject -clipMode clipToFit -picture";
  EXPECT_EQ(method(fields()[0]), "link \"pic.gif\"" + rebuilt);
  EXPECT_EQ(method(fields()[1]), "link \"loose.gif\"" + rebuilt);
  for (int f : fields()) {
    const int split = EdSearchForFieldSplit(wp, f);
    ASSERT_EQ(WpClassOf(wp, split + 1), ED_BITMAP);
    const auto* b = WpBead<EdBitmapBead>(wp, split + 1);
    // Application ids are the type plus 100, so 102 is type 2. The picture that had 0 has been
    // filled in to match.
    EXPECT_EQ(b->appId, 102);
    EXPECT_EQ(b->docType, 66);
    // The clip mode is a three-bit number within the flags. Both pictures came with 0 and now have
    // 1, written as clipToFit in the method.
    EXPECT_EQ((b->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7, 1);
    EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_EDITABLE);
  }
  EXPECT_EQ(problems(), "");
}

TEST_F(InsetTest, NewLocalInsetsCarryTheOptionsOfTheirKind) {
  spit(at("beep.au"), "sound bytes");
  load(doc("<para \"Normal\">\n" + kSection));
  auto* security = WpMacroSecurityForbiddenHook;
  WpMacroSecurityForbiddenHook = [](const char*) { return 0; };
  // Every insertion starts from the same place, so each new inset stands in front of the earlier
  // ones. That is why object4 is the first field and object1 the last.
  auto cursor = [&] { wp->selStart = wp->selEnd = {wp->flowStart + 1, 0}; };
  int task = 0;
  cursor();
  // The field and its empty object are inserted all the same; the error only says that there was
  // nothing to open.
  EXPECT_EQ(WpInsertLocalSpreadsheet(wp, "", &task), WP_INSET_ERR_NO_DATA);  // nothing to open yet
  cursor();
  EXPECT_EQ(WpInsertLocalAudio(wp, at("beep.au").c_str(), "A \"beep\"", true, "icon.gif", ""), 0);
  cursor();
  EXPECT_EQ(WpInsertLocalInset(wp, 7, 211, "", "q_inset@", true, true, &task), WP_INSET_ERR_NO_DATA);
  WpMacroSecurityForbiddenHook = security;
  cursor();
  // With no drawing passed in, the data comes from the buffer macro in hostMacros, whose "drawing
  // text" is the 12 bytes checked below.
  EXPECT_EQ(WpInsertLocalGraphicsFromGrPtr(wp, KV_NULL, "", false), 0);
  ASSERT_EQ(fields().size(), 4u);
  EXPECT_EQ(method(fields()[0]), "local_inset \"object4\" -appType \"Graphics\" -docType \"201\" -picture");
  EXPECT_EQ(WpBead<EdObjectBead>(wp, WpObjectBeadFromWideName(wp, "object4"))->dataLen, 12u);
  const std::vector<int> all = fields();
  // Leaves the graphics inset out, so that f[0] is the query, f[1] the sound and f[2] the
  // spreadsheet.
  const std::vector<int> f(all.begin() + 1, all.end());
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(method(f[0]), "local_inset \"object3\" -docType \"211\" -appType \"Query\" -app \"q_inset@\"");
  EXPECT_EQ(method(f[1]), "local_inset \"object2\" -comment \"A \\\"beep\\\"\" -noIcon");
  EXPECT_EQ(method(f[2]), "local_inset \"object1\" -shrinkToFit");
  // The inset in a frame stands in front of its framed paragraph.
  const int para = EdSearchForFieldEnd(wp, f[0]) + 1;
  ASSERT_EQ(WpClassOf(wp, para), ED_PARAGRAPH);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, para)->attrs->frame.frameType, 2);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, para)->attrs->frame.v.leftFrameMargin, 150);
  const int sound = WpObjectBeadFromWideName(wp, "object2");
  ASSERT_GT(sound, 0);
  EXPECT_EQ(WpBead<EdObjectBead>(wp, sound)->dataLen, 11u);
  EXPECT_EQ(WpBead<EdObjectBead>(wp, sound)->isBinary, 1u);
  EXPECT_EQ(problems(), "");
}

// Two equal links allow a check that an offset touches one field and leaves its twin alone.
TEST_F(InsetTest, LinkBuiltInsChangeAndLocalizeByOffsetAndAll) {
  dedirFile("a.dd", "<text \"A\">\n<para \"Normal\">\n");
  dedirFile("b.dd", "<text \"B\">\n<para \"Normal\">\n");
  load(doc(field("link \"a.dd\" -type WP") + field("link \"a.dd\" -type WP") + kSection));
  WpCompileAllFields(wp);
  // The list changes the first link only; a non-array element leaves the second.
  KelData list = KvAddIntToArray(KvAddArrayToArray(KvMakeArray(2), 0, textArray({"b.dd"})), 1, 0);
  EXPECT_EQ(WpKelSetLinkFileList(wp, list), 0);
  KvFreeData(list);
  // Returns one array per link, with the name in slot 0. The caller frees the whole.
  KelData names = WpKelGetLinkFileList(wp);
  ASSERT_EQ(KvArraySize(names), 2);
  EXPECT_EQ(std::string(KvStrPtrFromArray(KvArrayElement(names, 0), 0)), "b.dd");
  EXPECT_EQ(std::string(KvStrPtrFromArray(KvArrayElement(names, 1), 0)), "a.dd");
  KvFreeData(names);
  struct Case {
    int offset;
    const char* message;
  } refused[] = {{5, "Invalid link list offset"}, {-3, "Invalid link list offset"},
                 {-1, "No linked field selected to localize"}};
  // Moves the cursor to the end of the flow, outside both fields, because -1 stands for the field
  // at the cursor and must find none here. Other negative offsets are simply invalid.
  wp->selStart = wp->selEnd = {wp->flowEnd - 1, 0};
  for (const Case& c : refused) {
    EXPECT_EQ(WpKelLocalizeInset(wp, c.offset, false, nullptr), 1) << c.offset;
    EXPECT_EQ(std::string(wp->errorText), c.message) << c.offset;
    // Cleared each time so that the next message is certain to come from the next call.
    WpClearError(wp);
  }
  // Only the second link is changed, and the macro name given becomes its -app option. The link at
  // offset 0 stays for the next call, which takes whatever links are left.
  EXPECT_EQ(WpKelLocalizeInset(wp, 1, true, "edit@"), 0);
  EXPECT_EQ(method(fields()[1]), "local_inset \"object1\" -docType \"200\" -appType \"Dedir\" -app \"edit@\" -ssObject -type \"WP\"");
  EXPECT_EQ(WpKelLocalizeAllInsets(wp, false, nullptr), 0);
  EXPECT_EQ(WpCountLinkFields(wp), 0);
  EXPECT_EQ(lastUndoLabel(wp), "Localize Links");
  EXPECT_EQ(evaluated(0), "BP");
  EXPECT_EQ(evaluated(1), "AP");
  EXPECT_TRUE(tmpEmpty());
}

// Evaluates two pictures, sets a scale and source by hand on each, and switches the second to
// another application. Executing them again should keep the settings of the first only.
TEST_F(InsetTest, APictureKeepsItsDisplaySettingsOnlyFromAPictureOfItsApplication) {
  load(doc(field("local_inset \"g\" -picture") + field("local_inset \"s\" -picture") + kSection));
  WpCreateNewObjectBead(wp, "g", 201, 2, 0, nullptr);
  WpCreateNewObjectBead(wp, "s", 203, 3, 0, nullptr);
  WpCompileAllFields(wp);
  for (int k = 0; k < 2; ++k) evaluated(k);
  // Both pictures are scaled by hand; the second field then shows another application.
  for (int f : fields()) {
    auto* b = WpBead<EdBitmapBead>(wp, EdSearchForFieldSplit(wp, f) + 1);
    b->xScale = 2.0;
    // The data is copied into the document's task, since the bead keeps it.
    b->source = KvTaskCopyData(wp->task, KvMakeIntData(9));
  }
  auto* second = WpBead<EdFieldStartBead>(wp, fields()[1]);
  WpInsetAppType(second) = 2;
  const int objectS = WpObjectBeadFromWideName(wp, "s");
  // Field and object must agree on the new application, while the old bitmap is set to 103, type
  // 3, in the next line. This mismatch between 103 and the 102 now wanted makes the settings start
  // afresh.
  WpBead<EdObjectBead>(wp, objectS)->appType = 2;
  WpBead<EdBitmapBead>(wp, EdSearchForFieldSplit(wp, fields()[1]) + 1)->appId = 103;
  const double expected[] = {2.0, 1.0};
  for (int k = 0; k < 2; ++k) {
    const int f = EdExecuteField(wp, fields()[size_t(k)]);
    const auto* b = WpBead<EdBitmapBead>(wp, EdSearchForFieldSplit(wp, f) + 1);
    EXPECT_EQ(b->xScale, expected[k]) << k;
    EXPECT_EQ(b->source != 0, k == 0) << k;
    EXPECT_EQ(b->appId, 102) << k;
  }
}

}  // namespace

namespace {

// The macro the host's "WP_RUN_MACRO$" tests start: it keeps the texts it got.
std::vector<std::string> gStarted;
// Replaces the list on each start, so it holds the arguments of the last macro run only. The 0 put
// in KelRetData is the macro's own result.
int recordStart(uintptr_t args, const void*) {
  gStarted.clear();
  for (int i = 0; i < KvArraySize(args); ++i) gStarted.push_back(KvStrPtrFromArray(args, i));
  KelRetData = KvMakeIntData(0);
  return 0;
}
const char* const kStartMacros[] = {"TEST_START@"};
const KelPackageMacro kStartNatives[] = {{"TEST_START@", recordStart, nullptr}};

// The host's links records, answered for Dedir files by the module it loaded.
class HostLinksTest : public InsetTest {
protected:
  // The service is registered after the base set-up and withdrawn before the base TearDown, so it
  // is in place only while the document and hooks are.
  void SetUp() override {
    InsetTest::SetUp();
    WpServeDocLinks();
  }
  void TearDown() override {
    KvSetDocLinksService(nullptr);
    InsetTest::TearDown();
  }
};

}  // namespace

// The host's record forms: a Dedir file's links and the records of the documents
// they link, retargeted in the file, or the file copied with its links made local;
// other files hold none. The module's own listing asks the host for the nested one.
TEST_F(HostLinksTest, TheHostReadsDedirFilesLinksThroughTheModule) {
  dedirFile("inner.dd", "<text \"Inner\">\n<para \"Normal\">\n");
  dedirFile("outer.dd", field("link \"inner.dd\""));
  dedirFile("other.dd", "<text \"Other\">\n<para \"Normal\">\n");
  spit(at("plain.txt"), "no links here\n");
  const std::string outer = at("outer.dd");
  // This form takes a path and not a loaded document; the host passes the file to the registered
  // service. A file that is not a Dedir one gives null, as checked below.
  WpDocLinksInfo* info = KvGetDocLinksInfo(outer.c_str());
  ASSERT_TRUE(info);
  ASSERT_EQ(info->linkCount, 1);
  EXPECT_EQ(std::string(info->links[0].name), "inner.dd");
  ASSERT_TRUE(info->links[0].nested) << "the linked Dedir file's own record";
  EXPECT_EQ(info->links[0].nested->linkCount, 0);
  EXPECT_EQ(KvTestDocLinksInfoForLinks(info), 1);
  EXPECT_EQ(KvTestDocLinksInfoForLinks(info->links[0].nested), 0);
  // Files of another kind and missing files count as having no links; neither is an error.
  for (auto [file, has] : {std::pair{outer, 1}, {at("inner.dd"), 0}, {at("plain.txt"), 0}, {at("missing.dd"), 0}})
    EXPECT_EQ(KvDocHasLinks(file.c_str()), has) << file;
  EXPECT_EQ(KvGetDocLinksInfo(at("plain.txt").c_str()), nullptr);
  // Retargeting writes the file.
  WpCopyBounded(info->links[0].name, sizeof info->links[0].name, "other.dd");
  ASSERT_EQ(KvChangeDocLinksInfo(outer.c_str(), info), 0);
  KvFreeDocLinksRecord(info);
  EXPECT_NE(slurp(outer).find("link \\\"other.dd\\\""), std::string::npos);
  // Localized into a copy: the link is an object of the linked file's bytes there,
  // and the file itself still links.
  const std::string copy = at("copy.dd"), copy2 = at("copy2.dd");
  ASSERT_EQ(KvLocalizeDocLinks(outer.c_str(), nullptr, copy.c_str(), nullptr), 0);
  EXPECT_EQ(KvDocHasLinks(copy.c_str()), 0);
  EXPECT_EQ(KvDocHasLinks(outer.c_str()), 1);
  // Reading the copy as a file of its own shows that the object was written out and not merely
  // made in memory.
  WpDocLinksInfo* local = KvGetDocLinksInfo(copy.c_str());
  ASSERT_TRUE(local);
  ASSERT_EQ(local->objectCount, 1);
  EXPECT_EQ(std::string(local->objects[0].name), "object1");
  KvFreeDocLinksRecord(local);
  load(slurp(copy));
  const int o = WpObjectBeadFromWideName(wp, "object1");
  ASSERT_GT(o, 0);
  auto* object = WpBead<EdObjectBead>(wp, o);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EdBeadData(object)), object->dataLen), slurp(at("other.dd")));
  // The form the other modules' links dialogs call localizes a Dedir file too, and
  // copies any other file as it is.
  ASSERT_EQ(KvLocalizeDocLinks(outer.c_str(), copy2.c_str(), 0), 0);
  // The next call writes a plain file to the same path, so this check has to come before it.
  EXPECT_EQ(KvDocHasLinks(copy2.c_str()), 0);
  ASSERT_EQ(KvLocalizeDocLinks(at("plain.txt").c_str(), copy2.c_str(), 0), 0);
  EXPECT_EQ(slurp(copy2), "no links here\n");
  // The document's own listing: the nested record comes through the host.
  load(doc(field("link \"outer.dd\"") + kSection));
  // The listing works on compiled fields, so a document just loaded needs this first.
  WpCompileAllFields(wp);
  WpDocLinksInfo* top = WpNewDocLinksInfo();
  ASSERT_EQ(WpGetDocLinksInfo(wp, top), 0);
  ASSERT_EQ(top->linkCount, 1);
  ASSERT_TRUE(top->links[0].nested);
  // The name is other.dd and no longer inner.dd because outer.dd was retargeted on disk above.
  EXPECT_EQ(std::string(top->links[0].nested->links[0].name), "other.dd");
  WpFreeDocLinksInfo(top);
  EXPECT_TRUE(tmpEmpty());
}

TEST(HostLinkPath, ANameIsTakenRelativeToTheDocumentHoldingIt) {
  struct Case {
    const char* parent;
    const char* name;
    const char* path;
  };
  // Absolute names and web addresses are taken as they are, a parent without a directory gives
  // "./", and without a parent the name stays unchanged.
  for (const Case& c : {Case{"/docs/main.dd", "linked.dd", "/docs/linked.dd"},
                        Case{"/docs/main.dd", "sub/linked.dd", "/docs/sub/linked.dd"},
                        Case{"/docs/main.dd", "/abs/linked.dd", "/abs/linked.dd"},
                        Case{"/docs/main.dd", "http://host/x.dd", "http://host/x.dd"},
                        Case{"main.dd", "linked.dd", "./linked.dd"}, Case{nullptr, "linked.dd", "linked.dd"}}) {
    char out[64];
    ASSERT_EQ(AFGetLinkPath(c.parent, c.name, out, sizeof out), 0) << c.name;
    EXPECT_EQ(std::string(out), c.path);
  }
  char tiny[8];
  // "/docs/linked.dd" is 15 characters and needs 16 bytes with its terminator, so a buffer of 8 is
  // refused rather than filled with a shortened path.
  EXPECT_EQ(AFGetLinkPath("/docs/main.dd", "linked.dd", tiny, sizeof tiny), -1);
  EXPECT_EQ(AFGetLinkPath("/docs/main.dd", "", tiny, sizeof tiny), -1);
}

// The stand-in host's own macros, reached through the registry as the module's
// fields reach them: the application table both ways, the fetch of a web address,
// and the start of a macro whose command quotes every name.
TEST_F(HostLinksTest, TheHostsMacrosServeTheInsetCode) {
  // With the test hook off, the calls below go through the macro registry to the host's own
  // macros.
  WpFieldMacroHook = nullptr;
  WpServeDocLinks();
  // Each type must survive the way to its name, its id and its native document type and back
  // again.
  for (int type = 1; type <= 11; ++type) {
    const std::string name = WpAppNameFromType(wp, type);
    ASSERT_FALSE(name.empty()) << type;
    EXPECT_EQ(WpAppTypeFromName(wp, name.c_str()), type) << name;
    EXPECT_EQ(WpAppIdToAppType(WpAppTypeToAppId(type)), type);
    EXPECT_EQ(WpAppTypeFromDocType(wp, WpNativeDocTypeFromAppType(wp, type)), type);
  }
  EXPECT_EQ(WpAppTypeFromName(wp, "ss"), 3);
  EXPECT_EQ(WpAppTypeFromDocType(wp, 84), 2) << "a JPEG picture opens in the graphics program";
  EXPECT_EQ(WpAppNameFromType(wp, 42), "");
  EXPECT_EQ(WpAppTypeToAppId(42), 0);

  fs::create_directory(at("site"));
  spit(at("site/page.txt"), "served bytes\n");
  HttpServer server(at("site"));
  const std::string url = server.url("page.txt"), local = at("fetched.txt");
  ASSERT_EQ(WpFetchURL(wp, url.c_str(), local.c_str()), 0);
  EXPECT_EQ(slurp(local), "served bytes\n");
  server.stop();
  const std::string gone = at("gone.txt");
  EXPECT_NE(WpFetchURL(wp, url.c_str(), gone.c_str()), 0);
  // The target must not exist after a failure, not even as an empty file.
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(tmpEmpty());

  // The registry lasts as long as the process, so the package is installed once even if the test
  // runs again.
  static bool installed = false;
  if (!installed) {
    KelModulePackage p{"teststart", kStartMacros, 1};
    p.natives = kStartNatives;
    p.nativeCount = 1;
    KelInstallModule(1, &p);
    installed = true;
  }
  KvTask host;
  // A task is started only if there is none yet.
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  const std::string command = "TEST_START@ " + WpQuoteFieldArg("we\"ird name.dd") + ' ' +
                              WpQuoteFieldArg("C:\\path") + " plain";
  EXPECT_EQ(WpRunMacroTask(wp, command.c_str(), true), 0);
  // Quote, backslash and blank come back as they were, which shows that quoting and splitting are
  // the inverse of each other.
  EXPECT_EQ(gStarted, (std::vector<std::string>{"we\"ird name.dd", "C:\\path", "plain"}));
  gStarted.clear();
  EXPECT_GT(WpRunMacroTask(wp, ("\"TEST_START@\" " + WpQuoteFieldArg("a b")).c_str(), false), 0);
  EXPECT_EQ(gStarted, (std::vector<std::string>{"a b"}));
  // The last argument decides how a failure is reported: with true the macro's own code comes
  // back, with false it is -1, where a success gives a number above 0.
  EXPECT_EQ(WpRunMacroTask(wp, "NO_SUCH_MACRO@ x", true), KEL_NO_SUCH_FUNCTION);
  EXPECT_EQ(WpRunMacroTask(wp, "NO_SUCH_MACRO@ x", false), -1);
}

// An embedded Dedir document's links are made local in the file the object was
// written to, resolved against the parent document, which stays as it was.
TEST_F(HostLinksTest, AnEmbeddedDocumentsLinksAreMadeLocalInItsOwnFile) {
  dedirFile("inner.dd", "<text \"Inner\">\n<para \"Normal\">\n");
  const std::string embedded = doc(field("link \"inner.dd\"") + kSection);
  spit(gDocPath, "the parent's own bytes\n");
  load(doc(field("local_inset \"object1\"") + kSection));
  WpCompileAllFields(wp);
  WpCreateNewObjectBead(wp, "object1", 200, 1, int(embedded.size()), embedded.c_str());
  // Makes the loaded document count as an object inside another. The next call names that parent,
  // whose directory is where inner.dd is looked for. TearDown forgets both settings.
  WpSetDocAsChildObject(wp, "main");
  WpSetParentDocName(wp, gDocPath.c_str());
  ASSERT_EQ(WpLocalizeDocLinks(wp, nullptr), 0);
  EXPECT_EQ(slurp(gDocPath), "the parent's own bytes\n");
  const int o = WpObjectBeadFromWideName(wp, "object1");
  ASSERT_GT(o, 0);
  auto* object = WpBead<EdObjectBead>(wp, o);
  // The object's own bytes are examined, since the links to be changed are in the embedded
  // document and the outer field was local from the start.
  const std::string data(reinterpret_cast<const char*>(EdBeadData(object)), object->dataLen);
  EXPECT_EQ(data.find("link \\\"inner.dd\\\""), std::string::npos) << data;
  EXPECT_NE(data.find("local_inset"), std::string::npos) << data;
  EXPECT_TRUE(tmpEmpty());
}

namespace {
// The host tests' files of several kinds.
std::string recognizeData(const char* name) {
  // The dots in the path are resolved as text only, without looking at the disk.
  return (fs::path(KV_TEST_DATA) / "../../../../host/tests/data/recognize" / name).lexically_normal().string();
}
}  // namespace

// What the host finds in a file completes what its name leaves unset: a PNG netpbm
// made and a Word file LibreOffice made become objects of their kinds; the
// template of a new object and the version check come through the host too.
TEST_F(HostLinksTest, TheHostLooksIntoFilesForTheirKindTemplateAndVersion) {
  WpFieldMacroHook = nullptr;
  WpServeDocLinks();
  // The name has no suffix, so the kind can be found from the content alone.
  ASSERT_EQ(CommandOutput("printf 'P1\\n3 2\\n1 0 1\\n0 1 0\\n' | pnmtopng > '" + at("dots") + "' && echo ok"), "ok\n");
  struct Case {
    std::string path;
    int docType, appType;
  };
  for (const Case& c : {Case{at("dots"), 87, 2}, Case{recognizeData("note.doc"), 39, 1},
                        Case{recognizeData("drawing.kg"), 201, 2}, Case{at("missing"), -1, 0}}) {
    // -1 and 0 mean unset, and a missing file leaves both as they are. The text in app is already
    // set and must not be replaced.
    int docType = -1, appType = 0;
    char cvt[101] = "", app[101] = "kept";
    WpDocInfoFromFile(wp, c.path.c_str(), &docType, &appType, cvt, app);
    EXPECT_EQ(docType, c.docType) << c.path;
    EXPECT_EQ(appType, c.appType) << c.path;
    EXPECT_STREQ(app, "kept") << "a text already set stays";
  }
  load(doc("<text \"x\">\n<para \"Normal\">\n" + kSection));
  ASSERT_EQ(WpKelAddObject(wp, recognizeData("note.doc").c_str(), "letter"), 0);
  const auto* letter = WpBead<EdObjectBead>(wp, WpObjectBeadFromWideName(wp, "letter"));
  EXPECT_EQ(letter->docType, 39);
  EXPECT_EQ(letter->appType, 1);
  EXPECT_EQ(letter->dataLen, fs::file_size(recognizeData("note.doc")));

  char* suite = RuveCorvexDir;
  // The global points into the fixture's string, so dir must not change until the old pointer is
  // put back below.
  RuveCorvexDir = dir.data();
  EXPECT_EQ(WpTemplateForObject(wp, 2), "") << "no template file there";
  fs::create_directory(at("templates"));
  spit(at("templates/inset.kg"), "template\n");
  // The template is the file inset with the suffix of the application type, so type 2 finds
  // inset.kg, while type 5 has no file there and gives an empty name.
  EXPECT_EQ(WpTemplateForObject(wp, 2), at("templates/inset.kg"));
  EXPECT_EQ(WpTemplateForObject(wp, 5), "");
  RuveCorvexDir = suite;

  spit(at("newer.dd"), "*BEGIN RIVAD VERSION=900/900 ENCODING=7BIT\n<Corvex Dedir>\n");
  dedirFile("current.dd", "<text \"x\">\n<para \"Normal\">\n");
  // The header announces version 900, above the 500 that the current documents carry, and so the
  // check fails.
  EXPECT_FALSE(WpFileReadVersionCheck(wp, at("newer.dd").c_str()));
  EXPECT_TRUE(WpFileReadVersionCheck(wp, at("current.dd").c_str()));
  EXPECT_FALSE(WpFileReadVersionCheck(wp, at("missing").c_str())) << "a failed call";
}

namespace {
// Flipping one bit is its own inverse, so the same step enciphers and deciphers: '<' is 0x3C,
// becomes 0x1C and then 0x3C again.
int flipBody(char* bytes, int length) {
  for (int i = 0; i < length; ++i) bytes[i] ^= 0x20;
  return 0;
}
}  // namespace

// An enciphered document read into an object is deciphered by the installed
// cipher; without one the read fails with the host's code and no object is made.
TEST_F(HostLinksTest, EncipheredFilesBecomeObjectsOnlyThroughACipher) {
  std::string body = "<Corvex Dedir>\n";
  for (char& c : body) c ^= 0x20;
  spit(at("secret.dd"), "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT ENCRYPTED=ON\n" + body + "\n");
  load(doc("<text \"x\">\n<para \"Normal\">\n" + kSection));
  int length = 0;
  char* bytes = nullptr;
  // The failure leaves bytes null, so nothing has to be freed before the next attempt.
  EXPECT_EQ(WpReadFileToBuf(wp, at("secret.dd").c_str(), &length, &bytes), KV_ERR_ENCIPHERED);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(WpKelAddObject(wp, at("secret.dd").c_str(), "secret"), KV_ERR_ENCIPHERED);
  // Static because the host keeps the pointer. The cipher installed before is returned and put
  // back at the end.
  static const KvDocumentCipher flip{flipBody};
  const KvDocumentCipher* before = KvSetDocumentCipher(&flip);
  ASSERT_EQ(WpReadFileToBuf(wp, at("secret.dd").c_str(), &length, &bytes), 0);
  const std::string text(bytes, size_t(length));
  TaskFree(wp->task, bytes);
  // The header is rewritten as well: the text no longer claims to be enciphered, so it can be read
  // without a cipher from here on.
  EXPECT_EQ(text.find("ENCRYPTED"), std::string::npos);
  EXPECT_NE(text.find("\n<Corvex Dedir>\n"), std::string::npos);
  KvSetDocumentCipher(before);
}

// The links service localizes a document into a new file under the file's lock:
// while another process holds the file nothing is written over it; afterwards the
// document is written there, writable, and the lock is given back.
TEST_F(HostLinksTest, ADocumentLocalizedIntoANewFileTakesItUnderItsLock) {
  dedirFile("linked.dd", "<text \"Linked\">\n<para \"Normal\">\n");
  load(doc(field("link \"linked.dd\"") + kSection));
  WpCompileAllFields(wp);
  const std::string target = at("local.dd");
  spit(target, "held by another program\n");
  // The Wpx calls take a document by its number in a list, so the document is entered there first
  // and taken off at the end.
  const KelData handle = KvMakeIntData(WpAddWPX(wp));
  {
    // flock(1) holds the lock until its sleep is killed.
    const std::string pidFile = at("holder.pid");
    // The shell writes its process number and then becomes the sleep, so that number is the one to
    // kill. Running in the background lets the test go on while the lock is held.
    ASSERT_EQ(std::system(("flock '" + target + "' sh -c 'echo $$ > " + pidFile + "; exec sleep 30' &").c_str()), 0);
    // Waits up to two seconds, 200 times 10 ms. flock starts the shell only once it has the lock,
    // so a filled file proves that the lock is held.
    for (int i = 0; i < 200 && (!fs::exists(pidFile) || fs::file_size(pidFile) == 0); ++i) usleep(10000);
    const std::string pid = slurp(pidFile);
    ASSERT_FALSE(pid.empty());
    EXPECT_NE(WpxLocalizeDocLinks(handle, nullptr, nullptr, target.c_str(), nullptr), 0);
    EXPECT_EQ(slurp(target), "held by another program\n");
    EXPECT_EQ(std::string(wp->errorContext), target);
    // The number is cut at its newline to keep the command on one line. The short pause gives
    // flock time to notice the death of its child and let go of the file.
    std::system(("kill " + pid.substr(0, pid.find('\n')) + "; sleep 0.2").c_str());
  }
  // Marks the document read-only, with -1 as true, to show that localizing into a new file sets
  // this back to 0.
  KelData readOnly = KvMakeIntData(-1);
  WpSetDocVar(wp, "ReadOnly@", readOnly);
  KvFreeData(readOnly);
  ASSERT_EQ(WpxLocalizeDocLinks(handle, nullptr, nullptr, target.c_str(), nullptr), 0);
  EXPECT_EQ(std::string(wp->linksNewPath), target);
  KelData state = WpGetDocVar(wp, "ReadOnly@");
  EXPECT_EQ(KvIntFromDataPtr(state), 0);
  // The value returned by WpGetDocVar is released through the document it came from, not with
  // KvFreeData.
  WpFreeDocVar(wp, state);
  const std::string written = slurp(target);
  EXPECT_NE(written.find("local_inset"), std::string::npos) << written;
  EXPECT_EQ(written.find("link \\\"linked.dd\\\""), std::string::npos);
  // The lock went with the write: another program takes the file at once.
  EXPECT_EQ(std::system(("flock -n '" + target + "' true").c_str()), 0);
  WpUnlistWPX(wp);
  EXPECT_TRUE(tmpEmpty());
}
