// Copying and pasting equations through the clipboard of a private X server, read
// by another X client (xclip) too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eqnfixture.h"
#include "kvselection.h"
#include "wpclip.h"
#include "wpundo.h"
#include "xclip.h"
#include "xserver.h"

// The toolkit keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-x11\nleak:libgdk-x11\nleak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libX11\n"
         "leak:libpango\nleak:libcairo\n";
}

namespace {

namespace fs = std::filesystem;

// One X server for the program, its display set before the toolkit first opens it.
// The server stops when the program ends.
bool display() {
  static kvtesting::PrivateXServer server;
  static const bool set = !server.display().empty() && setenv("DISPLAY", server.display().c_str(), 1) == 0;
  return set && KvSelectionInit() == 1;
}

// What xclip prints for the arguments while this process answers its requests.
std::string xclipOut(const std::vector<std::string>& args, const fs::path& dir) {
  return kvtesting::XclipRun(args, dir, KvPumpSelections);
}

int leftovers(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().starts_with("zz");
  return n;
}

class EqnClip : public EqnTest {
protected:
  fs::path dir;
  std::string docPath;
  void SetUp() override {
    EqnTest::SetUp();
    if (!display()) GTEST_SKIP() << "no X server";
    dir = fs::temp_directory_path() / ("eqnclip-" + std::to_string(getpid()));
    fs::create_directories(dir);
    docPath = (dir / "doc.wp").string();
  }
  void TearDown() override {
    wp->name = nullptr;
    EqnTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

TEST_F(EqnClip, CopyThenPasteIntoAnotherEquation) {
  emptyEquation();
  wp->name = docPath.c_str();
  EqnInsertText(wp, "x+y");
  eq()->fullSize = 20;  // the source's sizes stay behind
  const WpRange all{{eb, 1}, {eb, 4}};
  const int size = EqnCopy(wp, 1, &all);
  EXPECT_GT(size, 0);
  EXPECT_EQ(leftovers(dir), 0);
  const std::string targets = xclipOut({"-o", "-selection", "clipboard", "-t", "TARGETS"}, dir);
  EXPECT_NE(targets.find("_KV_EQN_FILE"), std::string::npos) << targets;
  const std::string data = xclipOut({"-o", "-selection", "clipboard", "-t", "_KV_EQN_FILE"}, dir);
  EXPECT_EQ(int(data.size()), size);
  EXPECT_TRUE(data.starts_with("*BEGIN EQUATIONS")) << data;
  EXPECT_EQ(data.find("fullSize"), std::string::npos);

  // Into "ab" at offset 2: between the letters, in one undo step.
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  wp->name = docPath.c_str();
  wp->undoRecording = true;
  EXPECT_EQ(EqnPaste(wp, 1, {eb, 2}), 1);
  EXPECT_EQ(shape(), "(ax+yb)");
  EXPECT_EQ(eq()->fullSize, 12);
  std::vector<WpUndoRecordInfo> log = WpUndoRecords(wp);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().label, kEqnPasteLabel);
  // Into an empty equation of an untitled document: the pasted equation, the
  // temporary file in the temporary directory.
  emptyEquation();
  wp->name = nullptr;
  setenv("TMPDIR", dir.c_str(), 1);
  EXPECT_EQ(EqnPaste(wp, 1, {eb, 1}), 1);
  unsetenv("TMPDIR");
  EXPECT_EQ(shape(), "(x+y)");
  EXPECT_EQ(leftovers(dir), 0);
  // Outside an equation nothing is pasted.
  EXPECT_EQ(EqnPaste(wp, 1, {eb + 1, 0}), 0);
  const WpRange across{{eb, 1}, {eb + 1, 0}};
  EXPECT_EQ(EqnCopy(wp, 1, &across), 0);
}

// An equation editor takes an equations document another program delivers into
// the equation at the cursor, and nothing of any other kind.
TEST_F(EqnClip, AnEquationEditorPastesDeliveredEquationsOnly) {
  emptyEquation();
  wp->name = docPath.c_str();
  EqnInsertText(wp, "x+y");
  const WpRange all{{eb, 1}, {eb, 4}};
  ASSERT_GT(EqnCopy(wp, 1, &all), 0);
  KvXferRequest request{};
  request.target = KvXA_EQN_FILE;
  request.file.data = xclipOut({"-o", "-selection", "clipboard", "-t", "_KV_EQN_FILE"}, dir);
  readEquation("<eqn_begin>\n<tmpl symbol \"ab\" >\n<eqn_end>\n");
  wp->name = docPath.c_str();
  wp->eqnMode = true;
  KvXferRequest text{};
  text.target = KvXA_STRING;
  text.file.data = "plain words";
  wp->selStart = wp->selEnd = {eb, 2};
  WpXferIn(wp, &text);
  EXPECT_EQ(shape(), "(ab)");
  WpXferIn(wp, &request);
  EXPECT_EQ(shape(), "(ax+yb)");
  EXPECT_EQ(leftovers(dir), 0);
  wp->eqnMode = false;
}
