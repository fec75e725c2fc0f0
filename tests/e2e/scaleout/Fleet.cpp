/*
 * Starts pedweb-server processes and an HAProxy as children of the test and hands out the loopback
 * ports that reach them. The folder of the key file also holds the token file that a ServerProcess
 * writes before it starts its child. The port a server reports on its error output can then go to
 * a Balancer, and clientAt() makes options for a port of either kind. The constructors return only
 * once the child has reported its address or accepted a connection, and throw otherwise. The
 * destructors only send a signal; waiting for the exit falls to the Process member as it is
 * destroyed.
 */
#include "Fleet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "protocol/RemoteObject.h"

namespace pedweb::e2e {

using namespace std::chrono_literals;

namespace {

// Every server of a fleet accepts this token, and every client sends it.
constexpr const char* kFleetToken = "token-da-frota-de-servidores-de-teste";

// Binding port 0 makes the kernel pick a free port, which getsockname() reads back. The socket is
// closed before returning so that haproxy can bind the number itself.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The probe is a plain TCP connect: it succeeds once something listens on the port, and closes
// again without sending a byte.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::filesystem::path writeKeyFile(const std::filesystem::path& dir) {
    const auto path = dir / "secret.key";
    std::random_device rd;
    std::ostringstream hex;
    // Each hex digit carries four random bits, so the 64 digits stand for 256 bits, or 32 bytes.
    for (int i = 0; i < 64; ++i) hex << "0123456789abcdef"[rd() % 16];
    std::ofstream(path) << hex.str() << "\n";
    ::chmod(path.c_str(), 0600);
    return path;
}

ServerProcess::ServerProcess(const std::string& databaseUrl, const std::filesystem::path& keyFile,
                             int threads) {
    // Servers of one fleet start together over one folder: the file is
    // written aside and renamed, so none ever reads it half written.
    const auto tokens = keyFile.parent_path() / "tokens";
    // The pid tells test processes apart and the random number tells threads of one process apart,
    // so servers starting together write to different names. The name lies beside the target,
    // which keeps the rename within one file system.
    const auto written = tokens.string() + "." + std::to_string(::getpid()) + "." +
                         std::to_string(std::random_device{}());
    std::ofstream(written) << kFleetToken << "\n";
    ::chmod(written.c_str(), 0600);
    std::filesystem::rename(written, tokens);
    process_ = std::make_unique<Process>(
        binDir() + "/pedweb-server",
        std::vector<std::string>{"--db", databaseUrl, "--secret-key-file", keyFile.string(),
                                 "--token-file", tokens.string(), "--listen", "127.0.0.1:0",
                                 "--threads", std::to_string(threads), "--quiet"});
    std::string said;
    while (auto line = process_->readErrorLine(60s)) {
        const auto colon = line->rfind(':');
        if (line->find("atendendo em") != std::string::npos && colon != std::string::npos) {
            port_ = std::stoi(line->substr(colon + 1));
            return;
        }
        said += *line + "\n";
    }
    throw std::runtime_error("pedweb-server did not start: " + said);
}

ServerProcess::~ServerProcess() {
    process_->terminate();
}

void ServerProcess::kill9() {
    ::kill(process_->pid(), SIGKILL);
    // Reaping the child records its status, so the terminate() in the destructor sends nothing to
    // a pid the system may have given to another process.
    process_->wait(5s);
}

Balancer::Balancer(const std::vector<int>& serverPorts, const std::filesystem::path& dir) {
    // The deployment's file, with this test's addresses.
    std::ifstream in(std::string(PEDWEB_SOURCE_DIR) + "/deploy/haproxy.cfg");
    if (!in) throw std::runtime_error("deploy/haproxy.cfg not found");
    port_ = freeLoopbackPort();
    std::ostringstream config;
    std::string line;
    // The blank required after the word keeps longer keywords out: "server app1" matches,
    // "default-server" and "server-template" do not.
    const std::regex bind(R"(^\s*bind\s)"), server(R"(^\s*server\s)");
    // The jail, the user change and syslog need root and the system's
    // haproxy setup; the test runs the balancer as itself.
    const std::regex systemOnly(R"(^\s*(chroot|user|group|log)\s)");
    bool serversWritten = false;
    bool frontendBound = false;
    while (std::getline(in, line)) {
        if (std::regex_search(line, systemOnly)) continue;
        if (std::regex_search(line, bind)) {
            // The hosts' frontend on the test's port; any other (the
            // statistics page) on a free one.
            config << "    bind 127.0.0.1:" << (frontendBound ? freeLoopbackPort() : port_) << "\n";
            frontendBound = true;
        } else if (std::regex_search(line, server)) {
            // The first server line is replaced by the whole list and the later ones are dropped,
            // so the number of servers follows serverPorts and not the file. Ports 4001 and 4002
            // give app1 and app2.
            if (serversWritten) continue;
            for (std::size_t i = 0; i < serverPorts.size(); ++i)
                config << "    server app" << i + 1 << " 127.0.0.1:" << serverPorts[i] << "\n";
            serversWritten = true;
        } else {
            config << line << "\n";
        }
    }
    const auto file = dir / "haproxy.cfg";
    std::ofstream(file) << config.str();
    // With -db haproxy stays in the foreground, so the pid that Process holds is the balancer's
    // own and terminate() reaches it.
    process_ = std::make_unique<Process>("/usr/sbin/haproxy",
                                         std::vector<std::string>{"-db", "-f", file.string()});
    // Up to 200 probes 25 ms apart give haproxy about five seconds to open the port; the check
    // after the loop tells success from running out of tries.
    for (int i = 0; i < 200 && !accepts(port_); ++i) std::this_thread::sleep_for(25ms);
    if (!accepts(port_)) throw std::runtime_error("haproxy did not start");
}

Balancer::~Balancer() {
    process_->terminate();
}

http::RpcClientOptions clientAt(int port) {
    http::RpcClientOptions o;
    o.port = port;
    o.serverName = std::string(protocol::kServerName);
    o.serverGuid = std::string(protocol::kServerGuid);
    o.readTimeout = 30s;
    o.token = kFleetToken;
    return o;
}

}  // namespace pedweb::e2e
