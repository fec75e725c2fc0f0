/*
 * Owns the host's screens and drives their life: adopted, shown, activated, closed, released and
 * finally destroyed. Closing only hides a screen and may queue it in released_; processReleases
 * destroys it later, so handlers still running on it can return. At most one screen is active,
 * held in active_, and modalStack_ keeps a closing screen from handing activation to another while
 * a modal one is open. Steps of this life are reported to the front end, which also supplies
 * messages, questions and the modal loop.
 */
#include "Application.h"

#include <algorithm>

#include "data/DataSource.h"
#include "data/Errors.h"
#include "ui/Buttons.h"

namespace pedweb::host {

namespace {
Application* runningApplication = nullptr;  // the host's one application object
}

Application::Application(FrontEnd& frontEnd) : frontEnd_(frontEnd) { runningApplication = this; }

// All screens drop their controls while every form still exists, and only then are the forms
// destroyed. The global pointer is cleared last, so current() still works during this.
Application::~Application() {
    for (auto& s : screens_) s->destroyControls();
    screens_.clear();
    if (runningApplication == this) runningApplication = nullptr;
}

Application& Application::current() {
    if (!runningApplication) throw UserError("Nenhuma aplicação hospedeira em execução.");
    return *runningApplication;
}

bool Application::running() { return runningApplication != nullptr; }

// Services and observer are set before runCreate, so the create handler can already use them.
void Application::adoptScreen(std::unique_ptr<ui::Form> screen) {
    ui::Form& form = *screen;
    form.setServices(this);
    form.addObserver(this);
    screens_.push_back(std::move(screen));
    frontEnd_.noteScreen(form.name(), ScreenEvent::Create);
    try {
        // On failure the screen leaves the list and is destroyed, and the caller gets the
        // exception.
        form.runCreate();
    } catch (...) {
        // A screen whose creation failed is not kept.
        std::erase_if(screens_, [&](const auto& s) { return s.get() == &form; });
        throw;
    }
}

void Application::showScreen(ui::Form& form) {
    bool wasVisible = form.visible();
    form.setVisible(true);
    // Tested with the earlier visibility: showing a screen that is already visible and active
    // reports nothing.
    if (!wasVisible || !form.active()) frontEnd_.noteScreen(form.name(), ScreenEvent::Show);
    frontEnd_.showChild(form);
    activateScreen(form);
    focusFirst(form);
}

void Application::focusFirst(ui::Form& form) {
    // A screen opens with the keyboard on its first control, unless its own
    // handlers put it elsewhere.
    if (!form.focusedControl() && form.visible()) form.dispatch([&] { form.focusNext(false); });
}

void Application::activateScreen(ui::Form& form) {
    if (active_ == &form) return;
    if (active_) deactivateScreen(*active_);
    // Set before the form's own activation, so a nested call for the same screen returns at once.
    active_ = &form;
    frontEnd_.noteScreen(form.name(), ScreenEvent::Activate);
    form.activate();
}

void Application::deactivateScreen(ui::Form& form) {
    if (active_ != &form) return;
    // Cleared before the form is told, so a nested deactivation does nothing.
    active_ = nullptr;
    frontEnd_.noteScreen(form.name(), ScreenEvent::Deactivate);
    form.deactivate();
}

bool Application::closeScreen(ui::Form& form) {
    // Hide is the default that the form's close handling may replace; None means the screen stays
    // open.
    ui::CloseAction action = form.close(ui::CloseAction::Hide);
    if (action == ui::CloseAction::None) return false;
    frontEnd_.noteScreen(form.name(), ScreenEvent::Close);
    // A minimized screen stays visible and counts as not closed, hence false.
    if (action == ui::CloseAction::Minimize) {
        form.setWindowState(ui::WindowState::Minimized);
        return false;
    }
    bool wasActive = active_ == &form;
    if (wasActive) deactivateScreen(form);
    form.setVisible(false);
    frontEnd_.screenClosed(form);
    if (action == ui::CloseAction::Free) releaseScreen(form);
    // While a modal screen is open, showModal chooses the next active screen itself.
    if (wasActive && modalStack_.empty()) activateNext(&form);
    return true;
}

void Application::showModal(ui::Form& form) {
    ui::Form* previous = active_;
    form.setModal(true);
    modalStack_.push_back(&form);
    form.setVisible(true);
    frontEnd_.noteScreen(form.name(), ScreenEvent::Show);
    activateScreen(form);
    focusFirst(form);
    try {
        frontEnd_.runModal(form);
    } catch (...) {
        // Without this, a failed modal loop would leave the stack filled and activateNext blocked
        // for good.
        std::erase(modalStack_, &form);
        throw;
    }
    std::erase(modalStack_, &form);
    // The form may have been destroyed during the modal loop, so its pointer is looked up before
    // it is used; the same goes for previous.
    if (hasScreen(&form) && form.visible()) closeScreen(form);
    if (previous && hasScreen(previous) && previous->visible()) activateScreen(*previous);
}

void Application::releaseScreen(ui::Form& form) {
    // Queued once only, however often the release is asked for.
    if (std::find(released_.begin(), released_.end(), &form) == released_.end())
        released_.push_back(&form);
}

void Application::processReleases() {
    while (!released_.empty()) {
        ui::Form* form = released_.front();
        // Taken off the queue before destruction, so a release made by a destroy handler is picked
        // up by this same loop.
        released_.erase(released_.begin());
        if (hasScreen(form)) destroyScreen(*form);
    }
}

void Application::destroyScreen(ui::Form& form) {
    if (active_ == &form) deactivateScreen(form);
    // Copied because the name is still needed after the destroy handler has run.
    std::string name = form.name();
    form.runDestroy();
    frontEnd_.noteScreen(name, ScreenEvent::Destroy);
    // Searched only now, as the handler may have changed the list.
    auto it = std::find_if(screens_.begin(), screens_.end(),
                           [&](const auto& s) { return s.get() == &form; });
    if (it == screens_.end()) return;
    // Moved out first, so the screen is no longer listed while its destructor runs.
    std::unique_ptr<ui::Form> doomed = std::move(*it);
    screens_.erase(it);
    doomed.reset();
}

void Application::activateNext(ui::Form* except) {
    // Latest adopted first; hidden and released screens are passed over.
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
        ui::Form* f = it->get();
        if (f != except && f->visible() &&
            std::find(released_.begin(), released_.end(), f) == released_.end()) {
            activateScreen(*f);
            return;
        }
    }
}

std::vector<ui::Form*> Application::screens() const {
    std::vector<ui::Form*> out;
    for (const auto& s : screens_) out.push_back(s.get());
    return out;
}

ui::Form* Application::findScreen(std::string_view name) const {
    for (const auto& s : screens_)
        if (s->name() == name || s->screenClass() == name) return s.get();
    return nullptr;
}

bool Application::hasScreen(const ui::Form* form) const {
    return std::any_of(screens_.begin(), screens_.end(),
                       [&](const auto& s) { return s.get() == form; });
}

void Application::focusChanged(ui::Form&, ui::Control*, ui::Control* current) {
    if (current) frontEnd_.noteFocus(current->name());
}

void Application::busyOn(int kind) {
    busy_ = true;
    frontEnd_.busyOn(kind);
}

void Application::busyOff() {
    // The front end is told once, even when called twice.
    if (!busy_) return;
    busy_ = false;
    frontEnd_.busyOff();
}

void Application::showError(const std::string& text) {
    frontEnd_.showMessage(Severity::Error, text);
}

// Any answer but Yes counts as no.
bool Application::confirm(const std::string& text) {
    return frontEnd_.ask("Confirmação", text, {DialogButton::Yes, DialogButton::No}) ==
           DialogButton::Yes;
}

bool Application::pickLookupRow(ui::LookupButton& button) {
    LookupRequest request;
    request.title = button.title();
    request.dataSet = button.dataSource() ? button.dataSource()->dataSet() : nullptr;
    if (!request.dataSet) return false;
    // Empty or unknown field names give no column; without a data set there is no lookup.
    for (const std::string& field : {button.fieldCodigo(), button.fieldNome()}) {
        if (field.empty()) continue;
        if (data::Field* f = request.dataSet->findField(field))
            request.columns.push_back({f->name(), f->displayLabel()});
    }
    return frontEnd_.lookup(request);
}

}  // namespace pedweb::host
