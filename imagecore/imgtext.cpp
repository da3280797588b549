// The switch to the SE stream, the sink that takes the glyph images of a text drawn
// at the time, and the log of what was handed over.
#include "imgtext.h"

#include <cstring>

int TmAmSE = 0;
FillTextCall fillTextLog[kImgTextLogSize];
int fillTextLogCount = 0;

void imgTextLogClear() {
  fillTextLogCount = 0;
}

ImgTextSink imgTextSink{};
