#include "app/shell/desktop/FileManagerReveal.h"

#include "support/QtApplication.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

// Without a bus that could answer, the file's folder is opened instead, at once.
TEST(FileManagerReveal, OpensTheFoldersWhenNoFileManagerCanAnswer) {
    const QDBusConnection noBus(QStringLiteral("orrinel-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    std::vector<std::filesystem::path> opened;
    FileManagerReveal::reveal("/home/a/in/Acme Invoice.pdf", noBus,
                              [&](const std::filesystem::path& folder) { opened.push_back(folder); });
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{"/home/a/in"});
}

} // namespace
} // namespace orrinel
