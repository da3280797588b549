// Deep and shallow copies of every kind of thing, and moving things: copies share
// only what they are meant to, and everything is released cleanly.
#include <gtest/gtest.h>

#include "ofruntime.h"

#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvhostsvc.h"
#include "kvvalue.h"

namespace {

// Copies the list into a gloc block, so the points outlive the temporary vector a caller passes,
// as with the two-point line in everything().
Point* points(GE* ge, const std::vector<Point>& v) {
  auto* p = static_cast<Point*>(gloc(ge, sizeof(Point) * v.size()));
  std::memcpy(p, v.data(), sizeof(Point) * v.size());
  return p;
}

// Overwrites t->paths without releasing an earlier array, so it is meant for a freshly made thing.
// The path gets no control points: nctl is 0 and ctl is null.
void givePath(GE* ge, thing* t, const std::vector<Point>& v) {
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {int32_t(v.size()), 0, points(ge, v), nullptr};
}

// A closed outline repeats its first point at the end, so four corners take five points. Index 2
// is the far corner {100, 50}, which the move test follows.
const std::vector<Point> kBox = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};

thing* textChild(GE* ge, const char* s) {
  thing* t = makeThing(ge, TEXT, nullptr);
  auto* d = static_cast<TextData*>(t->data);
  d->length = int32_t(std::strlen(s));
  // The length leaves out the terminator but the block has room for it: "Hello" gives length 5 and
  // six units, and the loop runs up to and including index 5 to store the zero.
  d->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(d->length + 1)));
  for (int i = 0; i <= d->length; i++) d->chars[i] = uint16_t(s[i]);
  return t;
}

thing* textBox(GE* ge, int kind) {
  thing* b = makeThing(ge, kind, nullptr);
  auto* d = static_cast<TextboxData*>(b->data);
  // Seven points: a closed 9 x 9 outline in the first five and two more behind it. A copy that
  // assumed five would drop the last two, so the copy test expects npts 7.
  d->bounder = {7, 0, points(ge, {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}, {1, 1}, {2, 2}}), nullptr};
  d->childCount = 1;
  d->children = static_cast<thing**>(gloc(ge, sizeof(thing*)));
  d->children[0] = textChild(ge, "Hello");
  d->tabCount = 2;
  d->tabs = static_cast<int32_t*>(gloc(ge, 2 * sizeof(int32_t)));
  d->tabs[0] = 500;
  d->tabs[1] = 1000;
  // Three bits are set here, and the deep copy is expected to come back with 2, so just bit 1 is
  // carried over.
  d->flags = 0x7;
  b->flags[3] |= F3_TEXT_LAID_OUT;  // its bounder is the stored layout
  return b;
}

thing* image(GE* ge, int map) {
  thing* t = makeThing(ge, IMAGE, nullptr);
  auto* d = static_cast<ImageData*>(t->data);
  d->corners = {5, 0, points(ge, kBox), nullptr};
  // The buffer sizes below follow from these numbers: 2 rows of 4 bytes make 8 bytes of pixels,
  // and 2 rows of 2 bytes make 4 of mask. Three 8-bit pixels fill 3 bytes of a row; the fourth is
  // padding.
  d->height = 2;
  d->width = 3;
  d->depth = 8;
  d->rowBytes = 4;
  d->maskRowBytes = 2;
  d->pixels = static_cast<uint8_t*>(gloc(ge, 8));
  std::memset(d->pixels, 7, 8);
  d->mask = static_cast<uint8_t*>(gloc(ge, 4));
  std::memset(d->mask, 0xff, 4);
  d->epsLength = 3;
  d->epsText = static_cast<char*>(gloc(ge, 4));
  std::memcpy(d->epsText, "eps", 4);
  d->cmapNumber = map;
  d->pictureHandle[0] = THIMpid_alloc(8);  // a host handle: never copied
  return t;
}

// One of every kind in a group.
thing* everything(GE* ge) {
  thing* g = makeThing(ge, GROUP, nullptr);
  thing* rect = makeThing(ge, RECTANGLE, nullptr);
  givePath(ge, rect, kBox);
  static_cast<RectData*>(rect->data)->radiusX = 10;
  static_cast<RectData*>(rect->data)->textBox = textBox(ge, STXTBOX);
  thing* ell = makeThing(ge, ELLIPSE, nullptr);
  givePath(ge, ell, kBox);
  static_cast<EllData*>(ell->data)->endAngle = 3600;
  thing* line = makeThing(ge, LINE, nullptr);
  givePath(ge, line, {{0, 0}, {10, 10}});
  static_cast<LineData*>(line->data)->connector = 5;
  thing* poly = makeThing(ge, POLYLINE, nullptr);
  givePath(ge, poly, {{0, 0}, {10, 10}, {20, 0}});
  poly->clip = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
  poly->clip->npaths = 1;
  poly->clip->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  poly->clip->paths[0] = {5, 0, points(ge, kBox), nullptr};
  thing* inset = makeThing(ge, INSET, nullptr);
  static_cast<InsetData*>(inset->data)->area = {1, 2, 3, 4};
  thing* tmpl = makeThing(ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(tmpl->data);
  td->part = makeThing(ge, POLYLINE, nullptr);
  givePath(ge, td->part, kBox);
  td->build = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
  td->build->media = {0x7, 2};
  thing* inner = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, inner, image(ge, 1), 0);
  // The order matters, as the tests reach members by position: 0 is the rectangle, 2 the line, 3
  // the clipped polyline, 5 the template, 6 the inner group with the image and 8 the region.
  thing* members[] = {rect, ell, line, poly, inset, tmpl, inner, textBox(ge, TEXTBOX), makeThing(ge, REGION, nullptr)};
  int i = 0;
  for (thing* m : members) tAddToGroup(ge, g, m, i++);
  return g;
}

// A document with two colour maps: map 0 from colormapInit and map 1 holding "ink", the one
// image(ge, 1) refers to. Things made in ge have to be disposed of before the Doc goes out of
// scope, as they are released through ge.
struct Doc {
  GE ge{};
  Doc() {
    colormapInit(&ge);
    cmap extra{0, nullptr};
    loadCmapEntry(&ge, &extra, "ink", 0, 0, 1, 2, 3, 4);
    addCmap(&ge, &extra);
  }
  ~Doc() {
    for (int i = 0; i < ge.cmapCount; i++) freeCmap(&ge, &ge.cmaps[i]);
    gfree(&ge, ge.cmaps);
  }
};

}  // namespace

TEST(Copy, DeepCopyOfEveryKindSharesNothing) {
  Doc d;
  thing* src = everything(&d.ge);
  // Boxes are computed before copying, so the comparison of bounds at the end is made with real
  // values.
  calcExtents(&d.ge, src);
  d.ge.nextThingId = 40;
  // The first number after src asks for a deep copy. As the other tests show, the third keeps the
  // source's id and the last gives an inset its own table entry; both are off here.
  thing* copy = tCopy(&d.ge, src, 1, 1, 0, 0);
  ASSERT_NE(copy, nullptr);
  // Members are numbered as they are copied, the group last.
  EXPECT_EQ(copy->id, d.ge.nextThingId - 1);
  EXPECT_GE(static_cast<GroupData*>(copy->data)->members[0]->id, 40);
  const auto* sg = static_cast<GroupData*>(src->data);
  const auto* cg = static_cast<GroupData*>(copy->data);
  ASSERT_EQ(cg->count, sg->count);
  for (int i = 0; i < sg->count; i++) {
    EXPECT_NE(cg->members[i], sg->members[i]);
    EXPECT_EQ(cg->members[i]->kind, sg->members[i]->kind);
    if (sg->members[i]->paths) {
      EXPECT_NE(cg->members[i]->paths[0].pts, sg->members[i]->paths[0].pts);
    }
  }
  // The rectangle's text box and its text are copies too.
  const auto* rb = static_cast<RectData*>(cg->members[0]->data);
  EXPECT_EQ(rb->radiusX, 10);
  ASSERT_NE(rb->textBox, static_cast<RectData*>(sg->members[0]->data)->textBox);
  const auto* tb = static_cast<TextboxData*>(rb->textBox->data);
  EXPECT_EQ(tb->flags, 2);
  EXPECT_EQ(tb->tabs[1], 1000);
  EXPECT_EQ(tb->bounder.npts, 7);
  const auto* text = static_cast<TextData*>(tb->children[0]->data);
  EXPECT_EQ(text->length, 5);
  EXPECT_EQ(text->chars[5], 0);
  // A LINE's record starts cleared; the template's build info does not own the entry.
  EXPECT_EQ(static_cast<LineData*>(cg->members[2]->data)->connector, 0);
  // The source has flags 0x7, so bits 1 and 2 are dropped, while the index 2 stays and still names
  // the same entry.
  EXPECT_EQ(static_cast<TemplateData*>(cg->members[5]->data)->build->media.flags, 1);
  EXPECT_EQ(static_cast<TemplateData*>(cg->members[5]->data)->build->media.index, 2);
  EXPECT_NE(cg->members[3]->clip->paths[0].pts, sg->members[3]->clip->paths[0].pts);
  // The image got a new colour map with the same entries, and no platform handles.
  const thing* img = static_cast<GroupData*>(cg->members[6]->data)->members[0];
  const auto* id = static_cast<ImageData*>(img->data);
  // Doc starts with maps 0 and 1, so the added one is number 2 and the image's cmapNumber goes
  // from 1 to 2.
  EXPECT_EQ(d.ge.cmapCount, 3);
  EXPECT_EQ(id->cmapNumber, 2);
  EXPECT_STREQ(d.ge.cmaps[2].entries[0].name, "ink");
  EXPECT_EQ(id->pictureHandle[0], nullptr);
  EXPECT_STREQ(id->epsText, "eps");
  EXPECT_EQ(id->pixels[7], 7);
  EXPECT_EQ(cg->members[8]->paths, nullptr);
  // The copy keeps the source's boxes.
  EXPECT_EQ(copy->bounds.right, src->bounds.right);
  // Copy first, then source: a block shared by both would be released a second time here.
  disposeThing(&d.ge, copy, 1);
  disposeThing(&d.ge, src, 1);
}

TEST(Copy, ShallowGroupSharesItsMembersAndIdsCount) {
  Doc d;
  thing* src = everything(&d.ge);
  src->id = 9;
  thing* kept = tCopy(&d.ge, src, 0, 0, 1, 0);
  EXPECT_EQ(kept->id, 9);
  EXPECT_EQ(static_cast<GroupData*>(kept->data)->members[0], static_cast<GroupData*>(src->data)->members[0]);
  // Fresh ids come from the counter: the two copies take 3 and 4 in turn.
  d.ge.nextThingId = 3;
  thing* a = tCopy(&d.ge, src, 0, 0, 0, 0);
  thing* b = tCopy(&d.ge, src, 0, 0, 0, 0);
  EXPECT_EQ(a->id, 3);
  EXPECT_EQ(b->id, 4);
  // Four groups now point at the same members, so the three copies go with 0, which frees the
  // group alone. A deep dispose here would free members that src still holds.
  for (thing* t : {kept, a, b}) disposeThing(&d.ge, t, 0);
  EXPECT_EQ(static_cast<GroupData*>(src->data)->members[0]->kind, RECTANGLE);  // still alive
  disposeThing(&d.ge, src, 1);
}

// Copying a group of more than 64 members shows the busy pointer, unless the
// document suppresses it.
TEST(Copy, LargeGroupsShowTheBusyPointer) {
  Doc d;
  const struct {
    int members;
    uint8_t prefFlags;
    int shown;
  } cases[] = {{64, 0, 0}, {65, 0, 1}, {65, kGeNoHourglass, 0}};
  for (const auto& c : cases) {
    thing* g = makeThing(&d.ge, GROUP, nullptr);
    for (int i = 0; i < c.members; ++i) tAddToGroup(&d.ge, g, makeThing(&d.ge, RECTANGLE, nullptr), i);
    d.ge.prefFlags = c.prefFlags;
    const int before = XmHourglassCalls();
    thing* copy = tCopy(&d.ge, g, 1, 0, 0, 0);
    EXPECT_EQ(XmHourglassCalls() - before, c.shown) << c.members;
    disposeThing(&d.ge, copy, 1);
    disposeThing(&d.ge, g, 1);
  }
}

TEST(Move, ThingsAndGroupsMoveEveryCoordinate) {
  Doc d;
  thing* g = makeThing(&d.ge, GROUP, nullptr);
  thing* p = makeThing(&d.ge, POLYLINE, nullptr);
  givePath(&d.ge, p, kBox);
  thing* box = textBox(&d.ge, TEXTBOX);
  thing* inset = makeThing(&d.ge, INSET, nullptr);
  static_cast<InsetData*>(inset->data)->area = {1, 2, 3, 4};
  tAddToGroup(&d.ge, g, p, 0);
  tAddToGroup(&d.ge, g, box, 1);
  tAddToGroup(&d.ge, g, inset, 2);
  // Only the polyline gets its box beforehand; the shift then moves that box along, from left 0 to
  // 10.
  calcExtents(&d.ge, p);
  shiftThing(&d.ge, g, 10, -5);
  EXPECT_EQ(p->paths[0].pts[2].x, 110);
  EXPECT_EQ(p->paths[0].pts[2].y, 45);
  EXPECT_EQ(static_cast<TextboxData*>(box->data)->bounder.pts[2].x, 19);
  EXPECT_EQ(static_cast<InsetData*>(inset->data)->area.left, 11);
  EXPECT_EQ(p->extent.left, 10);
  EXPECT_EQ(g->extent.right, 110);  // recomputed from the moved members
  EXPECT_EQ(g->extent.top, -5);

  thing* tmpl = makeThing(&d.ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(tmpl->data);
  td->area = {0, 0, 5, 5};
  td->part = makeThing(&d.ge, POLYLINE, nullptr);
  givePath(&d.ge, td->part, kBox);
  shiftThing(&d.ge, tmpl, 1, 1);
  // The template's area stays put and only its part moves, from 0 to 1.
  EXPECT_EQ(td->area.left, 0);
  EXPECT_EQ(td->part->paths[0].pts[0].x, 1);
  disposeThing(&d.ge, g, 1);
  disposeThing(&d.ge, tmpl, 1);
}

TEST(Copy, InsetsShareTheirEntryOrGetTheirOwn) {
  Doc d;
  GE& ge = d.ge;
  ge.links = static_cast<Link*>(gloc(&ge, sizeof(Link)));
  ge.links[0] = Link{};
  ge.links[0].name = static_cast<char*>(gloc(&ge, 5));
  std::strcpy(ge.links[0].name, "link");
  ge.links[0].texts[1] = static_cast<char*>(gloc(&ge, 3));
  std::strcpy(ge.links[0].texts[1], "t1");
  ge.links[0].insetData = reinterpret_cast<void*>(KvMakeStrData(4, "data"));
  ge.links[0].word = 9;
  ge.links[0].flags = 1;
  ge.linkCount = 1;
  ge.embeds = static_cast<Embed*>(gloc(&ge, sizeof(Embed)));
  ge.embeds[0] = Embed{{1, 2, 3}, Link{}, nullptr};
  ge.embedCount = 1;
  for (int table : {1, 2}) {
    SCOPED_TRACE(table);
    thing* in = makeThing(&ge, INSET, nullptr);
    // The bits from 6 up choose the table: 1 is links, 2 is embeds.
    static_cast<InsetData*>(in->data)->flags = table << 6;
    thing* shared = tCopy(&ge, in, 1, 0, 0, 0);
    EXPECT_EQ(static_cast<InsetData*>(shared->data)->index, 0);
    EXPECT_EQ(table == 1 ? ge.linkCount : ge.embedCount, 1);
    thing* own = tCopy(&ge, in, 1, 0, 0, 1);
    EXPECT_EQ(static_cast<InsetData*>(own->data)->index, 1);
    ASSERT_EQ(table == 1 ? ge.linkCount : ge.embedCount, 2);
    // Taken after tCopy, because a table that grows may move and leave earlier references
    // dangling.
    const Link& a = table == 1 ? ge.links[0] : ge.embeds[0].link;
    const Link& b = table == 1 ? ge.links[1] : ge.embeds[1].link;
    EXPECT_EQ(b.word, a.word);
    // Bit 0 alone is carried over; a copied entry starts with the other flags clear.
    EXPECT_EQ(b.flags, a.flags & 1);
    if (a.name) {
      EXPECT_STREQ(b.name, a.name);
      EXPECT_NE(b.name, a.name);
      EXPECT_STREQ(b.texts[1], "t1");
      EXPECT_EQ(b.texts[0], nullptr);
      ASSERT_NE(b.insetData, nullptr);
      EXPECT_NE(b.insetData, a.insetData);
    } else {
      EXPECT_EQ(ge.embeds[1].words[2], 3);
      EXPECT_EQ(b.insetData, nullptr);
    }
    // Disposing the copy with its own entry takes only that entry.
    disposeThing(&ge, own, 1);
    EXPECT_EQ(table == 1 ? ge.linkCount : ge.embedCount, 1);
    // Both remaining insets refer to entry 0. Disposing of them with 0 leaves the entry for the
    // cleanup after the loop.
    disposeThing(&ge, shared, 0);
    disposeThing(&ge, in, 0);
  }
  EXPECT_EQ(gCopyLink(&ge, 5), -1);
  for (int i = 0; i < ge.linkCount; i++) disposeLink(&ge, &ge.links[i]);
  gfree(&ge, ge.links);
  for (int i = 0; i < ge.embedCount; i++) disposeEmbed(&ge, &ge.embeds[i]);
  gfree(&ge, ge.embeds);
}
