/*
 * Carries the module's questions, messages, pick dialogs and busy indicator to the front end of
 * the services in effect. Those are found anew at each call: first the services of the form whose
 * handler is running, then the running application. Most functions throw a UserError when neither
 * exists; hiding the indicator does not.
 */
#include "Services.h"

#include "Application.h"
#include "data/DataSource.h"
#include "data/Errors.h"

namespace pedweb::host {

std::string buttonName(DialogButton b) {
    switch (b) {
        case DialogButton::Yes: return "Yes";
        case DialogButton::No: return "No";
        case DialogButton::Ok: return "OK";
        case DialogButton::Cancel: return "Cancel";
    }
    return "OK";
}

// No wins wherever it stands, so {Yes, No} gives No; without it the first button is taken, and Ok
// for an empty list.
DialogButton defaultButton(const std::vector<DialogButton>& buttons) {
    for (DialogButton b : buttons)
        if (b == DialogButton::No) return b;
    return buttons.empty() ? DialogButton::Ok : buttons.front();
}

std::string screenEventName(ScreenEvent e) {
    switch (e) {
        case ScreenEvent::Create: return "create";
        case ScreenEvent::Show: return "show";
        case ScreenEvent::Activate: return "activate";
        case ScreenEvent::Deactivate: return "deactivate";
        case ScreenEvent::Close: return "close";
        case ScreenEvent::Destroy: return "destroy";
    }
    return "show";
}

// Null when the form has no services or they are not a HostServices; servicesInEffect then goes on
// to the application.
HostServices* servicesOf(const ui::Form& form) {
    return dynamic_cast<HostServices*>(form.services());
}

HostServices* servicesInEffect() {
    if (ui::Form* form = ui::Form::handling())
        if (HostServices* s = servicesOf(*form)) return s;
    return Application::running() ? &Application::current() : nullptr;
}

HostServices& services() {
    if (HostServices* s = servicesInEffect()) return *s;
    throw UserError("Nenhuma aplicação hospedeira em execução.");
}

// The flag has no effect: it throws even when raise is false.
void RaiseUserError(const std::string& text, bool /*raise*/) { throw UserError(text); }

DialogButton CatalogAsk(const TMessageCatalog& catalog, MessageKey key,
                        const std::string& /*dialogKind*/, const std::vector<DialogButton>& buttons,
                        int /*helpContext*/) {
    return services().frontEnd().ask("Confirmação", CatalogText(catalog, key), buttons);
}

// The detail goes on a line of its own under the catalogue text, and the buttons are fixed to Yes
// and No.
DialogButton CatalogAskWithDetail(const TMessageCatalog& catalog, MessageKey key,
                                  const std::string& detail) {
    return services().frontEnd().ask("Confirmação", CatalogText(catalog, key) + "\n" + detail,
                                     {DialogButton::Yes, DialogButton::No});
}

void ShowInformation(const std::string& text) {
    services().frontEnd().showMessage(Severity::Info, text);
}

bool LookupDialog(data::DataSource& source, const std::string& text, bool /*multi*/,
                  bool /*showEmpty*/) {
    auto bar = text.find('|');
    LookupRequest request;
    request.title = text.substr(0, bar);
    // Without a bar the message has to be set empty explicitly: npos + 1 wraps to 0, and substr
    // would return the whole title.
    request.emptyMessage = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    request.dataSet = source.dataSet();
    // The order matters: the pointer is tested before use and the data set must be active before
    // it is asked for rows. An empty message means returning false silently.
    if (!request.dataSet || !request.dataSet->active() || request.dataSet->isEmpty()) {
        if (!request.emptyMessage.empty())
            services().frontEnd().showMessage(Severity::Info, request.emptyMessage);
        return false;
    }
    return services().frontEnd().lookup(request);
}

bool PickList(data::DataSource& source, const std::string& keyField, const std::string& title,
              bool /*multi*/, std::string& selection) {
    PickListRequest request;
    request.title = title;
    request.dataSet = source.dataSet();
    request.keyField = keyField;
    if (!request.dataSet || !request.dataSet->active())
        throw UserError("A lista '" + title + "' não está disponível.");
    request.dataSet->fieldByName(keyField);  // an unknown key field is a fault of the caller
    // A list picked before starts marked again, so reopening shows what is
    // still chosen; a code that is not among the rows is dropped.
    request.marked = splitSelection(selection);
    auto marked = services().frontEnd().pickList(request);
    if (!marked) return false;
    // Reached only when the dialog was confirmed, so a cancel leaves the caller's selection alone.
    // Confirming with nothing marked makes it empty.
    selection = joinSelection(*marked);
    return true;
}

bool SearchDataSet(data::ClientDataSet& dataSet) {
    if (!dataSet.active() || dataSet.isEmpty()) return false;
    return services().frontEnd().search(dataSet);
}

void OpenScreenByCode(const std::string& code) {
    services().frontEnd().openScreenByCode(code);
}

void BusyOn(const void* /*window*/, int kind) { services().busyOn(kind); }

void BusyOff() {
    // Uses the lookup that may return null, so hiding the indicator with no host running does
    // nothing instead of throwing.
    if (HostServices* s = servicesInEffect()) s->busyOff();
}

// Yields the address of the services in effect as an opaque handle; BusyOn ignores the one it is
// given.
const void* MainWindow() { return &services(); }

// With show false the services are not looked up, so no running host is needed.
BusyScope::BusyScope(int kind, bool show) : BusyScope(show ? &services() : nullptr, kind) {}

BusyScope::BusyScope(HostServices* services, int kind) : services_(services) {
    if (services_) services_->busyOn(kind);
}

BusyScope::~BusyScope() {
    // Hides it on the services remembered at construction, even if others are in effect by now.
    // They must outlive the scope.
    if (services_) services_->busyOff();
}

std::string AppServerHost() { return services().serverHost(); }

int AppServerPort() { return services().serverPort(); }

// Keys must not contain a comma, or splitSelection would cut them in two.
std::string joinSelection(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += ',';
        out += k;
    }
    return out;
}

std::vector<std::string> splitSelection(std::string_view selection) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    // The <= lets a start equal to the size through: "7," looks at an empty last piece and ends
    // there.
    while (start <= selection.size()) {
        auto comma = selection.find(',', start);
        auto piece = selection.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                             : comma - start);
        // Empty pieces are dropped: "7,,9" gives 7 and 9, and an empty selection gives no keys.
        if (!piece.empty()) keys.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return keys;
}

}  // namespace pedweb::host
