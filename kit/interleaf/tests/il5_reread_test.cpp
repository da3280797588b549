// fromil5's reader run twice in one process, as the fuzz targets run it: what it
// keeps of the records it wrote (fonts, tabs, measures) belongs to the document
// it was read from, and a second document with other fonts in the same places of
// the font list gets its own.
#include <gtest/gtest.h>

#include "il5.h"
#include "kit_test_util.h"

namespace {

// The stream the reader writes for the document, read in this process.
std::string readHere(const std::string& doc) {
  ScratchDir d;
  const std::string in = d.file("in.doc"), out = d.file("out.vif");
  writeFile(in, doc);
  VdResetState();
  Display = 0;
  Done = 0;
  TransType = 'I';
  InFileName = in.c_str();
  OutFileName = out.c_str();
  EXPECT_EQ(InitIn(), 0);
  EXPECT_EQ(InitOut(), 0);
  EXPECT_EQ(Iil5ReadInput(), 0);
  EndOut();
  InFileName = OutFileName = nullptr;
  return readFile(out);
}

std::string withFont(const std::string& family) {
  return "<!OPS, Version = 8.0>\n<!Fonts, F5 = " + family +
         " 10>\n<!End Declarations>\nPlain <F5>changed<F0> plain\n\n";
}

TEST(Fromil5Reread, SecondDocumentNamesItsOwnFonts) {
  const std::string first = readHere(withFont("Helvetica"));
  EXPECT_NE(first.find("Helvetica"), std::string::npos);
  const std::string second = readHere(withFont("Courier"));
  EXPECT_NE(second.find("Courier"), std::string::npos);
  EXPECT_EQ(second.find("Helvetica"), std::string::npos);
}

}  // namespace
