// Text boxes laid out again: a narrower line-width limit wraps the words onto more
// lines, an unlimited one takes them back onto one.
#include <gtest/gtest.h>

#include "chartfixture.h"
#include "chartthings.h"
#include "getextedit.h"

namespace {

class Remeasure : public ChartDoc {};

TEST_F(Remeasure, TheLimitDecidesTheLines) {
  thing* box = chartthings::textBox(ge, "one two three four five six", ge->curAttr, chartthings::kUnwrapped);
  ASSERT_NE(box, nullptr);
  auto lines = [](const thing* t) { return static_cast<const TextboxData*>(t->data)->childCount; };
  auto height = [](const thing* t) { return t->extent.bottom - t->extent.top; };
  const int oneLine = height(box);
  const int width = box->extent.right - box->extent.left;
  tRemeasureTextbox(ge, 0, 0, 0, width / 3, box);
  EXPECT_EQ(static_cast<const TextboxData*>(box->data)->fieldWidth, width / 3);
  EXPECT_GT(height(box), oneLine);
  EXPECT_LT(box->extent.right - box->extent.left, width);
  tRemeasureTextbox(ge, 0, 0, 0, chartthings::kUnwrapped, box);
  EXPECT_EQ(height(box), oneLine);
  EXPECT_GE(lines(box), 1);
  // Only text boxes are laid out.
  tRemeasureTextbox(ge, 0, 0, 0, 10, nullptr);
  disposeThing(ge, box, 1);
}

}  // namespace
