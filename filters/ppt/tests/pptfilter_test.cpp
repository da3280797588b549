// The filter as the host runs it: decks LibreOffice writes from flat presentations
// the test makes, read back by the codec's reader; compound files written here for
// the version paths and for broken input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chartdoc.h"
#include "commandoutput.h"
#include "compoundfiles.h"
#include "cvt_text.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "mlread.h"
#include "nettesting.h"
#include "pptstate.h"
#include "stg.h"

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

fs::path scratch() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("kvppt_test." + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}

// The scratch folder goes when the tests end.
struct ScratchFolder : ::testing::Environment {
  void TearDown() override { fs::remove_all(scratch()); }
};
[[maybe_unused]] auto* const kScratch = ::testing::AddGlobalTestEnvironment(new ScratchFolder);

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult filter(const fs::path& in, const fs::path& out, std::vector<std::string> options = {}) {
  std::vector<std::string> argv = {Program("kvhost"), "filter", "-nostatus"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {KVPPT_LIBRARY, in.string(), out.string()});
  return RunProgram(argv);
}

// The deck soffice writes from a flat presentation.
fs::path converted(const std::string& name, const std::string& flat) {
  const fs::path src = scratch() / (name + ".fodp"), out = scratch() / (name + ".ppt");
  std::ofstream(src) << flat;
  CommandOutput("soffice -env:UserInstallation=file://" + (scratch() / "profile").string() +
                " --headless --convert-to ppt --outdir " + scratch().string() + " " + src.string() +
                " >/dev/null 2>&1");
  return out;
}

// The document the filter makes of a fixture's deck as soffice writes it; empty
// when either step fails.
fs::path filteredFixture(const std::string& name) {
  const fs::path ppt = converted(name, readAll(fs::path(KV_TEST_DATA) / (name + ".fodp")));
  const fs::path kg = scratch() / (name + ".kg");
  if (!fs::exists(ppt)) return {};
  const RunResult r = filter(ppt, kg);
  if (r.status != 0) {
    ADD_FAILURE() << name << ": " << r.err;
    return {};
  }
  return kg;
}

// A deck soffice writes from the flat presentation of the fixture at a page size.
fs::path deck(const std::string& name, const std::string& width, const std::string& height) {
  const fs::path out = scratch() / (name + ".ppt");
  if (fs::exists(out)) return out;
  std::string flat = readAll(fs::path(KV_TEST_DATA) / "deck.fodp");
  flat.replace(flat.find("@W@"), 3, width);
  flat.replace(flat.find("@H@"), 3, height);
  return converted(name, flat);
}

// A graphics document read back.
struct ReadDoc {
  GE ge{};
  CvtState st{};
  int status = -1;
  explicit ReadDoc(const fs::path& kg) {
    mlInit(&ge, &st);
    const std::string path = kg.string();
    std::memcpy(st.nameBuf, path.c_str(), path.size() + 1);
    st.fileName = st.nameBuf;
    status = grRead(&ge, &st, nullptr, 0);
  }
  ~ReadDoc() {
    mlCleanupCvt(&ge, &st);
    mlFreeDocument(&ge);
  }
  static std::string narrow(const uint16_t* c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(c[i] < 128 ? char(c[i]) : '?');
    return s;
  }
  static void texts(const thing* group, std::vector<std::string>& out) {
    if (!group || !group->data) return;
    const auto* g = static_cast<const GroupData*>(group->data);
    for (int i = 0; i < g->count; ++i) {
      const thing* t = g->members[i];
      if (!t) continue;
      if (t->kind == GROUP) texts(t, out);
      if (t->kind == TEMPLATE) {
        // A placeholder's text, marked with its kind.
        const auto* d = static_cast<const TemplateData*>(t->data);
        std::vector<std::string> inner;
        if (d->part) {
          thing holder{};
          GroupData one{1, 0, const_cast<thing**>(&d->part)};
          holder.kind = GROUP;
          holder.data = &one;
          texts(&holder, inner);
        }
        out.push_back("[" + std::to_string(d->placeholderKind) + "]" + (inner.empty() ? "" : inner[0]));
        continue;
      }
      if (t->kind != TEXTBOX) continue;
      const auto* box = static_cast<const TextboxData*>(t->data);
      std::string s;
      for (int k = 0; k < box->childCount; ++k) {
        const auto* td = static_cast<const TextData*>(box->children[k]->data);
        if (td && td->chars) s += narrow(td->chars, td->length);
      }
      out.push_back(s);
    }
  }
  std::vector<std::string> pageTexts(int page) {
    std::vector<std::string> out;
    texts(&ge.pages[page].group, out);
    return out;
  }
  std::vector<std::string> notesTexts(int page) {
    std::vector<std::string> out;
    texts(ge.pages[page].notes, out);
    return out;
  }
};

// Slides drawn beside LibreOffice's drawing of the same deck: our filter's
// document drawn by gfxconv (the slide show's picture of each slide) and the PDF
// soffice makes of the deck, drawn by pdftoppm at the same size; both read as
// portable pixmaps.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // The colour at a point in inches from the top left of a slide 10 in wide.
  std::array<int, 3> at(double xIn, double yIn) const {
    const double perInch = width / 10.0;
    const int x = std::clamp(int(xIn * perInch), 0, width - 1), y = std::clamp(int(yIn * perInch), 0, height - 1);
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture pixmap(const std::string& bytes) {
  Picture p;
  std::istringstream in(bytes);
  std::string magic;
  int max = 0;
  in >> magic >> p.width >> p.height >> max;
  in.get();
  if (magic != "P6" || p.width <= 0 || p.height <= 0) return {};
  p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
  return in ? p : Picture{};
}

// Each slide of our filter's document of a deck, as gfxconv draws it.
std::vector<Picture> ourSlides(const fs::path& kg) {
  const fs::path site = scratch() / (kg.stem().string() + "-site");
  fs::remove_all(site);
  CommandOutput(Program("gfxconv") + " -s " + KV_GFXCONV_SUITE + " -o html1 " + kg.string() + " " + site.string() +
                " 2>&1");
  std::vector<Picture> out;
  for (int n = 1;; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "image%03d.gif", n);
    if (!fs::exists(site / name)) break;
    out.push_back(pixmap(CommandOutput("giftopnm " + (site / name).string() + " 2>/dev/null | ppmtoppm 2>/dev/null")));
  }
  return out;
}

// LibreOffice's drawing of a deck's slides, each at the size of ours.
std::vector<Picture> peerSlides(const fs::path& ppt, const std::vector<Picture>& ours) {
  CommandOutput("soffice -env:UserInstallation=file://" + (scratch() / "profile").string() +
                " --headless --convert-to pdf --outdir " + scratch().string() + " " + ppt.string() + " >/dev/null 2>&1");
  const fs::path pdf = scratch() / (ppt.stem().string() + ".pdf");
  std::vector<Picture> out;
  for (size_t i = 0; i < ours.size(); i++) {
    const std::string n = std::to_string(i + 1);
    out.push_back(pixmap(CommandOutput("pdftoppm -f " + n + " -l " + n + " -scale-to-x " +
                                       std::to_string(ours[i].width) + " -scale-to-y " +
                                       std::to_string(ours[i].height) + " " + pdf.string() + " 2>/dev/null")));
  }
  return out;
}

// Colours alike to the eye: within a tolerance of each other over the three (120
// tells a line from the paper, pale tints need less).
bool alike(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 120) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < tolerance;
}

std::string colourText(const std::array<int, 3>& c) {
  char t[32];
  std::snprintf(t, sizeof t, "#%02x%02x%02x", c[0], c[1], c[2]);
  return t;
}

// A deck made from a fixture, read by our filter and drawn by gfxconv beside
// LibreOffice's drawing of it; pictures empty when a step fails.
struct DrawnDeck {
  fs::path ppt, kg;
  std::vector<Picture> ours, peer;
  explicit DrawnDeck(const std::string& name) {
    ppt = converted(name, readAll(fs::path(KV_TEST_DATA) / (name + ".fodp")));
    kg = scratch() / (name + ".kg");
    if (!fs::exists(ppt)) return;
    setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
    const RunResult r = filter(ppt, kg);
    unsetenv("KVHOME");
    if (r.status != 0) return;
    ours = ourSlides(kg);
    peer = peerSlides(ppt, ours);
  }
  // Empty when every slide is drawn by both, else what is missing.
  std::string missing(size_t slides) const {
    if (ours.size() != slides || peer.size() != slides)
      return std::to_string(ours.size()) + " slides of ours, " + std::to_string(peer.size()) + " of LibreOffice's";
    for (size_t i = 0; i < slides; i++)
      if (ours[i].rgb.empty() || peer[i].rgb.empty()) return "slide " + std::to_string(i + 1) + " not drawn";
    return "";
  }
};

TEST(PptFilter, LibreOfficeDecks) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  struct Case {
    const char* name;
    const char* width;
    const char* height;
    int pageWidth, pageHeight;  // mils with the margins
  } cases[] = {
      {"screen", "10in", "7.5in", 11000, 8500},
      {"letter", "8.5in", "11in", 9500, 12000},
  };
  for (const Case& c : cases) {
    const fs::path ppt = deck(c.name, c.width, c.height);
    ASSERT_TRUE(fs::exists(ppt)) << c.name;
    const fs::path kg = scratch() / (std::string(c.name) + ".kg");
    const RunResult r = filter(ppt, kg);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("MS Powerpoint Version 97/2000 Document"), std::string::npos);
    ReadDoc doc(kg);
    ASSERT_EQ(doc.status, 0) << c.name;
    ASSERT_EQ(doc.ge.pageCount, 3) << c.name;
    EXPECT_NE(doc.ge.tmpl, nullptr);
    EXPECT_EQ(doc.ge.printInfo.pageWidth, c.pageWidth) << c.name;
    EXPECT_EQ(doc.ge.printInfo.pageHeight, c.pageHeight) << c.name;
    using V = std::vector<std::string>;
    EXPECT_EQ(doc.pageTexts(0), (V{"Quarterly Review", "Prepared by the team"})) << c.name;
    // Second and third levels carry one and two leading tabs.
    EXPECT_EQ(doc.pageTexts(1),
              (V{"Results", "Sales grew\n\tNorth region\n\tSouth region\n\t\tCoastal towns\nCosts fell"}))
        << c.name;
    EXPECT_EQ(doc.pageTexts(2), (V{"Next steps", "Hire staff"})) << c.name;
    EXPECT_EQ(doc.notesTexts(0), (V{"[5]", "Welcome everyone"}));
    EXPECT_EQ(doc.notesTexts(1), (V{"[5]", "Mention the north"}));
    EXPECT_EQ(doc.notesTexts(2), (V{"[5]", "Questions"}));
    // Each notes page keeps its picture of the slide ("[5]"), which holds nothing.
    for (int p = 0; p < doc.ge.pageCount; p++) {
      const auto* notes = static_cast<const GroupData*>(doc.ge.pages[p].notes->data);
      int pictures = 0;
      for (int i = 0; notes && i < notes->count; i++)
        if (notes->members[i]->kind == TEMPLATE)
          pictures += static_cast<const TemplateData*>(notes->members[i]->data)->placeholderKind == 5;
      EXPECT_EQ(pictures, 1) << c.name << " notes page " << p;
    }
    // The text's ruler: LibreOffice's half-inch stops.
    const auto* members = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
    ASSERT_GT(members->count, 1);
    // The title's filled frame, then its text.
    ASSERT_EQ(members->members[1]->kind, TEXTBOX);
    const auto* box = static_cast<const TextboxData*>(members->members[1]->data);
    ASSERT_GT(box->tabCount, 1) << c.name;
    EXPECT_EQ(box->tabs[0], 500);
    EXPECT_EQ(box->tabs[1], 1000);
    // Every text box has a frame that holds its text, whether or not the font map
    // knows the face the deck names.
    for (int p = 0; p < doc.ge.pageCount; p++) {
      const auto* things = static_cast<const GroupData*>(doc.ge.pages[p].group.data);
      for (int i = 0; things && i < things->count; i++) {
        const thing* t = things->members[i];
        if (!t || t->kind != TEXTBOX) continue;
        const auto* d = static_cast<const TextboxData*>(t->data);
        ASSERT_EQ(d->bounder.npts, 7) << c.name << " page " << p;
        const Point* q = d->bounder.pts;
        EXPECT_GT(q[2].x - q[1].x, 1000) << c.name << " page " << p << " box " << i;
        EXPECT_GT(q[3].y - q[2].y, 100) << c.name << " page " << p << " box " << i;
      }
    }
    // The template's title and body levels from the master's text styles.
    ASSERT_NE(doc.ge.tmpl, nullptr);
    EXPECT_EQ(doc.ge.tmpl->titleAttr[0].w[TA_SIZE], 440000);
    EXPECT_EQ(doc.ge.tmpl->titleAttr[0].w[TA_HOR_JUST], 1);
    EXPECT_EQ(doc.ge.tmpl->slideAttr[2].w[TA_SIZE], 280000);
    EXPECT_LT(doc.ge.tmpl->slideAttr[1].w[TA_PARA0 + 7], 256);  // the bullet in the suite's set
    // Every level of the master's styles is read whole: the deeper body levels
    // keep the bullets LibreOffice alternates between them.
    for (int level : {2, 3})
      EXPECT_NE(doc.ge.tmpl->slideAttr[level].w[TA_PARA0 + 7], doc.ge.tmpl->slideAttr[level + 1].w[TA_PARA0 + 7])
          << c.name << " level " << level;
    ASSERT_GE(doc.ge.commentCount, 6);
    EXPECT_STREQ(doc.ge.comments[0].key, "Creator");
    EXPECT_STREQ(doc.ge.comments[0].value, "Corvexware powerpoint import filter");
  }
  // A face the host replaces is the replacement in the font table.
  const fs::path kg = scratch() / "fonts.kg";
  const RunResult r = filter(deck("screen", "10in", "7.5in"), kg, {"-font", "Times New Roman=Liberation Serif"});
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(kg);
  std::vector<std::string> fonts(doc.ge.fonts, doc.ge.fonts + doc.ge.fontCount);
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), "Liberation Serif"), fonts.end());
  EXPECT_EQ(std::find(fonts.begin(), fonts.end(), "Times New Roman"), fonts.end());
}

// A text box or table cell that the file fills (LibreOffice fills its frames blue)
// is a shape under its text: on every page of deck3 and alpha (whose third slide
// is a table of filled cells and whose fifth has a box of text) no filled
// shape comes after a text that starts inside it, and each of deck3's two frames
// is a rectangle just before its text.
TEST(PptFilter, FilledFramesLieUnderTheirTexts) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  for (const char* name : {"deck3", "alpha"}) {
    const fs::path kg = filteredFixture(name);
    ASSERT_FALSE(kg.empty()) << name;
    ReadDoc doc(kg);
    ASSERT_EQ(doc.status, 0) << name;
    int covered = 0;
    for (int p = 0; p < doc.ge.pageCount; ++p) {
      const auto* g = static_cast<const GroupData*>(doc.ge.pages[p].group.data);
      for (int i = 0; g && i < g->count; ++i) {
        const thing* text = g->members[i];
        if (!text || text->kind != TEXTBOX) continue;
        for (int j = 0; j < g->count; ++j) {
          const thing* shape = g->members[j];
          if (!shape || shape->kind == TEXTBOX || shape->kind == TEMPLATE || shape->kind == GROUP ||
              !taIsSet(shape->attr, TA_FILL_FG) || shape->attr.w[TA_FILL_TYPE] == 0)
            continue;
          const Extent& e = shape->extent;
          if (text->extent.left < e.left || text->extent.left >= e.right || text->extent.top < e.top - 50 ||
              text->extent.top >= e.bottom)
            continue;
          ++covered;
          EXPECT_LT(j, i) << name << " page " << p << ": a filled shape over text " << i;
        }
      }
    }
    EXPECT_GT(covered, 0) << name;
    if (std::string(name) != "deck3") continue;
    const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
    ASSERT_TRUE(g && g->count == 4);
    for (int i : {0, 2}) {
      EXPECT_EQ(g->members[i]->kind, RECTANGLE) << i;
      EXPECT_EQ(g->members[i + 1]->kind, TEXTBOX) << i;
    }
  }
}

// alpha's fifth slide holds LibreOffice's triangle, a free-form shape whose vertex
// array the file gives the length of without its header: it is a polyline of the
// triangle's size where the slide has it (5in from the left, 4.2in down).
TEST(PptFilter, FreeFormShapesKeepTheirPaths) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("alpha");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_GE(doc.ge.pageCount, 5);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[4].group.data);
  std::vector<Extent> polylines;
  for (int i = 0; g && i < g->count; ++i)
    if (g->members[i] && g->members[i]->kind == POLYLINE) polylines.push_back(g->members[i]->extent);
  ASSERT_EQ(polylines.size(), 1u);
  const Extent& e = polylines[0];
  EXPECT_NEAR(e.left - doc.ge.pageOriginX, 5000, 20);
  EXPECT_NEAR(e.top - doc.ge.pageOriginY, 4200, 20);
  EXPECT_NEAR(e.right - e.left, 3000, 30);
  EXPECT_NEAR(e.bottom - e.top, 2000, 30);
}

// The text box holding a text, looked for in a group and in its placeholders.
const thing* boxHolding(const thing* group, const std::string& text) {
  const auto* g = group && group->data ? static_cast<const GroupData*>(group->data) : nullptr;
  for (int i = 0; g && i < g->count; ++i) {
    const thing* t = g->members[i];
    if (!t) continue;
    if (t->kind == TEMPLATE) t = static_cast<const TemplateData*>(t->data)->part;
    if (t && t->kind == GROUP)
      if (const thing* inner = boxHolding(t, text)) return inner;
    if (!t || t->kind != TEXTBOX) continue;
    const auto* box = static_cast<const TextboxData*>(t->data);
    std::string s;
    for (int k = 0; k < box->childCount; ++k)
      if (const auto* td = static_cast<const TextData*>(box->children[k]->data); td && td->chars)
        s += ReadDoc::narrow(td->chars, td->length);
    if (s == text) return t;
  }
  return nullptr;
}

// A slide's placeholder shape keeps its own place: alpha's subtitle is the 9in by
// 2in of its anchor at 1.8in, not the master's body area of 5.35in, and its title
// the 9in by 1.2in at 0.3in. Both are anchored at their middles, and their text
// boxes keep that placement in the document for a reader that lays them out again.
TEST(PptFilter, SlidePlaceholdersTakeTheirOwnAnchors) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("alpha");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_GE(doc.ge.pageCount, 1);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  std::vector<Extent> areas;
  for (int i = 0; g && i < g->count; ++i)
    if (g->members[i] && g->members[i]->kind == TEMPLATE) {
      const Extent& a = static_cast<const TemplateData*>(g->members[i]->data)->area;
      areas.push_back({a.left - doc.ge.pageOriginX, a.top - doc.ge.pageOriginY, a.right - doc.ge.pageOriginX,
                       a.bottom - doc.ge.pageOriginY});
    }
  ASSERT_EQ(areas.size(), 2u);
  const Extent want[] = {{500, 300, 9500, 1500}, {500, 1800, 9500, 3800}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(areas[i].left, want[i].left, 5) << i;
    EXPECT_NEAR(areas[i].top, want[i].top, 5) << i;
    EXPECT_NEAR(areas[i].right, want[i].right, 5) << i;
    EXPECT_NEAR(areas[i].bottom, want[i].bottom, 5) << i;
  }
  for (const char* text : {"Alpha Overview", "Deck Alpha by the team"}) {
    const thing* box = boxHolding(&doc.ge.pages[0].group, text);
    ASSERT_NE(box, nullptr) << text;
    EXPECT_EQ(static_cast<const TextboxData*>(box->data)->vertPlacement, 1) << text;
  }
}

// A notes text starts from the notes master's text record, not from the fill, line
// and shadow of the last shape drawn (alpha's fifth slide ends with a blue
// triangle): every notes text of alpha is drawn as the notes master says.
TEST(PptFilter, NotesTextsTakeNoShapesFill) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("alpha");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_NE(doc.ge.tmpl, nullptr);
  const ThingAttr& notes = doc.ge.tmpl->notesAttr[0];
  int texts = 0;
  for (int p = 0; p < doc.ge.pageCount; ++p) {
    const auto* g = doc.ge.pages[p].notes ? static_cast<const GroupData*>(doc.ge.pages[p].notes->data) : nullptr;
    for (int i = 0; g && i < g->count; ++i) {
      const thing* t = g->members[i];
      if (!t || t->kind != TEXTBOX) continue;
      ++texts;
      for (int word : {TA_FILL_FG, TA_FILL_TYPE, TA_LINE_FG, TA_THICKNESS, TA_SHADOW_TYPE})
        EXPECT_EQ(t->attr.w[word], notes.w[word]) << "notes page " << p << " word " << word;
    }
  }
  EXPECT_EQ(texts, 8);
}

// The lines of a text from the one beginning with `first` to the one beginning
// with `last`, as the file holds them: each with the left indent and size of its
// first character (the break that opens it, or the text's first character; a
// string's attributes hold on), its level tabs left out.
using Line = std::tuple<std::string, int, int>;
std::vector<Line> linesOf(const fs::path& kg, const char* first, const char* last) {
  std::istringstream in(readAll(kg));
  std::string row, chars;
  std::vector<std::pair<int, int>> held;
  int left = 0, size = 0;
  bool inside = false;
  while (std::getline(in, row)) {
    const size_t q = row.find('"');
    if (row.find("PARA <") != std::string::npos) std::sscanf(row.c_str() + row.find('<') + 1, "%*d %d", &left);
    if (row.find("SIZE ") != std::string::npos) size = std::atoi(row.c_str() + row.find("SIZE ") + 5);
    if (q == std::string::npos) continue;
    if (row.find(first) != std::string::npos) inside = true;
    if (!inside) continue;
    for (size_t i = q + 1; i < row.size() && row[i] != '"'; ++i) {
      char c = row[i];
      if (c == '\\' && i + 1 < row.size()) c = row[++i] == 'n' ? '\n' : row[i] == 't' ? '\t' : row[i];
      chars.push_back(c);
      held.emplace_back(left, size);
    }
    if (row.find(last) != std::string::npos) break;
  }
  std::vector<Line> lines;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i != 0 && chars[i] != '\n') continue;
    std::string line;
    for (size_t j = i + (chars[i] == '\n'); j < chars.size() && chars[j] != '\n'; ++j)
      if (chars[j] != '\t') line.push_back(chars[j]);
    lines.emplace_back(line, held[i].first, held[i].second);
  }
  return lines;
}

// The text engine starts a line at the break before it and takes the line's
// indent and size from the break's run: each line of the bulleted body lays out
// at its own level's indent, not the one of the line before.
TEST(PptFilter, EachBulletLineTakesItsOwnLevel) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // The demonstration's deck, whose body is an outline placeholder of three levels.
  const fs::path ppt =
      converted("levels", readAll(fs::path(KV_TEST_DATA) / "../../../../scripts/demo-data/deck.fodp"));
  const fs::path kg = scratch() / "levels.kg";
  ASSERT_EQ(filter(ppt, kg).status, 0);
  EXPECT_EQ(linesOf(kg, "Sales grew", "Costs fell"), (std::vector<Line>{{"Sales grew", 500, 320000},
                                                                       {"North region", 1000, 280000},
                                                                       {"South region", 1000, 280000},
                                                                       {"Coastal towns", 1500, 240000},
                                                                       {"Costs fell", 500, 320000}}));
}

// deck3.fodp: LibreOffice writes its outline as a text box of leading tabs, not a
// body placeholder. Its deeper levels take the master's body level indents
// (1000, 1500, 2000), since no renderer moves a line by its tabs.
TEST(PptFilter, OutlineLevelsOfATextBoxTakeTheMastersIndents) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("deck3");
  ASSERT_FALSE(kg.empty());
  std::vector<std::pair<std::string, int>> indents;
  for (const Line& l : linesOf(kg, "First level one", "First level three")) indents.emplace_back(std::get<0>(l), std::get<1>(l));
  EXPECT_EQ(indents, (std::vector<std::pair<std::string, int>>{{"First level one", 0}, {"First level two", 0},
                                                                {"Second level one", 1000}, {"Second level two", 1000},
                                                                {"Third level one", 1500}, {"Fourth level one", 2000},
                                                                {"First level three", 0}}));
}

// Drawing shapes become the things of their kinds where LibreOffice placed them
// (mils from the page's corner): a rectangle, an ellipse, a rectangle turned by
// 30 degrees, whose bounds are those of the turned outline, a group, and a group of
// one shape, which leaves the shape.
TEST(PptFilter, LibreOfficeShapes) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("shapes");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_EQ(doc.ge.pageCount, 1);
  struct Case {
    int kind;
    Extent at;
  } cases[] = {
      {RECTANGLE, {1000, 1000, 3000, 2000}},
      {ELLIPSE, {4000, 1000, 6000, 2500}},
      {RECTANGLE, {1000, 3000, 1000 + 2232, 3000 + 1866}},
      {GROUP, {7000, 1000, 9000, 4000}},
      {RECTANGLE, {7000, 5000, 8000, 6000}},  // a group of one is not kept
  };
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  ASSERT_TRUE(g);
  std::vector<const thing*> shapes;
  for (int i = 0; i < g->count; ++i)
    if (g->members[i]->kind != TEMPLATE && g->members[i]->kind != TEXTBOX) shapes.push_back(g->members[i]);
  ASSERT_EQ(shapes.size(), std::size(cases));
  for (size_t i = 0; i < shapes.size(); ++i) {
    const Case& c = cases[i];
    const Extent& e = shapes[i]->extent;
    EXPECT_EQ(shapes[i]->kind, c.kind) << i;
    const int32_t ox = doc.ge.pageOriginX, oy = doc.ge.pageOriginY;
    EXPECT_NEAR(e.left - ox, c.at.left, 5) << i;
    EXPECT_NEAR(e.top - oy, c.at.top, 5) << i;
    EXPECT_NEAR(e.right - ox, c.at.right, 5) << i;
    EXPECT_NEAR(e.bottom - oy, c.at.bottom, 5) << i;
  }
  // The group keeps its rectangle and ellipse where they were drawn.
  const auto* members = static_cast<const GroupData*>(shapes[3]->data);
  ASSERT_TRUE(members && members->count == 2);
  EXPECT_EQ(members->members[0]->kind, RECTANGLE);
  EXPECT_EQ(members->members[1]->kind, ELLIPSE);
  EXPECT_NEAR(members->members[1]->extent.left - doc.ge.pageOriginX, 8000, 5);
  EXPECT_NEAR(members->members[1]->extent.top - doc.ge.pageOriginY, 2000, 5);
}

// A group flipped as a whole mirrors its shapes about its centre: the group shape's
// flags in LibreOffice's deck are given the horizontal flip.
TEST(PptFilter, AFlippedGroupMirrorsItsShapes) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path ppt = converted("shapes", readAll(fs::path(KV_TEST_DATA) / "shapes.fodp"));
  ASSERT_TRUE(fs::exists(ppt));
  std::string bytes = readAll(ppt);
  // The first group shape record of a group within the slide: its flags 0x201.
  const std::string sp("\x02\x00\x0A\xF0\x08\x00\x00\x00", 8), flags("\x01\x02\x00\x00", 4);
  size_t at = 0;
  for (at = bytes.find(sp); at != std::string::npos; at = bytes.find(sp, at + 1))
    if (bytes.compare(at + 12, 4, flags) == 0) break;
  ASSERT_NE(at, std::string::npos);
  bytes[at + 12] = '\x41';
  const fs::path flipped = scratch() / "flipped.ppt";
  std::ofstream(flipped, std::ios::binary) << bytes;
  auto groupOf = [&](const fs::path& deck, const fs::path& kg) -> std::vector<Extent> {
    const RunResult r = filter(deck, kg);
    EXPECT_EQ(r.status, 0) << r.err;
    ReadDoc doc(kg);
    std::vector<Extent> out;
    const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
    for (int i = 0; g && i < g->count; ++i) {
      if (g->members[i]->kind != GROUP) continue;
      out.push_back(g->members[i]->extent);
      const auto* m = static_cast<const GroupData*>(g->members[i]->data);
      for (int k = 0; m && k < m->count; ++k) out.push_back(m->members[k]->extent);
      break;
    }
    return out;
  };
  const std::vector<Extent> plain = groupOf(ppt, scratch() / "plain.kg"), mirrored = groupOf(flipped, scratch() / "flipped.kg");
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(mirrored.size(), 3u);
  const int64_t twice = int64_t(plain[0].left) + plain[0].right;
  EXPECT_NEAR(mirrored[0].left, plain[0].left, 2);
  EXPECT_NEAR(mirrored[0].right, plain[0].right, 2);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_NEAR(mirrored[i].left, twice - plain[i].right, 3) << i;
    EXPECT_NEAR(mirrored[i].right, twice - plain[i].left, 3) << i;
    EXPECT_NEAR(mirrored[i].top, plain[i].top, 2) << i;
  }
}

// Pictures become images in their frames with the pixel sizes ImageMagick reads
// from the sources; a picture used twice is read once and copied.
TEST(PptFilter, LibreOfficePictures) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path png = scratch() / "red.png", jpeg = scratch() / "blue.jpg";
  CommandOutput("ppmmake red 40 30 | pnmtopng > " + png.string() + " 2>/dev/null");
  CommandOutput("ppmmake blue 24 16 | ppmtojpeg > " + jpeg.string() + " 2>/dev/null");
  std::string flat = readAll(fs::path(KV_TEST_DATA) / "pictures.fodp");
  for (const auto& [mark, file] : {std::pair{"@PNG@", png}, std::pair{"@JPEG@", jpeg}}) {
    const std::string data = CommandOutput("base64 -w0 " + file.string());
    for (size_t at; (at = flat.find(mark)) != std::string::npos;) flat.replace(at, std::strlen(mark), data);
  }
  const fs::path ppt = converted("pictures", flat);
  ASSERT_TRUE(fs::exists(ppt));
  const fs::path kg = scratch() / "pictures.kg";
  const RunResult r = filter(ppt, kg);
  ASSERT_EQ(r.status, 0) << r.err;
  size_t reads = 0;
  for (size_t at = 0; (at = r.out.find("Reading PNG picture information", at)) != std::string::npos; ++at) ++reads;
  EXPECT_EQ(reads, 1u) << r.out;
  auto size = [](const fs::path& f) { return CommandOutput("identify -format '%w %h' " + f.string()); };
  struct Case {
    Point at;
    fs::path source;
  } cases[] = {{{1000, 1000}, png}, {{4000, 1000}, jpeg}, {{1000, 4000}, png}};
  ReadDoc doc(kg);
  ASSERT_EQ(doc.ge.pageCount, 1);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  std::vector<const thing*> images;
  for (int i = 0; g && i < g->count; ++i)
    if (g->members[i]->kind == IMAGE) images.push_back(g->members[i]);
  ASSERT_EQ(images.size(), std::size(cases));
  for (size_t i = 0; i < images.size(); ++i) {
    const auto* im = static_cast<const ImageData*>(images[i]->data);
    EXPECT_EQ(std::to_string(im->width) + " " + std::to_string(im->height), size(cases[i].source)) << i;
    EXPECT_NEAR(images[i]->extent.left - doc.ge.pageOriginX, cases[i].at.x, 5) << i;
    EXPECT_NEAR(images[i]->extent.top - doc.ge.pageOriginY, cases[i].at.y, 5) << i;
  }
}

// --- Compound files written here ---------------------------------------------------------

std::string le(std::initializer_list<uint32_t> words, int width) {
  std::string s;
  for (uint32_t w : words)
    for (int i = 0; i < width; ++i) s.push_back(char(w >> (8 * i)));
  return s;
}
// An 8-byte record: version nibble and instance, type, body.
std::string rec(uint16_t verInst, uint16_t type, const std::string& body) {
  return le({verInst, type}, 2) + le({uint32_t(body.size())}, 4) + body;
}
std::string rec95(uint32_t type, uint32_t ver, const std::string& body, uint32_t instance = 0) {
  return le({type, ver, uint32_t(body.size()), instance}, 4) + body;
}
std::string chars(const std::string& text) {
  std::string s;
  for (char c : text) s += std::string{c, '\0'};
  return s;
}

// A PowerPoint 97 document stream of one slide with a title text, its persist
// directory and user edit, and the Current User record that points at the edit.
struct SlideLayout {
  int32_t geometry = 0;
  std::vector<uint8_t> placeholderIds;
  int32_t placement = -1;  // the title shape's placeholder position; -1: a plain text box
  uint16_t flags = 1;      // bit 0: the slide shows the master's objects
  int32_t alignment = -1;  // the title paragraph's alignment; -1: none given
  std::string shapeRecords = {};  // records of the title shape before its text
  std::string notes = {};  // the text of the slide's notes body; empty: no notes
  bool master = true;      // whether the notes come with a main master
  std::string documentRecords = {};  // records at the end of the Document container
  int32_t objectRef = -1;  // the embedded object the title shape shows; -1: none
  std::string trailing = {};  // records after the user edit
};

struct Deck97 {
  std::string document, currentUser;
  explicit Deck97(const std::string& title, uint32_t token = 0xE391C05F, bool loopingEdits = false,
                  const SlideLayout& layout = {}) {
    const std::string documentAtom = rec(0x0001, 1001, le({5760, 4320, 4320, 5760}, 4) + std::string(24, '\0'));
    const std::string slideList =
        rec(0x000F, 4080, rec(0, 1011, le({2, 0, 0, 256, 0}, 4)));  // persist 2, slide id 256
    // Notes come with the main master (persist 4), whose end converts the slide
    // lists, and the notes list (persist 3).
    const std::string lists =
        layout.notes.empty() ? slideList
                             : (layout.master ? rec(0x001F, 4080, rec(0, 1011, le({4, 0, 0, 0x80000000, 0}, 4))) : "") +
                                   slideList +
                                   rec(0x002F, 4080, rec(0, 1011, le({3, 0, 0, 257, 0}, 4)));
    const std::string docContainer = rec(0x000F, 1000, documentAtom + lists + layout.documentRecords);
    const std::string styles =
        layout.alignment < 0
            ? ""
            : rec(0, 4001, le({uint32_t(title.size() + 1)}, 4) + le({0}, 2) + le({0x800}, 4) +
                               le({uint32_t(layout.alignment)}, 2) + le({uint32_t(title.size() + 1), 0}, 4));
    const std::string textbox =
        rec(0x000F, 61453, rec(0, 3999, le({0}, 4)) + rec(0, 4000, chars(title)) + styles);
    const std::string clientData =
        layout.placement >= 0 ? rec(0x000F, 61457, rec(0, 3011, le({uint32_t(layout.placement)}, 4) + le({13, 0, 0, 0}, 1)))
        : layout.objectRef >= 0 ? rec(0x000F, 61457, rec(0, 3009, le({uint32_t(layout.objectRef)}, 4)))
                                : "";
    const std::string shape =
        rec(0x000F, 61444, layout.shapeRecords + rec(0, 61456, le({100, 200, 5000, 1000}, 2)) + clientData + textbox);
    std::string ids(8, '\0');
    for (size_t i = 0; i < layout.placeholderIds.size() && i < 8; ++i) ids[i] = char(layout.placeholderIds[i]);
    const std::string slideAtom =
        rec(0x0002, 1007, le({uint32_t(layout.geometry)}, 4) + ids + le({0, 0}, 4) + le({layout.flags, 0}, 2));
    const std::string slide = rec(0x000F, 1006, slideAtom +
                                                    rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, shape))));
    const uint32_t slideAt = uint32_t(docContainer.size());
    std::string notes;
    if (!layout.notes.empty()) {
      const std::string body =
          rec(0x000F, 61444,
              rec(0, 61456, le({500, 4000, 5000, 6000}, 2)) +
                  rec(0x000F, 61457, rec(0, 3011, le({1}, 4) + le({12, 0, 0, 0}, 1))) +
                  rec(0x000F, 61453, rec(0, 3999, le({2}, 4)) + rec(0, 4000, chars(layout.notes))));
      notes = rec(0x000F, 1008, rec(0x0001, 1009, le({256, 0}, 4)) +
                                    rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, body))));
    }
    const uint32_t notesAt = slideAt + uint32_t(slide.size());
    // The notes style: 20 points.
    const std::string master =
        notes.empty() || !layout.master ? "" : rec(0x000F, 1016, rec(0x0020, 4003, le({1}, 2) + le({0, 0x20000}, 4) + le({20}, 2)));
    const uint32_t masterAt = notesAt + uint32_t(notes.size());
    const uint32_t dirAt = masterAt + uint32_t(master.size());
    const std::string dir = notes.empty() ? rec(0, 6002, le({1 | 2u << 20, 0, slideAt}, 4))
                                          : rec(0, 6002, le({1 | 4u << 20, 0, slideAt, notesAt, masterAt}, 4));
    const uint32_t editAt = dirAt + uint32_t(dir.size());
    const uint32_t previous = loopingEdits ? editAt : 0;
    const std::string edit = rec(0, 4085, le({0, 0, previous, dirAt, 1, 3}, 4) + le({1, 0}, 2));
    document = docContainer + slide + notes + master + dir + edit + layout.trailing;
    currentUser = rec(0, 4086, le({20, token, editAt}, 4) + le({0, 0x3F4}, 2) + le({3, 0}, 1) + le({0}, 2));
  }
};

// A deck as PowerPoint writes one: the slide texts in the document's slide list,
// a main master, and one title-and-body slide whose placeholder shapes refer to
// the texts by index; the body's second paragraph is one level down.
std::string outlineDeck(std::string& currentUser, const std::string& masterBody = "", uint32_t bodyType = 1,
                        bool withMaster = true, const std::string& slideRecords = "",
                        const std::string& documentRecords = "", const std::string& firstParagraph = le({0}, 4)) {
  const std::string title = "Outline title", body = "First point\rSecond point";
  const std::string documentAtom = rec(0x0001, 1001, le({5760, 4320, 4320, 5760}, 4) + std::string(24, '\0'));
  const std::string masters = withMaster ? rec(0x001F, 4080, rec(0, 1011, le({3, 0, 0, 0x80000000, 0}, 4))) : "";
  const std::string styles =
      rec(0, 4001, le({12}, 4) + le({0}, 2) + firstParagraph + le({13}, 4) + le({1}, 2) + le({0}, 4));
  const std::string slides =
      rec(0x000F, 4080, rec(0, 1011, le({2, 0, 2, 256, 0}, 4)) + rec(0, 3999, le({0}, 4)) +
                            rec(0, 4000, chars(title)) + rec(0, 3999, le({bodyType}, 4)) + rec(0, 4000, chars(body)) +
                            styles);
  const std::string docContainer = rec(0x000F, 1000, documentAtom + masters + slides + documentRecords);
  const std::string master = withMaster ? rec(0x000F, 1016, masterBody) : "";
  auto shape = [](uint32_t placement, uint32_t index) {
    return rec(0x000F, 61444,
               rec(0, 61456, le({100, 200, 5000, 1000}, 2)) +
                   rec(0x000F, 61457, rec(0, 3011, le({placement}, 4) + le({13, 0, 0, 0}, 1))) +
                   rec(0x000F, 61453, rec(0, 3998, le({index}, 4))));
  };
  const std::string slide =
      rec(0x000F, 1006, rec(0x0002, 1007, le({1}, 4) + le({13, 14, 0, 0, 0, 0, 0, 0}, 1) + le({0, 0, 1}, 4)) +
                            slideRecords + rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, shape(0, 0) + shape(1, 1)))));
  const uint32_t masterAt = uint32_t(docContainer.size()), slideAt = masterAt + uint32_t(master.size());
  const uint32_t dirAt = slideAt + uint32_t(slide.size());
  const std::string dir = rec(0, 6002, le({1 | 3u << 20, 0, slideAt, masterAt}, 4));
  const uint32_t editAt = dirAt + uint32_t(dir.size());
  const std::string edit = rec(0, 4085, le({0, 0, 0, dirAt, 1, 4}, 4) + le({1, 0}, 2));
  currentUser = rec(0, 4086, le({20, 0xE391C05F, editAt}, 4) + le({0, 0x3F4}, 2) + le({3, 0}, 1) + le({0}, 2));
  return docContainer + master + slide + dir + edit;
}

std::vector<std::string> kgTexts(const fs::path& kg) {
  ReadDoc doc(kg);
  std::vector<std::string> all;
  for (int i = 0; i < doc.ge.pageCount; ++i)
    for (const std::string& s : doc.pageTexts(i)) all.push_back(s);
  return all;
}

// A colour-map index of a document read back as 0x00BBGGRR.
uint32_t rgb(ReadDoc& d, int index) {
  int r = 0, g = 0, b = 0;
  ExtractRGBCmapEntry(&d.ge, nullptr, 0, index, &r, &g, &b);
  return uint32_t(r | g << 8 | b << 16);
}

// deck7's master is filled #e0f0ff (its background shape's fill colour, which
// LibreOffice fills every slide without a background of its own with; white, the
// scheme's, before), and its seventh slide's free forms of Bézier pieces are curves:
// the arch (2.5 by 2 in, "M 0 2000 C 500 0 2000 0 2500 2000") has its two ends as
// nodes, 2.5 in apart, and its two controls 2 in above them, where it was a
// trapezoid through all four, and the S-curve's pieces have controls too.
TEST(PptFilter, MastersBackgroundAndCurvedFreeForms) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("deck7");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_TRUE(doc.ge.tmpl && doc.ge.pageCount == 9);
  EXPECT_EQ(rgb(doc, doc.ge.tmpl->masters[0].backgroundWords[2]), 0xFFF0E0u);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[6].group.data);
  ASSERT_TRUE(g);
  std::vector<const path*> curves;
  for (int i = 0; i < g->count; ++i)
    if (const thing* t = g->members[i]; t && t->kind == POLYLINE && t->paths && t->paths[0].nctl > 0)
      curves.push_back(&t->paths[0]);
  ASSERT_EQ(curves.size(), 2u);
  const path* arch = curves[0]->npts == 2 ? curves[0] : curves[1];
  ASSERT_EQ(arch->npts, 2);
  ASSERT_EQ(arch->nctl, 2);
  // From the first end, in mils: the other end, then the two controls.
  const Point want[3] = {{2500, 0}, {500, -2000}, {2000, -2000}};
  const Point got[3] = {arch->pts[1], arch->ctl[0], arch->ctl[1]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].x - arch->pts[0].x, want[i].x, 30) << i;
    EXPECT_NEAR(got[i].y - arch->pts[0].y, want[i].y, 30) << i;
  }
  EXPECT_GE((arch == curves[0] ? curves[1] : curves[0])->npts, 4);
}

// deck7's sixth slide holds a rectangle turned by 30 degrees with the text "Turned 30":
// the text turns with it (a text angle of 30 degrees counter-clockwise, as LibreOffice
// draws it; level before) and stays inside the turned rectangle's bounds.
TEST(PptFilter, ATurnedShapesTextTurnsWithIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("deck7");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_GE(doc.ge.pageCount, 6);
  const thing* slide = &doc.ge.pages[5].group;
  const thing* text = boxHolding(slide, "Turned 30");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->attr.w[TA_ANGLE], 300000);
  const auto* g = static_cast<const GroupData*>(slide->data);
  const thing* shape = nullptr;
  for (int i = 0; g && i < g->count; ++i)
    if (const thing* t = g->members[i]; t && t->kind == RECTANGLE && t->extent.left <= text->extent.left &&
                                        t->extent.right >= text->extent.left && t->extent.top <= text->extent.top &&
                                        t->extent.bottom >= text->extent.top)
      shape = t;
  EXPECT_TRUE(shape) << "the text's corner lies in no rectangle";
}

// deck7's sixth slide fills an ellipse with LibreOffice's linear gradient of blue at
// the top to red (PowerPoint's shading of 180 degrees) and a rounded rectangle with
// its radial yellow to green (shading from the middle): the ellipse takes the plain
// linear gradient, back colour blue at the top (reversed before), the rectangle the
// gradient from the middle, yellow at its edges and green in it (a linear white to
// yellow before).
TEST(PptFilter, LinearAndRadialGradients) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("deck7");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_GE(doc.ge.pageCount, 6);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[5].group.data);
  const thing *ellipse = nullptr, *radial = nullptr;
  for (int i = 0; g && i < g->count; ++i) {
    const thing* t = g->members[i];
    if (t && t->kind == ELLIPSE && !ellipse) ellipse = t;
    if (t && t->kind == RECTANGLE && t->attr.w[TA_FILL_TYPE] == 4) radial = t;
  }
  ASSERT_TRUE(ellipse && radial);
  EXPECT_EQ(ellipse->attr.w[TA_FILL_TYPE], 2);
  EXPECT_EQ(rgb(doc, ellipse->attr.w[TA_FILL_BG]), 0xFF0000u) << "blue at the top";
  EXPECT_EQ(rgb(doc, ellipse->attr.w[TA_FILL_FG]), 0x0000FFu);
  EXPECT_EQ(rgb(doc, radial->attr.w[TA_FILL_FG]), 0x00FFFFu) << "yellow at the edges";
  EXPECT_EQ(rgb(doc, radial->attr.w[TA_FILL_BG]), 0x008000u) << "green in the middle";
}

// deck7's sixth slide holds a diamond with the text "Diamond" and an ellipse with
// "Linear ellipse": each text stands in the box within the shape's outline, as
// LibreOffice draws it (the diamond's the middle half of its box each way, the
// ellipse's 3163 of 21600 in from each side), where the diamond's stood at the box's
// top-left corner, over the diamond's edge, and the ellipse's at its box's corner,
// outside its curve.
TEST(PptFilter, ShapesTextsStandWithinTheirOutlines) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("deck7");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_GE(doc.ge.pageCount, 6);
  const thing* slide = &doc.ge.pages[5].group;
  const auto* g = static_cast<const GroupData*>(slide->data);
  const struct {
    const char* text;
    int kind;
    int inset;  // in 21600ths of the box
  } cases[] = {{"Diamond", RECTANGLE, 5400}, {"Linear ellipse", ELLIPSE, 3163}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const thing* text = boxHolding(slide, c.text);
    ASSERT_TRUE(text);
    const thing* shape = nullptr;
    for (int i = 0; g && i < g->count; ++i)
      if (const thing* t = g->members[i]; t && t->kind == c.kind && t->data &&
                                          (c.kind != RECTANGLE || static_cast<const RectData*>(t->data)->shape[0] == 5))
        shape = t;
    ASSERT_TRUE(shape);
    const Extent& d = shape->extent;
    const int64_t w = int64_t(d.right - d.left) * c.inset / 21600, h = int64_t(d.bottom - d.top) * c.inset / 21600;
    EXPECT_NEAR(text->extent.left, d.left + w, 20);
    EXPECT_LE(text->extent.right, d.right - w + 20);
    EXPECT_GE(text->extent.top, d.top + h - 20);
    EXPECT_LE(text->extent.bottom, d.bottom - h + 20);
  }
}

// deck7's texts outside placeholders (a shape's text, a table cell, a text box) are
// set in the face of the master's style for other texts, LibreOffice's sans face that
// the titles have too, where they took the converter's default, Times.
TEST(PptFilter, TextsOutsidePlaceholdersTakeTheMastersFace) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("deck7");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_GE(doc.ge.pageCount, 6);
  auto face = [&](const thing* box) {
    const auto* d = box ? static_cast<const TextboxData*>(box->data) : nullptr;
    if (!d || d->childCount < 1 || !d->children[0]) return std::string("none");
    const int f = d->children[0]->attr.w[TA_FONT];
    return f >= 0 && f < doc.ge.fontCount && doc.ge.fonts && doc.ge.fonts[f] ? std::string(doc.ge.fonts[f]) : "?";
  };
  const std::string title = face(boxHolding(&doc.ge.pages[5].group, "Shapes and fills"));
  EXPECT_EQ(title.find("Times"), std::string::npos) << title;
  const struct {
    int page;
    const char* text;
  } texts[] = {{3, "Item"}, {3, "Plums"}, {4, "Caption under the picture"}, {5, "Solid box"}, {5, "Diamond"}};
  for (const auto& t : texts) EXPECT_EQ(face(boxHolding(&doc.ge.pages[t.page].group, t.text)), title) << t.text;
}

// The text boxes of a group, those of its placeholders and inner groups too.
void textBoxes(const thing* group, std::vector<const thing*>& out) {
  const auto* g = group && group->data ? static_cast<const GroupData*>(group->data) : nullptr;
  for (int i = 0; g && i < g->count; ++i) {
    const thing* t = g->members[i];
    if (t && t->kind == TEMPLATE) t = static_cast<const TemplateData*>(t->data)->part;
    if (t && t->kind == GROUP) textBoxes(t, out);
    if (t && t->kind == TEXTBOX) out.push_back(t);
  }
}

// deck7's third slide numbers its outline 1. 2. 3. with a second level a) b), and
// numbers.fodp's slide counts 1. from 4 with a second level of i., and text boxes
// A), I. from 2 and (1). Each numbered paragraph the filter writes starts with the
// number LibreOffice draws for it in its PDF of the same deck, where every one came
// out with a bullet; the paragraph's bullet is off and its number takes the bullet's
// size (LibreOffice's 45 % of the text).
TEST(PptFilter, NumberedParagraphsKeepTheirNumbers) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const std::regex numbered(R"(^\(?[0-9A-Za-z]+[.)]\S)");
  for (const auto& [name, page] : {std::pair<std::string, int>{"deck7", 2}, {"numbers", 0}}) {
    SCOPED_TRACE(name);
    const fs::path ppt = converted(name + "-numbered", readAll(fs::path(KV_TEST_DATA) / (name + ".fodp")));
    const fs::path kg = scratch() / (name + "-numbered.kg");
    ASSERT_EQ(filter(ppt, kg).status, 0);
    CommandOutput("cd " + scratch().string() + " && timeout 300 soffice -env:UserInstallation=file://" +
                  (scratch() / "profile").string() + " --headless --convert-to pdf " + ppt.filename().string() +
                  " >/dev/null 2>&1");
    const std::string pdf = (scratch() / (name + "-numbered.pdf")).string(), number = std::to_string(page + 1);
    // LibreOffice's lines that start with a number, and the filter's paragraphs, each
    // without its spaces.
    auto squeezed = [](std::string s) {
      s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }), s.end());
      return s;
    };
    std::vector<std::string> want;
    std::istringstream lo(CommandOutput("pdftotext -raw -f " + number + " -l " + number + " " + pdf + " -"));
    for (std::string line; std::getline(lo, line);)
      if (std::regex_search(line, numbered)) want.push_back(squeezed(line));
    ASSERT_GE(want.size(), name == "deck7" ? 5u : 11u) << "LibreOffice's PDF";
    ReadDoc doc(kg);
    ASSERT_GT(doc.ge.pageCount, page);
    std::vector<std::string> got;
    for (std::string text : doc.pageTexts(page)) {
      text = std::regex_replace(text, std::regex(R"(^\[[0-9]+\])"), "");
      std::istringstream paragraphs(text);
      for (std::string p; std::getline(paragraphs, p);)
        if (std::regex_search(squeezed(p), numbered)) got.push_back(squeezed(p));
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // Each TEXT of a box holding a numbered paragraph: no bullet; the numbers are
    // smaller than the words after them.
    std::vector<const thing*> boxes;
    textBoxes(&doc.ge.pages[page].group, boxes);
    int labels = 0;
    for (const thing* box : boxes) {
      const auto* d = static_cast<const TextboxData*>(box->data);
      for (int k = 0; k + 1 < d->childCount; ++k) {
        const auto* td = static_cast<const TextData*>(d->children[k]->data);
        const std::string run = td && td->chars ? ReadDoc::narrow(td->chars, td->length) : "";
        if (!std::regex_search(squeezed(run) + "x", numbered) || run.back() != ' ') continue;
        ++labels;
        EXPECT_EQ(d->children[k]->attr.w[TA_PARA0 + 3], 0) << run;
        EXPECT_EQ(d->children[k + 1]->attr.w[TA_PARA0 + 3], 0) << run;
        EXPECT_LT(d->children[k]->attr.w[TA_SIZE], d->children[k + 1]->attr.w[TA_SIZE]) << run;
      }
    }
    EXPECT_EQ(size_t(labels), want.size());
  }
}

const thing* findKind(const thing* group, int kind) {
  if (!group || !group->data) return nullptr;
  const auto* g = static_cast<const GroupData*>(group->data);
  for (int i = 0; i < g->count; ++i) {
    const thing* t = g->members[i];
    if (t && t->kind == kind) return t;
    if (t && t->kind == GROUP)
      if (const thing* inner = findKind(t, kind)) return inner;
  }
  return nullptr;
}

TEST(PptFilter, VersionPaths) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const Deck97 d("Dual title");
  // A 95 stream: a document with one title slide, its title in a text container.
  const std::string doc95 = rec95(1000, 0xF, rec95(1001, 0, le({5760, 4320, 4320, 5760, 0, 0, 0, 0, 1, 0}, 4)));
  // The title's runs: 40 points bold and blue; right aligned. The main master's
  // style list starts with the title master.
  const std::string charRun95 =
      le({10}, 4) + std::string(16, '\0') + le({0, 40}, 2) + le({0}, 4) + le({1}, 2) + le({0, 0, 255, 0}, 1) +
      std::string(10, '\0');
  const std::string paraRun95 = le({10}, 4) + std::string(16, '\0') + le({2}, 1) + std::string(51, '\0');
  // A body text (placeholder 13, of no area of the layout) whose bullet is on,
  // in red of its own.
  const std::string bodyRun95 = le({9}, 4) + std::string(16, '\0') + le({0x44, 0, 255, 0, 0, 0}, 1) +
                                std::string(46, '\0');
  const std::string body95 =
      rec95(4064, 0xF, rec95(3011, 0, le({13, 0}, 1) + le({0}, 2) + le({9}, 4)) + rec95(3999, 0, le({1}, 4)) +
                           rec95(2030, 0, "Old body", 53) + rec95(2030, 0, bodyRun95, 48));
  const std::string master95 = rec95(1016, 0xF, "") + rec95(2000, 0xF, rec95(1007, 0, le({0, 0}, 4)), 11);
  // A metafile picture in the left upper quarter of the slide (coordinates from
  // its middle), which the slide refers to.
  const std::string picture95 =
      rec95(4038, 0, le({0, uint32_t(-1440), uint32_t(-1080), 0, 0}, 4)) +
      rec95(4033, 0, readAll(fs::path(KV_TEST_DATA) / "../../../image/tests/data/shapes.wmf"));
  const std::string slide95 =
      master95 + picture95 +
      rec95(1006, 0xF, rec95(1015, 0, le({0}, 4) + std::string(8, '\0')) + rec95(4036, 0, le({2}, 4)) +
                           rec95(4064, 0xF, rec95(3999, 0, le({0}, 4)) + rec95(2030, 0, "Old title", 53) +
                                                rec95(2030, 0, charRun95, 47) + rec95(2030, 0, paraRun95, 48)) +
                           body95);
  struct Case {
    const char* name;
    CompoundStreams root;
    std::u16string storage;
    CompoundStreams inStorage;
    const char* versionLine;
    std::vector<std::string> texts;
  } cases[] = {
      {"dual", {{u"Header", "junk"}}, u"PP97_DUALSTORAGE",
       {{u"PowerPoint Document", d.document}, {u"Current User", d.currentUser}},
       "MS Powerpoint Version 97/2000 Document", {"Dual title"}},
      {"ninety-five", {{u"Header", std::string(8, '\0')}, {u"PowerPoint Document", doc95 + slide95}}, u"", {},
       "MS Powerpoint Version 7 Document", {"Old title", "Old body"}},
  };
  for (const Case& c : cases) {
    const fs::path in = scratch() / (std::string(c.name) + ".ppt"), out = scratch() / (std::string(c.name) + ".kg");
    WriteCompound(in, c.root, c.storage, c.inStorage);
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_NE(r.out.find(c.versionLine), std::string::npos) << c.name << r.out;
    EXPECT_EQ(kgTexts(out), c.texts) << c.name;
  }
  // The title slide's layout.
  ReadDoc doc(scratch() / "ninety-five.kg");
  ASSERT_EQ(doc.ge.pageCount, 1);
  EXPECT_EQ(std::vector<int32_t>(doc.ge.pages[0].layoutId, doc.ge.pages[0].layoutId + 5),
            (std::vector<int32_t>{0, 1, 3, 3, 3}));
  ASSERT_NE(doc.ge.tmpl, nullptr);
  EXPECT_NE(doc.ge.tmpl->extraPage, nullptr) << "the title master";
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  ASSERT_TRUE(g && g->count == 3 && g->members[1]->kind == TEXTBOX);
  // The picture where its rectangle says: 2.5 by 1.875 inches from the corner.
  EXPECT_NEAR(g->members[0]->extent.left - doc.ge.pageOriginX, 2500, 5);
  EXPECT_NEAR(g->members[0]->extent.top - doc.ge.pageOriginY, 1875, 5);
  const thing* box = g->members[1];
  EXPECT_EQ(box->attr.w[TA_HOR_JUST], 2);
  const auto* frame = static_cast<const TextboxData*>(box->data);
  ASSERT_GT(frame->childCount, 0);
  const ThingAttr& a = frame->children[0]->attr;
  EXPECT_EQ(a.w[TA_SIZE], 400000);
  EXPECT_EQ(a.w[TA_BOLD], 1);
  int r = 0, gr = 0, b = 0;
  ExtractRGBCmapEntry(&doc.ge, nullptr, 0, a.w[TA_FILL_FG], &r, &gr, &b);
  EXPECT_EQ(std::vector<int>({r, gr, b}), (std::vector<int>{0, 0, 255}));
  const thing* body = boxHolding(&doc.ge.pages[0].group, "Old body");
  ASSERT_NE(body, nullptr);
  const ThingAttr& bullet = static_cast<const TextboxData*>(body->data)->children[0]->attr;
  EXPECT_EQ(bullet.w[TA_PARA0 + 3], 2);
  EXPECT_EQ(rgb(doc, bullet.w[TA_PARA0 + 5]), 0x0000FFu);
}

// PowerPoint 95 drawing objects, in coordinates from the slide's middle (576 to
// the inch): a rectangle, a group of an ellipse and a rectangle, a polygon placed
// by its rectangle, and one without, whose point (0, 0) is the slide's middle.
TEST(PptFilter, Drawing95) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const std::string doc95 = rec95(1000, 0xF, rec95(1001, 0, le({5760, 4320, 4320, 5760, 0, 0, 0, 0, 1, 0}, 4)));
  const std::string master95 = rec95(1016, 0xF, "") + rec95(2000, 0xF, rec95(1007, 0, le({0, 0}, 4)), 11);
  // Solid fills, thin lines.
  const std::string single = rec95(3005, 0, le({0, 0, 0, 1}, 1) + le({0, 0}, 4) + le({0, 1}, 1) + std::string(2, '\0') +
                                                 le({0, 0, 0}, 4) + le({0, 0}, 1) + le({0}, 4) + std::string(2, '\0') +
                                                 le({0, 0}, 4));
  auto shape = [](int32_t kind, int32_t l, int32_t t, int32_t r, int32_t b) {
    return rec95(3008, 0xF, rec95(3009, 0, le({uint32_t(kind), 0, 0, uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b), 0, 0, 0}, 4)));
  };
  auto points = [](std::initializer_list<uint32_t> xy) { return rec95(3035, 0, le({uint32_t(xy.size() / 2)}, 2) + le(xy, 4)); };
  const std::string polygon =
      rec95(3016, 0xF, rec95(3017, 0, le({0, uint32_t(-576), 576, 0}, 4) + std::string(24, '\0')) +
                           points({0, 0, 576, 0, 0, 576}));
  const std::string loose = rec95(3016, 0xF, points({0, 0, 288, 288}));
  // A background shape (instance 28) filled solid yellow, given as RGB.
  const std::string yellow = rec95(3005, 0, le({0, 0, 0, 1}, 1) + le({0, 0}, 4) + le({0, 1}, 1) + std::string(2, '\0') +
                                                 le({0, 0xFE00FFFF, 0}, 4) + le({0, 0}, 1) + le({0}, 4) +
                                                 std::string(2, '\0') + le({0, 0}, 4));
  const std::string background = yellow + rec95(3008, 0xF, rec95(3009, 0, le({uint32_t(-3), 0, 0, 0, 0, 1, 1, 0, 0, 0}, 4)), 28);
  const std::string slide95 =
      master95 + rec95(1006, 0xF, rec95(1015, 0, le({0}, 4) + std::string(8, '\0')) + single +
                                      shape(-3, -1440, -1080, 0, 0) +
                                      rec95(3001, 0xF, shape(-1, 0, 0, 576, 576) + shape(-3, 576, 576, 1152, 1152)) +
                                      polygon + loose + background);
  const fs::path in = scratch() / "drawing95.ppt", out = scratch() / "drawing95.kg";
  WriteCompound(in, {{u"Header", std::string(8, '\0')}, {u"PowerPoint Document", doc95 + slide95}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  ASSERT_EQ(doc.ge.pageCount, 1);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  ASSERT_TRUE(g);
  struct Case {
    int kind;
    int32_t left, top, right, bottom;  // -1: not compared
  } cases[] = {
      {RECTANGLE, 2500, 1875, 5000, 3750},
      {GROUP, 5000, 3750, 7000, 5750},
      {POLYLINE, 5000, 2750, 6000, 3750},
      {POLYLINE, 5000, 3750, 5500, 4250},
  };
  std::vector<const thing*> made;
  for (int i = 0; i < g->count; ++i)
    if (g->members[i]->kind != TEMPLATE && g->members[i]->kind != TEXTBOX) made.push_back(g->members[i]);
  ASSERT_EQ(made.size(), std::size(cases));
  const int32_t ox = doc.ge.pageOriginX, oy = doc.ge.pageOriginY;
  for (size_t i = 0; i < made.size(); ++i) {
    const Case& c = cases[i];
    const Extent& e = made[i]->extent;
    EXPECT_EQ(made[i]->kind, c.kind) << i;
    EXPECT_NEAR(e.left - ox, c.left, 5) << i;
    EXPECT_NEAR(e.top - oy, c.top, 5) << i;
    EXPECT_NEAR(e.right - ox, c.right, 5) << i;
    EXPECT_NEAR(e.bottom - oy, c.bottom, 5) << i;
  }
  const auto* members = static_cast<const GroupData*>(made[1]->data);
  ASSERT_TRUE(members && members->count == 2);
  EXPECT_EQ(members->members[0]->kind, ELLIPSE);
  EXPECT_EQ(members->members[1]->kind, RECTANGLE);
  // The background shape is the page's background, not a thing.
  const Page& page = doc.ge.pages[0];
  EXPECT_TRUE(page.pageFlags & 0x04);
  EXPECT_EQ(page.backgroundWords[0], 1000);
  EXPECT_EQ(page.backgroundWords[1], 5);
  EXPECT_EQ(rgb(doc, page.backgroundWords[2]), 0x00FFFFu);
}

// Placeholders of a slide's layout take the text of the shapes bound to them; those
// no shape fills are removed at the end of the slide.
TEST(PptFilter, LayoutPlaceholders) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  struct Case {
    const char* name;
    SlideLayout layout;
    std::vector<std::string> texts;
    std::vector<int32_t> layoutId;
    uint32_t hideMaster;
  } cases[] = {
      {"title and body, title bound", {1, {13, 14}, 0, 1}, {"[1]Title"}, {1, 2, 12, 12, 12}, 0},
      {"title only", {7, {13}, 0, 1}, {"[1]Title"}, {1, 12, 12, 12, 12}, 0},
      {"title and body, nothing bound", {1, {13, 14}, -1, 1}, {"Title"}, {1, 2, 12, 12, 12}, 0},
      {"master's objects hidden", {1, {13, 14}, 0, 0}, {"[1]Title"}, {1, 2, 12, 12, 12}, 1},
  };
  for (const Case& c : cases) {
    const Deck97 d("Title", 0xE391C05F, false, c.layout);
    const fs::path in = scratch() / "layout.ppt", out = scratch() / "layout.kg";
    WriteCompound(in, {{u"PowerPoint Document", d.document}, {u"Current User", d.currentUser}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1) << c.name;
    EXPECT_EQ(doc.pageTexts(0), c.texts) << c.name;
    const Page& page = doc.ge.pages[0];
    EXPECT_EQ(std::vector<int32_t>(page.layoutId, page.layoutId + 5), c.layoutId) << c.name;
    EXPECT_EQ(page.pageFlags & 1, c.hideMaster) << c.name;
  }
}

// A slide's placeholders take the texts of the slide list the slide's shapes refer
// to: the same lines as catppt reads from the list, the body's second level with
// its tab.
TEST(PptFilter, OutlineTextsInPlaceholders) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  std::string user;
  const fs::path in = scratch() / "outline.ppt", out = scratch() / "outline.kg";
  // Without a main master the lists are converted when the slide needs them.
  for (bool withMaster : {false, true}) {
    const std::string document = outlineDeck(user, "", 1, withMaster);
    WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << withMaster << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1) << withMaster;
    EXPECT_EQ(doc.pageTexts(0), (std::vector<std::string>{"[1]Outline title", "[2]First point\n\tSecond point"}))
        << withMaster;
  }
  ReadDoc doc(out);
  // catppt's lines are the placeholders' lines without the indent tabs.
  std::string ours;
  for (const std::string& t : doc.pageTexts(0)) ours += t.substr(3) + "\n";
  ours.erase(std::remove(ours.begin(), ours.end(), '\t'), ours.end());
  std::string theirs = CommandOutput("catppt " + in.string());
  theirs.erase(std::remove(theirs.begin(), theirs.end(), '\f'), theirs.end());
  EXPECT_EQ(ours, theirs);
}

// A deck as PowerPoint writes one keeps the numbering of its slide lists' texts in
// the document's extension tag, after a header naming the slide (256) and the text's
// place in its list (1, the body): the body's paragraphs are numbered 2. at each
// level, where they came out with bullets.
TEST(PptFilter, OutlineTextsTakeTheDocumentsNumbering) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const std::string entry = le({0x03000000}, 4) + le({1, 3, 2}, 2) + le({0, 0}, 4);
  const std::string outline = rec(0x000F, 4014, rec(0x0010, 4015, le({256, 1}, 4)) + rec(0, 4012, entry + entry));
  const std::string tags =
      rec(0x000F, 5000, rec(0x000F, 5002, rec(0, 4026, chars("___PPT9")) + rec(0, 5003, outline)));
  const fs::path in = scratch() / "outline-numbered.ppt", out = scratch() / "outline-numbered.kg";
  for (const bool numbered : {false, true}) {
    std::string user;
    const std::string document = outlineDeck(user, "", 1, true, "", numbered ? tags : "");
    WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1);
    const std::string body = numbered ? "[2]2. First point\n\t2. Second point" : "[2]First point\n\tSecond point";
    EXPECT_EQ(doc.pageTexts(0), (std::vector<std::string>{"[1]Outline title", body}));
  }
}

// The placeholder a shape's text fills places it by its alignment, a tenth of
// the placeholder's height below the top.
TEST(PptFilter, TitlePlacedInPlaceholder) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  for (int alignment : {-1, 0, 1, 2}) {
    const Deck97 d("Title", 0xE391C05F, false, {1, {13, 14}, 0, 1, alignment});
    const fs::path in = scratch() / "placed.ppt", out = scratch() / "placed.kg";
    WriteCompound(in, {{u"PowerPoint Document", d.document}, {u"Current User", d.currentUser}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << alignment << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1);
    const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
    ASSERT_TRUE(g && g->count > 0 && g->members[0]->kind == TEMPLATE) << alignment;
    const auto* tpl = static_cast<const TemplateData*>(g->members[0]->data);
    ASSERT_NE(tpl->part, nullptr) << alignment;
    const Extent a = tpl->area, e = tpl->part->extent;
    EXPECT_EQ(e.top, a.top + (a.bottom - a.top) / 10) << alignment;
    // A title is centred unless its paragraph says otherwise.
    const int32_t align = alignment < 0 ? 1 : alignment, w = e.right - e.left;
    const int32_t left = align == 1 ? (a.left + a.right) / 2 - w / 2 : align == 2 ? a.right - w : a.left;
    EXPECT_NEAR(e.left, left, 1) << alignment;
    EXPECT_EQ(tpl->part->attr.w[TA_HOR_JUST], align) << alignment;
  }
}

// A title placeholder shape's text anchor places its text in the placeholder:
// middle, bottom (a tenth of the height above it), or top.
TEST(PptFilter, TitleFollowsItsTextAnchor) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  enum { kTop, kMiddle, kBottom };
  const struct {
    uint32_t anchor;
    int where;
  } cases[] = {{1, kMiddle}, {4, kMiddle}, {2, kBottom}, {7, kBottom}, {5, kBottom}, {3, kTop}, {0, kTop}};
  for (const auto& c : cases) {
    SlideLayout l{1, {13, 14}, 0, 1, -1};
    l.shapeRecords = rec(0x0012, 61450, le({1024, 0xA00}, 4)) + rec(0x0013, 61451, le({135}, 2) + le({c.anchor}, 4));
    const Deck97 d("Title", 0xE391C05F, false, l);
    const fs::path in = scratch() / "anchored.ppt", out = scratch() / "anchored.kg";
    WriteCompound(in, {{u"PowerPoint Document", d.document}, {u"Current User", d.currentUser}});
    ASSERT_EQ(filter(in, out).status, 0) << c.anchor;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1);
    const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
    ASSERT_TRUE(g && g->count > 0 && g->members[0]->kind == TEMPLATE) << c.anchor;
    const auto* tpl = static_cast<const TemplateData*>(g->members[0]->data);
    ASSERT_NE(tpl->part, nullptr) << c.anchor;
    const Extent a = tpl->area, e = tpl->part->extent;
    const int32_t height = a.bottom - a.top, h = e.bottom - e.top;
    const int32_t top = c.where == kMiddle ? a.top + height / 2 - h / 2
                        : c.where == kBottom ? a.bottom - h - height / 10
                                             : a.top + height / 10;
    EXPECT_NEAR(e.top, top, 1) << c.anchor;
  }
}

// A notes text fills the notes body at its first line's offset, in black.
TEST(PptFilter, NotesBodyPlaced) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  SlideLayout layout{1, {13, 14}, 0, 1};
  layout.notes = "Speak slowly";
  const Deck97 d("Title", 0xE391C05F, false, layout);
  const fs::path in = scratch() / "notes.ppt", out = scratch() / "notes.kg";
  WriteCompound(in, {{u"PowerPoint Document", d.document}, {u"Current User", d.currentUser}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  ASSERT_EQ(doc.ge.pageCount, 1);
  EXPECT_EQ(doc.notesTexts(0), (std::vector<std::string>{"[5]", "[6]Speak slowly"}));
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].notes->data);
  const TemplateData* body = nullptr;
  for (int i = 0; i < g->count; ++i)
    if (g->members[i]->kind == TEMPLATE) body = static_cast<const TemplateData*>(g->members[i]->data);
  ASSERT_TRUE(body && body->part);
  const auto* frame = static_cast<const TextboxData*>(body->part->data);
  EXPECT_EQ(doc.ge.tmpl->notesAttr[0].w[TA_SIZE], 200000);
  EXPECT_EQ(doc.ge.tmpl->notesAttr[1].w[TA_SIZE], 200000);
  EXPECT_EQ(doc.ge.tmpl->notesAttr[0].w[TA_L_SPACE], 278);
  EXPECT_EQ(body->part->extent.top, body->area.top + 278 - frame->textOffsetY);
  ASSERT_GT(frame->childCount, 0);
  const int colour = frame->children[0]->attr.w[TA_FILL_FG];
  ASSERT_TRUE(doc.ge.cmaps && colour >= 0 && colour < doc.ge.cmaps[0].count);
  EXPECT_STREQ(doc.ge.cmaps[0].entries[colour].name, "Black");
  // Without a main master the notes still find their slide by its id.
  layout.master = false;
  const Deck97 bare("Title", 0xE391C05F, false, layout);
  WriteCompound(in, {{u"PowerPoint Document", bare.document}, {u"Current User", bare.currentUser}});
  ASSERT_EQ(filter(in, out).status, 0);
  ReadDoc masterless(out);
  ASSERT_EQ(masterless.ge.pageCount, 1);
  EXPECT_EQ(masterless.notesTexts(0), (std::vector<std::string>{"[5]", "[6]Speak slowly"}));
}

// The main master's scheme becomes the template's colours and its records'; a
// slide's own scheme is kept on its page, marked only when it differs.
TEST(PptFilter, ColourSchemes) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // Background, text, shadow, title, fill, three accents.
  auto scheme = [](std::initializer_list<uint32_t> rgb) { return rec(0x0010, 2032, le(rgb, 4)); };
  const std::string master = scheme({0xFFFFFF, 0x000080, 0x808080, 0x00FF00, 0x0000FF, 1, 2, 3});
  const std::string other = scheme({0x000000, 0xFFFFFF, 0x808080, 0x00FFFF, 0x0000FF, 1, 2, 3});
  const fs::path in = scratch() / "scheme.ppt", out = scratch() / "scheme.kg";
  struct Case {
    const char* name;
    std::string slideRecords;
    bool marked;
    uint32_t title;  // the slide's title colour
  } cases[] = {
      {"master's only", "", false, 0x00FF00},
      {"slide's equal", master, false, 0x00FF00},
      {"slide's own", other, true, 0x00FFFF},
  };
  for (const Case& c : cases) {
    std::string user;
    // The master's scheme is met twice: before the walk and in it.
    const std::string document = outlineDeck(user, master, 1, true, c.slideRecords);
    WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
    ASSERT_EQ(filter(in, out).status, 0) << c.name;
    ReadDoc doc(out);
    ASSERT_TRUE(doc.ge.tmpl && doc.ge.pageCount == 1) << c.name;
    const Template& t = *doc.ge.tmpl;
    EXPECT_EQ(rgb(doc, t.masters[0].scheme.colors[0]), 0x00FF00u) << c.name;
    EXPECT_EQ(rgb(doc, t.masters[0].scheme.colors[2]), 0x000080u) << c.name;
    EXPECT_EQ(rgb(doc, t.masters[0].scheme.colors[6]), 0x0000FFu) << c.name;
    EXPECT_EQ(rgb(doc, t.masters[0].scheme.colors[23]), 0x808080u) << c.name;
    EXPECT_EQ(rgb(doc, t.masters[0].backgroundWords[2]), 0xFFFFFFu) << c.name;
    EXPECT_EQ(rgb(doc, t.titleAttr[0].w[TA_FILL_FG]), 0x00FF00u) << c.name;
    EXPECT_EQ(rgb(doc, t.titleAttr[0].w[TA_LINE_FG]), 0x000080u) << c.name;
    EXPECT_EQ(rgb(doc, t.slideAttr[2].w[TA_FILL_FG]), 0x000080u) << c.name;
    EXPECT_EQ(rgb(doc, t.notesAttr[0].w[TA_SHADOW_COLOR]), 0x808080u) << c.name;
    const Page& page = doc.ge.pages[0];
    EXPECT_EQ((page.pageFlags & 0x08) != 0, c.marked) << c.name;
    EXPECT_EQ(rgb(doc, page.scheme.colors[1]), c.title) << c.name;
  }
}

// Header and footer settings: the document's for slides, a slide's own on its
// page; strings are taken from the end, the footer first; dates become fields.
// A shape's recolouring: each entry in use turns its old colour into its new one
// in the colour slots (a fill entry in the fill colour only), judged on the
// colours the shape had before any entry changed them.
TEST(PptFilter, Recolouring) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
  // 16-bit colour components: the high byte is the colour's.
  auto wide = [](uint32_t c) { return le({(c & 0xFF) << 8, c & 0xFF00, (c >> 8) & 0xFF00}, 2); };
  auto colourEntry = [&](uint32_t from, uint32_t to, uint32_t used = 1) {
    return le({used}, 2) + wide(to) + le({0xFF, 0}, 1) + le({0}, 2) + wide(from) + std::string(26, '\0');
  };
  auto fillEntry = [&](uint32_t from, uint32_t to) {
    return le({1}, 2) + wide(to) + le({0xFF, 0}, 1) + le({1, 0}, 2) + wide(from) + std::string(24, '\0');
  };
  auto atom = [](int colours, int fills, const std::string& entries) {
    return rec(0, 4071, le({0, uint32_t(colours), uint32_t(fills), 0, 0, 0}, 2) + entries);
  };
  struct Case {
    const char* name;
    std::string recolor;
    uint32_t fill, line;
  } cases[] = {
      {"none", "", red, green},
      {"colour entry", atom(1, 0, colourEntry(red, blue)), blue, green},
      {"no chaining", atom(2, 0, colourEntry(red, blue) + colourEntry(blue, green)), blue, green},
      {"swap", atom(2, 0, colourEntry(red, green) + colourEntry(green, red)), green, red},
      {"entry not in use", atom(1, 0, colourEntry(red, blue, 0)), red, green},
      {"fill entry: fill colour only", atom(0, 2, fillEntry(green, blue) + fillEntry(red, blue)), blue, green},
      {"counts beyond the body", atom(5, 5, colourEntry(red, blue)), blue, green},
  };
  for (const Case& c : cases) {
    SlideLayout l;
    l.shapeRecords = rec(0x0012, 61450, le({1024, 0xA00}, 4)) +
                     rec(0x0023, 61451, le({385}, 2) + le({red}, 4) + le({448}, 2) + le({green}, 4)) + c.recolor;
    const Deck97 deck("Recoloured", 0xE391C05F, false, l);
    const fs::path in = scratch() / "recolor.ppt", out = scratch() / "recolor.kg";
    WriteCompound(in, {{u"PowerPoint Document", deck.document}, {u"Current User", deck.currentUser}});
    ASSERT_EQ(filter(in, out).status, 0) << c.name;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1) << c.name;
    const thing* box = findKind(&doc.ge.pages[0].group, RECTANGLE);
    ASSERT_TRUE(box) << c.name;
    EXPECT_EQ(rgb(doc, box->attr.w[TA_FILL_FG]), c.fill) << c.name;
    EXPECT_EQ(rgb(doc, box->attr.w[TA_LINE_FG]), c.line) << c.name;
  }
}

// A slide's background shape gives its page the fill LibreOffice wrote (solid
// yellow), which the slide's colour scheme after it leaves standing; the master's
// solid white background leaves the template a solid fill.
TEST(PptFilter, LibreOfficeBackground) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("background");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_EQ(doc.ge.pageCount, 1);
  const Page& page = doc.ge.pages[0];
  EXPECT_EQ(page.backgroundWords[0], 1000);
  EXPECT_EQ(page.backgroundWords[1], 5);
  EXPECT_EQ(rgb(doc, page.backgroundWords[2]), 0x00FFFFu);
  EXPECT_EQ(rgb(doc, page.backgroundWords[3]), 0x00FFFFu);
  EXPECT_TRUE(page.pageFlags & 0x04);
  ASSERT_TRUE(doc.ge.tmpl);
  const int32_t* master = doc.ge.tmpl->masters[0].backgroundWords;
  EXPECT_EQ(master[0], 1000);
  EXPECT_EQ(master[1], 5);
  EXPECT_EQ(rgb(doc, master[3]), 0xFFFFFFu);
  EXPECT_TRUE(findKind(&page.group, RECTANGLE));  // the slide's own shape is still made
}

// A shape's text follows the shape's text anchor: LibreOffice's middle-anchored
// rectangle (1in to 4in down) has its text at its middle, the top-anchored one a
// point size below its top.
TEST(PptFilter, LibreOfficeTextAnchor) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = filteredFixture("textanchor");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_EQ(doc.ge.pageCount, 1);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  ASSERT_TRUE(g);
  std::vector<const thing*> boxes;
  for (int i = 0; i < g->count; ++i)
    if (g->members[i]->kind == TEXTBOX) boxes.push_back(g->members[i]);
  ASSERT_EQ(boxes.size(), 2u);
  const int32_t ox = doc.ge.pageOriginX, oy = doc.ge.pageOriginY;
  EXPECT_NEAR(boxes[0]->extent.left - ox, 1000, 5);
  EXPECT_NEAR((boxes[0]->extent.top + boxes[0]->extent.bottom) / 2 - oy, 2500, 5);
  EXPECT_NEAR(boxes[1]->extent.left - ox, 5000, 5);
  EXPECT_NEAR(boxes[1]->extent.top - oy, 1000 + 18, 2);  // 18 points
}

// The master's title and body areas are its title and body placeholders', told by
// their types: a master whose date, footer and slide number placeholders stand at
// the title's position keeps the default areas, and the slide titles stay at the
// top of their slides, one line across the slide.
TEST(PptFilter, MasterAreasByPlaceholderType) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const struct {
    const char* name;
    bool fixture;  // else the deck of deck.fodp, whose master has both placeholders
    Extent title, body;  // mils from the page's corner
  } cases[] = {
      {"unfilled", true, {250, 250, 9749, 1650}, {250, 1900, 9749, 7249}},
      {"deck", false, {500, 298, 9498, 1548}, {500, 1755, 9498, 6102}},
  };
  for (const auto& c : cases) {
    fs::path kg = scratch() / "byType.kg";
    if (c.fixture) {
      kg = filteredFixture(c.name);
    } else {
      ASSERT_EQ(filter(deck("screen", "10in", "7.5in"), kg).status, 0);
    }
    ASSERT_FALSE(kg.empty());
    ReadDoc doc(kg);
    ASSERT_TRUE(doc.ge.tmpl && doc.ge.pageCount == 3) << c.name;
    const int32_t ox = doc.ge.pageOriginX, oy = doc.ge.pageOriginY;
    for (int i = 0; i < 2; ++i) {
      const Extent want = i ? c.body : c.title, got = doc.ge.tmpl->slideExt[i];
      EXPECT_EQ((std::vector<int32_t>{got.left - ox, got.top - oy, got.right - ox, got.bottom - oy}),
                (std::vector<int32_t>{want.left, want.top, want.right, want.bottom}))
          << c.name << " area " << i;
    }
    const char* titles[] = {"Quarterly Review", "Results", "Next steps"};
    for (int p = 0; p < 3; ++p) {
      const thing* box = boxHolding(&doc.ge.pages[p].group, std::string(titles[p]));
      ASSERT_NE(box, nullptr) << c.name << " " << titles[p];
      EXPECT_LT(box->extent.top - oy, 1650) << c.name << " " << titles[p];
      EXPECT_GE(static_cast<const TextboxData*>(box->data)->fieldWidth, 8000) << c.name << " " << titles[p];
    }
  }
  // Where the host's suite holds the font metrics, the titles are measured: each
  // stands centred in the title area, its first line's baseline below its top.
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const fs::path kg = filteredFixture("unfilled");
  unsetenv("KVHOME");
  ASSERT_FALSE(kg.empty());
  ReadDoc doc(kg);
  ASSERT_TRUE(doc.ge.tmpl && doc.ge.pageCount == 3);
  const Extent area = doc.ge.tmpl->slideExt[0];
  for (const std::string title : {"Quarterly Review", "Results", "Next steps"}) {
    const thing* box = nullptr;
    for (int p = 0; p < 3 && !box; ++p) box = boxHolding(&doc.ge.pages[p].group, title);
    ASSERT_NE(box, nullptr) << title;
    const auto* d = static_cast<const TextboxData*>(box->data);
    ASSERT_EQ(d->bounder.npts, 7) << title;
    EXPECT_GT(d->bounder.pts[0].y - d->bounder.pts[1].y, 200) << title << ": 44 points' ascent";
    EXPECT_LT(box->extent.right - box->extent.left, area.right - area.left) << title;
    EXPECT_NEAR((box->extent.left + box->extent.right) / 2, (area.left + area.right) / 2, 50) << title;
  }
}

// LibreOffice writes its slide texts as shapes filled in its default blue, each run
// of text with its colour (black): the letters take the run's colour, not the
// shape's fill, which would hide them on the box.
TEST(PptFilter, TextRunsKeepTheirColourOverTheShapesFill) {
  const fs::path kg = scratch() / "runColour.kg";
  ASSERT_EQ(filter(deck("screen", "10in", "7.5in"), kg).status, 0);
  ReadDoc doc(kg);
  ASSERT_EQ(doc.ge.pageCount, 3);
  const struct {
    int page;
    const char* text;
  } texts[] = {{0, "Quarterly Review"}, {0, "Prepared by the team"}, {1, "Results"}, {2, "Next steps"}};
  for (const auto& t : texts) {
    const thing* box = boxHolding(&doc.ge.pages[t.page].group, t.text);
    ASSERT_NE(box, nullptr) << t.text;
    const auto* d = static_cast<const TextboxData*>(box->data);
    ASSERT_GT(d->childCount, 0) << t.text;
    EXPECT_EQ(rgb(doc, box->attr.w[TA_FILL_FG]), 0xCF9F72u) << t.text << ": the shape's fill";
    for (int k = 0; k < d->childCount; ++k)
      EXPECT_EQ(rgb(doc, d->children[k]->attr.w[TA_FILL_FG]), 0u) << t.text << ": its letters";
  }
}

TEST(PptFilter, HeadersAndFooters) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  auto settings = [](uint32_t instance, int format, uint32_t flags, std::initializer_list<std::string> strings) {
    std::string body = rec(0, 4058, le({uint32_t(format), flags}, 2));
    uint32_t i = 0;
    for (const std::string& t : strings) body += rec(uint16_t(i++ << 4), 4026, chars(t));
    return rec(uint16_t(0x000F | instance << 4), 4057, body);
  };
  // Flags: 1 date, 2 today's, 4 user date, 8 slide number, 16 header, 32 footer.
  struct Case {
    const char* name;
    std::string document, slide;
    std::vector<std::string> shared, own;  // date, text and number of the footer line
  } cases[] = {
      {"footer and user date", settings(3, 0, 1 | 4 | 8 | 32, {"1 May", "Foot"}), "",
       {"1 May", "Foot", "#p"}, {}},
      {"automatic date", settings(3, 7, 1 | 2, {}), "", {"#d1 #t2", "", ""}, {}},
      {"unknown format", settings(3, 0, 1 | 2, {}), "", {"#d1", "", ""}, {}},
      {"instance 0 outside a slide", settings(0, 0, 32, {"Lost"}), "", {}, {}},
      {"a slide's own", "", settings(0, 2, 1 | 2 | 32, {"Own"}), {}, {"#d4", "Own", ""}},
  };
  const fs::path in = scratch() / "hf.ppt", out = scratch() / "hf.kg";
  auto texts = [](const HdrFtrPage* p) {
    std::vector<std::string> t;
    if (p && p->footerCount > 0)
      for (const HdrFtrSlot& s : p->footers[0].slots) t.push_back(s.text ? s.text : "");
    return t;
  };
  for (const Case& c : cases) {
    std::string user;
    const std::string document = outlineDeck(user, "", 1, true, c.slide, c.document);
    WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
    ASSERT_EQ(filter(in, out).status, 0) << c.name;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1) << c.name;
    EXPECT_EQ(texts(&doc.ge.hdrFtr.pages[0]), c.shared) << c.name;
    EXPECT_EQ(texts(doc.ge.pages[0].hdrFtrPage), c.own) << c.name;
  }
}

// Field placeholders: a master text's "*" becomes the field's code; a slide's
// copy of a field and a one-character header or footer text go.
TEST(PptFilter, FieldPlaceholders) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // A drawing of text boxes, each with its field atom after its text.
  auto drawing = [](std::initializer_list<std::pair<std::string, uint16_t>> boxes) {
    std::string shapes;
    for (const auto& [text, field] : boxes)
      shapes += rec(0x000F, 61444,
                    rec(0, 61456, le({100, 2000, 3000, 2500}, 2)) +
                        rec(0x000F, 61453, rec(0, 3999, le({4}, 4)) + rec(0, 4000, chars(text)) +
                                               rec(0, field, le({uint32_t(text.size() - 1)}, 4))));
    return rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, shapes)));
  };
  const std::string master = drawing({{"Page *", 4056}, {"Date *", 4088}, {"At *", 4087}, {"*", 4090}});
  const std::string slide = drawing({{"*", 4056}, {"Today *", 4088}, {"Kept", 4089}});
  std::string user;
  const std::string document = outlineDeck(user, master, 1, true, slide);
  const fs::path in = scratch() / "fields.ppt", out = scratch() / "fields.kg";
  WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  ASSERT_TRUE(doc.ge.tmpl && doc.ge.pageCount == 1);
  std::vector<std::string> masterTexts;
  ReadDoc::texts(&doc.ge.tmpl->masters[0].group, masterTexts);
  EXPECT_EQ(masterTexts, (std::vector<std::string>{"Page #p", "Date #d1", "At #l1"}));
  EXPECT_EQ(doc.pageTexts(0),
            (std::vector<std::string>{"[1]Outline title", "[2]First point\n\tSecond point", "Kept"}));
}

// A damaged deck whose main master holds main masters inside it, one in the
// other: the first master keeps its shapes, where the innermost one took the
// template held for the middle one and the first master's page was lost.
TEST(PptFilter, MastersInsideAMasterLeaveTheFirstWhole) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const std::string box = rec(0x000F, 61444,
                              rec(0, 61456, le({100, 2000, 3000, 2500}, 2)) +
                                  rec(0x000F, 61453, rec(0, 3999, le({4}, 4)) + rec(0, 4000, chars("First master"))));
  const std::string drawing = rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, box)));
  std::string user;
  const std::string document = outlineDeck(user, drawing + rec(0x000F, 1016, rec(0x000F, 1016, "")));
  const fs::path in = scratch() / "nestedmasters.ppt", out = scratch() / "nestedmasters.kg";
  WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  ASSERT_TRUE(doc.ge.tmpl && doc.ge.pageCount == 1);
  std::vector<std::string> masterTexts;
  ReadDoc::texts(&doc.ge.tmpl->masters[0].group, masterTexts);
  EXPECT_EQ(masterTexts, (std::vector<std::string>{"First master"}));
}

// The text box of the body placeholder of a one-slide outline deck read back;
// null when the deck is not so.
const TextboxData* outlineBody(const ReadDoc& doc) {
  if (doc.ge.pageCount != 1) return nullptr;
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  if (!g || g->count < 2) return nullptr;
  const auto* body = static_cast<const TemplateData*>(g->members[1]->data);
  return body && body->part ? static_cast<const TextboxData*>(body->part->data) : nullptr;
}

// A slide paragraph whose bullet has a colour of its own is drawn in it; the
// next paragraph keeps the body's bullet.
TEST(PptFilter, SlideBulletsKeepTheirColour) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // Bullet on, in red (a colour of the colour map).
  const std::string red = le({0x21}, 4) + le({1}, 2) + le({0xFE0000FFu}, 4);
  std::string user;
  const std::string document = outlineDeck(user, "", 1, true, "", "", red);
  const fs::path in = scratch() / "bulletColour.ppt", out = scratch() / "bulletColour.kg";
  WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  const TextboxData* box = outlineBody(doc);
  ASSERT_TRUE(box);
  ASSERT_GT(box->childCount, 1);
  const ThingAttr& first = box->children[0]->attr;
  EXPECT_EQ(first.w[TA_PARA0 + 3], 2);
  EXPECT_EQ(rgb(doc, first.w[TA_PARA0 + 5]), 0x0000FFu);
  const ThingAttr& last = box->children[box->childCount - 1]->attr;
  EXPECT_EQ(last.w[TA_PARA0 + 3], 1);
}

// A colour given as a scheme number is that colour of the main master's scheme:
// in the master's title and body styles (text and bullet colours) and in a slide
// paragraph's bullet; a number past the scheme is the default text colour.
TEST(PptFilter, SchemeNumbersTakeTheSchemeColours) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // Background, text, shadow, title, fill, accents 1 to 3 (0x00BBGGRR).
  const uint32_t scheme[8] = {0xFFFFFF, 0x202020, 0x808080, 0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0};
  std::string colours;
  for (uint32_t c : scheme) colours += le({c}, 4);
  auto number = [](uint32_t n) { return le({n << 24}, 4); };
  // The title's letters in scheme number 3; the body's in number 5 with a
  // bullet in number 4; a second body level's letters in number 9.
  const std::string title = rec(0, 4003, le({1}, 2) + le({0}, 4) + le({0x40000}, 4) + number(3));
  const std::string body = rec(0x10, 4003, le({2}, 2) + le({0x21}, 4) + le({1}, 2) + number(4) +
                                                le({0x40000}, 4) + number(5) + le({0}, 4) + le({0x40000}, 4) +
                                                number(9));
  const std::string master = rec(0x10, 2032, colours) + title + body;
  // The slide's first paragraph: a bullet in scheme number 6.
  const std::string bullet = le({0x21}, 4) + le({1}, 2) + number(6);
  std::string user;
  const std::string document = outlineDeck(user, master, 1, true, "", "", bullet);
  const fs::path in = scratch() / "schemeNumbers.ppt", out = scratch() / "schemeNumbers.kg";
  WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  ASSERT_TRUE(doc.ge.tmpl);
  const Template& t = *doc.ge.tmpl;
  const ThingAttr& level0 = t.slideAttr[1];
  const struct {
    const char* what;
    int index;
    uint32_t want;
  } cases[] = {{"title text", t.titleAttr[0].w[TA_FILL_FG], scheme[3]},
               {"body text", level0.w[TA_FILL_FG], scheme[5]},
               {"body bullet", level0.w[TA_PARA0 + 5], scheme[4]},
               {"past the scheme", t.slideAttr[2].w[TA_FILL_FG], rgb(doc, doc.ge.defAttr.w[TA_FILL_FG])}};
  for (const auto& c : cases) EXPECT_EQ(rgb(doc, c.index), c.want) << c.what;
  const TextboxData* box = outlineBody(doc);
  ASSERT_TRUE(box);
  ASSERT_GT(box->childCount, 0);
  EXPECT_EQ(rgb(doc, box->children[0]->attr.w[TA_PARA0 + 5]), scheme[6]) << "slide bullet";
}

// A slide with a scheme of its own takes a scheme number's colour from it; a
// slide without one from the main master's.
TEST(PptFilter, SlideSchemeNumbersTakeTheSlidesScheme) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  auto scheme = [](uint32_t text) {
    return rec(0x10, 2032, le({0xFFFFFF, text, 0x808080, 0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0}, 4));
  };
  // A text box whose letters are in scheme number 1 (text and lines).
  const std::string text = "Own scheme";
  const std::string runs = le({uint32_t(text.size() + 1)}, 4) + le({0}, 2) + le({0}, 4) +
                           le({uint32_t(text.size() + 1), 0x40000, 1u << 24}, 4);
  const std::string box =
      rec(0x000F, 61444,
          rec(0, 61456, le({100, 2000, 3000, 2500}, 2)) +
              rec(0x000F, 61453, rec(0, 3999, le({4}, 4)) + rec(0, 4000, chars(text)) + rec(0, 4001, runs)));
  const std::string drawing = rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, box)));
  const struct {
    const char* name;
    std::string slide;
    uint32_t want;
  } cases[] = {{"own scheme", scheme(0x0000A0) + drawing, 0x0000A0}, {"master's scheme", drawing, 0x202020}};
  for (const auto& c : cases) {
    std::string user;
    const std::string document = outlineDeck(user, scheme(0x202020), 1, true, c.slide);
    const fs::path in = scratch() / "slideScheme.ppt", out = scratch() / "slideScheme.kg";
    WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1) << c.name;
    const thing* found = boxHolding(&doc.ge.pages[0].group, text);
    ASSERT_NE(found, nullptr) << c.name;
    const auto* d = static_cast<const TextboxData*>(found->data);
    ASSERT_GT(d->childCount, 0) << c.name;
    EXPECT_EQ(rgb(doc, d->children[0]->attr.w[TA_FILL_FG]), c.want) << c.name;
  }
}

// The main master's centred, half and quarter bodies are the records of slide
// texts of those types; a body text keeps the body's.
TEST(PptFilter, MasterBodyStyles) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // One level whose only property is its size in points.
  auto style = [](uint32_t instance, uint32_t points) {
    const std::string indent = instance >= 5 ? le({0}, 2) : "";
    return rec(uint16_t(instance << 4), 4003, le({1}, 2) + indent + le({0, 0x20000}, 4) + le({points}, 2));
  };
  const std::string master = style(1, 32) + style(5, 20) + style(7, 14) + style(8, 12);
  struct Case {
    uint32_t textType;
    int32_t size;
  } cases[] = {{1, 320000}, {5, 200000}, {7, 140000}, {8, 120000}};
  for (const Case& c : cases) {
    std::string user;
    const std::string document = outlineDeck(user, master, c.textType);
    const fs::path in = scratch() / "styles.ppt", out = scratch() / "styles.kg";
    WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << c.textType << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.pageCount, 1);
    const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
    ASSERT_TRUE(g && g->count > 1) << c.textType;
    const auto* body = static_cast<const TemplateData*>(g->members[1]->data);
    ASSERT_TRUE(body && body->part) << c.textType;
    const auto* box = static_cast<const TextboxData*>(body->part->data);
    ASSERT_GT(box->childCount, 0) << c.textType;
    EXPECT_EQ(box->children[0]->attr.w[TA_SIZE], c.size) << c.textType;
  }
}

// The LibreOffice deck with master style atoms (type 4003) of the given
// instances overwritten in place, each padded to its length so that no offset of
// the stream moves, filtered and read back; null when a step fails. Its fonts are
// more than four.
std::unique_ptr<ReadDoc> withMasterStyles(const std::string& name,
                                          const std::vector<std::pair<uint16_t, std::string>>& styles) {
  const fs::path original = deck("screen", "10in", "7.5in");
  EXPECT_TRUE(fs::exists(original));
  std::string document = CompoundStream(original, u"PowerPoint Document");
  for (const auto& [instance, levels] : styles) {
    const size_t at = document.find(le({uint32_t(instance << 4), 4003}, 2));
    EXPECT_NE(at, std::string::npos) << instance;
    if (at == std::string::npos) continue;
    uint32_t length = 0;
    std::memcpy(&length, document.data() + at + 4, 4);
    EXPECT_LE(levels.size(), length) << instance;
    std::string body = levels;
    body.resize(length, '\0');
    document.replace(at + 8, length, body);
  }
  const fs::path in = scratch() / (name + ".ppt"), out = scratch() / (name + ".kg");
  WriteCompound(in, {{u"PowerPoint Document", document},
                     {u"Current User", CompoundStream(original, u"Current User")},
                     {u"Pictures", CompoundStream(original, u"Pictures")}});
  const RunResult r = filter(in, out);
  if (r.status != 0) {
    ADD_FAILURE() << name << ": " << r.err;
    return nullptr;
  }
  auto doc = std::make_unique<ReadDoc>(out);
  EXPECT_TRUE(doc->ge.tmpl && doc->ge.fontCount > 3) << name;
  return doc->ge.tmpl && doc->ge.fontCount > 3 ? std::move(doc) : nullptr;
}

// A LibreOffice deck whose body styles are two levels, the second naming only a
// bullet font and a size: it keeps the first level's bullet flags, which say the
// bullet has a font of its own, so the font it names is its bullet's; the size it
// names is its own, not the first level's.
TEST(PptFilter, MasterLevelsKeepTheLevelBefore) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const std::string first = le({0x1F}, 4) + le({0x03, 2}, 2) + le({0x20000}, 4) + le({32}, 2);
  const std::string second = le({0x10}, 4) + le({3}, 2) + le({0x20000}, 4) + le({28}, 2);
  const std::unique_ptr<ReadDoc> doc = withMasterStyles("levels", {{1, le({2}, 2) + first + second}});
  ASSERT_TRUE(doc);
  const ThingAttr* levels = doc->ge.tmpl->slideAttr + 1;
  EXPECT_EQ(levels[0].w[TA_PARA0 + 6], 2);
  EXPECT_EQ(levels[0].w[TA_SIZE], 320000);
  EXPECT_EQ(levels[1].w[TA_PARA0 + 6], 3);
  EXPECT_EQ(levels[1].w[TA_SIZE], 280000);
}

// Master styles' text colours are their letters' colours; the body and notes
// levels take level 0's bullet, colour, bold and font where they name none of
// their own (the notes levels its size too), and a level the atom holds takes the
// size and font it does not name from the level above.
TEST(PptFilter, MasterLevelsTakeLevelZeros) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  // A colour of the colour map (index byte 254): red, green, blue.
  auto colour = [](uint32_t rgb) { return le({0xFE000000u | rgb}, 4); };
  // Level 0: a bullet '-' of a colour of its own, bold, font 2, 32 points, red;
  // level 1: font 3, 28 points; level 2: nothing.
  const std::string level0 = le({0xAF}, 4) + le({0x01, '-'}, 2) + colour(0x00FF00) + le({0x70001}, 4) +
                             le({1, 2, 32}, 2) + colour(0x0000FF);
  const std::string level1 = le({0}, 4) + le({0x30000}, 4) + le({3, 28}, 2);
  const std::string level2 = le({0, 0}, 4);
  const std::string levels = le({3}, 2) + level0 + level1 + level2;
  const std::string title = le({1}, 2) + le({0}, 4) + le({0x40000}, 4) + colour(0x00FF00);
  const std::unique_ptr<ReadDoc> read = withMasterStyles("levelzero", {{0, title}, {1, levels}, {2, levels}});
  ASSERT_TRUE(read);
  ReadDoc& doc = *read;
  const Template& t = *doc.ge.tmpl;
  EXPECT_EQ(rgb(doc, t.titleAttr[0].w[TA_FILL_FG]), 0x00FF00u);
  for (const ThingAttr* records : {t.slideAttr + 1, t.notesAttr + 1}) {
    const bool notes = records == t.notesAttr + 1;
    SCOPED_TRACE(notes ? "notes" : "body");
    for (int i = 0; i < 5; i++) {
      SCOPED_TRACE(i);
      const ThingAttr& a = records[i];
      EXPECT_EQ(rgb(doc, a.w[TA_FILL_FG]), 0x0000FFu);
      EXPECT_EQ(a.w[TA_PARA0 + 3], 2);
      EXPECT_EQ(rgb(doc, a.w[TA_PARA0 + 5]), 0x00FF00u) << "the bullet's own colour";
      EXPECT_EQ(a.w[TA_PARA0 + 7], '-');
      EXPECT_EQ(a.w[TA_BOLD], 1);
      EXPECT_EQ(a.w[TA_FONT], i == 1 || i == 2 ? 3 : 2);
    }
    EXPECT_EQ(records[1].w[TA_SIZE], 280000);
    EXPECT_EQ(records[2].w[TA_SIZE], 280000);
    if (notes) {
      EXPECT_EQ(records[4].w[TA_SIZE], 320000);
    }
  }
  EXPECT_EQ(rgb(doc, t.slideAttr[0].w[TA_FILL_FG]), 0x0000FFu);
  EXPECT_EQ(rgb(doc, t.notesAttr[0].w[TA_FILL_FG]), 0x0000FFu);
}

// A master bullet colour that is the scheme's background is the scheme's text
// colour. The body and notes levels space their lines as they say, or, where they
// say nothing, as level 0 said, with the last values the levels gave.
TEST(PptFilter, MasterLevelsSpaceTheirLines) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  auto colour = [](uint32_t rgb) { return le({0xFE000000u | rgb}, 4); };
  // Level 0: a bullet of its own colour (green), lines at 100% and 10 points
  // before (-80 master units), 32 points; level 1: 20 points after, 20 points;
  // level 2: a white bullet, lines 30 points apart; level 3: nothing.
  const std::string level0 =
      le({0x3021}, 4) + le({1}, 2) + colour(0x00FF00) + le({100, 0xFFB0}, 2) + le({0x20000}, 4) + le({32}, 2);
  const std::string level1 = le({0x4000}, 4) + le({0xFF60}, 2) + le({0x20000}, 4) + le({20}, 2);
  const std::string level2 = le({0x1020}, 4) + colour(0xFFFFFF) + le({0xFF10}, 2) + le({0}, 4);
  const std::string level3 = le({0, 0}, 4);
  const std::string levels = le({4}, 2) + level0 + level1 + level2 + level3;
  const std::unique_ptr<ReadDoc> read = withMasterStyles("spacing", {{1, levels}, {2, levels}});
  ASSERT_TRUE(read);
  ReadDoc& doc = *read;
  const Template& t = *doc.ge.tmpl;
  ASSERT_EQ(rgb(doc, t.masters[0].backgroundWords[2]), 0xFFFFFFu) << "the deck's background";
  const uint32_t text = rgb(doc, t.masters[0].scheme.colors[2]);
  ASSERT_NE(text, 0xFFFFFFu);
  // Points in mils: 38 (32 points at 100%), 10, 24 (20 points at 100%), 20, 30.
  const struct {
    int32_t size, lines, before, after;
    uint32_t bullet;
  } want[] = {{320000, 528, 139, -1, 0x00FF00},
              {200000, 333, 139, 278, 0x00FF00},
              {200000, 417, 139, 0, text},
              {200000, 417, 139, 0, 0x00FF00}};
  for (const ThingAttr* records : {t.slideAttr + 1, t.notesAttr + 1}) {
    SCOPED_TRACE(records == t.notesAttr + 1 ? "notes" : "body");
    for (int i = 0; i < 4; i++) {
      SCOPED_TRACE(i);
      const ThingAttr& a = records[i];
      EXPECT_EQ(a.w[TA_SIZE], want[i].size);
      EXPECT_EQ(a.w[TA_VSPACE2], want[i].lines);
      EXPECT_EQ(a.w[TA_VSPACE0], want[i].before);
      if (want[i].after >= 0) {
        EXPECT_EQ(a.w[TA_VSPACE1], want[i].after);
      }
      EXPECT_EQ(a.w[TA_PARA0 + 3], 2);
      EXPECT_EQ(rgb(doc, a.w[TA_PARA0 + 5]), want[i].bullet);
    }
  }
}

// --- Embedded objects ----------------------------------------------------------------------

// An object list entry (object id 1) naming its program, its storage record (the
// stated size, then the compound file deflated) and the slide's shape showing it.
SlideLayout objectLayout(const std::string& program, const std::string& storage, uint32_t statedSize = 0) {
  SlideLayout l;
  l.documentRecords = rec(0x000F, 1033,
                          rec(0x000F, 4044,
                              rec(0, 4035, le({1, 0, 1, 0, 9, 0}, 4)) + rec(0, 4026, chars("Object")) +
                                  rec(0, 4026, chars(program)) + rec(0, 4026, chars("Object type"))));
  uLongf n = compressBound(uLong(storage.size()));
  std::string packed(n, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(storage.data()), uLong(storage.size()));
  packed.resize(n);
  l.trailing = rec(0x0010, 4113, le({statedSize ? statedSize : uint32_t(storage.size())}, 4) + packed);
  l.objectRef = 1;
  return l;
}

std::string u16s(std::initializer_list<uint32_t> v) { return le(v, 2); }
std::string chartRec(uint16_t number, const std::string& body) { return u16s({number, uint32_t(body.size())}) + body; }
std::string chartNumber(int row, int column, double v) {
  std::string d(8, '\0');
  std::memcpy(d.data(), &v, 8);
  return chartRec(0x0003, u16s({uint32_t(row), uint32_t(column)}) + std::string(3, '\0') + d);
}
std::string chartLabel(int row, int column, const std::string& t) {
  return chartRec(0x0004, u16s({uint32_t(row), uint32_t(column), 0, uint32_t(t.size())}) + t);
}
// A bar chart of two series over two categories, as the chart program stores it.
std::string chartStream(bool withEnd = true) {
  std::string s = chartRec(0x0809, u16s({0x0600, 0x0020})) + chartRec(0x1017, u16s({0, 150, 0})) +
                  chartRec(0x1053, u16s({3})) + chartRec(0x1054, u16s({2})) + chartLabel(0, 1, "North") +
                  chartLabel(0, 2, "South") + chartLabel(1, 0, "Q1") + chartLabel(2, 0, "Q2") + chartNumber(1, 1, 10) +
                  chartNumber(2, 1, 20) + chartNumber(1, 2, 3) + chartNumber(2, 2, 4);
  for (uint32_t i : {0u, 1u})
    s += chartRec(0x1003, u16s({1, 1, 2, 2})) + chartRec(0x1006, u16s({0xFFFF, i, i, 0})) + chartRec(0x1034, "");
  return withEnd ? s + chartRec(0x000A, "") : s;
}

// A compound file's bytes.
std::string compoundBytes(const std::string& name, const CompoundStreams& streams) {
  const fs::path f = scratch() / (name + ".stg");
  WriteCompound(f, streams);
  return readAll(f);
}

const thing* findInset(const ReadDoc& d) { return findKind(&d.ge.pages[0].group, INSET); }
const thing* findChartSlot(const ReadDoc& d) {
  const auto* g = static_cast<const GroupData*>(d.ge.pages[0].group.data);
  for (int i = 0; g && i < g->count; ++i)
    if (g->members[i]->kind == TEMPLATE && static_cast<const TemplateData*>(g->members[i]->data)->placeholderKind == 4)
      return g->members[i];
  return nullptr;
}

// Charts of the chart program become charts of the document on a chart placeholder;
// a workbook goes through the host's filter into an inset; other programs, broken
// storages, a stated size past any bound and a chart cut before its end are
// handled without a stop, and no temporary file is left behind.
TEST(PptFilter, EmbeddedObjects) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path csv = scratch() / "embedded.csv", xls = scratch() / "embedded.xls";
  std::ofstream(csv) << "alpha,42\nbeta,7\n";
  RunProgram({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", csv.string(), xls.string()});
  ASSERT_TRUE(fs::exists(xls));
  const std::string chart = compoundBytes("chart", {{u"Workbook", chartStream()}});
  const std::string cut = compoundBytes("cut", {{u"Workbook", chartStream(false)}});
  const struct Case {
    const char* name;
    std::string program, storage;
    uint32_t statedSize;
    int charts;   // charts of the document, each on a chart placeholder
    bool inset;   // the object shown as an inset
    const char* message;  // on standard error, or null
  } cases[] = {
      {"chart", "MSGraph.Chart.8", chart, 0, 1, false, nullptr},
      {"older chart program", "MSGraph.Chart.5", chart, 0, 1, false, nullptr},
      {"chart without its end", "MSGraph.Chart.8", cut, 0, 1, false, nullptr},
      {"workbook", "Excel.Sheet.8", readAll(xls), 0, 0, true, nullptr},
      {"unknown program", "Paint.Picture", readAll(xls), 0, 0, false, nullptr},
      {"garbage storage", "Excel.Sheet.8", std::string(3000, 'x'), 0, 0, false, nullptr},
      {"stated size past the bound", "Excel.Sheet.8", readAll(xls), 0x7FFFFFFF, 0, false, "Unable to import"},
  };
  const fs::path temp = scratch() / "objtemp";
  fs::create_directories(temp);
  setenv("KV_TEMP_DIR", temp.c_str(), 1);
  for (const Case& c : cases) {
    const Deck97 d("Object", 0xE391C05F, false, objectLayout(c.program, c.storage, c.statedSize));
    const fs::path in = scratch() / "object.ppt", out = scratch() / "object.kg";
    WriteCompound(in, {{u"PowerPoint Document", d.document}, {u"Current User", d.currentUser}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    if (c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << r.err;
    }
    ReadDoc doc(out);
    ASSERT_EQ(doc.status, 0) << c.name;
    ASSERT_EQ(doc.ge.chartCount, c.charts) << c.name;
    if (c.charts) {
      const Chart& ch = doc.ge.charts[0];
      ASSERT_EQ(ch.groupCount, 2) << c.name;
      ASSERT_EQ(ch.groups[0].dataCount, 2) << c.name;
      EXPECT_EQ(ch.groups[0].data[1].y[0], 20.0) << c.name;
      EXPECT_EQ(ch.groups[1].data[0].y[0], 3.0) << c.name;
      EXPECT_STREQ(ch.groups[1].legendLabel, "South") << c.name;
      const thing* slot = findChartSlot(doc);
      ASSERT_NE(slot, nullptr) << c.name;
      const auto* slotData = static_cast<const TemplateData*>(slot->data);
      ASSERT_NE(slotData->part, nullptr) << c.name;
      EXPECT_EQ(slotData->part->chartRef, 1) << c.name;
    }
    const thing* inset = findInset(doc);
    EXPECT_EQ(inset != nullptr, c.inset) << c.name;
    if (inset) {
      const auto* data = static_cast<const InsetData*>(inset->data);
      ASSERT_EQ((data->flags >> 6) & 7, 2) << c.name;
      ASSERT_TRUE(data->index >= 0 && data->index < doc.ge.embedCount) << c.name;
      const std::string text = doc.ge.embeds[data->index].link.name;
      EXPECT_EQ(text.rfind("*BEGIN SPREADSHEETS", 0), 0u) << c.name;
      EXPECT_NE(text.find("alpha"), std::string::npos) << c.name;
      // The inset takes the shape's anchor on the page.
      EXPECT_EQ(inset->extent.right - inset->extent.left, (5000 - 200) * 1000 / 576) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(temp)) << c.name;
  }
  unsetenv("KV_TEMP_DIR");
}

// A PowerPoint 95 chart: the chart placeholder's embedded object names a storage of
// the file itself, whose workbook stream holds the chart records; a storage that
// is not there is reported and leaves no chart.
TEST(PptFilter, Charts95) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const std::string doc95 = rec95(1000, 0xF, rec95(1001, 0, le({5760, 4320, 4320, 5760, 0, 0, 0, 0, 1, 0}, 4)));
  const std::string master95 = rec95(1016, 0xF, "") + rec95(2000, 0xF, rec95(1007, 0, le({0, 0}, 4)), 11);
  auto slide = [&](const std::string& storage) {
    const std::string placeholder =
        rec95(3010, 0xF,
              rec95(3011, 0, le({21, 0}, 1) + le({0}, 2) + le({1}, 4)) +
                  rec95(4044, 0xF, rec95(4026, 0, storage) + rec95(4026, 0, "MSGraph.Chart.5")));
    return master95 + rec95(1006, 0xF, rec95(1015, 0, le({0}, 4) + std::string(8, '\0')) + placeholder);
  };
  const struct {
    const char* name;
    std::string storage;
    int charts;
  } cases[] = {{"chart", "MSGraph", 1}, {"no such storage", "Missing", 0}};
  for (const auto& c : cases) {
    const fs::path in = scratch() / "chart95.ppt", out = scratch() / "chart95.kg";
    WriteCompound(in, {{u"Header", std::string(8, '\0')}, {u"PowerPoint Document", doc95 + slide(c.storage)}}, u"MSGraph",
                  {{u"\x01" u"CompObj", std::string(28, '\1')}, {u"Book", chartStream()}});
    const RunResult r = filter(in, out);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    ReadDoc doc(out);
    ASSERT_EQ(doc.ge.chartCount, c.charts) << c.name;
    if (c.charts) {
      EXPECT_EQ(doc.ge.charts[0].groupCount, 2) << c.name;
      // The placeholder of the object shows the chart.
      const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
      int showing = 0;
      for (int i = 0; g && i < g->count; ++i)
        if (const thing* t = g->members[i]; t->kind == TEMPLATE) {
          const auto* d = static_cast<const TemplateData*>(t->data);
          showing += d->part && d->part->chartRef == 1;
        }
      EXPECT_EQ(showing, 1) << c.name;
    } else {
      EXPECT_NE(r.err.find("Invalid Chart"), std::string::npos) << c.name << r.err;
    }
  }
}

// Every bullet of a LibreOffice deck is one the suite draws: a mapped one ("•" as
// the symbol font's bullet, not its period), and one of a symbol font's private range (LibreOffice writes
// 0xF095 in its own bullet font, which the suite's font map does not have, so the
// byte would be drawn in the default face, where it has no glyph) as the symbol
// font's bullet. Without the suite's fonts the filter says that nothing is measured.
TEST(PptFilter, BulletsKeepTheirCharacters) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path kg = scratch() / "bullets.kg";
  unsetenv("KVHOME");
  const RunResult unmeasured = filter(deck("screen", "10in", "7.5in"), kg);
  EXPECT_EQ(unmeasured.status, 0);
  EXPECT_NE(unmeasured.err.find("font metrics were not found"), std::string::npos) << unmeasured.err;
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const RunResult r = filter(deck("screen", "10in", "7.5in"), kg);
  unsetenv("KVHOME");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("font metrics"), std::string::npos) << r.err;
  std::map<int, std::set<int>> fontsOf;  // bullet character: the fonts it is drawn in
  std::istringstream lines(readAll(kg));
  for (std::string line; std::getline(lines, line);) {
    int v[8];
    if (std::sscanf(line.c_str(), " PARA <%d %d %d %d %d %d %d %d>", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7]) == 8)
      fontsOf[v[7]].insert(v[6]);
  }
  EXPECT_EQ(fontsOf.count('?'), 0u);
  EXPECT_EQ(fontsOf.count(0x95), 0u) << "a byte of a font the suite does not have";
  ReadDoc doc(kg);
  const int symbol = GetFontIndex(&doc.ge, "Symbol");
  ASSERT_EQ(fontsOf.count(0xB7), 1u);
  EXPECT_EQ(fontsOf[0xB7], std::set<int>{symbol});
  EXPECT_EQ(fontsOf.count('.'), 0u) << "the symbol font's period";
}

TEST(PptFilter, BadInput) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const Deck97 good("Kept"), badToken("Still read", 0x12345678), looping("Loop", 0xE391C05F, true);
  // 10,000 containers inside each other, and a body that claims 2 GB.
  std::string nested = rec(0, 1001, le({5760, 4320}, 4));
  for (int i = 0; i < 10000; ++i) nested = rec(0x000F, 1000, nested);
  const std::string huge = le({0x000F, 1000}, 2) + le({0x7FFFFFF0}, 4) + std::string(16, '\0');
  // A rectangle whose property table claims complex data beyond its body, and one
  // whose vertices claim more points than they hold.
  auto shapeWith = [](const std::string& opt) {
    SlideLayout l;
    l.shapeRecords = rec(0x0012, 61450, le({1024, 0xA00}, 4)) + rec(0x0003, 61451, opt);
    return Deck97("Drawn", 0xE391C05F, false, l);
  };
  const Deck97 longData = shapeWith(le({385}, 2) + le({0xFF}, 4) + le({325 | 0x8000}, 2) + le({0x7FFFFFFF}, 4));
  const Deck97 fewPoints = shapeWith(le({325 | 0x8000}, 2) + le({10}, 4) + le({1000, 1000, 4, 1, 2}, 2));
  // A shape record that stops after its id, before its flags; and a title whose
  // style runs stop inside the paragraph fields their mask promises.
  SlideLayout cutShape, cutStyle;
  cutShape.shapeRecords = rec(0x0012, 61450, le({1024}, 4));
  const Deck97 shortShape("Drawn", 0xE391C05F, false, cutShape);
  cutStyle.alignment = 1;
  Deck97 shortStyle("Styled", 0xE391C05F, false, cutStyle);
  const std::string fullStyle = rec(0, 4001, le({7}, 4) + le({0}, 2) + le({0x800}, 4) + le({1}, 2) + le({7, 0}, 4));
  const size_t styleAt = shortStyle.document.find(fullStyle);
  ASSERT_NE(styleAt, std::string::npos);
  // In the same bytes: the runs up to the mask, then a record no one reads.
  shortStyle.document.replace(styleAt, fullStyle.size(),
                              rec(0, 4001, le({7}, 4) + le({0}, 2) + le({0x800}, 4)) + rec(0, 9999, le({0}, 2)));
  // A deck of PowerPoint 95 whose document atom counts two billion slides.
  const std::string counted95 =
      rec95(1000, 0xF, rec95(1001, 0, le({5760, 4320, 4320, 5760, 0, 0, 0, 0, 0x7FFFFFFF, 0}, 4)));
  const char* const cut = "The presentation's document stream is cut short or damaged; the part read is written.";
  // What a damaged stream keeps is written; a run without a document stream writes nothing.
  struct Case {
    const char* name;
    CompoundStreams streams;
    int status;
    const char* message;  // on standard error, or null
    std::vector<std::string> texts;
    bool written = true;
  } cases[] = {
      {"no document stream", {{u"Current User", good.currentUser}}, 1, "No Document Stream Found", {}, false},
      {"wrong token", {{u"PowerPoint Document", badToken.document}, {u"Current User", badToken.currentUser}}, 0,
       "Not A PowerPoint Document", {"Still read"}},
      {"looping edits", {{u"PowerPoint Document", looping.document}, {u"Current User", looping.currentUser}}, 0,
       nullptr, {"Loop"}},
      {"no current user", {{u"PowerPoint Document", good.document}}, 1, "Current User Stream does not exist", {}},
      {"nested", {{u"PowerPoint Document", nested}}, 1, cut, {}},
      {"huge body", {{u"PowerPoint Document", huge}, {u"Current User", good.currentUser}}, 1, cut, {}},
      {"property data too long", {{u"PowerPoint Document", longData.document}, {u"Current User", longData.currentUser}},
       0, nullptr, {"Drawn"}},
      {"vertices cut short", {{u"PowerPoint Document", fewPoints.document}, {u"Current User", fewPoints.currentUser}},
       0, nullptr, {"Drawn"}},
      {"shape record cut short",
       {{u"PowerPoint Document", shortShape.document}, {u"Current User", shortShape.currentUser}}, 1, cut, {"Drawn"}},
      {"style runs cut short",
       {{u"PowerPoint Document", shortStyle.document}, {u"Current User", shortStyle.currentUser}}, 1, cut, {"Styled"}},
      {"truncated", {{u"PowerPoint Document", good.document.substr(0, good.document.size() / 2)},
                     {u"Current User", good.currentUser}}, 1, cut, {}},
      {"one byte", {{u"PowerPoint Document", good.document.substr(0, 1)}, {u"Current User", good.currentUser}}, 1, cut,
       {}},
      {"95 slide count", {{u"Header", std::string(8, '\0')}, {u"PowerPoint Document", counted95}}, 0, nullptr, {}},
  };
  for (const Case& c : cases) {
    const fs::path in = scratch() / "bad.ppt", out = scratch() / "bad.kg";
    fs::remove(out);
    WriteCompound(in, c.streams);
    const RunResult r = filter(in, out);
    EXPECT_EQ(r.status, c.status) << c.name << r.err;
    if (c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << r.err;
    }
    if (c.written) {
      EXPECT_EQ(kgTexts(out), c.texts) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(out)) << c.name;
    }
  }
  // A LibreOffice deck whose document stream has its second half zeroed.
  const fs::path lo = deck("screen", "10in", "7.5in");
  std::string zeroed = CompoundStream(lo, u"PowerPoint Document");
  ASSERT_GT(zeroed.size(), 1000u);
  std::fill(zeroed.begin() + long(zeroed.size() / 2), zeroed.end(), '\0');
  WriteCompound(scratch() / "zeroed.ppt", {{u"PowerPoint Document", zeroed}, {u"Current User", CompoundStream(lo, u"Current User")}});
  const RunResult z = filter(scratch() / "zeroed.ppt", scratch() / "zeroed.kg");
  EXPECT_EQ(z.status, 1) << z.err;
  EXPECT_NE(z.err.find(cut), std::string::npos) << z.err;
  // The slide count is bounded by the slides a 72-byte stream can hold.
  WriteCompound(scratch() / "counted.ppt", {{u"Header", std::string(8, '\0')}, {u"PowerPoint Document", counted95}});
  ASSERT_EQ(filter(scratch() / "counted.ppt", scratch() / "counted.kg").status, 0);
  EXPECT_LE(ReadDoc(scratch() / "counted.kg").ge.pageCount, int(counted95.size() / 16));
  // Not a compound file at all.
  const fs::path text = scratch() / "plain.ppt";
  std::ofstream(text) << "not a presentation";
  const RunResult r = filter(text, scratch() / "plain.kg");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("compound file error"), std::string::npos) << r.err;
}

}  // namespace

namespace {

std::vector<std::string> walked;
void noteRecord(int depth, uint32_t type, bool container) {
  walked.push_back(std::to_string(depth) + " " + std::to_string(type) + (container ? " container" : " atom"));
}

// Each slide, notes and master container of a LibreOffice deck is walked through
// the same records in the same order as a reader of the bare headers finds them.
TEST(PptFilter, WalkMeetsEveryRecordInOrder) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const fs::path file = deck("screen", "10in", "7.5in");
  std::string bytes = CompoundStream(file, u"PowerPoint Document");
  ASSERT_FALSE(bytes.empty());
  auto* info = new pptInfo;
  ppt = info;
  pptResetGEstate(info);
  pptWalkHook = noteRecord;
  int walkedContainers = 0;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    pptContainer c(bytes.data() + at, int(bytes.size() - at));
    ASSERT_NE(c.header, nullptr);
    const uint32_t length = c.header->recLen;
    ASSERT_LE(at + 8 + length, bytes.size());
    if (c.header->recVer == 15 && (c.type == 1006 || c.type == 1008 || c.type == 1016)) {
      c.ReadRecordData(bytes.data() + at + 8);
      walked = {"0 " + std::to_string(c.type) + " container"};
      c.processStartContainer();
      c.processContainer();
      c.processEndContainer();
      const std::string expected =
          CommandOutput("/usr/bin/python3 " + std::string(KV_TEST_DATA) + "/pptwalk.py " + file.string() + " " +
                        std::to_string(at));
      std::string got;
      for (const std::string& line : walked) got += line + "\n";
      EXPECT_EQ(got, expected) << "container at " << at;
      ++walkedContainers;
    }
    at += 8 + length;
  }
  EXPECT_EQ(walkedContainers, 8);  // main master, notes master, three slides, three notes
  pptWalkHook = nullptr;
  pptCleanup(info);
  delete info;
  ppt = nullptr;
}

// A drawing that cannot be written names the file and the system's reason, where
// the run ended with the entry's status alone; nothing is left where it failed.
TEST(PptFilter, AFailedWriteNamesTheFileAndTheReason) {
  const fs::path ppt = deck("screen", "10in", "7.5in");
  if (!fs::exists(ppt)) GTEST_SKIP() << "soffice wrote no deck";
  const struct {
    fs::path out;
    std::string reason;
  } cases[] = {
      {scratch() / "none" / "o.kg", "No such file or directory"},
      {"/dev/full", "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out.string());
    const RunResult r = filter(ppt, c.out);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.out.string() + ": " + c.reason), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(scratch() / "none"));
}

}  // namespace

namespace {

const thing* findShape(const thing* group, const std::function<bool(const thing*)>& wanted) {
  if (!group || !group->data) return nullptr;
  const auto* g = static_cast<const GroupData*>(group->data);
  for (int i = 0; i < g->count; ++i) {
    const thing* t = g->members[i];
    if (t && wanted(t)) return t;
    if (t && t->kind == GROUP)
      if (const thing* inner = findShape(t, wanted)) return inner;
  }
  return nullptr;
}

}  // namespace

// LibreOffice's three connectors from "Start" (conn.fodp): a bent one to "End"
// (shape type 33), a straight one to "Side" (32) and a curved one to "End" (38).
// Each is drawn as the line it is, where the bent and the curved one were closed
// rectangles over their boxes: at the points where those boxes' sides ran and
// LibreOffice draws nothing ours is white too, and where LibreOffice draws the
// lines ours is their colour. Each keeps its arrowheads.
TEST(PptFilter, ConnectorsAreDrawnAsTheirLines) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck deck("conn");
  ASSERT_EQ(deck.missing(1), "");
  const struct {
    double x, y;
    const char* what;
  } points[] = {
      {7.5, 3.5, "the bent line's upright piece"},
      {5.0, 2.31, "the bent line's level piece"},
      {2.5, 3.5, "the bent box's left side"},
      {5.0, 4.5, "the bent box's bottom"},
      {4.0, 2.8, "the curved box's top"},
      {3.0, 5.0, "the curved box's bottom"},
      {6.3, 5.0, "the curve coming into End"},
      {4.5, 2.25, "the straight line"},
  };
  for (const auto& p : points)
    EXPECT_TRUE(alike(deck.ours[0].at(p.x, p.y), deck.peer[0].at(p.x, p.y)))
        << p.what << ": ours " << colourText(deck.ours[0].at(p.x, p.y)) << ", LibreOffice's "
        << colourText(deck.peer[0].at(p.x, p.y));
  // In the document: open lines of the two kinds, with the arrowheads LibreOffice
  // wrote (an end arrow on the bent and the curved one, both on the straight one).
  ReadDoc doc(deck.kg);
  ASSERT_EQ(doc.status, 0);
  const thing* page = &doc.ge.pages[0].group;
  const thing* bent = findShape(page, [](const thing* t) { return t->kind == POLYLINE && t->paths && t->paths[0].npts == 3 && t->paths[0].nctl == 0; });
  const thing* curved = findShape(page, [](const thing* t) { return t->kind == POLYLINE && t->paths && t->paths[0].nctl > 0; });
  const thing* straight = findShape(page, [](const thing* t) { return t->kind == LINE; });
  ASSERT_TRUE(bent && curved && straight);
  const int32_t ox = doc.ge.pageOriginX, oy = doc.ge.pageOriginY;
  const path& b = bent->paths[0];
  EXPECT_NEAR(b.pts[0].x - ox, 2500, 10);
  EXPECT_NEAR(b.pts[0].y - oy, 2300, 10);
  EXPECT_NEAR(b.pts[1].x - ox, 7500, 10);
  EXPECT_NEAR(b.pts[1].y - oy, 2300, 10);
  EXPECT_NEAR(b.pts[2].x - ox, 7500, 10);
  EXPECT_NEAR(b.pts[2].y - oy, 4500, 10);
  const path& c = curved->paths[0];
  EXPECT_NEAR(c.pts[0].x - ox, 1500, 10);
  EXPECT_NEAR(c.pts[0].y - oy, 2800, 10);
  EXPECT_NEAR(c.pts[c.npts - 1].x - ox, 6500, 10);
  EXPECT_NEAR(c.pts[c.npts - 1].y - oy, 5000, 10);
  for (const thing* t : {bent, curved}) {
    EXPECT_EQ(t->attr.w[TA_L_ARROW], 0);
    EXPECT_NE(t->attr.w[TA_R_ARROW], 0);
  }
  EXPECT_NE(straight->attr.w[TA_L_ARROW], 0);
  EXPECT_NE(straight->attr.w[TA_R_ARROW], 0);
}

// A picture frame LibreOffice crops (crop.fodp: 0.3 in off the top, 0.2 in off the
// right, 0.1 in off the bottom and 0.6 in off the left of a 4 in by 3 in picture,
// in a 2 in square) shows the part left, as LibreOffice draws it, where the whole
// picture was squeezed into the frame; the uncropped copy beside it stays whole.
// picrot.fodp's frame of 2.6 in by 2.1 in at (1 in, 4.6 in) crops its picture by
// -0.2 in, -0.3 in, -0.2 in and -0.3 in: the picture stands smaller inside it, the
// frame's margins showing what lies under them (the picture turned by 90 degrees),
// where it was stretched over the frame.
TEST(PptFilter, CroppedPicturesShowThePartLeft) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  const struct {
    const char* deck;
    double left, top, width, height;
    const char* what;
  } frames[] = {{"crop", 5.5, 2.5, 2.0, 2.0, "cropped"},
                {"crop", 0.5, 2.0, 4.0, 3.0, "whole"},
                {"picrot", 1.0, 4.6, 2.6, 2.1, "framed in margins"}};
  std::map<std::string, std::unique_ptr<DrawnDeck>> decks;
  for (const auto& f : frames) {
    auto& deck = decks[f.deck];
    if (!deck) deck = std::make_unique<DrawnDeck>(f.deck);
    ASSERT_EQ(deck->missing(1), "") << f.deck;
    int same = 0, all = 0;
    std::string differing;
    for (int i = 0; i < 12; i++)
      for (int j = 0; j < 12; j++) {
        const double x = f.left + f.width * (i + 0.5) / 12, y = f.top + f.height * (j + 0.5) / 12;
        ++all;
        if (alike(deck->ours[0].at(x, y), deck->peer[0].at(x, y))) ++same;
        else if (differing.size() < 200) differing += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    EXPECT_GE(same * 100, all * 92) << f.what << ": " << same << " of " << all << " alike;" << differing;
  }
}

namespace {

// The rows of ink (darker than mid grey) between top and bottom inches over the
// columns from left to right inches, as bands of rows one above the other: each
// band its first and last row in inches. Bands less than 0.05 in apart (a
// descender's dot below its line) are one.
std::vector<std::pair<double, double>> inkBands(const Picture& p, double left, double right, double top,
                                                double bottom) {
  const double perInch = p.width / 10.0;
  std::vector<std::pair<double, double>> bands;
  bool inBand = false;
  for (int y = int(top * perInch); y < std::min(p.height, int(bottom * perInch)); y++) {
    bool ink = false;
    for (int x = int(left * perInch); x < std::min(p.width, int(right * perInch)) && !ink; x++) {
      const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      ink = p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] < 3 * 128;
    }
    if (ink && !inBand && (bands.empty() || y / perInch - bands.back().second >= 0.05))
      bands.push_back({y / perInch, y / perInch});
    if (ink) bands.back().second = y / perInch;
    inBand = ink;
  }
  return bands;
}

}  // namespace

// A line whose first run is small stands below the line before it by its tallest
// run (mixed.fodp: "tiny " at 8 pt, "mixed " at 32 pt and "runs" at 14 pt under a
// line of 60 pt): the three lines of the text box are three bands of ink apart, as
// LibreOffice draws them, where "mixed" stood in the descenders of the line above
// and the last two lines ran together.
TEST(PptFilter, ALineStandsBelowTheOneBeforeByItsTallestRun) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck deck("mixed");
  ASSERT_EQ(deck.missing(1), "");
  // Over the columns the last line spans.
  const auto ours = inkBands(deck.ours[0], 0.5, 2.2, 1.4, 7.3), peer = inkBands(deck.peer[0], 0.5, 2.2, 1.4, 7.3);
  auto text = [](const std::vector<std::pair<double, double>>& bands) {
    std::string t;
    for (const auto& [top, bottom] : bands) t += " " + std::to_string(top) + "-" + std::to_string(bottom);
    return t;
  };
  ASSERT_EQ(peer.size(), 3u) << text(peer);
  ASSERT_EQ(ours.size(), 3u) << "ours:" << text(ours) << "; LibreOffice's:" << text(peer);
  // The last line's ink begins below the line before it ends, by a gap like LibreOffice's.
  EXPECT_GT(ours[2].first - ours[1].second, 0.05) << "ours:" << text(ours) << "; LibreOffice's:" << text(peer);
}

// Each slide keeps its own master's background and shapes: masters.fodp has a
// green master (light green, a dark green band along the foot) and a red one
// (pink, a brown band), slide 1 on the green one; a8c.fodp five slides on them
// (green, green, red, red, green). Every slide's background and band are
// LibreOffice's colours, where the document held one master, the red one's
// background under both masters' bands, and every slide came out pink and brown.
TEST(PptFilter, EachSlideKeepsItsOwnMaster) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  for (const auto& [name, slides] : {std::pair{"masters", size_t(2)}, std::pair{"a8c", size_t(5)}}) {
    DrawnDeck deck(name);
    ASSERT_EQ(deck.missing(slides), "") << name;
    for (size_t i = 0; i < slides; i++)
      // The band is looked at below the footer line, which our slides draw on it.
      for (const auto& [x, y, what] : {std::tuple{9.7, 4.0, "background"}, std::tuple{5.0, 7.45, "band"}})
        EXPECT_TRUE(alike(deck.ours[i].at(x, y), deck.peer[i].at(x, y), 20))
            << name << " slide " << i + 1 << " " << what << ": ours " << colourText(deck.ours[i].at(x, y))
            << ", LibreOffice's " << colourText(deck.peer[i].at(x, y));
  }
}

namespace {

// The words of a PDF's page with their boxes' tops as fractions of the page's height.
std::map<std::string, double> wordHeights(const fs::path& pdf, int page) {
  std::map<std::string, double> out;
  const std::string n = std::to_string(page);
  std::istringstream bbox(CommandOutput("pdftotext -bbox -f " + n + " -l " + n + " " + pdf.string() + " - 2>&1"));
  double height = 0;
  for (std::string line; std::getline(bbox, line);) {
    double w, h, x0, y0, x1, y1;
    char word[64];
    if (std::sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\"", &w, &h) == 2) height = h;
    if (height > 0 && std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]", &x0,
                                  &y0, &x1, &y1, word) == 5)
      out.emplace(word, y0 / height);
  }
  return out;
}

}  // namespace

// A slide's picture holds the footer, date and slide number its document holds
// (the page's PHDRFTR): masters.fodp's first slide, drawn by gfxconv as EPS and
// read back by ghostscript, has the footer's words and the date at the foot of the
// slide, as LibreOffice draws them, where they were left out.
TEST(PptFilter, SlidePicturesHoldTheirFooters) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck deck("masters");
  ASSERT_EQ(deck.missing(2), "");
  const fs::path eps = scratch() / "masters-1.eps", pdf = scratch() / "masters-1.pdf";
  CommandOutput(Program("gfxconv") + " -s " + KV_GFXCONV_SUITE + " " + deck.kg.string() + " " + eps.string() +
                " 2>&1");
  CommandOutput("ps2pdf -dEPSCrop " + eps.string() + " " + pdf.string() + " 2>&1");
  const auto ours = wordHeights(pdf, 1), peer = wordHeights(scratch() / "masters.pdf", 1);
  for (const char* word : {"Green", "footer", "2027-01-03"}) {
    ASSERT_TRUE(peer.count(word)) << word;
    EXPECT_GT(peer.at(word), 0.8) << word;
    ASSERT_TRUE(ours.count(word)) << word << " is not on our slide";
    EXPECT_GT(ours.at(word), 0.8) << word;
  }
}

// An underlined run keeps its underline in a slide's picture (deck7's eighth slide:
// "Plain bold italic under red" with "under" underlined): a level line of ink at
// least a quarter inch long runs under the first line of the text box, as in
// LibreOffice's drawing, where the line fell below the letters' ink, outside the
// stencil the run was painted through.
TEST(PptFilter, UnderlinedRunsKeepTheirLine) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck deck("deck7");
  ASSERT_EQ(deck.missing(9), "");
  // The rows between top and bottom inches holding a level run of dark pixels at
  // least a quarter inch long.
  auto ruledRows = [](const Picture& p, double top, double bottom) {
    const double perInch = p.width / 10.0;
    int rows = 0;
    for (int y = int(top * perInch); y < int(bottom * perInch) && y < p.height; y++) {
      int run = 0, longest = 0;
      for (int x = 0; x < int(5 * perInch) && x < p.width; x++) {
        const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
        run = p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] < 3 * 100 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      rows += longest >= int(0.25 * perInch);
    }
    return rows;
  };
  EXPECT_GE(ruledRows(deck.peer[7], 1.4, 2.2), 1);
  EXPECT_GE(ruledRows(deck.ours[7], 1.4, 2.2), 1);
}

namespace {

// The pixels of a colour (within a tolerance) between two columns, in inches: how
// many, their middle and their bounds.
struct Blob {
  int count = 0;
  double x = 0, y = 0, left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  double tilt = 0;  // the covariance of x and y: above 0 leaning down to the right
};

Blob blob(const Picture& p, const std::array<int, 3>& colour, double fromIn, double toIn, int tolerance = 90) {
  const double perInch = p.width / 10.0;
  Blob b;
  for (int y = 0; y < p.height; y++)
    for (int x = std::max(0, int(fromIn * perInch)); x < std::min(p.width, int(toIn * perInch)); x++) {
      const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      if (!alike({p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]}, colour, tolerance)) continue;
      const double xi = x / perInch, yi = y / perInch;
      ++b.count;
      b.x += xi;
      b.y += yi;
      b.tilt += xi * yi;
      b.left = std::min(b.left, xi), b.right = std::max(b.right, xi);
      b.top = std::min(b.top, yi), b.bottom = std::max(b.bottom, yi);
    }
  if (b.count) b.x /= b.count, b.y /= b.count, b.tilt = b.tilt / b.count - b.x * b.y;
  return b;
}

std::string blobText(const Blob& b) {
  char t[96];
  std::snprintf(t, sizeof t, "%d px about (%.2f, %.2f) in (%.2f, %.2f)-(%.2f, %.2f)", b.count, b.x, b.y, b.left, b.top,
                b.right, b.bottom);
  return t;
}

// The share of a's pixels of the colour that have one of b's within a distance
// (inches): a line drawn in a where b draws it.
double drawnAlike(const Picture& a, const Picture& b, const std::array<int, 3>& colour, double within) {
  const double perInch = a.width / 10.0;
  const int r = std::max(1, int(within * perInch));
  auto is = [&](const Picture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
    const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
    return alike({p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]}, colour, 90);
  };
  int all = 0, met = 0;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      if (!is(a, x, y)) continue;
      ++all;
      bool found = false;
      for (int dy = -r; dy <= r && !found; dy++)
        for (int dx = -r; dx <= r && !found; dx++) found = is(b, x + dx, y + dy);
      met += found;
    }
  return all ? double(met) / all : 0;
}

}  // namespace

// Every kind of shape the filter draws keeps what it shows however it is turned
// (rotations.fodp): a rectangle holding a text and a picture of four coloured
// quarters turned by 0, 45, 90, 180 and 270 degrees, plain and mirrored each way,
// bent, curved and straight connectors leaving and reaching their boxes on every
// side (which LibreOffice writes turned by quarter turns and flipped), and an
// ellipse and a diamond holding texts, turned by 90 and by 45 degrees. A
// shape turned by a quarter turn stores its box turned; each is drawn as
// LibreOffice draws the same deck: the rectangle where it stands, its text inside
// it where LibreOffice has it, each quarter of the picture where LibreOffice's is
// (its frame and orientation), and each connector along LibreOffice's line, ends
// on its boxes. Before, connectors turned by a quarter turn missed their boxes, a
// turned shape's text wrapped to the stored width or stood off the shape, a
// turned picture was drawn level, squeezed into the stored box, and a turned
// ellipse lay across its stored box with its text level.
TEST(PptFilter, TurnedShapesKeepWhatTheyShow) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck deck("rotations");
  ASSERT_EQ(deck.missing(20), "");
  const std::array<int, 3> shape{0xff, 0xe6, 0x99}, text{0xcc, 0, 0};
  const std::array<int, 3> quarters[] = {{255, 0, 0}, {0, 0, 255}, {0, 160, 0}, {255, 220, 0}};
  const char* mirrors[] = {"plain", "mirrored across", "mirrored upside down"};
  const int turns[] = {0, 45, 90, 180, 270};
  for (size_t slide = 0; slide < 15; slide++) {
    const Picture &ours = deck.ours[slide], &peer = deck.peer[slide];
    const std::string what = std::string(mirrors[slide / 5]) + " turned " + std::to_string(turns[slide % 5]);
    // The rectangle and its text in the slide's left half.
    const Blob box = blob(ours, shape, 0, 5, 40), peerBox = blob(peer, shape, 0, 5, 40);
    EXPECT_NEAR(box.x, peerBox.x, 0.1) << what << ": ours " << blobText(box) << ", LibreOffice's " << blobText(peerBox);
    EXPECT_NEAR(box.y, peerBox.y, 0.1) << what << ": ours " << blobText(box) << ", LibreOffice's " << blobText(peerBox);
    EXPECT_NEAR(box.count, peerBox.count, peerBox.count * 0.15) << what;
    EXPECT_NEAR(box.tilt, peerBox.tilt, 0.1) << what << ": ours leans " << box.tilt << ", LibreOffice's " << peerBox.tilt;
    const Blob words = blob(ours, text, 0, 5), peerWords = blob(peer, text, 0, 5);
    ASSERT_GT(peerWords.count, 0) << what;
    EXPECT_NEAR(words.x, peerWords.x, 0.2) << what << " text: ours " << blobText(words) << ", LibreOffice's "
                                           << blobText(peerWords);
    EXPECT_NEAR(words.y, peerWords.y, 0.2) << what << " text: ours " << blobText(words) << ", LibreOffice's "
                                           << blobText(peerWords);
    EXPECT_TRUE(words.left >= box.left && words.right <= box.right && words.top >= box.top &&
                words.bottom <= box.bottom)
        << what << ": the text " << blobText(words) << " outside its shape " << blobText(box);
    // Each quarter of the picture in the right half.
    for (const auto& q : quarters) {
      const Blob ourQ = blob(ours, q, 5, 10, 60), peerQ = blob(peer, q, 5, 10, 60);
      ASSERT_GT(peerQ.count, 0) << what << " " << colourText(q);
      EXPECT_NEAR(ourQ.x, peerQ.x, 0.15) << what << " picture's " << colourText(q) << ": ours " << blobText(ourQ)
                                         << ", LibreOffice's " << blobText(peerQ);
      EXPECT_NEAR(ourQ.y, peerQ.y, 0.15) << what << " picture's " << colourText(q) << ": ours " << blobText(ourQ)
                                         << ", LibreOffice's " << blobText(peerQ);
    }
  }
  // An ellipse (in the slide's left half) and a diamond (in its right half) with
  // their texts, turned by 90 and by 45 degrees.
  for (size_t slide = 18; slide < 20; slide++)
    for (const auto& [from, to, kind] : {std::tuple{0.0, 5.0, "ellipse"}, std::tuple{5.0, 10.0, "diamond"}}) {
      const Picture &ours = deck.ours[slide], &peer = deck.peer[slide];
      const std::string what = std::string(kind) + (slide == 18 ? " turned 90" : " turned 45");
      const Blob box = blob(ours, shape, from, to, 40), peerBox = blob(peer, shape, from, to, 40);
      EXPECT_NEAR(box.x, peerBox.x, 0.1) << what << ": ours " << blobText(box) << ", LibreOffice's " << blobText(peerBox);
      EXPECT_NEAR(box.y, peerBox.y, 0.1) << what << ": ours " << blobText(box) << ", LibreOffice's " << blobText(peerBox);
      EXPECT_NEAR(box.right - box.left, peerBox.right - peerBox.left, 0.1) << what;
      EXPECT_NEAR(box.bottom - box.top, peerBox.bottom - peerBox.top, 0.1) << what;
      // Leaning the way LibreOffice's does.
      EXPECT_NEAR(box.tilt, peerBox.tilt, 0.1) << what;
      const Blob words = blob(ours, text, from, to), peerWords = blob(peer, text, from, to);
      EXPECT_NEAR(words.x, peerWords.x, 0.2) << what << " text: ours " << blobText(words) << ", LibreOffice's "
                                             << blobText(peerWords);
      EXPECT_NEAR(words.y, peerWords.y, 0.2) << what << " text: ours " << blobText(words) << ", LibreOffice's "
                                             << blobText(peerWords);
      // Its turn: as tall as wide, or not, as LibreOffice's.
      EXPECT_EQ(words.bottom - words.top > words.right - words.left,
                peerWords.bottom - peerWords.top > peerWords.right - peerWords.left)
          << what << " text: ours " << blobText(words) << ", LibreOffice's " << blobText(peerWords);
    }
  const char* kinds[] = {"bent", "curved", "straight"};
  const std::array<int, 3> lines[] = {{0, 0, 0xcc}, {0xcc, 0, 0}, {0, 0x88, 0}, {0xcc, 0, 0xcc}, {0, 0xaa, 0xaa},
                                      {0xff, 0x88, 0}};
  // LibreOffice lays a curved connector out again between its boxes when it reads
  // the deck, so that its ends may leave at another slope than the stored curve's,
  // and its arrowheads are smaller than ours: a share of ours may stand apart.
  for (size_t k = 0; k < 3; k++)
    for (const auto& colour : lines) {
      const Picture &ours = deck.ours[15 + k], &peer = deck.peer[15 + k];
      EXPECT_GE(drawnAlike(peer, ours, colour, 0.06), 0.9) << kinds[k] << " " << colourText(colour) << ": LibreOffice's";
      EXPECT_GE(drawnAlike(ours, peer, colour, 0.06), 0.85) << kinds[k] << " " << colourText(colour) << ": ours";
    }
}

// Without a display no text can be measured (each would stand a line above its
// frame): the filter ends with the display's status, 25617, as gfxconv does, and
// writes no drawing, where it said the connection was required and ended 0.
TEST(PptFilter, WithoutADisplayTheFilterEndsWithItsError) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the deck is made and checked with a display first";
  const fs::path ppt = converted("nodisplay", readAll(fs::path(KV_TEST_DATA) / "textanchor.fodp"));
  ASSERT_TRUE(fs::exists(ppt));
  const fs::path kg = scratch() / "nodisplay.kg";
  const std::string display = getenv("DISPLAY");
  unsetenv("DISPLAY");
  const RunResult r = filter(ppt, kg);
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("The connection is required for font access."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("25617"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(kg));
}

namespace {

// The strings a slide's picture shows along its foot (below 5.9 in): runs of ink
// across the slide, each pixel unlike the colour most of its row has (the slide's
// background or its master's band), those less than 0.4 in apart one.
int footerStrings(const Picture& p) {
  const double perInch = p.width / 10.0;
  std::vector<bool> inked(size_t(p.width), false);
  for (int y = int(5.9 * perInch); y < p.height; y++) {
    auto at = [&](int x) {
      const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      return std::array<int, 3>{p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
    };
    std::map<std::array<int, 3>, int> seen;
    for (int x = 0; x < p.width; x++) ++seen[at(x)];
    const auto most = std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; });
    for (int x = 0; x < p.width; x++)
      if (!alike(at(x), most->first)) inked[size_t(x)] = true;
  }
  int strings = 0, gap = p.width;
  for (int x = 0; x < p.width; x++) {
    if (inked[size_t(x)] && gap >= int(0.4 * perInch)) ++strings;
    gap = inked[size_t(x)] ? 0 : gap + 1;
  }
  return strings;
}

}  // namespace

// Every slide's picture shows the footer, date and number its slide shows in
// LibreOffice's drawing of the same deck, on each of its masters (m9.fodp: eight
// slides on a green, a red and a blue master, which show or hide the footer, the
// number and the date), where the slides of the second and later masters showed
// none: the shapes of their master, copied onto the slide, covered them. The
// line stands in from the slide's sides, where the number was cut at its edge.
TEST(PptFilter, EverySlideShowsItsFooters) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck deck("m9");
  ASSERT_EQ(deck.missing(8), "");
  std::string counts;
  for (size_t i = 0; i < 8; i++) counts += " " + std::to_string(footerStrings(deck.peer[i]));
  for (size_t i = 0; i < 8; i++)
    EXPECT_EQ(footerStrings(deck.ours[i]), footerStrings(deck.peer[i]))
        << "slide " << i + 1 << " (LibreOffice's slides show" << counts << ")";
  // The footer is the line's middle string and the date its inner one, as
  // LibreOffice places them, though LibreOffice writes the footer's string before
  // the date's (which took the footer's place and the footer the date's).
  ReadDoc doc(deck.kg);
  ASSERT_EQ(doc.status, 0);
  const HdrFtrPage* first = doc.ge.pages[0].hdrFtrPage;
  ASSERT_TRUE(first && first->footerCount == 1);
  EXPECT_STREQ(first->footers[0].slots[0].text, "2027-01-03");
  EXPECT_STREQ(first->footers[0].slots[1].text, "Green master footer");
  EXPECT_STREQ(first->footers[0].slots[2].text, "#p");
}

// A shadow lies under what casts it and belongs to it alone: shadowpic.fodp's
// picture (4.8 in by 3.6 in at 1 in, 1.8 in) with a shadow is drawn whole over
// its shadow, as LibreOffice draws it, where its frame's shadow came after it
// and covered it; in shadowshape.fodp a rectangle and an ellipse with shadows are
// followed by their texts and a text box, none of which has a shadow (each took
// the shadow of the shape drawn before it).
TEST(PptFilter, ShadowsLieUnderWhatCastsThem) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  DrawnDeck picture("shadowpic");
  ASSERT_EQ(picture.missing(1), "");
  int same = 0, all = 0;
  std::string differing;
  for (int i = 0; i < 12; i++)
    for (int j = 0; j < 12; j++) {
      const double x = 1 + 4.8 * (i + 0.5) / 12, y = 1.8 + 3.6 * (j + 0.5) / 12;
      ++all;
      if (alike(picture.ours[0].at(x, y), picture.peer[0].at(x, y))) ++same;
      else if (differing.size() < 200) differing += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  EXPECT_GE(same * 100, all * 95) << same << " of " << all << " alike;" << differing;
  DrawnDeck shapes("shadowshape");
  ASSERT_EQ(shapes.missing(1), "");
  ReadDoc doc(shapes.kg);
  ASSERT_EQ(doc.status, 0);
  const auto* g = static_cast<const GroupData*>(doc.ge.pages[0].group.data);
  ASSERT_TRUE(g);
  int shadowed = 0, texts = 0;
  for (int i = 0; i < g->count; i++) {
    const thing* t = g->members[i];
    if (t->kind == TEXTBOX) {
      ++texts;
      EXPECT_EQ(t->attr.w[TA_SHADOW_TYPE], 0) << "text " << texts;
    }
    if ((t->kind == RECTANGLE || t->kind == ELLIPSE) && t->attr.w[TA_SHADOW_TYPE] != 0) ++shadowed;
  }
  EXPECT_EQ(texts, 3);
  EXPECT_EQ(shadowed, 2);
}

// A group turned by a quarter turn stores its anchor turned, as any shape does: a
// group of two squares side by side (its space 2000 by 1000 from 0, 0, its box as
// large at 1000, 1000 master units) turned by 90 degrees, its anchor stored 1000 by
// 2000 about the same middle, keeps its squares square, one above the other about
// the box's middle, where the turn in the group's property table was not read, the
// group stayed at its space's place and its squares were squeezed into the stored
// box, each four times as tall as wide.
TEST(PptFilter, ATurnedGroupKeepsItsShapes) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "the text engine's fonts need a display";
  auto opt = [](std::initializer_list<std::pair<uint16_t, uint32_t>> entries) {
    std::string body;
    for (const auto& [id, value] : entries) body += le({id}, 2) + le({value}, 4);
    return rec(uint16_t(0x0003 | entries.size() << 4), 61451, body);
  };
  auto square = [&](uint32_t id, int32_t left) {
    return rec(0x000F, 61444,
               rec(0x0012, 61450, le({id, 0xA00}, 4)) + opt({{0x0181, 0x0000FF}, {0x01BF, 0x100010}}) +
                   rec(0, 61455, le({uint32_t(left), 0, uint32_t(left + 1000), 1000}, 4)));
  };
  const std::string group =
      rec(0x000F, 61443,
          rec(0x000F, 61444,
              rec(0, 61449, le({0, 0, 2000, 1000}, 4)) + rec(0x0002, 61450, le({1025, 0x201}, 4)) +
                  opt({{0x0004, 90u << 16}}) + rec(0, 61456, le({500, 1500, 2500, 2500}, 2))) +
              square(1026, 0) + square(1027, 1000));
  const std::string drawing = rec(0x000F, 1036, rec(0x000F, 61442, rec(0x000F, 61443, group)));
  std::string user;
  const std::string document = outlineDeck(user, "", 1, true, drawing);
  const fs::path in = scratch() / "turnedgroup.ppt", out = scratch() / "turnedgroup.kg";
  WriteCompound(in, {{u"PowerPoint Document", document}, {u"Current User", user}});
  const RunResult r = filter(in, out);
  ASSERT_EQ(r.status, 0) << r.err;
  ReadDoc doc(out);
  ASSERT_EQ(doc.ge.pageCount, 1);
  const thing* turned = findShape(&doc.ge.pages[0].group, [](const thing* t) { return t->kind == GROUP; });
  ASSERT_TRUE(turned);
  const auto* g = static_cast<const GroupData*>(turned->data);
  ASSERT_EQ(g->count, 2);
  const int32_t ox = doc.ge.pageOriginX, oy = doc.ge.pageOriginY;
  // 1000 master units are 1736 mils; the turn's middle is (3472, 2604).
  const struct {
    int32_t x, y;
  } middles[] = {{3472, 1736}, {3472, 3472}};
  for (int i = 0; i < 2; i++) {
    const Extent& e = g->members[i]->extent;
    EXPECT_NEAR(e.right - e.left, 1736, 30) << "square " << i;
    EXPECT_NEAR(e.bottom - e.top, 1736, 30) << "square " << i;
    EXPECT_NEAR((e.left + e.right) / 2 - ox, middles[i].x, 30) << "square " << i;
    EXPECT_NEAR((e.top + e.bottom) / 2 - oy, middles[i].y, 30) << "square " << i;
  }
}
