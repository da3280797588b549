// Drawing attributes: attribute records resolved into drawing records and taken
// back for every fill type, the device line width, packed colours, and the shadow
// tests of things and of what they hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvtedit.h"
#include "cvtutl2.h"
#include "gedoc.h"

namespace {

struct Doc {
  GE ge{};
  GeGradient grads[3] = {{0, {10, 20, 30}, nullptr}, {1, {11, 21, 31}, nullptr}, {7, {12, 22, 32}, nullptr}};
  uint8_t row0[4] = {1, 2, 3, 4};
  uint8_t* rows[1] = {row0};
  // The last two: a one-bit fill with a colour word, a byte fill on colour map 0.
  GeNamedFill fills[4] = {
      {nullptr, 4, 1, 0, rows, 0, 0}, {nullptr, 2, 2, 1, rows, 8, 0}, {nullptr, 2, 2, 1, rows, 0, 0}, {nullptr, 2, 2, 0, rows, 8, 0}};
  Doc() {
    ge.deviceFactor = 1000;
    colormapInit(&ge);
    cmap second{0, nullptr};
    loadCmapEntry(&ge, &second, "Pixel", 0, 0, 0, 0, 0, 0);
    addCmap(&ge, &second);
    ge.grads = grads;
    ge.gradCount = 3;
    ge.fills = fills;
    ge.fillCount = 4;
  }
  ~Doc() {
    setUndo(&ge, 0, 0);
    for (int i = 0; i < ge.cmapCount; i++) freeCmap(&ge, &ge.cmaps[i]);
    gfree(&ge, ge.cmaps);
  }
};

void freeColors(FillPattern& fp) {
  for (NamedColor* c : {&fp.fill.foreColor, &fp.fill.backColor, &fp.line.foreColor, &fp.line.backColor,
                        &fp.shadowColor})
    std::free(c->name);
}

ThingAttr attrWith(int fillType, int fillPattern) {
  ThingAttr a{};
  a.w[TA_FILL_TYPE] = fillType;
  a.w[TA_FILL_PAT] = fillPattern;
  a.w[TA_FILL_FG] = 7;  // Red
  a.w[TA_FILL_BG] = 2;  // White
  a.w[TA_LINE_FG] = 1;  // Black
  a.w[TA_LINE_BG] = 0;  // Transparent
  a.w[TA_SHADOW_COLOR] = 17;  // Blue
  return a;
}

}  // namespace

// A fill's depth is its own, whatever colour word it has; a byte fill takes its map.
TEST(DrawingAttributes, PictureFillsKeepTheirDepth) {
  Doc d;
  struct Case {
    int pattern, depth, map;  // map -1: none
  } const cases[] = {{0, 1, -1}, {1, 8, 1}, {2, 1, -1}, {3, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FillPattern fp{};
    getFillData(&d.ge, &fp, 1, c.pattern, 0);
    EXPECT_EQ(fp.fill.bitmapDepth, c.depth);
    EXPECT_EQ(fp.fill.bitmapCmap, c.map < 0 ? nullptr : &d.ge.cmaps[c.map]);
  }
}

TEST(DrawingAttributes, EveryFillTypeThereAndBack) {
  Doc d;
  struct Case {
    int type, pattern;
    int kind, index;  // in the drawing record
    bool filled, gradient;
    int g1, g2, g3;
  } const cases[] = {
      {0, 0, 0, -1, false, false, 0, 0, 0},     // no fill
      {0, 1, 0, 0, true, false, 0, 0, 0},       // pattern 0
      {2, 3, 2, 3, true, false, 0, 0, 0},       // a hatch
      {5, 1000, 5, 1000, true, false, 0, 0, 0},  // grey in per mille
      {5, 0, 5, 0, true, false, 0, 0, 0},
      {6, 0, 2, 0, true, true, 10, 20, 30},     // gradient kinds 0, 1 and another
      {6, 1, 3, 1, true, true, 11, 21, 31},
      {6, 2, 6, 2, true, true, 12, 22, 32},
      {1, 0, 1, 0, true, false, 0, 0, 0},       // a named picture fill
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " pattern " + std::to_string(c.pattern));
    const ThingAttr a = attrWith(c.type, c.pattern);
    FillPattern fp;
    gsetPathAttrFromAttr(&d.ge, &a, &fp);
    EXPECT_EQ(fp.fill.patternKind, c.kind);
    EXPECT_EQ(fp.fill.patternIndex, c.index);
    EXPECT_EQ((fp.fillFlags & 2) != 0, c.filled);
    EXPECT_EQ((fp.fillFlags2 & 2) != 0, c.gradient);
    EXPECT_EQ(fp.fill.gradient1, c.g1);
    EXPECT_EQ(fp.fill.gradient2, c.g2);
    EXPECT_EQ(fp.fill.gradient3, c.g3);
    EXPECT_EQ(fp.fill.foreColor.magenta, 255);
    EXPECT_STREQ(fp.fill.foreColor.name, "Red");
    EXPECT_EQ(fp.line.foreColor.black, 255);
    EXPECT_EQ(fp.shadowColor.cyan, 255);
    EXPECT_EQ(fp.fillFlags & 0xe0, 0);

    thing t{};
    gextractAttrFromPathAttr(&d.ge, &fp, &t);
    EXPECT_EQ(t.attr.w[TA_FILL_TYPE], c.type);
    EXPECT_EQ(t.attr.w[TA_FILL_PAT], c.pattern);
    EXPECT_EQ(t.attr.w[TA_FILL_FG], 7);  // the colours are found, not added
    EXPECT_EQ(t.attr.w[TA_LINE_BG], 0);
    EXPECT_EQ(t.attr.w[TA_SHADOW_COLOR], 17);
    freeColors(fp);
  }
  EXPECT_EQ(d.ge.cmaps[0].count, kDefaultPaletteSize);
}

TEST(DrawingAttributes, PictureFillsLineAndOverride) {
  Doc d;
  ThingAttr a = attrWith(1, 1);  // the fill with colour map 1
  a.w[TA_LINE_TYPE] = 1;
  a.w[TA_LINE_PAT] = 0;  // a one-bit fill
  a.w[TA_THICKNESS] = 11;
  a.w[TA_LINE_JOIN] = 6;
  a.w[TA_SHADOW_TYPE] = 2;
  a.w[TA_SHADOW_X] = 40;
  a.w[TA_SHADOW_Y] = -30;
  FillPattern fp;
  gsetPathAttrFromAttr(&d.ge, &a, &fp);
  EXPECT_EQ(fp.fill.bitmapDepth, 8);
  EXPECT_EQ(fp.fill.bitmapCmap, &d.ge.cmaps[1]);
  EXPECT_EQ(fp.fill.bitmapWidth, 2);
  EXPECT_EQ(fp.fill.bitmapHeight, 2);
  EXPECT_EQ(fp.fill.bitmap, reinterpret_cast<uint8_t*>(d.rows));
  EXPECT_EQ(fp.line.bitmapDepth, 1);
  EXPECT_EQ(fp.line.bitmapCmap, nullptr);
  EXPECT_EQ(fp.lineWidth, 11);
  EXPECT_EQ(fp.lineJoin, 6);
  EXPECT_EQ(fp.shadowKind, 2);
  EXPECT_EQ(fp.shadowOffsetY, -30);
  EXPECT_EQ(fp.line.backColor.key, kColorTransparent);
  freeColors(fp);
  // Joins other than 0, 6 and 15 become 3; an invalid picture number has no picture.
  a.w[TA_LINE_JOIN] = 7;
  a.w[TA_FILL_PAT] = 9;
  gsetPathAttrFromAttr(&d.ge, &a, &fp);
  EXPECT_EQ(fp.lineJoin, 3);
  EXPECT_EQ(fp.fill.bitmap, nullptr);
  EXPECT_EQ(fp.fill.bitmapDepth, 0);
  freeColors(fp);
  // Draw override: system colours, nothing see-through.
  d.ge.drawMode |= 4;
  gsetPathAttrFromAttr(&d.ge, &a, &fp);
  EXPECT_EQ(fp.fillFlags & 0xe0, 0xe0);
  EXPECT_EQ(fp.fillFlags2 & 1, 1);
  EXPECT_EQ(fp.line.backColor.key & kColorTransparent, 0u);
  EXPECT_EQ(packedCMYK(&d.ge, 7, 0), 255u);
  freeColors(fp);
  d.ge.drawMode = 0;
  EXPECT_EQ(packedCMYK(&d.ge, 7, 0), 0x00ffff00u);
  EXPECT_EQ(packedCMYK(&d.ge, 48, 0), 255u);
  EXPECT_EQ(packedCMYK(&d.ge, 0, 2), 255u);
}

TEST(DrawingAttributes, ExtractingAddsMissingColours) {
  Doc d;
  ThingAttr a = attrWith(0, 1);
  FillPattern fp;
  gsetPathAttrFromAttr(&d.ge, &a, &fp);
  fp.fill.foreColor.cyan = 77;  // a colour map 0 does not hold
  thing t{};
  gextractAttrFromPathAttr(&d.ge, &fp, &t);
  EXPECT_EQ(t.attr.w[TA_FILL_FG], kDefaultPaletteSize);
  EXPECT_EQ(d.ge.cmaps[0].count, kDefaultPaletteSize + 1);
  EXPECT_STREQ(d.ge.cmaps[0].entries[kDefaultPaletteSize].name, "Red+");
  EXPECT_EQ(d.ge.undoKind, kUndoColormap);
  freeColors(fp);
}

// In the editor's window the device's line width follows the document's resolution
// factor; a document without one (factor 0) keeps its widths, where a thick line once
// became a hairline. Without the editor the document is drawn at its own size.
TEST(DrawingAttributes, DeviceLineWidth) {
  Doc d;
  d.ge.cvt.rezX = 1500;
  struct Case {
    int width, device;
  } const cases[] = {{0, 0}, {1, 1}, {11, 15}, {2, 1}, {-3, -6}};
  for (const Case& c : cases) {
    EXPECT_EQ(geZoomedLineWidth(&d.ge, c.width), c.device) << c.width;
    EXPECT_EQ(rez_line(&d.ge, c.width), c.width) << c.width;
  }
  for (int factor : {1000, 0}) {
    d.ge.cvt.rezX = factor;
    EXPECT_EQ(geZoomedLineWidth(&d.ge, 28), 28) << factor;
  }
}

TEST(DrawingAttributes, ShadowsOfThingsAndWhatTheyHold) {
  Doc d;
  auto own = [](int kind, int shadow) {
    thing t{};
    t.kind = kind;
    t.attr.w[TA_SHADOW_TYPE] = shadow;
    return t;
  };
  // A group holding a text box whose text child is locally shadowed.
  thing child = own(TEXT, 2);
  thing* children[1] = {&child};
  TextboxData box{};
  box.children = children;
  box.childCount = 1;
  thing textBox = own(TEXTBOX, 0);
  textBox.data = &box;
  thing* members[2] = {nullptr, &textBox};
  GroupData g{2, 0, members};
  thing group = own(GROUP, 0);
  group.data = &g;
  EXPECT_EQ(tLocalShadowed(&d.ge, &group), 1);
  EXPECT_EQ(tShadowed(&d.ge, &group), 1);
  EXPECT_EQ(tBackShadowed(&d.ge, &group), 0);
  EXPECT_EQ(isLocalShadowed(&d.ge, &group), 0);
  EXPECT_EQ(tLocalShadowed(&d.ge, nullptr), 0);
  // A template answers for its placeholder part.
  thing part = own(RECTANGLE, 3);
  TemplateData td{};
  td.part = &part;
  thing tmpl = own(TEMPLATE, 0);
  tmpl.data = &td;
  EXPECT_EQ(tBackShadowed(&d.ge, &tmpl), 1);
  EXPECT_EQ(tEmbossed(&d.ge, &tmpl, 1), 1);
  EXPECT_EQ(tEmbossed(&d.ge, &tmpl, 2), 0);
  td.part = nullptr;
  EXPECT_EQ(tBackShadowed(&d.ge, &tmpl), 0);
  struct Kind {
    int shadow, any, back, local, embossBack, embossLocal;
  } const kinds[] = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {2, 1, 0, 1, 0, 0},
                     {3, 1, 1, 0, 1, 0}, {4, 1, 0, 1, 0, 1}, {5, 0, 0, 0, 0, 0}};
  for (const Kind& k : kinds) {
    const thing t = own(LINE, k.shadow);
    SCOPED_TRACE("shadow type " + std::to_string(k.shadow));
    EXPECT_EQ(isShadowed(&d.ge, &t), k.any);
    EXPECT_EQ(isBackShadowed(&d.ge, &t), k.back);
    EXPECT_EQ(isLocalShadowed(&d.ge, &t), k.local);
    EXPECT_EQ(isEmbossed(&d.ge, &t, 1), k.embossBack);
    EXPECT_EQ(isEmbossed(&d.ge, &t, 2), k.embossLocal);
  }
}
