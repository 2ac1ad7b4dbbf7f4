// Frames of the toolkit without a window: a 2,000-row scrollable list and a 64-square board
// with its overlay canvas, and lists of 1,000 to 20,000 rows, as a column of all rows and as a
// lazy column. The goal is under 2 ms per frame (2,000 µs) for each, linear in the rows.
#include <benchmark/benchmark.h>
#include <string>
#include "toolkit/element.h"
#include "toolkit/testing.h"

using namespace toolkit;
using Message = std::string;

namespace {

Element<Message> list_of(int count)
{
    std::vector<Element<Message>> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        rows.push_back(row(text(n).width(60), text("Player " + n).width(fill), text("1-0"),
            button(text("Open")).on_press(Message("open " + n)))
                           .spacing(8)
                           .padding(4));
    }
    return scrollable(column(std::move(rows)).spacing(2)).height(fill).width(fill);
}

Element<Message> long_list()
{
    return list_of(2000);
}

Element<Message> board()
{
    const float side = 70;
    std::vector<Element<Message>> ranks;
    for (int rank = 7; rank >= 0; --rank) {
        std::vector<Element<Message>> squares;
        for (int file = 0; file < 8; ++file) {
            int sq = rank * 8 + file;
            std::string id = "sq" + std::to_string(sq);
            bool piece = rank < 2 || rank > 5;
            Element<Message> content = piece
                ? Element<Message>(
                    container(draggable(image("pieces/wP.svg").width(side).height(side))
                                  .on_press(Message("click " + id))
                                  .on_drop([](const Drop&) { return Message("drop"); }))
                        .width(side)
                        .height(side)
                        .id(id)
                        .style([](const Theme& t) {
                            return ContainerStyle { .background = t.palette().success };
                        }))
                : Element<Message>(container(button(text(""))
                                                 .on_press(Message("click " + id))
                                                 .width(side)
                                                 .height(side)
                                                 .padding(0))
                                       .width(side)
                                       .height(side)
                                       .id(id));
            squares.push_back(mouse_area(std::move(content))
                                  .on_right_press(Message("arrow start"))
                                  .on_right_release(Message("arrow end"))
                                  .on_enter(Message("arrow move")));
        }
        ranks.push_back(row(std::move(squares)));
    }
    auto overlay = canvas([side](Size bounds) {
        draw::Frame frame(bounds);
        frame.fill_circle({ 4.5f * side, 4.5f * side }, 0.45f * side, Color::rgba(1, 0, 0, 0.6f));
        for (int i = 0; i < 6; ++i)
            frame.fill_circle({ (i + 0.5f) * side, 5.5f * side }, 0.14f * side,
                Color::rgba(0.1f, 0.8f, 0.1f, 0.5f));
        for (int i = 0; i < 8; ++i)
            frame.arrow({ (i + 0.5f) * side, 6.5f * side }, { (7 - i + 0.5f) * side, 1.5f * side },
                Color::rgba(1, 0.55f, 0, 0.85f), 0.12f * side, 0.28f * side);
        frame.fill_circle({ 2 * side, side }, 0.22f * side + 2, white);
        frame.text({ .content = "??",
            .position = { 2 * side, side },
            .size = 0.22f * side,
            .color = white,
            .align_x = Alignment::Center,
            .align_y = Alignment::Center });
        return std::move(frame).into_geometry();
    });
    return stack(column(std::move(ranks)), std::move(overlay).width(8 * side).height(8 * side));
}

enum class Work { Draw, Layout, Rebuild };

// Draw: a frame of the cached layout (what every idle or hover frame costs). Layout: laid out
// again and drawn (a resize). Rebuild: the view builds the tree anew, then layout and draw
// (a frame after an update).
template <typename Build> void frames(benchmark::State& state, Build build, Work work)
{
    toolkit::testing::Harness<Message> ui({ 1010, 680 });
    ui.show(build());
    ui.move({ 300, 300 });
    for (auto _ : state) {
        if (work == Work::Rebuild)
            ui.surface().set_root(build().take_node());
        if (work == Work::Layout)
            ui.surface().invalidate();
        benchmark::DoNotOptimize(ui.frame());
    }
}

// The same rows as list_of(), in a lazy column: only those in view are built and laid out.
Element<Message> lazy_list_of(int count)
{
    return scrollable(lazy_column(std::size_t(count), 32,
                          [](std::size_t i) {
                              std::string n = std::to_string(i);
                              return row(text(n).width(60), text("Player " + n).width(fill),
                                  text("1-0"), button(text("Open")).on_press(Message("open " + n)))
                                  .spacing(8)
                                  .padding(4);
                          })
                          .spacing(2))
        .height(fill)
        .width(fill);
}

// A frame after an update, at several lengths: the view built anew, laid out and drawn. The
// column of all rows is the peer of the lazy column; both should grow linearly.
void ListRows(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    frames(
        state, [count] { return list_of(count); }, Work::Rebuild);
    state.counters["us_per_row"] = benchmark::Counter(static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void LazyListRows(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    frames(
        state, [count] { return lazy_list_of(count); }, Work::Rebuild);
}
void ListDraw(benchmark::State& state)
{
    frames(state, long_list, Work::Draw);
}
void ListLayoutAndDraw(benchmark::State& state)
{
    frames(state, long_list, Work::Layout);
}
void ListViewLayoutAndDraw(benchmark::State& state)
{
    frames(state, long_list, Work::Rebuild);
}
void BoardDraw(benchmark::State& state)
{
    frames(state, board, Work::Draw);
}
void BoardLayoutAndDraw(benchmark::State& state)
{
    frames(state, board, Work::Layout);
}
void BoardViewLayoutAndDraw(benchmark::State& state)
{
    frames(state, board, Work::Rebuild);
}

}

BENCHMARK(ListDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(ListRows)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LazyListRows)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ListLayoutAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(ListViewLayoutAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoardDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoardLayoutAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoardViewLayoutAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
