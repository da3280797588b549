// The revision-4.00 graphics text document. Its sections and records are those of
// the current form less what 4.00 lacks, so the codec's writer writes them in its
// 4.00 form (kRev400Form); the session and the pages, whose 4.00 statements differ,
// are written here.
#include <string>

#include "agwrite.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "kgwrite.h"

namespace {

std::string num(int64_t v) { return std::to_string(v); }
void put(GE* ge, CvtState* st, const std::string& s) { kgPut(ge, st, s); }

// Gradient fills have no 4.00 form: each becomes the plain fill type nearest to its
// gradient's kind (the change stays in the document).
void mapGradientFill(GE* ge, ThingAttr& a, int typeWord, int indexWord) {
  // Type 6 is the gradient type, and the companion word is then an index into the gradient table.
  // With another type that word means something else and must not be looked up.
  if (a.w[typeWord] != 6) return;
  const int index = a.w[indexWord];
  // An index outside the table leaves the fill as it is, still type 6.
  if (!ge->grads || index < 0 || index >= ge->gradCount) return;
  // Kinds 0 and 3 become type 2, kind 1 becomes 3 and kind 2 becomes 4. Other kinds keep type 6,
  // and the index word is not changed in any case.
  switch (ge->grads[index].kind) {
    case 0:
    case 3: a.w[typeWord] = 2; break;
    case 1: a.w[typeWord] = 3; break;
    case 2: a.w[typeWord] = 4; break;
    default: break;
  }
}

void mapGradients(GE* ge, thing* t) {
  if (!t) return;
  // Fill and line have separate type and index words, so both pairs are mapped.
  mapGradientFill(ge, t->attr, TA_FILL_TYPE, TA_FILL_PAT);
  mapGradientFill(ge, t->attr, TA_LINE_TYPE, TA_LINE_PAT);
  if (auto* g = geMembers(t)) {
    // The walk goes down through group members, the texts of a text box and the part inside a
    // placeholder, so a gradient at any depth is reached.
    for (int i = 0; i < g->count; i++) mapGradients(ge, g->members[i]);
  } else if (t->kind == TEXTBOX && t->data) {
    auto* box = static_cast<TextboxData*>(t->data);
    for (int i = 0; box->children && i < box->childCount; i++) mapGradients(ge, box->children[i]);
  } else if (auto* p = gePlaceholder(t)) {
    mapGradients(ge, p->part);
  }
}

std::string pair(int64_t a, int64_t b) {
  std::string s = "<";
  s += num(a);
  s += ' ';
  s += num(b);
  s += '>';
  return s;
}

void session(GE* ge, CvtState* st) {
  const GeSession& s = ge->session;
  const GeCodecFields& c = ge->cvt;
  const GePrintInfo& p = ge->printInfo;
  put(ge, st, "SESSION\n");
  int64_t width = int64_t(s.window.right) - s.window.left, height = int64_t(s.window.bottom) - s.window.top;
  // A window with no width or with its sides reversed falls back to 7500, and the height to 5500
  // on its own test.
  if (width <= 0) width = 7500;
  if (height <= 0) height = 5500;
  put(ge, st, " WIN_SIZE " + pair(width, height) + "\n");
  if (s.viewByte & 0x80) put(ge, st, " STICKY ON\n");
  if (s.viewByte & 0x40) put(ge, st, " AUTOGRID ON\n");
  const uint32_t v = s.viewWord;
  // The mask covers the five bits written below, and the line is omitted when bit 6 alone is set.
  // They go out in the order 0, 3, 2, 1, 6, so 0x41 gives <1 0 0 0 1>.
  if ((v & 0x4F) != 0x40)
    put(ge, st, " VIEW <" + num(v & 1) + " " + num((v >> 3) & 1) + " " + num((v >> 2) & 1) + " " + num((v >> 1) & 1) +
                    " " + num((v >> 6) & 1) + ">\n");
  const uint32_t fmt = s.imageFormat & 0x18;
  if (fmt) put(ge, st, " IMAGE_FMT " + num(fmt == 0x18 ? 3 : fmt == 0x08 ? 2 : 1) + "\n");
  if (!(c.dotsPerInch == 1000 && c.gridSpacing == 250 && c.unitSize == 1000))
    put(ge, st, " GRID_DPI " + num(c.dotsPerInch) + " GRID_FACTOR " + num(c.gridSpacing) + " UNITS <" + num(c.unitSize) +
                    " " + num(c.unitDigits) + " \"" + (c.unitName ? c.unitName : "") + "\">\n");
  if (!(c.palLineWidths[0] == 28 && c.palLineWidths[1] == 42 && c.palLineWidths[2] == 56))
    put(ge, st, " L_WIDTHS " + kgGroup(c.palLineWidths, 3) + "\n");
  // Positions are written relative to 59750, 58000 and left out at their defaults. A pageX of
  // 60000 with pageY 58000 gives PAGEXY <250 0>. A page with both dimensions 0 writes none of
  // these lines.
  if (p.pageWidth != 0 || p.pageHeight != 0) {
    std::string line;
    if (p.pageX != 59750 || p.pageY != 58000) line += " PAGEXY " + pair(int64_t(p.pageX) - 59750, int64_t(p.pageY) - 58000);
    if (ge->pageOriginX != 60250 || ge->pageOriginY != 59000)
      line += " PAGEZEROS " + pair(int64_t(ge->pageOriginX) - 59750, int64_t(ge->pageOriginY) - 58000);
    if (!line.empty()) put(ge, st, line + "\n");
    // The string is reused for the size line, so the position text must be cleared first.
    line.clear();
    if (p.pageWidth != 8500) line += " PAGEWID " + num(p.pageWidth);
    if (p.pageHeight != 11000) line += " PAGEHYT " + num(p.pageHeight);
    if (!line.empty()) put(ge, st, line + "\n");
  }
  std::string line;
  if (p.paperWidth != 8500) line += " PRINTWID " + num(p.paperWidth);
  if (p.paperHeight != 11000) line += " PRINTHYT " + num(p.paperHeight);
  if (p.flags & 0x10) line += " PRINTLAND ON";
  if (!line.empty()) put(ge, st, line + "\n");
  const int32_t* m = p.margins;
  if (!(m[0] == 500 && m[1] == 1000 && m[2] == 500 && m[3] == 1000)) put(ge, st, " PRINTMARG " + kgGroup(m, 4) + "\n");
  if (p.flags & 7)
    put(ge, st, " PRINTMARKS <" + num(p.flags & 1) + " " + num((p.flags >> 1) & 1) + " " + num((p.flags >> 2) & 1) + ">\n");
  if (p.bleed) put(ge, st, " PRINTBLEED " + num(p.bleed) + "\n");
  // Pages are counted from 0 in memory and from 1 in the document: curPage 2 is written as 3, and
  // the first page needs no statement.
  if (ge->curPage != 0) put(ge, st, " CURRENT_PAGE " + num(int64_t(ge->curPage) + 1) + "\n");
  // The indent applies to the attributes and layer inside the section, and must be back at 0
  // before the sections that follow.
  st->indentLevel = 1;
  mlOutAttrs(ge, st, &ge->defAttr, 0);
  mlOutLayer(ge, st, ge->curLayer);
  st->indentLevel = 0;
  mlOutEndLine(ge, st);
  put(ge, st, "END SESSION\n\n");
}

void member(GE* ge, CvtState* st, thing* t) {
  // A placeholder stands for the object it holds.
  if (const TemplateData* p = gePlaceholder(t)) t = p->part;
  // The comment goes out before its object, and both calls get the held object when t was a
  // placeholder.
  mlOutObjComment(ge, st, t);
  mlOutPart(ge, st, t, 1);
}

void pages(GE* ge, CvtState* st) {
  for (int i = 0; ge->pages && i < ge->pageCount; i++) {
    Page& page = ge->pages[i];
    mlOutLayers(ge, st, &page);
    put(ge, st, "PICTURE\n");
    thing* g = &page.group;
    // A page's outer group is opened up and its members written directly. A page holding a single
    // object writes that object, and one of kind 0 gives an empty PICTURE pair.
    if (const GroupData* members = geMembers(g)) {
      for (int k = 0; k < members->count; k++) member(ge, st, members->members[k]);
    } else if (g->kind != 0) {
      member(ge, st, g);
    }
    mlOutEndLine(ge, st);
    put(ge, st, "END PICTURE\n\n");
  }
}

void document(GE* ge, CvtState* st, void*) {
  // The form must be set before the first shared writer runs, as they choose their 4.00 statements
  // by it.
  cvtSet(st, kRev400Form);
  InitTokens();
  // Gradients are mapped before anything is written, in the defaults, the pages and the palette
  // parts, because the session, palette and page sections all read these records.
  mapGradientFill(ge, ge->defAttr, TA_FILL_TYPE, TA_FILL_PAT);
  mapGradientFill(ge, ge->defAttr, TA_LINE_TYPE, TA_LINE_PAT);
  for (int i = 0; ge->pages && i < ge->pageCount; i++) mapGradients(ge, &ge->pages[i].group);
  for (int i = 0; ge->udos && i < ge->udoCount; i++) mapGradients(ge, ge->udos[i].obj);
  // The header's end position is kept until the last step, where mlOutEnder needs it.
  const long headerEnd = mlOutHeader(ge, st);
  mlOutColormap(ge, st);
  mlOutFaces(ge, st);
  mlOutCallbacks(ge, st);
  mlOutNamedFills(ge, st);
  mlOutHdrsFtrs(ge, st);
  session(ge, st);
  mlOutChart(ge, st);
  mlOutPalet(ge, st);
  pages(ge, st);
  mlOutEnder(ge, st, headerEnd);
  cvtClear(st, kRev400Form);
}

}  // namespace

int ag400Write(GE* ge, CvtState* st, uint8_t** buffer, int* length) {
  thing* current = ge->paintList;
  mlDumpTxtObjs(ge, current);
  const int status = kgWriteOut(ge, st, buffer, length, document, nullptr);
  // Cleared here as well as at the end of document, so the form does not stay set for a later
  // write with the same state if document did not run to its end.
  cvtClear(st, kRev400Form);
  return status == 0 ? 0 : 1;
}
