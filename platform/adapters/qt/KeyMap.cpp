#include "KeyMap.h"

#include <QKeyEvent>

#include "ui/Keys.h"

namespace pedweb::qtui {

namespace {

std::optional<std::string> keyName(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return "Enter";
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return "Tab";
        case Qt::Key_Escape:
            return "Escape";
        case Qt::Key_Backspace:
            return "Backspace";
        case Qt::Key_Delete:
            return "Delete";
        case Qt::Key_Insert:
            return "Insert";
        case Qt::Key_Up:
            return "Up";
        case Qt::Key_Down:
            return "Down";
        case Qt::Key_Left:
            return "Left";
        case Qt::Key_Right:
            return "Right";
        case Qt::Key_Home:
            return "Home";
        case Qt::Key_End:
            return "End";
        case Qt::Key_PageUp:
            return "PageUp";
        case Qt::Key_PageDown:
            return "PageDown";
        case Qt::Key_Space:
            return "Space";
        default:
            break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "F" + std::to_string(key - Qt::Key_F1 + 1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return std::string(1, static_cast<char>(key));
    return std::nullopt;
}

bool printable(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

}  // namespace

KeyInput translateKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    KeyInput in;
    // Letters, digits, punctuation and accented letters are typed; AltGr
    // characters arrive as text without Ctrl and are typed too.
    if (!ctrl && !alt && printable(event.text())) {
        in.text = event.text().toStdString();
        return in;
    }
    auto name = keyName(event.key());
    if (!name) return in;
    std::string stroke;
    if (ctrl) stroke += "Ctrl+";
    if ((mods & Qt::ShiftModifier) || event.key() == Qt::Key_Backtab) stroke += "Shift+";
    if (alt) stroke += "Alt+";
    stroke += *name;
    if (ui::parseKeyStroke(stroke)) in.stroke = std::move(stroke);
    return in;
}

}  // namespace pedweb::qtui
