// The font atlas at start-up and the text gate every drawn string passes. The atlas goal:
// under one second for a Chinese translation's worth of characters (800) and a dozen emoji at
// the default sizes; the gate: well under a microsecond for a short label.
#include <benchmark/benchmark.h>
#include <string>
#include "base/utf8.h"
#include "toolkit/fonts.h"

namespace {

std::vector<std::string> translation_like_texts(int chinese_characters)
{
    std::string chinese;
    for (int i = 0; i < chinese_characters; ++i)
        base::append_utf8(chinese, static_cast<char32_t>(0x4E00 + 3 * i));
    return { "Search & Puzzles \u2068Magnus\u2069", chinese, "🚀 📊 📥 🌐 ⏳ ✅ ❌ 💾 📁 📋 📚 ➕ ⚙\uFE0F" };
}

void AtlasBuild(benchmark::State& state)
{
    toolkit::FontOptions options;
    options.texts = translation_like_texts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto fonts = toolkit::Fonts::create(options);
        if (!fonts)
            state.SkipWithError(fonts.error().text().c_str());
        benchmark::DoNotOptimize(fonts);
    }
}
BENCHMARK(AtlasBuild)->Arg(0)->Arg(800)->Unit(benchmark::kMillisecond);

void DisplayText(benchmark::State& state)
{
    const std::string label = state.range(0) ? "🚀 开始分析 \u2068Start\u2069" : "Search & Puzzles";
    for (auto _ : state)
        benchmark::DoNotOptimize(toolkit::display_text(label));
}
BENCHMARK(DisplayText)->Arg(0)->Arg(1);

}

BENCHMARK_MAIN();
