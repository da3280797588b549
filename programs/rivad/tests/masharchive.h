// Revision-2.1 archives for the tests, written from the format's grammar: the
// header line, one directory line per member, then the members' bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mashfile.h"

using Members = std::vector<std::pair<std::string, std::string>>;

inline std::string archive(const Members& members) {
  std::string a = DW_MashHeaderLine(static_cast<int>(members.size()));
  for (const auto& [name, bytes] : members) a += DW_MashDirectoryLine(static_cast<long>(bytes.size()), name);
  for (const auto& m : members) a += m.second;
  return a;
}

// A "1.mm" with the given records in its four parts, between the writer's frame.
inline std::string mainText(const std::string& templates, const std::string& hodge, const std::string& content,
                            const std::string& closing = "") {
  return " Last saved by:\nH0 RV130\n" + templates + "SE\n" + hodge + "SE\n" + content + "SE\n" + closing + "SE\n";
}
