/*
 * Answers host queries from the profile, from fixed dot ratios and from two process-wide maps: the
 * last message of each window and the ids given to shells.
 */
#include "kvgrhost.h"

#include <map>
#include <string>

#include "kvmsgcat.h"
#include "ofruntime.h"

namespace {

struct StatusLine {
  std::string text;
  int code = 0;
};

std::map<int, StatusLine>& lines() {
  static auto* m = new std::map<int, StatusLine>;
  return *m;
}

}  // namespace

int KvMetric() {
  const char* v = UPbyName("kvMetric");
  if (!v) return 0;
  const std::string s(v);
  return s == "1" || s == "yes" || s == "true" ? 1 : 0;
}

void TmDchar(int* dotsX, int* dotsY, int* pixelsX, int* pixelsY) {
  *dotsX = *dotsY = 40;
  *pixelsX = *pixelsY = 3;
}

int WindowIdFromShellWidget(void* shell) {
  static auto* ids = new std::map<void*, int>;
  if (!shell) return 0;
  // Ids count from 1 in the order shells are first asked about; nothing is removed, so the size
  // plus one is always new.
  auto [it, added] = ids->emplace(shell, int(ids->size()) + 1);
  return it->second;
}

void KvDirectInfoMessage(int window, const char* text) { lines()[window] = {text ? text : "", 0}; }

void KvDirectInfoCode(int window, int code) {
  const char* text = KvGetStr(code);
  lines()[window] = {text ? text : "", code};
}

const char* KvLastInfoText(int window) {
  auto it = lines().find(window);
  // The pointer lasts until the next message for the same window replaces the text.
  return it == lines().end() ? "" : it->second.text.c_str();
}

int KvLastInfoCode(int window) {
  auto it = lines().find(window);
  return it == lines().end() ? 0 : it->second.code;
}
