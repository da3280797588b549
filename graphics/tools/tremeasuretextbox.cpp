// A text box laid out again to a new line-width limit: the text is read back into an
// edit record with the limit set and the box takes the new layout and measure.
#include "cvt_text.h"
#include "gedoc.h"
#include "getextedit.h"
#include "kvtext.h"

void tRemeasureTextbox(GE* ge, int, int, int, int32_t widthLimit, thing* box) {
  if (!box || (box->kind != TEXTBOX && box->kind != STXTBOX) || !box->data) return;
  static_cast<TextboxData*>(box->data)->fieldWidth = widthLimit;
  Kvtext text{};
  tInitTextEdit(ge, box, &text, 1, 0);
  kvtSetFieldWidth(&text, widthLimit);
  snapshotTextEdit(ge, &text, box, 0);
  dkvtext(&text);
  calcExtents(ge, box);
}
