/*
 * Writes the packet object in the order of the calls made: the constructor writes the fields and
 * opens "rows", each row is a list between beginRow and endRow, and finish closes what the
 * constructor opened. Cells carry no names, so the caller must give one per field, in field order.
 * finish is called once, after the last row.
 */
#include "PacketWriter.h"

#include "RapidJson.h"

namespace pedweb::http {

struct PacketWriter::Impl {
    detail::PieceSink sink;
    // Declared after the sink it writes to, since members are built in that order.
    detail::Writer writer{sink};
};

// Small enough that the first rows leave early and the pieces in flight
// are reused by the allocator, large enough that a piece is one write.
constexpr std::size_t kStreamedPieceBytes = 64u << 10;

PacketWriter::PacketWriter(const std::vector<data::PacketColumn>& fields, PieceOutlet* outlet)
    : impl_(std::make_unique<Impl>()) {
    // Comes before the first write, so that the header already goes through the outlet.
    if (outlet) impl_->sink.streamTo(outlet, kStreamedPieceBytes);
    auto& w = impl_->writer;
    w.StartObject();
    detail::writeFields(w, fields);
    w.Key("rows");
    w.StartArray();
}

PacketWriter::~PacketWriter() = default;

void PacketWriter::beginRow() {
    impl_->writer.StartArray();
}
void PacketWriter::null() {
    impl_->writer.Null();
}
void PacketWriter::text(std::string_view value) {
    detail::writeText(impl_->writer, value);
}
void PacketWriter::validText(std::string_view value) {
    impl_->writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}
void PacketWriter::number(double value) {
    // The double becomes a Value, so NaN and infinity are written as null.
    detail::writeValue(impl_->writer, value);
}
void PacketWriter::dateTime(const data::DateTime& value) {
    detail::writeValue(impl_->writer, value);
}
void PacketWriter::value(const data::Value& value) {
    detail::writeValue(impl_->writer, value);
}
void PacketWriter::endRow() {
    impl_->writer.EndArray();
}

void PacketWriter::row(const std::vector<data::Value>& values) {
    beginRow();
    for (const auto& v : values) value(v);
    endRow();
}

JsonText PacketWriter::finish() {
    impl_->writer.EndArray();
    impl_->writer.EndObject();
    return impl_->sink.finish();
}

}  // namespace pedweb::http
