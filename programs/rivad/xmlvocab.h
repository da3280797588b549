// The Dedir XML vocabulary's name tables: every enumeration of the format, as names
// with their numbers, shared by the writer (docxml) and the reader (xmldoc). A table
// is looked up by number (the first entry of that number) or by name (the first
// entry of that name, compared exactly).
#pragma once

#include <cstddef>
#include <cstring>

// A control character that XML cannot hold (0x00 to 0x1F but tab, newline and
// carriage return) is written as the private-use character of this code plus its
// own, and read back as the byte.
inline constexpr unsigned kXmlControlBase = 0xE000;

struct XmlName {
  const char* name;
  int value;
};

// globals changeBarPos.
inline constexpr XmlName kXmlChangeBarPos[] = {
    {"left", 0},
    {"right", 1},
    {"outer", 2},
};

// globals hyphMethod.
inline constexpr XmlName kXmlHyphMethod[] = {
    {"useRules", 0},
    {"useDictionaryThenRule", 1},
    {"doNotHyphenate", 2},
    {"useDictionaryOnly", 3},
    {"useProfiledValue", 4},
};

// Text caps (the writer writes "none" for 0).
inline constexpr XmlName kXmlCaps[] = {
    {"none", 0},
    {"all", 1},
    {"small", 2},
};

// Paragraph justify (the writer writes "full" above 2).
inline constexpr XmlName kXmlJustify[] = {
    {"left", 0},
    {"right", 1},
    {"center", 2},
    {"full", 3},
};

// Paragraph lineSpacingMode.
inline constexpr XmlName kXmlLineSpacingMode[] = {
    {"at_least", 4},
    {"exact", 5},
    {"multi_line", 6},
};

// Frame frameType.
inline constexpr XmlName kXmlFrameType[] = {
    {"flow", 0},
    {"jump_over", 1},
    {"background", 2},
};

// Frame xposAlignment.
inline constexpr XmlName kXmlXposAlignment[] = {
    {"left", 0},
    {"center", 1},
    {"right", 2},
    {"outside", 3},
    {"inside", 4},
};

// Frame xposRelativity.
inline constexpr XmlName kXmlXposRelativity[] = {
    {"page", 0},
    {"margin", 1},
    {"column", 2},
};

// Frame yposAlignment.
inline constexpr XmlName kXmlYposAlignment[] = {
    {"top", 0},
    {"center", 1},
    {"bottom", 2},
};

// Frame yposRelativity.
inline constexpr XmlName kXmlYposRelativity[] = {
    {"auto", 0},
    {"margin", 1},
    {"para", 2},
};

// Frame widthType.
inline constexpr XmlName kXmlWidthType[] = {
    {"auto", 0},
    {"exact", 1},
};

// Frame heightType; also a row's heightType.
inline constexpr XmlName kXmlHeightType[] = {
    {"auto", 0},
    {"exact", 1},
    {"min", 2},
    {"max", 3},
};

// changeBars (omitted for 0).
inline constexpr XmlName kXmlChangeBars[] = {
    {"added", 1},
    {"deleted", 2},
    {"changed", 3},
};

// tabStop type (not written for left).
inline constexpr XmlName kXmlTabType[] = {
    {"left", 0},
    {"right", 1},
    {"center", 2},
    {"decimal", 3},
};

// section flow: how the section starts.
inline constexpr XmlName kXmlSectionFlow[] = {
    {"next_column", 1},
    {"next_page", 2},
    {"odd_page", 3},
    {"even_page", 4},
};

// section paperSize.
inline constexpr XmlName kXmlPaperSize[] = {
    {"US_Letter", 1},
    {"US_Tabloid", 2},
    {"US_Ledger", 3},
    {"US_Legal", 4},
    {"US_Statement", 5},
    {"US_Executive", 6},
    {"US_Envelope_10", 7},
    {"US_Envelope_9", 8},
    {"US_Envelope_6", 9},
    {"A3", 10},
    {"A4", 11},
    {"A5", 12},
    {"B4", 13},
    {"B5", 14},
    {"Envelope_C4", 15},
    {"Envelope_C5", 16},
    {"Envelope_DIN", 17},
};

// section duplex.
inline constexpr XmlName kXmlDuplex[] = {
    {"duplexLong", 1},
    {"duplexShort", 2},
};

// section oddHeaderType and oddFooterType.
inline constexpr XmlName kXmlOddHdrFtrType[] = {
    {"inherit", 0},
    {"normal", 1},
    {"none", 2},
    {"useGlossary", 3},
};

// section evenHeaderType and evenFooterType.
inline constexpr XmlName kXmlEvenHdrFtrType[] = {
    {"useOdd", 0},
    {"inherit", 1},
    {"normal", 2},
    {"none", 3},
    {"useGlossary", 4},
};

// section first and last header and footer types.
inline constexpr XmlName kXmlOtherHdrFtrType[] = {
    {"notSpecial", 0},
    {"inherit", 1},
    {"normal", 2},
    {"none", 3},
    {"useGlossary", 4},
};

// Number formats as the reader names them (sectNumFmt, pageNumFmt; other text is arabic, 0).
inline constexpr XmlName kXmlNumFmtRead[] = {
    {"noNumbering", -1},
    {"uppercaseLetters", 1},
    {"lowercaseLetters", 2},
    {"uppercaseRoman", 3},
    {"lowercaseRoman", 4},
};

// sectNumFmt as the writer names it (omitted for -1).
inline constexpr XmlName kXmlSectNumFmtWritten[] = {
    {"arabic", 0},
    {"letter_u", 1},
    {"letter_l", 2},
    {"roman_u", 3},
    {"roman_l", 4},
};

// section sectNumCtl.
inline constexpr XmlName kXmlSectNumCtl[] = {
    {"incrementPrevious", 1},
    {"useSectNumValue", 2},
};

// row justify (omitted for left).
inline constexpr XmlName kXmlRowJustify[] = {
    {"left", 0},
    {"center", 1},
    {"right", 2},
};

// cell verticalAlignment (omitted for top).
inline constexpr XmlName kXmlVerticalAlignment[] = {
    {"top", 0},
    {"center", 1},
    {"bottom", 2},
    {"justified", 3},
};

// cell case setting as the writer names it (caseChange).
inline constexpr XmlName kXmlCaseChange[] = {
    {"upper", 1},
    {"lower", 2},
};

// cell case setting as the reader names it (caseness).
inline constexpr XmlName kXmlCaseness[] = {
    {"all", 1},
    {"small", 2},
};

// field footnoteLoc.
inline constexpr XmlName kXmlFootnoteLoc[] = {
    {"bottom_of_page", 0},
    {"end_of_document", 1},
};

// page_break loc (omitted for the next page, 0).
inline constexpr XmlName kXmlPageBreakLoc[] = {
    {"odd_page", 1},
    {"even_page", 2},
};

// field fieldType, by number.
inline constexpr XmlName kXmlFieldType[] = {
    {"date", 1},
    {"time", 2},
    {"series", 3},
    {"footnote", 4},
    {"footnote_body", 5},
    {"link", 6},
    {"local_inset", 7},
    {"include", 8},
    {"glossary", 9},
    {"xref", 10},
    {"xref_source", 11},
    {"index", 12},
    {"make_index", 13},
    {"make_TOC", 14},
    {"merge", 15},
    {"macro", 16},
    {"hyper_target", 17},
    {"-", 18},
    {"page_number", 19},
    {"page_count", 20},
    {"if_var", 21},
    {"if_macro", 22},
    {"macro_string", 23},
    {"macro_beads", 24},
    {"var_string", 25},
    {"entry", 26},
    {"html_tag", 27},
    {"printer_code", 28},
    {"plain", 29},
};

// docType: the suite's document type numbers.
inline constexpr XmlName kXmlDocType[] = {
    {"ASCII", 0},
    {"DCA", 1},
    {"XML_CORVEX_MARKUP", 2},
    {"INTERLEAF_ASCII", 3},
    {"FRAME_MIF", 4},
    {"WP_51", 5},
    {"MS_WORD", 6},
    {"OFFICE_WRITER", 7},
    {"WP_42", 8},
    {"SAMNA", 9},
    {"VOLKS_WRITER", 10},
    {"LEADING_EDGE", 11},
    {"WORDSTAR", 12},
    {"WORDSTAR_2000", 13},
    {"XYWRITE", 14},
    {"PFS_PROFESSIONAL", 15},
    {"PFS_WRITE", 16},
    {"EXECUTIVE_WRITE", 17},
    {"SPELL_BINDER", 18},
    {"PC_WRITE", 19},
    {"Q_AND_A", 20},
    {"MULTI_MATE", 21},
    {"MANUSCRIPT", 22},
    {"SUN_WRITE", 23},
    {"ISLAND_WRITE", 24},
    {"DISPLAY_WRITE", 25},
    {"RTF", 26},
    {"MS_WFW2", 27},
    {"MS_WFM5", 28},
    {"PELLUM2", 29},
    {"WP_50", 30},
    {"WP_6", 31},
    {"INTERLEAF5_ASCII", 32},
    {"FRAME_MIF_20", 33},
    {"WINWORD60", 34},
    {"HTML", 35},
    {"FRAME_MIF_50", 36},
    {"WP_70", 37},
    {"MSWORD70", 38},
    {"MSWORD97", 39},
    {"XWD", 51},
    {"FAX_M", 52},
    {"EPSI", 53},
    {"HPGL", 54},
    {"X_BITMAP", 55},
    {"PCX", 56},
    {"SUN_RASTER", 57},
    {"MAC_PAINT", 58},
    {"MS_WINDOWS_BITMAP", 59},
    {"CGM", 60},
    {"DXF", 61},
    {"FAX_I", 62},
    {"IGES", 63},
    {"TIFF_M", 64},
    {"TIFF_I", 65},
    {"GIF", 66},
    {"PICT", 67},
    {"TGA", 68},
    {"IBM", 69},
    {"GEM", 70},
    {"PBM", 71},
    {"PGM", 72},
    {"PPM", 73},
    {"PICT2", 74},
    {"WMF", 75},
    {"WPG", 76},
    {"GP4", 77},
    {"XPM", 78},
    {"RAW", 79},
    {"IRIS", 80},
    {"GR2", 82},
    {"GR3", 83},
    {"JPEG", 84},
    {"PPT", 85},
    {"FLW", 86},
    {"PNG", 87},
    {"EMF", 88},
    {"WKS", 100},
    {"SYLK", 101},
    {"DIF", 102},
    {"ASCII_GRID", 103},
    {"ASCII_COLUMN", 104},
    {"ASCII_ROW", 105},
    {"CSV", 106},
    {"XLS3", 107},
    {"XLS4", 108},
    {"WK3", 109},
    {"PELLUM_SS2", 110},
    {"WK4", 111},
    {"AUDIO", 150},
    {"DATA", 151},
    {"COMPRESSED_AUDI", 152},
    {"DIRECTORY", 160},
    {"CHAR_SPECIAL", 161},
    {"BLOCK_SPECIAL", 162},
    {"SYMBOLIC_LINK", 163},
    {"SOCKET", 164},
    {"FIFO", 165},
    {"UNKNOWN", 166},
    {"EMPTY", 167},
    {"COMPRESSED_DATA", 168},
    {"BTOA_DATA", 169},
    {"MAC_HEADER", 170},
    {"PELLUM_RIVAD", 200},
    {"PELLUM_GRAPHICS", 201},
    {"PELLUM_SS", 203},
    {"PELLUM_MACROS", 204},
    {"PELLUM_BINARY_SS", 205},
    {"PELLUM_BITMAP", 206},
    {"PELLUM_EQUATION", 207},
    {"PELLUM_ASCII", 208},
    {"PELLUM_BINARY", 209},
    {"PELLUM_KELARRAY", 210},
    {"PELLUM_QUERYDAT", 211},
    {"PELLUM_MACRO_OB", 212},
    {"PELLUM_BUILDER", 213},
    {"PELLUM_OBJ_CLASS", 214},
    {"PELLUM_BUILDER_ABD", 215},
    {"PELLUM_KEL_TABLE", 216},
    {"PELLUM_BUILDER_TURBO", 217},
    {"PELLUM_SLIDESHOW", 218},
    {"HEX", 219},
    {"PELLUM_MENUBAR", 220},
};

// appType and appId; corvex_builder stands for 13 and 37, and reads as 13.
inline constexpr XmlName kXmlAppType[] = {
    {"unknown", -1},
    {"dialog_key_bindings", 0},
    {"word_processor", 1},
    {"graphics_editor", 2},
    {"spreadsheet", 3},
    {"macro_editor", 4},
    {"main_menu", 5},
    {"directory_displayer", 6},
    {"undefined_app_type_7", 7},
    {"old_dialog_editor", 8},
    {"bitmap_editor", 9},
    {"data_dipper", 10},
    {"tutorial_displayer", 11},
    {"equation_editor", 12},
    {"corvex_builder", 13},
    {"html_authoring_system", 14},
    {"corvex_builder_turb", 15},
    {"corvex_slide_show", 16},
    {"send_mail", 17},
    {"inbox", 19},
    {"dialog_editor", 20},
    {"dialog_editor_defaults", 21},
    {"dialog_editor_menubar", 22},
    {"spreadsheet_preview", 24},
    {"openmail_send_dialogs", 25},
    {"openmail_inbox", 26},
    {"dialog_editor_color", 28},
    {"object_method_editor", 29},
    {"openmail_read_dialogs", 30},
    {"spreadsheet_present", 31},
    {"mail", 32},
    {"charts", 33},
    {"audio", 35},
    {"corvex_builder", 37},
    {"help", 50},
    {"tutorials", 52},
    {"book_viewer_rivad", 53},
    {"book_contents_dialog", 54},
    {"used_by_demos_macro", 99},
};

// The name of value in the table, or null.
template <size_t N>
constexpr const char* XmlNameOf(const XmlName (&table)[N], int value) {
  for (const XmlName& e : table)
    if (e.value == value) return e.name;
  return nullptr;
}

// Whether name is in the table; its number in *value.
template <size_t N>
bool XmlValueOf(const XmlName (&table)[N], const char* name, int* value) {
  if (!name) return false;
  for (const XmlName& e : table)
    if (std::strcmp(e.name, name) == 0) {
      *value = e.value;
      return true;
    }
  return false;
}
