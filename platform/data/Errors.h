#pragma once
// Exceptions that carry the text shown to the user. Every error a handler
// raises unwinds to the event dispatcher, which alone shows it.
#include <stdexcept>
#include <string>

namespace pedweb {

// An error whose message is complete, Portuguese text for the user.
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
};

// Raised by the data layer: unknown field, value out of range, wrong state...
class DataError : public UserError {
public:
    using UserError::UserError;
};

// Ends the current action silently: the user has already been told.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "operação interrompida"; }
};

}  // namespace pedweb
