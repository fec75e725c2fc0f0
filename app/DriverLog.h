#pragma once
// What a script sees of the user's side of pedweb-host --driver, whoever
// shows the screens: the log of what happened, the events of the dialogs
// that wait for an answer, and the checks an answer must pass.
#include <optional>
#include <string>
#include <vector>

#include "DriverProtocol.h"
#include "host/FrontEnd.h"

namespace pedweb::data {
class Field;
}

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
    json event;                  // as it was written when the dialog opened
    // What the person has done in a lookup or pick list without answering
    // it yet (the headless front end keeps it; the desktop's widgets do):
    // the filter typed, the highlighted row among those shown, the marks,
    // and whether the list (rather than the filter) has the keyboard.
    std::vector<const data::Field*> fields;
    std::string filter;
    int highlighted = 0;
    std::vector<bool> marks;
    bool inList = false;
    std::size_t focusedButton = 0;  // a question's button with the keyboard
};

// The data-set rows a lookup or pick list shows under its filter.
std::vector<int> shownRows(const OpenDialog& dialog);
// The dialog's event again, with the rows shown now and, for a pick list,
// the keys marked so far.
json dialogView(const OpenDialog& dialog, const std::vector<int>& shown,
                const std::vector<std::string>& marked);
// The key values of rows of the dialog's data set.
std::vector<std::string> keysOf(const OpenDialog& dialog, const std::vector<int>& rows);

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
json rowsToJson(const data::ClientDataSet& ds, const std::vector<int>& rows);
json remoteArgsToJson(const std::vector<host::RemoteArg>& args);

}  // namespace pedweb::hostapp
