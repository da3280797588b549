// Headers and footers: a slide's own settings go to its page, the document's
// slide settings to the document's set, the notes and handout settings to their
// print set-ups; dates and slide numbers become field codes.

#include <cstring>
#include <string>
#include <vector>

#include "cvtcmap.h"
#include "ofutil.h"
#include "pptstate.h"

namespace {

using HeadersFooters = PptHeadersFooters;
HeadersFooters& current() { return ppt->scratch.headersFooters; }

enum { kHasDate, kAutoDate, kFormat, kUserDate, kSlideNumber, kHasHeader, kHasFooter };
// The parts of a line: the date on the inner side, the text in the centre, the
// page number on the outer side.
enum { kDatePart, kTextPart, kNumberPart };
constexpr int32_t kFooterSize = 120000;

char* copyText(GE* ge, const std::string& text) {
  auto* s = static_cast<char*>(gloc(ge, text.size() + 1));
  if (s) std::memcpy(s, text.c_str(), text.size() + 1);
  return s;
}

void setText(GE* ge, HdrFtrSlot& slot, const std::string& text) {
  gfree(ge, slot.text);
  slot.text = copyText(ge, text);
}

// The first line of a header or footer, made when missing with its parts black.
HdrFtrEntry* line(GE* ge, HdrFtrEntry*& lines, int32_t& count, int black, int32_t size) {
  if (!lines || count < 1) {
    lines = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry)));
    if (!lines) return nullptr;
    std::memset(static_cast<void*>(lines), 0, sizeof(HdrFtrEntry));
    count = 1;
    for (HdrFtrSlot& s : lines->slots) {
      s.attr[1] = size;
      s.attr[2] = black;
    }
  }
  return lines;
}

// Strings taken from the end of the list.
struct FromEnd {
  const std::vector<std::string>& all;
  size_t left;
  const std::string* next() { return left ? &all[--left] : nullptr; }
};

int black(GE* ge) {
  mlKvColormap(ge);
  return NoDupLoadCmapEntry(ge, nullptr, 0, 0, 0, 0, 255, 0, "Black");
}

// A header/footer record of a print set-up (notes or handouts): footer text,
// header text, date and page number.
void fillPrintSet(GE* ge, HdrFtrPage& page, const HeadersFooters& h, int colour) {
  FromEnd strings{h.strings, h.strings.size()};
  const uint32_t* v = h.settings;
  HdrFtrEntry* footer = nullptr;
  if (v[kHasFooter] && (footer = line(ge, page.footers, page.footerCount, colour, kFooterSize)))
    if (const std::string* s = strings.next()) setText(ge, footer->slots[kTextPart], *s);
  if (v[kHasHeader])
    if (HdrFtrEntry* header = line(ge, page.headers, page.headerCount, colour, kFooterSize))
      if (const std::string* s = strings.next()) setText(ge, header->slots[kTextPart], *s);
  if (v[kHasDate] && (footer = line(ge, page.footers, page.footerCount, colour, kFooterSize))) {
    if (v[kAutoDate]) setText(ge, footer->slots[kDatePart], ppt_get_format(int32_t(v[kFormat])));
    else if (v[kUserDate])
      if (const std::string* s = strings.next()) setText(ge, footer->slots[kDatePart], *s);
  }
  if (v[kSlideNumber] && (footer = line(ge, page.footers, page.footerCount, colour, kFooterSize)))
    setText(ge, footer->slots[kNumberPart], "#p");
}

// The text being read, or null.
PptText* fieldText() {
  pptScratch& s = ppt->scratch;
  return s.inTextbox && !s.text.chars.empty() ? &s.text : nullptr;
}

// "*" at a position becomes "#" and the code; the runs over it grow by the
// inserted characters and those after it move.
void putField(PptText& t, size_t at, const std::u16string& code) {
  t.chars[at] = u'#';
  t.chars.insert(at + 1, code);
  const int32_t n = int32_t(code.size()), pos = int32_t(at);
  auto shift = [&](auto& runs) {
    for (auto& r : runs) {
      if (r.first > pos) r.first += n;
      else if (pos < r.first + r.count) r.count += n;
    }
  };
  shift(t.runs);
  shift(t.paras);
}

void replaceLast(PptText& t, const std::u16string& code) {
  const size_t at = t.chars.rfind(u'*');
  if (at != std::u16string::npos) putField(t, at, code);
}

// A number or date field: outside the main master the text is the slide's copy
// of the field and goes; a one-character master text of the field's own
// placeholder goes too.
void numberOrDate(int32_t dropId, const std::u16string& code) {
  PptText* t = fieldText();
  if (!t) return;
  pptScratch& s = ppt->scratch;
  if (!s.mainMasterMode) {
    s.dropText = true;
    return;
  }
  if (t->chars.size() == 1) {
    if (s.placeholderId == dropId) s.dropText = true;
    else if (t->chars[0] == u'*') putField(*t, 0, code);
    return;
  }
  if (!s.dropText) replaceLast(*t, code);
}

void dropSingle() {
  if (PptText* t = fieldText(); t && t->chars.size() == 1) ppt->scratch.dropText = true;
}

}  // namespace

void doSlideNumberMCAtom(GE*, CvtState*) { numberOrDate(8, u"p"); }
void doGenericDateMCAtom(GE*, CvtState*) { numberOrDate(7, u"d1"); }

void doDateTimeMCAtom(GE*, CvtState*) {
  PptText* t = fieldText();
  if (!t) return;
  pptScratch& s = ppt->scratch;
  if (t->chars.size() == 1) s.dropText = true;
  else if (s.mainMasterMode && !s.dropText) replaceLast(*t, u"l1");
}

void doHeaderMCAtom(GE*, CvtState*) { dropSingle(); }
void doFooterMCAtom(GE*, CvtState*) { dropSingle(); }

const char* ppt_get_format(int32_t format) {
  switch (format) {
    case 2:
      return "#d4";
    case 7:
      return "#d1 #t2";
    case 8:
      return "#d1 #t1";
    case 9:
    case 12:
      return "#t2";
    case 10:
    case 11:
      return "#t1";
    default:
      return "#d1";
  }
}

void pptSetSlideHdrFtrs(GE* ge, HdrFtrPage& page, const uint32_t (&v)[8], const std::vector<std::string>& strings) {
  FromEnd from{strings, strings.size()};
  const int colour = black(ge);
  HdrFtrEntry* footer = line(ge, page.footers, page.footerCount, colour, kFooterSize);
  if (!footer) return;
  if (v[kHasFooter])
    if (const std::string* s = from.next()) setText(ge, footer->slots[kTextPart], *s);
  if (v[kHasDate]) {
    if (v[kAutoDate]) setText(ge, footer->slots[kDatePart], ppt_get_format(int32_t(v[kFormat])));
    else if (v[kUserDate])
      if (const std::string* s = from.next()) setText(ge, footer->slots[kDatePart], *s);
  }
  if (v[kSlideNumber]) setText(ge, footer->slots[kNumberPart], "#p");
}

void pptStartHeadersFooters(GE*, CvtState*, uint32_t instance) {
  HeadersFooters& h = current();
  h = HeadersFooters{};
  if (instance == 0) {
    // A slide's own; outside a slide there is nothing it applies to.
    h.ignore = !ppt->scratch.slideMode;
    return;
  }
  h.mode = instance == 64 ? 7 : 1;
}

void doHeadersFootersAtom(GE*, CvtState*, const uint32_t (&settings)[8]) {
  HeadersFooters& h = current();
  if (h.ignore) return;
  std::memcpy(h.settings, settings, sizeof h.settings);
  h.strings.clear();
  h.kinds.clear();
}

void pptHeadersFootersString(const std::string& text, uint32_t instance) {
  HeadersFooters& h = current();
  if (h.ignore) return;
  // The strings are taken from the end as footer, header and date: one of a kind
  // goes after those of the kinds before it (LibreOffice writes the footer before
  // the date, which then took the footer's place and the footer the date's).
  size_t at = h.strings.size();
  while (at > 0 && h.kinds[at - 1] > instance) --at;
  h.strings.insert(h.strings.begin() + long(at), text);
  h.kinds.insert(h.kinds.begin() + long(at), instance);
}

void pptEndHeadersFooters(GE* ge, CvtState*) {
  HeadersFooters& h = current();
  const int colour = black(ge);
  if (!h.ignore) {
    if (ppt->scratch.slideMode) {
      Page* page = ge->pages && ge->curPage >= 0 && ge->curPage < ge->pageCount ? &ge->pages[ge->curPage] : nullptr;
      if (page && !page->hdrFtrPage) {
        page->hdrFtrPage = static_cast<HdrFtrPage*>(gloc(ge, sizeof(HdrFtrPage)));
        if (page->hdrFtrPage) {
          std::memset(static_cast<void*>(page->hdrFtrPage), 0, sizeof(HdrFtrPage));
          page->hdrFtrPage->headerHeight = page->hdrFtrPage->footerHeight = 250;
        }
      }
      if (page && page->hdrFtrPage) pptSetSlideHdrFtrs(ge, *page->hdrFtrPage, h.settings, h.strings);
    } else if (h.mode == 1) {
      pptSetSlideHdrFtrs(ge, ge->hdrFtr.pages[0], h.settings, h.strings);
    } else {
      for (GePrintInfo** print : {ge->notesPrint, ge->handoutPrint})
        if (print && *print) fillPrintSet(ge, (*print)->hdrFtr.pages[0], h, colour);
    }
  }
  h = HeadersFooters{};
}
