#include "app/shell/desktop/FileManagerReveal.h"

#include "support/QtApplication.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

// Without a bus that could answer, the file's folder is opened instead, at once; when the desktop has no
// program for that either, the caller is told, so that the person is.
TEST(FileManagerReveal, OpensTheFoldersWhenNoFileManagerCanAnswerAndSaysWhenThatFails) {
    const QDBusConnection noBus(QStringLiteral("orrinel-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a program opens the folder" : "no program opens it");
        std::vector<std::filesystem::path> opened;
        int failures = 0;
        FileManagerReveal::reveal(
            "/home/a/in/Acme Invoice.pdf", noBus,
            [&](const std::filesystem::path& folder) {
                opened.push_back(folder);
                return opens;
            },
            [&] { ++failures; });
        EXPECT_EQ(opened, std::vector<std::filesystem::path>{"/home/a/in"});
        EXPECT_EQ(failures, opens ? 0 : 1);
    }
}

} // namespace
} // namespace orrinel
