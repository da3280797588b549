// The file information block of Word 6/95 and Word 97 files, one in-memory form for
// both (a field of one generation stays zero for the other), and the document
// properties it points at.
#pragma once

#include <cstdint>

struct FilterGlobal;

// The fc/lcb pairs from fcStshfOrig to lcbSttbfAtnbkmk, alike in both generations.
enum W6FcLcb {
  fclStshfOrig, fclStshf, fclPlcffndRef, fclPlcffndTxt, fclPlcfandRef, fclPlcfandTxt, fclPlcfsed,
  fclPlcfpad, fclPlcfphe, fclSttbfglsy, fclPlcfglsy, fclPlcfhdd, fclPlcfbteChpx, fclPlcfbtePapx,
  fclPlcfsea, fclSttbfffn, fclPlcffldMom, fclPlcffldHdr, fclPlcffldFtn, fclPlcffldAtn, fclPlcffldMcr,
  fclSttbfbkmk, fclPlcfbkf, fclPlcfbkl, fclCmds, fclPlcmcr, fclSttbfmcr, fclPrDrvr, fclPrEnvPort,
  fclPrEnvLand, fclWss, fclDop, fclSttbfAssoc, fclClx, fclPlcfpgdFtn, fclAutosaveSource,
  fclGrpXstAtnOwners, fclSttbfAtnbkmk,
  W6_FCLCB_COUNT
};

struct W6FcLcbPair {
  uint32_t fc, lcb;
};

struct W6Fib {
  uint16_t wIdent, nFib, nProduct, lid, pnNext;
  // The flag word at 0x0A and its fields.
  uint16_t flags;
  uint8_t fDot, fGlsy, fComplex, fHasPic, cQuickSaves, fEncrypted, fWhichTblStm,
      fReadOnlyRecommended, fWriteReservation, fExtChar, fLoadOverride, fFarEast, fCrypto;
  uint16_t nFibBack;
  uint32_t lKey;
  uint8_t envr, flags2;
  uint16_t chse, chseTables;
  uint32_t fcMin, fcMac;
  uint16_t csw, wMagicCreated, wMagicRevised, wMagicCreatedPrivate, wMagicRevisedPrivate, lidFE, clw;
  uint32_t cbMac, lProductCreated, lProductRevised;
  uint32_t ccpText, ccpFtn, ccpHdd, ccpMcr, ccpAtn, ccpEdn, ccpTxbx, ccpHdrTxbx;
  uint16_t cfclcb;
  W6FcLcbPair tables[W6_FCLCB_COUNT];
  uint32_t pnChpFirst, pnPapFirst, cpnBteChp, cpnBtePap;
  W6FcLcbPair plcfdoaMom, plcfspaMom, plcfspaHdr, plcfendRef, plcfendTxt, plcffldEdn, dggInfo, plcftxbxTxt,
      plcffldTxbx, plcfHdrtxbxTxt, plcffldHdrTxbx, plcfLst, plfLfo;
};

// A date and time as the file holds it.
struct W6Dttm {
  uint8_t mint, hr, dom, mon, wdy;
  uint16_t yr;
};

struct W6Dop {
  uint16_t w00;  // fFacingPages, fWidowControl, fPMHMainDoc, grfSuppression, fpc
  uint8_t grpfIhdt;
  uint8_t rncFtn;
  uint16_t nFtn;
  uint8_t fOutlineDirtySave, flags04;
  uint8_t flags06a, flags06b;
  uint16_t dxaTab, dxaHotZ;
  W6Dttm dttmCreated, dttmRevised, dttmLastPrint;
  uint16_t nRevision;
  uint32_t tmEdited, cRivad, cCh;
  uint16_t cPg;
  uint32_t cParas;
  uint8_t rncEdn;
  uint16_t nEdn;
  uint8_t epc, nfcFtnRef, nfcEdnRef;
};

// Reads wIdent, sets the version and reads the rest of the FIB; refuses encrypted
// files and, when the host says so, fast-saved ones (code 9).
void ReadFIB(FilterGlobal* g);
void W6ReadFIB(FilterGlobal* g);
void W8ReadFIB(FilterGlobal* g);
void ReadDOP(FilterGlobal* g);
void ReadDTTM(FilterGlobal* g, W6Dttm* dttm, long offset, int size);
