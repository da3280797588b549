// Named fills and gradients: deleting with the references fixed, names of entries
// taken from another graphic, made gradient names, and the tables through the codec.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gecodecdoc.h"
#include "gedoc.h"
#include "gefills.h"
#include "geshell.h"
#include "kgwrite.h"
#include "mlread.h"

namespace {

// The vectors own the pixels and fill only points into them: fill.rows at the row table, its
// entries at bytes. Copying a Pattern would leave the copy's fill pointing at the first one's
// buffers, so each is used where it is made. The name is borrowed too and must outlive it.
struct Pattern {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t*> rows;
  GeNamedFill fill{};
  // A row takes two bytes whatever the side, enough for 16 one-bit pixels. Members not set here,
  // such as the option, stay 0 from the braces on fill.
  Pattern(const char* name, int side, uint8_t ink) : bytes(size_t(side) * 2, ink), rows(size_t(side)) {
    // The row addresses hold because bytes has its full size by now; growing it later could move
    // the pixels away from them.
    for (int r = 0; r < side; r++) rows[size_t(r)] = &bytes[size_t(r) * 2];
    fill.name = const_cast<char*>(name);
    fill.width = fill.height = side;
    fill.rows = rows.data();
  }
};

class FillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(0, 1, 1);
    reInitGe(ge);
  }
  void TearDown() override { grFreeGraphic(ge); }
  void addFills(const std::vector<std::string>& names, int side = 8) {
    for (const std::string& n : names) {
      // This Pattern dies at the end of each pass, so the table can work only with its own copy of
      // the name and pixels.
      Pattern p(n.c_str(), side, 0x55);
      appendFillCopy(ge, &p.fill, nullptr, false);
    }
  }
  // Makes a 100 by 100 rectangle through the converter, then overwrites its fill and line
  // references. Kind 1 refers to the fill table, 6 to the gradient table, and 0 with index 0
  // stands for no reference; indexes count from 0.
  thing* addRect(int fillKind, int fill, int lineKind, int line) {
    CvtState st;
    mlInit(ge, &st);
    CvtRect(ge, &st, 0, 0, 100, 100);
    // The part is taken out of the state before the state is cleaned up.
    thing* t = st.curPart;
    mlCleanupCvt(ge, &st);
    t->attr.w[TA_FILL_TYPE] = fillKind;
    t->attr.w[TA_FILL_PAT] = fill;
    t->attr.w[TA_LINE_TYPE] = lineKind;
    t->attr.w[TA_LINE_PAT] = line;
    return t;
  }
  // Names come out in table order, so one comparison checks the names, their count and their
  // indexes.
  std::vector<std::string> fillNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < ge->fillCount; i++) out.emplace_back(ge->fills[i].name);
    return out;
  }
  GE* ge = nullptr;
};

TEST_F(FillsTest, DeletingFillTwoOfFiveFixesThingsBackgroundsAndDefaults) {
  addFills({"A", "B", "C", "D", "E"});
  thing* refs[5];
  // Rectangle i fills with i and draws its line with 4 - i. Rectangle 2 thus refers to the doomed
  // entry twice, and the others have one reference below it and one above.
  for (int i = 0; i < 5; i++) refs[i] = addRect(1, i, 1, 4 - i);
  thing* gradient = addRect(6, 2, 6, 3);  // gradients keep their indexes
  // Index 3 lies above the deleted entry, so the background must follow D down to 2.
  ge->pages[0].backgroundWords[0] = 3;
  ge->pages[0].backgroundWords[1] = 1;
  // The default fill refers to the deleted entry itself and must lose its kind, while the current
  // line refers to entry 4 and must move to 3.
  ge->defAttr.w[TA_FILL_TYPE] = 1;
  ge->defAttr.w[TA_FILL_PAT] = 2;
  ge->curAttr.w[TA_LINE_TYPE] = 1;
  ge->curAttr.w[TA_LINE_PAT] = 4;
  delete_fill(ge, 2);
  EXPECT_EQ(fillNames(), (std::vector<std::string>{"A", "B", "D", "E"}));
  struct Want {
    int fillKind, fill, lineKind, line;
  } const want[5] = {{1, 0, 1, 3}, {1, 1, 1, 2}, {0, 0, 0, 0}, {1, 2, 1, 1}, {1, 3, 1, 0}};
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(refs[i]->attr.w[TA_FILL_TYPE], want[i].fillKind);
    EXPECT_EQ(refs[i]->attr.w[TA_FILL_PAT], want[i].fill);
    EXPECT_EQ(refs[i]->attr.w[TA_LINE_TYPE], want[i].lineKind);
    EXPECT_EQ(refs[i]->attr.w[TA_LINE_PAT], want[i].line);
  }
  EXPECT_EQ(gradient->attr.w[TA_FILL_PAT], 2);
  EXPECT_EQ(gradient->attr.w[TA_LINE_PAT], 3);
  EXPECT_EQ(ge->pages[0].backgroundWords[0], 2);
  EXPECT_EQ(ge->defAttr.w[TA_FILL_TYPE], 0);
  EXPECT_EQ(ge->curAttr.w[TA_LINE_PAT], 3);
  EXPECT_EQ(ge->undoKind, 29);
  // Four entries are left, so 4 is the first index past the end.
  delete_fill(ge, 4);
  delete_fill(ge, -1);
  EXPECT_EQ(ge->fillCount, 4) << "an index out of range deletes nothing";
}

TEST_F(FillsTest, EntriesFromAnotherGraphicMatchOrTakeAFreeName) {
  // Seven entries put the first new one at index 7, the number expected in its made name.
  addFills({"Dots", "B", "C", "D", "E", "F", "G"});
  Pattern same("Dots", 8, 0x11), bigger("Dots", 16, 0x22), other("Lines", 8, 0);
  EXPECT_EQ(getUDFill(ge, &same.fill, nullptr), 0) << "size and kind agree: pixels not compared";
  // The name is taken by a fill of another size, so a new entry is made and named from the old
  // name and its own index in three digits: Dots007.
  EXPECT_EQ(getUDFill(ge, &bigger.fill, nullptr), 7);
  Pattern optioned("Dots", 8, 0x11);
  optioned.fill.option = 1;
  EXPECT_EQ(getUDFill(ge, &optioned.fill, nullptr), 8) << "another option is another fill";
  EXPECT_EQ(ge->fills[8].option, 1);
  // Entry 8 gives way to a fill called Dots009, the very name that the next Dots, at index 9,
  // would be given.
  delete_fill(ge, 8);
  addFills({"Dots009"});
  Pattern third("Dots", 4, 0);
  // Dots009 is taken, so a plus sign is added to it: Dots009+.
  EXPECT_EQ(getUDFill(ge, &third.fill, nullptr), 9);
  EXPECT_EQ(getUDFill(ge, &other.fill, nullptr), 10);
  EXPECT_EQ(fillNames(), (std::vector<std::string>{"Dots", "B", "C", "D", "E", "F", "G", "Dots007", "Dots009",
                                                   "Dots009+", "Lines"}));
  EXPECT_EQ(ge->fills[7].rows[3][1], 0x22) << "the pixels are copied";

  setGradientInfo(ge, "Lines", 0, 1, 2, 3);
  // The fill table has held "Lines" since index 10, and gradient 0 has the same name with other
  // values, so neither can serve as a match.
  GeGradient clash{1, {4, 5, 6}, const_cast<char*>("Lines")};
  EXPECT_EQ(getUDGrad(ge, &clash), 1);
  EXPECT_EQ(getNameFromGradList(ge, 1), "Lines001") << "a fill has the name too";
  EXPECT_EQ(getUDGrad(ge, &clash), 2) << "the copy is named differently, so it does not match";
}

TEST_F(FillsTest, MadeGradientNamesRaiseEachDigitPerRetry) {
  // Five gradients take indexes 0 to 4, and the last already has the name that a made one at index
  // 5 would get.
  for (const char* n : {"a", "b", "c", "d", "grad005"}) setGradientInfo(ge, n, 0, 0, 0, 0);
  // An empty name asks for a made one. It starts as grad005 from the index; that is taken, and
  // raising each digit by one gives grad116.
  EXPECT_EQ(setGradientInfo(ge, "", 1, 10, 20, 30), 1);
  EXPECT_EQ(getNameFromGradList(ge, 5), "grad116");
  addFills({"grad006"});
  // Index 6 starts at grad006, now a fill, and so becomes grad117.
  setGradientInfo(ge, "", 0, 0, 0, 0);
  EXPECT_EQ(getNameFromGradList(ge, 6), "grad117") << "a fill's name is skipped too";
  // The answer is 1 here as for a new entry, so only the count tells the two apart.
  EXPECT_EQ(setGradientInfo(ge, "a", 3, 0, 0, 0), 1);
  EXPECT_EQ(ge->gradCount, 7) << "a taken name makes nothing";
  EXPECT_EQ(rename_gradient(ge, 0, "grad006"), 0) << "a fill's name";
  EXPECT_EQ(rename_gradient(ge, 0, "b"), 0) << "a gradient's name";
  int index = 0;
  // A -1 leaves its value alone: the second stays 0 while 7 and 9 are stored. The entry changed is
  // the one that index names, 0.
  modifyGradientInfo(ge, "z", -1, 7, -1, 9, &index);
  EXPECT_EQ(getNameFromGradList(ge, 0), "z");
  EXPECT_EQ(ge->grads[0].values[0], 7);
  EXPECT_EQ(ge->grads[0].values[1], 0);
  EXPECT_EQ(ge->grads[0].values[2], 9);
  rename_fill(ge, 0, "a");
  EXPECT_EQ(fillNames()[0], "a") << "gradients do not block a fill's name";
  rename_fill(ge, 0, "a");
  char name[4];
  getNameFromFillList(ge, name, sizeof name, 1, 0);
  EXPECT_STREQ(name, "a");
  // Kind 6 means a gradient, so the fill lookup gives an empty string although gradient 0 exists.
  getNameFromFillList(ge, name, sizeof name, 6, 0);
  EXPECT_STREQ(name, "");
}

TEST_F(FillsTest, TheTablesGoThroughTheCodecAndLoadIntoAnotherGraphic) {
  addFills({"Dots", "Bricks"});
  setGradientInfo(ge, "Sunset", 1, 10, 20, 30);
  // Only Bricks and the gradient are in use, yet the unused Dots is expected back as well.
  addRect(1, 1, 6, 0);
  GE* back = geReadBack(geWritten(ge));
  ASSERT_EQ(back->fillCount, 2);
  EXPECT_STREQ(back->fills[1].name, "Bricks");
  // Row 7 is the last of an 8-row fill, so the whole pattern must have come through.
  EXPECT_EQ(back->fills[1].rows[7][0], 0x55);
  ASSERT_EQ(back->gradCount, 1);
  EXPECT_EQ(getNameFromGradList(back, 0), "Sunset");

  // The tables go from the first graphic into the second. Identical fills are not matched here but
  // added, each named with its new index: Dots at 2 becomes Dots002.
  grLoadFills(back, ge);
  EXPECT_EQ(fillNames(), (std::vector<std::string>{"Dots", "Bricks", "Dots002", "Bricks003"}));
  EXPECT_EQ(getNameFromGradList(ge, 1), "Sunset001");
  grFreeGraphic(back);
}

// A fill as an IMAGE thing: the bit pattern's rows, padded to even lengths, in a box
// of 75 pixels to the inch from the document origin; a colour pattern 8-bit with its
// map and an empty mask.
TEST_F(FillsTest, AFillBecomesAnImageThing) {
  EXPECT_EQ(convert_fill_to_thing(ge, 0), nullptr) << "no fills";
  Pattern mono("Dots", 10, 0xa5);  // 10 pixels: two bytes a row, already even
  appendFillCopy(ge, &mono.fill, nullptr, false);
  thing* t = convert_fill_to_thing(ge, 0);
  ASSERT_NE(t, nullptr);
  const auto* d = static_cast<const ImageData*>(t->data);
  EXPECT_EQ(d->depth, 1);
  EXPECT_EQ(d->rowBytes, 2);
  EXPECT_EQ(d->pixels[0], 0xa5);
  EXPECT_EQ(d->mask, nullptr);
  // Ten pixels at 75 to the inch and 1000 units to the inch give 133, the fraction dropped.
  EXPECT_EQ(t->extent.right - t->extent.left, 10 * 1000 / 75);
  EXPECT_EQ(t->extent.left, ge->pageOriginX);
  ASSERT_EQ(d->corners.npts, 5);
  EXPECT_EQ(d->corners.pts[2].y, t->extent.bottom);
  disposeThing(ge, t, 1);

  // A fill keeps its rows padded to even lengths: 3 pixels take 4 bytes.
  std::vector<uint8_t> bytes(3 * 4, 2);
  // The fourth byte of each row is no pixel; 0 there tells padding from the pixel value 2.
  for (int r = 0; r < 3; r++) bytes[size_t(r) * 4 + 3] = 0;
  std::vector<uint8_t*> rows{&bytes[0], &bytes[4], &bytes[8]};
  cmap grey{0, nullptr};
  // Four greys in equal steps: 0, 0x404040, 0x808080 and 0xc0c0c0.
  for (int i = 0; i < 4; i++) loadCmapEntry(ge, &grey, nullptr, 0, uint32_t(i * 0x404040), 0, 0, 0, 0);
  GeNamedFill colour{const_cast<char*>("Tiles"), 3, 3, 0, rows.data(), 8, 0};
  appendFillCopy(ge, &colour, &grey, false);
  // The map is freed before the conversion, so the fill cannot lean on the caller's copy.
  freeCmap(ge, &grey);
  t = convert_fill_to_thing(ge, 1);
  ASSERT_NE(t, nullptr);
  d = static_cast<const ImageData*>(t->data);
  EXPECT_EQ(d->depth, 8);
  EXPECT_EQ(d->rowBytes, 4) << "3 pixels, padded to 4";
  // Three mask pixels of one bit fit in one byte, padded to an even 2.
  EXPECT_EQ(d->maskRowBytes, 2);
  EXPECT_EQ(d->cmapNumber, ge->fills[1].cmapNumber);
  // With 4 bytes a row, byte 4 is the first pixel of the second row and byte 3 the padding of the
  // first.
  EXPECT_EQ(d->pixels[4], 2);
  EXPECT_EQ(d->pixels[3], 0) << "padding";
  EXPECT_EQ(d->mask[0], 0);
  disposeThing(ge, t, 1);
}

// The thing goes alone into a temporary document of our own, owner-only, that reads
// back with it; where no file can be made nothing is left and the answer is 1.
TEST_F(FillsTest, AThingIsWrittenToATemporaryDocumentOfItsOwn) {
  addFills({"Dots"});
  thing* t = convert_fill_to_thing(ge, 0);
  ASSERT_NE(t, nullptr);
  // The process number in the name keeps runs at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gedoc" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const char* old = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate what getenv returned; afterwards old only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.c_str(), 1);
  std::string path;
  // The last argument picks the ending: 1 gives .im and 0 gives .kg.
  ASSERT_EQ(grGetFileToEdit(ge, t, &path, 1), 0);
  std::string second;
  ASSERT_EQ(grGetFileToEdit(ge, t, &second, 0), 0);
  EXPECT_NE(path, second);
  EXPECT_EQ(path.substr(path.size() - 3), ".im");
  EXPECT_EQ(second.substr(second.size() - 3), ".kg");
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, leaving read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  GE* back = geReadBack(text.str());
  const GroupData* g = geMembers(back->paintList);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->count, 1);
  EXPECT_EQ(g->members[0]->kind, IMAGE);
  grFreeGraphic(back);
  std::filesystem::remove_all(dir);
  // The directory was just removed and "gone" never existed, so no file can be made. path still
  // holds the first name, and finding it empty shows that the failure clears it.
  setenv("TMPDIR", (dir / "gone").c_str(), 1);
  EXPECT_EQ(grGetFileToEdit(ge, t, &path, 1), 1);
  EXPECT_TRUE(path.empty());
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  disposeThing(ge, t, 1);
}

// The users of a changed entry are found through every kind of holder: its own fill
// or line fill, a group member, not another entry nor the other table.
TEST_F(FillsTest, TheUsersOfAChangedEntryAreDrawnAgain) {
  addFills({"A", "B", "C"});
  addRect(1, 2, 0, 0);           // fill 2
  addRect(0, 0, 1, 2);           // line fill 2
  addRect(1, 1, 0, 0);           // another fill
  addRect(6, 2, 0, 0);           // gradient 2, not fill 2
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  thing* inner = addRect(1, 2, 0, 0);
  // addRect left the rectangle last on the paint list. Lowering the count takes it off without
  // disposing it, so that the group becomes its only holder; otherwise it would be reached twice.
  geMembers(ge->paintList)->count--;
  tAddToGroup(ge, group, inner, -1);
  // The group's extents depend on its member, so they are worked out after it is added.
  calcExtents(ge, group);
  tAddToPaintList(ge, group, -1, 0);
  // The three are the rectangle filled with 2, the one whose line uses 2, and the one inside the
  // group. Kind 6 with the same index finds only the gradient's user.
  EXPECT_EQ(updatePageCustomInfo(ge, geCurrentPage(ge), 2, 1), 3);
  EXPECT_EQ(updatePageCustomInfo(ge, geCurrentPage(ge), 2, 6), 1);
  UpdateCustomInfoPages(ge, 2, 1);  // drawn again, the queue flushed
  EXPECT_EQ(ge->drawCount, 0);
}

}  // namespace
