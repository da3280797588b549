// The JPEG reader and writer over libjpeg (API 62). The library's error exit jumps
// back into jpegDecode or jpegEncode; those frames and everything the library calls
// back hold plain data only, and what the decoder makes (the IMAGE thing and its
// colour map) belongs to the document already. Memory input and output use the
// library's memory source and destination.
#include "imgjpeg.h"

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgquant.h"
#include "imgread.h"

namespace {

// A JPEG of n bytes holds at most this many pixels a byte (two bits a block of 64).
constexpr int64_t kJpegPixelsPerByte = 1024;

struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  bool cut;  // the data ended before the picture's last row
};

[[noreturn]] void jpegi_error_exit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void silentOutput(j_common_ptr) {}
void silentEmit(j_common_ptr, int) {}
// The library pads a cut file's missing rows and goes on with a warning: the
// warning is what tells a cut file from a whole one.
void noteCut(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->cut = true;
}

jpeg_error_mgr* silentErrors(JpegError* e) {
  jpeg_error_mgr* err = jpeg_std_error(&e->pub);
  err->error_exit = jpegi_error_exit;
  err->output_message = silentOutput;
  err->emit_message = silentEmit;
  return err;
}

struct JpegReadJob {
  GE* ge;
  CvtState* cvt;
  FILE* file;  // else the memory input
  const uint8_t* data;
  size_t length;
  int64_t available;  // bytes of input
  jpeg_decompress_struct cinfo;
  JpegError err;
};

void greyMap(GE* ge, CvtState* cvt, int map) {
  char name[32];
  for (int i = 0; i < 256; i++) {
    std::snprintf(name, sizeof name, "Color%d", i);
    LoadRGBCmapEntry(ge, cvt, map, 0, i, i, i, 0, name);
  }
}

void quantiserMap(GE* ge, CvtState* cvt, const jpeg_decompress_struct& c) {
  int rgb[3][256];
  const int n = std::min(c.actual_number_of_colors, 256);
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < n; i++) rgb[k][i] = c.colormap[k][i];
  CmapperfromRGB(ge, cvt, rgb[0], rgb[1], rgb[2], n, 0, 0);
}

// CMYK samples (inverted in files with an Adobe marker) to RGB.
void cmykRow(const JSAMPLE* in, uint8_t* out, int width, bool inverted) {
  for (int x = 0; x < width; x++, in += 4, out += 3) {
    const int k = inverted ? in[3] : 255 - in[3];
    for (int i = 0; i < 3; i++) out[i] = uint8_t((inverted ? in[i] : 255 - in[i]) * k / 255);
  }
}

int jpegDecode(JpegReadJob* j) {
  jpeg_decompress_struct& c = j->cinfo;
  c.err = silentErrors(&j->err);
  if (setjmp(j->err.jump)) {
    jpeg_destroy_decompress(&c);
    return kJpegLibraryError;
  }
  c.err->emit_message = noteCut;
  jpeg_create_decompress(&c);
  if (j->file)
    jpeg_stdio_src(&c, j->file);
  else
    jpeg_mem_src(&c, j->data, (unsigned long)j->length);
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&c);
    return kJpegNoHeader;
  }
  const bool grey = c.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  // Colour of every other kind comes out as quantised RGB, unless the reader is
  // asked for 24 bits.
  CvtState* cvt = j->cvt;
  const bool full = !grey && !cmyk && cvt->imgDepth == 24;
  c.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  c.quantize_colors = grey || cmyk || full ? FALSE : TRUE;
  jpeg_calc_output_dimensions(&c);
  const int64_t pixels = int64_t(c.output_width) * c.output_height;
  if (!imgSizeFits(3 * pixels, kImgMaxBytes) || pixels > kJpegPixelsPerByte * j->available) {
    jpeg_destroy_decompress(&c);
    return kJpegLibraryError;
  }
  cvt->imgHeight = int(c.output_height);
  cvt->imgWidth = int(c.output_width);
  cvt->imgDepth = cmyk || full ? 24 : 8;
  JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                          c.output_width * JDIMENSION(c.out_color_components), 1);
  thing* t = CvtMakeThing(j->ge, cvt, cvt->imgDepth);
  if (!t) {
    jpeg_destroy_decompress(&c);
    return kJpegLibraryError;
  }
  auto* im = static_cast<ImageData*>(t->data);
  jpeg_start_decompress(&c);
  while (c.output_scanline < c.output_height) {
    uint8_t* out = im->pixels + size_t(c.output_scanline) * size_t(im->rowBytes);
    if (full) {
      // Full-colour rows are decoded straight into the picture.
      JSAMPROW direct = out;
      jpeg_read_scanlines(&c, &direct, 1);
      continue;
    }
    jpeg_read_scanlines(&c, row, 1);
    if (cmyk)
      cmykRow(row[0], out, int(c.output_width), c.saw_Adobe_marker);
    else
      std::memcpy(out, row[0], c.output_width);
  }
  if (grey)
    greyMap(j->ge, cvt, im->cmapNumber);
  else if (!cmyk && !full)
    quantiserMap(j->ge, cvt, c);
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return j->err.cut ? kJpegCut : 0;
}

int jpegReadWith(GE* ge, CvtState* cvt, FILE* file, const uint8_t* data, size_t length) {
  auto* job = static_cast<JpegReadJob*>(std::calloc(1, sizeof(JpegReadJob)));
  if (!job) return kJpegLibraryError;
  job->ge = ge;
  job->cvt = cvt;
  job->file = file;
  job->data = data;
  job->length = length;
  job->available = file ? imgFileLeft(file) : int64_t(length);
  const int result = jpegDecode(job);
  std::free(job);
  return result;
}

struct JpegWriteJob {
  const uint8_t* pixels;  // R, G, B rows of 3 x width bytes
  int width, height, quality;
  FILE* file;  // else the memory destination
  unsigned char* memory;
  unsigned long memorySize;
  jpeg_compress_struct cinfo;
  JpegError err;
};

int jpegEncode(JpegWriteJob* j) {
  jpeg_compress_struct& c = j->cinfo;
  c.err = silentErrors(&j->err);
  if (setjmp(j->err.jump)) {
    // The memory destination's block may have moved inside the library: it is left.
    j->memory = nullptr;
    jpeg_destroy_compress(&c);
    return kJpegLibraryError;
  }
  jpeg_create_compress(&c);
  if (j->file)
    jpeg_stdio_dest(&c, j->file);
  else
    jpeg_mem_dest(&c, &j->memory, &j->memorySize);
  c.image_width = JDIMENSION(j->width);
  c.image_height = JDIMENSION(j->height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, j->quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(j->pixels + size_t(c.next_scanline) * 3 * size_t(j->width));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return 0;
}

// Encodes a picture, 24-bit or a 24-bit copy of it, to a file or to memory.
int jpegEncodePicture(GE* ge, CvtState* cvt, thing* t, int quality, FILE* file, unsigned char** memory,
                      unsigned long* memorySize) {
  if (!t || t->kind != IMAGE || !t->data) return kJpegLibraryError;
  thing* copy = static_cast<ImageData*>(t->data)->depth == 24 ? nullptr : cvtTo24BitColor(ge, cvt, t);
  const auto* im = static_cast<const ImageData*>((copy ? copy : t)->data);
  int result = kJpegLibraryError;
  auto* job = static_cast<JpegWriteJob*>(std::calloc(1, sizeof(JpegWriteJob)));
  if (job && im->depth == 24 && im->width > 0 && im->height > 0) {
    cvt->imgWidth = im->width;
    cvt->imgHeight = im->height;
    job->pixels = im->pixels;
    job->width = im->width;
    job->height = im->height;
    job->quality = quality;
    job->file = file;
    result = jpegEncode(job);
    if (memory) {
      *memory = job->memory;
      *memorySize = job->memorySize;
    }
  }
  std::free(job);
  if (copy) disposeThing(ge, copy, 1);
  return result;
}

}  // namespace

int jpegReadFromFile(GE* ge, CvtState* cvt, FILE* file) {
  return file ? jpegReadWith(ge, cvt, file, nullptr, 0) : kJpegNoFile;
}

int jpegRead(GE* ge, CvtState* cvt) {
  cvt->file = cvt->fileName && *cvt->fileName ? cvtGetFP(ge, cvt->fileName, "r") : nullptr;
  if (!cvt->file) return kJpegNoFile;
  const int result = jpegReadFromFile(ge, cvt, cvt->file);
  cvtCloseFile(ge, cvt);
  return result;
}

int jpegReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int place) {
  if (!data || length <= 0) return kJpegLibraryError;
  thing* before = cvt->curPart;
  // An embedded picture cut short keeps the rows it has, as the documents it came
  // in always showed it; its colour is quantised by the library.
  cvt->imgDepth = 8;
  int result = jpegReadWith(ge, cvt, nullptr, data, size_t(length));
  if (result == kJpegCut) result = 0;
  thing* t = cvt->curPart;
  if (result || t == before || !t) return result;
  if (static_cast<ImageData*>(t->data)->depth == 24 && image_24_to_8(ge, cvt, t, 0)) return kJpegLibraryError;
  if (place) imgPlacePicture(ge, cvt, t);
  return 0;
}

int jpeg_write(GE* ge, CvtState* cvt, thing* t, int quality, const char* path) {
  FILE* f = path ? cvtGetFP(ge, path, "w+") : nullptr;
  if (!f) return kJpegLibraryError;
  cvt->file = f;
  return jpegEncodePicture(ge, cvt, t, quality, f, nullptr, nullptr);
}

int jpegWrite(GE* ge, CvtState* cvt, int quality) {
  if (!ge->paintList || !ge->paintList->data) return kJpegLibraryError;
  const auto* list = static_cast<const GroupData*>(ge->paintList->data);
  if (list->count < 1) return kJpegLibraryError;
  thing* t = list->members[list->count - 1];
  cvt->curPart = t;
  return jpeg_write(ge, cvt, t, quality, cvt->fileName);
}

int jpegWriteToBuffer(GE* ge, CvtState* cvt, thing* t, uint8_t** data, int* length, int quality) {
  *data = nullptr;
  *length = 0;
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  const int result = jpegEncodePicture(ge, cvt, t, quality, nullptr, &memory, &size);
  if (result == 0 && memory && size <= (unsigned long)kImgMaxBytes) {
    if (auto* block = static_cast<uint8_t*>(gloc(ge, size))) {
      std::memcpy(block, memory, size);
      *data = block;
      *length = int(size);
    }
  }
  std::free(memory);
  return result;
}

int jpego_output(GE* ge, CvtState* cvt, const uint8_t* bytes, int n) {
  if (n <= 0) return 0;
  if (n > cvt->scratchSize) CvtBiggerBuffer(ge, cvt, (n - cvt->scratchSize + kCvtScratchBlock - 1) / kCvtScratchBlock);
  if (n > cvt->scratchSize) return 1;
  std::memcpy(cvt->scratch, bytes, size_t(n));
  return CvtBuffputs(ge, cvt, n);
}
