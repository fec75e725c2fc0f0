#include "BusyOverlay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace pedweb::qtui {

namespace {

QString busyText(int kind) {
    // Kind 1 is shown around writes to the application server, 6 around reads.
    switch (kind) {
        case 1:
            return QStringLiteral("Gravando… aguarde");
        case 6:
            return QStringLiteral("Consultando… aguarde");
        default:
            return QStringLiteral("Processando… aguarde");
    }
}

}  // namespace

BusyOverlay::BusyOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("busyOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 18, 10);
    text_ = new QLabel(this);
    QFont f = text_->font();
    f.setBold(true);
    text_->setFont(f);
    row->addWidget(text_);
    hide();
}

void BusyOverlay::showBusy(int kind) {
    text_->setText(busyText(kind));
    if (!shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
    adjustSize();
    place();
    show();
    raise();
    repaint();  // now: the event loop will not run until the work is done
}

void BusyOverlay::hideBusy() {
    if (!shown_) return;
    shown_ = false;
    hide();
    QApplication::restoreOverrideCursor();
}

void BusyOverlay::place() {
    if (!parentWidget()) return;
    QRect area = parentWidget()->rect();
    move(area.center() - rect().center());
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
}

}  // namespace pedweb::qtui
