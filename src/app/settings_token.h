// The API token in settings.json: sealed with the desktop's per-user data protection when it is
// written, and unsealed again when it is read.
#pragma once

#include <string>

namespace platform {
class TokenSeal;
}

namespace app {

// An empty token stays empty; any other is written as its sealed form.
std::string sealed_token(const std::string& token);
// A stored value that unseals is the sealed form of the token; anything else is a plain token
// written by hand or by an older version, taken as it is.
std::string unsealed_token(const std::string& stored);

// The seal the token goes through; null restores the desktop's own. For tests.
void set_token_seal(platform::TokenSeal*);

}
