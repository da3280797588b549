// Another document's names, views and objects read from the header part of its file,
// the links count, and the revision-2 and file-name tests; cases as tables over
// real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellput.h"
#include "extdocinfo.h"
#include "funcs.h"
#include "names.h"
#include "sheetdoc.h"
#include "ssobj.h"
#include "views.h"
#include "tempfile.h"

namespace {

// Lines are folded at the line length; these lines stay within it.
const std::string kHead = "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\nSpreadsheet Dump Rev 5.00 Line Length 200\n";
// Each body carries its own closing line by adding this one, so the unended case can leave it off.
const std::string kTail = "*END SPREADSHEETS\n";

// Flattens a result into one list in the fixed order names, views, objects, so a single comparison
// checks content, order and the absence of extra entries. Bit 0 of the flags decides whether a
// path is shown: "object 1 Emb" with no path after it therefore also proves that the bit is clear
// for that object.
std::vector<std::string> summary(const ExtDocInfo& info) {
  std::vector<std::string> out;
  for (const ExtDocName& n : info.names)
    out.push_back("name " + n.name + " " + n.coordinate + (n.flags & 1 ? " -> " + n.path + " " + n.source : ""));
  for (const std::string& v : info.views) out.push_back("view " + v);
  for (const ExtDocObject& o : info.objects)
    out.push_back("object " + std::to_string(o.kind) + " " + o.name + (o.flags & 1 ? " " + o.path : ""));
  return out;
}

// The body is written after kHead, and found is the expected summary() of what was read. A result
// of 1 with an empty found is a successful read that met nothing to report, while 0 is a failed
// read.
struct InfoCase {
  const char* what;
  std::string body;
  uint32_t request;
  int result;
  std::vector<std::string> found;
};

TEST(ExtDocInfo, HeaderLinesGiveNamesViewsAndObjects) {
  const uint32_t all = EXTINFO_NAMES | EXTINFO_VIEWS | EXTINFO_OBJECTS;
  // In the first case the shadow name is listed under its alias Here, with Sales as its source.
  // "View Start" adds no view of its own, so Current appears once. The button is left out, and
  // Later gets its kind and path from the lines between its start and end.
  const InfoCase cases[] = {
      {"every kind",
       "Named Range, Name: .Totals. Coordinate: A:B2..A:C4\n"
       "Shadow Name, Spreadsheet: ~/d/src.ks~ DocId: 3 Name: .Sales. Alias: .Here. Coordinate: A:D1 UseExtAttrs: 1\n"
       "View Start, Name: ~Current~\nView, Name: ~Current~\nView, Name: ~Wide~\n"
       "Graphic Object:.Graphics. Name:~Pic~ Path:~/d/pic.kg~ Origin:(1 2) Size:(3 4) Property:~p~ Macro:~m~ "
       "Range:A:A1 (1.0,1.0)\n"
       "Graphic Object:.Graphics. Name:~Emb~ Path:~Embedded~ Origin:(1 2) Size:(3 4)\n"
       "Graphic Object:.Chart. Name:~Ch~ Path:~/d/ch.kg~ Origin:(1 2) Size:(3 4)\n"
       "Graphic Object:.Button. Name:~Btn~ Path:~x~ Origin:(1 2) Size:(3 4)\n"
       "Graphic Obj Start: ~Later~\nObject Type: Graphics\nObject Path: /d/later.kg\nGraphic Obj End: ~Later~\n" +
           kTail,
       all, 1,
       {"name Totals A:B2..A:C4", "name Here A:D1 -> /d/src.ks Sales", "view Current", "view Wide",
        "object 1 Pic /d/pic.kg", "object 1 Emb", "object 2 Ch", "object 1 Later /d/later.kg"}},
      {"only views asked", "Named Range, Name: .N. Coordinate: A:A1\nView, Name: ~V~\n" + kTail, EXTINFO_VIEWS, 1,
       {"view V"}},
      {"a cell line ends the header part",
       "(DN||) A!A1: 1\nNamed Range, Name: .Late. Coordinate: A:A1\n" + kTail, all, 1, {}},
      {"embedded documents are read over",
       "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nView, Name: ~Inner~\n*END GRAPHICS\n** note\n"
       "View, Name: ~Outer~\n" + kTail,
       all, 1, {"view Outer"}},
      {"an unended embedded document", "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nx\n", all, 0, {}},
  };
  for (const InfoCase& c : cases) {
    TempFile f(kHead + c.body);
    ExtDocInfo info;
    // The 0 asks for no links count, which is why the last argument of the call can be null.
    const ExtDocRequest request{c.request, 0};
    EXPECT_EQ(SSGetExtDocInfo(nullptr, f.path.c_str(), &info, &request, nullptr, 203, nullptr), c.result) << c.what;
    EXPECT_EQ(summary(info), c.found) << c.what;
  }
}

// One info serves all the failing calls, so the check at the end shows that none of them left a
// name behind.
TEST(ExtDocInfo, UnreadableAndForeignFilesGiveNothing) {
  ExtDocInfo info;
  const ExtDocRequest request{EXTINFO_NAMES, 0};
  EXPECT_EQ(SSGetExtDocInfo(nullptr, "/nonexistent/a.ks", &info, &request, nullptr, 203, nullptr), 0);
  // The body holds a well-formed name line, so the 0 comes from the kind of document in the first
  // line and not from a lack of names.
  TempFile graphics("*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nNamed Range, Name: .N. Coordinate: A:A1\n");
  EXPECT_EQ(SSGetExtDocInfo(nullptr, graphics.path.c_str(), &info, &request, nullptr, 203, nullptr), 0);
  TempFile text("just text\n");
  EXPECT_EQ(SSGetExtDocInfo(nullptr, text.path.c_str(), &info, &request, nullptr, 203, nullptr), 0);
  TempFile sheet(kHead + "Named Range, Name: .N. Coordinate: A:A1\n" + kTail);
  // This file is complete and has a name to give; the refusal comes from passing 100 where the
  // other calls pass 203.
  EXPECT_EQ(SSGetExtDocInfo(nullptr, sheet.path.c_str(), &info, &request, nullptr, 100, nullptr), 0);
  EXPECT_TRUE(info.names.empty());
}

TEST(ExtDocInfo, LinksCountAndNameTests) {
  TempFile linked(kHead + "Num ExtLinks: 3\nNamed Range, Name: .after. Coordinate: A:A1\n" + kTail);
  TempFile none(kHead + "Num ExtLinks: 0\n" + kTail);
  TempFile missing(kHead + kTail);
  // The file counts three links but the answer is 1: this is a yes or no, and a count of 0 and a
  // missing count line both give no.
  EXPECT_EQ(SSFileHasLinks(linked.path.c_str()), 1);
  EXPECT_EQ(SSFileHasLinks(none.path.c_str()), 0);
  EXPECT_EQ(SSFileHasLinks(missing.path.c_str()), 0);
  EXPECT_EQ(FileContainsISRs(nullptr, linked.path.c_str(), 0, 203), 1);
  ExtDocInfo info;
  // With the second field set, the count comes back through the last argument.
  const ExtDocRequest count{EXTINFO_NAMES, 1};
  int links = 0;
  EXPECT_EQ(SSGetExtDocInfo(nullptr, linked.path.c_str(), &info, &count, nullptr, 203, &links), 1);
  EXPECT_EQ(links, 3);
  EXPECT_TRUE(info.names.empty());   // reading stopped at the count line
  EXPECT_EQ(extNameExists(nullptr, linked.path.c_str(), "after"), 1);
  // Names of a spreadsheet document are matched by exact case.
  EXPECT_EQ(extNameExists(nullptr, linked.path.c_str(), "After"), 0);
}

struct Rev2Case {
  const char* line;
  int result, flag;
};

TEST(ExtDocInfo, RevisionTwoDocumentsAndSpreadsheetNames) {
  // The first number is matched as a prefix, so one more digit at its end passes while a changed
  // last digit fails. The third field must begin with 2: "2abc" and "20" pass, "3" or nothing
  // fails. Of the second fields here, only 0001 sets the flag.
  const Rev2Case cases[] = {
      {"2278791755874641370 0000 2abc\n", 1, 0},
      {"22787917558746413705 1000x 20\n", 1, 0},
      {"2278791755874641370 0001 2\n", 1, 1},
      {"2278791755874641370 0000 3\n", 0, 0},
      {"2278791755874641371 0000 2\n", 0, 0},
      {"2278791755874641370 0000\n", 0, 0},
  };
  for (const Rev2Case& c : cases) {
    int flag = 0;
    EXPECT_EQ(docIsRev2(nullptr, c.line, &flag), c.result) << c.line;
    EXPECT_EQ(flag, c.flag) << c.line;
    TempFile f(c.line);
    flag = 0;
    EXPECT_EQ(DocIsRev2(nullptr, f.path.c_str(), &flag), c.result) << c.line;
  }
  int flag = 0;
  EXPECT_EQ(DocIsRev2(nullptr, "/nonexistent/x", &flag), 0);
  EXPECT_EQ(ssQuickDocIsSS(nullptr, "/d/book.ks"), 1);
  EXPECT_EQ(ssQuickDocIsSS(nullptr, "/d/book.kw"), 0);
  // The ending counts only after a dot, so a bare "ks" is not a spreadsheet name.
  EXPECT_EQ(ssQuickDocIsSS(nullptr, "ks"), 0);
}

TEST(ExtDocInfo, TheOpenDocumentGivesItsOwnNamesViewsAndObjects) {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  ssLoadVocabulary(ctx);
  const uint32_t id = NameGen(ctx, "Totals", 1);
  ASSERT_NE(id, 0u);
  // Rows and columns count from 0: rows 1 to 3 and columns 1 to 2 are B2..C4 in the expected text.
  RRng def{};
  def.rowA = 1;
  def.rowB = 3;
  def.colA = 1;
  def.colB = 2;
  def.colAAbs = def.rowAAbs = def.sheetAAbs = def.colBAbs = def.rowBAbs = def.sheetBAbs = 1;
  RedefName(ctx, id, &def);
  SaveView(ctx, 1, 0, "Summary", 1, 0);   // besides the sheet's unnamed view
  SSCreateObj(ctx, "Pic", SSOBJ_GRAPHICS, "/d/pic.kg", 1, 0);
  // A path is given here too, but with 0 in the place where Pic has 1, so the summary must show
  // Emb without it.
  SSCreateObj(ctx, "Emb", SSOBJ_GRAPHICS, "/tmp/x.kg", 0, 0);
  SSCreateObj(ctx, "Ch", SSOBJ_CHART, nullptr, 0, 0);
  SSCreateObj(ctx, "Btn", SSOBJ_BUTTON, nullptr, 0, 0);
  ExtDocInfo info;
  const ExtDocRequest all{EXTINFO_NAMES | EXTINFO_VIEWS | EXTINFO_OBJECTS, 0};
  ssGetExtDocInfoFromCurrent(ctx, &all, &info);
  const std::vector<std::string> got = summary(info);
  // An assertion, since the lines below index got up to 4. The unnamed view and the button must
  // not be counted.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "name Totals A:B2..A:C4");
  EXPECT_EQ(got[1], "view Summary");
  EXPECT_EQ(got[2], "object 1 Pic /d/pic.kg");
  EXPECT_EQ(got[3], "object 1 Emb");
  EXPECT_EQ(got[4], "object 2 Ch");
}

}  // namespace
