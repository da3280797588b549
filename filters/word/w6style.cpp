// The style section of the converted document: the colour table, one style bead
// per used Word style (after its base), and the footnote separator glossaries.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvtaskmem.h"
#include "w6attr.h"
#include "w6chp.h"
#include "w6global.h"
#include "w6pap.h"
#include "w6series.h"
#include "w6write.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "xlt.h"

namespace {

typedef void (*OleLogFunc)(const char* line);
typedef void (*OleKvLangFunc)(int* lang);

void logLine(const char* text) { W6Log(text); }

const char* const kBuiltinNames[] = {
    "Normal", "Heading 1", "Heading 2", "Heading 3", "Heading 4", "Heading 5", "Heading 6", "Heading 7",
    "Heading 8", "Heading 9", "Index 1", "Index 2", "Index 3", "Index 4", "Index 5", "Index 6", "Index 7",
    "Index 8", "Index 9", "TOC 1", "TOC 2", "TOC 3", "TOC 4", "TOC 5", "TOC 6", "TOC 7 ", "TOC 8", "TOC 9",
    "Normal Indent", "Footnote Text", "Annotation Text", "Header", "Footer", "Index Heading", "Caption",
    "Table of Figures", "Envelope Address", "Envelope Return", "Footnote Reference", "Annotation Reference",
    "Line Number", "Page Number", "Endnote Reference", "Endnote Text", "Table of Authorities", "Macro Text",
    "TOA Heading", "List", "List Bullet", "List Number", "List 2", "List 3", "List 4", "List 5", "List Bullet 2",
    "List Bullet 3", "List Bullet 4", "List Bullet 5", "List Number 2", "List Number 3", "List Number 4",
    "List Number 5", "Title", "Closing", "Signature", "Default Paragraph Font", "Body Text", "Body Text Indent",
    "List Continue", "List Continue 2", "List Continue 3", "List Continue 4", "List Continue 5", "Message Header",
    "Subtitle", "Salutation", "Date", "Body Text First Indent", "Body Text First Indent 2", "Note Heading",
    "Body Text 2", "Body Text 3", "Body Text Indent 2", "Body Text Indent 3", "Block Text", "Hyperlink",
    "Followed Hyperlink", "Strong", "Emphasis", "Document Map", "Plain Text"};
constexpr int kBuiltinCount = static_cast<int>(sizeof kBuiltinNames / sizeof kBuiltinNames[0]);
static_assert(kBuiltinCount == 91);

// Where a style bead goes: at the first colour bead, so that the styles stand
// before the colours in the order they were converted.
int firstColourSlot(FilterGlobal* g) {
  WPX* wp = g->doc;
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i] && wp->beads[i]->beadClass == ED_COLOR) return i;
  return wp->numBeads;
}

bool hasBase(const W6Style& s) { return s.istdBase != W6_ISTD_NIL && s.istdBase != W6_ISTD_NIL2; }

void sortSty(FilterGlobal* g, int i, std::vector<char>& placed, std::vector<int>& order, int depth) {
  const W6Style& s = g->styles[static_cast<size_t>(i)];
  if (hasBase(s) && s.istdBase < g->cstd && s.istdBase != i && !placed[s.istdBase] && depth < g->cstd)
    sortSty(g, s.istdBase, placed, order, depth + 1);
  if (placed[static_cast<size_t>(i)]) return;
  placed[static_cast<size_t>(i)] = 1;
  *std::find(order.begin(), order.end(), -1) = i;
}

EdBead* textLine(FilterGlobal* g, const char* text) {
  return AddBeadP(g, EDBeadAllocText(g->doc, text));
}

}  // namespace

const char* NextRealStyleName(FilterGlobal* g, int sti) {
  if (sti < 0 || sti >= kBuiltinCount) return nullptr;
  return WpStyleName(g->doc, kBuiltinNames[sti]);
}

int GetDefaultFontSize() { return 10; }

int UseUSStyleNames(FilterGlobal*) {
  int lang = 0;
  if (OFEXPORT_OleGetKvLang) reinterpret_cast<OleKvLangFunc>(OFEXPORT_OleGetKvLang)(&lang);
  if (lang == 1) return 1;
  logLine("Using local style name");
  return 0;
}

void OutColorTable(FilterGlobal* g) {
  WPX* wp = g->doc;
  TaskFree(wp->task, wp->colorTable);
  wp->colorTable = nullptr;
  wp->numColors = 0;
  for (const W6Colour& c : g->colours) {
    auto* bead = static_cast<EdColorBead*>(AddBeadType(g, ED_COLOR));
    const int cy = 255 - c.red, mg = 255 - c.green, ye = 255 - c.blue;
    const int k = std::min({cy, mg, ye});
    bead->def = WpColorDef{WpColorName(wp, c.name.c_str()), cy - k, mg - k, ye - k, k};
  }
}

std::vector<int> SortStyleSheet(FilterGlobal* g) {
  std::vector<int> order(g->cstd, -1);
  std::vector<char> placed(g->cstd, 0);
  for (int i = 0; i < g->cstd; ++i)
    if (g->styles[static_cast<size_t>(i)].present && g->styles[static_cast<size_t>(i)].sgc == 1 && !placed[i])
      sortSty(g, i, placed, order, 0);
  return order;
}

void OutStyle(FilterGlobal* g, int istd, bool usNames) {
  if (istd < 0 || istd >= g->cstd) W6Error(g, "OutStyle: stcp out of bounds");
  W6Style& s = g->styles[static_cast<size_t>(istd)];
  if (!s.present || s.name.empty()) return;
  int limit;
  switch (GetWordVersion(g)) {
    case 0:
    case 1: limit = 75; break;
    case 2: limit = 91; break;
    default: W6Error(g, "Can't determine version in OutStyle");
  }
  if (s.istdBase == istd) return;
  WPX* wp = g->doc;
  auto* bead = static_cast<EdStyleBead*>(EDBeadAlloc(wp, ED_STYLE));
  WpStyleRec* r = bead->attrs;
  const bool root = !hasBase(s);
  const W6Style* base = !root && s.istdBase < g->cstd ? &g->styles[s.istdBase] : nullptr;
  if (root) {
    r->text.textMask = 0xFFFFu;
    r->para.paraMask = 0xFFFFFFFFu;
    r->text.v.color = WpGetColor(g, 1);
    r->para.v.paraFlags |= WP_PF_INDENTTOLEVEL;
    r->para.v.level = static_cast<int16_t>(getLSTLevel(g, istd));
    r->text.v.size = static_cast<int16_t>(GetDefaultFontSize());
    r->text.v.face = WpFontName(wp, XLT("Times"));
    r->text.v.textFlags |= WP_TF_HYPHENATE;
  } else {
    r->text.textMask = 0;
    r->para.paraMask = 0;
  }
  s.beadIndex = firstColourSlot(g);
  if (base && base->beadIndex)
    if (EdBead* b = GetBeadP(g, base->beadIndex); b && b->beadClass == ED_STYLE)
      r->parentName = static_cast<EdStyleBead*>(b)->attrs->styleName;
  r->styleName = s.sti < limit && usNames ? NextRealStyleName(g, s.sti) : WpStyleName(wp, s.name.c_str());
  // The next style: by its built-in name, its stored name, or the built-in name
  // of the number itself; a number outside every table names none.
  const W6Style* next = s.istdNext < g->cstd ? &g->styles[s.istdNext] : nullptr;
  if (next && next->present && next->sti < limit && usNames)
    r->nextStyleName = NextRealStyleName(g, next->sti);
  else if (next && next->present && !next->name.empty())
    r->nextStyleName = WpStyleName(wp, next->name.c_str());
  else
    r->nextStyleName = NextRealStyleName(g, s.istdNext);
  if (s.sgc == 1) {
    const CHP* baseChp = base ? &base->resolved : nullptr;
    CHP own;
    W6ConstructChp(g, &own, s.hasChpx ? &s.chpx : nullptr, nullptr, baseChp);
    if (s.hasChpx) OutTextAttr(g, &own, nullptr, &r->text);
    MergeChp(baseChp, &own, &s.resolved);
    if (s.hasPapx) {
      OutParaAttr(g, nullptr, &s.papx, nullptr, &r);
      bead->attrs = r;
    }
  }
  // The glossary: a Word 6/95 style's own numbering, or the Word 97 list the style
  // is linked to.
  bool ownNumbering = false;
  if (GetWordVersion(g) < 2 && s.sgc == 1 && s.hasPapx) {
    PAP pap;
    W6ConstructPap(g, &pap, &s.papx, nullptr);
    if (papSet(pap, PAPM_ANLD)) {
      W6SetAutoNumP(g, pap.anld);
      ownNumbering = true;
      if (istd < 256) g->anldStyleMap[static_cast<size_t>(istd)] = 1;
    }
  }
  if (ownNumbering) {
    r->glossaryName = WpGlossaryName(wp, r->styleName);
  } else {
    for (const LstStyleMap& m : g->lstStyleMaps)
      if (m.istd == istd) {
        if (m.list < g->lsts.size() && !g->lsts[m.list].name.empty())
          r->glossaryName = WpGlossaryName(wp, g->lsts[m.list].name.c_str());
        break;
      }
  }
  InsertBeadP(g, s.beadIndex, bead);
  if (ownNumbering) OutANLDSeriesGlossary(g, r->styleName);
}

void OutGlossaries(FilterGlobal* g) {
  if (!g->fib.ccpFtn) return;
  const std::pair<const char*, int> bars[] = {{"footnoteBar", 25}, {"footnoteContBar", 50}, {"footnoteBarEndDoc", 25}};
  for (const auto& [name, n] : bars) {
    auto* start = static_cast<EdGlossaryStartBead*>(AddBeadType(g, ED_GLOSSARY_START));
    std::strncpy(start->name, name, sizeof start->name - 1);
    start->live = 1;
    textLine(g, std::string(static_cast<size_t>(n), '_').c_str());
    auto* para = static_cast<EdParagraphBead*>(AddBeadType(g, ED_PARAGRAPH));
    para->attrs->para.v.postParaSpacing = 100;
    para->attrs->para.paraMask |= WP_PM_POSTSPACING;
    AddBeadType(g, ED_GLOSSARY_END);
  }
}

void OutStyleSheet(FilterGlobal* g) {
  AddBeadType(g, ED_STYLE_START);
  OutColorTable(g);
  logLine("Writing list series and glossaries");
  const bool usNames = UseUSStyleNames(g) == 1;
  logLine(usNames ? "Using US based style names" : "Using stored style names");
  OutLSTBeads(g);
  OutFLDListBeads(g);
  OutFootnoteSeries(g);
  for (int istd : SortStyleSheet(g))
    if (istd >= 0) OutStyle(g, istd, usNames);
  // A Dedir document has at least one style: a style sheet without a usable style
  // gives the root style its defaults.
  if (!std::any_of(g->styles.begin(), g->styles.end(), [](const W6Style& s) { return s.beadIndex != 0; })) {
    auto* style = static_cast<EdStyleBead*>(EDBeadAlloc(g->doc, ED_STYLE));
    WpStyleRec* r = style->attrs;
    r->styleName = WpStyleName(g->doc, XLT2("WP Style name", "Normal"));
    r->text.v.color = WpGetColor(g, 1);
    r->text.v.size = 12;
    r->text.v.face = WpFontName(g->doc, XLT("Times"));
    r->text.textMask = 0xFFFFu;
    r->para.paraMask = 0xFFFFFFFFu;
    r->para.v.paraFlags = WP_PF_INDENTTOLEVEL;
    InsertBeadP(g, firstColourSlot(g), style);
  }
  OutSEQSeries(g);
  OutGlossaries(g);
  AddBeadType(g, ED_STYLE_END);
}
