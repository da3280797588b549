#include "kvwidget.h"

void* KvGetDrawableFromWidget(void* widget, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return widget;
}
