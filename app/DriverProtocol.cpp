/*
 * Writes each JSON message as one flushed line and reads requests line by line, skipping blank
 * ones; once input ends, reading keeps returning false.
 */
#include "DriverProtocol.h"

#include <istream>
#include <ostream>

namespace pedweb::hostapp {

void DriverChannel::write(const json& message) {
    // Invalid UTF-8 is replaced, where dump would otherwise throw.
    out_ << message.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    out_.flush();
}

bool DriverChannel::readLine(std::string& line) {
    while (!ended_) {
        if (!std::getline(in_, line)) {
            ended_ = true;
            return false;
        }
        if (line.find_first_not_of(" \t\r") != std::string::npos) return true;
    }
    return false;
}

}  // namespace pedweb::hostapp
