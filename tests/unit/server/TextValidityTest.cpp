// Text entering the store is well-formed UTF-8: a lone surrogate spelled as a
// JSON escape is refused as a bad argument, whatever the method and field;
// a row stored with invalid bytes before that was checked is read with the
// bad bytes replaced and never fails a list.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "adapters/http/JsonRpc.h"

namespace pedweb::server::testing {
namespace {

using data::ChangeOp;
using data::DeltaChange;

// Stands for the bad text in a request; replaced by its JSON escape.
constexpr const char* kMark = "@@MARCA@@";
// The backslash is doubled so that the request body holds the six characters of a JSON escape.
// DC80 is a low surrogate, which means nothing in UTF-16 without a high one before it.
constexpr const char* kLoneSurrogate = "\\udc80";

// Adds the wire path to the store fixture. A backslash placed in a value would itself be escaped
// by the JSON encoder, so the bad escape can only be put in after encoding.
class TextValidityTest : public StoreTest {
  protected:
    // The call as the server gets it: encoded, the mark turned into a lone
    // surrogate's escape, parsed and dispatched.
    Outcome callWire(const protocol::Method& method, const std::vector<http::RpcParam>& params) {
        std::string body = http::encodeRequest(1, method.name, params);
        // The search restarts from the beginning after each replacement. It ends because the
        // escape does not contain the mark, so every pass leaves one mark fewer.
        for (auto at = body.find(kMark); at != std::string::npos; at = body.find(kMark))
            body.replace(at, std::string_view(kMark).size(), kLoneSurrogate);
        // A refusal can come from the body as a whole, from the single call in it, or from the
        // dispatcher. All three leave here as the same Outcome, so a test need not know which
        // stage noticed the bad text.
        auto parsed = http::parseRequestBody(body);
        if (parsed.failure) return *parsed.failure;
        auto& call = parsed.calls.at(0);
        if (call.invalid) return *call.invalid;
        Params values;
        // The values are moved out of the parsed call, which must not be read for its parameters
        // afterwards.
        for (auto& p : call.params) values.push_back(std::move(p));
        return dispatcher_->call(call.method, values);
    }
};

// One delta with the mark in one of its fields. The reader supplies the packet from which the
// delta for the writing method is built, so the two must deal with the same list.
struct SurrogateCase {
    const char* name;
    const protocol::Method* method;
    const protocol::Method* reader;
    DeltaChange change;
    const char* counted;  // rows that must not change in number
};

class SurrogateTest : public TextValidityTest, public ::testing::WithParamInterface<SurrogateCase> {};

TEST_P(SurrogateTest, IsRefusedAsABadArgumentAndNothingIsStored) {
    const auto& c = GetParam();
    // The readers differ in their parameters, so the arguments are chosen by comparing method
    // addresses. A case with a new reader falls to the last branch, web service 0001 and "T",
    // unless it gets a branch of its own.
    const Params args = c.reader == &remote::GetPedidoWeb ? Params{text("T")}
                        : c.reader == &remote::GetFotoPedWeb
                            ? Params{text("0001"), text("000002"), text("T")}
                        : c.reader == &remote::GetProdPedWeb ? Params{text("0002"), text("T"), text("02")}
                                                             : Params{text("0001"), text("T")};
    const auto packet = read(*c.reader, args);
    // Taken before the call, so the check at the end holds whatever number of rows the fixture
    // starts with.
    const double before = count(c.counted);
    const auto outcome = callWire(*c.method, {deltaOf(packet, {c.change})});
    // The assertion stops the test here on success of the call; going on would make std::get throw
    // and hide the reason.
    ASSERT_TRUE(std::holds_alternative<http::RpcFailure>(outcome)) << "aceito";
    const auto& f = std::get<http::RpcFailure>(outcome);
    EXPECT_EQ(f.code, -32602);
    // The code -32602 covers every kind of invalid parameter in JSON-RPC, so the message is
    // checked too: a refusal for some other bad argument would not count.
    EXPECT_NE(f.message.find("substituto isolado"), std::string::npos) << f.message;
    EXPECT_EQ(count(c.counted), before);
}

// The inserts put the mark among the new values, while the last case puts it in the key of a
// delete's old values. Both halves of a change are thus covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, SurrogateTest,
    ::testing::Values(
        SurrogateCase{"WebServiceName",
                      &remote::SetPedidoWeb,
                      &remote::GetPedidoWeb,
                      {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"DSWEBSERVICE", kMark}}},
                      "PEDIDOWEB"},
        SurrogateCase{"ConsumerSecret",
                      &remote::SetPedidoWeb,
                      &remote::GetPedidoWeb,
                      {ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"DSSENHACLIENTE", kMark}}},
                      "PEDIDOWEB"},
        SurrogateCase{"ProductDescription",
                      &remote::SetProdWeb,
                      &remote::GetProdPedWeb,
                      {ChangeOp::Insert,
                       {},
                       {{"NRSEQWEBSERVICE", "0002"}, {"CDPRODUTO", "000001"}, {"DSDESCRICAO", kMark}}},
                      "WSPRODUTO"},
        SurrogateCase{"PaymentModeSiteCode",
                      &remote::SetModWeb,
                      &remote::GetModPedWeb,
                      {ChangeOp::Insert,
                       {},
                       {{"NRSEQWEBSERVICE", "0001"}, {"CDMODPGTO", "00003"}, {"CDMODEXTERNO", kMark}}},
                      "WSMODPGTO"},
        SurrogateCase{"PhotoLink",
                      &remote::SetFotoWeb,
                      &remote::GetFotoPedWeb,
                      {ChangeOp::Insert,
                       {},
                       {{"NRSEQWEBSERVICE", "0001"},
                        {"CDPRODUTO", "000002"},
                        {"NRSEQPROD", "0099"},
                        {"DSLINKFOTO", kMark}}},
                      "WSFOTO"},
        SurrogateCase{"KeyInOldValues",
                      &remote::SetPedidoWeb,
                      &remote::GetPedidoWeb,
                      {ChangeOp::Delete, {{"NRSEQWEBSERVICE", kMark}}, {}},
                      "PEDIDOWEB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextValidityTest, SurrogateInAPlainArgumentIsRefused) {
    // Here the text is the argument itself and not a field inside a delta, so the message is
    // expected to point to it by position, counted from 1.
    const auto outcome = callWire(remote::GetPedidoWeb, {data::Value(std::string(kMark))});
    ASSERT_TRUE(std::holds_alternative<http::RpcFailure>(outcome));
    const auto& f = std::get<http::RpcFailure>(outcome);
    EXPECT_EQ(f.code, -32602);
    EXPECT_NE(f.message.find("Parâmetro 1 inválido"), std::string::npos) << f.message;
}

TEST_F(TextValidityTest, ValidSurrogatePairIsStoredAsItsCharacter) {
    const auto packet = read(remote::GetPedidoWeb, {text("T")});
    std::string body = http::encodeRequest(
        1, remote::SetPedidoWeb.name,
        {deltaOf(packet, {{ChangeOp::Insert, {}, {{"NRSEQWEBSERVICE", "0009"}, {"DSWEBSERVICE", kMark}}}})});
    // The mark occurs once in this body, so one replacement is enough. The pair D83D DE00 gives
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, whose UTF-8 form is the four bytes F0 9F 98 80
    // expected below.
    body.replace(body.find(kMark), std::string_view(kMark).size(), "Loja \\ud83d\\ude00");
    auto parsed = http::parseRequestBody(body);
    ASSERT_FALSE(parsed.calls.at(0).invalid);
    Params values;
    for (auto& p : parsed.calls.at(0).params) values.push_back(std::move(p));
    ASSERT_TRUE(std::holds_alternative<http::RpcResult>(dispatcher_->call(remote::SetPedidoWeb.name, values)));
    EXPECT_EQ(scalar("SELECT DSWEBSERVICE FROM PEDIDOWEB WHERE NRSEQWEBSERVICE = '0009'"),
              data::Value(std::string("Loja \xF0\x9F\x98\x80")));
}

// Bytes no check lets in any more, written as an older version could have
// (SQLite keeps any bytes; PostgreSQL never held them).
TEST_F(TextValidityTest, StoredInvalidBytesAreReadReplacedAndReportedOnce) {
    if (pedweb::testing::onPostgres()) GTEST_SKIP() << "PostgreSQL never stores invalid UTF-8";
    // ED B2 80 is the surrogate DC80 written as if it were a three-byte character, and C3 opens a
    // two-byte character that the end of the text cuts off.
    const std::string bad = "Loja \xED\xB2\x80 antiga \xC3";
    {
        auto db = pool_->acquire();
        db->execute("UPDATE PEDIDOWEB SET DSWEBSERVICE = ? WHERE NRSEQWEBSERVICE = '0001'", {bad});
        // No product code in the condition, so all products of the web service get the bad text
        // and one list meets it in each of its rows.
        db->execute("UPDATE WSPRODUTO SET DSDESCRICAO = ? WHERE NRSEQWEBSERVICE = '0001'", {bad});
    }
    // EF BF BD is U+FFFD. The three bytes of the surrogate become one replacement character, not
    // three, and the cut-off lead byte becomes another.
    const std::string shown = "Loja \xEF\xBF\xBD antiga \xEF\xBF\xBD";
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 3; ++round) {
        const auto services = read(remote::GetPedidoWeb, {text("T")});
        EXPECT_EQ(cell(services, 0, "DSWEBSERVICE"), data::Value(shown));
        ok(remote::GetWeb, {text("T")});
        const auto products = read(remote::GetProdPedWeb, {text("0001"), text("T"), text("01")});
        ASSERT_FALSE(products.rows.empty());
        EXPECT_EQ(cell(products, 0, "DSDESCRICAO"), data::Value(shown));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Once per read and connection, not once per row or call.
    std::size_t lines = 0;
    // The next search starts one past the last match; starting at the match itself would find it
    // for ever.
    for (auto at = log.find("UTF-8 inválido"); at != std::string::npos; at = log.find("UTF-8 inválido", at + 1))
        ++lines;
    EXPECT_GE(lines, 1u) << log;
    // Three rounds of three calls make nine calls, so a line from every one of them would exceed
    // this bound of six.
    EXPECT_LE(lines, 3u * 2u) << log;
    EXPECT_NE(log.find("DSWEBSERVICE"), std::string::npos) << log;
}

}  // namespace
}  // namespace pedweb::server::testing
