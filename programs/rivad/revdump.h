// The dump of docrevup: turns the parse tree of a revision-2.1 document
// (revparse.h) into the beads of a current Dedir document, appended in file order
// to the instance's bead array, which DW_OutputRev3File then writes in one go.
#pragma once

#include <string>
#include <vector>

#include "revparse.h"
#include "wpdoc.h"
#include "wpwrite.h"

// The command line's settings that the dump reads.
struct DW_Options {
  bool deleteUnusedStyles = false;  // -d
  bool hangingIndents = false;      // -h
  bool inheritTemplates = false;    // -i
  bool styleGlossaries = false;     // -l
  bool ignoreMargins = false;       // -m
  // Readable-name parts by letter: L, P, C, F, I, T, S, R (-s<letter>, -n).
  bool visible[128] = {};
  std::string tempDir;              // -t
};

// What the dump meets and cannot carry into the current document; each becomes a
// notice, and a conversion with notices does not end as a clean one.
struct DW_Notices {
  std::vector<std::string> lost;
  void add(const std::string& what);
};

// Prepares the dump state and dumps the whole tree, then closes the document
// (variables section, creation and update variables, "Emulate21@", "Language@").
// The macro hook goes into the file's hook table. Throws DW_Error for the grammar
// faults the dump finds.
void DW_DumpDocument(WPX* wp, const DW_MainMashFile& mash, const DW_Options& options, WpDocFile* file,
                     DW_Notices* notices);

// Names (exposed for their tables of cases).
std::string DW_UtilMakeTemplateName(const std::string& base, int number, int kind);
std::string DW_UtilMakeReadableName(const std::string& name, const DW_Options& options);
// A nick-name table: the first readable name of a prefix is the prefix, further
// distinct ones the prefix and "(k)".
struct DW_NickNames {
  struct Entry {
    std::string prefix;
    std::vector<std::string> names;
  };
  std::vector<Entry> entries;
  std::string get(const std::string& readable);
};
// The spacing rule: 128ths of a line at a size in points to thousandths of an inch.
int DW_CvtSpacing(int value, int size);
// The size in points of a size code.
int DW_CvtFontSize(int code);
