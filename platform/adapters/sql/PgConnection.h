#pragma once
// PostgreSQL driver over libpq.
#include <string>

#include "SqlConnection.h"

struct pg_conn;

namespace pedweb::sql {

class PgConnection : public SqlConnection {
  public:
    explicit PgConnection(const std::string& url);
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    std::string_view dialect() const override { return "postgresql"; }
    void exec(std::string_view sql) override;
    std::unique_ptr<SqlStatement> prepare(std::string_view sql) override;
    void begin(bool forWrite) override;
    void commit() override;
    void rollback() override;
    void lockUntilTransactionEnds(std::int64_t key) override;
    std::string_view lockingRead() const override { return " FOR UPDATE"; }
    bool usable() override;
    bool readOnly() override;
    std::string nullSafeEquals(std::string_view lhs, std::string_view rhs) const override;
    std::string byCharacterCode(std::string_view expression) const override;

    // '?' and '?N' placeholders outside quotes become '$N'.
    static std::string translatePlaceholders(std::string_view sql, int* count = nullptr);

  private:
    pg_conn* conn_ = nullptr;
};

}  // namespace pedweb::sql
