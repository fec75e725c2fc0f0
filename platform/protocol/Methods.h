#pragma once
// The remote object's methods: each one's name, its arguments in call order
// with their kinds, and the layout of its reply (none for writes and
// commands), written from the one list in MethodList.h. The screens call
// through these constants and the server builds its method table from the
// same list.
#include <array>
#include <span>
#include <string_view>

#include "Columns.h"
#include "MethodList.h"
#include "Replies.h"

namespace pedweb::protocol {

enum class ArgKind { Text, Delta };

struct Argument {
    std::string_view name;
    ArgKind kind = ArgKind::Text;
};

struct Method {
    std::string_view name;
    std::span<const Argument> arguments;
    Layout reply;                     // empty: the reply carries no packet
    std::span<const replies::Count> counts{};  // a command's named counts
};

// A method's reply column in MethodList.h is a packet layout or a command's
// counts; these split it into the two members of Method.
constexpr Layout packetLayout(Layout layout) { return layout; }
constexpr Layout packetLayout(const replies::CommandReply&) { return {}; }
constexpr std::span<const replies::Count> replyCounts(Layout) { return {}; }
constexpr std::span<const replies::Count> replyCounts(const replies::CommandReply& reply) {
    return reply.counts;
}

namespace arguments {

// A filter argument takes "T" for all or one code.
inline constexpr Argument kDelta[] = {{"delta", ArgKind::Delta}};
inline constexpr Argument kWebService[] = {{"webService"}};
inline constexpr Argument kWebServiceAndClient[] = {{"webService"}, {"client"}};
inline constexpr Argument kWebServiceProductAndPriceTable[] = {
    {"webService"}, {"product"}, {"priceTable"}};
inline constexpr Argument kWebServiceProductAndPhoto[] = {{"webService"}, {"product"}, {"photo"}};
inline constexpr Argument kWebServiceAndProduct[] = {{"webService"}, {"product"}};
inline constexpr Argument kWebServiceAndPaymentMode[] = {{"webService"}, {"paymentMode"}};
inline constexpr Argument kWebServiceAndOrder[] = {{"webService"}, {"order"}};
inline constexpr Argument kWebServiceOrderAndItem[] = {{"webService"}, {"order"}, {"item"}};
inline constexpr Argument kPriceTable[] = {{"priceTable"}};
inline constexpr Argument kReceiptType[] = {{"receiptType"}};
inline constexpr Argument kPaymentForm[] = {{"paymentForm"}};
inline constexpr Argument kClient[] = {{"client"}};
inline constexpr Argument kPriceTableAndProduct[] = {{"priceTable"}, {"product"}};
inline constexpr Argument kPaymentMode[] = {{"paymentMode"}};
inline constexpr Argument kBranchAndProduct[] = {{"branch"}, {"product"}};
// The three selections are "T", "N" or a list of codes (Selection.h).
inline constexpr Argument kAutoRegistration[] = {{"webService"}, {"priceTable"},   {"clients"},
                                                 {"products"},   {"paymentModes"}, {"firstProduct"},
                                                 {"lastProduct"}};

}  // namespace arguments

namespace methods {

// One constant per method, named as the method: methods::GetCliePedWeb.
#define PEDWEB_DECLARE_METHOD(name, args, reply) \
    inline constexpr Method name{#name, arguments::args, packetLayout(replies::reply), \
                                 replyCounts(replies::reply)};
PEDWEB_REMOTE_METHODS(PEDWEB_DECLARE_METHOD)
#undef PEDWEB_DECLARE_METHOD

}  // namespace methods

// Every method of the remote object, in catalogue order.
#define PEDWEB_LIST_METHOD(name, args, reply) &methods::name,
inline constexpr const Method* kMethodList[] = {PEDWEB_REMOTE_METHODS(PEDWEB_LIST_METHOD)};
#undef PEDWEB_LIST_METHOD
inline constexpr std::span<const Method* const> kMethods{kMethodList};

// The method of that name; nullptr when the object has none.
constexpr const Method* findMethod(std::string_view name) {
    for (const Method* method : kMethods)
        if (method->name == name) return method;
    return nullptr;
}

}  // namespace pedweb::protocol
