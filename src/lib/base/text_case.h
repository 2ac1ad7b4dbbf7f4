// Case folding of user text for searches and name matches.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The full Unicode lower-casing, the same in every locale ("ÉCOLE" gives "école", "İ" gives
// "i̇", "ß" stays). Bytes that are not UTF-8 become U+FFFD first.
std::string to_lower_unicode(std::string_view text);

}
