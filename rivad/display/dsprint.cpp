// Printing. The job opens a private stream file, switches the instance to the
// device's scale and lets the expose pass draw one page at a time; the drawing
// records that the display makes while printing become path and text records of
// the stream here. Whatever the outcome the instance gets its screen back: view,
// zoom, scales, window state and page cache.
#include "dsprint.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "dsborder.h"
#include "dscache.h"
#include "dsgob.h"
#include "dsmain.h"
#include "errcodes.h"
#include "fmmain.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvprint.h"
#include "ofruntime.h"
#include "suitedirs.h"
#include "wpbead.h"
#include "wpfield.h"
#include "wpmerge.h"
#include "xlt.h"

namespace {

// Field flag bit: the field is evaluated again before every print.
constexpr uint8_t kRefreshBeforePrint = 1u << 4;

void setText(char* buffer, size_t size, const std::string& text) { std::snprintf(buffer, size, "%s", text.c_str()); }

// The stream of a failed start: closed when open, and its file removed.
void dropStream(WpPrintRequest* request) {
  if (request->streamPath.empty()) return;
  ::unlink(request->streamPath.c_str());
  if (SEhackfilename == request->streamPath.c_str()) SEhackfilename = nullptr;
  request->streamPath.clear();
}

bool streamOpenFor(const WPX* wp) { return wp->printing && TmAmSE && SEhackfilename; }

uint32_t cmykOf(WPX* wp, const char* color) {
  return color && *color ? WpPackedCMYKFromColorName(wp, color) : 0x000000FFu;
}

}  // namespace

const char* DsPrintMessage(WPX* wp) { return wp->display ? wp->display->printMessage : ""; }
const char* DsPrintMessageArg(WPX* wp) { return wp->display ? wp->display->printMessageArg : ""; }

int WpSetPrintDevice(WPX* wp, const char* printerType, const char*) {
  // One printer kind here: every type names the host's PostScript device.
  DsDisplay* d = DsState(wp);
  d->printDevice = kvPrintDevice();
  (void)printerType;
  return d->printDevice;
}

void WpPrintPrep(WPX* wp) {
  for (int b = 2; b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, b);
    if (!(f->fieldFlags & kRefreshBeforePrint)) continue;
    f->fieldFlags |= ED_FLD_OUTDATED;
    wp->fieldsNeedEval = true;
  }
}

namespace {

// Every field out of date, those WpPrintPrep marked and those the document was
// read with (a list's bullets and numbers), evaluated before the document is laid
// out for printing: what the idle pass would do before the next screen update,
// which a batch print never has.
void evaluatePreppedFields(WPX* wp) {
  if (!wp->fieldsNeedEval) return;
  for (int b = 2; b > 0 && b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, b);
    if (!(f->fieldFlags & ED_FLD_OUTDATED)) continue;
    f->fieldFlags &= uint8_t(~ED_FLD_OUTDATED);
    b = EdEvaluateField(wp, b);
  }
  wp->fieldsNeedEval = false;
}

void setScales(WPX* wp, int yDen, int yNum, int xDen, int xNum) {
  DsDisplay* d = DsState(wp);
  d->yScaleDen = yDen, d->yScaleNum = yNum, d->xScaleDen = xDen, d->xScaleNum = xNum;
  wp->dsXNum = xNum, wp->dsXDen = xDen, wp->dsYNum = yNum, wp->dsYDen = yDen;
}

}  // namespace

int WpPrintStart(WPX* wp, WpPrintRequest* request) {
  if (!request) return 1;
  DsDisplay* d = DsState(wp);
  d->printMessage[0] = d->printMessageArg[0] = 0;
  request->savedWindowState = d->windowState;
  request->savedYScaleDen = d->yScaleDen, request->savedYScaleNum = d->yScaleNum;
  request->savedXScaleDen = d->xScaleDen, request->savedXScaleNum = d->xScaleNum;
  request->savedDefDev = TmDefDev;
  request->savedPrintDevice = d->printDevice;
  WpPrintPrep(wp);
  evaluatePreppedFields(wp);
  FmFormatDoc(wp);
  DsSaveCache(wp);
  DsUnsetClip(wp);
  d->windowState = nullptr;
  WpSetPrintDevice(wp, request->deviceType.c_str(), request->deviceOption.c_str());

  const char* dir = UPbyCode(5308);
  if (!dir || !*dir) dir = RuveTempDir && *RuveTempDir ? RuveTempDir : nullptr;
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  const std::string templ = std::string(dir) + "/wp%%%%%%.se";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back(0);
  if (KvCreateTempfile(name.data()) != 0) {
    const int code = ErrnoErr();
    setText(d->printMessageArg, sizeof d->printMessageArg, dir);
    std::snprintf(d->printMessage, sizeof d->printMessage, "%s (%s)", XLT("Could not create print serializer temp file"),
                  templ.c_str());
    return code;
  }
  request->streamPath = name.data();
  if (const int status = SEinit(request->streamPath.c_str()); status != 0) {
    std::snprintf(d->printMessage, sizeof d->printMessage, "%s (%s)", XLT("Could not initialize print serializer"),
                  templ.c_str());
    dropStream(request);
    return status;
  }
  SEhackname = "Printer";
  SEhackfilename = request->streamPath.c_str();
  DsPrintCallHook = DsPrintCall;
  TmAmSE = 1;
  TmDefDev = d->printDevice;
  PFSetColordev(request->color);
  KvDevChars chars{};
  TmDchar(TmDefDev, &chars);
  setScales(wp, chars.scales[0], chars.scales[1], chars.scales[2], chars.scales[3]);
  wp->printing = true;
  return 0;
}

int WpPrintDoc(WPX* wp, WpPrintRequest* request) {
  if (!wp->printing || !request) return 1;
  DsDisplay* d = DsState(wp);
  const int winWidth = d->winWidth, winHeight = d->winHeight, viewLeft = d->viewLeft, viewTop = d->viewTop;
  const int zoomX = d->zoomX, zoomY = d->zoomY;
  const int lastPage = wp->numPages - 1;
  int first = 0, last = lastPage;
  if (!request->all) {
    first = std::min(std::max(request->firstPage - 1, 0), lastPage);
    last = std::min(std::max(request->lastPage - 1, 0), lastPage);
  }
  d->viewLeft = 0;
  d->zoomX = d->zoomY = 100;
  for (int p = first; p <= last && p >= 0; ++p) {
    FmPage& page = wp->pages[p];
    d->viewTop = int(double(page.y) * d->yScaleNum / d->yScaleDen);
    // Duplex 1 and 2 are the printer's two sides; anything else prints one-sided.
    const int duplex = page.duplex == 1 || page.duplex == 2 ? page.duplex : 0;
    se_newpage((page.flags & FM_PAGE_LANDSCAPE) ? 1 : 0, page.pageWidth, page.pageHeight,
               DsEffectiveLeftMarginInMilsForSE(wp, &page), 0, 0, 0, nullptr, nullptr, page.printSourceTray,
               page.printDestTray, duplex);
    d->winWidth = int(int64_t(page.pageWidth) * d->xScaleNum / d->xScaleDen);
    d->winHeight = int(double(page.pageHeight) * d->yScaleNum / d->yScaleDen);
    DsRedrawScreen(wp);
  }
  d->winWidth = winWidth, d->winHeight = winHeight, d->viewLeft = viewLeft, d->viewTop = viewTop;
  d->zoomX = zoomX, d->zoomY = zoomY;
  return 0;
}

int WpPrintEnd(WPX* wp, WpPrintRequest* request) {
  if (!wp->printing || !request) return 1;
  DsDisplay* d = DsState(wp);
  int status = SEterm();
  if (status != 0) {
    // The print stream could not be written whole (a full disk, the file-size
    // limit): the print file is named, with the reason and the stream.
    const int err = KvErrnoOfErr(status);
    std::snprintf(d->printMessage, sizeof d->printMessage, "%s: %s (%s)", request->outputFile.c_str(),
                  err > 0 ? std::strerror(err) : XLT("Could not write the print stream"), request->streamPath.c_str());
  }
  if (status == 0) {
    const char* path = wp->name ? wp->name : "";
    const char* slash = std::strrchr(path, '/');
    const bool landscape = wp->numPages > 0 && (wp->pages[0].flags & FM_PAGE_LANDSCAPE);
    status = KvPrintFinish2(request->outputFile.c_str(), request->copies, request->printer.c_str(),
                            request->banner, slash ? slash + 1 : path, d->jobTitle, 0, landscape ? 1 : 0,
                            uintptr_t(request->options), d->printMessageArg, d->printMessage);
  }
  WpResetPrintState(wp, request);
  return status;
}

void WpResetPrintState(WPX* wp, WpPrintRequest* request) {
  DsDisplay* d = DsState(wp);
  if (request) {
    // A stream still open (the job stopped before its end) is closed and removed.
    if (TmAmSE && SEhackfilename && SEhackfilename == request->streamPath.c_str()) SEunlink();
    dropStream(request);
    d->windowState = request->savedWindowState;
    request->savedWindowState = nullptr;
    if (request->savedXScaleDen > 0 && request->savedYScaleDen > 0)
      setScales(wp, request->savedYScaleDen, request->savedYScaleNum, request->savedXScaleDen,
                request->savedXScaleNum);
    TmDefDev = request->savedDefDev;
    d->printDevice = request->savedPrintDevice;
  }
  TmAmSE = 0;
  wp->printing = false;
  DsRestoreCache(wp);
}

int16_t WpPrint(WPX* wp, WpPrintRequest* request) {
  if (!request) return 1;
  int status = WpPrintStart(wp, request);
  if (status == 0) {
    status = request->mergeSource.empty() ? WpPrintDoc(wp, request) : WpMergePrint(wp, request);
    // A merge that stopped at a record's error still hands over the copies it
    // printed, and reports the error.
    if (status != 0 && !request->mergeSource.empty() && wp->printing && wp->errorText[0]) {
      WpPrintEnd(wp, request);
      return int16_t(status);
    }
    if (status == 0) {
      status = WpPrintEnd(wp, request);
      if (!request->mergeSource.empty() && wp->remoteClient) DsTossCache(wp);
      return int16_t(status);
    }
  }
  WpResetPrintState(wp, request);
  return int16_t(status);
}

int DsEffectiveLeftMarginInMilsForSE(WPX* wp, FmPage* fmPage) {
  FmPage* page = DsPageFromFmPage(wp, fmPage);
  if (!page) return 0;
  int least = INT_MAX;
  DsEachGobOfPage(page, [&](FmGob& g) {
    if (g.kind == FM_FRAME_ANCH) return false;
    int x, y, w, h;
    DsGetGobClearArea(wp, &g, &x, &y, &w, &h);
    if (x < least) least = g.x;
    return false;
  });
  if (least == INT_MAX || least < 0) return 0;
  return DsPixToMilsX(wp, least);
}

bool DsPrintCall(WPX* wp, const DsDrawCall& c) {
  if (!wp || !streamOpenFor(wp)) return false;
  switch (c.kind) {
    case DS_PRINT_LINE:
      KvPrintLine(nullptr, c.x1, c.y1, c.x2, c.y2, std::max(c.width, 1), 0, cmykOf(wp, c.color));
      return true;
    case DS_IMG_TEXT:
    case DS_IMG_SCALED_TEXT: {
      const WpTextAttrs& a = c.attrs;
      const int size = (a.size > 0 ? a.size : 12) * 10000;
      const int sx = c.hscale > 0 && c.vscale > 0 ? c.hscale * 100 : 10000;
      const int sy = c.hscale > 0 && c.vscale > 0 ? c.vscale * 100 : 10000;
      char* err = KvPrintText(nullptr, c.text.c_str(), c.x1, c.y1, a.face ? a.face : "Times", size, sx, sy,
                              (a.textFlags & WP_TF_BOLD) ? 1 : 0, (a.textFlags & WP_TF_ITALIC) ? 1 : 0,
                              cmykOf(wp, a.color), 0, 0, nullptr);
      if (err) std::free(err);
      return true;
    }
    case DS_CLEAR_AREA: {
      // A shading: the window pixels' rectangle filled in the shading's pattern.
      const int x0 = DsPixToMilsX(wp, c.x1), y0 = DsPixToMilsY(wp, c.y1);
      const int x1 = DsPixToMilsX(wp, c.x2 + 1), y1 = DsPixToMilsY(wp, c.y2 + 1);
      KvPrintFill(nullptr, x0, y0, x1, y1, DsFillTypeForTm(wp, c.width), DsFillPatternForTm(wp, c.width),
                  cmykOf(wp, c.color), true, c.color2 && *c.color2 ? cmykOf(wp, c.color2) : 0, c.color2 && *c.color2,
                  nullptr);
      return true;
    }
    default:
      return true;  // screen-only marks leave nothing on paper
  }
}
