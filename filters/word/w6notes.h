// The tables of the stories stored after the main text: footnotes and endnotes,
// headers and footers, text boxes, and the field marks of each story.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "w6bin.h"
#include "w6chp.h"

struct FilterGlobal;

struct NotesTable {
  int32_t count = 0;
  // The series the notes are numbered in: "Footnote$" or "Endnote$".
  const char* name = "";
  // Per note its auto-number value (0 for a custom mark), its reference CP, and
  // the CPs its text starts at (count + 2: the story's end and its closing mark).
  std::vector<int16_t> frd;
  std::vector<int32_t> refCps;
  std::vector<int32_t> txtCps;
};

struct FTXBXS {
  int32_t cTxbx = 0, cReusable = 0;
  int16_t fReusable = 0;
  int32_t reserved = 0, lid = 0, txidUndo = 0;
};

struct TextBoxTable {
  int32_t count = 0;
  std::vector<int32_t> cps;  // count + 1
  std::vector<FTXBXS> boxes;
};

// One field mark: ch 19 begins a field (flt its type), 20 separates the
// instruction from the result, 21 ends it (flags: fDiffer bit 0, fResultDirty
// bit 2, fResultEdited bit 3, fLocked bit 4, fPrivateResult bit 5, fNested bit 6).
struct FLD {
  int32_t ch = 0, flt = 0;
  uint8_t flags = 0;
};

struct FieldTable {
  int32_t count = 0;
  std::vector<int32_t> cps;  // count + 1
  std::vector<FLD> flds;
};

// A footnote or endnote reference the writer wrote: its value text, the run's
// properties, the note's text CPs and its auto-number value (0 a custom mark).
struct FootnoteRecord {
  std::string name;
  CHP chp{};
  W6Chpx chpx;
  int32_t cpStart = 0, cpEnd = 0;
  uint16_t autoNumber = 0;
};

// A header or footer story a section names, with its CPs.
struct HdrFtrRecord {
  char name[32] = {};
  int32_t cpStart = 0, cpEnd = 0;
};

// 0 when both plexes were read; 1 when they do not add up, the table then left
// empty so that no note is written from half a table.
int ReadNotesTable(FilterGlobal* g, NotesTable* table, uint32_t fcRef, uint32_t lcbRef, uint32_t fcTxt,
                   uint32_t lcbTxt);
int ReadFootnoteTable(FilterGlobal* g);
int ReadEndnoteTable(FilterGlobal* g);
void ReadHdrFtrTable(FilterGlobal* g);
void W6ReadHdrFtrTable(FilterGlobal* g);
void W8ReadHdrFtrTable(FilterGlobal* g);
void ReadTextBoxTable(FilterGlobal* g, TextBoxTable* table, uint32_t fc, uint32_t lcb);
void ReadFldTable(FilterGlobal* g, FieldTable* table, uint32_t fc, uint32_t lcb);
void ReadFld(FilterGlobal* g, FLD* fld, long offset, int size);
// Bookmarks are not converted: these read nothing.
void ReadBookmarkStrings(FilterGlobal* g);
void ReadBookmarkTable(FilterGlobal* g, void* table, uint32_t fc, uint32_t lcb);

// Seeks to fc (when positive) and reads the n CPs of a plex.
void W6ReadPlexCps(FilterGlobal* g, uint32_t fc, std::vector<int32_t>& cps, size_t n);
