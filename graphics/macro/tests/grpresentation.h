// A presentation with its template, in the graphic table so that it can be written,
// for the tests of the presentation macro functions: the calls' results are kept and
// freed with the task's memory at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gedoc.h"
#include "getemplate.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvtaskmem.h"
#include "kvvalue.h"

class PresentationTest : public ::testing::Test {
 protected:
  explicit PresentationTest(int task, const char* dirName) : task_(task), dirName_(dirName) {}
  void SetUp() override {
    id = GrCreateGFX(task_, 0);
    ge = KvGetGFXfromUID(id);
    ASSERT_NE(ge, nullptr);
    reInitGe(ge);
    ASSERT_GE(ge->pageCount, 1);
    ge->docKind = 2;
    ge->presView = 1;
    grCreateTemplate(ge);
    ASSERT_NE(ge->tmpl, nullptr);
    dir = (std::filesystem::temp_directory_path() / (dirName_ + "." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    for (KelData v : values) KvFreeData(v);
    KvFreeGFXbyPID(task_);
    // The graphic's record and what it keeps came from the task's heap.
    KvTaskFreeMemory(task_);
    std::filesystem::remove_all(dir);
  }
  KelData keep(KelData v) {
    values.push_back(v);
    return v;
  }
  // The function's result (kept to be freed), and its error text in *error.
  KelData call(GrMacroFn fn, KelData args, std::string* error = nullptr) {
    keep(args);
    KelData result = KV_NULL;
    char* e = fn(ge, args, &result);
    if (error) *error = e ? e : "";
    else EXPECT_EQ(e, nullptr) << (e ? e : "");
    if (e) gfree(ge, e);
    return keep(result);
  }
  int task_;
  std::string dirName_;
  int id = 0;
  GE* ge = nullptr;
  std::string dir;
  std::vector<KelData> values;
};
