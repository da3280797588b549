// A stand-alone converted document with its first page, set up the way a filter
// sets one up, and released the way a stand-alone program releases it.
#pragma once

#include <gtest/gtest.h>

#include "cvtfixture.h"
#include "cvtpage.h"
#include "cvtprim.h"

class DocTest : public CvtTest {
 protected:
  void SetUp() override {
    CvtTest::SetUp();
    ResetGEstate(&ge);
    ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
  }
  void TearDown() override {
    mlFreeDocument(&ge);
    CvtTest::TearDown();
  }
  GroupData* paint() { return static_cast<GroupData*>(ge.paintList->data); }
  thing* member(int i) { return paint()->members[i]; }
  int count() { return paint()->count; }
  Point o() const { return {ge.pageOriginX, ge.pageOriginY}; }
};
