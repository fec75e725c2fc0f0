// Fuzz target: a POST /rpc body as the server receives it, parsed,
// dispatched to the methods on a seeded scratch SQLite store, and answered
// (failures mapped to JSON-RPC errors). The reply must always be valid JSON.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "adapters/http/JsonRpc.h"
#include "server/AppServer.h"
#include "server/Dispatcher.h"
#include "store/StoreSetup.h"

namespace {

using namespace pedweb;

// The store lives for the whole run; it is removed when the process exits.
class ScratchServer {
  public:
    ScratchServer()
        : dir_(std::filesystem::temp_directory_path() /
               ("pedweb-fuzz-rpc-" + std::to_string(::getpid()))),
          secrets_(testKey()) {
        std::filesystem::create_directories(dir_);
        pool_ =
            std::make_unique<store::ConnectionPool>("sqlite:" + (dir_ / "store.db").string(), 1);
        {
            auto db = pool_->acquire();
            store::prepareStore(*db, secrets_, true);
        }
        dispatcher_ = std::make_unique<server::Dispatcher>(*pool_, secrets_, log_);
    }
    ~ScratchServer() {
        dispatcher_.reset();
        pool_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    server::Dispatcher& dispatcher() { return *dispatcher_; }

  private:
    static store::SecretBox::Key testKey() {
        store::SecretBox::Key key{};
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 13 + 5);
        return key;
    }

    std::filesystem::path dir_;
    store::SecretBox secrets_;
    server::RequestLog log_;
    std::unique_ptr<store::ConnectionPool> pool_;
    std::unique_ptr<server::Dispatcher> dispatcher_;
};

ScratchServer& scratch() {
    static ScratchServer server;
    return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    // The decoder on its own first: it must never throw, whatever the bytes.
    http::parseRequestBody(body);

    const std::string reply = scratch().dispatcher().handle(body, true, "fuzz").str();
    if (reply.empty()) return 0;
    // Every answer the server writes must be JSON a client can read back,
    // and a single reply a well-formed JSON-RPC reply.
    if (!nlohmann::json::accept(reply)) std::abort();
    if (reply.front() != '[') {
        std::string copy = reply;
        http::decodeResponse(copy);
    }
    return 0;
}
