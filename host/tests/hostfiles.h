// Helpers of the host tests: a file's whole text and the suite's code of an errno.
#pragma once

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "errcodes.h"

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline int SuiteCode(int err) {
  errno = err;
  return ErrnoErr();
}
