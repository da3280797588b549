// The compiled macro packages as the host records them: fifteen in their order, the
// empty one installed like the others, and the record layouts the built-ins' arrays
// follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sspackages.h"

namespace {

// Turns a package's pointer and count into strings that compare by content. A null pointer with
// count 0, as in the empty package, gives an empty list.
std::vector<std::string> list(const char* const* items, int count) {
  return std::vector<std::string>(items, items + count);
}

}  // namespace

TEST(MacroPackages, FifteenAreInstalledInTheirOrder) {
  // Packages are appended to a list shared by the process, so positions are counted from its size
  // before the install.
  const size_t before = KelInstalledPackages().size();
  ASSERT_EQ(SSKelInstall(), 0);
  const auto& all = KelInstalledPackages();
  ASSERT_EQ(all.size(), before + 15);
  const char* const order[] = {"ss_chdlg", "ss_dlg",  "ss_dlg2",   "sschart", "sschdlg2",
                               "ssfuncs",  "sshdrftr", "sslib",    "sslib2",  "ssobject",
                               "ssfilters", "rq5menu", "rq5sqv",   "rq5num",  "rq5_func"};
  std::map<std::string, const KelModulePackage*> byName;
  for (size_t i = 0; i < 15; ++i) {
    const KelModulePackage& p = all[before + i];
    EXPECT_STREQ(p.name, order[i]);
    // The map points into the installed list, so the pointers hold only while no further package
    // is installed.
    byName[p.name] = &p;
    for (const std::string& m : list(p.macros, p.macroCount)) EXPECT_EQ(m.back(), '@') << p.name << " " << m;
  }
  // Public macros per package; none in the empty package or in the function package.
  const std::map<std::string, int> publicCount = {
      {"ss_chdlg", 42}, {"ss_dlg", 89}, {"sschart", 31}, {"sschdlg2", 2}, {"ssfuncs", 103}, {"sshdrftr", 0},
      {"sslib", 553},   {"ssobject", 51}, {"ssfilters", 12}, {"rq5menu", 39}, {"rq5sqv", 12}, {"rq5num", 5},
      {"rq5_func", 0}};
  // Each name here must also be in the order above: looking up an unknown one would insert a null
  // pointer, which is then followed.
  for (const auto& [name, count] : publicCount) EXPECT_EQ(byName[name]->macroCount, count) << name;
  const KelModulePackage* empty = byName["sshdrftr"];
  EXPECT_EQ(empty->macros, nullptr);
  EXPECT_EQ(empty->formatCount, 0);
  EXPECT_EQ(empty->textCount, 0);
  // Names the module's own code and the built-in table call.
  const auto has = [&](const char* package, const char* macro) {
    const auto m = list(byName[package]->macros, byName[package]->macroCount);
    return std::find(m.begin(), m.end(), macro) != m.end();
  };
  EXPECT_TRUE(has("ss_dlg2", "SS_MENU_COMBO_FONT_FACE@"));
  EXPECT_TRUE(has("sslib", "FILTER_SS_TO_WK1@"));
  EXPECT_TRUE(has("sslib", "SS_GET_CELL@"));
  // The export program and its options are texts of the filter package.
  const auto texts = list(byName["ssfilters"]->texts, byName["ssfilters"]->textCount);
  // The texts must match whole entries, so the leading space of " -D" and the others counts.
  for (const char* t : {"sheetimp", "sheetexp", " -D", " -U", " -Q", "SheetExp : Conversion failed."})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

TEST(MacroPackages, RecordLayoutsGiveTheBuiltInsElementOrder) {
  // This reads the compiled table directly and needs no install. Index 7 is sslib's place in the
  // order checked above, and the name check stops the test if the table shifts.
  const KelModulePackage& lib = ss_kel_packages[7];
  ASSERT_STREQ(lib.name, "sslib");
  std::map<std::string, std::vector<std::string>> formats;
  for (int i = 0; i < lib.formatCount; ++i)
    formats[lib.formats[i].name] = list(lib.formats[i].fields, lib.formats[i].fieldCount);
  // The map is keyed by name, so this counts distinct layouts; two with the same name would count
  // once.
  EXPECT_EQ(formats.size(), 30u);
  // A field's position is its index in the KEL array: in SS_CELL_, TYPE is 2 and VALUE is 11, the
  // numbers the cell tests read by. Moving a field therefore breaks code that uses the index.
  const struct {
    const char* name;
    std::vector<std::string> fields;
  } cases[] = {
      {"SS_RANGE_", {"LEFT_COL", "TOP_ROW", "RIGHT_COL", "BOTTOM_ROW", "START_SHEET", "END_SHEET"}},
      {"SS_CELL_",
       {"ROW", "COL", "TYPE", "DISPLAY_STR", "ENTRY_STR", "STYLE_TYPE", "JUST", "WRAP_TEXT", "PROTECTED",
        "INVISIBLE", "PRECISION", "VALUE", "SHEET", "VALIGN"}},
      {"SS_PUTCELL_INFO_", {"CELL", "VALUE", "NOUPDATE"}},
      {"HDRFTR_PG_INFO", {"HDR_OFFSET", "FTR_OFFSET", "[HDR, [HDRFTR_LINE_INFO]]", "[FTR, [HDRFTR_LINE_INFO]]"}},
      {"SS_CELL_ATTR_INFO@",
       {"[BORDERS, BORDERS_INFO_]", "[FONT, SS_FONT_INFO@]", "[NUM_STYLE, SS_NUM_STYLE_INFO@]", "COLOR", "HALIGN",
        "VALIGN", "WRAP_TEXT", "PROTECTED", "INVISIBLE"}},
  };
  // Vectors compare by length and order as well as by name. A layout that is absent appears as an
  // empty list and fails here.
  for (const auto& c : cases) EXPECT_EQ(formats[c.name], c.fields) << c.name;
  EXPECT_EQ(formats["SS_STATUS_"].size(), 28u);
  EXPECT_EQ(formats["SS_STATUS_"].back(), "CALC_INTERVAL");
}
