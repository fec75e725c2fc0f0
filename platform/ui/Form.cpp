#include "ui/Form.h"

#include <algorithm>
#include <cctype>

#include "data/Errors.h"
#include "ui/Observer.h"
#include "ui/UiServices.h"

namespace pedweb::ui {

namespace {

std::string lowered(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Children in tab order: by tab order, then in the order of creation.
std::vector<Control*> tabOrdered(const Control& parent) {
    std::vector<Control*> kids;
    for (auto& c : parent.children()) kids.push_back(c.get());
    std::stable_sort(kids.begin(), kids.end(), [](Control* a, Control* b) {
        int ka = a->tabOrder() < 0 ? 1 << 20 : a->tabOrder();
        int kb = b->tabOrder() < 0 ? 1 << 20 : b->tabOrder();
        return ka < kb;
    });
    return kids;
}

void collectTabSequence(const Control& parent, std::vector<Control*>& out) {
    for (Control* c : tabOrdered(parent)) {
        if (c->acceptsFocus()) out.push_back(c);
        collectTabSequence(*c, out);
    }
}

// The chain from c up to (not including) the first ancestor that contains
// other; c first.
std::vector<Control*> chainNotContaining(Control* c, const Control* other) {
    std::vector<Control*> chain;
    for (; c && !(other && c->contains(*other)); c = c->parent()) chain.push_back(c);
    return chain;
}

}  // namespace

std::string_view windowStateName(WindowState s) {
    switch (s) {
        case WindowState::Normal:
            return "normal";
        case WindowState::Minimized:
            return "minimized";
        case WindowState::Maximized:
            return "maximized";
    }
    return "normal";
}

Form::Form(std::string name) : Control(std::move(name)) {}

Form::~Form() {
    destroyControls();
}

void Form::destroyControls() {
    focused_ = nullptr;
    destroyChildren();
}

Control* Form::findControl(std::string_view name) const {
    auto it = byName_.find(lowered(name));
    if (it != byName_.end()) return it->second;
    if (lowered(name) == lowered(this->name())) return const_cast<Form*>(this);
    return nullptr;
}

Control& Form::find(std::string_view name) const {
    if (Control* c = findControl(name)) return *c;
    throw ActionError("controle desconhecido: '" + std::string(name) + "' em " + this->name());
}

std::vector<Control*> Form::controls() const {
    std::vector<Control*> out;
    std::vector<const Control*> stack{this};
    while (!stack.empty()) {
        const Control* c = stack.back();
        stack.pop_back();
        for (auto it = c->children().rbegin(); it != c->children().rend(); ++it) {
            stack.push_back(it->get());
        }
        if (c != this) out.push_back(const_cast<Control*>(c));
    }
    return out;
}

void Form::registerControl(Control& c) {
    if (c.name().empty()) return;
    auto [it, inserted] = byName_.emplace(lowered(c.name()), &c);
    if (!inserted && it->second != &c)
        throw std::invalid_argument("nome de controle repetido: " + c.name());
}

void Form::unregisterControl(Control& c) {
    if (focused_ == &c) focused_ = nullptr;
    auto it = byName_.find(lowered(c.name()));
    if (it != byName_.end() && it->second == &c) byName_.erase(it);
}

void Form::setFocus(Control& target) {
    if (&target == focused_ || !contains(target) || !target.canFocus()) return;
    moveFocus(target);
}

void Form::moveFocus(Control& target) {
    Control* old = focused_;
    if (old && !inFocusExit_) {
        // A handler that moves the focus while we leave wins: the nested move
        // skips the exit events, and we stop here.
        inFocusExit_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{inFocusExit_};
        old->writeEditor();
        for (Control* c : chainNotContaining(old, &target))
            if (c->onExit) c->onExit(*c);
        if (focused_ != old) return;
    }
    focused_ = &target;
    if (old) old->focusLeft();
    target.focusEntered();
    for (ControlObserver* o : std::vector(observers_)) o->focusChanged(*this, old, &target);
    auto entered = chainNotContaining(&target, old);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        if (*it == this) continue;
        if ((*it)->onEnter) (*it)->onEnter(**it);
    }
}

std::vector<Control*> Form::tabSequence() const {
    std::vector<Control*> all;
    collectTabSequence(*this, all);
    std::erase_if(all, [](Control* c) { return !c->tabStop() || !c->canFocus(); });
    return all;
}

bool Form::focusNext(bool backwards) {
    auto seq = tabSequence();
    if (seq.empty()) return false;
    auto it = std::find(seq.begin(), seq.end(), focused_);
    std::size_t at;
    if (it == seq.end()) {
        at = backwards ? seq.size() - 1 : 0;
    } else {
        auto i = static_cast<std::size_t>(it - seq.begin());
        at = backwards ? (i + seq.size() - 1) % seq.size() : (i + 1) % seq.size();
    }
    if (seq[at] == focused_) return false;
    moveFocus(*seq[at]);
    return true;
}

void Form::setWindowState(WindowState s) {
    if (windowState_ == s) return;
    windowState_ = s;
    changed(Property::Window);
}

void Form::setModal(bool on) {
    if (modal_ == on) return;
    modal_ = on;
    changed(Property::Modal);
}

namespace {

Form* handlingForm = nullptr;  // the form of the innermost running handler

// Marks a form's handler as running for the life of the scope.
class HandlingScope {
  public:
    explicit HandlingScope(Form& form) : previous_(handlingForm) { handlingForm = &form; }
    ~HandlingScope() { handlingForm = previous_; }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

  private:
    Form* previous_;
};

}  // namespace

Form* Form::handling() { return handlingForm; }

void Form::runCreate() {
    HandlingScope scope(*this);
    if (onCreate) onCreate(*this);
}

void Form::activate() {
    if (active_) return;
    active_ = true;
    changed(Property::Active);
    dispatch([this] {
        if (onActivate) onActivate(*this);
    });
}

void Form::deactivate() {
    if (!active_) return;
    active_ = false;
    changed(Property::Active);
    dispatch([this] {
        if (onDeactivate) onDeactivate(*this);
    });
}

CloseAction Form::close(CloseAction defaultAction) {
    CloseAction action = defaultAction;
    bool canClose = true;
    bool done = dispatch([&] {
        if (onCloseQuery) onCloseQuery(*this, canClose);
        if (canClose && onClose) onClose(*this, action);
    });
    return done && canClose ? action : CloseAction::None;
}

void Form::runDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    dispatch([this] {
        if (onDestroy) onDestroy(*this);
    });
}

bool Form::dispatch(const std::function<void()>& handler) {
    const bool outermost = dispatchDepth_ == 0;
    bool done;
    {
        ++dispatchDepth_;
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } leave{dispatchDepth_};
        done = runHandler(handler);
        if (outermost && !destroyed_) keepFocusInSight();
    }
    return done;
}

void Form::keepFocusInSight() {
    if (!focused_ || focused_->usable()) return;
    Control* target = nullptr;
    for (Control* c = focused_->parent(); c && c != this && !target; c = c->parent())
        if (c->canFocus()) target = c;
    if (!target) {
        auto seq = tabSequence();
        if (!seq.empty()) target = seq.front();
    }
    if (target) runHandler([&] { setFocus(*target); });
}

bool Form::runHandler(const std::function<void()>& handler) {
    HandlingScope scope(*this);
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        if (!services_) throw;
        services_->showError(e.what());
    } catch (...) {
        if (!services_) throw;
        services_->showError("Erro inesperado.");
    }
    return false;
}

void Form::addObserver(ControlObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Form::removeObserver(ControlObserver* observer) {
    std::erase(observers_, observer);
}

void Form::notifyProperty(Control& control, Property property) {
    for (ControlObserver* o : std::vector(observers_)) o->propertyChanged(control, property);
}

void Form::notifyChildAdded(Control& parent, Control& child) {
    for (ControlObserver* o : std::vector(observers_)) o->childAdded(parent, child);
}

void Form::describe(PropMap& out) const {
    Control::describe(out);
    out.set("caption", caption())
        .set("window", windowStateName(windowState_))
        .set("modal", modal_)
        .set("active", active_);
}

}  // namespace pedweb::ui
