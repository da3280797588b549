// A stand-alone converted document with its first page, set up the way a filter
// sets one up, and released the way a stand-alone program releases it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cvtfixture.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "kgwrite.h"
#include "mlread.h"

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
  // The document written to memory from the default attributes.
  std::string writeDocument() {
    cvtInitAttrs(&ge, &st->curAttrs);
    gfree(&ge, st->outStart);
    st->outStart = nullptr;
    uint8_t* buffer = nullptr;
    int length = -1;
    EXPECT_EQ(grWrite(&ge, st, &buffer, &length), 0);
    st->outStart = buffer;  // released with the fixture
    return std::string(reinterpret_cast<const char*>(buffer), size_t(length > 0 ? length : 0));
  }
  // Releases the document and reads text into a fresh one; the reader's result, its
  // diagnostics in errors.
  int readFresh(const std::string& text, std::string& errors) {
    DocTest::TearDown();
    CvtTest::SetUp();
    return readDocument(text, errors);
  }
  // A state as fresh as the first writer's, with its compression and encoding.
  void freshWriter(int compression, int encoding) {
    mlCleanupCvt(&ge, st);
    mlInit(&ge, st);
    st->fileName = nullptr;
    st->compression = compression;
    st->encoding = encoding;
  }
  // A picture of width x height at the depth and resolution, at (x, y) of the page.
  thing* newPicture(int width, int height, int depth, int resolution, int x, int y) {
    st->imgWidth = width;
    st->imgHeight = height;
    st->imgDepth = depth;
    st->xRes = st->yRes = resolution;
    return CvtImage(&ge, st, x, y);
  }
  GroupData* paint() { return static_cast<GroupData*>(ge.paintList->data); }
  thing* member(int i) { return paint()->members[i]; }
  int count() { return paint()->count; }
  Point o() const { return {ge.pageOriginX, ge.pageOriginY}; }
};
