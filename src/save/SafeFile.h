#pragma once

#include "base/Message.h"
#include "image/SharedState.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillon {

// The name that stands for standard output: a SafeFile of that name writes
// there as it goes. A stream has no temporary file to rename over a target,
// so a failure part way leaves what was written, and a closed pipe is a
// write failure (EPIPE) only where SIGPIPE is ignored. No name stands for it
// until one is set: the batch tool sets "-", as pipeline tools read it.
void SetStandardOutputName(std::string_view name);
bool IsStandardOutputName(std::string_view path);

// An output file that replaces its target only once it is complete.
// Everything goes to a temporary file beside the target (same directory, so
// the final rename cannot cross file systems), through a large buffer.
// Commit() writes out the rest, closes and renames over the target (only over
// one that was there at Open(): a file that appears meanwhile is not replaced
// and the commit fails with EEXIST); a failure
// anywhere, or destruction without Commit(), removes the temporary file and
// leaves the target as it was. There is no fsync: saves run at the speed of
// the page cache, at the price that a system crash just after a save may lose
// the new contents.
class SafeFile {
  public:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    explicit SafeFile(std::string targetPath);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file; false (see error()) when it cannot be had,
    // the target is a directory or the user may not write the target.
    bool Open();

    // Open() must have succeeded before anything is written.
    // Room for n bytes (n <= kBufferSize) at the end of the buffer; fill them
    // and call Advance. After a failed write the room is still there and what
    // is put into it is dropped, so encoders need not check every record.
    char* Reserve(std::size_t n) {
        if (kBufferSize - used_ < n) {
            Flush();
        }
        return buffer_.get() + used_;
    }
    void Advance(std::size_t n) { used_ += n; }

    void Write(const void* data, std::size_t n);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // Writes what is buffered, then data straight from the caller's memory.
    void WriteThrough(const void* data, std::size_t n);

    // Whether Open() found the target to be standard output.
    bool IsStream() const { return stream_; }
    // Everything written from now on goes to fd as well (a memory file), so
    // that a stream, which cannot be read again, can be checked.
    void CopyTo(int fd) { copyFd_ = fd; }

    // Writes out the buffer, closes the file and renames it over the target.
    bool Commit();

    bool ok() const { return error_ == 0; }
    int error() const { return error_; } // an errno value, 0 while all is well

  private:
    void Flush();
    void WriteOut(const char* data, std::size_t n);
    void Fail(int error);
    void Discard();

    std::string target_; // where the file ends up; a symbolic link is followed
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
    bool replaceTarget_ = false; // the target's name was taken at Open()
    bool stream_ = false;        // standard output, written as it goes
    int copyFd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// Shows the one message of a failed write, naming filePath with the system's
// reason, and sets ErrorFlag.
void ReportWriteFailure(SharedState& state, MessageSink& sink, const std::string& filePath,
                        int error);

// Open(), reporting a failure as above. True when writing can begin.
bool OpenOrReport(SafeFile& file, SharedState& state, MessageSink& sink,
                  const std::string& filePath);

// Commit(), reporting a failure as above. True when the target is in place.
bool CommitOrReport(SafeFile& file, SharedState& state, MessageSink& sink,
                    const std::string& filePath);

} // namespace quillon
