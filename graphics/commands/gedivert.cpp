// A document merged into one whose text is being edited gives its texts to that text:
// the characters of each text box of its paint list are typed in at the cursor, a
// line break between boxes.
#include "gecmds.h"

#include "cvtutl2.h"
#include "gedoc.h"
#include "getextedit.h"

namespace {

constexpr uint16_t kBreak = 10;

bool isTextBox(const thing* t) { return t && (t->kind == TEXTBOX || t->kind == STXTBOX) && t->data; }

}  // namespace

void geXferInDivertText(GE* target, GE* source) {
  if (!target->activeText || !source) return;
  const GroupData* g = geMembers(source->paintList);
  bool first = true;
  for (int i = 0; g && i < g->count; i++) {
    const thing* box = g->members[i];
    if (!isTextBox(box)) continue;
    if (!first) insertTextChar(target, kBreak);
    first = false;
    const auto* d = static_cast<const TextboxData*>(box->data);
    for (int l = 0; d->children && l < d->childCount; l++) {
      const thing* line = d->children[l];
      const auto* text = line && line->kind == TEXT ? static_cast<const TextData*>(line->data) : nullptr;
      for (int k = 0; text && text->chars && k < text->length; k++)
        if (text->chars[k]) insertTextChar(target, text->chars[k]);
    }
  }
}
