// A conversion state that reads graphics text document tokens from memory; the
// token values and pending comment lines are released after each test.
#pragma once

#include "cvtfixture.h"
#include "mlintok.h"

class TokFixture : public CvtTest {
 protected:
  void SetUp() override {
    CvtTest::SetUp();
    InitTokens();
  }
  void TearDown() override {
    cvtClearTokVals(&ge, st);
    for (int i = 0; i < st->commentCount; i++) gfree(&ge, st->comments[i]);
    gfree(&ge, st->comments);
    CvtTest::TearDown();
  }
};
