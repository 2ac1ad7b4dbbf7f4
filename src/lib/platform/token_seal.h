// Sealing the API token for the settings file.
//
// Sealed form: the base64 text (standard alphabet, padded) of
//     "TSL1" | 12-byte nonce | AES-256-GCM ciphertext of the token | 16-byte tag
// under a random per-user key that lives in the desktop's Secret Service, never on disk. Where
// no Secret Service answers, the token is kept as given (the settings file is owner-only) and
// one line on standard error says so. Reading takes anything that does not unseal as the token
// itself, so plain tokens, and tokens from a machine without a service, keep working.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include "base/result.h"
#include "platform/secret_store.h"

namespace platform {
using SealKey = std::array<std::uint8_t, 32>;

// The sealed bytes of `plain` (not yet base64) under `key`, with a fresh random nonce.
Result<std::string> seal_bytes(std::string_view plain, const SealKey& key);
// An error when the bytes are not sealed, or not sealed under this key, or were altered.
Result<std::string> unseal_bytes(std::string_view sealed, const SealKey& key);

std::string base64_encode(std::string_view bytes);
// Strict: the length is a multiple of four, padding only at the end, no blanks.
Result<std::string> base64_decode(std::string_view text);

class TokenSeal {
public:
    // `store` may be null (no Secret Service); it must outlive the seal.
    explicit TokenSeal(SecretStore* store);

    // What the settings file keeps for `token`: "" for "", else the sealed form, else (no store,
    // or the store failed) the token itself. Never fails.
    std::string seal(std::string_view token);
    // The plain token for a value that unseals, else the value itself.
    std::string unseal(std::string_view stored);

private:
    enum class Create { IfMissing, No };
    std::optional<SealKey> key(Create create);
    void warn_unsealed(std::string_view reason);

    SecretStore* m_store;
    std::mutex m_mutex;
    std::optional<SealKey> m_key;
    bool m_warned = false;
};

// The process-wide seal over the desktop's Secret Service, connected on first use. The
// settings writer calls seal_token for the token field and the reader unseal_token.
std::string seal_token(std::string_view token);
std::string unseal_token(std::string_view stored);
}
