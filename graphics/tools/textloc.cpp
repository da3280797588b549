// The text location follows a new thing: typing next goes to its middle.
#include "gedoc.h"
#include "getextedit.h"

void textLoc(GE* ge, thing* t) {
  ge->textCursor[0] = int32_t((int64_t(t->extent.left) + t->extent.right) / 2);
  ge->textCursor[1] = int32_t((int64_t(t->extent.top) + t->extent.bottom) / 2);
}
