#pragma once
// The desktop front end with a script for its user: the real Qt dialogs
// and windows, plus what the driver needs of them. Each dialog that waits
// for the script writes its "dialog" event (a modal screen its "modal"
// event) and, while it is open, lets the driver take further requests;
// everything the user sees goes to the driver's log, as headless.
#include <functional>
#include <vector>

#include "adapters/qt/QtFrontEnd.h"
#include "app/LoggingFrontEnd.h"

namespace pedweb::hostapp {

class QtDriverFrontEnd : public LoggingFrontEnd<qtui::QtFrontEnd> {
public:
    explicit QtDriverFrontEnd(DriverChannel& channel) : channel_(channel) {}

    // The driver's side: how deep its requests are now, and what to call
    // when a wait begins or ends (to take queued requests).
    void connectDriver(std::function<int()> depth, std::function<void()> wake) {
        depth_ = std::move(depth);
        wake_ = std::move(wake);
    }
    // Whether a request may be served now, at this depth of requests: at
    // the top, or in the nested loop of a dialog or modal screen opened by
    // the innermost request and not answered yet.
    bool takesRequests(int depth) const;

    // The innermost dialog waiting for the script; RequestError when none.
    OpenDialog& openDialog();
    bool hasOpenDialog() const;
    // An event line to the script (a dialog's rows after typing in it).
    void writeEvent(const json& event) { channel_.write(event); }

    void showMessage(host::Severity severity, const std::string& text) override;
    host::DialogButton ask(const std::string& title, const std::string& text,
                           const std::vector<host::DialogButton>& buttons) override;
    bool lookup(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>> pickList(const host::PickListRequest& request) override;
    bool search(data::ClientDataSet& dataSet) override;
    void runModal(ui::Form& form) override;

private:
    struct Wait {
        OpenDialog dialog;      // kind "modal" for a modal screen
        ui::Form* modal = nullptr;
        int level = 0;          // the request depth that opened it
        bool ready = true;      // a modal screen: its window is up and has the keyboard
    };
    bool done(const Wait& wait) const;
    // Writes the event, runs the dialog with the driver taking requests
    // meanwhile; the script's answer (null when there was none).
    json waitFor(Wait wait, const json& event, const std::function<void()>& run);
    // A modal screen's wait: its event is written, and requests taken, once
    // its window shows (checked from its own loop).
    void announceWhenShown(std::size_t depth, const json& event, int attempt);

    DriverChannel& channel_;
    std::function<int()> depth_ = [] { return 0; };
    std::function<void()> wake_ = [] {};
    std::vector<Wait> waits_;  // innermost last
};

}  // namespace pedweb::hostapp
