// A floating region's ghost on a drawable: the region's look carried over the window
// while what lies under it is kept and put back as it moves on.
#pragma once

#include <cstdint>

// The ghost's descriptor: the host's handle (0 until started), an auxiliary word, a
// word left as it is, the region's width and height in pixels, the clip rectangle
// (x, y, width, height), and the position and size last drawn.
struct KvGhost {
  int32_t handle, aux, spare, width, height, clipX, clipY, clipW, clipH, x, y, w, h;
};

// Kind 0 starts the ghost at (x, y): the first start takes the region's look from
// what the drawable shows there; every start saves what lies under and draws the
// look, within the clip. Kind 1 puts back what was under, saves and draws at (x, y).
// Kind 2 puts back what was under and forgets the ghost (handle 0).
void KvMoveRegion(void* drawable, int kind, KvGhost* ghost, int x, int y);
