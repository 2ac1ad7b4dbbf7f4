/*
 * Encrypts the API token with AES-256-GCM and writes it as base64 text, and reverses both steps on
 * reading. TokenSeal fetches the key from the secret store, or creates it on the first seal, and
 * caches it under its mutex. When a step fails, sealing returns the token as given and unsealing
 * returns the stored text, so callers get a string either way. The two free functions at the end
 * share one TokenSeal per process.
 */
#include "platform/token_seal.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace platform {
namespace {
    // The marker opens each sealed value and is also authenticated, so unseal can tell sealed text
    // from a plain token. Changing it or the sizes below makes values already saved unreadable.
    constexpr std::string_view magic = "TSL1";
    constexpr std::size_t nonce_size = 12;
    constexpr std::size_t tag_size = 16;
    constexpr std::string_view key_name = "api-token-seal-key";
    constexpr std::string_view key_label = "Tarnwick API token seal key";

    constexpr std::string_view alphabet
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    struct CipherDeleter {
        void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    };
    using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

    const unsigned char* bytes_of(std::string_view text)
    {
        return reinterpret_cast<const unsigned char*>(text.data());
    }

    unsigned char* bytes_of(std::string& text)
    {
        return reinterpret_cast<unsigned char*>(text.data());
    }

    // The size is checked before the copy because the array holds exactly 32 bytes and a longer
    // text would run past its end.
    Result<SealKey> decode_key(std::string_view text)
    {
        auto bytes = base64_decode(text);
        if (!bytes || bytes->size() != SealKey {}.size())
            return fail("the stored seal key is not 32 bytes of base64");
        SealKey key;
        std::copy(bytes->begin(), bytes->end(), key.begin());
        return key;
    }
}

Result<std::string> seal_bytes(std::string_view plain, const SealKey& key)
{
    std::string sealed(magic);
    // The nonce is written straight into its place behind the marker. GCM must not see the same
    // nonce twice under one key, so each call draws a new one.
    sealed.resize(magic.size() + nonce_size);
    if (RAND_bytes(bytes_of(sealed) + magic.size(), nonce_size) != 1)
        return fail("no random bytes for the nonce");
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    std::string body(plain.size(), '\0');
    std::string tag(tag_size, '\0');
    // The order is fixed: key and nonce, then the marker as additional data (no output buffer),
    // then the token, and the tag only after the final step. GCM adds no padding, so the body is
    // as long as the token: 40 bytes seal to 4 + 12 + 40 + 16 = 72.
    if (!cipher
        || EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(),
               bytes_of(sealed) + magic.size())
            != 1
        || EVP_EncryptUpdate(cipher.get(), nullptr, &length, bytes_of(magic), magic.size()) != 1
        || EVP_EncryptUpdate(cipher.get(), bytes_of(body), &length, bytes_of(plain), plain.size())
            != 1
        || EVP_EncryptFinal_ex(cipher.get(), bytes_of(body) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, tag_size, tag.data()) != 1)
        return fail("AES-GCM sealing failed");
    return sealed + body + tag;
}

Result<std::string> unseal_bytes(std::string_view sealed, const SealKey& key)
{
    // The smallest sealed value has 4 + 12 + 16 = 32 bytes, with an empty body. This check also
    // keeps the size subtraction below from wrapping around.
    if (sealed.size() < magic.size() + nonce_size + tag_size || !sealed.starts_with(magic))
        return fail("not a sealed value");
    std::string_view nonce = sealed.substr(magic.size(), nonce_size);
    std::string_view body = sealed.substr(
        magic.size() + nonce_size, sealed.size() - magic.size() - nonce_size - tag_size);
    std::string tag(sealed.substr(sealed.size() - tag_size));
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    std::string plain(body.size(), '\0');
    // The tag has to be set before the final step, which is where it is compared. Until that
    // succeeds the decrypted bytes are unverified, so they are returned only afterwards.
    if (!cipher
        || EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes_of(nonce))
            != 1
        || EVP_DecryptUpdate(cipher.get(), nullptr, &length, bytes_of(magic), magic.size()) != 1
        || EVP_DecryptUpdate(cipher.get(), bytes_of(plain), &length, bytes_of(body), body.size())
            != 1
        || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, tag_size, tag.data()) != 1
        || EVP_DecryptFinal_ex(cipher.get(), bytes_of(plain) + length, &length) != 1)
        return fail("the sealed value does not open under this key");
    return plain;
}

std::string base64_encode(std::string_view bytes)
{
    std::string text;
    // Each started group of three bytes takes four characters, so the 32-byte key needs 34 / 3 * 4
    // = 44.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The single byte "M" (0x4D) makes the group 0x4D0000, whose first two six-bit values are
        // 19 and 16. With two characters of padding the text is "TQ==".
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

Result<std::string> base64_decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return fail("base64 text of a length that is not a multiple of four");
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding is recognised only in the last group. An "=" elsewhere is looked up in the
        // alphabet, is not found and fails the decoding.
        std::size_t padding = 0;
        if (i + 4 == text.size() && text[i + 3] == '=')
            padding = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            std::size_t value = 0;
            if (j < 4 - padding) {
                value = alphabet.find(text[i + j]); // '=' is not in it
                if (value == std::string_view::npos)
                    return fail("not base64 text");
            }
            // Padded places shift in zeros so that the bytes stay at the same positions: "TQ=="
            // gives 0x4D0000 again, and only its top byte is kept.
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

TokenSeal::TokenSeal(SecretStore* store)
    : m_store(store)
{
}

std::optional<SealKey> TokenSeal::key(Create create)
{
    // Callers hold m_mutex, so two first seals cannot store two different keys.
    if (m_key || m_store == nullptr)
        return m_key;
    // A failed lookup is not cached, so the next call asks the store again. It must not lead to a
    // new key either, since one may already be stored.
    auto stored = m_store->lookup(key_name);
    if (!stored)
        return std::nullopt;
    // A stored key that does not decode gives no key and is left in place, not overwritten.
    if (*stored) {
        if (auto key = decode_key(**stored))
            m_key = *key;
        return m_key;
    }
    if (create == Create::No)
        return std::nullopt;
    SealKey fresh;
    if (RAND_bytes(fresh.data(), fresh.size()) != 1)
        return std::nullopt;
    std::string encoded = base64_encode(
        std::string_view(reinterpret_cast<const char*>(fresh.data()), fresh.size()));
    // The new key is used only once it is stored. Otherwise tokens sealed with it could not be
    // opened after a restart.
    if (!m_store->store(key_name, key_label, encoded))
        return std::nullopt;
    m_key = fresh;
    return m_key;
}

void TokenSeal::warn_unsealed(std::string_view reason)
{
    // Needs m_mutex, which seal holds. The line is printed once per TokenSeal, whatever the later
    // reasons.
    if (m_warned)
        return;
    m_warned = true;
    std::fprintf(stderr, "The API token is saved unsealed, in a file only you can read: %.*s\n",
        static_cast<int>(reason.size()), reason.data());
}

std::string TokenSeal::seal(std::string_view token)
{
    if (token.empty())
        return {};
    std::lock_guard lock(m_mutex);
    if (m_store == nullptr) {
        warn_unsealed("no Secret Service is running");
        return std::string(token);
    }
    auto key = this->key(Create::IfMissing);
    if (!key) {
        warn_unsealed("the Secret Service did not give a key");
        return std::string(token);
    }
    auto sealed = seal_bytes(token, *key);
    if (!sealed) {
        warn_unsealed(sealed.error().message);
        return std::string(token);
    }
    return base64_encode(*sealed);
}

std::string TokenSeal::unseal(std::string_view stored)
{
    // Base64 of the marker gives sealed text that starts with "VFNMM". A token that happens to be
    // valid base64 decodes here but lacks the marker.
    auto sealed = base64_decode(stored);
    if (!sealed || !sealed->starts_with(magic))
        return std::string(stored); // a plain token: no need to ask the store
    std::lock_guard lock(m_mutex);
    // Reading never creates a key, because a new one could not open a value sealed earlier.
    auto key = this->key(Create::No);
    if (!key)
        return std::string(stored);
    auto plain = unseal_bytes(*sealed, *key);
    if (!plain)
        return std::string(stored);
    return *plain;
}

namespace {
    TokenSeal& process_seal()
    {
        // The store is declared first so that it is destroyed last and the seal's pointer stays
        // valid. The first call connects to the service and may block while the bus answers.
        static std::unique_ptr<SecretStore> store = connect_secret_service();
        static TokenSeal seal(store.get());
        return seal;
    }
}

std::string seal_token(std::string_view token)
{
    return process_seal().seal(token);
}

std::string unseal_token(std::string_view stored)
{
    return process_seal().unseal(stored);
}
}
