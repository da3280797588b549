// Documents holding one equation for the equation tests: read from their text,
// shown token by token, saved to text.
#pragma once

#include <string>

#include "eqnd.h"
#include "eqnedit.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpbead.h"
#include "layoutfixture.h"

class EqnTest : public LayoutTest {
protected:
  int eb = 0;  // the EQUATION bead

  // Reads a document whose flow holds the equation statement's body, then a
  // paragraph; equation mode on, the cursor at offset 1 of the equation.
  void readEquation(const std::string& body);
  void emptyEquation() { readEquation("<eqn_begin>\n<eqn_end>\n"); }
  EdEquationBead* eq() const { return WpBead<EdEquationBead>(wp, eb); }
  EqnToken* toks() const { return EdEqnTokens(eq()); }
  // The tokens in short: "(" and ")" for begin and end, a symbol's character, "/"
  // for a line break, "<type.subtype>" for other templates.
  std::string shape() const;
  // The document as the writer saves it.
  std::string saved();
  void cursor(int from, int to = -1);
  // The root pile, built.
  EqnLine* tree() { return EqnBeadTree(wp, eb); }
};

// The token offset of an entry of a line.
int offsetOf(const EdEquationBead* e, const EqnTemplate& t);
