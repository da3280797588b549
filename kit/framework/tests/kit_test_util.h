// Helpers of the framework's tests: run the kit's buffers over a byte string
// (a real temporary file as the source) and collect what the writers produce.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "vdio.h"
#include "vdkit.h"
#include "vdscan.h"

using Bytes = std::basic_string<uint8_t>;

// f(wide) run with each block width the scans have on this processor: the
// sixteen-byte blocks, then the thirty-two-byte ones where it has them. The
// width in use is put back after.
template <class F>
void AtEachBlockWidth(F&& f) {
#if VD_SCAN_WIDE
  const bool canWide = vd_scan::wideBlocks;
  for (bool wide : {false, true}) {
    if (wide && !canWide) continue;
    vd_scan::wideBlocks = wide;
    f(wide);
  }
  vd_scan::wideBlocks = canWide;
#else
  f(false);
#endif
}

inline Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(uint8_t(x));
  return b;
}

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void writeFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// A scratch directory, removed with everything in it.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char tmpl[] = "/tmp/kitfwXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// A reader's conversion run in this process, as its fuzz target runs it: doc
// becomes in.doc in dir, `read` converts it into out.vif; the stream and the
// status (of opening the files, else of `read`). Every other file the run left
// in dir (side files) is removed.
struct HereRun {
  int status;
  std::string stream;
};
template <class Read>
HereRun ConvertHere(const ScratchDir& dir, const std::string& doc, Read read) {
  const std::string in = dir.file("in.doc"), out = dir.file("out.vif");
  writeFile(in, doc);
  VdResetState();
  Display = 0;
  Done = 0;
  TransType = 'I';
  InFileName = in.c_str();
  OutFileName = out.c_str();
  int status = InitIn();
  if (!status) status = InitOut();
  if (!status) {
    status = read();
    EndOut();
  }
  if (InFile && InFile != stdin) fclose(InFile);
  InFile = nullptr;
  OutFile = nullptr;
  InFileName = OutFileName = nullptr;
  HereRun r{status, readFile(out)};
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename() != "in.doc") std::filesystem::remove_all(e.path());
  return r;
}

// The source side: the bytes become the source file and the input buffer is set
// up on it with the given wrap reserve.
struct SourceOf {
  ScratchDir dir;
  std::string name;
  SourceOf(const Bytes& bytes, long wrap = 256) {
    name = dir.file("source.vif");
    writeFile(name, std::string(bytes.begin(), bytes.end()));
    ErrType = 0;
    Done = 0;
    InFileName = name.c_str();
    InitIn();
    InitInBuf(wrap);
  }
  ~SourceOf() {
    if (InFile && InFile != stdin) fclose(InFile);
    InFile = nullptr;
    InFileName = nullptr;
  }
};

// The target side: everything written between construction and take().
struct TargetOf {
  ScratchDir dir;
  std::string name;
  TargetOf() {
    name = dir.file("target.out");
    OutFileName = name.c_str();
    ErrType = 0;
    Done = 0;
    OWrite = 0;
    InitOut();
    InitOutBuf(260);
  }
  // Everything written, also before an error (which keeps it from the target).
  Bytes take() {
    int err = ErrType;
    ErrType = 0;
    EndOut();
    if (err) ErrType = err;
    OutFileName = nullptr;
    std::string s = readFile(name);
    return Bytes(s.begin(), s.end());
  }
  ~TargetOf() {
    if (OutFile) EndOut();
    OutFileName = nullptr;
  }
};
