// What the built-in tests share: a macro call's outcome, its error caught as the
// macro would see it; a scratch folder of the test; an argument file of kvhost call.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvvalue.h"
#include "wpcall.h"

// The call's error, or code 0 and its result when it returned.
struct WpCallOutcome {
  int code = 0;
  std::string text, detail;
  KelData result = KV_NULL;
};

template <class F>
WpCallOutcome WpCatchCall(F&& call) {
  WpCallOutcome o;
  try {
    KvErrorCatcher catcher;
    o.result = call();
  } catch (const KelMacroError& e) {
    o.code = e.code;
    o.text = e.text;
    o.detail = e.path;
  } catch (const KvException& e) {
    o.code = e.code;
    o.text = e.message;
  }
  WPrethrowKelError = 0;
  return o;
}

// A folder of its own for the running test (readable by all), removed afterwards.
struct WpTestDir {
  std::string path;
  explicit WpTestDir(const std::string& prefix) {
    path = ::testing::TempDir() + prefix + "_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0755);
  }
  ~WpTestDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& n) const { return path + "/" + n; }
};

// Writes the value as an argument file of kvhost call and frees it.
inline void WpWriteArgFile(const std::string& path, KelData args) {
  char* bytes;
  int length;
  KelWriteDataToBuf(args, &bytes, &length);
  std::ofstream(path, std::ios::binary) << std::string(bytes, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(args);
}
