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

// One order as it arrives, with what the store compares it by.
struct Arrival {
    ShopOrder order;
    std::string shopLetter;  // the shop's status as the host's letter
    std::string digest;      // of its content (items, addresses, charges)
    data::Value modified;    // the shop's change stamp, in UTC; null when not given
};

Arrival arrive(const Json& json, const OrderSettings& settings) {
    Arrival a{readShopOrder(json), {}, {}, {}};
    a.shopLetter = std::string(1, settings.statuses.letterOf(a.order.status));
    a.digest = a.order.contentDigest();
    // The shop's change stamp is kept as the shop gives it, in UTC.
    if (a.order.modified) a.modified = data::Value(TimeZone::utc().local(*a.order.modified));
    return a;
}

// The order as it was stored the last time it arrived.
struct StoredOrder {
    std::string branch, nr;
    std::string status;      // the host's (IDSITPEDIDO)
    std::string digest;      // of the content stored; "" for an order stored before digests
    std::string shopLetter;  // the shop's status when it last arrived, as a letter
    std::string shopStatus;  // and as the shop names it
    std::optional<data::DateTime> seen;  // its change stamp then
};

std::optional<StoredOrder> findStored(sql::SqlConnection& db, const WebServiceRecord& ws,
                                      const std::string& siteId) {
    auto row = db.prepare(
        "SELECT CDFILIAL, NRPEDIDO, IDSITPEDIDO, DTALTSITE, DSHASHSITE, IDSITSITE, DSSITSITE"
        "  FROM WSPEDIDO WHERE NRSEQWEBSERVICE = ? AND CDPEDEXTERNO = ?");
    row->bindAll({ws.number, siteId});
    if (!row->step()) return std::nullopt;
    return StoredOrder{textAt(*row, 0), textAt(*row, 1), textAt(*row, 2), textAt(*row, 4),
                       textAt(*row, 5), textAt(*row, 6), dateAt(*row, 3)};
}

// Older than the version stored (a late delivery): the stored one stands.
bool older(const Arrival& a, const StoredOrder& stored) {
    return stored.seen && a.order.modified &&
           TimeZone::utc().instantOf(*stored.seen) > *a.order.modified;
}

// Nothing new since it was stored: the same stamp (or none given), the
// same status and the same content.
bool unchanged(const Arrival& a, const StoredOrder& stored) {
    const bool sameStamp =
        (stored.seen && a.modified == data::Value(*stored.seen)) || data::isNull(a.modified);
    return sameStamp && stored.shopStatus == a.order.status && stored.digest == a.digest;
}

// Applies what changed on the shop to a stored order, as far as the host
// lets it. Returns the change it did not apply ("" when none).
std::string applyChange(OrderRows& rows, Matcher& match, const Arrival& a,
                        const StoredOrder& stored) {
    const ShopOrder& o = a.order;
    const bool takenOver = stored.status == "I" || stored.status == "F";
    // Cancelled in the ERP while the shop has not been told yet: the
    // cancellation stands, and goes to the shop on the next run.
    const bool cancelledHere =
        stored.status == "C" && !stored.shopLetter.empty() && stored.shopLetter != "C";
    const bool changed = !stored.digest.empty() && stored.digest != a.digest;
    std::string problem;
    if (takenOver && a.shopLetter != "C") {
        if (changed)
            problem = "pedido alterado na loja depois de assumido pelo ERP (situação " +
                      stored.status + "); a alteração não foi aplicada";
        else if (stored.digest.empty())
            rows.writeMoney(o, a.digest);
        rows.writeStatus(stored.status, a.shopLetter, o, a.modified);
    } else if (takenOver || cancelledHere) {
        // Only a cancellation reaches an order the host took over.
        rows.writeStatus("C", a.shopLetter, o, a.modified);
    } else {
        if (stored.digest != a.digest) {
            std::vector<std::string> products;
            for (const OrderLine& line : o.lines) products.push_back(match.product(line));
            rows.writeDetails(o, a.shopLetter, products);
            rows.writeMoney(o, a.digest);
        }
        rows.writeStatus(a.shopLetter, a.shopLetter, o, a.modified);
    }
    return problem;
}

// When the order was placed, in the ERP's zone; the shop's text as it is
// when it gives no zone; null when it gives nothing readable.
data::Value placedAt(const ShopOrder& o, const TimeZone& zone) {
    if (o.created) return data::Value(zone.local(*o.created));
    if (const auto text = data::DateTime::fromIso(o.createdText)) return data::Value(*text);
    return data::Value{};
}

// A new order's masters as the host knows them ("" where none matched) and
// the letters of those it is waiting for (IDPENDENCIA: C client, M mode, P
// product).
struct Matches {
    std::string client, mode;
    std::vector<std::string> products;
    std::string missing;
};

Matches matchMasters(Matcher& match, const ShopOrder& o) {
    Matches m{match.client(o), match.mode(o.paymentMethod), {}, {}};
    for (const OrderLine& line : o.lines) m.products.push_back(match.product(line));
    if (m.client.empty()) m.missing += "C";
    if (m.mode.empty()) m.missing += "M";
    if (std::find(m.products.begin(), m.products.end(), std::string()) != m.products.end())
        m.missing += "P";
    return m;
}

// The new order's own row, numbered `nr` in the web service's branch, with
// the web service's defaults where the order brings none.
void insertOrder(sql::SqlConnection& db, const WebServiceRecord& ws, const TimeZone& zone,
                 const Arrival& a, const Matches& m, const std::string& nr) {
    const ShopOrder& o = a.order;
    db.execute(
        "INSERT INTO WSPEDIDO (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, CDPEDEXTERNO, DTPEDIDO,"
        " CDCLIENTE, CDCLIEEXTERNO, IDSITPEDIDO, DTRECEBIDO, CDVENDEDOR, CDTIPOOPERWEB,"
        " CDPRECOBASE, CDOPERADOR, CDMODPGTO, IDTIPOPEDIDOWEB, CDMODEXTERNO, NRINSJURSITE,"
        " IDPENDENCIA, DTALTSITE, IDSITSITE, DSSITSITE)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ws.number,
         ws.branch,
         nr,
         o.siteId,
         placedAt(o, zone),
         textOrNull(m.client),
         textOrNull(o.customerId),
         a.shopLetter,
         zone.local(std::time(nullptr)),
         textOrNull(ws.salesman),
         textOrNull(ws.operationType),
         textOrNull(ws.priceTable),
         textOrNull(ws.operatorCode),
         textOrNull(m.mode.empty() ? ws.paymentMode : m.mode),
         textOrNull(ws.orderKind),
         textOrNull(o.paymentMethod),
         textOrNull(o.document),
         textOrNull(m.missing),
         a.modified,
         a.shopLetter,
         textOrNull(o.status)});
}

}  // namespace

OrderStore::Result OrderStore::store(const Json& json) {
    const Arrival arrival = arrive(json, settings_);
    const ShopOrder& o = arrival.order;
    Result result;
    result.modified = o.modified;
    Matcher match(db_, ws_);
    sql::SqlTransaction tx(db_);
    db_.lockUntilTransactionEnds(orderLockOf(ws_.number));
    if (const auto stored = findStored(db_, ws_, o.siteId)) {
        if (older(arrival, *stored)) {
            result.outcome = Outcome::Older;
            return result;
        }
        if (unchanged(arrival, *stored)) return result;
        OrderRows rows(db_, ws_, stored->branch, stored->nr);
        result.problem = applyChange(rows, match, arrival, *stored);
        tx.commit();
        result.outcome = Outcome::Updated;
        return result;
    }
    if (settings_.start && o.created && *o.created < *settings_.start) {
        result.outcome = Outcome::BeforeStart;
        return result;
    }
    const Matches masters = matchMasters(match, o);
    const std::string nr = match.nextNumber();
    insertOrder(db_, ws_, zone_, arrival, masters, nr);
    OrderRows rows(db_, ws_, ws_.branch, nr);
    rows.writeDetails(o, arrival.shopLetter, masters.products);
    rows.writeMoney(o, arrival.digest);
    if (masters.client.empty()) match.keepNewBuyer(o);
    tx.commit();
    result.outcome = Outcome::Created;
    return result;
}

}  // namespace pedweb::sync
