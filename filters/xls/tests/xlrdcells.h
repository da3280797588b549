// python3-xlrd's reading of an Excel workbook, as the tests compare a dump with it:
// every cell that holds something, and the addresses and texts in the dump's form.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"

struct XlrdCell {
  int sheet, row, col, type;
  std::string text;
  double number = 0;
};

// xlrd's cells: type 1 text, 2 number, 3 date, 4 boolean, 5 error.
inline std::vector<XlrdCell> Xlrd(const std::filesystem::path& file) {
  const std::string script =
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1])\n"
      "for n, s in enumerate(b.sheets()):\n"
      "  for r in range(s.nrows):\n"
      "    for c in range(s.ncols):\n"
      "      x = s.cell(r, c)\n"
      "      if x.ctype in (0, 6): continue\n"
      "      v = x.value.replace('\\\\', '\\\\\\\\').replace('\\n', '\\\\n') if x.ctype == 1 else repr(float(x.value))\n"
      "      print(n, r, c, x.ctype, v, sep='\\t')\n";
  // A script of this process's own: tests running side by side would otherwise
  // rewrite one another's script while it is being read.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("xlsbook_xlrd." + std::to_string(getpid()) + ".py");
  std::ofstream(path) << script;
  std::istringstream lines(CommandOutput("/usr/bin/python3 " + path.string() + " " + file.string()));
  std::filesystem::remove(path);
  std::vector<XlrdCell> cells;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    XlrdCell c;
    std::string value;
    f >> c.sheet >> c.row >> c.col >> c.type;
    f.get();
    std::getline(f, value);
    if (c.type == 1) {
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) c.text += value[++i] == 'n' ? '\n' : value[i];
        else c.text += value[i];
      }
    } else {
      c.number = std::stod(value);
    }
    cells.push_back(c);
  }
  return cells;
}

inline std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::string A1(int sheet, int row, int col) {
  std::string letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return std::string(1, char('A' + sheet)) + ":" + letters + std::to_string(row + 1);
}
