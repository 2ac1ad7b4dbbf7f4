// The data files that follow the first frame: read by the start-up job from the data folder
// and taken in through update.
#include <gtest/gtest.h>

#include "app/boot.h"
#include "app/settings.h"
#include "app/temp_home.h"
#include "app/update.h"
#include "model/state.h"
#include "openings/master_cache.h"
#include "platform/app_data.h"

namespace {

struct Files {
    const char* name;
    std::string megadatabase;
    std::size_t cached; // positions in the state's explorer cache afterwards
};

class StartFiles : public testing::TestWithParam<Files> { };

TEST_P(StartFiles, AreReadByTheStartJobAndTakenInThroughUpdate)
{
    const Files& files = GetParam();
    app_test::write_file(platform::app_data_path("megadatabase.json"), files.megadatabase);
    app_test::write_file(platform::app_data_path("player_ids.txt"), "magnus,hikaru");
    app_test::write_file(platform::app_data_path("openings.json"),
        R"({"openings": [{"name": "Mine", "moves": ["e2e4", "e7e5"]}]})");

    app::AppState state
        = app::initial_state(app::default_settings(), app::default_settings(), true);
    auto writer = std::make_shared<openings::MasterCacheWriter>(
        platform::app_data_path("megadatabase.json"));
    auto parts = app::load_start_files(writer).take_parts();
    ASSERT_EQ(parts.size(), 1u);
    std::optional<app::Message> read = std::get<app::Task::Job>(parts[0]).run();
    ASSERT_TRUE(read);
    (void)app::update(state, std::move(*read));

    EXPECT_EQ(state.master_cache.size(), files.cached);
    EXPECT_EQ(state.player_report.lichess_id, "magnus");
    EXPECT_EQ(state.player_report.chesscom_id, "hikaru");
    ASSERT_EQ(state.openings.size(), 1u);
    EXPECT_EQ(state.openings[0].name, "Mine");
    EXPECT_FALSE(state.opening_names.empty());
}

INSTANTIATE_TEST_SUITE_P(StartFiles, StartFiles,
    testing::Values(
        Files { "ValidCache",
            R"({"k": {"white": 1, "draws": 2, "black": 3, "moves": [], "topGames": []}})", 1 },
        // A broken cache is left out on its own; the other files still arrive.
        Files { "BrokenCache", R"({"k": 5)", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

}
