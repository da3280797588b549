// The whole of a file as bytes, for tests that compare what a program wrote; empty
// when the file cannot be read.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
