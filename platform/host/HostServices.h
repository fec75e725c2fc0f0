#pragma once
// What a screen's handlers and components reach of the host: the front end,
// the host database, the way to the application server, the busy indicator
// and the host's windows. The application hands its services to every
// screen it adopts (Form::setServices); a test hands a screen its own.
#include <string>

#include "FrontEnd.h"
#include "RemoteCall.h"
#include "ui/UiServices.h"

namespace pedweb::ui {
class Form;
}

namespace pedweb::host {

class HostDatabase;

class HostServices : public ui::UiServices {
public:
    virtual FrontEnd& frontEnd() const = 0;
    // Null when no host database is configured.
    virtual HostDatabase* database() const = 0;
    // Empty when no application server is configured.
    virtual const TransportFactory& transports() const = 0;
    // Where the application server is, from the host settings.
    virtual std::string serverHost() const = 0;
    virtual int serverPort() const = 0;
    // The busy indicator: shown once, hidden once (hiding twice is harmless).
    virtual void busyOn(int kind) = 0;
    virtual void busyOff() = 0;
    // Closes as the window button does; true when the screen closed.
    virtual bool closeScreen(ui::Form& form) = 0;
};

// The services a form was handed; null for a form no host adopted.
HostServices* servicesOf(const ui::Form& form);
// The services in effect: those of the screen whose handler is running, or
// outside any handler (the module's entries) those of the host's running
// application. UserError when there are none.
HostServices& services();
// The same, or null instead of the error.
HostServices* servicesInEffect();

}  // namespace pedweb::host
