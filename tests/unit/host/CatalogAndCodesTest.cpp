#include <gtest/gtest.h>

#include "host/CodeHelpers.h"
#include "host/MessageCatalog.h"
#include "host/Services.h"

using namespace pedweb::host;

namespace {

TEST(MessageCatalogTest, FirstBarEndsTheKeyAndKeysIgnoreCase) {
    TMessageCatalog catalog("msgPadrao", {"Prod|Produto|Não há produto cadastrado.",
                                          "ProdFin_inf|Informe o produto final.", "sem barra"});
    EXPECT_EQ(CatalogText(catalog, "prod"), "Produto|Não há produto cadastrado.");
    EXPECT_EQ(CatalogText(catalog, "ProdFin_Inf"), "Informe o produto final.");
    EXPECT_EQ(catalog.size(), 2u);
}

TEST(MessageCatalogTest, AKeyNotHeldReturnsTheKeyItself) {
    TMessageCatalog catalog("msgPadrao", {"Sim|Sim"});
    EXPECT_EQ(CatalogText(catalog, "CDCLIENTE"), "CDCLIENTE");
    EXPECT_TRUE(StandardMessages().find("Excl").has_value());
    EXPECT_TRUE(StandardMessages().find("canc").has_value());
}

struct PadCase {
    const char* name;
    const char* text;
    int width;
    const char* expected;
};

class PadCodeTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadCodeTest, FillsWithZerosOnTheLeft) {
    EXPECT_EQ(PadCode(GetParam().text, GetParam().width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, PadCodeTest,
                         ::testing::Values(PadCase{"Short", "7", 4, "0007"},
                                           PadCase{"Exact", "0012", 4, "0012"},
                                           PadCase{"BlanksTrimmed", " 12 ", 5, "00012"},
                                           PadCase{"Blank", "   ", 4, ""},
                                           PadCase{"LongerKeptAsIs", "123456", 4, "123456"},
                                           PadCase{"QuotesKeptAsText", "1'--", 5, "01'--"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeHelpersTest, BlankNormalizeAndMasks) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("    "));
    EXPECT_FALSE(IsBlank(" 1 "));
    std::string cpf = "123.456.789-09";
    NormalizeDocument(cpf);
    EXPECT_EQ(cpf, "12345678909");
    std::string cnpj = "11.222.333/0001-81";
    EXPECT_EQ(NormalizeDocument(cnpj), "11222333000181");
    EXPECT_EQ(PersonDocumentMask("F"), "999.999.999-99;0;_");
    EXPECT_EQ(PersonDocumentMask("J"), "99.999.999/9999-99;0;_");
    EXPECT_FALSE(PersonDocumentMask("I").empty());
    EXPECT_EQ(PersonDocumentMask(""), "");
    EXPECT_FALSE(ProductCodeMask(0).empty());
}

TEST(SelectionTest, KeysJoinAndSplitWithCommas) {
    EXPECT_EQ(joinSelection({"000123", "000456"}), "000123,000456");
    EXPECT_EQ(splitSelection("000123,000456"), (std::vector<std::string>{"000123", "000456"}));
    EXPECT_TRUE(splitSelection("").empty());
}

}  // namespace
