#pragma once
// Places the widgets of a container as the control model declares them:
// docked controls (Top, Bottom, Left, Right) take the edges in turn, the
// Client one takes what is left, and the others keep their own left, top,
// width and height. Top and Left dock in the order the controls were
// created, Bottom and Right from the outside in, so that a grid, a splitter
// and a second grid declared in that order read left to right. Declared
// pixels are scaled to the font in use (layoutScale).
#include <QLayout>
#include <map>
#include <vector>

namespace pedweb::ui {
class Control;
}

namespace pedweb::qtui {

class AlignLayout : public QLayout {
  public:
    explicit AlignLayout(const ui::Control& owner, QWidget* parent);
    ~AlignLayout() override;

    void addControl(QWidget* widget, const ui::Control& control);
    // Controls placed by their own bounds count from the widget's corner,
    // not from its contents (a group box's bounds include its caption).
    void placeFromWidgetCorner(bool on) { fromCorner_ = on; }
    // The width (Left/Right) or height (Top/Bottom) a splitter dragged the
    // control to; it replaces the declared one from now on.
    void setExtent(const ui::Control& control, int extent);
    int extentOf(const ui::Control& control) const;
    // The docked neighbour a splitter resizes: the next control docked on
    // the same edge, further out.
    const ui::Control* outerNeighbour(const ui::Control& splitter) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

  private:
    struct Item {
        QLayoutItem* item;
        const ui::Control* control;  // null for an item added through Qt's API
    };
    std::vector<const Item*> docked(int align) const;
    // Where a control placed by its own bounds goes in area, at the font in use.
    static QRect placeOf(const ui::Control& control, const QRect& area);

    const ui::Control& owner_;
    std::vector<Item> items_;
    std::map<const ui::Control*, int> extents_;
    bool fromCorner_ = false;
};

}  // namespace pedweb::qtui
