// Automatic registration: attaches a selection of clients, products and
// payment modes to a web service in one transaction, skipping what is
// attached already.
#include <algorithm>

#include "../MethodError.h"
#include "../PacketQuery.h"
#include "Methods.h"
#include "Selection.h"

namespace pedweb::server::methods {
namespace {

bool exists(MethodContext& ctx, const std::string& sql, const std::vector<data::Value>& params) {
    return !data::isNull(ctx.db.scalar(sql, params));
}

[[noreturn]] void refuse(const std::string& what) {
    throw MethodError::constraint(what + "; nenhum cadastro foi feito.");
}

std::int64_t attachClients(MethodContext& ctx, const std::string& ws, const Selection& s) {
    const std::string insert =
        "INSERT INTO WSCLIENTE (NRSEQWEBSERVICE, CDCLIENTE, DSEMAILCLIE, IDATUALIZADO, "
        "DTULTALTCLIE)"
        " SELECT ?, C.CDCLIENTE, E.DSEMAILCLIE, 'N', ?"
        "   FROM CLIENTE C"
        "   LEFT JOIN ENDECLIE E ON E.CDCLIENTE = C.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
        "  WHERE NOT EXISTS (SELECT 1 FROM WSCLIENTE W"
        "                     WHERE W.NRSEQWEBSERVICE = ? AND W.CDCLIENTE = C.CDCLIENTE)";
    if (s.kind == Selection::Kind::All)
        return ctx.db.execute(insert + " AND C.IDCLIEATIV = 'S'", {ws, ctx.now, ws});
    std::int64_t added = 0;
    for (const auto& code : s.codes) {
        if (!exists(ctx, "SELECT 1 FROM CLIENTE WHERE CDCLIENTE = ?", {code}))
            refuse("O cliente " + code + " não está cadastrado");
        added += ctx.db.execute(insert + " AND C.CDCLIENTE = ?", {ws, ctx.now, ws, code});
    }
    return added;
}

std::int64_t attachProducts(MethodContext& ctx, const std::string& ws, const std::string& price,
                            const Selection& s, const std::string& first, const std::string& last) {
    const std::string insert =
        "INSERT INTO WSPRODUTO (NRSEQWEBSERVICE, CDPRODUTO, DSRESUMO, IDATUALIZADO, DTULTALTPROD)"
        " SELECT ?, P.CDPRODUTO, P.DSOBSNUTR, 'N', ?"
        "   FROM ITEPRECOBASE I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
        "  WHERE I.CDPRECOBASE = ?"
        "    AND NOT EXISTS (SELECT 1 FROM WSPRODUTO W"
        "                     WHERE W.NRSEQWEBSERVICE = ? AND W.CDPRODUTO = P.CDPRODUTO)";
    switch (s.kind) {
        case Selection::Kind::All:
            return ctx.db.execute(insert, {ws, ctx.now, price, ws});
        case Selection::Kind::Range: {
            // Codes compare as plain text, character by character.
            const std::string code = ctx.db.byCharacterCode("P.CDARVPROD");
            return ctx.db.execute(insert + " AND " + code + " >= ? AND " + code + " <= ?",
                                  {ws, ctx.now, price, ws, first, last});
        }
        default:
            break;
    }
    std::int64_t added = 0;
    for (const auto& code : s.codes) {
        if (!exists(ctx, "SELECT 1 FROM ITEPRECOBASE WHERE CDPRECOBASE = ? AND CDPRODUTO = ?",
                    {price, code}))
            refuse("O produto " + code + " não está na tabela de preço " + price);
        added += ctx.db.execute(insert + " AND P.CDPRODUTO = ?", {ws, ctx.now, price, ws, code});
    }
    return added;
}

std::int64_t attachModes(MethodContext& ctx, const std::string& ws, const Selection& s) {
    const std::string insert =
        "INSERT INTO WSMODPGTO (NRSEQWEBSERVICE, CDMODPGTO, DTULTALT)"
        " SELECT ?, M.CDMODPGTO, ? FROM MODPGTO M"
        "  WHERE NOT EXISTS (SELECT 1 FROM WSMODPGTO W"
        "                     WHERE W.NRSEQWEBSERVICE = ? AND W.CDMODPGTO = M.CDMODPGTO)";
    if (s.kind == Selection::Kind::All) return ctx.db.execute(insert, {ws, ctx.now, ws});
    std::int64_t added = 0;
    for (const auto& code : s.codes) {
        if (!exists(ctx, "SELECT 1 FROM MODPGTO WHERE CDMODPGTO = ?", {code}))
            refuse("A modalidade de pagamento " + code + " não está cadastrada");
        added += ctx.db.execute(insert + " AND M.CDMODPGTO = ?", {ws, ctx.now, ws, code});
    }
    return added;
}

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

RpcResult setCadAuto(MethodContext& ctx, const Params& p) {
    const std::string ws = textArg(p, 0), price = textArg(p, 1);
    const Selection clients = parseSelection(textArg(p, 2), false, "clientes");
    const Selection products = parseSelection(textArg(p, 3), true, "produtos");
    const Selection modes = parseSelection(textArg(p, 4), false, "modalidades de pagamento");
    const std::string first = textArg(p, 5), last = textArg(p, 6);

    if (blank(ws)) throw MethodError::invalidParams("Web Service deve ser informado.");
    if (products.kind != Selection::Kind::None && blank(price))
        throw MethodError::invalidParams("Tabela de preço deve ser informada.");
    if (products.kind == Selection::Kind::Range && (blank(first) || blank(last)))
        throw MethodError::invalidParams(
            "Os produtos inicial e final do intervalo devem ser informados.");

    sql::SqlTransaction tx(ctx.db);
    if (!exists(ctx, "SELECT 1 FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = ?", {ws}))
        refuse("O web-service " + ws + " não está cadastrado");
    if (products.kind != Selection::Kind::None &&
        !exists(ctx, "SELECT 1 FROM PRECOBASE WHERE CDPRECOBASE = ?", {price}))
        refuse("A tabela de preço " + price + " não está cadastrada");

    std::int64_t added = 0;
    if (clients.kind != Selection::Kind::None) added += attachClients(ctx, ws, clients);
    if (products.kind != Selection::Kind::None)
        added += attachProducts(ctx, ws, price, products, first, last);
    if (modes.kind != Selection::Kind::None) added += attachModes(ctx, ws, modes);
    tx.commit();
    return appliedResult(added);
}

}  // namespace pedweb::server::methods
