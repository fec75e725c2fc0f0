#pragma once
// The host framework's operations as the module calls them: messages,
// questions, dialogs, the busy indicator and the host settings. Each goes
// through the host application's front end.
#include <string>
#include <string_view>

#include "FrontEnd.h"
#include "HostServices.h"
#include "MessageCatalog.h"

namespace pedweb::data {
class DataSource;
class ClientDataSet;
}  // namespace pedweb::data

namespace pedweb::host {

// Shows nothing itself: throws the text as a UserError, which the event
// dispatcher shows as an error. Control never returns to the caller.
[[noreturn]] void RaiseUserError(const std::string& text, bool raise = true);

// Asks the key's text with the given buttons; returns the button pressed.
DialogButton CatalogAsk(const TMessageCatalog& catalog, MessageKey key,
                        const std::string& dialogKind = "Confirmation",
                        const std::vector<DialogButton>& buttons = {DialogButton::Yes,
                                                                    DialogButton::No},
                        int helpContext = 0);

// The same question (Sim / Não) with a second line saying what it means here.
DialogButton CatalogAskWithDetail(const TMessageCatalog& catalog, MessageKey key,
                                  const std::string& detail);

void ShowInformation(const std::string& text);

// Pick one row of the source's data set. text is "title|message shown when
// there is nothing to pick". True when a row was picked; the data set is
// left on it.
bool LookupDialog(data::DataSource& source, const std::string& text, bool multi = false,
                  bool showEmpty = true);
// Mark several rows; selection receives the marked keys in the form the
// server's bulk registration takes ("K1,K2,..."). False when cancelled, and
// then selection is left as it was.
bool PickList(data::DataSource& source, const std::string& keyField, const std::string& title,
              bool multi, std::string& selection);
// Find a row of the data set; true when found, and then it is current.
bool SearchDataSet(data::ClientDataSet& dataSet);
void OpenScreenByCode(const std::string& code);

// The busy indicator over the host's main window. kind 6 around reads and
// lookups, kind 1 around writes. BusyOff does nothing when none is shown.
void BusyOn(const void* window, int kind);
void BusyOff();
const void* MainWindow();

// The busy indicator of the given kind for the life of the scope, hidden
// however the scope is left; shows nothing when show is false.
class BusyScope {
public:
    explicit BusyScope(int kind, bool show = true);
    // On the given services; shows nothing when there are none.
    BusyScope(HostServices* services, int kind);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    HostServices* services_;
};

// Where the application server is, from the host settings.
std::string AppServerHost();
int AppServerPort();

// Joins marked keys into the selection form and back.
std::string joinSelection(const std::vector<std::string>& keys);
std::vector<std::string> splitSelection(std::string_view selection);

}  // namespace pedweb::host
