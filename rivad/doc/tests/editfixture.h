// The editing tests' document: the model's test document, plus fields built with
// their arguments, the texts of a flow, and the clean-up of what editing leaves on
// an instance (named marks, pending action items, recorded effects, undo).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "docfixture.h"
#include "wpdoc.h"

// The labels of the outermost undo steps recorded on an instance, oldest first.
std::vector<std::string> undoStepsOf(WPX* wp);

class EditTest : public DocTest {
protected:
  void TearDown() override;
  // A FIELD_START of the type holding the arguments.
  EdFieldStartBead* fieldWith(int type, std::vector<std::string> args);
  // The texts of the TEXT beads between two indexes, "|" between beads.
  std::string texts(int first, int last);
  std::string flowTexts() { return texts(wp->flowStart, wp->flowEnd); }
  // The labels of the outermost undo steps recorded, oldest first.
  std::vector<std::string> undoSteps();
};

// An editing test with a scratch directory of its own, removed afterwards.
class EditDirTest : public EditTest {
protected:
  std::filesystem::path dir;
  void SetUp() override;
  void TearDown() override;
  std::string path(const char* name) const { return (dir / name).string(); }
};
