// Several pedweb-server processes on one PostgreSQL store behind HAProxy,
// as deploy/haproxy.cfg sets them up: concurrent writers through different
// servers, a server killed in the middle of writes, the database restarted
// under load.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "Fleet.h"
#include "TestDatabase.h"
#include "adapters/http/JsonCodec.h"
#include "adapters/http/RpcErrors.h"
#include "adapters/sql/SqlConnection.h"

namespace pedweb::e2e {
namespace {

using namespace std::chrono_literals;
using data::ChangeOp;
using data::DataPacket;
using data::Value;

// These tests run several server processes over one store behind a balancer and check that
// concurrent writes, a killed server and a database restart leave the data whole. The base fixture
// seeds the store, starts the servers and puts the balancer in front; the derived ones supply the
// database and remove it after the servers are gone. Each test starts threads with a client of
// their own, tallies outcomes in shared atomics or per-thread slots, and joins the threads before
// checking. The checks go through the balancer again or straight to the store by SQL.
DataPacket packetOf(const http::RpcResult& r) {
    // The JSON form wins when present. A reply with neither form becomes an empty packet, so a
    // caller that needs rows must check for them.
    if (r.packetJson) return http::decodePacket(r.packetJson->str());
    return r.packet.value_or(DataPacket{});
}

// Pairs each field name with the row's value, in the form an Update takes as its old values. A row
// past the end throws through at().
data::NamedValues rowValues(const DataPacket& p, std::size_t row) {
    data::NamedValues values;
    for (std::size_t i = 0; i < p.fields.size(); ++i)
        values.emplace_back(p.fields[i].name, p.rows.at(row)[i]);
    return values;
}

int columnOf(const DataPacket& p, const std::string& name) {
    for (std::size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == name) return static_cast<int>(i);
    // Marks the test as failed but does not stop it, so the 0 returned below only lets the caller
    // carry on.
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Pads with zeros on the left: 7 becomes "0007". The min keeps the unsigned subtraction from
// wrapping, so a longer number such as 12345 comes back unchanged.
std::string fourDigits(int n) {
    std::string s = std::to_string(n);
    return std::string(4 - std::min<std::size_t>(4, s.size()), '0') + s;
}

// A seeded store, servers over it and the balancer in front.
class BalancedTest : public ::testing::Test {
  protected:
    // The database behind storeUrl must already exist. A failed assertion here returns only from
    // this method, leaving balancer_ null, which TearDown copes with.
    void start(int servers, const std::string& storeUrl) {
        url_ = storeUrl;
        key_ = dir_.path() / "secret.key";
        {
            // Seeding runs to its end in a process of its own before any server starts, so no
            // server meets a half-filled store. The same key file is then handed to every server.
            Process init(binDir() + "/pedweb-server",
                         {"--db", url_, "--secret-key-file", key_.string(), "--init",
                          "--seed-demo"});
            ASSERT_EQ(init.wait(60s), 0);
        }
        std::vector<int> ports;
        for (int i = 0; i < servers; ++i) {
            servers_.push_back(std::make_unique<ServerProcess>(url_, key_));
            ports.push_back(servers_.back()->port());
        }
        balancer_ = std::make_unique<Balancer>(ports, dir_.path());
    }
    void TearDown() override {
        // The balancer goes before the servers it forwards to. Derived fixtures call this before
        // they remove the database.
        balancer_.reset();
        servers_.clear();
    }
    http::RpcClientOptions viaBalancer() const { return clientAt(balancer_->port()); }
    // The argument is whatever follows FROM, so it can carry a WHERE clause or be a whole
    // subquery. Each call opens its own connection to the store, past servers and balancer.
    double count(const std::string& sql) {
        return std::get<double>(sql::openConnection(url_)->scalar("SELECT COUNT(*) FROM " + sql));
    }
    // A product attached to web service 0001 with no photo yet.
    std::string productWithoutPhotos() {
        // MIN makes the choice repeatable. The tests rely on the product having no photos, because
        // they later count its rows as their own.
        return std::get<std::string>(sql::openConnection(url_)->scalar(
            "SELECT MIN(P.CDPRODUTO) FROM WSPRODUTO P WHERE P.NRSEQWEBSERVICE = '0001' AND NOT "
            "EXISTS (SELECT 1 FROM WSFOTO F WHERE F.NRSEQWEBSERVICE = P.NRSEQWEBSERVICE AND "
            "F.CDPRODUTO = P.CDPRODUTO)"));
    }
    data::DeltaChange photo(const std::string& product, const std::string& seq,
                            const std::string& link) {
        // An insert has no old values, hence the empty list before the new ones.
        return {ChangeOp::Insert,
                {},
                {{"NRSEQWEBSERVICE", "0001"},
                 {"CDPRODUTO", product},
                 {"NRSEQPROD", seq},
                 {"DSLINKFOTO", link},
                 {"IDFOTOPRINC", "N"}}};
    }

    // Declared first so that it outlives the servers and the balancer, which use files in it.
    TempDir dir_;
    std::string url_;
    std::filesystem::path key_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    std::unique_ptr<Balancer> balancer_;
};

class BalancerTest : public BalancedTest {
  protected:
    void SetUp() override {
        store_ = std::make_unique<testing::ScratchDatabase>(dir_.path() / "store.db");
        start(3, store_->url());
    }
    void TearDown() override {
        // The servers are stopped first, so the database is dropped with none of them still using
        // it.
        BalancedTest::TearDown();
        store_.reset();
    }
    std::unique_ptr<testing::ScratchDatabase> store_;
};

TEST_F(BalancerTest, RacingWritersOfOneRowFromOneOriginalHaveOneWinner) {
    http::RpcClient reader(viaBalancer());
    const auto original =
        packetOf(reader.call("GetCliePedWeb", {Value("0001"), Value("T")}));
    // Every racer changes rows 0 and 1, so two rows are the least this test can work with.
    ASSERT_GE(original.rows.size(), 2u);
    constexpr int kRacers = 12;
    std::barrier ready(kRacers);
    std::atomic<int> won{0}, conflicts{0}, other{0};
    std::vector<std::jthread> racers;
    for (int i = 0; i < kRacers; ++i)
        racers.emplace_back([&, i] {
            http::RpcClient client(viaBalancer());
            const std::string mine = "R" + std::to_string(i);
            // Two rows in one delta: both written or neither.
            data::Delta delta{original.fields,
                              {{ChangeOp::Update, rowValues(original, 0), {{"CDCLIEEXTERNO", mine}}},
                               {ChangeOp::Update, rowValues(original, 1), {{"CDCLIEEXTERNO", mine}}}}};
            // Holds each racer until all twelve have a client and a delta ready, so that the calls
            // overlap.
            ready.arrive_and_wait();
            try {
                client.call("SetClieWeb", {delta});
                ++won;
            } catch (const http::RpcError& e) {
                // Code -32010 is the answer expected by a racer whose old values no longer match.
                // Any other error is counted apart and fails the test.
                ++(e.code() == -32010 ? conflicts : other);
            } catch (const std::exception&) {
                ++other;
            }
        });
    // Destroying the jthreads joins them, so the counters are final before they are checked.
    racers.clear();
    EXPECT_EQ(won, 1);
    EXPECT_EQ(conflicts, kRacers - 1);
    EXPECT_EQ(other, 0);
    const auto after = packetOf(reader.call("GetCliePedWeb", {Value("0001"), Value("T")}));
    const int column = columnOf(after, "CDCLIEEXTERNO");
    // Each racer writes its own text to both rows, so "R3" beside "R7" would mean two deltas were
    // mixed. The next check shows that the winner's write really reached the store.
    EXPECT_EQ(after.rows.at(0).at(column), after.rows.at(1).at(column));
    EXPECT_NE(after.rows.at(0).at(column), original.rows.at(0).at(column));
}

TEST_F(BalancerTest, ConcurrentFirstPhotosOfAProductStoreOneAndRefuseTheRest) {
    const std::string product = productWithoutPhotos();
    http::RpcClient reader(viaBalancer());
    // Read for its field list, which the deltas below need even though the product has no photos.
    const auto photos =
        packetOf(reader.call("GetFotoPedWeb", {Value("0001"), Value(product), Value("T")}));
    constexpr int kRacers = 8;
    std::barrier ready(kRacers);
    std::atomic<int> stored{0}, refused{0}, other{0};
    std::vector<std::jthread> racers;
    for (int i = 0; i < kRacers; ++i)
        racers.emplace_back([&, i] {
            http::RpcClient client(viaBalancer());
            // The wait comes before the number is read, so that several racers are likely to read
            // the same last number and compete for the next one.
            ready.arrive_and_wait();
            // Each user numbers the new photo from the last number it reads.
            const auto last =
                packetOf(client.call("GetSeqFoto", {Value("0001"), Value(product)}));
            // No row and a null number both mean there is no photo yet, and numbering starts at 1.
            // A last number of 4 gives 5, sent as "0005".
            const Value lastNumber = last.rows.empty() ? Value{} : last.rows[0][0];
            const int next =
                data::isNull(lastNumber) ? 1 : static_cast<int>(std::get<double>(lastNumber)) + 1;
            try {
                client.call("SetFotoWeb",
                            {data::Delta{photos.fields,
                                         {photo(product, fourDigits(next),
                                                "https://loja/" + std::to_string(i) + ".jpg")}}});
                ++stored;
            } catch (const http::RpcError& e) {
                ++(e.code() == -32011 ? refused : other);
            } catch (const std::exception&) {
                ++other;
            }
        });
    racers.clear();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(stored + refused, kRacers);
    // More than one can succeed: a racer that reads after the first photo is stored gets 1 back
    // and rightly sends "0002". Only the total of stored and refused is fixed.
    EXPECT_GE(stored, 1);
    // No number stored twice; every stored photo is one a caller was told of.
    const double rows = count("WSFOTO WHERE NRSEQWEBSERVICE = '0001' AND CDPRODUTO = '" + product + "'");
    EXPECT_EQ(rows, stored);
    // The inner query yields one row for each number held more than once, so the count must be
    // zero.
    EXPECT_EQ(count("(SELECT NRSEQPROD FROM WSFOTO WHERE NRSEQWEBSERVICE = '0001' AND CDPRODUTO = '" +
                    product + "' GROUP BY NRSEQPROD HAVING COUNT(*) > 1) AS TWICE"),
              0);
}

TEST_F(BalancerTest, ServerKilledInAWriteBurstLosesNothingAcknowledged) {
    const std::string product = productWithoutPhotos();
    http::RpcClient reader(viaBalancer());
    const auto photos =
        packetOf(reader.call("GetFotoPedWeb", {Value("0001"), Value(product), Value("T")}));
    constexpr int kWriters = 6, kDeltas = 40;
    struct Outcome {
        std::vector<int> acknowledged, unknown;
        int afterKill = 0;
    };
    // Sized before the threads start, and each writer touches only its own element, so no lock is
    // needed. The elements are read only after the join.
    std::vector<Outcome> outcomes(kWriters);
    std::atomic<bool> killed{false};
    std::atomic<int> done{0};
    std::vector<std::jthread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            http::RpcClient client(viaBalancer());
            for (int d = 0; d < kDeltas; ++d) {
                // Two photos per delta: numbers w d 0 and w d 1.
                const int n = (w + 1) * 1000 + d * 2;
                data::Delta delta{photos.fields,
                                  {photo(product, fourDigits(n), "https://a/" + std::to_string(n)),
                                   photo(product, fourDigits(n + 1), "https://b/" + std::to_string(n))}};
                try {
                    client.call("SetFotoWeb", {delta});
                    outcomes[w].acknowledged.push_back(n);
                    if (killed) ++outcomes[w].afterKill;
                    ++done;
                } catch (const std::exception&) {
                    // An exception does not tell whether the delta was committed before the reply
                    // was lost, so the number is kept to be looked up in the store later.
                    outcomes[w].unknown.push_back(n);
                    client.close();
                }
            }
        });
    // Killed a third of the way through the burst.
    for (int i = 0; i < 3000 && done < kWriters * kDeltas / 3; ++i) std::this_thread::sleep_for(1ms);
    // The wait above ends at 80 of the 240 deltas, or after 3000 sleeps if progress is too slow.
    servers_.front()->kill9();
    // Set only after the kill, so a writer's afterKill counts calls that returned once the server
    // was gone.
    killed = true;
    writers.clear();

    auto db = sql::openConnection(url_);
    // Gives how many of a delta's two photos are stored. A result of 1 would mean that the delta
    // was split.
    auto stored = [&](int n) {
        return std::get<double>(db->scalar(
            "SELECT COUNT(*) FROM WSFOTO WHERE NRSEQWEBSERVICE = '0001' AND CDPRODUTO = ? AND "
            "NRSEQPROD IN (?, ?)",
            {product, fourDigits(n), fourDigits(n + 1)}));
    };
    int failures = 0, afterKill = 0;
    for (const auto& o : outcomes) {
        for (int n : o.acknowledged) EXPECT_EQ(stored(n), 2) << "acknowledged delta " << n;
        for (int n : o.unknown) {
            const double s = stored(n);
            EXPECT_TRUE(s == 0 || s == 2) << "delta " << n << " applied in part";
        }
        failures += static_cast<int>(o.unknown.size());
        afterKill += o.afterKill;
    }
    // Only the calls the killed server had in hand fail; the rest go on.
    EXPECT_LE(failures, kWriters);
    // Each writer has at most one call in hand when the flag is set, so six late successes could
    // be calls begun before it. More than six proves that new calls got through.
    EXPECT_GT(afterKill, kWriters);
    std::cout << "failed " << failures << ", acknowledged after the kill " << afterKill << "\n";
}

// The database restarted under load: a cluster of this test's own, since
// the suite's shared one serves other tests at the same time.
class RestartTest : public BalancedTest {
  protected:
    void SetUp() override {
        state_ = dir_.path() / "cluster";
        const std::string script = std::string(PEDWEB_SOURCE_DIR) + "/tests/support/pg-cluster";
        // The single quotes keep paths with spaces whole for the shell.
        const std::string command = "PEDWEB_PG_WATCH_PID=" + std::to_string(::getpid()) + " '" +
                                    script + "' start '" + state_.string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Set only once the start has succeeded, so TearDown runs no stop command for a cluster
        // that did not come up.
        stopCommand_ = "'" + script + "' stop '" + state_.string() + "'";
        // The start script leaves the server's base URL, data directory and program directory in
        // these files, each on the first line.
        std::ifstream server(state_ / "server"), data(state_ / "data"), bin(state_ / "bindir");
        std::string base;
        std::getline(server, base);
        std::getline(data, dataDir_);
        std::getline(bin, binDir_);
        // Connects to the postgres database because the one to be used does not exist until this
        // statement has run.
        sql::openConnection(base + "/postgres")->exec("CREATE DATABASE pedweb_restart");
        start(3, base + "/pedweb_restart");
    }
    void TearDown() override {
        BalancedTest::TearDown();
        if (!stopCommand_.empty()) std::system(stopCommand_.c_str());
    }
    int restartImmediately() {
        // Immediate mode ends the database without a clean shutdown, so it has to recover on the
        // way up. With -w the command returns only when the restart is complete or 60 seconds have
        // passed.
        std::string command =
            "'" + binDir_ + "/pg_ctl' -D '" + dataDir_ + "' restart -m immediate -w -s -t 60";
        // pg_ctl refuses to run as root, so a root test run hands the command to the postgres
        // user.
        if (::geteuid() == 0) command = "runuser -u postgres -- " + command;
        return std::system((command + " >/dev/null").c_str());
    }

    std::filesystem::path state_;
    std::string stopCommand_, dataDir_, binDir_;
};

TEST_F(RestartTest, ServersAnswerClearlyMeanwhileAndRecoverByThemselves) {
    http::RpcClient reader(viaBalancer());
    const auto original = packetOf(reader.call("GetPedidoWeb", {Value("T")}));
    std::atomic<bool> stop{false}, restarted{false};
    std::atomic<int> unclear{0}, unavailable{0}, okAfter{0};
    std::mutex mutex;
    std::set<std::string> unclearTexts;
    std::vector<std::jthread> load;
    for (int i = 0; i < 4; ++i)
        load.emplace_back([&, i] {
            http::RpcClient client(viaBalancer());
            while (!stop) {
                try {
                    // Even threads only read. Odd ones read the list and update its first row, so
                    // the two writers can invalidate each other's old values; that conflict is
                    // tolerated below.
                    if (i % 2 == 0) {
                        client.call("GetCliente", {Value("T")});
                    } else {
                        const auto rows = packetOf(client.call("GetPedidoWeb", {Value("T")}));
                        data::Delta delta{rows.fields,
                                          {{ChangeOp::Update, rowValues(rows, 0),
                                            {{"DSWEBSERVICE", "Loja " + std::to_string(i)}}}}};
                        client.call("SetPedidoWeb", {delta});
                    }
                    // The flag is raised after the restart has returned, so this counts calls that
                    // finished with the database back.
                    if (restarted) ++okAfter;
                } catch (const http::RpcError& e) {
                    if (e.code() == http::rpc::kStoreUnavailable) {
                        ++unavailable;
                    } else if (e.code() != -32010) {  // a write raced by the other writer
                        ++unclear;
                        // The counters are atomic, but the set is shared by all four threads and
                        // needs the lock.
                        std::lock_guard lock(mutex);
                        unclearTexts.insert(std::to_string(e.code()) + " " + e.what());
                    }
                } catch (const http::ReplyCutError&) {
                    // A long read already under way when the store went:
                    // its reply is cut, and told as a failed read.
                    ++unavailable;
                    client.close();
                } catch (const std::exception& e) {
                    ++unclear;
                    std::lock_guard lock(mutex);
                    unclearTexts.insert(e.what());
                    client.close();
                }
            }
        });
    // Gives the load time to get going, so that the restart hits calls already under way.
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(restartImmediately(), 0);
    restarted = true;
    // Back by themselves: calls succeed again with no restart of pedweb.
    for (int i = 0; i < 100 && okAfter < 20; ++i) std::this_thread::sleep_for(100ms);
    // Reached after 20 successes or about ten seconds, whichever comes first. The threads leave
    // their loops only on this flag, so it must be set before the join.
    stop = true;
    load.clear();
    EXPECT_GE(okAfter, 20);
    EXPECT_GT(unavailable, 0);  // the outage was seen, and told as such
    // The texts are gathered after the join, so reading the set here needs no lock.
    EXPECT_EQ(unclear, 0) << [&] {
        std::string all;
        for (const auto& t : unclearTexts) all += t + "\n";
        return all;
    }();
    // The load only updates rows, so the list must be as long as before the restart.
    EXPECT_EQ(packetOf(reader.call("GetPedidoWeb", {Value("T")})).rows.size(),
              original.rows.size());
}

}  // namespace
}  // namespace pedweb::e2e
