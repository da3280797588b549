// The partial load: part of a spreadsheet dump placed into the current document
// instead of replacing it. A paste places a clipboard text at an insertion range; a
// link load reads another document once for a group of link records, each of which
// receives the source range its name stands for. Only cell lines and a handful of
// keyword lines are read; everything else in the text is skipped.
#pragma once

#include <cstdint>
#include <string>

#include "ssx.h"

// One target range of a load. A new record starts with every field zero; a paste
// record has only the local range and the attribute flag set.
struct ISRLink {
  Rng local;               // target range; its first corner is the anchor, the load widens it
  Rng source;              // link loads: the source range, from the source's name lines
  uint32_t nameId;         // the external link's name object (0 for a paste)
  const char* sourceName;  // the link's name or range text in the source document
  const char* path;        // the linked document's path
  uint8_t useSourceAttrs;  // take the source cells' formats
  uint8_t found;           // a name line of the source matched this record
};

// A paste takes the formats of the copied cells (a profile setting, default 1).
extern int16_t SSUseCopiedAttrs;
// Set by the link updater around a link load; otherwise a load is a paste.
extern int32_t SSLoadingLinks;
// Set when a pasted formula's references fell off the sheet and became error
// references; the paste reports it and clears it.
extern int32_t SSRefsLost;

// The result of a link load in which no record found its name.
constexpr int SPL_NO_LINK_FOUND = 20557;

// Loads the dump at path into the current document: 0, SPL_NO_LINK_FOUND, or the
// error of opening or recognising the file. An older revision is read through a
// converted copy, whose path stands in path during the call; on return path holds
// the caller's text again. The records' local ranges are widened in place (and, in a
// link load, the records are reordered). transpose turns rows into columns (paste
// only); valuesOnly enters the cached values of formulas and ignores the formats.
int SplLoadPellum(SSX* ctx, std::string& path, ISRLink* links, int count, int transpose, int valuesOnly);
// Resets the module-wide state of the load.
void initSplStatics();
// 1 when the header reader takes the line as a current or an older document.
int CheckDocForFutureRev(SSX* ctx, const char* header);
// A source colour or typeface index as the index of the same name in this document;
// the attribute-string parser calls them when it is asked to match.
int getMatchingColorIndex(SSX* ctx, int index);
int getMatchingFaceIndex(SSX* ctx, int index);
