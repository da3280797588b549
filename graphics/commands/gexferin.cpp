// Pasting what another window, the clipboard or a drop delivers: a native document
// merged into the page (centred on the view, or in its own place), plain text as
// text boxes of at most 80 characters a line or typed into the text being edited, and
// tables of text. Data that does not read pastes nothing and says so.
#include "gexfer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gecodec.h"
#include "gedoc.h"
#include "geoutline.h"
#include "gedoclinks.h"
#include "gedraw.h"
#include "geedit.h"
#include "gemarks.h"
#include "gemerge.h"
#include "cvtpage.h"
#include "gecreate.h"
#include "gepage.h"
#include "gesel.h"
#include "geshell.h"
#include "getemplate.h"
#include "geview.h"
#include "getextedit.h"
#include "grinset.h"
#include "kelbdata.h"
#include "kvgrhost.h"
#include "kvhostsvc.h"
#include "xlt.h"

namespace {

constexpr int kLine = 80;
// Non-zero answer of the paste functions when the page got nothing.
constexpr int kNothingPasted = 1;

bool inSorter(const GE* ge) { return ge->docKind == 2 && ge->presView == 3; }
bool inOutline(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }

void refused(GE* ge) {
  textMsg(ge, XLT("?tNothing was pasted: the data cannot be read"));
  doBeep(ge);
}

// The things appended to the page after the first `from` become the selection.
void markFrom(GE* ge, int from) {
  // Relies on pasted things being appended: the count taken before the paste is the index of the
  // first new one. Things already selected are skipped, so none is marked twice.
  const GroupData* g = geMembers(ge->paintList);
  for (int i = from; g && i < g->count; i++)
    if (thing* t = g->members[i]; t && !(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
}

int pageCount(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  return g ? g->count : 0;
}

// The attributes of pasted text: the current ones, or, when they carry no text size
// (a document read from a file may leave them so), the defaults that do.
const ThingAttr* textAttr(const GE* ge) {
  // The answer points into the document's own records and isn't a copy. When none of the three has
  // a size, the current attributes are used all the same.
  for (const ThingAttr* a : {&ge->curAttr, &ge->defAttr, &ge->sysAttr})
    if (a->w[TA_SIZE] > 0) return a;
  return &ge->curAttr;
}

// The point where pasted text starts: the text insertion point, else the view origin.
Point insertionPoint(const GE* ge) {
  // A cursor at exactly (0, 0) counts as no insertion point; one zero coordinate alone doesn't.
  if (ge->textCursor[0] || ge->textCursor[1]) return {ge->textCursor[0], ge->textCursor[1]};
  return {ge->viewX, ge->viewY};
}

}  // namespace

// The box is neither numbered nor on the page yet; the caller gives it an id and adds it to the
// list. Null for empty text or when no object could be made.
thing* asciiMakeTextBox(GE* ge, const char* text, int count, int32_t x, int32_t y, const void* attr) {
  if (!text || count <= 0) return nullptr;
  CvtState st{};
  // The rest of the state is zero, but these two scales have to be 1 or the text would be scaled
  // by nothing.
  st.textScale = st.vertFieldScale = 1;
  const auto* a = static_cast<const ThingAttr*>(attr);
  thing* t = CvtCreateTextObject(ge, &st, {x - ge->pageOriginX, y - ge->pageOriginY}, a ? a : &ge->curAttr, count, text,
                                 1, 0);
  // The creation point need not be the corner of the finished extents, so the box is moved by the
  // difference. A left edge at 103 for x = 100 is shifted by -3.
  if (t) shiftThing(ge, t, x - t->extent.left, y - t->extent.top);
  return t;
}

// Zero is refused first, so a request without a type can't match even if one of the atoms compared
// were zero.
int isa_valid_xin_type(GE*, intptr_t type) {
  return type && (type == KvXA_STRING || type == KvXA_GE_FILE || type == KvXA_GEGE_FILE || type == KvXA_GE_PAGE_FILE ||
                  type == KvXA_INSET || type == KvXA_KEL_TABLE);
}

// The received document belongs to this function, which frees it once its things are merged and
// its view origin is read. While a text is being edited the marks are neither taken down before
// nor set after.
int nativePaste(GE* ge, const std::string& bytes, int centre) {
  GE* doc = cvtForXferIn(ge, bytes);
  if (!doc) {
    refused(ge);
    return kNothingPasted;
  }
  if (!ge->activeText) noMarks(ge, 1, 1);
  // Has to be taken before the merge, as markFrom later selects everything from this index on.
  const int before = pageCount(ge);
  mergeGE(ge, doc, 0, 0, centre, 1, 0);  // marked below, unless a text takes it
  if (!centre) {
    // In its own place the page takes the writer's set-up and view origin.
    ge->viewX = doc->viewX, ge->viewY = doc->viewY;
  }
  // Without a shell there is no window and the drawing is skipped. With one, the page is drawn
  // first so that the handles marked next lie on top.
  if (ge->shell) doPicture(ge, 0);
  if (!ge->activeText) markFrom(ge, before);
  if (ge->shell) {
    loadColormapIntoRibbon(ge);
    gePokeDialogs(ge, 10211, nullptr);
    gePokeDialogs(ge, 10204, nullptr);
  }
  grFreeGraphic(doc);
  return 0;
}

// With a text being edited the bytes are typed into it; otherwise each line becomes a box below
// the last. The second way adds to the undo step the caller opened, so one must be open before the
// call, as doXferIn sees to.
int asciiPaste(GE* ge, const std::string& bytes) {
  const bool typing = ge->activeText != nullptr;
  if (typing)
    setUndo(ge, 4, 1);
  else
    noMarks(ge, 1, 1);
  const int before = pageCount(ge);
  const Point at = insertionPoint(ge);
  int32_t dy = 0;
  std::string line;
  // feed tells a real line end from a break at 80 characters. Typed text gets a return only for
  // the former, while boxes start anew for both: 200 characters without a newline make boxes of
  // 80, 80 and 40. An empty line makes no box and takes no height.
  auto finish = [&](bool feed) {
    if (typing) {
      // The step through uint8_t keeps bytes above 127 from being sign-extended into large
      // character codes.
      for (const char c : line) insertTextChar(ge, uint16_t(uint8_t(c)));
      if (feed) tInsertReturn(ge, 0);
    } else if (!line.empty()) {
      if (thing* box = asciiMakeTextBox(ge, line.data(), int(line.size()), at.x, at.y + dy, textAttr(ge))) {
        // A text that measured no height (no metrics for its font) still takes a line.
        const int32_t measured = box->extent.bottom - box->extent.top + 1;
        // A size word of 120000 gives 120000 * 1000 / 72 / 10000 = 166. The product is formed in
        // 64 bits, as it may not fit in 32.
        const int32_t line = int32_t(int64_t(textAttr(ge)->w[TA_SIZE]) * 1000 / 72 / 10000);
        dy += measured > 1 ? measured : std::max(line, int32_t(1));
        box->id = ge->nextThingId++;
        tAddToPaintList(ge, box, -1, 0);
        addThingToUndoList(ge, 1, nullptr);
        if (ge->shell) setSHOWN(ge, box);
      }
    }
    line.clear();
  };
  for (const char ch : bytes) {
    const auto c = uint8_t(ch);
    if (c == '\n') {
      finish(true);
      continue;
    }
    // Tabs, carriage returns and the codes 127 to 159 each become one blank, so a line ended by CR
    // and LF keeps a blank at its end. Bytes from 160 up pass unchanged.
    line += (c < 32 || (c >= 127 && c <= 159)) ? ' ' : char(c);
    // If a newline follows the 80th character, the line is already empty by then: typing adds just
    // the return, and no further box is made.
    if (line.size() == kLine) finish(false);
  }
  // The last line may come without a newline.
  if (!line.empty()) finish(false);
  if (!typing) {
    // The new boxes are drawn first, their handles over them.
    doPicture(ge, 0);
    markFrom(ge, before);
  }
  return 0;
}

int qdPaste(GE* ge, const std::string& bytes, int centre) {
  if (inOutline(ge)) return kNothingPasted;
  // The reader takes this copy over and frees it, so no path below does. The added zero isn't
  // counted in the length passed.
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!text) return kNothingPasted;
  std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = 0;
  KelData value = KV_NULL;
  // Unreadable text is reported by an exception; value is still null then and there is nothing to
  // release.
  try {
    value = KelReadDataFromBuffer(ge->pid, text, int(bytes.size()));  // frees the text
  } catch (const KelMacroError&) {
    refused(ge);
    return kNothingPasted;
  }
  const int result = ge_paste_qd(ge, centre, value);
  KvFreeData(value);
  if (result) refused(ge);
  return result;
}

namespace {

// A wrong type or an index out of range gives the null value, so the type tests of the callers
// fail instead of reading past the array. That is what lets grCreateInsetFromPaste look at element
// 0 before it has checked the size.
KelData elementOf(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
// The copy is allocated for the document and is independent of the array, which the caller frees.
// Null when the value is no string or the allocation fails.
char* copyOf(GE* ge, KelData v) {
  if (!KvIsString(v)) return nullptr;
  const char* text = KvStrPtrFromDataPtr(v);
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(gloc(ge, n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}
// A size of the array (tenths of a unit) as units, when the canvas holds it.
bool sizeOf(KelData v, int32_t* out) {
  if (!KvIsNumber(v)) return false;
  const double d = KvFloatFromDataPtr(v) * 10.0;
  // The limits apply after the factor of 10, so the array may hold 0.1 to 12800; 12.34 becomes
  // 123. A NaN fails the comparisons and is refused, and *out is left untouched on refusal.
  if (!(d >= 1 && d <= 128000)) return false;
  *out = int32_t(d + 0.5);
  return true;
}

}  // namespace

// Elements of the 13 used here: 0 the kind, 1 a word, 3 and 4 texts, 5 the inset's data, 6 and 7
// width and height, 8 to 10 flags, 11 the name, 12 a flag whose lowest bit marks an icon. The
// array stays the caller's; whatever is kept is copied.
int grCreateInsetFromPaste(KelData a, GE* ge) {
  const char* kind = KvIsString(elementOf(a, 0)) ? KvStrPtrFromDataPtr(elementOf(a, 0)) : "";
  const bool linked = std::strcmp(kind, "linked") == 0, embedded = std::strcmp(kind, "embedded") == 0;
  int32_t w = 0, h = 0;
  // Another client's description is checked whole before anything is made of it.
  if (!KvIsArray(a) || KvArraySize(a) != 13 || (!linked && !embedded) || !KvIsString(elementOf(a, 11)) ||
      !sizeOf(elementOf(a, 6), &w) || !sizeOf(elementOf(a, 7), &h) || !KvIsInt(elementOf(a, 1)))
    return kNothingPasted;
  // Both kinds are filled in through a Link: a linked inset's entry is one, an embedded inset's
  // entry contains one. The index is that of the entry just added at the end of its table.
  Link* l = nullptr;
  int index = 0;
  if (linked) {
    l = geGrowTable(ge, ge->links, ge->linkCount);
    index = ge->linkCount - 1;
    if (l) l->name = copyOf(ge, elementOf(a, 11));
  } else if (Embed* e = geGrowTable(ge, ge->embeds, ge->embedCount)) {
    index = ge->embedCount - 1;
    l = &e->link;
    l->name = copyOf(ge, elementOf(a, 11));
    // The length counts the closing zero: a name of 3 characters gives 4.
    e->words[1] = l->name ? int32_t(std::strlen(l->name) + 1) : 0;
  }
  if (!l || !l->name) return kNothingPasted;
  l->word = KvIntFromDataPtr(elementOf(a, 1));
  l->texts[1] = copyOf(ge, elementOf(a, 3));
  l->texts[0] = copyOf(ge, elementOf(a, 4));
  // A copy is needed because insetPaste frees the whole value after this returns.
  if (!KvIsNullWord(elementOf(a, 5))) l->insetData = reinterpret_cast<void*>(KvCopyData(elementOf(a, 5)));
  l->flags = KvIsInt(elementOf(a, 12)) && (KvIntFromDataPtr(elementOf(a, 12)) & 1) ? 1 : 0;
  const auto flag = [&](int i) { return KvIsInt(elementOf(a, i)) ? KvIntFromDataPtr(elementOf(a, i)) : 0; };
  // Element 8 gives bits 0 and 1, element 9 bit 2 and element 10 bit 3: the values 2, 1, 1 make 2
  // + 4 + 8 = 14. An element that is no integer counts as 0.
  const int32_t flags = (flag(8) & 3) | ((flag(9) & 1) << 2) | ((flag(10) & 1) << 3);
  // A shown inset takes the size its owner asks for; an icon, or an inset whose owner
  // gives none, the size it was copied at.
  if (!(l->flags & 1)) grOwnerInsetSize(ge, l, &w, &h);
  // Right and bottom belong to the area, hence the -1: a width of 500 at 0 ends at 499.
  const Extent area{ge->viewX, ge->viewY, ge->viewX + w - 1, ge->viewY + h - 1};
  thing* t = geNewInsetThing(ge, linked ? 1 : 2, index, flags, area);
  if (!t) return kNothingPasted;
  if (ge->shell) doPicture(ge, 0);
  if (!ge->activeText) markPart(ge, t, 1, 1);
  return 0;
}

int insetPaste(GE* ge, const std::string& bytes) {
  if (inOutline(ge)) return kNothingPasted;
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!text) return kNothingPasted;
  std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = 0;
  KelData value = KV_NULL;
  try {
    value = KelReadDataFromBuffer(ge->pid, text, int(bytes.size()));
  } catch (const KelMacroError&) {
    refused(ge);
    return kNothingPasted;
  }
  // Done only after the bytes have been read, so unreadable data leaves the selection as it was.
  if (!ge->activeText) noMarks(ge, 1, 1);
  const int result = grCreateInsetFromPaste(value, ge);
  KvFreeData(value);
  if (result) refused(ge);
  return result;
}

// A target of 0 means nothing was delivered and passes silently; a type that can't be pasted
// beeps. Both leave before the undo step is opened.
void doXferIn(GE* ge, KvXferRequest* request, int centre) {
  if (request->target == 0) return;
  if (!isa_valid_xin_type(ge, request->target)) {
    doBeep(ge);
    return;
  }
  setUndo(ge, 1, 1);
  gSetHourglass(ge);
  const intptr_t type = request->target;
  const std::string& bytes = request->file.data;
  // Slide data goes to slidePaste in any view, as that function falls back to nativePaste outside
  // the sorter; native documents go there only in the sorter. The last branch needs no test: of
  // the types let through above, only the inset remains.
  if (type == KvXA_GE_PAGE_FILE || (inSorter(ge) && (type == KvXA_GEGE_FILE || type == KvXA_GE_FILE)))
    slidePaste(ge, bytes, centre);
  else if (type == KvXA_GEGE_FILE || type == KvXA_GE_FILE)
    nativePaste(ge, bytes, centre);
  else if (type == KvXA_KEL_TABLE)
    qdPaste(ge, bytes, centre);
  else if (type == KvXA_STRING)
    asciiPaste(ge, bytes);
  else
    insetPaste(ge, bytes);
}

// When this window owns the selection, its own transfer file is read back; otherwise the host is
// asked for the first type it can deliver from a list of preferences, which differs between the
// outline, the sorter and the other views. Nothing happens without a window or a selection
// service.
void xPaster(GE* ge, intptr_t atom, int centre) {
  if (!ge->shell || KvSelectionInit() != 1) return;
  // The outline view pastes outline lines copied from an outline view.
  if (inOutline(ge)) {
    const int window = WindowIdFromShellWidget(ge->shell);
    const int bin = atom == KvXA_PRIMARY ? 0 : 1;
    KvFileObj stored;
    char name[1024];
    GE* received = nullptr;
    // The primary selection's file is written anew by subXfer, while the clipboard's was written
    // at the copy. A view mode other than 5 means the file holds no outline lines, so received
    // stays null and the paste ends in a beep.
    if (KvIAmSelectionOwner(bin, window)) {
      if ((bin != 0 || subXfer(ge, KvXA_PRIMARY)) && XferDoc.viewMode == 5 &&
          FSReadFileIntoFileObj(ge_name(name, sizeof name, atom), &stored) == 0)
        received = cvtForXferIn(ge, stored.data);
    } else {
      // Another program's: outline lines of another outline view, else plain text.
      const intptr_t prefs[] = {KvXA_GE_PAGE_FILE, KvXA_STRING};
      KvXferRequest request{};
      if (KvGetSelection(bin, window, prefs, int(sizeof prefs / sizeof prefs[0]), &request) == 0 && request.target) {
        if (request.target == KvXA_STRING) {
          const std::string& text = request.file.data;
          if (!gOutlinePasteString(ge, text.data(), text.size())) {
            textMsg(ge, XLT("?tNothing to paste."));
            doBeep(ge);
          }
          // Plain text is finished here; no document was read, so there is nothing to free.
          return;
        }
        received = cvtForXferIn(ge, request.file.data);
      }
    }
    if (!received || !gOutlinePaste(ge, received)) doBeep(ge);
    // The document is freed whether or not the outline took its lines.
    if (received) grFreeGraphic(received);
    return;
  }
  const int bin = atom == KvXA_PRIMARY ? 0 : 1;
  const int window = WindowIdFromShellWidget(ge->shell);
  gSetHourglass(ge);
  setUndo(ge, 1, 1);
  if (KvIAmSelectionOwner(bin, window)) {
    // The own primary selection is written as it is now before it is pasted.
    if (bin == 0 && !subXfer(ge, KvXA_PRIMARY)) return;
    char name[1024];
    KvFileObj stored;
    if (FSReadFileIntoFileObj(ge_name(name, sizeof name, atom), &stored) != 0) return;
    // Back on the page it came from the copy goes to the middle of the view; on
    // another page it keeps its place.
    if (inSorter(ge) || XferDoc.viewMode == 3)
      slidePaste(ge, stored.data, centre);
    else
      nativePaste(ge, stored.data, centre && (bin == 0 || XferDoc.pageIndex == ge->curPage));
  } else if (inSorter(ge)) {
    // The sorter asks for document types only; text, tables and insets have no place among the
    // slides.
    const intptr_t prefs[] = {KvXA_GE_PAGE_FILE, KvXA_GEGE_FILE, KvXA_GE_FILE};
    KvXferRequest request{};
    if (KvGetSelection(bin, window, prefs, int(sizeof prefs / sizeof prefs[0]), &request) != 0 || !request.target)
      return;
    doXferIn(ge, &request, centre ? 1 : 0);
  } else {
    // An inset is preferred to the document types, and plain text comes last, as it carries the
    // least.
    const intptr_t prefs[] = {KvXA_INSET, KvXA_GEGE_FILE, KvXA_GE_FILE, KvXA_KEL_TABLE, KvXA_STRING};
    KvXferRequest request{};
    if (KvGetSelection(bin, window, prefs, int(sizeof prefs / sizeof prefs[0]), &request) != 0 || !request.target)
      return;
    doXferIn(ge, &request, centre ? 1 : 0);
  }
  doPicture(ge, 0);
}

void selectionPaste(GE* ge) { xPaster(ge, KvXA_PRIMARY, 1); }

void xPaste(GE* ge) {
  KvSelectionInit();
  xPaster(ge, KvXA_CLIPBOARD, 1);
}

// Differs from xPaste in centre = 0: a native document keeps its place and the page takes over its
// view origin, so the scroll positions are set afresh afterwards.
void xImport(GE* ge) {
  KvSelectionInit();
  xPaster(ge, KvXA_CLIPBOARD, 0);
  countHidden(ge);
  // A scroll position can't be negative, so a view origin of -40 scrolls to 0.
  ge->scrollPosX = ge->viewX < 0 ? 0 : ge->viewX;
  ge->scrollPosY = ge->viewY < 0 ? 0 : ge->viewY;
}

namespace {

constexpr uint8_t kThingDeferredErase = 0x04;  // flags[1]: waiting to be erased

// A thing leaves the top-level list without being released.
bool detach(GE* ge, thing* t) {
  // The rest of the list keeps its order, with every later thing one index lower. The caller now
  // owns t; false means it wasn't on the top level and nothing changed.
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] == t) {
      for (int k = i; k + 1 < g->count; k++) g->members[k] = g->members[k + 1];
      g->count--;
      return true;
    }
  return false;
}

void refreshColours(GE* ge) {
  if (!ge->shell) return;
  loadColormapIntoRibbon(ge);
  setPalette(ge, 0);
  gePokeDialogs(ge, 10211, nullptr);
  gePokeDialogs(ge, 10204, nullptr);
}

}  // namespace

// The first match wins. index may be null and is written only when a placeholder is found.
thing* gePlaceholderByKey(GE* ge, int key, int* index) {
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (const TemplateData* td = gePlaceholder(g->members[i]); td && td->value == key) {
      if (index) *index = i;
      return g->members[i];
    }
  return nullptr;
}

Extent calculateTransform(GE*, const thing* placeholder, const thing* child) {
  const Extent& c = child->extent;
  const Extent& p = placeholder->extent;
  // Extents include both edges, hence the + 1, and the 64-bit sums can't overflow. An empty or
  // inverted child is returned as it is, which also avoids a division by zero.
  const int64_t cw = int64_t(c.right) - c.left + 1, ch = int64_t(c.bottom) - c.top + 1;
  const int64_t pw = int64_t(p.right) - p.left + 1, ph = int64_t(p.bottom) - p.top + 1;
  if (cw <= 0 || ch <= 0) return c;
  // The smaller ratio keeps the child's proportions.
  const double ratio = std::min(double(pw) / double(cw), double(ph) / double(ch));
  // A child of 200 by 100 in a placeholder of 100 by 100 has the ratios 0.5 and 1, so it becomes
  // 100 by 50. A child smaller than its placeholder is enlarged in the same way.
  const int64_t w = int64_t(double(cw) * ratio), h = int64_t(double(ch) * ratio);
  const int64_t cx = (int64_t(p.left) + p.right) / 2, cy = (int64_t(p.top) + p.bottom) / 2;
  return Extent{int32_t(cx - w / 2), int32_t(cy - h / 2), int32_t(cx - w / 2 + w - 1), int32_t(cy - h / 2 + h - 1)};
}

// Overwrites the part pointer without releasing what it held, so the caller has to dispose of the
// old content first, as xGFX and geFillPlaceholderWith do. Afterwards the child belongs to the
// placeholder and must not be on the page's list as well.
void tInsertToTemplate(GE* ge, thing* placeholder, thing* child) {
  TemplateData* td = gePlaceholder(placeholder);
  if (!td || !child) return;
  geScaleThingInto(ge, child, calculateTransform(ge, placeholder, child));
  hidePart(ge, placeholder);
  placeholder->flags[1] &= uint8_t(~kThingDeferredErase);
  child->flags[1] |= F1_TEMPLATED;
  td->part = child;
  // The extents are worked out anew only once the new part is in place, and before the placeholder
  // is drawn.
  calcExtents(ge, placeholder);
  child->flags[1] &= uint8_t(~kThingDeferredErase);
  if (ge->shell) {
    drawPart(ge, placeholder, 0);
    doPicture(ge, 0);
  }
}

// The source is only read: each thing is copied into ge before mergeThing adapts the copy. Null
// when the source has nothing to copy.
thing* createTemplateChild(GE* ge, GE* source) {
  GroupData* from = geMembers(source ? source->paintList : nullptr);
  thing* group = nullptr;
  for (int i = 0; from && i < from->count; i++) {
    const thing* t = from->members[i];
    if (const TemplateData* td = gePlaceholder(t)) t = td->part;  // a placeholder stands for its content
    if (!t) continue;
    thing* copy = tCopy(ge, t, 1, 0, 0, 0);
    if (!copy) continue;
    if (copy->flags[2] & F2_CHART_PART) copy->flags[2] &= uint8_t(~F2_CHART_PART);
    mergeThing(source, ge, copy);
    // The group is made with the first copy, so an empty source yields null and not an empty
    // group. If it can't be made, that copy belongs to nobody yet and is disposed of here.
    if (!group && !(group = makeThing(ge, GROUP, &ge->curAttr))) {
      disposeThing(ge, copy, 1);
      return nullptr;
    }
    tAddToGroup(ge, group, copy, -1);
  }
  if (group) {
    group->id = ge->nextThingId++;
    // Has to follow the last addition, since tInsertToTemplate scales the group by its extents.
    calcExtents(ge, group);
  }
  return group;
}

// The key counts only in a document of kind 2. If it names no placeholder there, nothing is
// pasted; without a key the source is merged into the current page. The source stays the caller's
// to free.
void xGFX(GE* ge, GE* source, int key) {
  if (!ge || !source) return;
  if (!ge->activeText) markPrim(ge, 0, 0);
  int index = 0;
  thing* placeholder = key && ge->docKind == 2 ? gePlaceholderByKey(ge, key, &index) : nullptr;
  if (key && ge->docKind == 2) {
    setUndo(ge, 4, 1);
    if (placeholder) {
      copyThingToUndoList(ge, index, placeholder);
      // The new child is built before the old content is given up, so a source with nothing in it
      // leaves the placeholder as it was.
      if (thing* child = createTemplateChild(ge, source)) {
        TemplateData* td = gePlaceholder(placeholder);
        // The pointer is cleared before the old part is released, so the placeholder never refers
        // to a released thing.
        disposeThing(ge, std::exchange(td->part, nullptr), 1);
        tInsertToTemplate(ge, placeholder, child);
      }
    }
  } else {
    setUndo(ge, 1, 1);
    mergeGE(ge, source, 0, 0, 0, 0, 0);
    markPrim(ge, 0, 0);
  }
  refreshColours(ge);
}

int geFillPlaceholderWith(GE* ge, int key, thing* t) {
  int index = 0;
  thing* placeholder = t ? gePlaceholderByKey(ge, key, &index) : nullptr;
  if (!placeholder || !detach(ge, t)) return 0;
  setUndo(ge, 4, 1);
  copyThingToUndoList(ge, index, placeholder);
  TemplateData* td = gePlaceholder(placeholder);
  disposeThing(ge, std::exchange(td->part, nullptr), 1);
  // The bit 0x08 is set while the child is inserted and then put back as it was, whether or not it
  // was set before. The drawing follows after that.
  const uint8_t deferred = ge->stateFlags & 0x08;
  ge->stateFlags |= 0x08;
  tInsertToTemplate(ge, placeholder, t);
  ge->stateFlags = uint8_t((ge->stateFlags & ~0x08) | deferred);
  if (ge->shell) {
    drawPart(ge, placeholder, 0);
    doPicture(ge, 0);
  }
  refreshColours(ge);
  return 1;
}

// The search runs from the end of the miniatures, so the last selected one decides. With none
// selected the answer is the last page, which is -1 in a document without pages.
int get_pindex_for_paste(GE* ge) {
  const GroupData* g = ge->viewList ? geMembers(&ge->viewList->group) : nullptr;
  for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
    const thing* m = g->members[i];
    if (m && m->kind == INSET && (m->flags[0] & F0_SELECTED)) return static_cast<const InsetData*>(m->data)->index;
  }
  return ge->pageCount - 1;
}

void slideMergeGE(GE* ge, GE* received) {
  if (!received || received->pageCount < 1) return;
  // Asked before markPrim, since the answer depends on which miniatures are selected. With b = -1
  // the slides go in at the front.
  const int b = std::clamp(get_pindex_for_paste(ge), -1, ge->pageCount - 1);
  markPrim(ge, 0, 0);
  const int root = ge->curPage;
  thing* const list = ge->paintList;
  setUndo(ge, 32, 1);
  const int n = received->pageCount;
  // Each received page goes in right after b, from the last: they end in their order.
  for (int i = n - 1; i >= 0; i--) {
    // With b = 2 and three received pages, pages 2, 1 and 0 go in at index 3 in turn, each pushing
    // the earlier ones up, and end as 3, 4 and 5 in the order 0, 1, 2. A failed insertion ends the
    // loop.
    if (gInsertPage(ge, b, 1, 0) != 0) break;
    ge->curPage = b + 1;
    ge->paintList = &ge->pages[b + 1].group;
    // The merge works from page to page, so both documents are pointed at the matching pair first.
    // ge gets its own page and list back after the loop; received is about to be freed by
    // slidePaste and isn't reset.
    received->curPage = i;
    received->paintList = &received->pages[i].group;
    grCopyLayoutInfo(received, &received->pages[i], ge, &ge->pages[b + 1]);
    mergeGE(ge, received, 0, 0, 0, 1, 1);
    grCreateTemplateMasters(ge, b + 1, 1, 1);
  }
  // A current page after the insertion point has moved up by the number of slides: with b = 2 and
  // n = 3, page 4 is now 7, while page 1 stays 1.
  ge->curPage = root <= b ? root : root + n;
  ge->paintList = list;
  // The page list is updated before the miniatures are selected, so that the loop below finds
  // those of the new slides.
  grUpdatePagelist(ge);
  // The pasted slides are the selected miniatures now.
  if (const GroupData* g = ge->viewList ? geMembers(&ge->viewList->group) : nullptr)
    for (int i = 0; i < g->count; i++)
      if (thing* m = g->members[i]; m && m->kind == INSET) {
        const int page = static_cast<const InsetData*>(m->data)->index;
        if (page > b && page <= b + n) m->flags[0] |= F0_SELECTED;
      }
  if (ge->shell) newScrollBars(ge, 1, 1);
}

int slidePaste(GE* ge, const std::string& bytes, int centre) {
  if (inOutline(ge)) return kNothingPasted;
  if (!inSorter(ge)) return nativePaste(ge, bytes, centre);
  // Read before anything else is touched: data that can't be read leaves the pages and their
  // selection as they were.
  GE* received = cvtForXferIn(ge, bytes);
  if (!received) {
    refused(ge);
    return kNothingPasted;
  }
  grRestorePageInfo(ge);
  slideMergeGE(ge, received);
  // The merge reads from this document up to its end, so it is freed only now.
  grFreeGraphic(received);
  if (ge->shell) drawScreen(ge);
  refreshColours(ge);
  return 0;
}
