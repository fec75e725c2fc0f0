/*
 * Turns a requested click or key into window-level Qt events, checking first and sending second. A
 * click goes through requireReachable, then bringToFront, then the mouse helper, which maps the
 * widget's point to its window and stamps the event from one shared clock. Keys carry no target:
 * they go to whichever window has the focus, so the right window must be active beforehand.
 * Refusals surface as RequestError, and callers use settle to let queued consequences run before
 * looking at the result.
 */
#include "WidgetInput.h"

#include <QApplication>
#include <QTest>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include "app/DriverProtocol.h"

namespace pedweb::hostapp::widgetinput {

namespace {

// Event times of our own: clicks far enough apart never make a double click.
ulong nextTimestamp(ulong step) {
    // One clock serves all widgets. A first click is pressed at 2000 and released at 2001, the
    // next pressed at 3001, beyond Qt's default double-click interval.
    static ulong now = 1000;
    now += step;
    return now;
}

QWindow& windowOf(QWidget& w) {
    QWidget* top = w.window();
    // Asking for winId forces the native window into being, so windowHandle is not null on the
    // next line.
    if (!top->windowHandle()) top->winId();
    return *top->windowHandle();
}

bool blockedByModal(const QWidget& top) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &top) return false;
    // A window that belongs to the modal one (its popup, its own dialog) is not blocked.
    for (const QWidget* p = top.parentWidget(); p; p = p->parentWidget())
        if (p == modal) return false;
    return true;
}

void mouse(QWidget& w, QPoint point, QEvent::Type type, Qt::MouseButtons state, ulong step) {
    QWindow& window = windowOf(w);
    QPoint at = w.mapTo(w.window(), point);
    QPointF global = window.mapToGlobal(at);
    // The state is the buttons held after the event: left for a press or a drag, none for a
    // release.
    qt_handleMouseEvent(&window, at, global, state, Qt::LeftButton, type, Qt::NoModifier,
                        static_cast<int>(nextTimestamp(step)));
}

}  // namespace

// The checks run before the window is raised, so a refused click changes nothing on screen. They
// go from the widget's own state to its surroundings, which makes the message name the first
// obstacle found.
void requireReachable(QWidget& w, QPoint point, const std::string& what) {
    if (!w.isVisible()) throw RequestError("o controle " + what + " não está visível na tela");
    if (!w.isEnabled()) throw RequestError("o controle " + what + " está desabilitado na tela");
    QWidget* top = w.window();
    if (blockedByModal(*top))
        throw RequestError("o controle " + what + " está atrás de uma janela modal");
    if (!w.rect().contains(point))
        throw RequestError("o controle " + what + " não tem esse ponto");
    QWidget* hit = top->childAt(w.mapTo(top, point));
    if (!hit) hit = top;
    // A hit on a descendant counts as reaching w, since a composite widget is often covered by its
    // own children. A null hit means the bare window, which passes only when w is that window.
    if (hit != &w && !w.isAncestorOf(hit))
        throw RequestError("o controle " + what + " está coberto por " +
                           hit->objectName().toStdString());
}

void bringToFront(QWidget& w) {
    QWidget* top = w.window();
    // Returning early when the window already has the focus avoids raising it over its own popups.
    if (QGuiApplication::focusWindow() == top->windowHandle() && top->isActiveWindow()) return;
    top->raise();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top, 2000))
        throw RequestError("a janela de " + w.objectName().toStdString() + " não ficou ativa");
}

void waitUntilShown(QWidget& w) {
    QWidget* top = w.window();
    // Not exposed in time: there is nothing more to wait for.
    if (top->windowHandle() && !QTest::qWaitForWindowExposed(top->windowHandle(), 2000)) return;
    // Passing the top-level widget makes a failure message carry the window's name rather than the
    // inner widget's.
    bringToFront(*top);
    settle();
}

void click(QWidget& w, QPoint point, const std::string& what) {
    requireReachable(w, point, what);
    bringToFront(w);
    mouse(w, point, QEvent::MouseButtonPress, Qt::LeftButton, 1000);
    if (!w.isVisible()) return;  // the press closed what showed it
    mouse(w, point, QEvent::MouseButtonRelease, Qt::NoButton, 1);
}

// Where a person clicks a widget: the middle of its part that shows (a
// widget its parent clips is clicked on what is left of it).
QPoint visiblePoint(QWidget& w) {
    QRegion shown = w.visibleRegion();
    // With nothing showing, the plain centre is returned and requireReachable is left to refuse
    // it. A 100x100 widget clipped to its left 30 columns has its centre (49,49) hidden, so the
    // point becomes (14,49).
    if (shown.isEmpty() || shown.contains(w.rect().center())) return w.rect().center();
    QRect part = shown.boundingRect();
    // The bounding rectangle is kept if its centre shows. Otherwise the first piece replaces it
    // and larger pieces replace that, ending at the centre of the largest.
    for (const QRect& r : shown)
        if (r.width() * r.height() > part.width() * part.height() || !shown.contains(part.center()))
            part = r;
    return part.center();
}

void click(QWidget& w, const std::string& what) { click(w, visiblePoint(w), what); }

void pressAside(QWidget& w, QPoint point, const std::string& what) {
    requireReachable(w, point, what);
    bringToFront(w);
    mouse(w, point, QEvent::MouseButtonPress, Qt::LeftButton, 1000);
    if (!w.isVisible()) return;
    // In window coordinates this is x = -1, just left of the window: a widget 40 pixels in gets
    // -41. The release therefore falls outside any widget of that window.
    QPoint away(-w.mapTo(w.window(), QPoint(0, 0)).x() - 1, point.y());
    mouse(w, away, QEvent::MouseMove, Qt::LeftButton, 1);
    mouse(w, away, QEvent::MouseButtonRelease, Qt::NoButton, 1);
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) throw RequestError("nenhuma janela tem o teclado");
    QTest::sendKeyEvent(QTest::Click, window, key, text, modifiers);
}

void typeChar(QChar c) {
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    Qt::Key k;
    if (c.isLetter()) {
        // Qt's codes for Latin letters are their uppercase character codes, so 'a' and 'A' both
        // give 0x41; only the modifier and the text tell them apart.
        k = static_cast<Qt::Key>(c.toUpper().unicode());
        if (c.isUpper()) mods = Qt::ShiftModifier;
    } else if (c == QChar('\n') || c == QChar('\r')) {
        k = Qt::Key_Return;
    } else {
        k = static_cast<Qt::Key>(c.unicode());
    }
    key(k, mods, QString(c));
}

// Modifiers may come in any order. On false, mods and text may already have been overwritten, so
// they are meaningful only after true.
bool parseKey(const std::string& name, Qt::Key& k, Qt::KeyboardModifiers& mods, QString& text) {
    mods = Qt::NoModifier;
    std::string rest = name;
    for (;;) {
        if (rest.rfind("Ctrl+", 0) == 0) mods |= Qt::ControlModifier, rest = rest.substr(5);
        else if (rest.rfind("Shift+", 0) == 0) mods |= Qt::ShiftModifier, rest = rest.substr(6);
        else if (rest.rfind("Alt+", 0) == 0) mods |= Qt::AltModifier, rest = rest.substr(4);
        else break;
    }
    static const std::pair<const char*, Qt::Key> named[] = {
        {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},         {"Escape", Qt::Key_Escape},
        {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete}, {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},    {"Left", Qt::Key_Left},       {"Right", Qt::Key_Right},
        {"Home", Qt::Key_Home},    {"End", Qt::Key_End},         {"PageUp", Qt::Key_PageUp},
        {"PageDown", Qt::Key_PageDown}, {"Insert", Qt::Key_Insert}, {"Space", Qt::Key_Space},
    };
    text.clear();
    // Ctrl and Alt chords carry no text, so a shortcut does not also type its letter.
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    for (const auto& [n, key] : named)
        if (rest == n) {
            k = key;
            // Qt reports Shift+Tab as Backtab. Changing k here also keeps the "\t" text below from
            // being set.
            if (k == Qt::Key_Tab && (mods & Qt::ShiftModifier)) k = Qt::Key_Backtab;
            if (plain) {
                if (k == Qt::Key_Return) text = "\r";
                if (k == Qt::Key_Escape) text = QString(QChar(0x1b));
                if (k == Qt::Key_Backspace) text = "\b";
                if (k == Qt::Key_Tab) text = "\t";
                if (k == Qt::Key_Space) text = " ";
            }
            return true;
        }
    // The length test leaves a lone "F" to the letter branch. "F9" becomes Key_F1 + 8.
    if (rest.size() >= 2 && rest[0] == 'F') {
        int n = 0;
        try {
            n = std::stoi(rest.substr(1));
        } catch (const std::exception&) {
            return false;
        }
        if (n < 1 || n > 12) return false;
        k = static_cast<Qt::Key>(Qt::Key_F1 + n - 1);
        return true;
    }
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        k = static_cast<Qt::Key>(rest[0]);
        if (plain) {
            QChar c(rest[0]);
            // "A" types "a" and "Shift+A" types "A"; a lowercase name such as "a" is not accepted.
            text = (mods & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
        }
        return true;
    }
    return false;
}

// Handling one event can queue others, hence several rounds. The fixed count keeps a steadily
// repeating source, such as a timer, from holding the caller forever.
void settle() {
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace pedweb::hostapp::widgetinput
