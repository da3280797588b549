#include "ilautonum.h"

#include <cstdio>
#include <cstring>

#include "ilnumbers.h"

IlAutoStream IlAutoStreams::Default() {
  IlAutoStream s{};
  strcpy(s.name, "list");
  strcpy(s.outName, "list");
  s.levels = 1;
  for (int i = 0; i < kIlAutoLevels; ++i) {
    IlAutoLevel& l = s.level[i];
    l.symbol = i == kIlAutoLevels - 1 ? 1 : 0;
    l.start = l.current = 1;
    l.display = 1;
    strcpy(l.suffix, ".");
  }
  return s;
}

int IlAutoStreams::Find(const char* name) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (strcmp(list[i].name, name) == 0) return int(i);
  return -1;
}

void IlAutoStreams::Preset(const char* name) {
  curr = Default();
  snprintf(curr.name, sizeof curr.name, "%s", name);
  int i = Find(curr.name);
  if (i >= 0) {
    curr = list[size_t(i)];
    return;
  }
  if (const size_t n = strlen(curr.name); n < sizeof curr.outName) {
    memcpy(curr.outName, curr.name, n + 1);
  } else {
    ++anIndex;
    char head[8];
    memcpy(head, curr.name, 7);
    head[7] = 0;
    char out[16];
    snprintf(out, sizeof out, "%s%02d", head, anIndex % 100);
    memcpy(curr.outName, out, sizeof curr.outName - 1);
    curr.outName[sizeof curr.outName - 1] = 0;
  }
}

void IlAutoStreams::EndDefinition() {
  int i = Find(curr.name);
  if (i >= 0)
    list[size_t(i)] = curr;
  else if (list.size() < size_t(kIlAutoStreamsMax))
    list.push_back(curr);
}

int IlAutoStreams::Number() {
  int n = curr.levels < 1 ? 1 : curr.levels > kIlAutoLevels ? kIlAutoLevels : curr.levels;
  curr.level[n - 1].shown = 1;
  int i = Find(curr.name);
  if (i >= 0) {
    IlAutoStream& s = list[size_t(i)];
    if (!s.level[n - 1].shown) {
      s.level[n - 1] = curr.level[n - 1];
      if (s.levels < n) s.levels = n;
    }
    curr = s;
    return i;
  }
  if (list.size() >= size_t(kIlAutoStreamsMax)) return -1;
  list.push_back(curr);
  return int(list.size()) - 1;
}

int IlAutoStreams::CountChars(int L) const {
  if (L < 1) L = 1;
  if (L > kIlAutoLevels) L = kIlAutoLevels;
  auto count = [](const IlAutoLevel& l) {
    return int(strlen(l.prefix) + strlen(l.suffix)) + IlAutoSymSize(l.symbol, l.current);
  };
  const IlAutoLevel& last = curr.level[L - 1];
  if (L == 1 || last.display == 2) return count(last);
  int n = 0;
  for (int j = 0; j < L; ++j)
    if (curr.level[j].display == 1) n += count(curr.level[j]);
  return n;
}

void IlAutoStreams::Advance(int L) {
  if (L < 1 || L > kIlAutoLevels) return;
  curr.used = 1;
  curr.level[L - 1].current++;
  for (int j = L; j < kIlAutoLevels; ++j) curr.level[j].current = curr.level[j].start;
}

bool IlAutoStreams::LevelDiffers(const IlAutoLevel& a, const IlAutoLevel& d) {
  return a.symbol != d.symbol || strcmp(a.prefix, d.prefix) != 0 || strcmp(a.suffix, d.suffix) != 0 ||
         a.start != d.start || a.display != d.display;
}

int IlAutoSymSize(int symbol, int value) { return GetSymSize(symbol > 4 ? 5 : symbol, value); }
