// Sheet drawings made into graphics documents: the picture store gives one
// document per stored picture, and each drawing object the document of its
// shapes, drawn by the Office-drawing shape converter into one rectangle of a
// landscape page (the dump places and sizes the whole document on the sheet).
// Documents are written into memory.
#include "xlsdrawcvt.h"

#include <cstring>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "escher.h"
#include "gedoc.h"
#include "imgbmp.h"
#include "imgjpeg.h"
#include "imgpng.h"
#include "kvbytes.h"
#include "kgwrite.h"
#include "mfemf.h"
#include "mfwmf.h"
#include "xlsstate.h"

namespace {

// Every shape and every stored picture gets this same rectangle. A shape's own place on the sheet
// travels apart from it, in the client anchor.
constexpr Extent kPlacement{0, 0, 4000, 3000};

// The first position from `from` where the signature stands, within the body.
long Find(const uint8_t* body, size_t length, size_t from, const char* signature, size_t n, size_t lead = 0) {
  // The bound covers i + lead + n, so the compare stays inside the body and a short body gives -1.
  // The position returned lies lead bytes before the signature: with lead 6, JFIF found at 26
  // gives 20, where the JPEG stream begins.
  for (size_t i = from; i + lead + n <= length; ++i)
    if (std::memcmp(body + i + lead, signature, n) == 0) return long(i);
  return -1;
}

}  // namespace

// The document, conversion state and shape state live as long as the converter, so option records,
// anchors and pictures arriving in separate calls build on one another.
struct XlsDrawConverter::Impl {
  GE ge{};
  CvtState st{};
  EscherState es{};
  EscherOptRecord opt{};
  bool anchored = false;
  int32_t blips = 0;

  Impl() {
    ResetGEstate(&ge);
    // A landscape page, 11000 by 8500 mils, as the chart graphics have.
    GePrintInfo& p = ge.printInfo;
    p.flags |= 0x10;
    std::swap(p.paperWidth, p.paperHeight);
    p.pageWidth = p.paperWidth;
    p.pageHeight = p.paperHeight;
    mlInit(&ge, &st);
    mlKvColormap(&ge);
    // es points at its sibling opt and st at es, so an Impl must stay at the address where it was
    // built.
    es.opt = &opt;
    st.escher.state = &es;
  }
  ~Impl() {
    // Pending shape work is cleared while st still points at the shape state. The document goes
    // last because the frees before it are made through ge.
    escher_clear_pending(&ge, &st);
    st.escher.state = nullptr;
    gfree(&ge, es.shapes);
    for (int32_t i = 0; es.blips && i < es.blipCount; ++i) gfree(&ge, es.blips[i]);
    gfree(&ge, es.blips);
    gfree(&ge, st.outStart);
    st.outStart = nullptr;
    mlCleanupCvt(&ge, &st);
    mlFreeDocument(&ge);
  }
  // Drops the pages of the picture before, so that each stored picture's document holds its own
  // page alone.
  void freshPage() {
    if (ge.pageCount > 0) mlFreePages(&ge);
    cvtAppendPage(&ge, &st, &ge.defAttr);
  }
  bool write(std::string* out) {
    // An entry that drew nothing still gives a document, with one empty page.
    if (ge.pageCount == 0) cvtAppendPage(&ge, &st, &ge.defAttr);
    ge.curPage = 0;
    gfree(&ge, st.outStart);
    st.outStart = nullptr;
    uint8_t* text = nullptr;
    int n = 0;
    // On failure out is left as it was; StoredPictureEnd clears its own copy.
    if (grWrite(&ge, &st, &text, &n) != 0 || !text || n <= 0) return false;
    out->assign(reinterpret_cast<const char*>(text), size_t(n));
    return true;
  }
};

XlsDrawConverter::XlsDrawConverter() : impl(new Impl) {}
XlsDrawConverter::~XlsDrawConverter() { delete impl; }

// Options, type and anchor belong to one shape, so each shape container starts with none left from
// the shape before it. bufNumber is not reset here.
void XlsDrawConverter::StartContainer(uint32_t type) {
  if (type != 0xF004) return;
  impl->opt = EscherOptRecord{};
  impl->es.shapeType = 0;
  impl->anchored = false;
}

// Drawing waits for the end of the container because type, options and anchor come as separate
// records inside it. A shape that had no anchor is not drawn.
void XlsDrawConverter::EndContainer(uint32_t type) {
  if (type != 0xF004) return;
  Impl& d = *impl;
  if (d.ge.pageCount == 0) cvtAppendPage(&d.ge, &d.st, &d.ge.defAttr);
  if (d.anchored) {
    Extent rect = kPlacement;
    d.st.escher.flags |= kEscShapePending;
    pptAddPaintObject(&d.ge, &d.st, d.es.shapeType, &rect);
    d.st.escher.flags = uint8_t(d.st.escher.flags & ~kEscShapePending);
  }
  d.anchored = false;
}

void XlsDrawConverter::Sp(uint32_t shapeType, uint32_t shapeId, uint32_t flags) {
  impl->es.shapeType = int32_t(shapeType);
  impl->es.shapeId = int32_t(shapeId);
  impl->opt.flipBits = ((flags & 0x40) ? kFlipH : 0) | ((flags & 0x80) ? kFlipV : 0);
}

void XlsDrawConverter::Opt(uint32_t id, int32_t value, bool pictureId, bool complex) {
  if (id == 260) {
    // The picture's store number is kept for the caller and not passed to the option handling. A
    // later shape's value replaces an earlier one.
    bufNumber = value;
    return;
  }
  EscherProcessOPT(&impl->ge, &impl->st, int32_t(id), uint32_t(value), pictureId, complex);
}

void XlsDrawConverter::BlipName(const std::string& name) { escher_add_fill_name(&impl->ge, &impl->st, name.c_str()); }
void XlsDrawConverter::ChildAnchor() { impl->anchored = true; }
void XlsDrawConverter::ClientAnchor(const XlsDrawAnchor& a) {
  impl->anchored = true;
  XlsDrawingConverter::ClientAnchor(a);
}

// Entries count from 1, since 0 in bufNumber means no picture.
void XlsDrawConverter::Bse(const XlsBlipStoreEntry&) { escher_add_bse(&impl->ge, &impl->st, ++impl->blips); }

void XlsDrawConverter::StoredPictureBegin() { impl->freshPage(); }

void XlsDrawConverter::StoredPictureEnd() {
  std::string doc;
  // A failed write still adds an empty document, which keeps the positions in step: picture 3 is
  // documents[2].
  if (!impl->write(&doc)) doc.clear();
  documents.push_back(std::move(doc));
}

int XlsDrawConverter::ReadBlip(uint32_t type, const uint8_t* body, size_t length) {
  Impl& d = *impl;
  GE* ge = &d.ge;
  CvtState* st = &d.st;
  st->picRect[0] = kPlacement.left;
  st->picRect[1] = kPlacement.top;
  st->picRect[2] = kPlacement.right;
  st->picRect[3] = kPlacement.bottom;
  if (length > size_t(1) << 30) return 1;
  const int n = int(length);
  switch (type) {
    case 0xF01A:
    case 0xF01B: {
      // A metafile body starts with 50 bytes: a 16-byte id, then a header with the inflated size
      // at 16 and the compression at 48, where 0 means deflated and 0xFE stored as it is.
      if (n < 50) return 1;
      const KvByteReader header(body, length);
      const uint32_t inflated = header.le32At(16);
      const uint8_t compression = header.u8At(48);
      if (compression != 0 && compression != 0xFE) return 1;
      if (inflated > (256u << 20)) return 1;
      if (type == 0xF01B) return wmfReadForEscher(ge, st, body + 50, n - 50, compression == 0, int(inflated), 0);
      return emfReadForEscher(ge, st, body + 50, n - 50, int(inflated), 0);
    }
    case 0xF01D: {
      // The search starts at 16, behind the picture's id. The signature stands six bytes into the
      // JPEG stream, hence the lead.
      const long at = Find(body, length, 16, "JFIF", 4, 6);
      return at < 0 ? 1 : jpegReadForEscher(ge, st, body + at, n - int(at), 0);
    }
    case 0xF01E: {
      const long at = Find(body, length, 16, "\x89PNG\r\n\x1a\n", 8);
      return at < 0 ? 1 : pngReadForEscher(ge, st, body + at, n - int(at), 0);
    }
    case 0xF01F:
      return n <= 17 ? 1 : bmpReadForEscher(ge, st, body + 17, n - 17, 0);
    default:
      return 1;
  }
}

// The status is dropped: a picture that cannot be read leaves the page as it stands, and
// StoredPictureEnd still writes it.
void XlsDrawConverter::Blip(uint32_t type, const uint8_t* body, size_t length) { ReadBlip(type, body, length); }

bool XlsDrawConverter::WritePage(std::string* out) { return impl->write(out); }

void XlsEnableDrawings() {
  XlsChartReader = XLS_ChartToKvBG;
  XlsMakeDrawingConverter = []() -> std::unique_ptr<XlsDrawingConverter> { return std::make_unique<XlsDrawConverter>(); };
}
