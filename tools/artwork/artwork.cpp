// Draws all of Vorlyn 2's pictures with QPainter, so nothing shipped comes from
// elsewhere. Only the system's DejaVu fonts are used for lettering.
//
//   artwork <resources-folder> [preview-folder]
//
// Every file is read back after writing and checked for its exact size, its
// alpha channel and a sane file size; any mismatch makes the run fail.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Counts every check that failed during the run; Fail adds one per failure and lets the run go on,
// so a single run reports all mismatches, and main turns any non-zero count into exit status 1.
int gFailures = 0;

void Fail(const QString& message) {
  std::fprintf(stderr, "artwork: FAIL %s\n", qPrintable(message));
  ++gFailures;
}

const QString kFamily = QStringLiteral("DejaVu Sans");

// Every piece of lettering comes from here: sized in pixels so glyphs match the fixed image sizes,
// with grey-scale antialiasing and no subpixel antialiasing, which would leave coloured fringes on
// the transparent images.
QFont Font(int pixelSize, QFont::Weight weight = QFont::Bold, bool condensed = false) {
  QFont font(kFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  if (condensed) font.setStretch(QFont::SemiCondensed);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return font;
}

// Premultiplied ARGB, filled fully transparent, so the Clear composition used by the icons and the
// logo mark leaves real holes in the alpha channel.
QImage Transparent(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Banners are painted over edge to edge, so they start from an opaque black RGB32 image with no
// alpha channel.
QImage Opaque(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Largest font (down to minPx) whose wrapped text fits the box.
QFont FitText(const QRectF& box, const QString& text, int maxPx, int minPx,
              QFont::Weight weight, int flags) {
  // Steps down one pixel at a time from maxPx and returns the first size whose word-wrapped
  // bounding box fits both the box's width and height; minPx itself is never measured and is
  // returned as the fallback even if the text still overflows at that size.
  for (int px = maxPx; px > minPx; --px) {
    QFont font = Font(px, weight);
    QFontMetricsF metrics(font);
    QRectF need = metrics.boundingRect(box, flags, text);
    if (need.width() <= box.width() && need.height() <= box.height()) return font;
  }
  return Font(minPx, weight);
}

// Text with a soft dark shadow so it reads on any part of a gradient.
void ShadowText(QPainter& p, const QRectF& box, int flags, const QString& text,
                const QColor& colour) {
  // The shadow is drawn first, 2 px lower and at alpha 70, and the text is drawn over it;
  // reversing the order would hide the text under its shadow.
  p.setPen(QColor(0, 0, 0, 70));
  p.drawText(box.translated(0, 2), flags, text);
  p.setPen(colour);
  p.drawText(box, flags, text);
}

// ---------------------------------------------------------------- logos

QImage BrantelLogo() {
  // The 65x17 canvas matches the size that main's Spec checks for this logo after writing it.
  QImage image = Transparent(65, 17);
  QPainter p(&image);
  Smooth(p);

  // Mark: a rounded tile with a diagonal cut, made from two overlapping blocks.
  const QRectF tile(0.5, 2.5, 12, 12);
  QPainterPath tilePath;
  tilePath.addRoundedRect(tile, 3, 3);
  p.fillPath(tilePath, Qt::white);
  // Clear mode erases whatever the pen covers whatever its colour, so the round-capped stroke cuts
  // a transparent diagonal through the white tile; SourceOver must be restored before the
  // wordmark, or the text would erase pixels too.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  QPainterPath notch;
  notch.moveTo(4.0, 11.5);
  notch.lineTo(9.5, 6.0);
  p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(notch);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);

  // Wordmark, as large as the remaining width allows.
  const QString word = QStringLiteral("Brantel");
  const qreal left = 15;
  QFont font = Font(13);
  // Tries 13 down to 9 px until the word fits the 50 px left of the mark (65 − 15); if even 9 px
  // is too wide, 9 px is kept anyway.
  for (int px = 13; px >= 9; --px) {
    font = Font(px);
    if (QFontMetricsF(font).horizontalAdvance(word) <= 65 - left) break;
  }
  p.setFont(font);
  p.setPen(Qt::white);
  QFontMetricsF metrics(font);
  // Centre the capital height on the tile.
  const qreal baseline = tile.center().y() + metrics.capHeight() / 2;
  p.drawText(QPointF(left, std::round(baseline)), word);
  return image;
}

QImage VorlynLogo() {
  QImage image = Transparent(98, 40);
  QPainter p(&image);
  Smooth(p);

  const QString word = QStringLiteral("Vorlyn");
  QFont font = Font(30);
  // Fits the word into 96 of the 98 px, leaving about a pixel each side; the negative letter
  // spacing is added afterwards, so the width measured below is a little narrower than the one
  // tested here.
  for (int px = 30; px >= 16; --px) {
    font = Font(px);
    if (QFontMetricsF(font).horizontalAdvance(word) <= 96) break;
  }
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(word);
  const qreal x = (98 - width) / 2;
  // Centre the glyphs' ink, cap top to the foot of the "y".
  const qreal ink = metrics.capHeight() + metrics.descent();
  // Example: cap height 21 and descent 7 give 28 px of ink, so the baseline is (40 − 28) / 2 + 21
  // = 27, centring cap top to descender foot in the 40 px height.
  const qreal baseline = std::round((40 - ink) / 2 + metrics.capHeight());
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QPointF(x, baseline), word);
  return image;
}

// ---------------------------------------------------------------- icons

constexpr qreal kStroke = 40;

// Moves the drawn shape to the middle of the canvas, so every icon sits the
// same way in its button whatever its outline.
QImage Centred(const QImage& image) {
  // Finds the bounding box of every pixel with non-zero alpha by scanning the whole image; a fully
  // transparent image has right < 0 and is returned unchanged.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return image;
  const QRect used(QPoint(left, top), QPoint(right, bottom));
  QImage out = Transparent(image.width(), image.height());
  QPainter p(&out);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // Integer halving puts an odd leftover pixel on the right or bottom; e.g. a 401 px wide shape on
  // 512 lands at x = 55. Source mode copies the pixels, alpha included, as they are.
  p.drawImage(QPoint((image.width() - used.width()) / 2, (image.height() - used.height()) / 2), image.copy(used));
  return out;
}

QPen IconPen() { return QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QImage CopyIcon() {
  QImage image = Transparent(512, 512);
  QPainter p(&image);
  Smooth(p);
  const QRectF back(60, 40, 250, 320);
  const QRectF front(202, 152, 250, 320);
  const qreal radius = 40;

  p.setPen(IconPen());
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(back, radius, radius);

  // Cut the back sheet away under the front one, leaving a clear gap.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  // Half the 40 px stroke plus 28 px, so 28 px stay clear between the back sheet's stroke and the
  // outer edge of the front sheet's stroke; growing the corner radius by the same gap keeps the
  // cut's corners concentric with the sheet's.
  const qreal gap = kStroke / 2 + 28;
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(front.adjusted(-gap, -gap, gap, gap), radius + gap, radius + gap);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);

  p.setPen(IconPen());
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(front, radius, radius);
  // Two text lines on the front sheet.
  p.drawLine(QPointF(front.left() + 70, front.top() + 120), QPointF(front.right() - 70, front.top() + 120));
  p.drawLine(QPointF(front.left() + 70, front.top() + 200), QPointF(front.right() - 70, front.top() + 200));
  // The painter must be ended before Centred reads the pixels back.
  p.end();
  return Centred(image);
}

QImage SaveIcon() {
  QImage image = Transparent(512, 512);
  QPainter p(&image);
  Smooth(p);
  p.setPen(IconPen());
  p.setBrush(Qt::NoBrush);

  // Disk body with the clipped top-right corner.
  const qreal l = 56, t = 56, r = 456, b = 456, cut = 96, rr = 36;
  QPainterPath body;
  body.moveTo(l + rr, t);
  body.lineTo(r - cut, t);
  body.lineTo(r, t + cut);
  body.lineTo(r, b - rr);
  body.quadTo(r, b, r - rr, b);
  body.lineTo(l + rr, b);
  body.quadTo(l, b, l, b - rr);
  body.lineTo(l, t + rr);
  body.quadTo(l, t, l + rr, t);
  body.closeSubpath();
  p.drawPath(body);

  // Shutter at the top and the label at the bottom.
  p.drawRoundedRect(QRectF(146, t, 190, 120), 8, 8);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  // The slot in the shutter is a filled shape, so it is drawn with the brush and no pen, and the
  // outline pen is restored afterwards.
  p.drawRoundedRect(QRectF(266, t + 26, 40, 70), 10, 10);
  p.setBrush(Qt::NoBrush);
  p.setPen(IconPen());
  p.drawRoundedRect(QRectF(136, 276, 240, b - 276), 18, 18);
  p.end();
  return Centred(image);
}

QImage BroomIcon() {
  QImage image = Transparent(512, 512);
  QPainter p(&image);
  Smooth(p);
  // Drawn upright about the centre, then leant over.
  // Shrunk a little so the leaning shape keeps clear of the edges; the pen
  // is widened to match so the stroke stays as heavy as the other icons'.
  constexpr qreal kScale = 0.84;
  // Translating to the centre, rotating 35°, scaling by 0.84 and translating back makes the
  // rotation and the shrink happen about the canvas centre (256, 256) rather than its corner.
  p.translate(256, 256);
  p.rotate(35);
  p.scale(kScale, kScale);
  p.translate(-256, -256);

  QPen pen = IconPen();
  // 40 / 0.84 ≈ 47.6 px before scaling, which comes out at the same 40 px on the canvas as the
  // other icons' strokes.
  pen.setWidthF(kStroke / kScale);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Handle.
  p.drawLine(QPointF(256, 8), QPointF(256, 214));
  // Binding band.
  p.drawRoundedRect(QRectF(190, 214, 132, 62), 14, 14);
  // Bristles: a flared skirt split down the middle.
  QPainterPath skirt;
  skirt.moveTo(196, 276);
  skirt.lineTo(130, 476);
  skirt.lineTo(382, 476);
  skirt.lineTo(316, 276);
  p.drawPath(skirt);
  p.drawLine(QPointF(256, 340), QPointF(256, 476));
  p.end();
  return Centred(image);
  return image;
}

// ---------------------------------------------------------------- banners

constexpr int kBannerW = 600;
// 600x150 is both the drawing size and the size Save checks for every banner.
constexpr int kBannerH = 150;

void BannerBackground(QPainter& p, const QColor& from, const QColor& to) {
  // The gradient runs corner to corner; the radial glow of radius 120 sits at (78, 75), behind the
  // artwork drawn at the left.
  QLinearGradient gradient(0, 0, kBannerW, kBannerH);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  p.fillRect(QRect(0, 0, kBannerW, kBannerH), gradient);
  // Soft light behind the artwork on the left.
  QRadialGradient glow(QPointF(78, 75), 120);
  glow.setColorAt(0, QColor(255, 255, 255, 46));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRect(0, 0, kBannerW, kBannerH), glow);
}

// Title and tag line in the text area right of the artwork, centred as a block.
void BannerText(QPainter& p, const QString& kicker, const QString& title, const QString& line) {
  // The text block lives in x 160–580, y 14–136; heights for the kicker (22) and the tag line (26)
  // are reserved only when those texts are non-empty.
  const QRectF area(160, 14, 420, 122);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const qreal kickerH = kicker.isEmpty() ? 0 : 22;
  const qreal lineH = line.isEmpty() ? 0 : 26;
  const QRectF room(area.left(), 0, area.width(), area.height() - kickerH - lineH);
  // The title may grow to 44 px without a kicker and only 26 px with one; with both kicker and
  // line, room is 122 − 22 − 26 = 74 px high. Room's top is 0 because only its size is used for
  // measuring.
  const QFont titleFont = FitText(room, title, kicker.isEmpty() ? 44 : 26, 16, QFont::Bold, flags);
  const qreal titleH = QFontMetricsF(titleFont).boundingRect(room, flags, title).height();
  // Centres kicker, title and line as one block: e.g. a 60 px title with kicker and line starts at
  // 14 + (122 − 22 − 60 − 26) / 2 = 21.
  qreal y = std::round(area.top() + (area.height() - kickerH - titleH - lineH) / 2);

  if (!kicker.isEmpty()) {
    QFont font = Font(12, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 190));
    p.drawText(QRectF(area.left(), y, area.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, kicker);
    y += kickerH;
  }
  p.setFont(titleFont);
  ShadowText(p, QRectF(area.left(), y, area.width(), titleH), flags, title, Qt::white);
  y += titleH;
  if (!line.isEmpty()) {
    const QRectF lineBox(area.left(), y + 2, area.width(), lineH);
    // The tag line is fitted separately, 17 down to 11 px, into its own 26 px box just below the
    // title.
    p.setFont(FitText(lineBox, line, 17, 11, QFont::Normal, flags));
    ShadowText(p, lineBox, flags, line, QColor(255, 255, 255, 225));
  }
}

// A small photo print with a landscape, used for the photo-app banner.
void PhotoPrint(QPainter& p, const QPointF& centre, qreal angle, const QColor& sky) {
  // save and restore keep each print's translation and rotation from leaking into the next print
  // or into the banner text.
  p.save();
  p.translate(centre);
  p.rotate(angle);
  const QRectF frame(-42, -34, 84, 68);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(frame.translated(2, 3), 6, 6);
  p.setBrush(QColor(250, 250, 247));
  p.drawRoundedRect(frame, 6, 6);
  // The picture is inset 6 px with a 14 px lower margin, leaving a wider white strip at the bottom
  // of the 84x68 print.
  const QRectF pic = frame.adjusted(6, 6, -6, -14);
  QLinearGradient skyFill(pic.topLeft(), pic.bottomLeft());
  skyFill.setColorAt(0, sky.lighter(130));
  skyFill.setColorAt(1, sky);
  p.setBrush(skyFill);
  p.drawRect(pic);
  p.setBrush(QColor(255, 214, 102));
  p.drawEllipse(QPointF(pic.right() - 16, pic.top() + 12), 6, 6);
  QPainterPath hills;
  hills.moveTo(pic.left(), pic.bottom());
  hills.lineTo(pic.left(), pic.bottom() - 10);
  hills.lineTo(pic.left() + 22, pic.top() + 16);
  hills.lineTo(pic.left() + 38, pic.bottom() - 16);
  hills.lineTo(pic.left() + 52, pic.top() + 24);
  hills.lineTo(pic.right(), pic.bottom() - 8);
  hills.lineTo(pic.right(), pic.bottom());
  hills.closeSubpath();
  p.setBrush(QColor(46, 125, 90));
  p.drawPath(hills);
  p.restore();
}

QImage FennowixBanner() {
  QImage image = Opaque(kBannerW, kBannerH);
  QPainter p(&image);
  Smooth(p);
  BannerBackground(p, QColor(18, 52, 86), QColor(28, 128, 140));
  // The three prints overlap; each later call paints over the earlier ones.
  PhotoPrint(p, QPointF(66, 64), -14, QColor(110, 160, 210));
  PhotoPrint(p, QPointF(92, 80), 6, QColor(236, 150, 110));
  PhotoPrint(p, QPointF(80, 96), -3, QColor(96, 176, 200));

  BannerText(p, QString(), QStringLiteral("Fennowix"), QStringLiteral("Tidy photo libraries in minutes"));

  // Call to action.
  const QRectF pill(460, 100, 118, 32);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 196, 61));
  // A corner radius of 16 on a 32 px high pill gives fully round ends.
  p.drawRoundedRect(pill, 16, 16);
  p.setFont(Font(14, QFont::Bold));
  p.setPen(QColor(30, 40, 50));
  p.drawText(pill, Qt::AlignCenter, QStringLiteral("Learn more"));
  return image;
}

// One tip banner and its JSON entry: file names both the written image and the filename and
// filepath keys, art paints the left-hand picture, and msToShow is written as a bare number.
struct Tip {
  QString file;
  QString title;
  QString line;
  QColor from, to;
  std::function<void(QPainter&)> art;
  QString url;
  QString description;
  int msToShow;
};

void TipPen(QPainter& p, qreal width = 7) {
  p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

// Music note dropping onto a list.
void DropArt(QPainter& p) {
  TipPen(p);
  // Three list rows, each a short bullet segment and a long line; the note and a downward arrow
  // are drawn above them.
  for (int i = 0; i < 3; ++i) {
    const qreal y = 92 + i * 16;
    p.drawLine(QPointF(34, y), QPointF(44, y));
    p.drawLine(QPointF(56, y), QPointF(124, y));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(72, 60), 11, 8.5);
  TipPen(p, 6);
  p.drawLine(QPointF(82, 58), QPointF(82, 20));
  p.drawLine(QPointF(82, 20), QPointF(100, 28));
  TipPen(p, 5);
  p.drawLine(QPointF(112, 36), QPointF(112, 66));
  p.drawLine(QPointF(104, 58), QPointF(112, 68));
  p.drawLine(QPointF(120, 58), QPointF(112, 68));
}

// A funnel catching some lines and letting others through.
void FilterArt(QPainter& p) {
  TipPen(p);
  QPainterPath funnel;
  funnel.moveTo(28, 36);
  funnel.lineTo(128, 36);
  funnel.lineTo(92, 80);
  funnel.lineTo(92, 118);
  funnel.lineTo(64, 104);
  funnel.lineTo(64, 80);
  funnel.closeSubpath();
  p.drawPath(funnel);
  TipPen(p, 6);
  p.drawLine(QPointF(44, 18), QPointF(68, 18));
  p.drawLine(QPointF(84, 18), QPointF(112, 18));
  // A stopped word, struck out.
  p.setPen(QPen(QColor(255, 120, 120), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(120, 96), QPointF(140, 116));
  p.drawLine(QPointF(140, 96), QPointF(120, 116));
}

// A text page with a copy mark.
void TextArt(QPainter& p) {
  TipPen(p);
  p.drawRoundedRect(QRectF(36, 22, 70, 92), 10, 10);
  TipPen(p, 5);
  for (int i = 0; i < 4; ++i) {
    const qreal y = 44 + i * 16;
    p.drawLine(QPointF(50, y), QPointF(i == 3 ? 76 : 92, y));
  }
  // A solid badge over the page's corner, the letters cut out of it.
  const QRectF badge(80, 70, 58, 58);
  p.setPen(QPen(QColor(0, 0, 0, 50), 10));
  p.setBrush(Qt::white);
  p.drawRoundedRect(badge, 12, 12);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(badge, 12, 12);
  p.setFont(Font(26, QFont::Bold));
  p.setPen(QColor(150, 70, 20));
  p.drawText(badge, Qt::AlignCenter, QStringLiteral("Aa"));
}

// Each entry's file becomes a PNG under default-ads and an entry of default.json, in this order.
std::vector<Tip> Tips() {
  return {
      {QStringLiteral("vorlyn-tips-1.png"), QStringLiteral("Drop audio files to build a playlist"),
       QStringLiteral("Drag your songs from any folder onto the list."), QColor(44, 30, 96), QColor(120, 60, 160),
       DropArt, QStringLiteral("https://www.example.com/vorlyn/help/playlists"),
       QStringLiteral("Vorlyn tip: drop audio files"), 8000},
      {QStringLiteral("vorlyn-tips-2.png"), QStringLiteral("Filters remove words or whole songs"),
       QStringLiteral("Open Edit Filters to choose what stays out."), QColor(16, 70, 52), QColor(40, 140, 96),
       FilterArt, QStringLiteral("https://www.example.com/vorlyn/help/filters"),
       QStringLiteral("Vorlyn tip: filters"), 8000},
      {QStringLiteral("vorlyn-tips-3.png"), QStringLiteral("Copy or save your playlist as plain text"),
       QStringLiteral("Pick a row format, then copy it in one click."), QColor(110, 44, 16), QColor(200, 110, 30),
       TextArt, QStringLiteral("https://www.example.com/vorlyn/help/export"),
       QStringLiteral("Vorlyn tip: copy and save"), 8000},
  };
}

QImage TipBanner(const Tip& tip) {
  QImage image = Opaque(kBannerW, kBannerH);
  QPainter p(&image);
  Smooth(p);
  BannerBackground(p, tip.from, tip.to);
  p.setFont(Font(14, QFont::Bold));
  tip.art(p);
  // A kicker is always given here, so tip titles are fitted from 26 px down, not 44.
  BannerText(p, QStringLiteral("VORLYN TIP"), tip.title, tip.line);
  return image;
}

QByteArray BannerSetJson(const std::vector<Tip>& tips) {
  // Written by hand so the keys keep a readable order.
  QByteArray out = "{\n  \"date\": 1,\n  \"ads\": [\n";
  for (size_t i = 0; i < tips.size(); ++i) {
    const Tip& t = tips[i];
    // Quotes and escapes a string as JSON by serialising it as a one-element compact array and
    // cutting off the brackets: ["a\"b"] becomes "a\"b".
    auto q = [](const QString& s) { return QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact).mid(1).chopped(1); };
    out += "    {\n";
    out += "      \"filename\": " + q(t.file) + ",\n";
    out += "      \"filepath\": " + q(QStringLiteral("https://ads.example.com/vorlyn/") + t.file) + ",\n";
    out += "      \"url\": " + q(t.url) + ",\n";
    out += "      \"description\": " + q(t.description) + ",\n";
    out += "      \"msToShow\": " + QByteArray::number(t.msToShow) + "\n";
    // A comma follows every entry but the last, since JSON allows no trailing comma.
    out += i + 1 < tips.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

// ---------------------------------------------------------------- output

struct Spec {
  // What Save checks after writing: the exact pixel size, whether an alpha channel must be absent
  // (opaque) or present, and a ceiling on the file size in bytes.
  int w, h;
  bool opaque;
  qint64 maxBytes;
};

void Save(const QImage& image, const QString& path, const Spec& spec) {
  // Opaque images go out as RGB888 so the PNG carries no alpha channel; others as plain
  // (non-premultiplied) ARGB32. The alpha check below relies on this choice.
  QImage out = spec.opaque ? image.convertToFormat(QImage::Format_RGB888)
                           : image.convertToFormat(QImage::Format_ARGB32);
  // No density hint: Qt would otherwise treat "@2x"-style metadata specially.
  out.setDotsPerMeterX(3780);
  // 3780 dots per metre is about 96 dots per inch (3780 / 39.37 ≈ 96).
  out.setDotsPerMeterY(3780);
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!out.save(path, "PNG", 0)) {  // 0: strongest compression
    Fail(path + ": cannot write");
    return;
  }
  QImage back(path);
  // Returning Fail's void result ends the checks here, since an unreadable file has nothing more
  // to check.
  if (back.isNull()) return Fail(path + ": cannot read back");
  if (back.width() != spec.w || back.height() != spec.h)
    Fail(QStringLiteral("%1: %2x%3, expected %4x%5").arg(path).arg(back.width()).arg(back.height()).arg(spec.w).arg(spec.h));
  // A mismatch is when alpha presence equals opaque: an opaque file that has alpha, or a
  // transparent one that lacks it.
  if (back.hasAlphaChannel() == spec.opaque)
    Fail(path + (spec.opaque ? ": has an alpha channel" : ": has no alpha channel"));
  const qint64 bytes = QFileInfo(path).size();
  if (bytes > spec.maxBytes) Fail(QStringLiteral("%1: %2 bytes, limit %3").arg(path).arg(bytes).arg(spec.maxBytes));
  // One report line per file: name, pixel size, bytes on disk.
  std::printf("%-40s %4dx%-4d %7lld bytes\n", qPrintable(QFileInfo(path).fileName()), back.width(), back.height(),
              static_cast<long long>(bytes));
}

// Icons and logos as the program shows them: on dark buttons and the window colour.
QImage PreviewSheet(const QImage& copy, const QImage& save, const QImage& broom, const QImage& brantel,
                    const QImage& vorlyn) {
  // Three 32 px buttons at x = 8, 48 and 88, each showing its 512 px icon scaled to 24 px; the
  // logos below are scaled to 20 px high (98x40 to exactly 49x20).
  QImage sheet(200, 60, QImage::Format_RGB32);
  sheet.fill(QColor(0x20, 0x20, 0x20));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage icons[] = {copy, save, broom};
  for (int i = 0; i < 3; ++i) {
    const QRect button(8 + i * 40, 4, 32, 32);
    p.fillRect(button, QColor(0x33, 0x33, 0x33));
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawRect(button.adjusted(0, 0, -1, -1));
    p.drawImage(QRect(button.left() + 4, button.top() + 4, 24, 24), icons[i]);
  }
  p.drawImage(QRect(8, 38, 49, 20), vorlyn);
  p.drawImage(QRect(120, 38, 76, 20), brantel);
  p.end();
  // Enlarged 4x to 800x240 with nearest-neighbour sampling, so single pixels of the small
  // renderings stay visible.
  return sheet.scaled(sheet.width() * 4, sheet.height() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs a GUI application object before fonts can be looked up and text painted.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: artwork <resources-folder> [preview-folder]\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  // Save creates these folders as needed, so the resources folder may start empty.
  const QString images = root + "/images/";
  const QString ads = root + "/default-ads/";

  // Each picture is drawn once and reused both for its file and for the preview sheet.
  const QImage brantel = BrantelLogo();
  const QImage vorlyn = VorlynLogo();
  const QImage copy = CopyIcon();
  const QImage save = SaveIcon();
  const QImage broom = BroomIcon();

  Save(brantel, images + "brantel_logo_65x17.png", {65, 17, false, 4 * 1024});
  Save(vorlyn, images + "vorlynlogowhite.png", {98, 40, false, 8 * 1024});
  Save(copy, images + "copy512.png", {512, 512, false, 40 * 1024});
  Save(save, images + "save512.png", {512, 512, false, 40 * 1024});
  Save(broom, images + "broom.png", {512, 512, false, 40 * 1024});
  Save(FennowixBanner(), images + "fennowixad.png", {kBannerW, kBannerH, true, 60 * 1024});

  const std::vector<Tip> tips = Tips();
  for (const Tip& tip : tips) Save(TipBanner(tip), ads + tip.file, {kBannerW, kBannerH, true, 60 * 1024});

  // The hand-written JSON is parsed back and checked field by field; a failed check is counted,
  // but the file is still written below.
  const QByteArray json = BannerSetJson(tips);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (doc.isNull() || !doc.isObject()) {
    Fail("default.json: " + error.errorString());
  } else {
    const QJsonObject set = doc.object();
    if (!set.value("date").isDouble() || set.value("date").toInt() != 1) Fail("default.json: date must be the integer 1");
    for (const QJsonValue& v : set.value("ads").toArray()) {
      const QJsonObject ad = v.toObject();
      for (const char* key : {"filename", "filepath", "url", "description"})
        if (!ad.value(key).isString()) Fail(QStringLiteral("default.json: ad without text \"%1\"").arg(key));
      if (!ad.value("msToShow").isDouble()) Fail("default.json: ad without msToShow");
      // This only passes because the tip banners were saved above, before the JSON is checked.
      if (!QFileInfo::exists(ads + ad.value("filename").toString()))
        Fail("default.json: missing image " + ad.value("filename").toString());
    }
  }
  QFile file(ads + "default.json");
  // A short write counts as a failure just like a failed open.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size())
    Fail("default.json: cannot write");
  file.close();
  std::printf("%-40s %17lld bytes\n", "default.json", static_cast<long long>(json.size()));

  // The preview sheet is written only when a second folder is given, and it is not part of the
  // counted checks.
  if (argc > 2) {
    const QString preview = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(preview);
    PreviewSheet(copy, save, broom, brantel, vorlyn).save(preview + "/small.png");
  }

  // Exit status 1 means at least one check failed; the count is printed first.
  if (gFailures) {
    std::fprintf(stderr, "artwork: %d check(s) failed\n", gFailures);
    return 1;
  }
  return 0;
}
