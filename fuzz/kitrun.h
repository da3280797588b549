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
#include <string>
#include <unistd.h>

#include "scratchdir.h"
#include "vdio.h"
#include "vdkit.h"

inline const std::string& KitScratchDir() { return FuzzScratchDir(); }

template <class Body>
void KitRunOver(const uint8_t* data, size_t size, Body body) {
  namespace fs = std::filesystem;
  const std::string& dir = KitScratchDir();
  const std::string source = dir + "/source.vif", target = dir + "/target.out";
  if (FILE* f = std::fopen(source.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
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
