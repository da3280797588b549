// One run of a kit program's conversion body over bytes, as its skeleton would run
// it: the bytes become the source file in a scratch folder of the process, the
// target is a file beside it, and the folder is emptied after the run (side files
// of the target included). The fatal-signal handlers of the skeleton are left out,
// so that a fault reaches the sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "scratchdir.h"
#include "vdio.h"
#include "vdkit.h"

inline const std::string& KitScratchDir() { return FuzzScratchDir(); }

// Writes size bytes of data as the file at path (an empty file for none).
inline void KitWriteFile(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

template <class Body>
void KitRunOver(const uint8_t* data, size_t size, Body body) {
  namespace fs = std::filesystem;
  const std::string& dir = KitScratchDir();
  const std::string source = dir + "/source.vif", target = dir + "/target.out";
  KitWriteFile(source, data, size);
  VdResetState();
  Display = 0;
  Done = 0;
  InFileName = source.c_str();
  OutFileName = target.c_str();
  if (InitIn() == 0 && ErrType == 0 && InitOut() == 0 && ErrType == 0) {
    body();
    EndOut();
  } else if (InFile && InFile != stdin) {
    std::fclose(InFile);
  }
  InFile = nullptr;
  OutFile = nullptr;
  InFileName = OutFileName = nullptr;
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

// The stream of the file at path, whose picture record names "vdimage.1", with
// that record naming the file picture (a path of at most 255 bytes) instead; a
// stream without the record stops the process.
inline std::string KitStreamNaming(const char* path, const std::string& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string record = std::string("\x5F\x09", 2) + "vdimage.1";
  const size_t at = s.find(record);
  if (at == std::string::npos || picture.size() > 255) {
    std::fprintf(stderr, "no picture record in %s\n", path);
    std::abort();
  }
  std::string named(1, '\x5F');
  named += char(picture.size());
  named += picture;
  return s.replace(at, record.size(), named);
}
