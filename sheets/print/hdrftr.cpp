// Header and footer lines: the codes of their texts and their places on the paper.
#include "hdrftr.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ssutil.h"
#include "kvprint.h"
#include "prtdraw.h"
#include "ssdatestr.h"
#include "ssxinit.h"
#include "colortab.h"
#include "kvvalue.h"
#include "sstextmetrics.h"
#include "typeface.h"

namespace {

// Expands, measures, places and draws the header and footer lines of a printed page, and converts
// their settings to and from macro arrays. DrawHdrsFtrs() picks a set with ssHdrFtrSetFor(), takes
// line heights from SSHdrFtrLineHeight(), expands the codes of the parts, and spreads the parts
// over the line with ssPlaceHdrFtrParts(). SSSetHdrsFtrs() and SSGetHdrsFtrs() are the two
// directions of the array form and must agree on its slots. Margins are kept in mils, while the
// arrays hold them in inches.
constexpr size_t kMaxExpanded = 800;
constexpr int32_t kHdrFtrReach = 4000;   // mils from the paper's edge that lines may take

const char* partFace(SSX* ctx, const SSHfPart& part) {
  const char* name = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, part.face);
  return name ? name : "Times";
}

int partSize(const SSHfPart& part) { return part.pointSize > 0 ? part.pointSize : 12; }

bool hasText(const SSHfPart& part) { return part.text && *part.text; }

// Days since 30 December 1899 and the fraction of the day, as the sheet counts dates.
double serialOf(time_t t) {
  // The local clock reading is passed to timegm() as if it were UTC, so the serial shows local
  // time. 25569 is the serial of 1 January 1970: local noon on 2 January 1970 gives 1.5 + 25569 =
  // 25570.5.
  struct tm local {};
  localtime_r(&t, &local);
  const time_t asUtc = timegm(&local);
  return double(asUtc) / 86400.0 + 25569.0;
}

}  // namespace

// Page 1 is settled first, so a single page that is also the last takes the first, odd or normal
// set, not the last one. On later pages the last set wins over odd and even.
int ssHdrFtrSetFor(const SSHdrsFtrs& hf, int pageNumber, bool isLastRow) {
  if (pageNumber == 1) {
    if (hf.flags & HF_FIRST_DIFFERS) return HF_FIRST;
    return (hf.flags & HF_ODD_EVEN) ? HF_ODD : HF_NORMAL;
  }
  if (isLastRow && (hf.flags & HF_LAST_DIFFERS)) return HF_LAST;
  if (hf.flags & HF_ODD_EVEN) return pageNumber % 2 == 0 ? HF_EVEN : HF_ODD;
  return HF_NORMAL;
}

// Pages across are lettered like sheet columns: page 3 with across 2 gives "3B", across 27 gives
// "3AA" and 53 gives "3BA". With across 0 or less the number stands alone.
std::string ssPageText(int pageNumber, int across) {
  std::string t = std::to_string(pageNumber);
  if (across >= 1 && across <= 26) {
    t += char('A' + across - 1);
  } else if (across > 26) {
    t += char('A' + (across - 1) / 26 - 1);
    t += char('A' + (across - 1) % 26);
  }
  return t;
}

// Returns 0 with *out empty for codes other than 7, 8 and 9.
int getDateTimeStr(SSX* ctx, const HdrFtrPageInfo& info, int code, int style, std::string* out) {
  out->clear();
  static const int kDates[12] = {4, 2, 5, 3, 1, 6, 7, 8, 9, 10, 11, 13};
  char text[128] = {};
  if (code == 7 || code == 8) {
    // Keeps the index into kDates within its 12 entries; a missing or unknown style falls back to
    // the first.
    if (style < 1 || style > 12) style = 1;
    const time_t when = code == 7 ? time_t(getDocTime(ctx, info.docPath)) : info.now ? info.now : std::time(nullptr);
    getDateStr(ctx, serialOf(when), kDates[style - 1], text, sizeof text, 1);
  } else if (code == 9) {
    if (style < 1 || style > 5) style = 1;
    // Formats 100 to 500 are the time texts 0 to 3, the fifth being the first again.
    const time_t when = info.now ? info.now : std::time(nullptr);
    const double serial = serialOf(when);
    // Only the fraction of the day is passed on, so 25570.5 becomes 0.5, noon.
    getTimeStr(ctx, serial - double(int64_t(serial)), style == 5 ? 0 : style - 1, text, sizeof text, 1);
  } else {
    return 0;
  }
  *out = text;
  while (!out->empty() && out->back() == ' ') out->pop_back();
  return 1;
}

std::string expandHdrftrText(SSX* ctx, const char* text, const HdrFtrPageInfo& given) {
  HdrFtrPageInfo info = given;
  // Fixing the time here keeps a date and a time in the same text from falling on different sides
  // of midnight.
  if (!info.now) info.now = std::time(nullptr);  // once per text
  std::string out;
  const std::string pageText = ssPageText(info.pageNumber, info.across);
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p != '#') {
      if (out.size() > kMaxExpanded) break;
      out += *p;
      continue;
    }
    // A doubled # stands for one #, and a # at the end of the text is kept as it is.
    if (p[1] == '#' || p[1] == 0) {
      out += '#';
      if (p[1] == 0) break;
      ++p;
      continue;
    }
    int style = 0, length = 0;
    const int code = id_dt_code_char(p + 1, &style, &length);
    // For an unknown code just the # is copied here; the characters after it then pass through the
    // loop as plain text.
    if (code > 9) {
      out += '#';
      continue;
    }
    std::string insert;
    switch (code) {
      case 0: insert = info.docName ? info.docName : ""; break;
      case 1: insert = info.docPath ? info.docPath : ""; break;
      case 2: insert = pageText; break;
      case 3: insert = std::to_string(info.pageCount); break;
      case 4: insert = std::to_string(info.pageRows); break;
      case 5: insert = info.viewText ? info.viewText : ""; break;
      case 6: insert = info.sheetName ? info.sheetName : ""; break;
      default: getDateTimeStr(ctx, info, code, style, &insert); break;
    }
    // An insert that would pass the limit ends the expansion whole, so no file name or date is cut
    // in the middle.
    if (out.size() + insert.size() > kMaxExpanded) break;
    out += insert;
    // This lands on the last character of the code and the loop's ++p steps past it, so length
    // must not count the #.
    p += length;
  }
  return out;
}

// The height is that of the tallest part with text, and 0 when no part has any. Empty parts get
// descent 0, so the caller may read all three descents.
int32_t SSHdrFtrLineHeight(SSX* ctx, const SSHfPart* line, int32_t descents[3]) {
  int32_t height = 0;
  for (int i = 0; i < HF_PARTS; ++i) {
    descents[i] = 0;
    if (!hasText(line[i])) continue;
    int ascent = 0;
    const int h = SSImgTextHeight(partFace(ctx, line[i]), partSize(line[i]), line[i].bold, line[i].italic, &ascent);
    descents[i] = h - ascent;
    height = std::max(height, int32_t(h));
  }
  return height;
}

// The results are distances from the paper's edge to the far side of the lines: a margin of 500
// and two lines of 200 give 900.
void getPageHdrAndFtrHeight(SSX* ctx, const SSHfPage& page, int32_t* header, int32_t* footer) {
  int32_t d[3];
  *header = page.headerMargin;
  for (int i = 0; i < std::min<int>(page.headerLines, HF_LINES); ++i) *header += SSHdrFtrLineHeight(ctx, page.header[i], d);
  *footer = page.footerMargin;
  for (int i = 0; i < std::min<int>(page.footerLines, HF_LINES); ++i) *footer += SSHdrFtrLineHeight(ctx, page.footer[i], d);
}

namespace {

// With odd and even pages apart, the normal set is out of use and the two others take its place.
std::vector<int> setsInUse(const SSHdrsFtrs& hf) {
  std::vector<int> sets;
  if (hf.flags & HF_FIRST_DIFFERS) sets.push_back(HF_FIRST);
  if (hf.flags & HF_LAST_DIFFERS) sets.push_back(HF_LAST);
  if (hf.flags & HF_ODD_EVEN) {
    sets.push_back(HF_EVEN);
    sets.push_back(HF_ODD);
  } else {
    sets.push_back(HF_NORMAL);
  }
  return sets;
}

// Clears the texts and line counts; margins, faces and sizes stay as they were.
void freeHdrFtrPage(SSX* ctx, SSHfPage* page) {
  for (auto* lines : {&page->header, &page->footer})
    for (auto& line : *lines)
      for (SSHfPart& part : line) ssSetTaskText(ctx, &part.text, nullptr);
  page->headerLines = page->footerLines = 0;
}

}  // namespace

// The two maxima are taken apart, so the header may come from one set and the footer from another.
void getMaxHdrFtrHeight(SSX* ctx, const SSHdrsFtrs& hf, int32_t* header, int32_t* footer) {
  *header = *footer = 0;
  for (int set : setsInUse(hf)) {
    int32_t h = 0, f = 0;
    getPageHdrAndFtrHeight(ctx, hf.pages[set], &h, &f);
    *header = std::max(*header, h);
    *footer = std::max(*footer, f);
  }
}

void freeHdrsFtrs(SSX* ctx, SSHdrsFtrs* hf) {
  // Goes through the sets whatever the flags say, since a set that is switched off may still hold
  // texts.
  for (SSHfPage& page : hf->pages) freeHdrFtrPage(ctx, &page);
}

void InitHdrFtrs(SSX* ctx, SSHdrsFtrs* hf) {
  // Must run before the flags are cleared: setsInUse() reads them, and would otherwise name just
  // the normal set.
  for (int set : setsInUse(*hf)) freeHdrFtrPage(ctx, &hf->pages[set]);
  hf->flags &= uint8_t(~(HF_FIRST_DIFFERS | HF_LAST_DIFFERS | HF_ODD_EVEN));
  for (SSHfPage& page : hf->pages) page.headerMargin = page.footerMargin = 500;
}

namespace {

// A missing slot gives 0 instead of a read past the end, which lets callers nest lookups without
// testing each level.
KelData element(KelData array, int i) {
  return KvIsArray(array) && i < KvArraySize(array) ? KvArrayElement(array, i) : 0;
}
bool given(KelData v) { return !KvIsNullWord(v); }
double number(KelData v) {
  if (KvIsInt(v)) return KvIntFromDataPtr(v);
  if (KvIsFloat(v)) return KvFloatFromDataPtr(v);
  return 0;
}
// A macro's number held to what the record's field keeps (not a number: lo).
int32_t held(double v, double lo, double hi) { return int32_t(v >= lo ? (v <= hi ? v : hi) : lo);
}
const char* text(KelData v) { return KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr; }

// Fields differ in what a missing slot does: the size is left as it was, the face becomes Times,
// the colour Black, and the style flags go to 0.
void partFrom(SSX* ctx, KelData a, SSHfPart* part) {
  if (const char* t = text(element(a, 0))) ssSetTaskText(ctx, &part->text, t);
  const char* face = text(element(a, 1));
  // The face is stored as an index into the document's table, which gains the name if it lacks it;
  // a failure falls back to entry 0.
  const int index = SSGetAddFontFace(ctx, &ctx->doc->faceTable, face ? face : "Times");
  part->face = int16_t(index < 0 ? 0 : index);
  if (given(element(a, 2))) {
    const double size = number(element(a, 2));
    // Held to what int16_t can keep: 0.4 becomes 1, 12.7 becomes 12 and 40000 becomes 32767, while
    // zero or less gives 12.
    part->pointSize = int16_t(size > 0 ? held(size, 1, 32767) : 12);
  }
  const char* colour = text(element(a, 3));
  const int c = SSGetColorIndexFromName(ctx, colour ? colour : "Black");
  // An unknown colour name leaves the part's colour unchanged.
  if (c >= 0) part->color = int16_t(c);
  part->bold = uint8_t(number(element(a, 4)) != 0);
  part->italic = uint8_t(number(element(a, 5)) != 0);
  part->strike = uint8_t(number(element(a, 6)) != 0);
  part->underline = uint8_t(held(number(element(a, 7)), 0, 2));
  part->wordsOnly = uint8_t(number(element(a, 8)) != 0);
}

// The count is reset first, so a missing array means no lines. Lines beyond HF_LINES are ignored,
// and parts missing from a line still get their defaults.
void linesFrom(SSX* ctx, KelData lines, SSHfPart (&out)[HF_LINES][HF_PARTS], int16_t* count) {
  *count = 0;
  if (!KvIsArray(lines)) return;
  const int n = std::min(KvArraySize(lines), HF_LINES);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < HF_PARTS; ++k) partFrom(ctx, element(element(lines, i), k), &out[i][k]);
  *count = int16_t(n);
}

void setFrom(SSX* ctx, KelData a, SSHfPage* page) {
  if (!KvIsArray(a)) return;
  // Inches to mils, so 0.5 becomes 500. The bounds keep the conversion to int32_t defined for huge
  // numbers; a margin that is not given keeps its old value.
  if (given(element(a, 0))) page->headerMargin = held(number(element(a, 0)) * 1000, -1e9, 1e9);
  if (given(element(a, 1))) page->footerMargin = held(number(element(a, 1)) * 1000, -1e9, 1e9);
  linesFrom(ctx, element(a, 2), page->header, &page->headerLines);
  linesFrom(ctx, element(a, 3), page->footer, &page->footerLines);
}

// Slots match those read by partFrom(). Slot 0 is left unset for an empty part, and face and
// colour go out as names because their indexes mean something only with their tables.
KelData partArray(SSX* ctx, const SSHfPart& p) {
  KelData a = KvMakeArray(0);
  if (hasText(p)) a = KvAddStrToArray(a, 0, p.text);
  a = KvAddStrToArray(a, 1, partFace(ctx, p));
  a = KvAddFloatToArray(a, 2, partSize(p));
  const char* colour = SSGetColorNameFromIndex(ctx, p.color);
  a = KvAddStrToArray(a, 3, colour ? colour : "Black");
  int i = 4;
  for (int v : {int(p.bold), int(p.italic), int(p.strike), int(p.underline), int(p.wordsOnly)})
    a = KvAddIntToArray(a, i++, v);
  return a;
}

KelData linesArray(SSX* ctx, const SSHfPart (&lines)[HF_LINES][HF_PARTS], int count) {
  KelData a = KvMakeArray(0);
  for (int i = 0; i < std::min(count, HF_LINES); ++i) {
    KelData line = KvMakeArray(0);
    for (int k = 0; k < HF_PARTS; ++k) line = KvAddArrayToArray(line, k, partArray(ctx, lines[i][k]));
    a = KvAddArrayToArray(a, i, line);
  }
  return a;
}

KelData setArray(SSX* ctx, const SSHfPage& page) {
  KelData a = KvMakeArray(0);
  // Dividing by 1000.0 keeps the fraction: 500 gives 0.5, where an integer division would give 0.
  a = KvAddFloatToArray(a, 0, page.headerMargin / 1000.0);
  a = KvAddFloatToArray(a, 1, page.footerMargin / 1000.0);
  if (page.headerLines > 0) a = KvAddArrayToArray(a, 2, linesArray(ctx, page.header, page.headerLines));
  if (page.footerLines > 0) a = KvAddArrayToArray(a, 3, linesArray(ctx, page.footer, page.footerLines));
  return a;
}

}  // namespace

// The old texts go first, so a part without a text in the array ends up empty. Margins are not
// reset and survive where the array gives none.
int SSSetHdrsFtrs(SSX* ctx, uintptr_t array, SSHdrsFtrs* hf, SSPageSetup*) {
  freeHdrsFtrs(ctx, hf);
  hf->flags = 0;
  if (number(element(array, 0)) != 0) hf->flags |= HF_ODD_EVEN;
  if (number(element(array, 1)) != 0) hf->flags |= HF_FIRST_DIFFERS;
  if (number(element(array, 2)) != 0) hf->flags |= HF_LAST_DIFFERS;
  // The flags must be set by now, as slot 3 holds the odd set or the normal one depending on them.
  // Slot 5, where SSGetHdrsFtrs() repeats the odd set, is not read.
  setFrom(ctx, element(array, 3), &hf->pages[(hf->flags & HF_ODD_EVEN) ? HF_ODD : HF_NORMAL]);
  setFrom(ctx, element(array, 4), &hf->pages[HF_EVEN]);
  setFrom(ctx, element(array, 6), &hf->pages[HF_FIRST]);
  setFrom(ctx, element(array, 7), &hf->pages[HF_LAST]);
  return 0;
}

uintptr_t SSGetHdrsFtrs(SSX* ctx, const SSHdrsFtrs& hf) {
  KelData a = KvMakeArray(0);
  a = KvAddIntToArray(a, 0, (hf.flags & HF_ODD_EVEN) ? 1 : 0);
  a = KvAddIntToArray(a, 1, (hf.flags & HF_FIRST_DIFFERS) ? 1 : 0);
  a = KvAddIntToArray(a, 2, (hf.flags & HF_LAST_DIFFERS) ? 1 : 0);
  a = KvAddArrayToArray(a, 3, setArray(ctx, hf.pages[(hf.flags & HF_ODD_EVEN) ? HF_ODD : HF_NORMAL]));
  int i = 4;
  for (int set : {HF_EVEN, HF_ODD, HF_FIRST, HF_LAST}) a = KvAddArrayToArray(a, i++, setArray(ctx, hf.pages[set]));
  return a;
}

int get21ZytFontSize(SSX*, int n) {
  static const int kSizes[11] = {14, 10, 14, 14, 12, 14, 18, 6, 8, 24, 36};
  return n >= 0 && n <= 10 ? kSizes[n] : 14;
}

// Left part at x0, centre part in the middle, right part flush right, then moved apart where they
// meet. From 500 to 8000 with widths 1000, 2000 and 1000 they start at 500, 3250 and 7000.
void ssPlaceHdrFtrParts(int32_t x0, int32_t right, const int32_t w[3], int32_t x[3]) {
  x[0] = x0;
  x[1] = x0 + (right - x0) / 2 - w[1] / 2;
  // A wide left part pushes the centre one along: with a left width of 4000 the centre starts at
  // 4501 instead of 3250.
  if (x[1] <= x0 + w[0]) x[1] = x0 + w[0] + 1;
  x[2] = right - w[2];
  // First position after the centre part, or after the left part when there is no centre.
  const int32_t u = w[1] ? x[1] + w[1] : x0 + w[0];
  if (x[2] > u) return;
  if (!w[1]) {
    x[2] = u + 1;
    return;
  }
  const int32_t gap = x[1] - (x0 + w[0]);
  if (gap > 1) {
    // The centre gives way to the left, at most by the gap before it. Widths 1000, 2000 and 3500
    // between 500 and 8000 put the right part at 4500 against u = 5250, so the centre moves from
    // 3250 to 2500.
    x[1] -= std::min(gap, u - x[2]);
    x[2] = x[1] + w[1];
  } else {
    // With no gap to give, the right part starts where the centre ends and may run past the right
    // margin.
    x[2] = u;
  }
}

void DrawHdrsFtrs(SSX* ctx, const SSHdrsFtrs& hf, const SSPageSetup& setup, int pageNumber, int pageRows,
                  int32_t paperWidth, int32_t paperHeight, bool isLastRow, int across, const char* viewText,
                  const char* sheetName, int pageCount) {
  const SSHfPage& set = hf.pages[ssHdrFtrSetFor(hf, pageNumber, isLastRow)];
  // Even pages of a double-sided print swap the side margins. On paper 8500 wide with left 1000
  // and right 500, odd pages use 1000 to 8000 and even pages 500 to 7500.
  const bool mirrored = (setup.flags & PAGE_DOUBLE) && pageNumber % 2 == 0;
  const int32_t x0 = mirrored ? setup.right : setup.left;
  const int32_t right = paperWidth - (mirrored ? setup.left : setup.right);
  const char* path = ctx->doc->filePath;
  const char* slash = std::strrchr(path, '/');
  const HdrFtrPageInfo info{path, slash ? slash + 1 : path, pageNumber, pageRows, across, pageCount,
                            viewText, sheetName, 0};
  // Header and footer lines are placed at 100%, whatever the scale of the page.
  PrintState& p = *ctx->print;
  // Kept for the end of the function. The loops below leave by break, not return, so the page's
  // own scale is put back on those paths too.
  const int32_t scaleX = p.prtScaleX, scaleY = p.prtScaleY;
  p.prtScaleX = p.prtScaleY = 100;
  auto drawLine = [&](const SSHfPart* line, int32_t top, int32_t height, const int32_t descents[3]) {
    std::string texts[3];
    int32_t w[3] = {}, x[3] = {};
    for (int i = 0; i < HF_PARTS; ++i) {
      if (!hasText(line[i])) continue;
      // Widths are measured on the expanded text, since a code such as a file name can be far
      // longer than its own characters.
      texts[i] = expandHdrftrText(ctx, line[i].text, info);
      w[i] = int32_t(ImgTextWidth(partFace(ctx, line[i]), partSize(line[i]), line[i].bold, line[i].italic,
                                  texts[i].c_str(), int(texts[i].size())));
    }
    ssPlaceHdrFtrParts(x0, right, w, x);
    for (int i = 0; i < HF_PARTS; ++i) {
      if (texts[i].empty()) continue;
      // The low bits hold the underline kind and 4 adds the strike: underline 2 with strike gives
      // 6.
      const int ruling = (line[i].underline == 1 ? 1 : line[i].underline == 2 ? 2 : 0) | (line[i].strike ? 4 : 0);
      drawImgText(ctx, texts[i].c_str(), 100, 100, x[i], top + height - descents[i], partFace(ctx, line[i]),
                  partSize(line[i]), line[i].bold, line[i].italic, line[i].color, ruling, line[i].wordsOnly, nullptr);
    }
  };
  int32_t y = set.headerMargin;
  for (int i = 0; i < std::min<int>(set.headerLines, HF_LINES); ++i) {
    int32_t d[3];
    const int32_t h = SSHdrFtrLineHeight(ctx, set.header[i], d);
    // The first header line to pass the reach ends the header, so the lines after it are dropped
    // as well.
    if (y + h - 1 > kHdrFtrReach) break;
    drawLine(set.header[i], y, h, d);
    y += h;
  }
  y = paperHeight - set.footerMargin;
  // Footer lines are stacked upwards from the margin, last line first, so when the reach runs out
  // it is the upper lines that are lost. On paper 11000 high no line may start above 7000.
  for (int i = std::min<int>(set.footerLines, HF_LINES) - 1; i >= 0; --i) {
    int32_t d[3];
    const int32_t h = SSHdrFtrLineHeight(ctx, set.footer[i], d);
    y -= h;
    if (y < paperHeight - kHdrFtrReach) break;
    drawLine(set.footer[i], y, h, d);
  }
  p.prtScaleX = scaleX;
  p.prtScaleY = scaleY;
}
