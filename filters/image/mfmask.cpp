// The region common to two sets of outlines, and the XOR idiom of metafiles.
#include "mfmask.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "cvtstate.h"
#include "gedoc.h"
#include "mfwmf.h"

namespace {

constexpr double kEps = 1e-6;
// The work of sorting the edges of all strips: far more than a drawing's shapes
// need, and a bound on what a metafile made to cost can.
constexpr int64_t kWork = 20000000;

struct DPoint {
  double x, y;
  bool operator<(const DPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const DPoint& o) const { return x == o.x && y == o.y; }
};

// One edge of an outline, top end first; owner 0 for the first region, 1 for the other.
struct Edge {
  double xt, yt, xb, yb;
  int owner;
};

// A strip between two heights where both regions overlap: its left and right edges.
struct Piece {
  size_t left, right;
};

// A piece of the common region's boundary: part of one edge, or a level line (no edge).
constexpr size_t kLevel = SIZE_MAX;
struct Segment {
  DPoint a, b;
  size_t edge;
};

void addEdges(const std::vector<MfOutline>& region, int owner, std::vector<Edge>& edges, std::vector<double>& ys) {
  for (const MfOutline& o : region) {
    const size_t n = o.size();
    for (size_t i = 0; i < n; i++) {
      const Point p = o[i], q = o[(i + 1) % n];
      ys.push_back(p.y);
      if (p.y == q.y) continue;
      if (p.y < q.y) edges.push_back({double(p.x), double(p.y), double(q.x), double(q.y), owner});
      else edges.push_back({double(q.x), double(q.y), double(p.x), double(p.y), owner});
    }
  }
}

int32_t rounded(double v) { return int32_t(std::lround(std::clamp(v, -2147483647.0, 2147483647.0))); }

// The region is found strip by strip between the heights of the corners (and of the
// crossings of edges), as the pieces of each strip inside both regions. Its
// boundary is then the sides of those pieces and, at each height, the level lines
// where the pieces above and below differ; the boundary's segments are joined into
// outlines at their ends. An edge that bounds the region over several strips stays
// one straight side: the outline keeps the corners of the edges it follows, so
// that drawn, its sides fall on the same pixels as those of the outlines beside it.
class Intersection {
 public:
  bool run(const std::vector<MfOutline>& a, const std::vector<MfOutline>& b, std::vector<MfOutline>* out) {
    out->clear();
    std::vector<double> ysA, ysB;
    addEdges(a, 0, edges_, ysA);
    addEdges(b, 1, edges_, ysB);
    if (ysA.empty() || ysB.empty()) return true;
    const double lo = std::max(*std::min_element(ysA.begin(), ysA.end()), *std::min_element(ysB.begin(), ysB.end()));
    const double hi = std::min(*std::max_element(ysA.begin(), ysA.end()), *std::max_element(ysB.begin(), ysB.end()));
    std::vector<double> ys;
    for (const auto* set : {&ysA, &ysB})
      for (double y : *set)
        if (y >= lo && y <= hi) ys.push_back(y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(edges_.begin(), edges_.end(), [](const Edge& l, const Edge& r) { return l.yt < r.yt; });
    size_t next = 0;
    for (size_t k = 0; k + 1 < ys.size(); k++) {
      const double y0 = ys[k], y1 = ys[k + 1];
      std::erase_if(active_, [&](size_t e) { return edges_[e].yb <= y0; });
      for (; next < edges_.size() && edges_[next].yt <= y0; next++)
        if (edges_[next].yb > y0) active_.push_back(next);
      strip(y0, y1, 0);
      if (work_ > kWork) return false;
    }
    levels(lastY_, {});
    *out = outlines();
    return true;
  }

 private:
  // An edge's x at height y; at a crossing both edges give the same point.
  double xAt(size_t e, double y) const {
    const Edge& d = edges_[e];
    if (y <= d.yt) return d.xt;
    if (y >= d.yb) return d.xb;
    const auto c = crossings_.find({e, y});
    if (c != crossings_.end()) return c->second;
    return d.xt + (y - d.yt) * (d.xb - d.xt) / (d.yb - d.yt);
  }

  // The strip from y0 to y1, cut where two of its edges cross.
  void strip(double y0, double y1, int depth) {
    const size_t n = active_.size();
    work_ += int64_t(n) * int64_t(std::bit_width(n) + 1) + 1;  // the sort
    if (work_ > kWork) return;
    std::vector<double> top(n), bot(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; i++) {
      top[i] = xAt(active_[i], y0);
      bot[i] = xAt(active_[i], y1);
      order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t l, size_t r) {
      const double ml = top[l] + bot[l], mr = top[r] + bot[r];
      return ml != mr ? ml < mr : top[l] < top[r];
    });
    for (size_t k = 0; k + 1 < n && depth < 48; k++) {
      const size_t i = order[k], j = order[k + 1];
      if (top[i] <= top[j] + kEps && bot[i] <= bot[j] + kEps) continue;
      const double d0 = top[j] - top[i], d1 = bot[j] - bot[i];
      if (d0 == d1) continue;
      const double yc = y0 + d0 / (d0 - d1) * (y1 - y0);
      if (yc > y0 + kEps && yc < y1 - kEps) {
        const double x = (xAt(active_[i], yc) + xAt(active_[j], yc)) / 2;
        crossings_[{active_[i], yc}] = x;
        crossings_[{active_[j], yc}] = x;
        strip(y0, yc, depth + 1);
        strip(yc, y1, depth + 1);
        return;
      }
    }
    std::vector<Piece> found;
    bool in[2] = {false, false};
    size_t left = 0;
    for (size_t i : order) {
      const bool was = in[0] && in[1];
      in[edges_[active_[i]].owner] ^= true;
      const bool now = in[0] && in[1];
      if (!was && now) left = i;
      if (was && !now && (top[i] - top[left] > kEps || bot[i] - bot[left] > kEps))
        found.push_back({active_[left], active_[i]});
    }
    levels(y0, found);
    for (const Piece& p : found)
      for (size_t e : {p.left, p.right}) segments_.push_back({{xAt(e, y0), y0}, {xAt(e, y1), y1}, e});
    above_ = std::move(found);
    lastY_ = y1;
  }

  // The level lines at height y between the pieces that end there and those that
  // begin there: where one of them covers and the other does not.
  void levels(double y, const std::vector<Piece>& below) {
    std::vector<double> ends;
    if (lastY_ == y)
      for (const Piece& p : above_) ends.push_back(xAt(p.left, y)), ends.push_back(xAt(p.right, y));
    for (const Piece& p : below) ends.push_back(xAt(p.left, y)), ends.push_back(xAt(p.right, y));
    std::sort(ends.begin(), ends.end());
    // Ends that meet cancel; what is left pairs into lines.
    std::vector<double> odd;
    for (size_t i = 0; i < ends.size();) {
      size_t j = i;
      while (j < ends.size() && ends[j] == ends[i]) j++;
      if ((j - i) % 2) odd.push_back(ends[i]);
      i = j;
    }
    for (size_t i = 0; i + 1 < odd.size(); i += 2) segments_.push_back({{odd[i], y}, {odd[i + 1], y}, kLevel});
    above_.clear();
  }

  std::vector<MfOutline> outlines() {
    std::multimap<DPoint, size_t> at;
    for (size_t i = 0; i < segments_.size(); i++) {
      at.insert({segments_[i].a, i});
      at.insert({segments_[i].b, i});
    }
    std::vector<bool> used(segments_.size(), false);
    std::vector<MfOutline> out;
    for (size_t s = 0; s < segments_.size(); s++) {
      if (used[s]) continue;
      used[s] = true;
      std::vector<DPoint> loop{segments_[s].a};
      DPoint here = segments_[s].b;
      size_t edge = segments_[s].edge;
      for (;;) {
        // The next segment from here: the one on the same edge (or level) first.
        size_t found = SIZE_MAX;
        for (auto [i, end] = at.equal_range(here); i != end; ++i) {
          if (used[i->second]) continue;
          if (found == SIZE_MAX || segments_[i->second].edge == edge) found = i->second;
        }
        if (found == SIZE_MAX) break;
        used[found] = true;
        const Segment& g = segments_[found];
        if (g.edge != edge) loop.push_back(here);
        edge = g.edge;
        here = g.a == here ? g.b : g.a;
        if (here == loop.front()) {
          // A loop that closes on the edge it began with began inside that edge.
          if (edge == segments_[s].edge) loop.erase(loop.begin());
          break;
        }
      }
      MfOutline o;
      for (const DPoint& d : loop) {
        const Point p{rounded(d.x), rounded(d.y)};
        if (o.empty() || o.back().x != p.x || o.back().y != p.y) o.push_back(p);
      }
      while (o.size() > 1 && o.back().x == o.front().x && o.back().y == o.front().y) o.pop_back();
      if (o.size() >= 3) out.push_back(std::move(o));
    }
    return out;
  }

  std::vector<Edge> edges_;
  std::vector<size_t> active_;
  std::map<std::pair<size_t, double>, double> crossings_;
  std::vector<Piece> above_;
  double lastY_ = NAN;
  int64_t work_ = 0;
  std::vector<Segment> segments_;
};

// The outlines of a thing of straight closed paths, or false.
bool outlinesOf(const thing* t, std::vector<MfOutline>* out) {
  if (!t || t->kind != POLYLINE || t->npaths < 1 || !t->paths) return false;
  for (int i = 0; i < t->npaths; i++) {
    const path& p = t->paths[i];
    if (p.nctl != 0 || p.npts < 0 || (p.npts && !p.pts)) return false;
    out->emplace_back(p.pts, p.pts + p.npts);
  }
  return true;
}

// Gives t the outlines as its paths; false when they cannot be held.
bool setOutlines(GE* ge, thing* t, const std::vector<MfOutline>& outlines) {
  auto* paths = static_cast<path*>(gloc(ge, sizeof(path) * outlines.size()));
  if (!paths) return false;
  for (size_t i = 0; i < outlines.size(); i++) {
    // Each outline closed by its first point again, as the readers' polygons are.
    const MfOutline& o = outlines[i];
    auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * (o.size() + 1)));
    if (!pts) {
      for (size_t k = 0; k < i; k++) gfree(ge, paths[k].pts);
      gfree(ge, paths);
      return false;
    }
    std::copy(o.begin(), o.end(), pts);
    pts[o.size()] = o.front();
    paths[i] = {int32_t(o.size() + 1), 0, pts, nullptr};
  }
  disposePaths(ge, t->npaths, t->paths);
  t->paths = paths;
  t->npaths = int32_t(outlines.size());
  calcExtents(ge, t);
  return true;
}

GroupData* groupOf(thing* group) { return group ? static_cast<GroupData*>(group->data) : nullptr; }

}  // namespace

bool MfIntersectRegions(const std::vector<MfOutline>& a, const std::vector<MfOutline>& b, std::vector<MfOutline>* out) {
  return Intersection().run(a, b, out);
}

MfXorMask::State MfXorMask::state(const MfReader* r, GE* ge) {
  const int brush = r->cur->brush;
  const MfObject* o = brush >= 0 && size_t(brush) < r->objects.size() ? r->objects[size_t(brush)].get() : nullptr;
  const bool black = o && o->kind == kMfBrush && o->style == 0 && (o->colour & 0xFFFFFF) == 0;
  return {ge->paintList, ge->paintList ? MfGroupMembers(ge->paintList) : 0, r->cur->rop2, black};
}

void MfXorMask::drawn(thing* group, int from, int to, int rop, bool black) {
  if (to <= from) return;
  if (rop == kMfRopXor) {
    if (phase_ == kMask) phase_ = kSecond, second_ = from;
    else if (phase_ != kFirst && phase_ != kSecond) phase_ = kFirst, first_ = from;
    return;
  }
  std::vector<MfOutline> shape;
  const GroupData* g = groupOf(group);
  if (phase_ == kFirstDone && rop == kMfRopCopy && black && to == from + 1 && g && to <= g->count &&
      outlinesOf(g->members[from], &shape)) {
    phase_ = kMask;
    mask_ = from;
    return;
  }
  phase_ = kNone;
}

void MfXorMask::xorEnded(GE* ge, CvtState* cvt, thing* group) {
  if (phase_ == kFirst) phase_ = kFirstDone;
  else if (phase_ == kSecond) resolve(ge, cvt, group, groupOf(group) ? groupOf(group)->count : 0);
}

void MfXorMask::finish(GE* ge, CvtState* cvt, thing* group) {
  xorEnded(ge, cvt, group);
  phase_ = kNone;
}

void MfXorMask::resolve(GE* ge, CvtState* cvt, thing* group, int end) {
  phase_ = kNone;
  GroupData* g = groupOf(group);
  std::vector<MfOutline> shape;
  if (!g || end > g->count || !outlinesOf(g->members[mask_], &shape)) return;
  // Only a second pass that draws the first again cancels it outside the shape.
  if (end - second_ != mask_ - first_) return;
  for (int k = 0; k < mask_ - first_; k++) {
    const Extent &one = g->members[first_ + k]->extent, &two = g->members[second_ + k]->extent;
    if (one.left != two.left || one.top != two.top || one.right != two.right || one.bottom != two.bottom) return;
  }
  std::vector<int> gone;
  for (int i = first_; i < mask_; i++) {
    std::vector<MfOutline> picture;
    if (!outlinesOf(g->members[i], &picture)) continue;  // kept as drawn
    std::vector<MfOutline> inside;
    if (!MfIntersectRegions(picture, shape, &inside)) continue;  // kept as drawn
    if (inside.empty() || !setOutlines(ge, g->members[i], inside)) gone.push_back(i);
  }
  gone.push_back(mask_);
  for (int i = second_; i < end; i++) gone.push_back(i);
  bool current = false;
  for (auto i = gone.rbegin(); i != gone.rend(); ++i) {
    current = current || g->members[*i] == cvt->curPart;
    removeFromGroup(ge, group, *i);
  }
  if (current) cvt->curPart = g->count ? g->members[g->count - 1] : nullptr;
}
