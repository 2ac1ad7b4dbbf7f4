// The enumerations that the settings record and the search and settings tabs carry. Each is
// written once, as a list below, from which both the enumeration and its table are made: the
// member's name in settings.json, its label or its tag in the puzzle data, its message id and
// the order of its pick list. Each member's index is also used as a number (palette index,
// translation bundle), so the order of the members is fixed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "model/language.h"
#include "model/vocabulary.h"

// Piece sets: the member, its label in the pick list, and its image folder under pieces/.
#define TNK_PIECE_THEMES(X)                                                                        \
    X(Cburnett, "cburnett", "cburnett")                                                            \
    X(Alpha, "alpha", "alpha")                                                                     \
    X(Merida, "merida", "merida")                                                                  \
    X(California, "california", "california")                                                      \
    X(Cardinal, "cardinal", "cardinal")                                                            \
    X(Governor, "governor", "governor")                                                            \
    X(Dubrovny, "dubrovny", "dubrovny")                                                            \
    X(Gioco, "gioco", "gioco")                                                                     \
    X(Icpieces, "icpieces", "icpieces")                                                            \
    X(Maestro, "maestro", "maestro")                                                               \
    X(Staunty, "staunty", "staunty")                                                               \
    X(Tatiana, "tatiana", "tatiana")                                                               \
    X(FontAlpha, "Paper - chess alpha", "Paper - chess alpha")

// Board colour themes and their labels. Members 7 to 13 are the dark forms of members 0 to 6,
// in the same order.
#define TNK_BOARD_THEMES(X)                                                                        \
    X(Blue, "Blue")                                                                                \
    X(Green, "Green")                                                                              \
    X(Brown, "Brown")                                                                              \
    X(Purple, "Purple")                                                                            \
    X(Red, "Red")                                                                                  \
    X(Grey, "Grey")                                                                                \
    X(MonochromeGrey, "Monochrome Grey")                                                           \
    X(BlueDark, "Blue - Dark Mode")                                                                \
    X(GreenDark, "Green - Dark Mode")                                                              \
    X(BrownDark, "Brown - Dark Mode")                                                              \
    X(PurpleDark, "Purple - Dark Mode")                                                            \
    X(RedDark, "Red - Dark Mode")                                                                  \
    X(GreyDark, "Grey - Dark Mode")                                                                \
    X(MonochromeGreyDark, "Monochrome Grey - Dark")                                                \
    X(Trans, "Trans colors")                                                                       \
    X(Enby, "NB colors")

// The side filter of the puzzle search.
#define TNK_OPENING_SIDES(X)                                                                       \
    X(Any)                                                                                         \
    X(White)                                                                                       \
    X(Black)

// The opening families after Any, each with its tag in the opening tags of the puzzle data,
// which is also the message id of its label.
#define TNK_OPENINGS(X)                                                                            \
    X(Sicilian, "Sicilian_Defense")                                                                \
    X(French, "French_Defense")                                                                    \
    X(QueensPawnGame, "Queens_Pawn_Game")                                                          \
    X(ItalianGame, "Italian_Game")                                                                 \
    X(CaroKann, "Caro-Kann_Defense")                                                               \
    X(Scandinavian, "Scandinavian_Defense")                                                        \
    X(QueensGambitDeclined, "Queens_Gambit_Declined")                                              \
    X(English, "English_Opening")                                                                  \
    X(RuyLopez, "Ruy_Lopez")                                                                       \
    X(IndianDefense, "Indian_Defense")                                                             \
    X(ScotchGame, "Scotch_Game")                                                                   \
    X(RussianGame, "Russian_Game")                                                                 \
    X(PhilidorDefense, "Philidor_Defense")                                                         \
    X(ModernDefense, "Modern_Defense")                                                             \
    X(FourKnightsGame, "Four_Knights_Game")                                                        \
    X(KingsGambitAccepted, "Kings_Gambit_Accepted")                                                \
    X(ZukertortOpening, "Zukertort_Opening")                                                       \
    X(BishopsOpening, "Bishops_Opening")                                                           \
    X(SlavDefense, "Slav_Defense")                                                                 \
    X(PircDefense, "Pirc_Defense")                                                                 \
    X(KingsPawnGame, "Kings_Pawn_Game")                                                            \
    X(ViennaGame, "Vienna_Game")                                                                   \
    X(QueensGambitAccepted, "Queens_Gambit_Accepted")                                              \
    X(KingsIndianDefense, "Kings_Indian_Defense")                                                  \
    X(Benoni, "Benoni_Defense")                                                                    \
    X(NimzowitschDefense, "Nimzowitsch_Defense")                                                   \
    X(AlekhineDefense, "Alekhine_Defense")                                                         \
    X(NimzoLarsenAttack, "Nimzo-Larsen_Attack")                                                    \
    X(HorwitzDefense, "Horwitz_Defense")                                                           \
    X(KingsGambitDeclined, "Kings_Gambit_Declined")                                                \
    X(OwenDefense, "Owen_Defense")                                                                 \
    X(Bird, "Bird_Opening")                                                                        \
    X(Dutch, "Dutch_Defense")                                                                      \
    X(NimzoIndianDefense, "Nimzo-Indian_Defense")                                                  \
    X(VantKruijsOpening, "Vant_Kruijs_Opening")                                                    \
    X(SemiSlav, "Semi-Slav_Defense")                                                               \
    X(CenterGame, "Center_Game")                                                                   \
    X(HungarianOpening, "Hungarian_Opening")                                                       \
    X(ThreeKnightsOpening, "Three_Knights_Opening")                                                \
    X(PonzianiOpening, "Ponziani_Opening")                                                         \
    X(EnglundGambit, "Englund_Gambit")                                                             \
    X(GrunfeldDefense, "Grunfeld_Defense")                                                         \
    X(BlackmarDiemerGambit, "Blackmar-Diemer_Gambit")                                              \
    X(ElephantGambit, "Elephant_Gambit")                                                           \
    X(PolishOpening, "Polish_Opening")                                                             \
    X(DanishGambit, "Danish_Gambit")                                                               \
    X(KingsIndianAttack, "Kings_Indian_Attack")                                                    \
    X(TrompowskyAttack, "Trompowsky_Attack")                                                       \
    X(EnglishDefense, "English_Defense")                                                           \
    X(GrobOpening, "Grob_Opening")                                                                 \
    X(RapportJobavaSystem, "Rapport-Jobava_System")                                                \
    X(TarraschDefense, "Tarrasch_Defense")                                                         \
    X(CatalanOpening, "Catalan_Opening")                                                           \
    X(Reti, "Reti_Opening")                                                                        \
    X(QueensIndianDefense, "Queens_Indian_Defense")                                                \
    X(LondonSystem, "London_System")

// The puzzle themes after All, each with its key in the themes of the puzzle data, which is
// also the message id of its label. Member 11 is spelled with a single "t"; the stored files
// use that spelling.
#define TNK_PUZZLE_THEMES(X)                                                                       \
    X(Opening, "opening")                                                                          \
    X(Middlegame, "middlegame")                                                                    \
    X(Endgame, "endgame")                                                                          \
    X(RookEndgame, "rookEndgame")                                                                  \
    X(BishopEndgame, "bishopEndgame")                                                              \
    X(PawnEndgame, "pawnEndgame")                                                                  \
    X(KnightEndgame, "knightEndgame")                                                              \
    X(QueenEndgame, "queenEndgame")                                                                \
    X(QueenRookEndgame, "queenRookEndgame")                                                        \
    X(AdvancedPawn, "advancedPawn")                                                                \
    X(AtackingF2F7, "attackingF2F7")                                                               \
    X(CapturingDefender, "capturingDefender")                                                      \
    X(DiscoveredAttack, "discoveredAttack")                                                        \
    X(DoubleCheck, "doubleCheck")                                                                  \
    X(ExposedKing, "exposedKing")                                                                  \
    X(Fork, "fork")                                                                                \
    X(HangingPiece, "hangingPiece")                                                                \
    X(KingsideAttack, "kingsideAttack")                                                            \
    X(Pin, "pin")                                                                                  \
    X(QueensideAttack, "queensideAttack")                                                          \
    X(Sacrifice, "sacrifice")                                                                      \
    X(Skewer, "skewer")                                                                            \
    X(TrappedPiece, "trappedPiece")                                                                \
    X(Attraction, "attraction")                                                                    \
    X(Clearance, "clearance")                                                                      \
    X(DefensiveMove, "defensiveMove")                                                              \
    X(Deflection, "deflection")                                                                    \
    X(Interference, "interference")                                                                \
    X(Intermezzo, "intermezzo")                                                                    \
    X(QuietMove, "quietMove")                                                                      \
    X(XRayAttack, "xRayAttack")                                                                    \
    X(Zugzwang, "zugzwang")                                                                        \
    X(Mate, "mate")                                                                                \
    X(MateIn1, "mateIn1")                                                                          \
    X(MateIn2, "mateIn2")                                                                          \
    X(MateIn3, "mateIn3")                                                                          \
    X(MateIn4, "mateIn4")                                                                          \
    X(MateIn5, "mateIn5")                                                                          \
    X(AnastasiaMate, "anastasiaMate")                                                              \
    X(ArabianMate, "arabianMate")                                                                  \
    X(BackRankMate, "backRankMate")                                                                \
    X(BalestraMate, "balestraMate")                                                                \
    X(BlindSwineMate, "blindSwineMate")                                                            \
    X(BodenMate, "bodenMate")                                                                      \
    X(CornerMate, "cornerMate")                                                                    \
    X(DoubleBishopMate, "doubleBishopMate")                                                        \
    X(DovetailMate, "dovetailMate")                                                                \
    X(HookMate, "hookMate")                                                                        \
    X(KillBoxMate, "killBoxMate")                                                                  \
    X(PillsburyMate, "pillsburysMate")                                                             \
    X(MorphysMate, "morphysMate")                                                                  \
    X(OperaMate, "operaMate")                                                                      \
    X(TriangleMate, "triangleMate")                                                                \
    X(VukovicMate, "vukovicMate")                                                                  \
    X(SmotheredMate, "smotheredMate")                                                              \
    X(Castling, "castling")                                                                        \
    X(EnPassant, "enPassant")                                                                      \
    X(Promotion, "promotion")                                                                      \
    X(UnderPromotion, "underPromotion")                                                            \
    X(Equality, "equality")                                                                        \
    X(Advantage, "advantage")                                                                      \
    X(Crushing, "crushing")                                                                        \
    X(OneMove, "oneMove")                                                                          \
    X(Short, "short")                                                                              \
    X(Long, "long")                                                                                \
    X(VeryLong, "veryLong")                                                                        \
    X(Master, "master")                                                                            \
    X(MasterVsMaster, "masterVsMaster")                                                            \
    X(SuperGM, "superGM")

namespace app {

// Keeps the first column of a list row and drops the others, so that one macro serves lists of
// one, two and three columns. X(Alpha, "alpha", "alpha") becomes `Alpha,`, and the comma after the
// last member is allowed in an enumeration.
#define TNK_MEMBER(member, ...) member,
// The members count from 0 in list order: Cburnett is 0, Alpha 1 and FontAlpha 12. A new set
// belongs at the end of the list, since one put in between would shift the number of every set
// after it.
enum class PieceTheme : std::uint8_t { TNK_PIECE_THEMES(TNK_MEMBER) };
// A dark form is its light form plus 7: Brown is 2 and BrownDark 9, MonochromeGrey is 6 and
// MonochromeGreyDark 13. Trans and Enby, 14 and 15, stand outside this pairing. A member inserted
// among the first fourteen would break the distance as well as the numbers.
enum class BoardTheme : std::uint8_t { TNK_BOARD_THEMES(TNK_MEMBER) };
// Any, White and Black are 0, 1 and 2, the same numbers as the first three side filter values of
// the search tab's state. The fourth value there, none chosen, has no member here; the settings
// record holds the side as an optional.
enum class OpeningSide : std::uint8_t { TNK_OPENING_SIDES(TNK_MEMBER) };
// Any is written outside the list because it has no tag in the puzzle data, and it comes first so
// that it is 0. The families therefore start at 1 with Sicilian and end at 56 with LondonSystem,
// well within the eight bits of the type.
enum class Openings : std::uint8_t { Any, TNK_OPENINGS(TNK_MEMBER) };
// All takes 0 ahead of the list, as Any does for the openings, so Opening is 1, AtackingF2F7 is 11
// and SuperGM is 69. A value-initialised theme is therefore All, the choice that narrows nothing.
enum class PuzzleTheme : std::uint8_t { All, TNK_PUZZLE_THEMES(TNK_MEMBER) };
#undef TNK_MEMBER

// One row of the piece set table. The rows are built with plain braces, so the fields must stay in
// the order in which the row macro gives its values: three of them are string views, and a swap of
// two would still compile. The views point at string literals, which last as long as the program.
struct PieceThemeEntry {
    PieceTheme value;
    // Made from the member's own spelling, so renaming a member also changes the name that
    // settings.json is read and written with, and files written before would no longer match it.
    std::string_view name;
    // Kept apart from the name because the two can differ: FontAlpha has the name "FontAlpha" but
    // the label "Paper - chess alpha".
    std::string_view label;
    // Has to equal the directory's name exactly, blanks included, as in "Paper - chess alpha". It
    // is a column of its own so that a label can be reworded without moving any images.
    std::string_view folder;
};

// One row of the board theme table. It has no message id, unlike the rows of the openings and the
// puzzle themes, so the label is the same text whatever the language.
struct BoardThemeEntry {
    BoardTheme value;
    // The member's spelling, such as "BlueDark", where the label reads "Blue - Dark Mode".
    // Rewording a label leaves stored settings valid; renaming the member does not.
    std::string_view name;
    std::string_view label;
};

// One row of the side table, which gives only the stored name. A display text for a side cannot be
// had from this table, as it has neither a label nor a message id.
struct OpeningSideEntry {
    OpeningSide value;
    std::string_view name;
};

// `tag` is empty for Any, which stands for no family and has a label of its own.
struct OpeningEntry {
    // This row type is app::OpeningEntry. The move sequences of openings.json use a struct with
    // the same name in the namespace openings, so code that sees both has to qualify the name.
    Openings value;
    // The short member name, such as "French", which is stored in the settings; the puzzle data
    // knows the same family as "French_Defense".
    std::string_view name;
    // Has to match the puzzle data character for character, with underscores for blanks and
    // hyphens kept, as in "Caro-Kann_Defense".
    std::string_view tag;
    // The same text as the tag for each family, and "any_opening" for Any. It is a separate field
    // so that Any can have a label although it has no tag, and code that needs the label can read
    // this field without treating Any as a special case.
    std::string_view message_id;
};

// `tag` is empty for All, which every theme list contains and which has a label of its own.
struct PuzzleThemeEntry {
    // The number, the name and the tag of a theme are three separate keys: Fork is 16, is stored
    // as "Fork" and is tagged "fork" in the puzzle data.
    PuzzleTheme value;
    // Not to be derived from the tag by changing the first letter: PillsburyMate has the tag
    // "pillsburysMate", and AtackingF2F7 has "attackingF2F7".
    std::string_view name;
    // One whole key of the blank-separated themes of a puzzle. Some keys begin with another one,
    // as "mateIn1" does with "mate", so a test for the plain substring "mate" also hits puzzles
    // tagged only "mateIn1".
    std::string_view tag;
    // Equal to the tag except for All, which uses "themes_all". Changing a tag in the list
    // therefore changes the message id as well, and the translations need the same new key.
    std::string_view message_id;
};

// Specialising Vocabulary ties the table to the enumeration's type, so a template that is given
// only PieceTheme can reach the rows as Vocabulary<PieceTheme>::entries. The tables below use that
// same member name for the same reason.
template <> struct Vocabulary<PieceTheme> {
// Turns one list row into one table row, where #member gives the member's spelling as a string:
// Alpha becomes { PieceTheme::Alpha, "Alpha", "alpha", "alpha" }. The macro is defined anew for
// each table, because the lists differ in their columns, and has to be undefined in between.
#define TNK_ENTRY(member, label, folder)                                                           \
    PieceThemeEntry { PieceTheme::member, #member, label, folder },
    // The array takes its element type and its length, here 13, from the rows, so a new list row
    // needs no count changed. This works because each row names its type; bare braces would give
    // the compiler nothing to deduce from. A static constexpr member is also inline, so the
    // including sources share one table.
    static constexpr std::array entries { TNK_PIECE_THEMES(TNK_ENTRY) };
#undef TNK_ENTRY
};

// The row order is that of the enumeration, since both come from the same list; a theme's number
// is therefore also its index in this table.
template <> struct Vocabulary<BoardTheme> {
// Takes two columns, the member and its label: GreyDark becomes { BoardTheme::GreyDark,
// "GreyDark", "Grey - Dark Mode" }.
#define TNK_ENTRY(member, label) BoardThemeEntry { BoardTheme::member, #member, label },
    // Sixteen rows, the seven light forms, their seven dark forms and the last two, with the dark
    // form of row n at n + 7.
    static constexpr std::array entries { TNK_BOARD_THEMES(TNK_ENTRY) };
#undef TNK_ENTRY
};

template <> struct Vocabulary<OpeningSide> {
// The list has only the member column, so White becomes { OpeningSide::White, "White" } and there
// is no text besides the name.
#define TNK_ENTRY(member) OpeningSideEntry { OpeningSide::member, #member },
    // Three rows. Any is an ordinary row of this list, so nothing has to be put in front by hand
    // as in the two tables below.
    static constexpr std::array entries { TNK_OPENING_SIDES(TNK_ENTRY) };
#undef TNK_ENTRY
};

template <> struct Vocabulary<Openings> {
// The tag is given twice, once to be looked for in the puzzle data and once as the message id:
// Dutch becomes { Openings::Dutch, "Dutch", "Dutch_Defense", "Dutch_Defense" }.
#define TNK_ENTRY(member, tag) OpeningEntry { Openings::member, #member, tag, tag },
    // The row of Any is written by hand, because the macro would use one text for both the tag and
    // the message id. It must stay first, as Any is member 0; the 56 families follow, which makes
    // 57 rows.
    static constexpr std::array entries { OpeningEntry { Openings::Any, "Any", "", "any_opening" },
        TNK_OPENINGS(TNK_ENTRY) };
#undef TNK_ENTRY
};

template <> struct Vocabulary<PuzzleTheme> {
// Works as for the openings: Pin becomes { PuzzleTheme::Pin, "Pin", "pin", "pin" }, with the tag
// serving as the message id too.
#define TNK_ENTRY(member, tag) PuzzleThemeEntry { PuzzleTheme::member, #member, tag, tag },
    // The row of All is written by hand and stands first to match its number 0. With the 69 themes
    // of the list the table has 70 rows, from All at 0 to SuperGM at 69.
    static constexpr std::array entries {
        PuzzleThemeEntry { PuzzleTheme::All, "All", "", "themes_all" }, TNK_PUZZLE_THEMES(TNK_ENTRY)
    };
#undef TNK_ENTRY
};

// These checks run at compile time, and one that answers false stops the build. They have to come
// after the specialisations, since a table must be declared before anything makes the compiler use
// it.
static_assert(is_in_member_order<PieceTheme>());
static_assert(is_in_member_order<BoardTheme>());
static_assert(is_in_member_order<OpeningSide>());
// For the openings and the puzzle themes the first member and the first row are written in two
// separate places, so these two tables could get out of step by an edit of one place alone. In the
// other three, both sides come wholly from the list.
static_assert(is_in_member_order<Openings>());
static_assert(is_in_member_order<PuzzleTheme>());

// The name that stands for no particular variation. It is written with an underscore like the tags
// of the puzzle data, and code that has to recognise the choice should compare with this constant
// instead of repeating the text.
inline constexpr std::string_view any_variation_name = "Any_Variation";

// An opening variation of the search tab: its text in the puzzle data's opening tags, or
// "Any_Variation", and the family it belongs to.
struct Variation {
    // The conversion is spelled out because a std::string is not made from a string_view
    // implicitly. The variation owns its text, so it may outlive the puzzle data or the list it
    // was picked from.
    std::string name = std::string(any_variation_name);
    // The struct does not tie the name to the family, so whoever changes one has to set the other
    // to match. A default variation is "Any_Variation" of Any, which is also what a fresh settings
    // record and a fresh search tab start with.
    Openings family = Openings::Any;
    // Compares the name and the family, so "Any_Variation" under Sicilian and "Any_Variation"
    // under French are different values. A pick list that marks its chosen option by equality
    // needs the right family as well as the right text.
    bool operator==(const Variation&) const = default;
};

}
