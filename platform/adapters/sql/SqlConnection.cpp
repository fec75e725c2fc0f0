#include "SqlConnection.h"

#include "PgConnection.h"
#include "SqliteConnection.h"

namespace pedweb::sql {

void SqlStatement::bindAll(const std::vector<data::Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i) + 1, values[i]);
}

std::int64_t SqlConnection::execute(std::string_view sql, const std::vector<data::Value>& params) {
    auto statement = prepare(sql);
    statement->bindAll(params);
    while (statement->step()) {
    }
    return statement->changes();
}

data::Value SqlConnection::scalar(std::string_view sql, const std::vector<data::Value>& params) {
    auto statement = prepare(sql);
    statement->bindAll(params);
    if (!statement->step() || statement->columnCount() == 0) return {};
    return statement->value(0);
}

std::string sqlitePath(const std::string& url) {
    constexpr std::string_view sqlitePrefix = "sqlite:";
    if (!url.starts_with(sqlitePrefix)) return {};
    std::string path = url.substr(sqlitePrefix.size());
    if (path.starts_with("//")) path.erase(0, 2);
    return path;
}

std::unique_ptr<SqlConnection> openConnection(const std::string& url, OpenMode mode,
                                              const SqliteSettings& sqlite) {
    if (url.starts_with("sqlite:")) {
        const std::string path = sqlitePath(url);
        if (path.empty())
            throw SqlError(SqlError::Kind::Unavailable, "caminho do banco SQLite vazio");
        return std::make_unique<SqliteConnection>(path, 5000, mode == OpenMode::Store, sqlite);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return std::make_unique<PgConnection>(url);
    }
    throw SqlError(SqlError::Kind::Unsupported,
                   "endereço de banco de dados não reconhecido (use sqlite:CAMINHO ou "
                   "postgresql://...)");
}

SqlTransaction::SqlTransaction(SqlConnection& connection, Mode mode) : connection_(connection) {
    connection_.begin(mode == Mode::Write);
}

SqlTransaction::~SqlTransaction() {
    if (!open_) return;
    try {
        connection_.rollback();
    } catch (...) {
        // Nothing more can be done: the connection drops the transaction when closed.
    }
}

void SqlTransaction::commit() {
    connection_.commit();
    open_ = false;
}

}  // namespace pedweb::sql
