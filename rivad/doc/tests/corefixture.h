// Documents for the editing core's tests: read by the Dedir reader with undo on,
// shown as a compact shape of their beads, checked legal and written back.
#pragma once

#include <string>

#include "readfixture.h"

class CoreTest : public ReadTest {
protected:
  // Undo keeps its log in a temporary file of the host's.
  void SetUp() override;
  // Also frees what the edits left with the instance: the arrays held for undo,
  // named marks and session variables.
  void TearDown() override;
  // Reads the document text (asserting that it reads) and turns undo on.
  void load(const std::string& text);
  // The beads from first to last: a text as its characters, PARAGRAPH "P",
  // ROW_START "[", CELL_END "|" (the row's last "]"), SECTION "S", MARKER "m",
  // PAGE_BREAK "B", COLUMN_BREAK "K", FIELD_START "{", FIELD_SPLIT ":", FIELD_END "}",
  // other classes "#<class>".
  std::string shape(int first, int last) const;
  // The main flow's beads between FLOW_START and FLOW_END.
  std::string flow() const { return shape(wp->flowStart + 1, wp->flowEnd - 1); }
  // The legality check's report with the flag checks; empty for a legal document.
  std::string problems();
  // The document written, read back into a new instance and written again: the
  // first write, after checking that the writes settle (the second equals the
  // first, or, for a document not read from the current form, the third the second).
  std::string writtenTwice();
};
