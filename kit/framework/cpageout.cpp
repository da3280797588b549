// cpageout: the filter before the output modules of DOS word processors. It turns
// the named characters of the stream (SPECIALC records) into bytes of the DOS
// code page given as its parameter (437, 850, 860, 863 or 865), or into a plain
// text stand-in where the code page has no such character.
#include <cstdlib>
#include <cstring>

#include "vdcpage.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdstream.h"

namespace {

// Names written as they stand: the target formats set them as letters.
constexpr const char* kLigatures[] = {"fi", "fl", "ff", "ffi", "ffl", "AE", "ae", "OE", "oe", "IJ", "ij"};

struct Replacement {
  const char* name;
  const char* text;  // special text bytes of the stream as escapes
};
constexpr Replacement kReplacements[] = {
    {"copyright", "(c)"},    {"copyrightsans", "(c)"},  {"copyrightserif", "(c)"},
    {"register", "(R)"},     {"registersans", "(R)"},   {"registerserif", "(R)"},
    {"trademark", "(TM)"},   {"trademarksans", "(TM)"}, {"trademarkserif", "(TM)"},
    {"servicemark", "(SM)"}, {"thinspace", "\x01"},     {"enspace", "\x02"},
    {"emspace", "\x03"},     {"endash", "\x0b"},        {"emdash", "\x0c"},
    {"space", "\x1f"},       {"quotedblleft", "\x04"},  {"cent", "c\x08/"},
    {"yen", "Y\x08-"},       {"careof", "c/o"},         {"cuadra", "c/u"},
    {"account", "a/c"},      {"frac14", "1/4"},         {"frac12", "1/2"},
    {"frac34", "3/4"},       {"frac18", "1/8"},         {"frac38", "3/8"},
    {"frac58", "5/8"},       {"frac78", "7/8"},         {"frac13", "1/3"},
    {"frac23", "2/3"},
};

const VdCpEntry* gList = nullptr;  // the list of the chosen code page

// A byte of the code page: text from 32 on, a SPECIALC record with the byte below.
void putByte(int byte) {
  if (byte >= 32)
    PutOut(byte);
  else
    PutBControl(SPECIALC, byte);
}

void translate(const char* name) {
  int byte = VdCpByName(gList, name);
  if (byte < 0) byte = VdCpByName(DOSchars, name);
  if (byte >= 0) return putByte(byte);
  for (const char* lig : kLigatures)
    if (strcmp(lig, name) == 0) return PutString(name);
  for (const Replacement& r : kReplacements)
    if (strcmp(r.name, name) == 0) return PutString(r.text);
  bool sub = strncmp(name, "sub", 3) == 0, sup = strncmp(name, "sup", 3) == 0;
  if ((sub || sup) && strlen(name) <= 5) {
    PutBControl(SUPERSUB, sub ? 3 : 2);
    PutString(name + 3);
    PutBControl(SUPERSUB, 0);
    return;
  }
  VdPutRecord();  // a name the code page cannot show travels on
}

}  // namespace

void InitTran() { VdInitFilter(); }

int ReadInput() {
  InitInBuf(1024);
  InitOutBuf(1024);
  if (!VdStreamHeadOk()) return ReportError(VD_ERR_TYPE);
  const char* param = VdFilterParam();
  if (!param) return ReportError(VD_ERR_ARGS);
  gList = VdCpList(atoi(param));
  VdFilterStream([](int c) { PutOut(c); },
                 [] {
                   if (CCode1 == SPECIALC)
                     translate(SControl);
                   else
                     VdPutRecord();
                 });
  return ErrType;
}
