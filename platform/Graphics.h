// Drawing contexts and pictures. Coordinates are logical pixels; text sizes are pixel sizes.
#pragma once
#include <set>

#include "Core.h"

class FolderItem;
class QPainter;
class QImage;

class Picture {
 public:
  Picture(int width, int height);  // transparent
  ~Picture();
  // A picture the application carries as a resource (":/images/<name>.png"); nullptr when missing.
  static std::shared_ptr<Picture> OpenFromApp(const String& name);
  // A picture file; nullptr when the file is not a picture (not a regular file, longer than
  // MaxFileBytes, not a PNG, JPEG or GIF, or of more than MaxPixels pixels). Of a GIF, the first
  // image; the text, comments and colour profiles of a file are not read.
  static std::shared_ptr<Picture> Open(const FolderItem& file);
  // The longest picture file Open reads. A banner is a few hundred kilobytes; a huge file under
  // its name is not read into memory (and a download that passes it is not kept).
  static constexpr int64 MaxFileBytes = 64LL << 20;
  // The most pixels a picture file may have; its size is read from its header before anything is
  // decoded. 2400 x 600 is the banner strip (600 x 150) at four device pixels per point, more
  // than any screen shows of it; a file of 100 KB can claim 5600 x 5600, which decodes to 125 MB.
  static constexpr int64 MaxPixels = 2400LL * 600;
  // How many picture files have been decoded so far, and how many of their bytes reached the
  // decoders, for the testing support.
  static int64 FilesDecoded();
  static int64 BytesDecoded();

  int Width() const;
  int Height() const;
  Color PixelAt(int x, int y) const;  // &hRRGGBB, alpha ignored
  class Graphics& Graphics();         // draws into the picture

  QImage& Image();
  explicit Picture(const QImage& image);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Picture files decoded once and kept while each file stays the same (the same file, length and
// times), so that showing a picture again decodes nothing; a file replaced under its name is
// opened afresh. Opens as Picture::Open does. Keeps at most MaxKeptBytes of decoded pictures:
// enough for some ninety banners of the strip's size, or five of MaxPixels. A picture that does
// not fit beside those kept is not kept. The rotation shows its pictures in a cycle: letting go of
// the one shown longest ago would let go of the very one shown next, and a set larger than the
// room would be decoded whole at every turn; this way those that fit stay, the rest are decoded
// at their turn.
class PictureFiles {
 public:
  PictureFiles();
  ~PictureFiles();
  PictureFiles(const PictureFiles&) = delete;
  PictureFiles& operator=(const PictureFiles&) = delete;
  std::shared_ptr<Picture> Open(const FolderItem& file);
  // Lets go of the file's picture, as for a file that is gone: it would hold room for nothing.
  void Forget(const FolderItem& file);
  // From now on keeps the pictures of these files only, and lets go of the others: when a new set
  // of banners replaces the old one, the old set's pictures would hold the room while the new
  // set's were decoded at every turn. Other files still open, decoded at each opening.
  void KeepOnly(std::set<String> paths);
  static constexpr int64 MaxKeptBytes = 32LL << 20;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct StringShape {
  enum class Alignment { Left, Center, Right };
  enum class VAlignment { Baseline, Top, Center, Bottom };
  String Text;
  Color FillColor = 0x000000;
  String TextFont = "System";
  int TextUnit = 0;
  double TextSize = 0;
  bool Bold = false;
  Alignment HorizontalAlignment = Alignment::Left;
  VAlignment VerticalAlignment = VAlignment::Baseline;
  double X = 0, Y = 0;
};

class Graphics {
 public:
  enum { UnitDefault = 0, UnitPixel = 1, UnitPoint = 2 };
  // Draws with painter over an area of width x height whose origin is the painter's origin.
  Graphics(QPainter& painter, double width, double height);

  Color ForeColor = 0x000000;
  double PenWidth = 1, PenHeight = 1;
  String TextFont = "System";
  int TextUnit = UnitDefault;
  double TextSize = 0;  // 0 = the default size
  bool Bold = false, Italic = false, Underline = false;

  double Width() const { return width_; }
  double Height() const { return height_; }

  void FillRect(double x, double y, double w, double h);
  // The outline inside the rectangle, PenWidth wide at the sides and PenHeight at top and bottom.
  void DrawRect(double x, double y, double w, double h);
  void FillOval(double x, double y, double w, double h);
  // Draws text with its baseline at y; wrap 0 = one line.
  void DrawString(const String& text, double x, double y, double wrap = 0, bool condense = false);
  double StringWidth(const String& text);
  void DrawPicture(const Picture& pic, double x, double y);
  void DrawPicture(const Picture& pic, double dx, double dy, double dw, double dh, double sx, double sy,
                   double sw, double sh);
  void DrawObject(const StringShape& shape, double x, double y);

  QPainter& Painter() { return painter_; }

 private:
  QPainter& painter_;
  double width_, height_;
};
