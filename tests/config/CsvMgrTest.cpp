// The CSV format, the cache by path and the writer's round trip.
#include "config/CsvMgr.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"

#include "support/config/ConfigFixture.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace {

using bingo::CsvMgr;
using bingo::CsvRecord;
using bingo::CsvTable;
using configtest::ConfigTest;
using Rows = std::vector<std::vector<std::pair<std::string, std::string>>>;

// Flattens a table into name/value pairs in column order, so one comparison checks the names, the
// cells and the order of both. Cells are copied into std::string, which leaves the result
// independent of the table's lifetime.
Rows AsRows(const CsvTable& table) {
    Rows rows;
    for (const auto& row : table) {
        std::vector<std::pair<std::string, std::string>> cells;
        // The column index runs over the row's own cells and also indexes the header names, so a
        // row must not have more cells than the header has names. The parser keeps to that by
        // cutting long rows, as the "long row cut" case below shows.
        for (std::size_t j = 0; j < row.size(); ++j) cells.emplace_back(row.header().names()[j], std::string(row.Cell(j)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

class CsvParse : public ConfigTest {};

// Every text here has a line that can serve as a header, so even the cases that end with no rows
// must log no error. Only text without such a line is an error, and EmptyTextLogsItsPath covers
// that.
TEST_F(CsvParse, FormatCases) {
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // A line ends at the CR LF pair alone, so a lone CR or LF stays inside its cell. Commas split
    // first and "###" turns into a comma afterwards, from the left: "####" becomes ",#". A row
    // whose first cell is empty is skipped, one with fewer cells than the header is dropped, and
    // surplus cells are cut. With the header "A,B", the row "1,2,3###,4" keeps just 1 and 2.
    const Case cases[] = {
        {"escaped comma", "Id,Name\r\n1,a###b\r\n", {{{"Id", "1"}, {"Name", "a,b"}}}},
        {"LF only is one line", "Id,Name\n1,a\n2,b\n", {}},
        {"lone CR and LF are cell text", "Id,Name\r\n1,a\rb\nc\r\n", {{{"Id", "1"}, {"Name", "a\rb\nc"}}}},
        {"skipped and empty lines",
         "Id,Name\r\n\r\n,x\r\n1,a\r\n\r\n\r\n2,b",
         {{{"Id", "1"}, {"Name", "a"}}, {{"Id", "2"}, {"Name", "b"}}}},
        {"short row dropped, long row cut",
         "Id,Name\r\n3\r\n4,y,z\r\n",
         {{{"Id", "4"}, {"Name", "y"}}}},
        {"empty middle cell", "A,B,C\r\n1,,3\r\n", {{{"A", "1"}, {"B", ""}, {"C", "3"}}}},
        {"trailing empty cell kept", "A,B\r\n1,\r\n", {{{"A", "1"}, {"B", ""}}}},
        {"repeated header name", "Id,Id\r\n1,2\r\n3,4\r\n", {}},
        {"header only", "Id,Name\r\n", {}},
        {"byte-order mark stays in the first name", bom + "Id,Name\r\n1,a\r\n",
         {{{bom + "Id", "1"}, {"Name", "a"}}}},
        {"quotes are plain text", "Id,Name\r\n1,\"a\r\n", {{{"Id", "1"}, {"Name", "\"a"}}}},
        {"header names not unescaped", "I###d,N\r\n1,2\r\n", {{{"I###d", "1"}, {"N", "2"}}}},
        {"names taken as they stand", " Id ,name\r\n1,2\r\n", {{{" Id ", "1"}, {"name", "2"}}}},
        {"hashes: left to right", "A\r\n####,#####,######\r\n", {{{"A", ",#"}}}},
        {"last line without CR LF, lone CR at the end", "A,B\r\n1,x\r", {{{"A", "1"}, {"B", "x\r"}}}},
        {"extra cells ignored, a short row between kept rows",
         "A,B\r\n1,2,3###,4\r\n5\r\n,6,7\r\n8,9",
         {{{"A", "1"}, {"B", "2"}}, {{"A", "8"}, {"B", "9"}}}},
        {"one column", "A\r\nx\r\ny", {{{"A", "x"}}, {{"A", "y"}}}},
        {"Chinese text", "Id,名字\r\n1,中文###文本\r\n", {{{"Id", "1"}, {"名字", "中文,文本"}}}},
    };
    // The path is the same for all cases while the rows differ, so GetData has to parse the text
    // it is given and not answer from a table stored under that path. A new capture per case
    // starts the error count at zero.
    for (const auto& c : cases) {
        testsupport::LogCapture log(true);
        const auto table = CsvMgr::GetData("/config/t.csv", c.text);
        EXPECT_EQ(AsRows(*table), c.rows) << c.name;
        EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << c.name;
    }
}

// Text that is empty or made of line ends alone has no header line. The result is still a usable
// empty table rather than a null pointer, and the error names the path so that the bad file can be
// found.
TEST_F(CsvParse, EmptyTextLogsItsPath) {
    for (const std::string text : {"", "\r\n", "\r\n\r\n"}) {
        testsupport::LogCapture log(true);
        EXPECT_TRUE(CsvMgr::GetData("/config/t.csv", text)->empty());
        // The path is directly followed by the message, with no separator, and the search is for
        // this exact text.
        EXPECT_TRUE(log.Contains("/config/t.csv编码格式有问题", engine::LogType::Error));
    }
}

// There are two ways to look up a cell by column name: Find reports an unknown column as nullopt,
// while At throws std::out_of_range. Code that reads optional columns needs Find.
TEST_F(CsvParse, RowsAreLookedUpByName) {
    const auto table = CsvMgr::GetData("x", "Id,Name\r\n1,a\r\n");
    ASSERT_EQ(table->size(), 1u);
    const auto& row = table->front();
    EXPECT_EQ(row.At("Name"), "a");
    EXPECT_EQ(row.Find("Missing"), std::nullopt);
    EXPECT_THROW(row.At("Missing"), std::out_of_range);
}

// A row must keep its own hold on its cells and header names. The steps drop the other holders one
// after another: the local table at the end of the block, then the cache entry, then the static
// state. Had the row merely pointed into the table, the last lookup would read freed memory.
TEST_F(CsvParse, RowsOutliveTheirTableAndCacheEntry) {
    WriteTable("/config/R.csv", Lines({"Id,Name", "1,kept"}));
    std::optional<bingo::CsvRow> row;
    {
        const auto table = CsvMgr::ReadLocalCsv("/config/R.csv");
        // Copies the row out of the table, since the table pointer ends with this block.
        row = table->front();
    }
    CsvMgr::RemoveCached("/config/R.csv");
    bingo::AppState::ResetStatics();
        bingo::CsvMgr::ResetStatics();
    EXPECT_EQ(row->At("Name"), "kept");
}

// GetRow takes the number of cells the caller expects and uses it to decide whether pieces that
// were split inside quotes need joining again. The quotes stay in the joined cell.
TEST_F(CsvParse, GetRowRejoinsQuotedCells) {
    struct Case {
        std::string line;
        int cnt;
        std::vector<std::string> cells;
    };
    // The first line splits at its commas into four pieces. With 3 expected, the pieces "b and c"
    // are joined again; with 4 expected, the count already fits and they stay apart. A quote that
    // is opened but not closed loses its pieces, so the third case returns just "a". A quote in
    // the middle of a piece opens nothing, and an empty line gives one empty cell, even when 0 are
    // expected.
    const Case cases[] = {
        {"a,\"b,c\",d", 3, {"a", "\"b,c\"", "d"}},
        {"a,\"b,c\",d", 4, {"a", "\"b", "c\"", "d"}},
        {"a,\"b,c", 2, {"a"}},
        {"a,b", 5, {"a", "b"}},
        {"\"x,y,z\",w", 2, {"\"x,y,z\"", "w"}},
        {"a,b\"c,d", 2, {"a", "b\"c", "d"}},
        {"", 0, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvMgr::GetRow(c.line, c.cnt), c.cells) << c.line << " / " << c.cnt;
}

class CsvCache : public ConfigTest {};

TEST_F(CsvCache, KeysWithAndWithoutExtension) {
    WriteTable("/config/Mod_Ip.csv", Lines({"Id,Name", "1,a"}));
    const auto bare = CsvMgr::ReadLocalCsv("/config/Mod_Ip");
    ASSERT_EQ(bare->size(), 1u);
    // The entry is stored under the bare path; the completed file name must not appear as a key.
    EXPECT_EQ(bingo::CsvMgr::AllCsvDic.count("/config/Mod_Ip"), 1u);
    EXPECT_EQ(bingo::CsvMgr::AllCsvDic.count("/config/Mod_Ip.csv"), 0u);

    // The same file read again under its other key is parsed afresh; each key keeps its own table.
    WriteTable("/config/Mod_Ip.csv", Lines({"Id,Name", "1,a", "2,b"}));
    EXPECT_EQ(CsvMgr::ReadLocalCsv("/config/Mod_Ip.csv")->size(), 2u);
    // Compares the returned pointers, so this asks for the very table handed out before, not just
    // one with equal rows.
    EXPECT_EQ(CsvMgr::ReadLocalCsv("/config/Mod_Ip"), bare);
    EXPECT_EQ(CsvMgr::ReadLocalCsv("/config/Mod_Ip")->size(), 1u);
}

// A missing file leaves no cache entry. Each read therefore looks at the disk again and logs
// again, and the table loads without a RemoveCached call once the file is there.
TEST_F(CsvCache, MissingFileIsLoggedEachTimeAndReadOnceItAppears) {
    testsupport::LogCapture log(true);
    const std::string full = dir.str() + "/config/Later.csv";
    EXPECT_TRUE(CsvMgr::ReadLocalCsv("/config/Later.csv")->empty());
    EXPECT_TRUE(CsvMgr::ReadLocalCsv("/config/Later.csv")->empty());
    std::size_t logged = 0;
    // Adds 1 for each line whose whole message matches. The expected path starts with the data
    // folder, which ReadLocalCsv puts in front of the path it is given.
    for (const auto& line : log.Lines()) logged += line.message == "找不到配置文件：" + full;
    EXPECT_EQ(logged, 2u);
    EXPECT_TRUE(bingo::CsvMgr::AllCsvDic.empty());

    WriteTable("/config/Later.csv", Lines({"Id", "7"}));
    EXPECT_EQ(CsvMgr::ReadLocalCsv("/config/Later.csv")->size(), 1u);
    EXPECT_EQ(bingo::CsvMgr::AllCsvDic.count("/config/Later.csv"), 1u);
}

// Unlike a missing file, a file that exists but fails to read leaves its empty table in the cache.
// Repairing the file is not enough for ReadLocalCsv, which goes on returning the empty table for
// that key.
TEST_F(CsvCache, ReadFailureStaysCached) {
    // A file past the size limit (sparse: nothing is written) is a read failure.
    std::filesystem::resize_file(WriteTable("/config/Bad.csv", "Id\r\n"), CsvMgr::kMaxFileBytes + 1);
    {
        testsupport::LogCapture log(true);
        EXPECT_TRUE(CsvMgr::ReadLocalCsv("/config/Bad.csv")->empty());
        EXPECT_TRUE(log.Contains("53行 CsvMgr脚本  error:", engine::LogType::Error));
    }
    WriteTable("/config/Bad.csv", Lines({"Id", "1"}));
    EXPECT_TRUE(CsvMgr::ReadLocalCsv("/config/Bad.csv")->empty());
    // The uncached reader sees the repaired file.
    EXPECT_EQ(CsvMgr::ReadCsv_WithPath(dir.str() + "/config/Bad.csv")->size(), 1u);
}

// Bad bytes must not cost any rows: they are replaced inside their cell, the neighbouring rows
// stay as they were, and the log gets a warning instead of an error.
TEST_F(CsvCache, EachInvalidUtf8SequenceReadsAsOneReplacementCharacterAndTheRowsStay) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes;  // in the second row's text cell, between "x" and "y"
        std::string reads;
    };
    // The number of replacements follows how far the bytes could still begin a valid character. E4
    // B8 is a proper start of a three-byte character, so the pair gives one. C0 can start nothing,
    // so C0 and AF give one each. After E0 the next byte must be at least A0, so E0 80 80 falls
    // apart into three.
    const Case cases[] = {
        {"Latin-1 e acute", "\xE9", fffd},
        {"lone continuation", "\x80", fffd},
        {"two bytes never valid", "\xC0\xAF", fffd + fffd},
        {"overlong three bytes", "\xE0\x80\x80", fffd + fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"cut three-byte start", "\xE4\xB8", fffd},
        {"cut four-byte start", "\xF0\x9F\x98", fffd},
        {"two apart", "\xE9z\xFF", fffd + "z" + fffd},
    };
    for (const auto& c : cases) {
        // All cases use the same path, so without the reset the second case would get the first
        // one's table from the cache and log no warning.
        bingo::AppState::ResetStatics();
        bingo::CsvMgr::ResetStatics();
        const std::string path = WriteTable("/config/U.csv", Lines({"Id,Text", "1,caf\xC3\xA9", "2,x" + c.bytes + "y", "3,z"}));
        testsupport::LogCapture log(true);
        const auto table = CsvMgr::ReadLocalCsv("/config/U.csv");
        EXPECT_EQ(AsRows(*table), (Rows{{{"Id", "1"}, {"Text", "caf\xC3\xA9"}},
                                        {{"Id", "2"}, {"Text", "x" + c.reads + "y"}},
                                        {{"Id", "3"}, {"Text", "z"}}}))
            << c.what;
        // One warning covers the line, even for "two apart", where the cell holds two separate bad
        // sequences.
        EXPECT_EQ(log.Count(engine::LogType::Warning), 1u) << c.what;
        EXPECT_TRUE(log.Contains("CsvMgr: " + path + " line 3 is not valid UTF-8", engine::LogType::Warning)) << c.what;
        EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << c.what;
    }
    // Text already in memory reads the same.
    testsupport::LogCapture log(true);
    // The first argument of GetData is the name that the warning gives to the text; no file called
    // "mem" is read.
    EXPECT_EQ(AsRows(*CsvMgr::GetData("mem", "A\r\n\xE9\r\n")), (Rows{{{"A", fffd}}}));
    EXPECT_TRUE(log.Contains("CsvMgr: mem line 2 is not valid UTF-8", engine::LogType::Warning));
}

// A cached table does not notice changes on disk. RemoveCached tells whether there was an entry to
// drop, so the second call in a row returns false, and the next read parses the file again.
TEST_F(CsvCache, RemoveCachedReadsTheFileAgain) {
    WriteTable("/config/A.csv", Lines({"Id", "1"}));
    const auto first = CsvMgr::ReadLocalCsv("/config/A.csv");
    WriteTable("/config/A.csv", Lines({"Id", "1", "2"}));
    EXPECT_EQ(CsvMgr::ReadLocalCsv("/config/A.csv")->size(), 1u);
    EXPECT_TRUE(CsvMgr::RemoveCached("/config/A.csv"));
    EXPECT_FALSE(CsvMgr::RemoveCached("/config/A.csv"));
    EXPECT_EQ(CsvMgr::ReadLocalCsv("/config/A.csv")->size(), 2u);
    EXPECT_EQ(first->size(), 1u);  // an earlier holder keeps its table
}

// The paths are refused for ".." steps, also when they come after a folder name, and for a
// backslash. Checking for the refusal message matters, because a file that is merely missing would
// give an empty table too.
TEST_F(CsvCache, PathsLeavingTheDataFolderAreRefused) {
    dir.Write("outside.csv", Lines({"Id", "1"}));
    for (const std::string path : {"/../outside.csv", "/config/../../outside.csv", "/config\\x.csv"}) {
        testsupport::LogCapture log(true);
        EXPECT_TRUE(CsvMgr::ReadLocalCsv(path)->empty()) << path;
        EXPECT_TRUE(log.Contains("refused table path")) << path;
        // A refused path leaves no entry behind.
        EXPECT_EQ(bingo::CsvMgr::AllCsvDic.count(path), 0u);
    }
}

// ReadCsv_WithPath opens exactly the path it gets: no data folder in front, no extension added,
// and no cache entry afterwards. The file has no extension on purpose, so that an added one would
// make the first read fail.
TEST_F(CsvCache, ReadCsvWithPathUsesThePathUnchanged) {
    const std::string full = WriteTable("/other/plain", Lines({"Id", "1"}));
    EXPECT_EQ(CsvMgr::ReadCsv_WithPath(full)->size(), 1u);
    EXPECT_TRUE(bingo::CsvMgr::AllCsvDic.empty());
    testsupport::LogCapture log(true);
    EXPECT_TRUE(CsvMgr::ReadCsv_WithPath(full + ".csv")->empty());
    EXPECT_TRUE(log.Contains("找不到配置文件：" + full + ".csv"));
}

class CsvWriter : public ConfigTest {};

// The header comes from the first record, and a comma in a cell is written as "###". The note
// "x#y,z," is thus stored as "x#y###z###" and reads back unchanged.
TEST_F(CsvWriter, WrittenTableReadsBackTheSameRows) {
    const std::vector<CsvRecord> records = {
        {{"Id", "1"}, {"Name", "a,b"}, {"Note", "中文, 文本"}},
        {{"Id", "2"}, {"Name", ""}, {"Note", "x#y,z,"}},
        // Same columns in another order are written in header order.
        {{"Note", "lone\rCR and\nLF"}, {"Id", "3"}, {"Name", "#"}},
    };
    const std::string path = dir.str() + "/out/table.csv";
    ASSERT_TRUE(CsvMgr::CreateCsvWithFilePath(records, path));
    // The first 14 characters are the three names, two commas and the closing CR LF.
    EXPECT_EQ(dir.Read("out/table.csv").substr(0, 14), "Id,Name,Note\r\n");
    const auto table = CsvMgr::ReadCsv_WithPath(path);
    const Rows expected = {
        {{"Id", "1"}, {"Name", "a,b"}, {"Note", "中文, 文本"}},
        {{"Id", "2"}, {"Name", ""}, {"Note", "x#y,z,"}},
        {{"Id", "3"}, {"Name", "#"}, {"Note", "lone\rCR and\nLF"}},
    };
    EXPECT_EQ(AsRows(*table), expected);

    // A parsed table written again gives the same bytes.
    const std::string again = dir.str() + "/out/again.csv";
    ASSERT_TRUE(CsvMgr::CreateCsvWithFilePath(*table, again));
    EXPECT_EQ(dir.Read("out/again.csv"), dir.Read("out/table.csv"));
}

// The writer checks its records against the reader's rules before it touches the file, so a
// refusal costs nothing that was there. One bad record refuses the whole list, even when the
// record before it is fine.
TEST_F(CsvWriter, RowsThatWouldNotReadBackAreRefusedAndTheOldFileKept) {
    const std::string path = dir.Write("t.csv", "old");
    struct Case {
        const char* name;
        std::vector<CsvRecord> records;
    };
    // Each case would come back different or not at all. A row with an empty first cell is skipped
    // by the reader, and "a###b" would return as "a,b". The cell "a#,b" would be stored as
    // "a####b" and return as "a,#b". A comma in a name would split it, as names are not unescaped,
    // and a repeated name leaves a table without rows.
    const Case cases[] = {
        {"empty first cell", {{{"Id", ""}, {"B", "x"}}}},
        {"CR LF in a cell", {{{"Id", "1"}, {"B", "a\r\nb"}}}},
        {"### in a cell", {{{"Id", "1"}, {"B", "a###b"}}}},
        {"# before a comma", {{{"Id", "1"}, {"B", "a#,b"}}}},
        {"comma in a name", {{{"I,d", "1"}}}},
        {"repeated name", {{{"Id", "1"}, {"Id", "2"}}}},
        {"missing column", {{{"Id", "1"}, {"B", "x"}}, {{"Id", "2"}}}},
        {"other column", {{{"Id", "1"}, {"B", "x"}}, {{"Id", "2"}, {"C", "y"}}}},
        {"no columns", {{}}},
        {"cell not UTF-8", {{{"Id", "1"}, {"B", "ok"}}, {{"Id", "2"}, {"B", "caf\xE9"}}}},
        {"name not UTF-8", {{{"Id", "1"}, {"\xFF", "x"}}}},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log(true);
        EXPECT_FALSE(CsvMgr::CreateCsvWithFilePath(c.records, path)) << c.name;
        EXPECT_TRUE(log.Contains("CsvMgr: not written")) << c.name;
        // The same file serves all cases, so damage done by one of them would also show in those
        // after it.
        EXPECT_EQ(dir.Read("t.csv"), "old") << c.name;
    }
}

// An empty list has no record to take column names from, so nothing is written and the call still
// reports success. Passing an empty list is therefore no way to clear a file.
TEST_F(CsvWriter, EmptyListLeavesTheFileUntouched) {
    const std::string path = dir.Write("t.csv", "old");
    // The type is spelled out because the function also accepts a parsed table.
    EXPECT_TRUE(CsvMgr::CreateCsvWithFilePath(std::vector<CsvRecord>{}, path));
    EXPECT_EQ(dir.Read("t.csv"), "old");
}

// A plain file stands where the path needs a folder, so the folder cannot be created and the write
// has to report failure.
TEST_F(CsvWriter, UnwritableFolderIsAFailure) {
    dir.Write("file", "x");
    testsupport::LogCapture log(true);
    EXPECT_FALSE(CsvMgr::CreateCsvWithFilePath({{{"Id", "1"}}}, dir.str() + "/file/t.csv"));
    EXPECT_TRUE(log.Contains("CsvMgr: not written"));
}

}  // namespace
