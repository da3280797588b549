// Reports every key pressed in its window: key code, key symbol, modifier state,
// translated text and the symbol's class, until "q" is pressed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kvstart.h"
#include "kvusage.h"

namespace {

const char* Truth(bool b) { return b ? "TRUE" : "FALSE"; }

// Prints the report of one key event; the key symbol it translated to.
KeySym ReportKey(XKeyEvent* ev) {
  // One byte more than the 40 offered to XLookupString, which does not end the text itself; the
  // zero is added below and always fits.
  char text[41];
  KeySym sym = NoSymbol;
  const int n = XLookupString(ev, text, 40, &sym, nullptr);
  text[n > 0 ? n : 0] = '\0';
  const char* name = XKeysymToString(sym);
  // Symbols without a name, NoSymbol among them, give a null pointer, which must not reach printf.
  if (!name) name = "Unknown key name";
  // Every name but "Control" brings its own leading blank, so Shift alone is shown as " Shift".
  std::string mods;
  if (ev->state & ControlMask) mods += "Control";
  if (ev->state & ShiftMask) mods += " Shift";
  if (ev->state & LockMask) mods += " Lock";
  const unsigned mod_bits[] = {Mod1Mask, Mod2Mask, Mod3Mask, Mod4Mask, Mod5Mask};
  for (int i = 0; i < 5; ++i)
    if (ev->state & mod_bits[i]) mods += " Mod" + std::to_string(i + 1);
  std::printf("%s returns: Key is XK_%s,\n\tkeycode %d (0x%x), keysym=0x%lx (%d),\n\tstate=0x%x (%s), keystring=<%s>,  ",
              "XLookupString", name, ev->keycode, ev->keycode, static_cast<unsigned long>(sym),
              static_cast<int>(sym), ev->state, mods.c_str(), text);
  std::printf("string in hex=");
  // Without the cast a byte such as 0xE4 could be extended with its sign and printed as ffffffe4.
  for (int i = 0; i < n; ++i) std::printf(" %x", static_cast<unsigned char>(text[i]));
  std::printf("\n");
  // The classes are inclusive ranges of symbol values: XK_Left, 0xFF51, counts as a cursor key and
  // XK_F1, 0xFFBE, as a function key.
  std::printf("\tIsKeypadKey = %s\n\tIsFunctionKey = %s\n\tIsCursorKey = %s\n", Truth(sym >= 0xFF80 && sym <= 0xFFBD),
              Truth(sym >= 0xFFBE && sym <= 0xFFE0), Truth(sym >= 0xFF50 && sym <= 0xFF5F));
  // The shift drops the Shift bit and leaves Lock as 1 and Control as 2. Mod1 to Mod5 then add 3
  // to 7. Shift alone thus gives index 0, the plain symbol, and Control gives 2.
  int index = (ev->state >> 1) & 3;
  for (int i = 0; i < 5; ++i)
    if (ev->state & mod_bits[i]) index += 3 + i;
  const KeySym again = XLookupKeysym(ev, index);
  const char* again_name = again != NoSymbol ? XKeysymToString(again) : nullptr;
  if (again_name)
    std::printf("\tXLookupKeysym returns: XK_%s\n", again_name);
  else
    std::printf("\tXLookupKeysym returns: NULL\n");
  std::printf("    --------------------------\n");
  // Output to a pipe is buffered in blocks, so without the flush a reader would not see each
  // report as its key is pressed.
  std::fflush(stdout);
  return sym;
}

}  // namespace

constexpr char kUsage[] =
    "Usage: keytest\n"
    "Opens a window on the display and reports every key pressed in it; q quits.\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "%s: unable to open display '%s'\n", argv[0], XDisplayName(nullptr));
    return 1;
  }
  XFontStruct* font = XLoadQueryFont(dpy, "fixed");
  if (!font) {
    std::fprintf(stderr, "Basic: cannot open 9x15 font\n");
    return 255;
  }
  const int screen = DefaultScreen(dpy);
  const unsigned long white = WhitePixel(dpy, screen), black = BlackPixel(dpy, screen);
  Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 500, 200, 2, white, black);
  XGCValues values;
  // The text is drawn in white because the window is created with a black background.
  values.foreground = white;
  values.background = black;
  values.font = font->fid;
  GC gc = XCreateGC(dpy, win, GCForeground | GCBackground | GCFont, &values);
  const char* title = "Keyboard Tester \344 \374";
  XSetStandardProperties(dpy, win, title, title, None, argv, argc, nullptr);
  XWMHints hints;
  // The hint tells the window manager that the window wants the keyboard focus, without which no
  // key would reach it.
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy, win, &hints);
  // The events are selected before the window is mapped; otherwise the first Expose could be
  // missed and the window would stay without its text.
  XSelectInput(dpy, win, KeyPressMask | ExposureMask);
  XMapWindow(dpy, win);
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    switch (ev.type) {
      // The server need not keep the contents of a window, so the text is drawn again at every
      // Expose.
      case Expose: {
        const char* l1 = "Press any key with pointer in this window.";
        const char* l2 = "(press q to quit)";
        XDrawString(dpy, win, gc, 4, 15, l1, static_cast<int>(std::strlen(l1)));
        XDrawString(dpy, win, gc, 8, 38, l2, static_cast<int>(std::strlen(l2)));
        break;
      }
      case KeyPress:
      case KeyRelease: {
        // The report comes before the test, so the final key is reported too. 0x71 is the small q;
        // with Shift the symbol is 0x51 and the loop goes on.
        if (ReportKey(&ev.xkey) == 0x71) {
          XFreeGC(dpy, gc);
          XFreeFont(dpy, font);
          XCloseDisplay(dpy);
          return 0;
        }
        break;
      }
      // Some events arrive without being selected, such as the notice of a changed keyboard map,
      // so they are reported and the loop goes on.
      default:
        std::printf("Unhandled event type %d\n", ev.type);
        break;
    }
  }
}
