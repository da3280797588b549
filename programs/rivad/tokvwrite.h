// tokv's writer: the three members of the revision-2.1 archive ("doc.info",
// "1.pfa", "1.mm") from the fixed-up node trees, each first written to its own
// temporary file, and the archive assembled from them.
#pragma once

#include <string>

#include "tokvtree.h"

// The whole archive named bi_mash_filename.
void dc_mash();

// The three members in memory, as dc_mash writes them.
struct DC_Members {
  std::string docInfo, pfa, main;
};
DC_Members dc_mash_members();
// The archive of the three members: header, directory, data.
std::string dc_mash_archive(const DC_Members& m);

// Record writers, for the tests: one RU record of a ruler (through the run's ruler
// counter) and one text record.
std::string dc_Mash_ruler_text(const DC_Ruler& r, float contentWidth);
std::string dc_Mash_text_text(const std::string& text, int eight);
