#include <optional>
#include <string_view>
#include <gtest/gtest.h>
#include "chess/fen.h"
#include "chess/uci.h"

namespace {
using chess::PieceType;
using chess::UciForm;

// The move a text names under each form, by its promotion piece; `none` where it names none.
struct Reading {
    std::optional<PieceType> piece;
    bool found = true;
};
constexpr Reading none { std::nullopt, false };
constexpr Reading plain { std::nullopt, true };
constexpr Reading promotes(PieceType piece)
{
    return { piece, true };
}

struct Case {
    std::string_view text;
    Reading strict, loose, queen_by_default;
};
}

TEST(Uci, EachFormReadsPromotionLettersItsOwnWay)
{
    // The pawn on b7 promotes on b8; the rook on h1 goes to h7 without promoting.
    auto position = chess::parse_fen("r3k3/1P6/8/8/8/8/8/4K2R w Kq - 0 1");
    ASSERT_TRUE(position);
    const auto Q = promotes(PieceType::Queen), N = promotes(PieceType::Knight);
    const auto R = promotes(PieceType::Rook);
    const Case cases[] = {
        { "h1h7", plain, plain, plain }, { "h1h7q", none, none, plain },
        { "h1h7 and more", none, none, plain }, { "b7b8", none, none, Q }, { "b7b8q", Q, Q, Q },
        { "b7b8Q", Q, Q, Q }, { "b7b8n", N, N, N }, { "b7b8N", N, Q, Q }, { "b7b8x", none, Q, Q },
        { "b7b8k", none, Q, Q }, { "b7b8r and more", none, R, R }, { "e1", none, none, none },
        { "i1g1", none, none, none },
        { "e1c1", none, none, none }, // White may castle only on the king's side
    };
    for (const Case& c : cases) {
        for (auto [form, expected] :
            { std::pair(UciForm::Strict, c.strict), std::pair(UciForm::Loose, c.loose),
                std::pair(UciForm::LooseQueenByDefault, c.queen_by_default) }) {
            SCOPED_TRACE(::testing::Message() << c.text << " read in form " << int(form));
            auto move = chess::parse_uci(*position, c.text, form);
            ASSERT_EQ(move.has_value(), expected.found);
            if (!move) {
                EXPECT_FALSE(move.error().message.empty());
                continue;
            }
            EXPECT_EQ(chess::square_name(move->from()), c.text.substr(0, 2));
            EXPECT_EQ(chess::square_name(move->to()), c.text.substr(2, 2));
            EXPECT_EQ(move->promotion(), expected.piece);
        }
    }
}
