// Two inputs that are not files: an area of the X screen picked with the mouse,
// and shapes typed at a test menu.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvfont.h"

namespace {

// The X error handler only records the error; the snapshot checks it after each
// synchronisation, so no jump ever leaves Xlib.
int xErrorCode = 0;
int my_X_error_handler(Display* display, XErrorEvent* e) {
  // The first error is the one kept: later ones, often its consequences, return without a message
  // until CvtInitX clears the code.
  if (xErrorCode) return 0;
  xErrorCode = e->error_code;
  if (e->error_code == BadAlloc) {
    std::fprintf(stderr, "Insufficient resources for operation.\n");
    std::fprintf(stderr, "Probably not enough memory to allocate pixmap.\n");
  }
  char text[81] = {};
  // The buffer holds 81 zeroed bytes and 80 are offered, so the text ends in a zero even at full
  // length.
  XGetErrorText(display, e->error_code, text, 80);
  std::fprintf(stderr, "Error code %s\n", text);
  return 0;
}

// Clearing the code matters as much as installing the handler: a code left from an earlier
// snapshot would fail the next one. The handler serves the whole process, so SnapImage puts the
// default back at its end.
void CvtInitX() {
  xErrorCode = 0;
  XSetErrorHandler(my_X_error_handler);
}

// Drawn with the GC of xorGc, a box is removed by drawing it again with the same corners; callers
// therefore keep the last corners until they have erased them.
void DrawBox(Display* d, Window w, GC gc, int x1, int y1, int x2, int y2) {
  XSegment s[4] = {{short(x1), short(y1), short(x2), short(y1)},
                   {short(x2), short(y1), short(x2), short(y2)},
                   {short(x2), short(y2), short(x1), short(y2)},
                   {short(x1), short(y2), short(x1), short(y1)}};
  XDrawSegments(d, w, gc, s, 4);
}

// The picked area in root coordinates, and the window under the button press, whose attributes
// later supply the colours.
struct Pick {
  int x = 0, y = 0, width = 0, height = 0;
  Window window = 0;
};

GC xorGc(Display* d, Window root) {
  XGCValues v{};
  v.function = GXxor;
  v.foreground = 253;
  // Without this the child windows would clip what is drawn on the root, and the box would vanish
  // behind them.
  v.subwindow_mode = IncludeInferiors;
  return XCreateGC(d, root, GCFunction | GCForeground | GCSubwindowMode, &v);
}

// 0, or 25610 when the pointer cannot be grabbed.
int dragPick(Display* d, Window root, Pick* pick) {
  // One cursor for each corner of the box; the one shown is the corner being dragged.
  Cursor ul = XCreateFontCursor(d, XC_ul_angle), lr = XCreateFontCursor(d, XC_lr_angle),
         ll = XCreateFontCursor(d, XC_ll_angle), ur = XCreateFontCursor(d, XC_ur_angle);
  // Releases and motion are asked for from the start: a quick click's release may
  // reach the server before the grab is changed to them.
  if (XGrabPointer(d, root, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                   GrabModeAsync, None, ul, CurrentTime) != GrabSuccess)
    return kGfxBadStructure;
  XEvent e;
  int ax = 0, ay = 0;
  for (;;) {
    XNextEvent(d, &e);
    if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
    if (e.type == ButtonPress && e.xbutton.button == Button1) break;
  }
  ax = e.xbutton.x_root, ay = e.xbutton.y_root;
  // The event names the root's child under the pointer, or none over the bare background, where
  // the root itself stands in.
  pick->window = e.xbutton.subwindow ? e.xbutton.subwindow : root;
  GC gc = xorGc(d, root);
  XChangeActivePointerGrab(d, ButtonReleaseMask | PointerMotionMask, lr, CurrentTime);
  int bx = ax, by = ay;
  // This first box has no extent, but the motion branch erases before it draws, so one must
  // already be on the screen.
  DrawBox(d, root, gc, ax, ay, bx, by);
  Cursor shown = lr;
  for (;;) {
    XNextEvent(d, &e);
    if (e.type == MotionNotify) {
      DrawBox(d, root, gc, ax, ay, bx, by);
      bx = e.xmotion.x_root, by = e.xmotion.y_root;
      DrawBox(d, root, gc, ax, ay, bx, by);
      // The cursor follows the pointer's side of the anchor: from (100, 100) to (60, 140) the
      // pointer is left and below, which gives ll.
      const Cursor want = bx >= ax ? (by >= ay ? lr : ur) : (by >= ay ? ll : ul);
      if (want != shown) XChangeActivePointerGrab(d, ButtonReleaseMask | PointerMotionMask, shown = want, CurrentTime);
    } else if (e.type == ButtonRelease && e.xbutton.button == Button1) {
      // The last box is erased before the pick ends, or SnapImage would copy it with the screen.
      DrawBox(d, root, gc, ax, ay, bx, by);
      bx = e.xbutton.x_root, by = e.xbutton.y_root;
      break;
    }
  }
  XFreeGC(d, gc);
  // The drag may go in any direction: from (300, 200) to (100, 250) gives x 100, y 200, width 200,
  // height 50. A click without movement gives a width and height of 0, which SnapImage turns into
  // status 25604.
  pick->x = std::min(ax, bx), pick->y = std::min(ay, by);
  pick->width = std::abs(bx - ax), pick->height = std::abs(by - ay);
  for (Cursor c : {ul, lr, ll, ur}) XFreeCursor(d, c);
  // The pointer is still grabbed on return; SnapImage releases it.
  return 0;
}

// A box of given size moves with its top left corner at the pointer until button 1 is pressed; as
// in dragPick, the grab is left to SnapImage.
int fixedPick(Display* d, Window root, int width, int height, Pick* pick) {
  Cursor ul = XCreateFontCursor(d, XC_ul_angle);
  if (XGrabPointer(d, root, True, ButtonPressMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None, ul,
                   CurrentTime) != GrabSuccess)
    return kGfxBadStructure;
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  // The size is cut to the screen first, so the upper limits below cannot be negative. On a screen
  // 1280 wide, a box of 400 keeps x within 0 to 880.
  width = std::min(width, sw), height = std::min(height, sh);
  auto clampX = [&](int x) { return std::max(0, std::min(x, sw - width)); };
  auto clampY = [&](int y) { return std::max(0, std::min(y, sh - height)); };
  Window r, child;
  int px = 0, py = 0, wx, wy;
  unsigned mask;
  // No motion event has come yet, so the starting place is asked for.
  XQueryPointer(d, root, &r, &child, &px, &py, &wx, &wy, &mask);
  int x = clampX(px), y = clampY(py);
  GC gc = xorGc(d, root);
  // The far corner is inclusive: a width of 400 at x 0 ends at column 399.
  DrawBox(d, root, gc, x, y, x + width - 1, y + height - 1);
  XEvent e;
  for (;;) {
    XNextEvent(d, &e);
    if (e.type == MotionNotify) {
      DrawBox(d, root, gc, x, y, x + width - 1, y + height - 1);
      x = clampX(e.xmotion.x_root), y = clampY(e.xmotion.y_root);
      DrawBox(d, root, gc, x, y, x + width - 1, y + height - 1);
    } else if (e.type == ButtonPress && e.xbutton.button == Button1) {
      DrawBox(d, root, gc, x, y, x + width - 1, y + height - 1);
      x = clampX(e.xbutton.x_root), y = clampY(e.xbutton.y_root);
      pick->window = e.xbutton.subwindow ? e.xbutton.subwindow : root;
      break;
    }
  }
  XFreeGC(d, gc);
  XFreeCursor(d, ul);
  pick->x = x, pick->y = y, pick->width = width, pick->height = height;
  return 0;
}

// The number of zero bits below the mask's lowest set bit: 0xFF00 gives 8. An empty mask gives 0,
// as the loop would otherwise not end.
int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, s++;
  return s;
}

int CvtXimageToAx(GE* ge, GfxState* in, XImage* xi) {
  CvtState* st = &in->cvt;
  st->xRes = st->yRes = 75;
  st->imgWidth = in->pixWidth = xi->width;
  st->imgHeight = in->pixHeight = xi->height;
  // Depths of 2 to 8 are stored as one byte a pixel and deeper ones as three bytes of colour.
  const int depth = xi->depth == 1 ? 1 : xi->depth <= 8 ? 8 : 24;
  st->imgDepth = in->depth = depth;
  mlKvColormap(ge);
  thing* t = CvtImage(ge, st, 0, 0);
  auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im) return kGfxNoMemory;
  // The number is set here, while the window's own colours are loaded later, by CvtWinCmap, once
  // this function has returned 0.
  im->cmapNumber = depth == 1 ? 0 : 1;
  Visual* v = DefaultVisual(Dpy, DefaultScreen(Dpy));
  for (int y = 0; y < xi->height; y++) {
    uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
    for (int x = 0; x < xi->width; x++) {
      const unsigned long p = XGetPixel(xi, x, y);
      if (depth == 24) {
        const unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
        for (int k = 0; k < 3; k++) {
          // A channel is scaled to 0 to 255 with rounding. With a 5-bit mask top is 31, and 16
          // becomes (4080 + 15) / 31 = 132. An empty mask skips the division by zero.
          const unsigned long m = masks[k], c = (p & m) >> shiftOf(m), top = m >> shiftOf(m);
          row[3 * x + k] = uint8_t(top == 255 || top == 0 ? c : (c * 255 + top / 2) / top);
        }
      } else if (depth == 8) {
        row[x] = uint8_t(p);
      } else if ((p != 0) == (BlackPixel(Dpy, DefaultScreen(Dpy)) != 0)) {
        // A set bit is black. Bits are set here and not cleared, so white pixels rely on the row
        // starting as zeros.
        row[x / 8] = uint8_t(row[x / 8] | (0x80 >> (x % 8)));
      }
    }
  }
  return 0;
}

// The window's colours for a colour-mapped visual.
void CvtWinCmap(GE* ge, GfxState* in, const XWindowAttributes& attrs) {
  mlKvColormap(ge);
  // Pixels of these two classes are split by their channel masks in CvtXimageToAx, so no table is
  // read for them.
  if (!attrs.colormap || attrs.visual->c_class == TrueColor || attrs.visual->c_class == DirectColor) return;
  const int n = attrs.visual->map_entries;
  std::vector<XColor> colours(size_t(n > 0 ? n : 0));
  for (int i = 0; i < n; i++) colours[size_t(i)].pixel = unsigned(i);
  if (n <= 2) return;
  XQueryColors(Dpy, attrs.colormap, colours.data(), n);
  const int map = MakeNewCmap(ge);
  for (int i = 0; i < n && map > 0; i++) {
    char name[24];
    std::snprintf(name, sizeof name, "Color%d", i);
    // X gives components of 16 bits, passed here with 8; irisRead passes 0 with its values of 0 to
    // 255.
    LoadRGBCmapEntry(ge, &in->cvt, map, 8, colours[size_t(i)].red, colours[size_t(i)].green,
                     colours[size_t(i)].blue, 0, name);
  }
}

}  // namespace

// Picks an area, copies it to a pixmap, releases the grabs, and only then converts the copy, so
// the screen is held no longer than the pick and the copy take. Returns 0 or a status.
int SnapImage(GE* ge, GfxState* in) {
  if (!Dpy) return kGfxBadStructure;
  Display* d = Dpy;
  const Window root = DefaultRootWindow(d);
  // The wait comes before the grabs, while other programs can still draw.
  if (in->snapDelay > 0) sleep(unsigned(in->snapDelay));
  CvtInitX();
  if (in->grabServer) {
    XGrabServer(d);
    XSync(d, False);
  }
  Pick pick;
  // A fixed box needs both sizes; with either missing the area is dragged.
  int status = in->pixWidth > 0 && in->pixHeight > 0 ? fixedPick(d, root, in->pixWidth, in->pixHeight, &pick)
                                                     : dragPick(d, root, &pick);
  Pixmap pixmap = 0;
  if (!status && pick.width > 0 && pick.height > 0) {
    const int depth = DefaultDepth(d, DefaultScreen(d));
    pixmap = XCreatePixmap(d, root, unsigned(pick.width), unsigned(pick.height), unsigned(depth));
    XGCValues v{};
    // The copy must take in the child windows, not just the root's own background.
    v.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(d, root, GCSubwindowMode, &v);
    XCopyArea(d, root, pixmap, gc, pick.x, pick.y, unsigned(pick.width), unsigned(pick.height), 0, 0);
    XFreeGC(d, gc);
  }
  XUngrabPointer(d, CurrentTime);
  if (in->grabServer) XUngrabServer(d);
  // Xlib reports errors late: the synchronisation brings in those of the requests above before the
  // code is tested.
  XSync(d, False);
  if (!status && xErrorCode) status = xErrorCode == BadAlloc ? 11 : xErrorCode;
  if (!status && !pixmap) status = 25604;
  if (!status) {
    XWindowAttributes attrs{};
    XGetWindowAttributes(d, pick.window ? pick.window : root, &attrs);
    XImage* xi = XGetImage(d, pixmap, 0, 0, unsigned(pick.width), unsigned(pick.height), AllPlanes, ZPixmap);
    XSync(d, False);
    if (xErrorCode) status = xErrorCode;
    if (xi) {
      if (!status) status = CvtXimageToAx(ge, in, xi);
      XDestroyImage(xi);
    }
    if (!status) CvtWinCmap(ge, in, attrs);
  }
  if (pixmap) XFreePixmap(d, pixmap);
  XSync(d, False);
  XSetErrorHandler(nullptr);
  return status;
}

// Each shape is added as soon as its answers are complete. Leaving the menu, or input that ends or
// does not parse in most shapes, returns 0 and keeps the shapes already added.
int stdinRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  auto flush = [] {
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
  };
  // Takes one character, past empty lines, and leaves the rest of its line for the next read or
  // for flush.
  auto choice = [&]() -> int {
    for (int c = std::getchar(); c != EOF; c = std::getchar())
      if (c != '\n') return c;
    return EOF;
  };
  auto menu = [] {
    std::printf("\n1: Show Menu\n2: Line\n3: PolyLine\n4: Circle\n5: Ellipse\n6: Rectangle\nq: Quit\n");
  };
  menu();
  for (;;) {
    std::printf("\n\tEnter Choice: ");
    std::fflush(stdout);
    const int c = choice();
    if (c == EOF || c == 'q' || c == 'Q') return 0;
    int a[4] = {};
    switch (c) {
      case '1': menu(); break;
      case '2':
        std::printf("Enter x1,y1,x2,y2: ");
        // A line that does not parse is dropped and the menu goes on, unlike the other shapes,
        // where it ends the input.
        if (std::scanf("%d %d %d %d", &a[0], &a[1], &a[2], &a[3]) == 4) CvtLine(ge, st, a[0], a[1], a[2], a[3]);
        flush();
        break;
      case '3': {
        int n = 0;
        do {
          std::printf("How many points? ");
          if (std::scanf("%d", &n) != 1) return 0;
          flush();
          if (n < 2) std::printf("Must have at least 2 points\n");
        } while (n < 2);
        // The count is held to 100000: an answer of 250000 asks for 100000 points.
        std::vector<Point> pts(size_t(std::min(n, 100000)));
        for (size_t i = 0; i < pts.size(); i++) {
          std::printf("Enter x%zu y%zu: ", i, i);
          if (std::scanf("%d %d", &pts[i].x, &pts[i].y) != 2) return 0;
          flush();
        }
        CvtPoly(ge, st, pts.data(), int(pts.size()));
        break;
      }
      case '4': {
        std::printf("Enter center and radius: ");
        if (std::scanf("%d %d %d", &a[0], &a[1], &a[2]) != 3) return 0;
        flush();
        std::printf("Arc? ");
        const int arc = choice();
        flush();
        // CvtCircle is not passed the angles, so they are set in the state each time; otherwise an
        // earlier arc's would remain. The full circle is 0 to 3600.
        st->startAngle = 0, st->endAngle = 3600;
        if (arc != 'n' && arc != 'N') {
          std::printf("Enter Start angle: ");
          if (std::scanf("%d", &st->startAngle) != 1) return 0;
          std::printf("Enter End angle: ");
          if (std::scanf("%d", &st->endAngle) != 1) return 0;
          flush();
        }
        CvtCircle(ge, st, Point{a[0], a[1]}, a[2]);
        break;
      }
      case '5': {
        int s = 0, e = 0;
        std::printf("Enter center: ");
        if (std::scanf("%d %d", &a[0], &a[1]) != 2) return 0;
        // No flush is needed between these questions, as the number conversions skip the newline
        // left by the last answer.
        std::printf("Enter majorAxis and minorAxis: ");
        if (std::scanf("%d %d", &a[2], &a[3]) != 2) return 0;
        std::printf("Enter startAngle and EndAngle: ");
        if (std::scanf("%d %d", &s, &e) != 2) return 0;
        flush();
        CvtEllipse(ge, st, Point{a[0], a[1]}, a[2], a[3], s, e);
        break;
      }
      case '6': {
        std::printf("Enter x1,y1,x2,y2: ");
        if (std::scanf("%d %d %d %d", &a[0], &a[1], &a[2], &a[3]) != 4) return 0;
        flush();
        std::printf("Do you want rounded corners? ");
        const int r = choice();
        flush();
        if (r == 'n' || r == 'N') {
          CvtRect(ge, st, a[0], a[1], a[2], a[3]);
        } else {
          int rx = 0, ry = 0;
          std::printf("Enter x radius: ");
          if (std::scanf("%d", &rx) != 1) return 0;
          std::printf("Enter y radius: ");
          if (std::scanf("%d", &ry) != 1) return 0;
          flush();
          CvtRoundRect(ge, st, a[0], a[1], a[2], a[3], rx, ry);
        }
        break;
      }
      default: std::printf("\nInvalid choice, try again\n"); break;
    }
  }
}
