// Files and folders of the App layer: the safe writer that replaces a file only
// once its new contents are complete and synced, the line reader, folder
// creation, unique temporary folders and file copies.
#include "gui/app.h"
#include "gui/app_internal.h"
#include "store/store.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

const FileIoCalls SystemFileIo = {::mkstemp, ::write, ::fsync, ::close, ::rename};
FileIoCalls FileIo = SystemFileIo;

std::vector<std::string> TempDirList;

namespace {

// The most bytes handed to one write call.
constexpr size_t WriteChunk = 4096;

// The permission bits a new file gets: those of the file it replaces, else the
// usual ones for a new file under the process's umask.
mode_t NewFileMode(const std::string& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a path stands for: a symbolic link is followed, so the link stays.
std::string ResolvedTarget(const std::string& path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path resolved = fs::canonical(path, ec);
        if (!ec)
            return resolved.string();
    }
    return path;
}

// A write past the file-size limit raises SIGXFSZ, which ends the process;
// ignored, the write fails with EFBIG and the writer reports it.
void IgnoreFileSizeSignal()
{
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

// Output goes only to a regular file (a symbolic link followed) or to a new
// one: a pipe, a device, a folder or a socket is never replaced.
bool IsOutputFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

SafeFileWriter::~SafeFileWriter()
{
    if (fd_ >= 0)
        FileIo.close(fd_);
    if (!committed_ && !tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

bool SafeFileWriter::Fail()
{
    if (error_.empty())
        error_ = std::strerror(errno);
    return false;
}

bool SafeFileWriter::Open(const std::string& target)
{
    IgnoreFileSizeSignal();
    target_ = ResolvedTarget(target);
    if (!IsOutputFile(target_)) {
        error_ = "not a regular file";
        return false;
    }
    std::string pattern = target_ + ".XXXXXX";
    fd_ = FileIo.makeTemp(pattern.data());
    if (fd_ < 0)
        return Fail();
    tempPath_ = pattern;
    ::fchmod(fd_, NewFileMode(target_));
    return true;
}

bool SafeFileWriter::Write(std::string_view bytes)
{
    if (!error_.empty() || fd_ < 0)
        return false;
    while (!bytes.empty()) {
        ssize_t written = FileIo.write(fd_, bytes.data(), std::min(bytes.size(), WriteChunk));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return Fail();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool SafeFileWriter::Commit()
{
    if (!error_.empty() || fd_ < 0)
        return false;
    if (FileIo.sync(fd_) != 0)
        return Fail();
    int fd = fd_;
    fd_ = -1;
    if (FileIo.close(fd) != 0 || FileIo.rename(tempPath_.c_str(), target_.c_str()) != 0)
        return Fail();
    committed_ = true;
    return true;
}

int AppReplaceFile(const std::string& path, std::string_view text, std::string* error)
{
    SafeFileWriter writer;
    int result = REPLACE_DONE;
    if (!writer.Open(path))
        result = REPLACE_NO_TEMP;
    else if (!writer.Write(text) || !writer.Commit())
        result = REPLACE_WRITE_FAILED;
    if (result != REPLACE_DONE && error)
        *error = writer.Error();
    return result;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::ifstream in;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        in.open(path, std::ios::binary);
    if (!in.is_open())
        return false;
    std::string line;
    for (LineRead read; (read = ReadLimitedLine(in, line, TextLineMaxLength)) != LineRead::End;) {
        if (read == LineRead::TooLong)
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lines.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        lines.push_back(line);
    }
    return true;
}

int AppCreateDir(const char* path)
{
    std::string folder(path);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string prefix = folder.substr(0, end);
        bool last = end == std::string::npos;
        if (!prefix.empty() && prefix.back() != '/' && !IsFolder(prefix)) {
            if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(prefix))) {
                AppMessage(nullptr, "Could not create directory: %s", prefix.c_str());
                return 0;
            }
        }
        if (last)
            return 1;
    }
}

std::string AppCreateTempDir(const char* name)
{
    std::string base = TempFolder();
    if (!AppCreateDir(base.c_str()))
        return std::string();
    for (int n = 0;; ++n) {
        std::string candidate = base + AppDirSeparator() + name + "(" + std::to_string(n) + ")";
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            TempDirList.push_back(candidate);
            return candidate;
        }
        if (errno != EEXIST) {
            AppMessage(nullptr, "Could not create directory: %s", candidate.c_str());
            return std::string();
        }
    }
}

int AppCopyFile(const char* source, const char* target)
{
    std::FILE* in = std::fopen(source, "rb");
    if (!in) {
        AppMessage(nullptr, "Could not open file %s for reading.", source);
        return 0;
    }
    SafeFileWriter writer;
    if (!writer.Open(target)) {
        std::fclose(in);
        AppMessage(nullptr, "Could not open file %s for writing.", target);
        return 0;
    }
    char block[1024];
    bool written = true;
    size_t count;
    while (written && (count = std::fread(block, 1, sizeof block, in)) > 0)
        written = writer.Write(std::string_view(block, count));
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) {
        AppMessage(nullptr, "Could not open file %s for reading.", source);
        return 0;
    }
    if (!written || !writer.Commit()) {
        AppMessage(nullptr, "Could not write file %s.", target);
        return 0;
    }
    return 1;
}
