/*
 * Builds a page with one card for each of two game services, Lichess and Chess.com. Each card's
 * texts, colours, styles and messages sit in a constant Card, and card() turns that plus the
 * service's current user name, colour, fetching flag and status into widgets. Nothing is fetched
 * or stored here: typing, choosing a colour and pressing the button only send messages, and the
 * page shows whatever the state holds when it is next built.
 */
#include "views/game_fetcher_page.h"

#include "views/styles.h"

namespace views {
namespace {
    using app::Message;
    using toolkit::Color;
    using toolkit::Element;
    using toolkit::fill;
    using toolkit::fixed;

    // What one card shows and sends; the rest of the card is the same for both services.
    struct Card {
        const char* emblem;
        const char* title;
        const char* description;
        const char* user_label;
        const char* example_user;
        const char* progress;
        const char* fetch_label;
        // Colours the progress line only; the button and the card take theirs from the style
        // functions.
        Color accent;
        Color status_colour;
        toolkit::ButtonStyleFn button_style;
        toolkit::ContainerStyleFn card_style;
        // Prefix of the user field's id: "lichess" gives "lichess-user". It must differ between
        // cards for the fields to be told apart.
        const char* id;
        // A plain function pointer, so only a lambda without captures can be given here and for
        // the colour below.
        Message (*user_changed)(std::string);
        Message (*colour_selected)(app::Colour);
        // Unlike the two above, this message carries no input, so it is stored ready-made and
        // copied into the button.
        Message fetch;
    };

    Element<Message> card(const Card& c, const std::string& user, app::Colour colour, bool fetching,
        const std::string& status)
    {
        Element<Message> body(toolkit::Kind::Column);
        body.adopt(toolkit::row(toolkit::text(c.emblem).size(24), toolkit::text(c.title).size(20))
                       .spacing(10)
                       .align_y(toolkit::Alignment::Center));
        body.adopt(toolkit::text(c.description).size(13).color(Color::rgb(0.4f, 0.4f, 0.4f)));
        body.adopt(toolkit::row(toolkit::text(c.user_label).size(14).width(fixed(150)),
            toolkit::text_input(std::string("e.g. ") + c.example_user, user)
                .id(std::string(c.id) + "-user")
                .padding(10)
                .width(fill)
                .on_input(c.user_changed))
                       .spacing(10)
                       .align_y(toolkit::Alignment::Center));
        Element<Message> colours(toolkit::Kind::Row);
        colours.adopt(toolkit::text("Play as:").size(14).width(fixed(150)));
        // Value 0 is White and 1 is Black. The radio whose value equals the current colour is
        // shown as chosen.
        for (app::Colour value : { app::Colour(0), app::Colour(1) })
            colours.adopt(toolkit::radio(
                value == 0 ? "White" : "Black", value, std::optional(colour), c.colour_selected)
                              .widget_size(16)
                              .spacing(8)
                              .style(radio_style));
        body.adopt(std::move(colours).spacing(20).align_y(toolkit::Alignment::Center));
        // The progress line takes the button's place while fetching, so the same card cannot start
        // a second fetch meanwhile.
        if (fetching)
            body.adopt(toolkit::text(c.progress).size(13).color(c.accent));
        else
            body.adopt(toolkit::button(
                toolkit::container(toolkit::text(c.fetch_label).size(14)).width(fill).center_x())
                           .padding(12)
                           .width(fill)
                           .style(c.button_style)
                           .on_press(c.fetch));
        // Independent of the fetching flag, so a status set during a fetch appears below the
        // progress line. An empty one adds no row.
        if (!status.empty())
            body.adopt(toolkit::text(status).size(13).color(c.status_colour));
        return toolkit::container(std::move(body).spacing(16).width(fill))
            .padding(24)
            .width(fill)
            .style(c.card_style);
    }
}

Element<Message> game_fetcher_page(const app::AppState& state)
{
    // The values are matched to Card's fields by position, so a new or moved field has to be
    // changed in both cards. Neighbouring texts share a type, and the compiler would not notice
    // two of them swapped.
    const Card lichess { "🌐", "Lichess Game Fetcher",
        "Download Lichess games directly into your local PGN library database.",
        "Lichess Username:", "ann_example", "⏳ Fetching games from Lichess APIs... Please wait...",
        "📥 Fetch & Analyze Games", Color::rgb(0.24f, 0.52f, 0.78f), Color::rgb(0.8f, 0.2f, 0.2f),
        lichess_fetch_button_style, lichess_card_style, "lichess",
        [](std::string text) {
            return Message { Message::LichessUserChanged { std::move(text) } };
        },
        [](app::Colour colour) { return Message { Message::LichessColorSelected { colour } }; },
        Message { Message::FetchLichessGames {} } };
    // Status and progress share one colour here, whereas the Lichess card shows its status in red.
    const Card chesscom { "♟", "Chess.com Game Fetcher",
        "Download your historical Chess.com games instantly into custom PGN structures.",
        "Chess.com Username:", "ann_example", "⏳ Connecting to Chess.com server pipelines...",
        "📥 Fetch Chess.com Games", Color::rgb(0.41f, 0.65f, 0.31f), Color::rgb(0.41f, 0.65f, 0.31f),
        chesscom_fetch_button_style, chesscom_card_style, "chesscom",
        [](std::string text) {
            return Message { Message::ChessComUserChanged { std::move(text) } };
        },
        [](app::Colour colour) { return Message { Message::ChessComColorSelected { colour } }; },
        Message { Message::FetchChessComGames {} } };
    // Each card gets only its own service's fields, so both can be fetching at once and show
    // separate results.
    auto cards = toolkit::column(card(lichess, state.lichess_user, state.lichess_color,
                                     state.lichess_fetching, state.lichess_status),
        card(chesscom, state.chesscom_user, state.chesscom_color, state.chesscom_fetching,
            state.chesscom_status))
                     .spacing(24)
                     .width(fill);
    // Scrolls as a whole, so the second card stays reachable in a low window.
    return toolkit::scrollable(toolkit::container(std::move(cards)).padding(24).width(fill))
        .width(fill)
        .height(fill);
}

}
