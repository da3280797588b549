// Spelling over libhunspell, in a file of its own: programs that only hyphenate
// link no speller.
#include <hunspell/hunspell.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lingu.h"

const unsigned char KvToProx[256] = {};

namespace {

constexpr const char* kAff = "/usr/share/hunspell/en_US.aff";
constexpr const char* kDic = "/usr/share/hunspell/en_US.dic";

// Loads the dictionary at the first call and keeps the handle for the life of the process.
Hunhandle* speller() {
  static Hunhandle* h = Hunspell_create(kAff, kDic);
  return h;
}

// The dictionaries hold UTF-8; the characters fed are Latin-1.
std::string utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += char(c);
    } else {
      // 0xE9 becomes the two bytes 0xC3 0xA9: its top two bits go into the first, its low six into
      // the second.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool spelledRight(const std::string& word) {
  Hunhandle* h = speller();
  return !h || Hunspell_spell(h, utf8(word).c_str()) != 0;
}

// From 0xC0 up Latin-1 holds letters, except for the multiplication sign 0xD7 and the division
// sign 0xF7.
bool letter(int c) { return std::isalpha(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7); }
bool wordChar(int c) { return letter(c) || std::isdigit(c); }
bool blank(int c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 160; }

// An address (a URL or a mail address) is no text to check.
bool address(const std::string& chunk) {
  return chunk.find("://") != std::string::npos || chunk.rfind("www.", 0) == 0 || chunk.find('@') != std::string::npos;
}

}  // namespace

// The characters since the last blank (a chunk), each with its offset and
// whether checking had started at it.
struct SpTokenizer {
  std::string chunk;
  // offsets and started run parallel to chunk: entry i of each belongs to byte i.
  std::vector<int> offsets;
  std::vector<bool> started;
  // Counts blanks too, so an offset is a position in all the input since tokinit.
  int fed = 0;
};

void spClearErrors() {}

int spSetState(const char* const*, int language, int, int) {
  return language == 1 && speller() ? 0 : SP_ERR_NO_DICTIONARY;
}

SpTokenizer* pub_token() {
  static SpTokenizer t;
  return &t;
}

int tokinit(SpTokenizer* t, int) {
  if (!t) return 0;
  *t = SpTokenizer{};
  return 1;
}

int spXlateChar(int c, const unsigned char*) { return c & 0xFF; }

// Checks nothing until a blank closes the chunk, so the caller must feed one after the last word.
// *errors, *errStart and *errEnd are written only for a misspelled word.
int spCheckChar(int c, int started, int, SpTokenizer* t, int, int* result, int* errors, int* errStart, int* errEnd) {
  *result = 0;
  const int at = t->fed++;
  if (!blank(c)) {
    t->chunk += char(c);
    t->offsets.push_back(at);
    t->started.push_back(started != 0);
    return 0;
  }
  if (t->chunk.empty()) return 0;
  const std::string chunk = std::move(t->chunk);
  const std::vector<int> offsets = std::move(t->offsets);
  const std::vector<bool> begun = std::move(t->started);
  // A moved-from container has no specified content, so each is emptied explicitly.
  t->chunk.clear();
  t->offsets.clear();
  t->started.clear();
  *result = 3;
  if (address(chunk)) return 0;
  // The words of the chunk: letters and digits, with apostrophes between them.
  for (size_t i = 0; i < chunk.size();) {
    const int ch = static_cast<unsigned char>(chunk[i]);
    if (!wordChar(ch)) {
      ++i;
      continue;
    }
    // "don't" stays one word, while the closing apostrophe of "dogs'" is left out because no word
    // character follows it.
    size_t j = i;
    while (j < chunk.size() && (wordChar(static_cast<unsigned char>(chunk[j])) ||
                                (chunk[j] == '\'' && j + 1 < chunk.size() &&
                                 wordChar(static_cast<unsigned char>(chunk[j + 1])))))
      ++j;
    // A word whose first character was fed with started at 0 passes unchecked. A misspelled word
    // at input positions 4 to 6 gives *errStart 4 and *errEnd 7.
    if (begun[i] && !spelledRight(chunk.substr(i, j - i))) {
      *result = 1;
      *errors = 1;
      *errStart = offsets[i];
      *errEnd = offsets[j - 1] + 1;
      return 0;
    }
    i = j;
  }
  const char last = chunk.back();
  if (last == '.' || last == '!' || last == '?') *result = 4;
  return 0;
}

int SpGetErrMaskValue(int mask, int bit) { return (mask >> bit) & 1; }

int SpCheckString(const char* text, int language) {
  if (spSetState(nullptr, language, 0, 0) != 0) return 0;
  // A tokenizer of its own leaves the shared one of pub_token undisturbed.
  SpTokenizer t;
  int result = 0, errors = 0, s = 0, e = 0;
  for (const char* p = text; ; ++p) {
    // The terminating zero is fed as a blank, which closes the last word before the loop ends.
    spCheckChar(*p ? static_cast<unsigned char>(*p) : ' ', 1, 0, &t, 1, &result, &errors, &s, &e);
    if (result == 1) return 0;
    if (!*p) return 1;
  }
}

int SpGetLanguageCode(const char* name) { return name && std::strcmp(name, "english") == 0 ? 1 : 0; }

int SpIsLanguageOK(int language) { return language == 1; }
