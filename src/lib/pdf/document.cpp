/*
 * Collects numbered objects in slots and serialises them into a complete PDF file. A number is
 * handed out first and its content stored under it later, which lets objects refer to each other
 * in both directions. Writing goes through the slots in order, checks each one, notes its byte
 * offset, and then builds the cross-reference table from those offsets. Set the root and fill each
 * reserved number before calling write.
 */
#include "pdf/document.h"

#include <stdexcept>
#include <fmt/format.h>
#include <zlib.h>

namespace pdf {
namespace {
    // Searches arrays and dictionaries recursively for a number outside 1 to count. References are
    // not followed, so objects that point at each other cannot make it loop.
    bool has_bad_reference(const Object& object, int count)
    {
        return std::visit(
            [count](const auto& v) -> bool {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, Ref>) {
                    return v.number < 1 || v.number > count;
                } else if constexpr (std::is_same_v<T, Array>) {
                    for (const Object& item : v)
                        if (has_bad_reference(item, count))
                            return true;
                    return false;
                } else if constexpr (std::is_same_v<T, Dictionary>) {
                    for (const auto& entry : v.entries())
                        if (has_bad_reference(entry.second, count))
                            return true;
                    return false;
                } else {
                    return false;
                }
            },
            object.value());
    }
}

Ref Document::reserve()
{
    m_objects.emplace_back();
    // The size after the append is the number, so the first object is 1. Number 0 belongs to the
    // head of the free list in the cross-reference table.
    return Ref { static_cast<int>(m_objects.size()) };
}

Ref Document::add(Object object)
{
    Ref ref = reserve();
    set(ref, std::move(object));
    return ref;
}

Ref Document::add(Stream stream)
{
    Ref ref = reserve();
    set(ref, std::move(stream));
    return ref;
}

// Maps number n to index n - 1. The reference it returns is valid until the next reserve, which
// may move the vector's elements.
Document::Slot& Document::slot(Ref ref)
{
    if (ref.number < 1 || ref.number > static_cast<int>(m_objects.size()))
        throw std::out_of_range("pdf: no object of that number was reserved");
    return m_objects[static_cast<std::size_t>(ref.number - 1)];
}

void Document::set(Ref ref, Object object)
{
    Slot& s = slot(ref);
    // The whole slot is replaced, so a number that held a stream can become a plain object, and
    // the reverse, with nothing left over.
    s = Slot { true, false, std::move(object), {} };
}

void Document::set(Ref ref, Stream stream)
{
    Slot& s = slot(ref);
    s = Slot { true, true, {}, std::move(stream) };
}

Result<std::string> Document::write(const WriteOptions& options) const
{
    int count = static_cast<int>(m_objects.size());
    if (!m_root || m_root->number < 1 || m_root->number > count)
        return fail("the document has no catalog");

    // A binary comment on the second line tells transfer tools that the file is binary.
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    offsets.reserve(m_objects.size());
    for (int number = 1; number <= count; ++number) {
        const Slot& s = m_objects[static_cast<std::size_t>(number - 1)];
        std::string where = fmt::format("object {}", number);
        if (!s.filled)
            return fail("a reserved object was never made", where);
        // The conditional makes a temporary Object in either case; binding it to a const reference
        // keeps it alive for the check.
        const Object& checked = s.is_stream ? Object(s.stream.dictionary) : s.object;
        if (has_bad_reference(checked, count))
            return fail("a reference names no object", where);

        // Taken before the object header is appended, because the table must point at the "N" of
        // "N 0 obj". The file header is 15 bytes long, so object 1 starts at offset 15.
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n", number);
        if (!s.is_stream) {
            out += write_object(s.object);
        } else {
            // A copy, so that Filter and Length go into the output while the stored stream stays
            // as it was.
            Dictionary dictionary = s.stream.dictionary;
            std::string packed;
            bool compressed = false;
            if (options.compress) {
                packed = deflate(s.stream.data);
                // With the default of 20, a 100-byte stream is stored packed at 80 bytes but raw
                // at 81. Adding instead of subtracting avoids unsigned wrap-around when the packed
                // form is larger.
                compressed = packed.size() + options.min_saving <= s.stream.data.size();
            }
            const std::string& data = compressed ? packed : s.stream.data;
            if (compressed)
                dictionary.set("Filter", Name { "FlateDecode" });
            // Counts the bytes as stored, after the choice above, and leaves out the line break
            // before "endstream".
            dictionary.set("Length", static_cast<std::int64_t>(data.size()));
            out += write_object(dictionary);
            out += "\nstream\n";
            out += data;
            out += "\nendstream";
        }
        out += "\nendobj\n";
    }

    std::size_t xref = out.size();
    // Readers find an entry by position, so each must be exactly 20 bytes; the blank before the
    // line break is part of that. The count includes entry 0.
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", count + 1);
    for (std::size_t offset : offsets)
        out += fmt::format("{:010} 00000 n \n", offset);
    Dictionary trailer { { "Size", count + 1 }, { "Root", *m_root } };
    out += "trailer\n" + write_object(trailer) + "\n";
    out += fmt::format("startxref\n{}\n%%EOF\n", xref);
    return out;
}

std::string deflate(std::string_view bytes)
{
    // compress2 needs room for the worst case; it then overwrites size with the length actually
    // used, to which the buffer is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
        reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
        Z_BEST_COMPRESSION);
    if (status != Z_OK)
        throw std::runtime_error("pdf: zlib could not compress a stream");
    out.resize(size);
    return out;
}

Result<Stream> truetype_font_file(std::string font_bytes)
{
    // The literal contains NUL bytes, so its length is given explicitly; otherwise the view would
    // end at the first one. OpenType fonts that start with "OTTO" are refused.
    std::string_view head = std::string_view(font_bytes).substr(0, 4);
    if (font_bytes.size() < 12 || (head != std::string_view("\0\1\0\0", 4) && head != "true"))
        return fail("not a TrueType font file");
    // The size is read before font_bytes is moved from. Length1 stays the unpacked size even when
    // write compresses the stream and sets a smaller Length.
    Dictionary dictionary { { "Length1", static_cast<std::int64_t>(font_bytes.size()) } };
    return Stream { std::move(dictionary), std::move(font_bytes) };
}

}
