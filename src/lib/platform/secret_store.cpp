/*
 * Keeps named secrets in the desktop's Secret Service through libsecret, in builds that have it.
 * connect_secret_service first probes the session bus and hands out a store only when the service
 * is running or can be started. The store itself holds no state: each lookup or store is a
 * blocking libsecret call, so a service that goes away later shows up as an error from that call.
 */
#include "platform/secret_store.h"

#include <cstdlib>
#include <filesystem>
#ifdef TNK_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace platform {
#ifdef TNK_HAVE_LIBSECRET
namespace {
    // Lookup and store must use the same schema and "name" attribute, or a stored item would not
    // be found again. The null entry ends the attribute list.
    const SecretSchema& schema()
    {
        static const SecretSchema schema = { "org.tarnwick.Secret", SECRET_SCHEMA_NONE,
            {
                { "name", SECRET_SCHEMA_ATTRIBUTE_STRING },
                { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
            } };
        return schema;
    }

    // Takes ownership of the error: the message is copied into the result before the GError is
    // freed.
    Error take_error(GError* error, const char* what)
    {
        Error result { error != nullptr ? error->message : "unknown failure", what };
        if (error != nullptr)
            g_error_free(error);
        return result;
    }

    class SecretService : public SecretStore {
    public:
        Result<std::optional<std::string>> lookup(std::string_view name) override
        {
            // libsecret takes null-terminated text, which a string_view does not promise, hence
            // the copies here and in store.
            std::string key(name);
            GError* error = nullptr;
            gchar* secret = secret_password_lookup_sync(
                &schema(), nullptr, &error, "name", key.c_str(), nullptr);
            if (error != nullptr)
                return tl::unexpected(take_error(error, "Secret Service lookup"));
            // No secret and no error means that nothing is kept under this name, which is a
            // success with an empty value.
            if (secret == nullptr)
                return std::optional<std::string>();
            std::optional<std::string> found(secret);
            secret_password_free(secret);
            return found;
        }

        Result<void> store(
            std::string_view name, std::string_view label, std::string_view secret) override
        {
            std::string key(name);
            std::string shown(label);
            std::string value(secret);
            GError* error = nullptr;
            // The label is only for display. An item is identified by its attributes, so storing
            // under the same name again replaces the secret even if the label differs.
            gboolean stored = secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT,
                shown.c_str(), value.c_str(), nullptr, &error, "name", key.c_str(), nullptr);
            if (!stored || error != nullptr)
                return tl::unexpected(take_error(error, "Secret Service store"));
            return {};
        }
    };

    // GIO falls back to starting a bus through X11 when none is named; a desktop session
    // always names one, so without it there is no service to ask.
    bool session_bus_named()
    {
        // Either an address in the environment or a socket named "bus" in the runtime directory
        // counts as a named bus.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address != nullptr && *address != '\0')
            return true;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code error;
        return runtime != nullptr && *runtime != '\0'
            && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
    }

    // Handles two reply shapes: with `wanted` null the reply is one boolean, otherwise a list of
    // names in which `wanted` is searched. The reply type given to the call must fit that choice.
    // A failed call, or one that exceeds the 2000 ms limit, counts as a no.
    bool bus_answers_true(GDBusConnection* bus, const char* method, GVariant* arguments,
        const char* reply_type, const char* wanted)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus", method, arguments,
            G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
        if (reply == nullptr) {
            g_clear_error(&error);
            return false;
        }
        bool answer = false;
        if (wanted == nullptr) {
            gboolean owned = FALSE;
            g_variant_get(reply, "(b)", &owned);
            answer = owned;
        } else {
            GVariantIter* names = nullptr;
            g_variant_get(reply, "(as)", &names);
            const gchar* name = nullptr;
            // "&s" lends pointers into the reply instead of copying, so the reply may be released
            // only after the loop.
            while (g_variant_iter_next(names, "&s", &name)) {
                if (g_strcmp0(name, wanted) == 0)
                    answer = true;
            }
            g_variant_iter_free(names);
        }
        g_variant_unref(reply);
        return answer;
    }

    bool secret_service_answers()
    {
        if (!session_bus_named())
            return false;
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus == nullptr) {
            g_clear_error(&error);
            return false;
        }
        // A running service has an owner for its name. Only if there is none is the bus asked
        // whether it could start one on demand.
        static constexpr const char* service = "org.freedesktop.secrets";
        bool answers
            = bus_answers_true(bus, "NameHasOwner", g_variant_new("(s)", service), "(b)", nullptr)
            || bus_answers_true(bus, "ListActivatableNames", nullptr, "(as)", service);
        g_object_unref(bus);
        return answers;
    }
}

std::unique_ptr<SecretStore> connect_secret_service()
{
    if (!secret_service_answers())
        return nullptr;
    return std::make_unique<SecretService>();
}
#else
// A build without libsecret reports the same null as a desktop without a service, so callers need
// to handle just one case.
std::unique_ptr<SecretStore> connect_secret_service()
{
    return nullptr;
}
#endif
}
