// Internal to the platform layer: what of a picture file reaches Qt's decoders.
#pragma once
#include <QByteArray>

#include <algorithm>

#include "Core.h"

namespace PictureFile {

// Rewrites a file's bytes into what a decoder is given, and answers the decoder's format ("png",
// "jpeg" or "gif"); nullptr when the file is not shown. Only the formats of web banners are read,
// known by their first bytes. What costs work or memory but makes no pixel of the first picture
// is dropped (text, comments, colour profiles, further frames, data past the rows) or bounded:
//   PNG: only IHDR, PLTE and tRNS are kept; the rows are inflated here, no more than the header
//   says they hold, in at most MaxPngBlocks deflate blocks (MaxPngCodedBlocks of them with codes
//   of their own), and passed on uncompressed.
//   JPEG: comments and application segments are dropped, but for the first APP0 and APP14 (JFIF
//   and Adobe, which tell libjpeg the colours); a file of more than MaxJpegScans scans is refused.
//   GIF: the first image alone, with its transparency; refused when its data is longer than
//   MaxGifData(its pixels).
const char* Prepare(QByteArray& bytes);

// Each scan of a progressive JPEG is a pass over the whole picture, however few bytes it has.
// Encoders write ten or so.
constexpr int MaxJpegScans = 100;
// Every deflate block costs something to read, even one that makes nothing. zlib starts a new
// block every 16 K symbols (at its least memory, every 127), and writers that flush after each row
// write two a row: the row's block and an empty stored one. A stored block or one of the fixed
// codes costs some 20 ns: two for every row of every pass (`rows`) and one for every 64 bytes of
// rows are allowed, besides 64. One with codes of its own costs 1 to 4 us (zlib builds its
// tables): of those, one for every 256 bytes of rows, besides 64, and 4,096 at most (16 ms).
constexpr int64 MaxPngBlocks(int64 rowBytes, int64 rows) { return 64 + rowBytes / 64 + 2 * rows; }
constexpr int64 MaxPngCodedBlocks(int64 rowBytes) { return std::min<int64>(64 + rowBytes / 256, 4096); }
// libpng refuses a picture wider or taller than this (its default limits, which Qt keeps).
constexpr int64 MaxPngSide = 1000000;
// An LZW code makes at least one pixel and takes at most 12 bits: a frame's data is at most two
// bytes a pixel, besides a kilobyte for the clear codes.
constexpr int64 MaxGifData(int64 pixels) { return 2 * pixels + 1024; }

// Qt's limit on what one decoder may allocate holds for the whole process: set once, at start.
void LimitDecoders();

}  // namespace PictureFile
