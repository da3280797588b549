// Header and footer fields expanded in a rich text.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gedoc.h"
#include "geshell.h"
#include "kvgrhost.h"
#include "kvtaskmem.h"
#include "kvtext.h"
#include "kvvalue.h"

namespace {

// Runs one string through the expansion, which changes the text in place and may change its
// length. page counts from 0, so page 0 prints as 1.
std::u16string expanded(GE* ge, const std::u16string& in, int page, int pages) {
  Kvtext text{};
  insChars(&text, reinterpret_cast<const uint16_t*>(in.data()), 0, int(in.size()));
  expand_hdrftr_axtxt(ge, &text, page, pages);
  // The characters are copied out before dkvtext releases the text that holds them.
  std::u16string out(reinterpret_cast<const char16_t*>(text.chars), size_t(text.length));
  dkvtext(&text);
  return out;
}

// Widens byte by byte, which is right for plain ASCII only; the paths and cases here must stay
// within it.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST(HeaderFields, ExpandedInPlace) {
  // The 61 is the number under which the blocks are counted at the end. The other tests here use
  // 62 and 63, so their counts stay apart.
  GE* ge = grMainInit(61, 0, 1);
  const std::string path = ::testing::TempDir() + "hdrftr_fields.gr";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const time_t when = 1000000000;  // the file's date
  const utimbuf times{when, when};
  // The date is set after the file is closed, so that creating it cannot put the current time
  // back.
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  // The path is placed in memory from gloc, with one byte more for the terminator, since the
  // graphic keeps the pointer until it is freed.
  ge->fileRec.path = static_cast<char*>(gloc(ge, path.size() + 1));
  std::strcpy(ge->fileRec.path, path.c_str());
  // A doubled "#" gives one "#" and both are used up: in "##p#p" the first p stays a letter and
  // only the last field becomes 1. Digits after #m choose the date format; none, or 0, gives
  // format 4, and 15 gives 13.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Page #p of #P", "Page 1 of 3"},
      {"## #p", "# 1"},
      {"##p#p", "#p1"},
      {"#f", "hdrftr_fields.gr"},
      {"#F", path},
      {"#m15|#m|#m0|#m2", KvFormatDateTime(when, 13) + "|" + KvFormatDateTime(when, 4) + "|" +
                              KvFormatDateTime(when, 4) + "|" + KvFormatDateTime(when, 2)},
      {"#q #", "#q #"},  // not fields
  };
  for (const Case& c : cases) EXPECT_EQ(expanded(ge, wide(c.in), 0, 3), wide(c.out)) << c.in;
  // A path without a separator is its own file name; a display name stands for it.
  std::strcpy(ge->fileRec.path, "plain");
  EXPECT_EQ(expanded(ge, u"#f", 0, 1), u"plain");
  // Six bytes hold the five letters and the terminator.
  ge->fileRec.displayName = static_cast<char*>(gloc(ge, 6));
  std::strcpy(ge->fileRec.displayName, "Shown");
  ge->fileRec.modFlags |= kGeKnownByName;
  EXPECT_EQ(expanded(ge, u"#f", 0, 1), u"Shown");
  // A wide character whose low byte is a "#" starts no field.
  EXPECT_EQ(expanded(ge, u"\u0123p", 0, 1), u"\u0123p");
  // The time takes its format digits, and an unreadable file dates to 0.
  EXPECT_EQ(get_last_mod_time(ge, "/nonexistent/file"), 0);
  EXPECT_EQ(get_last_mod_time(ge, path.c_str()), long(when));
  std::remove(path.c_str());
  grFreeGraphic(ge);
  // Counted after the graphic is freed, so a block left by the expansion or the file record would
  // show.
  EXPECT_EQ(KvTaskBlockCount(61), 0u);
}

namespace {

// The text is copied into memory from gloc, so that freeing the page can release it; a null text
// leaves the slot empty. The four words are font, size, colour and style, in that order.
HdrFtrSlot slot(GE* ge, const char* text, int font, int size, int colour, int style) {
  HdrFtrSlot s{};
  if (text) {
    s.text = static_cast<char*>(gloc(ge, std::strlen(text) + 1));
    std::strcpy(s.text, text);
  }
  s.attr[0] = font, s.attr[1] = size, s.attr[2] = colour, s.attr[3] = style;
  return s;
}

}  // namespace

TEST(HeaderRecords, ThroughTheirMacroArraysAndBack) {
  GE* ge = grMainInit(62, 0, 1);
  initGE(ge, 1);
  HdrFtrPage page{};
  // The two heights differ, so that swapping them on the way would show.
  page.headerHeight = 500, page.footerHeight = 750;
  page.headerCount = 2;
  page.headers = static_cast<HdrFtrEntry*>(gloc(ge, 2 * sizeof(HdrFtrEntry)));
  // Each line has three slots. The middle one is left without text, and the style bits differ from
  // slot to slot, so a slot read into the wrong place does not pass unseen.
  page.headers[0] = {{slot(ge, "Left #p", 0, 120000, 1, 0x01 | 0x10), slot(ge, nullptr, 0, 0, 0, 0),
                      slot(ge, "Right", 1, 95000, 2, 0x02 | 0x04 | 0x20)}};
  page.headers[1] = {{slot(ge, "Second", 0, 100000, 1, 0x18), slot(ge, nullptr, 0, 0, 0, 0), slot(ge, nullptr, 0, 0, 0, 0)}};
  page.footerCount = 0;
  const KelData array = createHdrFtrPage(ge, &page);
  EXPECT_EQ(KvArraySize(array), 4);
  EXPECT_TRUE(KvIsNullWord(KvArrayElement(array, 3))) << "no footer lines: no array";
  HdrFtrPage back{};
  // A wrong height is put in first, so the 750 read later must come from the array.
  back.footerHeight = 99;
  extractHdrFtrPage(ge, array, &back);
  EXPECT_EQ(back.headerHeight, 500);
  EXPECT_EQ(back.footerHeight, 750);
  ASSERT_EQ(back.headerCount, 2);
  for (int line = 0; line < 2; line++)
    for (int k = 0; k < 3; k++) {
      const HdrFtrSlot &a = page.headers[line].slots[k], &b = back.headers[line].slots[k];
      // A null text and an empty one count as equal, since an empty slot may come back as either.
      EXPECT_STREQ(a.text ? a.text : "", b.text ? b.text : "") << line << k;
      // The attributes of a slot without text are not compared.
      if (!a.text) continue;
      for (int w = 0; w < 4; w++) EXPECT_EQ(a.attr[w], b.attr[w]) << line << k << " word " << w;
    }
  // A value that is no array fills nothing.
  HdrFtrSlot none{};
  EXPECT_EQ(extractHdrFtrString(ge, KvMakeIntData(3), &none), 0);
  KvFreeData(array);
  // Both pages have texts and entries of their own, so each is freed before the graphic, and the
  // count of 0 covers them both.
  geFreeHdrFtrPage(ge, &page);
  geFreeHdrFtrPage(ge, &back);
  grFreeGraphic(ge);
  EXPECT_EQ(KvTaskBlockCount(62), 0u);
}

TEST(ColourSchemes, TheCurrentSchemeAndItsNames) {
  // Plain structures on the stack are enough here; nothing is allocated, so there is nothing to
  // free.
  GE ge{};
  Template tm{};
  Page pages[1]{};
  Page title{};
  ge.docKind = 2;
  ge.tmpl = &tm;
  ge.pages = pages;
  ge.pageCount = 1;
  tm.masters[0].scheme.colors[4] = 5;  // Color03
  EXPECT_EQ(getColorScheme(&ge), &tm.masters[0].scheme);
  // The page's layout is still 0 from its braces, so supplying a title page changes the answer at
  // once; before that the first master's scheme served.
  tm.extraPage = &title;
  EXPECT_EQ(getColorScheme(&ge), &title.scheme) << "layout 0 takes the title master's";
  pages[0].layoutId[0] = 1;
  EXPECT_EQ(getColorScheme(&ge), &tm.masters[0].scheme);
  // The page's own scheme goes before both masters once this flag is set, although the layout is
  // still 1.
  pages[0].pageFlags |= 0x08;
  EXPECT_EQ(getColorScheme(&ge), &pages[0].scheme);
  ge.docKind = 0;
  EXPECT_EQ(getColorScheme(&ge), nullptr);

  ColorScheme& s = tm.masters[0].scheme;
  int32_t custom[2] = {30, 31};
  s.custom = custom;
  // This word holds the number of custom colours. With 2, Custom02 reads custom[1], which is 31,
  // and Custom03 is refused.
  s.colors[24] = 2;
  s.colors[0] = 9;
  int colour = -1, number = -1;
  EXPECT_EQ(getColorIndexFromName(&ge, &s, "Color03", &colour), 1);
  EXPECT_EQ(colour, 5);
  EXPECT_EQ(getColorIndexFromName(&ge, &s, "Custom02", &colour), 1);
  EXPECT_EQ(colour, 31);
  EXPECT_EQ(getColorIndexFromName(&ge, &s, "Custom03", &colour), 0) << "only two custom colours";
  EXPECT_EQ(get_scheme_name(&ge, 0, &s, 5, &colour, &number), 23655);
  EXPECT_EQ(get_scheme_name(&ge, 0, &s, 31, &colour, &number), 23626);
  // The number counts from 0: 31 is the second custom colour, so 1.
  EXPECT_EQ(number, 1);
  EXPECT_EQ(get_scheme_name(&ge, 0, &s, 77, &colour, &number), -1);
  EXPECT_EQ(get_scheme_name(&ge, 1, &s, 5, &colour, &number), -1) << "only colour map 0 has scheme names";
}

TEST(HeaderDrawing, TheRecordOfAPageAndTheLinePositions) {
  GE* ge = grMainInit(63, 0, 1);
  initGE(ge, 1);
  HdrFtr& h = ge->printInfo.hdrFtr;
  struct Case {
    uint8_t flags;
    int page, pages, record;
  } cases[] = {{0x06, 0, 1, 3},  // first and last page at once: the first-page rule wins
               {0x04, 2, 3, 4}, {0x01, 1, 3, 1}, {0x01, 2, 3, 0}, {0x00, 0, 1, 0}};
  // Page 2 of 3 is the last, since pages count from 0, and takes record 4. With flag 0x01 page 1
  // takes record 1 and page 2 record 0, so the records alternate; with no flag record 0 serves.
  for (const Case& c : cases) {
    h.flags = c.flags;
    EXPECT_EQ(geHdrFtrPageFor(ge, c.page, c.pages), &h.pages[c.record]) << int(c.flags) << " " << c.page;
  }
  // A page with its own header and footer uses it in the drawing view.
  HdrFtrPage own{};
  ge->pages[0].hdrFtrPage = &own;
  EXPECT_EQ(geHdrFtrPageFor(ge, 0, 1), &own);
  // The record is on the stack, so the page must let go of it before the graphic is freed.
  ge->pages[0].hdrFtrPage = nullptr;
  // Two header lines of heights 100 and 150 sit at offset + 120 and offset + 120 + 180.
  const int offset = 500;
  // A line takes 1.2 times its height: 100 gives 120 and 150 gives 180. The first result is passed
  // in as the offset of the second line, so header lines run 620, 800.
  const int first = geHdrFtrLineY(offset, 100, 1);
  EXPECT_EQ(first, offset + 120);
  EXPECT_EQ(geHdrFtrLineY(first, 150, 1), offset + 120 + 180);
  // With a last argument of 0 the line goes the other way from its offset, to 820.
  EXPECT_EQ(geHdrFtrLineY(1000, 150, 0), 1000 - 180);
  // A string without text makes no text.
  HdrFtrSlot empty{};
  Kvtext text{};
  int32_t box[4];
  EXPECT_EQ(create_text_for_hdrftr(ge, &empty, &text, box, 0, 1), 0);
  h.flags = 0;
  drawPageHdrFtr(ge, 0, 1, 0);  // nothing to draw, no window
  grFreeGraphic(ge);
  EXPECT_EQ(KvTaskBlockCount(63), 0u);
}
