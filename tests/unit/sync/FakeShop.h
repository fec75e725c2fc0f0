#pragma once
// A shop of our own for the connector's tests and benchmark: the products,
// customers, orders and webhooks routes of the shop REST API (version 3),
// webhook deliveries signed as the shop signs them, its
// authentication, pagination headers and error bodies, on loopback over
// HTTPS with a test CA made at start (or plain HTTP with signed requests).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificates.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace pedweb::sync::testing {

using Json = nlohmann::json;

using pedweb::testing::TestCertificates;

struct ShopCall {
    std::string method;
    std::string route;  // after /wp-json/wc/v3/
    std::map<std::string, std::string> query;
    int creates = 0, updates = 0;
    int status = 0;
    Json body;  // of a POST, as sent
};

// One webhook delivery as the shop sends it (or as a test forges one).
struct Delivery {
    std::string url;
    std::map<std::string, std::string> headers;
    std::string body;
    int status = 0;  // the receiver's answer; 0 when it could not be reached
};

// What a fault hook answers instead of the shop; nullopt lets the call through.
struct CannedReply {
    int status = 200;
    std::string body;
    std::map<std::string, std::string> headers;
    bool applyFirst = false;  // handle the call, then answer this instead
};

class FakeShop {
  public:
    enum class Transport { Https, Http };
    FakeShop(std::string key, std::string secret, Transport transport = Transport::Https);
    ~FakeShop();

    std::string url() const;
    int port() const { return port_; }

    // Seen before every call; the number counts calls to the same route.
    using Fault = std::function<std::optional<CannedReply>(const ShopCall& call, int number)>;
    void setFault(Fault fault);

    // id, dates (the shop's clock, its local time and UTC) and status
    // filled when missing.
    void addOrder(Json order);
    // An edit in the shop's admin: the change applied, the order's change
    // stamp moved to the shop's now.
    void editOrder(long long id, const std::function<void(Json&)>& change);
    Json order(long long id) const;
    Json orderNotes(long long id) const;
    // The shop's clock runs this many seconds off this machine's (negative:
    // behind); its local dates are this many seconds off UTC.
    void setClock(long long offsetSeconds, long long zoneOffsetSeconds = 0);
    // The shop's now, in UTC, as its *_gmt fields give it.
    std::string nowGmt() const;
    std::string localOf(const std::string& gmt) const;
    // The webhooks as the API lists them (their secrets are write-only).
    Json webhooks() const;
    // Sends `resource` to every active webhook of `topic`, signed with each
    // one's secret, as the shop does when the event happens; returns what
    // each answered. Five failed deliveries in a row disable a webhook.
    // Orders added or edited and products removed through this class are
    // delivered so on their own.
    std::vector<Delivery> deliver(const std::string& topic, const Json& resource);
    // Sends one delivery as it is (a forged one, a replay) and returns it
    // with its answer.
    static Delivery send(Delivery delivery);
    // Deliveries sent so far, oldest first.
    std::vector<Delivery> deliveries() const;
    // A webhook made in the shop's admin (no ping); returns its id.
    long long addWebhook(Json hook);
    // A webhook paused or disabled in the shop's admin.
    void setWebhookStatus(long long id, const std::string& status);
    // A product already in the shop (made in its admin); returns its id.
    long long addProduct(Json product);
    // Deleted for good in the shop's admin: the id is unknown from then on.
    void removeProduct(long long id);
    void removeCustomer(long long id);
    // Images the shop fetched by their address (each one a new media item).
    int downloads() const;
    std::vector<ShopCall> calls() const;
    void clearCalls();
    Json products() const;
    Json customers() const;
    Json product(long long id) const;

  private:
    void handle(const httplib::Request& request, httplib::Response& response);
    bool authorized(const httplib::Request& request) const;
    Json batch(const std::string& kind, const Json& body);
    // The product's images as the shop keeps them: {src} fetched into a new
    // media item, {id} an item of the media library; nullopt when an id is
    // not in the library (the item's error is in `error`).
    std::optional<Json> takeImages(const Json& images, Json& error);
    void list(const std::string& kind, const httplib::Request& request, httplib::Response& response);

    std::string key_, secret_;
    Transport transport_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string nowGmtLocked() const;
    Json orderBatch(const Json& body);
    void notes(long long id, const std::string& method, const Json& body, httplib::Response& response);

    Json webhookBatch(const Json& body);
    Json makeWebhook(const Json& item);
    // The ping a new webhook is made with; false when its address did not
    // answer 2xx (the shop then refuses the webhook).
    static bool ping(const std::string& url, long long id);

    std::map<long long, Json> products_, customers_, orders_;
    std::map<long long, Json> webhooks_;  // with their secrets
    std::map<long long, int> failedDeliveries_;  // in a row, by webhook
    std::vector<Delivery> deliveries_;
    std::map<long long, Json> notes_;  // arrays, by order
    long long clockOffset_ = 0, zoneOffset_ = 0;
    long long nextId_ = 100;
    std::map<long long, std::string> media_;  // the media library: id → address
    long long nextMediaId_ = 1000000;  // apart, so that product ids do not depend on photos
    int downloads_ = 0;
    std::vector<ShopCall> calls_;
    std::map<std::string, int> counts_;
    Fault fault_;
};

}  // namespace pedweb::sync::testing
