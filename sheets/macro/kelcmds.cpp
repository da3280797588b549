// The command table of the macro entry, one row per code from 1000 to 1321. A row
// without a handler answers null: its handler is not built yet, or the code does
// nothing.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "clipboard.h"
#include "docbuiltins.h"
#include "kelexit.h"
#include "foreignexp.h"
#include "htmlexp.h"
#include "kelcall.h"
#include "kelattrinfo.h"
#include "kelborders.h"
#include "kelcells.h"
#include "kelcharts.h"
#include "kelclip.h"
#include "keldb.h"
#include "kelprint.h"
#include "keldocfile.h"
#include "kelcelldata.h"
#include "kelkeys.h"
#include "kelnames.h"
#include "kelobjects.h"
#include "kelselect.h"
#include "objdrag.h"
#include "kelrangetext.h"
#include "kelrefs.h"
#include "kelsheets.h"
#include "kelviews.h"
#include "kelwindow.h"
#include "kelrange.h"
#include "kelstruct.h"
#include "sheetcmds.h"
#include "ssjava.h"
#include "ssjvreport.h"
#include "partload.h"
#include "recalc.h"
#include "rowheight.h"
#include "movefix.h"
#include "dedirexp.h"
#include "rq5import.h"
#include "ssprofile.h"
#include "textimport.h"
#include "verify.h"
#include "xlt.h"
#include "ssmacrohooks.h"

namespace {

// Serves rows that have a name but no effect, such as 1031, 1151 and 1263. The macro gets the same
// null as from an empty row, but a caller that tests the row's handler finds one here, so the two
// kinds of row can still be told apart.
KelData nothing(SSX*, int, const KelData*) { return KV_NULL; }

// Unlike nothing, this makes the macro see an error, with the code 4135 and a translated text. It
// has no return statement although it is declared to give a value, so it depends on SSKelAbort
// leaving by the macro error. Rows 1103, 1143, 1144 and 1169 to 1171 use it.
KelData refuse(SSX* ctx, int, const KelData*) { SSKelAbort(ctx, 4135, nullptr, XLT("Macro not supported")); }

// Handlers that take the context and none, one or two command arguments.
#define ARG0(fn) [](SSX* c, int, const KelData*) { return fn(c); }
// These forms fit a built-in to the one signature that the table calls. The lambda captures
// nothing, so fn has to be a name known at compile time. The element a[0] is read without a test,
// so whoever runs a command must pass an array with at least as many entries as its row reads; an
// argument the macro left out needs an entry too.
#define ARG1(fn) [](SSX* c, int, const KelData* a) { return fn(c, a[0]); }
// The lambda returns just what fn returns, so these forms suit a built-in that answers with macro
// data. One that gives something else is wrapped by hand: the number from SSKelExit goes through
// KvMakeIntData first, and the row for SSExitClipboard answers null after the call.
#define ARG2(fn) [](SSX* c, int, const KelData* a) { return fn(c, a[0], a[1]); }
// The longest of the ready forms, reading a[0] to a[2]. A built-in that needs more spells out its
// own lambda: SSKelInsertCells takes four arguments that way, and SSKelPutRange is handed the
// whole argument array.
#define ARG3(fn) [](SSX* c, int, const KelData* a) { return fn(c, a[0], a[1], a[2]); }
// Handlers that also take the command code (paired codes share one handler).
#define CODE0(fn) [](SSX* c, int code, const KelData*) { return fn(c, code); }
// The code passed on is the one the caller asked for, and it is what lets the shared function tell
// its rows apart. Codes 1230 to 1233, for example, all run SSKelObjReStack, and 1300 and 1301 both
// run ssInsertInset. Wrapping such a function with ARG1 would lose that difference.
#define CODE1(fn) [](SSX* c, int code, const KelData* a) { return fn(c, code, a[0]); }
// Handlers whose first argument is a sub-code.
#define SUBCODE(fn) [](SSX* c, int, const KelData* a) { return fn(c, KvIntFromDataPtr(a[0]), a[1]); }

// A switch given as [flag]: its first element's integer.
int flagOf(KelData arg) { return KvIsArray(arg) ? KvIntFromArray(arg, 0) : KvIntFromDataPtr(arg); }

// A module switch set from [flag]; the answer 0, or null, as the built-in gives it.
template <typename T, T* Switch, bool answersZero>
KelData setSwitch(SSX*, int, const KelData* a) {
  *Switch = T(flagOf(a[0]));
  // The variable's address is a template argument, so each switch gets its own function and no
  // table of addresses is needed. The context is not used: the setting holds for the whole
  // program, not for one document. The flag is stored as given, not reduced to 0 or 1, so [2] sets
  // SSCursorMovement to 2. Codes 1030 and 1116 answer null, the other switches 0.
  return answersZero ? KvMakeIntData(0) : KV_NULL;
}

// A value other than an integer leaves the preference.
KelData movePreference(SSX*, int, const KelData* a) {
  // Here the flag is a bare integer and not an array, so [1] changes nothing while 1 does. A
  // nonzero value is stored as 1: 5 gives 1 and 0 gives 0. The answer is 0 in either case, so it
  // does not show whether the preference was taken.
  if (KvIsInt(a[0])) SSMoveUsingRangeSides = int16_t(KvIntFromDataPtr(a[0]) != 0);
  return KvMakeIntData(0);
}

// Placed objects, selection and the remote-procedure refusal: the button's
// identifier stays with the built-in, the macro gets null.
KelData rpc(SSX* c, int, const KelData*) { SSKelRPCRefused(c); }
// The built-in's answer is freed here because it goes no further; passing null on without the free
// would leave that data behind at each call.
KelData insertButton(SSX* c, int, const KelData* a) {
  KvFreeData(SSKelInsertButton(c, a[0], a[1]));
  return KV_NULL;
}
// A wrapper of its own because the row has to answer with macro data: the call's outcome is not
// passed on and the macro gets null.
KelData unselectAll(SSX* c, int, const KelData*) {
  SSUnSelectAllObjs(c);
  return KV_NULL;
}

// The answer is null however the write went, so a macro cannot read the outcome from it. The
// second argument is fixed here and not open to the macro.
KelData saveFile(SSX* c, int, const KelData*) {
  SSwriteTheFile(c, 1);
  return KV_NULL;
}

// The import takes its argument as a plain integer and its answer is cast back the same way. Only
// the handle's type changes; the data behind it is neither copied nor converted.
KelData asciiImport(SSX* c, int, const KelData* a) { return KelData(SSKelAsciiImport(c, uintptr_t(a[0]))); }

// The row keeps the name of the function called, while this wrapper supplies the null answer.
KelData onDemand(SSX* c, int, const KelData*) {
  UpdateRtOnDemandFunctions(c);
  return KV_NULL;
}

// Whether the document's shown name is that of a link ("->").
KelData linkedName(SSX* c, int, const KelData*) {
  // True is -1 and false 0, as in the read-only test of code 1308. The arrow may stand anywhere in
  // the name: "a->b" gives -1, "a.b" gives 0. A document without a shown name gives 0 as well,
  // since the pointer is tested before the search.
  return KvMakeIntData(c->dispName && std::strstr(c->dispName, "->") ? -1 : 0);
}

// A row is found by position alone: code 1121 less the first code 1000 is 121, the row of
// SSKelCopy. The number after a row is a comment that nothing checks, so a row put in or taken out
// shifts all later codes; to retire a code, empty its row instead. Too many rows do not compile,
// but too few leave empty rows at the end. The name need not match the handler (1029 runs
// SSKelDocStr, 1252 SSKelNewSheetView), and a null name does not mean an empty row: 1181, 1308 and
// 1309 have handlers.
const SSKelCommand kCommands[SS_KEL_CODE_COUNT] = {
    {"GiveCellToKel", ARG2(GiveCellToKel)},  // 1000
    {"GiveStatusToKel", ARG0(GiveStatusToKel)},  // 1001
    {nullptr, nullptr},  // 1002
    {nullptr, nullptr},  // 1003
    {"KelSSGetState", ARG1(KelSSGetState)},  // 1004
    {nullptr, nullptr},  // 1005
    {"SSKelDocMod", ARG0(SSKelDocMod)},  // 1006
    {"SSKelGraphInfo", ARG1(SSKelGraphInfo)},  // 1007
    {"SSKelRename", ARG1(SSKelRename)},  // 1008
    {"SSKelDocInfo", ARG1(SSKelDocInfo)},  // 1009
    {"SSwriteTheFile", saveFile},  // 1010
    {"SSKelListNames", ARG1(SSKelListNames)},  // 1011
    {"SSKelNameInfo", ARG1(SSKelNameInfo)},  // 1012
    {"SSKelListViews", ARG0(SSKelListViews)},  // 1013
    {"SSKelDocStr", ARG0(SSKelDocStr)},  // 1014
    {"SSKelGridToggle", ARG0(SSKelGridToggle)},  // 1015
    {"SSKelHitMod", ARG1(SSKelHitMod)},  // 1016
    {"SSKelGetRef", ARG0(SSKelGetRef)},  // 1017
    {"SSKelSetRef", ARG1(SSKelSetRef)},  // 1018
    {nullptr, nullptr},  // 1019
    {nullptr, nullptr},  // 1020
    {"SSKelPageBreakList", ARG1(SSKelPageBreakList)},  // 1021
    {"SSKelTitleList", ARG1(SSKelTitleList)},  // 1022
    {"KelSSSetGlobalNumText", ARG1(KelSSSetGlobalNumText)},  // 1023
    {"SSKelGetColWidth", ARG1(SSKelGetColWidth)},  // 1024
    {"SSGetGlobals", ARG0(SSGetGlobals)},  // 1025
    {"SSSetGlobals", ARG1(SSSetGlobals)},  // 1026
    {"SSGetRangeState", ARG1(SSGetRangeState)},  // 1027
    {"SSGetRangeProtection", ARG1(SSGetRangeProtection)},  // 1028
    {"SSKelTmpDocStr", ARG0(SSKelDocStr)},  // 1029
    {"SSKelSetReturnKey", setSwitch<int, &SSCursorMovement, false>},  // 1030
    {"SSKelResetReturnKey", nothing},  // 1031
    {"SSKelFontFace", ARG0(SSKelFontFace)},  // 1032
    {"SSKelDisableDisplay", ARG0(SSKelDisableDisplay)},  // 1033
    {"SSKelEnableDisplay", ARG0(SSKelEnableDisplay)},  // 1034
    {nullptr, nullptr},  // 1035
    {"SSKelPutCell", ARG1(SSKelPutCell)},  // 1036
    {"SSKelWriteLocal", ARG1(SSKelWriteLocal)},  // 1037
    {nullptr, nullptr},  // 1038
    {"SSKelSetBorders", nothing},  // 1039
    {"SSKelGetBorders", ARG1(SSKelGetBorders)},  // 1040
    {"SSKelBuiltinNames", ARG1(SSKelBuiltinNames)},  // 1041
    {"SSKelSetCallbackState", ARG1(SSKelSetCallbackState)},  // 1042
    {"SSKelSetRecMode", ARG1(SSKelSetRecMode)},  // 1043
    {"SSKelEditLine", ARG1(SSKelEditLine)},  // 1044
    {"SSLastCell", ARG0(SSLastCell)},  // 1045
    {"SSGetDateStr", ARG1(SSGetDateStr)},  // 1046
    {"SSGetDateNum", ARG1(SSGetDateNum)},  // 1047
    {"SSGetRangeStyle", ARG1(SSGetRangeStyle)},  // 1048
    {"SSKelLogicalKey", ARG2(SSKelLogicalKey)},  // 1049
    {nullptr, nullptr},  // 1050
    {nullptr, nullptr},  // 1051
    {"SSKelCellFile", ARG1(SSKelCellFile)},  // 1052
    {"SSKelLoadEditLine", ARG1(SSKelLoadEditLine)},  // 1053
    {"SSKelSetEditSize", ARG1(SSKelSetEditSize)},  // 1054
    {"SSKelAddWindow", ARG0(SSKelAddWindow)},  // 1055
    {"SSKelVerifySS", ARG0(SSKelVerifySS)},  // 1056
    {"SSKelToggleSyncScroll", ARG0(SSKelToggleSyncScroll)},  // 1057
    {"SSKelCellRefDir", ARG1(SSKelCellRefDir)},  // 1058
    {"SSKelRPCInfo", rpc},  // 1059
    {"SSKelRPCState", rpc},  // 1060
    {"SSKelRPCDir", rpc},  // 1061
    {"SSKelRPCCommand", rpc},  // 1062
    {"SSKelPrintDoc", ARG2(SSKelPrintDoc)},  // 1063
    {"SSKelInsertButton", insertButton},  // 1064
    {"SSKelGetColorTable", ARG0(SSKelGetColorTable)},  // 1065
    {"SSKelPageBreaksToggle", ARG0(SSKelPageBreaksToggle)},  // 1066
    {"SSKelAsciiImport", asciiImport},  // 1067
    {"SSKelInsetObjAtCell", nothing},  // 1068
    {"SSKelSetDb", ARG1(SSKelSetDb)},  // 1069
    {"SSKelDbExtract", ARG1(SSKelDbExtract)},  // 1070
    {nullptr, nullptr},  // 1071
    {"SSKelDbView", ARG1(SSKelDbView)},  // 1072
    {"SSKelShowZeroVals", setSwitch<int, &showZeroValues, true>},  // 1073
    {"SSKelVfyArrFormulas", ARG0(SSKelVfyArrFormulas)},  // 1074
    {"SSKelGetDbInfo", ARG1(SSKelGetDbInfo)},  // 1075
    {"SSKelGetDbNames", ARG0(SSKelGetDbNames)},  // 1076
    {"SSKelDbDeleteRec", ARG1(SSKelDbDeleteRec)},  // 1077
    {"SSKelSetPageSetup", ARG1(SSKelSetPageSetup)},  // 1078
    {"SSKelGetPageSetup", ARG0(SSKelGetPageSetup)},  // 1079
    {"SSKelDeleteDb", ARG1(SSKelDeleteDb)},  // 1080
    {"SSKelDragInsetObj", ARG3(SSKelDragInsetObj)},  // 1081
    {"SSKelExtDocInfo", ARG1(SSKelExtDocInfo)},  // 1082
    {nullptr, nullptr},  // 1083
    {"SSKelInitChartObj", ARG2(SSKelInitChartObj)},  // 1084
    {"SSKelRevert", ARG0(SSKelRevert)},  // 1085
    {"SSKelGetCurObjInfo", ARG1(SSKelGetCurObjInfo)},  // 1086
    {"SSKelSetObjInfo", ARG2(SSKelSetObjInfo)},  // 1087
    {"SSKelRPCLocalHostName", rpc},  // 1088
    {"SSKelGetRowHeight", ARG1(SSKelGetRowHeight)},  // 1089
    {"SSKelSetHdrsFtrs", ARG1(SSKelSetHdrsFtrs)},  // 1090
    {"SSKelGetHdrsFtrs", ARG0(SSKelGetHdrsFtrs)},  // 1091
    {"SSKelGenNextObjName", ARG1(SSKelGenNextObjName)},  // 1092
    {nullptr, nullptr},  // 1093
    {nullptr, nullptr},  // 1094
    {nullptr, nullptr},  // 1095
    {"SSKelGetObjs", ARG2(SSKelGetObjs)},  // 1096
    {nullptr, nullptr},  // 1097
    {"SSKelDrawObjs", nothing},  // 1098
    {"SSKelSetDragCopyPaste", setSwitch<int16_t, &SSdragCopyPaste, true>},  // 1099
    {"SSKelSetChartNavigate", setSwitch<int16_t, &chartNavigate, true>},  // 1100
    {"SSKelSetAutoResizeRows", setSwitch<int16_t, &SSAutoResizeRows, true>},  // 1101
    {nullptr, nullptr},  // 1102
    {"SSKelPutCellAttr", refuse},  // 1103
    {nullptr, nullptr},  // 1104
    {"SSKelGetFontSizes", ARG0(SSKelGetFontSizes)},  // 1105
    {"SSKelExit", [](SSX* c, int, const KelData*) { return KvMakeIntData(SSKelExit(c)); }},  // 1106
    {"SSKelSetDocAttrs", ARG1(SSKelSetDocAttrs)},  // 1107
    {nullptr, nullptr},  // 1108
    {"SSKelEnterEditMode", ARG0(SSKelEnterEditMode)},  // 1109
    {"SSKelDeleteObj", ARG1(SSKelDeleteObj)},  // 1110
    {"SSKelDeleteDoc", ARG0(SSKelDeleteDoc)},  // 1111
    {"SSKelPrintFormulas", nothing},  // 1112
    {"SSKelExport", ARG1(SSKelExport)},  // 1113
    {"SSKelRepaintWindow", ARG0(SSKelRepaintWindow)},  // 1114
    {"SSKelGetHdrFtrSizes", ARG0(SSKelGetHdrFtrSizes)},  // 1115
    {"SSKelSetCopiedAttrs", setSwitch<int16_t, &SSUseCopiedAttrs, false>},  // 1116
    {"SSKelFillRange", ARG1(SSKelFillRange)},  // 1117
    {"SSKelGoalSeek", ARG1(SSKelGoalSeek)},  // 1118
    {"SSKelProjectionTable", ARG1(SSKelProjectionTable)},  // 1119
    {"SSKelSave", ARG0(SSKelSave)},  // 1120
    {"SSKelCopy", ARG1(SSKelCopy)},  // 1121
    {"SSKelCut", ARG1(SSKelCut)},  // 1122
    {"SSKelPaste", ARG1(SSKelPaste)},  // 1123
    {"SSKelGoUndo", ARG0(SSKelGoUndo)},  // 1124
    {"SSKelGoRedo", ARG0(SSKelGoRedo)},  // 1125
    {"SSKelGoRange", ARG1(SSKelGoRange)},  // 1126
    {"SSKelGoLabel", CODE1(SSKelGoLabel)},  // 1127
    {"SSKelGoLabel", CODE1(SSKelGoLabel)},  // 1128
    {"SSKelGoMark", CODE0(SSKelGoMark)},  // 1129
    {"SSKelGoMark", CODE0(SSKelGoMark)},  // 1130
    {"SSKelGoSpcl", CODE1(SSKelGoSpcl)},  // 1131
    {"SSKelGoSpcl", CODE1(SSKelGoSpcl)},  // 1132
    {"SSKelGoHome", ARG0(SSKelGoHome)},  // 1133
    {"SSKelGoEnd", ARG1(SSKelGoEnd)},  // 1134
    {"SSKelListFontFamilies", ARG0(SSKelListFontFamilies)},  // 1135
    {"SSKelSetGridLines", ARG1(SSKelSetGridLines)},  // 1136
    {"SSKelSetGlobalColWidth", ARG1(SSKelSetGlobalColWidth)},  // 1137
    {"SSKelSetCurrency", ARG1(SSKelSetCurrency)},  // 1138
    {"SSKelClearCells", ARG1(SSKelClearCells)},  // 1139
    {"SSKelBlankCells", ARG1(SSKelBlankCells)},  // 1140
    {"SSKelInsertRowCol", ARG1(SSKelInsertRowCol)},  // 1141
    {"SSKelDeleteRowCol", ARG1(SSKelDeleteRowCol)},  // 1142
    {"SSKelProtectCells", refuse},  // 1143
    {"SSKelProtectCells", refuse},  // 1144
    {"SSKelSetTitles", ARG2(SSKelSetTitles)},  // 1145
    {"SSKelSetPageBrks", ARG1(SSKelSetPageBrks)},  // 1146
    {"SSKelClearPageBrks", ARG0(SSKelClearPageBrks)},  // 1147
    {"SSKelSetColWidth", ARG1(SSKelSetColWidth)},  // 1148
    {"SSKelSetRowHeight", ARG1(SSKelSetRowHeight)},  // 1149
    {"SSKelResetColWidths", ARG1(SSKelResetColWidths)},  // 1150
    {"SSKelSetCalcMode", nothing},  // 1151
    {"SSKelDoRowSort", ARG1(SSKelDoRowSort)},  // 1152
    {"SSKelDoColSort", ARG1(SSKelDoColSort)},  // 1153
    {"SSKelSetHook", ARG1(SSKelSetHook)},  // 1154
    {"SSKelGetHook", ARG1(SSKelGetHook)},  // 1155
    {"SSKelFormulaReference", ARG0(SSKelFormulaReference)},  // 1156
    {"SSKelGridAddrToggle", ARG0(SSKelGridAddrToggle)},  // 1157
    {"SSKelSetNoGridAddr", ARG1(SSKelSetNoGridAddr)},  // 1158
    {"SSKelChangeName", ARG1(SSKelChangeName)},  // 1159
    {"SSKelCreateName", ARG1(SSKelCreateName)},  // 1160
    {"SSKelCreateISR", ARG1(SSKelCreateISR)},  // 1161
    {"SSKelDeleteName", ARG1(SSKelDeleteName)},  // 1162
    {"SSKelChangeISR", ARG1(SSKelChangeISR)},  // 1163
    {"SSKelPasteSpecial", ARG1(SSKelPasteSpecial)},  // 1164
    {"SSKelViewMode", ARG0(SSKelViewMode)},  // 1165
    {"SSKelLoadDbSavedView", ARG0(SSKelLoadDbSavedView)},  // 1166
    {"SSKelFindReplace", ARG1(SSKelFindReplace)},  // 1167
    {"SSKelSaveView", ARG1(SSKelSaveView)},  // 1168
    {"SSKelSetCellJustification", refuse},  // 1169
    {"SSKelSetCellStyle", refuse},  // 1170
    {"SSKelSetCellInVisibility", refuse},  // 1171
    {"SSKelHideRowCol", ARG2(SSKelHideRowCol)},  // 1172
    {"SSKelViewAll", ARG0(SSKelViewAll)},  // 1173
    {"SSKelLoadView", ARG1(SSKelLoadView)},  // 1174
    {"SSKelDeleteView", ARG1(SSKelDeleteView)},  // 1175
    {"SSKelViewSelectedRowCol", ARG1(SSKelViewSelectedRowCol)},  // 1176
    {"SSKelViewRange", ARG1(SSKelViewRange)},  // 1177
    {"SSKelSetCellCursorDirection", ARG1(SSKelSetCellCursorDirection)},  // 1178
    {"SSKelInsertLineBreak", ARG0(SSKelInsertLineBreak)},  // 1179
    {"SSKelOpenFile", ARG3(SSKelOpenFile)},  // 1180
    {nullptr, [](SSX* c, int, const KelData*) { return KvMakeIntData(c->doc->undoState); }},  // 1181
    {"SSKelPasteName", ARG1(SSKelPasteName)},  // 1182
    {"SSKelGetRangeVectorVals", ARG1(SSKelGetRangeVectorVals)},  // 1183
    {"SSKelGetRangeLegendAxisLabels", ARG1(SSKelGetRangeLegendAxisLabels)},  // 1184
    {"SSKelGetChartGroupInfo", ARG1(SSKelGetChartGroupInfo)},  // 1185
    {"SSKelChartDeleteGroup", ARG1(SSKelChartDeleteGroup)},  // 1186
    {"SSKelStrToRange", [](SSX* c, int, const KelData* a) { return SSKelStrToRange(c, a[0], 0); }},  // 1187
    {"SSKelGetDefaultNumberFormat", ARG0(SSKelGetDefaultNumberFormat)},  // 1188
    {"SSKelGenNewName", ARG1(SSKelGenNewName)},  // 1189
    {"SSKelFileContainsCharts", ARG1(SSKelFileContainsCharts)},  // 1190
    {"SSKelGetSelectedObjects", ARG1(SSKelGetSelectedObjects)},  // 1191
    {"SSKelSetObjExtent", ARG1(SSKelSetObjExtent)},  // 1192
    {"SSKelStatusMessage", ARG1(SSKelStatusMessage)},  // 1193
    {"SSExitClipboard", [](SSX* c, int, const KelData*) { SSExitClipboard(c); return KV_NULL; }},  // 1194
    {"SSKelGetLegendLabels", ARG1(SSKelGetLegendLabels)},  // 1195
    {"SSKelInitStrokeSelectMode", ARG0(SSKelInitStrokeSelectMode)},  // 1196
    {"SSKelUpdateCharts", ARG0(SSKelUpdateCharts)},  // 1197
    {"SSKelUnHideRowCol", ARG2(SSKelUnHideRowCol)},  // 1198
    {"SSKelSelectProtected", ARG0(SSKelSelectProtected)},  // 1199
    {"SSKelSelectPageBrks", ARG0(SSKelSelectPageBrks)},  // 1200
    {"SSKelSelectAll", ARG1(SSKelSelectAll)},  // 1201
    {"SSKelSetCursorMovement", ARG1(SSKelSetCursorMovement)},  // 1202
    {"SSKelClearMarks", ARG0(SSKelClearMarks)},  // 1203
    {"SSKelUpdateRefs", ARG0(SSKelUpdateRefs)},  // 1204
    {"SSKelSelectMaterial", ARG1(SSKelSelectMaterial)},  // 1205
    {"SSKelGetCurrency", ARG0(SSKelGetCurrency)},  // 1206
    {"SSKelUpdateCharts", ARG0(SSKelUpdateCharts)},  // 1207
    {"SSKelChartDefineDataGroup", ARG1(SSKelChartDefineDataGroup)},  // 1208
    {"SSKelDefineLegendLabels", nothing},  // 1209
    {"SSKelDefineLabelGroup", nothing},  // 1210
    {"SSKelGetClipBoardRng", ARG0(SSKelGetClipBoardRng)},  // 1211
    {"SSKelInsertGrObjAtCell", ARG1(SSKelInsertGrObjAtCell)},  // 1212
    {nullptr, nullptr},  // 1213
    {"SSKelSetPrintScaleFactor", ARG1(SSKelSetPrintScaleFactor)},  // 1214
    {"SSKelGetPrintScaleFactor", ARG0(SSKelGetPrintScaleFactor)},  // 1215
    {"SSKelPutData", ARG2(SSKelPutData)},  // 1216
    {"SSKelSelectArrayFormulaRange", ARG0(SSKelSelectArrayFormulaRange)},  // 1217
    {"SSKelRenameObject", ARG1(SSKelRenameObject)},  // 1218
    {"SSKelGetRngNumFormatForBg", ARG1(SSKelGetRngNumFormatForBg)},  // 1219
    {nullptr, nullptr},  // 1220
    {"SSKelFindGraphicObject", ARG1(SSKelFindGraphicObject)},  // 1221
    {"SSKelRedrawChart", ARG1(SSKelRedrawChart)},  // 1222
    {"SSKelPutArrayFormula", ARG1(SSKelPutArrayFormula)},  // 1223
    {"SSKelObjLoadFile", ARG1(SSKelObjLoadFile)},  // 1224
    {"SSKelGetDelViewNames", ARG0(SSKelGetDelViewNames)},  // 1225
    {"SSKelObjSetProperty", ARG1(SSKelObjSetProperty)},  // 1226
    {"SSKelObjGetProperty", ARG1(SSKelObjGetProperty)},  // 1227
    {"UpdateRtOnDemandFunctions", onDemand},  // 1228
    {"ssResetRtLink", ARG2(ssResetRtLink)},  // 1229
    {"SSKelObjReStack", CODE1(SSKelObjReStack)},  // 1230
    {"SSKelObjReStack", CODE1(SSKelObjReStack)},  // 1231
    {"SSKelObjReStack", CODE1(SSKelObjReStack)},  // 1232
    {"SSKelObjReStack", CODE1(SSKelObjReStack)},  // 1233
    {"SSKelObjGetNewChartSize", ARG1(SSKelObjGetNewChartSize)},  // 1234
    {"DoRedisplay", ARG0(DoRedisplay)},  // 1235
    {"SSKelObjGetState", ARG1(SSKelObjGetState)},  // 1236
    {"SSKelObjGetExtent", ARG1(SSKelObjGetExtent)},  // 1237
    {"SSKelObjGetLocation", ARG1(SSKelObjGetLocation)},  // 1238
    {"SSKelObjSetTaskId", ARG1(SSKelObjSetTaskId)},  // 1239
    {"SSKelObjGetNames", ARG0(SSKelObjGetNames)},  // 1240
    {nullptr, nullptr},  // 1241
    {"SSKelSetOpenCellForRanges", setSwitch<int16_t, &SSUseOpenCellForRanges, true>},  // 1242
    {"SSKelSetWorkSheetName", ARG2(SSKelSetWorkSheetName)},  // 1243
    {"SSKelGetWorkSheetName", ARG1(SSKelGetWorkSheetName)},  // 1244
    {"SSKelGetSheetsDisplay", ARG0(SSKelGetSheetsDisplay)},  // 1245
    {"SSKelSetSheetsDisplay", ARG1(SSKelSetSheetsDisplay)},  // 1246
    {"SSKelGetSheets", ARG0(SSKelGetSheets)},  // 1247
    {"SSKelSetZoomFactor", ARG1(SSKelSetZoomFactor)},  // 1248
    {"SSKelGetZoomFactor", ARG0(SSKelGetZoomFactor)},  // 1249
    {"SSKelGetSelectionType", ARG1(SSKelGetSelectionType)},  // 1250
    {"SSKelSetMovePreference", movePreference},  // 1251
    {"SSKelNewSheet", ARG0(SSKelNewSheetView)},  // 1252
    {"SSKelSetSheet", ARG1(SSKelSetSheetText)},  // 1253
    {"SSKelPutRange", [](SSX* c, int, const KelData* a) { return SSKelPutRange(c, a); }},  // 1254
    {"SSKelGetCurView", ARG0(SSKelGetCurView)},  // 1255
    {"SSKelSelectObj", CODE1(SSKelSelectObj)},  // 1256
    {"SSKelDoPreviewCmd", ARG1(SSKelDoPreviewCmd)},  // 1257
    {"SSKelGetEditTypeface", ARG0(SSKelGetEditTypeface)},  // 1258
    {"SSKelSetCurWin", ARG1(SSKelSetCurWin)},  // 1259
    {"SSKelGetCurWin", ARG0(SSKelGetCurWin)},  // 1260
    {"SSKelSetCalcOptions", ARG1(SSKelSetCalcOptions)},  // 1261
    {"SSKelGetCalcOptions", ARG0(SSKelGetCalcOptions)},  // 1262
    {"SSKelSaveAs311", nothing},  // 1263
    {"SSKelRngStrToAbsRngStr", ARG1(SSKelRngStrToAbsRngStr)},  // 1264
    {"SSKelLocaliseNameRanges", ARG1(SSKelLocaliseNameRanges)},  // 1265
    {"SSKelChartComplete", ARG1(SSKelChartComplete)},  // 1266
    {"SSKelPrsRngFuncs", ARG2(SSKelPrsRngFuncs)},  // 1267
    {nullptr, nullptr},  // 1268
    {"SSKelIsHelpCell", ARG0(SSKelIsHelpCell)},  // 1269
    {"SSKelGetCalcCell", ARG0(SSKelGetCalcCell)},  // 1270
    {"SSKelGetCalcCellRange", ARG0(SSKelGetCalcCellRange)},  // 1271
    {"SSKelSetChartGfx", ARG1(SSKelSetChartGfx)},  // 1272
    {"SSKelSetButtonTitle", ARG2(SSKelSetButtonTitle)},  // 1273
    {"SSKelGetButtonTitle", ARG1(SSKelGetButtonTitle)},  // 1274
    {"ssVfyRangeHash", [](SSX* c, int, const KelData*) { ssVfyRangeHash(c); return KV_NULL; }},  // 1275
    {"SSKelInsertCells", [](SSX* c, int, const KelData* a) { return SSKelInsertCells(c, a[0], a[1], a[2], a[3]); }},  // 1276
    {"SSKelDeleteCells", ARG3(SSKelDeleteCells)},  // 1277
    {"SSKelIsRngAbs", ARG1(SSKelIsRngAbs)},  // 1278
    {"SSKelEvaluateGERng", ARG1(SSKelEvaluateGERng)},  // 1279
    {"SSKelObjSetLocation", ARG2(SSKelObjSetLocation)},  // 1280
    {"SSKelOpenInsetObject", ARG1(SSKelOpenInsetObject)},  // 1281
    {"SSKelChartUtils", ARG1(SSKelChartUtils)},  // 1282
    {"SSKelRangeCalc", ARG2(SSKelRangeCalc)},  // 1283
    {"SSKelLockObjFromDialog", ARG1(SSKelLockObjFromDialog)},  // 1284
    {"SSKelUnLockObjForDialog", ARG1(SSKelUnLockObjForDialog)},  // 1285
    {"SSKelMoveSheet", ARG2(SSKelMoveSheet)},  // 1286
    {"SSKelMakeCellObs", ARG1(SSKelMakeCellObs)},  // 1287
    {"SSKelSetStructuredComment", ARG2(SSKelSetStructuredComment)},  // 1288
    {"SSKelGetStructuredComment", ARG1(SSKelGetStructuredComment)},  // 1289
    {"SSKelGetCellData", ARG1(SSKelGetCellData)},  // 1290
    {"SSKelGetRangeData", ARG1(SSKelGetRangeData)},  // 1291
    {"SSKelGetCellAttrInfo", ARG2(SSKelGetCellAttrInfo)},  // 1292
    {"SSKelSetCellAttrInfo", ARG2(SSKelSetCellAttrInfo)},  // 1293
    {nullptr, nullptr},  // 1294
    {"SSKelCopySheet", ARG3(SSKelCopySheet)},  // 1295
    {"SSKelGetDocInfo", ARG1(SSKelGetDocInfo)},  // 1296
    {"SSKelEditlineState", ARG2(SSKelEditlineState)},  // 1297
    {"SSKelSetKelObj", ARG1(SSKelSetKelObj)},  // 1298
    {"SSKelGetKelObj", ARG0(SSKelGetKelObj)},  // 1299
    {"SSKelLinkToInset", CODE1(ssInsertInset)},  // 1300
    {"SSKelEmbedInsetObject", CODE1(ssInsertInset)},  // 1301
    {"SSKelGetInsetInfo", ARG1(SSKelGetInsetInfo)},  // 1302
    {"SSKelSetInsetInfo", ARG1(SSKelSetInsetInfo)},  // 1303
    {"SSKelSetWinTitle", ARG2(SSKelSetWinTitle)},  // 1304
    {"SSKelGetWinTitle", ARG0(SSKelGetWinTitle)},  // 1305
    {"SSUnSelectAllObjs", unselectAll},  // 1306
    {"SSKelSelectObj", CODE1(SSKelSelectObj)},  // 1307
    {nullptr, [](SSX* c, int, const KelData*) { return KvMakeIntData(c->readOnly ? -1 : 0); }},  // 1308
    {nullptr, linkedName},  // 1309
    {"ssVfyLiveFeedEnable", ARG0(ssVfyLiveFeedEnable)},  // 1310
    {"SSJVDeferHammer", [](SSX* c, int, const KelData*) { SSJVDeferHammer(c); return KV_NULL; }},  // 1311
    {"SSJVResumeHammer", [](SSX* c, int, const KelData*) { SSJVResumeHammer(c); return KV_NULL; }},  // 1312
    {"SSKelSheetLock", ARG3(SSKelSheetLock)},  // 1313
    {"SSKelSpellCheckerUtil", ARG1(SSKelSpellCheckerUtil)},  // 1314
    {"SSKelUpdtRTICells", ARG0(SSKelUpdtRTICells)},  // 1315
    {"SSKelDispRefCellList", ARG2(SSKelDispRefCellList)},  // 1316
    {"SSKelDispDepCellList", ARG2(SSKelDispDepCellList)},  // 1317
    {"SSKelHTMLUtils", SUBCODE(SSKelHTMLUtils)},  // 1318
    {"SSKelRQ5Utils", SUBCODE(SSKelRQ5Utils)},  // 1319
    {"SSKelHyperlinkUtils", ARG2(SSKelHyperlinkUtils)},  // 1320
    {"SSKelAutoFillUtils", ARG2(SSKelAutoFillUtils)},  // 1321
};

}  // namespace

// Meant to be called after the command has run, so that the client is told of the new state. A
// code missing from the list below causes no message, and neither does any code outside Java mode.
// The runBuiltin hook at the end of the file calls the handler alone, so a command run through it
// gets no report from here.
void ssKelAfterwards(SSX* ctx, int code) {
  // What a remote client is told once a command returned: s the selection, r a
  // light reload, f a full reload with the reason shown, o the objects, v the view.
  struct After {
    // The search key. The rows are compared by this field only, and the codes, up to 1321, fit
    // easily in 16 bits.
    int16_t code;
    // Picks the branch of the switch below. A letter that the switch does not list ends in the
    // default branch and is treated as a change of view.
    char what;
    // Set in the rows marked f and null in the others. The f branch passes it to XLT without a
    // test, so a new row of that kind needs a text. It is kept in English and translated only when
    // sent, which lets the table be a compile-time constant.
    const char* reason;
  };
  // Must stay in ascending order of code, because the lookup is a binary search; a row out of
  // place could be missed without any error. A new code 1188, for example, belongs between 1182
  // and 1198. One row per code: of two with the same code only the first would be found.
  static constexpr After kAfter[] = {
      {1053, 's', nullptr}, {1066, 'r', nullptr}, {1107, 'r', nullptr}, {1110, 'o', nullptr},
      {1127, 's', nullptr}, {1128, 's', nullptr}, {1131, 's', nullptr}, {1132, 's', nullptr},
      {1141, 'f', "Inserting Columns/Rows"}, {1142, 'f', "Deleting Columns/Rows"}, {1145, 'f', "View Titles"},
      {1146, 'r', nullptr}, {1147, 'r', nullptr}, {1148, 'r', nullptr}, {1149, 'r', nullptr},
      {1150, 'r', nullptr}, {1168, 'f', "Save View"}, {1172, 'r', nullptr}, {1173, 'r', nullptr},
      {1174, 'r', nullptr}, {1175, 'f', "View Delete"}, {1176, 'r', nullptr}, {1177, 'r', nullptr},
      {1179, 's', nullptr}, {1182, 's', nullptr}, {1198, 'r', nullptr}, {1230, 'o', nullptr},
      {1231, 'o', nullptr}, {1232, 'o', nullptr}, {1233, 'o', nullptr}, {1243, 'r', nullptr},
      {1252, 'r', nullptr}, {1253, 'v', nullptr}, {1276, 'f', "Inserting Cells"}, {1277, 'f', "Deleting Cells"},
      {1286, 'f', "Moving Sheet"}, {1295, 'f', "Copying Sheet"},
  };
  // This finds the first row whose code is not below the one asked for, which need not be a match.
  // Code 1121 stops at the row for 1127, and code 1300 runs to the end of the table.
  const After* a = std::lower_bound(std::begin(kAfter), std::end(kAfter), code,
                                    [](const After& x, int c) { return x.code < c; });
  // The end test has to come first, since there is no row to read there. The code is then
  // compared, so 1121 does not get the report meant for 1127. The Java mode is asked last, only
  // for a code that has a row.
  if (a == std::end(kAfter) || a->code != code || !ssInJavaMode(ctx)) return;
  switch (a->what) {
    // For commands that move the selection or work in the edit line, such as 1127 or 1179: the
    // client is told of the selection and no reload is asked for.
    case 's': ssJavaSelectionNotify(ctx); break;
    case 'r': SSJVSmallHammer(ctx); break;
    // Used where cells, sheets or saved views are added, removed or moved, and for the view
    // titles. The stored reason is translated at this point, in the language in force when the
    // command ran.
    case 'f': SSJVBigHammer(ctx, 1, XLT(a->reason)); break;
    case 'o': SSJVReportObjects(ctx); break;
    // Reached for v, which only code 1253, the change of sheet, carries.
    default: SSJVSetCurview(ctx); break;
  }
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed. Null means that the code lies outside the table. A row that is found may still have no
// handler, as 1002 does, so a caller has to test both the pointer and its fn before calling.
const SSKelCommand* ssKelCommand(int code) {
  // Turns the code into an index from 0: 1000 gives 0 and 1321 gives 321. The result is signed, so
  // a code below the first becomes negative and is caught by the lower bound.
  const int i = code - SS_KEL_FIRST_CODE;
  // Both bounds are needed, as the code can come from a remote client. 999 gives -1 and 1322 gives
  // 322, one past the last row; each returns null instead of an address outside the table.
  return i >= 0 && i < SS_KEL_CODE_COUNT ? &kCommands[i] : nullptr;
}

// The remote client runs a built-in by its code.
[[maybe_unused]] const bool kRunBuiltinInstalled =
    (SSMacroHook.runBuiltin = [](SSX* ctx, int code, const KelData* args) {
       // The hook is set while the program's statics are initialised, so the client's side can run
       // a built-in without naming this table. The code goes through the same lookup as any other
       // caller's.
       const SSKelCommand* cmd = ssKelCommand(code);
       // An unknown code and a row without a handler both answer null, so the client cannot tell
       // them apart. The code is passed along because shared handlers choose by it. Nothing is
       // caught here: a macro error raised by a handler, as refuse does, goes on to whoever called
       // the hook. The argument array is handed over unchecked and must hold the entries that the
       // row reads.
       return cmd && cmd->fn ? cmd->fn(ctx, code, args) : KelData(KV_NULL);
     },
     true);
