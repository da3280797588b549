// The object library reaches the editor's operations only once the editor has installed
// them: before, releasing an inset's data frees it without a macro layer; after, the
// owner's macro is asked first.
#include <gtest/gtest.h>

#include <string>

#include "cvtutl2.h"
#include "gedoc.h"
#include "gehooks.h"
#include "geshell.h"
#include "kvvalue.h"
#include "sshost.h"

namespace {
int kills = 0;
int countKills(const char* name, uintptr_t* result, uintptr_t) {
  if (std::string(name) == "gr_kill_ins$") kills++;
  *result = 0;
  return 0;
}
}  // namespace

TEST(EditorHooks, InsetDataGoesToTheMacroLayerOnlyOnceTheEditorIsInstalled) {
  const KelInterpreter old = KelSetInterpreter(countKills);
  GE ge{};
  Link link{};
  link.insetData = reinterpret_cast<void*>(KvMakeArray(0));
  disposeLink(&ge, &link);  // no editor: freed, no macro called
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(link.insetData, nullptr);

  geInstallEditorHooks();
  EXPECT_EQ(geHooks().loadColormapIntoRibbon, &loadColormapIntoRibbon);
  link.insetData = reinterpret_cast<void*>(KvMakeArray(0));
  disposeLink(&ge, &link);
  EXPECT_EQ(kills, 1);

  geInstallHooks(geNoEditorHooks());
  EXPECT_NE(geHooks().loadColormapIntoRibbon, &loadColormapIntoRibbon);
  KelSetInterpreter(old);
}
