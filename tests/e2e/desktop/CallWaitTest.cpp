// While a call waits for the application server the window's own loop runs:
// it repaints, and a close asked meanwhile waits for the answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "adapters/qt/InputGate.h"
#include "adapters/qt/MainWindow.h"
#include "adapters/qt/QtFrontEnd.h"
#include "host/Application.h"

namespace pedweb::qtui {
namespace {

using namespace std::chrono_literals;

class PaintWatch : public QObject {
  public:
    std::atomic<bool> painted{false};

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

TEST(CallWait, TheWindowLivesWhileACallWaitsAndClosesAfterTheAnswer) {
    QtFrontEnd frontEnd;
    host::Application app(frontEnd);
    InputGate gate(app);
    MainWindow window(gate, QStringLiteral("Pedidos Web"), {}, {});
    frontEnd.setWindow(&window);
    window.show();
    QApplication::processEvents();

    PaintWatch watch;
    window.installEventFilter(&watch);
    bool openAfterClose = false;
    std::atomic<bool> closeAsked{false};
    std::thread::id callThread;
    // The repaint only the window's loop can do, then a close.
    QTimer::singleShot(10, &window, [&] {
        watch.painted = false;
        window.update();
    });
    QTimer::singleShot(50, &window, [&] {
        window.close();
        openAfterClose = window.isVisible();
        closeAsked = true;
    });
    // A call that gets its answer once the loop has painted and taken the
    // close (bounded, so that a loop that never runs fails instead of hanging).
    frontEnd.runCallWaiting([&] {
        callThread = std::this_thread::get_id();
        for (int i = 0; i < 2000 && !(closeAsked && watch.painted); ++i) std::this_thread::sleep_for(5ms);
    });
    EXPECT_NE(callThread, std::this_thread::get_id());
    EXPECT_TRUE(watch.painted);
    EXPECT_TRUE(closeAsked);
    EXPECT_TRUE(openAfterClose);
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());

    EXPECT_THROW(frontEnd.runCallWaiting([] { throw std::runtime_error("sem resposta"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace pedweb::qtui
