#include "WebhookReceiver.h"

#include <iostream>

#include "BatchPush.h"
#include "OrderStore.h"
#include "ShopOrder.h"
#include "WebServiceRecord.h"
#include "WebhookSignature.h"
#include "Webhooks.h"
#include "adapters/http/OutsideJson.h"

namespace pedweb::sync {
namespace {

// Two connectors (a delivery and a run's poll) storing the same new order
// at once: the one that loses its insert finds the order the second time.
constexpr int kStoreAttempts = 3;

WebhookAnswer answer(int status, const std::string& text) {
    return {status, Json{{"status", status < 300 ? "ok" : "erro"}, {"mensagem", text}}.dump(), text};
}

// The shop's test delivery when a webhook is made: "webhook_id=123", form
// encoded and unsigned. The shop keeps the webhook only when it is
// answered 200; nothing is done with it.
bool isPing(std::string_view body) {
    constexpr std::string_view key = "webhook_id=";
    if (body.substr(0, key.size()) != key || body.size() == key.size() || body.size() > key.size() + 20)
        return false;
    return body.substr(key.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

// The web service's number from the path, "" when it names none.
std::string webServiceOf(std::string_view path) {
    if (path.substr(0, WebhookReceiver::kPathPrefix.size()) != WebhookReceiver::kPathPrefix) return "";
    const std::string_view number = path.substr(WebhookReceiver::kPathPrefix.size());
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return "";
    return padNumber(std::string(number));
}

// One delivery counted for the web service's figures, in one statement.
void count(sql::SqlConnection& db, const std::string& ws, bool refused, bool stored) {
    db.execute(
        "UPDATE WSSINCWEBHOOK SET NRRECEBIDO = NRRECEBIDO + 1, NRRECUSADO = NRRECUSADO + ?,"
        " NRGRAVADO = NRGRAVADO + ?, DTULTRECEBIDO = ? WHERE NRSEQWEBSERVICE = ?",
        {refused ? 1.0 : 0.0, stored ? 1.0 : 0.0, data::DateTime::now(), ws});
}

// The product is gone from the shop: its site id is forgotten, so the next
// run looks its SKU up and links it or creates it again. Its photos keep
// their media ids (the shop's media library outlives the product).
void forgetProduct(sql::SqlConnection& db, const std::string& ws, const std::string& siteId) {
    sql::SqlTransaction tx(db);
    db.execute(
        "UPDATE WSPRODUTO SET CDPRODEXTERNO = NULL, IDATUALIZADO = 'N'"
        " WHERE NRSEQWEBSERVICE = ? AND CDPRODEXTERNO = ?",
        {ws, siteId});
    db.execute(
        "UPDATE WSSINCESTADO SET CDEXTERNO = NULL, DSHASHENVIO = NULL, DSHASHPARTE = NULL,"
        "       DSHASHESTOQUE = NULL"
        " WHERE NRSEQWEBSERVICE = ? AND IDOBJETO = 'P' AND CDEXTERNO = ?",
        {ws, siteId});
    tx.commit();
}

}  // namespace

WebhookAnswer WebhookReceiver::receive(std::string_view path, const Header& header, std::string_view body) {
    const std::string ws = webServiceOf(path);
    if (ws.empty()) return answer(404, "endereço desconhecido");
    auto lease = pool_.acquire();
    sql::SqlConnection& db = *lease;
    std::string secret;
    try {
        secret = storedWebhookSecret(db, secrets_, ws);
    } catch (const store::SecretError&) {
        // Sealed under another key (the store was re-keyed and this
        // connector has the old one): not the sender's fault.
        return answer(503, "o segredo do webhook não abre com a chave deste conector");
    }
    // No secret: this connector never subscribed for the web service.
    if (secret.empty()) return answer(404, "web-service sem webhooks");
    const std::string_view signature = header("X-WC-Webhook-Signature");
    if (signature.empty() && isPing(body)) {
        count(db, ws, false, false);
        return answer(200, "ping recebido");
    }
    if (!signatureMatches(signature, body, secret)) {
        count(db, ws, true, false);
        return answer(401, "assinatura ausente ou inválida");
    }
    const std::string topic(header("X-WC-Webhook-Topic"));
    const bool order = topic == "order.created" || topic == "order.updated";
    if (!order && topic != "product.deleted") {
        count(db, ws, false, false);
        return answer(200, "tópico ignorado");
    }
    Json content;
    try {
        content = http::parseOutsideJson(body).value;
    } catch (const std::exception& e) {
        count(db, ws, false, false);
        return answer(400, std::string("o corpo não é JSON válido: ") + e.what());
    }
    const std::string id = content.is_object() ? siteIdOf(content) : "";
    if (id.empty()) {
        count(db, ws, false, false);
        return answer(400, "entrega sem o código do objeto");
    }
    if (!order) {
        forgetProduct(db, ws, id);
        count(db, ws, false, false);
        return answer(200, "produto " + id + " esquecido; será vinculado ou criado de novo na próxima execução");
    }
    const auto records = loadWebServices(db, secrets_, ws);
    if (records.empty()) return answer(404, "web-service não cadastrado");
    const WebServiceRecord& record = records.front();
    if (record.branch.empty()) return answer(503, "web-service sem filial padrão");
    for (int attempt = 1;; ++attempt) {
        try {
            OrderStore store = OrderStore::forWebService(db, record, zone_);
            const OrderStore::Result result = store.store(content);
            const bool stored =
                result.outcome == OrderStore::Outcome::Created || result.outcome == OrderStore::Outcome::Updated;
            count(db, ws, false, stored);
            switch (result.outcome) {
                case OrderStore::Outcome::Created:
                    return answer(200, "pedido " + id + " gravado");
                case OrderStore::Outcome::Updated:
                    return answer(200, "pedido " + id + " atualizado");
                case OrderStore::Outcome::Older:
                    return answer(200, "pedido " + id + " já gravado numa versão mais nova");
                case OrderStore::Outcome::BeforeStart:
                    return answer(200, "pedido " + id + " criado antes do início do web-service; não importado");
                case OrderStore::Outcome::Unchanged:
                    break;
            }
            return answer(200, "pedido " + id + " já gravado");
        } catch (const OrderRefused& e) {
            // The order cannot be held; the poll logs it in its run. The
            // delivery itself was right, and the shop disables a webhook
            // whose deliveries keep failing.
            count(db, ws, false, false);
            return answer(200, "pedido " + id + " recusado: " + e.what());
        } catch (const sql::SqlError& e) {
            if (attempt < kStoreAttempts && (e.isConstraint() || e.kind() == sql::SqlError::Kind::Busy)) continue;
            // The poll brings it in all the same.
            return answer(503, "pedido " + id + " não gravado: " + e.what());
        }
    }
}

}  // namespace pedweb::sync
