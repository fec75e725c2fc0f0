#include "OrderStore.h"

#include <algorithm>
#include <cctype>

#include "Digest.h"
#include "ShopOrder.h"
#include "StoreRows.h"

namespace pedweb::sync {
namespace {

data::Value numberOrNull(const std::optional<double>& v) { return v ? data::Value(*v) : data::Value{}; }

std::string padded(int n, std::size_t width) {
    std::string s = std::to_string(n);
    return std::string(s.size() < width ? width - s.size() : 0, '0') + s;
}

// The lock that stores one web service's orders one at a time: PostgreSQL
// takes it by number (a SQLite write transaction excludes every other
// writer already). FNV-1a of the web service's number, apart from the
// other locks of the store by its high bits.
std::int64_t orderLockOf(const std::string& webService) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : webService) hash = (hash ^ c) * 16777619u;
    return static_cast<std::int64_t>(0x7065644f52000000LL | hash);  // "pedOR"
}

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The rows of one stored order the store writes and rewrites.
class OrderRows {
  public:
    OrderRows(sql::SqlConnection& db, const WebServiceRecord& ws, std::string branch, std::string nr)
        : db_(db), ws_(ws), branch_(std::move(branch)), nr_(std::move(nr)) {}

    void writeDetails(const ShopOrder& o, const std::string& letter, const std::vector<std::string>& products) {
        db_.execute("DELETE FROM WSITEMPED WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
                    {ws_.number, branch_, nr_});
        db_.execute("DELETE FROM WSPEDENDERECO WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
                    {ws_.number, branch_, nr_});
        db_.execute("DELETE FROM WSPEDENCARGO WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
                    {ws_.number, branch_, nr_});
        auto item = db_.prepare(
            "INSERT INTO WSITEMPED (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, NRITEMPED,"
            " CDITPEDEXTERNO, CDPRODUTO, CDPRODEXTERNO, IDSITITEMPED, DSITEMSITE, QTITEMPED,"
            " VRUNITITEM, VRTOTALITEM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (std::size_t k = 0; k < o.lines.size(); ++k) {
            const OrderLine& l = o.lines[k];
            item->reset();
            item->bindAll({ws_.number, branch_, nr_, padded(static_cast<int>(k + 1), 3), textOrNull(l.siteId),
                           textOrNull(products[k]), textOrNull(l.productId), letter, textOrNull(l.name),
                           numberOrNull(l.quantity), numberOrNull(l.price), numberOrNull(l.total)});
            item->step();
        }
        item.reset();
        int n = 0;
        for (const OrderCharge& c : o.charges)
            db_.execute(
                "INSERT INTO WSPEDENCARGO (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, NRENCARGO, IDTPENCARGO,"
                " CDENCEXTERNO, CDMETODO, DSENCARGO, VRENCARGO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ws_.number, branch_, nr_, padded(++n, 3), std::string(1, c.kind), textOrNull(c.siteId),
                 textOrNull(c.method), textOrNull(c.title), c.amount});
        for (const auto& [kind, a] : {std::pair<const char*, const OrderAddress*>{"C", &o.billing},
                                      {"E", &o.shipping}}) {
            if (a->empty()) continue;
            db_.execute(
                "INSERT INTO WSPEDENDERECO (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, IDTPENDERECO, NMPESSOA,"
                " NMSOBRENOME, NMEMPRESA, DSEMAIL, NRTELEFONE, DSLOGRADOURO, NRENDERECO, DSCOMPLEMENTO,"
                " NMBAIRRO, NMCIDADE, SGESTADO, NRCEP, SGPAIS)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ws_.number, branch_, nr_, kind, textOrNull(a->firstName), textOrNull(a->lastName),
                 textOrNull(a->company), textOrNull(a->email), textOrNull(a->phone), textOrNull(a->street),
                 textOrNull(a->number), textOrNull(a->complement), textOrNull(a->neighbourhood),
                 textOrNull(a->city), textOrNull(a->state), textOrNull(a->postcode), textOrNull(a->country)});
        }
    }

    void writeMoney(const ShopOrder& o, const std::string& digest) {
        db_.execute(
            "UPDATE WSPEDIDO SET VRTOTALPED = ?, VRFRETE = ?, VRDESCONTO = ?, VRTAXAS = ?, VRIMPOSTO = ?,"
            " DSOBSCLIENTE = ?, DSHASHSITE = ? WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
            {numberOrNull(o.total), numberOrNull(o.shippingTotal), numberOrNull(o.discountTotal),
             o.feesTotal, numberOrNull(o.taxTotal), textOrNull(o.note), digest, ws_.number, branch_, nr_});
    }

    void writeStatus(const std::string& letter, const std::string& shopLetter, const ShopOrder& o,
                     const data::Value& modified) {
        db_.execute(
            "UPDATE WSPEDIDO SET IDSITPEDIDO = ?, IDSITSITE = ?, DSSITSITE = ?, DTALTSITE = ?"
            " WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
            {letter, shopLetter, textOrNull(o.status), modified, ws_.number, branch_, nr_});
        db_.execute(
            "UPDATE WSITEMPED SET IDSITITEMPED = ? WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ? AND NRPEDIDO = ?",
            {letter, ws_.number, branch_, nr_});
    }

  private:
    sql::SqlConnection& db_;
    const WebServiceRecord& ws_;
    std::string branch_, nr_;
};

}  // namespace

OrderStore::OrderStore(sql::SqlConnection& db, const WebServiceRecord& ws, OrderSettings settings,
                       TimeZone zone)
    : db_(db), ws_(ws), settings_(std::move(settings)), zone_(std::move(zone)) {}

OrderStore OrderStore::forWebService(sql::SqlConnection& db, const WebServiceRecord& ws, const TimeZone& zone) {
    return OrderStore(db, ws, loadOrderSettings(db, ws.number), zone);
}

namespace {

class Matcher {
  public:
    Matcher(sql::SqlConnection& db, const WebServiceRecord& ws) : db_(db), ws_(ws) {}

    // By CPF/CNPJ among active clients (preferring one attached to the web
    // service), then by the site's customer id, then by e-mail among the
    // clients attached to the web service.
    std::string client(const ShopOrder& o) {
        if (!o.document.empty()) {
            const data::Value code = db_.scalar(
                "SELECT MIN(C.CDCLIENTE) FROM CLIENTE C"
                "  LEFT JOIN WSCLIENTE W ON W.CDCLIENTE = C.CDCLIENTE AND W.NRSEQWEBSERVICE = ?"
                " WHERE C.NRINSJURCLIE = ? AND C.IDCLIEATIV = 'S'"
                "   AND (W.CDCLIENTE IS NOT NULL OR NOT EXISTS (SELECT 1 FROM CLIENTE D"
                "        JOIN WSCLIENTE X ON X.CDCLIENTE = D.CDCLIENTE AND X.NRSEQWEBSERVICE = ?"
                "        WHERE D.NRINSJURCLIE = C.NRINSJURCLIE AND D.IDCLIEATIV = 'S'))",
                {ws_.number, o.document, ws_.number});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        if (!o.customerId.empty()) {
            const data::Value code = db_.scalar(
                "SELECT MIN(CDCLIENTE) FROM WSCLIENTE WHERE NRSEQWEBSERVICE = ? AND CDCLIEEXTERNO = ?",
                {ws_.number, o.customerId});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        if (const std::string email = lowerAscii(o.billing.email); !email.empty()) {
            const data::Value code = db_.scalar(
                "SELECT MIN(W.CDCLIENTE) FROM WSCLIENTE W"
                "  JOIN CLIENTE C ON C.CDCLIENTE = W.CDCLIENTE AND C.IDCLIEATIV = 'S'"
                "  LEFT JOIN ENDECLIE E ON E.CDCLIENTE = W.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
                " WHERE W.NRSEQWEBSERVICE = ? AND LOWER(COALESCE(W.DSEMAILCLIE, E.DSEMAILCLIE)) = ?",
                {ws_.number, email});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        return "";
    }

    std::string mode(const std::string& shopMethod) {
        if (shopMethod.empty()) return "";
        const data::Value code = db_.scalar(
            "SELECT MIN(CDMODPGTO) FROM WSMODPGTO WHERE NRSEQWEBSERVICE = ? AND CDMODEXTERNO = ?",
            {ws_.number, shopMethod});
        return data::isNull(code) ? "" : data::valueToString(code);
    }

    std::string product(const OrderLine& line) {
        if (!line.productId.empty()) {
            const data::Value code = db_.scalar(
                "SELECT MIN(CDPRODUTO) FROM WSPRODUTO WHERE NRSEQWEBSERVICE = ? AND CDPRODEXTERNO = ?",
                {ws_.number, line.productId});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        if (!line.sku.empty()) {
            const data::Value code =
                db_.scalar("SELECT MIN(CDPRODUTO) FROM PRODUTO WHERE CDARVPROD = ?", {line.sku});
            if (!data::isNull(code)) return data::valueToString(code);
        }
        return "";
    }

    std::string nextNumber() {
        const data::Value last = db_.scalar(
            "SELECT MAX(NRPEDIDO) FROM WSPEDIDO WHERE NRSEQWEBSERVICE = ? AND CDFILIAL = ?",
            {ws_.number, ws_.branch});
        long long n = 0;
        if (!data::isNull(last)) {
            try {
                n = std::stoll(data::valueToString(last));
            } catch (const std::exception&) {
                n = static_cast<long long>(std::get<double>(db_.scalar(
                    "SELECT COUNT(*) FROM WSPEDIDO WHERE NRSEQWEBSERVICE = ?", {ws_.number})));
            }
        }
        return padded(static_cast<int>(n + 1), 10);
    }

    // A buyer the store has no client for goes into the web service's
    // auxiliary client table, under the site's customer id, else the
    // CPF/CNPJ, else the e-mail.
    void keepNewBuyer(const ShopOrder& o) {
        std::string code = !o.customerId.empty() ? o.customerId : o.document;
        if (code.empty() && !o.billing.email.empty())
            code = o.billing.email.size() <= 30 ? lowerAscii(o.billing.email)
                                                : sha256Hex(lowerAscii(o.billing.email)).substr(0, 30);
        if (code.empty()) return;
        const std::vector<data::Value> values = {textOrNull(o.billing.firstName), textOrNull(o.billing.lastName),
                                                 textOrNull(o.billing.email), data::DateTime::now(),
                                                 ws_.number, code};
        if (data::isNull(db_.scalar("SELECT CDCLIENTE FROM WSCLIEAUX WHERE NRSEQWEBSERVICE = ? AND CDCLIENTE = ?",
                                    {ws_.number, code})))
            db_.execute("INSERT INTO WSCLIEAUX (NMCLIENTE, NMSOBRENOME, DSEMAILCLIE, DTRECEBIDO,"
                        " NRSEQWEBSERVICE, CDCLIENTE) VALUES (?, ?, ?, ?, ?, ?)",
                        values);
        else
            db_.execute("UPDATE WSCLIEAUX SET NMCLIENTE = ?, NMSOBRENOME = ?, DSEMAILCLIE = ?, DTRECEBIDO = ?"
                        " WHERE NRSEQWEBSERVICE = ? AND CDCLIENTE = ?",
                        values);
    }

  private:
    sql::SqlConnection& db_;
    const WebServiceRecord& ws_;
};

}  // namespace

OrderStore::Result OrderStore::store(const Json& json) {
    const ShopOrder o = readShopOrder(json);
    Result result;
    result.modified = o.modified;
    const std::string shopLetter(1, settings_.statuses.letterOf(o.status));
    const std::string digest = o.contentDigest();
    // The shop's change stamp is kept as the shop gives it, in UTC.
    const data::Value modified =
        o.modified ? data::Value(TimeZone::utc().local(*o.modified)) : data::Value{};
    Matcher match(db_, ws_);
    sql::SqlTransaction tx(db_);
    db_.lockUntilTransactionEnds(orderLockOf(ws_.number));
    auto existing = db_.prepare(
        "SELECT CDFILIAL, NRPEDIDO, IDSITPEDIDO, DTALTSITE, DSHASHSITE, IDSITSITE, DSSITSITE FROM WSPEDIDO"
        " WHERE NRSEQWEBSERVICE = ? AND CDPEDEXTERNO = ?");
    existing->bindAll({ws_.number, o.siteId});
    if (existing->step()) {
        const std::string branch = textAt(*existing, 0), nr = textAt(*existing, 1);
        const std::string current = textAt(*existing, 2), storedDigest = textAt(*existing, 4);
        const std::string storedShopLetter = textAt(*existing, 5), storedStatus = textAt(*existing, 6);
        const auto seen = dateAt(*existing, 3);
        existing.reset();
        if (seen && o.modified && TimeZone::utc().instantOf(*seen) > *o.modified) {
            result.outcome = Outcome::Older;
            return result;
        }
        const bool sameStamp = (seen && modified == data::Value(*seen)) || data::isNull(modified);
        if (sameStamp && storedStatus == o.status && storedDigest == digest) return result;
        OrderRows rows(db_, ws_, branch, nr);
        const bool takenOver = current == "I" || current == "F";
        // Cancelled in the ERP while the shop has not been told yet: the
        // cancellation stands, and goes to the shop on the next run.
        const bool cancelledHere = current == "C" && !storedShopLetter.empty() && storedShopLetter != "C";
        const bool changed = !storedDigest.empty() && storedDigest != digest;
        if (takenOver && shopLetter != "C") {
            if (changed)
                result.problem = "pedido alterado na loja depois de assumido pelo ERP (situação " + current +
                                 "); a alteração não foi aplicada";
            else if (storedDigest.empty())
                rows.writeMoney(o, digest);
            rows.writeStatus(current, shopLetter, o, modified);
        } else if (takenOver || cancelledHere) {
            // Only a cancellation reaches an order the host took over.
            rows.writeStatus("C", shopLetter, o, modified);
        } else {
            if (storedDigest != digest) {
                std::vector<std::string> products;
                for (const OrderLine& line : o.lines) products.push_back(match.product(line));
                rows.writeDetails(o, shopLetter, products);
                rows.writeMoney(o, digest);
            }
            rows.writeStatus(shopLetter, shopLetter, o, modified);
        }
        tx.commit();
        result.outcome = Outcome::Updated;
        return result;
    }
    existing.reset();
    if (settings_.start && o.created && *o.created < *settings_.start) {
        result.outcome = Outcome::BeforeStart;
        return result;
    }
    const std::string client = match.client(o);
    const std::string mode = match.mode(o.paymentMethod);
    std::vector<std::string> products;
    for (const OrderLine& line : o.lines) products.push_back(match.product(line));
    std::string missing;
    if (client.empty()) missing += "C";
    if (mode.empty()) missing += "M";
    if (std::find(products.begin(), products.end(), std::string()) != products.end()) missing += "P";
    const std::string nr = match.nextNumber();
    const data::Value created =
        o.created ? data::Value(zone_.local(*o.created))
                  : (data::DateTime::fromIso(o.createdText) ? data::Value(*data::DateTime::fromIso(o.createdText))
                                                            : data::Value{});
    db_.execute(
        "INSERT INTO WSPEDIDO (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, CDPEDEXTERNO, DTPEDIDO,"
        " CDCLIENTE, CDCLIEEXTERNO, IDSITPEDIDO, DTRECEBIDO, CDVENDEDOR, CDTIPOOPERWEB,"
        " CDPRECOBASE, CDOPERADOR, CDMODPGTO, IDTIPOPEDIDOWEB, CDMODEXTERNO, NRINSJURSITE,"
        " IDPENDENCIA, DTALTSITE, IDSITSITE, DSSITSITE)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ws_.number, ws_.branch, nr, o.siteId, created, textOrNull(client), textOrNull(o.customerId),
         shopLetter, zone_.local(std::time(nullptr)), textOrNull(ws_.salesman), textOrNull(ws_.operationType),
         textOrNull(ws_.priceTable), textOrNull(ws_.operatorCode),
         textOrNull(mode.empty() ? ws_.paymentMode : mode), textOrNull(ws_.orderKind),
         textOrNull(o.paymentMethod), textOrNull(o.document), textOrNull(missing), modified, shopLetter,
         textOrNull(o.status)});
    OrderRows rows(db_, ws_, ws_.branch, nr);
    rows.writeDetails(o, shopLetter, products);
    rows.writeMoney(o, digest);
    if (client.empty()) match.keepNewBuyer(o);
    tx.commit();
    result.outcome = Outcome::Created;
    return result;
}

}  // namespace pedweb::sync
