// The process-wide name tables (eight kinds, one stored copy per distinct name,
// never freed) and the lookups of named document parts. Names in attribute records
// are these pointers, so records compare by bytes and lookups compare by pointer.
// The suite's internal character form is the multibyte form in this single-byte
// build, so the wide-name entry points take their names as they are.
#include "wpnames.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "fmrefs.h"
#include "kvbytes.h"
#include "ofruntime.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wphost.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpstyle.h"

namespace {

struct NameNode {
  NameNode* next;
  char* text;
};

enum NameKind { kStyle, kGlossary, kLink, kColor, kDocVar, kTag, kEqn, kFont, kKinds };

NameNode** gTables[kKinds];

// The stored copies handed out last, by kind. Most names asked for are the stored
// copies themselves, taken from attribute records (a style chain is walked for
// every paragraph laid out); since stored copies are never freed, a name at the
// address of one is that one, and needs no hashing.
constexpr int kRecent = 4;
const char* gRecent[kKinds][kRecent];
int gRecentNext[kKinds];

const char* intern(WPX* wp, NameKind kind, const char* name) {
  if (!name) return nullptr;
  for (const char* r : gRecent[kind])
    if (r == name) return name;
  if (!gTables[kind])
    gTables[kind] = static_cast<NameNode**>(KvTaskPoolCallocate(0, 1010 * sizeof(NameNode*)));
  NameNode*& head = gTables[kind][WpStrHashVal(wp, name)];
  const char* stored = nullptr;
  for (NameNode* n = head; n && !stored; n = n->next)
    if (std::strcmp(n->text, name) == 0) stored = n->text;
  if (!stored) {
    size_t len = std::strlen(name) + 1;
    auto* node = static_cast<NameNode*>(KvTaskPoolAllocate(0, sizeof(NameNode)));
    node->text = static_cast<char*>(KvTaskPoolAllocate(0, len));
    std::memcpy(node->text, name, len);
    node->next = head;
    head = node;
    stored = node->text;
  }
  gRecent[kind][gRecentNext[kind]] = stored;
  gRecentNext[kind] = (gRecentNext[kind] + 1) % kRecent;
  return stored;
}

bool empty(const char* s) { return !s || !*s; }

// The next bead of a class after a bead, up to the last bead.
int nextOfClass(WPX* wp, int after, int beadClass) {
  return EdTrySearchForBeadType(wp, after + 1, beadClass, 0);
}

bool bodyNamed(WPX* wp, int s, const char* name, int startClass) {
  return s > 0 && s < wp->numBeads && WpClassOf(wp, s) == startClass &&
         std::strcmp(WpBead<EdNamedStartBead>(wp, s)->name, name) == 0;
}

// Where each note body and header or footer was found last, by kind and name: the
// layout asks for a page's header's, footer's and notes' bodies each time it checks
// or lays out the page, and a walk over the bodies before one costs as many steps
// as the document has notes. Any instance's find may answer: it is taken only
// while the bead there is still a body of its name.
std::unordered_map<std::string, int32_t>& bodiesFound(int startClass) {
  static std::unordered_map<std::string, int32_t> found[2];
  return found[startClass == ED_FOOTNOTE_START ? 0 : 1];
}

// Footnote bodies and header/footer flows follow the main flow: the bodies of one
// kind, each found after the previous one's END bead (bodies of one kind have names
// of their own).
int findBodyByName(WPX* wp, const char* name, int startClass) {
  auto& found = bodiesFound(startClass);
  if (const auto at = found.find(name); at != found.end() && bodyNamed(wp, at->second, name, startClass))
    return at->second;
  int from = EdSearchBackForBeadType(wp, wp->numBeads - 1, ED_FLOW_END);
  for (int s = from ? nextOfClass(wp, from, startClass) : 0; s;) {
    if (std::strcmp(WpBead<EdNamedStartBead>(wp, s)->name, name) == 0) {
      found[name] = s;
      return s;
    }
    int e = EdSearchForBeadType(wp, s, startClass + 1);
    s = e ? nextOfClass(wp, e, startClass) : 0;
  }
  return 0;
}

const char* beadName(WPX* wp, int i) {
  EdBead* b = wp->beads[i];
  switch (b->beadClass) {
    case ED_STYLE:
      return static_cast<EdStyleBead*>(b)->attrs->styleName;
    case ED_SERIES:
      return static_cast<EdSeriesBead*>(b)->name;
    case ED_GLOSSARY_START:
      return static_cast<EdGlossaryStartBead*>(b)->name;
    case ED_BITMAP:
      return static_cast<EdBitmapBead*>(b)->name;
    case ED_OBJECT:
      return static_cast<EdObjectBead*>(b)->name;
    case ED_DOCVAR:
      return static_cast<EdDocVarBead*>(b)->name;
    case ED_GRAPHICS:
      return static_cast<EdGraphicsBead*>(b)->name;
    case ED_FOOTNOTE_START:
    case ED_HDRFTR_START:
      return static_cast<EdNamedStartBead*>(b)->name;
    case ED_MARKER:
      return static_cast<EdMarkerBead*>(b)->name;
    default:
      return nullptr;
  }
}

}  // namespace

const char* WpStyleName(WPX* wp, const char* n) { return intern(wp, kStyle, n); }
const char* WpGlossaryName(WPX* wp, const char* n) { return intern(wp, kGlossary, n); }
const char* WpLinkName(WPX* wp, const char* n) { return intern(wp, kLink, n); }
const char* WpColorName(WPX* wp, const char* n) { return intern(wp, kColor, n); }
const char* WpDocVarName(WPX* wp, const char* n) { return intern(wp, kDocVar, n); }
const char* WpTagName(WPX* wp, const char* n) { return empty(n) ? nullptr : intern(wp, kTag, n); }
const char* EqnHashName(WPX* wp, const char* n) { return intern(wp, kEqn, n); }
const char* WpFontName(WPX* wp, const char* n) { return intern(wp, kFont, n); }

int EdSeeIfStyleExists(WPX* wp, const char* name) {
  if (empty(name)) return 0;
  return WpGetStyleInfo(wp, WpStyleName(wp, name))->styleBead;
}

int EdSeeIfWideStyleExists(WPX* wp, const char* name) { return EdSeeIfStyleExists(wp, name); }

int EdFindStyleByName(WPX* wp, const char* name) {
  if (empty(name)) return 0;
  if (int s = EdSeeIfStyleExists(wp, name)) return s;
  return WpGetTopStyleBead(wp);
}

int EdFindGlossaryByName(WPX* wp, const char* name) {
  if (!name) return 0;
  int e = EdSearchForBeadType(wp, 1, ED_STYLE_END);
  if (!e) return 0;
  for (int g = EdTrySearchForBeadType(wp, 1, ED_GLOSSARY_START, e); g;
       g = g + 1 <= e ? EdTrySearchForBeadType(wp, g + 1, ED_GLOSSARY_START, e) : 0)
    if (std::strcmp(WpBead<EdGlossaryStartBead>(wp, g)->name, name) == 0) return g;
  return 0;
}

int WpGetGlossaryInfo(WPX* wp, const char* name, uint32_t* live) {
  int g = EdFindGlossaryByName(wp, name);
  if (!g) return 0;
  *live = WpBead<EdGlossaryStartBead>(wp, g)->live;
  return 1;
}

const char** WpGlossaryRefsInRange(WPX* wp, WpRange r) {
  int n = 0;
  auto** list = static_cast<const char**>(TaskCalloc(wp->task, 1, sizeof(char*)));
  for (int i = r.start.bead < 1 ? 1 : r.start.bead; i < r.end.bead && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, i);
    if (f->fieldType != 9 || !f->blockName) continue;
    bool seen = false;
    for (int k = 0; k < n && !seen; ++k) seen = list[k] == f->blockName;
    if (seen) continue;
    list = static_cast<const char**>(TaskRealloc(wp->task, list, size_t(n + 2) * sizeof(char*)));
    list[n++] = f->blockName;
    list[n] = nullptr;
  }
  return list;
}

int EdFindFootnoteByName(WPX* wp, const char* name) {
  return empty(name) ? 0 : findBodyByName(wp, name, ED_FOOTNOTE_START);
}

int WpFindHdrFtrByName(WPX* wp, const char* name) {
  if (empty(name) || std::strncmp(name, "_KV_HF_", 7) != 0) return 0;
  return findBodyByName(wp, name, ED_HDRFTR_START);
}

int EdFindDocVar(WPX* wp, const char* name) {
  if (!name) return 0;
  int s = EdTrySearchBackForBeadType(wp, wp->numBeads - 1, ED_DOCVARS_START, wp->flowEnd);
  if (!s) return 0;
  const char* interned = WpDocVarName(wp, name);
  for (int i = s + 1; i < wp->numBeads && WpClassOf(wp, i) != ED_DOCVARS_END; ++i)
    if (WpClassOf(wp, i) == ED_DOCVAR && WpBead<EdDocVarBead>(wp, i)->name == interned) return i;
  return 0;
}

int EdFindDocWVar(WPX* wp, const char* name) { return EdFindDocVar(wp, name); }

KelData WpDocVarBeadValue(EdDocVarBead* d) {
  // The stored value begins with its own 4-byte length word; a value too short to
  // hold one, or one whose length word announces more than the bead holds, is no
  // value (the decoder would read past the bead).
  if (d->valueLen < 4) return 0;
  KvByteReader in(EdBeadData(d), d->valueLen);
  if (in.be32() > d->valueLen - 4) return 0;
  return KvMemRead(EdBeadData(d));
}

KelData WpGetDocVarCommon(WPX* wp, const char* name, uint32_t* word) {
  int v = EdFindDocVar(wp, name);
  if (!v) return 0;
  auto* d = WpBead<EdDocVarBead>(wp, v);
  if (word) *word = d->fieldWatch;
  return WpDocVarBeadValue(d);
}

KelData WpGetDocVar(WPX* wp, const char* name) { return WpGetDocVarCommon(wp, name, nullptr); }
KelData WpGetDocWVar(WPX* wp, const char* name) { return WpGetDocVarCommon(wp, name, nullptr); }

int WpGetDocVarInt(WPX* wp, const char* name) {
  KelData v = WpGetDocVar(wp, name);
  if (!v) return 0;
  int n = KvIntFromDataPtr(v);
  WpFreeDocVar(wp, v);
  return n;
}

void WpFreeDocVar(WPX*, KelData value) { KvFreeData(value); }

int WpTypeBeadFromMbName(WPX* wp, const char* name, int beadClass) {
  if (empty(name)) return 0;
  int from, to;
  switch (beadClass) {
    case ED_STYLE:
    case ED_SERIES:
    case ED_GLOSSARY_START:
      from = 1;
      to = wp->flowStart - 1;
      break;
    case ED_BITMAP:
    case ED_OBJECT:
    case ED_DOCVAR:
    case ED_GRAPHICS:
    case ED_FOOTNOTE_START:
    case ED_HDRFTR_START:
      from = wp->flowEnd + 1;
      to = wp->numBeads - 1;
      break;
    case ED_MARKER:
      from = 1;
      to = wp->numBeads - 1;
      break;
    default:
      return 0;
  }
  if (to > wp->numBeads - 1) to = wp->numBeads - 1;
  for (int i = from < 1 ? 1 : from; i <= to; ++i) {
    if (WpClassOf(wp, i) != beadClass) continue;
    const char* n = beadName(wp, i);
    if (n && std::strcmp(n, name) == 0) return i;
  }
  return 0;
}

int WpObjectBeadFromMbName(WPX* wp, const char* n) { return WpTypeBeadFromMbName(wp, n, ED_OBJECT); }
int WpObjectBeadFromWideName(WPX* wp, const char* n) { return WpObjectBeadFromMbName(wp, n); }
int WpGraphicsBeadFromMbName(WPX* wp, const char* n) {
  return WpTypeBeadFromMbName(wp, n, ED_GRAPHICS);
}
int WpGraphicsBeadFromWideName(WPX* wp, const char* n) { return WpGraphicsBeadFromMbName(wp, n); }

int WpGenerateNewObjectName(WPX* wp, char* buffer, size_t size) {
  ++wp->objectNameCounter;
  int n = std::snprintf(buffer, size, "%s%u", "object", wp->objectNameCounter);
  return n < 0 ? 0 : n;
}

void EdGenerateHdrFtrName(WPX* wp, char* buffer) {
  if (!buffer) return;
  ++wp->lastHdrFtrNum;
  std::snprintf(buffer, 32, "_KV_HF_%d", int(wp->lastHdrFtrNum));
}

WpColorDef* WpGetColorFromName(WPX* wp, const char* name) {
  if (!name) return nullptr;
  const char* interned = WpColorName(wp, name);
  if (!wp->colorTable) {
    int c = EdFindColorBead(wp, interned);
    return c ? &WpBead<EdColorBead>(wp, c)->def : nullptr;
  }
  for (int i = 0; i < wp->numColors; ++i)
    if (wp->colorTable[i].name == interned) return &wp->colorTable[i];
  return nullptr;
}

int EdFindColorBead(WPX* wp, const char* name) {
  if (empty(name)) return 0;
  if (name == wp->colorMemoName) return wp->colorMemoBead;
  int found = 0;
  for (int i = 2; i < wp->numBeads; ++i) {
    i = EdGenericSearchForBeadType(wp, i, ED_COLOR, wp->beads, 0, ED_STYLE_END);
    if (!i) break;
    if (WpBead<EdColorBead>(wp, i)->def.name == name) {
      found = i;
      break;
    }
  }
  wp->colorMemoName = name;
  wp->colorMemoBead = found;
  return found;
}

void WpFreeNodeList(WPX* wp, void*& head) {
  for (void* node = head; node;) {
    void* next = *static_cast<void**>(node);
    TaskFree(wp->task, node);
    node = next;
  }
  head = nullptr;
}

void WpClearTableBeadsCache(WPX* wp) { WpFreeNodeList(wp, wp->tableBeadsCache); }

void WpClearCaches(WPX* wp) {
  WpClearStyleCache(wp);
  WpClearSectionCache(wp);
  WpClearTableBeadsCache(wp);
  FmClearHeadingRowInfoCache(wp);
}
