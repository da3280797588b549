// tokv's input: the Dedir document read through the Dedir library and walked bead
// by bead into the revision-2.1 node tree: paragraphs become template instances
// with their text blocks, styles template definitions, table rows paragraphs of
// one column per cell, multi-column sections and column breaks snaking-column
// regions, indents and margins the templates' rulers and column indents.
#pragma once

#include <string>

#include "tokvtree.h"
#include "wpdoc.h"

// The program's document instance.
extern WPX* wpP;

// Reads bi_doc_filename and fills the trees.
void WP_Input();
// The same over a document already in memory (the fuzz target's way in); false
// when the library does not read it.
bool WP_InputBuffer(const char* text);
// The walk of the document wpP already holds (the tests shape documents the reader
// would refuse).
void WP_InputDocument();

// Parts of the walk, for the tests.
int DCFontSizeCode(int size, int given);
int DCFaceIndex(const char* name);
void DCGetMarginOffsets(int* left, int* right, int start);
