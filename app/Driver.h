#pragma once
// pedweb-host --driver: the host's user is a script on standard input. Each
// request names a screen and a control of the control model; its input is
// carried out by the DriverUser of the front end in use (the model's user
// actions headless, Qt input events on the desktop's widgets), and its
// replies are read from the control model and the data sets.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "DriverProtocol.h"
#include "DriverUser.h"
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
    Driver(DriverChannel& channel, ModuleLoader& module, DriverUser& user);
    ~Driver();

    // The application whose screens the requests act on; before the first.
    void attach(host::Application& app) { app_ = &app; }
    // Headless: writes the ready line, then serves requests read from the
    // channel until quit or end of input.
    int run();
    // Reads and serves requests until done() holds (the nested loop of a
    // dialog or modal screen); false when the input ended first.
    bool pumpUntil(const std::function<bool()>& done);

    // One request line: its reply is written when it is done.
    void handleLine(const std::string& line);
    // Requests being served now (nested ones included).
    int depth() const { return depth_; }
    bool quitRequested() const { return quit_; }

private:
    using Op = json (Driver::*)(const json& request);
    static const std::map<std::string, Op>& ops();

    ui::Form& screenOf(const json& request) const;
    ui::Control& controlOf(const json& request) const;
    static std::string text(const json& request, const char* key);
    json described(const ui::Control& control) const;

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
    json opChoose(const json& r);
    json opDialog(const json& r);
    json opInspect(const json& r);
    json opTree(const json& r);
    json opFocused(const json& r);
    json opDataset(const json& r);
    json opLog(const json& r);
    json opConfig(const json& r);
    json opQuit(const json& r);

    DriverChannel& channel_;
    ModuleLoader& module_;
    DriverUser& user_;
    host::Application* app_ = nullptr;
    int depth_ = 0;
    bool quit_ = false;
};

}  // namespace pedweb::hostapp
