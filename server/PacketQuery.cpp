#include "PacketQuery.h"

#include "adapters/http/PacketWriter.h"
#include "data/TextFormat.h"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace pedweb::server {

int fieldIndex(const std::vector<data::PacketColumn>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (data::equalsNoCase(fields[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Whether `sql` already gives a column of that name: the name itself or a
// qualified column ending in it. Only other expressions get an alias, so the
// SELECT reads as it was written.
bool namesItself(std::string_view sql, std::string_view name) {
    if (sql == name) return true;
    return sql.size() > name.size() && sql.substr(sql.size() - name.size()) == name &&
           sql[sql.size() - name.size() - 1] == '.';
}

void appendColumn(std::string& list, const SelectedColumn& column) {
    if (!list.empty()) list += ", ";
    list += column.sql;
    if (!namesItself(column.sql, column.name)) {
        list += " AS ";
        list += column.name;
    }
}

}  // namespace

PacketSelect::PacketSelect(protocol::Layout reply, std::vector<SelectedColumn> columns,
                           std::vector<SelectedColumn> hookColumns) {
    for (const auto& column : columns)
        if (!protocol::hasColumn(reply, column.name))
            throw std::logic_error("the reply has no column " + std::string(column.name));
    for (const protocol::Column& wanted : reply) {
        const SelectedColumn* source = nullptr;
        for (const auto& column : columns) {
            if (column.name != wanted.name) continue;
            if (source) throw std::logic_error("column " + std::string(wanted.name) + " twice");
            source = &column;
        }
        if (!source) throw std::logic_error("no expression for " + std::string(wanted.name));
        appendColumn(list_, *source);
        fields_.push_back({std::string(wanted.name), wanted.type, wanted.size});
    }
    for (const auto& column : hookColumns) {
        appendColumn(list_, column);
        hookNames_.emplace_back(column.name);
    }
}

ReplyColumn PacketSelect::column(std::string_view name) const {
    const int index = fieldIndex(fields_, name);
    if (index < 0) throw std::logic_error("the reply has no column " + std::string(name));
    return {index, fields_[index].size};
}

HookColumn PacketSelect::hookColumn(std::string_view name) const {
    for (std::size_t i = 0; i < hookNames_.size(); ++i)
        if (hookNames_[i] == name) return {static_cast<int>(fields_.size() + i)};
    throw std::logic_error("the select reads no column " + std::string(name));
}

std::string_view SelectedRow::text(ReplyColumn column) const {
    const auto* text = std::get_if<std::string>(&values_[column.index]);
    return text ? std::string_view(*text) : std::string_view();
}

data::Value SelectedRow::operator[](HookColumn column) const {
    return statement_.value(column.index);
}

std::string_view SelectedRow::text(HookColumn column) const {
    return statement_.isNull(column.index) ? std::string_view() : statement_.text(column.index);
}

namespace {

// Where a text is longer than its field, the characters that fit.
std::string_view fitted(std::string_view text, const data::PacketColumn& field,
                        std::string& scratch) {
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

http::JsonText selectPacket(MethodContext& ctx, const PacketSelect& select, std::string_view sql,
                            const std::vector<data::Value>& params, const RowHook& hook) {
    // A request sends one packet at most: the outlet is the first read's.
    http::PieceOutlet* outlet = std::exchange(ctx.reply, nullptr);
    return selectPacket(ctx.db, select, sql, params, hook, outlet);
}

http::JsonText selectPacket(sql::SqlConnection& db, const PacketSelect& select,
                            std::string_view sql, const std::vector<data::Value>& params,
                            const RowHook& hook, http::PieceOutlet* outlet) {
    const auto& fields = select.fields();
    auto statement = db.prepare(sql);
    statement->readRowByRow();
    statement->bindAll(params);
    http::PacketWriter out(fields, outlet);
    const int width = static_cast<int>(fields.size());
    std::vector<data::Value> row(fields.size());
    std::string scratch;
    while (statement->step()) {
        if (!hook) {
            // Straight from the statement to the reply, no value built; the
            // driver's texts are valid UTF-8 already, so only escaped here.
            out.beginRow();
            for (int i = 0; i < width; ++i) {
                if (statement->isNull(i))
                    out.null();
                else if (fields[i].type == data::FieldType::Text)
                    out.validText(fitted(statement->text(i), fields[i], scratch));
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
            else if (fields[i].type == data::FieldType::Text) {
                // The buffer of the row before is reused where it held a text.
                if (auto* text = std::get_if<std::string>(&row[i]))
                    text->assign(statement->text(i));
                else
                    row[i] = std::string(statement->text(i));
            } else
                row[i] = typedCell(*statement, i, fields[i].type);
        }
        SelectedRow selected(*statement, row);
        hook(selected);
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
    char buffer[64];
    char* at = data::putDigits(buffer, when.day, 2);
    *at++ = '/';
    at = data::putDigits(at, when.month, 2);
    *at++ = '/';
    at = data::putDigits(at, when.year, 4);
    *at++ = ' ';
    at = data::putDigits(at, when.hour, 2);
    *at++ = ':';
    at = data::putDigits(at, when.minute, 2);
    return std::string(buffer, at);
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
    // Every row of a list has one, so the shorter forms are only written
    // when the long one does not fit.
    const auto* c = std::get_if<data::DateTime>(&changed);
    const auto* s = std::get_if<data::DateTime>(&synced);
    const std::string changedAt = c ? brDateTime(*c) : std::string();
    const std::string syncedAt = s ? brDateTime(*s) : std::string();
    const auto fits = [size](const std::string& text) {
        return utf8Length(text) <= static_cast<std::size_t>(size);
    };
    std::string footer = c ? "Alterado em " + changedAt : "Sem alteração registrada";
    footer += " · ";
    footer += s ? "sincronizado em " + syncedAt : "ainda não sincronizado";
    if (fits(footer)) return footer;
    const std::string changedShort = c ? "Alt. " + changedAt : "Sem alteração";
    footer = changedShort + " · " + (s ? "sinc. " + syncedAt : "não sinc.");
    if (fits(footer)) return footer;
    return fits(changedShort) ? changedShort : utf8Truncate(changedShort, size);
}

}  // namespace pedweb::server
