#pragma once
// pedweb-host --driver: the host without a display, its user a script on
// standard input. Each request acts on the control model through the same
// user actions the desktop front end performs.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "DriverFrontEnd.h"
#include "DriverProtocol.h"
#include "ModuleLoader.h"

namespace pedweb::host {
class Application;
}
namespace pedweb::ui {
class Control;
class Form;
}  // namespace pedweb::ui

namespace pedweb::hostapp {

class Driver {
public:
    Driver(std::istream& in, std::ostream& out, ModuleLoader& module);
    ~Driver();

    DriverFrontEnd& frontEnd() { return frontEnd_; }
    // Writes the ready line, then serves requests until quit or end of input.
    // The application must have been created over frontEnd().
    int run(host::Application& app);

private:
    using Op = json (Driver::*)(const json& request);
    static const std::map<std::string, Op>& ops();

    bool pumpUntil(const std::function<bool()>& done);
    void handleLine(const std::string& line);

    ui::Form& screenOf(const json& request) const;
    ui::Control& controlOf(const json& request) const;
    static std::string text(const json& request, const char* key);

    json opCall(const json& r);
    json opUnload(const json& r);
    json opScreens(const json& r);
    json opWindow(const json& r);
    json opActivate(const json& r);
    json opDeactivate(const json& r);
    json opClose(const json& r);
    json opClick(const json& r);
    json opFocus(const json& r);
    json opType(const json& r);
    json opClear(const json& r);
    json opKey(const json& r);
    json opSelect(const json& r);
    json opCell(const json& r);
    json opEditButton(const json& r);
    json opDialog(const json& r);
    json opInspect(const json& r);
    json opTree(const json& r);
    json opFocused(const json& r);
    json opDataset(const json& r);
    json opLog(const json& r);
    json opConfig(const json& r);
    json opQuit(const json& r);

    DriverChannel channel_;
    DriverFrontEnd frontEnd_;
    ModuleLoader& module_;
    host::Application* app_ = nullptr;
    int depth_ = 0;
    bool quit_ = false;
};

}  // namespace pedweb::hostapp
