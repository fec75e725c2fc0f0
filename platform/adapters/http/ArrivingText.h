#pragma once
// Private to this adapter: a reply's text as it arrives, read by the JSON
// parser on another thread. The receiving side hands over blocks of bytes
// in order, then says the text ended or was given up; the parser reads
// them as one stream, waiting where a block has not come yet. A text given
// up reads as ended there, so the parse fails and nothing of it is used.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "JsonRpc.h"

namespace pedweb::http::detail {

class ArrivingText {
  public:
    using Ch = char;

    // The receiving side.
    void give(std::string block);
    void end();
    void giveUp();

    // The parser's side (rapidjson's input stream); '\0' past the end.
    Ch Peek() { return at_ != end_ ? *at_ : more(); }
    Ch Take() {
        if (at_ == end_ && more() == '\0') return '\0';
        return *at_++;
    }
    std::size_t Tell() const {
        return at_ ? before_ + static_cast<std::size_t>(at_ - current_.data()) : 0;
    }
    // Not written to: the text is read, never parsed in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

  private:
    // The next block once it is there; '\0' when none will come.
    Ch more();

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> waiting_;
    bool ended_ = false;

    std::string current_;  // the block being read, on the parser's thread
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    std::size_t before_ = 0;  // bytes of the blocks read before it
};

}  // namespace pedweb::http::detail

namespace pedweb::http {
// decodeResponse over a text read while it arrives; the text's UTF-8 is
// checked by whoever hands it over.
RpcResponse decodeArrivingResponse(detail::ArrivingText& text, bool packRows);
}  // namespace pedweb::http
