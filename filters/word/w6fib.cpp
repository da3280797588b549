/*
 * Reads the file information block and the document properties from the open file into g->fib and
 * g->dop. ReadFIB takes the identifying word, lets SetWordVersion act on it and hands over to the
 * reader for that generation. Each reader loads the block into one buffer, picks fields out by
 * byte offset and runs the flag checks last, once the flags are filled in. ReadDOP finds its
 * record through the pair table and chooses its size by nFib, so it must run after ReadFIB.
 */
#include "w6fib.h"

#include <cstdio>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "w6global.h"
#include "xlt.h"

namespace {

typedef void (*OleLogStringFunc)(const char* line);
typedef void (*OleGetFSBehaviorFunc)(int* behaviour);

// Bytes of the FIB the reader takes: up to the last field it keeps.
constexpr uint32_t kW6FibSize = 0x23A;
constexpr uint32_t kW8FibSize = 0x2F2;
// The 38 pairs take 0x130 bytes: from here they end at 0x188, and from the Word 97 start at 0x1CA,
// where plcfdoaMom follows.
constexpr uint32_t kW6FcLcbAt = 0x58;
constexpr uint32_t kW8FcLcbAt = 0x9A;

W6FcLcbPair pair(const KvByteReader& b, uint32_t off) { return {b.le32At(off), b.le32At(off + 4)}; }

void logLine(const char* text) { W6Log(text); }

// The FIB from offset 0, size bytes, which the stream must hold.
std::vector<uint8_t> fibBytes(FilterGlobal* g, uint32_t size) {
  std::vector<uint8_t> b(size);
  g->reading = "FIB";
  WFSeek(g, 0, SEEK_SET);
  WFRead(g, b.data(), size);
  return b;
}

// The fields alike in both generations, 0x02 to 0x1F.
void readCommon(W6Fib& f, const KvByteReader& b) {
  f.nFib = b.le16At(0x02);
  f.nProduct = b.le16At(0x04);
  f.lid = b.le16At(0x06);
  f.pnNext = b.le16At(0x08);
  f.flags = b.le16At(0x0A);
  // Bits 9 and 13 to 15 are not split here; W8ReadFIB takes them from f.flags. A flag word of
  // 0x0114 gives fComplex 1, cQuickSaves 1 and fEncrypted 1.
  f.fDot = f.flags & 1;
  f.fGlsy = (f.flags >> 1) & 1;
  f.fComplex = (f.flags >> 2) & 1;
  f.fHasPic = (f.flags >> 3) & 1;
  f.cQuickSaves = (f.flags >> 4) & 15;
  f.fEncrypted = (f.flags >> 8) & 1;
  f.fReadOnlyRecommended = (f.flags >> 10) & 1;
  f.fWriteReservation = (f.flags >> 11) & 1;
  f.fExtChar = (f.flags >> 12) & 1;
  f.nFibBack = b.le16At(0x0C);
  f.lKey = b.le32At(0x0E);
  f.envr = b.u8At(0x12);
  f.flags2 = b.u8At(0x13);
  f.chse = b.le16At(0x14);
  f.chseTables = b.le16At(0x16);
  f.fcMin = b.le32At(0x18);
  f.fcMac = b.le32At(0x1C);
}

// The eight lengths lie one after another, four bytes each, and the pointer list must keep the
// file's order. W6FieldTableOf adds them up to find the story of a character.
void readStories(W6Fib& f, const KvByteReader& b, uint32_t off) {
  uint32_t* ccp[] = {&f.ccpText, &f.ccpFtn, &f.ccpHdd, &f.ccpMcr, &f.ccpAtn, &f.ccpEdn, &f.ccpTxbx, &f.ccpHdrTxbx};
  for (uint32_t* c : ccp) {
    *c = b.le32At(off);
    off += 4;
  }
}

// Filled in file order, so a W6FcLcb value is also a position: fclDop is 31, and its pair lies 248
// bytes past off.
void readTables(W6Fib& f, const KvByteReader& b, uint32_t off) {
  for (auto& t : f.tables) {
    t = pair(b, off);
    off += 8;
  }
}

// The flag checks of both generations: a fast-saved file as the host decides, an
// encrypted one never.
void checkFlags(FilterGlobal* g) {
  if (g->fib.fComplex) {
    logLine("This document is Fast Saved");
    // Stays 0 when the host has set no callback, and the fast-saved file is then read on.
    int behaviour = 0;
    if (OFEXPORT_OleGetFSBehavior)
      reinterpret_cast<OleGetFSBehaviorFunc>(OFEXPORT_OleGetFSBehavior)(&behaviour);
    if (behaviour == 1) {
      logLine("Aborting import of fast save document");
      W6Terminate(g, 9);
    }
  }
  if (g->fib.fEncrypted) {
    W6Error(g, W6PathMessage(g, XLT("\"%s\" is a password protected file ")).c_str());
  }
}

// Minute is in bits 0-5, hour 6-10, day 11-15, month 16-19, year 20-28, weekday 29-31. W6Dttm
// holds the weekday before the year, hence the order of the last two values.
W6Dttm dttmOf(uint32_t v) {
  return W6Dttm{static_cast<uint8_t>(v & 0x3F),         static_cast<uint8_t>((v >> 6) & 0x1F),
                static_cast<uint8_t>((v >> 11) & 0x1F), static_cast<uint8_t>((v >> 16) & 0x0F),
                static_cast<uint8_t>((v >> 29) & 0x07), static_cast<uint16_t>((v >> 20) & 0x1FF)};
}

}  // namespace

void ReadFIB(FilterGlobal* g) {
  g->reading = "FIB";
  // Neither generation's reader fills wIdent, so it is kept here.
  g->fib.wIdent = static_cast<uint16_t>(WFReadShort(g, 0));
  SetWordVersion(g);
  if (g->wordVersion == 1) g->isFarEast = 1;
  if (g->wordVersion == 2)
    W8ReadFIB(g);
  else
    W6ReadFIB(g);
}

void W6ReadFIB(FilterGlobal* g) {
  const std::vector<uint8_t> bytes = fibBytes(g, kW6FibSize);
  const KvByteReader b(bytes.data(), bytes.size());
  W6Fib& f = g->fib;
  readCommon(f, b);
  f.cbMac = b.le32At(0x20);
  readStories(f, b, 0x34);
  readTables(f, b, kW6FcLcbAt);
  f.pnChpFirst = b.le16At(0x18A);
  f.pnPapFirst = b.le16At(0x18C);
  f.cpnBteChp = b.le16At(0x18E);
  f.cpnBtePap = b.le16At(0x190);
  f.plcfdoaMom = pair(b, 0x192);
  f.plcfendRef = pair(b, 0x1D2);
  f.plcfendTxt = pair(b, 0x1DA);
  f.plcffldEdn = pair(b, 0x1E2);
  f.plcftxbxTxt = pair(b, 0x21A);
  f.plcffldTxbx = pair(b, 0x222);
  f.plcfHdrtxbxTxt = pair(b, 0x22A);
  f.plcffldHdrTxbx = pair(b, 0x232);
  checkFlags(g);
}

void W8ReadFIB(FilterGlobal* g) {
  g->reading = "FIB";
  // Read ahead of the block, because the size to load depends on it.
  uint16_t csw = static_cast<uint16_t>(WFReadShort(g, 0x20));
  // Every field after the csw words moves with their count (14 in the format).
  if (csw < 5) W6Confuse(g, "FIB");
  // Below 14 words this wraps as unsigned, and adding it to an offset wraps back. With csw 5 it
  // acts as -18, so clw is read at 0x3E - 18 = 0x2C, just after five words from 0x22. Five is the
  // least that holds the four magic words and lidFE.
  uint32_t shift = 2u * csw - 28u;
  const std::vector<uint8_t> bytes = fibBytes(g, kW8FibSize + shift);
  const KvByteReader b(bytes.data(), bytes.size());
  W6Fib& f = g->fib;
  readCommon(f, b);
  f.fWhichTblStm = (f.flags >> 9) & 1;
  f.fLoadOverride = (f.flags >> 13) & 1;
  f.fFarEast = (f.flags >> 14) & 1;
  f.fCrypto = (f.flags >> 15) & 1;
  f.csw = csw;
  f.wMagicCreated = b.le16At(0x22);
  f.wMagicRevised = b.le16At(0x24);
  f.wMagicCreatedPrivate = b.le16At(0x26);
  f.wMagicRevisedPrivate = b.le16At(0x28);
  // The last of the csw words, so it moves with their count while the four magic words stay put.
  f.lidFE = b.le16At(0x3C + shift);
  f.clw = b.le16At(0x3E + shift);
  f.cbMac = b.le32At(0x40 + shift);
  f.lProductCreated = b.le32At(0x44 + shift);
  f.lProductRevised = b.le32At(0x48 + shift);
  readStories(f, b, 0x4C + shift);
  f.pnChpFirst = b.le32At(0x70 + shift);
  f.cpnBteChp = b.le32At(0x74 + shift);
  f.pnPapFirst = b.le32At(0x7C + shift);
  f.cpnBtePap = b.le32At(0x80 + shift);
  f.cfclcb = b.le16At(0x98 + shift);
  readTables(f, b, kW8FcLcbAt + shift);
  f.plcfdoaMom = pair(b, 0x1CA + shift);
  f.plcfspaMom = pair(b, 0x1DA + shift);
  f.plcfspaHdr = pair(b, 0x1E2 + shift);
  f.plcfendRef = pair(b, 0x20A + shift);
  f.plcfendTxt = pair(b, 0x212 + shift);
  f.plcffldEdn = pair(b, 0x21A + shift);
  f.dggInfo = pair(b, 0x22A + shift);
  f.plcftxbxTxt = pair(b, 0x25A + shift);
  f.plcffldTxbx = pair(b, 0x262 + shift);
  f.plcfHdrtxbxTxt = pair(b, 0x26A + shift);
  f.plcffldHdrTxbx = pair(b, 0x272 + shift);
  f.plcfLst = pair(b, 0x2E2 + shift);
  f.plfLfo = pair(b, 0x2EA + shift);
  checkFlags(g);
}

void ReadDOP(FilterGlobal* g) {
  const W6FcLcbPair dop = g->fib.tables[fclDop];
  const bool word97 = g->fib.nFib > 105;
  // Each size ends just after the last field read: 0x36 + 2, or 0x1EE + 2 for Word 97.
  const uint32_t size = word97 ? 0x1F0 : 0x38;
  g->reading = "DOP";
  WFCheckRange(g, dop.fc, size, "DOP");
  std::vector<uint8_t> bytes(size);
  WFSeek(g, static_cast<long>(dop.fc), SEEK_SET);
  WFRead(g, bytes.data(), size);
  const KvByteReader b(bytes.data(), bytes.size());
  W6Dop& d = g->dop;
  d.w00 = b.le16At(0x00);
  d.grpfIhdt = b.u8At(0x01);
  // Two low bits for rncFtn, the other 14 for nFtn: 0x0005 gives 1 and 1.
  d.rncFtn = b.le16At(0x02) & 3;
  d.nFtn = static_cast<uint16_t>(b.le16At(0x02) >> 2);
  d.fOutlineDirtySave = b.u8At(0x04);
  d.flags04 = b.u8At(0x05);
  d.flags06a = b.u8At(0x06);
  d.flags06b = b.u8At(0x07);
  d.dxaTab = b.le16At(0x0A);
  d.dxaHotZ = b.le16At(0x0E);
  d.dttmCreated = dttmOf(b.le32At(0x14));
  d.dttmRevised = dttmOf(b.le32At(0x18));
  d.dttmLastPrint = dttmOf(b.le32At(0x1C));
  d.nRevision = b.le16At(0x20);
  d.tmEdited = b.le32At(0x22);
  d.cRivad = b.le32At(0x26);
  d.cCh = b.le32At(0x2A);
  d.cPg = b.le16At(0x2E);
  d.cParas = b.le32At(0x30);
  d.rncEdn = b.le16At(0x34) & 3;
  d.nEdn = static_cast<uint16_t>(b.le16At(0x34) >> 2);
  uint16_t w36 = b.le16At(0x36);
  d.epc = w36 & 3;
  d.nfcFtnRef = (w36 >> 2) & 15;
  d.nfcEdnRef = (w36 >> 6) & 15;
  // The longer record holds both nfc values again near its end, and these replace the ones from
  // w36.
  if (word97) {
    d.nfcFtnRef = b.le16At(0x1EC) & 15;
    d.nfcEdnRef = b.le16At(0x1EE) & 15;
  }
}

void ReadDTTM(FilterGlobal* g, W6Dttm* dttm, long offset, int size) {
  if (size >= 3) W6Error(g, "W6ReadDTTM: size error");
  // With an offset of 0 or less the date is read from where the stream stands.
  if (offset > 0) WFSeek(g, offset, SEEK_SET);
  *dttm = dttmOf(WFReadL(g));
}
