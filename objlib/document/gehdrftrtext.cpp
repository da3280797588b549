// Header and footer fields in a rich text: the file name and path, the page number
// and count, the file's date, today's date and the time, put in for their codes. The
// editor draws headers and footers with them and the converters put them on slides.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gedoc.h"
#include "kvgrhost.h"
#include "kvtext.h"

namespace {

// The host date format of a header's date format n (1 to 12) and time format of t (1 to 5).
int dateFormat(const char* digits) {
  static constexpr int kHost[12] = {4, 2, 5, 3, 1, 6, 7, 8, 9, 10, 11, 13};
  const int n = std::clamp(std::atoi(digits), 1, 12);
  return kHost[n - 1];
}
int timeFormat(const char* digits) {
  static constexpr int kHost[5] = {100, 300, 200, 400, 500};
  const int t = std::clamp(std::atoi(digits), 1, 5);
  return kHost[t - 1];
}

std::string fileName(const GE* ge) {
  if ((ge->fileRec.modFlags & kGeKnownByName) && ge->fileRec.displayName) return ge->fileRec.displayName;
  const char* path = ge->fileRec.path ? ge->fileRec.path : "";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

long get_last_mod_time(GE*, const char* path) {
  struct stat st{};
  if (!path || stat(path, &st) != 0) return 0;
  return long(st.st_mtime);
}

void expand_hdrftr_axtxt(GE* ge, Kvtext* text, int pageIndex, int pageCount) {
  uint16_t* chars = nullptr;
  int count = 0;
  if (!getText(text, &chars, &count) || count <= 0) {
    txfree(chars);
    return;
  }
  std::string s(size_t(count), '\0');
  // A wide character is no field character: it must not pass for a "#" by its low byte.
  for (int i = 0; i < count; i++) s[size_t(i)] = chars[i] > 0xFF ? '?' : char(chars[i]);
  txfree(chars);
  size_t at = 0;  // in the string copy
  int pos = 0;    // in the text
  while (at < s.size()) {
    if (s[at] != '#') {
      at++, pos++;
      continue;
    }
    char digits[16];
    const int code = id_dt_code_char(s.c_str() + at + 1, digits, sizeof digits);
    if (code == 35) {
      delChars(text, pos, 1);
      at += 2, pos += 1;
      continue;
    }
    std::string expansion;
    size_t length = 2;
    switch (code) {
      case 0: expansion = fileName(ge); break;
      case 1: expansion = ge->fileRec.path ? ge->fileRec.path : ""; break;
      case 2: expansion = std::to_string(pageIndex + 1); break;
      case 4: expansion = std::to_string(pageCount); break;
      case 7:
      case 8:
      case 9: {
        length += std::strlen(digits);
        const time_t when = code == 7 ? time_t(get_last_mod_time(ge, ge->fileRec.path)) : std::time(nullptr);
        expansion = KvFormatDateTime(when, code == 9 ? timeFormat(digits) : dateFormat(digits));
        break;
      }
      default:  // not a field: the "#" stays
        at++, pos++;
        continue;
    }
    delChars(text, pos, int(length));
    std::vector<uint16_t> wide(expansion.begin(), expansion.end());
    for (uint16_t& c : wide) c &= 0xFF;
    if (!wide.empty()) insChars(text, wide.data(), pos, int(wide.size()));
    at += length;
    pos += int(wide.size());
  }
}

int geHdrFtrLineY(int y, int height, int header) {
  const int step = int(1.2 * height);
  return header ? y + step : y - step;
}
