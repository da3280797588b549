// Message translation: every user-visible text is written in English in the code and
// passes through XLT (or XLT2, under a context tag) before it is shown. One glossary
// table per process, loaded from the language's glossary files; lookups allocate
// nothing and return either a translation in the table or the argument itself.
// Also binds the table of host callbacks that an import filter's caller hands in.
#pragma once

#include <cstdio>

// Exported switches that the embedding program sets.
extern int TrEnglishTrLocal_Enabled;
extern int Log_Exceptions;
extern FILE* exceptions_FP;
extern int save_log;
extern int TransType;
extern int aos_Verbose;
extern int ConvertEscapeSequences;

int XLTInit(const char* langDir, const char* langCode);
int LoadGlossary(const char* path, int replace);
int AppendGlossary(const char* path);
void LoadStringIntoGlossary(const char* tag, const char* key, const char* translation);
int CreateBasicGlossaryStructs();

const char* XLT(const char* text);
const char* XLT2(const char* tag, const char* text);
const char* XLT_SEQ(const char* text);
const char* IXLT(const char* text);
const char* XLT_SEQ2(const char* tag, const char* text);
const char* IXLT2(const char* tag, const char* text);
const char* XLT_Complex(const char* text);
const char* XLT_Complex_Strip(const char* text);
const char* TransComplexThenSimple(const char* tag, const char* text);
void DoTranslateList(const char* tag, const char* list, char* out, char separator);
void DoTranslateSQLStatement(const char* tag, const char* statement, char* out, int tolerant);

void XltExceptionsLog(int on, const char* path, int append);
void XltExceptionsLogOnly(int on);
int PushLogOff();
int PushLogOn();
int PopLog();
const char* ReverseString(const char* text);
int string_is_all_digits(const char* text);

// The host-callback table handed to an import filter: 28 {name, function} pairs,
// bound by position.
typedef void (*OleGenericFunc)();
struct ofShlibFuncInfo {
  const char* name;
  OleGenericFunc func;
};
constexpr int OF_HOST_CALLBACK_COUNT = 28;

void LoadOleExportFuncs(const ofShlibFuncInfo* table);
extern "C" void LoadOleExportFuncsC(const ofShlibFuncInfo* table);

// The bound callbacks, one pointer each, in table order. Their argument forms belong
// to the filter entry; they are stored untyped and cast by their callers.
inline OleGenericFunc OFEXPORT_OleReportError, OFEXPORT_OleReportStatus, OFEXPORT_OleLogString,
    OFEXPORT_OleGetUnknownFont, OFEXPORT_OleGetUnknownObject, OFEXPORT_OleGetUnknownFormula,
    OFEXPORT_OleGetUnknownLink, OFEXPORT_OleGetSystemDir, OFEXPORT_OleGetUserDir,
    OFEXPORT_OleGetKvLangDir, OFEXPORT_OleGetDisplayName, OFEXPORT_OleGetKvLang,
    OFEXPORT_OleGetNumSlides, OFEXPORT_OleGetFSBehavior, OFEXPORT_OleReportStgError,
    OFEXPORT_StgOpenStorage, OFEXPORT_StgCreateDocfile, OFEXPORT_sbstowcs, OFEXPORT_wcstosbs,
    OFEXPORT_wcslen, OFEXPORT_wcscpy, OFEXPORT_MultiByteToWideChar, OFEXPORT_OleLoadFilterLibrary,
    OFEXPORT_OleUnloadFilterLibrary, OFEXPORT_OleGetRuveCustomDir, OFEXPORT_OleFilterEmbeddedStg,
    OFEXPORT_OleGetFerriteDir, OFEXPORT_OleGetFerriteServerName;
