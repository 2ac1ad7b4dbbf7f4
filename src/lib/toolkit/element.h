// Builders of the element tree, typed by the message their interactions send.
//
//   Element<Message> view_search(const State& state)
//   {
//       return column(
//                  text("Search").size(24).bold(),
//                  row(text_input("Name", state.name).on_input(msg::name_changed).padding(10),
//                      button(text("Go")).on_press(Message { msg::Go {}
//                      }).style(panel_button_style)) .spacing(8))
//           .spacing(15)
//           .padding(12);
//   }
//
// Builders that send nothing (text, space, image, canvas, a button without a message) make a
// Widget, which fits anywhere; one that sends a message makes an Element<Message>. Containers
// take the message type of their children. A message passed by value deduces the type, so
// pass the whole message (`Message { msg::Go {} }`) or name it: `.on_press<Message>(msg::Go {})`.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "toolkit/node.h"
#include "toolkit/surface.h"

namespace toolkit {

template <typename Message> using Maker = std::function<std::optional<Message>(const Interaction&)>;

class Widget;
template <typename Message> class Element;

namespace detail {

    // The options every builder chains; Derived is Widget or Element<Message>.
    template <typename Derived> class Options {
    public:
        Derived&& width(Length length)
        {
            return set([&](Node& n) { n.width = length, n.width_set = true; });
        }
        Derived&& height(Length length)
        {
            return set([&](Node& n) { n.height = length, n.height_set = true; });
        }
        Derived&& max_width(float pixels)
        {
            return set([&](Node& n) { n.max_width = pixels; });
        }
        Derived&& max_height(float pixels)
        {
            return set([&](Node& n) { n.max_height = pixels; });
        }
        Derived&& padding(Padding padding)
        {
            return set([&](Node& n) { n.padding = padding; });
        }
        Derived&& spacing(float pixels)
        {
            return set([&](Node& n) { n.spacing = pixels; });
        }
        // A container places its content, a row its children vertically, a column
        // horizontally, a text its lines.
        Derived&& align_x(Alignment a)
        {
            return set([&](Node& n) { n.align_x = a; });
        }
        Derived&& align_y(Alignment a)
        {
            return set([&](Node& n) { n.align_y = a; });
        }
        Derived&& center_x()
        {
            return set([&](Node& n) { n.align_x = Alignment::Center, fill_if_unset(n, true); });
        }
        Derived&& center_y()
        {
            return set([&](Node& n) { n.align_y = Alignment::Center, fill_if_unset(n, false); });
        }
        Derived&& center() { return center_x().center_y(); }
        // A stable ImGui ID where the tree's shape changes between builds, a drop zone's
        // name, and a handle for tests.
        Derived&& id(std::string id)
        {
            return set([&](Node& n) { n.id = std::move(id); });
        }

        // The text size of texts, text inputs and pick lists; the circle of a radio, the box
        // of a checkbox and the height of a toggler (their labels take text_size).
        Derived&& size(float pixels)
        {
            return set([&](Node& n) {
                bool control
                    = n.kind == Kind::Radio || n.kind == Kind::Checkbox || n.kind == Kind::Toggler;
                (control ? n.widget_size : n.text_size) = pixels;
            });
        }
        Derived&& text_size(float pixels)
        {
            return set([&](Node& n) { n.text_size = pixels; });
        }
        // The circle of a radio, the box of a checkbox, the height of a toggler.
        Derived&& widget_size(float pixels)
        {
            return set([&](Node& n) { n.widget_size = pixels; });
        }
        Derived&& line_height(float times_size)
        {
            return set([&](Node& n) { n.line_height = times_size; });
        }
        Derived&& font(FontFace face)
        {
            return set([&](Node& n) { n.font = std::move(face); });
        }
        Derived&& bold()
        {
            return set([&](Node& n) { n.font.bold = true; });
        }
        Derived&& monospace()
        {
            return set([&](Node& n) { n.font.family = std::string(family_mono); });
        }
        Derived&& color(Color c)
        {
            return set([&](Node& n) { n.color = c; });
        }
        Derived&& secure(bool on = true)
        {
            return set([&](Node& n) { n.flag = on; });
        }
        Derived&& placeholder(std::string text)
        {
            return set([&](Node& n) { n.edit_extras().placeholder = std::move(text); });
        }
        Derived&& label(std::string text)
        {
            return set([&](Node& n) { n.text = std::move(text); });
        }
        Derived&& step(double step)
        {
            return set([&](Node& n) { n.edit_extras().step = step; });
        }
        Derived&& gap(float pixels)
        {
            return set([&](Node& n) { n.edit_extras().gap = pixels; });
        }

        // The style function of the widget's kind: (theme) for containers and texts,
        // (theme, status) for buttons, radios, togglers, checkboxes, pick lists, sliders and
        // text inputs.
        template <typename F> Derived&& style(F f)
        {
            Node& n = node();
            if constexpr (std::is_invocable_r_v<ButtonStyle, F, const Theme&, ButtonStatus>)
                n.style = ButtonStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<RadioStyle, F, const Theme&, RadioStatus>)
                n.style = RadioStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<TogglerStyle, F, const Theme&, TogglerStatus>)
                n.style = TogglerStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<CheckboxStyle, F, const Theme&,
                                   CheckboxStatus>)
                n.style = CheckboxStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<PickListStyle, F, const Theme&,
                                   PickListStatus>)
                n.style = PickListStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<SliderStyle, F, const Theme&, SliderStatus>)
                n.style = SliderStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<TextInputStyle, F, const Theme&,
                                   TextInputStatus>)
                n.style = TextInputStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<ProgressBarStyle, F, const Theme&>)
                n.style = ProgressBarStyleFn(std::move(f));
            else if constexpr (std::is_invocable_r_v<TextStyle, F, const Theme&>)
                n.style = TextStyleFn(std::move(f));
            else {
                static_assert(
                    std::is_invocable_r_v<ContainerStyle, F, const Theme&>, "not a style function");
                n.style = ContainerStyleFn(std::move(f));
            }
            return std::move(self());
        }
        // The drop-down menu of a pick list.
        Derived&& menu_style(MenuStyleFn f)
        {
            return set([&](Node& n) { n.edit_extras().menu_style = std::move(f); });
        }

        Node& node() { return self().m_node; }
        const Node& node() const { return static_cast<const Derived&>(*this).m_node; }
        Node take_node() && { return std::move(node()); }

    private:
        Derived& self() { return static_cast<Derived&>(*this); }
        template <typename F> Derived&& set(F&& f)
        {
            f(node());
            return std::move(self());
        }
        static void fill_if_unset(Node& n, bool horizontal)
        {
            // Centring a container's content means taking the space to centre it in.
            if (n.kind != Kind::Container)
                return;
            if (horizontal && !n.width_set)
                n.width = fill, n.width_set = true;
            if (!horizontal && !n.height_set)
                n.height = fill, n.height_set = true;
        }
    };

    Node make_node(Kind kind);

    template <typename T> struct MessageOf {
        using type = void;
    };
    template <typename M> struct MessageOf<Element<M>> {
        using type = M;
    };

    template <typename... Ts> struct FirstMessage {
        using type = void;
    };
    template <typename T, typename... Ts> struct FirstMessage<T, Ts...> {
        using head = typename MessageOf<std::decay_t<T>>::type;
        using type
            = std::conditional_t<std::is_void_v<head>, typename FirstMessage<Ts...>::type, head>;
    };

    template <typename T>
    concept Child
        = std::is_same_v<std::decay_t<T>, Widget> || !std::is_void_v<
              typename MessageOf<std::decay_t<T>>::type> || std::is_convertible_v<T, std::string>;
}

// The message type of a builder's result: void for a Widget.
template <typename T> using message_of_t = typename detail::MessageOf<std::decay_t<T>>::type;

// An element that sends no message.
class Widget : public detail::Options<Widget> {
public:
    explicit Widget(Kind kind)
        : m_node(detail::make_node(kind))
    {
    }
    explicit Widget(Node node)
        : m_node(std::move(node))
    {
    }

    template <typename M> Element<M> on_press(M message) &&;
    template <typename M> Element<M> on_release(M message) &&;
    template <typename M> Element<M> on_right_press(M message) &&;
    template <typename M> Element<M> on_right_release(M message) &&;
    template <typename M> Element<M> on_enter(M message) &&;
    template <typename M> Element<M> on_exit(M message) &&;
    template <typename F> auto on_input(F f) &&;
    template <typename F> auto on_toggle(F f) &&;
    template <typename F> auto on_drop(F f) &&;

    void adopt(Widget&& child) { m_node.children.push_back(std::move(child.m_node)); }

private:
    friend class detail::Options<Widget>;
    template <typename> friend class Element;
    Node m_node;
};

template <typename Message> class Element : public detail::Options<Element<Message>> {
public:
    using message_type = Message;

    explicit Element(Kind kind)
        : m_node(detail::make_node(kind))
    {
    }
    Element(Widget&& widget)
        : m_node(std::move(widget.m_node))
    {
    }
    Element(Node node, std::vector<Maker<Message>> makers)
        : m_node(std::move(node))
        , m_makers(std::move(makers))
    {
    }

    // Buttons, radios and pick-list options: the message of a click; mouse areas and
    // draggables: of a left press.
    Element&& on_press(Message message)
    {
        return slot(m_node.edit_extras().on.press, constant(std::move(message)));
    }
    Element&& on_press_maybe(std::optional<Message> message)
    {
        return message ? on_press(std::move(*message)) : std::move(*this);
    }
    Element&& on_release(Message message)
    {
        return slot(m_node.edit_extras().on.release, constant(std::move(message)));
    }
    Element&& on_right_press(Message message)
    {
        return slot(m_node.edit_extras().on.right_press, constant(std::move(message)));
    }
    Element&& on_right_release(Message message)
    {
        return slot(m_node.edit_extras().on.right_release, constant(std::move(message)));
    }
    Element&& on_enter(Message message)
    {
        return slot(m_node.edit_extras().on.enter, constant(std::move(message)));
    }
    Element&& on_exit(Message message)
    {
        return slot(m_node.edit_extras().on.exit, constant(std::move(message)));
    }
    Element&& on_submit(Message message)
    {
        return slot(m_node.edit_extras().on.submit, constant(std::move(message)));
    }
    // Sliders: the message when the handle is let go.
    Element&& on_release_slider(Message message)
    {
        return slot(m_node.edit_extras().on.release_slider, constant(std::move(message)));
    }
    template <typename F> Element&& on_input(F f)
    {
        return slot(m_node.edit_extras().on.change,
            [f = std::move(f)](
                const Interaction& i) -> std::optional<Message> { return f(i.text); });
    }
    template <typename F> Element&& on_toggle(F f)
    {
        return slot(m_node.edit_extras().on.change,
            [f = std::move(f)](
                const Interaction& i) -> std::optional<Message> { return f(i.flag); });
    }
    template <typename F> Element&& on_drop(F f)
    {
        return slot(m_node.edit_extras().on.drop,
            [f = std::move(f)](
                const Interaction& i) -> std::optional<Message> { return f(i.drop); });
    }

    // The same element sending f(message) instead of each message.
    template <typename F> Element<std::invoke_result_t<F, Message>> map(F f) &&
    {
        using Outer = std::invoke_result_t<F, Message>;
        std::vector<Maker<Outer>> outer;
        outer.reserve(m_makers.size());
        auto shared = std::make_shared<F>(std::move(f));
        for (Maker<Message>& maker : m_makers)
            outer.push_back(
                [maker = std::move(maker), shared](const Interaction& i) -> std::optional<Outer> {
                    std::optional<Message> inner = maker(i);
                    if (!inner)
                        return std::nullopt;
                    return (*shared)(std::move(*inner));
                });
        return { std::move(m_node), std::move(outer) };
    }

    // The message a frame's interaction stands for; none for a stale or unknown maker.
    std::optional<Message> message(const Emitted& emitted) const
    {
        if (emitted.handler < 0 || std::size_t(emitted.handler) >= m_makers.size())
            return std::nullopt;
        return m_makers[std::size_t(emitted.handler)](emitted.interaction);
    }
    std::optional<Message> message(const Interaction& interaction, int handler) const
    {
        return message(Emitted { handler, interaction });
    }

    // Moves the tree out; the makers stay, so message() keeps working for it.
    Node take_node() { return std::move(m_node); }
    const std::vector<Maker<Message>>& makers() const { return m_makers; }
    std::vector<Maker<Message>>&& take_makers() { return std::move(m_makers); }

    // Appends a child, renumbering its makers after this element's own.
    void adopt(Element<Message>&& child)
    {
        int offset = int(m_makers.size());
        if (offset > 0 && !child.m_makers.empty())
            child.m_node.handler_shift += offset;
        if (m_makers.empty())
            m_makers = std::move(child.m_makers);
        else
            for (Maker<Message>& maker : child.m_makers)
                m_makers.push_back(std::move(maker));
        m_node.children.push_back(std::move(child.m_node));
    }
    void adopt(Widget&& child) { m_node.children.push_back(std::move(child.m_node)); }

    int add_maker(Maker<Message> maker)
    {
        m_makers.push_back(std::move(maker));
        return int(m_makers.size()) - 1;
    }

private:
    friend class detail::Options<Element<Message>>;
    Node m_node;
    std::vector<Maker<Message>> m_makers;

    static Maker<Message> constant(Message message)
    {
        return [message = std::move(message)](
                   const Interaction&) -> std::optional<Message> { return message; };
    }
    Element&& slot(int& index, Maker<Message> maker)
    {
        if (index >= 0)
            m_makers[std::size_t(index)] = std::move(maker);
        else
            index = add_maker(std::move(maker));
        return std::move(*this);
    }
};

template <typename M> Element<M> Widget::on_press(M message) &&
{
    Element<M> e(std::move(*this));
    e.on_press(std::move(message));
    return e;
}
template <typename M> Element<M> Widget::on_release(M message) &&
{
    Element<M> e(std::move(*this));
    e.on_release(std::move(message));
    return e;
}
template <typename M> Element<M> Widget::on_right_press(M message) &&
{
    Element<M> e(std::move(*this));
    e.on_right_press(std::move(message));
    return e;
}
template <typename M> Element<M> Widget::on_right_release(M message) &&
{
    Element<M> e(std::move(*this));
    e.on_right_release(std::move(message));
    return e;
}
template <typename M> Element<M> Widget::on_enter(M message) &&
{
    Element<M> e(std::move(*this));
    e.on_enter(std::move(message));
    return e;
}
template <typename M> Element<M> Widget::on_exit(M message) &&
{
    Element<M> e(std::move(*this));
    e.on_exit(std::move(message));
    return e;
}
template <typename F> auto Widget::on_input(F f) &&
{
    using M = std::invoke_result_t<F, std::string>;
    Element<M> e(std::move(*this));
    e.on_input(std::move(f));
    return e;
}
template <typename F> auto Widget::on_toggle(F f) &&
{
    using M = std::invoke_result_t<F, bool>;
    Element<M> e(std::move(*this));
    e.on_toggle(std::move(f));
    return e;
}
template <typename F> auto Widget::on_drop(F f) &&
{
    using M = std::invoke_result_t<F, const Drop&>;
    Element<M> e(std::move(*this));
    e.on_drop(std::move(f));
    return e;
}

// -- Leaves ------------------------------------------------------------------------------

// Default size 16, the sans font, the inherited colour; wraps when its width is bounded.
Widget text(std::string content);
// An empty box; Shrink by default, so give it a width or height.
Widget space(Length width = shrink, Length height = shrink);
inline Widget horizontal_space()
{
    return space(fill, shrink);
}
inline Widget vertical_space()
{
    return space(shrink, fill);
}
// A picture file drawn at exactly the element's size (give it one).
Widget image(std::string path);
inline Widget svg(std::string path)
{
    return image(std::move(path));
}
// Custom drawing; fills its parent unless sized.
Widget canvas(draw::Program program);
// A read-only box until on_input gives it a message.
Widget text_input(std::string placeholder, std::string value);
// Many lines; read-only until on_input.
Widget text_editor(std::string value);
Widget toggler(bool is_toggled);
// A bar filled in proportion to where `value` lies in [min, max]; width fill, height 30.
Widget progress_bar(double min, double max, double value);
Widget checkbox(std::string label, bool is_checked);

// -- Composites --------------------------------------------------------------------------

namespace detail {
    inline Widget as_child(std::string text_content)
    {
        return text(std::move(text_content));
    }
    inline Widget as_child(const char* text_content)
    {
        return text(text_content);
    }
    inline Widget&& as_child(Widget&& w)
    {
        return std::move(w);
    }
    template <typename M> Element<M>&& as_child(Element<M>&& e)
    {
        return std::move(e);
    }

    template <typename Result, typename... Ts> Result gather(Kind kind, Ts&&... children)
    {
        Result result(kind);
        result.node().children.reserve(sizeof...(Ts));
        (result.adopt(as_child(std::forward<Ts>(children))), ...);
        return result;
    }

    template <typename... Ts>
    using GatherResult = std::conditional_t<std::is_void_v<typename FirstMessage<Ts...>::type>,
        Widget, Element<typename FirstMessage<Ts...>::type>>;

    template <typename C> auto wrap(Kind kind, C&& content)
    {
        return gather<GatherResult<C>>(kind, std::forward<C>(content));
    }
}

// Children side by side (row), one above the other (column), or on top of each other
// (stack; its size is the first layer's).
template <detail::Child... Ts> auto row(Ts&&... children)
{
    return detail::gather<detail::GatherResult<Ts...>>(Kind::Row, std::forward<Ts>(children)...);
}
template <detail::Child... Ts> auto column(Ts&&... children)
{
    return detail::gather<detail::GatherResult<Ts...>>(Kind::Column, std::forward<Ts>(children)...);
}
template <detail::Child... Ts> auto stack(Ts&&... children)
{
    return detail::gather<detail::GatherResult<Ts...>>(Kind::Stack, std::forward<Ts>(children)...);
}
template <typename M> Element<M> row(std::vector<Element<M>> children)
{
    Element<M> result(Kind::Row);
    result.node().children.reserve(children.size());
    for (Element<M>& child : children)
        result.adopt(std::move(child));
    return result;
}
template <typename M> Element<M> column(std::vector<Element<M>> children)
{
    Element<M> result(Kind::Column);
    result.node().children.reserve(children.size());
    for (Element<M>& child : children)
        result.adopt(std::move(child));
    return result;
}
template <typename M> Element<M> stack(std::vector<Element<M>> children)
{
    Element<M> result(Kind::Stack);
    result.node().children.reserve(children.size());
    for (Element<M>& child : children)
        result.adopt(std::move(child));
    return result;
}
Widget row(std::vector<Widget> children);
Widget column(std::vector<Widget> children);

// Padding, size, alignment and a style around one element.
template <detail::Child C> auto container(C&& content)
{
    return detail::wrap(Kind::Container, std::forward<C>(content));
}
// Disabled (drawn so, sending nothing) until on_press gives it a message.
template <detail::Child C> auto button(C&& content)
{
    auto b = detail::wrap(Kind::Button, std::forward<C>(content));
    b.node().padding = { 5, 10 };
    return b;
}
// Vertical unless horizontal; clips its content and draws only what is in view.
template <detail::Child C> auto scrollable(C&& content)
{
    return detail::wrap(Kind::Scrollable, std::forward<C>(content));
}
template <detail::Child C> auto horizontal_scrollable(C&& content)
{
    auto s = detail::wrap(Kind::Scrollable, std::forward<C>(content));
    s.node().flag = true;
    return s;
}
// Left and right presses and releases, and the pointer entering and leaving.
template <detail::Child C> auto mouse_area(C&& content)
{
    return detail::wrap(Kind::MouseArea, std::forward<C>(content));
}
// on_press at once; after the pointer moved 5 pixels with the button held, the content is
// drawn centred under the pointer until the release, which sends on_drop. A release before the
// drag started sends on_release instead (a click).
template <detail::Child C> auto draggable(C&& content)
{
    return detail::wrap(Kind::Draggable, std::forward<C>(content));
}
// The same, with the content left drawn in its place while a copy follows the pointer.
template <detail::Child C> auto draggable_copy(C&& content)
{
    auto d = detail::wrap(Kind::Draggable, std::forward<C>(content));
    d.node().flag = true;
    return d;
}
// `tip` floats beside the content while the pointer is over it.
template <detail::Child C, detail::Child T>
auto tooltip(C&& content, T&& tip, TooltipPosition position = TooltipPosition::Top)
{
    auto t = detail::gather<detail::GatherResult<C, T>>(
        Kind::Tooltip, std::forward<C>(content), std::forward<T>(tip));
    t.node().edit_extras().tooltip_position = position;
    return t;
}

// Content built from the size the element is given; built again when that size changes.
template <typename F> auto responsive(F build)
{
    using Built = std::invoke_result_t<F, Size>;
    using M = message_of_t<Built>;
    if constexpr (std::is_void_v<M>) {
        Widget w(Kind::Responsive);
        w.node().edit_extras().build
            = [build = std::move(build)](Size size) -> Node { return build(size).take_node(); };
        return w;
    } else {
        auto slot = std::make_shared<std::vector<Maker<M>>>();
        Element<M> e(Kind::Responsive);
        e.node().edit_extras().build = [build = std::move(build), slot](Size size) -> Node {
            Element<M> built = build(size);
            *slot = built.take_makers();
            return built.take_node();
        };
        e.node().edit_extras().on.change
            = e.add_maker([slot](const Interaction& i) -> std::optional<M> {
                  if (!i.inner || i.handler < 0 || std::size_t(i.handler) >= slot->size())
                      return std::nullopt;
                  return (*slot)[std::size_t(i.handler)](*i.inner);
              });
        return e;
    }
}

// A column of `count` rows, each `row_height` tall and as wide as the column, `row(i)` building
// row i: only the rows the window can show at the scroll position of the scrollable the column
// is in (and a screen's worth either side) are built and laid out, so that a list of any length
// costs what its rows in view cost. Rows beyond the window are room and nothing more: they are
// found, drawn and hit only once scrolled to. Put it in a vertical scrollable.
template <typename F> auto lazy_column(std::size_t count, float row_height, F row)
{
    using Built = std::invoke_result_t<F, std::size_t>;
    using M = message_of_t<Built>;
    auto lazy = [&](auto& e, auto build) {
        Node& n = e.node();
        n.height = shrink;
        NodeExtras& lazy_rows = n.edit_extras();
        lazy_rows.row_count = count;
        lazy_rows.row_height = std::max(0.f, row_height);
        lazy_rows.build_rows = std::move(build);
    };
    if constexpr (std::is_void_v<M>) {
        Widget w(Kind::Responsive);
        lazy(w, [row = std::move(row)](std::size_t first, std::size_t end) -> Node {
            Node rows = detail::make_node(Kind::Column);
            for (std::size_t i = first; i < end; ++i)
                rows.children.push_back(row(i).take_node());
            return rows;
        });
        return w;
    } else {
        auto slot = std::make_shared<std::vector<Maker<M>>>();
        Element<M> e(Kind::Responsive);
        lazy(e, [row = std::move(row), slot](std::size_t first, std::size_t end) -> Node {
            Element<M> rows(Kind::Column);
            for (std::size_t i = first; i < end; ++i)
                rows.adopt(Element<M>(row(i)));
            *slot = rows.take_makers();
            return rows.take_node();
        });
        e.node().edit_extras().on.change
            = e.add_maker([slot](const Interaction& i) -> std::optional<M> {
                  if (!i.inner || i.handler < 0 || std::size_t(i.handler) >= slot->size())
                      return std::nullopt;
                  return (*slot)[std::size_t(i.handler)](*i.inner);
              });
        return e;
    }
}

// -- Controls with values ----------------------------------------------------------------

template <typename V, typename F>
auto radio(std::string label, V value, std::optional<V> selected, F on_select)
{
    using M = std::invoke_result_t<F, V>;
    Element<M> e(Kind::Radio);
    e.node().text = std::move(label);
    e.node().flag = selected && *selected == value;
    e.node().edit_extras().on.press
        = e.add_maker([value = std::move(value), f = std::move(on_select)](
                          const Interaction&) -> std::optional<M> { return f(value); });
    return e;
}

namespace detail {
    template <typename T> std::string default_label(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, std::string>)
            return std::string(value);
        else
            return to_string(value); // found by argument-dependent lookup
    }
}

// Options shown by `label`; choosing one sends on_select(option).
template <typename T, typename F, typename L>
auto pick_list(std::vector<T> options, std::optional<T> selected, F on_select, L label)
{
    using M = std::invoke_result_t<F, T>;
    Element<M> e(Kind::PickList);
    Node& n = e.node();
    n.padding = { 5, 10 };
    for (std::size_t i = 0; i < options.size(); ++i) {
        n.edit_extras().options.push_back(label(options[i]));
        if (selected && options[i] == *selected)
            n.edit_extras().selected = int(i);
    }
    n.edit_extras().on.change
        = e.add_maker([options = std::move(options), f = std::move(on_select)](
                          const Interaction& i) -> std::optional<M> {
              if (i.index >= options.size())
                  return std::nullopt;
              return f(options[i.index]);
          });
    return e;
}
template <typename T, typename F>
auto pick_list(std::vector<T> options, std::optional<T> selected, F on_select)
{
    return pick_list(std::move(options), std::move(selected), std::move(on_select),
        [](const T& value) { return detail::default_label(value); });
}

// A value in [min, max] in steps of 1 (integers) or of step(); sends on_change(value).
template <typename T, typename F> auto slider(T min, T max, T value, F on_change)
{
    using M = std::invoke_result_t<F, T>;
    Element<M> e(Kind::Slider);
    Node& n = e.node();
    NodeExtras& range = n.edit_extras();
    range.min = double(min);
    range.max = double(max);
    range.value = double(value);
    range.step = std::is_integral_v<T> ? 1 : 0.01;
    n.width = fill;
    n.edit_extras().on.change
        = e.add_maker([f = std::move(on_change)](const Interaction& i) -> std::optional<M> {
              if constexpr (std::is_integral_v<T>)
                  return f(T(std::llround(i.value)));
              else
                  return f(T(i.value));
          });
    return e;
}

}
