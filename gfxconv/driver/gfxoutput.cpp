// The output dispatch: which pages are prepared, the slide master put behind a
// slide, scan conversion and depth reduction for bitmap writers, the writer of each
// format code, and the version-1.1 container of the native document.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "agwrite.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "epswrite.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "cgm.h"
#include "dxf.h"
#include "hpgl.h"
#include "imgjpeg.h"
#include "imgquant.h"
#include "imgraster.h"
#include "kgwrite.h"
#include "kvsafefile.h"
#include "kvtext.h"
#include "pptwrite.h"
#include "mfwrite.h"

std::string gfxShownName(const GfxRun* run) {
  const std::string name = run->in.outFileName;
  if (run->madeIn.empty() || name.compare(0, run->madeIn.size(), run->madeIn) != 0) return name;
  return run->shownAs + name.substr(run->madeIn.size());
}

namespace {

GroupData* groupOf(thing* t) { return t ? static_cast<GroupData*>(t->data) : nullptr; }

ImageData* imageData(thing* t) { return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr; }

// The page flags a converted slide carries.
constexpr uint32_t kHideMasterItems = 0x01, kNoBackground = 0x02, kOwnBackground = 0x04;

// Whether the image lies on the page other than upright at its own orientation.
bool imageTransformed(const ImageData* im) {
  const path& c = im->corners;
  if (c.npts < 4 || !c.pts) return false;
  const Point *p = c.pts;
  return p[0].y != p[1].y || p[0].x != p[3].x || p[2].x != p[1].x || p[2].y != p[3].y || p[1].x < p[0].x ||
         p[3].y < p[0].y;
}

int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

void messageFor(const char* what, GfxRun* run) {
  std::fprintf(stderr, what, gfxFormatName(run->out.formatCode), gfxShownName(run).c_str());
}

// The message of a failed write, with the system's reason when a call gave one (a
// full disk, the file-size limit).
void writeFailed(GfxRun* run, int reason) {
  std::fprintf(stderr, "Error writing %s file %s", gfxFormatName(run->out.formatCode), gfxShownName(run).c_str());
  if (reason) std::fprintf(stderr, ": %s", std::strerror(reason));
  std::fputc('\n', stderr);
}

// The output file as it stood before its writer ran, so that a failed write takes
// away what it made, a file the writer did not reach being left as it was.
struct OutputBefore {
  std::string name;
  bool existed = false;
  struct stat st {};
};

OutputBefore outputBefore(const GfxRun* run) {
  OutputBefore b;
  b.name = run->in.outFileName;
  b.existed = stat(b.name.c_str(), &b.st) == 0;
  return b;
}

// A private folder beside the output, where the writer writes a file of the
// output's own name (a writer may name its file inside it); the file replaces the
// output only once it is whole.
struct TempOutput {
  std::string folder, file;
  ~TempOutput() {
    if (!file.empty()) std::remove(file.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
};

// Makes the folder and names the file in it; false when the output's folder takes
// none, or the name would not fit the state.
bool makeTempOutput(const std::string& name, TempOutput* t) {
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string pattern = dir + "/.gfxconv-XXXXXX";
  if (base.empty() || pattern.size() + 1 + base.size() > size_t(kGfxNameSize) || !mkdtemp(pattern.data())) return false;
  t->folder = pattern;
  t->file = pattern + "/" + base;
  return true;
}

// The whole file the writer made takes the output's place as every program's output
// does: a file the user may not write is refused, and one with other links or of
// another owner is written in place. 0, or the errno of the failure.
int replaceWith(const std::string& made, const std::string& output) {
  return KvSafeCopyFile(made, output, ".gfxconv-XXXXXX");
}

// Runs the writer; when it fails, says so and leaves no output. A regular file is
// written through a temporary file, so that a failed or stopped run leaves the
// earlier output as it was; standard output, a device or a link is written in
// place, and what a failed write made there is removed (never the device itself).
int writeOrRemove(GfxRun* run) {
  const OutputBefore before = outputBefore(run);
  struct stat link {};
  const bool inPlace = before.name == "stdout" || (before.existed && !S_ISREG(before.st.st_mode)) ||
                       (lstat(before.name.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
  TempOutput temp;
  const bool throughTemp = !inPlace && makeTempOutput(before.name, &temp);
  if (throughTemp) std::strcpy(run->out.fileName, temp.file.c_str());
  errno = 0;
  int status = writeOutput(run);
  int reason = status ? errno : 0;
  std::strcpy(run->out.fileName, before.name.c_str());
  if (throughTemp) {
    if (!status && (reason = replaceWith(temp.file, before.name)) != 0) status = kGfxCannotOpen;
    if (status) writeFailed(run, reason);
    return status;
  }
  if (!status) return 0;
  writeFailed(run, reason);
  struct stat now {};
  if (before.name != "stdout" && stat(before.name.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
      (!before.existed || now.st_ino != before.st.st_ino || now.st_ctim.tv_sec != before.st.st_ctim.tv_sec ||
       now.st_ctim.tv_nsec != before.st.st_ctim.tv_nsec))
    std::remove(before.name.c_str());
  return status;
}

}  // namespace

thing* gfxLastThing(GE* ge) {
  GroupData* g = groupOf(ge->paintList);
  return g && g->count > 0 ? g->members[g->count - 1] : nullptr;
}

void selectPage(GE* ge, GfxState*, int pageIndex) {
  if (pageIndex < 0 || pageIndex >= ge->pageCount) return;
  ge->curPage = pageIndex;
  ge->paintList = &ge->pages[pageIndex].group;
}

namespace {

// One header or footer string as a text of the page at its line's baseline y: the
// inner string at the left margin, the centre one centred, the outer one ending at
// the right margin; its fields expanded for the page. Null for a string without text.
thing* hdrFtrText(GE* ge, GfxState* in, const HdrFtrSlot& s, int slot, int left, int right, int y, int pageIndex) {
  if (!s.text || !*s.text) return nullptr;
  Kvtext k{};
  std::vector<uint16_t> wide(s.text, s.text + std::strlen(s.text));
  for (uint16_t& c : wide) c &= 0xFF;
  insChars(&k, wide.data(), 0, int(wide.size()));
  expand_hdrftr_axtxt(ge, &k, pageIndex, ge->pageCount);
  std::string text(size_t(k.length), ' ');
  for (int i = 0; i < k.length; i++) text[size_t(i)] = char(k.chars[i] & 0xFF);
  dkvtext(&k);
  if (text.empty()) return nullptr;
  ThingAttr a = ge->defAttr;
  const int32_t style = s.attr[3];
  taSet(a, TA_FONT, s.attr[0]);
  taSet(a, TA_SIZE, s.attr[1]);
  taSet(a, TA_FILL_FG, s.attr[2]);
  taSet(a, TA_BOLD, style & 0x01);
  taSet(a, TA_ITALICS, (style >> 1) & 1);
  taSet(a, TA_UNDERLINE, (style >> 3) & 3);
  taSet(a, TA_THRU, (style & 0x04) ? 1 : 0);
  taSet(a, TA_HOR_JUST, 0);
  const int ox = ge->pageOriginX, oy = ge->pageOriginY;
  thing* t = CvtTextWithPntSize(ge, &in->cvt, {left - ox, y - oy}, &a, int(text.size()), text.c_str(), 1, 0);
  if (!t) return nullptr;
  const int width = t->extent.right - t->extent.left;
  if (slot == 1) shiftThing(ge, t, (right - left - width) / 2, 0);
  if (slot == 2) shiftThing(ge, t, right - left - width, 0);
  return t;
}

// The page's own headers and footers (its PHDRFTR), as the editor draws them over
// the page's background, within the slide (the printable area a slide picture
// shows): header lines down from its top by the header's height, footer lines up
// from its foot by the footer's, each line 1.2 times its tallest string below
// (above) the one before.
std::vector<thing*> hdrFtrTexts(GE* ge, GfxState* in, const Page& page, int pageIndex) {
  std::vector<thing*> out;
  const HdrFtrPage* h = page.hdrFtrPage;
  const GePrintInfo* p = h ? grGetPrint(ge) : nullptr;
  if (!p) return out;
  const int left = p->pageX + p->margins[0], right = p->pageX + p->pageWidth - p->margins[2];
  // The lines stand as far in from the sides as from the top (the foot), so that
  // the outer string (a slide's number) is not cut at the edge of a slide, which
  // has no margins.
  auto line = [&](const HdrFtrEntry& e, int y, bool header) {
    const int inset = std::max(0, header ? h->headerHeight : h->footerHeight);
    const bool room = int64_t(right) - left > 2 * int64_t(inset);
    const int from = room ? left + inset : left, to = room ? right - inset : right;
    std::vector<thing*> made;
    int height = 0;
    for (int k = 0; k < 3; k++)
      if (thing* t = hdrFtrText(ge, in, e.slots[k], k, from, to, y, pageIndex)) {
        made.push_back(t);
        height = std::max(height, t->extent.bottom - t->extent.top);
      }
    // A header line stands a line below the one before it.
    const int down = header ? geHdrFtrLineY(0, height, 1) : 0;
    for (thing* t : made) {
      if (down) shiftThing(ge, t, 0, down);
      out.push_back(t);
    }
    return header ? geHdrFtrLineY(y, height, 1) : geHdrFtrLineY(y, height, 0);
  };
  int y = p->pageY + p->margins[1] + h->headerHeight;
  for (int i = 0; h->headers && i < h->headerCount; i++) y = line(h->headers[i], y, true);
  y = p->pageY + p->pageHeight - p->margins[3] - h->footerHeight;
  for (int i = h->footerCount - 1; h->footers && i >= 0; i--) y = line(h->footers[i], y, false);
  return out;
}

}  // namespace

void addMasterItems(GE* ge, GfxState* in) {
  if (!ge->tmpl || !ge->paintList) return;
  Page& page = ge->pages[ge->curPage];
  Page& master = ge->tmpl->masters[0];
  GroupData* g = groupOf(&page.group);
  if (!g) return;
  const std::vector<thing*> hdrFtr = hdrFtrTexts(ge, in, page, ge->curPage);
  const int added = 2 + int(hdrFtr.size());
  auto** grown = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count + added)));
  if (!grown) {
    for (thing* t : hdrFtr) disposeThing(ge, t, 1);
    return;
  }
  const int own = g->count;
  std::memmove(grown + added, grown, sizeof(thing*) * size_t(own));
  grown[0] = grown[1] = nullptr;
  // The headers and footers over the master's things, under the page's own. A page
  // that hides the master's things holds the shapes of the master it shows among
  // its own (a deck's later masters come so), which would cover them: there they
  // go over the page's things.
  std::fill(grown + 2, grown + added, nullptr);
  if (page.pageFlags & kHideMasterItems) {
    std::memmove(grown + 2, grown + added, sizeof(thing*) * size_t(own));
    std::copy(hdrFtr.begin(), hdrFtr.end(), grown + 2 + own);
  } else {
    std::copy(hdrFtr.begin(), hdrFtr.end(), grown + 2);
  }
  g->members = grown;
  g->count += added;
  const int32_t* background = nullptr;
  if (page.pageFlags & kOwnBackground) {
    if (!(page.pageFlags & kNoBackground)) background = page.backgroundWords;
  } else if (!(master.pageFlags & kNoBackground)) {
    background = master.backgroundWords;
  }
  if (const GePrintInfo* pr = background ? grGetPrint(ge) : nullptr) {
    const Extent e{pr->pageX + pr->margins[0], pr->pageY + pr->margins[1], pr->pageX + pr->pageWidth - pr->margins[2],
                   pr->pageY + pr->pageHeight - pr->margins[3]};
    // The rectangle needs its closed outline as well as its extent: a rectangle
    // without one paints nothing, and the page would show through where the
    // slide draws nothing (transparent in a GIF, black once that is flattened).
    const int ox = ge->pageOriginX, oy = ge->pageOriginY;
    if (thing* r = CvtRectOrg(ge, &in->cvt, e.left - ox, e.top - oy, e.right - ox, e.bottom - oy)) {
      r->attr = ge->defAttr;
      r->extent = r->bounds = e;
      // The outline is drawn with the background's own fill: a raster reaches
      // part of a pixel past the printable area, and a fill alone leaves that
      // last row and column bare (transparent in a GIF).
      for (int w = 0; w < 4; w++) {
        taSet(r->attr, TA_FILL_PAT + w, background[w]);
        taSet(r->attr, TA_LINE_PAT + w, background[w]);
      }
      grown[0] = r;
    }
  }
  if (!(page.pageFlags & kHideMasterItems)) grown[1] = &master.group;
  const int first = (page.pageFlags & kHideMasterItems) ? 2 : added;
  for (int i = first; i < first + own; i++) {
    thing* m = grown[i];
    if (!m || m->kind != TEMPLATE) continue;
    auto* data = static_cast<TemplateData*>(m->data);
    grown[i] = data ? data->part : nullptr;
    // The instance forgets its content and, out of the drawing, is released.
    if (data) data->part = nullptr;
    disposeThing(ge, m, 1);
  }
  calcExtents(ge, &page.group);
}

thing* findReusableImage(GfxRun* run) {
  GE* ge = run->ge;
  GfxState &in = run->in, &raster = run->raster;
  GroupData* g = groupOf(ge->paintList);
  thing* candidate = g && g->count == 1 && g->members[0] && g->members[0]->kind == IMAGE ? g->members[0] : nullptr;
  auto sizeResolution = [&](const Extent& e) {
    raster.cvt.xRes = roundHalfUp(1000.0 * raster.pixWidth / (e.right - e.left + 1));
    raster.cvt.yRes = roundHalfUp(1000.0 * raster.pixHeight / (e.bottom - e.top + 1));
  };
  if (!candidate) {
    if (raster.explicitSize && ge->paintList) {
      calcExtents(ge, ge->paintList);
      sizeResolution(ge->paintList->extent);
    }
    cvt_validate_res(&raster.cvt);
    return nullptr;
  }
  ImageData* im = imageData(candidate);
  const Extent& e = candidate->extent;
  if (in.cvt.xRes < 1 || in.cvt.yRes < 1) {
    in.cvt.xRes = im->width * 1000 / (e.right - e.left + 1);
    in.cvt.yRes = im->height * 1000 / (e.bottom - e.top + 1);
  }
  if (im->depth == 24) {
    raster.cvt.xRes = in.cvt.xRes;
    raster.cvt.yRes = in.cvt.yRes;
  } else {
    if (raster.cvt.xRes == -1) raster.cvt.xRes = in.cvt.xRes;
    if (raster.cvt.yRes == -1) raster.cvt.yRes = in.cvt.yRes;
  }
  if (raster.explicitSize) sizeResolution(e);
  cvt_validate_res(&raster.cvt);
  const GePrintInfo* pr = grGetPrint(ge);
  const int originX = pr ? pr->pageX + pr->margins[0] : 60250, originY = pr ? pr->pageY + pr->margins[1] : 58500;
  // A shallower image is reused as it is: the planning lowers the output's depth to
  // its own, so that its colours are written exact instead of scan-converted.
  if (e.left != originX || e.top != originY) return nullptr;
  if (raster.cvt.xRes != in.cvt.xRes || raster.cvt.yRes != in.cvt.yRes || imageTransformed(im)) return nullptr;
  return candidate;
}

namespace {

// Whether the output is a picture of the page: the bitmap formats, and PICT and
// WordPerfect graphics, whose writers take the page as one picture; a DXF output
// is the drawing's outlines.
bool writesPicture(const GfxState& out) {
  if (out.formatCode == kFmtPict || out.formatCode == kFmtWpg) return true;
  return out.isImageFormat && out.formatCode != kFmtDxf;
}

}  // namespace

void planRasterSteps(GfxRun* run, bool* digitize, bool* reduceTo8, bool* reduceTo1) {
  GfxState &in = run->in, &out = run->out, &raster = run->raster;
  thing* image = findReusableImage(run);
  if (raster.forceScan) *digitize = true;
  else if (in.isImageFormat && out.formatCode == kFmtIm) *digitize = false;
  else *digitize = writesPicture(out) && !image;
  int source;
  if (*digitize) {
    source = raster.depth;
  } else {
    if (image) {
      const int d = imageData(image)->depth;
      source = d == 1 || d == 24 ? d : 8;
    } else {
      source = in.depth > 8 ? 24 : 8;
    }
    if (out.depth > source) out.depth = source;
  }
  const int target = out.formatCode == kFmtEps ? 1 : out.depth;
  *reduceTo8 = source == 24 && target != 24;
  *reduceTo1 = source > 1 && target == 1;
}

int prepareRaster(GfxRun* run, thing** digitized) {
  GE* ge = run->ge;
  GfxState &in = run->in, &out = run->out, &raster = run->raster;
  *digitized = nullptr;
  raster.nextPartId = in.nextPartId;
  raster.langDir = in.langDir;
  raster.sysDir = in.sysDir;
  raster.tmpDir = in.tmpDir;
  out.langDir = in.langDir;
  out.tmpDir = in.tmpDir;
  gfxPrimeState(ge, &raster);
  bool digitize = false, to8 = false, to1 = false;
  planRasterSteps(run, &digitize, &to8, &to1);
  if (!writesPicture(out) && !digitize && !to8 && !to1) return 0;
  int status = 0;
  if (digitize) {
    raster.cvt.imgDepth = 24;
    status = digitizeDrawing(ge, &raster.cvt);
    if (!status) {
      *digitized = raster.lastImage = raster.cvt.curPart;
      raster.nextPartId = raster.cvt.partCounter;
    }
  }
  if (!status && to8) {
    thing* last = gfxLastThing(ge);
    ImageData* im = imageData(last);
    if (im && im->depth == 24) {
      raster.cvt.quantMode = raster.quantMethod;
      status = image_24_to_8(ge, &raster.cvt, last, digitize ? 1 : 0);
      if (status) std::fprintf(stderr, "Out of memory - unable to quantitize image!\n");
    }
  }
  if (!status && to1) {
    const int counter = raster.cvt.partCounter;
    mlCleanupCvt(ge, &raster.cvt);
    mlInit(ge, &raster.cvt);
    raster.cvt.partCounter = counter;
    gfxPrimeState(ge, &raster);
    raster.cvt.partCounter = counter;
    thing* last = gfxLastThing(ge);
    ImageData* im = imageData(last);
    if (im && im->depth > 1) {
      if (raster.dither) cvtDither(ge, &raster.cvt);
      else if (!cvtColorToMono(ge, &raster.cvt, last, 1)) status = kGfxNoMemory;
    }
  }
  if (!status && raster.magnify) {
    thing* before = gfxLastThing(ge);
    if (imageData(before)) {
      if (cvtScale(ge, &in.cvt, 0, 0, nullptr, 0, 0, nullptr, raster.magnify) == 0) {
        // The enlarged copy replaces the image it was made from.
        GroupData* g = groupOf(ge->paintList);
        if (g && g->count >= 2 && g->members[g->count - 2] == before) {
          removeFromGroup(ge, ge->paintList, g->count - 2);
          if (*digitized == before) *digitized = gfxLastThing(ge);
        }
      }
    }
  }
  return status;
}

namespace {

// Objects an older revision has no record for (kinds beyond ellipses; a page's
// placeholder stands for what it holds when the form writes that).
int unwritable(const thing* t, bool placeholdersHold) {
  if (!t) return 0;
  if (const TemplateData* p = placeholdersHold ? gePlaceholder(t) : nullptr) return unwritable(p->part, false);
  if (t->kind < TEXTBOX || t->kind > ELLIPSE) return 1;
  int n = 0;
  if (const GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) n += unwritable(g->members[i], false);
  return n;
}

// An older revision that cannot hold the whole drawing says what it leaves out.
void warnLeftOut(GE* ge, NativeVersion version) {
  const bool v311 = version == NativeVersion::v311;
  int objects = 0;
  for (int p = 0; p < ge->pageCount; p++) {
    if (v311 && &ge->pages[p].group != ge->paintList) continue;
    const GroupData* g = groupOf(&ge->pages[p].group);
    for (int i = 0; g && i < g->count; i++)
      objects += unwritable(g->members[i], !v311);
  }
  const char* form = v311 ? "3.11" : "4.00";
  if (objects) std::fprintf(stderr, "Warning: %d objects have no version-%s form and are left out\n", objects, form);
  if (v311 && ge->pageCount > 1)
    std::fprintf(stderr, "Warning: the version-3.11 form holds one page; %d other pages are left out\n", ge->pageCount - 1);
}

}  // namespace

int writeOutput(GfxRun* run) {
  GE* ge = run->ge;
  GfxState* out = &run->out;
  gfxPrimeState(ge, out);
  CvtState* st = &out->cvt;
  switch (out->formatCode) {
    case kFmtNative: {
      int status;
      if (out->nativeVersion == NativeVersion::v311 || out->nativeVersion == NativeVersion::v400)
        warnLeftOut(ge, out->nativeVersion);
      if (out->nativeVersion == NativeVersion::v11) status = ag11Write(ge, out);
      else if (out->nativeVersion == NativeVersion::v311) status = ag31Write(ge, st, ge->paintList, nullptr, nullptr);
      else if (out->nativeVersion == NativeVersion::v400) status = ag400Write(ge, st, nullptr, nullptr);
      else status = grWrite(ge, st, nullptr, nullptr);
      mlCleanupCvt(ge, st);
      mlInit(ge, st);
      return status;
    }
    case kFmtOutline: return outlineExport(run);
    case kFmtIm: return imWrite(ge, out, nullptr, nullptr);
    case kFmtHpgl: return hpglWrite(ge, st);
    case kFmtCgm: return cgmWrite(ge, st);
    case kFmtBmp: return bmpWrite(ge, out);
    case kFmtGif:
    case kFmtHtml1: return gifWrite(ge, out, out->gif89 ? 0 : 1);
    case kFmtJpeg:
    case kFmtHtml2: return jpegWrite(ge, st, out->jpegQuality);
    case kFmtPng: return pngWrite(ge, out);
    case kFmtTiff: return tifWrite(ge, out);
    case kFmtFax3: return grp3Write(ge, out, out->reverseBits);
    case kFmtSun: return sunrastWrite(ge, out);
    case kFmtXwd: return xwdWrite(ge, out);
    case kFmtSgi: return irisWrite(ge, out);
    case kFmtXbm: return xbmWrite(ge, out);
    case kFmtXpm: return xpmWrite(ge, out);
    case kFmtPbm: return pbmWrite(ge, out);
    case kFmtPgm: return pgmWrite(ge, out);
    case kFmtPpm: return ppmWrite(ge, out);
    case kFmtPict: return pictWrite(ge, out);
    case kFmtWpg: return wpgWrite(ge, out);
    case kFmtDxf: return dxfWrite(ge, st);
    case kFmtPpt:
      st->curPageIndex = run->in.cvt.curPageIndex;
      return PPTWrite(ge, st);
    case kFmtWmf:
      cvtCheckImages(ge, st);
      return WMFWrite(ge, st, out->placeableHeader);
    case kFmtEmf: return EMFWrite(ge, st);
    case kFmtEps: return epsWrite(ge, st, out->depth, out->toGrey);
    default: return kGfxNoFormat;
  }
}

namespace {

// Step 4 of writing: the page current again, greys, and the output's name.
void readyOutput(GfxRun* run, int page) {
  GE* ge = run->ge;
  selectPage(ge, &run->in, page);
  if (run->out.toGrey) CvtColorsToGrays(ge, nullptr);
  std::strcpy(run->out.fileName, run->in.outFileName);
  std::strcpy(run->out.outFileName, run->in.outFileName);
}

void removeLast(GE* ge, thing* group) {
  GroupData* g = groupOf(group);
  if (g && g->count > 0 && removeFromGroup(ge, group, g->count - 1) == 0) calcExtents(ge, group);
}

std::vector<bool>& scanAdded() {
  static std::vector<bool> flags;
  return flags;
}

}  // namespace

int convertPage(GfxRun* run, int pageIndex, bool writeNow) {
  GE* ge = run->ge;
  selectPage(ge, &run->in, pageIndex);
  if (run->out.formatCode != kFmtPpt && ge->tmpl) addMasterItems(ge, &run->in);
  run->raster.depth = 24;
  thing* digitized = nullptr;
  int status = prepareRaster(run, &digitized);
  if (!writeNow) {
    if (!status) {
      auto& flags = scanAdded();
      if (int(flags.size()) < ge->pageCount) flags.resize(size_t(ge->pageCount));
      flags[size_t(pageIndex)] = digitized != nullptr;
    }
    return status;
  }
  if (status) {
    messageFor("Error scan converting to %s file %s\n", run);
    return status;
  }
  readyOutput(run, pageIndex);
  status = writeOrRemove(run);
  if (digitized) removeLast(ge, ge->paintList);
  return status;
}

int writePages(GfxRun* run) {
  GE* ge = run->ge;
  const int current = ge->curPage;
  scanAdded().assign(size_t(ge->pageCount), false);
  int status = 0;
  if (run->out.allPages) {
    for (int i = 0; i < ge->pageCount && !status; i++) status = convertPage(run, i, false);
  } else {
    status = convertPage(run, current, false);
  }
  if (status) {
    messageFor("Error scan converting to %s file %s\n", run);
  } else {
    readyOutput(run, current);
    status = writeOrRemove(run);
    // A format of one page says what the document had beyond it.
    if (!status && !run->out.allPages && ge->pageCount > 1)
      std::fprintf(stderr, "Warning: %s output holds one page; %d other page%s left out\n",
                   gfxFormatName(run->out.formatCode), ge->pageCount - 1, ge->pageCount == 2 ? " is" : "s are");
  }
  auto& flags = scanAdded();
  for (int i = 0; i < ge->pageCount && i < int(flags.size()); i++)
    if (flags[size_t(i)]) removeLast(ge, &ge->pages[i].group);
  selectPage(ge, &run->in, current);
  return status;
}

int writeByFormat(GfxRun* run) {
  switch (run->out.formatCode) {
    case 1: case 2: case 3: case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
    case 16: case 17: case 18: case 23: case 27: case 29: case 33: case 34:
    case kFmtPict: case kFmtWpg: case kFmtDxf:
      run->out.allPages = false;
      return writePages(run);
    case kFmtHtml1:
    case kFmtHtml2:
      return htmlExport(run);
    case kFmtOutline:
      // Written as every file output is, through its temporary file.
      std::strcpy(run->out.fileName, run->in.outFileName);
      return writeOrRemove(run);
    default:
      run->out.allPages = true;
      return writePages(run);
  }
}

int ag11Write(GE* ge, GfxState* out) {
  uint8_t* buffer = nullptr;
  int length = 0;
  const int status = grWrite(ge, &out->cvt, &buffer, &length);
  if (status) return status;
  FILE* f = std::fopen(out->fileName, "w");
  if (!f) {
    gfree(ge, buffer);
    out->cvt.outStart = nullptr;
    return kGfxCannotOpen;
  }
  // The document in memory is the state's output block, released here.
  std::fputs("22787917558746413705 0000    5 12345678901234567890    1 00000000000000000000\n", f);
  std::fprintf(f, "%8d %50s %10d\n", length, "1.gc", 0);
  std::fwrite(buffer, 1, size_t(length), f);
  const int ended = cvtEndOutput(f);
  gfree(ge, buffer);
  out->cvt.outStart = nullptr;
  return ended;
}
