// The containers of the document stream and their atoms: document, main master,
// notes master, handout, slides and notes, the slide lists, views, colour schemes,
// transitions, headers and footers, fonts and the master text styles.
#include <cstring>
#include <string>

#include "cvtstate.h"
#include "gedoc.h"
#include "pptwrite.h"
#include "xlt.h"

namespace ppt {

// Builds the record tree of the presentation under one root, starting from buildDocumentStream:
// the document container, the main master, the notes master and handout when there is a template,
// then the slides and the notes pages. The document container must be built first, because it sets
// the default text attributes, assigns the slide ids and collects the persist atoms that the later
// steps use. Those atoms start with a zero reference, and Writer's persistCount advances with each
// top-level container so that the references can be filled in at the end. Adding a container
// shifts the numbers after it.
int buildDrawingGroup(Writer& w, Rec* parent);
void buildMainMasterDrawing(Writer& w, Rec* parent);
void buildSlideDrawing(Writer& w, Rec* parent, int page);
void buildNotesDrawing(Writer& w, Rec* parent, thing* notes, bool master);
void buildHandoutDrawing(Writer& w, Rec* parent);
void finishDrawingGroup(Writer& w, Rec* root);
int textAtoms(Writer& w, Rec* parent, thing* text, bool title, bool body, bool useDefault, bool slide,
              bool keepNewlines, bool notes);
std::string stringOfText(thing* text);

namespace {

GroupData* groupOf(thing* t) { return t && t->kind == GROUP ? static_cast<GroupData*>(t->data) : nullptr; }

// Collects direct members only, in group order; null members are skipped and a TEMPLATE inside a
// nested group is not found. The slide list and the SlideAtom both go through here, so they see
// the same placeholders in the same order.
std::vector<thing*> placeholders(thing* group) {
  std::vector<thing*> out;
  if (GroupData* g = groupOf(group))
    for (int i = 0; i < g->count; i++)
      if (g->members[i] && g->members[i]->kind == TEMPLATE) out.push_back(g->members[i]);
  return out;
}

TemplateData* slotOf(thing* t) { return static_cast<TemplateData*>(t->data); }

// A notes page counts when it holds anything: every page of a presentation has a
// notes group.
bool hasNotes(const Page& p) {
  GroupData* g = groupOf(p.notes);
  return g && g->count > 0;
}

thing* textChild(thing* placeholder) {
  thing* part = slotOf(placeholder)->part;
  return part && (part->kind == TEXTBOX || part->kind == STXTBOX) ? part : nullptr;
}

Bytes words(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put32(b, v);
  return b;
}

const GePrintInfo* notesSetup(GE* ge) { return ge->notesPrint && *ge->notesPrint ? *ge->notesPrint : nullptr; }

bool shapeKind(int kind) {
  return kind == POLYLINE || kind == STROKE || kind == LINE || kind == RECTANGLE || kind == ELLIPSE;
}

// The text type of a placeholder in a slide list, or -1 when it carries none.
int templateStringType(int layout, thing* placeholder) {
  // Types 5 and 6 match the instances under which masterStyles writes the subtitle and title
  // styles. A -1 makes documentContainer skip the placeholder: in layout 3 role 13 writes nothing,
  // while role 2 writes type 7.
  const int role = slotOf(placeholder)->placeholderKind;
  const bool subtitle = slotOf(placeholder)->value == 2;
  if (layout == 0) return subtitle ? 5 : 6;
  if (layout == 1) return role == 1 ? 0 : 1;
  if (layout >= 2 && layout <= 7) return role == 1 ? 0 : role == 2 ? 7 : -1;
  if (layout == 8) return role == 1 ? 0 : 8;
  return -1;
}

Bytes colorScheme(Writer& w, const Scheme& s) {
  Bytes b;
  for (int c : s.colors) {
    const uint32_t v = w.rgbValue(c);
    put8(b, v & 0xFF);
    put8(b, (v >> 8) & 0xFF);
    put8(b, (v >> 16) & 0xFF);
    put8(b, 0);
  }
  return b;
}

void slidePersist(Writer& w, Rec* parent, uint32_t flags, uint32_t texts, uint32_t id, std::vector<Rec*>* list) {
  // The leading zero is the persist reference, which buildDocumentStream overwrites once the
  // containers have their numbers. A null list marks the main master, whose single atom is kept in
  // masterPersist.
  Rec* r = atom(parent, 1011, 0, 0, words({0, flags, texts, id, 0}));
  if (list) list->push_back(r);
  else w.masterPersist = r;
}

// --- Headers and footers -------------------------------------------------------------

const char* code(const std::string& t, char letter) {
  // The bound i + 1 keeps the letter inside the string and also handles an empty one, where size()
  // - 1 would wrap. The result points at the '#' within t, so c + 2 is the text after the letter,
  // valid while t is unchanged.
  for (size_t i = 0; i + 1 < t.size(); i++)
    if (t[i] == '#' && t[i + 1] == letter) return t.c_str() + i;
  return nullptr;
}

bool userText(const std::string& t) {
  if (t.empty()) return false;
  // Only the first '#' counts: "Page #p" is no user text, "Item #5" is, and so is a string whose
  // first '#' is its last character.
  const size_t at = t.find('#');
  if (at == std::string::npos) return true;
  if (at + 1 >= t.size()) return true;
  return !std::strchr("pPcdlt", t[at + 1]);
}

uint16_t dateFormat(const char* after) {
  const int n = std::atoi(after);
  switch (n) {
    case 2: case 5: return 3;
    case 3: case 12: return 4;
    case 4: return 2;
    default: return 0;
  }
}

}  // namespace

HeaderFooterInfo headerFooterInfo(const HdrFtrPage* record) {
  HeaderFooterInfo h;
  if (!record) return h;
  // Reads the first entry only, whatever the count, and treats a null slot text as empty. Flags
  // add up over both calls, while a date or number found in the footers replaces that of the
  // headers.
  auto part = [&](const HdrFtrEntry* e, int count, bool footer) {
    if (!e || count < 1) return;
    std::string t[3];
    for (int i = 0; i < 3; i++) t[i] = e->slots[i].text ? e->slots[i].text : "";
    auto add = [&](uint16_t f) {
      if (!footer || !(h.flags & f)) h.flags |= f;
    };
    // The first slot with user text supplies the string. A footer takes textSlot even when a
    // header has set it; a header takes it only while it is still negative.
    for (int i = 0; i < 3; i++)
      if (userText(t[i])) {
        (footer ? h.footer : h.header) = t[i];
        add(footer ? 0x20 : 0x10);
        if (footer || h.textSlot < 0) h.textSlot = i, h.footerText = footer;
        break;
      }
    bool date = false;
    // A 'd' code ends the date search of this part, so 'l' and 't' are tried only when no slot has
    // one.
    for (int i = 0; i < 3 && !date; i++)
      if (const char* c = code(t[i], 'd')) {
        add(0x1), add(0x2);
        h.dateFormat = dateFormat(c + 2);
        h.dateSlot = i;
        date = true;
      }
    // All slots are searched for 'l' before 't' is tried. The whole slot text becomes the user
    // date, not just the code.
    for (char letter : {'l', 't'})
      for (int i = 0; i < 3 && !date; i++)
        if (const char* c = code(t[i], letter)) {
          add(0x1), add(0x4);
          h.userDate = t[i];
          h.dateFormat = dateFormat(c + 2);
          h.dateSlot = i;
          date = true;
        }
    bool number = false;
    for (char letter : {'p', 'P', 'c'})
      for (int i = 0; i < 3 && !number; i++)
        if (code(t[i], letter)) {
          add(0x8);
          h.numberSlot = i;
          number = true;
        }
  };
  part(record->headers, record->headerCount, false);
  part(record->footers, record->footerCount, true);
  return h;
}

namespace {

Bytes headersFootersAtom(const HeaderFooterInfo& h) {
  Bytes b;
  put16(b, h.dateFormat);
  put16(b, h.flags);
  return b;
}

// The bytes widened as Latin-1 (a byte above 0x7F keeps its value).
Bytes cString(const std::string& s) {
  Bytes b;
  // Without the cast a signed char holding 0xE9 would widen to 0xFFE9. No terminator is written.
  for (char c : s) put16(b, uint8_t(c));
  return b;
}

void headersFooters(Rec* parent, uint16_t instance, const HdrFtrPage* record) {
  const HeaderFooterInfo h = headerFooterInfo(record);
  Rec* c = container(parent, 4057, instance);
  // This atom holds only the format and flags; the strings follow as 4026 atoms told apart by
  // instance, 0 for the date, 1 for the header and 2 for the footer, each present only when its
  // flag is.
  atom(c, 4058, 0, 0, headersFootersAtom(h));
  if (h.flags & 0x4) atom(c, 4026, 0, 0, cString(h.userDate));
  if (h.flags & 0x10) atom(c, 4026, 0, 1, cString(h.header));
  if (h.flags & 0x20) atom(c, 4026, 0, 2, cString(h.footer));
}

// The record of a slide's HeadersFooters container, or null.
const HdrFtrPage* slideHeaderFooter(GE* ge, int i) {
  // The first-slide flag is tested before the last-slide one, so a presentation of one slide with
  // both set uses pages[2]. The index counts from zero: slides 1, 3 and 5 take pages[0], slides 2
  // and 4 pages[1].
  const uint8_t f = ge->hdrFtr.flags;
  if (i == 0 && (f & 0x2)) return &ge->hdrFtr.pages[2];
  if (i == ge->pageCount - 1 && (f & 0x4)) return &ge->hdrFtr.pages[3];
  if (f & 0x1) return &ge->hdrFtr.pages[i % 2 == 0 ? 0 : 1];
  return nullptr;
}

// --- Master text styles --------------------------------------------------------------

constexpr uint32_t kFullPara = 0x3FFDFF, kFullChar = 0xEFFFFF;
// A style whose levels are numbered (the centred body and those after it) gives
// its paragraphs' properties up to the indent, as LibreOffice writes such levels:
// given the default tab, tab stops, font alignment, wrap and direction as well,
// LibreOffice misread the rest of the level and drew the subtitle pale and wrapped.
constexpr uint32_t kNumberedLevelPara = 0x7DFF;

void level(Writer& w, Bytes& b, const ThingAttr& a, uint32_t pf, uint32_t cf, bool useDefault) {
  w.writePara(b, a, pf, useDefault);
  w.writeChar(b, a, cf, useDefault, true);
}

// Level 0 is written with full masks and each later level as its difference from the one before;
// two equal levels leave just two zero masks. No level numbers are written here, while instances 5
// to 8 carry one before each level.
void leveledStyle(Writer& w, Rec* parent, uint16_t instance, const ThingAttr* records, int n, bool useDefault) {
  Bytes b;
  put16(b, uint32_t(n));
  for (int i = 0; i < n; i++) {
    uint32_t pf = kFullPara, cf = kFullChar;
    if (i > 0) w.masks(records[i - 1], records[i], &pf, &cf, useDefault);
    level(w, b, records[i], pf, cf, useDefault);
  }
  atom(parent, 4003, 0, instance, std::move(b));
}

void otherStyle(Rec* parent) {
  Bytes b;
  put16(b, 5);
  // The values must follow the field order of writePara for this mask: bullet flags, character,
  // font and size, four colour bytes, then alignment, spacings, indents, default tab and the rest.
  put32(b, kFullPara);
  for (uint32_t v : {0u, 0x2022u, 0u, 100u}) put16(b, v);
  for (int i = 0; i < 4; i++) put8(b, 0);
  for (uint32_t v : {0u, 100u, 0u, 0u, 0u, 0u, 576u, 0u, 0u, 2u, 0u}) put16(b, v);
  put32(b, kFullChar);
  for (uint32_t v : {0u, 0u, 0xFFFFu, 0xFFFFu, 0xFFFFu, 24u}) put16(b, v);
  for (uint8_t v : {0, 0, 0, 1}) put8(b, v);
  put16(b, 0);
  for (int l = 1; l <= 4; l++) {
    // Mask 0x500 is left margin plus indent, both 288 times the level: level 2 writes 576 twice.
    // The zero that follows is the empty character mask.
    put32(b, 0x500);
    put16(b, uint32_t(288 * l));
    put16(b, uint32_t(288 * l));
    put32(b, 0);
  }
  atom(parent, 4003, 0, 4, std::move(b));
}

void sizedStyle(Rec* parent, uint16_t instance, std::initializer_list<int> sizes) {
  Bytes b;
  // The count is fixed at five, so the list must hold five sizes. Each level writes its number, an
  // empty paragraph mask and a character mask with the size alone.
  put16(b, 5);
  int n = 0;
  for (int s : sizes) {
    put16(b, uint32_t(n++));
    put32(b, 0);
    put32(b, 0x20000);
    put16(b, uint32_t(s));
  }
  atom(parent, 4003, 0, instance, std::move(b));
}

void masterStyles(Writer& w, Rec* parent) {
  GE* ge = w.ge;
  Template* t = ge->tmpl;
  {
    Bytes b;
    put16(b, 1);
    level(w, b, w.titleStyle[0], kFullPara, kFullChar, false);
    atom(parent, 4003, 0, 0, std::move(b));
  }
  ThingAttr body[5], notes[5];
  for (int i = 0; i < 5; i++) {
    body[i] = w.bodyStyle[i];
    notes[i] = t ? t->notesAttr[1 + i] : w.bodyStyle[0];
    if (!t) {
      // Without a template each level is derived from the one before: the default 320000 gives
      // sizes 32, 28, 24, 20 and 16, and the left margin grows by 500, which paraValue turns into
      // 288.
      if (i > 0) {
        body[i] = body[i - 1];
        body[i].w[TA_PARA0 + 1] += 500;
        body[i].w[TA_SIZE] -= 40000;
        notes[i] = notes[i - 1];
        notes[i].w[TA_PARA0 + 1] += 500;
      } else {
        notes[0].w[TA_SIZE] = 200000;
      }
    }
  }
  leveledStyle(w, parent, 1, body, 5, false);
  // Notes colours are matched with useDefault, since the notes master and notes pages are given
  // the default scheme.
  leveledStyle(w, parent, 2, notes, 5, true);
  {
    // Centred body: the subtitle record, then the body level 1's character changes.
    const ThingAttr& sub = t ? t->titleAttr[1] : w.titleStyle[0];
    Bytes b;
    put16(b, 5);
    put16(b, 0);
    level(w, b, sub, kNumberedLevelPara, kFullChar, false);
    uint32_t pf = 0, cf = 0;
    if (t) w.masks(sub, t->slideAttr[2], &pf, &cf, false);
    put16(b, 1);
    w.writePara(b, sub, 0, false);
    w.writeChar(b, t ? t->slideAttr[2] : sub, cf, false, true);
    for (int l = 2; l <= 4; l++) {
      put16(b, uint32_t(l));
      put32(b, 0);
      put32(b, 0);
    }
    atom(parent, 4003, 0, 5, std::move(b));
  }
  {
    const ThingAttr& title = t ? t->titleAttr[0] : w.titleStyle[0];
    uint32_t pf = 0, cf = 0;
    // Instance 6 holds just what differs from the title of instance 0. Without a template both are
    // the same record and the masks come out zero.
    w.masks(w.titleStyle[0], title, &pf, &cf, false);
    Bytes b;
    put16(b, 1);
    put16(b, 0);
    level(w, b, title, pf, cf, false);
    atom(parent, 4003, 0, 6, std::move(b));
  }
  sizedStyle(parent, 7, {28, 24, 20, 18, 18});
  sizedStyle(parent, 8, {24, 20, 18, 16, 16});
}

Bytes fontEntity(const char* name) {
  Bytes b;
  const size_t n = name ? std::strlen(name) : 0;
  // The name fills 32 units, padded with zeros. A longer one is cut, and 32 or more characters
  // leave no terminating zero.
  for (size_t i = 0; i < 32; i++) put16(b, i < n ? uint8_t(name[i]) : 0);
  for (int i = 0; i < 4; i++) put8(b, 0);
  return b;
}

// --- Atoms of slides and views --------------------------------------------------------

Bytes slideAtom(uint32_t layout, const uint8_t holders[8], uint32_t master, uint32_t notes, uint16_t flags) {
  Bytes b;
  put32(b, layout);
  for (int i = 0; i < 8; i++) put8(b, holders[i]);
  put32(b, master);
  put32(b, notes);
  put16(b, flags);
  put16(b, 0);
  return b;
}

Bytes viewInfo(GE* ge) {
  Bytes b;
  const int zx = ge->zoomX > 0 ? ge->zoomX : 1000, zy = ge->zoomY > 0 ? ge->zoomY : 1000;
  for (uint32_t v : {uint32_t(zx / 10), 100u, uint32_t(zy / 10), 100u}) put32(b, v);
  for (uint32_t v : {0x0012B618u, 0x3002F2C9u, 0x0012B610u, 0x00000008u}) put32(b, v);
  put32(b, uint32_t(convertCoord(ge->viewX)));
  put32(b, uint32_t(convertCoord(ge->viewY)));
  put32(b, uint32_t(convertCoord(ge->scrollPosX - ge->pageOriginX)));
  put32(b, uint32_t(convertCoord(ge->scrollPosY - ge->pageOriginY)));
  put8(b, 0);
  put8(b, 0);
  put16(b, 0);
  return b;
}

void documentContainer(Writer& w, Rec* root) {
  GE* ge = w.ge;
  Rec* doc = container(root, 1000);
  // Must come before any text: the slide texts below and masterStyles later take their differences
  // against the styles set here.
  w.setDefaultAttrs();
  {
    const GePrintInfo& p = ge->printInfo;
    const GePrintInfo* n = notesSetup(ge);
    Bytes b;
    const int sw = convertCoord(p.pageWidth - p.margins[0] - p.margins[2]);
    const int sh = convertCoord(p.pageHeight - p.margins[1] - p.margins[3]);
    put32(b, uint32_t(sw));
    put32(b, uint32_t(sh));
    put32(b, uint32_t(n ? convertCoord(n->pageWidth - n->margins[0] - n->margins[2]) : sw));
    put32(b, uint32_t(n ? convertCoord(n->pageHeight - n->margins[1] - n->margins[3]) : sh));
    put32(b, 5);
    put32(b, 10);
    // These two words sit at byte offsets 24 and 28 and receive the persist numbers of notes
    // master and handout at the end. Adding a field before them would move those offsets.
    put32(b, 0);
    put32(b, 0);
    put16(b, 1);
    put16(b, 0);
    for (uint8_t v : {0, 0, 0, 1}) put8(b, v);
    w.documentAtom = atom(doc, 1001, 1, 0, std::move(b));
  }
  Rec* env = container(doc, 1010);
  Rec* kinsoku = container(env, 4040, 2);
  atom(kinsoku, 4050, 0, 3, words({0}));
  Rec* fonts = container(env, 2005);
  // The instance is the font's index, and charValue writes that index into the runs, so the order
  // must stay that of ge->fonts.
  for (int i = 0; i < ge->fontCount; i++) atom(fonts, 4023, 0, uint16_t(i), fontEntity(ge->fonts[i]));
  {
    Bytes b;
    put32(b, 7);
    put16(b, 0);
    put16(b, 0x0409);
    put16(b, 0);
    put16(b, 0);
    atom(env, 4009, 0, 0, std::move(b));
  }
  otherStyle(env);
  buildDrawingGroup(w, container(doc, 1035));
  Rec* masters = container(doc, 4080, 1);
  slidePersist(w, masters, 0, 0, w.newMasterId(), nullptr);
  Rec* list = container(doc, 2000);
  Rec* vba = container(list, 1023, 1);
  atom(vba, 1024, 2, 0, words({0, 0, 2}));
  Rec* view = container(list, 1018);
  atom(view, 1022, 0, 0, Bytes{0, 0, 0});
  atom(view, 1021, 0, 0, viewInfo(ge));
  atom(view, 1019, 0, 7, words({0, 2160}));
  atom(view, 1019, 0, 7, words({1, 2880}));
  headersFooters(doc, 3, &ge->hdrFtr.pages[0]);
  if (const GePrintInfo* n = notesSetup(ge)) headersFooters(doc, 4, &n->hdrFtr.pages[0]);
  // The slides with their texts.
  Rec* slides = container(doc, 4080, 0);
  w.slideIds.assign(size_t(ge->pageCount), 0);
  for (int i = 0; i < ge->pageCount; i++) {
    Page& page = ge->pages[i];
    const int layout = page.layoutId[0];
    if (layout == 9) {
      slidePersist(w, slides, 4, 0, w.newSlideId(), &w.slidePersists);
    } else {
      const std::vector<thing*> holders = placeholders(&page.group);
      slidePersist(w, slides, scanKinds(&page.group, shapeKind) ? 4 : 0, uint32_t(holders.size()), w.newSlideId(),
                   &w.slidePersists);
      int n = 0;
      for (thing* h : holders) {
        const int type = templateStringType(layout, h);
        if (type < 0) continue;
        // n counts only the headers written. Layout 2 with roles 1, 13 and 2 gives header 0 of
        // type 0 and header 1 of type 7.
        atom(slides, 3999, 0, uint16_t(n++), words({uint32_t(type)}));
        thing* text = textChild(h);
        const int length =
            text ? textAtoms(w, slides, text, type == 0 || type == 5 || type == 6, type == 1, false, true, false, false)
                 : 0;
        if (!length) {
          Bytes b;
          put32(b, 1);
          put32(b, 1);
          put16(b, 0);
          put16(b, 0);
          atom(slides, 4010, 0, 0, std::move(b));
        }
      }
    }
    w.slideIds[size_t(i)] = w.lastSlideId;
  }
  bool anyNotes = false;
  for (int i = 0; i < ge->pageCount; i++) anyNotes |= hasNotes(ge->pages[i]);
  if (anyNotes) {
    Rec* notes = container(doc, 4080, 2);
    for (int i = 0; i < ge->pageCount; i++)
      if (hasNotes(ge->pages[i])) slidePersist(w, notes, 4, 0, w.slideIds[size_t(i)], &w.notesPersists);
  }
  atom(doc, 1002, 0, 0);
}

void mainMaster(Writer& w, Rec* root) {
  GE* ge = w.ge;
  Rec* m = container(root, 1016);
  const uint8_t holders[8] = {1, 2, 7, 9, 8, 0, 0, 0};
  atom(m, 1007, 2, 0, slideAtom(1, holders, 0, 0, 0));
  if (const GePrintInfo* n = notesSetup(ge))
    atom(m, 4058, 0, 0, headersFootersAtom(headerFooterInfo(&n->hdrFtr.pages[0])));
  // The instance 6 scheme may come from a page when the template has none of its own; the instance
  // 1 scheme at the end is either the template's or the default.
  atom(m, 2032, 0, 6, colorScheme(w, w.masterListScheme()));
  masterStyles(w, m);
  atom(m, 1017, 0, 0, ssSlideInfo(ge->cvt.slideStyle[0], ge->cvt.slideStyle[1], ge->cvt.slideStyle[2], true));
  buildMainMasterDrawing(w, container(m, 1036));
  atom(m, 2032, 0, 1, colorScheme(w, w.templateScheme() ? w.schemeOf(ge->tmpl->masters[0].scheme) : w.defaults()));
}

int pagePlaceholderCount(thing* group) { return int(placeholders(group).size()); }

}  // namespace

bool scanKinds(thing* group, bool (*wanted)(int kind)) {
  GroupData* g = groupOf(group);
  if (!g) return false;
  for (int i = 0; i < g->count; i++) {
    thing* t = g->members[i];
    if (!t) continue;
    if (wanted(t->kind)) return true;
    if (t->kind == GROUP) return scanKinds(t, wanted);
  }
  return false;
}

int pptLayout(GE* ge, int page) {
  const Page& p = ge->pages[page];
  switch (p.layoutId[0]) {
    case 0: return 0;
    case 1: return pagePlaceholderCount(const_cast<thing*>(&p.group)) == 1 ? 7 : 1;
    case 2: return 8;
    case 3: return 9;
    case 4: return 11;
    case 5: return 10;
    case 6: return 13;
    case 7: return 7;
    case 8: return 14;
    default: return 16;
  }
}

int placeholderId(GE*, int, thing* placeholder) {
  const TemplateData* d = static_cast<TemplateData*>(placeholder->data);
  switch (d->placeholderKind) {
    case 0: return 19;
    case 1: return d->value == 1 ? 15 : d->value == 2 ? 16 : 13;
    case 2: return 14;
    case 3: return 22;
    case 4: return 20;
    case 13: return 21;
    default: return 0;
  }
}

Bytes ssSlideInfo(int effect, int delay, int speed, bool master) {
  struct Effect {
    int type, direction;
    std::initializer_list<int> numbers;
  };
  // No number stands in two rows; if one did, the last row would win because the loop does not
  // stop. 27 gives type 10 and direction 3; a number without a row, such as 24, keeps type 0 and
  // direction 2.
  static const Effect effects[] = {
      {5, 0, {1}},          {10, 2, {2}},         {10, 0, {4}},     {10, 3, {6, 27, 28}}, {10, 1, {8, 29, 30}},
      {4, 2, {3}},          {4, 0, {5}},          {4, 3, {7}},      {4, 1, {9}},          {4, 5, {10}},
      {4, 6, {11}},         {4, 4, {12}},         {4, 7, {13}},     {2, 0, {14, 25}},     {2, 1, {15, 26}},
      {3, 1, {16, 17, 31, 32, 35, 36}}, {3, 0, {33, 34}}, {11, 0, {18, 41}}, {11, 1, {23, 46}}, {13, 1, {19}},
      {13, 0, {20}},        {13, 3, {21}},        {13, 2, {22}},    {7, 0, {37}},         {7, 2, {38}},
      {7, 3, {39}},         {7, 1, {40}},         {7, 5, {42}},     {7, 6, {43}},         {7, 4, {44}},
      {7, 7, {45}},
  };
  int type = 0, direction = 2;
  for (const Effect& e : effects)
    for (int n : e.numbers)
      if (n == effect) type = e.type, direction = e.direction;
  Bytes b;
  // A negative delay writes time 0 with flag 0x0001; zero or more writes delay times 1000 with
  // 0x0400, so 5 becomes 5000.
  put32(b, delay < 0 ? 0 : uint32_t(delay) * 1000);
  put32(b, 0);
  put8(b, uint32_t(direction));
  put8(b, uint32_t(type));
  put16(b, delay < 0 ? 0x0001 : 0x0400);
  // Speed 1 is tested first since it is also below 26: 1 gives 2, 25 gives 1 and 26 gives 0.
  put8(b, speed == 1 ? 2 : speed < 26 ? 1 : 0);
  const uint8_t tail[3] = {uint8_t(master ? 0x4B : 0), uint8_t(master ? 0x06 : 0), uint8_t(master ? 0x30 : 0)};
  for (uint8_t v : tail) put8(b, v);
  return b;
}

int buildDocumentStream(Writer& w, Rec* root) {
  GE* ge = w.ge;
  documentContainer(w, root);
  // The document is persist object 1 and the main master 2. With a template the notes master is 3,
  // the handout 4 and the first slide 5; without one the first slide is 3.
  w.persistCount = 1;
  mainMaster(w, root);
  w.persistCount = 2;
  uint32_t notesMasterId = 0, handoutId = 0;
  const Scheme defaults = w.defaults();
  if (ge->tmpl) {
    Rec* n = container(root, 1008);
    atom(n, 1009, 1, 0, words({0x80000000u, 0}));
    buildNotesDrawing(w, container(n, 1036), &ge->tmpl->masters[3].group, true);
    atom(n, 2032, 0, 1, colorScheme(w, defaults));
    notesMasterId = ++w.persistCount;
    Rec* h = container(root, 4041);
    buildHandoutDrawing(w, container(h, 1036));
    atom(h, 2032, 0, 1, colorScheme(w, defaults));
    handoutId = ++w.persistCount;
  }
  const uint32_t firstSlide = w.persistCount + 1;
  for (int i = 0; i < ge->pageCount; i++) {
    // Set before any colour of the slide is resolved, because slideScheme and schemePosition look
    // up the page through it.
    w.currentSlide = i;
    Page& page = ge->pages[i];
    Rec* s = container(root, 1006);
    uint8_t holders[8] = {};
    int n = 0;
    for (thing* h : placeholders(&page.group))
      if (n < 8) holders[n++] = uint8_t(placeholderId(ge, page.layoutId[0], h));
    uint16_t flags = 0;
    // The page bits are inverted: a clear bit means the slide follows the master. pageFlags 0x08,
    // an own scheme, gives 1 + 4 = 5; pageFlags 0 gives 7.
    if (!(page.pageFlags & 0x01)) flags |= 1;
    if (!(page.pageFlags & 0x04)) flags |= 4;
    if (!(page.pageFlags & 0x08)) flags |= 2;
    atom(s, 1007, 2, 0,
         slideAtom(uint32_t(pptLayout(ge, i)), holders, 0x80000000u, hasNotes(page) ? w.slideIds[size_t(i)] : 0, flags));
    atom(s, 1017, 0, 0, ssSlideInfo(page.slideStyle[0], page.slideStyle[1], page.slideStyle[2], false));
    if (const HdrFtrPage* hf = slideHeaderFooter(ge, i)) headersFooters(s, 3, hf);
    buildSlideDrawing(w, container(s, 1036), i);
    atom(s, 2032, 0, 1, colorScheme(w, w.slideScheme()));
    ++w.persistCount;
  }
  const uint32_t firstNotes = w.persistCount + 1;
  for (int i = 0; i < ge->pageCount; i++) {
    Page& page = ge->pages[i];
    if (!hasNotes(page)) continue;
    w.currentSlide = i;
    Rec* n = container(root, 1008);
    atom(n, 1009, 1, 0, words({w.slideIds[size_t(i)], 7}));
    buildNotesDrawing(w, container(n, 1036), page.notes, false);
    atom(n, 2032, 0, 1, colorScheme(w, defaults));
    ++w.persistCount;
  }
  // Fix-ups now that every persist object exists.
  finishDrawingGroup(w, root);
  if (w.documentAtom && ge->tmpl) {
    Bytes& d = w.documentAtom->data;
    for (int i = 0; i < 4; i++) d[24 + size_t(i)] = uint8_t(notesMasterId >> (8 * i));
    for (int i = 0; i < 4; i++) d[28 + size_t(i)] = uint8_t(handoutId >> (8 * i));
  }
  auto setRef = [](Rec* r, uint32_t id) {
    for (int i = 0; i < 4; i++) r->data[size_t(i)] = uint8_t(id >> (8 * i));
  };
  if (w.masterPersist) setRef(w.masterPersist, 2);
  // Works because the slides were numbered in the order their atoms were collected: with a
  // template and three slides the references are 5, 6 and 7, and the notes start at 8.
  for (size_t i = 0; i < w.slidePersists.size(); i++) setRef(w.slidePersists[i], firstSlide + uint32_t(i));
  for (size_t i = 0; i < w.notesPersists.size(); i++) setRef(w.notesPersists[i], firstNotes + uint32_t(i));
  return 0;
}

std::string firstSlideTitle(Writer& w) {
  GE* ge = w.ge;
  if (ge->pageCount > 0)
    for (thing* h : placeholders(&ge->pages[0].group))
      if (slotOf(h)->placeholderKind == 1) {
        if (thing* text = textChild(h)) return stringOfText(text);
        break;
      }
  return XLT("No Slide Title");
}

}  // namespace ppt
