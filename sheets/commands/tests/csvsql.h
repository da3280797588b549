// Test helper: csvsql (csvkit) run on a table given as CSV text, named t in the
// query; the result's lines without the heading line.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline bool CsvsqlAvailable() { return std::system("csvsql --version >/dev/null 2>&1") == 0; }

inline std::vector<std::string> csvsqlLines(const std::string& csv, const std::string& query) {
  char dir[] = "/tmp/csvsqlXXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/t.csv", out = std::string(dir) + "/out.csv";
  std::ofstream(file) << csv;
  const std::string cmd = "SQLALCHEMY_SILENCE_UBER_WARNING=1 csvsql --query \"" + query + "\" " + file + " > " + out;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(out);
  std::string line;
  std::vector<std::string> lines;
  std::getline(in, line);   // the heading
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  std::remove(file.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  return lines;
}
