// Runs fromwp6 over documents that the tests build, lists its streams with
// tocode and runs libwpd's tools on the same documents.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "prog_util.h"

namespace wp6t {

struct Wp6Result {
  int status;
  std::string vif, err, dir;
};

// Converts the document bytes with fromwp6 in a scratch directory.
struct Wp6Run {
  ScratchDir d;
  Wp6Result run(const std::string& doc, const std::string& name = "in.wpd", const std::vector<std::string>& env = {}) {
    writeFile(d.file(name), doc);
    std::filesystem::remove(d.file("out.vif"));
    KitRun r = runKit("fromwp6", {name, "out.vif"}, d.path, env);
    return {r.status, readFile(d.file("out.vif")), r.err + r.out, d.path};
  }
  std::string listing(const std::string& vif) {
    writeFile(d.file("l.vif"), vif);
    runKit("tocode", {"l.vif", "l.txt"}, d.path);
    return readFile(d.file("l.txt"));
  }
  std::string tool(const std::string& prog, const std::string& doc) {
    writeFile(d.file("t.wpd"), doc);
    KitRun r = runProgram("/usr/bin/" + prog, {"t.wpd"}, d.path);
    EXPECT_EQ(r.status, 0) << prog << ": " << r.err;
    return r.out;
  }
};

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline bool has(const std::string& listing, const std::string& line) { return listing.find(line) != std::string::npos; }

// Lines of the listing from the first that contains `from`, `count` of them.
inline std::string after(const std::string& listing, const std::string& from, int count) {
  size_t at = listing.find(from);
  if (at == std::string::npos) return "";
  std::string out;
  std::istringstream in(listing.substr(at));
  std::string l;
  for (int i = 0; i < count && std::getline(in, l); i++) out += l + "\n";
  return out;
}

}  // namespace wp6t
