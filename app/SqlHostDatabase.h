#pragma once
// The host database over the SQL driver, opened at its first query so that
// a database that cannot be opened is reported at the check that needs it.
#include <memory>
#include <string>

#include "host/HostDatabase.h"

namespace pedweb::sql {
class SqlConnection;
}

namespace pedweb::hostapp {

class SqlHostDatabase : public host::HostDatabase {
public:
    explicit SqlHostDatabase(std::string url);
    ~SqlHostDatabase() override;

    std::string_view dialect() const override;
    std::string displayName() const override { return url_; }
    data::DataPacket query(const std::string& sql, const std::vector<data::Value>& params) override;

private:
    sql::SqlConnection& connection();

    std::string url_;
    std::unique_ptr<sql::SqlConnection> connection_;
};

}  // namespace pedweb::hostapp
