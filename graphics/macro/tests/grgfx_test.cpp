// The graphic table and the built-in that hands a graphic to another task.
#include <gtest/gtest.h>

#include <string>

#include "gedoc.h"
#include "grgfx.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "kvtaskmem.h"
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
