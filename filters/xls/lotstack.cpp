// Operand stack and name list of the formula translators. The stack is a vector
// with its top at the back; every access is checked against its depth.
#include "lotstack.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {
// Shared by every function below and cleared separately: LotResetstk leaves the names alone,
// LotInitlist the operands.
std::vector<std::string> operands;
std::vector<LotName> names;

bool same(const LotCorner& a, const LotCorner& b) {
  return a.row == b.row && a.sheet == b.sheet && a.column == b.column;
}
}  // namespace

int LotPushopd(const char* text) {
  operands.emplace_back(text);
  return 0;
}

int LotPushopd(std::string text) {
  operands.push_back(std::move(text));
  return 0;
}

int LotGetopd(std::string* out, int depth) {
  // Depth 0 is the top: with three operands, depth 2 reads index 0 and depth 3 returns 14, leaving
  // the output untouched.
  if (depth < 0 || size_t(depth) >= operands.size()) return 14;
  *out = operands[operands.size() - 1 - size_t(depth)];
  return 0;
}

int LotSetopd(int depth, const char* text) {
  if (depth < 0 || size_t(depth) >= operands.size()) return 14;
  operands[operands.size() - 1 - size_t(depth)] = text;
  return 0;
}

// Not all-or-nothing: asking for 3 with 2 on the stack removes both before returning 14. Zero or a
// negative count removes nothing and succeeds.
int LotPopopds(int n) {
  for (int i = 0; i < n; ++i) {
    if (operands.empty()) return 14;
    operands.pop_back();
  }
  return 0;
}

void LotResetstk() { operands.clear(); }
int LotStackDepth() { return int(operands.size()); }

void LotAddlist(const char* name, const LotCorner& first, const LotCorner& second) {
  names.push_back({name, first, second});
}

// Duplicates are kept when added, so the earliest entry wins. The pointer goes into the vector, so
// a later LotAddlist or LotInitlist can invalidate it.
const LotName* LotNmscan(const char* name) {
  for (const LotName& n : names)
    if (n.name == name) return &n;
  return nullptr;
}

bool LotGetNameRng(const char* name, LotCorner* first, LotCorner* second) {
  const LotName* n = LotNmscan(name);
  if (!n) return false;
  *first = n->first;
  *second = n->second;
  return true;
}

// Corners must match in the order they were stored; a range given with its corners swapped is not
// found.
const LotName* LotScanlist(const LotCorner& first, const LotCorner& second) {
  for (const LotName& n : names)
    if (same(n.first, first) && same(n.second, second)) return &n;
  return nullptr;
}

void LotInitlist() { names.clear(); }
