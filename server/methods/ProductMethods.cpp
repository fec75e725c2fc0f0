// Products published through a web service (WSPRODUTO), their photos
// (WSFOTO), the web site's auxiliary products and the price-table products.
#include <charconv>

#include "../PacketQuery.h"
#include "Methods.h"
#include "protocol/Replies.h"

namespace pedweb::server::methods {
namespace {

// Describes how SetProdWeb writes a published product. Of the columns GetProdPedWeb returns, only
// the two keys, the external code and the two descriptions are mapped; names, unit and prices
// belong to PRODUTO and ITEPRECOBASE and are not written through this map. IDATUALIZADO is not
// taken from the delta's columns but paired with the fixed value "N".
const TableMap& productTable() {
    const ReplyColumns reply(protocol::replies::kWebServiceProducts);
    static const TableMap map{
        "WSPRODUTO",
        {reply("NRSEQWEBSERVICE", ColumnRole::Key), reply("CDPRODUTO", ColumnRole::Key),
         reply("CDPRODEXTERNO"), reply("DSDESCRICAO"), reply("DSRESUMO")},
        {"DTULTALTPROD"},
        {{"IDATUALIZADO", "N"}},
        [](const std::vector<std::string>& key) {
            // key[0] is the web service and key[1] the product, as the Key columns are listed
            // above; the text reads as the end of a message, such as "do produto 000123 no
            // web-service 1".
            return "do produto " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

// Describes how SetFotoWeb writes a photo. A photo needs three keys, because NRSEQPROD numbers the
// photos within one product of one web service; GetSeqFoto searches for the highest number under
// the same two outer keys.
const TableMap& photoTable() {
    const ReplyColumns reply(protocol::replies::kProductPhotos);
    static const TableMap map{
        "WSFOTO",
        {reply("NRSEQWEBSERVICE", ColumnRole::Key), reply("CDPRODUTO", ColumnRole::Key),
         reply("NRSEQPROD", ColumnRole::Key), reply("DSLINKFOTO"), reply("IDFOTOPRINC")},
        {"DTULTALT"},
        {},
        [](const std::vector<std::string>& key) {
            // The indexes follow the Key columns: 0 web service, 1 product, 2 photo. The text
            // names them from the innermost outwards, as in "da foto 3 do produto 000123 no
            // web-service 1".
            return "da foto " + key[2] + " do produto " + key[1] + " no web-service " + key[0];
        }};
    return map;
}

// The price and promotion columns, the same for the web service's products
// and for the price table's products.
std::vector<SelectedColumn> withPrices(std::vector<SelectedColumn> columns) {
    // The first element spells out its type so that the element type of the braced list can be
    // deduced; the others then need only braces. Elements of such a list are const, so each is
    // copied into `price`, and that copy is what gets moved. Every expression uses the alias I, so
    // a query built with withPrices must give ITEPRECOBASE that alias.
    for (SelectedColumn price : {SelectedColumn{"VRITEPREBASE", "I.VRITEPREBASE"},
                                 {"DTINIVALIPB", "I.DTINIVALIPB"},
                                 {"DTFIMVALIPB", "I.DTFIMVALIPB"},
                                 {"VRTOTALPROMO", "I.VRTOTALPROMO"},
                                 {"DTINIPROMO", "I.DTINIPROMO"},
                                 {"DTFINPROMO", "I.DTFINPROMO"}})
        columns.push_back(std::move(price));
    return columns;
}

}  // namespace

RpcResult GetProdAux(MethodContext& ctx, const Args& args) {
    // siteRegisteredRows looks up RODAPE and the hook column DTRECEBIDO by these names, so both
    // must stay. It reads one table without an alias, hence the bare column names.
    static const PacketSelect select(protocol::replies::kSiteProducts,
                                     {{"RODAPE", "NULL"},
                                      {"NRORG", "NRORG"},
                                      {"NRSEQWEBSERVICE", "NRSEQWEBSERVICE"},
                                      {"CDPRODUTO", "CDPRODUTO"},
                                      {"NMPRODUTO", "NMPRODUTO"}},
                                     {{"DTRECEBIDO", "DTRECEBIDO"}});
    // Rows are sorted by name, with the code deciding between products of the same name. The last
    // argument opens the footer: "Produto cadastrado no site".
    return siteRegisteredRows(ctx, args, select, "WSPRODAUX", "NMPRODUTO, CDPRODUTO", "Produto");
}

RpcResult GetProdPedWeb(MethodContext& ctx, const Args& args) {
    // Both dates are ordinary reply columns here, so the client receives them besides the footer
    // made from them. That is why they are looked up with column() below and not with
    // hookColumn().
    static const PacketSelect select(protocol::replies::kWebServiceProducts,
                                     withPrices({{"NRSEQWEBSERVICE", "W.NRSEQWEBSERVICE"},
                                                 {"CDPRODUTO", "W.CDPRODUTO"},
                                                 {"CDARVPROD", "P.CDARVPROD"},
                                                 {"NMPRODUTO", "P.NMPRODUTO"},
                                                 {"SGUNIDADE", "P.SGUNIDADE"},
                                                 {"RODAPE", "NULL"},
                                                 {"DSDESCRICAO", "W.DSDESCRICAO"},
                                                 {"DSRESUMO", "W.DSRESUMO"},
                                                 {"CDPRODEXTERNO", "W.CDPRODEXTERNO"},
                                                 {"IDATUALIZADO", "W.IDATUALIZADO"},
                                                 {"DTULTATUPROD", "W.DTULTATUPROD"},
                                                 {"DTULTALTPROD", "W.DTULTALTPROD"}}));
    const auto footer = select.column("RODAPE");
    const auto changed = select.column("DTULTALTPROD");
    const auto synced = select.column("DTULTATUPROD");
    // The price table's placeholder is in the JOIN, ahead of the web service's in the WHERE
    // clause, so its value must come first although it looks like the lesser condition. Swapping
    // the two would search for the web service's number among the price tables.
    const auto filter = codeFilter("W.CDPRODUTO", args.text("product"));
    // Only products priced in the given table are listed.
    const auto params = filter.after({args.text("priceTable"), args.text("webService")});
    return packetResult(
        selectPacket(ctx, select,
                     "SELECT " + select.list() +
                         "  FROM WSPRODUTO W"
                         "  JOIN PRODUTO P ON P.CDPRODUTO = W.CDPRODUTO"
                         "  JOIN ITEPRECOBASE I ON I.CDPRECOBASE = ? AND I.CDPRODUTO = W.CDPRODUTO"
                         " WHERE W.NRSEQWEBSERVICE = ? AND " +
                         filter.sql + " ORDER BY P.CDARVPROD",
                     params, [&](SelectedRow& row) {
                         // changeFooter gets the date of the last change and DTULTATUPROD
                         // together, so the footer can take both into account.
                         row[footer] = changeFooter(row[changed], row[synced], footer.size);
                     }));
}

RpcResult SetProdWeb(MethodContext& ctx, const Args& args) {
    return appliedResult(applyDelta(ctx, productTable(), args.delta()));
}

RpcResult GetProd(MethodContext& ctx, const Args& args) {
    // IDMARCADO is the constant 'N', so products arrive unmarked, as the choices of GetMod do.
    static const PacketSelect select(protocol::replies::kProductChoices,
                                     withPrices({{"IDMARCADO", "'N'"},
                                                 {"CDPRODUTO", "P.CDPRODUTO"},
                                                 {"CDARVPROD", "P.CDARVPROD"},
                                                 {"NMPRODUTO", "P.NMPRODUTO"},
                                                 {"SGUNIDADE", "P.SGUNIDADE"},
                                                 {"DSOBSNUTR", "P.DSOBSNUTR"}}));
    const auto filter = codeFilter("P.CDPRODUTO", args.text("product"));
    const auto params = filter.after({args.text("priceTable")});
    // The query starts from the price table and never looks at WSPRODUTO, so products that no web
    // service publishes are offered too. A product without a price in the table is left out.
    return packetResult(
        selectPacket(ctx, select,
                     "SELECT " + select.list() +
                         "  FROM ITEPRECOBASE I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODUTO"
                         " WHERE I.CDPRECOBASE = ? AND " +
                         filter.sql + " ORDER BY P.CDARVPROD",
                     params));
}

RpcResult SetDel_TodosProd(MethodContext& ctx, const Args& args) {
    const std::string webService = args.text("webService");
    // Both deletes share one transaction, so that a failure between them does not leave the
    // products published with their photos gone.
    sql::SqlTransaction tx(ctx.db);
    ctx.db.execute("DELETE FROM WSFOTO WHERE NRSEQWEBSERVICE = ?", {webService});
    // Photos are deleted before the products they hang from. Only this second count is kept: with
    // 10 products and 25 photos the reply says 10.
    const auto removed =
        ctx.db.execute("DELETE FROM WSPRODUTO WHERE NRSEQWEBSERVICE = ?", {webService});
    // The commit has to follow both deletes and precede the reply, so that a count is returned
    // only for rows whose removal has been committed.
    tx.commit();
    return appliedResult(removed);
}

RpcResult GetFotoPedWeb(MethodContext& ctx, const Args& args) {
    // The product's name and the change date are hook columns: they are read to write the footer,
    // while the reply identifies the product by its code.
    static const PacketSelect select(protocol::replies::kProductPhotos,
                                     {{"RODAPE", "NULL"},
                                      {"NRSEQWEBSERVICE", "F.NRSEQWEBSERVICE"},
                                      {"CDPRODUTO", "F.CDPRODUTO"},
                                      {"NRSEQPROD", "F.NRSEQPROD"},
                                      {"DSLINKFOTO", "F.DSLINKFOTO"},
                                      {"IDFOTOPRINC", "F.IDFOTOPRINC"}},
                                     {{"DTULTALT", "F.DTULTALT"}, {"NMPRODUTO", "P.NMPRODUTO"}});
    const auto footer = select.column("RODAPE");
    const auto principal = select.column("IDFOTOPRINC");
    const auto changed = select.hookColumn("DTULTALT");
    const auto productName = select.hookColumn("NMPRODUTO");
    const auto filter = codeFilter("F.NRSEQPROD", args.text("photo"));
    // Web service and product fill the first two placeholders, and the photo filter's values
    // follow.
    const auto params = filter.after({args.text("webService"), args.text("product")});
    // With the LEFT JOIN a photo is still listed when its product has no row in PRODUTO; an inner
    // join would drop it.
    return packetResult(selectPacket(
        ctx, select,
        "SELECT " + select.list() +
            "  FROM WSFOTO F LEFT JOIN PRODUTO P ON P.CDPRODUTO = F.CDPRODUTO"
            " WHERE F.NRSEQWEBSERVICE = ? AND F.CDPRODUTO = ? AND " +
            filter.sql + " ORDER BY F.NRSEQPROD",
        params, [&](SelectedRow& row) {
            // Only "S" marks the main photo; another value or none gives plain "Foto".
            const std::string kind = row.text(principal) == "S" ? "Foto principal" : "Foto";
            const std::string product(row.text(productName));
            // The separator is part of the prefix, so a photo without a change date gets no
            // trailing " · ".
            const std::string stamp = stamped(" · alterada em ", row[changed], "");
            // The second candidate gives up the product's name, the part whose length varies most,
            // and keeps the kind and the date: "Foto principal de Caneta · alterada em ..."
            // becomes "Foto principal · alterada em ...".
            row[footer] = fitFooter({kind + " de " + product + stamp, kind + stamp}, footer.size);
        }));
}

RpcResult SetFotoWeb(MethodContext& ctx, const Args& args) {
    return appliedResult(applyDelta(ctx, photoTable(), args.delta()));
}

RpcResult GetSeqFoto(MethodContext& ctx, const Args& args) {
    // The highest number among the product's photos; the numbers are texts,
    // so they are compared as numbers here rather than in SQL.
    auto statement =
        ctx.db.prepare("SELECT NRSEQPROD FROM WSFOTO WHERE NRSEQWEBSERVICE = ? AND CDPRODUTO = ?");
    // Web service first and product second, as their placeholders stand in the SQL.
    statement->bindAll({args.text("webService"), args.text("product")});
    // Starts as null and stays so when the product has no photo with a usable number, which lets
    // the caller tell "none yet" from a number.
    data::Value last;
    while (statement->step()) {
        const std::string_view text = statement->text(0);
        long number = 0;
        // from_chars takes neither leading spaces nor a plus sign, and reports text without digits
        // or too large for a long as an error. It also stops quietly at the first character that
        // is not a digit, so the next line checks that the whole text was used: "12" counts, "12a"
        // and "" are skipped.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc{} || end != text.data() + text.size()) continue;
        // The null test must come first, because std::get<double> throws while `last` holds no
        // double. With "9" and "10" the result is 10; compared as texts, "9" would win.
        if (data::isNull(last) || number > std::get<double>(last))
            last = static_cast<double>(number);
    }
    RpcResult result;
    // The packet is built by hand, without a PacketSelect, and has exactly one row with one
    // column, even when the value is null.
    result.packet =
        data::DataPacket{data::packetColumns(protocol::replies::kLastPhotoNumber), {{last}}};
    return result;
}

}  // namespace pedweb::server::methods
