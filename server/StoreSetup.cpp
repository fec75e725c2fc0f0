/*
 * Decides whether a store and its key can be used, and makes what a first start lacks. It tells a
 * store that exists from one that does not, picks or creates the key that goes with it, tries
 * whether the store takes writes, and creates a token file. A refusal is thrown as StartRefused or
 * SecretError with advice for the operator. The existence test comes before any creation, so a
 * lost store or key is not silently replaced by an empty one.
 */
#include "StoreSetup.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <stdexcept>

#include "StoreKey.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::server {
namespace {

// Gives two hexadecimal digits per byte, high half first: 0xAF becomes "af", and 32 bytes become
// 64 digits.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw SecretError("falha de criptografia: gerar ficha");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Read as unsigned, so that bytes from 0x80 up do not shift to a negative index.
    for (unsigned char b : raw) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    // Only the raw bytes are wiped here; the caller has to wipe the returned text.
    OPENSSL_cleanse(raw.data(), raw.size());
    return hex;
}

}  // namespace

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

// A database that opens but has no version table counts as no store, just like a missing SQLite
// file.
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
    // PostgreSQL folds unquoted names to lower case, hence the two spellings of the same table.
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
    // An existing key file is used without looking at the store; whether it fits is checked later
    // by others.
    if (std::filesystem::exists(keyFile)) return SecretBox::fromKeyFile(keyFile);
    if (storeExists(url)) {
        auto db = sql::openConnection(url);
        // A store without sealed values loses nothing with a new key, so only one that holds some
        // is refused.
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
    // Asked first, since a connection opened read-only needs no trial write.
    if (db.readOnly())
        throw StartRefused("o servidor não pode gravar no banco de dados: ele está aberto só "
                           "para leitura." + advice);
    try {
        sql::SqlTransaction tx(db);
        // Setting the version to itself needs the same write permission as a real change but
        // leaves the value as it was.
        db.execute(
            "UPDATE SCHEMA_VERSION SET VERSION = VERSION "
            "WHERE VERSION = (SELECT MAX(VERSION) FROM SCHEMA_VERSION)");
        // Rolled back: nothing changes.
    } catch (const sql::SqlError& e) {
        throw StartRefused(std::string("o servidor não pode gravar no banco de dados: ") +
                           e.what() + "." + advice);
    }
}

void createTokenFileIfMissing(const std::filesystem::path& file) {
    if (std::filesystem::exists(file)) return;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::string line = randomHex(32) + "\n";
    // O_EXCL makes the call fail if another process created the file since the check above, so its
    // token is never overwritten. Mode 0600 applies from the moment the file exists.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("não foi possível criar o arquivo de fichas " + file.string());
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    OPENSSL_cleanse(line.data(), line.size());
    if (!written) throw std::runtime_error("não foi possível gravar o arquivo de fichas " + file.string());
}

}  // namespace pedweb::server
