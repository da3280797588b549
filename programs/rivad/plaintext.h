// Plain text to and from a Dedir document, through the code-page table: the import
// that adds a text file's lines or paragraphs to a document's main flow, and the
// export that writes a document's main flow as lines of text.
#pragma once

#include <cstdio>
#include <string>

#include "wpdoc.h"
#include "wpwrite.h"

// The output path when none is given: the input up to its last "." (all of it when
// it has none), with ".kw" added for an import.
std::string AscOutputName(const std::string& input, bool exporting);
// A font size from 6 to 36 as the nearest size the suite offers (the smaller on a
// tie); any other size gives 12.
int AscNormalFontSize(int size);

// Adds the text read from in to the document's main flow, before its last paragraph
// end; paragraphs mode joins lines into paragraphs ended by empty lines, lines mode
// makes a paragraph of every line. False when the document's flow has no final
// paragraph end to add before.
bool AscImportText(WPX* wp, FILE* in, bool paragraphs);
// The same document saved to path as the import and WpWriteWpDoc2 would save it,
// with the text streamed through the save: memory stays that of one batch of beads
// (the document itself keeps none of them). -1 when the flow has no final paragraph
// end, else the save's status.
int AscImportTextToFile(WPX* wp, FILE* in, bool paragraphs, const WpDocFile* file, const char* path,
                        std::string* message);

// What an export could not write: euro signs the output's character set has no
// byte for (written as "?"), and equations, which have no text.
struct AscExportLosses {
  int euros = 0;
  int symbols = 0;  // characters of the Symbol face the output's set has no form of
  int pictures = 0, notes = 0;  // pictures and note texts, which plain text has no place for
  int equations = 0;
};

// Writes the document's main flow to out: with wrap, each paragraph in lines of at
// most lineLength columns and an empty line between paragraphs, else one line per
// paragraph. Table cells end with a tab.
AscExportLosses AscExportText(WPX* wp, FILE* out, bool wrap, int lineLength);
