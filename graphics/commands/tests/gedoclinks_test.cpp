// The document's links and embeds by name, the links information read and applied
// back, and local copies of linked documents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "gebuildtext.h"
#include "gedoclinks.h"
#include "kvlinks.h"
#include "kvselection.h"
#include "kvtaskmem.h"
#include "toolsfixture.h"

namespace {

// Builds link and embed tables by hand in the document's own memory, then checks them from three
// sides: names parsed to table entries, an information record read and written back, and linked
// files turned into embeds. Names and page sounds count entries from 1, while insets and the
// parser's result count from 0, so the expected numbers differ by one between tests.
class DocLinks : public ToolsTest {
 protected:
  char* text(const std::string& s) {
    auto* p = static_cast<char*>(gloc(ge, s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
  }
  // Call it once per document: the new table has room for these paths only, while linkCount goes
  // on from its present value. The words run 201, 202 and so on, which lets a test tell which link
  // a value came from.
  void links(std::initializer_list<const char*> paths) {
    ge->links = static_cast<Link*>(gloc(ge, sizeof(Link) * paths.size()));
    std::memset(ge->links, 0, sizeof(Link) * paths.size());
    for (const char* p : paths) {
      Link& l = ge->links[ge->linkCount++];
      l.name = text(p);
      l.word = 200 + ge->linkCount;
      l.texts[0] = text("owner");
    }
  }
  void embed(const std::string& bytes) {
    ge->embeds = static_cast<Embed*>(gloc(ge, sizeof(Embed)));
    std::memset(ge->embeds, 0, sizeof(Embed));
    ge->embeds[0].link.name = text(bytes);
    // The length includes the closing null, so "bytes" gives 6.
    ge->embeds[0].words[1] = int32_t(bytes.size() + 1);
    ge->embedCount = 1;
  }
  void name(const char* path) { ge->fileRec.path = text(path); }
};

TEST_F(DocLinks, NamesAndWhatTheyFind) {
  name("/a/b.kg");
  EXPECT_EQ(GrGetDocLinksInfo(ge), nullptr);  // no links, no embeds
  links({"one.kg", "/x/two.kg"});
  embed("bytes");
  char out[1100];
  EXPECT_STREQ(g_create_link_name(ge, 2, out, sizeof out), "/a/b.kg->Link_2");
  EXPECT_STREQ(g_create_embed_name(ge, 1, out, sizeof out), "/a/b.kg->Object_1");
  EXPECT_STREQ(g_create_cart_name(ge, 3, out, sizeof out), "/a/b.kg->ClipArt_3");
  // kindIn limits the search: 0 accepts a link or an embed, 1 links only, 2 embeds only. A link is
  // also found by its bare path. A failed search sets both kind and index to 0, so the index of -1
  // set before the call must be overwritten.
  const struct {
    const char* name;
    int kindIn, found, kind, index;
  } cases[] = {
      {"/a/b.kg->Link_2", 0, 1, 1, 1},   {"/x/two.kg", 1, 1, 1, 1},         {"/a/b.kg->Object_1", 0, 1, 2, 0},
      {"/a/b.kg->Object_2", 0, 0, 0, 0}, {"/a/b.kg->Link_2", 2, 0, 0, 0},   {"/a/b.kg->Object_1", 1, 0, 0, 0},
      {"/a/b.kg->Link_3", 0, 0, 0, 0},   {"one.kg", 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    int kind = c.kindIn, index = -1;
    EXPECT_EQ(gParseInsetName(ge, c.name, &kind, &index), c.found) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  // A document known by another name names its entries by it.
  ge->fileRec.displayName = text("/c/d.kg");
  ge->fileRec.modFlags |= kGeKnownByName;
  EXPECT_STREQ(g_create_link_name(ge, 1, out, sizeof out), "/c/d.kg->Link_1");
}

TEST_F(DocLinks, InformationReadAndAppliedBack) {
  name("/a/b.kg");
  links({"one.kg", "/x/two.kg"});
  embed("bytes");
  KvDocLinksInfo* info = GrGetDocLinksInfo(ge);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->linkCount, 2);
  ASSERT_EQ(info->embedCount, 1);
  EXPECT_STREQ(info->links[1].path, "/x/two.kg");
  EXPECT_STREQ(info->links[1].key, "/a/b.kg->Link_2");
  // The type is the link's word, 202 for the second link.
  EXPECT_EQ(info->links[1].docType, 202);
  EXPECT_STREQ(info->links[0].ownerName, "owner");
  EXPECT_STREQ(info->embeds[0].key, "/a/b.kg->Object_1");
  // Unchanged it changes nothing.
  EXPECT_EQ(GrSetDocLinksInfo(ge, info), 0);
  EXPECT_STREQ(ge->links[1].name, "/x/two.kg");
  EXPECT_STREQ(ge->links[0].name, "one.kg");
  std::strcpy(info->links[1].newPath, "/y/three.kg");
  std::strcpy(info->links[1].viewName, "Sheet1");
  info->links[1].docType = 7;
  // A record whose text runs past its field is refused whole.
  std::memset(info->links[0].viewName, 'v', sizeof info->links[0].viewName);
  std::strcpy(info->links[0].newPath, "/z/changed.kg");
  EXPECT_EQ(GrSetDocLinksInfo(ge, info), 0);
  EXPECT_STREQ(ge->links[1].name, "/y/three.kg");
  EXPECT_STREQ(ge->links[1].texts[1], "Sheet1");
  EXPECT_EQ(ge->links[1].word, 7);
  EXPECT_STREQ(ge->links[0].name, "one.kg");
  KvFreeDocLinksInfo(ge->pid, info);
}

TEST_F(DocLinks, LocalCopiesOfTheLinksInsetsUse) {
  const std::string dir = KvXferDirectory();
  ASSERT_FALSE(dir.empty());
  const std::string used = dir + "/used.kg", unused = dir + "/unused.kg";
  std::ofstream(used) << "USED";
  std::ofstream(unused) << "UNUSED";
  name("/a/b.kg");
  // The unused link comes first, so the used one sits at index 1 and its removal must leave entry
  // 0 alone.
  links({unused.c_str(), used.c_str()});
  thing* inset = makeThing(ge, INSET, &ge->curAttr);
  auto* in = static_cast<InsetData*>(inset->data);
  // Bits 6 to 8 hold the inset's kind: 1 for a link, 2 for an embed. Index 1 then picks the used
  // file.
  in->flags = 1 << 6;
  in->index = 1;
  tAddToPaintList(ge, inset, -1, 0);
  EXPECT_EQ(GrLocalizeDocLinks(ge), 0);
  // The used link is now an embed of the file's bytes; the unused one stays.
  ASSERT_EQ(ge->linkCount, 1);
  EXPECT_EQ(std::string(ge->links[0].name), unused);
  ASSERT_EQ(ge->embedCount, 1);
  EXPECT_STREQ(ge->embeds[0].link.name, "USED");
  // The embed takes over the link's word: 202 shows it came from the second link.
  EXPECT_EQ(ge->embeds[0].link.word, 202);
  EXPECT_EQ((in->flags >> 6) & 7, 2);
  // The index now counts in the embed table, so it must change from 1 to 0 along with the kind.
  EXPECT_EQ(in->index, 0);
  unlink(used.c_str());
  unlink(unused.c_str());
}

TEST_F(DocLinks, ALinkedSoundOfAPageBecomesEmbedded) {
  const std::string dir = KvXferDirectory();
  ASSERT_FALSE(dir.empty());
  const std::string first = dir + "/first.wav", sound = dir + "/sound.wav";
  std::ofstream(first) << "FIRST";
  std::ofstream(sound) << "RIFF";
  name("/a/b.kg");
  links({first.c_str(), sound.c_str()});
  Page& page = ge->pages[0];
  // The second link is the page's sound; the first the sound of the page's build.
  page.audio[0] = 1 | 1 << 1;
  page.audio[1] = 2;
  page.media[0] = {uint8_t(1 << 1), 2};
  page.build.words[kBuildAudioFlagsWord] = 1 << 1;
  page.build.words[kBuildAudioLinkWord] = 1;
  // The build keeps its sound twice, in its words and in this media record, and both name link 1.
  page.build.media = {uint8_t(1 << 1), 1};
  EXPECT_EQ(GrLocalizeDocLinks(ge), 0);
  EXPECT_EQ(ge->linkCount, 0);
  ASSERT_EQ(ge->embedCount, 2);
  EXPECT_EQ((page.audio[0] >> 1) & 3, 2) << "embedded";
  EXPECT_EQ(page.audio[0] & 1, 1) << "still on";
  // Looking the embed up through the stored number, less one, checks that each sound kept its own
  // file without assuming the order in which the embeds were added.
  EXPECT_STREQ(ge->embeds[page.audio[1] - 1].link.name, "RIFF");
  EXPECT_EQ((page.build.words[kBuildAudioFlagsWord] >> 1) & 3, 2);
  EXPECT_STREQ(ge->embeds[page.build.words[kBuildAudioLinkWord] - 1].link.name, "FIRST");
  unlink(first.c_str());
  unlink(sound.c_str());
}

}  // namespace
