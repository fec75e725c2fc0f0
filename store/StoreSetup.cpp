/*
 * Guards the start of a program that uses a store and prepares a new or older one. storeExists is
 * the test under two of the checks: requireStore turns its false into a refusal, and keyForInit
 * asks it before a new key may be made. prepareStore migrates first, then adopts the key, and
 * seeds last. Most failures the operator must mend leave as StartRefused with a Portuguese text;
 * keyForInit throws SecretError instead.
 */
#include "StoreSetup.h"

#include <stdexcept>

#include "Schema.h"
#include "Seed.h"
#include "StoreKey.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::store {

StartRefused wrongStoreKey(const SecretError& why, const std::filesystem::path& keyFile) {
    return StartRefused(std::string(why.what()) + " (arquivo de chave " + keyFile.string() + ")");
}

void requireStoreKey(sql::SqlConnection& db, const SecretBox& secrets,
                     const std::filesystem::path& keyFile) {
    try {
        adoptStoreKey(db, secrets);
    } catch (const SecretError& e) {
        throw wrongStoreKey(e, keyFile);
    }
}

bool storeExists(const std::string& url) {
    std::unique_ptr<sql::SqlConnection> db;
    try {
        db = sql::openConnection(url, sql::OpenMode::ExistingOnly);
    } catch (const sql::SqlError& e) {
        // A SQLite file that is not there; a PostgreSQL server that does
        // not answer is another matter and is reported as it is.
        if (url.starts_with("sqlite:") && e.kind() == sql::SqlError::Kind::Unavailable)
            return false;
        throw;
    }
    // Both queries give 0 in a database without the version table, so one that opens but was never
    // migrated counts as no store. PostgreSQL folds unquoted names to lower case, hence the two
    // spellings.
    const std::string sql =
        db->dialect() == "sqlite"
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'SCHEMA_VERSION'"
            : "SELECT COUNT(*) FROM information_schema.tables "
              "WHERE table_schema = current_schema() AND table_name = 'schema_version'";
    const data::Value count = db->scalar(sql);
    return !data::isNull(count) && std::get<double>(count) > 0;
}

void requireStore(const std::string& url) {
    if (!storeExists(url))
        throw StartRefused(
            "o banco de dados " + url +
            " não existe ou não tem o esquema do pedweb; nada foi criado. Para criar um banco "
            "novo use --init; para recuperar um perdido, --restore com a última cópia.");
}

SecretBox keyForInit(const std::string& url, const std::filesystem::path& keyFile) {
    // A key file that exists is used without asking the database. Without one, an unreachable
    // PostgreSQL server throws in storeExists, so no key is made while it is unknown whether
    // sealed values exist.
    if (std::filesystem::exists(keyFile)) return SecretBox::fromKeyFile(keyFile);
    if (storeExists(url)) {
        auto db = sql::openConnection(url);
        if (storeHoldsSealedValues(*db))
            throw SecretError("o arquivo de chave " + keyFile.string() +
                              " não existe, e o banco de dados guarda segredos selados com a "
                              "chave dele; restaure o arquivo de chave de uma cópia. Uma chave "
                              "nova não é criada: ela não abriria esses segredos.");
    }
    return SecretBox::loadOrCreateKeyFile(keyFile);
}

void requireWritableStore(sql::SqlConnection& db) {
    const std::string advice =
        db.dialect() == "sqlite"
            ? " O arquivo do banco, seus arquivos -wal e -shm e a pasta deles devem ser do usuário "
              "que executa o servidor (por exemplo: chown pedweb:pedweb /var/lib/pedweb/pedweb.db*)."
            : " Confira se o endereço aponta para o servidor principal (não uma réplica) e se o "
              "papel do servidor pode gravar nas tabelas do pedweb.";
    if (db.readOnly())
        throw StartRefused("o servidor não pode gravar no banco de dados: ele está aberto só "
                           "para leitura." + advice);
    try {
        sql::SqlTransaction tx(db);
        // Setting VERSION to itself alters no value but is still an UPDATE, so the database
        // applies its write checks to it.
        db.execute(
            "UPDATE SCHEMA_VERSION SET VERSION = VERSION "
            "WHERE VERSION = (SELECT MAX(VERSION) FROM SCHEMA_VERSION)");
        // Rolled back: nothing changes.
    } catch (const sql::SqlError& e) {
        throw StartRefused(std::string("o servidor não pode gravar no banco de dados: ") +
                           e.what() + "." + advice);
    }
}

bool prepareStore(sql::SqlConnection& db, const SecretBox& secrets, bool seedDemoData) {
    migrate(db);
    // Adopted before the demo data is written with the same key. A SecretError from here reaches
    // the caller as it is, without requireStoreKey's wording.
    adoptStoreKey(db, secrets);
    if (!seedDemoData) return false;
    // UNION drops duplicates, so this gives one row when either table holds something and none
    // when both are empty; one order or one client is enough to stop the seeding.
    if (!data::isNull(db.scalar("SELECT 1 FROM PEDIDOWEB UNION SELECT 1 FROM CLIENTE")))
        return false;
    seedDemo(db, secrets);
    return true;
}

}  // namespace pedweb::store
