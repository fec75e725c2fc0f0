#pragma once
// A reply sent while it is being written: the HTTP layer's side of a long
// read. The dispatcher hands it the reply's pieces in order once the first
// part of the packet is written (arguments checked, statement prepared and
// stepped), then either finishes it or, when the call fails after that,
// aborts it, so that the client sees a broken reply and never takes a part
// of a packet for the whole.
#include <string>
#include <vector>

namespace pedweb::server {

class ReplyStream {
  public:
    // Sends the next pieces, in order; throws when the client can no longer
    // be answered (the call then stops early).
    virtual void send(std::vector<std::string> pieces) = 0;
    // The last piece was sent.
    virtual void finish() = 0;
    // The reply cannot be completed: the connection is cut without ending it.
    virtual void abort() = 0;
    virtual bool started() const = 0;

  protected:
    ~ReplyStream() = default;
};

}  // namespace pedweb::server
