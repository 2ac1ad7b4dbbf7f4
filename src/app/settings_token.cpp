#include "app/settings_token.h"

#include <atomic>
#include "platform/token_seal.h"

namespace app {
namespace {
    // The seal a test put in place of the desktop's own; null for the desktop's.
    std::atomic<platform::TokenSeal*> chosen_seal = nullptr;
}

std::string sealed_token(const std::string& token)
{
    if (token.empty())
        return token;
    if (auto* seal = chosen_seal.load())
        return seal->seal(token);
    return platform::seal_token(token);
}

std::string unsealed_token(const std::string& stored)
{
    if (stored.empty())
        return stored;
    if (auto* seal = chosen_seal.load())
        return seal->unseal(stored);
    return platform::unseal_token(stored);
}

void set_token_seal(platform::TokenSeal* seal)
{
    chosen_seal = seal;
}

}
