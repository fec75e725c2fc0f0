#pragma once
// A test authority and a server certificate for 127.0.0.1 signed by it, made
// with the openssl tool in a temporary folder once per test program (and
// removed at its end); and a second authority that signed nothing here, for
// the refusals. No key is kept in the tree.
#include <filesystem>

namespace pedweb::testing {

struct TestCertificates {
    std::filesystem::path dir;
    std::filesystem::path caFile;       // the authority that signed certFile
    std::filesystem::path otherCaFile;  // an authority unknown to certFile
    std::filesystem::path certFile, keyFile;  // for IP 127.0.0.1 only
    static const TestCertificates& shared();
};

}  // namespace pedweb::testing
