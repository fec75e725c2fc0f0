// Edits, masked edits and data-bound edits as line edits. The line edit
// never changes its text by itself: keys and typed characters go to the
// model (ui::typeText, ui::pressKey), which applies masks, key handlers and
// auto edit, and the text shown is always the model's display text (a
// password edit's is asterisks, so the secret never reaches the widget).
// The caret and the selection are the model's too: the line edit shows
// them, and what the mouse does to them (a click, a drag, a double click)
// is handed back to the model, so typing lands where the person sees it.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "ui/Actions.h"
#include "ui/Edits.h"
#include "ui/Form.h"

namespace pedweb::qtui {

namespace {

class EditBinding : public ControlBinding {
  public:
    EditBinding(FormView& view, ui::Edit& edit) : ControlBinding(view, edit), edit_(edit) {
        line_ = new QLineEdit;
        line_->setObjectName(qs(edit.name()));
        line_->setContextMenuPolicy(Qt::NoContextMenu);  // no paste around the model
        line_->setAcceptDrops(false);
        line_->setDragEnabled(false);
        line_->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(line_, &QLineEdit::cursorPositionChanged, line_,
                         [this] { selectionMovedByMouse(); });
        QObject::connect(line_, &QLineEdit::selectionChanged, line_,
                         [this] { selectionMovedByMouse(); });
        watch(*line_);
    }
    QWidget* widget() const override { return line_; }

    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Text)) {
            line_->setEchoMode(edit_.password() ? QLineEdit::Password : QLineEdit::Normal);
            QString shown = qs(edit_.displayText());
            if (line_->text() != shown) {
                Syncing guard(*this);
                line_->setText(shown);
            }
        }
        if (changes.touches(P::Text, P::Caret)) showSelection();
        if (changes.touches(P::ReadOnly)) line_->setReadOnly(edit_.readOnly());
    }

  protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }

    bool handleEvent(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && edit_.acceptsFocus()) {
            auto& key = *static_cast<QKeyEvent*>(event);
            if (menuShortcut(key)) return ControlBinding::handleEvent(watched, event);
            if (key.matches(QKeySequence::SelectAll)) {
                this->view().act([e = &edit_] {
                    ui::focus(*e);
                    e->selectAll();
                });
                return true;
            }
            if (key.matches(QKeySequence::Copy)) {
                copySelection();
                return true;
            }
            if (key.matches(QKeySequence::Cut)) {
                if (copySelection())
                    this->view().act([e = &edit_] { ui::pressKey(*e, "Delete"); });
                return true;
            }
        }
        return ControlBinding::handleEvent(watched, event);
    }

  private:
    // While the binding itself moves the widget's text or caret, Qt's
    // notices of it are no person's doing.
    struct Syncing {
        explicit Syncing(EditBinding& b) : b_(b), was_(b.syncing_) { b_.syncing_ = true; }
        ~Syncing() { b_.syncing_ = was_; }
        Syncing(const Syncing&) = delete;
        Syncing& operator=(const Syncing&) = delete;
        EditBinding& b_;
        bool was_;
    };

    void showSelection() {
        const int caret = static_cast<int>(edit_.caret());
        const int start = static_cast<int>(edit_.selectionStart());
        const int end = static_cast<int>(edit_.selectionEnd());
        Syncing guard(*this);
        if (start == end) {
            if (line_->hasSelectedText()) line_->deselect();
            line_->setCursorPosition(caret);
        } else if (caret == start) {
            line_->setSelection(end, start - end);
        } else {
            line_->setSelection(start, end - start);
        }
    }

    bool copySelection() {
        std::string text = edit_.selectedText();
        if (text.empty()) return false;
        QApplication::clipboard()->setText(qs(text));
        return true;
    }

    // A click or a drag moved the widget's caret: the model follows once
    // the focus (which a click may be bringing here) has settled.
    void selectionMovedByMouse() {
        if (syncing_) return;
        int caret = line_->cursorPosition();
        int anchor = caret;
        if (line_->hasSelectedText()) {
            int start = line_->selectionStart(), length = line_->selectionLength();
            anchor = caret == start ? start + length : start;
        }
        QTimer::singleShot(0, line_, [this, anchor, caret] {
            if (!this->view().attached()) return;
            if (this->view().form().focusedControl() == &edit_)
                edit_.select(static_cast<std::size_t>(anchor), static_cast<std::size_t>(caret));
            showSelection();
        });
    }

    ui::Edit& edit_;
    QLineEdit* line_;
    bool syncing_ = false;
};

}  // namespace

std::unique_ptr<ControlBinding> makeEditBinding(FormView& view, ui::Control& control) {
    if (auto* edit = dynamic_cast<ui::Edit*>(&control))
        return std::make_unique<EditBinding>(view, *edit);
    return nullptr;
}

}  // namespace pedweb::qtui
