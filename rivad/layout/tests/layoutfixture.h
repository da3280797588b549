// A document read from its text for the layout tests, with the suite's fonts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fmtypes.h"
#include "wpdoc.h"
#include "wpread.h"

class LayoutTest : public ::testing::Test {
protected:
  WPX* wp = nullptr;
  WpReadInfo info;

  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  // Reads a document whose flow is the given statements.
  void readFlow(const std::string& flow, const std::string& styles = "");
};
