// Speed of the Dedir writers for other office programs: a generated Dedir document
// of about 10 MB (styles, paragraphs of runs in other fonts, sizes and colours,
// tables, footnotes) written as RTF by docrtf and as HTML by dochtml, beside
// LibreOffice converting docrtf's RTF of it to RTF and to HTML; and msworddoc on a
// Word file (LibreOffice's of a 1 MB part of the document) beside LibreOffice
// turning that Word file into ODF, all in the same run. Prints the times and the
// ratios; exits 1 when docrtf or dochtml takes more than a fifth of LibreOffice's
// time, or msworddoc more than LibreOffice's.
//   docrtf_bench [bin directory] [suite directory]      (needs DISPLAY for docrtf's fonts)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "processtime.h"

namespace {

std::string document(size_t bytes) {
  std::string d =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
      "<Globals levelIndent:0 hyphMethod:0 changeBarPos:0>\n<start_styles>\n"
      "<style \"Normal\" firstIndent:0 leftIndent:0 rightIndent:0 color:\"Black\" face:\"Times\" size:12 >\n"
      "<style \"Heading\" parent \"Normal\" justifyCenter bold size:16 >\n"
      "<style \"Indented\" parent \"Normal\" leftIndent:500 italic >\n"
      "<color \"Red\":0:255:255:0>\n<color \"Blue\":255:255:0:0>\n<end_styles>\n<start_flow>\n";
  const std::string words = "The quick brown fox jumps over the lazy dog, again and again ";
  std::string notes;
  for (int n = 0; d.size() + notes.size() < bytes; n++) {
    d += "<text \"Part " + std::to_string(n) + "\">\n<para \"Heading\">\n";
    for (int p = 0; p < 8; p++) {
      d += "<text \"" + words + std::to_string(n) + " \">\n<text \"and more words\" bold size:" +
           std::to_string(8 + p * 2) + " face:\"Helvetica\">\n<text \" " + words.substr(0, 30) + "\" color:\"" +
           (p % 2 ? "Red" : "Blue") + "\">\n<para \"" + (p % 3 ? "Normal" : "Indented") + "\">\n";
    }
    if (n % 10 == 3) {
      for (int r = 0; r < 3; r++) {
        d += "<row_start>\n";
        for (int c = 0; c < 3; c++)
          d += "<text \"cell " + std::to_string(r) + std::to_string(c) + "\">\n<para \"Normal\">\n<cell_end width:2000" +
               (c == 2 ? " lastCellInRow" : "") + " >\n";
      }
    }
    if (n % 20 == 7) {
      const std::string name = std::string(1, 'n').append(std::to_string(n));
      d += "<text \"A noted line\">\n<start_field fieldType:4 botPage footnote \"" + name +
           "\">\n<text \"footnote\">\n<field_value>\n<text \"1\">\n<end_field>\n<para \"Normal\">\n";
      notes += "<start_footnote \"" + name + "\">\n<start_field fieldType:5>\n<text \"footnote_body\">\n<field_value>\n"
               "<text \"1\">\n<end_field>\n<text \" The note.\">\n<para \"Normal\">\n<end_footnote>\n";
    }
  }
  d += "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
       "bottomMargin:1000 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:-1>\n<end_flow>\n";
  return d + notes + "<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
}

double seconds(const std::vector<std::string>& argv, const std::string& dir) {
  const Timing t = runOnce(argv, dir, "/dev/null", true);
  if (t.status != 0) {
    std::fprintf(stderr, "%s failed (%d)\n", argv[0].c_str(), t.status);
    std::exit(1);
  }
  return t.seconds;
}

}  // namespace

const char kUsage[] =
    "usage: docrtf_bench [bin directory] [suite directory]\n"
    "  Speed of the Dedir writers for other office programs: a generated Dedir document\n"
    "  of about 10 MB (styles, paragraphs of runs in other fonts, sizes and colours,\n"
    "  tables, footnotes) written as RTF by docrtf and as HTML by dochtml, beside\n"
    "  LibreOffice converting docrtf's RTF of it to RTF and to HTML; and msworddoc on a\n"
    "  Word file (LibreOffice's of a 1 MB part of the document) beside LibreOffice\n"
    "  turning that Word file into ODF, all in the same run.\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "docrtf_bench: set DISPLAY (docrtf's font cache opens the display)\n");
    return 1;
  }
  char t[] = "/tmp/docrtfbenchXXXXXX";
  const std::string dir = mkdtemp(t);
  std::ofstream(dir + "/big.kw") << document(10u << 20);
  std::ofstream(dir + "/part.kw") << document(1u << 20);
  const double mb = double(std::filesystem::file_size(dir + "/big.kw")) / (1 << 20);
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  auto lo = [&](const std::string& format, const std::string& file) {
    return std::vector<std::string>{"soffice", profile, "--headless", "--convert-to", format, "--outdir", dir + "/lo",
                                    file};
  };
  // LibreOffice's first start on a new profile is not what is measured.
  seconds({bin + "/docrtf", dir + "/part.kw", dir + "/part.rtf", "-s", suite}, dir);
  runOnce(lo("txt:Text", dir + "/part.rtf"), dir, "/dev/null", true);

  const double rtf = seconds({bin + "/docrtf", dir + "/big.kw", dir + "/big.rtf", "-s", suite}, dir);
  const double html = seconds({bin + "/dochtml", dir + "/big.kw", dir + "/big.html"}, dir);
  const double loRtf = seconds(lo("rtf", dir + "/big.rtf"), dir);
  const double loHtml = seconds(lo("html", dir + "/big.rtf"), dir);
  // The Word file: LibreOffice's of the 1 MB part.
  seconds(lo("doc:MS Word 97", dir + "/part.rtf"), dir);
  const double msw = seconds({bin + "/msworddoc", dir + "/lo/part.doc", dir + "/part-back.kw"}, dir);
  const double loOdt = seconds(lo("odt", dir + "/lo/part.doc"), dir);

  std::printf("docrtf_bench: %.1f MB Dedir document\n", mb);
  std::printf("  docrtf     %8.3f s   LibreOffice RTF to RTF   %8.3f s   ratio %.3f\n", rtf, loRtf, rtf / loRtf);
  std::printf("  dochtml    %8.3f s   LibreOffice RTF to HTML  %8.3f s   ratio %.3f\n", html, loHtml, html / loHtml);
  std::printf("  msworddoc  %8.3f s   LibreOffice .doc to odt  %8.3f s   ratio %.3f\n", msw, loOdt, msw / loOdt);
  std::filesystem::remove_all(dir);
  const bool ok = rtf / loRtf <= 0.2 && html / loHtml <= 0.2 && msw <= loOdt;
  if (!ok) std::printf("docrtf_bench: slower than required\n");
  return ok ? 0 : 1;
}
