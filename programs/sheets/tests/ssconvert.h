// Gnumeric's ssconvert as the tests' outside reader: a file converted to CSV and
// read back as rows of fields.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "nettesting.h"

inline int runTool(const std::vector<std::string>& argv) { return RunProgram(argv).status; }

// ssconvert's CSV of the file, as rows of fields.
inline std::vector<std::vector<std::string>> csvOf(const std::string& file, const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  if (runTool({"/usr/bin/ssconvert", file, csv}) != 0) return rows;
  std::istringstream in(ReadAll(csv));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') field += c, ++i;  // a quote of the text
      else if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) row.push_back(field), field.clear();
      else field += c;
    }
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}
