// A scratch folder of the fuzz process, made at first use and removed with
// everything in it at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct FuzzScratch {
  std::string path;
  FuzzScratch() {
    char tmpl[] = "/tmp/kitfuzzXXXXXX";
    if (!mkdtemp(tmpl)) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = tmpl;
  }
  ~FuzzScratch() { std::filesystem::remove_all(path); }
};

inline const std::string& FuzzScratchDir() {
  static const FuzzScratch scratch;
  return scratch.path;
}
