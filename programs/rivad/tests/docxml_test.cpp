// docxml runs as a program: the Dedir fixtures and the sample come out as well-formed
// XML, indentation and line length follow their options, texts are escaped by the
// character rules, and bad arguments and inputs give their message and status.
#include <sstream>
#include <utility>
#include <string>

#include "programrun.h"

namespace {

const std::string kDocData = KV_DOC_DATA;
const std::string kData = KV_XML_DATA;

class Docxml : public ProgramTest {
protected:
  int docxml(const std::string& args, std::string* err = nullptr) {
    return run(std::string(KV_BIN_DIR) + "/docxml " + args, err);
  }
  std::string flowDoc(const std::string& flow) {
    std::string path = dir + "/in.kw";
    std::ofstream(path, std::ios::binary)
        << "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n"
           "<end_styles>\n<start_flow>\n"
        << flow << "<para \"Normal\">\n<end_flow>\n<end_document>\n*END RIVAD\n";
    return path;
  }
};

TEST_F(Docxml, FixturesAndTheSampleGiveWellFormedXml) {
  for (std::string in :
       {kDocData + "/rich.kw", kDocData + "/resaved.kw", kDocData + "/bodies.kw", kDocData + "/bodies-in.kw", sample()}) {
    SCOPED_TRACE(in);
    std::string err;
    ASSERT_EQ(docxml(in + " " + dir + "/out.xml", &err), 0) << err;
    EXPECT_EQ(Slurp(dir + "/out.xml").rfind("<?xml version=\"1.0\"?>\n<document>\n", 0), 0u);
    EXPECT_EQ(run("xmllint --noout " + dir + "/out.xml", &err), 0) << err;
  }
}

TEST_F(Docxml, IndentationAndLineLengthFollowTheOptions) {
  std::string in = sample();
  struct Case {
    std::string options, expected;
  } cases[] = {{"-i 2", "sample-i2.xml"}, {"-l 40", "sample-l40.xml"}, {"-l 0", "sample-l40.xml"},
               {"-l 10", "sample-l40.xml"}};
  for (const Case& c : cases) {
    ASSERT_EQ(docxml(in + " " + dir + "/out.xml " + c.options), 0) << c.options;
    EXPECT_EQ(Slurp(dir + "/out.xml"), Slurp(kData + "/" + c.expected)) << c.options;
  }
  ASSERT_EQ(docxml(in + " " + dir + "/flat.xml -i 0"), 0);
  std::istringstream lines(Slurp(dir + "/flat.xml"));
  // Only the blank before an attribute begins a broken line.
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("  ", 0), 0u) << line;
}

TEST_F(Docxml, TextsAreEscapedByTheCharacterRules) {
  std::string in = flowDoc("<text \"caf\xe9\t<&>\\\"'\x7f\">\n");
  ASSERT_EQ(docxml(in + " " + dir + "/out.xml"), 0);
  EXPECT_NE(Slurp(dir + "/out.xml").find("<T>caf&#xe9;&#x09;&lt;&amp;&gt;&quot;&apos;\x7f</T>"), std::string::npos)
      << Slurp(dir + "/out.xml");
}

// A control character XML cannot hold goes as a private character that xmldoc
// reads back as the byte, and the text after it stays.
TEST_F(Docxml, ControlCharactersComeBackThroughXmldoc) {
  std::string in = flowDoc("<text \"before ^ab after\">\n<para \"Normal\">\n<text \"Second paragraph\">\n");
  const std::string xml = dir + "/ctl.xml", back = dir + "/back.kw";
  ASSERT_EQ(docxml(in + " " + xml), 0);
  EXPECT_NE(Slurp(xml).find("<T>before &#xe001; after</T>"), std::string::npos) << Slurp(xml);
  std::string err;
  ASSERT_EQ(run(std::string(KV_BIN_DIR) + "/xmldoc " + xml + " " + back, &err), 0) << err;
  const std::string doc = Slurp(back);
  EXPECT_NE(doc.find("<text \"before ^ab after\""), std::string::npos) << doc;
  EXPECT_NE(doc.find("<text \"Second paragraph\""), std::string::npos) << doc;
}

// A document that does not read gives the reader's message and status 1, and the
// output that was there stays.
TEST_F(Docxml, AnUnreadableDocumentFailsAndLeavesTheOutput) {
  const std::string bad = dir + "/bad.kw", out = dir + "/out.xml";
  std::ofstream(bad, std::ios::binary) << "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                                          "<style \"Normal\" firstIndent:12x>\n";
  std::ofstream(out) << "earlier";
  std::string err;
  EXPECT_EQ(docxml(bad + " " + out, &err), 1);
  EXPECT_EQ(err.rfind("docxml: " + bad + ": line 4: ", 0), 0u) << err;
  EXPECT_EQ(Slurp(out), "earlier");
  for (auto [name, message] : {std::pair{"globals-in-value.kw", "line 40: Needed <, but got >"},
                                {"tab-error.kw", "line 8: Quote in illegal place."}}) {
    EXPECT_EQ(docxml(kDocData + "/" + name + " " + out, &err), 1) << name;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(Slurp(out), "earlier");
  }
}

TEST_F(Docxml, HtmlTagFieldsAreTheirRawMarkup) {
  std::string in = flowDoc("<start_field fieldType:27>\n<text \"html_tag -text <hr/>\">\n<field_value>\n"
                           "<text \"v\">\n<end_field>\n");
  ASSERT_EQ(docxml(in + " " + dir + "/out.xml"), 0);
  std::string xml = Slurp(dir + "/out.xml");
  EXPECT_NE(xml.find("\n<hr/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("field"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<T>v</T>"), std::string::npos) << xml;
}

// Tables, variables, pictures and binary objects of the richest fixture.
TEST_F(Docxml, TablesVariablesAndObjects) {
  ASSERT_EQ(docxml(kDocData + "/rich.kw " + dir + "/out.xml"), 0);
  std::string xml = Slurp(dir + "/out.xml");
  for (const char* part : {"Title</T></P>\n        <row ", "<T>a1</T></P>\n                </cell>\n            <cell ",
                           "</cell>\n            </row>\n        <P styleName=\"Normal\">",
                           "keldata=\" &lt; 1 2.5 &quot;", "dataType=\"binary\">\n0001ABFF",
                           "<picture name=\"Logo\" appId=\"dialog_key_bindings\" clip=\"1\" xscale=\"0.500000\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
}

// A local inset as tokv4 writes it: its command names no document type (the object
// has it), so the field is written without one, and the XML is well formed.
TEST_F(Docxml, ALocalInsetWithoutADocumentType) {
  std::string in = flowDoc("<start_field docType:201 appType:2 editable\n<start_eval_value>\n"
                           "<picture \"object1\" width:0 height:0>\n<end_eval_value>\n>\n"
                           "<text \"local_inset \\\"object1\\\"\">\n<field_value>\n"
                           "<picture \"object1\" width:1000 height:800 proportional>\n<end_field>\n");
  std::string err;
  ASSERT_EQ(docxml(in + " " + dir + "/out.xml", &err), 0) << err;
  std::string xml = Slurp(dir + "/out.xml");
  EXPECT_NE(xml.find("<field fieldType=\"local_inset\" appType="), std::string::npos) << xml;
  EXPECT_EQ(xml.find("docType"), std::string::npos) << xml;
  EXPECT_EQ(run("xmllint --noout " + dir + "/out.xml", &err), 0) << err;
}

TEST_F(Docxml, ParagraphsWriteTheirFrameOrNoFrame) {
  std::string in = flowDoc("<text \"x\">\n<para \"Normal\" jumpOver xposTypeRight xpos:100 ypos:50 width:300 "
                           "height:200 frameMargin:10>\n<text \"y\">\n<para \"Normal\" noFrame>\n<text \"z\">\n");
  ASSERT_EQ(docxml(in + " " + dir + "/out.xml"), 0);
  std::string xml = Slurp(dir + "/out.xml");
  EXPECT_NE(xml.find("<P styleName=\"Normal\" frameType=\"jump_over\" xposAlignment=\"right\" "
                     "xposRelativity=\"page\"\n"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("widthType=\"exact\" heightType=\"exact\" xpos=\"100\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<P styleName=\"Normal\" noFrame=\"true\">\n            <T>y</T></P>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<P styleName=\"Normal\">\n            <T>z</T></P>"), std::string::npos) << xml;
}

TEST_F(Docxml, BadArgumentsAndInputs) {
  std::string in = sample(), err;
  for (std::string args : {std::string(), in, std::string("-i 2 x"), in + " out.xml -q 2", in + " out.xml -i", in + " out.xml -i -1"}) {
    EXPECT_EQ(docxml(args, &err), 1) << args;
    EXPECT_EQ(err.rfind("Usage: docxml <wp_file_in> <xml_file_out>", 0), 0u) << args;
  }
  EXPECT_EQ(docxml(dir + "/missing.kw " + dir + "/out.xml", &err), 1);
  EXPECT_EQ(err, "wpxmlwrit (XMLOUTDoIt): " + dir + "/missing.kw: Problem opening input file: No such file or directory\n");
  EXPECT_EQ(docxml(in + " " + dir + "/no/such/out.xml", &err), 1);
  EXPECT_NE(err.find("Problem opening output file: No such file or directory"), std::string::npos) << err;
}

}  // namespace
