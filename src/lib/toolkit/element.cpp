/*
 * Builds widgets as plain descriptions: each builder creates a widget of one kind, then writes its
 * arguments into the widget's node. Kinds share node fields, so what a field means depends on the
 * kind: text holds a label, an input's value or an image path, and flag holds a toggled or checked
 * state. Less common data, such as a canvas program or a placeholder, goes into the extras reached
 * through edit_extras().
 */
#include "toolkit/element.h"

namespace toolkit {

namespace detail {
    Node make_node(Kind kind)
    {
        Node n;
        n.kind = kind;
        // Kinds not listed keep Node's own initial values, and a listed kind changes just the
        // fields it names: a TextInput gets its width and padding here, while its height stays as
        // Node set it.
        switch (kind) {
        case Kind::TextInput:
            n.width = fill;
            n.padding = 5;
            break;
        case Kind::TextEditor:
            n.width = fill;
            n.padding = 5;
            break;
        case Kind::Canvas:
        case Kind::Responsive:
            n.width = fill;
            n.height = fill;
            break;
        case Kind::Radio:
            n.widget_size = 15;
            n.spacing = 10;
            break;
        case Kind::Checkbox:
            n.widget_size = 16;
            n.spacing = 8;
            break;
        case Kind::Toggler:
            n.widget_size = 16;
            n.spacing = 10;
            break;
        case Kind::Tooltip:
            n.edit_extras().gap = 4;
            break;
        default:
            break;
        }
        return n;
    }
}

Widget text(std::string content)
{
    Widget w(Kind::Text);
    w.node().text = std::move(content);
    return w;
}

Widget space(Length width, Length height)
{
    Widget w(Kind::Space);
    w.node().width = width;
    w.node().height = height;
    return w;
}

Widget image(std::string path)
{
    Widget w(Kind::Image);
    w.node().text = std::move(path);
    return w;
}

Widget canvas(draw::Program program)
{
    Widget w(Kind::Canvas);
    w.node().edit_extras().program = std::move(program);
    return w;
}

Widget text_input(std::string placeholder, std::string value)
{
    Widget w(Kind::TextInput);
    w.node().edit_extras().placeholder = std::move(placeholder);
    w.node().text = std::move(value);
    return w;
}

Widget text_editor(std::string value)
{
    Widget w(Kind::TextEditor);
    w.node().text = std::move(value);
    return w;
}

Widget progress_bar(double min, double max, double value)
{
    Widget w(Kind::ProgressBar);
    // The three numbers are stored as given, so a value of 120 in a range of 0 to 100 stays 120 in
    // the node.
    NodeExtras& range = w.node().edit_extras();
    range.min = min;
    range.max = max;
    range.value = value;
    w.node().width = fill;
    w.node().height = 30;
    return w;
}

Widget toggler(bool is_toggled)
{
    Widget w(Kind::Toggler);
    w.node().flag = is_toggled;
    return w;
}

Widget checkbox(std::string label, bool is_checked)
{
    Widget w(Kind::Checkbox);
    w.node().text = std::move(label);
    w.node().flag = is_checked;
    return w;
}

Widget row(std::vector<Widget> children)
{
    Widget w(Kind::Row);
    // Sized once for the whole list; the loop then hands the children to adopt in the given order,
    // and an empty list skips it.
    w.node().children.reserve(children.size());
    for (Widget& child : children)
        w.adopt(std::move(child));
    return w;
}

Widget column(std::vector<Widget> children)
{
    Widget w(Kind::Column);
    w.node().children.reserve(children.size());
    for (Widget& child : children)
        w.adopt(std::move(child));
    return w;
}

}
