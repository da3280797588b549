// The converter's file readers under fuzzing: the input is written to a file of
// the process's own, read into a fresh document, and the document released.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "cvtpage.h"
#include "gedoc.h"
#include "gfxconv.h"

// then, when given, runs on the document the reader made without error.
inline int gfxFuzzRead(int (*reader)(GE*, GfxState*), const uint8_t* data, size_t size,
                       void (*then)(GE*, GfxState*) = nullptr) {
  static const std::string path = "/tmp/gfxfuzz-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  GE ge{};
  auto* in = new GfxState;
  mlInit(&ge, &in->cvt);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &in->cvt, &ge.defAttr);
  std::snprintf(in->fileName, sizeof in->fileName, "%s", path.c_str());
  in->cvt.fileName = in->fileName;
  in->cvt.xRes = in->cvt.yRes = -1;
  if (reader(&ge, in) == 0 && then) then(&ge, in);
  mlCleanupCvt(&ge, &in->cvt);
  mlFreeDocument(&ge);
  delete in;
  std::remove(path.c_str());
  return 0;
}
