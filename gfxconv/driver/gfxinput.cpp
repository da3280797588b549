// The input dispatch: the reader of each format code, the native document in its
// current and its version-2.10 form, raw bitmaps, and the page fitted to a foreign
// drawing.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "afileinfo.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "hpgl.h"
#include "imgbmp.h"
#include "imgjpeg.h"
#include "imgpng.h"
#include "kvsafefile.h"
#include "mfemf.h"
#include "mfwmf.h"
#include "cgm.h"
#include "pict.h"
#include "dxf.h"
#include "mlread.h"
#include "wpg.h"

namespace {

// Compared as a prefix of the first line, so the line that ag11Write puts out matches too.
constexpr char kOldSignature[] = "2278791755874641370";

// Reads a line of at most size - 1 characters; false at the end of the file.
bool readLine(FILE* f, char* line, int size) { return std::fgets(line, size, f) != nullptr; }

// The writers draw every fill word a thing has; an image paints none, whatever
// fill words its document gave it (the reader keeps them, so that a save writes
// them back).
void unfillImages(thing* t) {
  // Lets callers pass a page's absent background, notes or layout without a test of their own.
  if (!t) return;
  if (t->kind == IMAGE) {
    t->attr.w[TA_FILL_PAT] = 0;
    t->attr.w[TA_FILL_TYPE] = 0;
  } else if (t->kind == GROUP && t->data) {
    const auto* g = static_cast<const GroupData*>(t->data);
    for (int i = 0; i < g->count; i++) unfillImages(g->members[i]);
  }
}

void unfillImages(Page& page) {
  for (thing* t : {&page.group, page.background, page.notes, page.layoutGroup}) unfillImages(t);
}

// The masters are covered as well as the pages, since addMasterItems later puts a master's things
// behind a slide.
void unfillImages(GE* ge) {
  for (int i = 0; i < ge->pageCount; i++) unfillImages(ge->pages[i]);
  if (Template* tm = ge->tmpl) {
    for (Page& master : tm->masters) unfillImages(master);
    if (tm->extraPage) unfillImages(*tm->extraPage);
  }
}

}  // namespace

// Appends to what the vector already holds. False means a read error, and the bytes that came
// before it stay in the vector.
bool gfxReadAll(FILE* f, std::vector<uint8_t>* bytes) {
  // A file's bytes are held in one allocation made to its size: grown as they
  // come, a large picture's bytes were copied and faulted in again at each doubling.
  struct stat info {};
  const long at = std::ftell(f);
  // The reserve is only a saving: for a pipe, where ftell gives -1, it is skipped and the loop
  // reads to the end just the same. At offset 200 of a 1000-byte file it makes room for 800 more.
  if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode) && at >= 0 && info.st_size > at)
    bytes->reserve(bytes->size() + size_t(info.st_size - at));
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  // fread gives 0 both at the end and on an error; only ferror tells them apart.
  return !std::ferror(f);
}

bool gfxReadInput(GE* ge, GfxState* in, std::vector<uint8_t>* bytes) {
  FILE* f = cvtGetFP(ge, in->fileName, "r");
  if (!f) return false;
  gfxReadAll(f, bytes);
  if (f != stdin) std::fclose(f);
  in->cvt.file = nullptr;
  return true;
}

// A current document is only probed here, and grRead then reads it by name. The older form is
// rebuilt in memory with a current start and end line around it, and grRead gets that buffer
// instead.
int readGraphicsDocument(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  // The document's first line is read to tell its version, then the document again
  // from its start: a pipe or a FIFO is refused by name (see unreadableInput).
  if (std::strcmp(in->fileName, "stdin") != 0 && KvInputRefusal(in->fileName, true) == KV_NOT_REGULAR)
    return kGfxBadStructure;
  FILE* f = cvtGetFP(ge, in->fileName, "r");
  if (!f) return kGfxBadStructure;
  char line[4090];
  int status = 0;
  std::vector<char> buffer;
  if (!readLine(f, line, sizeof line)) {
    status = kGfxBadStructure;
  } else {
    AFileInfo info{};
    // A line without a leading '*' counts as having no header and goes on to the signature test
    // below.
    const int h = line[0] == '*' ? AFileInfoFromHeader(line, &info) : A_HDR_NONE;
    // A newer header is not refused for that alone: only a minimum version above the current one
    // gives kGfxNewerVersion, and the document type is tested before it.
    if (h == 0 || h == A_HDR_NEWER) {
      if (info.docType != A_DOC_GRAPHICS) status = kGfxBadStructure;
      else if (info.minVersion > AGetCurrentVersion()) status = kGfxNewerVersion;
    } else if (std::strncmp(line, kOldSignature, sizeof kOldSignature - 1) != 0) {
      status = kGfxBadStructure;
    } else {
      char vline[1034];
      bool found = false;
      while (readLine(f, vline, sizeof vline))
        if (std::strncmp(vline, "VERSION", 7) == 0) {
          found = true;
          break;
        }
      struct stat sb {};
      // The size comes from stat by name, which standard input cannot give.
      if (!found || f == stdin || stat(in->fileName, &sb) != 0) {
        status = kGfxBadStructure;
      } else {
        // The loop has consumed the VERSION line, so this offset lies just past it, and the line
        // itself is put back from vline. If it ends at byte 120 of a 5000-byte file, 4880 bytes
        // follow; the comparison below keeps the unsigned subtraction from wrapping.
        const long rest = std::ftell(f);
        const size_t size = size_t(sb.st_size);
        static const char head[] = "*START GRAPHICS VERSION=210\n", tail[] = "\n*END GRAPHICS\n";
        std::string text = head;
        text += vline;
        std::vector<char> body(size > size_t(rest) ? size - size_t(rest) : 0);
        const size_t got = body.empty() ? 0 : std::fread(body.data(), 1, body.size(), f);
        // Only the bytes really read are appended, so a short read adds no zeros to the text.
        text.append(body.data(), got);
        text += tail;
        buffer.assign(text.begin(), text.end());
        // The closing zero is not part of the document: inSize below is one less than the buffer's
        // size.
        buffer.push_back(0);
        in->oldVersion = true;
      }
    }
  }
  if (f != stdin) std::fclose(f);
  st->file = nullptr;
  if (status) return status;
  // The buffer is filled only for the older form, and then never empty, since it holds at least
  // the start and end lines.
  if (!buffer.empty()) {
    st->fileName = nullptr;
    st->inSize = int(buffer.size() - 1);
    status = grRead(ge, st, buffer.data(), 0);
    st->fileName = in->fileName;
  } else {
    status = grRead(ge, st, nullptr, 0);
  }
  mlCleanupCvt(ge, st);
  st->fileName = in->fileName;
  unfillImages(ge);
  return status;
}

// Raw data has no header, so width and height come from the settings and the depth is forced to 1,
// in the settings as well as in the codec's state.
int rawRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  FILE* f = cvtGetFP(ge, in->fileName, "r");
  if (!f) return 1;
  if (in->pixWidth < 0 || in->pixHeight < 0) {
    if (f != stdin) std::fclose(f);
    return 1;
  }
  mlKvColormap(ge);
  // Resolution, depth and size must be in the state before CvtImage, which gets the picture's
  // dimensions through it.
  st->xRes = st->yRes = 75;
  st->imgDepth = in->depth = 1;
  st->imgWidth = in->pixWidth;
  st->imgHeight = in->pixHeight;
  thing* t = CvtImage(ge, st, 0, 0);
  int status = 0;
  if (!t) {
    status = kGfxNoMemory;
  } else {
    auto* im = static_cast<ImageData*>(t->data);
    // Rows are read as they lie in memory, rowBytes each, so the file must hold that many for
    // every row. Fewer bytes in all give status 2; extra ones are ignored. The casts make the
    // product a size_t one, beyond the range of int.
    const size_t n = size_t(im->rowBytes) * size_t(im->height);
    if (std::fread(im->pixels, 1, n, f) != n) status = 2;
  }
  if (f != stdin) std::fclose(f);
  return status;
}

// Tries three things in turn: the page as it is, the page turned, then a larger page. Only the
// right and bottom limits are tested, and the drawing itself is never moved.
void fitPageToDrawing(GE* ge) {
  GePrintInfo* pr = grGetPrint(ge);
  if (!pr || ge->pageCount <= 0) return;
  Extent box{};
  bool any = false;
  for (int i = 0; i < ge->pageCount; i++) {
    thing* g = &ge->pages[i].group;
    calcExtents(ge, g);
    const auto* data = static_cast<GroupData*>(g->data);
    if (!data || data->count == 0) continue;
    // The first page with content sets the box, so that the zeros it starts with never pull the
    // union towards the origin.
    if (!any) box = g->extent;
    else unionVector(ge, &box, &g->extent, &box);
    any = true;
  }
  if (!any) return;
  // These are functions because turn() and the growth below change what they compute. The limit is
  // the last unit inside the margin: with pageX 1000, width 8500 and margin 500 it is 8999.
  auto right = [&] { return pr->pageX + pr->pageWidth - (pr->margins[2] + 1); };
  auto bottom = [&] { return pr->pageY + pr->pageHeight - (pr->margins[3] + 1); };
  auto turn = [&] {
    pr->flags |= 0x10;
    std::swap(pr->paperWidth, pr->paperHeight);
    pr->pageWidth = pr->paperWidth;
    pr->pageHeight = pr->paperHeight;
  };
  if (box.right <= right() && box.bottom <= bottom()) return;
  // The same test with the limits exchanged, asking whether a turn alone is enough.
  if (box.right <= bottom() && box.bottom <= right()) {
    turn();
    return;
  }
  // Too large either way: a drawing wider than high turns the page first, so that less has to be
  // added.
  if (box.right - box.left > box.bottom - box.top) turn();
  // Up to the next multiple of 500: 1 and 500 give 500, 501 gives 1000.
  auto roundUp = [](int v) { return (v + 499) / 500 * 500; };
  if (box.right > right()) pr->pageWidth += roundUp(box.right - right());
  if (box.bottom > bottom()) pr->pageHeight += roundUp(box.bottom - bottom());
}

// Returns 0 or the reader's own status. A JPEG or PICT cut short is turned into success after a
// message, so that what was read is still written.
int readByFormat(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  int status;
  switch (in->formatCode) {
    case kFmtNative: status = readGraphicsDocument(ge, in); break;
    case kFmtIm: status = imRead(ge, in); break;
    case kFmtHpgl: status = hpRead(ge, st); break;
    case kFmtBmp: {
      // Run-length data that end before the picture's height leave its last rows
      // blank: written, and said.
      int rows = -1;
      // The -1 stays when the reader reports no row count, and then no warning is given.
      status = bmpRead(ge, st, nullptr, &rows);
      if (!status && rows >= 0 && rows < st->imgHeight) gfxWarnShortRows(in, rows, st->imgHeight);
      break;
    }
    case kFmtRaw: status = rawRead(ge, in); break;
    case kFmtWmf: status = WMFRead(ge, st); break;
    case kFmtGif: status = gifRead(ge, in); break;
    case kFmtTiff: status = tifRead(ge, in); break;
    case kFmtFax3: status = faxRead(ge, in); break;
    case kFmtFax4: status = grp4Read(ge, in); break;
    case kFmtEps: status = epsRead(ge, in); break;
    case kFmtSun: status = sunrastRead(ge, in); break;
    case kFmtXwd: status = xwdRead(ge, in); break;
    case kFmtPcx: status = pcxRead(ge, in); break;
    case kFmtSgi: status = irisRead(ge, in); break;
    case kFmtXbm: status = xbmRead(ge, in); break;
    case kFmtXpm: status = xpmRead(ge, in); break;
    case kFmtMpt: status = mptRead(ge, in); break;
    case kFmtTga: status = tgaRead(ge, in); break;
    case kFmtImg: status = imgRead(ge, in); break;
    case kFmtIff: status = iffRead(ge, in); break;
    case kFmtPbm: status = pbmRead(ge, in); break;
    case kFmtPgm: status = pgmRead(ge, in); break;
    case kFmtPpm: status = ppmRead(ge, in); break;
    case kFmtJpeg:
      status = jpegRead(ge, st);
      if (status == kJpegCut) {
        gfxWarnShortRows(in, -1, -1);
        status = 0;
      }
      break;
    case kFmtPng: status = pngRead(ge, st); break;
    case kFmtWpg: status = wpgRead(ge, st, nullptr); break;
    case kFmtDxf: status = dxfRead(ge, st); break;
    case kFmtCgm: status = cgmRead(ge, st); break;
    case kFmtPict:
      status = pictRead(ge, st, nullptr, nullptr);
      if (status == kPictCut) {
        std::fprintf(stderr, "Error: %s ends before the picture's end; what was read is written.\n", in->fileName);
        // Lets the output be written first; gfxMain then ends with kGfxShortRead instead of 0.
        in->cutShort = true;
        status = 0;
      }
      break;
    case kFmtEmf: status = EMFRead(ge, st); break;
    case kFmtSnap: status = SnapImage(ge, in); break;
    case kFmtTestInput: status = stdinRead(ge, in); break;
    default: status = kGfxNoFormat; break;
  }
  return status;
}

int readInput(GfxRun* run) {
  GE* ge = run->ge;
  GfxState* in = &run->in;
  CvtState* st = &in->cvt;
  // Must come before the depth is raised below, since priming sets imgDepth from the settings.
  gfxPrimeState(ge, in);
  // A 24-bit output of a format whose writer takes 24 bits asks the readers that
  // reduce colour for their full colour: the JPEG reader then does not quantise.
  if (run->out.depth == 24 && gfxWriterDepth(run->out.formatCode) == 24) st->imgDepth = 24;
  const int status = readByFormat(ge, in);
  if (in->formatCode == kFmtNative && in->oldVersion) run->out.oldVersion = true;
  // Stored even when the read failed; prepareRaster starts the raster state's part numbers from
  // it.
  in->nextPartId = st->partCounter;
  if (status) return status;
  // A native document keeps its own page setup; only foreign drawings have the page fitted to
  // them.
  if (in->formatCode != kFmtNative) fitPageToDrawing(ge);
  // The writing steps find the page's things through paintList; a current page out of range leaves
  // it as the reader set it.
  if (ge->curPage >= 0 && ge->curPage < ge->pageCount) ge->paintList = &ge->pages[ge->curPage].group;
  return 0;
}
