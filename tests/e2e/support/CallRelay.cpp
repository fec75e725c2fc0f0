/*
 * Accepts connections on a loopback port and joins each to a connection of its own to the server,
 * with one thread per client. Whole requests are cut out of the client's bytes and shown to
 * decide(), whose answer sets how serve() treats the rest of that connection. The loss to apply
 * and the state of a stall are shared by all connections under one mutex, and changed_ announces a
 * held request, a resume, an answer passed on or the end. A test calls loseNext() before the
 * request it is meant for; for a stall, waitUntilHeld() and resume() follow.
 */
#include "CallRelay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>
#include <strings.h>

namespace pedweb::e2e {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// send() may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a peer that has gone
// into an error return, where a SIGPIPE could end the test program.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The length of the first whole HTTP request in `bytes`, 0 while it is not
// all there.
std::size_t wholeRequest(const std::string& bytes) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    std::size_t length = 0;
    // `line` stands on the CRLF before a header, so the name is compared two bytes further on, in
    // any letter case. The CRLF of the last header is at `end`, which stops the loop.
    for (std::size_t line = bytes.find("\r\n"); line < end; line = bytes.find("\r\n", line + 2)) {
        static constexpr char kName[] = "Content-Length:";
        if (::strncasecmp(bytes.c_str() + line + 2, kName, sizeof kName - 1) == 0)
            length = std::stoul(bytes.substr(line + 2 + sizeof kName - 1));
    }
    // With 120 bytes before the blank line and a Content-Length of 30, the request is 120 + 4 + 30
    // = 154 bytes long; while only 150 have come the result is 0. Without the header the body
    // counts as empty.
    const std::size_t whole = end + 4 + length;
    return bytes.size() >= whole ? whole : 0;
}

}  // namespace

CallRelay::CallRelay(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the relay could not listen");
    // The socket already listens here, so a client may connect as soon as the constructor returns,
    // even before the acceptor thread runs.
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            const std::lock_guard<std::mutex> lock(mutex_);
            connections_.emplace_back([this, client] { serve(client); });
        }
    });
}

CallRelay::~CallRelay() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The flag is atomic but still set under the mutex: a thread that had tested its wait
        // condition and not yet gone to sleep would otherwise miss the notification.
        stopping_ = true;
    }
    // This wakes the threads held in a stall, while those in poll() look at stopping_ within 100
    // ms. The shutdown that follows makes the blocked accept4() return.
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    // The acceptor is the only thread that adds to connections_, so once it is joined the vector
    // can be walked without the lock.
    acceptor_.join();
    ::close(listener_);
    for (auto& c : connections_) c.join();
}

// Arms a single loss. It replaces one not yet used and ends the silence left by an earlier one.
void CallRelay::loseNext(const std::string& method, Loss loss, bool thenSilent) {
    const std::lock_guard<std::mutex> lock(mutex_);
    method_ = method;
    loss_ = loss;
    thenSilent_ = thenSilent;
    silent_ = false;
}

CallRelay::Decision CallRelay::decide(const std::string& request) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (silent_) return {true, Loss::BeforeServer};
    // The name is sought with its quotes, so "GetPedido" does not match a request that names
    // "GetPedidoWeb".
    if (method_.empty() || request.find("\"" + method_ + "\"") == std::string::npos) return {};
    // A loss is used up by the first match, so a retry of the same method goes through unless
    // thenSilent_ now silences everything.
    method_.clear();
    silent_ = thenSilent_;
    if (loss_ == Loss::Stalled) {
        stalled_ = true;
        answeredAfterResume_ = false;
    }
    return {true, loss_};
}

bool CallRelay::waitUntilHeld(int count, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The stopped call counts as held too: a count of 2 means that call and one that came after
    // it.
    return changed_.wait_for(lock, bound, [&] { return held_ >= count; });
}

void CallRelay::resume() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stalled_ = false;
    }
    changed_.notify_all();
}

void CallRelay::holdWhileStalled(bool stoppedCall) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The stopped call is counted even if resume() came between decide() and this point; its first
    // wait then ends at once.
    if (!stalled_ && !stoppedCall) return;
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || !stalled_; });
    // Bounded: a resumed server takes the stopped call soon in any case.
    if (stoppedCall)
        changed_.wait_for(lock, std::chrono::seconds(5),
                          [&] { return stopping_ || answeredAfterResume_; });
    --held_;
}

void CallRelay::noteAnswerPassed() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Answers that still arrive during the stall belong to calls passed on earlier and must
        // not release the stopped call. After the resume, the first answer is enough.
        if (stalled_ || answeredAfterResume_) return;
        answeredAfterResume_ = true;
    }
    changed_.notify_all();
}

void CallRelay::serve(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(serverPort_);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
        ::close(client);
        if (server >= 0) ::close(server);
        return;
    }
    enum class Mode { Passing, DroppingTheAnswer, Holding } mode = Mode::Passing;
    std::string pending;  // the host's bytes not yet passed on
    bool raw = false;     // not HTTP (a TLS probe): passed on as it comes
    char buffer[16384];
    bool clientOpen = true;
    while (!stopping_) {
        // A host gone before the answer it dropped: the server still
        // finishes the call it was given.
        pollfd fds[2] = {{clientOpen ? client : -1, POLLIN, 0}, {server, POLLIN, 0}};
        // The 100 ms limit brings the loop back to stopping_ when both sides are quiet. poll()
        // ignores an entry whose descriptor is negative, which is how a closed client is left out.
        if (::poll(fds, 2, 100) <= 0) continue;
        if (fds[0].revents) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0 && mode == Mode::DroppingTheAnswer) {
                clientOpen = false;
                continue;
            }
            if (n <= 0) break;
            // The bytes are read and thrown away, since poll() would otherwise report them again
            // at once; reading also shows when the host hangs up.
            if (mode == Mode::Holding) continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            // An HTTP request begins with its method in capitals. Complete requests are erased
            // from `pending`, so its first byte is always the start of a request, and once raw a
            // connection stays raw.
            if (!raw && !std::isupper(static_cast<unsigned char>(pending[0]))) raw = true;
            if (raw) {
                if (!writeAll(server, pending.data(), pending.size())) break;
                pending.clear();
                continue;
            }
            bool closing = false;
            // One read may bring several requests or part of one. Each whole one is decided by
            // itself, and an unfinished rest waits in `pending` for more bytes.
            while (std::size_t length = wholeRequest(pending)) {
                const Decision d = decide(pending.substr(0, length));
                if (d.lost && d.loss == Loss::BeforeServer) {
                    closing = true;
                    break;
                }
                holdWhileStalled(d.lost && d.loss == Loss::Stalled);
                if (!writeAll(server, pending.data(), length)) {
                    closing = true;
                    break;
                }
                pending.erase(0, length);
                // Stalled is treated like AfterServer from here on: after the resume the server
                // gets the stopped call, but its answer is dropped.
                if (d.lost) mode = d.loss == Loss::Held ? Mode::Holding : Mode::DroppingTheAnswer;
            }
            if (closing) break;
        }
        if (fds[1].revents) {
            const ssize_t n = ::read(server, buffer, sizeof buffer);
            if (n <= 0) break;
            if (mode == Mode::DroppingTheAnswer) break;  // the server has answered: it carried it out
            if (mode == Mode::Passing) {
                if (!writeAll(client, buffer, static_cast<std::size_t>(n))) break;
                noteAnswerPassed();
            }
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace pedweb::e2e
