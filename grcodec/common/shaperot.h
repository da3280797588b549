// The rotation an Office-drawing shape read by the presentation filter still has to
// apply to its outline: the converters' transforms read it and clear it.
#pragma once

#include <cstdint>

constexpr uint32_t kRotationPending = 0x01;

struct ShapeRotation {
  uint32_t flags;  // kRotationPending: a rotation waits
  int32_t angle;   // whole degrees
};
