// tokv's two passes between reading and writing: dc_fix cleans the document tree
// and brings rulers, tab stops, column indents and spacing into the writer's form;
// dc_tdef makes the template definitions (unique short names, definition regions,
// links from paragraphs, standard fields, the choice list and the regions that
// enclose the document).
#pragma once

#include "tokvtree.h"

void dc_fix();
void dc_tdef();

// The steps, for the tests.
void dc_fix_empty_templates();
void dc_fix_ruler(DC_Ruler* r);
void dc_fix_sort_tabs(DC_Ruler* r);
void dc_fix_spacing();
void dc_tdef_duplicates();
void dc_tdef_names();
void dc_tdef_choicelist();
