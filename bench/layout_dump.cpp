// Every field of every page, rect, urect, line and gob of the layouts the layout
// benches make, and of the documents named on the command line, one record a
// line (addresses left out, back pointers checked), for comparing two builds of
// the formatter: the output of both must be the same byte for byte.
//   layout_dump [file.kw ...] > dump.txt
#include <cstdint>
#include <cstdio>
#include <string>

#include "fmmain.h"
#include "fmpage.h"
#include "fmtypes.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "wpassert.h"
#include "layoutbench.h"
#include "wpread.h"
#include "benchargs.h"

namespace {

// Writes a leading space and no newline, so calls can be chained in one record; the caller's last
// printf ends the line.
void loc(const char* name, WpLoc l) { std::printf(" %s=%d,%d", name, l.bead, l.offset); }
void range(const char* name, WpRange r) {
  loc(name, r.start);
  // The end goes out under the name "-", so a range from bead 3 offset 0 to bead 7 offset 12 reads
  // " pr=3,0 -=7,12".
  loc("-", r.end);
}

// The parent is passed in as a pointer to compare with the gob's own; a mismatch adds BADPARENT to
// the record and the dump goes on.
void gob(const FmLine* line, const FmGob& g) {
  std::printf("      G%s k=%d f=%d eqn=%d rev=%d %d,%d %dx%d asc=%d xw=%d attr=%d mark=%d", g.line == line ? "" : " BADPARENT",
              g.kind, g.gobFlags, g.eqnCode, g.revision, g.x, g.y, g.width, g.height, g.ascent, g.extraWidth, g.attrDex,
              g.displayMark);
  loc("s", g.start);
  loc("e", g.end);
  // Gobs without a tab stop get no tab field at all. At most eight characters of the leader are
  // read.
  if (g.tabStop)
    std::printf(" tab=%d,%d,%d,[%.8s]", g.tabStop->tabKind, g.tabStop->decimalChar, g.tabStop->position,
                g.tabStop->leader);
  // Null text prints as a bare -, while a text that is itself a dash prints as [-], so the two
  // stay distinct.
  std::printf(" text=%s%s%s sw=%d ms=%d", g.text ? "[" : "", g.text ? g.text : "-", g.text ? "]" : "", g.spellWord,
              g.numMisspells);
  // Two values are printed per misspelling, so a count of 3 gives six numbers; with a null array
  // the count above still shows and no numbers follow.
  for (int i = 0; i < 2 * g.numMisspells && g.misspells; ++i) std::printf(" %d", g.misspells[i]);
  std::printf(" ds=%d%s\n", g.dsWord, g.dsPtr ? " dsptr" : "");
}

// Prints the line's own record first, ending in its gob count, then one record for each gob,
// indented one space deeper.
void line(const FmURect* u, const FmLine& l) {
  std::printf("     L%s f=%d st=%d base=%d %d,%d h=%d pa=%d pw=%d", l.urect == u ? "" : " BADPARENT", l.flags, l.status,
              l.baseline, l.x, l.y, l.height, l.paraAlign, l.paraWord);
  range("pr", l.paraRange);
  range("sr", l.shownRange);
  loc("s", l.start);
  loc("e", l.end);
  std::printf(" n=%d\n", l.numGobs);
  for (int i = 0; i < l.numGobs; ++i) gob(&l, l.gobs[i]);
}

void urect(const FmRect* r, const FmURect& u) {
  std::printf("    U%s f=%d in=%d,%d,%d,%d used=%d below=%d above=%d split=%d,%d,%d %d,%d %dx%d tab=%d col=%d",
              u.rect == r ? "" : " BADPARENT", u.flags, u.leftInset, u.rightInset, u.topInset, u.bottomInset,
              u.heightUsed, u.spaceBelow, u.spaceAbove, u.splitCount, u.splitIndex, u.splitBottom, u.x, u.y, u.width,
              u.height, u.tableNum, u.cellColumn);
  range("rr", u.rowRange);
  range("cr", u.cellRange);
  loc("s", u.start);
  loc("e", u.end);
  std::printf(" n=%d es=%d\n", u.numLines, u.endStatus);
  for (int i = 0; i < u.numLines; ++i) line(&u, u.lines[i]);
}

// Each level hands its own address down for the parent check, so these structures must be passed
// by reference; a copy would report BADPARENT.
void rect(const FmPage* p, const FmRect& r) {
  std::printf("   R%s f=%d f2=%d cols=%d col=%d stop=%d bead=%d %d,%d %dx%d hrb=%d fsb=%d ds=%d",
              r.page == p ? "" : " BADPARENT", r.flags, r.flags2, r.numColumns, r.column, r.stopBead, r.bead, r.x, r.y,
              r.width, r.height, r.headingRowBead, r.flowStartBead, r.dsWord);
  loc("s", r.start);
  loc("e", r.end);
  std::printf(" n=%d\n", r.numURects);
  for (int i = 0; i < r.numURects; ++i) urect(&r, r.urects[i]);
}

void page(const FmPage& p) {
  std::printf("  P num=%d f=%d st=%d user=%d m=%d,%d,%d,%d,%d y=%d %dx%d tray=%d,%d dup=%d sect=%d brk=%d flow=%d,%d,%d,%d "
              "ds=%d,%d,%d%s%s fn=%d,%d,%d,%d n=%d\n",
              p.pageNum, p.flags, p.status, p.userPageNum, p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin,
              p.bindingMargin, p.y, p.pageWidth, p.pageHeight, p.printSourceTray, p.printDestTray, p.duplex,
              p.sectionBead, p.breakBead, p.flowX, p.flowY, p.flowWidth, p.flowHeight, p.dsWords[0], p.dsWords[1],
              p.dsWords[2], p.dsRegions ? " regions" : "", p.dsBorders ? " borders" : "", p.numFootnoteRects,
              p.numEndDocRects, p.numBarRects, p.numFrameRects, p.numRects);
  for (int i = 0; i < p.numRects; ++i) rect(&p, p.rects[i]);
}

// The whole document laid out by the driver, then each page's contents laid again
// as the exports do.
void whole(const char* name, WPX* wp) {
  std::printf("%s\n", name);
  FmInit(wp);
  FmFormatDoc(wp);
  std::printf(" pages=%d\n", wp->numPages);
  // All pages are printed before any is laid again, so this first pass shows the driver's result
  // untouched.
  for (int i = 0; i < wp->numPages; ++i) page(wp->pages[i]);
  for (int i = 0; i < wp->numPages; ++i) {
    // The page is laid again while the arguments are evaluated, so its return value is recorded
    // here and the next call prints the new contents.
    std::printf(" again %d: %d\n", i, FmFormatPageRects(wp, &wp->pages[i]));
    page(wp->pages[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> files = BenchArguments(
      argc, argv,
      "usage: layout_dump [file.kw ...] > dump.txt\n  every field of the layouts the layout benches make, and of the "
      "documents named, one record a line\n",
      SIZE_MAX);
  if (!BenchInitFonts("layout_dump")) return 1;
  // Needed by BenchReadTimed but never printed, since a time would differ from run to run and
  // spoil the comparison.
  double best = 1e30;
  {
    WPX* wp = BenchReadTimed("layout_dump", BenchDocument(BenchParagraphs(4400)), &best);
    if (!wp) return 1;
    whole("pages_bench", wp);
    WpFreeGlobalStruct(wp);
  }
  {
    WPX* wp = BenchReadTimed("layout_dump", BenchMixedDocument(5000), &best);
    if (!wp) return 1;
    // This document goes page by page through BenchLayPage instead of whole(), so its heading is
    // printed here.
    std::printf("layout_bench\n");
    FmPage p{};
    WpLoc at{wp->flowStart + 1, 0};
    while (at.bead && at.bead < wp->flowEnd) {
      const WpLoc next = BenchLayPage(wp, &p, at);
      // Must come before the next BenchLayPage, which destroys this page's urects and fills the
      // same FmPage again.
      page(p);
      // A page that ends where it began would repeat forever; it has already been printed once
      // when the loop stops.
      if (next.bead == at.bead && next.offset == at.offset) break;
      at = next;
    }
    // The page's contents are released while the instance they were laid with still exists.
    FmCleanPage(wp, &p);
    WpFreeGlobalStruct(wp);
  }
  for (const std::string& file : files) {
    WPX* wp = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    if (WpReadDocFile(file.c_str(), wp, &info) != 0) {
      // Goes to stdout, so a failed read is part of the compared output, and the remaining files
      // are still dumped.
      std::printf("%s: not read\n", file.c_str());
      WpFreeGlobalStruct(wp);
      continue;
    }
    try {
      whole(file.c_str(), wp);
    } catch (const WpAssertion& e) {
      std::printf("%s: stopped: %s\n", file.c_str(), e.what());
    }
    WpFreeGlobalStruct(wp);
  }
  return 0;
}
