// Fuzz target of the Word reader and the conversion writer: the bytes as a plain
// file, then as the WordDocument stream of a compound file whose table streams hold
// them too. Every input is read and written as a Dedir document, or refused with a
// fatal report; nothing else ends it (the stops unwind as in the filter library).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filterhost.h"
#include "ofruntime.h"
#include "stg.h"
#include "w6global.h"
#include "w6read.h"
#include "w6write.h"

namespace {

int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}
void quiet(int, const char*) {}
void quietLog(const char*) {}

[[noreturn]] void stop(const char*) { throw W6Exit{-1}; }

struct Files {
  std::string plain, compound, output;
  Files() {
    std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    plain = dir + "/w6fuzz" + std::to_string(getpid()) + ".doc";
    compound = dir + "/w6fuzz" + std::to_string(getpid()) + ".cfb";
    output = dir + "/w6fuzz" + std::to_string(getpid()) + ".kw";
    OfStopHandler = stop;
    ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
    table[0].func = reinterpret_cast<OleGenericFunc>(&quiet);
    table[2].func = reinterpret_cast<OleGenericFunc>(&quietLog);
    table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
    table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
    LoadOleExportFuncsC(table);
  }
  ~Files() {
    std::remove(plain.c_str());
    std::remove(compound.c_str());
    std::remove(output.c_str());
  }
};

void convert(const std::string& path, const std::string& output) {
  FilterGlobal* g = nullptr;
  FilterGlobalConstructor(&g);
  if (!g) return;
  g->inputPath = path;
  g->outputPath = output;
  try {
    ReadInputFile(g);
    WriteOutputFile(g);
  } catch (const W6Exit&) {
  }
  FilterGlobalDestructor(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Files files;
  if (FILE* f = std::fopen(files.plain.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    convert(files.plain, files.output);
  }
  std::u16string name(files.compound.begin(), files.compound.end());
  IStorage* root = nullptr;
  if (StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root) == S_OK) {
    for (const char16_t* stream : {u"WordDocument", u"0Table", u"1Table", u"Data"}) FuzzWriteStream(root, stream, data, size);
    root->Commit(0);
    root->Release();
    convert(files.compound, files.output);
  }
  return 0;
}
