// Attribute items, pictures, data blocks and equations as the reader takes them,
// document variables, and the upgrader of revision-2 documents run through a
// stand-in program with its exit statuses and message file.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "readfixture.h"
#include "wpbead.h"
#include "wphost.h"
#include "wpnames.h"

namespace {

std::string docAt(int version, const std::string& flow, const std::string& after = "") {
  return "*BEGIN RIVAD VERSION=" + std::to_string(version) +
         "/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"N\">\n<end_styles>\n<start_flow>\n" + flow +
         "<end_flow>\n" + after + "<end_document>\n*END RIVAD\n";
}

class ItemTest : public ReadTest {
protected:
  WpParaRec* para(int version, const std::string& items) {
    EXPECT_EQ(readText(docAt(version, "<para \"N\" " + items + ">\n")), 0) << info.errorText;
    return WpBead<EdParagraphBead>(wp, wp->flowStart + 1)->attrs;
  }
  EdBead* first(const std::string& flow) {
    EXPECT_EQ(readText(docAt(500, flow)), 0) << info.errorText;
    return wp->beads[wp->flowStart + 1];
  }
};

TEST_F(ItemTest, ParagraphItems) {
  EXPECT_EQ(para(500, "level:12")->para.v.level, 9);
  EXPECT_EQ(para(500, "level:-3")->para.v.level, 0);
  WpParaRec* r = para(500, "frameMargin:100");
  EXPECT_EQ(r->frame.v.leftFrameMargin + r->frame.v.rightFrameMargin + r->frame.v.topFrameMargin +
                r->frame.v.bottomFrameMargin, 400);
  EXPECT_EQ(para(500, "lineSpacingMode:1")->para.v.lineSpacingMode2, 4);
  EXPECT_EQ(para(430, "lineSpacingMode:1")->para.v.lineSpacingMode2, 5);
  r = para(430, "lineSpacing:240");
  EXPECT_EQ(r->para.v.lineSpacingMode2, 6);
  EXPECT_EQ(r->para.v.lineSpacingCountHeight, 1000);
  EXPECT_EQ(r->para.v.lineSpacingSep, 240);
  EXPECT_TRUE(r->para.paraMask & WP_PM_LINEGROUP);
  // Items in any order: paragraph and frame items after a text item or a tab.
  r = para(500, "underline xpos:100 leftTab:720 leftIndent:50");
  EXPECT_EQ(r->frame.v.xpos, 100);
  EXPECT_EQ(r->frame.frameType, 2);
  EXPECT_EQ(r->para.v.leftIndent, 50);
  EXPECT_TRUE(r->text.textMask & WP_TM_UNDERLINE);
  EXPECT_EQ(r->numTabs, 1);
}

TEST_F(ItemTest, TabStops) {
  WpParaRec* r = para(500, "decimalTab:1440:\",\":\".\" leftTab:100 rightTab:200");
  EXPECT_EQ(r->numTabs, 3);
  EXPECT_EQ(r->localTabs, -1);
  const WpTabStop& d = WpRecTabs(r)[0];
  EXPECT_EQ(d.tabKind, 3);
  EXPECT_EQ(d.decimalChar, ',');
  EXPECT_STREQ(d.leader, ".");
  EXPECT_EQ(WpRecTabs(r)[2].tabKind, 1);
  EXPECT_EQ(WpRecTabs(r)[2].position, 200);
}

TEST_F(ItemTest, EscapedAndHexadecimalData) {
  auto* o = static_cast<EdObjectBead*>(first("<object \"o\">\n<start_data ascii>\n\\x41\\t<end_data>\n"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(EdBeadData(o)), o->dataLen), "A\t");
  EXPECT_EQ(readText(docAt(500, "<object \"o\">\n<start_data ascii>\n\\x4g\n<end_data>\n")), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "line 9: Invalid Hex Data");
  EXPECT_EQ(readText(docAt(500, "<object \"o\">\n<start_data binary>\n41 42\n<end_data>\n")), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "line 9: Invalid Hex Data");
}

TEST_F(ItemTest, PicturesAndTheirSource) {
  auto* b = static_cast<EdBitmapBead*>(first("<picture \"p\" xOffset:5 proportional>\n"));
  EXPECT_TRUE(b->bitmapFlags2 & ED_BM2_PROPORTIONAL);
  ASSERT_TRUE(KvIsArray(b->source));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(b->source, 0), 0), 5);
  // The display's units record goes with the offsets, as element 2.
  KelData units = KvArrayElement(b->source, 2);
  ASSERT_TRUE(KvIsArray(units));
  EXPECT_EQ(KvArraySize(units), 4);
  EXPECT_EQ(KvIntFromArray(units, 0), 1000);
  EXPECT_EQ(KvIntFromArray(units, 1), 1);
  EXPECT_EQ(KvIntFromArray(units, 2), 0);
  EXPECT_STREQ(KvStrPtrFromArray(units, 3), "mils");
  b = static_cast<EdBitmapBead*>(first("<picture \"p\">\n"));
  EXPECT_EQ(b->source, KelData(0));
  EXPECT_FALSE(b->bitmapFlags2 & ED_BM2_PROPORTIONAL);
  // A scale of 70 digits is saved whole and reads back.
  b = static_cast<EdBitmapBead*>(first("<picture \"p\" yScale:-" + std::string(70, '1') + ".5>\n"));
  double scale = b->yScale;
  std::string saved = write();
  ASSERT_EQ(readText(saved), 0) << info.errorText;
  EXPECT_EQ(WpBead<EdBitmapBead>(wp, wp->flowStart + 1)->yScale, scale);
}

// A source given with picSource is the picture's source: the offsets beside it
// build nothing.
TEST_F(ItemTest, APictureSourceWinsOverTheOffsets) {
  auto* b = static_cast<EdBitmapBead*>(first("<picture \"p\" appId:2 picSource:\"#7\\n\" xOffset:5>\n"));
  EXPECT_TRUE(KvIsInt(b->source));
  EXPECT_EQ(KvIntFromDataPtr(b->source), 7);
}

// A source read from the file whose box holds a value that is no number still
// saves: the offsets that are numbers are written, the others left out.
TEST_F(ItemTest, APictureSourceWithATextInItsBoxSavesItsNumbers) {
  KelData box = KvMakeArray(0);
  box = KvAddIntToArray(box, 0, 10);
  box = KvAddStrToArray(box, 1, "wide");
  box = KvAddIntToArray(box, 2, 30);
  KelData source = KvAddArrayToArray(KvMakeArray(0), 0, box);
  std::string text;
  for (char c : KvKelDataToInsetStr(source)) {
    if (c == '\n' || c == '"' || c == '\\') text += '\\';
    text += c == '\n' ? 'n' : c;
  }
  KvFreeData(source);
  ASSERT_EQ(readText(docAt(500, "<picture \"p\" appId:2 picSource:\"" + text + "\">\n")), 0) << info.errorText;
  std::string saved = write();
  EXPECT_NE(saved.find(" xOffset:10 srcWidth:30>"), std::string::npos) << saved;
  ASSERT_EQ(readText(saved), 0) << info.errorText;
  EXPECT_EQ(write(), saved);
}

TEST_F(ItemTest, EquationTokens) {
  auto* e = static_cast<EdEquationBead*>(first("<equation <eqn_begin>\n<tmpl symbol \"abc\" bold>\n<eqn_end>\n>\n"));
  ASSERT_EQ(e->numToks, 5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(EdEqnTokens(e)[i].text[0], "abc"[i - 1]);
    EXPECT_EQ(EdEqnTokens(e)[i].attrFlags, WP_TM_BOLD);
  }
  EXPECT_EQ(EdEqnTokens(e)[4].kind, 1);
  EXPECT_EQ(e->fullSize, 12);  // fullSize by default
  EXPECT_STREQ(e->styles[0].name, "Math");
}

// An equation style whose name holds a quote is saved so that it reads back.
TEST_F(ItemTest, SpaceAndMatrixTemplates) {
  auto* e = static_cast<EdEquationBead*>(
      first("<equation <eqn_begin>\n<tmpl symbol space:258>\n<tmpl matrix matrixRows:2 matrixCols:3 "
            "matrixRowAlign:bottomAlign equalColWidths>\n<eqn_end>\n>\n"));
  // The matrix written without its cells is given six empty ones.
  ASSERT_EQ(e->numToks, 4 + 6 * 2);
  const EqnToken& space = EdEqnTokens(e)[1];
  EXPECT_EQ(space.subtype, 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(space.text), 4), std::string("\0\0\1\2", 4));
  const EqnToken& matrix = EdEqnTokens(e)[2];
  EXPECT_EQ(matrix.type, 9);
  EXPECT_EQ(matrix.text[0], 2);
  EXPECT_EQ(matrix.text[1], 3);
  EXPECT_EQ(matrix.aligns, 2u | 2u << 16);
}

TEST_F(ItemTest, EquationStyleNamesReadBackWhole) {
  first("<equation <style \"F\\\"n\" bold >\n<eqn_begin>\n<tmpl \"F\\\"n\" sum >\n<eqn_end>\n>\n");
  std::string saved = write();
  ASSERT_EQ(readText(saved), 0) << info.errorText << saved;
  auto* e = WpBead<EdEquationBead>(wp, wp->flowStart + 1);
  ASSERT_EQ(e->beadClass, ED_EQUATION);
  EXPECT_STREQ(EdEqnTokens(e)[1].style, "F\"n");
  EXPECT_EQ(write(), saved);
}

TEST_F(ItemTest, AnEmptyEquationsDocumentHasOneGroup) {
  wp->eqnMode = true;
  WpMinimumDoc(wp, &info);
  auto* e = WpBead<EdEquationBead>(wp, wp->flowStart + 1);
  ASSERT_EQ(e->beadClass, ED_EQUATION);
  ASSERT_EQ(e->numToks, 2);
  EXPECT_EQ(EdEqnTokens(e)[0].kind, 0);
  EXPECT_EQ(EdEqnTokens(e)[1].kind, 1);
}

TEST_F(ItemTest, AnEquationsDocumentReadsInTheEquationEditor) {
  std::string text = "*BEGIN EQUATIONS VERSION=500/320 ENCODING=7BIT\n<Corvex Equations>\nfullSize:14 <eqn_begin >\n"
                     "<tmpl symbol \"x\" >\n<eqn_end>\n<end_document>\n*END EQUATIONS\n";
  wp->eqnMode = true;
  ASSERT_EQ(readText(text), 0) << info.errorText;
  auto* e = WpBead<EdEquationBead>(wp, wp->flowStart + 1);
  EXPECT_EQ(e->numToks, 3);
  EXPECT_EQ(e->fullSize, 14);
}

TEST_F(ItemTest, ReadOnlyVariable) {
  std::string vars = "<start_vars>\n<variable \"ReadOnly@\" 1>\n<end_vars>\n";
  info.readOnly = false;
  ASSERT_EQ(WpReadDocFile("", wp, &info), ENOENT);
  ASSERT_EQ(WpReadDocBuffer(wp, &info, docAt(500, "", vars).c_str()), 0);
  EXPECT_TRUE(info.readOnly);  // buffers are read only in any case
  std::string path = scratch() + "/ro.kw";
  spit(path, docAt(500, "", vars));
  ASSERT_EQ(readPath(path), 0);
  EXPECT_TRUE(info.readOnly);
  spit(path, docAt(500, "", "<start_vars>\n<variable \"ReadOnly@\" 0>\n<variable \"HookMacroName@\" \"M\">\n<end_vars>\n"));
  ASSERT_EQ(readPath(path), 0);
  EXPECT_FALSE(info.readOnly);
  ASSERT_EQ(info.file.hookTable.size(), 1u);
  EXPECT_EQ(info.file.hookTable[0].first, "DEFAULT");
  EXPECT_EQ(classes(wp->flowEnd + 1, wp->numBeads - 1), "34 16 35 37");
}

// Data blocks in macro values: the form word decides, and a block that names no
// form is escaped text whose first line is not taken for the rest of its statement.
TEST_F(ItemTest, DataBlocksInMacroValues) {
  struct Case {
    const char* block;
    const char* bytes;
  } cases[] = {
      {"<start_data binary>\n4142\n<end_data>", "AB"},
      {"<start_data ascii>\nA\\x42\n<end_data>", "AB"},
      {"<start_data>\nAB\n<end_data>", "AB"},
      {"<start_data Corvex>\nA\\tB\n<end_data>", "A\tB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    std::string vars = std::string("<start_vars>\n<variable \"v\" ") + c.block + ">\n<end_vars>\n";
    ASSERT_EQ(readText(docAt(500, "", vars)), 0) << info.errorText;
    KelData v = WpGetDocVar(wp, "v");
    ASSERT_TRUE(KvIsBinary(v));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(KvBinaryBytesPtr(v)), size_t(KvBinarySize(v))), c.bytes);
    WpFreeDocVar(wp, v);
  }
}

// A field whose saved value holds no statements has none; one with text has it.
TEST_F(ItemTest, SavedFieldValues) {
  auto* f = static_cast<EdFieldStartBead*>(first("<start_field fieldType:1 <start_eval_value>\n<end_eval_value>\n>\n"
                                                 "<end_field>\n"));
  EXPECT_EQ(f->savedValue, nullptr);
  f = static_cast<EdFieldStartBead*>(first("<start_field fieldType:1 <start_eval_value>\n<text \"v\">\n"
                                           "<end_eval_value>\n>\n<end_field>\n"));
  ASSERT_NE(f->savedValue, nullptr);
  EXPECT_EQ(f->savedValue[0]->beadClass, ED_TEXT);
  EXPECT_EQ(f->savedValue[1], nullptr);
}

// The end of the input inside an escape of an escaped-text block ends its data
// like the end anywhere else in the block, not as bad hexadecimal data.
// A caret escape may stand for a NUL: the text ends there, and a text that starts
// with one is still a bead, of no characters.
TEST_F(ItemTest, ATextEndsAtANulMadeByAnEscape) {
  ASSERT_EQ(readText(docAt(500, "<text \"ab^aacd\">\n<text \"^aaxy\" bold>\n<text \"tail\">\n<para \"N\">\n")), 0)
      << info.errorText;
  EXPECT_STREQ(textAt(wp->flowStart + 1), "ab");
  EXPECT_STREQ(textAt(wp->flowStart + 2), "");
  EXPECT_STREQ(textAt(wp->flowStart + 3), "tail");
}

TEST_F(ItemTest, TheEndOfTheInputInsideAnEscape) {
  std::string cut = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"N\">\n"
                    "<end_styles>\n<start_flow>\n<object \"o\">\n<start_data ascii>\n\\x4";
  EXPECT_EQ(readText(cut), WP_READ_FAILED);
  EXPECT_NE(info.errorText.find("line "), std::string::npos);
  EXPECT_EQ(info.errorText.find("Invalid Hex Data"), std::string::npos) << info.errorText;
}

TEST_F(ItemTest, MacroValuesNestNoDeeperThanTheySerialize) {
  std::string deep = "<start_vars>\n<variable \"v\" " + std::string(3000, '<') + std::string(3001, '>') + "\n<end_vars>\n";
  EXPECT_EQ(readText(docAt(500, "", deep)), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "line 9: Unknown KEL value.");
  std::string fine = "<start_vars>\n<variable \"v\" << 1 >>>\n<end_vars>\n";
  EXPECT_EQ(readText(docAt(500, "", fine)), 0) << info.errorText;
}

// The upgrader stand-in: records its arguments, then behaves as the status asks.
class RevUpTest : public ReadTest {
protected:
  std::string input;
  void stage(int status, const std::string& message) {
    std::string dir = scratch();
    std::string script = dir + "/docrevup";
    spit(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir + "/args\nout=$2\nmsg=${3#-f}\n" +
                     (status == 0 ? "cat > \"$out\" <<'EOF'\n" + docAt(500, "<text \"upgraded\">\n<para \"N\">\n") + "EOF\n"
                                  : "printf '%s\\n' '" + message + "' > \"$msg\"\n") +
                     "exit " + std::to_string(status) + "\n");
    chmod(script.c_str(), 0755);
    WpRevUpProgram = script;
    input = dir + "/old; rm -rf name.kw";
    spit(input, "22787917558746413706 0 6\nold\nold\nold\n");
  }
  void TearDown() override {
    WpRevUpProgram.clear();
    ReadTest::TearDown();
  }
};

TEST_F(RevUpTest, AConvertedDocumentIsRead) {
  stage(0, "");
  ASSERT_EQ(readPath(input), 0) << info.errorText;
  EXPECT_STREQ(textAt(wp->flowStart + 1), "upgraded");
  EXPECT_EQ(info.fileVersion, 210);
  // The document's path reached the program as one argument of its own.
  std::string args = slurp(scratch() + "/args");
  EXPECT_EQ(args.substr(0, args.find('\n')), input);
  EXPECT_NE(args.find("\n-l\n-h\n"), std::string::npos);
}

TEST_F(RevUpTest, FailuresEndTheReadWithTheirMessage) {
  stage(2, "Archive damaged  ");
  EXPECT_EQ(readPath(input), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "Archive damaged");
  stage(1, "minor");
  EXPECT_EQ(readPath(input), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "Conversion failed.");
  WpRevUpProgram = scratch() + "/absent";
  EXPECT_EQ(readPath(input), WP_FILTER_NOT_FOUND);
  EXPECT_EQ(flowClasses(), "32 2 12 33");
}

}  // namespace
