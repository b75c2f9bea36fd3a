#pragma once
// Files a test writes for the program to open.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "io/byte_buffer.h"

namespace norv::test {

// Writes `bytes` as `name` in `folder` and returns the file's path.
inline QString writeTestFile(const QTemporaryDir& folder, const QString& name, const ByteBuffer& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

}  // namespace norv::test
