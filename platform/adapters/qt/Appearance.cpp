#include "Appearance.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <array>

#include "ui/Control.h"

namespace pedweb::qtui {

namespace {

struct GlyphLook {
    std::string_view glyph;
    const char* themeIcon;
    const char* sign;  // drawn when the theme has no icon
    QRgb color;
};

constexpr std::array<GlyphLook, 13> kGlyphs{{
    {"incluir", "list-add", "+", 0xff2e7d32},
    {"alterar", "document-edit", "A", 0xff1565c0},
    {"excluir", "list-remove", "\u2212", 0xffc62828},
    {"procurar", "edit-find", "P", 0xff5d4037},
    {"pesquisar", "edit-find", "\u2026", 0xff5d4037},
    {"atualizar", "view-refresh", "\u21bb", 0xff00838f},
    {"confirmar", "emblem-ok", "\u2713", 0xff2e7d32},
    {"cancelar", "process-stop", "\u2717", 0xffc62828},
    {"imprimir", "document-print", "I", 0xff455a64},
    {"ajuda", "help-browser", "?", 0xff1565c0},
    {"fechar", "window-close", "\u00d7", 0xff37474f},
    {"cadauto", "system-run", "C", 0xff6a1b9a},
    {"", "", "", 0},
}};

QIcon drawnSign(const char* sign, QColor color) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(130), 1.5));
    p.setBrush(color.lighter(185));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 6, 6);
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(color);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8(sign));
    return QIcon(pm);
}

// A theme icon drawn in greys only: beside the faded look of a button that
// cannot be used, it reads as disabled too.
bool greyOnly(const QIcon& icon) {
    const QImage image = icon.pixmap(20).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.hsvSaturation() > 60) return false;
        }
    return true;
}

}  // namespace

void applyColor(QWidget& widget, std::string_view color, QPalette::ColorRole role) {
    QColor wanted;
    if (color == ui::colors::Info)
        wanted = QApplication::palette().color(QPalette::ToolTipBase);
    else if (color == ui::colors::BtnFace)
        wanted = QApplication::palette().color(QPalette::Button);
    else if (!color.empty() && color != ui::colors::Window)
        wanted = QColor(qs(color));
    if (!wanted.isValid()) {
        widget.setPalette(QPalette());
        widget.setAutoFillBackground(false);
        return;
    }
    QPalette pal = widget.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, role, wanted);
    widget.setPalette(pal);
    if (role == QPalette::Window) widget.setAutoFillBackground(true);
}

QIcon glyphIcon(std::string_view glyph) {
    for (const GlyphLook& g : kGlyphs) {
        if (g.glyph.empty() || g.glyph != glyph) continue;
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(g.themeIcon));
        if (!themed.isNull() && !greyOnly(themed)) return themed;
        return drawnSign(g.sign, QColor::fromRgba(g.color));
    }
    // A glyph without a look of its own: its first letter.
    std::string letter = glyph.empty() ? std::string("?") : std::string(1, glyph[0]);
    for (char& c : letter) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return drawnSign(letter.c_str(), QColor(0x45, 0x5a, 0x64));
}

QIcon navigatorIcon(bool forward, bool toEnd) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!forward) {  // drawn forwards, mirrored
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    const QColor color(0x15, 0x65, 0xc0);
    p.setPen(QPen(color.darker(130), 1.2));
    p.setBrush(color);
    const double tip = toEnd ? 22 : 25;
    const QPointF arrow[3] = {{tip - 14, 7}, {tip, 16}, {tip - 14, 25}};
    p.drawPolygon(arrow, 3);
    if (toEnd) p.drawRect(QRectF(24, 7, 3.5, 18));
    return QIcon(pm);
}

}  // namespace pedweb::qtui

namespace pedweb::qtui {

LayoutScale layoutScale() {
    constexpr double kDrawnHeight = 13.0, kDrawnCharWidth = 5.0;
    QFontMetricsF metrics(QApplication::font());
    LayoutScale scale;
    scale.x = std::max(1.0, metrics.averageCharWidth() / kDrawnCharWidth);
    scale.y = std::max(1.0, metrics.height() / kDrawnHeight);
    return scale;
}

}  // namespace pedweb::qtui

namespace pedweb::qtui {

void fadeWhenDisabled(QWidget& button, bool enabled) {
    if (enabled) {
        button.setGraphicsEffect(nullptr);
        return;
    }
    if (button.graphicsEffect()) return;
    auto* faded = new QGraphicsOpacityEffect(&button);  // owned by the button once set
    faded->setOpacity(0.3);
    button.setGraphicsEffect(faded);
}

}  // namespace pedweb::qtui
