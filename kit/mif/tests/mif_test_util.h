// Helpers the MIF modules' tests share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How often what occurs in text (overlapping occurrences counted).
inline size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A stream or listing with the random part of each work file's name it carries (a
// header's, a frame's) put as XXXXXX, for two runs to compare and for a search for
// a text not to find those letters.
inline std::string unnamed(std::string s) {
  for (size_t at = s.find("vdtmp"); at != std::string::npos && at + 11 <= s.size(); at = s.find("vdtmp", at + 1))
    s.replace(at + 5, 6, "XXXXXX");
  return s;
}

// A font change naming name (or none, back to the font before), its end next or
// after a comment (a form the readers read otherwise).
inline std::string fontChange(const std::string& name, bool otherwise) {
  return "<Font <FTag `" + name + (otherwise ? "'> # read otherwise\n >" : "'>>");
}

// Paragraphs of format A whose font changes come again in other bytes (more
// blanks, a line end, a name of sixteen bytes, Sixteen_bytes_ab, a rest longer
// than 32 bytes) than the ones met first, each in the form read otherwise when
// otherwise is set, the last one a few bytes before the flow's end.
inline std::string changesInOtherBytes(bool otherwise) {
  const std::pair<std::string, std::string> kChanges[] = {
      {"E", "<Font <FTag `E'>>"},
      {"", "<Font <FTag `'>>"},
      {"E", "<Font  <FTag `E'>   >"},
      {"", "<Font <FTag `'>\n>"},
      {"Sixteen_bytes_ab", "<Font <FTag `Sixteen_bytes_ab'>>"},
      {"", "<Font <FTag `'>>"},
      {"Sixteen_bytes_ab", "<Font <FTag `Sixteen_bytes_ab'>            >"},
      {"E", "<Font <FTag `E'>>"},
  };
  std::string line;
  for (const auto& [tag, change] : kChanges) line += (otherwise ? fontChange(tag, true) : change) + " <String `t'> ";
  const std::string para = "<Para <PgfTag `A'> <ParaLine " + line + ">>\n";
  return para + para + para + "<Para <PgfTag `A'> <ParaLine <String `a'> " + fontChange("E", otherwise) +
         " <String `b'> " + fontChange("", otherwise) + ">>\n";
}

// For fields in turn, the first "" (the stream the others differ from), the
// stream stream(field, otherwise) gives with its changes read at once and in a
// form read otherwise: each field whose two differ, or whose stream shows
// nothing of it.
template <class Stream>
std::vector<std::string> fieldsNotFollowed(const std::vector<std::string>& fields, Stream stream) {
  std::vector<std::string> wrong;
  std::string alike;
  for (const std::string& field : fields) {
    const std::string once = stream(field, false);
    if (field.empty()) alike = once;
    if ((!field.empty() && once == alike) || stream(field, true) != once) wrong.push_back(field);
  }
  return wrong;
}

// The streams of documents of a head, a character catalog (Emphasis, italic, and
// A_format_name_of_twenty, Courier), a body page whose text rectangle 1 is rect,
// and a flow whose first line is padded by a comment before text, its last
// paragraph far behind: unpadded (plain), and the paddings, of all that put
// each byte of text and the kilobyte before it at the first input buffer's end
// in both passes, whose stream differs from plain.
struct PaddedStreams {
  std::string plain;
  std::vector<size_t> differ;
};
template <class Stream>
PaddedStreams paddedStreams(const std::string& head, const std::string& rect, const std::string& text,
                            Stream stream) {
  const std::string before =
      head + "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'>> <Font <FTag `A_format_name_of_twenty'>"
             " <FFamily `Courier'>>>\n<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 1> " +
      rect + ">>\n";
  auto doc = [&](size_t pad) {
    return before + "<TextFlow <Para <ParaLine <TextRectID 1> <String `a'>\n#" + std::string(pad, 'x') + "\n" +
           text + "#" + std::string(20000, 'y') + "\n<Para <ParaLine <String `z'>>>\n>\n";
  };
  PaddedStreams s{stream(doc(0)), {}};
  const size_t first = 15360 - 1024 - before.size();
  for (size_t pad = first; pad < first + text.size() + 1024; ++pad)
    if (stream(doc(pad)) != s.plain) s.differ.push_back(pad);
  return s;
}

// A facet holding bytes as hexadecimal data lines of 32 bytes each.
inline std::string hexFacet(const std::string& name, const std::string& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string s = "=" + name + "\n&%v\n&\\x\n";
  for (size_t i = 0; i < bytes.size(); i += 32) {
    s += '&';
    for (size_t j = i; j < std::min(bytes.size(), i + 32); ++j)
      s += digits[uint8_t(bytes[j]) >> 4], s += digits[uint8_t(bytes[j]) & 15];
    s += '\n';
  }
  return s + "&\\x\n";
}
