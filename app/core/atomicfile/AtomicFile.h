#pragma once

// Replacing a file so that it is always either the old file or the complete new one: the bytes go
// to a temporary file beside the target, are flushed to disk and renamed over it, and the rename
// itself is flushed. Traces, settings and workbooks are saved through here.

#include <string>
#include <string_view>

enum class ReplaceOutcome {
    Replaced,
    // The target's folder took no new file (read-only, full, missing): nothing was written.
    NoTemporaryFile,
    // The temporary file could not be written or renamed: it is removed, the target is unchanged.
    Failed,
};

struct ReplaceResult {
    ReplaceOutcome outcome = ReplaceOutcome::Replaced;
    std::string error;  // the reason, with the path, when not replaced
    explicit operator bool() const { return outcome == ReplaceOutcome::Replaced; }
};

// Replaces `path` with `bytes`. A symbolic link is followed, so the file it names is replaced and
// the link stays a link; a replaced file keeps its permission bits, a new one gets 0666 less the
// umask. A folder at `path` is refused.
ReplaceResult replaceFileAtomically(const std::string& path, std::string_view bytes);
