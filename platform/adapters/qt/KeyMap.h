#pragma once
// A Qt key event in the terms of the control model's actions: a text to type
// (printable characters without Ctrl) or a key stroke in the driver's form
// ("Ctrl+Delete", "Shift+Tab", "F9"). Neither for a lone modifier or a key
// the model does not know.
#include <optional>
#include <string>

class QKeyEvent;

namespace pedweb::qtui {

struct KeyInput {
    std::optional<std::string> text;
    std::optional<std::string> stroke;
};

KeyInput translateKey(const QKeyEvent& event);

}  // namespace pedweb::qtui
