/*
 * Turns the inserts, updates and deletes of a delta into parameterised SQL on one table, inside a
 * single transaction. applyDelta runs the changes in their order and shares one DeltaTexts among
 * them, so statement texts are reused while values are bound anew for each row. Each change first
 * collects its keys; the values an insert or update writes are then checked and, for sealed
 * columns, sealed before the statement runs. A refusal is thrown, which leaves applyDelta before
 * its commit. The ReplyColumns functions and secretContext tie the column map to the reply's
 * layout and to the store's sealed columns.
 */
#include "DeltaApplier.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>


#include "MethodError.h"
#include "PacketQuery.h"
#include "store/StoreKey.h"

namespace pedweb::server {
namespace {

// Gives a null pointer for an absent field, which differs from a field present with a null value:
// an update leaves the first alone and writes the second. The pointer leads into values, so it
// lives no longer than they do.
const data::Value* find(const data::NamedValues& values, std::string_view field) {
    // The decoder names values as the delta's field list does, which is
    // usually the reply's own spelling: the exact match first.
    for (const auto& [name, value] : values) {
        if (name == field) return &value;
    }
    for (const auto& [name, value] : values) {
        if (data::equalsNoCase(name, field)) return &value;
    }
    return nullptr;
}

bool sealed(ColumnRole role) {
    return role == ColumnRole::Secret || role == ColumnRole::WriteOnlySecret;
}

// Positions are told from one, as in the messages: index 0 gives {"change":1}.
std::string changeData(std::size_t index) {
    return "{\"change\":" + std::to_string(index + 1) + "}";
}

// columns and values run in parallel, in the order of the map's key columns, which is also the
// order of the placeholders in where. That text is only a view of DeltaTexts::keyWhere, so the
// texts must outlive the keys and keyWhere must not change meanwhile.
struct Keys {
    std::vector<const ColumnMap*> columns;
    std::vector<data::Value> values;
    std::string_view where;  // "K1 IS ? AND K2 IS ?"
};

// The statements' texts of one delta, made once: changes of one kind that
// set the same fields run the same statement, so a long edited list does not
// build (and the statement cache hash) a fresh text per row.
struct DeltaTexts {
    // Filled by applyDelta before the first change. The insert and remove texts start empty, and
    // empty is how the first change of their kind knows it has to make them.
    std::string keyWhere;
    std::string insert;
    std::string remove;
    // By the set of fields an update sets (bit i: the table's column i).
    std::unordered_map<std::uint64_t, std::string> updates;
};

std::string describeRow(const TableMap& map, const Keys& keys) {
    std::vector<std::string> texts;
    for (const auto& v : keys.values) {
        const std::string text = data::valueToString(v);
        texts.push_back(text.empty() ? "(vazio)" : text);
    }
    return map.describe(texts);
}

// One change being applied, for its messages (the row's name is only made
// when a message needs it).
struct ChangeRef {
    // Held by reference: a ChangeRef must not outlive the map and keys of the function that builds
    // it.
    const TableMap& map;
    std::size_t index;
    const Keys& keys;

    std::string row() const { return describeRow(map, keys); }  // "do cliente 000123 no web-service 0001"

    // Raised when a statement did not touch exactly one row, or when a sealed field no longer
    // opens to the old value.
    [[noreturn]] void conflict() const {
        throw MethodError(
            http::rpc::kConflict,
            "O registro " + row() +
                " foi alterado ou excluído por outro usuário depois de lido; "
                "nenhuma alteração foi gravada. Atualize a lista e repita a operação.",
            changeData(index));
    }
    [[noreturn]] void constraint(const std::string& what) const {
        throw MethodError::constraint(
            "O registro " + row() + " " + what + "; nenhuma alteração foi gravada.",
            changeData(index));
    }
    [[noreturn]] void invalid(const std::string& what) const {
        throw MethodError(http::rpc::kInvalidParams,
                          "Alteração " + std::to_string(index + 1) + " do delta: " + what + ".",
                          changeData(index));
    }
    [[noreturn]] void storeRefused(const sql::SqlError& e, data::ChangeOp op) const {
        // Every branch ends in constraint(), which throws, so no case runs into the next and none
        // needs a break.
        switch (e.kind()) {
            case sql::SqlError::Kind::UniqueViolation:
                constraint("já existe");
            case sql::SqlError::Kind::ForeignKeyViolation:
                // One kind of violation has two meanings: on a delete other rows still point at
                // this one, while on an insert or update this row points at a code that does not
                // exist.
                if (op == data::ChangeOp::Delete)
                    constraint(
                        "não pode ser excluído porque há outros registros que dependem dele");
                constraint("faz referência a um código que não está cadastrado");
            case sql::SqlError::Kind::NotNullViolation:
                constraint("está sem um valor obrigatório");
            default:
                constraint("tem um valor fora dos limites permitidos");
        }
    }
};

// A delta value checked against its column and made ready to bind.
data::Value columnValue(const ChangeRef& ref, const ColumnMap& column, const data::Value& value,
                        const MethodContext& ctx) {
    // Null passes for every type; a column that forbids it is left to the store, whose refusal
    // storeRefused words.
    if (data::isNull(value)) return value;
    const std::string field(column.field);
    switch (column.type) {
        case data::FieldType::Text: {
            const auto* text = std::get_if<std::string>(&value);
            if (!text) ref.invalid("o campo " + field + " deve ser um texto");
            // The limit counts characters, not bytes: "São" is 3 against the size though it takes
            // 4 bytes in UTF-8. A size of 0 sets no limit. The check comes before sealing because
            // it concerns the plain text.
            if (column.size > 0 && data::utf8Length(*text) > static_cast<std::size_t>(column.size))
                ref.constraint("não pode ser gravado: o campo " + field + " aceita no máximo " +
                               std::to_string(column.size) + " caracteres");
            if (sealed(column.role)) return ctx.secrets.seal(*text, secretContext(ref.map, column));
            return value;
        }
        case data::FieldType::Float:
            if (!std::holds_alternative<double>(value))
                ref.invalid("o campo " + field + " deve ser um número");
            return value;
        case data::FieldType::DateTime:
            // Either a date value or an ISO text is accepted, the text being converted before it
            // is bound. A text that cannot be read goes on to invalid(), which throws.
            if (std::holds_alternative<data::DateTime>(value)) return value;
            if (const auto* text = std::get_if<std::string>(&value)) {
                if (auto when = data::DateTime::fromIso(*text)) return *when;
            }
            ref.invalid("o campo " + field + " deve ter data e hora");
    }
    return value;
}

// The rules a value written to a column must keep, beyond its type and size:
// a key is never empty, and a code of a master must be registered there.
void checkRules(const ChangeRef& ref, const ColumnMap& column, const data::Value& value,
                const MethodContext& ctx) {
    const auto* text = std::get_if<std::string>(&value);
    if (column.role == ColumnRole::Key && text && text->empty())
        ref.constraint("não pode ser gravado: o campo " + std::string(column.field) +
                       " não pode ficar vazio");
    // Only a non-empty text is looked up in the master; null and empty mean that no code was
    // given.
    if (column.master.empty() || !text || text->empty()) return;
    const std::string sql =
        "SELECT 1 FROM " + std::string(column.master) + " WHERE " +
        std::string(column.masterColumn.empty() ? column.column : column.masterColumn) + " = ?";
    // A null scalar is taken as no matching row, since the query selects the constant 1. The
    // lookup runs in the delta's transaction, so a master row inserted by an earlier change
    // counts.
    if (data::isNull(ctx.db.scalar(sql, {value})))
        ref.constraint("faz referência a um código que não está cadastrado: " +
                       std::string(column.field) + " " + *text);
}

// Must walk the key columns in the same order as keysOf, because the placeholders are matched to
// the values by position alone. Two keys give two conditions joined by AND.
std::string keyCondition(const MethodContext& ctx, const TableMap& map) {
    std::string where;
    for (const auto& column : map.columns) {
        if (column.role != ColumnRole::Key) continue;
        if (!where.empty()) where += " AND ";
        where += ctx.db.nullSafeEquals(column.column, "?");
    }
    return where;
}

// With required set, as for updates and deletes, a missing key field refuses the change, since the
// row could not be found without it. An insert passes false: there the keys only name the row in
// messages, and a missing one is kept as null.
Keys keysOf(const DeltaTexts& texts, const TableMap& map, const data::NamedValues& source,
            const char* side, std::size_t index, bool required) {
    Keys keys;
    keys.where = texts.keyWhere;
    for (const auto& column : map.columns) {
        if (column.role != ColumnRole::Key) continue;
        const data::Value* value = find(source, column.field);
        if (!value && required) {
            throw MethodError::invalidParams("Alteração " + std::to_string(index + 1) +
                                             " do delta: falta o campo-chave " +
                                             std::string(column.field) + " em \"" + side + "\".");
        }
        keys.columns.push_back(&column);
        keys.values.push_back(value ? *value : data::Value{});
    }
    return keys;
}

// Returns the affected row count, which updates and deletes compare with 1. Constraint violations
// become messages about the row; other store errors pass on unchanged, so that Dispatcher::call
// can still discard the connection when the store is unavailable.
std::int64_t run(const ChangeRef& ref, const MethodContext& ctx, const std::string& sql,
                 const std::vector<data::Value>& params, data::ChangeOp op) {
    try {
        return ctx.db.execute(sql, params);
    } catch (const sql::SqlError& e) {
        if (e.isConstraint()) ref.storeRefused(e, op);
        throw;
    }
}

void appendStamps(const TableMap& map, const MethodContext& ctx, std::vector<std::string>& columns,
                  std::vector<data::Value>& values) {
    // Called after the mapped columns by both insert and update, so the stamps hold the same place
    // in text and values. They need no bit in the update mask because they are the same for every
    // change of the delta.
    for (const auto column : map.stampColumns) {
        columns.emplace_back(column);
        values.emplace_back(ctx.now);
    }
    for (const auto& [column, text] : map.fixedColumns) {
        columns.emplace_back(column);
        values.emplace_back(std::string(text));
    }
}

void applyInsert(const MethodContext& ctx, DeltaTexts& texts, const TableMap& map,
                 const data::DeltaChange& change, std::size_t index) {
    const Keys keys = keysOf(texts, map, change.newValues, "new", index, false);
    const ChangeRef ref{map, index, keys};
    std::vector<std::string> columns;
    std::vector<data::Value> values;
    for (const auto& column : map.columns) {
        const data::Value* value = find(change.newValues, column.field);
        columns.emplace_back(column.column);
        // A column the change does not name is still inserted, as null, which keeps the column
        // list equal for all inserts.
        values.push_back(value ? columnValue(ref, column, *value, ctx) : data::Value{});
        // The rules get the value as it came, not the one made ready to bind: a sealed text would
        // tell nothing about emptiness or a master's code.
        checkRules(ref, column, value ? *value : data::Value{}, ctx);
    }
    appendStamps(map, ctx, columns, values);
    if (texts.insert.empty()) {
        // Every insert names every column: one text for the delta.
        texts.insert = "INSERT INTO " + std::string(map.table) + " (";
        std::string marks;
        // Names and marks grow together: columns A and B give "(A, B) VALUES (?, ?)".
        for (std::size_t i = 0; i < columns.size(); ++i) {
            texts.insert += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        texts.insert += ") VALUES (" + marks + ")";
    }
    run(ref, ctx, texts.insert, values, data::ChangeOp::Insert);
}

// A sealed field the change sets must still hold its old value. Sealed
// texts differ at each sealing, so the check is made on the opened value,
// with the row locked until the delta's transaction ends: no other writer
// can change the secret between this check and the update (SQLite's write
// transaction already holds every other writer off).
void checkSecret(const ChangeRef& ref, const MethodContext& ctx, const Keys& keys,
                 const ColumnMap& column, const data::Value& old) {
    const std::string sql = "SELECT " + std::string(column.column) + " FROM " +
                            std::string(ref.map.table) + " WHERE " + std::string(keys.where) +
                            std::string(ctx.db.lockingRead());
    auto statement = ctx.db.prepare(sql);
    statement->bindAll(keys.values);
    // No row under the old keys means it was deleted or its key changed since it was read.
    if (!statement->step()) ref.conflict();
    data::Value current;
    // A null column holds no sealed text, so there is nothing to open and current keeps its
    // default value.
    if (!statement->isNull(0))
        current = ctx.secrets.open(statement->text(0), secretContext(ref.map, column));
    if (current != old) ref.conflict();
}

// The SET list takes the fields present in newValues, and the WHERE takes the old keys plus the
// old value of each Stored field being set. Two users who edit different Stored fields of one row
// therefore do not conflict, while two who edit the same field do.
void applyUpdate(const MethodContext& ctx, DeltaTexts& texts, const TableMap& map,
                 const data::DeltaChange& change, std::size_t index) {
    const Keys keys = keysOf(texts, map, change.oldValues, "old", index, true);
    const ChangeRef ref{map, index, keys};
    std::vector<std::string> columns;
    std::vector<data::Value> values;
    std::string where(keys.where);
    std::vector<data::Value> whereValues = keys.values;
    columns.reserve(map.columns.size() + map.stampColumns.size() + map.fixedColumns.size());
    values.reserve(columns.capacity() + map.columns.size());
    // Which fields the change sets, known before anything is built: it
    // picks the statement's text.
    const bool sameText = map.columns.size() <= 64;
    std::vector<const data::Value*> newValues(map.columns.size(), nullptr);
    std::uint64_t setFields = 0;
    for (std::size_t c = 0; c < map.columns.size(); ++c) {
        newValues[c] = find(change.newValues, map.columns[c].field);
        // Setting columns 1 and 3 gives 2 + 8 = 10. The shift is defined only below 64, so a wider
        // table does without the mask.
        if (newValues[c] && sameText) setFields |= std::uint64_t{1} << c;
    }
    // Decided before the loop, which then skips building the condition text but still gathers
    // every value, in the same column order as when the text was made.
    const bool textMade = sameText && texts.updates.contains(setFields);
    for (std::size_t c = 0; c < map.columns.size(); ++c) {
        const auto& column = map.columns[c];
        const data::Value* value = newValues[c];
        if (!value) continue;
        columns.emplace_back(column.column);
        values.push_back(columnValue(ref, column, *value, ctx));
        checkRules(ref, column, *value, ctx);
        // The old value of such a field was never given out, so the change cannot be asked for it
        // and the new one simply overwrites.
        if (column.role == ColumnRole::WriteOnlySecret) continue;
        const data::Value* old = find(change.oldValues, column.field);
        if (!old) ref.invalid("falta o valor anterior do campo " + std::string(column.field));
        // A secret cannot be compared in the WHERE, since sealing the old value again would give a
        // different text. A Key column needs neither branch: its old value is already in the key
        // condition.
        if (column.role == ColumnRole::Secret) {
            checkSecret(ref, ctx, keys, column, *old);
        } else if (column.role == ColumnRole::Stored) {
            if (!textMade) where += " AND " + ctx.db.nullSafeEquals(column.column, "?");
            // The old value goes through the same conversion as a new one, so a date sent as ISO
            // text is compared as a date.
            whereValues.push_back(columnValue(ref, column, *old, ctx));
        }
    }
    appendStamps(map, ctx, columns, values);
    if (columns.empty()) {
        // Only derived fields changed: nothing to store, but the row must still be there.
        columns.emplace_back(keys.columns.front()->column);
        values.push_back(keys.values.front());
    }
    auto made = textMade ? texts.updates.find(setFields) : texts.updates.end();
    if (!textMade) {
        std::string sql = "UPDATE " + std::string(map.table) + " SET ";
        for (std::size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + columns[i] + " = ?";
        sql += " WHERE " + where;
        // A table too wide for the mask keeps its text in slot 0, made afresh each time.
        made = texts.updates.insert_or_assign(sameText ? setFields : 0, std::move(sql)).first;
    }
    // The placeholders of SET come first in the text, so the condition's values must follow the
    // new ones.
    values.insert(values.end(), std::make_move_iterator(whereValues.begin()),
                  std::make_move_iterator(whereValues.end()));
    if (run(ref, ctx, made->second, values, data::ChangeOp::Update) != 1) ref.conflict();
}

// Matches by the old keys alone: a delete sets no field, so changes made to the row's other
// columns do not stop it.
void applyDelete(const MethodContext& ctx, DeltaTexts& texts, const TableMap& map,
                  const data::DeltaChange& change, std::size_t index) {
    const Keys keys = keysOf(texts, map, change.oldValues, "old", index, true);
    const ChangeRef ref{map, index, keys};
    if (texts.remove.empty())
        texts.remove = "DELETE FROM " + std::string(map.table) + " WHERE " + texts.keyWhere;
    if (run(ref, ctx, texts.remove, keys.values, data::ChangeOp::Delete) != 1) ref.conflict();
}

}  // namespace

// Goes through storedAs, so a sealed role is refused here too.
ColumnMap ReplyColumns::operator()(std::string_view field, ColumnRole role,
                                   std::string_view master, std::string_view masterColumn) const {
    ColumnMap column = storedAs(field, field, role);
    column.master = master;
    column.masterColumn = masterColumn;
    return column;
}

ColumnMap ReplyColumns::storedAs(std::string_view field, std::string_view column,
                                 ColumnRole role) const {
    if (sealed(role))
        throw std::logic_error("the sealed field " + std::string(field) +
                               " must name the store's sealed column (sealedAs)");
    // The name must match the layout's exactly, with case. Type and size come from the layout, and
    // the map's field is the layout's own name rather than the argument.
    for (const protocol::Column& c : reply_)
        if (c.name == field) return {c.name, column, c.type, c.size, role};
    throw std::logic_error("the reply has no column " + std::string(field));
}

ColumnMap ReplyColumns::sealedAs(std::string_view field, const store::SealedColumn& place,
                                 ColumnRole role) const {
    if (!sealed(role))
        throw std::logic_error("the field " + std::string(field) + " is not given a sealed role");
    // Asked for as Stored because storedAs refuses sealed roles; the real role is put in
    // afterwards. Only the address of place is kept, so it must outlive the map.
    ColumnMap column = storedAs(field, place.column, ColumnRole::Stored);
    column.role = role;
    column.sealedIn = &place;
    return column;
}

std::string secretContext(const TableMap& map, const ColumnMap& column) {
    const store::SealedColumn* place = column.sealedIn;
    const std::string where = std::string(map.table) + "." + std::string(column.column);
    if (!place || place->table != map.table || place->column != column.column)
        throw std::logic_error(where + " is not among the store's sealed columns");
    std::vector<std::string_view> keys;
    for (const auto& c : map.columns)
        if (c.role == ColumnRole::Key) keys.push_back(c.column);
    // The order counts as well as the names: the same keys declared in another order are refused.
    if (!std::ranges::equal(keys, place->keys))
        throw std::logic_error(where + " has other key columns than the store declares for it");
    return place->context();
}

namespace {

// Whether applying the delta seals a new value.
bool sealsAValue(const TableMap& map, const data::Delta& delta) {
    for (const auto& change : delta.changes)
        for (const auto& [field, value] : change.newValues)
            for (const auto& column : map.columns)
                if (sealed(column.role) && column.field == field) return true;
    return false;
}

}  // namespace

std::int64_t applyDelta(MethodContext& ctx, const TableMap& map, const data::Delta& delta) {
    // Opened before the key is confirmed, so that check and the writes it guards share one
    // transaction.
    sql::SqlTransaction tx(ctx.db);
    // Never seal under a key that is no longer the store's.
    if (sealsAValue(map, delta)) store::confirmStoreKey(ctx.db, ctx.secrets);
    DeltaTexts texts;
    texts.keyWhere = keyCondition(ctx, map);
    // Order matters: a later change sees the rows as the earlier ones left them, for instance a
    // delete followed by an insert under the same key.
    for (std::size_t i = 0; i < delta.changes.size(); ++i) {
        const auto& change = delta.changes[i];
        switch (change.op) {
            case data::ChangeOp::Insert:
                applyInsert(ctx, texts, map, change, i);
                break;
            case data::ChangeOp::Update:
                applyUpdate(ctx, texts, map, change, i);
                break;
            case data::ChangeOp::Delete:
                applyDelete(ctx, texts, map, change, i);
                break;
        }
    }
    tx.commit();
    // Reached only when no change was refused, so the count is the delta's length; an empty delta
    // gives 0.
    return static_cast<std::int64_t>(delta.changes.size());
}

}  // namespace pedweb::server
