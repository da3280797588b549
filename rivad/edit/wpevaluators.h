// The evaluators of the field kinds that make text or copied content: dates and
// times, footnote marks, glossaries, cross references, merge placeholders, macro
// fields' displays, jump targets, page numbers and counts, conditional text,
// variables and HTML tags. Each takes the field start and answers 0 with a value
// list, or a catalogue code (wpexecute.h).
#pragma once

#include <ctime>
#include <string>

#include "wpdoc.h"
#include "wpinsettypes.h"

int EdEvalDateField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalTimeField(WPX* wp, int fieldStart, EdBead*** value);
int WpEvalFootnoteField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalFootnoteBodyField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalXrefField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalIndexField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalMergeField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalMacroField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalHyperTargetField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalHyphenField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalPageNumField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalPageCountField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalIfVarField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalIfMacroField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalKelStrField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalKelBeadsField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalVarStrField(WPX* wp, int fieldStart, EdBead*** value);
// Index and contents tables made by the macros "WP_CREATE_INDEX@" and
// "WP_CREATE_TOC@"; the index puts the cursor after its field, found again
// through the named mark.
int EdEvalMakeIndexField(WPX* wp, int fieldStart, EdBead*** value, const char* mark);
int EdEvalMakeTocField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalHtmlTagField(WPX* wp, int fieldStart, EdBead*** value);

// Copies a footnote reference's value into its body's number field.
void wpUpdateFootnoteBodyNumber(WPX* wp, int footnoteField);
// A text bead of text; "-dtext" shows it in "Zapf Dingbats", "-stext" in "Symbol".
EdTextBead* WpMakeSpecialText(WPX* wp, const char* option, const char* text);
// The picture of a "-textButton": the macro "WP_CREATE_BUTTON$" draws the label
// into a new temporary file whose path goes to fileName (1026 bytes); 0 or a code.
int EdEvalMacroFieldButtonFile(WPX* wp, int fieldStart, const char* label, char* fileName);
// A new graphics object holding the file's bytes (the file is deleted) and a
// picture bead that shows it.
EdBead* EdEvalMacroFieldGraphics(WPX* wp, const char* fileName);
// The material of a conditional field: its method after the keyword and the quoted
// name (pattern), with its formatting; 0 or 19463.
int wpFieldGetMaterial(WPX* wp, int fieldStart, EdBead*** value, const char* pattern);

// The field's "-pass" values: none, one wide string, or an array of them in order.
KelData wpMacroFieldParms(WPX* wp, int fieldStart);
// Calls the macro through the hook: 0 with the result in *result, or the status
// (19463 without a hook) with a failure's message and context put into errorText
// and errorContext. The caller frees the result.
int WpCallFieldMacro(WPX* wp, const char* name, const KelData* args, int count, KelData* result);

// The clock of date and time fields (seconds since 1970); tests fix it.
extern std::time_t (*WpFieldClockHook)();
// The strftime pattern of a host date or time format code (1..13, 100..600).
const char* WpDateFormatPattern(int code);
// The host's code of a date field's style (1..12, else 4) or a time field's (1..5,
// else 600).
int WpDateStyleCode(int style);
int WpTimeStyleCode(int style);
// The pattern applied to the time in a bounded buffer, never as a printf format.
std::string WpFormatFieldTime(WPX* wp, std::time_t when, const char* pattern);
