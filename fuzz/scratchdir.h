// A scratch folder of the fuzz process, made at first use in TMPDIR (else /tmp)
// and removed with everything in it at exit; a process that dies leaves it to
// whoever made TMPDIR.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct FuzzScratch {
  std::string path;
  FuzzScratch() {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/kitfuzzXXXXXX";
    if (!mkdtemp(tmpl.data())) {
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
