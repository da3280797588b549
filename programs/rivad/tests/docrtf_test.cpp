// docrtf: the token texts and the line buffer, the program's command line and
// errors, a fixture written byte for byte, and its output read by other programs
// (LibreOffice, unrtf) to the document's own text.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "programrun.h"
#include "rtfwrite.h"
#include "wpcodepage.h"

namespace {

const std::string kBin = KV_BIN_DIR;
const std::string kSuite = KV_GFXCONV_SUITE;
const std::string kData = std::string(KV_XML_DATA) + "/rtf";

bool onPath(const std::string& program) { return std::system(("command -v " + program + " >/dev/null").c_str()) == 0; }

// What the line buffer wrote for a sequence of texts (null: a delimiter request).
std::string written(const std::vector<const char*>& texts) {
  FILE* f = std::tmpfile();
  FtrSetOutput(f);
  for (const char* t : texts) FtrPutText(t, false);
  FtrPutText(nullptr, true);
  std::fflush(f);
  std::rewind(f);
  std::string out;
  for (int ch; (ch = std::fgetc(f)) != EOF;) out += char(ch);
  std::fclose(f);
  FtrSetOutput(nullptr);
  return out;
}

TEST(RtfTokens, TextsOfTokens) {
  WpReadCodePageFile(nullptr);
  const struct { int kind, a, b, value; const char* text; } cases[] = {
      {FTR_GROUP, 0, 0, 0, "{"},          {FTR_GROUP, 1, 0, 0, "}"},
      {FTR_CONTROL, 12, 1, 0, "\\b0"},    {FTR_CONTROL, 12, 1, FTR_NO_VALUE, "\\b"},
      {FTR_CONTROL, 12, 10, 20, "\\fs20"}, {FTR_CONTROL, 2, 3, FTR_NO_VALUE, "\\pca"},
      {FTR_CONTROL, 2, 7, FTR_NO_VALUE, "\\ansi"}, {FTR_CONTROL, 4, 9, FTR_NO_VALUE, "\\fnil"},
      {FTR_CONTROL, 6, 22, FTR_NO_VALUE, "\\*"}, {FTR_CONTROL, 8, 29, 2, "\\fet2"},
      {FTR_CHAR, '{', 0, 0, "\\{"},       {FTR_CHAR, '}', 0, 0, "\\}"},
      {FTR_CHAR, '\\', 0, 0, "\\\\"},     {FTR_CHAR, 'a', 0, 0, "a"},
      {FTR_CHAR, 9, 0, 0, "\\tab"},       {FTR_CHAR, 10, 0, 0, "\\line"},
      {FTR_CHAR, 233, 0, 0, "\\'e9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FtrFormatToken(c.kind, c.a, c.b, c.value), c.text) << c.text;
  // A character the code page does not map is a question mark.
  const WpCharMapEntry saved = WpCharMapper[233];
  WpCharMapper[233].mapped = WP_CODE_NONE;
  EXPECT_EQ(FtrFormatToken(FTR_CHAR, 233, 0, 0), "\\'3f");
  WpCharMapper[233] = saved;
  EXPECT_EQ(FtrControlWord(3, 38), nullptr);
  EXPECT_EQ(FtrControlWord(19, 0), nullptr);
}

TEST(RtfTokens, FamiliesCharsetsAndColours) {
  const struct { const char* face; int family; } faces[] = {
      {"Times Roman", 1}, {"Palatino", 1}, {"Helvetica Narrow", 2}, {"Courier", 3},
      {"Zapf Dingbats", 5}, {"Symbol", 6}, {"Times New Roman", 0}, {"courier", 0}};
  for (const auto& f : faces) EXPECT_EQ(FtrGetFamily(f.face), f.family) << f.face;
  FtrContext c;
  const struct { const char* path; int index; } pages[] = {
      {"", 0}, {"/usr/local/page850.dat", 3}, {"page850.dat", 3}, {"page437.dat", 2},
      {"x/pagemac.dat", 1}, {"page850.dat.old", 0}};
  for (const auto& p : pages) {
    c.codePage = p.path;
    EXPECT_EQ(FtrCharsetIndex(&c), p.index) << p.path;
  }
  // The automatic colour comes first; equal RGB values share an entry.
  WpColorDef red{"Red", 0, 255, 255, 0}, crimson{"Crimson", 0, 255, 255, 0}, blue{"Blue", 255, 255, 0, 0};
  EXPECT_EQ(FtrColorIndex(&c, &red), 1);
  EXPECT_EQ(FtrColorIndex(&c, &crimson), 1);
  EXPECT_EQ(FtrColorIndex(&c, &blue), 2);
  EXPECT_EQ(FtrColorIndex(&c, nullptr), 3);  // black
  EXPECT_EQ(c.colors[0].red, -1);
  EXPECT_EQ(FtrFontIndex(&c, "Courier"), 1);
  EXPECT_EQ(c.fonts[0].name, "Times Roman");
  EXPECT_EQ(FtrFontIndex(&c, "Times Roman"), 0);
}

TEST(RtfLineBuffer, DelimitersAndLineBreaks) {
  // Text that begins with a letter, digit or minus gets a space after a control word.
  EXPECT_EQ(written({"\\fs20", "-5"}), "\\fs20 -5\n");
  EXPECT_EQ(written({"\\b", "x", "\\i", "{", "\\b0", "\\\\", "\\par", " "}), "\\b x\\i{\\b0\\\\\\par \n");
  EXPECT_EQ(written({"\\par", nullptr, "\\'e9"}), "\\par \\'e9\n");
  // Words break at spaces near 250 characters.
  std::vector<std::string> chars;
  for (int i = 0; i < 200; ++i)
    for (char ch : std::string("word ")) chars.emplace_back(1, ch);
  std::vector<const char*> texts;
  for (const std::string& s : chars) texts.push_back(s.c_str());
  const std::string out = written(texts);
  std::istringstream lines(out);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    EXPECT_LE(line.size(), 251u);
    if (n < 3) {
      EXPECT_EQ(line.back(), ' ');
    }
  }
  EXPECT_GE(n, 4);
  // A run without spaces grows the buffer instead of overflowing it.
  std::vector<const char*> run(2000, "x");
  EXPECT_EQ(written(run), std::string(2000, 'x') + "\n");
}

class DocrtfProgram : public ProgramTest {
protected:
  std::string docrtf(const std::string& args) {
    return "DISPLAY=${DISPLAY:-:77} " + kBin + "/docrtf " + args;
  }
  // LibreOffice converting into the test's directory with a profile of its own; a
  // first start on a new profile may ask for a restart (77), which a second run gives.
  int libreOffice(const std::string& format, const std::string& file) {
    const std::string cmd = "cd " + dir + " && soffice -env:UserInstallation=file://" + dir +
                            "/lo-profile --headless --convert-to " + format + " " + file + " >/dev/null";
    const int status = run(cmd);
    return status == 77 ? run(cmd) : status;
  }
  std::string convert(const std::string& in, const std::string& out) {
    std::string err;
    EXPECT_EQ(run(docrtf(in + " " + out + " -s " + kSuite), &err), 0) << err;
    return Slurp(out);
  }
};

TEST_F(DocrtfProgram, OutputNamesAndOptions) {
  std::filesystem::create_directories(dir + "/a.b");
  const std::string doc = Slurp(sample());
  write("a.b/report", doc);
  write("letter.kw", doc);
  write("letter2", doc);
  const struct { const char* in; const char* out; } names[] = {
      {"a.b/report", "a.rtf"}, {"letter.kw", "letter.rtf"}, {"letter2", "letter2.rtf"}};
  for (const auto& n : names) {
    std::string err;
    // -x is skipped alone: the input still comes after it.
    EXPECT_EQ(run(docrtf("-x " + dir + "/" + n.in + " -s " + kSuite), &err), 0) << err;
    EXPECT_TRUE(Slurp(dir + "/" + n.out).starts_with("{\\rtf1\\ansi\\deflang1024\\deff0{\\fonttbl")) << n.out;
  }
  std::string err;
  EXPECT_EQ(run(docrtf(dir + "/letter.kw " + dir + "/p.rtf -c /usr/local/page850.dat -S " + kSuite), &err), 0) << err;
  EXPECT_TRUE(Slurp(dir + "/p.rtf").starts_with("{\\rtf1\\pca\\deflang1024")) << Slurp(dir + "/p.rtf");
}

// docrtf and dochtml write beside their output and put it in place once whole: a
// run that fails (a damaged document, no display, no suite folder) leaves the
// output that was there, and no other file; one that succeeds replaces it.
TEST_F(DocrtfProgram, AFailedRunLeavesTheOutputThatWasThere) {
  const std::string keep = dir + "/keep", doc = sample();
  const std::string bad = write("bad.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals a\"b>\n");
  std::filesystem::create_directory(keep);
  const std::string rtf = keep + "/o.rtf", html = keep + "/o.html";
  const struct { std::string command, output; int status; } cases[] = {
      {docrtf(bad + " " + rtf + " -s " + kSuite), rtf, 1},
      {"env -u DISPLAY " + kBin + "/docrtf " + doc + " " + rtf + " -s " + kSuite, rtf, 255},
      {docrtf(doc + " " + rtf), rtf, 255},
      {kBin + "/dochtml " + bad + " " + html, html, 1},
  };
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(keep)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::ofstream(rtf) << "earlier";
    std::ofstream(html) << "earlier";
    EXPECT_EQ(run(c.command), c.status);
    EXPECT_EQ(Slurp(c.output), "earlier");
    EXPECT_EQ(names(), (std::vector<std::string>{"o.html", "o.rtf"}));
  }
  EXPECT_EQ(run(docrtf(doc + " " + rtf + " -s " + kSuite)), 0);
  EXPECT_EQ(run(kBin + "/dochtml " + doc + " " + html), 0);
  EXPECT_TRUE(Slurp(rtf).starts_with("{\\rtf1"));
  EXPECT_NE(Slurp(html).find("<HTML>"), std::string::npos);
  EXPECT_EQ(names(), (std::vector<std::string>{"o.html", "o.rtf"}));
}

// Documents whose lengths overstate any page (an indent, a margin, a cell width of
// 2^31 - 1 or -2^31): the reader bounds them, so the converters' sums of them stay
// in range (the sanitizer build stops on an overflow) and the RTF's numbers are the
// lengths' own.
TEST_F(DocrtfProgram, LengthsBeyondAnyPageAreBoundedWhereTheyAreRead) {
  const std::string ub = std::string(KV_XML_DATA) + "/ub/";
  for (const std::string name : {"ub_styleindent", "ub_margin", "ub_cellwidth"}) {
    SCOPED_TRACE(name);
    const std::string in = ub + name + ".dedir", out = dir + "/" + name;
    std::string err;
    EXPECT_EQ(run(docrtf(in + " " + out + ".rtf -s " + kSuite), &err), 0) << err;
    EXPECT_FALSE(std::regex_search(Slurp(out + ".rtf"), std::regex("\\\\[a-z]+-?[0-9]{9}")));
    EXPECT_EQ(run(kBin + "/dochtml " + in + " " + out + ".html", &err), 0) << err;
    EXPECT_EQ(run(kBin + "/tokv " + in + " " + out + ".v21", &err), 0) << err;
  }
  EXPECT_NE(Slurp(dir + "/ub_styleindent.rtf").find("\\li1440000"), std::string::npos);
}

// What a converter cannot write it names: docrtf, dochtml and plaindoc the
// equations, dochtml the notes' texts, dochtml and plaindoc the headers and footers, plaindoc a euro sign its character set has
// no byte for (once). The RTF's code page 1252 has the euro sign at 0x80.
TEST_F(DocrtfProgram, LossesAreNamedAndTheEuroSignIsKept) {
  const std::string losses = std::string(KV_XML_DATA) + "/losses/";
  const std::string equation = losses + "18_equation.dedir", notes = losses + "16_footnotes.dedir";
  const std::string euro = write("euro.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
                                            "<start_styles>\n<style \"Normal\">\n<end_styles>\n<start_flow>\n"
                                            "<text \"20 ^ia and 30 ^ia\">\n<para \"Normal\">\n"
                                            "<section pageWidth:8500 pageHeight:11000>\n<end_flow>\n"
                                            "<end_document>\n*END RIVAD\n");
  // A footer with a text and an empty header: only the footer is left out.
  const std::string footer = write("footer.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
                                                "<start_styles>\n<style \"Normal\">\n<end_styles>\n<start_flow>\n"
                                                "<text \"Body\">\n<para \"Normal\">\n"
                                                "<section pageWidth:8500 pageHeight:11000>\n<end_flow>\n"
                                                "<start_hdrftr \"F1\">\n<text \"Footer words\">\n<para \"Normal\">\n"
                                                "<end_hdrftr>\n<start_hdrftr \"H1\">\n<para \"Normal\">\n<end_hdrftr>\n"
                                                "<end_document>\n*END RIVAD\n");
  const struct { std::string command, note; } cases[] = {
      {docrtf(equation + " " + dir + "/e.rtf -s " + kSuite), "docrtf: Not converted: 2 equations\n"},
      {kBin + "/dochtml " + equation + " " + dir + "/e.html", "dochtml: Not converted: 2 equations\n"},
      {kBin + "/plaindoc -o " + equation + " " + dir + "/e.txt", "plaindoc: Not converted: 2 equations\n"},
      {kBin + "/dochtml " + notes + " " + dir + "/n.html", "dochtml: Not converted: 2 note texts\n"},
      {kBin + "/plaindoc -o " + notes + " " + dir + "/n.txt", "plaindoc: Not converted: 2 note texts\n"},
      {kBin + "/plaindoc -o " + std::string(KV_DOC_DATA) + "/rich.kw " + dir + "/r.txt",
       "plaindoc: Not converted: 1 equations\nplaindoc: Not converted: 1 pictures\nplaindoc: Not converted: 1 note texts\n"
       "plaindoc: Not converted: 1 headers and footers\n"},
      {kBin + "/plaindoc -o " + euro + " " + dir + "/euro.txt",
       "plaindoc: the output's character set has no euro sign: 2 written as \"?\"\n"},
      {docrtf(euro + " " + dir + "/euro.rtf -s " + kSuite), ""},
      {kBin + "/dochtml " + footer + " " + dir + "/f.html", "dochtml: Not converted: 1 headers and footers\n"},
      {kBin + "/plaindoc -o " + footer + " " + dir + "/f.txt", "plaindoc: Not converted: 1 headers and footers\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::string err;
    EXPECT_EQ(run(c.command, &err), 0);
    EXPECT_TRUE(err.ends_with(c.note)) << err;
  }
  EXPECT_EQ(Slurp(dir + "/euro.txt"), "20 ? and 30 ?\n");
  EXPECT_NE(Slurp(dir + "/euro.rtf").find("20 \\'80 and 30 \\'80"), std::string::npos) << Slurp(dir + "/euro.rtf");
}

// A text in the Symbol face (the trade mark sign and the bullet the Word filter
// writes there, Greek letters) is the characters it stands for in docrtf's,
// dochtml's, plaindoc's and the batch text layout's output, which readers would otherwise take as Latin letters (an O with
// a circumflex, a middle dot, a, S); a digit, the same in both, stays itself.
TEST_F(DocrtfProgram, SymbolFaceCharactersAreTheCharactersTheyStandFor) {
  const std::string doc = write("symbol.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
                                             "<start_styles>\n<style \"Normal\">\n<end_styles>\n<start_flow>\n"
                                             "<text \"Brand\">\n<text \"^ne ^lh aS2\" face:\"Symbol\" >\n"
                                             "<text \" a ^lh\">\n<para \"Normal\">\n"
                                             "<section pageWidth:8500 pageHeight:11000>\n<end_flow>\n"
                                             "<end_document>\n*END RIVAD\n");
  std::string err;
  ASSERT_EQ(run(docrtf(doc + " " + dir + "/s.rtf -s " + kSuite), &err), 0) << err;
  const std::string rtf = Slurp(dir + "/s.rtf");
  EXPECT_NE(rtf.find("Brand{\\f2 \\u8482\\'d4 \\u8226\\'b7 \\u945 a\\u931 S2} a \\'b7"), std::string::npos) << rtf;
  ASSERT_EQ(run(kBin + "/dochtml " + doc + " " + dir + "/s.html", &err), 0) << err;
  const std::string html = Slurp(dir + "/s.html");
  EXPECT_NE(html.find("&#8482; &#8226; &#945;&#931;2</FONT>"), std::string::npos) << html;
  EXPECT_NE(html.find(" a &#183;"), std::string::npos) << html;
  // Plain text, plaindoc's and the word processor's text layout, has the bullet
  // as its middle dot; what it has no form of is named.
  ASSERT_EQ(run(kBin + "/plaindoc -o " + doc + " " + dir + "/s.txt", &err), 0);
  EXPECT_EQ(err, "plaindoc: 3 characters of the Symbol face have no form in the output's character set: written as "
                 "\"?\"\n");
  EXPECT_EQ(Slurp(dir + "/s.txt"), "Brand? \xb7 ??2 a \xb7\n");
  // An output set without the middle dot has no form of the face's bullet either.
  const std::string ascii = write("ascii.cp", "65:65\n");
  ASSERT_EQ(run(kBin + "/plaindoc -o -c " + ascii + " " + doc + " " + dir + "/a.txt", &err), 0);
  EXPECT_NE(err.find("plaindoc: 4 characters of the Symbol face have no form in the output's character set"),
            std::string::npos)
      << err;
  EXPECT_EQ(Slurp(dir + "/a.txt"), "Brand? ? ??2 a ?\n");
  ASSERT_EQ(run("env -u DISPLAY KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost run libwords -B -v " +
                    doc + " -A " + dir + "/s.A.txt",
                &err),
            0);
  EXPECT_NE(err.find("3 characters of the Symbol face have no form in the text: written as \"?\"\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(Slurp(dir + "/s.A.txt"), "Brand? \xb7 ??2 a \xb7\n");
}

// A list's labels, which the Word filter writes as fields out of date, come out of
// docrtf, dochtml and plaindoc -o as the word processor's batch conversion shows
// them, and as LibreOffice shows the Word file they came from: a bullet; numbers,
// letters and roman numerals on three levels; a list that starts at E; one that
// starts again at 1. A glossary holding a field of another kind, which only the
// window evaluates, is named.
TEST_F(DocrtfProgram, ListLabelsAreThoseTheWordProcessorShows) {
  const std::string lists = std::string(KV_XML_DATA) + "/losses/lists.dedir";
  const std::string bullet = std::string(KV_XML_DATA) + "/losses/outdated.dedir";
  const std::pair<const char*, const char*> labels[] = {
      {"One", "1."},     {"Two", "2."},         {"Two a", "a)"},         {"Two b", "b)"},       {"Three", "3."},
      {"Three a", "a)"}, {"Three a i", "i."},   {"Three a ii", "ii."},   {"Four", "4."},        {"Fifth", "E."},
      {"Sixth", "F."},   {"Again one", "1."},   {"Again two", "2."}};
  const struct { std::string program, ext; } programs[] = {
      {"env -u DISPLAY KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost run libwords -B -v IN -A OUT", "A.txt"},
      {docrtf("IN OUT -s " + kSuite), "rtf"},
      {kBin + "/dochtml IN OUT", "html"},
      {kBin + "/plaindoc -o IN OUT", "txt"},
  };
  for (const auto& p : programs) {
    auto convert = [&](const std::string& in, const std::string& name) {
      std::string command = p.program, err;
      command.replace(command.find("IN"), 2, in);
      command.replace(command.find("OUT"), 3, dir + "/" + name + "." + p.ext);
      SCOPED_TRACE(command);
      EXPECT_EQ(run(command, &err), 0) << err;
      if (p.ext != "A.txt") {
        EXPECT_EQ(err, "");
      }
      return Slurp(dir + "/" + name + "." + p.ext);
    };
    const std::string out = convert(lists, "lists");
    for (const auto& [item, label] : labels) {
      const std::string quoted = std::regex_replace(label, std::regex(R"([.)])"), R"(\$&)");
      EXPECT_TRUE(std::regex_search(out, std::regex(quoted + R"([ \t]*(\\tab |&#9;)?[ \t]*)" + item + "(?=[\r\n<])")))
          << p.ext << ": " << label << " " << item << "\n" << out;
    }
    EXPECT_NE(convert(bullet, "bullet").find("* Item one"), std::string::npos);
  }
  std::string dated = Slurp(bullet);
  dated.insert(dated.find("<end_styles>"), "<start_glossary \"D\" live>\n<start_field fieldType:1>\n<text \"date\">\n"
                                           "<field_value>\n<end_field>\n<end_glossary>\n");
  const std::string g1 = "glossary \\\"G1\\\"";
  dated.replace(dated.find(g1), g1.size(), "glossary \\\"D\\\"");
  std::string err;
  EXPECT_EQ(run(kBin + "/plaindoc -o " + write("dated.kw", dated) + " " + dir + "/d.txt", &err), 0);
  EXPECT_EQ(err, "plaindoc: Not converted: 1 fields out of date\n");
}

TEST_F(DocrtfProgram, Errors) {
  const std::string doc = sample();
  ASSERT_EQ(run(kBin + "/docrtf --help >" + dir + "/usage"), 0);
  const struct { std::string args, message; } cases[] = {
      {dir + "/none.kw -s " + kSuite, "Could not access " + dir + "/none.kw: No such file or directory\n"},
      {doc + " " + dir + "/no/such.rtf -s " + kSuite, dir + "/no/such.rtf: No such file or directory\n"},
      {doc + " " + dir + "/o.rtf", "docrtf: unable to initialize font cache\n"},
      {"-s " + kSuite, Slurp(dir + "/usage")},
      {"", Slurp(dir + "/usage")},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(run(docrtf(c.args), &err), 255) << c.args;
    EXPECT_EQ(err, c.message) << c.args;
  }
  // An option of another letter is named and passed over.
  std::string err;
  EXPECT_EQ(run(docrtf(doc + " " + dir + "/z.rtf -Z -s " + kSuite), &err), 0);
  EXPECT_EQ(err, "unknown option -Z, ignored\n");
  // The font cache needs the display.
  EXPECT_EQ(run("env -u DISPLAY " + kBin + "/docrtf " + doc + " " + dir + "/o.rtf -s " + kSuite, &err), 255);
  EXPECT_NE(err.find("docrtf: unable to initialize font cache"), std::string::npos) << err;
  // Without a document-variable section the info group is empty, and said so.
  std::string plain = Slurp(kData + "/plain.kw");
  for (const char* line : {"<start_vars>\n", "<end_vars>\n"}) plain.erase(plain.find(line), std::strlen(line));
  write("novars.kw", plain);
  EXPECT_EQ(run(docrtf(dir + "/novars.kw " + dir + "/nv.rtf -s " + kSuite), &err), 0);
  EXPECT_EQ(err, "Corrupted Docvars Not Exported\n");
  EXPECT_NE(Slurp(dir + "/nv.rtf").find("{\\info}"), std::string::npos);
  // A file the Dedir library does not read ends with the reader's message, the
  // file and the line.
  write("bad.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_flow>\n*END RIVAD\n");
  EXPECT_EQ(run(docrtf(dir + "/bad.kw " + dir + "/b.rtf -s " + kSuite), &err), 1);
  EXPECT_EQ(err, "docrtf: " + dir + "/bad.kw: line 3: Missing style section.\n");
}

std::string loginName() {
  const passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_name : "???";
}

TEST_F(DocrtfProgram, FixtureByteForByte) {
  std::string expected = Slurp(kData + "/cases.rtf");
  expected.replace(expected.find("@USER@"), 6, loginName());
  const std::string out = convert(kData + "/cases.kw", dir + "/cases.rtf");
  EXPECT_EQ(out, expected);
  // What the fixture shows: the Times Roman entry first, a lone ";" for the
  // automatic colour, the delimiter before a minus, one row definition for two
  // equal rows, footnotes and end notes, hyperlinks and bookmarks.
  for (const char* piece : {"{\\fonttbl{\\f0\\froman Times Roman;}", "{\\colortbl;\\red0\\green0\\blue0;",
                            "{\\fs20 -5 below}", "\\fet2", "{\\*\\footnote\\ftnalt", "{\\*\\bkmkstart intro}",
                            "HYPERLINK \"http://example.com/a\" \\\\l \"top\"", "Report of \\{braces\\} and \\\\ back"})
    EXPECT_NE(out.find(piece), std::string::npos) << piece;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(expected.begin(), expected.end(), '\n'));
  size_t rows = 0;
  for (size_t at = out.find("\\trowd"); at != std::string::npos; at = out.find("\\trowd", at + 1)) ++rows;
  EXPECT_EQ(rows, 1u);
}

TEST_F(DocrtfProgram, TabStopsAndEscapedNames) {
  std::string doc = Slurp(kData + "/cases.kw");
  std::string tabs = "<para \"Normal\" localTabs";
  for (int i = 1; i <= 60; ++i) tabs += " leftTab:" + std::to_string(i * 100);
  doc.replace(doc.find("<para \"Normal\" localTabs"), std::string("<para \"Normal\" localTabs").size(), tabs);
  // A brace in a style name is escaped like text: the group structure stays.
  doc.replace(doc.find("\"Quote\" parent"), 7, "\"Qu{ote\"");
  doc.replace(doc.find("<para \"Quote\">"), 14, "<para \"Qu{ote\">");
  write("tabs.kw", doc);
  const std::string out = convert(dir + "/tabs.kw", dir + "/tabs.rtf");
  const std::string para = out.substr(out.find("Tabbed") - 1200, 1200);
  size_t n = 0;
  for (size_t at = para.find("\\tx"); at != std::string::npos; at = para.find("\\tx", at + 1)) ++n;
  EXPECT_EQ(n, 49u);
  EXPECT_NE(out.find("Qu\\{ote;}"), std::string::npos);
  int depth = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\\') ++i;
    else if (out[i] == '{') ++depth;
    else if (out[i] == '}') --depth;
    EXPECT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
}

TEST_F(DocrtfProgram, PicturesAsMetafiles) {
  const std::string doc = std::string(KV_KIT_RIVAD_DATA) + "/grsize.kw";
  const std::string out = convert(doc, dir + "/pict.rtf");
  // The picture's own size in hundredths of a millimetre, the size it is shown at
  // as the goal, at 100 %.
  const size_t pict = out.find("{\\pict\\wmetafile8\\picw2108\\pich1744\\picwgoal1440\\pichgoal1191\n");
  ASSERT_NE(pict, std::string::npos) << out;
  // The metafile as hexadecimal lines of 80 digits, its header first.
  const size_t hex = out.find('\n', pict) + 1;
  EXPECT_EQ(out.substr(hex, 8), "01000900");
  EXPECT_EQ(out.find('\n', hex) - hex, 80u);
  // A picture whose object is not in the document: bold text in its place.
  std::string missing = Slurp(doc);
  missing.replace(missing.find("<object \"object1\""), 17, "<object \"other1\"");
  write("missing.kw", missing);
  EXPECT_NE(convert(dir + "/missing.kw", dir + "/missing.rtf").find("{\\b Missing picture}"), std::string::npos);
  if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing: scripts/install-deps";
  ASSERT_EQ(libreOffice("fodt", dir + "/pict.rtf"), 0);
  EXPECT_NE(Slurp(dir + "/pict.fodt").find("<draw:image"), std::string::npos);
}

// Word documents' pictures: one shown 1.5 x 1 in at 150 % of its own size (also
// after docxml and xmldoc), and one of 4 cm anchored to its paragraph in a frame of
// that size: the RTF's goal times its scale is the size shown, and LibreOffice
// draws it that size.
TEST_F(DocrtfProgram, PictureKeepsTheSizeTheDocumentShows) {
  const struct { std::string name; double width, height; bool throughXml; } cases[] = {
      {"report", 1.5, 1.0, false},
      {"report", 1.5, 1.0, true},
      {"pic-anchored", 1.574, 1.574, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.throughXml ? " through XML" : ""));
    std::string err;
    ASSERT_EQ(run(kBin + "/msworddoc " + std::string(KV_XML_DATA) + "/msword/" + c.name + ".doc " + dir + "/" + c.name +
                      ".kw >/dev/null",
                  &err), 0) << err;
    if (c.throughXml) {
      const std::string xml = dir + "/" + c.name + ".xml", kw = dir + "/" + c.name + ".kw";
      ASSERT_EQ(run(kBin + "/docxml " + kw + " " + xml, &err), 0) << err;
      std::filesystem::remove(kw);
      ASSERT_EQ(run(kBin + "/xmldoc " + xml + " " + kw, &err), 0) << err;
      EXPECT_NE(Slurp(kw).find("<picture \"object1\""), std::string::npos) << Slurp(kw);
    }
    const std::string out = convert(dir + "/" + c.name + ".kw", dir + "/" + c.name + ".rtf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        out, m, std::regex(R"(\\picwgoal(\d+)\\pichgoal(\d+)(?:\\picscalex(\d+)\\picscaley(\d+))?)")))
        << out.substr(0, 2000);
    auto scale = [&](int i) { return m[i].matched ? std::stod(m[i]) / 100 : 1.0; };
    EXPECT_NEAR(std::stod(m[1]) * scale(3), c.width * 1440, 2);  // twips
    EXPECT_NEAR(std::stod(m[2]) * scale(4), c.height * 1440, 2);
    if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing: scripts/install-deps";
    ASSERT_EQ(libreOffice("fodt", dir + "/" + c.name + ".rtf"), 0);
    const std::string fodt = Slurp(dir + "/" + c.name + ".fodt");
    ASSERT_TRUE(
        std::regex_search(fodt, m, std::regex(R"(<draw:frame[^>]*svg:width="([0-9.]+)in" svg:height="([0-9.]+)in")")))
        << fodt.substr(0, 2000);
    EXPECT_NEAR(std::stod(m[1]), c.width, 0.01);
    EXPECT_NEAR(std::stod(m[2]), c.height, 0.01);
  }
}

// Paragraph texts: the words of each non-empty line, a tab (between table cells)
// ending one.
std::vector<std::string> paragraphs(const std::string& text) {
  std::vector<std::string> out;
  std::string all = text;
  for (char& ch : all)
    if (ch == '\t') ch = '\n';
  std::istringstream parts(all);
  for (std::string line; std::getline(parts, line);) {
    std::istringstream words(line);
    std::string p, w;
    while (words >> w) p += (p.empty() ? "" : " ") + w;
    if (!p.empty()) out.push_back(p);
  }
  return out;
}

TEST_F(DocrtfProgram, ReadByOtherPrograms) {
  if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing: scripts/install-deps";
  // Our writer's document, docsample's, and docrevup's of a revision-2.1 archive.
  std::vector<std::string> docs = {sample(), kData + "/plain.kw"};
  std::string err;
  ASSERT_EQ(run("KV_TEMP_DIR=" + dir + " " + kBin + "/tokv " + kData + "/plain.kw " + dir + "/old.kw 0", &err), 0) << err;
  // docrevup takes its font metrics from beside itself, as installed.
  std::filesystem::create_directory(dir + "/suite");
  std::filesystem::create_symlink(kBin + "/docrevup", dir + "/suite/docrevup");
  std::filesystem::create_directory_symlink(KV_FONT_DATA, dir + "/suite/fontmetrics");
  ASSERT_EQ(run(dir + "/suite/docrevup " + dir + "/old.kw " + dir + "/revup.kw >/dev/null", &err), 0) << err;
  docs.push_back(dir + "/revup.kw");
  for (size_t i = 0; i < docs.size(); ++i) {
    const std::string rtf = dir + "/d" + std::to_string(i) + ".rtf", txt = dir + "/d" + std::to_string(i) + ".txt";
    convert(docs[i], rtf);
    ASSERT_EQ(libreOffice("txt:Text", rtf), 0);
    ASSERT_EQ(run(kBin + "/plaindoc -o -p " + docs[i] + " " + dir + "/plain.txt"), 0);
    std::string lo = Slurp(txt);
    if (lo.starts_with("\xEF\xBB\xBF")) lo = lo.substr(3);
    EXPECT_EQ(paragraphs(lo), paragraphs(Slurp(dir + "/plain.txt"))) << docs[i];
    if (onPath("unrtf")) {
      EXPECT_EQ(run("unrtf --text " + rtf + " >/dev/null"), 0) << rtf;
    }
  }
}

TEST_F(DocrtfProgram, StructureSeenByLibreOffice) {
  if (!onPath("soffice")) GTEST_SKIP() << "LibreOffice missing: scripts/install-deps";
  const std::string rtf = dir + "/cases.rtf";
  convert(kData + "/cases.kw", rtf);
  ASSERT_EQ(libreOffice("fodt", rtf), 0);
  const std::string fodt = Slurp(dir + "/cases.fodt");
  auto count = [&fodt](const std::string& what) {
    size_t n = 0;
    for (size_t at = fodt.find(what); at != std::string::npos; at = fodt.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<table:table "), 1u);
  EXPECT_EQ(count("<table:table-row"), 2u);
  EXPECT_EQ(count("<table:table-cell "), 4u);
  EXPECT_EQ(count("<text:note "), 2u);
  EXPECT_EQ(count("\" text:note-class=\"footnote\">"), 1u);
  EXPECT_EQ(count("\" text:note-class=\"endnote\">"), 1u);
  EXPECT_NE(fodt.find("A footnote."), std::string::npos);
  EXPECT_NE(fodt.find("<style:header>"), std::string::npos);
  EXPECT_NE(fodt.find("Running head"), std::string::npos);
  EXPECT_NE(fodt.find("<style:footer>"), std::string::npos);
  EXPECT_NE(fodt.find("Running foot"), std::string::npos);
  EXPECT_NE(fodt.find("fo:color=\"#ff0000\""), std::string::npos);
  EXPECT_NE(fodt.find("style:font-name=\"Courier\""), std::string::npos);
  EXPECT_NE(fodt.find("xlink:href=\"http://example.com/a#top\""), std::string::npos);
  EXPECT_NE(fodt.find("text:bookmark-start text:name=\"intro\""), std::string::npos);
}

}  // namespace
