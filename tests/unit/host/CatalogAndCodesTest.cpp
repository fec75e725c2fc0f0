#include <gtest/gtest.h>

#include "host/CodeHelpers.h"
#include "host/MessageCatalog.h"
#include "host/Services.h"
#include "ui/EditMask.h"

using namespace pedweb::host;

namespace {

TEST(MessageCatalogTest, FirstBarEndsTheKeyAndKeysIgnoreCase) {
    TMessageCatalog catalog("msgPadrao", {"Prod|Produto|Não há produto cadastrado.",
                                          "ProdFin_inf|Informe o produto final.", "sem barra"});
    EXPECT_EQ(CatalogText(catalog, MessageKey{"prod"}), "Produto|Não há produto cadastrado.");
    EXPECT_EQ(CatalogText(catalog, MessageKey{"ProdFin_Inf"}), "Informe o produto final.");
    EXPECT_EQ(catalog.size(), 2u);
}

TEST(MessageCatalogTest, AKeyNotHeldReturnsTheKeyItself) {
    TMessageCatalog catalog("msgPadrao", {"Sim|Sim"});
    EXPECT_EQ(CatalogText(catalog, MessageKey{"CDCLIENTE"}), "CDCLIENTE");
    EXPECT_EQ(StandardMessages().find("Excl"), "Confirma a exclusão do registro?");
    EXPECT_EQ(StandardMessages().find("canc"), "Confirma o cancelamento das alterações?");
    EXPECT_EQ(StandardMessages().find("Nao"), std::nullopt);  // accents are part of the key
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
}

// Each mask as written, what a stored value looks like through it, and the
// value it stores back: a mask that does not fit its document would show
// digits out of place or store a different number.
struct MaskCase {
    const char* name;
    std::string mask;
    const char* expectedMask;
    const char* stored;
    const char* shown;
};

class CodeMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CodeMaskTest, ShowsAndStoresTheCode) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(c.mask, c.expectedMask);
    const auto mask = pedweb::ui::EditMask::parse(c.mask);
    const auto cells = mask.cellsOf(c.stored);
    EXPECT_EQ(mask.displayOf(cells), c.shown);
    EXPECT_TRUE(mask.complete(cells));
    EXPECT_EQ(mask.valueOf(cells), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, CodeMaskTest,
    ::testing::Values(MaskCase{"Person", PersonDocumentMask("F"), "999.999.999-99;0;_",
                               "12345678909", "123.456.789-09"},
                      MaskCase{"Company", PersonDocumentMask("J"), "99.999.999/9999-99;0;_",
                               "11222333000181", "11.222.333/0001-81"},
                      MaskCase{"Other", PersonDocumentMask("I"), "99999999999999;0;_",
                               "12345678901234", "12345678901234"},
                      MaskCase{"ProductTree", ProductCodeMask(0), "99.99.9999;1;_", "01.02.0003",
                               "01.02.0003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeMaskTest, UnknownPersonTypeHasNoMask) {
    EXPECT_EQ(PersonDocumentMask(""), "");
    EXPECT_EQ(PersonDocumentMask("X"), "");
}

TEST(SelectionTest, KeysJoinAndSplitWithCommas) {
    EXPECT_EQ(joinSelection({"000123", "000456"}), "000123,000456");
    EXPECT_EQ(splitSelection("000123,000456"), (std::vector<std::string>{"000123", "000456"}));
    EXPECT_TRUE(splitSelection("").empty());
}

}  // namespace
