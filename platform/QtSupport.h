// Internal to the platform layer: conversions between our types and Qt's.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include "Core.h"

inline QColor ToQColor(Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
inline Color FromQColor(const QColor& c) {
  return (static_cast<Color>(c.red()) << 16) | (static_cast<Color>(c.green()) << 8) | static_cast<Color>(c.blue());
}
inline QString Q(const String& s) { return QString::fromStdString(s); }
inline String S(const QString& s) { return s.toStdString(); }

struct FontStyle {
  bool bold = false, italic = false, underline = false;
};
// "System" is the application's default family; size is in pixels, 0 keeps the default size.
QFont MakeFont(const String& family, double size, FontStyle style = {});
