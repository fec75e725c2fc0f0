#pragma once
// A reply decoded while it arrives: what is received goes, in blocks, to a
// thread that parses it into the reply (a read's rows packed as they come),
// so that a long packet is read while the server is still writing it. The
// reply counts only once its last byte came: one given up before that is
// never decoded into a result.
#include <memory>
#include <string_view>

#include "JsonRpc.h"

namespace pedweb::http {

class ArrivingReply {
  public:
    // `packRows` as decodeResponse's.
    explicit ArrivingReply(bool packRows);
    // A reply not finished is given up: its thread stops, nothing is kept.
    ~ArrivingReply();
    ArrivingReply(const ArrivingReply&) = delete;
    ArrivingReply& operator=(const ArrivingReply&) = delete;

    // The next bytes received, in order.
    void take(std::string_view bytes);
    // The last byte came: the reply as decodeResponse gives it, or its
    // CodecError.
    RpcResponse finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pedweb::http
