// xmldoc runs as a program: what docxml wrote reads back to the same document (the
// XML written again is the same, also after xmllint re-serialized it), the elements
// of the vocabulary become their beads, and bad inputs give their messages and
// statuses. The reader is also run in process, where the beads themselves are seen.
#include <cstring>
#include <sstream>
#include <string>

#include "kvstubs.h"
#include "programrun.h"
#include "wpput.h"
#include "wpread.h"
#include "xmlread.h"

namespace {

const std::string kDocData = KV_DOC_DATA;
const std::string kBin = KV_BIN_DIR;

class Xmldoc : public ProgramTest {
protected:
  int xmldoc(const std::string& args, std::string* err = nullptr) { return run(kBin + "/xmldoc " + args, err); }
  // docxml of a Dedir document, as text.
  std::string docxml(const std::string& in) {
    std::string out = dir + "/again.xml", err;
    EXPECT_EQ(run(kBin + "/docxml " + in + " " + out, &err), 0) << err;
    return Slurp(out);
  }
  // The XML of a document whose flow holds the given elements, read by xmldoc and
  // written again by docxml.
  std::string throughFlow(const std::string& flow, std::string* err = nullptr) {
    std::string in = write("in.xml", "<?xml version=\"1.0\"?>\n<document><flow>" + flow + "</flow></document>\n");
    std::string e;
    EXPECT_EQ(xmldoc(in + " " + dir + "/out.kw", &e), 0) << e;
    if (err) *err = e;
    return docxml(dir + "/out.kw");
  }
};

// A table whose cells end with a paragraph of their own, with a cell end alone,
// and both; a table in a field's value.
std::string cellsDoc() {
  return "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
         "<style \"Normal\" face:\"Times\" size:12>\n<end_styles>\n<start_flow>\n<text \"Before\">\n<para \"Normal\">\n"
         "<row_start>\n<text \"a1\">\n<para \"Normal\">\n<cell_end width:1000>\n<text \"b1\">\n<para \"Normal\">\n"
         "<text \"b2\">\n<cell_end width:1000 lastCellInRow>\n<row_start>\n<cell_end width:1000>\n<text \"d1\">\n"
         "<para \"Normal\">\n<cell_end width:1000 lastCellInRow>\n<text \"After\">\n<para \"Normal\">\n"
         "<start_field fieldType:14>\n<text \"glossary x\">\n<field_value>\n<row_start>\n<text \"in\">\n<para \"Normal\">\n"
         "<cell_end width:1000 lastCellInRow>\n<end_field>\n<para \"Normal\">\n"
         "<section pageWidth:8500 pageHeight:11000>\n<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
}

// What docxml wrote of a document comes back: docxml of xmldoc's document is the
// XML it came from, save for what the format cannot carry (a graphics bead, written
// as a comment; a binary variable value, whose text form the reader refuses; the
// skeleton's "Normal" style, kept when the XML brings none). The XML of a document
// that xmldoc wrote comes back exactly, also read from xmllint's re-serialization
// (real UTF-8 characters, other indentation). The two fixtures that the Dedir reader
// reads only in part are written with a style that a save completes, so they are
// held to the second round only.
TEST_F(Xmldoc, DocxmlOutputReadsBackToTheSameDocument) {
  auto cells = [&] { return write("cells.kw", cellsDoc()); };
  struct Case {
    std::string in;
    bool firstRound, addsNormal;
  } cases[] = {{kDocData + "/rich.kw", true, false},      {kDocData + "/resaved.kw", true, false},
               {kDocData + "/bodies.kw", true, true},     {kDocData + "/bodies-in.kw", true, true},
               {sample(), true, false}, {cells(), true, false}};
  auto through = [&](const std::string& xml, const std::string& name) {
    std::string err;
    EXPECT_EQ(xmldoc(xml + " " + dir + "/" + name, &err), 0) << err;
    return docxml(dir + "/" + name);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string first = dir + "/first.xml", err;
    ASSERT_EQ(run(kBin + "/docxml " + c.in + " " + first, &err), 0) << err;
    std::string second = through(first, "second.kw");
    if (c.firstRound) {
      std::string expected, line;
      std::istringstream lines(Slurp(first));
      // The document writer leaves out the value of a linked field the user cannot
      // edit (it is fetched from its file again), so the second round has none.
      bool linked = false, noValue = false;
      while (std::getline(lines, line)) {
        if (line.find("<!--ERROR!  Unrecognized tag-->") != std::string::npos) continue;
        if (line.find("<field ") != std::string::npos)
          linked = line.find("fieldType=\"link\"") != std::string::npos ||
                   line.find("fieldType=\"local_inset\"") != std::string::npos;
        if (linked && line.find("editable=\"false\"") != std::string::npos) noValue = true;
        if (noValue && line.find("</field_value>") != std::string::npos && line.find("<field_value>") == std::string::npos) {
          line = line.substr(0, line.find_first_not_of(' ')) + "</field_value>";
          linked = noValue = false;
        }
        if (line.find("keldata=\"&lt;start_data binary&gt;") != std::string::npos)
          line = line.substr(0, line.find("keldata=")) + "keldata=\" null\"/>";
        expected += line + "\n";
      }
      std::string got = second;
      if (c.addsNormal) {
        size_t at = got.find("        <style name=\"Normal\"");
        ASSERT_NE(at, std::string::npos) << got;
        got.erase(at, got.find("</style>\n", at) + 9 - at);
      }
      EXPECT_EQ(got, expected);
    }
    std::string secondXml = write("second.xml", second);
    EXPECT_EQ(through(secondXml, "third.kw"), second);
    std::string formatted = dir + "/formatted.xml";
    ASSERT_EQ(run("xmllint --format --encode UTF-8 " + secondXml + " >" + formatted), 0);
    EXPECT_EQ(through(formatted, "formatted.kw"), second);
  }
}

// The names on which writer and reader differ read back in the writer's form too.
TEST_F(Xmldoc, WritersNamesOfNumberFormatsCaseAndRestartReadBack) {
  std::string xml = throughFlow(
      "<row><cell caseChange=\"upper\"><P><T>a</T></P></cell><cell caseChange=\"lower\"><P><T>b</T></P></cell>"
      "</row><P><T>x</T></P>"
      "<section pageWidth=\"8500\" pageHeight=\"11000\" sectNumFmt=\"letter_u\" sectNumCtl=\"incrementPrevious\" "
      "pageNumCtl=\"usePageNumVal\" pageNumVal=\"5\"/>");
  for (const char* part : {"caseChange=\"upper\"", "caseChange=\"lower\"", "sectNumFmt=\"letter_u\"",
                           "pageNumCtl=\"usePageNumVal\" pageNumVal=\"5\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  for (const char* fmt : {"arabic", "letter_l", "roman_u", "roman_l"}) {
    std::string again = throughFlow(std::string("<P><T>x</T></P><section pageWidth=\"8500\" pageHeight=\"11000\" "
                                                "sectNumFmt=\"") + fmt + "\"/>");
    EXPECT_NE(again.find(std::string("sectNumFmt=\"") + fmt + "\""), std::string::npos) << fmt << "\n" << again;
  }
}

TEST_F(Xmldoc, ElementsBecomeTheirBeads) {
  struct Case {
    std::string flow, expected;
  } cases[] = {
      {"<P><T underlineUnit=\"word\" underlineNumber=\"double\">u</T></P>",
       "<T underlineNumber=\"double\" underlineUnit=\"word\">u</T>"},
      {"<P><T underlineNumber=\"double\" underlineUnit=\"word\">u</T></P>",
       "<T underlineNumber=\"double\" underlineUnit=\"word\">u</T>"},
      {"<P><T underlineNumber=\"single\" underlineUnit=\"no_tabs\">u</T></P>",
       "<T underlineNumber=\"single\" underlineUnit=\"no_tabs\">u</T>"},
      {"<P localTabs=\"true\"><tabStop position=\"720\" type=\"decimal\"/><T>t</T></P>",
       "<tabStop position=\"720\" type=\"decimal\" alignChar=\".\"/>"},
      {"<P localTabs=\"true\"><tabStop position=\"100\" leaders=\"..\" type=\"right\"/><T>t</T></P>",
       "<tabStop position=\"100\" leaders=\"..\" type=\"right\"/>"},
      {"<P><equation><matrix/></equation><T>e</T></P>", "<equation/>"},
      {"<P><T>caf&#xe9;</T></P>", "<T>caf&#xe9;</T>"},
      {"<P><T>a&amp;b</T></P>", "<T>a&amp;b</T></P>"},
      {"<P><T>x</T><blink x=\"1\"><T>in</T></blink></P>", "<blink x=\"1\" >"},
      {"<P><T>x</T><blink x=\"1\"><T>in</T></blink></P>", "</blink>"},
      {"<P leftIndent=\"360\" justify=\"full\" noFrame=\"true\"><T bold=\"true\" size=\"14\">b</T></P>",
       "justify=\"full\" leftIndent=\"360\" noFrame=\"true\"><T bold=\"true\" size=\"14\">b</T></P>"},
      {"<P><T>p</T></P><page_break loc=\"odd_page\"/><P><T>q</T><marker name=\"m1\"/></P>",
       "<page_break loc=\"odd_page\"/>"},
      {"<P><field fieldType=\"page_number\" editable=\"false\"><T>page_number</T><field_value><T>3</T>"
       "</field_value></field></P>",
       "<field fieldType=\"page_number\" editable=\"false\">"},
  };
  for (const Case& c : cases) {
    std::string xml = throughFlow(c.flow);
    // Indentation aside.
    std::string flat;
    for (size_t i = 0; i < xml.size(); ++i) {
      if (xml[i] == '\n') {
        while (i + 1 < xml.size() && xml[i + 1] == ' ') ++i;
        continue;
      }
      flat += xml[i];
    }
    EXPECT_NE(flat.find(c.expected), std::string::npos) << c.flow << "\n" << xml;
  }
}

TEST_F(Xmldoc, StylesColoursAndVariablesOfTheSameNameReplaceTheirElders) {
  std::string in = write("in.xml",
                         "<document><styles><style name=\"Normal\" parent=\"\" size=\"10\"/>"
                         "<style name=\"Normal\" parent=\"\" size=\"14\"/><color name=\"Sea\" c=\"1\" m=\"2\" y=\"3\" "
                         "k=\"4\"/><color name=\"Sea\" c=\"9\" m=\"9\" y=\"9\" k=\"9\"/></styles>"
                         "<flow><P><T>x</T></P></flow><variables>"
                         "<variable name=\"v\" keldata=\" 1\"/><variable name=\"v\" keldata=\" &lt; 1 2.5 &quot;a&quot; "
                         "null &gt;\"/><variable name=\"s\" keldata=\" &quot;q\\&quot;b\\\\n\\n&quot;\"/>"
                         "</variables></document>");
  ASSERT_EQ(xmldoc(in + " " + dir + "/out.kw"), 0);
  std::string xml = docxml(dir + "/out.kw");
  EXPECT_EQ(xml.find("size=\"10\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("size=\"14\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("c=\"1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<color name=\"Sea\" c=\"9\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("keldata=\" 1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("keldata=\" &lt; 1 2.5 &quot;a&quot; null&gt;\""), std::string::npos) << xml;
  // A quote, a backslash and a newline in a string, escaped both ways.
  EXPECT_NE(xml.find("keldata=\" &quot;q\\&quot;b\\\\n\\n&quot;\""), std::string::npos) << xml;
}

TEST_F(Xmldoc, WithoutFlowTheSkeletonLosesItsClosingParagraphAndSection) {
  std::string in = write("in.xml", "<document><styles/></document>");
  ASSERT_EQ(xmldoc(in + " " + dir + "/out.kw"), 0);
  std::string xml = docxml(dir + "/out.kw");
  EXPECT_NE(xml.find("<flow>\n"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<section"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<P"), std::string::npos) << xml;
}

TEST_F(Xmldoc, TemplateGivesTheSkeleton) {
  std::string templ = sample(), in = write("in.xml", "<document><flow><P><T>new</T></P></flow></document>");
  ASSERT_EQ(xmldoc(in + " " + dir + "/out.kw -t " + templ), 0);
  std::string xml = docxml(dir + "/out.kw");
  EXPECT_NE(xml.find("This sample document was written by docsample for Ada Lovelace."), std::string::npos) << xml;
  EXPECT_NE(xml.find("<T>new</T>"), std::string::npos) << xml;
  std::string err;
  EXPECT_EQ(xmldoc(in + " " + dir + "/out.kw -t", &err), 0);
  EXPECT_EQ(err, "xmlread: Missing template doc after -t\n");
  EXPECT_EQ(xmldoc(in + " " + dir + "/out.kw -t " + dir + "/none.kw", &err), 0);
  EXPECT_EQ(err, "xmlread: Error encountered reading template document: " + dir + "/none.kw\n");
}

TEST_F(Xmldoc, ForeignElementsOutsideTheFlowAndStrictMode) {
  std::string in = write("in.xml", "<document><styles><blink/></styles><flow><P><T>x</T><b/></P></flow></document>");
  std::string err;
  ASSERT_EQ(xmldoc(in + " " + dir + "/out.kw", &err), 0);
  EXPECT_EQ(err, "xmlread (XmlinStartUnknownTag): line 1 (column 18): The element <blink ...> can only appear "
                 "between <flow> and </flow>\n");
  EXPECT_NE(docxml(dir + "/out.kw").find("<b >"), std::string::npos);
  ASSERT_EQ(xmldoc(in + " " + dir + "/out.kw -s", &err), 0);
  EXPECT_NE(err.find("Unrecognized start tag name: blink"), std::string::npos) << err;
  EXPECT_NE(err.find("Unrecognized start tag name: b\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Unrecognized end tag name: b\n"), std::string::npos) << err;
  EXPECT_EQ(docxml(dir + "/out.kw").find("<b "), std::string::npos);
}

TEST_F(Xmldoc, BadInputsGiveTheirMessagesAndStatuses) {
  std::string err;
  EXPECT_EQ(xmldoc("only.xml", &err), 1);
  EXPECT_EQ(err, "Usage: xmldoc <xml_file_in> <wp_file_out> [-t tmpl_doc]\n");
  EXPECT_EQ(xmldoc(dir + "/missing.xml " + dir + "/out.kw", &err), 1);
  EXPECT_EQ(err, "xmlread: Can't open input file :" + dir + "/missing.xml: No such file or directory\n");
  std::string good = write("good.xml", "<document><flow><P><T>x</T></P></flow></document>");
  EXPECT_EQ(xmldoc(good + " " + dir + "/no/such.kw", &err), 1);
  EXPECT_EQ(err.rfind("xmlread: Error encountered creating output document: ", 0), 0u) << err;
  EXPECT_NE(err.find(dir + "/no"), std::string::npos) << err;
  EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;

  struct Case {
    std::string xml, message;
    int status;
  } cases[] = {
      // Cut off: reported with the place, what was read is still written.
      {"<document><flow><P><T>kept</T></P><P><T>cut", ":1:43: no element found\n", 1},
      {"<document><flow><P><T>x</T><object name=\"o\" docType=\"DATA\" appType=\"unknown\" dataType=\"binary\">"
       "41zz42</object></P></flow></document>",
       "Invalid Hex Data: 122 122.\n", 0},
      {"<document><variables><variable name=\"v\" keldata=\" 1 2\"/></variables></document>",
       "Single KEL value expected.\n", 0},
      {"<document><variables><variable name=\"v\" keldata=\" &quot;open\"/></variables></document>",
       "End of line detected in a quoted string\n", 0},
      {"<document><flow><P><T>x</T></P><P><T>y</T></P></flow><globals colour=\"x\"/></document>",
       "Unrecognized attribute name: 'colour'\n", 0},
      // Beads that the writer could not save where they would stand are dropped.
      {"<document><P><T>before the flow</T></P><flow><P><T>x</T></P></flow></document>",
       "Text in the style section belongs in a glossary\n", 0},
      {"<document><flow><P><T>x</T><color name=\"c\"/></P></flow></document>",
       "Styles, series, colours and glossaries belong in the style section\n", 0},
  };
  for (const Case& c : cases) {
    std::string in = write("bad.xml", c.xml);
    EXPECT_EQ(xmldoc(in + " " + dir + "/out.kw", &err), c.status) << c.xml;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(std::string(err, 0, err.size() - c.message.size()).find(c.status ? "bad.xml" : "xmlread ("),
              std::string::npos)
        << err;
  }
  // The bounds of the pushed elements and of a paragraph's tab stops end the read.
  std::string deep, tabs;
  for (int k = 0; k < 1001; ++k) deep += "<P>";
  for (int k = 0; k < 1001; ++k) tabs += "<tabStop position=\"1\"/>";
  for (auto [xml, message] : {std::pair<std::string, std::string>{"<document><flow>" + deep, "Elements nested too deeply\n"},
                              {"<document><flow><P>" + tabs + "</P></flow></document>", "Too many tab stops\n"}}) {
    EXPECT_EQ(xmldoc(write("bad.xml", xml) + " " + dir + "/out.kw", &err), 1);
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
  // The cut-off document kept what came before the cut.
  std::string in = write("cut.xml", cases[0].xml);
  EXPECT_EQ(xmldoc(in + " " + dir + "/out.kw"), 1);
  EXPECT_NE(docxml(dir + "/out.kw").find("<T>kept</T>"), std::string::npos);
}

// In process: the beads themselves.
class XmlReader : public ::testing::Test {
protected:
  WPX* wp = nullptr;
  void SetUp() override {
    KvInstallStandaloneStubs();
    wp = KvStandaloneInstance();
    WpReadInfo info;
    WpMinimumDoc(wp, &info);
    XmlinMessages = nullptr;
  }
  void TearDown() override {
    XmlinMessages = stderr;
    KvFreeStandaloneInstance(wp);
  }
  void read(const std::string& flow) {
    std::string xml = "<document><flow>" + flow + "</flow></document>";
    ASSERT_TRUE(XmlinReadBuffer(wp, "test", xml.data(), xml.size(), false));
    XmlinPostprocess(wp);
  }
  template <class B>
  B* first(int beadClass) {
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == beadClass) return static_cast<B*>(wp->beads[i]);
    return nullptr;
  }
};

TEST_F(XmlReader, LinkFieldArgumentsAndBinaryObjectData) {
  read("<P><field fieldType=\"link\" docType=\"ASCII\" appType=\"word_processor\"><T>a \"b\" c</T><field_value>"
       "<T>v</T></field_value></field><object name=\"o\" docType=\"DATA\" appType=\"unknown\" dataType=\"binary\">"
       "4142\n43</object></P>");
  auto* f = first<EdFieldStartBead>(ED_FIELD_START);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->numArgs, 3);
  EXPECT_STREQ(EdFieldArg(f, 0), "a");
  EXPECT_STREQ(EdFieldArg(f, 1), "b");
  EXPECT_STREQ(EdFieldArg(f, 2), "c");
  auto* o = first<EdObjectBead>(ED_OBJECT);
  ASSERT_TRUE(o);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(EdBeadData(o)), o->dataLen), "ABC");
}

TEST_F(XmlReader, FieldLevelsAndLatinOneText) {
  read("<P><T>caf\xc3\xa9</T><field fieldType=\"date\"><T>date</T><field_value><T>1</T></field_value></field></P>");
  int levels[3] = {-1, -1, -1};
  for (int i = 1; i < wp->numBeads; ++i) {
    int c = wp->beads[i]->beadClass;
    if (c == ED_FIELD_START) levels[0] = EdFieldLevel(wp->beads[i]);
    if (c == ED_FIELD_SPLIT) levels[1] = EdFieldLevel(wp->beads[i]);
    if (c == ED_FIELD_END) levels[2] = EdFieldLevel(wp->beads[i]);
  }
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[1], 1);
  EXPECT_EQ(levels[2], 1);
  std::string text;
  for (int i = 1; i < wp->numBeads && wp->beads[i]->beadClass != ED_FIELD_START; ++i)
    if (wp->beads[i]->beadClass == ED_TEXT) text += EdBeadText(static_cast<EdTextBead*>(wp->beads[i]));
  EXPECT_EQ(text, "caf\xe9");
}

TEST(XmlKel, TextFormsReadToTheirValues) {
  std::string error;
  KelData v = XmlinReadKelValue("< 1 2.5 \"a\" null < -3 >>", &error);
  EXPECT_EQ(error, "");
  ASSERT_TRUE(KvIsArray(v));
  ASSERT_EQ(KvArraySize(v), 5);
  EXPECT_EQ(KvIntFromDataPtr(KvArrayElement(v, 0)), 1);
  EXPECT_DOUBLE_EQ(KvFloatFromDataPtr(KvArrayElement(v, 1)), 2.5);
  EXPECT_STREQ(KvStrPtrFromDataPtr(KvArrayElement(v, 2)), "a");
  EXPECT_EQ(KvArrayElement(v, 3), KelData(0));
  EXPECT_EQ(KvIntFromDataPtr(KvArrayElement(KvArrayElement(v, 4), 0)), -3);
  KvFreeData(v);
  v = XmlinReadKelValue(" \"q\\\"b\\\\\\n\"", &error);
  EXPECT_STREQ(KvStrPtrFromDataPtr(v), "q\"b\\\n");
  KvFreeData(v);

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {" 1 2", "Single KEL value expected."},  {"< 1 > 2", "Single KEL value expected."},
      {" word", "Unknown KEL value."},         {"<start_data binary>", "Unknown KEL value."},
      {" \"open", "End of line detected in a quoted string"}, {" ab\"c\"", "Quote in illegal place."},
      {" 1\\2", "Illegal character '\\'"},     {" 1x", "Improperly formed number"},
      {" 1.2.3", "Improperly formed number"},  {" >", "Unknown KEL value."},
  };
  for (const Case& c : cases) {
    v = XmlinReadKelValue(c.text, &error);
    EXPECT_EQ(error, c.message) << c.text;
    EXPECT_EQ(v, KelData(0)) << c.text;
  }
  std::string longToken(40000, '1');
  XmlinReadKelValue(longToken.c_str(), &error);
  EXPECT_EQ(error, "Line too long");
}

}  // namespace
