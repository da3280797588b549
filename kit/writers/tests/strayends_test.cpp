// The end of a group that the stream never opened (a damaged record before it
// took the opening) through every text writer of the kit: the end is read over
// and the words after it are written; a run that names the end ends with 24,
// one that keeps every word may end with 0. Read back by each writer's reader.
#include "kitwriters.h"

namespace {

using kitwriters::Writer;

TEST(StrayEnds, EveryWriterIsInTheTable) { EXPECT_EQ(kitwriters::unlistedWriters(), std::vector<std::string>{}); }

TEST(StrayEnds, EveryWriterKeepsTheWordsAfterAStrayEnd) {
  // towp5-stray-header-end.vif and toil5-stray-cell-end.vif are the first and
  // third rows, each also with a paragraph end after the last word; the control
  // stream (stray-control.vif) holds no end at all. A stream's last byte comes
  // with the end of the input: toiw lost it.
  const struct {
    const char* what;  // as the note names the group
    int code;
  } ends[] = {{"header or footer", 0xA1}, {"note", 0x91}, {"table cell", 0x8C}, {nullptr, 0}};
  struct Row {
    const char* what;
    int code;
    std::string stream;
  };
  std::vector<Row> rows;
  for (const auto& e : ends)
    for (const char* last : {"", "\r"})
      rows.push_back({e.what, e.code, vifHead(5) + "Before " + (e.what ? vifByte(e.code, 0) : "") + " After words" + last});
  for (const Writer& w : kitwriters::textWriters()) {
    for (const Row& e : rows) {
      SCOPED_TRACE(std::string(w.name) + " " + (e.what ? e.what : "no stray end") +
                   (e.stream.back() == '\r' ? " and a paragraph end" : ""));
      ScratchDir d;
      writeFile(d.file("in.vif"), e.stream);
      KitRun r = runKit(w.name, {"in.vif", "out.doc"}, d.path);
      ASSERT_TRUE(r.status == 0 || r.status == 24) << r.status << r.out << r.err;
      // The writers that ended their pass there, dropping the rest, now name it.
      const std::string row = std::string(w.name) + " " + std::to_string(e.code);
      if (row == "towp5 161" || row == "toil5 140" || row == "toil 140") {
        EXPECT_EQ(r.status, 24);
      }
      if (r.status == 24) {
        ASSERT_TRUE(e.what);
        EXPECT_NE((r.out + r.err).find(std::string("The stream ends a ") + e.what + " it never opened at offset 11"),
                  std::string::npos)
            << r.out << r.err;
      }
      const std::string text = kitwriters::textBack(w, d, "out.doc");
      EXPECT_NE(text.find("BeforeAfterwords"), std::string::npos) << text;
    }
  }
}

}  // namespace
