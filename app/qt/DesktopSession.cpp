/*
 * Builds the desktop host and takes it down in a fixed order. Both public constructors lead to the
 * private one, which borrows the caller's front end or creates its own, puts the runtime on it and
 * gives the main window a menu entry that calls into the module. The front end learns of the
 * window once it exists and is made to forget it before it is destroyed.
 */
#include "DesktopSession.h"

#include "adapters/qt/MainWindow.h"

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

// The person's window arrangement, beside the rest of their data.
QString layoutFile(const Settings& settings) {
    if (settings.dataDir.empty()) return {};
    return QString::fromStdString(settings.dataDir) + QStringLiteral("/desktop-layout.ini");
}

}  // namespace

DesktopSession::DesktopSession(const Settings& settings)
    : DesktopSession(settings, nullptr) {}

DesktopSession::DesktopSession(const Settings& settings, qtui::QtFrontEnd& frontEnd)
    : DesktopSession(settings, &frontEnd) {}

// The initializers depend on the members' declared order: ownFrontEnd_ must be set before
// frontEnd_ refers to it, and runtime_ before gate_ asks it for the application.
DesktopSession::DesktopSession(const Settings& settings, qtui::QtFrontEnd* frontEnd)
    : module_(settings.modulePath),
      ownFrontEnd_(frontEnd ? nullptr : std::make_unique<qtui::QtFrontEnd>()),
      frontEnd_(frontEnd ? *frontEnd : *ownFrontEnd_),
      runtime_(settings, frontEnd_),
      gate_(runtime_.application()) {
    // The menu action reaches module_ through this, so it relies on the session staying in place
    // while the window lives.
    std::vector<qtui::ScreenEntry> entries{
        {QStringLiteral("PED14000 — &Parâmetros de Web-Service"),
         [this] { module_.call("IniProc"); }},
    };
    QStringList status{
        QStringLiteral("Servidor de aplicação: %1")
            .arg(QString::fromStdString(runtime_.appServerText())),
        QStringLiteral("Banco do sistema: %1")
            .arg(runtime_.hostDatabaseUrl().empty() ? QStringLiteral("(nenhum)")
                                                    : withoutPassword(runtime_.hostDatabaseUrl())),
    };
    window_ = std::make_unique<qtui::MainWindow>(gate_, QStringLiteral("Pedidos Web"),
                                                 status, std::move(entries),
                                                 layoutFile(settings));
    frontEnd_.setWindow(window_.get());
}

DesktopSession::~DesktopSession() {
    // Releases are processed with the window still in place and again once it is gone, so those
    // asked for during its destruction are not left over.
    application().processReleases();
    // The front end forgets the window before the window goes.
    frontEnd_.setWindow(nullptr);
    window_.reset();
    application().processReleases();
}

}  // namespace pedweb::hostapp
