// fromil5's reader run in this process: twice, as the fuzz targets run it (what
// it keeps of the records it wrote, fonts, tabs, measures, belongs to the
// document it was read from, and a second document with other fonts in the same
// places of the font list gets its own), and over documents whose every byte in
// turn meets the end of the input buffer's first fill.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "il5.h"
#include "kit_test_util.h"
#include "prog_util.h"

namespace {

// The stream the reader writes for the document, read in this process.
std::string readHere(const std::string& doc) {
  ScratchDir d;
  HereRun r = ConvertHere(d, doc, Iil5ReadInput);
  EXPECT_EQ(r.status, 0);
  return r.stream;
}

// The document with every `from` in it spelled `to`.
std::string spelled(std::string doc, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = doc.find(from, at)) != std::string::npos; at += to.size())
    doc.replace(at, from.size(), to);
  return doc;
}

std::string withFont(const std::string& family) {
  return "<!OPS, Version = 8.0>\n<!Fonts, F5 = " + family +
         " 10>\n<!End Declarations>\nPlain <F5>changed<F0> plain\n\n";
}

TEST(Fromil5Reread, SecondDocumentNamesItsOwnFonts) {
  const std::string first = readHere(withFont("Helvetica"));
  EXPECT_NE(first.find("Helvetica"), std::string::npos);
  const std::string second = readHere(withFont("Courier"));
  EXPECT_NE(second.find("Courier"), std::string::npos);
  EXPECT_EQ(second.find("Helvetica"), std::string::npos);
}

// Names, quoted names, numbers, property names and white space are read in one
// pass while the buffer holds them whole and byte by byte across its refill, and
// so are the commands inside a paragraph's text and the tables' commands that
// repeat:
// blanks before the declarations move each byte of the document in turn to the
// buffer's limit, and the stream stays that of the document without them.
TEST(Fromil5Reread, BufferLimitAnywhereReadsTheSame) {
  const std::string quoted =
      "<!OPS, Version = 8.0>\n<!Fonts, F0 = Times 10, F3 = Helvetica 12 Bold>\n"
      "<!Class, \"cap \"\"x\"\"\", Font = F3, Left Margin = 0.25 inches, \"Odd=\\,Name\" = 3>\n"
      "<!End Declarations>\n<\"cap \"\"x\"\"\">Title <F3@U>bold<F0>  12345\n\n"
      "<\"cap \"\"x\"\"\", Left Margin = 1.5 inches>More   text\t<Tab.>tab\n\n";
  // Font changes, special characters, tabs, tab commands and line ends before
  // them, taken with the text around them; a symbol font and capitals, an unknown command, a mark
  // and a font change cut by the end of its paragraph, special characters in
  // capitals, with a blank before their end and of codes put as themselves, and
  // one cut by the end of the input.
  const std::string inText =
      "<!OPS, Version = 8.0>\n<!Fonts, F0 = Times 10, F5 = Courier 10, F7 = Symbols 10>\n"
      "<!Class, \"p\", Left Tab = 0/0.5*8 inches>\n<!End Declarations>\n"
      "<\"p\">one <F5@U>two<F0>\n<F5>three\n\tfour<#e9>\n<#e9>five\t<F7>sym b<F0>x.\n"
      "<Tab.>y<Tab>t\n<Tab_>u<Tab-dash>v <Tab.,x>w <Unknown>z\n"
      "<SR><F5>w\t\t<F0@C>caps <F0> <#e9><#0107>\n<#E9><#e9 >x<#41><#7f>\n<F5@\n\n<\"p\">last <#";
  // Table commands and cells without properties that repeat the ones before.
  const std::string repeats =
      "<!OPS, Version = 8.0>\n<!End Declarations>\n<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n<Row>\n"
      "<Cell>c\n<Cell>d\n<End Table>\n\n<Table, Columns = 2>\n<Row>\n<Cell>e\n<Cell>f\n<End Table>\n\n";
  // The reader keeps 1024 bytes behind the limit of its buffer's first fill;
  // blanks after the end make the source longer than the buffer.
  constexpr long kLimit = kVdBufSize - 1 - 1024;
  const std::string after(2048, ' ');
  for (const std::string& doc : {readFile(std::string(KV_IL_DATA) + "/report.doc"),
                                 readFile(std::string(KV_IL_DATA) + "/tables.doc"), quoted, inText, repeats}) {
    const size_t head = doc.find('\n') + 1;
    const std::string plain = readHere(doc + after);
    ASSERT_GT(plain.size(), 100u);
    for (long at = 0; at + head < doc.size(); ++at) {
      const std::string blanks(size_t(kLimit - long(head) - at), ' ');
      ASSERT_EQ(readHere(doc.substr(0, head) + blanks + doc.substr(head) + after), plain)
          << "byte " << at << " after the first line at the limit: " << doc.substr(head + size_t(at), 20);
    }
  }
}

// The text's runs that go to the output whole read as the text loop reads them
// byte by byte, with the scan's blocks of either width: after runs of every length around the blocks of sixteen, thirty-
// two and sixty-four bytes they were once scanned in, each byte value in turn
// ends the run and follows a line end (which joins the lines or not by it); and
// runs of many lengths fill the output buffer, so that its end meets each place
// of a run.
TEST(Fromil5Reread, WholeRunsReadAsByteByByte) {
  const std::string head =
      "<!OPS, Version = 8.0>\n<!Fonts, F0 = Times 10, F5 = Courier 10>\n"
      "<!Class, \"p\", Left Tab = 0/0.5*8 inches, Decimal Tab = 4 inches>\n<!End Declarations>\n";
  const std::string text = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 !\"#$%&'()*+,-/:;=>?@[]^_`{|}~";
  auto run = [&text](size_t length) {
    std::string r;
    while (r.size() < length) r += text.substr(r.size() % 7);
    return r.substr(0, length);
  };
  // The whole runs at each block width the scan has here, each against the
  // bytes read one by one; the length of the stream.
  auto bothWays = [](const std::string& doc, const std::string& what) {
    Il5WholeRuns = false;
    const std::string bytewise = readHere(doc);
    Il5WholeRuns = true;
    AtEachBlockWidth([&](bool wide) {
      EXPECT_TRUE(readHere(doc) == bytewise) << what << (wide ? ", wide blocks" : ", blocks of sixteen");
    });
    return bytewise.size();
  };
  const size_t kLengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 66, 127, 128, 129};
  for (int v = 0; v < 256; ++v) {
    std::string doc = head;
    for (size_t length : kLengths)
      doc += "<\"p\">" + run(length) + char(v) + "ab\n" + char(v) + run(length) + "\ncd\n\n";
    doc += "<\"p\">end\n\n";
    ASSERT_GT(bothWays(doc, "byte " + std::to_string(v)), 1000u);
  }
  std::string doc = head;
  for (size_t p = 0; p < 3000; ++p) doc += "<\"p\">" + run(p % 211) + "\n" + run(p % 97) + "<F5>x<F0>.\n\n";
  EXPECT_GT(bothWays(doc, "runs past the output buffer"), size_t(4 * kVdBufSize));
  for (const char* name : {"report.doc", "tables.doc"})
    bothWays(readFile(std::string(KV_IL_DATA) + "/" + name), name);
}

// A frame cut short anywhere in its measures or its diagram reads as with a
// blank after the cut: the numbers, units and separators read in place at the
// end of the input hold all their bytes.
TEST(Fromil5Reread, FrameCutAnywhereReadsAsWithABlankAfter) {
  const std::string doc =
      "<!OPS, Version = 8.0>\n<!End Declarations>\n"
      "<Frame, Name = \"o\", Width = 3.25 inches, Height = 12 cm, Diagram = V11,\n(g9, 12 ,-3,\n"
      " (v7,12,-3,0, 1.25 ,-0.5,+2,3.,.5,7,0,-1.5e2,1),\n (v7,,,,,,,,,,,),\n"
      " (v7,2 ,0,0,--1,1.2.3,12345678901234567890,0.0000000000000001,-0,7,0,1,1),\n"
      " (p8,3,0,0,1,7,0,(v7,1,0,0,0.1,-.1,1e1,1-2,7,0,0.25,0)),\n"
      " (e9,4,0,0,1,1,2,1.5,1,2,7,0,1,7,0,1,0),\n"
      " (a9,5,0,0,1,3,1.5,3,2,2.7071,2.7071,2,3,1.5,3,2,3,0,7,127,7,0,1,0),\n"
      " (S14,6,0,0,1,1,1,7,127,2,0.5,0,7,0,1,1,1,0.5,7,0,1,1,C),\n"
      " (z5,7,0,0,7,0,1,2,1,1,1.5,1,0.5,1,4,7,0,1,1,2,2,2.5,2,1.5,2,0,7,0,1,1),\n"
      " (V9,8,0,0,0,0,0,0,0,0,(X0,8,0000000000000000)),\n"
      " (t14,9,0,0, 1.5 , 0.25 ,1,1,0,-45,,helv10,text))>\n";
  // Up to the frame's closing '>': a blank after that is text.
  for (size_t cut = doc.find("Width"); cut <= doc.rfind('>'); ++cut) {
    const std::string head = doc.substr(0, cut);
    ASSERT_EQ(readHere(head), readHere(head + " ")) << "cut after: " << doc.substr(cut > 20 ? cut - 20 : 0, 20);
  }
}

// Frames whose properties repeat those of the frame before, byte for byte, read
// as when each frame's are spelled its own way (more blanks after its first '='
// than the frame before has): frames of the usual kind, higher and wider than
// the page's text and as high as the page with its margins as they are (their
// margins written each time), of
// a master frame's name, in a table's cells and then outside them, around a
// change of the page.
TEST(Fromil5Reread, RepeatedFramePropertiesReadAsSpelledApart) {
  const std::string diagram = "Diagram = V11,\n(g9,1,0\n (v7,1,0,0,0.2,0.2,2.8,0.2,7,0,1,1))>";
  const std::string plain = "<Frame, Name = \"fig\", Placement = At Anchor, Width = 3 inches, Height = 2 inches, " + diagram;
  const std::string big = "<Frame, Name = \"big\", Placement = Following Text, Width = 10 Inches, Height = 12 Inches, " + diagram;
  const std::string page = "<Frame, Name = \"pg\", Width = 2 inches, Height = Page, " + diagram;
  const std::string wide = "<Frame, Name = \"pw\", Width = Page, Height = 1 inches, " + diagram;
  const std::string column = "<Frame, Name = \"col\", Width = Column, Height = 1 inches, " + diagram;
  const std::string logo = "<Frame, Name = \"logo\", Width = 2 inches, " + diagram;
  const std::string cell = "<Frame, Name = \"cell\", Height = 1 inches, " + diagram;
  std::string doc =
      "<!OPS, Version = 8.0>\n<!Page, Top Margin = 0.25 Inches, Bottom Margin = 0.25 Inches>\n"
      "<!Master Frame, Name = \"logo\", Placement = At Anchor, Width = 1 Inches, "
      "Height = 1 Inches, Diagram = V11, (g9,1,0, (g9,2,3))>\n<!End Declarations>\n";
  for (const std::string* frame : {&plain, &big, &page, &wide, &column, &logo})
    doc += "one" + *frame + "two" + *frame + "\n\n<Frame, Name = \"x\", Diagram = V11,\n(g9,1,0)>three" + *frame + "\n\n";
  doc += "<Table, Columns = 2>\n<Row>\n<Cell>" + cell + "\n<Cell>" + cell + "\n<End Table>\nafter" + cell + "\n\n";
  doc += "before" + column + "\n\n<!Page, Width = 11 Inches, Left Margin = 2 Inches>\n\nwide" + column + "\n\n";
  std::string apart = doc;
  std::string blanks;
  for (size_t at = 0; (at = apart.find("<Frame, Name =", at)) != std::string::npos; at += 14 + blanks.size())
    apart.insert(at + 14, blanks += " ");
  EXPECT_EQ(readHere(doc), readHere(apart));
}

// Drawings that repeat the drawing before, byte for byte, read as when each is
// spelled its own way (more blanks after its version than the one before has):
// repeated at once, after a change of the colour map their lines and fills take
// their colours from, measured for a frame sized to them, in a footnote and in a
// table's cells, before and after one that writes its frame's caption, after
// drawings of deeper groups and one whose groups its end closes, with the
// buffer's limit at each byte about the repeated drawing.
TEST(Fromil5Reread, RepeatedDrawingsReadAsSpelledApart) {
  const std::string drawing =
      "Diagram = V11,\n(g9,1,0\n (p8,1,0,0,7,9,1,(g9,1,0 (v7,1,0,0,0.2,0.2,2.8,0.2,9,0,1,1)))\n"
      " (v7,2,0,0,-0.2,0.2,0.2,1.8,9,0,1,1) (t14,3,0,0,1,1,0,0,0,0,0,,Caption text))>\n";
  const std::string frame = "<Frame, Name = \"fig\", Placement = At Anchor, Width = 3 inches, Height = 2 inches, " + drawing;
  const std::string sized = "<Frame, Name = \"fit\", Width = Contents, Height = Contents, " + drawing;
  const std::string note = "<Frame, Name = \"n\", Placement = Footnote, Width = 1 inches, Height = 1 inches, " + drawing;
  const std::string head = "<!OPS, Version = 8.0>\n<!End Declarations>\n";
  std::string body = "one" + frame + "two" + frame + "\n\n<!Colors, C9 = 100, 0, 0, 0>\n\nthree" + frame + sized + frame +
                     note + frame + "\n\n<Table, Columns = 2>\n<Row>\n<Cell>" + frame + "\n<Cell>" + frame +
                     "\n<End Table>\nfour" + frame + "\n\n<\"caption\">Figure one\n\n" + frame + "five" + frame + "\n\n";
  const std::string deep = "<Frame, Name = \"d\", Width = 1 inches, Height = 1 inches, Diagram = V11,\n"
                           "(g9,1,0 (g9,2,0 (g9,3,0 (g9,4,0 (g9,5,0 (v7,6,0,0,0.2,0.2,0.8,0.2,7,0,1,1))))))>\n";
  const std::string open = "<Frame, Name = \"o\", Width = 1 inches, Height = 1 inches, Diagram = V11,\n"
                           "(g9,1,0 (g9,2,0 (v7,3,0,0,0.2,0.2,0.8,0.2,7,0,1,1)>\n";
  body += "six" + deep + frame + frame + open + frame + deep + deep + "\n\n";
  auto apart = [](std::string doc) {
    std::string blanks;
    for (size_t at = 0; (at = doc.find("Diagram = V11,", at)) != std::string::npos; at += 14 + blanks.size())
      doc.insert(at + 14, blanks += " ");
    return doc;
  };
  EXPECT_EQ(readHere(head + body), readHere(apart(head + body)));
  // The reader keeps 1024 bytes behind the limit of its buffer's first fill.
  constexpr long kLimit = kVdBufSize - 1 - 1024;
  const std::string after(2048, ' ');
  const std::string first = "<!OPS, Version = 8.0>\n";
  const std::string two = "<!End Declarations>\none" + frame + "two" + frame + "\n\n";
  const std::string plain = readHere(apart(first + two) + after);
  for (size_t at = two.rfind("Diagram") - 4; at < two.size(); ++at) {
    const std::string doc = first + std::string(size_t(kLimit) - first.size() - at, ' ') + two + after;
    ASSERT_EQ(readHere(doc), plain) << "byte " << at << " at the limit: " << two.substr(at, 20);
  }
}

// A frame whose properties are those of the frame before puts the records that
// open its drawing as it would after a frame of another name: placed in each
// way, after a change of the page its anchoring and size are made from.
TEST(Fromil5Reread, RepeatedFrameHeadsReadAsAfterAnotherFrame) {
  const std::string drawing = "Diagram = V11,\n(g9,1,0\n (v7,1,0,0,0.2,0.2,2.8,0.2,7,0,1,1))>\n";
  for (const char* placement : {"At Anchor", "Top", "Following Text", "Following Anchor", "Bottom"}) {
    auto frame = [&](const std::string& name) {
      return "<Frame, Name = \"" + name + "\", Placement = " + placement +
             ", Horizontal Alignment = Right, Width = 6 inches, Height = 5.5 inches, " + drawing;
    };
    auto doc = [&](const std::string& first) {
      return "<!OPS, Version = 8.0>\n<!Page, Height = 11 Inches, Width = 8.5 Inches, Top Margin = 1 Inches, "
             "Bottom Margin = 1 Inches, Left Margin = 1 Inches, Right Margin = 1 Inches>\n<!End Declarations>\none" +
             frame(first) +
             "\n\n<!Page, Width = 11 Inches, Left Margin = 2 Inches, Bottom Margin = 2 Inches>\n\ntwo" + frame("fig") +
             "three" + frame("fig") + "\n\n";
    };
    std::string other = readHere(doc("fog"));
    const size_t at = other.find("fog");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(readHere(doc("fig")), other.replace(at, 3, "fig")) << placement;
  }
}

// A line reads as with a blank before the ')' that ends it, which leaves its
// arguments to the readers byte by byte: lines of the usual shape, with blanks,
// signs where their readers take none, measures of odd shapes, arguments missing
// or past the last, an escaped byte, a nested object; in a frame of a size and in
// one measured for it.
TEST(Fromil5Reread, LinesReadAsWithABlankBeforeTheirEnd) {
  for (const char* line :
       {"(v7,1,0,0,0.2,0.2,2.8,0.2,7,0,1,1)", "(v7,2,-3,x y,-.5,1.,2.25,0,3,127,1.5,4)",
        "(v7, 1, 5 ,0,\n0.2,\t0.2,2.8,0.2,7,0,1,1)", "(v7,1,0,0,0.2 ,1,2,2,7,0,1,1)", "(v7,1,0,0,1.2.3,1,2,2,7,0,1,1)",
        "(v7,1,0,0,1,1234567890123456,2,2,7,0,1,1)", "(v7,1,0,0,1,-1-2,2,2,7,0,1,1)", "(v7,1,0,0,-,1,2,2,7,0,1,1)",
        "(v7,-1,0,0,1,1,2,2,7,0,1,1)", "(v7,1,0,0,1,1,2,2,-7,0,-1,-3)", "(v7,1,0,0,1,1,2,2,12,127,0,3)",
        "(v7,1,1234567890,0,1,1,2,2,7,0,1,1)", "(v7,1,0,0,1,2,3,4,7,0,1,1,9)", "(v7,1,0,0,1,2,3,4,7,0,1)",
        "(v7,1,0,0,1,2,3,4,7,0,,1)", "(v7,1,0,0\\,0,1,1,2,2,7,0,1,1)", "(v7,1,0,0,1,1,2,2,7,0,1,1(g9,1,0))",
        "(v7,1,-0,0,1,1,2,2,7,0,1e1,1)"}) {
    const std::string text = line;
    const std::string spelled = text.substr(0, text.size() - 1) + " )";
    for (const char* size : {"Width = 3 inches, Height = 2 inches, ", ""}) {
      auto doc = [&](const std::string& l) {
        return "<!OPS, Version = 8.0>\n<!End Declarations>\n<Frame, Name = \"l\", " + std::string(size) +
               "Diagram = V11,\n(g9,1,0\n " + l + "\n (v7,2,0,0,0.2,0.2,0.2,1.8,7,0,1,1))>\n";
      };
      EXPECT_EQ(readHere(doc(text)), readHere(doc(spelled))) << line << " " << size;
    }
  }
}

// A tab, row, cell or class command right after text, or after line ends, reads
// as the command spelled so that the command reader takes it the long way: a tab
// with a blank after its '<', a row or a cell with a ',' before its '>', a class
// with a blank after its closing quote.
TEST(Fromil5Reread, ShortCommandsAfterTextReadAsSpelledLonger) {
  const std::string head =
      "<!OPS, Version = 8.0>\n<!Class, \"p\", Left Tab = 0/0.5*8 inches, Right Tab = 5 inches>\n"
      "<!End Declarations>\n<\"p\">";
  for (const char* tab : {"Tab>", "Tab.>", "Tab->", "Tab_>", "Tab-dash>", "Tab.,x>", "Tab.x>", "Tabs>", "Ta>"}) {
    for (const char* before : {"one", "one\n", "one\t", "<F0>"}) {
      const std::string text = head + before + "<" + tab + "two<" + tab + "\nthree\n\n";
      EXPECT_EQ(readHere(text), readHere(spelled(text, "<Tab", "< Tab"))) << text;
    }
  }
  const std::string table =
      head + "text\n\n<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b<F0>x<Cell>\n<Row><Cell>c\n"
             "<Cell>d\t<Tab.>e<Cell>\n\n<Row>\n<Cell>\n<Cell>f<Cel>g<Cells>h\n<Ro>i<Rows>\n<End Table>\nafter\n\n";
  // Classes after one line end and after several, unknown, with blanks to trim,
  // an empty paragraph, in a table's cell and outside its cells; names that fill
  // the name's room, with blanks after them and cut short there.
  const std::string room(kIl5NameMax - 2, 'n');
  const std::string classes =
      "<!OPS, Version = 8.0>\n<!Class, \"p\", Left Tab = 0/0.5*8 inches, Right Tab = 5 inches>\n<!Class, \"" + room +
      "\">\n<!Class, \"" + room + "nn\">\n<!End Declarations>\n<\"p\">" +
      "one\n\n<\"p\">two\n\n\n\n<\"q\">unknown\n\n<\"p  \">three\n<\"p\">four.\n\n<\"p\">\n\n<\"p\">five\n\n"
      "<\"" + room + "\">full\n\n<\"" + room + "   \">trimmed\n\n<\"" + room + "nnnnn\">cut\n\n<\"" + room + "nn\">last\n\n"
      "<Table, Columns = 1>\n<Row>stray\n<\"p\">outside\n<Cell>in\n\n<\"p\">cell\n<End Table>\n\n<\"p\">six\n\n";
  EXPECT_EQ(readHere(classes), readHere(spelled(classes, "\">", "\" >")));
  // Vertical straddles read rows again from the region's start.
  for (const std::string& doc : {table, readFile(std::string(KV_IL_DATA) + "/straddles.doc")})
    EXPECT_EQ(readHere(doc), readHere(spelled(spelled(doc, "<Cell>", "<Cell,>"), "<Row>", "<Row,>"))) << doc;
}

// A single line end between two bytes of text is passed over as if it were not
// there, wherever it stands in the run: after lines of every length up to
// several blocks, with the run started at each offset, and before the last byte
// of the input.
TEST(Fromil5Reread, SingleLineEndsInTextReadAsAbsent) {
  const std::string head = "<!OPS, Version = 8.0>\n<!Class, \"p\">\n<!End Declarations>\n<\"p\">";
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";
  std::string joined, flat;
  for (size_t n = 1; n <= 40; ++n) {
    joined += (n > 1 ? "\n" : "") + letters.substr(0, n);
    flat += letters.substr(0, n);
  }
  for (size_t lead = 0; lead < 16; ++lead) {
    const std::string start = head + std::string(lead, 'x');
    EXPECT_EQ(readHere(start + joined + "\nnext <F0>a\nb\n\n"), readHere(start + flat + "\nnext <F0>ab\n\n"))
        << lead;
  }
  EXPECT_EQ(readHere(head + joined + "z"), readHere(head + flat + "z"));
  // After a line end, each byte that is not a run's (8-bit ones, controls, the
  // point, a command's start) stops the text as it would without the line end,
  // and each that is goes on with it.
  for (int b = 1; b < 256; ++b) {
    if (b == '\n') continue;
    const std::string x(1, char(b));
    EXPECT_EQ(readHere(head + "one\n" + x + "two\n\n"), readHere(head + "one" + x + "two\n\n")) << "byte " << b;
  }
}

// A tab goes to the nearest stop past the text, found by halving when the
// paragraph's stops are in order and by a look at each when they are not (a
// subcomponent's class keeps them as listed): the same stops listed out of order
// and in order read alike, in table cells (which describe no stops) with the text
// before each tab ending at, before and past each stop.
TEST(Fromil5Reread, TabsFindTheirStopInStopsOfAnyOrder) {
  auto doc = [](const std::string& stops) {
    std::string d = "<!OPS, Version = 8.0>\n<!Class, \"s\", Subcomponent = yes, " + stops +
                    ">\n<!End Declarations>\n<Table, Columns = 1>\n";
    for (int n = 0; n < 40; ++n) d += "<Row>\n<Cell><\"s\">" + std::string(size_t(n), 'x') + "\ta\tb\t" + "\n";
    return d + "<End Table>\n\n";
  };
  EXPECT_EQ(readHere(doc("Left Tab = 0.5/2.5, Right Tab = 1, Center Tab = 2, Left Tab = 1.5")),
            readHere(doc("Left Tab = 0.5, Right Tab = 1, Left Tab = 1.5, Center Tab = 2, Left Tab = 2.5")));
}

// Paragraphs that repeat the records of the one before go out as one copy of a
// known length while the output buffer has room for it, and the general way at
// its limit: with a first paragraph of every length before them, the repeats
// meet the limit at each place of their records, and the stream is that of the
// shortest with the first paragraph's text alone longer. Classes' names of
// lengths about that of the longest call copied so take turns with them.
TEST(Fromil5Reread, RepeatedRecordsAlikeWhereverTheOutputBufferEnds) {
  std::vector<std::string> names = {"p", "q"};
  for (size_t n = 25; n <= 32; ++n) names.push_back(std::string(n, 'c'));
  auto doc = [&names](size_t length) {
    std::string d = "<!OPS, Version = 8.0>\n<!Class, \"p\", Left Tab = 0/0.5*8 inches>\n";
    for (size_t i = 1; i < names.size(); ++i) d += "<!Class, \"" + names[i] + "\">\n";
    d += "<!End Declarations>\n<\"p\">" + std::string(length, 'a') + "\n\n";
    for (size_t n = 0; n < 200; ++n) {
      const std::string& name = names[n / 2 % names.size()];
      d += "<\"" + name + "\">" + (n % 3 ? "x\n\n" : "y <F0@U>z\n\n");
    }
    return d;
  };
  const std::string shortest = readHere(doc(0));
  const std::string one = readHere(doc(1));
  ASSERT_EQ(one.size(), shortest.size() + 1);
  const size_t at = size_t(std::mismatch(shortest.begin(), shortest.end(), one.begin()).first - shortest.begin());
  for (size_t length = 2; length < 260; ++length)
    ASSERT_EQ(readHere(doc(length)), shortest.substr(0, at) + std::string(length, 'a') + shortest.substr(at)) << length;
}

// Long class names are compared sixteen bytes a step, the last step reaching back
// over the one before: names of one length and first bytes that differ in one
// byte of only the first, a middle or the last step are each their own class, as
// when they differ in their first byte.
TEST(Fromil5Reread, LongClassNamesDifferingInOneStepAreTheirOwn) {
  const std::string base = "abcd" + std::string(36, 'n');
  std::vector<std::string> names = {base};
  for (size_t at : {10u, 20u, 36u}) names.push_back(base.substr(0, at) + "x" + base.substr(at + 1));
  auto doc = [](const std::vector<std::string>& classes) {
    std::string d = "<!OPS, Version = 8.0>\n";
    for (size_t i = 0; i < classes.size(); ++i)
      d += "<!Class, \"" + classes[i] + "\", Left Margin = " + std::to_string(i) + " inches>\n";
    d += "<!End Declarations>\n";
    for (size_t n = 0; n < 12; ++n) d += "<\"" + classes[n * 5 % classes.size()] + "\">text\n\n";
    return d;
  };
  std::vector<std::string> apart = names;
  std::string expected;
  for (size_t i = 1; i < apart.size(); ++i) apart[i][0] = char('A' + i);
  expected = readHere(doc(apart));
  for (size_t i = 1; i < apart.size(); ++i) expected = spelled(expected, apart[i], names[i]);
  EXPECT_EQ(readHere(doc(names)), expected);
}

// A table's look-ahead finds its vertical straddles past anything that holds
// "<End Table>" without ending the table: a cell's ignored property with it in
// quotes, escaped or nested reads as the cell without it.
TEST(Fromil5Reread, FalseTableEndsHideNoStraddle) {
  auto doc = [](const std::string& first) {
    return "<!OPS, Version = 8.0>\n<!End Declarations>\n<Table, Columns = 2>\n<Row>\n" + first +
           "a\n<Cell>b\n<Row>\n<Cell>c\n<Cell, Straddle = Vertical>\n<Row>\n<Cell>e\n<Cell>f\n<End Table>\n";
  };
  const std::string plain = readHere(doc("<Cell>"));
  for (const char* first : {"<Cell, Note = \"<End Table>\">", "<Cell, Note = x\\<End Table>", "<Cell, Note = (<End Table>)>",
                            "<Cell, Note = <End Table>>"}) {
    EXPECT_EQ(readHere(doc(first)), plain) << first;
  }
}

// Tables whose cells without properties follow each kind of change of what the
// start of such a cell is made from, in the version given: the table's rules and
// columns changed under the same name, the colours changed between tables and
// inside one, heading, footing and borderless rows, a table of another name and
// one of more columns than the kept cells' places, straddles, a table read again
// past its 150th row, cells past the last column of a table the input ends in.
std::string changingTables(const std::string& version) {
  const bool older = version != "8.0";
  auto colours = [older](const std::string& c8, const std::string& c7) { return "<!Colors, " + (older ? c7 : c8) + ">\n"; };
  const std::string two = "<Row>\n<Cell>a\n<Cell>b\n<Cell>c\n<Row>\n<Cell>d\n<Cell>e\n<Cell>f\n<End Table>\n\n";
  std::string doc = "<!OPS, Version = " + version + ">\n" + colours("C9 = 100, 0, 0, 0", "C9 = 100, 0, 0") +
                    "<!End Declarations>\n<Table, Columns = 3>\n<Row, Border = No>\n<Cell>a\n<Cell>b\n<Cell>c\n"
                    "<End Table>\n\n<Table, Columns = 2, Column 3 Width = 1 inches>\n<Row, Border = No>\n<Cell>a\n"
                    "<Cell>b\n<Cell>past\n<Frame, Name = \"f\", Height = 1 inches, Diagram = V11,\n(g9,1,0)>\n"
                    "<Row>\n<Cell>c\n<Cell>d\n<Row, Border = No>\n<Cell>e\n<Cell>f\n<Row, Border = No>\n<Cell>g\n"
                    "<Cell>h\n<Row>\n<Cell>i\n<Cell>j\n<End Table>\n\n"
                    "<Table, Columns = 3, Top Border Weight = 3, Left Border Color = 9>\n" + two;
  doc += colours("C7 = 100, 0, 0, 0, C13 = 0, 0, 100, 0", "C7 = 100, 0, 0, C13 = 0, 0, 100");
  doc += "<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n" +
         colours("C5 = 0, 0, 0, 100, C7 = 100, 0, 0, 0", "C5 = 100, 100, 100, C7 = 100, 0, 0") +
         "<Row>\n<Cell>c\n<Cell>d\n<End Table>\n\n<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n<Row>\n<Cell>c\n"
         "<Cell>d\n<End Table>\n\n";
  doc += "<Table, Columns = 3, Header Border Weight = 2>\n<Master Row, \"h\", Header = Yes>\n"
         "<Master Row, \"f\", Footer = Yes>\n<Master Row, \"nb\", Border = No>\n<Row, \"h\">\n<Cell>h1\n<Cell>h2\n"
         "<Cell>h3\n<Row>\n<Cell>a\n<Cell>b\n<Cell>c\n<Row, \"nb\">\n<Cell>g\n<Cell>h\n<Cell>i\n<Row>\n<Cell>j\n"
         "<Cell>k\n<Cell>l\n<Row, \"f\">\n<Cell>x\n<Cell>y\n<Cell>z\n<Row>\n<Cell>w\n<Row, Header = Yes>\n<Cell>r\n"
         "<End Table>\n\n";
  doc += "<Table, \"other\", Columns = 3, Left Border Visible = No>\n" + two + "<Table, Columns = 3>\n" + two;
  doc += "<Table, \"wide\", Columns = 10>\n<Row, Border = No>\n";
  for (int i = 0; i < 10; ++i) doc += "<Cell>x\n";
  doc += "<End Table>\n\n<Table, Columns = 3>\n<Row>\n<Cell>j\n<Cell, Straddle = 2>k\n<Cell>l\n<Row>\n<Cell>m\n"
         "<Cell, Straddle = Vertical>\n<Cell>n\n<Row>\n<Cell>o\n<Cell>p\n<Cell>q\n<End Table>\n\n<Table, Columns = 1>\n";
  for (int i = 0; i < 160; ++i) doc += "<Row, Border = No>\n<Cell>r" + std::to_string(i) + "\n";
  doc += "<End Table>\n\n<Table, Columns = 2>\n";
  for (int i = 0; i < 3; ++i) doc += "<Row>\n<Cell>a\n<Cell>b\n<Cell>past\n";
  return doc;
}

// Table commands that repeat the last one byte for byte read as when each is
// spelled its own way (more blanks after its first ',' than the one before has):
// a table read again, one whose widths its shares changed, one after a command
// of another table, one of a table left without rows, one named as a master
// table; and the document read again, whose first command repeats the last one
// of the conversion before (the master table it defines read as that table).
TEST(Fromil5Reread, RepeatedTableCommandsReadAsSpelledApart) {
  const std::string row = "<Row>\n<Cell>a\n<Cell>b\n<End Table>\n\n";
  const std::string shares = "<Table, Columns = 2, Column 1 Width = 1 units, Column 2 Width = 2 units>\n";
  const std::string other = "<Table, \"m\", Columns = 3, Top Border Weight = 2>\n";
  std::string doc = "<!OPS, Version = 8.0>\n<!Master Table, \"mt\", Columns = 2, Left Border Visible = No>\n"
                    "<!End Declarations>\n<Table, \"mt\">\n" + row;
  for (const std::string& table : {std::string("<Table, Columns = 2>\n"), shares, other})
    doc += table + row + table + row + "<Table, Columns = 2>\n" + row + table + row;
  doc += "<Table, \"mt\", Columns = 2, Left Border Visible = No>\n" + row + "<Table, Columns = 2>";
  doc += "\n\n<Table, \"mt\", Columns = 2, Left Border Visible = No>\n" + row + "The last paragraph.\n";
  std::string apart = doc;
  std::string blanks;
  for (size_t at = 0; (at = apart.find("Table,", at)) != std::string::npos; at += 6 + blanks.size())
    apart.insert(at + 6, blanks += " ");
  const std::string once = readHere(doc);
  EXPECT_EQ(once, readHere(apart));
  EXPECT_EQ(readHere(doc), once);
}

// A table after one whose look-ahead found it plain reads as after one spelled
// another way (its cells with a property that changes nothing): the same table
// with any byte of it, from its command's rest on past the end's block, changed
// to one the look-ahead stops at, a row with a vertical straddle after its end.
TEST(Fromil5Reread, TablesAfterAPlainOneScanAsAfterOneSpelledApart) {
  const std::string head = "<!OPS, Version = 8.0>\n<!End Declarations>\n";
  const std::string table = "<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n<Row>\n<Cell>c\n<Cell>d\n<End Table>\n";
  const std::string first = table + "\n", apart = spelled(table, "<Cell>", "<Cell, Auto Edit = No>") + "\n";
  const std::string next = table + "<Row>\n<Cell>e\n<Cell, Straddle = Vertical>\n<End Table>\n\n";
  for (size_t at = table.find(',') + 1; at < table.size() + 24; ++at) {
    for (char b : {'S', '\\', '-', '<', '>'}) {
      std::string changed = next;
      changed[at] = b;
      EXPECT_EQ(readHere(head + first + changed), readHere(head + apart + changed)) << changed;
    }
  }
}

// A cell without properties reads as the cell with a property that changes
// nothing, whose start is made anew each time, after every change of what it is
// made from; in both editions, the older one through its own program.
TEST(Fromil5Reread, PlainCellsReadAsCellsWithAProperty) {
  const std::string made = "<Cell, Auto Edit = No>";
  const std::string doc = changingTables("8.0");
  EXPECT_EQ(readHere(doc), readHere(spelled(doc, "<Cell>", made)));
  const std::string older = changingTables("7.0");
  std::string streams[2];
  for (int i = 0; i < 2; ++i) {
    ScratchDir d;
    writeFile(d.file("in.doc"), i ? spelled(older, "<Cell>", made) : older);
    KitRun r = runKit("fromil", {"in.doc", "out.vif"}, d.path);
    // The last table has no end: the run says the document is cut, and writes it.
    ASSERT_EQ(r.status, 24) << r.out << r.err;
    streams[i] = readFile(d.file("out.vif"));
  }
  EXPECT_EQ(streams[0], streams[1]);
}

// A table's paragraph starts from the properties before it without their first
// indent: tables after paragraphs of one class, with the class's properties, a
// first indent of their own or other attributes, read as after class calls that
// restate a property (which makes their properties anew each time).
TEST(Fromil5Reread, TableStartsReadAsAfterPropertiesMadeAnew) {
  const std::string table = "<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n<End Table>\n\n";
  std::string doc = "<!OPS, Version = 8.0>\n<!Fonts, F0 = Times 10, F5 = Helvetica 10>\n"
                    "<!Class, \"p\", First Indent = 0.5 inches>\n<!End Declarations>\n";
  for (const char* paragraph : {"<\"p\">one\n\n", "<\"p\">two\n\n", "<\"p\", First Indent = 0.25 inches>three\n\n",
                                "<\"p\">four <F5@U>under<F0> plain\n\n", "<\"p\">five\n\n", "<\"p\">six <F5@U>under\n\n"})
    doc += paragraph + table;
  EXPECT_EQ(readHere(doc), readHere(spelled(doc, "<\"p\">", "<\"p\", Left Margin = 0 inches>")));
}

// A paragraph described again about a frame in it reads as the paragraph whose
// class call restates a property (its description made anew each time): frames
// in paragraphs of one class, after text in other attributes, after a property
// of the paragraph's own and after the class's properties alone.
TEST(Fromil5Reread, DescriptionsAboutFramesReadAsMadeAnew) {
  const std::string frame = "<Frame, Name = \"fig\", Placement = At Anchor, Width = 3 inches, Height = 2 inches, "
                            "Diagram = V11,\n(g9,1,0\n (v7,1,0,0,0.2,0.2,2.8,0.2,7,0,1,1))>";
  std::string doc = "<!OPS, Version = 8.0>\n<!Fonts, F0 = Times 10, F5 = Helvetica 10>\n"
                    "<!Class, \"p\", Left Margin = 0.5 inches>\n<!End Declarations>\n";
  for (const char* text : {"<\"p\">one", "<\"p\">two <F5@U>under<F0> plain", "<\"p\", Right Margin = 1 inches>three",
                           "<\"p\">four <F5@U>under", "<\"p\">five"})
    doc += text + frame + "after\n\n";
  const std::string once = readHere(doc);
  EXPECT_EQ(once, readHere(spelled(doc, "<\"p\">", "<\"p\", Left Margin = 0.5 inches>")));
}

// The files a conversion of the document leaves in a folder of its own, by name,
// run in this process or as the program; the target is named as the program is
// given it, relative to the folder, and so are the side files the stream names.
using Files = std::map<std::string, std::string>;
Files convertIn(const std::string& doc, bool asProgram) {
  ScratchDir d;
  writeFile(d.file("in.doc"), doc);
  if (asProgram) {
    KitRun r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  } else {
    const std::string back = std::filesystem::current_path();
    EXPECT_EQ(chdir(d.path.c_str()), 0);
    VdResetState();
    Display = 0;
    Done = 0;
    TransType = 'I';
    InFileName = "in.doc";
    OutFileName = "out.vif";
    EXPECT_EQ(InitIn(), 0);
    EXPECT_EQ(InitOut(), 0);
    EXPECT_EQ(Iil5ReadInput(), 0);
    EndOut();
    InFileName = OutFileName = nullptr;
    EXPECT_EQ(chdir(back.c_str()), 0);
  }
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(d.path))
    files[e.path().filename().string()] = readFile(e.path().string());
  return files;
}

// Each document converted in this process after each of the others reads as the
// program reads it alone: a drawing scanned before its first object starts from
// a fresh object, not the last one of the document before; side files are
// numbered from the first and go beside the target of their own conversion.
TEST(Fromil5Reread, EachConversionInAProcessReadsAsTheProgram) {
  const std::vector<std::string> docs = {
      "<!OPS, Version = 8.0>\n<!End Declarations>\n"
      "<Frame, Name = \"s\", Width = Contents, Height = Contents, Diagram = V11,\n"
      "<Frame, Name = \"t\", Width = 3 inches, Height = 2 inches, Diagram = V11,\n"
      " (p8,2,0,0,1,7,0,\n(g9,1,0,\n<End Text>)))>\n",
      readFile(std::string(KV_IL_DATA) + "/drawing.doc"), readFile(std::string(KV_IL_DATA) + "/images.doc")};
  std::vector<Files> alone;
  for (const std::string& doc : docs) alone.push_back(convertIn(doc, true));
  for (size_t before = 0; before < docs.size(); ++before) {
    for (size_t i = 0; i < docs.size(); ++i) {
      convertIn(docs[before], false);
      EXPECT_EQ(convertIn(docs[i], false), alone[i]) << "document " << i << " after document " << before;
    }
  }
}

}  // namespace
