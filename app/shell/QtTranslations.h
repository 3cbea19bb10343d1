#pragma once

#include "app/shell/WorkLane.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>
#include <string>

namespace orrinel {

class AppModel;

// Qt's own texts in the application's language: the folder picker's labels and buttons, the standard buttons
// of message boxes. They come from the catalogues that Qt ships (Debian's qt6-translations-l10n); English
// needs none. A catalogue is read on a lane of its own and installed on the GUI thread; the dialogs made from
// then on speak its language.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    // Reads the catalogues from `folder`, Qt's own translations folder unless told otherwise.
    explicit QtTranslations(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~QtTranslations() override;

    // Where Qt's catalogues are installed (/usr/share/qt6/translations on Debian).
    static QString defaultFolder();

    // Switches Qt's texts to the interface language `language`: the catalogue for "de" or "fr" once it is
    // read, none for any other code. The latest call wins over a catalogue still being read for an earlier
    // one.
    void use(const std::string& language);
    // Uses the model's language now and again whenever its settings change.
    void follow(AppModel& model);

    // The language whose catalogue Qt uses now; empty while it uses none.
    const std::string& installed() const { return m_installed; }

Q_SIGNALS:
    // A catalogue was installed or removed.
    void installedChanged();

private:
    void install(const std::string& language, QByteArray catalogue);

    QString m_folder;
    std::string m_wanted;
    std::string m_installed;
    unsigned m_generation = 0;
    // The translator reads the catalogue's bytes in place: they live as long as it does.
    QByteArray m_catalogue;
    std::unique_ptr<QTranslator> m_translator;
    WorkLane m_lane{"qt-translations"};
};

} // namespace orrinel
