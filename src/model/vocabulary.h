// The shape every vocabulary of the program shares: an enumeration and one table with a record
// per member, in member order, from which the member's name in the settings file, its tags in
// the data files, its message ids and the order of its pick list are all taken.
//
// A vocabulary is a specialisation `Vocabulary<E>` with `static constexpr std::array entries`;
// each record has at least `value` (the member) and `name` (its name in the settings file). The
// enumeration itself is generated from the same list as the table, so a member cannot be added
// to one and forgotten in the other.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace app {

template <typename E> struct Vocabulary;

template <typename E>
concept HasVocabulary = requires
{
    Vocabulary<E>::entries;
};

template <HasVocabulary E> constexpr std::size_t enum_count()
{
    return Vocabulary<E>::entries.size();
}

// The member's record; null for a value outside the enumeration.
template <HasVocabulary E> constexpr const auto* find_entry(E value)
{
    const auto& entries = Vocabulary<E>::entries;
    auto index = static_cast<std::size_t>(value);
    return index < entries.size() ? &entries[index] : nullptr;
}

template <HasVocabulary E> constexpr std::string_view enum_name(E value)
{
    return Vocabulary<E>::entries[static_cast<std::size_t>(value)].name;
}

// Names match exactly, letter case included.
template <HasVocabulary E> constexpr std::optional<E> enum_from_name(std::string_view name)
{
    for (const auto& entry : Vocabulary<E>::entries)
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

// Every member in table order, which is also the order of its pick list.
template <HasVocabulary E> constexpr auto all_members()
{
    std::array<E, Vocabulary<E>::entries.size()> members {};
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = Vocabulary<E>::entries[i].value;
    return members;
}

// Whether each record sits at its member's index; every table is checked with it once.
template <HasVocabulary E> constexpr bool is_in_member_order()
{
    const auto& entries = Vocabulary<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (static_cast<std::size_t>(entries[i].value) != i)
            return false;
    return true;
}

}
