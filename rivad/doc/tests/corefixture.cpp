// The editing core's test documents.
#include "corefixture.h"

#include "docfixture.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wphost.h"
#include "wplegal.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwrite.h"

// Gives the editing tests a document read from text and ways to look at it: a one-string sketch of
// its beads, the legality checker's messages and its written form. A test can load more than once,
// since loading first empties the document and the undo history. Recording is switched on only
// after a successful read, so the read itself leaves no undo steps.
void CoreTest::SetUp() {
  KvServeHostTempFiles();
  ReadTest::SetUp();
}

void CoreTest::TearDown() {
  // Recording goes off before the document is emptied, so the cleanup is not recorded; the base
  // teardown comes last because the calls before it still use wp.
  wp->undoRecording = false;
  WpCleanDocStruct(wp);
  freeUndoHeldArrays(wp);
  WpDeleteAllNamedMarks(wp);
  ReadTest::TearDown();
}

void CoreTest::load(const std::string& text) {
  wp->undoRecording = false;
  WpUndoClear(wp);
  WpCleanDocStruct(wp);
  freeUndoHeldArrays(wp);
  ASSERT_EQ(readText(text), 0) << info.errorText;
  wp->undoRecording = true;
}

// The bead at last is included, and the range is cut off at the end of the document. A one-cell
// row holding "a", followed by a paragraph, reads "[a]P".
std::string CoreTest::shape(int first, int last) const {
  std::string s;
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    switch (b->beadClass) {
      case ED_TEXT: s += EdBeadText(static_cast<EdTextBead*>(b)); break;
      case ED_PARAGRAPH: s += 'P'; break;
      case ED_ROW_START: s += '['; break;
      case ED_CELL_END:
        s += static_cast<EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW ? ']' : '|';
        break;
      case ED_SECTION: s += 'S'; break;
      case ED_MARKER: s += 'm'; break;
      case ED_PAGE_BREAK: s += 'B'; break;
      case ED_COLUMN_BREAK: s += 'K'; break;
      case ED_FIELD_START: s += '{'; break;
      case ED_FIELD_SPLIT: s += ':'; break;
      case ED_FIELD_END: s += '}'; break;
      default: s.append(1, '#').append(std::to_string(b->beadClass)); break;
    }
  }
  return s;
}

std::string CoreTest::problems() {
  char** lines = nullptr;
  int count = 0;
  EXPECT_EQ(WpCheckDocumentLegality(wp, 0, true, 0, nullptr, &count, &lines), 0);
  std::string out;
  // The array ends with a null pointer and may itself be null; messages are joined without a
  // separator, so an empty string means no problems.
  for (char** l = lines; l && *l; ++l) out += *l;
  WpFreeLegalityLines(wp, lines);
  return out;
}

namespace {

// The document text read into a fresh instance and written again.
std::string rewritten(const std::string& text) {
  WPX* other = WpAllocGlobalStuct(0, 0);
  WpReadInfo otherInfo{};
  EXPECT_EQ(WpReadDocBuffer(other, &otherInfo, text.c_str()), 0) << otherInfo.errorText;
  std::string out;
  EXPECT_EQ(WpWriteDocToBuffer(other, &otherInfo.file, &out, false), 0);
  WpFreeGlobalStruct(other);
  return out;
}

}  // namespace

std::string CoreTest::writtenTwice() {
  std::string first = write();
  std::string second = rewritten(first);
  // A document that was not read from the current form (plain text, one built
  // by the program) takes the read defaults at its first save.
  if (second != first) {
    // The second save must be a fixed point: reading and writing it once more changes nothing. The
    // caller still gets the first text.
    EXPECT_EQ(rewritten(second), second);
  }
  return first;
}
