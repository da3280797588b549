// What the tests that run programs share: a shell command's status and output, quoting,
// reading a file whole, and a WordPerfect 6 document of the corpus converted to a
// Dedir document by the conversion driver.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

struct Ran {
  int status = -1;
  std::string out;
};

// A shell command's status and its standard output and error together.
inline Ran sh(const std::string& cmd) {
  Ran r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline std::string q(const std::string& s) { return "'" + s + "'"; }

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The corpus document converted in dir; the new document's path.
inline std::string wp6In(const std::string& dir, const std::string& name) {
  const std::string bin = KV_BIN_DIR;
  std::filesystem::create_directories(dir + "/mods");
  for (const char* p : {"fromwp6", "tokv4"})
    if (!std::filesystem::exists(dir + "/mods/" + p)) std::filesystem::create_symlink(bin + "/" + p, dir + "/mods/" + p);
  std::filesystem::copy_file(std::string(KV_CORPUS) + "/wp6/" + name, dir + "/" + name,
                             std::filesystem::copy_options::overwrite_existing);
  Ran r = sh("cd " + q(dir) + " && " + bin + "/convdriver -p mods -im fromwp6 -om tokv4 " + name);
  EXPECT_EQ(r.status, 0) << r.out;
  return dir + "/" + name + ".doc";
}
