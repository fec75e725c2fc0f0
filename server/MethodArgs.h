#pragma once
// A call's arguments, read by the names its method declares: a handler asks
// for args.text("priceTable"), never for a position.
#include <string>
#include <string_view>
#include <vector>

#include "adapters/http/JsonRpc.h"
#include "protocol/Methods.h"

namespace pedweb::server {

using Params = std::vector<http::RpcParam>;

class Args {
  public:
    // `params` already checked against `method` (checkArguments).
    Args(const protocol::Method& method, const Params& params) : method_(method), params_(params) {}

    // The text argument of that name; a null text is "".
    std::string text(std::string_view name) const;
    // The method's delta argument.
    const data::Delta& delta() const;

    const protocol::Method& method() const { return method_; }
    const Params& params() const { return params_; }

  private:
    // Throws std::logic_error when the method declares no such argument:
    // a fault of the handler, found by the first call of it.
    std::size_t position(std::string_view name, protocol::ArgKind kind) const;

    const protocol::Method& method_;
    const Params& params_;
};

}  // namespace pedweb::server
