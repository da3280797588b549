// The data files the dialog and presentation packages read, made small in the suite
// directory when the suite is built: grpkgdata <suite directory>.
#include <fstream>
#include <string>

namespace {

// The layout document: one layer for each place a layout puts an object, named as
// the layouts name them, with the frame of that place on it.
std::string layoutDocument() {
  struct Place {
    const char* layer;
    int x, y, width, height;
  };
  const Place places[] = {
      {"Title", 1000, 1000, 8000, 1500},     {"Subtitle", 1000, 3000, 8000, 1000},
      {"Frame_1_1", 1000, 3000, 8000, 5000}, {"Frame_2_1", 1000, 3000, 3900, 5000},
      {"Frame_2_2", 5100, 3000, 3900, 5000}, {"Frame_3_1", 1000, 3000, 8000, 2400},
      {"Frame_3_2", 1000, 5600, 8000, 2400}, {"Frame_4_1", 1000, 3000, 3900, 2400},
      {"Frame_4_2", 5100, 3000, 3900, 2400}, {"Frame_4_3", 1000, 5600, 3900, 2400},
      {"Frame_4_4", 5100, 5600, 3900, 2400}, {"Frame_0_1", 1000, 1000, 8000, 7000},
      {"Object", 1000, 1000, 8000, 7000},
  };
  std::string layers = "LAYERS\n", picture = "PICTURE\n";
  int n = 0;
  for (const Place& p : places) {
    layers += std::string(" <\"") + p.layer + "\" 0 0 1 0>\n";
    const std::string w = std::to_string(p.width), h = std::to_string(p.height);
    picture += ".RECT AT (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")\n LAYERS " + std::to_string(n++) +
               "\n PNTS (0,0)(" + w + ",0)(" + w + "," + h + ")(0," + h + ")(0,0)\n";
  }
  return "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\n" + layers + "END LAYERS\n" + picture +
         "END PICTURE\n\n*END GRAPHICS\n";
}

// The icon document of an application's objects: a framed page-sized box with the
// application's mark inside, each mark its own shape so that the icons tell apart.
std::string iconDocument(int mark) {
  const std::string frame = ".RECT AT (0,0)\n PNTS (0,0)(1000,0)(1000,780)(0,780)(0,0)\n";
  const int x = 150 + 60 * (mark % 6), y = 150 + 40 * (mark / 6), w = 700 - 120 * (mark % 6) / 2;
  const std::string inner = ".RECT AT (" + std::to_string(x) + "," + std::to_string(y) + ")\n PNTS (0,0)(" +
                            std::to_string(w) + ",0)(" + std::to_string(w) + ",300)(0,300)(0,0)\n";
  return "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n" + frame + inner +
         "END PICTURE\n\n*END GRAPHICS\n";
}

int writeFiles(const std::string& dir) {
  // Small files of our own: a category map with one empty category, the layout document,
  // the slide show's menu, the outline texts of the presentation purposes, and the
  // icon documents of the applications' objects.
  struct File {
    const char* name;
    const char* text;
  };
  const std::string layouts = layoutDocument();
  const File files[] = {
      {"clipart.map", "[[\"General\", [], \"clipart\"]]\n"},
      {"slides.mb", "\"Show\" \"Next Slide\" gr_next_slide@\n\"Show\" \"Previous Slide\" gr_previous_slide@\n"
                    "\"Show\" \"Stop the Show\" gr_toggle_slideshow@\n"},
      {"gp_olin1.txt", "Bad News\n\tThe situation\n\tWhat it means\n\tWhat we do next\n"},
      {"gp_olin2.txt", "Progress Report\n\tWhere we stand\n\tDone since last time\n\tNext steps\n"},
      {"gp_olin3.txt", "Instructional/Training\n\tGoals\n\tLessons\n\tSummary\n"},
      {"gp_olin4.txt", "Promotion of Products, Services, or Ideas\n\tThe need\n\tOur answer\n\tWhy now\n"},
      {"gp_olin5.txt", "Recommendation\n\tThe question\n\tThe choices\n\tWhat we recommend\n"},
      {"gp_olin6.txt", "A Presentation\n\tIntroduction\n\tMain points\n\tConclusion\n"},
      {"Blank.kg", "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\nEND PICTURE\n\n*END GRAPHICS\n"},
      {"layouts.kg", layouts.c_str()},
  };
  for (const File& f : files) {
    std::ofstream out(dir + "/" + f.name, std::ios::binary | std::ios::trunc);
    out << f.text;
    if (!out) return 1;
  }
  const char* const icons[] = {"wpobj.kg",   "geobj.kg",   "ssobj.kg", "peobj.kg", "sqlobj.kg",
                               "htmlobj.kg", "showobj.kg", "chobj.kg", "auobj.kg", "unkobj.kg"};
  int mark = 0;
  for (const char* name : icons) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << iconDocument(mark++);
    if (!out) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return writeFiles(argv[1]);
}
