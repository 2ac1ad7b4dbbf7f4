/*
 * Checks the sealing of tokens in layers: Base64 text, seal_bytes() and unseal_bytes() under a
 * given key, and TokenSeal, which keeps its key in a SecretStore. TokenSeal does not fail: a value
 * it cannot unseal is returned as it stands, and a token it cannot seal is kept as given with a
 * warning. The last test checks that connecting without a session bus gives no store.
 */
#include "platform/token_seal.h"

#include <gtest/gtest.h>
#include "platform/scratch.h"

TEST(TokenSeal, Base64MatchesTheStandardVectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\0\xff\xfe", 3), "AP/+" },
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(platform::base64_encode(bytes), text);
        EXPECT_EQ(platform::base64_decode(text), bytes);
    }
    // Decoding is strict: wrong length, misplaced padding, white space, a character outside the
    // alphabet and text after the padding are each refused.
    for (const char* bad :
        { "Zg=", "Z===", "====", "Zm=v", "Zm9v\n", "Zm9v Yg==", "lip_abc", "Zg==Zg==" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::base64_decode(bad));
    }
}

TEST(TokenSeal, SealedBytesOpenOnlyUnderTheirKeyAndUnaltered)
{
    platform::SealKey key {};
    // The two keys differ in this one byte, which must be enough to keep the other from opening
    // the value.
    key[0] = 1;
    platform::SealKey other_key {};
    auto sealed = platform::seal_bytes("lip_token", key);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find("lip_token"), std::string::npos);
    EXPECT_EQ(platform::unseal_bytes(*sealed, key), "lip_token");
    EXPECT_FALSE(platform::unseal_bytes(*sealed, other_key));
    // Flips one bit at the start, near it, in the middle and at the end, so a change is noticed
    // wherever it falls.
    for (std::size_t at :
        { std::size_t(0), std::size_t(5), sealed->size() / 2, sealed->size() - 1 }) {
        std::string altered = *sealed;
        altered[at] ^= 0x01;
        EXPECT_FALSE(platform::unseal_bytes(altered, key)) << "byte " << at;
    }
    EXPECT_FALSE(platform::unseal_bytes(sealed->substr(0, sealed->size() - 1), key));
    EXPECT_NE(platform::seal_bytes("lip_token", key), sealed) << "the nonce must be fresh";
}

TEST(TokenSeal, RoundTripsThroughTheSecretStore)
{
    platform::MemorySecretStore store;
    platform::TokenSeal seal(&store);
    testing::internal::CaptureStderr();
    std::string stored = seal.seal("lip_AbC123");
    std::string again = seal.seal("lip_AbC123");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_NE(stored, "lip_AbC123");
    // The same token sealed twice gives different text, yet both open under the one stored key.
    EXPECT_NE(stored, again);
    EXPECT_TRUE(platform::base64_decode(stored));
    EXPECT_EQ(store.size(), 1u) << "one key for every seal";
    EXPECT_EQ(seal.unseal(stored), "lip_AbC123");
    EXPECT_EQ(seal.unseal(again), "lip_AbC123");

    // The next run of the program finds the key in the store again.
    platform::TokenSeal next_run(&store);
    EXPECT_EQ(next_run.unseal(stored), "lip_AbC123");

    // Another user's store has another key: the value is then taken as it stands.
    platform::MemorySecretStore other_user;
    platform::TokenSeal elsewhere(&other_user);
    EXPECT_EQ(elsewhere.unseal(stored), stored);
    EXPECT_EQ(other_user.size(), 0u) << "reading must not create a key";
}

TEST(TokenSeal, TakesValuesThatDoNotUnsealAsTheToken)
{
    platform::MemorySecretStore store;
    platform::TokenSeal seal(&store);
    std::string stored = seal.seal("lip_AbC123");
    std::string altered = stored;
    // Picks a letter that differs from the present one. Both are valid Base64, so the value still
    // decodes and has to be turned down by the unsealing.
    altered[10] = altered[10] == 'A' ? 'B' : 'A';
    for (const std::string& value :
        { std::string("lip_plain_token"), std::string("Zm9vYmFy"), altered, std::string("") }) {
        SCOPED_TRACE(value);
        EXPECT_EQ(seal.unseal(value), value);
    }
    EXPECT_EQ(seal.seal(""), "");
}

TEST(TokenSeal, KeepsTheTokenAsGivenWithOneWarningWithoutAStore)
{
    platform::MemorySecretStore locked;
    locked.set_failing(true);
    // No store at all and a store that fails must behave alike. The casts give both list entries
    // one type.
    for (platform::SecretStore* store : { static_cast<platform::SecretStore*>(nullptr),
             static_cast<platform::SecretStore*>(&locked) }) {
        platform::TokenSeal seal(store);
        testing::internal::CaptureStderr();
        EXPECT_EQ(seal.seal("lip_AbC123"), "lip_AbC123");
        EXPECT_EQ(seal.seal("lip_AbC123"), "lip_AbC123");
        auto warning = testing::internal::GetCapturedStderr();
        // Two seals give one warning. Each round makes a new TokenSeal, so the second round warns
        // once again.
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        EXPECT_EQ(warning.find("lip_AbC123"), std::string::npos) << "the token must not be shown";
        EXPECT_EQ(seal.unseal("lip_AbC123"), "lip_AbC123");
    }
}

TEST(TokenSeal, FindsNoSecretServiceWithoutASessionBus)
{
    ScratchFolder scratch;
    // An empty runtime folder keeps a bus socket of the real session from being found when the
    // address is unset. The second round names a socket that does not exist.
    ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.path().string());
    for (std::optional<std::string> bus : { std::optional<std::string>(),
             std::optional<std::string>("unix:path=" + (scratch.path() / "bus").string()) }) {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus);
        EXPECT_EQ(platform::connect_secret_service(), nullptr);
    }
}
