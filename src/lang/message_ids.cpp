#include "lang/message_ids.h"

#include <vector>
#include "model/language.h"
#include "model/settings_enums.h"
#include "model/variations.h"

namespace app {
namespace {
    // The interface texts, grouped and ordered as in the translation files. The labels of the
    // language, theme, opening and variation pick lists come from their vocabularies.
    constexpr std::string_view interface_ids[] = {
        // Status line
        "use_search",
        "correct_move",
        "correct_puzzle",
        "all_puzzles_done",
        "wrong_move_white_play",
        "wrong_move_black_play",
        "white_to_move",
        "black_to_move",
        "no_puzzle_found",
        "settings_saved",
        "error_saving",
        "error_reading_config",

        // Piece letters of move texts
        "king",
        "queen",
        "rook",
        "bishop",
        "knight",

        // Puzzle database download
        "db_not_found",
        "do_you_wanna_download",
        "download_size_info",
        "download_btn",
        "downloading",

        // Puzzle controls of the control centre
        "previous",
        "next",
        "redo",
        "fav",
        "unfav",
        "hint",
        "puzzle",
        "of",
        "go",

        // Settings page
        "engine_path",
        "select",
        "pgn_path",
        "piece_theme",
        "board_theme",
        "language",
        "pdf_number_of_pages",
        "get_first_puzzles1",
        "get_first_puzzles2",
        "save",

        // Current-puzzle page
        "no_puzzle",
        "puzzle_link",
        "copy",
        "open",
        "fen",
        "rating",
        "rd",
        "popularity",
        "times_played",
        "themes",
        "url",
        "screenshot",
        "export_pdf_btn",
        "export_pgn",

        // Search page
        "min_rating",
        "max_rating",
        "min_popularity",
        "tactics_theme",
        "in_opening",
        "variation",
        "side",
        "any",
        "white",
        "black",
        "promotion_piece",
        "btn_search",

        // PDF captions: the puzzle number comes first, the opponent's move last
        "pdf_white_to_move",
        "pdf_black_to_move",
    };
}

std::span<const std::string_view> all_message_ids()
{
    static const std::vector<std::string_view> ids = [] {
        std::vector<std::string_view> ids(std::begin(interface_ids), std::end(interface_ids));
        for (const auto& entry : Vocabulary<Language>::entries)
            ids.push_back(entry.name_id);
        for (const auto& entry : Vocabulary<PuzzleTheme>::entries)
            ids.push_back(entry.message_id);
        for (const auto& entry : Vocabulary<Openings>::entries)
            ids.push_back(entry.message_id);
        ids.push_back(any_variation_name);
        for (const FamilyVariations& family : named_variations())
            ids.insert(ids.end(), family.names.begin(), family.names.end());
        return ids;
    }();
    return ids;
}

}
