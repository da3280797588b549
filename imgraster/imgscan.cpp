// Edges are kept in buckets by their first scan line, so that each line only merges
// the edges starting on it; an active edge advances by one addition a line.
#include "imgscan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Edge {
  int32_t count;  // scan lines left
  int32_t y;      // first scan line
  double x;
  double slope;
  Edge* next;
};

struct Bucket {
  int32_t nedges;
  int32_t y;
  Edge* edges;
  Bucket* next;
};

int scan_mem_err() {
  std::fputs("Memory allocation failed while scan converting line.\n", stderr);
  return 1;
}

void free_edge(Edge* e) {
  while (e) {
    Edge* n = e->next;
    std::free(e);
    e = n;
  }
}

void free_bucket(Bucket* b) {
  while (b) {
    Bucket* n = b->next;
    free_edge(b->edges);
    std::free(b);
    b = n;
  }
}

int add_to_bucket(Bucket** list, Point p, Point q, int* ymin, int* ymax) {
  if (p.y == q.y) return 0;
  auto* e = static_cast<Edge*>(std::malloc(sizeof(Edge)));
  if (!e) return scan_mem_err();
  const Point& top = p.y < q.y ? p : q;
  e->slope = p.x == q.x ? 0.0 : double(int64_t(q.x) - p.x) / double(int64_t(q.y) - p.y);
  e->y = top.y;
  e->x = top.x;
  e->count = int32_t(std::llabs(int64_t(q.y) - p.y));
  e->next = nullptr;
  const int lo = p.y < q.y ? p.y : q.y, hi = p.y < q.y ? q.y : p.y;
  if (lo < *ymin) *ymin = lo;
  if (hi > *ymax) *ymax = hi;
  Bucket* first = *list;
  if (first->nedges == 0 && !first->edges) {
    first->y = e->y;
    first->edges = e;
    first->nedges = 1;
    return 0;
  }
  Bucket** at = list;
  while (*at && (*at)->y < e->y) at = &(*at)->next;
  if (*at && (*at)->y == e->y) {
    e->next = (*at)->edges;
    (*at)->edges = e;
    (*at)->nedges++;
    return 0;
  }
  auto* b = static_cast<Bucket*>(std::malloc(sizeof(Bucket)));
  if (!b) {
    std::free(e);
    return scan_mem_err();
  }
  *b = Bucket{1, e->y, e, *at};
  *at = b;
  return 0;
}

// Neighbour swaps until a pass swaps nothing: edges of equal x keep their order,
// and the list is nearly sorted from one line to the next.
Edge* bsort(Edge* head) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (Edge** at = &head; *at && (*at)->next; at = &(*at)->next) {
      Edge* a = *at;
      Edge* b = a->next;
      if (b->x < a->x) {
        a->next = b->next;
        b->next = a;
        *at = b;
        swapped = true;
      }
    }
  }
  return head;
}

Edge* remove_dead_edges(Edge* head, int* active) {
  for (Edge** at = &head; *at;) {
    if ((*at)->count == 0) {
      Edge* dead = *at;
      *at = dead->next;
      std::free(dead);
      --*active;
    } else {
      at = &(*at)->next;
    }
  }
  return head;
}

int sign(int64_t v) { return (v > 0) - (v < 0); }

// Moves a line's walk to its first step inside the reach and its end to its last
// (false when no step is inside). After j steps the minor coordinate has moved
// m(j) = floor((d0 + (j - 1) db) / da) + 1 times, since the error term stays in
// [db - da, db); m only grows, so the steps inside form one run, found by halving.
bool clipToReach(const ImgReach& r, bool alongX, int majorStep, int minorStep, int64_t da, int64_t db,
                 int64_t* major, int64_t* minor, int64_t* majorEnd, int64_t* d) {
  const int64_t d0 = *d, majorStart = *major, minorStart = *minor, n = majorStep * (*majorEnd - majorStart);
  const auto moves = [&](int64_t j) {
    const int64_t a = d0 + (j - 1) * db;
    return (a >= 0 ? a / da : -((-a + da - 1) / da)) + 1;
  };
  const auto minorAt = [&](int64_t j) { return minorStart + minorStep * moves(j); };
  const int64_t lo = alongX ? r.x0 : r.y0, hi = alongX ? r.x1 : r.y1;
  const int64_t mlo = alongX ? r.y0 : r.x0, mhi = alongX ? r.y1 : r.x1;
  // The steps whose major coordinate is inside.
  int64_t first = std::max<int64_t>(majorStep > 0 ? lo - majorStart : majorStart - hi, 0);
  int64_t last = std::min(majorStep > 0 ? hi - majorStart : majorStart - lo, n);
  // The first of them not short of the minor range, then the first past it.
  const auto firstWhere = [&](int64_t a, int64_t b, auto holds) {
    while (a < b) {
      const int64_t mid = a + (b - a) / 2;
      if (holds(mid)) b = mid;
      else a = mid + 1;
    }
    return a;
  };
  first = firstWhere(first, last + 1, [&](int64_t j) { return minorStep >= 0 ? minorAt(j) >= mlo : minorAt(j) <= mhi; });
  last = firstWhere(first, last + 1, [&](int64_t j) { return minorAt(j) < mlo || minorAt(j) > mhi; }) - 1;
  if (first > last) return false;
  *major = majorStart + majorStep * first;
  *minor = minorAt(first);
  *majorEnd = majorStart + majorStep * last;
  *d = d0 + first * db - moves(first) * da;
  return true;
}

}  // namespace

int pgon_fill(GE* ge, CvtState* cvt, void* context, int n, const int* counts, Point* const* lists, ImgSpanFn span,
              int maxRows) {
  auto* buckets = static_cast<Bucket*>(std::malloc(sizeof(Bucket)));
  if (!buckets) return scan_mem_err();
  *buckets = Bucket{0, -1, nullptr, nullptr};
  int ymin = INT32_MAX, ymax = -1;
  for (int i = 0; i < n; i++)
    for (int j = 1; j < counts[i]; j++)
      if (add_to_bucket(&buckets, lists[i][j - 1], lists[i][j], &ymin, &ymax)) {
        free_bucket(buckets);
        return 1;
      }
  if (maxRows >= 0 && ymax > maxRows) ymax = maxRows;
  Edge* active = nullptr;
  int nactive = 0;
  int y = ymin;
  if (maxRows >= 0 && y < 0 && y < ymax) {
    // Rows above the raster make no spans: the edges that reach row 0 are moved
    // there at once, however far above it they start.
    Edge** tail = &active;
    while (buckets && buckets->edges && buckets->y < 0) {
      for (Edge* e = buckets->edges; e;) {
        Edge* next = e->next;
        const int64_t rows = -int64_t(e->y);
        if (e->count > rows) {
          e->x += e->slope * double(rows);
          e->count = int32_t(e->count - rows);
          e->next = nullptr;
          *tail = e;
          tail = &e->next;
          nactive++;
        } else {
          std::free(e);
        }
        e = next;
      }
      Bucket* done = buckets;
      buckets = buckets->next;
      std::free(done);
    }
    active = bsort(active);
    y = 0;
  }
  for (; y < ymax; y++) {
    if (buckets && buckets->edges && buckets->y == y) {
      Edge** tail = &active;
      while (*tail) tail = &(*tail)->next;
      *tail = buckets->edges;
      nactive += buckets->nedges;
      Bucket* done = buckets;
      buckets = buckets->next;
      std::free(done);
      active = bsort(active);
    }
    for (Edge* a = active; a && a->next; a = a->next->next) {
      Edge* b = a->next;
      span(ge, cvt, context, int(a->x), y, int(b->x), y);
      a->x += a->slope;
      a->count--;
      b->x += b->slope;
      b->count--;
    }
    active = bsort(remove_dead_edges(active, &nactive));
  }
  free_edge(active);
  free_bucket(buckets);
  return 0;
}

void dline(GE* ge, CvtState* cvt, int x1, int y1, int x2, int y2, int width, int flag, void* dash, uint32_t fg,
           uint32_t bg, ImgPlotFn plot, const ImgReach* reach) {
  if (fg == kImgTransparent && bg == kImgTransparent) return;
  const int64_t ax = 2 * std::abs(int64_t(x2) - x1), ay = 2 * std::abs(int64_t(y2) - y1);
  const int sx = sign(int64_t(x2) - x1), sy = sign(int64_t(y2) - y1);
  int64_t x = x1, y = y1;
  // Step along the major axis (x when strictly longer), the minor one when the
  // error term says so.
  const bool alongX = ax > ay;
  int64_t& major = alongX ? x : y;
  int64_t& minor = alongX ? y : x;
  int64_t majorEnd = alongX ? x2 : y2;
  const int majorStep = alongX ? sx : sy, minorStep = alongX ? sy : sx;
  const int64_t da = alongX ? ax : ay, db = alongX ? ay : ax;
  int64_t d = db - da / 2;
  if (reach && da > 0 && !clipToReach(*reach, alongX, majorStep, minorStep, da, db, &major, &minor, &majorEnd, &d))
    return;
  for (;;) {
    plot(ge, cvt, int(x), int(y), width, flag, dash, fg, bg);
    if (major == majorEnd) return;
    if (d >= 0) {
      minor += minorStep;
      d -= da;
    }
    major += majorStep;
    d += db;
  }
}
