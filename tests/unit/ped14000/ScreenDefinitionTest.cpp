// The screens' binding tables against their declared events, and PED14000's
// enabling rule of the toolbar over the states of a list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "screens/Cli_ped14000.h"
#include "screens/Cli_ped14001.h"

using pedweb::data::DataPacket;
using pedweb::data::PacketColumn;
using pedweb::screens::TfrmPedWebService;

namespace {

// Each screen's binding table binds exactly the events it declares, each
// once (a second binding of one event fails at creation).
template <class Screen>
class ScreenBindingTest : public ::testing::Test {};
using Screens = ::testing::Types<TfrmPedWebService, pedweb::screens::TfrmCadAuto>;
TYPED_TEST_SUITE(ScreenBindingTest, Screens);

TYPED_TEST(ScreenBindingTest, EveryDeclaredEventHasExactlyOneBinding) {
    TypeParam screen;
    const auto& declared = TypeParam::declaredEvents();
    std::set<std::string> unique(declared.begin(), declared.end());
    EXPECT_EQ(unique.size(), declared.size()) << "an event is declared twice";
    EXPECT_EQ(unique, screen.boundEvents());
}

TEST(Ped14000Definition, CatalogueHoldsTheBarredProductText) {
    TfrmPedWebService screen;
    EXPECT_EQ(pedweb::host::CatalogText(screen.msgPadrao, "prod"),
              "Produto|Não há produto cadastrado.");
    EXPECT_EQ(pedweb::host::CatalogText(screen.msgPadrao, "Web_cad"), "Web Service já cadastrado.");
}

// The catalogue keys a screen's code asks for ("KEY" in CatalogText(msgPadrao,
// "KEY") or CatalogAsk(...)), read from its sources, by catalogue.
std::map<std::string, std::set<std::string>> askedKeys(const std::string& screenFolder,
                                                       const std::string& unit) {
    const std::filesystem::path screens = std::filesystem::path(PEDWEB_SOURCE_DIR) / "screens";
    std::vector<std::filesystem::path> files{screens / (unit + ".cpp")};
    for (const auto& entry : std::filesystem::directory_iterator(screens / screenFolder))
        if (entry.path().extension() == ".cpp") files.push_back(entry.path());
    const std::regex asked(R"re(Catalog(?:Text|Ask)\((msgPadrao|msgMensagensPadroes), "([^"]+)")re");
    std::map<std::string, std::set<std::string>> keys;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), asked), end; it != end; ++it)
            keys[(*it)[1]].insert((*it)[2]);
    }
    return keys;
}

// A key the catalogue does not hold shows as the key itself. The screens
// ask a few such keys on purpose, as dialog titles; every other key the
// code asks for must be declared, in the catalogue it is asked of, so that
// a misspelt key cannot reach the user as its own name.
template <class Screen>
std::set<std::string> keysNotHeld(const std::string& folder, const std::string& unit) {
    Screen screen;
    const auto keys = askedKeys(folder, unit);
    EXPECT_FALSE(keys.empty()) << "no catalogue use found under screens/" << folder;
    std::set<std::string> missing;
    for (const auto& [catalogName, names] : keys) {
        const pedweb::host::TMessageCatalog& catalog =
            catalogName == "msgPadrao" ? screen.msgPadrao : pedweb::host::StandardMessages();
        for (const auto& key : names)
            if (!catalog.find(key)) missing.insert(catalogName + "." + key);
    }
    return missing;
}

TEST(Ped14000Definition, OnlyTheTitleKeysAskedOfTheCatalogueAreNotHeld) {
    EXPECT_EQ((keysNotHeld<TfrmPedWebService>("ped14000", "Cli_ped14000")),
              (std::set<std::string>{"msgPadrao.CDCLIENTE", "msgPadrao.CDFORMPGTO",
                                     "msgPadrao.CDMODPGTO", "msgPadrao.CDTIPORECE"}));
}

TEST(Ped14001Definition, OnlyTheTitleKeysAskedOfTheCatalogueAreNotHeld) {
    EXPECT_EQ((keysNotHeld<pedweb::screens::TfrmCadAuto>("ped14001", "Cli_ped14001")),
              (std::set<std::string>{"msgPadrao.CLIENTE", "msgPadrao.MODALIDADE"}));
}

// The toolbar as ControlButtons leaves it, in the order of its table.
struct Expected {
    bool include, change, confirm, cadAuto, navigator;
};

struct ButtonsCase {
    const char* name;
    int rows;      // -1: the list is not open
    bool editing;  // an edit is pending
    Expected expected;
};

class ControlButtonsTest : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(ControlButtonsTest, FollowsTheStateOfTheList) {
    const ButtonsCase& c = GetParam();
    TfrmPedWebService screen;
    auto& ds = screen.cdsModPedWeb;
    if (c.rows >= 0) {
        DataPacket packet{{PacketColumn{"CDMODPGTO", pedweb::data::FieldType::Text, 5}}, {}};
        for (int i = 0; i < c.rows; ++i)
            packet.rows.push_back({std::string("0000") + char('1' + i)});
        ds.loadPacket(packet);
    }
    // The list's own insert handler moves the focus, which needs a running
    // host; only the toolbar rule is looked at here.
    ds.afterInsert = nullptr;
    if (c.editing) ds.append();
    screen.ControlButtons(screen.dtsModPedWeb);
    const Expected& e = c.expected;
    EXPECT_EQ(screen.sbtIncluir.enabled(), e.include);
    for (auto* b :
         {&screen.sbtAlterar, &screen.sbtExcluir, &screen.sbtProcurar, &screen.sbtVerificar})
        EXPECT_EQ(b->enabled(), e.change) << b->name();
    EXPECT_EQ(screen.sbtConfirmar.enabled(), e.confirm);
    EXPECT_EQ(screen.sbtCancelar.enabled(), e.confirm);
    EXPECT_EQ(screen.sbtCadAuto.enabled(), e.cadAuto);
    EXPECT_EQ(screen.dbnPadrao.enabled(), e.navigator);
    // The menu entries copy their buttons; the footer follows the list.
    EXPECT_EQ(screen.mnuIncluir.enabled(), e.include);
    EXPECT_EQ(screen.mnuVerificar.enabled(), e.change);
    EXPECT_EQ(screen.mnuConfirmar.enabled(), e.confirm);
    EXPECT_EQ(screen.mnuCadAuto.enabled(), e.cadAuto);
    EXPECT_EQ(screen.dbtNome.dataSource(), &screen.dtsModPedWeb);
    EXPECT_EQ(screen.dbnPadrao.dataSource(), &screen.dtsModPedWeb);
}

INSTANTIATE_TEST_SUITE_P(
    States, ControlButtonsTest,
    ::testing::Values(ButtonsCase{"NotOpen", -1, false, {false, false, false, false, false}},
                      ButtonsCase{"BrowsingEmpty", 0, false, {true, false, false, true, true}},
                      ButtonsCase{"BrowsingWithRecords", 2, false, {true, true, false, true, true}},
                      ButtonsCase{"Inserting", 2, true, {false, false, true, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
