#include "w6read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvsafefile.h"
#include "w6global.h"
#include "xlt.h"

namespace {

void step(FilterGlobal* g, const char* text) {
  g->progress += 50;
  W6ReportStatus(g->bytesRead, 0, XLT(text));
}

[[noreturn]] void notOle(FilterGlobal* g) { W6Error(g, XLT("the file is not a valid OLE format.")); }

// Notes, headers and footers, text boxes and the field marks of each story. A
// note table that does not add up is logged and its notes left out.
void readStories(FilterGlobal* g) {
  const W6Fib& fib = g->fib;
  if (fib.tables[fclPlcffndRef].lcb) {
    step(g, "Reading footnote properties");
    if (ReadFootnoteTable(g)) W6Log("Could not read footnote properties");
  }
  if (fib.plcfendRef.lcb) {
    step(g, "Reading endnote properties");
    if (ReadEndnoteTable(g)) W6Log("Could not read endnote properties");
  }
  if (fib.tables[fclPlcfhdd].lcb) {
    step(g, "Reading header and footer properties");
    ReadHdrFtrTable(g);
  }
  if (fib.plcftxbxTxt.lcb) {
    step(g, "Reading textbox properties");
    ReadTextBoxTable(g, &g->textBoxes, fib.plcftxbxTxt.fc, fib.plcftxbxTxt.lcb);
  }
  if (fib.plcfHdrtxbxTxt.lcb) {
    step(g, "Reading Header textbox properties");
    ReadTextBoxTable(g, &g->headerTextBoxes, fib.plcfHdrtxbxTxt.fc, fib.plcfHdrtxbxTxt.lcb);
  }
  struct {
    W6FcLcbPair pair;
    FieldTable* table;
    const char* text;
    bool word97Only;
  } const fields[] = {
      {fib.tables[fclPlcffldMom], &g->fldMain, "Reading main document field descriptors", false},
      {fib.tables[fclPlcffldFtn], &g->fldFootnote, "Reading footnote document field descriptors", false},
      {fib.tables[fclPlcffldHdr], &g->fldHeader, "Reading header and footer field descriptors", false},
      {fib.plcffldEdn, &g->fldEndnote, "Reading endnote field descriptors", false},
      {fib.plcffldTxbx, &g->fldTextBox, "Reading textbox field descriptors", true},
      {fib.plcffldHdrTxbx, &g->fldHeaderTextBox, "Reading header and footer textbox field descriptors", true},
  };
  for (const auto& f : fields) {
    if (!f.pair.lcb || (f.word97Only && GetWordVersion(g) != 2)) continue;
    step(g, f.text);
    ReadFldTable(g, f.table, f.pair.fc, f.pair.lcb);
  }
}

}  // namespace

namespace {

int readInputFile(FilterGlobal* g) {
  // A missing file and one the user may not read need different mends: both are
  // named. The file is read from its start twice and at places of its own, so a pipe
  // or a FIFO is refused.
  int refusal = 0;
  FILE* f = KvOpenInput(g->inputPath.c_str(), true, &refusal);
  if (!f) {
    const std::string why =
        std::string(XLT("Could not Open Input File")) + " " + g->inputPath + ": " + XLT(KvRefusalText(refusal));
    W6Error(g, why.c_str());
  }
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

}  // namespace

int ReadInputFile(FilterGlobal* g) {
  return W6Bounded(g, [g] { return readInputFile(g); });
}

int ReadEmbeddedWordStorage(FilterGlobal* g) {
  return W6Bounded(g, [g] {
    g->curStream = OpenOleStream(g->embeddedStorage, "WordDocument");
    if (!g->curStream) notOle(g);
    WFSeek(g, 0, SEEK_SET);
    return ReadTableS(g);
  });
}

// The tables whose readers exist, in the document's reading order; the drawing
// tables join it with their readers.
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
  } else if (fib.fComplex || fib.tables[fclClx].lcb) {
    // A Word 6/95 file that is not fast-saved may still hold a piece table, and
    // then its text is walked by its pieces.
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
  if (fib.tables[fclSttbfbkmk].lcb) {
    step(g, "Reading bookmark strings");
    ReadBookmarkStrings(g);
  }
  if (fib.tables[fclPlcfbkf].lcb) {
    step(g, "Reading bookmark descriptors");
    ReadBookmarkTable(g, nullptr, fib.tables[fclPlcfbkf].fc, fib.tables[fclPlcfbkf].lcb);
  }
  if (fib.plcfLst.lcb) {
    step(g, "Reading list table");
    ReadListTable(g);
    if (fib.plfLfo.lcb) {
      step(g, "Reading list table");
      ReadListOverrideTable(g);
    }
  }
  if (GetWordVersion(g) == 2) {
    const std::pair<W6FcLcbPair, FspaTable*> anchors[] = {{fib.plcfspaMom, &g->fspaMain}, {fib.plcfspaHdr, &g->fspaHeader}};
    for (const auto& [pair, table] : anchors)
      if (pair.lcb) {
        step(g, table == &g->fspaMain ? "Reading OfficeArt properties" : "Reading Header OfficeArt properties");
        ReadFSPA(g, table, pair.fc, pair.lcb);
      }
    if (fib.dggInfo.lcb) {
      step(g, "Reading Escher object properties");
      ReadDGG(g);
    }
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
  readStories(g);
  if (GetWordVersion(g) == 2) ReadDggColors(g);
  // The picture store of a Word 97 file, when it has one.
  if (GetWordVersion(g) == 2 && W8SetDataStream(g)) ReadBlipTable(g);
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
