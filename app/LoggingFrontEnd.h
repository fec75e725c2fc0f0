#pragma once
// What the driver keeps of a front end, the same on the headless and the
// desktop one: the log of what the user saw, whether messages wait for the
// script, and the notices that are logged and then passed on unchanged.
#include <string>
#include <vector>

#include "DriverLog.h"
#include "host/FrontEnd.h"

namespace pedweb::hostapp {

class DriverRecord {
public:
    DriverLog& log() { return log_; }
    // Whether messages wait for the script's answer (else they are only logged).
    void setManualMessages(bool on) { manualMessages_ = on; }
    bool manualMessages() const { return manualMessages_; }

protected:
    ~DriverRecord() = default;
    DriverLog log_;

private:
    bool manualMessages_ = false;
};

// A front end with nothing to show of the busy indicator, the cursor and
// the windows: the headless one.
class QuietFrontEnd : public host::FrontEnd {
public:
    void busyOn(int) override {}
    void busyOff() override {}
    void setCursor(host::Cursor) override {}
    void openScreenByCode(const std::string&) override {}
    void showChild(ui::Form&) override {}
    void screenClosed(ui::Form&) override {}
};

// Base with each notice logged first, then handled as Base handles it.
template <class Base>
class LoggingFrontEnd : public Base, public DriverRecord {
public:
    using Base::Base;

    void busyOn(int kind) override {
        log_.busyOn(kind);
        Base::busyOn(kind);
    }
    void busyOff() override {
        log_.busyOff();
        Base::busyOff();
    }
    void setCursor(host::Cursor cursor) override {
        log_.cursor(cursor);
        Base::setCursor(cursor);
    }
    void openScreenByCode(const std::string& code) override {
        log_.openScreen(code);
        Base::openScreenByCode(code);
    }
    void noteScreen(const std::string& screen, host::ScreenEvent what) override {
        log_.screen(screen, what);
        Base::noteScreen(screen, what);
    }
    void noteCall(const std::string& method, const std::vector<host::RemoteArg>& args,
                  bool ok) override {
        log_.call(method, args, ok);
        Base::noteCall(method, args, ok);
    }
    void noteSql(const std::string& query, const host::LoggedValues& params) override {
        log_.sql(query, params);
        Base::noteSql(query, params);
    }
    void noteFocus(const std::string& control) override {
        log_.focus(control);
        Base::noteFocus(control);
    }
};

}  // namespace pedweb::hostapp
