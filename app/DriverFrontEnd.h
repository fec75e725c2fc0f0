#pragma once
// The scripted user of pedweb-host --driver on the headless front end:
// dialogs become "dialog" events answered by later requests, and
// everything the user would see goes to the driver's log.
#include <functional>
#include <optional>
#include <string>

#include "LoggingFrontEnd.h"

namespace pedweb::hostapp {

class DriverFrontEnd : public LoggingFrontEnd<QuietFrontEnd> {
public:
    // pump runs nested requests until its predicate holds; false when the
    // input ended first.
    using Pump = std::function<bool(const std::function<bool()>& done)>;

    DriverFrontEnd(DriverChannel& channel, Pump pump) : channel_(channel), pump_(std::move(pump)) {}

    // The answer to the open dialog; RequestError when none is open or the
    // answer does not fit it. Returns after the answer is stored.
    void answer(const json& request);
    bool dialogOpen() const { return !pending_.empty(); }
    // What a person does in the open dialog before answering it: types into
    // its filter (the reply: the dialog's event with the rows now shown,
    // written as an event too), presses a key in it.
    json typeInDialog(const std::string& text);
    void dialogKey(const std::string& key);

    void showMessage(host::Severity severity, const std::string& text) override;
    host::DialogButton ask(const std::string& title, const std::string& text,
                           const std::vector<host::DialogButton>& buttons) override;
    bool lookup(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>> pickList(const host::PickListRequest& request) override;
    bool search(data::ClientDataSet& dataSet) override;
    void runModal(ui::Form& form) override;

private:
    // Opens a dialog: writes its event and waits for the answer.
    json waitForAnswer(OpenDialog pending, json event);

    DriverChannel& channel_;
    Pump pump_;
    std::vector<OpenDialog> pending_;  // open dialogs, innermost last
};

}  // namespace pedweb::hostapp
