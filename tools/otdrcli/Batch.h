// Commands that work on many files in one run (info, analyze, check): the options they share, the
// output formats and the driver that reads the files on every processor and writes one entry per
// file in the order of the inputs. A file that cannot be read becomes an entry with its path and
// the reason, and the others go on.
#pragma once

#include "Json.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class CliArgs;

enum class OutputFormat { Json, JsonLines, Csv, Table };

struct BatchOptions {
    std::vector<std::string> paths;   // files and folders as given
    bool recursive = false;
    OutputFormat format = OutputFormat::Json;
    unsigned jobs = 0;                // files worked on at once; 0: one per processor
};

// The lines of the shared options for a command's help text.
#define OTDRCLI_BATCH_OPTIONS_HELP \
    "  --recursive                also read the SOR files in the subfolders of the given folders\n" \
    "  --format FORMAT            json, jsonl (one object per line), csv or table\n" \
    "  --jsonl                    the same as --format jsonl\n" \
    "  --jobs N                   files worked on at once (default: one per processor)\n"

// The help paragraph on inputs and output shared by the batch commands.
#define OTDRCLI_BATCH_INPUTS_HELP \
    "Each argument is a SOR file or a folder, whose .sor files are read in natural order of their\n" \
    "names. One file gives one JSON object; several give a JSON array of them, one entry per file\n" \
    "in the order of the inputs. A file that cannot be read becomes an entry with its path and the\n" \
    "reason, and the exit status is then 1. CSV has a header row and one row per event, with the\n" \
    "file, its wavelength and its pulse width in each row; numbers are written in full precision.\n"

// Adds --recursive, --format, --jsonl and --jobs.
void addBatchOptions(CliArgs& args, BatchOptions& options);

// What the processing of one file knows of the run.
struct BatchContext {
    OutputFormat format = OutputFormat::Json;
    bool single = false;   // the only input is one file: its JSON object stands alone, as it is

    // A writer for the file's JSON object: indented, or on one line for --jsonl.
    JsonWriter jsonWriter() const { return JsonWriter(format == OutputFormat::JsonLines ? 0 : 2); }
};

// What a command made of one file.
struct FileEntry {
    enum class Status { Done, Rejected, Unreadable };
    Status status = Status::Done;
    std::string text;   // the entry in the run's format; for Unreadable, the reason

    static FileEntry unreadable(std::string reason) { return {Status::Unreadable, std::move(reason)}; }
};

struct BatchCounts {
    std::size_t done = 0;
    std::size_t rejected = 0;
    std::size_t unreadable = 0;
    std::size_t total() const { return done + rejected + unreadable; }
};

using ProcessFile = std::function<FileEntry(const std::string& path, const BatchContext& context)>;

// Expands the inputs, runs `process` for each file (several at once when there are several) and
// writes the entries in input order to `out`: JSON (an array for several files), JSON lines, CSV
// under the header row built from `csvColumns` (whose last column takes the reason of an unreadable
// file), or the tables one after the other. Each unreadable file also gets a line
// "otdrcli: PATH: REASON" on `err`. `process` may run on any thread and must not throw.
BatchCounts runBatch(const BatchOptions& options, const std::vector<std::string>& csvColumns,
                     const ProcessFile& process, std::ostream& out, std::ostream& err);

// 0 when every file was read, 1 when any could not be, 3 when all were read and any was rejected.
int batchExitCode(const BatchCounts& counts);

// Writes rows of RFC 4180 CSV: fields separated by commas, rows ended by CRLF, a field quoted
// (with doubled quotes inside) when it holds a comma, a quote or a line break. Numbers are written
// with "." and as many digits as read back to the same value.
class CsvWriter {
public:
    CsvWriter& field(std::string_view text);
    CsvWriter& number(double value);
    CsvWriter& number(float value);
    CsvWriter& integer(long long value);
    CsvWriter& empty(int count = 1);
    CsvWriter& endRow();
    const std::string& str() const { return m_out; }

private:
    void separate();
    std::string m_out;
    bool m_rowStarted = false;
};

// An aligned text table: a header row, then the rows; each column as wide as its widest cell,
// numbers aligned to the right.
class TextTable {
public:
    struct Column {
        std::string header;
        bool alignRight = true;
    };
    explicit TextTable(std::vector<Column> columns) : m_columns(std::move(columns)) {}
    void addRow(std::vector<std::string> cells) { m_rows.push_back(std::move(cells)); }
    // Every line starts with `indent`; lines end with '\n' and carry no trailing blanks.
    std::string render(std::string_view indent = "") const;

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

// Fixed-point text with "." whatever the locale, e.g. fixedText(1.23456, 3) == "1.235".
std::string fixedText(double value, int decimals);
// The shortest text that reads back as the same value, "." as decimal point; "" when not finite.
std::string shortestText(double value);
std::string shortestText(float value);
// Blanks at both ends removed (text fields of SOR files are often padded).
std::string trimmed(std::string_view text);
