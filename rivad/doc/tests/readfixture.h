// A fresh instance for the reader's tests, read from a text or a file and written
// back, with the cleanup of everything a read leaves in the instance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "wpdoc.h"
#include "wpread.h"

class ReadTest : public ::testing::Test {
protected:
  WPX* wp = nullptr;
  WpReadInfo info;

  void SetUp() override;
  void TearDown() override;

  // Reads a document held in memory; the status.
  int readText(const std::string& text);
  // Reads a file by name; the status.
  int readPath(const std::string& path);
  // The document written back at the current version.
  std::string write();
  // The classes of the beads from first to last, as numbers separated by blanks.
  std::string classes(int first, int last) const;
  std::string flowClasses() const { return classes(wp->flowStart, wp->flowEnd); }
  const char* textAt(int i) const;
  // A scratch directory of this test, removed afterwards.
  std::string scratch();

private:
  std::string dir_;
};

// The first line of a document of the current version.
inline const std::string kHeader = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n";

// A document with the given body statements inside the main flow.
inline std::string doc(const std::string& flow, const std::string& styles = "<style \"Normal\">\n",
                       const std::string& after = "") {
  return kHeader + "<Corvex Dedir>\n<start_styles>\n" + styles + "<end_styles>\n<start_flow>\n" + flow +
         "<end_flow>\n" + after + "<end_document>\n*END RIVAD\n";
}

// The bytes of a file; empty when it cannot be read.
std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);
