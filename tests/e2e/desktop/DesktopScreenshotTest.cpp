// pedweb-host on the desktop, on the embedded default with demo data: it
// opens PED14000 from its menu, clicks through the list, form and data
// tabs, and saves a PNG of each under the build folder. Every page must be
// reached, drawn and show every control of its page tree.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>
#include <filesystem>
#include <fstream>
#include <map>

#include "DriverSession.h"

namespace pedweb::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DesktopScreenshots : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        home_ = new TempDir;
        fs::remove_all(PEDWEB_SCREENSHOT_DIR);
        Process host(binDir() + "/pedweb-host", {"--data-dir", (home_->path() / "data").string()},
                     {"HOME=" + home_->path().string(),
                      std::string("PEDWEB_SCREENSHOTS=") + PEDWEB_SCREENSHOT_DIR});
        exitCode_ = host.wait(150s);
        std::ifstream in(fs::path(PEDWEB_SCREENSHOT_DIR) / "report.txt");
        for (std::string line; std::getline(in, line);) {
            auto space = line.find(' ');
            auto rest = line.substr(space + 1);
            auto page = rest.substr(0, rest.find(' '));
            report_[page] = line;
        }
    }
    static void TearDownTestSuite() {
        delete home_;
        home_ = nullptr;
    }

    static TempDir* home_;
    static int exitCode_;
    static std::map<std::string, std::string> report_;  // page -> its report line
};

TempDir* DesktopScreenshots::home_ = nullptr;
int DesktopScreenshots::exitCode_ = -1;
std::map<std::string, std::string> DesktopScreenshots::report_;

// Few colours over the whole shot: nothing was drawn.
bool looksBlank(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
    return colours.size() < 16;
}

TEST_F(DesktopScreenshots, HostFinishesTheTourWithoutFault) {
    EXPECT_EQ(exitCode_, 0);
}

struct PageCase {
    const char* name;
    const char* file;
    int minimumWidth = 800;  // the main window; a dialog is smaller
};

class DesktopPage : public DesktopScreenshots, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DesktopPage, IsReachedDrawnAndComplete) {
    const PageCase& page = GetParam();
    ASSERT_TRUE(report_.count(page.file)) << "the tour did not report " << page.file;
    EXPECT_EQ(report_[page.file], std::string("ok ") + page.file);
    QImage shot(QString::fromStdString(
        (fs::path(PEDWEB_SCREENSHOT_DIR) / (std::string(page.file) + ".png")).string()));
    ASSERT_FALSE(shot.isNull()) << page.file << ".png was not written";
    EXPECT_GE(shot.width(), page.minimumWidth);
    EXPECT_FALSE(looksBlank(shot)) << page.file << ".png shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Pages, DesktopPage,
                         ::testing::Values(PageCase{"Lista", "01-lista"},
                                           PageCase{"Formulario", "02-formulario"},
                                           PageCase{"Dados", "03-dados-clientes"},
                                           PageCase{"DadosProdutos", "04-dados-produtos"},
                                           PageCase{"DadosModalidade", "05-dados-modalidade"},
                                           PageCase{"DadosPedidos", "06-dados-pedidos"},
                                           PageCase{"ProdutosFotos", "07-produtos-fotos"},
                                           PageCase{"PedidosItens", "08-pedidos-itens"},
                                           PageCase{"Pesquisa", "09-pesquisa", 400},
                                           PageCase{"CadastroAutomatico", "10-cadastro-automatico", 400},
                                           PageCase{"ListaDeMarcacao", "11-lista-de-marcacao", 400}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pedweb::e2e
