// towmf's side files embedded in a Word 6 document as the Word writers embed them
// (descriptor and metafile as one picture) and read back by fromww6's picture
// reader: the shapes come back as graphic objects of the kit's stream.
#include <gtest/gtest.h>

#include "prog_util.h"
#include "wmfwalk.h"
#include "wwrun.h"

namespace {

TEST(TowmfRoundTrip, Word6PictureReaderReadsTheSideFiles) {
  ScratchDir d;
  VifStream v;
  v.frame(4000, 2000).b(0x54, 17).i(0x5A, 10);
  v.object().pt(500, 500).pt(3000, 500).pt(3000, 1500).endObject();
  v.object().b(0x5C, 2).b(0x5D, 1).pt(100, 100).pt(900, 100).pt(100, 600).endObject();
  v.str(0x11, "Helvetica").i(0x12, 1200).b(0x53, 1).pt(200, 1800).b(0x53, 2).text("label").b(0x53, 0);
  writeFile(d.file("in.vif"), v.endFrame().s);
  KitRun r = runKit("towmf", {"in.vif", "out.doc"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string side = readFile(d.file("out001.wmf"));
  ASSERT_EQ(walkWmf(side).error, "");
  wwb::Doc doc;
  doc.para();
  doc.text("before ");
  doc.picture(side);
  doc.text(" after");
  doc.end();
  Result back = listing(doc.build());
  ASSERT_EQ(back.status, 0) << back.err;
  // the polyline's three points, the ellipse as a smooth closed curve and the text
  EXPECT_TRUE(inOrder(back.listing, {"{FRAMETYP", "{GROBJECT = #1}", "{GRPOINT", "{GRPOINT", "{GRPOINT",
                                     "{GROBJECT = #0}", "{LINEPROP = #2}", "{GRCLOSED = #1}", "label",
                                     "{FRAMETYP = #0}", "after"}));
}

}  // namespace
