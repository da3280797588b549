// The links dialog's records: what the document lists of its links and objects, the
// dialog's changes applied back, links made local, and linked objects' files read
// into their buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cellput.h"
#include "doclinks.h"
#include "dumpwrite.h"
#include "entrysvc.h"
#include "isrlinks.h"
#include "names.h"
#include "objlist.h"
#include "objtable.h"
#include "sheetstore.h"
#include "ofruntime.h"
#include "refparse.h"
#include "sheetdoc.h"
#include "shared.h"
#include "tempfile.h"

namespace {

namespace fs = std::filesystem;

// Fixture for each test: a document with two sheet links into a saved source sheet, one linked
// object, one embedded object and one macro-made chart. ctx is initialised from doc, so doc must
// stay declared before it.
struct Book {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  std::string dir;
  Book() {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array rather than
    // a string literal.
    char name[] = "/tmp/ssdoclinksXXXXXX";
    dir = mkdtemp(name) ? name : "/tmp";
    // The source: Prices A1:B1 (5 6), Total C1 (11).
    SheetDoc src;
    for (int col = 0; col < 3; ++col) {
      src.ctx->curWin->openCell = Coord{0, int16_t(col), 0};
      LoadCell(src.ctx, std::to_string(col == 2 ? 11 : col + 5).c_str());
    }
    // In these initialisers the third and fifth values are the first and last column: 0 and 1 give
    // A:B, 2 and 2 give C.
    define(src.ctx, "Prices", Rng{0, 0, 0, 0, 1, 0});
    define(src.ctx, "Total", Rng{0, 0, 2, 0, 2, 0});
    // The source has to be on disk before CrtISR links to it, because the links take their values
    // from this file.
    DumpPellum(src.ctx, 5.0, (dir + "/src.ks").c_str(), 1, 80, 0);
    // Set before the links are made: they name the file just as "src.ks", and the tests expect it
    // listed under this directory.
    SSSetDocPath(ctx, (dir + "/book.ks").c_str());
    // Prices is two cells wide, so Here fills D1:E1 with 5 and 6, while There puts 11 in G1.
    const Coord a{0, 3, 0}, b{0, 6, 0};   // D1 and G1
    CrtISR(ctx, "Prices", "src.ks", "Here", 0, &a, 0);
    CrtISR(ctx, "Total", "src.ks", "There", 0, &b, 0);
    std::ofstream(dir + "/pic.kg") << "picture bytes";
    SSObj* linked = SSCreateObj(ctx, "Pic", SSOBJ_GRAPHICS, "pic.kg", 1, 0);
    linked->docType = 201;
    linked->macro = copy("ge_start_inset@");
    SSObj* embedded = SSCreateObj(ctx, "Inner", SSOBJ_GRAPHICS, nullptr, 0, 0);
    embedded->docType = 201;
    setBytes(embedded, "embedded document");
    SSObj* macroChart = SSCreateObj(ctx, "Made", SSOBJ_CHART, nullptr, 0, 0);
    macroChart->macroInitChart = 1;
  }
  ~Book() { fs::remove_all(dir); }
  static void define(SSX* c, const char* text, Rng r) {
    RRng def{};
    RngToRRng(c, &r, &def);
    RedefName(c, NameGen(c, text, 1), &def);
  }
  // Takes the bytes from the context's own heap, since objects keep the returned pointer as their
  // macro or buffer. The extra byte holds the terminator.
  char* copy(const char* text) {
    auto* p = static_cast<char*>(TaskAlloc(ctx->om.heap, std::strlen(text) + 1));
    std::strcpy(p, text);
    return p;
  }
  // bufLen leaves out the terminator: "embedded document" counts 17 bytes in an 18-byte block.
  void setBytes(SSObj* o, const char* text) {
    o->buf = reinterpret_cast<unsigned char*>(copy(text));
    o->bufLen = std::strlen(text);
  }
  std::string bytes(const SSObj* o) { return std::string(reinterpret_cast<const char*>(o->buf), o->bufLen); }
  // Gives an empty string when the link has no path. The name must exist, as its record is
  // dereferenced unchecked.
  std::string linkPath(const char* name) {
    const char* t = StrText(ctx, NamePtr(ctx, GetNameID(ctx, name))->linkPath);
    return t ? t : "";
  }
};

TEST(DocLinks, TheListHoldsLinksLinkedObjectsAndEmbeddedObjects) {
  Book b;
  ASSERT_EQ(b.ctx->doc->numLinks, 2);
  // The list has as many link entries as the document counts links.
  b.ctx->doc->numLinks = 3;
  DocLinksList list;
  ASSERT_EQ(SSGetLinks(b.ctx, 0, &list), 1);
  ASSERT_EQ(list.linkCount, 3);
  // Reading at fixed byte offsets pins the record's layout as well as its values, so moving or
  // resizing a field fails here.
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(list.links);
  EXPECT_STREQ(reinterpret_cast<const char*>(raw), (b.dir + "/src.ks").c_str());
  int32_t word;
  std::memcpy(&word, raw + 2052, 4);
  EXPECT_EQ(word, 203);
  std::memcpy(&word, raw + 2056, 4);
  EXPECT_EQ(word, 112);
  EXPECT_STREQ(reinterpret_cast<const char*>(raw + 2060), "");
  EXPECT_STREQ(reinterpret_cast<const char*>(raw + 2161), "ss_start_inset@");
  EXPECT_STREQ(reinterpret_cast<const char*>(raw + 2262), "Prices");
  EXPECT_STREQ(reinterpret_cast<const char*>(raw + 3288), "Here");
  std::memcpy(&word, raw + 4316, 4);
  EXPECT_EQ(word, 1);   // the host's value for a readable file
  EXPECT_STREQ(list.links[1].name, "There");
  EXPECT_STREQ(list.links[2].name, "Pic");
  EXPECT_EQ(list.links[2].path, b.dir + "/pic.kg");
  EXPECT_STREQ(list.links[2].source, "");
  EXPECT_STREQ(list.links[2].startMacro, "ge_start_inset@");
  EXPECT_EQ(list.links[2].docType, 201);
  // Only the embedded object is listed as an object; the macro's chart is not.
  ASSERT_EQ(list.objectCount, 1);
  // An object's record carries its name at offset 2262, where a link's record has its source.
  EXPECT_STREQ(reinterpret_cast<const char*>(list.objects) + 2262, "Inner");
  SSFreeLinksList(&list);
  // With fewer link entries than links, the later ones are left out.
  b.ctx->doc->numLinks = 1;
  // Sheet links come before linked objects, so a count of 1 keeps Here and drops There and Pic.
  ASSERT_EQ(SSGetLinks(b.ctx, 0, &list), 1);
  EXPECT_EQ(list.linkCount, 1);
  EXPECT_STREQ(list.links[0].name, "Here");
  SSFreeLinksList(&list);
}

TEST(DocLinks, TheDialogsChangesAreApplied) {
  Book b;
  DocLinksList list;
  // Without a third entry Pic would not be listed, and links[2] below would not exist.
  b.ctx->doc->numLinks = 3;
  ASSERT_EQ(SSGetLinks(b.ctx, 0, &list), 1);
  std::snprintf(list.links[0].path, sizeof list.links[0].path, "%s", "elsewhere.ks");
  std::snprintf(list.links[2].path, sizeof list.links[2].path, "%s", "other.kg");
  SSChangeLinks(b.ctx, &list);
  // Freed before the checks, so the document must hold its own copies of the new paths.
  SSFreeLinksList(&list);
  EXPECT_EQ(b.linkPath("Here"), "elsewhere.ks");
  EXPECT_EQ(b.linkPath("There"), b.dir + "/src.ks");   // every listed link takes its entry's path
  SSObj* pic = GetNamedObj(b.ctx, "Pic");
  EXPECT_STREQ(pic->path, "other.kg");
  SSObj* inner = GetNamedObj(b.ctx, "Inner");
  EXPECT_EQ(b.bytes(inner), "embedded document");   // written out and read back
}

TEST(DocLinks, LocalizedLinksKeepTheirDataWithoutProtection) {
  Book b;
  // E1, the second cell of Here, is protected while the link exists.
  const Coord in{0, 4, 0};
  ASSERT_EQ(IsProtected(b.ctx, &in), 1);
  EXPECT_EQ(SSLocalizeLinks(b.ctx, b.dir.c_str()), 0);
  EXPECT_EQ(b.ctx->doc->numLinks, 0);
  const uint32_t id = GetNameID(b.ctx, "Here");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(IsISR(b.ctx, id), 0);
  // GetCell takes the column first, whereas Coord has the row first; both mean E1, whose 6
  // outlives the link.
  EXPECT_EQ(CellPtr(b.ctx, GetCell(b.ctx, 4, 0, 0))->value, 6);
  EXPECT_EQ(IsProtected(b.ctx, &in), 0);
  SSObj* pic = GetNamedObj(b.ctx, "Pic");
  EXPECT_EQ(pic->flags[3] & OBJ_F4_LINKED, 0);
  EXPECT_EQ(pic->path, nullptr);
  EXPECT_EQ(b.bytes(pic), "picture bytes");
  EXPECT_EQ(b.bytes(GetNamedObj(b.ctx, "Inner")), "embedded document");
  DocLinksList list;
  ASSERT_EQ(SSGetLinks(b.ctx, 0, &list), 1);
  EXPECT_EQ(list.linkCount, 0);
  // Three objects less the macro's chart leaves Pic and Inner.
  EXPECT_EQ(list.objectCount, 3 - 1);   // the former linked object is embedded now
  SSFreeLinksList(&list);
}

TEST(DocLinks, ALinkedObjectsFileFillsItsBuffer) {
  Book b;
  SSObj* pic = GetNamedObj(b.ctx, "Pic");
  ASSERT_EQ(ssWriteGraphicFileToBuf(b.ctx, pic), 0);
  EXPECT_EQ(b.bytes(pic), "picture bytes");
  // A zero byte follows the contents without being counted in bufLen.
  EXPECT_EQ(pic->buf[pic->bufLen], 0);
  // Opening with trunc cuts the file to zero length while leaving it in place, which separates
  // this case from the missing file below.
  std::ofstream(b.dir + "/pic.kg", std::ios::trunc).flush();
  EXPECT_EQ(ssWriteGraphicFileToBuf(b.ctx, pic), -1);   // an empty file
  fs::remove(b.dir + "/pic.kg");
  EXPECT_EQ(ssWriteGraphicFileToBuf(b.ctx, pic), -1);
  // Both failed reads leave the earlier buffer and its length untouched.
  EXPECT_EQ(b.bytes(pic), "picture bytes");
}

}  // namespace
