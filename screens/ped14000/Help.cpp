// What Ajuda (F1) says of PED14000's pages; the keys are added by the base
// screen from the menus.
#include "../Cli_ped14000.h"

namespace pedweb::screens {

// Returns one fixed Portuguese text, whatever record or page is active. The adjacent string pieces
// are joined into a single literal, so the space at the end of a piece is what separates the words
// across the join. The "\n" marks alone make the line breaks. Page names such as Dados, Produtos,
// Fotos, Modalidade, Pedidos and Itens repeat captions set in the page definitions, so a renamed
// caption has to be changed here too.
std::string TfrmPedWebService::screenHelp() const {
    return "Esta tela mantém os web-services pelos quais os pedidos chegam dos sites da "
           "empresa e o que cada um publica no site.\n"
           "\n"
           "Web-Service: a lista dos web-services cadastrados. Escolha um para ver o "
           "formulário e os dados dele; Incluir começa um novo.\n"
           "Formulário: o web-service escolhido — nome, endereço do site, chave e segredo "
           "de acesso, e os padrões dos pedidos que chegam por ele (filial, vendedor, tipo "
           "de operação, tabela de preço, modalidade de pagamento, operador, pedido ou "
           "orçamento). O segredo fica oculto e é guardado cifrado.\n"
           "Dados → Clientes: os clientes publicados no site, incluídos pelo CPF ou CNPJ "
           "ou pela pesquisa; ao lado, os que se cadastraram no próprio site.\n"
           "Dados → Produtos: os produtos publicados, com o preço da tabela do "
           "web-service; em Fotos, os endereços das fotos de cada produto e qual é a "
           "principal.\n"
           "Dados → Modalidade: as modalidades de pagamento aceitas no site, com o tipo "
           "de recebimento, a forma de pagamento, a taxa de administração e o prazo.\n"
           "Dados → Pedidos: os pedidos recebidos pelo site e, em Itens, os itens de cada "
           "um (só consulta).\n"
           "Cadastro Automático: inclui de uma vez clientes, produtos e modalidades de "
           "pagamento no web-service escolhido.";
}

}  // namespace pedweb::screens
