#include "Summary.h"

#include <vector>

namespace pedweb::screens {

namespace {

struct Noun {
    const char* one;   // "cliente cadastrado"
    const char* many;  // "clientes cadastrados"
    const char* none;  // "nenhum cliente cadastrado"
};

std::string counted(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A line per group the reply has counts for: what was attached, then each
// skip that happened, separated by "; ".
class Lines {
  public:
    explicit Lines(const host::ReplyCounts& counts) : counts_(counts) {}

    void group(const char* attached, const Noun& noun) {
        const auto n = host::replyCount(counts_, attached);
        inGroup_ = n.has_value();
        if (!inGroup_) return;
        std::string line = *n == 0 ? std::string(noun.none) : counted(*n, noun.one, noun.many);
        line[0] = line[0] == 'n' ? 'N' : line[0];  // a line starts with a capital
        lines_.push_back(std::move(line));
    }
    void skipped(const char* name, const std::string& one, const std::string& many) {
        const auto n = host::replyCount(counts_, name);
        if (inGroup_ && n && *n > 0) lines_.back() += "; " + counted(*n, one.c_str(), many.c_str());
    }
    std::string joined() const {
        std::string out;
        for (const std::string& line : lines_) out += (out.empty() ? "" : "\n") + line;
        return out;
    }

  private:
    const host::ReplyCounts& counts_;
    std::vector<std::string> lines_;
    bool inGroup_ = false;
};

}  // namespace

std::string registrationSummary(const host::ReplyCounts& counts, const std::string& priceTable) {
    Lines parts(counts);
    const std::string there = "já estava no web-service", allThere = "já estavam no web-service";
    parts.group("clientsAttached",
                {"cliente cadastrado", "clientes cadastrados", "nenhum cliente cadastrado"});
    parts.skipped("clientsPresent", there, allThere);
    parts.skipped("clientsInactive", "inativo", "inativos");
    parts.group("paymentModesAttached",
                {"modalidade de pagamento cadastrada", "modalidades de pagamento cadastradas",
                 "nenhuma modalidade de pagamento cadastrada"});
    parts.skipped("paymentModesPresent", there, allThere);
    parts.group("productsAttached",
                {"produto cadastrado", "produtos cadastrados", "nenhum produto cadastrado"});
    parts.skipped("productsPresent", there, allThere);
    const std::string unpriced = "sem preço na tabela " + priceTable;
    parts.skipped("productsUnpriced", unpriced, unpriced);
    return parts.joined();
}

}  // namespace pedweb::screens
