// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/savetext.h"

#include <cerrno>
#include <QCoreApplication>
#include <QSaveFile>

namespace {

// The context of this file's texts in the translations.
struct SaveTextTexts
{
    Q_DECLARE_TR_FUNCTIONS(SaveTextTexts)
};

} // namespace

std::optional<QString> SaveText(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    const auto reason = [&file] {
        return file.errorString().isEmpty() ? SaveTextTexts::tr("it could not be written")
                                            : file.errorString();
    };
    // Unbuffered: a write that fails while a buffer is flushed at commit is not seen by
    // QSaveFile, which would then put a cut-off file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return reason();
    }
    errno = 0;
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    const int error = errno;
    if (written != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        // A write cut short by a full disk leaves Qt with no words but "Unknown error".
        return error != 0 ? qt_error_string(error) : reason();
    }
    if (!file.commit()) {
        return reason();
    }
    return std::nullopt;
}
