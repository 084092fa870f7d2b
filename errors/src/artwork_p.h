#pragma once
// The error dialog's two pictures, drawn in code: a quiet background for the
// whole dialog and the warning icon near its top.

#include <QColor>
#include <QPixmap>
#include <QSize>

namespace romaneio::errors {

// The navy of the dialogs' texts and captions.
inline const QColor kNavy(0x00, 0x00, 0x80);

QPixmap errorBackground(const QSize &size, qreal devicePixelRatio);
QPixmap errorIcon(int side, qreal devicePixelRatio);

} // namespace romaneio::errors

namespace romaneio::errors {
// A small printer for the toolbar's print button.
QPixmap printerGlyph(int side, qreal devicePixelRatio);
} // namespace romaneio::errors
