// Hyphenation over libhyphen. Language 1 (English) uses the system's American
// English patterns; the dictionary of each language is loaded once.
#include "lingu.h"

#include <hyphen.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPointPreference = 4;

struct Dict {
  HyphenDict* dict = nullptr;
  // Set before the first load, so a language without patterns or with a file that fails to load is
  // not tried again.
  bool tried = false;
  Dict() = default;
  // The destructor frees the dictionary, so a copy would free it twice.
  Dict(const Dict&) = delete;
  Dict& operator=(const Dict&) = delete;
  ~Dict() {
    if (dict) hnj_hyphen_free(dict);
  }
};

std::map<int, Dict>& dicts() {
  static std::map<int, Dict> d;
  return d;
}

HyphenDict* dictFor(int language) {
  Dict& d = dicts()[language];
  if (!d.tried) {
    d.tried = true;
    if (const char* file = SpHyphenPatternFile(language)) d.dict = hnj_hyphen_load(file);
  }
  return d.dict;
}

}  // namespace

const char* SpHyphenPatternFile(int language) {
  return language == 1 ? "/usr/share/hyphen/hyph_en_US.dic" : nullptr;
}

int SpHyphenateWord(const char* word, int language, const char* const*, int, int, int* count,
                    unsigned char** points) {
  static std::vector<unsigned char> out;
  *count = 0;
  *points = nullptr;
  HyphenDict* dict = dictFor(language);
  const size_t n = word ? std::strlen(word) : 0;
  if (!dict || n == 0) return 1;
  // libhyphen requires a buffer five bytes longer than the word.
  std::vector<char> hyphens(n + 5, 0);
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  // The pattern file's own limits on the first and last fragment apply.
  const int bad = hnj_hyphen_hyphenate2(dict, word, int(n), hyphens.data(), nullptr, &rep, &pos, &cut);
  // The array and its strings are handed over by libhyphen, so they are freed here even when the
  // call failed.
  if (rep) {
    for (size_t i = 0; i < n; ++i) std::free(rep[i]);
    std::free(rep);
  }
  std::free(pos);
  std::free(cut);
  if (bad) return 1;
  out.assign(n, 0);
  // An odd value marks a break after that character; the last one is left out, as nothing follows
  // it. Odd values at indexes 1 and 4 set out[1] and out[4] to 4 and *count to 2.
  for (size_t i = 0; i + 1 < n; ++i)
    if (hyphens[i] & 1) {
      out[i] = kPointPreference;
      ++*count;
    }
  *points = out.data();
  return 0;
}

// The low four bits hold the preference, the high four the special code: a point of 4 splits into
// 4 and 0.
int pub_sahypref(unsigned char point) { return point & 15; }

int pub_sahyspcl(unsigned char point) { return point >> 4; }
