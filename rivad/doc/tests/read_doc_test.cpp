// Reading whole documents: the writer's fixtures read back and written byte for
// byte, documents built through the model read back to the same document, the
// older and short keywords, plain text, minimal documents, templates, and the
// line-numbered failure of every malformed document.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "docfixture.h"
#include "ofruntime.h"
#include "readfixture.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpreadint.h"
#include "wpwrite.h"

namespace {

// rich.kw is the writer's own document: its section has an empty page separator
// (written as an empty string, since a section without one reads as "-").
TEST_F(ReadTest, WriterFixturesReadAndWriteBackByteForByte) {
  for (const char* name : {"rich.kw", "resaved.kw", "bodies.kw"}) {
    SCOPED_TRACE(name);
    std::string fixture = slurp(std::string(KV_TEST_DATA "/") + name);
    ASSERT_EQ(readText(fixture), 0) << info.errorText;
    EXPECT_EQ(write(), fixture);
  }
}

TEST_F(ReadTest, OlderFormsReadToTheCurrentForm) {
  ASSERT_EQ(readText(slurp(KV_TEST_DATA "/bodies-in.kw")), 0) << info.errorText;
  EXPECT_EQ(write(), slurp(KV_TEST_DATA "/bodies.kw"));
}

// A style read without items has the safe defaults, all set; a section without
// a page separator has "-", and an empty one stays empty.
TEST_F(ReadTest, MissingStyleItemsAndPageSeparatorTakeTheirDefaults) {
  std::string sparse = slurp(KV_TEST_DATA "/rich.kw");
  size_t style = sparse.find("<style \"Normal\" ");
  ASSERT_NE(style, std::string::npos);
  sparse.replace(style, sparse.find("\n<", style) - style, "<style \"Normal\" >");
  size_t sep = sparse.find(" sectPageSep:\"\"");
  ASSERT_NE(sep, std::string::npos);
  sparse.erase(sep, std::strlen(" sectPageSep:\"\""));
  ASSERT_EQ(readText(sparse), 0) << info.errorText;
  EXPECT_EQ(write(), slurp(KV_TEST_DATA "/resaved.kw"));
}

// A footnote named without a type is a footnote reference and saves as one; a
// type given wins.
TEST_F(ReadTest, AFootnoteNamedWithoutATypeIsAReference) {
  const std::string after = "<start_footnote \"1\">\n<text \"n\">\n<para \"Normal\">\n<end_footnote>\n";
  struct Case {
    const char* items;
    int type;
  } cases[] = {{"botPage footnote \"1\"", 4}, {"fieldType:1 footnote \"1\"", 1},
               {"footnote \"1\" fieldType:0", 0}, {"editable", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    std::string flow = std::string("<start_field ") + c.items + ">\n<end_field>\n<para \"Normal\">\n";
    ASSERT_EQ(readText(doc(flow, "<style \"Normal\">\n", after)), 0) << info.errorText;
    int at = EdGenericSearchForBeadType(wp, 1, ED_FIELD_START, wp->beads, wp->numBeads - 1, 0);
    ASSERT_GT(at, 0);
    EXPECT_EQ(WpBead<EdFieldStartBead>(wp, at)->fieldType, c.type);
    std::string saved = write();
    EXPECT_EQ(saved.find("<start_field fieldType:4 botPage footnote \"1\">") != std::string::npos, c.type == 4)
      << saved;
  }
}

// Comment lines are kept as text (unescaped) and saved before the first
// statement: one that ends the input without a newline gets one, and those of
// a text read as plain text stay in the text only. Either way the saved
// document reads back, and from its second save on (a plain-text document's
// style takes the read defaults at its first) it stays the same.
TEST_F(ReadTest, CommentLinesSaveOnLinesOfTheirOwn) {
  struct Case {
    std::string input;
    std::vector<std::string> comments;
  } cases[] = {{doc("<text \"a\">\n<para \"Normal\">\n") + "** tail", {"** tail\n"}},
               {kHeader + "** a ^^ b\n" + doc("").substr(kHeader.size()), {"** a ^ b\n"}},
               {"*BEGIN RIVAD T\n** kt\n** last", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(readText(c.input), 0) << info.errorText;
    EXPECT_EQ(info.file.commentLines, c.comments);
    ASSERT_EQ(readText(write()), 0) << info.errorText;
    EXPECT_EQ(info.file.commentLines, c.comments);
    std::string saved = write();
    ASSERT_EQ(readText(saved), 0) << info.errorText;
    EXPECT_EQ(write(), saved);
  }
}

// Names that hold a quote, a backslash or a newline are saved so that they
// read back whole.
TEST_F(ReadTest, NamesWithQuotesAndNewlinesReadBackWhole) {
  for (const char* face : {"a\\\"b", "back\\\\slash", "two\\nlines", "plain"}) {
    SCOPED_TRACE(face);
    ASSERT_EQ(readText(doc(std::string("<text \"x\" face:\"") + face + "\">\n<para \"Normal\">\n")), 0)
      << info.errorText;
    std::string name = WpBead<EdTextBead>(wp, wp->flowStart + 1)->attrs->text.v.face;
    std::string saved = write();
    ASSERT_EQ(readText(saved), 0) << info.errorText << saved;
    EXPECT_EQ(WpBead<EdTextBead>(wp, wp->flowStart + 1)->attrs->text.v.face, name);
    EXPECT_EQ(write(), saved);
  }
}

TEST_F(ReadTest, WhatIsReadFromTheRichDocument) {
  ASSERT_EQ(readText(slurp(KV_TEST_DATA "/bodies.kw")), 0) << info.errorText;
  EXPECT_EQ(wp->selStart.bead, wp->flowStart);
  EXPECT_EQ(wp->lastHdrFtrNum, 7);
  EXPECT_EQ(wp->lastFootnoteNum, 12);
  EXPECT_EQ(wp->objectNameCounter, 12u);
  EXPECT_TRUE(wp->fieldsNeedEval);
  int cell = EdGenericSearchForBeadType(wp, 1, ED_CELL_END, wp->beads, wp->numBeads - 1, 0);
  ASSERT_GT(cell, 0);
  auto* c = WpBead<EdCellEndBead>(wp, cell);
  EXPECT_STREQ(c->promptText, "Type \"here\"");
  EXPECT_EQ((c->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT, 2);
  int eq = EdGenericSearchForBeadType(wp, 1, ED_EQUATION, wp->beads, wp->numBeads - 1, 0);
  ASSERT_GT(eq, 0);
  auto* e = WpBead<EdEquationBead>(wp, eq);
  // The matrix's six cells and the sum's body, then the space.
  ASSERT_EQ(e->numToks, 28);
  const EqnToken& space = EdEqnTokens(e)[24];
  EXPECT_EQ(space.subtype, 4);
  EXPECT_EQ(std::vector<int>(space.text, space.text + 4), (std::vector<int>{0, 0, 1, 2}));
  EXPECT_EQ(EdEqnTokens(e)[1].text[0], 2);  // matrix rows
  int pic = EdGenericSearchForBeadType(wp, 1, ED_BITMAP, wp->beads, wp->numBeads - 1, 0);
  KelData box = KvArrayElement(WpBead<EdBitmapBead>(wp, pic)->source, 0);
  EXPECT_EQ(KvIntFromArray(box, 2), 30);
  EXPECT_EQ(info.file.commentLines.size(), 0u);
}

TEST_F(DocTest, DocumentsBuiltInMemoryReadBackToTheSameDocument) {
  EdSetSectionDefaults(WpBead<EdSectionBead>(wp, wp->flowEnd - 1), nullptr);
  addParagraph(wp->flowStart + 1, "first");
  int at = addParagraph(wp->flowStart + 3, "second", "Normal");
  insert(at, row({"x", "y"}));
  WpDocFile file;
  std::string once;
  ASSERT_EQ(WpWriteDocToBuffer(wp, &file, &once, false), 0);
  std::string texts[3];
  texts[0] = once;
  for (int round = 1; round < 3; ++round) {
    WPX* copy = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    ASSERT_EQ(WpReadDocBuffer(copy, &info, texts[round - 1].c_str()), 0) << info.errorText << texts[round - 1];
    ASSERT_EQ(WpWriteDocToBuffer(copy, &info.file, &texts[round], false), 0);
    WpCleanDocStruct(copy);
    TaskFree(0, copy);
  }
  // The first read settles the parentless style; after that nothing moves.
  EXPECT_EQ(texts[2], texts[1]);
  EXPECT_NE(texts[1].find("<text \"second\">"), std::string::npos);
}

TEST_F(ReadTest, OlderKeywordsAndShortFormsRead) {
  std::string terse = doc("<T \"abc\" bold>\n<P \"\">\n", "<style \"N\">\n<glossary_start \"g\">\n<glossary_end>\n");
  ASSERT_EQ(readText(terse), 0) << info.errorText;
  EXPECT_EQ(flowClasses(), "32 1 2 33");
  EXPECT_STREQ(textAt(wp->flowStart + 1), "abc");
  EXPECT_NE(write().find("<start_glossary \"g\">"), std::string::npos);
}

TEST_F(ReadTest, StyleSectionRules) {
  std::string styles =
      "<style \"\">\n<style \"\" parent \"\">\n<style \"Self\" parent \"Self\">\n"
      "<series \"FootnoteEndDoc$\" 1>\n<color \"Blue\":255:76:0:0>\n<start_glossary \"footnoteBar\">\n<end_glossary>\n";
  std::string text = kHeader + "<Corvex Dedir>\n<start_colors>\n<\"Red\":0:221:221:0>\n<end_colors>\n<start_styles>\n" +
                     styles + "<end_styles>\n<start_flow>\n<end_flow>\n<end_document>\n";
  ASSERT_EQ(readText(text), 0) << info.errorText;
  int style = EdGenericSearchForBeadType(wp, 1, ED_STYLE, wp->beads, wp->numBeads - 1, 0);
  EXPECT_STREQ(WpBead<EdStyleBead>(wp, style)->attrs->styleName, "NoName1");
  EXPECT_STREQ(WpBead<EdStyleBead>(wp, style + 1)->attrs->styleName, "NoName2");
  EXPECT_EQ(WpBead<EdStyleBead>(wp, style + 2)->attrs->parentName, nullptr);
  EXPECT_STREQ(WpBead<EdSeriesBead>(wp, style + 3)->name, "Endnote$");
  EXPECT_STREQ(WpBead<EdColorBead>(wp, style + 4)->def.name, "Blue");
  EXPECT_STREQ(WpBead<EdGlossaryStartBead>(wp, style + 5)->name, "FootnoteBar@");
  EXPECT_STREQ(WpBead<EdColorBead>(wp, style + 7)->def.name, "Red");
  EXPECT_EQ(WpClassOf(wp, style + 8), ED_STYLE_END);
}

TEST_F(ReadTest, BodyStatementRules) {
  std::string flow =
      "<row_start>\n<cell_end width:-5 lastCellInRow>\n<marker \"m\">\n<row_start>\n<cell_end lastCellInRow>\n"
      "<text \"\" bold>\n<para \"\">\n<row_start>\n<cell_end lastCellInRow>\n<section pageWidth:10 pageHeight:10 "
      "columns:19>\n";
  std::string after = "<start_footnote \"12\">\n<text \"n\">\n<end_footnote>\n<start_hdrftr \"_KV_HF_7\">\n<end_hdrftr>\n";
  ASSERT_EQ(readText(doc(flow, "<style \"N\">\n", after)), 0) << info.errorText;
  std::vector<uint32_t> tables;
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_ROW_START) tables.push_back(WpBead<EdRowStartBead>(wp, i)->tableId);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_NE(tables[1], tables[2]);
  EXPECT_EQ(WpBead<EdCellEndBead>(wp, wp->flowStart + 2)->attrs->width, 0);
  EXPECT_EQ(wp->lastFootnoteNum, 12);
  EXPECT_EQ(wp->lastHdrFtrNum, 7);
  // Notes and headers end with a paragraph, an empty header too.
  EXPECT_EQ(classes(wp->flowEnd + 1, wp->numBeads - 1), "26 1 2 27 28 2 29 37");
}

TEST_F(ReadTest, StatementErrorsCarryTheLineNumber) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {doc("<section pageWidth:10 pageHeight:10 columns:20>\n"), "line 7: Illegal column count"},
      {doc("<section pageWidth:10 pageHeight:10 columns:0>\n"), "line 7: Illegal column count"},
      {doc("<section pageHeight:10>\n"), "line 7: Page width must be greater than 0"},
      {doc("<row_start>\n<section pageWidth:1 pageHeight:1>\n"), "line 8: Section break detected in a table cell"},
      {doc("<cell_end>\n"), "line 7: Cell End missing preceding Row Start "},
      {doc("<end_field>\n"), "line 7: Field End missing matching Field Start"},
      {doc("<start_field>\n"), "line 8: Field did not terminate (missing Field End)"},
      {kHeader + "<Corvex Dedir>\n<start_styles>\n<style \"N\">\n<end_styles>\n<start_flow>\n<text \"a\">\n<end_document>\n",
       "line 8: Main Flow did not terminate (missing Flow End)"},
      {doc("<text \"a\" size:0>\n"), "line 7: Improper text size"},
      {doc("<row_start height:-1>\n"), "line 7: Invalid row height"},
      {doc("", "<style \"N\">\n", "<start_vars>\n<variable \"v\" 1 2>\n<end_vars>\n"),
       "line 9: Single KEL value expected."},
      {doc("", ""), "line 5: Missing top-level style"},
      {kHeader + "<Corvex Dedir>\n<start_flow>\n", "line 3: Missing style section."},
      {kHeader + "<Corvex Dedir>\n<start_styles>\n<color \"c\":0:0:0:256>\n",
       "line 4: Color value cannot be greater than 255"},
      {doc("<object \"o\">\n<start_data binary>\n4g\n<end_data>\n"), "line 9: Invalid Hex Data"},
      {doc("<object \"o\">\n<start_data Corvex>\n*END\n"), "line 9: *END missing matching *BEGIN"},
      {kHeader + "<Corvex Dedir>\n<start_styles>\n<style \"N\">\n<end_styles>\n<start_flow>\n<object \"o\">\n"
       "<start_data Corvex>\n*BEGIN\n*BEGIN\n*END\n", "line 11: missing *END"},
      {doc("<picture noname>\n"), "line 7: Quoted string required here"},
      {doc("<equation <tmpl nothing>\n"), "line 7: expected equation style definition."},
      {doc("<equation <eqn_begin>\n<tmpl nothing>\n"), "line 8: expected eqaution template token"},
      {doc("<equation <eqn_begin>\n>\n"), "line 8: Premature end of file... expected > char."},
      {doc("<equation >\n"), "line 7: Premature end of file... expected < char."},
      {doc("<equation <eqn_begin>\n<end_document>\n"), "line 8: Premature end of file... expected eqn token."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readText(c.text), WP_READ_FAILED);
    EXPECT_EQ(info.errorText, c.message);
    // The instance is left with the minimal document.
    EXPECT_EQ(flowClasses(), "32 2 12 33");
  }
}

TEST_F(ReadTest, DataBlocksAndObjectNames) {
  std::string flow =
      "<object \"inset12\">\n<start_data ascii>\nA\\x41\\n\n<end_data>\n"
      "<object \"object7x\">\n<start_data binary>\n41\n42\n<end_data>\n"
      "<object \"plain\" docType:200>\n<start_data Pelluma>\n*BEGIN a\n*BEGIN b\n*END b\n*END a\n<end_data>\n";
  ASSERT_EQ(readText(doc(flow)), 0) << info.errorText;
  EXPECT_EQ(wp->objectNameCounter, 12u);
  auto data = [&](int i) {
    auto* o = WpBead<EdObjectBead>(wp, i);
    return std::string(reinterpret_cast<const char*>(EdBeadData(o)), o->dataLen);
  };
  EXPECT_EQ(data(wp->flowStart + 1), "AA\n");
  EXPECT_EQ(data(wp->flowStart + 2), "AB");
  EXPECT_EQ(WpBead<EdObjectBead>(wp, wp->flowStart + 2)->isBinary, 1u);
  EXPECT_EQ(data(wp->flowStart + 3), "*BEGIN a\n*BEGIN b\n*END b\n*END a\n");
}

TEST_F(ReadTest, PlainTextFromABufferAndAFile) {
  ASSERT_EQ(readText("a\r\nb"), 0);
  EXPECT_EQ(flowClasses(), "32 1 2 2 1 2 12 33");
  std::string path = scratch() + "/t.txt";
  spit(path, "a\r\nb\n");
  ASSERT_EQ(readPath(path), 0);
  EXPECT_EQ(flowClasses(), "32 1 2 1 2 12 33");
  EXPECT_STREQ(textAt(wp->flowStart + 3), "b");
  EXPECT_EQ(wp->selStart.bead, wp->flowStart);
  // Where plain text is refused, the same input is an error.
  info.hostFlags = 2;
  ASSERT_EQ(WpReadDocBuffer(wp, &info, "a\r\nb"), WP_READ_FAILED);
  EXPECT_NE(info.errorText.find("Not an Corvexware file"), std::string::npos) << info.errorText;
  ASSERT_EQ(WpReadDocBuffer(wp, &info, (kHeader + "hello\n").c_str()), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "line 2: Missing or improper initial 'Corvex' token.");
}

// A file read as plain text is saved as plain text, its lines as they stand. One that
// is not text (a NUL, a control byte) is never written over, by its save or by a save
// naming its path, and the refusal names it; another path takes the save. Bytes from
// 128 up (UTF-8 text) are text and saved as they came.
TEST_F(ReadTest, PlainTextSavesAsTextAndAFileThatIsNotTextIsNotWrittenOver) {
  struct Case {
    const char* name;
    std::string bytes, saved;
    bool text;
  } cases[] = {
      {"t.txt", "a\r\nb\n", "a\nb\n", true},
      {"utf.txt", "caf\xc3\xa9\n", "caf\xc3\xa9\n", true},
      {"nul.bin", std::string("ab\ncd\0ef\n", 9), "ab\ncdef\n", false},
      {"esc.bin", "ab\x1b" "cd\n", "ab\x1b" "cd\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch() + "/" + c.name, other = path + ".saved";
    spit(path, c.bytes);
    ASSERT_EQ(readPath(path), 0) << info.errorText;
    EXPECT_EQ(info.file.docFormat, 2);
    std::string message;
    if (c.text) {
      ASSERT_EQ(WpWriteDoc(wp, &info.file, 0, false, false, &message), 0) << message;
      EXPECT_EQ(slurp(path), c.saved);
      continue;
    }
    EXPECT_NE(WpWriteDoc(wp, &info.file, 0, false, false, &message), 0);
    EXPECT_EQ(message.rfind(path + ": the file is not text", 0), 0u) << message;
    EXPECT_NE(WpWriteWpDoc2(wp, &info.file, path.c_str(), 0, false, &message), 0);
    EXPECT_EQ(slurp(path), c.bytes);
    info.file.filePath = other;
    ASSERT_EQ(WpWriteDoc(wp, &info.file, 0, false, false, &message), 0) << message;
    EXPECT_EQ(slurp(other), c.saved);
  }
}

// A header the reader refuses ends the read even where plain text is accepted: read
// as text, a document of another kind or of a newer revision would be lost at the
// next save.
TEST_F(ReadTest, RefusedHeadersAreNotReadAsPlainText) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nx\n", "Not an Corvexware Dedir file"},
      {"*BEGIN RIVAD VERSION=900/900/900 ENCODING=7BIT\n<Corvex Dedir>\n", "minimum revision 900, needs filtering"},
      {"*not a header\nx\n", "Invalid Corvexware header line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readText(c.text), WP_READ_FAILED);
    EXPECT_EQ(info.errorText, c.message);
    EXPECT_EQ(flowClasses(), "32 2 12 33");
  }
}

TEST_F(ReadTest, MissingFilesAndEmptyBuffers) {
  EXPECT_EQ(readPath(scratch() + "/none.kw"), ENOENT);
  EXPECT_EQ(info.errorText, scratch() + "/none.kw: File not found");
  EXPECT_EQ(flowClasses(), "32 2 12 33");
  EXPECT_EQ(wp->selStart.bead, wp->flowStart + 1);
  EXPECT_EQ(WpCanReadFile((scratch() + "/none.kw").c_str()), WP_FILE_MISSING);
  EXPECT_EQ(readText(""), 1);
  EXPECT_EQ(info.errorText, "Dedir buffer is empty");
  info.file.filePath = scratch() + "/none.txt";
  info.inputSource = 0;
  EXPECT_EQ(WpReadAsciiDoc(wp, &info), 0);
  EXPECT_EQ(flowClasses(), "32 33");
}

TEST_F(ReadTest, TemplatesGiveOneParagraphAndKeepTheirVariables) {
  std::string path = scratch() + "/template.kw";
  spit(path, doc("<text \"ignored\">\n<para \"Body\">\n", "<style \"Body\">\n",
                 "<start_vars>\n<variable \"Kept$\" \"yes\">\n<end_vars>\n"));
  info.file.filePath = scratch() + "/new.kw";
  ASSERT_EQ(wpDocReader(wp, &info, true, path.c_str(), nullptr), 0) << info.errorText;
  EXPECT_EQ(flowClasses(), "32 2 12 33");
  EXPECT_STREQ(WpBead<EdParagraphBead>(wp, wp->flowStart + 1)->attrs->styleName, "Body");
  EXPECT_EQ(classes(wp->flowEnd + 1, wp->numBeads - 1), "34 16 35 37");
}

TEST_F(ReadTest, OldFieldValuesGetTheirSavedValueWithoutTextAttributes) {
  std::string old = "*BEGIN RIVAD VERSION=311/300 ENCODING=7BIT\n" + doc("<start_field fieldType:1>\n<field_value>\n"
                    "<text \"3\" bold>\n<end_field>\n<para \"\">\n").substr(kHeader.size());
  ASSERT_EQ(readText(old), 0) << info.errorText;
  auto* f = WpBead<EdFieldStartBead>(wp, wp->flowStart + 1);
  ASSERT_NE(f->savedValue, nullptr);
  ASSERT_NE(f->savedValue[0], nullptr);
  EXPECT_EQ(f->savedValue[1], nullptr);
  EXPECT_EQ(static_cast<EdTextBead*>(f->savedValue[0])->attrs->text.textMask, 0);
}

TEST_F(ReadTest, ARevisionTwoHeaderBeforeACurrentBodyIsSkipped) {
  std::string path = scratch() + "/old.kw";
  spit(path, "22787917558746413706 0 6\nold\nold\n<Corvex Dedir>\n<start_styles>\n<style \"N\">\n<end_styles>\n"
             "<start_flow>\n<text \"a\" size:0>\n");
  EXPECT_EQ(readPath(path), WP_READ_FAILED);
  // The signature is line 1 and the body's first line line 2.
  EXPECT_EQ(info.errorText, "line 7: Improper text size");
}

// The upgrader converts files: a revision-2 buffer reads only where its current
// body follows the old header, and never converts whatever file the instance names.
TEST_F(ReadTest, ARevisionTwoBufferReadsOnlyItsCurrentBody) {
  const std::string signature = "22787917558746413706 0 6\nold\nold\n";
  ASSERT_EQ(readText(signature + doc("<text \"a\">\n<para \"Normal\">\n").substr(kHeader.size())), 0)
      << info.errorText;
  EXPECT_EQ(info.fileVersion, 210);
  info.file.filePath = scratch() + "/other.kw";
  spit(info.file.filePath, doc(""));
  EXPECT_EQ(readText(signature + "more\n"), WP_READ_FAILED);
  EXPECT_EQ(info.errorText, "Failure opening document.");
}

// The units of a "Globals" statement hold for its own document only.
TEST_F(ReadTest, DefaultUnitsDoNotOutliveTheirDocument) {
  auto leftIndent = [&] {
    return WpBead<EdStyleBead>(wp, EdGenericSearchForBeadType(wp, 0, ED_STYLE, wp->beads, wp->numBeads - 1, 0))
        ->attrs->para.v.leftIndent;
  };
  const std::string style = "<style \"Normal\" leftIndent:720>\n";
  ASSERT_EQ(readText(doc("", style).insert(kHeader.size() + 15, "<Globals dfltUnitsPerInch:1440>\n")), 0)
      << info.errorText;
  EXPECT_EQ(leftIndent(), 500);
  ASSERT_EQ(readText(doc("", style)), 0) << info.errorText;
  EXPECT_EQ(leftIndent(), 720);
}

TEST_F(ReadTest, TruncatedDocumentsFailWithALineNumberAtEveryLine) {
  for (const char* name : {"resaved.kw", "bodies.kw"}) {
    std::string text = slurp(std::string(KV_TEST_DATA "/") + name);
    // Every cut ends a line early; the last ones only lose the trailer.
    size_t end = text.rfind("<end_document>");
    // Before the initial statement the input is still plain text.
    for (size_t cut = text.find("<Corvex Dedir>\n") + 15; cut < end; cut = text.find('\n', cut) + 1) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      EXPECT_EQ(readText(text.substr(0, cut)), WP_READ_FAILED);
      EXPECT_EQ(info.errorText.rfind("line ", 0), 0u) << info.errorText;
    }
  }
}

}  // namespace

namespace {

TEST_F(ReadTest, ANewDocumentComesFromItsTemplate) {
  char* savedDir = KvLangDir;
  std::string dir = scratch();
  KvLangDir = dir.data();
  info.file.filePath = dir + "/new.kw";
  EXPECT_EQ(WpReadDoc(wp, &info, false), 0);
  EXPECT_EQ(info.errorText, dir + "/empty.kw: Default template file not found; using hardwired styles");
  EXPECT_EQ(flowClasses(), "32 2 12 33");
  spit(dir + "/empty.kw", slurp(KV_TEST_DATA "/bodies.kw"));
  EXPECT_EQ(WpReadDoc(wp, &info, false), 0) << info.errorText;
  ASSERT_EQ(info.errorText, "");
  // The template gives its styles and variables, and a flow of one paragraph.
  EXPECT_EQ(flowClasses(), "32 2 12 33");
  EXPECT_GT(EdFindDocVar(wp, "Count@"), 0);
  KvLangDir = savedDir;
}

TEST_F(ReadTest, LocksAndTitles) {
  std::string path = scratch() + "/locked.kw";
  spit(path, slurp(KV_TEST_DATA "/resaved.kw"));
  ASSERT_EQ(readPath(path), 0);
  info.readOnly = true;
  EXPECT_EQ(WpLockCurrentDoc(wp, &info), 0);
  EXPECT_TRUE(info.fileLocked);
  EXPECT_FALSE(info.readOnly);
  EXPECT_EQ(WpGetDocVarInt(wp, "ReadOnly@"), 0);
  EXPECT_EQ(info.title, path);
  WpUnlockFile(wp, &info);
  EXPECT_FALSE(info.fileLocked);
  info.readOnly = true;
  info.file.docFormat = 2;
  info.displayPath = "shown.kw";
  WpFixTitle(wp, &info);
  EXPECT_EQ(info.title, "(Read Only) (ASCII) shown.kw");
}

}  // namespace

namespace {

TEST_F(ReadTest, AFieldWithTwoSavedValuesKeepsTheLast) {
  std::string value = "<start_eval_value>\n<text \"%\">\n<end_eval_value>\n";
  std::string twice = value;
  twice.replace(twice.find('%'), 1, "first");
  twice += value;
  twice.replace(twice.find('%'), 1, "second");
  ASSERT_EQ(readText(doc("<start_field fieldType:1\n" + twice + ">\n<end_field>\n")), 0) << info.errorText;
  auto* f = WpBead<EdFieldStartBead>(wp, wp->flowStart + 1);
  ASSERT_NE(f->savedValue, nullptr);
  EXPECT_STREQ(EdBeadText(static_cast<EdTextBead*>(f->savedValue[0])), "second");
}

TEST_F(ReadTest, IdentificationAndTextWithHashes) {
  std::string text = kHeader + "<Corvex Dedir>\n<asc @(#)% someone 2.5                 \n>\n<start_styles>\n"
                     "<style \"N\">\n<end_styles>\n<start_flow>\n<text \"a#b:<c>\">\n<end_flow>\n<end_document>\n";
  ASSERT_EQ(readText(text), 0) << info.errorText;
  EXPECT_EQ(info.file.docIdText, "2.5");
  EXPECT_STREQ(textAt(wp->flowStart + 1), "a#b:<c>");
}

}  // namespace
