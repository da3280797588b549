// Pictures a metafile clips to a shape by raster operations. A drawing program
// that cannot hand a clip outline to the device fills a shape with a gradient (or
// any picture) in three steps: the picture drawn XOR, the shape filled black, the
// picture drawn XOR again. On the device the two XOR passes cancel outside the
// shape and leave the picture inside it; the reader, which keeps things and no
// pixels, makes the things of the first pass the parts of them inside the shape
// and drops the black shape and the second pass.
#pragma once

#include <vector>

#include "cvtutl2.h"  // Point

struct GE;
struct CvtState;
struct MfReader;
struct thing;

using MfOutline = std::vector<Point>;

// The region inside both a and b, each the even-odd region of its closed outlines,
// as the even-odd region of the outlines put in out; false (out empty) when the
// outlines have too many edges and crossings to be worked out in bounded time.
bool MfIntersectRegions(const std::vector<MfOutline>& a, const std::vector<MfOutline>& b, std::vector<MfOutline>* out);

constexpr int kMfRopXor = 7, kMfRopCopy = 13;

// Follows the members a reader adds to its group and the raster operation each was
// drawn with.
class MfXorMask {
 public:
  // Runs one record of the reader (run gives its result) and follows what it drew
  // into the document's current group.
  template <class Run>
  int record(const MfReader* r, GE* ge, CvtState* cvt, Run run) {
    const State before = state(r, ge);
    const int result = run();
    const State after = state(r, ge);
    drawn(before.group, before.members, after.members, before.rop, before.black);
    if (before.rop == kMfRopXor && after.rop != kMfRopXor) xorEnded(ge, cvt, before.group);
    return result;
  }
  // At the end of the records.
  void finish(GE* ge, CvtState* cvt, thing* group);

 private:
  // After a record: members from .. to - 1 of the group were drawn with raster
  // operation rop; black says the brush was solid black.
  void drawn(thing* group, int from, int to, int rop, bool black);
  // After a record that ended XOR drawing.
  void xorEnded(GE* ge, CvtState* cvt, thing* group);
  struct State {
    thing* group;
    int members, rop;
    bool black;
  };
  static State state(const MfReader* r, GE* ge);
  void resolve(GE* ge, CvtState* cvt, thing* group, int end);
  // The first pass being drawn, drawn, the shape drawn, the second pass being drawn.
  enum Phase { kNone, kFirst, kFirstDone, kMask, kSecond } phase_ = kNone;
  int first_ = 0, mask_ = 0, second_ = 0;
};
