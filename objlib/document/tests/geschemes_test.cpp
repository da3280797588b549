// Colour schemes: recolouring only what is recolorable, the placeholders' own text
// colours, comparing schemes, and custom colours by name and index.
#include <gtest/gtest.h>

#include "gedoc.h"
#include "geshell.h"

namespace {

// Slot i holds 100 + i, so an expected colour tells which slot it came from: 106 is colors[6] and
// 123 is colors[23]. The slots from colors[24] on stay zero and custom stays null.
ColorScheme scheme() {
  ColorScheme s{};
  for (int i = 0; i < 24; i++) s.colors[i] = 100 + i;
  s.extraFg = 128;
  s.extraBg = 129;
  return s;
}

// The four attributes present all hold 1, a value that scheme() never gives, so a 1 after
// recolouring means the attribute was left alone.
thing colouredThing(int kind, bool recolorable) {
  thing t{};
  t.kind = kind;
  if (recolorable) t.flags[0] = F0_RECOLOR;
  for (int w : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_SHADOW_COLOR}) taSet(t.attr, w, 1);
  return t;  // TA_LINE_BG and attribute 34 absent
}

TEST(ColorSchemes, OnlyRecolorableThingsTakeTheSchemeColours) {
  GE ge{};
  const ColorScheme s = scheme();
  // A marked rectangle takes its fill from slots 6 and 7, its line from 4 and its shadow from 23.
  // Unmarked text still takes the scheme's line and shadow, but its fill comes from the last two
  // arguments, 7 and 8. An unmarked rectangle keeps its 1s.
  struct Case {
    const char* name;
    int kind;
    bool recolorable;
    int fillFg, fillBg, lineFg, shadow;
  } const cases[] = {
      {"rectangle", RECTANGLE, true, 106, 107, 104, 123},
      {"text, not marked", TEXT, false, 7, 8, 104, 123},
      {"rectangle, not marked", RECTANGLE, false, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    thing t = colouredThing(c.kind, c.recolorable);
    tSubApplyColorScheme(&ge, &t, &s, 7, 8);
    EXPECT_EQ(t.attr.w[TA_FILL_FG], c.fillFg);
    EXPECT_EQ(t.attr.w[TA_FILL_BG], c.fillBg);
    EXPECT_EQ(t.attr.w[TA_LINE_FG], c.lineFg);
    EXPECT_EQ(t.attr.w[TA_SHADOW_COLOR], c.shadow);
    EXPECT_EQ(t.attr.w[TA_LINE_BG], 0) << "absent attributes stay absent";
    EXPECT_FALSE(taIsSet(t.attr, TA_PARA0 + 5));
  }

  // A group that is not recolorable leaves its marked members alone.
  thing member = colouredThing(RECTANGLE, true);
  thing* members[1] = {&member};
  GroupData data{1, 0, members};
  thing group{};
  group.kind = GROUP;
  group.data = &data;
  tSubApplyColorScheme(&ge, &group, &s, 7, 8);
  EXPECT_EQ(member.attr.w[TA_LINE_FG], 1);
  // The member was marked all along, so the group's own flag is the one thing that differs between
  // the two calls. It turns the member's line from 1 into 104.
  group.flags[0] = F0_RECOLOR;
  tSubApplyColorScheme(&ge, &group, &s, 7, 8);
  EXPECT_EQ(member.attr.w[TA_LINE_FG], 104);

  // A title placeholder's content takes Color01 and Color06; a body's Color02 and Color07.
  for (int kind : {1, 2, 14}) {
    SCOPED_TRACE(kind);
    thing content = colouredThing(TEXTBOX, true);
    TemplateData td{};
    td.placeholderKind = kind;
    td.part = &content;
    thing holder = colouredThing(TEMPLATE, true);
    holder.data = &td;
    tSubApplyColorScheme(&ge, &holder, &s, 7, 8);
    EXPECT_EQ(content.attr.w[TA_FILL_FG], kind == 1 ? 100 : 102);
    EXPECT_EQ(content.attr.w[TA_FILL_BG], kind == 1 ? 101 : 103);
    EXPECT_EQ(holder.attr.w[TA_FILL_FG], kind == 1 ? 100 : 102);
  }
}

TEST(ColorSchemes, ComparingAndCustomColours) {
  GE ge{};
  ColorScheme a = scheme(), b = scheme();
  int32_t ca[2] = {40, 41}, cb[2] = {40, 42};
  a.custom = ca;
  b.custom = cb;
  // colors[24] is the number of custom colours, so it must agree with the length of the custom
  // array. With 2 here, Custom02 is found and Custom03 is not.
  a.colors[24] = b.colors[24] = 2;
  a.spare[0] = 3;  // the background fill is not compared
  EXPECT_EQ(ge_compare_scheme(&ge, &a, &a), 1);
  EXPECT_EQ(ge_compare_scheme(&ge, &a, &b), 0);
  // Once the second custom colour matches, the schemes compare equal although spare[0] still
  // differs. Changing extraBg makes them differ again, and a null scheme is equal to nothing.
  cb[1] = 41;
  EXPECT_EQ(ge_compare_scheme(&ge, &a, &b), 1);
  b.extraBg = 5;
  EXPECT_EQ(ge_compare_scheme(&ge, &a, &b), 0);
  EXPECT_EQ(ge_compare_scheme(&ge, &a, nullptr), 0);

  int colour = -1;
  EXPECT_EQ(getColorIndexFromName(&ge, &a, "Custom02", &colour), 1);
  EXPECT_EQ(colour, 41);
  EXPECT_EQ(getColorIndexFromName(&ge, &a, "Custom03", &colour), 0) << "two custom colours only";
  EXPECT_EQ(getSchemeNameFromColorIndex(&ge, &a, 128), 23657) << "Color05";
  EXPECT_EQ(getSchemeNameFromColorIndex(&ge, &a, 41), 23679);

  // Custom colours are made in the document's memory, as a page's scheme owns them.
  GE* doc = &ge;
  ColorScheme own = scheme();
  int position = -1;
  // The last argument chooses between looking up and adding. With 0 the unknown colour 55 gives 0;
  // with 1 it is added at position 0, and 56 then follows at position 1.
  EXPECT_EQ(getCustomSchemeFromColorIndex(doc, &own, 55, &position, 0), 0);
  EXPECT_EQ(getCustomSchemeFromColorIndex(doc, &own, 55, &position, 1), 1);
  EXPECT_EQ(getCustomSchemeFromColorIndex(doc, &own, 56, &position, 1), 1);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(getCustomSchemeFromColorIndex(doc, &own, 55, &position, 0), 1);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(getColorIndexFromName(doc, &own, "Custom02", &colour), 1);
  EXPECT_EQ(colour, 56);
  // This scheme is a local that no page owns, so the test gives its custom array back to the
  // document's memory.
  gfree(doc, own.custom);
  // The record is zeroed and so is no presentation: the lookup fails and also resets colour, which
  // held 56, to 0.
  EXPECT_EQ(zytColorIndexFromName(doc, "Color01", &colour), 0) << "no scheme outside presentations";
  EXPECT_EQ(colour, 0);
}

}  // namespace

namespace {

// The palette shows each distinct colour once: Color02 holding Color01's colour takes
// Color01's entry, and the later slots move up one.
TEST(ColorSchemes, ThePaletteShowsRepeatedColoursOnce) {
  GE* ge = grMainInit(0, 1, 1);
  reInitGe(ge);
  ColorScheme s = scheme();
  s.colors[2] = s.colors[0];  // Color02 = Color01
  int count = 0;
  // The caller owns the returned array. Entry n of the palette holds a position among the slots:
  // Color03 is position 2 but entry 1, because Color02 repeats Color01.
  int32_t* positions = get_color_info_from_scheme(ge, &s, &count);
  ASSERT_NE(positions, nullptr);
  EXPECT_EQ(count, 25) << "26 slots, one repeating";
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], 2) << "Color02's position is passed over";
  gfree(ge, positions);
  EXPECT_EQ(getIndexFromColorIndex(ge, &s, s.colors[2]), getIndexFromColorIndex(ge, &s, s.colors[0]));
  EXPECT_EQ(getIndexFromColorIndex(ge, &s, s.colors[4]), 1) << "Color03 is the second entry";
  // A colour that the scheme does not hold gives -1, whereas a missing scheme gives the colour
  // back unchanged.
  EXPECT_EQ(getIndexFromColorIndex(ge, &s, 9999), -1);
  EXPECT_EQ(getIndexFromColorIndex(ge, nullptr, 7), 7) << "without a scheme the colour itself";
  int colour = 0, n = 0, isMap = 0, custom = 0;
  EXPECT_EQ(get_scheme_info(ge, 0, &s, 1, &colour, &n, &isMap, &custom), 23655) << "Color03";
  EXPECT_EQ(colour, s.colors[4]);
  EXPECT_EQ(isMap, 0);
  EXPECT_EQ(get_scheme_info(ge, 0, &s, 25, &colour, &n, &isMap, &custom), 23679);
  // Without a scheme the index is itself the colour: 3 comes back in colour, isMap is set and the
  // result is -1.
  EXPECT_EQ(get_scheme_info(ge, 0, nullptr, 3, &colour, &n, &isMap, &custom), -1);
  EXPECT_EQ(colour, 3);
  EXPECT_EQ(isMap, 1);
  grFreeGraphic(ge);
}

}  // namespace
