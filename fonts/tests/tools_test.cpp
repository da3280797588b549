// The font utilities as programs: the keyboard tester under a private X server
// driven by xdotool, and the font-server launcher over the stub library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "fontstesting.h"
#include "xserver.h"

namespace {

using fontstesting::Output;

const std::string kBin = KV_BIN_DIR;

bool Have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

TEST(Keytest, ReportsKeysUntilQ) {
  if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  fontstesting::PrivateXServer x({"-fp", "built-ins"});
  ASSERT_FALSE(x.display().empty());
  const std::string d = "DISPLAY=" + x.display() + " ";
  // The keys are sent once the window is there; keytest ends on "q".
  const std::string out = Output(
      "(" + d + "xdotool search --sync --name 'Keyboard Tester' windowfocus --sync key shift+a key q"
      " >/dev/null 2>&1 &) ; " + d + "timeout 20 " + kBin + "/keytest; echo status=$?");
  EXPECT_NE(out.find("XLookupString returns: Key is XK_A,\n\tkeycode "), std::string::npos) << out;
  EXPECT_NE(out.find("keysym=0x41 (65),\n\tstate=0x1 ( Shift), keystring=<A>,  string in hex= 41\n"
                     "\tIsKeypadKey = FALSE\n\tIsFunctionKey = FALSE\n\tIsCursorKey = FALSE\n"
                     "\tXLookupKeysym returns: XK_a\n    --------------------------\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Key is XK_q,"), std::string::npos) << out;
  EXPECT_NE(out.find("keystring=<q>,  string in hex= 71\n"), std::string::npos) << out;
  EXPECT_NE(out.find("status=0"), std::string::npos) << out;
}

TEST(Keytest, NoDisplay) {
  const std::string out = Output("DISPLAY=:9999 " + kBin + "/keytest 2>&1; echo status=$?");
  EXPECT_EQ(out, kBin + "/keytest: unable to open display ':9999'\nstatus=1\n");
}

TEST(Fsvlaunch, StubHoldsNoServer) {
  const std::string out = Output(kBin + "/fsvlaunch -config x 2>&1; echo status=$?");
  EXPECT_EQ(out, kBin + "/fsvlaunch: this font-service library holds no font server (fsv_main)\nstatus=1\n");
}

TEST(Glyphsvc, StubAnswersAsWithoutServer) {
  void* lib = dlopen((kBin + "/../lib/libglyphsvc.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Open = void* (*)(const char*);
  using Int1 = int (*)(void*);
  using Handler = void* (*)(void*);
  EXPECT_EQ(reinterpret_cast<Open>(dlsym(lib, "FSOpenServer"))("localhost:7100"), nullptr);
  EXPECT_EQ(reinterpret_cast<Int1>(dlsym(lib, "FSReconfigureServer"))(nullptr), 0);
  EXPECT_EQ(reinterpret_cast<Handler>(dlsym(lib, "FSSetErrorHandler"))(reinterpret_cast<void*>(&dlopen)), nullptr);
  EXPECT_EQ(reinterpret_cast<Handler>(dlsym(lib, "FSSetIOErrorHandler"))(reinterpret_cast<void*>(&dlopen)), nullptr);
  for (const char* name : {"FSOpenBitmapFont", "FSQueryExtension", "FSQueryXBitmaps16", "FSQueryXExtents16",
                           "FSCloseFont", "FSCloseServer", "FSFlush", "FSFree"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  EXPECT_EQ(dlsym(lib, "fsv_main"), nullptr);
  dlclose(lib);
}

}  // namespace
