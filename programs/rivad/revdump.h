// The dump of docrevup: turns the parse tree of a revision-2.1 document
// (revparse.h) into the beads of a current Dedir document, appended in file order
// to the instance's bead array, which DW_OutputRev3File then writes in one go.
#pragma once

#include <string>
#include <string_view>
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
  // The non-fatal numbered error met first, which ends the run once the document
  // is written; -1 for none.
  int error = -1;
  void add(const std::string& what);
  void fail(int number) {
    if (error == -1) error = number;
  }
};

// Prepares the dump state and dumps the whole tree, then closes the document
// (variables section, creation and update variables, "Emulate21@", "Language@").
// The macro hook goes into the file's hook table. Throws DW_Error for the grammar
// faults the dump finds.
// The archive's bytes are those the tree was parsed from (the insets' data).
void DW_DumpDocument(WPX* wp, const DW_MainMashFile& mash, std::string_view archive, const DW_Options& options,
                     WpDocFile* file, DW_Notices* notices);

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
// The 6-bit decoding of a sound inset's line (its line feed counted).
std::string DW_UtilDecodeHex6(std::string_view line);
int DW_UtilGetAppTypeFromDocType(int docType);
// A spreadsheet cell attribute string in the inset's text attributes; *sixth gets
// the size of SZ, -1 when it is not given.
std::string DW_UtilConvertSSAttrs(const std::string& old, const DW_Attrs& attrs, int* sixth);
// The spacing rule: 128ths of a line at a size in points to thousandths of an inch.
int DW_CvtSpacing(int value, int size);
// The size in points of a size code.
int DW_CvtFontSize(int code);
