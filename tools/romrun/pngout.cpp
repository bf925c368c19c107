/*
 * Encodes a frame of four-byte pixels as an 8-bit RGB PNG through libpng, and hashes pixel bytes
 * so that frames can be compared by number.
 */
#include "pngout.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool png_writeFrame(const char* path, const uint8_t* pixels, int width, int height, int blueOffset) {
  FILE* fp = std::fopen(path, "wb");
  if (!fp) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in the calls below ends in
  // this branch too.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    std::fprintf(stderr, "PNG encoding failed for %s\n", path);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; y++) {
    // Colours lie in memory as blue, green, red from blueOffset on. With an offset of 1, byte 0 of
    // each pixel is skipped.
    const uint8_t* src = pixels + static_cast<size_t>(y) * width * 4 + blueOffset;
    for (int x = 0; x < width; x++) {
      row[3 * x + 0] = src[4 * x + 2];
      row[3 * x + 1] = src[4 * x + 1];
      row[3 * x + 2] = src[4 * x + 0];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool ok = std::fclose(fp) == 0;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path);
  return ok;
}

uint64_t png_hash(const uint8_t* data, int size) {
  // This is 64-bit FNV-1a, and empty input returns this starting value.
  uint64_t h = 0xCBF29CE484222325ull;
  for (int i = 0; i < size; i++) h = (h ^ data[i]) * 0x100000001B3ull;
  return h;
}
