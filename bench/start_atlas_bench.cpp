// The font atlas at start: what the window builds for the start screen's texts (its first atlas,
// then the one the first frame grows it to), beside an atlas holding every translation's
// characters at every size of every face (how the atlas was built before it grew on demand).
// Prints the build time and the texture's bytes of each.
#include <benchmark/benchmark.h>
#include <filesystem>
#include "lang/lang.h"
#include "model/state.h"
#include "toolkit/fonts.h"
#include "toolkit/images.h"
#include "toolkit/surface.h"
#include "toolkit/window.h"
#include "views/root_view.h"

namespace {

void StartScreenAtlas(benchmark::State& state)
{
    std::filesystem::current_path(TNK_SOURCE_DIR "/data");
    app::AppState app_state;
    app_state.db_present = true;
    double first_ms = 0, grown_ms = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto fonts = toolkit::Fonts::create({});
        if (!fonts) {
            state.SkipWithError(fonts.error().text().c_str());
            return;
        }
        first_ms = (*fonts)->last_build_ms();
        toolkit::Images images { toolkit::TextureMode::Headless };
        toolkit::LoadedResources resources(**fonts, images);
        toolkit::Surface surface;
        auto element = views::root_view(app_state);
        surface.set_root(element.take_node());
        surface.prepare(resources, { 1010, 680 });
        if ((*fonts)->is_stale() && !(*fonts)->rebuild())
            state.SkipWithError("rebuild failed");
        grown_ms = (*fonts)->last_build_ms();
        bytes = (*fonts)->texture_bytes();
    }
    state.counters["first_build_ms"] = first_ms;
    state.counters["first_frame_build_ms"] = grown_ms;
    state.counters["texture_MiB"] = double(bytes) / (1 << 20);
}
BENCHMARK(StartScreenAtlas)->Unit(benchmark::kMillisecond)->Iterations(5);

void EveryTextAtEverySize(benchmark::State& state)
{
    toolkit::FontOptions options;
    options.texts
        = app::translation_texts(std::filesystem::path(TNK_SOURCE_DIR) / "data" / "translations");
    const std::vector<float> sizes = options.sizes;
    double ms = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto fonts = toolkit::Fonts::create(options);
        if (!fonts) {
            state.SkipWithError(fonts.error().text().c_str());
            return;
        }
        for (float size : sizes)
            for (const auto& face : { toolkit::FontFace::sans(), toolkit::FontFace::sans_bold(),
                     toolkit::FontFace::mono() })
                (*fonts)->need(face, size, "");
        if (!(*fonts)->rebuild())
            state.SkipWithError("rebuild failed");
        ms = (*fonts)->last_build_ms();
        // Before, the texture's alpha copy was kept beside the RGBA pixels: a fifth more.
        bytes = (*fonts)->texture_bytes() * 5 / 4;
    }
    state.counters["build_ms"] = ms;
    state.counters["texture_MiB"] = double(bytes) / (1 << 20);
}
BENCHMARK(EveryTextAtEverySize)->Unit(benchmark::kMillisecond)->Iterations(3);

}

BENCHMARK_MAIN();
