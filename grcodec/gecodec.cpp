// The codec's one entry, as the host calls it on a file record: direction 1 saves the
// document, any other opens the text the record holds.
#include "gecodec.h"

int GCthimble(GE* ge, GeFileRec* rec, int direction, int, int) {
  return direction == 1 ? GESaveRecord(ge, rec) : GEOpenRecord(ge, rec);
}
