// Each row becomes a built-in through a function made for its index, so a call costs
// one array of arguments on top of the entry.
#include "kelnatives.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kelcall.h"
#include "keldocfile.h"
#include "kelkeys.h"
#include "kelobjects.h"
#include "ssinsets.h"
#include "kvmodules.h"
#include "kvtasks.h"
#include "ssmacro.h"

namespace {

// One row per macro: its name, the command code, the way its arguments are laid out, a number for
// that layout and, for the kind layouts, the place where the number is inserted. Several names can
// share a code and differ only in the number: SS_DELETE_ROWS@, SS_DELETE_COLS@ and
// SS_DELETE_SHEETS@ all run 1142 with 0, 1 or 2 put at place 2. A new row needs no other change,
// as the table of built-ins is generated from this one, but its layout decides who owns the
// arguments in release().
constexpr SSNativeMacro kNatives[] = {
    {"FILTER_SS_TO_ASCII@", 1113, SS_NATIVE_EXPORT, 6},
    {"FILTER_SS_TO_ASCII_COL@", 1113, SS_NATIVE_EXPORT, 7},
    {"FILTER_SS_TO_ASCII_ROW@", 1113, SS_NATIVE_EXPORT, 8},
    {"FILTER_SS_TO_CSV@", 1113, SS_NATIVE_EXPORT, 5},
    {"FILTER_SS_TO_DIF@", 1113, SS_NATIVE_EXPORT, 4},
    {"FILTER_SS_TO_SS311@", 1113, SS_NATIVE_EXPORT, 11},
    {"FILTER_SS_TO_SYLK@", 1113, SS_NATIVE_EXPORT, 3},
    {"FILTER_SS_TO_WK1@", 1113, SS_NATIVE_EXPORT, 2},
    {"FILTER_SS_TO_WK3@", 1113, SS_NATIVE_EXPORT, 9},
    {"FILTER_SS_TO_XLS3@", 1113, SS_NATIVE_EXPORT, 10},
    {"FILTER_SS_TO_XLS4@", 1113, SS_NATIVE_EXPORT, 12},
    {"PRINT_SS@", 1063, SS_NATIVE_WHOLE, 0},
    {"SS_ADD_WIN@", 1055, SS_NATIVE_ELEMENTS, 0},
    {"SS_BLANK@", 1140, SS_NATIVE_WHOLE, 0},
    {"SS_CELL_FILE@", 1052, SS_NATIVE_WHOLE, 0},
    {"SS_CHART_DEFINE_AXIS_RANGE@", 1282, SS_NATIVE_CHART_TEXT, 41},
    {"SS_CHART_DEFINE_AXIS_TITLE@", 1282, SS_NATIVE_CHART_TEXT, 40},
    {"SS_CHART_DEFINE_DATA_GROUP@", 1208, SS_NATIVE_WHOLE, 0},
    {"SS_CHART_DEFINE_FOOTER@", 1282, SS_NATIVE_CHART_TEXT, 22},
    {"SS_CHART_DEFINE_GROUP@", 1210, SS_NATIVE_WHOLE, 0},
    {"SS_CHART_DEFINE_LEGEND_LABELS@", 1209, SS_NATIVE_WHOLE, 0},
    {"SS_CHART_DEFINE_LEGEND_TITLE@", 1282, SS_NATIVE_CHART_TEXT, 60},
    {"SS_CHART_DEFINE_SUBTITLE@", 1282, SS_NATIVE_CHART_TEXT, 21},
    {"SS_CHART_DEFINE_TITLE@", 1282, SS_NATIVE_CHART_TEXT, 20},
    {"SS_CLEAR@", 1139, SS_NATIVE_WHOLE, 0},
    {"SS_CLEAR_PAGEBREAKS@", 1147, SS_NATIVE_ELEMENTS, 0},
    {"SS_COL_NUM@", 1267, SS_NATIVE_ELEMENTS_KIND, 1, 0},
    {"SS_COL_STRING@", 1267, SS_NATIVE_ELEMENTS_KIND, 2, 0},
    {"SS_COPY@", 1121, SS_NATIVE_WHOLE, 0},
    {"SS_CUT@", 1122, SS_NATIVE_WHOLE, 0},
    {"SS_DATE_STRING@", 1046, SS_NATIVE_WHOLE, 0},
    {"SS_DATE_VALUE@", 1047, SS_NATIVE_WHOLE, 0},
    {"SS_DB_CREATE_VIEW@", 1072, SS_NATIVE_WHOLE, 0},
    {"SS_DB_DELETE_REC@", 1077, SS_NATIVE_WHOLE, 0},
    {"SS_DB_EXTRACT@", 1070, SS_NATIVE_WHOLE, 0},
    {"SS_DELETE@", 1142, SS_NATIVE_WHOLE, 0},
    {"SS_DELETE_COLS@", 1142, SS_NATIVE_WHOLE_KIND, 1, 2},
    {"SS_DELETE_DB@", 1080, SS_NATIVE_WHOLE, 0},
    {"SS_DELETE_DOC@", 1111, SS_NATIVE_ELEMENTS, 0},
    {"SS_DELETE_OBJECT@", 1110, SS_NATIVE_ELEMENTS, 0},
    {"SS_DELETE_ROWS@", 1142, SS_NATIVE_WHOLE_KIND, 0, 2},
    {"SS_DELETE_SHEETS@", 1142, SS_NATIVE_WHOLE_KIND, 2, 2},
    {"SS_DEL_VIEW@", 1175, SS_NATIVE_WHOLE, 0},
    {"SS_DRAG_INSET_OBJECT@", 1081, SS_NATIVE_ELEMENTS, 0},
    {"SS_DRAW_OBJECTS@", 1098, SS_NATIVE_ELEMENTS, 0},
    {"SS_EMBED_INSET@", 1301, SS_NATIVE_WHOLE, 0},
    {"SS_EXIT@", 1106, SS_NATIVE_ELEMENTS, 0},
    {"SS_FILL@", 1117, SS_NATIVE_WHOLE, 0},
    {"SS_FIND_GRAPHIC_OBJECT@", 1221, SS_NATIVE_ELEMENTS, 0},
    {"SS_FIND_REPLACE@", 1167, SS_NATIVE_WHOLE, 0},
    {"SS_GET_BORDERS@", 1040, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CALC_CELL@", 1270, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CALC_CELL_RANGE@", 1271, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CALC_OPTIONS@", 1262, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CELL@", 1000, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CELL_ATTR_INFO@", 1292, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CELL_DATA@", 1290, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_CLIP_BOARD_RNG@", 1211, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_COLOR_TABLE@", 1065, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_COL_WIDTH@", 1024, SS_NATIVE_WHOLE, 0},
    {"SS_GET_CURRENCY@", 1206, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_DB_INFO@", 1075, SS_NATIVE_WHOLE, 0},
    {"SS_GET_DB_NAMES@", 1076, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_DEF_NUM_FORMAT@", 1188, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_DOC_INFO@", 1296, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_EDITLINE_STATE@", 1297, SS_NATIVE_ELEMENTS_KIND, 1, 0},
    {"SS_GET_FONT_FAMILIES@", 1135, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_FONT_SIZES@", 1105, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_GLOBALS@", 1025, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_HDRFTR@", 1091, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_HOOK@", 1155, SS_NATIVE_WHOLE, 0},
    {"SS_GET_NAMES@", 1011, SS_NATIVE_WHOLE, 0},
    {"SS_GET_NAME_INFO@", 1012, SS_NATIVE_WHOLE, 0},
    {"SS_GET_OBJECTS@", 1096, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_OBJ_INFO@", 1086, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_PAGEBREAKS@", 1021, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_PAGE_SETUP@", 1079, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_RANGE_ATTR@", 1027, SS_NATIVE_WHOLE, 0},
    {"SS_GET_RANGE_DATA@", 1291, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_RANGE_PROT@", 1028, SS_NATIVE_WHOLE, 0},
    {"SS_GET_RANGE_STYLE@", 1048, SS_NATIVE_WHOLE, 0},
    {"SS_GET_ROW_HEIGHT@", 1089, SS_NATIVE_WHOLE, 0},
    {"SS_GET_SHEETS@", 1247, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_SHEETS_DISPLAY@", 1245, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_STATUS@", 1001, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_STRUCTURED_COMMENT@", 1289, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_VIEW_INFO@", 1267, SS_NATIVE_ELEMENTS_KIND, 26, 0},
    {"SS_GET_VIEW_TITLES@", 1022, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_WINDOW_INFO@", 1267, SS_NATIVE_ELEMENTS_KIND, 27, 0},
    {"SS_GET_WIN_TITLE@", 1305, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_WORKSHEET_NAME@", 1244, SS_NATIVE_ELEMENTS, 0},
    {"SS_GET_ZOOM_FACTOR@", 1249, SS_NATIVE_ELEMENTS, 0},
    {"SS_GOAL_SEEK@", 1118, SS_NATIVE_WHOLE, 0},
    {"SS_GO_REDO@", 1125, SS_NATIVE_ELEMENTS, 0},
    {"SS_GO_UNDO@", 1124, SS_NATIVE_ELEMENTS, 0},
    {"SS_GRID_LINES_OFF@", 1136, SS_NATIVE_WHOLE_KIND, 0, 0},
    {"SS_GRID_LINES_ON@", 1136, SS_NATIVE_WHOLE_KIND, 1, 0},
    {"SS_INIT_CHART_OBJ@", 1084, SS_NATIVE_ELEMENTS, 0},
    {"SS_INSERT@", 1141, SS_NATIVE_WHOLE, 0},
    {"SS_INSERT_BUTTON@", 1064, SS_NATIVE_WHOLE, 0},
    {"SS_INSERT_COLS@", 1141, SS_NATIVE_WHOLE_KIND, 1, 2},
    {"SS_INSERT_LINE_BREAK@", 1179, SS_NATIVE_ELEMENTS, 0},
    {"SS_INSERT_OBJECT_AT_CELL@", 1212, SS_NATIVE_WHOLE, 0},
    {"SS_INSERT_ROWS@", 1141, SS_NATIVE_WHOLE_KIND, 0, 2},
    {"SS_INSERT_SHEETS@", 1141, SS_NATIVE_WHOLE_KIND, 2, 2},
    {"SS_IS_ERROR@", 1267, SS_NATIVE_ELEMENTS_KIND, 23, 0},
    {"SS_IS_NA@", 1267, SS_NATIVE_ELEMENTS_KIND, 22, 0},
    {"SS_IS_SHEET_LOCKED@", 1313, SS_NATIVE_ELEMENTS_KIND, 0, 0},
    {"SS_LINK_TO_INSET@", 1300, SS_NATIVE_WHOLE, 0},
    {"SS_LOAD_VIEW@", 1174, SS_NATIVE_WHOLE, 0},
    {"SS_LOCALIZE_LINKS@", 1265, SS_NATIVE_WHOLE, 0},
    {"SS_MAKE_CELL_OBSOLETE@", 1287, SS_NATIVE_WHOLE, 0},
    {"SS_MAKE_ERROR_DATA@", 1267, SS_NATIVE_ELEMENTS_KIND, 21, 0},
    {"SS_MAKE_NA_DATA@", 1267, SS_NATIVE_ELEMENTS_KIND, 20, 0},
    {"SS_MODIFIED@", 1006, SS_NATIVE_ELEMENTS, 0},
    {"SS_MOVE_CELLS_DOWN@", 1276, SS_NATIVE_ELEMENTS_KIND, 0, 2},
    {"SS_MOVE_CELLS_LEFT@", 1277, SS_NATIVE_ELEMENTS_KIND, 1, 2},
    {"SS_MOVE_CELLS_RIGHT@", 1276, SS_NATIVE_ELEMENTS_KIND, 1, 2},
    {"SS_MOVE_CELLS_UP@", 1277, SS_NATIVE_ELEMENTS_KIND, 0, 2},
    {"SS_NAME_CHANGE@", 1159, SS_NATIVE_WHOLE, 0},
    {"SS_NAME_CHANGE_EXT@", 1163, SS_NATIVE_WHOLE, 0},
    {"SS_NAME_CREATE@", 1160, SS_NATIVE_WHOLE, 0},
    {"SS_NAME_DELETE@", 1162, SS_NATIVE_WHOLE, 0},
    {"SS_NAME_EXTERNAL@", 1161, SS_NATIVE_WHOLE, 0},
    {"SS_NEW_OBJECT_NAME@", 1092, SS_NATIVE_ELEMENTS, 0},
    {"SS_NEW_SHEET@", 1252, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJECT_GET_NAMES@", 1240, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJECT_GET_TITLE@", 1274, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJECT_SET_TITLE@", 1273, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJ_GET_LOCATION@", 1238, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJ_MOVE_BACK@", 1230, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJ_MOVE_BACKWARD@", 1233, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJ_MOVE_FORWARD@", 1232, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJ_MOVE_FRONT@", 1231, SS_NATIVE_ELEMENTS, 0},
    {"SS_OBJ_SET_LOCATION@", 1280, SS_NATIVE_ELEMENTS, 0},
    {"SS_OPEN_OBJECT@", 1281, SS_NATIVE_ELEMENTS, 0},
    {"SS_PASTE@", 1123, SS_NATIVE_WHOLE, 0},
    {"SS_PASTE_SPECIAL@", 1164, SS_NATIVE_WHOLE, 0},
    {"SS_PREVIEW_CLOSE@", 1257, SS_NATIVE_WHOLE_KIND, 2, 0},
    {"SS_PREVIEW_MARGINS@", 1257, SS_NATIVE_WHOLE_KIND, 9, 0},
    {"SS_PREVIEW_NEXT_PAGE@", 1257, SS_NATIVE_WHOLE_KIND, 4, 0},
    {"SS_PREVIEW_NEXT_VIEW@", 1257, SS_NATIVE_WHOLE_KIND, 6, 0},
    {"SS_PREVIEW_PREV_PAGE@", 1257, SS_NATIVE_WHOLE_KIND, 5, 0},
    {"SS_PREVIEW_PREV_VIEW@", 1257, SS_NATIVE_WHOLE_KIND, 7, 0},
    {"SS_PREVIEW_REFORMAT@", 1257, SS_NATIVE_WHOLE_KIND, 3, 0},
    {"SS_PREVIEW_REPAINT@", 1257, SS_NATIVE_WHOLE_KIND, 10, 0},
    {"SS_PREVIEW_TRUE_ZOOM@", 1257, SS_NATIVE_WHOLE_KIND, 8, 0},
    {"SS_PRINT_FORMULAS@", 1063, SS_NATIVE_ELEMENTS, 0},
    {"SS_PRINT_RANGE@", 1063, SS_NATIVE_PRINT_RANGE, 0},
    {"SS_PROJ_TABLE1@", 1119, SS_NATIVE_WHOLE_KIND, 28, 0},
    {"SS_PROJ_TABLE2@", 1119, SS_NATIVE_WHOLE_KIND, 29, 0},
    {"SS_PUT_ARRAY_FORMULA@", 1223, SS_NATIVE_WHOLE, 0},
    {"SS_PUT_CELL@", 1036, SS_NATIVE_WHOLE, 0},
    {"SS_PUT_DATA@", 1216, SS_NATIVE_ELEMENTS, 0},
    {"SS_PUT_RANGE@", 1254, SS_NATIVE_ELEMENTS, 0},
    {"SS_RANGE_CALC@", 1283, SS_NATIVE_ELEMENTS, 0},
    {"SS_REDISPLAY@", 1235, SS_NATIVE_ELEMENTS, 0},
    {"SS_RENAME@", 1008, SS_NATIVE_WHOLE, 0},
    {"SS_RENAME_OBJECT@", 1218, SS_NATIVE_WHOLE, 0},
    {"SS_REPAINT_WINDOW@", 1114, SS_NATIVE_ELEMENTS, 0},
    {"SS_RESET_WIDTH@", 1150, SS_NATIVE_WHOLE, 0},
    {"SS_RNGSTR_TO_ABS_RNGSTR@", 1264, SS_NATIVE_ELEMENTS, 0},
    {"SS_SAVE@", 1010, SS_NATIVE_ELEMENTS, 0},
    {"SS_SAVE_VIEW@", 1168, SS_NATIVE_WHOLE, 0},
    {"SS_SELECT@", 1205, SS_NATIVE_WHOLE, 0},
    {"SS_SELECT_ALL@", 1201, SS_NATIVE_ELEMENTS, 0},
    {"SS_SELECT_ALL_SHEETS@", 1201, SS_NATIVE_ELEMENTS_KIND, 1, 0},
    {"SS_SELECT_CLEAR@", 1203, SS_NATIVE_ELEMENTS, 0},
    {"SS_SELECT_MATERIAL@", 1205, SS_NATIVE_WHOLE, 0},
    {"SS_SELECT_PAGEBREAKS@", 1200, SS_NATIVE_ELEMENTS, 0},
    {"SS_SELECT_PROTECTED@", 1199, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_CALC_OPTIONS@", 1261, SS_NATIVE_WHOLE, 0},
    {"SS_SET_CALLBACK@", 1042, SS_NATIVE_WHOLE, 0},
    {"SS_SET_CELL_ATTR_INFO@", 1293, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_COL_WIDTH@", 1148, SS_NATIVE_WHOLE, 0},
    {"SS_SET_CURRENCY@", 1138, SS_NATIVE_WHOLE, 0},
    {"SS_SET_DATABASE@", 1069, SS_NATIVE_WHOLE, 0},
    {"SS_SET_DOC_ATTR@", 1107, SS_NATIVE_WHOLE, 0},
    {"SS_SET_EDITLINE_STATE@", 1297, SS_NATIVE_KIND_WHOLE, 2},
    {"SS_SET_GLOBALS@", 1026, SS_NATIVE_WHOLE, 0},
    {"SS_SET_GRID_LINES@", 1136, SS_NATIVE_WHOLE, 0},
    {"SS_SET_HDRFTR@", 1090, SS_NATIVE_WHOLE, 0},
    {"SS_SET_OBJ_INFO@", 1087, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_PAGEBREAKS@", 1146, SS_NATIVE_WHOLE, 0},
    {"SS_SET_PAGE_SETUP@", 1078, SS_NATIVE_WHOLE, 0},
    {"SS_SET_RECORD_MODE@", 1043, SS_NATIVE_WHOLE, 0},
    {"SS_SET_ROW_HEIGHT@", 1149, SS_NATIVE_WHOLE, 0},
    {"SS_SET_SHEET@", 1253, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_SHEETS_DISPLAY@", 1246, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_STRUCTURED_COMMENT@", 1288, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_TITLES@", 1145, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_WIDTH@", 1137, SS_NATIVE_WHOLE, 0},
    {"SS_SET_WIN_TITLE@", 1304, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_WORKSHEET_NAME@", 1243, SS_NATIVE_ELEMENTS, 0},
    {"SS_SET_ZOOM_FACTOR@", 1248, SS_NATIVE_WHOLE, 0},
    {"SS_SHEET_NUM@", 1267, SS_NATIVE_ELEMENTS_KIND, 10, 0},
    {"SS_SHEET_STRING@", 1267, SS_NATIVE_ELEMENTS_KIND, 9, 0},
    {"SS_SHOW_PAGEBREAKS@", 1066, SS_NATIVE_ELEMENTS, 0},
    {"SS_SORT_COLS@", 1153, SS_NATIVE_WHOLE, 0},
    {"SS_SORT_ROWS@", 1152, SS_NATIVE_WHOLE, 0},
    {"SS_TOGGLE_SYNC_SCROLL@", 1057, SS_NATIVE_ELEMENTS, 0},
    {"SS_UNDO_TYPE@", 1181, SS_NATIVE_ELEMENTS, 0},
    {"SS_UPDATE_REFS@", 1204, SS_NATIVE_ELEMENTS, 0},
    {"SS_UPDT_RTI_CELLS@", 1315, SS_NATIVE_ELEMENTS, 0},
    {"SS_VIEW_GET_COL_WIDTH@", 1267, SS_NATIVE_KIND_WHOLE, 16},
    {"SS_VIEW_GET_ROW_HEIGHT@", 1267, SS_NATIVE_KIND_WHOLE, 17},
    {"SS_VIEW_MODE@", 1165, SS_NATIVE_ELEMENTS, 0},
    {"SS_VIEW_NAMES@", 1013, SS_NATIVE_ELEMENTS, 0},
    {"SS_VIEW_RANGE@", 1177, SS_NATIVE_WHOLE, 0},
    {"SS_VIEW_SELECTED@", 1176, SS_NATIVE_WHOLE, 0},
    {"SS_VIEW_UNHIDE@", 1198, SS_NATIVE_ELEMENTS, 0},
    {"SS_ZOOM_100@", 1248, SS_NATIVE_WHOLE_KIND, 100, 0},
    {"SS_ZOOM_120@", 1248, SS_NATIVE_WHOLE_KIND, 120, 0},
    {"SS_ZOOM_150@", 1248, SS_NATIVE_WHOLE_KIND, 150, 0},
    {"SS_ZOOM_200@", 1248, SS_NATIVE_WHOLE_KIND, 200, 0},
    {"SS_ZOOM_300@", 1248, SS_NATIVE_WHOLE_KIND, 300, 0},
    {"SS_ZOOM_400@", 1248, SS_NATIVE_WHOLE_KIND, 400, 0},
    {"SS_ZOOM_40@", 1248, SS_NATIVE_WHOLE_KIND, 40, 0},
    {"SS_ZOOM_60@", 1248, SS_NATIVE_WHOLE_KIND, 60, 0},
    {"SS_ZOOM_80@", 1248, SS_NATIVE_WHOLE_KIND, 80, 0},
    {"ss_set_sheet@", 1253, SS_NATIVE_ELEMENTS, 0},
};
// Taken from the table itself, so the index sequence for native() always covers every row.
constexpr int kCount = int(std::size(kNatives));

// The entry's argument array of a row: the current spreadsheet task's own context.
// The macro's own values are lent to it, not copied (release() gives them back).
KelData entryArgs(const SSNativeMacro& m, KelData args) {
  // Without task information the uid is sent as 0 rather than the call being given up here.
  const KvTask* t = TaskInfo(KvCurSSTask());
  // Eight slots: 1 holds the uid, 2 the command code and 3 to 7 up to five arguments. Slot 0 is
  // not set. Each add or write returns the array to go on with, so its result has to be assigned
  // back.
  KelData e = KvMakeArray(8);
  e = KvAddIntToArray(e, 1, t ? t->uid : 0);
  e = KvAddIntToArray(e, 2, m.code);
  switch (m.args) {
    case SS_NATIVE_ELEMENTS:
      // Spreads the macro's elements over slots 3 to 7; a sixth and later element is dropped. A
      // null element is skipped but keeps its position, so for arguments 1, null, 3 slot 4 stays
      // unset and 3 lands in slot 5.
      for (int i = 0; i < 5 && i < KvArraySize(args); ++i)
        if (KelData v = KvArrayElement(args, i); v != KV_NULL) e = KvWriteArray(e, 3 + i, v);
      break;
    case SS_NATIVE_WHOLE:
      // The handler gets the macro's whole array as its one argument in slot 3, so elements past
      // the fifth also reach it.
      if (args != KV_NULL) e = KvWriteArray(e, 3, args);
      break;
    case SS_NATIVE_KIND_WHOLE:
      // The number takes slot 3 and the macro's array moves on to slot 4, unopened.
      e = KvAddIntToArray(e, 3, m.format);
      if (args != KV_NULL) e = KvWriteArray(e, 4, args);
      break;
    case SS_NATIVE_WHOLE_KIND: {
      // The macro's own elements are lent to the new array (release() gives them back).
      KelData x = KvMakeArray(0);
      // A macro called without an array counts as having no elements; the number is still
      // inserted.
      const int n = KvIsArray(args) ? KvArraySize(args) : 0;
      // i counts the macro's elements and j the places in the new array; j runs one ahead once the
      // number is in. With kindAt 2 and arguments A, B, C the result is A, B, number, C. The bound
      // takes the larger of n and kindAt so that the number also gets in when fewer arguments
      // came: with none at all, i still reaches 2 and the number lands at place 2.
      for (int i = 0, j = 0; i <= std::max(n, m.kindAt); ++i, ++j) {
        if (i == m.kindAt) x = KvAddIntToArray(x, j++, m.format);
        if (i < n)
          if (KelData v = KvArrayElement(args, i); v != KV_NULL) x = KvWriteArray(x, j, v);
      }
      e = KvAddArrayToArray(e, 3, x);
      break;
    }
    case SS_NATIVE_ELEMENTS_KIND:
      // The same insertion, but straight into slots 3 to 7, so the number leaves room for four of
      // the macro's elements. With kindAt 0 the number is in slot 3 and elements 0 to 3 follow in
      // slots 4 to 7.
      for (int i = 0, j = 0; j < 5; ++i, ++j) {
        if (j == m.kindAt) e = KvAddIntToArray(e, 3 + j++, m.format);
        // Tested again because the insertion above may just have moved j past the last slot.
        if (j < 5 && i < KvArraySize(args))
          if (KelData v = KvArrayElement(args, i); v != KV_NULL) e = KvWriteArray(e, 3 + j, v);
      }
      break;
    case SS_NATIVE_EXPORT: {
      // Four values built here: the text from the macro, the format of the row and two numbers.
      // SS_EXPORT-style rows share one code, so the format is what tells them apart: 5 for
      // FILTER_SS_TO_CSV@, 4 for FILTER_SS_TO_DIF@.
      KelData x = KvMakeArray(4);
      x = KvAddStrToArray(x, 0, KvStrPtrFromArray(args, 0));
      x = KvAddIntToArray(x, 1, m.format);
      // Arguments the macro leaves out fall back to 2 here and to 1 for the next one.
      x = KvAddIntToArray(x, 2, KvArraySize(args) > 1 ? KvIntFromArray(args, 1) : 2);
      x = KvAddIntToArray(x, 3, KvArraySize(args) > 2 ? KvIntFromArray(args, 2) : 1);
      e = KvAddArrayToArray(e, 3, x);
      break;
    }
    case SS_NATIVE_PRINT_RANGE: {
      // A copy of the print array (element 1) with the range text put in its place.
      KelData job = KvIsArray(KvArrayElement(args, 1)) ? KvCopyData(KvArrayElement(args, 1)) : KvMakeArray(0);
      // Written into the copy, so the caller's own print array keeps its element 12. Without a
      // print array the job holds the range text alone.
      job = KvAddStrToArray(job, 12, KvStrPtrFromArray(args, 0));
      e = KvAddArrayToArray(e, 3, job);
      break;
    }
    case SS_NATIVE_CHART_TEXT: {
      // The row's number packs two digits. 41 splits into sub 4 and place 1, 22 into sub 2 and
      // place 2, and 60 into sub 6 and place 0.
      const int sub = m.format / 10, place = m.format % 10, n = KvIsArray(args) ? KvArraySize(args) : 0;
      KelData x = KvMakeArray(0);
      x = KvAddIntToArray(x, 0, sub);
      // Copied, not lent: release() frees this layout together with its contents, which would
      // otherwise destroy the macro's own values.
      if (n > 0) x = KvAddDataToArray(x, 1, KvCopyData(KvArrayElement(args, 0)));
      // Sub 4 takes one more argument ahead of the text. Its text is therefore the macro's third
      // argument, and for the other subs it is the second.
      const int textAt = sub == 4 ? 2 : 1;
      if (sub == 4 && n > 1) x = KvAddDataToArray(x, 2, KvCopyData(KvArrayElement(args, 1)));
      // A missing text becomes an empty string, so the handler finds a string at that place in
      // either case.
      KelData text = n > textAt ? KvCopyData(KvArrayElement(args, textAt)) : KvMakeStrData(0, "");
      // Sub 6 passes its text directly at place 2. The others wrap it in an array whose index says
      // which text is meant: 22 gives 2, first argument, then an array with the text at index 2;
      // 41 gives 4, first argument, second argument, then an array with the text at index 1.
      if (sub == 6) {
        x = KvAddDataToArray(x, 2, text);
      } else {
        KelData texts = KvMakeArray(place + 1);
        texts = KvAddDataToArray(texts, place, text);
        x = KvAddArrayToArray(x, textAt + 1, texts);
      }
      e = KvAddArrayToArray(e, 3, x);
      break;
    }
  }
  return e;
}

// The counterpart of entryArgs(). The two have to agree on each layout: freeing lent values would
// take them from the macro, and freeing only the outer array of a built one would leak its
// contents.
void release(const SSNativeMacro& m, KelData e) {
  // In these three layouts everything in the array was built or copied by entryArgs(), so it goes
  // with its contents.
  if (m.args == SS_NATIVE_EXPORT || m.args == SS_NATIVE_CHART_TEXT || m.args == SS_NATIVE_PRINT_RANGE) {
    KvFreeData(e);
    return;
  }
  // The inner array was made here but its elements are the macro's, so only the shell is freed. It
  // has to be reached through e, hence before e itself goes.
  if (m.args == SS_NATIVE_WHOLE_KIND) KvFreeArrayButNotContents(KvArrayElement(e, 3));
  KvFreeArrayButNotContents(e);  // the uid and the code are immediate numbers
}

// The registry hands the result to its caller itself; the result variable is left
// holding nothing the caller may free.
KelData entry(KelData args) {
  KelData result = KelbSSCall(args);
  // Not reached when KelbSSCall raises; the error then passes on with the variable as the call
  // left it.
  KelRetData = KV_NULL;
  return result;
}

// A built-in is a plain function that receives only its arguments and cannot be told its row.
// Making one function per index fixes the row at compile time.
template <int I>
KelData native(KelData args) {
  // The argument array is given back before a failing call's error goes on.
  KelData e = entryArgs(kNatives[I], args);
  // Catches whatever is thrown, because the array has to be released for any error, and rethrows
  // the same exception unchanged. The array is released once on either path.
  try {
    KelData result = entry(e);
    release(kNatives[I], e);
    return result;
  } catch (...) {
    release(kNatives[I], e);
    throw;
  }
}

// The built-ins without a command code: the macro's argument is the handler's one
// argument, run on the interpreter's current spreadsheet task like a code.
template <KelData (*Fn)(SSX*, KelData)>
KelData named(KelData args) {
  const KvTask* t = TaskInfo(KvCurSSTask());
  // Laid out like the array from entryArgs() with the uid in slot 1 and the argument in slot 3.
  // Slot 2 stays unset, as there is no command code to send.
  KelData e = KvMakeArray(4);
  e = KvAddIntToArray(e, 1, t ? t->uid : 0);
  if (args != KV_NULL) e = KvWriteArray(e, 3, args);
  // Frees the outer array only, because the argument in slot 3 still belongs to the macro. Both
  // the normal and the failing path use it.
  auto give = [e] { KvFreeArrayButNotContents(e); };
  try {
    // Fn is a template argument, so the lambda captures nothing. The handler sees a single value,
    // the macro's whole argument, and not its separate elements.
    KelData result = ssKelCallNamed(e, [](SSX* c, int, const KelData* a) { return Fn(c, a[0]); });
    // Cleared for the same reason as in entry(): the result is handed over by the return value
    // alone.
    KelRetData = KV_NULL;
    give();
    return result;
  } catch (...) {
    give();
    throw;
  }
}

// The 11 is the number of entries listed by hand after the generated ones and must change with
// them. Too small a number does not compile, but too large a one compiles and leaves empty entries
// without a name or function at the end.
template <size_t... I>
constexpr std::array<KelBuiltin, sizeof...(I) + 11> makeTable(std::index_sequence<I...>) {
  // The pack expands to one entry per row of kNatives, in table order, each pairing the row's name
  // with the native() made for the same index. KelbSSCall itself is registered too, for macros
  // that build the entry's argument array themselves.
  return {{{kNatives[I].name, &native<int(I)>}...,
           {"KelbSSCall", &entry},
           {"SS_UNDO$", &named<SSKelKeyFromWindow<82>>},
           {"SS_CUT$", &named<SSKelKeyFromWindow<69>>},
           {"SS_COPY$", &named<SSKelKeyFromWindow<70>>},
           {"SS_PASTE$", &named<SSKelKeyFromWindow<71>>},
           {"SS_CLEAR$", &named<SSKelKeyFromWindow<8>>},
           {"SS_PRINT$", &named<SSKelPrintFromWindow>},
           {"SS_SAVE$", &named<SSKelSaveFromWindow>},
           {"SS_SAVE_AS$", &named<SSKelSaveAsFromWindow>},
           {"SSKelInsetObj", &named<SSKelInsetObj>},
           {"SSKelInsetObjAtDocPos", &named<SSKelInsetObjAtDocPos>}}};
}
// Built at compile time with static storage, so the entries stay valid for as long as the program
// runs.
constexpr auto kBuiltins = makeTable(std::make_index_sequence<size_t(kCount)>());

}  // namespace

// A view of the static table, not a copy; the caller has nothing to free and the view does not
// expire.
std::span<const SSNativeMacro> ssNativeMacros() { return kNatives; }

// The services of placed objects that the sheet serves itself; a name already
// served (a test's stand-in) keeps its entry.
constexpr KelBuiltin kObjectServices[] = {
    {"ss_start_inset_obj$", ssStartInsetObjMacro},
    {"ssx_destroy$", ssxDestroyMacro},
};

// May be called any number of times. The local static runs the registration on the first call
// only, also when several threads arrive at once; if it throws, the next call tries again from the
// start.
void ssRegisterNativeMacros() {
  static const bool done = [] {
    KelRegisterBuiltins(kBuiltins);
    KvSSRegisterInsetMacros();
    // Comes last, so that the lookup sees what was registered before, including the two steps
    // above. Each service is tested and registered on its own, so one name already taken does not
    // keep the other out.
    for (const KelBuiltin& b : kObjectServices)
      if (!KelFindBuiltin(b.name)) KelRegisterBuiltins(std::span<const KelBuiltin>(&b, 1));
    return true;
  }();
  (void)done;
}
