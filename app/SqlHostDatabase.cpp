/*
 * Runs the host's queries over one SQL connection, opened at first need and then kept for later
 * queries. A query prepares its statement, binds the parameters and copies the column descriptions
 * and rows into a DataPacket. Standard exceptions from the driver are turned into UserError, with
 * text that names the database.
 */
#include "SqlHostDatabase.h"

#include "data/Errors.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::hostapp {

SqlHostDatabase::SqlHostDatabase(std::string url) : url_(std::move(url)) {}

SqlHostDatabase::~SqlHostDatabase() = default;

// An address without the "sqlite:" prefix counts as PostgreSQL; parseSettings has already refused
// other kinds.
std::string_view SqlHostDatabase::dialect() const {
    return url_.rfind("sqlite:", 0) == 0 ? "sqlite" : "postgresql";
}

sql::SqlConnection& SqlHostDatabase::connection() {
    // A failed open leaves connection_ null, so the next query tries again.
    if (!connection_) {
        try {
            connection_ = sql::openConnection(url_, sql::OpenMode::ExistingOnly);
        } catch (const std::exception& e) {
            throw UserError("Não foi possível abrir o banco de dados do sistema (" + url_ +
                            "): " + e.what());
        }
    }
    return *connection_;
}

data::DataPacket SqlHostDatabase::query(const std::string& text,
                                        const std::vector<data::Value>& params) {
    sql::SqlConnection& db = connection();
    try {
        auto stmt = db.prepare(text);
        stmt->bindAll(params);
        data::DataPacket packet;
        bool described = false;
        while (stmt->step()) {
            // The fields are described once, at the first row. A query that returns no rows gets
            // them from the second block below, so an empty result still tells its columns.
            if (!described) {
                for (int c = 0; c < stmt->columnCount(); ++c) {
                    auto info = stmt->column(c);
                    packet.fields.push_back({info.name, info.type, info.size});
                }
                described = true;
            }
            std::vector<data::Value> row;
            row.reserve(packet.fields.size());
            for (int c = 0; c < stmt->columnCount(); ++c) row.push_back(stmt->value(c));
            packet.rows.push_back(std::move(row));
        }
        if (!described)
            for (int c = 0; c < stmt->columnCount(); ++c) {
                auto info = stmt->column(c);
                packet.fields.push_back({info.name, info.type, info.size});
            }
        return packet;
    } catch (const UserError&) {
        // A UserError already carries its message for the user and passes through unchanged.
        throw;
    } catch (const std::exception& e) {
        throw UserError("Erro ao consultar o banco de dados do sistema (" + url_ + "): " +
                        e.what());
    }
}

}  // namespace pedweb::hostapp
