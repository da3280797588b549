// A converted document with its first page, as the readers of the vector formats
// fill it, and a scratch folder of the test's own (kept when the test fails).
#pragma once

#include <cstdlib>
#include <string>

#include "docfixture.h"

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
  std::string dir;
};
