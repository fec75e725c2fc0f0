#pragma once
// The scripted user of pedweb-host --driver: dialogs become "dialog" events
// answered by later requests, and everything the user would see goes to the
// driver's log.
#include <functional>
#include <optional>
#include <string>

#include "DriverProtocol.h"
#include "host/FrontEnd.h"

namespace pedweb::hostapp {

class DriverFrontEnd : public host::FrontEnd {
public:
    // pump runs nested requests until its predicate holds; false when the
    // input ended first.
    using Pump = std::function<bool(const std::function<bool()>& done)>;

    DriverFrontEnd(DriverChannel& channel, Pump pump) : channel_(channel), pump_(std::move(pump)) {}

    void setManualMessages(bool on) { manualMessages_ = on; }

    // The answer to the open dialog; RequestError when none is open or the
    // answer does not fit it. Returns after the answer is stored.
    void answer(const json& request);
    bool dialogOpen() const { return !pending_.empty(); }

    // The log since the last call, emptied.
    json takeLog();
    void log(json entry);

    void showMessage(host::Severity severity, const std::string& text) override;
    host::DialogButton ask(const std::string& title, const std::string& text,
                           const std::vector<host::DialogButton>& buttons) override;
    bool lookup(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>> pickList(const host::PickListRequest& request) override;
    bool search(data::ClientDataSet& dataSet) override;
    void busyOn(int kind) override;
    void busyOff() override;
    void setCursor(host::Cursor cursor) override;
    void openScreenByCode(const std::string& code) override;
    void showChild(ui::Form& form) override;
    void runModal(ui::Form& form) override;
    void screenClosed(ui::Form& form) override;
    void noteScreen(const std::string& screen, host::ScreenEvent what) override;
    void noteCall(const std::string& method, const std::vector<host::RemoteArg>& args,
                  bool ok) override;
    void noteSql(const std::string& query, const host::LoggedValues& params) override;
    void noteFocus(const std::string& control) override;

private:
    struct Pending {
        std::string kind;
        data::ClientDataSet* dataSet = nullptr;
        std::string keyField;
        std::vector<host::DialogButton> buttons;
        std::optional<json> answer;
    };
    // Opens a dialog: writes its event and waits for the answer.
    json waitForAnswer(Pending pending, json event);

    DriverChannel& channel_;
    Pump pump_;
    bool manualMessages_ = false;
    std::vector<Pending> pending_;  // open dialogs, innermost last
    json log_ = json::array();
};

// JSON forms shared by the driver's replies and log.
json valueToJson(const data::Value& v);
json rowsToJson(const data::ClientDataSet& ds, bool display);
json remoteArgsToJson(const std::vector<host::RemoteArg>& args);

}  // namespace pedweb::hostapp
