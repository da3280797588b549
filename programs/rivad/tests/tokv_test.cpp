// tokv in this process: the node model's tables and utilities, the fix-ups of
// rulers, tabs, spacing and template names, the writer's records, and the input's
// walk of documents into the trees.
#include <string>
#include <utility>
#include <vector>

#include "tokvcase.h"
#include "wpput.h"

namespace {

using Tokv = TokvRun;

// Reduces the top level of a tree to one short string per node, so a whole flow compares against a
// list such as T, CB1, T. Children are never visited. A node of a type not handled here shows as
// its number, which keeps it visible in a failed comparison.
std::vector<std::string> topTypes(ML_Tree* tree) {
  std::vector<std::string> out;
  for (ML_Tree* n = tree; n; n = ML_Tree_peer(n)) {
    int t = ML_Tree_type(n);
    if (t == DC_REGION) out.push_back(dc_rec<DC_Region>(n)->start ? "RS" : "RE");
    else if (t == DC_COLBREAK) out.push_back("CB" + std::to_string(dc_rec<DC_ColBreak>(n)->column));
    else if (t == DC_TEMPLATE) out.push_back("T");
    else out.push_back(std::to_string(t));
  }
  return out;
}

// The texts of the text blocks of a template instance.
std::vector<std::string> blocks(ML_Tree* tmpl) {
  std::vector<std::string> out;
  // The path is template, first column, first field, and the text blocks are that field's
  // children. Further columns, such as the other cells of a table row, are not read.
  ML_Tree* field = ML_Tree_child(ML_Tree_child(tmpl));
  for (ML_Tree* b = ML_Tree_child(field); b; b = ML_Tree_peer(b)) out.push_back(dc_rec<DC_TextBlock>(b)->text);
  return out;
}

// Looks only at the top level of bi_output_tree, so templates come back in document order. The
// pointers refer to the tree's own nodes.
std::vector<ML_Tree*> instances() {
  std::vector<ML_Tree*> v;
  for (ML_Tree* n = bi_output_tree; n; n = ML_Tree_peer(n))
    if (ML_Tree_type(n) == DC_TEMPLATE) v.push_back(n);
  return v;
}

// Builds a ruler whose size agrees with its margins. The tab nodes are allocated one by one, so a
// test that passes tabs ends with dc_util_delete_tabs.
DC_Ruler ruler(float left, float right, std::vector<float> tabs, int basis = 0) {
  DC_Ruler r;
  r.values = 1;
  r.left = left;
  r.right = right;
  r.size = right - left;
  r.max = 8.5f;
  // Tabs are appended in the order given, with duplicates and positions outside the margins kept,
  // and all carry the name 'x'. The tests of dc_fix_ruler and dc_fix_sort_tabs need this raw
  // state.
  for (float t : tabs) dc_util_append_tab(&r, dc_util_make_tab_node(basis, 'x', t));
  return r;
}

std::vector<float> positions(const DC_Ruler& r) {
  std::vector<float> v;
  for (ML_Tree* n = r.tabs; n; n = ML_Tree_peer(n)) v.push_back(dc_rec<DC_Tab>(n)->position);
  return v;
}

TEST_F(Tokv, SizeCodesAndUnderlineCodes) {
  EXPECT_EQ(dc_util_points(7), 6.0f);
  EXPECT_EQ(dc_util_points(10), 36.0f);
  // A size code with no point size raises DC_Stop, and bi_status must still be 0 afterwards.
  EXPECT_THROW(dc_util_points(2), DC_Stop);
  EXPECT_EQ(bi_status, 0);
  struct Case {
    int underline, strike, word, code;
  };
  // The codes mostly add up: 1 or 2 for the underline, 4 for strike, 8 for word-only, so 1, 1, 1
  // gives 1 + 4 + 8 = 13. Two cases leave that sum: word-only with neither underline nor strike
  // gives 0, and underline 2 alone gives 8.
  for (Case c : {Case{-1, 0, 1, 0}, {0, 1, 0, 4}, {0, 1, 1, 12}, {1, 0, 0, 1}, {1, 0, 1, 9}, {1, 1, 0, 5},
                 {1, 1, 1, 13}, {2, 0, 0, 8}, {2, 0, 1, 10}, {2, 1, 0, 6}, {2, 1, 1, 14}}) {
    DC_TAttrs t;
    t.set = 1, t.underline = c.underline, t.strike = c.strike, t.wordOnly = c.word;
    EXPECT_EQ(dc_util_get_usb_code(t), c.code) << c.underline << c.strike << c.word;
  }
  // With set at 1 but no underline, strike or word-only value, the result is -1, which callers can
  // tell apart from code 0.
  DC_TAttrs unset;
  unset.set = 1;
  EXPECT_EQ(dc_util_get_usb_code(unset), -1);
}

TEST_F(Tokv, CharacterCodes) {
  struct Case {
    int byte, code, face, size;
  };
  // A face or size of -1 means the character asks for no change of attributes. Byte 225 becomes
  // code 98 in face 9, the index DCFaceIndex gives for greek, while 9 and 'A' pass through
  // unchanged.
  for (Case c : {Case{225, 98, 9, -1}, {5, 167, 9, -1}, {142, 196, -1, -1}, {130, 233, -1, -1}, {179, 124, -1, -1},
                 {220, 110, 10, 1}, {9, 9, -1, -1}, {'A', 'A', -1, -1}}) {
    int code;
    DC_TAttrs a;
    dc_util_fetch_char_code(static_cast<unsigned char>(c.byte), &code, &a);
    EXPECT_EQ(code, c.code) << c.byte;
    EXPECT_EQ(a.face, c.face) << c.byte;
    EXPECT_EQ(a.sizeCode, c.size) << c.byte;
  }
  int code;
  DC_TAttrs a;
  // This byte comes out as a question mark in bold and underline, so the replacement stands out in
  // the text.
  dc_util_fetch_char_code(158, &code, &a);
  EXPECT_EQ(code, '?');
  EXPECT_EQ(a.bold, 1);
  EXPECT_EQ(a.underline, 1);
  bi_unknown_spaces = 1;
  // The same attributes are passed again, still bold and underlined from the call before. Finding
  // set at -1 shows that each fetch clears what its caller left there.
  dc_util_fetch_char_code(10, &code, &a);
  EXPECT_EQ(code, ' ');
  EXPECT_EQ(a.set, -1);
}

TEST_F(Tokv, InheritanceFillsOnlyWhatIsUnset) {
  DC_TAttrs source;
  source.set = 1, source.face = 3;
  DC_TAttrs target;
  target.set = 1, target.face = 5;
  // The target already has a face, so 5 stays. The empty target below takes face 3 and also
  // becomes set.
  dc_util_inherit_tattrs(&target, source);
  EXPECT_EQ(target.face, 5);
  DC_TAttrs empty;
  dc_util_inherit_tattrs(&empty, source);
  EXPECT_EQ(empty.face, 3);
  EXPECT_EQ(empty.set, 1);
  // Clearing what equals the reference leaves nothing set.
  dc_util_unset_tattrs(&empty, source);
  EXPECT_EQ(empty.face, -1);
  EXPECT_EQ(empty.set, -1);
}

TEST_F(Tokv, HierarchyNestsRegionsWithTheirEnds) {
  ML_Tree* list = nullptr;
  // Each call appends one region mark to the flat list, where start 1 opens a region and 0 closes
  // it.
  auto add = [&](int start) {
    DC_Region* r = dc_util_make_region_node(DC_TEMPLATE_REGION);
    r->start = start;
    return dc_util_make_peer(&list, DC_REGION, r, 1);
  };
  auto node = [&] { return dc_util_make_peer(&list, DC_COLBREAK, dc_util_make_colbreak_req_node(), 1); };
  // The declarators run from left to right, so the list reads: a opens, x, b opens, y, b closes,
  // z, a closes, w. The nesting checked below follows from that order alone.
  ML_Tree *a = add(1), *x = node(), *b = add(1), *y = node(), *bEnd = add(0), *z = node(), *aEnd = add(0), *w = node();
  ML_Tree* h = dc_util_hier_tree(list);
  // Nodes of the hierarchy are not the list's nodes but refer to them, so comparisons go through
  // dc_util_target and both trees are deleted at the end.
  auto target = [](ML_Tree* n) { return dc_util_target(n); };
  ASSERT_EQ(target(h), a);
  ML_Tree* c = ML_Tree_child(h);
  std::vector<ML_Tree*> kids;
  for (; c; c = ML_Tree_peer(c)) kids.push_back(target(c));
  // A region's end mark is the last child of its start, not a peer of it. The children of a are
  // therefore x, b, z and aEnd, and y appears only beneath b.
  EXPECT_EQ(kids, (std::vector<ML_Tree*>{x, b, z, aEnd}));
  ML_Tree* hb = ML_Tree_peer(ML_Tree_child(h));
  EXPECT_EQ(target(ML_Tree_child(hb)), y);
  EXPECT_EQ(target(ML_Tree_peer(ML_Tree_child(hb))), bEnd);
  EXPECT_EQ(target(ML_Tree_peer(h)), w);
  ML_Tree_delete_branch(h);
  ML_Tree_delete_branch(list);
}

TEST_F(Tokv, RulerComparison) {
  DC_Ruler a = ruler(1.0f, 7.0f, {2.0f}), b = ruler(1.0f, 7.0f, {2.0f});
  // The size now differs, 3.0 against 6.0, yet the rulers still count as equal, so size takes no
  // part in the comparison.
  b.size = 3.0f;
  EXPECT_TRUE(dc_util_compare_rulers(a, b, true));
  // The tabs now differ only in their leader, which counts when the last argument is true and is
  // ignored when it is false.
  dc_rec<DC_Tab>(b.tabs)->leader = 1;
  EXPECT_TRUE(dc_util_compare_rulers(a, b, false));
  EXPECT_FALSE(dc_util_compare_rulers(a, b, true));
  dc_util_delete_tabs(&a);
  dc_util_delete_tabs(&b);
}

TEST_F(Tokv, RulerTabsAreClippedMovedSortedAndNamed) {
  // Five tabs leave two. The 1.1 lies within 0.15 of the left margin and moves to 1.15, the second
  // 3.0 merges with the first, and neither 0.5 nor 8.0, both outside the margins, keeps a stop of
  // its own.
  DC_Ruler r = ruler(1.0f, 7.0f, {3.0f, 0.5f, 1.1f, 3.0f, 8.0f});
  dc_fix_ruler(&r);
  dc_fix_sort_tabs(&r);
  EXPECT_EQ(positions(r), (std::vector<float>{1.0f + 0.15f, 3.0f}));
  // Names are given in order of position and replace the 'x' from the helper.
  EXPECT_EQ(dc_rec<DC_Tab>(r.tabs)->name, 'a');
  EXPECT_EQ(dc_rec<DC_Tab>(ML_Tree_peer(r.tabs))->name, 'b');
  dc_util_delete_tabs(&r);

  std::vector<float> sixty;
  // The positions run downwards from 7.0 to 1.1, so sorting has to reverse them, and the tab at
  // 1.1 again moves to 1.15.
  for (int k = 60; k >= 1; k--) sixty.push_back(1.0f + 0.1f * k);
  DC_Ruler many = ruler(1.0f, 8.0f, sixty);
  dc_fix_ruler(&many);
  dc_fix_sort_tabs(&many);
  std::vector<float> kept = positions(many);
  ASSERT_EQ(kept.size(), 53u);
  EXPECT_FLOAT_EQ(kept.front(), 1.15f);
  // At most 53 tabs are kept. Names run a to z and then A to Z, which covers 52, and the last
  // takes the character after 'Z', which is '['.
  EXPECT_EQ(dc_rec<DC_Tab>(ML_Tree_last_peer(many.tabs))->name, '[');
  EXPECT_EQ(dc_rec<DC_Tab>(ML_Tree_peer(ML_Tree_peer(many.tabs)))->name, 'c');
  dc_util_delete_tabs(&many);
}

TEST_F(Tokv, LineSpacingBecomesWholeHalfLines) {
  DC_Template* t = dc_util_make_template_node();
  t->p.lineMode = 1;
  t->p.lineInch = 0.27f;
  // dc_fix_spacing takes no argument and works on bi_output_tree, so both templates must be linked
  // in first. Their order matters too: t comes before u, so it is t that receives u's space
  // before.
  dc_util_make_peer(&bi_output_tree, DC_TEMPLATE, t, 1);
  DC_Template* u = dc_util_make_template_node();
  u->p.paraMode = 1;
  u->p.after = 0.1f;
  u->p.before = 0.2f;
  dc_util_make_peer(&bi_output_tree, DC_TEMPLATE, u, 1);
  dc_fix_spacing();
  EXPECT_EQ(t->p.lineMash, 192);
  // Space before a paragraph moves to the one before it.
  EXPECT_FLOAT_EQ(t->p.after, 0.2f);
  // The space must leave u once t has it, otherwise the gap between the two paragraphs would be
  // counted twice.
  EXPECT_EQ(u->p.before, 0.0f);
}

// Appends to bi_tdef_tree, so definitions stand in the order of the calls. The duplicate check and
// the choice list both depend on that order.
ML_Tree* definition(const std::string& name, int uses = 0) {
  DC_Template* t = dc_util_make_template_node();
  t->name = name;
  t->uses = uses;
  return dc_util_make_peer(&bi_tdef_tree, DC_TDEF, t, 1);
}

TEST_F(Tokv, DuplicateAndLongTemplateNames) {
  // Body and body count as the same name, since case is ignored, and one definition of the pair
  // remains.
  definition("Body");
  definition("body");
  definition("Footnote");
  definition("Very long style name one");
  definition("Very  long style name two");
  testing::internal::CaptureStderr();
  // Duplicates go before names are shortened. The two long names still differ at this point, so
  // neither is taken for a duplicate although both are cut to nearly the same text later.
  dc_tdef_duplicates();
  std::string err = testing::internal::GetCapturedStderr();
  dc_tdef_names();
  EXPECT_EQ(err, "ERROR: Deleted duplicated template definition 'Body'\n\n");
  std::vector<std::string> names;
  for (ML_Tree* n = bi_tdef_tree; n; n = ML_Tree_peer(n)) names.push_back(dc_rec<DC_Template>(n)->name);
  // Names are cut to 15 characters. The first long name becomes "Very long style". The second, its
  // double space reduced to one, would be cut to the same text, so it gives up two more characters
  // for the suffix .1 and is again 15 long.
  EXPECT_EQ(names, (std::vector<std::string>{"Body", "Footnote", "Very long style", "Very long sty.1"}));
  // The name as the document wrote it, double space included, stays in given.
  EXPECT_EQ(dc_rec<DC_Template>(ML_Tree_last_peer(bi_tdef_tree))->given, "Very  long style name two");
  EXPECT_EQ(dc_rec<DC_Region>(bi_footnote_def)->name, "footnote1");
}

TEST_F(Tokv, ChoiceListKeepsTheTwentyFourMostUsed) {
  // Every fifth style is unused, which makes 6 with no uses and 24 with one. The 24 used ones
  // exactly fill the list.
  for (int k = 0; k < 30; k++) definition("Style" + std::to_string(k), k % 5 == 0 ? 0 : 1);
  dc_tdef_choicelist();
  int excluded = 0;
  std::string choices;
  for (ML_Tree* n = bi_tdef_tree; n; n = ML_Tree_next(n)) {
    // A definition left out of the list is marked by uses of -1.
    if (ML_Tree_type(n) == DC_TDEF) excluded += dc_rec<DC_Template>(n)->uses == -1;
    if (ML_Tree_type(n) == DC_CHOICELIST) choices = dc_rec<DC_ChoiceList>(n)->choices;
  }
  EXPECT_EQ(excluded, 6);
  // Commas stand only between entries, so 23 of them mean 24 names.
  EXPECT_EQ(std::count(choices.begin(), choices.end(), ','), 23);
  EXPECT_EQ(choices.find("\"Style0\""), std::string::npos);
  EXPECT_EQ(choices.substr(0, 9), "\"Style1\",");
}

TEST_F(Tokv, RulerRecords) {
  DC_Ruler r = ruler(1.0f, 8.0f, {});
  r.kind = 1;
  // Positions are scaled so that the given width is 65535: a left margin of 1.0 in 7.0 is 65535 /
  // 7, cut to 9362. A TB entry is written although this ruler has no tabs of its own.
  EXPECT_EQ(dc_Mash_ruler_text(r, 7.0f).substr(0, 24), "RU AB1 MR9362,65535 TB43");
  // The document ruler after the fix-ups.
  dc_fix_ruler(&bi_doc_ruler);
  std::string doc = dc_Mash_ruler_text(bi_doc_ruler, 7.5f);
  std::string joined;
  for (size_t i = 0; i < doc.size(); i++)
    if (!(doc[i] == '\\' && i + 1 < doc.size() && doc[i + 1] == '\n')) joined += doc[i];
  // The loop above drops only the backslash of a wrapped line. This removes every line feed, so
  // the record can be compared as one string wherever it was wrapped.
  joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
  std::string want = "RU AB0 MR4369,65535 ";
  // Each stop is one less than a multiple of 4369, which is 65535 / 15: 4369 - 1 = 4368, then 8738
  // - 1 = 8737, up to 61166 - 1 = 61165.
  const int pos[] = {4368, 8737, 13106, 17475, 21844, 26213, 30582, 34951, 39320, 43689, 48058, 52427, 56796, 61165};
  for (int k = 0; k < 14; k++) want += (k ? "," : "TB") + std::to_string(pos[k]) + ",\"" + char('a' + k) + "\"";
  want += " TP0,0";
  for (int k = 1; k < 14; k++) want += ",0,0";
  EXPECT_EQ(joined, want);
  // The tab is measured from the left margin: 3.5 - 0.5 = 3.0, and 3.0 / 7.5 of 65535 is 26214,
  // written as 26213. The name is still 'x' because dc_fix_ruler was not run on this ruler.
  DC_Ruler one = ruler(0.5f, 8.0f, {3.5f});
  EXPECT_NE(dc_Mash_ruler_text(one, 7.5f).find("TB26213,\"x\""), std::string::npos);
  dc_util_delete_tabs(&one);
  // However many rulers a run writes, the next one is written too.
  for (int k = 3; k < 200; k++) ASSERT_FALSE(dc_Mash_ruler_text(r, 7.0f).empty()) << k;
}

TEST_F(Tokv, TextRecordsSplit) {
  std::string t = dc_Mash_text_text(std::string(2500, 'x'), 0);
  std::string joined;
  for (size_t i = 0; i < t.size(); i++)
    if (!(t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '\n')) joined += t[i];
    else i++;
  // Here the loop skips the backslash together with its line feed, so the line feeds that end
  // records remain. A text of 2500 characters splits into 2000 and 500, with an EF line between
  // the two records.
  EXPECT_EQ(joined, "TX" + std::string(2000, 'x') + "\nEF\nTX" + std::string(500, 'x') + "\n");
  // The 15th line-break escape of the document starts a new paragraph after it.
  std::string breaks;
  // Each piece is the letter a followed by a backslash and an n, the two-character escape and not
  // a real line feed.
  for (int k = 0; k < 15; k++) breaks += "a\\n";
  std::string b = dc_Mash_text_text(breaks + "b", 0);
  EXPECT_NE(b.find("a\\n\nWP\nCO\nEF\nTXb\n"), std::string::npos);
  // With the second argument at 1 the text goes out as hexadecimal digits after T8 instead of as
  // characters after TX.
  EXPECT_EQ(dc_Mash_text_text("\xe9", 1), "T8e9\n");
  EXPECT_EQ(dc_Mash_text_text("", 0), "TX\n");
}

TEST(MashLineWriter, WrapsAt79AndPadsALoneDot) {
  std::string out;
  // The writer keeps a pointer to the string and its own column. Clearing the string between the
  // steps works because each put ends in a line feed, which brings the column back to 0.
  DW_MashLineWriter w{&out};
  w.put(std::string(100, 'a') + "\n");
  EXPECT_EQ(out, std::string(79, 'a') + "\\\n" + std::string(21, 'a') + "\n");
  out.clear();
  // The wrap leaves the dot alone on its line, so the writer fills that line up with 79 ones.
  w.put(std::string(79, 'b') + ".\n");
  EXPECT_EQ(out, std::string(79, 'b') + "\\\n." + std::string(79, '1') + "\n");
  // What the writer wraps and escapes, the reader gives back.
  std::string text;
  // Every byte but zero takes part, including the backslash, tab and line feed that need escapes,
  // and the record is long enough to wrap as well.
  for (int c = 1; c < 256; c++) text += static_cast<char>(c);
  out.clear();
  w.put("TX" + DW_EscapeText(text) + "\n");
  DW_Member m{0, static_cast<long>(out.size()), "1.mm"};
  DW_LineInput in;
  DW_StartMember(&in, out, m);
  ASSERT_TRUE(DW_InputLine(&in));
  EXPECT_EQ(in.line, "TX" + text);
}

// putLine writes what put of the text and of a line feed would, from any column.
TEST(MashLineWriter, ALineAtOnceIsThePutOfItsTextAndALineFeed) {
  // The lengths 78, 79 and 80 lie around the wrap at 79, and "." and ".." test the padding of a
  // dot. A line feed inside the text must restart the column in both ways of writing.
  const std::string cases[] = {"", ".", "..", "AT SZ3", std::string(78, 'c'), std::string(79, 'c'),
                               std::string(80, 'c'), "two\nlines", std::string(200, 'd')};
  const std::string befores[] = {"", "WP", std::string(78, 'x')};
  for (const std::string& text : cases)
    for (const std::string& before : befores) {
      SCOPED_TRACE(text.substr(0, 12) + "|" + std::to_string(before.size()));
      std::string once, twice;
      DW_MashLineWriter a{&once}, b{&twice};
      a.put(before);
      b.put(before);
      a.putLine(text);
      b.put(text);
      b.put("\n");
      EXPECT_EQ(once, twice);
      // Equal output is not enough: a differing column would make the next record wrap at another
      // place.
      EXPECT_EQ(a.column, b.column);
    }
}

// The escapes stand where their characters stood, in long texts as in short ones.
TEST(MashEscapes, EachEscapedCharacterAtEveryPlace) {
  for (const auto& [c, escape] : {std::pair{'\\', "\\\\"}, {'\t', "\\t"}, {'\n', "\\n"}})
    for (size_t at = 0; at < 21; ++at) {
      std::string text(21, 'a'), expected(21, 'a');
      text[at] = c;
      // One character is replaced by two, so what follows the escape shifts by one place and must
      // still arrive whole.
      expected.replace(at, 1, escape);
      EXPECT_EQ(DW_EscapeText(text), expected) << at;
      std::string back = expected;
      DW_CvtEscapedText(&back);
      EXPECT_EQ(back, text) << at;
    }
}

TEST_F(Tokv, FaceNamesAndSizeCodes) {
  struct Face {
    const char* name;
    int face;
  };
  // Upper and lower case are not fully interchangeable: "times" is known, while "TIMES" gives -1,
  // the answer for an unknown name. "helvetica narrow" must find its own face and not stop at
  // Helvetica.
  for (Face f : {Face{"Helvetica", 6}, {"helvetica narrow", 7}, {"greek", 9}, {"Zapf Dingbats", 10}, {"times", 0},
                 {"TIMES", -1}})
    EXPECT_EQ(DCFaceIndex(f.name), f.face) << f.name;
  struct Size {
    int size, given, code;
  };
  // Sizes are put into classes: 30 still gives 9 and 31 gives 10. A negative size also gives 10.
  // When given is 0 the size is ignored, so 18 yields 4, the same code as 12.
  for (Size s : {Size{7, 1, 7}, {8, 1, 8}, {12, 1, 4}, {30, 1, 9}, {31, 1, 10}, {-2, 1, 10}, {18, 0, 4}})
    EXPECT_EQ(DCFontSizeCode(s.size, s.given), s.code) << s.size;
}

TEST_F(Tokv, AParagraphInAStyleAndTheTemplateBegunAtTheLastMark) {
  ASSERT_TRUE(input(dedir("<style \"Body\" parent \"Normal\" >\n", "<text \"Hello\">\n<para \"Body\">\n")));
  std::vector<ML_Tree*> t = instances();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(dc_rec<DC_Template>(t[0])->name, "Body");
  EXPECT_EQ(blocks(t[0]), (std::vector<std::string>{"Hello"}));
  // The paragraph mark ends the template of Body and begins another. Nothing follows, so this last
  // one has no name.
  EXPECT_EQ(dc_rec<DC_Template>(t[1])->name, "");
  EXPECT_EQ(ML_Tree_count(bi_tdef_tree), 6);  // Normal and Body, each with column and field
}

// Letters of the 8-bit set are written as they are, in blocks of their own.
TEST_F(Tokv, EightBitCharactersStandAloneAndBackslashesKeepTheirEscape) {
  // The placeholders # and % are exchanged for the bytes E9 and 96 only after the document text is
  // built.
  ASSERT_TRUE(input(withBytes(dedir("", "<text \"ab#%cd\">\n<para \"Normal\">\n<text \"x\\\\y\">\n<para \"Normal\">\n"),
                              {{'#', '\xe9'}, {'%', '\x96'}})));
  ML_Tree* field = ML_Tree_child(ML_Tree_child(instances()[0]));
  std::vector<std::pair<std::string, int>> got;
  for (ML_Tree* b = ML_Tree_child(field); b; b = ML_Tree_peer(b))
    got.push_back({dc_rec<DC_TextBlock>(b)->text, dc_rec<DC_TextBlock>(b)->eight});
  // The two neighbouring 8-bit characters share one block, and the plain text is split around
  // them.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"ab", 0}, {"\xe9\x96", 1}, {"cd", 0}}));
  EXPECT_EQ(blocks(instances()[1]), (std::vector<std::string>{"x\\\\y"}));
}

TEST_F(Tokv, FieldsHeadersAndGlossariesAreLeftOutAndSaidSo) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(input(dedir("<start_glossary \"G\">\n<text \"glossary\">\n<para \"Normal\">\n<end_glossary>\n",
                          "<text \"before\">\n<start_field fieldType:1>\n<text \"PAGE\">\n<field_value>\n"
                          "<text \"3\">\n<end_field>\n<para \"Normal\">\n",
                          "<start_footnote \"n1\">\n<text \"A note.\">\n<para \"Normal\">\n<end_footnote>\n"
                          "<start_hdrftr \"H\">\n<text \"Head\">\n<para \"Normal\">\n<end_hdrftr>\n")));
  std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> all;
  for (ML_Tree* t : instances())
    for (const std::string& b : blocks(t)) all.push_back(b);
  // Of the field, neither the instruction PAGE nor its value 3 arrives. The footnote's text does,
  // after the body, while the glossary and the header contribute nothing.
  EXPECT_EQ(all, (std::vector<std::string>{"before", "A note."}));
  EXPECT_NE(err.find("ERROR: Not converted: 1 fields"), std::string::npos) << err;
  EXPECT_NE(err.find("ERROR: Not converted: 1 headers and footers"), std::string::npos) << err;
}

TEST_F(Tokv, LandscapeLastSectionTurnsThePage) {
  ASSERT_TRUE(input(dedir("", "<text \"x\">\n<para \"Normal\">\n"
                              "<section landscape pageWidth:11000 pageHeight:8500 leftMargin:500 rightMargin:500>\n")));
  EXPECT_EQ(bi_doc_page_width_mils, 11000);
  EXPECT_EQ(bi_doc_page_height_mils, 8500);
  // The ruler is in inches and the page in mils: the left margin is 500 / 1000 = 0.5, the right
  // edge 11.0 - 0.5 = 10.5, and max is the full page width.
  EXPECT_EQ(bi_doc_ruler.left, 0.5f);
  EXPECT_EQ(bi_doc_ruler.right, 10.5f);
  EXPECT_EQ(bi_doc_ruler.max, 11.0f);
  // The fix-ups and the template definitions run before the members are written, as in the next
  // test.
  dc_fix();
  dc_tdef();
  EXPECT_EQ(dc_mash_members().docInfo.substr(0, 18), "SETUP_LANDSCAPE:1\n");
}

TEST_F(Tokv, ADocumentWithoutStylesGetsNoChoiceListButItsHierarchy) {
  DC_Template* t = dc_util_make_template_node();
  t->name = "Body";
  dc_util_make_peer(&bi_output_tree, DC_TEMPLATE, t, 1);
  dc_fix();
  dc_tdef();
  // Without definitions in the document, dc_tdef creates none, and the paragraph remains the only
  // node at the top.
  EXPECT_EQ(bi_tdef_tree, nullptr);
  EXPECT_EQ(ML_Tree_peer(bi_output_tree), nullptr);
  DC_Members m = dc_mash_members();
  // Page width 8.5 inches: portrait.
  EXPECT_EQ(m.docInfo.substr(0, 18), "SETUP_LANDSCAPE:0\n");
  // The paragraph is written in the content, after its initial cursor.
  EXPECT_NE(m.main.find("H3 ON0\nIC CP97,0,0\nWP"), std::string::npos) << m.main;
}

TEST_F(Tokv, SnakingRegions) {
  struct Case {
    const char* name;
    std::string flow;
    std::vector<std::string> top;
  };
  // A section mark closes the section it describes, so its column count applies to the text before
  // it. In the second case only b lies between RS and RE. The last T in each list is the template
  // begun at the final mark.
  const std::string para = "<para \"Normal\">\n", one = "<section pageWidth:8500 pageHeight:11000>\n",
                    two = "<section columns:2 pageWidth:8500 pageHeight:11000>\n";
  const Case cases[] = {
      {"a column break in one column", "<text \"a\">\n" + para + "<column_break>\n<text \"b\">\n" + para + one,
       {"T", "CB1", "T", "T"}},
      {"two columns after one", "<text \"a\">\n" + para + one + "<text \"b\">\n" + para + two,
       {"T", "RS", "T", "RE", "T"}},
      {"two columns first", "<text \"a\">\n" + para + two, {"RS", "T", "RE", "T"}},
      {"a table row of three cells",
       "<text \"x\">\n" + para + "<row_start>\n<text \"a\">\n" + para + "<cell_end >\n<text \"b\">\n" + para +
           "<cell_end >\n<text \"c\">\n" + para + "<cell_end lastCellInRow>\n" + one,
       {"T", "T", "T"}},
  };
  for (const Case& c : cases) {
    // The fixture is set up once for the whole test, so each case starts the node model anew and
    // then names the document again.
    dc_init();
    bi_doc_filename = "in.kw";
    ASSERT_TRUE(input(dedir("", c.flow))) << c.name;
    EXPECT_EQ(topTypes(bi_output_tree), c.top) << c.name;
    // The three cells are the three columns of one paragraph, in their order.
    if (std::string(c.name) == "a table row of three cells") {
      // The first node holds x, so the row is the second one. Its cells are child columns of a
      // single template, not templates of their own.
      ML_Tree* row = ML_Tree_peer(bi_output_tree);
      int columns = 0;
      for (ML_Tree* col = ML_Tree_child(row); col; col = ML_Tree_peer(col)) columns++;
      EXPECT_EQ(columns, 3);
      EXPECT_EQ(dc_rec<DC_Template>(row)->indentKind, 6);
    }
  }
}

TEST_F(Tokv, ARowWhoseLastCellNeverComesIsClosedAtTheEnd) {
  // The reader refuses such a document: the last cell's end is taken out of the model.
  WpReadInfo info;
  ASSERT_EQ(WpReadDocBuffer(wpP, &info,
                            dedir("", "<text \"x\">\n<para \"Normal\">\n<row_start>\n<text \"a\">\n"
                                      "<para \"Normal\">\n<cell_end >\n<text \"b\">\n<para \"Normal\">\n"
                                      "<cell_end lastCellInRow>\n")
                                .c_str()),
            0);
  // Searching from the end finds the last cell's end, and the break leaves the first cell's end in
  // place.
  for (int i = wpP->numBeads - 1; i > 0; i--)
    if (wpP->beads[i]->beadClass == ED_CELL_END) {
      edDeleteBead(wpP, i);
      break;
    }
  // The input runs directly on the changed model, since reading the document text again would
  // bring the removed mark back.
  WP_InputDocument();
  // The row's paragraph keeps both cells; no region is left open.
  EXPECT_EQ(topTypes(bi_output_tree), (std::vector<std::string>{"T", "T"}));
  // A second child of the row's template means that the second cell has its column even without
  // its end mark.
  EXPECT_EQ(ML_Tree_peer(ML_Tree_child(ML_Tree_peer(bi_output_tree))) != nullptr, true);
}

TEST_F(Tokv, ACellEndBeforeAnyRowEndsNoParagraph) {
  // The reader refuses such a document: the row's start is taken out of the model.
  WpReadInfo info;
  ASSERT_EQ(WpReadDocBuffer(wpP, &info,
                            dedir("", "<row_start>\n<text \"a\">\n<para \"Normal\">\n<cell_end >\n"
                                      "<text \"b\">\n<para \"Normal\">\n<cell_end lastCellInRow>\n")
                                .c_str()),
            0);
  for (int i = 1; i < wpP->numBeads; i++)
    if (wpP->beads[i]->beadClass == ED_ROW_START) edDeleteBead(wpP, i);
  WP_InputDocument();
  // Without the row's start, a and b become separate paragraphs, and the third T is the template
  // begun at the last mark. The cell ends add no template of their own.
  EXPECT_EQ(topTypes(bi_output_tree), (std::vector<std::string>{"T", "T", "T"}));
}

TEST_F(Tokv, MarginOffsetsAreTruncatedAndNeverNegative) {
  ASSERT_TRUE(input(dedir("", "<text \"a\">\n<para \"Normal\">\n"
                              "<section pageWidth:8500 pageHeight:11000 leftMargin:300 rightMargin:1250>\n")));
  // Both start at -5, so an offset of 0 can only come from the call.
  int left = -5, right = -5;
  DCGetMarginOffsets(&left, &right, 1);
  // Offsets are what a margin has beyond 500 mils: 1250 - 500 = 750 on the right, while 300 - 500
  // would be -200 on the left and is held at 0.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 750);
}

}  // namespace
