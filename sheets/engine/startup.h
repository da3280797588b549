// Start-up of a spreadsheet context: the object table, the text buffers, the global
// state, the window table, the what-if levels, the print profile and page set-up,
// and the creation, lookup and row heights of views.
//
// A new context runs, in order: SSInitSSStructStrs, ssInitWindow(0), SSInitGlobals,
// ssSetPrintProfiles, then the document set-up (ssInitBoom, makeSS,
// LoadForeignChars).
#pragma once

#include <cstdint>

#include "ssx.h"

// Print settings of the module, in mils.
extern int SSPrintPageWidth, SSPrintPageHeight, SSPrintTopMargin, SSPrintBottomMargin,
    SSPrintLeftMargin, SSPrintRightMargin, SSPrintHeaderMargin, SSPrintFooterMargin;
extern int16_t SSShowEditline, SSShowInCellEditline;
extern Rng ZssRng;
extern char* SSArrayFormNAStr;

constexpr int WIN_INFO_SIZE = 48;
constexpr int WIN_MARK_SIZE = 16;
constexpr int WIN_BUF88 = 88;

int ssInitBoom(SSX* ctx);
void SSInitSSStructStrs(SSX* ctx);
void initBksPools(SSX* ctx);
void SSInitGlobals(SSX* ctx);
void ssInitWindow(SSX* ctx, int index);
void ssInitWinVars(SSX* ctx, int index);
void ssSetPrintProfiles();
// A profile text in inches as mils, the fraction of a mil dropped; false (and *mils
// untouched) for an empty text, a word, or a value that is not finite or does not fit.
bool ssProfileMils(const char* text, int* mils);
void SSSetPageProps(SSX* ctx, SSPageSetup* page, SSHdrsFtrs* hf);

uint32_t ssfmkview(SSX* ctx, const char* name, int sheet);
void ssInitView(SSX* ctx, uint32_t viewId, int sheet);
int GetView(SSX* ctx, const char* name, int sheet);
int SSSetRowHeight(SSX* ctx, uint32_t viewId, int row, int height, int flag);
