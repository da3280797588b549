// The module's export table as the host sees it: one table for every call, its rows
// in byte order of their names, found by name and ended by the null pair.
#include <gtest/gtest.h>

#include "getemplate.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "exportfind.h"
#include "geexport.h"
#include "geinsetsvc.h"
#include "geopen.h"
#include "grgfx.h"
#include "kvtasks.h"
#include "kvtaskmem.h"
#include "kvvalue.h"
#include "gedoc.h"
#include "kvmodules.h"

namespace {

const GeExportEntry* find(const GeExportEntry* table, const char* name) { return FindExport(table, name); }

}  // namespace

// Checks the table linked into the test itself, so its entries can be compared with the addresses
// of the functions they name.
TEST(ExportTable, OneTableSortedAndFoundByName) {
  const GeExportEntry* table = GEGetExportTable();
  // The mark reads 1 once the table has been fetched, and a second call must return the same
  // pointer, not a new table.
  EXPECT_EQ(geExportTableAsked(), 1);
  EXPECT_EQ(GEGetExportTable(), table);
  int n = 0;
  for (; table[n].name; n++) {
    EXPECT_NE(table[n].function, nullptr) << table[n].name;
    if (n > 0) {
      // Strictly less, so a name listed twice fails as well as one out of order.
      EXPECT_LT(std::strcmp(table[n - 1].name, table[n].name), 0) << table[n].name;
    }
  }
  // The loop stops at the null name, so n is now the index of the closing row, whose function must
  // be null too.
  EXPECT_EQ(table[n].function, nullptr);
  // A sample of rows is checked against the real functions; a name tied to the wrong function
  // would pass the null check above.
  EXPECT_EQ(find(table, "gloc")->function, reinterpret_cast<void*>(&gloc));
  EXPECT_EQ(find(table, "textMsg")->function, reinterpret_cast<void*>(&textMsg));
  EXPECT_EQ(find(table, "geFilterDocToCurRev")->function, reinterpret_cast<void*>(&geFilterDocToCurRev));
  EXPECT_EQ(find(table, "grApplyTemplateToChild")->function, reinterpret_cast<void*>(&grApplyTemplateToChild));
  // Upper-case initials first: the last of them directly before the first lower-case.
  const GeExportEntry* lower = find(table, "addStrToTextBox");
  // Has to be an assertion that stops the test, because the next line reads the row before this
  // one through the pointer.
  ASSERT_NE(lower, nullptr);
  EXPECT_STREQ(lower[-1].name, "PXthimble");
  // Near misses for a search by order: "gfreeze" extends the row "gfree", "Gz" falls between two
  // rows, "zzz" sorts past the last one and the empty name before the first.
  for (const char* missing : {"gfreeze", "Gz", "zzz", ""}) EXPECT_EQ(find(table, missing), nullptr) << missing;
}

// The host loads the module by its entry: the table is the module's whole surface,
// 86 names in byte order and the null pair.
TEST(ExportTable, TheLoadedModulesTableIsWhole) {
  const std::string path = std::string(KV_LIB_DIR) + "/libgraphics.so";
  // RTLD_NOW resolves the module's functions at load time, so an unresolved one fails here and not
  // at some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Entry = const GeExportEntry* (*)();
  // The entry is the only symbol looked up by name in the library; the functions are reached
  // through the table it returns.
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "GEGetExportTable"));
  ASSERT_NE(entry, nullptr);
  const GeExportEntry* table = entry();
  EXPECT_EQ(entry(), table);
  // The expected rows in strcmp order, where capitals sort before small letters. A new export must
  // be added at its sorted place here, and the count and the closing index below raised with it.
  const char* const names[] = {
      "CvtAttrText", "GECmdStatus", "GEDeletePieGroup", "GEIsPieChart", "GEKelInstall", "GEKelMacroId",
      "GEMenuBarInfoModified", "GETiffToGE", "GEUpdateMenuBarInfo", "GEthimble", "GetWashoutColor",
      "GrGetDocLinksInfo", "GrLocalizeDocLinks", "GrSetDocLinksInfo", "GrSetRmInfo", "KelbAssignGraphic",
      "KelbCreateGraphic", "KelbDestroyGraphic", "KelbGetGraphic", "KelbGraphicFuncs", "KelbLoadGraphic",
      "KelbReadGraphicBuffer", "KelbReadGraphicFile", "KelbReadRasterInfo", "KelbWriteGraphicBuffer",
      "KelbWriteGraphicFile", "KvFreeGFXbyPID", "KvGFXFromData", "KvGetGFXfromUID", "KvGetPIDfromGFX",
      "KvMakeGFXData", "KvRenderIconObject", "PXthimble", "addStrToTextBox", "badAssert", "calcExtents",
      "clearGE", "colormapInit", "convertPath", "cvtInsertNewLines", "disposePaths", "disposeThing", "ellToPath",
      "extractChartIndexFromKEL", "extractSizeAndAngle", "foundCmap", "freeCmap", "gClearPage",
      "gConvertUnitsToDots", "gInstantiateTxt", "gJavaCursor", "gJavaFillrect", "gJavaMaskBits", "gResetPage",
      "geFilterDocToCurRev", "geVerifyPNameCollision", "gematherr", "getEllPath", "getGroupIndex", "getTextInfo",
      "gfree", "gloc", "grApplyTemplateToChild", "grCreateInsetImageGraphic", "grDestroyInsetGraphic",
      "grInitBasePrint",
      "grInitPresentationPrint", "grMeasureInsetObject", "grMeasureInsetObjectArea", "grMouseDotsToUnits",
      "grPackageInsetObject", "grPackageMouseData", "grRenderAssociatedGraphic", "initDefaultMapWithDefaults",
      "isRectForm", "kvtNeedBullet", "loadCmapEntry", "makeData", "makePrim", "makeThing", "regloc",
      "removeFromGroup", "ssbgChartUpdateGroup", "tAddToGroup", "tAddToPaintList", "textMsg", "unionExtents"};
  ASSERT_EQ(std::size(names), 87u);
  for (size_t i = 0; i < std::size(names); i++) {
    // Stops the test at a table that ends early, before the null name reaches strcmp-like checks
    // or the search.
    ASSERT_NE(table[i].name, nullptr) << i;
    EXPECT_STREQ(table[i].name, names[i]);
    EXPECT_NE(table[i].function, nullptr) << names[i];
    // The search must return this very row, not merely one with an equal name.
    EXPECT_EQ(find(table, names[i]), &table[i]) << names[i];
    if (i > 0) {
      // Checks the expected list itself, so a name put in the wrong place here is told apart from
      // a fault in the table.
      EXPECT_LT(std::strcmp(names[i - 1], names[i]), 0) << names[i];
    }
  }
  // The 87 names fill indices 0 to 86, so the null pair sits at 87. An extra row at the end of the
  // table would show up here.
  EXPECT_EQ(table[87].name, nullptr);
  EXPECT_EQ(table[87].function, nullptr);
  // Neighbours are read through the found pointer, which shows that it points into the table and
  // not at a copy of the row.
  EXPECT_STREQ(find(table, "addStrToTextBox")[-1].name, "PXthimble");
  EXPECT_STREQ(find(table, "kvtNeedBullet")[-1].name, "isRectForm");
  EXPECT_STREQ(find(table, "kvtNeedBullet")[1].name, "loadCmapEntry");
  // Names between rows, past the last one, and none.
  for (const char* missing : {"GEKelMacroIdx", "KvRender", "gJavaDot", "unionExtentsZ", "zzz", "Zz"})
    EXPECT_EQ(find(table, missing), nullptr) << missing;
  std::string error;
  // Loads the same library through the host's own loader, with 0 for success; the error text is
  // printed if that fails.
  EXPECT_EQ(KelLoadModule(path.c_str(), "GE", &error), 0) << error;
  // The table lies in the library, so nothing may read it through this pointer once the handle is
  // given up.
  dlclose(lib);
}

namespace {

// Reads an element as a number whether it is stored as an integer or not. Whatever is not an
// integer is read as a float, so the element must be one of the two.
double numberAt(KelData a, int i) {
  const KelData v = KvArrayElement(a, i);
  return KvIsInt(v) ? KvIntFromDataPtr(v) : KvFloatFromDataPtr(v);
}

}  // namespace

// Follows one graphic through packaging, measuring and rendering, and then repeats the calls after
// it is freed. The order matters, since the last checks need a handle that no longer resolves.
TEST(InsetServices, MeasureAndPackageAGraphicShownAsAnInset) {
  const int id = GrCreateGFX(33, 0);
  int pos = -1;
  GE* ge = nullptr;
  // pos is kept because GrFreeGFX needs it later, along with ge.
  ASSERT_EQ(GrRetrieveGFX(id, &pos, &ge), 0);
  reInitGe(ge);
  const GePrintInfo& p = ge->printInfo;
  const KelData handle = KvMakeGFXData(ge);
  // The units array holds 1000, a scale of 1 and the name "mils"; with scale 1 the measured sizes
  // equal the page's own numbers.
  KelData mils = KvMakeArray(4);
  mils = KvAddIntToArray(mils, 0, 1000), mils = KvAddIntToArray(mils, 1, 1), mils = KvAddIntToArray(mils, 2, 0);
  mils = KvAddStrToArray(mils, 3, "mils");
  // A source array of a page alone measures that whole page; page 0 or one past the
  // last measures the current page and does not count as given.
  for (int page : {1, 0, ge->pageCount + 1}) {
    KelData source = KvMakeArray(3);
    // An empty array in the rectangle's place leaves the page number as the only thing given.
    source = KvAddArrayToArray(source, 0, KvMakeArray(0));
    source = KvAddIntToArray(source, 1, page);
    const uintptr_t object = grPackageInsetObject(uintptr_t(handle), uintptr_t(source), uintptr_t(mils));
    ASSERT_TRUE(KvIsArray(KelData(object)));
    EXPECT_EQ(KvIntFromArray(KelData(object), 0), 2);
    const KelData packed = KvArrayElement(KelData(object), 2);
    // The packed source keeps an integer page only for page 1. For 0 and pageCount + 1 the element
    // is something else, yet the size measured below is still that of a page.
    EXPECT_EQ(KvIsInt(KvArrayElement(packed, 1)), page == 1) << "the page travels only when given: " << page;
    uintptr_t units = 0, size = 0;
    grMeasureInsetObject(object, &units, &size);
    ASSERT_TRUE(KvIsArray(KelData(units)) && KvIsArray(KelData(size)));
    EXPECT_EQ(KvIntFromArray(KelData(units), 0), 1000);
    EXPECT_EQ(KvIntFromArray(KelData(units), 1), 1);
    EXPECT_STREQ(KvStrPtrFromArray(KelData(units), 3), "mils");
    EXPECT_EQ(numberAt(KelData(size), 0), p.pageWidth) << page;
    EXPECT_EQ(numberAt(KelData(size), 1), p.pageHeight) << page;
    // The object, both results and the source belong to one round; handle and mils serve all three
    // rounds and are freed at the end.
    for (uintptr_t v : {object, units, size, uintptr_t(source)}) KvFreeData(KelData(v));
  }
  // Given x and width in half-mil units of two dots: the area reports them in those units.
  KelData halves = KvMakeArray(4);
  // Scale 2 makes one unit two dots. The last two elements are left unset.
  halves = KvAddIntToArray(halves, 0, 1000), halves = KvAddIntToArray(halves, 1, 2);
  KelData rect = KvMakeArray(4);
  // Only x at index 0 and width at index 2 are set; y and height stay null, which is how a value
  // not given is told from a zero.
  rect = KvAddIntToArray(rect, 0, 100), rect = KvAddIntToArray(rect, 2, 400);
  KelData source = KvMakeArray(1);
  source = KvAddArrayToArray(source, 0, rect);
  const uintptr_t object = grPackageInsetObject(uintptr_t(handle), uintptr_t(source), uintptr_t(halves));
  const KelData packedRect = KvArrayElement(KvArrayElement(KelData(object), 2), 0);
  EXPECT_EQ(KvIntFromArray(packedRect, 0), 100);
  EXPECT_TRUE(KvIsNullWord(KvArrayElement(packedRect, 1))) << "y was not given";
  uintptr_t units = 0, area = 0;
  grMeasureInsetObjectArea(object, &units, &area);
  ASSERT_EQ(KvArraySize(KelData(area)), 4);
  EXPECT_EQ(numberAt(KelData(area), 0), 100);
  EXPECT_EQ(numberAt(KelData(area), 2), 400);
  // The missing height runs from y to the bottom of the page. y is doubled into dots and the rest
  // halved back: with the bottom 10000 dots below the page origin and y at 500, it is (10000 -
  // 1000) / 2 = 4500.
  EXPECT_EQ(numberAt(KelData(area), 3), (p.pageY + p.pageHeight - ge->pageOriginY - numberAt(KelData(area), 1) * 2) / 2);
  for (uintptr_t v : {object, units, area, uintptr_t(source)}) KvFreeData(KelData(v));
  // Without a realized widget there is nothing to draw into: no image, yet the
  // graphic resolves.
  KelData shown = KvMakeArray(3);
  // The handle is copied because shown and handle are freed separately at the end.
  shown = KvAddIntToArray(shown, 0, 2), shown = KvAddDataToArray(shown, 1, KvCopyData(handle));
  // The result 0 means that the graphic was found, even though there was no widget to draw into.
  EXPECT_EQ(grRenderAssociatedGraphic(0, uintptr_t(shown), 0, 0), 0);
  EXPECT_EQ(KelData(grCreateInsetImageGraphic(0, uintptr_t(shown), 0, 0)), KV_NULL);
  // A handle of no graphic: none for everything, and the error of resolving it.
  GrFreeGFX(ge, pos);
  // The handle's data still exists here, but the graphic it names is gone. ge and p must not be
  // used from this point on.
  EXPECT_EQ(KelData(grPackageInsetObject(uintptr_t(handle), 0, 0)), KV_NULL);
  EXPECT_NE(grRenderAssociatedGraphic(0, uintptr_t(shown), 0, 0), 0);
  EXPECT_EQ(KelData(grCreateInsetImageGraphic(0, uintptr_t(shown), 0, 0)), KV_NULL);
  KvFreeData(shown);
  KvFreeData(handle);
  KvFreeData(mils);
  KvFreeData(halves);
  // Ends the task number under which the graphic was created, after the test has freed its own
  // arrays.
  KvTaskFreeMemory(33);
}

// Kinds 4 and 0 show the fallback, "unkobj.kg". The KV_APP constants must give the same documents
// as the plain numbers 1, 3 and 2.
TEST(InsetServices, EachApplicationKindHasItsIconDocument) {
  const struct {
    int kind;
    const char* file;
  } cases[] = {{1, "wpobj.kg"},  {2, "geobj.kg"},    {3, "ssobj.kg"},    {9, "peobj.kg"},  {10, "sqlobj.kg"},
               {14, "htmlobj.kg"}, {16, "showobj.kg"}, {33, "chobj.kg"},   {35, "auobj.kg"}, {4, "unkobj.kg"},
               {KV_APP_WP, "wpobj.kg"}, {KV_APP_SS, "ssobj.kg"}, {KV_APP_GE, "geobj.kg"}, {0, "unkobj.kg"}};
  for (const auto& c : cases) EXPECT_STREQ(geIconDocumentName(c.kind), c.file) << c.kind;
}
