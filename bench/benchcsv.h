// The rows of ten cells that the Excel benches make their workbooks of: numbers,
// texts and, in every tenth cell, a formula over two others.
#pragma once

#include <fstream>
#include <string>

inline void WriteBenchCsv(const std::string& path, int rows) {
  std::ofstream csv(path);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 0; c < 10; ++c) {
      if (c) csv << ',';
      if (c == 9) csv << "=A" << r << "*2+C" << r;
      else if (c % 3 == 1) csv << "text " << r << '-' << c;
      else csv << r * 10 + c << '.' << (r % 7);
    }
    csv << '\n';
  }
}
