#pragma once
// The driver's line protocol: one JSON object per line in, one per line out.
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace pedweb::hostapp {

using json = nlohmann::json;

// A request that could not be carried out as a person could not have done
// it: answered with ok:false and this text.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads requests and writes replies and events; nested loops (dialogs,
// modal screens) read further requests through the same channel.
class DriverChannel {
public:
    DriverChannel(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    void write(const json& message);  // one line, flushed
    // Next request line; false at the end of input.
    bool readLine(std::string& line);
    bool ended() const { return ended_; }

private:
    std::istream& in_;
    std::ostream& out_;
    bool ended_ = false;
};

}  // namespace pedweb::hostapp
