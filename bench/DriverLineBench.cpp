// The driver's lines (docs/driver.md) parsed and printed
// with each of the two JSON libraries of the tree: the one the driver uses
// and the one the wire uses. Each line is a whole request, reply or event
// as pedweb-host --driver reads or writes it: a typed text, a grid's
// inspect, a log of a few steps, and a lookup dialog carrying its rows.
// Run: build/bin/driver_line_bench
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

json gridInspect() {
    json columns = json::array();
    for (const char* field : {"CDCLIENTE", "NMRAZSOCCLIE", "NRINSJURCLIE", "CDCLIEEXTERNO",
                              "IDATUALIZADO", "DTULTALT"})
        columns.push_back({{"field", field}, {"title", std::string("Título ") + field},
                           {"width", 120}, {"readonly", false}, {"button", "none"},
                           {"picklist", json::array()}});
    return {{"id", 41},   {"ok", true},
            {"props", {{"name", "dbgCliente"}, {"kind", "grid"}, {"enabled", true},
                       {"visible", true}, {"usable", true}, {"focused", false},
                       {"text", "000123"}, {"readonly", false}, {"columns", columns},
                       {"row", 3}, {"column", "CDCLIENTE"}, {"datasource", "dtsCliePedWeb"},
                       {"editing", true}}}};
}

json stepLog() {
    json events = json::array();
    for (int i = 0; i < 12; ++i) {
        events.push_back({{"type", "call"}, {"method", "GetCliePedWeb"},
                          {"args", {"0001", "T"}}, {"ok", true}});
        events.push_back({{"type", "busy"}, {"kind", 6}});
        events.push_back({{"type", "sql"}, {"query", "qryCdCliente"},
                          {"params", {{"NRINSJURCLIE", "12345678909"}}}});
        events.push_back({{"type", "focus"}, {"control", "dbgCliente"}});
    }
    return {{"id", 42}, {"ok", true}, {"events", events}};
}

json lookupEvent(int rows) {
    json list = json::array();
    for (int i = 1; i <= rows; ++i)
        list.push_back({{"CDPRODUTO", "01.02." + std::to_string(1000 + i)},
                        {"NMPRODUTO", "Produto de demonstração número " + std::to_string(i)},
                        {"VRITEPREBASE", 10.5 + i}, {"VRTOTALPROMO", nullptr}});
    return {{"event", "dialog"}, {"kind", "lookup"}, {"title", "Produto"},
            {"message", "Não há produto cadastrado."}, {"dataset", "cdsProduto"},
            {"rows", list}};
}

const std::string& line(int which) {
    static const std::string lines[] = {
        json{{"id", 40}, {"op", "type"}, {"control", "dbeNRSEQWEBSERVICE"}, {"text", "0001"}}
            .dump(),
        gridInspect().dump(),
        stepLog().dump(),
        lookupEvent(60).dump(),
    };
    return lines[which];
}

void label(benchmark::State& state) {
    static const char* names[] = {"request", "grid inspect", "log of a step", "lookup of 60 rows"};
    state.SetLabel(std::string(names[state.range(0)]) + ", " +
                   std::to_string(line(static_cast<int>(state.range(0))).size()) + " bytes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(line(static_cast<int>(state.range(0))).size()));
}

void NlohmannParse(benchmark::State& state) {
    const std::string& text = line(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    label(state);
}

void RapidJsonParse(benchmark::State& state) {
    const std::string& text = line(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(d.HasParseError());
    }
    label(state);
}

void NlohmannPrint(benchmark::State& state) {
    const json value = json::parse(line(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
    label(state);
}

void RapidJsonPrint(benchmark::State& state) {
    const std::string& text = line(static_cast<int>(state.range(0)));
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        d.Accept(writer);
        benchmark::DoNotOptimize(out.GetString());
    }
    label(state);
}

BENCHMARK(NlohmannParse)->DenseRange(0, 3);
BENCHMARK(RapidJsonParse)->DenseRange(0, 3);
BENCHMARK(NlohmannPrint)->DenseRange(0, 3);
BENCHMARK(RapidJsonPrint)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
