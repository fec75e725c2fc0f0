// Many clients at once against pedweb-server run as its own process: 1, 16
// and 256 keep-alive clients, each on its own connection, making small calls
// (GetMod "T") for a fixed time, then fetching the whole client list (100k
// rows) a fixed number of times. Prints calls per second, latency
// percentiles, failed calls and the server's peak resident memory.
//
//   concurrency_bench [--clients 1,16,256] [--seconds 3] [--rows 100000]
//                     [--calls small|list|both]
//                     [--server PATH] [--quiet-server] [--db URL] [-- SERVER OPTIONS]
//
// --db runs the server on that store (a PostgreSQL database made for the
// run), the clients written into it first when it lacks them. The server's
// CPU time per call is read from its /proc entry around each run.
//
// Traffic goes to 127.0.0.1 only; every run is bounded in time and count.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchStore.h"
#include "RawHttp.h"

namespace {

using namespace pedweb;
using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<int> clients = {1, 16, 256};
    double seconds = 3;
    int rows = 100000;
    std::string server;
    bool quietServer = false;
    std::string calls = "both";           // "small", "list" or "both"
    std::string db;                       // a store other than a generated SQLite file
    std::vector<std::string> serverArgs;  // passed on to the server
};

// The server under test, stopped (SIGTERM, then waited for) when done.
class ServerProcess {
  public:
    ServerProcess(const std::string& binary, const std::string& database, bool quiet,
                  const std::vector<std::string>& extra) {
        const auto dir = std::filesystem::temp_directory_path();
        keyFile_ = dir / ("pedweb-concurrency-" + std::to_string(::getpid()) + ".key");
        logFile_ = dir / ("pedweb-concurrency-" + std::to_string(::getpid()) + ".log");
        {
            // The benchmark store seals its secrets with the all-zero key.
            std::ofstream key(keyFile_);
            key << std::string(64, '0') << "\n";
        }
        std::filesystem::permissions(
            keyFile_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int log = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 2);
            std::vector<std::string> args = {binary,
                                             "--db",
                                             database,
                                             "--secret-key-file",
                                             keyFile_.string(),
                                             "--listen",
                                             "127.0.0.1:0"};
            if (quiet) args.push_back("--quiet");
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            _exit(127);
        }
        // "pedweb-server atendendo em HOST:PORT" on its standard error.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && port_ == 0) {
            std::ifstream log(logFile_);
            std::string line;
            while (std::getline(log, line))
                if (auto at = line.find("atendendo em "); at != std::string::npos)
                    port_ = std::atoi(line.c_str() + line.rfind(':') + 1);
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (port_ == 0)
            throw std::runtime_error("pedweb-server did not start; see " + logFile_.string());
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        std::filesystem::remove(keyFile_);
        std::filesystem::remove(logFile_);
    }
    int port() const { return port_; }
    // Resident memory now, in MiB: all of it, or one line of the process's
    // status ("RssAnon:", the private memory; "RssFile:", mapped files).
    double rssMiB(const std::string& which = "VmRSS:") const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with(which)) return std::atof(line.c_str() + which.size()) / 1024.0;
        return 0;
    }

    // User and system CPU time the server has used, in seconds.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command name, which is in parentheses.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15) ticks += std::atof(field.c_str());
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path keyFile_, logFile_;
};

struct Figures {
    std::size_t calls = 0, failed = 0, reconnects = 0;
    double seconds = 0, p50 = 0, p99 = 0, max = 0, peakRss = 0, bytes = 0, cpuSeconds = 0;
};

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

// `clients` threads, each with its own connection, calling until `seconds`
// have passed or each has made `callsEach` calls.
Figures run(ServerProcess& server, int clients, const std::string& request, double seconds,
            int callsEach) {
    std::mutex mutex;
    std::vector<double> latencies;
    Figures f;
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling) {
            const double rss = server.rssMiB();
            f.peakRss = std::max(f.peakRss, rss);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    const auto until = [&] {
        return Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    Clock::time_point deadline;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            bench::RawHttpConnection connection(server.port(), bench::rpcHeaders());
            std::vector<double> mine;
            std::size_t failed = 0, reconnects = 0;
            double bytes = 0;
            ++ready;
            while (!go) std::this_thread::yield();
            for (int n = 0; n < callsEach && Clock::now() < deadline; ++n) {
                const auto reply = connection.post("/rpc", request);
                if (reply.status != 200) {
                    ++failed;
                    continue;
                }
                if (reply.reconnected) ++reconnects;
                mine.push_back(reply.lastByteMs);
                bytes += static_cast<double>(reply.bytes);
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            f.failed += failed;
            f.reconnects += reconnects;
            f.bytes += bytes;
        });
    }
    while (ready < clients) std::this_thread::yield();
    const double cpuBefore = server.cpuSeconds();
    const auto start = Clock::now();
    deadline = until();
    go = true;
    for (auto& t : threads) t.join();
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.cpuSeconds = server.cpuSeconds() - cpuBefore;
    sampling = false;
    sampler.join();
    std::sort(latencies.begin(), latencies.end());
    f.calls = latencies.size();
    f.p50 = percentile(latencies, 0.50);
    f.p99 = percentile(latencies, 0.99);
    f.max = latencies.empty() ? 0 : latencies.back();
    return f;
}

void print(const char* what, int clients, const Figures& f) {
    std::printf("%-12s %8d %8zu %6zu %6zu %10.1f %9.2f %9.2f %9.2f %9.1f %8.1f %9.1f\n", what,
                clients, f.calls, f.failed, f.reconnects,
                static_cast<double>(f.calls) / f.seconds, f.p50, f.p99, f.max, f.peakRss,
                f.calls ? f.bytes / static_cast<double>(f.calls) / 1e6 : 0,
                f.calls ? f.cpuSeconds * 1e6 / static_cast<double>(f.calls) : 0);
    std::fflush(stdout);
}

std::vector<int> parseList(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::atoi(item.c_str()));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.server =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / "pedweb-server").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (arg == "--clients")
            o.clients = parseList(next());
        else if (arg == "--seconds")
            o.seconds = std::atof(next().c_str());
        else if (arg == "--rows")
            o.rows = std::atoi(next().c_str());
        else if (arg == "--server")
            o.server = next();
        else if (arg == "--quiet-server")
            o.quietServer = true;
        else if (arg == "--calls")
            o.calls = next();
        else if (arg == "--db")
            o.db = next();
        else if (arg == "--") {
            while (i + 1 < argc) o.serverArgs.push_back(argv[++i]);
        } else {
            std::cerr << "usage: concurrency_bench [--clients 1,16,256] [--seconds S] [--rows N]"
                         " [--calls small|list|both] [--server PATH] [--quiet-server] [--db URL] [-- SERVER "
                         "OPTIONS]\n";
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    // A server that asks for tokens lets loopback-only runs go without them:
    // the figures are those of serving, not of checking tokens. An earlier
    // build that asks for none is run as it is, for side-by-side figures.
    if (std::FILE* help = ::popen((o.server + " --help").c_str(), "r")) {
        std::string text;
        char chunk[4096];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, help)) text.append(chunk, n);
        ::pclose(help);
        if (text.find("--no-auth") != std::string::npos) o.serverArgs.push_back("--no-auth");
    }
    const auto store = o.db.empty() ? std::make_unique<bench::BenchStore>(o.rows)
                                    : std::make_unique<bench::BenchStore>(o.rows, o.db);
    ServerProcess server(o.server, store->url(), o.quietServer, o.serverArgs);
    std::printf("server %s, %d clients in the store, request log %s\n", o.server.c_str(), o.rows,
                o.quietServer ? "off" : "on");
    std::printf("%-12s %8s %8s %6s %6s %10s %9s %9s %9s %9s %8s %9s\n", "call", "clients",
                "calls", "failed", "reconn", "calls/s", "p50 ms", "p99 ms", "max ms", "peak RSS",
                "MB/call", "CPU/call");
    std::printf("%-12s %8s %8s %6s %6s %10s %9s %9s %9s %9s %8s %9s\n", "", "", "", "", "", "", "",
                "", "", "MiB", "", "us");
    std::printf("base RSS %.1f MiB\n", server.rssMiB());
    const std::string small = bench::rpcRequest("GetMod", {"T"});
    const std::string list = bench::rpcRequest("GetCliente", {"T"});
    if (o.calls != "list")
        for (int clients : o.clients)
            print("small", clients, run(server, clients, small, o.seconds, 1 << 30));
    if (o.calls != "small")
        for (int clients : o.clients) {
            // Enough whole-list fetches to see the spread, bounded in time.
            const int each = clients == 1 ? 8 : clients <= 16 ? 3 : 1;
            print("whole list", clients, run(server, clients, list, 120, each));
        }
    std::printf("RSS after %.1f MiB (private %.1f, mapped files %.1f)\n", server.rssMiB(),
                server.rssMiB("RssAnon:"), server.rssMiB("RssFile:"));
}
