// Clients attached to a web service, sent to its site as customers. The
// stored password is unsealed only while its batch is built and sent.
#include <map>

#include "Digest.h"
#include "Payloads.h"
#include "SentState.h"
#include "Steps.h"
#include "StoreRows.h"

namespace pedweb::sync {
namespace {

constexpr const char* kPasswordContext = "WSCLIENTE.CDSENHACIFRADA";

struct Work {
    std::string code;
    std::string email;
    std::string externalId;
    Json payload;
    std::string sealedPassword;
    bool sendPassword = false;
    std::string hash, partHash;
    bool tried = false;
};

std::vector<ClientRow> loadClients(StepContext& ctx) {
    sql::SqlTransaction tx(ctx.db, sql::SqlTransaction::Mode::Read);
    auto statement = ctx.db.prepare(
        "SELECT W.CDCLIENTE, C.IDTPIJURCLIE, C.NRINSJURCLIE, C.NMRAZSOCCLIE, C.NMFANTCLIE,"
        "       W.CDCLIEEXTERNO, COALESCE(W.DSEMAILCLIE, E.DSEMAILCLIE), E.DSENDECLIE,"
        "       W.CDSENHACIFRADA, W.IDATUALIZADO, W.DTULTALTCLIE, W.DTULTATUCLIE"
        "  FROM WSCLIENTE W"
        "  JOIN CLIENTE C ON C.CDCLIENTE = W.CDCLIENTE"
        "  LEFT JOIN ENDECLIE E ON E.CDCLIENTE = W.CDCLIENTE AND E.IDTPENDECLIE = 'P'"
        " WHERE W.NRSEQWEBSERVICE = ? ORDER BY W.CDCLIENTE");
    statement->bind(1, ctx.ws.number);
    std::vector<ClientRow> rows;
    while (statement->step()) {
        ClientRow r;
        r.code = textAt(*statement, 0);
        r.personType = textAt(*statement, 1);
        r.document = textAt(*statement, 2);
        r.legalName = textAt(*statement, 3);
        r.tradeName = textAt(*statement, 4);
        r.externalId = textAt(*statement, 5);
        r.email = textAt(*statement, 6);
        r.address = textAt(*statement, 7);
        r.sealedPassword = textAt(*statement, 8);
        r.updated = textAt(*statement, 9);
        r.changedAt = dateAt(*statement, 10);
        r.syncedAt = dateAt(*statement, 11);
        rows.push_back(std::move(r));
    }
    tx.commit();
    return rows;
}

std::string describe(const Work& w) { return "cliente " + w.code + " (" + w.email + ")"; }

std::string idText(const Json& item) {
    if (!item.is_object() || !item.contains("id")) return "";
    const Json& id = item["id"];
    if (id.is_number_integer() && id.get<long long>() > 0) return std::to_string(id.get<long long>());
    return "";
}

std::string customerIdByEmail(StepContext& ctx, const std::string& email) {
    const ShopReply reply = ctx.shop.get("customers", {{"email", email}, {"role", "all"}});
    if (reply.body.is_array() && !reply.body.empty()) return idText(reply.body[0]);
    return "";
}

void storeAccepted(StepContext& ctx, const Work& w, const std::string& id) {
    sql::SqlTransaction tx(ctx.db);
    ctx.db.execute(
        "UPDATE WSCLIENTE SET CDCLIEEXTERNO = ?, IDATUALIZADO = 'S', DTULTATUCLIE = ?"
        " WHERE NRSEQWEBSERVICE = ? AND CDCLIENTE = ?",
        {id, data::DateTime::now(), ctx.ws.number, w.code});
    saveSentState(ctx.db, ctx.ws.number, ObjectKind::Client, w.code,
                  {id, w.hash, w.partHash, "E"});
    tx.commit();
}

// Returns the works whose create the shop refused because the e-mail is
// already a customer there: they are sent again as updates.
std::vector<Work*> sendBatch(StepContext& ctx, std::vector<Work*> batch) {
    std::vector<std::string> marked;
    for (const Work* w : batch)
        if (w->externalId.empty() && !w->tried) marked.push_back(w->code);
    TriedMarks marks(ctx.db, ctx.ws.number, ObjectKind::Client, marked);
    std::vector<Work*> creates, updates, existing;
    ShopReply reply;
    try {
        reply = ctx.shop.post("customers/batch", [&](int attempt) {
            creates.clear();
            updates.clear();
            Json body = {{"create", Json::array()}, {"update", Json::array()}};
            for (Work* w : batch) {
                if (attempt > 1 && w->externalId.empty())
                    w->externalId = customerIdByEmail(ctx, w->email);
                Json item = w->payload;
                if (w->externalId.empty() || w->sendPassword) {
                    if (!w->sealedPassword.empty())
                        item["password"] = ctx.secrets.open(w->sealedPassword, kPasswordContext);
                }
                if (w->externalId.empty()) {
                    creates.push_back(w);
                    body["create"].push_back(std::move(item));
                } else {
                    item["id"] = std::stoll(w->externalId);
                    updates.push_back(w);
                    body["update"].push_back(std::move(item));
                }
            }
            return body;
        });
    } catch (const ShopError& e) {
        if (e.fatal()) {
            marks.undo();
            throw;
        }
        for (const Work* w : batch) ctx.log.error(describe(*w), e.what());
        return {};
    } catch (const server::SecretError&) {
        for (const Work* w : batch)
            ctx.log.error(describe(*w), "a senha gravada não abre com esta chave de segredos");
        return {};
    }
    auto settle = [&](const char* part, const std::vector<Work*>& works) {
        const Json& results = reply.body.is_object() && reply.body.contains(part)
                                  ? reply.body[part] : Json::array();
        for (std::size_t i = 0; i < works.size(); ++i) {
            Work& w = *works[i];
            if (!results.is_array() || i >= results.size() || !results[i].is_object()) {
                ctx.log.error(describe(w), "a loja não devolveu o resultado deste cliente");
                continue;
            }
            const Json& result = results[i];
            if (result.contains("error")) {
                const Json& error = result["error"];
                const std::string code = error.value("code", std::string());
                if (code.find("email-exists") != std::string::npos && w.externalId.empty()) {
                    existing.push_back(&w);
                    continue;
                }
                ctx.log.error(describe(w), error.value("message", std::string("recusado pela loja")) +
                                               (code.empty() ? "" : " [" + code + "]"));
                continue;
            }
            const std::string id = idText(result);
            if (id.empty()) {
                ctx.log.error(describe(w), "a loja não devolveu o código do cliente");
                continue;
            }
            storeAccepted(ctx, w, id);
            ++ctx.log.counts().clientsSent;
        }
    };
    settle("create", creates);
    settle("update", updates);
    std::vector<Work*> again;
    for (Work* w : existing) {
        w->externalId = customerIdByEmail(ctx, w->email);
        if (w->externalId.empty())
            ctx.log.error(describe(*w), "a loja diz que o e-mail já existe, mas não o encontra");
        else
            again.push_back(w);
    }
    return again;
}

}  // namespace

void pushClients(StepContext& ctx) {
    const auto rows = loadClients(ctx);
    auto states = loadSentStates(ctx.db, ctx.ws.number, ObjectKind::Client);
    std::vector<Work> works;
    for (const ClientRow& row : rows) {
        if (row.email.empty()) {
            ctx.log.error("cliente " + row.code, "sem e-mail; a loja exige um e-mail por cliente");
            continue;
        }
        const SentState state = states.count(row.code) ? states[row.code] : SentState{};
        Work w;
        w.code = row.code;
        w.email = row.email;
        w.externalId = !row.externalId.empty() ? row.externalId : state.externalId;
        if (w.externalId.find_first_not_of("0123456789") != std::string::npos) w.externalId.clear();
        w.payload = customerPayload(row);
        w.hash = sha256Hex(w.payload.dump());
        // The hash of the sealed text says when the password changed, and
        // nothing about the password itself.
        w.sealedPassword = row.sealedPassword;
        w.partHash = row.sealedPassword.empty() ? "" : sha256Hex(row.sealedPassword);
        w.sendPassword = state.partHash != w.partHash;
        w.tried = state.situation == "T";
        const bool changedHere = row.changedAt && (!row.syncedAt || *row.changedAt > *row.syncedAt);
        if (row.updated != "S" || w.externalId.empty() || state.hash != w.hash || w.sendPassword ||
            changedHere)
            works.push_back(std::move(w));
    }
    if (works.empty()) {
        ctx.progress << ctx.ws.number << ": clientes em dia\n";
        return;
    }
    for (Work& w : works)
        if (w.tried && w.externalId.empty()) w.externalId = customerIdByEmail(ctx, w.email);
    const std::size_t batches = (works.size() + kBatchSize - 1) / kBatchSize;
    for (std::size_t b = 0; b < batches; ++b) {
        std::vector<Work*> batch;
        for (std::size_t i = b * kBatchSize; i < std::min(works.size(), (b + 1) * kBatchSize); ++i)
            batch.push_back(&works[i]);
        ctx.progress << ctx.ws.number << ": clientes, lote " << b + 1 << " de " << batches << " ("
                     << batch.size() << ")\n";
        auto again = sendBatch(ctx, std::move(batch));
        if (!again.empty()) sendBatch(ctx, std::move(again));
        ctx.lock.renew();
    }
}

}  // namespace pedweb::sync
