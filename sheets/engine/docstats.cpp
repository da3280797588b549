/*
 * Builds two reports on a document as Kel arrays: the functions its formulas use, and counts of
 * its cells with the used extent of each sheet. For the first, ssScanFormulas walks the formula
 * hash and hands each formula to ssScanFormTokens, which gathers distinct names in the two
 * scanLists; these are then sorted into the result. The lists are shared by the whole process and
 * cleared before and after a scan, so two scans must not overlap. ssScanCellsInfo works apart from
 * them, going through the sheets row by row.
 */
#include "docstats.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kvmacrosrc.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "tokens.h"
#include "zarray.h"

namespace {

// The distinct names of one formula scan: built-ins and add-ins, and macro functions.
std::vector<std::string> scanLists[2];

// Sorts the caller's list in place. No names give 0 instead of an empty array, which
// ssScanFormulas relies on to leave out the macro entries.
KelData sortedNames(std::vector<std::string>& names) {
  if (names.empty()) return 0;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    return AStrcmpP(&pa, &pb) < 0;
  });
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < names.size(); ++i) a = KvAddStrToArray(a, int(i), names[i].c_str());
  return a;
}

}  // namespace

const char* ssGetFuncName(SSX*, const FuncInfo* info) {
  return SSLangIsEnglish == 0 ? info->name : info->english;
}

int ssScanFindEntryInList(SSX*, const char* name, int external) {
  const std::vector<std::string>& list = scanLists[external ? 1 : 0];
  return std::find(list.begin(), list.end(), name) != list.end() ? 1 : 0;
}

void ssScanAddFormulaToList(SSX* ctx, const char* name, int external) {
  if (!ssScanFindEntryInList(ctx, name, external)) scanLists[external ? 1 : 0].emplace_back(name);
}

void ssScanFormTokens(SSX* ctx, uint32_t formId) {
  if (ObjType(ctx, formId) != SS_TYPE_FORM) return;
  const auto* bytes = static_cast<const unsigned char*>(ObjPtr(ctx, formId));
  if (!bytes) return;
  const int32_t total = reinterpret_cast<const FormObj*>(bytes)->size;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= total;) {
    const unsigned char* t = bytes + at;
    const int kind = TokWord(t, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    const int size = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    // A token that would run past the formula's end stops the walk before its later words are
    // read.
    if (at + size > total) break;
    at += size;
    if (kind != ZTK_FUNC) continue;
    // The handle takes the token's words in reverse: word 5 first, then word 4.
    const int16_t handle[2] = {TokWord(t, 5), TokWord(t, 4)};
    FuncInfo info;
    if (!getFuncInfoFromIndex(ctx, handle, &info)) continue;
    // Add-ins (numbers outside the built-in table) are listed with the built-ins.
    const int cls = info.number >= 0 && info.number < SS_BUILTINS ? BltClass(info.number) : info.cls;
    ssScanAddFormulaToList(ctx, ssGetFuncName(ctx, &info), cls == BCLASS_MACRO || cls == BCLASS_RCALC);
  }
}

KelData ssScanFormulas(SSX* ctx) {
  scanLists[0].clear();
  scanLists[1].clear();
  const uint32_t hash = ctx->doc->formHash;
  for (int b = 0; b < FORM_HASH_BUCKETS; ++b) {
    const uint32_t bucket = zReadArray(ctx, hash, nullptr, b, nullptr);
    const int n = zSizeArray(ctx, bucket);
    for (int i = 0; i < n; ++i) ssScanFormTokens(ctx, zReadArray(ctx, bucket, nullptr, i, nullptr));
  }
  KelData result = KvMakeArray(3);
  result = KvWriteArray(result, 0, sortedNames(scanLists[0]));
  KelData macros = sortedNames(scanLists[1]);
  if (macros) {
    KelData sources = KvMakeArray(0);
    // Source i belongs to macro i, so both arrays follow the sorted order of the names.
    for (int i = 0; i < KvArraySize(macros); ++i)
      sources = KvAddStrToArray(sources, i, kvKelGetSourceName(KvStrPtrFromArray(macros, i)));
    result = KvWriteArray(result, 1, macros);
    result = KvWriteArray(result, 2, sources);
  }
  scanLists[0].clear();
  scanLists[1].clear();
  return result;
}

int ssNumBlankCellsInRows(SSX*, const PlateInfo* sheet) {
  const PlateFormats* f = sheet ? sheet->formats : nullptr;
  if (!f) return 0;
  int count = 0;
  for (const RowColBucket* bucket : f->rows) {
    if (!bucket) continue;
    // Only the low 15 bits are the entry count; 0x8003, for instance, means 3 entries.
    const int entries = bucket->countSorted & 0x7FFF;
    for (int e = 0; e < entries; ++e) {
      const RowColFormat& row = bucket->entries[e];
      for (int i = 0; i < row.listCount; ++i)
        if (row.list[i]) ++count;
    }
  }
  return count;
}

// Entries 0 to 7 of the result are the counts in enum order, and entry 8 holds the extents. One
// sheet without a row array makes the whole result 0.
KelData ssScanCellsInfo(SSX* ctx) {
  SSDoc* doc = ctx->doc;
  enum { TOTAL, OTHER, TEXT, BLANK, FORMULA, RT_CONTRIB, RT_OTHER, NO_RT, COUNTS };
  int32_t counts[COUNTS] = {};
  int32_t realTime = 0;
  KelData extents = KvMakeArray(0);
  for (int s = 0; s < doc->nPlates; ++s) {
    const uint32_t plate = doc->sheets[s];
    zArrayHdr* rows = ArrayHdr(ctx, plate);
    if (!rows) {
      KvFreeData(extents);
      return 0;
    }
    const int blanks = ssNumBlankCellsInRows(ctx, &doc->plates[s]);
    // These blanks come from the row formats, not from cell objects. They go into the total too,
    // so that the subtraction for OTHER comes out right, but they do not widen the extent.
    counts[BLANK] += blanks;
    counts[TOTAL] += blanks;
    int32_t lastRow = -1;
    int lastCol = -1;
    for (int32_t r = 0; r < zSizeArray(ctx, plate); ++r) {
      zArrayHdr* row = ssGetRowP(ctx, s, r);
      if (!row) continue;
      int rowLast = -1;
      for (int c = 0; c < row->count; ++c) {
        const uint32_t id = ArrayIds(row)[c];
        const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
        if (!cell) continue;
        ++counts[TOTAL];
        if (CellIsFormula(ctx, cell->kind)) {
          ++counts[FORMULA];
          const auto* f = ObjType(ctx, cell->content) == SS_TYPE_FORM
                              ? static_cast<const FormObj*>(ObjPtr(ctx, cell->content))
                              : nullptr;
          // Counted per cell, so two cells sharing one formula object count twice.
          if (f && f->rtRefs != 0) ++realTime;
        } else if (CellIsText(ctx, cell->kind)) {
          ++counts[TEXT];
        } else if (cell->kind == SS_KIND_BLANK) {
          ++counts[BLANK];
          // A blank with the default attributes is counted but does not stretch the extent: with a
          // text in column 2 and such a blank in column 5, the row ends at 2; a blank with other
          // attributes would make it 5.
          if (cell->attr == ctx->defaultAttr) continue;
        }
        rowLast = c;
      }
      if (rowLast >= 0) {
        lastRow = r;
        lastCol = std::max(lastCol, rowLast);
      }
    }
    // A sheet with nothing to show keeps 0 here, so the extents stay indexed by sheet number.
    KelData entry = 0;
    if (lastRow >= 0) {
      entry = KvMakeArray(0);
      entry = KvAddIntToArray(entry, 0, lastCol);
      entry = KvAddIntToArray(entry, 1, lastRow);
      entry = KvAddIntToArray(entry, 2, s);
    }
    extents = KvWriteArray(extents, s, entry);
  }
  counts[RT_CONTRIB] = zSizeArray(ctx, doc->rtContribRegistry);
  // The rest is derived: 10 formulas, 4 of them real-time, and 3 registry entries give RT_OTHER 1
  // and NO_RT 6.
  counts[RT_OTHER] = realTime - counts[RT_CONTRIB];
  counts[NO_RT] = counts[FORMULA] - realTime;
  counts[OTHER] = counts[TOTAL] - counts[FORMULA] - counts[TEXT] - counts[BLANK];
  KelData result = KvMakeArray(0);
  for (int i = 0; i < COUNTS; ++i) result = KvAddIntToArray(result, i, counts[i]);
  return KvWriteArray(result, 8, extents);
}
