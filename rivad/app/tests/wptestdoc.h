// An in-process document for the built-in tests: read from its text with its fields
// compiled, undo recording on and the cursor at the start of the flow; when it goes,
// whatever the built-ins did, the document must still be sound.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../../fuzz/wpinstance.h"
#include "kvhostsvc.h"
#include "wpapp.h"
#include "wpcompile.h"
#include "wpmarks.h"
#include "wpread.h"

struct WpTestDoc {
  WPX* wp = nullptr;
  explicit WpTestDoc(const std::string& text) {
    KvServeHostTempFiles();
    wp = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    EXPECT_EQ(WpReadDocBuffer(wp, &info, text.c_str()), 0);
    for (int i = 1; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->numArgs == 0) i = EdCompileField(wp, i);
    WpUndoClear(wp);
    wp->undoRecording = true;
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  }
  ~WpTestDoc() {
    EXPECT_EQ(WpFuzzLegalityReport(wp), "");
    wp->undoRecording = false;
    WpDeleteAllNamedMarks(wp);
    WpFreeGlobalStruct(wp);
  }
  WpTestDoc(const WpTestDoc&) = delete;
  WpTestDoc& operator=(const WpTestDoc&) = delete;
};
