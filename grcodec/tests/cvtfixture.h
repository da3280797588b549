// A stand-alone graphics document with one conversion state, and the memory
// streams the codec tests read from and write to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "mlread.h"


class CvtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = GE{};
    st = new CvtState;
    mlInit(&ge, st);
  }
  void TearDown() override {
    gfree(&ge, st->outStart);
    mlCleanupCvt(&ge, st);
    delete st;
  }

  // The state reads the text from memory (inSize its length, or 0 for "up to the
  // first zero byte").
  void readFrom(const std::string& text, bool sized = true) {
    input = text;
    input.push_back('\0');
    st->fileName = nullptr;
    st->inStart = st->inPos = reinterpret_cast<const uint8_t*>(input.data());
    st->inSize = sized ? int(text.size()) : 0;
    st->getcFn = bgetc;
    st->ungetcFn = bungetc;
    st->fgetsFn = bfgets;
    st->bitState = 0;
  }
  // Reads text as a document in memory with a fresh reading state; the reader's
  // result, its diagnostics in errors.
  int readDocument(const std::string& text, std::string& errors, int stop = 0) {
    mlCleanupCvt(&ge, st);
    mlInit(&ge, st);
    input = text;
    st->fileName = nullptr;
    st->inSize = int(input.size());
    ::testing::internal::CaptureStderr();
    const int result = grRead(&ge, st, input.c_str(), stop);
    errors = ::testing::internal::GetCapturedStderr();
    return result;
  }
  // The state writes to a fresh memory output.
  void writeToMemory() {
    gfree(&ge, st->outStart);
    ASSERT_EQ(cvtInitOutputStream(&ge, st, 1), 0);
    st->bitState = 0;
    st->outPending = 0;
  }
  std::string written() const {
    return std::string(reinterpret_cast<const char*>(st->outStart), size_t(st->outPos - st->outStart));
  }

  GE ge;
  CvtState* st = nullptr;
  std::string input;
};
