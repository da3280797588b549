// The user's spreadsheet preferences from the host's profile, by code, into the
// module-wide settings that every spreadsheet task shares, and the timers they arm.
#pragma once

#include <cstdint>

#include "celltimers.h"  // ssGetCurrentTime, the clock of the timed work
#include "entrysvc.h"
#include "ssx.h"

// Module-wide settings read here (those of other parts are declared beside them).
extern int SSAutoSavePeriod, SSAutoSaveEnabled;   // seconds, -1 when off
extern int SSLinkPollPeriod, SSLinkPollEnabled;   // seconds
extern int SSCursorMovement;                      // where Enter moves: 0, 1 or 2
extern int16_t SSSelectCornerButtonOff, SSUseOpenCellForRanges, SSdragCopyPaste, chartNavigate;
extern int SSCalcEvalTextAsZero, SSShowNamedViews;  // SSCalcShowObsVals, SSPrefixText: entrysvc.h
extern int SSCalcBackgroundTime, SSCalcAllowMacros;
extern int SSUseCursorColor;
extern unsigned long SSCursorColorPixel;
extern char SSEditTypeFaceStr[1025];
extern char SSGridLineColorName[1025];
// Set while the module serves a remote display client.
extern int SSRemoteClient;

// Reads every setting; 1 when the auto-save or the link-poll period changed.
int SSGetProfileInfo(SSX* ctx);
// Arm (or disarm) the timers from a time in seconds (null: now).
void ssSetAutoSaveAndLinkPoll(SSX* ctx);
void ssSetAutoSave(SSX* ctx, const double* now);
void ssSetLinkPoll(SSX* ctx, const double* now);
void ssSetIntervalReCalc(SSX* ctx, const double* now);
void set_cursormovement(void* ignored, int value);
// The profile codes a spreadsheet task wants change notices for, 0-ended.
extern const int sspreflist[];
