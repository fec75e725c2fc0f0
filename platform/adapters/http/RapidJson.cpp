/*
 * Translates packets and deltas between their typed form and JSON, and collects written text in
 * pieces. The write functions push events into a Writer whose output lands in a PieceSink, and
 * refuse invalid UTF-8 before it gets there. The read functions walk a parsed document: the field
 * list comes first, because the type and number of the values that follow are checked against it.
 * Each reader passes down a `where` text, so a CodecError names the row, change or field at fault.
 * Rows that the parse already packed skip the document and are checked by adoptPackedRows.
 */
#include "RapidJson.h"

#include <rapidjson/error/en.h>

#include "QuotedName.h"
#include "data/Utf8.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace pedweb::http::detail {
namespace {

using data::FieldType;

// These are the names that readFields accepts in a field's "type". Text leaves the switch and
// shares the final return.
const char* typeName(FieldType type) {
    switch (type) {
        case FieldType::Float:
            return "float";
        case FieldType::DateTime:
            return "datetime";
        case FieldType::Text:
            break;
    }
    return "text";
}

// Writes the "old" or "new" object of a change, holding just the fields that the change lists.
void writeNamed(Writer& w, const char* key, const data::NamedValues& values) {
    w.Key(key);
    w.StartObject();
    for (const auto& [name, value] : values) {
        writeKey(w, name);
        writeValue(w, value);
    }
    w.EndObject();
}

// For members that must be present. The reference points into the document and is valid only as
// long as the document is.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name,
                               const std::string& where) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) throw CodecError(where + ": falta o membro \"" + name + "\".");
    return it->value;
}

std::vector<data::PacketColumn> readFields(const rapidjson::Value& json, const std::string& where) {
    const auto& list = member(json, "fields", where);
    if (!list.IsArray()) throw CodecError(where + ": \"fields\" deve ser uma lista.");
    std::vector<data::PacketColumn> fields;
    fields.reserve(list.Size());
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        // Counted from 1 in error texts: the first field is "campo 1".
        const std::string at = where + ", campo " + std::to_string(i + 1);
        const auto& f = list[i];
        if (!f.IsObject()) throw CodecError(at + ": deve ser um objeto.");
        const auto& name = member(f, "name", at);
        if (!name.IsString() || name.GetStringLength() == 0)
            throw CodecError(at + ": \"name\" deve ser um texto não vazio.");
        const auto& type = member(f, "type", at);
        // A type that is not a string gives nullopt and shares the error for an unknown name.
        const auto parsed = type.IsString() ? data::parseFieldType(type.GetString()) : std::nullopt;
        if (!parsed) throw CodecError(at + ": \"type\" deve ser text, float ou datetime.");
        data::PacketColumn column{name.GetString(), *parsed, 0};
        // "size" is required for text and ignored for the other types, which keep 0. writeFields
        // follows the same rule, so what it writes can be read back.
        if (column.type == FieldType::Text) {
            const auto& size = member(f, "size", at);
            if (!size.IsInt() || size.GetInt() < 0)
                throw CodecError(at + ": \"size\" deve ser um número inteiro não negativo.");
            column.size = size.GetInt();
        }
        // Names are compared without regard to ASCII case, as readNamed looks them up: "Code" and
        // "CODE" in one list would leave a value with two possible owners.
        for (const auto& other : fields) {
            if (strcasecmp(other.name.c_str(), column.name.c_str()) == 0)
                throw CodecError(where + ": o campo " + quotedName(column.name) +
                                 " aparece duas vezes.");
        }
        fields.push_back(std::move(column));
    }
    return fields;
}

data::Value readValue(const rapidjson::Value& json, const data::PacketColumn& field,
                      const std::string& where) {
    // Null is accepted for every type and becomes the empty Value.
    if (json.IsNull()) return {};
    switch (field.type) {
        case FieldType::Text:
            if (json.IsString()) {
                const std::string_view text(json.GetString(), json.GetStringLength());
                // An escaped lone surrogate gets through the UTF-8 check of the raw text, so the
                // decoded string is checked here.
                if (data::holdsSurrogate(text))
                    throw CodecError(where + ": o campo " + field.name + " tem " + data::kSurrogateText);
                return std::string(text);
            }
            break;
        case FieldType::Float:
            if (json.IsNumber()) return json.GetDouble();
            break;
        case FieldType::DateTime:
            if (json.IsString()) {
                // A string of the right JSON type may still not be a date, so this has its own
                // error naming the format.
                if (auto when = data::DateTime::fromIso(
                        std::string_view(json.GetString(), json.GetStringLength())))
                    return *when;
                throw CodecError(where + ": o campo " + quotedName(field.name) +
                                 " deve ter data e hora no formato AAAA-MM-DDTHH:MM:SS.");
            }
            break;
    }
    // Reached when the JSON type does not match the field. A date-time is described as a text
    // because that is how it travels.
    throw CodecError(where + ": o valor do campo " + quotedName(field.name) + " deve ser " +
                     (field.type == FieldType::Float ? "um número" : "um texto") + " ou null.");
}

data::NamedValues readNamed(const rapidjson::Value& json,
                            const std::vector<data::PacketColumn>& fields, const std::string& where) {
    if (!json.IsObject()) throw CodecError(where + ": deve ser um objeto.");
    // One slot per field, pointing at the value sent for it. Values are read only after all names
    // are resolved, so an unknown or repeated name is reported before a bad value.
    std::vector<const rapidjson::Value*> byField(fields.size(), nullptr);
    std::size_t expected = 0;  // senders write a row's fields in the list's order
    for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
        const char* name = it->name.GetString();
        std::size_t index = expected;
        // Tries the next field in the list first, by exact name, and scans the list only on a
        // miss. With fields A, B, C and a sender giving A and C, A matches at 0, C misses at 1,
        // and the scan finds it at 2. The scan ignores case, so "c" would be found too.
        if (index >= fields.size() || fields[index].name != name) {
            index = 0;
            while (index < fields.size() && strcasecmp(fields[index].name.c_str(), name) != 0)
                ++index;
        }
        expected = index + 1;
        // The scan ran to the end, so no field has this name.
        if (index == fields.size())
            throw CodecError(where + ": o campo " + quotedName(name) +
                             " não está na lista de campos.");
        // The slot is already taken. This also catches one field sent twice in different case.
        if (byField[index])
            throw CodecError(where + ": o campo " + quotedName(name) + " aparece duas vezes.");
        byField[index] = &it->value;
    }
    data::NamedValues values;
    values.reserve(json.MemberCount());
    // The result follows the order and spelling of the field list, not those of the sender. A
    // field that was not sent is left out, which keeps it distinct from a field sent as null.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (byField[i])
            values.emplace_back(fields[i].name, readValue(*byField[i], fields[i], where));
    }
    return values;
}

}  // namespace

// Writes a member, not a whole value, so the caller must have an object open.
void writeFields(Writer& w, const std::vector<data::PacketColumn>& fields) {
    w.Key("fields");
    w.StartArray();
    for (const auto& f : fields) {
        w.StartObject();
        w.Key("name");
        writeText(w, f.name);
        w.Key("type");
        w.String(typeName(f.type));
        if (f.type == FieldType::Text) {
            w.Key("size");
            w.Int(f.size);
        }
        w.EndObject();
    }
    w.EndArray();
}

// Closes the current piece and starts another with room for at least the given bytes. at_ is the
// write position inside piece_ and end_ its limit; both are null while no piece is open, as before
// the first write.
void PieceSink::open(std::size_t atLeast) {
    if (at_) {
        // A piece is created at full length and filled in place, so the unused tail is cut off
        // before it leaves.
        piece_.resize(static_cast<std::size_t>(at_ - piece_.data()));
        if (outlet_ && !piece_.empty()) {
            // Cleared first: a throwing outlet leaves the sink empty, not
            // pointing into a piece it gave away.
            at_ = end_ = nullptr;
            // With an outlet the finished piece leaves at once and the sink does not keep it;
            // otherwise it is added to text_.
            outlet_->take(std::move(piece_));
        } else {
            text_.append(std::move(piece_));
        }
    }
    // The moved-from string has no guaranteed content. Starting from a new one also means the
    // resize has no old bytes to carry over.
    piece_ = std::string();
    // A single write larger than the planned size gets a piece of its own length. With next_ at
    // 4096 and 10000 bytes asked for, this piece has 10000 and the next is planned at 8192, if
    // most_ allows.
    piece_.resize(std::max(next_, atLeast));
    next_ = std::min<std::size_t>(next_ * 2, most_);
    at_ = piece_.data();
    end_ = at_ + piece_.size();
}

// The last piece is returned and not given to the outlet, so a streaming caller still has to send
// what comes back. The sink is left with no open piece.
JsonText PieceSink::finish() {
    if (at_) {
        piece_.resize(static_cast<std::size_t>(at_ - piece_.data()));
        text_.append(std::move(piece_));
        at_ = end_ = nullptr;
    }
    return std::move(text_);
}

void writeText(Writer& w, std::string_view text) {
    // Checked before the writer is touched, so a refused text adds nothing to the output.
    if (!data::validUtf8(text)) throw CodecError("texto com codificação UTF-8 inválida.");
    // The length is passed explicitly, so a text with a NUL inside is written whole.
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeKey(Writer& w, std::string_view name) {
    if (!data::validUtf8(name)) throw CodecError("texto com codificação UTF-8 inválida.");
    // Keys are checked like texts, since the names in a change come from data too.
    w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

void requireUtf8(std::string_view text, const char* what) {
    // `what` is the start of the sentence and has to read well before "com codificação UTF-8
    // inválida."
    if (!data::validUtf8(text)) throw CodecError(std::string(what) + " com codificação UTF-8 inválida.");
}

void writeValue(Writer& w, const data::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        writeText(w, *text);
    } else if (const auto* number = std::get_if<double>(&value)) {
        // JSON has no spelling for NaN or infinity, so they are sent as null. The value still
        // takes its place, which keeps the cells of a row aligned with their fields.
        if (std::isfinite(*number))
            w.Double(*number);
        else
            w.Null();
    } else if (const auto* when = std::get_if<data::DateTime>(&value)) {
        const std::string iso = when->toIso();
        w.String(iso.data(), static_cast<rapidjson::SizeType>(iso.size()));
    } else {
        // The empty Value, the only kind left.
        w.Null();
    }
}

void writePacket(Writer& w, const data::DataPacket& packet) {
    w.StartObject();
    writeFields(w, packet.fields);
    w.Key("rows");
    w.StartArray();
    // Cells are written by position, without names. readPacket refuses a row whose length differs
    // from the field list, so each row needs one value per field.
    for (const auto& row : packet.rows) {
        w.StartArray();
        for (const auto& value : row) writeValue(w, value);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

void writeDelta(Writer& w, const data::Delta& delta) {
    w.StartObject();
    writeFields(w, delta.fields);
    w.Key("changes");
    w.StartArray();
    for (const auto& change : delta.changes) {
        w.StartObject();
        w.Key("op");
        // An insert has only new values, a delete only old ones, and an update both. readDelta
        // demands exactly these members for each "op", so the two must be changed together.
        switch (change.op) {
            case data::ChangeOp::Insert:
                w.String("insert");
                writeNamed(w, "new", change.newValues);
                break;
            case data::ChangeOp::Update:
                w.String("update");
                writeNamed(w, "old", change.oldValues);
                writeNamed(w, "new", change.newValues);
                break;
            case data::ChangeOp::Delete:
                w.String("delete");
                writeNamed(w, "old", change.oldValues);
                break;
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

data::DataPacket readPacket(const rapidjson::Value& json) {
    const std::string where = "pacote de dados";
    if (!json.IsObject()) throw CodecError(where + ": deve ser um objeto.");
    data::DataPacket packet;
    // Read before the rows, which need the number and types of the fields.
    packet.fields = readFields(json, where);
    const auto& rows = member(json, "rows", where);
    if (!rows.IsArray()) throw CodecError(where + ": \"rows\" deve ser uma lista.");
    const std::size_t width = packet.fields.size();
    packet.rows.reserve(rows.Size());
    for (rapidjson::SizeType r = 0; r < rows.Size(); ++r) {
        const auto& row = rows[r];
        // A short or long row is refused whole: with cells matched by position, a missing one
        // would shift the others onto the wrong fields.
        if (!row.IsArray() || row.Size() != width) {
            throw CodecError(where + ": a linha " + std::to_string(r + 1) +
                             " deve ser uma lista de " + std::to_string(width) + " valores.");
        }
        std::vector<data::Value> values;
        values.reserve(width);
        for (std::size_t c = 0; c < width; ++c) {
            const auto& cell = row[static_cast<rapidjson::SizeType>(c)];
            const auto& field = packet.fields[c];
            // The common cases first, without building the error context.
            if (cell.IsNull()) {
                values.emplace_back();
            } else if (field.type == FieldType::Text && cell.IsString()) {
                values.emplace_back(std::in_place_type<std::string>, cell.GetString(),
                                    cell.GetStringLength());
            } else if (field.type == FieldType::Float && cell.IsNumber()) {
                values.emplace_back(cell.GetDouble());
            } else {
                // Date-times come here to be parsed, and so do cells of the wrong type, for which
                // readValue throws.
                values.push_back(
                    readValue(cell, field, where + ", linha " + std::to_string(r + 1)));
            }
        }
        packet.rows.push_back(std::move(values));
    }
    return packet;
}

// Gives the packet rows that the parse packed without knowing the field types. Each row is
// therefore checked here against packet.fields, which must be filled already, and date-times are
// converted from text. On an error it throws before the packet is changed.
void adoptPackedRows(data::DataPacket& packet, std::vector<data::PackedRow> rows) {
    const std::string where = "pacote de dados";
    const std::size_t width = packet.fields.size();
    bool anyDate = false;
    for (const auto& f : packet.fields) anyDate |= f.type == FieldType::DateTime;
    std::vector<data::PackedCell> cells;
    data::RowPacker packer;
    using Kind = data::PackedCell::Kind;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row that cannot be split and a row with the wrong number of cells give the same error.
        if (!data::splitPackedRow(rows[r], cells) || cells.size() != width)
            throw CodecError(where + ": a linha " + std::to_string(r + 1) +
                             " deve ser uma lista de " + std::to_string(width) + " valores.");
        bool dates = false;
        for (std::size_t c = 0; c < width; ++c) {
            const auto& field = packet.fields[c];
            const Kind kind = cells[c].kind;
            // Null fits every type. Skipping it here also keeps it from setting `dates` below.
            if (kind == Kind::Null) continue;
            // Only a float field wants a number. Text and date-time fields both want text, since a
            // date-time has not been converted yet.
            const bool wanted = field.type == FieldType::Float ? kind == Kind::Float : kind == Kind::Text;
            if (!wanted)
                throw CodecError(where + ", linha " + std::to_string(r + 1) + ": o valor do campo " +
                                 field.name + " deve ser " +
                                 (field.type == FieldType::Float ? "um número" : "um texto") +
                                 " ou null.");
            // Set only by a date-time cell that holds a value.
            dates |= field.type == FieldType::DateTime;
        }
        // A row with no date to convert keeps its packed form as it is, which spares rebuilding
        // it.
        if (!anyDate || !dates) continue;
        // Date-times travel as texts and are held as date-times.
        for (std::size_t c = 0; c < width; ++c) {
            // The row is rebuilt cell by cell in the same order. For a text, a date and a null,
            // the first and last are copied in their encoded form and only the middle one is
            // parsed and stamped.
            if (packet.fields[c].type != FieldType::DateTime || cells[c].kind == Kind::Null) {
                packer.encoded(cells[c].encoded);
                continue;
            }
            const auto when = data::DateTime::fromIso(cells[c].text);
            if (!when)
                throw CodecError(where + ", linha " + std::to_string(r + 1) + ": o campo " +
                                 packet.fields[c].name +
                                 " deve ter data e hora no formato AAAA-MM-DDTHH:MM:SS.");
            packer.stamp(*when);
        }
        // Replaces the row once all its cells have been read. The same packer then serves the next
        // row.
        rows[r] = packer.take();
    }
    // The rows now live in packedRows alone, so the same data is not held in two forms.
    packet.rows.clear();
    packet.packedRows = std::move(rows);
}

data::Delta readDelta(const rapidjson::Value& json) {
    const std::string where = "delta";
    if (!json.IsObject()) throw CodecError(where + ": deve ser um objeto.");
    data::Delta delta;
    // Read first, because "old" and "new" are resolved against this list.
    delta.fields = readFields(json, where);
    const auto& changes = member(json, "changes", where);
    if (!changes.IsArray()) throw CodecError(where + ": \"changes\" deve ser uma lista.");
    delta.changes.reserve(changes.Size());
    for (rapidjson::SizeType i = 0; i < changes.Size(); ++i) {
        // Leads each error of this change, counted from 1: "delta, alteração 2".
        const std::string at = where + ", alteração " + std::to_string(i + 1);
        const auto& c = changes[i];
        if (!c.IsObject()) throw CodecError(at + ": deve ser um objeto.");
        const auto& op = member(c, "op", at);
        const std::string_view name = op.IsString() ? op.GetString() : "";
        data::DeltaChange change;
        if (name == "insert") {
            change.op = data::ChangeOp::Insert;
        } else if (name == "update") {
            change.op = data::ChangeOp::Update;
        } else if (name == "delete") {
            change.op = data::ChangeOp::Delete;
        } else {
            throw CodecError(at + ": \"op\" deve ser insert, update ou delete.");
        }
        // An update passes both tests, so it must bring "old" and "new". An insert is not asked
        // for "old" nor a delete for "new", and such a member is ignored if sent.
        if (change.op != data::ChangeOp::Insert)
            change.oldValues = readNamed(member(c, "old", at), delta.fields, at + ", \"old\"");
        if (change.op != data::ChangeOp::Delete)
            change.newValues = readNamed(member(c, "new", at), delta.fields, at + ", \"new\"");
        delta.changes.push_back(std::move(change));
    }
    return delta;
}

}  // namespace pedweb::http::detail
