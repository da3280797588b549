// The text form of KEL values in keldata attributes: blank-separated tokens, "<" and
// ">" around arrays, strings in double quotes with backslash escapes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xlt.h"
#include "xmlread.h"

namespace {

constexpr size_t kMaxToken = 31989;
constexpr size_t kMaxDepth = 1000;

struct KelReader {
  const char* p;
  std::string* error;
  std::string tok;

  enum Kind { END, OPEN, CLOSE, STRING, WORD, FAILED };

  bool fail(const char* message) {
    if (error->empty()) *error = XLT(message);
    return false;
  }

  Kind next() {
    while (*p == ' ' || *p == '\t') ++p;
    tok.clear();
    if (!*p) return END;
    if (*p == '<') return ++p, OPEN;
    if (*p == '>') return ++p, CLOSE;
    if (*p == '"') {
      for (++p;; ++p) {
        if (!*p) return fail("End of line detected in a quoted string"), FAILED;
        if (*p == '"') {
          ++p;
          return STRING;
        }
        char c = *p;
        if (c == '\\') {
          if (!*++p) return fail("End of line detected in a quoted string"), FAILED;
          c = *p == 'n' ? '\n' : *p;
        }
        if (tok.size() >= kMaxToken) return fail("Line too long"), FAILED;
        tok += c;
      }
    }
    for (; *p && *p != ' ' && *p != '\t' && *p != '<' && *p != '>'; ++p) {
      if (*p == '"') return fail("Quote in illegal place."), FAILED;
      if (*p == '\\') return fail("Illegal character '\\'"), FAILED;
      if (tok.size() >= kMaxToken) return fail("Line too long"), FAILED;
      tok += *p;
    }
    return WORD;
  }

  // A number or null word; false (with the message) for anything else.
  bool word(KelData* out) {
    if (tok == "null") {
      *out = 0;
      return true;
    }
    if (!std::strchr("0123456789-+.", tok[0])) return fail("Unknown KEL value.");
    char* end = nullptr;
    if (tok.find('.') != std::string::npos) {
      double v = std::strtod(tok.c_str(), &end);
      if (*end) return fail("Improperly formed number");
      *out = KvMakeFloatData(v);
    } else {
      long v = std::strtol(tok.c_str(), &end, 10);
      if (*end || end == tok.c_str()) return fail("Improperly formed number");
      *out = KvMakeIntData(int(v));
    }
    return true;
  }
};

}  // namespace

KelData XmlinReadKelValue(const char* text, std::string* error) {
  error->clear();
  KelReader r{text ? text : "", error, {}};
  // The arrays being filled, outermost first, with the next index of each.
  std::vector<std::pair<KelData, int>> open;
  KelData top = 0;
  bool haveTop = false;
  auto freeAll = [&] {
    // An open array is attached to its parent only when it closes.
    for (auto& a : open) KvFreeData(a.first);
    if (open.empty() && haveTop) KvFreeData(top);
    return KelData(0);
  };
  for (;;) {
    KelReader::Kind k = r.next();
    if (k == KelReader::FAILED) return freeAll();
    if (k == KelReader::END) break;
    if (k == KelReader::CLOSE) {
      if (open.empty()) return r.fail("Unknown KEL value."), freeAll();
      KelData done = open.back().first;
      open.pop_back();
      if (open.empty()) top = done;
      else open.back().first = KvAddArrayToArray(open.back().first, open.back().second++, done);
      continue;
    }
    if (open.empty() && haveTop) return r.fail("Single KEL value expected."), freeAll();
    KelData value = 0;
    if (k == KelReader::OPEN) {
      if (open.size() >= kMaxDepth) return r.fail("Arrays nested too deeply."), freeAll();
      if (open.empty()) haveTop = true;
      open.push_back({KvMakeArray(0), 0});
      continue;
    }
    if (k == KelReader::STRING) value = KvMakeStrData(int(r.tok.size()), r.tok.c_str());
    else if (!r.word(&value)) return freeAll();
    if (open.empty()) {
      top = value;
      haveTop = true;
    } else {
      open.back().first = KvAddDataToArray(open.back().first, open.back().second++, value);
    }
  }
  // An array left open ends with the text.
  while (!open.empty()) {
    KelData done = open.back().first;
    open.pop_back();
    if (open.empty()) top = done;
    else open.back().first = KvAddArrayToArray(open.back().first, open.back().second++, done);
  }
  return top;
}
