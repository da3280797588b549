// The mail module's folder files: a record at a time, each a header line and its
// elements, an element's nested arrays read whole, with the depth bounded.
#include <cstdlib>
#include <cstring>

#include "mailmod.h"

namespace {

// Nesting beyond this is not a folder file: the reader stops instead of recursing on.
constexpr int kMaxDepth = 64;

// The count of an array line "@n"; -1 when the line is not one.
long ArrayCount(const std::string& line) {
  if (line.size() < 2 || line[0] != '@') return -1;
  char* end;
  long n = std::strtol(line.c_str() + 1, &end, 10);
  return n >= 0 && end != line.c_str() + 1 ? n : -1;
}

}  // namespace

std::string FolderRecord::Text(size_t i) const {
  if (i >= elements.size() || elements[i].empty() || elements[i][0] != '"') return "";
  return elements[i].substr(1);
}

bool FolderReader::Line(std::string* line) {
  line->clear();
  int c;
  while ((c = getc_unlocked(in_)) != EOF && c != '\n') line->push_back(char(c));
  return c != EOF || !line->empty();
}

bool FolderReader::Element(std::string* out, int depth) {
  if (!Line(out)) return false;
  long n = (*out)[0] == '@' ? ArrayCount(*out) : 0;
  if (n < 0 || (n > 0 && depth >= kMaxDepth)) return false;
  std::string sub;
  for (long i = 0; i < n; ++i) {
    if (!Element(&sub, depth + 1)) return false;
    out->push_back('\n');
    out->append(sub);
  }
  return true;
}

int FolderReader::Next(FolderRecord* record) {
  record->elements.clear();
  if (!Line(&record->header)) return 0;
  long n = ArrayCount(record->header);
  if (n < 0) return -1;
  std::string element;
  for (long i = 0; i < n; ++i) {
    if (!Element(&element, 1)) return -1;
    record->elements.push_back(element);
  }
  return 1;
}
