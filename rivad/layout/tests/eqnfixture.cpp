/*
 * Turns an equation body into a one-equation document with the cursor set, and renders its tokens
 * or the whole document as text for comparison.
 */
#include "eqnfixture.h"

#include "wpwrite.h"

void EqnTest::readEquation(const std::string& body) {
  readFlow("<equation " + body + ">\n<para \"Normal\">\n");
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->beadClass == ED_EQUATION) {
      eb = i;
      break;
    }
  ASSERT_GT(eb, 0);
  // The cursor is set last because it is placed in bead eb, which the search above has just found.
  wp->eqnMode = true;
  cursor(1);
}

std::string EqnTest::shape() const {
  std::string s;
  for (int i = 0; i < eq()->numToks; ++i) {
    const EqnToken& t = toks()[i];
    if (t.kind == EQN_BEGIN) s += '(';
    else if (t.kind == EQN_END) s += ')';
    else if (t.type == EQN_SYMBOL && t.subtype != EQN_SYM_SPACE) s += t.text[0];
    else if (t.type == EQN_BREAK) s += '/';
    else s.append(1, '<').append(std::to_string(t.type) + "." + std::to_string(t.subtype) + ">");
  }
  return s;
}

std::string EqnTest::saved() {
  WpDocFile file;
  std::string buffer;
  const bool mode = wp->eqnMode;
  // The document is written with equation mode off, and the caller's mode is put back afterwards.
  wp->eqnMode = false;
  EXPECT_EQ(WpWriteDocBuffer(wp, &file, 0, false, &buffer), 0);
  wp->eqnMode = mode;
  return buffer;
}

void EqnTest::cursor(int from, int to) {
  wp->selStart = {eb, from};
  // A negative end collapses the selection to a plain cursor at from.
  wp->selEnd = {eb, to < 0 ? from : to};
}

int offsetOf(const EdEquationBead* e, const EqnTemplate& t) {
  return int(t.firstTok - EdEqnTokens(const_cast<EdEquationBead*>(e)));
}
