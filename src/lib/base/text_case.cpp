#include "base/text_case.h"

#include <algorithm>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include "base/utf8.h"

namespace base {

std::string to_lower_unicode(std::string_view text)
{
    // Plain ASCII, by far the most common case, lower-cases the same without ICU.
    if (std::all_of(text.begin(), text.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string valid = to_valid_utf8(text);
    std::string out;
    out.reserve(valid.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language's special rules, such as Turkish dotless i.
    icu::CaseMap::utf8ToLower("", 0,
        icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        return valid; // only on exhausted memory; the text then stays as it was
    return out;
}

}
