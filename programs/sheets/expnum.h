// Numbers of the spreadsheet export program, both ways: the reader of a cell's
// value text (plain, currency, thousands-separated, percent, parenthesised negative
// and exponent forms, with the display format it implies) and the formatter that
// writes a number as the spreadsheet displays it under a cell's style code.
#pragma once

#include <cstddef>
#include <string>

namespace expo {

// Display formats ParseNum reports: the number styles "G", "S", "C", "CO" and "P"
// divided by 0x100, and 15 for a number out of range.
enum : int { NUMFMT_GENERAL = 2, NUMFMT_EXPONENT = 4, NUMFMT_CURRENCY = 5, NUMFMT_COMMA = 6,
             NUMFMT_PERCENT = 7, NUMFMT_RANGE = 15 };

// The symbols ParseNum reads: null means the built-in ".", "," and "$".
struct ParseSymbols {
  char decimal = '.';
  char thousands = ',';
  const char* currency = "$";
};
extern const ParseSymbols* special_symbols_ptr;

// 1 when the text is a number, with its value, format and decimals (at most 9);
// else 0, the outputs keeping their presets (format 2, 0, 0) unless the number was
// out of range (format 15).
int ParseNum(int mode, const char* text, int* format, int* decimals, double* value);

// The value strtod reads from the text (the program runs in the C locale) and, when
// end is given, where it stops. A text that from_chars reads whole is read by it:
// the same correctly rounded value, without strtod's cost on every cell.
double readNumber(const char* text, const char** end = nullptr);

// Whether ParseNum reads the text as a plain decimal number ("-" first at most,
// digits with at most one ".", a digit among them, at most 61 significant digits,
// "." the decimal character and no currency in front): its value is then the one
// strtod reads, and strtod reads the text whole. When asked, the value and decimals
// ParseNum gives it (its display format is the general one).
bool plainDecimal(const char* text, double* value = nullptr, int* decimals = nullptr);
// The value of a text plainDecimal takes.
double plainDecimalValue(const char* text);

// Whether filtFmtNumber writes the value ParseNum reads from the text as the text
// itself, in the general and fixed styles with floating decimals and "." as the
// decimal character. The text is a plain decimal (plainDecimal); this asks for at
// most five integer digits without leading zeros, at most nine decimals without
// trailing zeros (and no "." without them), not a negative zero and not below
// 1e-7. Such a text is the correctly rounded value within 1.5e-11, far inside the
// rounding the formatter adds (5.1e-10) before it cuts to nine decimals: the cut
// gives back the digits written.
bool fixedFormIsText(const char* text);

// The forms below write into buffers of at least this many bytes.
constexpr std::size_t EXPO_FORM_OUT = 512;

// The number in the fewest significant digits (15 to 17) that read back as the
// same double, in the form of "%g" with that precision ("." as decimal point).
std::string plainNumber(double value);
// The same in exponent form ("%E"), with at least 6 decimals.
std::string plainExponentNumber(double value);

// The basic fixed-point form with d decimals and its length.
void filt_do_basic(double value, int decimals, char* out, int* length, char decimal);
// Integer and fraction digits of an already rounded number (out holds 40 bytes).
void filtFloatFormat(char* out, double value, int decimals);
void filtFmtComma(double value, int decimals, char* out, char decimal, char thousands);
void filtFmtMoney(double value, int decimals, char* out, char decimal, char thousands, const char* currency,
                  int leading);
void filtFmtMoneyT(double value, int decimals, char* out, char decimal, char thousands, const char* currency,
                   int unused);
// The display text of the number under the style code, at most size - 1 characters
// (a longer text is cut to size - 2 and "*"). Out holds size bytes.
void filtFmtNumber(double value, int style, char* out, size_t size, char decimal, char thousands,
                   const char* currency, int leading);

}  // namespace expo
