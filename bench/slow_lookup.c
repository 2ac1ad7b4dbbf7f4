/* Preloaded into a program under measurement: every host name lookup hangs for a minute, as
 * on a network that drops the resolver's packets, so that a worker blocked in one is there
 * when the window closes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

int getaddrinfo(
    const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    static int (*real)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    if (!real)
        real = (int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**))dlsym(
            RTLD_NEXT, "getaddrinfo");
    sleep(60);
    return real(node, service, hints, result);
}
