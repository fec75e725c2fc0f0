#pragma once
// JSON text as a list of pieces written once and never joined: a reply is
// its envelope's pieces around the packet's pieces, and the HTTP layer sends
// them as they are (one gathered write), so a large packet is neither copied
// into its envelope nor moved when its buffer grows.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pedweb::http {

// Takes the pieces of a text as each is finished, while the rest is still
// being written: a long reply goes out as it is made instead of after.
// May throw to stop the writing (the peer is gone).
class PieceOutlet {
  public:
    virtual void take(std::string piece) = 0;

  protected:
    ~PieceOutlet() = default;
};

class JsonText {
  public:
    JsonText() = default;
    JsonText(std::string text) { append(std::move(text)); }  // NOLINT: a text is one piece
    JsonText(const char* text) : JsonText(std::string(text)) {}  // NOLINT

    void append(std::string piece);
    void append(JsonText&& other);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::vector<std::string>& pieces() const { return pieces_; }

    // The whole text in one string: moved out when it is one piece, else
    // joined (small replies, tests and tools).
    std::string str() &&;
    std::string str() const&;

    bool operator==(std::string_view text) const;

  private:
    std::vector<std::string> pieces_;
    std::size_t size_ = 0;
};

}  // namespace pedweb::http
