// A number as a workbook's TEXT gives it by a picture of its number formats: up to
// four sections (positive; negative; zero; text) of digit places (0 # ?), the
// decimal point, thousands commas (a trailing comma divides by 1000), percent, an
// exponent (E+00), date and time parts (d dd ddd dddd, m mm mmm mmmm mmmmm, yy yyyy,
// h hh, m mm after an hour or before seconds, s ss, AM/PM, A/P) and literal texts
// ("quoted", \c, _c as a blank, *c left out). English names of months and days.
#pragma once

#include <string>

// The text of value by the picture; false when the picture takes no number (a date
// part of a number outside the calendar).
bool ssWorkbookText(double value, const std::string& picture, std::string* out);
