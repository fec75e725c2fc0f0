// The least a server can do to answer the same calls from the same store:
// one epoll loop per thread, each with its own listening socket on the
// shared port (SO_REUSEPORT) and its own SQLite connection, requests read
// with a bare Content-Length parse, the call run through pedweb's own
// methods (so the reply bytes are the same), the reply written whole. No
// pool, deadlines, limits, log or metrics: the yardstick of what pedweb's
// serving layer costs per call, never a server to run.
//
//   lean_server --db sqlite:PATH [--listen 127.0.0.1:0] [--threads N]
//
// Takes the arguments concurrency_bench gives pedweb-server (those it does
// not know are skipped) and, like it, prints "atendendo em HOST:PORT".
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapters/http/JsonRpc.h"
#include "adapters/sql/SqlConnection.h"
#include "server/MethodContext.h"
#include "server/MethodTable.h"

namespace {

using namespace pedweb;

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

struct Client {
    explicit Client(int f) : socket(f) {}
    Fd socket;
    std::string in;   // bytes read, not answered yet
    std::string out;  // reply bytes not written yet
    std::size_t sent = 0;
};

int listenOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1024) != 0) {
        std::perror("lean_server: listen");
        std::exit(1);
    }
    return fd;
}

int portOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// The length a request's head gives its body; -1 without one.
long contentLength(std::string_view head) {
    constexpr std::string_view name = "content-length:";
    for (std::size_t at = 0; at + name.size() < head.size(); ++at) {
        if (strncasecmp(head.data() + at, name.data(), name.size()) == 0)
            return std::atol(head.data() + at + name.size());
    }
    return -1;
}

class Loop {
  public:
    Loop(int port, const std::string& url)
        : listener_(listenOn(port)), poll_(::epoll_create1(0)), db_(sql::openConnection(url)),
          secrets_(store::SecretBox::Key{}) {
        add(listener_.fd);
    }
    int port() const { return portOf(listener_.fd); }

    void run() {
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(poll_.fd, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == listener_.fd)
                    accept();
                else
                    serve(fd);
            }
        }
    }

  private:
    void add(int fd, std::uint32_t what = EPOLLIN) {
        epoll_event e{};
        e.events = what;
        e.data.fd = fd;
        ::epoll_ctl(poll_.fd, EPOLL_CTL_ADD, fd, &e);
    }
    void watch(int fd, std::uint32_t what) {
        epoll_event e{};
        e.events = what;
        e.data.fd = fd;
        ::epoll_ctl(poll_.fd, EPOLL_CTL_MOD, fd, &e);
    }

    void accept() {
        for (;;) {
            const int fd = ::accept4(listener_.fd, nullptr, nullptr, SOCK_NONBLOCK);
            if (fd < 0) return;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            clients_.emplace(fd, std::make_unique<Client>(fd));
            add(fd);
        }
    }

    void serve(int fd) {
        auto it = clients_.find(fd);
        if (it == clients_.end()) return;
        Client& c = *it->second;
        if (!c.out.empty()) {
            if (!flush(c)) return drop(fd);
            if (!c.out.empty()) return;
            watch(fd, EPOLLIN);
        }
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n == 0) return drop(fd);
            if (n < 0) break;
            c.in.append(buffer, static_cast<std::size_t>(n));
        }
        // Every whole request read, answered in order.
        for (;;) {
            const auto end = c.in.find("\r\n\r\n");
            if (end == std::string::npos) break;
            const long length = contentLength(std::string_view(c.in).substr(0, end));
            const std::size_t bodyAt = end + 4;
            if (length < 0) return drop(fd);
            if (c.in.size() < bodyAt + static_cast<std::size_t>(length)) break;
            answer(c, std::string_view(c.in).substr(bodyAt, static_cast<std::size_t>(length)));
            c.in.erase(0, bodyAt + static_cast<std::size_t>(length));
        }
        if (!flush(c)) return drop(fd);
        if (!c.out.empty()) watch(fd, EPOLLIN | EPOLLOUT);
    }

    void answer(Client& c, std::string_view body) {
        const http::RpcBody parsed = http::parseRequestBody(body);
        std::string reply;
        if (parsed.failure || parsed.batch) {
            reply = http::encodeFailure("null", parsed.failure.value_or(http::RpcFailure{
                                                    -32600, "só chamadas isoladas", {}}));
        } else {
            const http::RpcCall& call = parsed.calls.front();
            try {
                const auto* entry = server::findMethod(call.method);
                if (!entry) throw std::runtime_error("método desconhecido");
                server::checkArguments(entry->method, call.params);
                server::MethodContext ctx{*db_, secrets_, data::DateTime::now(), nullptr};
                reply = http::encodeSuccess(call.id, entry->handler(
                                                         ctx, server::Args(entry->method, call.params)))
                            .str();
            } catch (const std::exception& e) {
                reply = http::encodeFailure(call.id, {-32603, e.what(), {}});
            }
        }
        c.out += "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                 "Content-Length: " +
                 std::to_string(reply.size()) + "\r\n\r\n";
        c.out += reply;
    }

    // Writes what the socket takes; false when the client is gone.
    static bool flush(Client& c) {
        while (c.sent < c.out.size()) {
            const ssize_t n =
                ::send(c.socket.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
            c.sent += static_cast<std::size_t>(n);
        }
        c.out.clear();
        c.sent = 0;
        return true;
    }

    void drop(int fd) { clients_.erase(fd); }

    Fd listener_;
    Fd poll_;
    std::unique_ptr<sql::SqlConnection> db_;
    store::SecretBox secrets_;
    std::map<int, std::unique_ptr<Client>> clients_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string url;
    int port = 0;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--db" && hasValue)
            url = argv[++i];
        else if (arg == "--listen" && hasValue) {
            const std::string listen = argv[++i];
            port = std::atoi(listen.c_str() + listen.rfind(':') + 1);
        } else if (arg == "--threads" && hasValue)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--secret-key-file" && hasValue)
            ++i;  // the benchmark store is sealed with the all-zero key
    }
    if (url.empty()) {
        std::fprintf(stderr, "uso: lean_server --db URL [--listen HOST:PORTA] [--threads N]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::unique_ptr<Loop>> loops;
    loops.push_back(std::make_unique<Loop>(port, url));
    port = loops.front()->port();
    for (unsigned t = 1; t < threads; ++t) loops.push_back(std::make_unique<Loop>(port, url));
    std::fprintf(stderr, "lean_server (%u laços) atendendo em 127.0.0.1:%d\n", threads, port);
    std::fflush(stderr);
    std::vector<std::thread> running;
    for (auto& loop : loops) running.emplace_back([&loop] { loop->run(); });
    for (auto& t : running) t.join();
}
