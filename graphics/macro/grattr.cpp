#include "grattr.h"

#include "gedoc.h"
#include "grattrkel.h"
#include "grgfx.h"

// The vertical alignment and the three trailing fields travel only with whole records.
void copyAttribute(GE*, const ThingAttr* from, ThingAttr* to) {
  if (!from || !to) return;
  for (int k = 0; k <= TA_MARGIN0 + 3; k++)
    if (k != TA_VER_JUST && taIsSet(*from, k)) taSet(*to, k, from->w[k]);
}

void setCurrentAttribute(GE* ge, thing* t, const ThingAttr* attr) {
  if (!t || !attr) return;
  if (t->kind == GROUP && !(t->flags[1] & F1_TOP_ATTR)) {
    // Marked members take it alone; otherwise every member does.
    if (setCurrentChildAttribute(ge, t, attr) > 0) return;
    if (GroupData* g = geMembers(t))
      for (int i = 0; i < g->count; i++) setCurrentAttribute(ge, g->members[i], attr);
    return;
  }
  if (TemplateData* td = gePlaceholder(t)) {
    setCurrentAttribute(ge, td->part, attr);
    // A master's placeholder text carries the presentation's text styles.
    setCurrentTemplateAttr(ge, t, td->part);
    return;
  }
  copyAttribute(ge, attr, &t->attr);
  if (t->kind == TEXTBOX && t->data) {
    const auto* box = static_cast<TextboxData*>(t->data);
    for (int i = 0; i < box->childCount; i++)
      if (box->children[i]) copyAttribute(ge, attr, &box->children[i]->attr);
  }
}

int compareAttributes(GE*, const ThingAttr* attr, const thing* t) { return attr && t && taCarries(*attr, t->attr); }
