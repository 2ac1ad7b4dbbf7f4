/*
 * Compares base::to_lower_unicode with expected texts, from plain ASCII to letters with special
 * case rules and malformed UTF-8.
 */
#include "base/text_case.h"

#include <gtest/gtest.h>

TEST(TextCase, LowerCasesAllOfUnicode)
{
    struct Case {
        const char* what;
        std::string_view text;
        std::string_view lower;
    };
    // The byte length may change: İ takes two bytes and its lower case three, while ẞ shrinks from
    // three to two. The bad byte's text is split because B would otherwise be read as part of
    // \xFF.
    const Case cases[] = {
        { "empty", "", "" },
        { "ASCII", "Magnus CARLSEN 2882", "magnus carlsen 2882" },
        { "accented capital", "ÉCOLE", "école" },
        { "dotted capital I keeps its dot as a combining mark", "İstanbul", "i\u0307stanbul" },
        { "no Turkish rules: I is i in every language", "ISTANBUL", "istanbul" },
        { "capital sharp s", "STRAẞE", "straße" },
        { "sharp s has no other lower case", "ß", "ß" },
        { "a word's last sigma", "ΣΟΦΟΣ ΟΔΟΣ", "σοφος οδος" },
        { "Cyrillic beside Latin", "ДЕБЮТ Grünfeld", "дебют grünfeld" },
        { "no case at all", "国际象棋 🏆", "国际象棋 🏆" },
        { "a bad byte becomes U+FFFD",
            "A\xFF"
            "B",
            "a\uFFFDb" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base::to_lower_unicode(c.text), c.lower);
    }
}
