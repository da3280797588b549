/*
 * Reads the position tables (plexes) of notes, headers, text boxes and fields into vectors. A plex
 * is an array of CPs, followed in some tables by fixed-size records, so the record count is worked
 * out from the byte size before anything is read, and the CPs are read before the records. A bad
 * size is handled in two ways: the note reader returns 1 with an empty table, while the header and
 * field readers report it through W6Confuse. Header tables are laid out differently by version,
 * and ReadHdrFtrTable picks the reader.
 */
#include "w6notes.h"

#include <cstdio>

#include "w6global.h"

namespace {

// Whether lcb bytes from fc lie in the current stream: a note plex that does not
// is a plex that does not add up, not a reason to stop.
bool inStream(FilterGlobal* g, uint32_t fc, uint32_t lcb) { return uint64_t{fc} + lcb <= WFStreamSize(g); }

void seekTo(FilterGlobal* g, uint32_t fc) {
  if (static_cast<int32_t>(fc) > 0) WFSeek(g, static_cast<long>(fc), SEEK_SET);
}

void readCps(FilterGlobal* g, std::vector<int32_t>& cps, size_t n) {
  cps.resize(n);
  for (int32_t& cp : cps) cp = static_cast<int32_t>(WFReadL(g));
}

}  // namespace

void W6ReadPlexCps(FilterGlobal* g, uint32_t fc, std::vector<int32_t>& cps, size_t n) {
  seekTo(g, fc);
  readCps(g, cps, n);
}

int ReadNotesTable(FilterGlobal* g, NotesTable* t, uint32_t fcRef, uint32_t lcbRef, uint32_t fcTxt,
                   uint32_t lcbTxt) {
  // The reset below would wipe the series name the caller set, so it is kept across it.
  const char* name = t->name;
  *t = NotesTable{};
  t->name = name;
  if (static_cast<int32_t>(lcbRef) < 1 || static_cast<int32_t>(lcbTxt) < 1) return 1;
  // The plex holds count + 1 CPs of 4 bytes and count words of 2: 3 notes take 22 bytes, and (22 -
  // 4) / 6 = 3.
  const int64_t count = (int64_t{lcbRef} - 4) / 6;
  if (count <= 0 || int64_t{lcbRef} != count * 6 + 4) return 1;
  // The text plex has a closing position after the last note's end; writers of
  // Word 6/95 files may leave it out, and the last end then stands for it.
  const int64_t txtCount = int64_t{lcbTxt} / 4;
  if (txtCount != count + 2 && (txtCount != count + 1 || GetWordVersion(g) == 2)) return 1;
  if (!inStream(g, fcRef, lcbRef) || !inStream(g, fcTxt, lcbTxt)) return 1;
  g->reading = "notes table";
  seekTo(g, fcRef);
  readCps(g, t->refCps, static_cast<size_t>(count) + 1);
  t->frd.resize(static_cast<size_t>(count));
  for (int16_t& f : t->frd) f = static_cast<int16_t>(WFReadS(g));
  seekTo(g, fcTxt);
  readCps(g, t->txtCps, static_cast<size_t>(txtCount));
  // Repeating the last end keeps txtCps at count + 2 entries for either form of the plex.
  if (txtCount == count + 1) t->txtCps.push_back(t->txtCps.back());
  t->count = static_cast<int32_t>(count);
  return 0;
}

int ReadFootnoteTable(FilterGlobal* g) {
  g->footnotes.name = "Footnote$";
  const W6FcLcbPair ref = g->fib.tables[fclPlcffndRef], txt = g->fib.tables[fclPlcffndTxt];
  return ReadNotesTable(g, &g->footnotes, ref.fc, ref.lcb, txt.fc, txt.lcb);
}

int ReadEndnoteTable(FilterGlobal* g) {
  g->endnotes.name = "Endnote$";
  const W6FcLcbPair ref = g->fib.plcfendRef, txt = g->fib.plcfendTxt;
  return ReadNotesTable(g, &g->endnotes, ref.fc, ref.lcb, txt.fc, txt.lcb);
}

namespace {

// The header plex's size, checked: a multiple of 4 that lies in the stream.
uint32_t hdrFtrSize(FilterGlobal* g) {
  const W6FcLcbPair t = g->fib.tables[fclPlcfhdd];
  if (static_cast<int32_t>(t.lcb) <= 0) return 0;
  if (t.lcb % 4) W6Confuse(g, "ReadHdrFtrTable: table size error");
  WFCheckRange(g, t.fc, t.lcb, "ReadHdrFtrTable: table size error");
  g->reading = "header and footer table";
  seekTo(g, t.fc);
  return t.lcb;
}

}  // namespace

void W6ReadHdrFtrTable(FilterGlobal* g) {
  const uint32_t lcb = hdrFtrSize(g);
  if (!lcb) return;
  // 32 bytes hold 8 CPs, which gives 6 stories; the CPs are all stored, the two closing ones
  // included.
  g->hdrFtrCount = static_cast<int32_t>(lcb / 4) - 2;
  readCps(g, g->hdrFtrCps, lcb / 4);
  if (g->hdrFtrCount < 0) g->hdrFtrCount = 0;
}

void W8ReadHdrFtrTable(FilterGlobal* g) {
  const uint32_t lcb = hdrFtrSize(g);
  if (!lcb) return;
  int32_t n = static_cast<int32_t>(lcb / 4) - 2;
  // Past six entries the plex starts with the footnote and endnote separator
  // stories, which are not converted.
  if (n > 6) {
    for (int i = 0; i < 6; ++i) WFReadL(g);
    n = static_cast<int32_t>(lcb / 4) - 8;
  }
  // With 64 bytes there are 16 CPs: 6 are skipped, n becomes 8, 9 go to hdrFtrCps and the last to
  // hdrFtrLastCp, where GenerateHdrFtrName finds the end of the final story.
  g->hdrFtrCount = n + 1;
  readCps(g, g->hdrFtrCps, static_cast<size_t>(n + 1));
  g->hdrFtrLastCp = static_cast<int32_t>(WFReadL(g));
}

void ReadHdrFtrTable(FilterGlobal* g) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6ReadHdrFtrTable(g); break;
    case 2: W8ReadHdrFtrTable(g); break;
    default: W6Error(g, "can't determine version in ReadHdrFtrTable");
  }
}

void ReadTextBoxTable(FilterGlobal* g, TextBoxTable* t, uint32_t fc, uint32_t lcb) {
  *t = TextBoxTable{};
  if (static_cast<int32_t>(lcb) <= 0) return;
  // A box takes a 4-byte CP and a 22-byte record, and one closing CP is added: 56 bytes give 2
  // boxes. Bytes left over by the division are ignored.
  const int64_t count = (int64_t{lcb} - 4) / 26;
  if (count < 0) return;
  WFCheckRange(g, fc, lcb, "text box table");
  g->reading = "text box table";
  seekTo(g, fc);
  readCps(g, t->cps, static_cast<size_t>(count) + 1);
  t->boxes.resize(static_cast<size_t>(count));
  for (FTXBXS& b : t->boxes) {
    b.cTxbx = static_cast<int32_t>(WFReadL(g));
    b.cReusable = static_cast<int32_t>(WFReadL(g));
    b.fReusable = static_cast<int16_t>(WFReadS(g));
    b.reserved = static_cast<int32_t>(WFReadL(g));
    b.lid = static_cast<int32_t>(WFReadL(g));
    b.txidUndo = static_cast<int32_t>(WFReadL(g));
  }
  t->count = static_cast<int32_t>(count);
}

void ReadFld(FilterGlobal* g, FLD* fld, long, int size) {
  if (size > 2) W6Confuse(g, "ReadFld: size error");
  const unsigned w = WFReadS(g);
  *fld = FLD{};
  fld->ch = static_cast<int32_t>(w & 0x1F);
  if (fld->ch == 19) fld->flt = static_cast<int32_t>(w >> 8);
  // fDiffer is bit 8, the other flags bits 10 to 14: one shift keeps them in place.
  if (fld->ch == 21) fld->flags = static_cast<uint8_t>((w >> 8) & 0x7D);
}

void ReadFldTable(FilterGlobal* g, FieldTable* t, uint32_t fc, uint32_t lcb) {
  // A zero size leaves the table as it was, unlike ReadTextBoxTable, which clears it first.
  if (!t || !lcb) return;
  *t = FieldTable{};
  const int64_t count = (int64_t{static_cast<int32_t>(lcb)} - 4) / 6;
  if (count < 0 || static_cast<int32_t>(lcb) < 4) W6Confuse(g, "ReadFldTable: size error");
  // The size must match exactly: 2 marks take 3 * 4 + 2 * 2 = 16 bytes.
  if (int64_t{lcb} != count * 6 + 4) W6Confuse(g, "ReadFldTable: iMac error");
  WFCheckRange(g, fc, lcb, "ReadFldTable: size error");
  g->reading = "field table";
  seekTo(g, fc);
  readCps(g, t->cps, static_cast<size_t>(count) + 1);
  t->flds.resize(static_cast<size_t>(count));
  for (FLD& f : t->flds) ReadFld(g, &f, 0, 2);
  t->count = static_cast<int32_t>(count);
}

void ReadBookmarkStrings(FilterGlobal*) {}
void ReadBookmarkTable(FilterGlobal*, void*, uint32_t, uint32_t) {}
