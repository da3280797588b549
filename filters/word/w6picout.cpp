/*
 * Converts pictures and embedded objects of a Word document and places them in the output as inset
 * fields. A picture's bytes pass through readBlip into a temporary W6Conversion, W8WriteGraphics
 * turns the drawing into document bytes, and W6InsertConvertedPicture adds the field's beads.
 * Embedded objects are converted by the OLE filter into a temporary file, whose bytes
 * W6ConvertObject reads. The data itself waits in g->pictures, g->documents or g->spreadsheets
 * under a generated name that the field also carries, until OutPictures, OutRivad and
 * OutSpreadSheet write the object beads and empty those lists.
 */
#include "w6picout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cvtpage.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "imgbmp.h"
#include "imgjpeg.h"
#include "imgpng.h"
#include "kgwrite.h"
#include "mfemf.h"
#include "mfwmf.h"
#include "oleaccess.h"
#include "w6attr.h"
#include "w6global.h"
#include "w6pic.h"
#include "w6write.h"
#include "wpbead.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

// The shape in which the host's hook is called: it answers by writing to the integer it is given.
typedef void (*UnknownObjectFunc)(int* action);

// Hands the data to the reader of its kind and returns that reader's result, where W8ConvertBlip
// takes 0 as success; an unknown kind gives -1. The uncompressed size matters only for metafiles,
// and place is nonzero when the picture is to go into st->picRect.
int readBlip(GE* ge, CvtState* st, const uint8_t* data, int length, uint32_t kind, uint32_t uncompressedSize,
             bool compressed, int place) {
  switch (kind) {
    case kBlipEmf: return emfReadForEscher(ge, st, data, length, static_cast<int>(uncompressedSize), place);
    case kBlipWmf:
      return wmfReadForEscher(ge, st, data, length, compressed ? 1 : 0, static_cast<int>(uncompressedSize), place);
    case kBlipJpeg: return jpegReadForEscher(ge, st, data, length, place);
    case kBlipPng: return pngReadForEscher(ge, st, data, length, place);
    case kBlipDib: return bmpReadForEscher(ge, st, data, length, place);
    default: return -1;
  }
}

}  // namespace

W6Conversion::W6Conversion() {
  mlInit(&ge, st.get());
  ResetGEstate(&ge);
}

W6Conversion::~W6Conversion() {
  mlFreeDocument(&ge);
  // The last output buffer still belongs to the state, so it is released here and the pointer
  // cleared before the state itself is cleaned up.
  gfree(&ge, st->outStart);
  st->outStart = nullptr;
  mlCleanupCvt(&ge, st.get());
}

// Counts the items at the top level of the paint list, 0 when there is no list. W8ConvertBlip uses
// it to notice a reader that reported success but drew nothing.
int W6Conversion::objects() const {
  return ge.paintList && ge.paintList->data ? static_cast<const GroupData*>(ge.paintList->data)->count : 0;
}

// Draws into the caller's own document instead of a temporary one. Placement is always requested,
// so st->picRect must be set before the call. The length limit keeps the cast to int from
// overflowing.
int W8DrawBlip(GE* ge, CvtState* st, const uint8_t* data, size_t length, const W8Blip& blip) {
  if (!data || !length || length > 0x7FFFFFFF) return -1;
  return readBlip(ge, st, data, static_cast<int>(length), blip.kind, blip.uncompressedSize, blip.compressed, 1);
}

// Needs a paint list, since its extent is read without a check. False can also mean that the
// drawing has no width or height; callers rely on both being positive on success, because
// W6InsertConvertedPicture divides by them.
bool W8WriteGraphics(GE* ge, CvtState* st, W6ConvertedPicture* out) {
  calcExtents(ge, ge->paintList);
  const Extent& e = ge->paintList->extent;
  cvtInitAttrs(ge, &st->curAttrs);
  // Output of an earlier write on the same state is released before the new one starts.
  gfree(ge, st->outStart);
  st->outStart = nullptr;
  uint8_t* buffer = nullptr;
  int n = -1;
  const int rc = grWrite(ge, st, &buffer, &n);
  // The bytes are copied, so the result does not depend on who owns the buffer.
  if (rc == 0 && buffer && n > 0) out->document.assign(buffer, buffer + n);
  // The output buffer is the state's until the state lets it go.
  if (buffer != st->outStart) gfree(ge, buffer);
  if (rc != 0 || out->document.empty()) return false;
  out->width = e.right - e.left;
  out->height = e.bottom - e.top;
  return out->width > 0 && out->height > 0;
}

namespace {

const char* statusText(uint32_t kind) {
  switch (kind) {
    case kBlipEmf: return "Formatting Enhanced Meta File Image";
    case kBlipWmf: return "Formatting Windows Meta File Image";
    case kBlipJpeg: return "Formatting JPEG Image";
    case kBlipPng: return "Formatting PNG Image";
    case kBlipDib: return "Formatting DIB Image";
    default: return nullptr;
  }
}

}  // namespace

// Runs a whole conversion in a document of its own, which is torn down on every return path by the
// destructor of c. The page is appended first so that the reader has somewhere to draw.
bool W8ConvertBlip(const uint8_t* data, size_t length, uint32_t kind, uint32_t uncompressedSize, bool compressed,
                   int32_t width, int32_t height, W6ConvertedPicture* out) {
  if (!data || !length || length > 0x7FFFFFFF) return false;
  W6Conversion c;
  if (!cvtAppendPage(&c.ge, c.st.get(), &c.ge.defAttr)) return false;
  // Without a positive width and height no rectangle is set, and the reader is told not to place
  // the picture.
  const int place = width > 0 && height > 0;
  if (place) {
    c.st->picRect[0] = 0;
    c.st->picRect[1] = 0;
    c.st->picRect[2] = width;
    c.st->picRect[3] = height;
  }
  if (readBlip(&c.ge, c.st.get(), data, static_cast<int>(length), kind, uncompressedSize, compressed, place) != 0 ||
      !c.objects())
    return false;
  return W8WriteGraphics(&c.ge, c.st.get(), out);
}

bool W8ConvertStorePicture(const W8PicEntry& entry, W6ConvertedPicture* out) {
  const PIC& pic = entry.pic;
  // The length is compared with what remains after the offset, not added to it, so that large
  // values cannot wrap round the check.
  if (!entry.haveBlip || entry.blip.offset > pic.data.size() || entry.blip.length > pic.data.size() - entry.blip.offset)
    return false;
  // The picture is drawn at its own goal size; the bitmap scales it.
  return W8ConvertBlip(pic.data.data() + entry.blip.offset, entry.blip.length, entry.blip.kind,
                       entry.blip.uncompressedSize, entry.blip.compressed, W6Mils(pic.dxaGoal), W6Mils(pic.dyaGoal),
                       out);
}

// The size shown: mx and my are scales in thousandths of the goal size. With mx 500 and dxaGoal
// 2880 the width is 1440 twips before W6Mils converts it. The crop fields take no part.
void W6PictureGoal(const PIC& pic, int32_t* width, int32_t* height) {
  *width = W6Mils(static_cast<int32_t>(std::lround(pic.mx / 1000.0 * pic.dxaGoal)));
  *height = W6Mils(static_cast<int32_t>(std::lround(pic.my / 1000.0 * pic.dyaGoal)));
}

void InsertUnhandledMessage(FilterGlobal* g, const char* text) {
  // The message is shown by default. A registered hook may change the answer, and 2 suppresses the
  // text.
  int answer = 1;
  if (OFEXPORT_OleGetUnknownObject) reinterpret_cast<UnknownObjectFunc>(OFEXPORT_OleGetUnknownObject)(&answer);
  if (answer == 2) return;
  auto* b = static_cast<EdTextBead*>(AddBeadP(g, EDBeadAllocText(g->doc, text)));
  b->attrs->text.v.face = WpFontName(g->doc, "Swiss");
  // Each value is paired with its mask bit in the next line, which marks the attribute as set on
  // this bead.
  b->attrs->text.v.textFlags |= WP_TF_BOLD;
  b->attrs->text.textMask |= WP_TM_FACE | WP_TM_BOLD;
}

// Shows a picture of the Word 97 store: 1 when it was inserted, 0 when the placeholder message
// took its place. W6InsertPicture reports the same failure as -1.
int InsertPictureField(FilterGlobal* g, const W8PicEntry& entry) {
  g->pictureSeen = 1;
  const PIC& pic = entry.pic;
  int32_t w, h;
  W6PictureGoal(pic, &w, &h);
  W6ConvertedPicture converted;
  // An entry without a blip, or with an unknown kind, has no status text, so nothing is reported
  // for it; an entry without a blip then fails in the conversion below.
  if (const char* text = entry.haveBlip ? statusText(entry.blip.kind) : nullptr)
    W6ReportStatus(g->progress, 0, XLT(text));
  if (!W8ConvertStorePicture(entry, &converted)) {
    W6Log("Processed picture unsuccessfully.");
    InsertUnhandledMessage(g, "  - Unhandled Picture -   ");
    return 0;
  }
  W6Log("Processed picture successfully");
  W6InsertConvertedPicture(g, std::move(converted), w, h);
  return 1;
}

// Takes the converted picture by value so that its bytes can move into the stored object without a
// copy. The field's text, the bitmap bead and the object share the generated name, which is what
// ties them together. The beads must come in the order start, method text, split, bitmap, end.
void W6InsertConvertedPicture(FilterGlobal* g, W6ConvertedPicture converted, int32_t w, int32_t h) {
  WPX* wp = g->doc;
  W6InsetObject object;
  char name[64];
  WpGenerateNewObjectName(wp, name, sizeof name);
  object.name = name;
  object.kind = 2;
  object.docType = 201;
  // Only the bytes are moved out; the width and height stay valid and are used for the scale
  // below.
  object.data = std::move(converted.document);
  auto* f = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  f->fieldType = 7;
  f->block[1] = 201;
  f->block[2] = 2;
  f->inset.insetFlags = static_cast<uint8_t>((f->inset.insetFlags | 1u) & ~2u);
  AddBeadP(g, EDBeadAllocText(wp, (std::string("local_inset ") + name).c_str()));
  AddBeadType(g, ED_FIELD_SPLIT);
  auto* bm = static_cast<EdBitmapBead*>(AddBeadType(g, ED_BITMAP));
  bm->name = WpLinkName(wp, name);
  // The clip field of the bitmap's flags gets 0 inside a frame and 1 in running text.
  const int placement = g->frameDepth > 0 ? 0 : 1;
  bm->bitmapFlags = static_cast<uint8_t>((bm->bitmapFlags & ~(7u << ED_BM_CLIP_SHIFT)) | placement << ED_BM_CLIP_SHIFT |
                                         0x80u);
  bm->bitmapFlags2 = static_cast<uint8_t>((bm->bitmapFlags2 & ~0x0Eu) | 1u);
  // A missing goal size falls back to the drawn size, which makes the scale exactly 1. Otherwise a
  // drawing 2000 wide with a goal width of 1000 gets an xScale of 0.5.
  if (!w) w = converted.width;
  if (!h) h = converted.height;
  // The scale takes what the reader drew (a metafile keeps its own extent) to the
  // goal size times the picture's scale, which is the size shown.
  bm->xScale = static_cast<double>(w) / converted.width;
  bm->yScale = static_cast<double>(h) / converted.height;
  bm->originX = bm->originY = 0;
  bm->width = w;
  bm->height = h;
  AddBeadType(g, ED_FIELD_END);
  g->pictures.push_back(std::move(object));
}

int W6InsertPicture(FilterGlobal* g, uint32_t offset) {
  g->pictureSeen = 1;
  PIC pic;
  if (W6ReadPicHeader(g, offset, &pic) < 0) {
    InsertUnhandledMessage(g, "  - Unhandled Picture -   ");
    return -1;
  }
  // A linked file's name or an empty picture: nothing to show.
  if (pic.mm == 94 || pic.mm == 98) return 1;
  // Cannot wrap, as W6ReadPicHeader has refused a length below the header's, and the data is known
  // to fit the stream.
  const uint32_t length = static_cast<uint32_t>(pic.lcb) - pic.cbHeader;
  std::vector<uint8_t> data(length);
  WFSeek(g, static_cast<long>(offset + pic.cbHeader), SEEK_SET);
  if (length) WFRead(g, data.data(), length);
  int32_t w, h;
  W6PictureGoal(pic, &w, &h);
  W8Blip blip;
  // Only 99 is a bitmap; any other value that gets here is read as a Windows metafile.
  blip.kind = pic.mm == 99 ? kBlipDib : kBlipWmf;
  blip.uncompressedSize = length;
  W6ReportStatus(g->progress, 0, XLT(pic.mm == 99 ? "Formatting Bitmap Image" : "Formatting Windows MetaFile Image"));
  W6Log(pic.mm == 99 ? "Processing bitmap..." : "Processing metafile...");
  W6ConvertedPicture converted;
  // The data follows the header directly and is passed as uncompressed. The picture is drawn at
  // the unscaled goal size, while w and h carry the scaled one, so the picture's own scale ends up
  // in the bitmap bead. Empty data fails here and leads to the message.
  if (!W8ConvertBlip(data.data(), data.size(), blip.kind, length, false, W6Mils(pic.dxaGoal), W6Mils(pic.dyaGoal),
                     &converted)) {
    W6Log("Processed picture unsuccessfully");
    InsertUnhandledMessage(g, "  - Unhandled Picture -   ");
    return -1;
  }
  W6Log("Processed picture successfully");
  W6InsertConvertedPicture(g, std::move(converted), w, h);
  return 1;
}

namespace {

// One object bead for each inset of the list, newest first; their data goes.
void outObjects(FilterGlobal* g, std::vector<W6InsetObject>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto* o = static_cast<EdObjectBead*>(EDBeadAlloc(g->doc, ED_OBJECT));
    std::strncpy(o->name, it->name.c_str(), sizeof o->name - 1);
    o->docType = it->docType;
    o->appType = it->kind;
    o->dataLen = static_cast<uint32_t>(it->data.size());
    // The call sees only the bead, so dataLen must be set before it. It returns the bead to use
    // from here on, so the data is copied through the new pointer.
    o = edNormalizeObjectBeadSize(g->doc, o);
    std::memcpy(EdBeadData(o), it->data.data(), it->data.size());
    AddBeadP(g, o);
    // Swapping with an empty vector gives the memory back at once, so the list's copies do not all
    // stay alive while the beads are built.
    std::vector<uint8_t>().swap(it->data);
  }
  list.clear();
}

// The inset field of a converted document (docType 200) or spreadsheet (203) and
// its object, the file's bytes.
void outObjectField(FilterGlobal* g, std::vector<uint8_t> data, int docType) {
  WPX* wp = g->doc;
  W6InsetObject object;
  char name[64];
  WpGenerateNewObjectName(wp, name, sizeof name);
  object.name = name;
  object.kind = docType == 200 ? 1 : 3;
  object.docType = docType;
  object.data = std::move(data);
  auto* f = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  f->fieldType = 7;
  f->block[1] = docType;
  f->block[2] = object.kind;
  // Both low bits are set here, whereas a picture's field sets the first and clears the second. No
  // bitmap bead follows the split either.
  f->inset.insetFlags = static_cast<uint8_t>(f->inset.insetFlags | 3u);
  const std::string method = docType == 200 ? std::string("local_inset ") + name + " -picture"
                                            : std::string("local_inset ") + name + " -view OLE_VIEW -ssRange -picture";
  AddBeadP(g, EDBeadAllocText(wp, method.c_str()));
  AddBeadType(g, ED_FIELD_SPLIT);
  AddBeadType(g, ED_FIELD_END);
  (docType == 200 ? g->documents : g->spreadsheets).push_back(std::move(object));
}

}  // namespace

void OutPictures(FilterGlobal* g) { outObjects(g, g->pictures); }
void OutSpreadSheet(FilterGlobal* g) { outObjects(g, g->spreadsheets); }
void OutRivad(FilterGlobal* g) { outObjects(g, g->documents); }

// Returns the number of bytes read, or -1 for a null path, a file that cannot be opened, a read
// error or an empty file; *out is changed only on success.
long W6ReadTempFile(std::vector<uint8_t>* out, const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data.insert(data.end(), chunk, chunk + n);
  // A read of 0 bytes ends the loop at the end of the file and on an error alike, so the error
  // flag is checked, and before the file is closed.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed || data.empty()) return -1;
  *out = std::move(data);
  return static_cast<long>(out->size());
}

// Converts the object stored in ObjectPool under an underscore and its number, so 123 becomes
// "_123". Returns 0 when a field was added, the OLE filter's own code when that failed, and 1 when
// the result could not be used.
int W6ConvertObject(FilterGlobal* g, int32_t objectId, int kind, int) {
  char object[32];
  std::snprintf(object, sizeof object, "_%ld", static_cast<long>(objectId));
  char* path = nullptr;
  int got = 0;
  int result = OleFilterStorage(g->wordStream, "ObjectPool", object, &path, &got);
  std::vector<uint8_t> data;
  // A kind of 0 accepts whatever type the filter produced; otherwise the two must agree, so asking
  // for 203 and getting 200 fails.
  if (result == 0 && (kind ? kind : got) != got) result = 1;
  if (result == 0 && (got == 200 || got == 203) && W6ReadTempFile(&data, path) > 0)
    outObjectField(g, std::move(data), got);
  else if (result == 0)
    result = 1;
  // The host's temporary file goes whatever became of the conversion.
  if (path) {
    std::remove(path);
    // The path string belongs to this function after the call and is released with free,
    // separately from the file it names.
    std::free(path);
  }
  return result;
}
