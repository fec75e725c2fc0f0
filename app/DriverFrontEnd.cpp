/*
 * Lets a script answer the application's dialogs while the application's calls stay blocking.
 * Opening one pushes an OpenDialog on pending_, writes an event and runs a nested pump; later
 * requests reach answer, typeInDialog or dialogKey, which work on the innermost dialog. Once an
 * answer is stored there, waitForAnswer removes the entry and returns it, and the method that
 * opened the dialog moves the data set or builds its result and logs the outcome. When the input
 * ends first, the answer is null.
 */
#include "DriverFrontEnd.h"

#include <algorithm>

#include "data/ClientDataSet.h"
#include "host/Application.h"
#include "host/DialogRows.h"
#include "ui/Form.h"
#include "ui/Keys.h"
#include "data/Utf8.h"

namespace pedweb::hostapp {

namespace {

// Prepares the state of a dialog that lists rows. The marks exist only for a picklist, one per row
// of the data set and not per row shown, so a row number indexes them directly whatever the filter
// hides.
OpenDialog rowsDialog(const char* kind, data::ClientDataSet& ds, const std::string& key,
                      const std::vector<host::DialogColumn>& columns, json event) {
    OpenDialog d{kind, &ds, key};
    d.event = std::move(event);
    const bool marks = d.kind == "picklist";
    d.fields = host::dialogFields(ds, columns, marks);
    // The highlight starts on the current record, or on row 0 when there is none.
    d.highlighted = ds.recNo() >= 0 ? ds.recNo() : 0;
    if (marks) {
        d.marks.assign(static_cast<std::size_t>(ds.recordCount()), false);
        if (const data::Field* mark = host::markField(ds))
            for (int r = 0; r < ds.recordCount(); ++r)
                d.marks[static_cast<std::size_t>(r)] = ds.displayTextAt(r, *mark) == "S";
    }
    return d;
}

// Row numbers come out in ascending order, not in the order of marking, and include marked rows
// that the filter now hides.
std::vector<int> markedRows(const OpenDialog& d) {
    std::vector<int> rows;
    for (std::size_t r = 0; r < d.marks.size(); ++r)
        if (d.marks[r]) rows.push_back(static_cast<int>(r));
    return rows;
}

// The highlighted row's place among those shown (the first when it is hidden).
std::size_t placeOf(const std::vector<int>& shown, int row) {
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == row) return i;
    return 0;
}

}  // namespace

// Blocks the caller until the dialog it opens has an answer. The requests served meanwhile may
// open further dialogs, each waiting in its own nested pump.
json DriverFrontEnd::waitForAnswer(OpenDialog pending, json event) {
    // Dialogs made by rowsDialog already carry their event; the others receive it here.
    if (pending.event.is_null()) pending.event = event;
    if (pending.kind == "ask") {
        // The focus starts on the default button, so Enter with no other key before it presses
        // that one.
        const host::DialogButton enter = host::defaultButton(pending.buttons);
        for (std::size_t i = 0; i < pending.buttons.size(); ++i)
            if (pending.buttons[i] == enter) pending.focusedButton = i;
    }
    // Pushed before the event is written, so a request sent in response finds the dialog open.
    pending_.push_back(std::move(pending));
    // The dialog's own place counted from 1: a dialog opened over the first has depth 2 and
    // shrinks the list back to 1 before the outer wait tests its condition again, so back() is
    // then the outer dialog.
    std::size_t depth = pending_.size();
    channel_.write(event);
    bool answered = pump_([&] { return pending_.size() < depth || pending_.back().answer.has_value(); });
    json answer;
    if (answered && pending_.size() >= depth && pending_.back().answer) answer = *pending_.back().answer;
    // Drops this entry and whatever may still lie above it, also when no answer came; a leftover
    // would receive the next dialog's keys.
    if (pending_.size() >= depth) pending_.resize(depth - 1);
    return answer;  // null when the input ended before an answer
}

// The check throws before anything is stored, so a refused answer leaves the dialog open for
// another try. A stored one takes effect when the waiting pump next tests its condition.
void DriverFrontEnd::answer(const json& request) {
    if (pending_.empty()) throw RequestError("nenhum diálogo aberto");
    checkAnswer(pending_.back(), request);
    pending_.back().answer = request;
}

// Adds to the filter, as typing does, and does not replace it: "ma" and then "r" filter by "mar".
json DriverFrontEnd::typeInDialog(const std::string& text) {
    if (pending_.empty()) throw RequestError("nenhum diálogo aberto");
    OpenDialog& d = pending_.back();
    if (d.kind != "lookup" && d.kind != "picklist" && d.kind != "search")
        throw RequestError("o diálogo aberto não tem onde digitar");
    try {
        // Checked before the text is added, so the filter stays valid UTF-8; Backspace in
        // dialogKey decodes it again.
        data::decodeUtf8(text);
    } catch (const std::invalid_argument&) {
        throw RequestError("texto inválido para digitar");
    }
    d.filter += text;
    // Typing puts the focus in the filter, so a later Backspace edits it. The highlight goes to
    // the first row shown, or stays where it was when none is.
    d.inList = false;
    const std::vector<int> shown = shownRows(d);
    if (!shown.empty()) d.highlighted = shown.front();
    json view = dialogView(d, shown, keysOf(d, markedRows(d)));
    channel_.write(view);
    return view;
}

// Applies one key to the innermost dialog. A key either changes its state or stores an answer in
// the same form a script would send; keys without a meaning for that kind of dialog are ignored.
void DriverFrontEnd::dialogKey(const std::string& name) {
    if (pending_.empty()) throw RequestError("nenhum diálogo aberto");
    auto stroke = ui::parseKeyStroke(name);
    if (!stroke) throw RequestError("tecla desconhecida: " + name);
    OpenDialog& d = pending_.back();
    const ui::KeyCode k = stroke->key;
    // Shift is left out on purpose of the test: only Ctrl and Alt keep Space from marking or being
    // typed.
    const bool plain = !stroke->shift.ctrl && !stroke->shift.alt;
    if (d.kind == "message") {
        if (k == ui::keys::Enter || k == ui::keys::Escape || k == ui::keys::Space)
            d.answer = json{{"button", "OK"}};
        return;
    }
    if (d.kind == "ask") {
        const std::size_t n = d.buttons.size();
        // With no buttons the code below would take the last of an empty list and divide by zero.
        if (n == 0) return;
        auto press = [&](host::DialogButton b) { d.answer = json{{"button", host::buttonName(b)}}; };
        // Escape stands for the last button, whatever it is. Focus moves wrap around: with three
        // buttons, Left from 0 gives (0 + 3 - 1) % 3 = 2. Adding n first keeps the unsigned value
        // from going below zero.
        if (k == ui::keys::Enter || k == ui::keys::Space) press(d.buttons[d.focusedButton]);
        else if (k == ui::keys::Escape) press(d.buttons.back());
        else if ((k == ui::keys::Tab && !stroke->shift.shift) || k == ui::keys::Right)
            d.focusedButton = (d.focusedButton + 1) % n;
        else if (k == ui::keys::Tab || k == ui::keys::Left)
            d.focusedButton = (d.focusedButton + n - 1) % n;
        else if (!stroke->shift.ctrl)
            // A button's underlined letter (Sim, Não) presses it.
            for (host::DialogButton b : d.buttons)
                if ((b == host::DialogButton::Yes && k == 'S') || (b == host::DialogButton::No && k == 'N'))
                    press(b);
        return;
    }
    if (k == ui::keys::Escape) {
        d.answer = json{{"cancel", true}};
        return;
    }
    if (d.kind == "search") return;  // the value is typed with dialog type
    const std::vector<int> shown = shownRows(d);
    const std::size_t at = placeOf(shown, d.highlighted);
    // Moves among the rows shown and translates the place back to a data set row. With rows 2, 5
    // and 9 shown and 5 highlighted, PageDown asks for place 11, which is clamped to 2, row 9. The
    // signed type lets Up from the first place reach -1 before clamping.
    auto highlight = [&](long place) {
        if (shown.empty()) return;
        place = std::clamp(place, 0L, static_cast<long>(shown.size()) - 1);
        d.highlighted = shown[static_cast<std::size_t>(place)];
    };
    const long here = static_cast<long>(at);
    if (k == ui::keys::Up) highlight(here - 1);
    else if (k == ui::keys::Down) highlight(here + 1);
    else if (k == ui::keys::PageUp) highlight(here - 10);
    else if (k == ui::keys::PageDown) highlight(here + 10);
    else if (k == ui::keys::Tab) d.inList = !d.inList;
    else if (k == ui::keys::Backspace && !d.inList && !d.filter.empty()) {
        // Removes a whole code point, not a byte: an accented letter takes two bytes in UTF-8, and
        // cutting one would leave the filter undecodable.
        std::u32string chars = data::decodeUtf8(d.filter);
        chars.pop_back();
        d.filter = data::encodeUtf8(chars);
    } else if (k == ui::keys::Space && plain && d.kind == "picklist" && d.inList) {
        // Marks only with the focus in the list; elsewhere, and in a lookup even there, Space is
        // typed into the filter. The guard matters for an empty data set, where row 0 is
        // highlighted but there are no marks.
        if (!shown.empty()) d.marks[static_cast<std::size_t>(d.highlighted)] = !d.marks[static_cast<std::size_t>(d.highlighted)];
    } else if (k == ui::keys::Space && plain) {
        d.filter += ' ';
    } else if (stroke->shift.alt && (k == 'M' || k == 'D') && d.kind == "picklist") {
        // Alt+M marks and Alt+D unmarks the rows shown; hidden rows keep their marks.
        for (int r : shown) d.marks[static_cast<std::size_t>(r)] = k == 'M';
    } else if (k == ui::keys::Enter) {
        // A lookup with no row shown stays open, while a picklist may be confirmed with nothing
        // marked. The members pick_row and mark_rows hold row numbers and are kept apart from the
        // pick and mark of a script, which hold values.
        if (d.kind == "lookup" && !shown.empty())
            d.answer = json{{"pick_row", d.highlighted}};
        else if (d.kind == "picklist")
            d.answer = json{{"mark_rows", markedRows(d)}};
    }
}

// The message is logged in any case, but it blocks as a dialog only when manual messages are on.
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

// On success the data set is left on the chosen row; on cancel it is not moved here.
bool DriverFrontEnd::lookup(const host::LookupRequest& request) {
    data::ClientDataSet& ds = *request.dataSet;
    json event = lookupEvent(request);
    json a = waitForAnswer(rowsDialog("lookup", ds, {}, request.columns, event), event);
    if (a.is_object() && a.contains("pick_row")) {
        // Enter on the highlighted row.
        const int row = a["pick_row"].get<int>();
        ds.moveTo(row);
        log_.answered("lookup", request.title, rowsToJson(ds, std::vector<int>{row}).at(0));
        return true;
    }
    if (!answerGives(a, "pick")) {
        log_.answered("lookup", request.title, "cancel");
        return false;
    }
    ds.moveTo(findRow(ds, a["pick"]));
    log_.answered("lookup", request.title, a["pick"]);
    return true;
}

// No value means cancelled, while an empty list means confirmed with nothing marked.
std::optional<std::vector<std::string>> DriverFrontEnd::pickList(
    const host::PickListRequest& request) {
    data::ClientDataSet& ds = *request.dataSet;
    json event = pickListEvent(request);
    OpenDialog d = rowsDialog("picklist", ds, request.keyField, request.columns, event);
    // Added to the marks rowsDialog took from the data set's mark field; neither set replaces the
    // other.
    for (int r : host::startMarkedRows(request)) d.marks[static_cast<std::size_t>(r)] = true;
    // Passed as a copy, because d is needed afterwards to turn marked rows into keys.
    json a = waitForAnswer(d, event);
    std::vector<std::string> keys;
    if (a.is_object() && a.contains("mark_rows")) {
        // Enter with the rows marked by keyboard.
        d.dataSet = &ds;
        keys = keysOf(d, a["mark_rows"].get<std::vector<int>>());
        log_.answered("picklist", request.title, keys);
        return keys;
    }
    if (!answerGives(a, "mark")) {
        log_.answered("picklist", request.title, "cancel");
        return std::nullopt;
    }
    // Keys are returned as text, so a number is written out: 12 becomes "12". The log keeps the
    // answer as it was sent.
    for (const auto& k : a["mark"])
        keys.push_back(k.is_string() ? k.get<std::string>() : k.dump());
    log_.answered("picklist", request.title, a["mark"]);
    return keys;
}

namespace {

// One field given: the row the search dialog finds for that value typed (a
// code padded as the screens pad it, the beginning of a text); several:
// the first row equal in all of them.
int searchedRow(const data::ClientDataSet& ds, const json& find) {
    if (!find.is_object() || find.size() != 1) return findRow(ds, find);
    const data::Field* field = ds.findField(find.begin().key());
    if (!field) return findRow(ds, find);  // refused with the field's name
    const json& value = *find.begin();
    // A value that is neither text nor number, such as null or true, searches as an empty text.
    const std::string typed = value.is_string()   ? value.get<std::string>()
                              : value.is_number() ? data::valueToString(value.get<double>())
                                                  : std::string();
    return host::searchRow(ds, *field, typed);
}

}  // namespace

// Cancelling and finding nothing both return false and leave the data set where it was; only the
// log tells them apart.
bool DriverFrontEnd::search(data::ClientDataSet& ds) {
    json a = waitForAnswer({"search", &ds}, searchEvent(ds));
    if (!answerGives(a, "find")) {
        log_.answered("search", "Procurar", "cancel");
        return false;
    }
    int row = searchedRow(ds, a["find"]);
    if (row >= 0) ds.moveTo(row);
    log_.answered("search", "Procurar", row >= 0 ? a["find"] : json("not found"));
    return row >= 0;
}

// A modal screen is no entry in pending_: requests go on acting on its controls. The wait ends
// when the application no longer holds the form or it is hidden, and also when the input ends.
void DriverFrontEnd::runModal(ui::Form& form) {
    channel_.write({{"event", "modal"}, {"screen", form.name()}});
    host::Application& app = host::Application::current();
    // hasScreen comes first, so a form the application has already let go is not dereferenced.
    pump_([&] { return !app.hasScreen(&form) || !form.visible(); });
}

}  // namespace pedweb::hostapp
