// The peer AFM reader's dump of one metrics file (python3-fonttools), as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline std::string peerAfmDump(const std::string& path) {
  const std::string cmd = "/usr/bin/python3 " KV_TEST_DATA "/afmdump.py '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd;
  return out;
}
