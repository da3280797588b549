// dochtml's HTML writer: a tag tree over the beads of a Dedir document (an ML_Tree
// node per bead, pairs of tag nodes around the ranges that HTML elements take),
// preprocessing passes that simplify fields and insert the elements, and the writer
// of HTML 3.2 from the tree. Every failure ends the process with status 1.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "mltree.h"
#include "wpdoc.h"

// Tag codes.
enum HtmlTag {
  HT_P = 2, HT_HTML, HT_HEAD, HT_BODY, HT_INDEX, HT_NEXTID, HT_LINK, HT_BASE, HT_PRE, HT_LISTING, HT_PLAINTEXT,
  HT_BLOCKQUOTE, HT_A, HT_H1, HT_H2, HT_H3, HT_H4, HT_H5, HT_H6, HT_HR, HT_EM, HT_STRONG, HT_KBD, HT_VAR, HT_DFN,
  HT_CITE, HT_B, HT_I, HT_U, HT_TT, HT_DL, HT_DT, HT_DD, HT_UL, HT_OL, HT_LI, HT_MENU, HT_DIR, HT_ADDRESS,
  HT_COMMENT, HT_IMG, HT_TITLE, HT_CODE, HT_SAMP, HT_BR, HT_CENTER, HT_TABLE, HT_CAPTION, HT_TR, HT_TD, HT_TH,
  HT_BANG, HT_SUP, HT_SUB, HT_STRIKE, HT_FONT,
};
// FONT kinds.
enum { HT_FONT_SIZE = 28, HT_FONT_COLOR = 29, HT_FONT_FACE = 30 };

struct HtmlTagRec {
  int code = 0;
  int end = 0;
  int spare = 0;
  int textAttr = 0;
  int kind = 0;
  int size = 0;
  const char* color = nullptr;
  const char* face = nullptr;
};

struct HtmlNode {
  int bead = 0;
  HtmlTagRec* tag = nullptr;
  int level = -1;
  int listMark = 0;
};

[[noreturn]] void HtmloutFatal(const std::string& text);
// Called with the message before HtmloutFatal ends the process; a hook that throws
// lets a caller (the fuzz target) go on. It must not return.
extern void (*HtmloutFatalHook)(const std::string& text);

const char* HtmloutTagStr(int code);
std::string HtmloutEscapeText(const std::string& text, bool preformatted);

// Tree operations on nodes whose data is an HtmlNode.
HtmlNode* HtmloutCreateTreeNodeForBead(int bead);
HtmlNode* HtmloutCreateTreeNodeForTag(int code, int end);
ML_Tree* HtmloutTreeUnderNode(ML_Tree* node, int code);
ML_Tree* HtmloutTreeInsertParent(ML_Tree* node, HtmlNode* data);
ML_Tree* HtmloutTreeInsertChildAfter(ML_Tree* node, HtmlNode* data);
ML_Tree* HtmloutTreeInsertChildBefore(ML_Tree* node, HtmlNode* data);
ML_Tree* HtmloutTreeLastChild(ML_Tree* node);
void HtmloutTreeMergeBranches(ML_Tree* first, ML_Tree* second);
// Wraps the range from first to last (peers) in an element of the code; the start node.
ML_Tree* HtmloutWrap(ML_Tree* first, ML_Tree* last, int code);
void HtmloutTreeDelete(void* data, int type);

// The program's state, one instance.
struct Htmlout {
  std::string input, output;
  FILE* out = nullptr;
  int column = 0;
  bool strict = false;
  int debug = 0;
  WPX* wp = nullptr;
  ML_Tree* tree = nullptr;
  std::vector<ML_Tree*> nodes;  // by bead index
  std::vector<char> gone;       // beads that preprocessing took out
  std::vector<int> cellWidth;   // cell widths after snapping, by bead index (-1: the bead's)
  int policy = 0;
  int textWidth = 8000;
  std::string anchor;
  bool anchorOpen = false;
  // What HTML 3.2 has no place for: written nowhere, counted for the run's note.
  int lostEquations = 0, lostPictures = 0, lostNotes = 0;
  bool bodyBlack = true;
  const char* colorNames[16] = {};
  // Table grid and row state.
  std::vector<int> grid;
  int margin = 0;
  int column0 = -1, rowPos = 0, rowPercent = 0, cellCount = 0;
  std::vector<int> cellAlign, cellValign;
  int rowAlign = 0, rowValign = 1;
};
extern Htmlout H;

void HtmloutInit();
void HtmloutReadArgs(int argc, char** argv);
void HtmloutDoIt();
// The passes and the writer over an instance already read (the fuzz target's way in).
void HtmloutPreprocess();
void HtmloutWriteAll(FILE* out);
// Releases the tree and forgets the document.
void HtmloutReset();
