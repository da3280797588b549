// Insets linked and embedded by macros: the owner's macros run by name in their
// order, icons and owner sizes, the marked inset's properties and its link embedded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gedoc.h"
#include "gemarks.h"
#include "grinset.h"
#include "grmacro.h"
#include "kvselection.h"
#include "sshost.h"
#include "toolsfixture.h"

namespace {

// Filled by owner() below and read by the tests. It sits at namespace level because owner is a
// plain function handed to KelSetInterpreter and has no fixture object to reach.
std::vector<std::string> calls;
// While true, gr_insert_inset$ refuses. It stays set until a test or the next SetUp clears it, so
// a test that goes on to load successfully has to reset it first.
bool insertFails = false;

// The owner side as a test: the size 1000 by 500, the data an integer array.
int owner(const char* name, uintptr_t* result, uintptr_t args) {
  // Recorded before any branch, so refused calls and names with no branch are listed too. The
  // tests compare whole lists, and one extra or missing owner call fails them.
  calls.emplace_back(name);
  const std::string n = name;
  if (n == "gr_insert_inset$") {
    if (insertFails) {
      *result = KvAddStrToArray(KvMakeArray(1), 0, "owner says no");
      // A nonzero return means failure, with the message in element 0 of the result array. The
      // tests expect that text back unchanged as the function's error.
      return 1;
    }
    // The reply has three elements: the owner's data, here an array holding 77; a number that ends
    // up in the link's word, here 205; and argument 4 reduced to 0 or 1.
    KelData out = KvMakeArray(3);
    out = KvAddArrayToArray(out, 0, KvAddIntToArray(KvMakeArray(1), 0, 77));
    out = KvAddIntToArray(out, 1, 205);
    out = KvAddIntToArray(out, 2, KvIntFromArray(args, 4) ? 1 : 0);
    *result = out;
  } else if (n == "gr_get_ins_size$") {
    *result = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, 1000), 1, 500);
  } else if (n == "gr_clear_ins$") {
    *result = KvAddIntToArray(KvMakeArray(1), 0, 88);
  }
  // A name without a branch succeeds as well and leaves *result as the caller set it.
  return 0;
}

// Runs each test with owner() in place of the macro interpreter, so the inset functions get fixed
// answers. It also tracks the files a test creates and removes them afterwards.
class Insets : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // The interpreter is process-wide state. The old one is kept so that TearDown can restore it,
    // or later tests would still call owner().
    previous = KelSetInterpreter(owner);
    calls.clear();
    insertFails = false;
    dir = KvXferDirectory();
  }
  void TearDown() override {
    KelSetInterpreter(previous);
    // The result of unlink is ignored, so a listed file that was never written, or is listed
    // twice, does no harm.
    for (const std::string& f : files) unlink(f.c_str());
    ToolsTest::TearDown();
  }
  std::string file(const char* name, const char* text) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned. No newline is added: "CCC" makes a file of exactly three bytes.
    std::ofstream(path) << text;
    files.push_back(path);
    return path;
  }
  // Takes over args and frees them after the call, so callers can build them inline. The result
  // passes to the caller if a pointer is given and is freed otherwise. A returned error text is
  // the caller's to release with gfree.
  char* run(char* (*fn)(GE*, KelData, KelData*), KelData args, KelData* result = nullptr) {
    KelData r = KV_NULL;
    char* e = fn(ge, args, &r);
    KvFreeData(args);
    if (result) *result = r;
    else KvFreeData(r);
    return e;
  }
  // Elements 1 and 2 become texts[0] and texts[1] of the link. A nonzero element 3 asks for an
  // icon.
  KelData linkArgs(const std::string& path, int icon) {
    KelData a = KvMakeArray(4);
    a = KvAddStrToArray(a, 0, path.c_str());
    a = KvAddStrToArray(a, 1, "sheet");
    a = KvAddStrToArray(a, 2, "A1:B2");
    return KvAddIntToArray(a, 3, icon);
  }
  // Lists the insets in page order, skipping empty slots and other kinds; a page without a group
  // gives an empty list. The pointers still belong to the page.
  std::vector<thing*> insets() {
    std::vector<thing*> out;
    if (const GroupData* g = geMembers(ge->paintList))
      for (int i = 0; i < g->count; i++)
        if (g->members[i] && g->members[i]->kind == INSET) out.push_back(g->members[i]);
    return out;
  }
  KelInterpreter previous = nullptr;
  std::string dir;
  std::vector<std::string> files;
};

TEST_F(Insets, LinkedInsetsAndTheirSizes) {
  const std::string a = file("a.kg", "A"), b = file("b.kg", "B");
  // Without a path nothing is added.
  char* error = run(grLinkToInset, KvAddIntToArray(KvMakeArray(1), 0, 5));
  ASSERT_NE(error, nullptr);
  gfree(ge, error);
  EXPECT_EQ(ge->linkCount, 0);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(run(grLinkToInset, linkArgs(a, 0)), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"gr_insert_inset$", "gr_get_ins_size$"}));
  calls.clear();
  // As an icon its owner is not asked for a size.
  ASSERT_EQ(run(grLinkToInset, linkArgs(b, 1)), nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"gr_insert_inset$"});
  ASSERT_EQ(ge->linkCount, 2);
  EXPECT_EQ(ge->links[1].word, 205);
  EXPECT_STREQ(ge->links[1].texts[0], "sheet");
  EXPECT_STREQ(ge->links[1].texts[1], "A1:B2");
  const std::vector<thing*> shown = insets();
  ASSERT_EQ(shown.size(), 2u);
  const auto* first = static_cast<InsetData*>(shown[0]->data);
  const auto* second = static_cast<InsetData*>(shown[1]->data);
  // The edges are inclusive, hence the + 1: a width of 1000 puts the right edge at left + 999.
  EXPECT_EQ(first->area.right - first->area.left + 1, 1000);
  EXPECT_EQ(first->area.bottom - first->area.top + 1, 500);
  // The icon size, 614 by 480, does not come from owner(), whose only size answer is 1000 by 500.
  EXPECT_EQ(second->area.right - second->area.left + 1, 614);
  EXPECT_EQ(second->area.bottom - second->area.top + 1, 480);
  // The inset refers to its link by position in ge->links, so the second one made has index 1.
  EXPECT_EQ(second->index, 1);
  // The owner's refusal is the error and adds nothing.
  insertFails = true;
  error = run(grLinkToInset, linkArgs(a, 0));
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "owner says no");
  gfree(ge, error);
  EXPECT_EQ(ge->linkCount, 2);
}

TEST_F(Insets, TheMarkedInsetsPropertiesAndItsLinkEmbedded) {
  const std::string a = file("c.kg", "CCC");
  ASSERT_EQ(run(grLinkToInset, linkArgs(a, 0)), nullptr);
  thing* t = insets().at(0);
  KelData props = KV_NULL;
  EXPECT_EQ(run(grGetInsProps, KV_NULL, &props), nullptr);
  EXPECT_TRUE(KvIsNullWord(props));  // nothing marked
  markPart(ge, t, 1, 0);
  EXPECT_EQ(run(grGetInsProps, KV_NULL, &props), nullptr);
  ASSERT_TRUE(KvIsArray(props));
  EXPECT_EQ(std::string(KvStrPtrFromArray(props, 0)), a);
  EXPECT_STREQ(KvStrPtrFromArray(props, 5), "Linked_Object_1");
  KvFreeData(props);
  EXPECT_EQ(run(grEmbedLink, KV_NULL), nullptr);
  EXPECT_EQ(ge->linkCount, 0);
  ASSERT_EQ(ge->embedCount, 1);
  // For an embed, link.name holds the file's bytes rather than a path.
  EXPECT_STREQ(ge->embeds[0].link.name, "CCC");
  // Bits 6 to 8 of the flags form a small number that reads 2 after embedding: 0x80 shifted right
  // by 6 is 2.
  EXPECT_EQ((static_cast<InsetData*>(t->data)->flags >> 6) & 7, 2);
}

TEST_F(Insets, ChangingTheMarkedInsetsPropertiesReloadsIt) {
  const std::string a = file("p.kg", "PPP"), b = file("q.kg", "QQQ");
  ASSERT_EQ(run(grLinkToInset, linkArgs(a, 0)), nullptr);
  thing* t = insets().at(0);
  auto* in = static_cast<InsetData*>(t->data);
  markPart(ge, t, 1, 0);
  // The edges are widened to 64 bits before adding, so their sum cannot overflow an int.
  const int64_t cx = (int64_t(in->area.left) + in->area.right) / 2, cy = (int64_t(in->area.top) + in->area.bottom) / 2;
  // Builds the properties array and wraps it as the single argument. A null path leaves element 0
  // unset, which keeps the entry's present name.
  auto props = [&](const char* path, const char* owner, const char* view, int icon) {
    KelData p = KvMakeArray(4);
    if (path) p = KvAddStrToArray(p, 0, path);
    p = KvAddStrToArray(p, 1, owner);
    p = KvAddStrToArray(p, 2, view);
    p = KvAddIntToArray(p, 3, icon);
    return KvAddArrayToArray(KvMakeArray(1), 0, p);
  };
  calls.clear();
  ASSERT_EQ(run(grSetInsProps, props(b.c_str(), "chart", "", 1)), nullptr);
  const Link& l = ge->links[in->index];
  EXPECT_EQ(std::string(l.name), b);
  EXPECT_STREQ(l.texts[0], "chart");
  // An empty view text is stored as a null pointer, not as an empty string.
  EXPECT_EQ(l.texts[1], nullptr);
  EXPECT_EQ(l.flags & 1, 1u);
  EXPECT_EQ(l.word, 205);
  EXPECT_EQ(calls.at(0), "gr_insert_inset$");
  // Shown as an icon now, about the same centre.
  EXPECT_EQ(in->area.right - in->area.left + 1, 614);
  // Halving an odd sum loses a half, so the centres may differ by one: edges 0 and 999 add up to
  // 999 and give 499.
  EXPECT_LE(std::abs((int64_t(in->area.left) + in->area.right) / 2 - cx), 1);
  EXPECT_LE(std::abs((int64_t(in->area.top) + in->area.bottom) / 2 - cy), 1);
  // A refused load gives the owner's message and leaves the entry without owner data.
  insertFails = true;
  char* error = run(grSetInsProps, props(nullptr, "chart", "view", 1));
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "owner says no");
  gfree(ge, error);
  EXPECT_EQ(std::string(ge->links[in->index].name), b);
  EXPECT_EQ(ge->links[in->index].insetData, nullptr);
  // An embedded inset is loaded from a temporary copy of its bytes, then removed.
  insertFails = false;
  ASSERT_EQ(run(grEmbedLink, KV_NULL), nullptr);
  ASSERT_EQ(ge->embedCount, 1);
  calls.clear();
  ASSERT_EQ(run(grSetInsProps, props("ignored", "doc", "page 2", 0)), nullptr);
  EXPECT_STREQ(ge->embeds[0].link.texts[0], "doc");
  EXPECT_STREQ(ge->embeds[0].link.texts[1], "page 2");
  // The path passed in is not used for an embed: its name still holds the bytes read from q.kg.
  EXPECT_STREQ(ge->embeds[0].link.name, "QQQ");
  EXPECT_EQ(calls.at(0), "gr_insert_inset$");
  EXPECT_EQ(in->area.right - in->area.left + 1, 1000);  // measured by its owner again
}

TEST_F(Insets, AnUnreadableLinkStays) {
  const std::string gone = dir + "/gone.kg";
  // The file does not exist, yet linking works, since owner() answers without opening it.
  // Embedding needs the bytes and fails below, leaving the link in place.
  ASSERT_EQ(run(grLinkToInset, linkArgs(gone, 1)), nullptr);
  markPart(ge, insets().at(0), 1, 0);
  char* error = run(grEmbedLink, KV_NULL);
  ASSERT_NE(error, nullptr);
  gfree(ge, error);
  EXPECT_EQ(ge->linkCount, 1);
  EXPECT_EQ(ge->embedCount, 0);
}

TEST_F(Insets, EmbeddedAndOpenedAtOnceShowsAsAnIcon) {
  const std::string a = file("d.kg", "DATA");
  KelData args = KvMakeArray(6);
  args = KvAddStrToArray(args, 0, a.c_str());
  // Only the path and element 5 are set. The icon flag in element 3 is not, so the icon size
  // checked below comes from opening at once.
  args = KvAddIntToArray(args, 5, 1);
  ASSERT_EQ(run(grEmbedInset, args), nullptr);
  ASSERT_EQ(ge->embedCount, 1);
  EXPECT_STREQ(ge->embeds[0].link.name, "DATA");
  EXPECT_EQ(ge->embeds[0].words[2], 1);  // waits to be opened
  const auto* in = static_cast<InsetData*>(insets().at(0)->data);
  EXPECT_EQ(in->area.right - in->area.left + 1, 614);
  EXPECT_TRUE(in->flags & 0x10);  // measured again once saved
  EXPECT_EQ(calls, std::vector<std::string>{"gr_insert_inset$"});
  char* error = run(grEmbedInset, KvAddStrToArray(KvMakeArray(1), 0, (dir + "/none").c_str()));
  ASSERT_NE(error, nullptr);
  gfree(ge, error);
  EXPECT_EQ(ge->embedCount, 1);
}

TEST_F(Insets, OwnerDataHeldLiveIsCopiedOut) {
  Link l{};
  l.insetData = reinterpret_cast<void*>(KvAddIntToArray(KvMakeArray(1), 0, 1));
  // Bit 0x02 marks the data as held live by the owner. grGetInsetData then runs gr_clear_ins$,
  // returns its answer, 88, and clears the bit.
  l.flags = 0x02;
  const KelData d = grGetInsetData(ge, &l);
  EXPECT_EQ(calls, std::vector<std::string>{"gr_clear_ins$"});
  EXPECT_EQ(KvIntFromArray(d, 0), 88);
  EXPECT_EQ(l.flags & 0x02, 0u);
  KvFreeData(d);
}

}  // namespace

namespace {

TEST_F(Insets, TheViewAndTheEmbedWrittenOutAsALink) {
  const std::string a = file("e.kg", "EEE"), b = file("f.kg", "F");
  ASSERT_EQ(run(grLinkToInset, linkArgs(a, 1)), nullptr);
  ASSERT_EQ(run(grLinkToInset, linkArgs(b, 1)), nullptr);
  thing* first = insets().at(0);
  thing* second = insets().at(1);
  markPart(ge, first, 1, 0);
  markPart(ge, second, 1, 0);
  KelData view = KV_NULL;
  EXPECT_EQ(run(grGetIns, KV_NULL, &view), nullptr);
  EXPECT_TRUE(KvIsNullWord(view));  // two insets marked
  // Marking the same inset again takes its mark off, which leaves only the first one marked.
  markPart(ge, second, 1, 0);
  EXPECT_EQ(run(grGetIns, KV_NULL, &view), nullptr);
  ASSERT_TRUE(KvIsArray(view));
  EXPECT_EQ(KvArraySize(view), 2);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(view, 0), 0), 77);
  // Three elements change nothing; two replace the owner's data.
  KelData three = KvAddIntToArray(KvMakeArray(3), 2, 1);
  run(grSetIns, KvAddArrayToArray(KvMakeArray(1), 0, three));
  EXPECT_EQ(KvIntFromArray(reinterpret_cast<KelData>(ge->links[0].insetData), 0), 77);
  KelData two = KvAddArrayToArray(KvMakeArray(2), 0, KvAddIntToArray(KvMakeArray(1), 0, 99));
  // The element is copied because view is freed on the next line while two goes on to grSetIns.
  two = KvAddDataToArray(two, 1, KvCopyData(KvArrayElement(view, 1)));
  KvFreeData(view);
  run(grSetIns, KvAddArrayToArray(KvMakeArray(1), 0, two));
  EXPECT_EQ(KvIntFromArray(reinterpret_cast<KelData>(ge->links[0].insetData), 0), 99);
  // Embedded, then written out to a file of its own and linked to it.
  ASSERT_EQ(run(grEmbedLink, KV_NULL), nullptr);
  ASSERT_EQ(ge->embedCount, 1);
  const std::string out = dir + "/out.kg";
  // grLinkEmbed writes this file, not file(), so it is listed by hand for TearDown to remove.
  files.push_back(out);
  ASSERT_EQ(run(grLinkEmbed, KvAddStrToArray(KvMakeArray(1), 0, out.c_str())), nullptr);
  EXPECT_EQ(ge->embedCount, 0);
  ASSERT_EQ(ge->linkCount, 2);
  EXPECT_EQ(std::string(ge->links[1].name), out);
  std::ifstream in(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "EEE");
  // Embedding the first link moved the second down to slot 0. The new link therefore takes slot 1,
  // and the inset's index follows it.
  EXPECT_EQ(static_cast<InsetData*>(first->data)->index, 1);
}

}  // namespace

namespace {

TEST_F(Insets, AnEmbedIsReloadedFromItsOwnersSavedFileOnlyWhenPending) {
  const std::string source = file("e.kg", "OLD"), saved = file("saved.kg", "NEW BYTES");
  KelData args = KvMakeArray(4);
  args = KvAddStrToArray(args, 0, source.c_str());
  args = KvAddStrToArray(args, 1, source.c_str());
  args = KvAddStrToArray(args, 2, "sheet");
  args = KvAddStrToArray(args, 3, "A1:B2");
  ASSERT_EQ(run(grEmbedInset, args), nullptr);
  ASSERT_EQ(ge->embedCount, 1);
  Embed& e = ge->embeds[0];
  calls.clear();
  // No reload pending, or the entry unchanged: nothing is read.
  EXPECT_EQ(grReloadEmbed(ge, saved.c_str(), 0), nullptr);
  // A pending word alone is not enough. The reload also needs bit 0x04 in the link's flags, which
  // is set further down.
  e.words[2] = 1;
  EXPECT_EQ(grReloadEmbed(ge, saved.c_str(), 0), nullptr);
  EXPECT_STREQ(e.link.name, "OLD");
  EXPECT_TRUE(calls.empty());
  e.link.flags |= 0x04;
  EXPECT_EQ(grReloadEmbed(ge, saved.c_str(), 0), nullptr);
  EXPECT_STREQ(e.link.name, "NEW BYTES");
  // One more than the nine characters of "NEW BYTES".
  EXPECT_EQ(e.words[1], 10);
  EXPECT_EQ(e.words[2], 0) << "the reload is done";
  EXPECT_EQ(e.link.flags & 0x04, 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"gr_insert_inset$"});
  // A file that cannot be read gives its error and leaves the entry.
  e.words[2] = 1;
  e.link.flags |= 0x04;
  char* error = grReloadEmbed(ge, (dir + "/none.kg").c_str(), 0);
  ASSERT_NE(error, nullptr);
  gfree(ge, error);
  EXPECT_STREQ(e.link.name, "NEW BYTES");
  EXPECT_EQ(grReloadCart(ge, saved.c_str(), 3), nullptr) << "no such entry";
}

TEST_F(Insets, AnInsetIsLoadedAgainOnlyWithoutDataOrWhenMarkedForIt) {
  const std::string a = file("v.kg", "V");
  ASSERT_EQ(run(grLinkToInset, linkArgs(a, 0)), nullptr);
  thing* t = insets().at(0);
  Link& l = ge->links[0];
  ASSERT_NE(l.insetData, nullptr);
  calls.clear();
  // The return value is the link's icon bit, 0 for this inset.
  EXPECT_EQ(tValidateInset(ge, t), int(l.flags & 1));
  EXPECT_TRUE(calls.empty()) << "loaded and not marked: the owner is not asked";
  l.flags |= 0x04;
  tValidateInset(ge, t);
  EXPECT_EQ(calls, std::vector<std::string>{"gr_insert_inset$"});
  EXPECT_EQ(l.flags & 0x06, 0u) << "the marks go with a load that worked";
  ASSERT_NE(l.insetData, nullptr);
  // A failed load keeps the marks.
  l.flags |= 0x04;
  insertFails = true;
  tValidateInset(ge, t);
  EXPECT_EQ(l.flags & 0x04, 0x04u);
  // An embedded inset goes to its owner through a temporary file, removed after.
  insertFails = false;
  const std::string e = file("e.kg", "EMBEDDED");
  KelData args = KvMakeArray(2);
  args = KvAddStrToArray(args, 0, e.c_str());
  args = KvAddStrToArray(args, 1, e.c_str());
  ASSERT_EQ(run(grEmbedInset, args), nullptr);
  // The newest inset is last in page order, so back() picks the embedded one and not the link made
  // earlier.
  thing* embedded = insets().back();
  ge->embeds[0].link.flags |= 0x04;
  calls.clear();
  // TMPDIR points to a directory of this process's own during the call, so anything found in it
  // afterwards must be a leftover of that call.
  const std::filesystem::path own = std::filesystem::path(dir) / ("validate." + std::to_string(getpid()));
  std::filesystem::create_directories(own);
  const char* old = std::getenv("TMPDIR");
  // The text is copied before setenv, which may invalidate the pointer getenv returned.
  const std::string kept = old ? old : "";
  setenv("TMPDIR", own.c_str(), 1);
  tValidateInset(ge, embedded);
  if (kept.empty()) unsetenv("TMPDIR");
  else setenv("TMPDIR", kept.c_str(), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"gr_insert_inset$"});
  EXPECT_TRUE(std::filesystem::is_empty(own)) << "the temporary file is gone";
  std::filesystem::remove_all(own);
  EXPECT_EQ(tValidateInset(ge, nullptr), 0);
}

}  // namespace
