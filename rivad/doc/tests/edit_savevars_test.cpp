// The variables a save records (creation, update, filter and window) and the
// preparation of update-on-save fields before the document is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editfixture.h"
#include "ofruntime.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpsavevars.h"
#include "wpvars.h"

namespace {

// Mon Jan  2 03:04:05 2006 in UTC.
time_t fixedClock() { return 1136171045; }

// Pins the clock and the time zone, both process-wide, so that dates can be compared as fixed
// strings, and puts them back after each test.
class SaveVarsTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    // The value is copied because setenv may invalidate the pointer from getenv. The flag tells an
    // unset TZ from an empty one, so that TearDown can restore either exactly.
    if (const char* tz = getenv("TZ")) oldTz = tz; else hadNoTz = true;
    setenv("TZ", "UTC", 1);
    tzset();
    WpSaveVarsClock = fixedClock;
  }
  void TearDown() override {
    WpSaveVarsClock = [] { return time(nullptr); };
    // The hook is global too; left set, it would carry over into tests that expect no evaluator.
    EdEvaluateFieldHook = nullptr;
    if (hadNoTz) unsetenv("TZ"); else setenv("TZ", oldTz.c_str(), 1);
    tzset();
    EditTest::TearDown();
  }
  std::string oldTz;
  bool hadNoTz = false;
  std::string text(const char* name) {
    KelData v = WpGetDocVar(wp, name);
    std::string s = v && KvIsString(v) ? KvStrPtrFromDataPtr(v) : "<none>";
    WpFreeDocVar(wp, v);
    return s;
  }
  void setBool(const char* name, bool b) {
    KelData v = KvMakeBoolData(b);
    WpSetDocVar(wp, name, v);
    KvFreeData(v);
  }
};

// The hook is a plain function without access to the fixture, so it records here. The list
// outlives a test and must be cleared before use.
std::vector<int> evaluated;
// Only notes the call and leaves the beads alone, so any change to the field's flags comes from
// the code that calls it.
int recordEvaluation(WPX*, int fieldStart) {
  evaluated.push_back(fieldStart);
  return fieldStart;
}

}  // namespace

TEST_F(SaveVarsTest, CreationAndUpdateVariablesRecordProgramDateAndUser) {
  const char* user = Agetuser();
  // The same fallback is expected in the variables when the account has no user name.
  std::string who = user && *user ? user : "???";
  WpSetCreationVars(wp, WP_CREATOR, WP_APP_NUMBER);
  WpSetUpdateVars(wp);
  struct {
    const char* name;
    std::string value;
  } want[] = {
      {"Creator$", "Corvex Dedir"},
      {"Created$", "Release 5.00 (build 1416005) #18"},
      {"KvCreationCodeVersion$", "Wed Sep 20 07:43:56 2000"},
      {"CreationDate$", "Mon Jan  2 03:04:05 2006"},
      {"CreationUser$", who},
      {"Updated$", "Release 5.00 (build 1416005) #18"},
      {"KvUpdateCodeVersion$", "Wed Sep 20 07:43:56 2000"},
      {"UpdateDate$", "Mon Jan  2 03:04:05 2006"},
      {"UpdateUser$", who},
  };
  for (const auto& w : want) EXPECT_EQ(text(w.name), w.value) << w.name;

  // A later save changes the update stamp only.
  WpSaveVarsClock = [] { return time_t(1136171045 + 86400); };
  // The clock is now 86400 seconds, one day, further on: Monday the 2nd becomes Tuesday the 3rd in
  // the update date, while the creation date stays.
  WpSetUpdateVars(wp);
  EXPECT_EQ(text("CreationDate$"), "Mon Jan  2 03:04:05 2006");
  EXPECT_EQ(text("UpdateDate$"), "Tue Jan  3 03:04:05 2006");

  // Calling it again overwrites the creation stamp, and the number passed appears after the "#".
  WpSetCreationVars(wp, "Converter", 2);
  EXPECT_EQ(text("Created$"), "Release 5.00 (build 1416005) #2");

  WpClearCreationUpdateVars(wp);
  for (const auto& w : want) EXPECT_EQ(EdFindDocVar(wp, w.name), 0) << w.name;
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(SaveVarsTest, FilterVariablesNameTheFilterAndItsTime) {
  WpSetFilterVars(wp, "rev4to5");
  EXPECT_EQ(text("VersionFilter$"), "rev4to5");
  EXPECT_EQ(text("VersionFilterDate$"), "Mon Jan  2 03:04:05 2006");
}

TEST_F(SaveVarsTest, WindowSizeIsInDocumentUnitsRoundedUpAndZoomed) {
  struct Case {
    WpDocWindowDisplay d;
    int width, height;
  } cases[] = {
      {{800, 600, 10, 10, 3, 3, 100, 100, false, 0}, 2667, 2000},
      {{800, 600, 10, 10, 3, 3, 50, 200, false, 0}, 1333, 4000},
      {{800, 600, 10, 10, 3, 3, 50, 200, true, 0}, 2667, 2000},
      {{0, 0, 0, 0, 0, 0, 0, 0, false, 0}, 0, 0},  // no window: no divisor
  };
  for (const Case& c : cases) {
    // For a width of 800 and the ratio 10 to 3, 2666.67 becomes 2667. A zoom of 50 then gives 2667
    // * 50 / 100 = 1333.5, cut to 1333; the height goes from 2000 to 4000 at 200. With the flag
    // set to true the zoom is not applied.
    WpSetDocWindowAttrVars(wp, &c.d);
    KelData size = WpGetDocVar(wp, "DocWindowSize$");
    ASSERT_TRUE(size && KvIsArray(size));
    EXPECT_EQ(KvIntFromArray(size, 0), c.width);
    EXPECT_EQ(KvIntFromArray(size, 1), c.height);
    WpFreeDocVar(wp, size);
  }
  // No kind was set before, so this is the default that the call writes.
  EXPECT_EQ(WpGetDocVarInt(wp, "DocWindowAttrType@"), 1);
  // The zoom is kept only when the user asks for it (unset here).
  EXPECT_EQ(EdFindDocVar(wp, "DocZoom@"), 0);
}

TEST_F(SaveVarsTest, WindowAttributeKindIsRenamedOrRespected) {
  KelData two = KvMakeIntData(2);
  WpSetDocVar(wp, "DocWindowAttrType$", two);
  KvFreeData(two);
  WpDocWindowDisplay d{800, 600, 1, 1, 1, 1, 100, 100, false, 0};
  WpSetDocWindowAttrVars(wp, &d);
  // The value 2 moves from the name ending in "$" to the one ending in "@", and the old variable
  // is removed.
  EXPECT_EQ(EdFindDocVar(wp, "DocWindowAttrType$"), 0);
  EXPECT_EQ(WpGetDocVarInt(wp, "DocWindowAttrType@"), 2);
  // Kind 2 keeps no size: none is written, and one present stays as it was.
  EXPECT_EQ(EdFindDocVar(wp, "DocWindowSize$"), 0);
  KelData old = KvMakeStrData(-1, "kept");
  WpSetDocVar(wp, "DocWindowSize$", old);
  KvFreeData(old);
  WpSetDocWindowAttrVars(wp, &d);
  EXPECT_EQ(text("DocWindowSize$"), "kept");
}

TEST_F(SaveVarsTest, SavePrepRecalculatesUpdateOnSaveFieldsUnlessInBackground) {
  int at = wp->flowStart + 1;
  EdFieldStartBead* onSave = field(29);
  insert(at, {onSave, bead(ED_FIELD_SPLIT), bead(ED_FIELD_END), field(29), bead(ED_FIELD_SPLIT),
              bead(ED_FIELD_END)});
  // Both fields start with no flags and only the first then gets update-on-save, so the second
  // shows that other fields are left out.
  for (int i : {at, at + 3}) WpBead<EdFieldStartBead>(wp, i)->fieldFlags = 0;
  WpBead<EdFieldStartBead>(wp, at)->fieldFlags = ED_FLD_UPDATE_ON_SAVE;
  wp->fieldsNeedEval = false;
  EdEvaluateFieldHook = recordEvaluation;

  setBool("BackgroundSave$", true);
  evaluated.clear();
  WpSavePrep(wp);
  EXPECT_TRUE(evaluated.empty());
  EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_OUTDATED);

  setBool("BackgroundSave$", false);
  WpSavePrep(wp);
  // Only the flagged field is evaluated. Afterwards nothing is left marked as outdated, but the
  // update-on-save flag stays, so the next save evaluates the field again.
  EXPECT_EQ(evaluated, std::vector<int>{at});
  EXPECT_FALSE(wp->fieldsNeedEval);
  EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_TRUE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_UPDATE_ON_SAVE);
}

TEST_F(SaveVarsTest, WithoutAFieldEvaluatorTheStandAloneBuildStops) {
  int at = wp->flowStart + 1;
  insert(at, {field(29), bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
  WpBead<EdFieldStartBead>(wp, at)->fieldFlags = ED_FLD_UPDATE_ON_SAVE;
  // No hook is set here, and BackgroundSave$ is not set either, so the preparation reaches the
  // evaluation and ends the process with status 1. This runs in a child process, which leaves the
  // test run itself going.
  EXPECT_EXIT(WpSavePrep(wp), testing::ExitedWithCode(1), "WpFixOutOfDataFields called");
}
