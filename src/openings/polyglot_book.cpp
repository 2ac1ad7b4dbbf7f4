/*
 * Looks up a position's moves in Polyglot opening books and keeps the trainer's move list in step
 * with the board. A lookup hashes the position, bisects the records, which must be sorted by key,
 * and collects the run of equal keys as UCI moves, heaviest first. One search serves books on disk
 * and in memory, through a callback that reads a record by index. The repertoire is a book
 * enciphered with AES-256-GCM: it is deciphered whole into memory and searched there when the
 * trainer has no book file of its own.
 */
#include "openings/polyglot_book.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <ostream>
#include <openssl/evp.h>
#include <fmt/format.h>
#include "base/files.h"
#include "chess/fen.h"
#include "chess/polyglot.h"
#include "chess/uci.h"

namespace openings {
namespace {

    // The record at an index, or none when it cannot be read.
    template <typename ReadRecord>
    std::vector<BookMove> search_book(std::uint64_t count, std::uint64_t key,
        const chess::Position& position, ReadRecord read_record)
    {
        // An empty book must leave here, because count - 1 would wrap round to the largest
        // unsigned value.
        if (count == 0)
            return {};
        // 1. Bisection for any record with the key.
        std::uint64_t lo = 0, hi = count - 1;
        std::optional<std::uint64_t> found;
        while (lo <= hi) {
            std::uint64_t mid = lo + (hi - lo) / 2;
            std::optional<PolyglotEntry> entry = read_record(mid);
            // A failed read at any stage gives an empty list, never part of the moves.
            if (!entry)
                return {};
            if (entry->key == key) {
                found = mid;
                break;
            }
            // When the record at index 0 already has a larger key, the key is absent; mid - 1
            // would wrap and keep the loop running.
            if (entry->key < key)
                lo = mid + 1;
            else if (mid == 0)
                break;
            else
                hi = mid - 1;
        }
        if (!found)
            return {};
        // 2. Back to the first record of the run.
        std::uint64_t index = *found;
        // Bisection may land anywhere in the run. With keys 3 5 5 5 9 and key 5 it hits index 2,
        // steps back to 1, and the pass below collects 1 to 3.
        while (index > 0) {
            std::optional<PolyglotEntry> before = read_record(index - 1);
            if (!before)
                return {};
            if (before->key != key)
                break;
            --index;
        }
        // 3. Forward over the run.
        std::vector<BookMove> moves;
        for (; index < count; ++index) {
            std::optional<PolyglotEntry> entry = read_record(index);
            if (!entry)
                return {};
            if (entry->key != key)
                break;
            moves.push_back({ decode_book_move(entry->move, position), entry->weight });
        }
        // Stable, so moves of equal weight keep the book's order.
        std::stable_sort(moves.begin(), moves.end(),
            [](const BookMove& a, const BookMove& b) { return a.weight > b.weight; });
        return moves;
    }

    // Not a secret: see the header.
    constexpr std::array<unsigned char, 32> repertoire_key = {
#include "openings/repertoire_key.inc"
    };
    // File layout: these 4 bytes, the 12-byte nonce, the cipher text, which is as long as the
    // book, and the 16-byte tag. A book of two records, 32 bytes, thus makes a file of 64.
    constexpr std::string_view repertoire_magic = "TRP1";
    // This is GCM's default nonce length in OpenSSL, so the calls below need not set one.
    constexpr std::size_t nonce_size = 12;
    constexpr std::size_t tag_size = 16;

    using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

    const unsigned char* bytes_of(std::string_view text)
    {
        return reinterpret_cast<const unsigned char*>(text.data());
    }

    std::string side_name(chess::Color color)
    {
        return color == chess::Color::White ? "White" : "Black";
    }

    std::string castling_text(chess::CastlingRights rights, chess::CastlingRights king_side,
        chess::CastlingRights queen_side)
    {
        std::string text;
        if (rights & king_side)
            text += "king side ";
        if (rights & queen_side)
            text += "queen side";
        return text.empty() ? "none" : text;
    }

    void trace_position(const chess::Position& position, std::ostream& trace)
    {
        std::string fen = chess::to_fen(position);
        trace << "FEN = " << fen << '\n'
              << "CURRENT FEN = " << fen << '\n'
              << "FEN = " << fen << '\n';
        trace << "SIDE = " << side_name(position.side_to_move()) << '\n';
        trace << "CASTLING W = "
              << castling_text(position.castling_rights(), chess::white_short, chess::white_long)
              << '\n';
        trace << "CASTLING B = "
              << castling_text(position.castling_rights(), chess::black_short, chess::black_long)
              << '\n';
        chess::Square ep = position.en_passant_square();
        trace << "EP = " << (ep == chess::no_square ? "none" : chess::square_name(ep)) << '\n';
        // Hexadecimal without padding, so a key with leading zero digits prints shorter than 16
        // characters.
        trace << "DEBUG: Current Position Key: "
              << fmt::format("{:x}", chess::polyglot_key(position)) << '\n';
    }

} // namespace

// Expects 16 readable bytes: key in 0 to 7, move in 8 and 9, weight in 10 and 11, learn in 12 to
// 15. Building the values by shifts makes the result independent of the machine's byte order: 01
// 2C reads as 300.
PolyglotEntry read_entry(const unsigned char* bytes)
{
    auto big_endian = [&](int offset, int length) {
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i)
            value = (value << 8) | bytes[offset + i];
        return value;
    };
    return { big_endian(0, 8), static_cast<std::uint16_t>(big_endian(8, 2)),
        static_cast<std::uint16_t>(big_endian(10, 2)),
        static_cast<std::uint32_t>(big_endian(12, 4)) };
}

// The inverse of read_entry, with the same offsets; the caller provides 16 writable bytes. Each
// field is filled from its last byte backwards, lowest eight bits first.
void write_entry(const PolyglotEntry& entry, unsigned char* bytes)
{
    auto put = [&](int offset, int length, std::uint64_t value) {
        for (int i = length - 1; i >= 0; --i, value >>= 8)
            bytes[offset + i] = static_cast<unsigned char>(value & 0xFF);
    };
    put(0, 8, entry.key);
    put(8, 2, entry.move);
    put(10, 2, entry.weight);
    put(12, 4, entry.learn);
}

std::string decode_book_move(std::uint16_t move, const chess::Position& position)
{
    // From the lowest bit up, three bits each: target file, target rank, origin file, origin rank,
    // promotion. For example, 796 is 4 + 3*8 + 4*64 + 1*512, which is e2e4.
    int to_file = move & 7, to_rank = (move >> 3) & 7;
    int from_file = (move >> 6) & 7, from_rank = (move >> 9) & 7;
    int promotion = (move >> 12) & 7;
    chess::Square from = chess::make_square(from_file, from_rank);
    chess::Square to = chess::make_square(to_file, to_rank);
    std::optional<chess::Piece> mover = position.piece_at(from);
    // The piece has to be checked, since a rook or queen on e1 may really move to h1.
    if (mover && mover->type == chess::PieceType::King) {
        // Books write castling as the king taking its own rook.
        int home_rank = mover->color == chess::Color::White ? 0 : 7;
        // UCI names the king's own target square, so e1h1 becomes e1g1 and e1a1 becomes e1c1,
        // likewise on rank 8 for Black. No ordinary king move reaches that far, so none is
        // mistaken for castling.
        if (from == chess::make_square(4, home_rank) && to_rank == home_rank) {
            if (to_file == 7)
                to = chess::make_square(6, home_rank);
            else if (to_file == 0)
                to = chess::make_square(2, home_rank);
        }
    }
    std::string uci = chess::square_name(from) + chess::square_name(to);
    // 1 to 4 select n, b, r and q, so 4 turns e7e8 into e7e8q. Zero means no promotion, and other
    // values add no letter.
    if (promotion >= 1 && promotion <= 4)
        uci += "nbrq"[promotion - 1];
    return uci;
}

std::vector<BookMove> get_book_moves(
    const std::filesystem::path& path, std::uint64_t key, const chess::Position& position)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    // A file that cannot be opened or measured, or is shorter than one record, counts as a book
    // without moves.
    if (!file || size < static_cast<std::streamoff>(polyglot_entry_size))
        return {};
    auto read_record = [&](std::uint64_t index) -> std::optional<PolyglotEntry> {
        std::array<unsigned char, polyglot_entry_size> bytes;
        // Bisection jumps about the file, so each read seeks first. Just the records the search
        // asks for are loaded, not the whole book.
        file.seekg(static_cast<std::streamoff>(index * polyglot_entry_size));
        file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
        if (!file)
            return std::nullopt;
        return read_entry(bytes.data());
    };
    // The division drops an incomplete record at the end: 40 bytes count as two records.
    return search_book(
        static_cast<std::uint64_t>(size) / polyglot_entry_size, key, position, read_record);
}

std::vector<BookMove> get_book_moves(
    std::string_view book, std::uint64_t key, const chess::Position& position)
{
    // Needs no bounds check, because search_book asks only for indices below the count passed to
    // it.
    auto read_record = [&](std::uint64_t index) -> std::optional<PolyglotEntry> {
        return read_entry(bytes_of(book) + index * polyglot_entry_size);
    };
    return search_book(book.size() / polyglot_entry_size, key, position, read_record);
}

std::vector<BookMove> book_moves_for(
    const std::filesystem::path& path, const chess::Position& position)
{
    // Deriving the key here keeps it in agreement with the position. The overloads that take both
    // search by the key and use the position just for decoding castling.
    return get_book_moves(path, chess::polyglot_key(position), position);
}

Result<std::string> encipher_repertoire(std::string_view book, std::string_view nonce)
{
    if (nonce.size() != nonce_size)
        return fail(fmt::format("the nonce must be {} bytes", nonce_size));
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string out(repertoire_magic);
    out += nonce;
    std::size_t start = out.size();
    // The string gets its full size before the pointer below is taken, since growing it later
    // could move the buffer.
    out.resize(start + book.size() + tag_size);
    auto* cipher_text = reinterpret_cast<unsigned char*>(out.data() + start);
    int written = 0, final_written = 0;
    // The chain stops at the first failure, beginning with a context that could not be allocated.
    // The tag exists only after the final step, so it is fetched last and written right behind the
    // cipher text.
    if (!context
        || EVP_EncryptInit_ex(
               context.get(), EVP_aes_256_gcm(), nullptr, repertoire_key.data(), bytes_of(nonce))
            != 1
        || EVP_EncryptUpdate(
               context.get(), cipher_text, &written, bytes_of(book), static_cast<int>(book.size()))
            != 1
        || EVP_EncryptFinal_ex(context.get(), cipher_text + written, &final_written) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size),
               cipher_text + book.size())
            != 1)
        return fail("the repertoire could not be enciphered");
    return out;
}

Result<std::string> decipher_repertoire(std::string_view file_bytes)
{
    // The shortest valid file is 4 + 12 + 16 = 32 bytes, holding an empty book. This check also
    // keeps the slicing below within range and the subtraction of tag_size from wrapping.
    if (file_bytes.size() < repertoire_magic.size() + nonce_size + tag_size
        || !file_bytes.starts_with(repertoire_magic))
        return fail("not a repertoire file");
    std::string_view nonce = file_bytes.substr(repertoire_magic.size(), nonce_size);
    std::string_view body = file_bytes.substr(repertoire_magic.size() + nonce_size);
    std::string_view cipher_text = body.substr(0, body.size() - tag_size);
    // Copied because OpenSSL's control call takes a pointer to non-const data.
    std::string tag(body.substr(cipher_text.size()));
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string book(cipher_text.size(), '\0');
    auto* plain = reinterpret_cast<unsigned char*>(book.data());
    int written = 0, final_written = 0;
    // The expected tag has to be set before the final step, which compares it.
    if (!context
        || EVP_DecryptInit_ex(
               context.get(), EVP_aes_256_gcm(), nullptr, repertoire_key.data(), bytes_of(nonce))
            != 1
        || EVP_DecryptUpdate(context.get(), plain, &written, bytes_of(cipher_text),
               static_cast<int>(cipher_text.size()))
            != 1
        || EVP_CIPHER_CTX_ctrl(
               context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_size), tag.data())
            != 1)
        return fail("the repertoire could not be deciphered");
    // The plain text is already in the buffer but is not yet verified, so it is returned only once
    // the tag matches. A changed nonce, cipher text or tag, or a different key, ends up here.
    if (EVP_DecryptFinal_ex(context.get(), plain + written, &final_written) != 1)
        return fail("the repertoire is damaged: its tag does not match");
    return book;
}

void refresh_trainer_moves(std::optional<std::string>& book_path, std::vector<BookMove>& moves,
    const chess::Position& position, const std::filesystem::path& repertoire_path,
    std::ostream& trace, std::string_view side_choice)
{
    trace << "update_trainer_book_moves CALLED\n";
    trace << "TRAINER PATH = " << (book_path ? *book_path : std::string("none")) << '\n';
    // Without a book file the moves come from the repertoire. If that cannot be read or
    // deciphered, the function returns early and leaves the moves as they were.
    if (!book_path) {
        trace << "No BIN Book, loading Encrypted DB...\n";
        auto file = base::read_whole_file(repertoire_path);
        if (!file)
            return;
        auto book = decipher_repertoire(*file);
        if (!book) {
            trace << "repertoire: " << book.error().message << '\n';
            return;
        }
        // The explicit view selects the in-memory overload; a plain std::string would convert
        // equally well to a path and make the call ambiguous.
        moves = get_book_moves(std::string_view(*book), chess::polyglot_key(position), position);
        trace << "Trainer moves loaded = " << moves.size() << '\n';
        return;
    }
    std::error_code error;
    std::filesystem::path path(*book_path);
    // The error_code form does not throw, and a path whose status cannot be read is treated like a
    // missing file.
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        trace << "Book file not found, resetting path.\n";
        // Dropping the path makes the next call take the repertoire branch; this call ends with no
        // moves.
        book_path.reset();
        moves.clear();
        return;
    }
    trace << "USING BIN BOOK: " << *book_path << '\n'
          << "AUTO MOVE TRIGGERED\n"
          << "SIDE = " << side_choice << '\n'
          << "load_moves_from_bin_book CALLED\n"
          << "LOAD BIN BOOK CALLED\n"
          << "BOOK PATH = " << *book_path << '\n'
          << "BOOK FILE EXISTS = true\n"
          << "GET_BOOK_MOVES CALLED\n"
          << "BOOK PATH = " << *book_path << '\n';
    moves.clear();
    trace_position(position, trace);
    moves = book_moves_for(path, position);
    for (const BookMove& move : moves)
        trace << "DECODED MOVE = " << move.uci << '\n';
    trace << "Polyglot moves found: " << moves.size() << '\n';
    trace << "Trainer moves loaded = " << moves.size() << '\n';
}

}
