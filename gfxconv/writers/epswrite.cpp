// The EPS writer's driver: the header and preview, the first pass that lays every
// text box out into the drawing stream and notes the patterns and procedures the
// shapes need, and the second pass that writes the body. The stream lives in a
// private temporary file, removed whatever the outcome.
#include "epswrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "cvt_text.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "errcodes.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvtdisplay.h"
#include "ofruntime.h"
#include "sshape.h"

namespace eps {

namespace {

GroupData* members(thing* t) { return t && t->kind == GROUP ? static_cast<GroupData*>(t->data) : nullptr; }

// The things both passes walk: the root group's members but the last (the page's
// scan-converted preview) when it has two or more, else the root itself.
int topLevelCount(thing* root) {
  const GroupData* g = members(root);
  if (!g) return 1;
  return g->count >= 2 ? g->count - 1 : g->count;
}
thing* topLevel(thing* root, int i) {
  const GroupData* g = members(root);
  return g ? g->members[i] : root;
}

// The version of the suite with the fewest decimals that give it exactly.
std::string versionText(double v) {
  char text[32];
  for (int d = 0; d <= 4; d++) {
    std::snprintf(text, sizeof text, "%.*f", d, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

void writeHeader(Writer& w) {
  w.line("%!PS-Adobe-3.0 EPSF-3.0");
  const char* name = w.st->fileName ? w.st->fileName : "";
  const char* slash = std::strrchr(name, DirSlash[0]);
  w.print("%%%%Title: %s\n", slash ? slash + 1 : name);
  w.print("%%%%Creator: Corvexware %s (%s)\n", versionText(5.0).c_str(), "1416005");
  const std::time_t now = std::time(nullptr);
  w.print("%%%%Creation Date: %s", std::ctime(&now));
  // Whole points, rounded up: the box may not cut the last fraction of a mark.
  const auto points = [](int64_t mils) { return int(std::ceil(double(mils) / 1000 * 72 - 1e-6)); };
  w.print("%%%%BoundingBox: %d %d %d %d\n", 0, 0, points(int64_t(w.x2) - w.x1), points(int64_t(w.y2) - w.y1));
  w.line("%%EndComments");
}

// The frame is drawn at 75 dots per inch, and at a coarser step for a box wider or
// taller than 4000 dots: readers scale a preview to the bounding box, and a box
// grown to a huge text's ink must not make a file of gigabytes.
constexpr double kFrameMaxDots = 4000;

void writeFramePreview(Writer& w) {
  const double dotsX = double(int64_t(w.x2) - w.x1) / 1000 * 75, dotsY = double(int64_t(w.y2) - w.y1) / 1000 * 75;
  const double k = std::min(1.0, kFrameMaxDots / std::max({dotsX, dotsY, 1.0}));
  const int width = int(dotsX * k), height = int(dotsY * k);
  const int n = (width + 3) / 4;
  const std::string solid(size_t(std::max(n, 0)), 'F');
  std::string side(size_t(std::max(n, 0)), '5');
  if (n >= 1) {
    side[0] = 'D';
    side[size_t(n - 1)] = width % 4 == 1 || width % 4 == 2 ? 'F' : '7';
  }
  w.print("%%%%BeginPreview: %d %d %d %d\n", width, height, 1, height);
  auto row = [&](const std::string& digits) { w.print("%%%s\n", digits.c_str()); };
  if (height > 3) {
    row(solid), row(solid);
    for (int i = 0; i < height - 4; i++) row(side);
    row(solid), row(solid);
  } else {
    for (int i = 0; i < height; i++) row(solid);
  }
  w.line("%%EndPreview");
}

void writePreview(Writer& w, thing* root) {
  const GroupData* g = members(root);
  thing* last = g && g->count >= 1 ? g->members[g->count - 1] : nullptr;
  const auto* im = last && last->kind == IMAGE ? static_cast<const ImageData*>(last->data) : nullptr;
  if (!im || im->depth != 1 || !im->pixels || im->width < 1 || im->height < 1) {
    writeFramePreview(w);
    return;
  }
  const int bytes = std::min((im->width + 7) / 8, im->rowBytes), perRow = (bytes + 126) / 127;
  w.print("%%%%BeginPreview: %d %d %d %d", im->width, im->height, 1, perRow * im->height);
  for (int r = 0; r < im->height; r++) {
    const uint8_t* row = im->pixels + size_t(r) * size_t(im->rowBytes);
    for (int b = 0; b < bytes; b++) {
      if (b % 127 == 0) w.print("\n%%");
      w.print("%02x", row[b]);
    }
  }
  w.print("\n%%%%EndPreview\n");
}

// The rows of a document tile (a list of row pointers) as one block of rows padded
// to 16 bits, the form the stream and the pattern table keep.
std::vector<uint8_t> tileBits(const FillSlot& s) {
  const int64_t padded = (int64_t(s.bitmapWidth) * s.bitmapDepth + 15) / 16 * 2;
  const int64_t own = s.bitmapDepth == 8 ? s.bitmapWidth : (int64_t(s.bitmapWidth) + 7) / 8;
  std::vector<uint8_t> bits(size_t(padded * std::max(s.bitmapHeight, 0)), 0);
  const auto* rows = reinterpret_cast<uint8_t* const*>(s.bitmap);
  for (int r = 0; rows && r < s.bitmapHeight; r++)
    if (rows[r]) std::memcpy(bits.data() + r * padded, rows[r], size_t(std::min(own, padded)));
  return bits;
}

void noteThingFill(Writer& w, const FillSlot& slot, bool on) {
  if (!on) return;
  if (slot.patternKind != 1) {
    noteFill(w, slot, true);
    return;
  }
  FillSlot flat = slot;
  const std::vector<uint8_t> bits = tileBits(slot);
  flat.bitmap = bits.empty() ? nullptr : const_cast<uint8_t*>(bits.data());
  noteFill(w, flat, true);
}

// Text boxes by the first pass: the text records each wrote, in order (one a
// rendition of the box, each followed by those of its bullets).
void prepareThing(Writer& w, thing* t, std::vector<int>* renditions) {
  if (!t) return;
  switch (t->kind) {
    case TEXTBOX: {
      Kvtext k;
      cvtInitTextEdit(w.ge, t, &k, 1, 0, 0);
      if (t->flags[0] & 0x20) k.stateFlags |= kDrawDropShadow | kNoTextPass;
      if (t->flags[0] & 0x40) k.stateFlags |= kDrawCounterShadow | kNoTextPass;
      const int before = seTextRecords;
      if (char* err = dispTx(nullptr, nullptr, &k, nullptr)) freeErrString(err);
      renditions->push_back(seTextRecords - before);
      dkvtext(&k);
      break;
    }
    case POLYLINE: case STROKE: case LINE: case RECTANGLE: case ELLIPSE: case REGULAR_POLY: {
      const ThingAttrs a(w.ge, &t->attr);
      noteThingFill(w, a.fp.fill, a.fp.fillFlags & 2);
      noteThingFill(w, a.fp.line, a.fp.fillFlags & 4);
      // A shape's text stands where the window places it: the second pass writes it
      // after the shape.
      if (thing* text = shapeTextBox(t)) {
        placeShapeText(w.ge, t);
        prepareThing(w, text, renditions);
      }
      break;
    }
    case IMAGE:
      if (const auto* im = static_cast<const ImageData*>(t->data); im && im->epsText && im->epsLength) w.epsfProc = true;
      break;
    case GROUP:
      if (const GroupData* g = members(t))
        for (int i = 0; i < g->count; i++) prepareThing(w, g->members[i], renditions);
      break;
    default: break;
  }
}

// One text box's records: polygons the text engine drew for it (bullets), then its
// text record.
void textBox(Writer& w) {
  int code = w.in.word();
  while (code == 15) {
    std::vector<std::vector<Point>> store;
    std::vector<path> paths = w.in.paths(&store);
    PathAttrs a;
    w.in.pathAttrs(&a);
    int32_t rect[4];
    w.in.box(rect);
    w.in.skipPaths();
    if (w.in.word() != -1) throw Abort{"File out of synch - didn't read end of call"};
    writePath(w, int(paths.size()), a.fp, paths.data(), rect);
    code = w.in.word();
  }
  if (code != 37) throw Abort{"File out of synch"};
  writeText(w);
  if (w.in.word() != -1) throw Abort{"File out of synch - didn't read end of call"};
}

void translateThing(Writer& w, thing* t, const std::vector<int>& renditions, size_t* next) {
  if (!t) return;
  // A thing with a clip rectangle is drawn within it, in a saved state.
  Extent clip;
  const bool clipped = thingClipBox(t, &clip);
  if (clipped) {
    gsave(w);
    clipBox(w, clip.left, clip.top, clip.right, clip.bottom);
  }
  switch (t->kind) {
    case TEXTBOX: {
      const int n = *next < renditions.size() ? renditions[*next] : 0;
      ++*next;
      for (int i = 0; i < n; i++) textBox(w);
      break;
    }
    case IMAGE: writeImageThing(w, t); break;
    case POLYLINE: case STROKE: case LINE: case RECTANGLE: case ELLIPSE: case REGULAR_POLY:
      writeShape(w, t);
      translateThing(w, shapeTextBox(t), renditions, next);
      break;
    case GROUP:
      if (const GroupData* g = members(t))
        for (int i = 0; i < g->count; i++) translateThing(w, g->members[i], renditions, next);
      break;
    default: break;
  }
  if (clipped) grestore(w);
}

// The private stream file; removed when the conversion ends, however it ends. The
// text engine draws into the stream only while the conversion runs.
struct TempStream {
  std::string path;
  int recording = TmAmSE;
  // Removing the stream keeps the reason of a write that failed before it.
  ~TempStream() {
    const int err = errno;
    TmAmSE = recording;
    SEunlink();
    if (!path.empty()) ::unlink(path.c_str());
    errno = err;
  }
  bool make(const char* dir) {
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string name = std::string(dir) + DirSlash + "zzseXXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    ::close(fd);
    path = name;
    return true;
  }
};

}  // namespace

ThingAttrs::ThingAttrs(GE* ge, const ThingAttr* attr) { gsetPathAttrFromAttr(ge, attr, &fp); }
ThingAttrs::~ThingAttrs() {
  for (NamedColor* c : {&fp.fill.foreColor, &fp.fill.backColor, &fp.line.foreColor, &fp.line.backColor,
                        &fp.shadowColor})
    std::free(c->name);
}

}  // namespace eps

int epsWrite(GE* ge, CvtState* st, int depth, bool toGrey) {
  using namespace eps;
  Writer w;
  w.ge = ge;
  w.st = st;
  TempStream stream;
  try {
    thing* root = ge->paintList;
    if (!root || !st->fileName) return 1;
    w.out = cvtGetFP(ge, st->fileName, "w+");
    if (!w.out) return 1;
    TmAmSE = 1;
    if (!stream.make(st->tempDir)) throw Abort{"SEinit"};
    if (const int code = SEinit(stream.path.c_str()); code != 0) throw Abort{"SEinit", 1, KvErrnoOfErr(code)};
    if (depth == 1 || (depth == 8 && toGrey)) w.colour = false, w.components = 1;
    else if (depth == 8) w.colour = true, w.components = 3;
    else w.colour = true, w.components = 4;
    // The box is the page's, grown to hold every mark: line widths, arrowheads,
    // markers and shadows reach past the geometry of the things that make them.
    Extent box = root->extent;
    for (int i = 0, n = topLevelCount(root); i < n; i++) {
      thing* t = topLevel(root, i);
      if (!t || t == root) continue;
      calcExtents(ge, t);
      for (const Extent* e : {&t->extent, &t->bounds}) {
        box.left = std::min(box.left, e->left), box.top = std::min(box.top, e->top);
        box.right = std::max(box.right, e->right), box.bottom = std::max(box.bottom, e->bottom);
      }
    }
    w.x1 = box.left, w.y1 = box.top, w.x2 = box.right, w.y2 = box.bottom;
    writeHeader(w);
    writePreview(w, root);
    clearPatterns(w);
    std::vector<int> renditions;
    const int count = topLevelCount(root);
    for (int i = 0; i < count; i++) prepareThing(w, topLevel(root, i), &renditions);
    if (const int code = SEterm(); code != 0) throw Abort{"SEterm", 1, KvErrnoOfErr(code)};
    w.in.open(stream.path.c_str());
    writeProlog(w);
    w.line("DOSETUP");
    size_t next = 0;
    for (int i = 0; i < count; i++) translateThing(w, topLevel(root, i), renditions, &next);
    w.line("%%EOF");
    w.in.close();
    // The flush gives the reason of a write that failed (a full disk, the limit).
    const bool flushed = std::fflush(w.out) == 0;
    const int err = flushed ? EIO : errno;
    const bool written = flushed && std::ferror(w.out) == 0;
    std::fclose(w.out);
    if (!written) errno = err;
    return written ? 0 : 1;
  } catch (const Abort& a) {
    // The reason of the failed call, for the message of the failed write.
    const int err = a.err > 0 ? a.err : errno;
    close_glom_file(ge, st);
    w.in.close();
    if (w.out) std::fclose(w.out);
    errno = err;
    return a.status;
  }
}

int epsScanStreamFile(const char* path) {
  using namespace eps;
  Writer w;
  try {
    w.in.open(path);
    clearPatterns(w);
    scanStream(w);
    return 0;
  } catch (const Abort&) {
    return 1;
  }
}
