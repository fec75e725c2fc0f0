/*
 * Runs the connector over the web-service records and manages their webhooks. runOnce reads the
 * settings and records, then gives each record to runWebService, which takes its lock, builds a
 * shop client and a StepContext, and passes that one context through the three pushes and the
 * receiving of orders. The result is closed in the SyncLog and returned as a RunOutcome.
 * subscribeAll and testWebService use the same clientFor but take no run lock.
 */
#include "Connector.h"

#include "RunLock.h"
#include "Steps.h"
#include "StoreRows.h"
#include "WebServiceRecord.h"
#include "Webhooks.h"

namespace pedweb::sync {
namespace {

// Long enough for a slow run between two renewals; a lock left by a dead
// process of this machine is taken at once.
constexpr int kLeaseSeconds = 900;

ShopClient clientFor(const WebServiceRecord& ws, const TransportOptions& transport) {
    // A record's problem is thrown only when its client is needed, so in runOnce and subscribeAll
    // it fails that record alone and the loop goes on to the others.
    if (!ws.problem.empty()) throw std::runtime_error(ws.problem);
    if (ws.consumerKey.empty() || ws.consumerSecret.empty())
        throw std::runtime_error("chave ou segredo do consumidor não informados");
    return ShopClient(parseShopUrl(ws.url), {ws.consumerKey, ws.consumerSecret}, transport);
}

struct RunSettings {
    TimeZone zone;
    std::optional<std::time_t> since;
};

RunSettings settingsOf(const RunOptions& options) {
    RunSettings settings{TimeZone::load(options.timeZone), std::nullopt};
    if (options.since) {
        const auto local = data::DateTime::fromIso(*options.since);
        if (!local) throw std::runtime_error("data de início inválida: " + *options.since);
        // The text is a local time in the ERP's zone and is turned into an instant here: 08:00 in
        // a zone three hours behind UTC becomes 11:00 UTC.
        settings.since = settings.zone.instantOf(*local);
    }
    return settings;
}

RunOutcome runWebService(sql::SqlConnection& db, const store::SecretBox& secrets,
                         const WebServiceRecord& ws, const RunOptions& options,
                         const RunSettings& settings, std::ostream& progress) {
    RunOutcome outcome;
    outcome.ws = ws.number;
    // Taken before the SyncLog is made, so a busy web service returns without a log of its own.
    // The lock lives until this function returns, past log.finish.
    auto lock = RunLock::tryAcquire(db, ws.number, kLeaseSeconds);
    if (!lock) {
        outcome.busy = true;
        outcome.message = "outro conector já está trabalhando neste web-service";
        return outcome;
    }
    SyncLog log(db, ws.number);
    std::string cutoff;
    try {
        ShopClient shop = clientFor(ws, options.transport);
        StepContext ctx{db, secrets, ws, shop, log, *lock, progress, options.maxPages};
        // The steps share one log and one lock. An exception from one skips those after it, so a
        // fatal shop error while pushing also means that no orders are received in this run.
        pushProducts(ctx);
        pushClients(ctx);
        pushOrderStatuses(ctx);
        cutoff = receiveOrders(ctx, {options.overlapSeconds, settings.since, settings.zone});
        // Errors logged for single objects do not throw: the steps go on, and one such error is
        // enough to end the run as "concluído com erros". After an exception, success keeps its
        // initial false.
        outcome.success = log.counts().errors == 0;
        outcome.message = outcome.success ? "concluído" : "concluído com erros";
    } catch (const ShopError& e) {
        outcome.message = e.unauthorized()
                              ? std::string(e.what()) +
                                    "; execução interrompida, confira a chave e o segredo do consumidor"
                              : e.what();
        log.error("web-service " + ws.number, outcome.message);
    } catch (const std::exception& e) {
        outcome.message = e.what();
        log.error("web-service " + ws.number, outcome.message);
    } catch (...) {
        // Whatever ended the run, its row is closed with a cause.
        outcome.message = "falha inesperada; execução interrompida";
        log.error("web-service " + ws.number, outcome.message);
    }
    outcome.counts = log.counts();
    // Reached after success and failure alike. The cutoff is still empty when the run ended before
    // receiveOrders returned, and the counts hold what was done until then.
    log.finish(outcome.success, outcome.message, cutoff);
    return outcome;
}

}  // namespace

std::vector<RunOutcome> runOnce(sql::SqlConnection& db, const store::SecretBox& secrets,
                                const RunOptions& options, std::ostream& progress) {
    std::vector<RunOutcome> outcomes;
    // Read before any web service is touched, so an invalid start date or time zone stops the
    // whole call instead of failing each record in turn.
    const RunSettings settings = settingsOf(options);
    const auto records = loadWebServices(db, secrets, options.only);
    // Asking for a number that is not registered gives one failed outcome, so the caller sees a
    // failure; having no records at all gives an empty list and only a progress line.
    if (records.empty() && options.only) {
        RunOutcome missing;
        missing.ws = padNumber(*options.only);
        missing.message = "web-service " + missing.ws + " não cadastrado";
        outcomes.push_back(missing);
    }
    if (records.empty() && !options.only) progress << "nenhum web-service cadastrado\n";
    for (const auto& ws : records) {
        progress << ws.number << ": início (" << ws.name << ")\n";
        RunOutcome outcome = runWebService(db, secrets, ws, options, settings, progress);
        progress << ws.number << ": " << outcome.message << " — produtos enviados "
                 << outcome.counts.productsSent << ", clientes enviados " << outcome.counts.clientsSent
                 << ", pedidos recebidos " << outcome.counts.ordersPulled << ", erros "
                 << outcome.counts.errors << "\n";
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

int subscribeAll(sql::SqlConnection& db, const store::SecretBox& secrets, const RunOptions& options,
                 const std::string& publicBase, std::ostream& progress) {
    int subscribed = 0;
    for (const auto& ws : loadWebServices(db, secrets, options.only)) {
        try {
            // Requests to a shop at http:// are signed and never carry the
            // consumer secret; the webhook secret would go in the clear.
            const ShopUrl shopUrl = parseShopUrl(ws.url);
            if (shopUrl.scheme == "http" && !shopUrl.loopback())
                throw std::runtime_error("a loja está em http://, e o segredo dos webhooks cruzaria a rede em claro");
            ShopClient shop = clientFor(ws, options.transport);
            const std::string url = deliveryUrl(publicBase, ws.number);
            const std::string secret = webhookSecret(db, secrets, ws.number);
            // The secret counts as new when the address saved for this web service is not the
            // present one, as on the first subscription or after `publicBase` changed.
            const bool secretIsNew = subscribedUrl(db, ws.number) != url;
            const SubscriptionChanges changes = subscribeWebhooks(shop, url, ws.number, secret, secretIsNew);
            // Saved only after subscribeWebhooks returned. If it throws, the old address stays and
            // the next call treats the secret as new again.
            if (secretIsNew) saveSubscribedUrl(db, ws.number, url);
            if (changes.total() > 0)
                progress << ws.number << ": webhooks em " << url << " (criados " << changes.created
                         << ", reativados " << changes.updated << ", removidos " << changes.deleted << ")\n";
            // Counts a shop whose subscriptions were already in order too, though nothing is
            // printed for it.
            ++subscribed;
        } catch (const std::exception& e) {
            // Caught inside the loop, so one shop's failure leaves the other web services to be
            // subscribed.
            progress << ws.number << ": webhooks não inscritos (" << e.what()
                     << "); os pedidos chegam pela consulta periódica\n";
        }
    }
    return subscribed;
}

std::string testWebService(sql::SqlConnection& db, const store::SecretBox& secrets,
                           const std::string& number, const TransportOptions& transport) {
    const auto records = loadWebServices(db, secrets, number);
    if (records.empty()) throw std::runtime_error("web-service " + padNumber(number) + " não cadastrado");
    ShopClient shop = clientFor(records.front(), transport);
    // One product per page keeps the reply small; the call is made for its success, since a
    // refused address or key throws.
    const ShopReply reply = shop.get("products", {{"per_page", "1"}});
    std::string text = "endereço e credenciais aceitos pela loja";
    // A negative total means the shop gave none, and the text then leaves the number out; 0 is a
    // real answer and is shown.
    if (reply.total >= 0) text += " (" + std::to_string(reply.total) + " produtos no site)";
    return text;
}

}  // namespace pedweb::sync
