#pragma once
// Answers the dialogs a desktop test expects, as a person would, from
// inside their own event loop; any other dialog is noted and dismissed, so
// a test fails on it instead of waiting forever.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

namespace pedweb::desktop {

class DialogWatch : public QObject {
  public:
    using Answer = std::function<void(QWidget& dialog)>;

    DialogWatch();
    // The next dialog that opens is answered with answer.
    void expect(Answer answer) { answers_.push_back(std::move(answer)); }
    // Expected dialogs that have not opened yet.
    std::size_t pending() const { return answers_.size(); }
    // "title: text" of each dialog nobody expected.
    const QStringList& unexpected() const { return unexpected_; }

  private:
    void look();

    QTimer timer_;
    std::deque<Answer> answers_;
    QStringList unexpected_;
    QPointer<QWidget> answered_;
};

}  // namespace pedweb::desktop
