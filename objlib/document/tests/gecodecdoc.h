// Documents through the graphics codec in memory: the text grWrite makes of a
// graphic, and a new graphic read from such a text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cvtstate.h"
#include "gedoc.h"
#include "geshell.h"
#include "kgwrite.h"
#include "mlread.h"

inline std::string geWritten(GE* ge) {
  CvtState st;
  mlInit(ge, &st);
  uint8_t* out = nullptr;
  int n = 0;
  EXPECT_EQ(grWrite(ge, &st, &out, &n), 0);
  std::string text(reinterpret_cast<const char*>(out), size_t(n));
  gfree(ge, out);
  st.outStart = st.outPos = st.outEnd = nullptr;
  mlCleanupCvt(ge, &st);
  return text;
}

// Into ge when given, else into a new window-less graphic (freed by the caller).
inline GE* geReadBack(const std::string& text, GE* ge = nullptr) {
  if (!ge) ge = grMainInit(0, 1, 2);
  CvtState st;
  mlInit(ge, &st);
  st.fileName = nullptr;
  st.inSize = int(text.size());
  EXPECT_EQ(grRead(ge, &st, text.c_str(), 0), 0);
  mlCleanupCvt(ge, &st);
  return ge;
}
