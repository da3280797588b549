// Presentations made with the codec's constructors, as a converter makes them, for
// the PowerPoint writer's tests and bench.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "cvtpage.h"
#include "cvtprim.h"
#include "kgwritefixture.h"

class PptDeck : public KgWriteTest {
 protected:
  bool firstUsed = false;
  // A text box holding the runs (a run starting with a newline starts a paragraph).
  thing* textBox(const std::vector<std::string>& runs, int size = 24, int bold = 0) {
    thing* box = makeThing(&ge, TEXTBOX, &ge.defAttr);
    box->extent = {o().x + 500, o().y + 500, o().x + 6000, o().y + 1500};
    for (const std::string& r : runs) CvtAddText(&ge, st, box, "Times", size, bold, 0, int(r.size()), r.c_str());
    return box;
  }
  // A placeholder of the page (region, role) holding a text box.
  thing* placeholder(int region, int role, const std::vector<std::string>& runs) {
    thing* t = tCreateTemplate(&ge, region, role);
    if (t && !runs.empty()) {
      auto* slot = static_cast<TemplateData*>(t->data);
      slot->part = textBox(runs, role == 1 ? 44 : 24, role == 1);
      slot->part->extent = slot->part->bounds = slot->area;  // the text fills its placeholder
    }
    return t;
  }
  thing* page(int layout) {
    thing* g = nullptr;
    if (!firstUsed) {  // the fixture's first page
      firstUsed = true;
      g = ge.paintList = &ge.pages[0].group;
      ge.curPage = 0;
      if (ge.tmpl && !ge.pages[0].notes) ge.pages[0].notes = makeThing(&ge, GROUP, &ge.defAttr);
    } else {
      g = cvtAppendPage(&ge, st, &ge.defAttr);
    }
    ge.pages[ge.curPage].layoutId[0] = layout;
    return g;
  }
  void notes(const std::string& text) {
    Page& p = ge.pages[ge.curPage];
    thing* saved = ge.paintList;
    ge.paintList = p.notes;
    thing* t = tCreateTemplate(&ge, 15, 6);
    if (t) {
      auto* slot = static_cast<TemplateData*>(t->data);
      slot->part = textBox({text});
      slot->part->extent = slot->part->bounds = slot->area;
    }
    ge.paintList = saved;
  }
  // Slides with a title and a two-level body each, and notes on every one when asked.
  void titledSlides(int count, bool withNotes) {
    for (int i = 0; i < count; i++) {
      page(1);
      placeholder(0, 1, {"Slide " + std::to_string(i + 1)});
      placeholder(2, 2, {"First point", "\nSecond point"});
      if (withNotes) notes("Notes of slide " + std::to_string(i + 1));
    }
  }
  void withTemplate() {
    // The printable area's corner is the page origin, as in a document read from a
    // file.
    ge.printInfo.pageX = ge.pageOriginX - ge.printInfo.margins[0];
    ge.printInfo.pageY = ge.pageOriginY - ge.printInfo.margins[1];
    ASSERT_EQ(cvtCreateTemplate(&ge, st), 0);
    cvtInitAttrs(&ge, &st->curAttrs);
  }
  // The document as a file in the current revision.
  void save(const std::string& path) {
    const std::string text = toMemory();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};
