/*
 * Writes a file by creating a uniquely named temporary file beside the target, writing and
 * fsyncing it, renaming it over the target, and then fsyncing the folder. Symbolic links are
 * resolved first, so the named file is replaced and the link is not. An existing file's permission
 * bits are copied to the temporary file.
 */
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemError(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

// Loops because write may store fewer bytes than asked; EINTR retries, and a zero or negative
// count stops with false.
bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ReplaceResult replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            target = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return {ReplaceOutcome::Failed, target + " is a folder"};
    const std::size_t slash = target.rfind('/');
    // "/a/b.ini" gives "/a", "/b.ini" gives "/", and "b.ini" gives ".".
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));

    // The temporary name is unique within the process and, through the process id, between
    // programs saving into the same folder.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name that is already taken; on EEXIST the counter moves on to the next
    // name, up to 100 tries, while any other error ends the call at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return {ReplaceOutcome::NoTemporaryFile, systemError("cannot write in the folder " + folder, errno)};
    }
    if (fd < 0)
        return {ReplaceOutcome::NoTemporaryFile, "cannot create a temporary file in the folder " + folder};
    if (exists)
        (void)::fchmod(fd, existing.st_mode & 07777);

    int err = 0;
    if (!writeAll(fd, bytes))
        err = errno ? errno : EIO;
    else if (::fsync(fd) != 0)
        err = errno;
    // close runs even after an error, and the first error found is the one reported.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return {ReplaceOutcome::Failed, systemError("cannot write " + target, err)};
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}
