// The data files the dialog and presentation packages read, made small in the suite
// directory when the suite is built: grpkgdata <suite directory>.
#include <fstream>
#include <string>

namespace {

int writeFiles(const std::string& dir) {
  // Small files of our own: a category map with one empty category, a layout list,
  // the slide show's menu, the outline texts of the presentation purposes.
  struct File {
    const char* name;
    const char* text;
  };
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
      // One frame per placeholder of the title and the basic page.
      {"layouts.kg",
       "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n"
       ".RECT AT (1000,1500)\n PNTS (0,0)(8000,0)(8000,1500)(0,1500)(0,0)\n"
       ".RECT AT (1000,3500)\n PNTS (0,0)(8000,0)(8000,1000)(0,1000)(0,0)\n"
       ".RECT AT (1000,5500)\n PNTS (0,0)(8000,0)(8000,4000)(0,4000)(0,0)\n"
       "END PICTURE\n\n*END GRAPHICS\n"},
  };
  for (const File& f : files) {
    std::ofstream out(dir + "/" + f.name, std::ios::binary | std::ios::trunc);
    out << f.text;
    if (!out) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return writeFiles(argv[1]);
}
