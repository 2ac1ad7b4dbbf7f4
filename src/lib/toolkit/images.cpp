/*
 * Turns image files and bytes into RGBA pictures through SDL2_image, writes pictures as JPEG, and
 * keeps the textures of loaded files. Decoded surfaces pass through to_picture(), which frees them
 * and leaves tightly packed rows. Images::image() looks in its cache first, then calls
 * load_picture() and either uploads the pixels or makes a token, and the cache entry owns both the
 * pixels and the texture until clear().
 */
#include "toolkit/images.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "base/files.h"
#include "toolkit/gl_texture.h"

namespace toolkit {
namespace {

    // Takes over the surface and frees it, whether or not the conversion succeeds. A null surface
    // means that the decoder failed, and its reason is read from SDL_image's last error.
    Result<Picture> to_picture(SDL_Surface* surface, const std::string& where)
    {
        if (!surface)
            return fail(std::string("cannot decode the image: ") + IMG_GetError(), where);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba)
            return fail(std::string("cannot convert the image: ") + SDL_GetError(), where);
        Picture picture { rgba->w, rgba->h, {} };
        picture.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
        SDL_LockSurface(rgba);
        // Goes row by row because a surface's pitch may be larger than width × 4, while a Picture
        // has no gap between its rows.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(picture.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels)
                    + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return picture;
    }

    // Centres the picture on a transparent canvas of exactly width × height, cropping what is
    // over: the SVG renderer keeps the aspect and rounds its scale, so it can miss by a pixel.
    Picture fit_exactly(Picture picture, int width, int height)
    {
        if (picture.width == width && picture.height == height)
            return picture;
        // The new bytes start at zero, so whatever the picture does not cover stays transparent.
        Picture out { width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
        // Negative when the picture is larger, which crops it: 102 pixels on 100 give dx = -1, so
        // source columns 1 to 100 are kept. With 99 on 100, dx is 0 and the last column stays
        // empty.
        int dx = (width - picture.width) / 2, dy = (height - picture.height) / 2;
        for (int y = 0; y < height; ++y) {
            int sy = y - dy;
            if (sy < 0 || sy >= picture.height)
                continue;
            for (int x = 0; x < width; ++x) {
                int sx = x - dx;
                if (sx >= 0 && sx < picture.width)
                    std::memcpy(&out.rgba[(static_cast<std::size_t>(y) * width + x) * 4],
                        &picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4], 4);
            }
        }
        return out;
    }

    bool is_svg(const std::filesystem::path& path)
    {
        std::string extension = path.extension().string();
        // Lower-cased so that ".SVG" counts too. The cast to unsigned char is needed because
        // std::tolower() is undefined for negative values.
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return extension == ".svg";
    }

}

Result<Picture> decode_image(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return fail("the image is empty");
    // The stream reads the caller's bytes in place, without a copy.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream, also when decoding fails.
    return to_picture(IMG_Load_RW(rw, 1), "");
}

Result<std::vector<std::uint8_t>> encode_jpeg(const Picture& picture, int quality)
{
    // The surface below borrows the pixels without knowing how many there are, so a short buffer
    // would be read past its end. The sides are widened before multiplying, so large ones do not
    // overflow an int.
    if (picture.width <= 0 || picture.height <= 0
        || picture.rgba.size() < static_cast<std::size_t>(picture.width)
                * static_cast<std::size_t>(picture.height) * 4)
        return fail("the picture has no pixels for its size");
    // Freeing this surface leaves the picture's pixels alone, since SDL does not own memory handed
    // to it this way.
    SDL_Surface* surface
        = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()),
            picture.width, picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return fail(SDL_GetError());
    // The encoder writes through a stream whose writes append to the buffer.
    std::vector<std::uint8_t> bytes;
    SDL_RWops* out = SDL_AllocRW();
    if (!out) {
        SDL_FreeSurface(surface);
        return fail(SDL_GetError());
    }
    out->type = SDL_RWOPS_UNKNOWN;
    out->hidden.unknown.data1 = &bytes;
    // The stream can only be written to, from front to back: its size is unknown, seeking fails
    // and reading yields nothing.
    out->size = [](SDL_RWops*) -> Sint64 { return -1; };
    out->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // SDL takes plain function pointers, so the lambda cannot capture the buffer and finds it
    // through data1. It returns the number of objects written, not of bytes.
    out->write = [](SDL_RWops* stream, const void* data, size_t size, size_t count) -> size_t {
        auto* buffer = static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1);
        const auto* first = static_cast<const std::uint8_t*>(data);
        buffer->insert(buffer->end(), first, first + size * count);
        return count;
    };
    out->close = [](SDL_RWops* stream) -> int {
        SDL_FreeRW(stream);
        return 0;
    };
    // The 1 closes the stream, which runs the close function above and frees it, so `out` must not
    // be touched afterwards.
    int status = IMG_SaveJPG_RW(surface, out, 1, std::clamp(quality, 1, 100));
    SDL_FreeSurface(surface);
    if (status != 0 || bytes.empty())
        return fail(std::string("could not encode the JPEG: ") + IMG_GetError());
    return bytes;
}

Result<Picture> load_picture(const std::filesystem::path& path, int width, int height)
{
    // Read the bytes ourselves: the error then names the path, and SDL never opens the file.
    auto bytes = base::read_whole_file(path);
    if (!bytes)
        return tl::unexpected(bytes.error());
    if (bytes->empty())
        return fail("the image is empty", path.string());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (is_svg(path) && (width > 0 || height > 0)) {
        // A side of 0 lets the renderer work it out from the other one. Negative sides count as 0.
        SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, std::max(width, 0), std::max(height, 0));
        // Unlike IMG_Load_RW() with its 1, the sized SVG loader leaves the stream open.
        SDL_RWclose(rw);
        auto picture = to_picture(surface, path.string());
        if (picture && width > 0 && height > 0)
            return fit_exactly(std::move(*picture), width, height);
        return picture;
    }
    return to_picture(IMG_Load_RW(rw, 1), path.string());
}

Images::Images(TextureMode mode)
    : m_mode(mode)
{
}

// After an earlier clear() the cache is empty and this makes no GL call, so the context may then
// already be gone.
Images::~Images()
{
    clear();
}

ImTextureID Images::image(const std::filesystem::path& path, int width, int height)
{
    // One file at two sizes makes two entries. A file that changes on disk keeps its old picture
    // until clear().
    auto key = std::make_tuple(path, width, height);
    if (auto found = m_cache.find(key); found != m_cache.end())
        return found->second.id;
    // The entry is made before loading, so a failure leaves it behind with a null id for the
    // lookup above to find. Map entries do not move when others are added, which the headless
    // token relies on.
    Entry& entry = m_cache[key];
    auto picture = load_picture(path, width, height);
    if (!picture)
        return nullptr;
    entry.picture = std::make_unique<Picture>(std::move(*picture));
    if (m_mode == TextureMode::Gl) {
        unsigned texture = gl::upload_texture(
            entry.picture->width, entry.picture->height, entry.picture->rgba.data());
        entry.id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
    } else {
        // Headless: any distinct non-null token will do; the entry's address is one.
        entry.id = static_cast<ImTextureID>(&entry);
    }
    return entry.id;
}

const Picture* Images::picture(ImTextureID id) const
{
    // Entries of failed loads have a null id as well, so a null must not reach the search.
    if (!id)
        return nullptr;
    for (const auto& [key, entry] : m_cache)
        if (entry.id == id)
            return entry.picture.get();
    return nullptr;
}

std::size_t Images::cached() const
{
    return m_cache.size();
}

// Ids handed out earlier are dead after this. Failed entries turn into texture name 0, which
// delete_texture() skips.
void Images::clear()
{
    if (m_mode == TextureMode::Gl)
        for (auto& [key, entry] : m_cache)
            gl::delete_texture(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(entry.id)));
    m_cache.clear();
}

}
