// Macro calls of formulas, the setting that refuses them, and their trace.
#include "ssmacro.h"

#include <cstdio>

#include "kvvalue.h"
#include "ssaddins.h"
#include "sshost.h"

namespace {
int gDocumentMacros = 1;
int gCurrentTask = 0;
}  // namespace

int KVTrace = 0;

void KvSSSetDocumentMacros(int allowed) { gDocumentMacros = allowed != 0; }
int KvSSDocumentMacros() { return gDocumentMacros; }

int KvSSCallDocumentMacro(const char* name, uintptr_t* result, uintptr_t args) {
  if (result) *result = 0;
  // Functions of the installed add-in libraries are the host's own, not the document's.
  if (int s = ssAddinCall(name, result, args); s != KEL_NO_SUCH_FUNCTION) return s;
  if (!gDocumentMacros) {
    if (result) {
      KelData why = KvAddStrToArray(KvMakeArray(0), 0, "macro calls from documents are switched off");
      *result = KvAddStrToArray(why, 1, name ? name : "");
    }
    return KEL_MACRO_REFUSED;
  }
  return KelCallByNameKelArgArray(name, result, args);
}

void KVTracer(const char* format, const char* a, const char* b, const char* c) {
  std::fprintf(stderr, format, a ? a : "", b ? b : "", c ? c : "");
}

void SetCurSSTask(int task) { gCurrentTask = task; }
int KvCurSSTask() { return gCurrentTask; }
