// A test of the built-ins in one process: a spreadsheet task called through the
// macro entry from a macro task, with the last call's result or error, and cells put
// straight into the document.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "calltasks.h"
#include "cellput.h"
#include "shared.h"

class SSCallTest : public ::testing::Test {
protected:
  SSCallTasks tasks;
  SSX* ctx = tasks.ctx;
  KelData result = KV_NULL;
  KelCallError error;

  void TearDown() override {
    KvFreeData(result);
    tasks.end();
  }
  // The call's result in `result` (freed at the next call), or the error.
  bool call(int code, std::initializer_list<KelData> args) {
    KvFreeData(result);
    result = KV_NULL;
    error = KelCallError{};
    return tasks.call(code, args, &result, &error);
  }
  void number(int col, int row, double v, int sheet = 0) {
    const Coord at{row, int16_t(col), int16_t(sheet)};
    PutCell(ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
  }
  void text(int col, int row, const char* t, int sheet = 0) {
    const Coord at{row, int16_t(col), int16_t(sheet)};
    PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, t), 0, 0);
  }
};
