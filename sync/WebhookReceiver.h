#pragma once
// What the connector does with a webhook delivery of its shop, whatever
// carries it. The web service is named by the path (/webhooks/NRSEQ) and
// the raw body must carry the signature of that web service's secret;
// then an order is stored through the same order store as the pull (a
// delivery and a poll of the same order store it once; an older version
// never overwrites a newer one), and a product deleted in the shop loses
// its site id, to be linked again or created on the next run. A delivery
// is answered once it is stored, so a 200 means that it is.
#include <functional>
#include <string>
#include <string_view>

#include "TimeZone.h"
#include "store/ConnectionPool.h"
#include "store/SecretBox.h"

namespace pedweb::sync {

struct WebhookAnswer {
    int status = 200;
    std::string body;  // JSON: {"status", "mensagem"}
    std::string note;  // the message, with the topic and object, for the log
};

class WebhookReceiver {
  public:
    static constexpr std::string_view kPathPrefix = "/webhooks/";

    // `zone` dates the orders, as --time-zone does for the pull.
    WebhookReceiver(store::ConnectionPool& pool, const store::SecretBox& secrets, TimeZone zone)
        : pool_(pool), secrets_(secrets), zone_(std::move(zone)) {}

    using Header = std::function<std::string_view(std::string_view name)>;
    WebhookAnswer receive(std::string_view path, const Header& header, std::string_view body);

  private:
    store::ConnectionPool& pool_;
    const store::SecretBox& secrets_;
    TimeZone zone_;
};

}  // namespace pedweb::sync
