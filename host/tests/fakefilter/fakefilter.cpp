// A filter library for the tests of kvhost's filter form: it calls the callbacks
// of its table by position and writes what it learnt to standard output through
// the log callback. Input "fail" makes it report an error and return -1; a
// compound file's stream "Data" is copied to the output, any other file as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stg.h"

namespace {

typedef void (*Fn)();
struct Entry {
  const char* name;
  Fn func;
};
const Entry* table;

template <class T>
T at(int i) {
  return reinterpret_cast<T>(table[i - 1].func);
}

void log(const std::string& s) { at<void (*)(const char*)>(3)(s.c_str()); }

std::string narrow(const char16_t* w) {
  int n = at<int (*)(const char16_t*)>(20)(w);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int k = at<int (*)(char*, const char16_t*, int)>(19)(s.data(), w, n);
  s.resize(k < 0 ? 0 : static_cast<size_t>(k));
  return s;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int kvfake_main(const char16_t* in, const char16_t* out,
                                                                   const Entry* t) {
  table = t;
  std::string input = narrow(in), output = narrow(out);
  log("fake filter " + input);
  if (auto status = at<void (*)(int, int, const char*)>(2)) status(128, 0, "Reading");
  int found = 0;
  char* repl = nullptr;
  at<void (*)(const char*, int*, char**, int)>(4)("Helv", &found, &repl, 0);
  log(std::string("font Helv ") + (found == 1 ? std::string("-> ") + repl : "kept"));
  free(repl);
  int fs = -1, lang = -1, obj = -1;
  at<void (*)(int*)>(14)(&fs);
  at<void (*)(int*)>(12)(&lang);
  at<void (*)(int*)>(5)(&obj);
  int formula = -1;
  char* substitute = nullptr;
  at<void (*)(const char*, int*, char**)>(6)("XNPV", &formula, &substitute);
  char* langdir = nullptr;
  at<void (*)(char**)>(10)(&langdir);
  log("fs " + std::to_string(fs) + " lang " + std::to_string(lang) + " obj " + std::to_string(obj) + " formula " +
      std::to_string(formula) + (substitute ? " substitute" : "") + " langdir " +
      (langdir ? langdir : "none"));
  char narrowed[4];
  const char16_t wide[] = {u'a', 0x100, 0};
  log("narrow " + std::to_string(at<int (*)(char*, const char16_t*, int)>(19)(narrowed, wide, 2)));
  // The presentation filter's: the slide count and code page 0 widened (and, once
  // converted, a compound-file error report).
  int slides = -1;
  at<void (*)(int*)>(13)(&slides);
  char16_t widened[4] = {};
  const int n = at<int (*)(int, int, const char*, int, char16_t*, int)>(22)(0, 0, "a\xe9z", 3, widened, 4);
  log("slides " + std::to_string(slides) + " widened " + std::to_string(n) + " " + std::to_string(widened[1]));
  if (input.find("fail") != std::string::npos) {
    at<void (*)(int, const char*)>(1)(-1, "fake Error: asked to fail\n");
    return -1;
  }
  std::string data;
  IStorage* root = nullptr;
  auto open = at<HRESULT (*)(const char16_t*, IStorage*, uint32_t, SNB, uint32_t, IStorage**)>(16);
  if (open(in, nullptr, 16, nullptr, 0, &root) == S_OK) {
    IStream* s = nullptr;
    if (root->OpenStream(u"Data", nullptr, 16, 0, &s) == S_OK) {
      char buf[256];
      uint32_t n = 0;
      while (s->Read(buf, sizeof buf, &n) == S_OK && n) data.append(buf, n);
      s->Release();
    }
    root->Release();
  } else if (FILE* f = std::fopen(input.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
  }
  FILE* o = std::fopen(output.c_str(), "wb");
  if (!o) {
    at<void (*)(int, const char*)>(1)(-1, "fake Error: cannot write the output");
    return 5;
  }
  std::fwrite(data.data(), 1, data.size(), o);
  std::fclose(o);
  at<void (*)(int, const char*, const char*)>(15)(0x30, input.c_str(), "fake stream missing");
  return 0;
}
