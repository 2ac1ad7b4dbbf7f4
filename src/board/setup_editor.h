// The position-setup editor: its messages, the position it builds and the FEN text of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include "model/message.h"
#include "model/setup_editor.h"
#include "runtime/task.h"

namespace board {

using SetupTask = runtime::Task<app::SetupEditorMessage>;

// The text Cancel gives back in place of a FEN.
inline constexpr std::string_view setup_cancelled = "CANCEL";

// A new editor: the standard start position with White to move, a white pawn chosen in the
// palette, not flipped, and one drop-zone id for each of the 64 squares in both directions.
SetupEditor new_setup_editor();

// The pieces of the standard start position with White to move; the palette choice and the
// flip stay.
void reset_setup_board(SetupEditor&);

// The pieces and the side to move of a FEN; an unreadable FEN leaves the board empty and the
// side to move as it was.
void load_setup_board(SetupEditor&, std::string_view fen);

// The FEN of the editor's board: its placement, the side to move, castling letters for each king
// and rook on their home squares, no en-passant square, counters "0 1".
std::string build_setup_fen(const SetupEditor&);

// Applies one message. The text is the FEN for Apply and setup_cancelled for Cancel, else none;
// the task asks for the drop zones under a drop point and answers with the matching
// ZonesFound message.
std::pair<std::optional<std::string>, SetupTask> update_setup_editor(
    SetupEditor&, const app::SetupEditorMessage&);

}
