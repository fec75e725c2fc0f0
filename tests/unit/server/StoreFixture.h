/*
 * Builds a private, seeded database for each test, puts a connection pool and a dispatcher over
 * it, and calls the dispatcher directly, with no HTTP in between. A test names a method and its
 * parameters; the call returns a result or a failure, and the helpers either insist on one of the
 * two or go on to decode the packet. Tests can also look past the dispatcher with plain SQL on the
 * same pool. The free functions work without the fixture, but those that build a path need a
 * running test.
 */
#pragma once
// A seeded store of its own (SQLite or PostgreSQL) and a dispatcher over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "TestDatabase.h"
#include "adapters/http/JsonCodec.h"
#include "protocol/Methods.h"
#include "server/AppServer.h"
#include "server/Dispatcher.h"
#include "server/MethodError.h"
#include "server/PacketQuery.h"
#include "store/StoreSetup.h"

namespace pedweb::server::testing {

// Must run inside a test, since current_test_info() is null elsewhere. The same suffix gives the
// same path throughout one test, while the process id keeps parallel runs apart.
inline std::filesystem::path tempPath(const std::string& suffix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." +
                       std::to_string(::getpid()) + suffix;
    // Parameterized tests have '/' in their names, which would otherwise be taken for directories.
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::path(::testing::TempDir()) / name;
}

// SQLite may leave "-wal" and "-shm" files beside the database; a stale one must not meet a new
// database of the same name. Files that don't exist are passed over without an error.
inline void removeDatabase(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// The key is fixed (bytes 1, 8, 15 and so on), so a box made by a later call opens what an earlier
// one sealed.
inline store::SecretBox testSecrets() {
    store::SecretBox::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 7 + 1);
    return store::SecretBox(key);
}

using Outcome = std::variant<http::RpcResult, http::RpcFailure>;
// The remote object's methods, as the tests call them.
namespace remote = protocol::methods;

// The packet of a read's result, as the client will decode it.
inline std::optional<data::DataPacket> packetIn(const http::RpcResult& result) {
    // A result may carry its packet as JSON text; decoding that takes precedence over the packet
    // member.
    if (result.packetJson) return http::decodePacket(result.packetJson->str());
    return result.packet;
}
inline data::DataPacket packetOf(const http::RpcResult& result) {
    return packetIn(result).value_or(data::DataPacket{});
}

// A fresh store for one test, on the database of this run.
class ScratchStore : public pedweb::testing::ScratchDatabase {
  public:
    ScratchStore() : ScratchDatabase(tempPath(".db")) {}
};

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store_ = std::make_unique<ScratchStore>();
        // Two connections, so a test can hold one while scalar() or count() borrows the other.
        pool_ = std::make_unique<store::ConnectionPool>(store_->url(), 2);
        {
            auto db = pool_->acquire();
            store::prepareStore(*db, secrets_, true);
        }
        dispatcher_ = std::make_unique<Dispatcher>(*pool_, secrets_, log_);
    }
    void TearDown() override {
        // Users go before what they use: the dispatcher refers to the pool, and the pool's
        // connections to the store.
        dispatcher_.reset();
        pool_.reset();
        store_.reset();
    }

    Outcome call(std::string_view method, const Params& params) {
        return dispatcher_->call(method, params);
    }
    http::RpcResult ok(std::string_view method, const Params& params) {
        auto outcome = call(method, params);
        // The failure is recorded without ending the test; the caller goes on with an empty
        // result, which read() turns into a packet with no rows.
        if (auto* f = std::get_if<http::RpcFailure>(&outcome))
            ADD_FAILURE() << method << ": " << f->code << " " << f->message;
        return std::get_if<http::RpcResult>(&outcome) ? std::get<http::RpcResult>(outcome)
                                                      : http::RpcResult{};
    }
    http::RpcFailure fails(std::string_view method, const Params& params) {
        auto outcome = call(method, params);
        if (std::holds_alternative<http::RpcResult>(outcome)) {
            ADD_FAILURE() << method << " succeeded";
            return {};
        }
        return std::get<http::RpcFailure>(outcome);
    }
    data::DataPacket read(std::string_view method, const Params& params) {
        auto result = ok(method, params);
        return packetOf(result);
    }
    // The same, by the protocol's entry.
    Outcome call(const protocol::Method& method, const Params& params) {
        return call(method.name, params);
    }
    http::RpcResult ok(const protocol::Method& method, const Params& params) {
        return ok(method.name, params);
    }
    http::RpcFailure fails(const protocol::Method& method, const Params& params) {
        return fails(method.name, params);
    }
    data::DataPacket read(const protocol::Method& method, const Params& params) {
        return read(method.name, params);
    }
    // Attaches client 000040 to web service 0001 with the site password given.
    void attachClientWithPassword(const std::string& password) {
        // The packet is read only for its field list, which the delta must carry. Going through
        // the dispatcher, not SQL, gets the password stored sealed.
        const auto packet = read(remote::GetCliePedWeb, {data::Value(std::string("0001")),
                                                   data::Value(std::string("T"))});
        ok(remote::SetClieWeb, {data::Delta{packet.fields,
                                      {{data::ChangeOp::Insert,
                                        {},
                                        {{"NRSEQWEBSERVICE", "0001"},
                                         {"CDCLIENTE", "000040"},
                                         {"CDSENHACLIE", password}}}}}});
    }
    // Gives null when the query returns no row.
    data::Value scalar(const std::string& sql, const std::vector<data::Value>& params = {}) {
        auto db = pool_->acquire();
        return db->scalar(sql, params);
    }
    // Takes whatever may follow FROM: a table, a table with its WHERE, or a subquery with an
    // alias. Counts arrive as double on both databases.
    double count(const std::string& sql, const std::vector<data::Value>& params = {}) {
        return std::get<double>(scalar("SELECT COUNT(*) FROM " + sql, params));
    }

    std::unique_ptr<ScratchStore> store_;
    store::SecretBox secrets_ = testSecrets();
    std::ostringstream logText_;
    // Declared after logText_, whose address it keeps.
    RequestLog log_{&logText_};
    std::unique_ptr<store::ConnectionPool> pool_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

// Value of a field in a packet row.
inline data::Value cell(const data::DataPacket& p, std::size_t row, std::string_view field) {
    // An unknown field is recorded as a failure and read as null; a row out of range throws.
    const int index = fieldIndex(p.fields, field);
    EXPECT_GE(index, 0) << field;
    return index < 0 ? data::Value{} : p.rows.at(row).at(index);
}

// Every field of a packet row, as a delta's "old" carries it.
inline data::NamedValues rowValues(const data::DataPacket& p, std::size_t row) {
    data::NamedValues values;
    for (std::size_t i = 0; i < p.fields.size(); ++i)
        values.emplace_back(p.fields[i].name, p.rows.at(row)[i]);
    return values;
}

inline data::Delta deltaOf(const data::DataPacket& p, std::vector<data::DeltaChange> changes) {
    return {p.fields, std::move(changes)};
}

inline data::Value text(const char* s) {
    return data::Value(std::string(s));
}

}  // namespace pedweb::server::testing
