// The object, inset, link and picture built-ins and the printing, merge and remote
// client built-ins, on documents read in this process: a netpbm picture added as an
// object and written back, the picture format of a selected picture, the child
// flags, a print of a page range, a linked picture printed at its size and at half
// of it, a merge printed record by record, and the errors that leave the document as
// it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/wpinstance.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "wpapp.h"
#include "wpcall.h"
#include "wpcalltest.h"
#include "wptestdoc.h"
#include "wpcompile.h"
#include "wpinset.h"
#include "wpkelobj.h"
#include "wpkelprt.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpundo.h"
#include "wpwrite.h"
#include "wptestrun.h"

namespace {

using wpcalltest::Outcome;
using wpcalltest::str;

const char kHead[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n";
const char kTail[] =
    "<section pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 bottomMargin:1440>\n"
    "<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";

std::string para(const std::string& s) { return "<text \"" + s + "\">\n<para \"Normal\">\n"; }
std::string document(const std::string& flow) { return kHead + flow + kTail; }

// A document read from its text, fields compiled, nothing to undo.
struct Doc : WpTestDoc {
  explicit Doc(const std::string& flow) : WpTestDoc(document(flow)) {}
  // The document as it would be written, to see that nothing changed.
  std::string written() const {
    WpDocFile file;
    std::string out;
    EXPECT_EQ(WpWriteDocToBuffer(wp, &file, &out, false), 0);
    return out;
  }
};

// The built-in on arguments the call owns.
Outcome doIt(WPX* wp, int code, std::vector<KelData> args = {}) {
  const Outcome o = wpcalltest::doIt(wp, code, args);
  for (KelData a : args) KvFreeData(a);
  return o;
}
KelData num(int n) { return KvMakeIntData(n); }
KelData arr(std::vector<KelData> v) {
  KelData a = KvMakeArray(int(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a = KvWriteArray(a, int(i), v[i]);
  return a;
}
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
std::vector<std::string> objectNames(WPX* wp) {
  const Outcome o = doIt(wp, 2434);
  std::vector<std::string> names;
  for (int i = 0; i < KvArraySize(o.result); ++i) names.push_back(KvStrPtrFromArray(KvArrayElement(o.result, i), 0));
  KvFreeData(o.result);
  return names;
}

// The codes of these families that have a name.
const std::set<int> kOwnCodes = {2264, 2265, 2266, 2378, 2392, 2393, 2394, 2397, 2398, 2399, 2408, 2428, 2431,
                                 2432, 2433, 2434, 2435, 2436, 2437, 2438, 2439, 2440, 2441, 2442, 2443, 2444,
                                 2445, 2446, 2447, 2450, 2453, 2454, 2455, 2456, 2457, 2471, 2498, 2510, 2511,
                                 2521, 2522};

TEST(WpKelObjects, EveryCodeHasItsHandler) {
  for (int code : kOwnCodes)
    EXPECT_TRUE(WpKelObjectHandler(code) || WpKelPrintHandler(code)) << code;
}

// A picture netpbm made is added as an object, listed, written back byte for byte and
// deleted; the errors of a name that names no object leave the document alone.
TEST(WpKelObjects, APictureObjectIsAddedListedSavedAndDeleted) {
  wpcalltest::Dir d;
  const std::string png = d.file("red.png"), back = d.file("back.png");
  ASSERT_EQ(sh("ppmmake rgb:ff/20/10 7 5 | pnmtopng > " + q(png)).status, 0);
  Doc doc(para("Pictures"));
  Outcome o = doIt(doc.wp, 2447);
  ASSERT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(o.result)).rfind("object", 0), 0u) << KvStrPtrFromDataPtr(o.result);
  KvFreeData(o.result);
  o = doIt(doc.wp, 2435, {str(png.c_str()), str("red")});
  ASSERT_EQ(o.code, 0) << o.text << " " << o.detail;
  EXPECT_EQ(objectNames(doc.wp), std::vector<std::string>{"red"});
  o = doIt(doc.wp, 2433, {str("red")});
  ASSERT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(KvIntFromDataPtr(o.result), 0) << "no field shows the new object";
  o = doIt(doc.wp, 2437, {str("red"), str(back.c_str())});
  ASSERT_EQ(o.code, 0) << o.text << " " << o.detail;
  EXPECT_EQ(slurp(back), slurp(png));

  const std::string before = doc.written();
  struct Case {
    int code;
    std::vector<KelData> args;
  };
  for (Case& c : std::vector<Case>{{2433, {str("none")}},
                                   {2436, {str("none")}},
                                   {2437, {str("none"), str(back.c_str())}},
                                   {2439, {str("none"), str("other")}},
                                   {2442, {str("none"), num(1)}},
                                   {2443, {str("none"), str(back.c_str())}},
                                   {2450, {str("none")}}}) {
    o = doIt(doc.wp, c.code, c.args);
    EXPECT_NE(o.code, 0) << c.code;
    EXPECT_EQ(doc.written(), before) << c.code;
    EXPECT_EQ(doc.wp->undoDepth, 0) << c.code;
  }
  o = doIt(doc.wp, 2436, {str("none")});
  EXPECT_EQ(o.code, 19476);
  EXPECT_EQ(o.detail, "none");
  // A name already taken is refused.
  ASSERT_EQ(doIt(doc.wp, 2435, {str(png.c_str()), str("blue")}).code, 0);
  EXPECT_EQ(doIt(doc.wp, 2439, {str("blue"), str("red")}).code, 19478);
  EXPECT_EQ(doIt(doc.wp, 2439, {str("blue"), str("green")}).code, 0);
  EXPECT_EQ(objectNames(doc.wp), (std::vector<std::string>{"red", "green"}));
  EXPECT_EQ(doIt(doc.wp, 2436, {str("red")}).code, 0);
  EXPECT_EQ(objectNames(doc.wp), std::vector<std::string>{"green"});
  // The links record holds the remaining object.
  o = doIt(doc.wp, 2408);
  ASSERT_EQ(o.code, 0) << o.text;
  ASSERT_EQ(KvArraySize(KvArrayElement(o.result, 1)), 1);
  EXPECT_STREQ(KvStrPtrFromArray(KvArrayElement(KvArrayElement(o.result, 1), 0), 0), "green");
  EXPECT_EQ(KvArraySize(KvArrayElement(o.result, 0)), 0);
  KvFreeData(o.result);
}

// A name that only a graphics document answers to is written as that graphic.
TEST(WpKelObjects, SavingAGraphicsDocumentTakesTheGraphicPath) {
  wpcalltest::Dir d;
  const std::string graphics = "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\n\x01raw\n*END GRAPHICS\n";
  std::string text = document(para("Drawn"));
  text.insert(text.find("<start_vars>"), "<graphics \"G1\">\n<start_data Corvex>\n" + graphics + "<end_data>\n");
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  ASSERT_EQ(WpReadDocBuffer(wp, &info, text.c_str()), 0);
  const std::string out = d.file("g1.gr");
  const Outcome o = doIt(wp, 2437, {str("G1"), str(out.c_str())});
  EXPECT_EQ(o.code, 0) << o.text << " " << o.detail;
  EXPECT_EQ(slurp(out), graphics);
  EXPECT_EQ(doIt(wp, 2437, {str("G2"), str(out.c_str())}).code, int(WP_INSET_ERR_NO_GRAPHICS));
  WpFreeGlobalStruct(wp);
}

TEST(WpKelObjects, ChildFlagsAndParentName) {
  Doc doc(para("Child"));
  const auto flags = [&] {
    std::vector<int> v;
    for (int code : {2444, 2445, 2446}) v.push_back(KvIntFromDataPtr(doIt(doc.wp, code).result));
    return v;
  };
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0}));
  WpSetDocAsChildLink(doc.wp, "/tmp/parent.kw");
  EXPECT_EQ(flags(), (std::vector<int>{-1, 0, -1}));
  WpSetDocAsChildObject(doc.wp, "object1");
  EXPECT_EQ(flags(), (std::vector<int>{-1, -1, 0}));
  const Outcome o = doIt(doc.wp, 2428);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(KvIsString(o.result));
  KvFreeData(o.result);
  WpForgetChildSettings(doc.wp);
}

// The picture format: 16 elements read, 12 written back in one undo step.
TEST(WpKelObjects, PictureFormatOfTheSelectedPicture) {
  Doc doc(para("Before") + "<picture \"p\" xOffset:5 proportional>\n" + para("After"));
  int pic = 0;
  for (int i = 1; i < doc.wp->numBeads && !pic; ++i)
    if (WpClassOf(doc.wp, i) == ED_BITMAP) pic = i;
  ASSERT_NE(pic, 0);
  // Only text selected: nothing to read, and no picture to change.
  EXPECT_EQ(doIt(doc.wp, 2266).result, KV_NULL);
  const std::string before = doc.written();
  Outcome o = doIt(doc.wp, 2265, {arr({num(1), num(0), KvMakeFloatData(0.5), KvMakeFloatData(0.5), num(0), num(0), num(0),
                                      num(0), num(0), num(0), num(0), num(0)})});
  EXPECT_EQ(o.code, 4135);
  EXPECT_EQ(o.text, "No graphic selected");
  EXPECT_EQ(doc.written(), before);

  doc.wp->selStart = {pic, 0};
  doc.wp->selEnd = {pic + 1, 0};
  o = doIt(doc.wp, 2266);
  ASSERT_EQ(KvArraySize(o.result), 16);
  EXPECT_NE(KvBoolFromDataPtr(KvArrayElement(o.result, 1)), 0) << "proportional";
  KvFreeData(o.result);
  o = doIt(doc.wp, 2265, {arr({num(9), num(0), KvMakeFloatData(0.5), KvMakeFloatData(0.25), num(-1), num(-1), num(0),
                              num(-1), num(11), num(12), num(13), num(14)})});
  ASSERT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(doc.wp->undoDepth, 0);
  const auto* p = WpBead<EdBitmapBead>(doc.wp, pic);
  EXPECT_EQ((p->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7, 1) << "the clip mode keeps three bits";
  EXPECT_EQ(p->bitmapFlags2 & ED_BM2_PROPORTIONAL, 0);
  EXPECT_DOUBLE_EQ(p->xScale, 0.5);
  EXPECT_DOUBLE_EQ(p->yScale, 0.25);
  o = doIt(doc.wp, 2266);
  const int want[16] = {1, 0, 0, 0, -1, -1, 0, -1, 11, 12, 13, 14};
  for (int i : {0, 4, 5, 6, 7, 8, 9, 10, 11}) {
    const KelData e = KvArrayElement(o.result, i);
    EXPECT_EQ(i < 8 && i > 0 ? (KvBoolFromDataPtr(e) ? -1 : 0) : KvIntFromDataPtr(e), want[i]) << i;
  }
  const int32_t orig[4] = {p->picOrigXoffset, p->picOrigYoffset, p->picOrigWidth, p->picOrigHeight};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(KvIntFromDataPtr(KvArrayElement(o.result, 12 + i)), orig[i]) << 12 + i;
  KvFreeData(o.result);
}

// A guarded code refuses a view-only document with its name and changes nothing.
TEST(WpKelObjects, ViewOnlyRefusesEveryGuardedCode) {
  Doc doc(para("Read only"));
  doc.wp->viewOnly = true;
  const std::string before = doc.written();
  int count = 0, guarded = 0;
  const WpKelName* names = WpKelNames(&count);
  for (int i = 0; i < count; ++i) {
    if (!kOwnCodes.count(names[i].code) || !names[i].guarded) continue;
    ++guarded;
    const Outcome o = doIt(doc.wp, names[i].code, {str("x"), str("y")});
    EXPECT_EQ(o.code, 19480) << names[i].code;
    EXPECT_EQ(o.text + o.detail, names[i].name) << names[i].code;
  }
  EXPECT_GE(guarded, 14);
  EXPECT_EQ(doc.written(), before);
  doc.wp->viewOnly = false;
}

// ---- printing and merge ---------------------------------------------------------------------------

// A print request to a file: every page, or firstPage to lastPage.
KelData printRequest(const std::string& out, bool all, int first, int last) {
  return arr({str(""), str(out.c_str()), str(""), str(""), num(1), num(0), num(0), num(0), num(all ? -1 : 0),
              num(first), num(last)});
}
int pdfPages(const wpcalltest::Dir& d, const std::string& ps) {
  const std::string pdf = ps + ".pdf";
  EXPECT_EQ(sh("ps2pdf " + q(ps) + " " + q(pdf)).status, 0);
  const Ran info = sh("pdfinfo " + q(pdf) + " | sed -n 's/^Pages: *//p'");
  (void)d;
  return std::atoi(info.out.c_str());
}

// The built-in's call as a kvhost call argument file; what to add to the calls.
std::string callFile(const wpcalltest::Dir& d, int code, std::vector<KelData> args) {
  static int n = 0;
  const std::string path = d.file("call" + std::to_string(++n) + ".kel");
  wpcalltest::argFile(path, arr({num(code), KV_NULL, arr(std::move(args))}));
  return "KelbWpxCall " + q(path);
}

TEST(WpKelPrintingProgram, APageRangePrintsItsPages) {
  wpcalltest::Dir d;
  std::string flow;
  for (int i = 0; i < 200; ++i) flow += para("Line " + std::to_string(i) + " of a document long enough for pages.");
  const std::string doc = d.file("long.kw");
  std::ofstream(doc) << document(flow);
  const std::string all = d.file("all.ps"), some = d.file("some.ps");
  const Ran r = wpcalltest::call(doc, callFile(d, 2378, {printRequest(all, true, 1, 1)}) + " + " +
                                          callFile(d, 2378, {printRequest(some, false, 2, 3)}));
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_GE(pdfPages(d, all), 4);
  EXPECT_EQ(pdfPages(d, some), 2);
  const Ran text = sh("pdftotext " + q(some + ".pdf") + " -");
  EXPECT_EQ(text.out.find("Line 0 "), std::string::npos) << "page 1 is not printed";
  EXPECT_NE(text.out.find("Line 60 "), std::string::npos) << text.out;
}

// The object built-ins by their names through the host: a picture added, saved with
// the document and written back byte for byte.
TEST(WpKelPrintingProgram, APictureAddedByNameIsWrittenBack) {
  wpcalltest::Dir d;
  const std::string png = d.file("dots.png"), back = d.file("back.png"), doc = d.file("pictures.kw");
  ASSERT_EQ(sh("printf 'P1\\n3 2\\n1 0 1\\n0 1 0\\n' | pnmtopng > " + q(png)).status, 0);
  std::ofstream(doc) << document(para("Pictures"));
  const std::string add = d.file("add.kel");
  wpcalltest::argFile(add, arr({str(png.c_str()), str("dots")}));
  // No field shows it, so it is kept only when it may stay unreferenced.
  const std::string keep = d.file("keep.kel");
  wpcalltest::argFile(keep, arr({str("dots"), num(-1)}));
  const Ran r = wpcalltest::call(doc, "WP_ADD_OBJECT@ " + q(add) + " + WP_OBJECT_ALLOW_UNREF@ " + q(keep) + " + WP_SAVE$");
  ASSERT_EQ(r.status, 0) << r.out;
  // The saved document holds the object: a second run lists it and writes it out.
  const Ran again = wpcalltest::call(doc, callFile(d, 2437, {str("dots"), str(back.c_str())}));
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(slurp(back), slurp(png));
}

// The pictures' sizes in a printed document, as pdfimages lists them.
std::vector<std::pair<int, int>> pdfImageSizes(const std::string& ps) {
  const std::string pdf = ps + ".pdf";
  EXPECT_EQ(sh("ps2pdf " + q(ps) + " " + q(pdf)).status, 0);
  const Ran list = sh("pdfimages -list " + q(pdf) + " | awk 'NR > 2 { print $4, $5 }'");
  std::vector<std::pair<int, int>> sizes;
  std::istringstream in(list.out);
  for (int w, h; in >> w >> h;) sizes.emplace_back(w, h);
  return sizes;
}

// A linked picture prints at its size, and at half that once a macro scales it to
// 50 %; the text around it still prints.
TEST(WpKelPrintingProgram, ALinkedPicturePrintsAtItsSizeAndAtHalfOfIt) {
  wpcalltest::Dir d;
  const std::string png = d.file("band.png"), doc = d.file("picture.kw");
  ASSERT_EQ(sh("ppmmake rgb:20/60/e0 192 96 | pnmtopng > " + q(png)).status, 0);
  const std::string flow = para("Above the picture") + "<start_field>\n<text \"link \\\"" + png +
                           "\\\" -picture\">\n<field_value>\n<picture \"" + png +
                           "\" clipMode:1>\n<end_field>\n<para \"Normal\">\n" + para("Below the picture");
  std::ofstream(doc) << document(flow);
  int pic = 0;
  {
    Doc read(flow);
    for (int i = 1; i < read.wp->numBeads && !pic; ++i)
      if (WpClassOf(read.wp, i) == ED_BITMAP) pic = i;
  }
  ASSERT_NE(pic, 0);
  const std::string full = d.file("full.ps"), half = d.file("half.ps");
  KelData info = arr({num(0), num(0), num(0), num(0), num(0), num(0), KvMakeFloatData(50), KvMakeFloatData(50),
                      KV_NULL, num(1)});
  const Ran r = wpcalltest::call(doc, callFile(d, 2378, {printRequest(full, true, 1, 1)}) + " + " +
                                          callFile(d, 2056, {arr({num(0), num(2), num(pic), KV_NULL, info})}) +
                                          " + " + callFile(d, 2378, {printRequest(half, true, 1, 1)}));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(pdfImageSizes(full), (std::vector<std::pair<int, int>>{{192, 96}}));
  EXPECT_EQ(pdfImageSizes(half), (std::vector<std::pair<int, int>>{{96, 48}}));
  const Ran text = sh("pdftotext " + q(half + ".pdf") + " -");
  EXPECT_NE(text.out.find("Above the picture"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Below the picture"), std::string::npos) << text.out;
  // The line after the picture comes up by half the picture's height, half an inch.
  const auto below = [&](const std::string& ps) {
    const std::string top = "sed 's/.*yMin=\"\\([0-9.]*\\)\".*/\\1/'";
    return std::atof(sh("pdftotext -bbox " + q(ps + ".pdf") + " - | grep '>Below<' | " + top).out.c_str());
  };
  EXPECT_NEAR(below(full) - below(half), 36.0, 1.5);
}

// The current printer again: nothing is laid out anew.
TEST(WpKelPrinting, TheCurrentPrinterKeepsTheLayout) {
  Doc doc(para("Printer"));
  ASSERT_EQ(doIt(doc.wp, 2264, {str("ps")}).code, 0);
  doc.wp->dirtyFirst = doc.wp->dirtyLast = 0;
  doc.wp->layoutChanged = false;
  const Outcome o = doIt(doc.wp, 2264, {str(WpAppOf(doc.wp).printDeviceName.c_str())});
  ASSERT_EQ(o.code, 0) << o.text;
  EXPECT_EQ(doc.wp->dirtyFirst, 0);
  EXPECT_FALSE(doc.wp->layoutChanged);
  // Another device value lays every bead out again.
  WpAppOf(doc.wp).printDevice = -7;
  ASSERT_EQ(doIt(doc.wp, 2264, {str("ps")}).code, 0);
  EXPECT_EQ(doc.wp->dirtyFirst, 1);
  EXPECT_EQ(doc.wp->dirtyLast, doc.wp->numBeads - 1);
}

std::string mergeField(const std::string& name) {
  return "<start_field>\n<text \"merge " + name + "\">\n<field_value>\n<text \"x\">\n<end_field>\n";
}
// A merge field read in out of date, showing what its evaluation outside a merge gives.
std::string outdatedMergeField(const std::string& name) {
  return "<start_field fieldType:15 outDated>\n<text \"merge " + name + "\">\n<field_value>\n<text \"[Merge '" +
         name + "']\">\n<end_field>\n";
}
std::string dataDocument(const std::vector<std::vector<std::string>>& rows) {
  std::string flow;
  for (const auto& row : rows) {
    flow += "<row_start>\n";
    for (size_t c = 0; c < row.size(); ++c)
      flow += para(row[c]) + "<cell_end width:2000" + (c + 1 == row.size() ? " lastCellInRow" : "") + ">\n";
  }
  return document(flow + "<para \"Normal\">\n");
}

// Each record merged and printed shows its own values; the merge's end leaves no data
// and no tags behind.
TEST(WpKelPrintingProgram, AMergeRecordByRecordPrintsEachRecord) {
  wpcalltest::Dir d;
  const std::string data = d.file("data.kw"), doc = d.file("letter.kw");
  std::ofstream(data) << dataDocument({{"Name", "City"}, {"Ann", "Oslo"}, {"Bob", "Lima"}, {"Cy", "Rome"}});
  std::ofstream(doc) << document("<text \"Dear \">\n" + mergeField("Name") + "<text \" of \">\n" + mergeField("City") +
                                 "<para \"Normal\">\n");
  std::string calls = callFile(d, 2453, {str(data.c_str())});
  for (int n = 1; n <= 3; ++n)
    calls += " + " + callFile(d, 2454, {num(n), num(2)}) + " + " +
             callFile(d, 2378, {printRequest(d.file("rec" + std::to_string(n) + ".ps"), true, 1, 1)});
  calls += " + " + callFile(d, 2455, {num(2)});
  const Ran r = wpcalltest::call(doc, calls);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> want = {"Dear Ann of Oslo", "Dear Bob of Lima", "Dear Cy of Rome"};
  for (int n = 1; n <= 3; ++n) {
    const std::string ps = d.file("rec" + std::to_string(n) + ".ps");
    ASSERT_EQ(pdfPages(d, ps), 1);
    const Ran text = sh("pdftotext " + q(ps + ".pdf") + " - | tr -s ' \\n' '  '");
    EXPECT_NE(text.out.find(want[size_t(n - 1)]), std::string::npos) << text.out;
  }
}

// One record merged into the document without printing, by its number and as the
// current one: the saved document's merge fields hold that record's values, also
// when the fields were read in out of date (their evaluation before the save would
// put their placeholders back).
TEST(WpKelPrintingProgram, AMergedRecordFillsTheSavedFields) {
  wpcalltest::Dir d;
  const std::string data = d.file("data.kw");
  std::ofstream(data) << dataDocument({{"Name", "City"}, {"Ann", "Oslo"}, {"Bob", "Lima"}});
  const struct {
    std::string step;
    const char* name;
    const char* city;
    std::string (*field)(const std::string&);
  } cases[] = {{callFile(d, 2456, {num(2)}), "Bob", "Lima", mergeField},
               {callFile(d, 2454, {num(1)}), "Ann", "Oslo", mergeField},
               {callFile(d, 2456, {num(2)}), "Bob", "Lima", outdatedMergeField},
               {callFile(d, 2454, {num(1)}), "Ann", "Oslo", outdatedMergeField}};
  for (const auto& c : cases) {
    const std::string doc = d.file("letter.kw");
    std::ofstream(doc) << document("<text \"Dear \">\n" + c.field("Name") + "<text \" of \">\n" + c.field("City") +
                                   "<para \"Normal\">\n");
    const std::string out = d.file("merged.kw");
    const Ran r = wpcalltest::call(doc, "-save " + q(out) + " " + callFile(d, 2453, {str(data.c_str())}) + " + " + c.step);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string text = slurp(out);
    for (const char* value : {c.name, c.city})
      EXPECT_NE(text.find("<field_value>\n<text \"" + std::string(value) + "\""), std::string::npos) << value << "\n"
                                                                                                     << text;
  }
}

// The merge's steps in this process: the counts, a record found or not, and the end
// leaving no data and no tags behind.
TEST(WpKelPrinting, MergeStepsAndTheirEnd) {
  wpcalltest::Dir d;
  const std::string data = d.file("data.kw");
  std::ofstream(data) << dataDocument({{"Name", "City"}, {"Ann", "Oslo"}, {"Bob", "Lima"}, {"Cy", "Rome"}});
  Doc doc("<text \"Dear \">\n" + mergeField("Name") + "<text \" of \">\n" + mergeField("City") + "<para \"Normal\">\n");
  Outcome o = doIt(doc.wp, 2453, {str(data.c_str())});
  ASSERT_EQ(o.code, 0) << o.text << " " << o.detail;
  EXPECT_EQ(KvIntFromArray(o.result, 0), 2);
  EXPECT_EQ(KvIntFromArray(o.result, 1), 2);
  KvFreeData(o.result);
  EXPECT_EQ(KvIntFromDataPtr(doIt(doc.wp, 2457).result), 3);
  // A record that is not there is not found; the tags are counted when not given.
  EXPECT_EQ(KvIntFromDataPtr(doIt(doc.wp, 2456, {num(4)}).result), 0);
  EXPECT_EQ(KvIntFromDataPtr(doIt(doc.wp, 2456, {num(2)}).result), -1);
  EXPECT_EQ(KvIntFromDataPtr(doIt(doc.wp, 2454, {num(3)}).result), 0);
  ASSERT_EQ(doIt(doc.wp, 2455).code, 0);
  EXPECT_EQ(EdFindGlossaryByName(doc.wp, "Merge$"), 0);
  EXPECT_EQ(WpGetNamedMark(doc.wp, "$$MergeField-1$$"), nullptr);
  EXPECT_EQ(doc.wp->undoDepth, 0);
}

TEST(WpKelPrinting, MergeDataWithoutATableIsRefused) {
  wpcalltest::Dir d;
  const std::string data = d.file("plain.kw");
  std::ofstream(data) << document(para("No table here"));
  Doc doc("<text \"Dear \">\n" + mergeField("Name") + "<para \"Normal\">\n");
  const std::string before = doc.written();
  const Outcome o = doIt(doc.wp, 2453, {str(data.c_str())});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.text, "Does not appear to contain Merge Data table");
  EXPECT_EQ(o.detail, data);
  EXPECT_EQ(doc.wp->undoDepth, 0) << "the undo step is closed before the error";
  doIt(doc.wp, 2455);
  EXPECT_EQ(doc.written(), before);
}

TEST(WpKelPrinting, RemoteClientValuesOfAnUnformattedDocument) {
  Doc doc(para("Remote"));
  // A page beyond the formatted ones, and a band no page reaches, answer nothing.
  EXPECT_EQ(doIt(doc.wp, 2510, {num(500), num(0), num(0)}).result, KV_NULL);
  EXPECT_EQ(doIt(doc.wp, 2510, {num(-1), num(-900000), num(-800000)}).result, KV_NULL);
  for (int code : {2521, 2522}) EXPECT_EQ(doIt(doc.wp, code).code, 0) << code;
}

}  // namespace
