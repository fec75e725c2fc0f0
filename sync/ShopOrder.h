#pragma once
// An order as the shop lists it, read and checked before anything of it is
// stored: every text within its store column, every amount a finite number
// a price can be, every quantity not negative. An order that fails a check
// is refused as a whole, with the reason, and nothing of it is stored.
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ShopClient.h"

namespace pedweb::sync {

class OrderRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OrderAddress {
    std::string firstName, lastName, company, email, phone;
    std::string street, number, complement, neighbourhood, city, state, postcode, country;
    bool empty() const;
};

struct OrderLine {
    std::string siteId, productId, sku, name;
    std::optional<double> quantity, price, total;
};

// A shipping line ('F', freight) or a fee line ('T').
struct OrderCharge {
    char kind = 'F';
    std::string siteId, method, title;
    double amount = 0;
};

struct ShopOrder {
    std::string siteId, status, customerId, paymentMethod, document, note;
    std::optional<std::time_t> created, modified;  // from the *_gmt fields
    std::string createdText;                       // date_created, when no _gmt came
    std::optional<double> total, shippingTotal, discountTotal, taxTotal;
    double feesTotal = 0;
    OrderAddress billing, shipping;
    std::vector<OrderLine> lines;
    std::vector<OrderCharge> charges;

    // A digest of what the order holds (lines, charges, amounts), so a later
    // change on the shop can be told from a mere new stamp.
    std::string contentDigest() const;
};

// Throws OrderRefused naming the field that failed.
ShopOrder readShopOrder(const Json& order);

// Column widths of the store, in characters, shared with the schema.
namespace widths {
inline constexpr std::size_t kSiteId = 20;
inline constexpr std::size_t kPaymentMethod = 40;
inline constexpr std::size_t kDocument = 20;
inline constexpr std::size_t kItemName = 200;
inline constexpr std::size_t kName = 100;
inline constexpr std::size_t kEmail = 100;
inline constexpr std::size_t kPhone = 30;
inline constexpr std::size_t kStreet = 200;
inline constexpr std::size_t kNumber = 20;
inline constexpr std::size_t kPlace = 100;  // neighbourhood, city
inline constexpr std::size_t kState = 30;
inline constexpr std::size_t kPostcode = 20;
inline constexpr std::size_t kCountry = 10;
inline constexpr std::size_t kNote = 2000;
inline constexpr std::size_t kStatus = 40;
}  // namespace widths

}  // namespace pedweb::sync
