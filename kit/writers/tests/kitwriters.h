// The kit's output modules as the tests that run every one of them know them:
// each text writer with the kit's reader of its format, and the modules that
// write no text of a stream. Rows are checked against the programs the build
// made, so that a writer added later is not left out of the tables.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "prog_util.h"

namespace kitwriters {

struct Writer {
  const char* name;
  const char* reader;  // the kit's reader of its format, or null: the text is read from the bytes
  // Once a document has headers or footers of left or right pages, each of its
  // pages is a left or a right one with that side's alone (Word's facing pages,
  // MIF's two master pages): one of every page is written into both sides' and
  // read back as theirs.
  bool pagesBySide = false;
};

// Every kit module that writes a document's text.
inline const std::vector<Writer>& textWriters() {
  static const std::vector<Writer> w = {
      {"todca", "fromdca"},        {"tofr", "fromfr", true},   {"tofr5", "fromfr5", true}, {"toil", "fromil"},
      {"toil5", "fromil5"},        {"toiw", "fromiw"},         {"tokv4", "fromkv4"},       {"tomsw", nullptr},
      {"towp", "fromwp"},          {"towp5", "fromwp5"},       {"towp6", "fromwp6"},       {"toww2", "fromww", true},
      {"toww6", "fromww6", true}};
  return w;
}

// The programs named "to..." of the build that are not text writers: the
// lister, the graphics and raster writers, and the Dedir converter tokv.
inline bool writesNoText(const std::string& name) {
  return name == "tocode" || name == "toiff" || name == "towmf" || name == "towwmf" || name == "tokv";
}

// The build's programs named "to..." that neither list knows: empty when the
// lists hold every one.
inline std::vector<std::string> unlistedWriters() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(binDir())) {
    const std::string n = e.path().filename();
    if (n.rfind("to", 0) != 0 || writesNoText(n)) continue;
    bool listed = false;
    for (const Writer& w : textWriters()) listed = listed || n == w.name;
    if (!listed) out.push_back(n);
  }
  return out;
}

// The text a writer's document holds, as its reader gives it back (records
// left out, blanks and line ends taken away); empty when the reader fails.
inline std::string textBack(const Writer& w, ScratchDir& d, const std::string& doc) {
  auto squeeze = [](const std::string& s) {
    std::string t;
    for (char c : s)
      if (c != ' ' && c != '\n' && c != '\r') t += c;
    return t;
  };
  if (!w.reader) return squeeze(readFile(d.file(doc)));
  std::filesystem::remove(d.file("back.vif"));
  if (runKit(w.reader, {doc, "back.vif"}, d.path).status != 0) return "";
  if (runKit("tocode", {"back.vif", "back.txt"}, d.path).status != 0) return "";
  std::string text;
  for (const std::string& l : textLines(readFile(d.file("back.txt"))))
    if (l[0] != '{') text += l;
  return squeeze(text);
}

}  // namespace kitwriters
