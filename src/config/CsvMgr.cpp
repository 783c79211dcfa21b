// CSV parser, cache by path, line splitter and writer of the configuration tables.
#include "config/CsvMgr.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "base/FileReplace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace bingo {

namespace fs = std::filesystem;

namespace {

// The first two texts are prefixes, followed by the path or the reason; kEmptyText is a suffix
// placed after the table's name.
constexpr std::string_view kMissingFile = "找不到配置文件：";
constexpr std::string_view kReadError = "53行 CsvMgr脚本  error:";
constexpr std::string_view kEmptyText = "编码格式有问题";

// One shared table stands for each failed read, so callers get a table with no rows and need no
// null test. It is const and created on first use.
const CsvTablePtr& EmptyTable() {
    static const CsvTablePtr empty = std::make_shared<const CsvTable>();
    return empty;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one; then *bad is the length of its
// longest valid start (at least 1), which reads as one U+FFFD. Overlong forms, surrogates and values past
// U+10FFFF are invalid.
std::size_t Utf8SequenceAt(const unsigned char* s, std::size_t n, std::size_t i, std::size_t* bad) {
    const unsigned char c = s[i];
    std::size_t length;
    // These bounds apply to the second byte only; later bytes take the full 80 to BF. Lead bytes
    // C0, C1 and F5 upwards match no branch below and count as one bad byte each.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong form, so the second byte after E0 starts at A0.
        if (c == 0xE0) low = 0xA0;
        // ED A0 80 would encode U+D800, the first surrogate, so the second byte after ED stops at
        // 9F.
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would spell a value that fits in three bytes.
        if (c == 0xF0) low = 0x90;
        // F4 90 80 80 would be U+110000, one past the last code point.
        if (c == 0xF4) high = 0x8F;
    } else {
        *bad = 1;
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // The bound i + k < n comes first, so a sequence cut off by the end of the text is not
        // read past it. For a text ending in E2 82, k = 1 fits and k = 2 does not, which makes the
        // bad length 2.
        const bool fits = i + k < n && s[i + k] >= (k == 1 ? low : 0x80) && s[i + k] <= (k == 1 ? high : 0xBF);
        if (!fits) {
            *bad = k;
            return 0;
        }
    }
    return length;
}

// Offset of the first invalid UTF-8 sequence, or npos.
std::size_t FindInvalidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Skips plain ASCII eight bytes at a time: a byte outside ASCII has its top bit set, and
        // the mask tests all eight top bits at once. memcpy allows an unaligned start, and the
        // test does not depend on byte order.
        while (i + 8 <= n) {
            std::uint64_t block;
            std::memcpy(&block, s + i, 8);
            if ((block & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        // The block loop can stop exactly at the end of the text, where s[i] would be out of
        // range.
        if (i >= n) break;
        // Steps singly through the ASCII bytes ahead of a non-ASCII one in the same block, and
        // through a tail of fewer than eight bytes.
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t length = Utf8SequenceAt(s, n, i, &bad);
        if (length == 0) return i;
        i += length;
    }
    return std::string_view::npos;
}

// The text decoded as the system always did: every invalid sequence (its longest valid start, or one byte)
// becomes U+FFFD, the rest is kept. One warning names the file and the line of the first one. firstBad is
// the offset FindInvalidUtf8 gave.
std::string RepairUtf8(std::string_view text, std::size_t firstBad, const std::string& logName) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::string out;
    // A bad single byte grows to three, so the result can be longer than the input. The extra 16
    // bytes are room for a few replacements, not a limit.
    out.reserve(n + 16);
    // Everything before firstBad is already known to be valid and is copied without another check.
    out.append(text.substr(0, firstBad));
    std::size_t replaced = 0;
    for (std::size_t i = firstBad; i < n;) {
        if (s[i] < 0x80) {
            out += static_cast<char>(s[i++]);
            continue;
        }
        std::size_t bad = 0;
        const std::size_t length = Utf8SequenceAt(s, n, i, &bad);
        if (length != 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // These three bytes are U+FFFD in UTF-8.
            out += "\xEF\xBF\xBD";
            ++replaced;
            // The bad length is at least 1, so the loop moves on even at an unusable byte. Only
            // the valid start is skipped, and the byte that broke the sequence is examined afresh.
            i += bad;
        }
    }
    std::size_t line = 1;
    // Counts CR LF pairs before the first bad byte, empty lines included, while a bare LF is not
    // counted. This is the same line ending the parser uses.
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos && at < firstBad; at = text.find("\r\n", at + 2)) {
        ++line;
    }
    engine::Log::Warning("CsvMgr: " + logName + " line " + std::to_string(line) + " is not valid UTF-8; " +
                         std::to_string(replaced) + " invalid sequence(s) read as U+FFFD");
    return out;
}

// Next non-empty line ending at CR LF (or the end of the text); false at the end.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    // Moves pos past the line it returns, so repeated calls walk the text. For "\r\nA,B\r\n" the
    // first pass finds an empty line and goes on, and the second returns "A,B" with pos at the
    // end.
    const std::size_t n = text.size();
    while (pos < n) {
        std::size_t search = pos;
        std::size_t end = n;
        while (search < n) {
            const void* cr = std::memchr(text.data() + search, '\r', n - search);
            if (cr == nullptr) break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
            if (at + 1 < n && text[at + 1] == '\n') {
                end = at;
                break;
            }
            // A CR without an LF after it belongs to the line, so the search resumes just behind
            // it.
            search = at + 1;
        }
        line = text.substr(pos, end - pos);
        // Steps over the two bytes of the CR LF; when none was found the line ran to the end and
        // there is nothing to step over.
        pos = end == n ? n : end + 2;
        if (!line.empty()) return true;
    }
    return false;
}

// Cuts at every ',' into views, keeping empty pieces; stops once limit pieces are taken.
void SplitCells(std::string_view line, std::vector<std::string_view>& cells, std::size_t limit) {
    // The vector is cleared but keeps its memory. The pieces are views into line and are valid
    // only as long as its text.
    cells.clear();
    std::size_t start = 0;
    while (cells.size() < limit) {
        // After a trailing comma start equals the size and zero bytes are searched, so "a," gives
        // "a" and an empty piece.
        const void* comma = std::memchr(line.data() + start, ',', line.size() - start);
        if (comma == nullptr) {
            cells.push_back(line.substr(start));
            return;
        }
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(comma) - line.data());
        cells.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

// Missing and Failed are kept apart because ParseFile answers them differently: null for the
// first, the empty table for the second.
enum class ReadResult { Ok, Missing, Failed };

// A plain buffer with its length, in the form Parse can take over as the table's storage without
// another copy.
struct FileBytes {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

ReadResult ReadTableFile(const std::string& path, FileBytes& file, std::string& reason) {
    std::error_code ec;
    // A directory or other non-regular file counts as missing too. With the error code passed in,
    // a failed lookup also ends here and does not throw.
    if (!fs::is_regular_file(path, ec)) return ReadResult::Missing;
    // The handle closes itself on each return path below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!handle) {
        reason = "cannot open " + path + ": " + std::strerror(errno);
        return ReadResult::Failed;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        reason = "cannot read " + path + ": " + ec.message();
        return ReadResult::Failed;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > CsvMgr::kMaxFileBytes) {
        reason = path + " is too large (" + std::to_string(size) + " bytes)";
        return ReadResult::Failed;
    }
    file.size = static_cast<std::size_t>(size);
    file.bytes.reset(new char[file.size + 1]);
    // A short read is a failure, so half a table is not parsed. An empty file skips the read and
    // is reported later by Parse as having no lines.
    if (file.size > 0 && std::fread(file.bytes.get(), 1, file.size, handle.get()) != file.size) {
        reason = "cannot read " + path;
        return ReadResult::Failed;
    }
    const std::size_t bad = FindInvalidUtf8(std::string_view(file.bytes.get(), file.size));
    if (bad != std::string_view::npos) {
        std::string repaired = RepairUtf8(std::string_view(file.bytes.get(), file.size), bad, path);
        file.size = repaired.size();
        // The repaired text can be longer than the file, so it needs a new buffer and cannot go
        // back into the old one.
        file.bytes.reset(new char[file.size + 1]);
        std::memcpy(file.bytes.get(), repaired.data(), file.size);
    }
    return ReadResult::Ok;
}

// Parses txt; cells are written to out, which may be txt's own buffer (unescaping and dropping separators
// only ever shorten the text, so writing never overtakes reading). out must hold txt.size() bytes and is
// then owned by the table.
CsvTablePtr Parse(const std::string& filepath, std::string_view txt, std::unique_ptr<char[]> out);

// Parses the file at path; a missing file returns null (nothing to cache).
CsvTablePtr ParseFile(const std::string& path, const std::string& logName) {
    FileBytes file;
    std::string reason;
    // Logs the reason here, so the callers only have to choose what to return. Null tells
    // ReadLocalCsv not to cache; the empty table of a failed read is not null and does get cached.
    switch (ReadTableFile(path, file, reason)) {
        case ReadResult::Missing:
            engine::Log::Error(std::string(kMissingFile) + path);
            return nullptr;
        case ReadResult::Failed:
            engine::Log::Error(std::string(kReadError) + reason);
            return EmptyTable();
        case ReadResult::Ok:
            break;
    }
    const std::string_view text(file.bytes.get(), file.size);
    // Moving the pointer leaves the bytes where they are, so text still points into the buffer
    // that Parse now owns and writes over.
    return Parse(logName, text, std::move(file.bytes));
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Logs and returns false, so each refusal in the writer is a single return statement.
bool WriteFailed(const std::string& filePath, const std::string& reason) {
    engine::Log::Error("CsvMgr: not written " + filePath + ": " + reason);
    return false;
}

// Whether the parser turns the escaped cell back into the same text.
bool CellReadsBack(std::string_view cell) {
    // A CR LF inside a cell would end the row when read back.
    if (cell.find("\r\n") != std::string_view::npos) return false;
    // A literal "###" would come back as a comma, since the parser cannot tell it from the escape.
    if (cell.find("###") != std::string_view::npos) return false;
    // "#" just before a ',' would merge with the escape: "a#,b" is written "a####b" and reads "a,#b".
    return cell.find("#,") == std::string_view::npos;
}

// Writes a comma as "###", the form Parse turns back: "a,b" becomes "a###b". Only cells that
// passed CellReadsBack should come here.
void AppendEscaped(std::string& out, std::string_view cell) {
    for (char c : cell) {
        if (c == ',') {
            out += "###";
        } else {
            out += c;
        }
    }
}

}  // namespace

CsvTablePtr CsvMgr::ReadLocalCsv(const std::string& filepath) {
    auto& cache = AllCsvDic;
    // The key is the path exactly as the caller wrote it, so RemoveCached needs the same spelling.
    if (const auto it = cache.find(filepath); it != cache.end()) return it->second;

    // One leading slash is dropped for the check only; the full path and the cache key below still
    // use filepath as given.
    const std::string_view relative =
        !filepath.empty() && filepath.front() == '/' ? std::string_view(filepath).substr(1) : filepath;
    // An empty reason means the path is accepted. The check comes before the path is joined to the
    // data directory, and a refusal is not cached.
    if (const std::string reason = engine::SafePath::Check(relative); !reason.empty()) {
        engine::Log::Error("CsvMgr: refused table path \"" + filepath + "\": " + reason);
        return EmptyTable();
    }
    std::string full = engine::Application::persistentDataPath() + filepath;
    // Only the ending letters are compared: "cfg/a.csv" stays as it is and "cfg/a" becomes
    // "cfg/a.csv".
    if (!EndsWith(filepath, "csv")) full += ".csv";

    CsvTablePtr table = ParseFile(full, filepath);
    // A missing file is not remembered, so a later call finds it once it has been written. A file
    // that was there but could not be used is cached as the empty table until RemoveCached.
    if (!table) return EmptyTable();
    cache.emplace(filepath, table);
    return table;
}

// Takes the path as it stands and leaves the cache alone, so each call reads the file again.
CsvTablePtr CsvMgr::ReadCsv_WithPath(const std::string& filepath) {
    CsvTablePtr table = ParseFile(filepath, filepath);
    return table ? table : EmptyTable();
}

CsvTablePtr CsvMgr::GetData(const std::string& filepath, std::string_view txt) {
    // The same limit as for files, applied before a buffer of that size is allocated.
    if (txt.size() > kMaxFileBytes) {
        engine::Log::Error(std::string(kReadError) + filepath + " is too large (" + std::to_string(txt.size()) + " bytes)");
        return EmptyTable();
    }
    if (const std::size_t bad = FindInvalidUtf8(txt); bad != std::string_view::npos) {
        const std::string repaired = RepairUtf8(txt, bad, filepath);
        // The cells are copied into the new buffer and the column names into strings, so the table
        // does not refer to repaired, which ends with this scope. The same holds for the caller's
        // txt below.
        return Parse(filepath, repaired, std::unique_ptr<char[]>(new char[repaired.size() + 1]));
    }
    return Parse(filepath, txt, std::unique_ptr<char[]>(new char[txt.size() + 1]));
}

namespace {

CsvTablePtr Parse(const std::string& filepath, std::string_view txt, std::unique_ptr<char[]> out) {
    std::size_t pos = 0;
    std::string_view line;
    // True when the text is empty or has nothing but empty lines; the first non-empty line is
    // otherwise the header.
    if (!NextLine(txt, pos, line)) {
        engine::Log::Error(filepath + std::string(kEmptyText));
        return EmptyTable();
    }
    std::vector<std::string_view> names;
    SplitCells(line, names, static_cast<std::size_t>(-1));
    // The names are copied into strings before a cell is written. They are views into txt, and
    // when txt shares its buffer with out the loop below overwrites them.
    auto storage = std::make_shared<CsvTableStorage>(CsvHeader(std::vector<std::string>(names.begin(), names.end())));
    // Columns are looked up by name, so a table with a repeated name is given up as a whole.
    if (storage->header.HasRepeatedName()) return EmptyTable();

    const std::size_t columns = storage->header.size();
    const char* const data = txt.data();
    const std::size_t n = txt.size();
    // The raw pointer stays valid after the move, because the storage takes over the same block.
    char* const base = out.get();
    storage->text = std::move(out);
    std::size_t used = 0;
    // Holds the end offset of each kept cell, so a cell starts where the one before it ended. That
    // works only because the cells lie in the block without gaps.
    std::vector<std::uint32_t>& ends = storage->cellEnds;
    std::vector<std::size_t> firstCells;

    // One pass: each row's cells are copied (and unescaped) straight into the block; a short row is rolled
    // back. A line ends only at CR LF.
    while (pos < n) {
        if (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n') {  // empty line
            pos += 2;
            continue;
        }
        // A row whose first cell is empty is dropped, but it is still scanned to its end so that
        // pos lands on the next line.
        const bool skipped = data[pos] == ',';
        // Marks to return to when the row turns out too short.
        const std::size_t rowUsed = used;
        const std::size_t rowCells = ends.size();
        std::size_t taken = 0;
        bool lineEnded = false;
        while (!lineEnded) {
            const std::size_t start = pos;
            // Remembers whether the cell has a '#' at all; cells without one need no unescaping
            // and are copied in one piece.
            bool hash = false;
            while (pos < n) {
                const char c = data[pos];
                if (c == ',') break;
                // Only CR followed by LF ends the line; a lone CR or LF remains part of the cell.
                if (c == '\r' && pos + 1 < n && data[pos + 1] == '\n') break;
                hash |= c == '#';
                ++pos;
            }
            const std::size_t end = pos;
            // The text may end without CR LF. For "1,2," at the very end, one more pass runs with
            // start equal to n and adds the empty third cell.
            if (pos >= n) {
                lineEnded = true;
            } else if (data[pos] == ',') {
                ++pos;
            } else {
                pos += 2;
                lineEnded = true;
            }
            // Under three columns "1,2,3,4" keeps 1, 2 and 3. The scan above has already moved
            // pos, so the jump back to the loop test still makes progress.
            if (skipped || taken == columns) continue;  // the rest of this line is not kept
            if (!hash) {
                // memmove and not memcpy, because source and target can overlap when both lie in
                // the same buffer.
                std::memmove(base + used, data + start, end - start);
                used += end - start;
            } else {
                for (std::size_t i = start; i < end;) {
                    // The bound keeps the test inside the cell. "a###b" becomes "a,b", "##" stays
                    // as it is, and "####" becomes a comma followed by one '#'.
                    if (data[i] == '#' && i + 2 < end && data[i + 1] == '#' && data[i + 2] == '#') {
                        base[used++] = ',';
                        i += 3;
                    } else {
                        base[used++] = data[i++];
                    }
                }
            }
            ends.push_back(static_cast<std::uint32_t>(used));
            ++taken;
        }
        if (skipped) continue;
        // Taking back both the bytes and the end offsets removes the short row without a trace, so
        // the next row's first cell again begins where the last kept cell ended.
        if (taken < columns) {
            used = rowUsed;
            ends.resize(rowCells);
            continue;
        }
        firstCells.push_back(rowCells);
    }
    auto table = std::make_shared<CsvTable>();
    table->reserve(firstCells.size());
    // All rows are built on this one storage, now const, and differ only in the index of their
    // first cell.
    std::shared_ptr<const CsvTableStorage> shared = std::move(storage);
    for (const std::size_t first : firstCells) table->emplace_back(shared, first);
    return table;
}

}  // namespace

std::vector<std::string> CsvMgr::GetRow(const std::string& line, int cnt) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(line.substr(start));
            break;
        }
        pieces.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    // A negative count does not match, so it sends each line through the quote handling.
    if (cnt >= 0 && pieces.size() == static_cast<std::size_t>(cnt)) return pieces;

    auto quotes = [](const std::string& piece) {
        return static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '"'));
    };
    std::vector<std::string> cells;
    bool quotedSeen = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const std::size_t count = quotes(piece);
        // An odd number of quotes means the cell is still open. It must begin with a quote, unless
        // an earlier cell of the line was already joined. The count is tested first, which keeps
        // front() away from an empty piece.
        if (count > 0 && (piece.front() == '"' || quotedSeen) && count % 2 == 1) {
            quotedSeen = true;
            std::size_t running = count;
            std::size_t close = pieces.size();
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                running += quotes(pieces[j]);
                // The cell closes at the first piece that ends in a quote and brings the total to
                // an even number.
                if (running % 2 == 0 && !pieces[j].empty() && pieces[j].back() == '"') {
                    close = j;
                    break;
                }
            }
            if (close == pieces.size()) break;  // never closed: the rest of the line is dropped
            // The commas lost in the split are put back, and the quotes stay in the cell.
            std::string cell = pieces[i];
            for (std::size_t j = i + 1; j <= close; ++j) {
                cell += ',';
                cell += pieces[j];
            }
            cells.push_back(std::move(cell));
            // The loop's own increment then goes on behind the joined pieces.
            i = close;
            continue;
        }
        cells.push_back(piece);
    }
    return cells;
}

// Builds the whole text in memory and checks each cell before the file is touched, so a refusal
// leaves an existing file as it was. What it accepts is meant to read back the same through Parse.
bool CsvMgr::CreateCsvWithFilePath(const std::vector<CsvRecord>& dataArr, const std::string& filePath) {
    // No rows means no header either: the call succeeds and writes nothing, and an existing file
    // stays.
    if (dataArr.empty()) return true;
    // The first record sets the columns and their order for the whole file.
    const CsvRecord& first = dataArr.front();
    if (first.empty()) return WriteFailed(filePath, "the first row has no columns");
    std::vector<std::string> names;
    for (const auto& [name, cell] : first) {
        (void)cell;
        // The parser unescapes cells but not column names, so a comma in a name cannot be written
        // as "###".
        if (name.find(',') != std::string::npos || name.find("\r\n") != std::string::npos) {
            return WriteFailed(filePath, "column name \"" + name + "\" cannot be written");
        }
        names.push_back(name);
    }
    const CsvHeader header(names);
    if (header.HasRepeatedName()) return WriteFailed(filePath, "a column name is repeated");
    // A header that begins with an empty name would still read; a header line that is itself empty would not.
    if (names.size() == 1 && names.front().empty()) return WriteFailed(filePath, "the only column has no name");

    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ',';
        text += names[i];
    }
    text += "\r\n";

    // Points at the row's cells in header order, so a record may list its columns in another order
    // than the first one. The vector is reused and cleared for each row.
    std::vector<const std::string*> ordered(names.size());
    for (std::size_t r = 0; r < dataArr.size(); ++r) {
        const CsvRecord& row = dataArr[r];
        const std::string where = "row " + std::to_string(r + 1);
        if (row.size() != names.size()) return WriteFailed(filePath, where + " does not have the header's columns");
        std::fill(ordered.begin(), ordered.end(), nullptr);
        for (const auto& [name, cell] : row) {
            const int index = header.IndexOf(name);
            // Equal size, no unknown name and no name twice together prove that the row has
            // exactly the header's columns, so each pointer is set after the loop.
            if (index < 0 || ordered[static_cast<std::size_t>(index)] != nullptr) {
                return WriteFailed(filePath, where + " does not have the header's columns");
            }
            ordered[static_cast<std::size_t>(index)] = &cell;
        }
        // Such a line would begin with a comma, or be empty when there is one column, and the
        // parser skips both.
        if (ordered.front()->empty()) return WriteFailed(filePath, where + " has an empty first cell");
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            if (!CellReadsBack(*ordered[j])) {
                return WriteFailed(filePath, where + ", column \"" + names[j] + "\" cannot be written");
            }
            if (j > 0) text += ',';
            AppendEscaped(text, *ordered[j]);
        }
        text += "\r\n";
    }
    // The reader refuses a file that is not UTF-8; such text is refused here, before the old file is touched.
    if (const std::size_t bad = FindInvalidUtf8(text); bad != std::string::npos) {
        const std::size_t line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
        return WriteFailed(filePath, line == 0 ? std::string("the header is not UTF-8")
                                               : "row " + std::to_string(line) + " is not UTF-8");
    }
    try {
        // The exception of a failed replacement ends here and becomes a logged message and false.
        ReplaceFileContent(fs::path(filePath), text);
    } catch (const std::exception& e) {
        return WriteFailed(filePath, e.what());
    }
    return true;
}

// Turns each row into name and cell pairs, copying the text, and leaves all checks to the other
// overload. A table without rows therefore returns true and writes nothing.
bool CsvMgr::CreateCsvWithFilePath(const CsvTable& table, const std::string& filePath) {
    std::vector<CsvRecord> records;
    records.reserve(table.size());
    for (const CsvRow& row : table) {
        CsvRecord record;
        const auto& names = row.header().names();
        for (std::size_t j = 0; j < names.size(); ++j) record.emplace_back(names[j], std::string(row.Cell(j)));
        records.push_back(std::move(record));
    }
    return CreateCsvWithFilePath(records, filePath);
}

// True when an entry was there. Tables already handed out live on through their shared pointers,
// and the next ReadLocalCsv with this path reads the file again.
bool CsvMgr::RemoveCached(const std::string& filepath) { return AllCsvDic.erase(filepath) > 0; }

}  // namespace bingo
