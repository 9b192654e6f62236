// Running a child process to its end (the FE solver): exact environment,
// merged output handed on chunk by chunk, a cancel flag polled every 100 ms.
#include "gui/app.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace {

// Shared by the whole program: 0 when no child runs, 1 while one call holds the slot.
std::atomic<int> ChildRunning{0};

bool CancelSet(const std::atomic<int>* cancel)
{
    return cancel != nullptr && cancel->load() != 0;
}

// Hands everything the process has written so far to the receiver.
void ForwardOutput(QProcess& process, const AppChildProcess& child)
{
    const QByteArray chunk = process.readAllStandardOutput();
    if (!chunk.isEmpty() && child.output)
        child.output(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
}

} // namespace

int AppRunChildProcess(const AppChildProcess& child)
{
    // Tested before the slot is claimed, so this early return has nothing to release.
    if (CancelSet(child.cancel))
        return CHILD_CANCELLED;
    int expected = 0;
    // Test and claim are one atomic step, so of two threads calling together one gets the slot and
    // the other returns at once instead of queueing.
    if (!ChildRunning.compare_exchange_strong(expected, 1))
        return CHILD_BUSY;

    int end = CHILD_FINISHED;
    {
        QProcess process;
        QProcessEnvironment environment;
        for (const std::string& entry : child.environment) {
            // Splits at the first '=' only: "A=b=c" sets A to "b=c". An entry without '=' is
            // dropped.
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                environment.insert(QString::fromUtf8(entry.substr(0, equals).c_str()),
                                   QString::fromUtf8(entry.substr(equals + 1).c_str()));
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromUtf8(child.folder.c_str()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        for (const std::string& argument : child.arguments)
            arguments << QString::fromUtf8(argument.c_str());
        process.start(QString::fromUtf8(child.program.c_str()), arguments, QIODevice::ReadWrite);
        if (!process.waitForStarted(-1)) {
            end = CHILD_FAILED_TO_START;
        } else {
            for (;;) {
                const bool finished = process.waitForFinished(100);
                ForwardOutput(process, child);
                // waitForFinished also returns false for a process that has already ended, so the
                // state is checked too; otherwise the loop could go on after the end.
                if (finished || process.state() == QProcess::NotRunning)
                    break;
                // Comes after the end test, so a child that ended in the same round still counts
                // as finished even if the flag is set.
                if (CancelSet(child.cancel)) {
                    process.kill();
                    // Waits without limit for the killed child to go, before the QProcess is
                    // destroyed. Output arriving after the kill is not forwarded.
                    process.waitForFinished(-1);
                    end = CHILD_CANCELLED;
                    break;
                }
            }
            if (end == CHILD_FINISHED) {
                ForwardOutput(process, child);
                // Only an abnormal end changes the result; a nonzero exit code still returns
                // CHILD_FINISHED.
                if (process.exitStatus() == QProcess::CrashExit)
                    end = CHILD_CRASHED;
            }
        }
    }
    ChildRunning = 0;
    return end;
}
