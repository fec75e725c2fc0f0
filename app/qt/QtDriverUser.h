#pragma once
// The driver's input on the desktop front end: each request becomes the
// mouse clicks and keys a person would use on the widget that shows the
// control, at its place on the screen, and the dialogs are answered by
// clicking their buttons, rows and marks. The control model's own checks
// come first, so a request is refused with the same text as headless;
// then the widget must be reachable (visible, enabled, not covered, not
// behind a modal window).
#include "app/DriverUser.h"

class QWidget;

namespace pedweb::qtui {
class FormView;
class MainWindow;
}  // namespace pedweb::qtui

namespace pedweb::hostapp {

class QtDriverFrontEnd;

class QtDriverUser : public DriverUser {
public:
    QtDriverUser(qtui::MainWindow& window, QtDriverFrontEnd& frontEnd)
        : DriverUser(record(frontEnd)), window_(window), frontEnd_(frontEnd) {}

    void click(ui::Control& control) override;
    void navigate(ui::Navigator& navigator, ui::NavButton button) override;
    void focus(ui::Control& control) override;
    void type(ui::Control& control, const std::string& text) override;
    void clear(ui::Control& control) override;
    void key(ui::Control& control, const std::string& key) override;
    void selectPage(ui::PageControl& pages, const std::string& page) override;
    void selectIndex(ui::RadioGroup& group, int index) override;
    void cell(ui::DBGrid& grid, int row, const std::string& field) override;
    void editButton(ui::DBGrid& grid) override;
    void choose(ui::DBGrid& grid, const std::string& item) override;
    void close(ui::Form& form) override;
    void answer(const json& request) override;
    bool dialogOpen() const override;
    json typeInDialog(const std::string& text) override;
    void dialogKey(const std::string& key) override;
    json widget(const ui::Control& control) const override;

private:
    static DriverRecord& record(QtDriverFrontEnd& frontEnd);
    qtui::FormView& viewOf(const ui::Control& control) const;
    QWidget& widgetOf(const ui::Control& control) const;
    void clickMenuItem(ui::Control& item);
    // Moves the focus to the control as a click into it does; false when
    // it did not arrive (as headless, the request then stops).
    bool enter(ui::Control& control);
    // Keys go to the active window: the one of the focused control.
    void keyboardTo(const ui::Control& control);
    void pressKey(const ui::Control& control, const std::string& key);

    qtui::MainWindow& window_;
    QtDriverFrontEnd& frontEnd_;
};

}  // namespace pedweb::hostapp
