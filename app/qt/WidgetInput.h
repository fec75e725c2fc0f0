#pragma once
// A person's mouse and keyboard on the desktop's widgets, as Qt's own input
// events: they enter through the window (as the platform's do), so Qt finds
// the widget under the pointer, gives the focus on a press, routes keys to
// the focused widget and drops what a modal window blocks. What a person
// could not reach (a hidden, disabled or covered widget, a window behind a
// modal one) is refused with RequestError before any event is sent.
#include <QPoint>
#include <QString>
#include <Qt>
#include <string>

class QWidget;

namespace pedweb::hostapp::widgetinput {

// RequestError unless a click at point (widget coordinates) reaches w.
void requireReachable(QWidget& w, QPoint point, const std::string& what);
// Where a person clicks w: the middle of the part of it that shows.
QPoint visiblePoint(QWidget& w);
// The window of w in front and active, as a click on it makes it.
void bringToFront(QWidget& w);
// The window of w shown where it goes (exposed, placed, active), so that
// the next input lands on it.
void waitUntilShown(QWidget& w);
// A left click at point (widget coordinates; the centre when null), after
// the checks above.
void click(QWidget& w, QPoint point, const std::string& what);
void click(QWidget& w, const std::string& what);
// A press at point and the release away from it: the widget takes the
// focus without being clicked.
void pressAside(QWidget& w, QPoint point, const std::string& what);
// A key pressed and released in the active window (the focused widget
// takes it); text is what the key types, if anything.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text);
// One typed character, as its key with its text.
void typeChar(QChar c);
// "Ctrl+Shift+F9" into a Qt key and modifiers; false for a name the
// keyboard has no key for.
bool parseKey(const std::string& name, Qt::Key& key, Qt::KeyboardModifiers& modifiers, QString& text);
// Lets the work queued by the last input run (focus, deferred actions,
// view refreshes).
void settle();

}  // namespace pedweb::hostapp::widgetinput
