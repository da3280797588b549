// The bytes a record writer sends to its output file, for the writers' tests.
#pragma once

#include <cstdio>
#include <string>

// The bytes as hexadecimal pairs separated by spaces.
inline std::string hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The bytes the calls wrote through file, which is set to a temporary file around them.
template <typename F>
std::string recordedThrough(FILE*& file, F calls) {
  file = std::tmpfile();
  calls();
  std::fflush(file);
  std::string out;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) out += char(c);
  std::fclose(file);
  file = nullptr;
  return out;
}
