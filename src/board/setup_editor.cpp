/*
 * Edits a free position as a map from square to piece and writes it out as a FEN.
 * update_setup_editor takes the messages and changes the editor in place; clicks and buttons act
 * at once. A drop takes two rounds: the Dropped message only asks the window, through zones_under,
 * which square zones lie under the point, and the ZonesFound message that comes back makes the
 * change. Squares are numbered rank * 8 + file, so a1 is 0, h1 is 7 and e8 is 60; a square with no
 * entry is empty.
 */
#include "board/setup_editor.h"

#include <type_traits>
#include <vector>
#include "chess/fen.h"

namespace board {
namespace {
    using app::SetupEditorMessage;

    // Indexed by the piece kind, 0 for a pawn to 5 for a king. place_position stores the number of
    // the chess piece type as the kind, so both must keep the same order.
    constexpr char kind_letters[] = "pnbrqk";

    void place_position(SetupEditor& editor, const chess::Position& position)
    {
        for (std::uint8_t square = 0; square < 64; ++square)
            if (auto piece = position.piece_at(square))
                editor.pieces[square] = { std::uint8_t(piece->type), std::uint8_t(piece->color) };
    }

    bool holds(const SetupEditor& editor, std::uint8_t square, SetupPiece piece)
    {
        auto it = editor.pieces.find(square);
        return it != editor.pieces.end() && it->second == piece;
    }

    // The square whose drop zone is the first one found, if any.
    std::optional<std::uint8_t> square_of(
        const SetupEditor& editor, const std::vector<app::DropZone>& zones)
    {
        if (zones.empty())
            return std::nullopt;
        auto it = editor.zone_squares.find(zones.front().id);
        if (it == editor.zone_squares.end())
            return std::nullopt;
        return it->second;
    }

    // Asks for the editor's square zones under the point; `found` turns them into a message.
    template <typename F>
    SetupTask zones_under(const SetupEditor& editor, toolkit::Point point, F found)
    {
        runtime::window_action::FindZones query { point.x, point.y, {} };
        for (const auto& [square, id] : editor.square_zones)
            query.ids.push_back(id);
        return SetupTask::window(
            std::move(query), [found = std::move(found)](const runtime::WindowReply& reply) {
                // A reply of another kind leaves this list empty, the same as a point outside
                // every square.
                std::vector<app::DropZone> zones;
                if (auto* list = std::get_if<runtime::Zones>(&reply))
                    for (const runtime::Zone& zone : *list)
                        zones.push_back({ zone.id, { zone.x, zone.y, zone.width, zone.height } });
                return SetupEditorMessage { found(std::move(zones)) };
            });
    }
}

SetupEditor new_setup_editor()
{
    SetupEditor editor;
    for (std::uint8_t square = 0; square < 64; ++square) {
        std::string id = "setup-square-" + std::to_string(square);
        // Both maps are filled together: square_zones gives the ids to ask about, and zone_squares
        // turns a found id back into its square.
        editor.square_zones[square] = id;
        editor.zone_squares[id] = square;
    }
    reset_setup_board(editor);
    return editor;
}

void reset_setup_board(SetupEditor& editor)
{
    editor.pieces.clear();
    editor.side_to_move = 0;
    place_position(editor, chess::start_position());
}

void load_setup_board(SetupEditor& editor, std::string_view fen)
{
    editor.pieces.clear();
    auto position = chess::parse_fen(fen);
    if (!position)
        return;
    editor.side_to_move = std::uint8_t(position->side_to_move());
    place_position(editor, *position);
}

std::string build_setup_fen(const SetupEditor& editor)
{
    std::string fen;
    // FEN starts at the eighth rank and runs from file a to h. A run of empty squares is held in
    // `empty` until a piece or the end of the rank writes it: a lone white king on e1 gives "4K3".
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            auto it = editor.pieces.find(std::uint8_t(rank * 8 + file));
            // A kind above 5 has no letter in kind_letters, so its square is written as empty.
            if (it == editor.pieces.end() || it->second.kind > 5) {
                ++empty;
                continue;
            }
            if (empty > 0)
                fen += std::to_string(empty);
            empty = 0;
            char letter = kind_letters[it->second.kind];
            fen += it->second.color == 0 ? char(letter - 'a' + 'A') : letter;
        }
        if (empty > 0)
            fen += std::to_string(empty);
        if (rank > 0)
            fen += '/';
    }
    fen += editor.side_to_move == 0 ? " w " : " b ";

    const SetupPiece white_king { 5, 0 }, white_rook { 3, 0 }, black_king { 5, 1 },
        black_rook { 3, 1 };
    std::string castling;
    // Squares 4, 7 and 0 are e1, h1 and a1; 60, 63 and 56 are e8, h8 and a8. The start position
    // gives "KQkq", and taking the rook off h1 leaves "Qkq".
    if (holds(editor, 4, white_king) && holds(editor, 7, white_rook))
        castling += 'K';
    if (holds(editor, 4, white_king) && holds(editor, 0, white_rook))
        castling += 'Q';
    if (holds(editor, 60, black_king) && holds(editor, 63, black_rook))
        castling += 'k';
    if (holds(editor, 60, black_king) && holds(editor, 56, black_rook))
        castling += 'q';
    fen += castling.empty() ? "-" : castling;
    fen += " - 0 1";
    return fen;
}

std::pair<std::optional<std::string>, SetupTask> update_setup_editor(
    SetupEditor& editor, const SetupEditorMessage& message)
{
    std::optional<std::string> result;
    SetupTask task;
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, SetupEditorMessage::PaletteSelected>) {
                editor.selected_kind = m.kind;
                editor.selected_color = m.colour;
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::SquareClicked>) {
                // Colour 2 is the eraser: a click then empties the square instead of placing a
                // piece.
                if (editor.selected_color == 2)
                    editor.pieces.erase(m.square);
                else
                    editor.pieces[m.square] = { editor.selected_kind, editor.selected_color };
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::Flip>) {
                editor.flipped = !editor.flipped;
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::Clear>) {
                editor.pieces.clear();
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::Reset>) {
                reset_setup_board(editor);
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::Apply>) {
                result = build_setup_fen(editor);
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::Cancel>) {
                result = std::string(setup_cancelled);
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::SideToMoveSelected>) {
                editor.side_to_move = m.colour;
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::BoardPieceDropped>) {
                // The piece stays where it is until the zones are known; its square travels along
                // in the answer.
                task = zones_under(editor, m.point, [square = m.square](auto zones) {
                    return SetupEditorMessage::BoardPieceZonesFound { square, std::move(zones) };
                });
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::BoardPieceZonesFound>) {
                // Dropped outside every square, the piece leaves the board. A zone id the editor
                // does not know leaves it in place.
                if (m.zones.empty()) {
                    editor.pieces.erase(m.square);
                } else if (auto to = square_of(editor, m.zones)) {
                    auto from = editor.pieces.find(m.square);
                    // The board may have changed while the window was answering, for example by
                    // Clear, so the piece can be gone.
                    if (from != editor.pieces.end() && *to != m.square) {
                        // Copied first because erase invalidates the iterator; a piece already on
                        // the target square is replaced.
                        SetupPiece piece = from->second;
                        editor.pieces.erase(from);
                        editor.pieces[*to] = piece;
                    }
                }
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::PalettePieceDropped>) {
                task = zones_under(editor, m.point, [kind = m.kind, colour = m.colour](auto zones) {
                    return SetupEditorMessage::PalettePieceZonesFound { kind, colour,
                        std::move(zones) };
                });
            } else if constexpr (std::is_same_v<M, SetupEditorMessage::PalettePieceZonesFound>) {
                // A palette piece dropped off the board places nothing, yet it still becomes the
                // selected one for the next click.
                if (auto to = square_of(editor, m.zones))
                    editor.pieces[*to] = { m.kind, m.colour };
                editor.selected_kind = m.kind;
                editor.selected_color = m.colour;
            }
        },
        message.kind);
    return { std::move(result), std::move(task) };
}

}
