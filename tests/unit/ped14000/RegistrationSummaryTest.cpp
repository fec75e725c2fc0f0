// The line that says what an automatic registration attached and skipped.
#include <gtest/gtest.h>

#include "screens/ped14001/Summary.h"

namespace pedweb::screens {
namespace {

struct SummaryCase {
    const char* name;
    host::ReplyCounts counts;
    const char* line;
};

class RegistrationSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(RegistrationSummaryTest, SaysWhatWasAttachedAndSkipped) {
    // "01" is the price table's code, which appears in the text only beside products without a
    // price.
    EXPECT_EQ(registrationSummary(GetParam().counts, "01"), GetParam().line);
}

// Each group present in the counts gets its own line, always clients, payment modes, products: the
// second case gives products before payment modes and still gets them last. A zero for present,
// inactive or unpriced drops that part, while zero attached reads "Nenhum" or "Nenhuma" by the
// noun's gender. So 8 attached, 0 present and 2 unpriced make two parts. One takes the singular,
// "já estava" against "já estavam", and no counts at all give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationSummaryTest,
    ::testing::Values(
        SummaryCase{"ProductsWithoutPrice",
                    {{"productsAttached", 8}, {"productsPresent", 0}, {"productsUnpriced", 2}},
                    "8 produtos cadastrados; 2 sem preço na tabela 01"},
        SummaryCase{"OneOfEachInTheDialogsOrder",
                    {{"clientsAttached", 1},
                     {"clientsPresent", 1},
                     {"clientsInactive", 1},
                     {"productsAttached", 1},
                     {"productsPresent", 0},
                     {"productsUnpriced", 1},
                     {"paymentModesAttached", 1},
                     {"paymentModesPresent", 0}},
                    "1 cliente cadastrado; 1 já estava no web-service; 1 inativo\n"
                    "1 modalidade de pagamento cadastrada\n"
                    "1 produto cadastrado; 1 sem preço na tabela 01"},
        SummaryCase{"NothingNew",
                    {{"clientsAttached", 0},
                     {"clientsPresent", 5},
                     {"paymentModesAttached", 0},
                     {"paymentModesPresent", 2}},
                    "Nenhum cliente cadastrado; 5 já estavam no web-service\n"
                    "Nenhuma modalidade de pagamento cadastrada; 2 já estavam no web-service"},
        SummaryCase{"ReplyWithoutCounts", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::screens
