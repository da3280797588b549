// The font utilities as programs: the keyboard tester under a private X server
// driven by xdotool, and the font-server launcher over the stub library.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fmgconfig.h"
#include "fontstesting.h"
#include "xserver.h"

namespace {

using fontstesting::Output;

const std::string kBin = KV_BIN_DIR;

// The shell's own lookup answers here: status 0 means the program can be reached through the PATH
// of this process. Tests call it first so that a missing helper program gives a skip and not a
// failure.
bool Have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

TEST(Keytest, ReportsKeysUntilQ) {
  if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  // The built-in font path gives the server the "fixed" font without any font files; keytest ends
  // with status 255 when it cannot load that font.
  kvtesting::PrivateXServer x({"-fp", "built-ins"});
  ASSERT_FALSE(x.display().empty());
  // The assignment in front of a command holds for that command alone, so the prefix is put before
  // both xdotool and keytest. xdotool runs in a background subshell because keytest occupies the
  // foreground until it reads the "q".
  const std::string d = "DISPLAY=" + x.display() + " ";
  // The keys are sent once the window is there; keytest ends on "q".
  const std::string out = Output(
      "(" + d + "xdotool search --sync --name 'Keyboard Tester' windowfocus --sync key shift+a key q"
      " >/dev/null 2>&1 &) ; " + d + "timeout 20 " + kBin + "/keytest; echo status=$?");
  // The match stops before the key code's number, which depends on the server's keyboard map.
  EXPECT_NE(out.find("XLookupString returns: Key is XK_A,\n\tkeycode "), std::string::npos) << out;
  // Shift+a translates to "A", 0x41 or 65, with only the Shift bit in the state. The blank before
  // "Shift" is part of the name that ReportKey appends. XLookupKeysym is asked for index 0, since
  // (1 >> 1) & 3 is 0, and so names the unshifted symbol XK_a.
  EXPECT_NE(out.find("keysym=0x41 (65),\n\tstate=0x1 ( Shift), keystring=<A>,  string in hex= 41\n"
                     "\tIsKeypadKey = FALSE\n\tIsFunctionKey = FALSE\n\tIsCursorKey = FALSE\n"
                     "\tXLookupKeysym returns: XK_a\n    --------------------------\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Key is XK_q,"), std::string::npos) << out;
  EXPECT_NE(out.find("keystring=<q>,  string in hex= 71\n"), std::string::npos) << out;
  // If the "q" never arrived, timeout would stop keytest and report 124, so status 0 also shows
  // that keytest left its event loop by itself.
  EXPECT_NE(out.find("status=0"), std::string::npos) << out;
}

TEST(Keytest, NoDisplay) {
  // The message goes to stderr, hence the redirection. It starts with argv[0], which is the full
  // path the shell was given.
  const std::string out = Output("DISPLAY=:9999 " + kBin + "/keytest 2>&1; echo status=$?");
  EXPECT_EQ(out, kBin + "/keytest: unable to open display ':9999'\nstatus=1\n");
}

TEST(Fsvlaunch, StubHoldsNoServer) {
  const std::string out = Output(kBin + "/fsvlaunch -config x 2>&1; echo status=$?");
  EXPECT_EQ(out, kBin + "/fsvlaunch: this font-service library holds no font server (fsv_main)\nstatus=1\n");
}

TEST(Glyphsvc, StubAnswersAsWithoutServer) {
  // RTLD_NOW resolves the library's references while it is loaded, so an unresolved one fails
  // here, where dlerror can tell the reason. RTLD_LOCAL keeps its symbols out of the global scope,
  // so they are reached only through this handle.
  void* lib = dlopen((kBin + "/../lib/libglyphsvc.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Open = void* (*)(const char*);
  using Int1 = int (*)(void*);
  using Handler = void* (*)(void*);
  EXPECT_EQ(reinterpret_cast<Open>(dlsym(lib, "FSOpenServer"))("localhost:7100"), nullptr);
  EXPECT_EQ(reinterpret_cast<Int1>(dlsym(lib, "FSReconfigureServer"))(nullptr), 0);
  // The address of dlopen merely serves as a handler that is not null. The stub keeps no handler,
  // so it reports null as the previous one.
  EXPECT_EQ(reinterpret_cast<Handler>(dlsym(lib, "FSSetErrorHandler"))(reinterpret_cast<void*>(&dlopen)), nullptr);
  EXPECT_EQ(reinterpret_cast<Handler>(dlsym(lib, "FSSetIOErrorHandler"))(reinterpret_cast<void*>(&dlopen)), nullptr);
  // These entries are looked up but not called; the check is that a client of the library finds
  // each name.
  for (const char* name : {"FSOpenBitmapFont", "FSQueryExtension", "FSQueryXBitmaps16", "FSQueryXExtents16",
                           "FSCloseFont", "FSCloseServer", "FSFlush", "FSFree"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // The missing entry is what makes fsvlaunch end with its "holds no font server" message in the
  // test before this one.
  EXPECT_EQ(dlsym(lib, "fsv_main"), nullptr);
  dlclose(lib);
}

}  // namespace

namespace {

// The standard colormap stored under a property of the root window.
bool StoredMap(Display* dpy, Atom property, XStandardColormap* out) {
  XStandardColormap* maps = nullptr;
  int count = 0;
  // A missing property makes XGetRGBColormaps return zero, and the caller's structure is then left
  // untouched.
  if (!XGetRGBColormaps(dpy, DefaultRootWindow(dpy), &maps, &count, property) || count < 1) return false;
  *out = maps[0];
  // The entry has been copied by value, so the array can go. The colormap it names lives in the
  // server and does not depend on this memory.
  XFree(maps);
  return true;
}

TEST(Cmaputil, InstallsAndFindsStandardColormaps) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  // Depth 8 with visual class 3, PseudoColor, is needed because cmaputil ends before its first
  // command on any other class of default visual.
  kvtesting::PrivateXServer x({"-fp", "built-ins", "-screen", "0", "640x480x8", "-cc", "3"});
  ASSERT_FALSE(x.display().empty());
  const std::string run = kBin + "/cmaputil -display " + x.display() + " ";
  const std::string verbose = kBin + "/cmaputil -verbose -display " + x.display() + " ";
  // Without -verbose the cells are still counted but nothing is printed, which leaves only the
  // line of the echo.
  EXPECT_EQ(Output(run + "-get colors; echo status=$?"), "status=0\n");
  // An unknown name yields None, and getStandardColormap treats that like an unset property, so
  // its two lines follow the first one.
  EXPECT_EQ(Output(verbose + "-get purple"), "purple property is unknown\nStandard colormap property is not set\n"
                                             "No valid standard colormap installed\n");
  EXPECT_EQ(Output(verbose + "-get data"), "Number of Corvexwares sharing standard colormap = -1\n");
  // The commands of one run are carried out in order. The reset writes only over a count above 0,
  // so the missing property is not created and the answer stays -1.
  EXPECT_EQ(Output(verbose + "-reset data -get data"), "Number of Corvexwares sharing standard colormap = -1\n");
  // The number of free cells depends on what the server has taken from the default colormap, so
  // only the start of the line is compared; rfind from position 0 is a test for a prefix.
  const std::string colors = Output(verbose + "-get colors");
  EXPECT_EQ(colors.rfind("Number of colors available = ", 0), 0u) << colors;

  EXPECT_EQ(Output(run + "-install best; echo status=$?"), "status=0\n");
  // The connection is opened after cmaputil has ended, so the colormap still exists only because
  // cmaputil asked the server to retain its resources.
  Display* dpy = XOpenDisplay(x.display().c_str());
  ASSERT_NE(dpy, nullptr);
  XStandardColormap map;
  ASSERT_TRUE(StoredMap(dpy, XA_RGB_BEST_MAP, &map));
  // The 256 cells are split into 8 reds, 8 greens and 4 blues, so the maxima are 7, 7 and 3. One
  // step of red passes over 8 * 4 = 32 cells.
  EXPECT_EQ(map.red_max, 7u);
  EXPECT_EQ(map.red_mult, 32u);
  EXPECT_EQ(map.blue_max, 3u);
  XColor red{}, white{};
  // Full red is 0 + 7 * 32 = 224; white adds 7 * 4 for green and 3 for blue and lands on 255, the
  // last cell.
  red.pixel = map.base_pixel + 7 * map.red_mult;
  white.pixel = map.base_pixel + 7 * map.red_mult + 7 * map.green_mult + 3 * map.blue_mult;
  EXPECT_EQ(red.pixel, 224u);
  EXPECT_EQ(white.pixel, 255u);
  // The query fills in the colour the server holds for the pixel, so it checks the stored cells
  // and not just the numbers in the property.
  XQueryColor(dpy, map.colormap, &red);
  XQueryColor(dpy, map.colormap, &white);
  EXPECT_EQ(red.red, 65535);
  EXPECT_EQ(red.green, 0);
  // The bitwise AND is 65535 only if all sixteen bits are set in each of the three channels.
  EXPECT_EQ(white.red & white.green & white.blue, 65535);
  XCloseDisplay(dpy);
  if (Have("xprop")) {
    const std::string prop = Output("xprop -display " + x.display() + " -root RGB_BEST_MAP");
    EXPECT_NE(prop.find("red-max: 7\n\t\tred-mult: 32\n"), std::string::npos) << prop;
  }
  EXPECT_EQ(Output(verbose + "-get best"), "Found a standard colormap\n");
  // Both commands share one run: the delete prints nothing, so the two lines come from the get
  // that follows it.
  EXPECT_EQ(Output(verbose + "-delete best -get best"),
            "Standard colormap property is not set\nNo valid standard colormap installed\n");
  // A map made by another program is accepted too, since cmaputil looks only for a colormap and a
  // red_max other than 0.
  if (Have("xstdcmap")) {
    ASSERT_EQ(std::system(("xstdcmap -display " + x.display() + " -best").c_str()), 0);
    EXPECT_EQ(Output(verbose + "-get best"), "Found a standard colormap\n");
  }
}

TEST(Cmaputil, TrueColorEndsAtOnce) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  kvtesting::PrivateXServer x({"-fp", "built-ins", "-screen", "0", "640x480x24"});
  ASSERT_FALSE(x.display().empty());
  // The visual is checked before the commands are read, so nothing is installed, and the status is
  // 0 all the same.
  EXPECT_EQ(Output(kBin + "/cmaputil -verbose -display " + x.display() + " -install best; echo status=$?"),
            "visual is not PseudoColor\nstatus=0\n");
  // This message goes to stdout and needs no -verbose, unlike the one about the visual.
  EXPECT_EQ(Output("DISPLAY=:9999 " + kBin + "/cmaputil; echo status=$?"), "X open failed for DISPLAY=:9999\nstatus=0\n");
}

}  // namespace

namespace {

// The connection is opened once for the process, so the test runs in a fresh process
// of its own: an earlier test of this program may have opened it already.
void opensOnceAndKeepsTheConnection() {
  if (!Have("Xvfb")) return;
  const char* saved = std::getenv("DISPLAY");
  // The text is copied before setenv is called, since that call may invalidate the pointer from
  // getenv. Afterwards the pointer only tells whether the variable was set at all.
  const std::string before = saved ? saved : "";
  setenv("DISPLAY", ":9999", 1);
  EXPECT_EQ(fmg_display(), nullptr);  // tried again on the next call
  kvtesting::PrivateXServer x({"-fp", "built-ins"});
  ASSERT_FALSE(x.display().empty());
  setenv("DISPLAY", x.display().c_str(), 1);
  Display* d = fmg_display();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(fmg_display(), d);
  EXPECT_EQ(std::string(DisplayString(d)), x.display());
  // A variable that was unset is removed again and not left empty, as the two are different to a
  // program that reads it.
  if (saved)
    setenv("DISPLAY", before.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

TEST(FmgDisplay, OpensOnceAndKeepsTheConnection) {
  if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  // In this style the child runs the test program anew instead of going on from a fork, so the
  // connection has not been opened there yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed expectations inside the child are not seen by the parent, so the exit code carries the
  // result: 1 after any failure. The streams are flushed by hand because _exit does not flush
  // them.
  EXPECT_EXIT(
      {
        opensOnceAndKeepsTheConnection();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
