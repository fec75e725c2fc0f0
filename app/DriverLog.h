#pragma once
// What a script sees of the user's side of pedweb-host --driver, whoever
// shows the screens: the log of what happened, the events of the dialogs
// that wait for an answer, and the checks an answer must pass.
#include <optional>
#include <string>
#include <vector>

#include "DriverProtocol.h"
#include "host/FrontEnd.h"

namespace pedweb::hostapp {

class DriverLog {
public:
    // The log since the last call, emptied.
    json take();
    void add(json entry);

    void message(host::Severity severity, const std::string& text);
    void ask(const std::string& text, host::DialogButton answer);
    // A lookup, pick list or search closed: what was picked, marked or found.
    void answered(const std::string& type, const std::string& title, json answer);
    void busyOn(int kind);
    void busyOff();
    void cursor(host::Cursor cursor);
    void openScreen(const std::string& code);
    void screen(const std::string& screen, host::ScreenEvent what);
    void call(const std::string& method, const std::vector<host::RemoteArg>& args, bool ok);
    void sql(const std::string& query, const host::LoggedValues& params);
    void focus(const std::string& control);

private:
    json log_ = json::array();
};

// A dialog waiting for the script's answer.
struct OpenDialog {
    std::string kind;  // ask, lookup, picklist, search, message
    data::ClientDataSet* dataSet = nullptr;
    std::string keyField;
    std::vector<host::DialogButton> buttons;
    std::optional<json> answer;  // set by the dialog request
};

// The dialog events.
json messageEvent(host::Severity severity, const std::string& text);
json askEvent(const std::string& title, const std::string& text,
              const std::vector<host::DialogButton>& buttons);
json lookupEvent(const host::LookupRequest& request);
json pickListEvent(const host::PickListRequest& request);
json searchEvent(const data::ClientDataSet& dataSet);

// RequestError when the answer does not fit the dialog.
void checkAnswer(const OpenDialog& dialog, const json& request);
// The first row whose fields all equal the given values (compared as text),
// or -1; RequestError for an empty or unknown field.
int findRow(const data::ClientDataSet& ds, const json& wanted);
// The button an answer names; without one (the input ended) the question
// is declined with its last button.
host::DialogButton chosenButton(const std::vector<host::DialogButton>& buttons, const json& answer);
// An answer that picks, marks or finds (not a cancel, not the input's end).
bool answerGives(const json& answer, const char* key);

// JSON forms shared by the driver's replies and log.
json valueToJson(const data::Value& v);
json rowsToJson(const data::ClientDataSet& ds, bool display);
json remoteArgsToJson(const std::vector<host::RemoteArg>& args);

}  // namespace pedweb::hostapp
