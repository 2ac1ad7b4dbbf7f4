/*
 * Works out the two bars around the board from the shown position and the play mode, and draws a
 * single bar. count_material compares the pieces left with the starting set; player_bars then
 * gives each side the other side's losses and a signed lead, places the sides by board orientation
 * and fills in the names. The emoji is chosen from the finished label, so that step must come
 * after the naming.
 */
#include "views/player_bars.h"

#include <algorithm>
#include <array>
#include <bit>
#include "views/piece_images.h"

namespace views {
namespace {
    using chess::PieceType;
    // `start` is how many of the type one side begins with and `value` the points each is worth. A
    // full side adds up to 39; the king is left out of the table.
    struct Kind {
        PieceType type;
        int start;
        int value;
    };
    constexpr std::array<Kind, 5> kinds { { { PieceType::Queen, 1, 9 }, { PieceType::Rook, 2, 5 },
        { PieceType::Bishop, 2, 3 }, { PieceType::Knight, 2, 3 }, { PieceType::Pawn, 8, 1 } } };

    int captured_icon_order(PieceType type)
    {
        switch (type) {
        case PieceType::Queen:
            return 1;
        case PieceType::Rook:
            return 2;
        case PieceType::Bishop:
            return 3;
        case PieceType::Knight:
            return 4;
        case PieceType::Pawn:
            return 5;
        case PieceType::King:
            return 6;
        }
        // Reached only by a value outside the enumeration, which then sorts level with the king.
        return 6;
    }

    int count(const chess::Position& position, chess::Color color, PieceType type)
    {
        return std::popcount(position.pieces(color, type));
    }

    const std::string you = "You (1556)";
}

Material count_material(const chess::Position& position)
{
    Material m;
    for (const Kind& kind : kinds) {
        int white = count(position, chess::Color::White, kind.type);
        int black = count(position, chess::Color::Black, kind.type);
        // With 6 White pawns left this adds two pawns. When a promotion lifts a count to its
        // starting number or above, the loop adds nothing for that type.
        for (int i = white; i < kind.start; ++i)
            m.white_captured.push_back({ chess::Color::White, kind.type });
        for (int i = black; i < kind.start; ++i)
            m.black_captured.push_back({ chess::Color::Black, kind.type });
        m.white += white * kind.value;
        m.black += black * kind.value;
    }
    auto by_order = [](const chess::Piece& a, const chess::Piece& b) {
        return captured_icon_order(a.type) < captured_icon_order(b.type);
    };
    // The kinds table already yields this order; sorting keeps the result independent of how that
    // table is arranged.
    std::stable_sort(m.white_captured.begin(), m.white_captured.end(), by_order);
    std::stable_sort(m.black_captured.begin(), m.black_captured.end(), by_order);
    return m;
}

std::string bar_emoji(const std::string& label)
{
    if (label.find("Stockfish") != std::string::npos)
        return "\U0001F916";
    if (label.find("Theory") != std::string::npos)
        return "\U0001F4D6";
    if (label.find("Masters DB") != std::string::npos)
        return "\U0001F30D";
    return "\U0001F464";
}

std::pair<PlayerBar, PlayerBar> player_bars(
    const app::AppState& state, const chess::Position& shown, bool flipped)
{
    Material m = count_material(shown);
    // A side shows what it took, hence the other colour's list. The leads are opposites: 30
    // against 27 gives 3 and -3, and the view prints only the positive one.
    PlayerBar white_side { "", "", m.black_captured, m.white - m.black };
    PlayerBar black_side { "", "", m.white_captured, m.black - m.white };
    PlayerBar top = flipped ? white_side : black_side;
    PlayerBar bottom = flipped ? black_side : white_side;

    // human_side 0 is White and 1 is Black, and a flipped board has Black at the bottom. With any
    // other value, opponent_and_you puts `you` in the top bar.
    bool human_at_bottom = flipped ? state.human_side == 1 : state.human_side == 0;
    auto opponent_and_you = [&](const std::string& other) {
        top.label = human_at_bottom ? other : you;
        bottom.label = human_at_bottom ? you : other;
    };
    switch (state.mode) {
    case board::PlayMode::Puzzle:
        top.label = "Puzzle (Tactics)";
        bottom.label = you;
        break;
    case board::PlayMode::Classroom:
        top.label = flipped ? state.white_label : state.black_label;
        bottom.label = flipped ? state.black_label : state.white_label;
        break;
    case board::PlayMode::Engine:
        opponent_and_you("Stockfish (3200)");
        break;
    case board::PlayMode::Training:
        opponent_and_you("Masters DB");
        break;
    case board::PlayMode::Course:
        opponent_and_you("Theory (GM)");
        break;
    }
    top.emoji = bar_emoji(top.label);
    bottom.emoji = bar_emoji(bottom.label);
    return { std::move(top), std::move(bottom) };
}

toolkit::Widget player_bar_view(const PlayerBar& bar, const PieceImages& images)
{
    std::vector<toolkit::Widget> pieces;
    for (const chess::Piece& piece : bar.captured)
        pieces.push_back(toolkit::image(images.of(piece)).width(16).height(16));
    if (bar.advantage >= 1)
        pieces.push_back(toolkit::text(" +" + std::to_string(bar.advantage))
                             .size(13)
                             .color(toolkit::Color::rgb(0.4f, 0.4f, 0.4f)));
    return toolkit::row(toolkit::text(bar.emoji).size(18), toolkit::text(bar.label).size(15),
        toolkit::row(std::move(pieces)).spacing(2))
        .spacing(8);
}

}
