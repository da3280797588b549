// A picture frame whose side file is not there: every writer that takes the
// picture from it writes the document around it and names the missing file (24).
#include <cstring>

#include "prog_util.h"

namespace {

std::string point(int x, int y) {
  std::string v(8, '\0');
  memcpy(&v[0], &x, 4);
  memcpy(&v[4], &y, 4);
  return vifRecord(0x56, v);
}

TEST(MissingPictures, TheDocumentIsWrittenAndTheFileNamed) {
  std::string head = vifHead(5);
  for (int unit : {0, 2, 3, 4, 6, 7}) head += vifByte(unit, 2);
  const std::string picture = vifByte(0x52, 1) + vifByte(0x5E, 2) + point(0, 0) + point(1600, 0) + point(0, 400) +
                              vifString(0x5F, "vdimage.7") + vifByte(0x52, 0);
  const std::string stream = head + vifByte(0xD6, 1) + "Image:\r" + vifByte(0x50, 1) + vifByte(0x51, 2) + picture +
                             vifByte(0x51, 0) + vifByte(0x50, 0) + vifByte(0xD6, 1) + "After\r";
  // The Word writers take each picture from the metafile that the chain's
  // metafile step writes beside the target; run alone they find none.
  // towp5 runs at its default version (5.0) and at 5.1 (its option 51).
  const struct {
    const char* writer;
    const char* file;  // the missing file the run names
    const char* option = "";
  } cases[] = {{"tofr5", "vdimage.7"}, {"tofr", "vdimage.7"},  {"tokv4", "vdimage.7"},  {"towp6", "vdimage.7"},
               {"toil5", "vdimage.7"}, {"toil", "vdimage.7"},  {"toww6", "out001.wmf"}, {"toww2", "out001.wmf"},
               {"towp5", "vdimage.7"},  {"towp5", "vdimage.7", "51"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    ScratchDir d;
    writeFile(d.file("in.vif"), stream);
    KitRun r = runKit(c.writer, {"in.vif", "out.doc", "1", c.option}, d.path);
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_NE(r.err.find(std::string("The picture file ") + c.file +
                         " is missing: the picture's place was written without it."),
              std::string::npos)
        << r.err;
    ASSERT_TRUE(std::filesystem::exists(d.file("out.doc")));
    EXPECT_NE(readFile(d.file("out.doc")).find("After"), std::string::npos);
  }
  // The Word documents read back whole, the picture's place empty.
  for (const auto& [writer, reader] : {std::pair{"toww6", "fromww6"}, std::pair{"toww2", "fromww"}}) {
    SCOPED_TRACE(writer);
    ScratchDir d;
    writeFile(d.file("in.vif"), stream);
    ASSERT_EQ(runKit(writer, {"in.vif", "out.doc"}, d.path).status, 24);
    KitRun back = runKit(reader, {"out.doc", "back.vif"}, d.path);
    EXPECT_EQ(back.status, 0) << back.err;
    const std::string text = readFile(d.file("back.vif"));
    EXPECT_NE(text.find("Image:"), std::string::npos);
    EXPECT_NE(text.find("After"), std::string::npos);
  }
}

}  // namespace
