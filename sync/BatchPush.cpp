/*
 * Small rules on ids, refusals and dates that the batch templates and the pushes share. Ids are
 * handled as text, with "" for none, and become JSON numbers only in siteIdJson, on their way to
 * the shop.
 */
#include "BatchPush.h"

namespace pedweb::sync {

std::string siteIdOf(const Json& item) {
    if (!item.is_object() || !item.contains("id")) return "";
    const Json& id = item["id"];
    if (id.is_number_integer() && id.get<long long>() > 0) return std::to_string(id.get<long long>());
    // Some sites send ids as text; only a number is an id.
    if (id.is_string() && !id.get<std::string>().empty() &&
        id.get<std::string>().find_first_not_of("0123456789") == std::string::npos)
        return id.get<std::string>();
    return "";
}

Json siteIdJson(const std::string& id) {
    try {
        std::size_t used = 0;
        const long long number = std::stoll(id, &used);
        // stoll stops at the first character that is not a digit: "12a" reads 12 with `used` 2 of
        // 3, so the text is kept. Twenty nines overflow, stoll throws, and the digits go as text.
        if (used == id.size()) return number;
    } catch (const std::exception&) {
        // too long for a number: sent as its digits
    }
    return id;
}

std::string holderIdOf(const Json& error) {
    if (!error.is_object() || !error.contains("data") || !error["data"].is_object()) return "";
    const Json& data = error["data"];
    if (!data.contains("resource_id")) return "";
    return siteIdOf(Json{{"id", data["resource_id"]}});
}

std::string refusalText(const Json& item) {
    const Json& error = item["error"];
    if (!error.is_object()) return "recusado pela loja";
    std::string text = error.contains("message") && error["message"].is_string()
                           ? error["message"].get<std::string>()
                           : "recusado pela loja";
    if (error.contains("code") && error["code"].is_string())
        text += " [" + error["code"].get<std::string>() + "]";
    return text;
}

std::string knownSiteId(const std::string& stored, const std::string& lastSent) {
    const std::string id = !stored.empty() ? stored : lastSent;
    // A stored id that is not a number gives ""; lastSent is not tried then, only when nothing is
    // stored.
    return id.find_first_not_of("0123456789") == std::string::npos ? id : "";
}

bool changedSinceSent(const std::optional<data::DateTime>& changedAt,
                      const std::optional<data::DateTime>& sentAt) {
    // Without a change date nothing counts as changed; with one but no sent date it does. Equal
    // moments are not a change.
    return changedAt && (!sentAt || *changedAt > *sentAt);
}

}  // namespace pedweb::sync
