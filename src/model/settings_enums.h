// The enumerations that the settings record and the search and settings tabs carry, with the
// names they are written under in settings.json. Each member's index is also used as a number
// (palette index, translation bundle), so the order of the members is fixed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "model/language.h"

namespace app {

enum class PieceTheme : std::uint8_t {
    Cburnett,
    Alpha,
    Merida,
    California,
    Cardinal,
    Governor,
    Dubrovny,
    Gioco,
    Icpieces,
    Maestro,
    Staunty,
    Tatiana,
    FontAlpha,
};

// Members 7 to 13 are the dark forms of members 0 to 6, in the same order.
enum class BoardTheme : std::uint8_t {
    Blue,
    Green,
    Brown,
    Purple,
    Red,
    Grey,
    MonochromeGrey,
    BlueDark,
    GreenDark,
    BrownDark,
    PurpleDark,
    RedDark,
    GreyDark,
    MonochromeGreyDark,
    Trans,
    Enby,
};

enum class OpeningSide : std::uint8_t { Any, White, Black };

enum class Openings : std::uint8_t {
    Any,
    Sicilian,
    French,
    QueensPawnGame,
    ItalianGame,
    CaroKann,
    Scandinavian,
    QueensGambitDeclined,
    English,
    RuyLopez,
    IndianDefense,
    ScotchGame,
    RussianGame,
    PhilidorDefense,
    ModernDefense,
    FourKnightsGame,
    KingsGambitAccepted,
    ZukertortOpening,
    BishopsOpening,
    SlavDefense,
    PircDefense,
    KingsPawnGame,
    ViennaGame,
    QueensGambitAccepted,
    KingsIndianDefense,
    Benoni,
    NimzowitschDefense,
    AlekhineDefense,
    NimzoLarsenAttack,
    HorwitzDefense,
    KingsGambitDeclined,
    OwenDefense,
    Bird,
    Dutch,
    NimzoIndianDefense,
    VantKruijsOpening,
    SemiSlav,
    CenterGame,
    HungarianOpening,
    ThreeKnightsOpening,
    PonzianiOpening,
    EnglundGambit,
    GrunfeldDefense,
    BlackmarDiemerGambit,
    ElephantGambit,
    PolishOpening,
    DanishGambit,
    KingsIndianAttack,
    TrompowskyAttack,
    EnglishDefense,
    GrobOpening,
    RapportJobavaSystem,
    TarraschDefense,
    CatalanOpening,
    Reti,
    QueensIndianDefense,
    LondonSystem,
};

// Member 11 is spelled with a single "t"; the stored files use that spelling.
enum class PuzzleTheme : std::uint8_t {
    All,
    Opening,
    Middlegame,
    Endgame,
    RookEndgame,
    BishopEndgame,
    PawnEndgame,
    KnightEndgame,
    QueenEndgame,
    QueenRookEndgame,
    AdvancedPawn,
    AtackingF2F7,
    CapturingDefender,
    DiscoveredAttack,
    DoubleCheck,
    ExposedKing,
    Fork,
    HangingPiece,
    KingsideAttack,
    Pin,
    QueensideAttack,
    Sacrifice,
    Skewer,
    TrappedPiece,
    Attraction,
    Clearance,
    DefensiveMove,
    Deflection,
    Interference,
    Intermezzo,
    QuietMove,
    XRayAttack,
    Zugzwang,
    Mate,
    MateIn1,
    MateIn2,
    MateIn3,
    MateIn4,
    MateIn5,
    AnastasiaMate,
    ArabianMate,
    BackRankMate,
    BalestraMate,
    BlindSwineMate,
    BodenMate,
    CornerMate,
    DoubleBishopMate,
    DovetailMate,
    HookMate,
    KillBoxMate,
    PillsburyMate,
    MorphysMate,
    OperaMate,
    TriangleMate,
    VukovicMate,
    SmotheredMate,
    Castling,
    EnPassant,
    Promotion,
    UnderPromotion,
    Equality,
    Advantage,
    Crushing,
    OneMove,
    Short,
    Long,
    VeryLong,
    Master,
    MasterVsMaster,
    SuperGM,
};

// An opening variation of the search tab: its text in the puzzle data's opening tags, or
// "Any_Variation", and the family it belongs to.
struct Variation {
    std::string name = "Any_Variation";
    Openings family = Openings::Any;
    bool operator==(const Variation&) const = default;
};

// The JSON names of an enumeration, in member order.
template <typename E> struct EnumNames;

template <> struct EnumNames<PieceTheme> {
    static constexpr std::array<std::string_view, 13> names = {
        "Cburnett",
        "Alpha",
        "Merida",
        "California",
        "Cardinal",
        "Governor",
        "Dubrovny",
        "Gioco",
        "Icpieces",
        "Maestro",
        "Staunty",
        "Tatiana",
        "FontAlpha",
    };
};

template <> struct EnumNames<BoardTheme> {
    static constexpr std::array<std::string_view, 16> names = {
        "Blue",
        "Green",
        "Brown",
        "Purple",
        "Red",
        "Grey",
        "MonochromeGrey",
        "BlueDark",
        "GreenDark",
        "BrownDark",
        "PurpleDark",
        "RedDark",
        "GreyDark",
        "MonochromeGreyDark",
        "Trans",
        "Enby",
    };
};

template <> struct EnumNames<Language> {
    static constexpr std::array<std::string_view, 6> names = {
        "English",
        "Portuguese",
        "Spanish",
        "French",
        "Chinese",
        "Dutch",
    };
};

template <> struct EnumNames<OpeningSide> {
    static constexpr std::array<std::string_view, 3> names = {
        "Any",
        "White",
        "Black",
    };
};

template <> struct EnumNames<Openings> {
    static constexpr std::array<std::string_view, 57> names = {
        "Any",
        "Sicilian",
        "French",
        "QueensPawnGame",
        "ItalianGame",
        "CaroKann",
        "Scandinavian",
        "QueensGambitDeclined",
        "English",
        "RuyLopez",
        "IndianDefense",
        "ScotchGame",
        "RussianGame",
        "PhilidorDefense",
        "ModernDefense",
        "FourKnightsGame",
        "KingsGambitAccepted",
        "ZukertortOpening",
        "BishopsOpening",
        "SlavDefense",
        "PircDefense",
        "KingsPawnGame",
        "ViennaGame",
        "QueensGambitAccepted",
        "KingsIndianDefense",
        "Benoni",
        "NimzowitschDefense",
        "AlekhineDefense",
        "NimzoLarsenAttack",
        "HorwitzDefense",
        "KingsGambitDeclined",
        "OwenDefense",
        "Bird",
        "Dutch",
        "NimzoIndianDefense",
        "VantKruijsOpening",
        "SemiSlav",
        "CenterGame",
        "HungarianOpening",
        "ThreeKnightsOpening",
        "PonzianiOpening",
        "EnglundGambit",
        "GrunfeldDefense",
        "BlackmarDiemerGambit",
        "ElephantGambit",
        "PolishOpening",
        "DanishGambit",
        "KingsIndianAttack",
        "TrompowskyAttack",
        "EnglishDefense",
        "GrobOpening",
        "RapportJobavaSystem",
        "TarraschDefense",
        "CatalanOpening",
        "Reti",
        "QueensIndianDefense",
        "LondonSystem",
    };
};

template <> struct EnumNames<PuzzleTheme> {
    static constexpr std::array<std::string_view, 70> names = {
        "All",
        "Opening",
        "Middlegame",
        "Endgame",
        "RookEndgame",
        "BishopEndgame",
        "PawnEndgame",
        "KnightEndgame",
        "QueenEndgame",
        "QueenRookEndgame",
        "AdvancedPawn",
        "AtackingF2F7",
        "CapturingDefender",
        "DiscoveredAttack",
        "DoubleCheck",
        "ExposedKing",
        "Fork",
        "HangingPiece",
        "KingsideAttack",
        "Pin",
        "QueensideAttack",
        "Sacrifice",
        "Skewer",
        "TrappedPiece",
        "Attraction",
        "Clearance",
        "DefensiveMove",
        "Deflection",
        "Interference",
        "Intermezzo",
        "QuietMove",
        "XRayAttack",
        "Zugzwang",
        "Mate",
        "MateIn1",
        "MateIn2",
        "MateIn3",
        "MateIn4",
        "MateIn5",
        "AnastasiaMate",
        "ArabianMate",
        "BackRankMate",
        "BalestraMate",
        "BlindSwineMate",
        "BodenMate",
        "CornerMate",
        "DoubleBishopMate",
        "DovetailMate",
        "HookMate",
        "KillBoxMate",
        "PillsburyMate",
        "MorphysMate",
        "OperaMate",
        "TriangleMate",
        "VukovicMate",
        "SmotheredMate",
        "Castling",
        "EnPassant",
        "Promotion",
        "UnderPromotion",
        "Equality",
        "Advantage",
        "Crushing",
        "OneMove",
        "Short",
        "Long",
        "VeryLong",
        "Master",
        "MasterVsMaster",
        "SuperGM",
    };
};

template <typename E> constexpr std::size_t enum_count()
{
    return EnumNames<E>::names.size();
}

template <typename E> std::string_view enum_name(E value)
{
    return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// Names match exactly, letter case included.
template <typename E> std::optional<E> enum_from_name(std::string_view name)
{
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

}
