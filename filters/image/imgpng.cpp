// The PNG reader. libpng's error exit jumps back into pngDecode; its frame and the
// handlers' below it hold plain data only, and what they make (the IMAGE thing and
// its colour map) belongs to the document already.
#include "imgpng.h"

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgquant.h"
#include "imgread.h"
#include "mlread.h"

namespace {

// Largest ratio of inflated to deflated bytes.
constexpr int64_t kDeflateRatio = 1032;

// State of one decode, shared by libpng's callbacks and the handlers. It lives on the stack of
// png_process_buffer, so the libpng structures that point to it must be destroyed before that
// function returns.
struct PngJob {
  GE* ge;
  CvtState* cvt;
  png_structp png;
  png_infop info;
  // Non-zero marks a colour map index as transparent. loadEntry passes the flag into the map and
  // doHandle8DeepImage builds the mask from it, so it has to be filled before either step.
  uint8_t trans[256];
};

// libpng requires that an error handler does not return; the jump lands in pngDecode, which
// reports kImgUnreadable.
[[noreturn]] void silentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void silentWarning(png_structp, png_const_charp) {}

// Serves libpng from the context's memory stream. A request for more than is left raises an error
// instead of a short read, so cut data ends the decode through the jump.
void png_read_data(png_structp png, png_bytep out, size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  CvtState* cvt = job->cvt;
  if (int64_t(n) > imgMemoryLeft(cvt)) png_error(png, "truncated");
  std::memcpy(out, cvt->inPos, n);
  cvt->inPos += n;
}

// The handlers call this last, because png_read_update_info fixes the transformations requested so
// far and the row layout that follows from them. An interlaced picture takes several passes over
// the same rows: libpng adds each pass's pixels to those already there, so the rows must not be
// cleared in between.
void readRows(PngJob* job, ImageData* im) {
  const int passes = png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);
  for (int p = 0; p < passes; p++)
    for (int y = 0; y < im->height; y++) png_read_row(job->png, im->pixels + size_t(y) * size_t(im->rowBytes), nullptr);
}

// Replaces the file's bit depth, which pngDecode put in imgDepth, with the depth of the picture
// being made. Null when no thing could be made.
ImageData* makeImage(PngJob* job, int depth) {
  job->cvt->imgDepth = depth;
  thing* t = CvtImageThing(job->ge, job->cvt, depth, 0, 0);
  return t ? static_cast<ImageData*>(t->data) : nullptr;
}

void loadEntry(PngJob* job, int map, int index, int r, int g, int b) {
  char name[32];
  std::snprintf(name, sizeof name, "Color%d", index);
  LoadRGBCmapEntry(job->ge, job->cvt, map, 0, r, g, b, job->trans[index], name);
}

// RGB and RGB with alpha: composited onto black, 8 bits a sample. The blend is made
// on the samples as stored: a gamma the file states would make libpng blend in
// linear light, which lightens every half-transparent pixel.
int doHandleRGBImage(PngJob* job) {
  png_set_strip_16(job->png);
  png_set_gamma(job->png, 1.0, 1.0);
  png_color_16 black{};
  // Blending also removes the alpha channel, which leaves three bytes a pixel as the 24-bit rows
  // need; four would run past the row.
  png_set_background(job->png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  ImageData* im = makeImage(job, 24);
  if (!im) return kImgNoMemory;
  readRows(job, im);
  return 0;
}

// Palette pictures and greyscale of 1 to 16 bits a sample, one byte a pixel.
int doHandle8DeepImage(PngJob* job, int colourType, int bitDepth) {
  png_structp png = job->png;
  // Packing spreads small samples to one byte each without scaling them: a 4-bit sample stays 0 to
  // 15, and the colour map supplies the real grey.
  if (bitDepth < 8) png_set_packing(png);
  if (bitDepth == 16) png_set_strip_16(png);
  // Grey with alpha would otherwise give two bytes a pixel, twice what the 8-bit row holds.
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_strip_alpha(png);
  ImageData* im = makeImage(job, 8);
  if (!im) return kImgNoMemory;
  std::memset(job->trans, 0, sizeof job->trans);
  png_bytep alpha = nullptr;
  int transCount = 0;
  png_color_16p transColour = nullptr;
  const bool hasTrns = png_get_tRNS(png, job->info, &alpha, &transCount, &transColour) != 0;
  int entries = 0;
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (colourType == PNG_COLOR_TYPE_GRAY && hasTrns && transColour) {
      // The transparent grey is given at the file's depth, while the pixels have been cut to their
      // high byte. A 16-bit key of 0x1234 therefore becomes index 0x12.
      const int grey = bitDepth == 16 ? transColour->gray >> 8 : transColour->gray;
      if (grey >= 0 && grey < 256) job->trans[grey] = 1;
    }
    const int levels = bitDepth < 8 ? 1 << bitDepth : 256;
    for (int i = 0; i < 256; i++) {
      // Stretches the few levels over 0 to 255: with 2 bits, levels is 4 and the indices 0 to 3
      // give 0, 85, 170 and 255. Indices past the levels just get their own value.
      const int v = i < levels && bitDepth < 8 ? i * 255 / (levels - 1) : i;
      loadEntry(job, im->cmapNumber, i, v, v, v);
    }
    entries = 256;
  } else {
    png_colorp palette = nullptr;
    int n = 0;
    png_get_PLTE(png, job->info, &palette, &n);
    // Only a fully transparent entry counts: alpha 0 sets the flag, alpha 128 leaves the entry
    // opaque.
    if (hasTrns && alpha)
      for (int i = 0; i < transCount && i < 256; i++) job->trans[i] = alpha[i] == 0;
    for (int i = 0; i < n && i < 256; i++) loadEntry(job, im->cmapNumber, i, palette[i].red, palette[i].green, palette[i].blue);
    // Pixels that index past the palette fail the test against entries below and stay masked out.
    entries = n;
  }
  readRows(job, im);
  std::memset(im->mask, 0, size_t(im->maskRowBytes) * size_t(im->height));
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) {
      const int e = im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)];
      // A set mask bit means the pixel shows, and the leftmost pixel is the top bit: x = 10 sets
      // 0x20 in byte 1 of the row.
      if (e < entries && !job->trans[e]) im->mask[size_t(y) * size_t(im->maskRowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
  return 0;
}

// Greyscale of one bit a sample: set bits are black.
int doHandle1DeepImage(PngJob* job) {
  // PNG stores white as 1 in one-bit grey, so the bits are flipped to match the black foreground
  // set below.
  png_set_invert_mono(job->png);
  ImageData* im = makeImage(job, 1);
  if (!im) return kImgNoMemory;
  thing* t = job->cvt->curPart;
  t->attr.w[TA_FILL_FG] = NoDupLoadCmapEntry(job->ge, job->cvt, 0, 0, 0, 0, 255, 0, "Black");
  readRows(job, im);
  return 0;
}

// The jump target must be set before the first read. Errors return with the libpng structures
// still alive, for png_process_buffer to destroy.
int pngDecode(PngJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return kImgUnreadable;
  png_read_info(job->png, job->info);
  const int width = int(png_get_image_width(job->png, job->info));
  const int height = int(png_get_image_height(job->png, job->info));
  const int bitDepth = png_get_bit_depth(job->png, job->info);
  const int colourType = png_get_color_type(job->png, job->info);
  // The picture must fit the limit, and its samples the inflated input.
  const int64_t rawRow = (int64_t(width) * png_get_channels(job->png, job->info) * bitDepth + 7) / 8 + 1;
  // The size limit is tested as 24-bit whatever the file's depth. The second test counts a filter
  // byte for each row: 10 RGB pixels of 8 bits make 30 + 1 bytes. The 1024 is slack for small
  // inputs.
  if (width <= 0 || height <= 0 || !imgSizeFits(imgRowBytes(24, width) * height, kImgMaxBytes) ||
      rawRow * height > kDeflateRatio * (imgMemoryLeft(job->cvt) + 1024))
    return kImgUnreadable;
  CvtState* cvt = job->cvt;
  cvt->imgWidth = width;
  cvt->imgHeight = height;
  cvt->imgDepth = bitDepth;
  int result;
  if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA)
    result = doHandleRGBImage(job);
  else if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth != 1)
    result = doHandle8DeepImage(job, colourType, bitDepth);
  else
    result = doHandle1DeepImage(job);
  if (result) return result;
  // Reads the chunks after the pixels, so data cut there still fails, although the picture has
  // been made by then.
  png_read_end(job->png, nullptr);
  return 0;
}

}  // namespace

int png_process_buffer(GE* ge, CvtState* cvt, const uint8_t* data, int length) {
  if (!data || length < 8 || png_sig_cmp(data, 0, 8) != 0) return kImgUnreadable;
  cvtInitInputStream(ge, cvt, reinterpret_cast<const char*>(data));
  cvt->inSize = length;
  PngJob job{ge, cvt, nullptr, nullptr, {}};
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, silentError, silentWarning);
  if (!job.png) return kImgNoMemory;
  job.info = png_create_info_struct(job.png);
  if (!job.info) {
    png_destroy_read_struct(&job.png, nullptr, nullptr);
    return kImgNoMemory;
  }
  png_set_read_fn(job.png, &job, png_read_data);
  const int result = pngDecode(&job);
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  return result;
}

// Loads the whole file into a block and closes it before decoding, so the decoder works from
// memory only. The name is cleared in the context during the decode and put back afterwards.
int pngRead(GE* ge, CvtState* cvt) {
  FILE* f = cvt->fileName && *cvt->fileName ? cvtGetFP(ge, cvt->fileName, "r") : nullptr;
  if (!f) return kImgNoInput;
  cvt->file = f;
  // Closes the file and clears the context's pointer on each way out once the file is open,
  // passing the result through.
  auto done = [&](int result) {
    std::fclose(f);
    cvt->file = nullptr;
    return result;
  };
  struct stat info;
  if (stat(cvt->fileName, &info) != 0 || info.st_size <= 0 || info.st_size > kImgMaxBytes) return done(kImgUnreadable);
  const size_t size = size_t(info.st_size);
  auto* block = static_cast<uint8_t*>(gloc(ge, size));
  if (!block) return done(kImgNoMemory);
  if (std::fread(block, 1, size, f) != size) {
    gfree(ge, block);
    return done(kImgUnreadable);
  }
  done(0);
  char* name = cvt->fileName;
  cvt->fileName = nullptr;
  const int result = png_process_buffer(ge, cvt, block, int(size));
  cvt->fileName = name;
  gfree(ge, block);
  return result;
}

int pngReadFromBuffer(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place) {
  char* name = cvt->fileName;
  cvt->fileName = nullptr;
  thing* before = cvt->curPart;
  int result = png_process_buffer(ge, cvt, data, length);
  cvt->fileName = name;
  thing* t = cvt->curPart;
  // An unchanged current part means that no new picture was made, so there is nothing to reduce or
  // place.
  if (result || t == before || !t || t->kind != IMAGE) return result;
  if (static_cast<ImageData*>(t->data)->depth == 24 && image_24_to_8(ge, cvt, t, 0)) return kImgNoMemory;
  if (place) imgPlacePicture(ge, cvt, t);
  return 0;
}

int pngReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place) {
  return pngReadFromBuffer(ge, cvt, data, length, place);
}

namespace {

// A cleared block of capacity bytes that run fills (zlib's uncompress or
// compress); *size becomes the length run leaves, also on failure.
template <typename F>
uint8_t* zlibBlock(GE* ge, size_t capacity, size_t* size, F run) {
  // At least one byte is requested, even for zero capacity. On success the block passes to the
  // caller.
  auto* out = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(capacity, 1)));
  if (!out) return nullptr;
  std::memset(out, 0, capacity);
  uLongf length = uLongf(capacity);
  const int rc = run(out, &length);
  *size = length;
  if (rc != Z_OK) {
    gfree(ge, out);
    return nullptr;
  }
  return out;
}

}  // namespace

// On entry *size is the expected inflated length, refused when deflate could not reach it from
// length bytes. The block is four times that: with 1000 expected, data inflating to 3500 still
// succeeds and sets *size to 3500.
uint8_t* do_zlib_uncompress(GE* ge, const uint8_t* data, size_t length, size_t* size) {
  if (!data || *size > (size_t(256) << 20) || *size > size_t(kDeflateRatio) * length) return nullptr;
  return zlibBlock(ge, 4 * *size, size,
                   [&](uint8_t* out, uLongf* n) { return uncompress(out, n, data, uLong(length)); });
}

// Here *size is the room for the output on entry; when the compressed data do not fit, the result
// is null.
uint8_t* do_zlib_compress(GE* ge, const uint8_t* data, size_t length, size_t* size) {
  if (!data) return nullptr;
  return zlibBlock(ge, *size, size, [&](uint8_t* out, uLongf* n) { return compress(out, n, data, uLong(length)); });
}
