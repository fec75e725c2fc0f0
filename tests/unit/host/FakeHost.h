#pragma once
// Host services of a test's own: a scripted front end, a transport and a
// host database the test chooses, and the screens asked to close. A screen
// handed them (setServices) runs its production handlers on them alone.
#include <string>
#include <vector>

#include "FakeFrontEnd.h"
#include "host/HostServices.h"
#include "ui/Form.h"

namespace pedweb::test {

class FakeHost : public host::HostServices {
public:
    FakeFrontEnd front;
    host::HostDatabase* hostDatabase = nullptr;
    host::TransportFactory transportFactory;
    std::string host = "127.0.0.1";
    int port = 1;
    std::vector<std::string> closed;  // names of the screens asked to close

    host::FrontEnd& frontEnd() const override { return const_cast<FakeFrontEnd&>(front); }
    host::HostDatabase* database() const override { return hostDatabase; }
    const host::TransportFactory& transports() const override { return transportFactory; }
    std::string serverHost() const override { return host; }
    int serverPort() const override { return port; }
    void busyOn(int kind) override { front.busyOn(kind); }
    void busyOff() override { front.busyOff(); }
    bool closeScreen(ui::Form& form) override {
        closed.push_back(form.name());
        return true;
    }
    void showError(const std::string& text) override {
        front.showMessage(host::Severity::Error, text);
    }
    bool confirm(const std::string& text) override {
        return front.ask("Confirmação", text, {}) == host::DialogButton::Yes;
    }
    bool pickLookupRow(ui::LookupButton&) override { return false; }
};

}  // namespace pedweb::test
