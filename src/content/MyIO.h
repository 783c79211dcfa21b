// File helpers for the content: unpacking and building zip archives (MyIO.Zip) and folder copies.
// Every operation touches only the file system and is safe to run on a worker thread.
#pragma once

#include <string>
#include <vector>

namespace bingo {

class MyIO {
public:
    class Zip {
    public:
        // Unpacks the archive file source into the folder target (created when missing), entry by entry
        // in archive order. Every "\" of an entry name becomes "/" first; that is the entry's name. An
        // existing file whose name is in NotCoverFilesArr is left unchanged; any other existing file is
        // replaced through ReplaceFileContent (temporary file, flush and fsync, rename). Before anything is
        // written, every converted name is checked: an absolute name, a ".." part, a NUL or a symbolic-link
        // entry fails the whole unpack with a log line and writes nothing; so does an entry that unpacks
        // to more than the build's limit (BINGO_MAX_UNPACKED_ENTRY_BYTES) or the disk's free space.
        // Protected names match in their normal form ("./a//b" is "a/b"). An unreadable or corrupt
        // archive, or a failed write, returns false with the reason in
        // *error (entries already written stay). An archive without entries succeeds. Any thread.
        static bool Decompression(const std::string& source, const std::string& target,
                                  const std::vector<std::string>& NotCoverFilesArr, std::string* error = nullptr);

        // Builds the archive zipedFileName from the files and folders listed in source (folders with all
        // their contents, skipping ".meta" files), entry names relative to source's first element, with
        // deflate level zipLevel (clamped to 1..9, 0 stores). Nothing for an absent or empty source, or
        // when nothing was collected. False, logged, when the archive cannot be written.
        static bool Compression(const std::string& zipedFileName, int zipLevel, const std::vector<std::string>& source);
        // The archive destDirectory (a file name) of everything in sourceDirectory.
        static bool CompressionDirectory(const std::string& sourceDirectory, const std::string& destDirectory,
                                         int zipLevel);
        // Like Compression with root currentDirectory, except that the archive is written even when nothing
        // was collected and every "/" + platform_str is removed from the entry names.
        static bool CompressionDirectory(const std::string& currentDirectory, const std::string& platform_str,
                                         const std::string& destDirectory, int zipLevel,
                                         const std::vector<std::string>& sourceDirectory);
        static void DecompressionDirectory(const std::string&) {}

        // Copies the folder sourcePath into destPath (created when missing), replacing existing files,
        // subfolders into destPath + their name. False, with "源目录不存在！" or "创建目标目录失败：" + the
        // cause logged and in *error, when the source is missing or the target cannot be made.
        static bool CopyFolder(const std::string& sourcePath, const std::string& destPath, std::string* error = nullptr);
    };

    // Copies the folder sourceFolderName into destFolderName as a folder of its own name (the last part
    // after "/" or "\"): each subfolder, then each file, skipping any path that contains ".meta". An
    // existing file is replaced with overwrite, else it stops the copy: false with the reason logged and
    // in *error; so does a missing source folder or a file that can't be copied.
    static bool Copy(const std::string& sourceFolderName, const std::string& destFolderName, bool overwrite = false,
                     std::string* error = nullptr);
    // Renames every file under path (subfolders too) whose extension (from its last ".") is neither
    // ".meta" nor suffixName: every occurrence of the extension is removed from the file's name and
    // suffixName appended. The file stays in its folder; a file without an extension keeps its name.
    // False, logged and in *error, on the first rename that fails or a missing folder.
    static bool ReplaceSuffix(const std::string& path, const std::string& suffixName, std::string* error = nullptr);
};

}  // namespace bingo
