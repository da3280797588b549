// Page-based cross references: the top or bottom of their page among their
// options, and the source's text they show there, as the layout asks for it.
#include "wpxref.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpfind.h"
#include "wpnav.h"
#include "wpput.h"
#include "xlt.h"

int WpXRefFieldIsPageBased(WPX* wp, int bead) {
  if (bead < 1 || bead >= wp->numBeads || WpClassOf(wp, bead) != ED_FIELD_START) return 0;
  auto* f = WpBead<EdFieldStartBead>(wp, bead);
  const char* data = reinterpret_cast<const char*>(EdBeadData(f));
  // Starts at 2 because argument 1 is the source's name, which may itself read like an option.
  for (int i = 2; i < f->numArgs && i < ED_MAX_FIELD_ARGS; ++i) {
    const int off = f->argOffsets[i];
    // An offset outside the bead's data is passed over, so the comparison never starts beyond the
    // buffer.
    if (off < 0 || off >= f->bufLen) continue;
    if (std::strcmp(data + off, "-pageTop") == 0 || std::strcmp(data + off, "-pageBottom") == 0) return 1;
  }
  return 0;
}

namespace {

bool isArg(const EdFieldStartBead* f, int k, const char* tag) {
  const char* a = EdFieldArg(f, k);
  return a && std::strcmp(a, tag) == 0;
}

// One run of text in face 1.
void oneRun(WPX* wp, const char* text, int* count, char*** texts, int** faces) {
  *count = 1;
  *texts = static_cast<char**>(TaskAlloc(wp->task, sizeof(char*)));
  const size_t n = std::strlen(text);
  (*texts)[0] = static_cast<char*>(TaskAlloc(wp->task, n + 1));
  std::memcpy((*texts)[0], text, n + 1);
  *faces = static_cast<int*>(TaskAlloc(wp->task, sizeof(int)));
  (*faces)[0] = 1;
}

}  // namespace

// Settles the starting place and direction from the options, finds the source, then cuts its value
// into runs by face. The count is at least 1, even for an empty value.
int WpEvalPageXRefField(WPX* wp, int fieldStart, WpLoc pageStart, WpLoc pageEnd, int* count, char*** texts,
                        int** faces) {
  const auto* f = WpBead<EdFieldStartBead>(wp, fieldStart);
  int direction = 2;
  WpLoc from = pageStart;
  // Later options override earlier ones; with neither "-next" nor "-prev" the direction stays 2.
  for (int k = 2; k < f->numArgs; ++k) {
    if (isArg(f, k, "-pageTop")) from = pageStart;
    // The page end is exclusive: at offset 0 nothing of that bead is on the page, so {40, 0}
    // starts from {39, 0}, while {40, 7} is kept.
    if (isArg(f, k, "-pageBottom")) from = pageEnd.offset > 0 ? pageEnd : WpLoc{pageEnd.bead - 1, 0};
    if (isArg(f, k, "-next")) direction = 0;
    if (isArg(f, k, "-prev")) direction = 1;
  }
  const char* name = f->numArgs > 1 ? EdFieldArg(f, 1) : nullptr;
  // A source standing at the page's top or bottom belongs to that page; the search
  // passes over the bead it starts from.
  int source = 0;
  if (name && from.bead > 0 && from.bead < wp->numBeads && WpClassOf(wp, from.bead) == ED_FIELD_START) {
    const auto* at = WpBead<EdFieldStartBead>(wp, from.bead);
    if (at->fieldType == 11 && at->numArgs > 1 && std::strcmp(EdFieldArg(at, 1), name) == 0) source = from.bead;
  }
  // Runs only if the starting bead is not itself a matching source.
  if (!source && name && from.bead > 0) source = WpFindXrefSource(wp, from.bead, name, direction, false);
  if (!source) {
    oneRun(wp, XLT2("Bad field value", "???"), count, texts, faces);
    return fieldStart;
  }
  // The value lies between the field's split and its end; a split at 12 with the end at 13
  // encloses nothing and counts as empty.
  const int split = EdSearchForFieldSplit(wp, source), end = EdSearchForFieldEnd(wp, source);
  std::string codes;
  const std::string text =
      end > split + 1 ? WpGetRawTextFaceArray(wp, {{split + 1, 0}, {end, 0}}, true, false, false, &codes) : "";
  if (text.empty()) {
    oneRun(wp, "", count, texts, faces);
    return fieldStart;
  }
  // Runs of one face code each.
  std::vector<std::pair<size_t, size_t>> runs;
  // A new run starts where the face code changes: "abcd" with codes 1, 1, 3, 3 gives runs (0, 2)
  // and (2, 2). Bytes beyond the end of the codes count as face 1.
  for (size_t i = 0; i < text.size(); ++i)
    if (i == 0 || (i < codes.size() ? codes[i] : 1) != (i - 1 < codes.size() ? codes[i - 1] : 1))
      runs.push_back({i, 1});
    else
      ++runs.back().second;
  *count = int(runs.size());
  *texts = static_cast<char**>(TaskAlloc(wp->task, runs.size() * sizeof(char*)));
  *faces = static_cast<int*>(TaskAlloc(wp->task, runs.size() * sizeof(int)));
  for (size_t r = 0; r < runs.size(); ++r) {
    auto [at, n] = runs[r];
    (*texts)[r] = static_cast<char*>(TaskAlloc(wp->task, n + 1));
    // The run's bytes carry no closing zero of their own, hence the extra byte allocated and set
    // after the copy.
    std::memcpy((*texts)[r], text.data() + at, n);
    (*texts)[r][n] = 0;
    (*faces)[r] = at < codes.size() ? int(uint8_t(codes[at])) : 1;
  }
  return source;
}
