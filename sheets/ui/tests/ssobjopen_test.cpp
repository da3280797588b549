// Double clicks on placed objects in the sheet window: the object's document opens
// in its application unless the object is protected or its sheet locked.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "docpos.h"
#include "evalsheet.h"
#include "startnotes.h"
#include "kvbuiltins.h"
#include "kvwindow.h"
#include "objdraw.h"
#include "sheetstore.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssobj.h"
#include "ssregions.h"
#include "sswork.h"

using startnotes::gStart;
using startnotes::kStartNatives;

// A double click on an object opens its document, unless the object is protected
// or its sheet locked: each refusal with its own text, and nothing opened.
TEST(ObjectOpening, ADoubleClickOpensAnObjectNeitherProtectedNorOnALockedSheet) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  KelRegisterBuiltins(kStartNatives);
  EvalSheet s;
  SSX* ctx = s.ctx;
  ASSERT_EQ(mkwindow(ctx, 3, "", 0), 1);
  for (int i = 0; i < 10; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", "/tmp/books/plan.ks");
  SSObj* o = SSCreateObj(ctx, "Drawing", SSOBJ_GRAPHICS, nullptr, 0, 0);
  o->rng = Rng{1, 5, 1, 0, 3, 0};
  const uint32_t view = ctx->curWin->view;
  ssUpdateRowColDocPosition(ctx, view);
  const SSRect at = SSCvtRngToDocLoc(ctx, &o->rng);
  o->x = at.x, o->y = at.y, o->width = at.width, o->height = at.height;
  ssObjAddDocPosToAllViews(ctx, o, view, at.x, at.y, at.width, at.height);
  const std::string bytes = "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\n*END GRAPHICS\n";
  ssSetObjBuffer(ctx, o, bytes.data(), bytes.size());
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  // A point inside the object: the middle of C3.
  const SSRect r = SSCvtCellToScreenPos(ctx, Coord{2, 2, 0});
  const struct {
    bool objectLocked, sheetLocked;
    const char* refusal;  // null: opened
  } cases[] = {{true, false, "Chart is protected"}, {false, true, "Sheet is locked."}, {false, false, nullptr}};
  for (const auto& c : cases) {
    ssObjSetFlag(o, 0, OBJ_F1_LOCKED, c.objectLocked);
    if (c.sheetLocked) ctx->doc->plates[0].flags |= PLATE_LOCKED;
    else ctx->doc->plates[0].flags &= ~PLATE_LOCKED;
    gStart.clear();
    ctx->kelErrorSubject[0] = '\0';
    ctx->inMacro = 1;  // the refusal is kept rather than shown
    int handled = 0;
    SSHotSpot spot{};
    SSHandleDoubleClickEvent(ctx, r.x + r.width / 2, r.y + r.height / 2, &handled, &spot);
    ctx->inMacro = 0;
    EXPECT_EQ(handled, 1);
    if (c.refusal) {
      EXPECT_STREQ(ctx->kelErrorSubject, c.refusal);
      EXPECT_TRUE(gStart.empty()) << c.refusal;
    } else {
      ASSERT_EQ(gStart.size(), 5u);
      EXPECT_EQ(gStart[4], "plan.ks->Drawing");
    }
  }
  ctx->doc->plates[0].flags &= ~PLATE_LOCKED;
  ssHandleHideDeleteObj(ctx, o, 1);
  SSRemoveWindow(ctx);
  ssForgetGridView(ctx);
}
