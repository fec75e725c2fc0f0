#include "PacketQuery.h"

#include <strings.h>
#include <charconv>
#include <cstdio>

namespace pedweb::server {

data::FieldSpec textField(std::string name, int size) {
    return {std::move(name), data::FieldType::Text, size};
}
data::FieldSpec floatField(std::string name) {
    return {std::move(name), data::FieldType::Float, 0};
}
data::FieldSpec dateField(std::string name) {
    return {std::move(name), data::FieldType::DateTime, 0};
}

int fieldIndex(const std::vector<data::FieldSpec>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.size() == name.size() &&
            strncasecmp(fields[i].name.c_str(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

data::DataPacket selectPacket(sql::SqlConnection& db, std::vector<data::FieldSpec> fields,
                              std::string_view sql, const std::vector<data::Value>& params,
                              const RowHook& hook) {
    auto statement = db.prepare(sql);
    statement->bindAll(params);
    data::DataPacket packet;
    packet.fields = std::move(fields);
    const std::size_t width = packet.fields.size();
    while (statement->step()) {
        std::vector<data::Value> row;
        row.reserve(width);
        for (std::size_t i = 0; i < width; ++i) {
            const int column = static_cast<int>(i);
            const auto& field = packet.fields[i];
            if (statement->isNull(column)) {
                row.emplace_back();
                continue;
            }
            switch (field.type) {
                case data::FieldType::Text: {
                    const std::string_view text = statement->text(column);
                    if (field.size > 0 && text.size() > static_cast<std::size_t>(field.size))
                        row.emplace_back(utf8Truncate(text, field.size));
                    else
                        row.emplace_back(std::in_place_type<std::string>, text);
                    break;
                }
                case data::FieldType::Float: {
                    data::Value v = statement->value(column);
                    if (const auto* t = std::get_if<std::string>(&v)) {
                        double number = 0;
                        const auto [end, ec] =
                            std::from_chars(t->data(), t->data() + t->size(), number);
                        v = ec == std::errc{} && end == t->data() + t->size() ? data::Value(number)
                                                                              : data::Value{};
                    }
                    row.push_back(std::move(v));
                    break;
                }
                case data::FieldType::DateTime: {
                    data::Value v = statement->value(column);
                    if (std::holds_alternative<std::string>(v)) {
                        auto when = data::DateTime::fromIso(std::get<std::string>(v));
                        v = when ? data::Value(*when) : data::Value{};
                    }
                    row.push_back(std::move(v));
                    break;
                }
            }
        }
        if (hook) hook(*statement, row);
        packet.rows.push_back(std::move(row));
    }
    return packet;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8Truncate(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters) return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

std::string brDateTime(const data::DateTime& when) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d", when.day, when.month,
                  when.year, when.hour, when.minute);
    return buffer;
}

std::string stamped(std::string_view prefix, const data::Value& when, std::string_view otherwise) {
    if (const auto* w = std::get_if<data::DateTime>(&when))
        return std::string(prefix) + brDateTime(*w);
    return std::string(otherwise);
}

std::string fitFooter(std::initializer_list<std::string> candidates, int size) {
    std::string last;
    for (const auto& c : candidates) {
        if (utf8Length(c) <= static_cast<std::size_t>(size)) return c;
        last = c;
    }
    return utf8Truncate(last, size);
}

std::string changeFooter(const data::Value& changed, const data::Value& synced, int size) {
    const auto* c = std::get_if<data::DateTime>(&changed);
    const auto* s = std::get_if<data::DateTime>(&synced);
    const std::string changedLong =
        c ? "Alterado em " + brDateTime(*c) : "Sem alteração registrada";
    const std::string changedShort = c ? "Alt. " + brDateTime(*c) : "Sem alteração";
    const std::string syncedLong =
        s ? "sincronizado em " + brDateTime(*s) : "ainda não sincronizado";
    const std::string syncedShort = s ? "sinc. " + brDateTime(*s) : "não sinc.";
    return fitFooter(
        {changedLong + " · " + syncedLong, changedShort + " · " + syncedShort, changedShort}, size);
}

}  // namespace pedweb::server
