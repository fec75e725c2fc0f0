#include "DriverFrontEnd.h"

#include "data/ClientDataSet.h"
#include "host/Application.h"
#include "ui/Form.h"

namespace pedweb::hostapp {

namespace {

std::string severityName(host::Severity s) { return s == host::Severity::Error ? "error" : "info"; }

// The first row whose fields all equal the given values (compared as text).
int findRow(const data::ClientDataSet& ds, const json& wanted) {
    if (!wanted.is_object() || wanted.empty()) throw RequestError("informe os campos da linha");
    std::vector<std::pair<const data::Field*, std::string>> tests;
    for (const auto& [name, value] : wanted.items()) {
        const data::Field* f = ds.findField(name);
        if (!f) throw RequestError("campo desconhecido em " + ds.name() + ": " + name);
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

json fieldNames(const data::ClientDataSet& ds) {
    json names = json::array();
    for (const auto& f : ds.fields())
        if (f->visible()) names.push_back(f->name());
    return names;
}

}  // namespace

json DriverFrontEnd::takeLog() {
    json out = std::move(log_);
    log_ = json::array();
    return out;
}

void DriverFrontEnd::log(json entry) { log_.push_back(std::move(entry)); }

json DriverFrontEnd::waitForAnswer(Pending pending, json event) {
    pending_.push_back(std::move(pending));
    std::size_t depth = pending_.size();
    channel_.write(event);
    bool answered = pump_([&] { return pending_.size() < depth || pending_.back().answer.has_value(); });
    json answer;
    if (answered && pending_.size() >= depth && pending_.back().answer) answer = *pending_.back().answer;
    if (pending_.size() >= depth) pending_.resize(depth - 1);
    return answer;  // null when the input ended before an answer
}

void DriverFrontEnd::answer(const json& request) {
    if (pending_.empty()) throw RequestError("nenhum diálogo aberto");
    Pending& p = pending_.back();
    if (p.kind == "ask" || p.kind == "message") {
        if (!request.contains("button") || !request["button"].is_string())
            throw RequestError("responda com button");
        std::string b = request["button"];
        if (p.kind == "message" && b != "OK") throw RequestError("a mensagem só tem o botão OK");
        if (p.kind == "ask") {
            bool known = false;
            for (auto button : p.buttons) known = known || host::buttonName(button) == b;
            if (!known) throw RequestError("botão inexistente neste diálogo: " + b);
        }
    } else if (request.value("cancel", false)) {
        // cancelling is always possible
    } else if (p.kind == "lookup") {
        if (!request.contains("pick")) throw RequestError("responda com pick ou cancel");
        if (findRow(*p.dataSet, request["pick"]) < 0)
            throw RequestError("nenhuma linha de " + p.dataSet->name() + " corresponde a pick");
    } else if (p.kind == "picklist") {
        if (!request.contains("mark") || !request["mark"].is_array())
            throw RequestError("responda com mark (lista de chaves) ou cancel");
    } else if (p.kind == "search") {
        if (!request.contains("find")) throw RequestError("responda com find ou cancel");
        findRow(*p.dataSet, request["find"]);  // checks the field names
    }
    p.answer = request;
}

void DriverFrontEnd::showMessage(host::Severity severity, const std::string& text) {
    log({{"type", "message"}, {"severity", severityName(severity)}, {"text", text}});
    if (!manualMessages_) return;
    waitForAnswer({"message"}, {{"event", "dialog"},
                                {"kind", "message"},
                                {"severity", severityName(severity)},
                                {"text", text}});
}

host::DialogButton DriverFrontEnd::ask(const std::string& title, const std::string& text,
                                       const std::vector<host::DialogButton>& buttons) {
    json names = json::array();
    for (auto b : buttons) names.push_back(host::buttonName(b));
    Pending p{"ask"};
    p.buttons = buttons;
    json a = waitForAnswer(std::move(p), {{"event", "dialog"},
                                          {"kind", "ask"},
                                          {"title", title},
                                          {"text", text},
                                          {"buttons", names}});
    // Without an answer (input ended) the question is declined.
    host::DialogButton chosen = buttons.size() > 1 ? buttons.back() : host::DialogButton::Cancel;
    if (a.is_object())
        for (auto b : buttons)
            if (host::buttonName(b) == a["button"]) chosen = b;
    log({{"type", "ask"}, {"text", text}, {"answer", host::buttonName(chosen)}});
    return chosen;
}

bool DriverFrontEnd::lookup(const host::LookupRequest& request) {
    data::ClientDataSet& ds = *request.dataSet;
    Pending p{"lookup", &ds};
    json a = waitForAnswer(std::move(p), {{"event", "dialog"},
                                          {"kind", "lookup"},
                                          {"title", request.title},
                                          {"message", request.emptyMessage},
                                          {"dataset", ds.name()},
                                          {"rows", rowsToJson(ds, false)}});
    if (!a.is_object() || a.value("cancel", false) || !a.contains("pick")) {
        log({{"type", "lookup"}, {"title", request.title}, {"answer", "cancel"}});
        return false;
    }
    int row = findRow(ds, a["pick"]);
    ds.moveTo(row);
    log({{"type", "lookup"}, {"title", request.title}, {"answer", a["pick"]}});
    return true;
}

std::optional<std::vector<std::string>> DriverFrontEnd::pickList(
    const host::PickListRequest& request) {
    data::ClientDataSet& ds = *request.dataSet;
    Pending p{"picklist", &ds, request.keyField};
    json a = waitForAnswer(std::move(p), {{"event", "dialog"},
                                          {"kind", "picklist"},
                                          {"title", request.title},
                                          {"dataset", ds.name()},
                                          {"key", request.keyField},
                                          {"rows", rowsToJson(ds, false)}});
    if (!a.is_object() || a.value("cancel", false) || !a.contains("mark")) {
        log({{"type", "picklist"}, {"title", request.title}, {"answer", "cancel"}});
        return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const auto& k : a["mark"])
        keys.push_back(k.is_string() ? k.get<std::string>() : k.dump());
    log({{"type", "picklist"}, {"title", request.title}, {"answer", a["mark"]}});
    return keys;
}

bool DriverFrontEnd::search(data::ClientDataSet& ds) {
    Pending p{"search", &ds};
    json a = waitForAnswer(std::move(p), {{"event", "dialog"},
                                          {"kind", "search"},
                                          {"dataset", ds.name()},
                                          {"fields", fieldNames(ds)}});
    if (!a.is_object() || a.value("cancel", false) || !a.contains("find")) {
        log({{"type", "search"}, {"title", "Procurar"}, {"answer", "cancel"}});
        return false;
    }
    int row = findRow(ds, a["find"]);
    if (row >= 0) ds.moveTo(row);
    log({{"type", "search"}, {"title", "Procurar"}, {"answer", row >= 0 ? a["find"] : json("not found")}});
    return row >= 0;
}

void DriverFrontEnd::busyOn(int kind) { log({{"type", "busy"}, {"on", true}, {"kind", kind}}); }

void DriverFrontEnd::busyOff() { log({{"type", "busy"}, {"on", false}}); }

void DriverFrontEnd::setCursor(host::Cursor cursor) {
    log({{"type", "cursor"},
         {"shape", cursor == host::Cursor::Hourglass ? "hourglass" : "default"}});
}

void DriverFrontEnd::openScreenByCode(const std::string& code) {
    log({{"type", "open_screen"}, {"code", code}});
}

void DriverFrontEnd::showChild(ui::Form&) {}

void DriverFrontEnd::runModal(ui::Form& form) {
    channel_.write({{"event", "modal"}, {"screen", form.name()}});
    host::Application& app = host::Application::current();
    pump_([&] { return !app.hasScreen(&form) || !form.visible(); });
}

void DriverFrontEnd::screenClosed(ui::Form&) {}

void DriverFrontEnd::noteScreen(const std::string& screen, host::ScreenEvent what) {
    log({{"type", "screen"}, {"screen", screen}, {"what", host::screenEventName(what)}});
}

void DriverFrontEnd::noteCall(const std::string& method, const std::vector<host::RemoteArg>& args,
                              bool ok) {
    log({{"type", "call"}, {"method", method}, {"args", remoteArgsToJson(args)}, {"ok", ok}});
}

void DriverFrontEnd::noteSql(const std::string& query, const host::LoggedValues& params) {
    json p = json::object();
    for (const auto& [name, v] : params) p[name] = valueToJson(v);
    log({{"type", "sql"}, {"query", query}, {"params", p}});
}

void DriverFrontEnd::noteFocus(const std::string& control) {
    log({{"type", "focus"}, {"control", control}});
}

}  // namespace pedweb::hostapp
