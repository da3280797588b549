// The graphics-document export of a laid-out Dedir document. Layout positions and
// sizes are mils, which the graphics document takes unchanged; page n is placed
// below page n - 1 by the heights of the pages before it.
#include "wpgeexp.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "dsfonts.h"
#include "errcodes.h"
#include "fmpage.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "kvregistry.h"
#include "kvsafefile.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "widefuncs.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpnames.h"
#include "wptempfile.h"

namespace {

// The merge records of one export with the temporary files they name; the files go
// with the list, on every path.
struct MergeFiles {
  // Owns every temporary file until the export returns, so the files still exist when the merge
  // macro is given their paths.
  std::vector<std::unique_ptr<WpTempFile>> files;
  WpGeMerge* head = nullptr;
  ~MergeFiles() {
    while (head) {
      WpGeMerge* next = head->next;
      delete head;
      head = next;
    }
  }
};

// The group new text and line objects go into while the pages are walked.
thing* gGroup = nullptr;

// Border line index of a border gob kind (LEFT_BRDR .. HORIZ_BRDR).
int borderLineOf(int kind) { return kind - FM_LEFT_BRDR; }

}  // namespace

// Starts with the codec's own functions; the export makes its objects through this table, so
// replaced entries take effect without a change here.
WpGeObjectHooks WpGeObjects = {CvtAttrText, colormapInit, gloc, makeThing, tAddToGroup};

int WpGetGEColor(WPX* wp, GE* ge, CvtState*, const char* name) {
  if (ge->cmapCount < 1) return -1;
  // A null name and an unknown one both end in the black entry below, so -1 comes back only when
  // there is no colour map.
  if (const WpColorDef* c = name ? WpGetColorFromName(wp, name) : nullptr)
    return NoDupLoadCmapEntry(ge, nullptr, 0, c->c, c->m, c->y, c->k, 0, c->name);
  return NoDupLoadCmapEntry(ge, nullptr, 0, 0, 0, 0, 255, 0, "attrs.color");
}

// Expects the point already moved down to the baseline, as writeGEGob does, and adds the finished
// text object to gGroup.
void WpWriteGEText(WPX* wp, Point at, const FmGob* gob, GE* ge, CvtState* st) {
  const WpTextAttrs* ta = FmAttrsOfDex(wp, gob->attrDex);
  // Paragraph and line-end marks arrive here with the other text kinds but leave no object.
  if (!ta || gob->kind == FM_PILCRO || gob->kind == FM_NEWLINE || !gob->text) return;
  const char* bytes = WToMbOneStr(gob->text);
  if (!bytes || !*bytes) return;
  const int n = int(std::strlen(bytes));
  // The copy belongs to this function and is freed once the object has been made. It holds n + 1
  // bytes, while n, the count passed on, leaves out the closing zero: "abc" gives 3.
  auto* copy = static_cast<char*>(WpGeObjects.gloc(ge, size_t(n) + 1));
  if (!copy) return;  // no graphics module: no objects
  std::memcpy(copy, bytes, size_t(n) + 1);
  // Works on a copy of the default attributes, so one gob's font or style never carries over to
  // the next.
  ThingAttr attr = ge->defAttr;
  taSet(attr, TA_FONT, CvtGetIndexToKvFonts(ge, st, ta->face ? ta->face : "Courier"));
  taSet(attr, TA_SIZE, ta->size);
  taSet(attr, TA_BOLD, (ta->textFlags & WP_TF_BOLD) ? 1 : 0);
  taSet(attr, TA_ITALICS, (ta->textFlags & WP_TF_ITALIC) ? 1 : 0);
  taSet(attr, TA_THRU, (ta->textFlags & WP_TF_STRIKE) ? 1 : 0);
  taSet(attr, TA_HOR_JUST, 0);
  taSet(attr, TA_VER_JUST, 1);
  const int color = WpGetGEColor(wp, ge, st, ta->color);
  // With no colour map the index is -1, and the fill colour of the defaults stays.
  if (color >= 0) taSet(attr, TA_FILL_FG, color);
  // Made outside the paint list: the export group collects the objects.
  if (thing* t = WpGeObjects.CvtAttrText(ge, st, at, &attr, n, copy, 1, 0))
    WpGeObjects.tAddToGroup(ge, gGroup, t, -1);
  gfree(ge, copy);
}

// Makes a one-segment line object and hands it to the group. The end points come in without the
// page origin, which is added here. If an allocation fails, what was made so far is released and
// no line appears.
void WpDrawGEBorder(WPX* wp, int x1, int y1, int x2, int y2, int thickness, const char* color, GE* ge,
                    CvtState* st, thing* group) {
  auto* pts = static_cast<Point*>(WpGeObjects.gloc(ge, 2 * sizeof(Point)));
  if (!pts) return;  // no graphics module: no objects
  pts[0] = {x1 + ge->pageOriginX, y1 + ge->pageOriginY};
  pts[1] = {x2 + ge->pageOriginX, y2 + ge->pageOriginY};
  thing* t = WpGeObjects.makeThing(ge, LINE, &ge->defAttr);
  if (!t) {
    gfree(ge, pts);
    return;
  }
  t->paths = static_cast<path*>(WpGeObjects.gloc(ge, sizeof(path)));
  if (!t->paths) {
    gfree(ge, pts);
    disposeThing(ge, t, 1);
    return;
  }
  // From here the points belong to the line object; until now each early return had to free them
  // separately.
  t->paths[0] = {2, 0, pts, nullptr};
  t->npaths = 1;
  CalcBounds(ge, t);
  taSet(t->attr, TA_THICKNESS, thickness);
  const int c = WpGetGEColor(wp, ge, st, color);
  if (c >= 0) taSet(t->attr, TA_LINE_FG, c);
  WpGeObjects.tAddToGroup(ge, group, t, -1);
}

void WpWriteGEBorder(WPX* wp, Point at, const FmGob* gob, GE* ge, CvtState* st) {
  // An installed hook takes over the whole gob and may call back for several lines. The lambda
  // captures nothing, so that it can pass as a plain function pointer; the instance, document and
  // state travel through the context pointer instead.
  if (WpDrawBorderGEHook) {
    struct Target {
      WPX* wp;
      GE* ge;
      CvtState* st;
    } target{wp, ge, st};
    WpDrawBorderGEHook(wp, at.x, at.y, gob, [](void* ctx, int x1, int y1, int x2, int y2, int width, const char* color) {
      auto* t = static_cast<Target*>(ctx);
      WpDrawGEBorder(t->wp, x1, y1, x2, y2, width, color, t->ge, t->st, gGroup);
    }, &target);
    return;
  }
  // One segment along the middle of the gob, in the colour and width of its line.
  WpBorderAttrs ba{};
  uint32_t flags = 0;
  const char* color = nullptr;
  // The smaller side of the gob serves as thickness until a resolved border line with a positive
  // width replaces it: a gob 1000 wide and 10 high starts with 10.
  int thickness = std::min(gob->width, gob->height);
  if (gob->start.bead > 0 && WpResolveBorderAttrs(wp, &ba, &flags, gob->start.bead)) {
    const WpBorderLine& line = ba.lines[borderLineOf(gob->kind)];
    color = line.color;
    if (line.width > 0) thickness = line.width;
  }
  // Left and right borders run downwards, the others across. A left border at x 100 that is 10
  // wide and 500 high becomes a line at x 105, 500 long.
  if (gob->kind == FM_LEFT_BRDR || gob->kind == FM_RIGHT_BRDR) {
    const int x = at.x + gob->width / 2;
    WpDrawGEBorder(wp, x, at.y, x, at.y + gob->height, thickness, color, ge, st, gGroup);
  } else {
    const int y = at.y + gob->height / 2;
    WpDrawGEBorder(wp, at.x, y, at.x + gob->width, y, thickness, color, ge, st, gGroup);
  }
}

// Adds no object to the group: the picture's bytes go to a temporary file, and a record of its
// path and place waits for the merge after the main file is written.
void WpWriteGEPicture(WPX* wp, Point at, const FmGob* gob, WpGeMerge** merges, GE*, CvtState*) {
  if (gob->start.bead < 1 || WpClassOf(wp, gob->start.bead) != ED_BITMAP) return;
  const auto* bm = WpBead<EdBitmapBead>(wp, gob->start.bead);
  if (!bm->name) return;
  const void* data = nullptr;
  size_t n = 0;
  // The name is looked up among the graphics beads first and among the object beads only if that
  // finds nothing; a name found in neither leaves the picture out.
  if (const int g = WpGraphicsBeadFromMbName(wp, bm->name); g > 0) {
    auto* b = WpBead<EdGraphicsBead>(wp, g);
    data = EdBeadData(b);
    n = b->dataLen;
  } else if (const int o = WpObjectBeadFromMbName(wp, bm->name); o > 0) {
    auto* b = WpBead<EdObjectBead>(wp, o);
    data = EdBeadData(b);
    n = b->dataLen;
  } else {
    return;
  }
  // The merges argument must be the address of a MergeFiles, as writeWpAsGraphicsFile passes it; a
  // pointer to a bare list head would break this cast.
  auto* files = reinterpret_cast<MergeFiles*>(merges);
  auto file = std::make_unique<WpTempFile>();
  // The path must fit the record's array with its closing zero. A failure here drops this one
  // picture and lets the export go on.
  if (file->path.empty() || file->path.size() >= sizeof(WpGeMerge::path) || !file->write(data, n)) return;
  auto* m = new WpGeMerge{};
  std::memcpy(m->path, file->path.c_str(), file->path.size() + 1);
  m->x = at.x - bm->originX;
  m->y = at.y - bm->originY;
  // Records are put in front, so the list runs from the last picture to the first.
  m->next = files->head;
  files->head = m;
  files->files.push_back(std::move(file));
}

// Shifts a gob to its place in the export and picks the writer for its kind. Text and pictures are
// placed by their baseline, so the ascent is added to the top: y 1000 with ascent 150 gives 1150.
// Borders keep the top.
void writeGEGob(WPX* wp, int xOffset, int yOffset, const FmGob* gob, WpGeMerge** merges, GE* ge, CvtState* st) {
  Point at{gob->x + xOffset, gob->y + yOffset};
  switch (gob->kind) {
    case FM_TEXT: case FM_PILCRO: case FM_EVAL_FLD: case FM_NEWLINE: case FM_ERROR:
    case FM_FLD_STRT: case FM_FLD_SPLIT: case FM_FLD_END:
      at.y += gob->ascent;
      WpWriteGEText(wp, at, gob, ge, st);
      break;
    case FM_BITMAP:
      at.y += gob->ascent;
      WpWriteGEPicture(wp, at, gob, merges, ge, st);
      break;
    case FM_LEFT_BRDR: case FM_RIGHT_BRDR: case FM_TOP_BRDR: case FM_BOTTOM_BRDR: case FM_HORIZ_BRDR:
      WpWriteGEBorder(wp, at, gob, ge, st);
      break;
    default:  // tabs, shading and breaks make nothing
      break;
  }
}

void writeGE1(WPX* wp, WpGeMerge** merges, GE* ge, CvtState* st) {
  // Gobs stand in document coordinates, where each page begins at its y.
  int64_t above = 0;
  for (int p = 0; p < wp->numPages; ++p) {
    FmPage* page = &wp->pages[p];
    // A page whose rectangles can't be formatted adds nothing to the height above, so the pages
    // after it move up.
    if (!FmFormatPageRects(wp, page)) continue;
    // Fetched again in case the formatting has moved the page array.
    page = &wp->pages[p];
    // Takes out the page's own y and puts in the heights before it. If page two starts at 11500
    // after a page 11000 high, the offset is -500 and a gob at 12000 lands at 11500.
    const int yOffset = int(above - page->y);
    for (int r = 0; r < page->numRects; ++r)
      for (int u = 0; u < page->rects[r].numURects; ++u) {
        const FmURect& ur = page->rects[r].urects[u];
        for (int l = 0; l < ur.numLines; ++l)
          for (int g = 0; g < ur.lines[l].numGobs; ++g) writeGEGob(wp, 0, yOffset, &ur.lines[l].gobs[g], merges, ge, st);
      }
    above += page->pageHeight;
  }
}

int writeWpAsGraphicsFile(WPX* wp, const char* path) {
  GE ge{};
  ge.pid = THIMpid();
  auto st = std::make_unique<CvtState>();
  mlInit(&ge, st.get());
  ResetGEstate(&ge);
  // Has to come before any object is made, since WpGetGEColor returns -1 while the map count is
  // below 1.
  WpGeObjects.colormapInit(&ge);
  cvtAppendPage(&ge, st.get(), &ge.defAttr);
  std::snprintf(st->altNameBuf, sizeof st->altNameBuf, "%s", path);
  if (st->fileName) std::snprintf(st->fileName, kCvtNameSize, "%s", path);

  // The previous group is put back after the walk, so gGroup never keeps pointing at this export's
  // group.
  thing* saved = gGroup;
  thing* group = CvtPartGenesis2(&ge, st.get(), GROUP, &ge.defAttr);
  gGroup = group;
  MergeFiles merges;
  writeGE1(wp, reinterpret_cast<WpGeMerge**>(&merges), &ge, st.get());
  gGroup = saved;
  // A group that stayed empty, or that the paint list did not take, is still owned here and must
  // be disposed of.
  if (group && (static_cast<GroupData*>(group->data)->count == 0 || !cvtAddToPaintList(&ge, group, -1)))
    disposeThing(&ge, group, 1);

  cvtInitAttrs(&ge, &st->curAttrs);
  uint8_t* text = nullptr;
  int length = 0;
  int status = grWrite(&ge, st.get(), &text, &length);
  if (!status) {
    // The old file stays as it was unless the whole document reaches the disk.
    const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvTargetMode(path), text, size_t(length), "geXXXXXX");
    if (r.stage != KV_REPLACE_OK) {
      // ErrnoErr takes no argument, so errno is set first, with EIO standing in when the result
      // carries no code.
      errno = r.err ? r.err : EIO;
      status = ErrnoErr();
    }
  }
  gfree(&ge, text);
  // Clears the state's output pointers along with the buffer just freed, before mlCleanupCvt gets
  // the state.
  st->outStart = st->outPos = st->outEnd = nullptr;
  // Merging needs the main file in place, because the macro receives its path and a list of [path,
  // x, y] entries.
  if (!status && merges.head) {
    KelData name = KvMakeStrData(int(std::strlen(path)), path);
    KelData list = KvMakeArray(0);
    int i = 0;
    for (const WpGeMerge* m = merges.head; m; m = m->next) {
      KelData entry = KvMakeArray(0);
      entry = KvAddStrToArray(entry, 0, m->path);
      entry = KvAddDataToArray(entry, 1, KvMakeIntData(m->x));
      entry = KvAddDataToArray(entry, 2, KvMakeIntData(m->y));
      list = KvAddDataToArray(list, i++, entry);
    }
    uintptr_t result = 0;
    status = KelCallByName("ge_merge_files$", &result, 2, name, list);
    if (result) KvFreeData(result);
    KvFreeData(name);
    KvFreeData(list);
  }
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, st.get());
  return status;
}

namespace {

// The result of a unit macro called with the graphic alone (the caller frees it).
uintptr_t unitOf(const char* macro, uintptr_t graphic) {
  // Stays 0 if the macro sets no result, which WpSetGEunits reads as an empty name or a zero.
  uintptr_t result = 0;
  KelCallByName(macro, &result, 1, graphic);
  return result;
}

void setUnits(uintptr_t graphic, const char* name, double size, int precision) {
  KelData n = KvMakeStrData(int(std::strlen(name)), name), s = KvMakeFloatData(size), p = KvMakeIntData(precision);
  uintptr_t result = 0;
  KelCallByName("WP_GFX_SET_UNITS$", &result, 4, graphic, n, s, p);
  for (KelData d : {n, s, p, KelData(result)})
    if (d) KvFreeData(d);
}

}  // namespace

int WpSetGEunits(WPX* wp, uintptr_t graphic, char** name, double* size, int* precision) {
  const uintptr_t n = unitOf("WP_GFX_GET_UNIT_NAME$", graphic);
  const uintptr_t s = unitOf("WP_GFX_GET_UNIT_SIZE$", graphic);
  const uintptr_t p = unitOf("WP_GFX_GET_UNIT_PRECISION$", graphic);
  const char* text = n && KvIsString(n) ? KvStrPtrFromDataPtr(n) : "";
  const size_t len = std::strlen(text);
  *name = static_cast<char*>(TaskAlloc(wp->task, len + 1));
  // The text may point into the macro's result, so it is copied before the results are freed.
  std::memcpy(*name, text, len + 1);
  *size = s && KvIsNumber(s) ? KvFloatFromDataPtr(s) : 0;
  *precision = p && KvIsNumber(p) ? KvIntFromDataPtr(p) : 0;
  for (uintptr_t d : {n, s, p})
    if (d) KvFreeData(d);
  // Only the size changes, to 1; name and precision go back in as they were read.
  setUnits(graphic, *name, 1, *precision);
  return 0;
}

int WpResetGEunits(WPX* wp, uintptr_t graphic, char* name, double size, int precision) {
  setUnits(graphic, name ? name : "", size, precision);
  TaskFree(wp->task, name);
  return 0;
}

void WpScaleInsetSize(WPX*, int* width, int* height, const WpInsetSize* s) {
  const int w = s->naturalWidth, h = s->naturalHeight;
  *width = w;
  *height = h;
  // An empty natural size is returned as it is, which also keeps the divisions below from meeting
  // a zero.
  if (w == 0 || h == 0) return;
  const double W = s->frameWidth, H = s->frameHeight;
  const int mode = s->mode & 3;
  // Mode 0 uses the scales as plain factors and cuts each side at the frame: 400 at scale 0.5
  // gives 200, and at scale 1 in a frame of 300 gives 300.
  if (mode == 0) {
    *width = std::min(int(std::trunc(w * s->xScale)), s->frameWidth);
    *height = std::min(int(std::trunc(h * s->yScale)), s->frameHeight);
    return;
  }
  if (mode == 3) return;
  double X, Y;
  // Mode 1 fits the frame both ways, in percent: 400 in a frame of 300 at scale 1 gives 75, 200
  // gives 150. Mode 2 only shrinks, so 200 stays at 100.
  if (mode == 1) {
    X = 100.0 * s->xScale * W / w;
    Y = 100.0 * s->yScale * H / h;
  } else {
    X = 100.0 * s->xScale;
    if (w > W) X *= W / w;
    Y = 100.0 * s->yScale;
    if (h > H) Y *= H / h;
  }
  // Proportional scaling uses the percentage nearer to 100 for both sides: 75 and 50 become 75, so
  // the other side can outgrow the frame. A tie takes Y.
  if (s->mode & 4) X = Y = std::fabs(X - 100.0) < std::fabs(Y - 100.0) ? X : Y;
  *width = int(std::trunc(w * X / 100.0));
  *height = int(std::trunc(h * Y / 100.0));
}
