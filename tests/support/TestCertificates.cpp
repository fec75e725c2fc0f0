#include "TestCertificates.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pedweb::testing {
namespace {

void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("falhou: " + command);
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates certs = [] {
        TestCertificates c;
        c.dir = std::filesystem::temp_directory_path() /
                ("pedweb-test-ca-" + std::to_string(::getpid()));
        std::filesystem::create_directories(c.dir);
        c.caFile = c.dir / "ca.pem";
        c.otherCaFile = c.dir / "other-ca.pem";
        c.certFile = c.dir / "server.pem";
        c.keyFile = c.dir / "server.key";
        const std::string d = c.dir.string();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
            "/ca.pem -days 2 -subj '/CN=Autoridade de Teste'");
        run("openssl req -x509" + ec + " -keyout " + d + "/other-ca.key -out " + d +
            "/other-ca.pem -days 2 -subj '/CN=Outra Autoridade de Teste'");
        run("openssl req" + ec + " -keyout " + d + "/server.key -out " + d +
            "/server.csr -subj '/CN=127.0.0.1'");
        {
            std::FILE* f = std::fopen((d + "/ext.cnf").c_str(), "w");
            std::fputs("subjectAltName=IP:127.0.0.1\n", f);
            std::fclose(f);
        }
        run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
            "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext.cnf");
        std::filesystem::remove(c.dir / "ca.key");
        std::filesystem::remove(c.dir / "other-ca.key");
        return c;
    }();
    // The folder goes when the test program ends.
    static const struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup{certs.dir};
    return certs;
}

}  // namespace pedweb::testing
