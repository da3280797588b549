// A document read from its text for the layout tests, with the suite's fonts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
  // The last section's settings replace the letter page with 1-inch margins;
  // afterFlow (headers, footers, notes) follows the flow.
  void readFlow(const std::string& flow, const std::string& styles = "", const std::string& lastSection = "",
                const std::string& afterFlow = "");
  // One letter page whose flow rect holds one urect of the width and height, from
  // the first bead of the flow, formatted; its end state in *status.
  FmURect* layOut(int width, int height = 100000000, int* status = nullptr);
  // The first line of the flow read and laid out in a urect of the width, for
  // gobs put in by hand.
  FmLine* firstLineOf(const std::string& flow, int width);
  // The texts of the urect's lines, one per line, each gob's text joined.
  std::vector<std::string> lineTexts(const FmURect* u) const;
  void tabsFor(char marker, char c = '\t');
  // What fn writes to the dump stream with wp as the dump instance.
  static std::string dumped(WPX* wp, const std::function<void()>& fn);
};

// A paragraph statement of the text in the given attributes.
std::string para(const std::string& text, const std::string& attrs = "");
