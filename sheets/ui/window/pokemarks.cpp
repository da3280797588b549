/*
 * Fetches the marks' text into a local buffer for the dialogs.
 */
#include "pokemarks.h"

#include "marks.h"

void ssPokeMarks(SSX* ctx) {
  char text[1100] = "";
  DspRstMarked(ctx, 1, 0, text, sizeof text - 1);
  ssPokeDialogs(ctx, 10301, text);
}
