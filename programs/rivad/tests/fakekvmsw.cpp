// A stand-in for the Word filter library that msworddoc's tests load in its place:
// its entry reports the callback table it is handed (each entry's name and whether
// it carries a function), calls the option callbacks and the text routines through
// the table, and returns 7, which msworddoc must pass on as its status.
#include <cstdio>
#include <cstdlib>

#include "xlt.h"

namespace {
template <class F>
F fn(const ofShlibFuncInfo* t, int entry) {
  return reinterpret_cast<F>(t[entry - 1].func);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int kvmsw_main(const char16_t* input, const char16_t* output,
                                                                  const ofShlibFuncInfo* t) {
  for (int i = 0; i < OF_HOST_CALLBACK_COUNT; ++i)
    std::printf("%d %s %s\n", i + 1, t[i].name ? t[i].name : "(null)", t[i].func ? "set" : "none");
  int lang = 0;
  fn<void (*)(int*)>(t, 12)(&lang);
  char* dir = nullptr;
  fn<void (*)(char**)>(t, 10)(&dir);
  std::printf("lang %d langdir %s", lang, dir ? dir : "(null)");
  // The system directory and the display come as copies the filter frees; the
  // language directory is the caller's own.
  fn<void (*)(char**)>(t, 8)(&dir);
  std::printf(" sysdir %s", dir ? dir : "(null)");
  std::free(dir);
  fn<void (*)(char**)>(t, 11)(&dir);
  std::printf(" display %s\n", dir ? dir : "(null)");
  std::free(dir);
  char in[1100] = {}, out[1100] = {};
  fn<int (*)(char*, const char16_t*, int)>(t, 19)(in, input, 1100);
  fn<int (*)(char*, const char16_t*, int)>(t, 19)(out, output, 1100);
  std::printf("in %s out %s length %d\n", in, out, fn<int (*)(const char16_t*)>(t, 20)(input));
  int flag = 5;
  fn<void (*)(const char*, int*, char**, int)>(t, 4)("Garamond", &flag, nullptr, 0);
  std::printf("font flag %d\n", flag);
  fn<void (*)(int*)>(t, 5)(&flag);
  std::printf("object flag %d\n", flag);
  fn<void (*)(int, int, const char*)>(t, 2)(12, 0, nullptr);
  fn<void (*)(int*)>(t, 14)(&flag);
  std::printf("fast save %d\n", flag);
  return 7;
}
