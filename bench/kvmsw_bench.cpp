// Speed of the Word filter: a 100-page Word 97 document made with soffice from a
// generated text document (paragraphs of words in styles, runs in other fonts and
// attributes, tabs, Latin-1 letters, line and page breaks, tables and sections,
// footnotes and endnotes, headers and footers with page fields, hyperlinks, dates
// and lists),
// converted by kvhost filter with libkvmsw into a Dedir document,
// beside soffice converting the same file to ODF, in the same run. Prints both
// times and their ratio; exits 1 when the filter is not at least 3 times faster.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "kvmswcompare.h"

namespace {

// About 100 pages (soffice lays out some 100): paragraphs of words in three styles
// with runs in other fonts and attributes, a table of three rows every 40
// paragraphs, and a section of its own (landscape, two columns, every other one)
// every 255 paragraphs; a footnote every 10 paragraphs, an endnote every 50, a
// hyperlink every 25, a date every 30 and a list of three items every 60.
constexpr int kParagraphs = 1300;
// Returns the whole document as one flat ODF text. The body is built first, paragraph by
// paragraph, and then set between the fixed styles and the closing tags. Every choice depends only
// on the paragraph number p and the word number w, so each run converts the same document.
std::string document() {
  std::string body;
  // The accented words are UTF-8 bytes, as the XML declaration says. A hex escape runs on over any
  // hex digits that follow it, so a letter from a to f must not come straight after one; the 'v'
  // after \xaf ends it.
  const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog", "while",
                         "seven", "wizards", "box", "and", "jolly", "quartz", "judges", "vex", "caf\xc3\xa9",
                         "na\xc3\xafve"};
  const char* styles[] = {"Body", "Quote", "Standard"};
  for (int p = 0; p < kParagraphs; ++p) {
    // Tables come before paragraphs 20, 60 and so on up to 1260, 32 in all. None falls together
    // with a list, since p % 20 is 0 here and 10 for a list.
    if (p % 40 == 20) {
      body += "<table:table table:name=\"T" + std::to_string(p) + "\" table:style-name=\"Tab\">"
              "<table:table-column table:number-columns-repeated=\"3\"/>";
      for (int r = 0; r < 3; ++r) {
        body += "<table:table-row table:style-name=\"Row\">";
        // The cell text is the row digit followed by the column digit: row 1, column 2 reads "cell
        // 12".
        for (int c = 0; c < 3; ++c)
          body += "<table:table-cell table:style-name=\"Cell\"><text:p>cell " + std::to_string(r) + std::to_string(c) +
                  "</text:p></table:table-cell>";
        body += "</table:table-row>";
      }
      body += "</table:table>\n";
    }
    // True for p = 30, 90 and so on up to 1290, which makes 22 lists.
    if (p % 60 == 30) {
      body += "<text:list text:style-name=\"L\">";
      for (int i = 0; i < 3; ++i) body += "<text:list-item><text:p>item " + std::to_string(i) + "</text:p></text:list-item>";
      body += "</text:list>\n";
    }
    // True for p = 254, 509, 764, 1019 and 1274. These five paragraphs start new sections, so the
    // document has six.
    const bool section = p % 255 == 254;
    // A section start is chosen before a page break, and a page break before the three plain
    // styles. p / 255 is 0 at p = 254, so the first change is to "Land"; at 509 it is 1, which
    // gives "Port", and the two go on alternating. The leading std::string is needed because two
    // character pointers cannot be added.
    body += std::string("<text:p text:style-name=\"") +
            (section ? (p / 255) % 2 ? "Port" : "Land" : p % 40 == 39 ? "B" : styles[p % 3]) + "\">";
    for (int w = 0; w < 36; ++w) {
      // Words 4, 13, 22 and 31 of each paragraph get a span. The same flag opens and closes it,
      // which keeps the XML balanced.
      const bool styled = w % 9 == 4;
      if (styled) body += std::string("<text:span text:style-name=\"") + "T" + std::to_string(w % 3) + "\">";
      // The 20 must equal the number of entries in words. As 3 and 20 share no factor, any 20
      // successive words of a paragraph are all different.
      body += words[(p * 7 + w * 3) % 20];
      if (styled) body += "</text:span>";
      // Notes are added after the word's span is closed and before the separator, so the mark
      // stands directly behind the word. There are 130 footnotes, in paragraphs 3, 13, 23 and so
      // on.
      if (w == 10 && p % 10 == 3)
        body += "<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation><text:note-body>"
                "<text:p>A note on paragraph " + std::to_string(p) + ".</text:p></text:note-body></text:note>";
      // Paragraphs 7, 57, 107 and so on carry an endnote, 26 in all.
      if (w == 12 && p % 50 == 7)
        body += "<text:note text:note-class=\"endnote\"><text:note-citation>i</text:note-citation><text:note-body>"
                "<text:p>An endnote.</text:p></text:note-body></text:note>";
      if (w == 14 && p % 25 == 5) body += "<text:a xlink:type=\"simple\" xlink:href=\"http://example.org/\">link</text:a> ";
      if (w == 16 && p % 30 == 9) body += "<text:date>2026-12-28</text:date> ";
      // Word 5 is followed by a tab and word 20 by a line break in place of the space.
      body += w == 5 ? "<text:tab/>" : w == 20 ? "<text:line-break/>" : " ";
    }
    body += "end.</text:p>\n";
  }
  // Style names used in the body must be declared here. Quote and B inherit from Body, and Body
  // from Standard, so a change to one reaches those below it. Land and Port have no look of their
  // own: each names a master page, and that starts a new page with that master's layout, two
  // landscape columns or plain portrait. The list style numbers its items from 3, and the Standard
  // master has separate headers for odd and even pages.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
         "<office:font-face-decls>"
         "<style:font-face style:name=\"Times New Roman\" svg:font-family=\"&apos;Times New Roman&apos;\"/>"
         "<style:font-face style:name=\"Arial\" svg:font-family=\"Arial\"/>"
         "<style:font-face style:name=\"Courier New\" svg:font-family=\"&apos;Courier New&apos;\"/>"
         "</office:font-face-decls>\n"
         "<office:styles>"
         "<style:style style:name=\"Standard\" style:family=\"paragraph\"><style:text-properties "
         "style:font-name=\"Times New Roman\" fo:font-size=\"11pt\"/></style:style>"
         "<style:style style:name=\"Body\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
         "style:next-style-name=\"Quote\"><style:paragraph-properties fo:margin-left=\"0.5in\" "
         "fo:text-indent=\"-0.25in\" fo:margin-bottom=\"0.05in\"><style:tab-stops><style:tab-stop "
         "style:position=\"2in\" style:type=\"right\" style:leader-style=\"dotted\" style:leader-text=\".\"/>"
         "</style:tab-stops></style:paragraph-properties></style:style>"
         "<style:style style:name=\"Quote\" style:family=\"paragraph\" style:parent-style-name=\"Body\">"
         "<style:paragraph-properties fo:text-align=\"justify\" fo:border=\"0.5pt solid #000000\" "
         "fo:background-color=\"#e0e0e0\"/><style:text-properties fo:font-style=\"italic\"/></style:style>"
         "</office:styles>\n"
         "<office:automatic-styles><style:style style:name=\"B\" style:family=\"paragraph\" "
         "style:parent-style-name=\"Body\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>"
         "<style:style style:name=\"Land\" style:family=\"paragraph\" style:master-page-name=\"Landscape\"/>"
         "<style:style style:name=\"Port\" style:family=\"paragraph\" style:master-page-name=\"Standard\"/>"
         "<style:style style:name=\"T0\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\" "
         "style:font-name=\"Arial\"/></style:style>"
         "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties style:font-name=\"Courier New\" "
         "fo:color=\"#0000ff\"/></style:style>"
         "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties "
         "style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
         "style:text-underline-color=\"font-color\" fo:font-size=\"14pt\"/></style:style>"
         "<style:style style:name=\"Tab\" style:family=\"table\"><style:table-properties style:width=\"6in\"/>"
         "</style:style><style:style style:name=\"Row\" style:family=\"table-row\"><style:table-row-properties "
         "style:min-row-height=\"0.3in\"/></style:style><style:style style:name=\"Cell\" style:family=\"table-cell\">"
         "<style:table-cell-properties fo:border=\"0.5pt solid #000000\"/></style:style>"
         "<style:page-layout style:name=\"pmLand\"><style:page-layout-properties fo:page-width=\"11in\" "
         "fo:page-height=\"8.5in\" style:print-orientation=\"landscape\"><style:columns fo:column-count=\"2\" "
         "fo:column-gap=\"0.5in\"/></style:page-layout-properties><style:header-style/></style:page-layout>"
         "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\" "
         "style:num-suffix=\".\" text:start-value=\"3\"/></text:list-style>"
         "<style:page-layout style:name=\"pmPort\"><style:page-layout-properties fo:page-width=\"8.5in\" "
         "fo:page-height=\"11in\"/><style:header-style/><style:footer-style/></style:page-layout>"
         "</office:automatic-styles>\n"
         "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pmPort\">"
         "<style:header><text:p>Odd page <text:page-number/></text:p></style:header>"
         "<style:header-left><text:p>Even page <text:page-number/></text:p></style:header-left>"
         "<style:footer><text:p>Page <text:page-number/> of <text:page-count/></text:p></style:footer>"
         "</style:master-page><style:master-page "
         "style:name=\"Landscape\" style:page-layout-name=\"pmLand\"><style:header><text:p>Landscape header"
         "</text:p></style:header></style:master-page></office:master-styles>\n"
         "<office:body><office:text>\n" +
         body + "</office:text></office:body></office:document>\n";
}

}  // namespace

// Generates the document and leaves the conversions, the timing and the verdict to kvmswCompare,
// whose result becomes the exit status: 0 only if both converters succeed and soffice takes at
// least 3 times as long as the filter.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  static const char kUsage[] = "usage: kvmsw_bench [bin directory] [libkvmsw.so]\n"
                               "  The Word filter (kvhost filter) on a 100-page Word 97 document, beside soffice\n"
                               "  converting the same file to ODF; status 1 unless the filter is 3 times faster.\n";
  const auto [bin, lib] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_KVMSW_LIBRARY, false);
  // The process id in the name keeps two runs at the same time out of each other's files.
  // kvmswCompare removes the directory after the comparison unless KV_BENCH_KEEP is set.
  const std::string dir = "/tmp/kvmsw-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  // "long" becomes the base name of the files, such as long.fodt and long.doc. The printed counts
  // repeat the conditions in document() as divisions: 1300 / 40 = 32 tables and 1300 / 255 + 1 = 6
  // sections. They must be checked again when kParagraphs changes: 1310 paragraphs would have 33
  // tables, while the division still gives 32. A size of 0.0 kB for the Dedir document means that
  // the filter wrote no file.
  return kvmswCompare(bin, lib, dir, "long", document(), [](double docKb, double kwKb) {
    std::printf("Word 97 document %.1f kB (%d paragraphs, %d tables, %d sections), Dedir document %.1f kB\n", docKb,
                kParagraphs, kParagraphs / 40, kParagraphs / 255 + 1, kwKb);
  });
}
