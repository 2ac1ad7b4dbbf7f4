// A PDF document held in memory: numbered objects (generation 0, numbered in the order they are
// made), streams among them, and the catalog the trailer names; written out as one file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"
#include "pdf/object.h"

namespace pdf {

struct Stream {
    Dictionary dictionary; // the writer adds Length, and Filter when it compresses
    std::string data;
};

struct WriteOptions {
    // A stream is stored Flate-compressed only when that saves at least this many bytes.
    std::size_t min_saving = 20;
    bool compress = true;
};

class Document {
public:
    // The next number; the object is stored later with set().
    Ref reserve();
    Ref add(Object object);
    Ref add(Stream stream);
    // Stores the object of a reserved number (or replaces one already made).
    void set(Ref ref, Object object);
    void set(Ref ref, Stream stream);
    void set_root(Ref catalog) { m_root = catalog; }

    std::size_t object_count() const { return m_objects.size(); }

    // "%PDF-1.7", the objects in number order, the cross-reference table and the trailer.
    // Fails when a reserved number was never filled, a reference names no object, or the root
    // is missing.
    Result<std::string> write(const WriteOptions& options = {}) const;

private:
    struct Slot {
        bool filled = false;
        bool is_stream = false;
        Object object;
        Stream stream;
    };
    Slot& slot(Ref ref);

    std::vector<Slot> m_objects;
    std::optional<Ref> m_root;
};

// The zlib form of the bytes (FlateDecode).
std::string deflate(std::string_view bytes);

// The stream that embeds a TrueType font file (FontFile2), with Length1 its size. Fails for
// bytes that do not start like a TrueType font.
Result<Stream> truetype_font_file(std::string font_bytes);

}
