#pragma once
// Who carries out the driver's input requests on the screens. On the
// headless front end these are the control model's user actions; on the
// desktop front end, Qt mouse and keyboard events on the widgets that show
// the controls. Both refuse (RequestError or ui::ActionError) what a person
// could not do, and both answer the open dialog.
#include <string>

#include "LoggingFrontEnd.h"
#include "ui/DataControls.h"

namespace pedweb::ui {
class Control;
class Form;
class PageControl;
class RadioGroup;
class DBGrid;
}  // namespace pedweb::ui

namespace pedweb::hostapp {

class DriverUser {
public:
    // record: what the driver keeps of the front end this user works on.
    explicit DriverUser(DriverRecord& record) : record_(record) {}
    virtual ~DriverUser() = default;
    DriverUser(const DriverUser&) = delete;
    DriverUser& operator=(const DriverUser&) = delete;

    virtual void click(ui::Control& control) = 0;
    virtual void navigate(ui::Navigator& navigator, ui::NavButton button) = 0;
    virtual void focus(ui::Control& control) = 0;
    virtual void type(ui::Control& control, const std::string& text) = 0;
    virtual void clear(ui::Control& control) = 0;
    virtual void key(ui::Control& control, const std::string& key) = 0;
    virtual void selectPage(ui::PageControl& pages, const std::string& page) = 0;
    virtual void selectIndex(ui::RadioGroup& group, int index) = 0;
    virtual void cell(ui::DBGrid& grid, int row, const std::string& field) = 0;
    virtual void editButton(ui::DBGrid& grid) = 0;
    // The selected cell's pick list opened and its item chosen.
    virtual void choose(ui::DBGrid& grid, const std::string& item) = 0;
    // The screen's window button.
    virtual void close(ui::Form& form) = 0;
    // The answer to the innermost open dialog.
    virtual void answer(const json& request) = 0;
    // Whether a dialog waits for the script now; typing into its filter and
    // keys pressed in it (they go to the dialog, whatever control is named).
    virtual bool dialogOpen() const = 0;
    virtual json typeInDialog(const std::string& text) = 0;
    virtual void dialogKey(const std::string& key) = 0;

    void setManualMessages(bool on) { record_.setManualMessages(on); }
    DriverLog& log() { return record_.log(); }
    // What inspect adds about the widget that shows the control; null when
    // there are no widgets.
    virtual json widget(const ui::Control&) const { return nullptr; }

private:
    DriverRecord& record_;
};

// The headless user: the control model's actions, dialogs answered by the
// driver front end.
class ModelUser : public DriverUser {
public:
    explicit ModelUser(class DriverFrontEnd& frontEnd);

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

private:
    DriverFrontEnd& frontEnd_;
};

}  // namespace pedweb::hostapp
