// Auto-format: gives a rectangular table one of sixteen looks (fonts, text colours,
// lines, shades and alignment by the place of each cell in the table), or clears
// its formats. The table is cut into nine parts: the four corners, the four edges
// between them and the interior.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// Format codes in list order; any other code applies AUTOFMT_SIMPLE.
enum : int {
  AUTOFMT_SIMPLE = 0,
  AUTOFMT_CLASSIC1, AUTOFMT_CLASSIC2, AUTOFMT_CLASSIC3,
  AUTOFMT_ACCOUNTING1, AUTOFMT_ACCOUNTING2, AUTOFMT_ACCOUNTING3, AUTOFMT_ACCOUNTING4,
  AUTOFMT_COLORFUL1, AUTOFMT_COLORFUL2, AUTOFMT_COLORFUL3,
  AUTOFMT_LIST1, AUTOFMT_LIST2, AUTOFMT_LIST3,
  AUTOFMT_3DEFFECTS1, AUTOFMT_3DEFFECTS2,
  AUTOFMT_NONE,
  AUTOFMT_COUNT
};
// The options of a format: six numbers of which the second to fifth switch lines,
// fonts with text colours, shades and alignment on.
enum : int { AUTOFMT_OPT_BORDERS = 1, AUTOFMT_OPT_FONT = 2, AUTOFMT_OPT_SHADING = 3, AUTOFMT_OPT_ALIGN = 4 };
constexpr int AUTOFMT_OPTIONS = 6;

// The translated names of the formats in code order, as a macro array.
KelData ssGetAutoFormatStrings();
// The macro command: arguments an optional task uid (a target in another task,
// framed and in large type), a range text, the format code and the six options.
// Runs as one undo step (11) of the calling context. Returns null, or the text
// "Invalid range passed" when the range text gives no range.
KelData ssAutoFormatSS(SSX* ctx, KelData args);
// The macro command's sub-codes: 1 the names (ssGetAutoFormatStrings), 2 applies a
// format (ssAutoFormatSS with the array that follows the sub-code); null for others.
KelData SSKelAutoFormatUtils(SSX* ctx, int subCode, KelData args);
// Applies the format of the code to the range: the parts in order top-left, top
// edge, top-right, left edge, interior, right edge, bottom-left, bottom edge,
// bottom-right.
void ssAutoFormatRange(SSX* ctx, const Rng* range, int code, const int options[AUTOFMT_OPTIONS], int taskUid);
// The formats, one each, applied to the range (the first of the command's list).
// "None" clears the range's formats (with taskUid it gives every part large type
// alone). Each returns 1.
int ssAutoFormatForSimple(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForClassic1(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForClassic2(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForClassic3(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForAccounting1(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForAccounting2(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForAccounting3(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForAccounting4(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForColorful1(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForColorful2(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForColorful3(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForList1(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForList2(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForList3(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatFor3DEffects1(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatFor3DEffects2(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
int ssAutoFormatForNone(SSX* ctx, const Rng* range, const int options[AUTOFMT_OPTIONS], int taskUid);
// The set applied to the range with row banding, or plainly with banding 0. List 1:
// rows alternately shaded "Grey 75" and "White"; List 2: pairs of rows "Green 95"
// and "White". 3D Effects 2: every row framed above and below in "Grey 50" and
// "White", alternately, and with firstColumn the first column's rows framed too.
// 3D Effects 1: a raised frame, "Grey 50" along the top and the left, colour 0
// along the bottom and the right.
void ssSetRngAllAttrsForList1(SSX* ctx, const Rng* range, const AttrSet* set, int banding);
void ssSetRngAllAttrsForList2(SSX* ctx, const Rng* range, const AttrSet* set, int banding);
void ssSetRngAllAttrs3DEffects2(SSX* ctx, const Rng* range, const AttrSet* set, int banding, int firstColumn);
void ssSetRngAllAttrs3DEffects1(SSX* ctx, const Rng* range, const AttrSet* set, int banding);
// Cuts the range into its nine parts in the order above; a missing part has first
// column -1. With taskUid the outermost rows and columns are left out first.
void ssBreakRngInParts(SSX* ctx, const Rng* range, Rng parts[9], int taskUid);
