// Picture files written byte for byte, as other programs write them: PNG, JPEG and GIF, with the
// parts that cost a decoder work without making pixels (text chunks, comments, frames, scans,
// deflate blocks); and as real encoders write them (zlib's deflate, libjpeg, an LZW encoder).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Core.h"

namespace Support {

// ---- PNG
// A chunk: length, type, data, CRC.
String PNGChunk(const char* type, const String& data);
// A zlib stream of the bytes in stored (uncompressed) deflate blocks, with `emptyBlocks` empty
// stored blocks in front, and `emptyCodedBlocks` empty blocks that each carry codes of their own.
String StoredZlib(const String& raw, int emptyBlocks = 0, int emptyCodedBlocks = 0);
// A zlib stream of the bytes in one stored block for every `piece` of them, as a writer that
// stores each row as it comes.
String StoredZlibInPieces(const String& raw, size_t piece);
// The bytes as zlib's deflate writes them at the given level and memory level, flushed after every
// `piece` bytes when `flush` is not None (each flush ends a block, then writes an empty stored one).
enum class Flush { None, Sync, Full };
String Deflated(const String& raw, int level, int memLevel, Flush flush = Flush::None, size_t piece = 0);
// A zlib stream of `count` copies of one byte, a few bytes for every kilobyte (a literal, then
// back-references of 258 bytes), after the given bytes.
String RepeatedZlib(const String& first, char byte, std::uint64_t count);
// A PNG: the header (width, height, bit depth, colour type, interlace), `before` the image data
// (IDAT chunks holding zlib: one, or each of `idatBytes` but the last), `after` it, then IEND.
String PNG(std::uint32_t w, std::uint32_t h, int depth, int colourType, int interlace, const String& zlib,
           const String& before = "", const String& after = "", size_t idatBytes = 0);
// The rows of a w x h picture of `channels` samples a pixel at `depth` bits each (packed, highest
// bits first), each after a filter byte of 0; `interlaced`: those of each of the seven passes.
// `sample` gives each sample of each pixel.
String PackedRows(int w, int h, int depth, int channels, bool interlaced,
                  const std::function<unsigned(int x, int y, int channel)>& sample);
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

// A w x h JPEG written by libjpeg at the given quality, of a noisy picture (the same every time):
// YCbCr from RGB, or CMYK written as CMYK or as YCCK, both with an Adobe segment that tells which.
// With `restartRows`, a restart marker after every that many rows of blocks (MCUs).
enum class JpegColours { Rgb, Cmyk, Ycck };
String NoisyJPEG(int w, int h, int quality, JpegColours colours = JpegColours::Rgb, int restartRows = 0);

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
// A GIF of one w x h image as an LZW encoder writes it (codes growing from the palette's size up
// to 12 bits), of the given indices into the palette (&hRRGGBB, 2 to 256 colours); the palette
// global, or local to the image with no global one; GIF87a or GIF89a.
String IndexedGIF(int w, int h, const std::vector<Color>& palette, const std::vector<int>& indices, bool localTable,
                  bool gif87a);

}  // namespace Support
