// Speed of fromkv4 on pictures: a generated Dedir document holding 200 embedded
// graphics documents and 50 raster images of 1000 x 1000 pixels (run-length rows
// in the 6-bit text packing), converted as a whole process, beside rasttopnm
// decoding the same 50 rasters from Sun raster files in the same run. Prints the
// best of three wall times and the raster decoding's pixels per second against
// rasttopnm's.
//
//   fromkv4pic_bench [program directory]
// (default the build's bin/).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "processtime.h"

namespace {

// The text that raster writes spells out WIDTH 1000 and HEIGHT 1000, so a change of kSide has to
// be made there as well.
constexpr int kSide = 1000, kRasters = 50, kGraphics = 200;
// Rounds up to whole bytes: (1000 + 7) / 8 is 125. The count is odd, which is why the Sun rows and
// the side files counted in main have 126 bytes a row.
constexpr int kRowBytes = (kSide + 7) / 8;

// Leaves the flow open, so that the insets written next fall inside it; kSection closes it.
const char* const kHead =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
    "<style \"Normal\" face:\"Times\" size:12 >\n<end_styles>\n<start_flow>\n";
const char* const kSection =
    "<section pageWidth:8500 pageHeight:11000 leftMargin:500 rightMargin:500>\n<end_flow>\n";
const char* const kTail = "<end_document>\n*END RIVAD\n";

// Row y of picture k: stripes of several widths, so that rows hold runs and literals.
std::vector<uint8_t> row(int k, int y) {
  // The leftmost pixel is the highest bit of a byte. In picture 1, row 0, the stripes are 4 pixels
  // wide and one in three is set, so the row begins F0 0F 00. The stripes shift by one place every
  // 7 rows, and the test on 97 scatters single pixels between them.
  std::vector<uint8_t> r(kRowBytes, 0);
  for (int x = 0; x < kSide; ++x)
    if (((x / (3 + k % 5)) + y / 7) % 3 == 0 || (x * y + k) % 97 == 0) r[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  return r;
}

// PackBits: runs of 3 to 128 equal bytes, literals of up to 128.
std::vector<uint8_t> pack(const std::vector<uint8_t>& r) {
  // A count byte of 129 to 254 announces a run and 0 to 127 a literal; 128 is never written. A row
  // of 125 equal bytes becomes two bytes, 257 - 125 = 132 and the value.
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < r.size()) {
    size_t run = 1;
    while (i + run < r.size() && run < 128 && r[i + run] == r[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(257 - run));
      out.push_back(r[i]);
      i += run;
      continue;
    }
    // The byte at i starts no run of three here, so the literal takes at least one byte: n - 1
    // cannot wrap and the outer loop always moves on.
    size_t start = i, n = 0;
    while (i < r.size() && n < 128) {
      // Stops before three equal bytes, which the next turn of the outer loop packs as a run; a
      // pair stays in the literal.
      if (i + 2 < r.size() && r[i] == r[i + 1] && r[i] == r[i + 2]) break;
      ++i;
      ++n;
    }
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), r.begin() + long(start), r.begin() + long(start + n));
  }
  return out;
}

// The 6-bit text of bytes, with the row's end mark.
std::string sixBit(const std::vector<uint8_t>& b) {
  // Six bits plus 48 give the characters from 48 to 111, so the end mark, character 46, cannot be
  // taken for data. The two bytes 132 and 0 become Q00 and then the mark.
  std::string s;
  size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    s += char(48 + (b[i] >> 2));
    s += char(48 + (((b[i] & 3) << 4) | (b[i + 1] >> 4)));
    s += char(48 + (((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)));
    s += char(48 + (b[i + 2] & 63));
  }
  // One byte left over gives two characters and two give three, with the unused low bits zero; no
  // padding characters are added.
  if (b.size() - i == 1) {
    s += char(48 + (b[i] >> 2));
    s += char(48 + ((b[i] & 3) << 4));
  } else if (b.size() - i == 2) {
    s += char(48 + (b[i] >> 2));
    s += char(48 + (((b[i] & 3) << 4) | (b[i + 1] >> 4)));
    s += char(48 + ((b[i + 1] & 15) << 2));
  }
  return s + ".";
}

// The name is how an inset finds its picture: writeDocument gives the object block further down
// the same name, and the two must agree.
std::string inset(const std::string& name) {
  return "<S_F docType:201 appType:2>\n<T \"local_inset \\\"" + name + "\\\"\">\n<FV>\n<picture \"" + name +
         "\" width:3000 height:2000>\n<E_F>\n<P \"Normal\">\n";
}

// Ten groups of three shapes. The offset 100 * j + k % 50 sets drawings apart, 307 for k = 7 and j
// = 3, and repeats after 50 drawings.
std::string drawing(int k) {
  std::string body = "*START GRAPHICS VERSION=420/320 ENCODING=7BIT\nPICTURE\n";
  for (int j = 0; j < 10; ++j) {
    std::string a = std::to_string(100 * j + k % 50);
    body += ".POL AT (" + a + "," + a + ")\n BACKFILL <1 0 5 " + std::to_string(100 * j) +
            " 0 0 0>\n PNTS (0,0)(900,0)(900,700)(0,700)(0,0)\n";
    body += ".ELL AT (" + a + ",0)\n START_ANGLE 0 END_ANGLE 900\n PNTS (0,0)(400,0)(400,300)(0,300)\n";
    body += ".TXT AT (" + a + ",50)\n .STR\n \"Label " + std::to_string(j) + "\"\n FONT 0 SIZE 120000\n";
  }
  return body + "END PICTURE\n*END GRAPHICS\n";
}

std::string raster(int k) {
  std::string body = "*START GRAPHICS VERSION=420/320 ENCODING=7BIT\nPICTURE\n.IMG AT (0,0)\n"
                     " T_PNTS (0,0)(5000,0)(5000,5000)(0,5000)(0,0)\n WIDTH 1000 HEIGHT 1000 DEPTH 1\n"
                     " COMPRESSION RUN\n DATA ";
  for (int y = 0; y < kSide; ++y) {
    // The packed rows are inverted, as the document writer keeps one-bit pictures.
    std::vector<uint8_t> r = row(k, y);
    for (uint8_t& b : r) b = uint8_t(~b);
    std::string s = sixBit(pack(r));
    // Lines are cut at 64 characters wherever that falls in a row, so only the end mark tells
    // where a row stops. Each row still starts on a line of its own.
    for (size_t i = 0; i < s.size(); i += 64) body += s.substr(i, 64) + "\n  ";
  }
  return body + "\nEND PICTURE\n*END GRAPHICS\n";
}

// The order matters: all insets go into the flow, kSection ends it, and the objects they name
// follow in the same order. Either count may be 0, which main uses for a document of rasters
// alone.
void writeDocument(const std::string& path, int graphics, int rasters) {
  std::ofstream out(path, std::ios::binary);
  out << kHead;
  const auto named = [](char kind, int k) {
    std::string name(1, kind);
    name += std::to_string(k);
    return name;
  };
  for (int k = 0; k < graphics; ++k) out << inset(named('g', k));
  for (int k = 0; k < rasters; ++k) out << inset(named('r', k));
  out << kSection;
  for (int k = 0; k < graphics; ++k)
    out << "<object \"g" << k << "\" docType:201 appType:2>\n<start_data Corvex>\n" << drawing(k) << "<end_data>\n";
  for (int k = 0; k < rasters; ++k)
    out << "<object \"r" << k << "\" docType:201 appType:2>\n<start_data Corvex>\n" << raster(k) << "<end_data>\n";
  out << kTail;
}

// Picture k as a Sun raster file (one bit, rows padded to 16 bits).
void writeSunRaster(const std::string& path, int k) {
  std::ofstream out(path, std::ios::binary);
  // 125 bytes become 126; an even row length would stay as it is.
  const int padded = kRowBytes + (kRowBytes & 1);
  // Eight words, most significant byte first, make a header of 32 bytes. The fifth is the length
  // of the padded rows, 126 * 1000 = 126000.
  for (uint32_t v : {0x59A66A95u, uint32_t(kSide), uint32_t(kSide), 1u, uint32_t(padded * kSide), 1u, 0u, 0u})
    for (int i = 3; i >= 0; --i) out.put(char(v >> (8 * i)));
  for (int y = 0; y < kSide; ++y) {
    // These rows are not inverted, unlike those in raster.
    std::vector<uint8_t> r = row(k, y);
    r.resize(size_t(padded), 0);
    out.write(reinterpret_cast<const char*>(r.data()), long(r.size()));
  }
}

}  // namespace

const char kUsage[] =
    "usage: fromkv4pic_bench [program directory]\n"
    "  Speed of fromkv4 on pictures: a generated Dedir document holding 200 embedded\n"
    "  graphics documents and 50 raster images of 1000 x 1000 pixels (run-length rows\n"
    "  in the 6-bit text packing), converted as a whole process, beside rasttopnm\n"
    "  decoding the same 50 rasters from Sun raster files in the same run.\n";

int main(int argc, char** argv) {
  const std::vector<std::string> args = BenchArguments(argc, argv, kUsage, 1);
  // Made absolute because the programs are run in the temporary directory, where a relative path
  // would no longer lead to them.
  std::string bin = std::filesystem::absolute(args.empty() ? KV_BIN_DIR : args[0]).string();
  // A writable array, since mkdtemp puts the directory's real name in place of the X characters.
  char tmpl[] = "/tmp/fromkv4picXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  writeDocument(dir + "/all.kw", kGraphics, kRasters);
  // Without the graphics documents, the time of this file can be set against rasttopnm's.
  writeDocument(dir + "/rasters.kw", 0, kRasters);
  std::string loop = "for k in";
  for (int k = 0; k < kRasters; ++k) {
    writeSunRaster(dir + "/p" + std::to_string(k) + ".ras", k);
    loop += " p" + std::to_string(k) + ".ras";
  }
  // Starts one rasttopnm for each raster, so its time includes 50 process starts. The first
  // failure ends the loop with status 1, which marks the whole run as failed.
  loop += "; do rasttopnm $k > out.pbm 2>/dev/null || exit 1; done";
  Timing all = run({bin + "/fromkv4", "all.kw", "all.vif", "0"}, dir);
  Timing rasters = run({bin + "/fromkv4", "rasters.kw", "rasters.vif", "0"}, dir);
  Timing peer = run({"sh", "-c", loop}, dir);
  // Each raster left its side file of the full size.
  int sides = 0;
  // Side files are numbered from 1, the pictures from 0. A full one has 32 + 126 * 1000 = 126032
  // bytes, and any other size is not counted.
  for (int k = 1; k <= kRasters; ++k) {
    std::string side = dir + "/vdimage." + std::to_string(k);
    if (std::filesystem::exists(side) && std::filesystem::file_size(side) == 32u + (kRowBytes + 1u) * kSide) ++sides;
  }
  double pixels = double(kRasters) * kSide * kSide;
  double mb = double(std::filesystem::file_size(dir + "/all.kw")) / 1e6;
  // A failed run is marked in its printed line and does not change the exit status.
  std::printf("fromkv4, %d graphics and %d rasters of %dx%d (%.1f MB): %.3f s%s\n", kGraphics, kRasters, kSide, kSide,
              mb, all.seconds, all.status ? " (failed)" : "");
  std::printf("fromkv4, the %d rasters alone: %.3f s, %.1f Mpixels/s, %d full side files%s\n", kRasters,
              rasters.seconds, pixels / rasters.seconds / 1e6, sides, rasters.status ? " (failed)" : "");
  std::printf("rasttopnm, the same %d rasters: %.3f s, %.1f Mpixels/s%s\n", kRasters, peer.seconds,
              pixels / peer.seconds / 1e6, peer.status ? " (failed)" : "");
  // Both sides decode the same pixels, so the ratio of speeds is the inverse ratio of times: 1 s
  // for rasttopnm and 2 s for fromkv4 give 0.50.
  std::printf("fromkv4 / rasttopnm pixels per second: %.2f (at least 0.25 wanted)\n", peer.seconds / rasters.seconds);
  std::filesystem::remove_all(dir);
  return 0;
}
