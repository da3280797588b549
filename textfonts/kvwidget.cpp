/*
 * Treats a display widget as its own drawable and falls back to it when no target drawable is
 * given.
 */
#include "kvwidget.h"

#include "kvtdisplay.h"

void* KvGetDrawableFromWidget(void* widget, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return widget;
}

GdkDrawable* kvtTargetDrawable(void* display, GdkDrawable* drawable) {
  return drawable ? drawable : static_cast<GdkDrawable*>(KvGetDrawableFromWidget(display, nullptr, nullptr));
}
