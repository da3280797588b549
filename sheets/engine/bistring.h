// The string built-ins (EXACT, FIND, SEARCH, LENGTH, UPPER, LOWER, PROPER, LEFT, MID,
// RIGHT, TRIM, CHAR, CODE, REPLACE, REPEAT, SUBSTITUTE, STRING). Their text work is
// done by the routines below on plain texts, each returning the argument status the
// call frame turns into a result (39 success, 9 a count or the text limit passed,
// 12 a position outside the text, 18 nothing found); the handlers fetch the
// arguments and make the shared strings.
#pragma once

#include <string>

// Texts built by the built-ins stop at this many characters.
constexpr int SS_TEXT_LIMIT = 1096;

// A count or position argument truncated toward zero, kept within a range where
// every computation on it stays exact.
long long ssTruncCount(double x);

int ssStrFind(const std::string& find, const std::string& text, long long start, bool ignoreCase,
              double* position);
int ssStrUpper(const std::string& text, std::string* out);
int ssStrLower(const std::string& text, std::string* out);
int ssStrProper(const std::string& text, std::string* out);
int ssStrProperAfterAny(const std::string& text, std::string* out);
int ssStrLeft(const std::string& text, long long n, std::string* out);
int ssStrRight(const std::string& text, long long n, std::string* out);
int ssStrMid(const std::string& text, long long start, long long n, std::string* out);
int ssStrTrim(const std::string& text, std::string* out);
std::string ssStrChar(double n);
int ssStrCode(const std::string& text);
int ssStrReplace(const std::string& old, long long start, long long n, const std::string& repl,
                 std::string* out);
int ssStrRepeat(const std::string& text, long long n, std::string* out);
// nth: the occurrence to replace, counted from 1 over every position (overlapping
// occurrences included); -1 replaces every occurrence.
int ssStrSubstitute(const std::string& text, const std::string& old, const std::string& repl,
                    long long nth, std::string* out);
