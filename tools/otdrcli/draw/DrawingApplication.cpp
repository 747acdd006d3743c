#include "DrawingApplication.h"

#include <QByteArray>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool unset(const char* name)
{
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0';
}

} // namespace

std::unique_ptr<QGuiApplication> startDrawingApplication()
{
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (a cron job, a root shell, CI) Qt falls back to /tmp/runtime-<user> and
    // warns on every run; use that folder, made private as Qt makes it, and say nothing.
    if (unset("XDG_RUNTIME_DIR")) {
        const std::string folder = "/tmp/runtime-" + std::to_string(::getuid());
        (void)::mkdir(folder.c_str(), 0700);
        struct stat st {};
        if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
            && (st.st_mode & 0777) == 0700)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
    }
    static int argc = 1;
    static char name[] = "otdrcli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
