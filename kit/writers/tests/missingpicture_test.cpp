// A picture frame whose raster side file is not there: every writer writes the
// document around it and names the missing file (24).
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
  for (const char* writer : {"tofr5", "tokv4", "towp6"}) {
    SCOPED_TRACE(writer);
    ScratchDir d;
    writeFile(d.file("in.vif"), stream);
    KitRun r = runKit(writer, {"in.vif", "out.doc"}, d.path);
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_NE(r.err.find("The picture file vdimage.7 is missing: the picture's place was written without it."),
              std::string::npos)
        << r.err;
    ASSERT_TRUE(std::filesystem::exists(d.file("out.doc")));
    EXPECT_NE(readFile(d.file("out.doc")).find("After"), std::string::npos);
  }
}

}  // namespace
