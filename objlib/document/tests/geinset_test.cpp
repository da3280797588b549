// Inset descriptions: the host's record byte by byte at its offsets and back, the
// macro description's elements, and the record of an INSET thing.
#include <gtest/gtest.h>

#include <cstring>

#include "cvtutl2.h"
#include "gedoc.h"
#include "geinset.h"
#include "geinsetsvc.h"
#include "geshell.h"
#include "kvinset.h"
#include "kvvalue.h"

namespace {

// Puts a word together from its lowest byte up, whatever the byte order of the machine. The shifts
// are done unsigned, so a high top byte is no overflow, and the final cast brings back negative
// values such as -20.
int32_t wordAt(const unsigned char* b, int at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Gives each test a graphic and keeps the last macro array in held. A test that calls options
// again must call TearDownValue first, or the earlier array is lost from held and not freed.
class Insets : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(72, 0, 1);
    initGE(ge, 1);
  }
  void TearDown() override {
    // The values are freed while the graphic still exists.
    TearDownValue();
    grFreeGraphic(ge);
  }
  // The options of a macro description built from its elements.
  int options(std::initializer_list<KelData> elements, InsetOptions* o) {
    KelData a = KvMakeArray(int(elements.size()));
    int i = 0;
    // Adding may give back another array, so the result replaces a each time.
    for (KelData e : elements) a = KvAddDataToArray(a, i++, e);
    const int r = extractInsetFromKEL(ge, a, o);
    // The array is kept, not freed here: audioFile in the options is a pointer, and the tests go
    // on using the options after this returns.
    held = a;
    return r;
  }
  void TearDownValue() {
    if (held) KvFreeData(held);
    // Set to 0 so that the call from TearDown does nothing when a test has already freed the
    // array.
    held = 0;
  }
  GE* ge = nullptr;
  KelData held = 0;
};

}  // namespace

TEST(InsetRecord, FieldsAtTheirOffsetsAndBack) {
  HostInsetData d{};
  // Only four fields are marked as given, with bits in different bytes of the record. The others
  // are still written: the destination y of -20 is found at 1052 without its bit.
  d.given = kGivenDestX | kGivenClipHeight | kGivenVolume | kGivenBuildLevel;
  d.noHourglass = true, d.scaleMode = 2, d.keepAspect = true, d.clear = true, d.border = 2, d.fillWindow = true;
  d.dotsPerInch = 1000, d.dotsPerUnit = 1, d.digits = 3;
  d.unitsArea[0] = 0x5A;
  const int32_t dest[4] = {10, -20, 300, 400}, clip[4] = {1, 2, 3, 4};
  std::memcpy(d.dest, dest, sizeof dest);
  std::memcpy(d.clip, clip, sizeof clip);
  d.xScale = 1500, d.yScale = 250, d.transitionOn = 1, d.audioOn = 0, d.transitionEffect = 7, d.transitionSpeed = 2;
  std::strcpy(d.audioFile, "chime.wav");
  d.volume = 50, d.buildLevel = 3;
  const KelData v = KvMakeInsetData(&d);
  ASSERT_TRUE(KvIsBinary(v));
  // The last word, the build level at 2140, takes 4 bytes and ends the record at 2144.
  ASSERT_EQ(KvBinarySize(v), 2144);
  const unsigned char* b = KvBinaryBytesPtr(v);
  EXPECT_EQ(b[0], 0x10) << "destination x given";
  EXPECT_EQ(b[1], 0x08) << "clip height given";
  // Byte 4: the build level and volume bits, then no hourglass and scale mode 2.
  EXPECT_EQ(b[4], 0x02 | 0x04 | 0x08 | 0x80);
  EXPECT_EQ(b[5], 0x01 | 0x10 | 0x80) << "keep aspect, clear, dashed border";
  EXPECT_EQ(b[6], 0x01) << "fill window";
  // The destination's four words run from 1048 to 1060 and the clip's from 1064 to 1076, four
  // bytes apart. The audio name lies between the words at 1100 and 2136.
  const struct {
    int at;
    int32_t value;
  } words[] = {{8, 1000},   {12, 1},   {16, 3},    {1048, 10}, {1052, -20}, {1056, 300}, {1060, 400},
               {1064, 1},   {1076, 4}, {1080, 1500}, {1084, 250}, {1088, 1},  {1092, 0},   {1096, 7},
               {1100, 2},   {2136, 50}, {2140, 3}};
  for (const auto& w : words) EXPECT_EQ(wordAt(b, w.at), w.value) << "offset " << w.at;
  EXPECT_EQ(b[20], 0x5A) << "the host's units area carried";
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1104), "chime.wav");
  HostInsetData back{};
  ASSERT_EQ(KvExtractInsetFromKEL(v, &back), 0);
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << "read back field by field";
  KvFreeData(v);
  // Any other length, or no binary at all, is refused.
  for (int size : {0, 2143, 2145}) {
    // The bytes are not 0, so a record taken in spite of its length would leave bits in given. The
    // sizes tried are empty, one short and one over.
    std::string bytes(size_t(size), '\x7F');
    const KelData other = KvMakeBinaryData(size, bytes.data());
    EXPECT_EQ(KvExtractInsetFromKEL(other, &back), 1) << size;
    // back still held the good record before the first refusal, so a refusal must also clear it.
    EXPECT_EQ(back.given, 0u);
    KvFreeData(other);
  }
  const KelData text = KvMakeStrData(4, "none");
  EXPECT_EQ(KvExtractInsetFromKEL(text, &back), 1);
  KvFreeData(text);
  // A name filling its whole field still ends within it.
  std::memset(d.audioFile, 'a', sizeof d.audioFile);
  const KelData full = KvMakeInsetData(&d);
  ASSERT_EQ(KvExtractInsetFromKEL(full, &back), 0);
  EXPECT_EQ(std::strlen(back.audioFile), size_t(kInsetAudioFileSize - 1));
  KvFreeData(full);
}

TEST_F(Insets, MacroDescriptionsElementByElement) {
  InsetOptions o;
  // Clear modes by name and number: 13 is a slide, 14 and 15 name none.
  const struct {
    // The first argument of KvMakeStrData is the length: 16 for "window with fill". "Slide!" shows
    // that a name must match as a whole, as "slide" alone is accepted.
    KelData value;
    bool given;
    int mode;
  } clears[] = {{KvMakeStrData(16, "window with fill"), true, 8}, {KvMakeIntData(13), true, 13},
                {KvMakeIntData(14), false, 0}, {KvMakeIntData(0x1F), false, 0}, {KvMakeStrData(5, "slide"), true, 9},
                {KvMakeStrData(6, "Slide!"), false, 0}};
  for (const auto& c : clears) {
    // One element is too few for a full description, so the answer is 1, yet the clear mode in it
    // is still read.
    EXPECT_EQ(options({c.value}, &o), 1) << "a short description";
    EXPECT_EQ((o.given & kOptClear) != 0, c.given);
    EXPECT_EQ(o.clearMode, c.mode);
    TearDownValue();
  }
  HostInsetData h;
  options({KvMakeIntData(13)}, &o);
  geInsetOptionsToHost(ge, &o, &h);
  EXPECT_TRUE(h.clear && h.pageBackground && !h.widgetBackground && h.border == 0) << "13 draws as a slide";
  TearDownValue();
  // Scales under 10 percent are raised to it; the scale mode "scale if clips".
  KelData source = KvMakeArray(1);
  // The source array has one element, its x, so y, width and height must stay not given.
  source = KvAddIntToArray(source, 0, 2);
  // Fifteen elements make a full description and the answer 0. Their place decides their meaning:
  // counting from 0, the page is at 10, the audio at 12, the volume at 13 and the file at 14.
  ASSERT_EQ(options({KvMakeIntData(2), KvMakeStrData(14, "scale if clips"), KvMakeIntData(1), KvMakeFloatData(5.5),
                     KvMakeIntData(250), source, KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0),
                     KvMakeIntData(1), KvMakeIntData(99), KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(150),
                     KvMakeStrData(9, "chime.wav")},
                    &o),
            0);
  EXPECT_EQ(o.scaleMode, 2);
  // Scales are kept in tenths of a percent: 5.5 would be 55 and is raised to 100, while 250
  // becomes 2500.
  EXPECT_EQ(o.xScale, 100);
  EXPECT_EQ(o.yScale, 2500);
  // The four source bits lie side by side, so 15 times the first covers them all.
  EXPECT_EQ(o.given & (kOptSource * 15), kOptSource) << "only the source's x was given";
  EXPECT_EQ(o.page, ge->pageCount - 1) << "a page past the last is the last";
  EXPECT_EQ(o.widget, ge->shell);
  // A volume of 150 is cut to 100.
  EXPECT_EQ(o.volume, 100);
  geInsetOptionsToHost(ge, &o, &h);
  EXPECT_EQ(h.audioOn, 0) << "audio 0 is off in the host's record";
  // The bit tells audio turned off from audio not mentioned, as the value is 0 in both.
  EXPECT_TRUE(h.given & kGivenAudioOn);
  EXPECT_STREQ(h.audioFile, "chime.wav");
  EXPECT_EQ(h.scaleMode, 2);
  EXPECT_EQ(h.xScale, 100);
  EXPECT_TRUE(h.given & kGivenNoHourglass);
  EXPECT_FALSE(h.noHourglass) << "the hourglass shown";
  TearDownValue();
  // An audio file that is no text withdraws the audio.
  KelData a = KvMakeArray(15);
  // Element 12 asks for audio while element 14, where the file name belongs, is the number 0.
  for (int i = 0; i < 15; i++) a = KvAddIntToArray(a, i, i == 12 ? 1 : 0);
  extractInsetFromKEL(ge, a, &o);
  EXPECT_FALSE(o.audioOn);
  EXPECT_FALSE(o.given & kOptAudioOn);
  EXPECT_EQ(o.audioFile, nullptr);
  KvFreeData(a);
  // Not an array at all.
  EXPECT_EQ(extractInsetFromKEL(ge, KvMakeIntData(3), &o), 1);
  EXPECT_EQ(o.given, 0u);
}

TEST_F(Insets, TheRecordOfAnInsetThing) {
  InsetData kind{};
  kind.spare[0] = 500;  // its own x scale; y 0 counts as 1000
  kind.flags = 0x01 | 0x04 | (1 << 6);  // scale to fit, keep aspect, linked
  ge->textBoxPrefs |= 0x40;
  HostInsetData h;
  // Corners are inclusive: 100 to 1099 is 1000 wide, 200 to 699 is 500 high, and 0 to 499 clips to
  // 500. The thing's own x scale of 500 at a zoom of 2000 gives 1000; for y, 1000 at 1000 stays
  // 1000.
  KelData v = grMakeInsetInfo(ge, 100, 200, 1099, 699, 2000, 1000, 0, &kind, 0, 0, 499, 499);
  ASSERT_EQ(KvExtractInsetFromKEL(v, &h), 0);
  KvFreeData(v);
  EXPECT_EQ(h.dest[2], 1000);
  EXPECT_EQ(h.dest[3], 500);
  EXPECT_EQ(h.clip[2], 500);
  EXPECT_EQ(h.xScale, 1000);
  EXPECT_EQ(h.yScale, 1000);
  EXPECT_EQ(h.scaleMode, 1);
  EXPECT_TRUE(h.keepAspect);
  EXPECT_EQ(h.border, 2) << "a linked inset framed dashed";
  EXPECT_TRUE(h.clear && h.pageBackground && !h.drawDirect);
  // While printing it draws straight, with nothing cleared or framed.
  ge->textFlags |= 0x01;
  // The argument after the two zooms, 0 in the first call, is 1 here, and the record is expected
  // to show the inset as an icon.
  v = grMakeInsetInfo(ge, 100, 200, 1099, 699, 1000, 1000, 1, &kind, 0, 0, 499, 499);
  ASSERT_EQ(KvExtractInsetFromKEL(v, &h), 0);
  KvFreeData(v);
  // The printing bit is taken back before the checks, so a failure among them cannot leave it set
  // for the clean-up.
  ge->textFlags &= uint8_t(~0x01);
  EXPECT_TRUE(h.drawDirect);
  EXPECT_FALSE(h.clear || h.pageBackground || h.border);
  EXPECT_TRUE(h.showAsIcon);
}

TEST_F(Insets, TheZoomOfEachScaleModeAndWhetherImagesAreMadeAgain) {
  // A source of 4000 by 2000 at a graphic shown at 100 %.
  ge->zoomX = ge->zoomY = 1000;
  const InsetSource source{1, 1, 0, 0, 4000, 2000};
  struct Case {
    const char* what;
    int scaleMode;
    bool keepAspect;
    // Fitting 4000 by 2000 into 2000 by 4000 gives zooms of 500 and 2000. Keeping the aspect takes
    // 500 for both, so the height is 1000. Scaling only if it clips gives 500 across, and leaves
    // the height at 1000 because 2000 fits into 4000.
    int32_t destWidth, destHeight, xScale, yScale;
    // The size is the source at its zoom: 4000 at 500 is 2000. In the first case 2000 at 2000
    // would be 4000 and is cut to the 3000 of the destination.
    int32_t zoomX, zoomY, width, height;
    // False in the two cases that come out at 1000 by 1000, the zoom the graphic is already shown
    // at.
    bool zoomChanged;
  } const cases[] = {
      {"clip to fit at the given scales, cut to the destination", 0, false, 3000, 3000, 500, 2000, 500, 2000, 2000, 3000, true},
      {"scale to fit each way", 1, false, 2000, 4000, 1000, 1000, 500, 2000, 2000, 4000, true},
      {"scale to fit keeping the aspect: the smaller zoom", 1, true, 2000, 4000, 1000, 1000, 500, 500, 2000, 1000, true},
      {"scale if clips: only the axis that clips", 2, false, 2000, 4000, 1000, 1000, 500, 1000, 2000, 2000, true},
      {"scale if clips with nothing clipping keeps the given scale", 2, true, 8000, 8000, 1000, 1000, 1000, 1000, 4000, 2000, false},
      {"the same zoom again makes no images", 1, false, 4000, 2000, 1000, 1000, 1000, 1000, 4000, 2000, false},
  };
  for (const Case& c : cases) {
    HostInsetData h{};
    h.scaleMode = c.scaleMode, h.keepAspect = c.keepAspect;
    // The clip is made as large as the destination, so it cuts nothing further and the results
    // depend on the scale mode alone.
    h.dest[2] = h.clip[2] = c.destWidth;
    h.dest[3] = h.clip[3] = c.destHeight;
    h.xScale = c.xScale, h.yScale = c.yScale;
    const InsetFit fit = geInsetFit(ge, &h, &source);
    EXPECT_EQ(fit.zoomX, c.zoomX) << c.what;
    EXPECT_EQ(fit.zoomY, c.zoomY) << c.what;
    EXPECT_EQ(fit.width, c.width) << c.what;
    EXPECT_EQ(fit.height, c.height) << c.what;
    EXPECT_EQ(fit.zoomChanged, c.zoomChanged) << c.what;
  }
}
