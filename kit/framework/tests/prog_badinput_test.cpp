// Malformed and cut-off streams given to every program that reads a stream: each
// ends with a clear error and its code, never with a crash or a signal.
#include "prog_util.h"
#include "vif.h"

namespace {

struct BadCase {
  const char* what;
  std::string bytes;
  int lister;  // status of tocode
  int copier;  // status of fromvif
  int filter;  // status of the three filters
};

std::vector<BadCase> badCases() {
  std::string h = vifHead();
  return {
      {"not a stream", "HELLO", 0, 8, 8},
      {"empty file", "", 0, 8, 8},
      {"head cut short", std::string("\0\xF0", 2), 4, 8, 8},
      {"record cut in its argument", h + std::string("\0\x12\x05\x01\x02", 5), 4, 0, 4},
      {"record cut after its code", h + "ab" + std::string("\0\x12", 2), 4, 0, 4},
      {"zero as the last byte", h + "ab" + std::string(1, '\0'), 4, 0, 4},
      {"extended record cut", h + std::string("\0\xFF\x05\x4E\x01", 5), 4, 0, 4},
      {"Unicode run cut inside a character", h + vifByte(VDUNICOD, 1) + std::string("A\0B", 3), 4, 0, 4},
      {"Unicode run without its end", h + vifByte(VDUNICOD, 1) + std::string("A\0", 2), 4, 0, 4},
  };
}

TEST(BadInput, EveryReaderFailsCleanly) {
  const std::vector<std::pair<const char*, std::string>> progs = {
      {"tocode", ""}, {"fromvif", ""}, {"cpageout", "437"}, {"cpagein", "437"}, {"fontswap", ""}};
  for (const BadCase& c : badCases()) {
    for (const auto& [prog, param] : progs) {
      SCOPED_TRACE(std::string(c.what) + " / " + prog);
      ScratchDir d;
      writeFile(d.file("in.vif"), c.bytes);
      KitRun r = runKit(prog, {"in.vif", "out.vif", "1", param}, d.path);
      std::string p = prog;
      int want = p == "tocode" ? c.lister : p == "fromvif" ? c.copier : c.filter;
      EXPECT_EQ(r.status, want) << r.err;
      if (want == 4) {
        EXPECT_NE(r.err.find("Verdane error 4: problem while reading source file.\n"), std::string::npos);
        // The lister shows what it read up to the fault, then the fault.
        if (p == "tocode") {
          const std::string listing = readFile(d.file("out.vif"));
          EXPECT_EQ(listing.rfind("{Bramble Verdane Code File: ", 0), 0u) << listing;
          const std::string tail = "{Bramble Code Error 4: problem while reading source file}\n";
          EXPECT_TRUE(listing.size() >= tail.size() && listing.substr(listing.size() - tail.size()) == tail) << listing;
          if (c.bytes.find("ab") != std::string::npos) {
            EXPECT_NE(listing.find("ab"), std::string::npos) << listing;
          }
        }
      } else if (want == 8) {
        EXPECT_NE(r.err.find("Verdane error 8: source file type is not as specified"), std::string::npos);
      }
    }
  }
}

// The writers that take their records straight from the record reader: a stream
// cut inside a record or a Unicode run is error 4 with its message, never a
// document written from zeros as good. (A 00 as the source's last byte is left
// out: these writers' loops take it for the end before they read a record.)
TEST(BadInput, WritersReportAStreamCutShort) {
  for (const BadCase& c : badCases()) {
    if (c.filter != 4 || c.bytes == vifHead() + "ab" + std::string(1, '\0')) continue;
    for (const char* prog : {"toiw", "toil", "toil5", "towp5", "towmf", "towwmf", "tofr5", "tokv4"}) {
      SCOPED_TRACE(std::string(c.what) + " / " + prog);
      ScratchDir d;
      writeFile(d.file("in.vif"), c.bytes);
      KitRun r = runKit(prog, {"in.vif", "out.x", "1"}, d.path);
      EXPECT_EQ(r.status, 4) << r.err;
      EXPECT_NE(r.err.find("Verdane error 4: problem while reading source file.\n"), std::string::npos) << r.err;
    }
  }
}

// The end of a note or a header that the stream never opened (a damaged record
// before it took the opening): the writers of the output manager name it, read
// it over and write the document, where towp6 ended with error 9 and no file.
TEST(BadInput, StrayGroupEndsAreNamedAndTheDocumentWritten) {
  const std::string damaged = readFile(progData("towp6-byte8946.vif"));
  const struct {
    std::string bytes;
    const char* note;
    const char* text;  // the document holds it
  } cases[] = {
      {vifHead() + vifByte(PARSTART, 1) + "before" + vifByte(FTNCONT, 0) + "after\r",
       "The stream ends a note it never opened at offset 14 (a damaged record before it)", "after"},
      {vifHead() + vifByte(PARSTART, 1) + "before" + vifByte(HOFCONT, 0) + "after\r",
       "The stream ends a header or footer it never opened at offset 14", "after"},
      {damaged, "The stream ends a note it never opened at offset 9299", "maple"},
  };
  for (const auto& [prog, option] : {std::pair{"tokv4", "d420"}, std::pair{"towp6", "70"}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(prog) + " " + c.note);
      ScratchDir d;
      writeFile(d.file("in.vif"), c.bytes);
      KitRun r = runKit(prog, {"in.vif", "out.doc", "1", option}, d.path);
      EXPECT_EQ(r.status, 24) << r.err;
      EXPECT_NE((r.out + r.err).find(c.note), std::string::npos) << r.out << r.err;
      EXPECT_NE(readFile(d.file("out.doc")).find(c.text), std::string::npos);
    }
  }
}

TEST(BadInput, CodePageFiltersNeedTheirParameter) {
  ScratchDir d;
  writeFile(d.file("in.vif"), vifHead() + "x");
  EXPECT_EQ(runKit("cpageout", {"in.vif", "out.vif", "0"}, d.path).status, VD_ERR_ARGS);
  EXPECT_EQ(runKit("cpagein", {"in.vif", "out.vif", "0"}, d.path).status, VD_ERR_ARGS);
  // A stream of a reader that writes named characters itself needs no code page.
  writeFile(d.file("in.vif"), vifHead(22) + "x\xE0");
  EXPECT_EQ(runKit("cpagein", {"in.vif", "out.vif", "0"}, d.path).status, 0);
  EXPECT_EQ(readFile(d.file("out.vif")), vifHead(22) + "x\xE0");
}

}  // namespace
