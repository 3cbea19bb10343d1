/*
 * Loads one of Qt's message catalogues for the chosen language and puts it in place of the
 * previous one. A request goes from use() to the lane, which only reads the file's bytes, and
 * comes back to install(), which swaps the translator and announces the change. A generation
 * number shared by both ends lets a finished read find out that a later request has overtaken it.
 * follow() feeds use() from the model's settings.
 */
#include "app/shell/QtTranslations.h"

#include "app/shell/AppModel.h"
#include "core/foundation/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

namespace orrinel {

QtTranslations::QtTranslations(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)) {}

QtTranslations::~QtTranslations() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

QString QtTranslations::defaultFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void QtTranslations::use(const std::string& language) {
    // A settings change that leaves the language alone ends here. The same holds after a failed
    // read: the file is tried again only once another language has been asked for in between.
    if (language == m_wanted) {
        return;
    }
    m_wanted = language;
    // Raised before the English case too, so a switch from "de" to "en" during the read makes the
    // German bytes arrive stale and be dropped.
    const unsigned generation = ++m_generation;
    // The interface speaks only these besides English, and names them exactly so.
    if (language != "de" && language != "fr") {
        install({}, {});
        return;
    }
    const QString path =
        m_folder + QStringLiteral("/qtbase_") + QString::fromStdString(language) + QStringLiteral(".qm");
    m_lane.post(
        this,
        [path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        },
        [this, generation, language, path](QByteArray catalogue) {
            if (generation != m_generation) {
                return;
            }
            // Empty bytes still go on to install(), which then takes the previous language away.
            if (catalogue.isEmpty()) {
                log::error("shell", "Qt's texts stay English: cannot read {}", path.toStdString());
            }
            install(language, std::move(catalogue));
        });
}

void QtTranslations::follow(AppModel& model) {
    use(model.settings().language);
    connect(&model, &AppModel::settingsChanged, this, [this, &model] { use(model.settings().language); });
}

void QtTranslations::install(const std::string& language, QByteArray catalogue) {
    // The old translator goes first because it reads m_catalogue in place, and the next step
    // replaces those bytes.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    m_catalogue = std::move(catalogue);
    std::string installed;
    if (!m_catalogue.isEmpty()) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(reinterpret_cast<const uchar*>(m_catalogue.constData()),
                             static_cast<int>(m_catalogue.size())) &&
            QCoreApplication::installTranslator(translator.get())) {
            m_translator = std::move(translator);
            installed = language;
        } else {
            log::error("shell", "Qt's texts stay English: the catalogue for {} does not load", language);
            m_catalogue.clear();
        }
    }
    if (installed != m_installed) {
        m_installed = std::move(installed);
        Q_EMIT installedChanged();
    }
}

} // namespace orrinel
