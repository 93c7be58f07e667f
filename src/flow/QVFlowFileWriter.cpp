/*
 * Gathers bytes in memory and hands them to a C stdio file once at least kPendingLimit bytes are
 * waiting, raising QVFlowWriteFailed when the file takes fewer bytes than given. write() counts
 * consecutive line-break or indentation strings and drops them after five in a row, while
 * writeData() skips that count. closeFile() flushes what is left, then closes and reports any
 * stream error.
 */
#include "flow/QVFlowFileWriter.h"

#include <cerrno>

bool QVFlowFileWriter::openPath(const std::string& path) {
    // "wb" creates the file or empties an existing one.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    file_.reset(f);
    textPath_ = path;
    return true;
}

void QVFlowFileWriter::append(std::string_view bytes) {
    if (!file_ || bytes.empty())
        return;
    pending_.append(bytes);
    if (pending_.size() >= kPendingLimit)
        flushPending();
}

void QVFlowFileWriter::flushPending() {
    if (!file_ || pending_.empty())
        return;
    const size_t n = pending_.size();
    const size_t written = std::fwrite(pending_.data(), 1, n, file_.get());
    // The buffer is emptied even on a short write, so a later flush never resends these bytes.
    pending_.clear();
    if (written != n)
        throw QVFlowWriteFailed(
            platform::WriteFailure::describe("Can't write the file " + textPath_, errno));
}

void QVFlowFileWriter::write(std::string_view utf8) {
    if (utf8.empty())
        return;
    if (utf8 == lineBreak_ || utf8 == indentation_)
        ++lineBreakCount_;
    else
        lineBreakCount_ = 0;
    if (lineBreakCount_ > 5)
        return;
    append(utf8);
}

void QVFlowFileWriter::writeData(std::string_view bytes) {
    append(bytes);
}

void QVFlowFileWriter::closeFile() {
    if (!file_)
        return;
    flushPending();
    // Releasing first keeps the deleter from closing the stream a second time when the throw below
    // unwinds.
    std::FILE* f = file_.release();
    const bool failed = std::ferror(f) != 0;
    // A failure before this call was raised then; fclose names its own.
    errno = 0;
    if (std::fclose(f) != 0 || failed)
        throw QVFlowWriteFailed(
            platform::WriteFailure::describe("Can't write the file " + textPath_, errno));
}
