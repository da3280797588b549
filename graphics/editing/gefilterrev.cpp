// An older-revision document converted by the host into a current one; on its own,
// so that the module's table can name it without taking in the opening.
#include <cstring>
#include <string>

#include "geopen.h"
#include "revfilt.h"

int geFilterDocToCurRev(GE*, const char* path, char* out) {
  std::string converted;
  int made = 0;
  try {
    made = FSFilterDocToCurRev(path, converted);
  } catch (...) {
    made = 0;  // a filter that failed converted nothing
  }
  if (!made || converted.size() >= 1025) return 0;
  std::memcpy(out, converted.c_str(), converted.size() + 1);
  return 1;
}
