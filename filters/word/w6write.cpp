// The driver of the conversion writer and the bead list every part of it appends to.
#include "w6write.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ofruntime.h"
#include "w6field.h"
#include "w6global.h"
#include "w6picout.h"
#include "wpapply.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpread.h"
#include "wpsavevars.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

typedef void (*OleLogFunc)(const char* line);

void logLine(const char* text) { W6Log(text); }

void status(FilterGlobal* g, const char* text) { W6ReportStatus(g->progress, 0, XLT(text)); }

// DOP flag: mirror margins in the flag byte at 6.
constexpr uint8_t kDopMirrorMargins = 0x20;

// Empties the instance the writer filled; the state frees the block itself.
void cleanDocument(WPX* wp) {
  if (!wp) return;
  WpCleanDocStruct(wp);
}

// Room for count slots and the terminator after them. The array holds no more: the
// Dedir library's own insertions (the document variables) keep it at its count.
void resize(WPX* wp, int count) {
  auto* beads = static_cast<EdBead**>(TaskRealloc(wp->task, wp->beads, size_t(count + 1) * sizeof(EdBead*)));
  if (!beads) W6Error(nullptr, "W6ReAlloc");
  wp->beads = beads;
  wp->beads[count] = nullptr;
  // The document's memo of the last colour looked up names a slot: any change of
  // the list makes it stale.
  wp->colorMemoName = nullptr;
}

}  // namespace

EdBead* AddBeadP(FilterGlobal* g, EdBead* bead) {
  WPX* wp = g->doc;
  resize(wp, wp->numBeads + 1);
  int slot = wp->numBeads++;
  wp->beads[slot] = bead;
  if (bead && bead->beadClass == ED_FLOW_START) wp->flowStart = slot;
  if (bead && bead->beadClass == ED_FLOW_END) wp->flowEnd = slot;
  return bead;
}

EdBead* AddBeadType(FilterGlobal* g, int beadClass) { return AddBeadP(g, EDBeadAlloc(g->doc, beadClass)); }

EdBead* GetBeadP(FilterGlobal* g, int index) {
  if (index < 0 || index >= g->doc->numBeads) return nullptr;
  return g->doc->beads[index];
}

void DelBeadP(FilterGlobal* g, int index) {
  WPX* wp = g->doc;
  if (index < 1 || index >= wp->numBeads) return;
  if (wp->beads[index]) EdFreeBead(wp, wp->beads[index]);
  std::memmove(wp->beads + index, wp->beads + index + 1, size_t(wp->numBeads - index - 1) * sizeof(EdBead*));
  resize(wp, --wp->numBeads);
  if (wp->flowStart > index) --wp->flowStart;
  if (wp->flowEnd > index) --wp->flowEnd;
}

void InsertBeadP(FilterGlobal* g, int index, EdBead* bead) {
  WPX* wp = g->doc;
  if (index < 1 || index >= wp->numBeads) {
    AddBeadP(g, bead);
    return;
  }
  resize(wp, wp->numBeads + 1);
  std::memmove(wp->beads + index + 1, wp->beads + index, size_t(wp->numBeads - index) * sizeof(EdBead*));
  wp->beads[index] = bead;
  ++wp->numBeads;
  if (wp->flowStart && wp->flowStart >= index) ++wp->flowStart;
  if (wp->flowEnd && wp->flowEnd >= index) ++wp->flowEnd;
}

void MoveBeadsBefore(FilterGlobal* g, int index, int from) {
  WPX* wp = g->doc;
  if (index < 1 || index >= from || from >= wp->numBeads) return;
  const int moved = wp->numBeads - from;
  auto slotAfter = [&](int i) { return i < index ? i : i < from ? i + moved : i - (from - index); };
  std::rotate(wp->beads + index, wp->beads + from, wp->beads + wp->numBeads);
  if (wp->flowStart) wp->flowStart = slotAfter(wp->flowStart);
  if (wp->flowEnd) wp->flowEnd = slotAfter(wp->flowEnd);
  wp->colorMemoName = nullptr;
}

void AddCurrentTextBeadToIndexList(FilterGlobal* g) {
  EdBead* last = GetBeadP(g, g->doc->numBeads - 1);
  if (last && last->beadClass == ED_TEXT) g->textBeadIndexes.push_back(g->doc->numBeads - 1);
}

void DelTextBeadIndexList(FilterGlobal* g) { std::vector<int32_t>().swap(g->textBeadIndexes); }

void WFOutDocAttr(FilterGlobal* g, EdDocumentStartBead* docStart) {
  int version = GetWordVersion(g);
  if (version < 0 || version > 2) W6Error(g, "Can't determine version in WFOutDocAttr");
  if ((g->dop.w00 & kDopFacingPages) && (g->dop.flags06a & kDopMirrorMargins)) docStart->facingPages = 1;
}

void WriteDocument(FilterGlobal* g) {
  WPX* wp = g->doc;
  wp->magic = WPX_MAGIC;
  g->docCleanup = cleanDocument;
  logLine("Initializing...");
  EdInitPooledAttrs(wp);
  AddBeadP(g, nullptr);

  auto* docStart = static_cast<EdDocumentStartBead*>(AddBeadType(g, ED_DOCUMENT_START));
  logLine("Writing document attributes");
  WFOutDocAttr(g, docStart);
  logLine("Writing style sheets");
  OutStyleSheet(g);

  AddBeadType(g, ED_FLOW_START);
  status(g, "Formatting document body");
  logLine("Writing paragraphs");
  OutDocument(g, docStart);
  W6CloseFields(g);
  AddBeadType(g, ED_FLOW_END);
  OutFootnotes(g);
  OutHdrFtrs(g);
  OutPictures(g);
  OutSpreadSheet(g);
  OutRivad(g);
  SortStyleByName(g);

  AddBeadType(g, ED_DOCVARS_START);
  AddBeadType(g, ED_DOCVARS_END);
  AddBeadType(g, ED_DOCUMENT_END);

  // The attribute records the writer filled are pooled once they are final.
  for (int i = 1; i < wp->numBeads; ++i)
    if (EdBead* b = wp->beads[i])
      if (WpAttrsHeader* r = EdBeadAttrs(b)) EdSetBeadAttrs(b, EdAddPooledAttrs(wp, r));

  // The Dedir document has no field of its own for the creator application; the
  // filter library is recorded as the document's conversion filter.
  WpSetFilterVars(wp, "libkvmsw.so");
  switch (GetWordVersion(g)) {
    case 0:
    case 1: WpSetCreationVars(wp, "Corvexware MS Word 6.0/7.0 import filter", 2); break;
    case 2:
      WpSetCreationVars(wp, g->fib.fComplex ? "Corvexware MS Word 8.0 import filter (doc fast-saved)"
                                            : "Corvexware MS Word 8.0 import filter",
                        1);
      break;
    default: break;
  }
  // The variables went in through the library: the terminator follows them again.
  resize(wp, wp->numBeads);
}

int16_t WriteOutputFile(FilterGlobal* g) {
  // The writer reads the text, pictures and drawings as it goes.
  W6Bounded(g, [g] {
    status(g, "Performing initial document formatting");
    WriteDocument(g);
    status(g, "Performing final document formatting");
    logLine("Starting post-processing");
    PostProcess(g);
  });
  WpEuroFontFix(g->doc);
  status(g, "Writing Dedir document");
  WpDocFile file;
  file.filePath = g->outputPath;
  std::string message;
  int result = WpWriteWpDoc2(g->doc, &file, g->outputPath.c_str(), 0, false, &message);
  if (result && !message.empty()) Error(message.c_str());
  return static_cast<int16_t>(result);
}
