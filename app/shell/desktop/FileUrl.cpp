#include "app/shell/desktop/FileUrl.h"

#include <QByteArray>

namespace orrinel {

QUrl fileUrl(const std::filesystem::path& file) {
    const QByteArray bytes = QByteArray::fromStdString(file.string());
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace orrinel
