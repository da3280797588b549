// The CGM writer: the generator set up for the drawing profile, the metafile
// descriptor, the picture with its colour table and default attributes, and the
// page's things through the object output.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <memory>
#include <new>

#include "cgm.h"
#include "cgmgen.h"
#include "cgmout.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtstate.h"
#include "gedoc.h"

namespace {

constexpr const char* kMakerName = "Corvexware";
constexpr const char* kPictureName = "CGM:Beginning Pic #1";
constexpr int kFontNames = 32, kFontNameBytes = 30;

// The stream openmf gives is left in w->file, and cgmWrite tests it for null before the descriptor
// is begun.
void cgmSetupGenerator(CgmWriter* w) {
  CgmGen* g = w->gen;
  cggciz(g);
  const int one = 1, plcp = 8;
  cggsop(g, "ENCODE", &one);
  cggsop(g, "VPREC", &one);
  cggsop(g, "EXPERT", &one);
  cggsop(g, "CALS", &one);
  cggsop(g, "FILE", w->st->fileName ? w->st->fileName : "");
  cggsop(g, "PLCP", &plcp);
  cggumt(g, "CorvexGraphics to CGM");
  FILE* f = nullptr;
  openmf(w->st->fileName, 1, &f);
  w->file = f;
  // The option takes the address of its value, as the integer options above do, so the generator
  // is passed a pointer to the FILE pointer.
  cggsop(g, "MFLUN", &f);
  cggpro(g);
}

void cgmWriteMetafileDescriptor(CgmWriter* w) {
  CgmGen* g = w->gen;
  cggbmf(g);
  cggupt(g, kPictureName);
  cggver(g, 1);
  cggsip(g, -3055, 3055);
  cggvdt(g, 0);
  const std::string description = std::string(kMakerName) + ", " + "3.2 (1994)" + "Export to CGM-CALS";
  cgguds(g, description.c_str());
  cggmde(g);
  cggrp(g, 1, 16, 16);
  cggemd(g, 69, 16);
  cggemd(g, 70, 8);
  cggemd(g, 55, 16);
  // Every table of the picture (the document's map, a picture's own) has room
  // below the maximum; a reader refuses a table past it.
  cggmci(g, 255);
  const int low[3] = {0, 0, 0}, high[3] = {255, 255, 255};
  cggcve(g, low, high);
  cggmel(g);
  cggmdr(g);
  // The first TEXT of the picture says string precision again.
  cggtpr(g, kCgmModeRecord, 0);
  GE* ge = w->ge;
  char fonts[kFontNames][kFontNameBytes];
  const char* names[kFontNames];
  int n = 0;
  // Null fonts keep their place as empty names, so a font's position in this list equals its index
  // in ge->fonts. Fonts past the 32nd are left out, and names are cut to 29 characters.
  for (int i = 0; i < ge->fontCount && n < kFontNames; i++) {
    std::strncpy(fonts[n], ge->fonts[i] ? ge->fonts[i] : "", kFontNameBytes - 1);
    // strncpy writes no terminator when the name fills all 29 bytes, so the last byte is set here.
    fonts[n][kFontNameBytes - 1] = 0;
    names[n] = fonts[n];
    n++;
  }
  cggfol(g, names, n);
  cggcsl(g);
  cggcca(g, 1);
}

void cgmWritePictureDefaults(CgmWriter* w) {
  CgmGen* g = w->gen;
  GE* ge = w->ge;
  cggaxc(g, kCgmModeWrite, 0);
  cggtpy(g, kCgmModeWrite, 1);
  // The picture is the page less 1000 across and 1500 down: a page of 8500 by 11000 gives 7500 by
  // 9500. The extent, the clip rectangle and w->clip all take these two values and have to agree.
  w->W = ge->printInfo.pageWidth - 1000;
  w->H = ge->printInfo.pageHeight - 1500;
  cggvex(g, 0, 0, w->W, w->H);
  cggcli(g, kCgmModeWrite, 1);
  cggclr(g, kCgmModeWrite, 0, 0, w->W, w->H);
  const int whole[4] = {0, 0, w->W, w->H};
  std::copy(whole, whole + 4, w->clip);
  cgglwm(g, 0);
  cggewm(g, 0);
  cggmsm(g, 0);
  w->txt = CgmTextAtts{};
  cggcsp(g, kCgmModeWrite, 0.0f);
  cggptini(g, -1);
  cggsnpb(g);
  cggbkc(g, 255, 255, 255);
  for (int group = 0; group < 4; group++) cgguas(g, kCgmModeWrite, group, kCgmIndividual);
  cgglcl(g, kCgmModeWrite, 1);
  cgglty(g, kCgmModeRecord, 1);
  cgglwd(g, kCgmModeRecord, 1.0f);
  cgglbi(g, kCgmModeRecord, 2);
  cggmty(g, kCgmModeRecord, 1);
  cggmsz(g, kCgmModeRecord, 100.0f);
  cggmcl(g, kCgmModeRecord, 1);
  cggebi(g, kCgmModeRecord, 1);
  cggety(g, kCgmModeRecord, 1);
  cggewd(g, kCgmModeRecord, 1.0f);
  cggecl(g, kCgmModeRecord, 1);
  cggevs(g, kCgmModeRecord, 1);
  cggfis(g, kCgmModeRecord, 4);
  cgghix(g, kCgmModeRecord, 1);
  cggpix(g, kCgmModeRecord, 0);
  cggfcl(g, kCgmModeRecord, 1);
  cggtfo(g, kCgmModeRecord, 0);
  cggtpr(g, kCgmModeRecord, 0);
  cggcxp(g, kCgmModeRecord, 1.0f);
  cggcsp(g, kCgmModeRecord, 0.0f);
  cggtcl(g, kCgmModeRecord, 1);
  cggchh(g, kCgmModeRecord, 154);
  cggtpa(g, kCgmModeRecord, 0);
  cggtal(g, kCgmModeRecord, 1, 4, 0.0f, 0.0f);
  // The writer's own record of the text attributes is brought into step with the height, expansion
  // and colour just given to the generator; change both together.
  w->txt.height = 154;
  w->txt.expansion = 1.0f;
  w->txt.colour = 1;
}

// The table is chosen before it is written, because cgmWriteColorTable reads w->table for map 0.
// An empty page still gets its colour table and defaults, since the null test comes after them.
void cgmWritePage(CgmWriter* w) {
  cggsnpd(w->gen);
  cgmChooseTable(w);
  cgmWriteColorTable(w, 0);
  cgmWritePictureDefaults(w);
  thing* page = w->ge->paintList;
  if (!page) return;
  if (page->kind == GROUP) {
    // A group at the top is opened and its members are written one by one; a group without data
    // writes nothing.
    const auto* d = static_cast<const GroupData*>(page->data);
    for (int i = 0; d && i < d->count; i++) cgmOutThing(w, d->members[i]);
  } else {
    cgmOutThing(w, w->ge->paintList);
  }
}

}  // namespace

void cgmWriteColorTable(CgmWriter* w, int map) {
  GE* ge = w->ge;
  if (ge->cmapCount <= 0) mlKvColormap(ge);
  if (map < 0 || map >= ge->cmapCount) map = 0;
  if (ge->cmapCount <= 0) return;
  const cmap& m = ge->cmaps[map];
  // A chosen table holds indices into the map's entries, and a colour's position in it becomes its
  // index in the file. Without one, the map's first 256 colours at most are written in their own
  // order.
  const bool chosen = map == 0 && !w->table.empty();
  const int n = chosen ? int(w->table.size()) : std::min(m.count, 256);
  std::vector<float> rgb;
  for (int i = 0; i < n; i++) {
    const NamedColor& e = m.entries[chosen ? w->table[size_t(i)] : i];
    const int c = e.cyan, mg = e.magenta, y = e.yellow, k = e.black;
    // Black is added to each ink and the sum taken from 255: cyan 55 with black 100 gives 100/255,
    // about 0.39, while cyan 200 with black 100 passes 255 and gives 0.
    auto comp = [k](int v) { return v + k <= 255 ? float(255 - (v + k)) / 255.0f : 0.0f; };
    rgb.push_back(comp(c));
    rgb.push_back(comp(mg));
    rgb.push_back(comp(y));
  }
  cggctb(w->gen, 0, n, rgb.data());
}

int cgmWrite(GE* ge, CvtState* st) {
  std::unique_ptr<CgmGen> gen(new (std::nothrow) CgmGen);
  if (!gen) return 1;
  CgmWriter w;
  w.ge = ge;
  w.st = st;
  w.gen = gen.get();
  w.ox = ge->pageOriginX;
  w.oy = ge->pageOriginY;
  cgmSetupGenerator(&w);
  if (!w.file) return 1;
  cgmWriteMetafileDescriptor(&w);
  cgmWritePage(&w);
  if (w.nearestUses)
    std::fprintf(stderr,
                 "Warning: the drawing has %d colours, a CGM table 256: %d uses of the others take the nearest of a "
                 "table chosen over all of them, at most %d of 255 off\n",
                 ge->cmaps[0].count, w.nearestUses, w.tableOff);
  // The generator is closed while the file is still open, and its write error is read afterwards,
  // so a failure in the last output counts too.
  cggcls(gen.get());
  const int flushed = gen->writeErrno;
  const int closed = closemf(w.file);
  // Set after closemf, which may change errno itself, so the caller sees the generator's write
  // error.
  if (flushed) errno = flushed;
  return closed == 0 && !flushed ? 0 : 1;
}
