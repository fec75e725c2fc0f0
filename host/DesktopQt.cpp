// pedweb-host on the desktop: the Qt main window over the host application,
// the module's screens opened from its menu.
#include <QApplication>
#include <QIcon>
#include <cstdlib>

#include "Desktop.h"
#include "HostRuntime.h"
#include "ModuleLoader.h"
#include "adapters/qt/InputGate.h"
#include "adapters/qt/MainWindow.h"
#include "adapters/qt/QtFrontEnd.h"
#include "qt/ScreenshotScript.h"

namespace pedweb::hostapp {

namespace {

// A database address as the status bar shows it: no password.
QString withoutPassword(const std::string& url) {
    QString text = QString::fromStdString(url);
    int scheme = text.indexOf("://");
    int at = text.indexOf('@');
    if (scheme < 0 || at < 0) return text;
    int colon = text.indexOf(':', scheme + 3);
    if (colon < 0 || colon > at) return text;
    return text.left(colon + 1) + "***" + text.mid(at);
}

// The front end forgets the window before the window goes.
struct WindowLink {
    qtui::QtFrontEnd& frontEnd;
    WindowLink(qtui::QtFrontEnd& fe, qtui::MainWindow& window) : frontEnd(fe) {
        frontEnd.setWindow(&window);
    }
    ~WindowLink() { frontEnd.setWindow(nullptr); }
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;
};

}  // namespace

int runDesktop(const Settings& settings, int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pedweb"));
    QApplication::setApplicationDisplayName(QStringLiteral("pedweb"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    ModuleLoader module(settings.modulePath);  // outlives the screens it holds code for
    qtui::QtFrontEnd frontEnd;
    HostRuntime runtime(settings, frontEnd);
    host::Application& app = runtime.application();
    qtui::InputGate gate(app);

    std::vector<qtui::ScreenEntry> entries{
        {QStringLiteral("PED14000 — &Parâmetros de Web-Service"),
         [&module] { module.call("IniProc"); }},
    };
    QStringList status{
        QStringLiteral("Servidor de aplicação: %1")
            .arg(QString::fromStdString(runtime.appServerText())),
        QStringLiteral("Banco do sistema: %1")
            .arg(runtime.hostDatabaseUrl().empty() ? QStringLiteral("(nenhum)")
                                                   : withoutPassword(runtime.hostDatabaseUrl())),
    };
    int rc = 0;
    {
        qtui::MainWindow window(gate, QStringLiteral("pedweb — Pedidos Web"), status,
                                std::move(entries));
        WindowLink link(frontEnd, window);
        window.show();
        const char* shots = std::getenv("PEDWEB_SCREENSHOTS");
        rc = shots && *shots ? runScreenshotScript(window, gate, shots) : QApplication::exec();
        app.processReleases();
    }
    app.processReleases();
    return rc;
}

}  // namespace pedweb::hostapp
