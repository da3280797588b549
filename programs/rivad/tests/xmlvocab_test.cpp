// The Dedir XML name tables: complete, each name giving its own number back, the
// names the two sides share or differ on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "xmlvocab.h"

namespace {

// Follows every name to its number, that number to a name, and that name to a number again. The
// middle name is not compared with the first, so only the numbers must agree; the set at the end
// catches a name listed twice.
template <size_t N>
void roundTrips(const XmlName (&table)[N], const char* what) {
  std::set<std::string> names;
  for (const XmlName& e : table) {
    int value = -99;
    // A failed ASSERT leaves only this helper, so the tables after this one are still tested.
    ASSERT_TRUE(XmlValueOf(table, e.name, &value)) << what << " " << e.name;
    const char* back = XmlNameOf(table, value);
    ASSERT_NE(back, nullptr) << what << " " << value;
    int again = -99;
    EXPECT_TRUE(XmlValueOf(table, back, &again) && again == value) << what << " " << e.name;
    names.insert(e.name);
  }
  EXPECT_EQ(names.size(), N) << what << ": a name twice";
}

TEST(XmlVocabulary, TablesAreCompleteAndRoundTrip) {
  EXPECT_EQ(std::size(kXmlDocType), 123u);
  EXPECT_EQ(std::size(kXmlFieldType), 29u);
  EXPECT_EQ(std::size(kXmlPaperSize), 17u);
  roundTrips(kXmlDocType, "docType");
  roundTrips(kXmlFieldType, "fieldType");
  roundTrips(kXmlPaperSize, "paperSize");
  roundTrips(kXmlHyphMethod, "hyphMethod");
  roundTrips(kXmlOddHdrFtrType, "oddHeaderType");
  roundTrips(kXmlEvenHdrFtrType, "evenHeaderType");
  roundTrips(kXmlOtherHdrFtrType, "firstHeaderType");
  roundTrips(kXmlNumFmtRead, "sectNumFmt");
  roundTrips(kXmlSectNumFmtWritten, "sectNumFmt written");
  // corvex_builder names two numbers and reads as the first.
  int app = 0;
  // Because 37 gives a name that reads back as 13, this table could not pass roundTrips and is
  // checked by hand.
  ASSERT_TRUE(XmlValueOf(kXmlAppType, "corvex_builder", &app));
  EXPECT_EQ(app, 13);
  EXPECT_STREQ(XmlNameOf(kXmlAppType, 37), "corvex_builder");
  EXPECT_STREQ(XmlNameOf(kXmlAppType, -1), "unknown");
  struct Known {
    const char* name;
    int value;
  } docs[] = {{"ASCII", 0}, {"WP_51", 5}, {"MSWORD97", 39}, {"XWD", 51}, {"WKS", 100}, {"AUDIO", 150},
              {"DIRECTORY", 160}, {"PELLUM_RIVAD", 200}, {"PELLUM_SS", 203}, {"HEX", 219}, {"PELLUM_MENUBAR", 220}};
  for (const Known& k : docs) EXPECT_STREQ(XmlNameOf(kXmlDocType, k.value), k.name) << k.value;
  // Numbers between named ones can be free: 200 and 203 have names, 202 gives nullptr, so a caller
  // must test the result before printing it.
  EXPECT_EQ(XmlNameOf(kXmlDocType, 202), nullptr);
  EXPECT_STREQ(XmlNameOf(kXmlFieldType, 27), "html_tag");
  // A dash is a real table entry here, unlike the nullptr of a number without a name.
  EXPECT_STREQ(XmlNameOf(kXmlFieldType, 18), "-");
  EXPECT_STREQ(XmlNameOf(kXmlPaperSize, 17), "Envelope_DIN");
  EXPECT_EQ(XmlNameOf(kXmlPaperSize, 18), nullptr);
  int v = 0;
  EXPECT_FALSE(XmlValueOf(kXmlFieldType, "Date", &v));  // names compare exactly
}

}  // namespace
