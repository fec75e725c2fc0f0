// Orders created or changed on the site, read page by page into the
// received orders and items. Each order is stored in one transaction, found
// again by its site code, so a rerun updates and never stores one twice.
#include <map>

#include "PageGuard.h"
#include "Payloads.h"
#include "Steps.h"
#include "StoreRows.h"

namespace pedweb::sync {
namespace {

constexpr int kPageSize = 100;

std::string text(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return "";
    const Json& v = object[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return priceText(v.get<double>());
    return "";
}

std::optional<double> number(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return std::nullopt;
    const Json& v = object[key];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        try {
            return std::stod(v.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

data::Value dateValue(const std::string& iso) {
    const auto when = data::DateTime::fromIso(iso.substr(0, 19));
    return when ? data::Value(*when) : data::Value{};
}

// The CPF or CNPJ the customer gave: in the billing address, or as meta data.
std::string documentOf(const Json& order) {
    const Json billing = order.value("billing", Json::object());
    for (const char* key : {"cpf", "cnpj"})
        if (const std::string d = digitsOf(text(billing, key)); !d.empty()) return d;
    if (order.contains("meta_data") && order["meta_data"].is_array()) {
        for (const Json& meta : order["meta_data"]) {
            const std::string key = text(meta, "key");
            if (key == "billing_cpf" || key == "billing_cnpj" || key == "_billing_cpf" ||
                key == "_billing_cnpj")
                if (const std::string d = digitsOf(text(meta, "value")); !d.empty()) return d;
        }
    }
    return "";
}

// Shop status → one-letter status of a received order.
std::string statusOf(const std::string& shopStatus) {
    if (shopStatus == "cancelled" || shopStatus == "refunded" || shopStatus == "failed") return "C";
    return "P";
}

class OrderStore {
  public:
    explicit OrderStore(StepContext& ctx) : ctx_(ctx) {}

    std::string clientOf(const Json& order, const std::string& customerId) {
        const std::string document = documentOf(order);
        if (!document.empty()) {
            // Prefer a client attached to this web service; two active clients
            // may share a number.
            const data::Value code = ctx_.db.scalar(
                "SELECT MIN(C.CDCLIENTE) FROM CLIENTE C"
                "  LEFT JOIN WSCLIENTE W ON W.CDCLIENTE = C.CDCLIENTE AND W.NRSEQWEBSERVICE = ?"
                " WHERE C.NRINSJURCLIE = ? AND C.IDCLIEATIV = 'S'"
                "   AND (W.CDCLIENTE IS NOT NULL OR NOT EXISTS (SELECT 1 FROM CLIENTE D"
                "        JOIN WSCLIENTE X ON X.CDCLIENTE = D.CDCLIENTE AND X.NRSEQWEBSERVICE = ?"
                "        WHERE D.NRINSJURCLIE = C.NRINSJURCLIE AND D.IDCLIEATIV = 'S'))",
                {ctx_.ws.number, document, ctx_.ws.number});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        if (!customerId.empty() && customerId != "0") {
            const data::Value code = ctx_.db.scalar(
                "SELECT MIN(CDCLIENTE) FROM WSCLIENTE WHERE NRSEQWEBSERVICE = ? AND CDCLIEEXTERNO = ?",
                {ctx_.ws.number, customerId});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        return "";
    }

    std::string modeOf(const std::string& shopMethod) {
        if (shopMethod.empty()) return "";
        const data::Value code = ctx_.db.scalar(
            "SELECT MIN(CDMODPGTO) FROM WSMODPGTO WHERE NRSEQWEBSERVICE = ? AND CDMODEXTERNO = ?",
            {ctx_.ws.number, shopMethod});
        return data::isNull(code) ? "" : data::valueToString(code);
    }

    std::string productOf(const Json& line) {
        const std::string id = text(line, "product_id");
        if (!id.empty() && id != "0") {
            const data::Value code = ctx_.db.scalar(
                "SELECT MIN(CDPRODUTO) FROM WSPRODUTO WHERE NRSEQWEBSERVICE = ? AND CDPRODEXTERNO = ?",
                {ctx_.ws.number, id});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        const std::string sku = text(line, "sku");
        if (!sku.empty()) {
            const data::Value code =
                ctx_.db.scalar("SELECT MIN(CDPRODUTO) FROM PRODUTO WHERE CDARVPROD = ?", {sku});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        return "";
    }

    std::string nextNumber() {
        const data::Value last = ctx_.db.scalar(
            "SELECT MAX(NRPEDIDO) FROM WSPEDIDO WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ?",
            {ctx_.ws.number, ctx_.ws.branch});
        long long n = 0;
        if (!data::isNull(last)) {
            try {
                n = std::stoll(data::valueToString(last));
            } catch (const std::exception&) {
                n = static_cast<long long>(std::get<double>(ctx_.db.scalar(
                    "SELECT COUNT(*) FROM WSPEDIDO WHERE NRSEQWEBSERVICE = ?", {ctx_.ws.number})));
            }
        }
        std::string s = std::to_string(n + 1);
        return std::string(s.size() < 10 ? 10 - s.size() : 0, '0') + s;
    }

    // True when the order was new or changed.
    bool store(const Json& order) {
        const std::string siteId = text(order, "id");
        if (siteId.empty()) throw std::runtime_error("pedido sem código na resposta da loja");
        const std::string status = statusOf(text(order, "status"));
        const data::Value modified = dateValue(text(order, "date_modified_gmt"));
        sql::SqlTransaction tx(ctx_.db);
        auto existing = ctx_.db.prepare(
            "SELECT CDFILIAL, NRPEDIDO, IDSITPEDIDO, DTALTSITE FROM WSPEDIDO"
            " WHERE NRSEQWEBSERVICE = ? AND CDPEDEXTERNO = ?");
        existing->bindAll({ctx_.ws.number, siteId});
        if (existing->step()) {
            const std::string branch = textAt(*existing, 0), nr = textAt(*existing, 1);
            const std::string current = textAt(*existing, 2);
            const auto seen = dateAt(*existing, 3);
            existing.reset();
            // An order the host has taken over keeps its status unless the
            // site cancels it.
            const std::string next = (current == "I" || current == "F") && status != "C" ? current : status;
            const bool same = next == current &&
                              ((seen && modified == data::Value(*seen)) || data::isNull(modified));
            if (same) return false;
            ctx_.db.execute(
                "UPDATE WSPEDIDO SET IDSITPEDIDO = ?, DTALTSITE = ?, VRTOTALPED = ?"
                " WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
                {next, modified, number(order, "total") ? data::Value(*number(order, "total")) : data::Value{},
                 ctx_.ws.number, branch, nr});
            ctx_.db.execute(
                "UPDATE WSITEMPED SET IDSITITEMPED = ? WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ?"
                " AND NRPEDIDO = ?",
                {next, ctx_.ws.number, branch, nr});
            tx.commit();
            return true;
        }
        existing.reset();
        const std::string customerId = text(order, "customer_id");
        const std::string client = clientOf(order, customerId);
        const std::string shopMethod = text(order, "payment_method");
        const std::string mode = modeOf(shopMethod);
        std::string missing;
        if (client.empty()) missing += "C";
        if (mode.empty()) missing += "M";
        const std::string nr = nextNumber();
        const Json lines = order.contains("line_items") && order["line_items"].is_array()
                               ? order["line_items"] : Json::array();
        struct Line {
            std::string product;
            const Json* json;
        };
        std::vector<Line> resolved;
        for (const Json& line : lines) resolved.push_back({productOf(line), &line});
        for (const Line& line : resolved)
            if (line.product.empty()) {
                missing += "P";
                break;
            }
        const auto& ws = ctx_.ws;
        ctx_.db.execute(
            "INSERT INTO WSPEDIDO (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, CDPEDEXTERNO, DTPEDIDO,"
            " CDCLIENTE, CDCLIEEXTERNO, IDSITPEDIDO, DTRECEBIDO, CDVENDEDOR, CDTIPOOPERWEB,"
            " CDPRECOBASE, CDOPERADOR, CDMODPGTO, IDTIPOPEDIDOWEB, CDMODEXTERNO, NRINSJURSITE,"
            " VRTOTALPED, IDPENDENCIA, DTALTSITE)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ws.number, ws.branch, nr, siteId, dateValue(text(order, "date_created")),
             textOrNull(client), textOrNull(customerId == "0" ? "" : customerId), status,
             data::DateTime::now(), textOrNull(ws.salesman), textOrNull(ws.operationType),
             textOrNull(ws.priceTable), textOrNull(ws.operatorCode),
             textOrNull(mode.empty() ? ws.paymentMode : mode), textOrNull(ws.orderKind),
             textOrNull(clipUtf8(shopMethod, 40)), textOrNull(documentOf(order).substr(0, 20)),
             number(order, "total") ? data::Value(*number(order, "total")) : data::Value{},
             textOrNull(missing), modified});
        int k = 0;
        for (const Line& line : resolved) {
            const Json& l = *line.json;
            std::string itemNr = std::to_string(++k);
            itemNr = std::string(itemNr.size() < 3 ? 3 - itemNr.size() : 0, '0') + itemNr;
            const auto quantity = number(l, "quantity");
            const auto price = number(l, "price");
            const auto total = number(l, "total");
            const std::string productId = text(l, "product_id");
            ctx_.db.execute(
                "INSERT INTO WSITEMPED (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, NRITEMPED,"
                " CDITPEDEXTERNO, CDPRODUTO, CDPRODEXTERNO, IDSITITEMPED, DSITEMSITE, QTITEMPED,"
                " VRUNITITEM, VRTOTALITEM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ws.number, ws.branch, nr, itemNr, textOrNull(text(l, "id")),
                 textOrNull(line.product), textOrNull(productId == "0" ? "" : productId), status,
                 textOrNull(clipUtf8(text(l, "name"), 200)),
                 quantity ? data::Value(*quantity) : data::Value{},
                 price ? data::Value(*price) : data::Value{},
                 total ? data::Value(*total) : data::Value{}});
        }
        tx.commit();
        return true;
    }

  private:
    StepContext& ctx_;
};

}  // namespace

bool pullOrders(StepContext& ctx, const std::string& since) {
    if (ctx.ws.branch.empty()) {
        ctx.log.error("web-service " + ctx.ws.number,
                      "sem filial padrão: os pedidos do site não podem ser recebidos");
        return false;
    }
    OrderStore store(ctx);
    QueryParams base = {{"per_page", std::to_string(kPageSize)},
                        {"orderby", "id"},
                        {"order", "asc"}};
    if (!since.empty()) {
        base.emplace_back("modified_after", since);
        base.emplace_back("dates_are_gmt", "true");
    }
    PageGuard guard(ctx.maxPages);
    for (long long page = 1;; ++page) {
        QueryParams params = base;
        params.emplace_back("page", std::to_string(page));
        ShopReply reply;
        try {
            reply = ctx.shop.get("orders", params);
        } catch (const ShopError& e) {
            if (e.fatal()) throw;
            ctx.log.error("pedidos, página " + std::to_string(page), e.what());
            return false;
        }
        if (!reply.body.is_array()) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "a loja não devolveu uma lista de pedidos");
            return false;
        }
        ctx.progress << ctx.ws.number << ": pedidos, página " << page;
        if (reply.totalPages >= 0) ctx.progress << " de " << reply.totalPages;
        ctx.progress << " (" << reply.body.size() << ")\n";
        // More than was asked for is the shop's fault, and each would cost a
        // transaction: the page is refused whole.
        if (reply.body.size() > static_cast<std::size_t>(kPageSize)) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "a loja devolveu " + std::to_string(reply.body.size()) +
                              " pedidos numa página pedida com no máximo " + std::to_string(kPageSize));
            return false;
        }
        const PageGuard::Verdict verdict = guard.check(reply.body);
        if (verdict == PageGuard::Verdict::End) return true;
        if (verdict == PageGuard::Verdict::Repeated) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "a loja repetiu pedidos de uma página anterior; a leitura parou aqui");
            return false;
        }
        bool complete = true;
        for (const auto& dropped : reply.dropped) {
            complete = false;
            ctx.log.error("pedido do site " + dropped.id, "não gravado: " + dropped.why);
        }
        for (const Json& order : reply.body) {
            if (order.is_null()) continue;  // left out above
            try {
                if (store.store(order)) ++ctx.log.counts().ordersPulled;
            } catch (const std::exception& e) {
                complete = false;
                ctx.log.error("pedido do site " + text(order, "id"), e.what());
            }
        }
        ctx.lock.renew();
        if (!complete) return false;
        const bool more = reply.totalPages >= 0 ? page < reply.totalPages
                                                : reply.body.size() == static_cast<std::size_t>(kPageSize);
        if (!more) return true;
        if (!guard.mayAskAfter(page)) {
            ctx.log.error("pedidos, página " + std::to_string(page),
                          "limite de " + std::to_string(guard.maxPages()) +
                              " páginas por execução atingido (--max-pages); os pedidos além dele não foram lidos");
            return false;
        }
    }
}

}  // namespace pedweb::sync
