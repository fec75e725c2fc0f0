// Clients attached to a web service, sent to its site as customers. The
// stored password is unsealed only while its batch is built and sent.
#include <map>

#include "BatchPush.h"
#include "Digest.h"
#include "Payloads.h"
#include "SentState.h"
#include "Steps.h"
#include "StoreRows.h"
#include "store/SealedColumns.h"

namespace pedweb::sync {
namespace {

// One client due on the site. `hash` covers the payload and `partHash` the sealed password, so
// each can be compared with the last sent state on its own. The password stays sealed here, and an
// empty `externalId` makes sendBatch send a create.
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
    // The columns are read by position below, so a change to this list must be matched in the
    // textAt and dateAt indexes. The e-mail on the web-service row wins over the one of the 'P'
    // address, and the LEFT JOIN keeps clients that have no such address.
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

std::string customerIdByEmail(StepContext& ctx, const std::string& email) {
    // role=all asks for accounts of every role, so an e-mail held by one that is not a plain
    // customer is found too. The first match is taken, and "" means none.
    const ShopReply reply = ctx.shop.get("customers", {{"email", email}, {"role", "all"}});
    if (reply.body.is_array() && !reply.body.empty()) return siteIdOf(reply.body[0]);
    return "";
}

void storeAccepted(StepContext& ctx, const Work& w, const std::string& id) {
    // The row and the sent state change together, or neither does. The hashes are those of the
    // data as loaded, so an edit made during the run that alters the payload still differs at the
    // next run and is sent then.
    sql::SqlTransaction tx(ctx.db);
    ctx.db.execute(
        "UPDATE WSCLIENTE SET CDCLIEEXTERNO = ?, IDATUALIZADO = 'S', DTULTATUCLIE = ?"
        " WHERE NRSEQWEBSERVICE = ? AND CDCLIENTE = ?",
        {id, data::DateTime::now(), ctx.ws.number, w.code});
    saveSentState(ctx.db, ctx.ws.number, ObjectKind::Client, w.code,
                  {id, w.hash, w.partHash, "E"});
    tx.commit();
}

// The callbacks hold `ctx` by reference, so the returned kind must not outlive it.
BatchKind<Work> clientKind(StepContext& ctx) {
    BatchKind<Work> kind{"customers/batch", "clientes", "cliente", ObjectKind::Client,
                         &RunCounts::clientsSent};
    kind.describe = describe;
    // Customers are found by their e-mail, which the site keeps unique.
    kind.lookUp = [&ctx](const std::vector<Work*>& works) {
        // Works that already have an id are passed over, so a repeated look-up, as sendBatch makes
        // on a second attempt, asks the shop only about those still unknown.
        for (Work* w : works)
            if (w->externalId.empty()) w->externalId = customerIdByEmail(ctx, w->email);
    };
    kind.item = [&ctx](const Work& w) {
        Json item = w.payload;
        // Unsealed only here, while the batch is built.
        if ((w.externalId.empty() || w.sendPassword) && !w.sealedPassword.empty())
            item["password"] = ctx.secrets.open(w.sealedPassword, store::kClientPassword.context());
        if (!w.externalId.empty()) item["id"] = siteIdJson(w.externalId);
        return item;
    };
    kind.storeAccepted = [&ctx](const Work& w, const std::string& id, const Json&) {
        storeAccepted(ctx, w, id);
    };
    // Deleted in the shop's admin: found by its e-mail, else created again
    // (with its password, as any create).
    kind.whenGone = [](Work& w) {
        // With the id cleared, sendBatch looks the client up by e-mail and sends it once more: as
        // an update if an account was found, else as a create.
        w.externalId.clear();
        return true;
    };
    // Matched as a part of the error code, so a longer code that contains this text counts as
    // well.
    kind.alreadyThere = "email-exists";
    kind.alreadyThereNotFound = "a loja diz que o e-mail já existe, mas não o encontra";
    kind.sealedRefused = "a senha gravada não abre com esta chave de segredos";
    return kind;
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
        // A client never sent has no state; the empty one makes its hash differ, so it is due.
        const SentState state = states.count(row.code) ? states[row.code] : SentState{};
        Work w;
        w.code = row.code;
        w.email = row.email;
        w.externalId = knownSiteId(row.externalId, state.externalId);
        w.payload = customerPayload(row);
        w.hash = sha256Hex(w.payload.dump());
        // The hash of the sealed text says when the password changed, and
        // nothing about the password itself.
        w.sealedPassword = row.sealedPassword;
        w.partHash = row.sealedPassword.empty() ? "" : sha256Hex(row.sealedPassword);
        // Also true when a password was removed: the old hash differs from "", the client is sent
        // without a password, and storeAccepted then saves "", which settles it.
        w.sendPassword = state.partHash != w.partHash;
        w.tried = state.situation == "T";
        // Any one of these makes the client due. The hash finds changes to the payload that
        // neither the flag nor the dates show; a client for which none holds is not sent.
        if (row.updated != "S" || w.externalId.empty() || state.hash != w.hash || w.sendPassword ||
            changedSinceSent(row.changedAt, row.syncedAt))
            works.push_back(std::move(w));
    }
    pushInBatches(ctx, clientKind(ctx), works);
}

}  // namespace pedweb::sync
