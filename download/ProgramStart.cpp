#include "ProgramStart.h"
#include <QProcess>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProgramStart {

namespace {

// Marks every descriptor above the standard three close-on-exec. This process keeps
// them; only what it executes loses them.
void closeOnExecAboveStandard()
{
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 ? limit : 65536); ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace

bool startDetached(const QString &program, const QString &folder)
{
    closeOnExecAboveStandard();
    return QProcess::startDetached(program, {}, folder);
}

} // namespace ProgramStart
