// The text look-ups over the current page's paint list (a text child's parent and a
// templated part's placeholder sit at the same paint-list index as the child), the
// system-error message, and the device line width.
#include "cvtedit.h"

#include <cstdlib>

#include "gedoc.h"
#include "gehooks.h"

namespace {

thing* memberAtOwnIndex(GE* ge, thing* t) {
  thing* list = ge->paintList;
  if (!list || !list->data) return nullptr;
  const auto* g = static_cast<const GroupData*>(list->data);
  const int i = objIndex(ge, t);
  return i < g->count ? g->members[i] : nullptr;
}

}  // namespace

// Only the editor's text tool marks a text child, so a program without it finds none.
thing* tGetTextParent(GE* ge, thing* t) {
  if (!t || !(t->flags[3] & F3_TEXT_CHILD)) return nullptr;
  return memberAtOwnIndex(ge, t);
}

thing* tGetTextTemplate(GE* ge, thing* t) { return geHooks().tGetTextTemplate(ge, t); }

thing* geTemplateInPaintList(GE* ge, thing* t) {
  if (!t || !(t->flags[1] & F1_TEMPLATED)) return nullptr;
  return memberAtOwnIndex(ge, t);
}

// The message line is the window's: a document without one shows nothing.
void postSysErr(GE* ge, char* message) {
  textMsg(ge, message);
  std::free(message);
}

int rez_line(GE* ge, int width) { return geHooks().rez_line(ge, width); }

int geZoomedLineWidth(GE* ge, int width) {
  // Taken as unsigned, so a negative width is scaled too. The factor is the document's
  // resolution ("REZ"); one that is not positive leaves the width as it is.
  if (unsigned(width) <= 1u) return width;
  const int32_t factor = ge->cvt.rezX;
  if (factor == 1000 || factor <= 0) return width;
  return int((int64_t(width) - 1) * factor / 1000);
}
