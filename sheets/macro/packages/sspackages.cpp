// The spreadsheet's fifteen compiled macro packages as the module hands them to the
// host: each package's name, the public macros ("@" names) it defines, and the texts
// its constants carry. The library package also carries the record layouts whose field
// order is the element order of the arrays the built-ins take and return.
#include "sspackages.h"

#include "kelnatives.h"

#include <cstddef>

namespace {

// Binding the parameter as a reference to an array lets the compiler deduce N from the table's own
// type, so adding or removing a name changes the count with no second edit. A plain pointer or
// nullptr doesn't match the parameter, which is why package rows without a list write a literal 0.
// The tables have no end marker, so this count is the sole bound a reader gets. For
// f_ss_cell_loc_, with three strings, N is 3 and the result is 3.
template <size_t N>
constexpr int countOf(const char* const (&)[N]) {
  // The cast turns the size_t extent into the int that the function returns. The largest table
  // here holds some hundreds of names, so nothing is lost in the narrowing. The array itself is
  // never read, which is why the parameter has no name.
  return int(N);
}

// The chart wizard and chart editing dialogs: the six wizard steps, chart templates, the chart
// editing dialogs (axes, grids, legend, margins, ticks, titles, data labels, data group options,
// 3-D), and the chart-building macros that set titles, legends, axes, decorations, margins,
// orientation, null format and groups of a chart object.
const char* const k_ss_chdlg[] = {
    "CHART_STEP1_DLG@", "CHART_STEP2_DLG@", "CHART_STEP3A_DLG@", "CHART_STEP3D_DLG@",
    "CHART_STEP3_DLG@", "CHART_STEP4_DLG@", "CHART_STEP5_DLG@", "CHART_STEP6_DLG@",
    "CHART_TEMPLATE_DIR@", "CHART_TEMPLATE_DLG@", "GR_CHART_CHANGE_CHART_TYPE@",
    "GR_CHART_FORMAT@", "SS_CHART_3D_DLG@", "SS_CHART_CHANGE_CHART_TYPE@", "SS_CHART_CREATE@",
    "SS_CHART_DESTROY@", "SS_CHART_DRAW@", "SS_CHART_FORMAT@", "SS_CHART_NAVIGATE_DLG@",
    "SS_CHART_SELECT@", "SS_CHART_SET_3D@", "SS_CHART_SET_ATTR@", "SS_CHART_SET_AXIS_LABELS@",
    "SS_CHART_SET_AXIS_LINE@", "SS_CHART_SET_DECORATIONS@", "SS_CHART_SET_GROUP@",
    "SS_CHART_SET_LEGEND@", "SS_CHART_SET_MARGIN@", "SS_CHART_SET_NULL_FORMAT@",
    "SS_CHART_SET_ORIENTATION@", "SS_CHART_SET_TITLE@", "SS_CHART_TYPES_DLG@",
    "SS_EDIT_CHARTS_DLG@", "SS_EDIT_CHART_AXIS_DLG@", "SS_EDIT_CHART_GRIDS_DLG@",
    "SS_EDIT_CHART_LEGEND_DLG@", "SS_EDIT_CHART_MARGINS_DLG@", "SS_EDIT_CHART_TICKS_DLG@",
    "SS_EDIT_CHART_TITLES_DLG@", "SS_EDIT_DATA_GROUP_OPTION_DLG@", "SS_EDIT_DATA_LABELS_DLG@",
    "SS_UPDATE_LEGEND_REFS@",
};
// Texts for the ss_chdlg package, twelve in all. An entry has no key, just its text and its
// position: a name and a directory word come first, file names fill positions 2 to 8, and messages
// fill 9 to 11. Insert in the middle only after checking that nobody relies on the positions. The
// entries at 9 and 10 have one %s slot each, which a reworded text has to keep. The leading
// exclamation mark at 9 is part of the stored string.
const char* const t_ss_chdlg[] = {
    "ChartTemplateDir",
    "charts",
    "3dbar.kg",
    "custbar2.kg",
    "exp3dpie.kg",
    "stkbarln.kg",
    "3dhisto.kg",
    "linemrkr.kg",
    "strata.kg",
    "!Unable to create directory: %s",
    "%s - Template",
    "Select Template File...",
};
// The main command dialogs of the spreadsheet menus (copy, move, fill, find and replace, goal
// seek, insert and delete cells, rows, columns and sheets, names, views, hide and unhide, page
// setup, headers and footers, numbers, borders, protection, preferences, zoom, sheet lock, spell
// checker, hyperlinks, links, import) and the macros that store user preferences in the profile
// (the `SS_SET_` macros whose names end in `_PROFILE@`).
const char* const k_ss_dlg[] = {
    "CHART_PREFS_DLG@", "SS_ADDIN_PREFS_DLG@", "SS_BORDERS_DLG@", "SS_BUILTINS_DLG@",
    "SS_CALC_DLG@", "SS_CHART_PREFS_DLG@", "SS_CHART_SET_DEFAULT_PROFILE@",
    "SS_CHART_SET_TEMPLATE_DIR@", "SS_CLEAR_PAGEBREAKS_DLG@", "SS_CLEAR_PROTECTION_DLG@",
    "SS_COPY_DLG@", "SS_DB_VIEW_DLG@", "SS_DEFINED_NEW_NAME_DLG@", "SS_DELETE_CELLS_DLG@",
    "SS_DELETE_COLS_DLG@", "SS_DELETE_DLG@", "SS_DELETE_DOC_DLG@", "SS_DELETE_EXTERNAL_DLG@",
    "SS_DELETE_ROWS_DLG@", "SS_DELETE_SHEETS_DLG@", "SS_DELETE_VIEW_DLG@", "SS_DEVSEND_DLG@",
    "SS_DOC_SETTINGS_DLG@", "SS_EDITLINE_DLG@", "SS_EXIT_DLG@", "SS_FILL_DLG@",
    "SS_FIND_REPLACE_DLG@", "SS_GOAL_SEEK_DLG@", "SS_GO_RANGE_DLG@", "SS_HDRFTR_DLG@",
    "SS_HIDE_DLG@", "SS_HYPERLINK_DLG@", "SS_IMPORT_DLG@", "SS_INSERT_CELLS_DLG@",
    "SS_INSERT_COLS_DLG@", "SS_INSERT_ROWS_DLG@", "SS_INSERT_SHEETS_DLG@", "SS_LINK_DATA_DLG@",
    "SS_LINK_OTHER_DLG@", "SS_LOAD_VIEW_DLG@", "SS_MOVE_DLG@", "SS_NAME_CHANGE_DLG@",
    "SS_NAME_CHANGE_EXT_DLG@", "SS_NAME_CREATE_DLG@", "SS_NAME_DELETE_DLG@",
    "SS_NAME_EXTERNAL_DLG@", "SS_NAME_PASTE_DLG@", "SS_NEW_DLG@", "SS_NUMBERS_DLG@",
    "SS_PAGE_SETUP_DLG@", "SS_PASTE_NEW_NAME_DLG@", "SS_PREFS2_DLG@", "SS_PREFS_DLG@",
    "SS_PREVIEW@", "SS_RENAME_SHEETS_DLG@", "SS_SELECT_MATERIAL_DLG@",
    "SS_SELECT_NAMED_RANGE_DLG@", "SS_SELECT_RANGE_DLG@", "SS_SET_ASCII_FORMATTED@",
    "SS_SET_ASCII_QUOTE_LABELS@", "SS_SET_ASCII_TRIM_WHITESPACE@", "SS_SET_AUTOBACKUP_PROFILE@",
    "SS_SET_CHART_DEFAULT_PROFILE@", "SS_SET_CHART_GROUP_PROFILE@",
    "SS_SET_CHART_NAVIGATE_PROFILE@", "SS_SET_CHART_TEMPLATE_PROFILE@",
    "SS_SET_COPIED_ATTRS_PROFILE@", "SS_SET_CURRENCY_POS_PROFILE@",
    "SS_SET_CURRENCY_SYMB_PROFILE@", "SS_SET_CURSOR_PROFILE@", "SS_SET_DELIMITER_PROFILE@",
    "SS_SET_DRAG_COPYPASTE_PROFILE@", "SS_SET_EDITSIZE_PROFILE@", "SS_SET_EDIT_FACE_PROFILE@",
    "SS_SET_EDIT_SIZE_PROFILE@", "SS_SET_GRID_PROFILE@", "SS_SET_HEADER_FOOTER@",
    "SS_SET_INITMACRO_PROFILE@", "SS_SET_LINKUPDATE_PROFILE@", "SS_SET_MOVE_PREFERENCE_PROF@",
    "SS_SET_OPEN_CELL_FOR_RNG_PROF@", "SS_SET_RECORD_MODE_PROFILE@", "SS_SET_ROWS_RESIZE_PROFILE@",
    "SS_SET_ZEROVAL_PROFILE@", "SS_SHEET_LOCK_DLG@", "SS_SPELL_CHECKER_DLG@",
    "SS_TYPESTYLE_SELECTED@", "SS_UNHIDE_DLG@", "SS_ZOOM_CUSTOM_DLG@",
};
// The second set of command dialogs (open, save, save as, revert, quit, export, HTML export, paste
// and paste special, paste import, search, go to cell or special cells, sorting, widths and
// heights, page breaks, titles, protection, justification, insertion of objects of other kinds,
// object formatting, auto-format, text import wizard, cell statistics, function details, remote
// procedure call settings) and the font-face combo of the menu bar.
const char* const k_ss_dlg2[] = {
    "SS_CELL_STAT_DLG@", "SS_CLIPART_DLG@", "SS_DO_FORMAT_SS_DLG@", "SS_DO_INSERT_BUTTON_DLG@",
    "SS_DO_INSET@", "SS_EXPORT_DLG@", "SS_FORMAT_AUTOFORMAT_DLG@", "SS_FORMAT_BUTTON_DLG@",
    "SS_FORMAT_GR_DLG@", "SS_FORMAT_SS_DLG@", "SS_FORMAT_WP_DLG@", "SS_FUNC_DETAILS_DLG@",
    "SS_GO_CELL_DLG@", "SS_GO_SPECIAL_DLG@", "SS_HTML_EXPORT_DLG@", "SS_INSERT_BUTTON_DLG@",
    "SS_INSERT_DBASE_DLG@", "SS_INSERT_GR_DLG@", "SS_INSERT_OTHER_DLG@", "SS_INSERT_SS_DLG@",
    "SS_INSERT_WP_DLG@", "SS_JUSTIFICATION_DLG@", "SS_LINK_OBJECT_DLG@",
    "SS_MENU_COMBO_FONT_FACE@", "SS_MOVE_SHEET_DLG@", "SS_OPEN_DLG@", "SS_PASTE_ALL_DLG@",
    "SS_PASTE_CURRENT_DLG@", "SS_PASTE_IMPORT_DLG@", "SS_PASTE_SPECIAL_DLG@",
    "SS_PROJ_TABLE2_DLG@", "SS_PROTECTION_DLG@", "SS_QUIT_DLG@", "SS_RESET_WIDTH_DLG@",
    "SS_REVEAL_SOME_DLG@", "SS_REVERT_DLG@", "SS_RPC_DLG@", "SS_SAVE_AS_DLG@", "SS_SAVE_DLG@",
    "SS_SAVE_VIEW_DLG@", "SS_SEARCH_DLG@", "SS_SEARCH_SPECIAL_DLG@", "SS_SET_HEIGHT_DLG@",
    "SS_SET_PAGEBREAKS_DLG@", "SS_SET_PROTECTION_DLG@", "SS_SET_TITLES_DLG@", "SS_SET_WIDTH_DLG@",
    "SS_SORT_ROWS_DLG@", "SS_SPECIAL_CHARS_DLG@", "SS_SUB_INSET_DLG@", "SS_TEXT_IMPORT_WIZARD@",
};
// Chart creation and drawing: building data series and ranges from cell ranges, creating, drawing,
// renaming, saving and closing chart objects, chart defaults and templates, and starting the
// graphics editor for a chart.
const char* const k_sschart[] = {
    "SET_CHART_AS_MACRO_PARENT_TASK@", "SS_BUILD_DATA_RANGE@", "SS_BUILD_DATA_SERIES@",
    "SS_CHART_DEFAULT_DLG@", "SS_CHART_LABELS_DLG@", "SS_CHART_ONE_STEP_DLG@", "SS_CHART_PREVIEW@",
    "SS_CHART_STEP_BY_STEP_DLG@", "SS_CHART_TEMPLATE_DLG@", "SS_CLOSE_CHART@", "SS_CREATE_CHART@",
    "SS_DRAG_CREATE_CHART@", "SS_DRAW_CHART@", "SS_GET_CHART_DEFAULTS@", "SS_GET_GRAPH_BMAP@",
    "SS_GET_MAIN_CHART_TYPES@", "SS_GET_SS_INFO_FROM_CHART@", "SS_INIT_CHART_OBJ@",
    "SS_NEW_CHART_NAME@", "SS_RANGE_STR_TO_SERIES@", "SS_RANGE_TO_SERIES@", "SS_RENAME_CHART@",
    "SS_SAVE_CHART_FILE@", "SS_SET_AXES_ATTR@", "SS_SET_CHART_DATUM@", "SS_SET_CHART_GRIDS@",
    "SS_SET_CHART_LEGEND@", "SS_SET_CHART_TITLES@", "SS_SET_CHART_TYPE@", "SS_SET_GROUP_ATTRS@",
    "SS_START_CHARTING_APP@",
};
// The data-group dialogs of charts: validation of the series of each chart kind (pie, XY, bubble,
// high-low, histogram, strata), axes per group.
const char* const k_sschdlg2[] = {
    "SS_DATA_GROUPS_DLG@", "SS_EDIT_DATA_GROUPS_DLG@",
};
// Spreadsheet functions written as macros: financial, statistical and date functions (prefix
// `SSF_` and the date functions).
const char* const k_ssfuncs[] = {
    "DATEVALUE@", "DAYS360@", "EDATE@", "EOMONTH@", "NETWORKDAYS@", "SSF_ACCRINT@",
    "SSF_ACCRINTM@", "SSF_AVEDEV@", "SSF_BETADIST@", "SSF_BETAINV@", "SSF_BINOMDIST@",
    "SSF_BIVARNORMDIST@", "SSF_CHIDIST@", "SSF_CHIINV@", "SSF_CHITEST@", "SSF_CONFIDENCE@",
    "SSF_CORREL@", "SSF_COUPDAYBS@", "SSF_COUPDAYS@", "SSF_COUPDAYSNC@", "SSF_COUPNCD@",
    "SSF_COUPNUM@", "SSF_COUPPCD@", "SSF_COVAR@", "SSF_CRITBINOM@", "SSF_CUMIPMT@",
    "SSF_CUMPRINC@", "SSF_DB@", "SSF_DEVSQ@", "SSF_DISC@", "SSF_DOLLARDE@", "SSF_DOLLARFR@",
    "SSF_DURATION@", "SSF_EFFECT@", "SSF_EXPONDIST@", "SSF_FDIST@", "SSF_FINV@", "SSF_FISHER@",
    "SSF_FISHERINV@", "SSF_FORECAST@", "SSF_FREQUENCY@", "SSF_FTEST@", "SSF_FVSCHEDULE@",
    "SSF_GAMMADIST@", "SSF_GAMMAINV@", "SSF_GAMMALN@", "SSF_GEOMEAN@", "SSF_HARMEAN@",
    "SSF_HYPGEOMDIST@", "SSF_INTERCEPT@", "SSF_INTRATE@", "SSF_KURT@", "SSF_LARGE@", "SSF_LOGINV@",
    "SSF_LOGNORMDIST@", "SSF_MDURATION@", "SSF_MODE@", "SSF_NEGBINOMDIST@", "SSF_NOMINAL@",
    "SSF_NORMDIST@", "SSF_NORMINV@", "SSF_NORMSDIST@", "SSF_NORMSINV@", "SSF_ODDFPRICE@",
    "SSF_ODDFYIELD@", "SSF_ODDLPRICE@", "SSF_ODDLYIELD@", "SSF_PEARSON@", "SSF_PERCENTILE@",
    "SSF_PERCENTRANK@", "SSF_PERMUT@", "SSF_POISSON@", "SSF_PRICE@", "SSF_PRICEDISC@",
    "SSF_PRICEMAT@", "SSF_PROB@", "SSF_QUARTILE@", "SSF_RANK@", "SSF_RECEIVED@", "SSF_RSQ@",
    "SSF_SKEW@", "SSF_SLOPE@", "SSF_SMALL@", "SSF_STANDARDIZE@", "SSF_STEYX@", "SSF_TBILLEQ@",
    "SSF_TBILLPRICE@", "SSF_TBILLYIELD@", "SSF_TDIST@", "SSF_TINV@", "SSF_TRIMMEAN@", "SSF_TTEST@",
    "SSF_WEIBULL@", "SSF_XIRR@", "SSF_XNPV@", "SSF_YIELD@", "SSF_YIELDDISC@", "SSF_YIELDMAT@",
    "SSF_ZTEST@", "TIMEVALUE@", "WEEKDAY@", "WORKDAY@", "YEARFRAC@",
};
// an empty package (no macros).
// The macro library of the spreadsheet: the public macro interface over the built-in commands
// (cells, ranges, names, views, objects, charts, databases, hyperlinks, printing, key commands of
// the edit line), the format filters between the spreadsheet and foreign formats (the `FILTER_`
// macros), and the SSX variants that work on a spreadsheet context object without a window.
const char* const k_sslib[] = {
    "CREATE_MAIL_SS_COPY@", "FILTER_ASCII_TO_SS@", "FILTER_CSV_TO_SS@", "FILTER_DIF_TO_SS@",
    "FILTER_SS400_TO_SS311@", "FILTER_SS_TO_ASCII@", "FILTER_SS_TO_ASCII_COL@",
    "FILTER_SS_TO_ASCII_ROW@", "FILTER_SS_TO_CSV@", "FILTER_SS_TO_DIF@", "FILTER_SS_TO_SS2@",
    "FILTER_SS_TO_SS311@", "FILTER_SS_TO_SYLK@", "FILTER_SS_TO_WK1@", "FILTER_SS_TO_WK3@",
    "FILTER_SS_TO_XLS3@", "FILTER_SS_TO_XLS4@", "FILTER_SS_TO_XLS5@", "FILTER_SS_TO_XLS@",
    "FILTER_SYLK_TO_SS@", "FILTER_WK1_TO_SS@", "FILTER_WK3_TO_SS@", "FILTER_WK4_TO_SS@",
    "FILTER_WKS_TO_SS@", "FILTER_XLS_TO_SS@", "PRINT_SS@", "SSX_EXPORT_SS311@", "SSX_RENAME@",
    "SS_ACTIVE_CELL@", "SS_ADD_WIN@", "SS_BACKSPACE_KEY@", "SS_BACK_RETURN_KEY@",
    "SS_BACK_TAB_KEY@", "SS_BLANK@", "SS_BLANK_RANGE@", "SS_BOLD@", "SS_BOTTOM_SECTION@",
    "SS_CALC@", "SS_CELL_FILE@", "SS_CELL_JUSTIFY@", "SS_CELL_OBJ@", "SS_CELL_PICTURE@",
    "SS_CHANGE_CELL_HYPERLINK@", "SS_CHANGE_LINK@", "SS_CHANGE_NAMED_RANGE@",
    "SS_CHANGE_OBJ_HYPERLINK@", "SS_CHANGE_RANGE_HYPERLINK@", "SS_CHARSETTINGS@",
    "SS_CHART_DEFINE_AXIS_RANGE@", "SS_CHART_DEFINE_AXIS_TITLE@", "SS_CHART_DEFINE_DATA_GROUP@",
    "SS_CHART_DEFINE_FOOTER@", "SS_CHART_DEFINE_GROUP@", "SS_CHART_DEFINE_LEGEND_LABELS@",
    "SS_CHART_DEFINE_LEGEND_TITLE@", "SS_CHART_DEFINE_SUBTITLE@", "SS_CHART_DEFINE_TITLE@",
    "SS_CLEAR@", "SS_CLEAR_FORMATS_ONLY_DLG@", "SS_CLEAR_PAGEBREAKS@", "SS_CLEAR_PROTECTION@",
    "SS_COL_NUM@", "SS_COL_STRING@", "SS_COORDIANTE@", "SS_COORDINATE@", "SS_COPY@",
    "SS_CREATE_CELL_HYPERLINK@", "SS_CREATE_NAMED_RANGE@", "SS_CREATE_OBJ_HYPERLINK@",
    "SS_CREATE_RANGE_HYPERLINK@", "SS_CUT@", "SS_DATE_STRING@", "SS_DATE_VALUE@",
    "SS_DB_CREATE_VIEW@", "SS_DB_DELETE_REC@", "SS_DB_EXTRACT@", "SS_DELETE@",
    "SS_DELETE_CELL_HYPERLINK@", "SS_DELETE_CHAR_KEY@", "SS_DELETE_COLS@", "SS_DELETE_DB@",
    "SS_DELETE_DOC@", "SS_DELETE_KEY@", "SS_DELETE_LINE@", "SS_DELETE_OBJ_HYPERLINK@",
    "SS_DELETE_RANGE@", "SS_DELETE_RANGE_HYPERLINK@", "SS_DELETE_ROWS@", "SS_DELETE_SHEETS@",
    "SS_DELETE_TO_EOL@", "SS_DELETE_WORD@", "SS_DEL_VIEW@", "SS_DOWN_ARROW_KEY@", "SS_DO_NEW_DLG@",
    "SS_EDIT_MODE@", "SS_ENTER_KEY@", "SS_ESCAPE_KEY@", "SS_EXIT@", "SS_EXPORT_SS311@",
    "SS_EXTRACT_CELL@", "SS_EXTRACT_COL_ROW@", "SS_EXTRACT_RANGE_INFO@", "SS_FILE_OPEN_DLG@",
    "SS_FILL@", "SS_FIND_GRAPHIC_OBJECT@", "SS_FIND_REPLACE@", "SS_GET_BORDERS@",
    "SS_GET_CALC_CELL@", "SS_GET_CALC_CELL_RANGE@", "SS_GET_CALC_OPTIONS@", "SS_GET_CALLBACK@",
    "SS_GET_CELL@", "SS_GET_CELL_ATTR_INFO@", "SS_GET_CELL_DATA@", "SS_GET_CELL_FILE@",
    "SS_GET_CELL_HYPERLINK@", "SS_GET_CELL_INFO@", "SS_GET_CELL_STATS@", "SS_GET_CELL_VALUE@",
    "SS_GET_CHARTS_IN_DOC@", "SS_GET_CLIP_BOARD_RNG@", "SS_GET_COLOR_TABLE@", "SS_GET_COL_WIDTH@",
    "SS_GET_CR_CALLBACK@", "SS_GET_CURRENCY@", "SS_GET_DBL_CLICK_CALLBACK@", "SS_GET_DB_INFO@",
    "SS_GET_DB_NAMES@", "SS_GET_DEF_NUM_FORMAT@", "SS_GET_DESCRS_UNION@", "SS_GET_DOC_ATTR@",
    "SS_GET_DOC_INFO@", "SS_GET_EDITLINE_STATE@", "SS_GET_FONT_FAMILIES@", "SS_GET_FONT_SIZES@",
    "SS_GET_FUNC_DETAILS@", "SS_GET_GLOBALS@", "SS_GET_HDRFTR@", "SS_GET_HOOK@", "SS_GET_LINKS@",
    "SS_GET_LOAD_CELL_CALLBACK@", "SS_GET_LOCAL_CALLBACK@", "SS_GET_LOCAL_CR_CALLBACK@",
    "SS_GET_LOCAL_DBL_CLICK_CALLBACK@", "SS_GET_LOCAL_LOAD_CELL_CALLBACK@",
    "SS_GET_LOCAL_UI_LOAD_CELL_CALLBACK@", "SS_GET_MARGINS@", "SS_GET_NAMED_RANGE_INFO@",
    "SS_GET_NAMES@", "SS_GET_NAMES_IN_DOC@", "SS_GET_NAME_INFO@", "SS_GET_OBJ_HYPERLINK@",
    "SS_GET_PAGEBREAKS@", "SS_GET_PAGE_SETUP@", "SS_GET_RANGE_ATTR@", "SS_GET_RANGE_ATTR_INFO@",
    "SS_GET_RANGE_DATA@", "SS_GET_RANGE_HYPERLINK@", "SS_GET_RANGE_PROT@",
    "SS_GET_RANGE_PROT_VIS@", "SS_GET_RANGE_STYLE@", "SS_GET_READ_ONLY@",
    "SS_GET_REGISTERED_FUNCTIONS@", "SS_GET_REV3_RANGE_ATTR@", "SS_GET_ROW_HEIGHT@",
    "SS_GET_SHEETS@", "SS_GET_SHEETS_DISPLAY@", "SS_GET_STATUS@", "SS_GET_STRUCTURED_COMMENT@",
    "SS_GET_UI_LOAD_CELL_CALLBACK@", "SS_GET_VIEWS_IN_DOC@", "SS_GET_VIEW_FORMULAS@",
    "SS_GET_VIEW_INFO@", "SS_GET_VIEW_TITLES@", "SS_GET_WINDOW_INFO@", "SS_GET_WIN_TITLE@",
    "SS_GET_WORKSHEET_NAME@", "SS_GET_ZOOM_FACTOR@", "SS_GLOBALS_CENTER@", "SS_GLOBALS_LEFT@",
    "SS_GLOBALS_RIGHT@", "SS_GLOBAL_NUMS@", "SS_GLOBAL_NUMS_ALL@", "SS_GLOBAL_NUMS_COMMA@",
    "SS_GLOBAL_NUMS_COMMA_0@", "SS_GLOBAL_NUMS_COMMA_1@", "SS_GLOBAL_NUMS_COMMA_2@",
    "SS_GLOBAL_NUMS_COMMA_3@", "SS_GLOBAL_NUMS_COMMA_4@", "SS_GLOBAL_NUMS_COMMA_5@",
    "SS_GLOBAL_NUMS_COMMA_6@", "SS_GLOBAL_NUMS_COMMA_7@", "SS_GLOBAL_NUMS_COMMA_8@",
    "SS_GLOBAL_NUMS_COMMA_9@", "SS_GLOBAL_NUMS_CURRENCY@", "SS_GLOBAL_NUMS_CURRENCY_0@",
    "SS_GLOBAL_NUMS_CURRENCY_1@", "SS_GLOBAL_NUMS_CURRENCY_2@", "SS_GLOBAL_NUMS_CURRENCY_3@",
    "SS_GLOBAL_NUMS_CURRENCY_4@", "SS_GLOBAL_NUMS_CURRENCY_5@", "SS_GLOBAL_NUMS_CURRENCY_6@",
    "SS_GLOBAL_NUMS_CURRENCY_7@", "SS_GLOBAL_NUMS_CURRENCY_8@", "SS_GLOBAL_NUMS_CURRENCY_9@",
    "SS_GLOBAL_NUMS_FIXED@", "SS_GLOBAL_NUMS_FIXED_0@", "SS_GLOBAL_NUMS_FIXED_1@",
    "SS_GLOBAL_NUMS_FIXED_2@", "SS_GLOBAL_NUMS_FIXED_3@", "SS_GLOBAL_NUMS_FIXED_4@",
    "SS_GLOBAL_NUMS_FIXED_5@", "SS_GLOBAL_NUMS_FIXED_6@", "SS_GLOBAL_NUMS_FIXED_7@",
    "SS_GLOBAL_NUMS_FIXED_8@", "SS_GLOBAL_NUMS_FIXED_9@", "SS_GLOBAL_NUMS_GEN@",
    "SS_GLOBAL_NUMS_GEN_0@", "SS_GLOBAL_NUMS_GEN_1@", "SS_GLOBAL_NUMS_GEN_2@",
    "SS_GLOBAL_NUMS_GEN_3@", "SS_GLOBAL_NUMS_GEN_4@", "SS_GLOBAL_NUMS_GEN_5@",
    "SS_GLOBAL_NUMS_GEN_6@", "SS_GLOBAL_NUMS_GEN_7@", "SS_GLOBAL_NUMS_GEN_8@",
    "SS_GLOBAL_NUMS_GEN_9@", "SS_GOAL_SEEK@", "SS_GOTO_BEGIN_LINE@", "SS_GOTO_EOL@",
    "SS_GO_BEGIN@", "SS_GO_CELL@", "SS_GO_END@", "SS_GO_NAME_RANGE@", "SS_GO_NEXT_SELECTION@",
    "SS_GO_PREVIOUS_SELECTION@", "SS_GO_REDO@", "SS_GO_SHEET_END@", "SS_GO_UNDO@",
    "SS_GRID_LINES@", "SS_GRID_LINES_OFF@", "SS_GRID_LINES_ON@", "SS_HELP_KEY@", "SS_HELP_MODE@",
    "SS_HIDE@", "SS_INSERT@", "SS_INSERT_CLIPART@", "SS_INSERT_COLS@", "SS_INSERT_LINE_BREAK@",
    "SS_INSERT_OBJECT_AT_CELL@", "SS_INSERT_ROWS@", "SS_INSERT_SHEETS@",
    "SS_INSTALL_ADDIN_FUNCTIONS@", "SS_INVISIBLE@", "SS_INVISIBLE_SELECTED@", "SS_IS_ERROR@",
    "SS_IS_NA@", "SS_IS_SHEET_LOCKED@", "SS_ITALICS@", "SS_JUSTIFY@", "SS_JUSTIFY_CENTER@",
    "SS_JUSTIFY_CENTER_SEL@", "SS_JUSTIFY_DEFAULT@", "SS_JUSTIFY_LEFT@", "SS_JUSTIFY_REPEAT@",
    "SS_JUSTIFY_RIGHT@", "SS_JUSTIFY_SELECTED@", "SS_LARGER_KEY@", "SS_LAST_CELL_INFO@",
    "SS_LAUNCH_HTML_LINK@", "SS_LEFT_ARROW_KEY@", "SS_LEFT_SCREEN_KEY@", "SS_LEFT_SECTION@",
    "SS_LOAD_FILE@", "SS_LOAD_TEMPLATE_FILE@", "SS_LOAD_VIEW@", "SS_LOCALIZE_EXTERNAL_LINKS@",
    "SS_LOCALIZE_LINKS@", "SS_LOCALIZE_OBJECT_LINKS@", "SS_LOCK_SHEET@", "SS_MAIL@",
    "SS_MAKE_CELL_OBSOLETE@", "SS_MAKE_ERROR_DATA@", "SS_MAKE_NA_DATA@", "SS_MODIFIED@",
    "SS_MOVE_CELLS_DOWN@", "SS_MOVE_CELLS_LEFT@", "SS_MOVE_CELLS_RIGHT@", "SS_MOVE_CELLS_UP@",
    "SS_NAME_CHANGE@", "SS_NAME_CHANGE_EXT@", "SS_NAME_CREATE@", "SS_NAME_DELETE@",
    "SS_NAME_EXTERNAL@", "SS_NARROWER@", "SS_NEW_SHEET@", "SS_NEW_WIN_ENV@", "SS_NEXT_SCREEN_KEY@",
    "SS_NUMBER_STYLE@", "SS_NUMBER_STYLE_ALL@", "SS_NUMBER_STYLE_BOOLEAN@",
    "SS_NUMBER_STYLE_GRAPH@", "SS_NUMSTYLE_COMMA@", "SS_NUMSTYLE_CURRENCY@",
    "SS_NUMSTYLE_PERCENT@", "SS_NUM_STYLE@", "SS_OBJECT_GET_UID@", "SS_OPEN_CELL_AS_STRING@",
    "SS_PASTE@", "SS_PASTE_SPECIAL@", "SS_PASTE_TYPE@", "SS_PG_EXIT@", "SS_PREVIEW_CLOSE@",
    "SS_PREVIEW_MARGINS@", "SS_PREVIEW_NEXT_PAGE@", "SS_PREVIEW_NEXT_VIEW@",
    "SS_PREVIEW_PREV_PAGE@", "SS_PREVIEW_PREV_VIEW@", "SS_PREVIEW_REFORMAT@",
    "SS_PREVIEW_REPAINT@", "SS_PREVIEW_TRUE_ZOOM@", "SS_PREV_SCREEN_KEY@",
    "SS_PRINT_DOC_FORMULAS@", "SS_PRINT_FORMULAS@", "SS_PRINT_RANGE@", "SS_PRINT_SELECTED@",
    "SS_PROJ_TABLE1@", "SS_PROJ_TABLE2@", "SS_PROTECT@", "SS_PUT_ARRAY@", "SS_PUT_ARRAY_FORMULA@",
    "SS_PUT_CELL@", "SS_PUT_DATA@", "SS_PUT_RANGE@", "SS_RANGE@", "SS_RANGE_CALC@",
    "SS_READ_ASCII_FILE@", "SS_RECALC@", "SS_REDISPLAY@", "SS_REFERENCES_CELL@",
    "SS_REGISTER_FUNCTION@", "SS_RENAME@", "SS_REOPEN@", "SS_REPAINT_WINDOW@", "SS_RESET_WIDTH@",
    "SS_RET@", "SS_RETURN_KEY@", "SS_RET_DOWN@", "SS_RET_RIGHT@", "SS_RET_STAY@", "SS_REVEAL@",
    "SS_REVEAL_SELECT@", "SS_REVEAL_SOME@", "SS_REVERT@", "SS_RIGHT_ARROW_KEY@",
    "SS_RIGHT_SCREEN_KEY@", "SS_RIGHT_SECTION@", "SS_RNGSTR_TO_ABS_RNGSTR@",
    "SS_ROWCOL_HEADINGS_TOGGLE@", "SS_RPC_ADD@", "SS_RPC_CONNECT@", "SS_RPC_DIR@",
    "SS_RPC_DISCONNECT@", "SS_RPC_GETHOSTNAME@", "SS_RPC_GETTIMEOUT@", "SS_RPC_INFO@",
    "SS_RPC_LIST@", "SS_RPC_PING@", "SS_RPC_REMOVE@", "SS_RPC_SETTIMEOUT@", "SS_RPC_STATE@",
    "SS_RT_CONNECT@", "SS_RT_UPDATE_ODS@", "SS_SAVE@", "SS_SAVE_AS@", "SS_SAVE_PROFILE@",
    "SS_SAVE_TEMPLATE_FILE@", "SS_SAVE_VIEW@", "SS_SEARCH@", "SS_SEARCH_NEXT@",
    "SS_SEARCH_NEXT_SPECIAL@", "SS_SEARCH_PREV@", "SS_SEARCH_PREV_SPECIAL@", "SS_SEARCH_SPECIAL@",
    "SS_SELECT@", "SS_SELECTED@", "SS_SELECT_ALL@", "SS_SELECT_ALL_SHEETS@",
    "SS_SELECT_ARRAY_FORMULA@", "SS_SELECT_BOTTOM_SECTION@", "SS_SELECT_CLEAR@", "SS_SELECT_DOWN@",
    "SS_SELECT_LAST@", "SS_SELECT_LEFT@", "SS_SELECT_LEFT_SECTION@", "SS_SELECT_MATERIAL@",
    "SS_SELECT_PAGEBREAKS@", "SS_SELECT_PROTECTED@", "SS_SELECT_REVERSE@", "SS_SELECT_RIGHT@",
    "SS_SELECT_RIGHT_SECTION@", "SS_SELECT_TOP_SECTION@", "SS_SELECT_UP@", "SS_SETCR_VALUE@",
    "SS_SETPTR_VALUE@", "SS_SET_AUTO_RESIZE_ROWS@", "SS_SET_BORDERS@", "SS_SET_CALC_OPTIONS@",
    "SS_SET_CALLBACK@", "SS_SET_CELL_ATTR_INFO@", "SS_SET_CELL_FONT_SIZE@",
    "SS_SET_CHART_NAVIGATE@", "SS_SET_COL_WIDTH@", "SS_SET_COPIED_ATTRS@", "SS_SET_CR_CALLBACK@",
    "SS_SET_CURRENCY@", "SS_SET_DATABASE@", "SS_SET_DBL_CLICK_CALLBACK@", "SS_SET_DOC_ATTR@",
    "SS_SET_DRAG_COPYPASTE@", "SS_SET_EDITLINE_STATE@", "SS_SET_EDITSIZE@", "SS_SET_GLOBALS@",
    "SS_SET_GLOBAL_ATTRS@", "SS_SET_GRID_LINES@", "SS_SET_HDRFTR@", "SS_SET_HOOK@",
    "SS_SET_LOAD_CELL_CALLBACK@", "SS_SET_LOCAL_CALLBACK@", "SS_SET_LOCAL_CR_CALLBACK@",
    "SS_SET_LOCAL_DBL_CLICK_CALLBACK@", "SS_SET_LOCAL_LOAD_CELL_CALLBACK@",
    "SS_SET_LOCAL_UI_LOAD_CELL_CALLBACK@", "SS_SET_MARGINS@", "SS_SET_MOVE_PREFERENCE@",
    "SS_SET_OPEN_CELL_FOR_RNG@", "SS_SET_PAGEBREAKS@", "SS_SET_PAGE_SETUP@", "SS_SET_PROTECTION@",
    "SS_SET_PT_SIZE@", "SS_SET_RANGE_ATTR@", "SS_SET_RANGE_PT_SIZE@", "SS_SET_RECORD_MODE@",
    "SS_SET_REFERENCE@", "SS_SET_REL_REF@", "SS_SET_ROWCOL_HEADINGS@", "SS_SET_ROW_HEIGHT@",
    "SS_SET_SCREEN_TOP_LEFT@", "SS_SET_SHEET@", "SS_SET_SHEETS_DISPLAY@",
    "SS_SET_STRUCTURED_COMMENT@", "SS_SET_TITLES@", "SS_SET_UI_LOAD_CELL_CALLBACK@",
    "SS_SET_VIEW_FORMULAS@", "SS_SET_VIEW_TITLES@", "SS_SET_WIDTH@", "SS_SET_WIN_TITLE@",
    "SS_SET_WORKSHEET_NAME@", "SS_SET_ZERO_VALS@", "SS_SET_ZOOM_FACTOR@", "SS_SHEET_LOCK_TYPE@",
    "SS_SHEET_NUM@", "SS_SHEET_STRING@", "SS_SHOW_PAGEBREAKS@", "SS_SMALLER_KEY@", "SS_SORT_COLS@",
    "SS_SORT_RANGE@", "SS_SORT_ROWS@", "SS_SPECIAL_ENTER_KEY@", "SS_SUB_CHART_RANGE_TO_SERIES@",
    "SS_SUM@", "SS_TAB_KEY@", "SS_TEXT_10PT@", "SS_TEXT_12PT@", "SS_TEXT_14PT@", "SS_TEXT_18PT@",
    "SS_TEXT_24PT@", "SS_TEXT_36PT@", "SS_TEXT_6PT@", "SS_TEXT_8PT@", "SS_TEXT_AVANT_GARDE@",
    "SS_TEXT_BOOKMAN@", "SS_TEXT_CHANCERY@", "SS_TEXT_COURIER@", "SS_TEXT_DEFAULT@",
    "SS_TEXT_DINGBATS@", "SS_TEXT_GOTHIC@", "SS_TEXT_HELVETICA@", "SS_TEXT_HELV_NARROW@",
    "SS_TEXT_MINCHOU@", "SS_TEXT_MONOSPACE@", "SS_TEXT_PALATINO@", "SS_TEXT_SANS_SERIF@",
    "SS_TEXT_SCHOOLBOOK@", "SS_TEXT_SERIF@", "SS_TEXT_SYMBOL@", "SS_TEXT_TIMES@",
    "SS_TOGGLE_EDITLINE@", "SS_TOGGLE_INCELL_EDIT@", "SS_TOGGLE_SHEETS_DISPLAY@",
    "SS_TOGGLE_SYNC_SCROLL@", "SS_TOP_SECTION@", "SS_TYPE@", "SS_TYPESTYLE_INHERIT@",
    "SS_TYPESTYLE_RANGE@", "SS_UNDERLINE@", "SS_UNDO@", "SS_UNDO_TYPE@",
    "SS_UNINSTALL_ADDIN_FUNCTIONS@", "SS_UNLOCK_SHEET@", "SS_UNREGISTER_FUNCTION@",
    "SS_UNSET_CALLBACK@", "SS_UNSET_CR_CALLBACK@", "SS_UNSET_DBL_CLICK_CALLBACK@",
    "SS_UNSET_LOAD_CELL_CALLBACK@", "SS_UNSET_LOCAL_CALLBACK@", "SS_UNSET_LOCAL_CR_CALLBACK@",
    "SS_UNSET_LOCAL_DBL_CLICK_CALLBACK@", "SS_UNSET_LOCAL_LOAD_CELL_CALLBACK@",
    "SS_UNSET_LOCAL_UI_LOAD_CELL_CALLBACK@", "SS_UNSET_UI_LOAD_CELL_CALLBACK@",
    "SS_UPDATE_CHARTS@", "SS_UPDATE_REFS@", "SS_UPDT_RTI_CELLS@", "SS_UP_ARROW_KEY@",
    "SS_VIEW_FORMULAS_TOGGLE@", "SS_VIEW_GET_COL_WIDTH@", "SS_VIEW_GET_ROW_HEIGHT@",
    "SS_VIEW_HIDE@", "SS_VIEW_LOAD_RANGE@", "SS_VIEW_LOAD_SELECTED@", "SS_VIEW_MODE@",
    "SS_VIEW_NAMES@", "SS_VIEW_RANGE@", "SS_VIEW_SELECTED@", "SS_VIEW_UNHIDE@", "SS_VISIBILITY@",
    "SS_VISIBLE@", "SS_VISIBLE_SELECTED@", "SS_WIDER@", "SS_WORD_FORWARD_KEY@", "SS_WRAP_TEXT@",
    "SS_ZOOM_100@", "SS_ZOOM_120@", "SS_ZOOM_150@", "SS_ZOOM_200@", "SS_ZOOM_300@", "SS_ZOOM_400@",
    "SS_ZOOM_40@", "SS_ZOOM_60@", "SS_ZOOM_80@", "TOGGLE_SS_XIM_MODE@", "TYPE_EDITLINE@",
};
// Real-time data: live-feed enabling and status, the real-time engine dialog, and a dialog of an
// OLAP cube application.
const char* const k_sslib2[] = {
    "SS_RTS_LIVE_DISABLE@", "SS_RTS_LIVE_ENABLE@", "SS_RT_ALLOW_LIVE_TOGGLE@",
    "SS_RT_DISPLAY_STATUS@", "SS_RT_ENGINE_DLG@", "SS_RT_LIVE_DISABLE@", "SS_RT_LIVE_ENABLE@",
    "SS_RT_LIVE_FEED_STATUS@",
};
// Embedded objects: insert, open, load, draw, select, rename, delete, stacking order, properties,
// hidden, locked and print flags, links to insets, buttons, audio.
const char* const k_ssobject[] = {
    "SS_CLOSE_OBJECTS@", "SS_DELETE_OBJECT@", "SS_DELETE_OBJECTS_DLG@", "SS_DRAG_INSET_OBJECT@",
    "SS_DRAW_OBJECTS@", "SS_EDIT_OBJECTS_DLG@", "SS_EMBED_INSET@", "SS_FIND_OBJECT_DLG@",
    "SS_FORMAT_BUTTON@", "SS_GET_OBJECTS@", "SS_GET_OBJECT_INFO@", "SS_GET_OBJ_INFO@",
    "SS_INSERT_BUTTON@", "SS_INSERT_NEW_BUILDER_DLG@", "SS_INSERT_NEW_DBASE_DLG@",
    "SS_INSERT_NEW_EQN_DLG@", "SS_INSERT_NEW_GR_DLG@", "SS_INSERT_NEW_SS_DLG@",
    "SS_INSERT_NEW_WP_DLG@", "SS_LINK_TO_INSET@", "SS_LOAD_OBJECT@", "SS_NEW_OBJECT_NAME@",
    "SS_OBJECT_GET_NAMES@", "SS_OBJECT_GET_TITLE@", "SS_OBJECT_PROPERTIES_DLG@",
    "SS_OBJECT_SET_TITLE@", "SS_OBJ_GET_LOCATION@", "SS_OBJ_MOVE_BACK@", "SS_OBJ_MOVE_BACKWARD@",
    "SS_OBJ_MOVE_BACKWARD_DLG@", "SS_OBJ_MOVE_BACK_DLG@", "SS_OBJ_MOVE_FORWARD@",
    "SS_OBJ_MOVE_FORWARD_DLG@", "SS_OBJ_MOVE_FRONT@", "SS_OBJ_MOVE_FRONT_DLG@",
    "SS_OBJ_SET_LOCATION@", "SS_OPEN_OBJECT@", "SS_OPEN_OBJECTS_DLG@", "SS_PLAY_AUDIO@",
    "SS_RENAME_OBJECT@", "SS_RENAME_OBJECTS_DLG@", "SS_SELECT_OBJECT@", "SS_SELECT_OBJECT_DLG@",
    "SS_SET_OBJECT_HIDDEN@", "SS_SET_OBJECT_INFO@", "SS_SET_OBJECT_LOCKED@", "SS_SET_OBJECT_PATH@",
    "SS_SET_OBJECT_PRINT@", "SS_SET_OBJECT_TASKID@", "SS_SET_OBJ_INFO@", "SS_UI_GET_OBJECT_INFO@",
};
// Texts for the ssobject package: nine file names at positions 0 to 8, then three messages at 9 to
// 11. The message at 10 has one %s slot, for the rejected name judging by its wording, and starts
// with an exclamation mark that belongs to the string. The message at 9 has neither, so the two
// can't be treated alike when they are edited.
const char* const t_ssobject[] = {
    "ssobj.kg",
    "geobj.kg",
    "sqlobj.kg",
    "eqnobj.kg",
    "wpobj.kg",
    "htmlobj.kg",
    "unkobj.kg",
    "peobj.kg",
    "auobj.kg",
    "Object name already in use",
    "!%s: not a valid object name",
    "This machine does not support audio playback",
};
// Import of foreign files through the import program (ASCII, columns, rows, CSV, DIF, SYLK, WK3,
// WKS, XLS, grids), paste-import, the import of charts and external links of an imported file, and
// the export execution through the export program.
const char* const k_ssfilters[] = {
    "SS_IMPORT_ASCII@", "SS_IMPORT_COL@", "SS_IMPORT_CSV@", "SS_IMPORT_DIF@", "SS_IMPORT_GRID@",
    "SS_IMPORT_ROW@", "SS_IMPORT_SYLK@", "SS_IMPORT_WK3@", "SS_IMPORT_WKS@", "SS_IMPORT_XLS@",
    "SS_PASTE_IMPORT@", "SS_PASTE_IMPORT_CURDOC@",
};
// Texts for the ssfilters package, 58 in all: program names and option pieces at 0 to 16, messages
// at 17 to 27, chart labels at 28 to 51, then chart kinds. Blanks inside the option pieces are
// data: " -D" starts with one, "-W" has none, and " -z " has one at both ends, so don't trim or
// align them. Some labels begin with another whole label, such as "Chart Axis Labels" with "Chart
// Axis Label" and "Chart Group Num" with "Chart Group"; a comparison by prefix would have to try
// the longer one first.
const char* const t_ssfilters[] = {
    "filters",
    "sheetimp",
    "-S",
    "-fd",
    "-X",
    "-E",
    "-G",
    "-a",
    "-",
    " -z ",
    "-W",
    " -D",
    " -U",
    " -Q",
    " -T",
    " -g",
    "sheetexp",
    "Could not find sheetimp, import failed.  Check your installation.",
    "Interactive import failed, file imported using non-interactive mode.\nFile may not have imported correctly.\nSee help for more info.",
    "File Could Not Be Imported - Conversion Failed",
    "Importing %s",
    "Imported %-s ....%-s%-s",
    "Import Done.",
    "Importing charts...",
    "Importing chart...%-s",
    "Importing charts...Done",
    "Importing External Links...",
    "SheetExp : Conversion failed.",
    "Chart Name",
    "Chart Top Left X Position",
    "Chart Top Left Y Position",
    "Chart Bottom Right X Position",
    "Chart Bottom Right Y Position",
    "Chart Width",
    "Chart Height",
    "Chart Group Num",
    "Chart X Group",
    "Chart Group",
    "Chart Title",
    "Chart Subtitle",
    "Chart Footer",
    "Chart Value Axis",
    "Chart Display Axis",
    "Chart Axis Label",
    "Chart Axis Labels",
    "Chart Legend",
    "Chart Type",
    "Chart Orientation",
    "Chart Range",
    "Chart Top Left",
    "Chart Bottom Right",
    "Chart End",
    "X-Y Line",
    "Pie",
    "Column",
    "Row",
    "XY1",
    "Line1",
};
// The OLAP menus: connecting to and disconnecting from OLAP servers, browsing and creating cubes
// and dimensions, rules, saving, security, directories, formula references into cubes, import and
// export processes.
const char* const k_rq5menu[] = {
    "RQ5_ADMIN_DIR@", "RQ5_BROWSE_CUBES@", "RQ5_CHANGE_PASSWORD@", "RQ5_CLEAR_CUBES@",
    "RQ5_CONNECT@", "RQ5_CREATE_CUBE@", "RQ5_CREATE_DIMENSION@", "RQ5_CREATE_RULES@",
    "RQ5_DATA_DIR@", "RQ5_DISCONNECT@", "RQ5_D_PICK@", "RQ5_EDIT_FORMULA_DLG@", "RQ5_E_PICK@",
    "RQ5_FORMULA_CELL_REF@", "RQ5_FORMULA_DB_REF@", "RQ5_FORMULA_DB_SEND@", "RQ5_FORMULA_NAMES@",
    "RQ5_HOME_DIR@", "RQ5_IMPEXP_EXAMPLE@", "RQ5_IMPEXP_EXPORT@", "RQ5_IMPEXP_PROCESS@",
    "RQ5_IMPORT_NAMES@", "RQ5_LOGIN_DLG@", "RQ5_OPEN_DIMENSION@", "RQ5_OPEN_RULES@",
    "RQ5_OPTIONS_DLG@", "RQ5_PICK_CUBE@", "RQ5_PICK_DIMENSION@", "RQ5_PICK_ELEMENT@",
    "RQ5_SAVE_CUBES@", "RQ5_SAVE_DIMENSION@", "RQ5_SAVE_DLG@", "RQ5_SAVE_RULES@",
    "RQ5_SAVE_SERVER_CUBES@", "RQ5_SECURITY@", "RQ5_SET_ADMIN_DIR@", "RQ5_SET_DATA_DIR@",
    "RQ5_SET_HOME_DIR@", "RQ5_T_PICK@",
};
// A table of one text, kept as an array because a package row takes a pointer to strings together
// with a count. countOf gives 1 here, and a second message could be added without touching the row
// for rq5menu.
const char* const t_rq5menu[] = {
    "Cannot execute RQ5 operations without a server connection.",
};
// OLAP queries, subsets and views: defining and running queries, subset picking, view slicing.
const char* const k_rq5sqv[] = {
    "RQ_EXTRACT_UNIQ_ELEMENTS@", "RQ_QUERY_DEFINE@", "RQ_QUERY_EXPORT@", "RQ_QUERY_LOOP@",
    "RQ_QUERY_SUBSET@", "RQ_SUBNM@", "RQ_SUBSET_DEFINE@", "RQ_SUBSET_PICK@", "RQ_SUBSIZ@",
    "RQ_VIEW_DATA@", "RQ_VIEW_DEFINE@", "RQ_VIEW_SLICE@",
};
// number formats and real-time attributes of OLAP cells.
const char* const k_rq5num[] = {
    "RQ5RT_ATTRS_CREATE_ROWCOL@", "RQ5RT_ATTRS_DLG@", "RQ5RT_GRAY_SHADE_COLORS@",
    "RQ5RT_GRAY_SHADE_PATTERNS@", "RQ5RT_MK_ATTRS_STRING@",
};
// The OLAP spreadsheet functions (25 internal macros such as `RQ5_FUNC_DBR$`, `RQ5_FUNC_DBS$`,
// `RQ5_FUNC_ELPAR$`) and their double-click callbacks.
const char* const t_rq5_func[] = {
    "rq5_set_2click_callback_newtask$",
    "rq5_formula_dbl_click$",
    "ss_set_local_dbl_click_callback@",
};

// Column is at position 0 and row at 1, the reverse of SS_CELL_, where ROW comes first. For cell
// C7 the column value goes in element 0 and the row value in element 1. Copying the first two
// elements from one record kind to the other without swapping them would address a different cell.
const char* const f_ss_cell_loc_[] = {
    "COLUMN", "ROW", "SHEET",
};
// Two opposite corners followed by the sheet span, not a corner and a size. For B3:D10 the order
// is column B, row 3, column D, row 10, and then the first and last sheet at positions 4 and 5. A
// range on a single sheet still has both sheet elements, with the same sheet in them.
const char* const f_ss_range_[] = {
    "LEFT_COL", "TOP_ROW", "RIGHT_COL", "BOTTOM_ROW", "START_SHEET", "END_SHEET",
};
// The colour's name is at position 0 and its four ink components follow at 1 to 4 in the usual
// cyan, magenta, yellow, black order. Code that loops over the components has to start at 1, since
// element 0 is the name.
const char* const f_ss_color_[] = {
    "NAME", "CYAN", "MAGENTA", "YELLOW", "BLACK",
};
// Five fields, of which the first two, a name and its range, are laid out like the two of
// SS_NAME_SPEC@. The document fields at 2 and 3 and the linked-attributes switch at 4 come after
// them, so the short record can't stand in where this one is expected.
const char* const f_named_range_format_[] = {
    "NAME", "RANGE", "DOCNAME", "DOCRANGE", "USE_LINKED_ATTRS",
};
// This is the first layout with a nested record. An entry in square brackets holds a field name, a
// comma and the name of another layout listed in k_formats. It is still one string and counts as
// one element, so the total is ten: six margins at 0 to 5, three switches at 6 to 8 and the nested
// record at 9. The second name must match the listed one exactly, including its trailing
// underscore.
const char* const f_hdrftr_data_[] = {
    "LEFT_MARGIN", "RIGHT_MARGIN", "TOP_MARGIN", "BOTTOM_MARGIN", "HEADER_MARGIN", "FOOTER_MARGIN",
    "SWAP_MARGINS", "FIRST_PAGE_SPECIAL", "EVEN_PAGES_SPECIAL", "[INFO, HDRFTR_GROUP_]",
};
// Top of a chain of nested layouts: this record holds page records, a page record holds line
// records, and a line record holds text groups. Three switches at 0 to 2 come before five page
// records at 3 to 7. All five use HDRFTR_PG_INFO, so a field added to that layout changes the
// shape of the five at once, while the positions in this record stay the same.
const char* const f_hdrftr_info[] = {
    "SPECIAL_EVEN_ODD", "SPECIAL_FIRST", "SPECIAL_FINAL", "[BASE, HDRFTR_PG_INFO]",
    "[EVEN, HDRFTR_PG_INFO]", "[ODD, HDRFTR_PG_INFO]", "[FIRST, HDRFTR_PG_INFO]",
    "[FINAL, HDRFTR_PG_INFO]",
};
// HDR and FTR put a second pair of brackets around the layout name, unlike the single-record
// entries of HDRFTR_INFO. That form marks a list of HDRFTR_LINE_INFO records, so the header or
// footer is reached through one more index than a plain nested record. The two offsets at 0 and 1
// are simple values.
const char* const f_hdrftr_pg_info[] = {
    "HDR_OFFSET", "FTR_OFFSET", "[HDR, [HDRFTR_LINE_INFO]]", "[FTR, [HDRFTR_LINE_INFO]]",
};
// Three groups that make up one header or footer line, each a complete HDRFTR_GROUP_ with nine
// fields, so one line record carries 27 simple values. The outer parts are named INNER and OUTER
// rather than left and right. CENTR is spelled this way in the layout, and a lookup by field name
// has to use that spelling.
const char* const f_hdrftr_line_info[] = {
    "[INNER, HDRFTR_GROUP_]", "[CENTR, HDRFTR_GROUP_]", "[OUTER, HDRFTR_GROUP_]",
};
// The innermost header and footer record: it has no bracketed entries, so the nesting ends here.
// The text is at 0, face, size and colour at 1 to 3, and five style fields at 4 to 8. Both
// HDRFTR_DATA_ and HDRFTR_LINE_INFO refer to it, so changing its order or length affects the
// arrays of both.
const char* const f_hdrftr_group_[] = {
    "TEXT", "FACE", "SIZE", "COLOR", "BOLD", "ITALIC", "STRIKE", "UNDERLINE", "WORD_UNDERLINE",
};
// The first three elements are nested records for borders, font and number style; the six after
// them are simple values at 3 to 8. The layout names are written with the suffix they have in
// k_formats, an underscore for BORDERS_INFO_ and an at sign for the other two, and dropping it
// would give a name that isn't listed. Bold, for instance, isn't an element of this record: it is
// element 0 of the font record at position 1.
const char* const f_ss_cell_attr_info_[] = {
    "[BORDERS, BORDERS_INFO_]", "[FONT, SS_FONT_INFO@]", "[NUM_STYLE, SS_NUM_STYLE_INFO@]",
    "COLOR", "HALIGN", "VALIGN", "WRAP_TEXT", "PROTECTED", "INVISIBLE",
};
// Nested in SS_CELL_ATTR_INFO@ as the number style. Its second field is spelled PREC, while
// SS_STYLE_ and the cell records spell theirs PRECISION, so the field names can't be carried over
// from one layout to another.
const char* const f_ss_num_style_info_[] = {
    "STYLE", "PREC",
};
// Nested in SS_CELL_ATTR_INFO@ as the font. The three style fields come before face and size,
// whereas HDRFTR_GROUP_ has face and size first and bold only at 4. The two describe similar
// things but can't be copied element by element.
const char* const f_ss_font_info_[] = {
    "BOLD", "ITALIC", "UNDERLINE", "FACE", "SIZE",
};
// Sixteen calculation options, mostly switches. Those at 10, 14 and 15 start with NO_ and so have
// the opposite sense: setting one turns the named action off when a document is opened.
// CALC_INTERVAL is at position 3 here but at 27 in SS_STATUS_, so a value read from the status has
// to be moved by name and not by index.
const char* const f_ss_calc_options_[] = {
    "MODE", "STYLE", "ITERATION_COUNT", "CALC_INTERVAL", "AUTO_CHART", "CALC_BACKGROUND",
    "CALC_ON_DISPLAY", "CALC_RTINSERT_ON_DISPLAY", "CALC_ONLY_OBSOLETE_CELLS", "TYPE_CONVERSION",
    "NO_SUBSCRIBE_RT_ON_OPEN", "CALC_ONLY_CELLS_ONSCREEN", "OPTIMAL_CALC", "CALC_BEFORE_SAVE",
    "NO_REGISTER_OD_ON_OPEN", "NO_REGISTER_RTI_ON_OPEN",
};
// Seventeen elements. The margins run left, right, top, bottom as in HDRFTR_DATA_, but they start
// at position 2 here because the page width and height come first; there they start at 0.
// NUM_PAGES_WIDE and NUM_PAGES_TALL at 12 and 13 directly follow PRINT_TO_FIT at 11.
// NO_PRINT_BEYOND_LAST_CELL is worded as a negative, so setting it restricts the output.
const char* const f_ss_page_setup_[] = {
    "WIDTH", "HEIGHT", "LMARGIN", "RMARGIN", "TMARGIN", "BMARGIN", "LANDSCAPE", "CENTER_HALIGN",
    "CENTER_VALIGN", "PRT_HEADERS", "FACING_PAGES", "PRINT_TO_FIT", "NUM_PAGES_WIDE",
    "NUM_PAGES_TALL", "NO_PRINT_BEYOND_LAST_CELL", "PRINT_GRIDLINES", "PAPER_TYPE",
};
// Five line records and one shading record. The line records have two fields and the shading has
// three, so a full borders record carries 5 times 2 plus 3, that is 13 simple values. The sides
// run top, bottom, left, right after the outline, a different order from the left, right, top,
// bottom of the margin fields, so one loop index can't serve both.
const char* const f_borders_info_[] = {
    "[OUTLINE, SS_LINE_ATTRS]", "[TOP, SS_LINE_ATTRS]", "[BOT, SS_LINE_ATTRS]",
    "[LEFT, SS_LINE_ATTRS]", "[RIGHT, SS_LINE_ATTRS]", "[SHADING, SS_SHADE_ATTRS]",
};
// Used for the last element of BORDERS_INFO_. It starts with STYLE like SS_LINE_ATTRS, but goes on
// with a foreground and a background colour where a line has a single one, so the two layouts
// aren't interchangeable.
const char* const f_ss_shade_attrs[] = {
    "STYLE", "FGCOLOR", "BGCOLOR",
};
// Shared by the outline and the four sides in BORDERS_INFO_. A third field here would lengthen all
// five, taking the line values of one borders record from 10 to 15.
const char* const f_ss_line_attrs[] = {
    "STYLE", "COLOR",
};
// Sixteen values that reflect the latest fill, number, size, go-to and naming choices. The fill
// values are in the order start, increment, stop, so a fill from 1 by 2 up to 9 would be 1, 2, 9
// at positions 0 to 2. Width and height are far apart, at 6 and 15, and shouldn't be read as
// neighbours. Search direction and search text at 7 and 8 have their counterparts for special
// cells at 9 and 10.
const char* const f_ss_globals_[] = {
    "LAST_FILL_START", "LAST_FILL_INCR", "LAST_FILL_STOP", "LAST_NUM_STYLE", "LAST_DATE_STYLE",
    "LAST_NUM_PREC", "CURRENT_WIDTH", "GO_SDIRECTION", "GO_SEARCH", "GO_SPL_DIRECTION",
    "GO_SPECIAL", "GO_RANGE", "GO_CELL", "NAME_CHANGE", "CURRTITLES", "CURRENT_HEIGHT",
};
// A flat record of ten elements: bold, italic and underline are direct elements here, while
// SS_CELL_ATTR_INFO@ keeps them in a nested font record. The names differ too, with TYPEFACE and
// PTSIZE for what that font record calls FACE and SIZE. Horizontal alignment is at 6 and vertical
// at 9, with size and wrapping between them.
const char* const f_range_attr_[] = {
    "BOLD", "ITALIC", "UNDERLINE", "DBL_UNDERLINE", "COLOR", "TYPEFACE", "ALIGN", "PTSIZE",
    "WRAP_TEXT", "VALIGN",
};
// The same two fields, in the same order, close SS_CELL_ATTR_INFO@ at positions 7 and 8. Here they
// stand alone at 0 and 1.
const char* const f_ss_protection_[] = {
    "PROTECTED", "INVISIBLE",
};
// Twenty-eight elements in which the parts of one address aren't adjacent. The open cell has its
// column and row at 0 and 1 but its sheet at 23; the bottom cell has its column and row at 6 and 7
// and its sheet at 24. Reading element 2 as the sheet would pick up AUTO_CALC instead. The order
// of the style fields also differs from RANGE_ATTR_: bold is at 16, underline at 18 and italic at
// 19.
const char* const f_ss_status_[] = {
    "OPEN_COL", "OPEN_ROW", "AUTO_CALC", "CALC_MODE", "EDIT_MODE", "POINT_MODE", "BOTTOM_COL",
    "BOTTOM_ROW", "AUTO_GRAPHING", "CALC_COUNT", "FONT_SIZE", "PRINT_SIZE", "TEXT_ALIGN",
    "NUM_ALIGN", "NUM_STYLE", "NUM_PREC", "BOLD", "FACE", "UNDERLINE", "ITALIC", "COLOR",
    "GRIDSTYLE", "WRAP_TEXT", "OPEN_SHEET", "BOTTOM_SHEET", "DEFCOLWIDTH", "MINIMAL_RECALC",
    "CALC_INTERVAL",
};
// Nine elements describing a document. NAME and DOCID at 0 and 1 identify it, and the rest give
// its storage and access state. Group access, general access and WRITEABLE at 4 to 6 are separate
// elements, so one can't be taken as a summary of the others from the layout alone.
const char* const f_doc_format_[] = {
    "NAME", "DOCID", "ON_DISK", "SAVE_MODE", "GRP_ACCESS", "ALL_ACCESS", "WRITEABLE", "ORIG_REV",
    "NON_NATIVE",
};
// A window's number comes first and its title second, unlike the document record, which starts
// with a name. The icon and the task have separate identifiers at 2 and 3.
const char* const f_window_format_[] = {
    "NUMBER", "TITLE", "ICON_ID", "TASK_ID",
};
// Three coordinates followed by three matching absolute markers, so the marker for the coordinate
// at position i is at i + 3. In the usual notation $B5 fixes the column and leaves the row
// relative: ABS_COL at 3 is set and ABS_ROW at 4 is not. The first three elements agree with
// SS_CELL_LOC@, which has no markers.
const char* const f_ss_cell_addr_[] = {
    "COL", "ROW", "SHEET", "ABS_COL", "ABS_ROW", "ABS_SHEET",
};
// Ten elements with the column before the row. The displayed text at 3 and the entered text at 4
// are separate because they can differ: a cell entered as =1+1 shows 2. The sheet is at the end,
// at position 9, and not beside the row. SS_CELL_ has much the same fields in other positions, for
// example VALUE at 11 where it is at 8 here.
const char* const f_ss_cell_info_[] = {
    "COL", "ROW", "TYPE", "DISPLAY_STR", "ENTRY_STR", "PROTECTED", "STYLE_TYPE", "PRECISION",
    "VALUE", "SHEET",
};
// The range is carried as text in the second element, not as the six numbers of SS_RANGE_, so it
// has to be parsed before its corners can be used.
const char* const f_ss_name_spec_[] = {
    "NAME", "RANGE_STR",
};
// The currency text comes first, and two settings that qualify it follow at 1 and 2. An array
// holding only the text would leave both of them without a value.
const char* const f_ss_currency_[] = {
    "CURRENCY_STR", "EUROPEAN", "TRAILING",
};
// Fourteen elements, and the row comes before the column, against the order in SS_CELL_LOC@,
// SS_CELL_ADDR_ and SS_CELL_INFO_. Positions 2 to 4 agree with SS_CELL_INFO_, but from 5 on they
// part: STYLE_TYPE is at 5 here, where the other has PROTECTED. Horizontal justification is at 6,
// while vertical alignment is the last element at 13.
const char* const f_ss_cell_[] = {
    "ROW", "COL", "TYPE", "DISPLAY_STR", "ENTRY_STR", "STYLE_TYPE", "JUST", "WRAP_TEXT",
    "PROTECTED", "INVISIBLE", "PRECISION", "VALUE", "SHEET", "VALIGN",
};
// A number style with its precision, plus the INVISIBLE field that SS_NUM_STYLE_INFO@ lacks. The
// first two positions have the same meaning in both, so the difference shows only in the length,
// three against two.
const char* const f_ss_style_[] = {
    "STYLE", "PRECISION", "INVISIBLE",
};
// CELL is a plain entry without a layout name, so nothing here says which form the cell reference
// takes. NOUPDATE is worded as a negative: setting it asks for the update to be left out.
const char* const f_ss_putcell_info_[] = {
    "CELL", "VALUE", "NOUPDATE",
};

// Ties a layout's name to its field table and field count, thirty rows in all. Both the pointer
// and the count name the table, and a row that mixes two tables still compiles, so change them
// together. The C++ names can't hold an at sign, so f_ss_cell_loc_ stands for SS_CELL_LOC@ while
// f_ss_range_ stands for SS_RANGE_; the string is the real name. Some rows refer to later ones, as
// HDRFTR_DATA_ does to HDRFTR_GROUP_ four rows down, so nested names can't be resolved in a single
// pass from the top.
const KelPackageFormat k_formats[] = {
    {"SS_CELL_LOC@", f_ss_cell_loc_, countOf(f_ss_cell_loc_)},
    {"SS_RANGE_", f_ss_range_, countOf(f_ss_range_)},
    {"SS_COLOR@", f_ss_color_, countOf(f_ss_color_)},
    {"NAMED_RANGE_FORMAT_", f_named_range_format_, countOf(f_named_range_format_)},
    {"HDRFTR_DATA_", f_hdrftr_data_, countOf(f_hdrftr_data_)},
    {"HDRFTR_INFO", f_hdrftr_info, countOf(f_hdrftr_info)},
    {"HDRFTR_PG_INFO", f_hdrftr_pg_info, countOf(f_hdrftr_pg_info)},
    {"HDRFTR_LINE_INFO", f_hdrftr_line_info, countOf(f_hdrftr_line_info)},
    {"HDRFTR_GROUP_", f_hdrftr_group_, countOf(f_hdrftr_group_)},
    {"SS_CELL_ATTR_INFO@", f_ss_cell_attr_info_, countOf(f_ss_cell_attr_info_)},
    {"SS_NUM_STYLE_INFO@", f_ss_num_style_info_, countOf(f_ss_num_style_info_)},
    {"SS_FONT_INFO@", f_ss_font_info_, countOf(f_ss_font_info_)},
    {"SS_CALC_OPTIONS@", f_ss_calc_options_, countOf(f_ss_calc_options_)},
    {"SS_PAGE_SETUP_", f_ss_page_setup_, countOf(f_ss_page_setup_)},
    {"BORDERS_INFO_", f_borders_info_, countOf(f_borders_info_)},
    {"SS_SHADE_ATTRS", f_ss_shade_attrs, countOf(f_ss_shade_attrs)},
    {"SS_LINE_ATTRS", f_ss_line_attrs, countOf(f_ss_line_attrs)},
    {"SS_GLOBALS_", f_ss_globals_, countOf(f_ss_globals_)},
    {"RANGE_ATTR_", f_range_attr_, countOf(f_range_attr_)},
    {"SS_PROTECTION_", f_ss_protection_, countOf(f_ss_protection_)},
    {"SS_STATUS_", f_ss_status_, countOf(f_ss_status_)},
    {"DOC_FORMAT_", f_doc_format_, countOf(f_doc_format_)},
    {"WINDOW_FORMAT_", f_window_format_, countOf(f_window_format_)},
    {"SS_CELL_ADDR_", f_ss_cell_addr_, countOf(f_ss_cell_addr_)},
    {"SS_CELL_INFO_", f_ss_cell_info_, countOf(f_ss_cell_info_)},
    {"SS_NAME_SPEC@", f_ss_name_spec_, countOf(f_ss_name_spec_)},
    {"SS_CURRENCY@", f_ss_currency_, countOf(f_ss_currency_)},
    {"SS_CELL_", f_ss_cell_, countOf(f_ss_cell_)},
    {"SS_STYLE_", f_ss_style_, countOf(f_ss_style_)},
    {"SS_PUTCELL_INFO_", f_ss_putcell_info_, countOf(f_ss_putcell_info_)},
};

}  // namespace

// A row holds the package name and then three pairs of pointer and count: macros, record layouts
// and texts. An absent list is nullptr with 0, so sshdrftr is a name alone and rq5_func has only
// texts. The layout count, 30, uses sizeof because countOf accepts arrays of strings only. With
// the explicit array size, an extra row fails to compile, but a missing one would leave a zeroed
// row, so change SS_KEL_PACKAGE_COUNT along with the rows. The tables have static storage, so
// these pointers stay valid while the module is loaded.
const KelModulePackage ss_kel_packages[SS_KEL_PACKAGE_COUNT] = {
    {"ss_chdlg", k_ss_chdlg, countOf(k_ss_chdlg), nullptr, 0, t_ss_chdlg, countOf(t_ss_chdlg)},
    {"ss_dlg", k_ss_dlg, countOf(k_ss_dlg), nullptr, 0, nullptr, 0},
    {"ss_dlg2", k_ss_dlg2, countOf(k_ss_dlg2), nullptr, 0, nullptr, 0},
    {"sschart", k_sschart, countOf(k_sschart), nullptr, 0, nullptr, 0},
    {"sschdlg2", k_sschdlg2, countOf(k_sschdlg2), nullptr, 0, nullptr, 0},
    {"ssfuncs", k_ssfuncs, countOf(k_ssfuncs), nullptr, 0, nullptr, 0},
    {"sshdrftr", nullptr, 0, nullptr, 0, nullptr, 0},
    {"sslib", k_sslib, countOf(k_sslib), k_formats, int(sizeof k_formats / sizeof *k_formats), nullptr, 0},
    {"sslib2", k_sslib2, countOf(k_sslib2), nullptr, 0, nullptr, 0},
    {"ssobject", k_ssobject, countOf(k_ssobject), nullptr, 0, t_ssobject, countOf(t_ssobject)},
    {"ssfilters", k_ssfilters, countOf(k_ssfilters), nullptr, 0, t_ssfilters, countOf(t_ssfilters)},
    {"rq5menu", k_rq5menu, countOf(k_rq5menu), nullptr, 0, t_rq5menu, countOf(t_rq5menu)},
    {"rq5sqv", k_rq5sqv, countOf(k_rq5sqv), nullptr, 0, nullptr, 0},
    {"rq5num", k_rq5num, countOf(k_rq5num), nullptr, 0, nullptr, 0},
    {"rq5_func", nullptr, 0, nullptr, 0, t_rq5_func, countOf(t_rq5_func)},
};

// Entry point that makes the spreadsheet's macros available: it registers the native ones first
// and then hands over the package table. C linkage keeps the exported name free of C++ mangling,
// so it can be found by its plain name; renaming it or changing its signature would break callers
// without a compiler error on their side. The return value is the one from KelInstallModule,
// passed on unchanged.
extern "C" int SSKelInstall() {
  // Comes before the packages are installed, so the native macros are already registered when the
  // host receives the package names. Keep this order: swapping the two calls would let the host
  // see the packages while the natives are still absent. This step has no part in the function's
  // return value.
  ssRegisterNativeMacros();
  // The count is the same constant that sizes the table, so the host is told of exactly fifteen
  // rows. Only the address is passed, and because the table and its strings are static, it remains
  // usable after this function returns.
  return KelInstallModule(SS_KEL_PACKAGE_COUNT, ss_kel_packages);
}
