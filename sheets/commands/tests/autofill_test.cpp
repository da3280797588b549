// Auto-fill: number and name series, repeated texts and formulas, empty source cells,
// the shrink of a range, and each command undone as one step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autofill.h"
#include "cellput.h"
#include "dumpbody.h"
#include "evalsheet.h"
#include "undo.h"

namespace {

// A cell as text: a number by %g, a text as it stands, "." for no cell.
std::string shown(EvalSheet& s, const std::string& a1) {
  const CellObj* c = s.cell(a1.c_str());
  if (!c) return ".";
  if (c->kind == SS_KIND_TEXT) return s.text(a1.c_str());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", c->value);
  return buf;
}

TEST(AutoFill, SeriesAndRepeats) {
  const struct {
    std::vector<const char*> source;   // typed into A1, A2, ... (or A1, B1, ... across)
    bool across;
    int total;                          // cells of the destination
    const char* want;                   // the cells after the source
  } kCases[] = {
      {{"1", "3"}, false, 5, "5 7 9"},
      {{"1"}, false, 4, "1 1 1"},
      {{"Mon", "Wed"}, false, 5, "Fri Sun Tue"},
      {{"Mon"}, false, 3, "Mon Mon"},
      {{"Saturday", "Sunday"}, false, 3, "Monday"},
      {{"Apr", "May"}, false, 4, "Jun Jul"},
      {{"May"}, false, 3, "May May"},
      {{"March", "May"}, false, 4, "July September"},
      {{" dec ", "jan"}, false, 4, "Feb Mar"},   // blanks and case do not matter
      {{"1", "2", "a", "b"}, true, 12, "3 4 a b 5 6 a b"},
      {{"5", nullptr, "x"}, false, 9, "5 . x 5 . x"},   // an empty source cell removes its targets
  };
  for (const auto& c : kCases) {
    EvalSheet s;
    auto name = [&](int i) {
      return c.across ? std::string(1, char('A' + i)) + "1" : std::string(1, 'A').append(std::to_string(i + 1));
    };
    const int n = int(c.source.size());
    for (int i = 0; i < n; ++i)
      if (c.source[i]) s.put(name(i).c_str(), c.source[i]);
    for (int i = n; i < c.total; ++i) s.put(name(i).c_str(), "99");   // overwritten or removed
    const Rng src = c.across ? Rng{0, 0, 0, 0, int16_t(n - 1), 0} : Rng{0, n - 1, 0, 0, 0, 0};
    const Rng dst = c.across ? Rng{0, 0, 0, 0, int16_t(c.total - 1), 0} : Rng{0, c.total - 1, 0, 0, 0, 0};
    SSDoRangeAutoFill(s.ctx, &src, &dst);
    std::string got;
    for (int i = n; i < c.total; ++i) got.append(got.empty() ? "" : " ").append(shown(s, name(i)));
    EXPECT_EQ(got, c.want) << c.source[0];
  }
}

TEST(AutoFill, FormulasFollowTheirRowsAndFormatsCome) {
  EvalSheet s;
  for (int r = 1; r <= 3; ++r) s.put(std::string(1, 'A').append(std::to_string(r)).c_str(), std::to_string(r * 10).c_str());
  s.put("B1", "=A1+1");
  s.put("C1", "7");
  CellPtr(s.ctx, s.id("C1"))->attr = 5;
  const Rng src{0, 0, 1, 0, 2, 0}, dst{0, 2, 1, 0, 2, 0};
  SSDoRangeAutoFill(s.ctx, &src, &dst);
  s.recalc();
  for (int r = 2; r <= 3; ++r) {
    const std::string b = std::string(1, 'B').append(std::to_string(r));
    char text[200];
    getEntryString(s.ctx, s.id(b.c_str()), text, sizeof text);
    EXPECT_EQ(std::string(text), "=A" + std::to_string(r) + "+1");
    EXPECT_EQ(s.num(b.c_str()), r * 10 + 1);
    EXPECT_EQ(s.cell(std::string(1, 'C').append(std::to_string(r)).c_str())->attr, 5);
  }
}

TEST(AutoFill, EachCommandIsOneUndoStep) {
  for (bool shrink : {false, true}) {
    EvalSheet s;
    for (int r = 1; r <= 5; ++r) s.put(std::string(1, 'A').append(std::to_string(r)).c_str(), std::to_string(r).c_str());
    s.put("B1", "Jan");
    const std::string before = dumpBody(s.ctx);
    const Rng five{0, 4, 0, 0, 1, 0}, three{0, 2, 0, 0, 1, 0}, eight{0, 7, 0, 0, 1, 0};
    if (shrink) SSDoRangeAutoFill(s.ctx, &five, &three);
    else SSDoRangeAutoFill(s.ctx, &five, &eight);
    EXPECT_EQ(s.ctx->doc->undoState, shrink ? 32 : 5);
    if (shrink) {
      EXPECT_EQ(shown(s, "A3"), "3");
      EXPECT_EQ(shown(s, "A4"), ".");
      EXPECT_EQ(shown(s, "A5"), ".");
    } else {
      EXPECT_EQ(shown(s, "A8"), "8");
      EXPECT_EQ(shown(s, "B6"), "Jan");   // a group of one name does not move on
    }
    ASSERT_NE(dumpBody(s.ctx), before);
    EXPECT_EQ(Undo(s.ctx), 0);
    EXPECT_EQ(dumpBody(s.ctx), before) << shrink;
  }
}

}  // namespace
