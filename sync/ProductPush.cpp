// Products attached to a web service and not up to date on its site, sent in
// batches; products detached since they were sent are set to draft.
#include <map>
#include <set>

#include "BatchPush.h"
#include "Digest.h"
#include "Payloads.h"
#include "SentState.h"
#include "Steps.h"
#include "StoreRows.h"

namespace pedweb::sync {
namespace {

struct Work {
    std::string code;
    std::string sku;
    std::string externalId;
    Json payload;
    Json images;
    bool sendImages = true;
    std::string hash, partHash;
    bool tried = false;  // a create was sent before with no known outcome
    bool draft = false;  // detached: only the status goes
};

std::vector<ProductRow> loadProducts(StepContext& ctx) {
    sql::SqlTransaction tx(ctx.db, sql::SqlTransaction::Mode::Read);
    std::vector<ProductRow> rows;
    std::map<std::string, std::size_t> index;
    auto statement = ctx.db.prepare(
        "SELECT W.CDPRODUTO, P.CDARVPROD, P.NMPRODUTO, W.CDPRODEXTERNO, W.DSDESCRICAO, W.DSRESUMO,"
        "       W.IDATUALIZADO, W.DTULTALTPROD, W.DTULTATUPROD, I.VRITEPREBASE, I.VRTOTALPROMO,"
        "       I.DTINIPROMO, I.DTFINPROMO"
        "  FROM WSPRODUTO W"
        "  JOIN PRODUTO P ON P.CDPRODUTO = W.CDPRODUTO"
        "  LEFT JOIN ITEPRECOBASE I ON I.CDPRECOBASE = ? AND I.CDPRODUTO = W.CDPRODUTO"
        " WHERE W.NRSEQWEBSERVICE = ? ORDER BY W.CDPRODUTO");
    statement->bindAll({ctx.ws.priceTable, ctx.ws.number});
    while (statement->step()) {
        ProductRow r;
        r.code = textAt(*statement, 0);
        r.sku = textAt(*statement, 1);
        r.name = textAt(*statement, 2);
        r.externalId = textAt(*statement, 3);
        r.description = textAt(*statement, 4);
        r.summary = textAt(*statement, 5);
        r.updated = textAt(*statement, 6);
        r.changedAt = dateAt(*statement, 7);
        r.syncedAt = dateAt(*statement, 8);
        r.price = numberAt(*statement, 9);
        r.promoPrice = numberAt(*statement, 10);
        r.promoFrom = dateAt(*statement, 11);
        r.promoTo = dateAt(*statement, 12);
        index[r.code] = rows.size();
        rows.push_back(std::move(r));
    }
    auto photos = ctx.db.prepare(
        "SELECT CDPRODUTO, DSLINKFOTO FROM WSFOTO WHERE NRSEQWEBSERVICE = ?"
        "   AND DSLINKFOTO IS NOT NULL"
        " ORDER BY CDPRODUTO, CASE WHEN IDFOTOPRINC = 'S' THEN 0 ELSE 1 END, NRSEQPROD");
    photos->bind(1, ctx.ws.number);
    while (photos->step()) {
        const auto found = index.find(textAt(*photos, 0));
        if (found != index.end()) rows[found->second].photos.push_back(textAt(*photos, 1));
    }
    tx.commit();
    return rows;
}

std::string describe(const Work& w) { return "produto " + w.code + " (SKU " + w.sku + ")"; }

// Site ids of the products with these SKUs, so that nothing is created twice.
std::map<std::string, std::string> idsBySku(StepContext& ctx, const std::vector<Work*>& works) {
    std::map<std::string, std::string> ids;
    for (std::size_t start = 0; start < works.size(); start += 50) {
        std::string skus;
        for (std::size_t i = start; i < std::min(works.size(), start + 50); ++i)
            skus += (skus.empty() ? "" : ",") + works[i]->sku;
        const ShopReply reply = ctx.shop.get(
            "products", {{"sku", skus}, {"per_page", "100"}, {"status", "any"}});
        if (!reply.body.is_array()) continue;
        for (const Json& product : reply.body)
            if (product.is_object() && product.contains("sku") && product["sku"].is_string())
                ids[product["sku"].get<std::string>()] = siteIdOf(product);
    }
    return ids;
}

void resolveBySku(StepContext& ctx, const std::vector<Work*>& works) {
    std::vector<Work*> unknown;
    for (Work* w : works)
        if (w->externalId.empty() && !w->draft) unknown.push_back(w);
    if (unknown.empty()) return;
    const auto ids = idsBySku(ctx, unknown);
    for (Work* w : unknown) {
        const auto found = ids.find(w->sku);
        if (found != ids.end() && !found->second.empty()) {
            w->externalId = found->second;
            w->sendImages = true;
        }
    }
}

Json itemOf(const Work& w) {
    if (w.draft) return {{"id", std::stoll(w.externalId)}, {"status", "draft"}};
    Json item = w.payload;
    if (w.sendImages) item["images"] = w.images;
    if (!w.externalId.empty()) item["id"] = std::stoll(w.externalId);
    return item;
}

void storeAccepted(StepContext& ctx, const Work& w, const std::string& id) {
    sql::SqlTransaction tx(ctx.db);
    if (!w.draft) {
        ctx.db.execute(
            "UPDATE WSPRODUTO SET CDPRODEXTERNO = ?, IDATUALIZADO = 'S', DTULTATUPROD = ?"
            " WHERE NRSEQWEBSERVICE = ? AND CDPRODUTO = ?",
            {id, data::DateTime::now(), ctx.ws.number, w.code});
    }
    saveSentState(ctx.db, ctx.ws.number, ObjectKind::Product, w.code,
                  w.draft ? SentState{id, "", "", "D"} : SentState{id, w.hash, w.partHash, "E"});
    tx.commit();
}

BatchKind<Work> productKind(StepContext& ctx) {
    BatchKind<Work> kind{"products/batch", "produtos", "produto", ObjectKind::Product,
                         &RunCounts::productsSent};
    kind.describe = describe;
    kind.lookUp = [&ctx](const std::vector<Work*>& works) { resolveBySku(ctx, works); };
    kind.item = itemOf;
    kind.storeAccepted = [&ctx](const Work& w, const std::string& id) { storeAccepted(ctx, w, id); };
    return kind;
}

}  // namespace

void pushProducts(StepContext& ctx) {
    const std::vector<ProductRow> rows = loadProducts(ctx);
    auto states = loadSentStates(ctx.db, ctx.ws.number, ObjectKind::Product);
    std::vector<Work> works;
    std::set<std::string> attached;
    for (const ProductRow& row : rows) {
        attached.insert(row.code);
        if (!row.price) {
            ctx.log.error("produto " + row.code + " (SKU " + row.sku + ")",
                          "sem preço na tabela de preço " + ctx.ws.priceTable + "; não enviado");
            continue;
        }
        const SentState state = states.count(row.code) ? states[row.code] : SentState{};
        Work w;
        w.code = row.code;
        w.sku = row.sku;
        w.externalId = knownSiteId(row.externalId, state.externalId);
        w.payload = productPayload(row);
        w.images = productImages(row);
        w.hash = sha256Hex(w.payload.dump());
        w.partHash = sha256Hex(w.images.dump());
        w.sendImages = w.externalId.empty() || state.partHash != w.partHash;
        w.tried = state.situation == "T";
        const bool due = row.updated != "S" || w.externalId.empty() || state.hash != w.hash ||
                         w.sendImages || changedSinceSent(row.changedAt, row.syncedAt);
        if (due) works.push_back(std::move(w));
    }
    for (const auto& [code, state] : states) {
        if (attached.count(code) || state.externalId.empty() || state.situation == "D") continue;
        Work w;
        w.code = code;
        w.sku.assign(1, '-');  // no SKU is known for a detached product
        w.externalId = state.externalId;
        w.draft = true;
        works.push_back(std::move(w));
    }
    pushInBatches(ctx, productKind(ctx), works);
}

}  // namespace pedweb::sync
