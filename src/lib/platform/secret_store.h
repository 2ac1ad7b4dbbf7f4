// Where per-user secrets live: the desktop's Secret Service, or a stand-in for tests.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include "base/result.h"

namespace platform {
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret kept under `name`; none when nothing is kept there yet.
    virtual Result<std::optional<std::string>> lookup(std::string_view name) = 0;
    // `label` is what the desktop's keyring manager shows for the item.
    virtual Result<void> store(
        std::string_view name, std::string_view label, std::string_view secret)
        = 0;
};

// The desktop's Secret Service through libsecret, when the build has libsecret and a service
// answers on the session bus (running, or startable by the bus); otherwise none. Answers within
// a few seconds even when the bus does not.
std::unique_ptr<SecretStore> connect_secret_service();

// Secrets in memory, for tests; `set_failing` makes every call fail like a locked keyring.
class MemorySecretStore : public SecretStore {
public:
    Result<std::optional<std::string>> lookup(std::string_view name) override
    {
        std::lock_guard lock(m_mutex);
        if (m_failing)
            return fail("the keyring is locked");
        auto found = m_secrets.find(std::string(name));
        if (found == m_secrets.end())
            return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }
    Result<void> store(std::string_view name, std::string_view, std::string_view secret) override
    {
        std::lock_guard lock(m_mutex);
        if (m_failing)
            return fail("the keyring is locked");
        m_secrets[std::string(name)] = std::string(secret);
        return {};
    }
    void set_failing(bool failing)
    {
        std::lock_guard lock(m_mutex);
        m_failing = failing;
    }
    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_secrets.size();
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_secrets;
    bool m_failing = false;
};
}
