// The tests' fake shop as a program, to try the connector by hand as a shop
// owner would: it serves on loopback over HTTPS (its CA's file is printed,
// for --ca-file), can point a web service of a store at itself, and takes
// commands on standard input: place and edit orders (each delivered to the
// webhooks the connector subscribed), delete a product, forge a delivery.
#include <iostream>
#include <sstream>

#include "FakeShop.h"
#include "adapters/sql/SqlConnection.h"
#include "store/SecretBox.h"

namespace {

using namespace pedweb;
using sync::testing::Delivery;
using sync::testing::FakeShop;
using sync::testing::Json;

// The same pair creates the shop in main and is written by point into the store's row, so the
// connector signs in with the credentials this shop expects. Change them here only, or the two
// sides stop matching.
constexpr const char* kKey = "ck_loja_de_teste";
constexpr const char* kSecret = "cs_loja_de_teste_segredo";

// Printed at start and again after an unknown command. The command words are matched one by one in
// main, so a new command needs both a line here and a branch there.
constexpr const char* kHelp =
    "comandos:\n"
    "  pedido ID CPF [METODO]   um pedido novo (dois itens dos SKUs 01.02.0001 e 01.02.0002)\n"
    "  situacao ID SITUACAO     o pedido mudado no painel (processing, completed, cancelled...)\n"
    "  apagar-produto ID        o produto apagado no painel\n"
    "  forjar ID                a entrega do pedido com uma assinatura errada\n"
    "  webhooks                 as inscrições na loja\n"
    "  entregas                 as entregas feitas e suas respostas\n"
    "  produtos                 quantos produtos a loja tem\n"
    "  sair\n";

// Rewrites one PEDIDOWEB row with the running shop's address, key and sealed secret. The shop must
// already be constructed, since its address is read from it.
void point(const std::string& db, const std::string& keyFile, const std::string& ws, const FakeShop& shop) {
    const auto secrets = store::SecretBox::fromKeyFile(keyFile);
    auto connection = sql::openConnection(db, sql::OpenMode::ExistingOnly);
    const auto changed = connection->execute(
        "UPDATE PEDIDOWEB SET DSWEBSERVICEURL = ?, DSCHAVECLIENTE = ?, DSSENHACIFRADA = ? WHERE NRSEQWEBSERVICE = ?",
        {shop.url(), kKey, secrets.seal(kSecret, "PEDIDOWEB.DSSENHACIFRADA"), ws});
    // An unknown number updates no row. The throw happens outside the command loop, so main's
    // outer handler prints it and the program ends with 1.
    if (changed != 1) throw std::runtime_error("web-service " + ws + " não cadastrado");
    std::cout << "web-service " << ws << " aponta para esta loja\n";
}

// A delivery without a topic header shows "?", and status 0, meaning the receiver could not be
// reached, shows as "sem resposta".
void printDeliveries(const std::vector<Delivery>& deliveries) {
    for (const Delivery& d : deliveries) {
        const auto topic = d.headers.find("X-WC-Webhook-Topic");
        std::cout << "  " << (topic == d.headers.end() ? "?" : topic->second) << " -> " << d.url << ": "
                  << (d.status ? std::to_string(d.status) : std::string("sem resposta")) << "\n";
    }
}

// Status and dates are left out on purpose: addOrder fills them from the shop's clock.
Json order(long long id, const std::string& cpf, const std::string& method) {
    Json lines = Json::array();
    for (int k = 1; k <= 2; ++k)
        lines.push_back({{"id", id * 10 + k}, {"product_id", 0}, {"sku", "01.02.000" + std::to_string(k)},
                         {"name", "Produto " + std::to_string(k)}, {"quantity", k}, {"price", 10.0},
                         {"total", std::to_string(10 * k) + ".00"}});
    return {{"id", id},
            {"customer_id", 0},
            {"billing", {{"first_name", "Cliente"}, {"last_name", "da Loja"}, {"email", "cliente@loja.exemplo"}, {"cpf", cpf}}},
            {"payment_method", method},
            {"total", "50.00"},
            {"line_items", lines}};
}

}  // namespace

int main(int argc, char** argv) {
    try {
        FakeShop shop(kKey, kSecret);
        std::cout << "loja em " << shop.url() << "\nCA: " << sync::testing::TestCertificates::shared().caFile.string()
                  << "\n";
        // Without arguments the shop just serves; any form other than --point with its three
        // values prints the usage and exits with 2.
        if (argc == 5 && std::string(argv[1]) == "--point") point(argv[2], argv[3], argv[4], shop);
        else if (argc != 1) {
            std::cerr << "uso: pedweb-fake-shop [--point BANCO ARQUIVO-DA-CHAVE NRSEQ]\n";
            return 2;
        }
        std::cout << kHelp << std::flush;
        std::string line;
        // The comma operator prints the prompt before each read, while getline alone decides
        // whether to go on, so end of input leaves the loop just as "sair" does.
        while (std::cout << "> " << std::flush, std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string command;
            in >> command;
            // A failed command is reported and the prompt returns, keeping the shop and its orders
            // alive.
            try {
                if (command == "pedido") {
                    long long id = 0;
                    // When the line ends after the CPF, the last extraction fails and leaves "pix"
                    // in place.
                    std::string cpf, method = "pix";
                    in >> id >> cpf >> method;
                    shop.addOrder(order(id, cpf, method));
                    // Deliveries are kept oldest first, so the last is the newest; only that one
                    // is shown even if several webhooks got the order. Before any delivery exists,
                    // an empty one is printed as "? -> : sem resposta".
                    printDeliveries({shop.deliveries().empty() ? Delivery{} : shop.deliveries().back()});
                } else if (command == "situacao") {
                    long long id = 0;
                    std::string status;
                    in >> id >> status;
                    shop.editOrder(id, [&](Json& o) { o["status"] = status; });
                    printDeliveries({shop.deliveries().back()});
                } else if (command == "apagar-produto") {
                    long long id = 0;
                    in >> id;
                    shop.removeProduct(id);
                    printDeliveries({shop.deliveries().back()});
                } else if (command == "forjar") {
                    long long id = 0;
                    in >> id;
                    std::string url;
                    // With several order.created webhooks the last one listed wins.
                    for (const Json& hook : shop.webhooks())
                        if (hook["topic"] == "order.created") url = hook["delivery_url"];
                    // This is a copy, so the changed total reaches the receiver without touching
                    // the shop's own order.
                    Json forged = shop.order(id);
                    forged["total"] = "0.01";
                    // send posts the delivery as given, whereas deliver would sign it with the
                    // webhook's secret. The fixed signature is not computed from this body, and
                    // the printed status shows how the receiver answered.
                    const Delivery sent = FakeShop::send(
                        {url, {{"X-WC-Webhook-Topic", "order.created"}, {"X-WC-Webhook-Signature", "Zm9yamFkYQ=="}},
                         forged.dump()});
                    printDeliveries({sent});
                } else if (command == "webhooks") {
                    // The text fields go through get because streaming a Json string directly
                    // would print its quotes.
                    for (const Json& hook : shop.webhooks())
                        std::cout << "  " << hook["id"] << " " << hook["topic"].get<std::string>() << " "
                                  << hook["status"].get<std::string>() << " " << hook["delivery_url"].get<std::string>() << "\n";
                } else if (command == "entregas") {
                    printDeliveries(shop.deliveries());
                } else if (command == "produtos") {
                    std::cout << "  " << shop.products().size() << " produtos\n";
                } else if (command == "sair") {
                    break;
                } else if (!command.empty()) {
                    std::cout << kHelp;
                }
            } catch (const std::exception& e) {
                std::cout << "  erro: " << e.what() << "\n";
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pedweb-fake-shop: " << e.what() << "\n";
        return 1;
    }
}
