// Running "kvhost call -m libsheet" from a test: a temporary directory, KEL argument
// files, dumps that sheetimp made from SYLK files ssconvert wrote from CSV, and the
// printed results read back.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandoutput.h"
#include "kvdatafile.h"
#include "kvdump.h"

namespace kvcalltool {

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/sskvcallXXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& f) const { return path + "/" + f; }
};

inline std::string quote(const std::string& s) { return "'" + s + "'"; }

inline bool haveSsconvert() { return std::system("command -v ssconvert >/dev/null 2>&1") == 0; }

// A KEL data file holding the value (freed).
inline std::string argFile(const TempDir& dir, const std::string& name, KelData value) {
  char* text;
  int length;
  KelWriteDataToBuf(value, &text, &length);
  std::ofstream(dir / name) << std::string(text, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(value);
  return dir / name;
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The rows of a CSV text as numbers (an empty or non-numeric field is NaN).
inline std::vector<std::vector<double>> csvNumbers(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<double> row;
    std::stringstream fields(line);
    std::string f;
    while (std::getline(fields, f, ',')) {
      char* end = nullptr;
      const double v = std::strtod(f.c_str(), &end);
      row.push_back(f.empty() || end == f.c_str() ? NAN : v);
    }
    rows.push_back(row);
  }
  return rows;
}

// The words of a run of calls: each name with its argument file (numbered by *files
// in the directory; none for a null argument), joined with "+".
inline std::string callWords(const TempDir& dir, int* files,
                             std::initializer_list<std::pair<const char*, KelData>> list) {
  std::string words;
  for (const auto& [name, value] : list) {
    if (!words.empty()) words += " + ";
    words += name;
    if (value != KV_NULL) words += " " + argFile(dir, std::string(1, 'a').append(std::to_string((*files)++)) + ".kd", value);
  }
  return words;
}

inline KelData num(double v) { return KvMakeFloatData(v); }
inline KelData str(const char* t) { return KvMakeStrData(-1, t); }
inline KelData arr(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData v : items) a = KvWriteArray(a, i++, v);
  return a;
}

inline KelData texts(std::initializer_list<const char*> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* t : items) a = KvAddStrToArray(a, i++, t);
  return a;
}

// The source as CSV, through ssconvert to SYLK and sheetimp to a dump.
inline std::string dumpOf(const TempDir& dir, const std::string& csv) {
  std::ofstream(dir / "book.csv") << csv;
  const std::string bin = KV_BIN_DIR;
  EXPECT_EQ(std::system(("ssconvert -T Gnumeric_sylk:sylk " + quote(dir / "book.csv") + " " + quote(dir / "book.slk") +
                         " >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system((bin + "/sheetimp -z -X" + bin + "/sheets.strfl -a" + quote(dir / "book.ks") + " -s" +
                         quote(dir / "book.slk")).c_str()), 0);
  return dir / "book.ks";
}

struct CallRun {
  int status;
  std::string out;
};
inline CallRun kvcall(const std::string& words) {
  const std::string file = "/tmp/sskvcall.status." + std::to_string(getpid());
  CallRun r;
  r.out = CommandOutput(std::string(KV_BIN_DIR) + "/kvhost call -m libsheet " + words + " 2>&1; echo $? >" + file);
  std::ifstream(file) >> r.status;
  unlink(file.c_str());
  return r;
}

// The results printed one after another: each datum in turn.
inline std::vector<KelData> results(std::string out) {
  std::vector<KelData> all;
  // Each result's items begin a line; the reader takes one datum from the start.
  while (!out.empty()) {
    std::string copy = out;
    KelData d = KvReadKelDatumFromBuf(copy.data());
    all.push_back(d);
    char* text;
    int length;
    KelWriteDataToBuf(d, &text, &length);
    out.erase(0, size_t(length));
    KelDestroyDataBuf();
  }
  return all;
}

// A test of calls through the host program: its directory, argument files and the
// Gnumeric tools it needs.
class CallTest : public ::testing::Test {
protected:
  TempDir dir;
  int files = 0;
  void SetUp() override {
    if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed";
  }
  std::string file(KelData value) { return argFile(dir, std::string(1, 'a').append(std::to_string(files++)) + ".kd", value); }
  // Name and argument pairs joined with "+".
  std::string calls(std::initializer_list<std::pair<const char*, KelData>> list) {
    return callWords(dir, &files, list);
  }
  // The uid of the spreadsheet task a run serves: the one the entry answers for.
  int sheetTask(const std::string& dump) {
    for (int uid = 1; uid < 16; ++uid)
      if (kvcall("-v " + quote(dump) + " KelbSSCall " + file(arr({KV_NULL, num(uid), num(1247)}))).status == 0)
        return uid;
    return -1;
  }
  // The entry's argument array [null, task uid, code, arguments].
  KelData entry(int uid, int code, std::initializer_list<KelData> args) {
    KelData a = arr({KV_NULL, num(uid), num(code)});
    int i = 3;
    for (KelData v : args) a = KvWriteArray(a, i++, v);
    return a;
  }
};

}  // namespace kvcalltool
