// The paragraphs of a stream as the readers' tests compare them with other
// programs' listings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The paragraphs of a stream: text bytes up to each paragraph end, a named
// character as {name}; records are left out. With `nestedOnly` the paragraphs
// inside note and header/footer groups, else those outside them.
inline std::vector<std::string> VifParagraphs(const std::string& vif, bool nestedOnly = false) {
  using Paras = std::vector<std::string>;
  Paras out;
  std::string cur[2];
  int nested = 0;
  for (size_t i = 4; i < vif.size();) {
    uint8_t c = uint8_t(vif[i]);
    int which = nested > 0;
    if (c == 0 && i + 2 < vif.size()) {
      uint8_t code = uint8_t(vif[i + 1]), n = uint8_t(vif[i + 2]);
      std::string arg = vif.substr(i + 3, n);
      if (code == 0x91 || code == 0xA1) nested += (n >= 1 && arg != std::string(n, '\0')) ? 1 : -1;
      if (code == 0xD1) cur[which] += "{" + std::string(arg.c_str()) + "}";
      i += 3 + n;
      continue;
    }
    i++;
    if (c == 13) {
      if (which == int(nestedOnly)) out.push_back(cur[which]);
      cur[which].clear();
    } else {
      cur[which] += char(c);
    }
  }
  if (!cur[nestedOnly].empty()) out.push_back(cur[nestedOnly] + "<no end>");
  return out;
}

