// The pieces of the shop transport that can be checked on their own.
#include <gtest/gtest.h>

#include "sync/Digest.h"
#include "sync/OAuthSignature.h"
#include "sync/Payloads.h"
#include "sync/ShopClient.h"
#include "sync/ShopUrl.h"

namespace pedweb::sync {
namespace {

TEST(OAuthSignature, BaseStringFollowsTheProtocolExample) {
    // The worked example of RFC 5849, section 3.4.1.1.
    const QueryParams params = {{"b5", "=%3D"},
                                {"a3", "a"},
                                {"c@", ""},
                                {"a2", "r b"},
                                {"oauth_consumer_key", "9djdj82h48djs9d2"},
                                {"oauth_token", "kkk9d7dh3k39sjv7"},
                                {"oauth_signature_method", "HMAC-SHA1"},
                                {"oauth_timestamp", "137131201"},
                                {"oauth_nonce", "7d8f3e4a"},
                                {"c2", ""},
                                {"a3", "2 q"}};
    EXPECT_EQ(oauthBaseString("POST", "http://example.com/request", params),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%"
              "253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_"
              "nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%"
              "26oauth_token%3Dkkk9d7dh3k39sjv7");
}

TEST(OAuthSignature, SignedQueryCarriesNoSecret) {
    const auto signed_ = oauthSign("GET", "http://127.0.0.1:8080/wp-json/wc/v3/orders",
                                   {{"page", "2"}}, "ck_x", "cs_segredo", "1700000000", "abc");
    for (const auto& [key, value] : signed_) EXPECT_EQ(value.find("cs_segredo"), std::string::npos);
    EXPECT_EQ(signed_.back().first, "oauth_signature");
    const auto again = oauthSign("GET", "http://127.0.0.1:8080/wp-json/wc/v3/orders",
                                 {{"page", "2"}}, "ck_x", "cs_outro", "1700000000", "abc");
    EXPECT_NE(signed_.back().second, again.back().second);
}

TEST(Digest, HmacSha256MatchesTheStandardVector) {
    // RFC 4231, test case 2.
    const std::string mac = hmacSha256("Jefe", "what do ya want for nothing?");
    std::string hex;
    for (const unsigned char c : mac) {
        static constexpr char d[] = "0123456789abcdef";
        hex += d[c >> 4];
        hex += d[c & 15];
    }
    EXPECT_EQ(hex, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(base64("ck:cs"), "Y2s6Y3M=");
}

TEST(RetryAfter, SecondsOrAnHttpDate) {
    const std::time_t now = 1797598800;  // 2026-12-18T13:00:00Z
    EXPECT_EQ(retryAfterWait("7", now), std::chrono::seconds(7));
    EXPECT_EQ(retryAfterWait("Fri, 18 Dec 2026 13:00:30 GMT", now), std::chrono::seconds(30));
    EXPECT_EQ(retryAfterWait("Fri, 18 Dec 2026 12:00:00 GMT", now), std::chrono::seconds(0));
    EXPECT_EQ(retryAfterWait("amanhã", now), std::nullopt);
    EXPECT_EQ(retryAfterWait("", now), std::nullopt);
}

struct UrlCase {
    const char* name;
    const char* text;
    const char* origin;
    const char* basePath;
    bool loopback;
};

class ShopUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ShopUrlTest, Parses) {
    const UrlCase& c = GetParam();
    const ShopUrl url = parseShopUrl(c.text);
    EXPECT_EQ(url.origin(), c.origin);
    EXPECT_EQ(url.basePath, c.basePath);
    EXPECT_EQ(url.loopback(), c.loopback);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ShopUrlTest,
    ::testing::Values(UrlCase{"https", "https://loja.exemplo.com.br", "https://loja.exemplo.com.br:443", "", false},
                      UrlCase{"noScheme", "loja.exemplo.com.br/", "https://loja.exemplo.com.br:443", "", false},
                      UrlCase{"subFolder", " https://Exemplo.com/loja/ ", "https://exemplo.com:443", "/loja", false},
                      UrlCase{"loopbackHttp", "http://127.0.0.1:8080", "http://127.0.0.1:8080", "", true},
                      UrlCase{"loopbackRange", "http://127.9.9.9", "http://127.9.9.9:80", "", true},
                      UrlCase{"ipv6", "http://[::1]:81/x", "http://[::1]:81", "/x", true},
                      UrlCase{"localhost", "http://localhost:81", "http://localhost:81", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShopUrl, RefusesWhatIsNotAShopAddress) {
    for (const char* text : {"", "ftp://loja.com", "https://user:pw@loja.com", "https://loja.com:99999",
                             "https://:8080", "https://loja.com:8a"})
        EXPECT_THROW(parseShopUrl(text), std::invalid_argument) << text;
}

TEST(Payloads, EndedPromotionIsCleared) {
    ProductRow row;
    row.sku = "01.02.0001";
    row.price = 10;
    row.promoPrice = 8;
    row.promoTo = data::DateTime::fromIso("2020-01-01T00:00:00");
    EXPECT_EQ(productPayload(row)["sale_price"], "");
    row.promoTo = data::DateTime::fromIso("2099-01-01T00:00:00");
    EXPECT_EQ(productPayload(row)["sale_price"], "8.00");
}

TEST(Payloads, CompanyGoesAsCompanyWithItsCnpj) {
    ClientRow row;
    row.personType = "J";
    row.document = "12.345.678/0001-95";
    row.legalName = "Mercado Bom Ltda";
    row.tradeName = "Mercado Bom";
    const Json c = customerPayload(row);
    EXPECT_EQ(c["billing"]["company"], "Mercado Bom Ltda");
    EXPECT_EQ(c["first_name"], "Mercado Bom");
    EXPECT_EQ(c["meta_data"][1]["key"], "billing_cnpj");
    EXPECT_EQ(c["meta_data"][1]["value"], "12345678000195");
}

}  // namespace
}  // namespace pedweb::sync
