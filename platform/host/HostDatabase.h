#pragma once
// The host application's shared database connection, as the module's
// queries reach it. The host executable supplies it over its SQL driver.
#include <string>
#include <string_view>
#include <vector>

#include "data/DataPacket.h"

namespace pedweb::host {

class HostDatabase {
public:
    virtual ~HostDatabase() = default;
    // "sqlite" or "postgresql".
    virtual std::string_view dialect() const = 0;
    // How the database is named in messages ("sqlite:/caminho/pedweb.db").
    virtual std::string displayName() const = 0;
    // Runs a read-only query with '?' placeholders bound in order; the
    // result as a data packet. Throws UserError naming the database when it
    // cannot be opened or the query fails.
    virtual data::DataPacket query(const std::string& sql, const std::vector<data::Value>& params) = 0;
};

}  // namespace pedweb::host
