#include "StoreKey.h"

#include <string>
#include <vector>

#include "Migrations.h"
#include "SealedColumns.h"

namespace pedweb::store {
namespace {

constexpr std::string_view kCheckPlain = "pedweb";
constexpr std::string_view kCheckContext = "SECRET_KEY_CHECK.SEALED";

const char* const kMismatch =
    "a chave do servidor não é a chave deste banco de dados: os segredos gravados foram "
    "selados com outra chave";

// One stored secret: where it lives, the key values of its row and its
// sealed text.
struct StoredSecret {
    const SealedColumn* column;
    std::vector<data::Value> key;
    std::string sealed;
};

std::vector<StoredSecret> storedSecrets(sql::SqlConnection& db) {
    std::vector<StoredSecret> found;
    for (const SealedColumn& column : kSealedColumns) {
        // A store not yet brought up to date may lack a table of a later
        // step (its key is checked before it is migrated): none of its
        // secrets are there.
        if (!tableExists(db, column.table)) continue;
        std::string sql = "SELECT " + std::string(column.column);
        for (const auto key : column.keys) sql += ", " + std::string(key);
        sql += " FROM " + std::string(column.table) + " WHERE " + std::string(column.column) +
               " IS NOT NULL";
        auto statement = db.prepare(sql);
        while (statement->step()) {
            StoredSecret secret{&column, {}, std::string(statement->text(0))};
            for (std::size_t i = 0; i < column.keys.size(); ++i)
                secret.key.push_back(statement->value(static_cast<int>(i + 1)));
            if (!secret.sealed.empty()) found.push_back(std::move(secret));
        }
    }
    return found;
}

std::string readCheck(sql::SqlConnection& db, bool lock) {
    std::string sql = "SELECT SEALED FROM SECRET_KEY_CHECK WHERE ID = 1";
    // Writers share the row; a re-seal takes it alone, so a writer that
    // waited for one sees the new check and stops.
    if (lock && db.dialect() == "postgresql") sql += " FOR SHARE";
    const data::Value value = db.scalar(sql);
    return data::isNull(value) ? std::string() : std::get<std::string>(value);
}

bool opens(const SecretBox& secrets, const std::string& sealed, std::string_view context) {
    try {
        secrets.open(sealed, context);
        return true;
    } catch (const SecretError&) {
        return false;
    }
}

}  // namespace

bool storeHoldsSealedValues(sql::SqlConnection& db) {
    return !readCheck(db, false).empty() || !storedSecrets(db).empty();
}

void adoptStoreKey(sql::SqlConnection& db, const SecretBox& secrets) {
    sql::SqlTransaction tx(db);
    const std::string check = readCheck(db, false);
    if (!check.empty()) {
        if (!opens(secrets, check, kCheckContext)) throw SecretError(kMismatch);
        return;
    }
    // A store from before the check: its secrets tell which key is its own.
    std::size_t foreign = 0;
    const auto secrets_ = storedSecrets(db);
    for (const auto& s : secrets_)
        if (!opens(secrets, s.sealed, s.column->context())) ++foreign;
    if (foreign == secrets_.size() && foreign > 0) throw SecretError(kMismatch);
    if (foreign > 0)
        throw SecretError("o banco de dados guarda segredos selados com mais de uma chave (" +
                          std::to_string(foreign) + " de " + std::to_string(secrets_.size()) +
                          " não abrem com a chave do servidor)");
    // Servers starting together may record it at once: the first one stays,
    // and must be this key as well.
    db.execute("INSERT INTO SECRET_KEY_CHECK (ID, SEALED) VALUES (1, ?) ON CONFLICT (ID) DO NOTHING",
               {secrets.seal(kCheckPlain, kCheckContext)});
    if (!opens(secrets, readCheck(db, false), kCheckContext)) throw SecretError(kMismatch);
    tx.commit();
}

void confirmStoreKey(sql::SqlConnection& db, const SecretBox& secrets) {
    const std::string check = readCheck(db, true);
    if (check.empty() || !opens(secrets, check, kCheckContext)) throw SecretError(kMismatch);
}

std::size_t resealStore(sql::SqlConnection& db, const SecretBox& current, const SecretBox& next) {
    sql::SqlTransaction tx(db);
    // The check first: on PostgreSQL this takes its row, so writers that
    // seal wait for the re-seal and then find the new key.
    const std::string check = readCheck(db, false);
    if (check.empty() || !opens(current, check, kCheckContext)) throw SecretError(kMismatch);
    db.execute("UPDATE SECRET_KEY_CHECK SET SEALED = ? WHERE ID = 1",
               {next.seal(kCheckPlain, kCheckContext)});
    const auto secrets = storedSecrets(db);
    for (const auto& s : secrets) {
        const SealedColumn& column = *s.column;
        const std::string context = column.context();
        std::string sql =
            "UPDATE " + std::string(column.table) + " SET " + std::string(column.column) + " = ?";
        std::vector<data::Value> params{next.seal(current.open(s.sealed, context), context)};
        for (std::size_t i = 0; i < column.keys.size(); ++i) {
            sql += (i ? " AND " : " WHERE ") + std::string(column.keys[i]) + " = ?";
            params.push_back(s.key[i]);
        }
        if (db.execute(sql, params) != 1)
            throw SecretError("não foi possível selar de novo um segredo de " +
                              std::string(column.table));
    }
    tx.commit();
    return secrets.size();
}

}  // namespace pedweb::store
