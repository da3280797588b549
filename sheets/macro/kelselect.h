// The selection built-ins of the macro entry (range texts, lists of them, all cells,
// protected cells, page breaks, clearing) with the notices that tell the dialogs what
// is selected; the user callback macros, the record mode, the cursor movement, the
// macro object kept with the document, the safe-macro test, the status line, the
// refresh of external links and the refusal of the remote-procedure built-ins.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// [0, text], [text] or [n != 0, array of texts]; anything else is refused.
KelData SSKelSelectMaterial(SSX* ctx, KelData args);
// The ranges of each text of the array, in turn; a text that does not read stops.
void SSSelectArrayMaterial(SSX* ctx, KelData texts);
KelData SSKelSelectProtected(SSX* ctx);
KelData SSKelSelectPageBrks(SSX* ctx);
// Every cell of every sheet for a flag other than 0, else of the current sheet.
KelData SSKelSelectAll(SSX* ctx, KelData allSheets);
KelData SSKelClearMarks(SSX* ctx);
KelData SSKelSetCursorMovement(SSX* ctx, KelData args);
KelData SSKelUpdateRefs(SSX* ctx);
// [kind, set flag, macro name, not-saved flag]: set kinds 1, 2, 3, 4, 13 and their
// query kinds 9, 10, 11, 12, 15 (the stored name, or null).
KelData SSKelSetCallbackState(SSX* ctx, KelData args);
KelData SSKelSetRecMode(SSX* ctx, KelData args);
KelData SSKelSetKelObj(SSX* ctx, KelData object);
KelData SSKelGetKelObj(SSX* ctx);
// [task uid, command code]: 1 when the command may run now, else 0; 1 for other values.
KelData SSKelIsSafeCallingMacros(SSX* ctx, KelData args);
KelData SSKelStatusMessage(SSX* ctx, KelData args);
[[noreturn]] KelData SSKelRPCRefused(SSX* ctx);
// Exported by name: the math-error code of the context of the calling task's
// top-level task (the code the engine's own setter stores); the code.
extern "C" int KvSSDefineMathErr(int code);
