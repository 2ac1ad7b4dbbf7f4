// Drawing text: text elements, the labels beside toggles, check boxes and radios, and the text
// boxes, which are ImGui's own widgets placed at the element's rectangle.
#include "toolkit/surface_state.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <string>
#include "toolkit/paint.h"

namespace toolkit {
namespace {

    // ImGui edits its own copy of the text while a box has the focus. The view's value is what
    // the box shows, so when an update did not take an edit (or changed the text itself), the
    // copy is set back to the value before this frame's keys are applied.
    void follow_model(ImGuiID id, const std::string& model)
    {
        // ImGui keeps edit state for one box at a time, so this is null when the state belongs to
        // another ID, and then there is nothing to set back.
        ImGuiInputTextState* state = ImGui::GetInputTextState(id);
        if (!state)
            return;
        const ImWchar* begin = state->TextW.Data;
        std::string current(
            std::size_t(ImTextCountUtf8BytesFromStr(begin, begin + state->CurLenW)), '\0');
        // The size is one more than the length because the converter also writes a terminating
        // zero, which lands on the string's own terminator.
        ImTextStrToUtf8(current.data(), int(current.size()) + 1, begin, begin + state->CurLenW);
        if (current == model)
            return;
        // A UTF-8 text never has more characters than bytes, so its byte count plus a terminator
        // is always room enough: "é" has two bytes, gets three slots and fills one before the
        // zero.
        state->TextW.resize(int(model.size()) + 1);
        state->CurLenW = ImTextStrFromUtf8(
            state->TextW.Data, state->TextW.Size, model.data(), model.data() + model.size());
        state->CurLenA = int(model.size());
        // ImGui's UTF-8 copy still holds the old text, so it is marked as out of date.
        state->TextAIsValid = false;
        // The new text may be shorter than the old one: a cursor at 4 in "abcd" must move to 2
        // when the value goes back to "ab". The selection's ends are clamped too.
        state->CursorClamp();
    }

}

void Surface::State::draw_text(const Node& node, Rect r, const Ctx& ctx)
{
    float lh = node.text_size * node.line_height;
    // The style's color wins, then the node's own, then the one inherited through the context,
    // such as a button's text color.
    Color color = node.color.value_or(ctx.text);
    if (auto* fn = style_of<TextStyleFn>(node); fn && *fn)
        color = (*fn)(*theme).color.value_or(color);
    paint::text_lines(list, font(node), node.text_size, lh, node.shown_text(), node.lines, r,
        node.align_x, node.align_y, color);
}

void Surface::State::draw_label(const Node& n, Rect r, float x, Color color)
{
    float lh = n.text_size * n.line_height;
    // The label gets what is left of the element to the right of x: with r.x 10, a width of 100
    // and x 46, it has 64 to be laid out in.
    Rect box { x, r.y, r.right() - x, r.h };
    paint::text_lines(list, font(n), n.text_size, lh, n.shown_text(), n.lines, box,
        Alignment::Start, Alignment::Center, color);
}

void Surface::State::draw_text_input(const Node& node, Rect r)
{
    // The ID hangs on the node's uid alone, not on the ID stack around it, so the box keeps its
    // focus while the uid stays the same. The label hashed below must match the one given to the
    // widget.
    ImGui::PushOverrideID(node.uid);
    ImGuiID id = ImGui::GetID("##input");
    bool active = ImGui::GetActiveID() == id;
    bool editable = node.extras().on.change >= 0;
    TextInputStatus status = !editable ? TextInputStatus::Disabled
        : active                       ? TextInputStatus::Focused
        : in_chain(node)               ? TextInputStatus::Hovered
                                       : TextInputStatus::Active;
    auto* fn = style_of<TextInputStyleFn>(node);
    TextInputStyle style = fn && *fn ? (*fn)(*theme, status) : styles::text_input(*theme, status);
    paint::styled_box(list, r, style.background, style.border, {}, false);

    ImFont* f = font(node);
    ImGui::PushFont(f);
    // ImGui sizes the widget's text through the window's scale: a 16 pixel font for a text size of
    // 20 needs 1.25. It is set back to 1 at the end.
    ImGui::SetWindowFontScale(node.text_size / f->FontSize);
    // The styled box is already painted under the widget, so ImGui's own frame is made transparent
    // in its three states.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0u);
    ImGui::PushStyleColor(ImGuiCol_Text, style.value.packed());
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, style.selection.packed());
    // A single line is centred through the padding: height 30 and text size 16 give 7. The clamp
    // keeps it from going negative in a box lower than its text.
    float pad_y = node.kind == Kind::TextInput ? std::max(0.f, (r.h - node.text_size) / 2)
                                               : node.padding.top;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, { node.padding.left, pad_y });
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);

    // Something drawn above the box has the pointer: keep ImGui from activating the box.
    bool covered = !active && r.contains(mouse) && !(!chain.empty() && chain.back() == &node);
    // A box that already has the focus is never disabled here, so typing goes on while the pointer
    // is over something above it.
    if (covered)
        ImGui::BeginDisabled();

    if (active)
        follow_model(id, node.text);
    // The widget edits a copy; the node keeps its text, and an edit leaves only through the change
    // handler below.
    std::string buffer = node.text;
    ImGuiInputTextFlags flags = 0;
    if (!editable)
        flags |= ImGuiInputTextFlags_ReadOnly;
    if (node.flag)
        flags |= ImGuiInputTextFlags_Password;
    ImGui::SetCursorScreenPos(v({ r.x, r.y }));
    bool changed;
    if (node.kind == Kind::TextInput) {
        ImGui::SetNextItemWidth(r.w);
        changed = ImGui::InputText("##input", &buffer, flags);
    } else {
        changed = ImGui::InputTextMultiline("##input", &buffer, { r.w, r.h }, flags);
    }
    if (covered)
        ImGui::EndDisabled();
    // The text is compared as well, so an edit that ends in the same text emits nothing.
    if (changed && editable && buffer != node.text) {
        Interaction i;
        i.kind = Interaction::Kind::Text;
        i.text = buffer;
        emit(node, node.extras().on.change, std::move(i));
    }
    bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)
        || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    // The focus is the one read before the widget ran, because a single-line box gives it up on
    // Enter. The change goes out first, so a submit in the same frame follows the text it belongs
    // to.
    if (active && enter && node.kind == Kind::TextInput)
        signal(node, node.extras().on.submit);

    // The counts must match the two style variables and five colors pushed above.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(5);
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
    ImGui::PopID();

    // Uses the text after this frame's edit and the same padding as the widget, so the placeholder
    // sits where typed text would start.
    if (buffer.empty() && !active && !node.extras().placeholder.empty()) {
        ImGui::PushClipRect(v({ r.x, r.y }), v({ r.right(), r.bottom() }), true);
        paint::text(list, f, node.text_size, { r.x + node.padding.left, r.y + pad_y },
            style.placeholder, node.extras().shown_placeholder);
        ImGui::PopClipRect();
    }
}

}
