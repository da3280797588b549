// The names the graphics module's eight macro packages define, package by package.
#pragma once

struct GrPackageNames {
  const char* package;
  const char* const* names;
  int count;
};

// gelib, gelib2, gelib3, gechart, gechart2, dialogs, filtlib, prchart.
extern const GrPackageNames kGrPackageNames[8];
