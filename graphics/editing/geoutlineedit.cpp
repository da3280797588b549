// Editing in the outline view: typing, Return, deletion and level changes made in
// the one outline text land in the placeholder texts of the slides; Return in a
// title, a break deleted before a title and levels past the top make, join and
// delete slides. The view is built again from the slides after each edit, so the
// outline text and the placeholders never disagree.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cvt_text.h"
#include "cvtpage.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "getemplate.h"
#include "geoutline.h"
#include "gepage.h"
#include "getextedit.h"

namespace {

using Text = std::u16string;
constexpr int kTitle = 0, kSubtitle = 1, kList = 2;
constexpr uint32_t kSegFolded = 0x02, kSegDead = 0x10;
constexpr uint16_t kBreak = 10, kTab = 9;

// Where the cursor goes once the view is built again: a slide, the nth segment of
// it and the offset in that segment.
struct Target {
  int page, nth, offset;
};

bool editable(GE* ge) { return ge->docKind == 2 && ge->tmpl && ge->tmpl->segmentCount > 0; }

// The segments made again from the slides (things may have come and gone since),
// the cursor and selection left where they are.
void resync(GE* ge) {
  const int32_t a = ge->textCursor[2], b = ge->textCursor[3];
  gCreateSegInfo(ge, ge->pages, ge->pageCount);
  ge->textCursor[2] = a, ge->textCursor[3] = b;
}

TextboxData* boxData(thing* placeholder) {
  TemplateData* td = gePlaceholder(placeholder);
  thing* box = td ? td->part : nullptr;
  return box && box->kind == TEXTBOX ? static_cast<TextboxData*>(box->data) : nullptr;
}

Text textOf(thing* placeholder) {
  Text s;
  const TextboxData* d = boxData(placeholder);
  for (int i = 0; d && i < d->childCount; i++) {
    const thing* run = d->children[i];
    const auto* td = run && run->kind == TEXT ? static_cast<const TextData*>(run->data) : nullptr;
    if (td && td->chars) s.append(td->chars, td->chars + td->length);
  }
  return s;
}

// The character words an attribute change in the outline gives the slides' text
// (fills and colours, face, size and styles), and the paragraph words, which go to
// whole paragraphs.
constexpr int kCharWords[] = {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG, TA_LINE_PAT, TA_LINE_TYPE,
                              TA_LINE_FG,  TA_LINE_BG,   TA_FONT,    TA_SIZE,    TA_UNDERLINE, TA_THRU,
                              TA_BOLD,     TA_ITALICS,   TA_SHEAR,   TA_ANGLE,   TA_XYOFFS, TA_SUBSUP};

// Undo steps of the outline: a text edit inside one placeholder keeps a copy of its
// text box as it was (kind 2 typing, 3 deletion, 4 a level change); an edit that
// changes slides leaves nothing to undo.
constexpr int kUndoOutlineInsert = 2, kUndoOutlineDelete = 3, kUndoOutlineChange = 4;

void recordText(GE* ge, int page, thing* placeholder, int kind) {
  setUndo(ge, kind, 1);
  const GroupData* g = page >= 0 && page < ge->pageCount ? geMembers(&ge->pages[page].group) : nullptr;
  int member = -1;
  for (int i = 0; g && i < g->count && member < 0; i++)
    if (g->members[i] == placeholder) member = i;
  UndoNode* n = member >= 0 ? geNewUndoNode(ge) : nullptr;
  if (!n) return;
  n->pos = page;
  n->pos2 = member;
  n->inPlaceholder = 1;
  const TemplateData* td = gePlaceholder(placeholder);
  n->thing = td && td->part ? tCopy(ge, td->part, 1, 0, 1, 0) : nullptr;
}

void noUndo(GE* ge) { setUndo(ge, 0, 1); }

int levelAt(const Text& s, size_t from) {
  int tabs = 0;
  while (from < s.size() && s[from] == kTab) from++, tabs++;
  return std::min(tabs, 4);
}

// The start of the paragraph holding offset: just after the line break before it.
size_t paragraphStart(const Text& s, size_t offset) {
  offset = std::min(offset, s.size());
  while (offset > 0 && s[offset - 1] != kBreak) offset--;
  return offset;
}

size_t paragraphEnd(const Text& s, size_t offset) {
  while (offset < s.size() && s[offset] != kBreak) offset++;
  return offset;
}

bool sameAttr(const ThingAttr& a, const ThingAttr& b) {
  return std::memcmp(a.set, b.set, sizeof a.set) == 0 && std::memcmp(a.w, b.w, sizeof a.w) == 0;
}

// The runs a placeholder's text holds: every character with the attributes of its run.
struct Styled {
  Text chars;
  std::vector<ThingAttr> attrs;
};

Styled styledOf(thing* placeholder) {
  Styled out;
  const TextboxData* d = boxData(placeholder);
  for (int i = 0; d && i < d->childCount; i++) {
    const thing* run = d->children[i];
    const auto* td = run && run->kind == TEXT ? static_cast<const TextData*>(run->data) : nullptr;
    if (!td || !td->chars) continue;
    out.chars.append(td->chars, td->chars + td->length);
    out.attrs.insert(out.attrs.end(), size_t(std::max(td->length, 0)), run->attr);
  }
  return out;
}

// The level of the paragraph that holds each character.
std::vector<int> levelsOf(const Text& s) {
  std::vector<int> out(s.size(), 0);
  for (size_t p = 0; p < s.size();) {
    const size_t first = p > 0 || (!s.empty() && s[0] == kBreak) ? p + 1 : p;
    const size_t q = paragraphEnd(s, std::min(first, s.size()));
    const int level = levelAt(s, std::min(first, s.size()));
    for (size_t i = p; i < std::min(q, s.size()); i++) out[i] = level;
    if (q >= s.size()) break;
    p = q;
  }
  return out;
}

// The placeholder's text replaced by characters with their attributes: a run for
// every stretch of one look inside a paragraph (each paragraph after the first
// starting with its line break). An empty text gives the box up: the placeholder
// shows its prompt again.
void writeRuns(GE* ge, thing* placeholder, const Text& s, const std::vector<ThingAttr>& attrs) {
  TemplateData* td = gePlaceholder(placeholder);
  if (!td) return;
  if (TextboxData* d = boxData(placeholder)) {
    for (int i = 0; i < d->childCount; i++)
      if (d->children[i]) disposeThing(ge, d->children[i], 1);
    gfree(ge, d->children);
    d->children = nullptr;
    d->childCount = 0;
  }
  if (s.empty()) {
    disposeThing(ge, td->part, 1);
    td->part = nullptr;
    return;
  }
  thing* box = tGetTemplateText(ge, placeholder, 1);
  if (!box || box == placeholder || box->kind != TEXTBOX) return;
  if (TextboxData* d = static_cast<TextboxData*>(box->data); d && d->childCount > 0) {
    for (int i = 0; i < d->childCount; i++) disposeThing(ge, d->children[i], 1);
    gfree(ge, d->children);
    d->children = nullptr;
    d->childCount = 0;
  }
  for (size_t p = 0; p < s.size();) {
    size_t q = p + 1;
    while (q < s.size() && s[q] != kBreak && sameAttr(attrs[q], attrs[p])) q++;
    thing* run = makeThing(ge, TEXT, &attrs[p]);
    auto* rd = run ? static_cast<TextData*>(run->data) : nullptr;
    if (!rd) break;
    gfree(ge, rd->chars);
    const size_t n = q - p;
    rd->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (n + 1)));
    if (!rd->chars) {
      rd->length = 0;
      disposeThing(ge, run, 1);
      break;
    }
    std::copy(s.begin() + long(p), s.begin() + long(q), rd->chars);
    rd->chars[n] = 0;
    rd->length = int32_t(n);
    addStrToTextBox(ge, box, run, -1);
    p = q;
  }
  calcExtents(ge, box);
  calcExtents(ge, placeholder);
}

// The placeholder's text made the given characters. The characters the edit left
// keep the look they had while their paragraph keeps its level, and typed ones take
// the look of the character before them; a paragraph whose level changed, or a new
// one, takes its level's record when the template has one, else the nearest old
// run's look, else the title's.
// A placeholder's text written again with the runs the edit kept; the characters
// typed..typedEnd take the character words of typing when it is given.
void setText(GE* ge, thing* placeholder, int kind, const Text& s, const ThingAttr* typing = nullptr,
             size_t typed = 0, size_t typedEnd = 0) {
  Template* tm = ge->tmpl;
  const Styled old = styledOf(placeholder);
  const std::vector<int> oldLevels = levelsOf(old.chars), levels = levelsOf(s);
  // What the edit kept: the common start and the common end of the two texts.
  size_t head = 0;
  while (head < s.size() && head < old.chars.size() && s[head] == old.chars[head]) head++;
  size_t tail = 0;
  while (tail < s.size() - head && tail < old.chars.size() - head &&
         s[s.size() - 1 - tail] == old.chars[old.chars.size() - 1 - tail])
    tail++;
  const auto source = [&](size_t j) -> long {
    if (j < head) return long(j);
    if (j >= s.size() - tail) return long(j + old.chars.size()) - long(s.size());
    return -1;
  };
  // The look each old paragraph starts with.
  std::vector<ThingAttr> starts;
  for (size_t i = 0; i < old.chars.size(); i++)
    if (i == 0 || old.chars[i] == kBreak) starts.push_back(old.attrs[i]);
  std::vector<ThingAttr> attrs(s.size());
  size_t paragraph = 0;
  for (size_t p = 0; p < s.size(); paragraph++) {
    const size_t first = p > 0 || s[0] == kBreak ? p + 1 : p;
    const size_t q = paragraphEnd(s, std::min(first, s.size()));
    const int level = kind == kList ? levels[p] : 0;
    const ThingAttr* base = kind == kList && tm->levels[level].w[TA_SIZE] > 0 ? &tm->levels[level]
                            : !starts.empty() ? &starts[std::min(paragraph, starts.size() - 1)]
                            : kind == kList ? &tm->levels[level]
                                            : &tm->titleAttr[0];
    const ThingAttr* last = nullptr;
    for (size_t j = p; j < q; j++) {
      const long from = source(j);
      if (from >= 0 && (kind != kList || oldLevels[size_t(from)] == level)) last = &old.attrs[size_t(from)];
      else if (from >= 0 || !last) last = base;
      attrs[j] = *last;
    }
    // The line break and the tabs that start a paragraph look like its text.
    size_t text = first;
    while (text < q && s[text] == kTab) text++;
    for (size_t j = p; j < text && text < q; j++) attrs[j] = attrs[text];
    p = q;
  }
  for (size_t j = typed; typing && j < typedEnd && j < s.size(); j++)
    for (int w : kCharWords)
      if (taIsSet(*typing, w)) taSet(attrs[j], w, typing->w[w]);
  writeRuns(ge, placeholder, s, attrs);
}

// The segment an index types into: the first whose end reaches it and that edits a
// placeholder; -1 when the index lies between segments or there is none.
int segmentAt(GE* ge, int index) {
  const Template* tm = ge->tmpl;
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.end < index) continue;
    if (index < seg.start) return -1;
    if (seg.placeholder && !(seg.flags & (kSegFolded | kSegDead))) return s;
  }
  return -1;
}

int nthOnPage(GE* ge, int s) {
  const Template* tm = ge->tmpl;
  int n = 0;
  for (int i = s - 1; i >= 0 && tm->segments[i].page == tm->segments[s].page; i--) n++;
  return n;
}

Target targetOf(GE* ge, int s, int offset) { return Target{ge->tmpl->segments[s].page, nthOnPage(ge, s), offset}; }

// The segments of one slide after its title segment.
std::vector<int> bodiesOf(GE* ge, int title) {
  std::vector<int> out;
  const Template* tm = ge->tmpl;
  for (int s = title + 1; s < tm->segmentCount && tm->segments[s].kind != kTitle; s++) out.push_back(s);
  return out;
}

thing* placeholderOfKind(GE* ge, int page, int kind, bool emptyOnly = true) {
  if (page < 0 || page >= ge->pageCount) return nullptr;
  const GroupData* g = geMembers(&ge->pages[page].group);
  for (int i = 0; g && i < g->count; i++) {
    const TemplateData* td = gePlaceholder(g->members[i]);
    if (!td) continue;
    const int k = td->placeholderKind == 1 ? (td->value < 2 ? kTitle : kSubtitle)
                  : td->placeholderKind == 2 || td->placeholderKind == 14 ? kList
                                                                          : -1;
    if (k == kind && (!emptyOnly || textOf(g->members[i]).empty())) return g->members[i];
  }
  return nullptr;
}

thing* titleOf(GE* ge, int page) { return placeholderOfKind(ge, page, kTitle); }

// A new slide after page with the template's placeholders; its index, or -1.
int newSlideAfter(GE* ge, int page) {
  const uint8_t saved = ge->pressFlags;
  ge->pressFlags |= 0x10;
  const int r = gInsertPage(ge, page, 0, 1);
  ge->pressFlags = saved;
  return r == 0 ? page + 1 : -1;
}

bool isTextPlaceholder(const thing* t) {
  const TemplateData* td = gePlaceholder(t);
  return td && (td->placeholderKind == 1 || td->placeholderKind == 2 || td->placeholderKind == 14);
}

// A slide deleted from the outline: its other things go to the end of the previous
// slide. The only slide is cleared instead and set up again with the basic layout.
int gODeletePage(GE* ge, int page) {
  if (page < 0 || page >= ge->pageCount) return 0;
  const uint8_t saved = ge->pressFlags;
  ge->pressFlags |= 0x10;
  int result = 1;
  if (ge->pageCount == 1) {
    gClearPage(ge, &ge->pages[0], 0);
    gInitPage(ge, &ge->pages[0], 1);
    if (ge->tmpl) grSetTemplatePage(ge, ge->tmpl, &ge->pages[0]);
    ge->pages[0].layoutId[0] = 1;
    ge->pages[0].layoutId[1] = ge->pages[0].layoutId[2] = 2;
    ge->pages[0].layoutId[3] = ge->pages[0].layoutId[4] = 3;
    ge->curPage = 0;
    grLoadThinglist(ge);
    grCreateTemplateMasters(ge, 0, 1, 1);
    result = 0;
  } else {
    if (page > 0) {
      GroupData* g = geMembers(&ge->pages[page].group);
      for (int i = 0; g && i < g->count; i++) {
        thing* t = g->members[i];
        if (!t || isTextPlaceholder(t)) continue;
        g->members[i] = nullptr;
        addToPage(ge, &ge->pages[page - 1], t, -1);
      }
    }
    gDeletePage(ge, page, 1, 0, 0);
  }
  ge->pressFlags = saved;
  return result;
}

// A placeholder's content given to a page: into an empty placeholder of its kind
// there, else into a copy of it added at the page's end.
void moveContent(GE* ge, thing* from, int kind, int page) {
  TemplateData* fd = gePlaceholder(from);
  if (!fd || !fd->part) return;
  thing* to = placeholderOfKind(ge, page, kind);
  if (!to) {
    to = tCopy(ge, from, 1, 0, 0, 0);
    TemplateData* cd = gePlaceholder(to);
    if (!cd) return;
    disposeThing(ge, cd->part, 1);
    cd->part = nullptr;
    addToPage(ge, &ge->pages[page], to, -1);
  }
  TemplateData* td = gePlaceholder(to);
  disposeThing(ge, td->part, 1);
  td->part = fd->part;
  fd->part = nullptr;
  calcExtents(ge, to);
  calcExtents(ge, from);
}

// Return in a title: the text after the offset titles a new slide after this one,
// and the old slide's body texts move to it.
Target splitTitle(GE* ge, int s, int offset) {
  Template* tm = ge->tmpl;
  const OutlineSegment seg = tm->segments[s];
  const Text text = textOf(seg.placeholder);
  const std::vector<int> bodies = bodiesOf(ge, s);
  std::vector<thing*> moving;
  for (int b : bodies)
    if (tm->segments[b].placeholder && !textOf(tm->segments[b].placeholder).empty())
      moving.push_back(tm->segments[b].placeholder);
  const int page = newSlideAfter(ge, seg.page);
  if (page < 0) return targetOf(ge, s, offset);
  setText(ge, seg.placeholder, kTitle, text.substr(0, size_t(offset)));
  if (thing* title = titleOf(ge, page)) setText(ge, title, kTitle, text.substr(size_t(offset)));
  for (thing* from : moving) moveContent(ge, from, gePlaceholder(from)->placeholderKind == 1 ? kSubtitle : kList, page);
  return Target{page, 0, 0};
}

// Appends paragraphs to a segment's text: each starts a line of its own.
void appendParagraphs(GE* ge, const OutlineSegment& to, const Text& more) {
  if (more.empty()) return;
  Text s = textOf(to.placeholder);
  s += s.empty() ? more : Text(1, kBreak) + more;
  setText(ge, to.placeholder, to.kind, s);
}

// The nearest segment above s that shows text (not folded, not gone) and edits a
// placeholder; -1 for none.
int liveAbove(GE* ge, int s) {
  const Template* tm = ge->tmpl;
  for (int i = s - 1; i >= 0; i--) {
    const OutlineSegment& q = tm->segments[i];
    if (q.placeholder && !(q.flags & (kSegFolded | kSegDead))) return i;
  }
  return -1;
}

// The line break before segment s deleted: its text joins the line above; a
// title's slide goes, its body texts becoming paragraphs of the segment above.
void joinAbove(GE* ge, int s) {
  Template* tm = ge->tmpl;
  const int q = liveAbove(ge, s);
  if (q < 0) return;
  const OutlineSegment seg = tm->segments[s], above = tm->segments[q];
  Text joined = textOf(above.placeholder);
  if (seg.placeholder) joined += textOf(seg.placeholder);
  setText(ge, above.placeholder, above.kind, joined);
  if (seg.placeholder) setText(ge, seg.placeholder, seg.kind, Text());
  if (seg.kind != kTitle) return;
  for (int b : bodiesOf(ge, s)) {
    const OutlineSegment& body = tm->segments[b];
    if (!body.placeholder || (body.flags & kSegFolded)) continue;
    Text t = textOf(body.placeholder);
    // A list's paragraphs keep their levels; other text comes in at level 0.
    appendParagraphs(ge, above, t);
    setText(ge, body.placeholder, body.kind, Text());
  }
  if (seg.page != above.page) gODeletePage(ge, seg.page);
}

// The view made again with the cursor at the target.
void refresh(GE* ge, Target t) {
  Template* tm = ge->tmpl;
  gCreateSegs(ge, ge->pages, ge->pageCount);
  int found = tm->segmentCount - 1;
  for (int s = 0; s < tm->segmentCount; s++)
    if (tm->segments[s].page == std::min(t.page, ge->pageCount - 1)) {
      found = s;
      while (t.nth-- > 0 && found + 1 < tm->segmentCount && tm->segments[found + 1].page == tm->segments[s].page)
        found++;
      break;
    }
  tm->curSegment = std::max(found, 0);
  tm->curOffset = std::max(t.offset, 0);
  ge->fileRec.modFlags |= kGeModified;
  gRefreshOutline(ge);
}

Target convertListToTitle(GE* ge, int s, size_t ps) {
  Template* tm = ge->tmpl;
  const OutlineSegment seg = tm->segments[s];
  const Text text = textOf(seg.placeholder);
  const size_t pe = paragraphEnd(text, ps);
  const Text before = ps > 0 ? text.substr(0, ps - 1) : Text();
  const Text title = text.substr(ps, pe - ps);
  const Text after = pe < text.size() ? text.substr(pe + 1) : Text();
  const int page = newSlideAfter(ge, seg.page);
  if (page < 0) return targetOf(ge, s, int(ps));
  setText(ge, seg.placeholder, kList, before);
  if (thing* t = titleOf(ge, page)) setText(ge, t, kTitle, title);
  if (thing* l = placeholderOfKind(ge, page, kList)) setText(ge, l, kList, after);
  return Target{page, 0, 0};
}

Target convertSubtitleToTitle(GE* ge, int s) {
  Template* tm = ge->tmpl;
  const OutlineSegment seg = tm->segments[s];
  const Text text = textOf(seg.placeholder);
  const int page = newSlideAfter(ge, seg.page);
  if (page < 0) return targetOf(ge, s, 0);
  setText(ge, seg.placeholder, kSubtitle, Text());
  if (thing* t = titleOf(ge, page)) setText(ge, t, kTitle, text);
  return Target{page, 0, 0};
}

// A title indented: it and its slide's first body become list paragraphs of the
// previous slide's last body segment, and the slide goes.
bool convertTitleToList(GE* ge, int s, Target* target) {
  Template* tm = ge->tmpl;
  const OutlineSegment seg = tm->segments[s];
  const int below = s + 1 < tm->segmentCount && tm->segments[s + 1].kind != kTitle ? s + 1 : -1;
  const int above = s - 1;
  if (above < 0 || !tm->segments[above].placeholder || (tm->segments[above].flags & kSegFolded)) return false;
  const OutlineSegment into = tm->segments[above];
  const Text old = textOf(into.placeholder);
  Text moved = textOf(seg.placeholder);
  if (below >= 0 && tm->segments[below].placeholder) {
    const Text body = textOf(tm->segments[below].placeholder);
    if (!body.empty()) moved += Text(1, kBreak) + body;
    setText(ge, tm->segments[below].placeholder, tm->segments[below].kind, Text());
  }
  appendParagraphs(ge, into, moved);
  setText(ge, seg.placeholder, kTitle, Text());
  *target = Target{into.page, nthOnPage(ge, above), int(old.size()) + (old.empty() ? 0 : 1)};
  gODeletePage(ge, seg.page);
  return true;
}

}  // namespace

void gRefreshOutline(GE* ge) {
  if (ge->docKind != 2 || ge->presView != 5 || !ge->tmpl) {
    if (ge->tmpl) gCreateSegInfo(ge, ge->pages, ge->pageCount);
    return;
  }
  grUpdatePagelist(ge);
  if (ge->shell) drawScreen(ge);
}

int grOutlineInsertChars(GE* ge, int c, int index) {
  if (!editable(ge)) return 0;
  Template* tm = ge->tmpl;
  resync(ge);
  const int s = segmentAt(ge, index);
  if (s < 0) return 0;
  const OutlineSegment seg = tm->segments[s];
  Text text = textOf(seg.placeholder);
  const size_t offset = size_t(std::clamp(index - seg.start, 0, int(text.size())));
  if (c == kBreak && seg.kind == kTitle) {
    noUndo(ge);
    refresh(ge, splitTitle(ge, s, int(offset)));
    return 0;
  }
  // What a style command left waiting at the cursor goes to what is typed there.
  const ThingAttr* typing = geOutlineTypingAttr(ge);
  if (typing && index != ge->textCursor[2]) typing = nullptr;
  Text ins(1, uint16_t(c));
  if (c == kBreak) {
    // The new paragraph keeps the level of the one it splits.
    const int level = seg.kind == kList ? levelAt(text, paragraphStart(text, offset)) : 0;
    ins += Text(size_t(level), kTab);
  } else if (c == kTab) {
    return 0;
  }
  recordText(ge, seg.page, seg.placeholder, kUndoOutlineInsert);
  text.insert(offset, ins);
  setText(ge, seg.placeholder, seg.kind, text, c == kBreak ? nullptr : typing, offset, offset + ins.size());
  refresh(ge, targetOf(ge, s, int(offset + ins.size())));
  // The attributes wait on at the cursor for the characters typed after.
  if (typing) tm->outlineTypingAt = ge->textCursor[2];
  return 0;
}

int gOutlineDelete(GE* ge, int index, int count) {
  if (!editable(ge) || count <= 0) return 0;
  Template* tm = ge->tmpl;
  resync(ge);
  const int a = std::max(index, 0), b = index + count;
  const OutlineSegment& last = tm->segments[tm->segmentCount - 1];
  if (a == 0 && b >= last.end) {
    noUndo(ge);
    // Everything goes: one empty slide stays.
    while (ge->pageCount > 1) gODeletePage(ge, ge->pageCount - 1);
    gODeletePage(ge, 0);
    refresh(ge, Target{0, 0, 0});
    return 1;
  }
  // The cursor stays where the deletion began: in its segment, or at the end of the
  // segment above when it began on the line break before one.
  Target target{0, 0, 0};
  bool placed = false;
  for (int s = 0; s < tm->segmentCount && !placed; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.end < a) continue;
    if (a < seg.start) {
      const int q = liveAbove(ge, s);
      if (q >= 0) target = targetOf(ge, q, int(textOf(tm->segments[q].placeholder).size()));
    } else {
      target = targetOf(ge, s, a - seg.start);
    }
    placed = true;
  }
  // A deletion inside one segment's text can be undone; one across segments cannot.
  int inside = -1;
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.placeholder && a >= seg.start && b <= seg.end) inside = s;
  }
  if (inside >= 0)
    recordText(ge, tm->segments[inside].page, tm->segments[inside].placeholder, kUndoOutlineDelete);
  else
    noUndo(ge);
  // From the last segment up, so that the ranges and slides above stay where they were.
  bool changed = false;
  for (int s = tm->segmentCount - 1; s >= 0; s--) {
    const OutlineSegment seg = tm->segments[s];
    if (seg.placeholder && seg.end > seg.start) {
      const int from = std::max(a, seg.start), to = std::min(b, seg.end);
      if (from < to) {
        Text t = textOf(seg.placeholder);
        t.erase(size_t(from - seg.start), size_t(to - from));
        setText(ge, seg.placeholder, seg.kind, t);
        changed = true;
      }
    }
    const int brk = seg.start - 1;
    if (s > 0 && brk >= tm->segments[s - 1].end && brk >= a && brk < b && !(seg.flags & kSegFolded)) {
      joinAbove(ge, s);
      changed = true;
    }
  }
  if (!changed) return 0;
  refresh(ge, target);
  return 1;
}

int tInsertOutlineTab(GE* ge, int indent) {
  if (!editable(ge)) return 0;
  Template* tm = ge->tmpl;
  resync(ge);
  const int index = std::min(ge->textCursor[2], ge->textCursor[3]);
  const int s = segmentAt(ge, index);
  if (s < 0) return 0;
  const OutlineSegment seg = tm->segments[s];
  Text text = textOf(seg.placeholder);
  const size_t offset = size_t(std::clamp(index - seg.start, 0, int(text.size())));
  const size_t ps = paragraphStart(text, offset);
  const int level = levelAt(text, ps);
  if (seg.kind == kList) {
    if (indent) {
      if (level >= 4 || text.empty()) return 0;
      recordText(ge, seg.page, seg.placeholder, kUndoOutlineChange);
      text.insert(ps, 1, kTab);
      setText(ge, seg.placeholder, kList, text);
      refresh(ge, targetOf(ge, s, int(offset + 1)));
      return 1;
    }
    if (level > 0) {
      recordText(ge, seg.page, seg.placeholder, kUndoOutlineChange);
      text.erase(ps, 1);
      setText(ge, seg.placeholder, kList, text);
      refresh(ge, targetOf(ge, s, int(std::max(offset, ps + 1) - 1)));
      return 1;
    }
    if (text.empty()) return 0;
    noUndo(ge);
    refresh(ge, convertListToTitle(ge, s, ps));
    return 1;
  }
  if (seg.kind == kSubtitle) {
    if (indent || level > 0 || text.empty()) return 0;
    noUndo(ge);
    refresh(ge, convertSubtitleToTitle(ge, s));
    return 1;
  }
  // A title: only indenting one below the first slide's does something.
  if (!indent || s == 0 || text.empty()) return 0;
  Target target{};
  noUndo(ge);
  if (!convertTitleToList(ge, s, &target)) return 0;
  refresh(ge, target);
  return 1;
}

namespace {

void showCursor(GE* ge, int index) {
  ge->textCursor[2] = ge->textCursor[3] = index;
  geOutlineUpdateCursorInfo(ge, index);
  if (ge->shell) drawScreen(ge);
}

int outlineLength(GE* ge) {
  const Template* tm = ge->tmpl;
  return tm && tm->segmentCount > 0 ? tm->segments[tm->segmentCount - 1].end : 0;
}

// Deletes the selection; true when there was one.
bool deleteSelection(GE* ge) {
  const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
  if (a == b) return false;
  gOutlineDelete(ge, a, b - a);
  return true;
}

}  // namespace

void geOutlineTypeChar(GE* ge, int c) {
  if (!editable(ge)) return;
  deleteSelection(ge);
  grOutlineInsertChars(ge, c, ge->textCursor[2]);
}

void geOutlineDeleteKey(GE* ge, int code) {
  if (!editable(ge)) return;
  ge->tmpl->outlineTyping = false;
  if (deleteSelection(ge)) return;
  const int at = ge->textCursor[2];
  if (code == 4) {
    if (at > 0) gOutlineDelete(ge, at - 1, 1);
  } else if (at < outlineLength(ge)) {
    gOutlineDelete(ge, at, 1);
  }
}

void geOutlineMoveCursor(GE* ge, int code) {
  if (!editable(ge)) return;
  ge->tmpl->outlineTyping = false;
  const int at = ge->textCursor[2], n = outlineLength(ge);
  switch (code) {
    case 0: showCursor(ge, gOutlineIndexAbove(ge, at, 1)); break;
    case 1: showCursor(ge, std::max(at - 1, 0)); break;
    case 2: showCursor(ge, gOutlineIndexAbove(ge, at, -1)); break;
    case 3: showCursor(ge, std::min(at + 1, n)); break;
    default: break;
  }
}

void geOutlineClick(GE* ge, Point at) {
  if (!editable(ge)) return;
  ge->tmpl->outlineTyping = false;
  const int index = gOutlineIndexAt(ge, at);
  if (index >= 0) showCursor(ge, index);
}

namespace {

int markerKind(const thing* t) {
  const auto* d = t && t->kind == INSET ? static_cast<const InsetData*>(t->data) : nullptr;
  return d ? (d->flags >> 6) & 7 : 0;
}

int markerSegment(GE* ge, const thing* t) {
  const auto* d = static_cast<const InsetData*>(t->data);
  return d->index >= 0 && d->index < ge->tmpl->segmentCount ? d->index : -1;
}

// Moves page record from to position to, the pages between closing up.
void movePage(GE* ge, int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= ge->pageCount || to >= ge->pageCount) return;
  Page* p = ge->pages;
  if (from < to)
    std::rotate(p + from, p + from + 1, p + to + 1);
  else
    std::rotate(p + to, p + from, p + from + 1);
  if (ge->curPage == from)
    ge->curPage = to;
  else if (from < to && ge->curPage > from && ge->curPage <= to)
    ge->curPage--;
  else if (to < from && ge->curPage >= to && ge->curPage < from)
    ge->curPage++;
}

}  // namespace

int grOutlineSort(GE* ge, thing* marker, int32_t dropY) {
  const int kind = markerKind(marker);
  if (!editable(ge) || (kind != 4 && kind != 5) || !ge->viewList) return 0;
  Template* tm = ge->tmpl;
  const int e = markerSegment(ge, marker);
  if (e < 0) return 0;
  const int page = tm->segments[e].page;
  // The slides whose title lines stand above the drop, the dragged one left out.
  int above = 0, landing = 0;
  for (int s = 0; s < tm->segmentCount; s++) {
    if (tm->segments[s].kind != kTitle) continue;
    const int32_t bottom = gOutlineLineBottom(ge, tm->segments[s].start);
    const int32_t middle = bottom - 392;
    if (tm->segments[s].page != page && middle < dropY) above++;
    if (bottom - 784 <= dropY) landing = tm->segments[s].page;
  }
  if (kind == 4) {
    if (above == page) return 0;
    noUndo(ge);
    movePage(ge, page, above);
    refresh(ge, Target{above, 0, 0});
    return 1;
  }
  const OutlineSegment seg = tm->segments[e];
  if (landing == page || !seg.placeholder || textOf(seg.placeholder).empty()) return 0;
  noUndo(ge);
  moveContent(ge, seg.placeholder, seg.kind, landing);
  refresh(ge, Target{landing, 1, 0});
  return 1;
}

int geOutlineMarkerClick(GE* ge, thing* t) {
  const int kind = markerKind(t);
  if (!editable(ge) || ge->presView != 5 || kind < 4 || kind > 6) return 0;
  const int e = markerSegment(ge, t);
  if (e < 0) return 1;
  Template* tm = ge->tmpl;
  if (kind == 6) {
    // The fold control: the slide shows its title only, or all of its text again.
    const int page = tm->segments[e].page;
    if (page >= 0 && page < ge->pageCount) ge->pages[page].pageFlags ^= 0x10;
    tm->outlineFlags |= 0x04;
    refresh(ge, Target{page, 0, 0});
    return 1;
  }
  if (kind == 4)
    grOHilitePage(ge, e);
  else
    grOHiliteSegment(ge, e);
  if (ge->shell) drawScreen(ge);
  return 1;
}

int geUndoOutline(GE* ge) {
  const int kind = ge->undoKind;
  if (!editable(ge) || kind < kUndoOutlineInsert || kind > kUndoOutlineChange || ge->undoCount < 1) return 0;
  UndoNode& n = ge->undoNodes[0];
  const GroupData* g = n.pos >= 0 && n.pos < ge->pageCount ? geMembers(&ge->pages[n.pos].group) : nullptr;
  thing* placeholder = g && n.pos2 >= 0 && n.pos2 < g->count ? g->members[n.pos2] : nullptr;
  TemplateData* td = gePlaceholder(placeholder);
  if (!td) return 0;
  // The text box as it was and the one the edit made change places: replayed again,
  // the step gives the edit back.
  std::swap(td->part, n.thing);
  calcExtents(ge, placeholder);
  ge->undoKind = kind == kUndoOutlineInsert ? kUndoOutlineDelete : kind == kUndoOutlineDelete ? kUndoOutlineInsert : kind;
  resync(ge);
  int s = 0;
  while (s < ge->tmpl->segmentCount && ge->tmpl->segments[s].placeholder != placeholder) s++;
  refresh(ge, s < ge->tmpl->segmentCount ? targetOf(ge, s, int(textOf(placeholder).size())) : Target{n.pos, 0, 0});
  return 1;
}

namespace {

// The tag of a pasted text box: 0 title, 1 subtitle, 2 list, -1 none.
int tagOf(const thing* t) {
  if (!t) return -1;
  if (t->flags[2] & 0x04) return kTitle;
  if (t->flags[2] & 0x08) return kSubtitle;
  if (t->flags[2] & 0x10) return kList;
  return -1;
}

Text boxText(const thing* box) {
  Text s;
  const auto* d = box && box->kind == TEXTBOX ? static_cast<const TextboxData*>(box->data) : nullptr;
  for (int i = 0; d && i < d->childCount; i++) {
    const thing* run = d->children[i];
    const auto* td = run && run->kind == TEXT ? static_cast<const TextData*>(run->data) : nullptr;
    if (td && td->chars) s.append(td->chars, td->chars + td->length);
  }
  while (!s.empty() && s[0] == kBreak) s.erase(0, 1);
  return s;
}

}  // namespace

namespace {

// Texts of kinds pasted at the cursor: body texts alone into the cursor's slide,
// else new slides after it (one for the first text and for every further title).
int pasteItems(GE* ge, const std::vector<std::pair<int, Text>>& items) {
  if (items.empty()) return 0;
  Template* tm = ge->tmpl;
  resync(ge);
  const int index = ge->textCursor[2];
  int s = 0;
  while (s < tm->segmentCount && tm->segments[s].end < index) s++;
  if (s >= tm->segmentCount || index < tm->segments[s].start) return 0;
  noUndo(ge);
  const bool unity = std::all_of(items.begin(), items.end(), [&](const auto& it) { return it.first == items[0].first; });
  if (unity) {
    // Body texts all: into the cursor's slide (a title's into the body after it).
    if (items[0].first == kTitle) return 0;
    int into = tm->segments[s].kind == kTitle && s + 1 < tm->segmentCount ? s + 1 : s;
    const OutlineSegment seg = tm->segments[into];
    if (!seg.placeholder) return 0;
    for (const auto& it : items) appendParagraphs(ge, seg, it.second);
    refresh(ge, targetOf(ge, into, int(textOf(seg.placeholder).size())));
    return 1;
  }
  // Slides: a new one for the first text and for every further title.
  int page = tm->segments[s].page, made = -1;
  for (size_t i = 0; i < items.size(); i++) {
    const auto& [tag, text] = items[i];
    if (i == 0 || tag == kTitle) {
      made = newSlideAfter(ge, page);
      if (made < 0) break;
      page = made;
    }
    // An empty placeholder of the kind takes the text, else the slide's body text of
    // the kind gains it as paragraphs.
    thing* to = placeholderOfKind(ge, page, tag);
    if (!to && tag != kTitle) to = placeholderOfKind(ge, page, tag, false);
    if (!to && tag != kTitle) to = placeholderOfKind(ge, page, tag == kList ? kSubtitle : kList, false);
    if (!to) continue;
    const TemplateData* td = gePlaceholder(to);
    const int kind = td->placeholderKind == 1 ? (td->value < 2 ? kTitle : kSubtitle) : kList;
    OutlineSegment seg{};
    seg.kind = kind;
    seg.placeholder = to;
    appendParagraphs(ge, seg, text);
  }
  refresh(ge, Target{page, 0, 0});
  return 1;
}

}  // namespace

int gOutlinePaste(GE* ge, GE* source) {
  const GroupData* g = source ? geMembers(source->paintList) : nullptr;
  if (!editable(ge) || !g) return 0;
  std::vector<std::pair<int, Text>> items;
  for (int i = 0; i < g->count; i++)
    if (g->members[i] && g->members[i]->kind == TEXTBOX && tagOf(g->members[i]) >= 0)
      items.emplace_back(tagOf(g->members[i]), boxText(g->members[i]));
  return pasteItems(ge, items);
}

int gOutlineSelectionToDoc(GE* ge, GE* xfer) {
  Template* tm = ge->tmpl;
  const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
  if (!xfer->paintList && xfer->pages && xfer->pageCount > 0) xfer->paintList = &xfer->pages[0].group;
  if (!editable(ge) || a == b || !xfer->paintList) return 1;
  int made = 0;
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    const int from = std::max(a, seg.start), to = std::min(b, seg.end);
    if (!seg.placeholder || (seg.flags & kSegFolded) || from >= to) continue;
    const Text text = textOf(seg.placeholder).substr(size_t(from - seg.start), size_t(to - from));
    // One box a line, tagged with the kind of its segment.
    for (size_t p = 0; p < text.size();) {
      const size_t q = paragraphEnd(text, p);
      thing* box = makeThing(xfer, TEXTBOX, &ge->curAttr);
      thing* run = box ? makeThing(xfer, TEXT, &ge->curAttr) : nullptr;
      auto* rd = run ? static_cast<TextData*>(run->data) : nullptr;
      if (!rd) {
        disposeThing(xfer, box, 1);
        break;
      }
      gfree(xfer, rd->chars);
      rd->chars = static_cast<uint16_t*>(gloc(xfer, sizeof(uint16_t) * (q - p + 1)));
      if (rd->chars) {
        std::copy(text.begin() + long(p), text.begin() + long(q), rd->chars);
        rd->chars[q - p] = 0;
        rd->length = int32_t(q - p);
      }
      addStrToTextBox(xfer, box, run, -1);
      box->flags[2] |= seg.kind == kTitle ? 0x04 : seg.kind == kSubtitle ? 0x08 : 0x10;
      box->extent = {xfer->pageOriginX, xfer->pageOriginY + 600 * made, xfer->pageOriginX, xfer->pageOriginY + 600 * made};
      box->id = xfer->nextThingId++;
      calcExtents(xfer, box);
      tAddToPaintList(xfer, box, -1, 0);
      made++;
      p = q + 1;
    }
  }
  return made > 0 ? 0 : 1;
}

namespace {

// A run of characters without line breaks or tabs typed at the cursor in one edit.
void insertRun(GE* ge, const Text& run) {
  Template* tm = ge->tmpl;
  resync(ge);
  const int s = segmentAt(ge, ge->textCursor[2]);
  if (s < 0 || run.empty()) return;
  const OutlineSegment seg = tm->segments[s];
  Text text = textOf(seg.placeholder);
  const size_t offset = size_t(std::clamp(ge->textCursor[2] - seg.start, 0, int(text.size())));
  recordText(ge, seg.page, seg.placeholder, kUndoOutlineInsert);
  text.insert(offset, run);
  setText(ge, seg.placeholder, seg.kind, text);
  refresh(ge, targetOf(ge, s, int(offset + run.size())));
}

}  // namespace

int gOutlinePasteString(GE* ge, const char* bytes, size_t length) {
  if (!editable(ge) || !bytes) return 0;
  // Lines, whatever their line ends; other control characters are spaces.
  std::vector<Text> lines(1);
  for (size_t i = 0; i < length; i++) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n') i++;
      lines.emplace_back();
    } else {
      lines.back() += uint16_t(c == '\t' ? kTab : c < 0x20 || c == 0x7F ? ' ' : c);
    }
  }
  const auto blank = [](const Text& l) {
    return std::all_of(l.begin(), l.end(), [](uint16_t c) { return c == ' ' || c == kTab; });
  };
  std::erase_if(lines, blank);
  if (lines.empty()) return 0;
  deleteSelection(ge);
  if (lines.size() == 1) {
    // One line is typed at the cursor, its tabs as spaces.
    for (auto& c : lines[0])
      if (c == kTab) c = ' ';
    insertRun(ge, lines[0]);
    return 1;
  }
  // Lines as an outline file gives them: a title, or list text after a tab, the
  // further tabs its level.
  std::vector<std::pair<int, Text>> items;
  for (Text& l : lines) {
    if (l[0] == kTab) items.emplace_back(kList, l.substr(1));
    else items.emplace_back(kTitle, l);
  }
  return pasteItems(ge, items);
}

std::string gOutlineSelectionString(GE* ge) {
  std::string out;
  Template* tm = ge->tmpl;
  const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
  if (!editable(ge) || a == b) return out;
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    const int from = std::max(a, seg.start), to = std::min(b, seg.end);
    if (!seg.placeholder || (seg.flags & kSegFolded) || from >= to) continue;
    const Text text = textOf(seg.placeholder).substr(size_t(from - seg.start), size_t(to - from));
    // Body lines start with a tab, as an outline file has them.
    const char* lead = seg.kind == kTitle ? "" : "\t";
    out += lead;
    for (uint16_t c : text) {
      if (c == kBreak) out += std::string("\n") + lead;
      else out += char(c > 0xFF ? '?' : c);
    }
    out += '\n';
  }
  return out;
}

int gOutlineMoveParagraphs(GE* ge, int step) {
  if (!editable(ge)) return -1;
  Template* tm = ge->tmpl;
  const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
  // A cursor alone moves its whole list.
  const int s = a < b ? segmentAt(ge, a) : -1;
  if (s < 0) return -1;
  const OutlineSegment seg = tm->segments[s];
  if (seg.kind != kList || b > seg.end) return -1;
  // The list's paragraphs and the ones the selection touches.
  std::vector<Text> paras(1);
  for (uint16_t c : textOf(seg.placeholder)) {
    if (c == kBreak) paras.emplace_back();
    else paras.back() += c;
  }
  const auto paragraphOf = [&](int offset) {
    int at = 0;
    for (size_t i = 0; i < paras.size(); i++) {
      if (offset <= at + int(paras[i].size())) return int(i);
      at += int(paras[i].size()) + 1;
    }
    return int(paras.size()) - 1;
  };
  const int p0 = paragraphOf(a - seg.start), p1 = paragraphOf(b - seg.start), n = int(paras.size());
  if (p0 == 0 && p1 == n - 1) return -1;  // the whole list moves as one
  const auto join = [](const std::vector<Text>& list) {
    Text out;
    for (size_t i = 0; i < list.size(); i++) {
      if (i) out += kBreak;
      out += list[i];
    }
    return out;
  };
  const auto offsetOf = [&](const std::vector<Text>& list, int para) {
    int at = 0;
    for (int i = 0; i < para; i++) at += int(list[size_t(i)].size()) + 1;
    return at;
  };
  noUndo(ge);
  std::vector<Text> moved(paras.begin() + p0, paras.begin() + p1 + 1);
  if ((step > 0 && p1 + 1 < n) || (step < 0 && p0 > 0)) {
    // Past the neighbouring paragraph of the same list.
    paras.erase(paras.begin() + p0, paras.begin() + p1 + 1);
    const int to = step > 0 ? p0 + 1 : p0 - 1;
    paras.insert(paras.begin() + to, moved.begin(), moved.end());
    setText(ge, seg.placeholder, seg.kind, join(paras));
    refresh(ge, targetOf(ge, s, offsetOf(paras, to)));
    return 1;
  }
  // At the list's edge: to the front of the next slide's list, or the end of the
  // previous one's.
  int other = s + step;
  while (other >= 0 && other < tm->segmentCount &&
         !(tm->segments[other].kind == kList && tm->segments[other].placeholder &&
           !(tm->segments[other].flags & (kSegFolded | kSegDead))))
    other += step;
  if (other < 0 || other >= tm->segmentCount) return 0;
  const OutlineSegment next = tm->segments[other];
  const Text there = textOf(next.placeholder);
  paras.erase(paras.begin() + p0, paras.begin() + p1 + 1);
  Text joined = join(moved);
  int offset = 0;
  if (step > 0) {
    if (!there.empty()) joined += kBreak;
    joined += there;
  } else {
    offset = int(there.size()) + (there.empty() ? 0 : 1);
    joined = there.empty() ? joined : there + Text(1, kBreak) + joined;
  }
  setText(ge, seg.placeholder, seg.kind, join(paras));
  setText(ge, next.placeholder, next.kind, joined);
  refresh(ge, targetOf(ge, other, offset));
  return 1;
}

namespace {

bool liveText(const OutlineSegment& seg) { return seg.placeholder && !(seg.flags & (kSegFolded | kSegDead)); }

// Character and paragraph words of a record on a range of a segment's text, clamped
// to it; the characters affected.
int tApplyAttrToChars(GE* ge, const OutlineSegment& seg, const ThingAttr& attr, int from, int to) {
  Styled st = styledOf(seg.placeholder);
  const int n = int(st.chars.size());
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);
  if (to == from) return 0;
  for (int i = from; i < to; i++)
    for (int w : kCharWords)
      if (taIsSet(attr, w)) taSet(st.attrs[size_t(i)], w, attr.w[w]);
  const size_t ps = paragraphStart(st.chars, size_t(from)), pe = paragraphEnd(st.chars, size_t(to > from ? to - 1 : to));
  for (size_t i = ps > 0 ? ps - 1 : 0; i < pe; i++)
    for (int w = TA_PARA0; w <= TA_VSPACE2; w++)
      if (taIsSet(attr, w)) taSet(st.attrs[i], w, attr.w[w]);
  writeRuns(ge, seg.placeholder, st.chars, st.attrs);
  return to - from;
}

int tApplyAttrToSegment(GE* ge, const OutlineSegment& seg, const ThingAttr& attr, int from, int to) {
  if (!liveText(seg) || !boxData(seg.placeholder)) return 0;
  return tApplyAttrToChars(ge, seg, attr, from - seg.start, to - seg.start);
}

}  // namespace

int geOutlineSetAttr(GE* ge, const ThingAttr* attr, int from, int to, int count) {
  if (!editable(ge) || !attr) return 0;
  Template* tm = ge->tmpl;
  noUndo(ge);
  const int32_t a = ge->textCursor[2], b = ge->textCursor[3];
  int done = 0;
  // Segments are copied first: writing a text gives its placeholder new runs.
  const std::vector<OutlineSegment> segs(tm->segments, tm->segments + tm->segmentCount);
  for (const OutlineSegment& seg : segs) {
    if (seg.start > to || done >= count) break;
    if (seg.end < from) continue;
    done += tApplyAttrToSegment(ge, seg, *attr, from, to);
  }
  tm->outlineFlags |= 0x10;
  if (done > 0) ge->fileRec.modFlags |= kGeModified;
  // The view shows the slides' text again, the selection where it was.
  if (ge->presView == 5) grUpdatePagelist(ge);
  else gCreateSegInfo(ge, ge->pages, ge->pageCount);
  ge->textCursor[2] = a, ge->textCursor[3] = b;
  geOutlineUpdateCursorInfo(ge, a);
  return 1;
}

void geOutlineSetTypingAttr(GE* ge, const ThingAttr* attr) {
  if (!editable(ge) || !attr) return;
  Template* tm = ge->tmpl;
  // A second command at the same place adds to what the first left waiting.
  if (!geOutlineTypingAttr(ge)) tm->typingAttr = ThingAttr{};
  for (int w : kCharWords)
    if (taIsSet(*attr, w)) taSet(tm->typingAttr, w, attr->w[w]);
  tm->outlineTyping = true;
  tm->outlineTypingAt = ge->textCursor[2];
}

const ThingAttr* geOutlineTypingAttr(const GE* ge) {
  const Template* tm = ge->tmpl;
  if (!tm || !tm->outlineTyping || ge->textCursor[2] != ge->textCursor[3] || tm->outlineTypingAt != ge->textCursor[2])
    return nullptr;
  return &tm->typingAttr;
}

int geGetOCharAttr(GE* ge, int from, int to, ThingAttr* out) {
  if (!editable(ge) || !out) return 0;
  const Template* tm = ge->tmpl;
  bool found = false;
  ThingAttr common{};
  const auto take = [&](const ThingAttr& a) {
    if (!found) {
      for (int w : kCharWords)
        if (taIsSet(a, w)) taSet(common, w, a.w[w]);
      found = true;
      return;
    }
    for (int w : kCharWords)
      if (taIsSet(common, w) && (!taIsSet(a, w) || a.w[w] != common.w[w]))
        common.set[w / 8] = uint8_t(common.set[w / 8] & ~(1u << (w % 8)));
  };
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.start > std::max(to, from)) break;
    if (seg.end < from || !liveText(seg)) continue;
    const Styled st = styledOf(seg.placeholder);
    const int n = int(st.chars.size());
    const int a = std::clamp(from - seg.start, 0, n), b = std::clamp(to - seg.start, a, n);
    // A cursor reads the character before it, or the first one at a text's start.
    if (a == b && n > 0) take(st.attrs[size_t(std::max(a - 1, 0))]);
    for (int i = a; i < b; i++) take(st.attrs[size_t(i)]);
  }
  if (!found) return 0;
  for (int w : kCharWords) {
    if (taIsSet(common, w)) taSet(*out, w, common.w[w]);
    else out->set[w / 8] = uint8_t(out->set[w / 8] & ~(1u << (w % 8)));
  }
  return 1;
}

namespace {

bool shownBody(const OutlineSegment& seg) {
  return seg.kind != kTitle && seg.placeholder && !(seg.flags & (kSegFolded | kSegDead));
}

// A body segment of a slide: its last one with text (last), its first one with text
// (first), or its first one that can take text (any); -1 for none.
enum class Pick { Last, First, Any };
int bodyOf(GE* ge, int page, Pick pick) {
  const Template* tm = ge->tmpl;
  int found = -1;
  for (int s = 0; s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.page != page || !shownBody(seg)) continue;
    if (pick == Pick::Any) return s;
    if (textOf(seg.placeholder).empty()) continue;
    if (pick == Pick::First) return s;
    found = s;
  }
  return found;
}

// A paragraph as the segment it goes to takes it: a list keeps its level, other text
// comes without tabs.
Text arriving(int kind, Text p) {
  if (kind != kList)
    while (!p.empty() && p[0] == kTab) p.erase(0, 1);
  return p;
}

}  // namespace

int gOutlineMoveTitle(GE* ge, int cur, int step) {
  if (!editable(ge) || cur < 0 || cur >= ge->tmpl->segmentCount) return 0;
  const OutlineSegment seg = ge->tmpl->segments[cur];
  if (seg.kind != kTitle) return 0;
  const int page = seg.page;
  if (step < 0) {
    if (page <= 0) return 0;
    const int from = bodyOf(ge, page - 1, Pick::Last);
    if (from < 0) {
      // The slide above shows only its title: this one passes it with its list.
      noUndo(ge);
      movePage(ge, page, page - 1);
      refresh(ge, Target{page - 1, 0, 0});
      return 1;
    }
    // Up a line: the last paragraph above joins the front of this slide's body.
    const int into = bodyOf(ge, page, Pick::Any);
    if (into < 0) return 0;
    const OutlineSegment src = ge->tmpl->segments[from], dst = ge->tmpl->segments[into];
    const Text text = textOf(src.placeholder);
    const size_t ps = paragraphStart(text, text.size());
    const Text moved = arriving(dst.kind, text.substr(ps));
    const Text there = textOf(dst.placeholder);
    noUndo(ge);
    setText(ge, src.placeholder, src.kind, ps > 0 ? text.substr(0, ps - 1) : Text());
    setText(ge, dst.placeholder, dst.kind, there.empty() ? moved : moved + Text(1, kBreak) + there);
    refresh(ge, Target{page, 0, 0});
    return 1;
  }
  const int from = bodyOf(ge, page, Pick::First);
  if (from < 0) {
    // Nothing below the title on its slide: it passes the next slide with it.
    if (page + 1 >= ge->pageCount) return 0;
    noUndo(ge);
    movePage(ge, page, page + 1);
    refresh(ge, Target{page + 1, 0, 0});
    return 1;
  }
  // Down a line: the first paragraph below goes to the end of the previous slide's
  // body; above the first slide a new slide takes it.
  int target = page;
  if (page == 0) {
    const int made = newSlideAfter(ge, 0);
    if (made < 0) return 0;
    movePage(ge, made, 0);
    gCreateSegs(ge, ge->pages, ge->pageCount);
    target = 1;
  }
  const int into = bodyOf(ge, target - 1, Pick::Any);
  const int src = bodyOf(ge, target, Pick::First);
  if (into < 0 || src < 0) {
    // A new first slide that cannot take the paragraph goes again.
    if (page == 0) gODeletePage(ge, 0), gCreateSegs(ge, ge->pages, ge->pageCount);
    return 0;
  }
  const OutlineSegment s = ge->tmpl->segments[src], d = ge->tmpl->segments[into];
  const Text text = textOf(s.placeholder);
  const size_t pe = paragraphEnd(text, 0);
  const Text moved = arriving(d.kind, text.substr(0, pe));
  const Text there = textOf(d.placeholder);
  noUndo(ge);
  setText(ge, s.placeholder, s.kind, pe < text.size() ? text.substr(pe + 1) : Text());
  setText(ge, d.placeholder, d.kind, there.empty() ? moved : there + Text(1, kBreak) + moved);
  refresh(ge, Target{target, 0, 0});
  return 1;
}
