#include "DriverFrontEnd.h"

#include "data/ClientDataSet.h"
#include "host/Application.h"
#include "ui/Form.h"

namespace pedweb::hostapp {

json DriverFrontEnd::waitForAnswer(OpenDialog pending, json event) {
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
    checkAnswer(pending_.back(), request);
    pending_.back().answer = request;
}

void DriverFrontEnd::showMessage(host::Severity severity, const std::string& text) {
    log_.message(severity, text);
    if (!manualMessages()) return;
    waitForAnswer({"message"}, messageEvent(severity, text));
}

host::DialogButton DriverFrontEnd::ask(const std::string& title, const std::string& text,
                                       const std::vector<host::DialogButton>& buttons) {
    OpenDialog p{"ask"};
    p.buttons = buttons;
    json a = waitForAnswer(std::move(p), askEvent(title, text, buttons));
    host::DialogButton chosen = chosenButton(buttons, a);
    log_.ask(text, chosen);
    return chosen;
}

bool DriverFrontEnd::lookup(const host::LookupRequest& request) {
    data::ClientDataSet& ds = *request.dataSet;
    json a = waitForAnswer({"lookup", &ds}, lookupEvent(request));
    if (!answerGives(a, "pick")) {
        log_.answered("lookup", request.title, "cancel");
        return false;
    }
    ds.moveTo(findRow(ds, a["pick"]));
    log_.answered("lookup", request.title, a["pick"]);
    return true;
}

std::optional<std::vector<std::string>> DriverFrontEnd::pickList(
    const host::PickListRequest& request) {
    data::ClientDataSet& ds = *request.dataSet;
    json a = waitForAnswer({"picklist", &ds, request.keyField}, pickListEvent(request));
    if (!answerGives(a, "mark")) {
        log_.answered("picklist", request.title, "cancel");
        return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const auto& k : a["mark"])
        keys.push_back(k.is_string() ? k.get<std::string>() : k.dump());
    log_.answered("picklist", request.title, a["mark"]);
    return keys;
}

bool DriverFrontEnd::search(data::ClientDataSet& ds) {
    json a = waitForAnswer({"search", &ds}, searchEvent(ds));
    if (!answerGives(a, "find")) {
        log_.answered("search", "Procurar", "cancel");
        return false;
    }
    int row = findRow(ds, a["find"]);
    if (row >= 0) ds.moveTo(row);
    log_.answered("search", "Procurar", row >= 0 ? a["find"] : json("not found"));
    return row >= 0;
}

void DriverFrontEnd::runModal(ui::Form& form) {
    channel_.write({{"event", "modal"}, {"screen", form.name()}});
    host::Application& app = host::Application::current();
    pump_([&] { return !app.hasScreen(&form) || !form.visible(); });
}

}  // namespace pedweb::hostapp
