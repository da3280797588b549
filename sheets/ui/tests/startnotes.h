// A stand-in for "ss_start_inset_obj$" that keeps the texts it was given (the macro,
// the document type, the file, the folder and the window title) and answers 7, for
// the object-opening tests.
#pragma once

#include <string>
#include <vector>

#include "kvbuiltins.h"
#include "kvvalue.h"

namespace startnotes {

inline std::vector<std::string> gStart;
inline KelData noteStart(KelData args) {
  gStart.clear();
  for (int i = 0; i < 5; ++i) {
    const char* t = KvStrPtrFromArray(args, i);
    gStart.push_back(t ? t : "");
  }
  return KvMakeIntData(7);
}
inline constexpr KelBuiltin kStartNatives[] = {{"ss_start_inset_obj$", noteStart}};

}  // namespace startnotes
