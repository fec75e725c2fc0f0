/*
 * Lets a driver script act as the user of the Qt dialogs. waitFor records a wait on the waits_
 * stack, runs the base class's dialog, and removes the wait when the dialog ends, while
 * takesRequests uses the top of that stack to decide whether a script request may be served in the
 * nested event loop. openDialog gives access to the innermost unanswered dialog, and an answer
 * stored there is what waitFor returns. The depth and wake callbacks must be connected before the
 * first wait.
 */
#include "QtDriverFrontEnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "WidgetInput.h"
#include "data/ClientDataSet.h"
#include "host/Application.h"
#include "ui/Form.h"

namespace pedweb::hostapp {

namespace {

// The driver answers messages itself: OK is clicked once the box is up.
void clickOkWhenShown(int attempt = 0) {
    // The box is not open yet when this is called, so it is looked for from the event loop: at
    // once, then every 10 ms for up to 200 more tries, about two seconds, before giving up.
    QTimer::singleShot(attempt == 0 ? 0 : 10, [attempt] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The object names keep this click away from other dialogs that happen to be modal at that
        // moment.
        const bool message = box && (box->objectName() == QLatin1String("errorMessage") ||
                                     box->objectName() == QLatin1String("infoMessage"));
        if (!message || !box->isVisible()) {
            if (attempt < 200) clickOkWhenShown(attempt + 1);
            return;
        }
        // The click can close and delete the box even when it ends in an exception, so the
        // fallback uses a pointer that turns null with it.
        QPointer<QMessageBox> guard(box);
        for (QAbstractButton* b : box->buttons()) {
            try {
                widgetinput::click(*b, "OK");
            } catch (const std::exception&) {
                if (guard) guard->accept();  // no way through the widgets: close it
            }
            return;
        }
    });
}

}  // namespace

bool QtDriverFrontEnd::done(const Wait& w) const {
    if (w.modal) {
        host::Application& app = host::Application::current();
        // hasScreen comes first, so a form that is already gone is not dereferenced to ask whether
        // it is visible.
        return !app.hasScreen(w.modal) || !w.modal->visible();
    }
    return w.dialog.answer.has_value();
}

bool QtDriverFrontEnd::takesRequests(int depth) const {
    if (depth == 0) return true;
    // Within a request, only the innermost wait can take another, and only at the depth where it
    // began: a wait begun at depth 1 takes requests at depth 1 but not at 2, and none once it is
    // done.
    return !waits_.empty() && waits_.back().level == depth && waits_.back().ready &&
           !done(waits_.back());
}

OpenDialog& QtDriverFrontEnd::openDialog() {
    // Searches from the newest wait back, passing over modal screens and dialogs that already have
    // an answer.
    for (auto it = waits_.rbegin(); it != waits_.rend(); ++it)
        if (!it->modal && !it->dialog.answer) return it->dialog;
    throw RequestError("nenhum diálogo aberto");
}

bool QtDriverFrontEnd::hasOpenDialog() const {
    for (auto it = waits_.rbegin(); it != waits_.rend(); ++it)
        if (!it->modal && !it->dialog.answer) return true;
    return false;
}

json QtDriverFrontEnd::waitFor(Wait wait, const json& event, const std::function<void()>& run) {
    wait.level = depth_();
    wait.dialog.event = event;
    // Read before the move below, after which wait no longer holds a usable state.
    const bool ready = wait.ready;
    waits_.push_back(std::move(wait));
    // This is the wait's own position in the stack, counted from 1, and not the request depth
    // stored in level.
    const std::size_t depth = waits_.size();
    // The event goes out before the dialog opens. Waking only schedules the serving, so the next
    // request is handled by the dialog's own event loop inside run.
    if (ready) {
        channel_.write(event);
        wake_();
    }
    // The destructor also runs when run throws, so a failed dialog leaves no wait behind. It wakes
    // the driver because requests held back by this wait may now be served.
    struct Pop {
        QtDriverFrontEnd& fe;
        std::size_t depth;
        json answer;
        ~Pop() {
            if (fe.waits_.size() >= depth) fe.waits_.resize(depth - 1);
            fe.wake_();
        }
    } pop{*this, depth, nullptr};
    run();
    // The answer is copied into the return value before pop removes the wait that holds it.
    if (waits_.size() >= depth && waits_[depth - 1].dialog.answer)
        return *waits_[depth - 1].dialog.answer;
    return nullptr;
}

void QtDriverFrontEnd::showMessage(host::Severity severity, const std::string& text) {
    log_.message(severity, text);
    if (!manualMessages()) {
        // Scheduled before the box opens, because showMessage does not return until the box is
        // closed and its event loop is what fires the timer.
        clickOkWhenShown();
        QtFrontEnd::showMessage(severity, text);
        return;
    }
    waitFor({{"message"}}, messageEvent(severity, text),
            [&] { QtFrontEnd::showMessage(severity, text); });
}

host::DialogButton QtDriverFrontEnd::ask(const std::string& title, const std::string& text,
                                         const std::vector<host::DialogButton>& buttons) {
    Wait w{{"ask"}};
    w.dialog.buttons = buttons;
    host::DialogButton chosen = buttons.empty() ? host::DialogButton::Cancel : buttons.back();
    waitFor(std::move(w), askEvent(title, text, buttons),
            [&] { chosen = QtFrontEnd::ask(title, text, buttons); });
    log_.ask(text, chosen);
    return chosen;
}

bool QtDriverFrontEnd::lookup(const host::LookupRequest& request) {
    bool picked = false;
    json a = waitFor({{"lookup", request.dataSet}}, lookupEvent(request),
                     [&] { picked = QtFrontEnd::lookup(request); });
    const data::ClientDataSet& ds = *request.dataSet;
    // The log follows what the dialog returned: "cancel" when nothing was picked, the script's own
    // "pick" when it gave one, and otherwise the data set's current record, as after a choice made
    // with the keyboard.
    log_.answered("lookup", request.title,
                  !picked                  ? json("cancel")
                  : answerGives(a, "pick") ? a["pick"]
                                           : rowsToJson(ds, std::vector<int>{ds.recNo()}).at(0));
    return picked;
}

std::optional<std::vector<std::string>> QtDriverFrontEnd::pickList(
    const host::PickListRequest& request) {
    std::optional<std::vector<std::string>> keys;
    json a = waitFor({{"picklist", request.dataSet, request.keyField}}, pickListEvent(request),
                     [&] { keys = QtFrontEnd::pickList(request); });
    // Confirmed by keyboard (Enter) as well as by a "mark" answer: the log
    // names the keys the list gave, as the headless front end's does.
    log_.answered("picklist", request.title,
                  !keys ? json("cancel") : answerGives(a, "mark") ? a["mark"] : json(*keys));
    return keys;
}

bool QtDriverFrontEnd::search(data::ClientDataSet& ds) {
    bool found = false;
    json a = waitFor({{"search", &ds}}, searchEvent(ds), [&] { found = QtFrontEnd::search(ds); });
    if (!answerGives(a, "find"))
        log_.answered("search", "Procurar", "cancel");
    else
        log_.answered("search", "Procurar", found ? a["find"] : json("not found"));
    return found;
}

void QtDriverFrontEnd::announceWhenShown(std::size_t depth, const json& event, int attempt) {
    QTimer::singleShot(attempt == 0 ? 0 : 10, [this, depth, event, attempt] {
        // The wait may have ended or been announced while the timer was pending; the size test
        // also guards the index.
        if (waits_.size() < depth || waits_[depth - 1].ready) return;
        QWidget* modal = QApplication::activeModalWidget();
        // After 200 retries the event is sent even with no window up, so the script is not left
        // waiting for it.
        if ((!modal || !modal->isVisible()) && attempt < 200) {
            announceWhenShown(depth, event, attempt + 1);
            return;
        }
        if (modal) {
            try {
                widgetinput::waitUntilShown(*modal);
            } catch (const std::exception&) {
                // Not active in time: the requests go on regardless.
            }
        }
        // Must be set before waking, since takesRequests refuses a wait that is not ready.
        waits_[depth - 1].ready = true;
        channel_.write(event);
        wake_();
    });
}

void QtDriverFrontEnd::runModal(ui::Form& form) {
    Wait w{{"modal"}};
    w.modal = &form;
    // Makes waitFor skip its own announcement, leaving it to announceWhenShown.
    w.ready = false;
    const json event = {{"event", "modal"}, {"screen", form.name()}};
    waitFor(std::move(w), event, [&] {
        // The script hears of the screen, and its next request is taken,
        // only once the screen's window is up and has the keyboard: a
        // request served before would go to the window behind it.
        announceWhenShown(waits_.size(), event, 0);
        // The timer set above fires in the event loop that this call runs.
        QtFrontEnd::runModal(form);
    });
}

}  // namespace pedweb::hostapp
