// Files a test reads back.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace pelorix::test {

// The whole file, or "<cannot read>" (which no expected content equals).
inline QByteArray file_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

}  // namespace pelorix::test
