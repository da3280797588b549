// mkstrfl: builds the binary message file of the spreadsheet programs from its text
// source (lines "code<TAB>text"; "#" lines and empty lines are skipped).
//   mkstrfl messages.txt sheets.strfl
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "strfl.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkstrfl <messages.txt> <output>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "mkstrfl: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::map<int, std::string> messages;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      std::cerr << argv[1] << ":" << lineNo << ": no tab\n";
      return 1;
    }
    messages[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
  }
  std::string error;
  const std::string bytes = MakeStrfl(messages, &error);
  if (!error.empty()) {
    std::cerr << "mkstrfl: " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << bytes;
  return out ? 0 : 1;
}
