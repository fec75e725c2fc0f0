// Panels, group boxes, scroll boxes, splitters, labels, the footer text and
// the form's own body: what holds other controls or only shows a text.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include "AlignLayout.h"
#include "Appearance.h"
#include "ControlBinding.h"
#include "FormView.h"
#include "ui/Containers.h"
#include "ui/DataControls.h"
#include "ui/Form.h"

namespace pedweb::qtui {

namespace {

// The form's client area; its window is the MDI child or the dialog.
class FormBodyBinding : public ControlBinding {
  public:
    // The body is created as a child of the view, while the other widgets here start without a
    // parent and get one when they are placed.
    FormBodyBinding(FormView& view, ui::Form& form) : ControlBinding(view, form) {
        body_ = new QWidget(&view);
        makeContainer(*body_);
    }
    QWidget* widget() const override { return body_; }
    // The base refresh is left out on purpose of scope: visibility, hint and bounds reported by
    // the form do not touch the body, only colour and enabling do.
    void refresh(Changes changes) override {
        if (changes.touches(P::Color))
            applyColor(*body_, control().color(), QPalette::Window);
        if (changes.touches(P::Enabled)) body_->setEnabled(control().enabled());
    }

  private:
    QWidget* body_;
};

// Panels and anything else that only holds controls.
class PanelBinding : public ControlBinding {
  public:
    // Needs nothing but a plain Control, which lets makeContainerBinding use it for whatever no
    // other kind claims.
    PanelBinding(FormView& view, ui::Control& control) : ControlBinding(view, control) {
        frame_ = new QFrame;
        frame_->setObjectName(qs(control.name()));
        makeContainer(*frame_);
    }
    QWidget* widget() const override { return frame_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Align)) {
            // Bars docked at an edge carry a bevel; panels that fill do not.
            ui::Align a = control().align();
            bool bar = a == ui::Align::Top || a == ui::Align::Bottom;
            // Only Top and Bottom count as edges here; a panel docked Left or Right is drawn
            // without a frame too.
            frame_->setFrameStyle(bar ? QFrame::StyledPanel | QFrame::Raised : QFrame::NoFrame);
        }
    }

  private:
    QFrame* frame_;
};

class GroupBoxBinding : public ControlBinding {
  public:
    GroupBoxBinding(FormView& view, ui::Control& control) : ControlBinding(view, control) {
        box_ = new QGroupBox;
        box_->setObjectName(qs(control.name()));
        makeContainer(*box_);
        // childLayout() is null until makeContainer has run, so this call has to come after it.
        childLayout()->placeFromWidgetCorner(true);
    }
    QWidget* widget() const override { return box_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        if (changes.touches(P::Caption)) box_->setTitle(qs(control().caption()));
    }

  private:
    QGroupBox* box_;
};

// The inner area scrolls when the controls inside need more room than shown.
class ScrollBoxBinding : public ControlBinding {
  public:
    // Two widgets share the work: the parent places area_, while the child controls go into the
    // layout of inner_.
    ScrollBoxBinding(FormView& view, ui::Control& control) : ControlBinding(view, control) {
        area_ = new QScrollArea;
        area_->setObjectName(qs(control.name()));
        area_->setFrameShape(QFrame::NoFrame);
        // Lets inner_ fill the visible area and grow past it when its layout needs more; otherwise
        // it would keep a fixed size of its own.
        area_->setWidgetResizable(true);
        inner_ = new QWidget;
        // QScrollArea wants the layout in place before setWidget, which then makes the area the
        // owner of inner_.
        makeContainer(*inner_);
        area_->setWidget(inner_);
    }
    QWidget* widget() const override { return area_; }

  private:
    QScrollArea* area_;
    QWidget* inner_;
};

// Dragging the splitter resizes the control docked beside it, further out.
class SplitterBinding : public ControlBinding {
  public:
    SplitterBinding(FormView& view, ui::Control& control) : ControlBinding(view, control) {
        bar_ = new QFrame;
        bar_->setObjectName(qs(control.name()));
        bar_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        watch(*bar_);
    }
    QWidget* widget() const override { return bar_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        ui::Align a = control().align();
        // Here vertical is the direction of the drag: a splitter docked Top or Bottom moves up and
        // down.
        bool vertical = a == ui::Align::Top || a == ui::Align::Bottom;
        bar_->setCursor(vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
    }
    // The base is not called, so a splitter handles no keys and no focus, only the mouse.
    bool handleEvent(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            // Screen coordinates are used because the bar itself moves as the layout changes,
            // which would shift positions measured inside it.
            dragFrom_ = me->globalPosition().toPoint();
            return true;
        }
        if (!(me->buttons() & Qt::LeftButton)) return false;
        // The bar and the control it resizes sit in the same docking layout. With another layout
        // or no neighbour, the move is used up and changes nothing.
        auto* layout = dynamic_cast<AlignLayout*>(bar_->parentWidget()->layout());
        const ui::Control* neighbour = layout ? layout->outerNeighbour(control()) : nullptr;
        if (!neighbour) return true;
        QPoint now = me->globalPosition().toPoint();
        int delta = 0;
        // delta is positive when the neighbour should grow. A control docked Right grows as the
        // bar goes left: from x = 500 to 480 gives +20. One docked Left grows the other way: from
        // 200 to 215 gives +15.
        switch (control().align()) {
            case ui::Align::Right:
                delta = dragFrom_.x() - now.x();
                break;
            case ui::Align::Left:
                delta = now.x() - dragFrom_.x();
                break;
            case ui::Align::Bottom:
                delta = dragFrom_.y() - now.y();
                break;
            case ui::Align::Top:
                delta = now.y() - dragFrom_.y();
                break;
            default:
                break;
        }
        layout->setExtent(*neighbour, layout->extentOf(*neighbour) + delta);
        // Each move adds only its own step. Going 500, 480, 470 on a Right splitter adds 20 and
        // then 10; with the old start kept, the second move would add 30.
        dragFrom_ = now;
        return true;
    }

  private:
    QFrame* bar_;
    QPoint dragFrom_;
};

// Shows a text that text() supplies. refresh asks for it rather than the constructor, where the
// override of a derived class would not be reached yet.
class LabelBinding : public ControlBinding {
  public:
    LabelBinding(FormView& view, ui::Control& control) : ControlBinding(view, control) {
        label_ = new QLabel;
        label_->setObjectName(qs(control.name()));
        // Without this QLabel guesses the format, and a text that looks like markup would be
        // rendered instead of shown.
        label_->setTextFormat(Qt::PlainText);
    }
    QWidget* widget() const override { return label_; }
    void refresh(Changes changes) override {
        ControlBinding::refresh(changes);
        // Text is listed beside Caption for the derived DBTextBinding, whose content is the
        // model's text.
        if (changes.touches(P::Caption, P::Text))
            label_->setText(text());
    }

  protected:
    virtual QString text() const {
        // '&' marks an accelerator in a caption; a doubled one is a plain '&'.
        QString t = qs(control().caption());
        // A QLabel without a buddy draws '&' as it is, so the doubled mark ends as a single one
        // here: "&Nome && data" becomes "Nome & data".
        t.replace("&&", QString(QChar(0x1))).remove('&').replace(QChar(0x1), "&");
        return t;
    }
    QLabel* label_;
};

// Shows the model's text unchanged: an '&' in it is content, so "Silva & Filhos" keeps it. The
// mouse can select the text.
class DBTextBinding : public LabelBinding {
  public:
    DBTextBinding(FormView& view, ui::DBText& text) : LabelBinding(view, text), text_(text) {
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

  protected:
    QString text() const override { return qs(text_.text()); }

  private:
    ui::DBText& text_;
};

}  // namespace

// Unlike the other families' makers this one never returns null, since PanelBinding takes the
// rest. It therefore has to be the last one makeBinding asks.
std::unique_ptr<ControlBinding> makeContainerBinding(FormView& view, ui::Control& control) {
    if (auto* form = dynamic_cast<ui::Form*>(&control))
        return std::make_unique<FormBodyBinding>(view, *form);
    if (dynamic_cast<ui::GroupBox*>(&control))
        return std::make_unique<GroupBoxBinding>(view, control);
    if (dynamic_cast<ui::ScrollBox*>(&control))
        return std::make_unique<ScrollBoxBinding>(view, control);
    if (dynamic_cast<ui::Splitter*>(&control))
        return std::make_unique<SplitterBinding>(view, control);
    if (dynamic_cast<ui::Label*>(&control)) return std::make_unique<LabelBinding>(view, control);
    if (auto* text = dynamic_cast<ui::DBText*>(&control))
        return std::make_unique<DBTextBinding>(view, *text);
    return std::make_unique<PanelBinding>(view, control);
}

}  // namespace pedweb::qtui
