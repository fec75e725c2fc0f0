#pragma once
// The JSON form of data packets and deltas on the wire (docs/protocol.md).
// Decoding is strict: a structure or a value that does not fit its field is
// refused with a CodecError naming what is wrong.
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/DataPacket.h"

namespace pedweb::http {

class CodecError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string encodePacket(const data::DataPacket& packet);
data::DataPacket decodePacket(std::string_view json);

std::string encodeDelta(const data::Delta& delta);
data::Delta decodeDelta(std::string_view json);

}  // namespace pedweb::http
