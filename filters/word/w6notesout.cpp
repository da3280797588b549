// Footnotes and endnotes as Dedir footnote fields with their bodies, and headers
// and footers as the named bodies the sections point to.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "w6attr.h"
#include "w6field.h"
#include "w6global.h"
#include "w6pos.h"
#include "w6write.h"
#include "wpbead.h"
#include "wpnames.h"

namespace {

// The index of cp among the table's reference CPs, or -1.
int referenceIndex(const NotesTable& t, int32_t cp) {
  // refCps holds one more entry than there are notes, the closing position; it is left out of the
  // search. With refCps {5, 20, 31} and count 2, cp 20 gives 1 and cp 31 gives -1. The CPs must
  // ascend for the binary search to work.
  if (t.count <= 0) return -1;
  const auto end = t.refCps.begin() + t.count;
  const auto it = std::lower_bound(t.refCps.begin(), end, cp);
  return it != end && *it == cp ? static_cast<int>(it - t.refCps.begin()) : -1;
}

EdTextBead* textBead(FilterGlobal* g, const std::string& text, const CHP* chp, const W6Chpx* chpx) {
  auto* b = static_cast<EdTextBead*>(AddBeadP(g, EDBeadAllocTextOfLength(g->doc, text.data(), text.size())));
  if (chp) OutTextAttr(g, chp, chpx, &b->attrs->text);
  return b;
}

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

template <size_t N>
void copyName(char (&to)[N], const std::string& from) {
  // A longer text is cut to N - 1 characters and still ends in a zero.
  std::snprintf(to, N, "%s", from.c_str());
}

}  // namespace

// Returns false when a note is found and true when none is, so callers test for the failure.
// Footnotes are searched before endnotes; on failure the outputs name the endnote table with an
// index one past its last note, which must not be used to read a note.
bool GetFootnoteReference(FilterGlobal* g, int32_t cp, NotesTable** table, bool* isEndnote, int* index) {
  NotesTable* tables[] = {&g->footnotes, &g->endnotes};
  for (int k = 0; k < 2; ++k) {
    *table = tables[k];
    *isEndnote = k == 1;
    *index = referenceIndex(*tables[k], cp);
    if (*index >= 0) return false;
  }
  *index = g->endnotes.count;
  return true;
}

// A reference at cp itself counts; INT32_MAX means that none is left in either table.
int32_t NextNoteReference(FilterGlobal* g, int32_t cp) {
  int32_t next = INT32_MAX;
  for (const NotesTable* t : {&g->footnotes, &g->endnotes}) {
    if (t->count <= 0) continue;
    const auto end = t->refCps.begin() + t->count;
    const auto it = std::lower_bound(t->refCps.begin(), end, cp);
    if (it != end) next = std::min(next, *it);
  }
  return next;
}

bool IsCustomFootnoteReference(FilterGlobal* g, int32_t cp) {
  NotesTable* t = nullptr;
  bool endnote = false;
  int i = 0;
  return !GetFootnoteReference(g, cp, &t, &endnote, &i) && t->frd[static_cast<size_t>(i)] == 0;
}

void InsertFootnoteReference(FilterGlobal* g, int32_t cp, const CHP* chp, const W6Chpx* chpx, const char* markText,
                             const char* symbolFont) {
  NotesTable* t = nullptr;
  bool endnote = false;
  int i = 0;
  if (GetFootnoteReference(g, cp, &t, &endnote, &i)) {
    W6Log("Could not insert footnote.");
    return;
  }
  // Footnotes and endnotes draw on one counter, and custom marks advance it too, so the number is
  // not the note's place in its own table.
  ++g->doc->lastFootnoteNum;
  const bool custom = t->frd[static_cast<size_t>(i)] == 0 && markText;
  const std::string value = custom ? markText : std::to_string(g->doc->lastFootnoteNum);
  auto* f = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  f->fieldType = 4;
  f->fieldFlags |= ED_FLD_OUTDATED;
  f->footnoteKind = endnote ? 1 : 0;
  std::snprintf(f->seriesName, sizeof f->seriesName, "%s", t->name);
  copyName(f->footnoteName, value);
  std::string method = endnote ? "footnote -endDoc" : "footnote";
  method += " -series " + quoted(t->name);
  // A symbol font with a mark text selects the option by font even when the note is not custom. An
  // automatic endnote without them gives: footnote -endDoc -series "Endnote$".
  if (symbolFont && markText)
    method += (std::strcmp(symbolFont, "Symbol") == 0      ? " -stext "
               : std::strcmp(symbolFont, "Wingdings") == 0 ? " -dtext "
                                                           : " -text ") +
              quoted(markText);
  else if (custom)
    method += " -text " + quoted(markText);
  else
    method += " ";
  textBead(g, method, nullptr, nullptr);
  // The split separates the method text from the value shown; only the value takes the run's
  // properties.
  AddBeadType(g, ED_FIELD_SPLIT);
  textBead(g, value, chp, chpx);
  AddBeadType(g, ED_FIELD_END);
  GenerateFootnoteName(g, t, i, chp, chpx, value.c_str(), endnote);
}

void GenerateFootnoteName(FilterGlobal* g, NotesTable* t, int index, const CHP* chp, const W6Chpx* chpx,
                          const char* name, bool isEndnote) {
  const W6Fib& fib = g->fib;
  // Note CPs count from the start of their own story, so the lengths of the stories before it are
  // added: with ccpText 1000, ccpFtn 200, ccpHdd 50 and ccpAtn 0, an endnote CP of 10 becomes
  // 1260.
  const int32_t base = static_cast<int32_t>(isEndnote ? fib.ccpText + fib.ccpFtn + fib.ccpHdd + fib.ccpAtn
                                                      : fib.ccpText);
  FootnoteRecord r;
  r.name.assign(name, std::min<size_t>(std::strlen(name), 63));
  if (chp) r.chp = *chp;
  if (chpx) r.chpx = *chpx;
  r.cpStart = base + t->txtCps[static_cast<size_t>(index)];
  r.cpEnd = base + t->txtCps[static_cast<size_t>(index) + 1];
  r.autoNumber = static_cast<uint16_t>(t->frd[static_cast<size_t>(index)]);
  // The body is written later by OutFootnotes, so the record holds its own copies of the
  // properties.
  g->footnoteList.push_back(std::move(r));
}

void OutFootnotes(FilterGlobal* g) {
  // The list is walked backwards: the last reference inserted has its body written first.
  for (auto r = g->footnoteList.rbegin(); r != g->footnoteList.rend(); ++r) {
    auto* start = static_cast<EdNamedStartBead*>(AddBeadType(g, ED_FOOTNOTE_START));
    copyName(start->name, r->name);
    static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START))->fieldType = 5;
    textBead(g, "footnote_body", nullptr, nullptr);
    AddBeadType(g, ED_FIELD_SPLIT);
    textBead(g, r->name, &r->chp, &r->chpx);
    AddBeadType(g, ED_FIELD_END);
    // A custom mark opens the note's text too: the field above already shows it.
    const int32_t skip = r->autoNumber == 0 ? static_cast<int32_t>(r->name.size()) : 0;
    OutStory(g, r->cpStart, r->cpEnd, skip, 0, "W6OutFootnotes: number of pieces");
    W6CloseFields(g);
    AddBeadType(g, ED_FOOTNOTE_END);
  }
}

const char* GenerateHdrFtrName(FilterGlobal* g, int i) {
  const int32_t base = static_cast<int32_t>(g->fib.ccpText + g->fib.ccpFtn);
  const std::vector<int32_t>& cps = g->hdrFtrCps;
  HdrFtrRecord r;
  r.cpStart = base + cps[static_cast<size_t>(i)];
  // i must be an index into hdrFtrCps. The last entry has no successor there and ends at
  // hdrFtrLastCp: with CPs {0, 12, 30} and a last CP of 45, story 2 runs from 30 to 45, both
  // before base is added.
  r.cpEnd = base + (static_cast<size_t>(i) + 1 < cps.size() ? cps[static_cast<size_t>(i) + 1] : g->hdrFtrLastCp);
  EdGenerateHdrFtrName(g->doc, r.name);
  g->hdrFtrNames.push_back(r);
  // The pointer leads into the record just stored, so it is good as long as that record stays in
  // place.
  return g->hdrFtrNames.back().name;
}

namespace {

void outHdrFtrs(FilterGlobal* g, const char* what) {
  for (auto r = g->hdrFtrNames.rbegin(); r != g->hdrFtrNames.rend(); ++r) {
    copyName(static_cast<EdNamedStartBead*>(AddBeadType(g, ED_HDRFTR_START))->name, r->name);
    // A header or footer closes with a mark of its own after its last paragraph.
    OutStory(g, r->cpStart, r->cpEnd, 0, 2, what);
    W6CloseFields(g);
    AddBeadType(g, ED_HDRFTR_END);
  }
}

}  // namespace

void W6OutHdrFtrs(FilterGlobal* g) { outHdrFtrs(g, "W6OutHdrFtrs: number of pieces"); }
void W8OutHdrFtrs(FilterGlobal* g) { outHdrFtrs(g, "W8OutHdrFtrs: number of pieces"); }

void OutHdrFtrs(FilterGlobal* g) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6OutHdrFtrs(g); break;
    case 2: W8OutHdrFtrs(g); break;
    default: W6Error(g, "OutHdrFtrs: can't determine version");
  }
}
