// pedweb-host --driver --front-end qt: the desktop host (main window,
// screens as Qt widgets, real dialogs) with a script for its user. Request
// lines are read from standard input as they come, without blocking the
// event loop, and served one at a time: at the top, or inside the nested
// loop of a dialog or modal screen that waits for the script.
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <iostream>

#include "app/Desktop.h"
#include "app/Driver.h"
#include "QtDriverFrontEnd.h"
#include "QtDriverUser.h"
#include "WidgetInput.h"
#include "adapters/qt/MainWindow.h"
#include "host/Application.h"
#include "DesktopSession.h"

namespace pedweb::hostapp {

namespace {

// Standard input, split into lines as it arrives.
class LineReader {
public:
    explicit LineReader(std::function<void()> arrived)
        : notifier_(STDIN_FILENO, QSocketNotifier::Read), arrived_(std::move(arrived)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { readSome(); });
    }
    bool ended() const { return ended_; }
    bool empty() const { return lines_.empty(); }
    std::string take() {
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

private:
    void readSome() {
        char chunk[65536];
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) return;
            ended_ = true;
            notifier_.setEnabled(false);
            if (!partial_.empty()) lines_.push_back(std::move(partial_));
        } else {
            partial_.append(chunk, static_cast<std::size_t>(n));
            for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
                std::string line = partial_.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                partial_.erase(0, end + 1);
                lines_.push_back(std::move(line));
            }
        }
        arrived_();
    }

    QSocketNotifier notifier_;
    std::function<void()> arrived_;
    std::deque<std::string> lines_;
    std::string partial_;
    bool ended_ = false;
};

class QtDriverLoop {
public:
    QtDriverLoop(const Settings& settings)
        : channel_(std::cin, std::cout),
          frontEnd_(channel_),
          session_(settings, frontEnd_),
          user_(session_.window(), frontEnd_),
          driver_(channel_, session_.module(), user_),
          reader_([this] { wake(); }) {
        driver_.attach(session_.application());
        frontEnd_.connectDriver([this] { return driver_.depth(); }, [this] { wake(); });
    }

    int run() {
        session_.window().show();
        widgetinput::bringToFront(session_.window());
        channel_.write({{"event", "ready"}});
        return QApplication::exec();
    }

private:
    // Serves the queued requests later, from the event loop (never inside
    // the request that is running now).
    void wake() {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, [this] {
            scheduled_ = false;
            serve();
        });
    }

    void serve() {
        while (!reader_.empty() && frontEnd_.takesRequests(driver_.depth())) {
            std::string line = reader_.take();
            driver_.handleLine(line);
            if (driver_.quitRequested()) {
                QCoreApplication::exit(0);
                return;
            }
            if (driver_.depth() == 0 && !session_.gate().acting()) session_.application().processReleases();
        }
        // The end of the input ends the host; a dialog still waiting is
        // closed as unanswered (a question takes its last button).
        if (reader_.ended() && reader_.empty() && frontEnd_.takesRequests(driver_.depth()))
            QCoreApplication::exit(0);
    }

    DriverChannel channel_;
    QtDriverFrontEnd frontEnd_;
    DesktopSession session_;
    QtDriverUser user_;
    Driver driver_;
    LineReader reader_;
    bool scheduled_ = false;
};

}  // namespace

int runQtDriver(const Settings& settings, int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pedweb"));
    QApplication::setApplicationDisplayName(QStringLiteral("pedweb"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    QtDriverLoop loop(settings);
    return loop.run();
}

}  // namespace pedweb::hostapp
