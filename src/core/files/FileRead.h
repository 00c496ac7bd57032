#pragma once

#include <QByteArray>
#include <QString>

namespace quillbox {

/// What PrivateFiles::read() found: the whole file, or why there is none.
struct FileRead
{
    enum class Outcome {
        Read,
        /// Nothing by that name: no file (or no folder holding it).
        Missing,
        /// A symbolic link, a pipe, a device or a folder, or a file in a
        /// folder that is a link where none may be; never opened for reading.
        NotRegular,
        /// Larger than the file's kind allows; not read.
        TooLarge,
        /// The system refused to open or read it.
        Failed,
    };

    Outcome outcome = Outcome::Failed;
    QByteArray data;
    /// For logs: why it was not read; empty when it was.
    QString problem;

    [[nodiscard]] bool ok() const { return outcome == Outcome::Read; }
};

} // namespace quillbox
