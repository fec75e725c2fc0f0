#pragma once
// A user action that a person could not have carried out: the control is
// disabled or hidden, the page cannot be selected, the arguments make no
// sense. The driver answers such a request with ok:false; it is never shown
// to the user as the application's message.
#include <stdexcept>
#include <string>

namespace pedweb::ui {

class ActionError : public std::runtime_error {
  public:
    explicit ActionError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace pedweb::ui
