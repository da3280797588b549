// The message catalogue, read once on the first look-up. Each line of the file is a
// message number, one space or tab and the text to the end of the line, with "\n" and
// "\\" standing for a line break and a backslash. Lines that do not begin with a number
// (comments, blank lines) are skipped; a later line of the same number replaces an
// earlier one.
#include "kvmsgcat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "errcodes.h"
#include "ofutil.h"
#include "revfilt.h"  // RuveCorvexDir

namespace {

struct Catalogue {
  bool loaded = false;
  std::string path;  // empty: the suite's directory
  std::map<int, std::string> texts;
  std::string last;
};

Catalogue& cat() {
  static Catalogue c;
  return c;
}

std::string unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

void load(Catalogue& c) {
  c.loaded = true;
  c.texts.clear();
  std::string path = c.path;
  if (path.empty()) {
    // Without a suite directory ($KVHOME) a program of the build tree still finds
    // the catalogue the build made, so a message shows its text, not its number.
    const std::string suite = RuveCorvexDir && *RuveCorvexDir ? RuveCorvexDir : KvBuildSuiteDir();
    if (suite.empty()) return;
    path = suite + "/kvmsgs.cat";
  }
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t i = 0;
    while (i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == 0 || i >= line.size() || (line[i] != ' ' && line[i] != '\t')) continue;
    c.texts[std::atoi(line.substr(0, i).c_str())] = unescape(line.substr(i + 1));
  }
}

// Texts of the graphics module's messages that stand when the catalogue file has
// none for the number (a site catalogue replaces any of them).
const std::map<int, std::string>& builtInTexts() {
  static const auto* texts = new std::map<int, std::string>{
      {10254, "The file does not exist."},
      {10257, "The name is not a valid file name."},
      {10269, "The file already exists."},
      {10409, "The document could not be converted to the current revision."},
      {10436, "The document belongs to a Dedir document and cannot be deleted."},
      {23555, "Send to back: "},
      {23556, "Bring to front: "},
      {23557, "Duplicate: "},
      {23558, "Delete: "},
      {23560, "Group: "},
      {23561, "Ungroup: "},
      {23563, "Nothing is selected."},
      {23565, "Too few objects are selected."},
      {23574, "Zoom changed."},
      {23575, "No graphic was found."},
      {23576, "The document is empty, or a part of it cannot be opened."},
      {23577, "The text is not a graphics document."},
      {23582, "A temporary file could not be made."},
      {23602, "The array duplicate needs a count and five numbers."},
      {23615, "(Read only) "},
      {23618, "The graphic has been freed."},
      {23619, "No graphics function code was given."},
      {23620, "Too few arguments for the graphics built-in."},
      {23621, "That task does not exist or is a graphics task."},
      {23622, "A path name is needed."},
      {23623, "No such graphic."},
      {23627, "A document text is needed."},
      {25600, "The file could not be converted."},
      {25604, "The file cannot be opened for writing."},
      {25605, "The graphics converter needs a display."},
      {25606, "The picture file cannot be opened."},
      {25608, "The picture file cannot be read: it is damaged or of a form no reader knows."},
  };
  return *texts;
}

// A system error that neither the catalogue nor the texts above name is told by the
// C library's text of its error, so that no failure is reported by its number alone.
const std::string* systemText(int number) {
  const int err = KvErrnoOfErr(number);
  if (err <= 0) return nullptr;
  static auto* texts = new std::map<int, std::string>;
  auto it = texts->find(number);
  if (it == texts->end()) it = texts->emplace(number, std::string(std::strerror(err)) + ".").first;
  return &it->second;
}

const std::string* find(int number) {
  Catalogue& c = cat();
  if (!c.loaded) load(c);
  auto it = c.texts.find(number);
  if (it != c.texts.end()) return &it->second;
  auto fallback = builtInTexts().find(number);
  if (fallback != builtInTexts().end()) return &fallback->second;
  return systemText(number);
}

}  // namespace

int getStr(int number, char* out, size_t size) {
  const std::string* text = find(number);
  if (out && size) std::snprintf(out, size, "%s", text ? text->c_str() : std::to_string(number).c_str());
  return text ? 0 : 1;
}

const char* KvGetStr(int number) {
  const std::string* text = find(number);
  cat().last = text ? *text : std::to_string(number);
  return cat().last.c_str();
}

std::string KvErrorText(int code, const std::string& given) {
  if (!given.empty()) return given;
  const std::string* text = find(code);
  return text ? *text : std::string();
}

void KvMsgCatReset(const char* path) {
  cat().path = path ? path : "";
  cat().loaded = false;
}
