// The host's writing of a chart number: a value in one of the chart format kinds
// with its decimals, separators and words, as the spreadsheet shows the same format.
#pragma once

#include <cstddef>

struct KvNumberStyle {
  int kind;  // 0 unstyled, 1 currency, 2 comma, 3 fixed, 4 general, 5 scientific,
             // 6 percentage, 7 date, 8 boolean, 9 graph, 10 time, 11 custom
  int decimals;
  char thousands;
  char decimal;
  const char* beforeNoon;
  const char* afterNoon;
  const char* trueText;
  const char* falseText;
};

// Writes at most min(size, 1025) - 1 characters and a zero; the length written.
// Kinds without a writing of their own (unstyled, graph, custom) write as general;
// a date is the day count since 1899-12-30 as month/day/year, a time the day's
// fraction as hours:minutes with the noon words.
int FormatNumber(double value, const KvNumberStyle& style, char* out, size_t size);
