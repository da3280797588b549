// Foreign pictures of insets: the embedded HEX text decoded into a temporary file of
// our own (created exclusively, mode 0600, removed on every path) or the linked file
// read as it is, into a document of its own; that document's drawing moved and
// scaled onto the inset, rendered to an image and drawn into the raster.
#include "inset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "amktemp.h"
#include "cvtpage.h"
#include "cvtutl2.h"
#include "cvtxform.h"
#include "errcodes.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "hexdoc.h"
#include "imgquant.h"
#include "imgraster.h"
#include "ofruntime.h"

namespace {

// A native drawing may hold insets of its own, and a link may name the drawing that
// holds it: pictures inside pictures stop at this depth.
constexpr int kMaxInsetNesting = 4;
// Raised by placeInsetPicture before it reads a file and lowered after its cleanup, so it counts
// the pictures open inside one another. A new return between the two steps would leave it too
// high, and later insets would be refused.
int insetNesting = 0;

constexpr int kNameTries = 26;

// The entry an inset refers to: its table (1 link, 2 embedded) and the record.
const Link* insetLink(GE* ge, const InsetData* in, int* kind) {
  *kind = (in->flags >> 6) & 7;
  // Bits 6 to 8 of the flags select the table: flags of 0x80 give kind 2, an embedded entry. The
  // index comes from the document, so it is checked against the count of that table before use.
  if (*kind == 1 && in->index >= 0 && in->index < ge->linkCount) return &ge->links[in->index];
  if (*kind == 2 && in->index >= 0 && in->index < ge->embedCount) return &ge->embeds[in->index].link;
  return nullptr;
}

// A write may take only part of the data, so the rest is offered again from where it stopped. An
// interrupted call is repeated, while a result of 0 counts as failure, which keeps the loop from
// spinning. A length of 0 succeeds without writing.
bool writeAll(int fd, const char* data, int length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, size_t(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= int(n);
  }
  return true;
}

// A new file of our own in the temporary directory holding the data; its name in
// name, or false (nothing left behind).
bool writeTemporary(const CvtState* raster, const char* data, int length, char (&name)[kGfxNameSize + 1]) {
  const char* dir = raster->tempDir && *raster->tempDir ? raster->tempDir : "/tmp";
  for (int i = 0; i < kNameTries; i++) {
    // The name is built afresh on each try, because Amktemp works on the buffer itself. Each
    // doubled percent sign prints one, so the pattern ends in digit%%%. A result that does not fit
    // is refused rather than used cut short.
    if (std::snprintf(name, sizeof name, "%s%sdigit%%%%%%", dir, DirSlash) >= int(sizeof name)) return false;
    if (!Amktemp(name)) return false;
    // With O_EXCL the call fails if the name exists, even as a symbolic link, so nobody else's
    // file is opened or overwritten.
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // made by another since the name was chosen
      return false;
    }
    const bool written = writeAll(fd, data, length);
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. Its own error counts too, as some file systems report a failed write only then.
    if (close(fd) != 0 || !written) {
      unlink(name);
      return false;
    }
    return true;
  }
  return false;
}

// The rendered picture laid over the inset's rectangle.
void fitImage(thing* image, const Extent& a) {
  auto* im = static_cast<ImageData*>(image->data);
  if (im && im->corners.pts && im->corners.npts >= 4) {
    // Clockwise from the top left, with the first corner repeated to close the outline. An image
    // with four points takes the first four, and one with fewer keeps its own.
    const Point corners[5] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom},
                              {a.left, a.top}};
    for (int i = 0; i < im->corners.npts && i < 5; i++) im->corners.pts[i] = corners[i];
  }
  image->extent = image->bounds = a;
}

}  // namespace

int insetFormatOfDocType(int docType) {
  switch (docType) {
    case 51: case 63: return kFmtXwd;
    case 52: return kFmtFax3;
    case 53: return kFmtEps;
    case 54: return kFmtHpgl;
    case 55: return kFmtXbm;
    case 56: return kFmtPcx;
    case 57: return kFmtSun;
    case 58: return kFmtMpt;
    case 59: return kFmtBmp;
    case 60: return kFmtCgm;
    case 61: return kFmtDxf;
    case 62: case 77: return kFmtFax4;
    case 64: case 65: return kFmtTiff;
    case 66: return kFmtGif;
    case 67: case 74: return kFmtPict;
    case 68: return kFmtTga;
    case 69: return kFmtIff;
    case 70: return kFmtImg;
    case 71: return kFmtPbm;
    case 72: return kFmtPgm;
    case 73: return kFmtPpm;
    case 75: return kFmtWmf;
    case 76: return kFmtWpg;
    case 78: return kFmtXpm;
    case 79: return kFmtRaw;
    case 80: return kFmtSgi;
    // Drawings in the native format can hold insets themselves, which is how placeInsetPicture
    // comes to be entered again from within its own call.
    case 82: case 83: case 201: return kFmtNative;
    case 84: return kFmtJpeg;
    case 87: return kFmtPng;
    case 88: return kFmtEmf;
    default: return -1;
  }
}

int readInsetPicture(GE* tmp, GfxState* tmpState, CvtState* raster, const char* path, int docType) {
  const int format = insetFormatOfDocType(docType);
  if (format < 0 || !path) return 1;
  if (std::snprintf(tmpState->fileName, sizeof tmpState->fileName, "%s", path) >= int(sizeof tmpState->fileName))
    return 1;
  // The document is initialised and given a page before the reader runs, and the format code and
  // directories are in place before gfxPrimeState is called.
  mlInit(tmp, &tmpState->cvt);
  ResetGEstate(tmp);
  if (!cvtAppendPage(tmp, &tmpState->cvt, &tmp->defAttr)) return kGfxNoMemory;
  tmpState->formatCode = format;
  tmpState->sysDir = raster->homeDir ? raster->homeDir : "";
  tmpState->tmpDir = raster->tempDir ? raster->tempDir : "";
  tmpState->langDir = raster->dataDir ? raster->dataDir : "";
  gfxPrimeState(tmp, tmpState);
  cvt_validate_res(&tmpState->cvt);
  return readByFormat(tmp, tmpState);
}

int placeInsetPicture(GE*, CvtState* raster, thing* inset, const char* path, int docType) {
  if (insetNesting >= kMaxInsetNesting) return 1;
  const Extent area = static_cast<InsetData*>(inset->data)->area;
  auto tmp = std::make_unique<GE>();
  auto st = std::make_unique<GfxState>();
  insetNesting++;
  int status = readInsetPicture(tmp.get(), st.get(), raster, path, docType);
  if (status == 0) {
    // The reader's success is replaced by 1 until an image has been made, so that an empty drawing
    // or a failed scan conversion is not reported as drawn.
    status = 1;
    thing* drawing = tmp->curPage >= 0 && tmp->curPage < tmp->pageCount ? &tmp->pages[tmp->curPage].group : nullptr;
    const auto* members = drawing ? static_cast<GroupData*>(drawing->data) : nullptr;
    if (members && members->count > 0) {
      calcExtents(tmp.get(), drawing);
      // The move is the difference of the top left corners: an area starting at 100 and a drawing
      // starting at 30 give a shift of 70. It needs the extent computed just before, which is then
      // computed again because the move has outdated it.
      shiftThing(tmp.get(), drawing, area.left - drawing->extent.left, area.top - drawing->extent.top);
      calcExtents(tmp.get(), drawing);
      cvtScaleObject(tmp.get(), &st->cvt, drawing, &area, 0);
      if (thing* image = digitizeDrawingObject(tmp.get(), raster, drawing, nullptr, 0)) {
        // Colours are reduced in the mode of the raster being drawn into, so this must be set
        // before image_24_to_8.
        st->cvt.quantMode = raster->quantMode;
        status = image_24_to_8(tmp.get(), &st->cvt, image, 0);
        if (status == 0) {
          fitImage(image, area);
          digitizeImage(tmp.get(), image, raster);
        }
        disposeThing(tmp.get(), image, 1);
      }
    }
  }
  mlCleanupCvt(tmp.get(), &st->cvt);
  mlFreeDocument(tmp.get());
  insetNesting--;
  return status;
}

int renderInsetPicture(GE* ge, thing* inset, CvtState* raster) {
  const auto* in = static_cast<InsetData*>(inset->data);
  int kind = 0;
  const Link* link = in ? insetLink(ge, in, &kind) : nullptr;
  // A type without a reader is turned away here, before any HEX text is decoded or a file written.
  // The result is 0 whatever happens, so a picture that cannot be shown does not stop the rest of
  // the drawing.
  if (!link || !link->name || insetFormatOfDocType(link->word) < 0) return 0;
  if (kind == 1) {
    placeInsetPicture(ge, raster, inset, link->name, link->word);
    return 0;
  }
  char* data = nullptr;
  int length = 0;
  if (HEXHexToBinBuffer(0, link->name, int(std::strlen(link->name)), &data, &length) != 0) return 0;
  char name[kGfxNameSize + 1];
  // On failure writeTemporary has already removed its file, so unlink is needed only after
  // success.
  if (writeTemporary(raster, data, length, name)) {
    placeInsetPicture(ge, raster, inset, name, link->word);
    unlink(name);
  }
  TaskFree(0, data);
  return 0;
}

int digitizeInset(GE* ge, thing* inset, CvtState* raster, int pass) {
  const auto* in = static_cast<InsetData*>(inset->data);
  if (!in) return 0;
  // The inset's own rectangle is its frame and the outline of its shadows.
  const Extent& a = in->area;
  Point corners[5] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom}, {a.left, a.top}};
  const path frame{5, 0, corners, nullptr};
  return digitizeFramedPart(ge, raster, inset, pass, &frame, renderInsetPicture);
}

void gfxInstallInsetDrawing() { digitizeInsetHook = digitizeInset; }

int KvDocTypeIsNative(int type) {
  switch (type) {
    case 0: case 35: case 150: case 200: case 201: case 203: case 204: case 205: case 206: case 207: case 211:
    case 212: case 213: case 215: case 217: case 218: return 1;
    default: return 0;
  }
}

int AFGetAccessInfo(const char* path, int* mode, int* group, int* other, int* exists) {
  struct stat sb {};
  *exists = path && stat(path, &sb) == 0;
  mode_t bits;
  if (*exists) {
    bits = sb.st_mode;
  } else {
    // The creation mask can be read only by setting it, so it is put back at once. A mask of 022
    // leaves 0755, which makes both group and other 1.
    const mode_t mask = umask(0);
    umask(mask);
    bits = mode_t(0777) & ~mask;
  }
  *group = (bits & S_IWGRP) ? 2 : (bits & S_IRGRP) ? 1 : 0;
  *other = (bits & S_IWOTH) ? 2 : (bits & S_IROTH) ? 1 : 0;
  if (*mode != 1) {
    if (!*exists) {
      *mode = 0;
      return 0;
    }
    *mode = access(path, W_OK) != 0 ? 1 : 0;
  }
  if (*mode != 1) return 0;
  // Preset for a null path, where access is not called and the code for a missing file is
  // returned. A failing access sets its own value.
  errno = ENOENT;
  return path && access(path, R_OK) == 0 ? 0 : ErrnoErr();
}
