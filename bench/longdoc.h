// The long documents of the Word benches: a header and a footer with the page's
// number on every page, chapters of a heading, five paragraphs,
// a table every third chapter, a footnote every seventh, and when a picture is
// given (base64 of a PNG) that picture in a line of its own every chapter, as a
// flat text document for LibreOffice to make a Word 97 file of.
#pragma once

#include <cstdint>
#include <string>

namespace longdoc {

inline const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
                              "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};

// The bytes in base64, as flat ODF documents hold pictures.
inline std::string base64(const std::string& bytes) {
  static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (left > 1 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0) |
                       (left > 2 ? uint32_t(uint8_t(bytes[i + 2])) : 0);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += left > 1 ? digits[(v >> 6) & 63] : '=';
    out += left > 2 ? digits[v & 63] : '=';
  }
  return out;
}

inline std::string sentence(unsigned* r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    *r = *r * 1103515245u + 12345u;
    s += (i ? " " : "") + std::string(kWords[(*r >> 16) % 16]);
  }
  return s + ".";
}

inline std::string document(int chapters, const std::string& picture = "") {
  unsigned r = 5;
  std::string o =
      "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:master-styles>"
      "<style:master-page style:name=\"Standard\"><style:header><text:p>The long document</text:p></style:header>"
      "<style:footer><text:p>Page <text:page-number/></text:p></style:footer></style:master-page>"
      "</office:master-styles><office:body><office:text>";
  for (int p = 0; p < chapters; ++p) {
    o += "<text:h text:outline-level=\"1\">Chapter " + std::to_string(p + 1) + "</text:h>";
    for (int k = 0; k < 5; ++k) o += "<text:p>" + sentence(&r, 18) + " " + sentence(&r, 20) + " " + sentence(&r, 16) + "</text:p>";
    if (p % 3 == 0) {
      o += "<table:table table:name=\"T" + std::to_string(p) + "\"><table:table-column table:number-columns-repeated=\"4\"/>";
      for (int row = 0; row < 4; ++row) {
        o += "<table:table-row>";
        for (int c = 0; c < 4; ++c) o += "<table:table-cell><text:p>r" + std::to_string(row) + "c" + std::to_string(c) + "</text:p></table:table-cell>";
        o += "</table:table-row>";
      }
      o += "</table:table>";
    }
    if (!picture.empty())
      o += "<text:p><draw:frame svg:width=\"3cm\" svg:height=\"2.25cm\" text:anchor-type=\"as-char\"><draw:image>"
           "<office:binary-data>" + picture + "</office:binary-data></draw:image></draw:frame></text:p>";
    o += "<text:p>" + sentence(&r, 8);
    if (p % 7 == 0)
      o += "<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation><text:note-body><text:p>Note " +
           sentence(&r, 5) + "</text:p></text:note-body></text:note>";
    o += "</text:p>";
  }
  return o + "</office:text></office:body></office:document>";
}

}  // namespace longdoc
