#pragma once
// The busy indicator over the main window: a small panel that says what
// the application is doing, painted at once (the work that follows blocks
// the event loop), with the wait cursor.
#include <QWidget>

class QLabel;

namespace pedweb::qtui {

class BusyOverlay : public QWidget {
  public:
    explicit BusyOverlay(QWidget* parent);
    void showBusy(int kind);
    void hideBusy();
    bool shown() const { return shown_; }
    void place();  // centred over the parent

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* text_;
    bool shown_ = false;
};

}  // namespace pedweb::qtui
