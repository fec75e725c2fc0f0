/*
 * Turns what happens in front of the user into JSON: log entries gathered until take() hands them
 * over, and events describing dialogs that wait for an answer. An OpenDialog keeps its event as
 * first written; shownRows applies the typed filter, keysOf turns those rows into keys, and
 * dialogView combines the results into a fresh picture of the dialog. Incoming answers go the
 * other way: checkAnswer rejects one that does not fit the dialog's kind, using findRow to match
 * rows by field text, while chosenButton and answerGives interpret an answer.
 */
#include "DriverLog.h"

#include "data/ClientDataSet.h"
#include "host/DialogRows.h"

#include "data/ClientDataSet.h"

namespace pedweb::hostapp {

namespace {

// Severities other than Error are all reported as "info".
std::string severityName(host::Severity s) { return s == host::Severity::Error ? "error" : "info"; }

// Hidden fields are left out, so a search event offers just the names of visible ones.
json fieldNames(const data::ClientDataSet& ds) {
    json names = json::array();
    for (const auto& f : ds.fields())
        if (f->visible()) names.push_back(f->name());
    return names;
}

}  // namespace

json DriverLog::take() {
    json out = std::move(log_);
    // Moving from a json value leaves it null, so the array is restored here; otherwise a second
    // take() with nothing logged in between would return null instead of [].
    log_ = json::array();
    return out;
}

void DriverLog::add(json entry) { log_.push_back(std::move(entry)); }

void DriverLog::message(host::Severity severity, const std::string& text) {
    add({{"type", "message"}, {"severity", severityName(severity)}, {"text", text}});
}

void DriverLog::ask(const std::string& text, host::DialogButton answer) {
    add({{"type", "ask"}, {"text", text}, {"answer", host::buttonName(answer)}});
}

void DriverLog::answered(const std::string& type, const std::string& title, json answer) {
    add({{"type", type}, {"title", title}, {"answer", std::move(answer)}});
}

void DriverLog::busyOn(int kind) { add({{"type", "busy"}, {"on", true}, {"kind", kind}}); }

void DriverLog::busyOff() { add({{"type", "busy"}, {"on", false}}); }

void DriverLog::cursor(host::Cursor cursor) {
    add({{"type", "cursor"}, {"shape", cursor == host::Cursor::Hourglass ? "hourglass" : "default"}});
}

void DriverLog::openScreen(const std::string& code) { add({{"type", "open_screen"}, {"code", code}}); }

void DriverLog::screen(const std::string& screen, host::ScreenEvent what) {
    add({{"type", "screen"}, {"screen", screen}, {"what", host::screenEventName(what)}});
}

void DriverLog::call(const std::string& method, const std::vector<host::RemoteArg>& args, bool ok) {
    add({{"type", "call"}, {"method", method}, {"args", remoteArgsToJson(args)}, {"ok", ok}});
}

void DriverLog::sql(const std::string& query, const host::LoggedValues& params) {
    json p = json::object();
    // Parameters are keyed by name, so if a name occurs twice the later value is the one logged.
    for (const auto& [name, v] : params) p[name] = valueToJson(v);
    add({{"type", "sql"}, {"query", query}, {"params", p}});
}

void DriverLog::focus(const std::string& control) { add({{"type", "focus"}, {"control", control}}); }

json messageEvent(host::Severity severity, const std::string& text) {
    return {{"event", "dialog"}, {"kind", "message"}, {"severity", severityName(severity)}, {"text", text}};
}

json askEvent(const std::string& title, const std::string& text,
              const std::vector<host::DialogButton>& buttons) {
    // Button names keep the order of the buttons, whose last one chosenButton can fall back on.
    json names = json::array();
    for (auto b : buttons) names.push_back(host::buttonName(b));
    return {{"event", "dialog"}, {"kind", "ask"},     {"title", title},
            {"text", text},      {"buttons", names}, {"default", host::buttonName(host::defaultButton(buttons))}};
}

json lookupEvent(const host::LookupRequest& request) {
    // The request must carry a data set: it is dereferenced without a test, here and in
    // pickListEvent.
    const data::ClientDataSet& ds = *request.dataSet;
    return {{"event", "dialog"},          {"kind", "lookup"},   {"title", request.title},
            {"message", request.emptyMessage}, {"dataset", ds.name()}, {"rows", rowsToJson(ds, false)}};
}

json pickListEvent(const host::PickListRequest& request) {
    const data::ClientDataSet& ds = *request.dataSet;
    // The keys of the rows that start marked (a list picked before).
    json marked = json::array();
    // When the data set has no field called keyField, the event still goes out, with an empty
    // marked list.
    if (const data::Field* key = ds.findField(request.keyField))
        for (int r : host::startMarkedRows(request))
            marked.push_back(data::valueToString(ds.rowValue(r, key->index())));
    return {{"event", "dialog"},    {"kind", "picklist"},      {"title", request.title},
            {"dataset", ds.name()}, {"key", request.keyField}, {"rows", rowsToJson(ds, false)},
            {"marked", marked}};
}

json searchEvent(const data::ClientDataSet& ds) {
    return {{"event", "dialog"}, {"kind", "search"}, {"dataset", ds.name()}, {"fields", fieldNames(ds)}};
}

// Returns record numbers, not positions on the list: if the filter passes records 2 and 5, the
// result is [2, 5] and position 1 on the list is record 5. A missing or inactive data set gives an
// empty list.
std::vector<int> shownRows(const OpenDialog& dialog) {
    std::vector<int> rows;
    const data::ClientDataSet* ds = dialog.dataSet;
    if (!ds || !ds->active()) return rows;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (host::rowPassesFilter(*ds, r, dialog.fields, dialog.filter)) rows.push_back(r);
    return rows;
}

// Takes record numbers such as shownRows returns and gives their keys in the same order. Without a
// data set or a matching key field the result is empty, so it can be shorter than rows.
std::vector<std::string> keysOf(const OpenDialog& dialog, const std::vector<int>& rows) {
    std::vector<std::string> keys;
    const data::Field* key = dialog.dataSet ? dialog.dataSet->findField(dialog.keyField) : nullptr;
    if (!key) return keys;
    for (int r : rows) keys.push_back(data::valueToString(dialog.dataSet->rowValue(r, key->index())));
    return keys;
}

json dialogView(const OpenDialog& dialog, const std::vector<int>& shown,
                const std::vector<std::string>& marked) {
    // Works on a copy, so the event stored in the dialog stays as it was when opened; rows and
    // marked are overwritten in the copy.
    json view = dialog.event;
    if (dialog.dataSet) view["rows"] = rowsToJson(*dialog.dataSet, shown);
    if (dialog.kind == "picklist") view["marked"] = marked;
    return view;
}

int findRow(const data::ClientDataSet& ds, const json& wanted) {
    // An empty object has to be refused: with no tests to fail, the loop below would accept the
    // first row.
    if (!wanted.is_object() || wanted.empty()) throw RequestError("informe os campos da linha");
    // Names are resolved before any row is read, so an unknown field is reported even when the
    // data set has no rows; checkAnswer relies on this for searches.
    std::vector<std::pair<const data::Field*, std::string>> tests;
    for (const auto& [name, value] : wanted.items()) {
        const data::Field* f = ds.findField(name);
        if (!f) throw RequestError("campo desconhecido em " + ds.name() + ": " + name);
        // Both sides are compared as text. A null becomes the empty string, so it matches a row
        // whose value also converts to empty text, and a number takes the form valueToString gives
        // a double.
        std::string text = value.is_string() ? value.get<std::string>()
                           : value.is_null() ? std::string()
                                             : data::valueToString(value.get<double>());
        tests.emplace_back(f, text);
    }
    for (int r = 0; r < ds.recordCount(); ++r) {
        bool all = true;
        for (const auto& [f, text] : tests)
            all = all && data::valueToString(ds.rowValue(r, f->index())) == text;
        if (all) return r;
    }
    return -1;
}

void checkAnswer(const OpenDialog& p, const json& request) {
    // Questions and messages are handled before cancel is looked at, so sending cancel does not
    // replace naming a button.
    if (p.kind == "ask" || p.kind == "message") {
        if (!request.contains("button") || !request["button"].is_string())
            throw RequestError("responda com button");
        std::string b = request["button"];
        if (p.kind == "message" && b != "OK") throw RequestError("a mensagem só tem o botão OK");
        if (p.kind == "ask") {
            bool known = false;
            // Just the buttons this question was opened with are accepted, by the same names
            // askEvent sent out.
            for (auto button : p.buttons) known = known || host::buttonName(button) == b;
            if (!known) throw RequestError("botão inexistente neste diálogo: " + b);
        }
    } else if (request.value("cancel", false)) {
        // cancelling is always possible
    } else if (p.kind == "lookup") {
        if (!request.contains("pick")) throw RequestError("responda com pick ou cancel");
        // A pick must match an existing row now; -1 from findRow becomes an error for the script.
        if (findRow(*p.dataSet, request["pick"]) < 0)
            throw RequestError("nenhuma linha de " + p.dataSet->name() + " corresponde a pick");
    } else if (p.kind == "picklist") {
        // This tests the shape alone; the keys in the list are not compared with the rows here.
        if (!request.contains("mark") || !request["mark"].is_array())
            throw RequestError("responda com mark (lista de chaves) ou cancel");
    } else if (p.kind == "search") {
        if (!request.contains("find")) throw RequestError("responda com find ou cancel");
        // The returned row is ignored on purpose: a search that finds nothing is still a valid
        // answer, and findRow throws if the names are wrong or absent.
        findRow(*p.dataSet, request["find"]);  // checks the field names
    }
}

host::DialogButton chosenButton(const std::vector<host::DialogButton>& buttons, const json& a) {
    // The fallback is the last button when there are at least two, else Cancel. With Yes and No an
    // answer without a button gives No; with OK alone it gives Cancel, unless the answer names OK.
    host::DialogButton chosen = buttons.size() > 1 ? buttons.back() : host::DialogButton::Cancel;
    if (a.is_object())
        for (auto b : buttons)
            if (host::buttonName(b) == a.value("button", "")) chosen = b;
    return chosen;
}

// Cancel wins over the key: {"cancel": true, "pick": {...}} gives false, as does a null answer.
bool answerGives(const json& a, const char* key) {
    return a.is_object() && !a.value("cancel", false) && a.contains(key);
}

}  // namespace pedweb::hostapp
