#pragma once
// A relay on loopback between the host and a test server. It passes every
// call through, except that the next call of a chosen method can be lost as
// a server killed or hung in the middle of it loses it: the request never
// reaches the server, or the server carries it out and its answer never
// comes back.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pedweb::e2e {

class CallRelay {
  public:
    enum class Loss {
        BeforeServer,  // the connection closes as the request arrives
        AfterServer,   // the server answers; the answer is dropped and the connection closed
        Held,          // the server answers; the connection stays open, silent, until the host gives up
        // The server stops as the call arrives (SIGSTOP): nothing is passed
        // on until resume(). Then the calls that came meanwhile go first and
        // the stopped call once one of them is answered: an order a resumed
        // server may well take them in.
        Stalled,
    };

    explicit CallRelay(int serverPort);
    ~CallRelay();
    CallRelay(const CallRelay&) = delete;
    CallRelay& operator=(const CallRelay&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The next call whose request names `method` is lost as `loss` says.
    // `thenSilent`: every call after it is lost before the server too, as
    // when the server stays down.
    void loseNext(const std::string& method, Loss loss, bool thenSilent = false);
    // While stalled: waits until `count` requests are held (false when they
    // are not within `bound`).
    bool waitUntilHeld(int count, std::chrono::milliseconds bound);
    // Ends the stall.
    void resume();

  private:
    struct Decision {
        bool lost = false;
        Loss loss = Loss::BeforeServer;
    };
    Decision decide(const std::string& request);
    void serve(int client);
    // A request arriving while stalled waits here for the resume; the
    // stopped call itself also waits for a later call's answer.
    void holdWhileStalled(bool stoppedCall);
    void noteAnswerPassed();

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string method_;  // "" when nothing is to be lost
    Loss loss_ = Loss::BeforeServer;
    bool thenSilent_ = false;
    bool silent_ = false;
    bool stalled_ = false;
    int held_ = 0;
    bool answeredAfterResume_ = false;
    std::condition_variable changed_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace pedweb::e2e
