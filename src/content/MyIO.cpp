// Zip unpacking and building on libzip, and folder copies.
#include "content/MyIO.h"

#include "engine/core/Log.h"
#include "engine/platform/SafePath.h"
#include "base/FileReplace.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace bingo {
namespace {

#ifndef BINGO_MAX_UNPACKED_ENTRY_BYTES
// The limit for one unpacked file, not for the whole archive: 1073741824 bytes unless the build
// defines another value. An entry of exactly this size is still accepted.
#define BINGO_MAX_UNPACKED_ENTRY_BYTES (1ull << 30)
#endif
constexpr zip_uint64_t kMaxUnpackedEntryBytes = BINGO_MAX_UNPACKED_ENTRY_BYTES;

using ArchivePtr = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// What the checking pass of Decompression hands to its writing pass. The index reopens the entry
// in the same archive, and a folder's name is stored without its trailing "/".
struct Entry {
    zip_uint64_t index;
    std::string name;  // "/" form
    bool folder;
    zip_uint64_t size;  // unpacked size the archive declares
};

// A name in its one normal form: "/" separators, no "." parts, no repeated "/".
std::string NormalName(const std::string& name) {
    // Works on the text alone and never looks at the disk: "a/./b//c.txt" gives "a/b/c.txt".
    // Decompression passes both the keep list and the entry names through here, so two spellings
    // of one path compare equal.
    std::string out = fs::path(name).lexically_normal().generic_string();
    while (out.rfind("./", 0) == 0) out.erase(0, 2);
    if (out == ".") out.clear();
    return out;
}

// The result is always false, so a caller can log, fill the optional error text and leave in one
// return statement. The text is logged before it is moved into error.
bool Fail(std::string* error, std::string text) {
    engine::Log::Error(text);
    if (error != nullptr) *error = std::move(text);
    return false;
}

// Symbolic links are recorded in the Unix mode bits of the external attributes.
bool IsSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    // The upper 16 bits hold the Unix mode, and S_IFMT leaves only its file type: octal 120777
    // becomes 120000, a link. The bits have this meaning only when the entry was recorded on a
    // Unix system.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// A folder that resolves (through links already on disk) to somewhere outside the root is refused too.
bool StaysUnder(const fs::path& canonicalRoot, const fs::path& folder) {
    // Compares whole path parts rather than characters, so "/data/app2" does not count as lying
    // under "/data/app". The root itself passes, and a path that cannot be resolved is refused.
    // The root must already be canonical, or equal folders could differ in spelling.
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto r = canonicalRoot.begin();
    auto f = real.begin();
    for (; r != canonicalRoot.end(); ++r, ++f) {
        if (f == real.end() || *r != *f) return false;
    }
    return true;
}

// The entry's data streamed into its file through the one atomic file replace.
bool WriteEntry(zip_t* za, const Entry& entry, const fs::path& path, std::string* error) {
    zip_file_t* zf = zip_fopen_index(za, entry.index, 0);
    if (zf == nullptr) return Fail(error, "zip: cannot read entry " + entry.name + ": " + zip_strerror(za));
    // Closes the entry on every way out, including an exception thrown while its data is being
    // copied.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> open(zf, &zip_fclose);
    try {
        // The data may not stop where the archive says it does: never write more than it declared.
        zip_uint64_t left = entry.size;
        ReplaceFileContent(path, [&](char* buffer, std::size_t capacity) -> std::size_t {
            const zip_int64_t n = zip_fread(zf, buffer, capacity);
            if (n < 0) throw std::runtime_error("cannot read entry " + entry.name + ": " + zip_file_strerror(zf));
            // Tested before the subtraction, because left is unsigned and would wrap. With 100
            // bytes declared, a read of 64 leaves 36 and a following read of 40 throws, which
            // abandons the replacement.
            if (static_cast<zip_uint64_t>(n) > left) {
                throw std::runtime_error("entry " + entry.name + " holds more than its declared size");
            }
            left -= static_cast<zip_uint64_t>(n);
            return static_cast<std::size_t>(n);
        });
    } catch (const fs::filesystem_error& e) {
        // filesystem_error derives from std::exception, so its handler has to come first. It names
        // the path and the system's message, while the read errors thrown above reach the general
        // handler below.
        return Fail(error, "zip: cannot write " + path.string() + ": " + e.code().message());
    } catch (const std::exception& e) {
        return Fail(error, std::string("zip: ") + e.what());
    }
    return true;
}

// Looks at the last extension only: "a.png.meta" matches and "a.meta.png" does not.
bool EndsWithMeta(const fs::path& p) { return p.extension() == ".meta"; }

// Returns either the subfolders or everything else in the folder, one level deep. Directory
// listings have no fixed order, so the result is sorted to make archives and copies come out in
// the same order each time. A folder that cannot be opened gives an empty list, not an error.
std::vector<fs::path> SortedChildren(const fs::path& folder, bool folders) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.is_directory(ec) == folders) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Lists a folder's files before going down into its subfolders, depth first. A subfolder with the
// .meta extension is not listed itself, but its contents are still visited.
void CollectFolder(const fs::path& folder, std::vector<fs::path>& out) {
    for (const auto& f : SortedChildren(folder, false)) {
        if (!EndsWithMeta(f)) out.push_back(f);
    }
    for (const auto& d : SortedChildren(folder, true)) {
        if (!EndsWithMeta(d)) out.push_back(d);
        CollectFolder(d, out);
    }
}

// Sources may mix files and folders, and a path that is neither is passed over silently. Folders
// are listed as well, although they get no entry in the archive: because of that an empty source
// folder still gives a non-empty list, and Compression writes an empty archive for it.
std::vector<fs::path> Collect(const std::vector<std::string>& sources) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& s : sources) {
        const fs::path p(s);
        if (fs::is_directory(p, ec)) {
            out.push_back(p);
            CollectFolder(p, out);
        } else if (fs::is_regular_file(p, ec) && !EndsWithMeta(p)) {
            out.push_back(p);
        }
    }
    return out;
}

// "/data/out//" becomes "/data/out", while a lone "/" is kept.
std::string TrimRoot(std::string root) {
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    return root;
}

bool WriteArchive(const std::string& archive, int level, const std::string& root, const std::vector<fs::path>& paths,
                  const std::string& removeText) {
    int err = 0;
    // Truncating makes libzip ignore what an existing archive holds. The new archive is written
    // only by zip_close, which is also when the added files are read, so they must stay in place
    // until then.
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (za == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        engine::Log::Error("zip: cannot create " + archive + ": " + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    std::error_code ec;
    int added = 0;
    for (const auto& p : paths) {
        if (!fs::is_regular_file(p, ec)) continue;  // folders get no entries
        std::string name = p.string();
        // The root is cut as a text prefix: with root "/data/out" the file "/data/out/ui/a.ab" is
        // stored as "ui/a.ab". A path outside the root keeps its folders and loses only the
        // leading separator.
        if (name.rfind(root, 0) == 0) name.erase(0, root.size());
        if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(0, 1);
        // Happens when the root is the file itself, as when Compression is given a single file;
        // the entry then takes the file's own name.
        if (name.empty()) name = p.filename().string();
        if (!removeText.empty()) {
            // The search starts again from the front after each cut, so a match formed by joining
            // the two remaining pieces goes too. With removeText "/android" the name
            // "res/android/ui.ab" becomes "res/ui.ab".
            for (auto at = name.find(removeText); at != std::string::npos; at = name.find(removeText)) {
                name.erase(at, removeText.size());
            }
            if (!name.empty() && name.front() == '/') name.erase(0, 1);
        }
        zip_source_t* src = zip_source_file(za, p.string().c_str(), 0, -1);
        if (src == nullptr) continue;  // unreadable files are skipped
        // On success the archive takes ownership of src, so it is freed here only when adding
        // fails. The overwrite flag lets a later file with the same entry name replace the earlier
        // one.
        const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            continue;
        }
        ++added;
        if (level == 0) {
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        } else {
            // Level 0 stores the data as it is, and other values are forced into 1 to 9: 12
            // becomes 9 and -1 becomes 1.
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(std::clamp(level, 1, 9)));
        }
    }
    if (added == 0) {
        // libzip writes no file for an archive without entries; the bare end-of-directory record is one.
        zip_discard(za);
        try {
            // The record is 22 bytes: the 4-byte signature and 18 zero bytes, meaning no entries
            // and no comment. The explicit lengths keep the zero bytes in the strings.
            ReplaceFileContent(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        } catch (const std::exception& e) {
            engine::Log::Error("zip: cannot write " + archive + ": " + e.what());
            return false;
        }
        return true;
    }
    // A successful zip_close frees za. A failed one leaves it open, so the message is read first
    // and the handle is then discarded.
    if (zip_close(za) != 0) {
        engine::Log::Error("zip: cannot write " + archive + ": " + zip_strerror(za));
        zip_discard(za);
        return false;
    }
    return true;
}

}  // namespace

// Runs two passes over one open archive: the first turns the named entries into a list or refuses
// the whole archive, the second creates folders and writes files in archive order. A failure in
// the second pass returns at once, and files written before it stay on disk.
bool MyIO::Zip::Decompression(const std::string& source, const std::string& target,
                              const std::vector<std::string>& NotCoverFilesArr, std::string* error) {
    int err = 0;
    // Names are taken as stored (raw bytes): the archives of this system write UTF-8 names.
    ArchivePtr za(zip_open(source.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err), &zip_discard);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return Fail(error, "zip: cannot open " + source + ": " + why);
    }

    // Every name is checked before the first write, so that a hostile entry leaves nothing behind.
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        if (raw == nullptr) return Fail(error, "zip: unreadable entry name in " + source);
        std::string name = raw;
        if (name.empty()) continue;
        // Archives made on other systems may separate the parts with "\": the "/" form is the entry's name,
        // and the safe path rules apply to it.
        std::replace(name.begin(), name.end(), '\\', '/');
        if (IsSymlinkEntry(za.get(), index)) {
            return Fail(error, "zip: refused symbolic link entry " + name + " in " + source);
        }
        // Decided after the separators were replaced, so a stored name such as "ui\icons\" counts
        // as a folder too.
        const bool folder = name.back() == '/';
        std::string check = name;
        while (!check.empty() && check.back() == '/') check.pop_back();
        if (const std::string why = engine::SafePath::Check(check); !why.empty()) {
            return Fail(error, "zip: refused entry " + name + " in " + source + ": " + why);
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // The declared size must be known, because the size limit, the free-space test and the
        // byte count in WriteEntry all depend on it.
        if (zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            return Fail(error, "zip: no size for entry " + name + " in " + source);
        }
        if (!folder && st.size > kMaxUnpackedEntryBytes) {
            return Fail(error, "zip: refused entry " + name + " in " + source + ": it unpacks to " +
                                   std::to_string(st.size) + " bytes, more than " +
                                   std::to_string(kMaxUnpackedEntryBytes));
        }
        entries.push_back({index, folder ? check : name, folder, st.size});
    }

    std::error_code ec;
    fs::create_directories(target, ec);
    // Resolved once the folder exists, so links in target are already followed and the root has
    // the form StaysUnder compares against.
    const fs::path root = fs::weakly_canonical(fs::path(target), ec);
    if (ec || !fs::is_directory(root)) return Fail(error, "zip: cannot create the folder " + target);
    const fs::space_info space = fs::space(root, ec);
    for (const auto& entry : entries) {
        // Each entry is measured against the free space on its own. When the free space cannot be
        // read, ec stays set and the test is skipped.
        if (!ec && entry.size > space.available) {
            return Fail(error, "zip: refused entry " + entry.name + " in " + source + ": it unpacks to " +
                                   std::to_string(entry.size) + " bytes and the disk has " +
                                   std::to_string(space.available) + " free");
        }
    }
    std::vector<std::string> keep;
    for (const auto& name : NotCoverFilesArr) keep.push_back(NormalName(name));

    for (const auto& entry : entries) {
        engine::Log::Info("312行 zipname:" + entry.name);
        const auto joined = engine::SafePath::Join(root.string(), entry.name);
        if (!joined) return Fail(error, "zip: refused entry " + entry.name);
        const fs::path path(*joined);
        engine::Log::Info(path.string());
        // An archive need not hold entries for its folders, so a file's parent folder is created
        // on demand.
        const fs::path folder = entry.folder ? path : path.parent_path();
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec) return Fail(error, "zip: cannot create the folder " + folder.string() + ": " + ec.message());
            engine::Log::Info("创建目录：" + folder.string());
        }
        // The name rules judge text only, while this follows links on the disk. It has to come
        // before the write, since afterwards the file would already be in the wrong place.
        if (!StaysUnder(root, folder)) return Fail(error, "zip: entry " + entry.name + " leads outside " + target);
        if (entry.folder) continue;
        if (fs::is_directory(path, ec)) return Fail(error, "zip: a folder is in the way of " + path.string());
        // A name on the keep list protects only a file that is already there; when the file is
        // missing, the entry is unpacked as usual.
        if (std::find(keep.begin(), keep.end(), NormalName(entry.name)) != keep.end() &&
            fs::is_regular_file(path, ec)) {
            continue;
        }
        if (!WriteEntry(za.get(), entry, path, error)) return false;
    }
    return true;
}

// Entry names are relative to the first source. With "/a/out" and "/b/x.txt" as sources, files of
// the first lose "/a/out/" and the second is stored as "b/x.txt". False when no source yields a
// path.
bool MyIO::Zip::Compression(const std::string& zipedFileName, int zipLevel, const std::vector<std::string>& source) {
    if (source.empty()) return false;
    const auto paths = Collect(source);
    if (paths.empty()) return false;
    return WriteArchive(zipedFileName, zipLevel, TrimRoot(source.front()), paths, {});
}

// destDirectory is the path of the archive file to write, not of a folder.
bool MyIO::Zip::CompressionDirectory(const std::string& sourceDirectory, const std::string& destDirectory,
                                     int zipLevel) {
    if (sourceDirectory.empty()) return false;
    return Compression(destDirectory, zipLevel, {sourceDirectory});
}

// Differs from Compression in that the root is given separately and an empty file list is no
// failure: it produces an empty archive. A non-empty platform_str is cut out of the entry names
// together with the "/" before it.
bool MyIO::Zip::CompressionDirectory(const std::string& currentDirectory, const std::string& platform_str,
                                     const std::string& destDirectory, int zipLevel,
                                     const std::vector<std::string>& sourceDirectory) {
    const auto paths = Collect(sourceDirectory);
    return WriteArchive(destDirectory, zipLevel, TrimRoot(currentDirectory), paths,
                        platform_str.empty() ? std::string() : "/" + platform_str);
}

// Copies the contents of sourcePath straight into destPath, replacing files of the same name and
// creating empty subfolders too. It stops at the first failure and leaves what was copied so far.
bool MyIO::Zip::CopyFolder(const std::string& sourcePath, const std::string& destPath, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(sourcePath, ec)) return Fail(error, "源目录不存在！");
    fs::create_directories(destPath, ec);
    if (ec) return Fail(error, "创建目标目录失败：" + ec.message());
    for (const auto& f : SortedChildren(sourcePath, false)) {
        fs::copy_file(f, fs::path(destPath) / f.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail(error, "复制文件失败：" + f.string() + " " + ec.message());
    }
    for (const auto& d : SortedChildren(sourcePath, true)) {
        if (!CopyFolder(d.string(), (fs::path(destPath) / d.filename()).string(), error)) return false;
    }
    return true;
}

namespace {

// The last part of a folder name, after "/" or "\\" (trailing separators cut).
std::string LastPart(std::string name) {
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    const auto at = name.find_last_of("/\\");
    return at == std::string::npos ? name : name.substr(at + 1);
}

// The target folder is created only when a file is about to go into it, so folders without files
// to copy do not appear at the destination.
bool CopyInto(const fs::path& source, const fs::path& destFolder, bool overwrite, std::string* error) {
    const fs::path target = destFolder / LastPart(source.string());
    std::error_code ec;
    for (const auto& d : SortedChildren(source, true)) {
        if (d.string().find(".meta") != std::string::npos) continue;
        if (!CopyInto(d, target, overwrite, error)) return false;
    }
    for (const auto& f : SortedChildren(source, false)) {
        if (f.string().find(".meta") != std::string::npos) continue;
        fs::create_directories(target, ec);
        if (ec) return Fail(error, "MyIO.Copy: cannot create " + target.string() + ": " + ec.message());
        const fs::path to = target / f.filename();
        // The copy below always overwrites, so this test alone protects an existing file when
        // overwrite is false.
        if (!overwrite && fs::exists(to, ec)) return Fail(error, "MyIO.Copy: " + to.string() + " already exists");
        fs::copy_file(f, to, fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail(error, "MyIO.Copy: cannot copy " + f.string() + ": " + ec.message());
    }
    return true;
}

}  // namespace

// The source folder itself appears inside the destination: copying "/a/ui" to "/b" fills "/b/ui".
// A missing source has to be caught here, because CopyInto would see an empty listing and report
// success.
bool MyIO::Copy(const std::string& sourceFolderName, const std::string& destFolderName, bool overwrite,
                std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(sourceFolderName, ec)) return Fail(error, "MyIO.Copy: no folder " + sourceFolderName);
    return CopyInto(sourceFolderName, destFolderName, overwrite, error);
}

bool MyIO::ReplaceSuffix(const std::string& path, const std::string& suffixName, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return Fail(error, "MyIO.ReplaceSuffix: no folder " + path);
    // The files are gathered before the first rename, since renaming during the walk could make
    // the iterator meet a file again under its new name.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) return Fail(error, "MyIO.ReplaceSuffix: cannot list " + path + ": " + ec.message());
    // A rename replaces a file that already has the new name. The sort makes the result repeatable
    // when two files, such as "ui.ab" and "ui.txt", end up with the same name: the later one
    // stays.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string name = file.filename().string();
        const auto dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = name.substr(dot);
        // Files that already carry the suffix are left alone, so a second run changes nothing for
        // them.
        if (extension == ".meta" || extension == suffixName) continue;
        // Cuts every occurrence of the extension, not just the last: with suffix ".bundle" the
        // name "ui.ab.ab" becomes "ui.bundle". The suffix has to bring its own dot.
        for (auto at = name.find(extension); at != std::string::npos; at = name.find(extension)) {
            name.erase(at, extension.size());
        }
        name += suffixName;
        // A suffix containing "/" would turn the rename into a move to another folder, so the new
        // name must be a single path part.
        if (!engine::SafePath::IsSafe(name) || name.find('/') != std::string::npos) {
            return Fail(error, "MyIO.ReplaceSuffix: refused new name " + name + " for " + file.string());
        }
        fs::rename(file, file.parent_path() / name, ec);
        if (ec) return Fail(error, "MyIO.ReplaceSuffix: cannot rename " + file.string() + ": " + ec.message());
    }
    return true;
}

}  // namespace bingo
