// The message catalogue, read once on the first look-up. Each line of the file is a
// message number, one space or tab and the text to the end of the line, with "\n" and
// "\\" standing for a line break and a backslash. Lines that do not begin with a number
// (comments, blank lines) are skipped; a later line of the same number replaces an
// earlier one.
#include "kvmsgcat.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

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
    if (!RuveCorvexDir) return;
    path = std::string(RuveCorvexDir) + "/kvmsgs.cat";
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

const std::string* find(int number) {
  Catalogue& c = cat();
  if (!c.loaded) load(c);
  auto it = c.texts.find(number);
  return it == c.texts.end() ? nullptr : &it->second;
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

void KvMsgCatReset(const char* path) {
  cat().path = path ? path : "";
  cat().loaded = false;
}
