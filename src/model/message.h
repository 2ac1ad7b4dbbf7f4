// Everything that can happen to the program: user input from the views, results of background
// tasks, events of the subscriptions. Each message and each inner message is a small struct
// named after what happened; `kind` holds the one that happened, in the fixed order below.
// Every message can be copied whole; the engine's command sender is shared by the copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>
#include "model/engine_output.h"
#include "model/explorer.h"
#include "model/language.h"
#include "model/opening_entry.h"
#include "model/options.h"
#include "model/pgn_game.h"
#include "model/play_mode.h"
#include "model/player_report.h"
#include "model/puzzle_list.h"
#include "model/review.h"
#include "model/search_tab_state.h"
#include "model/settings.h"
#include "model/settings_enums.h"
#include "model/version.h"
#include "runtime/window.h"
#include "toolkit/geometry.h"

namespace app {

using Square = std::uint8_t; // 0 to 63 from a1
using Colour = std::uint8_t; // 0 White, 1 Black
using ChosenPath = std::optional<std::string>; // absent when the dialog was cancelled

// A drop zone found under a drop point: its widget identity and rectangle.
struct DropZone {
    std::string id;
    toolkit::Rect bounds;
};

// Only declared: the specialisation below gives the answer, so using it with a second argument
// that is not a variant fails to compile.
template <typename T, typename Variant> struct is_alternative;
// True when T, stripped of const and reference, is one of the variant's kinds, so `const Search&`
// counts as Search. The messages' converting constructor depends on this test: without it, copying
// a non-const SearchMessage would prefer that template, an exact match for SearchMessage&, to the
// copy constructor, and would not build because a message is not one of its own kinds.
template <typename T, typename... Kinds>
struct is_alternative<T, std::variant<Kinds...>>
    : std::bool_constant<(std::is_same_v<std::remove_cvref_t<T>, Kinds> || ...)> {
};

// Each message type converts implicitly from any of its kinds:
// SearchMessage{SearchMessage::Search{}}.
#define TNK_MESSAGE_KINDS(Type, ...)                                                               \
    using Kind = std::variant<__VA_ARGS__>;                                                        \
    Kind kind;                                                                                     \
    Type() = default;                                                                              \
    template <typename T>                                                                          \
    requires is_alternative<T, Kind>::value Type(T&& value)                                        \
        : kind(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(value))                 \
    {                                                                                              \
    }

// Filter changes travel one at a time, each with the new value. Search therefore carries nothing:
// it refers to the filters as they stand when it is handled.
struct SearchMessage {
    struct MinRatingChanged {
        std::int32_t value;
    };
    struct MaxRatingChanged {
        std::int32_t value;
    };
    struct MinPopularityChanged {
        std::int32_t value;
    };
    struct ThemeSelected {
        puzzles::ThemeOption option;
    };
    struct OpeningSelected {
        puzzles::OpeningOption option;
    };
    struct VariationSelected {
        puzzles::VariationOption option;
    };
    struct SideSelected {
        OpeningSide side;
    };
    struct PromotionPieceSelected {
        std::uint8_t piece;
    }; // 1 knight, 2 bishop, 3 rook, 4 queen
    struct Search { };
    struct SourceSelected {
        std::uint8_t source;
    };
    // A default-constructed message holds the first kind of this list with its value zeroed, here
    // MinRatingChanged with 0. A kind may be listed only once, since the constructor names it by
    // type and a variant refuses that for a type that appears twice. A struct declared above but
    // left out of the list cannot be turned into a message.
    TNK_MESSAGE_KINDS(SearchMessage, MinRatingChanged, MaxRatingChanged, MinPopularityChanged,
        ThemeSelected, OpeningSelected, VariationSelected, SideSelected, PromotionPieceSelected,
        Search, SourceSelected)
};

struct SettingsTabMessage {
    // Carries the new state rather than a request to flip it, so the receiver need not know the
    // old one and handling it twice gives the same setting.
    struct PlaySoundToggled {
        bool on;
    };
    struct AutoLoadToggled {
        bool on;
    };
    struct FlipBoardToggled {
        bool on;
    };
    struct CoordinatesToggled {
        bool on;
    };
    struct PieceThemeSelected {
        PieceTheme theme;
    };
    struct BoardThemeSelected {
        BoardTheme theme;
    };
    struct LanguageSelected {
        LanguageOption option;
    };
    // The page count travels as the text in the field, not as a number, so an empty or half-typed
    // entry can be passed on; turning it into a number is left to the receiver. The same holds for
    // SearchResultsLimitChanged.
    struct PdfPagesChanged {
        std::string text;
    };
    struct PuzzleDbLocationChanged {
        std::string text;
    };
    struct SearchResultsLimitChanged {
        std::string text;
    };
    struct EnginePathChanged {
        std::string text;
    };
    // Only asks for the file dialog. The choice comes back as the top-level
    // Message::EnginePathChosen, whose path is absent after a cancel; PickPgnDatabase pairs with
    // Message::PgnDatabaseChosen in the same way.
    struct PickEnginePath { };
    struct PgnDatabasePathChanged {
        std::string text;
    };
    struct PickPgnDatabase { };
    struct Save { };
    struct LichessTokenChanged {
        std::string text;
    };
    TNK_MESSAGE_KINDS(SettingsTabMessage, PlaySoundToggled, AutoLoadToggled, FlipBoardToggled,
        CoordinatesToggled, PieceThemeSelected, BoardThemeSelected, LanguageSelected,
        PdfPagesChanged, PuzzleDbLocationChanged, SearchResultsLimitChanged, EnginePathChanged,
        PickEnginePath, PgnDatabasePathChanged, PickPgnDatabase, Save, LichessTokenChanged)
};

struct PuzzleTabMessage {
    struct TextEdited {
        std::string text;
    };
    struct Copy {
        std::string text;
    };
    struct OpenLink {
        std::string text;
    };
    // Starts a chain: the pixels arrive later as Message::ScreenshotTaken, because they need a
    // drawn frame, and Message::ScreenshotFileChosen then brings them together with the chosen
    // path.
    struct TakeScreenshot { };
    struct ExportPdf { };
    struct ExportPgn { };
    TNK_MESSAGE_KINDS(
        PuzzleTabMessage, TextEdited, Copy, OpenLink, TakeScreenshot, ExportPdf, ExportPgn)
};

struct SetupEditorMessage {
    struct PaletteSelected {
        std::uint8_t kind;
        Colour colour;
    };
    struct SquareClicked {
        Square square;
    };
    struct Flip { };
    struct Clear { };
    struct Reset { };
    struct Apply { };
    struct Cancel { };
    struct SideToMoveSelected {
        Colour colour;
    };
    // A drop takes two messages. This one says which square the piece came from and where it was
    // let go; BoardPieceZonesFound follows with the drop zones under that point. The square is
    // repeated there because the answer comes separately and would not otherwise say which piece
    // it is about.
    struct BoardPieceDropped {
        Square square;
        toolkit::Point point;
        toolkit::Rect bounds;
    };
    struct BoardPieceZonesFound {
        Square square;
        std::vector<DropZone> zones;
    };
    // A piece from the palette has no square of origin, so its kind and colour identify it here
    // and again in PalettePieceZonesFound.
    struct PalettePieceDropped {
        std::uint8_t kind;
        Colour colour;
        toolkit::Point point;
        toolkit::Rect bounds;
    };
    struct PalettePieceZonesFound {
        std::uint8_t kind;
        // Copied from the drop, so the answer does not depend on the palette selection, which may
        // have changed in between.
        Colour colour;
        std::vector<DropZone> zones;
    };
    TNK_MESSAGE_KINDS(SetupEditorMessage, PaletteSelected, SquareClicked, Flip, Clear, Reset, Apply,
        Cancel, SideToMoveSelected, BoardPieceDropped, BoardPieceZonesFound, PalettePieceDropped,
        PalettePieceZonesFound)
};

struct PlayerReportMessage {
    struct LichessIdChanged {
        std::string text;
    };
    struct ChessComIdChanged {
        std::string text;
    };
    struct GenerateReport { };
    struct StatusChanged {
        std::string text;
    };
    // The report of one download, none when it failed, and the run that started it.
    struct LichessReportReady {
        std::optional<games::PlayerReport> report;
        // Tells a late answer of an earlier run from one of the current run: if run 2 has begun, a
        // report marked 1 belongs to the one before. The two services report separately, so either
        // may come first, and each answer needs its own mark.
        std::uint64_t generation = 0;
    };
    struct ChessComReportReady {
        std::optional<games::PlayerReport> report;
        std::uint64_t generation = 0;
    };
    struct SaveIds { };
    struct CloseDashboard { };
    TNK_MESSAGE_KINDS(PlayerReportMessage, LichessIdChanged, ChessComIdChanged, GenerateReport,
        StatusChanged, LichessReportReady, ChessComReportReady, SaveIds, CloseDashboard)
};

// Tags 0 to 5 move, resize and collapse the panel; tags 6 to 31 stand for top-level messages.
struct ControlCenterMessage {
    struct ToggleCollapsed { };
    struct DragStarted { };
    struct ResizeStarted { };
    // Ends a resize as well as a drag; there is no separate kind for the end of a resize.
    struct DragEnded { };
    struct TextChanged {
        std::string text;
    };
    // An absolute position, not a step. The movement is the difference from
    // ControlCenterState::last_pointer: (100, 90) followed by (108, 95) means 8 right and 5 down.
    // The first move after a start has no previous point to compare with.
    struct PointerMoved {
        toolkit::Point point;
    };
    struct FlipBoardToggled {
        bool on;
    };
    struct CoordinatesToggled {
        bool on;
    };
    struct EvalBarToggled {
        bool on;
    };
    struct EngineHintsToggled {
        bool on;
    };
    struct TrainingArrowsToggled {
        bool on;
    };
    struct CourseArrowsToggled {
        bool on;
    };
    struct RightPanelToggled {
        bool on;
    };
    struct PlaySoundToggled {
        bool on;
    };
    struct AutoLoadToggled {
        bool on;
    };
    struct PlayerReportPressed { };
    struct ModeSelected {
        board::PlayMode mode;
    };
    struct SideSelected {
        views::SideOption side;
    };
    struct ResetPressed { };
    struct StartPressed { };
    struct StopPressed { };
    struct TakebackPressed { };
    struct PreviousPressed { };
    struct NextPressed { };
    struct RetryPressed { };
    struct FavoritePressed { };
    struct HintPressed { };
    struct SetupPressed { };
    struct ReviewPressed { };
    struct RestorePressed { };
    struct GoPressed { };
    struct PuzzleNumberChanged {
        std::string text;
    };
    // The order gives the tags: PointerMoved is 5, FlipBoardToggled 6 and PuzzleNumberChanged 31.
    // A kind inserted near the front would move the border between the panel's own messages and
    // those that stand for top-level ones.
    TNK_MESSAGE_KINDS(ControlCenterMessage, ToggleCollapsed, DragStarted, ResizeStarted, DragEnded,
        TextChanged, PointerMoved, FlipBoardToggled, CoordinatesToggled, EvalBarToggled,
        EngineHintsToggled, TrainingArrowsToggled, CourseArrowsToggled, RightPanelToggled,
        PlaySoundToggled, AutoLoadToggled, PlayerReportPressed, ModeSelected, SideSelected,
        ResetPressed, StartPressed, StopPressed, TakebackPressed, PreviousPressed, NextPressed,
        RetryPressed, FavoritePressed, HintPressed, SetupPressed, ReviewPressed, RestorePressed,
        GoPressed, PuzzleNumberChanged)
};

struct Message {
    // First in the list below, so a default-constructed Message is this one, with no id.
    struct WindowIdReceived {
        std::optional<runtime::WindowId> id;
    };
    struct SquareClicked {
        Square square;
    };
    // Wraps a message of the search tab, so reading it takes two steps: the outer `kind`, then the
    // `kind` of the message inside. SearchTab{SearchMessage::Search{}} converts the inner kind by
    // itself, but Message does not accept a bare SearchMessage::Search. The other wrappers work
    // the same way.
    struct SearchTab {
        SearchMessage message;
    };
    struct SettingsTab {
        SettingsTabMessage message;
    };
    struct PuzzleTab {
        PuzzleTabMessage message;
    };
    struct ModeSelected {
        board::PlayMode mode;
    };
    struct PanelTabSelected {
        views::PanelTab tab;
    };
    struct HintRequested { };
    struct NextPuzzle { };
    struct PreviousPuzzle { };
    struct TakebackMove { };
    struct RedoMove { };
    struct RetryPuzzle { };
    // First half of a drop on the game board: DropZonesFound answers with the zones under the
    // point and repeats `from`, without which the move would have no origin.
    struct PieceDropped {
        Square from;
        toolkit::Point point;
        toolkit::Rect bounds;
    };
    struct DropZonesFound {
        std::vector<DropZone> zones;
        Square from;
    };
    struct ScreenshotTaken {
        runtime::Screenshot screenshot;
    };
    struct ScreenshotFileChosen {
        // The pixels travel on with the path, so what gets written is the picture taken before the
        // dialog opened and not the window as it looks afterwards.
        runtime::Screenshot screenshot;
        ChosenPath path;
    };
    struct PdfExportFileChosen {
        ChosenPath path;
        // Separates two cases that both leave the path absent: empty text means that the user
        // cancelled, any other text that no dialog appeared and the user should be told why.
        std::string dialog_failure; // why no dialog could be shown; empty when one was
    };
    struct SearchResultsLoaded {
        std::optional<puzzles::PuzzleList> puzzles;
    };
    struct PgnExportFileChosen {
        ChosenPath path;
        std::string dialog_failure; // why no dialog could be shown; empty when one was
    };
    // Records may arrive out of order. If generation 5 has been applied and the record of
    // generation 4 comes afterwards, it is dropped, so older settings do not replace newer ones.
    struct SettingsSaved {
        std::optional<PellmoraConfig> settings;
        // Which refresh or Save of the settings tab made the record; an answer older than one
        // already applied is dropped.
        std::uint64_t generation = 0;
    };
    struct EventOccurred {
        runtime::Event event;
    };
    struct StartEngine { };
    struct StopEngine {
        bool exiting;
    }; // true: the engine ended after "EXIT"
    struct EngineOutputReceived {
        board::EngineOutput output;
    };
    // Hands over the sending end of the engine's command channel. A FEN, "STOP" or "EXIT" goes out
    // through this sender, so commands have to wait until it has arrived.
    struct EngineReady {
        board::EngineSender sender;
    };
    struct EnginePathChosen {
        ChosenPath path;
    };
    struct PgnDatabaseChosen {
        ChosenPath path;
    };
    struct ToggleFavorite { };
    struct ToggleCompactWindow { };
    struct WindowCloseConfirmed {
        bool maximized;
    };
    struct DownloadDatabase { };
    struct DownloadFinished { };
    // With `failed` left at false the text is ordinary progress and more may follow; with true it
    // is the last word on that download.
    struct DownloadProgress {
        std::string text;
        bool failed = false; // the text is the failure that ended the download
    };
    struct DownloadRequested { };
    struct BookDownloadFinished { };
    struct PuzzleNumberChanged {
        std::string text;
    };
    struct GoToPuzzle { };
    // The three arrow messages carry one square each, the one they happened on. The receiver has
    // to remember the start square until ArrowDragEnded, which brings only the other end.
    struct ArrowDragStarted {
        Square square;
    };
    struct ArrowDragMoved {
        Square square;
    };
    struct ArrowDragEnded {
        Square square;
    };
    struct ClearArrows { };
    struct NewGame { };
    struct HumanSideSet {
        Colour colour;
    };
    struct SideSelected {
        views::SideOption side;
    };
    struct EvalBarToggled {
        bool on;
    };
    struct EngineHintsToggled {
        bool on;
    };
    struct TrainingArrowsToggled {
        bool on;
    };
    struct CourseArrowsToggled {
        bool on;
    };
    struct FetchMasterMoves { };
    struct MasterMovesReceived {
        // The position the answer is for. The board may have moved on while the request was under
        // way, so the answer has to be filed in the MasterCache under this key and not under the
        // position now shown.
        std::string key;
        std::optional<openings::LichessBookResponse> answer;
    };
    struct ToggleMasterMoves { };
    struct OpponentReplyDue { };
    // Only the request; SaveGameFileChosen brings the path. It comes after a cancelled dialog too,
    // with the path absent, so the handler must test for that before writing. AppendGame and
    // AppendGameFileChosen form the same pair.
    struct SaveGame { };
    struct SaveGameFileChosen {
        ChosenPath path;
    };
    struct AppendGame { };
    struct AppendGameFileChosen {
        ChosenPath path;
    };
    struct PlayMove {
        std::string san;
    }; // English piece letters
    struct OpenPgnFile { };
    struct PgnFileChosen {
        ChosenPath path;
    };
    struct LibraryPgnTextChanged {
        std::string text;
    };
    struct PasteAndAnalyze { };
    struct LibraryGameSelected {
        // One number covers two lists. Row 2 is the third game of the library; row 100,002 less
        // the offset of 100,000 is 2, the third of the top master games. The ranges cannot meet as
        // long as a library stays below the offset.
        std::size_t row;
    }; // openings::master_game_offset and above: a top master game
    struct Started { };
    // The data files read on a worker after start; an entry missing or broken is left empty.
    struct StartFilesRead {
        std::vector<openings::OpeningEntry> openings;
        openings::MasterCache master_cache;
        std::map<std::string, std::string> opening_names;
        std::string lichess_id;
        std::string chesscom_id;
    };
    struct GamesLoaded {
        std::vector<games::PgnGame> games;
    };
    struct LibrarySearchChanged {
        std::string text;
    };
    struct OpenUrl {
        std::string url;
    };
    struct LoadTrainerBook { };
    struct TrainerBookFileChosen {
        ChosenPath path;
    };
    // A move in UCI form such as "e2e4", whereas PlayMove takes SAN such as "e4". The same move
    // reads differently in the two, so one text cannot stand in for the other.
    struct CandidateMovePicked {
        std::string uci;
    };
    struct TrainerBookSelected {
        std::string label;
    };
    struct OpeningFilterChanged {
        std::string text;
    };
    struct ResetTrainerBoard {
        std::string text;
    }; // not used
    struct PgnInputChanged {
        std::string text;
    };
    struct AnalyzePgnInput { };
    struct OpenSetupEditor { };
    struct SetupEditor {
        SetupEditorMessage message;
    };
    struct JumpToMove {
        std::size_t index;
    };
    struct DownloadStatusChanged {
        std::string text;
    };
    struct LichessUserChanged {
        std::string text;
    };
    struct LichessColorSelected {
        Colour colour;
    };
    struct FetchLichessGames { };
    // The colour is stored when the fetch starts and comes back with the games, because the
    // selection may have changed by then through LichessColorSelected. `written` is separate from
    // `pgn`: games can have arrived although their file could not be written.
    struct LichessGamesFetched {
        std::optional<std::string> pgn;
        Colour colour = 0; // the colour the fetch asked for
        bool written = true; // the games' file was written
    };
    struct ChessComUserChanged {
        std::string text;
    };
    struct FetchChessComGames { };
    struct ChessComGamesFetched {
        std::optional<std::string> pgn;
        Colour colour = 0; // the colour the fetch asked for
        bool written = true; // the games' file was written
    };
    struct ChessComColorSelected {
        Colour colour;
    };
    // Carries no state, unlike ControlCenterMessage::RightPanelToggled, so its effect depends on
    // whether the panel is open at that moment.
    struct ToggleRightPanel { };
    struct DownloadMasterGame {
        std::string id;
    };
    struct MasterGameDownloaded {
        std::optional<std::string> pgn; // none: no game came
        // The player labels from before the download, shown again when no game came.
        std::string white_label = "White Player", black_label = "Black Player";
    };
    struct ReviewGame { };
    struct ReviewFinished {
        std::optional<board::ReviewSummary> summary;
    };
    struct RestoreMainGame { };
    struct ToggleReviewDetails { };
    struct CheckForUpdates { };
    struct VersionChecked {
        std::optional<VersionInfo> info;
    };
    // The wrapper of the report page's messages, not the report itself, which is
    // games::PlayerReport.
    struct PlayerReport {
        PlayerReportMessage message;
    };
    struct OpenPlayerReport { };
    struct ControlCenter {
        ControlCenterMessage message;
    };
    struct Tick { };
    // Indexes follow this list and not the order of the structs above: StartFilesRead is declared
    // beside Started but listed last, so its index is message_kind_count - 1. Adding a kind at the
    // end leaves the existing indexes as they are; inserting one in the middle shifts those after
    // it.
    TNK_MESSAGE_KINDS(Message, WindowIdReceived, SquareClicked, SearchTab, SettingsTab, PuzzleTab,
        ModeSelected, PanelTabSelected, HintRequested, NextPuzzle, PreviousPuzzle, TakebackMove,
        RedoMove, RetryPuzzle, PieceDropped, DropZonesFound, ScreenshotTaken, ScreenshotFileChosen,
        PdfExportFileChosen, SearchResultsLoaded, PgnExportFileChosen, SettingsSaved, EventOccurred,
        StartEngine, StopEngine, EngineOutputReceived, EngineReady, EnginePathChosen,
        PgnDatabaseChosen, ToggleFavorite, ToggleCompactWindow, WindowCloseConfirmed,
        DownloadDatabase, DownloadFinished, DownloadProgress, DownloadRequested,
        BookDownloadFinished, PuzzleNumberChanged, GoToPuzzle, ArrowDragStarted, ArrowDragMoved,
        ArrowDragEnded, ClearArrows, NewGame, HumanSideSet, SideSelected, EvalBarToggled,
        EngineHintsToggled, TrainingArrowsToggled, CourseArrowsToggled, FetchMasterMoves,
        MasterMovesReceived, ToggleMasterMoves, OpponentReplyDue, SaveGame, SaveGameFileChosen,
        AppendGame, AppendGameFileChosen, PlayMove, OpenPgnFile, PgnFileChosen,
        LibraryPgnTextChanged, PasteAndAnalyze, LibraryGameSelected, Started, GamesLoaded,
        LibrarySearchChanged, OpenUrl, LoadTrainerBook, TrainerBookFileChosen, CandidateMovePicked,
        TrainerBookSelected, OpeningFilterChanged, ResetTrainerBoard, PgnInputChanged,
        AnalyzePgnInput, OpenSetupEditor, SetupEditor, JumpToMove, DownloadStatusChanged,
        LichessUserChanged, LichessColorSelected, FetchLichessGames, LichessGamesFetched,
        ChessComUserChanged, FetchChessComGames, ChessComGamesFetched, ChessComColorSelected,
        ToggleRightPanel, DownloadMasterGame, MasterGameDownloaded, ReviewGame, ReviewFinished,
        RestoreMainGame, ToggleReviewDetails, CheckForUpdates, VersionChecked, PlayerReport,
        OpenPlayerReport, ControlCenter, Tick, StartFilesRead)
};

#undef TNK_MESSAGE_KINDS

// Counted from the list itself, so it follows when a kind is added. The index of a Message kind is
// below it.
inline constexpr std::size_t message_kind_count = std::variant_size_v<Message::Kind>;

namespace detail {
    // The pointer parameter exists only so that the compiler can deduce the kinds from its type.
    // It is never read, which is why a null pointer will do and no variant has to be built.
    template <typename T, typename... Kinds>
    constexpr std::size_t index_among(std::variant<Kinds...>*)
    {
        // One flag per kind in list order: for the third kind the array starts false, false, true
        // and the loop returns 2.
        constexpr bool same[] = { std::is_same_v<T, Kinds>... };
        for (std::size_t i = 0; i < sizeof...(Kinds); ++i)
            if (same[i])
                return i;
        // A type that is not among the kinds gives their number, one past the last index, and not
        // a compile error.
        return sizeof...(Kinds);
    }
}

// The index of a kind in its message type's `kind`: kind_of<Message::Tick>().
template <typename T, typename Of = Message> constexpr std::size_t kind_of()
{
    // For an inner message the second argument must be given:
    // kind_of<ControlCenterMessage::PointerMoved, ControlCenterMessage>() is 5, while without it
    // the type is sought among the kinds of Message and message_kind_count comes back. T has to be
    // the plain struct type, since const or a reference would not match here.
    return detail::index_among<T>(static_cast<typename Of::Kind*>(nullptr));
}
// Stops the build when a kind is added or removed, a reminder that the tags 0 to 31 have changed.
// It checks the number only; a changed order passes unnoticed.
static_assert(std::variant_size_v<ControlCenterMessage::Kind> == 32);
static_assert(std::variant_size_v<SettingsTabMessage::Kind> == 16);

}
