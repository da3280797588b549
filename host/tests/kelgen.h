// A seeded generator of KEL values for round trips through the data-file form, and
// a comparison that also knows the host's entry blocks and objects.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "kelbdata.h"
#include "kvdatafile.h"

// Draws random KEL values from a seeded engine, so the same seed and setting repeat the same
// sequence of values. A top-level draw picks a kind, and arrays call back into it for their
// elements with a depth that bounds the nesting. Edge numbers, awkward characters and sizes near
// 60 and 120 are drawn more often than chance would give. A companion comparison walks two values
// together and applies its own rules to entry blocks and objects.
class KelGen {
public:
  KelGen(uint64_t seed, bool hostKinds) : rng_(seed), hostKinds_(hostKinds) {}

  KelData value(int depth = 0) {
    // The last kind is the array, 8 of 9 with host kinds and 6 of 7 without. Below depth 3 the
    // draw leaves that last kind out, so elements at depth 4 are never arrays and the recursion
    // ends.
    int kinds = hostKinds_ ? 9 : 7;
    switch (pick(depth > 3 ? kinds - 1 : kinds)) {
      case 0: return KV_NULL;
      case 1: return integer();
      case 2: return number();
      case 3: return string();
      case 4: return binary();
      case 5: return KvMakeIntData(int(pick(2000)) - 1000);
      // The meaning of 6 depends on the setting: without host kinds it is the last number and must
      // give the array.
      case 6: return hostKinds_ ? entryOrObject() : array(depth);
      case 7: return entryOrObject();
      default: return array(depth);
    }
  }

private:
  uint32_t pick(uint32_t n) { return uint32_t(rng_() % n); }

  KelData integer() {
    // Both sides of plus and minus 2^29, and the two limits of a 32-bit int.
    static const int64_t edges[] = {0, 1, -1, 536870911, -536870912, 536870912, -536870913,
                                    2147483647, -2147483647 - 1};
    if (pick(2)) return KvMakeIntData(int(int64_t(edges[pick(9)])));
    return KvMakeIntData(int(uint32_t(rng_())));
  }

  // Doubles that survive the writer's 16 significant digits: read from 15 digits.
  KelData number() {
    switch (pick(6)) {
      case 0: return KvMakeFloatData(NAN);
      case 1: return KvMakeFloatData(pick(2) ? INFINITY : -INFINITY);
      default: {
        // The quotient less 0.5 lies within half of zero, and the power runs from 10^-40 to 10^39.
        double d = (double(rng_()) / 18446744073709551616.0 - 0.5) * std::pow(10.0, int(pick(80)) - 40);
        char text[40];
        std::snprintf(text, sizeof text, "%.15g", d);
        return KvMakeFloatData(std::strtod(text, nullptr));
      }
    }
  }

  // Every byte but NUL, with newlines and backslashes common enough to matter.
  KelData string() {
    std::string s(pick(40), ' ');
    for (char& c : s) {
      uint32_t r = pick(10);
      // One character in ten is a newline and one a backslash; the rest are drawn from 1 to 255.
      c = r == 0 ? '\n' : r == 1 ? '\\' : char(1 + pick(255));
    }
    return KvMakeStrData(int(s.size()), s.c_str());
  }

  KelData binary() {
    // Sizes just below, at and above 60 and 120, besides the empty block.
    static const int sizes[] = {0, 1, 59, 60, 61, 119, 120, 121, 300};
    int n = pick(2) ? sizes[pick(9)] : int(pick(500));
    KelData b = KvMakeBinaryData(n, nullptr);
    for (int i = 0; i < n; ++i) KvBinaryBytesPtr(b)[i] = (unsigned char)rng_();
    return b;
  }

  KelData array(int depth) {
    int n = int(pick(depth > 5 ? 2 : 7));
    KelData a = KvMakeArray(n);
    for (int i = 0; i < n; ++i) KvArrayDataAddr(a)[i] = value(depth + 1);
    return a;
  }

  KelData entryOrObject() {
    static const char* names[] = {"Root", "Shape", "Box", "Label"};
    if (pick(2)) return KelHostEntry(std::string(names[pick(4)]) + "$");
    // A chain begins at Root and takes one to four names: a pick of 2 gives Root, Shape, Box.
    std::vector<std::string> chain(names, names + 1 + pick(4));
    return KelHostMakeObject(chain);
  }

  std::mt19937_64 rng_;
  bool hostKinds_;
};

// Structural equality, entry blocks by identity and objects by class chain.
inline bool KelSame(KelData a, KelData b) {
  // One entry block is enough to decide by identity, so an entry block never equals any other
  // kind.
  if (KvTypeCode(a) == KV_TYPE_ENTRY || KvTypeCode(b) == KV_TYPE_ENTRY) return a == b;
  if (KvIsObject(a) || KvIsObject(b))
    return KvIsObject(a) && KvIsObject(b) && KelHostClassChain(a) == KelHostClassChain(b);
  if (KvIsArray(a) && KvIsArray(b)) {
    if (KvArraySize(a) != KvArraySize(b)) return false;
    // Elements are compared with this function and not KvDataEqual, because they may be entry
    // blocks or objects too.
    for (int i = 0; i < KvArraySize(a); ++i)
      if (!KelSame(KvArrayElement(a, i), KvArrayElement(b, i))) return false;
    return true;
  }
  return KvDataEqual(a, b);
}
