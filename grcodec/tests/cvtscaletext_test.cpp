// Text boxes scaled into a box: the frame and text scales follow, the text is laid
// out again with the font layer of the engine tests.
#include <gtest/gtest.h>

#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtxform.h"
#include "docfixture.h"
#include "fntcach.h"
#include "fontsuite.h"

namespace {

class ScaleTextTest : public DocTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  static void TearDownTestSuite() { FreeFontCache(); }
  void SetUp() override {
    DocTest::SetUp();
    ge.deviceFactor = 1000;
    ge.zoomX = ge.zoomY = 1000;
  }
};

TEST_F(ScaleTextTest, WiderBoxWiderText) {
  ThingAttr a = ge.defAttr;
  a.w[TA_FONT] = GetFontIndex(&ge, "Times");
  a.w[TA_SIZE] = 120000;
  thing* box = CvtAttrText(&ge, st, {1000, 2000}, &a, 5, "hello", 0, 0);
  ASSERT_NE(box, nullptr);
  const Extent before = box->extent;
  const int width = before.right - before.left, height = before.bottom - before.top;
  ASSERT_GT(width, 0);
  const int xScale = box->attr.w[TA_FLD_XSCALE];
  const Extent target{0, 0, 2 * (width + 1), height + 1};
  cvtScaleObject(&ge, st, box, &target, 0);
  EXPECT_NEAR(box->extent.left, before.left, 1) << "the top-left corner stays";
  EXPECT_NEAR(box->attr.w[TA_FLD_XSCALE], 2 * xScale, xScale / 50);
  EXPECT_NEAR(box->attr.w[TA_FLD_YSCALE], 10000, 200);
  EXPECT_EQ(box->attr.w[TA_SHR_ANG1], 0);
  EXPECT_NEAR(box->extent.right - box->extent.left, 2 * width, width / 10);
}

}  // namespace
