/*
 * Drives the batch commands and supplies the output helpers they share. addBatchOptions wires
 * --recursive, --format, --jsonl and --jobs into a CliArgs parser. runBatch expands the paths,
 * hands each file to the command's callback through forEachInOrder with `jobs` as its parallelism,
 * and in a second callback counts each finished entry as done, rejected or unreadable and writes
 * it. Unreadable files are reported on the error stream and, except for a lone file, are turned
 * into an entry of the run's format by errorEntry. CsvWriter, TextTable, fixedText and
 * shortestText format the entries the commands build, and batchExitCode turns the counts into the
 * exit status.
 */
#include "Batch.h"

#include "BatchInputs.h"
#include "CliArgs.h"
#include "OrderedParallel.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <sched.h>

// Counts the processors this process may run on according to its affinity mask, which can be fewer
// than the machine has; if that call fails, it falls back to hardware_concurrency, raised to 1
// when that reports 0.
unsigned availableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

void addBatchOptions(CliArgs& args, BatchOptions& options)
{
    args.flag("--recursive", options.recursive);
    // The last option wins: --format and --jsonl each overwrite options.format, so "--jsonl
    // --format csv" gives CSV.
    args.option("--format", [&options](const std::string& value) -> std::string {
        if (value == "json")
            options.format = OutputFormat::Json;
        else if (value == "jsonl")
            options.format = OutputFormat::JsonLines;
        else if (value == "csv")
            options.format = OutputFormat::Csv;
        else if (value == "table")
            options.format = OutputFormat::Table;
        else
            return "unknown format '" + value + "' (json, jsonl, csv or table)";
        return {};
    });
    args.flag("--jsonl", [&options] { options.format = OutputFormat::JsonLines; });
    args.option("--jobs", [&options](const std::string& value) -> std::string {
        const auto n = parseCliNumber(value);
        // Rejects a missing or unparsable number, values outside 1..1024 and fractions: "8" gives
        // 8 jobs, while "0" and "2.5" give the error message.
        if (!n || *n < 1 || *n > 1024 || *n != std::floor(*n))
            return "option --jobs needs a whole number from 1 to 1024, not '" + value + "'";
        options.jobs = static_cast<unsigned>(*n);
        return {};
    });
}

namespace {

// A JSON object of an array: each of its lines indented by two more blanks.
std::string indentedForArray(const std::string& object)
{
    // Starts with two blanks and adds two after every line break, so each line of a multi-line
    // object is shifted right; the reserve only estimates the extra size.
    std::string out = "  ";
    out.reserve(object.size() + object.size() / 8);
    for (const char c : object) {
        out += c;
        if (c == '\n')
            out += "  ";
    }
    return out;
}

// Builds the entry for a file that could not be read, in the run's format, so the output keeps one
// entry per input.
std::string errorEntry(OutputFormat format, const std::string& path, const std::string& reason,
                       std::size_t csvColumnCount)
{
    switch (format) {
    case OutputFormat::Json:
    case OutputFormat::JsonLines: {
        JsonWriter j(format == OutputFormat::JsonLines ? 0 : 2);
        j.beginObject().field("file", path).field("error", reason).endObject();
        return j.str();
    }
    case OutputFormat::Csv: {
        CsvWriter csv;
        // The path, then csvColumnCount - 2 empty fields, then the reason: with 13 columns that is
        // the path, 11 blanks and the reason in column 13, the error column.
        csv.field(path).empty(static_cast<int>(csvColumnCount) - 2).field(reason).endRow();
        return csv.str();
    }
    case OutputFormat::Table:
        return "== " + path + "\n   error: " + reason + "\n";
    }
    return {};
}

} // namespace

BatchCounts runBatch(const BatchOptions& options, const std::vector<std::string>& csvColumns,
                     const ProcessFile& process, std::ostream& out, std::ostream& err)
{
    const std::vector<BatchInput> inputs = expandBatchInputs(options.paths, options.recursive);
    BatchContext context;
    context.format = options.format;
    std::error_code ec;
    // Single only when exactly one path was given, it expanded to exactly one input and it is not
    // a folder; a folder holding one SOR file still gives a JSON array. is_directory reports into
    // ec, so a bad path does not throw here.
    context.single = options.paths.size() == 1 && inputs.size() == 1 && !std::filesystem::is_directory(options.paths[0], ec);

    // A jobs value of 0 means one per available processor.
    const unsigned jobs = options.jobs ? options.jobs : availableProcessors();
    BatchCounts counts;
    // The CSV header and the opening bracket of a JSON array are written before any entry; JSON
    // lines and tables have no framing.
    if (context.format == OutputFormat::Csv) {
        CsvWriter header;
        for (const std::string& c : csvColumns)
            header.field(c);
        out << header.endRow().str();
    } else if (context.format == OutputFormat::Json && !context.single) {
        out << '[';
    }

    forEachInOrder(
        inputs.size(), jobs,
        [&](std::size_t i) -> FileEntry {
            // Inputs that carry an error from expansion (a missing path, an empty or unlistable
            // folder) become unreadable entries without calling process.
            if (!inputs[i].error.empty())
                return FileEntry::unreadable(inputs[i].error);
            // Exceptions are caught here, so one failing file becomes an unreadable entry instead
            // of ending the whole run.
            try {
                return process(inputs[i].path, context);
            } catch (const std::exception& ex) {
                return FileEntry::unreadable(ex.what());
            } catch (...) {
                return FileEntry::unreadable("unexpected failure");
            }
        },
        [&](std::size_t i, FileEntry&& entry) {
            // Receives each finished entry with its input index i; the counting and all writes to
            // out and err happen in this callback.
            const std::string& path = inputs[i].path;
            std::string text = std::move(entry.text);
            switch (entry.status) {
            case FileEntry::Status::Done: ++counts.done; break;
            case FileEntry::Status::Rejected: ++counts.rejected; break;
            case FileEntry::Status::Unreadable:
                ++counts.unreadable;
                err << "otdrcli: " << path << ": " << text << '\n';
                // For a lone file the line on err is the whole report, and nothing is written to
                // out.
                if (context.single)
                    return;  // the message is all, as for one file it always was
                text = errorEntry(context.format, path, text, csvColumns.size());
                break;
            }
            switch (context.format) {
            case OutputFormat::Json:
                if (context.single)
                    out << text << '\n';
                else
                    out << (i ? ",\n" : "\n") << indentedForArray(text);
                break;
            case OutputFormat::JsonLines: out << text << '\n'; break;
            case OutputFormat::Csv: out << text; break;
            // Tables are separated by a blank line, except before the first one.
            case OutputFormat::Table: out << (i ? "\n" : "") << text; break;
            }
        });

    if (context.format == OutputFormat::Json && !context.single)
        out << (inputs.empty() ? "]\n" : "\n]\n");
    return counts;
}

// Unreadable files outrank rejected ones: one unreadable and five rejected files give 1, not 3.
int batchExitCode(const BatchCounts& counts)
{
    if (counts.unreadable)
        return 1;
    return counts.rejected ? 3 : 0;
}

// --- CSV ---

void CsvWriter::separate()
{
    // The first field of a row gets no comma; every later field, an empty one included, is
    // preceded by one.
    if (m_rowStarted)
        m_out += ',';
    m_rowStarted = true;
}

CsvWriter& CsvWriter::field(std::string_view text)
{
    separate();
    // Only text that holds a comma, a quote, CR or LF is quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        m_out += text;
        return *this;
    }
    m_out += '"';
    for (const char c : text) {
        if (c == '"')
            m_out += '"';
        m_out += c;
    }
    m_out += '"';
    return *this;
}

CsvWriter& CsvWriter::number(double value)
{
    separate();
    // A non-finite value gives shortestText's empty string, so it appears as an empty field.
    m_out += shortestText(value);
    return *this;
}

CsvWriter& CsvWriter::number(float value)
{
    separate();
    m_out += shortestText(value);
    return *this;
}

CsvWriter& CsvWriter::integer(long long value)
{
    separate();
    m_out += std::to_string(value);
    return *this;
}

// Each count adds one separator and so one empty field; a count of 0 or less adds nothing.
CsvWriter& CsvWriter::empty(int count)
{
    for (int i = 0; i < count; ++i)
        separate();
    return *this;
}

CsvWriter& CsvWriter::endRow()
{
    // Rows end with CRLF, and resetting m_rowStarted keeps the next row's first field from getting
    // a leading comma.
    m_out += "\r\n";
    m_rowStarted = false;
    return *this;
}

// --- text table ---

std::string TextTable::render(std::string_view indent) const
{
    // Each column is as wide as its header or its widest cell; cells past the column count are
    // ignored, and missing cells print as blanks through none.
    std::vector<std::size_t> widths(m_columns.size(), 0);
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        widths[c] = m_columns[c].header.size();
    for (const auto& row : m_rows)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());

    std::string out;
    auto line = [&](auto cellAt) {
        std::string text(indent);
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const std::string& cell = cellAt(c);
            // Right-aligned columns pad on the left: header "No." (width 3) and cell "12" give "
            // 12"; columns are joined by two blanks.
            const std::string pad(widths[c] - std::min(widths[c], cell.size()), ' ');
            if (c)
                text += "  ";
            text += m_columns[c].alignRight ? pad + cell : cell + pad;
        }
        // Drops the padding of a left-aligned last column and of empty trailing cells.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out += text;
        out += '\n';
    };
    line([&](std::size_t c) -> const std::string& { return m_columns[c].header; });
    static const std::string none;
    for (const auto& row : m_rows)
        line([&](std::size_t c) -> const std::string& { return c < row.size() ? row[c] : none; });
    return out;
}

// --- numbers and texts ---

std::string fixedText(double value, int decimals)
{
    // Non-finite values and any to_chars failure, such as fixed-point text longer than the
    // 64-character buffer, give "--".
    if (!std::isfinite(value))
        return "--";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "--";
    std::string text(buffer, result.ptr);
    // No "-0.000": a value that rounds to zero is written without its sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

namespace {

// to_chars without a format gives the shortest text that round-trips for the argument's own type,
// so 0.1f prints as 0.1 and not as the digits of its double widening.
template <typename F>
std::string shortest(F value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string shortestText(double value)
{
    return shortest(value);
}

std::string shortestText(float value)
{
    return shortest(value);
}

std::string trimmed(std::string_view text)
{
    // An all-blank text gives an empty string; otherwise the result is the substring from the
    // first non-blank to the last non-blank, both included.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}
