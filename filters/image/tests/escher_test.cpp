// The Office-drawing shape converter: geometry, the property table, shape creation,
// attributes and the PowerPoint 95 objects, driven the way the filters drive it, and
// pages of converted shapes written and read back through the codec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "docfixture.h"
#include "escher.h"
#include "setpxval.h"
#include "sshape.h"

namespace {

// Gives each test a blank state and property record linked to the document. Tests set properties
// on the record, directly or through shape(), and then look at the paint-list member that creation
// added.
class EscherTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    mlKvColormap(&ge);
    // Anchors below are page coordinates; the tests of the origin set their own.
    ge.pageOriginX = ge.pageOriginY = 0;
    es = EscherState{};
    opt = EscherOptRecord{};
    // Has to follow the resetting of es, which clears this pointer too.
    es.opt = &opt;
    st->escher.state = &es;
  }
  void TearDown() override {
    escher_clear_pending(&ge, st);
    gfree(&ge, es.shapes);
    // Each picture record is freed before the array that holds the pointers to them.
    for (int i = 0; i < es.blipCount; i++) gfree(&ge, es.blips[i]);
    gfree(&ge, es.blips);
    gfree(&ge, es.style95);
    DocTest::TearDown();
  }
  // One shape the way a reader makes it: properties, then creation while pending,
  // then the record cleared. The new paint-list member, or null.
  thing* shape(int type, Extent anchor, const std::vector<std::pair<int, uint32_t>>& props = {}, uint32_t flips = 0) {
    // The ids are not put through escher_validate_opt_pid here, so a test may give them in any
    // order.
    for (const auto& [id, value] : props) EscherProcessOPT(&ge, st, id, value, 0, 0);
    // Replaces any flips set on the record earlier, while other fields that a test filled by hand,
    // such as the fill picture, stay and take part.
    opt.flipBits = flips;
    const int before = count();
    st->escher.flags |= kEscShapePending;
    pptAddPaintObject(&ge, st, type, &anchor);
    st->escher.flags &= uint8_t(~kEscShapePending);
    // Cleared whether or not a shape was made, so no property reaches the next call.
    opt = EscherOptRecord{};
    return count() > before ? member(count() - 1) : nullptr;
  }
  // The shape words of an auto shape: number 0 onwards, with the adjust values from index 1.
  // Anything but an ELLIPSE is read as rectangle data, so only things of those two kinds may be
  // passed.
  const int32_t* words(thing* t) {
    return t->kind == ELLIPSE ? static_cast<EllData*>(t->data)->shape : static_cast<RectData*>(t->data)->shape;
  }
  // The colour as "r,g,b", with a "t" behind it for a transparent entry, so that one string
  // comparison covers both.
  std::string colour(int index) {
    const NamedColor& e = ge.cmaps[0].entries[index];
    int r, g, b;
    cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
           ((e.key & kColorTransparent) ? "t" : "");
  }
  EscherState es;
  EscherOptRecord opt;
};

// 2000 wide and 1000 high, so that a mix-up of the two sides shows.
constexpr Extent kBox{1000, 2000, 3000, 3000};

// --- Conversion state and geometry ----------------------------------------------------

TEST_F(EscherTest, MasterUnitsTruncateToMils) {
  // A master unit is 1/576 inch and a mil 1/1000. 287 gives 498.26 and so 498; -100 gives -173.6
  // and so -173, as the cut is towards zero on both sides.
  const std::pair<int, int> cases[] = {{576, 1000}, {1, 1}, {-1, -1}, {287, 498}, {100, 173}, {-100, -173}};
  for (auto [in, out] : cases) EXPECT_EQ(ppt_convert_coord(&ge, st, in), out) << in;
}

TEST_F(EscherTest, GroupAnchorIsTheFirstAnchorAfterItsChildSpace) {
  EscherGroupRecord groups[1]{};
  // Without an open group nothing is written anywhere.
  escher_set_spgr_anchor(&ge, st, 0, 0, 100, 100);
  // The last argument sets the anchor flag when 1; the calls below pass 0 and leave it clear.
  escher_set_anchor(&ge, st, 1, 2, 3, 4, 1);
  EXPECT_TRUE(st->escher.flags & kEscAnchorFlag);
  es.groups = groups;
  es.groupCount = 1;
  escher_set_spgr_anchor(&ge, st, 0, 0, 21600, 10800);
  escher_set_anchor(&ge, st, 10, 20, 30, 40, 0);
  // The group already has its anchor from the call before, so this one reaches only the state's
  // current anchor.
  escher_set_anchor(&ge, st, 50, 60, 70, 80, 0);
  EXPECT_EQ(groups[0].child.right, 21600);
  EXPECT_EQ(groups[0].anchor.left, 10);
  EXPECT_EQ(groups[0].anchor.bottom, 40);
  EXPECT_EQ(st->escher.anchor.left, 50);
  EXPECT_FALSE(st->escher.flags & kEscAnchorFlag);
  // The array lives on this function's stack, so the state must let go of it before the teardown
  // runs.
  es.groups = nullptr;
  es.groupCount = 0;
}

TEST_F(EscherTest, RotationTurnsAboutTheCentre) {
  thing* t = shape(1, {0, 0, 1000, 500});
  ASSERT_NE(t, nullptr);
  const Extent before = t->extent;
  // A turn by nothing must leave the extent alone bit for bit, with no rounding.
  pptRotateObject(&ge, st, t, 0);
  EXPECT_EQ(std::memcmp(&before, &t->extent, sizeof before), 0);
  // The centre (500, 250) stays while the sides change places, so the box becomes 250 to 750
  // across and -250 to 750 down.
  pptRotateObject(&ge, st, t, 90);
  EXPECT_EQ(t->extent.right - t->extent.left, 500);
  EXPECT_EQ(t->extent.bottom - t->extent.top, 1000);
  EXPECT_EQ((t->extent.left + t->extent.right) / 2, 500);
  EXPECT_EQ((t->extent.top + t->extent.bottom) / 2, 250);
}

TEST_F(EscherTest, EllipseTurnsAboutTheGivenCentre) {
  // Moves the shape to 100..1100 across, which puts the centre given below at (600, 250) on the
  // page.
  ge.pageOriginX = 100;
  thing* t = shape(3, {0, 0, 1000, 500});
  ASSERT_NE(t, nullptr);
  const Point centre{500, 250};  // relative to the drawing origin
  pptRotateEllipse(&ge, st, t, &centre, 0);
  EXPECT_EQ(t->extent.right - t->extent.left, 1000);
  // This call takes radians, where pptRotateObject takes degrees.
  pptRotateEllipse(&ge, st, t, &centre, M_PI / 2);
  // Point 0 (100, 0) turns to (350, 750) and point 2 (1100, 500) to (850, -250).
  EXPECT_EQ(t->extent.left, 350);
  // The extent takes the two turned points as they fall, without sorting them, so here the top is
  // the larger number.
  EXPECT_EQ(t->extent.top, 750);
  EXPECT_EQ(t->extent.right, 850);
  EXPECT_EQ(t->extent.bottom, -250);
}

TEST_F(EscherTest, HorizontalFlipLeavesEveryY) {
  ge.pageOriginX = 300;
  ge.pageOriginY = 70;
  thing* t = shape(1, {0, 0, 1000, 500});
  ASSERT_NE(t, nullptr);
  // One corner is pulled out of place, so that the outline is no longer symmetric and merely
  // swapping the corners would not pass.
  t->paths[0].pts[1] = {900, 100};
  // Copied because the flip changes the points in place.
  std::vector<Point> before(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts);
  opt.flipBits = kFlipH;
  const Point centre{500, 250};
  escher_do_flip(&ge, st, t, &centre);
  for (int i = 0; i < t->paths[0].npts; i++) {
    EXPECT_EQ(t->paths[0].pts[i].y, before[size_t(i)].y);
    // The mirror line is the centre plus the drawing origin, x = 800: the corner at 900 goes to
    // 700.
    EXPECT_EQ(t->paths[0].pts[i].x, 2 * (500 + 300) - before[size_t(i)].x);
  }
}

TEST_F(EscherTest, TextAngleIsCounterClockwiseTenThousandths) {
  thing* box = makeThing(&ge, TEXTBOX, nullptr);
  ppt_apply_angle_to_text(&ge, st, box, 90);
  // The 90 given runs clockwise, which is 270 the other way, times 10000.
  EXPECT_EQ(box->attr.w[TA_ANGLE], 2700000);
  // Without a text box the call must simply return.
  ppt_apply_angle_to_text(&ge, st, nullptr, 90);
  disposeThing(&ge, box, 1);
}

TEST_F(EscherTest, ArcPointOnTheBox) {
  // Four corners as x and y pairs, from the top left round by the top right.
  const int32_t box[8] = {0, 0, 1000, 0, 1000, 600, 0, 600};
  // Values no answer can have, so that a point left untouched can be told from one set to 0.
  Point p{-7, -7};
  EXPECT_EQ(getArcPoint(&ge, box, 0, &p), 600);  // corner 0 to corner 3
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  getArcPoint(&ge, box, 30, &p);
  // Along the top edge by the tangent of the angle times the height: 0.577 x 600 is 346.4, cut to
  // 346.
  EXPECT_EQ(p.x, int(std::tan(30 * M_PI / 180) * 600));
  EXPECT_EQ(p.y, 0);
  p = {-7, -7};
  // A full turn is outside the accepted angles: the result is 0 and the point keeps its old
  // values.
  EXPECT_EQ(getArcPoint(&ge, box, 360, &p), 0);
  EXPECT_EQ(p.x, -7);
}

// --- Property table -------------------------------------------------------------------

TEST_F(EscherTest, IdsRiseFromGroupToGroup) {
  // The ids of one table in order, and how many are taken before the first refusal.
  struct Case {
    std::vector<int> ids;
    size_t accepted;
  };
  // Order counts between groups, not inside one: 0x0180 may follow 0x0181, but 0x0181 may not
  // follow 0x01C0. An id can also be refused as the very first, as 0x0076 is.
  const Case cases[] = {{{0x0181, 0x0180}, 2}, {{0x01C0, 0x0181}, 1}, {{0x0181, 0x0004}, 1},
                        {{0x0004, 0x0004, 0x0081}, 3}, {{0x0301, 0x0302}, 1}, {{0x033C, 0x033D}, 1},
                        {{0x0076}, 0}, {{0x0380, 0x03BF, 0x0381}, 3},
                        {{0x0147, 0x0151, 0x0155, 0x0159, 0x0180}, 5}, {{0x0147, 0x015A}, 1}};
  for (const Case& c : cases) {
    size_t n = 0;
    // The step runs only after an id was accepted: it makes that id the previous one and moves on.
    // At a refusal n is therefore the number accepted.
    for (int previous = 0; n < c.ids.size() && escher_validate_opt_pid(c.ids[n], previous); previous = c.ids[n++]) {}
    EXPECT_EQ(n, c.accepted) << std::hex << c.ids[0];
  }
}

TEST_F(EscherTest, RecordsWhatTheTableSays) {
  EscherProcessOPT(&ge, st, 0x0004, uint32_t(-45 << 16), 0, 0);
  // Angles are 16.16 fixed point, and a negative one is brought into the range from 0 up: -45
  // becomes 315.
  EXPECT_EQ(opt.xform.angle, 315);
  EXPECT_TRUE(opt.xform.flags & kRotationPending);
  EscherProcessOPT(&ge, st, 0x0142, 21600, 0, 0);
  // Compared as a whole, so no other geometry bit may have been set along with it.
  EXPECT_EQ(opt.geoBits, kGeoRight);
  EscherProcessOPT(&ge, st, 0x0148, 777, 0, 0);
  // Adjust values start at id 0x0147, so 0x0148 is the one with index 1.
  EXPECT_EQ(opt.adjust[1], 777);
  EXPECT_EQ(opt.adjustGiven[1], 1);
  EXPECT_EQ(opt.adjustGiven[0], 0);
  // Fill booleans: the use bit of fFilled with fFilled clear, then both set.
  EscherProcessOPT(&ge, st, 0x01BF, 0x00100000, 0, 0);
  // The high half of the value says which booleans count and the low half what they are: bit 20
  // makes bit 4 count, and bit 4 is clear.
  EXPECT_TRUE(opt.fillFlags & kFillFlagNotFilled);
  EscherProcessOPT(&ge, st, 0x01BF, 0x00100010, 0, 0);
  EXPECT_FALSE(opt.fillFlags & kFillFlagNotFilled);
  // Line booleans.
  EscherProcessOPT(&ge, st, 0x01D0, 1, 0, 0);
  // Both arrowheads are given first, so that switching the line off has something to drop.
  EscherProcessOPT(&ge, st, 0x01D1, 1, 0, 0);
  EscherProcessOPT(&ge, st, 0x01FF, 0x00080008, 0, 0);
  EXPECT_FALSE(opt.lineFlags & kLineFlagNoLine);
  EscherProcessOPT(&ge, st, 0x01FF, 0x00080000, 0, 0);
  EXPECT_TRUE(opt.lineFlags & kLineFlagNoLine);
  // Switching the line off also takes away the arrowheads given before it.
  EXPECT_FALSE(opt.lineBits & (kLineStartArrow | kLineEndArrow));
  EscherObjectRecord object{{0, 0}, ge.paintList};
  st->escher.object = &object;
  // With an object record in the state, bit 3 alone brings the line back, although its use bit 19
  // is clear.
  EscherProcessOPT(&ge, st, 0x01FF, 0x00000008, 0, 0);
  EXPECT_FALSE(opt.lineFlags & kLineFlagNoLine);
  st->escher.object = nullptr;
  // Shadow booleans.
  EscherProcessOPT(&ge, st, 0x023F, 0x00020002, 0, 0);
  // The same pairing as for fills: bit 17 makes bit 1 count.
  EXPECT_EQ(opt.shadowOn, 1);
  EscherProcessOPT(&ge, st, 0x023F, 0x00020000, 0, 0);
  EXPECT_EQ(opt.shadowOn, 0);
  // Ids outside the handled ones are ignored, without a record nothing happens.
  const EscherOptRecord copy = opt;
  EscherProcessOPT(&ge, st, 0x03FF, 5, 0, 0);
  EscherProcessOPT(&ge, st, 2, 5, 0, 0);
  // Comparing the record byte for byte shows a change in any field, not just in the expected ones.
  EXPECT_EQ(std::memcmp(&copy, &opt, sizeof opt), 0);
  es.opt = nullptr;
  EXPECT_EQ(EscherProcessOPT(&ge, st, 0x0181, 5, 0, 0), 0);
  es.opt = &opt;
}

// Takes picture 3 and gives it fill number 0; every other picture fails with -1.
int fillBlipHook(GE*, CvtState*, int blip) { return blip == 3 ? 0 : -1; }

TEST_F(EscherTest, PowerPointPictureStepThroughHooks) {
  es.hooks.readFillBlip = fillBlipHook;
  // The last two arguments are the flags from the property word.
  EscherProcessOPT(&ge, st, 0x0186, 3, 1, 1);  // complex: no picture step
  EXPECT_FALSE(opt.fillBits & kFillPicture);
  // The hook refuses picture 4, so the record must not claim to have a picture.
  EscherProcessOPT(&ge, st, 0x0186, 4, 1, 0);
  EXPECT_FALSE(opt.fillBits & kFillPicture);
  EscherProcessOPT(&ge, st, 0x0186, 3, 1, 0);
  EXPECT_TRUE(opt.fillBits & kFillPicture);
  // The same fill hook also serves the picture of a line.
  EscherProcessOPT(&ge, st, 0x01C5, 3, 1, 0);
  EXPECT_TRUE(opt.lineBits & kLinePicture);
}

// --- Shape creation -------------------------------------------------------------------

bool inside(const Point& p, const Extent& e) {
  return p.x >= e.left - 1 && p.x <= e.right + 1 && p.y >= e.top - 1 && p.y <= e.bottom + 1;
}

// Shapes whose outline reaches beyond their box by design: callout pointers and
// wedges, and the outlines drawn outside a shape's frame.
bool reachesOut(int type) {
  return type == 17 || (type >= 41 && type <= 52) || (type >= 61 && type <= 63) || type == 106 || (type >= 178 && type <= 181);
}

// Makes all 203 types twice, with their own defaults and with given adjust values, then writes the
// page, reads it back and writes it again.
TEST_F(EscherTest, EveryShapeType) {
  const Extent anchor{1000, 1000, 4000, 3000};
  for (int withAdjust = 0; withAdjust < 2; withAdjust++)
    for (int type = 0; type <= 202; type++) {
      SCOPED_TRACE("type " + std::to_string(type) + (withAdjust ? " with adjust values" : ""));
      std::vector<std::pair<int, uint32_t>> props;
      if (withAdjust) {
        for (int n = 0; n < 3; n++) props.push_back({0x0147 + n, uint32_t(5400 + 1000 * n)});
      }
      // The drawing origin moves every anchor.
      ge.pageOriginX = 250;
      ge.pageOriginY = -100;
      if (type == 0) {
        // A free-form makes nothing without vertices, so its path is added before creation.
        const Point v[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 0}};
        EscherAddShapePath(&ge, st, v, 4);
      }
      if (type == 136) {  // a text effect: its text box goes with the shape
        escher_set_anchor(&ge, st, anchor.left, anchor.top, anchor.right, anchor.bottom, 0);
        escher_add_gtext_bytes(&ge, st, "Text", 4);
      }
      thing* t = shape(type, anchor, props);
      ge.pageOriginX = ge.pageOriginY = 0;
      ASSERT_NE(t, nullptr);
      // The anchor after the origin is added: 1250 to 4250 across and 900 to 2900 down.
      const Extent placed{anchor.left + 250, anchor.top - 100, anchor.right + 250, anchor.bottom - 100};
      const bool connector = type >= 33 && type <= 40;
      // Free-forms and connectors are polylines, 3 and 19 ellipses, 20 and 32 lines; all others
      // are rectangles that carry their shape number.
      const int want = type == 0 || connector ? POLYLINE : type == 1 ? RECTANGLE : type == 3 || type == 19 ? ELLIPSE
                       : type == 20 || type == 32 ? LINE : RECTANGLE;
      EXPECT_EQ(t->kind, want);
      if (connector) {
        // The line it is, from the box's top left to its bottom right, open, and
        // within the box; curved from 37 on.
        ASSERT_EQ(t->npaths, 1);
        const path& p = t->paths[0];
        ASSERT_GE(p.npts, 2);
        EXPECT_EQ(p.pts[0].x, placed.left);
        EXPECT_EQ(p.pts[0].y, placed.top);
        EXPECT_EQ(p.pts[p.npts - 1].x, placed.right);
        EXPECT_EQ(p.pts[p.npts - 1].y, placed.bottom);
        // Each piece of a curved line has two control points, so four points go with six of them.
        EXPECT_EQ(p.nctl, type >= 37 ? 2 * (p.npts - 1) : 0);
        for (int k = 0; k < p.npts; k++) EXPECT_TRUE(inside(p.pts[k], placed)) << k;
        for (int k = 0; k < p.nctl; k++) EXPECT_TRUE(inside(p.ctl[k], placed)) << k;
        // A bent line of three pieces turns at its first adjust value.
        if (type == 34) {
          // Adjust values are parts of 21600 of the width: 5400 turns 750 in from the left.
          // Without one the turn is halfway, at 1500.
          EXPECT_EQ(p.pts[1].x, placed.left + (withAdjust ? 3000 * 5400 / 21600 : 1500));
        }
        continue;
      }
      if (type == 0 || type == 1 || type == 20 || type == 32) {
        EXPECT_GE(t->extent.left, placed.left);
        EXPECT_LE(t->extent.right, placed.right);
        continue;
      }
      const int32_t* w = words(t);
      // Shape numbers are stored one higher than the type, so type 5 is found as 6.
      EXPECT_EQ(w[kShapeType], type + 1);
      if (withAdjust) {
        EXPECT_EQ(w[1], 5400);
      }
      if (t->kind != RECTANGLE) continue;
      ShapePath* sp = getAutoShapePath(&ge, t, nullptr, 0);
      ASSERT_NE(sp, nullptr);
      // The given adjust values are the same for every type, whether they suit it or not, so only
      // the default outlines are held to the box.
      if (!withAdjust && !reachesOut(type)) {
        for (int i = 0; i < sp->npaths; i++)
          for (int k = 0; k < sp->paths[i].npts; k++) EXPECT_TRUE(inside(sp->paths[i].pts[k], placed)) << k;
      }
      // The outline was built for this call and belongs to the caller: first its paths, then the
      // record that held them.
      if (sp->npaths > 0) disposePaths(&ge, sp->npaths, sp->paths);
      gfree(&ge, sp);
    }
  // Every creation, connectors included, enters its shape in the state's table: 203 types in two
  // rounds make 406.
  EXPECT_EQ(es.shapeCount, 2 * 203);
  // A page of all of them reads back as it was written, by a writer as fresh as
  // the first.
  const int compression = st->compression, encoding = st->encoding;
  const std::string first = writeDocument();
  EXPECT_NE(first.find("CTXT"), std::string::npos);
  std::string errors;
  ASSERT_EQ(readFresh(first, errors), 0) << errors;
  // Now counts the members that came from reading, and must match what was made.
  EXPECT_EQ(count(), 2 * 203);
  // The second writer gets the settings noted before the first writing, since otherwise the bytes
  // could differ for that reason alone.
  freshWriter(compression, encoding);
  const std::string second = writeDocument();
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) at++;
  EXPECT_EQ(second.size(), first.size());
  // at is the first place where the two texts differ; the message shows them from 200 bytes before
  // it.
  EXPECT_EQ(at, first.size()) << first.substr(at > 200 ? at - 200 : 0, 400) << "\n----\n"
                              << second.substr(at > 200 ? at - 200 : 0, 400);
  // Links the state again after the fresh reader and writer, for the clearing of pending things in
  // the teardown.
  st->escher.state = &es;
}

TEST_F(EscherTest, NothingWithoutAShape) {
  EXPECT_EQ(shape(-1, kBox), nullptr);
  // Types run from 0 to 202, so this is the first number past the end.
  EXPECT_EQ(shape(203, kBox), nullptr);
  EXPECT_EQ(shape(0, kBox), nullptr);  // a free-form without vertices
  // A rectangle without width has no area and is refused, while a line is refused only when both
  // its sides are 0.
  EXPECT_EQ(shape(1, {1000, 2000, 1000, 3000}), nullptr);
  EXPECT_EQ(shape(20, {1000, 2000, 1000, 2000}), nullptr);
  EXPECT_EQ(shape(32, {1000, 2000, 1000, 2000}), nullptr);
  EXPECT_EQ(shape(34, {1000, 2000, 1000, 2000}), nullptr);
  // A line, and a connector straight or bent, may stand upright: it is drawn.
  for (int type : {20, 32, 34}) {
    thing* vertical = shape(type, {1000, 2000, 1000, 3000});
    ASSERT_NE(vertical, nullptr) << type;
    EXPECT_EQ(vertical->paths[0].pts[0].x, vertical->paths[0].pts[vertical->paths[0].npts - 1].x) << type;
  }
  es.shapeId = 1025;
  thing* kept = shape(1, kBox);
  // Three upright lines and this rectangle: the refused shapes above left no entry in the table.
  ASSERT_EQ(es.shapeCount, 4);
  EXPECT_EQ(es.shapes[3].id, 1025);
  EXPECT_EQ(es.shapes[3].shape, kept);
  Extent a = kBox;
  // Creation does nothing unless kEscShapePending is set, so neither the paint list nor the table
  // grows.
  pptAddPaintObject(&ge, st, 5, &a);  // not pending
  EXPECT_EQ(count(), 4);
  EXPECT_EQ(es.shapeCount, 4);
}

TEST_F(EscherTest, AdjustDefaultsOnlyWhereNoneGiven) {
  thing* t = shape(5, kBox);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(words(t)[kShapeType], 6);
  // The default puts the top of this shape halfway along, 10800 of 21600.
  EXPECT_EQ(words(t)[1], 10800);
  t = shape(5, kBox, {{0x0147, 2000}});
  EXPECT_EQ(words(t)[1], 2000);
}

TEST_F(EscherTest, ArcDefaultsToTheFirstQuarter) {
  const Extent anchor{1000, 2000, 3000, 3000};
  // An arc without angles and one given -90 to 0 degrees in 16.16 form must come out the same.
  for (const auto& props : {std::vector<std::pair<int, uint32_t>>{},
                            std::vector<std::pair<int, uint32_t>>{{0x0147, uint32_t(-90 << 16)}, {0x0148, 0}}}) {
    thing* t = shape(19, anchor, props);
    ASSERT_NE(t, nullptr);
    auto* d = static_cast<EllData*>(t->data);
    EXPECT_EQ(d->startAngle, 0);
    // Angles of the made ellipse are in tenths of a degree, so 900 is a quarter turn.
    EXPECT_EQ(d->endAngle, 900);
    EXPECT_EQ(d->shape[kShapeType], 20);
    // Centred on the anchor's left-bottom corner, radii the width and height.
    EXPECT_EQ(t->paths[0].pts[0].x, 1000 - 2000);
    EXPECT_EQ(t->paths[0].pts[0].y, 3000 - 1000);
    EXPECT_EQ(t->paths[0].pts[2].x, 1000 + 2000);
    EXPECT_EQ(t->paths[0].pts[2].y, 3000 + 1000);
  }
}

TEST_F(EscherTest, FlipsOfAutoShapesAndLines) {
  thing* balloon = shape(17, kBox, {}, kFlipH);
  ASSERT_NE(balloon, nullptr);
  // Type 17 keeps its outline in place under a flip, whereas type 13 below is mirrored and starts
  // at the right.
  EXPECT_EQ(balloon->paths[0].pts[0].x, kBox.left);
  thing* arrow = shape(13, kBox, {}, kFlipH);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->paths[0].pts[0].x, kBox.right);
  EXPECT_EQ(arrow->paths[0].pts[0].y, kBox.top);
  thing* line = shape(20, kBox, {}, kFlipV);
  ASSERT_NE(line, nullptr);
  // Upside down, the line rises from the bottom left to the top right.
  EXPECT_EQ(line->paths[0].pts[0].x, kBox.left);
  EXPECT_EQ(line->paths[0].pts[0].y, kBox.bottom);
  EXPECT_EQ(line->paths[0].pts[1].x, kBox.right);
  EXPECT_EQ(line->paths[0].pts[1].y, kBox.top);
  thing* both = shape(20, kBox, {}, kFlipH | kFlipV);
  // Two flips give back the slope of the unflipped line, so its first point is at the top again.
  EXPECT_EQ(both->paths[0].pts[0].y, kBox.top);
}

TEST_F(EscherTest, TextEffectTextIsCleanedAndAttached) {
  char text[] = "a\tb";
  EXPECT_EQ(ppt_validate_text_string(&ge, st, text, 3, 1), 1);
  EXPECT_STREQ(text, "a b");
  char quotes[] = "\x93q\x94\x0b\x85";
  // Each byte is replaced by exactly one other, in place, so the length stays 5: curly quotes
  // become straight ones, the vertical tab a return and the ellipsis a single dot.
  EXPECT_EQ(ppt_validate_text_string(&ge, st, quotes, 5, 1), 0);
  EXPECT_STREQ(quotes, "\"q\"\r.");
  escher_set_anchor(&ge, st, kBox.left, kBox.top, kBox.right, kBox.bottom, 0);
  // Only three bytes count, so "cd" must not reach the text.
  escher_add_gtext_bytes(&ge, st, "a\tbcd", 3);
  escher_add_gtext_font(&ge, st, "Helvetica");
  // The text box waits in the state until a text effect is made, which takes it over and leaves
  // the pointer null.
  ASSERT_NE(st->escher.pendingTextBox, nullptr);
  thing* t = shape(136, kBox, {{0x00C3, 24u << 16}});
  ASSERT_NE(t, nullptr);
  thing* box = static_cast<RectData*>(t->data)->textBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(t->attr.w[TA_THICKNESS], 0);
  // The size property is 24 points in 16.16 form and the attribute counts ten-thousandths of a
  // point.
  EXPECT_EQ(box->attr.w[TA_SIZE], 240000);
  auto* tb = static_cast<TextboxData*>(box->data);
  ASSERT_EQ(tb->childCount, 1);
  auto* td = static_cast<TextData*>(tb->children[0]->data);
  ASSERT_EQ(td->length, 3);
  EXPECT_EQ(td->chars[1], ' ');
  EXPECT_EQ(tb->children[0]->attr.w[TA_SIZE], 240000);
  EXPECT_EQ(st->escher.pendingTextBox, nullptr);
  // No bytes make no text box, so nothing is left pending.
  EXPECT_EQ(escher_add_gtext_bytes(&ge, st, "x", 0), 0);
  EXPECT_EQ(st->escher.pendingTextBox, nullptr);
}

// --- Attributes -----------------------------------------------------------------------

int schemeHook(GE*, CvtState*, int index) { return 100 + index; }

TEST_F(EscherTest, ColoursFromReferencesAndSchemes) {
  thing* t = shape(1, kBox, {{0x0181, 0x0000FF}});
  EXPECT_EQ(colour(t->attr.w[TA_FILL_FG]), "255,0,0");
  t = shape(1, kBox, {{0x0181, 0x08000002}});
  // A scheme index means nothing without the hook, so the document's default fill colour stays.
  EXPECT_EQ(t->attr.w[TA_FILL_FG], ge.defAttr.w[TA_FILL_FG]);
  es.hooks.schemeColor = schemeHook;
  t = shape(1, kBox, {{0x0181, 0x08000002}});
  // Scheme index 2 goes through the hook and comes out as 102.
  EXPECT_EQ(t->attr.w[TA_FILL_FG], 102);
  es.hooks.schemeColor = nullptr;
}

TEST_F(EscherTest, FillsOpacityAndDerivedBackgrounds) {
  thing* t = shape(1, kBox, {{0x0182, 0}});
  // Opacity is 16.16 fixed point and turns into a tint of up to 1000; an explicit 0 gives the full
  // 1000.
  EXPECT_EQ(t->attr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 5);
  t = shape(1, kBox, {{0x0182, 0x8000}});
  // 0x8000 is one half, so the tint is 500 and the background turns transparent.
  EXPECT_EQ(t->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(colour(t->attr.w[TA_FILL_BG]), "255,255,255t");
  // Darkened (bits 8-15 not 2) or lightened (2) by t = 0, whatever the fill colour.
  t = shape(1, kBox, {{0x0181, 0x336699}, {0x0183, 0x10000100}, {0x019C, 1}});
  EXPECT_EQ(colour(t->attr.w[TA_FILL_BG]), "0,0,0");
  t = shape(1, kBox, {{0x0181, 0x336699}, {0x0183, 0x10000200}, {0x019C, 1}});
  EXPECT_EQ(colour(t->attr.w[TA_FILL_BG]), "255,255,255");
  t = shape(1, kBox, {{0x01BF, 0x00100000}});
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 0);
}

TEST_F(EscherTest, GradientsAreSharedAndNamed) {
  auto gradient = [&](int angle, int focus) {
    // The angle is 16.16 fixed point, but the focus a plain whole number.
    return shape(1, kBox, {{0x0180, 7}, {0x018B, uint32_t(angle << 16)}, {0x018C, uint32_t(focus)}});
  };
  thing* a = gradient(45, 0);
  thing* b = gradient(45, 0);
  EXPECT_EQ(a->attr.w[TA_FILL_TYPE], 6);
  // Two equal gradients must point to one table entry instead of adding a second.
  EXPECT_EQ(a->attr.w[TA_FILL_PAT], b->attr.w[TA_FILL_PAT]);
  gradient(90, 0);
  thing* c = gradient(-90, 50);
  // The third different gradient, after 45 and 90 degrees, sits at index 2 as they count from 0.
  EXPECT_EQ(c->attr.w[TA_FILL_PAT], 2);
  ASSERT_EQ(ge.gradCount, 3);
  EXPECT_STREQ(ge.grads[0].name, "Gradient");
  EXPECT_STREQ(ge.grads[1].name, "Gradient2");
  EXPECT_STREQ(ge.grads[2].name, "Gradient3");
  EXPECT_EQ(ge.grads[2].kind, 3);
  // -90 is stored as 270.
  EXPECT_EQ(ge.grads[2].values[2], 270);
  // A linear shading of 180 degrees, its back colour at the top as the document's
  // plain linear gradient has it, needs no entry; one of 0 runs the other way.
  thing* plain = gradient(180, 0);
  EXPECT_EQ(plain->attr.w[TA_FILL_TYPE], 2);
  EXPECT_EQ(ge.gradCount, 3);
}

TEST_F(EscherTest, PictureFillsAreNamedAfterTheTable) {
  // The table comes from the document's own allocator, as the document holds on to it.
  ge.fills = static_cast<GeNamedFill*>(gloc(&ge, sizeof(GeNamedFill) * 3));
  ge.fillCount = 3;
  const char* names[3] = {"Fill", "Fill2", nullptr};
  for (int i = 0; i < 3; i++) {
    ge.fills[i] = GeNamedFill{};
    if (names[i]) ge.fills[i].name = strcpy(static_cast<char*>(gloc(&ge, 8)), names[i]);
  }
  EscherProcessOPT(&ge, st, 0x0180, 3, 0, 0);
  // These two are set by hand in place of a reader's picture step; the record keeps them until
  // shape() uses and clears it.
  opt.fillBits |= kFillPicture;
  opt.fillPicture = 2;
  thing* t = shape(1, kBox);
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 1);
  EXPECT_EQ(t->attr.w[TA_FILL_PAT], 2);
  // The first two names are taken, so the nameless third entry gets the next number.
  EXPECT_STREQ(ge.fills[2].name, "Fill3");
  // Without a picture given the fill is solid.
  t = shape(1, kBox, {{0x0180, 3}});
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 5);
}

TEST_F(EscherTest, PictureBecomesANamedFill) {
  escher_add_bse(&ge, st, 77);
  escher_add_bse(&ge, st, 78);
  ASSERT_EQ(es.blipCount, 2);
  // Pictures are numbered from 1, so the second has index 1.
  EXPECT_EQ(es.blips[1]->number, 2);
  EXPECT_EQ(es.blips[1]->value, 78);
  // No image made last: nothing changes.
  EXPECT_EQ(escher_convert_blip_to_fill(&ge, st, 2), -1);
  st->imgWidth = 5;
  st->imgHeight = 3;
  st->xRes = st->yRes = 1000;
  thing* image = CvtImageThing(&ge, st, 8, 0, 0);
  ASSERT_NE(image, nullptr);
  auto* d = static_cast<ImageData*>(image->data);
  for (int i = 0; i < d->rowBytes * d->height; i++) d->pixels[i] = uint8_t(i);
  // Hands the image over as the last thing made. The conversion takes it off the paint list and
  // clears this pointer, so image is not used after it.
  st->escher.lastShape = image;
  const int before = count();
  const int fill = escher_convert_blip_to_fill(&ge, st, 2);
  ASSERT_EQ(fill, 0);
  EXPECT_EQ(count(), before - 1);
  EXPECT_EQ(st->escher.lastShape, nullptr);
  EXPECT_EQ(es.blips[1]->converted, 1);
  EXPECT_EQ(ge.fills[0].width, 5);
  EXPECT_EQ(ge.fills[0].height, 3);
  EXPECT_EQ(ge.fills[0].depth, 8);
  // Rows of 5 pixels are padded to 6 bytes, so byte 1 of row 2 was filled with 13.
  EXPECT_EQ(ge.fills[0].rows[2][1], uint8_t(2 * 6 + 1));
  escher_add_fill_name(&ge, st, "logo");
  EXPECT_STREQ(ge.fills[0].name, "logo");
  escher_add_fill_name(&ge, st, "again");  // the name is given once
  EXPECT_STREQ(ge.fills[0].name, "logo");
  // The fill of a shape given the picture, and a group picture's background.
  thing* t = shape(1, kBox, {{0x0180, 3}, {0x0181, 0xFF}});
  // The type alone is not enough: without the picture bit the fill is solid.
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 5);
  opt.fillBits |= kFillPicture;
  // The fill's number is 0, so it is the bit, not a number above 0, that says a picture is there.
  opt.fillPicture = fill;
  t = shape(1, kBox, {{0x0180, 2}});
  EXPECT_EQ(t->attr.w[TA_FILL_TYPE], 1);
  EXPECT_EQ(t->attr.w[TA_FILL_PAT], 0);
  thing* group = makeThing(&ge, GROUP, nullptr);
  thing* member = CvtRectOrg(&ge, st, 0, 0, 400, 300);
  tAddToGroup(&ge, group, member, -1);
  escher_create_blip_fill_rect(&ge, st, group);
  auto* g = static_cast<GroupData*>(group->data);
  ASSERT_EQ(g->count, 2);
  // The new rectangle goes in front of the old member in the list, which puts it behind on the
  // page.
  EXPECT_EQ(g->members[1], member);
  EXPECT_EQ(g->members[0]->kind, RECTANGLE);
  EXPECT_EQ(g->members[0]->attr.w[TA_THICKNESS], 0);
  disposeThing(&ge, group, 1);
}

TEST_F(EscherTest, BrightenedPictureKeepsTransparentEntries) {
  st->imgWidth = st->imgHeight = 2;
  st->xRes = st->yRes = 1000;
  thing* image = CvtImageThing(&ge, st, 8, 0, 0);
  ASSERT_NE(image, nullptr);
  const int map = static_cast<ImageData*>(image->data)->cmapNumber;
  const int grey = NoDupLoadRGBCmapEntry(&ge, st, map, 0, 100, 100, 100, 0);
  // The same colour as the entry above except for the transparent flag, so that flag alone decides
  // which one is changed.
  const int clear = NoDupLoadRGBCmapEntry(&ge, st, map, 0, 100, 100, 100, 1);
  const NamedColor before = ge.cmaps[map].entries[clear];
  opt.brightness = 5;  // value x 1.5
  escher_brighten_blip_image(&ge, st, image);
  const NamedColor& e = ge.cmaps[map].entries[grey];
  int r, g, b;
  cmyk2rgb(e.cyan, e.magenta, e.yellow, e.black, &r, &g, &b);
  // 100 x 1.5 is 150; the lower bound leaves room for rounding on the way through cyan, magenta,
  // yellow and black.
  EXPECT_GT(r, 140);
  EXPECT_EQ(r, g);
  EXPECT_EQ(std::memcmp(&before, &ge.cmaps[map].entries[clear], 8), 0);
}

TEST_F(EscherTest, LineWidthsDashesAndArrows) {
  thing* t = shape(1, kBox, {{0x01CB, 12700}});
  EXPECT_EQ(t->attr.w[TA_THICKNESS], grPointsToDots(&ge, 1.0));
  t = shape(1, kBox);
  // Without a width the line is one dot, and black.
  EXPECT_EQ(t->attr.w[TA_THICKNESS], 1);
  EXPECT_EQ(colour(t->attr.w[TA_LINE_FG]), "0,0,0");
  t = shape(1, kBox, {{0x01FF, 0x00080000}});
  EXPECT_EQ(t->attr.w[TA_THICKNESS], 0);
  // Pairs of dashing value and line style. 11 lies past the last known value and falls back to
  // solid.
  const int dashes[12][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 2}, {6, 1}, {7, 6}, {8, 3}, {9, 3}, {10, 5}, {11, 0}};
  for (auto [in, out] : dashes) EXPECT_EQ(shape(1, kBox, {{0x01CE, uint32_t(in)}})->attr.w[TA_STYLE], out) << in;
  t = shape(20, kBox, {{0x01D0, 1}, {0x01D1, 3}});
  EXPECT_EQ(t->attr.w[TA_L_ARROW], 1);
  EXPECT_EQ(t->attr.w[TA_R_ARROW], 12);
  t = shape(20, kBox, {{0x01D0, 1}}, kFlipH);
  // The start arrowhead moves to the right end along with the flipped line.
  EXPECT_EQ(t->attr.w[TA_L_ARROW], 0);
  EXPECT_EQ(t->attr.w[TA_R_ARROW], 1);
  t = shape(1, kBox, {{0x023F, 0x00020002}, {0x0205, 914400}, {0x0201, 0x00FF00}});
  EXPECT_EQ(t->attr.w[TA_SHADOW_TYPE], 2);
  // 914400 units are one inch, so 1000 mils. No vertical offset is given, and 150 is the default.
  EXPECT_EQ(t->attr.w[TA_SHADOW_X], 1000);
  EXPECT_EQ(t->attr.w[TA_SHADOW_Y], 150);
  EXPECT_EQ(colour(t->attr.w[TA_SHADOW_COLOR]), "0,255,0");
}

// --- PowerPoint 95 objects ------------------------------------------------------------

TEST_F(EscherTest, Ppt95Objects) {
  auto object = [&](int type, Extent anchor, Ppt95Style style) {
    // A new record for every object, because creation takes it over and leaves the pointer null.
    es.style95 = static_cast<Ppt95Style*>(gloc(&ge, sizeof(Ppt95Style)));
    *es.style95 = style;
    const int before = count();
    st->escher.flags |= kEscShapePending;
    pptAddPaintObject95(&ge, st, type, &anchor);
    st->escher.flags &= uint8_t(~kEscShapePending);
    EXPECT_EQ(es.style95, nullptr);
    return count() > before ? member(count() - 1) : nullptr;
  };
  Ppt95Style s{};
  s.fillType = 1;
  s.lineColor = 0xFEFF8000;  // bytes 0x00, 0x80, 0xFF
  // The top byte is a scheme index here, so the hook turns it into 103.
  s.fillColor = 0x03000000;
  es.hooks.schemeColor = schemeHook;
  thing* r = object(-2, {0, 0, 1000, 600}, s);
  ASSERT_NE(r, nullptr);
  // The corner radii are a quarter of each side: 1000 / 4 and 600 / 4.
  EXPECT_EQ(static_cast<RectData*>(r->data)->radiusX, 250);
  EXPECT_EQ(static_cast<RectData*>(r->data)->radiusY, 150);
  EXPECT_EQ(colour(r->attr.w[TA_LINE_FG]), "0,128,255");
  EXPECT_EQ(r->attr.w[TA_FILL_FG], 103);
  es.hooks.schemeColor = nullptr;
  thing* tri = object(1, {0, 0, 1000, 600}, s);
  ASSERT_NE(tri, nullptr);
  // The old type 1 becomes the same shape, with the same default adjust value, as type 5 of the
  // later table.
  EXPECT_EQ(words(tri)[kShapeType], 6);
  EXPECT_EQ(words(tri)[1], 10800);
  // Neither an unknown type nor a box without width makes an object, yet the style record is used
  // up in both cases.
  EXPECT_EQ(object(15, {0, 0, 1000, 600}, s), nullptr);
  EXPECT_EQ(object(-1, {0, 0, 0, 600}, s), nullptr);
  s.fillType = 4;
  s.fillDetail = 6;
  thing* p = object(-3, {0, 0, 1000, 600}, s);
  // Some details stand for a plain tint and others, like 20 below, for a pattern with a number of
  // its own.
  EXPECT_EQ(p->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(p->attr.w[TA_FILL_TYPE], 5);
  s.fillDetail = 20;
  p = object(-1, {0, 0, 1000, 600}, s);
  EXPECT_EQ(p->kind, ELLIPSE);
  EXPECT_EQ(p->attr.w[TA_FILL_PAT], 18);
  EXPECT_EQ(p->attr.w[TA_FILL_TYPE], 0);
  s.fillType = 5;
  s.fillDetail = 0x02000103;  // style 3, variant 1
  ::testing::internal::CaptureStdout();
  thing* g1 = object(-3, {0, 0, 1000, 600}, s);
  thing* g2 = object(-3, {0, 0, 1000, 600}, s);
  // Making a shaded object prints its style. The output is caught for both calls, which also keeps
  // it out of the test log.
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("Style:3"), std::string::npos);
  EXPECT_EQ(g1->attr.w[TA_FILL_TYPE], 6);
  EXPECT_EQ(g1->attr.w[TA_FILL_PAT], g2->attr.w[TA_FILL_PAT]);
  // The second object finds the gradient the first one added, so the table has one entry.
  EXPECT_EQ(ge.gradCount, 1);
  EXPECT_EQ(ge.grads[0].values[2], 45);
}

}  // namespace
