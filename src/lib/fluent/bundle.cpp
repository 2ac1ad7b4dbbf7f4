#include "fluent/bundle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <fmt/format.h>
#include "fluent/plural.h"

namespace fluent {
namespace {

    // These Unicode marks enclose an inserted value so that its writing direction does not reorder
    // the text around it.
    constexpr std::string_view first_strong_isolate = "\u2068";
    constexpr std::string_view pop_directional_isolate = "\u2069";

    // One formatting expands at most this many placeables, so that messages which reference each
    // other twice per level cannot blow up into gigabytes of text.
    constexpr int max_placeables = 100;
    // References deeper than this are surely a mistake, and recursion must stay bounded.
    constexpr size_t max_reference_depth = 64;

    struct NumberOptions {
        int minimum_fraction_digits = 0;
        // When unset, format_number uses three digits, or the minimum if that is larger.
        std::optional<int> maximum_fraction_digits;
        PluralType type = PluralType::Cardinal;
    };

    // A value met while formatting. A missing one keeps the text that stands in for it.
    struct Resolved {
        enum class Kind { Text, Number, Missing };
        Kind kind = Kind::Text;
        std::string text; // the text, or for a missing value what goes between the braces
        double number = 0;
        // The options travel with the number, so a select on a NUMBER() result chooses its plural
        // form from the digits that would be shown.
        NumberOptions options;

        static Resolved of_text(std::string text) { return { Kind::Text, std::move(text) }; }
        static Resolved of_number(double number, NumberOptions options = {})
        {
            return { Kind::Number, {}, number, options };
        }
        static Resolved missing(std::string fallback)
        {
            return { Kind::Missing, std::move(fallback) };
        }
    };

    // Numbers print with '.' and no grouping; like NUMBER()'s usual defaults, at most three
    // fraction digits unless the options say otherwise.
    std::string format_number(double value, const NumberOptions& options)
    {
        if (std::isnan(value))
            return "NaN";
        if (std::isinf(value))
            return value < 0 ? "-\u221E" : "\u221E";
        int minimum = std::clamp(options.minimum_fraction_digits, 0, 20);
        int maximum = options.maximum_fraction_digits
            ? std::clamp(*options.maximum_fraction_digits, 0, 20)
            : std::max(minimum, 3);
        // When the two limits conflict, the minimum wins.
        maximum = std::max(maximum, minimum);
        std::string text = fmt::format("{:.{}f}", value, maximum);
        // Only the zeros beyond the minimum go. With limits 0 and 3, 1.5 is first "1.500" and then
        // "1.5", while 2 goes from "2.000" to "2." and then loses the point too. A maximum above
        // the minimum is at least 1, so a point is certain to be found.
        if (maximum > minimum) {
            size_t point = text.find('.');
            size_t end = text.size();
            while (end > point + 1 + minimum && text[end - 1] == '0')
                --end;
            if (end == point + 1)
                end = point;
            text.erase(end);
        }
        if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
            text.erase(0, 1); // a negative number that rounds to zero shows as 0
        return text;
    }

    // Plural rules look at the number as displayed, so the category is taken from the formatted
    // text and not from the raw value. By default 0.9999 prints as "1" and counts as 1 with no
    // visible fraction digits; 1 with a minimum of one digit prints as "1.0" and counts with one.
    PluralCategory category_of(std::string_view locale, const Resolved& number)
    {
        std::string text = format_number(number.number, number.options);
        // "NaN" and the infinity sign hold no digits to count or read back.
        if (!std::isfinite(number.number))
            return plural_category(locale, number.number, 0, number.options.type);
        size_t point = text.find('.');
        int visible = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
        double shown = number.number;
        std::from_chars(text.data(), text.data() + text.size(), shown);
        return plural_category(locale, shown, visible, number.options.type);
    }

    // Holds the state of one formatting run. It keeps references to the bundle, the arguments and
    // the error list, so all three must outlive it.
    class Resolver {
    public:
        Resolver(const Bundle& bundle, const Arguments& arguments, std::vector<std::string>& errors)
            : m_bundle(bundle)
            , m_arguments(&arguments)
            , m_errors(errors)
        {
        }

        // Writes a pattern while it is listed as active. format_pattern enters here with the
        // outermost pattern, so a message that refers to itself is caught at the first reference.
        // Pushes and pops must stay paired, or later references would be taken for cycles.
        void write_reference(const Pattern& pattern, std::string& out)
        {
            m_active.push_back(&pattern);
            write_pattern(pattern, out);
            m_active.pop_back();
        }

    private:
        using TermArguments = std::vector<std::pair<std::string, Resolved>>;

        const Bundle& m_bundle;
        const Arguments* m_arguments;
        const TermArguments* m_term_arguments = nullptr; // set while a term is resolved
        std::vector<std::string>& m_errors;
        std::vector<const Pattern*> m_active; // the patterns being resolved, outermost first
        // Counts over the whole run, nested patterns included, and is not reset between
        // references.
        int m_placeables = 0;
        bool m_exhausted = false;

        void write_pattern(const Pattern& pattern, std::string& out)
        {
            // A pattern that consists of a single placeable has no surrounding text to protect, so
            // it gets no marks.
            bool isolate = m_bundle.options().use_isolating && pattern.elements.size() > 1;
            for (const auto& element : pattern.elements) {
                // A nested pattern may have used up the budget. Each enclosing pattern then still
                // appends the value it was resolving and stops at its next element, which also
                // keeps the error below from being reported twice.
                if (m_exhausted)
                    return;
                if (auto* text = std::get_if<TextElement>(&element)) {
                    out += text->value;
                    continue;
                }
                // Counting comes before resolving: the 100th placeable is still expanded, the
                // 101st ends the run.
                if (++m_placeables > max_placeables) {
                    m_exhausted = true;
                    m_errors.push_back(fmt::format(
                        "too many placeables: one text expands at most {}, the rest is left out",
                        max_placeables));
                    return;
                }
                Resolved value = resolve(*std::get<Placeable>(element).expression);
                if (isolate)
                    out += first_strong_isolate;
                append(value, out);
                if (isolate)
                    out += pop_directional_isolate;
            }
        }

        static void append(const Resolved& value, std::string& out)
        {
            // A missing value shows as its source would: an unknown variable "count" prints as
            // "{$count}".
            switch (value.kind) {
            case Resolved::Kind::Text:
                out += value.text;
                break;
            case Resolved::Kind::Number:
                out += format_number(value.number, value.options);
                break;
            case Resolved::Kind::Missing:
                out += '{';
                out += value.text;
                out += '}';
                break;
            }
        }

        Resolved missing(std::string fallback, std::string error)
        {
            m_errors.push_back(std::move(error));
            return Resolved::missing(std::move(fallback));
        }

        Resolved resolve_pattern(const Pattern& pattern, const std::string& name)
        {
            // Patterns are compared by address. Using one twice side by side is no cycle, since
            // the first use has been popped by then.
            if (std::find(m_active.begin(), m_active.end(), &pattern) != m_active.end())
                return missing(name, fmt::format("cyclic reference to {}", name));
            // The outermost pattern counts too, which leaves room for 63 references nested below
            // it.
            if (m_active.size() >= max_reference_depth)
                return missing(name, fmt::format("references nest too deeply at {}", name));
            std::string text;
            write_reference(pattern, text);
            return Resolved::of_text(std::move(text));
        }

        // Overload resolution picks the resolve_node for the stored alternative, so a new kind of
        // expression needs its own overload.
        Resolved resolve(const Expression& expression)
        {
            return std::visit(
                [&](const auto& node) { return resolve_node(node); }, expression.value);
        }

        Resolved resolve_node(const StringLiteral& literal)
        {
            return Resolved::of_text(literal.value);
        }

        // The digits as written become the minimum: 1.50 is formatted to "1.500" and trimmed back
        // to "1.50".
        Resolved resolve_node(const NumberLiteral& literal)
        {
            return Resolved::of_number(
                literal.value, { literal.fraction_digits, {}, PluralType::Cardinal });
        }

        Resolved resolve_node(const VariableReference& variable)
        {
            std::string name = "$" + variable.id;
            // Inside a term the lookup ends here, whether or not the name is found; the caller's
            // arguments are not consulted. If a name was passed twice, the first one counts.
            if (m_term_arguments) {
                for (const auto& [id, value] : *m_term_arguments) {
                    if (id == variable.id)
                        return value;
                }
                return missing(name, fmt::format("unknown variable {}", name));
            }
            auto found = m_arguments->find(variable.id);
            if (found == m_arguments->end())
                return missing(name, fmt::format("unknown variable {}", name));
            if (auto* number = std::get_if<double>(&found->second))
                return Resolved::of_number(*number);
            return Resolved::of_text(std::get<std::string>(found->second));
        }

        // The term scope is left as it is, so a message referenced from within a term sees that
        // term's arguments.
        Resolved resolve_node(const MessageReference& reference)
        {
            const Message* message = m_bundle.get_message(reference.id);
            if (!message)
                return missing(reference.id, fmt::format("unknown message {}", reference.id));
            if (!reference.attribute.empty()) {
                std::string name = reference.id + "." + reference.attribute;
                const Attribute* attribute = message->attribute(reference.attribute);
                if (!attribute)
                    return missing(name, fmt::format("unknown attribute {}", name));
                return resolve_pattern(attribute->value, name);
            }
            // A message may have attributes only, in which case there is nothing to insert for a
            // plain reference.
            if (!message->value)
                return missing(reference.id, fmt::format("message {} has no value", reference.id));
            return resolve_pattern(*message->value, reference.id);
        }

        Resolved resolve_node(const TermReference& reference)
        {
            std::string name = "-" + reference.id;
            const Term* term = m_bundle.get_term(reference.id);
            if (!term)
                return missing(name, fmt::format("unknown term {}", name));
            const Pattern* pattern = &term->value;
            if (!reference.attribute.empty()) {
                name += "." + reference.attribute;
                const Attribute* attribute = term->attribute(reference.attribute);
                if (!attribute)
                    return missing(name, fmt::format("unknown attribute {}", name));
                pattern = &attribute->value;
            }
            // A term sees only the named arguments of its own call, never the caller's variables.
            TermArguments arguments;
            // Named values are literals, so resolving them does not depend on the scope in force.
            // Positional arguments have no effect on a term.
            for (const auto& named : reference.arguments.named) {
                if (auto* text = std::get_if<StringLiteral>(&named.value))
                    arguments.emplace_back(named.name, resolve_node(*text));
                else
                    arguments.emplace_back(
                        named.name, resolve_node(std::get<NumberLiteral>(named.value)));
            }
            // The pointer refers to a local of this call, so it must be put back before returning.
            // Restoring the old value, and not null, gives an outer term its own arguments again
            // after an inner term is done.
            const TermArguments* saved = m_term_arguments;
            m_term_arguments = &arguments;
            Resolved result = resolve_pattern(*pattern, name);
            m_term_arguments = saved;
            return result;
        }

        Resolved resolve_node(const FunctionReference& call)
        {
            if (call.id == "NUMBER")
                return call_number(call.arguments);
            return missing(call.id + "()", fmt::format("unknown function {}()", call.id));
        }

        // Changes only the options of its first argument, not the number. Options that the value
        // already carries, from a literal's digits or an inner NUMBER(), stay unless a named
        // argument replaces them.
        Resolved call_number(const CallArguments& arguments)
        {
            if (arguments.positional.empty())
                return missing("NUMBER()", "NUMBER() needs a number to format");
            Resolved value = resolve(arguments.positional.front());
            if (value.kind == Resolved::Kind::Missing)
                return value;
            if (value.kind != Resolved::Kind::Number)
                return missing("NUMBER()", "NUMBER() takes a number, not text");
            // Held apart until the loop ends, because the result depends on both limits and they
            // may come in either order.
            std::optional<int> minimum;
            // Arguments with another name or an unsuitable kind of value are skipped without an
            // error.
            for (const auto& named : arguments.named) {
                auto* number = std::get_if<NumberLiteral>(&named.value);
                auto* text = std::get_if<StringLiteral>(&named.value);
                // Clamping comes before the cast, as converting a double outside the range of int
                // is undefined. Fractions are cut off: 2.7 gives 2.
                int digits = number ? static_cast<int>(std::clamp(number->value, 0.0, 20.0)) : 0;
                if (named.name == "minimumFractionDigits" && number)
                    minimum = digits;
                else if (named.name == "maximumFractionDigits" && number)
                    value.options.maximum_fraction_digits = digits;
                else if (named.name == "type" && text && text->value == "ordinal")
                    value.options.type = PluralType::Ordinal;
                else if (named.name == "type" && text && text->value == "cardinal")
                    value.options.type = PluralType::Cardinal;
            }
            // An explicit minimum stands, and format_number raises a smaller maximum to it. An
            // inherited one gives way instead: 1.50 with maximumFractionDigits 1 has its minimum
            // lowered from 2 to 1 and prints "1.5"; without this it would still print "1.50".
            if (minimum)
                value.options.minimum_fraction_digits = *minimum;
            else if (value.options.maximum_fraction_digits)
                value.options.minimum_fraction_digits = std::min(
                    value.options.minimum_fraction_digits, *value.options.maximum_fraction_digits);
            return value;
        }

        // Extra braces do not use up the budget, since only write_pattern counts placeables.
        Resolved resolve_node(const Placeable& placeable) { return resolve(*placeable.expression); }

        Resolved resolve_node(const SelectExpression& select)
        {
            // A missing selector matches no key and falls through to the default variant; its
            // error is already recorded.
            Resolved selector = resolve(*select.selector);
            const Variant* chosen = nullptr;
            if (selector.kind == Resolved::Kind::Number) {
                // An exact number wins over the plural category that also covers it.
                for (const auto& variant : select.variants) {
                    auto* key = std::get_if<NumberLiteral>(&variant.key);
                    if (key && key->value == selector.number) {
                        chosen = &variant;
                        break;
                    }
                }
                if (!chosen) {
                    std::string_view category
                        = plural_category_name(category_of(m_bundle.locale(), selector));
                    chosen = find_named(select, category);
                }
            } else if (selector.kind == Resolved::Kind::Text) {
                // Text is compared with named keys only, so the text "1" does not select a variant
                // whose key is the number 1.
                chosen = find_named(select, selector.text);
            }
            if (!chosen) {
                auto fallback = std::find_if(select.variants.begin(), select.variants.end(),
                    [](const Variant& variant) { return variant.is_default; });
                // Parsed resources always have a default; a tree built by hand may not.
                if (fallback == select.variants.end())
                    return missing("???", "the select expression has no default variant");
                chosen = &*fallback;
            }
            std::string text;
            // A variant is part of the pattern already being resolved, so it is not pushed as a
            // reference and adds no reference depth. Its placeables do count towards the budget.
            write_pattern(chosen->value, text);
            return Resolved::of_text(std::move(text));
        }

        static const Variant* find_named(const SelectExpression& select, std::string_view name)
        {
            for (const auto& variant : select.variants) {
                auto* key = std::get_if<std::string>(&variant.key);
                if (key && *key == name)
                    return &variant;
            }
            return nullptr;
        }
    };

}

Bundle::Bundle(std::string locale, Options options)
    : m_locale(std::move(locale))
    , m_options(options)
{
}

// Works in two passes, first checking all ids and then moving the entries in, so a rejected
// resource leaves the bundle unchanged. Messages and terms are checked separately and may share an
// id. Standalone comments are not kept.
Result<void> Bundle::add_resource(Resource resource)
{
    // The views point at ids inside the resource, so they may be read only until the second pass
    // moves the entries away.
    std::set<std::string_view> messages;
    std::set<std::string_view> terms;
    std::vector<std::string> duplicates;
    for (const auto& entry : resource.entries) {
        if (auto* message = std::get_if<Message>(&entry)) {
            // Catches an id that the bundle already holds as well as one repeated within this
            // resource.
            if (m_messages.contains(message->id) || !messages.insert(message->id).second)
                duplicates.push_back(message->id);
        } else if (auto* term = std::get_if<Term>(&entry)) {
            if (m_terms.contains(term->id) || !terms.insert(term->id).second)
                duplicates.push_back("-" + term->id);
        }
    }
    if (!duplicates.empty())
        return fail(fmt::format("defined more than once: {}", fmt::join(duplicates, ", ")));
    for (auto& entry : resource.entries) {
        if (auto* message = std::get_if<Message>(&entry)) {
            // The key is a copy, because the stored message keeps its own id.
            std::string id = message->id;
            m_messages.emplace(std::move(id), std::move(*message));
        } else if (auto* term = std::get_if<Term>(&entry)) {
            std::string id = term->id;
            m_terms.emplace(std::move(id), std::move(*term));
        }
    }
    return {};
}

bool Bundle::has_message(std::string_view id) const
{
    return m_messages.find(id) != m_messages.end();
}

// Returns a pointer to the bundle's own entry, or null for an unknown id.
const Message* Bundle::get_message(std::string_view id) const
{
    auto found = m_messages.find(id);
    return found == m_messages.end() ? nullptr : &found->second;
}

const Term* Bundle::get_term(std::string_view id) const
{
    auto found = m_terms.find(id);
    return found == m_terms.end() ? nullptr : &found->second;
}

// Each call gets a fresh Resolver, so budget, active patterns and term scope do not carry over.
// The text is filled in even when errors are reported.
Bundle::Formatted Bundle::format_pattern(const Pattern& pattern, const Arguments& arguments) const
{
    Formatted formatted;
    Resolver resolver(*this, arguments, formatted.errors);
    resolver.write_reference(pattern, formatted.text);
    return formatted;
}

std::optional<Bundle::Formatted> Bundle::format_message(
    std::string_view id, const Arguments& arguments) const
{
    const Message* message = get_message(id);
    // An empty result means there is no pattern to format; problems inside the pattern are
    // reported in the errors of the result.
    if (!message || !message->value)
        return std::nullopt;
    return format_pattern(*message->value, arguments);
}

std::optional<Bundle::Formatted> Bundle::format_attribute(
    std::string_view id, std::string_view attribute, const Arguments& arguments) const
{
    const Message* message = get_message(id);
    // An unknown message and an unknown attribute give the same empty result.
    const Attribute* found = message ? message->attribute(attribute) : nullptr;
    if (!found)
        return std::nullopt;
    return format_pattern(found->value, arguments);
}

}
