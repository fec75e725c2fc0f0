/*
 * Serves a line-based JSON protocol in which a script stands in for the user. A line goes from
 * pumpUntil to handleLine, which finds the handler in ops() by the request's "op", runs it and
 * writes one reply. Input goes to the DriverUser, window state and activation go straight to the
 * application, and queries read the control model and the data sets. A handler that opens a dialog
 * or modal screen can call pumpUntil again, so requests nest and depth_ counts them. attach() has
 * to come before the first line is served, because app_ is used without a null test.
 */
#include "Driver.h"

#include <iostream>

#include "PropJson.h"
#include "data/Errors.h"
#include "host/Application.h"
#include "host/BaseScreens.h"
#include "ui/Actions.h"
#include "ui/Choices.h"
#include "ui/DBGrid.h"
#include "ui/PageControl.h"

namespace pedweb::hostapp {

namespace {

// An exception with an empty what() would give the user a blank message, so a fixed text takes its
// place.
std::string shownError(const std::exception& e) {
    std::string text = e.what();
    return text.empty() ? "Erro desconhecido." : text;
}

// Null for a null form as well as for a form that keeps no data sets, so callers can pass
// activeScreen() untested.
host::DataSetRegistry* registryOf(ui::Form* form) {
    return dynamic_cast<host::DataSetRegistry*>(form);
}

}  // namespace

// Only references are kept: the channel, the module loader and the user must outlive the driver.
Driver::Driver(DriverChannel& channel, ModuleLoader& module, DriverUser& user)
    : channel_(channel), module_(module), user_(user) {}

Driver::~Driver() = default;

// The protocol's operation names, built once on the first call. A new request needs both a member
// of type Op and an entry here; a name not in the table is answered as unknown.
const std::map<std::string, Driver::Op>& Driver::ops() {
    static const std::map<std::string, Op> table = {
        {"call", &Driver::opCall},         {"unload", &Driver::opUnload},
        {"screens", &Driver::opScreens},   {"window", &Driver::opWindow},
        {"activate", &Driver::opActivate}, {"deactivate", &Driver::opDeactivate},
        {"close", &Driver::opClose},       {"click", &Driver::opClick},
        {"focus", &Driver::opFocus},       {"type", &Driver::opType},
        {"clear", &Driver::opClear},       {"key", &Driver::opKey},
        {"select", &Driver::opSelect},     {"cell", &Driver::opCell},
        {"edit_button", &Driver::opEditButton}, {"choose", &Driver::opChoose},
        {"dialog", &Driver::opDialog},
        {"inspect", &Driver::opInspect},   {"tree", &Driver::opTree},
        {"focused", &Driver::opFocused},   {"dataset", &Driver::opDataset},
        {"log", &Driver::opLog},           {"config", &Driver::opConfig},
        {"quit", &Driver::opQuit},
    };
    return table;
}

// Quit and the end of input both end the loop and both return 0; pumpUntil's result, which tells
// them apart, is not used.
int Driver::run() {
    channel_.write({{"event", "ready"}});
    pumpUntil([this] { return quit_; });
    return 0;
}

// The condition is tested before each read, so one that already holds consumes no line. The same
// function serves the outermost loop and the nested ones.
bool Driver::pumpUntil(const std::function<bool()>& done) {
    std::string line;
    while (!done()) {
        // After a quit, a nested loop whose own condition does not hold gives up here with false,
        // which lets the handlers waiting on it unwind.
        if (quit_ || !channel_.readLine(line)) return false;
        handleLine(line);
        // Released screens go once no handler of theirs can be running.
        if (depth_ == 0) app_->processReleases();
    }
    return true;
}

// Replies are written as requests finish, not as they arrive. If request 1 is a click that opens a
// dialog and request 2 answers it, the reply to 2 comes first and the reply to 1 follows once the
// click returns; the id is what pairs them.
void Driver::handleLine(const std::string& line) {
    json request;
    json id = nullptr;
    try {
        request = json::parse(line);
    } catch (const json::exception&) {
        // No id can be read from such a line, so the reply carries a null one. The loop goes on
        // with the next line.
        channel_.write({{"id", nullptr}, {"ok", false}, {"error", "linha não é JSON"}});
        return;
    }
    if (!request.is_object()) {
        channel_.write({{"id", nullptr}, {"ok", false}, {"error", "a requisição deve ser um objeto"}});
        return;
    }
    // Echoed back as given, whatever its JSON type; null when the request has none.
    id = request.value("id", json(nullptr));
    json reply;
    // Raised before the handler runs, so a nested pumpUntil sees a depth of at least 1 and leaves
    // released screens alone until the outermost request is done.
    ++depth_;
    try {
        std::string op = text(request, "op");
        auto it = ops().find(op);
        if (it == ops().end()) throw RequestError("operação desconhecida: " + op);
        reply = (this->*(it->second))(request);
        // Handlers with nothing to report return {}, which is a JSON null; it becomes an object so
        // that every reply has the same shape.
        if (!reply.is_object()) reply = json::object();
        reply["ok"] = true;
    } catch (const RequestError& e) {
        // A request that cannot be carried out is the script's mistake: it gets ok false with the
        // text, and the application's error display is not involved.
        reply = {{"ok", false}, {"error", e.what()}};
    } catch (const ui::ActionError& e) {
        reply = {{"ok", false}, {"error", e.what()}};
    } catch (const std::exception& e) {
        // What escapes a user action is the application's: the host shows it.
        app_->showError(shownError(e));
        // The request counts as delivered, so ok is true even though the application failed; the
        // script has to look for the error where the host shows it.
        reply = json::object({{"ok", true}});
    }
    --depth_;
    json out = {{"id", id}};
    out.update(reply);
    channel_.write(out);
}

// Fetches a required string argument. One that is missing and one of another type, such as a
// number, are refused with the same message.
std::string Driver::text(const json& request, const char* key) {
    auto it = request.find(key);
    if (it == request.end() || !it->is_string())
        throw RequestError(std::string("falta o argumento '") + key + "'");
    return it->get<std::string>();
}

// Without a "screen", or with a null one, the active screen is meant. A name that is not found is
// refused and does not fall back to the active screen.
ui::Form& Driver::screenOf(const json& request) const {
    if (request.contains("screen") && !request["screen"].is_null()) {
        std::string name = text(request, "screen");
        ui::Form* form = app_->findScreen(name);
        if (!form) throw RequestError("tela desconhecida: " + name);
        return *form;
    }
    ui::Form* active = app_->activeScreen();
    if (!active) throw RequestError("nenhuma tela ativa");
    return *active;
}

// The control is sought only in the one screen chosen by screenOf, whose errors are reported
// before a missing "control".
ui::Control& Driver::controlOf(const json& request) const {
    ui::Form& form = screenOf(request);
    return form.find(text(request, "control"));
}

// A failure to load is turned into a RequestError, so the script reads ok false instead of the
// host showing it as an application error.
json Driver::opCall(const json& r) {
    std::string entry = text(r, "entry");
    try {
        module_.load();
    } catch (const std::exception& e) {
        throw RequestError(e.what());
    }
    module_.call(entry);  // the application's errors go to the error display
    return {};
}

// Any open screen blocks the unload; the check does not ask which entry opened it.
json Driver::opUnload(const json&) {
    if (!app_->screens().empty()) throw RequestError("feche as telas do módulo antes de descarregá-lo");
    module_.unload();
    return {};
}

// Lists the screens in the application's own order; "active" compares each with the single active
// screen.
json Driver::opScreens(const json&) {
    json list = json::array();
    for (ui::Form* f : app_->screens()) {
        list.push_back({{"name", f->name()},
                        {"class", f->screenClass()},
                        {"caption", f->caption()},
                        {"window", std::string(ui::windowStateName(f->windowState()))},
                        {"modal", f->modal()},
                        {"active", app_->activeScreen() == f}});
    }
    return {{"screens", list}};
}

// The state names are matched exactly, in lower case; any other text is refused and the window
// stays as it was.
json Driver::opWindow(const json& r) {
    ui::Form& form = screenOf(r);
    std::string state = text(r, "state");
    if (state == "normal") form.setWindowState(ui::WindowState::Normal);
    else if (state == "minimized") form.setWindowState(ui::WindowState::Minimized);
    else if (state == "maximized") form.setWindowState(ui::WindowState::Maximized);
    else throw RequestError("estado de janela desconhecido: " + state);
    return {};
}

json Driver::opActivate(const json& r) {
    app_->activateScreen(screenOf(r));
    return {};
}

json Driver::opDeactivate(const json& r) {
    app_->deactivateScreen(screenOf(r));
    return {};
}

json Driver::opClose(const json& r) {
    user_.close(screenOf(r));
    return {};
}

// A navigator is one control with several buttons, so a click on it also needs "button"; other
// controls take a plain click.
json Driver::opClick(const json& r) {
    ui::Control& c = controlOf(r);
    if (auto* nav = dynamic_cast<ui::Navigator*>(&c)) {
        // The navigator's buttons: {"op":"click","control":"dbnPadrao","button":"next"}.
        std::string b = text(r, "button");
        // Only the four moving buttons can be named, and the first whose name equals the argument
        // is pressed: "next" reaches NavButton::Next on the third try.
        for (auto button : {ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                            ui::NavButton::Last})
            if (ui::navButtonName(button) == b) {
                user_.navigate(*nav, button);
                return {};
            }
        throw RequestError("botão de navegação desconhecido: " + b);
    }
    user_.click(c);
    return {};
}

json Driver::opFocus(const json& r) {
    user_.focus(controlOf(r));
    return {};
}

json Driver::opType(const json& r) {
    user_.type(controlOf(r), text(r, "text"));
    return {};
}

json Driver::opClear(const json& r) {
    user_.clear(controlOf(r));
    return {};
}

// With a dialog open the control is not even looked up, so "control" may be left out; otherwise it
// is required.
json Driver::opKey(const json& r) {
    // While a dialog waits, keys are the dialog's, whatever control is named.
    if (user_.dialogOpen()) {
        user_.dialogKey(text(r, "key"));
        return {};
    }
    user_.key(controlOf(r), text(r, "key"));
    return {};
}

// What is selected depends on the control: a page control takes "page" as text, a radio group
// takes "index" as a number.
json Driver::opSelect(const json& r) {
    ui::Control& c = controlOf(r);
    if (auto* pages = dynamic_cast<ui::PageControl*>(&c)) {
        user_.selectPage(*pages, text(r, "page"));
        return {};
    }
    if (auto* group = dynamic_cast<ui::RadioGroup*>(&c)) {
        // The index must be written as a JSON integer: 2 is accepted, 2.0 and "2" are refused. Its
        // range is not checked here.
        if (!r.contains("index") || !r["index"].is_number_integer())
            throw RequestError("falta o argumento 'index'");
        user_.selectIndex(*group, r["index"].get<int>());
        return {};
    }
    throw RequestError("select serve a controles de páginas e grupos de opções");
}

json Driver::opCell(const json& r) {
    // The cast is made on a pointer so that a control of another kind gives null and a clear
    // refusal, where a reference cast would throw bad_cast.
    auto* grid = dynamic_cast<ui::DBGrid*>(&controlOf(r));
    if (!grid) throw RequestError("cell serve a grades");
    if (!r.contains("row") || !r["row"].is_number_integer())
        throw RequestError("falta o argumento 'row'");
    user_.cell(*grid, r["row"].get<int>(), text(r, "column"));
    return {};
}

json Driver::opEditButton(const json& r) {
    auto* grid = dynamic_cast<ui::DBGrid*>(&controlOf(r));
    if (!grid) throw RequestError("edit_button serve a grades");
    user_.editButton(*grid);
    return {};
}

json Driver::opChoose(const json& r) {
    auto* grid = dynamic_cast<ui::DBGrid*>(&controlOf(r));
    if (!grid) throw RequestError("choose serve a grades");
    user_.choose(*grid, text(r, "text"));
    return {};
}

// Two uses: with "type" the text goes into the open dialog and the reply shows the result; without
// it the whole request is passed on as the answer.
json Driver::opDialog(const json& r) {
    if (r.contains("type")) {
        json view = user_.typeInDialog(text(r, "type"));
        // The view has the shape of an event; without that member it can serve as the body of a
        // reply.
        view.erase("event");
        return view;
    }
    user_.answer(r);
    return {};
}

// The model's own description, with "widget" added only when the front end in use has something to
// say about the control.
json Driver::described(const ui::Control& c) const {
    json out = propToJson(ui::inspect(c));
    if (json widget = user_.widget(c); !widget.is_null()) out["widget"] = std::move(widget);
    return out;
}

json Driver::opInspect(const json& r) { return {{"control", described(controlOf(r))}}; }

json Driver::opTree(const json& r) {
    json list = json::array();
    for (ui::Control* c : screenOf(r).controls()) list.push_back(described(*c));
    return {{"controls", list}};
}

// Null stands for two cases: no active screen, and an active screen with no focused control.
json Driver::opFocused(const json&) {
    ui::Form* form = app_->activeScreen();
    ui::Control* c = form ? form->focusedControl() : nullptr;
    return {{"control", c ? json(c->name()) : json(nullptr)}};
}

// Given a "screen", only that one is searched, and a null there means the active screen alone.
// Without it the active screen comes first and then the others in order, so when two screens hold
// a data set of the same name the active one's wins.
json Driver::opDataset(const json& r) {
    std::string name = text(r, "name");
    data::ClientDataSet* ds = nullptr;
    if (r.contains("screen")) {
        if (auto* reg = registryOf(&screenOf(r))) ds = reg->findDataSet(name);
    } else {
        if (auto* reg = registryOf(app_->activeScreen())) ds = reg->findDataSet(name);
        for (ui::Form* f : app_->screens())
            if (auto* reg = registryOf(f); !ds && reg) ds = reg->findDataSet(name);
    }
    if (!ds) throw RequestError("conjunto de dados desconhecido: " + name);
    json fields = json::array();
    for (const auto& f : ds->fields()) {
        json field = {{"name", f->name()},
                     {"type", std::string(data::fieldTypeName(f->type()))},
                     {"label", f->displayLabel()},
                     {"visible", f->visible()},
                     {"readonly", f->readOnly()},
                     {"mask", f->editMask()}};
        field["size"] = f->size();
        fields.push_back(std::move(field));
    }
    json out = {{"name", ds->name()},
                {"active", ds->active()},
                {"state", std::string(data::stateName(ds->state()))},
                {"recno", ds->recNo()},
                {"count", ds->recordCount()},
                {"change_count", ds->changeCount()},
                {"log_changes", ds->logChanges()},
                {"fields", fields},
                {"rows", rowsToJson(*ds, false)}};
    // Builds the current record as one object, with display texts or raw values; null when the
    // data set has no current record (recNo below 0).
    auto current = [&](bool display) -> json {
        if (ds->recNo() < 0) return nullptr;
        json row = json::object();
        for (const auto& f : ds->fields())
            row[f->name()] = display ? json(f->displayText()) : valueToJson(f->value());
        return row;
    };
    out["current"] = current(false);
    // The formatted texts are added beside the raw values and only on request, so "rows" and
    // "current" keep their meaning either way.
    if (r.value("display", false)) {
        out["display_rows"] = rowsToJson(*ds, true);
        out["display_current"] = current(true);
    }
    return {{"dataset", out}};
}

json Driver::opLog(const json&) { return {{"events", user_.log().take()}}; }

// A setting that is absent stays as it is, and members not known here are ignored.
json Driver::opConfig(const json& r) {
    if (r.contains("manual_messages")) {
        if (!r["manual_messages"].is_boolean()) throw RequestError("manual_messages é booleano");
        user_.setManualMessages(r["manual_messages"].get<bool>());
    }
    return {};
}

// Only raises the flag. The reply to the quit itself is still written, then the loops stop
// reading, innermost first.
json Driver::opQuit(const json&) {
    quit_ = true;
    return {};
}

}  // namespace pedweb::hostapp
