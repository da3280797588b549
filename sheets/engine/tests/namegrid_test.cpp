// Formulas that read names: the name blocks of the range grid keep them recalculating
// through changes of the named cells, redefinitions, renamings and rebuilds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "evalsheet.h"
#include "names.h"
#include "rangegrid.h"
#include "refparse.h"
#include "verify.h"

namespace {

struct NameSheet : EvalSheet {
  // Defines the name as the range first..last (A1 coordinates) of sheet 0; a relative
  // name gives that range as seen from B1, moved along with the cell that uses it.
  uint32_t define(const char* text, const char* first, const char* last, bool relative = false) {
    uint32_t name = NameLookup(ctx, text);
    Rng r{at(first).row, at(last).row, at(first).col, 0, at(last).col, 0};
    RRng def;
    RngToRRng(ctx, &r, &def);
    if (relative) {
      def.colAAbs = def.rowAAbs = def.colBAbs = def.rowBAbs = 0;
      const Coord b1 = at("B1");
      makeRngRelative(ctx, &def, &b1);
    }
    RedefName(ctx, name, &def);
    return name;
  }
  // The formulas computed by a recalculation after entering a constant.
  int64_t change(const char* a1, const char* entry) {
    recalc();
    const int64_t before = ctx->eval.computed;
    put(a1, entry);
    recalc();
    return ctx->eval.computed - before;
  }
  std::vector<uint32_t> users(const char* text) {
    const NameBlock* nb = ssGetNameHashBlock(ctx, text);
    return nb ? std::vector<uint32_t>(nb->blk.deps, nb->blk.deps + nb->blk.count) : std::vector<uint32_t>{};
  }
};

TEST(NameGrid, AbsoluteNameFollowsItsCellsRedefinitionAndRenaming) {
  NameSheet s;
  for (const char* a : {"A1", "A2", "A5", "A6"}) s.put(a, "1");
  s.define("RATES", "A1", "A2");
  s.put("B1", "=SUM(RATES)");
  s.put("C1", "=B1+SUM(RATES)*10");
  s.put("D1", "=7");
  s.recalc();
  EXPECT_EQ(s.num("C1"), 22);
  // One block for the name, its users sorted; the name is no range block's dependent.
  EXPECT_EQ(s.ctx->nameBlocks, 1);
  EXPECT_EQ(s.users("RATES"), (std::vector<uint32_t>{s.id("B1"), s.id("C1")}));
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);

  EXPECT_EQ(s.change("A2", "5"), 2);
  EXPECT_EQ(s.num("B1"), 6);
  EXPECT_EQ(s.num("C1"), 66);

  // Redefined: the users are recomputed at once, the old range no longer triggers them.
  s.define("RATES", "A5", "A6");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 2);
  EXPECT_EQ(s.ctx->redefCount, 2);
  EXPECT_EQ(s.change("A1", "100"), 0);
  EXPECT_EQ(s.num("B1"), 2);
  EXPECT_EQ(s.change("A6", "3"), 2);
  EXPECT_EQ(s.num("B1"), 4);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);

  // Renamed: the block goes with the new text and still leads to the users.
  uint32_t name = NameLookup(s.ctx, "RATES");
  CngName(s.ctx, name, "Costs");
  EXPECT_EQ(ssGetNameHashBlock(s.ctx, "RATES"), nullptr);
  EXPECT_EQ(s.users("Costs").size(), 2u);
  EXPECT_EQ(s.change("A5", "2"), 2);
  EXPECT_EQ(s.num("B1"), 5);
  s.define("Costs", "A1", "A2");
  EXPECT_EQ(s.change("A2", "0"), 2);
  EXPECT_EQ(s.num("B1"), 100);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);

  // A formula that stops using the name leaves the block; the last one marks it unused.
  s.put("B1", "5");
  s.put("C1", "6");
  EXPECT_TRUE(s.users("Costs").empty());
  EXPECT_EQ(s.ctx->unusedNames, 1);
  SSReBuildRngBlocks(s.ctx);
  EXPECT_EQ(s.ctx->nameBlocks, 0);
  EXPECT_EQ(s.ctx->unusedNames, 0);
  EXPECT_EQ(s.ctx->redefCount, 0);
}

TEST(NameGrid, RelativeNamesRegisterEachUserOnItsOwnRange) {
  NameSheet s;
  for (const char* a : {"A1", "A2", "A3"}) s.put(a, "1");
  s.put("B1", "=LEFT*2");
  s.put("B2", "=LEFT*3");
  s.define("LEFT", "A1", "A1", true);   // one column left of the user
  s.recalc();
  EXPECT_EQ(s.num("B2"), 3);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);
  EXPECT_EQ(s.change("A2", "4"), 1);
  EXPECT_EQ(s.num("B2"), 12);
  EXPECT_EQ(s.num("B1"), 2);
  // A user entered after the definition is registered on its range too.
  s.put("B3", "=LEFT+0");
  EXPECT_EQ(s.change("A3", "9"), 1);
  EXPECT_EQ(s.num("B3"), 9);

  // Rebuilt: every user is registered again on the range the name gives at its position.
  SSReBuildRngBlocks(s.ctx);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);
  EXPECT_EQ(s.change("A1", "6"), 1);
  EXPECT_EQ(s.num("B1"), 12);

  // Made absolute: the users leave their old ranges and read the new one.
  s.define("LEFT", "A3", "A3");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 18);
  EXPECT_EQ(s.change("A2", "8"), 0);
  EXPECT_EQ(s.change("A3", "2"), 3);
  EXPECT_EQ(s.num("B2"), 6);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);

  // And relative again: a user in column C reads column B.
  s.put("C2", "=LEFT+100");
  s.define("LEFT", "A1", "A1", true);
  s.recalc();
  EXPECT_EQ(s.num("B2"), 24);
  EXPECT_EQ(s.num("C2"), 124);
  // The block's entries for A3 are waste until the rebuild (they only cost computing).
  SSReBuildRngBlocks(s.ctx);
  EXPECT_EQ(s.change("A3", "5"), 1);   // B3 alone, which reads A3 itself
  EXPECT_EQ(s.change("A2", "1"), 2);
  EXPECT_EQ(s.num("C2"), 103);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);
}

TEST(NameGrid, RebuildKeepsTheUsersOfAbsoluteNamesAndSheddingUnusedBlocks) {
  NameSheet s;
  s.put("A1", "2");
  s.define("ONE", "A1", "A1");
  s.define("TWO", "A1", "A2");
  s.put("B1", "=ONE*SUM(TWO)");
  s.put("B2", "=SUM(A1..A2)");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 4);
  s.put("B2", "1");   // its range block is now unused
  EXPECT_EQ(s.ctx->unusedRngs, 1);
  SSReBuildRngBlocks(s.ctx);
  EXPECT_EQ(s.ctx->unusedRngs, 0);
  EXPECT_EQ(s.ctx->nameBlocks, 2);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);
  EXPECT_EQ(s.change("A1", "3"), 1);
  EXPECT_EQ(s.num("B1"), 9);
  EXPECT_EQ(s.change("A2", "1"), 1);
  EXPECT_EQ(s.num("B1"), 12);
  // The check finds a user missing from its name's block.
  ssRmvNameBackPtr(s.ctx, NamePtr(s.ctx, NameLookup(s.ctx, "ONE")), s.id("B1"));
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 1);
}

TEST(NameGrid, NamesSharingABucketKeepTheirUsersThroughRebuildAndRenaming) {
  NameSheet s;
  auto bucket = [&](const char* t) {
    return ssRngHash(s.ctx, reinterpret_cast<const unsigned char*>(t), int(std::strlen(t)));
  };
  for (const char* t : {"Lfaz", "Lfbx", "Lfcv"}) ASSERT_EQ(bucket(t), bucket("Left")) << t;
  for (const char* a : {"A1", "A2", "A3", "C2"}) s.put(a, "1");
  s.define("Left", "A1", "A1", true);   // as seen from B1: one column left
  s.define("Lfaz", "A1", "A2", true);   // that cell and the one below
  s.define("Lfbx", "B2", "B2", true);   // the cell below
  s.put("B1", "=Left*10");
  s.put("B2", "=SUM(Lfaz)");            // A2..A3
  s.put("C1", "=Lfbx+0");               // C2
  SSReBuildRngBlocks(s.ctx);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);
  EXPECT_EQ(s.change("A1", "2"), 1);
  EXPECT_EQ(s.num("B1"), 20);
  EXPECT_EQ(s.change("A3", "5"), 1);
  EXPECT_EQ(s.num("B2"), 6);
  EXPECT_EQ(s.change("C2", "7"), 1);
  EXPECT_EQ(s.num("C1"), 7);

  // Renamed within the bucket: the block takes the new text, its neighbours stay.
  CngName(s.ctx, NameLookup(s.ctx, "Lfaz"), "Lfcv");
  EXPECT_EQ(ssGetNameHashBlock(s.ctx, "Lfaz"), nullptr);
  EXPECT_EQ(s.users("Lfcv"), (std::vector<uint32_t>{s.id("B2")}));
  EXPECT_EQ(s.users("Left"), (std::vector<uint32_t>{s.id("B1")}));
  EXPECT_EQ(s.users("Lfbx"), (std::vector<uint32_t>{s.id("C1")}));
  EXPECT_EQ(s.change("A2", "3"), 1);
  EXPECT_EQ(s.num("B2"), 8);
  EXPECT_EQ(ssVfyRangeHash(s.ctx), 0);
}

}  // namespace
