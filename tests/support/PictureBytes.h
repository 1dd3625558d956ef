// Picture files written byte for byte, as other programs write them: PNG, JPEG and GIF, with the
// parts that cost a decoder work without making pixels (text chunks, comments, frames, scans,
// deflate blocks). Needs no image library.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Core.h"

namespace Support {

// ---- PNG
// A chunk: length, type, data, CRC.
String PNGChunk(const char* type, const String& data);
// A zlib stream of the bytes in stored (uncompressed) deflate blocks, with `emptyBlocks` empty
// blocks in front.
String StoredZlib(const String& raw, int emptyBlocks = 0);
// A zlib stream of `count` copies of one byte, a few bytes for every kilobyte (a literal, then
// back-references of 258 bytes), after the given bytes.
String RepeatedZlib(const String& first, char byte, std::uint64_t count);
// A PNG: the header (width, height, bit depth, colour type, interlace), `before` the image data
// (one IDAT chunk holding zlib), `after` it, then IEND.
String PNG(std::uint32_t w, std::uint32_t h, int depth, int colourType, int interlace, const String& zlib,
           const String& before = "", const String& after = "");
// The rows of a w x h picture of one colour (&hRRGGBB), 8-bit RGB, each after a filter byte.
String SolidRows(int w, int h, Color color);
// A w x h PNG of one colour (&hRRGGBB), 8-bit RGB, stored deflate.
String SolidPNG(int w, int h, Color color);
// A black w x h PNG (grey, 1 bit per pixel) of a few bytes however many pixels it has.
String BlackPNG(std::uint32_t w, std::uint32_t h);

// ---- JPEG
// A segment: marker, length, payload.
String JPEGSegment(unsigned char marker, const String& payload);
// A grey w x h JPEG of one level, every block its DC value alone. `extra` goes right after the
// start of image. Progressive when scans > 0: a DC scan, then `scans` - 1 AC scans that hold no
// data (each a pass over all blocks all the same).
String GreyJPEG(int w, int h, unsigned char level, int scans = 0, const String& extra = "");

// ---- GIF
// A GIF of a w x h screen and a palette of four colours (&hRRGGBB). Each frame covers the screen
// with one palette index; the first frame's data is padded with clear codes to `firstDataBytes`
// bytes when that is more than it needs. `beforeFirst` goes in front of the first frame
// (extensions), and a graphic control extension with transparent index `transparent` when it is
// 0 to 3.
String GIF(int w, int h, const std::vector<Color>& palette, const std::vector<int>& frames, int firstDataBytes = 0,
           const String& beforeFirst = "", int transparent = -1);
// The bytes of a GIF extension: introducer, label, data in blocks of up to 255, terminator.
String GIFExtension(unsigned char label, const String& data);

}  // namespace Support
