#pragma once
// What the host framework needs of whoever presents the screens: the Qt
// desktop front end or the driver's scripted user. Dialogs, the busy
// indicator, the error display and the host's windows all go through here,
// so the screens never know who is driving them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RemoteCall.h"
#include "data/Value.h"

namespace pedweb::data {
class ClientDataSet;
}
namespace pedweb::ui {
class Form;
}

namespace pedweb::host {

enum class Severity { Error, Info };
enum class DialogButton { Yes, No, Ok, Cancel };
std::string buttonName(DialogButton b);  // "Yes", "No", "OK", "Cancel"
// The button Enter answers: Não where a question offers it (a question here
// confirms what cannot be undone: deleting, dropping changes), else the first.
DialogButton defaultButton(const std::vector<DialogButton>& buttons);

enum class Cursor { Default, Hourglass };
enum class ScreenEvent { Create, Show, Activate, Deactivate, Close, Destroy };
std::string screenEventName(ScreenEvent e);

// A column offered by a pick dialog: field name and title.
struct DialogColumn {
    std::string field;
    std::string title;
};

struct LookupRequest {
    std::string title;
    std::string emptyMessage;  // shown when there is nothing to pick
    data::ClientDataSet* dataSet = nullptr;
    std::vector<DialogColumn> columns;  // empty: every visible field
};

struct PickListRequest {
    std::string title;
    data::ClientDataSet* dataSet = nullptr;
    std::string keyField;
    std::vector<DialogColumn> columns;
    std::vector<std::string> marked;  // key values of the rows that start marked
};

// A named argument value as the log shows it.
using LoggedValues = std::vector<std::pair<std::string, data::Value>>;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    virtual void showMessage(Severity severity, const std::string& text) = 0;
    virtual DialogButton ask(const std::string& title, const std::string& text,
                             const std::vector<DialogButton>& buttons) = 0;
    // Leaves the data set on the picked row; false when cancelled or empty.
    virtual bool lookup(const LookupRequest& request) = 0;
    // The key values of the marked rows; nullopt when cancelled.
    virtual std::optional<std::vector<std::string>> pickList(const PickListRequest& request) = 0;
    // Leaves the data set on the row found; false when cancelled or not found.
    virtual bool search(data::ClientDataSet& dataSet) = 0;

    virtual void busyOn(int kind) = 0;
    virtual void busyOff() = 0;
    virtual void setCursor(Cursor cursor) = 0;
    virtual void openScreenByCode(const std::string& code) = 0;

    // Windows of the host: a child window inside the main window, or a modal
    // screen whose nested loop returns when the screen closes.
    virtual void showChild(ui::Form& form) = 0;
    virtual void runModal(ui::Form& form) = 0;
    virtual void screenClosed(ui::Form& form) = 0;

    // Runs `call`, which blocks until the application server answers, so
    // that the windows stay alive meanwhile: the desktop runs it on another
    // thread, keeps painting and takes a close for after the answer.
    // Anything `call` throws comes out of here. Others simply run it.
    virtual void runCallWaiting(const std::function<void()>& call) { call(); }

    // Notices for the log; nothing to show.
    virtual void noteScreen(const std::string& /*screen*/, ScreenEvent /*what*/) {}
    virtual void noteCall(const std::string& /*method*/, const std::vector<RemoteArg>& /*args*/,
                          bool /*ok*/) {}
    virtual void noteSql(const std::string& /*query*/, const LoggedValues& /*params*/) {}
    virtual void noteFocus(const std::string& /*control*/) {}
};

// The hourglass for the life of the scope, the default cursor after it,
// also when the work inside throws.
class HourglassCursor {
public:
    explicit HourglassCursor(FrontEnd& frontEnd) : frontEnd_(frontEnd) {
        frontEnd_.setCursor(Cursor::Hourglass);
    }
    ~HourglassCursor() {
        try {
            frontEnd_.setCursor(Cursor::Default);
        } catch (...) {
            // A front end that cannot change the cursor any more has nothing to restore.
        }
    }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
    FrontEnd& frontEnd_;
};

}  // namespace pedweb::host
