// The benches' long Dedir document: ten copies of the GNU GPL 3 (about 100 pages),
// made by plaindoc in the bench's folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// Writes dir/long.txt and dir/long.kw (dir is made); the document's path.
inline std::string MakeGplDocument(const std::string& bin, const std::string& dir) {
  std::system(("mkdir -p " + dir).c_str());
  {
    std::ifstream in("/usr/share/common-licenses/GPL-3");
    const std::string gpl((std::istreambuf_iterator<char>(in)), {});
    std::ofstream out(dir + "/long.txt");
    for (int i = 0; i < 10; ++i) out << gpl;
  }
  std::system((bin + "/plaindoc " + dir + "/long.txt " + dir + "/long.kw -p").c_str());
  return dir + "/long.kw";
}
