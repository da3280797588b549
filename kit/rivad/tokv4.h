// The Dedir-format writer as an output module of the output manager: one object
// whose callbacks write the document's statements (Parts of the writer live in
// kw4doc.cpp, kw4para.cpp, kw4text.cpp, kw4fields.cpp, kw4table.cpp and
// kw4graph.cpp). The program tokv4 runs the manager with it.
#pragma once

#include "omcallbacks.h"

class Tokv4 : public OmCallbacks {
 public:
#include "omwriter.inc"
  bool OmBlanksAsText(int32_t* extra) override;
};

// The writer's module object.
Tokv4& Tokv4Module();
