/*
 * Holds the opening variations that can be named for twenty opening families and hands them out as
 * one read-only table. Each family has its own array of variation names, and one further table
 * pairs an Openings value with its array. A caller gets that table from the single public
 * function, looks for the row of its family and reads the names from there. All of it is constant
 * data fixed at compile time, so there is no set-up call to make first and no state that a call
 * could change.
 */
#include "model/variations.h"

namespace app {
namespace {
    // Names are keys, not display text: words are joined by underscores, hyphens stay as in
    // Smith-Morra, and apostrophes and accents are dropped, as in OKelly and Lowenthal. This is
    // the style of Lichess opening tags. A changed letter makes a different key, since string_view
    // compares byte by byte. One key can begin another: Sicilian_Defense_Smith-Morra_Gambit also
    // starts the Accepted and Declined entries, so a prefix test on it matches three rows where
    // equality matches one.
    constexpr std::string_view sicilian_variations[] = {
        "Sicilian_Defense_Bowdler_Attack",
        "Sicilian_Defense_Old_Sicilian",
        "Sicilian_Defense_Closed",
        "Sicilian_Defense_Najdorf_Variation",
        "Sicilian_Defense_Alapin_Variation",
        "Sicilian_Defense_Modern_Variations",
        "Sicilian_Defense_Smith-Morra_Gambit",
        "Sicilian_Defense_McDonnell_Attack",
        "Sicilian_Defense_Open",
        "Sicilian_Defense_Taimanov_Variation",
        "Sicilian_Defense_French_Variation",
        "Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack",
        "Sicilian_Defense_Accelerated_Dragon",
        "Sicilian_Defense_Dragon_Variation",
        "Sicilian_Defense_Kan_Variation",
        "Sicilian_Defense_Lowenthal_Variation",
        "Sicilian_Defense_Lasker-Pelikan_Variation",
        "Sicilian_Defense_Four_Knights_Variation",
        "Sicilian_Defense_OKelly_Variation",
        "Sicilian_Defense_Smith-Morra_Gambit_Accepted",
        "Sicilian_Defense_Grand_Prix_Attack",
        "Sicilian_Defense_Hyperaccelerated_Fianchetto",
        "Sicilian_Defense_Hyperaccelerated_Dragon",
        "Sicilian_Defense_Delayed_Alapin_Variation",
        "Sicilian_Defense_Wing_Gambit",
        "Sicilian_Defense_Classical_Variation",
        "Sicilian_Defense_Staunton-Cochrane_Variation",
        "Sicilian_Defense_Marshall_Gambit",
        "Sicilian_Defense_Scheveningen_Variation",
        "Sicilian_Defense_Smith-Morra_Gambit_Declined",
    };
    // The family is told by the whole prefix French_Defense_, not by the word French, which also
    // occurs in Sicilian_Defense_French_Variation and Benoni_Defense_French_Benoni.
    constexpr std::string_view french_variations[] = {
        "French_Defense_Advance_Variation",
        "French_Defense_Knight_Variation",
        "French_Defense_Exchange_Variation",
        "French_Defense_Tarrasch_Variation",
        "French_Defense_Normal_Variation",
        "French_Defense_Winawer_Variation",
        "French_Defense_Rubinstein_Variation",
        "French_Defense_Classical_Variation",
        "French_Defense_La_Bourdonnais_Variation",
        "French_Defense_Queens_Knight",
        "French_Defense_Kings_Indian_Attack",
        "French_Defense_Steiner_Variation",
        "French_Defense_Two_Knights_Variation",
    };
    constexpr std::string_view queenspawngame_variations[] = {
        "Queens_Pawn_Game_Accelerated_London_System",
        "Queens_Pawn_Game_Chigorin_Variation",
        "Queens_Pawn_Game_Zukertort_Variation",
        "Queens_Pawn_Game_London_System",
        "Queens_Pawn_Game_Colle_System",
        "Queens_Pawn_Game_Symmetrical_Variation",
        "Queens_Pawn_Game_Levitsky_Attack",
        "Queens_Pawn_Game_Krause_Variation",
        "Queens_Pawn_Game_Torre_Attack",
    };
    // A variation's own name can repeat across families: Scotch_Gambit stands here and under
    // Scotch_Game. The family prefix keeps the two keys apart, so it must stay part of each entry.
    constexpr std::string_view italiangame_variations[] = {
        "Italian_Game_Two_Knights_Defense",
        "Italian_Game_Classical_Variation",
        "Italian_Game_Giuoco_Pianissimo",
        "Italian_Game_Anti-Fried_Liver_Defense",
        "Italian_Game_Giuoco_Piano",
        "Italian_Game_Evans_Gambit",
        "Italian_Game_Scotch_Gambit",
        "Italian_Game_Blackburne-Kostic_Gambit",
        "Italian_Game_Hungarian_Defense",
    };
    constexpr std::string_view carokann_variations[] = {
        "Caro-Kann_Defense_Advance_Variation",
        "Caro-Kann_Defense_Exchange_Variation",
        "Caro-Kann_Defense_Classical_Variation",
        "Caro-Kann_Defense_Two_Knights_Attack",
        "Caro-Kann_Defense_Panov_Attack",
        "Caro-Kann_Defense_Hillbilly_Attack",
        "Caro-Kann_Defense_Accelerated_Panov_Attack",
        "Caro-Kann_Defense_Maroczy_Variation",
        "Caro-Kann_Defense_Tartakower_Variation",
        "Caro-Kann_Defense_Karpov_Variation",
    };
    constexpr std::string_view scandinavian_variations[] = {
        "Scandinavian_Defense_Mieses-Kotroc_Variation",
        "Scandinavian_Defense_Modern_Variation",
        "Scandinavian_Defense_Main_Line",
        "Scandinavian_Defense_Gubinsky-Melts_Defense",
        "Scandinavian_Defense_Icelandic-Palme_Gambit",
        "Scandinavian_Defense_Panov_Transfer",
    };
    // Shares its first two words with the accepted form of the gambit, so only the third word,
    // Declined or Accepted, separates the two families. The same holds for the two King's Gambit
    // arrays.
    constexpr std::string_view queensgambitdeclined_variations[] = {
        "Queens_Gambit_Declined_Marshall_Defense",
        "Queens_Gambit_Declined_Albin_Countergambit",
        "Queens_Gambit_Declined_Exchange_Variation",
        "Queens_Gambit_Declined_Modern_Variation",
        "Queens_Gambit_Declined_Chigorin_Defense",
        "Queens_Gambit_Declined_Ragozin_Defense",
        "Queens_Gambit_Declined_Queens_Knight_Variation",
        "Queens_Gambit_Declined_Baltic_Defense",
        "Queens_Gambit_Declined_Normal_Defense",
        "Queens_Gambit_Declined_Three_Knights_Variation",
        "Queens_Gambit_Declined_Harrwitz_Attack",
        "Queens_Gambit_Declined_Semi-Tarrasch_Defense",
        "Queens_Gambit_Declined_Tarrasch_Defense",
    };
    // The prefix here ends in Opening rather than Defense or Game, so it can't be built from the
    // enumerator English by a fixed rule. Benoni is similar: its keys begin with Benoni_Defense_.
    // That is why the full key is spelled out in each entry.
    constexpr std::string_view english_variations[] = {
        "English_Opening_Kings_English_Variation",
        "English_Opening_Symmetrical_Variation",
        "English_Opening_Anglo-Indian_Defense",
        "English_Opening_Agincourt_Defense",
        "English_Opening_Anglo-Scandinavian_Defense",
        "English_Opening_Caro-Kann_Defensive_System",
    };
    constexpr std::string_view ruylopez_variations[] = {
        "Ruy_Lopez_Morphy_Defense",
        "Ruy_Lopez_Berlin_Defense",
        "Ruy_Lopez_Steinitz_Defense",
        "Ruy_Lopez_Classical_Variation",
        "Ruy_Lopez_Exchange_Variation",
        "Ruy_Lopez_Bird_Variation",
        "Ruy_Lopez_Cozio_Defense",
        "Ruy_Lopez_Schliemann_Defense",
        "Ruy_Lopez_Closed",
        "Ruy_Lopez_Open",
        "Ruy_Lopez_Marshall_Attack",
    };
    // These keys need care in text searches, because Indian_Defense_ is also the tail of
    // Kings_Indian_Defense_. Looking for Indian_Defense_Normal_Variation anywhere in a string also
    // finds Kings_Indian_Defense_Normal_Variation, which belongs to another family; comparing from
    // the start of the key keeps them apart.
    constexpr std::string_view indiandefense_variations[] = {
        "Indian_Defense_Budapest_Defense",
        "Indian_Defense_Normal_Variation",
        "Indian_Defense_London_System",
    };
    constexpr std::string_view scotchgame_variations[] = {
        "Scotch_Game_Scotch_Gambit",
        "Scotch_Game_Classical_Variation",
        "Scotch_Game_Schmidt_Variation",
        "Scotch_Game_Goring_Gambit",
    };
    constexpr std::string_view russiangame_variations[] = {
        "Russian_Game_Stafford_Gambit",
        "Russian_Game_Italian_Variation",
        "Russian_Game_Three_Knights_Game",
        "Russian_Game_Modern_Attack",
        "Russian_Game_Classical_Attack",
    };
    constexpr std::string_view kingsgambitaccepted_variations[] = {
        "Kings_Gambit_Accepted_MacLeod_Defense",
        "Kings_Gambit_Accepted_Fischer_Defense",
        "Kings_Gambit_Accepted_Kings_Knights_Gambit",
        "Kings_Gambit_Accepted_Bishops_Gambit",
        "Kings_Gambit_Accepted_Cunningham_Defense",
        "Kings_Gambit_Accepted_Modern_Defense",
        "Kings_Gambit_Accepted_Schallopp_Defense",
    };
    constexpr std::string_view slavdefense_variations[] = {
        "Slav_Defense_Exchange_Variation",
        "Slav_Defense_Three_Knights_Variation",
        "Slav_Defense_Modern_Line",
        "Slav_Defense_Quiet_Variation",
    };
    constexpr std::string_view viennagame_variations[] = {
        "Vienna_Game_Vienna_Gambit",
        "Vienna_Game_Stanley_Variation",
        "Vienna_Game_Max_Lange_Defense",
    };
    constexpr std::string_view queensgambitaccepted_variations[] = {
        "Queens_Gambit_Accepted_Old_Variation",
        "Queens_Gambit_Accepted_Central_Variation",
    };
    constexpr std::string_view kingsindiandefense_variations[] = {
        "Kings_Indian_Defense_Normal_Variation",
        "Kings_Indian_Defense_Orthodox_Variation",
        "Kings_Indian_Defense_Fianchetto_Variation",
        "Kings_Indian_Defense_Samisch_Variation",
        "Kings_Indian_Defense_Four_Pawns_Attack",
    };
    constexpr std::string_view benoni_variations[] = {
        "Benoni_Defense_Old_Benoni",
        "Benoni_Defense_Benoni_Gambit_Accepted",
        "Benoni_Defense_French_Benoni",
        "Benoni_Defense_Modern_Variation",
    };
    constexpr std::string_view kingsgambitdeclined_variations[] = {
        "Kings_Gambit_Declined_Queens_Knight_Defense",
        "Kings_Gambit_Declined_Falkbeer_Countergambit",
        "Kings_Gambit_Declined_Classical_Variation",
    };
    constexpr std::string_view grunfelddefense_variations[] = {
        "Grunfeld_Defense_Exchange_Variation",
        "Grunfeld_Defense_Three_Knights_Variation",
    };

    // Joins each family to its names, and is the only way the arrays above reach other code, since
    // they are local to this source. A new family therefore needs both an array and a row here.
    // The compiler does not check that the enumerator and the array in a row belong together:
    // pairing French with the Sicilian names would still build. Each family has one row, so a
    // search may stop at its first match. Rows are not in alphabetical order, so a lookup has to
    // scan them.
    constexpr FamilyVariations families[] = {
        { Openings::Sicilian, sicilian_variations },
        { Openings::French, french_variations },
        { Openings::QueensPawnGame, queenspawngame_variations },
        { Openings::ItalianGame, italiangame_variations },
        { Openings::CaroKann, carokann_variations },
        { Openings::Scandinavian, scandinavian_variations },
        { Openings::QueensGambitDeclined, queensgambitdeclined_variations },
        { Openings::English, english_variations },
        { Openings::RuyLopez, ruylopez_variations },
        { Openings::IndianDefense, indiandefense_variations },
        { Openings::ScotchGame, scotchgame_variations },
        { Openings::RussianGame, russiangame_variations },
        { Openings::KingsGambitAccepted, kingsgambitaccepted_variations },
        { Openings::SlavDefense, slavdefense_variations },
        { Openings::ViennaGame, viennagame_variations },
        { Openings::QueensGambitAccepted, queensgambitaccepted_variations },
        { Openings::KingsIndianDefense, kingsindiandefense_variations },
        { Openings::Benoni, benoni_variations },
        { Openings::KingsGambitDeclined, kingsgambitdeclined_variations },
        { Openings::GrunfeldDefense, grunfelddefense_variations },
    };
}

// Gives a view of the rows, not a copy. The view stays valid for the whole run because the table
// and the string literals behind it have static storage, so callers may keep it. A search for an
// Openings value without a row simply runs to the end, and the caller has to handle that case.
std::span<const FamilyVariations> named_variations()
{
    // The array converts to a span that takes its length from the array type, twenty rows at
    // present, so adding a row needs no count changed here.
    return families;
}

}
