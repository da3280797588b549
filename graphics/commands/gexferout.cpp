// The selection offered to other windows: registration with the host, the transfer
// document built from the selection, the transfer files of copy and cut, and the
// answers to requests of the primary selection (live) and the clipboard (from the
// files written last).
#include "gexfer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "cvt_text.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gecodec.h"
#include "gedoc.h"
#include "geoutline.h"
#include "gedraw.h"
#include "geedit.h"
#include "gemarks.h"
#include "gemerge.h"
#include "getemplate.h"
#include "gesel.h"
#include "genotice.h"
#include "gepage.h"
#include "geshell.h"
#include "getextedit.h"
#include "kvdatafile.h"
#include "kvgrhost.h"
#include "kvtext.h"

namespace {

// What was registered last for a document: the count and the text range, and whether
// the selection changed since.
struct Registered {
  // These defaults make the first geNeedToRegister call with something marked due, since a count
  // of 0 is taken as nothing offered yet.
  int32_t count = 0;
  int32_t start = 0, end = 0;
  // Set when a registration succeeds and dropped only with the whole entry in geExitClipboard.
  // Losing the primary selection leaves it set, so clipboard requests are still answered
  // afterwards.
  bool owned = false;
};
std::map<const GE*, Registered>& registered() {
  // Allocated once and never deleted, so the map stays usable while other statics are destroyed at
  // exit.
  static auto* m = new std::map<const GE*, Registered>;
  return *m;
}

// The document whose selection the transfer files of an atom hold.
std::map<intptr_t, const GE*>& writers() {
  static auto* m = new std::map<intptr_t, const GE*>;
  return *m;
}

bool inSorter(const GE* ge) { return ge->docKind == 2 && ge->presView == 3; }
bool inOutline(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }
bool isTextBox(const thing* t) { return t && (t->kind == TEXTBOX || t->kind == STXTBOX) && t->data; }

// The two ends of the selection can come in either order, so start and end are taken by value.
// With ends 9 and 4 the start is 4, the end 9, and the selected characters are 4 to 8: the end is
// exclusive.
int32_t textStart(const GE* ge) { return std::min(ge->textCursor[2], ge->textCursor[3]); }
int32_t textEnd(const GE* ge) { return std::max(ge->textCursor[2], ge->textCursor[3]); }
bool emptyTextSelection(const GE* ge) { return ge->activeText && textStart(ge) == textEnd(ge); }

int windowOf(GE* ge) { return WindowIdFromShellWidget(ge->shell); }

// The thing a selected top-level thing stands for: a placeholder's content, the one
// member of a group of one; null when that is absent.
thing* standIn(thing* t) {
  if (t && t->kind == TEMPLATE && t->data) return static_cast<TemplateData*>(t->data)->part;
  if (t && t->kind == GROUP) {
    const GroupData* g = geMembers(t);
    if (g && g->count == 1) return g->members[0];
  }
  // Any other thing stands for itself, including a group of two or more members and a placeholder
  // that has no data record.
  return t;
}

// The result holds the document's own things in paint order, not copies, so callers must not free
// them.
std::vector<thing*> selectedTop(GE* ge) {
  std::vector<thing*> out;
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (thing* t = g->members[i]; t && (t->flags[0] & F0_SELECTED) && !(t->flags[0] & F0_HIDDEN)) out.push_back(t);
  return out;
}

// The document's bytes in the native text form: 0 or the codec's error.
int writeDocument(GE* doc, std::string* bytes) {
  // The third argument picks the direction: 1 writes the document into rec, while cvtForXferIn
  // passes 0 to read one. The text buffer is released here once copied, and bytes is left alone
  // when the codec fails.
  GeFileRec rec{};
  const int result = GCthimble(doc, &rec, 1, 0, 0);
  if (result == 0 && rec.text) bytes->assign(rec.text, size_t(rec.textLen));
  gfree(doc, rec.text);
  return result;
}

bool readFile(const char* path, std::string* out) {
  KvFileObj obj;
  if (FSReadFileIntoFileObj(path, &obj) != 0) return false;
  *out = std::move(obj.data);
  return true;
}

// The text of the active text's selection, 8-bit.
std::string selectedText(GE* ge) {
  std::string out;
  Kvtext* k = &ge->textEdit;
  // Both ends are clamped to the text, so a stale cursor can't read past it: with length 5 and
  // ends 3 and 9, characters 3 and 4 are returned.
  const int32_t s = std::max(0, textStart(ge)), e = std::min(textEnd(ge), k->length);
  for (int32_t i = s; k->chars && i < e; i++) out += char(k->chars[i] & 0xFF);
  return out;
}

// The answer's bytes into the request, which is then complete.
int answerWith(KvXferRequest* request, const std::string& bytes) {
  // Returning 0 tells doXferOut that the request has been completed here, so that it isn't
  // completed a second time by a rejection.
  request->file.data = bytes;
  request->file.position = 0;
  KvDoneConvert(request);
  return 0;
}

}  // namespace

// The lines are joined without any separator, and children that aren't TEXT are skipped. A caller
// that needs line ends has to add them, as clipboardXferOut does for outline lines.
std::string geTextOfBox(const thing* box) {
  std::string out;
  if (!isTextBox(box)) return out;
  const auto* d = static_cast<const TextboxData*>(box->data);
  for (int l = 0; d->children && l < d->childCount; l++) {
    const thing* line = d->children[l];
    const auto* text = line && line->kind == TEXT ? static_cast<const TextData*>(line->data) : nullptr;
    for (int k = 0; text && text->chars && k < text->length; k++) out += char(text->chars[k] & 0xFF);
  }
  return out;
}

namespace {

// Another window took the primary selection: the selection here is given up, a
// text selection collapsed to its start with the cursor kept there.
void selectionLost(int, int clipboard, void* data) {
  auto* ge = static_cast<GE*>(data);
  const auto found = registered().find(ge);
  // Losing the clipboard changes nothing here, because its answers come from files and not from
  // the marks on screen.
  if (clipboard || found == registered().end() || !found->second.owned) return;
  geSelectionLost(ge);
}

}  // namespace

void geSelectionLost(GE* ge) {
  if (ge->activeText) {
    // Read before the cursor is moved, because it is derived from the cursor fields.
    const int32_t start = textStart(ge);
    geLiftHilite(ge);
    geSetCursorPos(ge, start, start);
    if (ge->shell) geDrawTextCursor(ge, &ge->textEdit, 1);
  } else {
    noMarks(ge, 1, 1);
  }
  GEnotifyOnNewMark(ge);
}

// A received document read from the bytes into a fresh record of the task: null when
// it does not read.
GE* cvtForXferIn(GE* ge, const std::string& bytes) {
  // The caller owns the returned record and must release it with grFreeGraphic. On failure it is
  // already released here.
  GE* fresh = grMainInit(ge->pid, 0, 0);
  if (!fresh) return nullptr;
  // The codec takes a writable pointer, so it works on a local copy that lives until the read is
  // done.
  std::string text = bytes;
  GeFileRec rec{};
  rec.text = text.data();
  rec.textLen = int32_t(text.size());
  // The size test comes first so that a length which doesn't fit textLen never reaches the codec.
  // A document without a readable paint list counts as a failure too.
  if (text.size() > 0x7fffffff || GCthimble(fresh, &rec, 0, 0, 0) != 0 || !geMembers(fresh->paintList)) {
    grFreeGraphic(fresh);
    return nullptr;
  }
  return fresh;
}

// Selection 0 is the primary selection and 1 the clipboard. The return value is the host's, or 0
// when nothing was registered.
int registerGEselection(GE* ge, int selection) {
  // A graphic without a window has nobody to answer for it once it is freed.
  if (!ge->shell || KvSelectionInit() != 1) return 0;
  // No count is passed along with the list, so a zero must remain after the last entry. At most
  // five of the six slots are filled: an inset plus the four general types. Adding a type means
  // enlarging the array.
  intptr_t types[6] = {};
  int n = 0;
  if (inSorter(ge)) {
    types[n++] = KvXA_GE_PAGE_FILE;
  } else if (inOutline(ge)) {
    types[n++] = KvXA_GE_PAGE_FILE;
    types[n++] = KvXA_STRING;
  } else {
    // The inset type is offered under the same condition that makes xferOut write an inset file
    // and isa_valid_xout_type accept the request. The three tests have to stay in step.
    if (ge->markCount == 1 && ge->markedInsets == 1) types[n++] = KvXA_INSET;
    types[n++] = KvXA_GEGE_FILE;
    types[n++] = KvXA_GE_FILE;
    types[n++] = KvXA_STRING;
    types[n++] = KvXA_LENGTH;
  }
  KvSetSelectionLostHandler(selectionLost);
  const int result = KvRegisterSelectionAndConverters(selection, windowOf(ge), types, doXferOut, ge);
  // Until this is set, doXferOut rejects every request for the document.
  if (result) registered()[ge].owned = true;
  return result;
}

// This is not a pure query: it stores the current state even when the answer is 0. If a text
// selection grows from 4–9 to 4–10 the first call says due, and a second call without further
// change does not. Between nonzero counts, a change shows only through the viewFlags bits.
int geNeedToRegister(GE* ge) {
  Registered& r = registered()[ge];
  const bool changed = ge->viewFlags & (kSomethingMarked | kSomethingUnmarked);
  const int due = ge->markCount != 0 && (changed || r.count == 0 || r.start != textStart(ge) || r.end != textEnd(ge));
  r.start = textStart(ge);
  r.end = textEnd(ge);
  r.count = ge->markCount;
  return due;
}

void GEnotifyOnNewMark(GE* ge) {
  const uint8_t flags = ge->viewFlags & (kSomethingMarked | kSomethingUnmarked);
  if (geNeedToRegister(ge)) registerGEselection(ge, 0);
  // The bits are cleared only now because geNeedToRegister reads them above. The dialogs below are
  // told from the saved copy.
  ge->viewFlags &= uint8_t(~(kSomethingMarked | kSomethingUnmarked));
  if ((flags & kSomethingMarked) && ge->markCount != 0)
    gePokeDialogs(ge, 10201, nullptr);
  else if ((flags & kSomethingUnmarked) && ge->markCount == 0)
    gePokeDialogs(ge, 10202, nullptr);
}

// The name depends on the directory and the atom alone, not on the document. Documents sharing a
// directory therefore overwrite each other's files, which is why writers() remembers who wrote
// last. For atom 7 the name ends in zzGExfer7.
char* ge_name(char* out, size_t size, intptr_t atom) {
  std::snprintf(out, size, "%s/zzGExfer%d", KvXferDirectory().c_str(), int(atom));
  return out;
}

char* ins_name(char* out, size_t size, intptr_t atom) {
  std::snprintf(out, size, "%s/zzGEINSxfer%d", KvXferDirectory().c_str(), int(atom));
  return out;
}

int createGEFromMarked(GE* ge, GE* xfer) {
  // Returns 0 on success and 1 when there is nothing to transfer. A non-empty text selection is
  // enough even when no thing is marked.
  if (ge->markCount == 0 && !(ge->activeText && !emptyTextSelection(ge))) return 1;
  if (emptyTextSelection(ge)) return 1;
  if (initGE(xfer, 1) != 0) return 1;
  xfer->printInfo = ge->printInfo;
  xfer->pageOriginX = ge->pageOriginX, xfer->pageOriginY = ge->pageOriginY;
  xfer->viewX = ge->viewX, xfer->viewY = ge->viewY;
  if (ge->activeText) {
    // The selected characters alone go, as one text box where the text starts.
    const std::string text = selectedText(ge);
    const Extent at = ge->activeText->extent;
    if (thing* box = asciiMakeTextBox(xfer, text.c_str(), int(text.size()), at.left, at.top, &ge->curAttr)) {
      box->id = xfer->nextThingId++;
      tAddToPaintList(xfer, box, -1, 0);
    }
  } else {
    for (thing* top : selectedTop(ge)) {
      thing* t = standIn(top);
      if (!t) continue;
      thing* copy = tCopy(xfer, t, 1, 0, 0, 0);
      if (!copy) continue;
      // The copy stands on its own in the new document, outside any placeholder and unselected,
      // and gets an id from that document's own numbering.
      copy->flags[1] &= uint8_t(~F1_TEMPLATED);
      copy->flags[0] &= uint8_t(~F0_SELECTED);
      copy->id = xfer->nextThingId++;
      mergeThing(ge, xfer, copy);
      tAddToPaintList(xfer, copy, -1, 1);
    }
  }
  // Done once after all things are in, since the extents depend on the complete list.
  calcExtents(xfer, xfer->paintList);
  return 0;
}

// The selected miniatures of the slide sorter, in page-list order, as page indices.
std::vector<int> selectedSlides(GE* ge) {
  std::vector<int> pages;
  const GroupData* g = ge->viewList ? geMembers(&ge->viewList->group) : nullptr;
  for (int i = 0; g && i < g->count; i++) {
    const thing* m = g->members[i];
    if (!m || m->kind != INSET || !(m->flags[0] & F0_SELECTED)) continue;
    // A miniature carries its page number as the inset index. Numbers outside the document are
    // dropped, as the result is used directly to index ge->pages.
    const int page = static_cast<const InsetData*>(m->data)->index;
    if (page >= 0 && page < ge->pageCount) pages.push_back(page);
  }
  return pages;
}

int createGEFromSlides(GE* ge, GE* xfer) {
  const std::vector<int> pages = selectedSlides(ge);
  if (pages.empty()) return 1;
  if (initGE(xfer, 1) != 0 || xfer->pageCount < 1) return 1;
  xfer->printInfo = ge->printInfo;
  xfer->pageOriginX = ge->pageOriginX, xfer->pageOriginY = ge->pageOriginY;
  xfer->curPage = 0;
  xfer->paintList = &xfer->pages[0].group;
  grLoadTemplate(ge, xfer);
  // Each round fills the blank last page and then appends a new one. With slides 2 and 5 selected,
  // page 0 becomes slide 2, page 1 becomes slide 5, and page 2 is the blank appended last. If
  // appending fails, the slides copied so far are kept.
  for (int index : pages) {
    // Looked up anew in every round, because gAppendPage changes which page is last.
    Page& last = xfer->pages[xfer->pageCount - 1];
    // The empty last page gives way to the copy.
    gClearPage(xfer, &last, 0);
    gfree(xfer, last.group.data);
    grCopyPage(ge, &ge->pages[index], xfer, &last, 1);
    grCopyLayoutInfo(ge, &ge->pages[index], xfer, &last);
    if (gAppendPage(xfer) < 0) break;
  }
  xfer->docKind = 2;
  xfer->presView = 1;
  xfer->curPage = 0;
  xfer->paintList = &xfer->pages[0].group;
  return 0;
}

// Returns 0 on success, and the temporary document is released on either outcome.
int xferOutSlides(GE* ge, std::string* bytes) {
  GE* xfer = grMainInit(ge->pid, 0, 0);
  if (!xfer) return 1;
  int result = createGEFromSlides(ge, xfer);
  if (result == 0) result = writeDocument(xfer, bytes);
  grFreeGraphic(xfer);
  return result;
}

int xferOutMarked(GE* ge, std::string* bytes) {
  GE* xfer = grMainInit(ge->pid, 0, 0);
  if (!xfer) return 1;
  int result = createGEFromMarked(ge, xfer);
  if (result == 0) result = writeDocument(xfer, bytes);
  grFreeGraphic(xfer);
  return result;
}

namespace {

// The first selected top-level inset (a placeholder standing for its content).
thing* selectedInset(GE* ge) {
  for (thing* top : selectedTop(ge)) {
    // Only placeholders are looked through here; a group holding a single inset does not count as
    // one.
    thing* t = top->kind == TEMPLATE ? standIn(top) : top;
    if (t && t->kind == INSET && t->data) return t;
  }
  return nullptr;
}

KelData insetArray(GE* ge, const thing* t) {
  const auto* in = static_cast<const InsetData*>(t->data);
  // Bits 6 to 8 hold the kind, 1 for linked and 2 for embedded. Flags of 0x86 give kind 2, and
  // further down 2 for element 8, 1 for element 9 and 0 for element 10.
  const int kind = (in->flags >> 6) & 7;
  const Link* l = nullptr;
  const Embed* e = nullptr;
  if (kind == 1 && in->index >= 0 && in->index < ge->linkCount) l = &ge->links[in->index];
  if (kind == 2 && in->index >= 0 && in->index < ge->embedCount) e = &ge->embeds[in->index], l = &e->link;
  // Another kind or an index outside its table leaves no link, and the caller treats the null
  // result as failure. Past this point the kind is 1 or 2, and e is set whenever it is 2.
  if (!l) return KV_NULL;
  KelData a = KvMakeArray(13);
  a = KvAddStrToArray(a, 0, kind == 1 ? "linked" : "embedded");
  a = KvAddIntToArray(a, 1, l->word);
  a = KvAddIntToArray(a, 2, 0);
  if (l->texts[1]) a = KvAddStrToArray(a, 3, l->texts[1]);
  if (l->texts[0]) a = KvAddStrToArray(a, 4, l->texts[0]);
  const KelData value = l->insetData ? reinterpret_cast<KelData>(l->insetData) : KV_NULL;
  if (kind == 1 && KvIsArray(value) && KvArraySize(value) > 2) {
    // The owner's view of a link travels without its live part (element 1).
    KelData v = KvMakeArray(5);
    v = KvAddDataToArray(v, 0, KvCopyData(KvArrayElement(value, 0)));
    v = KvAddDataToArray(v, 2, KvCopyData(KvArrayElement(value, 2)));
    if (KvArraySize(value) > 3) v = KvAddDataToArray(v, 3, KvCopyData(KvArrayElement(value, 3)));
    if (KvArraySize(value) > 4) v = KvAddDataToArray(v, 4, KvCopyData(KvArrayElement(value, 4)));
    a = KvAddArrayToArray(a, 5, v);
  } else if (kind == 2 && !KvIsNullWord(value)) {
    // Copied because the caller frees the whole array, while the link keeps its own value.
    a = KvAddDataToArray(a, 5, KvCopyData(value));
  }
  // The edges are inclusive, hence the added 1: left 100 and right 299 give 200 / 10.0 = 20.0.
  // Widening to 64 bits keeps the subtraction from overflowing.
  a = KvAddFloatToArray(a, 6, (int64_t(in->area.right) - in->area.left + 1) / 10.0);
  a = KvAddFloatToArray(a, 7, (int64_t(in->area.bottom) - in->area.top + 1) / 10.0);
  a = KvAddIntToArray(a, 8, in->flags & 3);
  a = KvAddIntToArray(a, 9, (in->flags >> 2) & 1);
  a = KvAddIntToArray(a, 10, (in->flags >> 3) & 1);
  if (kind == 1) {
    a = KvAddStrToArray(a, 11, gExpandPath(ge, l->name).c_str());
  } else {
    // The stored size counts one byte more than is sent: 5 gives 4 bytes. A size of 0 or a missing
    // name gives empty data.
    const int n = e->words[1] > 0 && l->name ? e->words[1] - 1 : 0;
    a = KvAddDataToArray(a, 11, KvMakeStrData(n, l->name ? l->name : ""));
  }
  return KvAddIntToArray(a, 12, int(l->flags & 1));
}

}  // namespace

int xferOutInset(GE* ge, std::string* bytes) {
  // The counters tested next are refreshed first. A marked placeholder is let through as well,
  // since selectedInset looks at its content.
  countMarks(ge);
  if (ge->markCount != 1 || (ge->markedInsets == 0 && ge->markedTemplates == 0)) return 1;
  thing* t = selectedInset(ge);
  if (!t) return 1;
  KelData a = insetArray(ge, t);
  if (KvIsNullWord(a)) return 1;
  char* text = nullptr;
  int length = 0;
  KelWriteDataToBuf(a, &text, &length);
  // The bytes must be copied out before the shared buffer is destroyed below. The explicit length
  // keeps any zero bytes.
  bytes->assign(text ? text : "", text ? size_t(length) : 0);
  KelDestroyDataBuf();
  KvFreeData(a);
  return 0;
}

// Returns 1 when the files are written and 0 on failure, the reverse of the helpers it calls,
// where 0 means success.
int xferOut(GE* ge, intptr_t atom) {
  XferDoc.pageIndex = ge->curPage;
  XferDoc.viewMode = ge->presView;
  if (KvXferDirectory().empty()) return 0;
  char name[1024];
  if (inSorter(ge)) {
    // The selected slides travel as a presentation of their own.
    std::string slides;
    if (xferOutSlides(ge, &slides) != 0) return 0;
    // An inset file left by an earlier copy would otherwise still answer inset requests beside the
    // new slides.
    unlink(ins_name(name, sizeof name, atom));
    if (KvWriteXferFile(ge_name(name, sizeof name, atom), slides.data(), slides.size()) != 0) return 0;
    writers()[atom] = ge;
    return 1;
  }
  if (inOutline(ge)) {
    // The selected outline lines travel as text boxes tagged with their kinds.
    GE* xfer = grMainInit(ge->pid, 0, 0);
    if (!xfer) return 0;
    std::string lines;
    int result = initGE(xfer, 1);
    if (result == 0) {
      xfer->pageOriginX = ge->pageOriginX, xfer->pageOriginY = ge->pageOriginY;
      result = gOutlineSelectionToDoc(ge, xfer);
    }
    if (result == 0) result = writeDocument(xfer, &lines);
    grFreeGraphic(xfer);
    if (result != 0) return 0;
    unlink(ins_name(name, sizeof name, atom));
    if (KvWriteXferFile(ge_name(name, sizeof name, atom), lines.data(), lines.size()) != 0) return 0;
    writers()[atom] = ge;
    return 1;
  }
  // A single inset produces two files, its own description and the general document, so requests
  // for either form can be answered. If the first can't be written, the second isn't attempted.
  if (ge->markCount == 1 && ge->markedInsets == 1) {
    std::string inset;
    if (xferOutInset(ge, &inset) != 0 ||
        KvWriteXferFile(ins_name(name, sizeof name, atom), inset.data(), inset.size()) != 0)
      return 0;
  } else {
    unlink(ins_name(name, sizeof name, atom));  // no inset answer from an earlier copy
  }
  std::string bytes;
  if (xferOutMarked(ge, &bytes) != 0) return 0;
  if (KvWriteXferFile(ge_name(name, sizeof name, atom), bytes.data(), bytes.size()) != 0) return 0;
  // Recorded only after a successful write, so geExitClipboard deletes the files only for the
  // document that wrote them last.
  writers()[atom] = ge;
  return 1;
}

// Tells the host a graphics offer follows; only the second word carries a value,
// the others are cleared so no stack bytes reach the host.
static void announceXfer() {
  int32_t block[3] = {0, 110, 0};
  ACxfer(6, block);
}

int subXfer(GE* ge, intptr_t atom) {
  // The outline view offers its text selection.
  if (inOutline(ge)) {
    if (ge->textCursor[2] == ge->textCursor[3]) return 0;
    announceXfer();
    const int written = xferOut(ge, atom);
    // The clipboard is registered after the files exist, because its requests are answered by
    // reading them. Writes for the primary selection don't register here; GEnotifyOnNewMark does
    // that when the marks change.
    if (written && atom == KvXA_CLIPBOARD) registerGEselection(ge, 1);
    return written;
  }
  if (ge->markCount == 0 && !ge->activeText) return 0;
  if (emptyTextSelection(ge)) return 0;
  if (ge->markCount == 0 && ge->activeText == nullptr) return 0;
  announceXfer();
  const int written = xferOut(ge, atom);
  if (written && atom == KvXA_CLIPBOARD) registerGEselection(ge, 1);
  return written;
}

int xCopyMarked(GE* ge) {
  KvSelectionInit();
  return subXfer(ge, KvXA_CLIPBOARD);
}

void xMoveMarked(GE* ge) {
  // Nothing is deleted unless the copy was written, so a failed cut leaves the document as it was.
  if (!xCopyMarked(ge)) return;
  if (ge->activeText && !emptyTextSelection(ge)) {
    // The last position is passed as inclusive: a selection from 4 to 9 removes characters 4 to 8,
    // the same ones that were copied.
    deleteTextChars(ge, textStart(ge), textEnd(ge) - 1);
  } else {
    delMarked(ge);
  }
}

int isa_valid_xout_type(GE* ge, intptr_t type) {
  if (type == KvXA_LENGTH || type == KvXA_STRING || type == KvXA_GE_FILE || type == KvXA_GEGE_FILE ||
      type == KvXA_GE_PAGE_FILE)
    return 1;
  return type == KvXA_INSET && ge->markCount == 1 && ge->markedInsets == 1;
}

void rejectXferOut(KvXferRequest* request) {
  // A target of 0 marks the request as refused, and it must still be completed.
  request->target = 0;
  KvDoneConvert(request);
}

// Returns 0 when the request was answered and completed, and 1 to have doXferOut reject it.
int selectionXferOut(GE* ge, KvXferRequest* request) {
  // The outline view answers with its text selection as it is now.
  if (inOutline(ge)) {
    if (request->target == KvXA_STRING) {
      const std::string text = gOutlineSelectionString(ge);
      return text.empty() ? 1 : answerWith(request, text);
    }
    char name[1024];
    std::string bytes;
    // subXfer rewrites the primary file first, so the bytes read back reflect the current
    // selection and not an earlier request.
    if (request->target != KvXA_GE_PAGE_FILE || !subXfer(ge, KvXA_PRIMARY) ||
        !readFile(ge_name(name, sizeof name, KvXA_PRIMARY), &bytes))
      return 1;
    return answerWith(request, bytes);
  }
  countMarks(ge);
  if (ge->markCount == 0 && !(ge->activeText && !emptyTextSelection(ge))) return 1;
  const intptr_t type = request->target;
  if (type == KvXA_LENGTH) return 1;
  if (type == KvXA_INSET) {
    char name[1024];
    std::string bytes;
    if (!subXfer(ge, KvXA_PRIMARY) || !readFile(ins_name(name, sizeof name, KvXA_PRIMARY), &bytes)) return 1;
    return answerWith(request, bytes);
  }
  if (type == KvXA_GE_FILE || type == KvXA_GEGE_FILE || type == KvXA_GE_PAGE_FILE) {
    // A selection made up of text alone is refused in this form but still answered as
    // KvXA_GEGE_FILE. With three marks, two text boxes and one bound text box are refused, while
    // two text boxes and a line are not.
    if (type == KvXA_GE_FILE && (ge->activeText || ge->markedBoundTextBoxes + ge->markedTextBoxes == ge->markCount))
      return 1;
    // Every request is answered from the selection as it is now.
    if (!subXfer(ge, KvXA_PRIMARY)) return 1;
    char name[1024];
    std::string bytes;
    if (!readFile(ge_name(name, sizeof name, KvXA_PRIMARY), &bytes)) return 1;
    return answerWith(request, bytes);
  }
  if (type != KvXA_STRING) return 1;
  if (ge->activeText) {
    const std::string text = selectedText(ge);
    return text.empty() ? 1 : answerWith(request, text);
  }
  std::string text;
  // Tells a selected box with no characters, answered with empty text, from a selection without
  // any text box, which is refused.
  bool any = false;
  for (thing* top : selectedTop(ge)) {
    thing* t = standIn(top);
    if (!isTextBox(t)) continue;
    any = true;
    text += geTextOfBox(t);
  }
  return any ? answerWith(request, text) : 1;
}

int clipboardXferOut(GE* ge, KvXferRequest* request) {
  char name[1024];
  std::string stored;
  // The inset file is handed over as stored. It is absent when the last copy was something else,
  // and the request is then refused.
  if (request->target == KvXA_INSET)
    return readFile(ins_name(name, sizeof name, KvXA_CLIPBOARD), &stored) ? answerWith(request, stored) : 1;
  if (!readFile(ge_name(name, sizeof name, KvXA_CLIPBOARD), &stored)) return 1;
  const intptr_t type = request->target;
  if (type == KvXA_GEGE_FILE || type == KvXA_GE_PAGE_FILE) return answerWith(request, stored);
  if (type != KvXA_GE_FILE && type != KvXA_LENGTH && type != KvXA_STRING) return 1;
  KvSelectionLength = 0;
  // The remaining types depend on the content, so the stored document is read back. If it can't be
  // read, the text stays empty and notText false, which refuses KvXA_GE_FILE and gives a length of
  // 0.
  GE* doc = cvtForXferIn(ge, stored);
  bool notText = false;
  std::string text;
  if (const GroupData* g = doc ? geMembers(doc->paintList) : nullptr)
    for (int i = 0; i < g->count; i++) {
      if (!g->members[i]) continue;
      if (isTextBox(g->members[i])) {
        text += geTextOfBox(g->members[i]);
        // Outline lines (tagged with their kinds) keep their line ends.
        if (g->members[i]->flags[2] & (0x04 | 0x08 | 0x10)) text += '\n';
      } else
        notText = true;
    }
  if (doc) grFreeGraphic(doc);
  countMarks(ge);
  if (type == KvXA_GE_FILE) return notText ? answerWith(request, stored) : 1;
  if (type == KvXA_LENGTH) {
    // The length is taken from the same text that a string request would get, added line ends
    // included: outline lines "ab" and "cd" give "ab\ncd\n", so 6.
    KvSelectionLength = text.size();
    request->length = text.size();
    KvDoneConvert(request);
    return 0;
  }
  return answerWith(request, text);
}

void doXferOut(int, KvXferRequest* request, void* data) {
  auto* ge = static_cast<GE*>(data);
  const auto found = registered().find(ge);
  if (!ge || found == registered().end() || !found->second.owned) return rejectXferOut(request);
  int result = 1;
  // Clipboard requests skip the check against the current marks, since those may have changed
  // after the copy was made.
  if (request->clipboard)
    result = clipboardXferOut(ge, request);
  else if (isa_valid_xout_type(ge, request->target))
    result = selectionXferOut(ge, request);
  // A nonzero result means no answer was completed, so each request is finished exactly once.
  if (result != 0) rejectXferOut(request);
}

int geExitClipboard(GE* ge) {
  const auto found = registered().find(ge);
  if (found == registered().end()) return 0;
  const bool owned = found->second.owned;
  int handed = 0;
  if (owned && ge->shell && KvSelectionInit() == 1) {
    const int window = windowOf(ge);
    if (KvIAmSelectionOwner(1, window)) {
      // The handover comes before the registration is erased and the files are removed, because
      // doXferOut needs both to answer any request it brings.
      KvMoveClipboardToExitClipboard(window);
      handed = 1;
    }
    KvClearSelection(window, 0);
  }
  registered().erase(found);
  // The exit clipboard keeps its own copy of every answer: the files are not needed.
  char name[1024];
  for (const intptr_t atom : {KvXA_PRIMARY, KvXA_CLIPBOARD}) {
    const auto writer = writers().find(atom);
    // Files that another document has since overwritten belong to that document and stay in place.
    if (writer == writers().end() || writer->second != ge || KvXferDirectory().empty()) continue;
    writers().erase(writer);
    unlink(ge_name(name, sizeof name, atom));
    unlink(ins_name(name, sizeof name, atom));
  }
  return handed;
}
