#include "InputGate.h"

#include <QTimer>
#include <exception>

#include "host/Application.h"
#include "ui/ActionError.h"

namespace pedweb::qtui {

namespace {

std::string shownText(const std::exception& e) {
    std::string text = e.what();
    return text.empty() ? "Erro desconhecido." : text;
}

}  // namespace

void InputGate::perform(const std::function<void()>& action) {
    ++depth_;
    try {
        action();
    } catch (const ui::ActionError&) {
        // the control could not be used: nothing happens, as for a person
    } catch (const std::exception& e) {
        app_.showError(shownText(e));
    }
    --depth_;
    if (depth_ == 0) releaseLater();
}

void InputGate::releaseLater() {
    QTimer::singleShot(0, this, [this] {
        if (depth_ > 0) return;
        ++depth_;
        try {
            app_.processReleases();
        } catch (const std::exception& e) {
            app_.showError(shownText(e));
        }
        --depth_;
    });
}

}  // namespace pedweb::qtui
