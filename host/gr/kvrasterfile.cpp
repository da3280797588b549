#include "kvrasterfile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstring>

int KvReadRasterFile(const char* path, KvRaster* out) {
  *out = KvRaster{};
  if (!path || access(path, R_OK) != 0) return kKvRasterNoFile;
  // A picture is measured before it is decoded: one that would need more than 1 GiB
  // of samples is refused rather than allocated.
  int fileWidth = 0, fileHeight = 0;
  if (!gdk_pixbuf_get_file_info(path, &fileWidth, &fileHeight)) return kKvRasterUnreadable;
  if (fileWidth <= 0 || fileHeight <= 0 || int64_t(fileWidth) * fileHeight * 4 > kKvRasterMaxBytes)
    return kKvRasterUnreadable;
  GError* error = nullptr;
  GdkPixbuf* pix = gdk_pixbuf_new_from_file(path, &error);
  if (!pix) {
    const bool missing = error && error->domain == G_FILE_ERROR;
    if (error) g_error_free(error);
    return missing ? kKvRasterNoFile : kKvRasterUnreadable;
  }
  const int width = gdk_pixbuf_get_width(pix), height = gdk_pixbuf_get_height(pix);
  const int channels = gdk_pixbuf_get_n_channels(pix), stride = gdk_pixbuf_get_rowstride(pix);
  // The loaders give 8-bit RGB with or without alpha; anything else is no picture here.
  if (gdk_pixbuf_get_colorspace(pix) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pix) != 8 ||
      channels < 3 || width <= 0 || height <= 0) {
    g_object_unref(pix);
    return kKvRasterUnreadable;
  }
  out->width = width;
  out->height = height;
  out->rgb.resize(size_t(width) * size_t(height) * 3);
  const guchar* pixels = gdk_pixbuf_read_pixels(pix);
  uint8_t* to = out->rgb.data();
  for (int y = 0; y < height; y++) {
    const guchar* from = pixels + size_t(y) * size_t(stride);
    for (int x = 0; x < width; x++, from += channels, to += 3) std::memcpy(to, from, 3);
  }
  g_object_unref(pix);
  return 0;
}
