// The puzzle search over one file, in one of three runs (each its own process, so that its peak
// memory is its own); bench/run_puzzle_search.sh sets them beside grep and cat on the same file.
//   puzzle_search_bench <file> scan <threads> [repeats = 3]
//       a search that matches nothing, so that it reads every record; threads 0: every core
//   puzzle_search_bench <file> many <threads> <min rating>
//       every theme from the rating on, with no limit: a search of many results
//   puzzle_search_bench <file> check
//       a few searches against a plain line-by-line reader of the same file
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#include <thread>
#include <sys/resource.h>
#include "model/settings_enums.h"
#include "puzzles/puzzle_search.h"
#include "puzzles/vocabulary.h"

namespace {
// The reference: std::getline and a field splitter with the same rules, written for clarity.
std::vector<std::string> split_line(const std::string& line)
{
    // Starting with one empty field means that a line with n separating commas gives n + 1 fields,
    // and an empty last field is kept.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one and a single quote ends the quoted
            // part: "a""b",c gives a"b and c. Commas within the quotes are ordinary text.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"' && fields.back().empty()) {
            // A quote opens a quoted part only while the field is still empty; later in a field it
            // is kept as a plain character.
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

puzzles::PuzzleList reference_search(const char* path, const puzzles::SearchFilter& filter)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header = split_line(line);
    // Holds the header position of each named column, in the order of the Puzzle fields filled
    // below, so the file's columns may stand in any order. The header must hold every name exactly
    // once, since the later code indexes this list by number.
    std::vector<std::size_t> at;
    for (const char* name : { "PuzzleId", "FEN", "Moves", "Rating", "RatingDeviation", "Popularity",
             "NbPlays", "Themes", "GameUrl", "OpeningTags" })
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name)
                at.push_back(i);
    // A named variation replaces the family's tag in the search; the two are not combined.
    std::string tag = filter.variation_name != "Any_Variation"
        ? filter.variation_name
        : std::string(puzzles::opening_tag_name(static_cast<app::Openings>(filter.opening)));
    std::string theme(puzzles::theme_tag_name(static_cast<app::PuzzleTheme>(filter.theme)));
    puzzles::PuzzleList found;
    // The limit is tested before a line is read, so the result is the first matches in file order.
    while (found.size() < filter.limit && std::getline(in, line)) {
        // getline removes only the line feed, so a file with Windows line ends would otherwise
        // keep the carriage return in its last column.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        auto f = split_line(line);
        // Rows with the wrong number of fields are skipped, which also keeps the column positions
        // below within range.
        if (f.size() != header.size())
            continue;
        puzzles::Puzzle p { f[at[0]], f[at[1]], f[at[2]], std::atoi(f[at[3]].c_str()),
            std::atoi(f[at[4]].c_str()), std::atoi(f[at[5]].c_str()), std::atoi(f[at[6]].c_str()),
            f[at[7]], f[at[8]], f[at[9]] };
        // The side is tested only when an opening is chosen; with opening 0, filter.side has no
        // effect. Side 1 keeps games whose address contains "black", side 2 those whose address
        // does not.
        if (filter.opening != 0) {
            if (p.opening_tags.find(tag) == std::string::npos)
                continue;
            bool black = p.game_url.find("black") != std::string::npos;
            if ((filter.side == 1 && !black) || (filter.side == 2 && black))
                continue;
        }
        // All bounds are inclusive: a puzzle rated exactly min_rating or max_rating stays in.
        if (p.rating < filter.min_rating || p.rating > filter.max_rating
            || p.popularity < filter.min_popularity)
            continue;
        if (p.themes.find(theme) == std::string::npos)
            continue;
        found.push_back(p);
    }
    return found;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_mib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so it covers
    // everything the process did before this call.
    return usage.ru_maxrss / 1024.0;
}

// What the process holds now, from /proc.
double resident_mib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // Takes the number after the six characters of "VmRSS:"; atof skips the blanks before it and
    // stops at the unit. Gives 0 when the line is not found.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

unsigned threads_of(const char* text)
{
    unsigned threads = static_cast<unsigned>(std::atoi(text));
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used.
    return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

int scan(const char* path, unsigned threads, int repeats)
{
    puzzles::SearchFilter none;
    // Above the 3300 that puzzle_generate caps ratings at, so no generated record can match. The
    // search then never reaches a results limit and has to read to the end; a find is treated as
    // an error below.
    none.min_rating = 4000;
    none.theme = static_cast<std::uint8_t>(app::PuzzleTheme::Crushing);
    double best = 1e9, best_cpu = 1e9;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        // std::clock counts the CPU time of all the process's threads together, so it can exceed
        // the wall time: four threads busy for one second count as about four.
        std::clock_t cpu = std::clock();
        auto found = puzzles::search_puzzle_csv(path, none, { threads });
        double cpu_seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        double wall = seconds_since(start);
        if (!found.empty()) {
            std::fprintf(stderr, "the empty search found %zu puzzles\n", found.size());
            return 1;
        }
        // The two minimums are kept apart and may come from different repeats.
        best = std::min(best, wall);
        best_cpu = std::min(best_cpu, cpu_seconds);
    }
    std::printf("full scan, %u thread(s): %.3f s wall, %.3f s CPU (best of %d), peak memory "
                "%.1f MiB\n",
        threads, best, best_cpu, repeats, peak_mib());
    return 0;
}

int many(const char* path, unsigned threads, int min_rating)
{
    puzzles::SearchFilter filter;
    // The largest 64-bit value, which serves as no limit.
    filter.limit = ~0ull;
    filter.min_rating = min_rating;
    filter.min_popularity = -100;
    auto start = std::chrono::steady_clock::now();
    auto found = puzzles::search_puzzle_csv(path, filter, { threads });
    double wall = seconds_since(start);
    // The results are still alive here, so the resident figure includes them. The wall time was
    // taken before this, so reading /proc is not in it.
    std::printf("search of %zu results, %u thread(s): %.3f s wall, peak memory %.1f MiB, "
                "%.1f MiB held with the results\n",
        found.size(), threads, wall, peak_mib(), resident_mib());
    return 0;
}

// Searches that find puzzles give what the plain reader gives.
int check(const char* path)
{
    // Between them the filters cover a search cut off by its limit, a family with a theme, a named
    // variation with a side, and a rating ceiling.
    std::vector<puzzles::SearchFilter> filters(4);
    filters[0].limit = 5000;
    filters[1].limit = ~0ull, filters[1].opening = 1, filters[1].theme = 16,
    filters[1].min_rating = 1200;
    filters[2].limit = ~0ull, filters[2].opening = 24, filters[2].side = 1,
    filters[2].min_popularity = -50,
    filters[2].variation_name = "Kings_Indian_Defense_Normal_Variation";
    filters[3].limit = 20000, filters[3].theme = 33, filters[3].max_rating = 1400,
    filters[3].side = 2;
    // A difference does not stop the loop: every filter is run and printed, and one mismatch is
    // enough to make the exit code 1.
    bool same = true;
    for (const auto& filter : filters) {
        auto ours = puzzles::search_puzzle_csv(path, filter);
        auto reference = reference_search(path, filter);
        std::printf("search: %zu puzzles, %s\n", ours.size(),
            ours == reference ? "same as the plain reader" : "DIFFERENT");
        same = same && ours == reference;
    }
    return same ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    // Each mode also tests its argument count, so a mode with too few arguments falls through to
    // the usage text and exit code 2.
    std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "scan" && argc > 3)
        return scan(argv[1], threads_of(argv[3]), argc > 4 ? std::atoi(argv[4]) : 3);
    if (mode == "many" && argc > 4)
        return many(argv[1], threads_of(argv[3]), std::atoi(argv[4]));
    if (mode == "check")
        return check(argv[1]);
    std::fprintf(stderr,
        "usage: %s <file> scan <threads> [repeats] | many <threads> <rating> | check\n", argv[0]);
    return 2;
}
