// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/wholefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// The context of this file's texts in the translations.
struct FileTexts
{
    Q_DECLARE_TR_FUNCTIONS(FileTexts)
};

QString CannotRead(const QString& path, const QFile& file)
{
    return FileTexts::tr("cannot read %1: %2").arg(path, file.errorString());
}

} // namespace

std::string ReadWholeFile(const QString& path, FileKind kind)
{
    // Asked before opening: opening a FIFO waits for its writer.
    const QFileInfo info(path);
    if (kind == FileKind::Regular && info.exists() && !info.isFile() && !info.isDir()) {
        throw FileError(
            FileError::Kind::NotRegular,
            FileTexts::tr("cannot read %1: not a file but a pipe or a device").arg(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw FileError(FileError::Kind::NotOpened, CannotRead(path, file));
    }
    // A pipe hands over what it has, so the read goes on to its end or one byte past the limit.
    std::string bytes;
    constexpr qint64 kChunk = 1 << 20;
    while (bytes.size() <= kMostFileBytes) {
        const std::size_t had = bytes.size();
        const qint64 wanted = std::min<qint64>(kChunk, qint64{kMostFileBytes} + 1 - qint64(had));
        bytes.resize(had + static_cast<std::size_t>(wanted));
        const qint64 got = file.read(bytes.data() + had, wanted);
        if (got < 0) {
            throw FileError(FileError::Kind::ReadFailed, CannotRead(path, file));
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) {
            return bytes;
        }
    }
    throw FileError(FileError::Kind::TooLarge,
                    FileTexts::tr("cannot read %1: larger than %2 MiB")
                        .arg(path)
                        .arg(kMostFileBytes / (std::size_t{1024} * 1024)));
}
