// Character tables shared by the Interleaf readers and writers: the names of the
// PostScript characters that Interleaf's special-character codes stand for, and
// the character sets of Interleaf's symbol families. Each table is a list of
// {name, code} pairs in search order, ended by a null name; a code may occur
// with several names and the first one counts.
#pragma once

struct IlCharName {
  const char* name;
  int code;
};

extern const IlCharName kIlHighPSChars[];
extern const IlCharName kIlCenturyChars[];
// The standard characters of call-out text: codes below 128, and codes of 128 and
// above less 128.
extern const IlCharName kIlStdLowChars[];
extern const IlCharName kIlStdHighChars[];

// A symbol family and its character set.
struct IlSymbolFamily {
  const char* family;
  const IlCharName* chars;
};
inline constexpr int kIlSymbolFamilies = 7;
extern const IlSymbolFamily kIlSymbolFamily[kIlSymbolFamilies];

// The first name the table gives for the code, or null.
const char* GetSymbolName(int code, const IlCharName* table);
