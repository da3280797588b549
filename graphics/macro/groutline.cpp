// Outline text files poured into the slides of a presentation, and the text being
// edited read back as paragraph strings and character ranges. An outline file has
// one entry a line: a line without a leading TAB is a slide title, a line with one
// is body text whose further TABs give its level and stay in the text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cvt_text.h"
#include "cvtpage.h"
#include "cvtutl2.h"
#include "errcodes.h"
#include "gedoc.h"
#include "gepage.h"
#include "getextedit.h"
#include "grmacro.h"
#include "kvhostsvc.h"
#include "kvfont.h"
#include "kvtext.h"

namespace {

constexpr int kTitleLayout = 0;

// Placeholder roles by the region word: 0 and 1 titles, 2 a title page's subtitle,
// anything else body text.
int roleOf(const thing* t) {
  const auto* d = t && t->kind == TEMPLATE ? static_cast<const TemplateData*>(t->data) : nullptr;
  return d ? d->value : -1;
}

bool isTitleRole(int role) { return role == 0 || role == 1; }

thing* firstPlaceholder(GE* ge, int page, bool (*wanted)(int)) {
  const GroupData* g = page >= 0 && page < ge->pageCount ? geMembers(&ge->pages[page].group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] && g->members[i]->kind == TEMPLATE && wanted(roleOf(g->members[i]))) return g->members[i];
  return nullptr;
}

bool boxHasText(const thing* box) {
  const auto* d = box && box->kind == TEXTBOX ? static_cast<const TextboxData*>(box->data) : nullptr;
  for (int i = 0; d && i < d->childCount; i++) {
    const auto* td = d->children[i] ? static_cast<const TextData*>(d->children[i]->data) : nullptr;
    if (td && td->length > 0) return true;
  }
  return false;
}

// One paragraph appended to a placeholder's text: a line feed starts it when the box
// holds text already. Characters are taken byte for byte.
thing* addLine(GE* ge, thing* placeholder, const ThingAttr& attr, const std::string& line) {
  thing* box = placeholder ? tGetTemplateText(ge, placeholder, 1) : nullptr;
  if (!box || box == placeholder) return nullptr;
  thing* run = makeThing(ge, TEXT, &attr);
  if (!run) return nullptr;
  auto* td = static_cast<TextData*>(run->data);
  const bool follows = boxHasText(box);
  const size_t n = line.size() + (follows ? 1 : 0);
  gfree(ge, td->chars);
  td->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (n + 1)));
  if (!td->chars) {
    td->length = 0;
    disposeThing(ge, run, 1);
    return nullptr;
  }
  size_t k = 0;
  if (follows) td->chars[k++] = 10;
  for (unsigned char c : line) td->chars[k++] = c;
  td->chars[k] = 0;
  td->length = int32_t(n);
  addStrToTextBox(ge, box, run, -1);
  return box;
}

// Reads a line of any length; false at the end of the file with nothing read.
bool readLine(FILE* f, std::string* line) {
  line->clear();
  char buffer[1024];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, f)) {
    any = true;
    const size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') {
      line->append(buffer, n - 1);
      return true;
    }
    line->append(buffer, n);
  }
  return any;
}

}  // namespace

void grReadOutlineText(GE* ge, FILE* f) {
  Template* tm = ge->tmpl;
  if (!tm) return;
  thing* title = nullptr;
  thing* body = nullptr;
  bool first = true;
  std::string line;
  while (readLine(f, &line)) {
    const bool isBody = !line.empty() && line[0] == '\t';
    if (isBody) line.erase(0, 1);
    if (!isBody || first) {
      first = false;
      grCreateTemplateMasters(ge, ge->curPage, 1, 1);
      gNextPage(ge);
      title = body = nullptr;
      const GroupData* g = geMembers(&ge->pages[ge->curPage].group);
      for (int i = 0; g && i < g->count; i++) {
        thing* t = g->members[i];
        if (!t || t->kind != TEMPLATE) continue;
        (isTitleRole(roleOf(t)) ? title : body) = t;
      }
    }
    if (!isBody) {
      if (thing* box = addLine(ge, title, tm->titleAttr[0], line)) calcExtents(ge, box);
      continue;
    }
    // Levels 0 to 4 by the TABs left at the start; five or more keep the body's.
    size_t tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t') tabs++;
    const ThingAttr& attr = tabs <= 4 ? tm->levels[tabs] : tm->slideAttr[0];
    addLine(ge, body, attr, line);
  }
}

char* grLoadOutline(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  Template* tm = ge->tmpl;
  if (!tm) return nullptr;
  const int start = ge->curPage;
  const char* path = grTextArg(args, 0);
  const char* subtitle = grTextArg(args, 1);
  const char* titleText = grTextArg(args, 2);
  if (titleText) {
    Page& page = ge->pages[start];
    if (page.layoutId[0] != kTitleLayout) {
      page.layoutId[0] = kTitleLayout;
      grCreateTemplateMasters(ge, start, 1, 1);
    }
    if (thing* box = addLine(ge, firstPlaceholder(ge, start, isTitleRole), tm->titleAttr[0], titleText))
      calcExtents(ge, box);
  }
  if (subtitle) {
    if (thing* box = addLine(ge, firstPlaceholder(ge, start, [](int r) { return r == 2; }), tm->titleAttr[0], subtitle))
      calcExtents(ge, box);
  }
  if (path) {
    int readOnly = 1;
    if (const int code = AFTaskLockFile(path, ge->pid, &readOnly, 0)) return grErrorString(ge, code, path);
    FILE* f = AFTaskfopen(path, "r");
    if (!f) {
      const int code = ErrnoErr();
      AFTaskUnlockFile(path, ge->pid, readOnly);
      return grErrorString(ge, code, path);
    }
    grReadOutlineText(ge, f);
    AFfclose(f);
    AFTaskUnlockFile(path, ge->pid, readOnly);
  }
  grCreateTemplateMasters(ge, ge->curPage, 1, 1);
  gSetPage(ge, start);
  return nullptr;
}

namespace {

Kvtext* editedText(GE* ge) {
  if (ge->modeFlags & 0x40 || !ge->activeText) return nullptr;
  return &ge->textEdit;
}

}  // namespace

char* grGetTextStrings(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  Kvtext* text = editedText(ge);
  if (!text) return nullptr;
  if (char* err = constructForPrint(text)) freeErrString(err);
  // A line feed starts a paragraph; it ends the string before it and is not kept.
  std::vector<std::string> strings;
  std::string current;
  for (int32_t i = 0; i < text->length && text->chars; i++) {
    const uint16_t c = text->chars[i];
    if (c == 10) {
      if (!current.empty()) strings.push_back(current);
      current.clear();
      continue;
    }
    current += char(c & 0xFF);
  }
  if (!current.empty()) strings.push_back(current);
  if (strings.empty()) return nullptr;
  KelData a = KvMakeArray(int(strings.size()));
  for (size_t i = 0; i < strings.size(); i++)
    KvAddDataToArray(a, int(i), KvMakeStrData(int(strings[i].size()), strings[i].c_str()));
  *result = a;
  return nullptr;
}

char* grGetTextWordRange(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  Kvtext* text = editedText(ge);
  if (!text) return nullptr;
  const int32_t first = std::min(ge->textCursor[2], ge->textCursor[3]);
  const int32_t last = std::max(ge->textCursor[2], ge->textCursor[3]);
  int start = 0, end = 0, lineStart = 0, lineEnd = 0;
  getWordIndices(text, first, &start, &end, &lineStart, &lineEnd);
  if (last != first) {
    int s2 = 0, e2 = 0;
    // The selection ends inside a word: the range runs to that word's end.
    if (getWordIndices(text, last, &s2, &e2, &lineStart, &lineEnd) && e2 > s2) end = e2;
  }
  KelData a = KvMakeArray(2);
  KvAddDataToArray(a, 0, KvMakeIntData(start + 1));
  KvAddDataToArray(a, 1, KvMakeIntData(end - start + 1));
  *result = a;
  return nullptr;
}

char* grGetTextRange(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (!editedText(ge)) return nullptr;
  const int32_t first = std::min(ge->textCursor[2], ge->textCursor[3]);
  const int32_t last = std::max(ge->textCursor[2], ge->textCursor[3]);
  KelData a = KvMakeArray(2);
  KvAddDataToArray(a, 0, KvMakeIntData(first + 1));
  KvAddDataToArray(a, 1, KvMakeIntData(last - first + 1));
  *result = a;
  return nullptr;
}
