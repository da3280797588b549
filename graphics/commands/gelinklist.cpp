// The document's list of linked files by number (1-based): pages take their sounds
// and charts their data from it. A link is removed only when nothing uses it.
#include "geudo.h"

#include <cstring>

#include "chartmerge.h"
#include "cvtutl2.h"
#include "gedoc.h"

const char* getNameFromLinkList(GE* ge, int index) {
  if (index < 0 || index >= ge->linkCount || !ge->links) return nullptr;
  return ge->links[index].name;
}

int verifyLinkName(GE* ge, const char* name) {
  if (!name || !*name) return 0;
  const size_t n = std::strlen(name) + 1;
  auto* copy = static_cast<char*>(gloc(ge, n));
  if (!copy) return 0;
  Link* l = geGrowTable(ge, ge->links, ge->linkCount);
  if (!l) {
    gfree(ge, copy);
    return 0;
  }
  std::memcpy(copy, name, n);
  l->name = copy;
  setUndo(ge, 0, 0);
  return ge->linkCount;
}

int checkPagesforLinks(GE* ge, int link) {
  for (int p = 0; p < ge->pageCount && ge->pages; p++)
    for (const MediaRef& m : ge->pages[p].media)
      if (((m.flags >> 1) & 3) == 1 && m.index == link) return 1;
  return 0;
}

int checkLinks(GE* ge, int link) {
  if (checkPagesforLinks(ge, link)) return 1;
  if (const int charts = checkChartforLinks(ge, link)) return charts;
  releaseTableEntry(ge, 1, link - 1);
  return 0;
}
