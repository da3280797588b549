// No conversion program writes over its own input. A program whose output, named or
// made from the input's name, is the input file (by its own name, another path to it,
// a hard link or a symbolic link) refuses with its message and a non-zero status,
// leaving the input's bytes and no other file. docresave, which writes the format it
// reads, rewrites its input in place with the document a save elsewhere gives, and
// convdriver gives the target of such a pair its suffix, as for a target of the same
// name. The inputs are real files of each format, most made by the programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kvsafefile.h"
#include "programrun.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KV_BIN_DIR;

class OwnInput : public ProgramTest {
protected:
  std::string files;  // the inputs, and nothing else
  void SetUp() override {
    ProgramTest::SetUp();
    files = dir + "/files";
    fs::create_directory(files);
  }
  // The command run in the inputs' folder; status, standard output and error in *said.
  int inFiles(const std::string& cmd, std::string* said = nullptr) {
    const std::string log = dir + "/said";
    const int raw = std::system(("cd " + files + " && DISPLAY=${DISPLAY:-:77} " + cmd + " >" + log + " 2>&1").c_str());
    if (said) *said = Slurp(log);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  void made(const std::string& cmd) {
    std::string said;
    ASSERT_EQ(inFiles(cmd, &said), 0) << cmd << "\n" << said;
  }
  std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(files)) names.insert(e.path().filename());
    return names;
  }
  // One input of each kind: docsample's document and what the programs make of it, a
  // text, a SYLK sheet and its dump, a picture, a Word 97 file, and a kit stream with
  // the Word 6 and WordPerfect 6 files the kit writes from it.
  void makeInputs() {
    fs::copy_file(sample(), files + "/doc.kw");
    std::ofstream(files + "/notes.txt") << "First line\nSecond line\n";
    std::ofstream(files + "/sheet.slk") << "ID;PKV\nC;X1;Y1;K\"item\"\nC;X2;Y1;K2.5\nE\n";
    std::ofstream(files + "/pic.ppm") << "P3\n2 1\n255\n255 0 0 0 0 255\n";
    fs::copy_file(std::string(KV_XML_DATA) + "/msword/letter.doc", files + "/letter.doc");
    fs::copy_file(std::string(KV_KIT_RIVAD_DATA) + "/charfmt.vif", files + "/text.vif");
    made(kBin + "/docxml doc.kw doc.xml");
    made("KV_TEMP_DIR=" + dir + " " + kBin + "/tokv doc.kw old.kw 0");
    made(kBin + "/sheetimp -z -X" + kBin + "/sheets.strfl -a sheet.dump -s sheet.slk");
    made(kBin + "/toww6 text.vif word6.doc");
    made(kBin + "/towp6 text.vif text.wp6");
  }
};

TEST_F(OwnInput, EveryProgramRefusesToWriteOverItsInput) {
  makeInputs();
  const std::string suite = KV_GFXCONV_SUITE, kvmsw = kBin + "/../lib/libkvmsw.so",
                    strfl = "-X" + kBin + "/sheets.strfl";
  // {in} is the input's name, {out} the output's; a row without {out} makes the
  // output's name from the input's. said: a piece of the program's message.
  const std::string refusal = kKvOutputIsInput, kit = "file overwrite";
  const struct {
    std::string input, command, said;
  } rows[] = {
      {"doc.kw", "docrtf {in} {out}", refusal},
      {"doc.kw", "dochtml {in} {out}", refusal},
      {"doc.kw", "docxml {in} {out}", refusal},
      {"doc.xml", "xmldoc {in} {out}", refusal},
      {"notes.txt", "plaindoc {in} {out}", refusal},
      {"doc.kw", "plaindoc -o {in} {out}", refusal},
      {"doc.kw", "tokv {in} {out}", refusal},
      {"old.kw", "docrevup {in} {out}", refusal},
      {"letter.doc", "msworddoc {in} {out}", refusal},
      {"letter.doc", "kvhost filter " + kvmsw + " {in} {out}", refusal},
      {"pic.ppm", "gfxconv -s " + suite + " -o gif {in} {out}", refusal},
      {"sheet.slk", "sheetimp -z " + strfl + " -a {out} -s {in}", refusal},
      {"sheet.slk", "sheetimp -z " + strfl + " -a other.ks -G {out} -s {in}", refusal},
      {"sheet.dump", "sheetexp -a {in} -l{out}", refusal},
      {"sheet.dump", "sheetexp -a {in} -s{out}", refusal},
      {"text.wp6", "fromwp6 {in} {out}", kit},
      {"text.vif", "tokv4 {in} {out}", kit},
      {"word6.doc", "fromww6 {in} {out}", kit},
      // The names a program makes: docrtf's input up to its last "." with ".rtf",
      // plaindoc's with ".kw" (import) or nothing (export), tokv's output with ".kw".
      {"doc.rtf", "docrtf {in}", refusal},
      {"doc.kw", "plaindoc {in}", refusal},
      {"doc", "plaindoc -o {in}", refusal},
      {"doc.kw", "tokv {in} doc", refusal},
  };
  for (const auto& row : rows) {
    if (!fs::exists(files + "/" + row.input)) fs::copy_file(files + "/doc.kw", files + "/" + row.input);
    const std::string input = files + "/" + row.input, before = Slurp(input);
    const bool named = row.command.find("{out}") != std::string::npos;
    // The same file by its own name, by its full path, by a hard and a symbolic link.
    std::vector<std::pair<std::string, std::string>> pairs = {{row.input, row.input}};
    // The links keep the input's extension: tokv adds ".kw" to a name without it.
    const std::string hard = "hard" + fs::path(row.input).extension().string(),
                      soft = "soft" + fs::path(row.input).extension().string();
    if (named) {
      fs::create_hard_link(input, files + "/" + hard);
      fs::create_symlink(row.input, files + "/" + soft);
      pairs.insert(pairs.end(), {{row.input, input}, {input, hard}, {row.input, soft}});
    }
    const std::set<std::string> there = listing();
    for (const auto& [in, out] : pairs) {
      std::string cmd = kBin + "/" + row.command, said;
      cmd.replace(cmd.find("{in}"), 4, in);
      if (named) cmd.replace(cmd.find("{out}"), 5, out);
      SCOPED_TRACE(cmd);
      EXPECT_NE(inFiles(cmd, &said), 0) << said;
      EXPECT_NE(said.find(row.said), std::string::npos) << said;
      EXPECT_EQ(Slurp(input), before);
      EXPECT_EQ(listing(), there);
    }
    fs::remove(files + "/" + hard);
    fs::remove(files + "/" + soft);
  }
}

TEST_F(OwnInput, DocresaveRewritesItsInputInPlace) {
  fs::copy_file(sample(), files + "/doc.kw");
  made(kBin + "/docresave doc.kw elsewhere.kw");
  const std::string resaved = Slurp(files + "/elsewhere.kw");
  made(kBin + "/docresave doc.kw doc.kw");
  EXPECT_EQ(Slurp(files + "/doc.kw"), resaved);
  // Through a symbolic link the link stays and its file takes the document; a file
  // with a hard link keeps it.
  fs::create_symlink("doc.kw", files + "/soft");
  made(kBin + "/docresave doc.kw soft");
  EXPECT_TRUE(fs::is_symlink(files + "/soft"));
  fs::create_hard_link(files + "/doc.kw", files + "/hard");
  made(kBin + "/docresave hard doc.kw");
  EXPECT_TRUE(fs::equivalent(files + "/hard", files + "/doc.kw"));
  EXPECT_EQ(Slurp(files + "/doc.kw"), resaved);
  EXPECT_EQ(listing(), (std::set<std::string>{"doc.kw", "elsewhere.kw", "hard", "soft"}));
}

TEST_F(OwnInput, ConvdriverGivesATargetThatIsItsSourceTheSuffix) {
  fs::copy_file(std::string(KV_KIT_RIVAD_DATA) + "/charfmt.vif", files + "/text.vif");
  made(kBin + "/toww6 text.vif word6.doc");
  const std::string before = Slurp(files + "/word6.doc");
  fs::create_symlink("word6.doc", files + "/link.doc");
  made(kBin + "/convdriver -x 0 -im fromww6 -om towp6 -o link.doc word6.doc");
  EXPECT_EQ(Slurp(files + "/word6.doc"), before);
  EXPECT_TRUE(Slurp(files + "/link.doc.doc").starts_with("\xFFWPC")) << "no WordPerfect target beside the source";
}

}  // namespace
