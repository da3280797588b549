// A drawing made by the codec's constructors in a document of its own and given back
// as the text grWrite writes for it; the document is released.
#pragma once

#include <string>

#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"

template <typename Build>
std::string kgDrawingText(Build build) {
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  build(&ge, &st);
  uint8_t* buffer = nullptr;
  int length = 0;
  std::string text;
  if (grWrite(&ge, &st, &buffer, &length) == 0) text.assign(reinterpret_cast<char*>(buffer), size_t(length));
  gfree(&ge, buffer);
  mlCleanupCvt(&ge, &st);
  mlFreeDocument(&ge);
  return text;
}
