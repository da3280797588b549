// The cell built-ins through the host program: "kvhost call -m libsheet" on dumps that
// sheetimp made from SYLK files that Gnumeric's ssconvert wrote, the same edits made
// to the source and recalculated by ssconvert giving the same values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "kvcalltool.h"

namespace {

using namespace kvcalltool;

// Both edits and both reads go through one host run, and the expected values come from ssconvert
// recalculating the same edits. By hand, C1 is 10+2 = 12 and C2 is 10/4.25+12, about 14.353.
TEST(ModuleCall, PutThenGetMatchesTheRecalculatedSource) {
  if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed";
  TempDir dir;
  const std::string dump = dumpOf(dir, "1,2,=A1+B1\n3,4.25,=A2*B2\n");
  const std::string put1 = argFile(dir, "p1.kd", texts({"A1", "10"}));
  const std::string put2 = argFile(dir, "p2.kd", texts({"C2", "=A1/B2+C1"}));
  const std::string get = argFile(dir, "g.kd", texts({"C2"}));
  const std::string range = argFile(dir, "r.kd", texts({"A1..C2"}));
  // The four calls share one loaded document and run in the order written, so the gets see what
  // the puts changed. The original dump stays as it was, since -save names another file.
  CallRun r = kvcall("-v " + quote(dump) + " -save " + quote(dir / "out.ks") + " SS_PUT_CELL@ " + put1 +
                 " + SS_PUT_CELL@ " + put2 + " + SS_GET_CELL@ " + get + " + SS_GET_RANGE_DATA@ " + range);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<KelData> res = results(r.out);
  // One datum is printed per call, so the index in res is the position of the call; a put yields
  // null.
  ASSERT_EQ(res.size(), 4u) << r.out;
  EXPECT_EQ(res[0], KV_NULL);
  EXPECT_EQ(res[1], KV_NULL);
  // The cell record of C2: row, column, a formula, its entry text.
  ASSERT_EQ(KvArraySize(res[2]), 14);
  // Row and column in the record count from zero, so C2 is row 1, column 2.
  EXPECT_EQ(KvIntFromArray(res[2], 0), 1);
  EXPECT_EQ(KvIntFromArray(res[2], 1), 2);
  // A type below 200 marks the formula here; the empty and not-available cells tested further down
  // have 204 and 205.
  EXPECT_LT(KvIntFromArray(res[2], 2), 200);

  // The same edits in the source, recalculated by ssconvert.
  std::ofstream(dir / "edited.csv") << "10,2,=A1+B1\n3,4.25,=A1/B2+C1\n";
  ASSERT_EQ(std::system(("ssconvert --recalc " + quote(dir / "edited.csv") + " " + quote(dir / "theirs.csv") +
                         " >/dev/null 2>&1").c_str()), 0);
  std::ifstream theirs(dir / "theirs.csv");
  std::string line;
  for (int row = 0; row < 2 && std::getline(theirs, line); ++row) {
    std::stringstream fields(line);
    std::string field;
    // The row still belongs to res[3] and is released with it below, so it must not be freed here.
    KelData ours = KvArrayElement(res[3], row);
    for (int col = 0; col < 3 && std::getline(fields, field, ','); ++col) {
      EXPECT_NEAR(KvFloatFromArray(ours, col), std::stod(field), 1e-12) << row << "," << col;
    }
  }
  // Element 11 of the cell record is its numeric value, the VALUE field of the SS_CELL_ layout.
  EXPECT_NEAR(KvFloatFromArray(res[2], 11), 10 / 4.25 + 12, 1e-12);
  for (KelData d : res) KvFreeData(d);
  // The saved document holds the edits.
  const std::string a1 = argFile(dir, "a1.kd", texts({"A1"}));
  // A second process loads the saved file, so nothing can come from the first run's memory. The
  // argument file for C2 is reused: argFile frees the value but leaves the file in the directory.
  CallRun saved = kvcall("-v " + quote(dir / "out.ks") + " SS_GET_CELL_DATA@ " + a1 + " + SS_GET_CELL_DATA@ " + get);
  ASSERT_EQ(saved.status, 0) << saved.out;
  std::vector<KelData> back = results(saved.out);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(KvFloatFromDataPtr(back[0]), 10);
  EXPECT_NEAR(KvFloatFromDataPtr(back[1]), 10 / 4.25 + 12, 1e-12);
  for (KelData d : back) KvFreeData(d);
}

// A message of the module shows its text from the catalogue the build made, also
// without a suite directory ($KVHOME): a formula naming an undefined name is told
// as such, not by its number.
TEST(ModuleCall, MessagesShowTheirTextWithoutASuiteDirectory) {
  // The SYLK source is written by hand, so this test runs without ssconvert. Y is the row and X
  // the column: A1 holds 1.5, and A2 holds 6.5 with the formula sum(total), where nothing defines
  // total.
  TempDir dir;
  std::ofstream(dir / "book.slk") << "ID;PGnumeric;N;E\nC;Y1;X1;K1.5\nC;Y2;X1;K6.5;Esum(total)\nE\n";
  const std::string bin = KV_BIN_DIR;
  ASSERT_EQ(std::system((bin + "/sheetimp -z -X" + bin + "/sheets.strfl -a" + quote(dir / "book.ks") + " -s" +
                         quote(dir / "book.slk") + " >/dev/null 2>&1").c_str()),
            0);
  const std::string put = argFile(dir, "p.kd", texts({"A1", "2"}));
  // The command is built here and not by kvcall because KVHOME has to be removed from the host's
  // environment. Error output is merged in, so the message is found on either stream.
  const std::string out = CommandOutput("env -u KVHOME " + bin + "/kvhost call -m libsheet -v " +
                                        quote(dir / "book.ks") + " SS_PUT_CELL@ " + put + " 2>&1");
  EXPECT_NE(out.find("Undefined name\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("message 20481"), std::string::npos) << out;
}

// Cell and range cases: an empty cell, the text limit, a not-available value, bad
// dates, short cell arrays, five elements, structured comments.
TEST(ModuleCall, CellAndRangeCases) {
  if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed";
  TempDir dir;
  // The data fills A1 to B5 only, so F9 and column E start out empty, and B5 holds 10.
  const std::string dump = dumpOf(dir, "1,2\n3,4\n5,6\n7,8\n9,10\n");
  // Each call overwrites the same a.kd and starts a new host on the unchanged dump. Nothing is
  // saved, so a put in one block is not seen by the next; calls that depend on each other need one
  // kvcall joined with "+".
  auto one = [&](const std::string& name, KelData args) {
    return kvcall("-v " + quote(dump) + " " + name + " " + argFile(dir, "a.kd", args));
  };
  {
    CallRun r = one("SS_GET_CELL@", texts({"F9"}));
    ASSERT_EQ(r.status, 0) << r.out;
    KelData d = results(r.out)[0];
    // Reading an empty cell succeeds and gives a full record: type 204, an empty display text and
    // the value 0.
    EXPECT_EQ(KvIntFromArray(d, 2), 204);
    EXPECT_STREQ(KvStrPtrFromArray(d, 3), "");
    EXPECT_EQ(KvFloatFromArray(d, 11), 0);
    KvFreeData(d);
  }
  {
    CallRun r = one("SS_GET_CELL_DATA@", texts({"F9"}));
    ASSERT_EQ(r.status, 0);
    // The data call tells an empty cell apart from a zero: it gives null where the record above
    // has 0.
    EXPECT_EQ(results(r.out)[0], KV_NULL);
  }
  // The two lengths sit on either side of the limit: 1096 characters are accepted and 1097 are
  // refused with an error.
  for (size_t n : {1096u, 1097u}) {
    const std::string text(n, 'x');
    CallRun r = one("SS_PUT_CELL@", texts({"E1", text.c_str()}));
    if (n == 1096) {
      EXPECT_EQ(r.status, 0) << r.out;
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.out.find("error 4135: Cell text too long"), std::string::npos) << r.out;
    }
  }
  {
    KelData put = texts({"E2"});
    // The not-available value is added as a datum of its own, since texts() can only make strings.
    // The put must keep it as such: the record then has type 205 and the data call returns NA.
    put = KvAddDataToArray(put, 1, KvSSMakeNaData());
    const std::string putFile = argFile(dir, "na.kd", put);
    const std::string getFile = argFile(dir, "g.kd", texts({"E2"}));
    CallRun r = kvcall("-v " + quote(dump) + " SS_PUT_CELL@ " + putFile + " + SS_GET_CELL@ " + getFile +
                   " + SS_GET_CELL_DATA@ " + getFile);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<KelData> res = results(r.out);
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(KvIntFromArray(res[1], 2), 205);
    EXPECT_TRUE(KvSSIsNa(res[2]));
    for (KelData d : res) KvFreeData(d);
  }
  {
    CallRun r = one("SS_DATE_VALUE@", texts({"no date"}));
    ASSERT_EQ(r.status, 0);
    KelData d = results(r.out)[0];
    // A text that is no date does not fail the call. The status stays 0, and the result array says
    // so with -1 in its first element and 0 in its second.
    EXPECT_EQ(KvIntFromArray(d, 0), -1);
    EXPECT_EQ(KvIntFromArray(d, 1), 0);
    KvFreeData(d);
  }
  // [3, 4] is D5 of the current sheet, as is [3, 4, null]; five elements fail.
  {
    // A cell argument has the column first and the row second, both from zero, the reverse of the
    // cell record. Here [1, 4] is column B, row 5, which holds 10. The outer array is the argument
    // list, with the cell as its single element.
    KelData cell = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 1), 1, 4);
    CallRun r = one("SS_GET_CELL_DATA@", KvAddArrayToArray(KvMakeArray(0), 0, cell));
    ASSERT_EQ(r.status, 0) << r.out;
    KelData d = results(r.out)[0];
    EXPECT_EQ(KvFloatFromDataPtr(d), 10);  // B5
    KvFreeData(d);
  }
  {
    KelData cell = KvMakeArray(0);
    for (int i = 0; i < 5; ++i) cell = KvAddIntToArray(cell, i, 0);
    CallRun r = one("SS_GET_RANGE_DATA@", KvAddArrayToArray(KvMakeArray(0), 0, cell));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("error 4135: Invalid argument"), std::string::npos) << r.out;
  }
  {
    // The steps set a comment, read it, set it to an empty text, read it again, and last try an
    // empty name.
    const std::string set1 = argFile(dir, "s1.kd", texts({"Reviewer", "ann"}));
    const std::string set2 = argFile(dir, "s2.kd", texts({"Reviewer", ""}));
    const std::string get = argFile(dir, "sg.kd", texts({"Reviewer"}));
    const std::string noName = argFile(dir, "sn.kd", texts({"", "x"}));
    CallRun r = kvcall("-v " + quote(dump) + " SS_SET_STRUCTURED_COMMENT@ " + set1 + " + SS_GET_STRUCTURED_COMMENT@ " +
                   get + " + SS_SET_STRUCTURED_COMMENT@ " + set2 + " + SS_GET_STRUCTURED_COMMENT@ " + get +
                   " + SS_SET_STRUCTURED_COMMENT@ " + noName);
    EXPECT_EQ(r.status, 1);
    // Results print up to the failing call: "-" for the first set, "ann for the read, "-" for the
    // second set, and "-" again because an empty text removed the comment. The failing call has to
    // come last for all four to show.
    EXPECT_NE(r.out.find("-\n\"ann\n-\n-\nerror 4135: Structured comment requires a name"), std::string::npos)
        << r.out;
  }
}

// The export macros through the real export program: Gnumeric reads the values.
TEST(ModuleCall, ExportMacrosWriteFilesGnumericReads) {
  if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed";
  TempDir dir, suite;
  // The suite directory holds just links to the export program and the string file, and KVHOME
  // points the host at it. Removing the directory afterwards deletes the links, not the built
  // files.
  ASSERT_EQ(symlink(KV_BIN_DIR "/sheetexp", (suite / "sheetexp").c_str()), 0);
  ASSERT_EQ(symlink(KV_BIN_DIR "/sheets.strfl", (suite / "sheets.strfl").c_str()), 0);
  const std::string dump = dumpOf(dir, "12.5,7\n=A1*4,-3\n");
  const struct {
    const char* macro;
    const char* file;
  } formats[] = {{"FILTER_SS_TO_WK1@", "out.wk1"}, {"FILTER_SS_TO_SYLK@", "out.slk"},
                 {"FILTER_SS_TO_DIF@", "out.dif"}, {"FILTER_SS_TO_CSV@", "out.csv"}};
  std::string words = "-v " + quote(dump);
  const char* separator = " ";
  for (const auto& f : formats) {
    // The first macro follows a space and each later one " + ", so all four exports run in one
    // host process on the same document.
    words += separator + std::string(f.macro) + " " +
             argFile(dir, std::string(f.file) + ".kd", texts({(dir / f.file).c_str()}));
    separator = " + ";
  }
  const std::string env = "KVHOME=" + quote(suite.path) + " ";
  const std::string file = dir / "status";
  const std::string out = CommandOutput(env + KV_BIN_DIR "/kvhost call -m libsheet " + words + "; echo $? >" + file);
  // The value stays -1 if the shell left no status file, so a command that never ran is not taken
  // for success.
  int status = -1;
  std::ifstream(file) >> status;
  ASSERT_EQ(status, 0) << out;
  for (const auto& f : formats) {
    const std::string csv = dir / (std::string(f.file) + ".txt");
    ASSERT_EQ(std::system(("ssconvert -T Gnumeric_stf:stf_csv " + quote(dir / f.file) + " " + quote(csv) +
                           " >/dev/null 2>&1").c_str()), 0) << f.macro;
    std::ifstream in(csv);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each format must carry the formula's result as well as the plain numbers: 12.5*4 gives 50.
    EXPECT_EQ(all, "12.5,7\n50,-3\n") << f.macro;
  }
}

TEST(ModuleCall, UnknownMacroAndUsage) {
  if (!haveSsconvert()) GTEST_SKIP() << "ssconvert is not installed";
  TempDir dir;
  const std::string dump = dumpOf(dir, "1\n");
  CallRun r = kvcall("-v " + quote(dump) + " SS_PRINT_SELECTED@");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error 4106"), std::string::npos) << r.out;
  // With a document but no macro to call, the host ends with the usage status 2, distinct from the
  // 1 of a failed call.
  EXPECT_EQ(kvcall("-v " + quote(dump)).status, 2);
}

}  // namespace

namespace {

// The one-command chart macros on a dump holding a chart object and its chart: each
// defines its group, and the saved dump's chart block holds them.
TEST(ModuleCall, ChartPackageMacrosDefineTheGroups) {
  TempDir dir;
  std::ofstream(dir / "chart.ks") << "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n"
                                     "Graphic Obj Start: ~F~\nObject Type: Chart\nObject Plane: A:\n"
                                     "Graphic Obj End: ~F~\nChart Name: ~F~\nChart Type: ~Line~\nChart End\n"
                                     "*END SPREADSHEETS\n";
  // The returned word begins with a space, so it can follow a macro name directly.
  auto arg = [&](const char* name, KelData value) { return std::string(1, ' ').append(argFile(dir, name, value)); };
  KelData group = KvMakeArray(0);
  group = KvAddStrToArray(group, 0, "F");
  group = KvAddStrToArray(group, 1, "Data");
  group = KvAddIntToArray(group, 2, 7);
  group = KvAddArrayToArray(group, 3, texts({"A:A1..A:A3", "A:B1..A:B3"}));
  // Groups are numbered in the order they are defined, so the order of these calls fixes the
  // numbers 0 to 4 expected below.
  CallRun r = kvcall("-v " + quote(dir / "chart.ks") + " -save " + quote(dir / "out.ks") +
                     " SS_CHART_DEFINE_TITLE@" + arg("t.kd", texts({"F", "A:C1"})) +
                     " + SS_CHART_DEFINE_FOOTER@" + arg("f.kd", texts({"F", "A:C2"})) +
                     " + SS_CHART_DEFINE_AXIS_RANGE@" + arg("x.kd", texts({"F", "axis x0", "A:D1..A:D3"})) +
                     " + SS_CHART_DEFINE_LEGEND_TITLE@" + arg("l.kd", texts({"F", "A:C3"})) +
                     " + SS_CHART_DEFINE_DATA_GROUP@" + arg("d.kd", group));
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(dir / "out.ks");
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t from = saved.find("Chart Name: ~F~");
  ASSERT_NE(from, std::string::npos) << saved;
  // The whole block from the chart's name up to its end is compared, so an extra or missing line
  // fails too. The two ranges of the data group are joined by a comma.
  EXPECT_EQ(saved.substr(from, saved.find("Chart End", from) - from),
            "Chart Name: ~F~\nChart Type: ~Line~\n"
            "Chart Group 0: A:C1 ~Main Title~ ~title~ ~~\n"
            "Chart Group 1: A:C2 ~Footer~ ~footer~ ~~\n"
            "Chart Group 2: A:D1..A:D3 ~Axis Labels~ ~axis x0~ ~~\n"
            "Chart Group 3: A:C3 ~Legend Title~ ~legend_title~ ~~\n"
            "Chart Group 4: A:A1..A:A3,A:B1..A:B3 ~Data Group~ ~Data~ ~~\n");
  // A range text that is not one area is the macro's error.
  r = kvcall("-v " + quote(dir / "chart.ks") + " SS_CHART_DEFINE_DATA_GROUP@" +
             arg("bad.kd", [] {
               KelData g = KvMakeArray(0);
               g = KvAddStrToArray(g, 0, "F");
               g = KvAddStrToArray(g, 1, "Data");
               g = KvAddIntToArray(g, 2, 7);
               // One text naming two areas is refused, while two areas as separate elements were
               // accepted above.
               return KvAddArrayToArray(g, 3, texts({"A1..A2, B1"}));
             }()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Invalid range text"), std::string::npos) << r.out;
}

}  // namespace
