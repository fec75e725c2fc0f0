/*
 * Runs a small WooCommerce-like shop in memory on a loopback port, for the connector to talk to
 * over real HTTP or HTTPS. The server thread passes each request to handle(), which asks the
 * test's fault hook, checks the credentials, and has the route's method change or read the maps of
 * records. Tests reach the same maps through the public methods, so mutex_ guards them, and the
 * private helpers that handle() calls expect it to be held. Changes a test makes to orders, and
 * products it removes, are delivered to the subscribed webhooks after the lock is released.
 */
#include "FakeShop.h"

#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "sync/Digest.h"
#include "sync/OAuthSignature.h"

namespace pedweb::sync::testing {
namespace {

// Cut from the path to get the route that tests and calls_ use: /wp-json/wc/v3/products/batch
// becomes products/batch.
constexpr const char* kPrefix = "/wp-json/wc/v3/";

// The shape in which WooCommerce reports errors, with the HTTP status repeated under data.
Json errorBody(const std::string& code, const std::string& message, int status) {
    return {{"code", code}, {"message", message}, {"data", {{"status", status}}}};
}

// Writes an instant in UTC. The default format is the one the stored dates use; the Date header
// passes its own, whose 29 characters also fit the buffer.
std::string isoOf(std::time_t t, const char* format = "%Y-%m-%dT%H:%M:%S") {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[48];
    std::strftime(buffer, sizeof buffer, format, &utc);
    return buffer;
}

// The inverse of isoOf(). timegm() takes the fields as UTC, where mktime() would apply the time
// zone of the machine.
std::time_t instantOf(const std::string& iso) {
    std::tm t{};
    strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%S", &t);
    return timegm(&t);
}

}  // namespace

FakeShop::FakeShop(std::string key, std::string secret, Transport transport)
    : key_(std::move(key)), secret_(std::move(secret)), transport_(transport) {
    if (transport_ == Transport::Https) {
        const auto& certs = TestCertificates::shared();
        server_ = std::make_unique<httplib::SSLServer>(certs.certFile.c_str(), certs.keyFile.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // One handler for each path and method, so handle() alone decides what a route is and can
    // record requests for unknown ones too.
    auto handler = [this](const httplib::Request& q, httplib::Response& r) { handle(q, r); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    // The port is bound before the thread starts, so url() is right as soon as the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("a loja de teste não abriu uma porta");
    // Listening blocks, so it gets a thread of its own. The wait after it keeps a test from
    // sending a request, or destroying the shop, before the server is running.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeShop::~FakeShop() {
    // listen_after_bind() returns only after stop(), so joining first would wait for ever.
    server_->stop();
    thread_.join();
}

std::string FakeShop::url() const {
    return std::string(transport_ == Transport::Https ? "https" : "http") + "://127.0.0.1:" +
           std::to_string(port_);
}

// handle() copies the hook under the same lock, so it can be changed between requests; a request
// already under way keeps the one it started with.
void FakeShop::setFault(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = std::move(fault);
}

// Expects mutex_ to be held, since it reads clockOffset_. nowGmt() is the form for callers that
// don't hold it.
std::string FakeShop::nowGmtLocked() const { return isoOf(std::time(nullptr) + clockOffset_); }

std::string FakeShop::nowGmt() const {
    std::lock_guard lock(mutex_);
    return nowGmtLocked();
}

// Shifts a UTC date into the shop's zone: with an offset of -10800 s, 2000-01-01T02:00:00 becomes
// 1999-12-31T23:00:00. It reads zoneOffset_ without locking, so the caller holds mutex_.
std::string FakeShop::localOf(const std::string& gmt) const {
    return isoOf(instantOf(gmt) + zoneOffset_);
}

// The first offset moves the shop's idea of now, in new date stamps and in the Date header. The
// second affects just the local dates derived from UTC ones. Dates already stored stay as they
// are.
void FakeShop::setClock(long long offsetSeconds, long long zoneOffsetSeconds) {
    std::lock_guard lock(mutex_);
    clockOffset_ = offsetSeconds;
    zoneOffset_ = zoneOffsetSeconds;
}

void FakeShop::addOrder(Json order) {
    std::unique_lock lock(mutex_);
    // Fields the test gave are kept and missing ones filled in, so a test can fix an id, a status
    // or a UTC date.
    if (!order.contains("id")) order["id"] = nextId_++;
    if (!order.contains("status")) order["status"] = "processing";
    if (!order.contains("date_created_gmt")) order["date_created_gmt"] = nowGmtLocked();
    if (!order.contains("date_created")) order["date_created"] = localOf(order["date_created_gmt"]);
    if (!order.contains("date_modified_gmt")) order["date_modified_gmt"] = nowGmtLocked();
    // Set even if the test gave a value, so that the local and UTC stamps of the change agree.
    order["date_modified"] = localOf(order["date_modified_gmt"]);
    // An id the shop could not hold as a number (a test's hostile one) is
    // filed under a number of its own.
    const long long id = order["id"].is_number_integer() ? order["id"].get<long long>() : nextId_++;
    // An order with an id already in use replaces the earlier one, which is how a test changes an
    // order it added before.
    orders_[id] = order;
    // deliver() takes mutex_ itself and waits for the receiver's answer, so the lock has to be
    // released first.
    lock.unlock();
    deliver("order.created", order);
}

// Puts a product into the shop as if made there, without any delivery. The shop chooses the id,
// replacing one the test may have set.
long long FakeShop::addProduct(Json product) {
    std::lock_guard lock(mutex_);
    const long long id = nextId_++;
    product["id"] = id;
    if (!product.contains("status")) product["status"] = "publish";
    product["date_modified_gmt"] = nowGmtLocked();
    products_[id] = std::move(product);
    return id;
}

void FakeShop::removeProduct(long long id) {
    {
        // The inner block ends the lock before the delivery below.
        std::lock_guard lock(mutex_);
        products_.erase(id);
    }
    // A deleted resource is delivered as its id alone.
    deliver("product.deleted", Json{{"id", id}});
}

// Unlike removeProduct(), this tells no webhook.
void FakeShop::removeCustomer(long long id) {
    std::lock_guard lock(mutex_);
    customers_.erase(id);
}

int FakeShop::downloads() const {
    std::lock_guard lock(mutex_);
    return downloads_;
}

// Turns the pictures of a request into items of the media library. An unknown id sets error and
// returns nothing, and the caller then leaves the product alone; pictures handled before it stay
// in the library and in the count.
std::optional<Json> FakeShop::takeImages(const Json& images, Json& error) {
    Json kept = Json::array();
    for (const Json& image : images) {
        // A positive id refers to a picture the shop already has. Without an id, or with 0, the
        // entry is treated as a new picture to fetch.
        if (image.contains("id") && image["id"].is_number_integer() && image["id"].get<long long>() > 0) {
            const long long id = image["id"].get<long long>();
            const auto found = media_.find(id);
            if (found == media_.end()) {
                error = errorBody("woocommerce_product_invalid_image_id",
                                  "#" + std::to_string(id) + " is an invalid image ID.", 400);
                return std::nullopt;
            }
            kept.push_back({{"id", id}, {"src", found->second}});
            continue;
        }
        // Fetched from its address into a new item of the media library.
        ++downloads_;
        const long long id = nextMediaId_++;
        // Nothing is really downloaded. The item gets an address of the shop's own, so the one
        // that was sent does not come back in answers.
        media_[id] = "https://loja.teste/wp-content/uploads/" + std::to_string(id) + ".jpg";
        kept.push_back({{"id", id}, {"src", media_[id]}});
    }
    return kept;
}

void FakeShop::editOrder(long long id, const std::function<void(Json&)>& change) {
    Json edited;
    {
        std::lock_guard lock(mutex_);
        // at() throws for an unknown order, so a wrong id in a test ends it here instead of
        // creating an empty order.
        Json& order = orders_.at(id);
        change(order);
        // The UTC stamp comes first because the local one is derived from it. Moving both makes
        // the order match a modified_after filter again.
        order["date_modified_gmt"] = nowGmtLocked();
        order["date_modified"] = localOf(order["date_modified_gmt"]);
        // A copy, since the order may change once the lock is released and the delivery is being
        // sent.
        edited = order;
    }
    deliver("order.updated", edited);
}

Json FakeShop::webhooks() const {
    std::lock_guard lock(mutex_);
    Json all = Json::array();
    for (const auto& [id, hook] : webhooks_) {
        Json shown = hook;
        // The secret is left out, as in the answers the shop gives over HTTP.
        shown.erase("secret");
        all.push_back(shown);
    }
    return all;
}

// Puts a webhook in place directly: no ping is sent, unlike a subscription that goes through
// makeWebhook().
long long FakeShop::addWebhook(Json hook) {
    std::lock_guard lock(mutex_);
    const long long id = nextId_++;
    hook["id"] = id;
    if (!hook.contains("status")) hook["status"] = "active";
    webhooks_[id] = std::move(hook);
    return id;
}

void FakeShop::setWebhookStatus(long long id, const std::string& status) {
    std::lock_guard lock(mutex_);
    // Leaves the count of failed deliveries as it is, whereas an update through webhookBatch()
    // that leaves the webhook active sets it to 0.
    webhooks_.at(id)["status"] = status;
}

std::vector<Delivery> FakeShop::deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
}

Delivery FakeShop::send(Delivery delivery) {
    const auto slash = delivery.url.find('/', delivery.url.find("://") + 3);
    const std::string origin = delivery.url.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : delivery.url.substr(slash);
    httplib::Client client(origin);
    client.set_ca_cert_path(TestCertificates::shared().caFile.c_str());
    // With this limit and the next, a receiver that does not answer holds the test up for seconds
    // and not without end.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    httplib::Headers headers;
    std::string type = "application/json";
    for (const auto& [k, v] : delivery.headers) {
        // The content type is an argument of Post(), so it is taken out of the headers instead of
        // being sent among them.
        if (k == "Content-Type") type = v;
        else headers.emplace(k, v);
    }
    const auto result = client.Post(path, headers, delivery.body, type);
    // Status 0 means that no answer came. Callers count it as a failure because it is outside 200
    // to 299.
    delivery.status = result ? result->status : 0;
    return delivery;
}

// The form-encoded ping with which a shop tries an address before it accepts a webhook; any 2xx
// answer passes.
bool FakeShop::ping(const std::string& url, long long id) {
    Delivery ping{url, {{"Content-Type", "application/x-www-form-urlencoded"}}, "webhook_id=" + std::to_string(id)};
    const int status = send(std::move(ping)).status;
    return status >= 200 && status < 300;
}

// Works in three steps: copy the matching webhooks under the lock, send without it so that the
// receiver can call the shop meanwhile, then lock again to record the results. It returns after
// the last answer, so a caller can check the effects at once.
std::vector<Delivery> FakeShop::deliver(const std::string& topic, const Json& resource) {
    struct Target {
        long long id;
        std::string url, secret;
    };
    std::vector<Target> targets;
    std::string source;
    {
        std::lock_guard lock(mutex_);
        // Paused and disabled webhooks get nothing, nor do those of another topic.
        for (const auto& [id, hook] : webhooks_)
            if (hook.value("topic", "") == topic && hook.value("status", "") == "active")
                targets.push_back({id, hook.value("delivery_url", ""), hook.value("secret", "")});
        source = url() + "/";
    }
    std::vector<Delivery> sent;
    // Turned into text once, so the bytes that are signed are the same as the bytes that are sent.
    const std::string body = resource.dump();
    // Splits the topic for two of the headers: order.created gives the resource order and the
    // event created.
    const auto dot = topic.find('.');
    for (const Target& target : targets) {
        // Needed here for nextId_ alone, and released again before anything is sent.
        std::lock_guard lock(mutex_);
        const long long deliveryId = nextId_++;
        Delivery delivery{target.url,
                          {{"Content-Type", "application/json"},
                           {"X-WC-Webhook-Source", source},
                           {"X-WC-Webhook-Topic", topic},
                           {"X-WC-Webhook-Resource", topic.substr(0, dot)},
                           {"X-WC-Webhook-Event", topic.substr(dot + 1)},
                           {"X-WC-Webhook-Signature", base64(hmacSha256(target.secret, body))},
                           {"X-WC-Webhook-ID", std::to_string(target.id)},
                           {"X-WC-Webhook-Delivery-ID", std::to_string(deliveryId)}},
                          body};
        sent.push_back(delivery);
    }
    for (Delivery& delivery : sent) delivery = send(std::move(delivery));
    std::lock_guard lock(mutex_);
    // sent has one entry for each target in the same order, so index k means the same webhook in
    // both.
    for (std::size_t k = 0; k < sent.size(); ++k) {
        deliveries_.push_back(sent[k]);
        const bool ok = sent[k].status >= 200 && sent[k].status < 300;
        // A webhook with no count yet starts at 0. A success sets the count back, so what it holds
        // is failures in a row.
        int& failed = failedDeliveries_[targets[k].id];
        failed = ok ? 0 : failed + 1;
        // The shop stops delivering to an address that keeps failing.
        const auto hook = webhooks_.find(targets[k].id);
        // The fifth failure in a row disables the webhook. It is looked up again because it may
        // have been deleted while the lock was released.
        if (failed >= 5 && hook != webhooks_.end()) hook->second["status"] = "disabled";
    }
    return sent;
}

// Runs with mutex_ held, also during the ping, so the receiver has to answer the ping without
// calling the shop. A refusal comes back as id 0 with an error, which a batch passes on as that
// item's result.
Json FakeShop::makeWebhook(const Json& item) {
    const std::string topic = item.value("topic", "");
    const std::string url = item.value("delivery_url", "");
    if (topic.empty() || url.empty())
        return {{"id", 0}, {"error", errorBody("rest_missing_callback_param", "Missing parameter(s): topic, delivery_url", 400)}};
    // Taken before the ping, which has to name it; a failed ping uses the number up.
    const long long id = nextId_++;
    if (!ping(url, id))
        return {{"id", 0},
                {"error", errorBody("woocommerce_rest_webhook_ping_failed",
                                    "Error: Delivery URL returned an error response.", 400)}};
    const auto dot = topic.find('.');
    Json hook = {{"id", id},
                 {"name", item.value("name", "Webhook")},
                 {"status", item.value("status", "active")},
                 {"topic", topic},
                 {"resource", topic.substr(0, dot)},
                 {"event", dot == std::string::npos ? "" : topic.substr(dot + 1)},
                 {"delivery_url", url},
                 {"secret", item.value("secret", "")},
                 {"date_created_gmt", nowGmtLocked()}};
    webhooks_[id] = hook;
    // The stored webhook keeps the secret for signing deliveries; just the copy sent back loses
    // it.
    hook.erase("secret");
    return hook;
}

// Handles the creates, then the updates, then the deletes. Each item gets its own result in the
// same position, so one bad item does not stop the others.
Json FakeShop::webhookBatch(const Json& body) {
    Json result = {{"create", Json::array()}, {"update", Json::array()}, {"delete", Json::array()}};
    for (const Json& item : body.value("create", Json::array())) result["create"].push_back(makeWebhook(item));
    for (const Json& item : body.value("update", Json::array())) {
        const long long id = item.value("id", 0LL);
        const auto found = webhooks_.find(id);
        if (found == webhooks_.end()) {
            result["update"].push_back(
                {{"id", id}, {"error", errorBody("woocommerce_rest_webhook_invalid_id", "Invalid ID.", 400)}});
            continue;
        }
        // Fields that the update does not name keep their values, the secret among them.
        for (const auto& [k, v] : item.items()) found->second[k] = v;
        // A webhook made active again gets its full five attempts instead of being disabled at the
        // next failure.
        if (found->second.value("status", "") == "active") failedDeliveries_[id] = 0;
        Json shown = found->second;
        shown.erase("secret");
        result["update"].push_back(shown);
    }
    for (const Json& item : body.value("delete", Json::array())) {
        // The delete list holds plain ids and not objects, hence the different reading here.
        const long long id = item.is_number_integer() ? item.get<long long>() : 0;
        const auto found = webhooks_.find(id);
        if (found == webhooks_.end()) {
            result["delete"].push_back(
                {{"id", id}, {"error", errorBody("woocommerce_rest_webhook_invalid_id", "Invalid ID.", 400)}});
            continue;
        }
        // Copied before the erase, which would leave nothing to answer with.
        Json shown = found->second;
        shown.erase("secret");
        webhooks_.erase(found);
        result["delete"].push_back(shown);
    }
    return result;
}

Json FakeShop::order(long long id) const {
    std::lock_guard lock(mutex_);
    const auto found = orders_.find(id);
    // A null value for an unknown order, which a test can tell from a stored one.
    return found == orders_.end() ? Json() : found->second;
}

Json FakeShop::orderNotes(long long id) const {
    std::lock_guard lock(mutex_);
    const auto found = notes_.find(id);
    return found == notes_.end() ? Json::array() : found->second;
}

std::vector<ShopCall> FakeShop::calls() const {
    std::lock_guard lock(mutex_);
    // A copy, so a test can go through it while the server thread adds further calls.
    return calls_;
}

void FakeShop::clearCalls() {
    std::lock_guard lock(mutex_);
    // Just the list is emptied. The numbers given to the fault hook go on counting, so "first
    // call" there still means the first since the shop started.
    calls_.clear();
}

Json FakeShop::products() const {
    std::lock_guard lock(mutex_);
    Json all = Json::array();
    for (const auto& [id, p] : products_) all.push_back(p);
    return all;
}

Json FakeShop::customers() const {
    std::lock_guard lock(mutex_);
    Json all = Json::array();
    // Passwords are included, so tests can check what arrived; list() and batch() leave them out
    // of their answers.
    for (const auto& [id, c] : customers_) all.push_back(c);
    return all;
}

Json FakeShop::product(long long id) const {
    std::lock_guard lock(mutex_);
    const auto found = products_.find(id);
    return found == products_.end() ? Json() : found->second;
}

// Accepts one kind of credentials for each transport: Basic over HTTPS, an OAuth signature over
// plain HTTP. handle() calls it before any route is carried out.
bool FakeShop::authorized(const httplib::Request& request) const {
    if (transport_ == Transport::Https) {
        // Basic credentials, as the shop takes them over HTTPS.
        const std::string expected =
            "Basic " + base64(key_ + ":" + secret_);
        return request.get_header_value("Authorization") == expected;
    }
    // Over plain HTTP only a signed request passes; Basic credentials never do.
    if (request.has_header("Authorization")) return false;
    if (request.get_param_value("oauth_consumer_key") != key_) return false;
    QueryParams params;
    for (const auto& [k, v] : request.params) params.emplace_back(k, v);
    const std::string base =
        oauthBaseString(request.method, "http://127.0.0.1:" + std::to_string(port_) + request.path,
                        params);
    return oauthSignature(base, secret_) == request.get_param_value("oauth_signature") &&
           request.get_param_value("oauth_signature_method") == "HMAC-SHA256";
}

// Answers one request in a fixed order: record it, ask the fault hook, check the credentials,
// carry out the route, reply. calls_ gets the entry together with the reply, so a request held by
// the hook is listed when it is answered and not when it arrives.
void FakeShop::handle(const httplib::Request& request, httplib::Response& response) {
    ShopCall call;
    call.method = request.method;
    call.route = request.path.rfind(kPrefix, 0) == 0 ? request.path.substr(std::string(kPrefix).size())
                                                     : request.path;
    // The signature's own parameters are left out, so tests see the same query over HTTP and
    // HTTPS.
    for (const auto& [k, v] : request.params)
        if (k.rfind("oauth_", 0) != 0) call.query[k] = v;
    Json body;
    if (request.method == "POST") {
        try {
            body = Json::parse(request.body);
        } catch (const Json::exception&) {
            // A body that can't be parsed is recorded as null, with no creates and no updates.
            body = Json();
        }
        call.body = body;
        call.creates = body.is_object() && body.contains("create") ? static_cast<int>(body["create"].size()) : 0;
        call.updates = body.is_object() && body.contains("update") ? static_cast<int>(body["update"].size()) : 0;
    }
    std::unique_lock lock(mutex_);
    // Counted from 1 for each method and route together, so "POST webhooks" and "GET webhooks"
    // have separate numbers. Refused requests count too.
    const int number = ++counts_[call.method + " " + call.route];
    Fault fault = fault_;
    // The hook runs without the lock because it may sleep, or wait for the test to act, and other
    // requests and the test's own calls must go on meanwhile. After it the lock is held until the
    // reply is set.
    lock.unlock();
    std::optional<CannedReply> canned = fault ? fault(call, number) : std::nullopt;
    lock.lock();
    // Every answer carries the shop's clock, as a web server's do.
    response.set_header("Date", isoOf(std::time(nullptr) + clockOffset_, "%a, %d %b %Y %H:%M:%S GMT"));
    // Sets the answer and records the call with its status in one place, so that the two can't
    // differ.
    auto reply = [&](int status, const Json& json) {
        call.status = status;
        response.status = status;
        response.set_content(json.dump(), "application/json; charset=UTF-8");
        calls_.push_back(call);
    };
    // A canned answer in place of the shop's, before or after the shop acted.
    auto replyCanned = [&] {
        call.status = canned->status;
        response.status = canned->status;
        for (const auto& [k, v] : canned->headers) response.set_header(k, v);
        response.set_content(canned->body, "application/json; charset=UTF-8");
        calls_.push_back(call);
    };
    // Sent before the credentials are checked and without touching the records, so a test can fail
    // a request whatever key it carries.
    if (canned && !canned->applyFirst) {
        replyCanned();
        return;
    }
    if (!authorized(request)) {
        reply(401, errorBody("woocommerce_rest_authentication_error",
                             "Invalid signature - provided signature does not match.", 401));
        return;
    }
    Json result;
    int status = 200;
    if (request.method == "POST" && (call.route == "products/batch" || call.route == "customers/batch")) {
        // Checked before anything is applied, so a batch that is too large changes nothing.
        // Creates and updates count together: 100 pass, 101 do not.
        if (call.creates + call.updates > 100) {
            reply(413, errorBody("rest_batch_too_large", "Unable to accept more than 100 items for this request.", 413));
            return;
        }
        // The part before the slash names the kind: products/batch gives products.
        result = batch(call.route.substr(0, call.route.find('/')), body);
    } else if (request.method == "POST" && call.route == "orders/batch") {
        if (call.updates > 100) {
            reply(413, errorBody("rest_batch_too_large", "Unable to accept more than 100 items for this request.", 413));
            return;
        }
        result = orderBatch(body);
    } else if (call.route.rfind("orders/", 0) == 0 && call.route.size() > 13 &&
               call.route.compare(call.route.size() - 6, 6, "/notes") == 0) {
        // "orders/" has 7 characters and "/notes" has 6, 13 together. For orders/5001/notes that
        // leaves 17 - 13 = 4 characters from position 7, which is 5001. If they are no number, id
        // stays 0 for the lookup below.
        long long id = 0;
        try {
            id = std::stoll(call.route.substr(7, call.route.size() - 13));
        } catch (const std::exception&) {
        }
        if (!orders_.count(id)) {
            reply(404, errorBody("woocommerce_rest_order_invalid_id", "Invalid order ID.", 404));
            return;
        }
        if (request.method == "POST") {
            if (!body.is_object() || !body.contains("note")) {
                reply(400, errorBody("rest_missing_callback_param", "Missing parameter(s): note", 400));
                return;
            }
            Json note = {{"id", nextId_++}, {"note", body["note"]},
                         {"customer_note", body.value("customer_note", false)},
                         {"date_created_gmt", nowGmtLocked()}};
            notes_[id].push_back(note);
            result = note;
            status = 201;
        } else {
            // Asks count() first, because notes_[id] alone would add an empty entry for an order
            // without notes.
            result = notes_.count(id) ? notes_[id] : Json::array();
        }
    } else if (request.method == "POST" && call.route == "webhooks/batch") {
        result = webhookBatch(body);
    } else if (request.method == "POST" && call.route == "webhooks") {
        result = makeWebhook(body);
        // A single subscription that is refused becomes a 400 of its own, whereas a batch answers
        // 200 with the error inside the item.
        if (result.contains("error")) {
            reply(400, result["error"]);
            return;
        }
        status = 201;
    } else if (request.method == "GET" && (call.route == "products" || call.route == "customers" ||
                                           call.route == "orders" || call.route == "webhooks")) {
        list(call.route, request, response);
        call.status = 200;
        calls_.push_back(call);
        // list() has already written its answer, so a reply meant to come after the shop acted
        // overwrites status and body. The headers with the totals stay.
        if (canned) {
            response.status = canned->status;
            response.set_content(canned->body, "application/json; charset=UTF-8");
        }
        return;
    } else {
        // Also reached by a known route with a method it does not take, such as any PUT.
        reply(404, errorBody("rest_no_route", "No route was found matching the URL and request method.", 404));
        return;
    }
    // The records have been changed by now and just the answer is replaced, which is how a test
    // makes a batch that worked look like a failure.
    if (canned) {
        replyCanned();
        return;
    }
    reply(status, result);
}

// Status changes through orders/batch, as the shop's admin would make them:
// the order's change stamp moves.
Json FakeShop::orderBatch(const Json& body) {
    // Unlike editOrder(), this sends no delivery to the webhooks.
    Json result = {{"update", Json::array()}};
    for (const Json& item : body.value("update", Json::array())) {
        const long long id = item.value("id", 0LL);
        const auto found = orders_.find(id);
        if (found == orders_.end()) {
            result["update"].push_back(
                {{"id", id}, {"error", errorBody("woocommerce_rest_shop_order_invalid_id", "Invalid ID.", 400)}});
            continue;
        }
        // Merges the fields that were sent into the order, and the answer shows the whole order as
        // it is after the change.
        for (const auto& [k, v] : item.items()) found->second[k] = v;
        found->second["date_modified_gmt"] = nowGmtLocked();
        found->second["date_modified"] = localOf(found->second["date_modified_gmt"]);
        result["update"].push_back(found->second);
    }
    return result;
}

Json FakeShop::batch(const std::string& kind, const Json& body) {
    auto& store = kind == "products" ? products_ : customers_;
    // The field that may occur once in the shop, SKU for products and email for customers. It is
    // what keeps a repeated create from making a second record.
    const char* unique = kind == "products" ? "sku" : "email";
    Json result = {{"create", Json::array()}, {"update", Json::array()}};
    // Passing -1 leaves no record out of the comparison, which is right for a create, as it has no
    // id yet.
    auto taken = [&](const std::string& value, long long except) {
        for (const auto& [id, item] : store)
            if (id != except && item.value(unique, std::string()) == value) return true;
        return false;
    };
    auto holder = [&](const std::string& value) {
        for (const auto& [id, item] : store)
            if (item.value(unique, std::string()) == value) return id;
        // Written as 0LL because both returns of the lambda must have the type of the ids.
        return 0LL;
    };
    for (const Json& item : body.value("create", Json::array())) {
        if (taken(item.value(unique, std::string()), -1)) {
            Json error;
            if (kind == "products") {
                // The shop names the product that holds the SKU.
                error = errorBody("product_invalid_sku", "Invalid or duplicated SKU.", 400);
                // With this id a client whose first answer was lost can link its product to the
                // one that already exists, instead of being stuck on the duplicate.
                error["data"]["resource_id"] = holder(item.value(unique, std::string()));
                error["data"]["unique_sku"] = item.value(unique, std::string());
            } else {
                error = errorBody("registration-error-email-exists",
                                  "An account is already registered with your email address.", 400);
            }
            result["create"].push_back({{"id", 0}, {"error", error}});
            continue;
        }
        Json stored = item;
        if (kind == "products" && item.contains("images")) {
            Json error;
            // Done before an id is given out, so a create refused for its pictures leaves no
            // product behind.
            const auto images = takeImages(item["images"], error);
            if (!images) {
                result["create"].push_back({{"id", 0}, {"error", error}});
                continue;
            }
            stored["images"] = *images;
        }
        stored["id"] = nextId_++;
        stored["date_modified_gmt"] = nowGmtLocked();
        if (kind == "products" && !stored.contains("status")) stored["status"] = "publish";
        store[stored["id"].get<long long>()] = stored;
        // Erased after storing: the shop keeps the password for tests to check, and the answer
        // goes out without it.
        stored.erase("password");
        result["create"].push_back(stored);
    }
    for (const Json& item : body.value("update", Json::array())) {
        const long long id = item.value("id", 0LL);
        const auto found = store.find(id);
        if (found == store.end()) {
            result["update"].push_back(
                {{"id", id},
                 {"error", kind == "products"
                               ? errorBody("woocommerce_rest_product_invalid_id", "Invalid ID.", 400)
                               : errorBody("woocommerce_rest_invalid_id", "Invalid resource id.", 400)}});
            continue;
        }
        // The pictures are settled in a copy first. If one is refused, the stored product is still
        // as it was, with no half of the update applied.
        Json changes = item;
        if (kind == "products" && item.contains("images")) {
            Json error;
            const auto images = takeImages(item["images"], error);
            if (!images) {
                result["update"].push_back({{"id", id}, {"error", error}});
                continue;
            }
            changes["images"] = *images;
        }
        // Just the fields that were sent are replaced. For pictures that means the whole list, as
        // it is one field.
        for (const auto& [k, v] : changes.items()) found->second[k] = v;
        found->second["date_modified_gmt"] = nowGmtLocked();
        Json shown = found->second;
        shown.erase("password");
        result["update"].push_back(shown);
    }
    return result;
}

// Filters, cuts out one page and writes the answer itself. handle() calls it with mutex_ held.
void FakeShop::list(const std::string& kind, const httplib::Request& request,
                    httplib::Response& response) {
    const auto& store = kind == "products"    ? products_
                        : kind == "customers" ? customers_
                        : kind == "webhooks"  ? webhooks_
                                              : orders_;
    // Without these parameters a client gets 10 records, from the first page.
    const int perPage = request.has_param("per_page") ? std::stoi(request.get_param_value("per_page")) : 10;
    const int page = request.has_param("page") ? std::stoi(request.get_param_value("page")) : 1;
    if (perPage < 1 || perPage > 100) {
        response.status = 400;
        response.set_content(errorBody("rest_invalid_param", "Invalid parameter(s): per_page", 400).dump(),
                             "application/json");
        return;
    }
    std::vector<std::string> skus;
    if (request.has_param("sku")) {
        std::string all = request.get_param_value("sku");
        // Splits a comma-separated list: in "01.02.0020,01.02.0021" the comma is at 10, so the
        // first SKU is the text before it and the next search starts at 11. The last part has no
        // comma after it and ends the loop.
        for (std::size_t start = 0; start <= all.size();) {
            const auto comma = all.find(',', start);
            skus.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    const std::string email = request.get_param_value("email");
    // Dates of the filters are the shop's UTC ones with dates_are_gmt, else
    // its local ones.
    const bool gmt = request.get_param_value("dates_are_gmt") == "true";
    const std::string modifiedAfter = request.get_param_value("modified_after");
    const std::string createdAfter = request.get_param_value("after");
    std::vector<Json> matched;
    for (const auto& [id, item] : store) {
        if (!skus.empty() &&
            std::find(skus.begin(), skus.end(), item.value("sku", std::string())) == skus.end())
            continue;
        if (!email.empty() && item.value("email", std::string()) != email) continue;
        // Dates in this one format sort as text in order of time, so comparing strings is enough.
        // A record stamped exactly at the limit is left out, and so is one without the date.
        if (!modifiedAfter.empty() &&
            item.value(gmt ? "date_modified_gmt" : "date_modified", std::string()) <= modifiedAfter)
            continue;
        if (!createdAfter.empty() &&
            item.value(gmt ? "date_created_gmt" : "date_created", std::string()) <= createdAfter)
            continue;
        matched.push_back(item);
    }
    const long long total = static_cast<long long>(matched.size());
    // Rounds up: 250 records at 100 a page give (250 + 99) / 100 = 3 pages, and no records give 0.
    const long long pages = (total + perPage - 1) / perPage;
    Json body = Json::array();
    // Page 3 of those 250 runs from 200 up to the smaller of 250 and 300, so it has 50 records. A
    // page past the end starts beyond the total and gives an empty list.
    for (long long i = static_cast<long long>(page - 1) * perPage; i < std::min<long long>(total, page * perPage); ++i) {
        Json shown = matched[static_cast<std::size_t>(i)];
        // Erased from the copy alone, so passwords and webhook secrets stay in the shop but are
        // not listed.
        shown.erase("password");
        shown.erase("secret");
        body.push_back(shown);
    }
    // Lets the client know how many pages there are without asking for one too many.
    response.set_header("X-WP-Total", std::to_string(total));
    response.set_header("X-WP-TotalPages", std::to_string(pages));
    response.set_content(body.dump(), "application/json; charset=UTF-8");
}

}  // namespace pedweb::sync::testing
