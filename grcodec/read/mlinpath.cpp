// Coordinates are the numbers of the document plus the document's coordinate origin
// and the origin of the object being read. Point lists grow one point at a time;
// a repeated point or too many control points mark the object for repair.
#include "mlinpath.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gedoc.h"
#include "mlintok.h"

namespace {

int keyword(const char* name) { return cvtKeyword(name); }

bool samePoint(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

Point* appendPoint(GE* ge, Point*& points, int32_t& count, Point p) {
  auto* grown = static_cast<Point*>(regloc(ge, points, sizeof(Point) * size_t(count + 1)));
  if (!grown) throw CvtEndOfInput{};
  points = grown;
  grown[count] = p;
  return &grown[count++];
}

// One coordinate: 1 when it was read.
int coordinate(GE* ge, CvtState* st, int32_t* value, int32_t origin, int64_t objectOrigin, int mode, bool* same) {
  static const int sameWord = keyword("SAME");
  const int kind = mlInTok(ge, st, 0);
  if (kind == TK_NUMBER) {
    // The number as written (the writer counts from the page zero point, which may
    // reach past 32 bits) plus the origins: a point the drawing's 32-bit words
    // cannot hold is refused, as kept wrapped it would be written back at the other
    // end of the range.
    // A number too long for 64 bits reads as the widest one, so the sum is checked.
    int64_t whole;
    if (__builtin_add_overflow(cvtTokToWhole(st), objectOrigin, &whole) || __builtin_add_overflow(whole, origin, &whole) ||
        whole < INT32_MIN || whole > INT32_MAX)
      mlInOutOfRange(st, "places a point beyond the drawing's range");
    *value = int32_t(whole);
    return 1;
  }
  if (kind == TK_KEYWORD && st->tokIndex == sameWord && mode == kCoordSame && !*same) {
    *same = true;
    *value = kCoordUnchanged;
    return 1;
  }
  st->pushedTok = 1;
  return 0;
}

}  // namespace

void mlInOutOfRange(const CvtState* st, const char* what) {
  std::fprintf(stderr, "Error: line %d %s\n", st->lineNumber, what);
  CvtEndOfInput outside;
  outside.code = kCvtOutOfRange;
  throw outside;
}

int mlInCoord(GE* ge, CvtState* st, int32_t* x, int32_t* y, int mode) {
  bool same = false;
  int32_t nx, ny;
  if (!coordinate(ge, st, &nx, ge->pageOriginX, st->originX, mode, &same)) return 0;
  if (!coordinate(ge, st, &ny, ge->pageOriginY, st->originY, mode, &same)) return 0;
  *x = nx;
  *y = ny;
  return 1;
}

void mlInPnts(GE* ge, CvtState* st, path* p, int keepDuplicates) {
  Point q;
  while (mlInCoord(ge, st, &q.x, &q.y, kCoordList)) {
    if (!keepDuplicates && p->npts > 0 && samePoint(p->pts[p->npts - 1], q)) cvtSet(st, kPathRepair);
    appendPoint(ge, p->pts, p->npts, q);
  }
}

void mlInCtls(GE* ge, CvtState* st, path* p) {
  Point q;
  while (mlInCoord(ge, st, &q.x, &q.y, kCoordList)) appendPoint(ge, p->ctl, p->nctl, q);
  if (p->nctl > 2 * p->npts - 2) cvtSet(st, kPathRepair);
}

void mlFillPolyType(GE* ge, CvtState* st, path* p, int keepDuplicates) {
  static const int points[] = {keyword("PNTS"), keyword("POINTS"), keyword("T_PNTS")};
  static const int controls[] = {keyword("CONTROL_PTS"), keyword("CTLS"), keyword("T_CTLS")};
  auto isOneOf = [st](const int (&words)[3]) {
    if (st->tokKind != TK_KEYWORD) return false;
    for (int w : words)
      if (st->tokIndex == w) return true;
    return false;
  };
  bool readPoints = false, readControls = false;
  for (int list = 0; list < 2; list++) {
    mlInTok(ge, st, 0);
    if (!readPoints && isOneOf(points)) {
      mlInPnts(ge, st, p, keepDuplicates);
      readPoints = true;
    } else if (!readControls && isOneOf(controls)) {
      mlInCtls(ge, st, p);
      readControls = true;
    } else {
      st->pushedTok = 1;
      return;
    }
  }
}

void mlInPath(GE* ge, CvtState* st, path** paths, int32_t* count, int keepDuplicates) {
  auto* grown = static_cast<path*>(regloc(ge, *paths, sizeof(path) * size_t(*count + 1)));
  if (!grown) throw CvtEndOfInput{};
  *paths = grown;
  path* p = &grown[(*count)++];
  *p = path{};
  mlFillPolyType(ge, st, p, keepDuplicates);
  if (p->npts >= 2) return;
  gfree(ge, p->pts);
  gfree(ge, p->ctl);
  (*count)--;
  if (*count == 0) {
    gfree(ge, *paths);
    *paths = nullptr;
  }
}

void cvtRepairPath(GE* ge, CvtState*, thing* t) {
  for (int i = 0; i < t->npaths; i++) {
    path& p = t->paths[i];
    if (p.npts < 2) continue;
    // A curve has two control points a segment; other control lists are left as read.
    const bool curve = p.nctl > 0 && p.nctl >= 2 * (p.npts - 1);
    int kept = 1, keptCtl = 0, last = 0;
    for (int j = 1; j < p.npts; j++) {
      if (samePoint(p.pts[j], p.pts[j - 1])) continue;
      if (curve) {
        const Point first = p.ctl[2 * last], second = p.ctl[2 * (j - 1) + 1];
        p.ctl[keptCtl++] = first;
        p.ctl[keptCtl++] = second;
      }
      p.pts[kept++] = p.pts[j];
      last = j;
    }
    if (kept == p.npts) continue;
    p.npts = kept;
    if (auto* pts = static_cast<Point*>(regloc(ge, p.pts, sizeof(Point) * size_t(kept)))) p.pts = pts;
    if (curve) {
      p.nctl = keptCtl;
      if (keptCtl == 0) {
        gfree(ge, p.ctl);
        p.ctl = nullptr;
      } else if (auto* ctl = static_cast<Point*>(regloc(ge, p.ctl, sizeof(Point) * size_t(keptCtl)))) {
        p.ctl = ctl;
      }
    }
  }
}

void mlCopyTags(GE* ge, CvtState* st) {
  if (st->commentCount == 0) return;
  cvtSet(st, kSeenTags);
  auto* texts = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(st->commentCount + 1)));
  auto* tags = static_cast<GeTag*>(regloc(ge, ge->tags, sizeof(GeTag) * size_t(ge->tagCount + 1)));
  if (!texts || !tags) {
    gfree(ge, texts);
    if (tags) ge->tags = tags;
    throw CvtEndOfInput{};
  }
  ge->tags = tags;
  // The pending lines move into the entry: they are the copies the entry keeps.
  std::memcpy(texts, st->comments, sizeof(char*) * size_t(st->commentCount));
  texts[st->commentCount] = nullptr;
  gfree(ge, st->comments);
  st->comments = nullptr;
  st->commentCount = 0;
  tags[ge->tagCount].texts = texts;
  taSet(st->curAttrs, TA_TAG, ge->tagCount++);
}
