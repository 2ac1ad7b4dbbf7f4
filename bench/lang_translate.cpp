// translate() runs for every translated label each time a view is built, so it must stay a
// lookup plus a copy, with no file access once the bundle exists.
#include <benchmark/benchmark.h>
#include <filesystem>
#include "lang/lang.h"

namespace {
const app::Translations& shipped()
{
    static const app::Translations translations(
        std::filesystem::path(TNK_SOURCE_DIR) / "data" / "translations");
    return translations;
}

void translate_plain_text(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shipped().translate(app::Language::Chinese, "settings_saved"));
}
BENCHMARK(translate_plain_text);

void translate_formatted_text(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shipped().translate(app::Language::French, "rating"));
}
BENCHMARK(translate_formatted_text);

void translate_missing_id(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shipped().translate(app::Language::English, "no_such_id"));
}
BENCHMARK(translate_missing_id);
}

BENCHMARK_MAIN();
