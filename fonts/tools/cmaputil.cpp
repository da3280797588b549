// Inspects and manages the standard colormaps of an 8-bit PseudoColor display:
// the ICCCM RGB colormap properties of the root window, the suite's own one and
// the count of the suite processes that share it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvstart.h"
#include "kvusage.h"

namespace {

// main opens the connection before it runs the first command, and the functions below rely on that
// without testing it.
Display* dpy = nullptr;
bool verbose = false;
// Both atoms get their values from the server, so they are None until main has interned them.
Atom corvex_atom = None, data_atom = None;

// The property of a short name; None for "all" and for unknown names.
Atom getAtom(const char* name) {
  // The table is local and filled at every call, so it picks up the two atoms that are interned at
  // run time. A static table could be filled only once.
  struct Named {
    const char* name;
    Atom atom;
  } const table[] = {{"best", XA_RGB_BEST_MAP},       {"red", XA_RGB_RED_MAP},   {"green", XA_RGB_GREEN_MAP},
                     {"blue", XA_RGB_BLUE_MAP},       {"default", XA_RGB_DEFAULT_MAP}, {"all", None},
                     {"corvex", corvex_atom},         {"data", data_atom}};
  for (const Named& n : table)
    if (std::strcmp(n.name, name) == 0) return n.atom;
  // "all" is in the table and returns None silently; only a name that matches no entry gets this
  // message.
  if (verbose) std::printf("%s property is unknown\n", name);
  return None;
}

Window Root() { return RootWindow(dpy, DefaultScreen(dpy)); }

// The sharing count: one ATOM of format 32, else -1.
long getAtomData() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // At most one 32-bit unit is read, so a longer property shows as a rest in "after". A property
  // that does not exist is no error: the call succeeds with type None and the function answers -1.
  if (XGetWindowProperty(dpy, Root(), data_atom, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &value) !=
      Success) {
    std::printf("XGetWindowProperty: failed why?\n");
    std::exit(0);
  }
  long result = -1;
  // Xlib hands over items of format 32 as an array of unsigned long, even where a long has 64
  // bits, so the value must be read through that type.
  if (value && type == XA_ATOM && format == 32 && count == 1 && after == 0)
    result = static_cast<long>(reinterpret_cast<unsigned long*>(value)[0]);
  // The buffer belongs to the caller and is freed even when its contents were refused.
  if (value) XFree(value);
  return result;
}

// The free read-write cells of the default colormap: their count, first and last.
int getNumCols(unsigned long* first, unsigned long* last) {
  const Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
  std::vector<unsigned long> pixels(256);
  // XAllocColorCells grants all the cells asked for or none. Counting down from 256, the first
  // success is therefore the largest number that can be had.
  for (int n = 256; n >= 1; --n) {
    if (XAllocColorCells(dpy, cmap, False, nullptr, 0, pixels.data(), n)) {
      *first = pixels[0];
      *last = pixels[n - 1];
      // The cells were taken only to count them. They go back at once, so the default colormap is
      // left as it was found.
      XFreeColors(dpy, cmap, pixels.data(), n, 0);
      return n;
    }
  }
  *first = *last = 0;
  return 0;
}

// The colours of an r x g x b cube, red varying fastest.
std::vector<XColor> colordefs(int R, int G, int B) {
  // The limits are the highest indices and are included: 7, 7, 3 gives 8 * 8 * 4 = 256 colours and
  // 5, 5, 5 gives 216. Each limit must be above 0, because it is also the divisor below.
  std::vector<XColor> colors;
  for (int b = 0; b <= B; ++b)
    for (int g = 0; g <= G; ++g)
      for (int r = 0; r <= R; ++r) {
        XColor c{};
        // Index 0 gives 0 and the highest index exactly 65535. In between the division rounds
        // down: 3 of 7 gives 196605 / 7 = 28086.
        c.red = static_cast<unsigned short>(r * 65535 / R);
        c.green = static_cast<unsigned short>(g * 65535 / G);
        c.blue = static_cast<unsigned short>(b * 65535 / B);
        c.flags = DoRed | DoGreen | DoBlue;
        colors.push_back(c);
      }
  return colors;
}

void getStandardColormap(Atom property) {
  XStandardColormap* maps = nullptr;
  int count = 0;
  // None, which stands for an unknown name or "all", is caught before the server is asked.
  if (property == None || !XGetRGBColormaps(dpy, Root(), &maps, &count, property) || count == 0) {
    if (verbose) std::printf("Standard colormap property is not set\nNo valid standard colormap installed\n");
    if (maps) XFree(maps);
    return;
  }
  const XStandardColormap& map = maps[0];
  if (map.colormap != None) {
    // A red_max of 0 means that the map describes no range of reds. Then the 216 colours of a 6 x
    // 6 x 6 cube are requested in its colormap one by one, and nothing is printed.
    if (map.red_max != 0) {
      if (verbose) std::printf("Found a standard colormap\n");
    } else {
      for (XColor& c : colordefs(5, 5, 5)) XAllocColor(dpy, map.colormap, &c);
    }
  }
  XFree(maps);
}

void installStandardColormap(Atom property) {
  const int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  // AllocAll makes every cell writable and owned by this client from the start, so the colours can
  // be stored without allocating cells. It needs a visual with changeable cells, which the
  // PseudoColor check in main ensures.
  const Colormap cmap = XCreateColormap(dpy, Root(), visual, AllocAll);
  if (cmap == DefaultColormap(dpy, screen)) {
    if (verbose) std::printf("colormap immutable\n");
    return;
  }
  XStandardColormap map{};
  map.colormap = cmap;
  // The pixel is packed as three bits of red, three of green and two of blue, so each value from 0
  // to 255 belongs to one colour.
  map.red_max = 7, map.red_mult = 32;
  map.green_max = 7, map.green_mult = 4;
  map.blue_max = 3, map.blue_mult = 1;
  map.base_pixel = 0;
  map.visualid = XVisualIDFromVisual(visual);
  map.killid = 1;
  std::vector<XColor> colors = colordefs(7, 7, 3);
  // The cube's order gives each colour's indices: red fastest, then green.
  for (size_t i = 0; i < colors.size(); ++i) {
    // For i = 10 this gives r = 2, g = 1 and b = 0, and so the pixel 2 * 32 + 1 * 4 = 68. The
    // divisors are the sizes of the cube made above and must change together with it.
    const unsigned long r = i % 8, g = i / 8 % 8, b = i / 64;
    colors[i].pixel = map.base_pixel + r * map.red_mult + g * map.green_mult + b * map.blue_mult;
  }
  XStoreColors(dpy, cmap, colors.data(), static_cast<int>(colors.size()));
  // The property is set after the cells have been filled, so a client that finds it does not meet
  // a half-made map.
  XSetRGBColormaps(dpy, Root(), &map, 1, property);
  // The server normally frees a client's colormaps when its connection closes. Without this mode
  // the property would name a colormap that is gone as soon as the program ends.
  XSetCloseDownMode(dpy, RetainPermanent);
}

// The word comes without its hyphen. A name for which getAtom gives None changes nothing on the
// server.
void Command(const char* word, const char* arg) {
  if (std::strcmp(word, "delete") == 0) {
    const Atom a = getAtom(arg);
    if (a != None) XDeleteProperty(dpy, Root(), a);
  } else if (std::strcmp(word, "reset") == 0) {
    // Only a count above 0 is written over, so a missing or malformed property, reported as -1,
    // stays as it is.
    if (std::strcmp(arg, "data") == 0 && getAtomData() > 0) {
      // The item is passed as an unsigned long, the type Xlib expects for format 32 whatever the
      // size of a long is.
      const unsigned long zero = 0;
      XChangeProperty(dpy, Root(), data_atom, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&zero), 1);
    }
  } else if (std::strcmp(word, "get") == 0) {
    if (std::strcmp(arg, "colors") == 0) {
      unsigned long first, last;
      const int n = getNumCols(&first, &last);
      if (verbose) std::printf("Number of colors available = %d (%lu...%lu)\n", n, first, last);
    } else if (std::strcmp(arg, "data") == 0) {
      if (verbose) std::printf("Number of Corvexwares sharing standard colormap = %ld\n", getAtomData());
    } else {
      getStandardColormap(getAtom(arg));
    }
  } else if (std::strcmp(word, "install") == 0) {
    const Atom a = getAtom(arg);
    if (a != None) installStandardColormap(a);
  }
}

}  // namespace

constexpr char kUsage[] =
    "Usage: cmaputil [-display <display>] [-verbose] [command <argument>]...\n"
    "Commands:\n"
    "  -delete <name>    remove the property of <name> from the root window\n"
    "  -reset data       set the count of suite processes sharing the colormap to 0\n"
    "  -get colors       with -verbose, the number of free colour cells\n"
    "  -get data         with -verbose, the count of suite processes sharing the colormap\n"
    "  -get <name>       look for the standard colormap of <name>\n"
    "  -install <name>   create and install a standard colormap under <name>\n"
    "Names: best, red, green, blue, default, all, corvex, data\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  const char* display = std::getenv("DISPLAY");
  // The arguments are gone through twice: the display must be known before the connection is
  // opened, while the commands need the open connection and its atoms.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-display") == 0 && i + 1 < argc) {
      display = argv[i + 1];
      break;
    }
    if (std::strcmp(argv[i], "-verbose") == 0) verbose = true;
  }
  dpy = XOpenDisplay(display);
  if (!dpy) {
    // The failure is reported on stdout and the exit status stays 0, so a caller can tell it only
    // by the text.
    std::printf("X open failed for DISPLAY=%s\n", display ? display : "");
    return 0;
  }
  // The commands rely on a default colormap with changeable cells, so other visuals end the
  // program here.
  if (DefaultVisual(dpy, DefaultScreen(dpy))->c_class != PseudoColor) {
    if (verbose) std::printf("visual is not PseudoColor\n");
    XCloseDisplay(dpy);
    return 0;
  }
  // False lets the server create the names when they do not exist yet, so looking them up later
  // finds real atoms even on a fresh server.
  corvex_atom = XInternAtom(dpy, "XA_RGB_CORVEX_MAP", False);
  data_atom = XInternAtom(dpy, "XA_NUM_PELLUM_RUN", False);
  for (int i = 1; i < argc; ++i) {
    // A command that stands last, without its argument, is passed over.
    if (argv[i][0] == '-' && i + 1 < argc) {
      const char* word = argv[i] + 1;
      for (const char* c : {"delete", "reset", "get", "install"})
        if (std::strcmp(word, c) == 0) {
          // The argument is taken together with the command, so it is not read as a command
          // itself. The commands take effect in the order given: "-delete best -get best" looks
          // only after the property is gone.
          Command(word, argv[++i]);
          break;
        }
    }
  }
  // Closing also sends the requests that are still buffered, such as the deletion of a property,
  // which waits for no answer.
  XCloseDisplay(dpy);
  return 0;
}
