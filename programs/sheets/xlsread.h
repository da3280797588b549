// The Excel reader of the import program, into the open dump: a plain BIFF3 or
// BIFF4 worksheet or a compound file's BIFF5 or BIFF8 workbook, and a workbook
// embedded in a Word document. Charts go to the graph file, view and object lines
// to the side file (each made anew when named).
#pragma once

namespace imp {

void XLSToPellum(const char* input, const char* graph, const char* side);
// The document's ObjectPool storage of the name, its stream of the name, read as
// BIFF5 (version 5) or BIFF8 (any other).
void MSWEmbedXLSToPellum(const char* document, const char* graph, const char* side, const char* storage,
                         const char* stream, int version);

}  // namespace imp
