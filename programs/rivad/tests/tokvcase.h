// What the tokv tests share: Dedir documents written in the document format, a
// fresh conversion state in this process, and a checker
// of archives built from the format's grammar (header, three members whose sizes
// add up to the data, the physical line discipline) that docrevup's parser must
// also accept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kvstubs.h"
#include "wpread.h"
#include "wpwrite.h"
#include "mashfile.h"
#include "revparse.h"
#include "tokvfix.h"
#include "tokvinput.h"
#include "tokvtree.h"
#include "tokvwrite.h"

// A Dedir document of the given styles (after "Normal") and flow.
inline std::string dedir(const std::string& styles, const std::string& flow, const std::string& after = "") {
  return "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
         "<Globals levelIndent:0 hyphMethod:0 changeBarPos:0>\n<start_styles>\n"
         "<style \"Normal\" firstIndent:0 leftIndent:0 rightIndent:0 face:\"Times\" size:12 >\n" +
         styles + "<end_styles>\n<start_flow>\n" + flow + "<end_flow>\n" + after +
         "<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
}

// A fresh run: state, trees and a document instance of its own.
class TokvRun : public ::testing::Test {
protected:
  void SetUp() override {
    KvInstallStandaloneStubs();
    wpP = KvStandaloneInstance();
    dc_init();
    bi_doc_filename = "in.kw";
    bi_mash_filename = "out.kw";
  }
  void TearDown() override {
    dc_release_trees();
    KvFreeStandaloneInstance(wpP);
    wpP = nullptr;
  }
  // Reads the document into the trees; false when the library refuses it.
  bool input(const std::string& text) { return WP_InputBuffer(text.c_str()); }
};

// Checks an archive against the format: the header with three members, a
// directory whose sizes account for every byte after it, physical lines of at most
// 80 characters of which only a continuation or the padded dot line reaches 80,
// and docrevup's parser taking it.
inline void checkArchive(const std::string& a) {
  long next = 0;
  ASSERT_EQ(DW_ProcessDocHeader(a, &next), 3);
  std::vector<DW_Member> members;
  ASSERT_TRUE(DW_ReadDirectory(a, next, 3, &members));
  EXPECT_EQ(members[0].name, "doc.info");
  EXPECT_EQ(members[1].name, "1.pfa");
  EXPECT_EQ(members[2].name, "1.mm");
  EXPECT_EQ(static_cast<size_t>(members[2].offset + members[2].size), a.size());
  for (const DW_Member& m : members) {
    std::string_view data(a.data() + m.offset, static_cast<size_t>(m.size));
    ASSERT_TRUE(data.empty() || data.back() == '\n') << m.name;
    const std::string dot = "." + std::string(79, '1');
    for (size_t at = 0; at < data.size();) {
      size_t nl = data.find('\n', at);
      std::string_view line = data.substr(at, nl - at);
      EXPECT_LE(line.size(), 80u) << m.name << ": " << line;
      if (line.size() == 80) {
        EXPECT_TRUE(line.back() == '\\' || line == dot) << m.name << ": " << line;
      }
      at = nl + 1;
    }
  }
  DW_MainMashFile mash;
  EXPECT_NO_THROW(DW_ParseArchive(a, {}, &mash));
  EXPECT_TRUE(mash.mainRead);
}

// The document read through the model, its text beads' characters replaced as the
// pairs say, and saved with the document writer: bytes the document format would
// otherwise have to escape.
inline std::string withBytes(const std::string& text, std::vector<std::pair<char, char>> swaps) {
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  std::string out;
  EXPECT_EQ(WpReadDocBuffer(wp, &info, text.c_str()), 0);
  for (int i = 1; i < wp->numBeads; i++) {
    if (wp->beads[i]->beadClass != ED_TEXT) continue;
    for (char* p = EdBeadText(static_cast<EdTextBead*>(wp->beads[i])); *p; p++)
      for (auto [from, to] : swaps)
        if (*p == from) *p = to;
  }
  EXPECT_EQ(WpWriteDocToBuffer(wp, &info.file, &out, false), 0);
  KvFreeStandaloneInstance(wp);
  return out;
}
