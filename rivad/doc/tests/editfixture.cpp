// The editing tests' document helpers.
#include "editfixture.h"

#include <unistd.h>

#include <cstring>

#include "wpbead.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpundo.h"

// The clean-up works on the instance, so it comes before the base class's TearDown.
void EditTest::TearDown() {
  WpDeleteAllNamedMarks(wp);
  WpClearActionItems(wp);
  WpForgetEditEffects(wp);
  WpUndoClear(wp);
  DocTest::TearDown();
}

EdFieldStartBead* EditTest::fieldWith(int type, std::vector<std::string> args) {
  EdFieldStartBead* f = field(type);
  std::string buf;
  // The arguments are packed behind each other, each with its closing zero: "ab" and "c" get the
  // offsets 0 and 3 and a bufLen of 5.
  f->numArgs = int(args.size());
  for (size_t k = 0; k < args.size(); ++k) {
    f->argOffsets[k] = int16_t(buf.size());
    buf += args[k];
    buf += '\0';
  }
  f->bufLen = int32_t(buf.size());
  // This needs bufLen set and may hand back another bead, so its result replaces f before the
  // arguments are copied in.
  f = edNormalizeFieldBeadSize(wp, f);
  std::memcpy(EdBeadData(f), buf.data(), buf.size());
  return f;
}

std::string EditTest::texts(int first, int last) {
  std::string out;
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass != ED_TEXT) continue;
    if (!out.empty()) out += "|";
    out += EdBeadText(static_cast<EdTextBead*>(wp->beads[i]));
  }
  return out;
}

std::vector<std::string> EditTest::undoSteps() { return undoStepsOf(wp); }

std::vector<std::string> undoStepsOf(WPX* wp) {
  std::vector<std::string> out;
  for (const UndoEntry& r : undoEntries(wp))
    if (r.kind == WP_UNDO_STEP_START) out.push_back(r.label);
  return out;
}

void EditDirTest::SetUp() {
  EditTest::SetUp();
  // The process number keeps test processes that run side by side out of each other's directory.
  dir = std::filesystem::temp_directory_path() / ("wpedit-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
}

void EditDirTest::TearDown() {
  EditTest::TearDown();
  // With an error code the removal reports failure instead of throwing out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
