// Graphics documents made by the suite's graphics document writer from objects
// built here, embedded in a Dedir document and converted by fromkv4: every kind
// of drawing object and an image with LZW rows reach the stream as graphic
// objects with their points relative to the frame.
#include <algorithm>

#include "fromkv4_listing.h"

std::string KgWriterDocument(std::vector<uint8_t>* rows);

namespace {

std::string embedded(const std::string& kg) {
  return std::string("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n") +
         "<style \"Normal\" size:10 face:\"Times\" justifyLeft>\n<start_flow>\n<S_F docType:201 appType:2>\n"
         "<T \"local_inset \\\"kg\\\"\">\n<FV>\n<picture \"kg\" width:4000 height:3000>\n<E_F>\n<P \"Normal\">\n"
         "<section pageWidth:8500 pageHeight:11000>\n<end_flow>\n<object \"kg\" docType:201 appType:2>\n"
         "<start_data Corvex>\n" + kg + "<end_data>\n<end_document>\n*END RIVAD\n";
}

std::vector<std::string> only(const Listing& l, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& s : l.lines)
    if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
  return out;
}

TEST(Fromkv4KgDocs, ObjectsOfTheWriterBecomeGraphicObjects) {
  std::vector<uint8_t> rows;
  const std::string kg = KgWriterDocument(&rows);
  // The writer gives its image a position and no points; an image without points
  // is left out, so the points of its box are added to the writer's text.
  const std::string imageAt = ".IMG AT (1000,2000)\n";
  size_t at = kg.find(imageAt);
  ASSERT_NE(at, std::string::npos) << kg;
  ScratchDir bare;
  Listing without = convertIn(bare, embedded(kg));
  EXPECT_EQ(without.status, 0);
  EXPECT_FALSE(has(without, "{FRAMPROP = #2}"));
  std::string boxed = kg;
  boxed.insert(at + imageAt.size(), " PNTS (0,0)(640,0)(640,160)(0,160)(0,0)\n");
  ScratchDir d;
  Listing l = convertIn(d, embedded(boxed));
  ASSERT_EQ(l.status, 0) << l.err << kg;
  // The rectangle at the drawing's smallest position: its corner 10 into the frame.
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"kg\"}", "{GRSIZE   = X:4020, Y:3020}", "{GROBJECT = #1}",
                          "{GRCLOSED = #1}", "{GRPOINT  = X:10, Y:10}", "{GRPOINT  = X:2010, Y:10}",
                          "{GRPOINT  = X:2010, Y:510}", "{GROBJECT = #0}", "{GRCLOSED = #0}",
                          "{GRPOINT  = X:20, Y:30}", "{GRPOINT  = X:510, Y:610}"}))
      << kg;
  std::vector<std::string> closed = only(l, "{GRCLOSED");
  for (const char* kind : {"{GRCLOSED = #7}", "{GRCLOSED = #4}", "{GRCLOSED = #3}"})
    EXPECT_NE(std::find(closed.begin(), closed.end(), kind), closed.end()) << kind << "\n" << kg;
  EXPECT_TRUE(inOrder(l, {"{FRAMPROP = #2}", "{GRSIZE   = X:64, Y:16}", "{GRSIZE   = X:8, Y:1024}",
                          "{GRFILE   = \"vdimage.1\"}", "{FRAMETYP = #0}"}))
      << kg;
  // The side file holds the rows (the default map's first and third entries are
  // white, so 8-bit values come one lower, 0 as 1).
  std::string ras = readFile(d.file("vdimage.1"));
  ASSERT_EQ(ras.size(), 32u + 768u + rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    uint8_t want = rows[i] ? uint8_t(rows[i] - 1) : 1;
    if (uint8_t(ras[800 + i]) != want) {
      ADD_FAILURE() << "pixel " << i;
      break;
    }
  }
}

}  // namespace
