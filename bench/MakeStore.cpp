// Writes a benchmark store with N clients and prints its path, to look at
// query plans by hand: bench_store 100000
#include <cstdlib>
#include <iostream>

#include "BenchStore.h"

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::atoi(argv[1]) : 100000;
    pedweb::bench::BenchStore store(clients, true);
    std::cout << store.path.string() << "\n";
}
