/*
 * Turns the JSON of one order into a ShopOrder, refusing with OrderRefused what the store could
 * not hold, and computes a digest of the order's content. readShopOrder drives the rest: textOf
 * and numberOf check single fields, addressOf and documentOf also look in the order's meta data,
 * and arrayOf gives the lists to walk. Nothing is shortened to fit its column: a text too long
 * refuses the whole order. Absent numbers stay without a value so that they are not mistaken for
 * zero, except in charges, where they count as 0. contentDigest works on the filled structure and
 * not on the JSON, so fields that were not read cannot affect it.
 */
#include "ShopOrder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Digest.h"
#include "Payloads.h"
#include "TimeZone.h"
#include "data/Utf8.h"

namespace pedweb::sync {
namespace {

// The largest amount and quantity a received order may carry: what the
// ERP's money and quantity columns hold (13 digits before the point).
constexpr double kMaxAmount = 1e13;

// Shops give the same field as text or as a whole number, so 42 and "42" both come out as "42". A
// missing key, null and other types give "", and the caller decides whether that matters.
std::string rawText(const Json& object, const char* key) {
    if (!object.is_object()) return "";
    const auto found = object.find(key);
    if (found == object.end()) return "";
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number_integer()) return std::to_string(found->get<long long>());
    if (found->is_number_unsigned()) return std::to_string(found->get<unsigned long long>());
    return "";
}

// A text of the order, refused when it is longer than its column.
std::string textOf(const Json& object, const char* key, std::size_t width, const std::string& what) {
    // A number with a fraction or beyond 64 bits where a code or text goes.
    if (object.is_object() && object.contains(key) && object[key].is_number_float())
        throw OrderRefused(what + " não é um número inteiro que caiba no limite de " + std::to_string(width) +
                           " caracteres");
    std::string value = rawText(object, key);
    // Counted in characters and not bytes, so accented letters do not use up the width twice.
    const std::size_t n = data::utf8Length(value);
    if (n > width)
        throw OrderRefused(what + " com " + std::to_string(n) + " caracteres (o limite é " +
                           std::to_string(width) + ")");
    return value;
}

// A number the shop gives as JSON number or decimal text; "" and null are
// no number. Infinite, not-a-number and out-of-range values are refused.
std::optional<double> numberOf(const Json& object, const char* key, const std::string& what,
                               bool negativeAllowed) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    double value = 0;
    if (found->is_number()) {
        value = found->get<double>();
    } else if (found->is_string()) {
        const std::string text = found->get<std::string>();
        if (text.empty()) return std::nullopt;
        // strtod sets errno on a range error but never clears it, so an older value would be taken
        // for one of this call.
        errno = 0;
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        // The whole text must be used up: "10 kg" stops at the space and is refused, and so is
        // text that does not begin with a number.
        if (end == text.c_str() || *end != '\0')
            throw OrderRefused(what + " não é um número: \"" + text.substr(0, 40) + "\"");
        // ERANGE covers both ends. "1e999" is made infinite and refused just below, while "1e-400"
        // is merely too small and stays at about zero.
        if (errno == ERANGE && std::fabs(value) > 1) value = HUGE_VAL;
    } else {
        // A boolean, list or object is refused rather than taken as missing.
        throw OrderRefused(what + " não é um número");
    }
    // strtod also accepts "inf" and "nan", which are stopped here. The limit itself is out of
    // range: 1e13 has 14 digits before the point.
    if (!std::isfinite(value) || std::fabs(value) >= kMaxAmount)
        throw OrderRefused(what + " fora do que o valor pode ser");
    if (value < 0 && !negativeAllowed) throw OrderRefused(what + " negativo");
    return value;
}

// The order of the entries in meta_data decides, not the order of `keys`: the first entry that
// matches any wanted key and has text wins. An entry with an empty value is passed over, so a
// later one can still answer.
std::string metaValue(const Json& order, std::initializer_list<const char*> keys) {
    const auto found = order.find("meta_data");
    if (found == order.end() || !found->is_array()) return "";
    for (const Json& meta : *found) {
        const std::string key = rawText(meta, "key");
        for (const char* wanted : keys)
            if (key == wanted) {
                const std::string value = rawText(meta, "value");
                if (!value.empty()) return value;
            }
    }
    return "";
}

OrderAddress addressOf(const Json& order, const std::string& kind, const std::string& label) {
    const Json empty = Json::object();
    const auto found = order.find(kind);
    // An address that is missing or not an object is read as an empty one. Its fields come out
    // empty, though the plugin's can still be found in the meta data. `empty` is a local of its
    // own because `a` is a reference and needs something that lives as long.
    const Json& a = found != order.end() && found->is_object() ? *found : empty;
    OrderAddress r;
    auto field = [&](const char* key, std::size_t width, const std::string& what) {
        return textOf(a, key, width, what + " do endereço " + label);
    };
    // The checkout plugin's own fields, in the address or as the order's meta data.
    auto plugin = [&](const char* key, std::size_t width, const std::string& what) {
        std::string value = field(key, width, what);
        if (value.empty()) {
            // For kind "billing" and key "number" the names tried are "_billing_number" and
            // "billing_number".
            const std::string meta = "_" + kind + "_" + key, bare = kind + "_" + key;
            value = metaValue(order, {meta.c_str(), bare.c_str()});
            // The meta value did not pass through textOf, so its width is checked here.
            if (data::utf8Length(value) > width)
                throw OrderRefused(what + " do endereço " + label + " com " +
                                   std::to_string(data::utf8Length(value)) + " caracteres (o limite é " +
                                   std::to_string(width) + ")");
        }
        return value;
    };
    r.firstName = field("first_name", widths::kName, "nome");
    r.lastName = field("last_name", widths::kName, "sobrenome");
    r.company = field("company", widths::kName, "empresa");
    r.email = field("email", widths::kEmail, "e-mail");
    r.phone = field("phone", widths::kPhone, "telefone");
    // The mobile number is used when the ordinary one is empty, and never replaces it.
    if (r.phone.empty()) r.phone = plugin("cellphone", widths::kPhone, "celular");
    r.street = field("address_1", widths::kStreet, "logradouro");
    r.number = plugin("number", widths::kNumber, "número");
    r.complement = field("address_2", widths::kStreet, "complemento");
    r.neighbourhood = plugin("neighborhood", widths::kPlace, "bairro");
    r.city = field("city", widths::kPlace, "cidade");
    r.state = field("state", widths::kState, "estado");
    r.postcode = field("postcode", widths::kPostcode, "CEP");
    r.country = field("country", widths::kCountry, "país");
    return r;
}

// The CPF or CNPJ the customer gave: in the billing address, or as meta data.
std::string documentOf(const Json& order) {
    const auto billing = order.find("billing");
    std::string digits;
    // A cpf that yields digits wins over the cnpj, and the meta data is searched when neither
    // gives any. A billing that is not an object is harmless, since rawText gives "" for it.
    if (billing != order.end())
        for (const char* key : {"cpf", "cnpj"})
            if (digits.empty()) digits = digitsOf(rawText(*billing, key));
    if (digits.empty())
        digits = digitsOf(metaValue(order, {"billing_cpf", "billing_cnpj", "_billing_cpf", "_billing_cnpj"}));
    // The width applies to the digits, so the punctuation a customer typed does not count against
    // it.
    if (digits.size() > widths::kDocument)
        throw OrderRefused("CPF/CNPJ com " + std::to_string(digits.size()) + " dígitos");
    return digits;
}

// Returns a reference into `order`, so it is valid as long as the order is. The empty list is
// static because a local one would be gone by the time the caller walks it.
const Json& arrayOf(const Json& order, const char* key) {
    static const Json empty = Json::array();
    const auto found = order.find(key);
    return found != order.end() && found->is_array() ? *found : empty;
}

}  // namespace

// Covers the same fields as the digest's address list. A field added to OrderAddress belongs here
// too, or an address holding that alone would count as empty.
bool OrderAddress::empty() const {
    return firstName.empty() && lastName.empty() && company.empty() && email.empty() &&
           phone.empty() && street.empty() && number.empty() && complement.empty() &&
           neighbourhood.empty() && city.empty() && state.empty() && postcode.empty() &&
           country.empty();
}

// Refuses the order at the first field that does not fit, so the caller gets a complete ShopOrder
// or an exception, never a half-filled one.
ShopOrder readShopOrder(const Json& json) {
    if (!json.is_object()) throw OrderRefused("pedido que não é um objeto JSON");
    ShopOrder o;
    o.siteId = textOf(json, "id", widths::kSiteId, "código do pedido");
    // textOf gives "" for a missing id, and without an id the order could not be told from others.
    if (o.siteId.empty()) throw OrderRefused("pedido sem código na resposta da loja");
    o.status = textOf(json, "status", widths::kStatus, "situação");
    o.customerId = textOf(json, "customer_id", widths::kSiteId, "código do cliente no site");
    // The API gives 0 for a guest order; an empty id then stands for no registered customer.
    if (o.customerId == "0") o.customerId.clear();
    o.paymentMethod = textOf(json, "payment_method", widths::kPaymentMethod, "forma de pagamento");
    o.document = documentOf(json);
    o.note = textOf(json, "customer_note", widths::kNote, "observação do cliente");
    auto instant = [&](const char* key) -> std::optional<std::time_t> {
        const std::string text = rawText(json, key);
        if (text.empty()) return std::nullopt;
        const auto when = instantOfGmt(text);
        // No date is accepted, but one that cannot be read refuses the order instead of passing as
        // absent.
        if (!when) throw OrderRefused(std::string("data inválida em ") + key + ": " + text.substr(0, 40));
        return when;
    };
    o.created = instant("date_created_gmt");
    o.modified = instant("date_modified_gmt");
    // The first 19 characters are the length of YYYY-MM-DDTHH:MM:SS, so fractions and an offset
    // are dropped. This is the shop's local time kept as text, while `created` is the instant.
    o.createdText = rawText(json, "date_created").substr(0, 19);
    o.total = numberOf(json, "total", "total do pedido", false);
    o.shippingTotal = numberOf(json, "shipping_total", "total do frete", false);
    o.discountTotal = numberOf(json, "discount_total", "total de descontos", false);
    o.taxTotal = numberOf(json, "total_tax", "total de impostos", false);
    o.billing = addressOf(json, "billing", "de cobrança");
    o.shipping = addressOf(json, "shipping", "de entrega");
    int n = 0;
    for (const Json& l : arrayOf(json, "line_items")) {
        // Numbered from 1, so that a refusal names the line as the user counts it.
        const std::string item = "item " + std::to_string(++n);
        OrderLine line;
        line.siteId = textOf(l, "id", widths::kSiteId, "código do " + item);
        line.productId = textOf(l, "product_id", widths::kSiteId, "código do produto do " + item);
        // A product id of 0 is treated as no product, as with the customer above.
        if (line.productId == "0") line.productId.clear();
        line.sku = textOf(l, "sku", widths::kSiteId, "SKU do " + item);
        line.name = textOf(l, "name", widths::kItemName, "nome do " + item);
        line.quantity = numberOf(l, "quantity", "quantidade do " + item, false);
        line.price = numberOf(l, "price", "preço do " + item, false);
        line.total = numberOf(l, "total", "total do " + item, false);
        o.lines.push_back(std::move(line));
    }
    // The count starts again, so the messages number each list from 1.
    n = 0;
    for (const Json& s : arrayOf(json, "shipping_lines")) {
        const std::string what = "frete " + std::to_string(++n);
        OrderCharge c;
        c.kind = 'F';
        c.siteId = textOf(s, "id", widths::kSiteId, "código do " + what);
        c.method = textOf(s, "method_id", widths::kName, "método do " + what);
        c.title = textOf(s, "method_title", widths::kItemName, "nome do " + what);
        // An amount that is absent counts as 0 here, unlike the totals and line prices, which stay
        // without a value.
        c.amount = numberOf(s, "total", "valor do " + what, false).value_or(0);
        o.charges.push_back(std::move(c));
    }
    n = 0;
    for (const Json& f : arrayOf(json, "fee_lines")) {
        const std::string what = "taxa " + std::to_string(++n);
        OrderCharge c;
        c.kind = 'T';
        c.siteId = textOf(f, "id", widths::kSiteId, "código da " + what);
        c.title = textOf(f, "name", widths::kItemName, "nome da " + what);
        // A fee may be negative: shops give discounts as fees too.
        c.amount = numberOf(f, "total", "valor da " + what, true).value_or(0);
        // Summed with their signs: fees of 10 and -3 add 7. Shipping lines are charges as well but
        // are left out of this sum.
        o.feesTotal += c.amount;
        o.charges.push_back(std::move(c));
    }
    return o;
}

// Covers amounts, note, addresses, payment method, lines and charges. The status, the dates, the
// customer id and the document are left out, so a change of those alone gives the same digest. Any
// change to what is listed or to its order changes the digests of orders that are themselves
// unchanged.
std::string ShopOrder::contentDigest() const {
    // An absent number becomes null, so it hashes differently from 0.
    auto number = [](const std::optional<double>& v) { return v ? Json(*v) : Json(); };
    auto address = [](const OrderAddress& a) {
        return Json::array({a.firstName, a.lastName, a.company, a.email, a.phone, a.street, a.number,
                            a.complement, a.neighbourhood, a.city, a.state, a.postcode, a.country});
    };
    // The JSON library keeps object keys sorted, so the order in which the names are written here
    // does not affect the digest.
    Json all = {{"total", number(total)},       {"shipping", number(shippingTotal)},
                {"discount", number(discountTotal)}, {"tax", number(taxTotal)},
                {"note", note},                 {"billing", address(billing)},
                {"delivery", address(shipping)}, {"payment", paymentMethod}};
    Json lineList = Json::array();
    // Lists hash by position, so the same lines in another order give another digest.
    for (const OrderLine& l : lines)
        lineList.push_back({l.siteId, l.productId, l.sku, l.name, number(l.quantity), number(l.price),
                            number(l.total)});
    Json chargeList = Json::array();
    // Each fee is hashed by itself, so feesTotal need not be: two fees that change but keep their
    // sum still change the digest.
    for (const OrderCharge& c : charges)
        chargeList.push_back({std::string(1, c.kind), c.siteId, c.method, c.title, c.amount});
    all["lines"] = lineList;
    all["charges"] = chargeList;
    return sha256Hex(all.dump());
}

}  // namespace pedweb::sync
