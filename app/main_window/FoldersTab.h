#pragma once

#include "app/main_window/NewFolderSheet.h"
#include "app/shell/AppModel.h"
#include "app/views/Banners.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orrinel {

class NoticeSlot;

class FolderCard;
class MainWindowActions;

// Why renaming waits, lost folder access, the folders notice, the watched folders as cards (kept by folder
// id) and the add controls; the new-folder sheet is up exactly while the model holds a pending folder.
class FoldersTab : public QWidget {
    Q_OBJECT
public:
    FoldersTab(AppModel& model, MainWindowActions& actions, QWidget* parent = nullptr);
    ~FoldersTab() override;

    // At most this many folders are watched; the add button is disabled there.
    static constexpr std::size_t folderLimit = 20;

    NewFolderSheet* sheet() const { return m_sheet; }
    FolderCard* card(const Uuid& folderID) const;
    // The widgets of the tab's stack from top to bottom, as shown now (for a look at their order).
    std::vector<QWidget*> shownStack() const;

private:
    void renderBanners();
    void renderNotice();
    void renderFolders();
    void renderTexts();
    void renderSheet();

    AppModel& m_model;
    MainWindowActions& m_actions;

    QVBoxLayout* m_stack;
    QWidget* m_banners;
    QVBoxLayout* m_bannerLayout;
    std::optional<BannerState> m_bannerState;
    NoticeSlot* m_noticeSlot;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyExplanation;
    QScrollArea* m_scroll;
    QVBoxLayout* m_cardLayout;
    std::map<Uuid, FolderCard*> m_cards;
    QWidget* m_addControls;
    QPushButton* m_add;
    QLabel* m_addCaption;
    QWidget* m_spacer;
    QPointer<NewFolderSheet> m_sheet;
};

} // namespace orrinel
