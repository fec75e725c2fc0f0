#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pedweb::qtui {

namespace {

// Drawn on a 64-unit square, scaled to the pixmap.
QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The order sheet with its folded corner.
    QPainterPath sheet;
    sheet.moveTo(16, 10);
    sheet.lineTo(38, 10);
    sheet.lineTo(48, 20);
    sheet.lineTo(48, 54);
    sheet.lineTo(16, 54);
    sheet.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(0xc9, 0xd8, 0xec));
    QPainterPath fold;
    fold.moveTo(38, 10);
    fold.lineTo(38, 20);
    fold.lineTo(48, 20);
    fold.closeSubpath();
    p.drawPath(fold);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    for (int line = 0; line < 3; ++line) p.drawRoundedRect(QRectF(21, 25 + line * 7, 20, 3), 1, 1);

    // The check: the order received.
    p.setBrush(QColor(0xf2, 0x8c, 0x1c));
    p.drawEllipse(QPointF(46, 46), 12, 12);
    QPen tick(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(40, 46), QPointF(44.5, 50.5), QPointF(52, 41.5)}));
    return pixmap;
}

}  // namespace

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace pedweb::qtui
