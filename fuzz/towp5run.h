// One run of the WordPerfect 5 writer, version 5.1, over a stream's bytes, as its
// skeleton would run it, with the writer's state reset before and after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kitrun.h"
#include "wp5.h"

inline void Towp5RunOver(const uint8_t* data, size_t size) {
  Owp5Reset();
  KitRunOver(data, size, [] {
    TransType = 'O';
    ArgC = 5;
    ArgV[4] = strdup("51");  // the skeleton's arguments are its own to free
    Owp5ReadInput();
  });
  Owp5Reset();
}
