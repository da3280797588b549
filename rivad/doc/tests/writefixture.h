// Beads that carry data, made for the writer's tests: a graphics bead or an object
// bead holding the given bytes.
#pragma once

#include <cstring>
#include <string>

#include "wpbead.h"

inline EdGraphicsBead* graphicsBead(WPX* wp, const char* name, const std::string& data) {
  auto* g = static_cast<EdGraphicsBead*>(EDBeadAlloc(wp, ED_GRAPHICS));
  std::strncpy(g->name, name, sizeof g->name - 1);
  g->dataLen = uint32_t(data.size());
  g = edNormalizeGraphicsBeadSize(wp, g);
  std::memcpy(EdBeadData(g), data.data(), data.size());
  return g;
}

inline EdObjectBead* objectBead(WPX* wp, const char* name, const std::string& data, bool binary) {
  auto* o = static_cast<EdObjectBead*>(EDBeadAlloc(wp, ED_OBJECT));
  std::strncpy(o->name, name, sizeof o->name - 1);
  o->isBinary = binary;
  o->dataLen = uint32_t(data.size());
  o = edNormalizeObjectBeadSize(wp, o);
  std::memcpy(EdBeadData(o), data.data(), data.size());
  return o;
}
