// Clearing the flags of a thing and of everything it holds.
#include "geshapeedit.h"

#include "gedoc.h"

void clearFlags(GE* ge, thing* t) {
  if (!t) return;
  for (uint8_t& f : t->flags) f = 0;
  if (GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) clearFlags(ge, g->members[i]);
  if (TemplateData* td = gePlaceholder(t)) clearFlags(ge, td->part);
}
