// The graphic table and the built-in that hands a graphic to another task.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gedoc.h"
#include "grgfx.h"
#include "grmacro.h"
#include "grwindowtask.h"
#include "geshell.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "kvtaskmem.h"
#include "kvgrsvc.h"
#include "gesel.h"
#include "kvvalue.h"

namespace {

KelData pair(KelData a, KelData b) { return KvWriteArray(KvWriteArray(KvMakeArray(2), 0, a), 1, b); }

// The catalogue text of the error raised, empty for none. The arguments are the
// caller's, freed after the call as the host does.
std::string raised(KelData args) {
  std::string text;
  try {
    KelbAssignGraphic(args);
  } catch (const KelMacroError& e) {
    EXPECT_EQ(e.code, 4135);
    text = e.text;
  }
  KvFreeData(args);
  return text;
}

}  // namespace

TEST(GraphicTable, IdsResolveAndFreedGraphicsDoNot) {
  const int id = GrCreateGFX(31, 0);
  ASSERT_GT(id, 0);
  EXPECT_EQ(GrCreateGFX(31, 0), id + 1);  // ids are never reused
  int pos = -1;
  GE* ge = nullptr;
  ASSERT_EQ(GrRetrieveGFX(id, &pos, &ge), 0);
  EXPECT_EQ(ge->gfxId, id);
  EXPECT_EQ(GrRetrieveGFX(id + 100, &pos, &ge), 23623);
  EXPECT_EQ(pos, -1);
  GE* other = nullptr;
  ASSERT_EQ(GrRetrieveGFX(id + 1, &pos, &other), 0);
  GrFreeGFX(other, pos);
  EXPECT_EQ(GrRetrieveGFX(id + 1, &pos, &other), 23623);
  GrRetrieveGFX(id, &pos, &ge);
  GrFreeGFX(ge, pos);
  KvTaskFreeMemory(31);
}

TEST(GraphicTable, AssignHandsEveryBlockToTheNamedTask) {
  const int id = GrCreateGFX(32, 0);
  int pos = -1;
  GE* ge = nullptr;
  ASSERT_EQ(GrRetrieveGFX(id, &pos, &ge), 0);
  reInitGe(ge);
  ASSERT_EQ(KvOwnerOfThisMemory(ge->pages), 32);
  // The task is named by its uid; a uid no task has changes nothing.
  int task = KvTaskStart(KvTask{}, 0);
  if (task == 0) task = KvTaskStart(KvTask{}, 0);  // slot 0 stands for the host itself
  ASSERT_GT(task, 0);
  const int32_t uid = TaskInfo(task)->uid;
  EXPECT_EQ(raised(pair(KvMakeGFXData(ge), KvMakeIntData(-12345))), "");
  EXPECT_EQ(KvOwnerOfThisMemory(ge), 32);
  EXPECT_EQ(raised(pair(KvMakeGFXData(ge), KvMakeIntData(uid))), "");
  EXPECT_EQ(ge->pid, task);
  EXPECT_EQ(KvTaskBlockCount(32), 0u);
  for (const void* block : {static_cast<const void*>(ge), static_cast<const void*>(ge->pages),
                            static_cast<const void*>(ge->comments), static_cast<const void*>(ge->cvt.unitName)})
    EXPECT_EQ(KvOwnerOfThisMemory(block), task);
  GrFreeGFX(ge, pos);
  KvTaskEnd(task);
}

TEST(GraphicTable, AssignRaisesForFewArgumentsAndBadHandles) {
  const KelData one = KvWriteArray(KvMakeArray(1), 0, KvMakeIntData(1));
  EXPECT_EQ(raised(one), KvGetStr(23620));
  EXPECT_EQ(raised(pair(KvMakeIntData(987654), 0)), KvGetStr(23623));
}

namespace {

// The text a handle built-in raises, empty for none; the arguments are freed.
std::string raisedBy(int (*builtin)(KelData), KelData args) {
  std::string text;
  try {
    builtin(args);
  } catch (const KelMacroError& e) {
    text = e.text;
  }
  KvFreeData(args);
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
  return text;
}

KelData one(KelData v) { return KvWriteArray(KvMakeArray(1), 0, v); }

}  // namespace

TEST(GraphicHandles, TheCallingWindowsGraphicStaysAndStaleHandlesNameNothing) {
  WindowTask w;
  ASSERT_EQ(w.made, 0);
  GE* own = w.graphic;
  const int task = w.task;
  EXPECT_EQ(isDeletableGFX(own), 0);
  EXPECT_EQ(raisedBy(KelbDestroyGraphic, one(KvMakeGFXData(own))), KvGetStr(23623));
  EXPECT_FALSE(own->freed);
  // A null handle is the window's graphic; another graphics task cannot borrow it.
  EXPECT_EQ(raisedBy(KelbGetGraphic, one(KV_NULL)), "");
  EXPECT_EQ(raisedBy(KelbLoadGraphic, pair(KvMakeGFXData(own), KV_NULL)), KvGetStr(23621));
  double ux = -1, uy = -1;
  EXPECT_EQ(grMouseDotsToUnits(task, 3, 6, &ux, &uy), 1);
  EXPECT_DOUBLE_EQ(ux, grDotsToUnits(own, 40));
  EXPECT_EQ(grMouseDotsToUnits(12345, 3, 6, &ux, &uy), 0);
  EXPECT_EQ(ux, 0.0);

  GE* other = nullptr;
  ASSERT_EQ(GrCreateSecondaryGFX(task, &other), 0);
  EXPECT_EQ(other->pickAperture, 70);
  const int id = other->gfxId;
  EXPECT_EQ(raisedBy(KelbDestroyGraphic, one(KvMakeIntData(id))), "");
  EXPECT_EQ(raisedBy(KelbDestroyGraphic, one(KvMakeIntData(id))), KvGetStr(23623));
  EXPECT_TRUE(other->freed);  // the emptied record stays until the task ends
  KvFreeGFX(other);           // freed already: nothing more
  const int ownId = own->gfxId;
  w.end();  // the window's graphic goes with its task, its record with the task's memory
  EXPECT_EQ(KvGetGFXfromUID(ownId), nullptr);
}

TEST(GraphicHandles, MouseDataOnlyForMoreThanAPlainFirstButton) {
  KvSetModifierKeys(0, 0);
  EXPECT_EQ(grPackageMouseData(1, 0, 0), KV_NULL);
  KvSetModifierKeys(1, 0);
  KelData m = grPackageMouseData(1, 0, 0);
  ASSERT_EQ(KvArraySize(m), 9);
  const int expected[] = {-1, -1, 0, 0, 0, 0, -1, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(KvIntFromArray(m, i), expected[i]) << i;
  EXPECT_EQ(KvArrayElement(m, 4), KV_NULL);
  KvFreeData(m);
  KvSetModifierKeys(0, 0);
}

TEST(GraphicHandles, ImageDataGoesThroughAPrivateTemporaryFileThatNeverStays) {
  char tmpl[] = "/tmp/grrasterXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string kept = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir.c_str(), 1);
  GE* ge = nullptr;
  ASSERT_EQ(GrCreateSecondaryGFX(46, &ge), 0);
  reInitGe(ge);
  for (const char* data : {"not an image", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n*END GRAPHICS\n", "P1\n2 1\n01\n"}) {
    KelData args = pair(KvMakeGFXData(ge), KvMakeStrData(-1, data));
    try {
      KelbReadRasterInfo(args, KvMakeIntData(1));
    } catch (const KelMacroError&) {
    }
    KvFreeData(args);
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << data;  // removed on every path
    EXPECT_EQ(ge->fileRec.path, nullptr) << data;         // and the graphic keeps no name of it
  }
  // The plain bitmap was read: one picture of one bit a pixel, white then black.
  const GroupData* page = geMembers(ge->paintList);
  ASSERT_TRUE(page && page->count == 1 && page->members[0]->kind == IMAGE);
  const auto* im = static_cast<const ImageData*>(page->members[0]->data);
  EXPECT_EQ(im->depth, 1);
  EXPECT_EQ(im->pixels[0] & 0xC0, 0x40);
  if (oldTmp) setenv("TMPDIR", kept.c_str(), 1);
  else unsetenv("TMPDIR");
  std::filesystem::remove_all(dir);
  KvFreeGFX(ge);
  KvTaskFreeMemory(46);
}

TEST(FileRecords, RegistrationAndCopies) {
  GE* ge = grMainInit(47, 0, 900);
  char a[] = "a.kg", b[] = "b.kg";
  GeFileRec locked{}, other{};
  locked.path = a;
  locked.modFlags = kGeLockHeld;
  other = locked;
  EXPECT_EQ(needs_registration(ge, &other, &locked), 0);
  other.path = b;
  EXPECT_EQ(needs_registration(ge, &other, &locked), 1);  // another name
  other = locked;
  other.flags = kGeFileReadOnly;
  EXPECT_EQ(needs_registration(ge, &other, &locked), 1);  // another access
  GeFileRec never = locked;
  never.modFlags = 0;
  EXPECT_EQ(needs_registration(ge, &locked, &never), 1);  // never registered
  char text[] = "abc";
  GeFileRec source = locked, copy{};
  source.text = text;
  source.textLen = 3;
  gCopyFileData(ge, &source, &copy);
  ASSERT_NE(copy.text, text);
  EXPECT_STREQ(copy.text, "abc");
  gfree(ge, copy.text);
  source.textLen = 0;
  gCopyFileData(ge, &source, &copy);
  EXPECT_EQ(copy.text, nullptr);
  const int first = GEKelMacroId(5);
  EXPECT_GT(first, 5);
  EXPECT_EQ(GEKelMacroId(7), first + 2);
  grFreeGraphic(ge);
  KvTaskFreeMemory(47);
}
