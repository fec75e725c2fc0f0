#pragma once
// A front end that answers from a script and records what the user saw.
#include <deque>
#include <string>
#include <vector>

#include "host/FrontEnd.h"

namespace pedweb::test {

class FakeFrontEnd : public host::FrontEnd {
public:
    std::vector<std::string> events;  // "error:...", "info:...", "ask:...", "busy:6", "busy:off"
    std::deque<host::DialogButton> answers;
    int busyShown = 0;
    host::Cursor cursor = host::Cursor::Default;

    void showMessage(host::Severity s, const std::string& text) override {
        events.push_back((s == host::Severity::Error ? "error:" : "info:") + text);
    }
    host::DialogButton ask(const std::string&, const std::string& text,
                           const std::vector<host::DialogButton>&) override {
        events.push_back("ask:" + text);
        if (answers.empty()) return host::DialogButton::No;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    bool lookup(const host::LookupRequest&) override { return false; }
    std::optional<std::vector<std::string>> pickList(const host::PickListRequest&) override {
        return std::nullopt;
    }
    bool search(data::ClientDataSet&) override { return false; }
    void busyOn(int kind) override {
        ++busyShown;
        events.push_back("busy:" + std::to_string(kind));
    }
    void busyOff() override {
        --busyShown;
        events.push_back("busy:off");
    }
    void setCursor(host::Cursor c) override { cursor = c; }
    void openScreenByCode(const std::string& code) override { events.push_back("open:" + code); }
    void showChild(ui::Form&) override {}
    void runModal(ui::Form&) override {}
    void screenClosed(ui::Form&) override {}
    void noteScreen(const std::string& screen, host::ScreenEvent what) override {
        events.push_back("screen:" + screen + ":" + host::screenEventName(what));
    }
    void noteSql(const std::string& query, const host::LoggedValues&) override {
        events.push_back("sql:" + query);
    }
};

}  // namespace pedweb::test
