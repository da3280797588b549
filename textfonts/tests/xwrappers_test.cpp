// The Xlib-style wrappers drawing into a pixmap of a real X server and reading it back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kvutils.h"
#include "xdisplay.h"

namespace {

// Gives each test a 64 by 64 pixmap filled with white and a GC that draws in black, so a black
// pixel is one the test drew. Tests draw through the wrappers and then ask blackAt about points,
// which must lie within 0 to 63.
class Wrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    pixmap = kvCreatePixmap(Dpy, gdk_get_default_root_window(), 64, 64, -1);
    GdkGCValues values{};
    // The mask is 0, so none of the zeroed values are meant to be applied.
    gc = kvCreateGC(Dpy, pixmap, 0, 0, 0, GdkGCValuesMask(0), &values);
    const int screen = DefaultScreen(Dpy);
    black = BlackPixel(Dpy, screen);
    white = WhitePixel(Dpy, screen);
    // X leaves the contents of a new pixmap undefined, so it is painted white before the
    // foreground turns black for the test.
    kvSetForeground(Dpy, gc, white);
    kvFillRectangle(Dpy, pixmap, gc, 0, 0, 64, 64);
    kvSetForeground(Dpy, gc, black);
  }
  void TearDown() override {
    // gc is still null when SetUp stopped for want of a display.
    if (gc) kvFreeGC(Dpy, gc);
    kvFreePixmap(Dpy, pixmap);
    kvFreePixmap(Dpy, nullptr);  // accepted
  }
  // The pixels at the points, black or not.
  std::vector<bool> blackAt(std::initializer_list<std::pair<int, int>> points) {
    // Reading the image back is a round trip: the server handles the drawing requests sent earlier
    // on this connection first, so no flush is needed.
    GdkImage* image = kvGetImage(Dpy, pixmap, 0, 0, 64, 64, ~0ul, 0);
    std::vector<bool> out;
    for (auto [x, y] : points) out.push_back(kvGetPixel(image, x, y) == black);
    kvDestroyImage(image);
    return out;
  }
  GdkPixmap* pixmap = nullptr;
  GdkGC* gc = nullptr;
  unsigned long black = 0, white = 0;
};

TEST_F(Wrappers, DrawingIntoAPixmapReadsBack) {
  kvFillRectangle(Dpy, pixmap, gc, 10, 10, 5, 5);
  kvDrawLine(Dpy, pixmap, gc, 0, 40, 63, 40);
  XRectangle two[] = {{30, 0, 2, 2}, {50, 50, 3, 3}};
  kvFillRectangles(Dpy, pixmap, gc, two, 2);
  // The first rectangle covers 10 to 14 in both directions, so 9,9 and 15,15 lie just outside it;
  // 31,1 and 52,52 are the last pixels of the other two.
  EXPECT_EQ(blackAt({{12, 12}, {9, 9}, {15, 15}, {33, 40}, {31, 1}, {52, 52}, {40, 20}}),
            (std::vector<bool>{true, false, false, true, true, true, false}));
  // A height of 0 is answered with an image one row high, not with null.
  GdkImage* flat = kvGetImage(Dpy, pixmap, 0, 0, 8, 0, ~0ul, 0);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->height, 1);
  EXPECT_EQ(flat->width, 8);
  kvDestroyImage(flat);
}

TEST_F(Wrappers, TextDrawsWithTheLoadedFont) {
  GdkFont* font = KVLoadQueryFont(Dpy, "-adobe-times-bold-r-normal--24-240-75-75-p-132-iso8859-1");
  ASSERT_NE(font, nullptr);
  kvSetFont(Dpy, gc, font);
  kvDrawString(Dpy, pixmap, font, gc, 4, 30, "HH", 2);
  // The stems of the first H, and nothing below the baseline or past the text.
  EXPECT_EQ(blackAt({{6, 25}, {6, 40}, {60, 25}}), (std::vector<bool>{true, false, false}));
  KVFreeFont(Dpy, font);
}

TEST_F(Wrappers, ChangeGCSetsTheMaskedLineAttributesOnly) {
  kvSetLineAttributes(Dpy, gc, 1, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_ROUND);
  GdkGCValues v{};
  v.line_width = 7;
  v.cap_style = GDK_CAP_PROJECTING;
  v.line_style = GDK_LINE_SOLID;
  v.join_style = GDK_JOIN_BEVEL;
  // v differs from the GC in all four line attributes, but the mask names only width and cap. The
  // dashes and the round join set above must survive.
  kvChangeGC(Dpy, gc, 0, GDK_GC_LINE_WIDTH | GDK_GC_CAP_STYLE, &v);
  GdkGCValues now{};
  kvGetGCValues(Dpy, gc, 0, &now);
  EXPECT_EQ(now.line_width, 7);
  EXPECT_EQ(now.cap_style, GDK_CAP_PROJECTING);
  EXPECT_EQ(now.line_style, GDK_LINE_ON_OFF_DASH);
  EXPECT_EQ(now.join_style, GDK_JOIN_ROUND);
  v.function = GDK_XOR;
  kvChangeGC(Dpy, gc, 0, GDK_GC_FUNCTION, &v);
  kvGetGCValues(Dpy, gc, 0, &now);
  EXPECT_EQ(now.function, GDK_XOR);
}

TEST_F(Wrappers, FiveClipRectanglesAllClip) {
  XRectangle rects[] = {{0, 0, 4, 4}, {10, 0, 4, 4}, {20, 0, 4, 4}, {30, 0, 4, 4}, {40, 0, 4, 4}};
  // The checks expect the rectangles at their own coordinates, unmoved by the 5,5 passed as
  // origin: 1,1 turns black, though a shifted first rectangle would begin at 5,5. The point 6,1
  // lies in the gap between the first two.
  kvSetClipRectangles(Dpy, gc, 5, 5, rects, 5, 0);
  kvFillRectangle(Dpy, pixmap, gc, 0, 0, 64, 64);
  EXPECT_EQ(blackAt({{1, 1}, {11, 1}, {21, 1}, {31, 1}, {41, 1}, {6, 1}, {1, 10}, {50, 50}}),
            (std::vector<bool>{true, true, true, true, true, false, false, false}));
}

TEST_F(Wrappers, RegionsAreNewAndLeaveTheirInputs) {
  GdkRectangle ra{0, 0, 10, 10}, rb{5, 5, 10, 10};
  GdkRegion* a = gdk_region_rectangle(&ra);
  GdkRegion* b = gdk_region_rectangle(&rb);
  GdkRegion *i = nullptr, *s = nullptr, *u = nullptr, *w = nullptr;
  // EXPECT_EQ takes i by reference, so it is compared after the call has set it. The result is
  // thus both returned and stored.
  EXPECT_EQ(kvIntersectRegion(a, b, &i), i);
  kvSubtractRegion(a, b, &s);
  kvUnionRegion(a, b, &u);
  XRectangle far{30, 30, 2, 2};
  kvUnionRectWithRegion(&far, a, &w);
  // a covers 0 to 9 and b 5 to 14 in both directions, so 7,7 is in both, 2,2 only in a and 12,12
  // only in b.
  EXPECT_TRUE(gdk_region_point_in(i, 7, 7));
  EXPECT_FALSE(gdk_region_point_in(i, 2, 2));
  EXPECT_TRUE(gdk_region_point_in(s, 2, 2));
  EXPECT_FALSE(gdk_region_point_in(s, 7, 7));
  EXPECT_TRUE(gdk_region_point_in(u, 12, 12));
  EXPECT_TRUE(gdk_region_point_in(w, 31, 31));
  // Neither the union nor the added rectangle may have grown a itself.
  EXPECT_FALSE(gdk_region_point_in(a, 12, 12));
  EXPECT_FALSE(gdk_region_point_in(a, 31, 31));
  // This one works in place: the rectangle at 30 to 31 moves to 40 to 41.
  kvOffsetRegion(w, 10, 0);
  EXPECT_TRUE(gdk_region_point_in(w, 41, 31));
  kvSetRegion(Dpy, gc, i);
  kvFillRectangle(Dpy, pixmap, gc, 0, 0, 64, 64);
  EXPECT_EQ(blackAt({{7, 7}, {2, 2}}), (std::vector<bool>{true, false}));
  // Each region is destroyed once, which holds only while every result is a region of its own; one
  // shared with an input would be freed twice.
  for (GdkRegion* r : {a, b, i, s, u, w}) kvDestroyRegion(r);
  GdkRegion* empty = kvCreateRegion();
  EXPECT_TRUE(gdk_region_empty(empty));
  kvDestroyRegion(empty);
}

TEST_F(Wrappers, APolygonRegionUsesEveryPoint) {
  // A "C": the sixth to eighth points close its lower arm.
  GdkPoint c[] = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {40, 30}, {40, 40}, {0, 40}};
  GdkRegion* r = kvPolygonRegion(c, 8, 0);
  EXPECT_TRUE(gdk_region_point_in(r, 5, 35));
  // This point is inside only if the last three points are used; 20,20 lies in the opening of the
  // C.
  EXPECT_TRUE(gdk_region_point_in(r, 35, 35));
  EXPECT_FALSE(gdk_region_point_in(r, 20, 20));
  kvDestroyRegion(r);
}

TEST_F(Wrappers, CreatedImagesOwnACopyOfThePixels) {
  GdkVisual* visual = gdk_visual_get_system();
  // The row lengths below count four bytes a pixel, so another depth would make them wrong.
  ASSERT_EQ(visual->depth, 24);  // 32 bits a pixel
  struct Case {
    // A bytesPerLine of 0 means rows without padding: 3 pixels give 12 bytes. The 32 byte case has
    // 16 bytes of padding after each row.
    int width, bytesPerLine, stride;  // stride: the caller's row length in bytes
  } cases[] = {{4, 16, 16}, {4, 32, 32}, {4, 0, 16}, {3, 0, 12}};
  for (const Case& c : cases) {
    const int row = 4 * c.width;
    std::vector<char> data(size_t(c.stride) * 2);
    // At most 64 bytes are filled, and with this step they all differ and none is 0, so a
    // misplaced row or a cleared source shows.
    for (size_t k = 0; k < data.size(); k++) data[k] = char(k * 7 + 1);
    GdkImage* image = kvCreateImage(Dpy, visual, visual->depth, ZPixmap, 0, data.data(), c.width, 2, 32,
                                    c.bytesPerLine);
    ASSERT_NE(image, nullptr);
    ASSERT_GE(image->bpl, row);
    std::vector<char> before = data;
    // Clears the caller's buffer while the image lives; an image that only pointed to it would now
    // read as zeros.
    data.assign(data.size(), 0);
    for (int y = 0; y < 2; y++)
      EXPECT_EQ(std::memcmp(static_cast<char*>(image->mem) + y * image->bpl, before.data() + y * c.stride, row), 0)
          << c.width << " " << c.bytesPerLine << " row " << y;
    kvDestroyImage(image);
  }
  const char bits[2] = {char(0x81), 0x7E};
  GdkImage* bitmap = kvCreateImage(Dpy, visual, 1, 0, 0, bits, 8, 2, 8, 1);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->depth, 1);
  kvDestroyImage(bitmap);
}

// Needs no display, so it stands outside the fixture.
TEST(ByteOrder, SixteenBitCharactersSwapInPlace) {
  XChar2b text[] = {{1, 2}, {3, 4}};
  IntelWrapChar2b(text, 2);
  EXPECT_EQ(text[0].byte1, 2);
  EXPECT_EQ(text[1].byte2, 3);
  XTextItem16 items[] = {{text, 1, 0, 0}};
  IntelWrapTextItem16(items, 1);
  // The item covers one character, so only the first is swapped back to 1, 2; the second stays 4,
  // 3.
  EXPECT_EQ(text[0].byte1, 1);
  EXPECT_EQ(text[1].byte1, 4);  // outside the item's one character
  EXPECT_EQ(kvRealDisplayResolution(nullptr), 75);
}

}  // namespace
