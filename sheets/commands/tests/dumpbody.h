// Test helper: a document's dump without its comment lines, which carry the time of
// writing; with renumber, formula numbers counted in order (a formula rewritten by a
// move is a new object of the same text).
#pragma once

#include <string>

#include "dumptext.h"

inline std::string dumpBody(SSX* ctx, bool renumber = false) {
  std::string text = keptDump(ctx), out;
  if (renumber) text = renumbered(text);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, 3, "** ") != 0) out.append(text, at, end - at);
    at = end;
  }
  return out;
}
