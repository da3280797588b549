// Pictures: the shared cache, sizing, and painting through the editors' macros,
// here a stand-in editor that knows each picture's size and paints a black box.
#include <map>
#include <string>
#include <vector>

#include "dscoords.h"
#include "dspicture.h"
#include "ofruntime.h"
#include "screenfixture.h"
#include "wpevaluators.h"
#include "wpmain.h"
#include "wpobject.h"
#include "wpwrite.h"

TEST(DisplayPictureSizing, ModesFitsAndColumns) {
  const struct {
    const char* name;
    int mode;
    bool keep, fit;
    const char* noScaleToFit;
    double scale;
    int availW, availH, width, height;
  } cases[] = {
      {"fitted mode 0 scales by the width", 0, false, true, nullptr, 1, 3000, 1000, 3000, 3000},
      {"fitted mode 0 with the preference is mode 1", 0, false, true, "1", 1, 3000, 1000, 3000, 1000},
      {"mode 0 keeping the aspect", 0, true, false, nullptr, 1, 3000, 1000, 1000, 1000},
      {"mode 0 without it", 0, false, false, nullptr, 1, 3000, 1000, 3000, 1000},
      {"mode 2 that fits keeps its scaled size", 2, true, false, nullptr, 0.5, 4000, 4000, 3000, 3000},
      {"mode 2 too big shrinks", 2, true, false, nullptr, 1, 3000, 1000, 1000, 1000},
      {"mode 1 is cut to the space", 1, false, false, nullptr, 1, 3000, 1000, 3000, 1000},
  };
  for (const auto& c : cases) {
    UPSetByName("wpNoInsetScaleToFit", c.noScaleToFit);
    DsPictureSize s;
    s.mode = c.mode;
    s.keepAspect = c.keep;
    s.natural = {0, 0, 6000, 6000};
    s.xScale = s.yScale = c.scale;
    DsSetSizeOfPicture(nullptr, &s, c.availW, c.availH, c.fit);
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
    EXPECT_TRUE(s.sizeValid);
  }
  UPSetByName("wpNoInsetScaleToFit", nullptr);
  EXPECT_EQ(DsColumnWidthForPicture(6500, 2, 500), 3000);
  EXPECT_EQ(DsColumnWidthForPicture(100, 3, 100), 50);
  EXPECT_EQ(WpToGrClipMode(nullptr, 0), 1);
  EXPECT_EQ(WpToGrClipMode(nullptr, 1), 0);
  EXPECT_EQ(WpToGrClipMode(nullptr, 2), 2);
  EXPECT_EQ(WpToGrClipMode(nullptr, 5), 0);
  // Areas in other units: 2.5 inches at 100 units per inch with one decimal.
  KelData units = KvMakeArray(0);
  units = KvAddIntToArray(units, 0, 100);
  units = KvAddIntToArray(units, 1, 1);
  units = KvAddIntToArray(units, 2, 1);
  int area[4] = {0, 10, 250, 100};
  DsConvertInstanceAreaToMils(units, area);
  EXPECT_EQ(area[2], 2500);
  EXPECT_EQ(area[1], 100);
  KvFreeData(units);
}

namespace {

// The stand-in editor: instances numbered from 1, the calls it got, and painting as
// a black box over the request's area.
struct StandIn {
  int next = 0;
  std::vector<std::string> calls;
  std::vector<int> destroyed;
  GdkWindow* window = nullptr;
  GdkGC* gc = nullptr;
  int measured = 600;  // the pictures' width and height in hundredths of an inch
};
StandIn* gStandIn = nullptr;

int standInMacro(WPX*, const char* name, const KelData* args, int, KelData* result) {
  StandIn& s = *gStandIn;
  const std::string n = name;
  s.calls.push_back(n);
  if (n == "WP_CREATE_INSTANCE$") {
    *result = KvMakeIntData(++s.next);
  } else if (n == "WP_CREATE_INSET_OBJECT$") {
    *result = KvMakeArray(0);
    *result = KvAddIntToArray(*result, 0, KvIntFromDataPtr(args[1]));
  } else if (n == "WP_MEASURE_INSET_OBJECT$") {
    // 6 x 6 inches in hundredths unless the test says otherwise.
    KelData units = KvMakeArray(0), area = KvMakeArray(0);
    units = KvAddIntToArray(units, 0, 100);
    units = KvAddIntToArray(units, 1, 1);
    units = KvAddIntToArray(units, 2, 0);
    for (int i = 0; i < 4; ++i) area = KvAddIntToArray(area, i, i < 2 ? 0 : s.measured);
    *result = KvAddDataToArray(KvAddDataToArray(KvMakeArray(0), 0, units), 1, area);
  } else if (n == "GFX_GET_BOUNDER@") {
    // A chart of 3 by 2 inches in its own units, tenths of an inch.
    *result = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 0), 1, 0), 2, 30), 3, 20);
  } else if (n == "GFX_GET_UNITS$") {
    *result = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 10), 1, 1), 2, 0);
  } else if (n == "WP_DESTROY_INSTANCE$") {
    s.destroyed.push_back(KvIntFromDataPtr(args[0]));
  } else if (n == "WP_PAINT_INSET_OBJECT$" && s.window) {
    const KelData area = KvArrayElement(args[1], 1);
    auto px = [&](int i) { return KvIntFromArray(area, i) * 75 / 1000; };
    gdk_draw_rectangle(s.window, s.gc, TRUE, px(0), px(1), px(2), px(3));
  }
  return 0;
}

}  // namespace

class PictureTest : public ScreenTest {
 protected:
  StandIn standIn;
  void SetUp() override {
    ScreenTest::SetUp();
    gStandIn = &standIn;
    WpFieldMacroHook = standInMacro;
  }
  void TearDown() override {
    ScreenTest::TearDown();
    WpFieldMacroHook = nullptr;
    gStandIn = nullptr;
  }
  std::vector<int> bitmaps() {
    std::vector<int> out;
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == ED_BITMAP) out.push_back(i);
    return out;
  }
};

TEST_F(PictureTest, BeadsNamingOnePictureShareOneItem) {
  readFlow(para("a") + "<picture \"box.gr\">\n<para \"Normal\">\n" + "<picture \"box.gr\">\n<para \"Normal\">\n" +
               "<picture \"other.gr\">\n<para \"Normal\">\n",
           "", kLetter);
  const std::vector<int> b = bitmaps();
  ASSERT_EQ(b.size(), 3u);
  const int id = WpSetBeadGraphicsHandle(wp, b[0]);
  ASSERT_GT(id, 0);
  EXPECT_EQ(WpSetBeadGraphicsHandle(wp, b[1]), id);
  EXPECT_EQ(DsPictureFromCache(wp, id)->refCnt, 2);
  const int other = WpSetBeadGraphicsHandle(wp, b[2]);
  EXPECT_NE(other, id);
  EXPECT_EQ(DsPictureHandleFromCache(wp, other), 2);
  EXPECT_EQ(std::count(standIn.calls.begin(), standIn.calls.end(), "WP_CREATE_INSTANCE$"), 2);
  // Deleting one bead leaves the item; deleting both destroys the instance.
  DsRemovePictureHandleFromBead(wp, b[0]);
  EXPECT_EQ(DsPictureFromCache(wp, id)->refCnt, 1);
  EXPECT_TRUE(standIn.destroyed.empty());
  DsRemovePictureHandleFromBead(wp, b[1]);
  EXPECT_EQ(DsPictureFromCache(wp, id), nullptr);
  EXPECT_EQ(standIn.destroyed, std::vector<int>{1});
  EXPECT_EQ(DsPictureHandleFromCache(wp, id), 0);
  // A new item never takes an old id.
  const int again = WpSetBeadGraphicsHandle(wp, b[0]);
  EXPECT_GT(again, other);
}

TEST_F(PictureTest, APictureMeasuredByItsEditorIsFittedToItsSpace) {
  readFlow(para("a") + "<picture \"box.gr\" clipMode:0>\n<para \"Normal\">\n", "", kLetter);
  const int bead = bitmaps().at(0);
  ASSERT_EQ(WpSizeBitmapBead(wp, bead, 3000, 1000, true), 0);
  const DsPictureSize* s = DsPictureSizeOfBead(wp, bead);
  EXPECT_EQ(s->natural.width, 6000);
  EXPECT_FALSE(s->asIcon);
  EXPECT_EQ(s->width, 3000);
  EXPECT_EQ(s->height, 3000);
  // Sized once: a valid size stays.
  ASSERT_EQ(WpSizeBitmapBead(wp, bead, 100, 100, true), 0);
  EXPECT_EQ(s->width, 3000);
  EXPECT_EQ(std::count(standIn.calls.begin(), standIn.calls.end(), "WP_MEASURE_INSET_OBJECT$"), 1);
}

// The room a picture gets: its section's page less the margins, one column of a
// two-column main flow.
TEST_F(PictureTest, APictureGetsTheRoomOfItsSectionsColumn) {
  struct Case {
    const char* section;
    int width;
  } cases[] = {
      {"<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
       "bottomMargin:1000 bindingMargin:500 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n",
       6000},
      {"<section next_page columns:2 gutterWidth:500 pageWidth:8500 pageHeight:11000 leftMargin:1000 "
       "rightMargin:1000 topMargin:1000 bottomMargin:1000 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" "
       "pageNumFmt:0>\n",
       3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    readFlow(para("a") + "<picture \"box.gr\" clipMode:0>\n<para \"Normal\">\n", "", c.section);
    const int bead = bitmaps().at(0);
    DsGetBitmap(wp, bead);
    const DsPictureSize* s = DsPictureSizeOfBead(wp, bead);
    EXPECT_TRUE(s->sizeValid);
    EXPECT_EQ(s->width, c.width);
    EXPECT_EQ(s->height, c.width);
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
}

// A picture in a note has the room of the section whose pages show the note: the
// section after its reference, the document's last for a note gathered at the end.
TEST_F(PictureTest, APictureInANoteGetsTheRoomOfThePagesShowingIt) {
  auto section = [](int margin) {
    return "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:" + std::to_string(margin) +
           " rightMargin:1000 topMargin:1000 bottomMargin:1000 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" "
           "pageNumFmt:0>\n";
  };
  const struct {
    const char* kind;
    int width;
  } cases[] = {{"botPage", 6500}, {"endDoc", 4500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string ref = "<text \"see\">\n<start_field fieldType:4 " + std::string(c.kind) +
                            " footnote \"1\">\n<field_value>\n<text \"1\">\n<end_field>\n<para \"Normal\">\n";
    readFlow(para("a") + ref + section(1000) + para("b"), "", section(3000),
             "<start_footnote \"1\">\n<picture \"box.gr\" clipMode:0>\n<para \"Normal\">\n<end_footnote>\n");
    const int bead = bitmaps().at(0);
    DsGetBitmap(wp, bead);
    EXPECT_TRUE(DsPictureSizeOfBead(wp, bead)->sizeValid);
    EXPECT_EQ(DsPictureSizeOfBead(wp, bead)->width, c.width);
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
}

// A chart of an old document kept no area in its source: the chart's bounds fill
// the missing elements, in the source's units; a newer document's source is left.
TEST_F(PictureTest, AnOldDocumentsChartTakesItsAreaFromTheChart) {
  for (const int version : {420, 500}) {
    SCOPED_TRACE(version);
    readFlow(para("a") + "<picture \"c.ch\" clipMode:0>\n<para \"Normal\">\n", "", kLetter);
    WpAppOf(wp).readInfo.fileVersion = version;
    const int bead = bitmaps().at(0);
    auto* b = WpBead<EdBitmapBead>(wp, bead);
    b->docType = 3;
    // The source gives the area's left edge (in hundredths of an inch) and no size.
    KelData source = KvMakeArray(0);
    source = KvAddArrayToArray(source, 0, KvAddIntToArray(KvMakeArray(0), 0, 100));
    source = KvAddArrayToArray(source, 2, KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 100), 1, 1), 2, 0));
    KvTaskFreeData(wp->task, b->source);
    b->source = KvTaskCopyData(wp->task, source);
    KvFreeData(source);
    ASSERT_EQ(WpSizeBitmapBead(wp, bead, 9000, 9000, false), 0);
    const KelData area = KvArrayElement(b->source, 0);
    EXPECT_EQ(KvIntFromArray(area, 0), 100);  // present: kept
    EXPECT_EQ(KvArraySize(area), version < 430 ? 4 : 1);
    if (version < 430) {
      EXPECT_EQ(KvIntFromArray(area, 2), 300);
      EXPECT_EQ(KvIntFromArray(area, 3), 200);
    }
    EXPECT_EQ(std::count(standIn.calls.begin(), standIn.calls.end(), "GFX_GET_BOUNDER@"), version < 430 ? 1 : 0);
    standIn.calls.clear();
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
}

// A save loads and sizes every picture it has not shown, so that its data is written.
TEST_F(PictureTest, ASaveLoadsThePicturesNotShownYet) {
  readFlow(para("a") + "<picture \"box.gr\" clipMode:0>\n<para \"Normal\">\n", "", kLetter);
  const int bead = bitmaps().at(0);
  EXPECT_EQ(DsCacheIdForBead(wp, bead), 0);
  WpDocFile file{};
  std::string buffer;
  ASSERT_EQ(WpWriteDocBuffer(wp, &file, 0, false, &buffer), 0);
  EXPECT_GT(DsCacheIdForBead(wp, bead), 0);
  EXPECT_TRUE(DsPictureSizeOfBead(wp, bead)->sizeValid);
  EXPECT_EQ(DsPictureSizeOfBead(wp, bead)->width, 6500);  // the page less its margins
}

TEST_F(PictureTest, APictureIsPaintedAtItsGobThroughItsEditor) {
  // The layout gives the gob the size the editor measures, an inch square.
  standIn.measured = 100;
  readFlow(para("a") + "<picture \"box.gr\" clipMode:1>\n<para \"Normal\">\n", "", kLetter);
  show();
  standIn.window = ds().xWindow;
  standIn.gc = gdk_gc_new(standIn.window);
  const int bead = bitmaps().at(0);
  ASSERT_GT(WpSetBeadGraphicsHandle(wp, bead), 0);
  DsPictureSize* size = DsPictureSizeOfBead(wp, bead);
  size->mode = 2;
  size->natural = {0, 0, 1000, 1000};
  DsSetSizeOfPicture(wp, size, 6500, 9000, false);
  Picture p = redraw();
  FmGob* gob = nullptr;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind == FM_BITMAP) gob = &g;
    return gob != nullptr;
  });
  ASSERT_NE(gob, nullptr);
  int x, y;
  DsScreenPosOfGob(wp, gob, &x, &y);
  // A 75-pixel box from the gob's place (its baseline), rounded to whole mils.
  const int top = y + gob->ascent;
  EXPECT_EQ(p.at(x + 10, top + 10), kBlack);
  EXPECT_EQ(p.at(x + 70, top + 70), kBlack);
  EXPECT_EQ(p.at(x + 80, top + 40), kWhite);
  // Pictures hidden: not painted.
  ds().picturesShown = false;
  p = redraw();
  EXPECT_EQ(p.at(x + 10, top + 10), kWhite);
  g_object_unref(standIn.gc);
}

// A cell shaded by a picture (style 22) shows the picture its fill names, painted by
// its editor over the cell's shading; the cell shares the picture's cache item.
TEST_F(PictureTest, ACellsPictureShadingIsPaintedByItsEditor) {
  readFlow(para("before") + "<row_start>\n" + para("a") +
               "<cell_end width:2000 shading:22:\"Black\":\"White\":\"box.gr\">\n" + para("b") +
               "<cell_end width:2000 lastCellInRow>\n" + para("after"),
           "", kLetter);
  show();
  standIn.window = ds().xWindow;
  standIn.gc = gdk_gc_new(standIn.window);
  const Picture p = redraw();
  FmGob* shading = nullptr;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind == FM_SHADING) shading = &g;
    return shading != nullptr;
  });
  ASSERT_NE(shading, nullptr);
  int x, y;
  DsScreenPosOfGob(wp, shading, &x, &y);
  EXPECT_EQ(p.at(x + 3, y + shading->height / 2), kBlack);
  EXPECT_NE(std::count(standIn.calls.begin(), standIn.calls.end(), "WP_PAINT_INSET_OBJECT$"), 0);
  int cell = 0;
  for (int i = 1; i < wp->numBeads && !cell; ++i)
    if (wp->beads[i]->beadClass == ED_CELL_END) cell = i;
  const int id = DsCacheIdForBead(wp, cell);
  EXPECT_GT(id, 0);
  // Drawn again, the cell keeps its one reference.
  redraw();
  EXPECT_EQ(DsPictureFromCache(wp, id)->refCnt, 1);
  // The plain cell has no picture.
  EXPECT_EQ(WpSetBeadGraphicsHandle(wp, cell + 2), 0);
  g_object_unref(standIn.gc);
}
