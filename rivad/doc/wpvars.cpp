// Document variables and the beads that name embedded documents. A variable's
// value is stored in its DOCVAR bead in the serialized form of a macro value, so a
// save writes it and a read restores it without knowing its type.
#include "wpvars.h"

#include <cstring>

#include "wpbead.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"

KelData WpKelElement(KelData a, int i) {
  if (!a || !KvIsArray(a) || i < 0 || i >= KvArraySize(a)) return KV_NULL;
  KelData e = KvArrayElement(a, i);
  return KvIsNullWord(e) ? KV_NULL : e;
}
int WpKelIntAt(KelData a, int i) {
  KelData e = WpKelElement(a, i);
  return e && KvIsNumber(e) ? KvIntFromDataPtr(e) : 0;
}
const char* WpKelTextAt(KelData a, int i) {
  KelData e = WpKelElement(a, i);
  return e && KvIsString(e) ? KvStrPtrFromDataPtr(e) : "";
}

namespace {

// Where a new bead of the variables' section goes: before the bead of the class,
// searched back from the last bead and never into the main flow.
int backInTail(WPX* wp, int beadClass) {
  return EdGenericSearchBackForBeadType(wp, wp->numBeads - 1, beadClass, wp->beads, wp->flowEnd,
                                        ED_FLOW_END);
}

EdDocVarBead* withValue(WPX* wp, EdDocVarBead* b, KelData value) {
  char* bytes = nullptr;
  int len = KvMemWrite(value, 0, &bytes);
  b->valueLen = len > 0 ? uint32_t(len) : 0;
  b = edNormalizeDocVarBeadSize(wp, b);
  if (len > 0) std::memcpy(EdBeadData(b), bytes, size_t(len));
  KvFree(bytes);
  return b;
}

}  // namespace

void WpSetDocVar(WPX* wp, const char* name, KelData value) {
  WpUndoStart(wp, "Set Variable");
  const char* interned = WpDocVarName(wp, name);
  int at = EdFindDocVar(wp, name);
  EdDocVarBead* b;
  if (at) {
    b = static_cast<EdDocVarBead*>(edCopyBead(wp, wp->beads[at]));
  } else {
    b = static_cast<EdDocVarBead*>(EDBeadAlloc(wp, ED_DOCVAR));
    b->name = interned;
    b->fieldWatch = 0;
  }
  b = withValue(wp, b, value);
  bool tell = !at || b->fieldWatch;
  if (at) {
    edReplaceBead(wp, at, b);
  } else if (int end = backInTail(wp, ED_DOCVARS_END)) {
    edInsertBead(wp, end, b);
  } else {
    // A document without a variables section has nowhere to keep the variable.
    EdFreeBead(wp, b);
    tell = false;
  }
  if (tell) WpAddActionListItem(wp, {WP_ACT_DOCVAR, interned, 0, 0});
  WpUndoEnd(wp, "Set Variable");
}

void WpSetDocWVarField(WPX* wp, const char* name, uint32_t watch) {
  int at = EdFindDocWVar(wp, name);
  if (!at || WpBead<EdDocVarBead>(wp, at)->fieldWatch == watch) return;
  WpUndoStart(wp, "Change Variable");
  auto* b = static_cast<EdDocVarBead*>(edCopyBead(wp, wp->beads[at]));
  b->fieldWatch = watch;
  edReplaceBead(wp, at, b);
  WpUndoEnd(wp, "Change Variable");
}

void WpRenameDocVar(WPX* wp, const char* oldName, const char* newName) {
  int at = EdFindDocVar(wp, oldName);
  if (!at) return;
  WpUndoStart(wp, "Rename Variable");
  auto* b = static_cast<EdDocVarBead*>(edCopyBead(wp, wp->beads[at]));
  b->name = WpDocVarName(wp, newName);
  edReplaceBead(wp, at, b);
  WpUndoEnd(wp, "Rename Variable");
}

int WpDeleteDocVar(WPX* wp, const char* name) {
  int at = EdFindDocVar(wp, name);
  if (!at) return 0;
  WpUndoStart(wp, "Delete Variable");
  edDeleteBead(wp, at);
  WpUndoEnd(wp, "Delete Variable");
  return 1;
}

namespace {

int insertNamed(WPX* wp, EdBead* b) {
  int at = backInTail(wp, ED_DOCVARS_START);
  if (!at) at = wp->numBeads - 1;
  edInsertBead(wp, at, b);
  return at;
}

}  // namespace

int WpCreateNewObjectBead(WPX* wp, const char* name, int32_t docType, int32_t appType,
                          int dataLen, const void* data) {
  if (int at = WpObjectBeadFromMbName(wp, name)) return at;
  auto* b = static_cast<EdObjectBead*>(EDBeadAlloc(wp, ED_OBJECT));
  std::strncpy(b->name, name, sizeof b->name - 1);
  b->docType = docType;
  b->appType = appType;
  if (dataLen > 0 && data) {
    b->dataLen = uint32_t(dataLen);
    b = edNormalizeObjectBeadSize(wp, b);
    std::memcpy(EdBeadData(b), data, size_t(dataLen));
  }
  return insertNamed(wp, b);
}

int WpCreateNewGraphicsBead(WPX* wp, const char* name) {
  if (int at = WpGraphicsBeadFromMbName(wp, name)) return at;
  auto* b = static_cast<EdGraphicsBead*>(EDBeadAlloc(wp, ED_GRAPHICS));
  std::strncpy(b->name, name, sizeof b->name - 1);
  return insertNamed(wp, b);
}
