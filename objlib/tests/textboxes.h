// The fixture of the tests that lay text boxes out with the real engine: the test
// font layer started once, and a one-page document at zoom 1000 whose paint list
// owns the boxes put into it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "fontsuite.h"
#include "gedoc.h"

class TextBoxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  static void TearDownTestSuite() { FreeFontCache(); }
  void SetUp() override {
    ge_.deviceFactor = 1000;
    ge_.zoomX = ge_.zoomY = 1000;
    colormapInit(&ge_);
    page_.group.kind = GROUP;
    makeData(&ge_, &page_.group, GROUP);
    ge_.pages = &page_;
    ge_.pageCount = 1;
    ge_.paintList = &page_.group;
    times_ = GetFontIndex(&ge_, "Times");
  }
  void TearDown() override {
    auto* g = static_cast<GroupData*>(page_.group.data);
    for (int i = 0; i < g->count; i++) disposeThing(&ge_, g->members[i], 1);
    gfree(&ge_, g->members);
    gfree(&ge_, g);
    for (int i = 0; i < ge_.fontCount; i++) gfree(&ge_, ge_.fonts[i]);
    gfree(&ge_, ge_.fonts);
    setUndo(&ge_, 0, 0);
    gfree(&ge_, ge_.undoNodes);
    for (int i = 0; i < ge_.cmapCount; i++) freeCmap(&ge_, &ge_.cmaps[i]);
    gfree(&ge_, ge_.cmaps);
  }
  ThingAttr timesAt(int size) {
    ThingAttr a{};
    a.w[TA_FONT] = times_;
    a.w[TA_SIZE] = size;
    a.w[TA_FILL_FG] = 1;  // black
    a.w[TA_FILL_PAT] = 1;
    return a;
  }
  // A box made as the document readers make one, at (1000, 2000).
  thing* fromString(const std::string& s, const ThingAttr& a, int noPaintList = 1) {
    CvtState st{};
    st.textScale = st.vertFieldScale = 1;
    return CvtCreateTextObject(&ge_, &st, {1000, 2000}, &a, int(s.size()), s.c_str(), noPaintList, 0);
  }

  GE ge_{};
  Page page_{};
  int times_ = 0;
};
