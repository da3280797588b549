// The module's export table as the host sees it: one table for every call, its rows
// in byte order of their names, found by name and ended by the null pair.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "exportfind.h"
#include "geexport.h"
#include "geopen.h"
#include "gedoc.h"
#include "kvmodules.h"

namespace {

const GeExportEntry* find(const GeExportEntry* table, const char* name) { return FindExport(table, name); }

}  // namespace

TEST(ExportTable, OneTableSortedAndFoundByName) {
  const GeExportEntry* table = GEGetExportTable();
  EXPECT_EQ(geExportTableAsked(), 1);
  EXPECT_EQ(GEGetExportTable(), table);
  int n = 0;
  for (; table[n].name; n++) {
    EXPECT_NE(table[n].function, nullptr) << table[n].name;
    if (n > 0) {
      EXPECT_LT(std::strcmp(table[n - 1].name, table[n].name), 0) << table[n].name;
    }
  }
  EXPECT_EQ(table[n].function, nullptr);
  EXPECT_EQ(find(table, "gloc")->function, reinterpret_cast<void*>(&gloc));
  EXPECT_EQ(find(table, "textMsg")->function, reinterpret_cast<void*>(&textMsg));
  EXPECT_EQ(find(table, "geFilterDocToCurRev")->function, reinterpret_cast<void*>(&geFilterDocToCurRev));
  // Upper-case initials first: the last of them directly before the first lower-case.
  const GeExportEntry* lower = find(table, "addStrToTextBox");
  ASSERT_NE(lower, nullptr);
  EXPECT_STREQ(lower[-1].name, "PXthimble");
  for (const char* missing : {"gfreeze", "Gz", "zzz", ""}) EXPECT_EQ(find(table, missing), nullptr) << missing;
}

// The host loads the module by its entry.
TEST(ExportTable, TheModuleLoadsThroughItsEntry) {
  const std::string path = std::string(KV_LIB_DIR) + "/libgraphics.so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Entry = const GeExportEntry* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "GEGetExportTable"));
  ASSERT_NE(entry, nullptr);
  const GeExportEntry* table = entry();
  EXPECT_EQ(entry(), table);
  EXPECT_NE(find(table, "regloc"), nullptr);
  std::string error;
  EXPECT_EQ(KelLoadModule(path.c_str(), "GE", &error), 0) << error;
  dlclose(lib);
}
