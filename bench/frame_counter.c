/* Preloaded into a program under measurement: counts the frames it shows (its calls of
 * SDL_GL_SwapWindow) and writes the monotonic time of the first one and the count so far to
 * the file named by TNK_FRAMES_OUT, as "<first frame ns> <frames>\n" in fixed width. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

static long long first_frame_ns;
static long long frames;

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static void (*real)(SDL_Window*);
    static int out = -2;
    if (!real)
        real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    if (out == -2) {
        const char* path = getenv("TNK_FRAMES_OUT");
        out = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    }
    if (++frames == 1) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        first_frame_ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    if (out >= 0) {
        char line[64];
        int length = snprintf(line, sizeof line, "%20lld %20lld\n", first_frame_ns, frames);
        (void)!pwrite(out, line, (size_t)length, 0);
    }
}
