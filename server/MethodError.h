#pragma once
// An error a method reports to its caller with a JSON-RPC code and a
// complete Portuguese sentence.
#include <stdexcept>
#include <string>

#include "adapters/http/RpcErrors.h"

namespace pedweb::server {

class MethodError : public std::runtime_error {
  public:
    MethodError(int code, const std::string& message, std::string dataJson = {})
        : std::runtime_error(message), code_(code), dataJson_(std::move(dataJson)) {}
    int code() const { return code_; }
    const std::string& dataJson() const { return dataJson_; }

    static MethodError invalidParams(const std::string& message) {
        return {http::rpc::kInvalidParams, message};
    }
    static MethodError constraint(const std::string& message, std::string dataJson = {}) {
        return {http::rpc::kConstraint, message, std::move(dataJson)};
    }

  private:
    int code_;
    std::string dataJson_;
};

}  // namespace pedweb::server
