// pedweb-host on the desktop: the Qt main window over the host application,
// the module's screens opened from its menu.
#include <QApplication>
#include <QIcon>
#include <cstdlib>

#include "Desktop.h"
#include "adapters/qt/MainWindow.h"
#include "app/qt/DesktopSession.h"
#include "app/qt/ScreenshotScript.h"

namespace pedweb::hostapp {

int runDesktop(const Settings& settings, int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pedweb"));
    QApplication::setApplicationDisplayName(QStringLiteral("pedweb"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    DesktopSession desktop(settings);
    desktop.window().show();
    const char* shots = std::getenv("PEDWEB_SCREENSHOTS");
    return shots && *shots ? runScreenshotScript(desktop.window(), desktop.gate(), shots)
                           : QApplication::exec();
}

}  // namespace pedweb::hostapp
