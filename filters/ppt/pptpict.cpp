// Pictures of shapes: the picture store names each picture by its identifier,
// the pictures stream holds its bytes, and the picture readers make the image on
// the page in the shape's rectangle. A picture is read once; later shapes that use
// it get copies.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cvtprim.h"
#include "escher.h"
#include "imgbmp.h"
#include "imgjpeg.h"
#include "imgpng.h"
#include "imgread.h"
#include "kvbytes.h"
#include "mfemf.h"
#include "mfwmf.h"
#include "pptstate.h"
#include "xlt.h"

namespace {

// Blip record types and the instance that says a record has one identifier.
struct BlipKind {
  uint32_t type, singleInstance;
  const char* name;
};
constexpr BlipKind kBlipKinds[] = {
    {61466, 0x3D4, "EMF"}, {61467, 0x216, "WMF"}, {61468, 0, "PICT"},
    {61469, 0x46A, "JPEG"}, {61470, 0x6E0, "PNG"}, {61471, 0x7A8, "Bitmap"},
};
// A stated inflated size above this is not believed.
constexpr uint32_t kMaxInflated = 256u << 20;

const BlipKind* kindOf(uint32_t type) {
  for (const BlipKind& k : kBlipKinds)
    if (k.type == type) return &k;
  return nullptr;
}

// The offset of a signature within [from, length) of a body, or -1.
int find(const char* body, int length, int from, const char* signature, int n) {
  if (from < 0) return -1;
  for (int i = from; i + n <= length; ++i)
    if (std::memcmp(body + i, signature, size_t(n)) == 0) return i;
  return -1;
}

std::string pageText(GE* ge) {
  char text[48];
  std::snprintf(text, sizeof text, "Slide %d", ge->curPage + 1);
  return text;
}

std::string formatted(const char* format, const std::string& argument) {
  std::string out = XLT(format);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

void logLine(const std::string& line) {
  if (ppt->OleLogString) ppt->OleLogString(line.c_str());
}

// The picture rectangle the readers fill: the shape's anchor (the readers add
// the page origin).
void setPictureRect(CvtState* st) {
  const Extent& a = st->escher.anchor;
  const int32_t r[4] = {a.left, a.top, a.right, a.bottom};
  std::copy(r, r + 4, st->picRect);
}

// The picture of a store entry read from its record; 0 when an image was made.
int convertBlip(GE* ge, CvtState* st, const PptBlipStoreEntry& e, int place) {
  for (pptAtom* a : ppt->pictureRecords) {
    if (!a || !a->header || !a->data) continue;
    const BlipKind* kind = kindOf(a->header->recType);
    if (!kind) continue;
    const uint32_t instance = a->header->recInstance / 16;
    const int pos = instance != kind->singleInstance ? 16 : 0;
    if (a->length < pos + 16 || std::memcmp(a->data + pos, e.uid, 16) != 0) continue;
    const PptBlipData d = pptBlipData(a->header->recType, instance, a->data, a->length);
    if (d.unknownCompression) pptReportError(0, XLT("Unknown Compression Scheme Found."));
    if (d.offset < 0) return 1;
    const std::string page = pageText(ge);
    logLine(formatted((std::string("Reading ") + kind->name + " picture information on %s").c_str(), page));
    const auto* bytes = reinterpret_cast<const uint8_t*>(a->data + d.offset);
    thing* before = st->curPart;
    int result = 1;
    setPictureRect(st);
    switch (kind->type) {
      case 61466: result = emfReadForEscher(ge, st, bytes, d.length, d.inputSize, place); break;
      case 61467: result = wmfReadForEscher(ge, st, bytes, d.length, d.compressed, d.inputSize, place); break;
      case 61469: result = jpegReadForEscher(ge, st, bytes, d.length, place); break;
      case 61470: result = pngReadForEscher(ge, st, bytes, d.length, place); break;
      case 61471: result = bmpReadForEscher(ge, st, bytes, d.length, place); break;
      default: break;
    }
    if (result != 0) {
      pptReportError(0, formatted((std::string("Problem reading ") + kind->name + " picture on %s").c_str(), page).c_str());
      return result;
    }
    if (st->curPart == before) return 1;
    st->escher.lastShape = st->curPart;
    return 0;
  }
  return 1;
}

PptBlipStoreEntry* validEntry(int blip) {
  if (blip < 1 || size_t(blip) > ppt->blipStore.size()) return nullptr;
  PptBlipStoreEntry& e = ppt->blipStore[size_t(blip - 1)];
  return e.refCount ? &e : nullptr;
}

}  // namespace

int32_t ppt_convert_xcoord95(int32_t v) { return int32_t(int64_t(v) * 1000 / 576) + 5000; }
int32_t ppt_convert_ycoord95(int32_t v) { return int32_t(int64_t(v) * 1000 / 576) + 3750; }

void doPictReferenceAtom(GE* ge, CvtState* st, const Extent& rect, const std::vector<char>& metafile) {
  if (ppt->scratch.placeholderId == 21 || metafile.empty() || !ge->paintList) return;
  const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
  std::copy(r, r + 4, st->picRect);
  const auto* bytes = reinterpret_cast<const uint8_t*>(metafile.data());
  const int n = int(metafile.size());
  if (wmfReadForEscher(ge, st, bytes, n, 0, n, 1) != 0)
    pptReportError(0, formatted("Problem reading WMF picture on %s", pageText(ge)).c_str());
}

PptBlipData pptBlipData(uint32_t type, uint32_t instance, const char* body, int length) {
  PptBlipData d;
  const BlipKind* kind = kindOf(type);
  if (!kind) return d;
  const int pos = instance != kind->singleInstance ? 16 : 0;
  switch (type) {
    case 61466:
    case 61467: {
      // The metafile header: inflated size, bounds, size, stored size,
      // compression and filter.
      if (length < pos + 50) return d;
      const KvByteReader in(body, size_t(length));
      const uint32_t inflated = in.le32At(size_t(pos) + 16);
      const uint8_t compression = in.u8At(size_t(pos) + 48);
      if (inflated > kMaxInflated) return d;
      if (type == 61467) {
        if (compression != 0 && compression != 0xFE) {
          d.unknownCompression = true;
          return d;
        }
        d.compressed = compression == 0;
      }
      d.inputSize = int(inflated);
      d.offset = pos + 50;
      break;
    }
    case 61469: {
      const int at = find(body, length, pos + 16, "JFIF", 4);
      if (at < 6) return d;
      d.offset = at - 6;
      break;
    }
    case 61470:
      d.offset = find(body, length, pos + 17, "\x89PNG\r\n\x1a\n", 8);
      break;
    case 61471:
      if (length > pos + 17) d.offset = pos + 17;
      break;
    default:
      return d;
  }
  if (d.offset >= 0) d.length = length - d.offset;
  return d;
}

void doDRAWBSE(GE* ge, CvtState* st, const PptBlipStoreEntry& entry) {
  ppt->blipStore.push_back(entry);
  escher_add_bse(ge, st, int32_t(ppt->blipStore.size()));
}

void pptReadBlip(GE* ge, CvtState* st, int blip) {
  PptBlipStoreEntry* e = validEntry(blip);
  if (!e) {
    pptReportError(0, formatted("Detected invalid picture reference on %s", pageText(ge)).c_str());
    return;
  }
  if (e->converted) {
    // A picture met before: a copy placed in this shape's rectangle.
    thing* copy = tCopy(ge, e->converted, 1, 0, 0, 0);
    if (!copy) return;
    setPictureRect(st);
    imgPlacePicture(ge, st, copy);
    if (!cvtAddToPaintList(ge, copy, -1)) {
      disposeThing(ge, copy, 1);
      return;
    }
    st->curPart = copy;
    st->escher.lastShape = copy;
    escher_frame_placed_picture(ge, st, copy);
    return;
  }
  if (convertBlip(ge, st, *e, 1) != 0) return;
  // The copy kept for the picture's next shape is whole: each shape crops its own.
  if (e->refCount > 1 && st->escher.lastShape) e->converted = tCopy(ge, st->escher.lastShape, 1, 0, 0, 0);
  escher_frame_placed_picture(ge, st, st->escher.lastShape);
}

int pptReadFillBlip(GE* ge, CvtState* st, int blip) {
  PptBlipStoreEntry* e = validEntry(blip);
  if (!e) {
    pptReportError(0, formatted("Detected invalid fill reference on %s", pageText(ge)).c_str());
    return -1;
  }
  if (convertBlip(ge, st, *e, 0) != 0) return -1;
  return escher_convert_blip_to_fill(ge, st, blip);
}
