// A document built through the model's own operations for the tests: a skeleton
// appended as a reader does, then paragraphs, tables, fields, sections, footnotes
// and headers inserted with the edit primitives; and the structural checks that
// every well-formed document passes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "ofruntime.h"
#include "wpdoc.h"

// The whole text of a fixture file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Frees the field value arrays that edits handed to the undo log while it recorded.
void freeUndoHeldArrays(WPX* wp);
// The undo log's records oldest first, the records of one call as one entry (its
// kind without flags, its first bead and its count).
struct UndoEntry {
  uint32_t kind;
  int index;
  int n;
  int step;
  std::string label;
};
std::vector<UndoEntry> undoEntries(WPX* wp);
// The label of the newest step recorded; empty when there is none.
std::string lastUndoLabel(WPX* wp);

class DocTest : public ::testing::Test {
protected:
  WPX* wp = nullptr;

  void SetUp() override;
  void TearDown() override;

  // Appends a bead while the skeleton is read in.
  int append(EdBead* b);
  EdBead* bead(int cls) { return EDBeadAlloc(wp, cls); }
  EdTextBead* text(const char* s) { return EDBeadAllocMbText(wp, s); }
  // A FIELD_START of a field type.
  EdFieldStartBead* field(int type) {
    auto* f = static_cast<EdFieldStartBead*>(bead(ED_FIELD_START));
    f->fieldType = type;
    return f;
  }
  EdStyleBead* style(const char* name, const char* parent);
  // Inserts beads at index through the edit primitives; returns the index after.
  int insert(int index, std::vector<EdBead*> beads);
  // A paragraph "text" + PARAGRAPH before the main flow's SECTION.
  int addParagraph(int at, const char* s, const char* styleName = nullptr);
  // A table row of cells holding one text bead each.
  std::vector<EdBead*> row(std::vector<std::string> cells);
  int styleEnd() const;
  // The structural invariants of a well-formed document; empty when they hold.
  std::string structureProblems() const;
  std::string dump();
};
