// The revision-2.1 archive and its parser on small archives written from the
// format's grammar: the header and directory checks, the line discipline, escapes,
// tokens and values, "doc.info", "1.pfa", and the record tree of "1.mm".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "masharchive.h"
#include "mashfile.h"
#include "revparse.h"

namespace {

// Reduces a parse to one number the tests can compare: the DW_Error's number when the parser
// throws, or -1 when it returns normally. An expected -1 therefore means that the bytes must
// parse.
int parseError(const std::string& bytes) {
  DW_MainMashFile m;
  try {
    DW_ParseArchive(bytes, {}, &m);
  } catch (const DW_Error& e) {
    return e.number;
  }
  return -1;
}

// Goes through the whole path, from building the archive to filling the record. A DW_Error is not
// caught here, so it fails the calling test.
DW_MainMashFile parse(const Members& members, DW_ParseOptions options = {}) {
  DW_MainMashFile m;
  DW_ParseArchive(archive(members), options, &m);
  return m;
}

// The logical lines of a member.
std::vector<std::string> lines(const std::string& bytes) {
  std::string a = archive({{"1.mm", bytes}});
  long at;
  // The header gives the member count and, through at, the offset where the directory starts; the
  // directory reader needs both.
  int n = DW_ProcessDocHeader(a, &at);
  std::vector<DW_Member> members;
  // An EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in
  // a function that returns one.
  EXPECT_TRUE(DW_ReadDirectory(a, at, n, &members));
  DW_LineInput in;
  DW_StartMember(&in, a, members[0]);
  std::vector<std::string> out;
  while (DW_InputLine(&in)) out.push_back(in.line);
  return out;
}

TEST(MashArchive, HeaderAndDirectory) {
  // The "doc.info" body is 2 bytes and there are 2 members. The edits below find those two numbers
  // by the width of the blanks before them.
  std::string good = archive({{"doc.info", "x\n"}, {"1.mm", mainText("", "", "")}});
  long at;
  EXPECT_EQ(DW_ProcessDocHeader(good, &at), 2);
  EXPECT_EQ(parseError(good), -1);
  // The writer's header text, as it stands in the archive.
  EXPECT_EQ(DW_MashHeaderLine(3),
            "22787917558746413706 1000    6 12345678901234567890    3 00000000000000000000\n");
  std::string rev5 = good;
  // Index 29 is the "6" after "1000": 20 digits, a blank, four digits and four blanks fill 0 to
  // 28.
  rev5[29] = '5';
  std::string lead = good;
  lead[0] = '3';
  // Three members announced, two directory lines present.
  std::string short3 = good;
  // The replacement has the same nine characters of width, so the directory and the bodies stay at
  // their offsets and only the count is wrong.
  short3.replace(short3.find("   2 0000"), 9, "   3 0000");
  // A member size reaching beyond the archive; a negative one.
  std::string beyond = good;
  // Seven blanks before the 2 match the size in the directory line of "doc.info"; the header has
  // only four blanks before its count, so it is not hit.
  beyond.replace(beyond.find("       2 "), 9, "   99999 ");
  std::string negative = good;
  negative.replace(negative.find("       2 "), 9, "      -2 ");
  // The last two inputs are too short for a header: nothing at all, and 19 of the 20 digits that
  // open one. They must give the same error as a damaged header.
  for (const std::string& bad : {rev5, lead, short3, beyond, negative, std::string(), std::string("2278791755874641370")})
    EXPECT_EQ(parseError(bad), DW_ERR_NOT_MASH) << bad.substr(0, 90);
  // No record text at all.
  EXPECT_EQ(parseError(archive({{"doc.info", "x\n"}})), DW_ERR_NOT_MASH);
}

TEST(MashArchive, MemberNames) {
  // The expected split of a member name at its slashes. An inset needs a folder before a known
  // file name, so "1.gc" alone is of the other kind. A name with no slash, such as "readme", can
  // still come back as the inset name. A docType of 0 goes with the kinds that are not insets, and
  // two file names may share one type, as "1.gc" and "1.bc" do with 201.
  struct Case {
    const char* name;
    DW_MemberKind kind;
    int docType;
    const char* inset;
    const char* second;
  } cases[] = {
      {"doc.info", DW_MEMBER_DOCINFO, 0, "", ""},
      {"1.mm", DW_MEMBER_MAIN, 0, "", ""},
      {"1.pfa", DW_MEMBER_PFA, 0, "", ""},
      {"*inset0.kg/1.gc", DW_MEMBER_INSET, 201, "*inset0.kg", ""},
      {"*a.ks/1.sa", DW_MEMBER_INSET, 203, "*a.ks", ""},
      {"m/1.kel", DW_MEMBER_INSET, 204, "m", ""},
      {"s/*chart.kg/1.sn", DW_MEMBER_INSET, 150, "s", "*chart.kg"},
      {"x/1.bc", DW_MEMBER_INSET, 201, "x", ""},
      {"notes/doc.info", DW_MEMBER_OTHER, 0, "notes", ""},
      {"1.gc", DW_MEMBER_OTHER, 0, "", ""},
      {"readme", DW_MEMBER_OTHER, 0, "readme", ""},
  };
  for (const Case& c : cases) {
    DW_MemberName n = DW_ClassifyMember(c.name);
    EXPECT_EQ(n.kind, c.kind) << c.name;
    EXPECT_EQ(n.docType, c.docType) << c.name;
    EXPECT_EQ(n.insetName, c.inset) << c.name;
    EXPECT_EQ(n.secondName, c.second) << c.name;
  }
}

TEST(MashArchive, LineDiscipline) {
  std::string a79(79, 'a'), b(10, 'b');
  // 80 characters ending in a backslash continue; 90 characters come in two pieces;
  // "." with 79 "1" is "."; any other 80-character line keeps its line feed.
  EXPECT_EQ(lines(a79 + "\\\n" + b + "\n"), std::vector<std::string>{a79 + b});
  // A long line without a backslash is joined again from its pieces, and the line after it stays
  // separate.
  EXPECT_EQ(lines(std::string(90, 'c') + "\nnext\n"), (std::vector<std::string>{std::string(90, 'c'), "next"}));
  EXPECT_EQ(lines("." + std::string(79, '1') + "\n"), std::vector<std::string>{"."});
  EXPECT_EQ(lines(std::string(80, 'd') + "\n"), std::vector<std::string>{std::string(80, 'd') + "\n"});
  // An empty line counts as a line, and text at the end of the archive is returned even without a
  // line feed.
  EXPECT_EQ(lines("one\n\nlast"), (std::vector<std::string>{"one", "", "last"}));
  // A logical line of 2041 characters is read; one of 2042 is too long.
  std::string joined;
  // Each of the 25 pieces adds 79 characters, since the backslash and the line feed are dropped:
  // 1975 in all. The tail is then 66 characters for 2041 and 67 for 2042, short enough to add no
  // further continuation.
  for (int i = 0; i < 25; i++) joined += a79 + "\\\n";
  EXPECT_EQ(lines(joined + std::string(2041 - 25 * 79, 'e') + "\n")[0].size(), 2041u);
  try {
    lines(joined + std::string(2042 - 25 * 79, 'e') + "\n");
    ADD_FAILURE() << "no error";
  } catch (const DW_Error& e) {
    EXPECT_EQ(e.number, DW_ERR_LINE_TOO_LONG);
  }
}

TEST(MashArchive, LineReaderStopsAtTheMemberSize) {
  // The bodies lie next to each other, so the bytes read "first", "second", "other" across the
  // border. The first member's size of 9 ends it after "sec"; a reader that looked only for line
  // feeds would return "second".
  std::string a = archive({{"1.mm", "first\nsec"}, {"doc.info", "ond\nother\n"}});
  long at;
  std::vector<DW_Member> members;
  ASSERT_TRUE(DW_ReadDirectory(a, at, DW_ProcessDocHeader(a, &at), &members));
  DW_LineInput in;
  DW_StartMember(&in, a, members[0]);
  ASSERT_TRUE(DW_InputLine(&in));
  EXPECT_EQ(in.line, "first");
  // The line that runs past the member's end is not returned.
  EXPECT_FALSE(DW_InputLine(&in));
}

// An escape takes up to two characters after the backslash. Hex digits give a byte, so \41 is "A"
// and \4g is the byte 4. Where they give no byte other than zero, the first character stands and
// the second is dropped: \zq becomes "z" and \00x becomes "0x". A doubled backslash yields one,
// and the "41" after it stays text. A backslash that ends the text stays, but in "end\4" it is
// removed.
TEST(MashArchive, Escapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\41", "A"}, {"a\\tb", "a\tb"}, {"\\n", "\n"}, {"\\\\41", "\\41"}, {"\\zq", "z"}, {"\\4g", "\x04"},
      {"\\00x", "0x"}, {"end\\", "end\\"}, {"end\\4", "end4"}, {"plain", "plain"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    DW_CvtEscapedText(&s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(MashArchive, TokensAndValues) {
  DW_Record r;
  std::string line = "RU AB1 MR0,65535  TB4369,\"a\"";
  DW_SetRecord(&r, line);
  EXPECT_EQ(r.code, DW_Code("RU"));
  EXPECT_EQ(DW_GetField(&r), DW_Code("AB"));
  EXPECT_EQ(DW_GetInt(&r), 1);
  // AB has a single value, so a second read gives -1 instead of running on into the next field.
  EXPECT_EQ(DW_GetInt(&r), -1);
  EXPECT_EQ(DW_GetField(&r), DW_Code("MR"));
  // The empty token of the two blanks ends the record's fields.
  EXPECT_EQ(DW_GetField(&r), 0);
  // Once the end is reached it stays reached: the TB after the two blanks is not delivered by a
  // further call.
  EXPECT_EQ(DW_GetField(&r), 0);

  line = "CH CL\"a, b\",\"c d\",x GN\"q\\\"x\" IN,,7 PF\"\"";
  DW_SetRecord(&r, line);
  EXPECT_EQ(DW_GetField(&r), DW_Code("CL"));
  // Commas and blanks inside quotes belong to the string. The bare x is not quoted, so it ends the
  // list, and the next field read passes over it to GN.
  EXPECT_EQ(DW_GetStringArray(&r), (std::vector<std::string>{"a, b", "c d"}));
  EXPECT_EQ(DW_GetField(&r), DW_Code("GN"));
  std::string s;
  EXPECT_TRUE(DW_GetString(&r, &s));
  // The escaped quote does not close the string, and its backslash is left in; turning escapes
  // into characters is the separate step tested above.
  EXPECT_EQ(s, "q\\\"x");
  EXPECT_EQ(DW_GetField(&r), DW_Code("IN"));
  // A missing number still holds its place as 0, so the 7 keeps its third position.
  EXPECT_EQ(DW_GetIntArray(&r), (std::vector<int>{0, 0, 7}));
  EXPECT_EQ(DW_GetField(&r), DW_Code("PF"));
  EXPECT_EQ(DW_GetChar(&r), 0);
  EXPECT_EQ(DW_GetField(&r), 0);

  line = "TXhello world";
  DW_SetRecord(&r, line);
  EXPECT_EQ(r.code, DW_Code("TX"));
  // For TX everything after the two-letter code is data, blank included, so there are no fields to
  // step through.
  EXPECT_EQ(r.data, "hello world");
  EXPECT_EQ(DW_GetField(&r), 0);
  // One character is too short for a code, which gives 0.
  DW_SetRecord(&r, "X");
  EXPECT_EQ(r.code, 0);

  EXPECT_EQ(DW_DecodeHexText("4142"), "AB");
  // A blank in the place of the first digit counts as zero, so " a" is 0x0a, the line feed.
  EXPECT_EQ(DW_DecodeHexText(" a"), "\n");
  EXPECT_EQ(DW_DecodeHexText("e9"), "\xe9");
  // A separator inside quotes does not split, and the quotes stay on the token returned.
  EXPECT_EQ(DW_UtilGetLastTok("a,b,\"c,d\"", ','), "\"c,d\"");
}

TEST(MashParser, DocInfoAndPageFormat) {
  std::string info =
      "SETUP_LANDSCAPE:1\nDoc Reference 3:*inset2.kg\nContinuation Doc 3:b\nContinuation Doc 1:a\n"
      "kelHook:hooks.kel extra\nCreated by:  rev3 to rev2.1 filter.\n";
  // The text line after each slot line belongs to it. Line number 12 and the unknown keyword
  // "Other" are both dropped together with their text, so that "skipped" is not taken for a
  // keyword.
  std::string pfa =
      "printFormatRev 1\npageType 2\nlMargin 1249\nrMargin 3501\nHlineCount 1\nHleftText 0 3\nPage #p\n"
      "pageType 9\nFcentText 0 0\n#d\nFcentText 12 0\nskipped\nOther 1 2\nskipped too\nFlineCount 40\n";
  DW_MainMashFile m = parse({{"doc.info", info}, {"1.pfa", pfa}, {"1.mm", mainText("", "", "")}});
  EXPECT_TRUE(m.landscape);
  ASSERT_EQ(m.docReferences.size(), 1u);
  EXPECT_EQ(m.docReferences[0].number, 3);
  EXPECT_EQ(m.docReferences[0].name, "*inset2.kg");
  // The number in the line is a position counted from 1, so 3 and 1 leave an empty name for the
  // missing 2, whatever the order of the lines. References, in contrast, are a plain list that
  // carries its numbers.
  EXPECT_EQ(m.continuationDocs, (std::vector<std::string>{"a", "", "b"}));
  // Only the first word after the keyword is kept.
  EXPECT_EQ(m.macroHook, "hooks.kel");
  const DW_PageFormat& p = m.pfa;
  EXPECT_TRUE(p.present);
  EXPECT_EQ(p.lMargin, 1249);
  EXPECT_EQ(p.rMargin, 3501);
  // The indexes are the slot, the line and the page type. The two numbers after the keyword are
  // the line and the attributes, here 0 and 3.
  EXPECT_EQ(p.slots[0][0][2].text, "Page #p");
  EXPECT_EQ(p.slots[0][0][2].attrs, 3u);
  // The page type 9 is ignored: the footer part stays on page type 2.
  EXPECT_EQ(p.slots[4][0][2].text, "#d");
  EXPECT_TRUE(p.headerGiven[2]);
  EXPECT_EQ(p.headerLines[2], 1);
  // The 40 lines asked for are held to 10.
  EXPECT_EQ(p.footerLines[2], 10);
  for (int t = 0; t < kPfaPageTypes; t++) {
    if (t != 2) {
      EXPECT_FALSE(p.slots[4][0][t].given);
    }
  }

  // A continuation number beyond the member's size.
  EXPECT_EQ(parseError(archive({{"doc.info", "Continuation Doc 999999:x\n"}, {"1.mm", mainText("", "", "")}})),
            DW_ERR_CORRUPT);
}

TEST(MashParser, RecordTree) {
  std::string templates =
      "H1 SB1 TW8500 TH11000 LA3 PF\"#s-#n\" ZM0\nH2 IL256 IW128 JU2\nAT FO1 SZ4 CO1\n"
      "RU AB1 MR0,65535 TB4369,\"a\",8738,\"b\" TP1,0,2,1\n"
      "RS NM1 MV1 TN\"Letter Head\" TD\"SE\",2,1,\"A\",\"(\",\".\",\")\"\nRU MR1000,60000 CC2 GW3000\n"
      "WP NM1 RN1 BX53\nAL LI0,0 BR0,\"\",65535,\"\"\nCO RN1 JU1\nAT BL1\nEF RN1\nTXhello\nT84142\nRE\n";
  std::string hodge = "SQ RN1 SN\"Figure\" NS1 LA\"A\",\" - \"\nNM RN1\n";
  std::string content =
      "H1 TW8500 TH11000 TF1\nH2\nRS NM1 TD\"SE\",3\nWP NM1 RN1\nCO RN1\nEF RN1\nTXa\nCO RN2\nLF RN1\nDF RN2 DF3\n"
      "XF RN1 MT1\nAT\nEF\nTXmain\nXF MT4\nAT\nEF\nTXsecond\nXF MT2\nCO RN3 AL1\nMF MN\"Name\"\nRE\nIC CP97,0,0\n"
      "PG TY4 PN3 PF\"#s\"\nCB\nIN IN3 VN\"chart\" JU2\nAT BL1 CO4\nCH RN1 CL\"x\",\"y\"\n";
  std::string closing = "RS FR1\nWP\nCO\nEF\nTXnote\nRE\n";
  DW_MainMashFile m = parse({{"1.mm", mainText(templates, hodge, content, closing)}}, {true});
  const DW_Material& t = *m.templates;
  ASSERT_TRUE(t.h1 && t.h2 && t.at && t.ru);
  EXPECT_EQ(t.h1->la, 3);
  EXPECT_EQ(t.h1->pf, "#s-#n");
  EXPECT_EQ(t.h2->il, 256);
  EXPECT_EQ(t.h2->ju, 2);
  EXPECT_EQ(t.at->sz, 4);
  // TB lists position and name in pairs, and TP lists kind and leader in pairs in the same order.
  // The second tab so takes 8738, "b", 2 and 1.
  ASSERT_EQ(t.ru->tabs.size(), 2u);
  EXPECT_EQ(t.ru->tabs[1].position, 8738);
  EXPECT_EQ(t.ru->tabs[1].name, 'b');
  EXPECT_EQ(t.ru->tabs[1].kind, 2);
  EXPECT_EQ(t.ru->tabs[1].leader, 1);
  ASSERT_EQ(t.substances.size(), 1u);
  const DW_Region& tr = *t.substances[0].region;
  // The blank in the name is replaced by an underscore, so look-ups by name must use that form.
  EXPECT_EQ(tr.rs.tn, "Letter_Head");
  EXPECT_TRUE(tr.rs.named);
  EXPECT_EQ(tr.rs.templateKind, 1);
  EXPECT_EQ(tr.rs.td.kind, 1);
  EXPECT_EQ(tr.rs.td.labelLevel, 2);
  EXPECT_EQ(tr.rs.td.numberType, 'A');
  EXPECT_EQ(tr.rs.td.middle, ".");
  ASSERT_TRUE(tr.ru);
  EXPECT_EQ(tr.ru->cc, 2);
  EXPECT_EQ(tr.ru->left, 1000);
  const DW_Paragraph& tp = *tr.substances[0].instance->paragraph;
  EXPECT_EQ(tp.wp.bx, 53);
  ASSERT_EQ(tp.aligns.size(), 1u);
  EXPECT_EQ(tp.aligns[0].stops.size(), 2u);
  ASSERT_EQ(tp.columns.size(), 1u);
  EXPECT_EQ(tp.columns[0].order, 0);
  EXPECT_EQ(tp.columns[0].at->bl, 1);
  const DW_TextField& tf = *tp.columns[0].fields[0].textField;
  ASSERT_EQ(tf.texts.size(), 2u);
  EXPECT_EQ(tf.texts[0].text, "hello");
  EXPECT_EQ(tf.texts[1].text, "AB");
  // Plain and hex texts share one count from 1 within their field, which keeps their order.
  EXPECT_EQ(tf.texts[1].order, 2);

  ASSERT_EQ(m.hodgePodges.size(), 2u);
  EXPECT_EQ(m.hodgePodges[0].sequence->sn, "Figure");
  EXPECT_EQ(m.hodgePodges[0].sequence->numberType, 'A');
  EXPECT_EQ(m.hodgePodges[0].sequence->label, " - ");
  EXPECT_EQ(m.hodgePodges[1].kind, DW_HP_DEFINITION);

  const DW_Material& c = *m.content;
  EXPECT_EQ(c.h1->tf, 1);
  // The five are the region, the page break, the column break, the inset and the choices. The IC
  // record after the region makes no substance of its own but is attached to the region before it.
  ASSERT_EQ(c.substances.size(), 5u);
  const DW_Region& cr = *c.substances[0].region;
  EXPECT_EQ(cr.rs.templateKind, 3);
  EXPECT_EQ(cr.rs.td.labelLevel, 3);
  EXPECT_EQ(c.substances[0].ic, (std::vector<int>{97, 0, 0}));
  const DW_Paragraph& cp = *cr.substances[0].instance->paragraph;
  ASSERT_EQ(cp.columns.size(), 3u);
  EXPECT_EQ(cp.columns[2].order, 3);
  EXPECT_TRUE(cp.ownAlignment);
  const DW_Column& c2 = cp.columns[1];
  // Three fields, not five: the XF records with MT1, MT4 and MT2 open, divide and close a single
  // indexed field, whose two texts are checked below.
  ASSERT_EQ(c2.fields.size(), 3u);
  EXPECT_EQ(c2.fields[0].unitKind, DW_LF);
  EXPECT_EQ(c2.fields[1].unitKind, DW_DF);
  EXPECT_EQ(c2.fields[1].unit->df, 3);
  EXPECT_EQ(c2.fields[2].unitKind, DW_XF);
  const DW_Indexed& x = *c2.fields[2].indexed;
  EXPECT_EQ(x.rn, 1);
  EXPECT_EQ(x.entryKind, 1);
  EXPECT_EQ(x.main->texts[0].text, "main");
  EXPECT_EQ(x.second->texts[0].text, "second");
  EXPECT_EQ(cp.columns[2].fields[0].unit->text, "Name");
  EXPECT_EQ(c.substances[1].instance->pageBreak->ty, 4);
  EXPECT_EQ(c.substances[1].instance->pageBreak->pn, 3);
  EXPECT_EQ(c.substances[2].instance->kind, DW_INST_COLUMN_BREAK);
  const DW_Inset& in = *c.substances[3].instance->inset;
  EXPECT_EQ(in.rec.in, 3);
  EXPECT_EQ(in.rec.vn, "chart");
  EXPECT_EQ(in.at->co, 4);
  EXPECT_EQ(c.substances[4].instance->choices->cl, (std::vector<std::string>{"x", "y"}));
  ASSERT_TRUE(m.closing);
  EXPECT_EQ(m.closing->rs.fr, 1);
}

TEST(MashParser, GrammarBreaks) {
  struct Case {
    // The whole member, not just one part, since some rows break the frame that mainText writes.
    std::string main;
    int error;
  } cases[] = {
      {mainText("RS NM1\nWP\nSE\n", "", ""), DW_ERR_CORRUPT},  // a region ends at another record
      {" Last saved by:\nH0\nWP\n", DW_ERR_CORRUPT},            // no "SE" after the templates
      {" Last saved by:\nSE\nSE\n", DW_ERR_CORRUPT},            // no third "SE"
      {"H0 RV130\nSE\nSE\nSE\n", -1},                         // the first line is skipped, H0 or not
      {mainText("", "", "WP\nCO\nEF\nTX" + std::string(3000, 'x') + "\n"), DW_ERR_LINE_TOO_LONG},
  };
  // The text shown on failure is cut to 60 characters because the last row is over 3000 long.
  for (const Case& c : cases) EXPECT_EQ(parseError(archive({{"1.mm", c.main}})), c.error) << c.main.substr(0, 60);
}

TEST(MashParser, LocalInsets) {
  // The second inset is empty and must still be listed; "1.mm" must not be.
  DW_MainMashFile m = parse({{"1.mm", mainText("", "", "")}, {"*inset0.kg/1.gc", "graphics\n"}, {"s/*c.kg/1.sn", ""}});
  ASSERT_EQ(m.localInsets.size(), 2u);
  EXPECT_EQ(m.localInsets[0].name, "*inset0.kg");
  EXPECT_EQ(m.localInsets[0].docType, 201);
  // The size is that of the body "graphics" with its line feed.
  EXPECT_EQ(m.localInsets[0].member.size, 9);
  EXPECT_EQ(m.localInsets[1].secondName, "*c.kg");
  EXPECT_EQ(m.localInsets[1].docType, 150);
}

}  // namespace
