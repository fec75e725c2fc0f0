// Edits, masked edits and data-bound edits as line edits. The line edit
// never changes its text by itself: keys and typed characters go to the
// model (ui::typeText, ui::pressKey), which applies masks, key handlers and
// auto edit, and the text shown is always the model's display text (a
// password edit's is asterisks, so the secret never reaches the widget).
#include <QLineEdit>

#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "QtMask.h"
#include "ui/Edits.h"

namespace pedweb::qtui {

namespace {

class EditBinding : public ControlBinding {
  public:
    EditBinding(FormView& view, ui::Edit& edit) : ControlBinding(view, edit), edit_(edit) {
        line_ = new QLineEdit;
        line_->setObjectName(qs(edit.name()));
        line_->setContextMenuPolicy(Qt::NoContextMenu);  // no paste around the model
        line_->setAcceptDrops(false);
        line_->setFocusPolicy(Qt::StrongFocus);
        watch(*line_);
    }
    QWidget* widget() const override { return line_; }

    void refresh(std::string_view property) override {
        ControlBinding::refresh(property);
        const bool all = property.empty();
        if (all || property == "mask" || property == "text") syncMask();
        if (all || property == "text") {
            line_->setEchoMode(edit_.password() ? QLineEdit::Password : QLineEdit::Normal);
            QString shown = qs(edit_.displayText());
            if (line_->text() != shown || line_->displayText() != shown) line_->setText(shown);
        }
        if (all || property == "readonly") line_->setReadOnly(edit_.readOnly());
    }

  protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }

  private:
    std::string currentMask() const {
        if (auto* db = dynamic_cast<ui::DBEdit*>(&edit_))
            return db->field() ? db->field()->editMask() : "";
        if (auto* masked = dynamic_cast<ui::MaskEdit*>(&edit_)) return masked->editMask();
        return {};
    }
    void syncMask() {
        std::string mask = edit_.password() ? std::string() : currentMask();
        if (mask == appliedMask_) return;
        appliedMask_ = mask;
        line_->setInputMask(qtInputMask(mask));
    }

    ui::Edit& edit_;
    QLineEdit* line_;
    std::string appliedMask_;
};

}  // namespace

std::unique_ptr<ControlBinding> makeEditBinding(FormView& view, ui::Control& control) {
    if (auto* edit = dynamic_cast<ui::Edit*>(&control))
        return std::make_unique<EditBinding>(view, *edit);
    return nullptr;
}

}  // namespace pedweb::qtui
