// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/wholefile.h"

#include <QCoreApplication>
#include <QFile>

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

std::string ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(FileError::Kind::NotOpened, CannotRead(path, file));
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, which would pass for a shorter file.
    if (file.error() != QFileDevice::NoError) {
        throw FileError(FileError::Kind::ReadFailed, CannotRead(path, file));
    }
    return bytes.toStdString();
}
