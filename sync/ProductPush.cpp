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
    std::vector<std::string> photos;              // links, main photo first
    std::map<std::string, std::string> imageIds;  // link → the shop's image id
    bool sendImages = true;
    Json stock;  // manage_stock and stock_quantity, empty without stock
    bool sendStock = false;
    bool onlyStock = false;  // nothing else changed: a small update
    std::string hash, partHash, stockHash;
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
        "       I.DTINIPROMO, I.DTFINPROMO, E.QTESTOQUE"
        "  FROM WSPRODUTO W"
        "  JOIN PRODUTO P ON P.CDPRODUTO = W.CDPRODUTO"
        "  LEFT JOIN ITEPRECOBASE I ON I.CDPRECOBASE = ? AND I.CDPRODUTO = W.CDPRODUTO"
        "  LEFT JOIN ESTOQUEPROD E ON E.CDFILIAL = ? AND E.CDPRODUTO = W.CDPRODUTO"
        " WHERE W.NRSEQWEBSERVICE = ? ORDER BY W.CDPRODUTO");
    // The web service's branch says whose stock the shop sells.
    statement->bindAll({ctx.ws.priceTable, ctx.ws.branch, ctx.ws.number});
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
        r.stock = numberAt(*statement, 13);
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

// The shop's image id of each photo it holds, per product.
std::map<std::string, std::map<std::string, std::string>> loadImageIds(StepContext& ctx) {
    std::map<std::string, std::map<std::string, std::string>> ids;
    auto statement = ctx.db.prepare(
        "SELECT CDPRODUTO, DSLINKFOTO, CDIMAGEMEXTERNO FROM WSSINCFOTO WHERE NRSEQWEBSERVICE = ?");
    statement->bind(1, ctx.ws.number);
    while (statement->step())
        ids[textAt(*statement, 0)][textAt(*statement, 1)] = textAt(*statement, 2);
    return ids;
}

// Inside the caller's transaction: the image ids of the product's photos,
// from the shop's answer, which lists them in the order they were sent.
void saveImageIds(StepContext& ctx, const Work& w, const Json& result) {
    ctx.db.execute("DELETE FROM WSSINCFOTO WHERE NRSEQWEBSERVICE = ? AND CDPRODUTO = ?",
                   {ctx.ws.number, w.code});
    const Json& images = result.contains("images") ? result["images"] : Json();
    if (!images.is_array() || images.size() != w.photos.size()) return;  // sent by link next time
    std::set<std::string> saved;
    for (std::size_t i = 0; i < w.photos.size(); ++i) {
        const std::string id = siteIdOf(images[i]);
        if (id.empty() || id.size() > kSiteIdMaxLength || !saved.insert(w.photos[i]).second) continue;
        ctx.db.execute(
            "INSERT INTO WSSINCFOTO (NRSEQWEBSERVICE, CDPRODUTO, DSLINKFOTO, CDIMAGEMEXTERNO)"
            " VALUES (?, ?, ?, ?)",
            {ctx.ws.number, w.code, w.photos[i], id});
    }
}

std::string describe(const Work& w) { return "produto " + w.code + " (SKU " + w.sku + ")"; }

// Site ids of the products with these SKUs, so that nothing is created twice.
std::map<std::string, std::string> idsBySku(StepContext& ctx, const std::vector<Work*>& works) {
    std::map<std::string, std::string> ids;
    for (std::size_t start = 0; start < works.size(); start += 50) {
        std::string skus;
        for (std::size_t i = start; i < std::min(works.size(), start + 50); ++i)
            // The list is comma-separated: a SKU with a comma cannot be asked
            // for, and is found by the shop's refusal of its create instead.
            if (works[i]->sku.find(',') == std::string::npos)
                skus += (skus.empty() ? "" : ",") + works[i]->sku;
        if (skus.empty()) continue;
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
            w->imageIds.clear();  // another product's photos: ours go by link
        }
    }
}

// Photos the shop holds go by their id, so that it does not fetch them
// again; new ones by their link. One left out is taken off the product.
Json imagesToSend(const Work& w) {
    Json images = Json::array();
    for (const auto& link : w.photos) {
        const auto known = w.imageIds.find(link);
        if (known != w.imageIds.end()) images.push_back({{"id", siteIdJson(known->second)}});
        else images.push_back({{"src", link}});
    }
    return images;
}

Json itemOf(const Work& w) {
    if (w.draft) return {{"id", siteIdJson(w.externalId)}, {"status", "draft"}};
    Json item = w.onlyStock && !w.externalId.empty() ? Json::object() : w.payload;
    if (w.sendImages) item["images"] = imagesToSend(w);
    if (w.sendStock) {
        // Stock no longer kept for it: the shop stops managing it.
        if (w.stock.empty()) item["manage_stock"] = false;
        for (const auto& [key, value] : w.stock.items()) item[key] = value;
    }
    if (!w.externalId.empty()) item["id"] = siteIdJson(w.externalId);
    return item;
}

void storeAccepted(StepContext& ctx, const Work& w, const std::string& id, const Json& result) {
    sql::SqlTransaction tx(ctx.db);
    if (!w.draft) {
        ctx.db.execute(
            "UPDATE WSPRODUTO SET CDPRODEXTERNO = ?, IDATUALIZADO = 'S', DTULTATUPROD = ?"
            " WHERE NRSEQWEBSERVICE = ? AND CDPRODUTO = ?",
            {id, data::DateTime::now(), ctx.ws.number, w.code});
        if (w.sendImages) saveImageIds(ctx, w, result);
    }
    saveSentState(ctx.db, ctx.ws.number, ObjectKind::Product, w.code,
                  w.draft ? SentState{id, "", "", "D"}
                          : SentState{id, w.hash, w.partHash, "E", w.stockHash});
    tx.commit();
}

BatchKind<Work> productKind(StepContext& ctx) {
    BatchKind<Work> kind{"products/batch", "produtos", "produto", ObjectKind::Product,
                         &RunCounts::productsSent};
    kind.describe = describe;
    kind.lookUp = [&ctx](const std::vector<Work*>& works) { resolveBySku(ctx, works); };
    kind.item = itemOf;
    kind.storeAccepted = [&ctx](const Work& w, const std::string& id, const Json& result) {
        storeAccepted(ctx, w, id, result);
    };
    // A shop that already sells the SKU (made in its admin, or a create whose
    // answer was lost) gets it linked, never a second product.
    kind.lookUpBeforeCreate = true;
    kind.alreadyThere = "product_invalid_sku";
    kind.alreadyThereNotFound = "a loja diz que o SKU já existe, mas não o encontra";
    kind.whenGone = [&ctx](Work& w) {
        w.externalId.clear();
        w.imageIds.clear();
        w.sendImages = true;
        w.onlyStock = false;
        w.sendStock = !w.stock.empty();
        if (!w.draft) return true;
        // Detached and deleted in the shop: nothing is left to set to draft.
        sql::SqlTransaction tx(ctx.db);
        saveSentState(ctx.db, ctx.ws.number, ObjectKind::Product, w.code, {"", "", "", "D"});
        tx.commit();
        return false;
    };
    // An image id the shop's media library no longer has: all go by link.
    kind.mend = [](Work& w, const std::string& code) {
        if (w.draft || code.find("invalid_image_id") == std::string::npos || w.imageIds.empty()) return false;
        w.imageIds.clear();
        return true;
    };
    return kind;
}

}  // namespace

void pushProducts(StepContext& ctx) {
    const std::vector<ProductRow> rows = loadProducts(ctx);
    auto states = loadSentStates(ctx.db, ctx.ws.number, ObjectKind::Product);
    auto imageIds = loadImageIds(ctx);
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
        w.photos = row.photos;
        if (!w.externalId.empty()) w.imageIds = std::move(imageIds[row.code]);
        w.hash = sha256Hex(w.payload.dump());
        // Of the links, not of the ids: an id learnt from the shop is no change.
        w.partHash = sha256Hex(productImages(row).dump());
        w.sendImages = w.externalId.empty() || state.partHash != w.partHash;
        w.stock = productStock(row);
        // "" for no stock: a product the shop manages by itself (one made in
        // its admin and linked) keeps its own setting until the store keeps
        // a stock for it.
        w.stockHash = w.stock.empty() ? "" : sha256Hex(w.stock.dump());
        w.sendStock = state.stockHash != w.stockHash || (w.externalId.empty() && !w.stock.empty());
        w.tried = state.situation == "T";
        const bool due = row.updated != "S" || w.externalId.empty() || state.hash != w.hash ||
                         w.sendImages || changedSinceSent(row.changedAt, row.syncedAt);
        w.onlyStock = !due && w.sendStock;
        if (due || w.sendStock) works.push_back(std::move(w));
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
