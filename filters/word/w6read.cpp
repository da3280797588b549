#include "w6read.h"

#include <cstdio>

#include "w6global.h"
#include "xlt.h"

namespace {

void step(FilterGlobal* g, const char* text) {
  g->progress += 50;
  W6ReportStatus(g->bytesRead, 0, XLT(text));
}

[[noreturn]] void notOle(FilterGlobal* g) { W6Error(g, XLT("the file is not a valid OLE format.")); }

}  // namespace

int ReadInputFile(FilterGlobal* g) {
  FILE* f = std::fopen(g->inputPath.c_str(), "r");
  if (!f) W6Error(g, XLT("Could not Open Input File"));
  unsigned char id[2] = {0, 0};
  size_t n = std::fread(id, 1, 2, f);
  if (n == 2 && id[0] == 0xDC && id[1] == 0xA5) {
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::rewind(f);
    g->plainFile = f;
    g->plainSize = size > 0 && static_cast<unsigned long>(size) <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
    return ReadTableS(g);
  }
  std::fclose(f);
  g->curStream = OpenOle(g->inputPath.c_str(), 0, "WordDocument");
  if (!g->curStream) notOle(g);
  WFSeek(g, 0, SEEK_SET);
  return ReadTableS(g);
}

int ReadEmbeddedWordStorage(FilterGlobal* g) {
  g->curStream = OpenOleStream(g->embeddedStorage, "WordDocument");
  if (!g->curStream) notOle(g);
  WFSeek(g, 0, SEEK_SET);
  return ReadTableS(g);
}

// The tables whose readers exist, in the document's reading order; the story,
// note, list, drawing and field tables join it with their readers.
int ReadTableS(FilterGlobal* g) {
  step(g, "Reading information block");
  ReadFIB(g);
  const W6Fib& fib = g->fib;
  if (GetWordVersion(g) == 2) {
    if (fib.fFarEast && fib.lidFE == 0x411) g->isFarEast = 1;
    if (OpenTable(g) != 0) W6Error(g, XLT("File Identity is bad or can't open Table stream"));
    W8SetTableStream(g);
    step(g, "Reading complex document information");
    ReadCLX(g);
  } else if (fib.fComplex) {
    step(g, "Reading complex document information");
    ReadCLX(g);
  }
  step(g, "Reading style sheets");
  if (!fib.tables[fclStshf].lcb && !fib.tables[fclStshfOrig].lcb) W6Error(g, XLT("Why no stylesheet"));
  ReadStyleSheet(g);
  if (fib.tables[fclSttbfffn].lcb) {
    step(g, "Reading font table");
    ReadFontTable(g);
  }
  if (fib.tables[fclDop].lcb) {
    step(g, "Reading document properties");
    ReadDOP(g);
  }
  if (fib.tables[fclPlcfsed].lcb) {
    step(g, "Reading section properties");
    ReadSedTable(g);
  }
  const W6FcLcbPair pap = fib.tables[fclPlcfbtePapx], chp = fib.tables[fclPlcfbteChpx];
  if (pap.lcb) {
    step(g, "Reading paragraph properties");
    ReadBinTable(g, &g->papxBins, pap.fc, pap.lcb);
  }
  if (chp.lcb) {
    step(g, "Reading character properties");
    ReadBinTable(g, &g->chpxBins, chp.fc, chp.lcb);
  }
  W8SetWordStream(g);
  if (pap.lcb) {
    step(g, "Reading paragraph formatting properties");
    ReadPapxTable(g);
  }
  if (chp.lcb) {
    step(g, "Reading character formatting properties");
    ReadChpxTable(g);
  }
  return 0;
}
