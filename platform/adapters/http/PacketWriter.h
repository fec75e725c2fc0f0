#pragma once
// Writes a data packet's JSON row by row, so that a server can stream the
// rows of a query into its reply without building the packet first.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "JsonText.h"
#include "data/DataPacket.h"

namespace pedweb::http {

class PacketWriter {
  public:
    // With an outlet, the pieces written are handed to it as each is full
    // (a few tens of kilobytes), and finish() returns only the last ones.
    explicit PacketWriter(const std::vector<data::PacketColumn>& fields,
                          PieceOutlet* outlet = nullptr);
    ~PacketWriter();
    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;

    void beginRow();
    void null();
    void text(std::string_view value);
    // A text already known to be valid UTF-8 (as the store's drivers give
    // every text): written without checking it again.
    void validText(std::string_view value);
    void number(double value);
    void dateTime(const data::DateTime& value);
    void value(const data::Value& value);
    void endRow();
    void row(const std::vector<data::Value>& values);

    // The packet's JSON, in the pieces it was written in. A text that is
    // not valid UTF-8 is refused (CodecError) when it is written.
    JsonText finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pedweb::http
