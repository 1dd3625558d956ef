#include "Graphics.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <set>
#include <unordered_map>

#include "Files.h"
#include "PictureFile.h"
#include "QtSupport.h"
#include "RegularFile.h"
#include "Seams.h"

QFont MakeFont(const String& family, double size, FontStyle style) {
  QFont f = QApplication::font();
  if (!family.empty() && family != "System") f.setFamily(QString::fromStdString(family));
  if (size > 0) f.setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
  f.setBold(style.bold);
  f.setItalic(style.italic);
  f.setUnderline(style.underline);
  return f;
}

struct Picture::Impl {
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<::Graphics> graphics;
  // A built-in picture is decoded when first drawn or read, not when opened: the window's
  // pictures are opened while it is built, and their decoding would hold up its first showing.
  QByteArray pending;  // the file's bytes, until then
  QSize pendingSize;

  QImage& Decoded() {
    if (!pending.isEmpty()) {
      QImage img = QImage::fromData(pending);
      pending.clear();
      image = img.isNull() ? QImage(pendingSize, QImage::Format_ARGB32_Premultiplied)
                           : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      if (img.isNull()) image.fill(Qt::transparent);
    }
    return image;
  }
};

Picture::Picture(int width, int height) : impl_(std::make_unique<Impl>()) {
  impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  impl_->image.fill(Qt::transparent);
}

Picture::Picture(const QImage& image) : impl_(std::make_unique<Impl>()) {
  impl_->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Picture::~Picture() {
  impl_->graphics.reset();
  if (impl_->painter) impl_->painter->end();
}

std::shared_ptr<Picture> Picture::OpenFromApp(const String& name) {
  String root = Seams::Current().resourcesRoot.empty() ? String(":") : Seams::Current().resourcesRoot;
  QFile file(QString::fromStdString(root + "/images/" + name + ".png"));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QByteArray bytes = file.readAll();
  // Only the header is read here.
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  if (!reader.canRead()) return nullptr;
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return nullptr;
  auto pic = std::make_shared<Picture>(1, 1);
  pic->impl_->image = QImage();
  pic->impl_->pending = std::move(bytes);
  pic->impl_->pendingSize = size;
  return pic;
}

namespace {

std::atomic<int64> filesDecoded{0}, bytesDecoded{0};

// The picture in a file's bytes, or nullptr when they hold none, one of a format not read, or one
// of more than MaxPixels.
std::shared_ptr<Picture> Decode(QByteArray& bytes) {
  const char* format = PictureFile::Prepare(bytes);
  if (!format) return nullptr;
  bytesDecoded += bytes.size();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  // The header tells the size; a picture too large is refused before any pixel is decoded. Where
  // no size is told, or a decoder allocates more than it told, Qt's allocation limit stops it.
  const QSize size = reader.size();
  if (size.isValid() && static_cast<int64>(size.width()) * size.height() > Picture::MaxPixels) return nullptr;
  ++filesDecoded;
  QImage img = reader.read();
  if (img.isNull() || static_cast<int64>(img.width()) * img.height() > Picture::MaxPixels) return nullptr;
  return std::make_shared<Picture>(img);
}

}  // namespace

std::shared_ptr<Picture> Picture::Open(const FolderItem& file) {
  // A pipe or device under a picture's name is no picture; reading it could wait for ever.
  QByteArray bytes;
  String why;
  int err = 0;
  if (!ReadRegularFile(file.NativePath(), bytes, why, err, MaxFileBytes)) return nullptr;
  return Decode(bytes);
}

int64 Picture::FilesDecoded() { return filesDecoded; }
int64 Picture::BytesDecoded() { return bytesDecoded; }

struct PictureFiles::Impl {
  // What tells one file from another under the same name: a download replaces the file by a new
  // one (another inode), an editor may rewrite it in place (other length or times).
  struct Identity {
    dev_t device;
    ino_t inode;
    off_t length;
    int64 modified, changed;  // nanoseconds
    bool operator==(const Identity&) const = default;
  };
  struct Kept {
    Identity identity;
    std::shared_ptr<Picture> picture;  // nullptr: the file holds no picture we show
    int64 bytes;
  };
  std::unordered_map<String, Kept> kept;
  int64 bytes = 0;
  std::optional<std::set<String>> only;  // unset: any file's picture may be kept

  void Forget(std::unordered_map<String, Kept>::iterator it) {
    bytes -= it->second.bytes;
    kept.erase(it);
  }
};

PictureFiles::PictureFiles() : impl_(std::make_unique<Impl>()) {}
PictureFiles::~PictureFiles() = default;

void PictureFiles::Forget(const FolderItem& file) {
  if (auto it = impl_->kept.find(file.NativePath()); it != impl_->kept.end()) impl_->Forget(it);
}

void PictureFiles::KeepOnly(std::set<String> paths) {
  for (auto it = impl_->kept.begin(); it != impl_->kept.end();) {
    auto next = std::next(it);
    if (paths.count(it->first) == 0) impl_->Forget(it);
    it = next;
  }
  impl_->only = std::move(paths);
}

std::shared_ptr<Picture> PictureFiles::Open(const FolderItem& file) {
  const String path = file.NativePath();
  auto it = impl_->kept.find(path);
  struct stat st {};
  // Looked at before the file is read: a file replaced in between is then seen as changed at the
  // next opening, never kept as the old one.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (it != impl_->kept.end()) impl_->Forget(it);
    return nullptr;
  }
  const Impl::Identity identity{st.st_dev, st.st_ino, st.st_size,
                                static_cast<int64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                static_cast<int64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  if (it != impl_->kept.end()) {
    if (it->second.identity == identity) return it->second.picture;
    impl_->Forget(it);
  }

  QByteArray bytes;
  String why;
  int err = 0;
  // A file that cannot be read now may be readable at the next opening: nothing is kept.
  if (!ReadRegularFile(path, bytes, why, err, Picture::MaxFileBytes)) return nullptr;
  std::shared_ptr<Picture> picture = Decode(bytes);
  // A file without a picture is kept too, so that it is not read again; it counts a little. One
  // that does not fit beside those kept is not kept (see the header).
  const int64 cost = 1024 + (picture ? static_cast<int64>(picture->Image().sizeInBytes()) : 0);
  if (impl_->bytes + cost <= MaxKeptBytes && (!impl_->only || impl_->only->count(path) != 0)) {
    impl_->kept[path] = {identity, picture, cost};
    impl_->bytes += cost;
  }
  return picture;
}

int Picture::Width() const { return impl_->pending.isEmpty() ? impl_->image.width() : impl_->pendingSize.width(); }
int Picture::Height() const { return impl_->pending.isEmpty() ? impl_->image.height() : impl_->pendingSize.height(); }

Color Picture::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return impl_->Decoded().pixel(x, y) & 0xFFFFFF;
}

Graphics& Picture::Graphics() {
  if (!impl_->graphics) {
    impl_->painter = std::make_unique<QPainter>(&impl_->Decoded());
    impl_->graphics = std::make_unique<::Graphics>(*impl_->painter, Width(), Height());
  }
  return *impl_->graphics;
}

QImage& Picture::Image() {
  if (impl_->painter) impl_->painter->end(), impl_->graphics.reset(), impl_->painter.reset();
  return impl_->Decoded();
}

Graphics::Graphics(QPainter& painter, double width, double height)
    : painter_(painter), width_(width), height_(height) {}

void Graphics::FillRect(double x, double y, double w, double h) {
  if (w <= 0 || h <= 0) return;
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.fillRect(QRectF(x, y, w, h), ToQColor(ForeColor));
  painter_.restore();
}

void Graphics::DrawRect(double x, double y, double w, double h) {
  double pw = std::max(1.0, PenWidth), ph = std::max(1.0, PenHeight);
  FillRect(x, y, w, std::min(ph, h));
  FillRect(x, y + h - std::min(ph, h), w, std::min(ph, h));
  FillRect(x, y, std::min(pw, w), h);
  FillRect(x + w - std::min(pw, w), y, std::min(pw, w), h);
}

void Graphics::FillOval(double x, double y, double w, double h) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(ForeColor));
  painter_.drawEllipse(QRectF(x, y, w, h));
  painter_.restore();
}

static QFont FontOf(const Graphics& g) { return MakeFont(g.TextFont, g.TextSize, {.bold = g.Bold, .italic = g.Italic, .underline = g.Underline}); }

void Graphics::DrawString(const String& text, double x, double y, double wrap, bool /*condense*/) {
  painter_.save();
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setFont(FontOf(*this));
  painter_.setPen(ToQColor(ForeColor));
  QString t = QString::fromStdString(text);
  if (wrap > 0) {
    QFontMetricsF fm(painter_.font());
    painter_.drawText(QRectF(x, y - fm.ascent(), wrap, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, t);
  } else {
    painter_.drawText(QPointF(x, y), t);
  }
  painter_.restore();
}

double Graphics::StringWidth(const String& text) {
  return QFontMetricsF(FontOf(*this)).horizontalAdvance(QString::fromStdString(text));
}

void Graphics::DrawPicture(const Picture& pic, double x, double y) {
  DrawPicture(pic, x, y, pic.Width(), pic.Height(), 0, 0, pic.Width(), pic.Height());
}

void Graphics::DrawPicture(const Picture& pic, double dx, double dy, double dw, double dh, double sx, double sy,
                           double sw, double sh) {
  painter_.save();
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter_.drawImage(QRectF(dx, dy, dw, dh), const_cast<Picture&>(pic).Image(), QRectF(sx, sy, sw, sh));
  painter_.restore();
}

void Graphics::DrawObject(const StringShape& shape, double x, double y) {
  QFont f = MakeFont(shape.TextFont, shape.TextSize, {.bold = shape.Bold});
  QFontMetricsF fm(f);
  QString t = QString::fromStdString(shape.Text);
  double px = x + shape.X, py = y + shape.Y;
  double w = fm.horizontalAdvance(t);
  if (shape.HorizontalAlignment == StringShape::Alignment::Center) px -= w / 2;
  if (shape.HorizontalAlignment == StringShape::Alignment::Right) px -= w;
  switch (shape.VerticalAlignment) {
    case StringShape::VAlignment::Top: py += fm.ascent(); break;
    case StringShape::VAlignment::Center: py += (fm.ascent() - fm.descent()) / 2; break;
    case StringShape::VAlignment::Bottom: py -= fm.descent(); break;
    case StringShape::VAlignment::Baseline: break;
  }
  painter_.save();
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setFont(f);
  painter_.setPen(ToQColor(shape.FillColor));
  painter_.drawText(QPointF(px, py), t);
  painter_.restore();
}
