// The syntax tree of a parsed translation resource.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fluent {

struct Expression;

struct TextElement {
    std::string value;
};

// `{ ... }` inside a pattern, or nested as an expression of its own.
struct Placeable {
    std::unique_ptr<Expression> expression;
};

using PatternElement = std::variant<TextElement, Placeable>;

// Text with placeables; indentation is already removed and line ends read as "\n".
struct Pattern {
    std::vector<PatternElement> elements;
};

struct StringLiteral {
    std::string value; // escapes decoded
};

struct NumberLiteral {
    double value = 0;
    int fraction_digits = 0; // as written: "1.50" has two, which formatting keeps
    std::string source;
};

struct NamedArgument {
    std::string name;
    std::variant<StringLiteral, NumberLiteral> value;
};

struct CallArguments {
    std::vector<Expression> positional;
    std::vector<NamedArgument> named;
};

struct MessageReference {
    std::string id;
    std::string attribute; // empty when the message's value is meant
};

struct TermReference {
    std::string id; // without the leading '-'
    std::string attribute;
    CallArguments arguments;
};

struct VariableReference {
    std::string id; // without the leading '$'
};

struct FunctionReference {
    std::string id;
    CallArguments arguments;
};

using VariantKey = std::variant<std::string, NumberLiteral>;

struct Variant {
    VariantKey key;
    Pattern value;
    bool is_default = false;
};

struct SelectExpression {
    std::unique_ptr<Expression> selector;
    std::vector<Variant> variants; // exactly one is the default
};

struct Expression {
    std::variant<StringLiteral, NumberLiteral, MessageReference, TermReference, VariableReference,
        FunctionReference, Placeable, SelectExpression>
        value;
};

struct Attribute {
    std::string id;
    Pattern value;
};

struct Message {
    std::string id;
    std::optional<Pattern> value; // none when the message has attributes only
    std::vector<Attribute> attributes;
    std::string comment; // the "#" comment right above it, lines joined with "\n"

    const Attribute* attribute(std::string_view name) const;
};

struct Term {
    std::string id; // without the leading '-'
    Pattern value;
    std::vector<Attribute> attributes;
    std::string comment;

    const Attribute* attribute(std::string_view name) const;
};

enum class CommentLevel { Comment, Group, Resource }; // "#", "##", "###"

struct Comment {
    CommentLevel level = CommentLevel::Comment;
    std::string content;
};

using Entry = std::variant<Message, Term, Comment>;

struct Resource {
    std::vector<Entry> entries;
};

}
