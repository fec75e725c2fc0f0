#pragma once
// A test hook of the desktop host: with PEDWEB_SCREENSHOTS=DIR in the
// environment, pedweb-host opens PED14000 from its menu, clicks through the
// tabs of the list, form and data pages (and the data page's own tabs) as a
// person would, saves a PNG of the main window for each under DIR and
// writes DIR/report.txt: one line per page, "ok", "blank" or "missing"
// followed by the controls of the page tree that have no visible widget.
// It exits with 0 only when every page was reached, drawn and complete.
#include <string>

namespace pedweb::qtui {
class InputGate;
class MainWindow;
}  // namespace pedweb::qtui

namespace pedweb::hostapp {

int runScreenshotScript(qtui::MainWindow& window, qtui::InputGate& gate, const std::string& dir);

}  // namespace pedweb::hostapp
