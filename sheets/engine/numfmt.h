// Number formatting: the display text of a number in the styles General, Fixed,
// Scientific, Currency, Comma and Percent with the document's symbols, through one
// fixed-decimal engine with its own rounding and a 15-significant-digit limit.
#pragma once

#include <cstddef>
#include <string>

#include "ssx.h"

// The symbols every format call receives, read from the document's symbol record.
struct NumFmtSymbols {
  std::string currency;       // "_" stands for a blank
  char thousandsSep = ',';
  char overflowChar = '*';
  char decimalChar = '.';
  char negOpen = '(';
  char negClose = ')';
  bool currencyFirst = true;
};
// The symbols of a document's record (the host's when null).
NumFmtSymbols ssNumFmtSymbols(const NumberSymbols* record);

// Writes at most size - 1 characters and a terminating zero into out. Precision is
// 0..9 decimals or 15 for as many as needed; without full a precision above 9 counts
// as 9 and General at 15 turns to exponent form for very large and very small values.
// Style 16 is General at 15; styles other than 2..7, 11 and 16 give an empty text.
void FmtNumber(const NumFmtSymbols& sym, double x, int style, int precision, char* out, size_t size,
               int full);
// Fixed-decimal text of x at p decimals with the document's decimal character.
std::string do_basic(const NumFmtSymbols& sym, double x, int p);
// The integer part and p truncated decimals of x.
std::string ssFloatFormat(double x, int p);
std::string FmtComma(const NumFmtSymbols& sym, double x, int p);
std::string FmtMoney(const NumFmtSymbols& sym, double x, int p);
std::string FmtMoneyT(const NumFmtSymbols& sym, double x, int p);
// The edit-line text of a number: its 15 significant digits in plain form, or in
// exponent form ("1.5e25", "5e-30") when forced, for magnitudes above 1e20 or below
// 1e-20, and when the plain form would take more than 21 characters.
void SSEntryLineNumber(const NumFmtSymbols& sym, char* out, size_t size, double x, int force);
// A number in the dump's "%.17g" form; with localize the first "." becomes the
// document's decimal character. Returns the length.
int BestDspStr(SSX* ctx, double value, std::string& out, bool localize);
