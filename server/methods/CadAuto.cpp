// Automatic registration: attaches a selection of clients, products and
// payment modes to a web service in one transaction, skipping what is
// attached already, and says in its reply's counts what it attached and
// what it skipped and why.
#include <algorithm>
#include <stdexcept>

#include "../MethodError.h"
#include "../PacketQuery.h"
#include "protocol/Methods.h"
#include "Methods.h"
#include "Selection.h"

namespace pedweb::server::methods {
namespace {

// A null scalar stands for "no row". That reading holds because callers select the constant 1, so
// a row that is found can't give null by itself.
bool exists(MethodContext& ctx, const std::string& sql, const std::vector<data::Value>& params) {
    return !data::isNull(ctx.db.scalar(sql, params));
}

// Doesn't return, so callers need no else branch after it. The suffix tells the user that nothing
// was registered, which holds only while each call comes before SetCadAuto's commit.
[[noreturn]] void refuse(const std::string& what) {
    throw MethodError::constraint(what + "; nenhum cadastro foi feito.");
}

// A picked list as one JSON array of texts, bound as a single parameter: the
// statements read it as a table (POS, CODE), so a list of any length is one
// check and one insert instead of two statements per code.
data::Value codeArray(const Selection& s) {
    std::string json = "[";
    for (const auto& code : s.codes) {
        // The opening bracket is already there, so a length above 1 means a code was written
        // before this one. An empty list gives "[]", which the statements read as a table with no
        // rows.
        if (json.size() > 1) json += ',';
        json += '"';
        for (const char c : code) {
            // Where char is signed, the bytes of accented UTF-8 letters are negative and would
            // pass the test for control characters below. As unsigned they are 0x80 or more and
            // are copied unchanged.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (u < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                json += "\\u00";
                json += hex[u >> 4];
                json += hex[u & 15];
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

// The FROM source of the picked codes, in the order given, as table L.
std::string pickedCodes(const sql::SqlConnection& db) {
    // POS counts from 1 here and from 0 in SQLite's json_each, so it serves for ordering only.
    // Both forms hold exactly one placeholder, and the caller must bind the code array at the
    // place this source takes in its statement.
    if (db.dialect() == "postgresql")
        return "(SELECT J.CODE, J.POS FROM json_array_elements_text(CAST(? AS json))"
               " WITH ORDINALITY AS J(CODE, POS)) L";
    return "(SELECT value AS CODE, key AS POS FROM json_each(?)) L";
}

// The first picked code, in the order given, that `known` (a condition on
// L.CODE) does not find; refused with `what(code)`.
template <class What>
void requireKnown(MethodContext& ctx, const std::string& known, std::vector<data::Value> params,
                  const data::Value& codes, What what) {
    // The placeholder of the picked codes stands in FROM, ahead of those in `known`, so the array
    // must be bound first. For products the list becomes {codes, price}.
    params.insert(params.begin(), codes);
    // One query checks the whole list. If A, B and C are picked and B and C are unknown, the order
    // by POS with LIMIT 1 names B.
    const data::Value missing = ctx.db.scalar("SELECT L.CODE FROM " + pickedCodes(ctx.db) +
                                                  " WHERE NOT EXISTS (" + known +
                                                  ") ORDER BY L.POS LIMIT 1",
                                              params);
    // When each code is known there is no row, the scalar is null and holds no string, and the
    // caller goes on to its insert.
    if (const auto* code = std::get_if<std::string>(&missing)) refuse(what(*code));
}

// What the registration did, by the count names the protocol declares for
// SetCadAuto's reply.
class Outcome {
  public:
    // A name that the protocol does not declare is a programming error and throws before anything
    // is recorded. The ending of the name also has a meaning: counts ending in "Attached" are
    // summed into the reply's applied total, the others are only reported. With clientsAttached 3
    // and clientsPresent 2, the total grows by 3.
    void put(std::string_view name, std::int64_t count) {
        const auto declared = protocol::methods::SetCadAuto.counts;
        if (std::none_of(declared.begin(), declared.end(),
                         [&](const protocol::replies::Count& c) { return c.name == name; }))
            throw std::logic_error("SetCadAuto has no count " + std::string(name));
        counts_.emplace_back(std::string(name), count);
        if (name.ends_with("Attached")) applied_ += count;
    }
    // Callable only on an expiring object, because it moves the counts out and leaves the outcome
    // spent.
    RpcResult result() && {
        RpcResult r = appliedResult(applied_);
        r.counts = std::move(counts_);
        return r;
    }

  private:
    std::vector<std::pair<std::string, std::int64_t>> counts_;
    std::int64_t applied_ = 0;
};

std::int64_t countOf(MethodContext& ctx, const std::string& sql,
                     const std::vector<data::Value>& params) {
    // The count is read as a double, which is exact for whole numbers up to 2^53. A scalar of
    // another type would make std::get throw.
    return static_cast<std::int64_t>(std::get<double>(ctx.db.scalar("SELECT COUNT(*) " + sql, params)));
}

std::int64_t listed(const Selection& s) { return static_cast<std::int64_t>(s.codes.size()); }

// Attaches either all active clients or the picked ones. Both ways share one insert that skips
// clients already attached, so repeating a registration adds nothing for them.
void attachClients(MethodContext& ctx, const std::string& ws, const Selection& s, Outcome& out) {
    // `from` must supply CLIENTE as C. Its own placeholders come after the web service and the
    // time and before the second web service. The text ends inside WHERE, so a caller may append
    // further AND conditions. The left join keeps a client without a 'P' address, with a null
    // e-mail.
    const auto insert = [&](const std::string& from) {
        return "INSERT INTO WSCLIENTE (NRSEQWEBSERVICE, CDCLIENTE, DSEMAILCLIE, IDATUALIZADO, "
               "DTULTALTCLIE)"
               " SELECT ?, C.CDCLIENTE, E.DSEMAILCLIE, 'N', ?"
               "   FROM " + from +
               "   LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
               "  WHERE NOT EXISTS (SELECT 1 FROM WSCLIENTE W"
               "                     WHERE W.NRSEQWEBSERVICE = ? AND W.CDCLIENTE = C.CDCLIENTE)";
    };
    if (s.kind == Selection::Kind::All) {
        const std::int64_t attached =
            ctx.db.execute(insert("CLIENTE C") + " AND C.IDCLIEATIV = 'S'", {ws, ctx.now, ws});
        out.put("clientsAttached", attached);
        // The insert does not change CLIENTE, so counting afterwards is sound: 10 active clients
        // with 4 newly attached leave 6 that were there before.
        out.put("clientsPresent",
                countOf(ctx, "FROM CLIENTE WHERE IDCLIEATIV = 'S'", {}) - attached);
        // Only inactive clients not yet attached are counted; an inactive one that is attached
        // appears in none of the three counts. The IS NULL test is needed because NULL <> 'S' is
        // not true in SQL.
        out.put("clientsInactive",
                countOf(ctx,
                        "FROM CLIENTE C WHERE (C.IDCLIEATIV IS NULL OR C.IDCLIEATIV <> 'S')"
                        " AND NOT EXISTS (SELECT 1 FROM WSCLIENTE W"
                        "                  WHERE W.NRSEQWEBSERVICE = ? AND W.CDCLIENTE = C.CDCLIENTE)",
                        {ws}));
        return;
    }
    const data::Value codes = codeArray(s);
    // This must come before the insert, whose join would silently drop an unknown code and let it
    // be counted as present. Being active is not required here, so a picked inactive client is
    // attached.
    requireKnown(ctx, "SELECT 1 FROM CLIENTE C WHERE C.CDCLIENTE = L.CODE", {}, codes,
                 [](const std::string& code) {
                     return "O cliente " + code + " não está cadastrado";
                 });
    const std::int64_t attached = ctx.db.execute(
        insert(pickedCodes(ctx.db) + " JOIN CLIENTE C ON C.CDCLIENTE = L.CODE"),
        {ws, ctx.now, codes, ws});
    out.put("clientsAttached", attached);
    out.put("clientsPresent", listed(s) - attached);
}

void attachProducts(MethodContext& ctx, const std::string& ws, const std::string& price,
                    const Selection& s, const std::string& first, const std::string& last,
                    Outcome& out) {
    // `from` must supply the price table's items as I. Parameters run: web service, time, those of
    // `from`, price table, web service, then those of any condition appended.
    const auto insert = [&](const std::string& from) {
        return "INSERT INTO WSPRODUTO (NRSEQWEBSERVICE, CDPRODUTO, DSRESUMO, IDATUALIZADO, "
               "DTULTALTPROD)"
               " SELECT ?, P.CDPRODUTO, P.DSOBSNUTR, 'N', ?"
               "   FROM " + from +
               "   JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
               "  WHERE I.CDPRECOBASE = ?"
               "    AND NOT EXISTS (SELECT 1 FROM WSPRODUTO W"
               "                     WHERE W.NRSEQWEBSERVICE = ? AND W.CDPRODUTO = P.CDPRODUTO)";
    };
    // The products asked for (a condition on P, with its parameters) that
    // have a price in the table, and those that have none and are not
    // attached: the ones skipped for want of a price.
    const auto priced = [&](const std::string& asked, std::vector<data::Value> params) {
        // The price table's placeholder precedes those of `asked`. The vector is taken by value,
        // so the caller's list stays as it was.
        params.insert(params.begin(), price);
        return countOf(ctx,
                       "FROM ITEPRECOBASE I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
                       " WHERE I.CDPRECOBASE = ? AND " + asked,
                       params);
    };
    const auto unpriced = [&](const std::string& asked, std::vector<data::Value> params) {
        params.insert(params.begin(), {price, ws});
        return countOf(ctx,
                       "FROM PRODUTO P"
                       " WHERE NOT EXISTS (SELECT 1 FROM ITEPRECOBASE I"
                       "                    WHERE I.CDPRECOBASE = ? AND I.CDPRODUTO = P.CDPRODUTO)"
                       "   AND NOT EXISTS (SELECT 1 FROM WSPRODUTO W"
                       "                    WHERE W.NRSEQWEBSERVICE = ? AND W.CDPRODUTO = P.CDPRODUTO)"
                       "   AND " + asked,
                       params);
    };
    switch (s.kind) {
        case Selection::Kind::All: {
            const std::int64_t attached =
                ctx.db.execute(insert("ITEPRECOBASE I"), {ws, ctx.now, price, ws});
            out.put("productsAttached", attached);
            // "1 = 1" fills the place of the condition without narrowing it. With 50 priced
            // products and 20 newly attached, 30 were present.
            out.put("productsPresent", priced("1 = 1", {}) - attached);
            out.put("productsUnpriced", unpriced("1 = 1", {}));
            return;
        }
        case Selection::Kind::Range: {
            // Codes compare as plain text, character by character.
            const std::string code = ctx.db.byCharacterCode("P.CDARVPROD");
            // Both ends are included and the comparison is on CDARVPROD, not on CDPRODUTO. From
            // "10" to "12", "119" is inside but "120" is outside, because a longer text sorts
            // after its own beginning. A first code above the last matches nothing.
            const std::string inRange = code + " >= ? AND " + code + " <= ?";
            const std::int64_t attached = ctx.db.execute(insert("ITEPRECOBASE I") + " AND " + inRange,
                                                         {ws, ctx.now, price, ws, first, last});
            out.put("productsAttached", attached);
            out.put("productsPresent", priced(inRange, {first, last}) - attached);
            out.put("productsUnpriced", unpriced(inRange, {first, last}));
            return;
        }
        default:
            break;
    }
    const data::Value codes = codeArray(s);
    // A picked product without a price stops the registration, whereas All and Range skip it and
    // count it.
    requireKnown(ctx,
                 "SELECT 1 FROM ITEPRECOBASE I WHERE I.CDPRECOBASE = ? AND I.CDPRODUTO = L.CODE",
                 {price}, codes, [&](const std::string& code) {
                     return "O produto " + code + " não está na tabela de preço " + price;
                 });
    // The picked codes stand in FROM, so their array is bound before the price table.
    const std::int64_t attached = ctx.db.execute(
        insert(pickedCodes(ctx.db) + " JOIN ITEPRECOBASE I ON I.CDPRODUTO = L.CODE"),
        {ws, ctx.now, codes, price, ws});
    out.put("productsAttached", attached);
    out.put("productsPresent", listed(s) - attached);
    // Always zero on this path, since requireKnown has already refused a code without a price.
    out.put("productsUnpriced", 0);
}

// Works like attachClients, but payment modes have no active flag to test, so All takes the whole
// of MODPGTO and two counts describe the result.
void attachModes(MethodContext& ctx, const std::string& ws, const Selection& s, Outcome& out) {
    const auto insert = [&](const std::string& from) {
        return "INSERT INTO WSMODPGTO (NRSEQWEBSERVICE, CDMODPGTO, DTULTALT)"
               " SELECT ?, M.CDMODPGTO, ? FROM " + from +
               "  WHERE NOT EXISTS (SELECT 1 FROM WSMODPGTO W"
               "                     WHERE W.NRSEQWEBSERVICE = ? AND W.CDMODPGTO = M.CDMODPGTO)";
    };
    if (s.kind == Selection::Kind::All) {
        const std::int64_t attached = ctx.db.execute(insert("MODPGTO M"), {ws, ctx.now, ws});
        out.put("paymentModesAttached", attached);
        out.put("paymentModesPresent", countOf(ctx, "FROM MODPGTO", {}) - attached);
        return;
    }
    const data::Value codes = codeArray(s);
    requireKnown(ctx, "SELECT 1 FROM MODPGTO M WHERE M.CDMODPGTO = L.CODE", {}, codes,
                 [](const std::string& code) {
                     return "A modalidade de pagamento " + code + " não está cadastrada";
                 });
    const std::int64_t attached = ctx.db.execute(
        insert(pickedCodes(ctx.db) + " JOIN MODPGTO M ON M.CDMODPGTO = L.CODE"),
        {ws, ctx.now, codes, ws});
    out.put("paymentModesAttached", attached);
    out.put("paymentModesPresent", listed(s) - attached);
}

// An empty text is blank too, because all_of is true over no characters. Only spaces count: a tab
// makes the text not blank.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

// Arguments are checked before the transaction opens. The web service and price table are then
// looked up, and each selection made is attached in turn.
RpcResult SetCadAuto(MethodContext& ctx, const Args& args) {
    const std::string ws = args.text("webService"), price = args.text("priceTable");
    const Selection clients = parseSelection(args.text("clients"), false, "clientes");
    const Selection products = parseSelection(args.text("products"), true, "produtos");
    const Selection modes = parseSelection(args.text("paymentModes"), false, "modalidades de pagamento");
    const std::string first = args.text("firstProduct"), last = args.text("lastProduct");

    if (blank(ws)) throw MethodError::invalidParams("Web Service deve ser informado.");
    // The price table matters only to products, so clients or payment modes can be registered
    // without one.
    if (products.kind != Selection::Kind::None && blank(price))
        throw MethodError::invalidParams("Tabela de preço deve ser informada.");
    if (products.kind == Selection::Kind::Range && (blank(first) || blank(last)))
        throw MethodError::invalidParams(
            "Os produtos inicial e final do intervalo devem ser informados.");

    // One transaction spans all three attachments, so an unknown payment mode found last leaves
    // commit unreached even though clients and products were already inserted.
    sql::SqlTransaction tx(ctx.db);
    if (!exists(ctx, "SELECT 1 FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = ?", {ws}))
        refuse("O web-service " + ws + " não está cadastrado");
    if (products.kind != Selection::Kind::None &&
        !exists(ctx, "SELECT 1 FROM PRECOBASE WHERE CDPRECOBASE = ?", {price}))
        refuse("A tabela de preço " + price + " não está cadastrada");

    // A selection of kind None puts nothing here, so its counts are absent from the reply, not
    // zero.
    Outcome outcome;
    if (clients.kind != Selection::Kind::None) attachClients(ctx, ws, clients, outcome);
    if (products.kind != Selection::Kind::None)
        attachProducts(ctx, ws, price, products, first, last, outcome);
    if (modes.kind != Selection::Kind::None) attachModes(ctx, ws, modes, outcome);
    tx.commit();
    return std::move(outcome).result();
}

}  // namespace pedweb::server::methods
