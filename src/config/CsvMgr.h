// The one CSV parser of the configuration tables, the process-wide cache of parsed tables by path, the
// scripts' line splitter and the writer. Main thread only.
//
// Format: UTF-8, each invalid sequence read as U+FFFD (one warning names the file and the line of the
// first); lines end with CR LF only (a lone CR or LF is cell text); empty lines are dropped; the first
// line is the header of column names; ',' separates cells, "###" in a cell stands for ','; a line starting
// with ',' is skipped; a row with fewer cells than columns is dropped, extra cells are ignored; a header
// that repeats a name yields no rows. A byte-order mark is kept as part of the first column name.
#pragma once

#include "engine/core/Engine.h"

#include "config/CsvTable.h"

#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace bingo {

class CsvMgr {
public:
    // Table of persistent data folder + filepath (+ ".csv" unless filepath ends with "csv"), cached under
    // filepath exactly as given. filepath starts with "/" ("/config/Mod_Ip.csv"). A missing file logs
    // "找不到配置文件：" + full path and gives an empty table that is not cached; a read failure
    // logs "53行 CsvMgr脚本  error:" + reason and caches the empty table for the rest of the run. A path that
    // would leave the data folder is refused with a logged error (empty table, not cached). Never null.
    static CsvTablePtr ReadLocalCsv(const std::string& filepath);
    // Table of the full path filepath, used unchanged; the cache is neither read nor filled.
    static CsvTablePtr ReadCsv_WithPath(const std::string& filepath);
    // Parses text already in memory; filepath serves only in the log lines. A text over kMaxFileBytes is
    // refused with a logged error (empty table).
    static CsvTablePtr GetData(const std::string& filepath, std::string_view txt);
    // Splits one line at ',' and re-joins the pieces of a double-quoted cell that held commas (quotes kept).
    static std::vector<std::string> GetRow(const std::string& line, int cnt);

    // Writes the rows as a CSV file that this parser reads back to the same rows: header from the first
    // row's columns, every row's cells in header order, ',' in cells written as "###", CR LF after every
    // line, the file replaced through a temporary file. Nothing is written for an empty list. Rows that could
    // not read back the same (a column missing or extra, a header name with ',' or CR LF or repeated, a cell
    // with CR LF, with "###" or with '#' before a ',', an empty first cell, text that is not UTF-8) make the
    // whole write fail with a
    // logged error and the old file untouched. Returns false on any failure.
    static bool CreateCsvWithFilePath(const std::vector<CsvRecord>& dataArr, const std::string& filePath);
    static bool CreateCsvWithFilePath(const CsvTable& table, const std::string& filePath);

    // Drops the cached table of filepath (exact key) so the next ReadLocalCsv parses the file again.
    // Holders of the old table keep it. True when there was an entry.
    static bool RemoveCached(const std::string& filepath);

    // Largest table read (bytes); a bigger file is a read failure. Keeps cell offsets within 32 bits.
    static constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;

    // The cache: relative path exactly as passed to ReadLocalCsv -> its table, for the whole run.
    static inline std::unordered_map<std::string, CsvTablePtr> AllCsvDic;
    static void ResetStatics() { AllCsvDic.clear(); }
};
ENGINE_RESET_HOOK(CsvMgr);

}  // namespace bingo
