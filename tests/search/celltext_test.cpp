// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/celltext.h"
#include "search/records/descriptorwrite.h"
#include "search/records/records.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A device's bytes mean the same on every system: Windows' ANSI code page must not make
// "Café" of the UTF-8 bytes into "CafÃ©".
TEST(CellText, DeviceBytesAreUtf8WhateverTheCodePage)
{
    struct Case
    {
        std::string bytes;
        QString text;
        std::string back; // what the text is sent as again
    };
    const Case cases[] = {
        {"plain", QStringLiteral("plain"), "plain"},
        {"Caf\xC3\xA9", QString::fromUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9"},
        {"\xE2\x82\xAC 5", QString::fromUtf8("\xE2\x82\xAC 5"), "\xE2\x82\xAC 5"},
        // A Latin-1 byte alone is no UTF-8: shown as the replacement character, never as é.
        {"Caf\xE9", QStringLiteral("Caf") + QChar::ReplacementCharacter, "Caf\xEF\xBF\xBD"},
        {std::string("a\0b", 3), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        EXPECT_EQ(CellToQString(c.bytes), c.text);
        EXPECT_EQ(QStringToCell(c.text), c.back);
    }
}

std::string Contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// Records go out as the bytes they are (no LF made CR LF) to a file opened in text mode or not,
// appended to or not.
TEST(FileSink, WritesTheBytesAsTheyAreAndAfterWhatTheFileHeld)
{
    struct Case
    {
        const char* mode;
        std::string before;
    };
    const Case cases[] = {{"w", ""}, {"a", "kept\n"}, {"wb", ""}, {"ab", "kept\n"}};
    const std::string record = "name,ipv4\r\nCaf\xC3\xA9,10.0.0.1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        {
            QFile seed(path);
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
            seed.write(c.before.data(), static_cast<qint64>(c.before.size()));
        }
        std::FILE* file = std::fopen(path.toLocal8Bit().constData(), c.mode);
        ASSERT_NE(file, nullptr);
        FileSink(file)(record);
        std::fclose(file);
        EXPECT_EQ(Contents(path), c.before + record);
    }
}

// What a failed write is cut back to: the file's end before it, so nothing it held is lost.
TEST(DescriptorWrite, APieceThatFailsIsCutBackToTheEndBeforeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "ab");
    ASSERT_NE(file, nullptr);
    const int fd = fileno(file);
    ASSERT_EQ(WriteAll(fd, "first\n"), 0);
    const std::int64_t before = WritePosition(fd);
    EXPECT_EQ(before, 6);
    ASSERT_EQ(WriteAll(fd, "half a rec"), 0);
    CutBack(fd, before);
    ASSERT_EQ(WriteAll(fd, "second\n"), 0);
    std::fclose(file);
    EXPECT_EQ(Contents(path), "first\nsecond\n");
}

} // namespace
