// The WordPerfect 6 writer as an output module of the output manager: one object
// whose callbacks write function codes into the body channel and prefix packets
// into theirs (wp6wprefix.cpp: start, end, packets and page; wp6wtext.cpp: text,
// fonts and attributes; wp6wpara.cpp: paragraph ends and spacing). The program
// towp6 runs the manager with it.
#pragma once

#include "omcallbacks.h"

class Towp6 : public OmCallbacks {
 public:
#include "omwriter.inc"
  bool OmBlanksAsText(int32_t* extra) override;
};

// The writer's module object.
Towp6& Towp6Module();
