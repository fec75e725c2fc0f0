#include "PacketQuery.h"

#include "adapters/http/PacketWriter.h"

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
        if (data::equalsNoCase(fields[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Where a text is longer than its field, the characters that fit.
std::string_view fitted(std::string_view text, const data::FieldSpec& field, std::string& scratch) {
    if (field.size <= 0 || text.size() <= static_cast<std::size_t>(field.size)) return text;
    scratch = utf8Truncate(text, field.size);
    return scratch;
}

// A non-text cell as its field's type; a text that does not convert is null.
data::Value typedCell(const sql::SqlStatement& row, int column, data::FieldType type) {
    data::Value v = row.value(column);
    const auto* text = std::get_if<std::string>(&v);
    if (!text) return v;
    if (type == data::FieldType::Float) {
        double number = 0;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), number);
        return ec == std::errc{} && end == text->data() + text->size() ? data::Value(number)
                                                                       : data::Value{};
    }
    auto when = data::DateTime::fromIso(*text);
    return when ? data::Value(*when) : data::Value{};
}

}  // namespace

http::JsonText selectPacket(sql::SqlConnection& db, const std::vector<data::FieldSpec>& fields,
                         std::string_view sql, const std::vector<data::Value>& params,
                         const RowHook& hook) {
    auto statement = db.prepare(sql);
    statement->bindAll(params);
    http::PacketWriter out(fields);
    const int width = static_cast<int>(fields.size());
    std::vector<data::Value> row(fields.size());
    std::string scratch;
    while (statement->step()) {
        if (!hook) {
            // Straight from the statement to the reply, no value built.
            out.beginRow();
            for (int i = 0; i < width; ++i) {
                if (statement->isNull(i))
                    out.null();
                else if (fields[i].type == data::FieldType::Text)
                    out.text(fitted(statement->text(i), fields[i], scratch));
                else
                    out.value(typedCell(*statement, i, fields[i].type));
            }
            out.endRow();
            continue;
        }
        // The hook sees each text whole (a sealed secret is longer than its
        // clear text); what it leaves is cut to the fields afterwards.
        for (int i = 0; i < width; ++i) {
            if (statement->isNull(i))
                row[i] = data::Value{};
            else if (fields[i].type == data::FieldType::Text)
                row[i] = std::string(statement->text(i));
            else
                row[i] = typedCell(*statement, i, fields[i].type);
        }
        hook(*statement, row);
        for (int i = 0; i < width; ++i)
            if (auto* text = std::get_if<std::string>(&row[i]); text && fields[i].size > 0)
                if (fitted(*text, fields[i], scratch).size() != text->size()) *text = scratch;
        out.row(row);
    }
    return out.finish();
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
