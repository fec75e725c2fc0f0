#pragma once
// A store for the benchmarks: the demo data plus generated clients whose
// names come in no particular order against their codes, as in a real
// customer base (the codes are given as the clients arrive, the names are
// whatever the people are called).
#include <filesystem>
#include <string>

namespace pedweb::bench {

struct BenchStore {
    std::filesystem::path path;
    int clients = 0;
    // Creates (or reuses, when the file already holds `clients` active
    // clients) a store in the temporary folder.
    explicit BenchStore(int clients, bool keep = false);
    // The same clients written into the store at `url` (a PostgreSQL
    // database made for the run), which is left in place afterwards.
    BenchStore(int clients, const std::string& url);
    ~BenchStore();
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;
    std::string url() const { return url_.empty() ? "sqlite:" + path.string() : url_; }

  private:
    void fill();

    bool keep_ = false;
    std::string url_;
};

// The same store, shared by the benchmarks of one run.
BenchStore& benchStore(int clients);

}  // namespace pedweb::bench
