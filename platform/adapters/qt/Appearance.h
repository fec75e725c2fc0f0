#pragma once
// How the model's colour names and glyph names look on the desktop.
#include <QIcon>
#include <QPalette>
#include <string_view>

class QWidget;

namespace pedweb::qtui {

// Paints the widget's background with the model's colour: "info" is the
// pale tool-tip yellow, "btnface" the button face, "window" (or none) the
// style's own; any other name is taken as a colour name. role is
// QPalette::Base for controls with a text area (edits, grids) and
// QPalette::Window for containers.
void applyColor(QWidget& widget, std::string_view color, QPalette::ColorRole role);

// The icon of a toolbar glyph ("incluir", "confirmar", "pesquisar", ...):
// the icon theme's when it has one, else a drawn sign.
QIcon glyphIcon(std::string_view glyph);
// A record navigator's arrow, in colour (the style's own are grey and read
// as disabled): one step or to the end, backwards or forwards.
QIcon navigatorIcon(bool forward, bool toEnd);

// The screens' positions and sizes are pixels at the small dialog font they
// were drawn for (13 pixels high, 5 wide on average); laid out at the font
// in use they grow by these factors, so that no caption or text is cut.
// Never below 1: a smaller font keeps the declared pixels.
struct LayoutScale {
    double x = 1, y = 1;
    int w(int px) const { return static_cast<int>(px * x + 0.5); }
    int h(int px) const { return static_cast<int>(px * y + 0.5); }
};
LayoutScale layoutScale();

// A toolbar or navigator button that cannot be used is drawn faded, so it
// never looks like one that can (grey glyphs look alike either way).
void fadeWhenDisabled(QWidget& button, bool enabled);

// Text of the model (UTF-8) for Qt, and back.
inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace pedweb::qtui
