// A converted document with its first page, as the readers of the vector formats
// fill it, and a scratch folder of the test's own (kept when the test fails).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "docfixture.h"

// A row of a reader's table of inputs: the status it gives and the things it leaves.
struct InputCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int status;
  int things;
};

class VectorTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    char tmpl[] = "/tmp/vectortestXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    if (!HasFailure()) std::system(("rm -rf " + dir).c_str());
    DocTest::TearDown();
  }
  // A new document for the next case of a table.
  void freshDocument() {
    DocTest::TearDown();
    DocTest::SetUp();
  }
  // A fresh document whose input is a file of these bytes in the scratch folder.
  void freshInput(const std::string& name, const std::vector<uint8_t>& bytes) {
    freshDocument();
    inputPath = dir + "/" + name;
    std::ofstream(inputPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    st->fileName = inputPath.data();
  }
  std::string dir, inputPath;
};
