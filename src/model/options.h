// The values of the pick lists that the state holds.
#pragma once

#include <cstdint>

namespace views {

// The pages of the right panel.
enum class PanelTab : std::uint8_t {
    Search,
    Settings,
    CurrentPuzzle,
    Notation,
    MasterMoves,
    GameLibrary,
    GameFetchers,
    About,
};

enum class SideOption : std::uint8_t { White, Black, BothSides };

}
